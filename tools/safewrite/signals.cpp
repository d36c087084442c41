// The program's handling of the signals that would end it while it writes.
#include "tools/safewrite/internal.h"
#include "tools/safewrite/safewrite.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace safewrite {

namespace detail {

namespace {

// Fixed room, so that the handler reads it without allocating.
struct Slot {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX];
};
Slot slots[16];

const int kEnding[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndEnd(int sig) {
    for (Slot& s : slots)
        if (s.used) ::unlink(s.path);
    // The signal is held back while its handler runs: raised again with its
    // own action, it ends the program as soon as the handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

int track(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    HoldSignals hold;
    for (int i = 0; i < int(std::size(slots)); ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void untrack(int slot) {
    if (slot < 0) return;
    HoldSignals hold;
    slots[slot].used = 0;
}

HoldSignals::HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEnding) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
}

HoldSignals::~HoldSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace detail

void setUpProcess() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = detail::removeAndEnd;
    sigemptyset(&sa.sa_mask);
    for (int sig : detail::kEnding) sigaddset(&sa.sa_mask, sig);
    for (int sig : detail::kEnding) {
        struct sigaction was {};
        // A signal the program was started with ignored (nohup) stays ignored.
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
}

}  // namespace safewrite
