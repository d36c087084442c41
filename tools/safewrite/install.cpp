// Putting finished files in the place of the old ones.
#include "tools/safewrite/internal.h"
#include "tools/safewrite/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <set>

namespace safewrite {

namespace {

using namespace detail;

// An old file kept under a hidden name beside it until the new files are
// all in place.
struct Kept {
    std::string name;
    int slot = -1;
    bool existed = false;  // false: the name was free, and is freed again
};

// A second name for the old file: a hard link, or where the file system has
// none, a copy.
bool keepOld(const Replacement& r, Kept& k, std::string& err) {
    struct stat st;
    k.existed = lstat(r.target.c_str(), &st) == 0;
    if (!k.existed) return true;
    for (int tries = 0; tries < 100; tries++) {
        std::string name = besideName(r.target);
        HoldSignals hold;
        if (link(r.target.c_str(), name.c_str()) == 0) {
            k.name = name;
            k.slot = track(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    Replacement copy;
    std::string why;
    if (!begin(copy, r.target, Start::OldContent, why) || !finish(copy, why)) {
        err = r.name + ": cannot be written: the old file cannot be kept while the others are replaced: " +
              why.substr(why.rfind(": ") + 2);
        return false;
    }
    k.name = copy.temp;
    k.slot = copy.slot;
    copy.temp.clear();
    copy.slot = -1;
    return true;
}

void dropKept(Kept& k) {
    if (k.name.empty()) return;
    HoldSignals hold;
    unlink(k.name.c_str());
    untrack(k.slot);
    k.name.clear();
}

// The old file back at its name; false when it stays under its hidden name.
bool restore(const Replacement& r, Kept& k) {
    if (!k.existed) return unlink(r.target.c_str()) == 0 || errno == ENOENT;
    if (rename(k.name.c_str(), r.target.c_str()) != 0) return false;
    untrack(k.slot);
    k.name.clear();
    return true;
}

bool syncFolder(const std::string& folder, const std::string& name, std::string& err) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
        int why = errno;
        if (fd >= 0) close(fd);
        // A folder that cannot be opened or synced at all (some file
        // systems) says nothing of the file.
        if (why == EINVAL || why == EROFS || why == EACCES) return true;
        err = name + ": cannot be written: its folder " + folder + " cannot be synced: " + std::strerror(why);
        return false;
    }
    close(fd);
    return true;
}

}  // namespace

bool install(Replacement& r, std::string& err) { return install(std::vector<Replacement*>{&r}, err); }

bool install(const std::vector<Replacement*>& rs, std::string& err) {
    auto abandonAll = [&] {
        for (Replacement* r : rs) abandon(*r);
    };
    for (Replacement* r : rs) {
        if (!r->finished) {
            err = r->name + ": cannot be written: the new file was never finished";
            abandonAll();
            return false;
        }
    }
    std::vector<Kept> kept(rs.size());
    // The last file is the last renamed: nothing after it can fail.
    for (size_t i = 0; i + 1 < rs.size(); i++) {
        if (rs[i]->temp.empty() || keepOld(*rs[i], kept[i], err)) continue;
        for (Kept& k : kept) dropKept(k);
        abandonAll();
        return false;
    }
    std::vector<bool> renamed(rs.size(), false);
    {
        HoldSignals hold;
        for (size_t i = 0; i < rs.size(); i++) {
            Replacement& r = *rs[i];
            if (r.temp.empty()) continue;
            if (rename(r.temp.c_str(), r.target.c_str()) != 0) {
                err = cannotWrite(r.name, errno);
                for (size_t j = 0; j < i; j++)
                    if (renamed[j] && !restore(*rs[j], kept[j])) {
                        err += "; the old " + rs[j]->name + " is kept as " + kept[j].name;
                        untrack(kept[j].slot);
                        kept[j].name.clear();
                    }
                for (Kept& k : kept) dropKept(k);
                abandonAll();
                return false;
            }
            untrack(r.slot);
            r.slot = -1;
            r.temp.clear();
            renamed[i] = true;
        }
    }
    for (Kept& k : kept) dropKept(k);
    // The renames themselves reach the disk with their folders.
    std::set<std::string> synced;
    for (size_t i = 0; i < rs.size(); i++) {
        if (!renamed[i]) continue;
        std::string folder = folderOf(rs[i]->target);
        if (synced.insert(folder).second && !syncFolder(folder, rs[i]->name, err)) return false;
    }
    return true;
}

}  // namespace safewrite
