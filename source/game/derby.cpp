// The Home Run Derby: its start and end, the accessors, the simulated turn of a hitter
// without a controller, and play states 38..52.
#include "derby.h"

#include "anim.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "bullpen.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "debugprint.h"
#include "fe.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hud.h"
#include "matchsetup.h"
#include "pbp.h"
#include "playerdb.h"
#include "playstate.h"
#include "replay.h"

#include <algorithm>
#include <cstring>

DERBY_State DERBY_state{};
uint8_t DERBY_handOption = 2, DERBY_pitchOption = 15, DERBY_spareOption = 0;

namespace {

constexpr int32_t ONE = 0x10000;
constexpr int PITCHER = 11, CATCHER = 10; // side 1's actors 1 and 0
constexpr int CONTACT = 15, HITCONTROL = 16, POWER = 17, THROWS = 11;
constexpr int ENERGY = 46, STAMINA = 53, ARMWARMTH = 50;
// Game-state bytes of the derby.
enum : int {
    PITCHING = 192, // a pitch is under way
    SETTLED = 259,  // the batter is ready for the next pitch
    LONGBALL = 256, // the long-ball remark was made
    FINISHED = 260,
    FINISHING = 266,
    PICKOFFBASE = 204,
    OFFERED = 188, // the batter offered at the pitch
};
// Overlays of the derby.
// The batter-up overlay is the home-run box, which closes itself after its time; the derby
// box with the hitter's running figures stays up under it and after it.
enum : int { HOMERUN = 2, BATTERUP = 2, DERBYBOX = 10, DISTANCE = 11, PITCHBOX = 16, RESULTS = 19 };
// The batter camera's cue: 1 frames the hitter in his stance, 2 is the derby's own camera
// that watches him (while he is announced and while his ball flies).
constexpr int BATTERCUE = 9;
enum : int { CUE_STANCE = 1, CUE_WATCH = 2 };

debugchannel channel{1};

DERBY_Record &setup() { return ROSTER_derbyRecord; }
DERBY_State &st() { return DERBY_state; }
int hitters() { return std::min<int>(setup().count, DERBY_HITTERS); }
int limit() { return setup().turnLength; }
bool bypitches() { return setup().limitKind == 1; }
int hitter() { return std::clamp<int>(st().hitter, 0, DERBY_HITTERS - 1); }
// The person id of a hitter: the derby's hitters stand in side 0's roster slots.
int person(int h) { return GAME_block.rosterIds[0][std::clamp(h, 0, GAME_ROSTERSLOTS - 1)]; }
int controllerof(int h) { return setup().controller[h]; }
GAME_Actor *pitcher() { return GAME_ActorAt(GAME_block.pitcher); }
GAME_Actor *batter() { return GAME_ActorAt(GAME_block.batter); }

void say(int situation, const char *caption) {
    PBP_SetSituation(situation);
    PBP_SetCaption(caption);
}

// A rating of hitter h scaled to 0..255, at least 5.
int scaled(int h, int attribute) {
    const int v = PLAYERDB_GetAttribute(&ROSTER_gamePlayers[0][size_t(h)], attribute);
    return std::max(5, v * 255 / 99);
}

bool onrubber(const GAME_Actor *p) {
    const int32_t *r = FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1];
    return p && p->position[0] == r[0] && p->position[2] == r[2];
}

void homerun(int h, int feet) {
    DERBY_State &d = st();
    if (d.homeRuns[h] == 0) d.longest[h] = 0;
    d.homeRuns[h]++;
    d.total[h] += uint32_t(feet);
    d.longest[h] = uint16_t(std::max<int>(d.longest[h], feet));
    d.streak++;
    d.bestStreak[h] = std::max(d.bestStreak[h], d.streak);
    if (bypitches()) d.count++;
}

void clearturn() {
    DERBY_State &d = st();
    d.count = d.streak = 0;
    d.distance = 0;
    d.homeRunMark = d.countsMark = 0;
    d.remarkMarks[0] = d.remarkMarks[1] = 0;
    d.landingTimer = d.resultsTimer = 0;
}

void handback() {
    BALL_Stop();
    BALL_GiveTo(GAME_block.pitcher);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Accessors.

int DERBY_LimitKind() { return bypitches() ? 1 : 0; }
int DERBY_CurrentHitter() { return st().hitter; }
int DERBY_TurnCount() { return st().count; }
int DERBY_HitterHomeRuns() { return st().homeRuns[hitter()]; }
int DERBY_HitterStreak() { return st().bestStreak[hitter()]; }
int DERBY_HitterIsHuman() { return controllerof(hitter()) >= 0; }
int DERBY_LongestHomeRun(int *longest) {
    const int h = hitter();
    if (longest) *longest = st().homeRuns[h] ? st().longest[h] : -1;
    return int(st().total[h]);
}

// ---------------------------------------------------------------------------------------
// Start and end.

void DERBY_Start() {
    // A set-up may come from a saved league: each field is brought into its range.
    DERBY_Record &d = setup();
    if (d.limitKind > 1) {
        debugprintf(&channel, 1, "derby: limit kind %d taken as outs\n", int(d.limitKind));
        d.limitKind = 0;
    }
    if (d.turnLength < 1 || d.turnLength > 10) {
        const int length = std::clamp<int>(d.turnLength, 1, 10);
        debugprintf(&channel, 1, "derby: turn length %d taken as %d\n", int(d.turnLength), length);
        d.turnLength = uint8_t(length);
    }
    for (int h = 0; h < DERBY_HITTERS; h++)
        if (d.controller[h] < -1 || d.controller[h] > 7) {
            debugprintf(&channel, 1, "derby: hitter %d's controller %d taken as the computer\n", h,
                        int(d.controller[h]));
            d.controller[h] = -1;
        }

    say(25, "DerbyIntroPlay");
    DerbyIntroPlay(setup().format == 1 ? 1 : 2);
    GAME_SetState(38);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    GAME_state[PITCHING] = 0;
    GAME_state[SETTLED] = 1;
    std::memset(&DERBY_state, 0, sizeof DERBY_state);
    DERBY_state.lastHand = 255;
    DERBY_state.savedHand = DERBY_handOption;
    DERBY_state.savedPitch = DERBY_pitchOption;
    DERBY_state.savedSpare = DERBY_spareOption;
    for (int32_t &r : GAME_block.runners) r = GAME_NONE;
    for (int n = 0; n < GAME_CONTROLLERS; n++) GAME_state[GAME_CONTROLLERSIDES + n] = 0;
}

void DERBY_End() {
    DERBY_handOption = DERBY_state.savedHand;
    DERBY_pitchOption = DERBY_state.savedPitch;
    DERBY_spareOption = DERBY_state.savedSpare;
}

void DERBY_SetPitcherHand() {
    GAME_Actor *p = pitcher();
    PLAYERDB_PlayerRatings *r = p ? ROSTER_ActorRatings(GAME_block.pitcher) : nullptr;
    if (!r) return;
    int hand = DERBY_handOption;
    if (hand > 1) hand = (GAME_Rand15() & 0x40) ? 0 : 1; // bit 6 clear: left
    PLAYERDB_SetAttribute(r, THROWS, hand);
    if (hand) // the pose of a left-hander is the mirrored one
        p->anim.flags |= ANIM_MIRRORED;
    else
        p->anim.flags &= ~ANIM_MIRRORED;
    if (DERBY_state.lastHand != 255 && DERBY_state.lastHand != hand) BATTER_EnterBox();
    DERBY_state.lastHand = uint8_t(hand);
}

int DERBY_BatterLeaves() {
    GAME_Actor *b = batter();
    if (!b) return 1;
    if (b->actionWord || (b->swingFlags & BATTER_INSWING)) return 0;
    b->actionWord = 0;
    b->runningFlags &= uint16_t(~0x180u); // the slide marks
    BATTER_Command(5);
    if (b->controller != GAME_NONE)
        if (CONTROLLER_Slot *c = CONTROLLER_Record(b->controller)) c->actor = GAME_NONE;
    b->controller = GAME_NONE;
    return 1;
}

// ---------------------------------------------------------------------------------------
// The simulated turn.

void DERBY_SimulateTurn(int h) {
    DERBY_State &d = st();
    const int c = scaled(h, CONTACT), p = scaled(h, POWER), hc = scaled(h, HITCONTROL);
    const int s = (c + 2 * p + hc) / 4;
    // The chance runs from -0.1 to 0.3 with s / 255: nothing at s of 63 or less.
    const int32_t chance = -6553 + int32_t(int64_t(19660 + 6553) * s / 255);
    const int spread = p / 2 + 20;
    d.hitter = int16_t(h);
    while (d.count < limit()) {
        if (GAME_Rand15() < chance) {
            homerun(h, 330 + GAME_Rand15() % spread);
            if (!bypitches()) continue; // outs mode: a home run uses nothing
        } else {
            if (d.homeRuns[h] == 0) {
                const int feet = 10 + GAME_Rand15() % spread;
                d.longest[h] = uint16_t(std::max<int>(d.longest[h], feet));
            }
            d.count++;
            d.streak = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------
// States.

void DERBY_StateSetup() {
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_block.battingTeam = 0;
    GAME_block.fieldingTeam = 10;
    GAME_block.pitcher = PITCHER;
    GAME_block.catcher = CATCHER;
    ATBAT_SetDerbyPitcher(255);
    ANIM_LoadPitcherBank(1);
    // The fielding side's idle stances follow whatever each of them plays now.
    FIELDER_ChainStances();
    GAME_Actor *p = pitcher(), *c = GAME_ActorAt(CATCHER);
    // Only the pitcher and the catcher take the field; each hitter joins them in his turn.
    for (GAME_Actor &a : GAME_actors) a.teamBits &= ~uint32_t(GAME_TB_ONFIELD);
    for (GAME_Actor *a : {p, c})
        if (a) a->teamBits |= GAME_TB_ONFIELD;
    if (c) {
        c->position[0] = c->position[2] = 160;
        c->position[1] = 0;
        ANIM_StartSequence(&c->anim, 140, 640, 0);
    }
    if (p) {
        ATBAT_ResetPitcher(p);
        ANIM_StartSequence(&p->anim, 140, 640, 0);
        if (PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord())
            PLAYERDB_SetPitcherAttribute(r, ARMWARMTH, ATBAT_FULLWARM);
    }
    for (int h = 0; h < hitters(); h++) ROSTER_BindActor(h, 0, h);
    GAME_block.ballHolder = GAME_block.pitcher;
    GAME_SetState(hitters() ? 39 : 51);
}

void DERBY_StateHitterUp() {
    const int h = hitter();
    GAME_block.batter = h;
    ROSTER_BindActor(h, 0, h);
    GAME_Actor *b = batter();
    if (b) b->teamBits |= GAME_TB_ONFIELD;
    // The camera watches him while he is announced (set after his stance, which frames it).
    CAMERA_SetCueFlag(BATTERCUE, CUE_WATCH);
    if (controllerof(h) < 0 || !b) {
        GAME_SetState(40);
        return;
    }
    DERBY_state.remarkHomeRuns = DERBY_state.remarkCount = 0; // a turn starts
    DERBY_SetPitcherHand();
    BATTER_EnterBox();
    // Nobody walks up in the derby: he stands in his box at once.
    std::memcpy(b->position, BATTER_BoxPoint(), sizeof b->position);
    b->swingFlags = 0;
    BATTER_SetAction(0, 0);
    CAMERA_SetCueFlag(BATTERCUE, CUE_WATCH);
    HUD_Show(BATTERUP);
    HUD_Show(DERBYBOX);
    say(15, "AnnounceDerbyBatter");
    AnnounceDerbyBatter(person(h), h == 0 ? 1 : 0, h + 1 < hitters() ? person(h + 1) : 0);
    GAME_SetState(41);
}

void DERBY_StateSimulateTurn() {
    // The first hitter waits until the pitcher stands on his spot.
    if (st().hitter == 0 && !onrubber(pitcher())) {
        ATBAT_ResetPitcher(pitcher());
        return;
    }
    DERBY_SimulateTurn(hitter());
    HUD_Show(RESULTS);
    GAME_SetState(50);
}

void DERBY_StateReady() {
    GAME_Actor *p = pitcher();
    if (!onrubber(p)) ATBAT_ResetPitcher(p);
    if (GAME_state[SETTLED] && !HUD_IsShown(BATTERUP) && onrubber(p)) GAME_SetState(42);
}

void DERBY_StateTurnStart() {
    DERBY_State &d = st();
    if (!BATTER_IsSettled()) return;
    say(16, "DerbyStats");
    const int h = hitter();
    if (DerbyStats(person(h), d.homeRuns[h], d.count, d.remarkHomeRuns, d.remarkCount)) {
        d.remarkHomeRuns = d.homeRuns[h];
        d.remarkCount = d.count;
    }
    for (CONTROLLER_Slot &slot : CONTROLLER_slots) slot.actor = GAME_NONE;
    for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
    CONTROLLER_ClearAssignments();
    CONTROLLER_SetAllModes(0);
    if (CONTROLLER_Slot *c = CONTROLLER_Record(controllerof(hitter())))
        CONTROLLER_BindActor(batter(), c);
    const int32_t now = GAME_tickClock.load();
    ATBAT_clockShort = now + 60;
    ATBAT_clockLong = now + 240;
    d.homeRunMark = d.remarkMarks[0] = d.remarkMarks[1] = 0;
    GAME_state[LONGBALL] = 0;
    CAMERA_SetCueFlag(BATTERCUE, CUE_STANCE);
    ATBAT_ResetPitchChoice();
    if (GAME_Actor *p = pitcher()) p->swingFlags = ATBAT_PHASE_CHOOSE;
    GAME_block.ballHolder = GAME_block.pitcher;
    GAME_SetState(43);
}

void DERBY_StatePitch() {
    GAME_Actor *p = pitcher();
    if (!p || !BATTER_IsSettled() || !ATBAT_PitchClockExpired()) return;
    GAME_state[PICKOFFBASE] = 15;
    HUD_Show(PITCHBOX);
    if (DERBY_pitchOption == 15) {
        // The delivery's come-set step: the set motion has ended.
        if ((p->swingFlags & ATBAT_PHASE_DELIVERY) && (p->anim.flags & ANIM_ENDED))
            p->swingFlags = ATBAT_PHASE_SET;
        if (!ATBAT_PitcherDecision()) return;
    } else {
        ATBAT_speedFraction = ONE;
        ATBAT_pitchZone = 8;
        GAME_state[GAME_PITCHKIND] = uint8_t(
            DERBY_pitchOption == 14 ? GAME_Rand15() % 9 : std::min<int>(DERBY_pitchOption, 8));
    }
    DERBY_SetPitcherHand();
    if (PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord()) {
        PLAYERDB_SetPitcherAttribute(r, ENERGY, 255);
        PLAYERDB_SetPitcherAttribute(r, STAMINA, 99);
    }
    p->swingFlags = ATBAT_PHASE_COMMITTED;
    GAME_block.ballHolder = GAME_block.pitcher;
    ANIM_StartSequence(&p->anim,
                       GAME_state[GAME_FROMTHESET] ? ANIM_PITCHERBIT + 1 : ANIM_PITCHERBIT, 640, 0);
    GAME_state[PITCHING] = 1;
    GAME_state[BATTER_THROUGHZONE] = 0;
    REPLAY_Reset();
    HUD_Hide(PITCHBOX);
    // The pitch-type strip the computer pitcher's decision put up goes with the pitch, as a
    // game's delivery takes it down: it would stand over the derby box through the flight.
    HUD_Hide(HUD_PITCHSELECT);
    GAME_SetState(44);
}

void DERBY_StatePitchFlight() {
    if (DERBY_pitchOption == 15) BALL_HitsBatter();
    const int r = BATTER_Update();
    if (r == -1) GAME_SetState(45);
    if (r == 1) GAME_SetState(47);
}

void DERBY_StateNoContact() {
    GAME_state[PITCHING] = 0;
    st().countsMark = GAME_state[OFFERED];
    HUD_Show(HUD_PITCHSPEED, ATBAT_pitchMph);
    handback();
    GAME_SetState(46);
}

void DERBY_StateAfterPitch() {
    if (BATTER_AfterPitch()) GAME_SetState(49);
}

void DERBY_StateContact() {
    DERBY_State &d = st();
    d.countsMark = 1;
    GAME_state[PITCHING] = 0;
    GAME_state[SETTLED] = 0;
    const int32_t *home = FIELDER_fieldPoints[FIELDER_PT_BASE];
    const int32_t plate[3] = {home[0], BALL_state.position[1], home[2]};
    BATTER_LaunchHit(plate);
    CROWDEVENT_BallInPlay();
    // The follow view by the landing point's direction from the plate.
    const int32_t *l = BALL_state.landingPoint;
    int view = 0;
    if (BALL_Planar(l[0], l[2]) > 4640) {
        int a = fixatan2(-l[0], l[2]) & 0xFFFF;
        if (a > 0xA000) a = 0;
        const int draw = GAME_Rand15();
        if (a < 0x1555)
            view = (draw & 1) ? 4 : 1;
        else if (a <= 0x2AAA)
            view = 1 + draw % 4;
        else
            view = (draw & 1) ? 3 : 2;
    }
    CAMERA_SetFollowView(view);
    d.landingTimer = 0;
    d.distance = 0;
    HUD_Show(DISTANCE);
    CAMERA_SetCueFlag(BATTERCUE, CUE_WATCH);
    GAME_SetState(48);
}

void DERBY_StateBallFlight() {
    DERBY_State &d = st();
    BALL_State &b = BALL_state;
    if (!d.homeRunMark && b.overWall && !b.bounces && !b.foulDecided) {
        d.homeRunMark = 1;
        d.countsMark = 0;
        HUD_Show(HOMERUN);
        CROWDEVENT_DerbyHit();
        say(7, "HomeRunDerbyComment");
        // the distance the ball will carry and the hitter's longest before this one
        const int h = hitter();
        const int feet = int(b.distance / 16);
        HomeRunDerbyComment(person(h), feet, d.homeRuns[h] ? d.longest[h] : 0);
    }
    // Settling puts him back in his stance; the camera keeps watching him while the ball flies.
    BATTER_AfterPitch();
    CAMERA_SetCueFlag(BATTERCUE, CUE_WATCH);
    if (b.overWall && b.offWall) BALL_Stop();
    if (!b.bounces) {
        d.distance = int16_t(b.distance / 16); // the predicted carry, in feet
        if (d.distance > 0 && !d.remarkMarks[0]) {
            d.remarkMarks[0] = 1;
            if (GAME_BattedBallZone(b.position[0], b.position[2], 0) == 10) {
                say(6, "Longball");
                Longball(hitter());
                GAME_state[LONGBALL] = 1;
            } else if (!PBP_queueBusy) {
                const int hr = d.homeRuns[hitter()];
                const int flag = (hr == 0 && d.distance > 4) || (hr == 1 && d.distance > 8);
                say(6, "DerbyHitNothingSpecial");
                // a ground ball, a pop-up, a foul, or any other drive that stays in
                const int kind = b.foulDecided                              ? 2
                                 : GAME_state[GAME_HITKIND] == 3            ? 0
                                 : d.distance < 250                         ? 1
                                                                            : 3;
                DerbyHitNothingSpecial(DERBY_spareOption, kind, WIND_speed > 1225627 ? 1 : 0,
                                       FE_settings.byte(FE_SKY), 1, flag);
            }
        }
    } else if (++d.landingTimer > 60 || !b.live || !b.inFlight) {
        b.overWall = 0;
        GAME_state[SETTLED] = 1;
        handback();
        GAME_SetState(49);
    }
    // A ball that never comes down (over the wall and gone) ends after as long.
    if (!b.bounces && (b.overWall || !b.live) && ++d.landingTimer > 240) {
        GAME_state[SETTLED] = 1;
        handback();
        GAME_SetState(49);
    }
}

void DERBY_StateResult() {
    DERBY_State &d = st();
    const int h = hitter();
    if (d.homeRunMark) {
        homerun(h, std::max<int>(d.distance, 0));
    } else {
        if (d.homeRuns[h] == 0 && d.distance > d.longest[h]) d.longest[h] = uint16_t(d.distance);
        if (d.countsMark || bypitches()) {
            d.count++;
            d.streak = 0;
        }
    }
    d.homeRunMark = 0;
    d.countsMark = 0;
    d.distance = 0;
    // The ball's distance is shown from contact until the swing is scored: the next pitch,
    // or the turn's results, have the screen to themselves.
    HUD_Hide(DISTANCE);
    CAMERA_RequestShot(0, 0);
    GAME_SetState(d.count >= limit() ? 52 : 41);
}

void DERBY_StateTurnEnd() {
    ATBAT_IdleTick();
    if (!DERBY_BatterLeaves()) return;
    CAMERA_RequestShot(0, 0);
    HUD_Show(RESULTS);
    GAME_SetState(50);
}

void DERBY_StateResults() {
    DERBY_State &d = st();
    d.resultsTimer++;
    const bool pressed = d.resultsTimer >= 60 && CONTROL_AnySideTest(-1, 1, 1);
    if (d.resultsTimer < 600 && !pressed) return;
    HUD_Hide(RESULTS);
    clearturn();
    d.hitter++;
    if (d.hitter < hitters()) {
        GAME_SetState(39);
        return;
    }
    d.hitter = int16_t(hitters() - 1);
    GAME_state[FINISHED] = 1;
    GAME_state[FINISHING] = 1;
    GAME_SetState(51);
}

void DERBY_StateFinish() {
    if (CAMERA_GetBlendClock() != -1) return;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_state[FINISHING] = 0;
}
