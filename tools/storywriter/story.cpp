// Story files from script lines and back, with the reader's own header,
// shift and line-end byte.
#include "tools/storywriter/storywriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "story/storyformat.h"

namespace storywriter {

namespace {

std::string byteName(unsigned char c) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", c);
    return b;
}

// Why a plain line (without its line-end byte) cannot be a record, or "".
std::string refuse(std::string_view line) {
    // The 1 is the line-end byte, which writeLines adds only after this check.
    if (line.size() + 1 > STORY_LINE_MAX)
        return "line is " + std::to_string(line.size()) + " bytes in Johab; a record holds " +
               std::to_string(STORY_LINE_MAX - 1) + " and its line-end byte";
    for (size_t i = 0; i < line.size(); i++) {
        unsigned char c = line[i];
        if (c == 0 || c == STORY_UNSTORABLE)
            return "byte " + byteName(c) + " at byte " + std::to_string(i + 1) +
                   " cannot stand in a story line";
    }
    return "";
}

}  // namespace

// readRecords compares a file with these same constants, so the two must change together.
std::string storyHeader() {
    std::string h(STORY_HEADER, STORY_HEADER_SIZE);  // the text and its zero
    h += char(STORY_HEADER_END);
    return h;
}

// The length byte is stored unshifted and does not count itself. plain brings its own line-end
// byte: `FI` with it gives a length of 3 and a record of four bytes.
std::string storyRecord(std::string_view plain) {
    // The length has a single byte; 256 would be stored as 0.
    if (plain.size() > 255) throw std::length_error("a story record holds at most 255 bytes");
    std::string r(1, char(plain.size()));
    for (unsigned char c : plain) r += char(StoryScramble(c));
    return r;
}

Written writeLines(const std::vector<std::string>& lines, std::string_view storyName) {
    Written w;
    std::string story = storyHeader();
    for (size_t i = 0; i < lines.size(); i++) {
        std::string why = refuse(lines[i]);
        if (!why.empty()) {
            w.problems.push_back({int(i + 1), why});
            // Goes on with the next line, so that all refused lines are told in one run. The story
            // built meanwhile is dropped.
            continue;
        }
        // An empty line still makes a record, of length 1 with the line-end byte alone.
        story += storyRecord(lines[i] + char(STORY_LINE_END));
    }
    if (w.problems.empty()) {
        w.story = std::move(story);
        w.warnings = scriptWarnings(lines, storyName);
    }
    return w;
}

Written writeScript(std::string_view utf8, std::string_view storyName) {
    // A byte order mark left in would become part of the first word of the first line.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::vector<std::string> lines;
    std::vector<Problem> problems;
    size_t pos = 0;
    // A newline at the very end starts no further line: `A\nB` and `A\nB\n` both give two lines,
    // and empty input gives none.
    while (pos < utf8.size()) {
        size_t nl = utf8.find('\n', pos);
        std::string_view line = utf8.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? utf8.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string johab;
        std::vector<std::string> whys;
        if (!utf8ToJohab(line, johab, whys))
            for (const std::string& why : whys) problems.push_back({int(lines.size() + 1), why});
        // Pushed even when the conversion failed, so that later lines keep their numbers.
        lines.push_back(std::move(johab));
    }
    // Runs even after failed conversions, so that refused lines are told along with them.
    Written w = writeLines(lines, storyName);
    // Conversion problems come first on their lines; a line that could not
    // be converted is not measured.
    for (const Problem& p : w.problems) {
        bool known = false;
        for (const Problem& q : problems) known = known || q.line == p.line;
        if (!known) problems.push_back(p);
    }
    // Stable, so several problems of one line stay in the order they were found.
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    w.problems = std::move(problems);
    // writeLines knows nothing of the conversion problems and may have made a story from the
    // partly converted lines; it must not get out.
    if (!w.problems.empty()) {
        w.story.clear();
        w.warnings.clear();
    }
    return w;
}

Records readRecords(std::string_view story) {
    Records r;
    if (story.size() < STORY_RECORDS_START || story.substr(0, STORY_HEADER_SIZE) != std::string_view(STORY_HEADER, STORY_HEADER_SIZE) ||
        static_cast<unsigned char>(story[STORY_HEADER_SIZE]) != STORY_HEADER_END) {
        r.problems.push_back({0, "no story file header"});
        // With a wrong header but enough bytes, the records are read all the same and their
        // problems told too.
        if (story.size() < STORY_RECORDS_START) return r;
    }
    size_t pos = STORY_RECORDS_START;
    while (pos < story.size()) {
        int no = int(r.lines.size() + 1);
        size_t n = static_cast<unsigned char>(story[pos++]);
        std::string line;
        // Stops at the end of the file as well: a length of 10 with 4 bytes left gives a line of
        // 4, reported below.
        for (size_t k = 0; k < n && pos < story.size(); k++) line += char(StoryUnscramble(story[pos++]));
        if (line.size() < n)
            r.problems.push_back({no, "record cut short: " + std::to_string(line.size()) + " of " + std::to_string(n) + " bytes"});
        // n counts the line-end byte, as the limit does.
        if (n > STORY_LINE_MAX)
            r.problems.push_back({no, "record holds " + std::to_string(n) + " bytes; the player reads " + std::to_string(STORY_LINE_MAX)});
        size_t zero = line.find('\0');
        if (zero != std::string::npos)
            r.problems.push_back({no, "byte " + std::to_string(zero + 1) + " reads as the end of the line"});
        if (line.empty() || static_cast<unsigned char>(line.back()) != STORY_LINE_END)
            r.problems.push_back({no, "record does not end with the line-end byte"});
        // Kept with its line-end byte and whatever its problems, so index i stays record i + 1 for
        // readScript.
        r.lines.push_back(std::move(line));
    }
    return r;
}

Read readScript(std::string_view story) {
    Records recs = readRecords(story);
    Read rd;
    rd.problems = std::move(recs.problems);
    for (size_t i = 0; i < recs.lines.size(); i++) {
        std::string_view line = recs.lines[i];
        if (!line.empty() && static_cast<unsigned char>(line.back()) == STORY_LINE_END) line.remove_suffix(1);
        std::string utf8, why;
        if (!johabToUtf8(line, utf8, why)) rd.problems.push_back({int(i + 1), why});
        rd.text += utf8;
        // One newline for each record, so an empty last record comes back as a line when
        // writeScript reads the text.
        rd.text += '\n';
    }
    // Brings the problems of readRecords and those of the conversion together by record.
    std::stable_sort(rd.problems.begin(), rd.problems.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    // The text is given whole or not at all.
    if (!rd.problems.empty()) rd.text.clear();
    return rd;
}

}  // namespace storywriter
