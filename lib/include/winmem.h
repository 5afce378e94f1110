// Leftovers of the host memory module: touching a range of pages, and the current
// directory with a suffix.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The page size, set by the first page allocation of the memory manager; 0 before it.
extern std::atomic<uint32_t> mempagesize;

// Walks the pages of the range (clamped to physical memory) so that they are resident.
void touchmempages(const void *addr, size_t len);
// The current directory with the suffix appended into buf; 0 when it would not fit.
char *curdirwith(char *buf, const char *suffix, size_t size);
