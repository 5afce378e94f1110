// A heap walker for the memory tests: checks every structural rule of a heap.
#pragma once

#include "mem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace memtest {

// Copies bytes that the heap keeps closed to AddressSanitizer (trailers, free space).
__attribute__((no_sanitize_address)) inline void rawcopy(void *dst, const void *src, size_t n) {
    // Going byte by byte through volatile keeps the compiler from turning the loop into a memcpy
    // call, which AddressSanitizer would intercept and report despite the attribute.
    volatile uint8_t *d = static_cast<uint8_t *>(dst);
    const volatile uint8_t *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < n; i++) d[i] = s[i];
}

// The trailer starts right after the block's size in bytes, not at an aligned spot, so the word is
// copied out rather than read through a uint32_t pointer.
inline uint32_t trailerword(const void *payload, int word) {
    uint32_t w;
    rawcopy(&w, static_cast<const uint8_t *>(payload) + memblocksize(payload) + 4 * word, 4);
    return w;
}

inline HEAP *heap(int n) { return heaptable[n].load(); }
inline uint32_t offsetof_(const HEAP *h, const void *at) {
    return static_cast<uint32_t>(static_cast<const uint8_t *>(at) - h->base);
}
inline const MEMFREEBLOCK *asfree(const MEMBLOCK *b) {
    return reinterpret_cast<const MEMFREEBLOCK *>(b);
}
inline void *payloadof(MEMBLOCK *b) { return b + 1; }

// Bytes from the block's header to the next header.
inline int64_t extent(const HEAP *h, const MEMBLOCK *b) {
    // Widened to 64 bits so the subtraction cannot wrap. checkheap tests the next link before it
    // relies on this.
    return static_cast<int64_t>(b->next) - offsetof_(h, b);
}

// The payload room a request takes: size (at least 8), trailer and name, aligned.
inline int64_t blockneed(const HEAP *h, int64_t size, const char *name) {
    // With 16 extra bytes and alignment 16, a 5-byte request without a name needs 8 + 16 = 24,
    // rounded up to 32. A name counts only in a heap with MEM_NAMED, and brings its terminating
    // zero.
    int64_t n = std::max<int64_t>(size, 8) + h->extrabytes;
    if (name && (h->flags & MEM_NAMED)) n += static_cast<int64_t>(std::strlen(name)) + 1;
    return (n + h->alignment - 1) / h->alignment * h->alignment;
}

// The pointers lead into the heap itself, so a view is stale once the heap changes. After a failed
// check it holds only what was walked up to the fault.
struct HeapView {
    std::vector<MEMBLOCK *> blocks;   // LOW to HIGH
    std::vector<MEMBLOCK *> freelist; // in list order
    int64_t freebytes = 0;
};

// Walks the heap into view (reusing its storage); returns an empty string when every rule
// holds, else the first one broken.
inline std::string checkheap(const HEAP *h, HeapView &view) {
    view.blocks.clear();
    view.freelist.clear();
    view.freebytes = 0;
    auto fail = [&](const std::string &what, const MEMBLOCK *b) {
        return what + " at offset " + std::to_string(b ? offsetof_(h, b) : 0);
    };
    MEMBLOCK *low = memheapblock(h, h->first);
    if (low->tag != MEM_TAGUSED || !(low->flags & MEM_BOUNDARY) || low->prev != MEM_NOLINK ||
        payloadof(low) != static_cast<const void *>(h))
        return fail("LOW block is not the heap record's block", low);
    size_t freecount = 0;
    uint32_t prevat = MEM_NOLINK;
    bool prevfree = false;
    for (uint32_t at = h->first;;) {
        // Tested before the offset becomes a pointer, so a bad link is reported instead of
        // followed.
        if (at % static_cast<uint32_t>(h->alignment) || at > h->last)
            return fail("block off the grid", nullptr);
        MEMBLOCK *b = memheapblock(h, at);
        view.blocks.push_back(b);
        if (b->prev != prevat) return fail("prev link does not lead back", b);
        // HIGH has no next link, so the walk must stop before the link and room checks. Its own
        // fields are checked after the loop.
        if (at == h->last) break;
        // Links that strictly climb and stay within h->last guarantee that the walk ends.
        if (b->next <= at + sizeof(MEMBLOCK) || b->next > h->last)
            return fail("next link out of order", b);
        const int64_t room = extent(h, b) - 16;
        const bool isfree = b->flags & MEM_FREE;
        if (isfree) {
            if (b->tag != MEM_TAGFREE) return fail("free block without the free tag", b);
            // A free block at 32 whose next header is at 96 must have size 96 - 32 - 16 = 48.
            if (b->size != room) return fail("free size is not the room up to the next header", b);
            if (prevfree) return fail("two free blocks side by side", b);
            freecount++;
            view.freebytes += b->size;
        } else if (!(b->flags & MEM_BOUNDARY)) {
            if (b->tag != MEM_TAGUSED) return fail("used block without the used tag", b);
            const char *name = memblockname(payloadof(b));
            const int64_t need = blockneed(h, b->size, name);
            if (need > room) return fail("used block overlaps the next one", b);
            // Exactly MEM_SPLITSPARE bytes left over still pass: with need 32, a room of 96 is
            // accepted and 112 is not.
            if (room - need > MEM_SPLITSPARE)
                return fail("used block keeps more than 64 spare bytes", b);
            if (checkblocksentinel(b) == 0) return fail("guard word broken", b);
            if ((b->flags & MEM_GUARD) != (h->flags & MEM_GUARD))
                return fail("guard flag differs from the heap", b);
            // Word 3 covers trailer bytes 12 to 15, so it exists only when the trailer has at
            // least 16 bytes.
            if ((b->flags & MEM_CLEARWORD) && h->extrabytes >= 16 &&
                trailerword(payloadof(b), 3) != 0)
                return fail("cleared word not clear", b);
            // The range test comes first because the number indexes heaptable.
            if ((b->flags & MEM_HEAPMASK) >= MEM_HEAPS ||
                heaptable[b->flags & MEM_HEAPMASK].load() != h)
                return fail("heap number leads elsewhere", b);
        }
        prevfree = isfree;
        prevat = at;
        at = b->next;
    }
    MEMBLOCK *high = memheapblock(h, h->last);
    if (high->tag != MEM_TAGUSED ||
        (high->flags & (MEM_BOUNDARY | MEM_TOP)) != (MEM_BOUNDARY | MEM_TOP) ||
        high->next != MEM_NOLINK || high->size != 0)
        return fail("HIGH block is not the boundary", high);
    // HIGH has size 0, so its trailer follows the 16-byte header directly. With last 4000, 16
    // extra bytes and the name "abc", the end is 4036.
    int64_t highend = h->last + 16 + h->extrabytes;
    if (const char *name = memblockname(payloadof(high)))
        highend += static_cast<int64_t>(std::strlen(name)) + 1;
    if (highend > h->length) return fail("HIGH trailer runs past the heap", high);

    // The free list: ascending, complete, links both ways.
    if (h->head.block.tag != MEM_TAGSENTINEL || h->head.block.size != 0 ||
        h->tail.block.tag != MEM_TAGSENTINEL || h->tail.block.size != INT32_MAX)
        return fail("sentinels damaged", nullptr);
    // The sentinels sit in the heap record, so list links reach them by offset like any block.
    const uint32_t headat = offsetof_(h, &h->head), tailat = offsetof_(h, &h->tail);
    int32_t lastsize = 0;
    for (uint32_t at = h->head.nextfree, back = headat; at != tailat;
         back = at, at = asfree(memheapblock(h, at))->nextfree) {
        // Stops a looping list, since the walk cannot collect more than one block beyond
        // freecount.
        if (view.freelist.size() > freecount)
            return fail("free list longer than the free blocks", nullptr);
        MEMBLOCK *b = memheapblock(h, at);
        if (!(b->flags & MEM_FREE) || b->tag != MEM_TAGFREE)
            return fail("used block in the free list", b);
        if (asfree(b)->prevfree != back) return fail("free list prev link does not lead back", b);
        // Equal sizes may follow each other; only a drop is an error.
        if (b->size < lastsize) return fail("free list not ascending", b);
        // The binary search works because the first walk pushed blocks in rising address order.
        if (!std::binary_search(view.blocks.begin(), view.blocks.end(), b))
            return fail("free list block is not in the heap", b);
        lastsize = b->size;
        view.freelist.push_back(b);
    }
    // Matching back links rule out a block listed twice, so equal counts mean that every free
    // block is listed.
    if (view.freelist.size() != freecount) return fail("free list misses free blocks", nullptr);
    // In an empty list the tail must lead straight back to the head.
    const uint32_t lastfree = view.freelist.empty() ? headat : offsetof_(h, view.freelist.back());
    if (h->tail.prevfree != lastfree) return fail("tail sentinel does not lead back", nullptr);
    return {};
}

inline std::string checkheap(const HEAP *h) {
    HeapView view;
    return checkheap(h, view);
}

} // namespace memtest
