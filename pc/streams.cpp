// Reading the program's files: the C library's reads, seen by the machine as
// work of the program.
#include "pc/machine.h"

namespace pc {

using namespace detail;

int fgetc(FILE* f) {
    noteWork();
    return std::fgetc(f);
}

size_t fread(void* buf, size_t size, size_t n, FILE* f) {
    noteWork();
    return std::fread(buf, size, n, f);
}

}  // namespace pc
