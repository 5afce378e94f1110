// The crowd model, its timed events and cue banks (see crowd.h). Diagnostics go to
// standard error.
#include "crowd.h"

#include "async.h"
#include "anim.h"
#include "audio.h"
#include "batter.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "playerdb.h"
#include "sndcrowd.h"
#include "stats.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns game events into crowd noise, effects, cue banks and announcements. Each handler reads the
// game's facts under the crowd lock, sets a target excitement level, plays some patches at once
// and queues the rest as timed events. CROWD_TimerTick runs those events on the timer thread,
// among them CROWD_LevelStep, which moves the level towards its target; volumes, bends and many
// delays depend on that level. Cue banks load in the background, so their players retry until the
// bank is in. CROWD_Init must come before CROWD_StartAmbience, and handlers stay silent until the
// first has run.
CROWD_TimedEvent CROWD_timedEvents[CROWD_EVENTSLOTS]{};
// Atomic so that they can be read without the crowd lock while the timer thread moves them.
std::atomic<int32_t> CROWD_level{0}, CROWD_targetLevel{0}, CROWD_peakLevel{0};
// Room for 11 characters and the closing null; the builder cuts longer names.
char CROWD_cueNames[CROWD_CUES][12]{};
CROWD_Journal CROWD_journal{};

// The position is the team number: the heckle banks are named in this order and picked by adding
// the home team to CROWD_CUE_HECKLE, so reordering the codes gives teams the wrong heckles.
const char *const CROWD_teamCodes[CROWD_TEAMS] = {
    "HERN", "KEST", "PROS", "GULL", "IRON", "DROV", "SCHO", "MILL", "SODB", "GRAN",
    "FOXS", "WARD", "LAMP", "OWLS", "STON", "BADG", "DRIF", "SMEL", "OSPR", "VOYA",
    "LOON", "RING", "STAG", "TARP", "HARR", "SKIM", "ROOK", "CLAM", "SMIT", "SENT",
};

namespace {

// ---- State -----------------------------------------------------------------------------

constexpr int ANNOUNCEMENTS = 108; // GENER, EVENT, PAGER and PRIZE entries
constexpr int RECORDRING = 4096;

// Both the main thread and the timer thread use this, under the crowd lock. CROWD_Init resets it
// as a whole and then sets the fields whose "none" is -1.
struct CrowdState {
    bool paused, idle;
    // Counted in tickCounter units, as are the cue ticks below; only the event stamps use the
    // global tick count.
    uint32_t activityTick;
    uint32_t tickCounter;
    SNDHANDLE heldVoice; // -1 none
    SNDHANDLE cueVoice;  // -1 none
    // 1 from the moment walk-up or home run music is requested until it starts or is given up;
    // heckles and vendors hold back meanwhile. -1 otherwise.
    int32_t cueInProgress;
    int32_t cueRetries;
    int32_t importance, genre, reactionClass;
    bool repeatingCheer, repeatFlag, openingSpecial, specialCue, batterAnnounced, firstFoul;
    // Marks stay set until the next CROWD_Init, while the group marks below are cleared as soon as
    // no unused group turns up.
    uint8_t usedEntry[ANNOUNCEMENTS];
    uint8_t usedGroup[4];
    int32_t crowdSlot;
    void *bankImage, *orcImage;
    bool ambienceReady;
    SNDPLAY play;
    uint32_t outCueTick, safeCueTick;
    int32_t cheerVolume;
    // Counts accepted cue requests, so that a delayed callback can tell whether the bank it played
    // from has been replaced.
    uint32_t cueLoads, cueLoadTick;
    uint32_t lastStampTick;
    int32_t lastStamp;
    bool haveStamp;
    int runningSlot; // the slot whose callback the tick is running, -1 none
    // What timed callbacks need of the game, taken by the main-thread entries.
    int32_t inning, innings, homeTeam;
};

CrowdState S{};
std::atomic<int> inited{0};
// Lets the timer thread learn the play state without reading the game's own memory.
std::atomic<int> playStateIdle{0}; // the play state is 0 (the frame hook keeps it)
uint32_t randstate = 1;

bool recording = false;
CROWD_SoundCall ring[RECORDRING];
// The total since recording was switched on, not a ring position; CROWD_Recorded works out from it
// which calls are still held.
int32_t recorded = 0;

// Holds the crowd lock for a scope. The lock is recursive, so a handler that holds it can call
// public functions that take it again.
struct Hold {
    Hold() { CROWD_Lock(); }
    ~Hold() { CROWD_Unlock(); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};

// The helpers call this before they check for a bank or a voice, so a recording shows what the
// crowd asked for even when nothing can sound.
void record(int32_t op, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    if (!recording) return;
    ring[recorded % RECORDRING] = CROWD_SoundCall{op, a, b, c, d, S.tickCounter};
    recorded++;
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }
// Relaxed order is enough, as no other data is published through these single numbers.
int32_t level() { return CROWD_level.load(std::memory_order_relaxed); }
int32_t target() { return CROWD_targetLevel.load(std::memory_order_relaxed); }
bool homebats() { return GAME_state[GAME_BATTINGSIDE] == 0; }
bool derby() { return GAME_state[GAME_DERBY] != 0; }

// The game's facts the timed callbacks use, read on the main thread.
void snapshot() {
    // Timed callbacks run on the timer thread and use these copies in place of the live game
    // state.
    S.inning = GAME_state[GAME_INNING];
    S.innings = GAME_state[GAME_REGULATION];
    S.homeTeam = GAME_state[GAME_HOMETEAM];
}

// ---- Sound calls -----------------------------------------------------------------------

SNDHANDLE play(int32_t patch, int32_t volume, int32_t key, int32_t bend) {
    // Clamped before it is recorded and narrowed to 8 bits, since callers may ask for more than
    // 127 or less than 0.
    volume = clamp(volume, 0, 127);
    record(CROWD_SND_PLAY, patch, volume, key, bend);
    if (AUDIO_state.mainSlot < 0) return -1;
    // Starts from the defaults prepared by CROWD_Init, which include the pan of 64.
    SNDPLAY p = S.play;
    p.bank = static_cast<int8_t>(AUDIO_state.mainSlot);
    p.patch = patch;
    p.key = static_cast<int8_t>(clamp(key, 0, 127));
    p.bend = static_cast<int8_t>(clamp(bend, 0, 127));
    p.volume = static_cast<int8_t>(volume);
    return SNDplay(&p);
}

// A handle of -1 is accepted and ignored, so callers can pass on the result of play without
// checking it.
void autovol(SNDHANDLE h, int32_t ticks, int32_t volume) {
    record(CROWD_SND_AUTOVOL, h, ticks, volume);
    if (h >= 0) SNDautovol(h, ticks, volume);
}

void bendto(SNDHANDLE h, int32_t bend) {
    record(CROWD_SND_BEND, h, bend);
    if (h >= 0) SNDpitchbend(h, bend);
}

void crowdcue(int32_t cue) {
    record(CROWD_SND_CROWDCUE, cue);
    SNDcrowdcue(cue);
}

void crowdmix(int32_t mix) {
    record(CROWD_SND_CROWDMIX, mix);
    SNDcrowdmix(mix);
}

// A patch of the loaded cue bank at the pan given; -1 while no cue bank is in.
SNDHANDLE cueplay(int32_t patch, int32_t volume, int32_t pan) {
    // The crowd slider is applied here, so callers pass unscaled levels, and the result is sent as
    // velocity.
    const int32_t v = clamp(AUDIO_Level(AUDIO_crowdVolume, volume), 0, 127);
    record(CROWD_SND_CUEPLAY, patch, v, pan);
    // All three are needed: a bank may still be loading, may have been refused by the library and
    // so have no slot, or may never have been loaded.
    if (AUDIO_state.cuePending || AUDIO_state.cueSlot < 0 || !AUDIO_state.cueImage) return -1;
    SNDPLAY p;
    SNDplaysetdef(&p);
    p.bank = static_cast<int8_t>(AUDIO_state.cueSlot);
    p.patch = patch;
    p.pan = static_cast<int8_t>(pan);
    p.velocity = static_cast<int8_t>(v);
    return SNDplay(&p);
}

// ---- Volumes and players ---------------------------------------------------------------

int32_t levelvolume() {
    // At level 320 this is 20 + 90 less a draw of 0 to 11, so 99 to 110 before the crowd slider is
    // applied.
    return AUDIO_Level(AUDIO_crowdVolume, (level() >> 4) + 90 - CROWD_Random(12));
}
int32_t crowdvolume(int32_t v) {
    return v == -1 ? levelvolume() : AUDIO_Level(AUDIO_crowdVolume, v);
}
int32_t effectvolume(int32_t v) {
    // With -1 an effect follows the crowd's level and the crowd slider; only an explicit volume
    // uses the effects slider.
    return v == -1 ? levelvolume() : AUDIO_Level(AUDIO_sfxVolume, v);
}
// At level 320 the bend lies between 37 and 52: 20 + 32 less a draw of 0 to 15.
int32_t bendvalue() { return (level() >> 4) + 32 - CROWD_Random(16); }

SNDHANDLE effect(int32_t patch, int32_t v) { return play(patch, effectvolume(v), 60, 64); }
SNDHANDLE crowd(int32_t patch, int32_t v) {
    // Volume and bend each may draw a random number. Working out the volume in its own statement
    // fixes the order of the draws, which C++ leaves open between arguments.
    const int32_t volume = crowdvolume(v);
    return play(patch, volume, 60, bendvalue());
}
SNDHANDLE flat(int32_t patch, int32_t v) { return play(patch, crowdvolume(v), 60, 64); }
// The key is the caller's, while the volume is drawn from 24 to 39 before the slider.
SNDHANDLE keyed(int32_t patch, int32_t key) {
    return play(patch, AUDIO_Level(AUDIO_crowdVolume, CROWD_RandomRange(24, 40)), key, 64);
}

// The event's stamp is dropped here, so events queued this way can be cancelled only by their
// callback.
void later(int32_t delay, CROWD_Callback cb, int32_t first = 0, int32_t second = 0,
           int32_t keep = 0) {
    CROWD_AddTimedEvent(delay, cb, first, second, keep);
}

// The callbacks that return 0 run once; any other result is the number of ticks until the tick
// runs them again.
int32_t cbCrowd(int32_t patch, int32_t v) {
    crowd(patch, v);
    return 0;
}
int32_t cbFlat(int32_t patch, int32_t v) {
    flat(patch, v);
    return 0;
}
int32_t cbEffect(int32_t patch, int32_t v) {
    effect(patch, v);
    return 0;
}
// The fade-out: the voice fades to silence over the ticks and stops.
int32_t cbFadeOut(int32_t handle, int32_t ticks) {
    autovol(handle, ticks, SND_AUTO_STOP);
    return 0;
}
// A fade to a volume: second = ticks << 8 | volume.
int32_t cbFadeTo(int32_t handle, int32_t packed) {
    // With 40 << 8 | 64, which is 10304, the voice reaches volume 64 in 40 ticks. The volume has
    // to fit in the low 8 bits.
    autovol(handle, packed >> 8, packed & 0xff);
    return 0;
}
int32_t cbBend(int32_t handle, int32_t bend) {
    bendto(handle, bend);
    return 0;
}
int32_t cbCue(int32_t cue, int32_t) {
    crowdcue(cue);
    return 0;
}
int32_t cbLevelCue(int32_t, int32_t) {
    // Turns the level into a cue number, 64 levels to a cue: level 0 gives cue 0 and level 511
    // gives cue 7.
    crowdcue(level() >> 6);
    return 0;
}
int32_t cbKeyed(int32_t patch, int32_t key) {
    keyed(patch, key);
    return 0;
}
int32_t cbInningTarget(int32_t, int32_t) {
    CROWD_InningTarget();
    return 0;
}

// ---- Reactions -------------------------------------------------------------------------

enum Reaction : int32_t {
    // Reactions are numbered because a timed event carries only integers: cbReact takes the number
    // and react turns it back into a call.
    R_PAIRED,
    R_REACTLAYERS,
    R_SMALL,
    R_SWELL,
    R_SOFTSWELL,
    R_ECHOLAYERS,
    R_MEDIUM,
    R_BIG,
    R_CALLLAYER,
    R_LONGCALL,
    R_ALT,
    R_SOFTALT,
    R_ALTECHO,
    R_LONGALT,
    R_HELD,
    R_LONGCHEER,
    R_REPEATINGCHEER,
    R_CLAPRUN,
    R_CALLRUN,
    R_CHANTRUN,
    R_LOWWHISTLE,
};
void react(int32_t which);
int32_t cbReact(int32_t which, int32_t) {
    react(which);
    return 0;
}

void pair56(int32_t v) {
    crowd(5, v);
    crowd(6, v);
}

// Sounds patches 5 and 6 at the level's volume, then each once more at 40 after its own random
// delay of 0 to 315 ticks, so the repeats rarely coincide.
void paired() {
    crowdcue(0);
    pair56(-1);
    later(CROWD_Random(316), cbCrowd, 5, 40);
    later(CROWD_Random(316), cbCrowd, 6, 40);
}

void reactlayers() {
    crowdcue(0);
    pair56(-1);
}

void small() {
    pair56(-1);
    later(20, cbCue, 8);
}

void swell(bool softer) {
    for (int32_t p : {5, 6}) {
        // The voices start at volume 0 and are faded up, which makes a swell in place of a sharp
        // start.
        const SNDHANDLE h = play(p, 0, 60, bendvalue());
        autovol(h, softer ? 150 : 100, AUDIO_Level(AUDIO_crowdVolume, softer ? 32 : 64));
    }
}

void echolayers() {
    const int32_t L = level();
    // The louder the crowd, the sooner the echo: the delay is 24 to 38 ticks at level 0 and 1 to 9
    // at level 511. The + 1 in the calls makes the upper bound reachable.
    const int32_t low = (12264 - 24 * L) / 512 + 1, high = (15330 - 30 * L) / 512 + 9;
    later(CROWD_RandomRange(low, high + 1), cbCrowd, 7, -1);
    later(CROWD_RandomRange(low, high + 1), cbCrowd, 8, -1);
}

void medium() {
    const int32_t L = level();
    pair56(-1);
    echolayers();
    later(150, cbCrowd, 7, 50);
    later(150, cbCrowd, 8, 50);
    // This pair comes later as the level rises: 150 ticks at level 0, 225 at level 256.
    const int32_t d = 150 + 150 * L / 512;
    later(d, cbCrowd, 5, -1);
    later(d, cbCrowd, 6, -1);
    if (CROWD_Random(4) == 0 && target() > 380)
        later(CROWD_RandomRange(50, 100), cbReact, R_CLAPRUN);
}

// Reruns itself every 30 to 99 ticks for as long as repeatFlag is set; the next batter clears the
// flag, and the following run then ends the event.
int32_t cbRepeatCue7(int32_t, int32_t) {
    if (!S.repeatFlag) return 0;
    crowdcue(7);
    return CROWD_RandomRange(30, 100);
}

int32_t cbRepeatLevelCue(int32_t, int32_t) {
    if (!S.repeatFlag) return 0;
    crowdcue(level() >> 6);
    return CROWD_RandomRange(30, 100);
}

void big() {
    const int32_t L = level();
    S.repeatFlag = true;
    later(300, cbRepeatLevelCue);
    later(20, cbCrowd, 29, -1);
    crowd(9, -1);
    crowd(10, -1);
    // Slides from 269 at level 0 to 0 at level 511, so the pair below starts after 299 to 338
    // ticks in a quiet crowd and after 30 to 69 in a loud one.
    const int32_t base = (137970 - 270 * L) / 512;
    later(CROWD_RandomRange(base + 30, base + 70), cbCrowd, 5, -1);
    later(CROWD_RandomRange(base + 30, base + 70), cbCrowd, 6, -1);
    later(CROWD_RandomRange(300, 330), cbCrowd, 6, 90);
    later(CROWD_RandomRange(300, 330), cbCrowd, 5, 90);
    if (CROWD_Random(2) == 0) later(CROWD_RandomRange(100, 250), cbReact, R_CLAPRUN);
}

// Only one held voice sounds at a time; a call does nothing while it still plays. The handle is
// kept so that the level step or the pause menu can fade it.
void held() {
    if (S.heldVoice >= 0 && !SNDfinished(S.heldVoice)) return;
    S.heldVoice = crowd(14, -1);
}

void calllayer() {
    crowd(11, 76);
    crowd(12, 76);
}

// The two layers sound at 76 at once and are repeated at 50 after 216 and 500 ticks, above the
// held voice.
void longcall() {
    calllayer();
    for (int32_t d : {216, 500}) {
        later(d, cbCrowd, 11, 50);
        later(d, cbCrowd, 12, 50);
    }
    held();
}

// One of the two alternate pairs at the volume given.
void altpair(int32_t v) {
    if (CROWD_Random(2) == 0) {
        crowd(15, v);
        crowd(16, v);
    } else {
        crowd(17, v);
        crowd(18, v);
    }
}

void alt() {
    altpair(-1);
    crowdmix(1);
    held();
}

// A quieter form of alt: both volumes are explicit, 40 and then 20, so they do not grow with the
// level as -1 would.
void softalt() {
    altpair(40);
    later(50, cbCrowd, 15, 20);
    later(50, cbCrowd, 16, 20);
    crowdmix(1);
    held();
}

void altecho() {
    altpair(-1);
    later(50, cbCrowd, 15, 40);
    later(50, cbCrowd, 16, 40);
    crowdmix(1);
    held();
}

void longalt() {
    crowd(17, -1);
    crowd(18, -1);
    later(50, cbCrowd, 15, -1);
    later(50, cbCrowd, 16, -1);
    later(100, cbCrowd, 15, 40);
    later(100, cbCrowd, 16, 40);
    held();
    crowdmix(1);
}

void longcheer() {
    const SNDHANDLE h = crowd(25, -1);
    // The handle travels in the timed event. If the patch could not play it is -1, and the fade
    // then does nothing.
    later(1400, cbFadeOut, h, 600);
    later(CROWD_RandomRange(100, 300), cbLevelCue);
    later(CROWD_RandomRange(500, 700), cbLevelCue);
}

int32_t cbCheerStep(int32_t, int32_t) {
    // Drops by 2 a step from 127 and reaches its floor of 21 on the 53rd step. The floor leaves at
    // least 2 after the draw of up to 19 below.
    S.cheerVolume = std::max(21, S.cheerVolume - 2);
    for (int32_t p : {9, 10}) {
        const SNDHANDLE h = play(p, 0, 60, CROWD_RandomRange(106, 126));
        autovol(h, 150, AUDIO_Level(AUDIO_crowdVolume, S.cheerVolume - CROWD_Random(20)));
        // Each pair of voices rises over 150 ticks and begins to fade at 300. A new pair comes
        // every 150 to 299 ticks, so they overlap into one long cheer.
        later(300, cbFadeOut, h, 150);
    }
    return CROWD_RandomRange(150, 300);
}

void repeatingcheer() {
    S.cheerVolume = 127;
    // Kept, so a full event table cannot push the cheer out; it runs until it is cancelled or the
    // table is cleared.
    later(0, cbCheerStep, 0, 0, 1);
}

int32_t cbStartCheer(int32_t, int32_t) {
    repeatingcheer();
    return 0;
}

// Also cancels a cheer that is queued but has not begun, and both repeating cues. Patches 9 and 10
// are then played once more as the cheer's end.
void cancelcheer() {
    CROWD_CancelCallback(cbStartCheer);
    CROWD_CancelCallback(cbCheerStep);
    CROWD_CancelCallback(cbRepeatCue7);
    CROWD_CancelCallback(cbRepeatLevelCue);
    crowd(9, -1);
    crowd(10, -1);
    S.repeatingCheer = false;
}

void lowwhistle() { effect(CROWD_Random(2) == 0 ? 35 : 37, -1); }
void highwhistle() { effect(CROWD_Random(2) == 0 ? 41 : 40, -1); }

void usercall() {
    // The first number is the count and the rest are shares of ten: draws 0 and 1 give key 56, 2
    // and 3 give 60, and 4 to 9 give 63.
    static constexpr int32_t weights[] = {3, 2, 2, 6};
    static constexpr int32_t keys[] = {56, 60, 63};
    keyed(26, keys[CROWD_PickWeighted(weights)]);
}
int32_t cbUserCall(int32_t, int32_t) {
    usercall();
    return 0;
}

// One call at once, then up to three more near 20, 40 and 60 ticks, each with a chance of three in
// four.
void callrun() {
    keyed(26, 60);
    for (int32_t low : {20, 40, 60})
        if (CROWD_Random(4) < 3) later(CROWD_RandomRange(low, low + 5), cbKeyed, 26, 60);
}

// A delay bound that slides from its value at level 0 (near) to level 511 (far).
int32_t slide(int32_t nearv, int32_t farv) { return farv + (nearv - farv) * (511 - level()) / 512; }
void chantcall(int32_t nlow, int32_t nhigh, int32_t flow, int32_t fhigh) {
    later(CROWD_RandomRange(slide(nlow, flow), slide(nhigh, fhigh)), cbUserCall);
}

// Starts with a low call and strings further calls behind it, each group subject to chance. The
// delays come from slide, so the chant quickens as the level rises.
void chantrun() {
    keyed(26, 56);
    if (CROWD_Random(4) < 3) {
        if (CROWD_Random(2) == 0)
            chantcall(40, 50, 30, 35);
        else
            chantcall(60, 75, 45, 50);
    }
    if (CROWD_Random(4) < 3) chantcall(80, 90, 60, 65);
    if (CROWD_Random(4) < 3) {
        chantcall(115, 125, 85, 90);
        if (CROWD_Random(2) == 0) chantcall(155, 165, 115, 120);
    }
}

// A clap: patch 27 (faded out over 10 ticks, fade ticks after it starts) or the short 28.
int32_t cbClap(int32_t patch, int32_t fade) {
    const SNDHANDLE h =
        play(patch, AUDIO_Level(AUDIO_crowdVolume, 20), CROWD_RandomRange(61, 64), 64);
    // A fade of 0 means the patch is left to end by itself, as for the short clap.
    if (fade > 0) later(fade, cbFadeOut, h, 10);
    return 0;
}

// Plays 5 to 7 claps at times counted from the start of the run. For patch 27 the gap is added
// first, so its time is never 0 and cbClap always queues its fade: gaps of 23 and 45 put claps at
// 23 and 68, held for 23 and 68 ticks.
void claprun() {
    static constexpr int32_t gaps[] = {23, 45, 85};
    const int32_t claps = CROWD_RandomRange(5, 8);
    int32_t t = 0;
    for (int32_t i = 0; i < claps; i++) {
        if (CROWD_Random(4) == 0) {
            later(t, cbClap, 28, 0);
            t += 30;
        } else {
            t += gaps[CROWD_Random(3)];
            later(t, cbClap, 27, t);
        }
    }
}

int32_t cbCheerSequence(int32_t, int32_t) {
    if (CROWD_Random(4) < 3)
        chantrun();
    else
        callrun();
    const int32_t L = level();
    // The next sequence follows after 17967 to 23975 ticks at level 0 and after 1600 to 11999 at
    // level 511. The result is never 0, so the sequence goes on until the table is cleared.
    return CROWD_RandomRange(((8380400 - 16400 * L) >> 9) + 1600,
                             ((6132000 - 12000 * L) >> 9) + 11999 + 1);
}

// Runs on either thread, always under the crowd lock; a number without a case does nothing.
void react(int32_t which) {
    switch (which) {
        case R_PAIRED: paired(); break;
        case R_REACTLAYERS: reactlayers(); break;
        case R_SMALL: small(); break;
        case R_SWELL: swell(false); break;
        case R_SOFTSWELL: swell(true); break;
        case R_ECHOLAYERS: echolayers(); break;
        case R_MEDIUM: medium(); break;
        case R_BIG: big(); break;
        case R_CALLLAYER: calllayer(); break;
        case R_LONGCALL: longcall(); break;
        case R_ALT: alt(); break;
        case R_SOFTALT: softalt(); break;
        case R_ALTECHO: altecho(); break;
        case R_LONGALT: longalt(); break;
        case R_HELD: held(); break;
        case R_LONGCHEER: longcheer(); break;
        case R_REPEATINGCHEER: repeatingcheer(); break;
        case R_CLAPRUN: claprun(); break;
        case R_CALLRUN: callrun(); break;
        case R_CHANTRUN: chantrun(); break;
        case R_LOWWHISTLE: lowwhistle(); break;
        default: break;
    }
}

// ---- Cue players and selectors ---------------------------------------------------------

// One try of a cue player; a cue bank not yet in is tried again in 20 ticks, up to the
// limit, then given up.
int32_t cuetry(SNDHANDLE h, int32_t limit) {
    if (h < 0) {
        // Returning 20 keeps the same event armed for the next try. With a limit of 40 there are
        // 39 retries, so a bank has about 780 ticks to arrive.
        if (++S.cueRetries < limit) return 20;
        S.cueRetries = 0;
        S.cueInProgress = -1;
        return 0;
    }
    S.cueVoice = h;
    S.cueRetries = 0;
    S.cueInProgress = -1;
    return 0;
}

int32_t cbCuePlayer(int32_t patch, int32_t volume) {
    return cuetry(cueplay(patch, volume, 64), 40);
}

int32_t cbEcho(int32_t pan, int32_t volume) {
    // The echo is asked for at volume - 35 or - 45, which can fall below zero for a quiet
    // announcement.
    cueplay(0, std::max(0, volume), pan);
    return 0;
}

int32_t cbAnnouncePlayer(int32_t patch, int32_t volume) {
    const SNDHANDLE h = cueplay(patch, volume, 64);
    if (h >= 0) {
        // Two softer copies, one to each side of centre and a few ticks late, imitate a stadium's
        // loudspeakers. At volume 127 they sound at 92 and 82.
        later(15, cbEcho, 110, volume - 35);
        later(20, cbEcho, 16, volume - 45);
    }
    return cuetry(h, 20);
}

int32_t cbFadingPlayer(int32_t patch, int32_t volume) {
    const SNDHANDLE h = cueplay(patch, volume, 64);
    if (h >= 0) later(500, cbFadeOut, h, 500);
    return cuetry(h, 40);
}

// The vendor's call again, softer, unless another cue bank was loaded meanwhile.
int32_t cbVendorAgain(int32_t patch, int32_t loads) {
    // After another load the same patch number would be a different sound, so the repeat is
    // dropped once the count has moved on.
    if (static_cast<uint32_t>(loads) == S.cueLoads) cueplay(patch, 40, 64);
    return 0;
}

int32_t cbVendorPlayer(int32_t patch, int32_t volume) {
    const SNDHANDLE h = cueplay(patch, volume, 64);
    if (h >= 0)
        later(CROWD_RandomRange(1200, 1600), cbVendorAgain, patch,
              static_cast<int32_t>(S.cueLoads));
    return cuetry(h, 40);
}

// Gives 1 when the bank is in or on its way and -1 when refused; callers queue their player only
// on 1.
int32_t loadcue(int32_t n, int32_t announcement) {
    record(CROWD_SND_CUELOAD, n, announcement);
    return CROWD_LoadCueFile(CROWD_cueNames[n], announcement);
}

void teamheckle(int32_t form) {
    if (S.homeTeam < 0 || S.homeTeam >= CROWD_TEAMS) return;
    // Form 1 picks patch 1 or 2 and any other form patch 0, out of the three in a team's heckle
    // bank.
    const int32_t patch = form == 1 ? 1 + CROWD_Random(2) : 0;
    if (loadcue(CROWD_CUE_HECKLE + S.homeTeam, 0) == 1) later(0, cbCuePlayer, patch, 127);
}

void generichecke(int32_t form) {
    const int32_t n = CROWD_CUE_GHECK + CROWD_Random(5);
    // The bank holds six patches: form 1 draws from 3 to 5, other forms from 0 to 2.
    const int32_t patch = form == 1 ? 3 + CROWD_Random(3) : CROWD_Random(3);
    if (loadcue(n, 0) == 1) later(0, cbCuePlayer, patch, 127);
}

void heckle(int32_t form) {
    // Loading a heckle now would replace the music that is about to start, so it is skipped.
    if (S.cueInProgress == 1) return;
    if (CROWD_Random(4) < 3)
        teamheckle(form);
    else
        generichecke(form);
}
int32_t cbHeckle(int32_t form, int32_t) {
    heckle(form);
    return 0;
}
int32_t cbTeamHeckle(int32_t form, int32_t) {
    if (S.cueInProgress != 1) teamheckle(form);
    return 0;
}

void vendor() {
    if (S.cueInProgress == 1) return;
    int32_t n, patch;
    // One team has its own vendor bank with four patches; the others share 37 banks of three
    // patches.
    if (S.homeTeam == CROWD_VENDORTEAM) {
        n = CROWD_CUE_TEAMVENDOR;
        patch = CROWD_Random(4);
    } else {
        n = CROWD_CUE_VENDOR + CROWD_Random(37);
        patch = CROWD_Random(3);
    }
    if (loadcue(n, 0) == 1) later(0, cbVendorPlayer, patch, CROWD_RandomRange(76, 96));
}
int32_t cbVendorLoop(int32_t, int32_t) {
    vendor();
    return CROWD_RandomRange(3000, 9000);
}

void paeffect(int32_t which) {
    const int32_t n =
        which == 1 ? CROWD_CUE_PA + CROWD_Random(3) : CROWD_CUE_PA + 3 + CROWD_Random(4);
    if (loadcue(n, 0) == 1) later(0, cbAnnouncePlayer, 0, 127);
}
int32_t cbPaEffect(int32_t which, int32_t) {
    paeffect(which);
    return 0;
}

// A rally song: entry of the rally group, or -1 for one of entries 39..42.
void rally(int32_t entry) {
    if (entry < 0) {
        // From the end of a half inning until the next batter, a random rally song is held back; a
        // named entry still plays.
        if (S.specialCue) return;
        entry = 39 + CROWD_Random(4);
    }
    if (loadcue(CROWD_CUE_RALLY + entry, 0) == 1) later(0, cbCuePlayer, 0, 127);
}
int32_t cbRally(int32_t entry, int32_t) {
    rally(entry);
    return 0;
}

int32_t cbTeamRally(int32_t, int32_t) {
    if (CROWD_Random(2) == 0) {
        // Half the time the home team's own song plays softly and fades; otherwise one of the five
        // shared songs after the 30 team entries plays in full.
        if (S.homeTeam >= 0 && S.homeTeam < CROWD_TEAMS &&
            loadcue(CROWD_CUE_RALLY + S.homeTeam, 0) == 1)
            later(0, cbFadingPlayer, 0, 64);
    } else if (loadcue(CROWD_CUE_RALLY + 30 + CROWD_Random(5), 0) == 1) {
        later(0, cbCuePlayer, 0, 110);
    }
    return 0;
}

void walkup() {
    // Each pair is a genre's first cue and its count, which must match the names that
    // CROWD_BuildCueNames writes. A genre outside 0 to 6, such as the -1 of a missing batter,
    // draws from all cues before CROWD_CUE_LOOP.
    static constexpr struct {
        int32_t first, count;
    } genres[7] = {{CROWD_CUE_COUNTRY, 19}, {CROWD_CUE_ROCK, 16}, {CROWD_CUE_HIPHOP, 9},
                   {CROWD_CUE_DANCE, 13},   {CROWD_CUE_LATIN, 2}, {CROWD_CUE_GRUNGE, 9},
                   {CROWD_CUE_POP, 6}};
    const int32_t n = S.genre >= 0 && S.genre < 7
                          ? genres[S.genre].first + CROWD_Random(genres[S.genre].count)
                          : CROWD_Random(CROWD_CUE_LOOP);
    if (loadcue(n, 0) != 1) return;
    later(200, cbCuePlayer, 0, 66);
    // Set only after the load was accepted. The player clears it when the music starts or the
    // tries run out, so vendors and heckles cannot replace the bank in the meantime.
    S.cueInProgress = 1;
}

void homerunmusic() {
    if (loadcue(CROWD_CUE_HOMER + CROWD_Random(19), 0) != 1) return;
    later(20, cbCuePlayer, 0, 90);
    S.cueInProgress = 1;
}

void special() {
    loadcue(CROWD_CUE_SPECIAL + 4 + CROWD_Random(2), 1);
    later(0, cbAnnouncePlayer, 0, 70);
}

// The announcement event, added once the crowd has been idle for 3000 ticks.
int32_t cbAnnouncement(int32_t, int32_t) {
    // Once activity ends the idle period, returning 0 removes the event; CROWD_LevelStep adds a
    // new one when the crowd is next idle.
    if (!S.idle) return 0;
    S.activityTick = S.tickCounter;
    const int32_t n = CROWD_PickAnnouncement();
    // Kept, so a burst of other events cannot force the player to run before the bank has arrived.
    if (loadcue(n, 1) == 1) later(0, cbAnnouncePlayer, 0, 127, 1);
    return CROWD_RandomRange(4000, 6000);
}

// ---- Opening and the game's facts ------------------------------------------------------

int32_t batterruns() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    // The ratings index covers both rosters one after the other: the quotient below picks the side
    // and the remainder the slot. Anything outside, or no batter, counts as 0.
    if (!b || b->ratings < 0 || b->ratings >= 2 * GAME_ROSTERSLOTS) return 0;
    return STATS_GetPlayerStat(b->ratings / GAME_ROSTERSLOTS, b->ratings % GAME_ROSTERSLOTS, 1, 12,
                               0);
}

int32_t batterattribute(int id) {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    // The -1 is allowed for by the callers: walkup then draws from every genre, and the reaction
    // class is clamped to 0.
    if (!b || b->ratings < 0 || b->ratings >= 2 * GAME_ROSTERSLOTS) return -1;
    return PLAYERDB_GetAttribute(
        &ROSTER_gamePlayers[b->ratings / GAME_ROSTERSLOTS][b->ratings % GAME_ROSTERSLOTS], id);
}

bool runneron(int base) { return GAME_ActorAt(GAME_block.runners[base]) != nullptr; }

// The common head of every handler: counted; nothing until the crowd runs.
#define CROWD_ENTRY()                                                                              \
    CROWD_journal.events++;                                                                        \
    if (!inited.load()) return;                                                                    \
    const Hold hold;                                                                               \
    snapshot()

void outcue(void (*home)()) {
    // Several handlers may report the same out, so all share one tick and only the first reacts.
    // After a cue at tick 1000, one at 1050 is dropped and one at 1051 reacts.
    if (S.tickCounter - S.outCueTick <= 50) return;
    later(100, cbEffect, 41, -1);
    S.outCueTick = S.tickCounter;
    if (homebats())
        home();
    else
        medium();
}

void freeimages() {
    // The bank must already be out of its slot, since its memory goes here.
    if (S.bankImage) releasememadr(S.bankImage);
    if (S.orcImage) releasememadr(S.orcImage);
    S.bankImage = S.orcImage = nullptr;
}

} // namespace

// ---- The cue names ---------------------------------------------------------------------

void CROWD_BuildCueNames() {
    // The order of the calls is the cue numbering that the CROWD_CUE constants refer to. Adding,
    // removing or moving a name shifts all names after it.
    int n = 0;
    auto put = [&n](const char *fmt, int v) {
        char name[32];
        std::snprintf(name, sizeof name, fmt, v);
        std::snprintf(CROWD_cueNames[n++], sizeof CROWD_cueNames[0], "%.11s", name);
    };
    for (int i = 1; i <= 17; i++) put("CNTRY%02d", i);
    // These two repeats bring the country group to 19 names, the count walkup draws from.
    put("CNTRY%02d", 16);
    put("CNTRY%02d", 17);
    for (int i = 1; i <= 13; i++) put("DANCE%02d", i);
    for (int i = 1; i <= 9; i++) put("GRUNG%02d", i);
    for (int i = 1; i <= 9; i++) put("HPHOP%02d", i);
    put("LATIN%02d", 2);
    put("LATIN%02d", 3);
    for (int i = 1; i <= 6; i++) put("POP%02d", i);
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 12, 13, 14, 16}) put("ROCK%02d", i);
    put("LOOP", 0);
    for (int i = 1; i <= 19; i++) put("HOMER%02d", i);
    for (const char *pa :
         {"PAYAAW", "PABEAN", "PACUKOO", "PABOING", "PACORK", "PASPLSH", "PATWANG"})
        std::snprintf(CROWD_cueNames[n++], sizeof CROWD_cueNames[0], "%s", pa);
    std::snprintf(CROWD_cueNames[n++], sizeof CROWD_cueNames[0], "VEND%s",
                  CROWD_teamCodes[CROWD_VENDORTEAM]);
    for (int i = 1; i <= 37; i++) put("VEND%03d", i);
    for (int i = 1; i <= 5; i++) put("GHECK%02d", i);
    // Follows the team codes, so the home team's number leads straight to its heckle bank.
    for (const char *code : CROWD_teamCodes)
        std::snprintf(CROWD_cueNames[n++], sizeof CROWD_cueNames[0], "HKL%s", code);
    // Entries 0 to 29 are picked by team number, 30 to 34 are shared by all teams, and 39 to 42
    // are the random rally songs.
    for (int i = 0; i <= 44; i++) put("RALLY%02d", i);
    for (int i = 1; i <= 11; i++) put("GENER%02d", i);
    for (int i = 1; i <= 13; i++) put("EVENT%02d", i);
    // The repeats here and in the PRIZE group are counted in the group sizes: 11, 14, 42 and 41
    // names, 108 together, as CROWD_PickAnnouncement expects.
    put("EVENT%02d", 12);
    for (int i = 1; i <= 42; i++) put("PAGER%02d", i);
    for (int i = 1; i <= 27; i++) put("PRIZE%02d", i);
    put("PRIZE%02d", 27);
    for (int i = 29; i <= 41; i++) put("PRIZE%02d", i);
    put("SPSHL%02d", 2);
    put("SPSHL%02d", 1);
    for (int i = 3; i <= 10; i++) put("SPSHL%02d", i);
}

int CROWD_CueIsAnnouncement(int n) { return (n >= CROWD_CUE_GENER && n < CROWD_CUES) ? 1 : 0; }

// The counts agree with the patches the players draw: six for generic heckles, three for team
// heckles and shared vendors, four for the team vendor, and one for the rest.
int CROWD_CuePatchCount(int n) {
    if (n >= CROWD_CUE_GHECK && n < CROWD_CUE_HECKLE) return 6;
    if (n >= CROWD_CUE_HECKLE && n < CROWD_CUE_RALLY) return 3;
    if (n >= CROWD_CUE_VENDOR && n < CROWD_CUE_GHECK) return 3;
    if (n == CROWD_CUE_TEAMVENDOR) return 4;
    return 1;
}

// ---- Random numbers --------------------------------------------------------------------

namespace {
// A linear congruential step whose upper bits are returned, 0 to 32767. From the starting state of
// 1 the state becomes 2745024 and the first number is 41.
int32_t rand15() {
    randstate = randstate * 214013u + 2531011u;
    return static_cast<int32_t>((randstate >> 16) & 0x7fff);
}
} // namespace

void CROWD_SeedRandom(const uint32_t words[6]) {
    uint32_t s = 0x43524f57u; // mixes all six words
    // The multiplication in each round makes the result depend on the order of the words as well
    // as on their values.
    for (int i = 0; i < 6; i++) s = (s ^ words[i]) * 0x9E3779B1u + static_cast<uint32_t>(i);
    randstate = s;
}

int32_t CROWD_Random(int32_t n) {
    // Both threads draw numbers, so the generator's state is changed only under the lock.
    const Hold hold;
    // A bound of 0 would divide by zero below, so it is reported and answered with 0.
    if (n <= 0) {
        std::fprintf(stderr, "This would have killed us before!!!  %s: %d\n",
                     "source\\common\\crowdai", 139);
        return 0;
    }
    return rand15() % n;
}

// The low bound can come up and the high one cannot: 24 and 40 give 24 to 39. Equal bounds would
// ask for a draw from nothing, so that value is returned with a message.
int32_t CROWD_RandomRange(int32_t low, int32_t high) {
    if (low == high) {
        std::fprintf(stderr, "This would have killed us before!!!  %s: %d  low = %d, high = %d\n",
                     "source\\common\\crowdai", 153, low, high);
        return high;
    }
    return low + CROWD_Random(high - low);
}

// The shares are tenths and should add up to 10; if they add up to less, the last entry takes the
// rest.
int32_t CROWD_PickWeighted(const int32_t *weights) {
    const int32_t r = CROWD_Random(10);
    const int32_t count = weights[0];
    int32_t sum = 0;
    for (int32_t i = 0; i < count; i++) {
        sum += weights[1 + i];
        if (sum > r) return i;
    }
    return count > 0 ? count - 1 : 0;
}

// ---- The timed events ------------------------------------------------------------------

int32_t CROWD_AddTimedEvent(int32_t delay, CROWD_Callback callback, int32_t first, int32_t second,
                            int32_t keep) {
    // Returns the event's stamp, which CROWD_CancelEvent takes, or 0 when the event was refused.
    // Callers that hold the lock already may come in here, callbacks included.
    const Hold hold;
    int slot = -1;
    for (int i = 0; i < CROWD_EVENTSLOTS && slot < 0; i++)
        if (!CROWD_timedEvents[i].armed) slot = i;
    if (slot < 0) {
        // Full: the non-kept slot nearest to firing gives way, its callback run at once.
        for (int i = 0; i < CROWD_EVENTSLOTS; i++) {
            const CROWD_TimedEvent &e = CROWD_timedEvents[i];
            // The running slot is left out, as its callback is in progress and would be entered a
            // second time.
            if (e.keep || i == S.runningSlot) continue;
            if (slot < 0 || e.countdown < CROWD_timedEvents[slot].countdown) slot = i;
        }
        if (slot < 0) return 0; // every slot is kept: the new event is refused
        CROWD_TimedEvent &e = CROWD_timedEvents[slot];
        if (e.callback) {
            const CROWD_Callback cb = e.callback;
            const int32_t a = e.first, b = e.second;
            // Disarmed before the call, so the callback cannot be picked and run again if it adds
            // events of its own.
            e.armed = 0;
            e.keep = 0;
            cb(a, b);
            // The callback may have taken free slots itself; the freed one is ours unless it
            // was taken meanwhile.
            if (CROWD_timedEvents[slot].armed)
                return CROWD_AddTimedEvent(delay, callback, first, second, keep);
        }
    }
    CROWD_TimedEvent &e = CROWD_timedEvents[slot];
    // The tick subtracts 1 before it tests, so delays of 0 and 1 both fire at the event's first
    // turn.
    e.countdown = delay;
    e.callback = callback;
    e.first = first;
    e.second = second;
    e.keep = keep;
    e.armed = -1;

    const uint32_t t = tickcount.load();
    // Events added in the same tick get stamps 6000 apart: at tick 1000 they are 1000, 7000 and
    // 13000.
    int32_t stamp =
        (S.haveStamp && t == S.lastStampTick) ? S.lastStamp + 6000 : static_cast<int32_t>(t);
    for (;;) {
        // Zero means "no event" and an armed event's stamp must stay unique, so either case moves
        // on by another 6000.
        bool taken = stamp == 0;
        for (int i = 0; i < CROWD_EVENTSLOTS && !taken; i++)
            taken = i != slot && CROWD_timedEvents[i].armed && CROWD_timedEvents[i].stamp == stamp;
        if (!taken) break;
        stamp += 6000;
    }
    S.haveStamp = true;
    S.lastStampTick = t;
    S.lastStamp = stamp;
    e.stamp = stamp;
    return stamp;
}

void CROWD_CancelEvent(int32_t stamp) {
    const Hold hold;
    if (stamp == 0) return;
    for (CROWD_TimedEvent &e : CROWD_timedEvents)
        if (e.armed && e.stamp == stamp) {
            e.armed = 0;
            e.keep = 0;
        }
}

// Clears each armed event with this callback. It may be called from a callback: the tick then
// finds the slot disarmed and does not rearm it.
void CROWD_CancelCallback(CROWD_Callback callback) {
    const Hold hold;
    for (CROWD_TimedEvent &e : CROWD_timedEvents)
        if (e.armed && e.callback == callback) {
            e.armed = 0;
            e.keep = 0;
        }
}

// Runs the waiting events now and ignores their results, so a repeating one ends too. Each is
// disarmed before its call.
void CROWD_FlushCallback(CROWD_Callback callback) {
    const Hold hold;
    for (CROWD_TimedEvent &e : CROWD_timedEvents)
        if (e.armed && e.callback == callback) {
            e.armed = 0;
            e.keep = 0;
            callback(e.first, e.second);
        }
}

void CROWD_ClearTimedEvents() {
    const Hold hold;
    for (CROWD_TimedEvent &e : CROWD_timedEvents) {
        e.armed = 0;
        e.countdown = 0;
        e.keep = 0;
    }
}

void CROWD_TimerTick() {
    const Hold hold;
    // Tested under the lock, because CROWD_Shutdown clears the flag under it before the banks are
    // released.
    if (!inited.load()) return;
    S.tickCounter++;
    for (int i = 0; i < CROWD_EVENTSLOTS; i++) {
        CROWD_TimedEvent &e = CROWD_timedEvents[i];
        // While paused, the other events keep their remaining time and go on from there after
        // CROWD_Resume; the level still moves.
        if (S.paused && e.callback != CROWD_LevelStep) continue;
        e.countdown -= 1;
        if (e.countdown > 0 || !e.armed || !e.callback) continue;
        // Remembered because the callback may cancel its own event and a new one may take the
        // slot; the stamp tells the two apart.
        const int32_t stamp = e.stamp;
        S.runningSlot = i;
        const int32_t next = e.callback(e.first, e.second);
        S.runningSlot = -1;
        if (!e.armed || e.stamp != stamp) continue; // cancelled or taken over meanwhile
        if (next != 0) {
            // The callback's result is the time to its next run, so repeating events need no call
            // to CROWD_AddTimedEvent.
            e.countdown = next;
        } else {
            e.armed = 0;
            e.keep = 0;
        }
    }
}

// Runs every 6 ticks and moves the level up by at most 16 or down by at most 12. A rise from 0 to
// 320 takes 20 steps or 120 ticks, the way back 27 steps or 162 ticks.
int32_t CROWD_LevelStep(int32_t, int32_t) {
    const Hold hold;
    const uint32_t now = S.tickCounter;
    // While the play state is 0 the activity time is kept fresh, so such stretches do not count as
    // idle.
    if (playStateIdle.load()) S.activityTick = now;
    const uint32_t idle = now - S.activityTick;
    if (idle > 3000 && !S.idle) {
        // Added once per idle period, as the idle flag stops a second one. Kept, so a full table
        // does not drop the announcements.
        CROWD_AddTimedEvent(0, cbAnnouncement, 0, 0, 1);
        S.idle = true;
    }
    // The held voice does not wait for the idle flag; after 600 quiet ticks it fades out over 800.
    if (S.heldVoice >= 0 && idle > 600) {
        autovol(S.heldVoice, 800, SND_AUTO_STOP);
        S.heldVoice = -1;
    }
    const int32_t t = clamp(target(), 0, CROWD_MAXLEVEL);
    CROWD_targetLevel.store(t);
    int32_t L = level();
    if (L < t)
        L = std::min(L + 16, t);
    else if (L > t)
        L = std::max(L - 12, t);
    CROWD_level.store(L);
    crowdmix(L);
    int32_t peak = CROWD_peakLevel.load();
    if (S.idle && peak > L) {
        // Sinks by 8 a step and stops at the current level.
        peak = clamp(std::max(peak - 8, L), 0, CROWD_MAXLEVEL);
        CROWD_peakLevel.store(peak);
        crowdmix(peak);
    }
    return 6;
}

void CROWD_MarkActivity() {
    const Hold hold;
    // The next batter may then be announced again. Clearing the idle flag also ends the
    // announcement event at its next run.
    if (S.idle) S.batterAnnounced = false; // an idle period ends
    S.activityTick = S.tickCounter;
    S.idle = false;
}

// ---- Targets and importance ------------------------------------------------------------

void CROWD_ComputeExcitementTarget() {
    CROWD_journal.excitement++;
    if (!inited.load()) return;
    const Hold hold;
    snapshot();
    // At least 1, so a game record without a length cannot cause a division by zero.
    const int32_t i = S.inning, n = std::max<int32_t>(S.innings, 1);
    int32_t t;
    switch (FE_settings.byte(FE_GAMEMODE)) {
        case 1: t = 160 * i / n; break;
        case 3:
        case 5: t = 80 * i / n + 240; break;
        default: t = 80 * i / n + 160; break;
    }
    // The cap applies to the inning's share only. In the default mode inning 5 of 9 gives 204; a
    // runner at index 1 adds 32, the home side batting 128, and two strikes with one out 48, for
    // 412.
    t = std::min(t, 320);
    if (runneron(1)) t += 32;
    if (runneron(2)) t += 32;
    if (runneron(3)) t += 64;
    if (homebats()) t += 128;
    t += 16 * GAME_state[GAME_STRIKES] + 16 * GAME_state[GAME_OUTS];
    CROWD_targetLevel.store(std::min(t, CROWD_MAXLEVEL));
}

// The resting target between pitches, with no runners or count: inning 5 of 9 gives 88. It uses
// the copied facts, as timed events call it on the timer thread.
void CROWD_InningTarget() {
    const Hold hold;
    const int32_t n = std::max<int32_t>(S.innings, 1);
    CROWD_targetLevel.store(clamp(160 * S.inning / n, 0, CROWD_MAXLEVEL));
}

int32_t CROWD_Importance() {
    static constexpr int8_t table[7][6] = {
        {2, 3, 4, 6, 7, 8},  {2, 4, 5, 6, 7, 8},  {3, 5, 6, 7, 8, 9},  {3, 6, 7, 9, 10, 10},
        {3, 5, 7, 9, 9, 10}, {3, 4, 5, 6, 7, 10}, {2, 3, 4, 5, 6, 10},
    };
    // Shifts the inning so that the last regulation inning is 9 whatever the game's length: the
    // 7th of 7 counts as 9.
    const int32_t p = GAME_state[GAME_INNING] - GAME_state[GAME_REGULATION] + 9;
    const int32_t d = GAME_score[0] - GAME_score[4];
    const int row = d <= -5   ? 0
                    : d <= -2 ? 1
                    : d == -1 ? 2
                    : d == 0  ? 3
                    : d == 1  ? 4
                    : d <= 4  ? 5
                              : 6;
    const int col = p <= 3 ? 0 : p <= 6 ? 1 : p == 7 ? 2 : p == 8 ? 3 : p == 9 ? 4 : 5;
    // Close scores and late innings rate highest, from 2 to 10. A tied game scores 3 in the first
    // inning of nine and 10 in the ninth.
    return table[row][col];
}

// ---- Cue banks -------------------------------------------------------------------------

int32_t CROWD_LoadCueFile(const char *name, int32_t announcement) {
    const Hold hold;
    // The load releases the old bank, so it is refused while the last cue voice is still playing
    // from it.
    if (S.cueVoice >= 0 && !SNDfinished(S.cueVoice)) return -1;
    if (!asyncreader.load()) return -1; // no loader (the sound system is not started)
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s/Z%s.GEN",
                  INSTALL_paths.path[announcement == 1 ? INSTALL_PA : INSTALL_SFX], name);
    // A bank that is already in counts as accepted too, so its player can run at once.
    if (AUDIO_LoadCueBankAsync(path, 1) < 0) return -1;
    S.cueLoadTick = S.tickCounter;
    S.cueLoads++;
    return 1;
}

int32_t CROWD_PickAnnouncement() {
    const Hold hold;
    // First and last entry of the four groups, numbered from CROWD_CUE_GENER. They must match the
    // group sizes written by CROWD_BuildCueNames.
    static constexpr int32_t first[4] = {0, 11, 25, 67}, last[4] = {10, 24, 66, 107};
    int32_t g = 0;
    bool fresh = false;
    for (int draw = 0; draw < 8 && !fresh; draw++) {
        g = CROWD_Random(4);
        fresh = !S.usedGroup[g];
    }
    // After eight draws without an unused group all marks are cleared, and the last group drawn is
    // used and marked again.
    if (!fresh) std::memset(S.usedGroup, 0, sizeof S.usedGroup);
    S.usedGroup[g] = 1;
    int32_t e = first[g];
    // Up to nine tries for an entry not yet heard; if all of them hit used ones, the last is
    // played again.
    for (int draw = 0; draw < 9; draw++) {
        e = CROWD_RandomRange(first[g], last[g] + 1);
        if (!S.usedEntry[e]) break;
    }
    S.usedEntry[e] = 1;
    return CROWD_CUE_GENER + e;
}

// ---- Start, ambience, pause, shutdown --------------------------------------------------

void CROWD_Init() {
    // Done before the lock is taken, because the shutdown waits for the timer thread, which may
    // itself need the lock.
    if (inited.load()) CROWD_Shutdown();
    CROWD_BuildCueNames();
    {
        const Hold hold;
        S = CrowdState{};
        SNDplaysetdef(&S.play);
        S.play.key = 60;
        S.play.pan = 64;
        S.heldVoice = S.cueVoice = -1;
        S.cueInProgress = -1;
        S.crowdSlot = -1;
        S.runningSlot = -1;
        CROWD_level.store(0);
        CROWD_peakLevel.store(0);
        CROWD_ClearTimedEvents();
        snapshot();
        uint32_t seeds[6];
        // The six seed words lie 4 bytes apart in the settings, so the same settings start the
        // same random sequence.
        for (int i = 0; i < 6; i++) seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
        CROWD_SeedRandom(seeds);

        char path[INSTALL_RESULTSIZE];
        std::snprintf(path, sizeof path, "%s", INSTALL_SfxPath("zsndcrwd.gen"));
        S.bankImage = loadfilequiet(path, 0);
        if (!S.bankImage) {
            std::fprintf(stderr, "CROWD_Init: no crowd bank %s; the crowd stays silent\n", path);
        } else if (SNDbankadd(&S.crowdSlot, S.bankImage) < 0) {
            std::fprintf(stderr,
                         "CROWD_Init: the crowd bank %s was refused; the crowd stays silent\n",
                         path);
            S.crowdSlot = -1;
            freeimages();
        }
        std::snprintf(path, sizeof path, "%s", INSTALL_SfxPath("zcrowd.orc"));
        // The definition is of use only with its bank, so it is not looked for when the bank is
        // missing or refused.
        if (S.bankImage) {
            S.orcImage = loadfilequiet(path, 0);
            if (!S.orcImage)
                std::fprintf(stderr, "CROWD_Init: no crowd definition %s; the crowd stays silent\n",
                             path);
        }
        // Set last and under the lock, so the tick and the handlers find a complete state. Missing
        // files do not prevent it: events still run, without the ambience.
        inited.store(1);
    }
    addsectimer(CROWD_TimerTick);
}

void CROWD_StartAmbience() {
    CROWD_journal.starts++;
    if (!inited.load()) return;
    const Hold hold;
    snapshot();
    // True only when the library accepted the definition; CROWD_Shutdown stops the ambience only
    // then.
    S.ambienceReady = false;
    if (S.crowdSlot >= 0 && S.orcImage) {
        const int32_t r = SNDcrowdset(S.crowdSlot, static_cast<SNDCROWD *>(S.orcImage));
        if (r < 0)
            std::fprintf(stderr,
                         "CROWD_StartAmbience: the crowd definition was refused (%d); the "
                         "crowd stays silent\n",
                         r);
        S.ambienceReady = r >= 0;
    }
    if (S.ambienceReady) SNDcrowdstart(127);
    SNDcrowdvol(AUDIO_Level(AUDIO_crowdVolume, 56));
    crowdmix(0);
    S.heldVoice = -1;
    SNDmastervol(127);
    CROWD_ComputeExcitementTarget();
    S.paused = false;
    S.importance = 1;
    S.repeatingCheer = false;
    S.batterAnnounced = false;
    // Counting from now also holds back out and safe reactions for the first 50 ticks.
    S.outCueTick = S.safeCueTick = S.tickCounter;
    S.openingSpecial = true;
    later(0, CROWD_LevelStep, 0, 0, 1);

    // One coin picks between two openings and keeps their timings matched: a rise of 300 ticks
    // with patch 20 at 370, or of 260 with patch 19 at 303.
    const bool first = CROWD_Random(2) == 0;
    const SNDHANDLE h = flat(23, 0);
    // The voice began at volume 0 and rises from there; the fade-out queued below starts after 500
    // ticks and takes 400.
    autovol(h, first ? 300 : 260, AUDIO_Level(AUDIO_crowdVolume, 96));
    later(500, cbFadeOut, h, 400);
    later(first ? 370 : 303, cbFlat, first ? 20 : 19, 90);
    later(380, cbReact, R_PAIRED);
    later(450, cbReact, R_CLAPRUN);
    later(300, cbReact, R_CALLRUN);
    later(450, cbReact, R_CALLRUN);
    later(700, cbRally, 41 + CROWD_Random(2));
    later(2000, cbRally, 39 + CROWD_Random(2));
    // Both loops choose their own next delay from then on, so these calls set only the first wait.
    later(CROWD_RandomRange(700, 12000), cbCheerSequence);
    later(CROWD_RandomRange(3000, 9000), cbVendorLoop);
}

void CROWD_Resume() {
    if (!inited.load()) return;
    const Hold hold;
    snapshot();
    // The tick counter runs on during a pause, so the activity time is renewed here and the pause
    // does not count as idle time.
    CROWD_MarkActivity();
    S.paused = false;
    record(CROWD_SND_FADEIN, 25);
    SNDcrowdfadein(25);
    later(25, cbEffect, 32, 96);
    CROWD_ComputeExcitementTarget();
}

void CROWD_Shutdown() {
    CROWD_journal.shutdowns++;
    if (!inited.load()) return;
    // Off the secondary list first, outside the lock: removing the last function waits for
    // the timer's thread, which may be waiting for the lock.
    removesectimer(CROWD_TimerTick);
    const Hold hold;
    inited.store(0);
    // The ambience stops before its bank leaves the slot, and the images are released last.
    if (S.ambienceReady) SNDcrowdstop();
    S.ambienceReady = false;
    if (S.crowdSlot >= 0) SNDbankremove(S.crowdSlot);
    S.crowdSlot = -1;
    freeimages();
    AUDIO_State &a = AUDIO_state;
    // A bank still loading is left alone, since its request has yet to be answered by
    // AUDIO_PollCueBank.
    if (!a.cuePending && a.cueImage) {
        if (a.cueSlot >= 0) SNDbankremove(a.cueSlot);
        a.cueSlot = -1;
        releasememadr(a.cueImage);
        a.cueImage = nullptr;
        a.cueName[0] = 0;
    }
    CROWD_ClearTimedEvents();
}

void CROWD_FrameHook() {
    CROWD_journal.frames++;
    playStateIdle.store(GAME_playState == 0 ? 1 : 0);
}

int CROWD_Running() { return inited.load(); }

SNDHANDLE CROWD_CueVoice() {
    const Hold hold;
    return S.cueVoice;
}

// ---- Recording -------------------------------------------------------------------------

void CROWD_RecordSounds(int on) {
    const Hold hold;
    recording = on != 0;
    recorded = 0;
}
int32_t CROWD_RecordedCount() {
    const Hold hold;
    return recorded;
}
CROWD_SoundCall CROWD_Recorded(int32_t i) {
    const Hold hold;
    // Only the last 4096 calls are held: after 5000, indexes 904 to 4999 are valid and any other
    // gives an empty record.
    if (i < 0 || i >= recorded || i < recorded - RECORDRING) return CROWD_SoundCall{};
    return ring[i % RECORDRING];
}

// ---- Event handlers --------------------------------------------------------------------

void CROWD_ReactLayers() {
    CROWD_ENTRY();
    reactlayers();
}
void CROWD_ReactEchoLayers() {
    CROWD_ENTRY();
    echolayers();
}
void CROWD_CallLayers() {
    CROWD_ENTRY();
    calllayer();
}
void CROWD_AltReactLayers() {
    CROWD_ENTRY();
    alt();
}

void CROWDEVENT_StartGame() {
    CROWD_ENTRY();
    paired();
    effect(51, 127);
    CROWD_ComputeExcitementTarget();
}

void CROWDEVENT_GameStartRepeat() {
    CROWD_ENTRY();
    paired();
    later(250, cbReact, R_PAIRED);
}

// Queues the build-up to the first pitch. With the visitors batting it is a held or swelling voice
// and perhaps an announcement; with the home side it is walk-up music and a reaction chosen by the
// batter's class and band.
void CROWDEVENT_BatterUp() {
    CROWD_ENTRY();
    // Half of the batter's figure sets the band below: a figure of 7 gives 3, the low band, 8 to
    // 13 the middle, and 14 gives 7, the high band.
    const int32_t s = batterruns() / 2;
    S.genre = batterattribute(13);
    S.reactionClass = clamp(batterattribute(14), 0, 2);
    S.importance = CROWD_Importance();
    S.specialCue = false;
    // Ends the repeating cues left over from the previous play; each stops at its next run.
    S.repeatFlag = false;
    CROWD_ComputeExcitementTarget();
    if (CROWD_Random(16) == 0) later(1100, cbTeamHeckle, 1);
    if (!homebats()) {
        // One chance in four, and not again until an idle period or a half inning has ended. The
        // flag is set only if the load was accepted.
        if (CROWD_Random(4) == 0 && !S.batterAnnounced) {
            if (loadcue(CROWD_PickAnnouncement(), 1) == 1) {
                later(0, cbAnnouncePlayer, 0, 96);
                S.batterAnnounced = true;
            }
        }
        if (S.reactionClass == 2) {
            later(400, cbReact, R_SOFTSWELL);
            later(400, cbReact, R_HELD);
        } else {
            later(500, cbReact, R_HELD);
        }
        later(CROWD_RandomRange(350, 450), cbCrowd, 13, 12);
    } else {
        walkup();
        const int band = s > 6 ? 2 : s <= 3 ? 0 : 1; // low, middle, high
        bool clap = false;
        // Class and band form one number from 0 to 8: class 1 in the high band is 5, the same
        // reaction as class 2 in the middle, 7. The default case is 6.
        switch (S.reactionClass * 3 + band) {
            case 0 * 3 + 2:
                later(400, cbReact, R_REACTLAYERS);
                later(500, cbReact, R_MEDIUM);
                later(420, cbReact, R_CLAPRUN);
                break;
            case 0 * 3 + 0: later(400, cbReact, R_PAIRED); break;
            case 0 * 3 + 1:
                later(400, cbReact, R_PAIRED);
                later(500, cbReact, R_SMALL);
                clap = true;
                break;
            case 1 * 3 + 2:
            case 2 * 3 + 1:
                later(500, cbReact, R_BIG);
                later(400, cbReact, R_REACTLAYERS);
                later(420, cbReact, R_CLAPRUN);
                break;
            case 1 * 3 + 0:
                later(400, cbReact, R_PAIRED);
                later(500, cbReact, R_SMALL);
                clap = true;
                break;
            case 1 * 3 + 1:
                later(400, cbReact, R_PAIRED);
                later(500, cbReact, R_MEDIUM);
                clap = true;
                break;
            case 2 * 3 + 2:
                later(500, cbReact, R_BIG);
                later(400, cbReact, R_REACTLAYERS);
                later(420, cbReact, R_CLAPRUN);
                later(CROWD_RandomRange(500, 600), cbReact, R_LONGCHEER);
                break;
            default: // class 2, low
                later(400, cbReact, R_PAIRED);
                later(500, cbReact, R_MEDIUM);
                later(420, cbReact, R_CLAPRUN);
                break;
        }
        // The middling reactions add a clap run only in an excited game, and then half the time.
        if (clap && target() > 380 && CROWD_Random(2) == 0) later(420, cbReact, R_CLAPRUN);
    }
    // The excitement set above falls back to the inning's resting target once the reactions have
    // started.
    later(500, cbInningTarget);
}

void CROWDEVENT_BatContact() {
    CROWD_ENTRY();
    effect(53, CROWD_RandomRange(86, 127));
}

void CROWDEVENT_BatHit() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
    effect(55, CROWD_RandomRange(96, 127));
    // Turns the launch speed into a strength of 0 to 10: a speed of 1000 gives 4000 / 1571 = 2, so
    // 7. The crack then peaks at 56 and the ring at 17 before the slider.
    const int32_t a = clamp(5 + (5 * BALL_state.launchSpeed - 1000) / 1571, 0, 10);
    // Started silent and faded up after 20 ticks over 40, then faded out from tick 70.
    const SNDHANDLE crack = play(30, 0, 60, 64);
    later(20, cbFadeTo, crack, 40 << 8 | AUDIO_Level(AUDIO_sfxVolume, 8 * a));
    later(70, cbFadeOut, crack, 10);
    // This local handle hides the recording buffer of the same name for the rest of the function.
    const SNDHANDLE ring = play(31, 0, 57, 64);
    autovol(ring, 60, AUDIO_Level(AUDIO_sfxVolume, a + 10));
    // Three bends on successive ticks pull the pitch down in steps before the fade.
    later(45, cbBend, ring, 56);
    later(46, cbBend, ring, 48);
    later(47, cbBend, ring, 40);
    later(60, cbFadeOut, ring, 10);
    if (derby() && S.repeatingCheer) cancelcheer();
}

void CROWDEVENT_BallContactFast() {
    CROWD_ENTRY();
    effect(54, CROWD_RandomRange(64, 96));
}

void CROWDEVENT_FoulBall() {
    CROWD_ENTRY();
    // BallInPlay sets the flag, and the first of a foul, a ball falling free or a catch attempt
    // clears it, so one ball in play draws one such reaction.
    if (S.firstFoul && !derby()) {
        S.firstFoul = false;
        if (homebats()) {
            if (S.importance > 7)
                big();
            else if (S.importance < 4)
                small();
            else
                medium();
        }
    }
    effect(58, CROWD_RandomRange(96, 127));
}

void CROWDEVENT_FoulDrop() {
    CROWD_ENTRY();
    effect(47, 96);
}

void CROWDEVENT_BallInPlay() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    S.firstFoul = true;
    CROWD_ComputeExcitementTarget();
    const int kind = GAME_state[GAME_HITKIND];
    if (kind == 4) {
        effect(48, 100);
    } else if (kind == 5) {
        effect(52, 100);
    } else {
        const int64_t h = fixhypot(BALL_state.velocity[0] >> 8, BALL_state.velocity[2] >> 8);
        // Scales the horizontal speed in 64 bits, as the product exceeds 32: an h of 3000 gives
        // 29, which falls in the band up to 35 and plays patch 49 at 110.
        const int64_t d = ((h << 8) * 167563) >> 32;
        if (d <= 15)
            effect(49, 90);
        else if (d <= 27)
            effect(49, 100);
        else if (d <= 35)
            effect(49, 110);
        else if (d <= 40)
            effect(51, 110);
        else
            effect(51, 127);
    }
    const int32_t t = target();
    // Moves the target towards 511 by a tenth of the remaining distance for each point of
    // importance: from 300 at importance 7 it adds 21 * 7 and gives 447.
    CROWD_targetLevel.store(std::min(t + (511 - t) / 10 * S.importance, CROWD_MAXLEVEL));
    if (derby()) {
        crowdcue(8);
        later(50, cbReact, R_REACTLAYERS);
    } else if (!homebats()) {
        crowdcue(8);
        held();
    } else {
        if (S.importance > 7)
            medium();
        else if (S.importance <= 3)
            crowdcue(8);
        else
            small();
        if (target() > 380 && CROWD_Random(2) == 0) crowd(29, 40);
    }
}

void CROWDEVENT_Longball() {
    CROWD_ENTRY();
    CROWD_targetLevel.store(CROWD_MAXLEVEL);
    if (homebats()) {
        medium();
        // Cue 7 repeats from the next tick until the next batter clears the flag.
        S.repeatFlag = true;
        later(0, cbRepeatCue7);
    }
}

void CROWDEVENT_BuntShown() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (!homebats()) {
        crowdcue(8);
        later(70, cbReact, R_REACTLAYERS);
    } else {
        small();
        if (target() > 380 && CROWD_Random(2) == 0) crowd(29, -1);
    }
}

void CROWDEVENT_CatchDecided() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
    if (homebats()) {
        medium();
    } else {
        altecho();
        if (CROWD_Random(2) == 0) later(CROWD_RandomRange(200, 300), cbHeckle, 2);
    }
}

void CROWDEVENT_BallFallsFree() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
    if (!S.firstFoul) return;
    S.firstFoul = false;
    if (!homebats()) {
        if (S.importance < 4)
            small();
        else if (S.importance < 8)
            medium();
        else
            big();
        if (CROWD_Random(2) == 0) later(300, cbRally, -1);
    } else if (GAME_state[GAME_HITKIND] != 4) {
        softalt();
    }
}

void CROWDEVENT_CatchAttempt() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
    if (!S.firstFoul) return;
    S.firstFoul = false;
    if (!homebats())
        medium();
    else
        altecho();
}

void CROWDEVENT_BallGrabbed() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
}

void CROWDEVENT_PlayResult() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (homebats()) {
        if (GAME_state[GAME_OUTS] == 2)
            longalt();
        else
            altecho();
    }
    if (S.openingSpecial) {
        // The opening announcement stays due until a load is accepted, so a busy cue bank only
        // puts it off to a later play result. From then on each result brings an effect instead.
        if (loadcue(CROWD_CUE_SPECIAL, 1) == 1) {
            later(0, cbAnnouncePlayer, 0, 127);
            S.openingSpecial = false;
        }
    } else {
        paeffect(2);
    }
}

void CROWDEVENT_Homerun() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    CROWD_ComputeExcitementTarget();
    if (!homebats()) {
        longalt();
        return;
    }
    const int32_t L = level();
    // The cheer starts 50 ticks later, but repeatingCheer is set at once, so an event in between
    // can still cancel it.
    later(50, cbStartCheer);
    S.repeatingCheer = true;
    if (CROWD_Random(4) < 3)
        homerunmusic();
    else
        later(CROWD_RandomRange(600, 800), cbReact, R_LONGCHEER);
    later(500, cbCrowd, 9, -1);
    later(500, cbCrowd, 10, -1);
    later(700, cbCrowd, 5, -1);
    later(700, cbCrowd, 6, -1);
    later(933, cbCrowd, 6, 90);
    later(933, cbCrowd, 5, 90);
    // This last pair comes later the louder the crowd already is: 500 ticks at level 0, 1000 at
    // level 256.
    const int32_t d = 500 + 1000 * L / 512;
    later(d, cbCrowd, 5, -1);
    later(d, cbCrowd, 6, -1);
    if (target() > 400) claprun();
}

void CROWDEVENT_DerbyHit() {
    CROWD_ENTRY();
    // The old cheer is cancelled first, so two loops never wear down the same cheer volume
    // together.
    cancelcheer();
    later(50, cbStartCheer);
    S.repeatingCheer = true;
    if (CROWD_Random(4) < 3)
        big();
    else
        medium();
}

void CROWDEVENT_RunScores() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (homebats()) {
        // Only the highest importance starts the repeating cheer, which begins at once here and
        // not after a delay.
        if (S.importance == 10) {
            S.repeatFlag = true;
            later(0, cbRepeatCue7);
            repeatingcheer();
            S.repeatingCheer = true;
        }
        medium();
        if (CROWD_Random(2) == 0) later(CROWD_RandomRange(200, 300), cbHeckle, 1);
    } else {
        held();
        crowd(13, CROWD_RandomRange(32, 48));
        if (CROWD_Random(2) == 0) later(CROWD_RandomRange(200, 300), cbHeckle, 2);
    }
}

namespace {
// After two strikes: a team rally or a heckle of the form given, by the game's progress.
void rallyorheckle(int32_t form) {
    // With three or more innings to go, a heckle follows seven times in eight. Later in the game
    // rallies take over: 1/8 at first and 7/8 of the rest, 57 times in 64.
    if (CROWD_Random(8) == 0)
        later(CROWD_Random(200), cbTeamRally);
    else if (S.innings - S.inning >= 3)
        later(CROWD_RandomRange(200, 300), cbHeckle, form);
    else if (CROWD_Random(8) < 7)
        later(CROWD_Random(200), cbTeamRally);
    else
        later(CROWD_RandomRange(200, 300), cbHeckle, form);
}
} // namespace

void CROWDEVENT_Strike() {
    CROWD_ENTRY();
    if (S.repeatingCheer) cancelcheer();
    const int strikes = GAME_state[GAME_STRIKES];
    if (strikes >= 3) {
        highwhistle();
        CROWD_ComputeExcitementTarget();
    } else {
        later(100, cbReact, R_LOWWHISTLE);
        // Before the third strike the excitement is left to fall back to the resting target after
        // 200 ticks; the third strike recomputes it in full.
        later(200, cbInningTarget);
    }
    // The reactions below belong to the second strike only.
    if (strikes != 2) return;
    if (!homebats()) {
        swell(false);
        rallyorheckle(1);
    } else if (CROWD_Random(4) < 3) {
        if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT)
            softalt();
        else if (CROWD_Random(4) < 3)
            held();
        else
            longcall();
        rallyorheckle(2);
    }
}

void CROWDEVENT_Ball() {
    CROWD_ENTRY();
    const int balls = GAME_state[GAME_BALLS];
    // Up to the third ball the target returns to rest after 200 ticks; on the fourth it is
    // recomputed at once.
    if (balls < 4)
        later(200, cbInningTarget);
    else
        CROWD_ComputeExcitementTarget();
    if (!homebats()) {
        if (balls == 1 && CROWD_Random(8) == 0)
            held();
        else if ((balls == 2 && CROWD_Random(2) == 0) ||
                 (balls == 3 && GAME_state[GAME_STRIKES] == 0))
            longcall();
    } else {
        if (balls == 1 && CROWD_Random(4) == 0)
            swell(false);
        else if (balls == 2 && CROWD_Random(2) == 0)
            reactlayers();
        else if (balls == 3)
            paired();
    }
}

void CROWDEVENT_HitByPitch() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    effect(42, -1);
    if (!homebats())
        paired();
    else if (CROWD_Random(4) < 3)
        longcall();
    else
        held();
    later(60, cbPaEffect, 1);
}

void CROWDEVENT_Strikeout() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    // Read after the recomputation, so runners, strikes and outs all count in the choice below.
    const int32_t t = target();
    if (homebats()) {
        if (t <= 380)
            altecho();
        else
            longalt();
    } else {
        if (t < 380)
            paired();
        else if (t <= 440)
            small();
        else
            medium();
        if (CROWD_Random(2) == 0) crowd(29, -1);
    }
}

void CROWDEVENT_StrikeoutBunting() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    const int32_t t = target();
    if (!homebats()) {
        if (S.importance > 7)
            big();
        else if (S.importance > 3)
            medium();
        else
            paired();
        if (CROWD_Random(2) == 0) later(300, cbRally, -1);
    } else {
        // One coin serves all three bands, and the target decides which two reactions it chooses
        // between.
        const bool heads = CROWD_Random(2) == 0;
        if (t < 380) {
            if (heads)
                softalt();
            else
                held();
        } else if (t <= 440) {
            if (heads)
                softalt();
            else
                altecho();
        } else {
            if (heads)
                longalt();
            else
                altecho();
        }
    }
}

void CROWDEVENT_StrikeoutClutch() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (!homebats())
        small();
    else
        paired();
}

void CROWDEVENT_Walk() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (!homebats())
        paired();
    else if (CROWD_Random(2) == 0)
        held();
    else
        longcall();
}

void CROWDEVENT_Steal() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (homebats() && CROWD_Random(4) == 0) paired();
}

void CROWDEVENT_PlayerCollide() {
    CROWD_ENTRY();
    // The collision's note goes with the game's other lines; stderr is for what went wrong.
    std::printf("CROWDEVENT_PlayerCollide...\n");
    effect(46, CROWD_RandomRange(48, 64));
}

void CROWDEVENT_RunnerTagUp() {
    CROWD_ENTRY();
    effect(44, CROWD_RandomRange(64, 96));
}

void CROWDEVENT_Throw() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    effect(55, CROWD_RandomRange(96, 127));
}

void CROWDEVENT_BaseOut() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    // The 50-tick guard in outcue is shared by the four kinds of out, so the handler called first
    // decides the home crowd's reaction.
    outcue([] {
        held();
        altecho();
    });
}

void CROWDEVENT_PickoffOut() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    outcue([] { altecho(); });
}

void CROWDEVENT_TagPlay() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    outcue([] {
        held();
        longalt();
    });
}

void CROWDEVENT_RunnerOut() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    if (S.repeatingCheer) cancelcheer();
    outcue([] {
        if (target() <= 380) {
            if (CROWD_Random(4) < 3) altecho();
        } else if (CROWD_Random(4) < 3) {
            longalt();
        }
        held();
    });
}

void CROWDEVENT_SafeAtBase() {
    CROWD_ENTRY();
    CROWD_ComputeExcitementTarget();
    // Works like the guard in outcue but with its own tick, so a safe call and an out do not
    // silence each other.
    if (S.tickCounter - S.safeCueTick <= 50) return;
    S.safeCueTick = S.tickCounter;
    if (homebats())
        small();
    else
        held();
}

void CROWDEVENT_HalfInningEnd() {
    CROWD_ENTRY();
    if (FE_settings.byte(FE_GAMEMODE) != 1) return; // the season's games only
    // Keeps random rally songs away until the next batter, and the cleared flag allows that batter
    // an announcement.
    S.specialCue = true;
    S.batterAnnounced = false;
    CROWD_ComputeExcitementTarget();
    small();
    if (S.inning == 5) special();
}

void CROWDEVENT_PauseMenu() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    // The level step still runs while paused, so the crowd settles to the resting target behind
    // the menu.
    CROWD_InningTarget();
    // Fades still waiting would freeze with the other events and leave their voices sounding, so
    // they are started now, before the pause is set.
    CROWD_FlushCallback(cbFadeOut);
    S.paused = true;
    record(CROWD_SND_FADEOUT, 1);
    SNDcrowdfadeout(1);
    effect(33, 96);
    if (S.heldVoice >= 0) autovol(S.heldVoice, 500, SND_AUTO_STOP);
    // Forgotten once its fade has begun, so the next held call may start a new voice.
    S.heldVoice = -1;
}

void CROWDEVENT_Firework() {
    CROWD_ENTRY();
    effect(59, 100);
    // A softer second bang 11 ticks after the first.
    later(11, cbEffect, 59, 72);
}

void CROWDEVENT_UserCall() {
    CROWD_ENTRY();
    usercall();
}

void CROWDEVENT_UserCallLoud() {
    CROWD_ENTRY();
    flat(26, 127);
}

void CROWDEVENT_UserChant() {
    CROWD_ENTRY();
    // Three times in four the long clap patch, otherwise the short one, at a key of 61 to 63 so
    // that repeated claps vary a little.
    keyed(CROWD_Random(4) < 3 ? 27 : 28, CROWD_RandomRange(61, 64));
}

void CROWDEVENT_AnimStartCue() {
    CROWD_ENTRY();
    CROWD_MarkActivity();
    effect(57, CROWD_RandomRange(69, 127));
}
void CROWDEVENT_AnimCuePitched() {
    CROWD_ENTRY();
    keyed(58, 86);
}
void CROWDEVENT_AnimCuePitchedSoft() {
    CROWD_ENTRY();
    keyed(58, 80);
}
void CROWDEVENT_AnimCueMid() {
    CROWD_ENTRY();
    effect(58, 64);
}
void CROWDEVENT_AnimCueMidLow() {
    CROWD_ENTRY();
    effect(58, 62);
}
void CROWDEVENT_AnimCueSoft() {
    CROWD_ENTRY();
    effect(44, 32);
}
void CROWDEVENT_AnimCueOther() {
    CROWD_ENTRY();
    effect(34, 75);
}

// These four events are counted for the journal and make no sound, so they need neither the lock
// nor a running crowd.
void CROWDEVENT_PitchNoReaction() { CROWD_journal.events++; }
void CROWDEVENT_PlayTalk() { CROWD_journal.events++; }
void CROWDEVENT_RunnerReachesBase() { CROWD_journal.events++; }
void CROWDEVENT_TitleWon() { CROWD_journal.events++; }

void CROWD_AnimCue(int cue, int32_t, int) {
    // Passes an animation's cue on to its handler, which takes the lock and checks that the crowd
    // runs; unknown cues are ignored.
    switch (cue) {
        case ANIM_CUE_START: CROWDEVENT_AnimStartCue(); break;
        case ANIM_CUE_SOFT: CROWDEVENT_AnimCueSoft(); break;
        case ANIM_CUE_PITCHED: CROWDEVENT_AnimCuePitched(); break;
        case ANIM_CUE_MID: CROWDEVENT_AnimCueMid(); break;
        case ANIM_CUE_MIDLOW: CROWDEVENT_AnimCueMidLow(); break;
        case ANIM_CUE_PITCHEDSOFT: CROWDEVENT_AnimCuePitchedSoft(); break;
        case ANIM_CUE_OTHER: CROWDEVENT_AnimCueOther(); break;
        default: break;
    }
}
