// The camera director: every frame it decides which camera definition drives the view —
// the side's chosen view, the automatic switch between the pitch, the ball in play and the
// cuts between plays, the named shots gameplay asks for, zone, row and batter cameras, the
// replay cameras, the park's fly-in and the free cameras.
#include "camera.h"

#include "fe.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "runner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Chooses a definition for each frame and runs it through CAMERA_RunDefinition.
// CAMERA_StartForGame must come first; after it CAMERA_Update advances the blend and calls
// CAMERA_Director, which tries shots, zone and row cameras before the camera of the current mode.
// CAMERA_AutoDirect changes that mode from the state of play, while requests from gameplay mostly
// set fields in CAMERA_state that the next director run picks up. CAMERA_SetDirectorMode also runs
// the director at once with zero ticks, so code that it calls must accept a frame with no time in
// it.
CAMERA_State CAMERA_state{};
uint8_t CAMERA_freeCamera = 0;
int32_t CAMERA_cues[13] = {};
// When zero, requested shots still count down and become current, but the ordinary cameras stay in
// view.
uint8_t CAMERA_namedShots = 1;
// While set, the row cameras get the first try and named shots are not shown.
uint8_t CAMERA_managerCamera = 0;

// Indexed by shot number. Entry 0 means no shot, 1 to 30 can be requested, and 31 to 33 are drawn
// at random for a home-run cut.
const char *const CAMERA_shotNames[34] = {
    "",              "Pick1st",        "pickoff1stb",   "Pick2nd",        "Pick3rd",
    "Close1st",      "close1stSS2nd",  "close1stbunt",  "Close2nd",       "outfieldright",
    "outfieldcenter", "outfieldleft",  "Close3rd",      "throw3left",     "throw3center",
    "throw3right",   "closehomeleft",  "CloseHome",     "Strikeout B",    "Strikeout",
    "Homerun",       "Walk1st",        "WalkHome",      "pitchercam",     "BatterHome",
    "BatterHome2",   "BatterAway",     "BatterAway2",   "DerbyHRLeft",    "DerbyHRCenter",
    "DerbyHRRight",  "Home Run01",     "Home Run02",    "Home Run03"};
// The order must match the zone numbers that CAMERA_ZoneOf returns.
const char *const CAMERA_zoneNames[7] = {"InfieldLocked",     "LeftfieldLocked",
                                         "CenterfieldLocked", "RightfieldLocked",
                                         "FoulleftLocked",    "FoulbackLocked",
                                         "FoulrightLocked"};
// Three rows of four, indexed by row * 4 + mode with modes 0 to 3.
const char *const CAMERA_batterNames[12] = {
    "Pitcher1st", "Field1st",  "Throw1st",  "Throw1st",  "Batter1st", "Runner1st",
    "Runner1st",  "Runner1st", "Runner1st", "Runner1st", "Runner1st", "Runner1st"};
// One entry per 2048 units of yaw. A -1 marks a border sector, where CAMERA_ViewDirection prefers
// the code it gave last.
const int8_t CAMERA_sectorCodes[32] = {7, 7, -1, 0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3,
                                       3, 3, -1, 4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7};

namespace {

int flyindex = 0;            // the fly-in view being blended to
// Lets CAMERA_RunBatterCamera, which takes no tick count, run its definition for the right time.
int directorticks = 0;       // the elapsed ticks of the director's run
int rowtarget = -1;          // the row cameras' phase waiting to take effect
int rowmode = -1;            // the director mode the pending phase was chosen for
bool prepitch() { return GAME_state[259] != 0; }
// A sum or difference held to 32 bits: the ball and the players may stand anywhere in a
// snapshot or a replay.
int32_t held(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
bool playover() { return GAME_state[260] != 0; }
bool replaying() { return GAME_state[GAME_REPLAYPLAYING] != 0; }
bool derby() { return GAME_state[GAME_DERBY] != 0; }
bool betweenplays() { return playover() && !prepitch() && !replaying(); }

// Any index outside the table reads as 0, which then selects definition 0.
int phaseword(int index) {
    if (index < 0 || index >= CAMERA_PHASEWORDS) return 0;
    return CAMERA_phaseTable.word[index];
}
int findor0(const char *name) { return std::max(CAMERA_FindDefinition(name), 0); }

void runnamed(const char *name, int ticks) { CAMERA_RunDefinition(findor0(name), ticks); }

// The blend clock's step: elapsed ticks x speed (16.16) x 256.
void advance(int ticks, int32_t speed) {
    const int64_t delta = (int64_t(ticks) * speed) >> 8;
    // Negative steps count as none, and one call moves at most 256 of the units that
    // CAMERA_AdvanceBlend takes.
    const int32_t step = int32_t(std::clamp<int64_t>(delta, 0, 0x10000));
    // CAMERA_AdvanceBlend takes whole 256ths; the remainder is kept for the next frame.
    static int32_t carry = 0;
    const int32_t total = step + carry;
    // Keeps slow blends moving: one tick at speed 0x4000 adds 64, so three calls pass 0 and the
    // fourth passes 1.
    carry = total & 255;
    if (CAMERA_IsBlending()) CAMERA_AdvanceBlend(total >> 8);
    else carry = 0;
}

// ---- The fly-in ----

void startflyin() {
    // Writes the mode directly, so the director does not run from here. Without fly-in views, or
    // in the derby, the flight is skipped.
    flyindex = 0;
    if (derby() || CAMERA_flyIn.count <= 0) {
        CAMERA_state.mode = derby() ? 0 : 13;
        return;
    }
    CAMERA_state.mode = 10;
    CAMERA_SetBlendMasks(nullptr, nullptr);
    CAMERA_SetView(&CAMERA_flyIn.view[0]);
    // The first view is shown at once and the blend heads for the second. With a single view the
    // index already equals the count, and the next update ends the flight.
    flyindex = 1;
    if (flyindex < CAMERA_flyIn.count) CAMERA_BlendTo(&CAMERA_flyIn.view[flyindex]);
}

// Finishes one blend before starting the next, and hands over to the director after the last view.
void runflyin(int ticks) {
    if (flyindex < CAMERA_flyIn.count) {
        advance(ticks, CAMERA_flyIn.speed);
        if (CAMERA_IsBlending()) return;
        flyindex++;
        if (flyindex < CAMERA_flyIn.count) {
            CAMERA_BlendTo(&CAMERA_flyIn.view[flyindex]);
            return;
        }
    }
    CAMERA_state.dirty = 1;
    CAMERA_SetDirectorMode(betweenplays() ? 4 : 13);
}

// ---- Named shots ----

int shottick(int ticks) {
    // Counts down the delay and returns 1 only when the shot has driven the camera this frame; on
    // 0 the caller goes on to its ordinary cameras.
    CAMERA_State &s = CAMERA_state;
    s.shotDelay -= ticks;
    if (s.shotDelay <= 0) {
        s.shotDelay = 0;
        // Until the delay runs out, the shot that was already current stays in view.
        s.currentShot = s.nextShot;
        if (s.currentShot == 0) {
            s.shotState = 0;
            return 0;
        }
    }
    // With zero ticks just the bookkeeping is done, which lets CAMERA_RequestShot call this
    // without moving the camera.
    if (s.currentShot < 1 || s.currentShot > 30 || ticks <= 0) return 0;
    const int def = CAMERA_FindDefinition(CAMERA_shotNames[s.currentShot]);
    if (def < 0) {
        // A shot whose definition is not loaded cancels itself. The nested call returns early
        // because shot 0 needs no definition.
        CAMERA_RequestShot(0, 0);
        return 0;
    }
    // The batter's view, number 5, keeps the screen during mode 0 even while a shot is active.
    if (CAMERA_namedShots && !CAMERA_managerCamera && (s.mode != 0 || s.sideView[0] != 5)) {
        CAMERA_RunDefinition(def, ticks);
        return 1;
    }
    return 0;
}

// ---- Cut cameras ----

void runcuts(int ticks) {
    CAMERA_State &s = CAMERA_state;
    // Once play resumes this hands over to mode 13, in which the director's mode switch runs no
    // camera.
    if (!betweenplays()) {
        CAMERA_SetDirectorMode(13);
        return;
    }
    if (s.shotState == 4 || s.shotState == 5) {
        runnamed(s.shotState == 4 ? "WSTeamCam" : "WSPlayerCam", ticks);
        return;
    }
    // The chosen cut stays until the dirty flag or a new request; otherwise every frame would draw
    // another random camera.
    if (!s.dirty && !s.cutRequest && s.lastCut >= 0) {
        CAMERA_RunDefinition(s.lastCut, ticks);
        return;
    }
    if (s.cutRequest == 2) {
        // A random remainder of 0 to 2 picks shot names 31 to 33.
        s.lastCut = findor0(CAMERA_shotNames[31 + CAMERA_Random() % 3]);
    } else if (s.cutRequest == 1 || s.shotState == 1) {
        s.lastCut = findor0(CAMERA_Random() & 1 ? "NewCam1" : "NewCam0");
    } else {
        // The count is read from a file, so it is held to the room between the list and the next
        // field. A count of 0 selects definition 0 and avoids a remainder by zero.
        const int count = std::clamp(phaseword(CAMERA_PHASE_CUTCOUNT), 0,
                                     CAMERA_PHASE_ROWCOUNT - CAMERA_PHASE_CUTS);
        s.lastCut = count ? phaseword(CAMERA_PHASE_CUTS + CAMERA_Random() % count) : 0;
    }
    s.cutRequest = 0;
    CAMERA_RunDefinition(s.lastCut, ticks);
}

// ---- Zone cameras ----

void runzone(int ticks) {
    // While the ball is in the air and unheld, the zone comes from its landing point, so the view
    // is there before the ball. Afterwards it comes from the ball itself.
    const bool loose = BALL_state.bounces == 0 && GAME_block.ballHolder == GAME_NONE;
    CAMERA_UpdateZone(loose ? 1 : 0);
    const int zone = std::clamp<int>(CAMERA_state.zone, 0, 6);
    runnamed(CAMERA_zoneNames[zone], ticks);
}

// ---- Row cameras ----

int rowcount() {
    // Limits the file's count to the words that actually follow the start of the rows.
    return std::clamp(phaseword(CAMERA_PHASE_ROWCOUNT), 0,
                      CAMERA_PHASEWORDS - CAMERA_PHASE_ROWS);
}

// Chooses a row when a phase takes effect; phases other than 0 and 1 keep the current row.
void pickrow(int phase) {
    CAMERA_State &s = CAMERA_state;
    if (phase == 0) {
        s.row = 0;
    } else if (phase == 1) {
        int32_t p[3] = {};
        CAMERA_GetSubjectPosition(2, p);
        const int32_t a = fixatan2(-p[0], p[2]);
        // Splits the quarter turn from +z to -x into thirds of 30 degrees. A landing point at x
        // -500, z 500 lies at 0x2000 and gets row 3.
        s.row = a < 0x1555 ? 2 : a < 0x2AAA ? 3 : 4;
    }
    if (s.row >= rowcount()) s.row = 0;
}

// Runs the row camera of the manager's view; 0 when the director's own cameras run.
int runrows(int ticks) {
    // A change of phase must wait out a delay before the row changes, so short-lived mode changes
    // do not move the camera. Phase 4 means that the director's own cameras run.
    CAMERA_State &s = CAMERA_state;
    if (s.row == -1 && s.rowPhase != -1) s.rowPhase = -1, rowtarget = -1, rowmode = -1;
    const int m = s.mode;
    int want;
    if (m == 0) want = 0;
    else if ((m >= 1 && m <= 3 && s.rowPhase != 4) ) want = 1;
    else if (m >= 1 && m <= 5) {
        // Decided once on entering the mode, because the cut request may be cleared while the mode
        // lasts.
        if (rowmode != m) s.rowPending = s.cutRequest == 1 ? 0 : 4;
        want = s.rowPending;
    } else want = m;
    rowmode = m;
    // The first phase after a reset takes effect without any wait.
    if (s.rowPhase == -1) {
        s.rowPhase = want;
        rowtarget = want;
        pickrow(want);
    } else if (want != s.rowPhase) {
        if (want != rowtarget) {
            rowtarget = want;
            // Going to phase 4 waits 60 ticks, leaving it takes none, and other changes wait 30.
            s.rowWait = want == 4 ? 60 : s.rowPhase == 4 ? 0 : 30;
        }
        s.rowWait -= ticks;
        if (s.rowWait <= 0) {
            s.rowPhase = want;
            pickrow(want);
        }
    } else {
        rowtarget = want;
    }
    if (s.rowPhase == 4) return 0;
    const int row = std::max<int>(s.row, 0);
    const int def = phaseword(CAMERA_PHASE_ROWS + row);
    if (row == 1 && def >= 0 && def < CAMERA_defCount) {
        // The batter's-side row faces the batter from his own side.
        CAMERA_Def &d = *CAMERA_defTable[def];
        const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
        const bool lefty = b && (b->anim.flags & ANIM_MIRRORED);
        // The yaw is compared with an eighth of a turn, the fixed point of the mirroring, so a
        // definition already on the right side is not turned back on the next frame.
        if ((lefty && d.yawParam > 8192) || (!lefty && d.yawParam < 8192)) {
            // Mirrors the shared definition in place: a yaw of 12000 becomes 4384, and x and z
            // swap with their signs changed. The change stays until a batter of the other hand
            // comes up or the file is reloaded.
            d.yawParam = 0x4000 - d.yawParam;
            const int32_t x = d.param[0];
            d.param[0] = -d.param[2];
            d.param[2] = -x;
        }
    }
    CAMERA_RunDefinition(def, ticks);
    return 1;
}

} // namespace

int CAMERA_Random() {
    // Returns 0 to 32767 from the upper half of the state, since the low bits of this kind of
    // generator repeat quickly.
    CAMERA_state.random = CAMERA_state.random * 1103515245u + 12345u;
    return int((CAMERA_state.random >> 16) & 0x7fff);
}

// ---------------------------------------------------------------------------------------

void CAMERA_StartForGame() {
    // Loads before the state is cleared, so the loaded flag has to be carried across the reset
    // below.
    CAMERA_LoadFiles();
    CAMERA_State &s = CAMERA_state;
    const int8_t loaded = s.loaded;
    s = {};
    s.loaded = loaded;
    s.zone = -1;
    s.row = -1;
    // Matches neither 0 nor 1, so the first CAMERA_AutoDirect call that compares it sees a change
    // and sets a mode.
    s.prevAtBat = -1;
    s.cutRequest = 1;
    s.mode = 13;
    s.followView = 2;
    s.lastDef = -1;
    s.lastCut = -1;
    s.rowPhase = -1;
    s.blendSpeed = 0x10000;
    // The presentation's own generator, seeded from the game's seed words so that a game
    // and its cameras repeat together without drawing on the game's numbers.
    uint32_t seed = 0x51ed270bu;
    for (int i = 0; i < 6; i++) {
        uint32_t w;
        std::memcpy(&w, &FE_settings.bytes[size_t(FE_SEEDWORDS + 4 * i)], 4);
        // Multiplying before mixing in each word makes the order of the words matter as well as
        // their values.
        seed = seed * 2654435761u ^ w;
    }
    s.random = seed;
    CAMERA_freeCamera = 0;
    std::fill(std::begin(CAMERA_cues), std::end(CAMERA_cues), 0);
    CAMERA_ResetManualCamera();
    if (!FE_settings.byte(FE_MANAGERMODE)) CAMERA_managerCamera = 0;
    // A demo uses fixed views and ignores the players' settings.
    if (GAME_state[GAME_DEMO]) {
        s.sideView[1] = 2;
        s.sideView[0] = 0;
    } else if (derby()) {
        // View 6 stands for the follow view, which CAMERA_GetSideView replaces with followView, 2
        // at this point.
        s.sideView[1] = 6;
        s.sideView[0] = FE_settings.byte(FE_VIEWSIDE0);
        CAMERA_managerCamera = 0;
    } else {
        s.sideView[0] = FE_settings.byte(FE_VIEWSIDE0);
        s.sideView[1] = FE_settings.byte(FE_VIEWSIDE1);
    }
    CAMERA_View overview{8192, -16384, 0, 2400, 0, CAMERA_HANGLE, CAMERA_VANGLE, 0, 0, 0, 0, 0};
    CAMERA_SetView(&overview);
    s.spectatorDef = CAMERA_FindDefinition("RevSpec1");
    // Comes last because it replaces the mode set above and may put its own first view on screen.
    startflyin();
}

void CAMERA_Update(int ticks) {
    // A frame counts for at least one tick, because a named shot does not run its camera on zero.
    ticks = std::max(ticks, 1);
    CAMERA_State &s = CAMERA_state;
    // During the fly-in neither the director nor the free camera gets a turn.
    if (s.mode == 10) {
        runflyin(ticks);
        return;
    }
    // The running blend advances before the director acts, so a blend started in this frame is
    // first advanced in the next.
    advance(ticks, s.blendSpeed);
    if (CAMERA_freeCamera && s.mode != 11) CAMERA_SetDirectorMode(11);
    CAMERA_Director(ticks);
}

int CAMERA_AutoDirect() {
    CAMERA_State &s = CAMERA_state;
    // Updated before any early return, so subject 21 stays under the ball in every mode.
    CAMERA_groundPoint[0] = BALL_state.position[0];
    CAMERA_groundPoint[1] = 0;
    CAMERA_groundPoint[2] = BALL_state.position[2];
    // These modes are left alone. Resetting prevAtBat makes the choice start afresh once they end.
    if (s.mode >= 7 && s.mode <= 12) {
        s.prevAtBat = -1;
        return 0;
    }
    if (s.mode == 6 || s.shotState == 2) return 0;
    int atbat = 0;
    if (!replaying()) {
        // Between plays the cut cameras take over, outside the derby and replays.
        if (!prepitch() && playover() && !derby()) {
            s.atBat = s.prevAtBat = 0;
            if (s.mode != 4) CAMERA_SetDirectorMode(4);
            return 0;
        }
        // The pitch view outlasts the pitch by this timer: at one tick a call it still holds at 0
        // and ends on the 31st call. The floor of -50 keeps the value within its 8-bit field.
        if (prepitch()) s.atBatTimer = 30;
        else s.atBatTimer = int8_t(std::max(s.atBatTimer - std::max(GAME_ticksPending, 0), -50));
        atbat = s.atBatTimer >= 0 ? 1 : 0;
    }
    s.atBat = int8_t(atbat);
    if (atbat == s.prevAtBat) {
        if (atbat == 0 && GAME_playState == 24) {
            if (s.phase < 2) {
                s.phase = 2;
                CAMERA_SetDirectorMode(2);
            }
            // A separate test rather than an else, so a ball that has already bounced can pass
            // from phase 1 to 3 in one call. The phase does not fall back during a play.
            if (s.phase >= 2 && BALL_state.bounces != 0) {
                s.phase = 3;
                CAMERA_SetDirectorMode(3);
            }
        }
    } else if (atbat == 1) {
        s.prevAtBat = 1;
        s.phase = 0;
        CAMERA_SetDirectorMode(0);
    } else {
        s.prevAtBat = 0;
        // Forgets the old zone so that its widened limits do not influence the first zone of the
        // new play.
        s.zone = -1;
        CAMERA_UpdateZone(1);
        s.phase = 1;
        CAMERA_SetDirectorMode(1);
        return 0;
    }
    s.prevAtBat = int8_t(atbat);
    return atbat;
}

void CAMERA_Director(int ticks) {
    CAMERA_State &s = CAMERA_state;
    directorticks = ticks;
    // Modes 11 and 12 may still run without definitions, since they can lead to cameras steered by
    // hand.
    if (!CAMERA_defCount && s.mode != 11 && s.mode != 12) return;
    if (s.mode != 11 && !replaying()) {
        if (s.shotState == 3 && shottick(ticks)) return;
        if (s.shotState == 2) {
            if (GAME_ActorAt(CAMERA_statsActor)) {
                runnamed("StatsCam", ticks);
                return;
            }
            // The actor being shown has gone, so the request ends and the ordinary choice goes on
            // in the same frame.
            s.shotState = 0;
        }
    }
    // Side view 7 hands the whole ball in play to the zone cameras, ahead of the row cameras.
    if (s.sideView[1] == 7 && s.mode >= 1 && s.mode <= 3) {
        runzone(ticks);
        return;
    }
    if (CAMERA_managerCamera && s.sideView[1] != 7 && s.mode != 12 && runrows(ticks)) return;
    switch (s.mode) {
    case 0: {
        int v = std::clamp(s.sideView[0], 0, 10);
        if (v == 5) {
            if (CAMERA_RunBatterCamera(0)) return;
            // View 1 stands in when there is no suitable batter to follow.
            v = 1;
        }
        CAMERA_RunDefinition(phaseword(v), ticks);
        break;
    }
    case 1:
    case 2:
    case 3: {
        // Only the derby carries the batter view over from the pitch; otherwise the second side's
        // view decides.
        int v = derby() && s.sideView[0] == 5 ? 5 : CAMERA_GetSideView(1);
        v = std::clamp(v, 0, 10);
        if (v == 5) {
            if (CAMERA_RunBatterCamera(s.mode)) return;
            v = 1;
        }
        CAMERA_RunDefinition(CAMERA_GetDirectorDefinition(s.mode, v, 0), ticks);
        break;
    }
    case 4:
    case 5: runcuts(ticks); break;
    case 11: CAMERA_RunKeyboardCamera(); break;
    case 12: {
        // Cameras 0 to 4 use the replay entries for the ball in play, 5 the one for the pitch, 6
        // the zone cameras and 7 the manual camera.
        const int c = s.replayCamera;
        if (c == 6) runzone(ticks);
        else if (c == 5) CAMERA_RunDefinition(CAMERA_GetDirectorDefinition(0, 1, 1), ticks);
        else if (c < 5) CAMERA_RunDefinition(CAMERA_GetDirectorDefinition(1, c, 1), ticks);
        else CAMERA_RunManualCamera();
        break;
    }
    default: break; // 6 to 10 and 13: nothing
    }
}

// Setting the current mode again does nothing, so callers may repeat it each frame. A real change
// marks a cut and runs the director immediately, so callers must have their other state ready
// first.
void CAMERA_SetDirectorMode(int mode) {
    if (mode < 0 || mode > 13) mode = 0;
    CAMERA_State &s = CAMERA_state;
    if (mode == s.mode) return;
    s.mode = mode;
    s.dirty = 1;
    CAMERA_Director(0);
}

void CAMERA_LeaveReplayCamera() {
    if (CAMERA_state.mode == 12) CAMERA_SetDirectorMode(13);
}

int CAMERA_GetDirectorDefinition(int mode, int view, int flag) {
    if (flag == 0) {
        const int32_t *b = BALL_state.position;
        // Takes the ball's direction from the point x 160, z -160. Between -0x1C00 and 0x5C00 the
        // asked view stands; anywhere else view 4 replaces it.
        const int32_t a = (fixatan2(held(160 - int64_t(b[0])), held(int64_t(b[2]) + 160)) + 0x1C00) &
                          0xffff;
        if (a > 0x7800) view = 4;
    }
    // Each mode has 11 words, with the replay views starting at the seventh. Mode 2, view 3 reads
    // word 25 in play, and mode 1, view 3 reads word 20 in a replay.
    return phaseword(11 * mode + 6 * flag + view);
}

// ---- Shots ----

void CAMERA_RequestShot(int shot, int delay) {
    CAMERA_State &s = CAMERA_state;
    if (shot < 0 || shot > 30) shot = 0;
    // The current shot is not restarted, and a different shot already waiting stays in place.
    if (shot == s.currentShot) return;
    // Asking again for the waiting shot can lengthen its delay but not shorten it: with 10 ticks
    // left, a delay of 5 is ignored and one of 20 is taken.
    if (shot == s.nextShot && s.shotState == 3 && delay < s.shotDelay) return;
    s.shotState = 3;
    s.nextShot = shot;
    s.shotDelay = delay;
    // Makes a request without delay current at once; the camera itself moves on the next director
    // run.
    shottick(0);
}

// The counterpart that brings a waiting shot forward: a longer delay is ignored and a shorter one
// replaces what is left.
void CAMERA_RequestShotAgain(int shot, int delay) {
    CAMERA_State &s = CAMERA_state;
    if (shot < 0 || shot > 30) shot = 0;
    if (shot == s.currentShot) return;
    if (shot == s.nextShot && s.shotState == 3) {
        if (delay > s.shotDelay) return;
        // Cleared so that CAMERA_RequestShot does not refuse the shorter delay.
        s.shotDelay = 0;
    }
    CAMERA_RequestShot(shot, delay);
}

int CAMERA_GetCurrentShot() { return CAMERA_state.currentShot; }
int CAMERA_IsShotActive() { return CAMERA_state.shotState == 3 ? 1 : 0; }

// Chooses a close shot for a throw to a base, and asks for none unless a runner is heading there
// and the play is still open.
void CAMERA_PickThrowShot(int thrower, int receiver) {
    GAME_Actor *t = GAME_ActorAt(thrower), *r = GAME_ActorAt(receiver);
    if (!t || !r) return;
    const bool moving = (r->runTimeLeft >> 16) != 0;
    // A moving receiver is judged by where he is going, since he may not have reached the base
    // yet.
    const int base = FIELDER_BaseAtPoint(moving ? r->runTarget : r->position);
    if (base < 1 || base > 4) return;
    GAME_Actor *runner = RUNNER_FindHeadingTo(base);
    if (!runner) return;
    // Home is base 4 in the calls but entry 0 in the points.
    const int32_t *point = GAME_block.basePoints[base == 4 ? 0 : base];
    // A runner who needs no more time has arrived. The shot is still worth showing only while he
    // is moving or locked in an animation at that base.
    if (RUNNER_TimeToReach(runner, point) == 0) {
        const bool busy = (runner->runTimeLeft >> 16) != 0 || (runner->anim.flags & ANIM_LOCKED);
        if (!(runner->base == base && busy)) return;
    }
    const int32_t x = t->position[0], z = t->position[2];
    int32_t a = fixatan2(held(-int64_t(x)), z) & 0xffff;
    if (a > 0xC000) a = 0;
    int shot = 0;
    switch (base) {
    case 1:
        if (GAME_state[GAME_HITKIND] == 5 || (x > -720 && z < 720)) shot = 7;
        else shot = z > 1440 ? 5 : 6;
        break;
    case 2:
    case 3: {
        const int first = base == 2 ? 8 : 12;
        // Throws from close by use the first shot of the group; longer ones are split by direction
        // into thirds. For base 3, a thrower at x -2000, z 2000 lies at 0x2000 and gets shot 14.
        if (x >= -1920 && z <= 1920) shot = first;
        else shot = first + (a < 0x1555 ? 1 : a < 0x2AAA ? 2 : 3);
        break;
    }
    default: shot = a < 0x2000 || a > 0xC000 ? 17 : 16; break;
    }
    CAMERA_RequestShot(shot, 5);
}

void CAMERA_RequestSeriesShot(int kind, const int32_t *point) {
    // A null point keeps the one given before.
    if (point) std::memcpy(CAMERA_seriesPoint, point, sizeof CAMERA_seriesPoint);
    CAMERA_state.shotState = kind ? 5 : 4;
    // Forces runcuts to start the shot as a cut; it appears only while that function is running.
    CAMERA_state.dirty = 1;
}
void CAMERA_RequestNewCut() { CAMERA_state.cutRequest = 1; }
void CAMERA_RequestHomeRunCut() { CAMERA_state.cutRequest = 2; }

// ---- Views ----

void CAMERA_SetSideView(int side, int view) {
    if (side != 0 && side != 1) return;
    CAMERA_State &s = CAMERA_state;
    // A cut is needed only if the changed view belongs to the mode now on screen.
    if (side == s.mode && view != s.sideView[side]) s.dirty = 1;
    s.sideView[side] = view;
}
void CAMERA_SelectSideView(int side, int view) {
    CAMERA_SetSideView(side, view);
    // Makes the new view appear without a blend, and the line after it lets CAMERA_AutoDirect
    // choose the mode again.
    CAMERA_state.forcedCut = 1;
    CAMERA_state.prevAtBat = -1;
}
int CAMERA_GetSideView(int side) {
    if (side != 0 && side != 1) return 0;
    const int v = CAMERA_state.sideView[side];
    return side == 1 && v == 6 ? CAMERA_state.followView : v;
}
int CAMERA_GetSideViewRaw(int side) {
    return side == 0 || side == 1 ? CAMERA_state.sideView[side] : 0;
}
void CAMERA_SetFollowView(int view) { CAMERA_state.followView = view; }
int CAMERA_GetDirectorPhase() {
    const int m = CAMERA_state.mode;
    return m == 0 ? 0 : m <= 3 ? 1 : 2;
}

void CAMERA_CycleReplayCamera(int kind) {
    // Enters the replay mode first, so the director runs once with the old camera number before
    // the new one is stored.
    CAMERA_SetDirectorMode(12);
    CAMERA_State &s = CAMERA_state;
    int c = s.replayCamera;
    if (kind == 1) {
        c++;
        // The derby has no zone replay camera, so the cycle goes from 5 to 7 and then back to 0.
        if (c == 6 && derby()) c++;
        if (c >= 8) c = 0;
        if (c == 7) s.dirty = 1;
    } else if (kind == 2) {
        c = 7;
        s.dirty = 1;
    } else {
        c = CAMERA_GetSideViewRaw(1);
        // The zone cameras are view 7 in play but camera 6 in a replay, where 7 is the manual
        // camera.
        if (c == 7) c = 6;
        c = std::clamp(c, 0, 7);
    }
    // The manual camera is reset when it is entered, not each time it is chosen again.
    if (c == 7 && s.replayCamera != 7) s.manualReset = 1;
    s.replayCamera = c;
}
int CAMERA_GetReplayCamera() { return CAMERA_state.replayCamera; }

void CAMERA_SetCueFlag(int slot, int value) {
    if (slot >= 0 && slot < 13) CAMERA_cues[slot] = value;
}
int CAMERA_GetCueFlag(int slot) { return slot >= 0 && slot < 13 ? CAMERA_cues[slot] : 0; }

int CAMERA_ViewDirection() {
    CAMERA_State &s = CAMERA_state;
    // Splits the turn into 32 sectors: a yaw of 0x3000 is sector 6, a border between codes 0 and
    // 1.
    const int sector = ((CAMERA_live.yaw & 0xffff) & 0xFFFE) >> 11;
    int code = CAMERA_sectorCodes[sector];
    if (code < 0) {
        const int before = CAMERA_sectorCodes[(sector + 31) % 32];
        const int after = CAMERA_sectorCodes[(sector + 1) % 32];
        // Holds the last code if it belongs to either neighbour, so a camera resting on a border
        // does not flicker between two answers.
        code = s.viewCode == before || s.viewCode == after ? s.viewCode : before;
    }
    s.viewCode = code;
    return code;
}

// ---- Statistics and batter cameras ----

int CAMERA_StatsSubject() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (b && (b->teamBits & GAME_TB_ONFIELD) && !(b->playFlags & 1)) return GAME_block.batter;
    return GAME_NONE;
}

void CAMERA_SetStatsCamRequest(int actor) {
    CAMERA_State &s = CAMERA_state;
    // A named shot has priority. Otherwise an absent actor clears the request, along with any
    // series shot in progress.
    if (s.shotState == 3) return;
    s.shotState = GAME_ActorAt(actor) ? 2 : 0;
    CAMERA_statsActor = GAME_ActorAt(actor) ? actor : GAME_NONE;
}

// Returns the actor to show rather than a yes or no, and GAME_NONE while another camera has
// priority or the pitch view is not 5.
int CAMERA_StatsCamAllowed() {
    const CAMERA_State &s = CAMERA_state;
    if (s.shotState == 3 || s.shotState == 2 || CAMERA_managerCamera || replaying() ||
        s.sideView[0] != 5)
        return GAME_NONE;
    return CAMERA_StatsSubject();
}

// Returns 0 when there is no batter to show, and the director then uses view 1 instead.
int CAMERA_RunBatterCamera(int mode) {
    const int subject = CAMERA_StatsSubject();
    if (subject == GAME_NONE) return 0;
    CAMERA_statsActor = subject;
    const GAME_Actor *a = GAME_ActorAt(subject);
    int row;
    if (subject == GAME_block.batter) row = CAMERA_cues[9] ? 1 : 2;
    else row = int(a->teamBits & GAME_TB_SIDE ? 1 : 0) == GAME_state[GAME_BATTINGSIDE] ? 2 : 0;
    const char *name;
    if (derby() && CAMERA_cues[9] == 2) name = "BatterWatch";
    else if (row == 1 && (a->anim.flags & ANIM_MIRRORED)) name = "Batter1stL";
    else name = CAMERA_batterNames[row * 4 + std::clamp(mode, 0, 3)];
    runnamed(name, directorticks);
    return 1;
}

// ---- Zones ----

int CAMERA_ZoneOf(int32_t x, int32_t z, int current) {
    // The limits of the current zone are widened a little, so a ball near a border does not switch
    // cameras back and forth. A current zone of -1 uses the plain limits.
    int32_t A = 64, E = -112, F = 112, G = 1176, H1 = 80, H2 = 80;
    switch (current) {
    case 0: A += 32, F += 32, G += 32, E -= 32; break;
    case 1: E -= 32, G -= 32, H1 += 5; break;
    case 2: G -= 32, H1 -= 5, H2 -= 5; break;
    case 3: F += 32, G -= 32, H2 += 5; break;
    case 4: A += 32, E += 32; break;
    case 5: A -= 32; break;
    case 6: A += 32, F -= 32; break;
    default: break;
    }
    const int32_t alpha = (fixatan2coarse(held(int64_t(A) - x), held(int64_t(z) + A)) + 128) & 1023;
    // Foul ground is decided first: 5 behind, 4 on the low-x side and 6 past F. The tests after it
    // can then assume a ball in front.
    if (x > F || z < E || alpha > 512) return alpha > 512 ? 5 : x <= F ? 4 : 6;
    if (fixhypot(held(int64_t(x) + 848), held(int64_t(z) - 848)) <= G || fixhypot(x, z) <= 960)
        return 0;
    int32_t beta = fixatan2coarse(held(-368 - int64_t(x)), held(int64_t(z) - 368));
    // Makes directions just below zero negative, so they count as right field instead of as a
    // large angle.
    if (beta > 896) beta -= 1024;
    if (beta < H2) return 3;
    // Center field lies between 80 and 176 of 1024 to a turn. When it is already current, it
    // widens to 75 and 181.
    if (beta > 256 - H1) return 1;
    return 2;
}

void CAMERA_UpdateZone(int which) {
    int32_t p[3] = {};
    // Passing 1 uses the ball's landing point, and any other value uses its present position.
    CAMERA_GetSubjectPosition(which == 1 ? 2 : 1, p);
    CAMERA_state.zone = int8_t(CAMERA_ZoneOf(p[0], p[2], CAMERA_state.zone));
}

int CAMERA_PlayerQueryStub(int) { return 0; }
int CAMERA_ReturnArgument(int value) { return value; }
void CAMERA_EmptyHook() {}
