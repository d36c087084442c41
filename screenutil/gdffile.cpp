/*
 * Reads one picture or palette record from disk and leaves the outcome in a pair of globals for
 * each kind. Each reader stores the failure that the next step could meet before taking that step,
 * so an early return already carries the right reason. Pictures are found by walking the stored
 * lengths and are checked by the record routines, while a palette's position is computed directly
 * from its number.
 */
#include "screenutil/gdfrecord.h"

#include "pc/pc.h"

#include <cstring>

int16_t GDFPICTUREREAD = GDF_READ;
uint32_t GDFPICTURERECORD = 0;
int16_t GDFPALETTEREAD = GDF_READ;
uint32_t GDFPALETTERECORD = 0;

int16_t GDFLoadRecord(const uint8_t* name, uint32_t num, uint8_t** block, uint32_t* len) {
    *block = nullptr;
    *len = 0;
    GDFPICTURERECORD = num;
    GDFPICTUREREAD = GDF_NOFILE;
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(name), "rb");
    if (fp == nullptr) return GDF_MISSING;
    GDFPICTUREREAD = GDF_NORECORD;
    uint32_t length;
    uint8_t head[GDF_IMAGEHEAD];
    // The header is checked against the length before any memory is taken,
    // so a record that lies about its size is never drawn.
    if (!GDFSeekRecord(fp, num, &length) || length < GDF_IMAGEHEAD ||
        std::fread(head, 1, sizeof head, fp) != sizeof head || !GDFImageValid(head, length)) {
        std::fclose(fp);
        return GDF_MISSING;
    }
    GDFPICTUREREAD = GDF_READ;
    uint8_t* p = static_cast<uint8_t*>(pc::farmalloc(length));
    if (p == nullptr) {
        std::fclose(fp);
        return GDF_NOMEMORY;
    }
    // The check has already consumed these 8 bytes from fp, so they are copied in and the read
    // goes on behind them.
    std::memcpy(p, head, sizeof head);
    size_t rest = length - sizeof head;
    size_t got = std::fread(p + sizeof head, 1, rest, fp);
    std::fclose(fp);
    if (got != rest) {
        pc::farfree(p);
        GDFPICTUREREAD = GDF_NORECORD;
        return GDF_MISSING;
    }
    *block = p;
    *len = length;
    return GDF_LOADED;
}

int16_t GDFReadPalette(const uint8_t* name, uint32_t num, uint8_t* rgb) {
    GDFPALETTERECORD = num;
    GDFPALETTEREAD = GDF_NOFILE;
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(name), "rb");
    if (fp == nullptr) return 0;
    GDFPALETTEREAD = GDF_NORECORD;
    // Read into a local buffer first, so that a short read cannot leave rgb half overwritten.
    uint8_t record[GDF_PALRECORD];
    size_t got = 0;
    if (std::fseek(fp, long(uint64_t(GDF_PALRECORD) * num), SEEK_SET) == 0)
        got = std::fread(record, 1, sizeof record, fp);
    std::fclose(fp);
    if (got != sizeof record) return 0;
    GDFPALETTEREAD = GDF_READ;
    std::memcpy(rgb, record, sizeof record);
    return 1;
}
