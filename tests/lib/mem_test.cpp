// The heaps: layout, best fit and splitting, merging, resizing, guard words, dumps, pages,
// and a seeded model run that checks every rule of the heap after each step.
#include "crc.h"
#include "fatal.h"
#include "mem.h"
#include "memwalk.h"
#include "winmem.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using memtest::blockneed;
using memtest::checkheap;
using memtest::extent;
using memtest::HeapView;
using memtest::offsetof_;

namespace {

// fatalreports off for a scope: library failures log and return.
struct QuietReports {
    // The exchange saves the earlier setting and clears it in one step. The flag is shared by the
    // whole process, so the destructor has to put it back before a test that expects a fatal
    // report to end the process.
    int old = fatalreports.exchange(0);
    ~QuietReports() { fatalreports.store(old); }
};

// A heap of its own over a test-owned buffer.
struct TestHeap {
    // The order of these members matters: they are initialised as declared, so memory already has
    // its length when addheap is given its address. space takes addheap's result, which is the
    // size of the one free block, or 0 when the heap was refused.
    int num;
    std::vector<uint8_t> memory;
    int32_t space;
    TestHeap(int n, uint32_t length, int alignment = 4, int names = 1, const char *name = "TEST")
        : num(n), memory(length),
          space(addheap(n, name, memory.data(), length, alignment, 16, 1, 1, names, 1)) {}
    // The destructor body runs before the members are destroyed, so the heap leaves the table
    // while its buffer still exists.
    ~TestHeap() { removeheap(num); }
    HEAP *h() const { return heaptable[num].load(); }
    // The heap number travels in the low bits of the request flags, so the number alone is a plain
    // request to this heap.
    uint32_t flags() const { return static_cast<uint32_t>(num); }
    // Named blocks of the given sizes, in address order in a fresh heap.
    template <size_t N>
    std::array<void *, N> reserve(const std::pair<const char *, int32_t> (&list)[N]) const {
        // A failed reservation is reported but does not stop the loop; its entry stays null.
        std::array<void *, N> blocks{};
        for (size_t i = 0; i < N; i++) {
            blocks[i] = reservememadr(list[i].first, list[i].second, flags());
            EXPECT_NE(blocks[i], nullptr) << list[i].first;
        }
        return blocks;
    }
    // The heap's one free block before anything is reserved.
    MEMBLOCK *firstspace() const { return memheapblock(h(), memheapblock(h(), h()->first)->next); }
};

MEMBLOCK *header(void *p) { return memblockheader(p); }
// next is an offset from the heap's start and not a pointer, so it goes through memheapblock to
// become an address.
MEMBLOCK *after(const HEAP *h, const MEMBLOCK *b) { return memheapblock(h, b->next); }

} // namespace

TEST(HeapLayout, OneFreeBlockBetweenLowAndHigh) {
    TestHeap t(2, 4096);
    ASSERT_GT(t.space, 0);
    HEAP *h = t.h();
    HeapView v;
    ASSERT_EQ(checkheap(h, v), "");
    // The three blocks are LOW, the free block and HIGH, in address order. A block's payload
    // begins one header after it, which is why the accessors below are given v.blocks[2] + 1.
    ASSERT_EQ(v.blocks.size(), 3u);
    EXPECT_STREQ(h->name, "TEST");
    EXPECT_STREQ(memblockname(h), "TEST LOW");
    EXPECT_STREQ(memblockname(v.blocks[2] + 1), "TEST HIGH");
    EXPECT_EQ(memblockflags(h), MEM_BOUNDARY | MEM_NAMED | MEM_GUARD | MEM_OWNER);
    EXPECT_EQ(memblockflags(v.blocks[2] + 1),
              MEM_BOUNDARY | MEM_TOP | MEM_NAMED | MEM_GUARD | MEM_OWNER);
    // The free block follows the record, the LOW trailer and the LOW name; HIGH keeps room
    // for its header, trailer and name at the end of the range.
    const int64_t freestart = (16 + static_cast<int64_t>(sizeof(HEAP)) + 16 + 9 + 3) / 4 * 4;
    EXPECT_EQ(offsetof_(h, v.blocks[1]), freestart);
    EXPECT_EQ(v.blocks[1]->size, t.space);
    // A block's size leaves out its own 16-byte header, so the free size is the distance from its
    // start to HIGH, less 16.
    EXPECT_EQ(t.space, static_cast<int32_t>(h->last - freestart - 16));
    // HIGH needs 16 bytes of header, 16 of trailer and 10 for "TEST HIGH" with its terminator, 42
    // in all. The two checks below then put last between 4051 and 4054, and 4052 is the one
    // multiple of 4 there: HIGH sits as far up as it can.
    const int64_t highneed = 16 + 16 + 10;
    EXPECT_LE(h->last + highneed, 4096);
    EXPECT_GT(h->last + highneed + 4, 4096);
    EXPECT_EQ(h->alignment, 4);
    EXPECT_EQ(h->extrabytes, 16);
    EXPECT_NE(h->lock, nullptr);
}

TEST(HeapLayout, LongHeapNameFitsBeforeTheFreeBlock) {
    TestHeap t(2, 4096, 4, 1, "ABCDEFG");
    ASSERT_GT(t.space, 0);
    // Take the whole free block and fill it: the LOW name must lie outside it.
    void *p = reservememadr(nullptr, t.space - 16, t.flags());
    ASSERT_NE(p, nullptr);
    // The request left exactly 16 bytes for the trailer and had no name, so it took the free block
    // whole. "ABCDEFG LOW" needs 12 bytes against 9 for "TEST LOW"; if the free block had been
    // placed for the shorter name, this fill would overwrite the end of the longer one.
    std::memset(p, 0xFF, static_cast<size_t>(t.space - 16));
    EXPECT_STREQ(memblockname(t.h()), "ABCDEFG LOW");
    EXPECT_EQ(checkheap(t.h()), "");
    EXPECT_EQ(validatemem(t.flags()), 1);
}

TEST(HeapLayout, RefusesBadRequests) {
    QuietReports quiet;
    std::vector<uint8_t> memory(4096);
    // Heap 3 is occupied for the length of the test so that the "in use" case has something to
    // collide with.
    TestHeap taken(3, 4096);
    struct Case {
        const char *what;
        int num;
        uint32_t length;
        int alignment;
        int extrabytes;
    } cases[] = {
        {"heap number past the table", MEM_HEAPS, 4096, 4, 16},
        {"negative heap number", -1, 4096, 4, 16},
        {"heap number in use", 3, 4096, 4, 16},
        {"alignment 2", 4, 4096, 2, 16},
        {"alignment 32", 4, 4096, 32, 16},
        {"negative extra bytes", 4, 4096, 4, -1},
        {"range too small for LOW, a block and HIGH", 4, static_cast<uint32_t>(sizeof(HEAP)) + 80,
         4, 16},
        {"range longer than the size field", 4, 0x80000000u, 4, 16},
    };
    // The last case claims 0x80000000 bytes, one more than a signed 32-bit size can hold, over a
    // buffer of 4096. The refusal therefore has to come before anything is written near the end of
    // the range.
    for (const Case &c : cases) {
        // The table may be read only for numbers inside it, hence the range test here and again
        // after the call. For heap 3 the saved entry is the existing heap, which a refused request
        // must leave in place.
        HEAP *before = c.num >= 0 && c.num < MEM_HEAPS ? heaptable[c.num].load() : nullptr;
        EXPECT_EQ(
            addheap(c.num, "BAD", memory.data(), c.length, c.alignment, c.extrabytes, 1, 1, 1, 1),
            0)
            << c.what;
        if (c.num >= 0 && c.num < MEM_HEAPS) {
            EXPECT_EQ(heaptable[c.num].load(), before) << c.what;
        }
    }
    // Slot 4 is still empty because the requests for it were refused, so there is nothing to
    // remove.
    EXPECT_EQ(removeheap(4), 0);
    EXPECT_EQ(removeheap(MEM_HEAPS), 0);
}

TEST(HeapTable, MainHeapAliasAndFreeSlots) {
    initram();
    ASSERT_EQ(ramheapexists(), 1);
    HEAP *ram = heaptable[0].load();
    EXPECT_EQ(heaptable[1].load(), ram);
    EXPECT_STREQ(ram->name, "RAM");
    EXPECT_EQ(ram->alignment, 16);
    EXPECT_EQ(ram->extrabytes, 16);
    EXPECT_EQ(ram->flags, MEM_NAMED | MEM_GUARD | MEM_OWNER);
    EXPECT_NE(ram->lock, nullptr);
    // Up to 16 bytes of the range may be missing from the recorded length.
    EXPECT_GE(ram->length, static_cast<uint32_t>(MEM_RAMHEAPSIZE) - 16);
    initram(); // a second call keeps the heap
    EXPECT_EQ(heaptable[0].load(), ram);

    // Heap number 1 lands in the main heap; payloads are 16-byte aligned there.
    void *p = reservememadr("alias", 24, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_GE(static_cast<uint8_t *>(p), ram->base);
    EXPECT_LT(static_cast<uint8_t *>(p), ram->base + ram->length);
    EXPECT_EQ(memblockflags(p) & MEM_HEAPMASK, 1u);
    // The short form of the call gives a block in heap 0 without a name, where the request above
    // kept the number 1 it was made with, although both entries lead to the same heap.
    void *q = reservememstd(5);
    EXPECT_EQ(memblockflags(q) & MEM_HEAPMASK, 0u);
    EXPECT_EQ(memblockname(q), nullptr);
    EXPECT_EQ(releasememadr(p), 1);
    EXPECT_EQ(releasememstd(q), 1);
    EXPECT_EQ(checkheap(ram), "");

    // Fill every free slot, then give them back.
    EXPECT_EQ(freeheapslot(), 2);
    // Growing the outer vector moves the inner ones, and a moved vector keeps its buffer, so the
    // addresses already given to addheap stay valid.
    std::vector<std::vector<uint8_t>> memory;
    for (int n = 2; n < MEM_HEAPS; n++) {
        memory.emplace_back(1024);
        ASSERT_GT(addheap(freeheapslot(), "SLOT", memory.back().data(), 1024, 4, 16, 1, 1, 1, 0), 0)
            << n;
    }
    // With the table full the answer is MEM_HEAPS, one past the last valid number, and not a
    // negative value.
    EXPECT_EQ(freeheapslot(), MEM_HEAPS);
    // The last argument of addheap was 0 for these heaps, so they carry no lock.
    EXPECT_EQ(heaptable[MEM_HEAPS - 1].load()->lock, nullptr);
    for (int n = 2; n < MEM_HEAPS; n++) EXPECT_EQ(removeheap(n), 1);
    EXPECT_EQ(freeheapslot(), 2);
    EXPECT_EQ(validateallmem(), 1);
}

TEST(Reserve, SmallSizesTakeEightBytesButKeepTheirSize) {
    TestHeap t(2, 8192);
    for (int32_t size = 0; size <= 9; size++) {
        for (const char *name : {static_cast<const char *>(nullptr), "abc"}) {
            void *p = reservememadr(name, size, t.flags());
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(memblocksize(p), size);
            // A payload below 8 bytes still takes 8; the 16-byte trailer and the 4 bytes of "abc"
            // with its terminator come on top, rounded up to 4. Size 5 with the name gives 8 + 16
            // + 4 = 28 and an extent of 44; size 9 without a name gives 25, rounded to 28, and
            // also 44.
            const int64_t room = std::max(size, 8) + 16 + (name ? 4 : 0);
            EXPECT_EQ(extent(t.h(), header(p)), 16 + (room + 3) / 4 * 4) << size;
            std::memset(p, 0xAB, static_cast<size_t>(size));
        }
    }
    EXPECT_EQ(checkheap(t.h()), "");
    EXPECT_EQ(validatemem(t.flags()), 1);
}

// A free block more than 64 bytes larger than the need is split; top placement takes the
// top end. The heap's one free block is the chosen one, so the numbers are exact.
TEST(Reserve, SplitThresholdAndTopPlacement) {
    // spare is how much larger the free block is than the need. At alignment 4 the sizes move in
    // steps of 4, so 64 and 68 are the two values on either side of the threshold.
    struct Case {
        int32_t spare;
        uint32_t flags;
        bool split;
    } cases[] = {{64, 0, false},
                 {68, 0, true},
                 {64, MEM_TOP, false},
                 {68, MEM_TOP, true},
                 {200, MEM_TOP, true}};
    const uint32_t defaults = defaultheapflags.load();
    for (const Case &c : cases) {
        TestHeap t(2, 4096);
        // maxfreemem takes no heap number and answers for the default heap, so the default is
        // pointed at this one while the cases run.
        defaultheapflags.store(t.flags());
        MEMBLOCK *space = t.firstspace();
        // Kept as offsets before the reservation, since placing the block rewrites the headers
        // these values come from.
        const uint32_t spaceat = offsetof_(t.h(), space), highat = t.h()->last;
        const int32_t need = t.space - c.spare;
        // Without a name the need is the payload plus the 16-byte trailer, so asking for need - 16
        // leaves exactly c.spare bytes over.
        void *p = reservememadr(nullptr, need - 16, t.flags() | c.flags);
        ASSERT_NE(p, nullptr);
        MEMBLOCK *b = header(p);
        HeapView v;
        ASSERT_EQ(checkheap(t.h(), v), "") << c.spare;
        if (!c.split) {
            EXPECT_EQ(offsetof_(t.h(), b), spaceat);
            EXPECT_EQ(b->next, highat);
            EXPECT_TRUE(v.freelist.empty());
            EXPECT_EQ(maxfreemem(), 0); // the empty list's largest is the head sentinel
        } else if (c.flags & MEM_TOP) {
            EXPECT_EQ(b->next, highat);
            // The remainder keeps the low end and the new block starts c.spare bytes further up.
            // With 200 to spare, the free block spans 200 bytes, 16 of them its header, which
            // leaves the size of 184 checked below.
            EXPECT_EQ(offsetof_(t.h(), b), spaceat + static_cast<uint32_t>(t.space - need));
            ASSERT_EQ(v.freelist.size(), 1u);
            EXPECT_EQ(offsetof_(t.h(), v.freelist[0]), spaceat);
            EXPECT_EQ(v.freelist[0]->size, c.spare - 16);
            EXPECT_EQ(maxfreemem(), c.spare - 16);
        } else {
            EXPECT_EQ(offsetof_(t.h(), b), spaceat);
            EXPECT_EQ(extent(t.h(), b), 16 + need);
            ASSERT_EQ(v.freelist.size(), 1u);
            // Placed at the low end, the block keeps the old start, and the remainder gets a new
            // header directly behind it.
            EXPECT_EQ(v.freelist[0], after(t.h(), b));
            EXPECT_EQ(v.freelist[0]->size, c.spare - 16);
        }
        EXPECT_EQ(memblockflags(p) & MEM_TOP, c.flags & MEM_TOP);
        EXPECT_EQ(releasememadr(p), 1);
        ASSERT_EQ(checkheap(t.h(), v), "");
        ASSERT_EQ(v.freelist.size(), 1u);
        // Whether or not the block was split, its release has to restore the single free block at
        // its original size.
        EXPECT_EQ(v.freelist[0]->size, t.space);
    }
    defaultheapflags.store(defaults);
}

TEST(Reserve, BestFitLargestAndNoRoom) {
    TestHeap t(2, 8192);
    // g1 and g2 stay in use so that the holes left by a and c cannot merge with each other or with
    // the rest of the heap.
    auto [a, g1, c, g2] = t.reserve({{"a", 200}, {"g1", 8}, {"c", 1000}, {"g2", 8}});
    MEMBLOCK *ahdr = header(a), *chdr = header(c);
    releasememadr(a);
    releasememadr(c);
    HeapView before;
    ASSERT_EQ(checkheap(t.h(), before), "");
    ASSERT_EQ(before.freelist.size(), 3u);
    EXPECT_EQ(before.freelist[0], ahdr); // ascending: a's hole, c's hole, the rest
    EXPECT_EQ(before.freelist[1], chdr);

    // The need is 100 + 16 + 4 = 120. The hole left by a has 220 bytes (200 + 16 + 2, rounded up
    // to 4), and the other two free blocks are larger.
    void *fit = reservememadr("fit", 100, t.flags());
    EXPECT_EQ(header(fit), ahdr); // the smallest block that holds it
    // 300 + 16 + 4 = 320 is more than what is left of the first hole, so the next larger one is
    // used, which is c's.
    void *mid = reservememadr("mid", 300, t.flags());
    EXPECT_EQ(header(mid), chdr);
    void *big = reservememadr("big", 100, t.flags() | MEM_LARGEST);
    EXPECT_EQ(header(big), before.freelist[2]); // the largest, though a smaller one fits
    releasememadr(fit);
    releasememadr(mid);
    releasememadr(big);

    // No block large enough, with or without the largest flag: null, heap unchanged.
    HeapView same;
    // A new snapshot is needed here: the three reservations and their releases have rewritten free
    // headers since the first one.
    ASSERT_EQ(checkheap(t.h(), before), "");
    for (uint32_t flags :
         {0u, static_cast<uint32_t>(MEM_LARGEST), static_cast<uint32_t>(MEM_LARGEST | MEM_TOP)}) {
        EXPECT_EQ(reservememadr("huge", 1 << 20, t.flags() | flags), nullptr);
        // Size - 15 plus the 16-byte trailer is one byte more than the largest free block holds,
        // the tightest request that must fail.
        EXPECT_EQ(reservememadr(nullptr, before.freelist.back()->size - 15, t.flags() | flags),
                  nullptr);
        ASSERT_EQ(checkheap(t.h(), same), "");
        EXPECT_EQ(same.blocks, before.blocks);
        EXPECT_EQ(same.freelist, before.freelist);
    }
    // Adding the trailer to INT32_MAX goes past the range of a signed 32-bit size, so the need has
    // to be worked out wider than that for this to return null.
    EXPECT_EQ(reservememadr(nullptr, INT32_MAX, t.flags()), nullptr);
}

TEST(Reserve, NamesAndFlags) {
    TestHeap named(2, 4096);
    TestHeap plain(3, 4096, 4, 0);
    // The trailer bits a named block gets in a heap built with names, guard words and owners. A
    // block without a name lacks MEM_NAMED but keeps the other two.
    const uint32_t kept = MEM_NAMED | MEM_GUARD | MEM_OWNER;
    struct Case {
        const TestHeap *t;
        const char *name;
        uint32_t request;
        uint32_t flags;     // block flags beside the heap number
        const char *stored; // memblockname
    } cases[] = {
        {&named, "replay", 0, kept, "replay"},
        {&named, nullptr, 0, MEM_GUARD | MEM_OWNER, nullptr},
        {&named, "", 0, kept, ""},
        {&plain, "replay", 0, MEM_GUARD | MEM_OWNER, nullptr},
        // The caller's trailer bits yield to the heap's; free and boundary bits are never taken.
        {&plain, nullptr, MEM_NAMED | MEM_FREE | MEM_BOUNDARY, MEM_GUARD | MEM_OWNER, nullptr},
        {&named, "x", MEM_CLEARWORD | 0x1000 | MEM_TOP, kept | MEM_CLEARWORD | 0x1000 | MEM_TOP,
         "x"},
    };
    for (const Case &c : cases) {
        void *p = reservememadr(c.name, 40, c.t->flags() | c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(memblockflags(p), c.flags | c.t->flags()) << (c.name ? c.name : "(none)");
        if (c.stored) {
            EXPECT_STREQ(memblockname(p), c.stored);
        } else {
            EXPECT_EQ(memblockname(p), nullptr);
        }
        // An empty name is not the same as none: "" still stores its terminator. For 40 bytes the
        // need is 40 + 16 + 1 = 57, rounded to 60, against 56 with no name.
        EXPECT_EQ(extent(c.t->h(), header(p)), 16 + blockneed(c.t->h(), 40, c.stored));
        if (c.request & MEM_CLEARWORD) {
            EXPECT_EQ(memtest::trailerword(p, 3), 0u);
        }
        // Stored with the low byte first, the word reads B, E, N, D in memory.
        EXPECT_EQ(memtest::trailerword(p, 0), 0x444E4542u); // "BEND"
        EXPECT_EQ(checkheap(c.t->h()), "");
    }
}

TEST(Release, MergesWithBothNeighbours) {
    TestHeap t(2, 4096);
    auto [a, b, c, d] = t.reserve({{"a", 40}, {"b", 50}, {"c", 60}, {"d", 70}});
    // Offsets are noted before the releases, because merging removes the headers of b and c from
    // the chain.
    const uint32_t aat = offsetof_(t.h(), header(a)), dat = offsetof_(t.h(), header(d));
    EXPECT_EQ(releasememadr(a), 1);
    EXPECT_EQ(releasememadr(c), 1);
    HeapView v;
    ASSERT_EQ(checkheap(t.h(), v), "");
    EXPECT_EQ(v.freelist.size(), 3u);
    EXPECT_EQ(releasememadr(b), 1); // between two free blocks
    ASSERT_EQ(checkheap(t.h(), v), "");
    ASSERT_EQ(v.freelist.size(), 2u);
    // The merged block keeps a's header. The extents are 76 for a, 84 for b and 96 for c, together
    // 256, so the size becomes 240 once the one remaining header is taken off.
    MEMBLOCK *merged = memheapblock(t.h(), aat);
    EXPECT_EQ(merged->flags & MEM_FREE, static_cast<uint32_t>(MEM_FREE));
    EXPECT_EQ(merged->next, dat);
    EXPECT_EQ(merged->size, static_cast<int32_t>(dat - aat - 16));
    // d lies between the merged block and the rest of the heap, so this release joins on both
    // sides again and leaves one block.
    EXPECT_EQ(releasememadr(d), 1);
    ASSERT_EQ(checkheap(t.h(), v), "");
    ASSERT_EQ(v.freelist.size(), 1u);
    EXPECT_EQ(v.freelist[0]->size, t.space);
}

TEST(Release, RefusesAddressesThatAreNotBlocksInUse) {
    TestHeap t(2, 4096);
    auto [alone, keep1, a, b, keep2] =
        t.reserve({{"alone", 40}, {"keep1", 40}, {"a", 40}, {"b", 40}, {"keep2", 40}});
    releasememadr(alone); // a free block of its own
    releasememadr(a);
    releasememadr(b); // merged into a's free block: its header is gone
    // The need is 100 + 16 + 5 = 121, rounded to 124. The hole of alone has 64 bytes and the
    // merged hole of a and b has 136, so live lands where a was. That is why a is missing from the
    // cases below: its address is valid again. The old address of b now lies 76 bytes inside
    // live's payload.
    void *live = reservememadr("live", 100, t.flags());
    int local = 0;
    void *outside = std::malloc(64);
    HeapView before;
    ASSERT_EQ(checkheap(t.h(), before), "");
    struct Case {
        const char *what;
        void *address;
    } cases[] = {
        {"double free", alone},
        {"double free of a merged block", b},
        {"middle of a payload", static_cast<uint8_t *>(live) + 16},
        {"unaligned address", static_cast<uint8_t *>(live) + 1},
        {"stack address", &local},
        {"C library block", outside},
        {"heap record (LOW)", t.h()},
        {"HIGH block", memheapblock(t.h(), t.h()->last) + 1},
        {"payload of the free block", before.freelist.back() + 1},
    };
    for (const Case &k : cases) {
        ::testing::internal::CaptureStderr();
        // No QuietReports is in force here: a refused address is logged and the call returns,
        // where a bad size ends the process while fatalreports is 1.
        EXPECT_EQ(releasememadr(k.address), 0) << k.what;
        EXPECT_EQ(resize(k.address, 8), nullptr) << k.what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("releasememadr - "), std::string::npos) << k.what;
        EXPECT_NE(log.find("IS NOT A BLOCK IN USE"), std::string::npos) << k.what;
        HeapView after;
        ASSERT_EQ(checkheap(t.h(), after), "") << k.what;
        // The snapshots hold block addresses, so equality means that no block was split, merged or
        // moved by the refused calls.
        EXPECT_EQ(after.blocks, before.blocks) << k.what;
        EXPECT_EQ(after.freelist, before.freelist) << k.what;
    }
    // Null is refused by the return value too; it stands outside the loop because the loop also
    // demands a log line.
    EXPECT_EQ(releasememadr(nullptr), 0);
    std::free(outside);
    EXPECT_EQ(releasememadr(live), 1);
    EXPECT_EQ(releasememadr(keep1), 1);
    EXPECT_EQ(releasememadr(keep2), 1);
}

TEST(CheckedSize, AnswersOnlyForBlocksInUse) {
    TestHeap t(2, 4096);
    auto [gone, live, other] = t.reserve({{"gone", 40}, {"live", 100}, {"other", 30}});
    releasememadr(gone);
    int local = 0;
    HeapView view;
    ASSERT_EQ(checkheap(t.h(), view), "");
    auto *p = static_cast<uint8_t *>(live);
    // Where the bytes in front of an address are not a block header, memblocksize reads
    // garbage; the checked accessors answer from the heap's own records.
    const struct {
        const char *what;
        const void *address;
        // The two answers differ in strictness: the size is given only for the exact start of a
        // payload in use, while the held count runs from any address inside a payload to its end,
        // so p + 30 of 100 gives 70. A held count of 0 means an address in a heap with no payload
        // behind it, and -1 one outside the heaps.
        int32_t size; // checkedblocksize
        int64_t held; // memheldbytes
    } cases[] = {
        {"payload", live, 100, 100},
        {"inside a payload", p + 30, -1, 70},
        {"last byte", p + 99, -1, 1},
        {"just past the payload", p + 100, -1, 0},
        {"another payload", other, 30, 30},
        {"freed block", gone, -1, 0},
        {"free space", view.freelist.back() + 1, -1, 0},
        {"heap record (LOW)", t.h(), -1, 0},
        {"HIGH block", memheapblock(t.h(), t.h()->last) + 1, -1, 0},
        {"header of a block", p - 8, -1, 0},
        {"stack address", &local, -1, -1},
        {"null", nullptr, -1, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkedblocksize(c.address), c.size) << c.what;
        EXPECT_EQ(memheldbytes(c.address), c.held) << c.what;
        // memheldsize folds the -1 for an unknown address into 0, so it cannot tell the two cases
        // apart.
        EXPECT_EQ(memheldsize(c.address), c.held < 0 ? 0 : c.held) << c.what;
    }
    releasememadr(live);
    releasememadr(other);
}

TEST(Resize, GrowsInPlaceAndGivesBackSpare) {
    TestHeap t(2, 4096);
    HEAP *h = t.h();
    auto [a, b, c] = t.reserve({{"grow", 20}, {"b", 300}, {"c", 20}});
    for (int i = 0; i < 20; i++) static_cast<uint8_t *>(a)[i] = static_cast<uint8_t>(i + 1);
    const uint32_t cat = offsetof_(h, header(c));
    // Freeing b gives a something to grow into; c stays in use behind it and marks the limit.
    releasememadr(b);

    // -1 takes the following free block; room stays for the trailer and the name.
    EXPECT_EQ(resize(a, -1), a);
    // The extents are 60 for a and 336 for the freed b, so the room behind a's header is 396 - 16
    // = 380. Less the trailer and the 5 bytes of "grow", the payload can reach 359 bytes.
    const int32_t room = static_cast<int32_t>(cat - offsetof_(h, header(a)) - 16);
    EXPECT_EQ(memblocksize(a), room - 16 - 5);
    EXPECT_EQ(header(a)->next, cat);
    EXPECT_STREQ(memblockname(a), "grow");
    for (int i = 0; i < 20; i++) EXPECT_EQ(static_cast<uint8_t *>(a)[i], i + 1);
    // Writing the new payload up to its last byte would damage the trailer or the name if the
    // reported size were too large, and the checks below would show it.
    std::memset(static_cast<uint8_t *>(a) + 20, 0x77, static_cast<size_t>(memblocksize(a) - 20));
    ASSERT_EQ(checkheap(h), "");
    EXPECT_EQ(validatemem(t.flags()), 1);

    // Shrinking by more than 64 spare bytes gives the rest back as a free block.
    EXPECT_EQ(resize(a, 10), a);
    EXPECT_EQ(memblocksize(a), 10);
    EXPECT_EQ(extent(h, header(a)), 16 + blockneed(h, 10, "grow"));
    // The need for 10 bytes is 10 + 16 + 5 = 31, rounded to 32. Of the 380 bytes 348 are left
    // over, so a free block starts here and reaches up to c.
    MEMBLOCK *rest = after(h, header(a));
    EXPECT_TRUE(rest->flags & MEM_FREE);
    EXPECT_EQ(rest->next, cat);
    EXPECT_STREQ(memblockname(a), "grow");
    for (int i = 0; i < 10; i++) EXPECT_EQ(static_cast<uint8_t *>(a)[i], i + 1);
    ASSERT_EQ(checkheap(h), "");

    // A shrink with 64 or fewer spare bytes keeps them; sizes below 8 count as 8.
    const int64_t extentnow = extent(h, header(a));
    // Sizes 10, 3 and 0 come to the same need: 3 and 0 count as 8, and 8 + 16 + 5 = 29 also rounds
    // to 32. The block's end therefore stays put while the recorded size follows the request.
    EXPECT_EQ(resize(a, 3), a);
    EXPECT_EQ(memblocksize(a), 3);
    EXPECT_EQ(extent(h, header(a)), extentnow);
    EXPECT_EQ(resize(a, 0), a);
    EXPECT_EQ(memblocksize(a), 0);
    ASSERT_EQ(checkheap(h), "");

    // Growing past the limit stops at the limit, the name still fits.
    EXPECT_EQ(resize(a, INT32_MAX), a);
    EXPECT_EQ(memblocksize(a), room - 16 - 5);
    EXPECT_STREQ(memblockname(a), "grow");
    EXPECT_EQ(resize(c, INT32_MAX), c); // up to the HIGH block
    EXPECT_STREQ(memblockname(c), "c");
    ASSERT_EQ(checkheap(h), "");
    EXPECT_EQ(validatemem(t.flags()), 1);

    QuietReports quiet;
    // Only -1 has a special meaning among the negative sizes. Any other is refused, and the block
    // must keep its size.
    EXPECT_EQ(resize(a, -2), nullptr);
    EXPECT_EQ(memblocksize(a), room - 16 - 5);
}

TEST(Failures, NegativeSizesAndMissingHeaps) {
    TestHeap t(2, 4096);
    {
        QuietReports quiet;
        ::testing::internal::CaptureStderr();
        // With reports off, a bad size and a heap number with no heap behind it log their message
        // and return null, so both can be checked in this process.
        EXPECT_EQ(reservememadr("neg", -1, t.flags()), nullptr);
        EXPECT_EQ(reservememadr("noheap", 8, 9), nullptr);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("reservememadr - BAD SIZE VALUE -1"), std::string::npos) << log;
        EXPECT_NE(log.find("reservememadr - NO HEAP 9"), std::string::npos) << log;
    }
    EXPECT_EQ(checkheap(t.h()), "");
    void *p = reservememadr("p", 8, t.flags());
    // The death checks depend on reports being on again, which the end of the scope above has seen
    // to.
    ASSERT_EQ(fatalreports.load(), 1);
    // The statement of a death test runs in a child process, so the heap here is untouched by it
    // and p can be used for the next one.
    EXPECT_DEATH(reservememadr("neg", -5, t.flags()), "reservememadr - BAD SIZE VALUE -5");
    EXPECT_DEATH(resize(p, -7), "resize - BAD RESIZE VALUE -7");
}

TEST(Validate, ReportsAnOverrunIntoTheGuardWord) {
    TestHeap t(2, 4096);
    void *before = reservememadr("before", 16, t.flags());
    uint8_t *victim = static_cast<uint8_t *>(reservememadr("victim", 10, t.flags()));
    ASSERT_TRUE(before && victim);
    EXPECT_EQ(validatemem(t.flags()), 1);
    // The guard word starts right after the 10 requested bytes, not after rounding, so an overrun
    // of a single byte already changes it: its first letter B becomes X, and the log shows 'XEND'.
    memtest::rawcopy(victim + 10, "X", 1); // one byte past the payload
    EXPECT_EQ(checkblocksentinel(header(victim)), 0);
    // The neighbour has a guard word of its own, so the damage is pinned to one block.
    EXPECT_EQ(checkblocksentinel(header(before)), 1);
    {
        QuietReports quiet;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(validatemem(t.flags()), 0);
        EXPECT_EQ(validateallmem(), 0);
        const std::string log = ::testing::internal::GetCapturedStderr();
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "BLOCK 'victim' ADR 0x%lx, LENGTH 10\nSentinel ADR 0x%lx, VALUE 'XEND'",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(victim)),
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(victim + 10)));
        EXPECT_NE(log.find("validatemem - SENTINEL CORRUPTED.  "), std::string::npos) << log;
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
    // The quiet scope has closed, so the same finding now ends the process.
    EXPECT_DEATH(validatemem(t.flags()), "SENTINEL CORRUPTED.  BLOCK 'victim'");
    ::testing::internal::CaptureStdout();
    dumpheap(t.flags());
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(" BAD"), std::string::npos);
    // Only the first byte was changed, so putting B back makes the guard word whole again.
    memtest::rawcopy(victim + 10, "B", 1);
    EXPECT_EQ(validatemem(t.flags()), 1);
}

TEST(Dump, OneLinePerBlockWithOwnerAndTotal) {
    const FATALFILE saved = fatalfile;
    // The owner is taken from fatalfile at the time a block is made. With it cleared here, LOW and
    // HIGH have no owner to print; it is set before the two reservations so that their lines end
    // in cmn\dumptest.77.
    fatalfile = {nullptr, 0};
    TestHeap t(2, 1024, 4, 1, "DUMP");
    fatalfile = {"cmn\\dumptest", 77};
    uint8_t *alpha = static_cast<uint8_t *>(reservememadr("alpha", 5, t.flags()));
    uint8_t *empty = static_cast<uint8_t *>(reservememadr(nullptr, 0, t.flags()));
    fatalfile = saved;
    ASSERT_TRUE(alpha && empty);
    std::memcpy(alpha, "hello", 5);
    HEAP *h = t.h();
    MEMBLOCK *space = after(h, header(empty));
    MEMBLOCK *high = memheapblock(h, h->last);

    // Builds a row in the column widths of the dump: name, payload address, size, extent, flags,
    // checksum, guard state and owner. The owner string brings its own leading space, so an empty
    // one adds nothing to the line.
    auto line = [](const char *name, const void *p, long size, long ext, unsigned flags,
                   unsigned crc, const char *guard, const char *owner) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%-12s %08lx %11ld %11ld %04x %04x %3s%s\n", name,
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)), size, ext, flags,
                      crc, guard, owner);
        return std::string(buf);
    };
    const std::string equals(64, '='), dashes(64, '-');
    std::string expected = equals + "\n" + equals + "\n" + dashes + "\n";
    expected += line("DUMP LOW", h, sizeof(HEAP), offsetof_(h, header(alpha)), 0x8700, 0, "-", "");
    // The extent is 16 + 32: 8 + 16 + 6 bytes for "alpha" make 30, rounded up to 32. The checksum
    // covers the 5 payload bytes, which is why they were written first.
    expected += line("alpha", alpha, 5, 48, 0x0702, crc16("hello", 5), "ok", " cmn\\dumptest.77");
    // Zero bytes still take 8, so the extent is 16 + 24 = 40, and the checksum of nothing is 0.
    // The flags lack 0x0100 against the line above because the block has no name.
    expected += line("", empty, 0, 40, 0x0602, 0, "ok", " cmn\\dumptest.77");
    // The size column leaves out the 16-byte header and the extent column includes it.
    expected += line("   SPACE ", space + 1, space->size, space->size + 16, 0x4002, 0, "-", "");
    expected += line("DUMP HIGH", high + 1, 0, 0, 0x8710, 0, "-", "");
    char total[80];
    std::snprintf(total, sizeof total, "\nTOTAL FREE MEMORY: %ld ($%08lx)\n",
                  static_cast<long>(space->size), static_cast<unsigned long>(space->size));
    expected += total + equals + "\n";

    // dumpdefaultheap takes no heap number, so the default is switched for the call and put back
    // after it.
    const uint32_t defaults = defaultheapflags.exchange(t.flags());
    ::testing::internal::CaptureStdout();
    dumpdefaultheap();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
    defaultheapflags.store(defaults);
}

TEST(Pages, WholePagesMappedAndGivenBack) {
    const uint32_t page = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    // The length is passed by address and comes back rounded up to whole pages: 1 byte becomes one
    // page, and two pages and a byte become three.
    size_t length = 1;
    uint8_t *p = static_cast<uint8_t *>(allocpages(&length));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(length, page);
    EXPECT_EQ(mempagesize.load(), page);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
    std::memset(p, 0x5A, length);
    touchmempages(p, length);
    size_t three = 2 * page + 1;
    void *q = allocpages(&three);
    EXPECT_EQ(three, 3u * page);
    EXPECT_EQ(freepages(p), 1);
    // The address was given back a line earlier, so a second attempt finds no mapping and returns
    // 0.
    EXPECT_EQ(freepages(p), 0);
    EXPECT_EQ(freepages(q), 1);
    size_t none = 0;
    EXPECT_EQ(allocpages(&none), nullptr);

    EXPECT_GT(totalphysmem(), 0u);
    EXPECT_GT(availphysmem(), 0u);
    EXPECT_LE(availphysmem(), totalphysmem());
    EXPECT_GT(memoryreport(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// Overruns into a trailer or free space, and use after release, are caught at once.
TEST(Poisoning, TrailersAndFreeSpaceAreClosed) {
    initram();
    // volatile keeps the compiler from dropping the stores below, whose values are never read.
    volatile uint8_t *p = static_cast<uint8_t *>(reservememadr("poison", 24, 0));
    volatile uint8_t *q = static_cast<uint8_t *>(reservememstd(13));
    ASSERT_TRUE(p && q);
    // The last byte of each payload must stay writable while the one after it is closed. 13 is not
    // a multiple of 8, so q's end falls inside one of the 8-byte units the sanitizer tracks.
    p[23] = 1;
    q[12] = 1;
    EXPECT_STREQ(memblockname(const_cast<uint8_t *>(p)), "poison"); // names stay readable
    EXPECT_DEATH(p[24] = 1, "use-after-poison");
    EXPECT_DEATH(q[13] = 1, "use-after-poison");
    releasememadr(const_cast<uint8_t *>(p));
    EXPECT_DEATH(p[8] = 1, "use-after-poison");
    releasememadr(const_cast<uint8_t *>(q));
    EXPECT_EQ(checkheap(heaptable[0].load()), "");
}
#endif

// A seeded run of random operations against a model, with every rule of the heap checked
// after each step: blocks tile the range, the free list is ascending and complete, no two
// free blocks touch, guard words hold, and every payload keeps its bytes.
namespace {

struct LiveBlock {
    uint8_t *p;
    int32_t size;
    std::string name; // empty: none
    // Needed beside name because a block can be given the empty string as its name, which the heap
    // stores and reports, unlike no name at all.
    bool named;
    uint32_t flags;
    // Since the contents depend on seed alone, a block that grows is filled by carrying on along
    // the same stretch of the pattern.
    uint32_t seed; // contents are pattern[seed .. seed + size)
};

class HeapModel {
  public:
    HeapModel(int alignment, uint32_t seed)
        : t(2, 128 * 1024, alignment), rng(seed), pattern(256 * 1024) {
        // The pattern is larger than any index used: a seed is below 32768 and a payload is
        // smaller than the 131072 bytes of the heap, so their sum stays under the 262144 bytes
        // here.
        for (auto &b : pattern) b = static_cast<uint8_t>(rng());
    }

    void run(int steps) {
        ASSERT_GT(t.space, 0);
        HEAP *h = t.h();
        ASSERT_EQ(checkheap(h, view), "");
        for (int step = 0; step < steps; step++) {
            const size_t n = live.size();
            // The share of reservations steers the number of live blocks between about 32 and 120.
            // What remains is split three to one: at 48, draws 0 to 47 reserve, 48 to 86 release
            // and 87 to 99 resize.
            const int reserveshare = n < 32 ? 70 : n > 120 ? 30 : 48;
            const int r = static_cast<int>(rng() % 100);
            if (n == 0 || r < reserveshare)
                reserveone();
            else if (r < reserveshare + (100 - reserveshare) * 3 / 4)
                releaseone();
            else
                resizeone();
            // A failed ASSERT returns only from the helper it stands in, so the loop has to ask
            // for itself whether to stop.
            if (::testing::Test::HasFatalFailure()) return;
            // Besides checking the heap this refreshes view, whose free list reserveone uses in
            // the next step to predict the block that will be chosen.
            const std::string broken = checkheap(h, view);
            ASSERT_EQ(broken, "") << "step " << step;
            checkcontents(step);
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Without a refusal and a split the run would have passed over those branches of the
        // model, so both are required to have happened.
        EXPECT_GT(refused, 0) << "the run never filled the heap";
        EXPECT_GT(splits, 0);
        while (!live.empty()) {
            ASSERT_EQ(releasememadr(live.back().p), 1);
            live.pop_back();
        }
        ASSERT_EQ(checkheap(h, view), "");
        ASSERT_EQ(view.freelist.size(), 1u);
        // Once the live blocks are gone, the heap must be one free block of the starting size,
        // with nothing lost to splitting and merging.
        EXPECT_EQ(view.freelist[0]->size, t.space);
    }

  private:
    TestHeap t;
    std::mt19937 rng;
    std::vector<uint8_t> pattern;
    std::vector<LiveBlock> live;
    HeapView view;
    int refused = 0, splits = 0;

    // About 65 in 100 sizes lie from 0 to 64, 30 from 65 to 1064 and 5 from 1065 to 16064. The
    // small ones crowd the heap with blocks, the large ones make it run out of room.
    int32_t randomsize() {
        const uint32_t r = rng() % 100;
        if (r < 65) return static_cast<int32_t>(rng() % 65);
        if (r < 95) return static_cast<int32_t>(65 + rng() % 1000);
        return static_cast<int32_t>(1065 + rng() % 15000);
    }

    void reserveone() {
        static const char *const names[] = {"replay", "TEXTURE", "FELAYOUTSTRUCT",   "PKTBUF",
                                            "a",      "",        "stadium\\park.big"};
        HEAP *h = t.h();
        const int32_t size = randomsize();
        const char *name = rng() % 3 == 0 ? nullptr : names[rng() % 7];
        uint32_t request = t.flags();
        if (rng() % 5 == 0) request |= MEM_TOP;
        if (rng() % 10 == 0) request |= MEM_LARGEST;
        if (rng() % 5 == 0) request |= MEM_CLEARWORD;
        if (rng() % 10 == 0) request |= 0x1000;

        // What the heap must choose, from the free list as it stands.
        const int64_t need = blockneed(h, size, name);
        MEMBLOCK *chosen = nullptr;
        // The free list is ascending by size, so the largest block is at the back, and if that one
        // is too small no other will do.
        if (request & MEM_LARGEST) {
            if (!view.freelist.empty() && view.freelist.back()->size >= need)
                chosen = view.freelist.back();
        } else {
            // In ascending order the first block that is large enough is also the smallest such
            // block.
            for (MEMBLOCK *f : view.freelist)
                if (f->size >= need) {
                    chosen = f;
                    break;
                }
        }
        // Copied out before the call, since the reservation may rewrite or move the chosen block's
        // header.
        const uint32_t chosenat = chosen ? offsetof_(h, chosen) : 0;
        const int64_t chosensize = chosen ? chosen->size : 0;
        const uint32_t chosenend = chosen ? chosen->next : 0;

        uint8_t *p = static_cast<uint8_t *>(reservememadr(name, size, request));
        if (!chosen) {
            ASSERT_EQ(p, nullptr) << "size " << size;
            refused++;
            return;
        }
        ASSERT_NE(p, nullptr) << "size " << size;
        MEMBLOCK *b = header(p);
        const uint32_t at = offsetof_(h, b);
        if (chosensize - need > MEM_SPLITSPARE) {
            splits++;
            if (request & MEM_TOP) {
                // The block takes the upper end. With 1000 bytes free and a need of 200 it starts
                // 800 bytes above the old start, and the free remainder has 800 - 16 = 784 bytes
                // behind its header.
                ASSERT_EQ(at, chosenat + chosensize - need);
                ASSERT_EQ(b->next, chosenend);
                ASSERT_EQ(memheapblock(h, chosenat)->size, chosensize - need - 16);
            } else {
                ASSERT_EQ(at, chosenat);
                ASSERT_EQ(extent(h, b), 16 + need);
                ASSERT_EQ(after(h, b)->size, chosensize - need - 16);
            }
        } else {
            // With 64 bytes or fewer to spare the free block is handed over whole, even when the
            // top was asked for.
            ASSERT_EQ(at, chosenat);
            ASSERT_EQ(b->next, chosenend);
        }
        // MEM_NAMED depends on whether a name was passed, not on the request, and the guard and
        // owner bits come from the heap.
        uint32_t flags = (request & ~static_cast<uint32_t>(MEM_NAMED)) | MEM_GUARD | MEM_OWNER;
        if (name) flags |= MEM_NAMED;
        ASSERT_EQ(memblockflags(p), flags);
        ASSERT_EQ(memblocksize(p), size);
        const uint32_t seed = rng() % 32768;
        std::memcpy(p, &pattern[seed], static_cast<size_t>(size));
        live.push_back({p, size, name ? name : "", name != nullptr, flags, seed});
    }

    void releaseone() {
        HEAP *h = t.h();
        const size_t i = rng() % live.size();
        MEMBLOCK *b = header(live[i].p);
        // A block in use has a neighbour on both sides, since LOW and HIGH close the range and are
        // not free themselves.
        MEMBLOCK *prev = memheapblock(h, b->prev), *next = after(h, b);
        // The expected bounds are worked out before the release, because the merge changes the
        // links they are read from. A free neighbour on either side moves that bound outward to
        // its far edge.
        const uint32_t start = (prev->flags & MEM_FREE) ? b->prev : offsetof_(h, b);
        const uint32_t end = (next->flags & MEM_FREE) ? next->next : b->next;
        ASSERT_EQ(releasememadr(live[i].p), 1);
        MEMBLOCK *merged = memheapblock(h, start);
        ASSERT_TRUE(merged->flags & MEM_FREE);
        ASSERT_EQ(merged->next, end);
        // The order of the list has no meaning, so the last entry fills the gap.
        live[i] = live.back();
        live.pop_back();
    }

    void resizeone() {
        HEAP *h = t.h();
        LiveBlock &l = live[rng() % live.size()];
        MEMBLOCK *b = header(l.p);
        MEMBLOCK *next = after(h, b);
        // Only the block behind can add room: a resize keeps the payload address, so a free block
        // in front is of no use.
        const uint32_t farend = (next->flags & MEM_FREE) ? next->next : b->next;
        const int64_t space = farend - offsetof_(h, b) - 16;
        // A named block keeps its name with the terminator behind the payload, so both count
        // against the room. An empty name still costs one byte.
        const int64_t trailer = 16 + (l.named ? static_cast<int64_t>(l.name.size()) + 1 : 0);
        const uint32_t r = rng() % 100;
        // A quarter of the draws ask for everything available, 35 in 100 for a size from 0 to the
        // present one, and the rest for a growth that may go beyond the room.
        const int32_t asked = r < 25   ? -1
                              : r < 60 ? static_cast<int32_t>(rng() % (l.size + 1))
                                       : l.size + randomsize();
        int64_t size = asked == -1 ? space - trailer : asked;
        int64_t need =
            (std::max<int64_t>(size, 8) + trailer + h->alignment - 1) / h->alignment * h->alignment;
        // A request beyond the room is cut down, not refused. With 100 bytes of room, a 21-byte
        // trailer and 90 asked at alignment 4, the need of 112 is too much, so the size becomes
        // 79.
        if (need > space) {
            need = space;
            size = space - trailer;
        }
        ASSERT_EQ(resize(l.p, asked), l.p);
        ASSERT_EQ(memblocksize(l.p), size);
        ASSERT_EQ(memblockflags(l.p), l.flags);
        // Any free space behind the block is counted in space, so one rule covers shrinking and
        // growing: more than 64 bytes over become a free block that reaches to farend, otherwise
        // the block keeps them.
        if (space - need > MEM_SPLITSPARE) {
            ASSERT_EQ(extent(h, b), 16 + need);
            ASSERT_EQ(after(h, b)->size, space - need - 16);
            ASSERT_EQ(after(h, b)->next, farend);
        } else {
            ASSERT_EQ(b->next, farend);
        }
        const int32_t kept = std::min<int32_t>(l.size, static_cast<int32_t>(size));
        // The old bytes are compared before the new tail is written, so a resize that disturbed
        // them cannot be hidden by the fill.
        ASSERT_EQ(std::memcmp(l.p, &pattern[l.seed], static_cast<size_t>(kept)), 0);
        if (size > l.size)
            std::memcpy(l.p + l.size, &pattern[l.seed + l.size],
                        static_cast<size_t>(size - l.size));
        l.size = static_cast<int32_t>(size);
    }

    void checkcontents(int step) {
        for (const LiveBlock &l : live) {
            ASSERT_EQ(std::memcmp(l.p, &pattern[l.seed], static_cast<size_t>(l.size)), 0)
                << "step " << step;
            const char *name = memblockname(l.p);
            if (l.named) {
                // The null test comes first, because comparing a std::string with a null pointer
                // is undefined.
                ASSERT_TRUE(name && l.name == name) << "step " << step;
            } else {
                ASSERT_EQ(name, nullptr) << "step " << step;
            }
        }
    }
};

} // namespace

TEST(HeapModel, RandomOperationsKeepEveryRule) {
    struct Run {
        int alignment;
        uint32_t seed;
        // The seeds are fixed, so a failing step can be reached again; the trace text tells which
        // alignment it belongs to.
        int steps;
    } runs[] = {{4, 0x51EDu, 50000}, {16, 0xC0FFEEu, 50000}};
    for (const Run &r : runs) {
        SCOPED_TRACE("alignment " + std::to_string(r.alignment));
        // The model is a temporary that is destroyed at the end of the statement, which removes
        // heap 2 before the next run adds its own under the same number.
        HeapModel(r.alignment, r.seed).run(r.steps);
    }
}
