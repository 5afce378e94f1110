// The library's heaps: best fit over a size-ordered free list, splitting only when more
// than 64 bytes would be left over, merging freed blocks with free neighbours at once.
#include "mem.h"

#include "crc.h"
#include "fatal.h"
#include "memfill.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define MEM_POISONING 1
#else
#define MEM_POISONING 0
#endif

// Heap by number. Two entries may name the same heap, as addramheap arranges for 0 and 1, so code
// that visits every heap must allow for repeats. A heap is stored here only once it is fully
// built.
std::atomic<HEAP *> heaptable[MEM_HEAPS];
// The flags, heap number included, that reservememstd, maxfreemem and dumpdefaultheap use.
std::atomic<uint32_t> defaultheapflags{0};
int32_t ramheapsize = MEM_RAMHEAPSIZE;

static void *rammemory = nullptr; // the main heap's memory, kept for the life of the process

namespace {

constexpr uint32_t GUARDWORD = 'B' | ('E' << 8) | ('N' << 16) | (static_cast<uint32_t>('D') << 24);
constexpr uint32_t KEPTFLAGS = MEM_NAMED | MEM_GUARD | MEM_OWNER; // the heap decides these
constexpr int32_t MAXEXTRABYTES = 4096;
// Byte offsets inside the trailer, which starts right behind the payload. They set the room each
// part needs: 4 extra bytes for the guard, 12 for owner and line, 16 for the clear word.
constexpr uint32_t TRAILERGUARD = 0, TRAILEROWNER = 4, TRAILERLINE = 8, TRAILERCLEAR = 12;

// --- Free space and trailers are poisoned under AddressSanitizer -------------------------
// Headers and the payload a caller asked for are addressable; the trailer, the padding and
// a free block's space past its list links are not, so an overrun into them is caught.
// Names stay addressable because memblockname hands them out.

void poison([[maybe_unused]] const void *from, [[maybe_unused]] const void *to) {
#if MEM_POISONING
    // The test also stops a reversed range, whose length would wrap to a huge unsigned number.
    if (to > from)
        ASAN_POISON_MEMORY_REGION(from, static_cast<const uint8_t *>(to) -
                                            static_cast<const uint8_t *>(from));
#endif
}

void unpoison([[maybe_unused]] const void *from, [[maybe_unused]] const void *to) {
#if MEM_POISONING
    if (to > from)
        ASAN_UNPOISON_MEMORY_REGION(from, static_cast<const uint8_t *>(to) -
                                              static_cast<const uint8_t *>(from));
#endif
}

// Byte copies that may touch poisoned trailers: the module's own view of them.
__attribute__((no_sanitize_address)) void rawcopy(void *dst, const void *src, size_t n) {
    // The volatile accesses keep the compiler from turning the loop into a memcpy call, which
    // AddressSanitizer would check and report.
    volatile uint8_t *d = static_cast<uint8_t *>(dst);
    const volatile uint8_t *s = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < n; i++) d[i] = s[i];
}

// Copies bytewise because a trailer starts at payload plus the exact requested size and so may
// have any alignment.
uint32_t rawword(const uint8_t *at) {
    uint32_t w;
    rawcopy(&w, at, 4);
    return w;
}

void setrawword(uint8_t *at, uint32_t w) { rawcopy(at, &w, 4); }

// --- Owners: the trailer keeps a 32-bit index into this table of source paths ---------

constexpr uint32_t OWNERS = 256;
// The pointers themselves are kept, not copies of the text, so a path must stay valid for the life
// of the process.
std::atomic<const char *> ownerpaths[OWNERS]; // entry 0 stays empty: no owner
std::atomic<uint32_t> ownercount{1};
std::mutex ownerlock;

// Maps a source path to its index by comparing pointers, first with this thread's last answer,
// then by a search without the lock. The same text at two addresses gets two entries. When all 255
// usable entries are taken, the answer is 0, meaning no owner.
uint32_t ownerindex(const char *path) {
    if (!path) return 0;
    thread_local const char *lastpath = nullptr;
    thread_local uint32_t lastindex = 0;
    if (path == lastpath) return lastindex;
    uint32_t found = 0;
    for (uint32_t i = 1; i < ownercount.load(std::memory_order_acquire) && !found; i++)
        if (ownerpaths[i].load(std::memory_order_acquire) == path) found = i;
    if (!found) {
        std::lock_guard<std::mutex> hold(ownerlock);
        // The search is repeated under the lock, because another thread may have added the path
        // since the first one.
        const uint32_t n = ownercount.load();
        for (uint32_t i = 1; i < n && !found; i++)
            if (ownerpaths[i].load() == path) found = i;
        if (!found && n < OWNERS) {
            // The path is stored before the count is raised, so a reader that sees the new count
            // also finds the entry filled.
            ownerpaths[n].store(path, std::memory_order_release);
            ownercount.store(n + 1, std::memory_order_release);
            found = n;
        }
    }
    lastpath = path;
    lastindex = found;
    return found;
}

const char *ownerpath(uint32_t index) {
    // The index comes out of a block's trailer, which an overrun may have damaged, hence the range
    // check.
    return index > 0 && index < OWNERS ? ownerpaths[index].load(std::memory_order_acquire)
                                       : nullptr;
}

// --- Block helpers ---------------------------------------------------------------------

struct HeapLock {
    HEAP *heap;
    // A heap created without a lock has a null pointer here, and its callers must keep other
    // threads out themselves.
    explicit HeapLock(HEAP *h) : heap(h) {
        if (heap->lock) heap->lock->lock();
    }
    ~HeapLock() {
        if (heap->lock) heap->lock->unlock();
    }
    HeapLock(const HeapLock &) = delete;
    HeapLock &operator=(const HeapLock &) = delete;
};

// Links are 32-bit offsets from the heap's base. The heap record lies inside the LOW block, so its
// list ends, head and tail, can be addressed by offset just like real blocks.
uint32_t offsetof_(const HEAP *h, const void *at) {
    return static_cast<uint32_t>(static_cast<const uint8_t *>(at) - h->base);
}

uint8_t *payload(MEMBLOCK *b) { return reinterpret_cast<uint8_t *>(b + 1); }

// A free block keeps its two list links in the first payload bytes, which is why every payload is
// given at least 8 bytes.
MEMFREEBLOCK *asfree(MEMBLOCK *b) { return reinterpret_cast<MEMFREEBLOCK *>(b); }

// Where the block's extent ends: the next header, or the heap's end after HIGH.
uint8_t *extentend(const HEAP *h, const MEMBLOCK *b) {
    return b->next == MEM_NOLINK ? h->base + h->length : h->base + b->next;
}

int64_t roundup(int64_t n, int32_t alignment) {
    // With alignment 16, 116 becomes 128 and 128 stays. The sum is done in 64 bits, so sizes near
    // INT32_MAX do not overflow.
    return (n + alignment - 1) / alignment * alignment;
}

int32_t heapextrabytes(const HEAP *h) { return h->extrabytes; }

// Trailer plus name bytes of a block about to be written.
int32_t blockextrabytes(const HEAP *h, const char *name) {
    return heapextrabytes(h) +
           (name && (h->flags & MEM_NAMED) ? static_cast<int32_t>(std::strlen(name)) + 1 : 0);
}

// Byte length of a stored name, read past the poisoned trailer.
__attribute__((no_sanitize_address)) size_t rawstrlen(const uint8_t *s) {
    const volatile uint8_t *v = s;
    size_t n = 0;
    while (v[n]) n++;
    return n;
}

// Trailer plus name bytes of a block in the heap.
int32_t storedextrabytes(const HEAP *h, MEMBLOCK *b) {
    int32_t n = heapextrabytes(h);
    // Asks the block, not the heap, since a block reserved without a name in a heap that keeps
    // names has this flag cleared.
    if (b->flags & MEM_NAMED)
        n += static_cast<int32_t>(rawstrlen(payload(b) + b->size + h->extrabytes)) + 1;
    return n;
}

// Makes the addressable view of a used block: header and payload open, trailer and padding
// closed, the name open.
void shapeused(const HEAP *h, MEMBLOCK *b) {
    uint8_t *p = payload(b);
    uint8_t *trailer = p + b->size;
    uint8_t *end = extentend(h, b);
    // The block's size, flags, name and next link must all be in place by now, because every
    // boundary here is worked out from them.
    unpoison(b, trailer);
    if (b->flags & MEM_NAMED) {
        uint8_t *name = trailer + h->extrabytes;
        uint8_t *nameend = name + rawstrlen(name) + 1;
        poison(trailer, name);
        unpoison(name, nameend);
        poison(nameend, end);
    } else {
        poison(trailer, end);
    }
}

// Opens a header (and the list links of a free block) that is about to be written.
MEMBLOCK *openheader(const HEAP *h, uint32_t offset, size_t bytes) {
    MEMBLOCK *b = memheapblock(h, offset);
    unpoison(b, reinterpret_cast<uint8_t *>(b) + bytes);
    return b;
}

// Opens a new header at the offset, inside b's extent, and links it after b in address order.
MEMBLOCK *splitblock(HEAP *h, MEMBLOCK *b, uint32_t offset, size_t open) {
    // The new header must be opened before its links are written. The caller still has to set the
    // sizes of both pieces and give the new one its tag and flags.
    MEMBLOCK *piece = openheader(h, offset, open);
    piece->next = b->next;
    piece->prev = offsetof_(h, b);
    // The old next block must be reached through b->next before that link is overwritten on the
    // line below.
    memheapblock(h, b->next)->prev = offset;
    b->next = offset;
    return piece;
}

// The list always has head and tail around the real blocks, so both neighbours exist and no end
// case is needed. Clearing the tag means the header no longer passes for a block of either kind
// until it is rewritten.
void unlinkfreeblock(HEAP *h, MEMBLOCK *b) {
    MEMFREEBLOCK *f = asfree(b);
    asfree(memheapblock(h, f->prevfree))->nextfree = f->nextfree;
    asfree(memheapblock(h, f->nextfree))->prevfree = f->prevfree;
    f->nextfree = f->prevfree = MEM_NOLINK;
    b->tag = 0;
}

// Marks the block free and inserts it before the first free block at least as large.
void linkfreeblock(HEAP *h, MEMBLOCK *b) {
    // The size must be set before this call, since it decides the place in the list. A block of
    // 100 going into 40, 100, 200 lands before the existing 100. The tail's size of INT32_MAX
    // stops the search at the latest there.
    b->tag = MEM_TAGFREE;
    b->flags = static_cast<uint16_t>(MEM_FREE | h->number);
    const uint32_t self = offsetof_(h, b);
    uint32_t at = h->head.nextfree;
    while (memheapblock(h, at)->size < b->size) at = asfree(memheapblock(h, at))->nextfree;
    MEMFREEBLOCK *after = asfree(memheapblock(h, at));
    MEMFREEBLOCK *f = asfree(b);
    f->nextfree = at;
    f->prevfree = after->prevfree;
    asfree(memheapblock(h, after->prevfree))->nextfree = self;
    after->prevfree = self;
}

// The first free block of at least size bytes (best fit on the ascending list).
MEMBLOCK *findfreeblock(HEAP *h, int64_t size) {
    // The list ascends by size, so the first block that fits is also the smallest that fits.
    const uint32_t tail = offsetof_(h, &h->tail);
    for (uint32_t at = h->head.nextfree; at != tail; at = asfree(memheapblock(h, at))->nextfree)
        if (memheapblock(h, at)->size >= size) return memheapblock(h, at);
    return nullptr;
}

MEMBLOCK *largestfreeblock(HEAP *h) {
    // The last entry before the tail is the largest; if that is the head, the list is empty.
    const uint32_t last = h->tail.prevfree;
    return last == offsetof_(h, &h->head) ? nullptr : memheapblock(h, last);
}

// Header, trailer and name of a used block; links are set by the caller.
void writeblockheader(HEAP *h, MEMBLOCK *b, uint32_t flags, int32_t size, const char *name) {
    b->tag = MEM_TAGUSED;
    b->flags = static_cast<uint16_t>(flags);
    b->size = size;
    uint8_t *trailer = payload(b) + size;
    // Each trailer field is written only if the heap's extra bytes have room for it; the size
    // stored above is the exact request, not the rounded one, so the guard catches even a one-byte
    // overrun.
    if ((flags & MEM_GUARD) && h->extrabytes >= 4) setrawword(trailer + TRAILERGUARD, GUARDWORD);
    if ((flags & MEM_OWNER) && h->extrabytes >= 12) {
        // The owner recorded is whatever fatalfile holds at this moment, so it has to be set
        // before the reservation.
        setrawword(trailer + TRAILEROWNER, ownerindex(fatalfile.file));
        setrawword(trailer + TRAILERLINE, static_cast<uint32_t>(fatalfile.line));
    }
    if ((flags & MEM_CLEARWORD) && h->extrabytes >= 16) setrawword(trailer + TRAILERCLEAR, 0);
    if (flags & MEM_NAMED) rawcopy(trailer + h->extrabytes, name, std::strlen(name) + 1);
    // Comes last, because it closes the trailer just written and reads the block's final size,
    // flags and name.
    shapeused(h, b);
}

// Flags of a used block: the caller's, with the heap's own trailer settings.
uint32_t usedflags(const HEAP *h, uint32_t request, bool named) {
    // A caller cannot switch guards or owners on or off, nor mark a block free or boundary. The
    // heap number stays as requested, so a block reserved through an alias keeps that alias's
    // number.
    uint32_t flags = (request & ~(KEPTFLAGS | MEM_FREE | MEM_BOUNDARY)) | h->flags;
    if (!named) flags &= ~MEM_NAMED;
    return flags & 0xFFFF;
}

// The heap whose range holds the address, or null.
HEAP *heapholding(const void *address) {
    // Searches by address range without taking a heap's lock. For a heap listed twice, either
    // entry gives the same pointer.
    const uint8_t *a = static_cast<const uint8_t *>(address);
    for (auto &entry : heaptable) {
        HEAP *h = entry.load(std::memory_order_acquire);
        if (h && a >= h->base && a < h->base + h->length) return h;
    }
    return nullptr;
}

bool readable([[maybe_unused]] const void *at, [[maybe_unused]] size_t bytes) {
#if MEM_POISONING
    return __asan_region_is_poisoned(const_cast<void *>(at), bytes) == nullptr;
#else
    return true;
#endif
}

// A header offset that may stand inside the heap between LOW and HIGH.
bool headeroffset(const HEAP *h, uint32_t offset) {
    // Checked before a header is read through an untested offset, so that a damaged link cannot
    // lead outside the heap. Every header, LOW and HIGH included, lies at a multiple of the
    // alignment.
    return offset >= h->first && offset <= h->last &&
           offset % static_cast<uint32_t>(h->alignment) == 0 &&
           readable(h->base + offset, sizeof(MEMBLOCK));
}

// The header of a block in use in the heap whose payload is the address; null for a free
// block, a boundary block or an address that is no block's payload. Runs under the lock.
MEMBLOCK *liveblock(HEAP *h, const void *address) {
    const uint8_t *a = static_cast<const uint8_t *>(address);
    // Rules out addresses so low that the subtraction on the next line would wrap.
    if (a < h->base + sizeof(MEMBLOCK)) return nullptr;
    const uint32_t self = offsetof_(h, a) - static_cast<uint32_t>(sizeof(MEMBLOCK));
    if (self == h->first || self >= h->last || !headeroffset(h, self)) return nullptr;
    MEMBLOCK *b = memheapblock(h, self);
    // The heap number in the flags is looked up in the table, not compared with h->number, so
    // blocks reserved through an alias are accepted too.
    if (b->tag != MEM_TAGUSED || (b->flags & (MEM_FREE | MEM_BOUNDARY)) ||
        heaptable[b->flags & MEM_HEAPMASK].load(std::memory_order_acquire) != h)
        return nullptr;
    if (b->next <= self || !headeroffset(h, b->next) || b->prev >= self ||
        !headeroffset(h, b->prev))
        return nullptr;
    // Both neighbours must point back. Stray data that happens to look like a header, or the old
    // header of a merged block, fails here.
    if (memheapblock(h, b->next)->prev != self || memheapblock(h, b->prev)->next != self)
        return nullptr;
    // Payload and trailer must fit in the extent after the 16-byte header; the sum is 64-bit so a
    // damaged size cannot wrap.
    if (b->size < 0 ||
        static_cast<int64_t>(b->size) + h->extrabytes > static_cast<int64_t>(b->next - self) - 16)
        return nullptr;
    return b;
}

void memlog(const char *what, const void *address) {
    std::fprintf(stderr, "[ERROR] %s - %p IS NOT A BLOCK IN USE; LEFT ALONE\n", what, address);
    std::fflush(stderr);
}

HEAP *heapnumbered(uint32_t flags) {
    return heaptable[flags & MEM_HEAPMASK].load(std::memory_order_acquire);
}

// A copy of the block's name (empty when it has none), cut to the buffer.
void storedname(const HEAP *h, MEMBLOCK *b, char *buf, size_t size) {
    size_t n = 0;
    if (b->flags & MEM_NAMED) {
        const uint8_t *stored = payload(b) + b->size + h->extrabytes;
        // The buffer must hold at least one byte, because one is kept for the terminator.
        n = std::min(rawstrlen(stored), size - 1);
        rawcopy(buf, stored, n);
    }
    buf[n] = 0;
}

// Returns 1 for an intact guard, 0 for a damaged one and 2 when the block has none to check.
// dumpheap uses the result as an index into its texts.
int checksentinel(const HEAP *h, const MEMBLOCK *b) {
    if (!(b->flags & MEM_GUARD) || (b->flags & (MEM_FREE | MEM_BOUNDARY)) || h->extrabytes < 4)
        return 2;
    return rawword(reinterpret_cast<const uint8_t *>(b + 1) + b->size) == GUARDWORD ? 1 : 0;
}

} // namespace

// --- Heaps ---------------------------------------------------------------------------------

int32_t addheap(int heapnum, const char *name, void *start, uint32_t length, int alignment,
                int extrabytes, int guard, int owner, int names, int lock) {
    // On success the return value is the size of the one free block the new heap starts with; 0
    // means failure, with nothing registered in the table.
    if (heapnum < 0 || heapnum >= MEM_HEAPS || !start || !name) {
        REPORTERROR("addheap - BAD HEAP %d\n", heapnum);
        return 0;
    }
    if (heaptable[heapnum].load()) {
        REPORTERROR("addheap - HEAP %d ALREADY IN USE\n", heapnum);
        return 0;
    }
    if (alignment != 4 && alignment != 8 && alignment != 16) {
        REPORTERROR("addheap - BAD ALIGNMENT %d\n", alignment);
        return 0;
    }
    if (extrabytes < 0 || extrabytes > MAXEXTRABYTES) {
        REPORTERROR("addheap - BAD EXTRA BYTES %d\n", extrabytes);
        return 0;
    }
    // Block sizes are signed 32-bit numbers, so a heap may not be longer than they can express.
    if (length > static_cast<uint32_t>(INT32_MAX)) {
        REPORTERROR("addheap - BAD HEAP LENGTH %u\n", length);
        return 0;
    }
    // At most seven characters of the name are kept, so the longest form, with " HIGH" added, is
    // 12 characters and fits its 16-byte buffer.
    char heapname[8] = {};
    std::strncpy(heapname, name, sizeof heapname - 1);
    char lowname[16], highname[16];
    std::snprintf(lowname, sizeof lowname, "%s LOW", heapname);
    std::snprintf(highname, sizeof highname, "%s HIGH", heapname);

    uint32_t flags = 0;
    if (guard) flags |= MEM_GUARD;
    if (owner) flags |= MEM_OWNER;
    if (names) flags |= MEM_NAMED;
    if (extrabytes < 4) flags &= ~MEM_GUARD;  // no room for the guard word
    if (extrabytes < 12) flags &= ~MEM_OWNER; // nor for the owner
    const int64_t lownamebytes =
        (flags & MEM_NAMED) ? static_cast<int64_t>(std::strlen(lowname)) + 1 : 0;
    const int64_t highnamebytes =
        (flags & MEM_NAMED) ? static_cast<int64_t>(std::strlen(highname)) + 1 : 0;

    // The LOW block's header and record need the record's alignment; everything else is
    // measured from there.
    uint8_t *base = static_cast<uint8_t *>(start);
    const uint8_t *end = base + length;
    // Moves the base up to the next multiple of 16: an address ending in 4 moves by 12. The outer
    // remainder keeps an aligned address where it is. The skipped bytes come off the usable
    // length.
    base += (16 - reinterpret_cast<uintptr_t>(base) % 16) % 16;
    const int64_t usable = end - base;
    // The first free header follows the LOW block's header, record, trailer and name. The HIGH
    // header is rounded down instead, so its trailer and name still fit before the end.
    const int64_t freestart =
        roundup(16 + static_cast<int64_t>(sizeof(HEAP)) + extrabytes + lownamebytes, alignment);
    const int64_t highstart = (usable - 16 - extrabytes - highnamebytes) / alignment * alignment;
    // The free block between the two needs its 16-byte header and at least 8 bytes for its list
    // links.
    if (highstart - freestart - 16 < 8) {
        REPORTERROR("addheap - BAD HEAP LENGTH %u\n", length);
        return 0;
    }

    // Close the whole range, then open each header as it is written.
    unpoison(start, end);
    poison(base, end);
    MEMBLOCK *low = reinterpret_cast<MEMBLOCK *>(base);
    unpoison(low, base + sizeof(MEMBLOCK) + sizeof(HEAP));
    // The heap's own record is built in the payload of the LOW block, so the heap needs no memory
    // of its own elsewhere. It starts with a null lock.
    HEAP *h = new (low + 1) HEAP{};
    std::memcpy(h->name, heapname, sizeof h->name);
    h->base = base;
    h->length = static_cast<uint32_t>(usable);
    h->first = 0;
    h->last = static_cast<uint32_t>(highstart);
    h->alignment = alignment;
    h->extrabytes = extrabytes;
    h->flags = flags;
    h->number = static_cast<uint32_t>(heapnum);
    const uint32_t headat = offsetof_(h, &h->head), tailat = offsetof_(h, &h->tail);
    // The head has size 0, which is also what maxfreemem returns when the list is empty. The tail
    // has the largest size, so an insertion search never runs past it.
    h->head.block = {MEM_TAGSENTINEL, 0, 0, MEM_NOLINK, MEM_NOLINK};
    h->head.nextfree = tailat;
    h->head.prevfree = MEM_NOLINK;
    h->tail.block = {MEM_TAGSENTINEL, 0, INT32_MAX, MEM_NOLINK, MEM_NOLINK};
    h->tail.nextfree = MEM_NOLINK;
    h->tail.prevfree = headat;

    // The next link is set before the header is written, because writeblockheader closes
    // everything up to the end of the extent, and that end comes from the link.
    low->next = static_cast<uint32_t>(freestart);
    low->prev = MEM_NOLINK;
    writeblockheader(h, low, flags | MEM_BOUNDARY, static_cast<int32_t>(sizeof(HEAP)),
                     (flags & MEM_NAMED) ? lowname : nullptr);

    MEMBLOCK *space = openheader(h, static_cast<uint32_t>(freestart), sizeof(MEMFREEBLOCK));
    space->next = h->last;
    space->prev = h->first;
    space->size = static_cast<int32_t>(highstart - freestart - 16);
    linkfreeblock(h, space);

    MEMBLOCK *high = openheader(h, h->last, sizeof(MEMBLOCK));
    // HIGH has no next block, so its extent runs to the end of the heap. Since LOW and HIGH are
    // never free, merging a freed block never has to look beyond the heap.
    high->next = MEM_NOLINK;
    high->prev = static_cast<uint32_t>(freestart);
    writeblockheader(h, high, flags | MEM_BOUNDARY | MEM_TOP, 0,
                     (flags & MEM_NAMED) ? highname : nullptr);

    if (lock) h->lock = new (h->lockstore) std::recursive_mutex;
    // Published last, with release order, so another thread that finds the heap sees it complete.
    heaptable[heapnum].store(h, std::memory_order_release);
    return space->size;
}

int32_t addramheap(void *start, uint32_t length) {
    const int32_t space = addheap(0, "RAM", start, length, 16, 16, 1, 1, 1, 1);
    HEAP *expected = nullptr;
    // Entry 1 becomes a second name for the main heap, unless another heap already holds it.
    if (space) heaptable[1].compare_exchange_strong(expected, heaptable[0].load());
    return space;
}

int32_t allocramheap(uint32_t length) {
    if (heaptable[0].load()) {
        REPORTERROR("allocramheap - HEAP 0 ALREADY IN USE\n");
        return 0;
    }
    // aligned_alloc is given a multiple of its alignment: 100 is raised to 112, and 0 still asks
    // for 16. The heap itself is set up with the length as given.
    const size_t bytes = (static_cast<size_t>(length) + 15) / 16 * 16;
    void *memory = std::aligned_alloc(16, bytes ? bytes : 16);
    if (!memory) {
        REPORTERROR("allocramheap - NOT ENOUGH MEMORY FOR %u BYTES\n", length);
        return 0;
    }
    const int32_t space = addramheap(memory, length);
    if (!space) {
        std::free(memory);
        return 0;
    }
    rammemory = memory;
    return space;
}

void initram() {
    // Does nothing if a main heap already exists, so a caller may set up its own with addramheap
    // first.
    if (!ramheapexists()) allocramheap(static_cast<uint32_t>(ramheapsize));
}

int ramheapexists() { return heaptable[0].load(std::memory_order_acquire) ? 1 : 0; }

// Takes the heap out of the table and returns its memory to plain use, without freeing it; that
// stays with whoever supplied it. The lock is not taken here, so no other thread may still be
// working in the heap.
int removeheap(int heapnum) {
    if (heapnum < 0 || heapnum >= MEM_HEAPS) return 0;
    HEAP *h = heaptable[heapnum].load();
    if (!h) return 0;
    for (auto &entry : heaptable) {
        // Set anew for each entry, because a failed exchange overwrites it with the value found.
        // Every entry naming this heap is cleared, aliases included.
        HEAP *same = h;
        entry.compare_exchange_strong(same, nullptr);
    }
    if (h->lock) h->lock->~recursive_mutex();
    // Copied out first, because the record lies inside the memory being cleared.
    uint8_t *base = h->base;
    const uint32_t length = h->length;
    std::memset(static_cast<void *>(h), 0, sizeof *h);
    unpoison(base, base + length);
    return 1;
}

// Starts at 1, leaving 0 to the main heap. MEM_HEAPS, which addheap rejects, means that no entry
// is free.
int freeheapslot() {
    for (int i = 1; i < MEM_HEAPS; i++)
        if (!heaptable[i].load()) return i;
    return MEM_HEAPS;
}

// --- Blocks --------------------------------------------------------------------------------

void *reservememadr(const char *name, int32_t size, uint32_t flags) {
    HEAP *h = heapnumbered(flags);
    if (!h) {
        REPORTERROR("reservememadr - NO HEAP %u\n", flags & MEM_HEAPMASK);
        return nullptr;
    }
    if (size < 0) {
        REPORTERROR("reservememadr - BAD SIZE VALUE %d\n", size);
        return nullptr;
    }
    HeapLock hold(h);
    const bool named = name && (h->flags & MEM_NAMED);
    // The space to find holds payload, trailer and name. For 100 bytes named TEST in a heap with
    // 16 extra bytes and alignment 16 that is 100 + 16 + 5 = 121, rounded to 128.
    const int64_t need = roundup(
        static_cast<int64_t>(std::max<int32_t>(size, 8)) + blockextrabytes(h, name), h->alignment);
    MEMBLOCK *f = (flags & MEM_LARGEST) ? largestfreeblock(h) : findfreeblock(h, need);
    // Running out of room is not reported, only answered with null, and the free list is still
    // untouched at this point.
    if (!f || f->size < need) return nullptr;
    unlinkfreeblock(h, f);

    const uint32_t at = offsetof_(h, f);
    MEMBLOCK *used = f;
    // With 208 bytes free and 128 needed, 80 are spare: 16 go to a new header and 64 form the
    // remaining free block. A smaller spare stays inside the used block's extent as padding.
    if (f->size - need > MEM_SPLITSPARE) {
        const int32_t rest = static_cast<int32_t>(f->size - need - 16);
        if (flags & MEM_TOP) {
            // The used block takes the top end; the low end stays free under f's header.
            used = splitblock(h, f, at + static_cast<uint32_t>(f->size - need), sizeof(MEMBLOCK));
            // The smaller size must be in place before the block is linked again, as the list is
            // sorted by it.
            f->size = rest;
            linkfreeblock(h, f);
        } else {
            MEMBLOCK *space =
                splitblock(h, f, at + 16 + static_cast<uint32_t>(need), sizeof(MEMFREEBLOCK));
            space->size = rest;
            linkfreeblock(h, space);
        }
    }
    // Records the size asked for, so memblocksize returns the request and not the rounded space.
    // By now the next link is final in all three cases.
    writeblockheader(h, used, usedflags(h, flags, named), size, named ? name : nullptr);
    return payload(used);
}

void *reservememstd(int32_t size) { return reservememadr(nullptr, size, defaultheapflags.load()); }

// Returns 1 when the block was freed. Null gives 0 silently; an address that is not a live block
// is logged and gives 0, with the heap unchanged.
int releasememadr(void *address) {
    if (!address) return 0;
    HEAP *h = heapholding(address);
    if (!h) {
        memlog("releasememadr", address);
        return 0;
    }
    HeapLock hold(h);
    MEMBLOCK *b = liveblock(h, address);
    if (!b) {
        memlog("releasememadr", address);
        return 0;
    }
    // Taken before the merging below changes the next link; the bytes to close afterwards end
    // here.
    uint8_t *oldend = extentend(h, b);
    MEMBLOCK *prev = memheapblock(h, b->prev);
    MEMBLOCK *next = memheapblock(h, b->next);
    MEMBLOCK *merged = b;
    // If the block is merged into the one before it, its header stays behind in free space;
    // without its tag, liveblock will not accept it a second time.
    b->tag = 0;
    // Every release merges at once, so two free blocks never stand side by side and one look each
    // way is enough.
    if (prev->flags & MEM_FREE) {
        unlinkfreeblock(h, prev);
        prev->next = b->next;
        next->prev = b->prev;
        merged = prev;
    }
    bool absorbednext = false;
    if (next->flags & MEM_FREE) {
        unlinkfreeblock(h, next);
        merged->next = next->next;
        memheapblock(h, next->next)->prev = offsetof_(h, merged);
        absorbednext = true;
    }
    // Worked out afresh from the links, which gives the right size with none, one or both
    // neighbours merged.
    merged->size = static_cast<int32_t>(merged->next - offsetof_(h, merged) - 16);
    if (merged == b) {
        unpoison(b, reinterpret_cast<uint8_t *>(b) + sizeof(MEMFREEBLOCK));
        poison(reinterpret_cast<uint8_t *>(b) + sizeof(MEMFREEBLOCK), oldend);
    } else {
        poison(b, oldend);
    }
    linkfreeblock(h, merged);
    // The absorbed neighbour's header and links were still open; now they are ordinary free space
    // and are closed like the rest.
    if (absorbednext) poison(next, reinterpret_cast<uint8_t *>(next) + sizeof(MEMFREEBLOCK));
    return 1;
}

int releasememstd(void *address) { return releasememadr(address); }

// Resizes in place, so the address never changes; null means that the size or address was bad. A
// size of -1 asks for all the space available. If growth does not fit, the block gets what there
// is, so the caller has to check memblocksize to learn the result.
void *resize(void *address, int32_t newsize) {
    if (newsize < -1) {
        REPORTERROR("resize - BAD RESIZE VALUE %d\n", newsize);
        return nullptr;
    }
    HEAP *h = address ? heapholding(address) : nullptr;
    if (!h) {
        memlog("resize", address);
        return nullptr;
    }
    HeapLock hold(h);
    MEMBLOCK *b = liveblock(h, address);
    if (!b) {
        memlog("resize", address);
        return nullptr;
    }
    uint8_t *p = payload(b);
    const int32_t trailer = storedextrabytes(h, b);
    const int64_t oldsize = b->size;
    // Bytes at or past `opened` were closed before this call, apart from what is opened below.
    uint8_t *opened = p + oldsize + trailer;
    MEMBLOCK *next = memheapblock(h, b->next);
    // A free neighbour is taken in even when shrinking, so what is given back below joins it as
    // one piece and no two free blocks end up adjacent.
    if (next->flags & MEM_FREE) {
        unlinkfreeblock(h, next);
        b->next = next->next;
        memheapblock(h, b->next)->prev = offsetof_(h, b);
        opened = std::max(opened, reinterpret_cast<uint8_t *>(next) + sizeof(MEMFREEBLOCK));
    }
    // Everything between this header and the next one, so payload, trailer, name and padding.
    const int64_t space = static_cast<int64_t>(b->next - offsetof_(h, b)) - 16;
    int64_t size = newsize == -1 ? space - trailer : newsize;
    int64_t need = roundup(std::max<int64_t>(size, 8) + trailer, h->alignment);
    if (need > space) {
        need = space;
        size = space - trailer;
    }
    // Move the trailer and name to the new end of the payload.
    uint8_t *moved = p + std::max(oldsize, size) + trailer;
    // Old and new positions of the trailer are opened before the move. For a small change the two
    // ranges overlap: growing by 4 shifts a 16-byte trailer onto itself.
    unpoison(p, moved);
    blockmove(p + oldsize, p + size, static_cast<size_t>(trailer));
    opened = std::max(opened, moved);
    b->size = static_cast<int32_t>(size);

    // With 16 trailer bytes and a space of 128, shrinking to 20 needs 48; the spare 80 becomes a
    // header and 64 free bytes. Shrinking to 40 needs 64, and the spare 64 is kept as padding.
    if (space - need > MEM_SPLITSPARE) {
        MEMBLOCK *rest = splitblock(h, b, offsetof_(h, p + need), sizeof(MEMFREEBLOCK));
        poison(reinterpret_cast<uint8_t *>(rest) + sizeof(MEMFREEBLOCK), opened);
        rest->size = static_cast<int32_t>(space - need - 16);
        linkfreeblock(h, rest);
    }
    // Only now are the size, the next link and the name final, so the block can be closed again
    // around them.
    shapeused(h, b);
    return address;
}

// Reads the header in front of the address without any check, so the address must be the start of
// a live block; checkedblocksize is the form for addresses in doubt.
int32_t memblocksize(const void *address) { return address ? memblockheader(address)->size : 0; }

int32_t checkedblocksize(const void *address) {
    HEAP *h = address ? heapholding(address) : nullptr;
    if (!h) return -1;
    HeapLock hold(h);
    const MEMBLOCK *b = liveblock(h, address);
    return b ? b->size : -1;
}

// Counts the payload bytes from the address to the end of its block: 30 bytes into a block of 100
// gives 70. An address in free space, a header, a trailer or a boundary block gives 0, and one
// outside all heaps gives -1.
int64_t memheldbytes(const void *address) {
    HEAP *h = address ? heapholding(address) : nullptr;
    if (!h) return -1;
    const uint8_t *a = static_cast<const uint8_t *>(address);
    HeapLock hold(h);
    // The start of a block is the quick case and needs no walk.
    if (const MEMBLOCK *b = liveblock(h, address)) return b->size;
    // Walk the blocks in address order to the one whose extent holds the address; the
    // links only ever lead upwards, so a damaged heap ends the walk.
    const uint32_t target = offsetof_(h, a);
    uint32_t at = h->first;
    while (headeroffset(h, at)) {
        MEMBLOCK *b = memheapblock(h, at);
        if (b->next == MEM_NOLINK || b->next <= at) return 0;
        if (target < b->next) {
            // The block found is put through liveblock as well, so its size is used only after its
            // links and flags have been checked.
            if (b->tag != MEM_TAGUSED || (b->flags & (MEM_FREE | MEM_BOUNDARY)) ||
                liveblock(h, payload(b)) != b)
                return 0;
            const uint8_t *p = payload(b);
            return a >= p && a <= p + b->size ? p + b->size - a : 0;
        }
        at = b->next;
    }
    return 0;
}

int32_t memheldsize(const void *address) {
    // Outside every heap and nothing held both come back as 0 here; memheldbytes tells them apart.
    const int64_t n = memheldbytes(address);
    return n < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

const char *memblockname(const void *address) {
    if (!address) return nullptr;
    const MEMBLOCK *b = memblockheader(address);
    if (!(b->flags & MEM_NAMED)) return nullptr;
    const HEAP *h = heapholding(address); // boundary blocks carry no heap number
    if (!h) return nullptr;
    // Points into the block itself, behind payload and trailer, so the name is good only until the
    // block is resized or released.
    return reinterpret_cast<const char *>(address) + b->size + h->extrabytes;
}

uint32_t memblockflags(const void *address) { return address ? memblockheader(address)->flags : 0; }

int32_t maxfreemem() {
    HEAP *h = heapnumbered(defaultheapflags.load());
    if (!h) return 0;
    HeapLock hold(h);
    // This is raw space. A reservation also needs its trailer and name, so asking for exactly this
    // many bytes fails in a heap with extra bytes.
    return memheapblock(h, h->tail.prevfree)->size;
}

// --- Checks and dumps ----------------------------------------------------------------------

int checkblocksentinel(const MEMBLOCK *block) {
    const HEAP *h = heapholding(block);
    return h ? checksentinel(h, block) : 2;
}

void dumpheap(uint32_t flags) {
    HEAP *h = heapnumbered(flags);
    if (!h) return;
    HeapLock hold(h);
    const char *equals = "================================================================\n";
    std::fputs(equals, stdout);
    std::fputs(equals, stdout);
    std::fputs("----------------------------------------------------------------\n", stdout);
    int64_t freebytes = 0;
    // Walks all blocks in address order, from LOW to HIGH, free ones included.
    for (uint32_t at = h->first; at != MEM_NOLINK;) {
        MEMBLOCK *b = memheapblock(h, at);
        const bool isfree = b->flags & MEM_FREE;
        const bool boundary = b->flags & MEM_BOUNDARY;
        // The extent includes the 16-byte header and any padding, so it is larger than the size
        // printed beside it. HIGH shows 0.
        const long extent = b->next == MEM_NOLINK ? 0 : static_cast<long>(b->next - at);
        const uint8_t *p = payload(b);
        const uint8_t *trailer = p + (isfree ? 0 : b->size);
        char name[64] = "   SPACE ";
        if (!isfree) storedname(h, b, name, sizeof name);
        // Boundary blocks are left out, as LOW's payload is the heap record itself and not a
        // caller's data.
        const uint16_t crc =
            isfree || boundary || b->size == 0 ? 0 : crc16(p, static_cast<size_t>(b->size));
        static const char *const guardstate[] = {"BAD", "ok", "-"};
        std::printf("%-12s %08lx %11ld %11ld %04x %04x %3s", name,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)),
                    static_cast<long>(b->size), extent, b->flags, crc,
                    guardstate[checksentinel(h, b)]);
        if (!isfree && (b->flags & MEM_OWNER))
            if (const char *path = ownerpath(rawword(trailer + TRAILEROWNER)))
                std::printf(" %s.%d", path, static_cast<int>(rawword(trailer + TRAILERLINE)));
        std::fputc('\n', stdout);
        if (isfree) freebytes += b->size;
        at = b->next;
    }
    std::printf("\nTOTAL FREE MEMORY: %ld ($%08lx)\n", static_cast<long>(freebytes),
                static_cast<unsigned long>(freebytes));
    std::fputs(equals, stdout);
    std::fflush(stdout);
}

void dumpdefaultheap() { dumpheap(defaultheapflags.load()); }

// Checks every guard word in one heap and returns 0 at the first damaged one, after reporting it.
// A heap number with no heap counts as valid, and so do blocks without a guard.
int validatemem(uint32_t flags) {
    HEAP *h = heapnumbered(flags);
    if (!h) return 1;
    HeapLock hold(h);
    for (uint32_t at = h->first; at != MEM_NOLINK;) {
        MEMBLOCK *b = memheapblock(h, at);
        if (checksentinel(h, b) == 0) {
            uint8_t *guard = payload(b) + b->size;
            char name[64];
            storedname(h, b, name, sizeof name);
            char value[4];
            // Copied raw because the trailer is closed to normal reads. The four bytes have no
            // terminator, so the format limits the output to four characters.
            rawcopy(value, guard, 4);
            REPORTERROR("validatemem - SENTINEL CORRUPTED.  BLOCK '%s' ADR 0x%lx, LENGTH "
                        "%ld\nSentinel ADR 0x%lx, "
                        "VALUE '%4.4s'\n",
                        name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(payload(b))),
                        static_cast<long>(b->size),
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(guard)), value);
            return 0;
        }
        at = b->next;
    }
    return 1;
}

int validateallmem() {
    for (int i = 0; i < MEM_HEAPS; i++) {
        HEAP *h = heaptable[i].load();
        bool seen = false;
        // A heap listed under several numbers is checked once, at the lowest.
        for (int j = 0; j < i && !seen; j++) seen = heaptable[j].load() == h;
        if (h && !seen && !validatemem(static_cast<uint32_t>(i))) return 0;
    }
    return 1;
}
