// Stand-ins for the fielding services the running code calls, until the fielding work
// lands: the base lookups, the ready stance and the throw speed; chasing answers with the
// fielders where they stand. They are weak, so the fielding work's own definitions take
// their place when linked together. The field points are in standin_fielding2.cpp.
#include "fielder.h"
#include "gameblock.h"
#include "runner.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>

// Answers where fielders stand, face and throw, working from the shared actor table and game
// block. A point is matched to a base first, and the lookups by actor and by slot build on that
// match. Facings come from one angle routine whose result feeds the stance. The chase answers are
// plain placeholders: slot order, zero times and the fielders' present positions.
#define QV_STANDIN __attribute__((weak))

QV_STANDIN int32_t FIELDER_celebrationPoint[3] = {};
QV_STANDIN int32_t FIELDER_chaser = GAME_NONE;
QV_STANDIN int32_t FIELDER_baseCover[4] = {GAME_NONE, GAME_NONE, GAME_NONE, GAME_NONE};

// Angles run from 0 to 1023 for a full turn; the mask wraps a negative result into that range, so
// -1 becomes 1023.
QV_STANDIN int FIELDER_AngleTo(const int32_t *from, const int32_t *to) {
    return fixatan2coarse(-(to[0] - from[0]), to[2] - from[2]) & 1023;
}

QV_STANDIN void FIELDER_Stand(GAME_Actor *actor, int facing) {
    if (!actor) return;
    actor->actionFlags = 0;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->targetBase = RUNNER_NOBASE;
    // An actor already in the stance just gets the new facing, so repeated calls do not restart
    // his animation.
    if (actor->anim.sequence == RUNNER_SEQ_STANCE)
        actor->anim.facing = facing & 1023;
    else
        ANIM_StartSequence(&actor->anim, RUNNER_SEQ_STANCE, facing & 1023, 0);
}

QV_STANDIN void FIELDER_FaceBall(GAME_Actor *actor) {
    if (!actor) return;
    static const int32_t mound[3] = {-640, 0, 640};
    const bool holder = GAME_ActorIndex(actor) == GAME_block.ballHolder;
    FIELDER_Stand(actor, FIELDER_AngleTo(actor->position, holder ? mound : BALL_state.position));
}

QV_STANDIN int FIELDER_BaseAtPoint(const int32_t *point) {
    if (!point) return RUNNER_NOBASE;
    for (int b = 1; b <= 4; b++)
        if (RUNNER_NearBase(point, b)) return b;
    return RUNNER_NOBASE;
}

QV_STANDIN int FIELDER_BaseOfActor(const GAME_Actor *actor) {
    return actor ? FIELDER_BaseAtPoint(actor->position) : RUNNER_NOBASE;
}

QV_STANDIN int FIELDER_SlotOnBase(int base) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return 11;
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[team + i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        const int on = FIELDER_BaseOfActor(&a);
        // The base lookup reports home as 4, so a request for 0 has to accept 4 as well.
        if (on == base || (base == 0 && on == 4)) return i;
    }
    return 11;
}

QV_STANDIN int32_t FIELDER_ThrowSpeed(const GAME_Actor *actor) {
    if (!actor) return 25;
    // Adding 0x8000 rounds to the nearest whole number: a scaled rating of 256 gives 506624, which
    // rounds to 8, for a speed of 28.
    return 20 + ((RUNNER_Scaled(actor, 19) * 1979 + 0x8000) >> 16);
}

QV_STANDIN int32_t FIELDER_PathIntercept(GAME_Actor *actor, int32_t *point, int, int) {
    if (point && actor)
        for (int i = 0; i < 3; i++) point[i] = actor->position[i];
    return 0;
}

QV_STANDIN void FIELDER_ChaseCandidates(int *order, int32_t (*points)[3], int32_t *times) {
    const int32_t team = GAME_block.fieldingTeam;
    for (int i = 0; i < 9; i++) {
        order[i] = i;
        times[i] = 0;
        for (int c = 0; c < 3; c++)
            points[i][c] = team == 0 || team == 10 ? GAME_actors[team + i].position[c] : 0;
    }
}
