// What the tools read and write: endless input is refused within bounds,
// an output that is an input is refused, and a write past the file-size
// limit is said with its reason.
#include "tools/toolrun.h"

#include "tools/storywriter/storywriter.h"

namespace {

using namespace toolrun;

class Inputs : public Folder {};

// None of these inputs ends by itself, so a run comes back only because the tool stops reading at
// a limit. The order of the checks inside the tool shows in which message is said.
TEST_F(Inputs, EndlessInputIsRefusedWithinBounds) {
    const std::string sw = tool("storywriter");
    // /dev/zero has no newline and so meets the line limit first, while yes sends short lines and
    // reaches the limit on the whole text.
    struct Case {
        std::string cmd, said;
    } cases[] = {
        {sw + " write /dev/zero " + path("OUT.KIB"), "/dev/zero:1: a line longer than 64 KiB\n"},
        {"yes | " + sw + " write - " + path("OUT.KIB"), "-: longer than 64 MiB\n"},
        {sw + " read /dev/zero " + path("out.txt"), "/dev/zero: longer than 128 MiB, more than a story file can hold\n"},
        {"cat /dev/zero | " + sw + " read - " + path("out.txt"), "-: longer than 128 MiB, more than a story file can hold\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        Ran r = run(c.cmd);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.said);
        // Checked after each case, so an output file begun before the refusal is caught at the
        // command that left it.
        EXPECT_TRUE(names().empty());
    }
}

TEST_F(Inputs, AnOutputThatIsAnInputIsRefused) {
    const std::string sw = tool("storywriter"), pc = tool("picconv");
    put("a.txt", "CLS\nEND\n");
    // The story is made in this process by the library function, so the read case does not hang on
    // a run of the tool.
    put("X.KIB", storywriter::writeScript("CLS\nEND\n").story);
    ASSERT_TRUE(writePng(path("s.png"), 8, 8));
    ASSERT_EQ(run(pc + " add " + path("F.DAT") + " " + path("s.png") + " --pal " + path("P.PAL")).code, 0);
    fs::create_symlink(path("F.DAT"), path("LINK.DAT"));
    // The output is named as it was typed, the input by its own path. A.TXT and S.PNG differ from
    // their inputs only in case and are refused too, as is a symbolic link to the input.
    struct Case {
        std::string args, out, in;
    } cases[] = {
        {sw + " write " + path("a.txt") + " " + path("a.txt"), "a.txt", "a.txt"},
        {sw + " write " + path("a.txt") + " " + path("A.TXT"), "A.TXT", "a.txt"},
        {sw + " read " + path("X.KIB") + " " + path("X.KIB"), "X.KIB", "X.KIB"},
        {pc + " topng " + path("F.DAT") + " 0 " + path("F.DAT"), "F.DAT", "F.DAT"},
        {pc + " topng " + path("F.DAT") + " 0 " + path("LINK.DAT"), "LINK.DAT", "F.DAT"},
        {pc + " topng " + path("F.DAT") + " 0 " + path("P.PAL") + " " + path("P.PAL") + " 0", "P.PAL", "P.PAL"},
        {pc + " add " + path("s.png") + " " + path("s.png"), "s.png", "s.png"},
        {pc + " add " + path("F.DAT") + " " + path("s.png") + " --pal " + path("s.png"), "s.png", "s.png"},
        {pc + " add " + path("F.DAT") + " " + path("a.txt") + " --palette " + path("F.DAT"), "F.DAT", "F.DAT"},
        {pc + " screen " + path("N.DAT") + " " + path("s.png") + " --pal " + path("S.PNG"), "S.PNG", "s.png"},
        {pc + " palette " + path("s.png") + " " + path("s.png"), "s.png", "s.png"},
        {pc + " palette " + path("P.PAL") + " " + path("s.png") + " --palette " + path("P.PAL"), "P.PAL", "P.PAL"},
    };
    // Taken after the set-up, so any change found later comes from a case. Entry k of old holds
    // the contents of before[k].
    const std::vector<std::string> before = names();
    std::vector<std::string> old;
    for (const std::string& n : before) old.push_back(text(n));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Ran r = run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        // rfind from position 0 asks whether the command starts with picconv's path; that tool
        // puts its name before the message and storywriter does not.
        std::string prefix = c.args.rfind(pc, 0) == 0 ? "picconv: " : "";
        EXPECT_EQ(r.err, prefix + path(c.out) + ": is the same file as the input " + path(c.in) +
                             "; the output needs a file of its own\n");
        // This also covers N.DAT, the first output of the screen case: it must not appear when the
        // second output is refused.
        EXPECT_EQ(names(), before);
        for (size_t k = 0; k < before.size(); k++) EXPECT_TRUE(text(before[k]) == old[k]) << before[k];
    }
}

// SIGXFSZ at its default, as from a shell: the tool itself turns a write
// past the limit into a failed write that is said.
TEST_F(Inputs, AWritePastTheFileSizeLimitIsSaidWithItsReason) {
    // 400 numbered lines make 5490 bytes of text, meant to give a story well past the 2048 bytes
    // allowed below.
    std::string script;
    for (int i = 0; i < 400; i++) script += "PS 1\nline " + std::to_string(i) + "\n";
    put("big.txt", script + "END\n");
    // The old contents need not be a story; they only have to be there unchanged after the failed
    // write.
    put("OLD.KIB", "old story");
    ASSERT_TRUE(writePng(path("s.png"), 200, 100));
    // This first add runs without a limit, so the limited add below has a picture file to leave
    // untouched.
    ASSERT_EQ(run(tool("picconv") + " add " + path("F.DAT") + " " + path("s.png")).code, 0);
    struct Case {
        std::string cmd, file;
        rlim_t limit;
    } cases[] = {
        {tool("storywriter") + " write " + path("big.txt") + " " + path("OLD.KIB"), "OLD.KIB", 2048},
        {tool("storywriter") + " write " + path("big.txt") + " " + path("NEW.KIB"), "NEW.KIB", 2048},
        {tool("picconv") + " add " + path("F.DAT") + " " + path("s.png"), "F.DAT", 2048},
        {tool("picconv") + " topng " + path("F.DAT") + " 0 " + path("o.png"), "o.png", 100},
    };
    const std::vector<std::string> before = names();
    std::vector<std::string> old;
    for (const std::string& n : before) old.push_back(text(n));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        Ran r = run(c.cmd, {.limit = c.limit});
        // A tool ended by SIGXFSZ would have no exit code 1, and the signal printed here tells
        // that apart from another failure.
        EXPECT_EQ(r.code, 1) << r.signal;
        std::string prefix = c.cmd.rfind(tool("picconv"), 0) == 0 ? "picconv: " : "";
        // "File too large" is the system's text for EFBIG, the error of a write past the limit
        // once the signal no longer ends the process.
        EXPECT_EQ(r.err, prefix + path(c.file) + ": cannot be written: File too large\n");
        // NEW.KIB and o.png were not there before, so neither they nor a temporary file may be
        // left behind.
        EXPECT_EQ(names(), before);
        for (size_t k = 0; k < before.size(); k++) EXPECT_TRUE(text(before[k]) == old[k]) << before[k];
    }
}

}  // namespace
