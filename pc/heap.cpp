// The near and far heaps, each with the byte budget of the machine, so that
// running out of memory can be reached on purpose. Every block is kept on its
// heap's list, so a fresh machine gives back what the last one left.
#include "pc/machine.h"

#include <cstdlib>

namespace pc::detail {

namespace {

struct alignas(16) Block {
    Block* prev;
    Block* next;
    uint32_t size;
    uint32_t tag;
};

struct Heap {
    uint32_t budget = 0;
    uint32_t used = 0;
    uint32_t tag = 0;
    Block* blocks = nullptr;
};

constexpr uint32_t NEAR_TAG = 0x4E454152, FAR_TAG = 0x46415221;
Heap nearHeap{0, 0, NEAR_TAG, nullptr};
Heap farHeap{0, 0, FAR_TAG, nullptr};

void* take(Heap& h, uint32_t size) {
    cost(COST_HEAP);
    if (size > h.budget - h.used) return nullptr;
    Block* b = static_cast<Block*>(std::malloc(sizeof(Block) + (size ? size : 1)));
    if (!b) return nullptr;
    b->prev = nullptr;
    b->next = h.blocks;
    if (h.blocks) h.blocks->prev = b;
    h.blocks = b;
    b->size = size;
    b->tag = h.tag;
    h.used += size;
    return b + 1;
}

void give(Heap& h, void* p, const char* what) {
    cost(COST_HEAP);
    if (!p) return;
    Block* b = static_cast<Block*>(p) - 1;
    if (b->tag != h.tag) {
        // Not a block of this heap (or given back twice): the real heap would
        // be corrupted now. Stop at once, loudly.
        std::fprintf(stderr, "pc: %s of a block that is not on that heap\n", what);
        std::abort();
    }
    b->tag = 0;
    if (b->prev) b->prev->next = b->next;
    else h.blocks = b->next;
    if (b->next) b->next->prev = b->prev;
    h.used -= b->size;
    std::free(b);
}

void release(Heap& h) {
    while (h.blocks) {
        Block* b = h.blocks;
        h.blocks = b->next;
        b->tag = 0;
        std::free(b);
    }
    h.used = 0;
}

}  // namespace

void resetHeaps(const Config& config) {
    release(nearHeap);
    release(farHeap);
    nearHeap.budget = config.nearHeap;
    farHeap.budget = config.farHeap;
}

}  // namespace pc::detail

namespace pc {

using namespace detail;

void* malloc(size_t size) {
    if (size > 0xFFFFFFFFu) return nullptr;
    return take(nearHeap, uint32_t(size));
}

void free(void* p) { give(nearHeap, p, "free"); }

void* farmalloc(uint32_t size) { return take(farHeap, size); }

void farfree(void* p) { give(farHeap, p, "farfree"); }

uint32_t farcoreleft() { return farHeap.budget - farHeap.used; }

}  // namespace pc
