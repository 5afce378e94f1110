// The checks of players.bin, apart from the league so that they can be fuzzed alone.
#include "fecrelist.h"

#include <cstdio>
#include <cstring>

namespace {

// Checks the bytes of a created-players file before they may reach the league. The bytes are
// copied into a local record, each slot's state, id and packed ratings are tested against fixed
// limits, and the result is handed over only when every slot has passed. Fields are cut out of
// their words by shift and mask, so width must stay below 32.
uint32_t bits(uint32_t word, int bit, int width) { return (word >> bit) & ((1u << width) - 1); }

struct RangeField {
    const char *name;
    bool pitcher; // a word of the pitcher record, else of the player record
    int word, bit, width;
    uint32_t maximum;
};
// The masks let through more than the game's limits: 4 bits hold 0..15 but a position ends at 8,
// and 7 bits hold 0..127 but a rating ends at 99.
constexpr RangeField rangeFields[] = {
    {"position", false, 1, 13, 4, 8},   {"stamina", true, 1, 0, 7, 99},
    {"fastball", true, 1, 7, 7, 99},    {"curve", true, 1, 14, 7, 99},
    {"slider", true, 1, 24, 7, 99},     {"knuckleball", true, 3, 0, 7, 99},
    {"sinker", true, 2, 0, 7, 99},      {"splitfinger", true, 2, 7, 7, 99},
    {"screwball", true, 2, 14, 7, 99},  {"change-up", true, 2, 25, 7, 99},
};

} // namespace

int FECREATE_DecodePlayers(const uint8_t *bytes, int32_t size, FECREATE_PlayersFile *out,
                           char *why, size_t whysize) {
    if (!bytes || size != FECREATE_FILESIZE) {
        std::snprintf(why, whysize, "%d bytes, not %d", size, FECREATE_FILESIZE);
        return 0;
    }
    FECREATE_PlayersFile f;
    std::memcpy(&f, bytes, sizeof f);
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        f.names[k][FECREATE_NAMEBYTES - 1] = 0;
        const int32_t state = f.states[k], id = f.ids[k];
        if (state != 0 && state != -1) {
            std::snprintf(why, whysize, "slot %d: state %d", k, state);
            return 0;
        }
        // Slot 3 in use must carry id 829, and a free slot must carry -1.
        if (id != (state == 0 ? FECREATE_FIRSTID + k : -1)) {
            std::snprintf(why, whysize, "slot %d: id %d", k, id);
            return 0;
        }
        for (const RangeField &r : rangeFields) {
            const uint32_t word = r.pitcher ? f.pitchers[k].v[r.word] : f.ratings[k].w[r.word];
            const uint32_t v = bits(word, r.bit, r.width);
            if (v > r.maximum) {
                std::snprintf(why, whysize, "slot %d: %s %u", k, r.name, v);
                return 0;
            }
        }
    }
    std::memset(f.reserved, 0, sizeof f.reserved);
    *out = f;
    return 1;
}

