/*
 * Turns a PNG into an RgbImage and an Indexed picture into a PNG, both through libpng. A libpng
 * failure travels by jump: pngError fills the caller's err and jumps back to the setjmp in readPng
 * or writeRows, which frees the libpng structs and returns false. Reading keeps a palette of at
 * most 16 entries together with its indices; other pictures become RGB laid over black. Writing
 * goes into a safewrite replacement that is committed only once writeRows has succeeded.
 */
#include "picconv.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <memory>

namespace {

// libpng requires that its error callback does not return, hence the jump at the end. The error
// pointer is the err string given to the create call.
void pngError(png_structp png, png_const_charp msg) {
    auto* err = static_cast<std::string*>(png_get_error_ptr(png));
    *err = msg;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Rounded c * a / 255, the colour over black: 200 at alpha 128 gives 25727 / 255 = 100, and alpha
// 255 leaves c unchanged.
uint8_t over(uint8_t c, uint8_t a) { return uint8_t((c * a + 127) / 255); }

}  // namespace

bool readPng(const std::string& path, RgbImage& out, std::string& err) {
    InFile f;
    if (!f.open(path, err)) return false;
    uint8_t sig[8];
    if (std::fread(sig, 1, 8, f.fp) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        err = std::ferror(f.fp) ? path + ": cannot be read" : path + ": is not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        err = "out of memory";
        return false;
    }
    // Everything that must be released on an error lives outside the jump.
    std::vector<uint8_t> data;
    std::vector<png_bytep> rows;
    std::vector<Rgb> plte;
    volatile bool raw = false;  // set after the jump point
    png_uint_32 w = 0, h = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = path + ": " + err;
        return false;
    }
    png_init_io(png, f.fp);
    // The eight signature bytes are already consumed from the file, so libpng must not expect them
    // again.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    if (w < 1 || h < 1 || w > MAXWIDTH || h > MAXHEIGHT) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = path + ": the picture must be 1 x 1 to 640 x 480 pixels";
        return false;
    }
    int type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) && count <= 16) {
            for (int i = 0; i < count; i++) plte.push_back({colours[i].red, colours[i].green, colours[i].blue});
            raw = true;
        }
    }
    if (raw) {
        png_set_packing(png);  // one index a byte
    } else {
        // These bring the remaining kinds of PNG to four 8-bit channels, with 0xFF as alpha where
        // the picture has none. The 4 * x step below depends on it.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Must follow the settings above and precede png_get_rowbytes, which otherwise gives the row
    // size before conversion.
    png_read_update_info(png, info);
    size_t stride = png_get_rowbytes(png, info);
    data.resize(stride * h);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = data.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // Until here out is untouched, so a libpng error leaves the caller's picture as it was.
    out = RgbImage{};
    out.w = int(w);
    out.h = int(h);
    out.px.resize(size_t(w) * h);
    for (png_uint_32 y = 0; y < h; y++) {
        const uint8_t* row = rows[y];
        for (png_uint_32 x = 0; x < w; x++) {
            Rgb& p = out.px[size_t(y) * w + x];
            if (raw) {
                uint8_t i = row[x];
                // An index can exceed a short palette: a 4-bit PNG with 10 entries can still store
                // 12.
                if (i >= plte.size()) {
                    err = path + ": a pixel uses a colour outside the PNG's palette";
                    return false;
                }
                out.pngIndex.push_back(i);
                p = plte[i];
            } else {
                const uint8_t* q = row + 4 * x;
                p = {over(q[0], q[3]), over(q[1], q[3]), over(q[2], q[3])};
            }
        }
    }
    if (raw) out.pngPalette = plte;
    return true;
}

namespace {

bool writeRows(FILE* fp, const std::string& path, const Indexed& pic, std::string& err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        err = "out of memory";
        return false;
    }
    std::vector<png_color> colours(16);
    for (int i = 0; i < 16; i++) colours[i] = {pic.pal[i].r, pic.pal[i].g, pic.pal[i].b};
    // Cleared so that an older errno is not reported as the cause; if it is still 0 after the
    // jump, EIO stands in.
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        // The reason is the failed write's, not libpng's word for it.
        int why = errno ? errno : EIO;
        png_destroy_write_struct(&png, &info);
        err = path + ": cannot be written: " + std::strerror(why);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(pic.w), png_uint_32(pic.h), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), 16);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; y++)
        png_write_row(png, const_cast<png_bytep>(pic.px.data() + size_t(y) * pic.w));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const Indexed& pic, std::string& err) {
    safewrite::Replacement out;
    if (!safewrite::begin(out, path, safewrite::Start::Empty, err)) return false;
    if (!writeRows(out.fp, path, pic, err)) return false;  // what was written of a picture is no picture
    return safewrite::commit(out, err);
}
