// The league of the build's install tree for benchmarks that play games: QV_INSTALL, else
// the install folder beside the bin folder. Loaded once; false without a tree.
#pragma once

#include "benchinstall.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "gameloop.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "timer.h"

inline bool BENCH_LoadLeague() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    loaded = 0;
    if (!BENCH_OpenInstall()) return false;
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    timermanual(1);
    if (!timerrate()) inittimer(100);
    if (!ramheapexists()) initram();
    if (!PLAYERDB_Load()) return false;
    LEAGUE_Init();
    loaded = 1;
    return true;
}

// Seeds the game generators as qvgame seeds its game 1 with seed, and sets up CPH against
// VMB for nine innings with every controller the computer's (the game itself is set up by
// GAME_SetUpGame).
inline void BENCH_StartGame(uint32_t seed) {
    uint32_t v = seed * 2654435761u + 40503u + 0x9e3779b9u, words[6];
    for (int i = 0; i < 6; i++) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        FE_settings.setword(FE_SEEDWORDS + 4 * i, v);
        words[i] = v;
    }
    GAME_SeedRandom(words);
    FE_StartGame(0, 1, -1, 0, 9, -1, -1);
    for (int k = 0; k < GAME_CONTROLLERS; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
}
