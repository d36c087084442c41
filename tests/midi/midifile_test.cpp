// Loading a MIDI file into its 32 K blocks, the readers over the loaded
// file, and the checks of the header and the track chunks.
#include "player.h"

#include <cstring>

namespace miditest {
namespace {

// A small song that plays: one note on one track.
smf::File goodSong()
{
    // Its bytes are a 14-byte header, an 8-byte chunk header and 12 bytes of events, 34 in all;
    // the offsets patched and cut further down rely on this layout.
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(0, {0x90, 60, 100}).at(10, {0x80, 60, 0}).end());
    return f;
}

// Fixture for tests that look at the loaded blocks themselves: load writes any bytes to a file and
// hands it to the player, blocksTaken counts the blocks still held, and pattern makes contents in
// which a read from the wrong block shows up.
class Loading : public Bench {
protected:
    // Loads any bytes; what is not a MIDI file is refused after loading and
    // its blocks stay for the readers.
    int load(const smf::Bytes& bytes)
    {
        write("DATA.MID", bytes);
        char name[] = "DATA.MID";
        return playMidiData(name);
    }
    static int blocksTaken()
    {
        int n = 0;
        for (auto* b : _tmpMidiPtr) n += b != nullptr;
        return n;
    }
    static smf::Bytes pattern(size_t n)
    {
        smf::Bytes b(n);
        // i * 7 alone repeats every 256 bytes and would make all 32 K blocks alike; adding the
        // block number sets them apart. Byte 0 is 0, while byte 32768 is 1.
        for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 7 + (i >> 15));
        return b;
    }
};

TEST_F(Loading, VariableLengthQuantities)
{
    struct Case {
        smf::Bytes in;
        int32_t value;
        ULONG length;
    };
    // Seven bits are taken from each byte, and a set top bit means that another follows: 0x83 0x60
    // is 3 * 128 + 96 = 480. Five bytes overflow 32 bits: 0x8F and four sevens of ones fill the
    // word and read as -1, while 0x90 puts its one bit at 2^32, where it is lost.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 127, 1},
        {{0x81, 0x00}, 128, 2},
        {{0x83, 0x60}, 480, 2},
        {{0x80, 0x80, 0x80, 0x05}, 5, 4},             // leading 0x80 adds nothing
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
        {{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, -1, 5},       // 35 bits: the top ones are lost
        {{0x90, 0x80, 0x80, 0x80, 0x00}, 0, 5},
        {{0x81}, 128, 2},                              // runs into the file's end: it reads as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(load(c.in), MIDI_REFUSED);
        // The offset goes in by pointer and comes back just past the quantity, so it doubles as
        // the length check.
        ULONG p = 0;
        EXPECT_EQ(getMidiLength(&p), c.value);
        EXPECT_EQ(p, c.length);
    }
}

TEST_F(Loading, ReadersAreBigEndianAndStayInsideTheFile)
{
    ASSERT_EQ(load({0x12, 0x34, 0x56, 0x78, 0x9A}), MIDI_REFUSED);
    EXPECT_EQ(get4ByteLong(0), 0x12345678);
    EXPECT_EQ(get4ByteLong(1), int32_t(0x3456789A));
    EXPECT_EQ(get4ByteLong(2), int32_t(0x56789A00));   // the byte past the end reads as 0
    EXPECT_EQ(get2ByteInt(3), 0x789A);
    EXPECT_EQ(get2ByteInt(4), 0x9A00);
    EXPECT_EQ(RetVal(4), 0x9A);
    EXPECT_EQ(RetVal(5), 0);
    EXPECT_EQ(RetVal(0xFFFFFFFF), 0);
    // Were offsets to wrap at 32 bits, the third and fourth bytes would be read from the start of
    // the file and give 0x1234.
    EXPECT_EQ(get4ByteLong(0xFFFFFFFE), 0);            // offsets never wrap into the file
    const uchar name[] = {0x56, 0x78, 0x9A, 0x00};
    EXPECT_EQ(is4CharCmp(2, name), -1);                // would need a byte past the end
    const uchar head[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(is4CharCmp(0, head), 1);
    const uchar other[] = {0x12, 0x34, 0x56, 0x79};
    EXPECT_EQ(is4CharCmp(0, other), -1);
}

TEST_F(Loading, FourCharacterNamesCompareCase)
{
    ASSERT_EQ(load({'M', 'T', 'h', 'd', 'm', 't', 'r', 'k'}), MIDI_REFUSED);
    EXPECT_EQ(is4CharCmp(0, reinterpret_cast<const uchar*>("MThd")), 1);
    // The file has "mtrk" at offset 4, so a comparison that ignored case would wrongly match.
    EXPECT_EQ(is4CharCmp(4, reinterpret_cast<const uchar*>("MTrk")), -1);
}

TEST_F(Loading, BlocksOf32K)
{
    struct Case {
        size_t size;
        int blocks;
    };
    // Sizes lie on both sides of a block's end: 32768 bytes still fit one block, one more byte
    // takes a second, and 100000 bytes need four. 1048576 bytes fill 32 blocks exactly.
    for (Case c : {Case{1, 1}, Case{32767, 1}, Case{32768, 1}, Case{32769, 2}, Case{65536, 2},
                   Case{100000, 4}, Case{1048576, 32}}) {
        SCOPED_TRACE(c.size);
        smf::Bytes bytes = pattern(c.size);
        EXPECT_EQ(load(bytes), MIDI_REFUSED);
        EXPECT_EQ(blocksTaken(), c.blocks);
        EXPECT_EQ(midiFileSize, c.size);
        // Probes both sides of the first block boundary, the last byte and the first offset past
        // the end; offsets beyond a short file must read as 0.
        for (size_t at : {size_t(0), size_t(32767), size_t(32768), size_t(32769), c.size - 1, c.size})
            EXPECT_EQ(RetVal(ULONG(at)), at < c.size ? bytes[at] : 0) << "at " << at;
    }
}

TEST_F(Loading, LastBlockHoldsOnlyTheRemainder)
{
    uint32_t free0 = pc::farcoreleft();
    ASSERT_EQ(load(pattern(32769)), MIDI_REFUSED);
    uint32_t taken = free0 - pc::farcoreleft();
    EXPECT_GE(taken, 32769u);
    // The second block holds a single byte. The 1024 leaves room for the heap's own overhead, but
    // not for another full 32 K block.
    EXPECT_LT(taken, 32768u + 1024u);
    endMidiPlay();
    EXPECT_EQ(blocksTaken(), 0);
    EXPECT_EQ(pc::farcoreleft(), free0);
}

TEST_F(Loading, FileLongerThanOneMebibyteIsRefusedWithNothingLoaded)
{
    uint32_t free0 = pc::farcoreleft();
    // One byte more than 32 full blocks can hold.
    EXPECT_EQ(load(pattern(1048577)), MIDI_CANNOT_LOAD);
    EXPECT_EQ(blocksTaken(), 0);
    EXPECT_EQ(pc::farcoreleft(), free0);
    EXPECT_EQ(play(goodSong()), MIDI_PLAYING);   // and the program goes on
}

TEST_F(Loading, NoFarMemoryGivesEveryBlockBack)
{
    // Two blocks of 32768 fit in 80000 bytes and a third does not, so memory runs out after some
    // blocks have been taken and these must be given back. The heap size is part of the
    // configuration, hence the new boot.
    config.farHeap = 80000;
    boot();
    uint32_t free0 = pc::farcoreleft();
    EXPECT_EQ(load(pattern(200000)), MIDI_NO_MEMORY);
    EXPECT_EQ(blocksTaken(), 0);
    EXPECT_EQ(pc::farcoreleft(), free0);
    EXPECT_EQ(flagMidiPlay, 0);
    EXPECT_EQ(play(goodSong()), MIDI_PLAYING);
}

TEST_F(Loading, MissingFileLeavesThePlayingSongAlone)
{
    ASSERT_EQ(play(goodSong(), 10), MIDI_PLAYING);
    char name[] = "NONE.MID";
    // A missing file is reported without stopping the song: the flag, the timer vector and the
    // first block must all be as before.
    EXPECT_EQ(playMidiData(name), MIDI_NO_FILE);
    EXPECT_EQ(flagMidiPlay, 1);
    EXPECT_EQ(pc::vector(8), timerTickStamp);
    EXPECT_NE(_tmpMidiPtr[0], nullptr);
}

TEST_F(Loading, NameMayEndInABlank)
{
    write("SONG.MID", goodSong().bytes());
    // Lower case and a trailing blank must both still lead to SONG.MID.
    char name[] = "song.mid ";
    EXPECT_EQ(playMidiData(name), MIDI_PLAYING);
}

TEST_F(Loading, NoInterfaceKeepsTheBlocksUntilTheNextStop)
{
    // Port 0 gives a machine without the MIDI interface. The file is loaded by the time this is
    // reported, so its one block stays until endMidiPlay.
    config.mpuPort = 0;
    boot();
    EXPECT_EQ(play(goodSong()), MIDI_NO_DEVICE);
    EXPECT_EQ(flagMidiPlay, 0);
    EXPECT_EQ(pc::vector(8), biosTimer);
    EXPECT_EQ(blocksTaken(), 1);
    endMidiPlay();
    EXPECT_EQ(blocksTaken(), 0);
}

// ---------------------------------------------------------------- header and tracks

smf::Bytes patched(smf::Bytes b, size_t at, uint32_t value)
{
    // Writes the value high byte first, as MIDI files store numbers: 1000 becomes 00 00 03 E8. The
    // bytes come in by value, so the caller's copy stays whole.
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(value >> (24 - 8 * i));
    return b;
}

smf::Bytes cut(smf::Bytes b, size_t n)
{
    // n must not exceed the number of bytes.
    b.erase(b.end() - std::ptrdiff_t(n), b.end());
    return b;
}

smf::File withTracks(int n)
{
    smf::File f;
    // Track t sounds note t at tick t, so the order of the notes on the line tells which tracks
    // played.
    for (int t = 0; t < n; t++) f.tracks.push_back(smf::Track{}.at(uint32_t(t), {0x90, uint8_t(t), 1}).end());
    return f;
}

// One broken file with the code that setUpMidiTrack must give for it; playMidiData itself answers
// MIDI_REFUSED for all of them.
struct Malformed {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    smf::Bytes bytes;
    int setUp;   // setUpMidiTrack on the loaded file
};

std::vector<Malformed> malformedFiles()
{
    smf::Bytes good = goodSong().bytes();
    smf::File format2 = goodSong();
    format2.format = 2;
    smf::File timecode = goodSong();
    timecode.division = 0xE728;   // 25 frames, 40 subframes
    smf::File division0 = goodSong();
    division0.division = 0;
    smf::File noTracks;
    smf::File missingTrack = withTracks(2);
    // The header promises three tracks while two chunks follow.
    missingTrack.trackCount = 3;
    smf::Bytes foreign = withTracks(1).bytes() + smf::Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 0} +
                         smf::Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    foreign[11] = 2;   // two tracks: the foreign chunk stands where the second should
    // Offset 4 is the header's length and 18 that of the first track chunk. The length 0xFFFFFFF8
    // is -8 in 32 bits: added to the track data's start at 22 it gives 14, which looks as if it
    // lay inside the file, so a check on the sum alone would pass it. Cutting 3 bytes leaves 9 of
    // the 12 that the track chunk claims.
    return {
        {"empty", {}, SETUP_NO_HEADER},
        {"notMidi", smf::Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, SETUP_NO_HEADER},
        {"truncatedHeader", smf::Bytes(good.begin(), good.begin() + 10), SETUP_NO_HEADER},
        {"headerLengthPastEnd", patched(good, 4, 1000), SETUP_NO_HEADER},
        {"headerLengthWraps", patched(good, 4, 0xFFFFFFF8), SETUP_NO_HEADER},
        {"format2", format2.bytes(), SETUP_FORMAT},
        {"timecodeDivision", timecode.bytes(), SETUP_TIMECODE},
        {"divisionZero", division0.bytes(), SETUP_EMPTY},
        {"zeroTracks", noTracks.bytes(), SETUP_EMPTY},
        {"truncatedTrack", cut(good, 3), SETUP_NO_TRACK},
        {"truncatedChunkHeader", smf::Bytes(good.begin(), good.begin() + 18), SETUP_NO_TRACK},
        {"chunkLengthPastEnd", patched(good, 18, 1000), SETUP_NO_TRACK},
        {"chunkLengthWraps", patched(good, 18, 0xFFFFFFF8), SETUP_NO_TRACK},
        {"fewerChunksThanTracks", missingTrack.bytes(), SETUP_NO_TRACK},
        {"foreignChunkBetweenTracks", foreign, SETUP_NO_TRACK},
    };
}

// Loading is already a test fixture, so only the parameter interface is added to it.
class MalformedFile : public Loading, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedFile, IsRefusedAndTheProgramGoesOn)
{
    ASSERT_EQ(play(goodSong(), 10), MIDI_PLAYING);
    EXPECT_EQ(load(GetParam().bytes), MIDI_REFUSED);
    expectStopped();   // the song before was stopped by the load
    // Works on the refused file's blocks, which are still loaded, to learn the exact reason behind
    // MIDI_REFUSED.
    EXPECT_EQ(setUpMidiTrack(0, MT, &MP), GetParam().setUp);
    // One second of machine time, in which a refused file must not start playing.
    runFor(pc::PIT_HZ);
    EXPECT_EQ(flagMidiPlay, 0);
    // Drops what the first song sent, so the comparison below covers the new song alone.
    midi.sent.clear();
    ASSERT_EQ(play(goodSong()), MIDI_PLAYING);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(midi.bytes(), (allVolumes(127) + smf::Bytes{0x90, 60, 100, 0x80, 60, 0} + allSoundOff()));
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedFile, ::testing::ValuesIn(malformedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loading, LongerHeaderMovesTheFirstTrack)
{
    smf::File f = goodSong();
    // Four bytes more than the usual 6 put the first chunk at 8 + 10 = 18. Its events start at 26,
    // and the one-byte delta moves the pointer to 27.
    f.headerLength = 10;
    ASSERT_EQ(play(f), MIDI_PLAYING);
    pc::disable();   // a fresh pass, seen before the handler moves it on
    ASSERT_EQ(setUpMidiTrack(0, MT, &MP), SETUP_OK);
    EXPECT_EQ(MT[0].ptr, 18u + 8u + 1u);   // past the chunk header and the first delta
    EXPECT_EQ(MT[0].size, 12);
    pc::enable();
}

TEST_F(Loading, FortyTracksPlayThirtyTwo)
{
    smf::File f = withTracks(32);
    // The header claims 40 tracks, but after the 32nd chunk comes junk; set-up must stop at 32
    // without checking what stands there.
    f.trackCount = 40;
    smf::Bytes bytes = f.bytes() + smf::Bytes{'J', 'U', 'N', 'K'};   // the rest is never looked at
    write("MANY.MID", bytes);
    char name[] = "MANY.MID";
    ASSERT_EQ(playMidiData(name), MIDI_PLAYING);
    EXPECT_EQ(MP.numOfTrack, 32);
    EXPECT_TRUE(runToEnd());
    smf::Bytes expected = allVolumes(127);
    for (int t = 0; t < 32; t++) expected.insert(expected.end(), {0x90, uint8_t(t), 1});
    EXPECT_EQ(midi.bytes(), expected + allSoundOff());
}

TEST_F(Loading, SetUpStartsEveryTrackAfresh)
{
    smf::File f;
    f.tracks.push_back(smf::Track{}.at(480, {0x90, 60, 1}).end());
    // 0x83 is 131 ticks, which takes two bytes in the file, so its delta also tests a longer
    // quantity.
    f.tracks.push_back(smf::Track{}.at(0x83, {0xC0, 5}).end());
    f.tracks.push_back(smf::Track{});   // an empty chunk ends at once
    ASSERT_EQ(play(f), MIDI_PLAYING);
    // The handler works on the same MT and MP; with interrupts off it cannot move them on between
    // the set-up and the checks.
    pc::disable();
    // Cleared so that the values checked below can only have come from setUpMidiTrack.
    MP = _MIDIPLAY_{};
    ASSERT_EQ(setUpMidiTrack(0, MT, &MP), SETUP_OK);
    EXPECT_EQ(MP.ptr, 0u);
    EXPECT_EQ(MP.tickPerQNote, 96);
    EXPECT_EQ(MP.uSecPerQNote, 500000);
    // The BIOS rate: set-up leaves the timer at its full period.
    EXPECT_EQ(MP.timer0Divisor, 65536);
    EXPECT_EQ(MP.numOfTrack, 3);
    EXPECT_EQ(MT[0].timeStamp, 480);
    EXPECT_EQ(MT[1].timeStamp, 0x83);
    EXPECT_EQ(MT[2].timeStamp, TIME_NEVER);
    EXPECT_EQ(MT[2].status, TRACK_ENDED);
    for (int t = 0; t < 2; t++) {
        // Both tracks start from 0x90, although the first event of track 1 is 0xC0: set-up has
        // read the delta but not yet the event.
        EXPECT_EQ(MT[t].message, 0x90);
        EXPECT_EQ(MT[t].status, 0x90);
    }
    // The next event due is the earliest of 480, 131 and never, which is track 1 at 131.
    EXPECT_EQ(MP.willPlayTrack, 1);
    EXPECT_EQ(MP.willPlayTime, 0x83);
    // One track has ended already, but two still have events to play.
    EXPECT_EQ(MP.allTrackEnd, 0);
    pc::enable();
}

}  // namespace
}  // namespace miditest
