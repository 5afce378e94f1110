// The default rosters: which player ids of the shipped player file belong to which team,
// and the shape of every team's roster (who plays where, who starts, who relieves). The
// data builder lays the generated players out by these same rules, so the player file and
// the rosters compiled into the program always fit each other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int PLAYERDB_DEFAULTTEAMS = 35; // teams 0..34 have a default roster
constexpr int PLAYERDB_CLUBS = 30;        // 0..13 league 0, 14..29 league 1
constexpr int PLAYERDB_ALLSTARS0 = 30;    // league 0's all-star squad
constexpr int PLAYERDB_ALLSTARS1 = 31;    // league 1's all-star squad
constexpr int PLAYERDB_SLOTS = 25;
constexpr int PLAYERDB_ALLSTARPITCHERSLOT = 17; // all-star pitchers fill slots 17..24
constexpr int PLAYERDB_FILEPLAYERS = 825;       // player ids 0..824 live in the player file
constexpr int PLAYERDB_FILEPITCHERS = 344;      // ids 0..343 are the pitchers

// A signed 16-bit count and 25 signed 16-bit player ids, as the program keeps them.
struct PLAYERDB_DefaultRoster {
    int16_t count;
    int16_t ids[PLAYERDB_SLOTS];
};
static_assert(sizeof(PLAYERDB_DefaultRoster) == 52);

// Pitching roles as the player file stores them (file attribute 108).
enum PLAYERDB_PitchingRole : int {
    PLAYERDB_STARTER = 1,
    PLAYERDB_RELIEVER = 2,
    PLAYERDB_CLOSER = 3
};

// What a default roster slot holds: a position player of position code 0, 2..8 or a
// pitcher (position 1) with his role. depth 0 is a regular (a fielding starter, or the
// first five starting pitchers in rotation order rank 0..4); bench players have depth 1.
struct PLAYERDB_SlotShape {
    int position;
    int role;  // pitchers only, else 0
    int depth; // position players: 0 regular, 1 bench; starters: rotation rank 0..4
};

namespace playerdb_layout {

// Clubs 0..15 carry 11 pitchers, clubs 16..29 ten; teams 32..34 share the 28 pitchers
// 316..343 and the 47 position players 778..824 that no club uses.
constexpr int pitchercount(int team) {
    if (team < 16) return 11;
    if (team < PLAYERDB_CLUBS) return 10;
    return team == 34 ? 10 : 9;
}
constexpr bool hasownplayers(int team) {
    return (team >= 0 && team < PLAYERDB_CLUBS) || (team >= 32 && team < PLAYERDB_DEFAULTTEAMS);
}
constexpr int firstpitcher(int team) {
    int id = 0;
    for (int t = 0; t < team; t++)
        if (hasownplayers(t)) id += pitchercount(t);
    return id;
}
constexpr int firstposition(int team) {
    int id = PLAYERDB_FILEPITCHERS;
    for (int t = 0; t < team; t++)
        if (hasownplayers(t)) id += PLAYERDB_SLOTS - pitchercount(t);
    return id;
}

// Position players: the eight regulars, then the bench in this order.
constexpr int regulars[8] = {0, 2, 3, 4, 5, 6, 7, 8};
constexpr int bench[8] = {0, 4, 5, 2, 7, 8, 3, 6};

constexpr PLAYERDB_SlotShape slotshape(int team, int slot) {
    const int positions = PLAYERDB_SLOTS - pitchercount(team);
    if (slot < 8) return {regulars[slot], 0, 0};
    if (slot < positions) return {bench[slot - 8], 0, 1};
    const int k = slot - positions; // pitchers: five starters, relievers, the closer last
    if (k < 5) return {1, PLAYERDB_STARTER, k};
    if (slot == PLAYERDB_SLOTS - 1) return {1, PLAYERDB_CLOSER, 0};
    return {1, PLAYERDB_RELIEVER, 0};
}

constexpr int slotid(int team, int slot) {
    const int positions = PLAYERDB_SLOTS - pitchercount(team);
    return slot < positions ? firstposition(team) + slot : firstpitcher(team) + slot - positions;
}

// The all-star position tables of squads 30 and 31.
constexpr int16_t allstarpositions[2][PLAYERDB_SLOTS] = {
    {0, 2, 3, 4, 4, 7, 6, 6, 2, 0, 4, 2, 3, 2, 7, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 2, 3, 4, 5, 6, 8, 8, 0, 0, 2, 5, 4, 2, 7, 7, 6, 1, 1, 1, 1, 1, 1, 1, 1},
};

// An all-star squad takes slot k's position player from club first + k mod n of its
// league, the club's regular at that position; its pitchers are the aces of six clubs and
// the closers of two more, the clubs spread over the league by steps of 5.
constexpr int allstarid(int squad, int slot) {
    const int first = squad == PLAYERDB_ALLSTARS0 ? 0 : 14;
    const int n = squad == PLAYERDB_ALLSTARS0 ? 14 : 16;
    if (slot < PLAYERDB_ALLSTARPITCHERSLOT) {
        const int club = first + slot % n;
        const int position = allstarpositions[squad - PLAYERDB_ALLSTARS0][slot];
        for (int s = 0; s < 8; s++)
            if (regulars[s] == position) return slotid(club, s);
        return -1;
    }
    const int j = slot - PLAYERDB_ALLSTARPITCHERSLOT;
    const int club = first + (j * 5 + 3) % n;
    const int positions = PLAYERDB_SLOTS - pitchercount(club);
    return slotid(club, j < 6 ? positions : PLAYERDB_SLOTS - 1);
}

constexpr std::array<PLAYERDB_DefaultRoster, PLAYERDB_DEFAULTTEAMS> makerosters() {
    std::array<PLAYERDB_DefaultRoster, PLAYERDB_DEFAULTTEAMS> out{};
    for (int team = 0; team < PLAYERDB_DEFAULTTEAMS; team++) {
        out[team].count = PLAYERDB_SLOTS;
        for (int slot = 0; slot < PLAYERDB_SLOTS; slot++)
            out[team].ids[slot] =
                int16_t(hasownplayers(team) ? slotid(team, slot) : allstarid(team, slot));
    }
    return out;
}

} // namespace playerdb_layout

// The 35 default rosters and the two constant all-star position tables.
inline constexpr std::array<PLAYERDB_DefaultRoster, PLAYERDB_DEFAULTTEAMS> PLAYERDB_defaultRosters =
    playerdb_layout::makerosters();

static_assert(playerdb_layout::firstpitcher(PLAYERDB_CLUBS) == 316);
static_assert(playerdb_layout::firstposition(PLAYERDB_CLUBS) == 778);
static_assert(playerdb_layout::firstpitcher(PLAYERDB_DEFAULTTEAMS) == PLAYERDB_FILEPITCHERS);
static_assert(playerdb_layout::firstposition(PLAYERDB_DEFAULTTEAMS) == PLAYERDB_FILEPLAYERS);

// The shape of slot 0..24 of team 0..29 or 32..34 (all-star squads: their position table).
constexpr PLAYERDB_SlotShape PLAYERDB_DefaultSlotShape(int team, int slot) {
    if (team == PLAYERDB_ALLSTARS0 || team == PLAYERDB_ALLSTARS1) {
        const int position = playerdb_layout::allstarpositions[team - PLAYERDB_ALLSTARS0][slot];
        return {position, 0, 0};
    }
    return playerdb_layout::slotshape(team, slot);
}

// 1 when player id belongs to an all-star squad's default roster.
constexpr int PLAYERDB_IsDefaultAllStar(int id) {
    for (int squad = PLAYERDB_ALLSTARS0; squad <= PLAYERDB_ALLSTARS1; squad++)
        for (int slot = 0; slot < PLAYERDB_SLOTS; slot++)
            if (PLAYERDB_defaultRosters[squad].ids[slot] == id) return 1;
    return 0;
}

// Default roster count of a team 0..34 (0 for any other team) and the player id in a slot
// (-1 outside the roster).
int PLAYERDB_GetDefaultRosterCount(int team);
int PLAYERDB_GetDefaultSlotPlayer(int team, int slot);

// Draft categories of the clubs' default roster slots, which the draft screen groups
// players by: 1..8 a position player by position (catcher, first, second, short, third,
// left, centre, right), 9 a starting pitcher, 10 a reliever, 11 the closer.
enum PLAYERDB_DraftCategory : int {
    PLAYERDB_DRAFTCATCHER = 1,
    PLAYERDB_DRAFTSTARTER = 9,
    PLAYERDB_DRAFTRELIEVER = 10,
    PLAYERDB_DRAFTCLOSER = 11,
};

namespace playerdb_layout {

constexpr int draftcategory(const PLAYERDB_SlotShape &s) {
    if (s.position != 1) return s.position == 0 ? PLAYERDB_DRAFTCATCHER : s.position;
    return s.role == PLAYERDB_STARTER  ? PLAYERDB_DRAFTSTARTER
           : s.role == PLAYERDB_CLOSER ? PLAYERDB_DRAFTCLOSER
                                       : PLAYERDB_DRAFTRELIEVER;
}

constexpr std::array<std::array<int8_t, PLAYERDB_SLOTS>, PLAYERDB_CLUBS> makeslotcodes() {
    std::array<std::array<int8_t, PLAYERDB_SLOTS>, PLAYERDB_CLUBS> out{};
    for (int team = 0; team < PLAYERDB_CLUBS; team++)
        for (int slot = 0; slot < PLAYERDB_SLOTS; slot++)
            out[std::size_t(team)][std::size_t(slot)] =
                int8_t(draftcategory(slotshape(team, slot)));
    return out;
}

} // namespace playerdb_layout

// The 30 clubs x 25 slots table of draft categories.
inline constexpr std::array<std::array<int8_t, PLAYERDB_SLOTS>, PLAYERDB_CLUBS> PLAYERDB_slotCodes =
    playerdb_layout::makeslotcodes();

// The kind of player (1..11, draftseq.h) a computer-managed club drafts with its pick
// number slot; 0 for a team outside 0..29 or a pick outside 0..24.
int PLAYERDB_GetSlotCode(int team, int slot);

// The all-star position tables: the constant pair above and the working copy that the
// league edits while a season runs.
extern int16_t PLAYERDB_allStarWorking[2][PLAYERDB_SLOTS];
void PLAYERDB_CopyAllStarPositions();
// Position code of an all-star slot: the working copy while the front end runs a season
// (league mode byte 1), the constant table otherwise. -1 for anything but squads 30, 31.
int PLAYERDB_AllStarPosition(int team, int slot);
