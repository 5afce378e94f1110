// Stand-ins for the fielding services the batter and the pitcher call, until the fielding
// work lands. They are weak, so the fielding work's own definitions (or another stand-in's)
// take their place when linked together.
#include "atbat.h"
#include "fielder.h"
#include "gameblock.h"
#include "gamestate.h"

#define QV_STANDIN __attribute__((weak))

QV_STANDIN int32_t FIELDER_fieldPoints[FIELDER_POINTS][3] = {
    {144, 0, -144},  {-672, 0, 672},   {-480, 0, 2000},  {-1600, 0, 1600}, {-2080, 0, 1024},
    {-2000, 0, 480}, {-4400, 0, 1024}, {-3280, 0, 3280}, {-1024, 0, 4400}, {-560, 0, -560},
    {560, 0, 560},   {-160, 0, -160},  {160, 0, 160},    {-48, 0, -48},    {48, 0, 48},
    {-10, 0, 10},    {-20, 0, 1420},   {-1440, 0, 1440}, {-1420, 0, 20},   {-10, 0, 10},
    {150, 0, -150},  {140, 0, 1580},   {-1600, 0, 1600}, {-1580, 0, -140}, {208, 0, -208},
    {120, 0, 1560},  {-1680, 0, 1420}, {-1560, 0, -120}, {-84, 0, 1420},   {-1440, 0, 1344},
    {-1356, 0, 20},
};

// The kind and the looking bit, and the target's position where it is one of the points
// or actors named by the kind; the head turn itself is the fielding work's.
QV_STANDIN void ATBAT_SetLookTarget(GAME_Actor *actor, int kind) {
    if (!actor) return;
    if (kind == 10) kind = 11;
    actor->anim.lookKind = kind;
    if (kind == 11) {
        actor->anim.lookFlags &= uint8_t(~4u);
        return;
    }
    actor->anim.lookFlags |= 4;
    const int32_t *point = nullptr;
    if (kind == 0) {
        if (const GAME_Actor *c = GAME_ActorAt(GAME_block.catcher)) point = c->position;
    } else if (kind == 1) {
        if (const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) point = p->position;
    } else if (kind >= 2 && kind <= 8) {
        if (const GAME_Actor *f = GAME_ActorAt(GAME_block.fieldingTeam + kind)) point = f->position;
    } else if (kind == 9) {
        if (const GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) point = b->position;
    } else if (kind == 12) {
        point = BALL_state.position;
    } else if (kind >= 13 && kind <= 16) {
        point = FIELDER_fieldPoints[FIELDER_PT_BASE + kind - 12];
    }
    if (point)
        for (int i = 0; i < 3; i++) actor->anim.lookPoint[i] = point[i];
}

QV_STANDIN void ATBAT_SetDerbyPitcher(int value) {
    constexpr int speeds[ATBAT_RATEDTYPES] = {95, 92, 82, 85, 68, 90, 78, 75, 90};
    const int u = value * 256 / 659;
    for (int type = 0; type < ATBAT_RATEDTYPES; type++)
        ATBAT_SetTypeFields(ATBAT_PitcherRecord(), type, u, speeds[type], speeds[type]);
}

QV_STANDIN int ATBAT_BatterController() {
    if (!GAME_state[GAME_DERBY]) return 0;
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b || b->controller < 0 || b->controller >= GAME_CONTROLLERS) return 0;
    return CONTROLLER_slots[b->controller].indexLayout & 15;
}
