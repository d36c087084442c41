/*
 * Draws composed syllables and Unifont's glyphs side by side into an RGB buffer and saves it
 * through libpng. writeContactSheet() counts the KS X 1001 syllables to size the image, then
 * paints pair after pair on white. writePng() does the file work and returns false on failure.
 */
#include "sheet.h"

#include <png.h>

#include <cstdio>

namespace {

constexpr int kScale = 2, kPerRow = 25;
constexpr int kPairWidth = 2 * 16 + 3 + 6, kPairHeight = 16 + 4;   // in glyph pixels

bool writePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, where setjmp then returns nonzero, so one branch
    // cleans up after failed set-up and failed writing alike. Testing info first keeps png_jmpbuf
    // away from a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the file until it is closed, so fclose has the last word.
    return std::fclose(f) == 0;
}

}  // namespace

bool writeContactSheet(const std::string& path, const JamoFont& font, const std::vector<Syllable>& syllables) {
    int count = 0;
    for (const Syllable& s : syllables) count += s.ks;
    // Rounds up: 26 pairs need 2 rows.
    int rows = (count + kPerRow - 1) / kPerRow;
    int width = kPerRow * kPairWidth * kScale, height = rows * kPairHeight * kScale;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 0xFF);
    auto dot = [&](int gx, int gy, uint32_t colour) {
        for (int dy = 0; dy < kScale; ++dy)
            for (int dx = 0; dx < kScale; ++dx) {
                // gx and gy count glyph pixels, each of which becomes a block of kScale by kScale
                // image pixels.
                uint8_t* p = &rgb[(size_t(gy * kScale + dy) * size_t(width) + size_t(gx * kScale + dx)) * 3];
                p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
            }
    };
    int k = 0;
    for (const Syllable& s : syllables) {
        if (!s.ks) continue;
        // Pair 27 stands in column 2 of row 1, at ox = 84 and oy = 22. Within its cell the
        // composed glyph fills columns 2 to 17 and Unifont's 19 to 34.
        int ox = k % kPerRow * kPairWidth + 2, oy = k / kPerRow * kPairHeight + 2;
        ++k;
        Glyph16 g = compose(font, s.initial, s.medial, s.final);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool mine = g.pixel(x, y), theirs = s.glyph.pixel(x, y);
                if (mine != theirs) dot(ox + x, oy + y, mine ? 0xE00000 : 0xFFB0B0);
                else if (mine) dot(ox + x, oy + y, 0x000000);
                if (theirs) dot(ox + 17 + x, oy + y, 0x0030C0);
            }
    }
    return writePng(path, rgb, width, height);
}
