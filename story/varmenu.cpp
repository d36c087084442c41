#include "story/story.h"

uint8_t VARCOUNT = 0;

void StartVar() {}
void WriteVar(uint8_t*, int16_t, uint8_t) {}
void ReadVar(uint8_t*, int16_t) {}
void WriteVarMenu(uint8_t*) {}
void ReadVarMenu(uint8_t*) {}
void VarNumMenu(uint8_t*) {}
