// The match set-up: the two teams copied out of the league into the game's tables, the
// ten actors of each side bound to roster slots, and both sides fielded by the computer.
// Side 0 is the home team, side 1 the visitors.
#pragma once

#include "playerdb.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The Home Run Derby set-up that the derby screens fill and the game plays from.
struct DERBY_Record {
    uint8_t limitKind;       // 0 a turn ends after outs, 1 after pitches
    uint8_t count;           // hitters, 0..8
    uint8_t turnLength;      // 1..10 outs or pitches
    uint8_t format;          // 1 regular, 0 tournament
    uint8_t team[8];         // each hitter's team
    uint8_t slot[8];         // and roster slot
    int8_t controller[8];    // 0..3 a controller, -1 the computer
    uint8_t bracket[8];      // high nibble bracket position, low nibble entry and wins
    uint8_t bestHomeRuns[8]; // best figures of each hitter in a tournament
    uint16_t bestLongest[8]; // feet
    uint8_t bestStreak[8];   //
    uint16_t bestTotal[8];   // feet
};
static_assert(sizeof(DERBY_Record) == 84);
static_assert(offsetof(DERBY_Record, team) == 4 && offsetof(DERBY_Record, slot) == 12);
static_assert(offsetof(DERBY_Record, controller) == 20 && offsetof(DERBY_Record, bracket) == 28);
static_assert(offsetof(DERBY_Record, bestHomeRuns) == 36 &&
              offsetof(DERBY_Record, bestLongest) == 44);
static_assert(offsetof(DERBY_Record, bestStreak) == 60 && offsetof(DERBY_Record, bestTotal) == 68);

// The game's copy of the derby set-up.
extern DERBY_Record ROSTER_derbyRecord;

enum : uint8_t { ROSTER_NOPITCHER = 255, ROSTER_NOSLOT = 63 };
enum : int {
    ROSTER_GS_COUNT = 76,      // 76 + side: filled roster slots
    ROSTER_GS_RECORD = 78,     // 78..81: winning and losing pitchers of record
    ROSTER_GS_STARTER = 82,    // 82 + side: the starting pitcher's slot
    ROSTER_GS_SAVE = 84,       // the pitcher who keeps a save when he leaves
    ROSTER_GS_PITCHERMAP = 89, // 89 + 25 x side + slot: the slot's pitcher record
    ROSTER_GS_CURRENT = 157,   // 157 + side: the pitcher on the mound
    ROSTER_GS_PITCHINGCHANGE = 255,
};

// Sets up a game between two league teams.
void ROSTER_SetupMatch(int home, int visitors);
// Sets up a Home Run Derby from the derby screens' record.
void ROSTER_SetupDerbyMatch(const DERBY_Record *record, int flag);
void ROSTER_LoadBothSides();
void ROSTER_LoadSide(int side, int team);
// Actors 0..9 side 0 and 10..19 side 1, each with fielding slot 0..9.
void ROSTER_InitActorSides();
// Fields side 0 (which 0), side 1 (1) or both (2).
void ROSTER_AutoLineup(int which);
// The batting-order tables by roster slot and by position from the batting orders and the
// actors' slots (after the lineup has been changed before a game).
void ROSTER_StoreOrderTables();
int ROSTER_ScoreForPosition(int side, int slot, int position);
int ROSTER_BestSlotForPosition(int side, const uint8_t used[25], int position);
void ROSTER_RestPitchers(int side);
void ROSTER_ResetPitchersOfRecord();

void LEAGUE_ClearDesignatedHitter(int teamA, int teamB);
int LEAGUE_IsInRotation(int team, int id);
int LEAGUE_IsSlotInRotation(int team, int slot);
void LEAGUE_RefreshLineupCard(int team);

// The in-game tables by side and slot. Each answers null (or 0) for anything out of range;
// a slot that is no pitcher has no pitcher record.
int ROSTER_RosterCount(int side);
PLAYERDB_PlayerRatings *ROSTER_SlotRatings(int side, int slot);
PLAYERDB_PitcherRatings *ROSTER_SlotPitcher(int side, int slot);
// The records of an actor 0..19 through its ratings index and team bits.
PLAYERDB_PlayerRatings *ROSTER_ActorRatings(int actor);
PLAYERDB_PitcherRatings *ROSTER_ActorPitcher(int actor);
// An actor's side and roster slot.
int ROSTER_ActorSide(int actor);
int ROSTER_ActorSlot(int actor);
// Binds an actor to a roster slot of its side: slot bits and ratings index.
void ROSTER_BindActor(int actor, int side, int slot);
