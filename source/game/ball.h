// The ball: launches, flight and bounce physics, and the rules of each tick. The record is
// BALL_state in the game block (gameblock.h); the rest of a flight (the predicted path, the
// pitch steering, the wind) is BALL_work beside it.
//
// World units are 1/16 foot, home plate at the origin, y up; fair ground is x <= 0, z >= 0.
// The game ticks 60 times a second and every speed is per tick. Fine positions, velocities,
// spins and axes are 16.16 and every product is the rounded fixmul.
#pragma once

#include <cstdint>

struct BALL_Knuckle;

enum : int32_t {
    BALL_GRAVITY = -512 * 65536 / 3600, // 16.16 per tick per tick: -32 ft/s^2
    BALL_WINDSCALE = 5898,              // wind speed to units per tick
    BALL_SPINFORCE = 10000,             // the spin's curve factor
    BALL_SPINDECAY = 63963,             // 0.976 per air step
    BALL_BOUNCELIMIT = 4096,            // vertical speed between bouncing and rolling
    BALL_STOPSPEED = 16384,             // horizontal speeds under this in x and z stop
    BALL_WALLKEEP = 26214,              // 0.4 of the speed kept off a wall
    BALL_GROUNDLEVEL = 128,             // 16.16 height a prediction calls the ground
    BALL_PATHLENGTH = 180,              // entries of the predicted path
    BALL_PATHSTEPS = 90,                // most path steps a tick
    BALL_PREDICTCAP = 2000,             // most steps of any prediction
    BALL_THROWCAP = 2184,               // 12 degrees, 65536 a turn
};

// Flags of a contact step.
enum : int { BALL_HITWALL = 1, BALL_OVERWALL = 2, BALL_GROUND = 0x80 };
// Flight kinds.
enum : uint8_t { BALL_LOOSE = 0, BALL_BATTED = 1, BALL_PITCHED = 2 };

// The live bounce and drag values of the stadium: restitution, bounce friction, rolling
// friction, drag (the day drag replaced by the night drag under a night sky), and the
// night drag, all 16.16.
enum : int { BALL_RESTITUTION, BALL_BOUNCEFRICTION, BALL_ROLLFRICTION, BALL_DRAG, BALL_NIGHTDRAG };
extern int32_t BALL_surface[5];
enum : int { BALL_SURFACEROWS = 36 };
extern const int32_t BALL_surfaceTable[BALL_SURFACEROWS][5];
extern const int32_t BALL_skillScale[4];
// The pitch spin table by pitch type 0..8: axis x, y, z, spin at rating 0 and at 255.
extern const int32_t BALL_pitchSpinTable[9][5];

// ---------------------------------------------------------------------------------------
// Launches and placing.

void BALL_LoadSurface(); // the stadium's bounce and drag values
void BALL_GiveTo(int32_t actor);
void BALL_Stop(); // the ball comes to rest
void BALL_StopWithCue(int loud);
int32_t BALL_ThrowRange(int32_t speed);
// The throw solver: horizontal distance, rise and speed (whole units per tick) to 16.16
// horizontal and vertical speeds; ticks, negative when capped at 12 degrees.
int32_t BALL_SolveArc(int32_t distance, int32_t rise, int32_t speed, int32_t *horizontal,
                      int32_t *vertical);
// Gravity alone to within 96 units of the target: 1 low or on the bounce, 2 short, 3 in the
// air.
int BALL_ThrowReach(const int32_t *target, int32_t extra, int32_t *ticks);
void BALL_ThrowTo(const int32_t *from, const int32_t *to, int32_t speed, int kind);
void BALL_LaunchHit(const int32_t *contact, int32_t speed, int32_t spray, int32_t elevation);
// When set, called at the end of every BALL_LaunchHit (a tool that reads a run of games).
extern void (*BALL_hitWatcher)();
void BALL_ThrowAstray(const int32_t *from, int32_t speed, int32_t direction);
void BALL_QueueThrow(const int32_t *from, const int32_t *to, int kind, int32_t speed,
                     int32_t delay);
void BALL_Deflect();
void BALL_DeflectRandom();
void BALL_PlaceAt(const int32_t *point, int inFlight);
void BALL_SetPitchSpin(int type);
// The spin and wobble of a pitch type from a rating 0..255, the pitcher's effectiveness
// (16.16) and his hand.
void BALL_SetPitchSpinFrom(int type, int rating, int32_t effectiveness, int lefty);
void BALL_LaunchPitch(const int32_t *release, int32_t *target);
// The aim and launch of a pitch already placed at the release point with its spin set:
// speed in whole units per tick; target is corrected in place.
void BALL_AimPitch(const int32_t *release, int32_t *target, int32_t speed);

// ---------------------------------------------------------------------------------------
// Flight.

void BALL_AirStep(int32_t *velocity, int32_t *spin, const int32_t *axis, BALL_Knuckle *knuckle,
                  int air);
int BALL_PhysicsStep(int32_t *position, int32_t *velocity, int32_t *spin, int walls);
int32_t BALL_PlateCrossing(int32_t *out);
void BALL_UpdateLandingPoint();
int32_t BALL_TicksToReach(const int32_t *target, int32_t *out);
int32_t BALL_PredictLanding();
void BALL_ResetPath();
void BALL_ExtendPath();
void BALL_PredictAfter(int32_t *out, int32_t ticks);
// The speed word: the velocity's length in whole units per tick, rounded and held to
// 0..32767.
void BALL_UpdateSpeed();

// ---------------------------------------------------------------------------------------
// The rules per tick.

void BALL_PitchedTick(); // one tick of a pitch in flight
void BALL_HitsBatter();  // pitch steering and the hit-by-pitch test
void BALL_BattedTick();  // one tick of any other flight

// The plate frame: across and toward the pitcher, whole units.
int32_t BALL_PlateAcross(int32_t x, int32_t z);
int32_t BALL_PlateDepth(int32_t x, int32_t z);
// The hit-by-pitch call for a planar distance d to the batter's body: 1 hit, 2 brushed, 0 not
// (draws a number only for 12 <= d < 24).
int BALL_HitByPitchCall(int32_t d);

// Planar length of (dx, dz), exact to the unit below.
int32_t BALL_Planar(int64_t dx, int64_t dz);
