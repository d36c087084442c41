// The library's fatal exit with a formatted message.
#include "hangul/core_fixture.h"

#include <string>

namespace {

// printerr never returns to its caller. Under core::fresh() the exit arrives as an exception,
// which lets the test look at the kept message afterwards.
TEST(PrintErr, FormatsAndKeepsTheMessage) {
    core::fresh();
    try {
        printerr(3, "code %d: %s", 7, "far memory");
        FAIL() << "returned";
    } catch (const pc::ExitCalled& e) {
        EXPECT_EQ(e.code, 3);
    }
    EXPECT_STREQ(_puterrmsg, "code 7: far memory");
    EXPECT_EQ(_hookputerr, nullptr);   // text mode: written at once
}

TEST(PrintErr, LongMessageIsCutAt255Characters) {
    core::fresh();
    std::string longText(300, 'A');
    EXPECT_THROW(printerr(1, "%s", longText.c_str()), pc::ExitCalled);
    EXPECT_EQ(std::string(_puterrmsg), std::string(255, 'A'));
}

TEST(PutErr, InGraphicsModeTheWriteWaitsForClosing) {
    // In graphics mode the text would be lost in the mode change, so puterr only leaves
    // _writeputerr in the hook for closehan to call.
    core::fresh(core::machine(pc::Adapter::VGA));
    ASSERT_EQ(initstdhan(3), 0);
    // Closing runs from the exit handlers and restores the text mode first.
    EXPECT_THROW(puterr("late", 1), pc::ExitCalled);
    EXPECT_EQ(_hookputerr, _writeputerr);
    EXPECT_EQ(_isgraphmode, 0);
}

// Passing false makes the exit end the process for real, as EXPECT_EXIT needs in its child
// process. The anchored pattern allows nothing else on standard error.
TEST(PrintErrDeathTest, MessageGoesToStandardErrorWithTheCode) {
    EXPECT_EXIT((core::fresh({}, false), printerr(5, "Memory %s..", "Error")),
                ::testing::ExitedWithCode(5), "^Memory Error\\.\\.$");
}

TEST(PrintErrDeathTest, LongMessageIsWrittenCut) {
    auto program = [] {
        core::fresh({}, false);
        std::string longText(400, 'B');
        printerr(1, "%s", longText.c_str());
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(1), "^B{255}$");
}

// The mode is set inside the child process, so its exit handlers do the closing and the delayed
// write.
TEST(PrintErrDeathTest, GraphicsModeMessageAfterTheTextModeIsBack) {
    auto program = [] {
        core::fresh(core::machine(pc::Adapter::VGA), false);
        initstdhan(3);
        printerr(1, "out of far memory");
    };
    EXPECT_EXIT(program(), ::testing::ExitedWithCode(1), "^out of far memory$");
}

}  // namespace
