// The tests of the tools run the tool programs from the build folder, so
// building the test program alone must build them too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(ToolTests, BuildingTheTestProgramBuildsTheToolsItRuns) {
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    if (!std::filesystem::exists(std::filesystem::path(bin) / "build.ninja"))
        GTEST_SKIP() << "the build graph is read from ninja";
    std::string command = "ninja -C '" + std::string(bin) + "' -t inputs test_tools 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string inputs = "\n";
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) inputs.append(buf, n);
    ASSERT_EQ(pclose(pipe), 0);
    for (const char* tool : {"tools/storywriter/storywriter", "tools/picconv/picconv", "tools/fontbuilder/fontbuilder"})
        EXPECT_NE(inputs.find(std::string("\n") + tool + "\n"), std::string::npos) << tool;
}

}  // namespace
