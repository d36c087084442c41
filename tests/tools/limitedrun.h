// Runs a tool as a shell command with files limited to a size: a write past
// the limit fails with EFBIG as on a full disk, instead of ending the
// program. The program runs with the signals that end a program at their
// default actions, as from a shell: what it does about SIGXFSZ is its own.
#pragma once

#include <sys/resource.h>

#include <string>

#include "tools/toolrun.h"

// The exit code of `cmd` run with files limited to `limit` bytes (0: no
// limit), -1 when it did not exit.
inline int runLimited(const std::string& cmd, rlim_t limit) {
    toolrun::Options o;
    o.limit = limit;
    return toolrun::run(cmd, o).code;
}
