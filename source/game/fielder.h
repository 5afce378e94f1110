// The fielders: the field points and the moves of the whole side (fieldpoints.cpp), chasing
// and catching the ball (fieldcatch.cpp), throw decisions (fieldthrow.cpp), fielding jobs,
// human fielding and collisions (fieldjobs.cpp), and look targets, head turns and the
// derby pitcher (headturn.cpp).
//
// World units are 1/16 foot, home plate at the origin, fair ground x <= 0 and z >= 0.
// Angles are 1024 a turn unless said otherwise. Actors are passed by address; the game
// block keeps them as indexes. Every random draw is GAME_Rand15.
#pragma once

#include <cstdint>

struct GAME_Actor;
struct ANIM_Part;

// ---------------------------------------------------------------------------------------
// Field points and team moves (fieldpoints.cpp)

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

void FIELDER_InitFieldPoints();                              // the table, and game byte 254 cleared
int FIELDER_AngleTo(const int32_t *from, const int32_t *to); // 1024 a turn
void FIELDER_Stand(GAME_Actor *actor, int facing);
void FIELDER_FaceBall(GAME_Actor *actor);
int FIELDER_BaseAtPoint(const int32_t *point); // 1..4, 15 none (home is 4)
int FIELDER_BaseOfActor(const GAME_Actor *actor);
int FIELDER_SlotOnBase(int base); // 0..9, 11 none
int FIELDER_AllSettled();         // 1 when none of the nine fielders is running
void FIELDER_HoldRunnerPositions(int kind);
void FIELDER_TakeField();
int FIELDER_LeaveField(int side);
int FIELDER_GatherToCelebrate(int side);
void FIELDER_Celebrate(int side);
void FIELDER_ChainStances();
void FIELDER_PrePitchCrouch();
void FIELDER_PitchReady();
void FIELDER_InitCovers();

// ---------------------------------------------------------------------------------------
// Catching and pursuit (fieldcatch.cpp)

extern int32_t FIELDER_fastest[3];          // actor indexes, fastest first, GAME_NONE none
extern int16_t FIELDER_fastestTicks[3];     // their times in whole ticks
extern int32_t FIELDER_chaser;              // actor index, GAME_NONE none
extern int32_t FIELDER_backupChaser;        // the fielder trailing the chaser
extern int32_t FIELDER_forcedCatch;         // 11 forces a drop, 12 a bobble; cleared by the roll
extern const int32_t FIELDER_reachTable[4]; // 16.16 by skill level 0..3
// The receiver's ways of catching a throw, kinds 1..5: sequence, catch frame, lead ticks and
// the catch kind passed to the roll (kind 5, a catch on the run, has no sequence).
extern const int16_t FIELDER_receiveKinds[6][4];
// The dive limits: 0.7 and 0.5 of the dive's root travel in the loaded main bank.
extern int32_t FIELDER_diveFar, FIELDER_diveNear;

// Solves where a fielder running straight at a speed meets a ball rolling on a straight line:
// all 16.16; the answer is 16.16 ticks, or -1 when they cannot meet. Out points may be null.
int32_t FIELDER_SolveIntercept(int32_t bx, int32_t bz, int32_t bvx, int32_t bvz, int32_t fx,
                               int32_t fz, int32_t speed, int32_t *outx, int32_t *outz);
void FIELDER_RankChasers();
int32_t FIELDER_PathIntercept(GAME_Actor *actor, int32_t *point, int lead, int slack);
// The candidates by arrival: fielding slots, interception points and arrival ticks.
void FIELDER_ChaseCandidates(int *order, int32_t (*points)[3], int32_t *times);
// Sorts key/value pairs, highest key first; an entry moves only past strictly smaller keys,
// so equal keys keep their order of entry.
void FIELDER_SortPairs(int32_t *keys, int *values, int n);
void FIELDER_RefreshChase();
// The chase point (0) and the trail point (1) the jobs gave the chaser and his trailer.
extern int32_t FIELDER_chasePoints[2][3];
int FIELDER_Pursue(GAME_Actor *actor, int job);
int FIELDER_FieldingSkill(const GAME_Actor *actor); // 0..255
void FIELDER_GrabBall(GAME_Actor *actor);
void FIELDER_GrabBallAll();
int FIELDER_ComputeCatch(GAME_Actor *actor, int kind);
void FIELDER_Fumble(GAME_Actor *actor);
void FIELDER_ReceiveThrow();
void FIELDER_FaceThrowBase(ANIM_Part *part);
// Takes the dive limits from the loaded main bank (kept when none is loaded); the bank
// loader calls it after every load.
void FIELDER_UpdateDiveLimits();

// ---------------------------------------------------------------------------------------
// Throws (fieldthrow.cpp)

extern int32_t FIELDER_baseCover[4]; // actor index covering home, first, second, third
// How long the human holder has had the ball, in ticks; past 180 the computer throws for
// him. Counted by the throw choice, from 0 whenever the holder changes.
extern uint16_t FIELDER_humanThrowTimer;
extern int32_t FIELDER_throwTimerHolder; // the holder the timer counts for

int32_t FIELDER_ThrowSpeed(const GAME_Actor *actor);
int FIELDER_ThrowSector(const GAME_Actor *actor, const int32_t *target, int flag);
int32_t FIELDER_BallTimeToBase(GAME_Actor *holder, int base, int plain);
int32_t FIELDER_RunnerTimeToBase(GAME_Actor *runner, int base, int weighted);
void FIELDER_NearestToPoint(const int32_t *point, int n, GAME_Actor **out);
void FIELDER_LeadReceiver(GAME_Actor *holder, GAME_Actor *receiver, int32_t *out);
void FIELDER_StartThrow(GAME_Actor *holder, GAME_Actor *receiver, int sequence, int release,
                        int start, int chained, int32_t speed);
// A throw from where the holder stands, in the standing motion of the target's sector (a
// throw straight ahead squares him to the target first). 0, and nothing started, when that
// sector has no standing throw.
int FIELDER_StandingThrow(GAME_Actor *holder, GAME_Actor *receiver, const int32_t *target,
                          int32_t speed);
int FIELDER_CanThrowNow(const GAME_Actor *actor, int mode);
// A computer outfielder still holding the fly he caught on this play (no throw made since).
int FIELDER_HoldsCaughtFly(const GAME_Actor *holder);
// The ticks such an outfielder, or a computer outfielder holding a batted ball he picked up
// (no throw made since), still holds the ball to set himself before he throws (0 once he may
// throw, and for any other holder).
int FIELDER_OutfieldReleaseTicks(const GAME_Actor *holder);
void FIELDER_DecideThrow();
void FIELDER_ChooseThrow();
// The release frame of the throwing motion under way (read by the release callback).
extern int32_t FIELDER_releaseFrame;

// ---------------------------------------------------------------------------------------
// Jobs, human fielding and collisions (fieldjobs.cpp)

enum : int { FIELDER_JOBS = 11 };
int FIELDER_JobPriorities(int *priorities, int *order);
void FIELDER_AssignJobs(const int *priorities, const int *order, int *jobs, int32_t *chasePoint,
                        int32_t *trailPoint, int coversOnly);
void FIELDER_RankForBase(int base, int *order, int32_t *times);
void FIELDER_RefreshCover();
void FIELDER_ComputerFielding();
void FIELDER_HumanFielding();
// Ticks of a loose ball (play state 17, nobody holding it) in which no person steered a
// fielder; after FIELDER_PADIDLELIMIT of them the computer chases for the person's side
// until a pad direction or a fielding button comes.
extern int32_t FIELDER_padIdle;
constexpr int32_t FIELDER_PADIDLELIMIT = 90;
int FIELDER_PadIdleTakeover();
void FIELDER_StickMove(GAME_Actor *actor);
void FIELDER_Dive(GAME_Actor *actor, const int32_t *target);
void FIELDER_Jump(GAME_Actor *actor);
int FIELDER_WallCheck(GAME_Actor *actor);
int FIELDER_SpecialFall(GAME_Actor *actor, int kind);
void FIELDER_CheckCollision();
void FIELDER_HomeRunReturn();
void FIELDER_StealCover();
int FIELDER_RunnerTaggable(const GAME_Actor *fielder, const GAME_Actor *runner);
int FIELDER_IsControlledSide(int side);
// The fielding options of the options word: fielding help (bits 0-1), throw help (2-3).
int FIELDER_FieldingHelp();
int FIELDER_ThrowHelp();

// ---------------------------------------------------------------------------------------
// Actor state the fielding keeps.

// The actor's spare bytes: the dive bits (1 diving, 2 jumping, 3 a wall leap or fall) and
// the first and last frame of the catch window.
enum : int { FIELDER_SP_DIVE = 0, FIELDER_SP_WINDOWFIRST = 1, FIELDER_SP_WINDOWLAST = 2 };
// Bits of the fielding word.
enum : int16_t {
    FIELDER_FW_PURSUING = 1, // sent after the ball
    FIELDER_FW_CHASING = 2,  // chasing a runner
    FIELDER_FW_NOCATCH = 4,  // cannot catch
    FIELDER_FW_LATE = 8,     // the chaser arrives after the ball comes down
};
// Action flags.
enum : uint16_t {
    FIELDER_AF_WINDOW = 8,
    FIELDER_AF_PITCHER = 16,
    FIELDER_AF_RUNCATCH = 64,
    FIELDER_AF_JUMPING = 256,
    FIELDER_AF_KNOCKED = 16384,
};
// Game-state bytes of the fielding.
enum : int {
    FIELDER_GS_THROWBASE = 2,   // the computer's base for the holder's throw, 10 cut-off, 15 none
    FIELDER_GS_CAUGHTFLY = 203, // a ball was caught in the air on this play
    FIELDER_GS_RECEIVEKIND = 197,
    FIELDER_GS_CATCHABLE = 216, // the ball in the air counts as a catchable fly
    FIELDER_GS_HARDTHROW = 228,
    FIELDER_GS_THROWOUTCOME = 229, // 0 normal, 1 astray, 2 low, 3 short
    FIELDER_GS_ERRORKIND = 244,
    FIELDER_GS_LONGBALL = 256,
    FIELDER_GS_ERRORMARK = 277, // 1 a dropped fly, 2 a throwing error
    FIELDER_GS_ERRORSLOT = 280,
};
// Motion sequences of the fielding.
enum : int {
    FIELDER_SEQ_STANCE = 140,
    FIELDER_SEQ_DIVE = 123,
    FIELDER_SEQ_JUMP = 144,
    FIELDER_SEQ_WALLLEAP = 146,
    FIELDER_SEQ_CROUCH = 138,
    FIELDER_SEQ_READY = 142,
    FIELDER_SEQ_IDLE1 = 124,
    FIELDER_SEQ_IDLE2 = 126,
    FIELDER_SEQ_CATCHERSTANCE = 98,
    FIELDER_SEQ_CATCHERSIGN = 95,
    FIELDER_SEQ_SHOWBALL = 125,
};

// ---------------------------------------------------------------------------------------
// What the fielders carry from tick to tick outside the game block: kept with a game put
// away in mid-play and put back when it resumes, and set to a new game's start by the
// game's set-up, so that nothing of an earlier game reaches a later one.

struct FIELDER_Carried {
    int32_t fastest[3];
    int16_t fastestTicks[3];
    uint16_t humanThrowTimer;
    int32_t chaser, backupChaser, forcedCatch, diveFar, diveNear;
    int32_t baseCover[4];
    int32_t throwTimerHolder, releaseFrame, motionFactor;
    int32_t chasePoints[2][3];
    int32_t padIdle, firstCover, lastResult;
    uint8_t late, catchAttempt, cacheStale, pad;
    int32_t cacheOrder[9], cacheTimes[9], cachePoints[9][3];
};
// The record as it stands now (keep), or put back (take).
void FIELDER_KeepCarried(FIELDER_Carried *c);
void FIELDER_TakeCarried(const FIELDER_Carried &c);
// The record a new game starts from.
FIELDER_Carried FIELDER_StartCarried();
// Their parts, each kept by the file that owns the words.
void FIELDER_KeepCatchCarried(FIELDER_Carried *c);
void FIELDER_TakeCatchCarried(const FIELDER_Carried &c);
void FIELDER_KeepThrowCarried(FIELDER_Carried *c);
void FIELDER_TakeThrowCarried(const FIELDER_Carried &c);
