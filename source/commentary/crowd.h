// The crowd: the stadium ambience's excitement level and its target, a 48-slot table of
// timed crowd events run by the secondary timer thread, the reactions and cues that the
// game's events start, and the cue banks (music, announcements, vendors, heckles) loaded
// one at a time through the audio front.
//
// Threads: CROWD_TimerTick and every timed callback run on the secondary timer thread; the
// handlers, the table operations and the start and stop run on the main thread. One
// recursive crowd lock (CROWD_Lock, audio.h) guards all of it and is taken before the sound
// lock. Until CROWD_Init has run (headless games) every handler returns at once.
#pragma once

#include "snd.h"

#include <atomic>
#include <cstdint>

// ---- The model -------------------------------------------------------------------------

constexpr int CROWD_EVENTSLOTS = 48;
constexpr int CROWD_CUES = 337;
constexpr int CROWD_MAXLEVEL = 511;

using CROWD_Callback = int32_t (*)(int32_t first, int32_t second);

struct CROWD_TimedEvent {
    int32_t countdown; // ticks left; decremented every tick, free slots too
    int32_t armed;     // -1 armed, 0 free
    int32_t stamp;     // the event's identity
    CROWD_Callback callback;
    int32_t first, second;
    int32_t keep; // 1: never taken over when the table is full
};
extern CROWD_TimedEvent CROWD_timedEvents[CROWD_EVENTSLOTS];

// The level follows the target; the peak is a short excitement above the level. The
// target is also raised by gameplay (a won title), hence atomic.
extern std::atomic<int32_t> CROWD_level, CROWD_targetLevel, CROWD_peakLevel;

extern char CROWD_cueNames[CROWD_CUES][12];

// Cue groups (first entry, count) of the name table.
enum : int {
    CROWD_CUE_COUNTRY = 0,
    CROWD_CUE_DANCE = 19,
    CROWD_CUE_GRUNGE = 32,
    CROWD_CUE_HIPHOP = 41,
    CROWD_CUE_LATIN = 50,
    CROWD_CUE_POP = 52,
    CROWD_CUE_ROCK = 58,
    CROWD_CUE_LOOP = 74,
    CROWD_CUE_HOMER = 75,
    CROWD_CUE_PA = 94,
    CROWD_CUE_TEAMVENDOR = 101,
    CROWD_CUE_VENDOR = 102,
    CROWD_CUE_GHECK = 139,
    CROWD_CUE_HECKLE = 144,
    CROWD_CUE_RALLY = 174,
    CROWD_CUE_GENER = 219,
    CROWD_CUE_EVENT = 230,
    CROWD_CUE_PAGER = 244,
    CROWD_CUE_PRIZE = 286,
    CROWD_CUE_SPECIAL = 327,
};
constexpr int CROWD_TEAMS = 30;
constexpr int CROWD_VENDORTEAM = 27; // the club whose park has a vendor of its own
// The clubs' four-letter codes by team id (the league's data).
extern const char *const CROWD_teamCodes[CROWD_TEAMS];
// 1 when entry n's file lies in the announcement path (PAPATH), 0 for the effects path.
int CROWD_CueIsAnnouncement(int n);
// Patches each cue's bank must hold: patches 0..CROWD_CuePatchCount(n) - 1.
int CROWD_CuePatchCount(int n);
// Fills the name table (CROWD_Init does it too).
void CROWD_BuildCueNames();

int32_t CROWD_AddTimedEvent(int32_t delay, CROWD_Callback callback, int32_t first, int32_t second,
                            int32_t keep);
void CROWD_CancelEvent(int32_t stamp);
void CROWD_CancelCallback(CROWD_Callback callback);
void CROWD_FlushCallback(CROWD_Callback callback);
void CROWD_ClearTimedEvents();
void CROWD_TimerTick();
int32_t CROWD_LevelStep(int32_t, int32_t);
void CROWD_ComputeExcitementTarget();
void CROWD_InningTarget();
int32_t CROWD_Importance();
void CROWD_MarkActivity();

// The crowd's own 15-bit generator, seeded per game from the game's seed words.
int32_t CROWD_Random(int32_t n);
int32_t CROWD_RandomRange(int32_t low, int32_t high);
int32_t CROWD_PickWeighted(const int32_t *weights);
void CROWD_SeedRandom(const uint32_t words[6]);

int32_t CROWD_LoadCueFile(const char *name, int32_t announcement);
int32_t CROWD_PickAnnouncement();

void CROWD_Init();
void CROWD_StartAmbience();
void CROWD_Resume();
void CROWD_Shutdown();
void CROWD_FrameHook();
// 1 from CROWD_Init to CROWD_Shutdown.
int CROWD_Running();
// The voice of the last cue-bank sound the crowd started, -1 none (for tests and tools).
SNDHANDLE CROWD_CueVoice();

// ---- Reactions and event handlers ------------------------------------------------------

// clang-format off
#define CROWD_EVENTS(X) \
    X(CROWD_ReactLayers) X(CROWD_ReactEchoLayers) X(CROWD_CallLayers) X(CROWD_AltReactLayers) \
    X(CROWDEVENT_StartGame) X(CROWDEVENT_GameStartRepeat) X(CROWDEVENT_BatterUp) \
    X(CROWDEVENT_BuntShown) X(CROWDEVENT_Strike) X(CROWDEVENT_Ball) X(CROWDEVENT_Strikeout) \
    X(CROWDEVENT_StrikeoutBunting) X(CROWDEVENT_StrikeoutClutch) X(CROWDEVENT_Walk) \
    X(CROWDEVENT_HitByPitch) X(CROWDEVENT_PitchNoReaction) X(CROWDEVENT_BatContact) \
    X(CROWDEVENT_BatHit) X(CROWDEVENT_BallContactFast) X(CROWDEVENT_BallInPlay) \
    X(CROWDEVENT_FoulBall) X(CROWDEVENT_FoulDrop) X(CROWDEVENT_Longball) X(CROWDEVENT_Homerun) \
    X(CROWDEVENT_CatchAttempt) X(CROWDEVENT_CatchDecided) X(CROWDEVENT_BallFallsFree) \
    X(CROWDEVENT_BallGrabbed) X(CROWDEVENT_Throw) X(CROWDEVENT_PlayerCollide) \
    X(CROWDEVENT_RunnerTagUp) X(CROWDEVENT_RunnerReachesBase) X(CROWDEVENT_RunScores) \
    X(CROWDEVENT_RunnerOut) X(CROWDEVENT_BaseOut) X(CROWDEVENT_SafeAtBase) \
    X(CROWDEVENT_TagPlay) X(CROWDEVENT_PickoffOut) X(CROWDEVENT_Steal) X(CROWDEVENT_PlayResult) \
    X(CROWDEVENT_PlayTalk) X(CROWDEVENT_HalfInningEnd) X(CROWDEVENT_UserCall) \
    X(CROWDEVENT_UserCallLoud) X(CROWDEVENT_UserChant) X(CROWDEVENT_DerbyHit) \
    X(CROWDEVENT_TitleWon) X(CROWDEVENT_PauseMenu) X(CROWDEVENT_Firework) \
    X(CROWDEVENT_AnimStartCue) X(CROWDEVENT_AnimCuePitched) X(CROWDEVENT_AnimCuePitchedSoft) \
    X(CROWDEVENT_AnimCueMid) X(CROWDEVENT_AnimCueMidLow) X(CROWDEVENT_AnimCueSoft) \
    X(CROWDEVENT_AnimCueOther)
// clang-format on
#define CROWD_DECLARE(name) void name();
CROWD_EVENTS(CROWD_DECLARE)
#undef CROWD_DECLARE

// The motion's event tags: cue is the animation's cue number (anim.h).
void CROWD_AnimCue(int cue, int32_t tag, int player);

// Calls counted for tests (whether or not the crowd runs).
struct CROWD_Journal {
    int32_t starts, shutdowns, excitement, frames, events;
};
extern CROWD_Journal CROWD_journal;

// ---- Test seam: a recording of the crowd's sound calls ---------------------------------

enum CROWD_SoundOp : int32_t {
    CROWD_SND_PLAY = 1, // a: patch, b: volume, c: key, d: bend (64 none)
    CROWD_SND_AUTOVOL,  // a: handle, b: ticks, c: volume (-1 stop)
    CROWD_SND_BEND,     // a: handle, b: bend
    CROWD_SND_CROWDCUE, // a: cue
    CROWD_SND_CROWDMIX, // a: level
    CROWD_SND_CUELOAD,  // a: cue name entry, b: announcement path
    CROWD_SND_CUEPLAY,  // a: patch, b: volume, c: pan
    CROWD_SND_FADEOUT,  // a: ticks (the ambience)
    CROWD_SND_FADEIN,   // a: ticks (the ambience)
};
struct CROWD_SoundCall {
    int32_t op, a, b, c, d;
    uint32_t tick; // the crowd's tick counter when made
};
// Recording is off until a test turns it on; the ring keeps the last 4096 calls.
void CROWD_RecordSounds(int on);
int32_t CROWD_RecordedCount();
CROWD_SoundCall CROWD_Recorded(int32_t i); // i-th call since recording was turned on
