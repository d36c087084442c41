// Files by DOS name. A name is cut as DOS cuts it (eight characters, a dot,
// three characters; blanks at the end of either part dropped), '\' and '/'
// separate folders, and the directory is searched without regard to case.
//
// Only regular files inside the DOS current directory are files: every step
// is opened relative to the folder before it, without following a link and
// without waiting, and what was opened is looked at before it is used. A
// link, a FIFO, a device or a folder at the name is a file that cannot be
// opened; ".." never leaves the current directory. A file with more than one
// name (hard links) is read but not written, and no terminal opened becomes
// the controlling one.
#include "pc/machine.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pc::detail {

namespace {

std::string trimEnd(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One part of a path as DOS keeps it.
std::string dosPart(const std::string& part) {
    if (part == "." || part == "..") return part;
    size_t dot = part.find('.');
    std::string base = trimEnd(part.substr(0, dot));
    std::string ext = dot == std::string::npos ? std::string() : trimEnd(part.substr(dot + 1));
    size_t dot2 = ext.find('.');
    if (dot2 != std::string::npos) ext = trimEnd(ext.substr(0, dot2));
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    return ext.empty() ? base : base + "." + ext;
}

std::vector<std::string> dosParts(const char* name) {
    std::string s = name;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) s = s.substr(2);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            parts.push_back(dosPart(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(dosPart(cur));
    return parts;
}

bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// The entry of the folder `dirfd` that DOS would take for `part`; empty
// when none.
std::string findEntry(int dirfd, const std::string& part) {
    struct stat st;
    if (::fstatat(dirfd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return part;
    int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return {};
    }
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (sameIgnoringCase(part, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// A DOS name walked down from the current directory: the folder that holds
// its last part open, and the host name of that part in it.
class Walk {
public:
    explicit Walk(const char* name) {
        std::string root = config().dir.empty() ? "." : config().dir;
        names_.push_back(root);
        folders_.push_back(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folders_.back() < 0 || !name) return;
        std::vector<std::string> parts = dosParts(name);
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string& part = parts[i];
            bool last = i + 1 == parts.size();
            if (part.empty() || part == "." || part == "..") {
                if (part == ".." && folders_.size() > 1) {
                    ::close(folders_.back());
                    folders_.pop_back();
                    names_.pop_back();
                }
                if (last) return;
                continue;
            }
            std::string entry = findEntry(folders_.back(), part);
            if (last) {
                file_ = entry.empty() ? part : entry;   // a new file takes the name as given
                return;
            }
            if (entry.empty()) return;
            int fd = ::openat(folders_.back(), entry.c_str(), FOLDER_FLAGS);
            if (fd < 0) return;
            folders_.push_back(fd);
            names_.push_back(entry);
        }
    }
    ~Walk() {
        for (int fd : folders_)
            if (fd >= 0) ::close(fd);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    bool found() const { return !file_.empty(); }
    int folder() const { return folders_.back(); }
    const std::string& file() const { return file_; }
    std::string path() const {
        std::string p;
        for (const std::string& n : names_) p += (p.empty() ? "" : "/") + n;
        return p + "/" + file_;
    }

private:
    std::vector<int> folders_;
    std::vector<std::string> names_;
    std::string file_;
};

struct Mode {
    int flags = 0;
    bool truncate = false;
};

bool parseMode(const char* mode, Mode& m) {
    if (!mode) return false;
    switch (mode[0]) {
    case 'r': m.flags = O_RDONLY; break;
    case 'w': m.flags = O_WRONLY | O_CREAT; m.truncate = true; break;
    case 'a': m.flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return false;
    }
    for (const char* p = mode + 1; *p; ++p)
        if (*p == '+') m.flags = (m.flags & ~O_ACCMODE) | O_RDWR;
    return true;
}

// A stream on a disk that has no room for a file to grow past the limit.
struct LimitedFile {
    int fd;
    long limit;
};

ssize_t limitedRead(void* cookie, char* buf, size_t size) {
    return ::read(static_cast<LimitedFile*>(cookie)->fd, buf, size);
}

ssize_t limitedWrite(void* cookie, const char* buf, size_t size) {
    auto* f = static_cast<LimitedFile*>(cookie);
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return -1;
    off_t at = (::fcntl(f->fd, F_GETFL) & O_APPEND) ? st.st_size : ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return -1;
    off_t end = st.st_size > f->limit ? st.st_size : f->limit;
    size_t room = at < end ? size_t(end - at) : 0;
    if (room == 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(f->fd, buf, size < room ? size : room);
}

int limitedSeek(void* cookie, off64_t* pos, int whence) {
    off_t at = ::lseek(static_cast<LimitedFile*>(cookie)->fd, *pos, whence);
    if (at < 0) return -1;
    *pos = at;
    return 0;
}

int limitedClose(void* cookie) {
    auto* f = static_cast<LimitedFile*>(cookie);
    int r = ::close(f->fd);
    delete f;
    return r;
}

FILE* streamOf(int fd, const char* mode) {
    if (config().fileSizeLimit < 0) return ::fdopen(fd, mode);
    auto* f = new LimitedFile{fd, config().fileSizeLimit};
    FILE* fp = ::fopencookie(f, mode, {limitedRead, limitedWrite, limitedSeek, limitedClose});
    if (!fp) delete f;
    return fp;
}

}  // namespace

}  // namespace pc::detail

namespace pc {

using namespace detail;

std::string hostPath(const char* name) {
    Walk walk(name);
    return walk.found() ? walk.path() : std::string();
}

FILE* fopen(const char* name, const char* mode) {
    cost(COST_DOS);
    noteWork();
    Mode m;
    if (!parseMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    bool writing = (m.flags & O_ACCMODE) != O_RDONLY;
    if (writing && config().writeProtected) {
        errno = EROFS;
        return nullptr;
    }
    Walk walk(name);
    if (!walk.found()) {
        errno = ENOENT;
        return nullptr;
    }
    int fd = ::openat(walk.folder(), walk.file().c_str(),
                      m.flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = writing ? EACCES : ENOENT;
        return nullptr;
    }
    // A file that has another name as well (a hard link, perhaps to a file
    // outside the folder) would be written under that name too.
    if (writing && st.st_nlink > 1) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (m.truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* fp = streamOf(fd, mode);
    if (!fp) ::close(fd);
    return fp;
}

}  // namespace pc
