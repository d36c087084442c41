// The font builder puts its four sources in place together: a source that
// cannot be written leaves every file in the folder as it was.
#include "tools/toolrun.h"

namespace {

using namespace toolrun;

class FontWrite : public Folder {};

TEST_F(FontWrite, ASourceThatCannotBeWrittenLeavesTheOthersAsTheyWere) {
    for (const char* input : {"/usr/share/unifont/unifont.hex", "/usr/share/consolefonts/default8x16.psf.gz"})
        if (!fs::exists(input)) GTEST_SKIP() << input << " is missing";
    put("font_han8gd1.cpp", "// the old jamo font\n");
    put("font_enggd5.cpp", "// the old English font\n");
    // The third source's name is taken by a folder.
    fs::create_directories(dir / "font_ispc.cpp");
    Ran r = run(tool("fontbuilder") + " " + dir.string());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "fontbuilder: " + path("font_ispc.cpp") + ": cannot be written: it is a folder\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"font_enggd5.cpp", "font_han8gd1.cpp", "font_ispc.cpp"}));
    EXPECT_TRUE(text("font_han8gd1.cpp") == "// the old jamo font\n") << text("font_han8gd1.cpp").size() << " bytes";
    EXPECT_TRUE(text("font_enggd5.cpp") == "// the old English font\n") << text("font_enggd5.cpp").size() << " bytes";
}

}  // namespace
