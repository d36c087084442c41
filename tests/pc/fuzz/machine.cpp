// Any sequence of port accesses, memory accesses and BIOS calls on any
// machine: the model stays inside its own memory and never hangs.
#include "pc/devices.h"
#include "pc/pc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    pc::Config c;
    c.exitThrows = true;
    c.adapter = pc::Adapter(data[0] % 5);
    c.biosMode = data[1];
    c.mpuPort = data[0] & 0x80 ? 0x320 : 0x330;
    c.mpuInUart = data[0] & 0x40;
    c.enhancedKeyboard = data[0] & 0x20;
    pc::boot(c);
    size_t i = 2;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    try {
        while (i < size) {
            uint8_t op = next();
            uint16_t a = uint16_t(next() | next() << 8);
            uint16_t b = uint16_t(next() | next() << 8);
            switch (op % 9) {
            case 0: pc::outp(a, uint8_t(b)); break;
            case 1: pc::outpw(a, b); break;
            case 2: pc::inp(a); break;
            case 3: pc::pokeb(uint16_t(0xA000 + (b & 0x3FFF)), a, uint8_t(b >> 8)); break;
            case 4: pc::peek(uint16_t(b), a); break;
            case 5: {
                pc::REGS r{};
                r.x.ax = a;
                r.x.bx = b;
                r.x.cx = uint16_t(next() | next() << 8);
                r.x.dx = uint16_t(next() | next() << 8);
                int n = (op >> 4) & 1 ? 0x16 : 0x10;
                if (n == 0x16 && (r.h.ah == 0x00 || r.h.ah == 0x10)) pc::keyboard().push(b);
                pc::int86(n, &r, &r);
                break;
            }
            case 6: pc::keyboard().push(a); break;
            case 7: pc::advance(a); break;
            default: {
                std::vector<uint32_t> frame(size_t(pc::vga().width()) * pc::vga().height());
                pc::vga().frame(frame.data());
                break;
            }
            }
        }
    } catch (const pc::ExitCalled&) {
    }
    return 0;
}
