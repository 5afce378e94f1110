// The four umpires: umpire i works base i (0 home plate). They show the calls the runner
// code has already made, by their motions and the one-word caption; they decide nothing.
#pragma once

#include <cstdint>

struct GAME_Actor;
struct ANIM_Part;

enum : int {
    UMPIRE_SEQ_RISE = 162,
    UMPIRE_SEQ_OUT = 163,
    UMPIRE_SEQ_CROUCH = 164,
    UMPIRE_SEQ_EMPHATICSAFE = 165,
    UMPIRE_SEQ_STANCE = 166,
    UMPIRE_SEQ_SAFE = 167,
    UMPIRE_CAPTION = 13, // the caption overlay
};
enum : uint8_t { UMPIRE_CROUCHED = 0x40 };

void UMPIRE_Reset();
void UMPIRE_Crouch();
void UMPIRE_Rise();
void UMPIRE_ShowOut(GAME_Actor *runner);
// The sign for a call at base 1..4 (4 home as a runner's target, made by the plate
// umpire); base 0 is refused. safe 1 safe, 0 out.
void UMPIRE_Call(GAME_Actor *runner, int base, int safe);
void UMPIRE_OutEvent(ANIM_Part *part);
void UMPIRE_SafeEvent(ANIM_Part *part);
