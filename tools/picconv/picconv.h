// The picture converter: PNG pictures to picture records and palette
// records, and picture records back to PNG.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/safewrite/safewrite.h"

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
    int colours = 16;            // how many of them the picture has; the rest are black
};

constexpr int MAXWIDTH = 640;
constexpr int MAXHEIGHT = 480;

// files.cpp
// A file opened for reading; the messages name the file.
struct InFile {
    FILE* fp = nullptr;
    ~InFile();
    bool open(const std::string& path, std::string& err);
    bool read(void* buf, size_t n, const std::string& path, std::string& err);
};
// The size of a file about to be added to: 0 when it is not there or is a
// device; false for a folder.
bool existingSize(const std::string& path, uint64_t& size, bool& regular, std::string& err);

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
// Makes in `out` the new picture file: the old one's records with these
// records (length field and image) after them. It takes the old file's
// place at safewrite::install(); until then, and on a fault, the old file
// stays as it is.
bool appendRecords(safewrite::Replacement& out, const std::string& path, const std::vector<std::vector<uint8_t>>& imgs,
                   std::string& err);
// Makes in `out` the new palette file: the old one with palette records
// from record `first` on, over those there are and after them.
bool writePalettes(safewrite::Replacement& out, const std::string& path, uint32_t first,
                   const std::vector<std::array<Rgb, 16>>& pals, std::string& err);
// The number of records of a file that records are about to be added to: 0
// when it is not there; false when records added could not be found again.
bool pictureCount(const std::string& path, uint32_t& count, std::string& err);
bool paletteCount(const std::string& path, uint32_t& count, std::string& err);
// Reads record num of a picture file; false with a reason when it cannot be
// read whole.
bool readRecord(const std::string& path, uint32_t num, std::vector<uint8_t>& img, std::string& err);
// Reads palette record num of a palette record file.
bool readPalette(const std::string& path, uint32_t num, std::array<Rgb, 16>& pal, std::string& err);
// Every whole palette record of a file; whole is false when it ends inside one.
bool readPalettes(const std::string& path, std::vector<std::array<Rgb, 16>>& pals, bool& whole, std::string& err);
// Where each whole record of a picture file is, read in one pass over the
// length fields; whole is false when the file ends inside a record. The
// messages name the file by path.
struct RecordPlace {
    uint64_t at;      // the record's first byte, after its length field
    uint32_t length;
};
bool recordTable(FILE* fp, const std::string& path, std::vector<RecordPlace>& table, bool& whole, std::string& err);
bool recordTable(const std::string& path, std::vector<RecordPlace>& table, bool& whole, std::string& err);
// Reads the record at a place of the table from the open picture file;
// false when it cannot be read whole.
bool readRecordAt(FILE* fp, const RecordPlace& place, std::vector<uint8_t>& img);
// The 16 colours the screen shows before any palette is set.
std::array<Rgb, 16> standardPalette();

// How a full screen is cut into the four bands that the full-screen picture
// call reads: band i starts at row bandTop(i) and every band has bandRows()
// rows, so that the bands cover all 480 rows and none is longer than band 0.
int bandTop(int i);
int bandRows();
