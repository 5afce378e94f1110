// The fielders: field points, catches, throws and fielding jobs.
#pragma once

void FIELDER_InitFieldPoints();  // the field point table of the stadium
void FIELDER_ComputerFielding(); // the per-tick fielding jobs
void FIELDER_RefreshChase();     // the fielding decisions of a fielding turn
void FIELDER_DecideThrow();      // the throw checks of a fielding turn
void FIELDER_CheckCollision();   // the collision step
// 1 when every fielder has reached his set point. Stand-in until fielding is built: the
// fielders are always settled.
int FIELDER_AllSettled();

// ---------------------------------------------------------------------------------------
// Filled by the fielding work; until it lands, source/game/standin_fielding.cpp answers.

#include <cstdint>

struct GAME_Actor;

// The field points, in the order of the table: the nine standard positions by fielding
// slot, the two dugouts (side 0, side 1), four box corners, the base points 0..4, the
// back-up points of bases 0..3, the umpire points 0..3 and the lead-off points off first,
// second and third. y is always 0.
enum : int {
    FIELDER_PT_STANDARD = 0,
    FIELDER_PT_DUGOUT = 9,
    FIELDER_PT_BOX = 11,
    FIELDER_PT_BASE = 15,
    FIELDER_PT_BACKUP = 20,
    FIELDER_PT_UMPIRE = 24,
    FIELDER_PT_LEADOFF = 28,
    FIELDER_POINTS = 31,
};
extern int32_t FIELDER_fieldPoints[FIELDER_POINTS][3];
extern int32_t FIELDER_celebrationPoint[3]; // where the decisive run was scored

int FIELDER_AngleTo(const int32_t *from, const int32_t *to); // 1024 a turn
void FIELDER_Stand(GAME_Actor *actor, int facing);
void FIELDER_FaceBall(GAME_Actor *actor);
int FIELDER_BaseAtPoint(const int32_t *point); // 1..4, 15 none
int FIELDER_BaseOfActor(const GAME_Actor *actor);
int FIELDER_SlotOnBase(int base); // 0..9, 11 none
int32_t FIELDER_ThrowSpeed(const GAME_Actor *actor);
int32_t FIELDER_PathIntercept(GAME_Actor *actor, int32_t *point, int lead, int slack);
// The candidates by arrival: fielding slots, interception points and arrival ticks.
void FIELDER_ChaseCandidates(int *order, int32_t (*points)[3], int32_t *times);
extern int32_t FIELDER_chaser;       // actor index, GAME_NONE none
extern int32_t FIELDER_baseCover[4]; // actor index covering home, first, second, third

// ---------------------------------------------------------------------------------------
// Called by the play states; filled by the fielding work. Until it lands,
// source/game/standin_fielding_states.cpp answers with a plain fielding of its own.

void FIELDER_HoldRunnerPositions(int kind); // kinds 0..3
void FIELDER_TakeField();
int FIELDER_LeaveField(int side); // 1 while every actor sent is still under way
int FIELDER_GatherToCelebrate(int side);
void FIELDER_Celebrate(int side);
void FIELDER_PrePitchCrouch();
void FIELDER_PitchReady();
void FIELDER_InitCovers();
extern GAME_Actor *FIELDER_fastest[3]; // the three fielders who reach a ball in play first
void FIELDER_RankChasers();
void FIELDER_GrabBallAll();
void FIELDER_ReceiveThrow();
void FIELDER_ChooseThrow();
void FIELDER_HumanFielding();
void FIELDER_HomeRunReturn();
void FIELDER_StealCover();
