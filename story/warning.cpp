// Warnings for a story's author: a line that names a picture, palette, tune
// or label that cannot be had is said on standard error, once for each thing
// named, with the story file and the line where it was first met.
//
// They are written outside the machine, not through its DOS, so that a
// story with a slip in it takes the same machine time as it would without
// the word said.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "screenutil/gdfrecord.h"
#include "story/dosname.h"

namespace {

std::vector<std::string> said;

// Names ignore case, as on DOS: FACE.DAT and face.dat are one file.
std::string folded(const char* text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

void sayRead(const STORYPLACE& at, int16_t read, uint32_t record, const char* kind, const char* file, size_t held) {
    char text[2 * STORY_LINE_BUFFER + 96];
    if (read == GDF_NOFILE)
        std::snprintf(text, sizeof text, "cannot open the %s file %s%s", kind, SaidName(file),
                      NameCause(file, held).c_str());
    else if (read == GDF_NORECORD)
        std::snprintf(text, sizeof text, "cannot read %s record %u of %s", kind, unsigned(record), SaidName(file));
    else
        return;
    StoryWarning(at, text);
}

}  // namespace

void ClearStoryWarnings() { said.clear(); }

const char* SaidName(const char* name) { return name[0] == 0 ? "''" : name; }

std::string NameCause(const char* name, size_t held) {
    if (name[0] == 0) return std::string();
    if (!IsDosPath(name)) return std::string(": ") + NOT_A_DOS_NAME;
    if (held != 0 && std::strlen(name) > held) return std::string(": ") + TOO_LONG_FOR_PICTURES;
    return std::string();
}

void StoryWarning(const STORYPLACE& at, const char* text) {
    std::string key = folded(text);
    for (const std::string& s : said)
        if (s == key) return;
    said.push_back(key);
    std::string line = "game: " + std::string(at.file) + " line " + std::to_string(at.line) + ": " + text + "\n";
    pc::hostNote(line.data(), unsigned(line.size()));
}

void NamedWord(uint8_t* src, uint8_t num, char* dest) {
    GetOption(reinterpret_cast<char*>(src), dest, num);
    size_t len = std::strlen(dest);
    if (len > 0 && dest[len - 1] == ' ') dest[len - 1] = 0;
}

void ForgetPictureReads() {
    GDFPICTUREREAD = GDF_READ;
    GDFPALETTEREAD = GDF_READ;
}

void SayPictureReads(uint8_t* line, uint8_t pictureWord, uint8_t paletteWord, size_t pictureHeld,
                     size_t paletteHeld) {
    STORYPLACE at = StoryPlace();
    char name[STORY_LINE_BUFFER];
    if (paletteWord != 0) {
        NamedWord(line, paletteWord, name);
        sayRead(at, GDFPALETTEREAD, GDFPALETTERECORD, "palette", name, paletteHeld);
    }
    NamedWord(line, pictureWord, name);
    sayRead(at, GDFPICTUREREAD, GDFPICTURERECORD, "picture", name, pictureHeld);
}
