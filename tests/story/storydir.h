// A fresh stand-in PC whose DOS current directory is an empty folder of its
// own, and helpers to put story files and other files in it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tools/storywriter/storywriter.h"
#include "testfiles.h"

class StoryDir : public ::testing::Test {
protected:
    std::filesystem::path dir;

    void SetUp() override {
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("game-story-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        pc::Config config = machine();
        config.dir = dir.string();
        config.exitThrows = true;
        pc::boot(config);
    }

    void TearDown() override { std::filesystem::remove_all(dir); }

    // The machine to boot; tests may ask for another one.
    virtual pc::Config machine() { return pc::Config{}; }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
    }

    std::string readFile(const std::string& name) {
        return fileText(dir / name);
    }

    bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }

    // A story file NAME.KIB of the given script lines (ASCII or Johab, without
    // their line-end bytes).
    void writeStory(const std::string& name, const std::vector<std::string>& lines) {
        storywriter::Written w = storywriter::writeLines(lines);
        ASSERT_TRUE(w.problems.empty()) << w.problems.front().text;
        writeFile(name + ".KIB", w.story);
    }
};
