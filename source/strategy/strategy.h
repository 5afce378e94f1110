// The strategy record of the pitch under way and the strategy commands; the computer
// manager (its decision tables, its calls and the momentum term); in-game management
// (moving players, alignments and the computer's lineup moves); and manager mode's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------
// The strategy record. Two instances: the one the play states read, and the other half
// inning's, exchanged at every change of sides.

struct STRATEGY_State {
    // Offensive call: 0 normal, 1 power, 2 contact, 3 sacrifice fly, 4 and 5 pad-only calls,
    // 6 sacrifice bunt, 7 bunt for a hit, 8 hit-and-run, 9 swing away, 10 take, 11 move the
    // runner, 12 safety squeeze, 13 suicide squeeze.
    uint8_t STRATEGY_offense;
    uint8_t swingKind; // 0 none, 1 normal, 2 full, 3 bunt
    uint8_t contactSwing;
    uint8_t powerSwing;
    uint32_t STRATEGY_hitDirection; // low byte: 1..9 across the field
    uint32_t zoneCommand;           // last hitting-zone command, 768..798
    uint32_t lookForCommand;        // last look-for-pitch command, 4096..4607
    uint32_t lookForBits;           // bits 0-3 kinds looked for, 4-7 kinds the pitcher has
    int32_t aimTop, aimBottom, aimLeft, aimRight; // the hitting-zone box, strike-zone units
    int32_t aimScaleX, aimScaleY;                 // zone over box, 16.16
    uint8_t unused44;
    uint8_t leadOff[4]; // per base 1..3 (entry 0 unused): 0..2
    uint8_t unused49;
    uint8_t baseRunning[4]; // per base 1..3 (entry 0 unused): 0..2
    uint8_t unused54[2];
    uint8_t pitchMode; // 0 normal, 5 pitch-out, 7 intentional walk; 1-4, 6, 8 pad modes
    uint8_t unused57;
    uint8_t holdRunner[3]; // the pitcher holds the runner on first, second, third
    uint8_t unused61;
    uint8_t pickoffTried;
    uint8_t unused63;
    uint16_t infieldAlignment;  // 512..558
    uint16_t outfieldAlignment; // 640..686
    uint16_t infieldAttitude;   // throws from near home: 0 normal, 1 lead runner, 2 home
    uint16_t outfieldAttitude;  // throws from farther out, same values
    uint8_t suggestedPitch;     // 0..8, 9 a pitch-out
    uint8_t suggestedLocation;  // 0..16
    uint8_t unused74[2];
    int32_t suggestedEffort; // 16.16
    int32_t suggestPitchOut;
    int32_t suggestWalk;

    // The names the play states use for some of these bytes. The swing flags are the hit's
    // aim: a power swing lifts the ball (aim up), a contact swing drives it down (aim down);
    // a human batter's stick up or down sets the same two bytes.
    uint8_t &aimZone() { return reinterpret_cast<uint8_t *>(&STRATEGY_hitDirection)[0]; }
    uint8_t &aimUp() { return powerSwing; }
    uint8_t &aimDown() { return contactSwing; }
    uint32_t &guessMask() { return lookForCommand; }
    uint8_t &guessLevels() { return reinterpret_cast<uint8_t *>(&lookForBits)[0]; }
    uint8_t &defense() { return pitchMode; }
};
static_assert(sizeof(STRATEGY_State) == 88);
static_assert(offsetof(STRATEGY_State, STRATEGY_hitDirection) == 4);
static_assert(offsetof(STRATEGY_State, aimTop) == 20 && offsetof(STRATEGY_State, aimScaleY) == 40);
static_assert(offsetof(STRATEGY_State, leadOff) + 1 == 46);
static_assert(offsetof(STRATEGY_State, baseRunning) + 1 == 51);
static_assert(offsetof(STRATEGY_State, pitchMode) == 56);
static_assert(offsetof(STRATEGY_State, holdRunner) == 58);
static_assert(offsetof(STRATEGY_State, pickoffTried) == 62);
static_assert(offsetof(STRATEGY_State, infieldAlignment) == 64);
static_assert(offsetof(STRATEGY_State, outfieldAttitude) == 70);
static_assert(offsetof(STRATEGY_State, suggestedPitch) == 72);
static_assert(offsetof(STRATEGY_State, suggestedEffort) == 76);
static_assert(offsetof(STRATEGY_State, suggestWalk) == 84);

extern STRATEGY_State STRATEGY_state;       // the record the play states read
extern STRATEGY_State STRATEGY_storedState; // the other half inning's

// The hitting-zone box of a record: the whole strike zone, both scales 1.0.
void STRATEGY_ResetTargetBox(STRATEGY_State &s);

// Game-state bytes the strategy shares with the play states.
enum : int {
    STRATEGY_GS_INFIELDPRESET = 8,  // the current infield preset index
    STRATEGY_GS_OUTFIELDPRESET = 9, // the current outfield preset index
    STRATEGY_GS_PITCH = 185,        // 0..8 a pitch kind, 9 a pitch-out
    STRATEGY_GS_PICKOFF = 204,      // pickoff target base 1..3, 15 none
    STRATEGY_GS_LOCATION = 214,     // where the last pitch crossed, for the commentary
    STRATEGY_GS_TIMINGSHIFT = 221,  // the computer batter's timing shift, signed
};
// The go flag of a runner: bit 8 of his play flags. It is the low bit of his go order (bits
// 8-9: 1 he goes with the pitch, as the strategy commands send him; 2 he steals); a runner
// with either order counts as going.
enum : uint32_t {
    STRATEGY_GOFLAG = 1u << 8,
    STRATEGY_GOORDER = 3u << 8,
    STRATEGY_GOSTEAL = 2u << 8,
};

// Preset index -> alignment id.
extern const uint16_t STRATEGY_infieldPresetIds[21];
extern const uint16_t STRATEGY_outfieldPresetIds[18];

// Commands: apply one (always 1), the choice in force of a group's head.
int STRATEGY_ApplyCommand(int id);
int STRATEGY_ChosenCommand(int head);
// 1 for a batter's call (the swing, bunt and strategy choices 2..6, 8..12, 53..57): it sets
// the offensive call, and a swing its swing kind and flags, to values of its own, reading
// nothing.
int STRATEGY_IsBatterCall(int id);
void STRATEGY_AlignmentIds();
void STRATEGY_SwapHalves();

// The go flags of the runners from a base (1..3): set on him and the runners ahead,
// cleared on him and the runners behind, each walk stopping at the first empty base.
void STRATEGY_SetGoFlags(int base);
void STRATEGY_ClearGoFlags(int base);

// ---------------------------------------------------------------------------------------
// The computer manager's decision tables.

enum CPUMGR_Table : int {
    CPUMGR_PITCHOUT,
    CPUMGR_HITANDRUN,
    CPUMGR_WALK,
    CPUMGR_BUNT,
    CPUMGR_PINCHHIT,
    CPUMGR_HOOKSTARTER,
    CPUMGR_HOOKMIDDLE,
    CPUMGR_HOOKCLOSER,
    CPUMGR_STEALTEAM,
    CPUMGR_MOMOFFENSE,
    CPUMGR_MOMDEFENSE,
    CPUMGR_STEAL,
    CPUMGR_TABLES
};
struct CPUMGR_TableInfo {
    const char *file;
    int rows, width;
};
extern const CPUMGR_TableInfo CPUMGR_tableInfo[CPUMGR_TABLES];
// The tables as loaded: each buffer exactly its file's size.
extern int8_t *const CPUMGR_tables[CPUMGR_TABLES];
// The row of team t's table (teams 33 and up read team 32's).
extern const uint8_t CPUMGR_teamRows[33];
int CPUMGR_TeamRow(int team);

// Loads the twelve tables from the data folder; a missing or short file keeps that
// table as it was and is reported. Answers 1.
int CPUMGR_LoadTables();
// Loads one table; 1 when it was read. folder (may be null) is joined before the name.
int CPUMGR_LoadTable(int table, const char *folder = nullptr);

int CPUMGR_Eighth(int rating);               // (r x 255 / 99) >> 5
int CPUMGR_InverseBand(int rating, int cap); // min(cap, (100 - 100 x eighth / 7) / 10)
int CPUMGR_ScaleSum(int sum, int factor);    // (sum x factor + 32768) >> 16
int CPUMGR_DecisionRule(int sum);            // one draw; 1 when below sum x 32767 / 100
// Where the computer manager draws its 15-bit numbers: the game's generator; tests may
// put a scripted source here.
extern int (*CPUMGR_draw)();
int CPUMGR_HitterScore(int side, int slot); // 50..350
int CPUMGR_HitterScoreOf(int32_t actor);    // the same for an actor, 0 for none
int CPUMGR_EnergyBand(int side, int slot);  // 0..11 of a pitcher

int CPUMGR_DecidePitchOut();
int CPUMGR_DecideIntentionalWalk(int32_t nextBatter);
int CPUMGR_DecidePinchHitter(int slot);
int CPUMGR_DecidePitcherHook();
// A yes gives the runner the steal order (STRATEGY_GOSTEAL), which the delivery reads.
int CPUMGR_DecideSteal(int32_t runner);
int CPUMGR_DecideHitAndRun();
int CPUMGR_DecideBunt();

// ---------------------------------------------------------------------------------------
// The computer manager's calls and the momentum term.

void CPUMGR_ChooseOffense();
void CPUMGR_ChooseBatterApproach();
int CPUMGR_RunnerGoKind(int32_t runner);
int CPUMGR_DecideSacFly();

// What the play states note of a play for the momentum term.
struct CPUMGR_PlayFacts {
    int8_t startMargin;     // the batting side's lead when the at-bat began
    uint8_t startOuts;      // outs when the at-bat began
    uint8_t baseReached;    // the batter's base reached 1..4, 0 none
    uint8_t fieldersChoice; // the play was a fielder's choice
    uint8_t ballFour;       // the batter walked
    uint8_t strikeout;      // the batter struck out
    uint8_t swung;          // the batter swung at the last pitch
    uint8_t spectacular;    // a spectacular catch was tried on the play
};
extern CPUMGR_PlayFacts CPUMGR_play;
// Game-state bytes the momentum term reads.
enum : int {
    CPUMGR_GS_CHAIN = 167, // the play's fielding list, 9 words, 0xFFFF ends it
    CPUMGR_GS_HOMERUN = 199,
    CPUMGR_GS_PLAYRUNS = 264, // runners who scored on the play
    CPUMGR_GS_ERROR = 277,
};
int CPUMGR_MomentumTerm();

// ---------------------------------------------------------------------------------------
// In-game management.

struct MANAGE_Spot {
    int32_t x, z;
};
extern MANAGE_Spot MANAGE_infieldPresets[22][4];  // first, second, short, third
extern MANAGE_Spot MANAGE_outfieldPresets[19][3]; // left, centre, right
extern const int8_t MANAGE_outfieldNext[16][4];
extern const int8_t MANAGE_infieldNext[20][4];
// A fielder's spot, positions 0..8: where he stands between plays, which the alignments
// set for positions 2..8.
MANAGE_Spot MANAGE_FielderSpot(int position);

int MANAGE_InfieldNeighbour(int preset, int entry);
int MANAGE_OutfieldNeighbour(int preset, int entry);
void MANAGE_BuildAlignmentSpots();
// The distance from home plate to the outfield wall along an angle (65536ths of a turn from
// the first-base line toward third): a ray of 9600 units through the stadium's wall test,
// 4800 when it meets no wall.
int32_t MANAGE_WallDistance(int32_t angle);
void MANAGE_SetInfieldAlignment(int n);
void MANAGE_SetOutfieldAlignment(int n, int send, int store);
void MANAGE_SetCustomSpot(int position, const int32_t *point);
// The game block carries the custom presets and the fielders' spots (kept there by the
// functions above); after a snapshot is restored they are taken back. A coordinate beyond
// MANAGE_SPOTREACH, or a warm-up place naming no roster slot, is not taken: the alignments
// stay as the game's reset built them and the place is emptied. 0 when anything was refused.
enum : int32_t { MANAGE_SPOTREACH = 9600 };
int MANAGE_RestoreField();
// The computer's alignment for the batter; with apply 0 the current preset stays.
int MANAGE_CpuOutfieldChoice();
int MANAGE_CpuInfieldChoice();
void MANAGE_CpuOutfieldAlignment(int apply);
void MANAGE_CpuInfieldAlignment(int apply);

int MANAGE_MovePlayer(int side, int position, int slot);
int MANAGE_MovePlayerWithNotice(int side, int position, int slot);
// While a link game's manager menu is open (EMANAGER_HoldsBoxEntry), a move that would send
// the batter into his box again (he is the new man, or the pitcher is) only notes it: the
// box may change, and a batter entering another box draws from the game's generator, so the
// moves of the two sides, which the two machines take in either order, would draw a
// different number of times. MANAGE_TakeHeldBoxEntry, as the menu closes, lets the batter
// enter his box once, as the moves have left the game: the same on both machines.
extern int32_t MANAGE_boxEntryHeld;
void MANAGE_TakeHeldBoxEntry();
int MANAGE_PositionFitness(int side, int slot, int position);
// The reliever a side would bring in for a role (-1 any); -1 none. injured (may be null)
// is set when only an injured one is left.
int MANAGE_FindReliever(int side, int role, int *injured);
int MANAGE_PitcherIsPitcher(int side);
void MANAGE_CpuReliefChoice();
void MANAGE_CpuPinchHitter();
void MANAGE_CpuSubstitutions();

// The pad shortcuts: the menus' owner bytes (a controller slot, 8 closed), the two inputs
// the pitch state calls each tick and the hide before the pitch. The code test is the
// controls' (tests may script it).
enum : int { MANAGE_GS_OFFENSEMENU = 240, MANAGE_GS_DEFENSEMENU = 241 };
extern int (*MANAGE_controlTest)(int controller, int code);
// The default test: the code as a general button condition of controller slot n.
int MANAGE_SlotControlTest(int controller, int code);
void MANAGE_OffenseMenuInput();
void MANAGE_DefenseMenuInput();
void MANAGE_HideStrategyOverlays();
// Exchanges the players at two fielding positions of a side.
void MANAGE_SwapSlots(int side, int a, int b);

// 1 when a human controller plays the side.
int MANAGE_SideIsHuman(int side);

// What was asked of the strategy calls, for tests and the game tool's counts.
struct STRATEGY_Journal {
    int32_t tablesLoaded;
    int32_t spotsBuilt;
    int32_t updates;
    int32_t turnedOff;
    // The computer's calls that answered yes.
    int32_t takes, swings, powerSwings, contactSwings, bunts, hitAndRuns, sacFlies;
    int32_t steals, walks, pitchOuts, hooks, pinchHitters, substitutions;
};
extern STRATEGY_Journal STRATEGY_journal;

#include "emanager.h"
