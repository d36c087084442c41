// The story file format, shared by the player's reader and the story writer
// tool so that both scramble and end lines the same way.
//
//   0   26 bytes  header text " Kib Soft  Game Data File" and its zero
//   26   1 byte   0x1A
//   27   ...      records: one length byte n (unsigned), then n scrambled bytes
//
// Every text byte is stored as its plain value plus STORY_SHIFT (mod 256).
// The plain text of a record is one script line whose last byte is
// STORY_LINE_END.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char STORY_HEADER[] = " Kib Soft  Game Data File";
inline constexpr size_t STORY_HEADER_SIZE = sizeof STORY_HEADER;  // with its zero
inline constexpr uint8_t STORY_HEADER_END = 0x1A;
inline constexpr size_t STORY_RECORDS_START = STORY_HEADER_SIZE + 1;

// 0x80 is neither a first nor a second byte of any Johab code and is no
// ASCII character, so no byte of real script text is stored as zero.
inline constexpr uint8_t STORY_SHIFT = 0x80;
inline constexpr uint8_t STORY_UNSTORABLE = uint8_t(256 - STORY_SHIFT);

// RS: a control code that the text output neither draws nor acts on (it is
// not TAB, LF, CR or BS), so it can travel to the screen with the line.
inline constexpr uint8_t STORY_LINE_END = 0x1E;

// A record holds at most this many text bytes, its line-end byte included;
// a line buffer has one more for the terminating zero.
inline constexpr size_t STORY_LINE_MAX = 80;
inline constexpr size_t STORY_LINE_BUFFER = STORY_LINE_MAX + 1;

inline constexpr uint8_t StoryScramble(uint8_t plain) { return uint8_t(plain + STORY_SHIFT); }
inline constexpr uint8_t StoryUnscramble(uint8_t stored) { return uint8_t(stored - STORY_SHIFT); }

static_assert(STORY_HEADER_SIZE == 26);
static_assert(StoryScramble(STORY_UNSTORABLE) == 0);
static_assert(STORY_LINE_END != 0x08 && STORY_LINE_END != 0x09 && STORY_LINE_END != 0x0A &&
              STORY_LINE_END != 0x0D && STORY_LINE_END != 0x20 && STORY_LINE_END != 0);
