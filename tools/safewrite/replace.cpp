// Making the new file beside the old one and writing it.
#include "tools/safewrite/internal.h"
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

namespace detail {

namespace fs = std::filesystem;

std::string cannotWrite(const std::string& name, int why) {
    return name + ": cannot be written: " + std::strerror(why ? why : EIO);
}

std::string folderOf(const std::string& path) {
    std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool resolve(const std::string& name, std::string& target, std::string& err) {
    struct stat st;
    target = name;
    if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char* real = realpath(name.c_str(), nullptr);
    if (!real) {
        // A loop of links, or a folder on the way that cannot be entered,
        // is said as itself.
        err = errno == ENOENT ? name + ": cannot be written: it is a link to a file that is not there"
                              : cannotWrite(name, errno);
        return false;
    }
    target = real;
    std::free(real);
    return true;
}

std::string besideName(const std::string& target) {
    static unsigned serial = 0;
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld-%u-%lx", long(getpid()), serial++,
                  static_cast<unsigned long>(std::time(nullptr)) ^ static_cast<unsigned long>(std::rand()));
    fs::path t(target);
    // NAME_MAX counts bytes: the name is cut short to leave room for the tail.
    std::string base = t.filename().string().substr(0, NAME_MAX - 1 - std::strlen(tail));
    return (t.parent_path() / ("." + base + tail)).string();
}

int createBeside(const std::string& target, std::string& temp, int& slot) {
    for (int tries = 0; tries < 100; tries++) {
        temp = besideName(target);
        HoldSignals hold;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            slot = track(temp);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    int why = errno;
    temp.clear();
    errno = why;
    return -1;
}

}  // namespace detail

namespace {

using namespace detail;

bool failed(Replacement& r, int why, std::string& err) {
    err = cannotWrite(r.name, why);
    abandon(r);
    return false;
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

// A device or a pipe: there is no file to keep, nor one to rename over it.
// False with st set when what was opened is a regular file after all. A
// caller that names its own files (Links::Replace) never waits for a pipe's
// reader: a pipe nobody reads is a write that fails.
bool openStraight(Replacement& r, Links links, struct stat& st, std::string& err, bool& regular) {
    regular = false;
    int waits = links == Links::Follow ? 0 : O_NONBLOCK;
    int fd = open(r.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | waits);
    if (fd < 0) return failed(r, errno, err);
    if (waits && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        int why = errno;
        close(fd);
        return failed(r, why, err);
    }
    // What was opened is what is written: it is looked at through the
    // descriptor, not by the name again.
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
        int why = errno;
        close(fd);
        return failed(r, why, err);
    }
    if (S_ISREG(opened.st_mode) || S_ISDIR(opened.st_mode)) {
        close(fd);
        regular = S_ISREG(opened.st_mode);
        st = opened;
        return regular ? false : failed(r, EISDIR, err);
    }
    r.fp = fdopen(fd, "wb");
    if (!r.fp) {
        int why = errno;
        close(fd);
        return failed(r, why, err);
    }
    return true;
}

// The new file takes the old one's owner and group where the user may (a
// group the user is in, at least), then its permission bits.
bool takeOver(int fd, const struct stat& st) {
    if (st.st_uid != geteuid() || st.st_gid != getegid())
        if (fchown(fd, st.st_uid, st.st_gid) != 0) (void)!fchown(fd, uid_t(-1), st.st_gid);
    return fchmod(fd, st.st_mode & 0777) == 0;
}

}  // namespace

Replacement::~Replacement() { abandon(*this); }

bool begin(Replacement& r, const std::string& name, Start start, std::string& err, Links links) {
    abandon(r);
    r.name = name;
    r.why = 0;
    r.finished = false;
    if (links == Links::Follow) {
        if (!resolve(name, r.target, err)) return false;
    } else {
        r.target = name;
    }
    struct stat st;
    bool existed = (links == Links::Follow ? stat : lstat)(r.target.c_str(), &st) == 0;
    if (!existed && errno != ENOENT) return failed(r, errno, err);
    if (existed && S_ISDIR(st.st_mode)) {
        err = folderRefused(r.name, Use::Write);
        return false;
    }
    if (existed && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        bool regular;
        if (openStraight(r, links, st, err, regular)) return true;
        if (!regular) return false;
    }
    existed = existed && S_ISREG(st.st_mode);
    if (existed && faccessat(AT_FDCWD, r.target.c_str(), W_OK, AT_EACCESS) != 0) return failed(r, errno, err);
    int fd = createBeside(r.target, r.temp, r.slot);
    if (fd < 0) {
        if (errno != EACCES) return failed(r, errno, err);
        err = r.name + ": cannot be written: its folder " + folderOf(r.target) + " cannot be written: " +
              std::strerror(EACCES);
        return false;
    }
    r.fp = fdopen(fd, "wb");
    if (!r.fp) {
        int why = errno;
        close(fd);
        return failed(r, why, err);
    }
    if (existed && !takeOver(fd, st)) return failed(r, errno, err);
    if (existed && start == Start::OldContent) return copyInto(r, err);
    return true;
}

bool write(Replacement& r, const void* data, size_t n) {
    if (r.why || !r.fp) return false;
    errno = 0;
    if (std::fwrite(data, 1, n, r.fp) == n) return true;
    r.why = errno ? errno : EIO;
    return false;
}

bool seek(Replacement& r, uint64_t offset) {
    if (r.why || !r.fp) return false;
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
    if (!r.temp.empty() && !r.why && fsync(fileno(r.fp)) != 0) r.why = errno;
    errno = 0;
    if (std::fclose(r.fp) != 0 && !r.why) r.why = errno ? errno : EIO;
    r.fp = nullptr;
    if (r.why) return failed(r, r.why, err);
    r.finished = true;
    return true;
}

bool commit(Replacement& r, std::string& err) { return finish(r, err) && install(r, err); }

void abandon(Replacement& r) {
    if (r.fp) std::fclose(r.fp);
    r.fp = nullptr;
    r.finished = false;
    if (!r.temp.empty()) {
        HoldSignals hold;
        unlink(r.temp.c_str());
        untrack(r.slot);
    }
    r.temp.clear();
    r.slot = -1;
}

}  // namespace safewrite
