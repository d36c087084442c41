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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

struct Command {
    std::string line, output;
};

struct Example {
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    std::vector<std::vector<Command>> sessions;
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
                std::vector<Command>& session = ex.sessions.emplace_back();
                for (const std::string& l : block) {
                    if (l.rfind("$ ", 0) == 0) session.push_back({l.substr(2), ""});
                    else session.back().output += l + "\n";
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

// The one screenshot of a key wait in a folder's shots.
Shot pageShot(const fs::path& folder) {
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(folder / "shots"))
        if (e.path().filename().string().find("-wait") != std::string::npos) shots.push_back(e.path());
    EXPECT_EQ(shots.size(), 1u) << folder;
    return shots.size() == 1 ? readPng(shots[0]) : Shot{};
}

// A colour as the display keeps it, six bits of each component.
uint32_t dac(uint32_t rgb) { return (rgb >> 2) & 0x3F3F3F; }

int litInStrip(const Shot& page, uint32_t colour) {
    int lit = 0;
    for (int r = 400; r < 464; r++)
        for (int c = 0; c < 640; c++) lit += page.at(c, r) == colour;
    return lit;
}

TEST(ReadmeExample, RunsAsShownAndShowsItsPictureAndText) {
    const char* src = std::getenv("GAME_SOURCE_DIR");
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_TRUE(src && bin);
    Example ex = parseSection(fileText(fs::path(src) / "README.md"), "Writing a story");
    ASSERT_EQ(ex.sessions.size(), 2u) << "the section shows two examples: a picture with its colours, a full screen";
    ASSERT_EQ(ex.files.size(), 2u) << "the section shows each example's script";

    // A tree as the user has it after building: the programs in build/bin.
    fs::path tree = fs::temp_directory_path() / ("readme-example-" + std::to_string(getpid()));
    fs::remove_all(tree);
    fs::create_directories(tree / "build/bin");
    fs::create_directory_symlink(fs::path(src) / "tools", tree / "tools");
    fs::create_directory_symlink(fs::path(src) / "assets", tree / "assets");
    fs::create_symlink(fs::path(bin) / "game", tree / "build/bin/game");
    fs::create_symlink(fs::path(bin) / "tools/storywriter/storywriter", tree / "build/bin/storywriter");
    fs::create_symlink(fs::path(bin) / "tools/picconv/picconv", tree / "build/bin/picconv");
    // The scripts wait beside the tree until a session makes their folder,
    // as the author writes one once the folder is there.
    fs::path drafts = tree.string() + "-drafts";
    fs::remove_all(drafts);
    std::map<std::string, std::string> pi;   // folder, its script's PI line
    for (const auto& [name, text] : ex.files) {
        fs::create_directories((drafts / name).parent_path());
        std::ofstream(drafts / name, std::ios::binary) << text;
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("PI ", 0) == 0) pi[fs::path(name).parent_path().string()] = l;
    }
    auto scriptsOf = [&](const std::string& folder) {
        std::string copy;
        for (const auto& [name, text] : ex.files)
            if (fs::path(name).parent_path() == folder)
                copy += "cp '" + (drafts / name).string() + "' '" + (tree / name).string() + "'\n";
        return copy;
    };
    std::string made;
    for (const auto& session : ex.sessions)
        for (const Command& c : session)
            if (c.line.rfind("mkdir ", 0) == 0) made += " " + c.line.substr(6) + " ";
    for (const auto& [name, text] : ex.files) {
        std::string folder = fs::path(name).parent_path().string();
        EXPECT_NE(made.find(" " + folder + " "), std::string::npos) << "the example makes the folder " << folder;
    }

    // One shell for each session, from the top of the tree, runs the
    // commands in turn; a mark after each one carries its exit status and
    // divides the output.
    const std::string MARK = "\x1e" "done ";
    for (size_t k = 0; k < ex.sessions.size(); k++) {
        SCOPED_TRACE("session " + std::to_string(k + 1));
        const std::vector<Command>& session = ex.sessions[k];
        ASSERT_GE(session.size(), 3u);
        std::string script = "unset GAME_VIDEO GAME_KEYS GAME_SHOTS GAME_MIDI GAME_MACHINE GAME_SCALE DISPLAY\n"
                             "exec 2>&1\ncd '" + tree.string() + "'\n";
        for (const Command& c : session) {
            script += c.line + "\nstatus=$?\n";
            if (c.line.rfind("mkdir ", 0) == 0) script += scriptsOf(c.line.substr(6));
            script += "printf '" + MARK + "%d\\n' $status\n";
        }
        std::string base = "session" + std::to_string(k);
        fs::path sh = tree / (base + ".sh"), out = tree / (base + ".out");
        std::ofstream(sh) << script;
        std::string cmd = "/bin/sh '" + sh.string() + "' >'" + out.string() + "'";
        int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        std::string said = fileText(out);
        size_t from = 0;
        for (const Command& c : session) {
            SCOPED_TRACE("$ " + c.line);
            size_t mark = said.find(MARK, from);
            ASSERT_NE(mark, std::string::npos) << said;
            EXPECT_EQ(said.substr(from, mark - from), c.output);
            size_t end = said.find('\n', mark);
            EXPECT_EQ(said.substr(mark + MARK.size(), end - mark - MARK.size()), "0");
            from = end + 1;
        }
    }

    // The first example's page: the picture where the PI line puts it, in
    // the colours of its PNG, and the text in the strip at the bottom.
    Shot face = readPng(fs::path(src) / "tools/picconv/sample.png");
    ASSERT_GT(face.w, 0);
    {
        ASSERT_EQ(pi.count("hello"), 1u);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(pi["hello"].c_str(), "PI %d %d", &x, &y), 2) << pi["hello"];
        Shot page = pageShot(tree / "hello");
        ASSERT_EQ(page.w, 640);
        ASSERT_EQ(page.h, 480);
        for (int r = 0; r < face.h; r++)
            for (int c = 0; c < face.w; c++) ASSERT_EQ(page.at(x + c, y + r), face.at(c, r)) << c << "," << r;
        EXPECT_EQ(page.at(x - 1, y), 0u);
        EXPECT_GT(litInStrip(page, 0xFFFFFF), 200);
    }

    // The second: the full screen in its own colours wherever neither the
    // face nor the strip is, the face drawn in them, and light text.
    {
        ASSERT_EQ(pi.count("village"), 1u);
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(pi["village"].c_str(), "PI %d %d", &x, &y), 2) << pi["village"];
        Shot page = pageShot(tree / "village");
        Shot screen = readPng(tree / "village/village.png");
        ASSERT_EQ(page.w, 640);
        ASSERT_EQ(page.h, 480);
        ASSERT_EQ(screen.w, 640);
        // The screen's 16 colours: palette record 1, which SPI sets.
        std::string pal = fileText(tree / "village/VILLAGE.PAL");
        ASSERT_EQ(pal.size(), 96u);
        std::set<uint32_t> colours;
        for (int i = 0; i < 16; i++) {
            const unsigned char* e = reinterpret_cast<const unsigned char*>(pal.data()) + 48 + 3 * i;
            colours.insert(dac(uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2]));
        }
        for (int r = 0; r < 480; r++)
            for (int c = 0; c < 640; c++) {
                bool inFace = c >= x && c < x + face.w && r >= y && r < y + face.h;
                if (!inFace && r < 389) {
                    ASSERT_EQ(dac(page.at(c, r)), dac(screen.at(c, r))) << c << "," << r;
                }
            }
        int changed = 0;
        for (int r = 0; r < face.h; r++)
            for (int c = 0; c < face.w; c++) {
                EXPECT_EQ(colours.count(dac(page.at(x + c, y + r))), 1u) << "the face is in the screen's colours";
                changed += dac(page.at(x + c, y + r)) != dac(screen.at(x + c, y + r));
            }
        EXPECT_GT(changed, face.w * face.h / 4) << "the face is drawn";
        EXPECT_GT(litInStrip(page, 0xFFFFFF), 200) << "colour 15 (FCFCFC) shows as white";
    }
    fs::remove_all(tree);
    fs::remove_all(drafts);
}

}  // namespace

namespace {

// The fenced block that follows the first line of a section's prose that
// names `what`.
std::string blockAfter(const std::string& readme, const std::string& title, const std::string& what) {
    std::istringstream in(readme);
    std::string line, block;
    bool inside = false, named = false, fenced = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inside = line == "## " + title;
        if (!inside) continue;
        if (line.rfind("```", 0) == 0) {
            if (fenced) return block;
            fenced = named;
            continue;
        }
        if (fenced) block += line + "\n";
        else if (line.find(what) != std::string::npos) named = true;
    }
    return "";
}

}  // namespace

TEST(ReadmeExample, TheFullExampleIsTheDemoScriptAsItStands) {
    const char* src = std::getenv("GAME_SOURCE_DIR");
    ASSERT_TRUE(src);
    std::string shown = blockAfter(fileText(fs::path(src) / "README.md"), "Writing a story", "`assets/demo/demo.txt`");
    ASSERT_FALSE(shown.empty()) << "the section shows the demo's script";
    EXPECT_EQ(shown, fileText(fs::path(src) / "assets/demo/demo.txt"));
}

namespace {

// The indented lines that follow the first prose line of a section that
// names `what`.
std::vector<std::string> indentedAfter(const std::string& readme, const std::string& title, const std::string& what) {
    std::istringstream in(readme);
    std::string line;
    std::vector<std::string> lines;
    bool inside = false, named = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inside = line == "## " + title;
        if (!inside) continue;
        if (named && line.rfind("    ", 0) == 0) lines.push_back(line.substr(4));
        else if (!lines.empty()) return lines;
        else if (line.find(what) != std::string::npos) named = true;
    }
    return lines;
}

}  // namespace

// The fade into a scene drawn in the dark, as the README writes it: played
// after a page of the day scene, it brings the same screen back.
TEST(ReadmeExample, TheFadeIntoANewSceneBringsItInInTheKeptColours) {
    const char* src = std::getenv("GAME_SOURCE_DIR");
    const char* bin = std::getenv("GAME_BINARY_DIR");
    ASSERT_TRUE(src && bin);
    std::vector<std::string> fade =
        indentedAfter(fileText(fs::path(src) / "README.md"), "Writing a story", "four `PI` lines with");
    ASSERT_GE(fade.size(), 3u);
    EXPECT_EQ(fade.front(), "FO");
    EXPECT_EQ(fade.back(), "FI");

    fs::path dir = fs::temp_directory_path() / ("readme-fade-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path demo = fs::path(src) / "assets/demo";
    fs::copy_file(demo / "SCENE.DAT", dir / "SCENE.DAT");
    fs::copy_file(demo / "SCENE.PAL", dir / "SCENE.PAL");
    // The new scene made in the colours of the old: here the same one.
    fs::copy_file(demo / "SCENE.DAT", dir / "NIGHT.DAT");
    std::string script = "SPI SCENE.DAT SCENE.PAL\nPS 1\nDay\n";
    for (const std::string& l : fade) script += l + "\n";
    script += "PS 1\nNight\n";
    std::ofstream(dir / "fade.txt") << script;
    std::ofstream(dir / "keys.txt") << "Enter\nEnter\n";
    std::string cmd = "cd '" + dir.string() + "' && '" + bin + "/tools/storywriter/storywriter' write fade.txt FADE.KIB" +
                      " && GAME_VIDEO=headless GAME_KEYS=keys.txt GAME_SHOTS=shots GAME_MIDI=none '" + bin +
                      "/game' FADE 2>err.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << fileText(dir / "err.txt");
    EXPECT_EQ(fileText(dir / "err.txt"), "");
    Shot day = readPng(dir / "shots/0001-wait.png"), night = readPng(dir / "shots/0002-wait.png");
    ASSERT_EQ(day.w, 640);
    ASSERT_EQ(night.w, 640);
    int same = 0;
    for (int r = 0; r < 390; r++)
        for (int c = 0; c < 640; c++) same += day.at(c, r) == night.at(c, r);
    EXPECT_EQ(same, 640 * 390) << "the scene comes back in the colours FO kept";
    fs::remove_all(dir);
}
