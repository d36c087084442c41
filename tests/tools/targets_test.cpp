// The tests of the tools run programs from the build folder, so building the
// test program alone must build them too. The build names the programs
// (GAME_TESTED_PROGRAMS, their paths in the build folder, comma-separated).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ToolTests, BuildingTheTestProgramBuildsTheProgramsItRuns) {
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    if (!std::filesystem::exists(std::filesystem::path(bin) / "build.ninja"))
        GTEST_SKIP() << "the build graph is read from ninja";
    std::vector<std::string> programs;
    std::istringstream list(GAME_TESTED_PROGRAMS);
    for (std::string p; std::getline(list, p, ',');) programs.push_back(p);
    // The game and the three tools at least.
    EXPECT_GE(programs.size(), 4u) << GAME_TESTED_PROGRAMS;
    std::string command = "ninja -C '" + std::string(bin) + "' -t inputs test_tools 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string inputs = "\n";
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) inputs.append(buf, n);
    ASSERT_EQ(pclose(pipe), 0);
    for (const std::string& program : programs)
        EXPECT_NE(inputs.find("\n" + program + "\n"), std::string::npos) << program;
    EXPECT_NE(inputs.find("\ngame\n"), std::string::npos);
}

}  // namespace
