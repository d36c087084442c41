// PNG screenshots through libpng.
#include "host/pngshot.h"

#include "pc/devices.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

// libpng's own handler would write its message to standard error; the
// caller says what went wrong instead.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Writes the image to an open stream; nullptr, or what went wrong.
const char* writeImage(FILE* f, const uint32_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    std::vector<uint8_t> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "write failed";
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
    return nullptr;
}

}  // namespace

int createNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The picture goes to a new file beside the name, which takes the name
    // only once it is whole and on the disk: a link at the name is replaced,
    // not written through, and a picture that cannot be written leaves
    // nothing behind (or the file that was there).
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = createNew(temp);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("cannot be created");
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail("cannot be created");
    }
    const char* why = writeImage(f, pixels, width, height);
    bool wrote = std::fflush(f) == 0 && !std::ferror(f);
    wrote = ::fsync(fd) == 0 && wrote;
    wrote = std::fclose(f) == 0 && wrote;
    if (why || !wrote) {
        ::unlink(temp.c_str());
        return fail(why ? why : "write failed");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot be created");
    }
    return true;
}

bool saveScreen(const std::string& path, std::string* error) {
    pc::Vga& v = pc::vga();
    std::vector<uint32_t> frame(size_t(v.width()) * v.height());
    v.frame(frame.data());
    return writePng(path, frame.data(), v.width(), v.height(), error);
}

}  // namespace host
