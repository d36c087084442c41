// Port input and output, routed to the device that claims the port. An
// unclaimed port reads FFh and a write to it is dropped.
#include "pc/machine.h"

namespace pc::detail {

uint32_t lastPortAccess = 0;

namespace {

bool deviceWrite(uint16_t port, uint8_t value) {
    if (port < 0x100) return pitPicWrite(port, value);
    if (port >= 0x3B0 && port < 0x3E0) return vgaPortWrite(port, value) || cardPortWrite(port, value);
    return mpuPortWrite(port, value);
}

uint8_t deviceRead(uint16_t port) {
    uint8_t value = 0xFF;
    if (port < 0x100) {
        if (!pitPicRead(port, value)) value = 0xFF;
    } else if (port >= 0x3B0 && port < 0x3E0) {
        if (!vgaPortRead(port, value) && !cardPortRead(port, value)) value = 0xFF;
    } else if (!mpuPortRead(port, value)) {
        value = 0xFF;
    }
    return value;
}

}  // namespace

}  // namespace pc::detail

namespace pc {

using namespace detail;

uint8_t inp(uint16_t port) {
    cost(COST_PORT);
    uint8_t value = deviceRead(port);
    lastPortAccess = portRead(port);
    if (watching) watchPort(Access::PortRead, port, value, false);
    return value;
}

namespace {

// Port writes are much of what drawing does. One that brings the safe
// point's slow path, or that is watched, goes the long way; the others only
// add their cost.
bool shortWay(uint32_t counts) {
    if (watching || clk.spent + counts >= clk.limit) return false;
    clk.spent += counts;
    noteWork();
    return true;
}

[[gnu::noinline]] void outpLong(uint16_t port, uint8_t value) {
    cost(COST_PORT);
    noteWork();
    if (watching) watchPort(Access::PortWrite, port, value, false);
    lastPortAccess = port;
    deviceWrite(port, value);
}

[[gnu::noinline]] void outpwLong(uint16_t port, uint16_t value) {
    cost(2 * COST_PORT);
    noteWork();
    if (watching) watchPort(Access::PortWrite, port, value, true);
    lastPortAccess = port;
    deviceWrite(port, uint8_t(value));
    deviceWrite(uint16_t(port + 1), uint8_t(value >> 8));
}

}  // namespace

void outp(uint16_t port, uint8_t value) {
    if (!shortWay(COST_PORT)) return outpLong(port, value);
    lastPortAccess = port;
    deviceWrite(port, value);
}

void outpw(uint16_t port, uint16_t value) {
    if (!shortWay(2 * COST_PORT)) return outpwLong(port, value);
    lastPortAccess = port;
    deviceWrite(port, uint8_t(value));
    deviceWrite(uint16_t(port + 1), uint8_t(value >> 8));
}

}  // namespace pc
