// Key scripts of any bytes: read or refused with a line number, never a crash.
#include "host/keyscript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::KeyScript script;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (host::parseKeyScript(text, script, error)) {
        host::KeyScript::Place place;
        host::KeyLine line;
        size_t lines = 0;
        int last = 0;
        for (; script.next(place, line); ++lines, last = line.line)
            if (line.keys.empty() || line.line <= last) std::abort();
        if (lines != script.size()) std::abort();
    } else if (error.empty() || error[0] < '1' || error[0] > '9') {
        std::abort();
    }
    return 0;
}
