// Any bytes as a story file: the reader and the tokenizer must stay inside
// their buffers and end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "pc/pc.h"
#include "story/story.h"
#include "story/storyformat.h"

// Each input is written out as F.KIB and read back through StoryFileOpen, GetString, GetCommand
// and GetOption, so the bytes take the path of a real file. The machine boots once per process;
// later inputs overwrite the file in the same directory, whose process id keeps parallel runs
// apart.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz-story-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        pc::Config config;
        config.exitThrows = true;
        config.dir = d.string();
        pc::boot(config);
        return d;
    }();
    if (FILE* f = std::fopen((dir / "F.KIB").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    char name[] = "F";
    StoryFileOpen(reinterpret_cast<uint8_t*>(name));
    uint8_t line[STORY_LINE_BUFFER];
    char word[STORY_LINE_BUFFER];
    while (GetString(line) != -1) {
        GetCommand(line, reinterpret_cast<uint8_t*>(word));
        // Results go unchecked; 255 is the largest number a uint8_t can ask for.
        for (int num = 1; num <= 82; num++) GetOption(reinterpret_cast<char*>(line), word, uint8_t(num));
        GetOption(reinterpret_cast<char*>(line), word, 255);
    }
    StoryFileClose();
    return 0;
}
