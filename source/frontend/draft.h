// The player draft's data and rules: the list of draftable players, the 30 draft boards of
// 25 slots, which players each slot takes and in what order slots may be filled, the salary
// cap, a pick by a user or by the computer, and the end of the draft that turns the boards
// into rosters, lineup cards and trade points. The draft screen drives these one pick at a
// time; tests and the benchmark drive them without a screen.
#pragma once

#include "draftseq.h"
#include "league.h"

#include <cstdint>

constexpr int FEDRAFT_BOARDS = 30;
constexpr int FEDRAFT_SLOTS = 25;
constexpr int32_t FEDRAFT_EMPTY = 99;       // drafted team of an empty board slot
constexpr int32_t FEDRAFT_BUDGET = 1875;    // points a team starts with
constexpr int32_t FEDRAFT_SMALLBUDGET = 1975; // in a series of fewer than five drafting teams
constexpr int32_t FEDRAFT_RESERVE = 73;      // kept back for each slot still to fill

// The list of draftable players: (team, slot) at the start of the draft and the season
// rating when the list was built.
using FEDRAFT_Pool = LEAGUE_PlayerList;

enum : int32_t { FEDRAFT_NORMAL = 1, FEDRAFT_AUTOMATIC = 2 };

struct FEDRAFT_Board {
    int32_t kind;     // FEDRAFT_NORMAL, or FEDRAFT_AUTOMATIC: every pick made for the team
    int32_t focus;    // list last moved in: 0 the board, 1 the pick list
    int32_t boardRow; // selected row of the board list in its 15-row window
    int32_t boardTop; // first board slot shown (0..10)
    int32_t picks;    // picks made (0..25)
    int32_t listRow;  // selected row of the pick list in its 15-row window
    int32_t listTop;  // first pick-list entry shown
    int32_t computer; // 1 the computer manages the team
    int32_t done;     // 1 once 25 picks are made
    int32_t team;     // the drafting team
    int32_t points;   // points left under the salary cap
    int32_t draftedTeam[FEDRAFT_SLOTS]; // per slot, the drafted player's team (99 empty)
    int32_t draftedSlot[FEDRAFT_SLOTS]; // and his roster slot on it
};
static_assert(sizeof(FEDRAFT_Board) == 61 * 4);
static_assert(offsetof(FEDRAFT_Board, points) == 40 && offsetof(FEDRAFT_Board, draftedSlot) == 144);

// What a board slot takes: its label, the rule of its pick list, the frame shown while it
// is selected and the slots that must hold a player first (bit k: slot k).
enum FEDRAFT_Rule : int32_t {
    FEDRAFT_BYPOSITION, // position codes in the mask
    FEDRAFT_BYROLE,     // pitchers of the role
    FEDRAFT_PITCHEROROF // pitchers that are no closers, or left, centre or right field
};
struct FEDRAFT_SlotKind {
    const char *label;
    FEDRAFT_Rule rule;
    int32_t match; // position-code mask, or the pitching role
    int32_t frame;
    uint32_t needs;
};
extern const FEDRAFT_SlotKind FEDRAFT_slotKinds[FEDRAFT_SLOTS];

// What the screen shares with the rules.
struct FEDRAFT_State {
    FEDRAFT_Board boards[FEDRAFT_BOARDS];
    int32_t teamCount;   // boards in use
    int32_t current;     // the board whose turn it is
    int32_t salaryCap;   // the starting points budget
    int32_t complete;    // the screen's complete flag
    int32_t userTakesPart; // a user-managed board drafts
    int32_t frame;       // the frame SHAPELIST4 and SHAPELIST5 show
    int32_t pointsText;  // the highest cost shown with a cap refusal
    int32_t lastCode;    // the position text index of the last computer pick (210 + code)
    int32_t career;      // 1: the salary cap is on
    int32_t series;      // 1: a series drafts, 0 a season
};
extern FEDRAFT_State FEDRAFT_state;

// Pick results.
enum : int { FEDRAFT_TAKEN = 0, FEDRAFT_NOTYET = 1, FEDRAFT_OVERCAP = 2, FEDRAFT_FILLED = 3 };

void FEDRAFT_InitBoard(FEDRAFT_Board *board);
// Starts or restarts the draft: every board emptied, the full list built, the subset of
// slot kind 0, the user-managed boards and the budgets. userTeams: the season's 30 user
// bytes (0xFF none), or for a series the 30 user flags (1 a user team).
void FEDRAFT_ResetDraft(FEDRAFT_Pool *pool, FEDRAFT_Pool *subset, const uint8_t userTeams[30]);
void FEDRAFT_BuildSubset(int kind, const FEDRAFT_Pool *pool, FEDRAFT_Pool *subset);
// Shell sort of the three columns by rating, highest first.
void FEDRAFT_SortList(int count, FEDRAFT_Pool *list);
// 1 when a pool entry's player fits a slot kind's rule.
int FEDRAFT_Matches(int kind, int team, int slot);
int FEDRAFT_SlotAllowed(int slot);
int FEDRAFT_IsAffordable(const FEDRAFT_Pool *subset, int entry);
int FEDRAFT_TakePick(FEDRAFT_Board *board, FEDRAFT_Pool *pool, FEDRAFT_Pool *subset);
int FEDRAFT_ChooseCpuEntry(const FEDRAFT_Board *board, const FEDRAFT_Pool *subset);
// The slot kind and the position text index (210 + position code) of a sequence code.
int FEDRAFT_CodeKind(int code);
int FEDRAFT_CodeText(int code);
// One computer or automatic pick into the board's selected slot; the result of the take.
// On success picked becomes 1 and name (LEAGUE_NAMESIZE bytes, may be null) holds the
// drafted player's name.
int FEDRAFT_CpuPick(FEDRAFT_Board *board, FEDRAFT_Pool *pool, FEDRAFT_Pool *subset, int *picked,
                    char *name);
void FEDRAFT_NextEmptySlot(FEDRAFT_Board *board, int slot, int direction);
// The lineup card of a finished board (draft position index).
void FEDRAFT_SetRotation(int position);
void FEDRAFT_SetFielders(int position);
// The end of the draft: lineup cards, rosters, default cards, trade points. Returns 0 and
// changes nothing while a board is not done.
int FEDRAFT_CommitDraft();

// The teams that draft: the series list's teams 0..29 (0xFF or -1 ends it, at most 8),
// each once; returns their number.
int FEDRAFT_SeriesDraftTeams(const int8_t list[8], int32_t out[8]);
// The 1997 order for the drafting teams: a season's position i takes entry i; a series
// takes its teams in the order they appear in the 1997 order.
void FEDRAFT_Order1997(const int32_t *teams, int count, int32_t *order);
// Sets up the boards for a committed order (or, without one, teams in number order).
void FEDRAFT_SetOrder(const int32_t *order, int count);

// The rating a pick costs: the installed season rating of the player.
int FEDRAFT_Rating(int team, int slot);
