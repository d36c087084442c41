// Locks that keep two writers of one file from running at once.
#include "tools/safewrite/internal.h"
#include "tools/safewrite/safewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace safewrite {

namespace {

using Clock = std::chrono::steady_clock;

enum class Got { Lock, Timeout, NoLocks };

Got lockBefore(int fd, Clock::time_point deadline) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Got::Lock;
        if (errno == EINTR) continue;
        // A file system without locks: the write goes on unlocked.
        if (errno != EWOULDBLOCK) return Got::NoLocks;
        if (Clock::now() >= deadline) return Got::Timeout;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int openToLock(const std::string& target) {
    int fd = open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

}  // namespace

Lock::~Lock() {
    for (const Held& h : held_) close(h.fd);
}

bool Lock::holds(dev_t dev, ino_t ino) const {
    for (const Held& h : held_)
        if (h.dev == dev && h.ino == ino) return true;
    return false;
}

bool Lock::take(const std::string& name, std::string& err) {
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(lockWaitSeconds);
    for (;;) {
        std::string target;
        if (!detail::resolve(name, target, err)) return false;
        int fd = openToLock(target);
        // The file is locked while it is there; while it is not, its folder,
        // which serialises the programs that are about to make it. A file or
        // folder that cannot be opened is not locked: writing it will say why.
        bool folder = fd < 0 && errno == ENOENT;
        if (folder) fd = open(detail::folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return true;
        struct stat st;
        if (fstat(fd, &st) != 0 || (!folder && !S_ISREG(st.st_mode)) || holds(st.st_dev, st.st_ino)) {
            // Devices and pipes are written straight, with nothing to keep;
            // a folder this lock holds already stays held.
            close(fd);
            return true;
        }
        Got got = lockBefore(fd, deadline);
        if (got == Got::Timeout) {
            close(fd);
            err = name + ": cannot be written: another program has held it locked for " +
                  std::to_string(lockWaitSeconds) + " seconds";
            return false;
        }
        if (got == Got::NoLocks) {
            close(fd);
            return true;
        }
        // While it waited, the name may have come to name a new file (the
        // other program's, put in place by a rename), or the file may have
        // been made: then that is the one to lock.
        struct stat now;
        bool there = stat(target.c_str(), &now) == 0;
        bool same = folder ? !there && errno == ENOENT : there && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
        if (same) {
            held_.push_back({fd, st.st_dev, st.st_ino});
            return true;
        }
        close(fd);
    }
}

}  // namespace safewrite
