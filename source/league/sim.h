// The quick simulation of a game between two computer teams: one plate appearance at a
// time, dice rolls against the batter's and the pitcher's ratings, on the same in-game
// records a played game uses. The match set-up fills both sides first; the simulation moves
// the inning, the outs, the score and the line score in the game block and records every
// event through the statistics store, so the result is recorded like a played game's.
//
// Actors are the game block's 0..19 (side 0 home 0..9, side 1 visitors 10..19), -1 none.
#pragma once

#include "playerdb.h"

#include <cstdint>

// The simulation's own bookkeeping beside the game block. It lives only while a game is
// simulated; SIM_PlayGame sets all of it up.
struct SIM_State {
    int32_t bases[4];          // first, second, third, home (about to score); -1 empty
    uint32_t earned;           // bit per actor: the runs he scores are earned
    int8_t fatigue[2];         // energy each batter faced costs the side's pitcher
    int8_t pitcherOfRecord[2]; // roster slot of each side's pitcher of record
    int8_t relief[2];          // each side's save state: -1, 0, 2, or 3 once the lead is lost
    int32_t batter, onDeck;    // this plate appearance's batter and the next one
};
extern SIM_State SIM_state;

// Called with 0 before every inning after the first, 1 after every half inning and 2 when
// the game is over; null for none. The simulation screens set it around SIM_PlayGame.
extern void (*SIM_progress)(int code);

// The last inning a tied game is played to when the game state names none: the line score
// keeps 25 innings.
constexpr int SIM_LASTTIEDINNING = 25;

void SIM_PlayGame();
void SIM_ResetGame();
void SIM_PlayHalfInning();
void SIM_BallInPlay();
void SIM_PickBatter();
void SIM_NextBatter();
// The save state of a pitcher who enters now: -1 (no save to be had) unless his side leads;
// with a lead, 2 with more than two innings left, else 0 while the lead is below six runs
// and -1 with a bigger one. A save situation whose lead is lost becomes 3 (a blown save,
// charged when it happens).
int SIM_ReliefState(int side);

// A 7-bit rating on the 0..10 scale of the simulation.
constexpr int SIM_Rating(int r) { return r * 255 / 3168; }
int SIM_BatterScore(const PLAYERDB_PlayerRatings *batter);
int SIM_PitcherScore(const PLAYERDB_PlayerRatings *pitcher, const PLAYERDB_PitcherRatings *pitches);
// The home-run chance out of 1000 for hit control h and power w (0..10).
int SIM_HomeRunChance(int h, int w);
// The hit-direction statistic (32..40) of a kind (0 ground, 1 home run, 2 fly) and a field
// side 0..2.
int SIM_DirectionStat(int kind, int side);

// The outcome recorders. Each records its statistics for the batter and against the pitcher
// and moves the bases, the outs and the score.
void SIM_Strikeout(int batter, int pitcher);
void SIM_Walk(int batter, int pitcher);
void SIM_HitByPitch(int batter, int pitcher);
void SIM_Single(int batter, int pitcher);
void SIM_Double(int batter, int pitcher);
void SIM_ThreeBaseHit(int batter, int pitcher);
void SIM_HomeRun(int batter, int pitcher);
void SIM_FlyBall(int batter, int pitcher);
void SIM_GroundBall(int batter, int pitcher);
void SIM_DoublePlay(int batter, int pitcher);
void SIM_SingleSteal(int batter, int pitcher);
void SIM_SingleCaught(int batter, int pitcher);
void SIM_DoubleSteal(int batter, int pitcher);
void SIM_DoubleCaught(int batter, int pitcher);
void SIM_StealHome(int batter, int pitcher);
// Moves the batter and every runner n bases.
void SIM_AdvanceRunners(int batter, int pitcher, int n);
// The batter to first, forced runners one base.
void SIM_ForceRunners(int batter, int pitcher);
