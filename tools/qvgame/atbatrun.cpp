// qvgame --atbat: the visitors bat against the home team's starter, pitch after pitch.
// Each pitch runs through the game's own code: the computer's pitch choice and its clock,
// the delivery from the pitcher's motion bank up to its release tag, the speed and spot at
// the release, the flight tick by tick against the strike zone, the batter's decision and
// swing on the motion bank, and on contact the hit and its flight to its first landing.
// The play after that (fielding, running, umpires) is not played: a ball in play ends the
// plate appearance, as do four balls, three strikes and a hit batter.
// With a person at the plate (ATBATRUN_Run's press depth above 0), the batting side is played
// from controller 0, which holds the contact swing from the moment the pitch comes within the
// press depth of the plate until it has passed, at every pitch: what a person's swing pressed
// at one moment makes of the pitching, the preset's grades in force.
#include "atbatrun.h"

#include "wholegame.h"
#include "anim.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "control.h"
#include "controller.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "strategy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t ONE = 0x10000;
constexpr int FIELDING = 0, BATTING = 1; // the visitors bat
constexpr int TICKLIMIT = 3000;          // ticks a pitcher may take to deliver
constexpr int32_t HOLDER_NONE = GAME_NONE;
constexpr int STINT = 100; // pitches a pitcher throws before the next one takes over

const char *const typenames[ATBAT_RATEDTYPES + 1] = {
    "fastball", "type 1", "change-up", "sinker",   "knuckleball",
    "slider",   "curve",  "screwball", "splitter", "pitch-out"};
const char *const kindnames[6] = {"none",        "fly ball", "line drive",
                                  "ground ball", "pop-up",   "bunt"};

struct Tally {
    int pitches = 0, types[ATBAT_RATEDTYPES + 1] = {}, mph[ATBAT_RATEDTYPES + 1] = {};
    int fastest = 0, slowest = 999;
    int inzone = 0, strikes = 0, calledStrikes = 0, balls = 0, swings = 0, contacts = 0;
    int hitBatters = 0, brushed = 0, walks = 0, strikeouts = 0, appearances = 0, undelivered = 0;
    int pitchers = 1, stint = 0;
    int kinds[6] = {};
    double exitSum[6] = {}, angleSum[6] = {}, carrySum[6] = {};
    double longest = 0;
    int overWall = 0, foul = 0;
    int sprays[3] = {}; // pulled to left, centre, right (fair balls)
    double timingSum = 0; // |timing| of the contacts
    int personPress = 0;  // the press depth of a person at the plate, 0 for the computer
};

int32_t releasept[3];
bool released = false;

// The pitch is on its way.
bool pitchgone() { return BALL_state.inFlight && BALL_state.flightKind == BALL_PITCHED; }

GAME_Actor *pitcher() { return GAME_ActorAt(GAME_block.pitcher); }

// The release tag of the delivery, where the game has no release routine of its own: the
// pitch leaves the hand toward the catcher's target, the centre of the strike zone over
// the plate moved by the aim offsets.
void release(ANIM_Part *part) {
    GAME_Actor *p = pitcher();
    if (!p || &p->anim != part || released) return;
    released = true;
    ATBAT_SetPitchSpeedAndSpot();
    ANIM_GetJointPosition(part, ANIM_J_RHAND, releasept);
    if (releasept[1] <= 0) { // no pose yet: from the rubber at shoulder height
        std::memcpy(releasept, p->position, sizeof releasept);
        releasept[1] = 96;
    }
    const int top = int8_t(GAME_state[GAME_ZONE + 1]), bottom = int8_t(GAME_state[GAME_ZONE + 2]);
    const int32_t lateral = ATBAT_aimOffset[0];
    const int32_t across = lateral * 46340 / ONE; // x and z of a step across the plate
    int32_t target[3] = {across, (top + bottom) / 2 + ATBAT_aimOffset[1], across};
    GAME_state[GAME_BALLISPITCH] = 1;
    GAME_block.ballHolder = HOLDER_NONE;
    BALL_LaunchPitch(releasept, target);
    GAME_thrower = GAME_block.pitcher;
    GAME_block.ballReceiver = GAME_block.catcher;
}

void step(GAME_Actor *a) {
    if (a) ANIM_AdvanceFrame(&a->anim, a->position);
}

// One tick of the game clock.
void tick() {
    GAME_ticksPending = 1;
    GAME_tickClock.fetch_add(1);
}

// The batted ball to its first landing (or over or off the wall).
void flight(Tally &t) {
    const int kind = std::clamp<int>(GAME_state[GAME_HITKIND], 0, 5);
    const double speed =
        std::hypot(BALL_state.velocity[0], BALL_state.velocity[1], BALL_state.velocity[2]) / ONE;
    const double planar = std::hypot(BALL_state.velocity[0], BALL_state.velocity[2]);
    const double angle = std::atan2(BALL_state.velocity[1], planar) * 180.0 / M_PI;
    GAME_state[GAME_BALLISPITCH] = 0;
    for (int n = 0; n < 1200 && BALL_state.live && !BALL_state.bounces && !BALL_state.offWall &&
                    !(BALL_state.overWall && BALL_state.position[1] <= 0);
         n++) {
        tick();
        BALL_BattedTick();
    }
    const int32_t *at = BALL_state.position;
    const double feet = std::hypot(at[0], at[2]) / 16.0;
    t.kinds[kind]++;
    t.exitSum[kind] += speed * 60.0 * 3600.0 / 16.0 / 5280.0;
    t.angleSum[kind] += angle;
    t.carrySum[kind] += feet;
    t.longest = std::max(t.longest, feet);
    if (BALL_state.overWall && !BALL_state.foulDecided) t.overWall++;
    const bool fair = at[0] <= 0 && at[2] >= 0;
    if (!fair) {
        t.foul++;
    } else {
        const double spray = std::atan2(-double(at[0]), double(at[2])) * 180.0 / M_PI;
        t.sprays[spray > 60 ? 0 : spray > 30 ? 1 : 2]++;
    }
}

// A pitcher comes in warmed up, as from the bullpen.
void warm() {
    if (PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord())
        PLAYERDB_SetPitcherAttribute(r, 50, ATBAT_FULLWARM);
}

// After a stint the next pitcher of the staff (the next roster slot with a pitcher record)
// takes the mound, with his own delivery bank.
void changepitcher(Tally &t) {
    GAME_Actor *p = pitcher();
    const int current = int(p->teamBits & GAME_TB_SLOT);
    for (int k = 1; k < GAME_ROSTERSLOTS; k++) {
        const int slot = (current + k) % GAME_ROSTERSLOTS;
        if (slot >= ROSTER_RosterCount(FIELDING) || !ROSTER_SlotPitcher(FIELDING, slot)) continue;
        if (!PLAYERDB_GetPitcherAttribute(ROSTER_SlotPitcher(FIELDING, slot), 46)) continue;
        ROSTER_BindActor(GAME_block.pitcher, FIELDING, slot);
        warm();
        ANIM_LoadPitcherBank(0);
        t.pitchers++;
        break;
    }
    t.stint = 0;
}

// One pitch to the current batter: 1 when the plate appearance is over.
int onepitch(Tally &t) {
    GAME_Actor *p = pitcher();
    GAME_Actor *b = BATTER_Batter();
    // Before the pitch.
    for (int byte : {146, 188, 209, 211, 242, 247}) GAME_state[byte] = 0;
    BATTER_NewPitch();
    BATTER_ResetSwingBytes();
    if (!(b->swingFlags & BATTER_READY)) BATTER_SetAction(0, 0);
    STRATEGY_state.STRATEGY_offense = 0;
    ATBAT_ResetPitchChoice();
    ATBAT_SetPitchTiming(1);
    ATBAT_ResetPitcher(p);
    p->swingFlags = ATBAT_PHASE_CHOOSE;
    GAME_block.ballHolder = GAME_block.pitcher;
    BALL_state.inFlight = 0;
    BALL_state.live = 0;
    released = false;

    // The pitcher decides and comes set.
    int waited = 0;
    while (!ATBAT_PitcherDecision()) {
        if (++waited > TICKLIMIT) {
            t.undelivered++;
            return 1;
        }
        tick();
        step(p);
        if ((p->swingFlags & ATBAT_PHASE_DELIVERY) && (p->anim.flags & ANIM_ENDED))
            p->swingFlags = ATBAT_PHASE_SET;
        BATTER_Update();
        step(b);
    }
    // The calls the pitch state makes at the delivery: the offence, then the batter's
    // approach (his aim and the timing shift of his decision).
    CPUMGR_ChooseOffense();
    CPUMGR_ChooseBatterApproach();
    const int type = std::min<int>(GAME_state[GAME_PITCHKIND], ATBAT_RATEDTYPES);
    ANIM_StartSequence(&p->anim,
                       GAME_state[GAME_FROMTHESET] ? ANIM_PITCHERBIT + 1 : ANIM_PITCHERBIT, 640, 0);
    GAME_state[146] = 0;
    for (int n = 0; n < 600 && !pitchgone(); n++) {
        tick();
        step(p);
        BATTER_Update();
        step(b);
    }
    if (!pitchgone()) {
        t.undelivered++;
        return 1;
    }
    t.pitches++;
    t.stint++;
    t.types[type]++;
    t.mph[type] += ATBAT_pitchMph;
    t.fastest = std::max(t.fastest, int(ATBAT_pitchMph));
    t.slowest = std::min(t.slowest, int(ATBAT_pitchMph));

    // The flight.
    int r = 0;
    for (int n = 0; n < 600 && r == 0; n++) {
        tick();
        if (t.personPress) {
            const int32_t depth = BALL_PlateDepth(BALL_state.position[0], BALL_state.position[2]);
            CONTROLLER_slots[0].heldButtons =
                pitchgone() && depth < t.personPress && depth > -48 ? 0x800 : 0;
        }
        BALL_HitsBatter();
        BALL_PitchedTick();
        // Hit, or brushed back (which only makes him flinch).
        if (GAME_state[BATTER_WASHIT] && BALL_state.position[2] < 32) {
            BATTER_PitchReaction();
            if (GAME_state[BATTER_WASHIT]) {
                t.hitBatters++;
                return 1;
            }
            t.brushed++;
        }
        r = BATTER_Update();
        step(b);
        step(p);
    }
    if (GAME_state[146]) t.inzone++;
    if (GAME_state[BATTER_BEGUN]) t.swings++;
    if (t.personPress) CONTROLLER_slots[0].heldButtons = 0;
    if (r == 1) {
        t.contacts++;
        t.timingSum += std::abs(BATTER_contact.timing) / double(ONE);
        t.strikes++;
        int32_t point[3] = {BALL_state.position[0], BALL_state.position[1], BALL_state.position[2]};
        if (point[2] < 0) point[0] += point[2], point[2] = 0;
        if (point[0] > 0) point[2] += point[0], point[0] = 0;
        BATTER_LaunchHit(point);
        flight(t);
        return 1;
    }
    if (GAME_state[BATTER_BEGUN] || GAME_state[146]) {
        t.strikes++;
        if (!GAME_state[BATTER_BEGUN]) t.calledStrikes++;
        if (++GAME_state[GAME_STRIKES] >= 3) {
            GAME_state[GAME_STRIKETHREE] = 1;
            t.strikeouts++;
            return 1;
        }
    } else {
        t.balls++;
        if (++GAME_state[GAME_BALLS] >= 4) {
            t.walks++;
            return 1;
        }
    }
    // Settle the batter for the next pitch.
    for (int n = 0; n < 240 && !BATTER_AfterPitch(); n++) {
        tick();
        step(b);
    }
    return 0;
}

double share(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

void print(const Tally &t, int asked) {
    std::printf("Pitches: %d of %d asked", t.pitches, asked);
    if (t.undelivered) std::printf(" (%d never delivered)", t.undelivered);
    std::printf("; %d plate appearances; %d pitchers, each for %d pitches or the at bat that "
                "passes them\n",
                t.appearances, t.pitchers, STINT);
    std::printf("Pitch mix:\n");
    for (int i = 0; i <= ATBAT_RATEDTYPES; i++)
        if (t.types[i])
            std::printf("  %-12s %5d  %5.1f%%  average %3d mph\n", typenames[i], t.types[i],
                        share(t.types[i], t.pitches), t.mph[i] / t.types[i]);
    std::printf("Speeds: %d to %d mph\n", t.pitches ? t.slowest : 0, t.fastest);
    std::printf("Through the zone %.1f%%, strikes %.1f%% (called %d), balls %.1f%%\n",
                share(t.inzone, t.pitches), share(t.strikes, t.pitches), t.calledStrikes,
                share(t.balls, t.pitches));
    std::printf("Swings %.1f%% of pitches, contact %.1f%% of swings", share(t.swings, t.pitches),
                share(t.contacts, t.swings));
    if (t.contacts) std::printf(", mean |timing| %.2f", t.timingSum / t.contacts);
    std::printf("\n");
    std::printf("Strikeouts %d, walks %d, hit batters %d (and %d brushed back), balls in play %d\n",
                t.strikeouts, t.walks, t.hitBatters, t.brushed, t.contacts);
    std::printf("Batted balls:  %-12s %5s %9s %9s %9s\n", "kind", "count", "exit mph", "degrees",
                "carry ft");
    for (int k = 1; k <= 5; k++)
        if (t.kinds[k])
            std::printf("               %-12s %5d %9.1f %9.1f %9.1f\n", kindnames[k], t.kinds[k],
                        t.exitSum[k] / t.kinds[k], t.angleSum[k] / t.kinds[k],
                        t.carrySum[k] / t.kinds[k]);
    std::printf(
        "Fair to left %d, centre %d, right %d; foul %d; over the wall %d; longest %.0f ft\n",
        t.sprays[0], t.sprays[1], t.sprays[2], t.foul, t.overWall, t.longest);
}

} // namespace

int ATBATRUN_Run(int pitches, int personPress) {
    QVGAME_SetUpGame(0);
    if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING) return 1;
    GAME_state[GAME_BATTINGSIDE] = BATTING;
    GAME_block.battingTeam = BATTING * 10;
    GAME_block.fieldingTeam = FIELDING * 10;
    GAME_block.pitcher = FIELDING * 10 + 1;
    GAME_block.catcher = FIELDING * 10;
    GAME_state[GAME_MENUSTEP1] = GAME_state[GAME_MENUSTEP1 + 1] = 8; // no strategy menus
    GAME_Actor *p = pitcher();
    ATBAT_ResetPitcher(p);
    warm();
    ANIM_LoadPitcherBank(0);
    ANIM_StartSequence(&p->anim, 140, 640, 0);
    void (*const gamerelease)(ANIM_Part *) = ANIM_link.pitchRelease;
    if (!gamerelease) ANIM_link.pitchRelease = release;

    Tally t;
    t.personPress = personPress;
    if (personPress) { // controller 0, the keyboard's first layout, plays the batting side
        GAME_state[GAME_CONTROLLERSIDES] = BATTING;
        CONTROLLER_slots[0].mode = 0;
        CONTROLLER_slots[0].deviceClass = 0;
        CONTROLLER_slots[0].configuration = CONTROL_STANDARD;
    }
    int order = 0;
    while (t.pitches + t.undelivered < pitches) {
        const int position = std::min<int>(GAME_block.battingOrder[BATTING][order % 9], 9);
        order++;
        GAME_block.batter = BATTING * 10 + position;
        GAME_state[GAME_BALLS] = GAME_state[GAME_STRIKES] = 0;
        GAME_state[GAME_STRIKETHREE] = 0;
        BATTER_ClearShifts();
        BATTER_EnterBox();
        // He has walked up to the box of his side (the batter-up walk is the play's).
        std::memcpy(BATTER_Batter()->position, BATTER_BoxPoint(), sizeof(int32_t[3]));
        BATTER_SetAction(0, 0);
        if (personPress) CONTROLLER_BindActor(BATTER_Batter(), &CONTROLLER_slots[0]);
        t.appearances++;
        if (t.stint >= STINT) changepitcher(t);
        while (t.pitches + t.undelivered < pitches && !onepitch(t)) {
        }
    }
    ANIM_link.pitchRelease = gamerelease;
    print(t, pitches);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    return 0;
}
