// The batter: the hitting box, swing decisions, timing and contact, the hit, and his
// actions in and around the box.
#pragma once

#include <cstdint>

struct GAME_Actor;

// Swing kinds (game-state byte 186).
enum : int { BATTER_NOSWING = 0, BATTER_CONTACT = 1, BATTER_POWER = 2, BATTER_BUNT = 3 };

// Kinds of ball in play (game-state byte 247).
enum : int {
    BATTER_FLY = 1,
    BATTER_LINER = 2,
    BATTER_GROUNDER = 3,
    BATTER_POPUP = 4,
    BATTER_BUNTED = 5
};

// The batter's swing flags (his actor's swing-flags word), one state at a time.
enum : uint32_t {
    BATTER_STANCE = 0x0001,
    BATTER_SQUARED = 0x0002,
    BATTER_PULLBACK = 0x0004,
    BATTER_SWINGING = 0x0008,
    BATTER_TAKE = 0x0010,
    BATTER_VARIANT = 0x0020,
    BATTER_STEPOUT = 0x0040,
    BATTER_HIT = 0x0100,
    BATTER_HOLD = 0x1000,
    BATTER_LOOKING = 0x2000,
    BATTER_FLINCH = 0x4000,
    BATTER_STRUCKOUT = 0x20000,
    BATTER_READY = BATTER_STANCE | BATTER_HOLD | BATTER_FLINCH,
    BATTER_INSWING = BATTER_SQUARED | BATTER_PULLBACK | BATTER_SWINGING | BATTER_TAKE,
};

// Game-state bytes of the swing.
enum : int {
    BATTER_KINDBYTE = 186,
    BATTER_COUNTER = 187, // ticks since the swing began
    BATTER_BEGUN = 188,
    BATTER_PHASEBYTE = 219,
    BATTER_LEAD = 221, // the computer batter's decision lead, ticks
    BATTER_TAKEBIAS = 231,
    BATTER_WASHIT = 242,
    BATTER_OTHERSIDE = 254,
    BATTER_ARRIVAL = 153, // 16.16: where the pitch is against the hitting box
    BATTER_THROUGHZONE = 146,
    BATTER_BOXTOP = 147, // 147..152: top, bottom, left, right, front, back (signed bytes)
};

constexpr int32_t BATTER_NONE16 = 999 << 16;  // "no value" of the swing progress and timing
constexpr int32_t BATTER_DRAW16 = -900 << 16; // asks BATTER_RandomBetween to draw its own t

// The contact values left by the swing for the hit.
struct BATTER_Contact {
    int32_t timing;     // 16.16 -1..1; positive early, negative late
    int32_t lateralAim; // 16.16 -1..1
    int32_t batFraction;
    int32_t heightFraction;
    int32_t arrivalFraction;
    uint8_t lateStrike; // the late decision on a passed pitch was taken
    uint8_t decided;    // the computer batter has decided on this pitch (BATTER_NewPitch clears)
    uint8_t missed;     // the swing under way has missed the ball (BATTER_NewPitch clears)
};
extern BATTER_Contact BATTER_contact;
// The batter's movement within the box, whole units; the pitch's arrival reads them.
extern int16_t BATTER_lateralShift, BATTER_depthShift, BATTER_heightShift;
// Pitches through the zone or level with the plate the batter has reacted to.
extern int32_t BATTER_pitchPassedCalls;

// Interpolation in 16.16. Lerp16: a + t (b - a), t clamped to 0..1. InvLerp16: (x - a) /
// (b - a) clamped to 0..1. MapSigned: with a <= b, c + t (b - c) above 0 and c + t (c - a)
// below. SignedFraction: its inverse.
int32_t BATTER_Lerp16(int32_t t, int32_t a, int32_t b);
int32_t BATTER_InvLerp16(int32_t x, int32_t a, int32_t b);
int32_t BATTER_MapSigned(int32_t t, int32_t a, int32_t b, int32_t c);
int32_t BATTER_SignedFraction(int32_t x, int32_t a, int32_t b, int32_t c);

// The current batter (null for none) and his packed ratings' level of a field.
GAME_Actor *BATTER_Batter();
int BATTER_RatingLevel(int attribute); // field x 255 / 99 / 32, then the momentum boost

// The swing.
void BATTER_SetHittingBox();
void BATTER_ClearShifts();
void BATTER_ResetSwingBytes();
int BATTER_IsSettled();
int BATTER_MomentumLevel(int level);
int32_t BATTER_PerceivedSpeed(int level, int32_t depthSpeed);
int32_t BATTER_SwingProgress(int tick);
int32_t BATTER_ContactTiming();
int32_t BATTER_AimLateral();
int BATTER_EvaluateContact();
// The chance (out of 32768) that a swing meeting the ball with this timing misses it: a
// person's (and any derby batter's) only for a timing error beyond the free band, a computer
// batter's also for a ball outside the zone, less for a better contact hitter.
int BATTER_MissChance(int32_t timing);
// The kinds of ball in play, from the levels P', Q', R': each sets the kind, scales the spin,
// draws the elevation (returned) and the speed for it.
int32_t BATTER_FlyBall(int p, int q, int r, int32_t *speed);
int32_t BATTER_LineDrive(int p, int q, int r, int32_t *speed);
int32_t BATTER_GroundBall(int p, int q, int r, int32_t *speed);
int32_t BATTER_PopUp(int p, int q, int r, int32_t *speed);
int32_t BATTER_Bunt(int p, int q, int r, int32_t *speed);
// The chance (out of 32768) that contact with this timing and lateral aim is fouled off: a
// person's swing only for a timing error beyond the free band of the miss chance.
int BATTER_FoulChance(int32_t timing, int32_t lateralAim);
// A pitch leaves the hand: the computer batter has still to decide on it.
void BATTER_NewPitch();
int BATTER_SwingDecision();
void BATTER_MoveInBox();
int BATTER_Update();

// The hit.
void BATTER_SetHitSpin();
void BATTER_HitOutcome(int32_t *speed, int32_t *spray, int32_t *elevation);
// The sidespin's turn for the hit's spray: a ball pulled past the middle of the field
// hooks toward the pull-side foul line, one hit the other way slices toward the other line.
void BATTER_HookTowardLine(int32_t spray);
void BATTER_LaunchHit(const int32_t point[3]);
int32_t BATTER_RandomBetween(int32_t low, int32_t centre, int32_t high, int32_t t);
int BATTER_SpreadDraw(int n);
int32_t BATTER_LaunchSpeed(int p, int q);
int32_t BATTER_SpeedForElevation(int p, int q, int r, int32_t elevation);
int32_t BATTER_SprayAngle();
// The stored name of the player whose power swing always carries (data/players names him).
extern const char BATTER_slugger[];

// Actions: 0 stance, 1 square to bunt, 2 pull the bunt back, 3 swing of kind argument,
// 4 take of kind argument, 6 step out, 7 stance variant, 12 hold, 13 look around, 17 the
// strikeout reaction; the others have no effect.
void BATTER_SetAction(int action, int argument);
void BATTER_CheckSwing();
int BATTER_StanceIndex(int attribute); // from the stance attribute; out of range reads entry 0
void BATTER_EnterBox();
// The box point of the batting side in use (a corner of the field points).
const int32_t *BATTER_BoxPoint();
// 0: back to the stance from the hold; 5: leave the box for the dugout (the derby's exit).
void BATTER_Command(int code);
int BATTER_AfterPitch();
void BATTER_PitchReaction();
void BATTER_PitchPassed();
int BATTER_MaybeLookAround();
int BATTER_SituationBits();
