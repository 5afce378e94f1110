// The play-by-play's own tables, checked apart from the rest of the commentary so that each
// can be fuzzed alone: the starting pitchers' remark pairs and the clip offset table.
#include "pbp.h"
#include "phrases.h"

#include <cstring>

namespace {

// Walks the eight-byte pairs up to the {0, 0} terminator and returns null, or a message for the
// first pair that breaks a rule. Either way *pair holds the index reached, and a table that ends
// without its terminator fails.
const char *starterpairs(const uint8_t *bytes, int32_t size,
                         PBP_StarterPair pairs[PBP_STARTERPAIRS + 1], int32_t *pair) {
    int32_t clips = 0;
    for (int32_t n = 0;; n++) {
        *pair = n;
        if (!bytes || size < 0 || (n + 1) * 8 > size) return "ends before its terminating pair";
        PBP_StarterPair p;
        std::memcpy(&p, bytes + 8 * n, 8);
        if (p.id == 0 && p.count == 0) return nullptr;
        // Tested after the terminator, so a full table and its terminator still pass.
        if (n == PBP_STARTERPAIRS) return "holds more than 88 pitchers";
        // The count is compared with the clips still left, not added first, so a huge count cannot
        // overflow the sum.
        if (p.id < 0 || p.count <= 0 || p.count > PBP_STARTERCLIPS - clips)
            return "has a pair out of range";
        clips += p.count;
        pairs[n] = p;
    }
}

} // namespace

const char *PBP_ReadStarterPairs(const uint8_t *bytes, int32_t size,
                                 PBP_StarterPair pairs[PBP_STARTERPAIRS + 1], int32_t *pair) {
    const size_t all = sizeof(PBP_StarterPair) * (PBP_STARTERPAIRS + 1);
    std::memset(pairs, 0, all);
    const char *why = starterpairs(bytes, size, pairs, pair);
    // A failure also clears the pairs copied before it, so callers never see half a table.
    if (why) std::memset(pairs, 0, all);
    return why;
}

int32_t PBP_TableOffset(const uint8_t *table, int32_t clip) {
    const uint8_t *p = table + 3 * clip;
    // Three bytes, high byte first, in units of 256 bytes: 00 01 02 is 258, offset 66,048.
    return (p[0] << 16 | p[1] << 8 | p[2]) << 8;
}

const char *PBP_CheckOffsetTable(const uint8_t *table, int32_t size, int32_t banksize,
                                 int32_t *clip) {
    *clip = -1;
    if (!table || size < PBP_OFFSETBYTES) return "is shorter than 40401 bytes";
    if (banksize <= 0) return "has no speech bank zpbypdat.big beside it";
    for (int32_t c = 0; c <= PBP_LASTCLIP; c++)
        if (PBP_TableOffset(table, c) >= banksize) {
            *clip = c;
            return "points past the end of the speech bank";
        }
    return nullptr;
}
