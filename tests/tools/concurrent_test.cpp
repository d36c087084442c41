// Tools run at once on one file follow each other: no record is lost, every
// record number printed is the one written, and a lock that stays taken is
// an error that is said.
#include "tools/toolrun.h"

#include <sys/file.h>

#include <chrono>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace toolrun;

class Concurrent : public Folder {
protected:
    void SetUp() override {
        Folder::SetUp();
        ASSERT_TRUE(writePng(path("s.png"), 12, 7));
    }
    std::string add(const std::string& file, const std::string& pal) const {
        return tool("picconv") + " add " + path(file) + " " + path("s.png") + " --pal " + path(pal);
    }
    // The record numbers a run printed for each file.
    static std::map<std::string, int> printed(const Ran& r) {
        std::map<std::string, int> numbers;
        static const std::regex line("([^ \n]+): record ([0-9]+)");
        for (std::sregex_iterator m(r.out.begin(), r.out.end(), line), end; m != end; ++m)
            numbers[fs::path((*m)[1].str()).filename().string()] = std::stoi((*m)[2].str());
        return numbers;
    }
    size_t records(const std::string& file) const {
        Ran r = run(tool("picconv") + " list " + path(file));
        EXPECT_EQ(r.code, 0) << r.err;
        return size_t(std::count(r.out.begin(), r.out.end(), '\n'));
    }
};

// Six adds to one picture file and one palette file, which are not there
// yet when they start, then six more to the files that are there.
TEST_F(Concurrent, AddsToOneFileFollowEachOther) {
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "new files" : "files that are there");
        std::vector<Ran> ran = runTogether(std::vector<std::string>(6, add("FACE.DAT", "P.PAL")));
        std::set<int> numbers;
        for (const Ran& r : ran) {
            EXPECT_EQ(r.code, 0) << r.err;
            std::map<std::string, int> n = printed(r);
            ASSERT_EQ(n.size(), 2u) << r.out;
            // The picture and its palette are in step.
            EXPECT_EQ(n["FACE.DAT"], n["P.PAL"]) << r.out;
            numbers.insert(n["FACE.DAT"]);
        }
        std::set<int> expected;
        for (int k = 0; k < 6; k++) expected.insert(6 * round + k);
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(records("FACE.DAT"), size_t(6 * round + 6));
        EXPECT_EQ(fs::file_size(dir / "P.PAL"), uintmax_t(48 * (6 * round + 6)));
        EXPECT_EQ(names(), (std::vector<std::string>{"FACE.DAT", "P.PAL", "s.png"}));
    }
}

// Two picture files with one palette file: every palette record is there
// once, with the number that was printed for it.
TEST_F(Concurrent, TwoPictureFilesShareOnePaletteFile) {
    std::vector<std::string> cmds;
    for (int k = 0; k < 4; k++) {
        cmds.push_back(add("A.DAT", "P.PAL"));
        cmds.push_back(add("B.DAT", "P.PAL"));
    }
    std::vector<Ran> ran = runTogether(cmds);
    std::set<int> palettes, a, b;
    for (size_t k = 0; k < ran.size(); k++) {
        EXPECT_EQ(ran[k].code, 0) << ran[k].err;
        std::map<std::string, int> n = printed(ran[k]);
        ASSERT_EQ(n.count("P.PAL"), 1u) << ran[k].out;
        palettes.insert(n["P.PAL"]);
        (k % 2 ? b : a).insert(n[k % 2 ? "B.DAT" : "A.DAT"]);
    }
    EXPECT_EQ(palettes, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(a, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(b, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(fs::file_size(dir / "P.PAL"), uintmax_t(48 * 8));
    EXPECT_EQ(records("A.DAT"), 4u);
    EXPECT_EQ(records("B.DAT"), 4u);
}

// A lock another program keeps is waited for a few seconds, then the tool
// gives up with one line that names the file, and writes nothing.
TEST_F(Concurrent, ALockThatIsNotFreedIsSaid) {
    put("in.txt", "CLS\nEND\n");
    ASSERT_EQ(run(tool("picconv") + " add " + path("FACE.DAT") + " " + path("s.png")).code, 0);
    ASSERT_EQ(run(tool("storywriter") + " write " + path("in.txt") + " " + path("S.KIB")).code, 0);
    const std::string face = text("FACE.DAT"), story = text("S.KIB");
    int holdFace = open(path("FACE.DAT").c_str(), O_RDONLY), holdStory = open(path("S.KIB").c_str(), O_RDONLY);
    ASSERT_EQ(flock(holdFace, LOCK_EX), 0);
    ASSERT_EQ(flock(holdStory, LOCK_EX), 0);
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Ran> ran = runTogether({tool("picconv") + " add " + path("FACE.DAT") + " " + path("s.png"),
                                        tool("storywriter") + " write " + path("in.txt") + " " + path("S.KIB")});
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    close(holdFace);
    close(holdStory);
    const char* files[] = {"FACE.DAT", "S.KIB"};
    for (size_t k = 0; k < ran.size(); k++) {
        SCOPED_TRACE(files[k]);
        EXPECT_EQ(ran[k].code, 1);
        EXPECT_EQ(ran[k].out, "");
        std::string prefix = k == 0 ? "picconv: " : "";
        EXPECT_EQ(ran[k].err, prefix + path(files[k]) +
                                  ": cannot be written: another program has held it locked for 5 seconds\n");
    }
    EXPECT_GE(waited, 4.5);
    EXPECT_EQ(text("FACE.DAT"), face);
    EXPECT_EQ(text("S.KIB"), story);
    EXPECT_EQ(names(), (std::vector<std::string>{"FACE.DAT", "S.KIB", "in.txt", "s.png"}));
}

}  // namespace
