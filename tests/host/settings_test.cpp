// Reading the settings from their texts: machines, scales, the MIDI line.
#include "host/settings.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A refused text must also leave a reason in error. Its adapter, code and mode columns are
// fillers, since the loop moves on before comparing them.
TEST(Machines, FromText) {
    struct Case {
        const char* text;
        bool ok;
        pc::Adapter adapter;
        uint8_t code, mode;
    };
    // Case and the space after a comma do not matter, and the digits are hexadecimal: "VGA-0B,
    // mode=00" gives display code 0x0B and mode 0x00. Empty text is accepted and gives the same
    // values as "vga". One bad part refuses the whole text, as "vga,mode=zz" shows.
    for (Case c : {Case{"", true, pc::Adapter::VGA, 0x08, 0x03}, Case{"vga", true, pc::Adapter::VGA, 0x08, 0x03},
                   Case{"vga-nodcc", true, pc::Adapter::VGA, 0x00, 0x03},
                   Case{"VGA-0B, mode=00", true, pc::Adapter::VGA, 0x0B, 0x00},
                   Case{"hercules", true, pc::Adapter::Hercules, 0x08, 0x07},
                   Case{"ega-mono", true, pc::Adapter::EGA, 0x08, 0x07}, Case{"cga", true, pc::Adapter::CGA, 0x08, 0x03},
                   Case{"amiga", false, pc::Adapter::VGA, 0, 0}, Case{"vga,mode=zz", false, pc::Adapter::VGA, 0, 0},
                   Case{"mpu=none,vga", false, pc::Adapter::VGA, 0, 0}}) {
        pc::Config config;
        std::string error;
        EXPECT_EQ(host::machineFromText(c.text, config, error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(config.adapter, c.adapter) << c.text;
        EXPECT_EQ(config.vgaDisplayCode, c.code) << c.text;
        EXPECT_EQ(config.biosMode, c.mode) << c.text;
    }
    pc::Config config;
    std::string error;
    // Each setting has its own number form: mpu=320 is read as hexadecimal 0x320, while far=64k is
    // 64 * 1024 = 65536 and near=1m is 1 << 20. The memory size is stored as a code, so 64k
    // becomes 0.
    ASSERT_TRUE(host::machineFromText("ega,memory=64k,switch=6,keyboard=plain,mpu=320,far=64k,near=1m,clock=real",
                                      config, error))
        << error;
    EXPECT_EQ(config.egaMemory, 0);
    EXPECT_EQ(config.egaSwitches, 6);
    EXPECT_FALSE(config.enhancedKeyboard);
    EXPECT_EQ(config.mpuPort, 0x320);
    EXPECT_EQ(config.farHeap, 65536u);
    EXPECT_EQ(config.nearHeap, 1u << 20);
    EXPECT_EQ(config.clock, pc::ClockKind::Real);
    // A setting may stand without an adapter name before it.
    ASSERT_TRUE(host::machineFromText("mpu=stuck", config, error));
    EXPECT_TRUE(config.mpuStuck);
}

TEST(Machines, NumbersAreCheckedWhole) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t far;
    };
    // The limit is 32 bits after the suffix is applied: 4194303k is 4294966272 and fits, 4194304k
    // is exactly 2^32 and does not. Some values would look valid if the arithmetic wrapped at 64
    // bits: 18014398509481985 is 2^54 + 1, so with k it would come out as 1024. Signs, spaces and
    // doubled or bare suffixes are refused too.
    for (Case c : {Case{"far=4095m", true, 4095u << 20}, Case{"far=4194303k", true, 4194303u << 10},
                   Case{"far=4294967295", true, 0xFFFFFFFFu}, Case{"far=0", true, 0},
                   Case{"far=18014398509481985k", false, 0}, Case{"far=17592186044417m", false, 0},
                   Case{"far=4194304k", false, 0}, Case{"far=4096m", false, 0}, Case{"far=4294967296", false, 0},
                   Case{"far=99999999999999999999999", false, 0}, Case{"far=-1", false, 0},
                   Case{"far=-0", false, 0}, Case{"far=+5", false, 0}, Case{"far= 5", false, 0},
                   Case{"far=5kk", false, 0}, Case{"far=k", false, 0}, Case{"near=18446744073709551615", false, 0},
                   Case{"near=16777216m", false, 0}, Case{"mode=-1", false, 0}, Case{"mode=+12", false, 0},
                   Case{"mode= 12", false, 0}, Case{"mode=18446744073709551628", false, 0},
                   Case{"switch=-0", false, 0}, Case{"switch=+6", false, 0},
                   Case{"switch=18446744073709551622", false, 0}}) {
        pc::Config config;
        // Starting from 0 means a nonzero match below can only have come from the text.
        config.farHeap = 0;
        std::string error;
        EXPECT_EQ(host::machineFromText(std::string("vga,") + c.text, config, error), c.ok) << c.text;
        // The message quotes only the failing setting, exactly as typed, without the "vga," in
        // front.
        if (c.ok) EXPECT_EQ(config.farHeap, c.far) << c.text;
        else EXPECT_EQ(error, std::string("bad machine setting '") + c.text + "'");
    }
}

TEST(Settings, Scales) {
    struct Case { const char* text; bool ok; int scale; } cases[] = {
        {"", true, 0}, {"1", true, 1}, {"8", true, 8}, {"0", false, 0}, {"9", false, 0},
        {"-1", false, 0}, {"+2", false, 0}, {" 2", false, 0}, {"2x", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an accepted text must have stored its scale, including the 0 for
        // empty text, which lies outside the 1 to 8 of the message.
        int scale = -1;
        std::string error;
        EXPECT_EQ(host::scaleFromText(c.text, scale, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(scale, c.scale) << c.text;
        else EXPECT_EQ(error, std::string("'") + c.text + "' is not a scale from 1 to 8");
    }
}

TEST(Settings, TheMidiLine) {
    using Kind = host::MidiSetting::Kind;
    // An empty error column marks a text that must be accepted. Words match by exact case here, so
    // "Synth" is refused.
    struct Case { const char* text; const char* error; Kind kind; const char* log; } cases[] = {
        {"", "", Kind::Synth, ""},
        {"synth", "", Kind::Synth, ""},
        {"none", "", Kind::None, ""},
        {"log:midi.log", "", Kind::Log, "midi.log"},
        {"log:/dev/full", "", Kind::Log, "/dev/full"},
        {"log:", "log: needs a file name", Kind::Synth, ""},
        {"speaker", "'speaker' is not synth, log:FILE or none", Kind::Synth, ""},
        {"Synth", "'Synth' is not synth, log:FILE or none", Kind::Synth, ""},
    };
    for (const Case& c : cases) {
        // A fresh setting for each row keeps a log path from an earlier row out of the check on
        // logPath.
        host::MidiSetting midi;
        std::string error;
        EXPECT_EQ(host::midiFromText(c.text, midi, error), !*c.error) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (*c.error) continue;
        EXPECT_EQ(midi.kind, c.kind) << c.text;
        // The path is whatever follows "log:", and stays empty for the other kinds.
        EXPECT_EQ(midi.logPath, c.log) << c.text;
    }
}

}  // namespace
