/*
 * Loads the fonts the builder works from and supplies the bit operations for combining and
 * comparing 16 x 16 glyphs. loadUnifont parses text line by line and skips what does not fit;
 * loadConsoleFont takes the whole file into memory through readAll, checks its header and then
 * walks the glyphs and the Unicode table. toUnicode stands apart and converts a single character
 * through iconv.
 */
#include "glyph.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <zlib.h>

Glyph16 operator|(const Glyph16& a, const Glyph16& b) {
    Glyph16 r;
    for (int y = 0; y < 16; ++y) r.rows[y] = uint16_t(a.rows[y] | b.rows[y]);
    return r;
}

Glyph16 operator&(const Glyph16& a, const Glyph16& b) {
    Glyph16 r;
    for (int y = 0; y < 16; ++y) r.rows[y] = uint16_t(a.rows[y] & b.rows[y]);
    return r;
}

Glyph16 operator~(const Glyph16& a) {
    Glyph16 r;
    // ~ works on a promoted int; the cast drops the upper bits again.
    for (int y = 0; y < 16; ++y) r.rows[y] = uint16_t(~a.rows[y]);
    return r;
}

int popcount(const Glyph16& g) {
    int n = 0;
    for (uint16_t row : g.rows) n += std::popcount(unsigned(row));
    return n;
}

// Counts the pixels in which the two glyphs differ, so 0 means they are equal.
int distance(const Glyph16& a, const Glyph16& b) {
    int n = 0;
    for (int y = 0; y < 16; ++y) n += std::popcount(unsigned(a.rows[y] ^ b.rows[y]));
    return n;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Lines with no colon, an odd length or a bad digit are skipped without failing the load. If a
// code point occurs twice, the later line wins.
bool loadUnifont(const std::string& path, Unifont& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        uint32_t cp = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        std::string bits = line.substr(colon + 1);
        while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
        UnifontGlyph g;
        // Sixteen rows of two hex digits make 32, and of four digits 64, so the length alone gives
        // the width.
        if (bits.size() == 32) g.width = 8;
        else if (bits.size() == 64) g.width = 16;
        else continue;
        int digitsPerRow = g.width / 4;
        bool ok = true;
        for (int y = 0; y < 16 && ok; ++y) {
            unsigned row = 0;
            for (int d = 0; d < digitsPerRow; ++d) {
                int v = hexValue(bits[size_t(y * digitsPerRow + d)]);
                if (v < 0) ok = false;
                row = row << 4 | unsigned(v < 0 ? 0 : v);
            }
            // Moves an 8-wide row to the left half, where bit 15 is column 0: 0x18 becomes 0x1800.
            if (g.width == 8) row <<= 8;
            g.bits.rows[y] = uint16_t(row);
        }
        if (ok) out[cp] = g;
    }
    return true;
}

static bool readAll(const std::string& path, std::vector<uint8_t>& data) {
    gzFile f = gzopen(path.c_str(), "rb");   // reads plain files as they are
    if (!f) return false;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    // gzread gives 0 at the end of the data and a negative number on an error, so a failed read is
    // not taken for the end.
    return n == 0;
}

static uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at d[pos], advancing pos; 0 on a bad sequence.
static uint32_t utf8(const std::vector<uint8_t>& d, size_t& pos, size_t end) {
    uint8_t b = d[pos++];
    // The lead byte tells how many continuation bytes follow: 0xE2 calls for two. A stray
    // continuation byte gives -1, but pos has already moved past it, so a caller's loop still
    // advances.
    int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) return 0;
    uint32_t cp = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (int i = 0; i < more; ++i) {
        // pos stays on the byte that broke the sequence, so decoding resumes there.
        if (pos >= end || (d[pos] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d[pos++] & 0x3F);
    }
    return cp;
}

bool loadConsoleFont(const std::string& path, ConsoleFont& out, std::string& error) {
    std::vector<uint8_t> d;
    if (!readAll(path, d)) {
        error = "cannot read " + path;
        return false;
    }
    size_t count = 0, height = 0, width = 8, start = 0, tableAt = 0;
    bool psf2 = false, hasTable = false;
    // PSF1: a four-byte header whose mode byte holds the 512-glyph flag in bit 0 and the table
    // flag in bit 1.
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        hasTable = (d[2] & 2) != 0;
        height = d[3];
        start = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        // PSF2 states its own header size, so the glyphs start there and not at a fixed offset.
        start = le32(d, 8);
        hasTable = (le32(d, 12) & 1) != 0;
        count = le32(d, 16);
        height = le32(d, 24);
        width = le32(d, 28);
        // A glyph size that disagrees with the dimensions zeroes the width, which makes the check
        // below reject the font.
        if (le32(d, 20) != height * ((width + 7) / 8)) width = 0;
    } else {
        error = path + " is not a PSF font";
        return false;
    }
    if (width != 8 || height != 16 || !hasTable) {
        error = path + " is not an 8 x 16 font with a Unicode table";
        return false;
    }
    // The check above has fixed the glyph size at 16 bytes, so 256 glyphs after a 4-byte header
    // put the table at 4100.
    tableAt = start + count * 16;
    if (tableAt > d.size()) {
        error = path + " is truncated";
        return false;
    }
    out.glyphs.resize(count);
    for (size_t g = 0; g < count; ++g) std::memcpy(out.glyphs[g].data(), &d[start + g * 16], 16);
    size_t pos = tableAt;
    // The table has one entry a glyph, in glyph order, so g must advance once for each terminator
    // read.
    for (size_t g = 0; g < count && pos < d.size(); ++g) {
        bool inSequence = false;   // combining sequences are skipped
        if (psf2) {
            // 0xFF ends a glyph's entry and 0xFE starts a combining sequence; neither byte can
            // occur in UTF-8.
            while (pos < d.size() && d[pos] != 0xFF) {
                if (d[pos] == 0xFE) {
                    inSequence = true;
                    ++pos;
                    continue;
                }
                uint32_t cp = utf8(d, pos, d.size());
                // emplace keeps the first glyph listed for a code point; later duplicates are
                // ignored.
                if (!inSequence && cp) out.unicode.emplace(cp, int(g));
            }
            ++pos;
        } else {
            // PSF1 uses 16-bit little-endian units instead, with 0xFFFF as the end and 0xFFFE as
            // the sequence mark.
            while (pos + 1 < d.size()) {
                uint32_t u = uint32_t(d[pos]) | uint32_t(d[pos + 1]) << 8;
                pos += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) {
                    inSequence = true;
                    continue;
                }
                if (!inSequence) out.unicode.emplace(u, int(g));
            }
        }
    }
    return true;
}

uint32_t toUnicode(const char* charset, const uint8_t* bytes, size_t n) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as a
    // second code point below.
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == iconv_t(-1)) return 0;
    char in[8];
    std::memcpy(in, bytes, n);
    char outBuf[16];
    char* inp = in;
    char* outp = outBuf;
    size_t inLeft = n, outLeft = sizeof outBuf;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // Accepts only input used up entirely and yielding exactly one code point: EUC-KR B0 A1 gives
    // the four bytes of U+AC00.
    if (r == size_t(-1) || inLeft != 0 || sizeof outBuf - outLeft != 4) return 0;
    uint8_t* o = reinterpret_cast<uint8_t*>(outBuf);
    return uint32_t(o[0]) | uint32_t(o[1]) << 8 | uint32_t(o[2]) << 16 | uint32_t(o[3]) << 24;
}
