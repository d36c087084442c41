// Pictures and palettes from picture files and palette record files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "hangul/gfxscreen.h"
#include "screenutil/gdfrecord.h"
#include "screenutil/keyscript.h"
#include "screenutil/screenutil.h"

namespace fs = std::filesystem;

namespace {

using namespace gfx;
using Colour = std::function<int(int, int)>;
using Bytes = std::vector<uint8_t>;

// A screen image of w x h pixels at bit offset b, bytes per row B (the
// fewest when 0), written here bit by bit so that it does not share code
// with the driver that draws it.
Bytes image(int w, int h, int b, const Colour& colour, int B = 0) {
    // The row must hold b unused bits and then w pixels, rounded up to whole bytes. For w = 9 and
    // b = 7 that is (7 + 9 - 1) / 8 + 1 = 2 bytes.
    if (B == 0) B = (b + w - 1) / 8 + 1;
    Bytes img(8 + 4 * size_t(B) * h, 0);
    auto put16 = [&](size_t at, int v) {
        img[at] = uint8_t(v);
        img[at + 1] = uint8_t(v >> 8);
    };
    // The 8-byte header is four 16-bit words, low byte first: width, height, bit offset, bytes per
    // row. The broken-file cases patch single bytes of it by position, so the order must stay.
    put16(0, w);
    put16(2, h);
    put16(4, b);
    put16(6, B);
    // Plane 3 comes first in the file and plane 0 last, each plane complete with its h rows before
    // the next begins. Within a byte the leftmost pixel is the highest bit, so x = 0 with b = 3
    // sets 80h >> 3 = 10h.
    for (int p = 3; p >= 0; p--)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (colour(x, y) >> p & 1)
                    img[8 + size_t(3 - p) * B * h + size_t(y) * B + (b + x) / 8] |= uint8_t(0x80 >> ((b + x) % 8));
    return img;
}

// Puts the 4-byte length, low byte first, in front of the image. The length is a separate argument
// so that a test can write one that disagrees with the bytes that follow.
Bytes record(const Bytes& img, uint32_t len) {
    Bytes r = {uint8_t(len), uint8_t(len >> 8), uint8_t(len >> 16), uint8_t(len >> 24)};
    r.insert(r.end(), img.begin(), img.end());
    return r;
}
Bytes record(const Bytes& img) { return record(img, uint32_t(img.size())); }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The sum modulo 16 stays within the 16 colours, and the seed shifts it, so a record drawn in
// place of another shows up as wrong pixels.
Colour pattern(int seed) {
    return [seed](int x, int y) { return (x * 3 + y * 5 + seed + (x ^ y) / 4) % 16; };
}

// Palette record k of a palette file: distinct values for every k and entry.
std::array<uint8_t, 48> paletteRecord(int k) {
    // The sums wrap at 256, so the values use the full 8 bits; withPalette() drops the low two to
    // get what the DAC holds.
    std::array<uint8_t, 48> r{};
    for (int i = 0; i < 48; i++) r[size_t(i)] = uint8_t(k * 7 + i * 5 + 3);
    return r;
}

Bytes paletteFile(int records) {
    Bytes out;
    for (int k = 0; k < records; k++) {
        auto r = paletteRecord(k);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

using Dac = std::array<std::array<uint8_t, 3>, 256>;
Dac dac() {
    Dac d;
    for (int j = 0; j < 256; j++)
        for (int c = 0; c < 3; c++) d[size_t(j)][size_t(c)] = pc::vga().dac(j)[c];
    return d;
}

class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a directory named after itself. It is emptied first, so files left by a
        // run that was broken off cannot be found by this one.
        dir = fs::path(::testing::TempDir()) /
              ("gdfview-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        boot();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Tests call this again to restart with a smaller far heap or with fresh colours. The
    // directory is not touched, so files already written stay. The screen is filled with colour 2,
    // and the snapshots taken last are what later checks compare against.
    void boot(uint32_t farHeap = 16u << 20) {
        start(Screen::Vga480, farHeap, dir.string());
        hsetoutputmode(&_putORfont16);
        hsolidbarpxy(0, 0, 639, 479, 2);
        before = planes();
        colours = dac();
    }
    void file(const std::string& name, const Bytes& bytes) {
        std::ofstream f(dir / name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The calls under test take non-const byte pointers. putgdf() and sputgdf() hold their strings
    // by value, so the pointer is good for the length of the call and the caller's text is not
    // exposed to changes.
    static uint8_t* str(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }
    void putgdf(int x, int y, std::string name, int num, std::string pal, int count) {
        PutGDF(int16_t(x), int16_t(y), str(name), uint8_t(num), str(pal), uint8_t(count));
    }
    void sputgdf(std::string name, const char* pal) {
        std::string p = pal ? pal : "";
        // A null palette name is passed on as null, not as an empty string, since SPutGDF is
        // tested for both a missing name and a given one.
        SPutGDF(str(name), pal ? str(p) : nullptr);
    }

    // What the screen should hold: `before` with the picture drawn at (x, y).
    Planes drawn(const Planes& onto, int x, int y, int w, int h, const Colour& colour) {
        Planes out = onto;
        // Every pixel of the picture replaces what was there, colour 0 included. Parts beyond 640
        // x 480 are dropped.
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++)
                if (x + c < 640 && y + r < 480) out.set(x + c, y + r, colour(c, r));
        return out;
    }

    // The DAC after palette record k was set through the palette registers.
    Dac withPalette(int k) {
        // Starts from the colours at boot, so comparing with the result also proves that the DAC
        // registers outside the 16 in use were left alone. Each colour goes to the register
        // hgetpalette() names, and its 8-bit components lose two bits to fit the DAC's six: 255
        // becomes 63.
        Dac d = colours;
        auto r = paletteRecord(k);
        for (int i = 0; i < 16; i++) {
            int reg = hgetpalette(int16_t(i));
            for (int c = 0; c < 3; c++) d[size_t(reg)][size_t(c)] = uint8_t(r[size_t(3 * i + c)] >> 2);
        }
        return d;
    }

    fs::path dir;
    Planes before;
    Dac colours;
};

TEST_F(Pictures, RecordsAreFoundBySkippingTheOnesBefore) {
    // Record 1 is a 640 x 205 picture: more than 64 KB, drawn whole.
    Bytes r0 = image(20, 10, 3, pattern(0)), r1 = image(640, 205, 0, pattern(1)), r2 = image(1, 1, 7, pattern(2)),
          r3 = image(9, 5, 7, pattern(3));
    // 80 bytes a row x 205 rows x 4 planes + 8 = 65,608 bytes, so a size or an offset kept in 16
    // bits would wrap.
    ASSERT_GT(r1.size(), 65536u);
    file("PIC.DAT", cat({record(r0), record(r1), record(r2), record(r3)}));
    struct {
        int num, x, y, w, h;
    } cases[] = {{3, 100, 50, 9, 5}, {0, 13, 7, 20, 10}, {2, 639, 479, 1, 1}, {1, 0, 100, 640, 205}};
    // The records are asked for out of order, and the name is given in lower case with a trailing
    // blank, which must still find PIC.DAT. The screen is reloaded each time so that one picture
    // cannot hide a fault in the next.
    for (auto c : cases) {
        SCOPED_TRACE("record " + std::to_string(c.num));
        load(before);
        putgdf(c.x, c.y, "pic.dat ", c.num, "NONE", 0);
        EXPECT_TRUE(planes() == drawn(before, c.x, c.y, c.w, c.h, pattern(c.num)));
    }
    EXPECT_EQ(dac(), colours);
}

TEST_F(Pictures, PositionIsRelativeToTheWindow) {
    file("PIC.DAT", record(image(10, 4, 0, pattern(5))));
    window_t saved = _defwin;
    // The window's corner is added to the position: 200 + 8 = 208 and 100 + 6 = 106. _defwin is
    // global, so the old one is put back before the check.
    hsetwindowpxy(&_defwin, 200, 100, 500, 300, 15, 0, nullptr);
    putgdf(8, 6, "PIC.DAT", 0, "none", 0);
    _defwin = saved;
    EXPECT_TRUE(planes() == drawn(before, 208, 106, 10, 4, pattern(5)));
}

TEST_F(Pictures, PaletteRecordReachesTheRegistersItsColoursShowThrough) {
    file("PIC.DAT", record(image(4, 4, 0, pattern(0))));
    file("COL.PAL", paletteFile(256));
    // The count is the number of the palette record, from 0. Record 255 starts at byte 255 x 48 =
    // 12,240 and is the last in the file. The restart brings back the boot colours, which
    // withPalette() builds on.
    for (int count : {0, 1, 255}) {
        SCOPED_TRACE(count);
        boot();
        file("PIC.DAT", record(image(4, 4, 0, pattern(0))));
        putgdf(0, 0, "PIC.DAT", 0, "COL.PAL", count);
        EXPECT_EQ(dac(), withPalette(count));
        EXPECT_EQ(hgetpalette(6), 0x14);   // colour 6 shows through DAC register 14h
    }
    for (int i = 0; i < 16; i++) EXPECT_EQ(_colormap[i], i);
}

TEST_F(Pictures, NoneInAnyCaseLeavesTheColoursAlone) {
    file("PIC.DAT", record(image(4, 4, 0, pattern(0))));
    // The first four letters decide, whatever follows them. The files hold two records, so if one
    // were opened record 1 would load and change the colours.
    for (const char* name : {"NONE", "none", "None ", "NONE.PAL", "nOnE1.PAL"}) {
        SCOPED_TRACE(name);
        file(name, paletteFile(2));   // even when such a file exists
        load(before);
        putgdf(0, 0, "PIC.DAT", 0, name, 1);
        EXPECT_EQ(dac(), colours);
        EXPECT_TRUE(planes() == drawn(before, 0, 0, 4, 4, pattern(0)));
    }
}

TEST_F(Pictures, PaletteThatCannotBeReadWholeChangesNothing) {
    file("PIC.DAT", record(image(4, 4, 0, pattern(0))));
    file("SHORT.PAL", Bytes(50, 0x77));
    file("NON", paletteFile(1));
    // Of SHORT.PAL's 50 bytes record 0 takes 48, so record 1 has only 2 bytes left, and record 9
    // would start at 432, past the end.
    for (auto [name, count] : {std::pair{"MISSING.PAL", 0}, std::pair{"SHORT.PAL", 1}, std::pair{"SHORT.PAL", 9}}) {
        SCOPED_TRACE(name);
        putgdf(0, 0, "PIC.DAT", 0, name, count);
        EXPECT_EQ(dac(), colours);
    }
    putgdf(0, 0, "PIC.DAT", 0, "NON", 0);   // not "NONE": an ordinary file
    EXPECT_EQ(dac(), withPalette(0));
}

TEST_F(Pictures, BrokenPictureFilesDrawNothingAndSayNothing) {
    // 16 pixels at bit offset 2 need 3 bytes a row, so the image is 8 + 4 x 3 x 8 = 104 bytes. The
    // cases below depend on it: 2 bytes per row are too few, and a height of 9 would need 116
    // bytes.
    Bytes good = image(16, 8, 2, pattern(0));
    Bytes whole = record(good);
    Bytes cut(whole.begin(), whole.end() - 1);
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    struct {
        const char* name;
        Bytes bytes;
        int num;
    } cases[] = {
        {"empty file", {}, 0},
        {"length cut short", {0x10, 0x00}, 0},
        {"fewer records than asked", cat({record(good), record(good)}), 2},
        {"length field of the wanted record cut", cat({record(good), Bytes{1, 2, 3}}), 1},
        {"record longer than the file", cut, 0},
        {"huge length", cat({record(good, 0xFFFFFFF0u)}), 0},
        {"huge length skipped", cat({record(good, 0x80000000u), record(good)}), 1},
        {"length below a header", record(Bytes(6, 0), 6), 0},
        {"width 0", record(with(0, 0)), 0},
        {"negative height", record(with(3, 0x80)), 0},
        {"bit offset 8", record(with(4, 8)), 0},
        {"too few bytes per row", record(with(6, 2)), 0},
        {"planes past the record", record(with(2, 9)), 0},
        {"header says 16 bit offset", record(with(5, 1)), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        file("BAD.DAT", c.bytes);
        load(before);
        // A notice would wait for a key, take this Enter and leave a shot behind. An empty list of
        // shots therefore shows that none came up, and the script keeps a wrong notice from
        // hanging the test.
        KeyScript keys({KEY_ENTER});
        putgdf(20, 20, "BAD.DAT", c.num, "NONE", 0);
        EXPECT_TRUE(planes() == before);
        EXPECT_TRUE(keys.shots.empty()) << "a notice was shown";
    }
    KeyScript keys({KEY_ENTER});
    putgdf(20, 20, "NOFILE.DAT", 0, "NONE", 0);
    EXPECT_TRUE(planes() == before);
    EXPECT_TRUE(keys.shots.empty());
}

TEST_F(Pictures, NoMemoryShowsTheNoticeAndDrawsNothing) {
    // The 22,408-byte picture cannot fit in a far heap of 20,000. The palette must be set all the
    // same.
    boot(20000);
    file("BIG.DAT", record(image(640, 70, 0, pattern(1))));   // 22,408 bytes
    file("COL.PAL", paletteFile(3));
    KeyScript keys({KEY_SPACE});
    putgdf(0, 0, "BIG.DAT", 0, "COL.PAL", 2);
    ASSERT_EQ(keys.shots.size(), 1u);
    // The notice box while it waited, with its text in colour 4.
    const Planes& s = keys.shots[0];
    EXPECT_EQ(s.pixel(144, 160), 7);
    EXPECT_EQ(s.pixel(496, 208), 7);
    // Counts pixels of colour 4 in a strip of 24 cells by 16 rows. The limit is loose so that it
    // does not depend on the exact letter shapes.
    int text = 0;
    for (int y = 176; y < 192; y++)
        for (int x = 224; x < 224 + 24 * 8; x++) text += s.pixel(x, y) == 4;
    EXPECT_GT(text, 100);
    // Afterwards the screen as it was; the colours stay set.
    EXPECT_TRUE(planes() == before);
    EXPECT_EQ(dac(), withPalette(2));
}

// Four bands of a full screen, each 640 x rows, patterns 10 + i.
Bytes screenFile(std::array<int, 4> rows) {
    Bytes out;
    for (int i = 0; i < 4; i++) out = cat({out, record(image(640, rows[size_t(i)], 0, pattern(10 + i)))});
    return out;
}

TEST_F(Pictures, FullScreenIsFourBandsEvery119Rows) {
    file("SCR.DAT", screenFile({120, 120, 120, 120}));
    file("SCR.PAL", paletteFile(2));
    sputgdf("SCR.DAT ", "scr.pal ");
    Planes want = before;
    // Bands of 120 rows placed 119 apart share one row, and the later band wins there, so the loop
    // must run in file order. The last covers rows 357 to 476.
    for (int i = 0; i < 4; i++) want = drawn(want, 0, 119 * i, 640, 120, pattern(10 + i));
    EXPECT_TRUE(planes() == want);
    EXPECT_EQ(pc::vga().pixel(5, 477), 2);   // the last three rows are not reached
    EXPECT_EQ(dac(), withPalette(1));        // always palette record 1
}

TEST_F(Pictures, FullScreenWithoutPaletteAndWithTheNameNone) {
    // With 123 rows the last band ends at 357 + 123 = 480, the bottom of the screen, and
    // neighbours overlap by four rows.
    file("SCR.DAT", screenFile({123, 123, 123, 123}));
    sputgdf("SCR.DAT", nullptr);
    Planes want = before;
    for (int i = 0; i < 4; i++) want = drawn(want, 0, 119 * i, 640, 123, pattern(10 + i));
    EXPECT_TRUE(planes() == want);
    EXPECT_EQ(dac(), colours);
    // Here "NONE" is the name of a file like any other.
    file("NONE", paletteFile(2));
    sputgdf("SCR.DAT", "NONE");
    EXPECT_EQ(dac(), withPalette(1));
}

TEST_F(Pictures, FullScreenBandLongerThanTheFirstIsPassedOver) {
    // The third band has 130 rows against 100 in the first. It is left out, but the fourth is
    // still found after it and keeps its own place at row 357.
    file("SCR.DAT", screenFile({100, 100, 130, 100}));
    sputgdf("SCR.DAT", nullptr);
    Planes want = before;
    for (int i : {0, 1, 3}) want = drawn(want, 0, 119 * i, 640, 100, pattern(10 + i));
    EXPECT_TRUE(planes() == want);
}

TEST_F(Pictures, FullScreenCutShortDrawsTheWholeBandsOnly) {
    Bytes f = screenFile({120, 120, 120, 120});
    // A band's record is 4 + 8 + 38,400 = 38,412 bytes, so half the file is exactly two records
    // and 100 bytes of the third remain.
    f.resize(f.size() / 2 + 100);   // two bands and a piece of the third
    file("SCR.DAT", f);
    sputgdf("SCR.DAT", nullptr);
    Planes want = before;
    for (int i : {0, 1}) want = drawn(want, 0, 119 * i, 640, 120, pattern(10 + i));
    EXPECT_TRUE(planes() == want);
}

TEST_F(Pictures, FullScreenNamesThatDoNotFitNameNoFile) {
    // ABCDEFGH.DAT exists too, so a long name shortened to eight letters would find a picture and
    // be noticed.
    Bytes f = screenFile({120, 120, 120, 120});
    file("ABCDEFGHI.DAT", f);
    file("ABCDEFGH.DAT", f);
    file("LONGNAME1.PAL", paletteFile(2));
    sputgdf("ABCDEFGHI.DAT", "LONGNAME1.PAL");   // 13 characters each
    EXPECT_TRUE(planes() == before);
    EXPECT_EQ(dac(), colours);
    sputgdf("ABCDEFGH.DAT ", nullptr);   // 12 and the blank of a script word
    EXPECT_FALSE(planes() == before);
}

TEST_F(Pictures, FullScreenWithoutMemoryDrawsNothingAndSaysNothing) {
    // One band is larger than the whole far heap. Unlike PutGDF, SPutGDF shows no notice here, yet
    // the palette is still set.
    boot(30000);
    file("SCR.DAT", screenFile({120, 120, 120, 120}));   // 38,408 bytes a band
    file("SCR.PAL", paletteFile(2));
    KeyScript keys({KEY_ENTER});
    sputgdf("SCR.DAT", "SCR.PAL");
    EXPECT_TRUE(planes() == before);
    EXPECT_TRUE(keys.shots.empty());
    EXPECT_EQ(dac(), withPalette(1));
}

}  // namespace
