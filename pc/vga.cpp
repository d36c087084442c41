// The EGA/VGA 16-colour planar model: four planes behind the A000h window,
// the latches, the graphics controller, the sequencer, the CRT controller's
// start address, the attribute controller and the DAC.
#include "pc/vga_state.h"

#include <cstring>

namespace pc::detail {

// The one adapter state, shared by the port, memory, BIOS and screen code. Whoever changes
// something visible also raises its generation.
VgaState vs;
bool watching = false;

namespace {

// expand[m]: byte k is FFh when bit k of m is set.
constexpr uint32_t expandBits(unsigned m) {
    return (m & 1 ? 0xFFu : 0) | (m & 2 ? 0xFF00u : 0) | (m & 4 ? 0xFF0000u : 0) | (m & 8 ? 0xFF000000u : 0);
}
// For example expand[5] is 00FF00FFh: a four-bit colour becomes eight equal pixels, with planes 0
// and 2 set.
constexpr uint32_t expand[16] = {
    expandBits(0), expandBits(1), expandBits(2), expandBits(3), expandBits(4), expandBits(5),
    expandBits(6), expandBits(7), expandBits(8), expandBits(9), expandBits(10), expandBits(11),
    expandBits(12), expandBits(13), expandBits(14), expandBits(15),
};

// n is 0 to 7, as recomputeDerived() masks it. 81h rotated by 1 gives C0h.
inline uint8_t rotateRight(uint8_t v, unsigned n) {
    return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

// Combines the data with the latches of all four planes at once. Callers apply the bit mask
// afterwards, so masked bits keep the plain latch value and not the result of the function.
inline uint32_t alu(uint32_t data) {
    switch (vs.function) {
    case 1: return data & vs.latch;
    case 2: return data | vs.latch;
    case 3: return data ^ vs.latch;
    default: return data;
    }
}

// Byte k of data goes to plane k if bit k of the map mask is set; the other planes keep their
// contents.
inline void store(uint16_t off, uint32_t data) {
    uint8_t m = vs.mapMask;
    if (m & 1) vs.planes[0][off] = uint8_t(data);
    if (m & 2) vs.planes[1][off] = uint8_t(data >> 8);
    if (m & 4) vs.planes[2][off] = uint8_t(data >> 16);
    if (m & 8) vs.planes[3][off] = uint8_t(data >> 24);
}

// Index and data share one port, and each write flips which of the two comes next. Data for an
// index of 21 or more is dropped but still flips the state, so the program's index and data pairs
// stay in step.
void writeAttribute(uint8_t value) {
    if (!vs.attrData) {
        vs.attrIndex = value & 0x3F;
    } else {
        uint8_t i = vs.attrIndex & 0x1F;
        if (i < 21) {
            // The sixteen palette registers hold 6 bits; the registers after them keep the whole
            // byte.
            vs.attr[i] = i < 16 ? value & 0x3F : value;
            ++vs.generation;
        }
    }
    vs.attrData = !vs.attrData;
}

// Components collect in dacPending and reach the DAC with the third write, so a half-written
// colour is never shown. The index then moves on, which lets a program load a run of entries after
// setting the index once.
void writeDacData(uint8_t value) {
    vs.dacPending[vs.dacWriteStep++] = value & 0x3F;
    if (vs.dacWriteStep == 3) {
        std::memcpy(vs.dac[vs.dacWrite], vs.dacPending, 3);
        ++vs.dacWrite;   // wraps from 255 to 0
        vs.dacWriteStep = 0;
        ++vs.generation;
    }
}

// Each read has a side effect: it steps through the three components and then on to the next
// entry, with 255 followed by 0.
uint8_t readDacData() {
    uint8_t v = vs.dac[vs.dacRead][vs.dacReadStep++];
    if (vs.dacReadStep == 3) {
        ++vs.dacRead;
        vs.dacReadStep = 0;
    }
    return v;
}

// Chooses where the CRT controller and status ports answer: 3Dxh when the bit is set, 3Bxh when it
// is clear.
bool colourAddressing() { return vs.misc & 1; }

}  // namespace

// Must run after every change to the graphics controller or sequencer registers. vgaRead() and
// vgaWrite() take their modes and masks from these fields and would otherwise go on with the old
// ones.
void recomputeDerived() {
    vs.writeMode = vs.gc[5] & 3;
    vs.readMode = (vs.gc[5] >> 3) & 1;
    vs.rotate = vs.gc[3] & 7;
    vs.function = (vs.gc[3] >> 3) & 3;
    vs.readMap = vs.gc[4] & 3;
    vs.mapMask = vs.seq[2] & 0x0F;
    vs.setReset32 = expand[vs.gc[0] & 0x0F];
    vs.enable32 = expand[vs.gc[1] & 0x0F];
    // The multiplication copies the byte to all four planes: F0h becomes F0F0F0F0h.
    vs.bitMask32 = uint32_t(vs.gc[8]) * 0x01010101u;
}

void watchPort(Access::Kind kind, uint16_t port, uint16_t value, bool wide) {
    // The record is what the program's own flow did: a timer interrupt may
    // come between any two of its accesses.
    if (irq.inHandler) return;
    vs.record.push_back(Access{kind, port, value, wide, irq.flag});
}

// A read loads the latches of all four planes, though it returns one byte. Later writes take the
// bits they must preserve from there, so programs read an address before writing part of it.
uint8_t vgaRead(uint16_t off) {
    cost(COST_MEMORY);
    if (!vs.present) return 0xFF;   // no memory at A000h without an EGA or VGA
    // Mode 13h chains the planes: byte n lives in plane n & 3.
    uint16_t at = vs.display == Display::Mode13 ? uint16_t(off >> 2) : off;
    vs.latch = uint32_t(vs.planes[0][at]) | uint32_t(vs.planes[1][at]) << 8 |
               uint32_t(vs.planes[2][at]) << 16 | uint32_t(vs.planes[3][at]) << 24;
    uint8_t v;
    if (vs.display == Display::Mode13) {
        v = vs.planes[off & 3][at];
    } else if (vs.readMode == 0) {
        v = uint8_t(vs.latch >> (8 * vs.readMap));
    } else {
        // Colour compare: a result bit is 1 where the pixel equals gc[2] in every plane that gc[7]
        // selects. With plane 0 = F0h, the others 0, colour 1 and all planes compared, differ is
        // 0Fh and the result F0h: the four left pixels match. With no plane selected the result is
        // FFh.
        uint32_t differ = (vs.latch ^ expand[vs.gc[2] & 0x0F]) & expand[vs.gc[7] & 0x0F];
        v = uint8_t(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
    }
    if (watching) vs.record.push_back(Access{Access::MemRead, off, v, false, irq.flag});
    return v;
}

// Outside mode 13h the byte passes through the write mode, the bit mask and the latches, and
// store() then applies the map mask. The latches are those of the last read, whatever address it
// had.
void vgaWrite(uint16_t off, uint8_t value) {
    cost(COST_MEMORY);
    if (!vs.present) return;
    if (watching) vs.record.push_back(Access{Access::MemWrite, off, value, false, irq.flag});
    ++vs.generation;
    if (vs.display == Display::Mode13) {
        uint16_t at = uint16_t(off >> 2);
        // Chained write: offset 5 is byte 1 of plane 1. Write mode, masks and latches play no part
        // here.
        vs.planes[off & 3][at] = value;
        return;
    }
    uint32_t data;
    switch (vs.writeMode) {
    case 0: {
        uint32_t v = uint32_t(rotateRight(value, vs.rotate)) * 0x01010101u;
        // Planes enabled for set/reset take their colour bit instead of the CPU's byte. With
        // colour 4, all planes enabled and bit mask 80h, the leftmost pixel becomes 4 whatever
        // value is written, and the other seven come from the latches.
        data = alu((v & ~vs.enable32) | (vs.setReset32 & vs.enable32));
        data = (data & vs.bitMask32) | (vs.latch & ~vs.bitMask32);
        break;
    }
    case 1:
        // Copies four planes with one read and one write. The bit mask does not apply, but the map
        // mask in store() still does.
        data = vs.latch;
        break;
    case 2:
        // The low four bits are a colour for the pixels that the bit mask selects.
        data = alu(expand[value & 0x0F]);
        data = (data & vs.bitMask32) | (vs.latch & ~vs.bitMask32);
        break;
    default: {
        if (vs.ega) return;   // the EGA has no write mode 3
        // Here the CPU's byte narrows the bit mask, and the colour comes from set/reset whether or
        // not its planes are enabled.
        uint32_t mask = vs.bitMask32 & (uint32_t(rotateRight(value, vs.rotate)) * 0x01010101u);
        data = alu(vs.setReset32);
        data = (data & mask) | (vs.latch & ~mask);
        break;
    }
    }
    store(off, data);
}

// For changes made outside this model: a new generation tells whoever compares the count that the
// picture may differ.
void vgaTouched() { ++vs.generation; }
bool vgaIsEga() { return vs.ega; }

// Computed from the time alone: each frame begins with its vertical retrace, which lasts
// retraceLength. framePeriod must not be zero.
uint8_t vgaStatus() {
    uint64_t t = current();
    uint64_t phase = t % vs.framePeriod;
    bool retrace = phase < vs.retraceLength;
    // Bit 0: display disabled (in a blank), here as a fast toggle for the
    // horizontal blanks and steady during the vertical retrace.
    bool blank = retrace || (t / 38) % 2 == 1;
    return uint8_t((retrace ? 0x08 : 0) | (blank ? 0x01 : 0));
}

// The next time the retrace bit changes, always later than now. With a period of 17000 and a
// retrace of 850, time 34100 is 100 into its frame and gives 34850; time 35000 is past the retrace
// and gives 51000.
uint64_t vgaRetraceEdge() {
    uint64_t t = current();
    uint64_t phase = t % vs.framePeriod;
    return phase < vs.retraceLength ? t - phase + vs.retraceLength : t - phase + vs.framePeriod;
}

// False means that the port is not claimed, and deviceWrite() then offers it to cardPortWrite().
// Registers are reached in two steps: an index write, then a data write to the register chosen.
// Data for an index out of range is claimed but dropped.
bool vgaPortWrite(uint16_t port, uint8_t value) {
    if (!vs.present) return false;
    if ((port & 0xFFF0) == 0x3B0 || (port & 0xFFF0) == 0x3D0) {
        bool colourPort = (port & 0xFFF0) == 0x3D0;
        if (colourPort != colourAddressing()) return false;
        switch (port & 0x0F) {
        case 4:
            vs.crtcIndex = value;
            return true;
        case 5:
            if (vs.crtcIndex < 25) {
                vs.crtc[vs.crtcIndex] = value;
                if (vs.crtcIndex == 0x0C || vs.crtcIndex == 0x0D) {
                    // The start changes with each half: writing 20h to register 0Ch and then 00h
                    // to 0Dh gives 2000h, but between the two writes the old low byte is still in
                    // use.
                    vs.displayStart = uint16_t(vs.crtc[0x0C] << 8 | vs.crtc[0x0D]);
                    ++vs.generation;
                }
            }
            return true;
        case 0x0A:
            vs.feature = value;
            return true;
        default:
            return false;
        }
    }
    switch (port) {
    case 0x3C0:
        writeAttribute(value);
        return true;
    case 0x3C2:
        vs.misc = value;
        return true;
    case 0x3C4:
        vs.seqIndex = value;
        return true;
    case 0x3C5:
        if ((vs.seqIndex & 7) < 5) {
            vs.seq[vs.seqIndex & 7] = value;
            recomputeDerived();
        }
        return true;
    case 0x3CE:
        vs.gcIndex = value;
        return true;
    case 0x3CF:
        if ((vs.gcIndex & 0x0F) < 9) {
            vs.gc[vs.gcIndex & 0x0F] = value;
            recomputeDerived();
        }
        return true;
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9:
        if (vs.ega) return false;
        if (port == 0x3C6) {
            vs.pelMask = value;
            ++vs.generation;
        } else if (port == 0x3C7) {
            vs.dacRead = value;
            // A new index drops a half-read colour, so the next read begins with the first
            // component again. Port 3C8h does the same for writes.
            vs.dacReadStep = 0;
            vs.dacReading = true;
        } else if (port == 0x3C8) {
            vs.dacWrite = value;
            vs.dacWriteStep = 0;
            vs.dacReading = false;
        } else {
            writeDacData(value);
        }
        return true;
    default:
        return false;
    }
}

// As with writes, false leaves the port to cardPortRead(), and deviceRead() supplies FFh if no
// device answers.
bool vgaPortRead(uint16_t port, uint8_t& value) {
    if (!vs.present) return false;
    if ((port & 0xFFF0) == 0x3B0 || (port & 0xFFF0) == 0x3D0) {
        bool colourPort = (port & 0xFFF0) == 0x3D0;
        if (colourPort != colourAddressing()) return false;
        switch (port & 0x0F) {
        case 0x0A: {
            vs.attrData = false;   // reading input status resets the flip-flop
            value = vgaStatus();
            // Read again and again with the same retrace bit: a program
            // waiting for the retrace to begin or end. Nothing changes before
            // the next edge.
            static uint8_t last = 0;
            // inp() stores lastPortAccess after the read, so here it still names the access before
            // this one. The first poll therefore returns at once, and the second jumps to the edge
            // if the retrace bit has not changed. Any other port access in between prevents the
            // jump.
            if (lastPortAccess == portRead(port) && ((value ^ last) & 0x08) == 0) {
                idleUntil(vgaRetraceEdge());
                // Time has moved, so the status must be taken again for the program to see the
                // edge.
                value = vgaStatus();
            }
            last = value;
            return true;
        }
        case 4:
            if (vs.ega) return false;
            value = vs.crtcIndex;
            return true;
        case 5:
            if (vs.ega) return false;
            value = vs.crtcIndex < 25 ? vs.crtc[vs.crtcIndex] : 0xFF;
            return true;
        default:
            return false;
        }
    }
    if (port == 0x3C2) {
        // Bit 7 follows the vertical retrace. This port stands before the EGA test below because
        // it is readable there too.
        value = 0x10 | (vgaStatus() & 0x08 ? 0x80 : 0);   // switch sense, vertical interrupt
        return true;
    }
    if (vs.ega) return false;   // the EGA's registers cannot be read back
    switch (port) {
    case 0x3C0: value = vs.attrIndex; return true;
    case 0x3C1: value = (vs.attrIndex & 0x1F) < 21 ? vs.attr[vs.attrIndex & 0x1F] : 0; return true;
    case 0x3C4: value = vs.seqIndex; return true;
    case 0x3C5: value = (vs.seqIndex & 7) < 5 ? vs.seq[vs.seqIndex & 7] : 0xFF; return true;
    case 0x3C6: value = vs.pelMask; return true;
    case 0x3C7: value = vs.dacReading ? 3 : 0; return true;
    case 0x3C8: value = vs.dacWrite; return true;
    case 0x3C9: value = readDacData(); return true;
    case 0x3CC: value = vs.misc; return true;
    case 0x3CA: value = vs.feature; return true;
    case 0x3CE: value = vs.gcIndex; return true;
    case 0x3CF: value = (vs.gcIndex & 0x0F) < 9 ? vs.gc[vs.gcIndex & 0x0F] : 0xFF; return true;
    default: return false;
    }
}

uint8_t vgaPaletteRegister(uint8_t index) { return vs.attr[index & 0x0F]; }

// Goes past the index and the flip-flop, so a palette change made this way does not disturb a
// program halfway through its own writes to 3C0h.
void vgaSetPaletteRegister(uint8_t index, uint8_t value) {
    if (index < 21) vs.attr[index] = index < 16 ? value & 0x3F : value;
    ++vs.generation;
}

// Leaves the DAC index and any half-written colour of the ports alone.
void vgaSetDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    vs.dac[index][0] = r & 0x3F;
    vs.dac[index][1] = g & 0x3F;
    vs.dac[index][2] = b & 0x3F;
    ++vs.generation;
}

// Each component has a strong bit worth 42 and a weak one worth 21, 63 together. 14h has strong
// red and weak green and gives 42, 21, 0: brown.
void egaColour(uint8_t v, uint8_t out[3]) {
    out[0] = uint8_t((v & 4 ? 42 : 0) + (v & 32 ? 21 : 0));
    out[1] = uint8_t((v & 2 ? 42 : 0) + (v & 16 ? 21 : 0));
    out[2] = uint8_t((v & 1 ? 42 : 0) + (v & 8 ? 21 : 0));
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

// Points into the live plane. A write through it does not raise the generation; p wraps to 0 to 3.
uint8_t* Vga::plane(int p) { return vs.planes[p & 3]; }
uint8_t Vga::latch(int p) const { return uint8_t(vs.latch >> (8 * (p & 3))); }
uint8_t Vga::gc(int index) const { return index >= 0 && index < 9 ? vs.gc[index] : 0xFF; }
uint8_t Vga::mapMask() const { return vs.seq[2] & 0x0F; }
uint8_t Vga::attribute(int index) const { return vs.attr[index & 0x0F]; }
const uint8_t* Vga::dac(int index) const { return vs.dac[index & 0xFF]; }
uint64_t Vga::generation() const { return vs.generation; }

void Vga::watch(bool on) { watching = on; }
// A reference to the live record, which grows while watching is on and is emptied by clearRecord()
// and resetVga().
const std::vector<Access>& Vga::record() const { return vs.record; }
void Vga::clearRecord() { vs.record.clear(); }

Vga& vga() {
    static Vga v;
    return v;
}

}  // namespace pc
