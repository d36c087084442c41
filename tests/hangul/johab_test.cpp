// The Johab converter against glibc's JOHAB and EUC-KR converters.
#include "hangul/hangul.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Converts bytes between two glibc character sets; nullopt when it refuses.
// The converters stay open for the whole run: opening one costs more than
// converting a character.
std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
    struct Converters {
        std::map<std::pair<std::string, std::string>, iconv_t> open;
        ~Converters() {
            for (auto& [names, cd] : open)
                if (cd && cd != iconv_t(-1)) iconv_close(cd);
        }
    };
    static Converters converters;
    // The first request for a pair creates a null entry, which is then opened. A failed open stays
    // stored as -1, so later calls return nullopt without trying again.
    iconv_t& cd = converters.open[{to, from}];
    if (!cd) cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return std::nullopt;
    // The descriptor is reused, so it is put back in its initial state in case an earlier
    // conversion stopped halfway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string src = in;
    char out[32];
    char* inp = src.data();
    char* outp = out;
    size_t inLeft = src.size(), outLeft = sizeof out;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Input left unread counts as a refusal too. The output buffer is meant for single characters;
    // a result over 32 bytes would also end here.
    if (r == size_t(-1) || inLeft != 0) return std::nullopt;
    return std::string(out, sizeof out - outLeft);
}

// Least significant byte first and no byte order mark, as UTF-32LE wants: 0xAC00 becomes 00 AC 00
// 00.
std::string utf32(uint32_t cp) {
    char b[4] = {char(cp & 0xFF), char(cp >> 8 & 0xFF), char(cp >> 16 & 0xFF), char(cp >> 24)};
    return std::string(b, 4);
}

uint32_t fromUtf32(const std::string& s) {
    // Plain char may be signed, and a byte such as 0xAC would then spread ones into the upper
    // bits. The string must hold at least four bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(s.data());
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

hcode_t decode(int b1, int b2) {
    hcode_t rec;
    // The fill value makes a field that decode leaves unset stand out, where a zero might pass for
    // a result.
    std::memset(&rec, 0x55, sizeof rec);
    _code->decode(&rec, b1, b2);
    return rec;
}

TEST(Johab, EverySyllableFromTheOracleDecodesToItsJamo) {
    // Checking one syllable first turns a missing converter into a single clear message.
    ASSERT_TRUE(convert("JOHAB", "UTF-32LE", utf32(0xAC00))) << "glibc JOHAB converter missing";
    for (uint32_t s = 0; s < 11172; ++s) {
        auto johab = convert("JOHAB", "UTF-32LE", utf32(0xAC00 + s));
        ASSERT_TRUE(johab && johab->size() == 2) << std::hex << 0xAC00 + s;
        hcode_t rec = decode(uint8_t((*johab)[0]), uint8_t((*johab)[1]));
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << 0xAC00 + s);
        ASSERT_EQ(rec.type, 1);
        // Unicode orders the syllables by initial, medial and final, with 21 * 28 = 588 to an
        // initial. The last, s = 11171, gives 18, 20 and 27, so the jamo are 19, 21 and 27.
        // Initials and medials count from 1 because 0 is the fill; a final of 0 means none.
        EXPECT_EQ(uint8_t(rec.initial - 0x80), s / 588 + 1);
        EXPECT_EQ(uint8_t(rec.medial - 0xA0), s % 588 / 28 + 1);
        EXPECT_EQ(uint8_t(rec.final - 0xC0), s % 28);
        EXPECT_EQ(rec.first, uint8_t((*johab)[0]));
        EXPECT_EQ(rec.second, uint8_t((*johab)[1]));
    }
}

TEST(Johab, EveryValidCodeRoundTripsAndTheCountsAreThoseOfTheCode) {
    int count[5] = {};
    for (int b1 = 0; b1 < 256; ++b1)
        for (int b2 = 0; b2 < 256; ++b2) {
            hcode_t rec = decode(b1, b2);
            ASSERT_GE(rec.type, 0);
            ASSERT_LE(rec.type, 4);
            // These pairs are decoded just to check that the type stays in range; they are left
            // out of the counts.
            if (b1 < 0x80) continue;   // not a first byte in text
            ++count[rec.type];
            // Type 0 is an invalid code, which has nothing to encode back.
            if (rec.type == 0) continue;
            uint8_t e1 = 0, e2 = 0;
            _code->encode(&e1, &e2, &rec);
            ASSERT_EQ(e1, b1) << std::hex << b1 << " " << b2;
            ASSERT_EQ(e2, b2) << std::hex << b1 << " " << b2;
        }
    // 20 initials * 22 medials * 28 finals, with the fills counted as one initial and one medial.
    // Hanja are 26 first bytes * 188 and symbols 6 * 188; type 4 has the 128 codes from D4 80 to
    // D4 FF.
    EXPECT_EQ(count[1], 12320);
    EXPECT_EQ(count[2], 4888);
    EXPECT_EQ(count[3], 1128);
    EXPECT_EQ(count[4], 128);
}

// Whatever glibc's JOHAB decodes, this converter accepts, in the same area.
TEST(Johab, EveryCodeTheOracleKnowsIsValidHere) {
    int known = 0;
    for (int b1 = 0x84; b1 <= 0xF9; ++b1)
        for (int b2 = 0x31; b2 <= 0xFE; ++b2) {
            std::string bytes{char(b1), char(b2)};
            auto u = convert("UTF-32LE", "JOHAB", bytes);
            if (!u || u->size() != 4) continue;
            ++known;
            hcode_t rec = decode(b1, b2);
            // The first byte alone settles the area here: hanja from E0, symbols from D9, and
            // syllables or single letters below.
            int expected = b1 >= 0xE0 ? 2 : b1 >= 0xD9 ? 3 : 1;
            ASSERT_EQ(rec.type, expected) << std::hex << b1 << " " << b2;
        }
    // Codes the oracle refuses are skipped, so without this lower bound the test would pass if it
    // refused them all.
    EXPECT_GT(known, 11172 + 4888 + 900);
}

TEST(Johab, SymbolsAndHanjaKeepTheirKsX1001Places) {
    // EUC-KR gives the row and column of KS X 1001; JOHAB the code; the
    // index must be the place in the table. The modern Hangul letters of row
    // 4 are syllable-style codes in Johab (a consonant with fill vowel, or a
    // vowel with fill initial), not symbols.
    int symbols = 0, hanja = 0, letters = 0;
    for (int row = 1; row <= 93; ++row)
        for (int col = 1; col <= 94; ++col) {
            // EUC-KR stores row and column each with 0xA0 added, so row 1, column 1 is A1 A1.
            // Unassigned places are refused and skipped.
            auto u = convert("UTF-32LE", "EUC-KR", std::string{char(0xA0 + row), char(0xA0 + col)});
            if (!u) continue;
            uint32_t cp = fromUtf32(*u);
            auto johab = convert("JOHAB", "UTF-32LE", *u);
            ASSERT_TRUE(johab && johab->size() == 2) << row << " " << col;
            hcode_t rec = decode(uint8_t((*johab)[0]), uint8_t((*johab)[1]));
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            // Letters of this range whose Johab code starts at D9 or above are ordinary symbols
            // and take the next branch.
            if (row <= 12 && cp >= 0x3131 && cp <= 0x318E && uint8_t((*johab)[0]) < 0xD9) {
                EXPECT_EQ(rec.type, 1);
                ++letters;
            } else if (row <= 12) {
                EXPECT_EQ(rec.type, 3);
                // The table runs 94 places to a row: row 3, column 1 is 188, which is also the
                // first index under the first byte DA. Hanja count the same way from row 42.
                EXPECT_EQ(rec.index, 94 * (row - 1) + col - 1);
                ++symbols;
            } else if (row >= 42) {
                EXPECT_EQ(rec.type, 2);
                EXPECT_EQ(rec.index, 94 * (row - 42) + col - 1);
                ++hanja;
            }
        }
    EXPECT_GT(symbols, 850);
    // Rows 42 to 93 are full: 52 * 94 = 4888.
    EXPECT_EQ(hanja, 4888);
    EXPECT_GE(letters, 51);
}

struct DecodeCase {
    int b1, b2;
    int type;
    int index;   // types 2-4
    int initial, medial, final;   // type 1 (indices without offsets)
};

TEST(Johab, EdgeCasesDecode) {
    // A first byte covers 188 symbols or hanja: second bytes 31 to 7E are places 0 to 77, and 91
    // to FE are 78 to 187. So DE FE is 5 * 188 + 187 = 1127. For D4 the index is the second byte
    // less 0x80, which makes D4 7F -1 and invalid.
    const DecodeCase cases[] = {
        {0x88, 0x61, 1, 0, 1, 1, 0},  {0x84, 0x41, 1, 0, 0, 0, 0},    {0xD3, 0xBD, 1, 0, 19, 21, 27},
        {0xD4, 0x80, 4, 0, 0, 0, 0},  {0xD4, 0xFA, 4, 0x7A, 0, 0, 0}, {0xD4, 0xFF, 4, 127, 0, 0, 0},
        {0xD4, 0x7F, 0, -1, 0, 0, 0}, {0xD9, 0x31, 3, 0, 0, 0, 0},    {0xD9, 0x7E, 3, 77, 0, 0, 0},
        {0xD9, 0x91, 3, 78, 0, 0, 0}, {0xD9, 0xFE, 3, 187, 0, 0, 0},  {0xDA, 0x31, 3, 188, 0, 0, 0},
        {0xDE, 0xFE, 3, 1127, 0, 0, 0}, {0xE0, 0x31, 2, 0, 0, 0, 0},  {0xF9, 0xFE, 2, 26 * 188 - 1, 0, 0, 0},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.b1 << " " << c.b2);
        hcode_t rec = decode(c.b1, c.b2);
        EXPECT_EQ(rec.type, c.type);
        EXPECT_EQ(rec.first, c.b1);
        EXPECT_EQ(rec.second, c.b2);
        if (c.type == 1) {
            EXPECT_EQ(rec.initial, 0x80 + c.initial);
            EXPECT_EQ(rec.medial, 0xA0 + c.medial);
            EXPECT_EQ(rec.final, 0xC0 + c.final);
        } else if (c.type != 0 || c.b1 == 0xD4) {
            EXPECT_EQ(rec.index, c.index);
        }
    }
}

TEST(Johab, InvalidCodes) {
    // The D9 codes have second bytes just outside the two ranges, and the other codes but those
    // under 88 have unused first bytes. Under 88 the initial is valid, but the medial bits are 0,
    // 0 and 1, which name no vowel.
    const int codes[][2] = {{0xD9, 0x30}, {0xD9, 0x7F}, {0xD9, 0x90}, {0xD9, 0xFF}, {0xD8, 0x31},
                            {0x80, 0x41}, {0x83, 0x61}, {0xD5, 0x61}, {0xDF, 0x61}, {0xFA, 0x61},
                            {0xFF, 0xFF}, {0x88, 0x01}, {0x88, 0x12}, {0x88, 0x41 - 0x20}};
    for (auto& c : codes) EXPECT_EQ(decode(c[0], c[1]).type, 0) << std::hex << c[0] << " " << c[1];
}

TEST(Johab, OnlyTheLowBytesOfTheArgumentsCount) {
    // -0x9F ends in the byte 0x61 in two's complement, since 0x100 - 0x9F = 0x61.
    hcode_t rec = decode(0x1088, -0x9F);   // low bytes 88 61
    EXPECT_EQ(rec.type, 1);
    EXPECT_EQ(rec.first, 0x88);
    EXPECT_EQ(rec.second, 0x61);
}

TEST(Johab, EncodeWithoutACodeGivesTwoBlanks) {
    for (int type : {0, 5, -1}) {
        hcode_t rec{};
        rec.type = int16_t(type);
        uint8_t b1 = 0, b2 = 0;
        _code->encode(&b1, &b2, &rec);
        EXPECT_EQ(b1, 0x20);
        EXPECT_EQ(b2, 0x20);
    }
}

TEST(Johab, EncodeRefusesJamoIndicesPastItsTables) {
    // The record first encodes to a valid code, which shows that the blanks below come from the
    // one field changed each time.
    hcode_t rec{};
    rec.type = 1;
    rec.initial = 0x80 + 1;
    rec.medial = 0xA0 + 1;
    rec.final = 0xC0;
    uint8_t b1 = 0, b2 = 0;
    _code->encode(&b1, &b2, &rec);
    EXPECT_EQ(b1, 0x88);
    EXPECT_EQ(b2, 0x61);
    rec.initial = 0x80 + 40;
    _code->encode(&b1, &b2, &rec);
    EXPECT_EQ(b1, 0x20);
    EXPECT_EQ(b2, 0x20);
    rec.initial = 0x81;
    // Taking away the offset 0xC0 wraps around in a byte to 191, so a final below its offset shows
    // up as an index past the table.
    rec.final = 0x7F;   // index 0xBF
    _code->encode(&b1, &b2, &rec);
    EXPECT_EQ(b1, 0x20);
}

TEST(Johab, SymbolEncodingCarriesPastTheGap) {
    hcode_t rec{};
    rec.type = 3;
    // 0x31 + 78 would be 0x7F, inside the gap, so the second byte has to jump to 0x91.
    rec.index = 78;
    uint8_t b1 = 0, b2 = 0;
    _code->encode(&b1, &b2, &rec);
    EXPECT_EQ(b1, 0xD9);
    EXPECT_EQ(b2, 0x91);
    rec.type = 4;
    rec.index = 0x7A;
    _code->encode(&b1, &b2, &rec);
    EXPECT_EQ(b1, 0xD4);
    EXPECT_EQ(b2, 0xFA);
}

TEST(Johab, GlobalsAtLoad) {
    EXPECT_EQ(_code, &_code_KSSM);
    // D4 80 is the code that decodes to type 4 with index 0.
    EXPECT_EQ(_HGR1st, 0xD4);
    EXPECT_EQ(_HGR2nd, 0x80);
    EXPECT_EQ(sizeof _codetbl_COMMON, 180u);
    EXPECT_EQ(_codetbl_COMMON[0], 0xFF);
    EXPECT_EQ(_codetbl_COMMON[96 + 19], 0x14);
    EXPECT_EQ(_codetbl_COMMON[179], 0x1D);
}

}  // namespace
