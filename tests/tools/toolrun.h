// Running the tools as they are really run: from a shell, signals at their
// default actions, under a file-size limit, as an ordinary user, several at
// once.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testfiles.h"

namespace toolrun {

namespace fs = std::filesystem;

// The user the tests run the tools as when they run as root.
constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

// Whether every folder above a path lets others through.
inline bool othersCanReach(const fs::path& path) {
    for (fs::path p = fs::absolute(path).parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat st;
        if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

// A program of the build that kUser can run too: run as root from a build
// in a folder closed to others (a checkout in a private temporary folder),
// it is copied once into a folder of the test process's own that others
// may enter, removed when the process ends.
inline std::string reachable(const std::string& program) {
    if (geteuid() != 0 || othersCanReach(program)) return program;
    struct Copies {
        fs::path dir = fs::temp_directory_path() / ("toolrun-programs-" + std::to_string(getpid()));
        ~Copies() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    };
    static Copies copies;
    fs::path copy = copies.dir / fs::path(program).filename();
    std::error_code ec;
    fs::create_directories(copies.dir, ec);
    fs::permissions(copies.dir, fs::perms(0755), ec);
    if (!fs::exists(copy)) fs::copy_file(program, copy, ec);
    return ec ? program : copy.string();
}

// A program of the build by its path below the build folder.
inline std::string built(const std::string& path) {
    const char* dir = std::getenv("GAME_BINARY_DIR");
    return reachable(std::string(dir ? dir : ".") + "/" + path);
}

inline std::string tool(const std::string& name) { return built("tools/" + name + "/" + name); }

struct Options {
    rlim_t limit = 0;      // the limit on the resource; 0: none
    bool asUser = false;   // as kUser when the tests run as root
    int resource = RLIMIT_FSIZE;  // what is limited: file size, or memory (RLIMIT_AS)
};

struct Ran {
    int code = -1;    // the exit code; -1 when a signal ended it
    int signal = 0;   // the signal that ended it
    std::string out, err;
    int lines() const { return int(std::count(err.begin(), err.end(), '\n')); }
};

// A started shell command. Its output is read through pipes, which no
// file-size limit applies to.
class Started {
public:
    Started(const std::string& cmd, Options o = {}) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) {
            std::perror("toolrun: pipe");
            std::abort();
        }
        // Made before the fork: other threads may hold the allocator's lock.
        const std::string line = "exec " + cmd;
        pid_ = fork();
        if (pid_ < 0) {
            std::perror("toolrun: fork");
            std::abort();
        }
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
            for (int sig : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGABRT}) std::signal(sig, SIG_DFL);
            if (o.limit) {
                rlimit rl{o.limit, o.limit};
                if (setrlimit(o.resource, &rl) != 0) _exit(126);
            }
            if (o.asUser && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(kUser) != 0))
                _exit(125);
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        reader_ = std::thread([this, o0 = out[0], e0 = err[0]] {
            pollfd fds[2] = {{o0, POLLIN, 0}, {e0, POLLIN, 0}};
            std::string* into[2] = {&ran_.out, &ran_.err};
            int open = 2;
            while (open > 0) {
                if (poll(fds, 2, -1) < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                for (int k = 0; k < 2; k++) {
                    if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                    char buf[4096];
                    ssize_t n = read(fds[k].fd, buf, sizeof buf);
                    if (n > 0) {
                        into[k]->append(buf, size_t(n));
                    } else if (n == 0 || errno != EINTR) {
                        close(fds[k].fd);
                        fds[k].fd = -1;
                        --open;
                    }
                }
            }
        });
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    pid_t pid() const { return pid_; }
    Ran wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0) {
            if (errno == EINTR) continue;
            std::perror("toolrun: waitpid");
            std::abort();
        }
        waited_ = true;
        reader_.join();
        if (WIFEXITED(status)) ran_.code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) ran_.signal = WTERMSIG(status);
        return ran_;
    }

private:
    pid_t pid_ = -1;
    bool waited_ = false;
    std::thread reader_;
    Ran ran_;
};

inline Ran run(const std::string& cmd, Options o = {}) { return Started(cmd, o).wait(); }

// Runs the commands all at once.
inline std::vector<Ran> runTogether(const std::vector<std::string>& cmds, Options o = {}) {
    std::vector<std::unique_ptr<Started>> started;
    for (const std::string& c : cmds) started.push_back(std::make_unique<Started>(c, o));
    std::vector<Ran> ran;
    for (auto& s : started) ran.push_back(s->wait());
    return ran;
}

// A PNG of w x h pixels in eight colours.
inline bool writePng(const std::string& path, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (size_t i = 0; i < px.size() / 3; i++) {
        px[3 * i] = (i & 1) ? 0xFF : 0;
        px[3 * i + 1] = (i & 2) ? 0xFF : 0;
        px[3 * i + 2] = (i % 7 < 3) ? 0xFF : 0;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// A fresh folder for a test that the other user can use too.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("toolrun-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms(0777));
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms(0777), ec);
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string text(const std::string& name) const { return fileText(dir / name); }
    std::vector<std::string> names(const fs::path& in = {}) const {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(in.empty() ? dir : in)) v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
    fs::path dir;
};

}  // namespace toolrun
