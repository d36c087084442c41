// Keys through the keyboard BIOS of the stand-in PC, on a BIOS with the
// enhanced services and on one without.
#include <gtest/gtest.h>

#include "hangul/hangul.h"
#include "pc/devices.h"
#include "pc/pc.h"

namespace {

class Keyboard : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        pc::Config config;
        config.exitThrows = true;
        config.enhancedKeyboard = GetParam();
        pc::boot(config);
        _unbegotext = {};
        _xkeybuf = {};
        _lastkey = 0;
        _lastxkey = {};
        _hookgetxkey = nullptr;
    }
    void TearDown() override { _hookgetxkey = nullptr; }
    bool enhanced() const { return GetParam(); }
};

struct KeyCase {
    const char* name;
    uint16_t word;       // what the keyboard puts into the BIOS buffer
    bool enhancedOnly;   // the word only an enhanced keyboard delivers
    int16_t key;
    int16_t scan;
    bool cursorBlock;    // bit 14, on the enhanced BIOS
};

const KeyCase KEYS[] = {
    {"letter a", 0x1E61, false, 0x61, 0x1E, false},
    {"Enter", 0x1C0D, false, 13, 0x1C, false},
    {"Esc", 0x011B, false, 27, 0x01, false},
    {"F1", 0x3B00, false, 0x3B00, 0x3B, false},
    {"keypad Up", 0x4800, false, 0x4800, 0x48, false},
    {"keypad Down", 0x5000, false, 0x5000, 0x50, false},
    {"cursor-block Up", 0x48E0, false, 0x4800, 0x48, true},
    {"cursor-block Down", 0x50E0, false, 0x5000, 0x50, true},
    {"keypad Enter", 0xE00D, true, 13, -32, false},
    {"character E0h alone", 0x00E0, true, 0xE0, 0, false},
};

TEST_P(Keyboard, KeyWordsBecomeKeyValues) {
    for (const KeyCase& c : KEYS) {
        if (c.enhancedOnly && !enhanced()) continue;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pc::keyboard().push(c.word));
        EXPECT_EQ(keypressed(), 1);
        xkey_t* rec = getxkey();
        EXPECT_EQ(rec, &_xkeybuf);
        EXPECT_EQ(rec->key, c.key);
        // The standard services hand cursor-block keys over already
        // translated, so only the enhanced BIOS shows where they came from.
        bool block = c.cursorBlock && enhanced();
        if (!c.cursorBlock || enhanced()) {
            EXPECT_EQ(rec->scan, c.scan);
        }
        EXPECT_EQ((rec->flags & 0x4000) != 0, block);
        EXPECT_NE(rec->flags & 0x8000, 0);
        EXPECT_EQ(_lastkey, c.key);
        EXPECT_EQ(_lastxkey.key, c.key);
        EXPECT_EQ(pc::keyboard().count(), 0);
        EXPECT_EQ(keypressed(), 0);
    }
}

TEST_P(Keyboard, NoKeyAnswersAtOnceAndKeepsTheLastKey) {
    ASSERT_TRUE(pc::keyboard().push(0x1E61));
    EXPECT_EQ(getkey(), 0x61);
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(_xkeybuf.key, 0);
    EXPECT_EQ(_lastkey, 0x61);
    EXPECT_EQ(keypressed(), 0);
}

TEST_P(Keyboard, KeyWordZeroIsAKeyOfMinusOne) {
    ASSERT_TRUE(pc::keyboard().push(0x0000));
    EXPECT_EQ(_bioskey(1), -1);
    EXPECT_EQ(pc::keyboard().count(), 1);   // a check consumes nothing
    xkey_t* rec = getxkey();
    EXPECT_EQ(rec->key, -1);
    EXPECT_EQ(rec->scan, -1);
    EXPECT_EQ(rec->flags & 0x4000, 0);
    EXPECT_EQ(_lastkey, -1);
}

TEST_P(Keyboard, BiosKeyChecksWithoutTakingAndReadsTaking) {
    EXPECT_EQ(_bioskey(1), 0);
    ASSERT_TRUE(pc::keyboard().push(0x1C0D));
    EXPECT_EQ(_bioskey(1), 0x1C0D);
    EXPECT_EQ(_bioskey(1), 0x1C0D);
    EXPECT_EQ(pc::keyboard().count(), 1);
    EXPECT_EQ(_bioskey(0), 0x1C0D);
    EXPECT_EQ(pc::keyboard().count(), 0);
    EXPECT_EQ(_bioskey(1), 0);
}

TEST_P(Keyboard, ShiftStateFillsTheLowTwelveBitsOfFlags) {
    // The standard shift-state call answers in AL only; AH is whatever the
    // call leaves there, so only the enhanced one fills bits 8-11 for sure.
    pc::keyboard().setShiftState(enhanced() ? 0x0A03 : 0x0003);
    ASSERT_TRUE(pc::keyboard().push(0x1E41));
    xkey_t* rec = getxkey();
    EXPECT_EQ(rec->key, 0x41);
    uint16_t mask = enhanced() ? 0xFFFF : 0xF0FF;
    uint16_t want = enhanced() ? 0x8A03 : 0x8003;
    EXPECT_EQ(uint16_t(rec->flags) & mask, want);
    EXPECT_EQ(rec->flags & 0x7000, 0);
    // With no key the record still carries the shift state.
    EXPECT_EQ(uint16_t(getxkey()->flags) & mask, want);
}

TEST_P(Keyboard, PushedBackKeyComesFirstWithoutTheBios) {
    ASSERT_TRUE(pc::keyboard().push(0x1E61));
    _unbegotext = {0x4800, 0x48, 0x1234};
    EXPECT_EQ(keypressed(), 1);
    xkey_t* rec = getxkey();
    EXPECT_EQ(rec->key, 0x4800);
    EXPECT_EQ(rec->scan, 0x48);
    EXPECT_EQ(rec->flags, 0x1234);   // a pushed-back record keeps its own flags
    EXPECT_EQ(_unbegotext.key, 0);
    EXPECT_EQ(_unbegotext.scan, 0x48);
    EXPECT_EQ(_lastkey, 0x4800);
    EXPECT_EQ(pc::keyboard().count(), 1);   // the BIOS key is still waiting
    EXPECT_EQ(getkey(), 0x61);
}

TEST_P(Keyboard, PushedBackKeyWithAnEmptyBios) {
    _unbegotext = {0x4800, 0x48, 0};
    EXPECT_EQ(keypressed(), 1);
    EXPECT_EQ(getkey(), 0x4800);
    EXPECT_EQ(_unbegotext.key, 0);
    EXPECT_EQ(keypressed(), 0);
    EXPECT_EQ(getkey(), 0);
}

xkey_t seen;
void swallow(xkey_t* rec) {
    seen = *rec;
    rec->key = 0;
}

TEST_P(Keyboard, HookSeesEveryRecordAndMayRewriteIt) {
    _hookgetxkey = swallow;
    ASSERT_TRUE(pc::keyboard().push(0x011B));
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(seen.key, 27);
    EXPECT_EQ(_lastkey, 27);
    EXPECT_EQ(_lastxkey.key, 27);   // as it was before the hook ran
    EXPECT_EQ(_xkeybuf.key, 0);
    seen = {};
    EXPECT_EQ(getkey(), 0);
    EXPECT_NE(seen.flags & 0x8000, 0);   // called for an empty record too
}

// A host that types a key only after the program has asked a few times.
class LateTypist : public pc::Host {
public:
    int asks = 0;
    bool keyboardIdle(bool) override {
        if (++asks == 5) pc::keyboard().push(0x3920);
        return true;
    }
};

TEST_P(Keyboard, GetxchWaitsForAKey) {
    LateTypist host;
    pc::setHost(&host);
    int16_t key = getxch();
    pc::setHost(nullptr);
    EXPECT_EQ(key, 0x20);
    EXPECT_GE(host.asks, 5);
    EXPECT_EQ(_lastkey, 0x20);
}

INSTANTIATE_TEST_SUITE_P(Bios, Keyboard, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Enhanced" : "Standard"; });

}  // namespace
