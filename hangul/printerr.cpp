// The library's fatal exit: the message goes to standard error, in graphics
// mode only once closing has brought the text mode back.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "hangul/hangul.h"
#include "pc/pc.h"

void (*_hookputerr)() = nullptr;
const char* _puterrmsg = nullptr;

namespace {
// Stays readable until the program has ended: puterr never returns.
char errbuf[256];
}

void printerr(int16_t code, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // A longer message is cut at 255 characters.
    std::vsnprintf(errbuf, sizeof errbuf, fmt, args);
    va_end(args);
    puterr(errbuf, code);
}

void puterr(const char* msg, int16_t code) {
    _puterrmsg = msg;
    if (_isgraphmode == 1)
        _hookputerr = _writeputerr;
    else
        _writeputerr();
    pc::exit(code);
}

void _writeputerr() {
    if (_puterrmsg == nullptr) return;
    pc::dos_write(2, _puterrmsg, unsigned(std::strlen(_puterrmsg)));
}
