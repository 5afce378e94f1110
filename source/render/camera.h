// The game cameras: the camera definitions read from the camera files and evaluated into a
// view, the director that picks a definition every frame (the side views, the automatic
// switch between the pitch, the ball in play and the cuts between plays, named shots, zone,
// row and batter cameras, replay cameras, the fly-in), and the live view with its cubic
// blends and the two free cameras.
//
// Angles are 16-bit (65,536 a turn), positions world units (1/16 foot), 16.16 values have
// 0x10000 = 1.0.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Views and blends.

// The view the renderer draws from: yaw, pitch, position, horizontal and vertical view
// angles, then the end rates of yaw, pitch, x, y and z of a blend that ends in this view.
struct CAMERA_View {
    int32_t yaw, pitch, x, y, z, horizontalAngle, verticalAngle;
    int32_t yawRate = 0, pitchRate = 0, xRate = 0, yRate = 0, zRate = 0;
};
static_assert(sizeof(CAMERA_View) == 48);

constexpr int32_t CAMERA_HANGLE = 5461; // the default view angles
constexpr int32_t CAMERA_VANGLE = 4187;

extern CAMERA_View CAMERA_live;        // the drawn view
extern CAMERA_View CAMERA_blendTarget; // where a running blend ends; the live view when none

void CAMERA_ResetView();
void CAMERA_SetView(const CAMERA_View *view);
void CAMERA_SetLiveView(const CAMERA_View *view);
void CAMERA_SetLivePosition(const CAMERA_View *view);
void CAMERA_SetLiveAngles(const CAMERA_View *view);
// Starts or retargets a blend; the live-to-target distance (the last one when nothing
// changed).
int32_t CAMERA_BlendTo(const CAMERA_View *view, int passThrough = 0);
// clock += step x 256; the clock, or 0x10000 once the blend has ended (or none ran).
int32_t CAMERA_AdvanceBlend(int32_t step);
// Per-channel flags (0 = leave the channel): null blends the whole group, -1 keeps the
// mask in use. Position channels x, y, z; angle channels yaw, pitch.
extern const uint8_t CAMERA_MASK_KEEP[];
void CAMERA_SetBlendMasks(const uint8_t *positionMask, const uint8_t *angleMask);
int CAMERA_IsBlending();
int CAMERA_GetBlendClock(); // 0..65536, -1 when no blend runs

// The two-subject tracker of look mode 3: subjects (0 none) and its aim from a position.
void CAMERA_SetTrackerSubjects(int first, int second);
void CAMERA_TrackSubjects(const int32_t *from, int32_t *yaw, int32_t *pitch, int limited,
                          int ticks);

void CAMERA_RunManualCamera();
void CAMERA_RunKeyboardCamera();
void CAMERA_ResetManualCamera();

// ---------------------------------------------------------------------------------------
// Definitions and camera files.

constexpr int CAMERA_MAXDEFS = 100;
constexpr int CAMERA_DEFSIZE = 288;
constexpr int CAMERA_PHASEWORDS = 108;
constexpr int CAMERA_FLYINSIZE = 492;
constexpr int CAMERA_FLYINVIEWS = 10;
constexpr int CAMERA_STADIUMS = 33;
constexpr int CAMERA_SUBJECTS = 27;

// Follow codes of a channel.
enum : int32_t {
    CAMERA_FOLLOW_JUMP = 0,
    CAMERA_FOLLOW_SPRING = 1,
    CAMERA_FOLLOW_LIMITED = 2,
    CAMERA_FOLLOW_SPRINGCUT = 3,  // spring, but a cut jumps
    CAMERA_FOLLOW_LIMITEDCUT = 4, // limited, but a cut jumps
};
constexpr int32_t CAMERA_JUMPSPEED = 1000 << 16; // min/max speed +-1000.0: no limit (jump)
constexpr int32_t CAMERA_FREEACCEL = 100 << 16;  // min/max acceleration +-100.0: no limit

struct CAMERA_Def {
    int32_t param[3];         // 0: position parameter p for x, y, z
    int32_t factor[3];        // 12: position factor k (16.16)
    int32_t reference[3];     // 24: reference point R
    int32_t subject;          // 36: position subject
    int32_t positionMode[3];  // 40: 0..9
    int32_t lookSubject;      // 52: primary look subject P
    int32_t lookSubject2;     // 56: secondary look subject Q
    int32_t lookPoint[3];     // 60: look point or offset; framing: minimum width, -, distance
    int32_t yawParam;         // 72
    int32_t pitchParam;       // 76
    int32_t yawMode;          // 80: 0..12
    int32_t pitchMode;        // 84
    int32_t holdPosition;     // 88
    int32_t holdAngles;       // 92
    int32_t blendSpeed;       // 96: 16.16, -1 leaves the director's unchanged
    int32_t minAccel[3];      // 100: 16.16 per tick
    int32_t maxAccel[3];      // 112
    int32_t minSpeed[3];      // 124: 16.16 per tick
    int32_t maxSpeed[3];      // 136
    int32_t minX;             // 148
    int32_t minY;             // 152
    int32_t cornerZ;          // 156
    int32_t cornerX;          // 160
    int32_t maxY;             // 164
    int32_t maxZ;             // 168
    int32_t minAngleAccel[2]; // 172: yaw, pitch
    int32_t maxAngleAccel[2]; // 180
    int32_t minAngleSpeed[2]; // 188
    int32_t maxAngleSpeed[2]; // 196
    int32_t rangeStart[2];    // 204: yaw, pitch
    int32_t rangeEnd[2];      // 212
    int32_t cornerRadius;     // 220
    int32_t cornerDepth;      // 224
    int32_t follow[3];        // 228: follow codes for x, y, z
    int32_t angleFollow[2];   // 240: for yaw, pitch
    int32_t unused;           // 248
    int32_t zoom;             // 252: 16.16
    char name[32];            // 256: zero-terminated
};
static_assert(sizeof(CAMERA_Def) == CAMERA_DEFSIZE);
static_assert(offsetof(CAMERA_Def, subject) == 36 && offsetof(CAMERA_Def, lookSubject) == 52);
static_assert(offsetof(CAMERA_Def, yawParam) == 72 && offsetof(CAMERA_Def, blendSpeed) == 96);
static_assert(offsetof(CAMERA_Def, minX) == 148 && offsetof(CAMERA_Def, maxZ) == 168);
static_assert(offsetof(CAMERA_Def, rangeStart) == 204 && offsetof(CAMERA_Def, cornerDepth) == 224);
static_assert(offsetof(CAMERA_Def, follow) == 228 && offsetof(CAMERA_Def, zoom) == 252);
static_assert(offsetof(CAMERA_Def, name) == 256);

// The phase table's words.
enum : int {
    CAMERA_PHASE_CUTCOUNT = 43,
    CAMERA_PHASE_CUTS = 44,
    CAMERA_PHASE_ROWCOUNT = 76,
    CAMERA_PHASE_ROWS = 77,
};
struct CAMERA_PhaseTable {
    int32_t word[CAMERA_PHASEWORDS];
};
static_assert(sizeof(CAMERA_PhaseTable) == 432);

struct CAMERA_FlyIn {
    int32_t count;    // views, at most 10
    int32_t speed;    // blend speed, 16.16
    int32_t zoom;     // 16.16
    CAMERA_View view[CAMERA_FLYINVIEWS];
};
static_assert(sizeof(CAMERA_FlyIn) == CAMERA_FLYINSIZE);
static_assert(offsetof(CAMERA_FlyIn, view) == 12);

extern CAMERA_Def *CAMERA_defTable[CAMERA_MAXDEFS + 1]; // ended by a null entry
extern int CAMERA_defCount;
extern CAMERA_PhaseTable CAMERA_phaseTable;
extern CAMERA_FlyIn CAMERA_flyIn;

// The camera files of the game or of the Home Run Derby.
const char *CAMERA_DefFileName(int derby);
const char *CAMERA_PhaseFileName(int derby);
// Loading from memory, for the loader and the data builder's read-back: the definitions
// (the first record skipped, at most 100 kept, a partial record dropped with a message),
// the phase table (432 bytes), one stadium's fly-in from the whole fly-in file. 0 on
// failure with CAMERA_loadError set.
int CAMERA_SetDefinitions(const void *bytes, int32_t size);
int CAMERA_SetPhaseTable(const void *bytes, int32_t size);
int CAMERA_SetFlyIn(const void *bytes, int32_t size, int stadium);
extern char CAMERA_loadError[160];

int CAMERA_LoadFiles();
int CAMERA_LoadDefinitions();
void CAMERA_FreeDefinitions();
int CAMERA_FindDefinition(const char *name);
const CAMERA_Def *CAMERA_Definition(int number); // definition 0 for a number outside the table
void CAMERA_RunDefinition(int definition, int ticks);
// The subject's point (0 for none or an actor entry without actor), copied to out.
int CAMERA_GetSubjectPosition(int subject, int32_t *out);
// The subjects the camera keeps itself: the ball's ground point (21), the statistics
// camera's actor (23) and the celebration point (25).
extern int32_t CAMERA_groundPoint[3];
extern int32_t CAMERA_statsActor;
extern int32_t CAMERA_seriesPoint[3];

// One follow step of a channel: value c, rate v (16.16), target T, code and limits.
void CAMERA_FollowChannel(int32_t *c, int32_t *v, int32_t target, int code, int cut, int ticks,
                          int32_t minSpeed, int32_t maxSpeed, int32_t minAccel,
                          int32_t maxAccel, int angle);
// The bounds of a definition on (x, y, z).
void CAMERA_ApplyBounds(const CAMERA_Def &def, int32_t *x, int32_t *y, int32_t *z);
// The spring's sub-steps over the elapsed ticks, for tests.
extern int32_t CAMERA_springSteps;

// ---------------------------------------------------------------------------------------
// The director.

struct CAMERA_State {
    int32_t dirty;
    int32_t blendSpeed;
    int32_t manualSubject; // actor index, -1 none
    int32_t manualX, manualY, manualZ, manualDistance, manualZoom;
    int32_t manualYaw, manualPitch, manualReset;
    int32_t mode;
    int32_t sideView[2];
    int32_t followView;
    int32_t replayCamera;
    int8_t zone, atBat, prevAtBat, phase, atBatTimer, loaded, forcedCut, row;
    int32_t cutRequest;
    int32_t shotState;
    int32_t currentShot, nextShot, shotDelay;
    int32_t lastDef;      // -1 none
    int32_t spectatorDef; // "RevSpec1"
    // The row cameras' phase machine.
    int32_t rowPhase, rowPending, rowWait, rowLastCut;
    int32_t lastCut;      // the last cut definition
    int32_t viewCode;     // the last view-direction code
    uint32_t random;      // the presentation's own generator
};
extern CAMERA_State CAMERA_state;
extern uint8_t CAMERA_freeCamera; // the free-camera flag (a button code toggles it)
extern int32_t CAMERA_cues[13];
extern uint8_t CAMERA_namedShots;    // the named-shot option
extern uint8_t CAMERA_managerCamera; // the manager camera option
extern const char *const CAMERA_shotNames[34];
extern const char *const CAMERA_zoneNames[7];
extern const char *const CAMERA_batterNames[12];
extern const int8_t CAMERA_sectorCodes[32];

void CAMERA_StartForGame();
void CAMERA_Update(int ticks);
int CAMERA_AutoDirect();
void CAMERA_Director(int ticks);
void CAMERA_SetDirectorMode(int mode);
void CAMERA_LeaveReplayCamera();
void CAMERA_RequestShot(int shot, int delay);
void CAMERA_RequestShotAgain(int shot, int delay);
int CAMERA_GetCurrentShot(); // 0 none
int CAMERA_IsShotActive();
void CAMERA_PickThrowShot(int thrower, int receiver);
// A championship shot: 0 the team, 1 a player, about a point (subject 25).
void CAMERA_RequestSeriesShot(int kind, const int32_t *point);
void CAMERA_RequestNewCut();
void CAMERA_RequestHomeRunCut();
void CAMERA_SetSideView(int side, int view);
void CAMERA_SelectSideView(int side, int view);
int CAMERA_GetSideView(int side);
int CAMERA_GetSideViewRaw(int side);
void CAMERA_SetFollowView(int view);
int CAMERA_GetDirectorPhase();
void CAMERA_CycleReplayCamera(int kind);
int CAMERA_GetReplayCamera();
void CAMERA_SetCueFlag(int slot, int value);
int CAMERA_GetCueFlag(int slot);
int CAMERA_ViewDirection();
void CAMERA_SetStatsCamRequest(int actor);
int CAMERA_StatsCamAllowed(); // the actor, -1 none
int CAMERA_StatsSubject();    // the actor, -1 none
int CAMERA_GetDirectorDefinition(int mode, int view, int flag);
int CAMERA_ZoneOf(int32_t x, int32_t z, int current);
void CAMERA_UpdateZone(int which);
int CAMERA_RunBatterCamera(int mode); // 0 when there is no subject
int CAMERA_PlayerQueryStub(int player);
int CAMERA_ReturnArgument(int value);
void CAMERA_EmptyHook();
// The next number of the presentation's generator (15 bits).
int CAMERA_Random();
