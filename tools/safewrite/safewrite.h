// Writing a file so that it is either whole or as it was: the new content
// goes to a new file beside the old one, made with an exclusive create, and
// that file is renamed over the name only once all of it has been written,
// flushed to the disk and closed without an error. On any failure the new
// file is removed and the old one is left byte for byte.
//
// A file is replaced only where the user could open it for writing; the new
// file keeps the old one's permission bits (without setuid and setgid) and,
// where the user may, its owner and group.
//
// A name that is a link is followed: the file it points to is replaced, in
// its own folder, and the link stays (unless Links::Replace is asked for). A
// link to nothing is refused. A device or a pipe cannot be replaced; it is
// written straight (with Links::Replace, a pipe that nobody reads fails at
// once instead of being waited for).
//
// The new file is named ".NAME.<pid>-..." beside NAME. A program that has
// called setUpProcess() removes it when SIGINT, SIGTERM or SIGHUP ends it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

namespace safewrite {

// For a program that writes with this module: a write past the file-size
// limit fails with EFBIG, like any other failed write, instead of ending the
// program; SIGINT, SIGTERM and SIGHUP (unless ignored) first remove the new
// files not yet installed, then end the program as the signal would.
void setUpProcess();

enum class Start {
    Empty,        // the new file starts empty
    OldContent,   // the new file starts as a copy of the old one (appending, writing over records)
};

enum class Links {
    Follow,   // a link at the name: the file it points to is replaced
    Replace,  // a link at the name is itself replaced by the new file
};

struct Replacement {
    std::string name;    // the name as given, for messages
    std::string target;  // the file that is replaced: the name, links followed
    std::string temp;    // the new file beside it; empty when written straight
    FILE* fp = nullptr;
    int why = 0;            // errno of the first failure
    bool finished = false;  // finish() ran and succeeded
    int slot = -1;          // where the new file is listed for removal on a signal
    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();      // abandons a replacement that was not installed
};

// Makes the new file for `name`; false with a message that names it.
bool begin(Replacement& r, const std::string& name, Start start, std::string& err, Links links = Links::Follow);
bool write(Replacement& r, const void* data, size_t n);
bool seek(Replacement& r, uint64_t offset);
// Flushes, syncs and closes the new file; false with the message when
// anything went wrong since begin(), and the new file is removed.
bool finish(Replacement& r, std::string& err);
// Renames the finished new file over the old one and syncs its folder.
bool install(Replacement& r, std::string& err);
// Installs several finished files as one: either every one takes its name,
// or (on any failure) every old file is as it was. Until the last rename
// the old files are kept under hidden names beside them.
bool install(const std::vector<Replacement*>& rs, std::string& err);
// finish() and install().
bool commit(Replacement& r, std::string& err);
// Removes the new file; the old one stays as it was.
void abandon(Replacement& r);

// Holds files locked against the other programs that write with this
// module, from before their old content is read to after the new one is
// installed, so that two runs on one file follow each other. A file that is
// there is locked itself (and, since a rename puts a new file in its place,
// the lock is taken again when the name has come to name another file
// meanwhile); while a file is not there its folder is locked, and the lock
// moves to the file once one has made it. A lock that is not free within
// lockWaitSeconds is an error.
class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();
    // Locks `name` too; false with a message that names it.
    bool take(const std::string& name, std::string& err);

private:
    struct Held {
        int fd;
        dev_t dev;
        ino_t ino;
    };
    std::vector<Held> held_;
    bool holds(dev_t dev, ino_t ino) const;
};
inline constexpr int lockWaitSeconds = 5;

// Whether two names are one file: by device and inode when both are there;
// else when they stand in the same folder and differ at most in the case of
// their letters, as one file on a folder that ignores case, and to the
// player, which finds its files in any case.
bool sameFile(const std::string& a, const std::string& b);
// False, with the message, when the output `out` is the input `in` (a
// regular file, or a name that would become one).
bool notAnInput(const std::string& out, const std::string& in, std::string& err);

enum class Use { Read, Write };
// False, with the message, when `name` is a folder.
bool notAFolder(const std::string& name, Use use, std::string& err);

// Whether a file can be made in the folder: one is made, written and taken
// away again, since the permission bits say nothing to root and nothing of
// a file system mounted read-only.
bool canMakeFilesIn(const std::string& folder, std::string& err);

}  // namespace safewrite
