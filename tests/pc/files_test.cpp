// Files by DOS name open only regular files inside the DOS current directory:
// links, FIFOs, devices and folders are files that cannot be opened.
#include "machine_test.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

class SafeFiles : public Machine {
protected:
    fs::path top;      // holds the story folder and a file outside it
    fs::path dir;      // the story folder
    fs::path victim;   // outside the story folder

    void SetUp() override {
        top = fs::temp_directory_path() / ("pc-safe-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(top);
        dir = top / "story";
        victim = top / "victim";
        fs::create_directories(dir / "Sub");
        fs::create_directories(top / "outside");
        write(victim, "#!/bin/sh\necho hello\n");
        write(top / "outside" / "X.DAT", "outside");
        write(dir / "X.DAT", "inside");
        pc::Config c;
        c.dir = dir.string();
        boot(c);
    }
    void TearDown() override { fs::remove_all(top); }

    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const fs::path& p) { return fileText(p); }
    // What the DOS name reads as through pc::fopen; "(none)" when it cannot be opened.
    static std::string readDos(const char* name) {
        FILE* f = pc::fopen(name, "rb");
        if (!f) return "(none)";
        char buf[64] = {};
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        return std::string(buf, n);
    }
    // Opens the DOS name and, when it opens, writes into it.
    static bool writeDos(const char* name, const char* mode) {
        FILE* f = pc::fopen(name, mode);
        if (!f) return false;
        std::fputs("story", f);
        std::fclose(f);
        return true;
    }
};

TEST_F(SafeFiles, NamesThatAreNotRegularFilesCannotBeOpened) {
    fs::create_symlink("../victim", dir / "GAME.SAV");
    fs::create_symlink(victim, dir / "ABS.SAV");
    fs::create_symlink("X.DAT", dir / "INSIDE.LNK");
    fs::create_symlink("../made", dir / "DANGLING.SAV");
    fs::create_symlink("/dev/null", dir / "NULL.DAT");
    fs::create_symlink("../outside", dir / "Folder.Lnk");
    ASSERT_EQ(::mkfifo((dir / "PIPE.MID").c_str(), 0600), 0);
    fs::create_directories(dir / "FOLDER.DAT");
    const char* names[] = {"GAME.SAV", "game.sav", "ABS.SAV", "INSIDE.LNK", "DANGLING.SAV",
                           "NULL.DAT", "FOLDER.LNK", "PIPE.MID", "FOLDER.DAT", "SUB"};
    for (const char* name : names) {
        EXPECT_EQ(readDos(name), "(none)") << name;
        for (const char* mode : {"wb", "r+b", "ab", "w+b"}) EXPECT_FALSE(writeDos(name, mode)) << name << ' ' << mode;
    }
    EXPECT_EQ(read(victim), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(read(dir / "X.DAT"), "inside");
    EXPECT_FALSE(fs::exists(top / "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "GAME.SAV"));
    EXPECT_TRUE(fs::is_fifo(dir / "PIPE.MID"));
}

TEST_F(SafeFiles, DeviceInTheFolderCannotBeOpened) {
    // Making a device node needs the right to; without it there is nothing to test.
    if (::mknod((dir / "NULL.DEV").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP();
    EXPECT_EQ(readDos("NULL.DEV"), "(none)");
    EXPECT_FALSE(writeDos("NULL.DEV", "wb"));
    EXPECT_FALSE(writeDos("NULL.DEV", "r+b"));
}

// A file with a second name elsewhere would be written there too: it is read
// but never written.
TEST_F(SafeFiles, FilesWithMoreThanOneNameAreNotWritten) {
    fs::create_hard_link(victim, dir / "GAME.SAV");
    fs::create_hard_link(dir / "X.DAT", dir / "Sub" / "TWIN.DAT");
    for (const char* name : {"GAME.SAV", "game.sav", "X.DAT", "SUB\\TWIN.DAT"})
        for (const char* mode : {"wb", "r+b", "ab", "w+b", "rb+", "a+b"})
            EXPECT_FALSE(writeDos(name, mode)) << name << ' ' << mode;
    EXPECT_EQ(read(victim), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(read(dir / "X.DAT"), "inside");
    EXPECT_EQ(readDos("GAME.SAV"), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(readDos("SUB\\TWIN.DAT"), "inside");
    // Once it has one name again it is an ordinary file.
    fs::remove(dir / "Sub" / "TWIN.DAT");
    EXPECT_TRUE(writeDos("X.DAT", "wb"));
    EXPECT_EQ(read(dir / "X.DAT"), "story");
}

// A terminal opened by a process that has none would become its controlling
// terminal, even though the open is then refused. A terminal can be opened
// only in its own file system: the DOS current directory is that of the
// pseudo-terminals here.
TEST_F(SafeFiles, TerminalInTheFolderDoesNotBecomeTheControllingOne) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    fs::path terminal = ::ptsname(master);
    pc::Config c;
    c.dir = terminal.parent_path().string();
    boot(c);
    std::string name = terminal.filename().string();
    EXPECT_EXIT(
        {
            if (::setsid() < 0) std::_Exit(3);
            bool opened = pc::fopen(name.c_str(), "rb") != nullptr || pc::fopen(name.c_str(), "r+b") != nullptr;
            int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
            std::_Exit(opened ? 2 : tty >= 0 ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    ::close(master);
}

TEST_F(SafeFiles, FolderPartsThatAreLinksAreNotFollowed) {
    fs::create_symlink("../outside", dir / "LINK");
    fs::create_symlink(top / "outside", dir / "Sub" / "Deeper");
    for (const char* name : {"LINK\\X.DAT", "link/x.dat", "SUB\\DEEPER\\X.DAT"}) {
        EXPECT_EQ(readDos(name), "(none)") << name;
        EXPECT_FALSE(writeDos(name, "wb")) << name;
        EXPECT_FALSE(writeDos(name, "r+b")) << name;
    }
    EXPECT_FALSE(writeDos("LINK\\NEW.DAT", "wb"));
    EXPECT_EQ(read(top / "outside" / "X.DAT"), "outside");
    EXPECT_FALSE(fs::exists(top / "outside" / "NEW.DAT"));
}

TEST_F(SafeFiles, NamesWithFolderPartsStayInTheFolder) {
    write(dir / "Sub" / "Y.DAT", "sub");
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"..\\X.DAT", "inside"},        {"../../x.dat", "inside"},   {"SUB\\..\\X.DAT", "inside"},
        {"sub/../../X.DAT", "inside"},  {"SUB\\Y.DAT", "sub"},       {".\\SUB\\.\\Y.DAT", "sub"},
        {"..\\VICTIM", "(none)"},       {"C:..\\..\\VICTIM", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(readDos(c.name), c.text) << c.name;
    EXPECT_TRUE(writeDos("..\\VICTIM", "wb"));
    EXPECT_EQ(read(victim), "#!/bin/sh\necho hello\n");
    EXPECT_EQ(read(dir / "VICTIM"), "story");
}

TEST_F(SafeFiles, RegularFilesOpenInEveryMode) {
    EXPECT_TRUE(writeDos("x.dat", "r+b"));
    EXPECT_EQ(read(dir / "X.DAT"), "storye");
    EXPECT_TRUE(writeDos("X.DAT", "ab"));
    EXPECT_EQ(read(dir / "X.DAT"), "storyestory");
    EXPECT_TRUE(writeDos("X.DAT", "wb"));
    EXPECT_EQ(read(dir / "X.DAT"), "story");
    EXPECT_TRUE(writeDos("NEW.SAV ", "wb"));
    EXPECT_EQ(read(dir / "NEW.SAV"), "story");
    EXPECT_FALSE(writeDos("MISSING.SAV", "r+b"));
    EXPECT_FALSE(fs::exists(dir / "MISSING.SAV"));
    // A stream of a regular file blocks as any other: it reads all there is.
    FILE* f = pc::fopen("NEW.SAV", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(::fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(f);
}

// A FIFO with no writer blocks an open that waits for one; the open must not.
TEST_F(SafeFiles, FifoWithNoWriterIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((dir / "STORY.KIB").c_str(), 0600), 0);
    EXPECT_EQ(readDos("STORY.KIB"), "(none)");
    EXPECT_FALSE(writeDos("story.kib", "wb"));
    EXPECT_FALSE(writeDos("STORY.KIB", "r+b"));
}

TEST_F(SafeFiles, WriteProtectedDiskOpensForReadingOnly) {
    pc::Config c;
    c.dir = dir.string();
    c.writeProtected = true;
    boot(c);
    EXPECT_EQ(readDos("X.DAT"), "inside");
    for (const char* mode : {"wb", "r+b", "ab", "w+b", "rb+"}) EXPECT_FALSE(writeDos("X.DAT", mode)) << mode;
    EXPECT_FALSE(writeDos("NEW.DAT", "wb"));
    EXPECT_EQ(read(dir / "X.DAT"), "inside");
    EXPECT_FALSE(fs::exists(dir / "NEW.DAT"));
}

TEST_F(SafeFiles, FullDiskStopsFilesGrowing) {
    pc::Config c;
    c.dir = dir.string();
    c.fileSizeLimit = 8;
    boot(c);
    // Within the limit everything works, seeking included.
    FILE* f = pc::fopen("GAME.SAV", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("12345678", 1, 8, f), 8u);
    EXPECT_EQ(std::fclose(f), 0);
    f = pc::fopen("GAME.SAV", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    EXPECT_EQ(std::fputc('x', f), 'x');
    EXPECT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 8);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(read(dir / "GAME.SAV"), "123x5678");
    // One byte more is refused when it reaches the file.
    f = pc::fopen("GAME.SAV", "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    std::fputc('9', f);
    EXPECT_NE(std::fclose(f), 0);
    EXPECT_EQ(read(dir / "GAME.SAV"), "123x5678");
    // A new file takes what fits and no more.
    f = pc::fopen("BIG.SAV", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite("0123456789", 1, 10, f);
    EXPECT_NE(std::fclose(f), 0);
    EXPECT_EQ(read(dir / "BIG.SAV"), "01234567");
    EXPECT_EQ(readDos("BIG.SAV"), "01234567");
}

}  // namespace
