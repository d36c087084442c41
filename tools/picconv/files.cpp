// Opening, writing and undoing for the converter's files, with messages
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

// The folder test comes first because some platforms let fopen open a folder for reading and fail
// only at the first read. Passing an error_code keeps the test from throwing.
bool InFile::open(const std::string& path, std::string& err) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        err = path + ": is a folder";
        return false;
    }
    fp = std::fopen(path.c_str(), "rb");
    if (!fp) {
        err = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool InFile::read(void* buf, size_t n, const std::string& path, std::string& err) {
    if (std::fread(buf, 1, n, fp) == n) return true;
    // A short read without a stream error means that the file ended before n bytes.
    err = std::ferror(fp) ? path + ": cannot be read: " + std::strerror(errno) : path + ": ends too soon";
    return false;
}

// Closing here reports nothing, so a caller who must know that the data arrived calls close()
// first.
OutFile::~OutFile() {
    if (fp) std::fclose(fp);
}

bool OutFile::open(const std::string& path, const char* mode, std::string& err) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        err = path + ": is a folder";
        return false;
    }
    fp = std::fopen(path.c_str(), mode);
    if (!fp) {
        err = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutFile::write(const void* buf, size_t n) {
    if (std::fwrite(buf, 1, n, fp) == n) return true;
    // Keeps the first failure, which close() reports even if the caller ignored this result.
    if (!why) why = errno ? errno : EIO;
    return false;
}

bool OutFile::close(const std::string& path, std::string& err) {
    // Buffered writes fail only when they reach the file: at the flush.
    errno = 0;
    if ((std::fflush(fp) != 0 || std::ferror(fp)) && !why) why = errno ? errno : EIO;
    errno = 0;
    if (std::fclose(fp) != 0 && !why) why = errno ? errno : EIO;
    // Stops the destructor from closing the file a second time.
    fp = nullptr;
    if (why) err = path + ": cannot be written: " + std::strerror(why);
    return !why;
}

// Must be made before the output is opened, since opening may create or empty the file.
Undo::Undo(const std::string& p) : path(p) {
    std::error_code ec;
    regular = fs::is_regular_file(path, ec);
    existed = fs::exists(path, ec);
    if (regular) size = fs::file_size(path, ec);
}

// Removes a file that was not there before, or returns an old one to its former size: 100 bytes
// grown to 140 become 100 again. Bytes overwritten within the old size are not restored.
void Undo::now() const {
    std::error_code ec;
    if (!regular && existed) return;  // a device: nothing to take back
    if (!existed) fs::remove(path, ec);
    else fs::resize_file(path, size, ec);
}

bool existingSize(const std::string& path, uint64_t& size, bool& regular, std::string& err) {
    std::error_code ec;
    size = 0;
    regular = false;
    fs::file_status st = fs::status(path, ec);
    // A missing path is no error: it gives size 0 and `regular` false.
    if (!fs::exists(st)) return true;
    if (fs::is_directory(st)) {
        err = path + ": is a folder";
        return false;
    }
    // A device also keeps size 0 and `regular` false, since only regular files are measured.
    regular = fs::is_regular_file(st);
    if (regular) size = fs::file_size(path, ec);
    if (ec) {
        err = path + ": cannot be read: " + ec.message();
        return false;
    }
    return true;
}
