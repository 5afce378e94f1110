// A play on the small field of runfixture.h, run by the live tick's steps: the ball, the
// movers and the fielding tick, then the loose-ball state (17) and the fielding state (24)
// as the play states run them, switching between the two as the ball is held or loose.
#pragma once

#include "runfixture.h"

#include "ball.h"
#include "control.h"
#include "fe.h"
#include "playstate.h"
#include "stats.h"

#include <cstring>

namespace fieldplay {

// Both sides played by the computer at skill 2, errors off, every player at his natural
// position (the tenth of each side a catcher).
inline void computerfield() {
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        CONTROLLER_slots[c].mode = 3;
    }
    FE_settings.setword(FE_OPTIONSWORD, 2u << 12);
    FE_settings.bytes[FE_ERRORSOPTION] = 0;
    FIELDER_InitFieldPoints();
    for (int i = 0; i < GAME_ACTORS; i++)
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(i / 10)][size_t(i % 10)],
                              runtest::POSITION, i % 10 == 9 ? 0 : i % 10);
    GAME_ticksPending = 1;
}

// Sure-handed fielders with good arms and quick reactions on a grass field.
inline void readyplay() {
    for (int s = 0; s < 9; s++) {
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][size_t(s)], runtest::FIELDACC, 90);
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][size_t(s)], runtest::ARM, 80);
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][size_t(s)], runtest::REACTION, 80);
    }
    std::memcpy(BALL_surface, BALL_surfaceTable[4], sizeof BALL_surface);
}

inline void tick() {
    GAME_ticksPending = 1;
    GAME_BallTick();
    GAME_MoveActors();
    GAME_FieldingTick();
    if (GAME_playState == 17) {
        FIELDER_HumanFielding();
        RUNNER_Control();
        FIELDER_GrabBallAll();
        FIELDER_CheckCollision();
        if (GAME_block.ballHolder != GAME_NONE) {
            FIELDER_HoldRunnerPositions(2);
            GAME_playState = 24;
        }
    } else if (GAME_playState == 24) {
        FIELDER_ChooseThrow();
        FIELDER_ReceiveThrow();
        FIELDER_HumanFielding();
        RUNNER_Control();
        RUNNER_TagCheck();
        FIELDER_CheckCollision();
        if ((BALL_state.inFlight && GAME_block.ballReceiver == GAME_NONE &&
             GAME_block.ballHolder == GAME_NONE) ||
            GAME_state[FIELDER_GS_ERRORKIND] == 4) {
            GAME_state[FIELDER_GS_ERRORKIND] = 0;
            FIELDER_RankChasers();
            GAME_playState = 17;
        }
    }
}

// A fielding or batting figure of this game for one actor.
inline int stat(int actor, int id) {
    return STATS_GetActorStat(GAME_ActorBits(&GAME_actors[actor]), STATS_THISGAME, id, 0);
}

} // namespace fieldplay
