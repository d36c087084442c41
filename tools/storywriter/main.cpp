// storywriter write SCRIPT STORY.KIB   UTF-8 script to story file
// storywriter read STORY.KIB SCRIPT    story file to UTF-8 script
// A file name of "-" is standard input or output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/storywriter/storywriter.h"

namespace {

bool slurp(const std::string& name, std::string& data) {
    if (name == "-") {
        data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool spill(const std::string& name, const std::string& data) {
    if (name == "-") {
        std::cout.write(data.data(), std::streamsize(data.size()));
        return bool(std::cout.flush());
    }
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out.flush());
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

    std::string input;
    if (!slurp(from, input)) {
        std::cerr << from << ": cannot be read\n";
        return 1;
    }
    std::string output;
    if (mode == "write") {
        storywriter::Written w = storywriter::writeScript(input);
        if (report(from, w.problems, "")) return 1;
        output = std::move(w.story);
    } else {
        storywriter::Read r = storywriter::readScript(input);
        if (report(from, r.problems, " record ")) return 1;
        output = std::move(r.text);
    }
    if (!spill(to, output)) {
        std::cerr << to << ": cannot be written\n";
        return 1;
    }
    return 0;
}
