// The memory places of the machine: the vector table, the BIOS data area,
// the video windows at A000h and B000h, and the video ROM at C000h.
// Addresses elsewhere hold nothing: reads give FFh, writes are dropped.
#include "pc/machine.h"

#include <cstring>

namespace pc::detail {

namespace {

uint8_t biosData[256];
uint8_t textMemory[0x10000];
uint8_t videoRom[0x8000];

// The vector table as bytes: each entry reads as the far address of its
// handler.
uint8_t vectorByte(uint32_t linear) {
    uint32_t address = handlerAddress(irq.table[linear >> 2]);
    return uint8_t(address >> (8 * (linear & 3)));
}

// Reads and writes outside video memory, kept out of peekb and pokeb so that
// the drawing's accesses to video memory take no more than they need.
[[gnu::noinline]] uint8_t peekOther(uint32_t linear) {
    cost(COST_MEMORY);
    if (linear < 0x400) return vectorByte(linear);
    if (linear - 0x400u < 0x100u) return biosData[linear - 0x400];
    if (linear - 0xB0000u < 0x10000u) return textMemory[linear - 0xB0000];
    if (linear - 0xC0000u < 0x8000u) return videoRom[linear - 0xC0000];
    return 0xFF;
}

[[gnu::noinline]] void pokeOther(uint32_t linear, uint8_t value) {
    cost(COST_MEMORY);
    if (linear - 0x400u < 0x100u) {
        biosData[linear - 0x400] = value;
    } else if (linear - 0xB0000u < 0x10000u) {
        textMemory[linear - 0xB0000] = value;
        vgaTouched();
    }
}

}  // namespace

uint8_t* bda() { return biosData; }
uint8_t* textRam() { return textMemory; }

uint16_t bdaWord(uint16_t off) {
    return uint16_t(biosData[off & 0xFF] | biosData[(off + 1) & 0xFF] << 8);
}
void setBdaWord(uint16_t off, uint16_t value) {
    biosData[off & 0xFF] = uint8_t(value);
    biosData[(off + 1) & 0xFF] = uint8_t(value >> 8);
}
uint32_t bdaLong(uint16_t off) {
    return uint32_t(bdaWord(off)) | uint32_t(bdaWord(uint16_t(off + 2))) << 16;
}
void setBdaLong(uint16_t off, uint32_t value) {
    setBdaWord(off, uint16_t(value));
    setBdaWord(uint16_t(off + 2), uint16_t(value >> 16));
}

void resetMemory(const Config& config) {
    std::memset(biosData, 0, sizeof biosData);
    std::memset(textMemory, 0, sizeof textMemory);
    std::memset(videoRom, 0, sizeof videoRom);
    bool ega = config.adapter == Adapter::EGA || config.adapter == Adapter::VGA;
    if (ega) {
        videoRom[0] = 0x55;
        videoRom[1] = 0xAA;
        videoRom[2] = 0x40;   // 32 KB
        const char* text = config.adapter == Adapter::VGA ? "IBM VGA COMPATIBLE BIOS" : "IBM EGA COMPATIBLE BIOS";
        std::memcpy(videoRom + 0x60, text, std::strlen(text));
    }
    if (config.z449) std::memcpy(videoRom + 0x39, "Z449", 4);
    setBdaLong(0x6C, config.ticksAtStart % 0x1800B0);
    setBdaWord(0x13, 640);                       // KB of base memory
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

uint8_t peekb(uint16_t seg, uint16_t off) {
    uint32_t linear = (uint32_t(seg) << 4) + off;
    if (linear - 0xA0000u < 0x10000u) return vgaRead(uint16_t(linear - 0xA0000u));
    return peekOther(linear);
}

void pokeb(uint16_t seg, uint16_t off, uint8_t value) {
    noteWork();
    uint32_t linear = (uint32_t(seg) << 4) + off;
    if (linear - 0xA0000u < 0x10000u) {
        vgaWrite(uint16_t(linear - 0xA0000u), value);
        return;
    }
    pokeOther(linear, value);
}

uint8_t peekVideo(uint16_t off) { return vgaRead(off); }

void pokeVideo(uint16_t off, uint8_t value) {
    noteWork();
    vgaWrite(off, value);
}

uint16_t peek(uint16_t seg, uint16_t off) {
    uint8_t lo = peekb(seg, off);
    uint8_t hi = peekb(seg, uint16_t(off + 1));
    return uint16_t(lo | hi << 8);
}

void poke(uint16_t seg, uint16_t off, uint16_t value) {
    pokeb(seg, off, uint8_t(value));
    pokeb(seg, uint16_t(off + 1), uint8_t(value >> 8));
}

}  // namespace pc
