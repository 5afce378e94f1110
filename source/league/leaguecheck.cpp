// The checks the league's own files pass before the league takes them: the derby top ten
// and the default lineup cards. They see bytes only, so that a damaged file is refused whole
// with the reason and the league keeps what it had.
#include "league.h"
#include "playerdb.h"
#include "save.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int LEAGUE_CheckTopTen(const uint8_t *bytes, int32_t size, char *why, size_t whysize) {
    if (size != LEAGUE_TOPTENFILESIZE) {
        std::snprintf(why, whysize, "the file is %d bytes; the top ten takes %d", size,
                      LEAGUE_TOPTENFILESIZE);
        return 0;
    }
    for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
        int16_t id;
        std::memcpy(&id, bytes + i * int(sizeof(LEAGUE_DerbyTopTenEntry)), sizeof id);
        const bool file = id >= 0 && id < PLAYERDB_FILEPLAYERS;
        const bool created =
            id >= PLAYERDB_FIRSTCREATED && id < PLAYERDB_FIRSTCREATED + LEAGUE_CREATED;
        if (id != -1 && !file && !created) {
            std::snprintf(why, whysize,
                          "entry %d names player %d; an entry holds -1, a player 0 to %d or a "
                          "created player %d to %d",
                          i, id, PLAYERDB_FILEPLAYERS - 1, PLAYERDB_FIRSTCREATED,
                          PLAYERDB_FIRSTCREATED + LEAGUE_CREATED - 1);
            return 0;
        }
    }
    return 1;
}

int LEAGUE_CheckLineupCards(const uint8_t *bytes, int32_t size, char *why, size_t whysize) {
    if (size != LEAGUE_CARDFILESIZE) {
        std::snprintf(why, whysize, "the file is %d bytes; %d lineup cards take %d", size,
                      LEAGUE_CARDTEAMS, LEAGUE_CARDFILESIZE);
        return 0;
    }
    // The default cards name players of the player file alone.
    int32_t nocreated[LEAGUE_CREATED];
    std::fill_n(nocreated, LEAGUE_CREATED, -1);
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard card;
        std::memcpy(&card, bytes + team * int(sizeof card), sizeof card);
        char field[96];
        if (SAVE_CheckCard(card, nocreated, field, sizeof field) != SAVE_OK) {
            std::snprintf(why, whysize, "the card of team %d: %s", team, field);
            return 0;
        }
    }
    return 1;
}
