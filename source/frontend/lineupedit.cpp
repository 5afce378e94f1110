// Lineup, defence and rotation editing; see lineupedit.h.
#include "lineupedit.h"

#include "fe.h"
#include "fewidget.h"
#include "gameblock.h"
#include "league.h"
#include "lineup.h"
#include "matchsetup.h"
#include "playerdb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Holds one team's batting order, bench and rotation in a single shared state and turns clicks on
// the roster grids into swaps and substitutions. FEROSTER_Begin must run first: it sets the team
// and side that the helpers read, then builds the lineup and the lists derived from it. A click
// marks a row or, once a pair is marked, runs a change. The change edits the shared state, passes
// the result to the game's actor slots, the league's lineup card or its rotation, clears the marks
// and redraws.
FEROSTER_State FEROSTER_state;
void (*FEROSTER_redraw)() = nullptr;

namespace {

constexpr int CUE_CLICK = 1005;
constexpr int CUE_REFUSE = 1008;
constexpr int PITCHER = 1, DH = 9;

FEROSTER_State &st = FEROSTER_state;
FEROSTER_Lineup &lu = FEROSTER_state.lineup;

// Counts each request even when no callback is set, so the count does not depend on a screen being
// attached.
void redraw() {
    st.redraws++;
    if (FEROSTER_redraw) FEROSTER_redraw();
}

uint8_t *battingorder() { return GAME_block.battingOrder[st.side & 1]; }
int actorslot(int position) { return ROSTER_ActorSlot((st.side & 1) * 10 + position); }
bool allstars() { return st.team == 30 || st.team == 31; }
bool dh() { return FE_settings.byte(FE_DHRULE) != 0; }

// Teams 30 and 31 go through the all-star lookup, the others through the ordinary one. Callers
// here use only the slot and pair it with the shown team.
void find(int id, int *team, int *slot) {
    if (allstars())
        LEAGUE_FindAllStarPlayer(id, team, slot);
    else
        LEAGUE_FindPlayer(id, team, slot);
}

// Gives entry k the player of a roster slot of the shown team.
void setentry(int k, int slot) {
    // The entry's position is left alone, so a caller that moves a player to another position must
    // set that as well.
    lu.slot[k] = uint8_t(slot);
    lu.id[k] = LEAGUE_GetSlotPlayerId(st.team, slot);
    LEAGUE_GetSlotPlayerName(st.team, slot, lu.name[k]);
}

int positioncode(int slot) { return LEAGUE_GetSlotPosition(st.team, slot); }

// Packs the matching roster slots together in slot order, passing over slots whose player id is
// negative. The filter is a plain function pointer, so the lambdas given to it capture nothing and
// read the shared state instead.
void rosterslots(FEROSTER_List &list, bool (*keep)(int slot)) {
    list.count = 0;
    for (int slot = 0; slot < 25; slot++)
        if (LEAGUE_GetSlotPlayerId(st.team, slot) >= 0 && keep(slot))
            list.slots[list.count++] = uint8_t(slot);
}

// Stops at the lineup's count, so without a designated hitter the tenth byte of the side's order
// is not written.
void writeorder() {
    for (int k = 0; k < lu.count; k++) battingorder()[k] = lu.position[k];
}

} // namespace

// The order of these calls matters: the bench is whatever the built lineup leaves over, and the
// spare pitchers are the pitcher list minus the loaded rotation.
void FEROSTER_Begin(int team, int side) {
    st.team = team;
    st.side = side;
    FEROSTER_BuildLineup();
    FEROSTER_ListHitters();
    FEROSTER_ListPitchers();
    FEROSTER_ListInjured();
    FEROSTER_ListBench();
    FEROSTER_LoadRotation();
    FEROSTER_ListSparePitchers();
    st.firstRot = st.secondRot = st.spareSel = st.firstDef = st.secondDef = -1;
}

// Joins two tables: the batting order gives each entry a position, and the actor slots give each
// position a player. The pitcher and the designated hitter are then placed according to the rule
// in force.
void FEROSTER_BuildLineup() {
    for (int p = 0; p < 10; p++) lu.positionIds[p] = LEAGUE_GetSlotPlayerId(st.team, actorslot(p));
    for (int k = 0; k < 10; k++) {
        // The position indexes the ten position ids, so a larger byte is cut to 9; a 12, for
        // instance, becomes 9.
        lu.position[k] = std::min<uint8_t>(battingorder()[k], 9);
        lu.id[k] = -1;
        lu.slot[k] = 0;
        std::snprintf(lu.name[k], sizeof lu.name[k], " ");
    }
    st.firstBat = st.secondBat = -1;
    lu.count = 10;
    for (int k = 0; k < 9; k++) {
        const int id = lu.positionIds[lu.position[k]];
        if (id == -1) continue;
        int team = 0, slot = 0;
        find(id, &team, &slot);
        lu.slot[k] = uint8_t(slot);
        LEAGUE_GetSlotPlayerName(st.team, slot, lu.name[k]);
        lu.id[k] = id;
    }
    // An order byte of 1 here marks the place where the designated hitter bats. If entry 4 holds
    // position 1, it gets the DH's player and position 9, and the pitcher goes to entry 9, outside
    // the nine batters.
    if (dh()) {
        for (int k = 0; k < 10; k++)
            if (lu.position[k] == PITCHER) {
                setentry(k, actorslot(DH));
                lu.position[k] = DH;
            }
        setentry(9, actorslot(PITCHER));
        lu.position[9] = PITCHER;
        return;
    }
    lu.count = 9;
    // The search ends at 8 even without a match, so the index always names one of the nine batting
    // entries.
    int k = 0;
    while (k < 8 && battingorder()[k] != PITCHER) k++;
    // With nobody batting in the pitcher's place the pitcher bats ninth.
    setentry(k, actorslot(PITCHER));
    lu.position[k] = PITCHER;
    // Keeps the id held for the pitcher's position equal to the entry just filled.
    lu.positionIds[PITCHER] = lu.id[k];
    lu.id[9] = -1;
    std::snprintf(lu.name[9], sizeof lu.name[9], " ");
}

void FEROSTER_ListHitters() {
    rosterslots(st.hitters, [](int slot) { return positioncode(slot) != PITCHER; });
    st.hitters.top = 0;
}

void FEROSTER_ListPitchers() {
    rosterslots(st.pitchers, [](int slot) { return positioncode(slot) == PITCHER; });
}

void FEROSTER_ListInjured() {
    rosterslots(st.injured, [](int slot) {
        // Read from the side's game roster, not by team number, so the side given to
        // FEROSTER_Begin has to be the one holding this team.
        const auto &r = ROSTER_gamePlayers[size_t(st.side & 1)][size_t(slot)];
        return PLAYERDB_GetAttribute(&r, 25) >= 11;
    });
    st.injured.top = 0;
}

void FEROSTER_ListBench() {
    rosterslots(st.bench, [](int slot) {
        // An entry without a player still has slot 0, so its id is tested first; otherwise an
        // empty entry would hide the player in roster slot 0 from the bench.
        for (int k = 0; k < lu.count; k++)
            if (lu.id[k] >= 0 && lu.slot[k] == slot) return false;
        return true;
    });
    st.benchSel = -1;
    st.bench.top = 0;
}

void FEROSTER_LoadRotation() {
    LEAGUE_ValidateRotation(st.team);
    int32_t size = 0;
    std::fill(st.rotationIds, st.rotationIds + 4, -1);
    LEAGUE_GetRotation(st.team, st.rotationIds, &size);
    st.rotationSize = std::clamp<int32_t>(size, 0, 4);
    for (int r = 0; r < 4; r++) {
        // Stays -1 when the id matches no roster slot; the swap and replace code tests for that
        // value.
        st.rotationSlots[r] = -1;
        for (int slot = 0; slot < 25 && r < st.rotationSize; slot++)
            if (LEAGUE_GetSlotPlayerId(st.team, slot) == st.rotationIds[r]) {
                st.rotationSlots[r] = slot;
                break;
            }
    }
    st.firstRot = -1;
}

void FEROSTER_ListSparePitchers() {
    // The count is what is listed: a rotation id off the roster or named twice leaves
    // more spares than pitchers minus the rotation size.
    st.spare.count = 0;
    for (int i = 0; i < st.pitchers.count; i++) {
        const int slot = st.pitchers.slots[i];
        if (std::find(st.rotationSlots, st.rotationSlots + st.rotationSize, slot) !=
            st.rotationSlots + st.rotationSize)
            continue;
        if (positioncode(slot) == PITCHER) st.spare.slots[st.spare.count++] = uint8_t(slot);
    }
    st.spare.top = 0;
    st.spareSel = -1;
}

// ---------------------------------------------------------------- clicks

namespace {

// The batting order and defence grids share one two-click rule; swap runs on the pair.
void pairclick(int row, int32_t &first, int32_t &second, void (*swap)(int, int)) {
    // The third click confirms. Clicking rows 2, 5, 7 and 7 marks 2, marks 5, moves the second
    // mark to 7 and then swaps 2 with 7. The swap takes its rows by value, so it can clear both
    // marks while it runs.
    if (first < 0) {
        first = row;
    } else if ((row == first && second >= 0) || (row == second && first >= 0)) {
        swap(first, second);
    } else {
        second = row;
    }
}

} // namespace

void FEROSTER_GridCellClicked(int grid, int row) {
    switch (grid) {
    case FEROSTER_GRIDBATTING:
        if (row < 0 || row >= lu.count) return;
        // With a bench player chosen and no second batter marked, clicking the marked batter again
        // means a substitution, so this is tested before the pair rule can take the click.
        if (st.firstBat >= 0 && row == st.firstBat && st.secondBat < 0 && st.benchSel >= 0) {
            FEROSTER_SubstituteFromBench(st.firstBat, st.benchSel);
            return;
        }
        pairclick(row, st.firstBat, st.secondBat, FEROSTER_SwapBattingOrder);
        break;
    case FEROSTER_GRIDBENCH:
        // The click gives a visible row; adding the scroll offset makes it an index into the whole
        // bench list.
        row += st.bench.top;
        if (row == st.benchSel) {
            if (st.firstBat >= 0) {
                FEROSTER_SubstituteFromBench(st.firstBat, st.benchSel);
                return;
            }
            st.benchSel = -1;
        } else if (row >= 0 && row < st.bench.count) {
            st.benchSel = row;
            // Dropping the second batter lets the next click on the first one substitute instead
            // of continuing a swap.
            st.secondBat = -1;
        }
        break;
    case FEROSTER_GRIDROTATION:
        if (row < 0 || row >= st.rotationSize) return;
        if (st.firstRot < 0) {
            st.firstRot = row;
            FE_PlaySound(CUE_CLICK);
        } else if (row == st.firstRot && st.secondRot < 0 && st.spareSel >= 0) {
            FEROSTER_ReplaceRotationPitcher(st.firstRot, st.spareSel);
            return;
        } else if ((row == st.firstRot && st.secondRot >= 0) ||
                   (row == st.secondRot && st.firstRot >= 0)) {
            FEROSTER_SwapRotation(st.firstRot, st.secondRot);
            return;
        } else {
            st.secondRot = row;
            FE_PlaySound(CUE_CLICK);
        }
        break;
    case FEROSTER_GRIDSPARE:
        if (row >= 0 && row == st.spareSel) {
            if (st.firstRot >= 0) {
                FEROSTER_ReplaceRotationPitcher(st.firstRot, st.spareSel);
                return;
            }
            st.spareSel = -1;
        } else if (row >= 0 && row < st.spare.count) {
            st.spareSel = row;
            st.secondRot = -1;
            FE_PlaySound(CUE_CLICK);
        }
        break;
    case FEROSTER_GRIDDEFENSE:
        // Rows are batting entries, not position numbers; FEROSTER_SwapPositions looks up the
        // position each entry holds.
        if (row < 0 || row > 8) return;
        pairclick(row, st.firstDef, st.secondDef, FEROSTER_SwapPositions);
        break;
    default: return;
    }
    redraw();
}

void FEROSTER_ScrollButtonPressed(int arrow) {
    struct Arrow {
        FEROSTER_List FEROSTER_State::*list;
        int rows;
    };
    static constexpr Arrow arrows[4] = {{&FEROSTER_State::hitters, 9},
                                        {&FEROSTER_State::pitchers, 5},
                                        {&FEROSTER_State::injured, 3},
                                        {&FEROSTER_State::bench, 6}};
    // Arrows come in pairs, even for up and odd for down. Arrow 7 is the bench's down arrow: with
    // 8 players and 6 visible rows it stops at offset 2.
    if (arrow >= 0 && arrow < 8) {
        const Arrow &a = arrows[arrow / 2];
        FEROSTER_List &list = st.*a.list;
        if (arrow % 2 == 0 && list.top > 0) {
            list.top--;
            FE_PlaySound(CUE_CLICK);
        } else if (arrow % 2 == 1 && list.top + a.rows < list.count) {
            list.top++;
            FE_PlaySound(CUE_CLICK);
        }
    }
    redraw();
}

// ---------------------------------------------------------------- changes

void FEROSTER_SubstituteFromBench(int k, int b) {
    if (k < 0 || k >= lu.count || b < 0 || b >= st.bench.count) return;
    const int p = lu.position[k], s = st.bench.slots[b];
    // A pitcher may only replace a pitcher, and any other player only a non-pitcher.
    if ((p == PITCHER) != (positioncode(s) == PITCHER)) {
        FE_PlaySound(CUE_REFUSE);
        st.firstBat = st.secondBat = st.benchSel = -1;
        redraw();
        return;
    }
    const int old = lu.slot[k];
    setentry(k, s);
    // FEROSTER_CommitLineup builds the card's fielders from these ids, so they must follow each
    // change of player.
    lu.positionIds[p] = lu.id[k];
    st.bench.slots[b] = uint8_t(old);
    LINEUP_AssignSlotToActor(st.side & 1, p, s);
    ROSTER_StoreOrderTables();
    FE_PlaySound(CUE_CLICK);
    st.firstBat = st.secondBat = st.benchSel = -1;
    redraw();
}

void FEROSTER_SwapBattingOrder(int a, int b) {
    // Entry 9 is the pitcher who does not bat when a designated hitter is used, so he cannot be
    // moved into the order.
    if (a == 9 || b == 9 || a < 0 || b < 0 || a >= lu.count || b >= lu.count) {
        FE_PlaySound(CUE_REFUSE);
        st.firstBat = st.secondBat = -1;
        redraw();
        return;
    }
    // The position travels with the player, so everyone keeps his fielding place and the position
    // ids need no change.
    std::swap(lu.position[a], lu.position[b]);
    std::swap(lu.id[a], lu.id[b]);
    std::swap(lu.slot[a], lu.slot[b]);
    std::swap(lu.name[a], lu.name[b]);
    writeorder();
    FEROSTER_CommitLineup(st.team);
    FE_PlaySound(CUE_CLICK);
    st.firstBat = st.secondBat = -1;
    redraw();
}

void FEROSTER_SwapPositions(int a, int b) {
    if (a < 0 || b < 0 || a >= lu.count || b >= lu.count || lu.position[a] == PITCHER ||
        lu.position[b] == PITCHER) {
        FE_PlaySound(CUE_REFUSE);
        st.firstDef = st.secondDef = -1;
        redraw();
        return;
    }
    // Here the batting places stay and the positions move. If the entries hold positions 3 and 6,
    // the ids stored under 3 and 6 trade places and the entries then hold 6 and 3.
    std::swap(lu.positionIds[lu.position[a]], lu.positionIds[lu.position[b]]);
    std::swap(lu.position[a], lu.position[b]);
    writeorder();
    FEROSTER_CommitLineup(st.team);
    FE_PlaySound(CUE_CLICK);
    st.firstDef = st.secondDef = -1;
    redraw();
}

namespace {

void storerotation(int count) { LEAGUE_SetRotation(st.team, st.rotationIds, count); }

} // namespace

void FEROSTER_SwapRotation(int a, int b) {
    if (a < 0 || b < 0 || a >= st.rotationSize || b >= st.rotationSize) return;
    std::swap(st.rotationSlots[a], st.rotationSlots[b]);
    std::swap(st.rotationIds[a], st.rotationIds[b]);
    st.firstRot = st.secondRot = -1;
    // Rotation place 0 is the starter. This has to follow the swap because the starter is read
    // from the first rotation id.
    if (a == 0 || b == 0) FEROSTER_SetStartingPitcher();
    int set = 0;
    for (int r = 0; r < st.rotationSize; r++) set += st.rotationSlots[r] >= 0;
    storerotation(set);
    FE_PlaySound(CUE_CLICK);
    redraw();
}

void FEROSTER_ReplaceRotationPitcher(int r, int s) {
    if (r < 0 || s < 0 || r >= st.rotationSize || s >= st.spare.count) {
        FE_PlaySound(CUE_REFUSE);
        return;
    }
    const int spare = st.spare.slots[s];
    st.rotationIds[r] = LEAGUE_GetSlotPlayerId(st.team, spare);
    if (st.rotationSlots[r] >= 0) {
        // The replaced pitcher takes the spare's place in the list, so the list keeps its length
        // and scroll position.
        st.spare.slots[s] = uint8_t(st.rotationSlots[r]);
    } else {
        // The replaced pitcher is not on the roster: no spare takes his place.
        std::copy(st.spare.slots + s + 1, st.spare.slots + st.spare.count, st.spare.slots + s);
        st.spare.count--;
    }
    st.rotationSlots[r] = spare;
    st.firstRot = st.secondRot = st.spareSel = -1;
    storerotation(st.rotationSize);
    if (r == 0) FEROSTER_SetStartingPitcher();
    FE_PlaySound(CUE_CLICK);
    redraw();
}

void FEROSTER_SetStartingPitcher() {
    int team = 0, slot = 0;
    find(st.rotationIds[0], &team, &slot);
    // The pitcher's entry is searched for because its index varies: it is 9 with a designated
    // hitter, otherwise wherever he bats.
    for (int k = 0; k < 10; k++)
        if (k < lu.count && lu.position[k] == PITCHER) {
            setentry(k, slot);
            lu.positionIds[PITCHER] = lu.id[k];
            LINEUP_AssignSlotToActor(st.side & 1, PITCHER, slot);
            ROSTER_StoreOrderTables();
            return;
        }
}

// Assigns the actor slots in position order, then writes the league's card from the same entries.
// The entries must already be final, and so must the position ids.
void FEROSTER_CommitLineup(int team) {
    for (int p = 0; p < lu.count; p++)
        for (int k = 0; k < lu.count; k++)
            if (lu.position[k] == p) LINEUP_AssignSlotToActor(st.side & 1, p, lu.slot[k]);
    ROSTER_StoreOrderTables();
    int32_t fielders[10];
    uint8_t order[9];
    // The card marks the designated hitter's batting place with the pitcher's number, which
    // FEROSTER_BuildLineup turns back: positions 4, 9, 6 are stored as 4, 1, 6.
    for (int k = 0; k < 9; k++) order[k] = lu.position[k] == DH ? PITCHER : lu.position[k];
    for (int p = 0; p < 9; p++) fielders[p] = lu.positionIds[p];
    // The pitcher's id is left out of the card; his place in the fielders is always -1.
    fielders[PITCHER] = -1;
    // Without a designated hitter the card's tenth id is empty.
    fielders[DH] = -1;
    for (int k = 0; k < lu.count; k++)
        if (lu.position[k] == DH) fielders[DH] = LEAGUE_GetSlotPlayerId(st.team, lu.slot[k]);
    LEAGUE_SetLineupCard(team, fielders, order);
}
