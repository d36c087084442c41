/*
 * Finds records in a picture file and decides whether an image's bytes can be drawn. The seek
 * measures the file once, then steps from position 0, and each stored length is checked against
 * the bytes left before the walk moves by it. Fields are assembled byte by byte, so the host's
 * byte order does not matter.
 */
#include "screenutil/gdfrecord.h"

#include <cstring>

namespace {

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

int16_t readLength(FILE* fp, uint32_t* len) {
    uint8_t b[GDF_LENGTHSIZE];
    if (std::fread(b, 1, sizeof b, fp) != sizeof b) return 0;
    *len = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return 1;
}

}  // namespace

uint32_t GDFRowBytes(int32_t w, int32_t b) {
    if (w < 1) return 0;
    // The last pixel's byte index plus one: w = 10 at b = 7 ends at bit 16, so 2 + 1 = 3 bytes.
    return uint32_t(((b + w - 1) >> 3) + 1);
}

uint32_t GDFImageSize(int32_t w, int32_t h, int32_t b) {
    return GDF_IMAGEHEAD + 4 * GDFRowBytes(w, b) * uint32_t(h);
}

int16_t GDFImageValid(const uint8_t* img, uint32_t len) {
    if (img == nullptr || len < GDF_IMAGEHEAD) return 0;
    // Taken as signed, so a stored 0x8000 or more turns negative and fails the test below.
    int16_t w = int16_t(word(img));
    int16_t h = int16_t(word(img + 2));
    uint16_t b = word(img + 4);
    uint16_t bytes = word(img + 6);
    if (w < 1 || h < 1 || b > 7) return 0;
    if (bytes < GDFRowBytes(w, b)) return 0;
    // Formed in 64 bits, as 4 x 65535 x 32767 outgrows 32.
    uint64_t need = uint64_t(GDF_IMAGEHEAD) + 4ull * bytes * uint64_t(h);
    return need <= len ? 1 : 0;
}

int64_t GDFFileSize(FILE* fp) {
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(fp);
    if (std::fseek(fp, 0, SEEK_SET) != 0) return -1;
    return size;
}

int16_t GDFRecordAt(FILE* fp, int64_t size, int64_t pos, uint32_t* len) {
    *len = 0;
    uint32_t length;
    if (pos < 0 || size - pos < int64_t(GDF_LENGTHSIZE)) return 0;
    if (std::fseek(fp, long(pos), SEEK_SET) != 0 || !readLength(fp, &length)) return 0;
    if (int64_t(length) > size - pos - int64_t(GDF_LENGTHSIZE)) return 0;   // the record runs past the end
    *len = length;
    return 1;
}

int16_t GDFSeekRecord(FILE* fp, uint32_t num, uint32_t* len) {
    *len = 0;
    int64_t size = GDFFileSize(fp);
    if (size < 0) return 0;
    int64_t pos = 0;
    // Ends even on zero lengths, since pos grows by at least 4 each round until the file runs out.
    for (uint32_t k = 0;; k++) {
        uint32_t length;
        if (!GDFRecordAt(fp, size, pos, &length)) return 0;
        if (k == num) {
            *len = length;
            return 1;
        }
        pos += int64_t(GDF_LENGTHSIZE) + length;
    }
}

int16_t GDFCopyName(uint8_t* dst, size_t size, const uint8_t* src) {
    if (size == 0) return 0;
    dst[0] = 0;
    if (src == nullptr) return 0;
    size_t n = std::strlen(reinterpret_cast<const char*>(src));
    while (n > 0 && src[n - 1] == ' ') n--;
    // One byte is kept for the zero: a 13-byte buffer takes 12 characters.
    if (n + 1 > size) return 0;
    std::memcpy(dst, src, n);
    dst[n] = 0;
    return 1;
}
