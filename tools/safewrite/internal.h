// What the parts of the write module share.
#pragma once

#include <csignal>
#include <string>

#include "tools/safewrite/safewrite.h"

namespace safewrite::detail {

// "NAME: cannot be written: REASON".
std::string cannotWrite(const std::string& name, int why);
// "NAME: cannot be read: it is a folder", or written.
std::string folderRefused(const std::string& name, Use use);
// The folder a path is in: "." for a bare name.
std::string folderOf(const std::string& path);
// Where the file that `name` is lies: links followed. False for a link to
// nothing.
bool resolve(const std::string& name, std::string& target, std::string& err);

// The files this process has made and not yet installed: a signal that
// ends the program removes them. track() returns the slot, or -1 when the
// list is full (the file is then not removed on a signal).
int track(const std::string& path);
void untrack(int slot);

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a file is
// made and listed, or renamed and struck from the list, as one step.
class HoldSignals {
public:
    HoldSignals();
    ~HoldSignals();
    HoldSignals(const HoldSignals&) = delete;
    HoldSignals& operator=(const HoldSignals&) = delete;

private:
    sigset_t old_;
};

// A new name beside `target` for a file of this process: ".NAME.<pid>-..."
// within NAME_MAX, NAME shortened where it must be; each call's is another.
std::string besideName(const std::string& target);

// A new file beside `target`, made by an exclusive create so that nothing
// already there (a file, a planted link) is ever opened, and listed for
// removal on a signal. -1 with errno when it cannot be made.
int createBeside(const std::string& target, std::string& temp, int& slot);

}  // namespace safewrite::detail
