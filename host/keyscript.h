// Key scripts: the keys a headless run types, one line for each moment.
//
//     # a comment runs to the end of the line
//     Enter                  typed when the program next waits for a key
//     Down Down Enter        several keys typed together at that wait
//     "Hello"                text: one key for each character
//     +30 Enter              at a wait once it has lasted 30 s
//     @12.5 Esc              at the first keyboard poll once the clock is at 12.5 s
//     ~ Esc                  at the next keyboard poll, whether it waits or not
//     0x1C0D                 a key word given as it stands (scan << 8 | character)
//
// Lines are used up in order: a line's keys go in only when every line before
// it has been typed. A program waits for a key when it has polled an empty
// keyboard for half a second of machine time without drawing (a page wait, a
// menu, a tune that plays "until Esc").
//
// Key names (case is ignored): Enter, Esc, Space, Tab, Backspace; Up, Down,
// Left, Right, Home, End, PgUp, PgDn, Ins, Del (the separate cursor block);
// PadUp ... PadDel, PadEnter, Pad0 ... Pad9, PadPlus, PadMinus, PadStar,
// PadSlash (the numeric pad); F1 ... F12; Ctrl+A ... Ctrl+Z; Alt+A ... Alt+Z.
// A single character stands for the key that types it (a, A, 7, ?).
// In a quoted text \" is a quote, \\ a backslash and \n the Enter key.
//
// A UTF-8 byte-order mark at the start of the script is passed over. A line
// may hold 64 KiB and a script 64 MiB; more is an error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct KeyLine {
    enum class When : uint8_t { Wait, Poll, Time };
    When when = When::Wait;
    uint64_t at = 0;    // Wait: how long the wait must have lasted; Time: the clock (PIT counts)
    std::vector<uint16_t> keys;
    int line = 0;       // in the script file
};

// The lines of a script, packed one after the other into bytes, and read
// back in order. A script of 64 MiB may hold tens of millions of lines, so a
// line is not kept as a KeyLine of its own: one with a single letter and no
// time takes two bytes, and no line takes much more than its text.
class KeyScript {
public:
    // Where reading stands: the start is the first line.
    struct Place {
        size_t offset = 0;
        int line = 0;
    };

    void clear();
    // Appends a line; its number is after that of the line before.
    void add(const KeyLine& line);
    // The line at `place`, moving `place` past it; false at the end.
    bool next(Place& place, KeyLine& line) const;
    size_t size() const { return count_; }
    // The bytes the packed lines take.
    size_t bytes() const { return code_.size(); }

private:
    std::vector<uint8_t> code_;
    size_t count_ = 0;
    int lastLine_ = 0;
};

// Reads a script; false with "LINE: what is wrong" in `error`, or when it
// cannot be held in memory.
bool parseKeyScript(const std::string& text, KeyScript& script, std::string& error);
// The same from a file; the error then starts with the file's name.
bool loadKeyScript(const std::string& path, KeyScript& script, std::string& error);

// The BIOS key word of a key name; false when there is no such key.
bool keyWordOf(const std::string& name, uint16_t& word);
// The key word that typing character `c` gives on a US keyboard; false for
// characters that have no key.
bool keyWordOfChar(char c, uint16_t& word);

}  // namespace host
