// Stand-in for the memory manager until its heaps exist: blocks come from the C library,
// with a small header that keeps the size, flags and name.
#include "mem.h"

#include "plathost.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

uint32_t defaultheapflags = 0;
static std::atomic<int> ramready{0};

namespace {
struct StandInBlock {
    int32_t size;
    uint32_t flags;
    char name[32];
    uint64_t pad;
};
static_assert(sizeof(StandInBlock) % 16 == 0);

StandInBlock *header(const void *payload) {
    return reinterpret_cast<StandInBlock *>(const_cast<char *>(static_cast<const char *>(payload))) - 1;
}
} // namespace

void initram() { ramready.store(1); }
int ramheapexists() { return ramready.load(); }

void *reservememadr(const char *name, int32_t size, uint32_t flags) {
    if (size < 0) return nullptr;
    auto *b = static_cast<StandInBlock *>(std::calloc(1, sizeof(StandInBlock) + static_cast<size_t>(size < 8 ? 8 : size)));
    if (!b) return nullptr;
    b->size = size;
    b->flags = flags;
    if (name) std::strncpy(b->name, name, sizeof b->name - 1);
    return b + 1;
}

void *reservememstd(int32_t size) { return reservememadr(nullptr, size, defaultheapflags); }

int releasememadr(void *payload) {
    if (!payload) return 0;
    std::free(header(payload));
    return 1;
}

int releasememstd(void *payload) { return releasememadr(payload); }

void *resize(void *payload, int32_t newsize) {
    if (payload && newsize >= 0 && newsize <= header(payload)->size) header(payload)->size = newsize;
    return payload;
}

int32_t memblocksize(const void *payload) { return header(payload)->size; }
const char *memblockname(const void *payload) { return header(payload)->name[0] ? header(payload)->name : nullptr; }
uint32_t memblockflags(const void *payload) { return header(payload)->flags; }
int32_t maxfreemem() { return 16 * 1024 * 1024; }

uint64_t memoryreport() {
    uint64_t physical = 0, pagefile = 0;
    return plat_memstatus(&physical, &pagefile) ? pagefile : 0;
}
