/*
 * Warns, without stopping the caller, about an output name that fails IsDosName; only what follows
 * the last slash is tested.
 */
#include "names.h"

#include <cstdio>

#include "story/dosname.h"

void warnOfNonDosName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (IsDosName(name)) return;
    std::fprintf(stderr, "picconv: warning: %s: %s: a story line names its files by DOS names\n", path.c_str(),
                 NOT_A_DOS_NAME);
}
