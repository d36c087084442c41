// The write module: a file is replaced whole or not at all, several files
// as one, and a new file never outlives the program that made it.
#include "tools/safewrite/safewrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder of its own, named after the process and the test, so tests run side
// by side do not share files. Because names() lists the whole folder, a new file left behind shows
// up in any comparison.
class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("safewrite-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void put(const std::string& name, const std::string& text) const {
        // The stream is a temporary: it is destroyed at the end of the statement, which flushes
        // and closes the file before the next step looks at it.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string text(const std::string& name) const { return fileText(dir / name); }
    std::vector<std::string> names() const { return namesIn(dir); }
    // Begins and writes a replacement of `name` with `content`.
    void start(safewrite::Replacement& r, const std::string& name, const std::string& content) const {
        // Leaves the replacement open, so that the caller picks finish, install or commit. A
        // failed ASSERT here ends only this helper; the test itself goes on.
        std::string err;
        ASSERT_TRUE(safewrite::begin(r, path(name), safewrite::Start::Empty, err)) << err;
        ASSERT_TRUE(safewrite::write(r, content.data(), content.size()));
    }
    fs::path dir;
};

TEST_F(SafeWrite, AFileIsReplacedWholeAndKeepsItsModeWithoutSetuid) {
    put("F", "old");
    // 04751 is 0751 plus the setuid bit 04000. The new content must not take over that bit, so
    // 0751 is what remains after the commit.
    fs::permissions(dir / "F", fs::perms(04751));
    safewrite::Replacement r;
    start(r, "F", "new content");
    EXPECT_EQ(text("F"), "old");
    std::string err;
    ASSERT_TRUE(safewrite::commit(r, err)) << err;
    EXPECT_EQ(text("F"), "new content");
    EXPECT_EQ(fs::status(dir / "F").permissions(), fs::perms(0751));
    EXPECT_EQ(names(), std::vector<std::string>{"F"});
}

TEST_F(SafeWrite, OnlyAFinishedFileIsInstalled) {
    put("F", "old");
    safewrite::Replacement r;
    start(r, "F", "half of it");
    std::string err;
    // install takes only what finish has completed. The refusal itself clears the new file away: r
    // is still alive when names() looks.
    EXPECT_FALSE(safewrite::install(r, err));
    EXPECT_EQ(err, path("F") + ": cannot be written: the new file was never finished");
    EXPECT_EQ(text("F"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"F"});
}

TEST_F(SafeWrite, ALongNameGetsANewFileWithinTheLongestName) {
    // The name already has the greatest length a file name may have, so a new file called by this
    // name plus a suffix could not be created.
    std::string name(NAME_MAX, 'n');
    put(name, "old");
    // The order matters: Empty drops the old text and leaves one plus sign, then OldContent starts
    // from that one and adds the second.
    for (auto start : {safewrite::Start::Empty, safewrite::Start::OldContent}) {
        safewrite::Replacement r;
        std::string err;
        ASSERT_TRUE(safewrite::begin(r, path(name), start, err)) << err;
        EXPECT_LE(fs::path(r.temp).filename().string().size(), size_t(NAME_MAX));
        ASSERT_TRUE(safewrite::write(r, "+", 1));
        ASSERT_TRUE(safewrite::commit(r, err)) << err;
    }
    EXPECT_EQ(text(name), "++");
    EXPECT_EQ(names(), std::vector<std::string>{name});
}

TEST_F(SafeWrite, APipeIsWrittenStraight) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // Opening a pipe for writing normally waits until someone opens it for reading, so the reader
    // has to be a process of its own, started first.
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        std::ifstream in(path("pipe"), std::ios::binary);
        // Reads until the writing end is closed. The commit has to close it, or the waitpid below
        // would wait forever.
        std::string got((std::istreambuf_iterator<char>(in)), {});
        // _exit skips the exit handlers and the unwritten output copied from the test program,
        // which would otherwise run and print twice.
        _exit(got == "through the pipe" ? 0 : 1);
    }
    safewrite::Replacement r;
    start(r, "pipe", "through the pipe");
    EXPECT_TRUE(r.temp.empty());
    std::string err;
    EXPECT_TRUE(safewrite::commit(r, err)) << err;
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// Several files go in as one: when a later one cannot take its name, the
// earlier ones are put back as they were (or taken away again, when they
// are new), and nothing is left beside them.
TEST_F(SafeWrite, SeveralFilesGoInAllOrNone) {
    for (bool firstExisted : {true, false}) {
        SCOPED_TRACE(firstExisted ? "the first file was there" : "the first file is new");
        // The round before leaves a folder named C, which put could not write to.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (firstExisted) put("A", "old A");
        put("B", "old B");
        // B2 shares the file of B. If B came back as a copy with the same text, the two would no
        // longer be equivalent.
        fs::create_hard_link(dir / "B", dir / "B2");
        put("C", "old C");
        const std::vector<std::string> before = names();
        safewrite::Replacement a, b, c;
        start(a, "A", "new A");
        start(b, "B", "new B");
        start(c, "C", "new C");
        std::string err;
        for (auto* r : {&a, &b, &c}) ASSERT_TRUE(safewrite::finish(*r, err)) << err;
        // Something no file can be renamed over takes the last name.
        fs::remove(dir / "C");
        // Made only now because begin refuses a folder. A file cannot be renamed over it, so c
        // fails while a and b, which come before it in the list, have to be undone. The name C
        // stays in the listing, now as a folder.
        fs::create_directories(dir / "C" / "inside");
        EXPECT_FALSE(safewrite::install({&a, &b, &c}, err));
        EXPECT_EQ(err.rfind(path("C") + ": cannot be written: ", 0), 0u) << err;
        EXPECT_EQ(names(), before);
        if (firstExisted) {
            EXPECT_EQ(text("A"), "old A");
        }
        EXPECT_EQ(text("B"), "old B");
        EXPECT_TRUE(fs::equivalent(dir / "B", dir / "B2"));
    }
    // The folder is as the second round left it: A is missing and B exists, so this one call both
    // adds a file and replaces one.
    safewrite::Replacement a, b;
    start(a, "A", "new A");
    start(b, "B", "new B");
    std::string err;
    ASSERT_TRUE(safewrite::finish(a, err) && safewrite::finish(b, err)) << err;
    ASSERT_TRUE(safewrite::install({&a, &b}, err)) << err;
    EXPECT_EQ(text("A"), "new A");
    EXPECT_EQ(text("B"), "new B");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "B2", "C"}));
}

// A signal that ends the program takes its new files away with it, and the
// program ends as that signal ends it.
TEST_F(SafeWrite, ASignalRemovesTheNewFilesAndEndsTheProgram) {
    put("F", "old");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            safewrite::setUpProcess();
            safewrite::Replacement r, s;
            std::string err;
            if (!safewrite::begin(r, path("F"), safewrite::Start::OldContent, err) ||
                !safewrite::begin(s, path("G"), safewrite::Start::Empty, err))
                _exit(3);
            // A signal a process sends to itself arrives before kill returns, so exit code 4 means
            // that the program outlived it, and 3 that begin failed. Both fail the WIFSIGNALED
            // check.
            kill(getpid(), sig);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(names(), std::vector<std::string>{"F"});
        EXPECT_EQ(text("F"), "old");
    }
}

TEST_F(SafeWrite, NamesForOneFile) {
    put("A.DAT", "a");
    put("B.DAT", "b");
    fs::create_hard_link(dir / "A.DAT", dir / "HARD");
    fs::create_symlink(dir / "A.DAT", dir / "SOFT");
    fs::create_directories(dir / "sub");
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    // HARD and SOFT lead to the file A.DAT; a.dat matches it although the case differs; NEW and
    // sub/../new match though neither exists yet. A pipe named on both sides is let through.
    struct Case {
        std::string out, in;
        bool same;
    } cases[] = {
        {"A.DAT", "A.DAT", true},   {"HARD", "A.DAT", true},     {"SOFT", "A.DAT", true},
        {"sub/../A.DAT", "A.DAT", true}, {"a.dat", "A.DAT", true}, {"NEW", "sub/../new", true},
        {"A.DAT", "B.DAT", false},  {"NEW", "A.DAT", false},     {"pipe", "pipe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out + " " + c.in);
        std::string err;
        EXPECT_EQ(safewrite::notAnInput(path(c.out), path(c.in), err), !c.same);
        if (c.same) {
            EXPECT_EQ(err, path(c.out) + ": is the same file as the input " + path(c.in) +
                               "; the output needs a file of its own");
        }
    }
    std::string err;
    EXPECT_FALSE(safewrite::notAFolder(path("sub"), safewrite::Use::Read, err));
    EXPECT_EQ(err, path("sub") + ": cannot be read: it is a folder");
    safewrite::Replacement r;
    EXPECT_FALSE(safewrite::begin(r, path("sub"), safewrite::Start::Empty, err));
    EXPECT_EQ(err, path("sub") + ": cannot be written: it is a folder");
}

TEST_F(SafeWrite, AFolderIsProbedWithAFileThatIsTakenAwayAgain) {
    std::string err;
    EXPECT_TRUE(safewrite::canMakeFilesIn(dir.string(), err)) << err;
    EXPECT_TRUE(names().empty());
    // The kernel lets nobody create files in /proc/self, root included, so this fails whoever runs
    // the tests. Only the start of the message is compared; the reason after it is left open.
    EXPECT_FALSE(safewrite::canMakeFilesIn("/proc/self", err));
    EXPECT_EQ(err.rfind("/proc/self: cannot be written: ", 0), 0u) << err;
}

}  // namespace
