// The MIDI player's inner parts: the loaded file, the player and track
// states, the timer-driven playback and the MPU-401 output. Only the player
// itself and its tests include this; the story uses midi/midi.h.
//
// "int" of the player is a signed 16-bit value, "long" a signed 32-bit one.
// Far pointers are plain pointers here.
#pragma once

#include <cstdint>

#include "pc/pc.h"

typedef uint32_t ULONG;
typedef uint8_t uchar;

// ================================================================ loaded file

constexpr int MIDI_BLOCKS = 32;
constexpr ULONG MIDI_BLOCK_SIZE = 32768;
constexpr ULONG MIDI_MAX_FILE = MIDI_BLOCKS * MIDI_BLOCK_SIZE;   // 1,048,576

// Block b holds the file's bytes b * 32768 .. b * 32768 + 32767; all null
// when nothing is loaded.
extern uchar* _tmpMidiPtr[MIDI_BLOCKS];
// Length of the loaded file; no read goes at or past it.
extern ULONG midiFileSize;
extern long midiFileLength;   // of the file the last play opened, -1 when unknown

// ================================================================ player state

constexpr int MIDI_MAX_TRACKS = 32;
constexpr int32_t TIME_NEVER = 0x7FFFFFFF;
constexpr uchar TRACK_PLAYING = 0x90;
constexpr uchar TRACK_ENDED = 0x2F;

struct _MIDIPLAY_ {
    ULONG ptr;               // offset of "MThd"; every pass parses from here
    uint16_t tickPerQNote;   // the header's division
    int32_t uSecPerQNote;
    int32_t currentTime;     // tick of this pass
    int32_t willPlayTime;    // tick of the next event due
    int16_t willPlayTrack;   // its track
    // The player's own record of the counts per interrupt, 1..65536, that a
    // new pass resets to 65536; not always the rate the timer runs at, which
    // is timer0Counts (two facts, kept apart on purpose).
    int32_t timer0Divisor;
    uint16_t numOfTrack;     // tracks played, at most 32
    uint8_t allTrackEnd;     // 1 when every track has ended
};

struct _MIDITRACK_ {
    ULONG ptr;               // next unread byte
    uchar message;           // running status; 0x2F once ended
    uchar status;            // 0x90 while playing, 0x2F once ended
    int32_t size;            // chunk length as the file states it
    int32_t timeStamp;       // tick of the next event; 0x7FFFFFFF once ended
    ULONG end;               // end of the chunk or of the file, the nearer
};

extern _MIDIPLAY_ MP;
extern _MIDITRACK_ MT[MIDI_MAX_TRACKS];

// ================================================================ loading and parsing

// playMidiData results.
constexpr int MIDI_PLAYING = 1;
constexpr int MIDI_NO_FILE = -1;
constexpr int MIDI_CANNOT_LOAD = -2;   // longer than 1 MiB, or a read error
constexpr int MIDI_NO_MEMORY = -3;
constexpr int MIDI_NO_DEVICE = -4;
constexpr int MIDI_REFUSED = -5;

// setUpMidiTrack results.
constexpr int SETUP_OK = 1;
constexpr int SETUP_NO_HEADER = -1;    // no "MThd", or the header runs past the file
constexpr int SETUP_NO_TRACK = -2;     // no "MTrk", or the chunk runs past the file
constexpr int SETUP_FORMAT = -3;       // format above 1
constexpr int SETUP_TIMECODE = -4;     // division with bit 15 set
constexpr int SETUP_EMPTY = -6;        // no tracks, or a division of 0

int playMidiData(char* fn);
int setUpMidiTrack(ULONG midiPtr, _MIDITRACK_* MT, _MIDIPLAY_* MP);
int is4CharCmp(ULONG name1, const uchar* name2);
int32_t get4ByteLong(ULONG ptr);
uint16_t get2ByteInt(ULONG ptr);
int32_t getMidiLength(ULONG* ptr);
uchar RetVal(ULONG curp);
// Gives back every loaded block and sets all entries to null.
void freeMidiBlocks();
// A track ends at the end of its chunk: endTrack ends it as End of Track
// does, getTrackLength reads a variable-length quantity that must finish
// before the chunk's end (false when it does not).
void endTrack(_MIDITRACK_* T);
bool getTrackLength(_MIDITRACK_* T, uint32_t* value);

// ================================================================ playback

constexpr int TimerVector = 8;   // the vector table entry at 0000:0020

extern volatile int flagMidiPlay;
extern int playMidiLoopCounter;
extern int currentPlayMidiLoop;
extern int speedMidiPlay;
extern int32_t oldTimerTick;
extern int32_t uSec;
extern pc::isr_t oldTimerINT8;
extern int32_t _currentDivisor;
// The counts a period that the timer really runs at: what setTimer0 last
// wrote (65536 for 0). Not the same fact as MP's timer0Divisor, the player's
// own record: that says 65536 from the start of each pass, while the timer
// keeps the last pass's rate until the first Set Tempo.
extern int32_t timer0Counts;
// endMidiPlay is tied to the program's exit once, at the first song.
extern bool midiExitRegistered;

void timerTickStamp();
void midiTickEvent();
void playTrack(_MIDITRACK_* MT, _MIDIPLAY_* MP);
void calcWillPlayTrack(_MIDITRACK_* MT, _MIDIPLAY_* MP);
void sendMessage(uchar message, _MIDITRACK_* T);
// True when a pass of the song set up in MP and MT comes to a Set Tempo
// event that it carries out, in any of its tracks.
bool songSetsTempo();
void endMidiPlay();
void setMidiTempo(int32_t uSecPerQNote);
void setRelativeMusicTempo(int32_t divisor);
void setTimer0(int32_t divisor);
void setMidiPlaySpeed(int speed);
void setMidiMainVolume(int volume);
int GetTempo();

// ================================================================ MPU-401

constexpr int MPU_WAIT = 8192;          // status reads per wait
constexpr uchar MPU_CANNOT_SEND = 0x40;
constexpr uchar MPU_NOTHING_TO_READ = 0x80;
constexpr uchar MPU_RESET = 0xFF;
constexpr uchar MPU_UART = 0x3F;
constexpr uchar MPU_ACK = 0xFE;

extern int MPU401BaseIO;
extern int midiMainVolume;
extern int currentMidiChannelVolume[16];

int sendMPU401Command(uchar cmd);
int sendMPU401Data(uchar data);
int initMPU401(int BaseIO);
int autoDetectMPU401();
int initMidiDevice();
int sendMidiData(int message, int data1, int data2);
void send3Midi(uchar m1, uchar m2, uchar m3);
void setMidiChannelVolume(uchar m1, uchar m2, uchar m3);
void send2Midi(uchar m1, uchar m2);
void send1Midi(uchar m1);
void ChannelSound(int ison);
