// The picture converter, run as the program a story author runs.
#include "hangul/gfxscreen.h"
#include "screenutil/gdfrecord.h"
#include "screenutil/screenutil.h"
#include "story/story.h"
#include "tools/storywriter/storywriter.h"
#include "tools/limitedrun.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// Three bytes with no padding, so a vector of these can be handed to libpng as it is, both as
// PNG_FORMAT_RGB pixels and as a colour map. The ordering, red then green then blue, exists for
// std::set, which the tests use to count distinct colours.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
};

// Pixels row by row from the top left, so `px` must hold w * h entries; `at` does no range check.
// The default value, 0 x 0 with no pixels, is also what readPng gives back when it fails.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Looks in the current folder when GAME_BINARY_DIR is not set. The result goes unquoted into shell
// commands, as do the arguments, so neither may hold spaces or characters the shell acts on.
std::string picconv() {
    const char* dir = std::getenv("GAME_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/tools/picconv/picconv";
}

// Gives the exit code with both streams thrown away, or -1 when the shell did not exit normally. A
// test that expects just "not 0" is therefore also met by -1; those that care about how a command
// fails compare with 1.
int run(const std::string& args) {
    std::string cmd = picconv() + " " + args + " 2>/dev/null >/dev/null";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// What a run printed on its two streams, and its exit code.
struct Output {
    // Stays -1 unless a run ended by exiting, so an unfilled Output cannot pass for a success.
    int code = -1;
    std::string out, err;
};

// The two streams go to `scratch`.out and `scratch`.err, which are read before they are removed.
// Their removal matters to tests that compare the folder's list of names before and after a run: a
// scratch file left there would look like one the converter left behind.
Output capture(const std::string& args, const std::string& scratch) {
    std::string cmd = picconv() + " " + args + " >" + scratch + ".out 2>" + scratch + ".err";
    int rc = std::system(cmd.c_str());
    Output o{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, fileText(scratch + ".out"), fileText(scratch + ".err")};
    std::remove((scratch + ".out").c_str());
    std::remove((scratch + ".err").c_str());
    return o;
}

// A row stride of 0 tells libpng that the rows are packed, three bytes a pixel. The PNG has no
// palette, so a converter reading it has to find the colours from the pixels themselves.
bool writePng(const std::string& path, const Picture& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(p.w);
    img.height = png_uint_32(p.h);
    img.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&img, path.c_str(), 0, p.px.data(), 0, nullptr) != 0;
}

// An indexed PNG with the given palette (in that order).
bool writeIndexedPng(const std::string& path, int w, int h, const std::vector<uint8_t>& idx,
                     const std::vector<Rgb>& pal) {
    // `idx` holds one byte a pixel, w * h of them, each less than pal.size(). Entries that no
    // pixel uses are written too, which the tests on palette order depend on.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGB_COLORMAP;
    img.colormap_entries = png_uint_32(pal.size());
    return png_image_write_to_file(&img, path.c_str(), 0, idx.data(), 0, pal.data()) != 0;
}

// Asks libpng for plain RGB, so an indexed PNG comes back as colours and its palette order is
// lost; pngPalette is there for the order. Width and height are set after the header was read, so
// both failures give an empty picture, which the callers' size checks then catch.
Picture readPng(const std::string& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return p;
    img.format = PNG_FORMAT_RGB;
    p.w = int(img.width);
    p.h = int(img.height);
    p.px.resize(size_t(p.w) * p.h);
    if (!png_image_finish_read(&img, nullptr, p.px.data(), 0, nullptr)) return Picture{};
    return p;
}

// The raw palette of an indexed PNG as picconv writes it.
std::vector<Rgb> pngPalette(const std::string& path) {
    // Uses libpng's lower level calls because the simple ones used elsewhere here turn indices
    // into colours. A libpng error jumps back to the setjmp, which then gives a value other than 0
    // and leads straight to the cleanup. A file that cannot be opened, or one with no palette,
    // gives an empty vector.
    std::vector<Rgb> pal;
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return pal;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, fp);
        png_read_info(png, info);
        png_colorp c;
        int n;
        if (png_get_PLTE(png, info, &c, &n))
            for (int i = 0; i < n; i++) pal.push_back({c[i].red, c[i].green, c[i].blue});
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    return pal;
}

// All sixteen differ, so a colour read back leads to one index. They are not in order of
// brightness: a test that finds them in this order shows that the converter kept the order and did
// not sort. Entry 15 is not dark (brightness 91), and entry 9 is the lightest.
const std::vector<Rgb> SIXTEEN = {
    {0, 0, 0},     {200, 10, 10},  {10, 200, 10},  {10, 10, 200},  {200, 200, 10}, {10, 200, 200},
    {200, 10, 200}, {128, 128, 128}, {60, 60, 60},  {250, 250, 250}, {90, 40, 10},   {10, 90, 40},
    {40, 10, 90},  {180, 120, 60}, {60, 120, 180}, {120, 60, 180}};

// A w x h picture whose pixels cycle through the colours in a pattern that
// differs from row to row.
Picture pattern(int w, int h, const std::vector<Rgb>& colours) {
    // The colour index is (7x + 3y + xy) modulo the number of colours, so one step to the right
    // adds 7 + y. With 16 colours row 0 begins 0, 7, 14, 5 and meets all sixteen within 16 pixels;
    // row 1 starts at 3 and alternates with 11. `colours` must not be empty, as its size is the
    // divisor.
    Picture p{w, h, {}};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.px.push_back(colours[size_t(x * 7 + y * 3 + x * y) % colours.size()]);
    return p;
}

class Picconv : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder for each test of each run: builds of other checkouts
        // run these same tests at the same time.
        dir = fs::path(::testing::TempDir()) /
              ("picconv-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
        // A process id can come round again, so a folder of the same name may remain from a run
        // that was cut off. Tests here take it that a file they have not made is absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The scratch files are run.out and run.err in the test's own folder, so a test must not use
    // those two names for files of its own.
    Output runOut(const std::string& args) const { return capture(args, path("run")); }
    fs::path dir;
};

// Reads a 16-bit number, low byte first, as the fields of a picture record's header are stored.
// There is no range check: both bytes must lie within `v`.
uint16_t word(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); }

// The widths lie on both sides of a byte boundary, and with the eight offsets they cover rows that
// fill one to three bytes. Besides the round trip, the raw bytes are checked, since a writer and a
// reader with the same mistake would agree with each other.
TEST_F(Picconv, ExactColoursAtEveryBitOffsetComeBackUnchanged) {
    for (int w : {1, 7, 8, 9, 17}) {
        Picture pic = pattern(w, 5, SIXTEEN);
        ASSERT_TRUE(writePng(path("in.png"), pic));
        for (int b = 0; b < 8; b++) {
            SCOPED_TRACE("width " + std::to_string(w) + " offset " + std::to_string(b));
            // `add` appends to files that are there, so both must go for this round's picture and
            // palette to be record 0.
            fs::remove(path("P.DAT"));
            fs::remove(path("P.PAL"));
            ASSERT_EQ(run("add " + path("P.DAT") + " " + path("in.png") + " --offset " + std::to_string(b) +
                          " --pal " + path("P.PAL")),
                      0);
            std::vector<uint8_t> file = fileBytes(path("P.DAT"));
            // Bytes in one row of one plane: the last pixel is at bit b + w - 1. Width 7 at offset
            // 1 ends at bit 7 and takes 1 byte; at offset 2 it ends at bit 8 and takes 2.
            uint32_t rows = uint32_t((b + w - 1) / 8 + 1);
            // A length field of 4 bytes, a header of 8, then four planes of 5 rows.
            ASSERT_EQ(file.size(), 4 + 8 + 4 * rows * 5);
            // The last byte is made unsigned before the shift, as a value of 128 or more shifted
            // by 24 would not fit an int. The length does not count its own four bytes, hence the
            // comparison with the file size less 4.
            uint32_t len = file[0] | file[1] << 8 | file[2] << 16 | uint32_t(file[3]) << 24;
            EXPECT_EQ(len, file.size() - 4);
            EXPECT_EQ(word(file, 4), w);
            EXPECT_EQ(word(file, 6), 5);
            EXPECT_EQ(word(file, 8), b);
            EXPECT_EQ(word(file, 10), rows);
            // The player's own check is given the record from its header on, without the length
            // field, together with the length that field holds.
            EXPECT_TRUE(GDFImageValid(file.data() + 4, len));
            EXPECT_EQ(fileBytes(path("P.PAL")).size(), 48u);
            ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("out.png") + " " + path("P.PAL") + " 0"), 0);
            Picture back = readPng(path("out.png"));
            ASSERT_EQ(back.w, w);
            ASSERT_EQ(back.h, 5);
            EXPECT_EQ(back.px, pic.px);
        }
    }
}

TEST_F(Picconv, PlanesHoldTheColourBitsFromPlaneThreeDown) {
    // One pixel of colour 9 (planes 3 and 0) after one of colour 6 (planes 2
    // and 1), taken at bit offset 6: the two pixels are bits 0x02 and 0x01.
    std::vector<Rgb> pal(16, Rgb{0, 0, 0});
    // Each entry differs from the others in all three components, and the entries grow redder as
    // they grow less green, so a palette that was sorted or had its components swapped would show
    // in the comparison below.
    for (int i = 0; i < 16; i++) pal[i] = {uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i)};
    ASSERT_TRUE(writeIndexedPng(path("in.png"), 2, 1, {6, 9}, pal));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("in.png") + " --offset 6 --pal " + path("P.PAL")), 0);
    std::vector<uint8_t> f = fileBytes(path("P.DAT"));
    // Offset 6 and two pixels end at bit 7, so a plane's row is one byte and the four planes are
    // bytes 12 to 15, right after the length field and header. The size is asserted first because
    // those bytes are then read without a check.
    ASSERT_EQ(f.size(), 4u + 8 + 4);
    EXPECT_EQ(f[12], 0x01);  // plane 3
    EXPECT_EQ(f[13], 0x02);  // plane 2
    EXPECT_EQ(f[14], 0x02);  // plane 1
    EXPECT_EQ(f[15], 0x01);  // plane 0
    // The palette record is the PNG's palette in its own order.
    std::vector<uint8_t> p = fileBytes(path("P.PAL"));
    ASSERT_EQ(p.size(), 48u);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(p[3 * i], pal[i].r);
        EXPECT_EQ(p[3 * i + 1], pal[i].g);
        EXPECT_EQ(p[3 * i + 2], pal[i].b);
    }
}

TEST_F(Picconv, ManyColoursAreReducedToSixteenDarkestFirst) {
    Picture pic{64, 48, {}};
    // The largest values are 252, 235 and 220, so nothing wraps. Red depends on x alone and green
    // on y alone, which makes all 64 * 48 = 3072 pixels different colours.
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) pic.px.push_back({uint8_t(x * 4), uint8_t(y * 5), uint8_t((x + y) * 2)});
    ASSERT_TRUE(writePng(path("in.png"), pic));
    for (const char* dither : {"", " --dither"}) {
        SCOPED_TRACE(dither);
        fs::remove(path("P.DAT"));
        fs::remove(path("P.PAL"));
        ASSERT_EQ(run("add " + path("P.DAT") + " " + path("in.png") + " --pal " + path("P.PAL") + dither), 0);
        ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("out.png") + " " + path("P.PAL") + " 0"), 0);
        Picture back = readPng(path("out.png"));
        ASSERT_EQ(back.w, 64);
        std::set<Rgb> used(back.px.begin(), back.px.end());
        EXPECT_LE(used.size(), 16u);
        // The lower bound catches a reduction that collapses the gradient to a few colours but
        // still keeps to the limit of sixteen.
        EXPECT_GE(used.size(), 8u);
        // Sums the absolute differences of the three components over all pixels; divided by pixels
        // times 3 this is the mean error of one component, on a scale to 255.
        double err = 0;
        for (size_t i = 0; i < pic.px.size(); i++) {
            err += std::abs(pic.px[i].r - back.px[i].r) + std::abs(pic.px[i].g - back.px[i].g) +
                   std::abs(pic.px[i].b - back.px[i].b);
        }
        EXPECT_LT(err / double(pic.px.size() * 3), 20.0);  // a gradient stays close
        std::vector<uint8_t> p = fileBytes(path("P.PAL"));
        // Brightness times 1000, as the weights add up to 1000. Keeping to integers makes the
        // comparison exact, and equal neighbours are allowed, as when several entries are black.
        auto lum = [&](int i) { return 299 * p[3 * i] + 587 * p[3 * i + 1] + 114 * p[3 * i + 2]; };
        for (int i = 1; i < 16; i++) EXPECT_LE(lum(i - 1), lum(i));
    }
}

TEST_F(Picconv, DitheringMixesColoursThatPlainMappingCannot) {
    // A flat mid grey between black and white: mapped, every pixel takes one
    // colour; dithered, both colours appear and the average stays grey.
    Picture grey{32, 32, std::vector<Rgb>(32 * 32, Rgb{128, 128, 128})};
    // The PNG given with --palette holds two colours, so the grey has to be made from black and
    // white. White is 127 away from 128 and black 128, so without dithering each pixel has the
    // same nearest colour.
    Picture pal{2, 1, {{0, 0, 0}, {255, 255, 255}}};
    ASSERT_TRUE(writePng(path("grey.png"), grey));
    ASSERT_TRUE(writePng(path("pal.png"), pal));
    for (bool dither : {false, true}) {
        fs::remove(path("P.DAT"));
        fs::remove(path("P.PAL"));
        ASSERT_EQ(run("add " + path("P.DAT") + " " + path("grey.png") + " --palette " + path("pal.png") +
                      " --pal " + path("P.PAL") + (dither ? " --dither" : "")),
                  0);
        ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("out.png") + " " + path("P.PAL") + " 0"), 0);
        Picture back = readPng(path("out.png"));
        std::set<Rgb> used(back.px.begin(), back.px.end());
        EXPECT_EQ(used.size(), dither ? 2u : 1u);
        if (dither) {
            // Red stands for the whole colour, as black and white have equal components. The
            // tolerance allows an average from 104 to 152, which is 418 to 610 white pixels of the
            // 1024.
            double sum = 0;
            for (Rgb c : back.px) sum += c.r;
            EXPECT_NEAR(sum / double(back.px.size()), 128.0, 24.0);
        }
    }
}

TEST_F(Picconv, FixedPaletteGivesTheIndicesOfThatPalette) {
    // The palette PNG's colours in order of appearance; the picture uses
    // colours near them.
    Picture pal{16, 1, SIXTEEN};
    std::vector<Rgb> near;
    // The changes are at most 3, 2 and 1, far less than the distance between two of the sixteen,
    // so the nearest palette colour is still the one it came from: 200, 10, 10 becomes 203, 8, 11.
    for (Rgb c : SIXTEEN) near.push_back({uint8_t(c.r ^ 3), uint8_t(c.g ^ 2), uint8_t(c.b ^ 1)});
    Picture pic = pattern(20, 6, near);
    ASSERT_TRUE(writePng(path("pal.png"), pal));
    ASSERT_TRUE(writePng(path("in.png"), pic));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("in.png") + " --palette " + path("pal.png") + " --pal " +
                  path("P.PAL")),
              0);
    std::vector<uint8_t> p = fileBytes(path("P.PAL"));
    // The inner parentheses keep the macro from taking the commas between the braces as separators
    // of its arguments.
    for (int i = 0; i < 16; i++) EXPECT_EQ((Rgb{p[3 * i], p[3 * i + 1], p[3 * i + 2]}), SIXTEEN[i]);
    ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("out.png") + " " + path("P.PAL") + " 0"), 0);
    // The same pattern over the exact colours is the expected picture: `near` has the same order
    // as SIXTEEN, so both calls choose the same index at each pixel.
    EXPECT_EQ(readPng(path("out.png")).px, pattern(20, 6, SIXTEEN).px);
}

TEST_F(Picconv, ScreenIsFourEqualBandsCoveringEveryRow) {
    Picture pic{640, 480, {}};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) pic.px.push_back(SIXTEEN[size_t((x / 40 + y / 7) % 16)]);
    ASSERT_TRUE(writePng(path("in.png"), pic));
    ASSERT_EQ(run("screen " + path("S.DAT") + " " + path("in.png") + " --pal " + path("S.PAL")), 0);
    std::vector<uint8_t> f = fileBytes(path("S.DAT"));
    size_t at = 0;
    for (int i = 0; i < 4; i++) {
        ASSERT_LE(at + 4, f.size());
        uint32_t len = f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
        // A row of 640 pixels at offset 0 is 80 bytes a plane, so a band is 8 + 39,360 = 39,368
        // bytes and 39,372 with its length field. The four bands together have 492 rows, 12 more
        // than the picture.
        EXPECT_EQ(len, 8u + 4 * 80 * 123);
        EXPECT_EQ(word(f, at + 4), 640);
        EXPECT_EQ(word(f, at + 6), 123);
        EXPECT_EQ(word(f, at + 8), 0);
        at += 4 + len;
    }
    // The fourth record must end exactly at the end of the file; a fifth record or stray bytes
    // would leave `at` short of it.
    EXPECT_EQ(at, f.size());
    // With `screen` in place of a record number, topng puts the four bands together into one 640 x
    // 480 picture, which must equal the input.
    ASSERT_EQ(run("topng " + path("S.DAT") + " screen " + path("out.png") + " " + path("S.PAL") + " 0"), 0);
    EXPECT_EQ(readPng(path("out.png")).px, pic.px);
    // The full-screen call takes palette record 1: a new file has the
    // colours in records 0 and 1.
    std::vector<uint8_t> p = fileBytes(path("S.PAL"));
    ASSERT_EQ(p.size(), 96u);
    EXPECT_TRUE(std::equal(p.begin(), p.begin() + 48, p.begin() + 48));
}

TEST_F(Picconv, RefusesWhatItCannotConvertAndLeavesFilesAlone) {
    ASSERT_TRUE(writePng(path("wide.png"), Picture{641, 1, std::vector<Rgb>(641, Rgb{1, 2, 3})}));
    ASSERT_TRUE(writePng(path("small.png"), Picture{8, 8, std::vector<Rgb>(64, Rgb{1, 2, 3})}));
    // Seventeen different reds, one more than a palette holds. A picture 17 wide is enough to use
    // them all, as 7 and 17 have no common factor and row 0 therefore meets each of them.
    ASSERT_TRUE(writePng(path("many.png"), pattern(17, 17, [] {
                             std::vector<Rgb> c;
                             for (int i = 0; i < 17; i++) c.push_back({uint8_t(i * 9), 0, 0});
                             return c;
                         }())));
    { std::ofstream(path("junk.png")) << "not a picture"; }
    EXPECT_NE(run("add " + path("P.DAT") + " " + path("wide.png")), 0);
    EXPECT_NE(run("add " + path("P.DAT") + " " + path("junk.png")), 0);
    EXPECT_NE(run("add " + path("P.DAT") + " " + path("missing.png")), 0);
    EXPECT_NE(run("add " + path("P.DAT") + " " + path("small.png") + " --offset 8"), 0);
    EXPECT_NE(run("screen " + path("P.DAT") + " " + path("small.png")), 0);
    EXPECT_NE(run("add " + path("P.DAT") + " " + path("small.png") + " --palette " + path("many.png")), 0);
    // The commands above each fail for a reason of their own, and none of them may leave a picture
    // file. The check also makes sure that the `add` that follows starts a new file.
    EXPECT_FALSE(fs::exists(path("P.DAT")));
    // Reading back: a record that is not there, a cut file, a lying header.
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("small.png")), 0);
    EXPECT_EQ(run("list " + path("P.DAT")), 0);
    EXPECT_NE(run("topng " + path("P.DAT") + " 1 " + path("out.png")), 0);
    std::vector<uint8_t> f = fileBytes(path("P.DAT"));
    {
        std::ofstream cut(path("CUT.DAT"), std::ios::binary);
        // One byte short, so the length field promises more than the file holds.
        cut.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size() - 1));
    }
    EXPECT_NE(run("topng " + path("CUT.DAT") + " 0 " + path("out.png")), 0);
    EXPECT_NE(run("list " + path("CUT.DAT")), 0);
    // Byte 10 is the low byte of the fourth header word, counting the length field's 4 bytes. The
    // high byte is 0 already, so the word goes from 1 to 0 while the record's length stays right:
    // the header alone has to give the record away.
    f[10] = 0;  // bytes per row 0: less than 8 pixels need
    {
        std::ofstream lie(path("LIE.DAT"), std::ios::binary);
        lie.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    }
    EXPECT_NE(run("topng " + path("LIE.DAT") + " 0 " + path("out.png")), 0);
    EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(Picconv, IndexedPngKeepsItsPaletteOrderEvenWithUnusedEntries) {
    std::vector<Rgb> pal = {{9, 9, 9}, {250, 0, 0}, {0, 0, 0}, {0, 250, 0}};
    ASSERT_TRUE(writeIndexedPng(path("in.png"), 4, 1, {3, 1, 3, 1}, pal));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("in.png") + " --pal " + path("P.PAL")), 0);
    std::vector<uint8_t> f = fileBytes(path("P.DAT"));
    // Colours 3, 1, 3, 1: planes 1 and 0 hold 1111, planes 3 and 2 nothing.
    EXPECT_EQ(f[12], 0x00);
    EXPECT_EQ(f[13], 0x00);
    // Plane 1 has a bit for colour 3 and none for colour 1, so the four pixels give 1010, which is
    // 0xA0 at offset 0. Plane 0 has a bit for both and gives 1111, which is 0xF0. The four low
    // bits lie past the picture's width.
    EXPECT_EQ(f[14], 0xA0);
    EXPECT_EQ(f[15], 0xF0);
    std::vector<uint8_t> p = fileBytes(path("P.PAL"));
    EXPECT_EQ((Rgb{p[0], p[1], p[2]}), pal[0]);
    EXPECT_EQ((Rgb{p[9], p[10], p[11]}), pal[3]);
    ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("out.png") + " " + path("P.PAL") + " 0"), 0);
    // The palette is read from the PNG itself, since its pixels cannot show entries 0 and 2, which
    // none of them uses. It has all sixteen entries of the record though the source had four.
    std::vector<Rgb> back = pngPalette(path("out.png"));
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back[0], pal[0]);
    EXPECT_EQ(back[1], pal[1]);
}

// Palette records as a file holds them.
std::vector<std::vector<uint8_t>> records48(const std::vector<uint8_t>& f) {
    // Bytes after the last whole record are dropped without a word, so a test that uses this also
    // has to compare the file's size.
    std::vector<std::vector<uint8_t>> r;
    for (size_t at = 0; at + 48 <= f.size(); at += 48) r.emplace_back(f.begin() + long(at), f.begin() + long(at) + 48);
    return r;
}

// Three bytes a colour and no padding: just a list of sixteen gives a whole record. paletteRecord
// is the one that fills up with black.
std::vector<uint8_t> paletteOf(const std::vector<Rgb>& colours) {
    std::vector<uint8_t> r;
    for (Rgb c : colours) r.insert(r.end(), {c.r, c.g, c.b});
    return r;
}

TEST_F(Picconv, ScreenPaletteGoesWhereTheFullScreenCallReadsIt) {
    Picture pic{640, 480, {}};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) pic.px.push_back(SIXTEEN[size_t((x / 40 + y / 7) % 16)]);
    ASSERT_TRUE(writePng(path("in.png"), pic));
    // The old records are each 48 bytes of one value, so a record that was moved, lost or
    // overwritten can be told from its neighbours.
    const std::vector<uint8_t> P = paletteOf(SIXTEEN), A(48, 0xA1), B(48, 0xB2), C(48, 0xC3);
    struct Case {
        std::vector<std::vector<uint8_t>> before, after;
        const char* said;
    } cases[] = {
        {{}, {P, P}, "records 0 and 1"},            // a new file: the same colours in both
        {{A}, {A, P}, "record 1"},                  // one record: the next one is record 1
        {{A, B, C}, {A, P, C}, "record 1 (replaced)"},  // more: record 1 is replaced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        fs::remove(path("S.DAT"));
        fs::remove(path("S.PAL"));
        // An empty `before` stands for no file at all, not for a file of no bytes.
        if (!c.before.empty()) {
            std::ofstream f(path("S.PAL"), std::ios::binary);
            for (const auto& r : c.before) f.write(reinterpret_cast<const char*>(r.data()), 48);
        }
        Output o = runOut("screen " + path("S.DAT") + " " + path("in.png") + " --pal " + path("S.PAL"));
        ASSERT_EQ(o.code, 0) << o.err;
        EXPECT_EQ(records48(fileBytes(path("S.PAL"))), c.after);
        EXPECT_EQ(fileBytes(path("S.PAL")).size(), 48 * c.after.size());
        // The line end is part of the search: without it "record 1" would also be found in "record
        // 1 (replaced)".
        EXPECT_NE(o.out.find(path("S.PAL") + ": " + c.said + "\n"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find(path("S.DAT") + ": records 0 to 3"), std::string::npos) << o.out;
    }
    // A file that is no palette file is left alone, and so is the picture file.
    fs::remove(path("S.DAT"));
    { std::ofstream(path("S.PAL"), std::ios::binary) << std::string(50, 'x'); }
    // 50 bytes are no whole number of 48-byte records. The palette file is refused although the
    // picture could be written, so the picture file must not have been put in place by then.
    Output o = runOut("screen " + path("S.DAT") + " " + path("in.png") + " --pal " + path("S.PAL"));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(path("S.PAL")), std::string::npos) << o.err;
    EXPECT_EQ(fileBytes(path("S.PAL")).size(), 50u);
    EXPECT_FALSE(fs::exists(path("S.DAT")));
}

TEST_F(Picconv, ScreenNeedsAPictureFileOfItsOwn) {
    // The full-screen call draws records 0 to 3: bands appended after other
    // records would never be shown.
    ASSERT_TRUE(writePng(path("small.png"), Picture{8, 8, std::vector<Rgb>(64, Rgb{1, 2, 3})}));
    ASSERT_TRUE(writePng(path("in.png"), pattern(640, 480, SIXTEEN)));
    ASSERT_EQ(run("add " + path("S.DAT") + " " + path("small.png")), 0);
    std::vector<uint8_t> before = fileBytes(path("S.DAT"));
    // S.DAT already holds one record, so the bands would become records 1 to 4. The command has to
    // stop before it touches either file, which is why the palette file must not appear.
    Output o = runOut("screen " + path("S.DAT") + " " + path("in.png") + " --pal " + path("S.PAL"));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find(path("S.DAT")), std::string::npos) << o.err;
    EXPECT_EQ(fileBytes(path("S.DAT")), before);
    EXPECT_FALSE(fs::exists(path("S.PAL")));
}

TEST_F(Picconv, AddAndPaletteSayWhichRecordTheyWrote) {
    ASSERT_TRUE(writePng(path("small.png"), Picture{8, 5, std::vector<Rgb>(40, Rgb{1, 2, 3})}));
    // The same command is run twice, and the two files count their records separately: both go
    // from 0 to 1. The `palette` command then adds record 2 to the palette file without a picture
    // file.
    std::string add = "add " + path("P.DAT") + " " + path("small.png") + " --pal " + path("P.PAL");
    EXPECT_EQ(runOut(add).out, path("P.DAT") + ": record 0, 8 x 5 pixels\n" + path("P.PAL") + ": record 0\n");
    EXPECT_EQ(runOut(add).out, path("P.DAT") + ": record 1, 8 x 5 pixels\n" + path("P.PAL") + ": record 1\n");
    EXPECT_EQ(runOut("palette " + path("P.PAL") + " " + path("small.png")).out, path("P.PAL") + ": record 2\n");
    EXPECT_EQ(fileBytes(path("P.PAL")).size(), 3 * 48u);
}

TEST_F(Picconv, ListShowsEachPaletteRecordWithItsColours) {
    std::vector<Rgb> pal = {{0, 0, 0}, {0x12, 0x34, 0x56}, {255, 255, 255}};
    ASSERT_TRUE(writeIndexedPng(path("in.png"), 3, 1, {0, 1, 2}, pal));
    ASSERT_EQ(run("palette " + path("P.PAL") + " " + path("in.png")), 0);
    // The second record takes the picture's own PNG as the fixed palette and must come out the
    // same as the first, which was taken from the picture directly.
    ASSERT_EQ(run("palette " + path("P.PAL") + " " + path("in.png") + " --palette " + path("in.png")), 0);
    // The expected line has six capital hex digits a colour, with the thirteen entries the PNG
    // does not have as black.
    std::string line = "000000 123456 FFFFFF";
    for (int i = 3; i < 16; i++) line += " 000000";
    Output o = runOut("list " + path("P.PAL"));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "0: " + line + "\n1: " + line + "\n");
    EXPECT_EQ(o.err, "");
    // Any case of the extension; a cut record is named on standard error.
    std::vector<uint8_t> f = fileBytes(path("P.PAL"));
    {
        std::ofstream cut(path("cut.pal"), std::ios::binary);
        // One whole record and 20 bytes of the next. The whole one must still be listed on
        // standard output, while the exit code and standard error tell of the rest.
        cut.write(reinterpret_cast<const char*>(f.data()), 48 + 20);
    }
    o = runOut("list " + path("cut.pal"));
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "0: " + line + "\n");
    EXPECT_NE(o.err.find(path("cut.pal")), std::string::npos) << o.err;
}

TEST_F(Picconv, FaultsNameTheFileOnStandardErrorAndExitWithOne) {
    ASSERT_TRUE(writePng(path("small.png"), Picture{8, 8, std::vector<Rgb>(64, Rgb{1, 2, 3})}));
    ASSERT_TRUE(writePng(path("full.png"), Picture{640, 480, std::vector<Rgb>(640 * 480, Rgb{1, 2, 3})}));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("small.png")), 0);
    // A folder where a file is expected cannot be read or written as one. On Linux /dev/full is
    // the other kind of failure: it can be opened, but writes to it fail as on a full disk.
    fs::create_directories(path("folder"));
    std::vector<uint8_t> f = fileBytes(path("P.DAT"));
    {
        std::ofstream cut(path("CUT.DAT"), std::ios::binary);
        cut.write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size() - 1));
    }
    const std::string folder = path("folder"), P = path("P.DAT"), png = path("small.png");
    // `named` is the path that the error message must contain, which shows that the blame falls on
    // the right one of a command's two or three files.
    struct Case {
        std::string args, named;
    } cases[] = {
        {"list " + folder, folder},
        {"list " + path("missing.DAT"), path("missing.DAT")},
        {"list " + path("missing.PAL"), path("missing.PAL")},
        {"topng " + folder + " 0 " + path("o.png"), folder},
        {"topng " + P + " 0 " + folder, folder},
        {"topng " + P + " 0 /dev/full", "/dev/full"},
        {"topng " + P + " 0 " + path("o.png") + " " + folder + " 0", folder},
        {"add " + folder + " " + png, folder},
        {"add " + path("N.DAT") + " " + folder, folder},
        {"add /dev/full " + png, "/dev/full"},
        {"add " + path("N.DAT") + " " + png + " --pal /dev/full", "/dev/full"},
        {"add " + path("N.DAT") + " " + png + " --pal " + folder, folder},
        {"add " + path("N.DAT") + " " + png + " --palette " + folder, folder},
        {"add " + path("CUT.DAT") + " " + png, path("CUT.DAT")},
        {"screen /dev/full " + path("full.png"), "/dev/full"},
        {"screen " + path("N.DAT") + " " + path("full.png") + " --pal /dev/full", "/dev/full"},
        {"palette " + folder + " " + png, folder},
        {"palette /dev/full " + png, "/dev/full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Output o = runOut(c.args);
        EXPECT_EQ(o.code, 1);
        // Standard output stays empty even where the picture part could have succeeded and the
        // palette failed: a command must not report a record that it then does not keep.
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.named), std::string::npos) << o.err;
        // Counting line ends makes sure that a fault is told once, and not again by each level it
        // passes through.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        // Nothing half written is left behind.
        EXPECT_FALSE(fs::exists(path("N.DAT")));
        EXPECT_FALSE(fs::exists(path("o.png")));
        // P.DAT is the source in several cases and must come through unchanged. The cases run one
        // after another in the same folder, so a file damaged or left behind by one would also
        // spoil those after it.
        EXPECT_EQ(fileBytes(P), f);
    }
    // A picture file cut short is listed as far as it goes, the fault on
    // standard error.
    Output o = runOut("list " + path("CUT.DAT"));
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(path("CUT.DAT")), std::string::npos) << o.err;
}

// Makes a file `times` copies of itself end to end: a picture file or a
// palette file of one record becomes one of that many of the same record.
void repeatFile(const std::string& file, int times) {
    // The contents have to be read before the file is opened again, as opening it for the copies
    // empties it.
    const std::string one = fileText(file);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < times; i++) out << one;
}

// Runs picconv with files limited to `limit` bytes.
int picconvLimited(const std::string& args, rlim_t limit) {
    // Both streams go to /dev/null, which is no regular file, so the size limit bears on the files
    // the converter writes and not on its messages. The result is -1 if the command does not exit,
    // and a limit of 0 would mean none.
    return runLimited(picconv() + " " + args + " >/dev/null 2>/dev/null", limit);
}

TEST_F(Picconv, AFailedWriteLeavesEveryOldFileByteForByte) {
    ASSERT_TRUE(writePng(path("small.png"), pattern(40, 30, SIXTEEN)));
    ASSERT_TRUE(writePng(path("full.png"), pattern(640, 480, SIXTEEN)));
    // A picture file and a palette file each bigger than the first limit
    // (8 records of one picture, 100 of its palette), and a PNG.
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("small.png") + " --pal " + path("P.PAL")), 0);
    // The copy is taken while P.PAL still has one record; taken after the next two lines it would
    // have eight, and a hundred times that.
    fs::copy_file(path("P.PAL"), path("BIG.PAL"));
    repeatFile(path("P.DAT"), 8);
    repeatFile(path("P.PAL"), 8);
    repeatFile(path("BIG.PAL"), 100);
    ASSERT_EQ(run("topng " + path("P.DAT") + " 0 " + path("old.png")), 0);
    // 40 x 30 pixels take 5 bytes a row and plane, so a record is 4 + 8 + 600 = 612 bytes and
    // eight are 4,896. BIG.PAL has 4,800. Were either within the limit, the writes below could
    // succeed and the test would prove nothing.
    ASSERT_GT(fileBytes(path("P.DAT")).size(), 4096u);
    ASSERT_GT(fileBytes(path("BIG.PAL")).size(), 4096u);
    ASSERT_TRUE(writePng(path("other.png"), pattern(300, 200, SIXTEEN)));
    ASSERT_EQ(run("add " + path("O.DAT") + " " + path("other.png")), 0);
    { std::ofstream(path("HUGE.PAL"), std::ios::binary) << std::string(4000 * 48, '\x11'); }
    // `old` runs parallel to `before`: old[k] holds the bytes of the file named before[k].
    const std::vector<std::string> before = namesIn(dir);
    std::vector<std::vector<uint8_t>> old;
    for (const std::string& n : before) old.push_back(fileBytes(path(n)));
    struct Case {
        std::string args;
        rlim_t limit;
    } cases[] = {
        {"add " + path("P.DAT") + " " + path("small.png"), 4096},
        {"add " + path("P.DAT") + " " + path("small.png") + " --pal " + path("P.PAL"), 4096},
        {"palette " + path("BIG.PAL") + " " + path("small.png"), 4096},
        {"topng " + path("O.DAT") + " 0 " + path("old.png"), 100},
        {"screen " + path("S.DAT") + " " + path("full.png") + " --pal " + path("BIG.PAL"), 4096},
        // The screen's four records (157,488 bytes) fit, the palette file
        // with its record 1 replaced does not.
        {"screen " + path("S.DAT") + " " + path("full.png") + " --pal " + path("HUGE.PAL"), 180000},
        // The new picture file fits, the copy of the long palette file with
        // its new record does not: neither file is written.
        {"add " + path("N.DAT") + " " + path("small.png") + " --pal " + path("BIG.PAL"), 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The code must be exactly 1, so the converter has to notice the failed write and exit by
        // itself. HUGE.PAL is 192,000 bytes, which puts its limit of 180,000 between the size of
        // the picture file and its own.
        EXPECT_EQ(picconvLimited(c.args, c.limit), 1);
        // The same list of names means both that no old file was lost and that no new or temporary
        // one was left.
        EXPECT_EQ(namesIn(dir), before);
        for (size_t k = 0; k < before.size(); k++)
            EXPECT_TRUE(fileBytes(path(before[k])) == old[k]) << before[k];
    }
}

TEST_F(Picconv, ReplacingAFileKeepsItsModeAndWritesThroughALink) {
    ASSERT_TRUE(writePng(path("small.png"), pattern(8, 8, SIXTEEN)));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("small.png")), 0);
    // A mode that a newly made file would not usually have, so it shows whether the replacement
    // took over the old file's mode.
    fs::permissions(path("P.DAT"), fs::perms(0640));
    ASSERT_EQ(run("add " + path("P.DAT") + " " + path("small.png")), 0);
    EXPECT_EQ(fs::status(path("P.DAT")).permissions(), fs::perms(0640));
    EXPECT_EQ(runOut("list " + path("P.DAT")).out.substr(0, 3), "0: ");

    fs::create_directories(path("real"));
    fs::rename(path("P.DAT"), path("real/P.DAT"));
    fs::create_symlink(path("real/P.DAT"), path("L.DAT"));
    ASSERT_EQ(run("add " + path("L.DAT") + " " + path("small.png") + " --pal " + path("L.PAL")), 0);
    // Putting a new file in the link's place would also make the data readable under this name,
    // but would leave real/P.DAT as it was. So the link must still be a link, and the file behind
    // it must have grown.
    EXPECT_TRUE(fs::is_symlink(path("L.DAT")));
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"P.DAT"});
    Output o = runOut("list " + path("real/P.DAT"));
    // One line a record: two were added before the file was moved and one through the link.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 3) << o.out;

    fs::create_symlink(path("real/none.png"), path("none.png"));
    // A link whose target does not exist is refused as an output file, and the target is not
    // created through it.
    EXPECT_EQ(run("topng " + path("L.DAT") + " 0 " + path("none.png")), 1);
    EXPECT_FALSE(fs::exists(path("real/none.png")));
}

TEST_F(Picconv, APaletteFileThatIsThePictureFileIsRefused) {
    // A picture file of 48 bytes, which would pass for one palette record.
    ASSERT_TRUE(writePng(path("small.png"), pattern(8, 9, SIXTEEN)));
    ASSERT_TRUE(writePng(path("full.png"), pattern(640, 480, SIXTEEN)));
    ASSERT_EQ(run("add " + path("A.DAT") + " " + path("small.png")), 0);
    fs::create_hard_link(path("A.DAT"), path("HARD.PAL"));
    fs::create_symlink(path("A.DAT"), path("SOFT.PAL"));
    // The folder has to exist for paths through "sub/.." to lead anywhere.
    fs::create_directories(path("sub"));
    const std::vector<uint8_t> a = fileBytes(path("A.DAT"));
    // 8 x 9 pixels are 4 + 8 + 4 * 9 = 48 bytes. At any size that is not a multiple of 48 the file
    // could be refused for its size, and the test would not reach the comparison of the two paths.
    ASSERT_EQ(a.size(), 48u);
    const std::vector<std::string> before = namesIn(dir);
    struct Case {
        std::string args;
    } cases[] = {
        {"add " + path("A.DAT") + " " + path("small.png") + " --pal " + path("A.DAT")},
        {"add " + path("A.DAT") + " " + path("small.png") + " --pal " + path("sub/../A.DAT")},
        {"add " + path("A.DAT") + " " + path("small.png") + " --pal " + path("HARD.PAL")},
        {"add " + path("A.DAT") + " " + path("small.png") + " --pal " + path("SOFT.PAL")},
        {"add " + path("SOFT.PAL") + " " + path("small.png") + " --pal " + path("A.DAT")},
        // New files, by the same name or one that differs only in case (one
        // file on a folder that ignores case, and to the player).
        {"add " + path("N.DAT") + " " + path("small.png") + " --pal " + path("N.DAT")},
        {"add " + path("N.DAT") + " " + path("small.png") + " --pal " + path("sub/../n.dat")},
        {"screen " + path("S.DAT") + " " + path("full.png") + " --pal " + path("S.DAT")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Output o = runOut(c.args);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("same file"), std::string::npos) << o.err;
        // runOut has removed its scratch files by now, so the list can be compared directly.
        EXPECT_EQ(namesIn(dir), before);
        EXPECT_EQ(fileBytes(path("A.DAT")), a);
    }
}

// A picture record of w x h pixels at bit offset b with the fewest bytes a
// row, length field first; its planes hold any bytes.
std::string pictureRecord(int w, int h, int b) {
    int rowBytes = (b + w - 1) / 8 + 1;
    std::string r;
    // Six 16-bit words, low byte first. The first two make up the 4-byte length field with its
    // upper half 0, so this serves just for records under 65,536 bytes. For 9 x 3 at offset 0 the
    // row is 2 bytes and the length 8 + 4 * 2 * 3 = 32.
    for (int v : {8 + 4 * rowBytes * h, 0, w, h, b, rowBytes}) r += {char(v & 0xFF), char(v >> 8)};
    for (int k = 0; k < 4 * rowBytes * h; k++) r += char(k * 37 + w);
    return r;
}

TEST_F(Picconv, ListReadsEveryRecordOfALongFile) {
    // A file of zeros is a run of empty records; one with records of every
    // kind ends inside its last.
    { std::ofstream(path("ZERO.DAT"), std::ios::binary) << std::string(4096, '\0'); }
    std::string zeros;
    // A zero length field is a record of no bytes, so 4,096 zeros are 1,024 records. They are
    // listed as such and are not a fault: the exit code is 0.
    for (int k = 0; k < 1024; k++) zeros += std::to_string(k) + ": 0 bytes, not a picture that can be drawn\n";
    Output o = runOut("list " + path("ZERO.DAT"));
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(o.out == zeros) << o.out.substr(0, 200);

    ASSERT_TRUE(writePng(path("a.png"), pattern(9, 3, SIXTEEN)));
    std::string expect, mix;
    for (int k = 0; k < 120; k++) {
        // Sizes repeat after 3 records and offsets after 8, so the 120 records hold all pairs of
        // the two. A width of 9 takes 2 bytes a row at any offset and 17 takes 3, so both kinds
        // come to 32 bytes, and the lines differ in their other numbers.
        bool a = k % 3 != 2;
        int w = a ? 9 : 17, h = a ? 3 : 2, rowBytes = (k % 8 + w - 1) / 8 + 1;
        mix += pictureRecord(w, h, k % 8);
        expect += std::to_string(k) + ": " + std::to_string(8 + 4 * rowBytes * h) + " bytes, " + std::to_string(w) + " x " +
                  std::to_string(h) + ", bit offset " + std::to_string(k % 8) + ", " + std::to_string(rowBytes) +
                  " bytes a row\n";
    }
    { std::ofstream(path("MIX.DAT"), std::ios::binary) << mix << std::string("\x05\0\0\0abcde", 9); }
    // Record 120 is complete but has 5 bytes, too few for the 8-byte header, so it is listed as
    // one that cannot be drawn. The length of 9 with a single byte after it is what the file ends
    // inside of, and no line is printed for that.
    expect += "120: 5 bytes, not a picture that can be drawn\n";
    { std::ofstream(path("MIX.DAT"), std::ios::binary | std::ios::app) << std::string("\x09\0\0\0\1", 5); }
    o = runOut("list " + path("MIX.DAT"));
    EXPECT_EQ(o.code, 1);
    // Compared within EXPECT_TRUE so that a failure prints the first 200 characters and not two
    // long texts.
    EXPECT_TRUE(o.out == expect) << o.out.substr(0, 200);
    EXPECT_NE(o.err.find("ends inside a record"), std::string::npos) << o.err;
    // And records are added after the last of them.
    ASSERT_EQ(run("add " + path("ZERO.DAT") + " " + path("a.png")), 0);
    // The empty records keep their places in the count, so the added picture is number 1024.
    EXPECT_EQ(runOut("list " + path("ZERO.DAT")).out, zeros + "1024: 32 bytes, 9 x 3, bit offset 0, 2 bytes a row\n");
}

// A picture record and palette record as the converter writes them, made
// here by hand: an 8 x 1 picture of colours 0 to 7 or 8 to 15.
std::vector<uint8_t> eightPixelRecord(int firstColour) {
    // Length 12, the header and one byte for each of four planes; then width 8, height 1, offset 0
    // and 1 byte a row.
    std::vector<uint8_t> r = {12, 0, 0, 0, 8, 0, 1, 0, 0, 0, 1, 0};
    // Planes from 3 down, the leftmost pixel in the top bit. Colours 8 to 15 give FF, 0F, 33, 55;
    // colours 0 to 7 give 00 in the first and the same in the rest.
    for (int p = 3; p >= 0; p--) {
        uint8_t row = 0;
        for (int x = 0; x < 8; x++)
            if ((firstColour + x) >> p & 1) row |= uint8_t(0x80 >> x);
        r.push_back(row);
    }
    return r;
}

// Fills up with black to sixteen colours and leaves out what is beyond them, so the result is 48
// bytes for a list of any length.
std::vector<uint8_t> paletteRecord(const std::vector<Rgb>& pal) {
    std::vector<uint8_t> r;
    for (size_t i = 0; i < 16; i++) {
        Rgb c = i < pal.size() ? pal[i] : Rgb{0, 0, 0};
        r.insert(r.end(), {c.r, c.g, c.b});
    }
    return r;
}

TEST_F(Picconv, WarnsWhenColourFifteenOfAPaletteItWritesIsDark) {
    // Colour 15 is the player's text colour.
    std::vector<Rgb> dark = SIXTEEN;
    // 16, 32 and 48 with the weights 299, 587 and 114 come to 29,040, which divided by 1000 is the
    // brightness 29 that the warning names.
    dark[15] = {0x10, 0x20, 0x30};
    std::vector<Rgb> light = SIXTEEN;
    std::swap(light[9], light[15]);  // 250, 250, 250 to 15
    std::vector<uint8_t> low = {0, 1, 2, 3, 4, 5, 6, 7}, high = {8, 9, 10, 11, 12, 13, 14, 15};
    ASSERT_TRUE(writeIndexedPng(path("dark.png"), 8, 1, high, dark));
    ASSERT_TRUE(writeIndexedPng(path("light.png"), 8, 1, high, light));
    // Eight colours leave entries 8 to 15 black. The dark colour 15 then comes from the filling
    // and not from the picture, and the warning says so.
    ASSERT_TRUE(writeIndexedPng(path("few.png"), 8, 1, low, std::vector<Rgb>(SIXTEEN.begin(), SIXTEEN.begin() + 8)));
    std::vector<Rgb> byLight = dark;
    std::swap(byLight[9], byLight[15]);
    const std::string hint =
        ": the player writes text in colour 15, and it will hardly show; to make a light colour colour 15, convert "
        "with --palette ORDER.png, a PNG whose 16th colour is that light one (an indexed PNG's palette in its order, "
        "else its colours in the order they first appear)\n";
    // The file names stand bare and are given their folder in the loop. An empty `dat` or `pal`
    // means that the command must not produce that file.
    struct Case {
        std::string args, said;
        std::vector<uint8_t> dat, pal;
    } cases[] = {
        {"add P.DAT dark.png --pal P.PAL",
         "picconv: warning: P.PAL: colour 15 is 102030, brightness 29 of 255" + hint, eightPixelRecord(8),
         paletteRecord(dark)},
        {"add P.DAT few.png --pal P.PAL",
         "picconv: warning: P.PAL: colour 15 is 000000, brightness 0 of 255 (the picture has 8 colours, so colours "
         "8 to 15 are black)" + hint,
         eightPixelRecord(0), paletteRecord(std::vector<Rgb>(SIXTEEN.begin(), SIXTEEN.begin() + 8))},
        {"palette P.PAL dark.png", "picconv: warning: P.PAL: colour 15 is 102030, brightness 29 of 255" + hint, {},
         paletteRecord(dark)},
        // A light colour 15, or no palette written: nothing said.
        {"add P.DAT light.png --pal P.PAL", "", eightPixelRecord(8), paletteRecord(light)},
        {"add P.DAT dark.png", "", eightPixelRecord(8), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(path("P.DAT"));
        fs::remove(path("P.PAL"));
        std::string args = c.args;
        // Names are looked for with a space in front. Once replaced, a name follows a slash, so
        // the inner loop does not find it again and comes to an end.
        for (const char* n : {"P.DAT", "P.PAL", "dark.png", "light.png", "few.png"})
            for (size_t at; (at = args.find(std::string(" ") + n)) != std::string::npos;)
                args.replace(at + 1, std::strlen(n), path(n));
        std::string said = c.said;
        // Just the first P.PAL, the one the warning is about, gets its folder.
        if (!said.empty()) said.replace(said.find("P.PAL"), 5, path("P.PAL"));
        Output o = runOut(args);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.err, said);
        EXPECT_EQ(fileBytes(path("P.DAT")), c.dat);
        EXPECT_EQ(fileBytes(path("P.PAL")), c.pal);
    }
    // A full screen, and the same picture with its colours put in order.
    std::vector<uint8_t> idx(640 * 480);
    // Runs of seven pixels that go through all sixteen indices, colour 15 among them.
    for (size_t i = 0; i < idx.size(); i++) idx[i] = uint8_t(i / 7 % 16);
    ASSERT_TRUE(writeIndexedPng(path("full.png"), 640, 480, idx, dark));
    Output o = runOut("screen " + path("S.DAT") + " " + path("full.png") + " --pal " + path("S.PAL"));
    EXPECT_EQ(o.code, 0);
    // The new palette file holds the colours twice, yet there is one warning, not one for each
    // record.
    EXPECT_EQ(o.err, "picconv: warning: " + path("S.PAL") + ": colour 15 is 102030, brightness 29 of 255" + hint);
    std::vector<uint8_t> pal = paletteRecord(dark);
    pal.insert(pal.end(), pal.begin(), pal.end());
    EXPECT_EQ(fileBytes(path("S.PAL")), pal);
    // A row of sixteen pixels whose palette is the dark one with entries 9 and 15 changed over. It
    // does what the hint advises: the light colour is the 16th, so the same picture then converts
    // with no warning.
    ASSERT_TRUE(writeIndexedPng(path("order.png"), 16, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, byLight));
    fs::remove(path("S.DAT"));
    fs::remove(path("S.PAL"));
    o = runOut("screen " + path("S.DAT") + " " + path("full.png") + " --pal " + path("S.PAL") + " --palette " +
               path("order.png"));
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(fileBytes(path("S.PAL")).size(), 96u);
}

// The player's reader draws what the converter wrote.
class PicconvAndReader : public Picconv {
protected:
    // The player gets the test's folder as the place of its files. The fill with colour 0 gives
    // the screen a known state, so that pixels beside a picture can be checked for having been
    // left alone.
    void startPlayer() {
        gfx::start(gfx::Screen::Vga480, 16u << 20, dir.string());
        hsolidbarpxy(0, 0, 639, 479, 0);
    }
    // The player's calls take names as bytes they may write to, so this needs a named string that
    // lives until the call is over; a temporary or constant one does not fit the parameter.
    static uint8_t* str(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }
    // Colour index of each of SIXTEEN, as the palette record gives it.
    std::vector<int> indexOf(const std::string& palfile, int record) {
        // Gives -1 for a colour the record does not have, and the last place for one that it has
        // twice. The record must be in the file, as the bytes are read without a check.
        std::vector<uint8_t> p = fileBytes(path(palfile));
        std::vector<int> idx;
        for (Rgb c : SIXTEEN) {
            int found = -1;
            for (int i = 0; i < 16; i++)
                if (Rgb{p[48 * record + 3 * i], p[48 * record + 3 * i + 1], p[48 * record + 3 * i + 2]} == c) found = i;
            idx.push_back(found);
        }
        return idx;
    }
    // Goes from a colour of the source picture to the index expected on screen: its place in
    // SIXTEEN, then through the table from indexOf. -1 says that the colour is unknown or not in
    // the palette.
    int colourIndex(Rgb c, const std::vector<int>& idx) {
        for (size_t k = 0; k < SIXTEEN.size(); k++)
            if (SIXTEEN[k] == c) return idx[k];
        return -1;
    }
};

TEST_F(PicconvAndReader, AgreeOnPicturesOfEveryBitOffset) {
    Picture pic = pattern(13, 7, SIXTEEN);
    ASSERT_TRUE(writePng(path("in.png"), pic));
    for (int b = 0; b < 8; b++)
        ASSERT_EQ(run("add " + path("PICS.DAT") + " " + path("in.png") + " --offset " + std::to_string(b) +
                      " --pal " + path("PICS.PAL")),
                  0);
    startPlayer();
    // Record 0 can stand for all eight, as the same picture was converted each time and the bit
    // offset does not affect the palette.
    std::vector<int> idx = indexOf("PICS.PAL", 0);
    // The positions are 4, 3 and 2 modulo 8, so the bits of a record have to be shifted by
    // differing amounts to reach their place. Rows 10 apart leave 3 free between pictures of 7
    // rows.
    for (int b = 0; b < 8; b++)
        for (int x : {100, 203, 306}) {
            SCOPED_TRACE("offset " + std::to_string(b) + " at " + std::to_string(x));
            // The files were made as PICS.DAT and PICS.PAL; the reader has to find them by a name
            // in lower case and with a space at the end.
            std::string name = "pics.dat ", pal = "PICS.PAL ";
            PutGDF(int16_t(x), int16_t(40 + 10 * b), str(name), uint8_t(b), str(pal), uint8_t(b));
            for (int y = 0; y < 7; y++)
                for (int c = 0; c < 13; c++)
                    ASSERT_EQ(pc::vga().pixel(x + c, 40 + 10 * b + y), colourIndex(pic.at(c, y), idx)) << c << "," << y;
            // The columns just outside must still be 0: the unused bits before the offset and
            // after the last pixel are not to be drawn.
            EXPECT_EQ(pc::vga().pixel(x - 1, 40 + 10 * b), 0);
            EXPECT_EQ(pc::vga().pixel(x + 13, 40 + 10 * b), 0);
            // The palette's colours reach the registers the colours show through.
            std::vector<uint8_t> p = fileBytes(path("PICS.PAL"));
            for (int i = 0; i < 16; i++) {
                // A colour index leads through hgetpalette to a DAC register, and that holds six
                // bits a component, so the file's 250 becomes 62.
                const uint8_t* d = pc::vga().dac(hgetpalette(int16_t(i)));
                EXPECT_EQ(d[0], p[48 * b + 3 * i] >> 2);
                EXPECT_EQ(d[1], p[48 * b + 3 * i + 1] >> 2);
                EXPECT_EQ(d[2], p[48 * b + 3 * i + 2] >> 2);
            }
        }
}

TEST_F(PicconvAndReader, AgreeOnAFullScreen) {
    Picture pic{640, 480, {}};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) pic.px.push_back(SIXTEEN[size_t((x / 9 + y / 5 + (x ^ y) % 3) % 16)]);
    ASSERT_TRUE(writePng(path("in.png"), pic));
    // One black pixel gives a palette that differs from the picture's. Writing it first makes it
    // record 0 and sends the screen's palette to record 1, so a reader that took record 0 would
    // show wrong colours.
    ASSERT_TRUE(writePng(path("dark.png"), Picture{1, 1, {Rgb{0, 0, 0}}}));
    // The full-screen call reads palette record 1: record 0 is another.
    ASSERT_EQ(run("palette " + path("SCENE.PAL") + " " + path("dark.png")), 0);
    ASSERT_EQ(run("screen " + path("SCENE.DAT") + " " + path("in.png") + " --pal " + path("SCENE.PAL")), 0);
    startPlayer();
    std::string name = "SCENE.DAT", pal = "SCENE.PAL";
    SPutGDF(str(name), str(pal));
    std::vector<int> idx = indexOf("SCENE.PAL", 1);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) ASSERT_EQ(pc::vga().pixel(x, y), colourIndex(pic.at(x, y), idx)) << x << "," << y;
    std::vector<uint8_t> p = fileBytes(path("SCENE.PAL"));
    // Record 1 starts at byte 48.
    for (int i = 0; i < 16; i++) EXPECT_EQ(pc::vga().dac(hgetpalette(int16_t(i)))[0], p[48 + 3 * i] >> 2);
}

TEST_F(PicconvAndReader, FullScreenPaletteOfANewFileShowsThroughSpi) {
    Picture pic{640, 480, {}};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) pic.px.push_back(SIXTEEN[size_t((x / 20 + y / 15) % 16)]);
    ASSERT_TRUE(writePng(path("full.png"), pic));
    ASSERT_EQ(run("screen " + path("FULL.DAT") + " " + path("full.png") + " --pal " + path("FULL.PAL")), 0);
    // This goes the whole way: a script becomes a story file, and the player's main loop draws the
    // picture from the story line, where the tests above call the drawing functions themselves.
    storywriter::Written w = storywriter::writeScript("SPI FULL.DAT FULL.PAL\nEND\n");
    ASSERT_TRUE(w.problems.empty());
    { std::ofstream(path("SHOW.KIB"), std::ios::binary) << w.story; }
    startPlayer();
    std::string story = "SHOW";
    // The name has no extension, though the file is SHOW.KIB. The END in the script is what lets
    // the loop come back.
    MainLoop(str(story));
    // Every pixel shows the colour of the picture, as far as the DAC's six
    // bits a component carry it.
    auto six = [](uint32_t rgb) { return std::array<int, 3>{int(rgb >> 18 & 63), int(rgb >> 10 & 63), int(rgb >> 2 & 63)}; };
    // A sample of the pixels is enough, as the steps are smaller than the 20 x 15 blocks of one
    // colour, so no block is missed.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 5) {
            Rgb c = pic.at(x, y);
            ASSERT_EQ(six(pc::vga().rgb(x, y)), (std::array<int, 3>{c.r >> 2, c.g >> 2, c.b >> 2})) << x << "," << y;
        }
    for (int i = 0; i < 16; i++) {
        const uint8_t* d = pc::vga().dac(hgetpalette(int16_t(i)));
        EXPECT_EQ((std::array<int, 3>{d[0], d[1], d[2]}), (std::array<int, 3>{SIXTEEN[i].r >> 2, SIXTEEN[i].g >> 2, SIXTEEN[i].b >> 2}));
    }
}

}  // namespace

TEST_F(Picconv, WarnsWhenAFileItWritesHasNoDosName) {
    std::vector<Rgb> light = SIXTEEN;
    // Makes colour 15 light, so that the warning about dark text does not mix with the ones
    // compared here in full.
    std::swap(light[9], light[15]);
    ASSERT_TRUE(writeIndexedPng(path("light.png"), 8, 1, {8, 9, 10, 11, 12, 13, 14, 15}, light));
    const std::string rule = ": not a DOS name (at most 8 characters, a dot and 3): a story line names its files by "
                             "DOS names\n";
    // The names fail by a base of more than 8 characters, by a plus sign or by an extension of
    // more than 3. Small letters, underscore, hyphen and tilde are accepted.
    struct Case {
        std::string args;
        std::vector<std::string> named;  // the files said, in order
    } cases[] = {
        {"add BACKGROUND.DAT light.png --pal BACKGROUND.PAL", {"BACKGROUND.DAT", "BACKGROUND.PAL"}},
        {"add FACE+1.DAT light.png --pal FACE.PALETTE", {"FACE+1.DAT", "FACE.PALETTE"}},
        {"palette LONGPALETTE.PAL light.png", {"LONGPALETTE.PAL"}},
        {"add face.dat light.png --pal A_B-C~1.PAL", {}},
        {"palette P.PAL light.png", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The command and options as they stand, the files in the test's folder.
        std::string args;
        std::istringstream in(c.args);
        // The first word is the command and a word starting with a hyphen is an option; the others
        // are taken as file names and given their folder.
        for (std::string w; in >> w;) args += (args.empty() || w[0] == '-' ? w : path(w)) + " ";
        Output o = runOut(args);
        // A name of this kind is a warning and no fault: the files are still written. When both
        // are named, the picture file comes first.
        EXPECT_EQ(o.code, 0);
        std::string said;
        for (const std::string& n : c.named) said += "picconv: warning: " + path(n) + rule;
        EXPECT_EQ(o.err, said);
    }
}
