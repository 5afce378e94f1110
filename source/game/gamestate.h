// The game-state record. Every field is named by its byte place in the record; the record
// lies inside the game block at an odd offset, so its words are read and written through
// the accessors below, never through a cast.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

struct GAME_State {
    std::array<uint8_t, 352> bytes;
    uint8_t &operator[](int at) { return bytes[at]; }
    uint8_t operator[](int at) const { return bytes[at]; }
    uint16_t u16(int at) const {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    }
    void setu16(int at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
    int32_t i32(int at) const {
        int32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    void seti32(int at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
    char *text(int at) { return reinterpret_cast<char *>(&bytes[at]); }
};
static_assert(sizeof(GAME_State) == 352 && alignof(GAME_State) == 1);

enum : int {
    GAME_HOMETEAM = 0,    // 0, 1: league team of side 0 and side 1
    GAME_RUNNEREVAL = 3,  // result of the runner evaluation of a fielding turn
    GAME_INNING = 5,      // from 1
    GAME_REGULATION = 6,  // innings of a regulation game
    GAME_TIEDLIMIT = 7,   // inning from which a tied game ends (255 none)
    GAME_RUNNERWORD = 13, // per-pitch word of the runner code
    GAME_CONTROLLERSIDES = 67, // 67..74: the side each controller slot plays for, 2 none
    GAME_ZONE = 139,           // 139..145: strike-zone bounds
    GAME_PITCHCOUNT = 159,     // 159, 161: pitches of each side's current pitcher (16-bit)
    GAME_HITSALLOWED = 163,    // 163, 164
    GAME_HALFRUNS = 165,       // 165 runs, 166 hits of the half inning
    GAME_PITCHKIND = 185,      // 13 none
    GAME_RELIEFSUGGESTED = 193,
    GAME_RANDOM194 = 194, // 0 or 1, drawn at reset
    GAME_RANDOM195 = 195, // 1 or 2, drawn at reset
    GAME_DEMO = 196,      // a demo game: no human players
    GAME_STRIKETHREE = 211,
    GAME_BATTERSUP = 213, // batters sent up in this half; bit 7 one reached base
    GAME_BATTERSTANCE = 218,
    GAME_FROMTHESET = 220,  // the pitcher delivers from the set position
    GAME_BATTINGSIDE = 224, // the side at bat (1 the visitors)
    GAME_RUNNING = 225,
    GAME_RUNPHASE = 226,   // 4 the play is over
    GAME_RUNSTATE = 227,   // 1 running, 4 abandoned, 5 finished
    GAME_ORDERINDEX = 232, // 232, 233: batting-order index of each side
    GAME_HEADLESS = 236,   // no drawing or sound, no pause menu outside link games; 4 ticks a frame
    GAME_REPLAYPLAYING = 238,
    GAME_REPLAYVIEWER = 239, // the game is frozen while it is open
    GAME_MENUSTEP1 = 240,    // 240, 241: strategy menus' steps, 8 closed
    GAME_HITKIND = 247,
    GAME_STRIKES = 248,
    GAME_BALLS = 249,
    GAME_OUTS = 250,
    GAME_CATCHERSIGN = 251,
    GAME_CAMERASIDE = 255,
    GAME_VIEW259 = 259, // 259..261: the camera's view bytes
    GAME_DERBY = 265,
    GAME_CELEBRATION = 266,
    GAME_PREVBATTER = 269,  // 32-bit actor reference: the previous batter, -1 none
    GAME_DECISIONS = 273,   // 273, 274, 275, 278: pitching decisions
    GAME_BALLISPITCH = 279, // the ball in flight is a pitch
    GAME_BATTERUPMARK = 281,
    GAME_GAMELINE = 287, // the batter's game line, 64 characters with its zero
};
enum : int { GAME_GAMELINEBYTES = 64 };

enum : uint8_t { GAME_RUN_RUNNING = 1, GAME_RUN_ABANDONED = 4, GAME_RUN_FINISHED = 5 };

extern GAME_State &GAME_state;

// Plays one game (derby 1 for a Home Run Derby) until it ends or is abandoned.
void GAME_RunGame(int derby);

// 1 when the pitcher on the mound (GAME_block.pitcher) throws left-handed.
int GAME_PitcherThrowsLeft();
