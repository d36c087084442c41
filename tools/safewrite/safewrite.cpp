/*
 * Replaces a file through a new one in the same folder, with a Replacement carrying the state from
 * call to call. begin() settles the target and opens the stream, write() and seek() work on it,
 * finish() closes it and install() renames it into place; they must come in that order. The first
 * write or seek error stays in r.why, blocks further writing and is reported by finish(). An empty
 * r.temp means there is no new file to sync, rename or remove, as with a device or a pipe.
 */
#include "tools/safewrite/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace safewrite {

namespace {

namespace fs = std::filesystem;

// The message is built before abandon(), and `why` is a copy, because closing and unlinking may
// change errno. A zero reason becomes EIO, so that a failure is not described as a success.
bool failed(Replacement& r, int why, std::string& err) {
    err = r.name + ": cannot be written: " + std::strerror(why ? why : EIO);
    abandon(r);
    return false;
}

// Where the file that `name` is lies: links followed. False for a link to
// nothing.
bool resolve(const std::string& name, std::string& target, std::string& err) {
    struct stat st;
    target = name;
    // lstat() looks at the link itself. A name that is not there passes unchanged, since begin()
    // may be about to make it.
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char* real = realpath(name.c_str(), nullptr);
    if (!real) {
        err = name + ": cannot be written: it is a link to a file that is not there";
        return false;
    }
    target = real;
    std::free(real);
    return true;
}

// A new file beside the target, made by an exclusive create so that nothing
// already there (a file, a planted link) is ever opened.
int createBeside(const std::string& target, std::string& temp) {
    fs::path t(target);
    // The cut leaves room for the rest: 1 for the dot, 200 for the base and at most 47 for the
    // tail make 248 bytes, within the usual limit of 255.
    std::string base = t.filename().string().substr(0, 200);
    // Counts on across calls, so names made in the same second by one process still differ.
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; tries++) {
        char tail[48];
        std::snprintf(tail, sizeof tail, ".%ld-%u-%lx", long(getpid()), serial++,
                      static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(std::rand()));
        temp = (t.parent_path() / ("." + base + tail)).string();
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error would come back for each
        // new name.
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) temp.clear();
            return fd;
        }
    }
    temp.clear();
    errno = EEXIST;
    return -1;
}

bool copyInto(Replacement& r, std::string& err) {
    FILE* in = std::fopen(r.target.c_str(), "rb");
    if (!in) {
        err = r.name + ": cannot be read: " + std::strerror(errno);
        abandon(r);
        return false;
    }
    char buf[65536];
    size_t n;
    // When write() fails the loop stops but the copy still returns true: r.why holds the reason,
    // and finish() turns it into the failure.
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        if (!write(r, buf, n)) break;
    bool bad = std::ferror(in);
    int why = errno;
    std::fclose(in);
    if (bad) {
        err = r.name + ": cannot be read: " + std::strerror(why);
        abandon(r);
        return false;
    }
    return true;
}

}  // namespace

Replacement::~Replacement() { abandon(*this); }

bool begin(Replacement& r, const std::string& name, Start start, std::string& err) {
    // A Replacement used again first drops its earlier stream and new file, which also leaves
    // r.temp empty for the straight path below.
    abandon(r);
    r.name = name;
    r.why = 0;
    if (!resolve(name, r.target, err)) return false;
    struct stat st;
    bool existed = stat(r.target.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        err = name + ": cannot be written: it is a folder";
        return false;
    }
    if (existed && !S_ISREG(st.st_mode)) {
        // A device or a pipe: there is no file to keep, nor one to rename over it.
        int fd = open(r.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || !(r.fp = fdopen(fd, "wb"))) {
            int why = errno;
            // Until fdopen() succeeds the descriptor is not in r.fp, so abandon() would not close
            // it.
            if (fd >= 0) close(fd);
            return failed(r, why, err);
        }
        return true;
    }
    int fd = createBeside(r.target, r.temp);
    if (fd < 0) return failed(r, errno, err);
    if (existed) {
        // The new file takes the old one's permissions and, where we may, its owner.
        if (fchmod(fd, st.st_mode & 07777) != 0) {
            int why = errno;
            close(fd);
            return failed(r, why, err);
        }
        if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(fd, st.st_uid, st.st_gid);
    }
    r.fp = fdopen(fd, "wb");
    if (!r.fp) {
        int why = errno;
        close(fd);
        return failed(r, why, err);
    }
    // After the copy the stream stands at the end of the old content: writing appends, and seek()
    // moves back to overwrite.
    if (existed && start == Start::OldContent) return copyInto(r, err);
    return true;
}

bool write(Replacement& r, const void* data, size_t n) {
    if (r.why || !r.fp) return false;
    errno = 0;
    if (std::fwrite(data, 1, n, r.fp) == n) return true;
    // fwrite() need not set errno, and a zero here would let later writes go on after a gap.
    r.why = errno ? errno : EIO;
    return false;
}

bool seek(Replacement& r, uint64_t offset) {
    if (r.why || !r.fp) return false;
    // The range is checked before the cast, since an offset above LLONG_MAX could turn negative as
    // a signed off_t.
    if (offset > uint64_t(LLONG_MAX) || fseeko(r.fp, off_t(offset), SEEK_SET) != 0) {
        r.why = errno ? errno : EINVAL;
        return false;
    }
    return true;
}

bool finish(Replacement& r, std::string& err) {
    if (!r.fp) return failed(r, r.why ? r.why : EBADF, err);
    // Buffered writes fail only when they reach the file: at the flush, the
    // sync or the close.
    errno = 0;
    if ((std::fflush(r.fp) != 0 || std::ferror(r.fp)) && !r.why) r.why = errno ? errno : EIO;
    // fsync() sees only what has left the stream's buffer, so it follows the flush. Pipes and many
    // devices do not support it.
    if (!r.temp.empty() && !r.why && fsync(fileno(r.fp)) != 0) r.why = errno;
    errno = 0;
    if (std::fclose(r.fp) != 0 && !r.why) r.why = errno ? errno : EIO;
    // fclose() ends the stream even when it fails; a pointer kept here would be closed again by
    // abandon().
    r.fp = nullptr;
    if (r.why) return failed(r, r.why, err);
    return true;
}

bool install(Replacement& r, std::string& err) {
    if (r.temp.empty()) return true;
    // Both names are in one folder, so rename() swaps the file in as a single step: a reader
    // opening the name gets the old file or the new one, never a part.
    if (std::rename(r.temp.c_str(), r.target.c_str()) != 0) return failed(r, errno, err);
    r.temp.clear();
    // The rename itself reaches the disk with the folder.
    std::string folder = fs::path(r.target).parent_path().string();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}

bool commit(Replacement& r, std::string& err) { return finish(r, err) && install(r, err); }

// Each field is reset once dealt with, so a second call, or the destructor after an install, finds
// nothing to do.
void abandon(Replacement& r) {
    if (r.fp) std::fclose(r.fp);
    r.fp = nullptr;
    if (!r.temp.empty()) unlink(r.temp.c_str());
    r.temp.clear();
}

}  // namespace safewrite
