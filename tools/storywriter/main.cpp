// storywriter write SCRIPT STORY.KIB   UTF-8 script to story file
// storywriter read STORY.KIB SCRIPT    story file to UTF-8 script
// A file name of "-" is standard input or output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/safewrite/safewrite.h"
#include "tools/storywriter/storywriter.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file; false with the reason, which names the file.
bool slurp(const std::string& name, std::string& data, std::string& why) {
    std::error_code ec;
    if (name != "-" && fs::is_directory(name, ec)) {
        why = name + ": cannot be read: it is a folder";
        return false;
    }
    FILE* fp = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!fp) {
        why = name + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) data.append(buf, n);
    bool ok = !std::ferror(fp);
    if (!ok) why = name + ": cannot be read: " + std::strerror(errno);
    if (fp != stdin) std::fclose(fp);
    return ok;
}

// Writes a whole file: a file that is there is replaced only once the new
// one is complete, so a failure leaves it as it was.
bool spill(const std::string& name, const std::string& data, std::string& why) {
    std::error_code ec;
    if (name != "-" && fs::is_directory(name, ec)) {
        why = name + ": cannot be written: it is a folder";
        return false;
    }
    if (name == "-") {
        errno = 0;
        bool ok = std::fwrite(data.data(), 1, data.size(), stdout) == data.size() && std::fflush(stdout) == 0;
        if (!ok) why = name + ": cannot be written: " + std::strerror(errno ? errno : EIO);
        return ok;
    }
    safewrite::Replacement out;
    if (!safewrite::begin(out, name, safewrite::Start::Empty, why)) return false;
    safewrite::write(out, data.data(), data.size());  // a failure is told by the commit
    return safewrite::commit(out, why);
}

int usage() {
    std::cerr << "usage: storywriter write SCRIPT STORY.KIB\n"
                 "       storywriter read STORY.KIB SCRIPT\n";
    return 2;
}

int report(const std::string& file, const std::vector<storywriter::Problem>& problems, const char* unit) {
    for (const auto& p : problems) {
        if (p.line == 0) std::cerr << file << ": " << p.text << '\n';
        else std::cerr << file << ":" << unit << p.line << ": " << p.text << '\n';
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    std::string mode = argv[1], from = argv[2], to = argv[3];
    if (mode != "write" && mode != "read") return usage();

    std::string input, why;
    if (!slurp(from, input, why)) {
        std::cerr << why << '\n';
        return 1;
    }
    std::string output;
    if (mode == "write") {
        storywriter::Written w = storywriter::writeScript(input, to);
        if (report(from, w.problems, "")) return 1;
        report(from, w.warnings, "");
        output = std::move(w.story);
    } else {
        storywriter::Read r = storywriter::readScript(input);
        if (report(from, r.problems, " record ")) return 1;
        output = std::move(r.text);
    }
    if (!spill(to, output, why)) {
        std::cerr << why << '\n';
        return 1;
    }
    return 0;
}
