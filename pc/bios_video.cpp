// The video BIOS, INT 10h, for the configured adapter: mode set and read,
// display page, cursor, palette registers and DAC, EGA information and the
// display combination service.
#include "pc/vga_state.h"

namespace pc::detail {

namespace {

bool vgaBios() { return config().adapter == Adapter::VGA; }
bool egaBios() { return config().adapter == Adapter::VGA || config().adapter == Adapter::EGA; }

// Registers not written to out keep what the caller put there, so an unsupported subfunction shows
// up as unchanged registers.
void paletteService(const REGS& in, REGS& out) {
    if (!egaBios()) return;
    switch (in.h.al) {
    case 0x00:
        // The mask keeps BL on the 16 colour registers; without it 0x10 would overwrite the mode
        // control register.
        vgaSetPaletteRegister(in.h.bl & 0x0F, in.h.bh);
        break;
    case 0x01:
        vgaSetPaletteRegister(0x11, in.h.bh);
        break;
    case 0x03:
        // Only bit 3, blink or bright background, changes: 0x01 with BL = 1 becomes 0x09.
        vgaSetPaletteRegister(0x10, uint8_t((vs.attr[0x10] & ~0x08) | (in.h.bl ? 0x08 : 0)));
        break;
    case 0x07:
        if (vgaBios()) out.h.bh = in.h.bl < 21 ? vs.attr[in.h.bl] : 0;
        break;
    case 0x08:
        if (vgaBios()) out.h.bh = vs.attr[0x11];
        break;
    case 0x10:
        if (vgaBios()) vgaSetDac(uint8_t(in.x.bx), in.h.dh, in.h.ch, in.h.cl);
        break;
    case 0x15:
        if (vgaBios()) {
            // Only BL picks the entry, as in the write above: BX = 0x0105 reads entry 5.
            const uint8_t* c = vs.dac[in.x.bx & 0xFF];
            out.h.dh = c[0];
            out.h.ch = c[1];
            out.h.cl = c[2];
        }
        break;
    default:
        break;
    }
}

void egaInformation(const REGS& in, REGS& out) {
    if (in.h.bl != 0x10 || !egaBios()) return;   // no EGA BIOS: nothing changes
    const Config& c = config();
    if (c.adapter == Adapter::VGA) {
        out.h.bh = bdaWord(0x63) == 0x3B4 ? 1 : 0;
        out.h.bl = 3;
        // Follows BH from two lines up, so the switches agree with the CRTC port in use.
        out.h.cl = out.h.bh ? 0x0B : 0x09;
    } else {
        out.h.bh = c.egaMono ? 1 : 0;
        out.h.bl = c.egaMemory & 3;
        out.h.cl = c.egaSwitches & 0x0F;
    }
    out.h.ch = 0;
}

}  // namespace

void videoService(const REGS& in, REGS& out) {
    uint8_t* b = bda();
    switch (in.h.ah) {
    case 0x00:
        cost(COST_MODESET);
        // Bit 7 of AL asks an EGA or VGA BIOS to keep video memory: 0x83 is mode 3 without
        // clearing. Other adapters ignore the request.
        vgaSetMode(in.h.al & 0x7F, !(in.h.al & 0x80) || !egaBios());
        break;
    case 0x01:
        setBdaWord(0x60, in.x.cx);
        break;
    case 0x02:
        // One word per page, row in the high byte; the mask keeps BH within the eight slots, so
        // page 9 lands on page 1.
        setBdaWord(uint16_t(0x50 + 2 * (in.h.bh & 7)), in.x.dx);
        break;
    case 0x03:
        out.x.dx = bdaWord(uint16_t(0x50 + 2 * (in.h.bh & 7)));
        out.x.cx = bdaWord(0x60);
        break;
    case 0x05:
        vgaSetPage(in.h.al);
        break;
    case 0x0F:
        out.h.al = uint8_t(b[0x49] | (egaBios() ? b[0x87] & 0x80 : 0));
        out.h.ah = b[0x4A];
        out.h.bh = b[0x62];
        break;
    case 0x10:
        paletteService(in, out);
        break;
    case 0x12:
        egaInformation(in, out);
        break;
    case 0x1A:
        // AL = 1 is acknowledged but stores nothing. A display code of 0 leaves AL unchanged, as
        // if the service did not exist.
        if (vgaBios() && config().vgaDisplayCode != 0 && in.h.al <= 1) {
            out.h.al = 0x1A;
            if (in.h.al == 0) {
                out.h.bl = config().vgaDisplayCode;
                out.h.bh = 0;
            }
        }
        break;
    default:
        break;
    }
}

}  // namespace pc::detail
