/*
 * Checks that a MIDI byte stream, fed to the parser one byte at a time, comes out as the right
 * messages in the right order. Small builders make the expected messages, and the parse helpers
 * collect what the parser hands to its callback. Most streams sit in one table and start from a
 * fresh parser; the reset test keeps a single parser across calls, because the state left between
 * them is what it examines.
 */
#include "host/midiparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::MidiMessage;
using host::MidiParser;
using Kind = MidiMessage::Kind;

// Builds a message with one data byte, as program change and channel pressure have. The kind keeps
// its default, unlike in the builders for the other kinds.
MidiMessage channel(uint8_t status, uint8_t d1) {
    MidiMessage m;
    m.status = status;
    m.data[0] = d1;
    m.size = 1;
    return m;
}

MidiMessage channel(uint8_t status, uint8_t d1, uint8_t d2) {
    MidiMessage m;
    m.status = status;
    m.data[0] = d1;
    m.data[1] = d2;
    m.size = 2;
    return m;
}

// The bytes go into the message's own data array without a bounds check, so pass no more than it
// holds; the cases here use two at most.
MidiMessage common(uint8_t status, std::vector<uint8_t> data = {}) {
    MidiMessage m;
    m.kind = Kind::Common;
    m.status = status;
    m.size = static_cast<uint8_t>(data.size());
    for (size_t i = 0; i < data.size(); ++i)
        m.data[i] = data[i];
    return m;
}

MidiMessage realTime(uint8_t status) {
    MidiMessage m;
    m.kind = Kind::RealTime;
    m.status = status;
    return m;
}

// The body excludes the framing bytes: F0 is kept as the status and the closing F7 appears
// nowhere.
MidiMessage sysex(std::vector<uint8_t> body) {
    MidiMessage m;
    m.kind = Kind::SysEx;
    m.status = 0xF0;
    m.sysex = std::move(body);
    return m;
}

// The caller owns the parser, so a message left open or a running status carries over to the next
// call. One byte can yield two messages: an F6 inside a system exclusive first delivers that
// message, then the tune request.
std::vector<MidiMessage> parse(const std::vector<uint8_t>& bytes, MidiParser& p) {
    std::vector<MidiMessage> out;
    for (uint8_t b : bytes)
        p.feed(b, [&](const MidiMessage& m) { out.push_back(m); });
    return out;
}

std::vector<MidiMessage> parse(const std::vector<uint8_t>& bytes) {
    MidiParser p;
    return parse(bytes, p);
}

struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<MidiMessage> events;
};

TEST(MidiParser, StreamsGiveTheirMessages) {
    const std::vector<uint8_t> gsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
    std::vector<uint8_t> gsResetBytes = {0xF0};
    gsResetBytes.insert(gsResetBytes.end(), gsReset.begin(), gsReset.end());
    gsResetBytes.push_back(0xF7);

    // Expected messages stand in order of completion. In 90 F8 60 FE 100 the two real-time bytes
    // come out before the note they interrupt, and the note still completes. Running status lets
    // 91 60 100 64 90 give two notes, while F0 to F7 clear it, so a following 62 90 gives nothing.
    // A note-on with velocity 0 is passed on as it is, not turned into a note-off.
    const std::vector<Case> cases = {
        {"note on", {0x90, 60, 100}, {channel(0x90, 60, 100)}},
        {"running status", {0x91, 60, 100, 64, 90, 60, 0},
         {channel(0x91, 60, 100), channel(0x91, 64, 90), channel(0x91, 60, 0)}},
        {"program change, one data byte", {0xC5, 12}, {channel(0xC5, 12)}},
        {"one-byte messages run on", {0xD2, 10, 20, 30},
         {channel(0xD2, 10), channel(0xD2, 20), channel(0xD2, 30)}},
        {"every channel command",
         {0x80, 1, 2, 0xA1, 3, 4, 0xB2, 7, 100, 0xC3, 5, 0xD4, 6, 0xE5, 0x00, 0x40},
         {channel(0x80, 1, 2), channel(0xA1, 3, 4), channel(0xB2, 7, 100), channel(0xC3, 5),
          channel(0xD4, 6), channel(0xE5, 0x00, 0x40)}},
        {"data without a status is ignored", {60, 100, 0x90, 60, 100}, {channel(0x90, 60, 100)}},
        {"status cuts a message short", {0x90, 60, 0xB0, 7, 100}, {channel(0xB0, 7, 100)}},
        {"cut-short message does not leave running status behind", {0x90, 60, 0xC1, 5, 6},
         {channel(0xC1, 5), channel(0xC1, 6)}},
        {"real time inside a message", {0x90, 0xF8, 60, 0xFE, 100, 62, 0xFA, 90},
         {realTime(0xF8), realTime(0xFE), channel(0x90, 60, 100), realTime(0xFA),
          channel(0x90, 62, 90)}},
        {"real time keeps running status", {0x90, 60, 100, 0xF8, 62, 90},
         {channel(0x90, 60, 100), realTime(0xF8), channel(0x90, 62, 90)}},
        {"system exclusive passed whole", gsResetBytes, {sysex(gsReset)}},
        {"empty system exclusive", {0xF0, 0xF7}, {sysex({})}},
        {"real time inside system exclusive", {0xF0, 0x7E, 0xF8, 0x7F, 0x09, 0x01, 0xF7},
         {realTime(0xF8), sysex({0x7E, 0x7F, 0x09, 0x01})}},
        {"system exclusive ends running status", {0x90, 60, 100, 0xF0, 1, 0xF7, 62, 90},
         {channel(0x90, 60, 100), sysex({1})}},
        {"status byte ends system exclusive", {0xF0, 0x43, 0x10, 0x90, 60, 100},
         {sysex({0x43, 0x10}), channel(0x90, 60, 100)}},
        {"tune request ends system exclusive", {0xF0, 0x01, 0xF6},
         {sysex({0x01}), common(0xF6)}},
        {"stray end of exclusive", {0x90, 60, 100, 0xF7, 62, 90}, {channel(0x90, 60, 100)}},
        {"song position", {0xF2, 0x10, 0x20}, {common(0xF2, {0x10, 0x20})}},
        {"song select, quarter frame", {0xF3, 5, 0xF1, 0x31},
         {common(0xF3, {5}), common(0xF1, {0x31})}},
        {"system common does not run on", {0xF3, 5, 6}, {common(0xF3, {5})}},
        {"system common ends channel running status", {0x90, 60, 100, 0xF6, 62, 90},
         {channel(0x90, 60, 100), common(0xF6)}},
        {"undefined system common", {0xF4, 1, 0xF5, 2, 0xF9, 0xFD}, {realTime(0xF9), realTime(0xFD)}},
        {"system reset forgets the partial message", {0x90, 60, 0xFF, 100, 0x80, 60, 0},
         {realTime(0xFF), channel(0x80, 60, 0)}},
        {"channel volume as the player sends it", {0xB3, 0x07, 0x64}, {channel(0xB3, 7, 100)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.bytes), c.events) << c.name;
}

TEST(MidiParser, AllSoundOffToEveryChannel) {
    std::vector<uint8_t> bytes;
    std::vector<MidiMessage> want;
    for (int ch = 0; ch < 16; ++ch) {
        // The cast is needed because a braced list of bytes does not accept a narrowing from int.
        bytes.insert(bytes.end(), {static_cast<uint8_t>(0xB0 + ch), 0x78, 0x00});
        want.push_back(channel(static_cast<uint8_t>(0xB0 + ch), 0x78, 0x00));
    }
    EXPECT_EQ(parse(bytes), want);
}

TEST(MidiParser, OverlongSystemExclusiveIsDroppedAndTheLineRecovers) {
    std::vector<uint8_t> bytes = {0xF0};
    // Ten bytes over the limit: the whole message is dropped, not shortened, and the note after F7
    // must still arrive.
    bytes.insert(bytes.end(), MidiParser::kMaxSysEx + 10, 0x11);
    bytes.insert(bytes.end(), {0xF7, 0x90, 60, 100});
    EXPECT_EQ(parse(bytes), std::vector<MidiMessage>{channel(0x90, 60, 100)});

    std::vector<uint8_t> exact = {0xF0};
    // A body of exactly the limit is still delivered, which fixes the boundary as inclusive.
    exact.insert(exact.end(), MidiParser::kMaxSysEx, 0x22);
    exact.push_back(0xF7);
    auto got = parse(exact);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sysex.size(), MidiParser::kMaxSysEx);
}

TEST(MidiParser, ResetForgetsRunningStatus) {
    MidiParser p;
    EXPECT_EQ(parse({0x90, 60, 100}, p).size(), 1u);
    p.reset();
    // Without the reset, 62 90 would complete a second note under the running status 90.
    EXPECT_TRUE(parse({62, 90}, p).empty());
    EXPECT_EQ(parse({0xF0, 1, 2}, p).size(), 0u);
    p.reset();
    // The reset also closed the open system exclusive, so this F7 is a stray and delivers no
    // shortened body.
    EXPECT_TRUE(parse({3, 0xF7}, p).empty());
}

}  // namespace
