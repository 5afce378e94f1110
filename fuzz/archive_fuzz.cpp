// Archive directories held in memory: every lookup walks the bytes in a heap block of the
// input's size and must stay inside them, whatever the header claims.
#include "big.h"
#include "fatal.h"
#include "mem.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        initram();
        fatalreports.store(0);
        return true;
    }();
    (void)ready;
    if (size > 1 << 20) return 0;
    FATALREPORTS quiet(0);
    auto *block = static_cast<char *>(reservememadr("archive", int32_t(size), 0));
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    const int32_t count = bigentrycount(block);
    bigheadersize(block);
    char name[BIG_ENTRYNAMESIZE];
    for (int32_t i = 0; i < count && i < 64; i++) {
        int32_t offset = 0, length = 0;
        const char *found = searchbigentry(block, nullptr, i, &offset, &length);
        if (const auto *entry = static_cast<const uint8_t *>(bigentrynumadr(block, i))) {
            // An entry handed out lies inside the block: read its first and last bytes.
            volatile uint8_t sink = entry[0];
            if (bigentrysize > 0) sink = entry[bigentrysize - 1];
            (void)sink;
        }
        if (found && bigentryname(block, i, name, sizeof name))
            bigentryadr(block, name); // the first entry of that name
    }
    bigentryoffset(block, "a");
    findbigentryadr(block, "title.fsh");
    void *slots[3];
    locatebigs(block, "a,b,title.fsh", slots, 3);
    releasememadr(block);
    return 0;
}
