// The loaded Standard MIDI File: its 32 K blocks, the readers that take
// bytes, big-endian numbers and variable-length quantities out of it by
// offset, and the parse of its header and track chunks.
//
// No read ever leaves the file: a byte at or past its end reads as 0, and
// every chunk must lie inside it.
#include "midi/midiplay.h"

#include "midi/midi.h"

uchar* _tmpMidiPtr[MIDI_BLOCKS];
ULONG midiFileSize;

_MIDIPLAY_ MP;
_MIDITRACK_ MT[MIDI_MAX_TRACKS];

void freeMidiBlocks()
{
    for (auto& block : _tmpMidiPtr) {
        if (block) pc::farfree(block);
        block = nullptr;
    }
    midiFileSize = 0;
}

uchar RetVal(ULONG curp)
{
    if (curp >= midiFileSize) return 0;
    const uchar* block = _tmpMidiPtr[curp >> 15];
    return block ? block[curp & 0x7FFF] : 0;
}

// The byte at an offset summed wide: one past 4 GB does not wrap around
// into the file.
static uchar byteAt(uint64_t p)
{
    return p < midiFileSize ? RetVal(ULONG(p)) : 0;
}

// True when `length` bytes from `from` lie inside the file; summed wide so
// that no length can wrap around to a small offset.
static bool insideFile(ULONG from, uint64_t length)
{
    return uint64_t(from) + length <= midiFileSize;
}

int is4CharCmp(ULONG name1, const uchar* name2)
{
    if (!insideFile(name1, 4)) return -1;
    for (ULONG i = 0; i < 4; i++)
        if (RetVal(name1 + i) != name2[i]) return -1;
    return 1;
}

int32_t get4ByteLong(ULONG ptr)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value = value << 8 | byteAt(uint64_t(ptr) + i);
    return int32_t(value);
}

uint16_t get2ByteInt(ULONG ptr)
{
    return uint16_t(byteAt(ptr) << 8 | byteAt(uint64_t(ptr) + 1));
}

int32_t getMidiLength(ULONG* ptr)
{
    // Past the file's end the bytes read as 0, which ends the quantity.
    uchar byte = RetVal((*ptr)++);
    uint32_t value = byte & 0x7F;
    while (byte & 0x80) {
        byte = RetVal((*ptr)++);
        value = value << 7 | (byte & 0x7F);
    }
    return int32_t(value);
}

void endTrack(_MIDITRACK_* T)
{
    T->status = TRACK_ENDED;
    T->message = TRACK_ENDED;
}

bool getTrackLength(_MIDITRACK_* T, uint32_t* value)
{
    uint32_t v = 0;
    while (T->ptr < T->end) {
        uchar byte = RetVal(T->ptr++);
        v = v << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

static const uchar MThd[4] = {'M', 'T', 'h', 'd'};
static const uchar MTrk[4] = {'M', 'T', 'r', 'k'};

int setUpMidiTrack(ULONG midiPtr, _MIDITRACK_* MT, _MIDIPLAY_* MP)
{
    if (is4CharCmp(midiPtr, MThd) != 1) return SETUP_NO_HEADER;
    MP->ptr = midiPtr;
    uint32_t hlen = uint32_t(get4ByteLong(midiPtr + 4));
    // The format, track count and division must be there, and the stated
    // header must end inside the file.
    if (!insideFile(midiPtr, 14) || !insideFile(midiPtr, 8 + uint64_t(hlen))) return SETUP_NO_HEADER;

    if (get2ByteInt(midiPtr + 8) > 1) return SETUP_FORMAT;
    uint16_t n = get2ByteInt(midiPtr + 10);
    if (n > MIDI_MAX_TRACKS) n = MIDI_MAX_TRACKS;
    MP->numOfTrack = n;
    MP->tickPerQNote = get2ByteInt(midiPtr + 12);
    if (MP->tickPerQNote & 0x8000) return SETUP_TIMECODE;
    // Nothing to play, or a tempo that cannot be turned into ticks.
    if (n == 0 || MP->tickPerQNote == 0) return SETUP_EMPTY;

    uint64_t pos = uint64_t(midiPtr) + hlen + 8;
    for (int t = 0; t < n; t++) {
        if (!insideFile(0, pos + 8) || is4CharCmp(ULONG(pos), MTrk) != 1) return SETUP_NO_TRACK;
        _MIDITRACK_* T = &MT[t];
        uint32_t size = uint32_t(get4ByteLong(ULONG(pos + 4)));
        if (!insideFile(ULONG(pos + 8), size)) return SETUP_NO_TRACK;
        T->ptr = ULONG(pos + 8);
        T->size = int32_t(size);
        T->end = ULONG(pos + 8 + size);
        pos += 8 + uint64_t(size);
        T->message = TRACK_PLAYING;
        T->status = TRACK_PLAYING;
        uint32_t delta;
        if (getTrackLength(T, &delta)) {
            T->timeStamp = int32_t(delta);
        } else {
            endTrack(T);
            T->timeStamp = TIME_NEVER;
        }
    }

    MP->currentTime = 0;
    MP->uSecPerQNote = 500000;
    MP->allTrackEnd = 0;
    MP->timer0Divisor = 65536;
    calcWillPlayTrack(MT, MP);
    return SETUP_OK;
}

static_assert(MUSIC_MAX_FILE == MIDI_MAX_FILE);

int StartMusic(char* fn)
{
    playMidiLoopCounter = 10;
    switch (playMidiData(fn)) {
    case MIDI_PLAYING: return MUSIC_PLAYS;
    case MIDI_NO_FILE: return MUSIC_NO_FILE;
    case MIDI_REFUSED: return MUSIC_NOT_MIDI;
    case MIDI_CANNOT_LOAD: return midiFileLength > long(MIDI_MAX_FILE) ? MUSIC_TOO_LARGE : MUSIC_UNREADABLE;
    default: return MUSIC_NO_SOUND;
    }
}
