// The files picconv writes are named in story lines, which take DOS names.
#pragma once

#include <string>

// Says on standard error when the file name of path (its folders aside) is
// not a DOS name.
void warnOfNonDosName(const std::string& path);
