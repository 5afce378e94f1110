// The library's heaps: named blocks with a 16-byte header, guard words and owners.
//
// A heap is one contiguous range cut into blocks that tile it without gaps. Every block
// starts with a MEMBLOCK header; the caller holds the payload address just after it.
// Behind the payload lie the heap's block extra bytes (the trailer: guard word "BEND",
// owner index, line, a cleared word) and, when the heap keeps names, the block's name.
// The first block of a heap (LOW) holds the HEAP record as its payload; the last (HIGH)
// is empty. Free blocks sit in a free list kept in ascending order of size.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Block flags, which are also the allocation request flags.
enum : uint32_t {
    MEM_HEAPMASK = 0x000F,  // heap number, an index into heaptable
    MEM_TOP = 0x0010,       // place the block at the top end of the chosen free block
    MEM_LARGEST = 0x0020,   // take the largest free block
    MEM_NAMED = 0x0100,     // a NUL-terminated name follows the trailer
    MEM_GUARD = 0x0200,     // the trailer begins with the guard word "BEND"
    MEM_OWNER = 0x0400,     // the trailer records the owner (source path index, line)
    MEM_CLEARWORD = 0x0800, // the trailer's fourth word is cleared to 0
    MEM_FREE = 0x4000,      // the block is free
    MEM_BOUNDARY = 0x8000,  // LOW or HIGH block: never freed, never merged
};

constexpr int MEM_HEAPS = 16;
constexpr uint32_t MEM_NOLINK = 0xFFFFFFFF; // a link that leads nowhere
constexpr int32_t MEM_SPLITSPARE = 64;      // a free block is split only above this spare
constexpr int32_t MEM_RAMHEAPSIZE = 0x1000000;

// Block header. Links are byte offsets from the heap's base, so the header stays 16 bytes
// on a 64-bit machine.
struct MEMBLOCK {
    uint16_t tag; // "MB" used, "FB" free, "SB" sentinel, 0 between lists
    uint16_t flags;
    int32_t size;  // used: the size asked for; free: bytes up to the next header
    uint32_t next; // next block in address order (MEM_NOLINK after HIGH)
    uint32_t prev; // previous block in address order (MEM_NOLINK before LOW)
};
static_assert(sizeof(MEMBLOCK) == 16);
static_assert(offsetof(MEMBLOCK, flags) == 2 && offsetof(MEMBLOCK, size) == 4);
static_assert(offsetof(MEMBLOCK, next) == 8 && offsetof(MEMBLOCK, prev) == 12);

constexpr uint16_t MEM_TAGUSED = 'M' | ('B' << 8);
constexpr uint16_t MEM_TAGFREE = 'F' | ('B' << 8);
constexpr uint16_t MEM_TAGSENTINEL = 'S' | ('B' << 8);

// A free block's first two payload words link it into the free list; the list's two
// sentinels have the same shape.
struct MEMFREEBLOCK {
    MEMBLOCK block;
    uint32_t nextfree;
    uint32_t prevfree;
};
static_assert(sizeof(MEMFREEBLOCK) == 24);

// The heap record: the payload of the heap's LOW block.
struct HEAP {
    char name[8];       // at most 7 characters
    uint32_t first;     // offset of the LOW block
    uint32_t last;      // offset of the HIGH block
    MEMFREEBLOCK head;  // free-list head sentinel, size 0
    MEMFREEBLOCK tail;  // free-list tail sentinel, size 0x7FFFFFFF
    int32_t alignment;  // every block extent is a multiple of it (4, 8 or 16)
    int32_t extrabytes; // trailer bytes behind every payload
    uint32_t flags;     // MEM_NAMED, MEM_GUARD, MEM_OWNER as the heap keeps them
    uint32_t number;    // the heaptable entry the heap was added as
    uint32_t length;    // bytes from base to the end of the heap's range
    uint8_t *base;      // where the LOW block starts
    // The heap lock (null when the heap has none). A recursive mutex kept inside the record
    // until heaps take their lock from the library's mutex pool.
    std::recursive_mutex *lock;
    alignas(std::recursive_mutex) unsigned char lockstore[sizeof(std::recursive_mutex)];
};

extern std::atomic<HEAP *> heaptable[MEM_HEAPS];
// The flags used where a caller gives none (heap 0 at start).
extern std::atomic<uint32_t> defaultheapflags;
// The size initram gives the main heap "RAM"; set it before initram to change it.
extern int32_t ramheapsize;

inline MEMBLOCK *memheapblock(const HEAP *heap, uint32_t offset) {
    return reinterpret_cast<MEMBLOCK *>(heap->base + offset);
}
inline MEMBLOCK *memblockheader(const void *payload) {
    return reinterpret_cast<MEMBLOCK *>(
               const_cast<uint8_t *>(static_cast<const uint8_t *>(payload))) -
           1;
}

// Lays out a heap over [start, start + length) as heap number heapnum and enters it in
// heaptable; returns the size of its one free block (0 when refused).
int32_t addheap(int heapnum, const char *name, void *start, uint32_t length, int alignment,
                int extrabytes, int guard, int owner, int names, int lock);
// The main heap "RAM" over the given range, as heap 0 with heap 1 an alias of it.
int32_t addramheap(void *start, uint32_t length);
// The main heap over memory taken from the C++ runtime.
int32_t allocramheap(uint32_t length);
// Makes the main heap of ramheapsize bytes once.
void initram();
int ramheapexists();
// Takes a heap out of heaptable (and any alias of it); 1 when there was one.
int removeheap(int heapnum);
// The first heap number from 1 to 15 without a heap; 16 when none is free.
int freeheapslot();

// A named block of size bytes from the heap the flags pick; null when there is no room.
void *reservememadr(const char *name, int32_t size, uint32_t flags);
void *reservememstd(int32_t size);
// Frees a block from reservememadr; 1 when it was freed, 0 when the address is not a block
// in use (logged; the heap is left as it was).
int releasememadr(void *payload);
int releasememstd(void *payload);
// Grows or shrinks a block in place (-1: as large as possible); the address never changes.
// Null when the address is not a block in use or the size is not valid.
void *resize(void *payload, int32_t newsize);
int32_t memblocksize(const void *payload);
// The size of the block in use whose payload starts at the address, checked against the
// heap it lies in; -1 for anything else (null, an address outside every heap, inside a
// block, or at a free or boundary block). Unlike memblocksize it never reads bytes in
// front of an address that is no block's payload.
int32_t checkedblocksize(const void *payload);
// Bytes from the address to the end of the payload of the block in use that holds it: the
// room a record found inside a larger block (an archive entry) may use. -1 when the
// address lies outside every heap; 0 when it lies in a heap but in no payload.
int64_t memheldbytes(const void *address);
// memheldbytes as a block size: at most INT32_MAX, 0 when the address lies in no payload.
int32_t memheldsize(const void *address);
const char *memblockname(const void *payload);
uint32_t memblockflags(const void *payload);
// The largest free block of the default heap; 0 when it has none.
int32_t maxfreemem();

// Guard state of a block: 2 not checked (no guard, free or boundary), 1 intact, 0 broken.
int checkblocksentinel(const MEMBLOCK *block);
// Prints every block of the heap the flags pick to standard output.
void dumpheap(uint32_t flags);
void dumpdefaultheap();
// 0 when a guard word of the heap is broken (reported), non-zero otherwise.
int validatemem(uint32_t flags);
int validateallmem();

// Host memory: the page-file bytes still available, physical memory, and whole pages.
uint64_t memoryreport();
uint64_t totalphysmem();
uint64_t availphysmem();
// Rounds *length up to whole pages, stores it back and maps that many read-write bytes.
void *allocpages(size_t *length);
// Gives back pages from allocpages; 1 when they were ours.
int freepages(void *addr);
