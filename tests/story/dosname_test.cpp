// DOS names, as the player, the story writer and the picture converter take
// them.
#include <gtest/gtest.h>

#include <string>

#include "story/dosname.h"

// The limits are tried from both sides: a base of eight characters passes and the nine of
// BACKGROUN fail. The extension may be empty, as in "FACE.", but the base may not, as in ".DAT".
TEST(DosName, EightCharactersADotAndThreeOfTheCharactersDosTakes) {
    struct Case {
        std::string name;
        bool dos;
    } cases[] = {
        {"FACE.DAT", true},       {"face.dat", true},      {"12345678.123", true},  {"A", true},
        {"NONE", true},           {"FACE.", true},         {"$TUNE~1.MID", true},   {"A_B-C.D", true},
        {"!#$%&'()", true},       {"@^_`{}~.X", true},     {"\xB0\xA1.DAT", true},  {"", false},
        {"BACKGROUN.DAT", false}, {"FACE.DATA", false},    {"A.B.DAT", false},      {".DAT", false},
        {"FACE+1.DAT", false},    {"MY FACE.DAT", false},  {"A*.DAT", false},       {"A?.DAT", false},
        {"A,B", false},           {"A;B", false},          {"A=B", false},          {"A[1]", false},
        {"A\"B", false},          {"A<B", false},          {"A|B", false},          {std::string("A\x1E"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDosName(c.name), c.dos);
        // A bare name is also the shortest path, so both checks must agree, refusals included.
        EXPECT_EQ(IsDosPath(c.name), c.dos);
    }
}

// A drive letter may precede a relative path, as in C:FACE.DAT, but a path from the root is
// refused with or without one. Folders keep the eight-character limit too.
TEST(DosName, APathIsFoldersOfDosNames) {
    struct Case {
        const char* path;
        bool dos;
    } cases[] = {
        {"PICS\\FACE.DAT", true},   {"PICS/FACE.DAT", true},     {"..\\FACE.DAT", true},   {".\\FACE.DAT", true},
        {"C:FACE.DAT", true},       {"A:\\PICS\\FACE.DAT", false}, {"PICTURES\\F.DAT", true},
        {"PICTURES1\\F.DAT", false}, {"PICS\\BACKGROUND.DAT", false}, {"PICS\\", false},   {"\\FACE.DAT", false},
        {"1:FACE.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsDosPath(c.path), c.dos);
        // Even an accepted path is no name, since each entry holds a slash, backslash or colon.
        EXPECT_FALSE(IsDosName(c.path));
    }
}
