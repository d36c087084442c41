// What a name stands for: a folder, the same file as another name.
#include "tools/safewrite/internal.h"
#include "tools/safewrite/safewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

namespace safewrite {

namespace fs = std::filesystem;

namespace detail {

std::string folderRefused(const std::string& name, Use use) {
    return name + (use == Use::Read ? ": cannot be read" : ": cannot be written") + ": it is a folder";
}

}  // namespace detail

bool notAFolder(const std::string& name, Use use, std::string& err) {
    struct stat st;
    // A name that stat() cannot look up passes: this refuses folders alone, and other trouble is
    // left to show when the file is opened.
    if (stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    err = detail::folderRefused(name, use);
    return false;
}

// Two names that both exist are settled by inode, so hard links count as one file. If even one is
// missing, the paths decide: with "Save.dat" there and "save.dat" not, both in one folder, the
// answer is true.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    bool ha = stat(a.c_str(), &sa) == 0, hb = stat(b.c_str(), &sb) == 0;
    if (ha && hb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::error_code ec;
    // weakly_canonical() resolves the part of a path that exists and tidies the rest, so a file
    // not yet made can still be compared.
    fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec), pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    std::string na = pa.filename().string(), nb = pb.filename().string();
    auto lower = [](std::string s) {
        // tolower() is undefined for negative values, which a plain char above 127 may be.
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return pa.parent_path() == pb.parent_path() && lower(na) == lower(nb);
}

bool notAnInput(const std::string& out, const std::string& in, std::string& err) {
    if (!sameFile(out, in)) return true;
    // A terminal or a pipe named twice is read and written as itself.
    struct stat st;
    if (stat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
    err = out + ": is the same file as the input " + in + "; the output needs a file of its own";
    return false;
}

bool canMakeFilesIn(const std::string& folder, std::string& err) {
    std::string probe;
    int slot = -1;
    // "/probe" only supplies the folder and a base: the file made is ".probe." plus a tail, so one
    // named "probe" is left alone.
    int fd = detail::createBeside(folder + "/probe", probe, slot);
    if (fd < 0) {
        err = detail::cannotWrite(folder, errno);
        return false;
    }
    bool ok = ::write(fd, "x", 1) == 1;
    int why = ok ? 0 : errno;
    // close() can be the first to report a failed write; an earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    {
        detail::HoldSignals hold;
        ::unlink(probe.c_str());
        detail::untrack(slot);
    }
    if (!ok) err = detail::cannotWrite(folder, why);
    return ok;
}

}  // namespace safewrite
