// MIDI music: the calls the story makes.
#pragma once

void PlayMusic(char* fn);
void WaitMusic(char* fn);
void StopMusic();
