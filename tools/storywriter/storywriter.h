// The story writer: plain UTF-8 scripts to story files and back.
//
// A script is one story record per line. Korean text is converted to Johab;
// ASCII stays as it is (the backslash included, so DOS paths work). Every
// record gets the line-end byte the player expects.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace storywriter {

// What went wrong, with the 1-based script line or story record it is in
// (0 for the file as a whole).
struct Problem {
    int line;
    std::string text;
};

// One line of text in either coding; false with a reason when a character
// has no code in the other one.
bool utf8ToJohab(std::string_view utf8, std::string& johab, std::string& why);
// The same, with a reason for each character that has no Johab code (and
// one for bytes that are no UTF-8, where the conversion stops).
bool utf8ToJohab(std::string_view utf8, std::string& johab, std::vector<std::string>& whys);
bool johabToUtf8(std::string_view johab, std::string& utf8, std::string& why);

// The story file's header and the 0x1A byte.
std::string storyHeader();
// One record for the plain text given, stored as it is: no checks, no
// line-end byte added. For fixtures that need records the writer refuses.
std::string storyRecord(std::string_view plain);

struct Written {
    std::string story;              // the whole story file; empty on problems
    std::vector<Problem> problems;
    std::vector<Problem> warnings;  // slips that do not stop the writing; none when there are problems
};
// What a script (in Johab, without line-end bytes) holds that the player
// will read otherwise than it seems meant: a $ that is no talk-animation
// switch, a Hanja (no font), a PS, TS or M count past the end of the script
// or over a command line, the three frame lines of TAS likewise, a line that runs CLS, SM, FI, FO or END by its
// first letters, an FI before any FO, a file name that is no DOS name or
// too long for SPI and PI, and, with the name of the story file being
// written (story; "" or "-" for none), a GT that is run to it whose label no
// line begins with and a story file name the player cannot take. Each text starts with "warning: "; those of the story
// file's own name have line 0.
std::vector<Problem> scriptWarnings(const std::vector<std::string>& lines, std::string_view story = "");
// Script lines already in Johab, without their line-end bytes.
Written writeLines(const std::vector<std::string>& lines, std::string_view story = "");
// A UTF-8 script: lines end with LF (a CR before it is dropped); a last line
// without LF counts, the empty rest after a final LF does not.
Written writeScript(std::string_view utf8, std::string_view story = "");

struct Records {
    std::vector<std::string> lines;  // plain text of each record as stored
    std::vector<Problem> problems;
};
// Every record of a story file, unscrambled, line-end bytes kept.
Records readRecords(std::string_view story);

struct Read {
    std::string text;               // UTF-8 script, one line per record
    std::vector<Problem> problems;
};
// A story file as a UTF-8 script, the reverse of writeScript.
Read readScript(std::string_view story);

}  // namespace storywriter
