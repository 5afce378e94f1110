// League roster access: one view of file players and created players alike, by team and
// slot. Lookups, ratings with team and jersey number, statistics blocks, condition, moves
// between rosters with their jersey upkeep, the derby top ten, trade points and the rating
// cache.
#include "league.h"

#include "playerstats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Reaches every player by team and slot: the slot gives an id from the rosters in LEAGUE_db, and
// the id gives an index into the per-player arrays of jersey overrides, statistics, injuries and
// pitcher energy. File players use their id as the index; created players come after them, in
// table order. A move changes only roster ids, so what is stored by index follows the player, and
// his jersey number is then worked out again against his new teammates. Ratings come through the
// hook below and count as 0 while it is null.
int (*LEAGUE_seasonRating)(int team, int slot) = nullptr;

namespace {

// The null test of LEAGUE_db is part of all three range checks, so code that passes one of them
// may use the database without testing it again.
bool validteam(int team) { return LEAGUE_db && team >= 0 && team < LEAGUE_TEAMS; }
bool validslot(int team, int slot) { return validteam(team) && slot >= 0 && slot < LEAGUE_SLOTS; }
bool validcreated(int k) { return LEAGUE_db && k >= 0 && k < LEAGUE_CREATED; }

int createdid(int k) { return LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k)); }

int seasonrating(int team, int slot) {
    return LEAGUE_seasonRating ? LEAGUE_seasonRating(team, slot) : 0;
}

// Searches the teams in order over slots 0..24, or up to each team's first empty slot.
bool find(int id, std::initializer_list<int> teams, bool allslots, int *team, int *slot) {
    // A negative id must not be searched for: with allslots set it could match an empty slot and
    // be reported as found.
    if (LEAGUE_db && id >= 0) {
        for (int t : teams)
            for (int s = 0; s < LEAGUE_SLOTS; s++) {
                const int at = LEAGUE_db->roster(t).ids[s];
                // Without allslots a roster ends at its first empty slot, so a player standing
                // behind a gap is not found; with it, gaps are passed over.
                if (at < 0 && !allslots) break;
                if (at == id) {
                    *team = t;
                    *slot = s;
                    return true;
                }
            }
    }
    *team = 0;
    *slot = 0;
    // Not found still leaves team 0, slot 0 in the outputs, which is a real slot. Only the return
    // value tells the two apart.
    return false;
}

// Teams 30 and 31 are left out. The order matters when an id stands on several rosters, because
// the first team listed here wins.
constexpr std::initializer_list<int> searchedteams = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35};

bool findplayer(int id, int *team, int *slot) { return find(id, searchedteams, false, team, slot); }

// The player index of a slot, -1 for an empty slot or a created id that is not in the table.
int slotindex(int team, int slot) { return LEAGUE_PlayerIndex(LEAGUE_GetSlotPlayerId(team, slot)); }
// Gives -1 for a file player who is no pitcher as well as for an empty slot, so callers need only
// one test.
int slotpitcherindex(int team, int slot) {
    return LEAGUE_PitcherIndex(LEAGUE_GetSlotPlayerId(team, slot));
}

// The number a slot's player wears with no override.
int ownnumber(int id) {
    if (id < 0) return 0;
    if (id < PLAYERDB_FILEPLAYERS) return PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(id), 1, 0);
    const int k = LEAGUE_FindCreatedIndex(id);
    return k >= 0 ? PLAYERDB_GetAttribute(&LEAGUE_db->createdRatings(k), 6) : 0;
}

// Gives the slot's player a number no other filled slot of the team wears: his own when it
// is free, else the next free one counting up and wrapping from 98 to 0. Numbers above 98
// (the field holds up to 127) wrap to 0 as well.
void redojersey(int team, int slot) {
    // Overrides are stored by player index, so a created id that is not in the table has nowhere
    // to keep one and is left alone.
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    const int index = LEAGUE_PlayerIndex(id);
    if (index < 0) return;
    bool worn[128] = {};
    const int count = LEAGUE_GetRosterCount(team);
    for (int s = 0; s < count; s++) {
        // The slot itself is skipped, or the number its player wears now would count as taken and
        // push him off it.
        if (s == slot || LEAGUE_GetSlotPlayerId(team, s) < 0) continue;
        worn[LEAGUE_GetSlotJerseyNumber(team, s) & 127] = true;
    }
    const int own = ownnumber(id);
    int n = own;
    // With own number 97 and 97, 98 and 0 worn, n goes 98, 0, 1 and stops at 1. The limit of 99
    // steps ends the search even when every number from 0 to 98 is worn.
    for (int steps = 0; worn[n] && steps < 99; steps++) n = n >= 98 ? 0 : n + 1;
    // 0xFF stands for no override, so a player back on his own number follows his record again.
    // Real overrides stay at 127 or below, which keeps the top bit free as the mark readers test.
    LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_JERSEYS, index), n == own ? 0xFF : uint8_t(n));
}

// Set to 1 by trades and all-star selections, and back to 0 when the rosters are reset to their
// defaults.
void setrostersChanged(int on) { FE_settings.byte(108) = uint8_t(on); }

// Rating cache row of a team, -1 for the teams the cache does not hold.
int cacherow(int team) {
    if (team >= 0 && team < PLAYERDB_CLUBS) return team;
    // These three teams are packed in behind the clubs: team 34 uses row 31.
    if (team >= 33 && team <= 35) return team - 3;
    return -1;
}

} // namespace

// ---------------------------------------------------------------- indices

int LEAGUE_PlayerIndex(int id) {
    // Created ids need not be consecutive, so the index uses the row in the created table: row 3
    // becomes PLAYERDB_FILEPLAYERS + 3. An id missing from the table gives -1.
    if (id < 0) return -1;
    if (id < PLAYERDB_FILEPLAYERS) return id;
    const int k = LEAGUE_FindCreatedIndex(id);
    return k >= 0 ? PLAYERDB_FILEPLAYERS + k : -1;
}

// File pitchers hold the lowest ids, so the rest of the file range has no pitching index. A
// created player gets one whatever his position, placed after the file pitchers by table row.
int LEAGUE_PitcherIndex(int id) {
    if (id < 0) return -1;
    if (id < PLAYERDB_FILEPITCHERS) return id;
    if (id < PLAYERDB_FILEPLAYERS) return -1;
    const int k = LEAGUE_FindCreatedIndex(id);
    return k >= 0 ? PLAYERDB_FILEPITCHERS + k : -1;
}

// ---------------------------------------------------------------- lookup

int LEAGUE_GetSlotPlayerId(int team, int slot) {
    // A bad team or slot, an absent database and any negative stored id all come back as -1, so
    // callers can test for less than 0 alone.
    if (!validslot(team, slot)) return -1;
    const int id = LEAGUE_db->roster(team).ids[slot];
    return id < 0 ? -1 : id;
}

// Counts filled slots wherever they stand. Loops that run from slot 0 up to this count rely on the
// roster having no gaps.
int LEAGUE_GetRosterCount(int team) {
    if (!validteam(team)) return 0;
    const LEAGUE_TeamRoster &r = LEAGUE_db->roster(team);
    return int(std::count_if(r.ids, r.ids + LEAGUE_SLOTS, [](int16_t id) { return id >= 0; }));
}

void LEAGUE_GetTeamRoster(int team, LEAGUE_TeamRoster *out) {
    if (validteam(team)) *out = LEAGUE_db->roster(team);
}

// Callers here rule out negative ids first, since a negative id could match a table row that holds
// no player.
int LEAGUE_FindCreatedIndex(int id) {
    if (!LEAGUE_db) return -1;
    for (int k = 0; k < LEAGUE_CREATED; k++)
        if (createdid(k) == id) return k;
    return -1;
}

// Drops the search result: a player who is not found is reported as team 0, slot 0.
void LEAGUE_FindPlayer(int id, int *team, int *slot) { findplayer(id, team, slot); }

void LEAGUE_FindPlayerAllSlots(int id, int *team, int *slot) {
    find(id, searchedteams, true, team, slot);
}

void LEAGUE_FindAllStarPlayer(int id, int *team, int *slot) {
    find(id, {PLAYERDB_ALLSTARS0, PLAYERDB_ALLSTARS1}, false, team, slot);
}

void LEAGUE_FindInCreatedTeam(int id, int *team, int *slot) {
    find(id, {LEAGUE_CREATEDTEAM}, true, team, slot);
}

int LEAGUE_GetSlotPictureId(int team, int slot) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    return id < 0 ? 0 : PLAYERDB_GetPictureNumber(id);
}

int LEAGUE_GetSlotPictureKind(int team, int slot) {
    static constexpr int16_t drawn[] = {900,  907,  917,  1000, 1001, 1002, 1003, 1004, 1005,
                                        1006, 1007, 1010, 1011, 1012, 1013, 1014, 1015, 1017,
                                        1019, 1020, 1021, 1023, 1025, 1032, -1};
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    // This also catches the -1 of an empty slot. The list below ends at its own -1, which the loop
    // needs in order to stop.
    if (id < PLAYERDB_FILEPLAYERS) return 0;
    for (int i = 0; drawn[i] >= 0; i++)
        if (drawn[i] == id) return 2;
    return 0;
}

void LEAGUE_GetPlayerName(int id, char *text) {
    // Emptied first, so an empty slot or an unknown created id leaves an empty string. The buffer
    // must hold LEAGUE_NAMESIZE bytes.
    text[0] = 0;
    if (id < 0) return;
    if (id < PLAYERDB_FILEPLAYERS) {
        PLAYERDB_GetFullName(id, text);
        return;
    }
    const int k = LEAGUE_FindCreatedIndex(id);
    if (k >= 0)
        std::snprintf(text, LEAGUE_NAMESIZE, "%.*s", LEAGUE_NAMESIZE - 1,
                      LEAGUE_db->createdName(k));
}

void LEAGUE_GetSlotPlayerName(int team, int slot, char *text) {
    LEAGUE_GetPlayerName(LEAGUE_GetSlotPlayerId(team, slot), text);
}

// ---------------------------------------------------------------- ratings

void LEAGUE_GetPlayerRatings(int team, int slot, PLAYERDB_PlayerRatings *out) {
    *out = {};
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    if (id < 0) return;
    // The team written into the ratings is the player's club, not the all-star squad he was asked
    // for under. Created players are always looked up, file players only from an all-star slot.
    const bool allstar = team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1;
    int home = team;
    if (id >= PLAYERDB_FILEPLAYERS) {
        const int k = LEAGUE_FindCreatedIndex(id);
        if (k >= 0) *out = LEAGUE_db->createdRatings(k);
        int s;
        findplayer(id, &home, &s);
    } else {
        PLAYERDB_PackRatingsById(id, out);
        int s;
        if (allstar) findplayer(id, &home, &s);
    }
    PLAYERDB_SetAttribute(out, 26, home);
    const int index = LEAGUE_PlayerIndex(id);
    const uint8_t override =
        index >= 0 ? LEAGUE_db->get8(LEAGUE_Offset(LEAGUE_JERSEYS, index)) : 0xFF;
    // A clear top bit means a real override, which replaces the number from the record; 0xFF
    // leaves that number in place. The override belongs to the player, so it shows on every roster
    // he stands on.
    if (!(override & 0x80)) PLAYERDB_SetAttribute(out, 6, override & 0x7F);
    if (allstar) PLAYERDB_SetAllStarPosition(team, slot, out);
}

void LEAGUE_GetPitcherRatings(int team, int slot, PLAYERDB_PitcherRatings *out) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    // Unlike the player ratings, the output is not cleared: for an empty slot or an unknown
    // created id it keeps what the caller had in it.
    if (id < 0) return;
    if (id < PLAYERDB_FILEPLAYERS) {
        PLAYERDB_PackPitcherRatingsById(id, out);
        return;
    }
    const int k = LEAGUE_FindCreatedIndex(id);
    if (k >= 0) *out = LEAGUE_db->createdPitcher(k);
}

int LEAGUE_GetSlotPosition(int team, int slot) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    if (id < 0) return -1;
    // A file player off the all-star squads plays his file position, which packing copies
    // as it is: no need to pack his whole record.
    if (id < PLAYERDB_FILEPLAYERS && team != PLAYERDB_ALLSTARS0 && team != PLAYERDB_ALLSTARS1)
        return PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(id), 2, 0);
    // Created players and all-star slots need the full ratings, since an all-star position is set
    // per squad slot after packing.
    PLAYERDB_PlayerRatings r{};
    LEAGUE_GetPlayerRatings(team, slot, &r);
    return PLAYERDB_GetAttribute(&r, 9);
}

// Goes through the full ratings because the override is applied there. LEAGUE_GetOwnJerseyNumber
// gives the number without it.
int LEAGUE_GetSlotJerseyNumber(int team, int slot) {
    PLAYERDB_PlayerRatings r{};
    LEAGUE_GetPlayerRatings(team, slot, &r);
    return PLAYERDB_GetAttribute(&r, 6);
}

int LEAGUE_GetOwnJerseyNumber(int team, int slot) {
    return ownnumber(LEAGUE_GetSlotPlayerId(team, slot));
}

// The pointer leads into the database itself, so writing through it changes the stored player. It
// is null for a bad index.
PLAYERDB_PlayerRatings *LEAGUE_GetCreatedPlayerRatings(int k) {
    return validcreated(k) ? &LEAGUE_db->createdRatings(k) : nullptr;
}

PLAYERDB_PitcherRatings *LEAGUE_GetCreatedPitcherRatings(int k) {
    return validcreated(k) ? &LEAGUE_db->createdPitcher(k) : nullptr;
}

char *LEAGUE_GetCreatedPlayerNameSlot(int k) {
    // A bad index gets this shared buffer instead of null, so callers can read or write the name
    // without a test.
    static char empty[LEAGUE_NAMESIZE];
    if (validcreated(k)) return LEAGUE_db->createdName(k);
    empty[0] = 0; // a caller may have written into it
    return empty;
}

LEAGUE_TeamRoster *LEAGUE_GetCreatedPlayersTeam() {
    return LEAGUE_db ? &LEAGUE_db->roster(LEAGUE_CREATEDTEAM) : nullptr;
}

int LEAGUE_CountCreatedNames() {
    int n = 0;
    // validcreated is the loop's bound and also fails without a database, which makes the count 0.
    for (int k = 0; validcreated(k); k++) n += LEAGUE_db->createdName(k)[0] != 0;
    return n;
}

int LEAGUE_AnyCreatedOffList() {
    if (!LEAGUE_db) return 0;
    const LEAGUE_TeamRoster &team = LEAGUE_db->roster(LEAGUE_CREATEDTEAM);
    for (int k = 0; k < LEAGUE_CREATED; k++) {
        const int id = createdid(k);
        // An unused table row is matched by any empty slot. A created team with all slots filled
        // therefore returns 1 as soon as one row is unused.
        const auto matches = [id](int16_t slot) { return id < 0 ? slot < 0 : slot == id; };
        if (std::none_of(team.ids, team.ids + LEAGUE_SLOTS, matches)) return 1;
    }
    return 0;
}

void LEAGUE_SetCreatedPlayerByte(int k, int index, int value) {
    // The index is held within one player's row, because a larger one would write into the next
    // player's looks.
    if (!validcreated(k) || index < 0 || index >= LEAGUE_layout[LEAGUE_CREATEDLOOKS].size) return;
    LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_CREATEDLOOKS, k) + index, uint8_t(value));
}

// ---------------------------------------------------------------- statistics

static void batterstats(int team, int slot, STATS_BatterBlock *out, int reallife, int allsplits) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    if (reallife) {
        // Real-life figures exist for file players only; created players and empty slots get
        // zeros. The splits flag matters only here, as stored league blocks are copied whole.
        if (id >= 0 && id < PLAYERDB_FILEPLAYERS)
            PLAYERDB_BuildBatterStatsById(id, out, allsplits);
        else
            *out = {};
        return;
    }
    const int index = LEAGUE_PlayerIndex(id);
    if (index >= 0)
        *out = LEAGUE_db->batting(index);
    else
        *out = {};
}

void LEAGUE_GetBatterStats(int team, int slot, STATS_BatterBlock *out, int reallife) {
    batterstats(team, slot, out, reallife, 1);
}

void LEAGUE_GetBatterStatsNoSplits(int team, int slot, STATS_BatterBlock *out, int reallife) {
    batterstats(team, slot, out, reallife, 0);
}

void LEAGUE_StoreBatterStats(int team, int slot, const STATS_BatterBlock *block) {
    const int index = slotindex(team, slot);
    if (index >= 0) LEAGUE_db->batting(index) = *block;
}

static void pitcherstats(int team, int slot, STATS_PitcherBlock *out, int reallife, int allsplits) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    const int index = LEAGUE_PitcherIndex(id);
    *out = {};
    // The index is checked before the source is chosen, so a file player who does not pitch gets
    // zeros for real-life figures too. A created player asking for those also keeps the zeros set
    // above.
    if (index < 0) return; // the slot holds no pitcher
    if (!reallife)
        *out = LEAGUE_db->pitching(index);
    else if (id < PLAYERDB_FILEPLAYERS)
        PLAYERDB_BuildPitcherStatsById(id, out, allsplits);
}

void LEAGUE_GetPitcherStats(int team, int slot, STATS_PitcherBlock *out, int reallife) {
    pitcherstats(team, slot, out, reallife, 1);
}

void LEAGUE_GetPitcherStatsNoSplits(int team, int slot, STATS_PitcherBlock *out, int reallife) {
    pitcherstats(team, slot, out, reallife, 0);
}

void LEAGUE_StorePitcherStats(int team, int slot, const STATS_PitcherBlock *block) {
    const int index = slotpitcherindex(team, slot);
    if (index >= 0) LEAGUE_db->pitching(index) = *block;
}

void LEAGUE_GetSlotBatterStats(int team, int slot, STATS_BatterBlock *out, int reallife) {
    if (reallife)
        LEAGUE_GetBatterStatsNoSplits(team, slot, out, reallife);
    else
        LEAGUE_GetBatterStats(team, slot, out, 0);
}

// ---------------------------------------------------------------- condition

void LEAGUE_ApplySlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings) {
    // Injuries are kept apart from the ratings records, by player index. This copies date and type
    // into the caller's ratings, and LEAGUE_StoreSlotInjury takes them back, cut to 16 and 8 bits.
    const int index = slotindex(team, slot);
    if (index < 0) return;
    PLAYERDB_SetAttribute(ratings, 24,
                          LEAGUE_db->get<uint16_t>(LEAGUE_Offset(LEAGUE_INJURYDATES, index)));
    PLAYERDB_SetAttribute(ratings, 25, LEAGUE_db->get8(LEAGUE_Offset(LEAGUE_INJURYTYPES, index)));
}

void LEAGUE_StoreSlotInjury(int team, int slot, const PLAYERDB_PlayerRatings *ratings) {
    const int index = slotindex(team, slot);
    if (index < 0) return;
    LEAGUE_db->set<uint16_t>(LEAGUE_Offset(LEAGUE_INJURYDATES, index),
                             uint16_t(PLAYERDB_GetAttribute(ratings, 24)));
    LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_INJURYTYPES, index),
                    uint8_t(PLAYERDB_GetAttribute(ratings, 25)));
}

void LEAGUE_GetSlotPitcherEnergy(int team, int slot, uint8_t *energy) {
    const int index = slotpitcherindex(team, slot);
    // Leaves the caller's value as it was when the slot holds no pitcher.
    if (index >= 0) *energy = LEAGUE_db->get8(LEAGUE_Offset(LEAGUE_ENERGY, index));
}

void LEAGUE_StorePitcherCondition(int team, int slot, const PLAYERDB_PitcherRatings *pitcher) {
    const int index = slotpitcherindex(team, slot);
    if (index >= 0)
        LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_ENERGY, index),
                        uint8_t(PLAYERDB_GetPitcherAttribute(pitcher, 46)));
}

// Writes the created pitcher's own record, not the stored energy that LEAGUE_GetSlotPitcherEnergy
// reads.
void LEAGUE_SetCreatedPitcherCondition(int k, int value) {
    if (validcreated(k))
        PLAYERDB_SetPitcherAttribute(&LEAGUE_db->createdPitcher(k), 46, value & 0xFF);
}

// ---------------------------------------------------------------- moves

int LEAGUE_IsTradeValid(int teamA, int slotA, int teamB, int slotB) {
    if (LEAGUE_GetSlotPlayerId(teamA, slotA) < 0 || LEAGUE_GetSlotPlayerId(teamB, slotB) < 0)
        return 0;
    // Players by position code 0..8 on each team; the pools count as fully stocked.
    auto countpositions = [](int team, int counts[9]) {
        // Ten at each position stays legal whatever one player is swapped, so teams from 33 up
        // never block a trade.
        if (team >= 33) {
            std::fill(counts, counts + 9, 10);
            return;
        }
        const int count = LEAGUE_GetRosterCount(team);
        for (int s = 0; s < count; s++) {
            const int position = LEAGUE_GetSlotPosition(team, s);
            if (position >= 0 && position <= 8) counts[position]++;
        }
    };
    const int posA = LEAGUE_GetSlotPosition(teamA, slotA),
              posB = LEAGUE_GetSlotPosition(teamB, slotB);
    int a[9] = {}, b[9] = {};
    countpositions(teamA, a);
    countpositions(teamB, b);
    auto move = [](int counts[9], int lose, int gain) {
        // Positions above 8 are not counted, so losing or gaining such a player changes nothing on
        // that side.
        if (lose <= 8) counts[lose]--;
        if (gain <= 8) counts[gain]++;
    };
    move(a, posA, posB);
    if (teamA == teamB)
        move(a, posB, posA); // a swap within one roster changes nothing
    else
        move(b, posB, posA);
    // Position code 1 needs 4 to 16 players and every other code at least one. A team with four of
    // code 1 that gives one up for a code 3 drops to three, and the trade is refused.
    auto legal = [](const int counts[9]) {
        return counts[1] >= 4 && counts[1] <= 16 &&
               std::all_of(counts, counts + 9, [](int n) { return n >= 1; });
    };
    return legal(a) && (teamA == teamB || legal(b)) ? 1 : 0;
}

void LEAGUE_TradePlayers(int teamA, int slotA, int teamB, int slotB) {
    // Checks only that the slots exist. Whether the positions still work out is for
    // LEAGUE_IsTradeValid, which is not called here, and an empty slot can be swapped too.
    if (!validslot(teamA, slotA) || !validslot(teamB, slotB)) return;
    std::swap(LEAGUE_db->roster(teamA).ids[slotA], LEAGUE_db->roster(teamB).ids[slotB]);
    // Must follow the swap: each player brings his old override along, and it has to be tested
    // against the teammates he has now.
    redojersey(teamA, slotA);
    redojersey(teamB, slotB);
    setrostersChanged(1);
}

void LEAGUE_SetAllStarSquad(const int32_t ids[LEAGUE_SLOTS], int squad) {
    if (!LEAGUE_db || (squad != PLAYERDB_ALLSTARS0 && squad != PLAYERDB_ALLSTARS1)) return;
    LEAGUE_TeamRoster &roster = LEAGUE_db->roster(squad);
    for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
        roster.ids[slot] = int16_t(ids[slot]);
        int team, at;
        // The position comes from the slot where the ordinary search finds the player. One who is
        // not found keeps whatever position entry the squad slot already had.
        if (ids[slot] < 0 || !findplayer(ids[slot], &team, &at)) continue;
        PLAYERDB_allStarWorking[squad - PLAYERDB_ALLSTARS0][slot] =
            int16_t(LEAGUE_GetSlotPosition(team, at));
    }
    // A second pass, because each number is compared with the whole squad and so needs all the ids
    // in place.
    for (int slot = 0; slot < LEAGUE_SLOTS; slot++) redojersey(squad, slot);
    setrostersChanged(1);
}

void LEAGUE_ResetRosters() {
    if (!LEAGUE_db) return;
    PLAYERDB_CopyAllStarPositions();
    // Every byte becomes 0xFF, so all players go back to their own numbers.
    std::memset(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_JERSEYS)), 0xFF, LEAGUE_PLAYERINDICES);
    for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++)
            LEAGUE_db->roster(team).ids[slot] = int16_t(PLAYERDB_GetDefaultSlotPlayer(team, slot));
    // The created team lists every created player, in table order, with no gaps.
    LEAGUE_TeamRoster &created = LEAGUE_db->roster(LEAGUE_CREATEDTEAM);
    int slot = 0;
    // Rows with ids 900, -1 and 907 fill slots 0 and 1 with 900 and 907; the remaining slots
    // become -1.
    for (int k = 0; k < LEAGUE_CREATED; k++)
        if (createdid(k) >= 0) created.ids[slot++] = int16_t(createdid(k));
    while (slot < LEAGUE_SLOTS) created.ids[slot++] = -1;
    setrostersChanged(0);
}

// Works on jersey numbers. Slots are settled in order, each against the numbers worn at that
// moment: if slots 0 and 1 both wear their own 7 and 8 is free, slot 0 moves to 8 and slot 1 keeps
// 7.
void LEAGUE_ResetPositionOverrides(int team) {
    if (!validteam(team)) return;
    for (int slot = 0; slot < LEAGUE_SLOTS; slot++) redojersey(team, slot);
}

void LEAGUE_BuildPlayerList(LEAGUE_PlayerList *list) {
    list->count = 0;
    for (int team = 0; team < PLAYERDB_CLUBS; team++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            // The default rosters decide which players are listed and in what order, while the
            // team and slot stored are where each one stands now. Once the list is full the rest
            // are skipped.
            const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
            if (id < 0 || list->count >= LEAGUE_PLAYERLISTSIZE) continue;
            int t, s;
            findplayer(id, &t, &s);
            list->team[list->count] = t;
            list->slot[list->count] = s;
            list->rating[list->count] = seasonrating(t, s);
            list->count++;
        }
}

void LEAGUE_RemovePlayerListEntry(LEAGUE_PlayerList *list, int team, int slot) {
    const int count = std::clamp(list->count, 0, LEAGUE_PLAYERLISTSIZE);
    for (int i = 0; i < count; i++) {
        if (list->team[i] != team || list->slot[i] != slot) continue;
        // The three columns describe the same entries and must shift together. Removing entry 2 of
        // 5 moves entries 3 and 4 down by one and leaves a count of 4.
        for (int32_t *column : {list->team, list->slot, list->rating})
            std::copy(column + i + 1, column + count, column + i);
        list->count = count - 1;
        return;
    }
}

// ---------------------------------------------------------------- Home Run Derby

void LEAGUE_UpdateDerbyTopTen(const LEAGUE_DerbyHitter *hitters, int count) {
    if (!LEAGUE_db) return;
    auto entry = [](int i) -> LEAGUE_DerbyTopTenEntry & { return LEAGUE_db->topTen(i); };
    for (int h = 0; h < count; h++) {
        const LEAGUE_DerbyHitter &x = hitters[h];
        if (x.took < 0) continue;
        // The table runs from worst to best, so entry 0 is the one to beat. A hitter needs a
        // higher first figure, or an equal one with a higher second; while entry 0 is empty, a
        // first figure of 1 is enough.
        const LEAGUE_DerbyTopTenEntry &last = entry(0);
        const bool qualifies = (last.id < 0 && x.first >= 1) || x.first > last.first ||
                               (x.first == last.first && x.first >= 1 && x.second > last.second);
        if (!qualifies) continue;
        int place = 9;
        for (int i = 1; i < LEAGUE_TOPTENSIZE; i++) {
            const LEAGUE_DerbyTopTenEntry &e = entry(i);
            if (e.id < 0) continue;
            // The new hitter goes just below the first entry that is at least as good, so a full
            // tie favours the older one. With 12, 15 and 20 in entries 7 to 9, a 17 stops at entry
            // 9 and takes place 8.
            if (e.first > x.first || (e.first == x.first && e.second >= x.second)) {
                place = i - 1;
                break;
            }
        }
        // Everything up to the place moves down one and entry 0 drops out. Counting upward reads
        // each entry before it is overwritten.
        for (int i = 0; i < place; i++) entry(i) = entry(i + 1);
        entry(place) = {int16_t(LEAGUE_GetSlotPlayerId(x.team, x.slot)), x.second, x.first, x.third,
                        uint16_t(x.fourth)};
    }
}

void LEAGUE_StoreDerbyState(const void *record) {
    // The record must be at least LEAGUE_DERBYSTATESIZE bytes long, as that many are copied
    // without regard to its type.
    if (LEAGUE_db)
        std::memcpy(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_DERBY)), record, LEAGUE_DERBYSTATESIZE);
}

void LEAGUE_CopyDerbyState(void *out) {
    if (LEAGUE_db)
        std::memcpy(out, LEAGUE_db->at(LEAGUE_Offset(LEAGUE_DERBY)), LEAGUE_DERBYSTATESIZE);
}

void LEAGUE_GetDerbyTopTenEntry(int rank, LEAGUE_DerbyRank *out) {
    *out = {255, 255, 0, 0, 0, 0};
    if (!LEAGUE_db || rank < 0 || rank >= LEAGUE_TOPTENSIZE) return;
    // Rank 0 is the best hitter, who is stored last.
    const LEAGUE_DerbyTopTenEntry &e = LEAGUE_db->topTen(LEAGUE_TOPTENSIZE - 1 - rank);
    out->second = e.second;
    out->first = e.first;
    out->third = e.third;
    out->fourth = e.fourth;
    // An empty entry keeps 255 for team and slot, which tells it from a real player.
    if (e.id < 0) return;
    int team, slot;
    // Only the id is stored, so the team shown is the one the player is on now, even if he has
    // moved since the derby.
    findplayer(e.id, &team, &slot);
    out->team = uint8_t(team);
    out->slot = uint8_t(slot);
}

int LEAGUE_HasDerbyTopTen() {
    // The first hitter entered goes to the last entry, so testing that one is enough.
    return LEAGUE_db && LEAGUE_db->topTen(LEAGUE_TOPTENSIZE - 1).id >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- trade points and ratings

int LEAGUE_GetTradePoints(int team) {
    return validteam(team) ? LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_TRADEPOINTS, team)) : 0;
}

void LEAGUE_SetTradePoints(int team, int value) {
    if (validteam(team)) LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_TRADEPOINTS, team), value);
}

// Adds up live ratings from the hook, not the cached ones.
int LEAGUE_GetTeamRating(int team) {
    int sum = 0;
    const int count = LEAGUE_GetRosterCount(team);
    for (int slot = 0; slot < count; slot++) sum += seasonrating(team, slot);
    return sum;
}

void LEAGUE_CacheRatings() {
    for (int team = 0; team < LEAGUE_TEAMS; team++) {
        // Teams without a cache row are skipped. The cache holds ratings as they stood at the last
        // fill, and moves between rosters do not refresh it.
        if (cacherow(team) < 0) continue;
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++)
            LEAGUE_SetCachedRating(team, slot, seasonrating(team, slot));
    }
}

int LEAGUE_GetCachedRating(int team, int slot) {
    const int row = cacherow(team);
    if (!LEAGUE_db || row < 0 || slot < 0 || slot >= LEAGUE_SLOTS) return 0;
    // Rows follow each other with one byte per slot: team 33, slot 2 is row 30, so with 25 slots
    // it is byte 752.
    return LEAGUE_db->get8(LEAGUE_Offset(LEAGUE_RATINGCACHE, row * LEAGUE_SLOTS + slot));
}

void LEAGUE_SetCachedRating(int team, int slot, int value) {
    const int row = cacherow(team);
    if (!LEAGUE_db || row < 0 || slot < 0 || slot >= LEAGUE_SLOTS) return;
    // Only the low 8 bits are kept, so a rating of 300 would read back as 44.
    LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_RATINGCACHE, row * LEAGUE_SLOTS + slot), uint8_t(value));
}
