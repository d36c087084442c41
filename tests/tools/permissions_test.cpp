// The tools replace a file only where the user could write it, and keep
// both files of a two-file command as they were when the second cannot be
// replaced. Run as an ordinary user: as root every file could be written.
#include "tools/toolrun.h"

namespace {

using namespace toolrun;

class Permissions : public Folder {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of two users and run the tools as one of them";
        Folder::SetUp();
        ASSERT_TRUE(writePng(path("s.png"), 10, 6));
        put("in.txt", "CLS\nEND\n");
        fs::permissions(dir / "s.png", fs::perms(0644));
        fs::permissions(dir / "in.txt", fs::perms(0644));
    }
    // The commands that replace `file` (a picture, palette or story file).
    std::vector<std::string> writers(const std::string& file) const {
        return {tool("picconv") + " add " + file + " " + path("s.png"),
                tool("picconv") + " palette " + file + " " + path("s.png"),
                tool("storywriter") + " write " + path("in.txt") + " " + file};
    }
    // 96 zero bytes: a picture file of empty records, a palette file of two
    // records, something to put a story file in the place of.
    static std::string content() { return std::string(96, '\0'); }
    void own(const fs::path& p, uid_t uid) const { ASSERT_EQ(chown(p.c_str(), uid, uid), 0); }
};

TEST_F(Permissions, AFileTheUserCannotWriteIsNotReplaced) {
    fs::create_directories(dir / "ro");
    own(dir / "ro", 0);
    fs::permissions(dir / "ro", fs::perms(0755));
    struct Case {
        std::string file;
        uid_t owner;
        fs::perms mode;
        std::string said;
    } cases[] = {
        // The user's own file, made read-only.
        {path("MINE"), kUser, fs::perms(0444), path("MINE") + ": cannot be written: Permission denied"},
        // Another user's file in a folder the user may write.
        {path("THEIRS"), 0, fs::perms(0644), path("THEIRS") + ": cannot be written: Permission denied"},
        // A file anyone may write, in a folder the user may not.
        {path("ro/OPEN"), 0, fs::perms(0666),
         path("ro/OPEN") + ": cannot be written: its folder " + path("ro") + " cannot be written: Permission denied"},
    };
    for (const Case& c : cases) {
        put(fs::path(c.file).lexically_relative(dir).string(), content());
        own(c.file, c.owner);
        fs::permissions(c.file, c.mode);
        for (const std::string& cmd : writers(c.file)) {
            SCOPED_TRACE(cmd);
            std::vector<std::string> before = names(), inRo = names(dir / "ro");
            Ran r = run(cmd, {.asUser = true});
            EXPECT_EQ(r.code, 1);
            std::string prefix = cmd.find("picconv") != std::string::npos ? "picconv: " : "";
            EXPECT_EQ(r.err, prefix + c.said + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(text(fs::path(c.file).lexically_relative(dir).string()) == content());
            EXPECT_EQ(fs::status(c.file).permissions(), c.mode);
            EXPECT_EQ(names(), before);
            EXPECT_EQ(names(dir / "ro"), inRo);
        }
    }
}

// A file the user may write keeps its owner, group and mode when the user
// may give them (root may, of any file).
TEST_F(Permissions, ANewFileKeepsTheOldOnesOwnerAndMode) {
    for (const std::string& cmd : writers(path("F"))) {
        SCOPED_TRACE(cmd);
        put("F", cmd.find("palette") != std::string::npos ? std::string(48, '\0') : content());
        own(path("F"), kUser);
        fs::permissions(path("F"), fs::perms(0640));
        Ran r = run(cmd);
        EXPECT_EQ(r.code, 0) << r.err;
        struct stat st;
        ASSERT_EQ(stat(path("F").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kUser);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        fs::remove(path("F"));
    }
}

// In a sticky folder the user may write the other user's P.PAL (mode 666)
// but not rename over it: the second of the two files cannot be put in
// place, and the first, already replaced, is put back as it was.
TEST_F(Permissions, WhenTheSecondFileCannotBeReplacedTheFirstIsPutBack) {
    fs::create_directories(dir / "sticky");
    fs::permissions(dir / "sticky", fs::perms(01777));
    fs::path sticky = dir / "sticky";
    ASSERT_TRUE(writePng((sticky / "full.png").string(), 640, 480));
    fs::permissions(sticky / "full.png", fs::perms(0644));
    for (const char* command : {"add", "screen"}) {
        SCOPED_TRACE(command);
        for (bool faceThere : {true, false}) {
            SCOPED_TRACE(faceThere ? "FACE.DAT is there" : "FACE.DAT is new");
            fs::remove(sticky / "FACE.DAT");
            if (faceThere) {
                Ran made = run(tool("picconv") + " add " + (sticky / "FACE.DAT").string() + " " + path("s.png"),
                               {.asUser = true});
                ASSERT_EQ(made.code, 0) << made.err;
            }
            std::ofstream((sticky / "P.PAL").string(), std::ios::binary) << std::string(48, '\x11');
            own(sticky / "P.PAL", 0);
            fs::permissions(sticky / "P.PAL", fs::perms(0666));
            std::string face = faceThere ? fileText(sticky / "FACE.DAT") : "", pal = fileText(sticky / "P.PAL");
            std::vector<std::string> before = names(sticky);
            if (faceThere && std::string(command) == "screen") continue;   // a screen needs a file of its own
            std::string png = std::string(command) == "add" ? path("s.png") : (sticky / "full.png").string();
            Ran r = run(tool("picconv") + " " + command + " " + (sticky / "FACE.DAT").string() + " " + png +
                            " --pal " + (sticky / "P.PAL").string(),
                        {.asUser = true});
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "picconv: " + (sticky / "P.PAL").string() + ": cannot be written: Operation not permitted\n");
            EXPECT_EQ(names(sticky), before);
            if (faceThere) {
                EXPECT_TRUE(fileText(sticky / "FACE.DAT") == face);
            } else {
                EXPECT_FALSE(fs::exists(sticky / "FACE.DAT"));
            }
            EXPECT_TRUE(fileText(sticky / "P.PAL") == pal);
        }
    }
}

}  // namespace
