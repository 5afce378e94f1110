// A player's condition: hot streaks, slumps, knocks and injuries. The condition type and
// its end date live in the player's packed ratings (fields 25 and 24); each type raises or
// lowers up to three ratings while it lasts. Injury rolls draw the game's own generator.
#pragma once

#include "playerdb.h"

#include <array>
#include <cstdint>

enum : int { ROSTER_CONDITIONS = 45, ROSTER_LASTDATE = 511 };

// One condition entry: bytes 0 the type, 1 a group, 2..4 the three adjustments, 5 a spare
// signed value, 8..11 a word: bits 0-2 severity, 3-5 duration kind, 6-11 the next type,
// 14-17, 18-21, 22-25 the rating kinds the three adjustments act on.
struct ROSTER_Condition {
    std::array<uint8_t, 12> bytes;
    constexpr uint32_t word() const {
        return uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 |
               uint32_t(bytes[11]) << 24;
    }
    constexpr int severity() const { return int(word() & 7); }
    constexpr int durationKind() const { return int(word() >> 3 & 7); }
    constexpr int nextType() const { return int(word() >> 6 & 63); }
    constexpr int kind(int i) const { return int(word() >> (14 + 4 * i) & 15); }
    constexpr int adjustment(int i) const { return int(int8_t(bytes[size_t(2 + i)])); }
};
static_assert(sizeof(ROSTER_Condition) == 12);

extern const std::array<ROSTER_Condition, ROSTER_CONDITIONS> ROSTER_conditionTable;

// Today's date number, noted by the match set-up; conditions end relative to it.
extern int ROSTER_today;

void ROSTER_SetInjury(PLAYERDB_PlayerRatings *ratings, int type);
int ROSTER_GetInjurySeverity(int type);
int ROSTER_GetInjuryDuration(int type);
void ROSTER_ApplyConditionEffects(PLAYERDB_PlayerRatings *ratings);
void ROSTER_AdjustRating(PLAYERDB_PlayerRatings *ratings, int kind, int adjustment);
void ROSTER_HealIfDue(PLAYERDB_PlayerRatings *ratings);
void ROSTER_ConditionUpkeep(int side);
void ROSTER_RollStreaks(int side);
void ROSTER_RollHotStreak(PLAYERDB_PlayerRatings *ratings);
void ROSTER_RollSlump(PLAYERDB_PlayerRatings *ratings);
void ROSTER_RollSlideInjury(int actor);
void ROSTER_RollRunInjury(int actor);
void ROSTER_RollCollisionInjury(int actor, int playKind);
// ballSpeed: horizontal speed in 16.16 world units a tick; height in world units.
void ROSTER_RollCatchInjury(int actor, int32_t ballSpeed, int height);
void ROSTER_ApplyPitchFatigue(int actor, int pitchType);
void ROSTER_ClearGameInjuries();

// The condition each draw picks: a streak of kind r (slump 1 for a slump), the second draw
// of a slide, a run and a collision (the draw plus the play kind's extra).
int ROSTER_StreakType(int r, int slump);
int ROSTER_SlideInjuryType(int m);
int ROSTER_RunInjuryType(int m);
int ROSTER_CollisionInjuryType(int m);
// The base injury chance of a player in 32768ths, its rating part taken times times.
int ROSTER_InjuryChance(const PLAYERDB_PlayerRatings *ratings, int times);
// A catch at a ball speed: the chance of an injury (-1: no roll) and the two bounds that
// pick its kind.
struct ROSTER_CatchOdds {
    int chance, a, b;
};
ROSTER_CatchOdds ROSTER_CatchInjuryOdds(int32_t ballSpeed);

// The packed attribute id a rating kind acts on, -1 for kinds that act on nothing.
int ROSTER_RatingOfKind(int kind);
// The stored 0..99 rating nearest old that reads back, scaled, as c (0..7).
int ROSTER_RatingForScaled(int old, int c);
