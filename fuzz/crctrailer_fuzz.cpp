// CRC trailers: the load hook checks the trailer of a block of the input's bytes and
// either cuts it off or refuses the block.
#include "fatal.h"
#include "loadfile.h"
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
    void *block = reservememadr("crcfile", int32_t(size), 0);
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    const int trailer = hascrctrailer(block);
    const int good = checkcrctrailer(block);
    void *kept = loadcallcrc(block, "fuzz.dat", 0);
    // A block without a trailer passes whole; a good trailer is cut off; a bad one is
    // refused (and the block released).
    if (!trailer && kept != block) __builtin_trap();
    if (trailer && good && (kept != block || memblocksize(kept) != int32_t(size) - CRCTRAILER_SIZE))
        __builtin_trap();
    if (trailer && !good && kept) __builtin_trap();
    if (kept) releasememadr(kept);
    return 0;
}
