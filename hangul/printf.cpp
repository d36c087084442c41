// Formatted text at a pixel position or a text cell.
#include "hangul/hangul.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into buf with a bounded call: longer output is cut after 255
// characters. Returns the number of characters in buf.
int16_t format(char (&buf)[256], const char* fmt, va_list args) {
    int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    if (n < 0) {
        buf[0] = 0;
        return 0;
    }
    return int16_t(n < int(sizeof buf) ? n : int(sizeof buf) - 1);
}

}  // namespace

int16_t hprintfpxy(int16_t px, int16_t py, const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    int16_t n = format(buf, fmt, args);
    va_end(args);
    hputsnpxy(px, py, -1, buf);
    return n;
}

int16_t hprintfxy(int16_t x, int16_t y, const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    int16_t n = format(buf, fmt, args);
    va_end(args);
    hputsnxy(x, y, -1, buf);
    return n;
}
