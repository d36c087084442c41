// Machine time back to the host's wall clock, for hosts that sleep.
#include "pc/machine.h"

namespace pc {

uint64_t wallNanos(uint64_t counts) {
    // Rounded up, so that the wall clock has reached `counts` by then.
    return detail::clk.realOrigin + counts / PIT_HZ * 1000000000u +
           (counts % PIT_HZ * 1000000000u + PIT_HZ - 1) / PIT_HZ;
}

}  // namespace pc
