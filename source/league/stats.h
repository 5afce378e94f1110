// The statistics store: packed stat lines and totals records, batter and pitcher blocks
// broken down by game situation, the in-game tables of both sides, recording and reading
// by stat id and split, and the formatters of averages and ratios.
#pragma once

#include "statslive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Stat ids. Batting 0..22 live in a batting line, fielding and hit chart 23..46 in the
// totals record, pitching 47..64 in a pitching line. The derived ids are sums made on
// reading and are never stored.
enum : int {
    STATS_GAMES = 0,
    STATS_ATBATS = 1,
    STATS_SINGLES = 2,
    STATS_DOUBLES = 3,
    STATS_TRIPLES = 4,
    STATS_HOMERUNS = 5,
    STATS_WALKS = 6,
    STATS_INTWALKS = 7, // each also counted as a walk
    STATS_HITBYPITCH = 8,
    STATS_SACBUNTS = 9,
    STATS_SACFLIES = 10,
    STATS_RBI = 11,
    STATS_RUNS = 12,
    STATS_STOLENBASES = 13,
    STATS_CAUGHTSTEALING = 14,
    STATS_STRIKEOUTS = 17,
    STATS_STEALATTEMPTS = 18,    // derived: 13 + 14
    STATS_SACRIFICES = 19,       // derived: 9 + 10
    STATS_PLATEAPPEARANCES = 20, // derived: 1 + 6 + 8 + 9 + 10
    STATS_HITS = 21,             // derived: 2 + 3 + 4 + 5
    STATS_TOTALBASES = 22,       // derived: 2 + 2 x 3 + 3 x 4 + 4 x 5
    STATS_LASTBATTING = 22,

    STATS_CHANCES = 23,
    STATS_ERRORS1 = 24,
    STATS_ERRORS2 = 25,
    STATS_PUTOUTS = 26,
    STATS_ASSISTS = 27,
    STATS_DOUBLEPLAYS = 29,
    STATS_CATCHERSTEALS = 30,   // stolen bases allowed while catching
    STATS_CATCHERCAUGHT = 31,   // runners caught stealing while catching
    STATS_GROUNDBALLS = 32,     // 32..34: ground balls by sector
    STATS_FLYBALLS = 35,        // 35..37: fly balls by sector
    STATS_HOMERUNSECTORS = 38,  // 38..40: home runs by sector
    STATS_ERRORS = 45,          // derived: 24 + 25
    STATS_CATCHERATTEMPTS = 46, // derived: 30 + 31
    STATS_LASTFIELDING = 46,

    STATS_WINS = 47,
    STATS_LOSSES = 48,
    STATS_SAVES = 49,
    STATS_BLOWNSAVES = 50,
    STATS_STARTS = 51,
    STATS_COMPLETEGAMES = 52,
    STATS_SHUTOUTS = 53,
    STATS_OUTS = 54, // innings pitched x 3
    STATS_EARNEDRUNS = 55,
    STATS_HOLDS = 56,
    STATS_BALLSTHROWN = 61,
    STATS_STRIKESTHROWN = 62,
    STATS_SAVECHANCES = 63, // derived: 49 + 50
    STATS_PITCHES = 64,     // derived: 61 + 62
    STATS_LASTID = 64,
};

// Situation splits: 0..13 a batter's lines, 14..19 a pitcher's lines, 20..33 the lines of
// the batters he faced. STATS_NOT on a split asks for the opposite condition.
enum : uint32_t {
    STATS_SPLITS = 34,
    STATS_BATTERSPLITS = 14,
    STATS_FIRSTPITCHING = 14,
    STATS_FIRSTOPPONENTS = 20,
    STATS_NOT = 0x80000000u,
};

// Twenty bytes: five little-endian 32-bit words of unsigned bit fields, a batting line or a
// pitching line by the ids used on it.
struct STATS_Line {
    std::array<uint8_t, 20> bytes;
    uint32_t word(int i) const;
    void setword(int i, uint32_t v);
};

// Twenty-eight bytes: the fielding and hit-chart figures, seven words.
struct STATS_Totals {
    std::array<uint8_t, 28> bytes;
    uint32_t word(int i) const;
    void setword(int i, uint32_t v);
};

// A batter's season (or game) figures: totals, then a batting line for each of splits 0..13.
struct STATS_BatterBlock {
    STATS_Totals totals;
    std::array<STATS_Line, 14> lines;
};

// A pitcher's figures: pitching lines of splits 14..19, then the lines of the batters he
// faced for splits 20..33.
struct STATS_PitcherBlock {
    std::array<STATS_Line, 6> pitching;
    std::array<STATS_Line, 14> opponents;
};

static_assert(sizeof(STATS_Line) == 20);
static_assert(sizeof(STATS_Totals) == 28);
static_assert(sizeof(STATS_BatterBlock) == 308 && offsetof(STATS_BatterBlock, lines) == 28);
static_assert(sizeof(STATS_PitcherBlock) == 400 && offsetof(STATS_PitcherBlock, opponents) == 120);

// Periods of the in-game tables.
enum : int { STATS_SEASON = 0, STATS_THISGAME = 1, STATS_PLAYOFFS = 2, STATS_PERIODS = 3 };

// One roster slot of the game: three blocks by period, then a flags word (bit 0: counted as
// appeared in this game).
struct STATS_BattingSlot {
    std::array<STATS_BatterBlock, 3> period;
    std::array<uint8_t, 4> flags;
};

// One pitcher slot of the game: three blocks by period.
struct STATS_PitchingSlot {
    std::array<STATS_PitcherBlock, 3> period;
};

static_assert(sizeof(STATS_BattingSlot) == 928 && offsetof(STATS_BattingSlot, flags) == 924);
static_assert(sizeof(STATS_PitchingSlot) == 1200);

enum : int { STATS_ROSTERSLOTS = 25, STATS_PITCHERSLOTS = 18 };

// The game's statistics by side (side 0 home) and slot, filled by the match set-up. They
// are fields of the game block, so a snapshot carries them.
extern std::array<std::array<STATS_BattingSlot, STATS_ROSTERSLOTS>, 2> &STATS_gameBatting;
extern std::array<std::array<STATS_PitchingSlot, STATS_PITCHERSLOTS>, 2> &STATS_gamePitching;

// The situation conditions as they held at the last refresh, and whether there was one.
extern std::array<uint8_t, STATS_SPLITS> STATS_situationFlags;
extern uint8_t STATS_situationValid;

// Reading and writing one figure of a record. An id the record does not hold reads 0 and
// stores nothing; a value that does not fit its field stores the field's maximum.
int STATS_GetField(const STATS_Line &line, int id);
int STATS_GetField(const STATS_Totals &totals, int id);
void STATS_SetField(STATS_Line &line, int id, int32_t value);
void STATS_SetField(STATS_Totals &totals, int id, int32_t value);

void STATS_SetBatterField(STATS_BatterBlock &block, int id, int32_t value, uint32_t split);
void STATS_SetPitcherField(STATS_PitcherBlock &block, int id, int32_t value, uint32_t split);
int STATS_GetBatterStat(const STATS_BatterBlock &block, int id, uint32_t split);
int STATS_GetPitcherStat(const STATS_PitcherBlock &block, int id, uint32_t split);

// Figures of the in-game tables; anything out of range reads 0.
int STATS_GetPlayerStat(int side, int slot, int period, int id, uint32_t split);
int STATS_GetActorStat(int32_t actor, int period, int id, uint32_t split);
int STATS_GetTeamTotal(int side, int period, int id, uint32_t split);

// Recording. The adding operations count into every split whose condition holds.
void STATS_AddBatterSplits(STATS_BatterBlock &block, int id, int32_t delta);
void STATS_AddPitcherSplits(STATS_PitcherBlock &block, int id, int32_t delta);
void STATS_AddBatterStat(int32_t actor, STATS_BatterBlock *block, int id);
void STATS_AddPitcherStat(int32_t actor, STATS_PitcherBlock *block, int id);

int STATS_MarkAppeared(int32_t actor);
void STATS_ClearAppeared(int side, int slot);
int STATS_HasAppeared(int side, int slot);

// Situation conditions.
void STATS_ComputeSituationFlags();
void STATS_UpdateStarterFlag(int side);
int STATS_EvalSituationFlag(uint32_t split);

// Formatters. Each writes its text when a buffer is given (an empty span gives none) and
// returns the value computed: the average in thousandths, the ratio in 16.16.
int32_t STATS_FormatAverage(int32_t numerator, int32_t denominator, std::span<char> text);
int32_t STATS_FormatRatio(int32_t numerator, int32_t denominator, std::span<char> text);
int32_t STATS_FormatBattingAverage(int side, int slot, std::span<char> text, int period,
                                   uint32_t split);
int32_t STATS_FormatSlugging(int side, int slot, std::span<char> text, int period, uint32_t split);
int32_t STATS_FormatOnBase(int side, int slot, std::span<char> text, int period, uint32_t split);
int32_t STATS_FormatFieldingPct(int side, int slot, std::span<char> text, int period,
                                uint32_t split);
int32_t STATS_FormatStealPct(int side, int slot, std::span<char> text, int period, uint32_t split);
int32_t STATS_FormatEra(int side, int slot, std::span<char> text, int period, uint32_t split);
int STATS_FormatHitsAtBats(int32_t actor, std::span<char> text); // returns the hits
// A batter's line of this game ("Homerun, 2 strikeouts"); returns its length.
int STATS_FormatGameLine(int side, int slot, std::span<char> text, int maxChars, int maxWidth,
                         int abbreviated);

void STATS_NoteHitDirection();
