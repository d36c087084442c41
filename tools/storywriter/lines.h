// How the player takes a script's lines apart, for the checks of the story
// writer: words, command words, and which lines a count takes in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace storywriter {

// The words of a line split at every blank, as the player counts them (two
// blanks in a row make an empty word).
std::vector<std::string> words(std::string_view line);
std::string upper(std::string s);
// A Johab line as UTF-8 for a message, or as it is when it is no Johab.
std::string shown(std::string_view johab);
// A name for a message: '' when it is empty.
std::string quoted(const std::string& name);
// The name of a file without its folders.
std::string fileName(std::string_view path);

// What the player makes of a line: a line it runs (a command, or a line it
// passes over), a text line of PS or TS, an entry of M, or a frame line of
// TAS.
enum class Role { Run, Text, Entry, Frame };
std::vector<Role> roles(const std::vector<std::string>& lines);

// Whether a line runs the command word (PS, TS, M, PI...): its first word is
// the word in any case and a blank follows it.
bool runs(const std::vector<std::string>& w, const char* command);

}  // namespace storywriter

namespace storywriter {

struct Problem;
// The checks of scriptWarnings, each adding its warnings to out. story is
// the name of the story file being written ("" when it has none).
void nameWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::vector<Problem>& out);
void storyNameWarnings(std::string_view story, std::vector<Problem>& out);
void labelWarnings(const std::vector<std::string>& lines, const std::vector<Role>& role, std::string_view story,
                   std::vector<Problem>& out);

}  // namespace storywriter
