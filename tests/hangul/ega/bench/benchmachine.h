// The stand-in PC every benchmark here starts from: booted with exit turned
// into an exception, text mode, and the planar driver linked in.
#pragma once

#include "hangul/ega/ega.h"
#include "hangul/hangul.h"
#include "pc/pc.h"

namespace bench {

inline void bootDriver() {
    pc::Config config;
    config.exitThrows = true;
    pc::boot(config);
    _isgraphmode = 0;
    _atexitinstalled = 0;
    LINK_EGA_all();
}

// The driver started with the standard Hangul set-up.
inline void start() {
    bootDriver();
    initstdhan(3);
    SELECT_all(2);
}

}  // namespace bench
