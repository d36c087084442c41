// PNG screenshots through libpng.
#include "host/pngshot.h"

#include "pc/devices.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace host {

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail("cannot be created");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return fail("out of memory");
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return fail("write failed");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* p = pixels + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uint8_t(p[x] >> 16);
            row[3 * x + 1] = uint8_t(p[x] >> 8);
            row[3 * x + 2] = uint8_t(p[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) return fail("write failed");
    return true;
}

bool saveScreen(const std::string& path, std::string* error) {
    pc::Vga& v = pc::vga();
    std::vector<uint32_t> frame(size_t(v.width()) * v.height());
    v.frame(frame.data());
    return writePng(path, frame.data(), v.width(), v.height(), error);
}

}  // namespace host
