// The main heap shared by four threads that reserve, resize and release at once.
#include "fatal.h"
#include "mem.h"
#include "memwalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The bytes of a block are a function of fill alone: byte i holds fill + i, cut to 8 bits. size
// follows what the heap reports after a resize, so a later check never reads past the payload.
struct Owned {
    uint8_t *p;
    int32_t size;
    uint8_t fill;
};

bool filledwith(const uint8_t *p, int32_t size, uint8_t fill) {
    for (int32_t i = 0; i < size; i++)
        if (p[i] != static_cast<uint8_t>(fill + i)) return false;
    return true;
}

// The pattern runs on the absolute index i, so filling from the old size onward continues the
// bytes already there and one filledwith call covers the whole block.
void fillblock(uint8_t *p, int32_t from, int32_t size, uint8_t fill) {
    for (int32_t i = from; i < size; i++) p[i] = static_cast<uint8_t>(fill + i);
}

// One thread's share: its own blocks, checked whenever it touches them.
void worker(int id, int steps, std::atomic<int> &errors) {
    static const char *const owners[] = {"cmn\\file", "cmn\\queue", "cmn\\archive", "cmn\\pack"};
    fatalfile = {owners[id], 100 + id};
    const std::string name = "thread" + std::to_string(id);
    std::mt19937 rng(0xA11C0 + static_cast<uint32_t>(id));
    std::vector<Owned> live;
    // Failures are counted instead of asserted, so the thread goes on; the test compares the sum
    // with 0 after the joins.
    auto fail = [&] { errors.fetch_add(1); };
    for (int step = 0; step < steps; step++) {
        const uint32_t r = rng() % 100;
        // An empty list forces a reserve, which keeps the modulo by live.size() below from
        // dividing by zero. At 200 live blocks the draws 0 to 44 fall through to the release
        // branch.
        if (live.empty() || (r < 45 && live.size() < 200)) {
            const int32_t size = rng() % 20 == 0 ? static_cast<int32_t>(rng() % 16384)
                                                 : static_cast<int32_t>(rng() % 600);
            uint32_t flags = (rng() % 2) ? 1 : 0; // heap 1 is the main heap too
            if (rng() % 4 == 0) flags |= MEM_TOP;
            if (rng() % 50 == 0) flags |= MEM_LARGEST;
            auto *p = static_cast<uint8_t *>(
                reservememadr(rng() % 2 ? name.c_str() : nullptr, size, flags));
            if (!p) {
                fail();
                continue;
            }
            const auto fill = static_cast<uint8_t>(rng());
            fillblock(p, 0, size, fill);
            live.push_back({p, size, fill});
        } else if (r < 80) {
            const size_t i = rng() % live.size();
            if (!filledwith(live[i].p, live[i].size, live[i].fill) || releasememadr(live[i].p) != 1)
                fail();
            live[i] = live.back();
            live.pop_back();
        } else if (r < 95) {
            Owned &o = live[rng() % live.size()];
            const auto asked = static_cast<int32_t>(rng() % 1200);
            // A resize has to stay in place: a different address, or null, counts as an error.
            if (resize(o.p, asked) != o.p) {
                fail();
                continue;
            }
            const int32_t size = memblocksize(o.p);
            if (!filledwith(o.p, std::min(size, o.size), o.fill)) fail();
            // A shrink always fits; a growth stops at the next block in use.
            if (asked <= o.size ? size != asked : size < o.size || size > asked) fail();
            // After a growth from 100 to 160 this writes bytes 100 to 159; after a shrink the
            // range is empty.
            fillblock(o.p, std::min(size, o.size), size, o.fill);
            o.size = size;
        } else {
            if (maxfreemem() <= 0) fail();
            if (id == 0 && validatemem(0) != 1) fail();
        }
    }
    // Draining the list is what lets the test expect the largest free block to return to its
    // starting size.
    for (const Owned &o : live)
        if (!filledwith(o.p, o.size, o.fill) || releasememadr(o.p) != 1) fail();
}

} // namespace

TEST(HeapThreads, FourThreadsShareTheMainHeap) {
    initram();
    ASSERT_EQ(ramheapexists(), 1);
    HEAP *ram = heaptable[0].load();
    // Taken before the threads start, as the figure for the untouched heap.
    const int32_t largest = maxfreemem();
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; id++) threads.emplace_back(worker, id, 20000, std::ref(errors));
    for (auto &t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_EQ(memtest::checkheap(ram), "");
    EXPECT_EQ(validateallmem(), 1);
    EXPECT_EQ(maxfreemem(), largest); // everything merged back
}
