// PNG screenshots through libpng.
#include "host/pngshot.h"

#include "pc/devices.h"
#include "tools/safewrite/safewrite.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

namespace {

// libpng's own handler would write its message to standard error; the
// caller says what went wrong instead, from the errno of the failed write.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    *static_cast<int*>(png_get_error_ptr(png)) = errno ? errno : EIO;
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Writes the image to an open stream; 0, or the errno of what went wrong.
int writeImage(FILE* f, const uint32_t* pixels, int width, int height) {
    int why = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return ENOMEM;
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return why;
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
    return 0;
}

}  // namespace

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
    // The picture goes to a new file beside the name, which takes the name
    // only once it is whole and on the disk: a link at the name is replaced,
    // not written through, and a picture that cannot be written leaves
    // nothing behind (or the file that was there).
    safewrite::Replacement out;
    std::string err;
    bool ok = safewrite::begin(out, path, safewrite::Start::Empty, err, safewrite::Links::Replace);
    if (ok) {
        errno = 0;
        if (int why = writeImage(out.fp, pixels, width, height)) out.why = why;
        ok = safewrite::commit(out, err);
    }
    if (!ok && error) *error = err;
    return ok;
}

bool saveScreen(const std::string& path, std::string* error) {
    pc::Vga& v = pc::vga();
    std::vector<uint32_t> frame(size_t(v.width()) * v.height());
    v.frame(frame.data());
    return writePng(path, frame.data(), v.width(), v.height(), error);
}

}  // namespace host
