// Heaps with budgets, DOS file names, the write to handle 2, atexit and exit.
#include "machine_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each request is charged to the budget by its size: 1000 - 600 leaves 400, so 401 fails and
// exactly 400 fits. The refused request must cost nothing, or the 400 after it would fail too.
TEST_F(Machine, FarHeapRunsOutAtItsBudget) {
    pc::Config c;
    c.farHeap = 1000;
    boot(c);
    EXPECT_EQ(pc::farcoreleft(), 1000u);
    void* a = pc::farmalloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pc::farcoreleft(), 400u);
    EXPECT_EQ(pc::farmalloc(401), nullptr);
    void* b = pc::farmalloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pc::farmalloc(1), nullptr);
    // Only the 600 bytes of the first block come back while the other 400 stay charged, so the
    // next request for 600 fits with nothing to spare.
    pc::farfree(a);
    void* d = pc::farmalloc(600);
    EXPECT_NE(d, nullptr);
    pc::farfree(b);
    pc::farfree(d);
    // Freeing null is accepted and leaves the count alone; the full 1000 below would show a stray
    // credit.
    pc::farfree(nullptr);
    EXPECT_EQ(pc::farcoreleft(), 1000u);
}

TEST_F(Machine, NearHeapHasItsOwnBudget) {
    pc::Config c;
    c.nearHeap = 100;
    c.farHeap = 100000;
    boot(c);
    void* a = pc::malloc(100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pc::malloc(1), nullptr);
    EXPECT_EQ(pc::farcoreleft(), 100000u);
    // Touches the last byte, so the block must be usable over its whole length.
    static_cast<char*>(a)[99] = 1;
    pc::free(a);
    EXPECT_NE(a = pc::malloc(100), nullptr);
    pc::free(a);
}

TEST_F(Machine, FreshMachineGivesBackWhatTheLastOneLeft) {
    pc::Config c;
    c.farHeap = 1000;
    boot(c);
    // Left allocated on purpose: the second boot has to restore the whole budget without a
    // farfree.
    pc::farmalloc(1000);
    boot(c);
    EXPECT_EQ(pc::farcoreleft(), 1000u);
    EXPECT_NE(pc::farmalloc(1000), nullptr);
}

// Host files in mixed case for names that programs spell the DOS way. The process id and test name
// in the folder's name keep tests running side by side apart.
class Files : public Machine {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pc-files-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Pics");
        write("KIB.PAL", "palette");
        write("Logo.Dat", "logo");
        write("Pics/Face1.GDF", "face");
        write("story.kib", "story");
        pc::Config c;
        c.dir = dir.string();
        boot(c);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // Gives up to 63 bytes of the file, or "(none)" if it can't be opened, so a failed open can
    // stand in a table as an expected text.
    std::string read(const char* dosName) {
        FILE* f = pc::fopen(dosName, "rb");
        if (!f) return "(none)";
        char buf[64] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        return std::string(buf, n);
    }
};

TEST_F(Files, DosNameRules) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Blanks before the dot or at the end are dropped, a drive letter is skipped, and an extension
    // is cut to three characters, so STORY.KIBX finds story.kib. STORYTELLER.KIB finds nothing
    // because no file has its first eight letters as base name. A directory does not open as a
    // file.
    const Case cases[] = {
        {"KIB.PAL", "palette"},        {"KIB.PAL ", "palette"},     {"kib.pal", "palette"},
        {"KIB .PAL", "palette"},       {"LOGO.DAT", "logo"},        {"logo.dat  ", "logo"},
        {"PICS\\FACE1.GDF", "face"},   {"pics/face1.gdf", "face"},  {"C:STORY.KIB", "story"},
        {"STORY.KIBX", "story"},       {"STORYTELLER.KIB", "(none)"}, {"MISSING.DAT", "(none)"},
        {"", "(none)"},                {"PICS", "(none)"},          {"NOPE\\FACE1.GDF", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.name), c.text) << '"' << c.name << '"';
}

// The name that fails in DosNameRules opens once a file with the eight-letter base exists.
TEST_F(Files, LongNamesAreCutAsDosCutsThem) {
    write("STORYTEL.KIB", "cut");
    EXPECT_EQ(read("STORYTELLER.KIB"), "cut");
}

TEST_F(Files, NewFilesAndRewrites) {
    FILE* f = pc::fopen("GAME.SAV ", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("zeros", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(dir / "GAME.SAV"));
    // Opening for update keeps the contents, so one byte written at the start turns "zeros" into
    // "Zeros".
    f = pc::fopen("game.sav", "r+b");
    ASSERT_NE(f, nullptr);
    std::fputc('Z', f);
    std::fclose(f);
    EXPECT_EQ(read("GAME.SAV"), "Zeros");
    // Writing through another case finds the same file.
    f = pc::fopen("kib.pal", "wb");
    std::fclose(f);
    // Zero length under the old spelling shows that "wb" truncated KIB.PAL itself instead of
    // creating a second file beside it.
    EXPECT_EQ(fs::file_size(dir / "KIB.PAL"), 0u);
    EXPECT_EQ(pc::hostPath("kib.pal "), (dir / "KIB.PAL").string());
    EXPECT_EQ(pc::hostPath("NOPE\\X"), "");
}

TEST_F(Machine, DosWriteToHandleTwoGoesToStandardError) {
    testing::internal::CaptureStderr();
    const char msg[] = "Fatal: no mode\r\n";
    // The length leaves out the terminating zero, and the carriage return must arrive
    // untranslated.
    EXPECT_EQ(pc::dos_write(2, msg, sizeof msg - 1), int(sizeof msg - 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), msg);
    EXPECT_EQ(pc::dos_write(5, msg, 3), -1);
}

// Trail left by the exit handlers, shared by the tests below; each test that checks it clears it
// first.
std::vector<int> order;
void first() { order.push_back(1); }
void second() { order.push_back(2); }
void third() { order.push_back(3); }
void exitsAgain() {
    order.push_back(9);
    pc::exit(7);
}

TEST_F(Machine, ExitRunsHandlersInReverseOrder) {
    order.clear();
    pc::atexit(first);
    pc::atexit(second);
    pc::atexit(third);
    try {
        pc::exit(4);
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 4);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    // They ran once: a second exit has none left.
    order.clear();
    EXPECT_THROW(pc::exit(0), pc::ExitCalled);
    EXPECT_TRUE(order.empty());
}

// The nested exit takes over: third logs 3, exitsAgain logs 9 and calls exit(7), which runs the
// remaining handler and ends with 7 instead of 1. The single 9 shows that a handler is not entered
// again by the exit it makes.
TEST_F(Machine, ExitFromAHandlerGoesOnWithTheRest) {
    order.clear();
    pc::atexit(first);
    pc::atexit(exitsAgain);
    pc::atexit(third);
    try {
        pc::exit(1);
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 9, 1}));
}

TEST_F(Machine, ExitTellsTheHostBeforeAndAfterTheHandlers) {
    struct Watcher : pc::Host {
        std::vector<int> seen;
        // The added 100 or 200 tells which callback ran, and the rest is the exit code: 102 and
        // 202 for exit(2).
        void exiting(int code) override { seen.push_back(100 + code); }
        void shutdown(int code) override { seen.push_back(200 + code); }
    } w;
    order.clear();
    pc::setHost(&w);
    pc::atexit(first);
    EXPECT_THROW(pc::exit(2), pc::ExitCalled);
    EXPECT_EQ(w.seen, (std::vector<int>{102, 202}));
    EXPECT_EQ(order, (std::vector<int>{1}));
    // The watcher is a local, so the machine must let go of it before it goes out of scope.
    pc::setHost(nullptr);
}

// Registering the same function again takes another slot; the 33rd request is refused with a
// nonzero result.
TEST_F(Machine, AtexitKeepsThirtyTwo) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(pc::atexit(first), 0);
    EXPECT_NE(pc::atexit(first), 0);
}

}  // namespace
