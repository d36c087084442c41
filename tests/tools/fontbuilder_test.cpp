// The built-in fonts: how closely the composed syllables follow Unifont's
// precomposed ones, and that the committed font sources are what the font
// builder makes from Debian's fonts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "hangul/hangul.h"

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

int differingPixels(const uint8_t* a, const uint8_t* b) {
    int n = 0;
    for (int i = 0; i < 32; ++i) n += __builtin_popcount(unsigned(a[i] ^ b[i]));
    return n;
}

TEST(FontBuilder, ComposedSyllablesFollowUnifont) {
    ASSERT_TRUE(fs::exists(kUnifont)) << kUnifont << " is missing: tools/setup installs Debian's unifont";
    auto unifont = unifontWide(0xAC00, 0xD7A3);
    ASSERT_EQ(unifont.size(), 11172u);

    window_t win = _defwin;
    win.HAN = &_han8gd1;
    window_t* saved = _CW;
    _CW = &win;
    int total = 0, exact = 0, within4 = 0;
    for (int b1 = 0xB0; b1 <= 0xC8; ++b1)
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            uint32_t cp = eucKrToUnicode(uint8_t(b1), uint8_t(b2));
            ASSERT_TRUE(cp >= 0xAC00 && cp <= 0xD7A3);
            uint32_t s = cp - 0xAC00;
            hcode_t rec{};
            rec.type = 1;
            rec.initial = uint8_t(0x80 + s / 588 + 1);
            rec.medial = uint8_t(0xA0 + s % 588 / 28 + 1);
            rec.final = uint8_t(0xC0 + s % 28);
            uint8_t first, second;
            _code->encode(&first, &second, &rec);
            _code->decode(&rec, first, second);
            uint8_t glyph[32];
            ASSERT_EQ(_hmakefont(glyph, &rec, 32), 0);
            int d = differingPixels(glyph, unifont[cp].data());
            ++total;
            exact += d == 0;
            within4 += d <= 4;
        }
    _CW = saved;
    ASSERT_EQ(total, 2350);
    double exactShare = 100.0 * exact / total, within4Share = 100.0 * within4 / total;
    std::printf("KS X 1001 syllables: %.1f%% exact, %.1f%% within 4 pixels\n", exactShare, within4Share);
    // The fit reaches 87.1% and 90.8%; these keep it from slipping.
    EXPECT_GE(exactShare, 86.0);
    EXPECT_GE(within4Share, 90.0);
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(FontBuilder, CommittedSourcesAreWhatTheBuilderMakes) {
    // ctest runs the tests in the build folder.
    const char* sourceEnv = std::getenv("GAME_SOURCE_DIR");
    const char* binaryEnv = std::getenv("GAME_BINARY_DIR");
    fs::path source = sourceEnv ? fs::path(sourceEnv) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    fs::path binary = binaryEnv ? fs::path(binaryEnv) : fs::current_path();
    fs::path builder = binary / "tools/fontbuilder/fontbuilder";
    ASSERT_TRUE(fs::exists(builder));
    if (!fs::exists(kConsoleFont)) GTEST_SKIP() << kConsoleFont << " is missing (Debian package console-data)";
    fs::path out = fs::temp_directory_path() / ("fontbuilder_test_" + std::to_string(::getpid()));
    fs::create_directories(out);
    std::string command = builder.string() + " " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"font_han8gd1.cpp", "font_iks.cpp", "font_ispc.cpp", "font_enggd5.cpp"}) {
        EXPECT_EQ(readFile(out / name), readFile(source / "hangul" / name))
            << name << " differs from what tools/fontbuilder makes";
    }
    fs::remove_all(out);
}

}  // namespace
