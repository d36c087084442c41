// Glyph composition from the jamo font, symbol fonts and English fonts, and
// the window's attributes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "hangul/hangul.h"

namespace {

using Glyph = std::array<uint8_t, 32>;

// The copy overwrites all 32 bytes, so g needs no initial value here, unlike in orOf.
Glyph blockGlyph(int n) {
    Glyph g;
    std::memcpy(g.data(), _HAN8GD1_font[n], 32);
    return g;
}

Glyph orOf(std::initializer_list<int> glyphs) {
    // Must start as zeros because the jamo are ORed in one after another; an empty list therefore
    // gives a blank glyph.
    Glyph g{};
    for (int n : glyphs)
        for (int i = 0; i < 32; ++i) g[size_t(i)] |= _HAN8GD1_font[n][i];
    return g;
}

// Each test works on its own copy of the default window, reached by the library through _CW. Tests
// may therefore null or replace fonts in win without disturbing _defwin or the next test.
class Compose : public ::testing::Test {
protected:
    void SetUp() override {
        win = _defwin;
        win.HAN = &_han8gd1;
        win.ENG = _ENGGD5_font;
        win.AUX = win.EGR = nullptr;
        win.HGR = _ISPC_font;
        win.KSS = _IKS_font;
        saved = _CW;
        _CW = &win;
        __hputhanja = nullptr;
    }
    void TearDown() override {
        _CW = saved;
        // The hook is a global outside the window copy, so restoring _CW alone would leave a
        // test's hook installed.
        __hputhanja = nullptr;
    }

    // Makes the glyph of a code into a buffer that starts out as 0xA5 bytes.
    int16_t make(int b1, int b2, Glyph& out) {
        hcode_t rec;
        _code->decode(&rec, int16_t(b1), int16_t(b2));
        // The 0xA5 fill tells three results apart: a glyph drawn, a glyph cleared to zeros, and a
        // buffer never written.
        out.fill(0xA5);
        return _hmakefont(out.data(), &rec, 32);
    }

    window_t win;
    window_t* saved = nullptr;
};

// The font holds 8 initial sets of 19 glyphs from 0, 4 medial sets of 21 from 152 and 4 final sets
// of 27 from 236. Code 0x8862 has the first jamo of each kind in sets 5, 2 and 0, so it ORs glyphs
// 19 * 5 = 95, 152 + 21 * 2 = 194 and 236.
TEST_F(Compose, SyllablesOrTheirJamoGlyphs) {
    struct Case {
        int b1, b2;
        Glyph want;
    };
    const Case cases[] = {
        {0x88, 0x61, orOf({0, 152})},              // initial set 0, medial set 0
        {0x88, 0x62, orOf({95, 194, 236})},        // with a final: sets 5, 2, 0
        {0x84, 0x41, Glyph{}},                     // three fills
        {0x84, 0x61, orOf({152 + 21 * 1})},        // fill initial: medial set 1
        {0x88, 0x41, blockGlyph(19 * 1 + 0)},      // no vowel: initial set 1
        {0xD3, 0xBD, orOf({19 * 5 + 18, 152 + 21 * 3 + 20, 236 + 27 * 1 + 26})},   // 힣
    };
    for (const Case& c : cases) {
        Glyph g;
        EXPECT_EQ(make(c.b1, c.b2, g), 0);
        EXPECT_EQ(g, c.want) << std::hex << c.b1 << " " << c.b2;
    }
}

TEST_F(Compose, SymbolsAreCopiedWhole) {
    Glyph g;
    // Symbols count from 0xD931, with 188 to a lead byte, so 0xDA with trail 0x31 + 32 is 188 + 32
    // = 220.
    EXPECT_EQ(make(0xDA, 0x31 + 32, g), 0);   // KS symbol 220
    EXPECT_EQ(std::memcmp(g.data(), _IKS_font[220], 32), 0);
    // This range goes to the HGR font, indexed by the second byte less 0x80: 0xFA gives 0x7A.
    EXPECT_EQ(make(0xD4, 0xFA, g), 0);        // the page mark
    EXPECT_EQ(std::memcmp(g.data(), _ISPC_font[0x7A], 32), 0);
}

// A missing font is no error: the result is 0 and the buffer is cleared. The settings pile up
// through the test, but each code range depends on a different font, so each step still checks its
// own.
TEST_F(Compose, MissingFontsGiveBlankGlyphs) {
    Glyph g;
    EXPECT_EQ(make(0xE0, 0x31, g), 0);   // Hanja without a hook
    EXPECT_EQ(g, Glyph{});
    win.KSS = nullptr;
    EXPECT_EQ(make(0xD9, 0x31, g), 0);
    EXPECT_EQ(g, Glyph{});
    win.HGR = nullptr;
    EXPECT_EQ(make(0xD4, 0x80, g), 0);
    EXPECT_EQ(g, Glyph{});
    win.HAN = nullptr;
    EXPECT_EQ(make(0x88, 0x61, g), 0);
    EXPECT_EQ(g, Glyph{});
    hanfontinfo_t empty = {nullptr, nullptr, nullptr, 8, 4, 4};
    win.HAN = &empty;
    EXPECT_EQ(make(0x88, 0x61, g), 0);
    EXPECT_EQ(g, Glyph{});
    // Glyphs without set-choice tables are as good as no font, since no set can be picked.
    hanfontinfo_t noTables = {nullptr, _HAN8GD1_font, nullptr, 8, 4, 4};
    win.HAN = &noTables;
    EXPECT_EQ(make(0x88, 0x61, g), 0);
    EXPECT_EQ(g, Glyph{});
}

TEST_F(Compose, HanjaComeFromTheHook) {
    // Static because the hook is a plain function pointer, so its lambda can capture nothing. It
    // outlives the test body, hence the clear before use.
    static std::vector<int> asked;
    asked.clear();
    __hputhanja = [](uint8_t* buf, int16_t index, int16_t size) {
        asked = {index, size};
        std::memset(buf, 0x3C, size_t(size));
    };
    Glyph g;
    EXPECT_EQ(make(0xE1, 0x92, g), 0);
    // Trail bytes skip 0x7F to 0x90, so 0x91 is cell 78 and 0x92 is cell 79, which is 0x92 - 0x43.
    // With 188 cells under 0xE0 before it, the index is 267.
    EXPECT_EQ(asked, (std::vector<int>{188 + 0x92 - 0x43, 32}));
    Glyph want;
    want.fill(0x3C);
    EXPECT_EQ(g, want);
}

TEST_F(Compose, InvalidRecordsLeaveTheBuffer) {
    Glyph g;
    EXPECT_EQ(make(0xD8, 0x31, g), -1);
    Glyph untouched;
    untouched.fill(0xA5);
    EXPECT_EQ(g, untouched);

    // From here _hmakefont is called directly, without make's refill, so g must keep its 0xA5
    // bytes through all the failing calls.
    hcode_t rec{};
    rec.type = 5;
    EXPECT_EQ(_hmakefont(g.data(), &rec, 32), -1);
    // Jamo indices past the set-choice tables have no glyph.
    for (auto [i, m, f] : {std::array{20, 1, 0}, {1, 22, 0}, {1, 1, 28}, {0x7F, 0, 0}}) {
        rec.type = 1;
        // The record stores each jamo index with a base added: 0x80, 0xA0 or 0xC0. Index 0 is the
        // fill, so the last valid ones are 19, 21 and 27.
        rec.initial = uint8_t(0x80 + i);
        rec.medial = uint8_t(0xA0 + m);
        rec.final = uint8_t(0xC0 + f);
        EXPECT_EQ(_hmakefont(g.data(), &rec, 32), -1) << i << " " << m << " " << f;
        EXPECT_EQ(g, untouched);
    }
    // Set-choice tables that name a set the font lacks.
    hanfontinfo_t fewSets = {nullptr, _HAN8GD1_font, _fontindex8x4x4, 4, 4, 4};
    win.HAN = &fewSets;
    // The tables still choose set 5, but this font declares only initial sets 0 to 3.
    EXPECT_EQ(make(0x88, 0x62, g), -1);   // initial set 5
    EXPECT_EQ(make(0x88, 0x61, g), 0);    // initial set 0
}

TEST_F(Compose, OneByteGlyphsPointIntoTheirFont) {
    EXPECT_EQ(_emakefont('A', 16), _ENGGD5_font[uint8_t('A')]);
    EXPECT_EQ(_emakefont(0x141, 16), _ENGGD5_font[uint8_t('A')]);   // only the low byte counts
    EXPECT_EQ(_emakefont(0xA0, 16), nullptr);              // no EGR font
    // Left unfilled, as only the addresses of the glyphs are compared.
    uint8_t aux[94][16], egr[128][16];
    win.AUX = aux;
    win.EGR = egr;
    // AUX holds 94 glyphs for 0x21 to 0x7E, so 0x41 is at 0x20. Codes 0x20 and 0x7F lie just
    // outside and still come from ENG.
    EXPECT_EQ(_emakefont(0x41, 16), aux[0x20]);
    EXPECT_EQ(_emakefont(0x21, 16), aux[0]);
    EXPECT_EQ(_emakefont(0x20, 16), _ENGGD5_font[0x20]);
    EXPECT_EQ(_emakefont(0x7F, 16), _ENGGD5_font[0x7F]);
    // EGR serves the upper half, counted from 0x80.
    EXPECT_EQ(_emakefont(0xA0, 16), egr[0x20]);
    win.ENG = nullptr;
    EXPECT_EQ(_emakefont(0x20, 16), nullptr);
}

// Shared by all the mark functions; it must be cleared before each sequence that is checked.
std::vector<int> order;
template <int N>
void mark(uint8_t* glyph) {
    order.push_back(N);
    glyph[0] = uint8_t(glyph[0] * 3 + N);
}

TEST_F(Compose, AttributesRunInTheirOrder) {
    order.clear();
    win.hanattr = {mark<1>, mark<2>, mark<3>, mark<4>, mark<5>, mark<6>, mark<7>, mark<8>, mark<9>};
    // Empty slots are skipped, and the two that are set run in slot order, third before ninth.
    win.engattr = {nullptr, nullptr, mark<30>, nullptr, nullptr, nullptr, nullptr, nullptr, mark<90>};
    uint8_t g[32] = {};
    _hmakefontattr(g);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    order.clear();
    _emakefontattr(g);
    EXPECT_EQ(order, (std::vector<int>{30, 90}));
    // Both fields start at the opposite of what hnormattr must leave, so its effect shows.
    win.isnormattr = 0;
    win.lastattr = 1;
    hnormattr();
    EXPECT_EQ(win.isnormattr, 1);
    EXPECT_EQ(win.lastattr, 0);
    order.clear();
    _hmakefontattr(g);
    _emakefontattr(g);
    EXPECT_TRUE(order.empty());
}

TEST_F(Compose, RegisteringFonts) {
    registerengfont(nullptr);
    // The two symbol fonts are given crosswise, so a value stored in the wrong field, or left from
    // SetUp, would be noticed.
    registerhgrfont(_IKS_font);
    registerkssfont(_ISPC_font);
    EXPECT_EQ(win.ENG, nullptr);
    EXPECT_EQ(win.HGR, static_cast<void*>(_IKS_font));
    EXPECT_EQ(win.KSS, static_cast<void*>(_ISPC_font));

    registerhanfont(&_han8gd1);   // built in: used as it is
    EXPECT_EQ(win.HAN, &_han8gd1);
    EXPECT_EQ(_han8gd1.body, static_cast<void*>(_HAN8GD1_font));

    // A loaded image: body at 22 + the word there, tables from 22, set
    // counts at 26-28.
    std::vector<uint8_t> image(400, 0);
    // Low byte first, the word is 0x0040, which puts the body at 22 + 64 = 86 in the image.
    image[22] = 0x40;
    image[23] = 0x00;
    image[26] = 8;
    image[27] = 4;
    image[28] = 2;
    // Only the header is set; registration fills in the rest with pointers into image, which must
    // outlive their use.
    hanfontinfo_t loaded = {image.data(), nullptr, nullptr, 0, 0, 0};
    registerhanfont(&loaded);
    EXPECT_EQ(win.HAN, &loaded);
    EXPECT_EQ(loaded.body, static_cast<void*>(image.data() + 22 + 0x40));
    EXPECT_EQ(static_cast<void*>(loaded.fontindex), static_cast<void*>(image.data() + 22));
    EXPECT_EQ(loaded.initial, 8);
    EXPECT_EQ(loaded.medial, 4);
    EXPECT_EQ(loaded.final, 2);

    hanfontinfo_t nothing = {nullptr, nullptr, nullptr, 0, 0, 0};
    registerhanfont(&nothing);   // nothing to complete from: syllables stay blank
    Glyph g;
    EXPECT_EQ(make(0x88, 0x61, g), 0);
    EXPECT_EQ(g, Glyph{});
}

TEST(BuiltInFonts, LayoutAndTables) {
    EXPECT_EQ(_han8gd1.header, nullptr);
    EXPECT_EQ(_han8gd1.body, static_cast<void*>(_HAN8GD1_font));
    EXPECT_EQ(static_cast<void*>(_han8gd1.fontindex), static_cast<void*>(_fontindex8x4x4));
    EXPECT_EQ(_han8gd1.initial, 8);
    EXPECT_EQ(_han8gd1.medial, 4);
    EXPECT_EQ(_han8gd1.final, 4);
    // Agrees with the last syllable case above: vowel 21 with a final takes initial set 5.
    EXPECT_EQ(_fontindex8x4x4[0][1][21], 5);
    EXPECT_EQ(_fontindex8x4x4[1][0][16], 0);
    EXPECT_EQ(_fontindex8x4x4[1][1][20], 0xFF);
    EXPECT_EQ(_fontindex8x4x4[2][1][10], 0);
    // 8 * 19 + 4 * 21 + 4 * 27 = 344 glyphs.
    EXPECT_EQ(sizeof _HAN8GD1_font, 344u * 32);
    // Twelve rows of 94 symbols.
    EXPECT_EQ(sizeof _IKS_font, 1128u * 32);
    EXPECT_EQ(sizeof _ISPC_font, 128u * 32);
    EXPECT_EQ(sizeof _ENGGD5_font, 128u * 16);
}

bool blank(const uint8_t* g, int n) {
    for (int i = 0; i < n; ++i)
        if (g[i]) return false;
    return true;
}

TEST(BuiltInFonts, GlyphsWhereTheyBelong) {
    EXPECT_TRUE(blank(_ENGGD5_font[0x20], 16));
    EXPECT_TRUE(blank(_ENGGD5_font[0], 16));
    for (int c = 1; c < 128; ++c) {
        if (c == 0x20) continue;
        EXPECT_FALSE(blank(_ENGGD5_font[c], 16)) << c;
    }
    EXPECT_FALSE(blank(_ISPC_font[0x7A], 32));
    // Every jamo piece draws something.
    for (int n = 0; n < 344; ++n) EXPECT_FALSE(blank(_HAN8GD1_font[n], 32)) << n;
    EXPECT_TRUE(blank(_IKS_font[0], 32));       // the ideographic space
    EXPECT_FALSE(blank(_IKS_font[1], 32));      // 、
    // Rows hold 94 cells, so row 3 starts at 188 and its sixteenth cell is 203.
    EXPECT_FALSE(blank(_IKS_font[94 * 2 + 15], 32));   // row 3: full-width 0
}

}  // namespace
