// atexit and exit of the C library: the registered functions run in reverse
// order of registration, then the host is told and the process ends.
#include "pc/machine.h"

#include <cstdlib>

namespace pc::detail {

namespace {

constexpr int MAX_HANDLERS = 32;
void (*handlers[MAX_HANDLERS])();
int handlerCount = 0;

}  // namespace

void resetExit() { handlerCount = 0; }

}  // namespace pc::detail

namespace pc {

using namespace detail;

int atexit(void (*fn)()) {
    if (!fn || handlerCount == MAX_HANDLERS) return -1;
    handlers[handlerCount++] = fn;
    return 0;
}

void exit(int code) {
    host().exiting(code);
    // Each handler is taken off before it runs, so an exit from inside a
    // handler goes on with the ones still to run and none runs twice.
    while (handlerCount > 0) {
        void (*fn)() = handlers[--handlerCount];
        fn();
    }
    host().shutdown(code);
    code = host().exitCode(code);
    if (config().exitThrows) throw ExitCalled{code};
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace pc
