// Stand-ins for the music calls until the player arrives.
#include "midi/midi.h"

void PlayMusic(char*) {}
void WaitMusic(char*) {}
void StopMusic() {}
