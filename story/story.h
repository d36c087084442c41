// The story interpreter: program entry, story file reader, script loop,
// message area, talk animations and story variables.
#pragma once

#include <cstdint>

namespace game {
// The player's entry, called by the program's real main once the stand-in
// PC is running. argv[1] is the story name without its extension.
int main(int argc, char* argv[]);
}

// Story file reader and line tokenizer.
void StoryFileOpen(uint8_t* filename);
void StoryFileClose();
int16_t GetString(uint8_t* string);
void PassString(char* string);
void GetCommand(uint8_t* src, uint8_t* dest);
void GetOption(char* src, char* dest, uint8_t num);

// Script loop and its handlers.
extern int16_t MENUCOUNT;
void MainLoop(uint8_t* file);
int16_t UserMenu();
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
