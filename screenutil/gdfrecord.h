// Picture files and palette record files.
//
// A picture file is a row of picture records with no header: each record is
// a 32-bit little-endian length L followed by L bytes holding one screen
// image (16-bit width, 16-bit height, 16-bit bit offset of the first pixel,
// 16-bit bytes per row per plane, then planes 3, 2, 1 and 0). Record k is
// found by skipping k records from the start of the file.
//
// A palette record file is a row of 48-byte palette records (16 entries of
// red, green, blue on a 0-255 scale); record k starts at byte 48 k.
//
// The picture calls and the talk animations read records through these
// routines, and the picture converter writes and checks its records with
// them, so that every reader agrees on what a drawable record is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t GDF_LENGTHSIZE = 4;   // the length field in front of a record
constexpr uint32_t GDF_IMAGEHEAD = 8;    // width, height, bit offset, bytes per row
constexpr uint32_t GDF_PALRECORD = 48;   // one palette record
constexpr int GDF_PALENTRIES = 16;

// Bytes per row per plane that a row of w pixels starting at bit offset b
// of its first byte touches.
uint32_t GDFRowBytes(int32_t w, int32_t b);

// Size of a screen image of w x h pixels at bit offset b with the fewest
// bytes per row (header included, the record's length field not).
uint32_t GDFImageSize(int32_t w, int32_t h, int32_t b);

// 1 when the len bytes at img are a screen image that can be drawn: width and
// height at least 1, bit offset 0-7, bytes per row at least what width and
// bit offset need, and the header and all four planes inside the len bytes.
// 0 otherwise.
int16_t GDFImageValid(const uint8_t* img, uint32_t len);

// Positions fp at the image of picture record num and gives its length in
// *len. The records before it are skipped by their stored lengths, forward
// only. 1 when the record is there whole (its length field and all of its
// bytes within the file); 0 when the file ends first. *len is 0 on failure.
int16_t GDFSeekRecord(FILE* fp, uint32_t num, uint32_t* len);

// One step of that walk, for a reader that goes through every record: the
// record whose length field starts at byte pos of a picture file of size
// bytes (GDFFileSize). Positions fp at its image and gives its length in
// *len; 1 when it is there whole, 0 when the file ends first (*len 0). The
// next record's length field starts at pos + GDF_LENGTHSIZE + *len.
int16_t GDFRecordAt(FILE* fp, int64_t size, int64_t pos, uint32_t* len);

// Size of an open file, -1 when it cannot be had; the position is left at
// the start.
int64_t GDFFileSize(FILE* fp);

enum {
    GDF_NOMEMORY = -1,  // the record is there but no far-heap block could be had
    GDF_MISSING = 0,    // no such file, too few records, cut short, or not drawable
    GDF_LOADED = 1,
};

// What the last picture or palette read found, for a caller that says why
// nothing was drawn: GDFLoadRecord and SPutGDF set the picture's, with the
// first record they could not read, GDFReadPalette the palette's. Running
// out of memory is no fault of the file: it leaves GDF_READ.
enum {
    GDF_READ = 0,       // what was asked for was there
    GDF_NOFILE = 1,     // the file cannot be opened
    GDF_NORECORD = 2,   // the record is not there whole, or is no picture
};
extern int16_t GDFPICTUREREAD;
extern uint32_t GDFPICTURERECORD;
extern int16_t GDFPALETTEREAD;
extern uint32_t GDFPALETTERECORD;

// Reads picture record num of the picture file name into a new far-heap
// block; on GDF_LOADED *block holds a drawable screen image of *len bytes
// that the caller gives back with pc::farfree. On every other result *block
// is null and *len 0, and the file is closed.
int16_t GDFLoadRecord(const uint8_t* name, uint32_t num, uint8_t** block, uint32_t* len);

// Reads palette record num of the palette record file name into rgb (48
// bytes). 1 when the whole record was read; 0 when the file cannot be opened
// or ends before the record does, and rgb is then left as it was.
int16_t GDFReadPalette(const uint8_t* name, uint32_t num, uint8_t* rgb);

// Copies a file name into a buffer of size bytes, dropping the one blank a
// script word keeps after it. 1 when the name fits with its terminating zero;
// 0 when it does not, and dst is then the empty name (no file has it).
int16_t GDFCopyName(uint8_t* dst, size_t size, const uint8_t* src);
