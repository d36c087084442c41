// Runs a tool as a shell command with files limited to a size, and lists
// what a run left in a folder: a write past the limit fails with EFBIG as on
// a full disk, instead of ending the program.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "testfiles.h"

// The exit code of `cmd` run with the resource limited to `limit` (0: no
// limit), -1 when it did not exit. The program runs with the signals that
// end a program at their default actions, as from a shell: what it does
// about SIGXFSZ is its own.
inline int runUnder(const std::string& cmd, int resource, rlim_t limit) {
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("runUnder: fork");
        std::abort();
    }
    if (pid == 0) {
        for (int sig : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGABRT}) std::signal(sig, SIG_DFL);
        if (limit) {
            rlimit rl{limit, limit};
            if (setrlimit(resource, &rl) != 0) _exit(126);
        }
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno == EINTR) continue;
        std::perror("runUnder: waitpid");
        std::abort();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with files limited to `limit` bytes: a write past it fails with
// EFBIG.
inline int runLimited(const std::string& cmd, rlim_t limit) { return runUnder(cmd, RLIMIT_FSIZE, limit); }

