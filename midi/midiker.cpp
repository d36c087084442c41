// Playback from the timer interrupt: one timer interrupt is one MIDI tick.
// The handler plays every event that is due, reprograms the timer at every
// Set Tempo, and chains to the previous handler once for every 65536 timer
// counts so that the time of day stays right.
#include "midi/midiplay.h"

#include <algorithm>
#include <cstdint>

volatile int flagMidiPlay = 0;
int playMidiLoopCounter = 1;
int currentPlayMidiLoop = 0;
int speedMidiPlay = 100;
int32_t oldTimerTick = 0;
int32_t uSec = 0;
pc::isr_t oldTimerINT8 = nullptr;
int32_t _currentDivisor = 0;
int32_t timer0Counts = 65536;
bool midiExitRegistered = false;

constexpr int32_t FULL_COUNT = 65536;   // the period the time of day is counted in
constexpr int32_t COUNTS_PER_MS = 1193;

// Stops the song with interrupts already disabled: from the handler at the
// song's end, and from the foreground's stop. Touches no memory blocks.
static void haltMidiPlay()
{
    if (oldTimerINT8) {
        pc::vector(TimerVector) = oldTimerINT8;
        oldTimerINT8 = nullptr;
    }
    setTimer0(0);
    ChannelSound(0);
    flagMidiPlay = 0;
}

void timerTickStamp()
{
    pc::disable();
    midiTickEvent();
    bool chained = false;
    if (oldTimerTick >= FULL_COUNT) {
        if (oldTimerINT8) {
            pc::callInterrupt(oldTimerINT8);
            chained = true;
        }
        oldTimerTick -= FULL_COUNT;
    }
    MP.currentTime = int32_t(uint32_t(MP.currentTime) + 1);
    // The period now starting, at the rate the timer really runs: a new pass
    // keeps the last pass's rate until its own first Set Tempo.
    oldTimerTick += timer0Counts;
    // The previous handler acknowledges the interrupt itself.
    if (!chained) pc::outp(0x20, 0x20);
    pc::enable();
}

void midiTickEvent()
{
    // Every played event moves its track on by at least one byte or ends it,
    // so this loop ends within the file. An ended track is never played: it
    // can only be chosen, at 0x7FFFFFFF, when no live track is earlier.
    while (!MP.allTrackEnd && MT[MP.willPlayTrack].status != TRACK_ENDED && MP.currentTime >= MP.willPlayTime)
        playTrack(MT, &MP);
    if (MP.allTrackEnd == 1) {
        int pass = currentPlayMidiLoop++;
        if (pass < playMidiLoopCounter && setUpMidiTrack(MP.ptr, MT, &MP) == SETUP_OK) return;
        haltMidiPlay();
    }
}

void playTrack(_MIDITRACK_* MT, _MIDIPLAY_* MP)
{
    _MIDITRACK_* T = &MT[MP->willPlayTrack];
    if (T->status != TRACK_ENDED) {
        if (T->ptr >= T->end) {
            endTrack(T);
        } else {
            uchar b = RetVal(T->ptr);
            if (b >= 0x80) {
                T->ptr++;
                sendMessage(b, T);
            } else {
                sendMessage(T->message, T);   // running status: b is the first data byte
            }
        }
    }
    uint32_t delta;
    if (T->status == TRACK_ENDED) {
        T->timeStamp = TIME_NEVER;
    } else if (getTrackLength(T, &delta)) {
        T->timeStamp = int32_t(uint32_t(T->timeStamp) + delta);
    } else {
        endTrack(T);
        T->timeStamp = TIME_NEVER;
    }
    calcWillPlayTrack(MT, MP);
}

void calcWillPlayTrack(_MIDITRACK_* MT, _MIDIPLAY_* MP)
{
    int16_t best = 0;
    int32_t bestTime = MT[0].timeStamp;
    MP->allTrackEnd = 1;
    for (int i = 0; i < MP->numOfTrack; i++) {
        if (MT[i].status == TRACK_ENDED) continue;
        if (MT[i].timeStamp < bestTime) {
            best = int16_t(i);
            bestTime = MT[i].timeStamp;
        }
        MP->allTrackEnd = 0;
    }
    MP->willPlayTrack = best;
    MP->willPlayTime = bestTime;
}

// True when `n` more bytes of the track are there; otherwise the track ends,
// so that nothing incomplete is sent.
static bool haveBytes(_MIDITRACK_* T, uint32_t n)
{
    if (uint64_t(T->ptr) + n <= T->end) return true;
    endTrack(T);
    return false;
}

static void metaEvent(_MIDITRACK_* T)
{
    if (!haveBytes(T, 1)) return;
    uchar type = RetVal(T->ptr++);
    uint32_t len;
    if (!getTrackLength(T, &len)) {
        endTrack(T);
        return;
    }
    if (type == 0x2F) {   // End of Track
        endTrack(T);
        return;
    }
    if (!haveBytes(T, len)) return;
    if (type == 0x51) {   // Set Tempo: three bytes, big-endian, unsigned
        if (!haveBytes(T, 3)) return;
        MP.uSecPerQNote = int32_t(RetVal(T->ptr) << 16 | RetVal(T->ptr + 1) << 8 | RetVal(T->ptr + 2));
        setMidiTempo(MP.uSecPerQNote);
    }
    T->ptr += len;
}

// Reads a track through as playTrack and sendMessage play it, sending
// nothing: true when it comes to a Set Tempo that they would carry out.
static bool trackSetsTempo(_MIDITRACK_ T)
{
    auto have = [&T](uint32_t n) { return uint64_t(T.ptr) + n <= T.end; };
    if (T.status == TRACK_ENDED) return false;
    for (;;) {
        if (!have(1)) return false;
        uchar message = RetVal(T.ptr);
        if (message >= 0x80)
            T.ptr++;
        else
            message = T.message;   // running status
        if (message < 0xF0) T.message = message;
        uint32_t len;
        if (message == 0xFF) {
            if (!have(1)) return false;
            uchar type = RetVal(T.ptr++);
            if (!getTrackLength(&T, &len) || type == 0x2F || !have(len)) return false;
            if (type == 0x51) return have(3);
        } else {
            switch (message & 0xF0) {
            case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: len = 2; break;
            case 0xC0: case 0xD0: len = 1; break;
            case 0xF0:
                if (!getTrackLength(&T, &len)) return false;
                break;
            default: len = 0; break;
            }
            if (!have(len)) return false;
        }
        T.ptr += len;
        if (!getTrackLength(&T, &len)) return false;
    }
}

bool songSetsTempo()
{
    for (int t = 0; t < MP.numOfTrack; t++)
        if (trackSetsTempo(MT[t])) return true;
    return false;
}

void sendMessage(uchar message, _MIDITRACK_* T)
{
    if (message < 0xF0) T->message = message;
    if (message == 0xFF) {
        metaEvent(T);
        return;
    }
    switch (message & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: {
        if (!haveBytes(T, 2)) return;
        uchar d1 = RetVal(T->ptr++);
        uchar d2 = RetVal(T->ptr++);
        send3Midi(message, d1, d2);
        break;
    }
    case 0xC0: case 0xD0:
        if (!haveBytes(T, 1)) return;
        send2Midi(message, RetVal(T->ptr++));
        break;
    case 0xF0: {   // system exclusive and the other system events
        uint32_t len;
        if (!getTrackLength(T, &len)) {
            endTrack(T);
            return;
        }
        if (!haveBytes(T, len)) return;
        send1Midi(message);
        for (uint32_t i = 0; i < len; i++) send1Midi(RetVal(T->ptr++));
        break;
    }
    default:   // no status: nothing to send
        break;
    }
}

void endMidiPlay()
{
    if (flagMidiPlay == 1) {
        pc::disable();
        haltMidiPlay();
        pc::enable();
    }
    freeMidiBlocks();
}

// A tempo product kept to what the timer can take; setTimer0 caps the rest.
static int32_t toDivisor(int64_t counts)
{
    if (counts > FULL_COUNT) return FULL_COUNT;
    if (counts < 0) return 0;
    return int32_t(counts);
}

void setMidiTempo(int32_t uSecPerQNote)
{
    int32_t ms = uSecPerQNote / 1000;
    uSec = ms;
    int64_t divisor = FULL_COUNT;
    if (ms != 0 && MP.tickPerQNote != 0) divisor = int64_t(ms) * COUNTS_PER_MS / MP.tickPerQNote;
    // Kept as computed (the speed applies to it), only held inside 32 bits.
    setRelativeMusicTempo(int32_t(std::clamp<int64_t>(divisor, INT32_MIN, INT32_MAX)));
}

void setRelativeMusicTempo(int32_t divisor)
{
    _currentDivisor = divisor;
    setTimer0(toDivisor(int64_t(divisor) * speedMidiPlay / 100));
}

void setTimer0(int32_t divisor)
{
    // The counts gone by toward the previous handler are kept: tempo changes
    // may come faster than it is due.
    // 0 or below, or more than the timer can count, is its longest period;
    // a count of 1 is one that the rate generator cannot run.
    if (divisor <= 0 || divisor > FULL_COUNT) divisor = FULL_COUNT;
    if (divisor == 1) divisor = 2;
    MP.timer0Divisor = divisor;
    timer0Counts = divisor;
    pc::outp(0x43, 0x34);   // channel 0, low then high byte, mode 2, binary
    pc::outp(0x40, uint8_t(divisor & 0xFF));
    pc::outp(0x40, uint8_t(divisor >> 8 & 0xFF));
}

void setMidiPlaySpeed(int speed)
{
    if (flagMidiPlay != 1) return;
    pc::disable();
    speedMidiPlay = speed;
    // The period running now is cut short; the time of day may gain up to
    // one period at each such change.
    setTimer0(toDivisor(int64_t(_currentDivisor) * speed / 100));
    pc::enable();
}

void setMidiMainVolume(int volume)
{
    pc::disable();
    midiMainVolume = volume;
    for (int channel = 0; channel < 16; channel++)
        setMidiChannelVolume(uchar(0xB0 + channel), 7, uchar(currentMidiChannelVolume[channel]));
    pc::enable();
}

int GetTempo()
{
    return int(uSec / 60000);
}
