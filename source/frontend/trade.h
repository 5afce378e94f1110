// Trades: the two sides' candidate lists and their team steps, whether a proposed swap of
// two players goes through at once, needs the user's confirmation or, in a career, costs
// the team that gets the better player trade points; the swap itself; and the start of
// the next career season from the off-season. The trade screen shows the results.
#pragma once

#include <cstdint>

constexpr int FETRADE_LISTSIZE = 75;
constexpr int FETRADE_POOL = 35; // the free agents: created players, then teams 33 and 34

struct FETRADE_Entry {
    int32_t team, slot;
};
struct FETRADE_Side {
    int32_t team;
    int32_t count;
    FETRADE_Entry entries[FETRADE_LISTSIZE];
    int32_t selected;
    int32_t top;   // first visible row; a list shows 13
    int32_t stats; // statistics pair 0..10, kept between visits
};
extern FETRADE_Side FETRADE_sides[2];

// Dialog states of the trade screen.
enum : int32_t {
    FETRADE_NODIALOG = 0,
    FETRADE_ILLEGAL = 1, // "OVERLAY1"
    FETRADE_CONFIRM = 2, // "OVERLAY3"
    FETRADE_COST = 3,    // "OVERLAY2"
    FETRADE_SHORT = 4,   // "OVERLAY4"
    FETRADE_REEVAL = 5,  // "OVERLAY5"
};
struct FETRADE_State {
    int32_t dialog;
    int32_t cost, payer, receiver; // the pending payment
    int32_t activeSide;
    int32_t career;    // trade points are in use
    int32_t seriesFlow; // team steps stop only at series teams and the pool
    int32_t swapped;    // swaps done (for the screen's refresh)
};
extern FETRADE_State FETRADE_state;

// A side's candidate list for a club (its roster slots) or the pool; the count is the
// number of entries listed.
void FETRADE_BuildList(int side, int team);
// The side's next (direction 1) or previous team, passing over the other side's team and,
// in the series flow, anything but the series teams and the pool.
int FETRADE_StepTeam(int side, int direction);
// Points a swap costs by the rating difference (0 below 3).
int FETRADE_Cost(int difference);
int FETRADE_Rating(int team, int slot);
int FETRADE_IsEvenTrade(int teamA, int slotA, int teamB, int slotB);
// Evaluates the two sides' selections: -1 refused (a side is empty: cue 1008), otherwise
// the dialog state to show (0: the swap was done at once). A cost dialog leaves the
// payment pending.
int FETRADE_ProposeTrade();
// The cost dialog's YES: 1 paid and swapped, 0 not enough points (dialog 4, no swap).
int FETRADE_Pay();
void FETRADE_DoTrade(int teamA, int slotA, int teamB, int slotB);
// The next career season from the off-season: the season record cleared except its
// settings, the schedule built, the user records counted again, the flow at the hub.
// userTeams: the first 30 bytes of the user-team list read when the screen was entered.
// 1 when the schedule was built.
int FETRADE_StartNextSeason(const uint8_t userTeams[30]);
