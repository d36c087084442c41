// Opening and writing the converter's files, with messages
// that name the file and say what went wrong.
#include "picconv.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

InFile::~InFile() {
    if (fp) std::fclose(fp);
}

bool InFile::open(const std::string& path, std::string& err) {
    // Asked first because on Linux fopen can open a folder for reading, and the failure would show
    // only at the first read.
    if (!safewrite::notAFolder(path, safewrite::Use::Read, err)) return false;
    fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        err = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool InFile::read(void* buf, size_t n, const std::string& path, std::string& err) {
    if (std::fread(buf, 1, n, fp) == n) return true;
    // A short count means either a read error or the end of the file; ferror tells which, and
    // errno has a meaning only for the first.
    err = std::ferror(fp) ? path + ": cannot be read: " + std::strerror(errno) : path + ": ends too soon";
    return false;
}

bool existingSize(const std::string& path, uint64_t& size, bool& regular, std::string& err) {
    std::error_code ec;
    size = 0;
    regular = false;
    fs::file_status st = fs::status(path, ec);
    // A missing file is no error: the result is true with size 0 and `regular` false, as for a
    // file yet to be made.
    if (!fs::exists(st)) return true;
    if (!safewrite::notAFolder(path, safewrite::Use::Write, err)) return false;
    regular = fs::is_regular_file(st);
    if (regular) size = fs::file_size(path, ec);
    if (ec) {
        err = path + ": cannot be read: " + ec.message();
        return false;
    }
    return true;
}
