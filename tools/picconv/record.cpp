/*
 * Converts pictures to and from planar screen images, and reads and writes the files that hold
 * them and their palettes. A picture file is a chain of records, each a length field and an image,
 * so finding one means walking the lengths before it; a palette file has records of one fixed
 * size, found by multiplication. Encoded images go to appendRecords; on the way back recordTable
 * gives the places, readRecordAt fetches one and decodeImage unpacks it. Additions are built in a
 * safewrite replacement, and the caller still has to install it.
 */
#include "picconv.h"

#include "screenutil/gdfrecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Low byte first, whatever the host's order: 640 (0x0280) is stored as 0x80, 0x02. The vector must
// already reach at + 1.
void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}

uint16_t get16(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); }

}  // namespace

// The header is four 16-bit words: width, height, bit offset, bytes per row. Four one-bit planes
// follow, and the caller must keep y0 + h within pic.h.
std::vector<uint8_t> encodeBand(const Indexed& pic, int y0, int h, int b) {
    int w = pic.w;
    uint32_t B = GDFRowBytes(w, b);
    std::vector<uint8_t> img(GDFImageSize(w, h, b), 0);
    put16(img, 0, uint16_t(w));
    put16(img, 2, uint16_t(h));
    put16(img, 4, uint16_t(b));
    put16(img, 6, uint16_t(B));
    size_t plane = size_t(B) * h;
    for (int p = 3; p >= 0; p--) {
        // Plane 3, the high bit of the colour, comes first in the body; decodeImage relies on the
        // same order.
        size_t base = GDF_IMAGEHEAD + size_t(3 - p) * plane;
        for (int r = 0; r < h; r++) {
            const uint8_t* row = pic.px.data() + size_t(y0 + r) * w;
            uint8_t* out = img.data() + base + size_t(r) * B;
            // Pixels start b bits into the row, leftmost in the high bit. With b = 3, x = 6 is bit
            // 9: byte 1, mask 0x40. Colour 10 (binary 1010) sets it in planes 3 and 1 only.
            for (int x = 0; x < w; x++)
                if (row[x] >> p & 1) out[(b + x) >> 3] |= uint8_t(0x80 >> ((b + x) & 7));
        }
    }
    return img;
}

std::vector<uint8_t> encodeImage(const Indexed& pic, int b) { return encodeBand(pic, 0, pic.h, b); }

bool decodeImage(const std::vector<uint8_t>& img, Indexed& out) {
    // The size must fit 32 bits before the cast, or the check would see a shortened length. The
    // header fields are used only after the check passes.
    if (img.size() > UINT32_MAX || !GDFImageValid(img.data(), uint32_t(img.size()))) return false;
    int w = int16_t(get16(img, 0)), h = int16_t(get16(img, 2));
    int b = get16(img, 4);
    size_t B = get16(img, 6);
    out.w = w;
    out.h = h;
    // Zeroed first because the planes are ORed in one bit at a time. The palette in out is not
    // touched, since a screen image carries none.
    out.px.assign(size_t(w) * h, 0);
    size_t plane = B * h;
    for (int p = 3; p >= 0; p--) {
        size_t base = GDF_IMAGEHEAD + size_t(3 - p) * plane;
        for (int r = 0; r < h; r++) {
            const uint8_t* in = img.data() + base + size_t(r) * B;
            uint8_t* row = out.px.data() + size_t(r) * w;
            for (int x = 0; x < w; x++)
                if (in[(b + x) >> 3] & (0x80 >> ((b + x) & 7))) row[x] |= uint8_t(1 << p);
        }
    }
    return true;
}

bool appendRecords(safewrite::Replacement& out, const std::string& path, const std::vector<std::vector<uint8_t>>& imgs,
                   std::string& err) {
    if (!safewrite::begin(out, path, safewrite::Start::OldContent, err)) return false;
    for (const auto& img : imgs) {
        // The length counts the image alone, not its own four bytes, and is stored low byte first.
        uint32_t n = uint32_t(img.size());
        uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        // A failed write only ends the loop; the result and the message come from finish.
        if (!safewrite::write(out, len, 4) || !safewrite::write(out, img.data(), img.size())) break;
    }
    return safewrite::finish(out, err);
}

// Records are numbered from 0: two palettes written at first = 1 into a file of four replace
// records 1 and 2 and leave 0 and 3.
bool writePalettes(safewrite::Replacement& out, const std::string& path, uint32_t first,
                   const std::vector<std::array<Rgb, 16>>& pals, std::string& err) {
    uint64_t size;
    bool regular;
    if (!existingSize(path, size, regular, err)) return false;
    if (!safewrite::begin(out, path, safewrite::Start::OldContent, err)) return false;
    // Past the records there are, the file grows; within them, records are
    // written over.
    if (regular && uint64_t(first) * GDF_PALRECORD < size) safewrite::seek(out, uint64_t(first) * GDF_PALRECORD);
    for (const auto& pal : pals) {
        uint8_t rec[GDF_PALRECORD];
        for (int i = 0; i < 16; i++) {
            rec[3 * i] = pal[i].r;
            rec[3 * i + 1] = pal[i].g;
            rec[3 * i + 2] = pal[i].b;
        }
        if (!safewrite::write(out, rec, sizeof rec)) break;
    }
    return safewrite::finish(out, err);
}

bool pictureCount(const std::string& path, uint32_t& count, std::string& err) {
    uint64_t size;
    bool regular;
    count = 0;
    if (!existingSize(path, size, regular, err)) return false;
    // A missing file, an empty one and a device all count as zero records, with nothing to walk.
    if (!regular || size == 0) return true;
    std::vector<RecordPlace> table;
    bool whole;
    if (!recordTable(path, table, whole, err)) return false;
    if (!whole) {
        err = path + ": ends inside a record, so records added after it could not be found";
        return false;
    }
    count = uint32_t(table.size());
    return true;
}

bool paletteCount(const std::string& path, uint32_t& count, std::string& err) {
    uint64_t size;
    bool regular;
    count = 0;
    if (!existingSize(path, size, regular, err)) return false;
    // A size of 0 passes and gives a count of 0.
    if (size % GDF_PALRECORD != 0) {
        err = path + ": is no palette file: its " + std::to_string(size) + " bytes are no whole number of " +
              std::to_string(GDF_PALRECORD) + "-byte records";
        return false;
    }
    count = uint32_t(size / GDF_PALRECORD);
    return true;
}

bool readRecord(const std::string& path, uint32_t num, std::vector<uint8_t>& img, std::string& err) {
    InFile f;
    if (!f.open(path, err)) return false;
    uint32_t len;
    // On success the file stands at the record's first byte and len is its length, so the read
    // follows directly.
    if (!GDFSeekRecord(f.fp, num, &len)) {
        err = path + ": has no whole record " + std::to_string(num);
        return false;
    }
    img.resize(len);
    if (!f.read(img.data(), len, path, err)) return false;
    if (!GDFImageValid(img.data(), len)) {
        err = path + ": record " + std::to_string(num) + " is not a picture that can be drawn";
        return false;
    }
    return true;
}

bool readPalette(const std::string& path, uint32_t num, std::array<Rgb, 16>& pal, std::string& err) {
    InFile f;
    if (!f.open(path, err)) return false;
    uint8_t rec[GDF_PALRECORD];
    // Seeking beyond the end of a file can succeed, so it is the short read that reveals a missing
    // record.
    if (std::fseek(f.fp, long(num) * long(GDF_PALRECORD), SEEK_SET) != 0 ||
        std::fread(rec, 1, sizeof rec, f.fp) != sizeof rec) {
        err = path + ": has no palette record " + std::to_string(num);
        return false;
    }
    for (int i = 0; i < 16; i++) pal[i] = {rec[3 * i], rec[3 * i + 1], rec[3 * i + 2]};
    return true;
}

bool readPalettes(const std::string& path, std::vector<std::array<Rgb, 16>>& pals, bool& whole, std::string& err) {
    InFile f;
    pals.clear();
    whole = false;
    if (!f.open(path, err)) return false;
    uint8_t rec[GDF_PALRECORD];
    size_t got;
    while ((got = std::fread(rec, 1, sizeof rec, f.fp)) == sizeof rec) {
        std::array<Rgb, 16> pal;
        for (int i = 0; i < 16; i++) pal[i] = {rec[3 * i], rec[3 * i + 1], rec[3 * i + 2]};
        pals.push_back(pal);
    }
    // A short read means either the end of the file or a fault; only the error flag tells them
    // apart.
    if (std::ferror(f.fp)) {
        err = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    // Leftover bytes mean the file ends inside a record. The palettes before them are still
    // returned, and an empty file counts as whole.
    whole = got == 0;
    return true;
}

bool recordTable(FILE* fp, const std::string& path, std::vector<RecordPlace>& table, bool& whole, std::string& err) {
    table.clear();
    whole = false;
    int64_t size = GDFFileSize(fp);
    if (size < 0) {
        err = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    // The player's own walk: a record counts when its length field and all
    // of its bytes are in the file.
    int64_t pos = 0;
    uint32_t len;
    // With a 4-byte length field, records of 10 and 20 bytes have places 4 and 18, and the walk
    // ends at 38.
    while (GDFRecordAt(fp, size, pos, &len)) {
        table.push_back({uint64_t(pos) + GDF_LENGTHSIZE, len});
        pos += int64_t(GDF_LENGTHSIZE) + len;
    }
    if (std::ferror(fp)) {
        err = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    // Any bytes the walk could not take as a record leave pos short of size. This is not a
    // failure: the table keeps the whole records before them.
    whole = pos == size;
    return true;
}

bool recordTable(const std::string& path, std::vector<RecordPlace>& table, bool& whole, std::string& err) {
    InFile f;
    return f.open(path, err) && recordTable(f.fp, path, table, whole, err);
}

// The place must come from a table of this same file. On false, img is already resized and its
// bytes are not to be used.
bool readRecordAt(FILE* fp, const RecordPlace& place, std::vector<uint8_t>& img) {
    img.resize(place.length);
    return fseeko(fp, off_t(place.at), SEEK_SET) == 0 && std::fread(img.data(), 1, img.size(), fp) == img.size() &&
           GDFImageValid(img.data(), place.length);
}

std::array<Rgb, 16> standardPalette() {
    return {{{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
             {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
             {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
             {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}}};
}

// The division is done first, in whole numbers: 479 / 4 = 119, so the bands start at rows 0, 119,
// 238 and 357.
int bandTop(int i) { return (MAXHEIGHT - 1) / 4 * i; }
// 480 - 357 = 123 rows, four more than the step, so neighbouring bands share four rows and band 3
// ends exactly at row 479.
int bandRows() { return MAXHEIGHT - bandTop(3); }
