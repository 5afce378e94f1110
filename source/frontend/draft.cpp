// The player draft's rules; see draft.h.
#include "draft.h"

#include "defroster.h"
#include "fe.h"
#include "fewidget.h"
#include "fixmath.h"
#include "playerdb.h"

#include <algorithm>
#include <cstring>

// Runs a player draft from the first empty board to the rosters, with the boards, the turn and the
// cap kept in one global state. FEDRAFT_SetOrder gives each board its team, and
// FEDRAFT_ResetDraft, which relies on those teams, then builds the pool and finds the users'
// boards. For a pick, the pool is filtered into a subset for one slot kind, and FEDRAFT_TakePick
// checks the choice, writes it to the board and removes the player from both lists. The order and
// cost checks read the board at the state's current index, so that must be the board being picked
// for. Once the boards in use are done, FEDRAFT_CommitDraft writes cards, rosters and trade
// points.
FEDRAFT_State FEDRAFT_state;

namespace {

constexpr int32_t bit(int p) { return 1 << p; }
// Builds a needs mask with one bit for each slot in the inclusive range: slots(5, 7) sets bits 5,
// 6 and 7, which is 224.
constexpr uint32_t slots(int first, int last) {
    uint32_t m = 0;
    for (int s = first; s <= last; s++) m |= 1u << s;
    return m;
}

// Position codes: 0 catcher, 1 pitcher, 2 first, 3 second, 4 short, 5 third, 6 left,
// 7 centre, 8 right, 9 designated hitter. Roles: 1 starter, 2 reliever, 3 closer.
constexpr FEDRAFT_SlotKind kind(const char *label, FEDRAFT_Rule rule, int32_t match,
                                int32_t frame, uint32_t needs = 0) {
    return {label, rule, match, frame, needs};
}
constexpr FEDRAFT_SlotKind SP = kind("SP", FEDRAFT_BYROLE, 1, 1);
constexpr FEDRAFT_SlotKind RP = kind("RP", FEDRAFT_BYROLE, 2, 9);
// The designated hitter's bit is in this mask, so such players can fill a spare outfield slot; the
// last slot's mask leaves that bit out.
constexpr FEDRAFT_SlotKind OF =
    kind("OF", FEDRAFT_BYPOSITION, bit(6) | bit(7) | bit(8) | bit(9), 11, slots(5, 7));

} // namespace

// The index is the slot number on a board, and the needs masks, FEDRAFT_CodeKind and
// FEDRAFT_SetFielders' slot order depend on it. Moving a row means changing the masks and the code
// table with it.
const FEDRAFT_SlotKind FEDRAFT_slotKinds[FEDRAFT_SLOTS] = {
    kind("C", FEDRAFT_BYPOSITION, bit(0), 0),
    kind("1B", FEDRAFT_BYPOSITION, bit(2), 2),
    kind("2B", FEDRAFT_BYPOSITION, bit(3), 3),
    kind("SS", FEDRAFT_BYPOSITION, bit(4), 4),
    kind("3B", FEDRAFT_BYPOSITION, bit(5), 5),
    kind("LF", FEDRAFT_BYPOSITION, bit(6), 6),
    kind("CF", FEDRAFT_BYPOSITION, bit(7), 7),
    kind("RF", FEDRAFT_BYPOSITION, bit(8), 8),
    SP, SP, SP, SP,
    RP, RP, RP, RP, RP,
    kind("CP", FEDRAFT_BYROLE, 3, 10),
    kind("C", FEDRAFT_BYPOSITION, bit(0), 0, slots(0, 0)),
    kind("1B/3B", FEDRAFT_BYPOSITION, bit(2) | bit(5), 12, slots(1, 1) | slots(4, 4)),
    kind("2B/SS", FEDRAFT_BYPOSITION, bit(3) | bit(4), 13, slots(2, 3)),
    OF, OF, OF,
    kind("P/OF", FEDRAFT_PITCHEROROF, bit(6) | bit(7) | bit(8), 15, slots(5, 17)),
};

namespace {

int position(int team, int slot) {
    PLAYERDB_PlayerRatings r{};
    LEAGUE_GetPlayerRatings(team, slot, &r);
    return PLAYERDB_GetAttribute(&r, 9);
}

// The pitching role of a pitcher; 0 for anybody else.
int role(int team, int slot) {
    // The position is tested first because pitcher ratings are read only for a player whose
    // position code is 1.
    if (LEAGUE_GetSlotPlayerId(team, slot) < 0 || position(team, slot) != 1) return 0;
    PLAYERDB_PitcherRatings p{};
    LEAGUE_GetPitcherRatings(team, slot, &p);
    return PLAYERDB_GetPitcherAttribute(&p, 63);
}

FEDRAFT_Board &board(int i) { return FEDRAFT_state.boards[i]; }

void copyentry(const FEDRAFT_Pool *from, int i, FEDRAFT_Pool *to) {
    to->team[to->count] = from->team[i];
    to->slot[to->count] = from->slot[i];
    to->rating[to->count] = from->rating[i];
    to->count++;
}

// Loops over a list take their bound from here, so a bad count can't carry them outside the
// columns.
int listcount(const FEDRAFT_Pool *list) { return std::clamp(list->count, 0, LEAGUE_PLAYERLISTSIZE); }

} // namespace

int FEDRAFT_Rating(int team, int slot) {
    return LEAGUE_seasonRating ? LEAGUE_seasonRating(team, slot) : 0;
}

void FEDRAFT_InitBoard(FEDRAFT_Board *b) {
    *b = {};
    b->kind = FEDRAFT_NORMAL;
    // A board belongs to the computer until FEDRAFT_ResetDraft matches its team to a user.
    b->computer = 1;
    b->points = FEDRAFT_BUDGET;
    // Zero is a valid team number, so clearing the board isn't enough: empty slots need the 99
    // marker.
    std::fill(std::begin(b->draftedTeam), std::end(b->draftedTeam), FEDRAFT_EMPTY);
}

// The position code is checked against 0..9 before it is used as a shift count. For the 1B/3B slot
// the mask is 4 + 32 = 36, so a third baseman (code 5, bit value 32) fits and a shortstop (code 4,
// bit value 16) does not.
int FEDRAFT_Matches(int k, int team, int slot) {
    if (k < 0 || k >= FEDRAFT_SLOTS) return 0;
    const FEDRAFT_SlotKind &s = FEDRAFT_slotKinds[k];
    const int pos = position(team, slot);
    switch (s.rule) {
    case FEDRAFT_BYPOSITION: return pos >= 0 && pos <= 9 && (s.match & bit(pos)) != 0;
    case FEDRAFT_BYROLE: return pos == 1 && role(team, slot) == s.match;
    case FEDRAFT_PITCHEROROF:
        if (pos == 1) return role(team, slot) != 3;
        return pos >= 0 && pos <= 9 && (s.match & bit(pos)) != 0;
    }
    return 0;
}

void FEDRAFT_SortList(int count, FEDRAFT_Pool *list) {
    count = std::clamp(count, 0, LEAGUE_PLAYERLISTSIZE);
    // Gaps halve down to 1, so 10 entries are sorted with gaps 5, 2 and 1. The three columns are
    // swapped together, which keeps each player's team, slot and rating at one index.
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = gap; i < count; i++)
            for (int j = i - gap; j >= 0 && list->rating[j + gap] > list->rating[j]; j -= gap)
                for (int32_t *column : {list->team, list->slot, list->rating})
                    std::swap(column[j], column[j + gap]);
}

// The pool is only read and keeps its order. The two lists must be different objects, because the
// subset's count is cleared before the pool's is read.
void FEDRAFT_BuildSubset(int k, const FEDRAFT_Pool *pool, FEDRAFT_Pool *subset) {
    subset->count = 0;
    const int count = listcount(pool);
    for (int i = 0; i < count; i++)
        if (FEDRAFT_Matches(k, pool->team[i], pool->slot[i])) copyentry(pool, i, subset);
    // When no player left fits the slot, the whole pool is offered in its own order, so a board
    // can still be filled.
    if (subset->count == 0)
        for (int i = 0; i < count; i++) copyentry(pool, i, subset);
    else
        FEDRAFT_SortList(subset->count, subset);
    if (k >= 0 && k < FEDRAFT_SLOTS) FEDRAFT_state.frame = FEDRAFT_slotKinds[k].frame;
}

void FEDRAFT_ResetDraft(FEDRAFT_Pool *pool, FEDRAFT_Pool *subset, const uint8_t userTeams[30]) {
    FEDRAFT_State &st = FEDRAFT_state;
    for (FEDRAFT_Board &b : st.boards) {
        b.kind = FEDRAFT_NORMAL;
        b.done = b.boardRow = b.boardTop = b.picks = b.focus = b.listRow = b.listTop = 0;
        b.points = FEDRAFT_BUDGET;
        std::fill(std::begin(b.draftedTeam), std::end(b.draftedTeam), FEDRAFT_EMPTY);
        std::fill(std::begin(b.draftedSlot), std::end(b.draftedSlot), 0);
    }
    st.complete = 0;
    LEAGUE_BuildPlayerList(pool);
    FEDRAFT_BuildSubset(0, pool, subset);
    st.userTakesPart = 0;
    // Series with one to four teams get 1975 points each; with five teams or more, and in a
    // season, it is 1875.
    int32_t budget = FEDRAFT_BUDGET;
    if (st.series) {
        if (st.teamCount < 5) budget = FEDRAFT_SMALLBUDGET;
        for (int i = 0; i < st.teamCount; i++) {
            const int team = board(i).team;
            if (team >= 0 && team < 30 && userTeams[team] == 1) {
                board(i).computer = 0;
                st.userTakesPart = 1;
            }
        }
    } else {
        // Here each byte holds a team number to look for among the boards, while in a series the
        // team number is the index and the byte a flag.
        for (int u = 0; u < 30; u++) {
            if (userTeams[u] == 0xFF) continue;
            for (int i = 0; i < st.teamCount; i++)
                if (board(i).team == userTeams[u]) {
                    board(i).computer = 0;
                    st.userTakesPart = 1;
                }
        }
    }
    // The budget depends on the mode and the team count, so it replaces the points set in the
    // first loop.
    for (FEDRAFT_Board &b : st.boards) b.points = budget;
    st.salaryCap = budget;
}

// Tests the current board. For slot 19 the mask is 2 + 16 = 18, so it stays closed until slots 1
// and 4 both hold a player. An automatic board skips the order, and a slot with an empty mask is
// open from the start.
int FEDRAFT_SlotAllowed(int slot) {
    if (slot < 0 || slot >= FEDRAFT_SLOTS) return 0;
    const FEDRAFT_Board &b = board(FEDRAFT_state.current);
    if (b.kind == FEDRAFT_AUTOMATIC) return 1;
    const uint32_t needs = FEDRAFT_slotKinds[slot].needs;
    for (int s = 0; s < FEDRAFT_SLOTS; s++)
        if ((needs >> s & 1) && b.draftedTeam[s] == FEDRAFT_EMPTY) return 0;
    return 1;
}

// Of the r slots still open, this pick fills one and the other r - 1 must keep 73 points each. On
// the first pick that leaves 1875 - 24 * 73 = 123 as the highest cost. With a full board r is 0
// and the reserve turns negative, so the first test is what holds the limit.
int FEDRAFT_IsAffordable(const FEDRAFT_Pool *subset, int entry) {
    if (entry < 0 || entry >= listcount(subset)) return 0;
    const FEDRAFT_Board &b = board(FEDRAFT_state.current);
    const int r = FEDRAFT_SLOTS - b.picks;
    const int cost = subset->rating[entry];
    return b.points - cost >= 0 && b.points - (cost + FEDRAFT_RESERVE * (r - 1)) >= 0;
}

// All refusals come before the first change to the board or the lists, so a refused pick can
// simply be tried again. The cap applies only in career mode, and only a user picking by hand is
// turned away by it; other boards get a cheaper entry instead.
int FEDRAFT_TakePick(FEDRAFT_Board *b, FEDRAFT_Pool *pool, FEDRAFT_Pool *subset) {
    const int slot = b->boardRow + b->boardTop;
    int entry = b->listRow + b->listTop;
    if (b->picks >= FEDRAFT_SLOTS || slot < 0 || slot >= FEDRAFT_SLOTS ||
        b->draftedTeam[slot] != FEDRAFT_EMPTY)
        return FEDRAFT_FILLED;
    if (!FEDRAFT_SlotAllowed(slot)) return FEDRAFT_NOTYET;
    const int count = listcount(subset);
    if (entry < 0 || entry >= count) return FEDRAFT_FILLED;
    if (FEDRAFT_state.career && !FEDRAFT_IsAffordable(subset, entry)) {
        if (b->computer || b->kind == FEDRAFT_AUTOMATIC) {
            // The first affordable entry; with none, the cheapest, so every board fills.
            entry = -1;
            for (int i = 0; i < count && entry < 0; i++)
                if (FEDRAFT_IsAffordable(subset, i)) entry = i;
            if (entry < 0) {
                entry = 0;
                for (int i = 1; i < count; i++)
                    if (subset->rating[i] < subset->rating[entry]) entry = i;
            }
        } else {
            // The highest cost this pick may have.
            FEDRAFT_state.pointsText =
                b->points - FEDRAFT_RESERVE * (FEDRAFT_SLOTS - 1 - b->picks);
            // The text uses the same reserve as the affordability test: with 10 picks made and
            // 1200 points left it is 1200 - 14 * 73 = 178.
            return FEDRAFT_OVERCAP;
        }
    }
    const int team = subset->team[entry], from = subset->slot[entry];
    b->draftedTeam[slot] = team;
    b->draftedSlot[slot] = from;
    // Points are charged with the cap off too, and can fall below zero. The rating has to be read
    // before the entry is removed from the subset.
    b->points -= subset->rating[entry];
    LEAGUE_RemovePlayerListEntry(subset, team, from);
    // The pool is the source of every later subset, so the player must leave it too or another
    // board could draft him again.
    LEAGUE_RemovePlayerListEntry(pool, team, from);
    b->picks++;
    return FEDRAFT_TAKEN;
}

// Looks at the entries tied with the first one, since a sorted subset has its best rating there.
// Ratings 90, 90, 90, 85 give t = 3. Among those the team's own player is preferred; otherwise one
// is drawn at random.
int FEDRAFT_ChooseCpuEntry(const FEDRAFT_Board *b, const FEDRAFT_Pool *subset) {
    const int count = listcount(subset);
    if (count <= 0) return 0;
    int t = 1;
    while (t < count - 1 && subset->rating[t] == subset->rating[0]) t++;
    for (int i = 0; i < t; i++)
        if (subset->team[i] == b->team) return i;
    // With a single leader no random number is drawn, so the generator does not advance.
    return t > 1 ? int(randnext() % uint32_t(t)) : 0;
}

// Code 1 gives the first starter slot, 5 third base, 6 shortstop and 11 the closer. Codes outside
// 1..11 are treated as a reliever, kind 12.
int FEDRAFT_CodeKind(int code) {
    constexpr int kinds[12] = {12, 8, 0, 1, 2, 4, 3, 5, 6, 7, 12, 17};
    return code >= 1 && code <= 11 ? kinds[code] : 12;
}

// Code 5 gives 210 + 5 = 215, while the pitcher codes 1, 10 and 11 all give 211, as does a code
// out of range.
int FEDRAFT_CodeText(int code) {
    // 210 + position code: starters, relievers and closers are "P".
    constexpr int positions[12] = {1, 1, 0, 2, 3, 5, 4, 6, 7, 8, 1, 1};
    return 210 + (code >= 1 && code <= 11 ? positions[code] : 1);
}

// The number of picks made chooses the sequence code, and the code chooses the list; the player
// goes into the slot selected on the board. After a successful pick the selection moves on to the
// next empty slot, ready for the next call.
int FEDRAFT_CpuPick(FEDRAFT_Board *b, FEDRAFT_Pool *pool, FEDRAFT_Pool *subset, int *picked,
                    char *name) {
    const int code = PLAYERDB_GetSlotCode(b->team, std::clamp(b->picks, 0, FEDRAFT_SLOTS - 1));
    FEDRAFT_BuildSubset(FEDRAFT_CodeKind(code), pool, subset);
    FEDRAFT_state.lastCode = FEDRAFT_CodeText(code);
    // An automatic board takes the top of the list, while a computer board may choose among
    // equals.
    b->listRow = b->kind == FEDRAFT_AUTOMATIC ? 0 : FEDRAFT_ChooseCpuEntry(b, subset);
    b->listTop = 0;
    // Kept now because FEDRAFT_NextEmptySlot moves the selection before the name is looked up.
    const int slot = b->boardRow + b->boardTop;
    const int result = FEDRAFT_TakePick(b, pool, subset);
    // Set before the result is tested, so a board that was already full, and whose pick is
    // refused, is still marked done.
    if (b->picks >= FEDRAFT_SLOTS) b->done = 1;
    if (result != FEDRAFT_TAKEN) return result;
    FEDRAFT_NextEmptySlot(b, slot, 1);
    if (name) LEAGUE_GetSlotPlayerName(b->draftedTeam[slot], b->draftedSlot[slot], name);
    b->focus = 0;
    if (picked) *picked = 1;
    return result;
}

// Searches from the slot in the given direction and wraps round once, without looking at the slot
// itself. Forward from 22 it tries 23, 24, then 0 to 21. The 15-row window is then scrolled only
// if the target lies outside it.
void FEDRAFT_NextEmptySlot(FEDRAFT_Board *b, int slot, int direction) {
    auto empty = [&](int s) { return b->draftedTeam[s] == FEDRAFT_EMPTY; };
    int target = -1;
    if (direction == 1) {
        for (int s = slot + 1; s < FEDRAFT_SLOTS && target < 0; s++)
            if (empty(s)) target = s;
        for (int s = 0; s < slot && target < 0; s++)
            if (empty(s)) target = s;
    } else {
        for (int s = slot - 1; s >= 0 && target < 0; s--)
            if (empty(s)) target = s;
        for (int s = FEDRAFT_SLOTS - 1; s > slot && target < 0; s--)
            if (empty(s)) target = s;
    }
    FE_PlaySound(1007);
    // On a full board the sound has played but the selection stays put.
    if (target < 0) return;
    if (target >= b->boardTop && target < b->boardTop + 15) {
        b->boardRow = target - b->boardTop;
    } else if (target < b->boardTop) {
        b->boardTop = target;
        b->boardRow = 0;
    } else {
        // Scrolls just far enough to put the target on the last row: with top 3 and target 20 the
        // distance is 20 - 17 = 3, giving top 6 and row 14.
        const int distance = target - (b->boardTop + 14);
        if (b->boardTop + distance <= 10) {
            b->boardTop += distance;
            b->boardRow = target - b->boardTop;
        } else {
            b->boardTop = 10;
            b->boardRow = target - 10;
        }
    }
}

// ---------------------------------------------------------------- end of the draft

namespace {

struct Drafted {
    int team, slot;
    bool empty() const { return team == FEDRAFT_EMPTY; }
};
Drafted drafted(const FEDRAFT_Board &b, int s) { return {b.draftedTeam[s], b.draftedSlot[s]}; }
// An empty slot gives -1, the same value that marks an unfilled place in the cards.
int idof(Drafted d) { return d.empty() ? -1 : LEAGUE_GetSlotPlayerId(d.team, d.slot); }

} // namespace

// Takes up to four starters in slot order, then fills what is left in a second pass. With two
// starters and three relievers drafted, the first two relievers take the last places. Places
// nobody can fill stay -1.
void FEDRAFT_SetRotation(int at) {
    if (at < 0 || at >= FEDRAFT_BOARDS) return;
    const FEDRAFT_Board &b = board(at);
    int16_t ids[4] = {-1, -1, -1, -1};
    int n = 0;
    bool used[FEDRAFT_SLOTS] = {};
    for (int s = 0; s < FEDRAFT_SLOTS && n < 4; s++) {
        const Drafted d = drafted(b, s);
        if (!d.empty() && role(d.team, d.slot) == 1) ids[n++] = int16_t(idof(d)), used[s] = true;
    }
    // Short of starters: the other pitchers who are no closers, in slot order.
    for (int s = 0; s < FEDRAFT_SLOTS && n < 4; s++) {
        const Drafted d = drafted(b, s);
        const int r = d.empty() ? 0 : role(d.team, d.slot);
        // Role 0 stands for empty slots and non-pitchers as well, so one test leaves both out.
        if (!used[s] && r != 0 && r != 3) ids[n++] = int16_t(idof(d));
    }
    LEAGUE_SetRotationIds(ids, b.team);
}

// The ids are indexed by position code, and entry 1, the pitcher, stays -1. Players are first
// placed at their own position, the lowest slot winning; the used marks keep anyone from appearing
// twice.
void FEDRAFT_SetFielders(int at) {
    if (at < 0 || at >= FEDRAFT_BOARDS) return;
    const FEDRAFT_Board &b = board(at);
    int16_t ids[10];
    std::fill(ids, ids + 10, int16_t(-1));
    bool used[FEDRAFT_SLOTS] = {};
    for (int p : {0, 2, 3, 4, 5, 6, 7, 8})
        for (int s = 0; s < FEDRAFT_SLOTS; s++) {
            const Drafted d = drafted(b, s);
            if (!used[s] && !d.empty() && position(d.team, d.slot) == p) {
                ids[p] = int16_t(idof(d)), used[s] = true;
                break;
            }
        }
    // The best-rated unused non-pitcher: for the designated hitter (rated above 0), and for
    // any fielding position nobody on the board plays.
    auto best = [&](bool positive) {
        // Starting from 0 demands a rating above 0. In the other mode the first candidate is
        // accepted whatever his rating, so a position is left open only when no unused non-pitcher
        // remains. Ties go to the lower slot.
        int found = -1, rating = positive ? 0 : -1;
        for (int s = 0; s < FEDRAFT_SLOTS; s++) {
            const Drafted d = drafted(b, s);
            if (used[s] || d.empty() || position(d.team, d.slot) == 1) continue;
            const int r = FEDRAFT_Rating(d.team, d.slot);
            if (r > rating || (!positive && found < 0)) found = s, rating = r;
        }
        return found;
    };
    // Open fielding positions are filled before the designated hitter is chosen, so they have
    // first claim on the best spare bat.
    for (int p : {0, 2, 3, 4, 5, 6, 7, 8})
        if (ids[p] < 0)
            if (const int s = best(false); s >= 0) ids[p] = int16_t(idof(drafted(b, s))), used[s] = true;
    if (const int s = best(true); s >= 0) ids[9] = int16_t(idof(drafted(b, s)));
    LEAGUE_SetFielders(ids, b.team);
}

// All checks come first, so a refusal leaves the league untouched. The steps after them must keep
// their order: boards name players by team and roster slot, and those pairs are valid only until
// the rosters are rewritten.
int FEDRAFT_CommitDraft() {
    FEDRAFT_State &st = FEDRAFT_state;
    const int count = std::clamp(st.teamCount, 0, FEDRAFT_BOARDS);
    if (!LEAGUE_db) return 0;
    for (int i = 0; i < count; i++)
        if (!board(i).done) return 0;
    // The cards look up roles, positions and ratings through the old rosters, so they are made
    // before any roster changes.
    for (int i = 0; i < count; i++) {
        FEDRAFT_SetRotation(i);
        FEDRAFT_SetFielders(i);
    }
    // Every id is collected before the first roster is written. If a board holds team 5, slot 3,
    // and team 5's new roster went in first, the lookup would find a different player.
    int16_t ids[FEDRAFT_BOARDS][FEDRAFT_SLOTS];
    for (int i = 0; i < count; i++)
        for (int s = 0; s < FEDRAFT_SLOTS; s++) ids[i][s] = int16_t(idof(drafted(board(i), s)));
    bool drafting[30] = {};
    for (int i = 0; i < count; i++) {
        const int team = board(i).team;
        if (team < 0 || team >= 30) continue;
        drafting[team] = true;
        std::copy(ids[i], ids[i] + FEDRAFT_SLOTS, LEAGUE_db->roster(team).ids);
    }
    int16_t extra[FEDRAFT_SLOTS];
    // Each of the 30 teams that did not draft receives the ids of roster 33.
    std::copy(LEAGUE_db->roster(33).ids, LEAGUE_db->roster(33).ids + FEDRAFT_SLOTS, extra);
    for (int team = 0; team < 30; team++)
        if (!drafting[team]) std::copy(extra, extra + FEDRAFT_SLOTS, LEAGUE_db->roster(team).ids);
    LEAGUE_SaveLineupCardsAsDefault();
    for (int team = 0; team < 30; team++)
        if (drafting[team]) LEAGUE_ResetPositionOverrides(team);
    FE_settings.byte(FE_DRAFTED) = 1;
    FE_settings.byte(FE_ROSTERSCHANGED) = 1;
    // Team ratings are read with the new rosters in place. Points a team left unused under the cap
    // are added to a base of 200: with a cap of 1875, a rating of 1800 gives 275 and a rating of
    // 1900 gives 200.
    for (int team = 0; team < 35; team++) {
        const int rating = LEAGUE_GetTeamRating(team);
        LEAGUE_SetTradePoints(team, rating < st.salaryCap ? st.salaryCap - rating + 200 : 200);
    }
    LEAGUE_SetTradePoints(35, 200);
    return 1;
}

// ---------------------------------------------------------------- the order

int FEDRAFT_SeriesDraftTeams(const int8_t list[8], int32_t out[8]) {
    int n = 0;
    for (int i = 0; i < 8; i++) {
        const int team = list[i];
        if (team == -1) break;
        // Out-of-range and repeated teams are skipped without ending the list: 4, 9, 4, 31, -1
        // gives 4 and 9, and returns 2.
        if (team < 0 || team > 29 || std::find(out, out + n, team) != out + n) continue;
        out[n++] = team;
    }
    return n;
}

// From 30 teams up, the team list is not read and the whole table is copied, so the output needs
// room for all of it.
void FEDRAFT_Order1997(const int32_t *teams, int count, int32_t *order) {
    if (count >= 30) {
        std::copy(FEDRAFT_order1997.begin(), FEDRAFT_order1997.end(), order);
        return;
    }
    int n = 0;
    // Walking the table rather than the teams gives the result its order: if 9 comes before 4 in
    // the table, teams 4 and 9 come out as 9, 4.
    for (int32_t team : FEDRAFT_order1997)
        if (std::find(teams, teams + count, team) != teams + count) order[n++] = team;
}

void FEDRAFT_SetOrder(const int32_t *order, int count) {
    FEDRAFT_State &st = FEDRAFT_state;
    st.teamCount = std::clamp(count, 0, FEDRAFT_BOARDS);
    // All 30 boards are reset, so none keeps data from a longer earlier draft. Boards past the
    // count get team -1, and the order is read only for those in use.
    for (int i = 0; i < FEDRAFT_BOARDS; i++) {
        FEDRAFT_InitBoard(&board(i));
        board(i).team = i < st.teamCount ? order[i] : -1;
    }
    st.current = 0;
}
