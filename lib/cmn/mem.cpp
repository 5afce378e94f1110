// Stand-in for the memory manager until its heaps exist.
#include "mem.h"

#include "plathost.h"

#include <atomic>

static std::atomic<int> ramready{0};

void initram() { ramready.store(1); }

int ramheapexists() { return ramready.load(); }

uint64_t memoryreport() {
    uint64_t physical = 0, pagefile = 0;
    return plat_memstatus(&physical, &pagefile) ? pagefile : 0;
}
