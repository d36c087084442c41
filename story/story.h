// The story interpreter: program entry, story file reader, script loop,
// message area, talk animations and story variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace game {
// The player's entry, called by the program's real main once the stand-in
// PC is running. argv[1] is the story name without its extension.
int main(int argc, char* argv[]);
}

// Story file reader and line tokenizer.
void StoryFileOpen(uint8_t* filename);
// Set when a story file could not be opened or is not a story file
// (StoryFileOpen said which on standard error); the program then ends with
// exit code 1.
extern bool STORYFILEFAILED;
void StoryFileClose();
int16_t GetString(uint8_t* string);
void PassString(char* string);
void GetCommand(uint8_t* src, uint8_t* dest);
void GetOption(char* src, char* dest, uint8_t num);
// Word num of a line read with atol, for the handler to narrow.
long GetNumber(uint8_t* src, uint8_t num);
// Word num of a line as a file name in a buffer of size bytes; a name that
// does not fit is left empty, a file that cannot be opened.
void GetFileName(uint8_t* src, char* dest, size_t size, uint8_t num);
// Whether the first n bytes of two texts are equal, ignoring the case of
// ASCII letters; texts shorter than n must end at the same place.
bool SameLetters(const uint8_t* a, const uint8_t* b, size_t n);

// Whether a story file is open (the last one opened could be, and has not
// been closed since).
bool StoryFileIsOpen();
// Where the reader is: the story file and the number of the record last
// read from it, which is the line of the script it was written from.
struct STORYPLACE {
    char file[16];   // NAME.KIB
    long line;
};
STORYPLACE StoryPlace();

// Warnings to the author on standard error, "game: NAME.KIB line N: text",
// each text once in a run (ClearStoryWarnings starts a run); they cost the
// machine no time.
void ClearStoryWarnings();
void StoryWarning(const STORYPLACE& at, const char* text);
// A name as a message shows it: '' when it is empty.
const char* SaidName(const char* name);
// What a message that a file cannot be opened adds when its name is not a
// DOS name, which the machine cuts or refuses: ": not a DOS name (...)";
// when it is longer than the held characters the command keeps of it (0:
// any length): ": too long for SPI and PI (...)"; or nothing.
std::string NameCause(const char* name, size_t held = 0);
// Word num of a line as a name for a warning, without the blank behind it;
// dest holds a line buffer.
void NamedWord(uint8_t* src, uint8_t num, char* dest);
// Around a picture call on the line last read: ForgetPictureReads before,
// SayPictureReads after, to say which of the picture file (word
// pictureWord) and the palette file (word paletteWord; 0 for none) or
// their records could not be read. pictureHeld and paletteHeld: the most
// characters of each name the command keeps, 0 for any length.
void ForgetPictureReads();
void SayPictureReads(uint8_t* line, uint8_t pictureWord, uint8_t paletteWord, size_t pictureHeld = 0,
                     size_t paletteHeld = 0);

// Script loop and its handlers.
extern int16_t MENUCOUNT;
void MainLoop(uint8_t* file);
int16_t UserMenu();
extern uint8_t* LISTMENU[3];   // the Esc menu's entries: save, load, quit
void MusicMenu(uint8_t* src);
void MusicStopMenu();
void GotoMenu(uint8_t* src);
void MenuMenu(uint8_t* src);
void MenuNum(uint8_t* src);
void PutImageMenu(uint8_t* src);
void SPutImageMenu(uint8_t* src);

// Message area.
void Message(uint8_t** message, int16_t max, int16_t wait);
void PrintsMenu(uint8_t* src);
void TalksMenu(uint8_t* src);

// Talk animations.
void LoadTalkGDF(int16_t x, int16_t y, uint8_t* name, uint8_t num, uint8_t aninum, uint8_t subaninum);
void PlayTalkAnimate();
void TalkAniOn(int16_t aninum);
void FreeAnimate(uint8_t aninum);
void TalkAniEnd(uint8_t aninum);
void TalkAniMenu(uint8_t* src);
void TalkAniEndMenu(uint8_t* src);

// Story variables.
extern uint8_t VARCOUNT;
void StartVar();
void WriteVar(uint8_t* filename, int16_t num, uint8_t result);
void ReadVar(uint8_t* filename, int16_t num);
void WriteVarMenu(uint8_t* src);
void ReadVarMenu(uint8_t* src);
void VarNumMenu(uint8_t* src);
