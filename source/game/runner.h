// The runners and the mover of every player on the field.
//
// mover.cpp: running speed, sending a player toward a point and the per-tick step, the
// times other code plans with, tag plays, the home-plate collision, the play list and the
// title celebration. runner.cpp: the bookkeeping of bases, forces, outs and runs.
// runnerctl.cpp: the per-tick runner control (leads, steals, advances, slides).
//
// Actors are passed by address; the game block keeps them as indexes. Every random draw is
// GAME_Rand15.
#pragma once

#include <cstdint>

struct GAME_Actor;

// ---------------------------------------------------------------------------------------
// Bits of the actor words the running code owns.

// team bits
constexpr uint32_t RUNNER_TB_LEADSTEPS = 0x700u; // bits 8-10: lead-off steps away from the base
constexpr uint32_t RUNNER_TB_LEADSHIFT = 8;
constexpr uint32_t RUNNER_TB_LEADMARK = 1u << 16; // a lead is under way (the pitch timing was told)
constexpr uint32_t RUNNER_TB_SPEEDCLASS = 7u << 19; // bits 19-21
constexpr uint32_t RUNNER_TB_TAGUP = 1u << 22;      // must return and tag up after a caught fly
constexpr uint32_t RUNNER_TB_MODESHIFT = 23;        // bits 23-24 running mode: 1 trot, 2 walk
constexpr uint32_t RUNNER_TB_MODE = 3u << 23;
constexpr uint32_t RUNNER_TB_COLLISION = 1u << 25;  // his arrival at home becomes a collision
constexpr uint32_t RUNNER_TB_DUGOUTWALK = 1u << 26; // walking off after strike three
// running flags
constexpr uint32_t RUNNER_RF_SPECIAL1 = 1u
                                        << 0; // the first special run (a jog, a fielder's run 157)
constexpr uint32_t RUNNER_RF_SPECIAL2 = 1u << 1;  // the second special run (run 156)
constexpr uint32_t RUNNER_RF_STATE = 7u << 2;     // bits 2-4: running state (3, 4 full speed)
constexpr uint32_t RUNNER_RF_RETURNING = 1u << 6; // going back to his base
constexpr uint32_t RUNNER_RF_SLIDEA = 1u << 7;    // the slide marks
constexpr uint32_t RUNNER_RF_SLIDEB = 1u << 8;
constexpr uint32_t RUNNER_RF_RESTART = 1u << 9;  // asks for a restart of his run
constexpr uint32_t RUNNER_RF_SLIDING = 1u << 14; // a slide has started
constexpr uint32_t RUNNER_RF_DIVING = 1u << 15;  // a head-first dive has started
// play flags
constexpr uint32_t RUNNER_PF_OUT = 1u << 0;
constexpr uint32_t RUNNER_PF_ONBAG = 1u << 1;
constexpr uint32_t RUNNER_PF_OUTSIGNALLED = 1u << 2;
constexpr uint32_t RUNNER_PF_SAFECALLED = 1u << 3; // the safe call was made for him on this play
constexpr uint32_t RUNNER_PF_GOSHIFT = 8;          // bits 8-9: go order (1 hit-and-run, 2 steal)
constexpr uint32_t RUNNER_PF_GO = 3u << 8;
constexpr uint32_t RUNNER_PF_PITCHERSHIFT = 13; // bits 13-17: roster slot of the charged pitcher
constexpr uint32_t RUNNER_PF_PITCHER = 31u << 13;
constexpr uint32_t RUNNER_PF_REACHED = 1u << 20; // reached his base on this play
constexpr uint32_t RUNNER_PF_RUNSHIFT = 21;      // bits 21-22: run state
constexpr uint32_t RUNNER_PF_RUNSTATE = 3u << 21;
// the actor's flag word
constexpr uint32_t RUNNER_FW_OUTCAPTION = 1u << 26; // the "Out" caption was shown for him
constexpr uint32_t RUNNER_FW_WALL = 1u << 27;       // his path crosses a wall

enum : int {
    RUNNER_NOBASE = 15,
    RUNNER_DUGOUT = 5,
    RUNNER_OFFFIELD = 7,
    RUNNER_FIELDERBASE = 8, // a fielder's target: the base he will stand on
    RUNNER_CELEBRATE = 13,
    RUNNER_CAUGHT = 14, // caught between bases
    RUNNER_NOCLOCK = 9999,
};

// Run kinds.
enum : int16_t { RUNNER_JOG = 4, RUNNER_TROT = 8, RUNNER_RUN = 16, RUNNER_FORCEDRUN = 32 };

// Motion sequences of running and umpiring.
enum : int {
    RUNNER_SEQ_JOG = 11,
    RUNNER_SEQ_LEADBACK = 100,
    RUNNER_SEQ_LEADOFF = 101,
    RUNNER_SEQ_BASEPOP1 = 103,
    RUNNER_SEQ_LEADSTANCE = 104,
    RUNNER_SEQ_BASEPOP2 = 105,
    RUNNER_SEQ_FORCEDRUN = 106,
    RUNNER_SEQ_TROT = 107,
    RUNNER_SEQ_RUN = 108,
    RUNNER_SEQ_CELEBRATE = 109,
    RUNNER_SEQ_BRAKE = 110,
    RUNNER_SEQ_SLIDEBACK = 111,
    RUNNER_SEQ_DIVE = 112,
    RUNNER_SEQ_SLIDE = 114,
    RUNNER_SEQ_SWEEPHOLD = 120,
    RUNNER_SEQ_TAG = 122,
    RUNNER_SEQ_HOMECELEBRATE = 125,
    RUNNER_SEQ_STANCE = 140,
    RUNNER_SEQ_FALL = 149, // 149..151
    RUNNER_SEQ_FIELDRUN2 = 156,
    RUNNER_SEQ_FIELDRUN1 = 157,
    RUNNER_SEQ_WALKOFF = 214,
};

// ---------------------------------------------------------------------------------------
// The mover (mover.cpp)

int RUNNER_NearBase(const int32_t *point, int base);
const int32_t *RUNNER_BasePoint(int base); // base point 0..4 (null otherwise)
GAME_Actor *RUNNER_NearestFielder(const int32_t *point, int computerOnly);
int32_t RUNNER_SpeedFromRating(int r);
int32_t RUNNER_RunSpeed(GAME_Actor *actor);
void RUNNER_SetSpeedClass(GAME_Actor *actor);
void RUNNER_SendToPoint(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base);
void RUNNER_SendFielderTo(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base);
void RUNNER_WalkTo(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base,
                   int sequence, int32_t rate);
void RUNNER_SetAdvance(GAME_Actor *actor, int ticks);
int32_t RUNNER_TimeToReach(GAME_Actor *actor, const int32_t *point);
int32_t RUNNER_ThrowTime(const GAME_Actor *actor, const int32_t *point);
void RUNNER_PitcherBaseTimes();
extern uint8_t RUNNER_pitcherBaseTimes[4];
void RUNNER_Tick(GAME_Actor *actor);
void RUNNER_FielderArrives(GAME_Actor *actor);
void RUNNER_ResetActor(GAME_Actor *actor);
void RUNNER_ResetAll();
void RUNNER_ClearHold();
void RUNNER_ClearHoldEvent(struct ANIM_Part *part);
void RUNNER_SetStartDelays();
void RUNNER_ClearPlayList();
void RUNNER_AddToPlayList(const GAME_Actor *fielder, const GAME_Actor *runner, int part);
int RUNNER_MarkHomeCollision(GAME_Actor *runner);
void RUNNER_TagCheck();
void RUNNER_TagResult(GAME_Actor *runner, int out);
void RUNNER_TagOnArrival(GAME_Actor *runner);
void RUNNER_ForceAtBase();
int RUNNER_CollisionChance(const GAME_Actor *runner, const GAME_Actor *fielder);
void RUNNER_Collision(GAME_Actor *runner, GAME_Actor *fielder);
void RUNNER_Fall(GAME_Actor *actor, int sequence);
int RUNNER_FaceForTag(GAME_Actor *runner);
void RUNNER_CelebrationStart(int side);
int RUNNER_CelebrationStep();

// The play list: nine 16-bit entries in the game state from byte 167.
enum : int { RUNNER_PLAYLIST = 167, RUNNER_PLAYENTRIES = 9 };

// Ratings of an actor as the running code reads them (0..99); 0 for an actor without one.
int RUNNER_Rating(const GAME_Actor *actor, int id);
int RUNNER_Scaled(const GAME_Actor *actor, int id); // x 255 / 99
bool RUNNER_IsBatting(const GAME_Actor *actor);     // a member of the side at bat
int RUNNER_FieldingSlotOf(const GAME_Actor *actor); // 0..9 within his side's ten

// ---------------------------------------------------------------------------------------
// Bookkeeping (runner.cpp)

GAME_Actor *RUNNER_Slot(int k);              // the runner in slot k 0..3, null when empty
int RUNNER_SlotOf(const GAME_Actor *runner); // 0..3, -1 when he is in no slot
GAME_Actor *RUNNER_FindOnBase(int base);
GAME_Actor *RUNNER_StandingOn(int base);
int RUNNER_SafeOnBase(const GAME_Actor *runner);
GAME_Actor *RUNNER_FindHeadingTo(int base);
GAME_Actor *RUNNER_HeadingNotSafe(int base);
GAME_Actor *RUNNER_NearestLoose(const int32_t *point, int outDistance);
GAME_Actor *RUNNER_ForcedTo(int base);
int RUNNER_AnyOnBase();
int RUNNER_AnyAway();
int RUNNER_BasesLoaded();
int RUNNER_BatterToFirst();
int RUNNER_AnyUnsettled();
int RUNNER_CountForced();
GAME_Actor *RUNNER_SameBaseAhead(const GAME_Actor *runner);
int RUNNER_HolderBase();

void RUNNER_SetForces();
void RUNNER_ClearPlayFlags();
void RUNNER_TagUpAll();
void RUNNER_Out(GAME_Actor *player);
void RUNNER_Advance(GAME_Actor *runner, int from, int to, int mode);
void RUNNER_SendOn(GAME_Actor *runner, int to, int mode);
void RUNNER_ReachBase(GAME_Actor *runner);
void RUNNER_HomeArrival(GAME_Actor *runner);
void RUNNER_ScoreRuns();
int RUNNER_TrotAll();
int RUNNER_SettleAfterPlay();
int RUNNER_ClearOuts(int now);
void RUNNER_ForceOnWalk();
int RUNNER_AllSettledOnBases();
void RUNNER_RebuildSlots();
void RUNNER_ClearWork();
void RUNNER_ChainBaseStance(GAME_Actor *runner, int base);
void RUNNER_SnapToBase(struct ANIM_Part *part);
int RUNNER_Evaluate(); // the runner evaluation of a fielding turn
// Calls of RUNNER_Out since the game began (0 at each game reset), for the tools.
extern int32_t RUNNER_outCalls;
extern GAME_Actor *RUNNER_lastOut; // the last player put out

// ---------------------------------------------------------------------------------------
// Control per tick (runnerctl.cpp)

// A runner the computer runs, caught between two bases while the fielders hold the ball or
// throw it among themselves, turns back at most this many times in a pitch; then he runs on
// to the base he is heading for. The turns are counted in his actor's spare byte
// RUNNER_SP_TURNS (the fielding keeps bytes 0-2).
constexpr int RUNNER_RUNDOWNTURNS = 3;
enum : int { RUNNER_SP_TURNS = 3 };

// One runner slot's decision and the times the analysis computed for him.
struct RUNNER_Decision {
    int8_t code;     // 0 none, 1 stop, 2 advance, 3 return, 4 keep running, 5 lead on, 6 back
    int8_t subMode;  // the manner of carrying it out, 0..3
    int8_t required; // repeats needed before it is applied
    int8_t previous; // last tick's code
    int16_t repeats; // ticks in a row with the same code, less one
    int16_t nextTime, backTime, legTime, gap;
};
struct RUNNER_Work {
    RUNNER_Decision slot[4];
    int16_t ballPart[5], ballFull[5]; // fielder's part and full ball time by base 0..4
    int8_t claims[5];                 // the runner slot to end up on each base, -1 none
    uint8_t allBack;                  // nobody can take a base and everybody can get back
    uint8_t flyMark;                  // the fly may still be caught
    int32_t tickCounter;
    // the human command area
    uint8_t baseCommand[5]; // bases 1..4: 1 advance to it, 2 return from it
    uint8_t allCommand;     // 1 advance all, 2 return all
    uint8_t newPress, slideRequest, diveRequest;
};
extern RUNNER_Work RUNNER_work;
int RUNNER_Table(int table, int choice); // threshold T1..T19 by choice 0..2
int RUNNER_ChoiceOf(const GAME_Actor *runner, int lead);

void RUNNER_Control();
void RUNNER_Analyse();
void RUNNER_BallTimes(int16_t *part, int16_t *full);
void RUNNER_LeadStep(GAME_Actor *runner);
void RUNNER_StepBack(GAME_Actor *runner);
void RUNNER_FirstLead(GAME_Actor *runner);
void RUNNER_LeadFurther(GAME_Actor *runner);
void RUNNER_LeadBack(GAME_Actor *runner);
void RUNNER_Steal(GAME_Actor *runner);
int RUNNER_Brake(GAME_Actor *runner);
void RUNNER_Slide(GAME_Actor *runner);
void RUNNER_DiveHeadFirst(GAME_Actor *runner);
void RUNNER_SlideBack(GAME_Actor *runner);
void RUNNER_ChooseSlide(GAME_Actor *runner, int slideAllowance, int diveAllowance);
void RUNNER_SlideTagCheck();
void RUNNER_DeliveryGo();
void RUNNER_PickoffReaction();
void RUNNER_PlayReaction();
void RUNNER_SetGoFlags(int base);
void RUNNER_ClearGoFlags(int base);
void RUNNER_ClearHitAndRunOrders();
int RUNNER_ReturnAfterPlay();
int RUNNER_FirstGoOrder(int *base);
void RUNNER_RundownRemark(GAME_Actor *runner);
int32_t RUNNER_PathProgress(const GAME_Actor *runner);
void RUNNER_Decide(int k, int code, int subMode, int required);
// The batter-runner near first with the ball loose takes the turn for second when he can
// make it; 1 when he did.
int RUNNER_RoundFirst(GAME_Actor *runner);
// A runner running from first to second or from second to third, near that base with the
// ball being fielded, takes the turn for the next one when he can make it; 1 when he did.
int RUNNER_RoundBase(GAME_Actor *runner);
void RUNNER_ApplyDecisions();
void RUNNER_PassingRule();
