// What the statistics store reads of a game under way.
//
// Most of it sits in the game-state bytes and the front end's settings block, read here
// by byte number. The rest belongs to gameplay records that the statistics do not own
// (the players on the field, the score, the ball) and to the 3D presentation's text
// measure; the game code installs its answers in `STATS_live` when those records are
// built. An entry left null answers "none" (no pitcher, no batter, no runner, no runs,
// no batted ball, zero width).
#pragma once

#include <cstdint>

// An actor is handed to the statistics as the low six bits of its team bits: bits 0-4 its
// roster slot, bit 5 its side. STATS_NOACTOR stands for "no actor".
enum : int32_t { STATS_NOACTOR = -1 };

inline int32_t STATS_ActorBits(int side, int slot) { return ((side & 1) << 5) | (slot & 31); }

struct STATS_LiveGame {
    int32_t (*pitcher)();       // the fielding side's pitcher, or STATS_NOACTOR
    int32_t (*batter)();        // the current batter, or STATS_NOACTOR
    int (*pitcherThrowsLeft)(); // 1 when the pitcher throws left-handed
    int (*batterInLeftBox)();   // 1 when the batter stands in the left-handed batter's box
    int (*runnerOn)(int base);  // 1 when a runner stands on base 1, 2 or 3
    int (*runs)(int side);      // the side's runs so far
    // 1 while the ball is a batted ball in play, with its position in whole world units.
    int (*battedBall)(int32_t *x, int32_t *z);
    int (*textWidth)(const char *text); // pixel width of a text in the in-game font
};

extern STATS_LiveGame STATS_live;

// Game-state bytes the statistics read.
enum : int {
    STATS_GS_INNING = 5,           // the inning, from 1
    STATS_GS_SCHEDULED = 6,        // innings of a regulation game
    STATS_GS_ROSTERCOUNT = 76,     // 76 + side: filled roster slots
    STATS_GS_STARTER = 82,         // 82 + side: roster slot of the starting pitcher
    STATS_GS_PITCHERINDEX = 89,    // 89 + 25 x side + roster slot: the slot's pitcher slot
    STATS_GS_CURRENTPITCHER = 157, // 157 + side: roster slot of the pitcher on the mound
    STATS_GS_HOMERUN = 199,        // a home run was hit on the play
    STATS_GS_DIRECTIONNOTED = 215, // the batted ball's direction has been counted (per play)
    STATS_GS_BATTINGSIDE = 224,    // the side at bat
    STATS_GS_HITKIND = 247, // kind of ball in play: 1 fly, 2 liner, 3 grounder, 4 pop-up, 5 bunt
    STATS_GS_STRIKES = 248,
    STATS_GS_BALLS = 249,
    STATS_GS_OUTS = 250,
};

// Front-end settings bytes the statistics read (besides FE_GAMEMODE).
enum : int {
    STATS_FE_SKY = 56,      // 0 clear night, 1 overcast night, 2 clear day, 3 overcast day
    STATS_FE_ALLSTAR = 105, // 1 once the season's all-star squads are chosen
    STATS_FE_STADIUM = 107, // the stadium of the game
};
