// The built-in fonts: how closely the composed syllables follow Unifont's
// precomposed ones, and that the committed font sources are what the font
// builder makes from Debian's fonts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "hangul/hangul.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

const char* const kUnifont = "/usr/share/unifont/unifont.hex";
const char* const kConsoleFont = "/usr/share/consolefonts/default8x16.psf.gz";

// Unifont's 16 x 16 glyphs of a range of code points, as 32-byte bitmaps.
std::map<uint32_t, std::array<uint8_t, 32>> unifontWide(uint32_t from, uint32_t to) {
    std::map<uint32_t, std::array<uint8_t, 32>> out;
    std::ifstream in(kUnifont);
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        uint32_t cp = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        if (cp < from || cp > to || line.size() < colon + 1 + 64) continue;
        std::array<uint8_t, 32> g{};
        for (int i = 0; i < 32; ++i) g[size_t(i)] = uint8_t(std::stoul(line.substr(colon + 1 + 2 * i, 2), nullptr, 16));
        out[cp] = g;
    }
    return out;
}

uint32_t eucKrToUnicode(uint8_t b1, uint8_t b2) {
    iconv_t cd = iconv_open("UTF-32LE", "EUC-KR");
    char in[2] = {char(b1), char(b2)};
    unsigned char out[4] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 2, outLeft = 4;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || outLeft != 0) return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

// A syllable glyph as four 64-bit words, for counting differing pixels fast.
using Packed = std::array<uint64_t, 4>;

Packed pack(const uint8_t* glyph) {
    Packed p{};
    for (int i = 0; i < 32; ++i) p[size_t(i / 8)] |= uint64_t(glyph[i]) << (8 * (i % 8));
    return p;
}

int distance(const Packed& a, const Packed& b) {
    int n = 0;
    for (size_t i = 0; i < 4; ++i) n += __builtin_popcountll(a[i] ^ b[i]);
    return n;
}

int weight(const Packed& a) { return distance(a, Packed{}); }

// Syllable s (0-11171 from U+AC00) composed from the built-in jamo font.
Packed composed(uint32_t s) {
    hcode_t rec{};
    rec.type = 1;
    rec.initial = uint8_t(0x80 + s / 588 + 1);
    rec.medial = uint8_t(0xA0 + s % 588 / 28 + 1);
    rec.final = uint8_t(0xC0 + s % 28);
    uint8_t first, second;
    _code->encode(&first, &second, &rec);
    _code->decode(&rec, first, second);
    uint8_t glyph[32] = {};
    EXPECT_EQ(_hmakefont(glyph, &rec, 32), 0);
    return pack(glyph);
}

std::string utf8(uint32_t cp) {
    std::string out;
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
    return out;
}

// Whether pixel (x, y) of a packed glyph is set.
bool pixel(const Packed& g, int x, int y) {
    if (x < 0 || x > 15 || y < 0 || y > 15) return false;
    int byte = 2 * y + x / 8;
    return (g[size_t(byte / 8)] >> (8 * (byte % 8) + 7 - x % 8)) & 1;
}

// The set pixels of g none of whose eight neighbours is set: a reader sees
// them as specks.
std::vector<std::pair<int, int>> isolatedPixels(const Packed& g) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!pixel(g, x, y)) continue;
            bool alone = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && pixel(g, x + dx, y + dy)) alone = false;
            if (alone) out.push_back({x, y});
        }
    return out;
}

std::string picture(const Packed& g) {
    std::string out;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) out += pixel(g, x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// The most pixels a KS X 1001 syllable may be off Unifont's: a clean stroke
// a row or two off Unifont's place reads better than a pixel average of two
// places, so this bounds only gross faults.
constexpr int kWorstAllowed = 64;

// Every KS X 1001 syllable composed from the built-in jamo font is free of
// specks and near Unifont's. How many of all syllables are nearest to
// their own Unifont glyph, and how many are exact, is printed with no floor:
// that rule is not position-tolerant (a clean ring two rows off its place
// makes 왕 "nearest" to 웡), tools/font-reading measures reading.
TEST(FontBuilder, EveryKsSyllableIsCleanAndNearUnifont) {
    ASSERT_TRUE(fs::exists(kUnifont)) << kUnifont << " is missing: tools/setup installs Debian's unifont";
    auto wide = unifontWide(0xAC00, 0xD7A3);
    ASSERT_EQ(wide.size(), 11172u);
    std::vector<Packed> unifont;
    for (auto& [cp, g] : wide) unifont.push_back(pack(g.data()));
    // Unifont's syllables by pixel count: a glyph whose count differs from
    // g's by more than d is more than d pixels away from g.
    std::vector<std::pair<int, uint32_t>> byWeight;
    for (uint32_t s = 0; s < 11172; ++s) byWeight.push_back({weight(unifont[s]), s});
    std::sort(byWeight.begin(), byWeight.end());

    std::vector<bool> ks(11172, false);
    for (int b1 = 0xB0; b1 <= 0xC8; ++b1)
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            uint32_t cp = eucKrToUnicode(uint8_t(b1), uint8_t(b2));
            ASSERT_TRUE(cp >= 0xAC00 && cp <= 0xD7A3);
            ks[cp - 0xAC00] = true;
        }

    window_t win = _defwin;
    win.HAN = &_han8gd1;
    window_t* saved = _CW;
    _CW = &win;
    int ksTotal = 0, ksExact = 0, worst = 0, allReads = 0, withSpecks = 0;
    for (uint32_t s = 0; s < 11172; ++s) {
        Packed g = composed(s);
        int own = distance(g, unifont[s]), w = weight(g);
        uint32_t nearest = s;
        int best = own + 1;
        auto it = std::lower_bound(byWeight.begin(), byWeight.end(), std::make_pair(w - own, 0u));
        for (; it != byWeight.end() && it->first <= w + own; ++it) {
            int d = it->second == s ? best : distance(g, unifont[it->second]);
            if (d < best) best = d, nearest = it->second;
        }
        allReads += nearest == s;
        if (!ks[s]) continue;
        ++ksTotal;
        ksExact += own == 0;
        worst = std::max(worst, own);
        std::string name = utf8(0xAC00 + s);
        EXPECT_LE(own, kWorstAllowed) << name << " (U+" << std::hex << 0xAC00 + s << std::dec << ") is " << own
                                      << " pixels off Unifont's";
        auto specks = isolatedPixels(g);
        withSpecks += !specks.empty();
        if (!specks.empty()) {
            std::string at;
            for (auto [x, y] : specks) at += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            ADD_FAILURE() << name << " (U+" << std::hex << 0xAC00 + s << std::dec
                          << ") has a pixel with no neighbour at" << at << ":\n"
                          << picture(g);
        }
    }
    _CW = saved;
    ASSERT_EQ(ksTotal, 2350);
    std::printf("KS X 1001: %d with a pixel without neighbour, %.1f%% exact, worst %d pixels off; "
                "nearest to their own Unifont glyph: %d of 11172 (%.1f%%)\n",
                withSpecks, 100.0 * ksExact / ksTotal, worst, allReads, 100.0 * allReads / 11172);
}

// What the jamo font's header says of an input file: "N bytes, FNV-1a 64 X".
std::string inputDescription(const fs::path& path) {
    std::string data = fileText(path);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : data) hash = (hash ^ c) * 0x100000001B3ull;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%016llX", (unsigned long long)hash);
    return std::to_string(data.size()) + " bytes, FNV-1a 64 " + buf;
}

// The inputs named in the header of a generated jamo font, by file name.
std::map<std::string, std::string> inputsOf(const std::string& source) {
    std::map<std::string, std::string> out;
    std::istringstream in(source);
    std::string line;
    const std::string tag = "// Input ";
    while (std::getline(in, line)) {
        if (line.rfind(tag, 0) != 0) continue;
        size_t colon = line.find(": ", tag.size());
        if (colon != std::string::npos) out[line.substr(tag.size(), colon - tag.size())] = line.substr(colon + 2);
    }
    return out;
}

// Rebuilds the four sources and compares them byte for byte, when the
// installed Unifont and console font are the files the committed font was
// built from (Debian moves both packages on; another version makes other
// pieces, which is no fault of the committed font).
TEST(FontBuilder, CommittedSourcesAreWhatTheBuilderMakes) {
    // ctest runs the tests in the build folder.
    const char* sourceEnv = std::getenv("GAME_SOURCE_DIR");
    const char* binaryEnv = std::getenv("GAME_BINARY_DIR");
    fs::path source = sourceEnv ? fs::path(sourceEnv) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    fs::path binary = binaryEnv ? fs::path(binaryEnv) : fs::current_path();
    fs::path builder = binary / "tools/fontbuilder/fontbuilder";
    ASSERT_TRUE(fs::exists(builder));
    auto committed = inputsOf(fileText(source / "hangul/font_han8gd1.cpp"));
    std::string differs;
    for (auto [path, package] : {std::pair{kUnifont, "unifont"}, std::pair{kConsoleFont, "console-data"}}) {
        if (!fs::exists(path)) GTEST_SKIP() << path << " is missing (Debian package " << package << ")";
        std::string name = fs::path(path).filename().string();
        ASSERT_TRUE(committed.count(name)) << "hangul/font_han8gd1.cpp does not say which " << name
                                           << " it was built from";
        std::string installed = inputDescription(path);
        if (installed != committed[name])
            differs += std::string("\n  ") + path + " (Debian package " + package + ") is " + installed +
                       "; the committed font was built from " + committed[name];
    }
    if (!differs.empty())
        GTEST_SKIP() << "the installed inputs are not those of the committed font, which is not rebuilt:" << differs;
    fs::path out = fs::temp_directory_path() / ("fontbuilder_test_" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::string command = builder.string() + " " + out.string() + " > " + (out / "report.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"font_han8gd1.cpp", "font_iks.cpp", "font_ispc.cpp", "font_enggd5.cpp"}) {
        EXPECT_EQ(fileText(out / name), fileText(source / "hangul" / name))
            << name << " differs from what tools/fontbuilder makes";
    }
    // The report's vowel groups account for every inexact KS X 1001 syllable.
    std::istringstream report(fileText(out / "report.txt"));
    std::string line;
    int exact = -1, inexact = 0, groups = 0;
    while (std::getline(report, line)) {
        int n = 0, of = 0;
        if (std::sscanf(line.c_str(), "KS X 1001 syllables exactly as Unifont draws them: %d", &n) == 1) exact = n;
        size_t colon = line.find(": ");
        if (line.find(" final: ") != std::string::npos &&
            std::sscanf(line.c_str() + colon + 2, "%d of %d", &n, &of) == 2) {
            inexact += n;
            ++groups;
        }
    }
    EXPECT_GT(groups, 0);
    EXPECT_EQ(exact + inexact, 2350);
    fs::remove_all(out);
}

}  // namespace
