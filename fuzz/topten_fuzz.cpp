// topten.bin: a top ten taken is 100 bytes whose every entry is empty (-1) or names a player
// of the file or a created player; a refusal says why.
#include "fuzzreplay.h"
#include "league.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    char why[160];
    std::memset(why, 0x5A, sizeof why);
    if (!LEAGUE_CheckTopTen(data, int32_t(size), why, sizeof why)) {
        if (!std::memchr(why, 0, sizeof why)) __builtin_trap();
        return 0;
    }
    if (size != size_t(LEAGUE_TOPTENFILESIZE)) __builtin_trap();
    static uint8_t seen[PLAYERDB_FIRSTCREATED + LEAGUE_CREATED];
    for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
        LEAGUE_DerbyTopTenEntry e;
        std::memcpy(&e, data + i * int(sizeof e), sizeof e);
        if (e.id == -1) continue;
        if (e.id < 0 || e.id == PLAYERDB_FILEPLAYERS) __builtin_trap();
        seen[e.id]++; // out of the table's range is a finding of the sanitizer
    }
    return 0;
}
