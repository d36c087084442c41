// The story file reader and the line tokenizer. One story file is open at a
// time; a file that could not be opened, or that is not a story file, is said
// on standard error and reads as a story without records.
#include "story/story.h"
#include "story/storyformat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/pc.h"
#include "story/dosname.h"

FILE* stream = nullptr;

namespace {

// A story name has at most 8 characters; a name taken from a GT line still
// carries the blank that followed its word.
constexpr size_t STORY_NAME_MAX = 8;
constexpr char STORY_EXTENSION[] = ".KIB";

char STR[STORY_NAME_MAX + 1 + sizeof STORY_EXTENSION];
uint8_t STRHEADER[STORY_HEADER_SIZE];
int eof;
long recordsRead;

// The length of a line's text, never looking past a line buffer.
size_t lineLength(const char* s) { return strnlen(s, STORY_LINE_BUFFER - 1); }

bool formName(const char* filename) {
    std::memset(STR, 0, sizeof STR);
    size_t len = std::strlen(filename);
    size_t bare = (len > 0 && filename[len - 1] == ' ') ? len - 1 : len;
    if (bare == 0 || bare > STORY_NAME_MAX) return false;
    std::memcpy(STR, filename, len);
    std::memcpy(STR + len, STORY_EXTENSION, sizeof STORY_EXTENSION);
    return true;
}

// One line on standard error naming a story file that cannot be played:
// "game: cannot open the story file NAME.KIB", "game: NAME.KIB is not a story
// file"; an empty name is shown as '', and a name that is not the name of a
// DOS story file is said to be the cause.
void cannotPlay(const char* before, const char* filename, const char* after) {
    size_t len = strnlen(filename, STORY_LINE_MAX);
    if (len > 0 && filename[len - 1] == ' ') len--;
    std::string name(filename, len);
    std::string said = std::string("game: ") + before;
    if (name.empty()) {
        said += "''";
    } else {
        said += name + STORY_EXTENSION;
        if (name.size() > STORY_NAME_MAX || !IsDosPath(name + STORY_EXTENSION)) said += std::string(": ") + NOT_A_DOS_NAME;
    }
    said += std::string(after) + "\n";
    pc::dos_write(2, said.data(), unsigned(said.size()));
    STORYFILEFAILED = true;
}

// A story file starts with the header text, its zero and the 0x1A byte.
bool hasStoryHeader(FILE* fp) {
    if (pc::fread(STRHEADER, 1, sizeof STRHEADER, fp) != sizeof STRHEADER) return false;
    eof = pc::fgetc(fp);
    return std::memcmp(STRHEADER, STORY_HEADER, STORY_HEADER_SIZE) == 0 && eof == STORY_HEADER_END;
}

}  // namespace

bool STORYFILEFAILED = false;

void StoryFileClose() {
    if (stream == nullptr) return;
    std::fclose(stream);
    stream = nullptr;
}

bool StoryFileIsOpen() { return stream != nullptr; }

STORYPLACE StoryPlace() {
    STORYPLACE at{};
    // The name as it was formed, less the blank a GT word brings along.
    size_t n = 0;
    for (size_t i = 0; STR[i] != 0 && n + 1 < sizeof at.file; i++)
        if (STR[i] != ' ') at.file[n++] = STR[i];
    at.line = recordsRead;
    return at;
}

void StoryFileOpen(uint8_t* filename) {
    StoryFileClose();
    recordsRead = 0;
    const char* name = filename ? reinterpret_cast<const char*>(filename) : "";
    if (formName(name)) stream = pc::fopen(STR, "rb");
    if (stream == nullptr) {
        cannotPlay("cannot open the story file ", name, "");
        return;
    }
    std::fseek(stream, 0, SEEK_SET);
    // Anything else (an empty file, a header cut short, a GAME.SAV under a
    // story's name) ends the story as a file that cannot be opened does,
    // before a byte of it is taken for a line.
    if (!hasStoryHeader(stream)) {
        StoryFileClose();
        cannotPlay("", name, " is not a story file");
    }
}

int16_t GetString(uint8_t* string) {
    std::memset(string, 0, STORY_LINE_BUFFER);
    if (stream == nullptr) return -1;
    int n = pc::fgetc(stream);
    if (n == EOF) return -1;
    recordsRead++;
    // A record longer than a line is cut to a line, and the rest of it is
    // read past so that the next record is found where it starts.
    size_t keep = size_t(n) < STORY_LINE_MAX ? size_t(n) : STORY_LINE_MAX;
    size_t got = pc::fread(string, 1, keep, stream);
    if (got == keep && size_t(n) > keep) {
        uint8_t rest[256];
        pc::fread(rest, 1, size_t(n) - keep, stream);
    }
    PassString(reinterpret_cast<char*>(string));
    return 1;
}

void PassString(char* string) {
    // The text ends at its first zero, and also where the shift makes one.
    for (size_t i = 0; i < STORY_LINE_BUFFER - 1 && string[i] != 0; i++) {
        string[i] = char(StoryUnscramble(uint8_t(string[i])));
        if (string[i] == 0) break;
    }
}

void GetCommand(uint8_t* src, uint8_t* dest) {
    std::memset(dest, 0, STORY_LINE_BUFFER);
    const char* s = reinterpret_cast<const char*>(src);
    size_t len = lineLength(s);
    const void* blank = std::memchr(s, ' ', len);
    size_t n = blank ? size_t(static_cast<const char*>(blank) - s) : len;
    std::memcpy(dest, s, n);
}

void GetOption(char* src, char* dest, uint8_t num) {
    std::memset(dest, 0, STORY_LINE_BUFFER);
    if (num == 0) return;
    size_t len = lineLength(src);

    // Word num starts after the (num - 1)-th blank.
    size_t start = 0;
    for (unsigned blanks = 0; blanks < unsigned(num) - 1; blanks++) {
        const void* blank = std::memchr(src + start, ' ', len - start);
        if (blank == nullptr) return;  // the line has no such word
        start = size_t(static_cast<const char*>(blank) - src) + 1;
    }

    const void* blank = std::memchr(src + start, ' ', len - start);
    if (blank != nullptr) {
        // An inner word comes with the blank that ends it.
        size_t end = size_t(static_cast<const char*>(blank) - src) + 1;
        std::memcpy(dest, src + start, end - start);
        return;
    }
    // The last word comes without the line's last byte (its line-end byte).
    if (len - start >= 1) std::memcpy(dest, src + start, len - start - 1);
}

long GetNumber(uint8_t* src, uint8_t num) {
    char word[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), word, num);
    return std::atol(word);
}

void GetFileName(uint8_t* src, char* dest, size_t size, uint8_t num) {
    char word[STORY_LINE_BUFFER];
    GetOption(reinterpret_cast<char*>(src), word, num);
    std::memset(dest, 0, size);
    size_t len = std::strlen(word);
    if (len < size) std::memcpy(dest, word, len);
}

bool SameLetters(const uint8_t* a, const uint8_t* b, size_t n) {
    auto lower = [](uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < n; i++) {
        if (lower(a[i]) != lower(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}
