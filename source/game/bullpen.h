// The pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

#include "gameblock.h"

#include <cstdint>

struct GAME_Actor;
struct ANIM_Part;

enum : int {
    ATBAT_NORECORD = 63,    // a pitcher-of-record or save slot that names nobody
    ATBAT_WARMTHMAX = 31,   // arm warmth at which a warming pitcher stops
    ATBAT_WINNER = 78,      // 78, 79: winning pitcher of record of side 0, 1
    ATBAT_LOSER = 80,       // 80, 81: losing pitcher of record
    ATBAT_STARTER = 82,     // 82, 83: the side's pitcher at the start
    ATBAT_SAVEKEEPER = 84,  // who keeps a save situation when he leaves
    ATBAT_LASTPITCHER = 157 // 157, 158: the side's last pitcher to enter
};

// Per side: 0 none; bit 0 a save situation for the last pitcher to enter; bit 1 the side
// lost the lead (set by the play states).
inline uint8_t (&ATBAT_saveState)[2] = GAME_block.atbat.saveState;
// Per side the roster slots of the (at most two) pitchers warming up, 255 empty; kept in the
// game block, so a snapshot or a save carries them.
extern uint8_t (&ATBAT_bullpen)[2][2];

int ATBAT_SetPitcherWarmup(int mode, int side, int slot);
void ATBAT_MarkPitcherReady(int side, int slot);
void ATBAT_BullpenTick();
void ATBAT_PitcherEnters(GAME_Actor *actor);
void ATBAT_EntryFlags(int side, int slot);
void ATBAT_SettleHold(int side, int slot);
void ATBAT_SettleSave(int side, int slot);
void ATBAT_LeadChange(int charged);
void ATBAT_GameDecisions(int winner);
void ATBAT_CompleteGame(int side);
int ATBAT_BestReliever(int side);
void ATBAT_StartSetup();
void ATBAT_IdleTick();
void ATBAT_ResetPitcherEvent(ANIM_Part *part); // ATBAT_ResetPitcher as a completion routine
int ATBAT_ReturnBall();

// A pitcher's bullpen fields (the record of the side's roster slot; null when the slot
// holds no pitcher record).
int ATBAT_ArmWarmth(int side, int slot);
int ATBAT_IsWarming(int side, int slot);
