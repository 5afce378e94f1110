// The umpires' stances, the plate umpire's crouch and rise, and the signs of the calls.
#include "umpire.h"

#include "ball.h"
#include "fielder.h"
#include "gameblock.h"
#include "hud.h"
#include "pbp.h"
#include "runner.h"

#include "fixmath.h"

#include <algorithm>
#include <cstring>

namespace {

const int32_t *rubber() { return FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]; }

void caption(const char *text) {
    HUD_Hide(UMPIRE_CAPTION);
    HUD_Show(UMPIRE_CAPTION, text);
}

} // namespace

// Clearing the animation flags drops ANIM_LOCKED too, and clearing the umpire's own flags forgets
// a crouch, so each umpire starts again from his stance, turned toward the rubber.
void UMPIRE_Reset() {
    for (int i = 0; i < GAME_UMPIRES; i++) {
        GAME_Umpire &u = GAME_umpires[i];
        u.anim.flags = 0;
        u.moving = 1;
        u.flags = 0;
        std::memcpy(u.position, FIELDER_fieldPoints[FIELDER_PT_UMPIRE + i], sizeof u.position);
        ANIM_StartSequence(&u.anim, UMPIRE_SEQ_STANCE, FIELDER_AngleTo(u.position, rubber()), 0);
    }
}

void UMPIRE_Crouch() {
    GAME_Umpire &u = GAME_umpires[0];
    if (u.flags & UMPIRE_CROUCHED) return;
    ANIM_StartSequence(&u.anim, UMPIRE_SEQ_CROUCH, FIELDER_AngleTo(u.position, rubber()), 0);
    u.flags |= UMPIRE_CROUCHED;
}

// Does nothing unless UMPIRE_Crouch has set the flag. While the animation is locked the flag stays
// set, so a later call can still bring him up.
void UMPIRE_Rise() {
    GAME_Umpire &u = GAME_umpires[0];
    if (!(u.flags & UMPIRE_CROUCHED) || (u.anim.flags & ANIM_LOCKED)) return;
    ANIM_StartSequence(&u.anim, UMPIRE_SEQ_RISE, FIELDER_AngleTo(u.position, rubber()), 0);
    u.flags &= uint8_t(~UMPIRE_CROUCHED);
}

// The flag on the runner keeps his out from being captioned twice; UMPIRE_Call sets the same flag
// when its signal will raise the caption.
void UMPIRE_ShowOut(GAME_Actor *runner) {
    if (!runner || (runner->flagWord & RUNNER_FW_OUTCAPTION)) return;
    caption("Out");
    runner->flagWord |= RUNNER_FW_OUTCAPTION;
}

// Runs from the signal's animation and detaches itself first, so one signal raises one caption.
void UMPIRE_OutEvent(ANIM_Part *part) {
    if (part) part->callback = 0;
    caption("Out");
}

void UMPIRE_SafeEvent(ANIM_Part *part) {
    if (part) part->callback = 0;
    caption("Safe");
}

// base runs from 1 to 4, with 4 for home, which is index 0 among the umpires and base points.
void UMPIRE_Call(GAME_Actor *runner, int base, int safe) {
    if (GAME_state[GAME_OUTS] >= 3 || GAME_state[212] || base <= 0 || base > 4) return;
    const int b = base == 4 ? 0 : base;
    const int32_t *point = RUNNER_BasePoint(b);
    const bool held = GAME_block.ballHolder != GAME_NONE;
    // A held ball is judged where it is, so d1 equals d2; a loose one is projected at most 60
    // ticks ahead.
    const int32_t t = held ? 0 : std::clamp<int32_t>(BALL_state.ticksToGo, 0, 60);
    // The velocity is 16.16 units a tick and the position whole units: t ticks of travel
    // is the rounded product with the plain tick count.
    const int32_t px = BALL_state.position[0] + fixmul(BALL_state.velocity[0], t);
    const int32_t pz = BALL_state.position[2] + fixmul(BALL_state.velocity[2], t);
    const int32_t d1 = fixhypot(px - point[0], pz - point[2]);
    const int32_t d2 =
        fixhypot(BALL_state.position[0] - point[0], BALL_state.position[2] - point[2]);
    // This comes before the distance test, so a safe runner is reported even when no umpire
    // signals. Home is left out.
    if (safe && b >= 1 && b <= 3) {
        PBP_SetSituation(9);
        PBP_SetCaption("SafeAtBase");
        SafeAtBase(b - 1);
    }
    // Either distance is enough for a signal: with d1 at 40 and d2 at 200 a safe runner gets the
    // plain sign, with d1 at 10 and d2 at 400 the emphatic one.
    if (d1 >= 32 && d2 >= 320) return;
    GAME_Umpire &u = GAME_umpires[b];
    u.flags &= uint8_t(~UMPIRE_CROUCHED);
    if (!safe) {
        ANIM_StartSequence(&u.anim, UMPIRE_SEQ_OUT, 1024, 0);
        // If the sequence did not take, no callback is hung on another animation and the runner's
        // flag stays clear, so UMPIRE_ShowOut can still caption the out.
        if (u.anim.sequence == UMPIRE_SEQ_OUT) {
            ANIM_SetCallback(&u.anim, UMPIRE_OutEvent, 29);
            if (runner) runner->flagWord |= RUNNER_FW_OUTCAPTION;
        }
    } else if (d1 < 16 || d2 < 160) {
        ANIM_StartSequence(&u.anim, UMPIRE_SEQ_EMPHATICSAFE, 1024, 0);
        if (u.anim.sequence == UMPIRE_SEQ_EMPHATICSAFE)
            ANIM_SetCallback(&u.anim, UMPIRE_SafeEvent, 33);
    } else {
        ANIM_StartSequence(&u.anim, UMPIRE_SEQ_SAFE, 1024, 0);
        if (u.anim.sequence == UMPIRE_SEQ_SAFE) ANIM_SetCallback(&u.anim, UMPIRE_SafeEvent, 21);
    }
}
