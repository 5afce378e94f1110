// The library's heaps: named blocks with a 16-byte header, guard words and owners.
#pragma once

#include <cstdint>

// Allocation flags: the low 4 bits pick the heap (0 and 1 the main heap "RAM").
enum : uint32_t {
    MEM_HEAPMASK = 0x000F,
    MEM_TOP = 0x0010,     // place the block at the top end of the chosen free block
    MEM_LARGEST = 0x0020, // take the largest free block
};

extern uint32_t defaultheapflags;

// Makes the 16 MB main heap "RAM" once.
void initram();
int ramheapexists();

// A named block of size bytes from the heap the flags pick; null when there is no room.
void *reservememadr(const char *name, int32_t size, uint32_t flags);
void *reservememstd(int32_t size);
// Frees a block from reservememadr; 1 when it was freed.
int releasememadr(void *payload);
int releasememstd(void *payload);
// Grows or shrinks a block in place (-1: as large as possible); the address never changes.
void *resize(void *payload, int32_t newsize);
int32_t memblocksize(const void *payload);
const char *memblockname(const void *payload);
uint32_t memblockflags(const void *payload);
// The largest free block of the default heap.
int32_t maxfreemem();

// The page-file bytes still available (free memory and free swap).
uint64_t memoryreport();
