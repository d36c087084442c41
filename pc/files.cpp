// Files by DOS name. A name is cut as DOS cuts it (eight characters, a dot,
// three characters; blanks at the end of either part dropped), '\' and '/'
// separate folders, and the directory is searched without regard to case.
#include "pc/machine.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace pc::detail {

namespace {

std::string trimEnd(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One part of a path as DOS keeps it.
std::string dosPart(const std::string& part) {
    if (part == "." || part == "..") return part;
    size_t dot = part.find('.');
    std::string base = trimEnd(part.substr(0, dot));
    std::string ext = dot == std::string::npos ? std::string() : trimEnd(part.substr(dot + 1));
    size_t dot2 = ext.find('.');
    if (dot2 != std::string::npos) ext = trimEnd(ext.substr(0, dot2));
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    return ext.empty() ? base : base + "." + ext;
}

bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// The entry of `dir` that DOS would take for `part`; empty when none.
std::string findEntry(const std::string& dir, const std::string& part) {
    struct stat st;
    if (::stat((dir + "/" + part).c_str(), &st) == 0) return part;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (sameIgnoringCase(part, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

}  // namespace pc::detail

namespace pc {

using namespace detail;

std::string hostPath(const char* name) {
    if (!name) return {};
    std::string s = name;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0]))) s = s.substr(2);
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);

    std::string root = config().dir.empty() ? "." : config().dir;
    std::vector<std::string> found;   // host names below the root
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = dosPart(parts[i]);
        bool last = i + 1 == parts.size();
        if (part.empty() || part == ".") {
            if (last) return {};
            continue;
        }
        if (part == "..") {
            if (!found.empty()) found.pop_back();
            if (last) return {};
            continue;
        }
        std::string dir = root;
        for (auto& f : found) dir += "/" + f;
        std::string entry = findEntry(dir, part);
        if (entry.empty()) {
            if (!last) return {};
            entry = part;   // a new file takes the name as given
        }
        found.push_back(entry);
    }
    std::string path = root;
    for (auto& f : found) path += "/" + f;
    return path;
}

FILE* fopen(const char* name, const char* mode) {
    cost(COST_DOS);
    noteWork();
    std::string path = hostPath(name);
    if (path.empty() || isDirectory(path)) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

}  // namespace pc
