// Adapter detection on the stand-in machine profiles.
#include "hangul/core_fixture.h"

namespace {

// One machine and the number detection must give for it: 9 for VGA, 3 to 5 for the EGA set-ups, 7
// for Hercules and -1 when nothing usable is found.
struct DetectCase {
    const char* name;
    pc::Config config;
    int16_t expected;
};

// The display code is what the machine reports for its display combination; z449 supplies a second
// sign of a VGA for when that code is 0.
pc::Config vga(uint8_t code, bool z449 = false, uint8_t mode = 0x03) {
    pc::Config c = core::machine(pc::Adapter::VGA, mode);
    c.vgaDisplayCode = code;
    c.z449 = z449;
    return c;
}

// Memory is a size code, not kilobytes: the cases below use 0 for 64K, 1 for 128K and 3 for 256K.
pc::Config ega(uint8_t memory, uint8_t switches, bool mono = false, uint8_t mode = 0x03) {
    pc::Config c = core::machine(pc::Adapter::EGA, mode);
    c.egaMemory = memory;
    c.egaSwitches = switches;
    c.egaMono = mono;
    return c;
}

class Detect : public ::testing::TestWithParam<DetectCase> {};

TEST_P(Detect, AdapterNumber) {
    core::fresh(GetParam().config);
    EXPECT_EQ(_detectgraph(), GetParam().expected);
    // The stored result is a byte, so -1 is kept as 255 and needs the cast to compare equal.
    EXPECT_EQ(_detectresult, uint8_t(GetParam().expected));
}

// The name function gives each case a readable suffix, which must be unique and free of spaces and
// punctuation. The prefix makes this suite Machines/Detect, apart from the plain Detect test
// below.
INSTANTIATE_TEST_SUITE_P(
    Machines, Detect,
    ::testing::Values(
        DetectCase{"VgaColourText", vga(0x08), 9},
        DetectCase{"VgaMonoDisplay", vga(0x07), 9},
        DetectCase{"VgaCode0B", vga(0x0B), 9},
        DetectCase{"VgaCode0C", vga(0x0C), 9},
        DetectCase{"VgaWithoutCombinationButZ449", vga(0x00, true), 9},
        DetectCase{"VgaWithoutCombinationOrSignature", vga(0x00, false), 3},
        DetectCase{"Ega64KEnhanced", ega(0, 9), 4},
        DetectCase{"Ega128KSwitch9", ega(1, 9), 3},
        DetectCase{"Ega256KSwitch6", ega(3, 6), 4},
        DetectCase{"EgaSwitch0", ega(3, 0), 4},
        DetectCase{"EgaSwitch1", ega(3, 1), 4},
        DetectCase{"EgaSwitch7", ega(3, 7), 4},
        DetectCase{"EgaSwitch8", ega(3, 8), 3},
        DetectCase{"EgaMono", ega(3, 9, true), 5},
        DetectCase{"EgaMonoInMode7", ega(3, 9, true, 0x07), 5},
        DetectCase{"HerculesInMode7", core::machine(pc::Adapter::Hercules, 0x07), 7},
        DetectCase{"MdaInMode7", core::machine(pc::Adapter::MDA, 0x07), -1},
        DetectCase{"Cga", core::machine(pc::Adapter::CGA, 0x03), -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectHgc, TogglingStatusBitIsAHerculesCard) {
    core::fresh(core::machine(pc::Adapter::Hercules, 0x07));
    EXPECT_EQ(_detecthgc(), 1);
}

TEST(DetectHgc, StillStatusBitIsNoCard) {
    core::fresh(core::machine(pc::Adapter::MDA, 0x07));
    EXPECT_EQ(_detecthgc(), 0);
}

TEST(DetectHgc, VgaIsNoHerculesCard) {
    core::fresh(core::machine(pc::Adapter::VGA));
    EXPECT_EQ(_detecthgc(), 0);
}

// Detection only asks: the BIOS mode and the equipment word must be the same afterwards, and the
// adapter must still be in text mode.
TEST(Detect, ChangesNothingOnTheAdapter) {
    core::fresh(core::machine(pc::Adapter::VGA));
    uint16_t equip = core::equipment();
    _detectgraph();
    EXPECT_EQ(core::biosMode(), 0x03);
    EXPECT_EQ(core::equipment(), equip);
    EXPECT_FALSE(pc::vga().graphics());
}

}  // namespace
