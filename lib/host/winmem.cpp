/*
 * Two helpers with no shared state: one reads a byte from each page of a block, the other appends
 * a suffix to the working directory's path.
 */
#include "winmem.h"

#include "fatal.h"
#include "plathost.h"

#include <cstring>
#include <unistd.h>

std::atomic<uint32_t> mempagesize{0};

void touchmempages(const void *addr, size_t len) {
    const uint32_t page = mempagesize.load();
    if (page == 0) {
        REPORTERROR("touchmempages - MUST initmenman FIRST\n");
        return;
    }
    uint64_t physical = 0, pagefile = 0;
    if (plat_memstatus(&physical, &pagefile) && len > physical) len = static_cast<size_t>(physical);
    const volatile uint8_t *p = static_cast<const volatile uint8_t *>(addr);
    // The volatile pointer keeps these reads from being optimised away; with 4096-byte pages and a
    // length of 10000, offsets 0, 4096 and 8192 are read.
    for (size_t off = 0; off < len; off += page) (void)p[off];
}

char *curdirwith(char *buf, const char *suffix, size_t size) {
    if (!buf || size == 0) return nullptr;
    if (!getcwd(buf, size)) return nullptr;
    const size_t have = std::strlen(buf);
    const size_t add = suffix ? std::strlen(suffix) : 0;
    if (have + add + 1 > size) return nullptr;
    if (add) std::memcpy(buf + have, suffix, add + 1);
    return buf;
}
