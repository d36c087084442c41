// Story variables: one byte each in GAME.SAV, cleared at every story start.
// The file is opened for each single operation and closed at once, so a
// written variable is in the file before the next command runs.
#include "story/story.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace {

constexpr int VARIABLES = 1000;
char SAVEFILE[] = "GAME.SAV";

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

}  // namespace

uint8_t VARCOUNT = 0;

void StartVar() {
    FILE* fp = pc::fopen(SAVEFILE, "wb");
    if (fp == nullptr) return;
    for (int i = 0; i < VARIABLES; i++) std::fputc(0, fp);
    std::fclose(fp);
}

void WriteVar(uint8_t* filename, int16_t num, uint8_t result) {
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(filename), "r+b");
    if (fp == nullptr) return;
    long offset = uint16_t(num);
    if (extendTo(fp, offset) && std::fseek(fp, offset, SEEK_SET) == 0) std::fputc(result, fp);
    std::fclose(fp);
}

void ReadVar(uint8_t* filename, int16_t num) {
    VARCOUNT = 0;
    FILE* fp = pc::fopen(reinterpret_cast<const char*>(filename), "rb");
    if (fp == nullptr) return;
    if (std::fseek(fp, uint16_t(num), SEEK_SET) == 0) {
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
