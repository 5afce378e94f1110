// The play-by-play's tables: the first byte picks the starting pitchers' remark pairs
// (speech/zpbypstr.dat, even) or the clip offset table (speech/zpbypdat.off, odd, its speech
// bank's size in the next four bytes). Pairs taken end with {0, 0}, have positive ids and
// counts and no more clips than the remarks hold; a table taken has every clip's offset
// inside the bank. Nothing is read outside the table.
#include "pbp.h"
#include "phrases.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 1 << 17) return 0;
    // The table alone in a block of its size, as the loader holds it.
    const bool offsets = data[0] & 1;
    const size_t skip = offsets ? 5 : 1;
    if (size < skip) return 0;
    const size_t n = size - skip;
    auto *table = static_cast<uint8_t *>(std::malloc(n ? n : 1));
    if (n) std::memcpy(table, data + skip, n);
    if (!offsets) {
        PBP_StarterPair pairs[PBP_STARTERPAIRS + 1];
        int32_t at = -1;
        const char *why = PBP_ReadStarterPairs(table, int32_t(n), pairs, &at);
        int clips = 0, count = 0;
        for (const PBP_StarterPair &p : pairs) {
            if (p.id == 0 && p.count == 0) break;
            if (why || p.id < 0 || p.count <= 0) __builtin_trap();
            clips += p.count;
            count++;
        }
        if (count > PBP_STARTERPAIRS || clips > PBP_STARTERCLIPS || at < 0) __builtin_trap();
    } else {
        int32_t banksize;
        std::memcpy(&banksize, data + 1, 4);
        int32_t clip = 0;
        if (!PBP_CheckOffsetTable(table, int32_t(n), banksize, &clip)) {
            if (n < size_t(PBP_OFFSETBYTES)) __builtin_trap();
            for (int32_t c = 0; c <= PBP_LASTCLIP; c++)
                if (PBP_TableOffset(table, c) >= banksize) __builtin_trap();
        } else if (clip > PBP_LASTCLIP) {
            __builtin_trap();
        }
    }
    std::free(table);
    return 0;
}
