// Story variables: one byte each in GAME.SAV, cleared at every story start.
// The file is opened for each single operation and closed at once, so a
// written variable is in the file before the next command runs.
//
// The run's variables are also kept in memory. While the file holds all
// that was written in this run, VR reads the file; once it could not be
// made anew or could not take a write, VR reads the memory until the next
// start, so a story never sees a variable of an earlier run nor loses one
// it wrote.
#include "story/story.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace {

constexpr int VARIABLES = 1000;
char SAVEFILE[] = "GAME.SAV";
const char CANNOT_WRITE[] = "game: GAME.SAV cannot be written: story variables are kept for this run only\n";

uint8_t kept[65536];        // every offset a 16-bit number reaches
bool fileHoldsAll = true;   // GAME.SAV holds every variable of this run
bool told = false;

long wordNumber(uint8_t* src, uint8_t num) {
    char word[81] = {};
    GetOption(reinterpret_cast<char*>(src), word, num);
    return std::atol(word);
}

// Fills the file with zeros from its end up to offset, so that a variable
// written past the end is read back at the place it was written.
bool extendTo(FILE* fp, long offset) {
    if (std::fseek(fp, 0, SEEK_END) != 0) return false;
    long size = std::ftell(fp);
    if (size < 0) return false;
    for (; size < offset; size++)
        if (std::fputc(0, fp) == EOF) return false;
    return true;
}

// Closes a file that was written; false when any of it did not get there.
bool closeWritten(FILE* fp, bool wrote) {
    wrote = wrote && !std::ferror(fp);
    return std::fclose(fp) == 0 && wrote;
}

void fileFailed() {
    fileHoldsAll = false;
    if (told) return;
    told = true;
    // Said outside the machine, as the story's other warnings are: the run
    // takes the same machine time as one whose file works.
    pc::hostNote(CANNOT_WRITE, unsigned(sizeof CANNOT_WRITE - 1));
}

}  // namespace

uint8_t VARCOUNT = 0;

void StartVar() {
    std::memset(kept, 0, sizeof kept);
    fileHoldsAll = true;
    told = false;
    FILE* fp = pc::fopen(SAVEFILE, "wb");
    if (fp == nullptr) return fileFailed();
    bool wrote = true;
    for (int i = 0; i < VARIABLES && wrote; i++) wrote = std::fputc(0, fp) != EOF;
    if (!closeWritten(fp, wrote)) fileFailed();
}

void WriteVar(uint8_t* filename, int16_t num, uint8_t result) {
    long offset = uint16_t(num);
    kept[offset] = result;
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(filename), "r+b");
    if (fp == nullptr) return fileFailed();
    bool wrote = extendTo(fp, offset) && std::fseek(fp, offset, SEEK_SET) == 0 && std::fputc(result, fp) != EOF;
    if (!closeWritten(fp, wrote)) fileFailed();
}

void ReadVar(uint8_t* filename, int16_t num) {
    uint16_t offset = uint16_t(num);
    VARCOUNT = kept[offset];
    if (!fileHoldsAll) return;
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(filename), "rb");
    if (fp == nullptr) return;
    if (std::fseek(fp, offset, SEEK_SET) == 0) {
        int c = std::fgetc(fp);
        if (c != EOF) VARCOUNT = uint8_t(c);
    }
    std::fclose(fp);
}

void WriteVarMenu(uint8_t* src) {
    int16_t index = int16_t(wordNumber(src, 2));
    uint8_t value = uint8_t(wordNumber(src, 3));
    WriteVar(reinterpret_cast<uint8_t*>(SAVEFILE), index, value);
}

void ReadVarMenu(uint8_t* src) {
    int16_t index = int16_t(wordNumber(src, 2));
    ReadVar(reinterpret_cast<uint8_t*>(SAVEFILE), index);
}

void VarNumMenu(uint8_t* src) {
    uint8_t value = uint8_t(wordNumber(src, 2));
    if (VARCOUNT == value) return;
    int16_t count = int16_t(wordNumber(src, 3));
    uint8_t dropped[81] = {};
    for (int16_t i = 0; i < count; i++)
        if (GetString(dropped) == -1) break;
}
