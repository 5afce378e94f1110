// The checks the league's own files pass before the league takes them: the derby top ten
// and the default lineup cards. They see bytes only, so that a damaged file is refused whole
// with the reason and the league keeps what it had.
#include "derby.h"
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
        LEAGUE_DerbyTopTenEntry e;
        std::memcpy(&e, bytes + i * int(sizeof e), sizeof e);
        const int id = e.id;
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
        if (id == -1) continue; // an empty entry's figures are never read
        // A derby's figures: a hitter enters with a home run; his best streak is a run of his
        // home runs; his longest is one of them, as far as the game measures a ball; and his
        // total, when it cannot have passed 16 bits, lies between his longest and every home
        // run as long as it.
        const int homers = e.first, streak = e.third, longest = e.second, total = e.fourth;
        if (homers < 1) {
            std::snprintf(why, whysize, "entry %d holds player %d with no home run", i, id);
            return 0;
        }
        if (streak < 1 || streak > homers) {
            std::snprintf(why, whysize, "entry %d: a best streak of %d in %d home runs", i,
                          streak, homers);
            return 0;
        }
        if (longest > DERBY_MAXFEET) {
            std::snprintf(why, whysize,
                          "entry %d: a longest home run of %d feet; a ball is measured to %d "
                          "at most",
                          i, longest, DERBY_MAXFEET);
            return 0;
        }
        const int64_t most = int64_t(homers) * longest;
        if (most <= 0xFFFF && (total < longest || total > most)) {
            std::snprintf(why, whysize, "entry %d: %d feet in all from %d home runs of at most %d",
                          i, total, homers, longest);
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
