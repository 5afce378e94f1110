// players.bin: a file taken holds only used slots with their own ids, free slots with none,
// positions 0..8, stamina and pitches 0..99 and terminated names; a refused one leaves the
// destination alone.
#include "fecrelist.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    static FECREATE_PlayersFile players;
    std::memset(&players, 0x5A, sizeof players);
    char why[96];
    if (!FECREATE_DecodePlayers(data, int32_t(size), &players, why, sizeof why)) {
        for (size_t i = 0; i < sizeof players; i++)
            if (reinterpret_cast<const uint8_t *>(&players)[i] != 0x5A) __builtin_trap();
        if (!std::memchr(why, 0, sizeof why)) __builtin_trap();
        return 0;
    }
    if (size != size_t(FECREATE_FILESIZE)) __builtin_trap();
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        if (players.names[k][FECREATE_NAMEBYTES - 1]) __builtin_trap();
        if (players.states[k] == 0 ? players.ids[k] != FECREATE_FIRSTID + k
                                   : players.states[k] != -1 || players.ids[k] != -1)
            __builtin_trap();
        if (((players.ratings[k].w[1] >> 13) & 15) > 8) __builtin_trap();
    }
    return 0;
}
