// The worked example of the README's "Writing a story", taken from the README
// itself: its files are written, its commands run with the programs of this
// build, their output compared with what the README shows, and the story's
// screenshots looked at.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Command {
    std::string line, output;
};

struct Example {
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    std::vector<Command> session;
    int sessions = 0;
};

// The fenced blocks of one section: a block whose lines start with "$ " is
// a shell session, one after a line that ends in "`NAME`:" is the file NAME.
Example parseSection(const std::string& readme, const std::string& title) {
    Example ex;
    std::istringstream in(readme);
    std::string line, prose;
    bool inside = false, fenced = false;
    std::vector<std::string> block;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inside = line == "## " + title;
            continue;
        }
        if (!inside) continue;
        if (line.rfind("```", 0) == 0) {
            if (!fenced) {
                fenced = true;
                block.clear();
                continue;
            }
            fenced = false;
            if (!block.empty() && block[0].rfind("$ ", 0) == 0) {
                ex.sessions++;
                for (const std::string& l : block) {
                    if (l.rfind("$ ", 0) == 0) ex.session.push_back({l.substr(2), ""});
                    else ex.session.back().output += l + "\n";
                }
            } else if (prose.size() > 3 && prose.substr(prose.size() - 2) == "`:") {
                size_t open = prose.rfind('`', prose.size() - 3);
                std::string text;
                for (const std::string& l : block) text += l + "\n";
                if (open != std::string::npos)
                    ex.files.push_back({prose.substr(open + 1, prose.size() - open - 3), text});
            }
            prose.clear();
            continue;
        }
        if (fenced) block.push_back(line);
        else if (!line.empty()) prose = line;
    }
    return ex;
}

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

Shot readPng(const fs::path& path) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    Shot s;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return s;
    img.format = PNG_FORMAT_RGB;
    s.w = int(img.width);
    s.h = int(img.height);
    s.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, s.rgb.data(), 0, nullptr)) return Shot{};
    return s;
}

TEST(ReadmeExample, RunsAsShownAndShowsItsPictureAndText) {
    const char* src = std::getenv("GAME_SOURCE_DIR");
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_TRUE(src && bin);
    Example ex = parseSection(slurp(fs::path(src) / "README.md"), "Writing a story");
    ASSERT_EQ(ex.sessions, 1) << "the section shows one session of commands";
    ASSERT_FALSE(ex.files.empty()) << "the section shows the example's script";
    ASSERT_GE(ex.session.size(), 3u);

    // A tree as the user has it after building: the programs in build/bin.
    fs::path tree = fs::temp_directory_path() / ("readme-example-" + std::to_string(getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "build/bin");
    fs::create_directory_symlink(fs::path(src) / "tools", tree / "tools");
    fs::create_symlink(fs::path(bin) / "game", tree / "build/bin/game");
    fs::create_symlink(fs::path(bin) / "tools/storywriter/storywriter", tree / "build/bin/storywriter");
    fs::create_symlink(fs::path(bin) / "tools/picconv/picconv", tree / "build/bin/picconv");
    std::string pi;
    for (const auto& [name, text] : ex.files) {
        fs::create_directories((tree / name).parent_path());
        std::ofstream(tree / name, std::ios::binary) << text;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("PI ", 0) == 0) pi = l;
    }

    // One shell runs the commands in turn; a mark after each one carries
    // its exit status and divides the output.
    const std::string MARK = "\x1e" "done ";
    std::string script = "unset GAME_VIDEO GAME_KEYS GAME_SHOTS GAME_MIDI GAME_MACHINE GAME_SCALE DISPLAY\n"
                         "exec 2>&1\ncd '" + tree.string() + "'\n";
    for (const Command& c : ex.session) script += c.line + "\nprintf '" + MARK + "%d\\n' $?\n";
    std::ofstream(tree / "session.sh") << script;
    std::string cmd = "/bin/sh '" + (tree / "session.sh").string() + "' >'" + (tree / "session.out").string() + "'";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::string out = slurp(tree / "session.out");
    size_t from = 0;
    for (const Command& c : ex.session) {
        SCOPED_TRACE("$ " + c.line);
        size_t mark = out.find(MARK, from);
        ASSERT_NE(mark, std::string::npos) << out;
        EXPECT_EQ(out.substr(from, mark - from), c.output);
        size_t end = out.find('\n', mark);
        EXPECT_EQ(out.substr(mark + MARK.size(), end - mark - MARK.size()), "0");
        from = end + 1;
    }

    // The page of text: the picture where the PI line puts it, in the colours
    // of its PNG, and the text in the strip at the bottom.
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(pi.c_str(), "PI %d %d", &x, &y), 2) << pi;
    std::vector<fs::path> shots;
    for (const auto& e : fs::recursive_directory_iterator(tree))
        if (e.path().extension() == ".png" && e.path().filename().string().find("-wait") != std::string::npos)
            shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    Shot page = readPng(shots[0]);
    ASSERT_EQ(page.w, 640);
    ASSERT_EQ(page.h, 480);
    Shot face = readPng(fs::path(src) / "tools/picconv/sample.png");
    ASSERT_GT(face.w, 0);
    for (int r = 0; r < face.h; r++)
        for (int c = 0; c < face.w; c++) ASSERT_EQ(page.at(x + c, y + r), face.at(c, r)) << c << "," << r;
    EXPECT_EQ(page.at(x - 1, y), 0u);
    int lit = 0;
    for (int r = 400; r < 464; r++)
        for (int c = 0; c < 640; c++) lit += page.at(c, r) == 0xFFFFFF;
    EXPECT_GT(lit, 200);
    fs::remove_all(tree);
}

}  // namespace
