// How well a player suits a position: the score the computer uses to fill a lineup. It
// weighs batting, the player's own position, fielding by the position's weights and, for a
// pitcher, his pitches and energy; the designated hitter is scored from his real-life
// batting. The match set-up and the data builder's lineup cards score players alike.
#pragma once

#include "playerdb.h"
#include "stats.h"

// A 0..99 rating scaled to 0..7: (r x 255 / 99) / 32.
constexpr int ROSTER_ScaledRating(int r) { return r * 255 / 99 / 32; }

struct ROSTER_ScoreFacts {
    const PLAYERDB_PlayerRatings *ratings;
    const PLAYERDB_PitcherRatings *pitcher; // his pitcher record (pitchers, position 1)
    const STATS_BatterBlock *reallife; // his real-life batting (position 9); null reads as none
    int leadsGroup;                    // 1 in slot 0 or after a slot of another position
    int designatedHitter;              // 1 while the designated-hitter flag is set
};

// The score for position index 0..9 (codes 0..8, 9 the designated hitter); -1 when the
// player cannot play it (a pitcher offered another position, or anyone else position 1).
int ROSTER_ScoreRatings(const ROSTER_ScoreFacts &facts, int position);
