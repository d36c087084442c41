// The picture converter: PNG pictures to picture records and palette
// records, and picture records back to PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A true-colour picture as read from a PNG; alpha is already laid over black.
struct RgbImage {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    // An indexed PNG of at most 16 palette entries: its palette in its own
    // order and the index of every pixel. Empty for any other PNG.
    std::vector<Rgb> pngPalette;
    std::vector<uint8_t> pngIndex;
};

// A picture in at most 16 colours.
struct Indexed {
    int w = 0, h = 0;
    std::vector<uint8_t> px;     // colour 0-15 per pixel, rows top to bottom
    std::array<Rgb, 16> pal{};   // the palette record's entries
};

constexpr int MAXWIDTH = 640;
constexpr int MAXHEIGHT = 480;

// png.cpp
bool readPng(const std::string& path, RgbImage& out, std::string& err);
bool writePng(const std::string& path, const Indexed& pic, std::string& err);

// colours.cpp
// The colours of a picture that has at most 16 of them: the palette of an
// indexed PNG of at most 16 entries as it stands, else the colours in order
// of first appearance. False when there are more.
bool exactColours(const RgbImage& img, std::vector<Rgb>& colours);
// Reduces img to 16 colours. With a fixed palette (1-16 colours) every pixel
// takes one of those; without one the colours are the picture's own when it
// has 16 or fewer, else chosen by the quantizer. dither spreads the error of
// the colours that are not exact.
bool toIndexed(const RgbImage& img, const std::vector<Rgb>* fixed, bool dither, Indexed& out,
               std::string& err);

// record.cpp
// The screen image (header and body) of pic at bit offset b (0-7).
std::vector<uint8_t> encodeImage(const Indexed& pic, int b);
// The screen image of a part of pic: rows y0 .. y0 + h - 1, all columns.
std::vector<uint8_t> encodeBand(const Indexed& pic, int y0, int h, int b);
// The pixels of a drawable screen image; false when it is not drawable.
bool decodeImage(const std::vector<uint8_t>& img, Indexed& out);
// Appends one record (length field and image) to a picture file.
bool appendRecord(const std::string& path, const std::vector<uint8_t>& img, std::string& err);
// Appends one 48-byte palette record.
bool appendPalette(const std::string& path, const std::array<Rgb, 16>& pal, std::string& err);
// Reads record num of a picture file; false with a reason when it cannot be
// read whole.
bool readRecord(const std::string& path, uint32_t num, std::vector<uint8_t>& img, std::string& err);
// Reads palette record num of a palette record file.
bool readPalette(const std::string& path, uint32_t num, std::array<Rgb, 16>& pal, std::string& err);
// The number of whole records in a picture file, with their lengths.
std::vector<uint32_t> recordLengths(const std::string& path, bool& whole);
// The 16 colours the screen shows before any palette is set.
std::array<Rgb, 16> standardPalette();

// How a full screen is cut into the four bands that the full-screen picture
// call reads: band i starts at row bandTop(i) and every band has bandRows()
// rows, so that the bands cover all 480 rows and none is longer than band 0.
int bandTop(int i);
int bandRows();
