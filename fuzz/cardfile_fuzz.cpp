// zlc_vrhp.dat: the default lineup cards taken name players of the player file alone, bat
// places 0..9 and keep a rotation of at most four with a next starter of -1..3; the places and
// ids of cards taken index the league's tables as the match set-up does.
#include "fuzzcard.h"
#include "fuzzreplay.h"
#include "league.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 14) return 0;
    char why[160];
    std::memset(why, 0x5A, sizeof why);
    if (!LEAGUE_CheckLineupCards(data, int32_t(size), why, sizeof why)) {
        if (!std::memchr(why, 0, sizeof why)) __builtin_trap();
        return 0;
    }
    if (size != size_t(LEAGUE_CARDFILESIZE)) __builtin_trap();
    static uint8_t seen[PLAYERDB_FILEPLAYERS];
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard card;
        std::memcpy(&card, data + team * int(sizeof card), sizeof card);
        fuzzusecard(card, seen);
        if (card.nextStarter >= 0 && card.rotation[card.nextStarter] >= PLAYERDB_FILEPLAYERS)
            __builtin_trap();
    }
    return 0;
}
