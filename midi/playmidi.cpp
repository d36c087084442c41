// Starting a song, and the three music calls the story makes.
#include <cstdio>

#include "midi/midi.h"
#include "midi/midiplay.h"

// Reads the whole file into 32 K far-heap blocks. On any failure every block
// is given back and the result is negative.
static int loadMidiFile(FILE* fp, ULONG fs)
{
    if (fs > MIDI_MAX_FILE) return MIDI_CANNOT_LOAD;
    for (ULONG b = 0; b * MIDI_BLOCK_SIZE < fs; b++) {
        ULONG size = fs - b * MIDI_BLOCK_SIZE;
        if (size > MIDI_BLOCK_SIZE) size = MIDI_BLOCK_SIZE;
        _tmpMidiPtr[b] = static_cast<uchar*>(pc::farmalloc(size));
        if (!_tmpMidiPtr[b]) {
            freeMidiBlocks();
            return MIDI_NO_MEMORY;
        }
        if (std::fread(_tmpMidiPtr[b], 1, size, fp) != size) {
            freeMidiBlocks();
            return MIDI_CANNOT_LOAD;
        }
    }
    midiFileSize = fs;
    return 0;
}

long midiFileLength;

static long fileLength(FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
    long fs = std::ftell(fp);
    if (std::fseek(fp, 0, SEEK_SET) != 0) return -1;
    return fs;
}

int playMidiData(char* fn)
{
    FILE* fp = pc::fopen(fn, "rb");
    if (!fp) return MIDI_NO_FILE;
    long fs = fileLength(fp);
    midiFileLength = fs;

    if (flagMidiPlay == 1) endMidiPlay();
    freeMidiBlocks();   // a song that ended by itself left its blocks

    int loaded = fs < 0 ? MIDI_CANNOT_LOAD : loadMidiFile(fp, ULONG(fs));
    std::fclose(fp);
    if (loaded != 0) return loaded;

    if (initMidiDevice() != 0) return MIDI_NO_DEVICE;
    if (setUpMidiTrack(0, MT, &MP) != SETUP_OK) return MIDI_REFUSED;

    // Every way out of the program must give vector 8 and the timer back.
    if (!midiExitRegistered) {
        pc::atexit(endMidiPlay);
        midiExitRegistered = true;
    }

    // A song that never sets its tempo plays at the file format's default,
    // which set-up left in uSecPerQNote; a song that does keeps the timer's
    // rate until its Set Tempo comes.
    bool defaultTempo = !songSetsTempo();

    pc::disable();
    for (int channel = 0; channel < 16; channel++) setMidiChannelVolume(uchar(0xB0 + channel), 7, 127);
    speedMidiPlay = 100;
    if (defaultTempo) setMidiTempo(MP.uSecPerQNote);
    currentPlayMidiLoop = 1;
    flagMidiPlay = 1;
    oldTimerTick = timer0Counts;
    oldTimerINT8 = pc::getvect(TimerVector);
    pc::setvect(TimerVector, timerTickStamp);
    pc::enable();
    return MIDI_PLAYING;
}

void PlayMusic(char* fn)
{
    playMidiLoopCounter = 10;
    playMidiData(fn);
}

void WaitMusic(char* fn)
{
    playMidiLoopCounter = 1;
    playMidiData(fn);
    while (flagMidiPlay == 1) {
        // Keys other than Esc are taken and dropped.
        if (pc::kbhit() && pc::getch() == 27) break;
    }
    endMidiPlay();
}

void StopMusic()
{
    endMidiPlay();
}
