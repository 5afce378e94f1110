// A league for the league tests: a player file made to order on the default rosters (each
// player on his roster's team, at his slot's position and pitching role, wearing slot + 1),
// lineup cards that field each club's regulars, both written to a temporary data folder,
// loaded and built with LEAGUE_Init.
#pragma once

#include "fatal.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace leaguetest {

inline size_t recordat(int id) {
    return id < PLAYERDB_FILEPITCHERS
               ? 4 + size_t(id) * PLAYERDB_LONGRECORD
               : 4 + size_t(PLAYERDB_FILEPITCHERS) * PLAYERDB_LONGRECORD +
                     size_t(id - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;
}

// Called for every player's record before it is stored: (id, team, slot, record).
using Tweak = std::function<void(int, int, int, PLAYERDB_FileRecord &)>;

inline std::string playerfile(const Tweak &tweak = nullptr) {
    std::string image(size_t(PLAYERDB_MAXFILESIZE), '\0');
    const int32_t pitchers = PLAYERDB_FILEPITCHERS;
    std::memcpy(&image[0], &pitchers, 4);
    for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
        if (team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1) continue;
        for (int slot = 0; slot < PLAYERDB_SLOTS; slot++) {
            const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
            const PLAYERDB_SlotShape shape = PLAYERDB_DefaultSlotShape(team, slot);
            PLAYERDB_FileRecord r{};
            std::snprintf(r.firstName, sizeof r.firstName, "F%d", id);
            std::snprintf(r.lastName, sizeof r.lastName, "L%d", id);
            PLAYERDB_SetFileAttribute(&r, 0, 0, uint32_t(team));
            PLAYERDB_SetFileAttribute(&r, 1, 0, uint32_t(slot + 1));
            PLAYERDB_SetFileAttribute(&r, 2, 0, uint32_t(shape.position));
            PLAYERDB_SetFileAttribute(&r, 21, 0, uint32_t(id + 1));
            if (shape.position == 1) {
                PLAYERDB_SetFileAttribute(&r, 108, 0, uint32_t(shape.role));
                PLAYERDB_SetFileAttribute(&r, 110, 0, uint32_t(50 + id % 50)); // stamina
            }
            if (tweak) tweak(id, team, slot, r);
            std::memcpy(&image[recordat(id)], &r, id < PLAYERDB_FILEPITCHERS ? 800 : 376);
        }
    }
    return image;
}

// Slot of a club's regular at a position code (0, 2..8).
inline int regularslot(int position) {
    for (int s = 0; s < 8; s++)
        if (playerdb_layout::regulars[s] == position) return s;
    return -1;
}

// Cards that field the regulars (the designated hitter the first bench player), bat them
// catcher first with the pitcher's place last, and rotate the first four starters.
inline std::array<LEAGUE_LineupCard, LEAGUE_CARDTEAMS> cards() {
    std::array<LEAGUE_LineupCard, LEAGUE_CARDTEAMS> out{};
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard &c = out[size_t(team)];
        c.fielders[1] = -1;
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8})
            c.fielders[p] = int16_t(PLAYERDB_GetDefaultSlotPlayer(team, regularslot(p)));
        c.fielders[9] = int16_t(PLAYERDB_GetDefaultSlotPlayer(team, 8));
        const int16_t order[9] = {0, 2, 3, 4, 5, 6, 7, 8, 1};
        std::copy(order, order + 9, c.order);
        const bool squad = team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1;
        const int firststarter = squad ? PLAYERDB_ALLSTARPITCHERSLOT
                                       : PLAYERDB_SLOTS - playerdb_layout::pitchercount(team);
        for (int i = 0; i < 4; i++)
            c.rotation[i] = int16_t(PLAYERDB_GetDefaultSlotPlayer(team, firststarter + i));
        c.rotationSize = 4;
        c.nextStarter = -1;
    }
    return out;
}

inline std::string cardfile() {
    const auto c = cards();
    return std::string(reinterpret_cast<const char *>(c.data()), sizeof c);
}

class League : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        FE_settings = {};
        LEAGUE_seasonRating = nullptr;
    }
    void TearDown() override { PLAYERDB_Free(); }

    // Writes the files, loads the player file and builds the league.
    void build(const Tweak &tweak = nullptr) {
        qvtest::writefile(dir / PLAYERDB_FILENAME, playerfile(tweak));
        qvtest::writefile(dir / LEAGUE_CARDFILE, cardfile());
        ASSERT_EQ(PLAYERDB_Load(), 1);
        LEAGUE_Init();
        ASSERT_NE(LEAGUE_db, nullptr);
    }

    LEAGUE_TeamRoster &roster(int team) { return LEAGUE_db->roster(team); }
    // Gives a team exactly these ids in slots 0.., the other slots empty.
    void setroster(int team, const std::vector<int> &ids) {
        LEAGUE_TeamRoster &r = roster(team);
        std::fill(r.ids, r.ids + LEAGUE_SLOTS, int16_t(-1));
        int slot = 0;
        for (int id : ids) r.ids[slot++] = int16_t(id);
    }
    // Makes created player k with id 826 + k on team 35's next free slot.
    int create(int k, int position, int jersey, const char *name) {
        const int id = PLAYERDB_FIRSTCREATED + k;
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), id);
        PLAYERDB_PlayerRatings *r = LEAGUE_GetCreatedPlayerRatings(k);
        *r = {};
        PLAYERDB_SetAttribute(r, 9, position);
        PLAYERDB_SetAttribute(r, 6, jersey);
        std::snprintf(LEAGUE_GetCreatedPlayerNameSlot(k), LEAGUE_NAMESIZE, "%s", name);
        LEAGUE_TeamRoster &team = roster(LEAGUE_CREATEDTEAM);
        for (int16_t &slot : team.ids)
            if (slot < 0) {
                slot = int16_t(id);
                break;
            }
        return id;
    }

    qvtest::TempDir dir;
};

} // namespace leaguetest
