// Trade evaluation, the swap and the next career season; see trade.h.
#include "trade.h"

#include "fe.h"
#include "fecrelist.h"
#include "feflow.h"
#include "fewidget.h"
#include "league.h"
#include "season.h"
#include "userrec.h"

#include <algorithm>
#include <cstring>

// Fills two candidate lists, rates the pair selected in them and swaps the players, either at once
// or after a dialog. FETRADE_StepTeam picks a side's team and rebuilds its list through
// FETRADE_BuildList. FETRADE_ProposeTrade reads both selections and swaps, or leaves a dialog code
// and the payment in the shared state. FETRADE_Pay relies on that state and reads the selections
// again, so neither may change between the two calls. Both paths swap through FETRADE_DoTrade,
// which lists the changed rosters anew.
FETRADE_Side FETRADE_sides[2];
FETRADE_State FETRADE_state;

namespace {

constexpr int CUE_REFUSE = 1008;
constexpr int CUE_NOTICE = 1007;
constexpr int SEASONFLOW = 15; // [2, 34, 35, 54, 51, 37, 60, 6]

void add(FETRADE_Side &s, int team, int slot) {
    if (s.count < FETRADE_LISTSIZE) s.entries[s.count++] = {team, slot};
}

bool seriesteam(int team) {
    const int8_t *list = LEAGUE_GetSeriesTeamList();
    if (!list) return false;
    for (int i = 0; i < 8 && list[i] != -1; i++)
        if (list[i] == team) return true;
    return false;
}

int step(int team, int direction) {
    // The choices form a ring of 31: clubs 0 to 29, then the pool. Forward from 29 gives 35 and
    // then 0; backward from 0 gives 35 and then 29.
    if (direction == 1) return team == 29 ? FETRADE_POOL : team == FETRADE_POOL ? 0 : team + 1;
    return team == 0 ? FETRADE_POOL : team == FETRADE_POOL ? 29 : team - 1;
}

} // namespace

void FETRADE_BuildList(int side, int team) {
    if (side < 0 || side > 1) return;
    FETRADE_Side &s = FETRADE_sides[side];
    s.team = team;
    s.count = 0;
    if (team == FETRADE_POOL) {
        // Created players by their slots (a freed slot in the middle is passed over), then
        // the two extra teams' rosters.
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++)
            if (LEAGUE_GetSlotPlayerId(FETRADE_POOL, slot) >= 0) add(s, FETRADE_POOL, slot);
        // An entry keeps the team its slot belongs to, so a pool entry may say 33 or 34 while the
        // side's team says 35.
        for (int t : {33, 34})
            for (int slot = 0; slot < LEAGUE_GetRosterCount(t); slot++) add(s, t, slot);
    } else {
        for (int slot = 0; slot < LEAGUE_GetRosterCount(team); slot++) add(s, team, slot);
    }
}

int FETRADE_StepTeam(int side, int direction) {
    if (side < 0 || side > 1) return 0;
    const int other = FETRADE_sides[1 - side].team;
    int team = FETRADE_sides[side].team;
    // At most one round of all 31 choices, so a series list that names no team ends.
    for (int tries = 0; tries < 31 * 2; tries++) {
        team = step(team, direction);
        // With the other side on 5, a forward step from 4 lands on 5 and goes on to 6; the series
        // test below then looks at 6.
        if (team == other) team = step(team, direction);
        if (!FETRADE_state.seriesFlow || team == FETRADE_POOL || seriesteam(team)) break;
    }
    FETRADE_Side &s = FETRADE_sides[side];
    s.selected = s.top = 0;
    FETRADE_BuildList(side, team);
    return team;
}

int FETRADE_Cost(int d) {
    if (d < 3) return 0;
    constexpr struct {
        int below, cost;
    } table[] = {{5, 10},   {7, 15},   {9, 25},   {11, 35},  {13, 50},
                 {15, 75},  {20, 100}, {25, 125}, {30, 150}, {35, 175}};
    // The first row whose bound lies above the difference gives the cost: 3 and 4 cost 10, 12
    // costs 50 under the bound 13, and 35 or more falls through to 200.
    for (const auto &row : table)
        if (d < row.below) return row.cost;
    return 200;
}

int FETRADE_Rating(int team, int slot) {
    return LEAGUE_seasonRating ? LEAGUE_seasonRating(team, slot) : 0;
}

int FETRADE_IsEvenTrade(int teamA, int slotA, int teamB, int slotB) {
    const int d = FETRADE_Rating(teamA, slotA) - FETRADE_Rating(teamB, slotB);
    return d > -3 && d < 3;
}

int FETRADE_ProposeTrade() {
    FETRADE_State &st = FETRADE_state;
    const FETRADE_Side &a = FETRADE_sides[0], &b = FETRADE_sides[1];
    if (a.count <= 0 || b.count <= 0 || a.selected < 0 || a.selected >= a.count ||
        b.selected < 0 || b.selected >= b.count) {
        FE_PlaySound(CUE_REFUSE);
        return -1;
    }
    const FETRADE_Entry A = a.entries[a.selected], B = b.entries[b.selected];
    if (!LEAGUE_IsTradeValid(A.team, A.slot, B.team, B.slot)) {
        FE_PlaySound(CUE_NOTICE);
        return st.dialog = FETRADE_ILLEGAL;
    }
    if (FETRADE_IsEvenTrade(A.team, A.slot, B.team, B.slot)) {
        FETRADE_DoTrade(A.team, A.slot, B.team, B.slot);
        return st.dialog = FETRADE_NODIALOG;
    }
    FE_PlaySound(CUE_NOTICE);
    if (!st.career) return st.dialog = FETRADE_CONFIRM;
    // Positive when side 0 gets the better player, so side 0 pays. With 70 for A and 82 for B, d
    // is 12 and side 0 owes 50; with the ratings exchanged the sign is turned and side 1 owes the
    // same.
    int d = FETRADE_Rating(B.team, B.slot) - FETRADE_Rating(A.team, A.slot);
    st.payer = a.team, st.receiver = b.team;
    if (d < 0) d = -d, st.payer = b.team, st.receiver = a.team;
    st.cost = FETRADE_Cost(d);
    return st.dialog = FETRADE_COST;
}

int FETRADE_Pay() {
    FETRADE_State &st = FETRADE_state;
    const int points = LEAGUE_GetTradePoints(st.payer);
    // A balance equal to the cost is enough: 50 points pay a cost of 50 and leave 0, while 40 are
    // refused before anything is swapped.
    if (points - st.cost < 0) {
        FE_PlaySound(CUE_NOTICE);
        st.dialog = FETRADE_SHORT;
        return 0;
    }
    const FETRADE_Side &a = FETRADE_sides[0], &b = FETRADE_sides[1];
    const FETRADE_Entry A = a.entries[a.selected], B = b.entries[b.selected];
    const int payer = st.payer, receiver = st.receiver, cost = st.cost;
    FETRADE_DoTrade(A.team, A.slot, B.team, B.slot);
    LEAGUE_SetTradePoints(payer, points - cost);
    LEAGUE_SetTradePoints(receiver, LEAGUE_GetTradePoints(receiver) + cost);
    st.dialog = FETRADE_NODIALOG;
    return 1;
}

void FETRADE_DoTrade(int teamA, int slotA, int teamB, int slotB) {
    // Read before the swap, because afterwards the slots hold each other's players; the carried
    // ratings are then written back crosswise.
    const int ratingA = LEAGUE_GetCachedRating(teamA, slotA);
    const int ratingB = LEAGUE_GetCachedRating(teamB, slotB);
    LEAGUE_TradePlayers(teamA, slotA, teamB, slotB);
    FETRADE_state.activeSide = 0;
    for (int side = 0; side < 2; side++) FETRADE_BuildList(side, FETRADE_sides[side].team);
    FETRADE_state.swapped++;
    FE_PlaySound(CUE_NOTICE);
    FECREATE_SetListMode(0);
    if (FE_settings.byte(FE_CARRIEDRATINGS)) {
        LEAGUE_SetCachedRating(teamA, slotA, ratingB);
        LEAGUE_SetCachedRating(teamB, slotB, ratingA);
    }
}

int FETRADE_StartNextSeason(const uint8_t userTeams[30]) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    const uint8_t games = r->gamesPerTeam;
    // First calendar day, injuries option, innings, designated-hitter rule, season field.
    const uint32_t date = r->date & 0x7FFFFFu;
    const uint32_t index = (r->flags >> SEASON_F_INDEXSHIFT) & 7u;
    std::memset(r, 0, sizeof *r);
    r->gamesPerTeam = games;
    r->date = date;
    // The length choice stays; the bracket flag of the old playoffs does not.
    r->flags = index << SEASON_F_INDEXSHIFT;
    // userTeams must not point into the record, which has been cleared by the time the list is
    // copied.
    std::memcpy(r->userTeams, userTeams, sizeof r->userTeams);
    r->bestRecord[0] = r->bestRecord[1] = 0xFF;
    r->today = 0;
    constexpr uint8_t days[4] = {18, 35, 67, 181};
    r->dayCount = days[std::min(index, 3u)];
    // Make-up games go after the new schedule's last day, as a new season's do.
    r->makeupFrom = r->dayCount;
    const int built = SEASON_BuildSchedule();
    // Lifts the voids left by the old season, provided a record mode is set.
    USERREC_Restore();
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    FE_settings.byte(FE_GAMEMODE) = 1;
    FE_SetFlow(SEASONFLOW, 4);
    FE_NextScreenInFlow();
    return built;
}
