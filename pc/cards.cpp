// The cards without an EGA BIOS: the Hercules graphics card (configuration
// switch 3BFh, mode control 3B8h, 6845 at 3B4h/3B5h, status 3BAh with a
// toggling bit 7), the monochrome display adapter (the same ports, a steady
// bit 7) and the colour graphics adapter (3D4h/3D5h, 3D8h, 3D9h, 3DAh).
#include "pc/vga_state.h"

#include <cstring>

namespace pc::detail {

namespace {

struct CardState {
    uint8_t crtcIndex = 0;
    uint8_t crtc[18] = {};
    uint8_t modeControl = 0x28;
    uint8_t configSwitch = 0;
    uint8_t colourSelect = 0;
    uint8_t lastStatus = 0;
} card;

// Bit 7 of the Hercules status port follows the vertical retrace (50 frames a
// second): high for a twentieth of each frame.
uint8_t hercStatus() {
    uint64_t t = current();
    uint64_t period = PIT_HZ / 50;
    bool retrace = t % period < period / 20;
    bool hsync = (t / 38) % 2 == 1;
    return uint8_t((retrace ? 0x80 : 0) | 0x08 | (hsync ? 0x01 : 0));
}

uint64_t hercEdge() {
    uint64_t t = current();
    uint64_t period = PIT_HZ / 50, phase = t % period;
    return phase < period / 20 ? t - phase + period / 20 : t - phase + period;
}

}  // namespace

uint8_t hercModeControl() { return card.modeControl; }

void hercSetTextMode() {
    card.modeControl = 0x28;
    card.configSwitch = 0;
}

void resetCards(const Config&) { card = CardState{}; }

bool cardPortWrite(uint16_t port, uint8_t value) {
    Adapter a = config().adapter;
    bool mono = a == Adapter::Hercules || a == Adapter::MDA;
    if (a == Adapter::CGA) {
        switch (port) {
        case 0x3D4: card.crtcIndex = value; return true;
        case 0x3D5:
            if (card.crtcIndex < 18) card.crtc[card.crtcIndex] = value;
            return true;
        case 0x3D8: card.modeControl = value; vgaTouched(); return true;
        case 0x3D9: card.colourSelect = value; vgaTouched(); return true;
        default: return false;
        }
    }
    if (!mono) return false;
    switch (port) {
    case 0x3B4: card.crtcIndex = value; return true;
    case 0x3B5:
        if (card.crtcIndex < 18) card.crtc[card.crtcIndex] = value;
        return true;
    case 0x3B8:
        if (a == Adapter::Hercules) {
            // Graphics and the second page need the configuration switch.
            uint8_t allowed = value;
            if (!(card.configSwitch & 1)) allowed &= uint8_t(~0x02);
            if (!(card.configSwitch & 2)) allowed &= uint8_t(~0x80);
            card.modeControl = allowed;
            vs.display = (allowed & 0x02) ? Display::Hercules : Display::Text;
            vs.height = 400;
        } else {
            card.modeControl = value & 0x29;
        }
        vgaTouched();
        return true;
    case 0x3BF:
        if (a != Adapter::Hercules) return false;
        card.configSwitch = value;
        return true;
    default:
        return false;
    }
}

bool cardPortRead(uint16_t port, uint8_t& value) {
    Adapter a = config().adapter;
    if (a == Adapter::CGA) {
        if (port == 0x3DA) {
            value = vgaStatus();
            if (lastPortAccess == portRead(port) && ((value ^ card.lastStatus) & 0x08) == 0) {
                idleUntil(vgaRetraceEdge());
                value = vgaStatus();
            }
            card.lastStatus = value;
            return true;
        }
        if (port == 0x3D5) {
            value = card.crtcIndex >= 14 && card.crtcIndex < 18 ? card.crtc[card.crtcIndex] : 0;
            return true;
        }
        return false;
    }
    if (a == Adapter::MDA && port == 0x3BA) {
        value = uint8_t(0xF0 | ((current() / 38) % 2 == 1 ? 0x09 : 0x08));
        return true;
    }
    if (a == Adapter::Hercules && port == 0x3BA) {
        value = hercStatus();
        if (lastPortAccess == portRead(port) && ((value ^ card.lastStatus) & 0x80) == 0) {
            idleUntil(hercEdge());
            value = hercStatus();
        }
        card.lastStatus = value;
        return true;
    }
    if ((a == Adapter::MDA || a == Adapter::Hercules) && port == 0x3B5) {
        value = card.crtcIndex >= 14 && card.crtcIndex < 18 ? card.crtc[card.crtcIndex] : 0;
        return true;
    }
    return false;
}

}  // namespace pc::detail
