// UTF-8 and Johab, one character at a time. Korean characters go through
// glibc's iconv, which knows JOHAB; ASCII is copied byte for byte, because
// iconv's JOHAB takes 0x5C for the Won sign and would refuse the backslash
// of a DOS path.
#include "tools/storywriter/storywriter.h"

#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace storywriter {

namespace {

// Holds one iconv descriptor for one direction of conversion. Opening it can fail, so a caller
// asks ok() before its first convert().
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    // A copy would hold the same descriptor, and the second destructor would close it again.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != iconv_t(-1); }

    // Converts one whole character; false when it has no code.
    bool convert(std::string_view in, std::string& out) {
        // Puts the descriptor back in its starting state, so that a character refused just before
        // has no effect on this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* inp = const_cast<char*>(in.data());
        size_t inleft = in.size();
        char* outp = buf;
        size_t outleft = sizeof buf;
        // Bytes left over count as a failure too. out is appended to only after both iconv calls
        // succeed, so a refused character adds nothing to it.
        if (iconv(cd_, &inp, &inleft, &outp, &outleft) == size_t(-1) || inleft != 0) return false;
        // A call without input makes iconv write out whatever it still holds back.
        if (iconv(cd_, nullptr, nullptr, &outp, &outleft) == size_t(-1)) return false;
        out.append(buf, size_t(outp - buf));
        return true;
    }

private:
    iconv_t cd_;
};

std::string hexBytes(std::string_view s) {
    std::string r;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, r.empty() ? "%02X" : " %02X", c);
        r += b;
    }
    return r;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one.
size_t utf8Length(std::string_view s, size_t i, uint32_t& cp) {
    // cp is to be used only when the result is not 0, since a sequence refused halfway leaves a
    // partial value in it.
    unsigned char c = s[i];
    size_t n;
    uint32_t min;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++) {
        unsigned char t = s[i + k];
        if ((t & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: EA B0 80 gives 0x0A, then 0x2B0, then 0xAC00.
        cp = (cp << 6) | (t & 0x3F);
    }
    // min refuses a code spelled longer than it needs to be: E0 80 AF comes to 0x2F, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

// A character without a code is noted and passed over, so one call tells them all. On false, johab
// holds only what could be converted.
bool utf8ToJohab(std::string_view utf8, std::string& johab, std::vector<std::string>& whys) {
    johab.clear();
    whys.clear();
    Converter conv("JOHAB", "UTF-8");
    if (!conv.ok()) {
        whys.push_back("this system's iconv does not know JOHAB");
        return false;
    }
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        size_t n = utf8Length(utf8, i, cp);
        if (n == 0) {
            whys.push_back("bytes that are not UTF-8 at byte " + std::to_string(i + 1));
            // Without a valid length there is no telling where the next character starts, so the
            // loop cannot go on.
            return false;
        }
        if (cp < 0x80) {
            johab += char(cp);
        } else if (!conv.convert(utf8.substr(i, n), johab)) {
            char u[16];
            std::snprintf(u, sizeof u, "U+%04X", unsigned(cp));
            whys.push_back("character " + std::string(utf8.substr(i, n)) + " (" + u + ") has no Johab code");
        }
        i += n;
    }
    return whys.empty();
}

bool utf8ToJohab(std::string_view utf8, std::string& johab, std::string& why) {
    std::vector<std::string> whys;
    if (utf8ToJohab(utf8, johab, whys)) return true;
    // Each false return above has put in at least one reason, so front() exists.
    why = whys.front();
    return false;
}

// Unlike utf8ToJohab, stops at the first bad code; utf8 then keeps the part before it.
bool johabToUtf8(std::string_view johab, std::string& utf8, std::string& why) {
    utf8.clear();
    Converter conv("UTF-8", "JOHAB");
    if (!conv.ok()) { why = "this system's iconv does not know JOHAB"; return false; }
    for (size_t i = 0; i < johab.size();) {
        unsigned char c = johab[i];
        if (c < 0x80) {
            utf8 += char(c);
            i++;
            continue;
        }
        if (i + 1 >= johab.size()) {
            why = "a two-byte code cut off after " + hexBytes(johab.substr(i, 1));
            return false;
        }
        if (!conv.convert(johab.substr(i, 2), utf8)) {
            why = "bytes " + hexBytes(johab.substr(i, 2)) + " are no Johab code";
            return false;
        }
        i += 2;
    }
    return true;
}

}  // namespace storywriter
