// storywriter write SCRIPT STORY.KIB   UTF-8 script to story file
// storywriter read STORY.KIB SCRIPT    story file to UTF-8 script
// A file name of "-" is standard input or output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "tools/safewrite/safewrite.h"
#include "tools/storywriter/storywriter.h"

namespace {

// How much is read of a script or a story file: enough for any story the
// player can be given, and never all of an endless input.
constexpr size_t MAX_SCRIPT_LINE = 64u << 10;
constexpr size_t MAX_SCRIPT = 64u << 20;
// A story made from the longest script: every line one byte of length and
// one line-end byte more than its text.
constexpr size_t MAX_STORY = 128u << 20;

// Reads a whole file, within the bounds; false with the reason, which names
// the file. maxLine 0: lines are not measured.
bool slurp(const std::string& name, size_t maxLine, size_t maxSize, const char* tooLong, std::string& data,
           std::string& why) {
    if (name != "-" && !safewrite::notAFolder(name, safewrite::Use::Read, why)) return false;
    FILE* fp = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!fp) {
        why = name + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    char buf[65536];
    size_t n, lineLength = 0, lines = 1;
    bool ok = true;
    while (ok && (n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        for (size_t i = 0; maxLine && i < n; i++) {
            if (buf[i] == '\n') {
                lineLength = 0;
                ++lines;
            } else if (++lineLength > maxLine) {
                why = name + ":" + std::to_string(lines) + ": a line longer than 64 KiB";
                ok = false;
                break;
            }
        }
        if (ok && data.size() + n > maxSize) {
            why = name + ": " + tooLong;
            ok = false;
        }
        if (ok) data.append(buf, n);
    }
    if (ok && std::ferror(fp)) {
        why = name + ": cannot be read: " + std::strerror(errno);
        ok = false;
    }
    if (fp != stdin) std::fclose(fp);
    return ok;
}

// Writes a whole file: a file that is there is replaced only once the new
// one is complete, so a failure leaves it as it was.
bool spill(const std::string& name, const std::string& data, std::string& why) {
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

// The file a name stands for when two are compared: "-" is the standard
// input or output, which may have been redirected from or to the other file.
std::string fileOf(const std::string& name, const char* stream) { return name == "-" ? stream : name; }
std::string shown(const std::string& name, const char* stream) {
    return name == "-" ? std::string(stream) : name;
}

// False, with the message, when what is written is what is read.
bool outputIsNotInput(const std::string& from, const std::string& to, std::string& why) {
    if (safewrite::notAnInput(fileOf(to, "/dev/stdout"), fileOf(from, "/dev/stdin"), why)) return true;
    why = shown(to, "the standard output") + ": is the same file as the input " + shown(from, "the standard input") +
          "; the output needs a file of its own";
    return false;
}

int usage() {
    std::cerr << "usage: storywriter write SCRIPT STORY.KIB\n"
                 "       storywriter read STORY.KIB SCRIPT\n";
    return 2;
}

// Prints every problem and returns the exit status. The unit goes between the colon and the
// number: "" gives "a.txt:3: ...", " record " gives "a.kib: record 3: ...".
int report(const std::string& file, const std::vector<storywriter::Problem>& problems, const char* unit) {
    for (const auto& p : problems) {
        if (p.line == 0) std::cerr << file << ": " << p.text << '\n';
        else std::cerr << file << ":" << unit << p.line << ": " << p.text << '\n';
    }
    return problems.empty() ? 0 : 1;
}

int convert(const std::string& mode, const std::string& from, const std::string& to) {

    // The file written stays locked from before the input is read to its
    // rename: two runs that write one story file follow each other.
    std::string input, why;
    safewrite::Lock lock;
    bool script = mode == "write";
    bool ok = outputIsNotInput(from, to, why) &&
              (to == "-" || lock.take(to, why)) &&
              slurp(from, script ? MAX_SCRIPT_LINE : 0, script ? MAX_SCRIPT : MAX_STORY,
                    script ? "longer than 64 MiB" : "longer than 128 MiB, more than a story file can hold", input,
                    why);
    if (!ok) {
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

}  // namespace

int main(int argc, char** argv) {
    safewrite::setUpProcess();
    if (argc != 4) return usage();
    std::string mode = argv[1], from = argv[2], to = argv[3];
    if (mode != "write" && mode != "read") return usage();
    try {
        return convert(mode, from, to);
    } catch (const std::bad_alloc&) {
        // A script within the limits needs a few times its size; under a
        // tighter limit on memory that is said like any other failure (the
        // new file, if begun, is gone with its writer).
        std::cerr << from << ": too large to be converted in the memory this program may have\n";
        return 1;
    }
}
