#include "hangul/hangul.h"

#include "pc/pc.h"

xkey_t _unbegotext;
xkey_t _xkeybuf;
int16_t _lastkey;
xkey_t _lastxkey;
void (*_hookgetxkey)(xkey_t* rec);

namespace {

constexpr int16_t CURSORBLOCK = 0x4000;  // the key came from the separate cursor block
constexpr int16_t FROMBIOS = int16_t(0x8000);

}  // namespace

int16_t _bioskey(int16_t cmd) {
    pc::REGS in{}, out{};
    // The enhanced services exist when the probe comes back changed.
    in.x.ax = 0x1200;
    pc::int86(0x16, &in, &out);
    if (out.x.ax != 0x1200) cmd = int16_t(cmd | 0x10);

    in = pc::REGS{};
    in.h.ah = uint8_t(cmd);
    in.h.al = 0;
    in.x.flags = pc::FLAG_ZERO;
    out = pc::REGS{};
    pc::int86(0x16, &in, &out);
    bool zero = (out.x.flags & pc::FLAG_ZERO) != 0;
    int16_t ax = int16_t(out.x.ax);
    if (cmd & 1) {
        // A waiting key whose word is 0 must still count as a key.
        if (zero) return 0;
        return ax != 0 ? ax : -1;
    }
    if (cmd & 2) return ax;
    // A read that comes back with the caller's zero flag gives -1 for a word of 0.
    if (!zero) return ax;
    return ax != 0 ? ax : -1;
}

xkey_t* getxkey() {
    xkey_t rec = _unbegotext;
    if (rec.key == 0) {
        rec.flags = int16_t((_bioskey(2) & 0x0FFF) | FROMBIOS);
        if (_bioskey(1) == 0) {
            rec.key = 0;
        } else {
            int16_t w = _bioskey(0);
            rec.key = w;
            rec.scan = int16_t(w >> 8);
            if (w != -1) {
                // Only a key with a scan code is a cursor-block key: the word
                // 00E0h is the character E0h typed on its own.
                if ((w & 0xFF) == 0xE0 && (w & 0xFF00) != 0) {
                    rec.flags = int16_t(rec.flags | CURSORBLOCK);
                    rec.key = int16_t(w & 0xFF00);
                }
                if ((rec.key & 0xFF) != 0) rec.key = int16_t(rec.key & 0xFF);
            }
        }
    }
    _unbegotext.key = 0;
    if (rec.key != 0) {
        _lastkey = rec.key;
        _lastxkey = rec;
    }
    if (_hookgetxkey != nullptr) _hookgetxkey(&rec);
    _xkeybuf = rec;
    return &_xkeybuf;
}

int16_t getkey() { return getxkey()->key; }

int16_t keypressed() { return (_bioskey(1) != 0 || _unbegotext.key != 0) ? 1 : 0; }

int16_t getxch() {
    while (!keypressed()) {
    }
    return getkey();
}
