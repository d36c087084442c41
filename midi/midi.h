// MIDI music: the calls the story makes.
#pragma once

void PlayMusic(char* fn);
void WaitMusic(char* fn);
void StopMusic();

// PlayMusic that tells how the song started, for a story that says why a
// tune does not sound. No MIDI device, or no memory for the song, is no
// fault of the file: MUSIC_NO_SOUND.
enum {
    MUSIC_PLAYS,
    MUSIC_NO_FILE,      // the file cannot be opened
    MUSIC_TOO_LARGE,    // longer than the player holds (MUSIC_MAX_FILE bytes)
    MUSIC_UNREADABLE,   // a read of it failed
    MUSIC_NOT_MIDI,     // no Standard MIDI File that the player can play
    MUSIC_NO_SOUND,
};
constexpr unsigned long MUSIC_MAX_FILE = 1048576;
int StartMusic(char* fn);
