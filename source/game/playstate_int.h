// What the three files of the play states share: the play words' places, the bounds of
// the waits and a few small helpers.
#pragma once

#include "gameblock.h"

#include <cstdint>

// The play words of the play states (16-bit values in 32-bit words of the block): the first
// five are cleared before each pitch.
enum : int {
    GAME_PW_FOULWAIT = 0,
    GAME_PW_TROT = 1,
    GAME_PW_SETTLE = 2,
    GAME_PW_THROWWAIT = 3,
    GAME_PW_POSTPLAY = 4,
    GAME_PLAYWORDS_CLEARED = 5,
    GAME_PW_CELEBRATION = 5,
    GAME_PW_TITLE = 6, // the title flag of the closing remark
};

enum : int {
    GAME_SETTLELIMIT = 120,   // ticks a batter whose motion stopped waits for his stance
    GAME_PLACELIMIT = 240,    // ticks a pitcher or catcher standing off his point waits
    GAME_RELEASELIMIT = 120,  // ticks a delivery may take to reach its release
    GAME_CELEBRATIONMAX = 3600,
    GAME_FINISHLIMIT = 600,   // ticks state 37 waits for the presentation's celebration
    GAME_PICKOFFSAFE = 140,    // a lead beyond this many units tempts the computer's pickoff
    GAME_PICKOFFTRIES = 3,     // the computer's throws over to one base in a half inning
    GAME_FOULWAIT = 45,
};

// The spare byte of a runner's record that holds the base state 21 awards him (0 none);
// the fielders' jobs use the bytes before it.
enum : int { GAME_SP_AWARDED = 3 };

// Front-end settings the play states read: the commentary option word and the pitch-speed
// overlay option.
enum : int { FE_COMMENTARYWORD = 24, FE_PITCHSPEEDOPTION = 46 };

namespace psi {
void say(int situation, const char *caption);
int playerid(const GAME_Actor *a);
int teamof(const GAME_Actor *a);
bool onpoint(const GAME_Actor *a, int point);
bool animended(const GAME_Actor *a);
GAME_Actor *runnerat(int k); // the runner of slot k who is not out
int recentinnings();
// The pitchers' step between pitches (the ball back to the pitcher, his set-up); 1 when the
// pitcher holds the ball.
int betweenpitches();
} // namespace psi
