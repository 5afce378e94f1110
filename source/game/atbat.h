// The pitcher before the pitch leaves his hand: his pitch types and how well he throws
// them, the computer's and the human's choice of pitch and target zone, the pitch clock,
// the start of the delivery, and at the release the pitch's speed and its scatter around
// the chosen spot. Also the pitchers between pitches.
#pragma once

#include <cstdint>

struct GAME_Actor;
struct ANIM_Part;
#include "gameblock.h"
#include "playerdb.h"

// Pitch types, the value of the game-state pitch byte.
enum : int {
    ATBAT_FASTBALL = 0,
    ATBAT_CHANGEUP = 2,
    ATBAT_SINKER = 3,
    ATBAT_KNUCKLEBALL = 4,
    ATBAT_SLIDER = 5,
    ATBAT_CURVE = 6,
    ATBAT_SCREWBALL = 7,
    ATBAT_SPLITFINGER = 8,
    ATBAT_PITCHOUT = 9,
    ATBAT_NOPITCH = 13,
    ATBAT_RATEDTYPES = 9,  // types 0..8 carry a rating of their own
    ATBAT_EMPTYSLOT = 821, // the player number of an empty roster slot
    ATBAT_LISTLENGTH = 4,  // pitch types a pitcher offers at most
    ATBAT_ZONES = 17,      // 0..7 strike-zone edges, 8 the centre, 9..16 balls
    ATBAT_FULLWARM = 7,    // arm warmth from which the arm is fully warm
};

// The pitcher's phase word (his actor's swing-flags word).
enum : uint32_t {
    ATBAT_PHASE_IDLE = 0,
    ATBAT_PHASE_SETUP = 1,    // set-up motion started
    ATBAT_PHASE_CHOOSE = 2,   // set-up done, the pitch may be chosen
    ATBAT_PHASE_DELIVERY = 4, // delivery motion started
    ATBAT_PHASE_SET = 8,      // he has come set and may release
    ATBAT_PHASE_COMMITTED = 16,
    ATBAT_PHASE_PICKOFF = 32,
    ATBAT_PHASE_LOADING = 65536, // his motion bank is being loaded
};

// Strategy record defensive calls read here.
enum : int {
    ATBAT_CALL_PITCHOUT = 5,
    ATBAT_CALL_AROUND = 6,
    ATBAT_CALL_WALK = 7,
    ATBAT_CALL_MANAGER = 8
};

// Conditions of the pitcher's controls.
enum : int {
    ATBAT_COND_SELECT = 0x3A,  // a pitch-selection button
    ATBAT_COND_DELIVER = 0x3B, // the delivery word
    ATBAT_COND_STRIKE = 0x3C,  // the strike-zone word
    ATBAT_COND_PICKOFF = 0x3D, // the pickoff button with a base
};

// The at-bat globals: one set for the game.
inline uint8_t &ATBAT_pitchZone = GAME_block.atbat.pitchZone;
inline int32_t &ATBAT_speedFraction =
    GAME_block.atbat.speedFraction; // 16.16; -1 not set yet, 0..1, 1.2 an over-thrown pitch
inline uint16_t &ATBAT_heldTicks = GAME_block.atbat.heldTicks;
inline uint16_t &ATBAT_totalTicks = GAME_block.atbat.totalTicks;
inline int32_t &ATBAT_pitchMph = GAME_block.atbat.pitchMph;
inline int32_t &ATBAT_pitchSpeed =
    GAME_block.atbat.pitchSpeed; // launch speed value of the pitch, at least 1
inline int16_t (&ATBAT_aimOffset)[2] =
    GAME_block.atbat.aimOffset; // lateral and vertical, 1/16 foot
inline int32_t &ATBAT_clockShort = GAME_block.atbat.clockShort;
inline int32_t &ATBAT_clockLong = GAME_block.atbat.clockLong;
inline int32_t (&ATBAT_expectedSpeed)[2] = GAME_block.atbat.expectedSpeed; // per fielding side, mph
inline int32_t &ATBAT_energyFraction =
    GAME_block.atbat.energyFraction; // 16-bit fraction below the energy byte
// Per side, one flag word per pitcher slot: bit 0 save candidate, bit 1 marked at the
// game's end, bit 2 a save needing three outs, bit 3 a save needing nine.
inline uint32_t (&ATBAT_pitcherFlags)[2][GAME_PITCHERSLOTS] = GAME_block.atbat.pitcherFlags;

// 16.16 product rounded to nearest.
inline int32_t ATBAT_Mul(int32_t a, int32_t b) { return int32_t((int64_t(a) * b + 0x8000) >> 16); }

// Ratings. A side is 0 or 1, a slot the roster slot 0..24 (only slots 0..17 hold a
// pitcher record; the others rate every pitch 0).
int ATBAT_PitchRating(int side, int slot, int type);    // 0..255
int ATBAT_PitchRatingRaw(int side, int slot, int type); // 0..99
// One rating field of a pitcher record, 0..99; type 9..12 read the fastball.
int ATBAT_RatingField(const PLAYERDB_PitcherRatings *record, int type);
// The speed-range fields A (fraction 0) and B (fraction 1) of a type in a record.
void ATBAT_SpeedFields(const PLAYERDB_PitcherRatings *record, int type, int *a, int *b);
// Types 0..8 the current pitcher throws, at most four, in order. A pitcher who rates no
// type at all still offers the fastball.
int ATBAT_ListPitchTypes(int list[ATBAT_LISTLENGTH]);
int ATBAT_PitcherHasPitch(int type);
// Writes a type's rating and its speed-range fields A and B into a record (types 0..8).
void ATBAT_SetTypeFields(PLAYERDB_PitcherRatings *record, int type, int rating, int a, int b);
void ATBAT_SubtractPitcherEnergy(PLAYERDB_PitcherRatings *record, int32_t amount);

// The current pitcher, his record (null when his slot holds none) and his side.
GAME_Actor *ATBAT_Pitcher();
PLAYERDB_PitcherRatings *ATBAT_PitcherRecord();
int ATBAT_PitcherIsHuman();

// Delivery motions and their starters.
int ATBAT_WindupMotion();
int ATBAT_StretchMotion();
void ATBAT_StartStretchSetup();
void ATBAT_StartWindupSetup();
void ATBAT_StartStretchDelivery();
void ATBAT_StartWindupDelivery();
void ATBAT_WindupFidget();
void ATBAT_StretchFidget();

// The pitch clock and the per-pitch choice.
void ATBAT_SetPitchTiming(int mode);
int ATBAT_PitchClockExpired();
void ATBAT_ResetPitchChoice();
void ATBAT_CountSteerTicks();
extern int32_t ATBAT_steerCountCalls; // ticks counted since the game began
void ATBAT_ComputerPitchChoice();
int ATBAT_SelectPitch();
int ATBAT_HumanPitchZone();
int ATBAT_PitcherDecision();

// Speed and spot.
int32_t ATBAT_PitcherEffectiveness();
void ATBAT_PitchSpeedRange(int *a, int *b);
void ATBAT_SetPitchSpeedAndSpot();
void ATBAT_UpdateExpectedSpeed(int mph, int side);
int32_t ATBAT_ExpectedSpeed(int side);

// Between pitches.
void ATBAT_ResetPitchers(); // the per-game reset of the pitchers
void ATBAT_ResetPitcher(GAME_Actor *actor);

// Look targets (headturn.cpp). Kinds: 0 catcher, 1 pitcher, 2..8 the fielding side's
// roles, 9 batter, 11 straight ahead (10 and anything above 17 become 11), 12 the ball,
// 13..16 base points 1..4, 17 a fixed point.
void ATBAT_SetLookTarget(GAME_Actor *actor, int kind);
void ATBAT_SetPartLookTarget(ANIM_Part *part, int kind); // the same for an umpire's part
// Turns the head of a part toward a point: at most 455 units (8192 a turn) a frame, the
// tilt held to the neck's range; the pose's neck entries take the yaw and the tilt.
void ATBAT_AimHead(ANIM_Part *part, const int32_t *point);
// Installs the head-aim hook of the animation step (the kind applied again, then the aim).
void ATBAT_InstallHeadHook();
int32_t ATBAT_WrapAngle(int32_t a);            // into -4095..4096, 8192 a turn
int32_t ATBAT_AngleDiff(int32_t a, int32_t b); // the signed shortest turn from a to b

// The derby pitcher rates every pitch value x 256 / 659 and throws each type at one speed.
void ATBAT_SetDerbyPitcher(int value);
// The port (low 4 bits of the port word) of the controller of the derby's batter, else 0.
int ATBAT_BatterController();
