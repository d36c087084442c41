// DOS file names, as the player's files are named: at most 8 characters, then
// a dot and at most 3, of the characters DOS lets a name hold (letters,
// digits, bytes from 0x80 and ! # $ % & ' ( ) - @ ^ _ ` { } ~). The player
// cuts a longer name to 8 and 3 and so opens another file; the story writer
// and the picture converter warn of such names. Shared by all three.
#pragma once

#include <cstddef>
#include <string_view>

// How a name that is no DOS name is said in a message.
inline constexpr char NOT_A_DOS_NAME[] = "not a DOS name (at most 8 characters, a dot and 3)";

// SPI and PI hold the names of their files in buffers of 12 characters (a
// PI name that ends its line, which comes without a blank behind it, may
// have 13) and open nothing for a longer name: a DOS name in a folder can
// be one.
inline constexpr size_t PICTURE_NAME_HELD = 12;
inline constexpr char TOO_LONG_FOR_PICTURES[] = "too long for SPI and PI (at most 12 characters)";

inline bool IsDosNameCharacter(unsigned char c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(char(c)) != std::string_view::npos;
}

// One name without folders: NAME or NAME.EXT.
inline bool IsDosName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // NAME. is NAME, as DOS has it.
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    for (unsigned char c : base)
        if (!IsDosNameCharacter(c)) return false;
    for (unsigned char c : ext)
        if (!IsDosNameCharacter(c)) return false;
    return true;
}

// A name as a story line may give it: a DOS name, or folders of the current
// one down to it (PICS\FACE.DAT, PICS/FACE.DAT), each part a DOS name.
inline bool IsDosPath(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.remove_prefix(2);
    while (true) {
        size_t sep = path.find_first_of("\\/");
        std::string_view part = path.substr(0, sep);
        if (sep == std::string_view::npos) return IsDosName(part);
        if (part != "." && part != ".." && !IsDosName(part)) return false;
        path.remove_prefix(sep + 1);
    }
}
