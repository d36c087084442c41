// Tests that run programs from the build folder need those programs built
// first: building a test program alone must build every program its tests
// start. What they start is read from their sources (a program's path in
// the build folder, joined to the folder: `build / "tools/x/x"` or
// `dir + "/game"`), the programs and what each test program depends on from
// the build graph; neither comes from the list that makes the dependencies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// The lines a command prints; false when it fails.
bool linesOf(const std::string& command, std::vector<std::string>& lines) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (pclose(pipe) != 0) return false;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return true;
}

// The string literals of a C++ source, each with the character before it
// (white space and comments passed over): 0 at the start.
struct Literal {
    std::string text;   // as written, escapes and all
    char before;
};

std::vector<Literal> stringLiterals(const std::string& t) {
    std::vector<Literal> out;
    char before = 0;
    for (size_t i = 0; i < t.size();) {
        char c = t[i];
        if (t.compare(i, 2, "//") == 0) {
            i = std::min(t.find('\n', i), t.size());
        } else if (t.compare(i, 2, "/*") == 0) {
            size_t end = t.find("*/", i + 2);
            i = end == std::string::npos ? t.size() : end + 2;
        } else if (c == 'R' && t.compare(i + 1, 1, "\"") == 0 && (i == 0 || !std::isalnum((unsigned char)t[i - 1]))) {
            size_t open = t.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + t.substr(i + 2, open - i - 2) + "\"";
            size_t end = t.find(close, open);
            if (end == std::string::npos) break;
            out.push_back({t.substr(open + 1, end - open - 1), before});
            before = '"';
            i = end + close.size();
        } else if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < t.size() && t[j] != c && t[j] != '\n') j += t[j] == '\\' ? 2 : 1;
            if (c == '"') out.push_back({t.substr(i + 1, std::min(j, t.size()) - i - 1), before});
            before = c;
            i = j + 1;
        } else {
            if (!std::isspace((unsigned char)c)) before = c;
            ++i;
        }
    }
    return out;
}

// The programs among `programs` (paths in the build folder) that a source
// joins to a folder as a path: a string "/P", or "P" after the path
// operator. The bare name, as a program's own argv[0], does not count.
std::set<std::string> programsNamedIn(const std::string& text, const std::set<std::string>& programs) {
    std::set<std::string> named;
    for (const Literal& l : stringLiterals(text)) {
        if (l.before == '/' && programs.count(l.text)) named.insert(l.text);
        if (l.text.size() > 1 && l.text[0] == '/' && programs.count(l.text.substr(1))) named.insert(l.text.substr(1));
    }
    return named;
}

TEST(ToolTests, AProgramIsNamedWhereItIsJoinedToAFolder) {
    const std::set<std::string> programs = {"prog", "tools/x/x", "tools/y/y"};
    struct Case {
        const char* text;
        std::set<std::string> named;
    } cases[] = {
        {R"(std::string(dir ? dir : ".") + "/tools/x/x")", {"tools/x/x"}},
        {R"(fs::path tool = binary /  "tools/y/y";)", {"tools/y/y"}},
        {R"((build / /* the player */ "prog").string() + " DEMO")", {"prog"}},
        {R"(std::string(GAME_BINARY_DIR_PATH) + "/prog";)", {"prog"}},
        {R"(run({"prog", name}); char name[] = "prog"; f("tools/x/x");)", {}},
        {R"(fs::path(src) / "tools/x/x.png" / "tools/x")", {}},
        {R"(out << '"' << c.name << '"' << "/prog";)", {"prog"}},
        {R"(x = "say \"/prog\"" + "tools/x/x";)", {}},
        {R"(// build / "prog"
            /* "/tools/x/x" */ s = R"raw(/ "prog" "/tools/y/y")raw";)", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(programsNamedIn(c.text, programs), c.named) << c.text;
}

TEST(ToolTests, BuildingATestProgramBuildsTheProgramsItsTestsStart) {
    const char* bin = std::getenv("GAME_BINARY_DIR");
    const char* src = std::getenv("GAME_SOURCE_DIR");
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(src, nullptr);
    if (!fs::exists(fs::path(bin) / "build.ninja")) GTEST_SKIP() << "the build graph is read from ninja";
    const std::string ninja = "ninja -C '" + std::string(bin) + "' -t ";

    // Every program the build links, by its path in the build folder.
    std::vector<std::string> targets;
    ASSERT_TRUE(linesOf(ninja + "targets all 2>/dev/null", targets));
    static const std::regex linked(R"(^([^:/\[][^:\[]*): \w*_EXECUTABLE_LINKER__)");
    std::set<std::string> programs, testPrograms;
    for (const std::string& line : targets) {
        std::smatch m;
        if (!std::regex_search(line, m, linked)) continue;
        std::string path = m[1].str();
        (fs::path(path).filename().string().rfind("test_", 0) == 0 ? testPrograms : programs).insert(path);
    }
    ASSERT_TRUE(programs.count("game")) << "no programs found in the build graph";
    ASSERT_TRUE(testPrograms.count("test_tools"));

    const fs::path tests = fs::weakly_canonical(fs::path(src) / "tests");
    std::map<std::string, std::set<std::string>> started;   // by test program
    for (const std::string& test : testPrograms) {
        SCOPED_TRACE(test);
        std::vector<std::string> lines;
        ASSERT_TRUE(linesOf(ninja + "inputs " + test + " 2>/dev/null", lines));
        const std::set<std::string> inputs(lines.begin(), lines.end());
        // The folders of its sources under tests/, headers and all.
        std::set<fs::path> folders;
        for (const std::string& input : inputs) {
            fs::path p = fs::weakly_canonical(fs::path(bin) / input);
            if (p.extension() == ".cpp" && p.string().rfind(tests.string() + "/", 0) == 0) folders.insert(p.parent_path());
        }
        EXPECT_FALSE(folders.empty());
        for (const fs::path& folder : folders)
            for (const auto& entry : fs::directory_iterator(folder)) {
                const fs::path& f = entry.path();
                if (!entry.is_regular_file() || (f.extension() != ".cpp" && f.extension() != ".h")) continue;
                std::string text = fileText(f);
                for (const std::string& program : programsNamedIn(text, programs)) {
                    started[test].insert(program);
                    EXPECT_TRUE(inputs.count(program))
                        << f.string() << " starts " << program << ", which building " << test << " does not build";
                }
            }
    }
    // The scan finds what these are known to start: the player and the three
    // tools, and the player from the story's whole runs.
    for (const char* program : {"game", "tools/fontbuilder/fontbuilder", "tools/picconv/picconv",
                                "tools/storywriter/storywriter"})
        EXPECT_TRUE(started["test_tools"].count(program)) << program;
    EXPECT_TRUE(started["test_story"].count("game"));
}

}  // namespace
