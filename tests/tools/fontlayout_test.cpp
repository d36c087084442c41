// The font builder's layout of the jamo font block, against the block the
// screen library composes its syllables from and the labels of the
// committed font source (which tools/font-reading reads the layout from).
#include "hangul/hangul.h"
#include "tools/fontbuilder/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <type_traits>

namespace {

namespace fs = std::filesystem;

// These are the words the font source's labels use, so the label test can compare them as they
// stand.
const char* kindName(JamoKind k) {
    return k == JamoKind::initial ? "initial" : k == JamoKind::medial ? "medial" : "final";
}

// Walks every set of every kind and shows that pieceNumber gives each piece a number of its own
// inside the block, and that pieceAt turns that number back into the same piece.
TEST(FontLayout, EveryPieceHasOnePlaceInTheScreenLibrarysBlock) {
    // The extent is the array's first dimension, the number of glyphs in the block, so a block
    // that grows or shrinks without the layout fails here.
    EXPECT_EQ(kPieces, int(std::extent_v<decltype(_HAN8GD1_font)>));
    EXPECT_EQ(kInitialSets, _han8gd1.initial);
    EXPECT_EQ(kMedialSets, _han8gd1.medial);
    EXPECT_EQ(kFinalSets, _han8gd1.final);
    std::set<int> places;
    struct Kind {
        JamoKind kind;
        int sets, jamo;
    } kinds[] = {{JamoKind::initial, kInitialSets, kInitialCount},
                 {JamoKind::medial, kMedialSets, kMedialCount},
                 {JamoKind::final, kFinalSets, kFinalCount}};
    for (const Kind& k : kinds)
        for (int set = 0; set < k.sets; ++set)
            for (int jamo = 1; jamo <= k.jamo; ++jamo) {
                // Jamo count from 1 here, because 0 means that a syllable has no final and has no
                // piece.
                Piece p{k.kind, set, jamo};
                int n = pieceNumber(p);
                // This has to stop the test, since pieceAt is asked about n next and a number
                // outside the block names no piece.
                ASSERT_TRUE(n >= 0 && n < kPieces) << kindName(k.kind) << " set " << set << " jamo " << jamo;
                EXPECT_TRUE(places.insert(n).second) << n;
                EXPECT_TRUE(pieceAt(n) == p) << n;
            }
    // With every number in range and none taken twice, a full count means that the block has no
    // gap either.
    EXPECT_EQ(places.size(), size_t(kPieces));
}

TEST(FontLayout, SyllablesRunFromGaByInitialThenVowelThenFinal) {
    struct Case {
        const char* name;
        uint32_t cp;
        int initial, medial, final;
    } cases[] = {
        {"가", 0xAC00, 1, 1, 0},  {"각", 0xAC01, 1, 1, 1},  {"갛", 0xAC1B, 1, 1, 27}, {"개", 0xAC1C, 1, 2, 0},
        {"기", 0xAE30, 1, 21, 0}, {"까", 0xAE4C, 2, 1, 0},  {"왕", 0xC655, 12, 10, 21}, {"힣", 0xD7A3, 19, 21, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For 왕, 0xC655 - 0xAC00 is 6741, which is 11 * 588 + 9 * 28 + 21: initial 12, medial 10,
        // final 21. Initials and medials count from 1, and final 0 means none.
        int n = int(c.cp - 0xAC00);
        EXPECT_EQ(syllableNumber(c.initial, c.medial, c.final), n);
        SyllableJamo j = syllableJamo(n);
        EXPECT_EQ(j.initial, c.initial);
        EXPECT_EQ(j.medial, c.medial);
        EXPECT_EQ(j.final, c.final);
    }
    EXPECT_EQ(kSyllables, 0xD7A3 - 0xAC00 + 1);
    // The cases above pin the order at a few points; this round trip shows that no two syllables
    // share their three jamo.
    for (int n = 0; n < kSyllables; ++n) {
        SyllableJamo j = syllableJamo(n);
        ASSERT_EQ(syllableNumber(j.initial, j.medial, j.final), n);
    }
}

// Syllable n as the screen library composes it from the built-in font.
std::array<uint8_t, 32> composed(int n) {
    window_t win = _defwin;
    win.HAN = &_han8gd1;
    window_t* saved = _CW;
    // The library takes the font from the current window, so a local copy of the default window
    // with the built-in font stands in for it. _CW must be put back before returning, or it would
    // point at a dead local.
    _CW = &win;
    SyllableJamo j = syllableJamo(n);
    hcode_t rec{};
    rec.type = 1;
    // Each jamo number is added to the base of its kind, so 왕 (12, 10, 21) becomes 0x8C, 0xAA,
    // 0xD5. A syllable without a final gets 0xC0.
    rec.initial = uint8_t(0x80 + j.initial);
    rec.medial = uint8_t(0xA0 + j.medial);
    rec.final = uint8_t(0xC0 + j.final);
    std::array<uint8_t, 32> glyph{};
    // An EXPECT does not leave the function, so _CW is restored even when composing fails.
    EXPECT_EQ(_hmakefont(glyph.data(), &rec, 32), 0) << n;
    _CW = saved;
    return glyph;
}

// Every syllable the screen library composes is the pieces the layout
// names for it, chosen by the library's set tables.
TEST(FontLayout, TheScreenLibraryComposesEachSyllableFromThePiecesTheLayoutNames) {
    // Differences are counted and checked once, so a wrong table gives one failure and not
    // thousands.
    int differ = 0;
    for (int n = 0; n < kSyllables; ++n) {
        SyllableJamo j = syllableJamo(n);
        int hf = j.final ? 1 : 0;
        // The set of the initial and of the final hangs on the vowel, that of the vowel on the
        // initial, and all three on whether there is a final.
        Piece pieces[] = {{JamoKind::initial, _fontindex8x4x4[0][hf][j.medial], j.initial},
                          {JamoKind::medial, _fontindex8x4x4[1][hf][j.initial], j.medial},
                          {JamoKind::final, _fontindex8x4x4[2][hf][j.medial], j.final}};
        std::array<uint8_t, 32> expect{};
        // The pieces are laid over each other with OR. Jamo 0, the missing final, is passed over
        // because pieceNumber has no place for it.
        for (const Piece& p : pieces)
            if (p.jamo)
                for (int k = 0; k < 32; ++k) expect[size_t(k)] |= _HAN8GD1_font[pieceNumber(p)][k];
        differ += composed(n) != expect;
    }
    EXPECT_EQ(differ, 0);
}

TEST(FontLayout, TheCommittedFontSourceLabelsEachPieceWithItsPlace) {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(fs::path(source) / "hangul/font_han8gd1.cpp");
    ASSERT_TRUE(in);
    // "N: kind set S NAME"; a jamo has one name in every set.
    const std::regex label(R"(//\s*(\d+): (initial|medial|final) set (\d+) (\S+))");
    std::map<std::pair<JamoKind, int>, std::string> names;
    // The number the next label must carry: labels have to stand in block order, with none left
    // out or repeated.
    int next = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, label)) continue;
        ASSERT_LT(next, kPieces) << line;
        Piece p = pieceAt(next);
        EXPECT_EQ(std::stoi(m[1]), next) << line;
        EXPECT_EQ(m[2].str(), kindName(p.kind)) << line;
        EXPECT_EQ(std::stoi(m[3]), p.set) << line;
        // The key leaves out the set, so the first set's name is kept and each later set must
        // repeat it.
        auto [it, first] = names.emplace(std::make_pair(p.kind, p.jamo), m[4].str());
        EXPECT_TRUE(first || it->second == m[4].str()) << line;
        ++next;
    }
    EXPECT_EQ(next, kPieces);
}

// tools/font-reading sets the built-in font's syllables as the screen
// library composes them, from the layout the font source's labels give.
TEST(FontLayout, FontReadingComposesEachSyllableAsTheScreenLibraryDoes) {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
    const fs::path script = fs::path(source) / "tools/font-reading";
    const fs::path font = fs::path(source) / "hangul/font_han8gd1.cpp";
    // Every syllable's 16 rows in hex, a line each, in code order.
    const std::string program =
        "import sys; sys.dont_write_bytecode = True\n"
        "import importlib.machinery, importlib.util\n"
        "loader = importlib.machinery.SourceFileLoader('font_reading', sys.argv[1])\n"
        "m = importlib.util.module_from_spec(importlib.util.spec_from_loader('font_reading', loader))\n"
        "loader.exec_module(m)\n"
        "g = m.load_builtin(sys.argv[2])\n"
        "for cp in range(0xAC00, 0xD7A4): print(''.join('%04X' % r for r in g[chr(cp)]))\n";
    // The shell gets the program inside double quotes, so its Python text may hold single quotes
    // but no double quote, dollar sign or backquote.
    const std::string command = "python3 -c \"" + program + "\" '" + script.string() + "' '" + font.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[65536];
    // The output is read to its end before pclose, as a child with a full pipe would otherwise
    // never finish.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ASSERT_EQ(pclose(pipe), 0) << out.substr(0, 400);

    std::string expect;
    for (int n = 0; n < kSyllables; ++n) {
        char hex[3];
        // Two bytes of two digits make one row, the same four digits that %04X prints for a row,
        // first byte high. A syllable is thus 64 digits and a newline.
        for (uint8_t b : composed(n)) std::snprintf(hex, sizeof hex, "%02X", b), expect += hex;
        expect += '\n';
    }
    // Comparing inside EXPECT_TRUE keeps some 726,000 characters on each side out of a failure
    // message.
    EXPECT_TRUE(out == expect) << "font-reading's first syllable: " << out.substr(0, 64) << "\nthe screen library's: "
                               << expect.substr(0, 64);
}

}  // namespace
