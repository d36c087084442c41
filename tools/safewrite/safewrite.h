// Writing a file so that it is either whole or as it was: the new content
// goes to a new file beside the old one, made with an exclusive create, and
// that file is renamed over the name only once all of it has been written,
// flushed to the disk and closed without an error. On any failure the new
// file is removed and the old one is left byte for byte.
//
// A name that is a link is followed: the file it points to is replaced, in
// its own folder, and the link stays. A link to nothing is refused. A device
// or a pipe cannot be replaced; it is written straight.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace safewrite {

struct Replacement {
    std::string name;    // the name as given, for messages
    std::string target;  // the file that is replaced: the name, links followed
    std::string temp;    // the new file beside it; empty when written straight
    FILE* fp = nullptr;
    int why = 0;         // errno of the first failure
    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();      // abandons a replacement that was not installed
};

enum class Start {
    Empty,        // the new file starts empty
    OldContent,   // the new file starts as a copy of the old one (appending, writing over records)
};

// Makes the new file for `name`; false with a message that names it.
bool begin(Replacement& r, const std::string& name, Start start, std::string& err);
bool write(Replacement& r, const void* data, size_t n);
bool seek(Replacement& r, uint64_t offset);
// Flushes, syncs and closes the new file; false with the message when
// anything went wrong since begin(), and the new file is removed.
bool finish(Replacement& r, std::string& err);
// Renames the finished new file over the old one.
bool install(Replacement& r, std::string& err);
// finish() and install().
bool commit(Replacement& r, std::string& err);
// Removes the new file; the old one stays as it was.
void abandon(Replacement& r);

}  // namespace safewrite
