// A tool ended by a signal while it writes leaves nothing of the new files
// behind, and ends as the signal ends it.
#include "tools/toolrun.h"

#include <chrono>
#include <thread>

namespace {

using namespace toolrun;

class Interrupted : public Folder {
protected:
    // A file of `size` bytes that is one record, or palette records, of
    // zeros, made without writing them.
    void big(const std::string& name, uint64_t size, bool picture) const {
        int fd = open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        if (picture) {
            uint32_t n = uint32_t(size - 4);
            uint8_t len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
            ASSERT_EQ(::write(fd, len, 4), 4);
        }
        ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
        close(fd);
    }
    // Whether a new file for `name` is there.
    bool tempOf(const std::string& name) const {
        for (const std::string& n : names())
            if (n.rfind("." + name + ".", 0) == 0) return true;
        return false;
    }
    struct Seen {
        ino_t ino;
        uintmax_t size;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> files(const std::vector<std::string>& list) const {
        std::vector<Seen> v;
        for (const std::string& n : list) {
            struct stat st {};
            stat(path(n).c_str(), &st);
            v.push_back({st.st_ino, uintmax_t(st.st_size)});
        }
        return v;
    }
};

TEST_F(Interrupted, ASignalDuringAWriteLeavesNoNewFile) {
    ASSERT_TRUE(writePng(path("s.png"), 8, 8));
    const uint64_t kBig = 128u << 20;
    big("FACE.DAT", kBig, true);
    big("P.PAL", kBig / 48 * 48, false);
    big("SMALL.DAT", 1000, true);
    const std::vector<std::string> before = names();
    const std::vector<Seen> old = files(before);
    struct Case {
        std::string args, waitFor;   // the signal comes once waitFor's new file is there
    } cases[] = {
        // The copy of the long picture file.
        {"add " + path("FACE.DAT") + " " + path("s.png"), "FACE.DAT"},
        // The picture file is made whole and waits for the long palette
        // file: two new files.
        {"add " + path("SMALL.DAT") + " " + path("s.png") + " --pal " + path("P.PAL"), "P.PAL"},
    };
    for (const Case& c : cases) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(c.args + " signal " + std::to_string(sig));
            bool sent = false;
            for (int attempt = 0; attempt < 3 && !sent; attempt++) {
                Started s(tool("picconv") + " " + c.args);
                auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                auto running = [&] {
                    siginfo_t info{};
                    return waitid(P_PID, id_t(s.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
                };
                while (!tempOf(c.waitFor) && std::chrono::steady_clock::now() < until && running())
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                sent = tempOf(c.waitFor) && kill(s.pid(), sig) == 0;
                Ran r = s.wait();
                if (!sent) continue;
                EXPECT_EQ(r.signal, sig) << r.code << " " << r.err;
                EXPECT_EQ(r.out, "");
            }
            EXPECT_TRUE(sent) << "the tool ended before its new file was seen";
            EXPECT_EQ(names(), before);
            EXPECT_TRUE(files(before) == old);
        }
    }
}

}  // namespace
