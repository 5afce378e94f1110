// Host memory: memory status and page-granular blocks for the file layer.
#include "fatal.h"
#include "mem.h"
#include "plathost.h"
#include "winmem.h"

#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

namespace {
// Unmapping needs the length, which freepages is not given: keep it per mapping.
std::mutex pagelock;
std::unordered_map<void *, size_t> pagemaps;

// Asks the system once and caches the answer in mempagesize. Two threads arriving together merely
// store the same value twice.
uint32_t pagesize() {
    uint32_t page = mempagesize.load();
    if (page == 0) {
        const long asked = sysconf(_SC_PAGESIZE);
        page = asked > 0 ? static_cast<uint32_t>(asked) : 4096;
        mempagesize.store(page);
    }
    return page;
}
} // namespace

// Gives the page file figure from plat_memstatus, or 0 when the query fails.
uint64_t memoryreport() {
    uint64_t physical = 0, pagefile = 0;
    return plat_memstatus(&physical, &pagefile) ? pagefile : 0;
}

uint64_t totalphysmem() {
    uint64_t physical = 0, pagefile = 0;
    return plat_memstatus(&physical, &pagefile) ? physical : 0;
}

uint64_t availphysmem() {
    const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) : 0;
}

void *allocpages(size_t *length) {
    if (!length || *length == 0) return nullptr;
    const size_t page = pagesize();
    // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192. The caller's length is
    // changed to this only on success.
    const size_t rounded = (*length + page - 1) / page * page;
    void *addr = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (addr == MAP_FAILED) {
        REPORTERROR("allocpages - NOT ENOUGH MEMORY FOR %zu BYTES\n", rounded);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(pagelock);
        pagemaps[addr] = rounded;
    }
    *length = rounded;
    return addr;
}

int freepages(void *addr) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(pagelock);
        auto found = pagemaps.find(addr);
        // An address that allocpages did not hand out, or one already freed, gives 0 and unmaps
        // nothing.
        if (found == pagemaps.end()) return 0;
        length = found->second;
        // The entry goes before the unmapping. Afterwards another thread could be given the same
        // address, and erasing then would remove its new entry.
        pagemaps.erase(found);
    }
    return munmap(addr, length) == 0 ? 1 : 0;
}
