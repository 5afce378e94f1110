// What a seeded headless game is, for the tests that play it with the booth in different
// configurations: its event log, its state bytes (the computer's decision in byte 283 among
// them), the score, and the game's generator after it.
#pragma once

#include "gameblock.h"
#include "gameloop.h"
#include "playstate.h"
#include "random.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pbptest {

constexpr int TICKS = 12000;       // a few innings' worth
constexpr int WHOLEGAME = 1 << 20; // more than any game of three innings takes

struct Outcome {
    std::vector<uint8_t> block;
    uint32_t nextdraw = 0;
    bool operator==(const Outcome &) const = default;

    // The outcome as bytes, for a game played in another program.
    std::string bytes() const {
        std::string out(block.begin(), block.end());
        for (int i = 0; i < 4; i++) out.push_back(char(nextdraw >> (8 * i)));
        return out;
    }
};

// Plays the game set up in the block for some ticks or to its end, then tears it down.
inline Outcome playout(int most = TICKS) {
    GAME_SetUpGame(0);
    int ticks = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < most) ticks += GAME_RunFrame();
    Outcome o;
    o.block.resize(sizeof(GAME_EventLog) + sizeof(GAME_State) + sizeof GAME_score);
    uint8_t *at = o.block.data();
    std::memcpy(at, &GAME_block.eventLog, sizeof(GAME_EventLog));
    std::memcpy(at += sizeof(GAME_EventLog), &GAME_block.state, sizeof(GAME_State));
    std::memcpy(at + sizeof(GAME_State), GAME_score, sizeof GAME_score);
    o.nextdraw = randnext();
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    return o;
}

} // namespace pbptest
