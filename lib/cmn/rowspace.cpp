#include "rowspace.h"

#include "fatal.h"
#include "mem.h"

int rowspacesize = ROWSPACE_DEFAULT;

namespace {

// A block: [capacity, users, entries...]; offsets below are entry indices into the pool.
constexpr int HEADER = 2;
constexpr int SPLITSURPLUS = 8; // a free block is split only when this much would be left

int32_t *pool = nullptr; // null: no row space
int poolentries = 0;     // the pool's end
bool poolowned = false;  // the pool is our heap block

int32_t entryof(int32_t base, int32_t step, int shift, int i) {
    const int64_t value = static_cast<int64_t>(base) + static_cast<int64_t>(i) * step;
    return static_cast<int32_t>(value >> shift);
}

void format(int32_t *memory, int count) {
    pool = memory;
    poolentries = count;
    pool[0] = count - HEADER;
    pool[1] = 0;
}

// The block holds the entries a request for count of them would get.
bool sameentries(int at, int32_t base, int32_t step, int shift, int count) {
    const int32_t *entries = pool + at + HEADER;
    for (int i = 0; i < count; i++)
        if (entries[i] != entryof(base, step, shift, i)) return false;
    return true;
}

} // namespace

int initrow() {
    if (pool) return 1;
    if (rowspacesize < ROWSPACE_MINIMUM) {
        REPORTERROR("initrow - INSUFFICIENT ROW TABLE SPACE (%d)\nMUST BE AT LEAST 204.\n",
                    rowspacesize);
        return 0;
    }
    auto *memory =
        static_cast<int32_t *>(reservememadr("rowtbl", rowspacesize * 4, defaultheapflags.load()));
    if (!memory) return 0;
    format(memory, rowspacesize);
    poolowned = true;
    return 1;
}

int initrowadr(int32_t *memory, int count) {
    if (!memory || count < ROWSPACE_MINIMUM) {
        REPORTERROR("initrow - INSUFFICIENT ROW TABLE SPACE (%d)\nMUST BE AT LEAST 204.\n", count);
        return 0;
    }
    closerow();
    format(memory, count);
    poolowned = false;
    return 1;
}

void closerow() {
    if (pool && poolowned) releasememadr(pool);
    pool = nullptr;
    poolentries = 0;
    poolowned = false;
}

int rowspaceready() { return pool ? 1 : 0; }

int32_t *getrowtable(int32_t base, int32_t step, int shift, int count) {
    if (!pool) return nullptr;
    if (count < 1) count = 1;
    int freeblock = -1;
    for (int at = 0; at < poolentries; at += pool[at] + HEADER) {
        const int capacity = pool[at];
        if (capacity < count) continue;
        if (pool[at + 1] > 0) {
            if (sameentries(at, base, step, shift, count)) {
                pool[at + 1]++;
                return pool + at + HEADER;
            }
        } else if (freeblock < 0) {
            freeblock = at;
        }
    }
    if (freeblock < 0) return nullptr;
    const int capacity = pool[freeblock];
    if (capacity >= count + SPLITSURPLUS) {
        pool[freeblock] = count;
        const int rest = freeblock + HEADER + count;
        pool[rest] = capacity - count - HEADER;
        pool[rest + 1] = 0;
    }
    pool[freeblock + 1] = 1;
    // Every entry of the block is filled, the surplus too, so that a later request that
    // fits the block can be checked against all the entries it would read.
    int32_t *entries = pool + freeblock + HEADER;
    for (int i = 0; i < pool[freeblock]; i++) entries[i] = entryof(base, step, shift, i);
    return entries;
}

void removewindow(int32_t *table) {
    if (!table) return;
    int at = 0, previous = -1;
    const int wanted = pool ? static_cast<int>(table - pool) - HEADER : -1;
    if (pool && table >= pool + HEADER && table < pool + poolentries)
        while (at < wanted) {
            previous = at;
            at += pool[at] + HEADER;
        }
    if (!pool || at != wanted || pool[at + 1] <= 0)
        FATALERROR("removewindow - ROW SPACE CORRUPTED\n");
    if (--pool[at + 1] > 0) return;
    const int next = at + pool[at] + HEADER;
    if (next < poolentries && pool[next + 1] == 0) pool[at] += pool[next] + HEADER;
    if (previous >= 0 && pool[previous + 1] == 0) pool[previous] += pool[at] + HEADER;
}

int rowspaceentries() { return poolentries; }

const int32_t *rowspacebase() { return pool; }
