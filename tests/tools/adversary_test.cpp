// What a careless user or an attacker does to the programs that write
// files, run as they are really run: a standard input that is the output,
// a signal while the player writes a screenshot.
#include "tools/toolrun.h"

#include <sys/inotify.h>
#include <sys/resource.h>

#include <chrono>

namespace {

using namespace toolrun;

// storywriter's standard input or output redirected from or to the file it
// is told to write or read: the file is refused as for a name given twice,
// and stays as it was.
TEST_F(Folder, StorywriterRefusesAStandardStreamThatIsTheOtherFile) {
    const std::string script = "안녕하세요\nEN\n";
    put("S.txt", script);
    ASSERT_EQ(run(tool("storywriter") + " write " + path("S.txt") + " " + path("S.KIB")).code, 0);
    const std::string story = text("S.KIB");
    ASSERT_FALSE(story.empty());
    struct Case {
        std::string cmd, file, kept;
    } cases[] = {
        {"write - " + path("S.txt") + " <" + path("S.txt"), "S.txt", script},
        {"read - " + path("S.KIB") + " <" + path("S.KIB"), "S.KIB", story},
        {"write " + path("S.txt") + " - >>" + path("S.txt"), "S.txt", script},
        {"read " + path("S.KIB") + " - >>" + path("S.KIB"), "S.KIB", story},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        put("S.txt", script);
        put("S.KIB", story);
        Ran r = run(tool("storywriter") + " " + c.cmd);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.lines(), 1) << r.err;
        EXPECT_NE(r.err.find("is the same file as"), std::string::npos) << r.err;
        EXPECT_EQ(text(c.file), c.kept);
        EXPECT_EQ(names(), (std::vector<std::string>{"S.KIB", "S.txt"}));
    }
    // A pipe is no file: both ends stay as they were used before.
    Ran piped = run("cat " + path("S.txt") + " | " + tool("storywriter") + " write - - | " + tool("storywriter") +
                    " read - -");
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_EQ(piped.out, script);
}

// A link whose file cannot be found says why: a link to nothing, a loop of
// links, a file in a folder the user may not enter.
TEST_F(Folder, ALinkThatLeadsNowhereSaysWhy) {
    put("a.txt", "안녕\nEN\n");
    fs::create_symlink("nothere", dir / "DANGLING.KIB");
    fs::create_symlink("LOOP2.KIB", dir / "LOOP1.KIB");
    fs::create_symlink("LOOP1.KIB", dir / "LOOP2.KIB");
    fs::create_directories(dir / "closed");
    put("closed/S.KIB", "old");
    fs::permissions(dir / "closed", fs::perms(0700));
    fs::create_symlink("closed/S.KIB", dir / "CLOSED.KIB");
    struct Case {
        std::string name, reason;
        bool asUser;
    } cases[] = {
        {"DANGLING.KIB", "it is a link to a file that is not there", false},
        {"LOOP1.KIB", "Too many levels of symbolic links", false},
        {"CLOSED.KIB", "Permission denied", true},
    };
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asUser && geteuid() != 0) continue;
        const std::string commands[] = {
            tool("storywriter") + " write " + path("a.txt") + " " + path(c.name),
            tool("picconv") + " palette " + path(c.name) + " " + path("s.png"),
        };
        for (const std::string& cmd : commands) {
            SCOPED_TRACE(cmd);
            bool picconv = cmd.find("picconv") != std::string::npos;
            if (picconv) {
                ASSERT_TRUE(writePng(path("s.png"), 8, 8));
            }
            Ran r = run(cmd, {.asUser = c.asUser});
            if (picconv) fs::remove(dir / "s.png");
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, (picconv ? "picconv: " : "") + path(c.name) + ": cannot be written: " + c.reason + "\n");
            EXPECT_EQ(names(), before);
        }
    }
    EXPECT_EQ(text("closed/S.KIB"), "old");
}

// A folder the font builder cannot write its sources into is said at once,
// before the fonts are built (which takes long), with the folder as the
// cause.
TEST_F(Folder, TheFontBuilderSaysAtOnceWhenItsFolderCannotBeWritten) {
    fs::create_directories(dir / "closed");
    fs::permissions(dir / "closed", fs::perms(0755));
    struct Case {
        std::string folder, reason;
        bool asUser;
    } cases[] = {
        {path("missing"), "No such file or directory", false},
        {path("closed"), "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.asUser && geteuid() != 0) continue;
        Ran r = run(tool("fontbuilder") + " " + c.folder, {.asUser = c.asUser});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.empty()) << r.out.size() << " bytes on standard output: the fonts were built";
        EXPECT_EQ(r.err, "fontbuilder: " + c.folder + ": cannot be written: " + c.reason + "\n");
    }
    EXPECT_TRUE(fs::is_empty(dir / "closed"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// The player's demo, copied into the folder `into`.
void copyDemo(const fs::path& into) {
    const char* source = std::getenv("GAME_SOURCE_DIR");
    ASSERT_TRUE(source);
    fs::create_directories(into);
    for (const auto& e : fs::directory_iterator(fs::path(source) / "assets/demo"))
        if (e.is_regular_file() && e.path().filename() != "GAME.SAV") fs::copy_file(e.path(), into / e.path().filename());
}

std::string enterAtEveryWait() {
    std::string keys;
    for (int i = 0; i < 1000; i++) keys += "Enter\n";
    return keys;
}

std::string game() { return built("game"); }

// A pipe that nobody reads at the name of a screenshot does not stop the
// player: that screenshot is lost and said, the others are taken, and the
// run ends with the code for lost output.
TEST_F(Folder, APipeAtAScreenshotNameIsNotWaitedFor) {
    copyDemo(dir / "demo");
    put("keys", enterAtEveryWait());
    fs::create_directories(dir / "shots");
    ASSERT_EQ(mkfifo(path("shots/0002-wait.png").c_str(), 0644), 0);
    Ran r = run("timeout 30 env -C " + path("demo") + " GAME_VIDEO=headless GAME_KEYS=" + path("keys") +
                " GAME_SHOTS=" + path("shots") + " " + game() + " DEMO");
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(r.lines(), 1) << r.err;
    EXPECT_EQ(r.err.rfind("game: screenshot: " + path("shots/0002-wait.png") + ": cannot be written: ", 0), 0u) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat(path("shots/0002-wait.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_regular_file(dir / "shots/0001-wait.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "shots/0003-wait.png"));
    for (const std::string& name : names(dir / "shots")) EXPECT_NE(name[0], '.') << name;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The exit code of a shell command run with its memory (address space)
// limited, its standard error in `err`; -1 when it did not exit.
int runInMemory(const std::string& cmd, rlim_t bytes, const std::string& err) {
    Options o;
    o.limit = bytes;
    o.resource = RLIMIT_AS;
    return run(cmd + " 2>" + err, o).code;
}

// A script within the size limit that needs more memory than the program
// may have is refused with one line, not an abort, and writes nothing.
TEST_F(Folder, StorywriterShortOfMemorySaysSo) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer cannot run under a limit on memory";
    std::string script;
    for (int i = 0; i < (5 << 20); i++) script += "가\n";
    put("S.txt", script);
    ASSERT_EQ(run(tool("storywriter") + " write " + path("S.txt") + " " + path("S.KIB")).code, 0);
    const std::string story = text("S.KIB");
    put("SHORT.txt", "가\n");
    struct Case {
        std::string args, input;
    } cases[] = {
        {"write " + path("S.txt") + " " + path("NEW.KIB"), "S.txt"},
        {"write " + path("S.txt") + " " + path("S.KIB"), "S.txt"},
        {"read " + path("S.KIB") + " " + path("NEW.txt"), "S.KIB"},
    };
    const rlim_t kMemory = rlim_t(100) << 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(runInMemory(tool("storywriter") + " " + c.args, kMemory, path("err")), 1);
        EXPECT_EQ(text("err"), path(c.input) + ": too large to be converted in the memory this program may have\n");
        EXPECT_EQ(names(), (std::vector<std::string>{"S.KIB", "S.txt", "SHORT.txt", "err"}));
        EXPECT_EQ(text("S.KIB"), story);
    }
    // What fits is written as ever.
    EXPECT_EQ(runInMemory(tool("storywriter") + " write " + path("SHORT.txt") + " " + path("SHORT.KIB"), kMemory,
                          path("err")),
              0)
        << text("err");
}

// A MIDI log that cannot be made is said with the reason, before anything
// is played.
TEST_F(Folder, AMidiLogThatCannotBeMadeIsSaidWithTheReason) {
    copyDemo(dir / "demo");
    put("keys", enterAtEveryWait());
    fs::create_directories(dir / "folder");
    fs::create_directories(dir / "closed");
    fs::permissions(dir / "closed", fs::perms(0555));
    struct Case {
        std::string log, reason;
        bool asUser;
    } cases[] = {
        {path("missing/midi.log"), "No such file or directory", false},
        {path("folder"), "Is a directory", false},
        {path("closed/midi.log"), "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        if (c.asUser && geteuid() != 0) continue;
        Ran r = run("env -C " + path("demo") + " GAME_VIDEO=headless GAME_KEYS=" + path("keys") + " GAME_MIDI=log:" +
                        c.log + " " + game() + " DEMO",
                    {.asUser = c.asUser});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "game: GAME_MIDI: " + c.log + ": cannot be created: " + c.reason + "\n");
    }
}

// A signal that ends the player while it writes a screenshot removes the
// unfinished picture, as the tools remove theirs, and ends the player as the
// signal would.
TEST_F(Folder, ASignalDuringAScreenshotLeavesNoUnfinishedFile) {
    copyDemo(dir / "demo");
    put("keys", enterAtEveryWait());
    int caught = 0;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (int trial = 0; trial < 4; trial++) {
            SCOPED_TRACE("signal " + std::to_string(sig) + ", trial " + std::to_string(trial));
            fs::remove_all(dir / "shots");
            fs::create_directories(dir / "shots");
            int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, path("shots").c_str(), IN_CREATE), 0);
            Started s("env -C " + path("demo") + " GAME_VIDEO=headless GAME_KEYS=" + path("keys") +
                      " GAME_SHOTS=" + path("shots") + " " + game() + " DEMO");
            // The signal comes as the player makes the unfinished file of a
            // screenshot (not the probe it writes at its start).
            bool sent = false;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!sent && std::chrono::steady_clock::now() < until) {
                pollfd p{watch, POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) {
                    siginfo_t info{};
                    if (waitid(P_PID, id_t(s.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0)
                        break;
                    continue;
                }
                alignas(inotify_event) char buf[4096];
                ssize_t n = read(watch, buf, sizeof buf);
                for (ssize_t at = 0; at < n && !sent;) {
                    auto* ev = reinterpret_cast<inotify_event*>(buf + at);
                    std::string name = ev->len ? ev->name : "";
                    if (name.size() > 1 && name[0] == '.' && name[1] != 'p') sent = kill(s.pid(), sig) == 0;
                    at += ssize_t(sizeof(inotify_event) + ev->len);
                }
            }
            close(watch);
            Ran r = s.wait();
            if (!sent) continue;
            ++caught;
            EXPECT_EQ(r.signal, sig) << r.code << " " << r.err;
            for (const std::string& name : names(dir / "shots")) EXPECT_NE(name[0], '.') << name;
        }
    }
    EXPECT_GT(caught, 0) << "no screenshot was seen being written";
}

}  // namespace
