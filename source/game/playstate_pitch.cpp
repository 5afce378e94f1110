// The play states from the delivery to the end of the play: the pickoff throw, the pitch in
// flight, the calls of strike, ball, foul and hit batter, the ball in play, the fielders'
// work, home runs, awarded bases and walks; with the pitch's release, the reactions to a
// pitch, the pitch's location cell and the zone of a batted ball.
#include "playstate.h"
#include "playstate_int.h"

#include "action.h"
#include "atbat.h"
#include "audio.h"
#include "ball.h"
#include "batter.h"
#include "bullpen.h"
#include "buttoncodes.h"
#include "camera.h"
#include "controller.h"
#include "crowd.h"
#include "eventlog.h"
#include "fe.h"
#include "fielddraw.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "hud.h"
#include "pbp.h"
#include "r3dgame.h"
#include "runner.h"
#include "stats.h"
#include "strategy.h"
#include "umpire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>

using namespace psi;

namespace {

// Gives a reference, so the counters the states keep through it change in the shared block itself.
// The index is not checked.
int32_t &playword(int w) { return GAME_block.playWords[w]; }

int32_t pitcherbits() { return GAME_ActorBits(GAME_ActorAt(GAME_block.pitcher)); }

// Writes three entries for one pitch, in a fixed order: the kind (its low four bits added to the
// pitch code), the speed figure cut to a byte, and the location cell. GAME_StatePitchFlight calls
// it just before it leaves the state, so a pitch is logged once.
void logpitch() {
    GAMELOG_Append(GAMELOG_PITCH + (GAME_state[GAME_PITCHKIND] & 15));
    GAMELOG_Append(GAME_PitchSpeedFigure() & 255);
    GAMELOG_Append(GAME_PitchLocationCell());
}

// Looks at slots 1 to 3 only: the batter in slot 0 does not count. A target above 4 is not taken
// as a base to run to.
bool runnermoving() {
    for (int k = 1; k < 4; k++) {
        const GAME_Actor *r = runnerat(k);
        if (r && r->targetBase != r->base && r->targetBase <= 4) return true;
    }
    return false;
}

// Ends a pitch with the ball in the catcher's hands and nobody expected to receive it. The
// controller that worked the last thrower is offered to the catcher; GAME_ReleasePitch makes the
// pitcher that thrower, so after an ordinary pitch it is the pitcher's.
void ballbacktocatcher() {
    BALL_Stop();
    BALL_GiveTo(GAME_block.catcher);
    if (GAME_Actor *c = GAME_ActorAt(GAME_block.catcher)) {
        // He takes the pitch in his stance; his sign is given again before the next one.
        if (!c->actionWord) FIELDER_Stand(c, 128);
        GAME_state[GAME_CATCHERSIGN] = 0;
        if (const GAME_Actor *t = GAME_ActorAt(GAME_lastThrower))
            CONTROLLER_TryBind(c, CONTROLLER_Record(t->controller));
    }
    GAME_block.ballReceiver = GAME_NONE;
}

// A runner still running: on his way somewhere, or heading for another base.
bool runnerrunning() {
    // Slot 0 is included here, unlike in runnermoving, and a runner busy with an action counts
    // even when his target equals his base.
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = runnerat(k);
        if (r && r->base <= 4 && (r->actionWord || (r->targetBase != r->base && r->targetBase <= 4)))
            return true;
    }
    return false;
}

// True while the ball has cleared the wall without a bounce, a foul decision or the off-the-wall
// mark. GAME_StatePlay sends any other ball over the wall to state 20, and GAME_StateFielding
// sends it to state 21.
bool homerunflight() {
    return BALL_state.overWall && BALL_state.bounces == 0 && !BALL_state.foulDecided &&
           !BALL_state.offWall;
}

} // namespace

// Kept from the release on, so the log and the overlay show the speed at the hand even after the
// ball has slowed or stopped.
int32_t GAME_pitchSpeedFigure = GAME_STARTPITCHSPEEDFIGURE;

int GAME_PitchSpeedFigure() { return GAME_pitchSpeedFigure; }

namespace {
// Turns the ball's horizontal speed into the displayed figure. The 16.16 velocity is cut to 8
// fraction bits, and 167563 / 65536 is about 2.557, so the result is 2.557 times the speed plus
// 30. A speed of 24 gives length 6144, then 61, then 91. The product is 64-bit because speeds a
// little above 50 would overflow 32 bits.
int speedfigure() {
    const int32_t vx = BALL_state.velocity[0] >> 8, vz = BALL_state.velocity[2] >> 8;
    const int32_t length = BALL_Planar(vx, vz);
    return int(((int64_t(length) * 167563) >> 16 >> 8) + 30);
}
} // namespace

// ---------------------------------------------------------------------------------------
// The pitch leaves the hand.

void GAME_ReleasePitch() {
    if (!GAME_state[GAME_DERBY]) {
        HUD_Hide(1);
        HUD_Hide(8);
        HUD_Hide(15);
        HUD_HideCaptionPanel();
    }
    ATBAT_SetPitchSpeedAndSpot();
    BATTER_NewPitch();
    GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    // The release point if there is no pitcher. With one, either the whole point is replaced by
    // his hand, or x and z are set 32 units toward the plate from where he stands and the height
    // of 96 stays.
    int32_t from[3] = {-640, 96, 640};
    if (p) {
        int32_t hand[3];
        // A mirrored motion throws with the other hand, so the joint must be chosen by the flag.
        const int joint = (p->anim.flags & ANIM_MIRRORED) ? ANIM_J_LHAND : ANIM_J_RHAND;
        ANIM_GetJointPosition(&p->anim, joint, hand);
        // A pose that puts the hand away from the pitcher (no pose computed yet) keeps the
        // release over the rubber.
        if (hand[1] > 16 && hand[1] < 160 && std::abs(hand[0] - p->position[0]) < 96 &&
            std::abs(hand[2] - p->position[2]) < 96)
            std::memcpy(from, hand, sizeof from);
        else {
            from[0] = p->position[0] + 32;
            from[2] = p->position[2] - 32;
        }
    }
    // The zone's edges are stored as signed bytes, hence the casts. With edges at 60 and 24 the
    // aim height starts from 42.
    const int centre = (int8_t(GAME_state[GAME_ZONE + 1]) + int8_t(GAME_state[GAME_ZONE + 2])) / 2;
    int32_t lateral, vertical = 0;
    // A pitchout ignores the aim offset: it goes 48 units to one side, chosen by the batter's
    // side, at the middle height of the zone.
    if (GAME_state[GAME_PITCHKIND] == ATBAT_PITCHOUT) {
        lateral = GAME_state[BATTER_OTHERSIDE] == 1 ? -48 : 48;
        // The catcher steps out for it and stands up once his motion ends.
        if (GAME_Actor *c = GAME_ActorAt(GAME_block.catcher))
            ACTION_SetCallback(c, ACTION_CatcherStand, 0);
        GAME_state[GAME_CATCHERSIGN] = 0;
    } else {
        lateral = ATBAT_aimOffset[0];
        vertical = ATBAT_aimOffset[1];
    }
    // The pitch travels along the diagonal x = -z, so the direction across the plate is x = z, and
    // each axis takes the offset divided by the square root of 2 (46341 / 65536). An offset of 48
    // gives about 34 on both. GAME_PitchLocationCell turns this back into one distance.
    const int32_t across = ATBAT_Mul(lateral, 46341);
    int32_t to[3] = {across, centre + vertical, across};
    // GAME_StatePitchFlight takes a ball held by the pitcher with this flag clear as a delivery
    // still to be released. Setting the flag and clearing the holder ends that wait.
    GAME_state[GAME_BALLISPITCH] = 1;
    GAME_block.ballHolder = GAME_NONE;
    BALL_LaunchPitch(from, to);
    // Must follow the launch, since the figure is worked out from the ball's present velocity.
    GAME_pitchSpeedFigure = speedfigure();
    if (p) ATBAT_SetLookTarget(p, 9);
    GAME_lastThrower = GAME_block.pitcher;
    GAME_block.ballReceiver = GAME_block.catcher;
}

// Places the plate crossing in a 16 by 16 grid over the strike zone, with the column in the high
// four bits and the row in the low four. Crossings outside the zone fall into the edge cells, so
// the result stays within 0 to 255. With a zone from -20 to 20 across and 20 to 60 high, a
// crossing at 5 across and 30 high gives column 25 * 16 / 40 = 10 and row 10 * 16 / 40 = 4, cell
// 164.
int GAME_PitchLocationCell() {
    const int32_t *c = BALL_state.plateCrossing;
    const int32_t u = int32_t((int64_t(c[0]) + c[2]) * 46340 >> 16);
    const int32_t y = c[1];
    const int left = int8_t(GAME_state[GAME_ZONE + 3]), right = int8_t(GAME_state[GAME_ZONE + 4]);
    const int top = int8_t(GAME_state[GAME_ZONE + 1]), bottom = int8_t(GAME_state[GAME_ZONE + 2]);
    const int wide = right - left, high = top - bottom;
    // An empty range has no cells to divide: everything is cell 0 along it.
    const int column = wide <= 0 ? 0 : std::clamp<int32_t>(u - left, 0, wide - 1) * 16 / wide;
    const int row = high <= 0 ? 0 : std::clamp<int32_t>(y - bottom, 0, high - 1) * 16 / high;
    return column * 16 + row;
}

void GAME_ShowPitchSpeed() {
    if (!FE_settings.byte(FE_PITCHSPEEDOPTION)) return;
    if (!GAME_state[GAME_DERBY] && RUNNER_AnyOnBase() && GAME_state[GAME_STRIKES] >= 3) return;
    HUD_Show(HUD_PITCHSPEED, GAME_PitchSpeedFigure());
}

// ---------------------------------------------------------------------------------------
// Reactions to a pitch.

void GAME_PitchResultReaction(const char *caption) {
    (void)caption;
    const bool foul = GAME_state[212] != 0, hit = GAME_state[BATTER_WASHIT] != 0;
    const bool fourballs = GAME_state[GAME_BALLS] >= 4;
    // With a runner on the move only a foul, ball four or a hit batter gets past this point. A
    // plain ball or strike, and a third strike as well, passes without cheer or remark.
    if (runnermoving() && !foul && !fourballs && !hit) return;
    // GAME_StateStrike sets 209 and GAME_StateBall sets 210 before they call here. A hit batter
    // comes through GAME_CheckHitByPitch, which sets neither.
    if (GAME_state[209]) CROWDEVENT_Strike();
    if (GAME_state[210]) CROWDEVENT_Ball();
    bool more = false;
    if (hit) {
        CROWDEVENT_HitByPitch();
        more = true;
    } else if (fourballs) {
        CROWDEVENT_Walk();
        more = true;
    } else if (GAME_state[GAME_STRIKETHREE]) {
        const int inning = GAME_state[GAME_INNING];
        // Needs a runner aboard, an inning value of at least 3 and momentum far enough to one
        // side. It is tested before the bunt, so a bunting strikeout in such a spot gets the
        // clutch reaction.
        const bool clutch =
            RUNNER_AnyOnBase() && inning >= 3 &&
            (GAME_state[GAME_BATTINGSIDE] == 0 ? GAME_lastMomentumTerm >= 11
                                               : GAME_momentum < -10);
        if (clutch)
            CROWDEVENT_StrikeoutClutch();
        else if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT)
            CROWDEVENT_StrikeoutBunting();
        else
            CROWDEVENT_Strikeout();
        more = true;
    }
    // A bunt that was tried but met no ball: fouls and hit batters are left out.
    if (GAME_state[BATTER_BEGUN] && GAME_state[BATTER_KINDBYTE] == BATTER_BUNT && !foul && !hit) {
        CROWDEVENT_BuntShown();
        say(1, "AnnounceBunt");
        AnnounceBunt(1, 0, playerid(GAME_ActorAt(GAME_block.batter)));
    }
    if (GAME_state[GAME_PITCHKIND] != ATBAT_NOPITCH) {
        say(2, "NonhitPlay");
        // The low three bits are the column and the rest the row. For side 0 the column is
        // mirrored, then held to 0 to 3 so that it cannot spill into the next row of four.
        // Location 9 is column 1, row 1: side 0 makes it column 3 and passes 7, the other side
        // passes 5.
        int location = GAME_state[STRATEGY_GS_LOCATION];
        int low = location & 7;
        if (GAME_state[BATTER_OTHERSIDE] == 0) low = 4 - low;
        low = std::clamp(low, 0, 3);
        // Outcome: 1 hit by pitch, 2 ball four, 3 to 5 struck out swinging, looking or
        // bunting, 6 a foul; the third value is the pitcher's recent strike share.
        int outcome = 0;
        // The order decides between cases that hold together: the hit batter comes first, and the
        // bunted third strike must precede the plain one or it would be reported as 3 or 4.
        if (hit)
            outcome = 1;
        else if (fourballs)
            outcome = 2;
        else if (GAME_state[GAME_STRIKETHREE] && GAME_state[BATTER_KINDBYTE] == BATTER_BUNT)
            outcome = 5;
        else if (GAME_state[GAME_STRIKETHREE])
            outcome = GAME_state[BATTER_BEGUN] ? 3 : 4;
        else if (foul)
            outcome = 6;
        // Kinds outside the rated types are passed as 0, the rated ones as their number plus one.
        const int kind = GAME_state[GAME_PITCHKIND];
        NonhitPlay(playerid(GAME_ActorAt(GAME_block.batter)),
                   playerid(GAME_ActorAt(GAME_block.pitcher)),
                   kind < ATBAT_RATEDTYPES ? kind + 1 : 0, low + 4 * (location >> 3),
                   GAME_state[GAME_BALLS], GAME_state[GAME_STRIKES], outcome, 0, 0,
                   GAMELOG_StrikePercent(5));
    }
    // The score is remarked on only after a hit batter, ball four or a third strike.
    if (more) {
        say(3, "RandomScoreComment");
        RandomScoreComment(GAME_score[4], GAME_score[0]);
    }
}

// Settles whether the batter was really hit. The flag is read again after BATTER_PitchReaction,
// and GAME_StatePitchFlight tests it once more on return, so a pitch whose flag was cleared simply
// flies on. The forces are set before the runners are moved by them, as in GAME_StateWalk.
void GAME_CheckHitByPitch() {
    BATTER_PitchReaction();
    if (!GAME_state[BATTER_WASHIT]) return;
    HUD_Show(HUD_MESSAGE, "Walk");
    FIELDER_PitchReady();
    BALL_Deflect();
    RUNNER_SetForces();
    RUNNER_ForceOnWalk();
    GAME_PitchResultReaction(nullptr);
}

// Expects the strike already added: GAME_StateBallInPlay counts one at contact. So a foul on two
// strikes arrives here as 3 and goes back to 2, while a foul on none stays at 1.
void GAME_CallFoul() {
    HUD_Show(HUD_MESSAGE, "Foul");
    if (GAME_state[GAME_STRIKES] >= 3) {
        // A bunt fouled with two strikes puts the batter out, and the count is left at 3.
        if (GAME_state[GAME_HITKIND] == BATTER_BUNTED)
            RUNNER_Out(GAME_ActorAt(GAME_block.batter));
        else
            GAME_state[GAME_STRIKES] = 2;
    }
}

// ---------------------------------------------------------------------------------------
// State 11: the pickoff throw is under way.

void GAME_StatePickoff() {
    // Runs for a single tick: it prepares the runners and the thrower, then state 24 follows the
    // throw.
    FIELDER_HoldRunnerPositions(2);
    GAME_state[253] = 1;
    CROWD_ComputeExcitementTarget();
    GAME_state[GAME_RUNPHASE] = 2;
    RUNNER_PickoffReaction();
    GAME_state[GAME_RUNNING] = GAME_state[235] = 1;
    GAME_thrower = GAME_block.pitcher;
    GAME_SetState(24);
    const int base = GAME_state[204];
    if (base >= 1 && base <= 3 && runnerat(base)) {
        // First base has two shots, 1 and 2, picked at random; second uses shot 3 and third shot
        // 4. No random number is drawn for the other bases.
        const int shot = base == 1 ? ((GAME_Random() & 0x100) ? 1 : 2) : base + 1;
        CAMERA_RequestShot(shot, 20);
    }
}

// ---------------------------------------------------------------------------------------
// State 12: the pitch in flight.

void GAME_StatePitchFlight() {
    // Runners, the covering fielders and the test for a hit batter run on each tick, even before
    // the release. The batter's own update is reached only once the ball is on its way.
    RUNNER_Control();
    FIELDER_StealCover();
    BALL_HitsBatter();
    // A delivery that never comes to its release frame lets the pitch go after a bound.
    if (GAME_block.ballHolder == GAME_block.pitcher && !GAME_state[GAME_BALLISPITCH]) {
        // The count must pass 120, so the 121st waiting tick forces the release.
        if (++GAME_stateTicks > GAME_RELEASELIMIT) {
            GAME_stateTicks = 0;
            GAME_ReleasePitch();
        }
        return;
    }
    // Stepping from 1 to 2 keeps the remark and the cheer from repeating on the next ticks of the
    // steal.
    if (GAME_state[GAME_RUNNING] == 1 && runnermoving()) {
        GAME_state[GAME_RUNNING] = 2;
        say(16, "ActiveStealComment");
        ActiveStealComment(-1);
        CROWDEVENT_Steal();
    }
    // The plate lies at the origin and the pitch comes in from positive z, so the hit is settled
    // only when the ball is almost there.
    if (GAME_state[BATTER_WASHIT] && BALL_state.position[2] < 32) {
        GAME_CheckHitByPitch();
        if (GAME_state[BATTER_WASHIT]) {
            STATS_AddPitcherStat(pitcherbits(), nullptr, 61);
            logpitch();
            CAMERA_RequestNewCut();
            GAME_SetState(23);
            return;
        }
    }
    // 0 means the pitch is still undecided, -1 that it went by without contact, and other values
    // that it was hit.
    const int r = BATTER_Update();
    if (r == 0) return;
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    logpitch();
    if (r == -1) {
        // A swing begun or a pitch through the zone makes a strike, and so does button code 2,
        // which GAME_StateStrike then turns into a strikeout. Statistic 62 goes with strikes and
        // balls hit, 61 with balls and hit batters.
        const bool strike = GAME_state[BATTER_BEGUN] || GAME_lastButtonCode == 2 ||
                            GAME_state[BATTER_THROUGHZONE];
        STATS_AddPitcherStat(pitcherbits(), nullptr, strike ? 62 : 61);
        GAME_SetState(strike ? 13 : 14);
        return;
    }
    if (b) {
        // A batter still swinging finishes the motion before the callback sets him off; otherwise
        // it is run at once. From here he is a runner bound for first.
        if (b->swingFlags & BATTER_SWINGING)
            ACTION_SetCallback(b, ACTION_BatterAfterContact, 0);
        else
            ACTION_BatterAfterContact(&b->anim);
        b->targetBase = 1;
    }
    STATS_AddPitcherStat(pitcherbits(), nullptr, 62);
    GAME_SetState(16);
}

// ---------------------------------------------------------------------------------------
// States 13 to 15: strike, ball and after the pitch.

void GAME_StateStrike() {
    GAME_state[209] = 1;
    GAME_ShowPitchSpeed();
    // Button code 2 retires the batter at once: the count is put at 2 and the step below makes it
    // 3, whatever it was. The code is cleared so that it cannot act on the next pitch.
    if (GAME_lastButtonCode == 2) {
        GAME_state[GAME_STRIKES] = 2;
        GAME_lastButtonCode = 0;
    }
    GAME_state[GAME_STRIKES]++;
    GAME_Umpire &plate = GAME_umpires[0];
    const int facing = FIELDER_AngleTo(plate.position, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]);
    if (GAME_state[GAME_STRIKES] < 3) {
        ANIM_StartSequenceSpeed(&plate.anim, 161, facing, 0, 1024 << 6);
    } else {
        const int side = GAME_state[GAME_BATTINGSIDE] & 1;
        CAMERA_RequestShot(side == 0 ? 18 : 19, 0);
        CAMERA_RequestShot(0, 240);
        GAME_state[GAME_STRIKETHREE] = 1;
        STATS_AddPitcherStat(pitcherbits(), nullptr, 17);
        ANIM_StartSequenceSpeed(&plate.anim, 160, facing, 0, 1024 << 6);
        plate.flags &= uint8_t(~UMPIRE_CROUCHED);
        // The batter is only marked as called out here; this state does not itself record the out.
        if (GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) b->playFlags |= RUNNER_PF_OUTSIGNALLED;
        // Comes before GAME_PitchResultReaction, which reads the momentum values to choose the
        // strikeout's cheer.
        GAME_MomentumStep();
    }
    ballbacktocatcher();
    GAME_PitchResultReaction("Strike");
    GAME_SetState(15);
    HUD_Show(HUD_MESSAGE, GAME_state[GAME_STRIKES] >= 3 ? "Strike Three" : "Strike");
}

// Counts the ball, returns it to the catcher and goes on to state 15, or to state 22 when this was
// the fourth.
void GAME_StateBall() {
    GAME_state[210] = 1;
    GAME_state[GAME_BALLS]++;
    HUD_Show(HUD_MESSAGE, "Ball");
    GAME_ShowPitchSpeed();
    ballbacktocatcher();
    GAME_PitchResultReaction(nullptr);
    GAME_SetState(GAME_state[GAME_BALLS] >= 4 ? 22 : 15);
}

namespace {

// A runner whose run stopped short of the base he is bound for, with nothing moving him,
// would hold the play for ever: he goes on to that base.
void strandedrunners() {
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = runnerat(k);
        if (!r || r->actionWord || (r->anim.flags & ANIM_LOCKED)) continue;
        const int b = r->targetBase;
        // Picks out runners whose record already puts them on the base while their position is not
        // near it. Those still bound for a different base, and those bound for home, are left
        // alone.
        if (b < 1 || b > 3 || b != r->base || RUNNER_NearBase(r->position, b)) continue;
        RUNNER_SendOn(r, b, 1);
    }
}

// Each runner on his way to a base is watched by that base's umpire (the plate umpire for
// home).
void umpireswatch() {
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = runnerat(k);
        if (!r || r->targetBase < 1 || r->targetBase > 4) continue;
        // Home is target 4, and 4 & 3 is 0, the plate umpire; bases 1 to 3 keep their number.
        GAME_Umpire &u = GAME_umpires[r->targetBase & 3];
        ATBAT_SetPartLookTarget(&u.anim, 12 + r->targetBase);
    }
}

} // namespace

// Decides whether the play goes on after a pitch that was not hit. With nobody running and no
// pitchout, or with three outs, it ends in state 25; otherwise the catcher's throw is prepared and
// state 24 takes over.
void GAME_StateAfterPitch() {
    FIELDER_PitchReady();
    BATTER_AfterPitch();
    umpireswatch();
    const bool pitchout = GAME_state[GAME_PITCHKIND] == ATBAT_PITCHOUT;
    if ((!runnermoving() && !pitchout) || GAME_state[GAME_OUTS] >= 3) {
        // Matters mainly when the third out came while runners were going: they are sent back to
        // the base they hold.
        for (int k = 1; k < 4; k++)
            if (GAME_Actor *r = runnerat(k); r && r->targetBase != r->base)
                RUNNER_SendOn(r, r->base, 1);
        FIELDER_HoldRunnerPositions(1);
        GAME_SetState(25);
        return;
    }
    FIELDER_DecideThrow();
    FIELDER_HoldRunnerPositions(3);
    HUD_Hide(1);
    HUD_Hide(8);
    HUD_Hide(15);
    GAME_state[253] = 1;
    GAME_state[GAME_RUNNING] = 1;
    GAME_state[GAME_RUNPHASE] = 3;
    GAME_state[235] = 1;
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) p->swingFlags = 0;
    GAME_SetState(24);
}

// ---------------------------------------------------------------------------------------
// States 16 and 17: the ball in play.

void GAME_StateBallInPlay() {
    RUNNER_SetForces();
    // Contact counts as a strike at once; GAME_CallFoul relies on this when the ball turns out
    // foul.
    GAME_state[GAME_STRIKES]++;
    int32_t contact[3];
    std::memcpy(contact, BALL_state.position, sizeof contact);
    // Moves the contact point into the field's quadrant (x at most 0, z at least 0) by sliding it
    // toward the mound. The sum x + z stays the same, so the ball keeps its place across the
    // plate. A contact at x 10, z -6 becomes 4, 0 and then 0, 4.
    if (contact[2] < 0) {
        contact[0] += contact[2];
        contact[2] = 0;
    }
    if (contact[0] > 0) {
        contact[2] += contact[0];
        contact[0] = 0;
    }
    GAME_state[GAME_BALLISPITCH] = 0;
    BATTER_LaunchHit(contact);
    // Everyone's start delay counts from the contact (a bunt's kind shortens it): set before
    // the pitch, it would have run out while the pitch was on its way.
    RUNNER_SetStartDelays();
    RUNNER_PlayReaction();
    const int32_t *land = BALL_state.landingPoint;
    if (BALL_Planar(land[0], land[2]) > 6800) {
        // The landing point is pulled back to the wall for balls that leave the field, so the line
        // is drawn 160 units further out on each axis to make it cross.
        const int32_t home[3] = {0, 0, 0}, out[3] = {land[0] - 160, 0, land[2] + 160};
        if (FIELDDRAW_SegmentHitsWall(home, out)) CAMERA_RequestShot(20, 0);
    }
    FIELDER_Stand(GAME_ActorAt(GAME_block.catcher), 128);
    GAME_state[GAME_CATCHERSIGN] = 0; // the catcher's stance ends his sign
    FIELDER_RankChasers();
    FIELDER_HumanFielding();
    RUNNER_Control();
    FIELDER_PitchReady();
    FIELDER_HoldRunnerPositions(2);
    CROWDEVENT_BallInPlay();
    for (int o : {1, 8, 15, 16}) HUD_Hide(o);
    // Stays true only if each of the fastest fielders exists and holds a slot below 6, that is,
    // none is an outfielder.
    bool infield = true;
    for (int32_t index : FIELDER_fastest) {
        const GAME_Actor *f = GAME_ActorAt(index);
        if (!f || f->fieldingSlot >= 6) infield = false;
    }
    if (infield) MANAGE_SetOutfieldAlignment(16, 1, 0);
    GAME_HitComment();
    const int kind = GAME_state[GAME_HITKIND];
    if (kind == BATTER_FLY || kind == BATTER_POPUP) {
        const int32_t home[3] = {0, 0, 0};
        if (!FIELDDRAW_SegmentHitsWall(home, land)) R3D_SetFieldingAidMarker(1);
    }
    // Lets GAME_StatePlay hand the controller to a fielder once for this ball.
    GAME_state[191] = 0;
    if (GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) {
        const uint32_t slot = GAME_ActorAt(GAME_block.pitcher)
                                  ? GAME_ActorAt(GAME_block.pitcher)->teamBits & GAME_TB_SLOT
                                  : 0;
        // The batter's record keeps the slot of the pitcher he faced, so it still holds if another
        // pitcher comes in while he is on base. Without a pitcher it is 0.
        b->playFlags = (b->playFlags & ~RUNNER_PF_PITCHER) | slot << RUNNER_PF_PITCHERSHIFT;
    }
    GAME_stateTicks = 0;
    GAME_SetState(17);
    GAME_state[235] = 1;
    GAME_state[259] = 0;
}

// Announces the hit just launched, so it must follow BATTER_LaunchHit. A zone of 10 also sets word
// 256, without which GAME_StateHomeRun makes no home run remark.
void GAME_HitComment() {
    const int kind = GAME_state[GAME_HITKIND];
    if (kind == BATTER_BUNTED) {
        const GAME_Actor *r3 = runnerat(3);
        // 0 without a runner on third, 1 if he is there but not going, 2 if he is already running
        // home.
        const int squeeze = !r3 ? 0 : (r3->targetBase == 4 && r3->actionWord) ? 2 : 1;
        say(5, "AnnounceBunt");
        AnnounceBunt(1, squeeze, squeeze);
        return;
    }
    if (kind == 0) return;
    int32_t point[3];
    // A low ball may touch down close to the plate, so its zone is taken from its predicted place
    // instead of its landing. The prediction is in 16.16 and is cut to whole units.
    if (kind == BATTER_LINER || kind == BATTER_GROUNDER) {
        BALL_PredictAfter(point, 60);
        for (int32_t &v : point) v >>= 16;
    } else
        std::memcpy(point, BALL_state.landingPoint, sizeof point);
    const int zone = GAME_BattedBallZone(point[0], point[2], 0);
    if (zone == 10) {
        say(5, "Longball");
        Longball(GAME_state[GAME_DERBY]);
        GAME_state[256] = 1;
        CROWDEVENT_Longball();
        return;
    }
    // With too much speech still to be spoken the remark is dropped, not queued, and word 282
    // stays as it was.
    if (PBP_SpeechTime() > 24) return;
    say(5, "HitSpecificPitch");
    const int32_t speed = BALL_Planar(BALL_state.velocity[0] >> 16, BALL_state.velocity[2] >> 16);
    // Contact class: 0 a ground ball, 1 a line drive, 2 a pop-up, 3 a fly, 4 a fly hit hard.
    const int contact = kind == BATTER_GROUNDER ? 0
                        : kind == BATTER_LINER  ? 1
                        : kind == BATTER_POPUP  ? 2
                        : speed > 36            ? 4
                                                : 3;
    PBP_HitSpecificPitchLive(contact, zone, speed > 36 ? 1 : 0, GAME_state[BATTER_OTHERSIDE]);
    GAME_state[282] = 1;
}

// The zone found by the last full call of GAME_BattedBallZone, returned when its cached argument
// is not 0.
int32_t GAME_battedBallZone = 0;

// Sorts a point on the field into a zone by direction and distance from the plate: 0 to 10 on the
// fair side, -1 to -4 beyond the foul lines. Balls of up to 448 units that are not grounders are 9
// in any direction. A ball at x -1000, z 1000 has angle 256 and distance 1414, and so falls in
// zone 8.
int GAME_BattedBallZone(int32_t x, int32_t z, int cached) {
    if (cached) return GAME_battedBallZone;
    // A full turn is 1024. The added 128 puts straightaway centre at 256 and the foul lines at 128
    // and 384, so the test below allows 12 units of foul ground on each side.
    const int a = (fixatan2coarse(-x, z) + 128) & 1023;
    const int32_t d = BALL_Planar(x, z);
    const int32_t home[3] = {0, 0, 0};
    int zone;
    if (d <= 448 && GAME_state[GAME_HITKIND] != BATTER_GROUNDER) {
        zone = 9;
    } else if (a <= 116 || a >= 396) {
        const int32_t at[3] = {x, 0, z};
        if (FIELDDRAW_SegmentHitsWall(home, at))
            zone = -4;
        else if (a >= 897)
            zone = -1;
        else if (a >= 513 && a <= 639) // the mirror of -1 beyond the x line
            zone = -2;
        else
            zone = -3;
    } else {
        // Tested 160 units beyond the point, because a landing point held back at the wall would
        // not reach across it.
        const int32_t beyond[3] = {x - 160, 0, z + 160};
        if (FIELDDRAW_SegmentHitsWall(home, beyond))
            zone = 10;
        else if (a < 140 || a > 372)
            zone = 7;
        else if (d > 2160)
            zone = a < 210 ? 1 : a < 302 ? 0 : 2;
        else if (d > 448) {
            // The middle is wide close in and narrow further out. At angle 200 a ball 700 units
            // away is 56 off centre and gives zone 8; at 1000 units it gives zone 4.
            if ((d < 800 && std::abs(a - 256) <= 66) || std::abs(a - 256) <= 16)
                zone = 8;
            else
                zone = a < 190 ? 3 : a < 256 ? 4 : a < 322 ? 6 : 5;
        } else {
            zone = 9;
        }
    }
    GAME_battedBallZone = zone;
    return zone;
}

// Runs the ball in play until somebody holds it, it leaves the field or it is foul. Fielders and
// runners act first, then tags and forces are checked, and only then is the next state chosen from
// the ball's condition.
void GAME_StatePlay() {
    GAME_state[GAME_RUNPHASE] = 3;
    if (GAME_IsGameOver()) {
        GAME_SetState(25);
        return;
    }
    umpireswatch();
    const int kind = GAME_state[GAME_HITKIND];
    // Waits until the ball has flown 12 ticks, and acts once per hit: word 191 is set when the
    // fielding side has a controller.
    if (!GAME_state[191] && BALL_state.ticksFlown > 11 && BALL_state.firstFlight &&
        FIELDER_chaser != GAME_NONE && (kind == BATTER_FLY || kind == BATTER_LINER ||
                                        kind == BATTER_POPUP)) {
        const int fielding = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
        if (CONTROLLER_SideHasController(fielding)) {
            GAME_Actor *chaser = GAME_ActorAt(FIELDER_chaser);
            // A ball coming down more than 160 units from the pitcher's point should not leave the
            // player with an infielder: the first candidate with a slot above 5 replaces him. The
            // order holds slots, so the team's first actor index is added.
            if (GAME_PointDistance(BALL_state.landingPoint,
                                   FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]) > 160 &&
                chaser && chaser->fieldingSlot < 6) {
                int order[9];
                int32_t points[9][3], times[9];
                FIELDER_ChaseCandidates(order, points, times);
                for (int i = 0; i < 9; i++)
                    if (order[i] > 5) {
                        chaser = GAME_ActorAt(GAME_block.fieldingTeam + order[i]);
                        break;
                    }
            }
            if (chaser) {
                CONTROLLER_BindPrimary(chaser);
                if (chaser->controller == GAME_NONE) CONTROLLER_GiveFielderController(chaser);
            }
            GAME_state[191] = 1;
        }
    }
    FIELDER_HumanFielding();
    RUNNER_Control();
    FIELDER_GrabBallAll();
    FIELDER_CheckCollision();
    RUNNER_TagCheck();
    RUNNER_ForceAtBase();
    if (!BALL_state.foulDecided) {
        if (BALL_state.overWall) {
            // A clean home run goes to state 18. Any other ball over the wall goes to state 20,
            // where each runner gets two bases.
            if (homerunflight()) {
                GAME_SetState(18);
            } else {
                HUD_HideAllButMessage();
                GAME_state[200] = 1;
                GAME_SetState(20);
            }
            return;
        }
        if (GAME_block.ballHolder == GAME_NONE) return;
        if (!GAME_state[212]) {
            FIELDER_HoldRunnerPositions(2);
            R3D_SetFieldingAidMarker(0);
            MANAGE_SetOutfieldAlignment(16, 1, 0);
            GAME_SetState(24);
            return;
        }
        GAME_CallFoul();
        GAME_SetState(25);
        return;
    }
    // The first tick after the foul decision plays the reaction, clears the wait and sets word
    // 212; the following ticks add up until they pass 45, and only then is the foul called.
    int32_t &wait = playword(GAME_PW_FOULWAIT);
    if (!GAME_state[212]) {
        CROWDEVENT_PlayResult();
        wait = 0;
        GAME_state[212] = 1;
        return;
    }
    wait += GAME_ticksPending;
    if (wait > GAME_FOULWAIT) {
        GAME_CallFoul();
        GAME_SetState(25);
    }
}

// ---------------------------------------------------------------------------------------
// States 18 to 21: home runs and awarded bases.

void GAME_StateHomeRun() {
    HUD_HideAllButMessage();
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    // Set by GAME_HitComment for a ball in zone 10 and cleared below, so the remarks are made
    // once.
    if (GAME_state[256]) {
        // The bases were loaded when the ball was hit: a runner who has already crossed the
        // plate and left the field still holds his slot.
        const auto aboard = [](int k) {
            const GAME_Actor *r = GAME_ActorAt(GAME_block.runners[k]);
            return r && !(r->playFlags & RUNNER_PF_OUT);
        };
        const bool slam = aboard(1) && aboard(2) && aboard(3);
        say(11, "Homerun");
        Homerun(slam ? 1 : 0, teamof(GAME_ActorAt(GAME_block.batter)), side);
        // Where the ball comes down beyond the wall: the batted ball's predicted landing
        // (the landing point kept for the fielders is pulled back to the wall); a ball that
        // touched something on its way out comes down where it is.
        const int32_t *land =
            BALL_state.firstFlight ? BALL_state.targetPoint : BALL_state.position;
        const int32_t home[3] = {0, 0, 0};
        int carry = 255;
        if (BALL_state.overWall) {
            const int32_t now = GAME_PointDistance(home, BALL_state.position);
            // 1 when the predicted landing lies more than 9 units further from home than the ball
            // is now. With the ball at 5200, a landing at 5600 gives 1 and one at 5205 gives 0. A
            // ball past its first flight is measured against its own position and gives 0.
            carry = GAME_PointDistance(home, land) > now + 9 ? 1 : 0;
        }
        say(12, "PlayHomerComment");
        PlayHomerComment(carry, side == 0 ? 1 : 0, GAME_PointDistance(home, land),
                         GAME_state[GAME_HITKIND] == BATTER_LINER ? 0 : 1);
        GAME_state[256] = 0;
    }
    CROWDEVENT_Homerun();
    GAME_state[199] = 1;
    // Zero marks the first tick of state 19, which stops the ball.
    playword(GAME_PW_TROT) = 0;
    FIELDER_HomeRunReturn();
    HUD_Show(0);
    CAMERA_RequestHomeRunCut();
    STATS_NoteHitDirection();
    GAME_SetState(19);
}

void GAME_StateHomeRunTrot() {
    int32_t &trot = playword(GAME_PW_TROT);
    if (trot > 180) GAME_state[260] = 1;
    if (trot == 0) {
        BALL_StopWithCue(1);
        GAME_state[245] = 1;
    }
    trot += GAME_ticksPending;
    GAME_UserCrowdCalls(GAME_state[GAME_BATTINGSIDE] & 1);
    const int done = RUNNER_TrotAll();
    FIELDER_HomeRunReturn();
    // The runners being home is not enough: the play is held until display 0, put up by
    // GAME_StateHomeRun, has gone too.
    if (done && !HUD_IsShown(0)) {
        GAME_state[259] = 1;
        GAME_SetState(25);
    }
}

namespace {

// Moves each runner on toward his awarded base; 1 when all stand there. A runner awarded
// home counts as arrived once he has scored.
int awardstep(const int *award) {
    int all = 1;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = runnerat(k);
        if (!r || award[k] < 0) continue;
        // A runner from third is awarded base 5 by GAME_StateAwardBases; the limit makes that
        // home.
        const int to = std::min(award[k], 4);
        if (r->base >= to) continue;
        all = 0;
        // Starts one leg at a time, when the last is over. A runner on first awarded third is sent
        // to second, then from there to third.
        if (!r->actionWord && r->targetBase <= r->base) RUNNER_Advance(r, r->base, r->base + 1, 0);
    }
    return all;
}

} // namespace

// Awards two bases counted from the slot, not from the base now held, so repeating the sum on each
// tick does not move the goal: the batter gets second, slot 1 third, slots 2 and 3 home.
void GAME_StateAwardBases() {
    STATS_NoteHitDirection();
    int award[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; k++)
        if (runnerat(k)) award[k] = k + 2;
    if (awardstep(award)) GAME_SetState(25);
}

static_assert(int(GAME_SP_AWARDED) > int(FIELDER_SP_WINDOWLAST) &&
              GAME_SP_AWARDED < int(sizeof(GAME_Actor::spare)));

// The bases awarded on the first tick are kept in the runners' records, so that a game
// saved or sent while they walk on resumes with them.
void GAME_StateAdvance() {
    // GAME_StateFielding sets word 201 on the way here. The awards must be worked out only once,
    // since they depend on bases that change as the runners move.
    if (GAME_state[201]) {
        for (int k = 0; k < 4; k++) {
            GAME_Actor *r = runnerat(k);
            if (!r) continue;
            r->spare[GAME_SP_AWARDED] = 0;
            // Runners already home, and a batter who has not set out for first, get no award.
            if (r->base >= 4 || (k == 0 && r->targetBase == 0)) continue;
            r->spare[GAME_SP_AWARDED] =
                uint8_t(std::min<int>(std::max<int>(r->targetBase, r->base) + 1, 4));
        }
        GAME_state[201] = 0;
    }
    int award[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = runnerat(k); r && r->spare[GAME_SP_AWARDED])
            award[k] = r->spare[GAME_SP_AWARDED];
    if (awardstep(award)) GAME_SetState(25);
}

// ---------------------------------------------------------------------------------------
// States 22 and 23: ball four and the batter's way to first.

void GAME_StateWalk() {
    GAME_state[259] = 0;
    HUD_Show(HUD_MESSAGE, "Walk");
    CAMERA_RequestShot(RUNNER_BasesLoaded() ? 22 : 21, 0);
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    const bool umpire = GAME_umpires[0].anim.flags & ANIM_ENDED;
    // Ball four goes on at once; in other cases the umpire's and the batter's motions must both
    // have ended.
    if (!((umpire && animended(b)) || GAME_state[GAME_BALLS] >= 4)) return;
    HUD_Hide(16);
    FIELDER_PitchReady();
    RUNNER_SetForces();
    RUNNER_ForceOnWalk();
    if (GAME_Actor *bb = GAME_ActorAt(GAME_block.batter)) {
        // The ended and locked marks of the last motion are cleared before he is sent to first.
        bb->anim.flags &= ~(ANIM_ENDED | ANIM_LOCKED);
        RUNNER_Advance(bb, 0, 1, 2);
    }
    GAME_stateTicks = 0;
    GAME_SetState(23);
}

// Brings the batter to first and the forced runners up a base, then waits until all have settled
// before ending the play. After ball four the batter is already on his way; a hit batter arrives
// with base and target both 0 and is started here.
void GAME_StateTakeFirst() {
    HUD_Show(HUD_MESSAGE, "Walk");
    GAME_state[GAME_RUNPHASE] = 4;
    betweenpitches();
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = runnerat(k);
        if (!r || !(r->teamBits & GAME_TB_FORCED) || r->actionWord) continue;
        // Starts only a forced runner still standing on the base of his slot, so one who has moved
        // up is not sent again.
        if (r->base == k && r->targetBase <= k) RUNNER_Advance(r, k, k + 1, 2);
    }
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    // A hit batter walks to first once his reaction ends (or after a bounded wait).
    if (b && b->base == 0 && b->targetBase == 0 && !b->actionWord &&
        (animended(b) || ++GAME_stateTicks > GAME_SETTLELIMIT)) {
        b->anim.flags &= ~(ANIM_ENDED | ANIM_LOCKED);
        RUNNER_Advance(b, 0, 1, 2);
    }
    if (b && b->base == 0) return;
    GAME_state[259] = 0;
    // A runner who has scored is excused from matching base and target, but an action still
    // running on him holds the play.
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = runnerat(k);
        if (r && r->base < 4 && r->targetBase != r->base) return;
        if (r && r->actionWord) return;
    }
    ballbacktocatcher();
    GAME_state[229] = 0;
    if (GAME_Actor *bb = GAME_ActorAt(GAME_block.batter)) {
        const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
        const uint32_t slot = p ? p->teamBits & GAME_TB_SLOT : 0;
        bb->playFlags = (bb->playFlags & ~RUNNER_PF_PITCHER) | slot << RUNNER_PF_PITCHERSHIFT;
    }
    GAME_SetState(25);
}

// ---------------------------------------------------------------------------------------
// State 24: the fielders field and throw.

void GAME_StateFielding() {
    // On a pickoff or pitchout the running phase moves to 3 only once somebody other than the
    // pitcher holds the ball.
    const bool pickoff = GAME_state[205] || GAME_state[GAME_PITCHKIND] == ATBAT_PITCHOUT;
    if (pickoff && GAME_block.ballHolder != GAME_NONE && GAME_block.ballHolder != GAME_block.pitcher)
        GAME_state[GAME_RUNPHASE] = 3;
    FIELDER_ChooseThrow();
    FIELDER_ReceiveThrow();
    FIELDER_HumanFielding();
    RUNNER_Control();
    strandedrunners();
    RUNNER_TagCheck();
    RUNNER_ForceAtBase();
    FIELDER_CheckCollision();
    BATTER_AfterPitch();
    if (BALL_state.overWall && !BALL_state.foulDecided) {
        // A home run in flight is left alone here: the state simply stays as it is.
        if (homerunflight()) return;
        HUD_HideAllButMessage();
        GAME_state[201] = 1;
        BALL_StopWithCue(1);
        GAME_SetState(21);
        return;
    }
    // The ball has to be chased again: the chasers are ranked anew and the play returns to state
    // 17.
    if (GAME_state[244] == 4) {
        CAMERA_RequestShot(0, 0);
        GAME_state[244] = 0;
        FIELDER_RankChasers();
        GAME_SetState(17);
        return;
    }
    if (GAME_state[GAME_OUTS] >= 3 || GAME_IsGameOver()) {
        GAME_SetState(25);
        return;
    }
    if (GAME_block.ballHolder == GAME_NONE) return;
    GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    int32_t &settle = playword(GAME_PW_SETTLE);
    // The usual end of a play: the pitcher has the ball, no callback is pending on him and no
    // runner is running. This must last 6 ticks; if he is off his point he is then sent to it.
    if (GAME_block.ballHolder == GAME_block.pitcher && p && !p->anim.callback) {
        if (!runnerrunning()) {
            const bool onset = onpoint(p, FIELDER_PT_STANDARD + 1);
            if (onset) betweenpitches();
            settle += GAME_ticksPending;
            if (settle < 6) return;
            if (!onset)
                RUNNER_SendToPoint(p, p->position, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1], 7);
            GAME_SetState(25);
            return;
        }
        // A runner setting off again cancels the wait, so a full 6 ticks are needed afterwards.
        GAME_state[259] = 0;
        settle = 0;
    }
    // A second way to end the play, with the catcher holding the ball under a player's control. A
    // running runner or a catcher still in action clears the mark instead.
    if (GAME_state[259] == 1) {
        if (runnerrunning())
            GAME_state[259] = 0;
        else if (GAME_block.ballHolder == GAME_block.catcher) {
            GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
            if (c && c->actionWord)
                GAME_state[259] = 0;
            else if (c && c->controller != GAME_NONE)
                GAME_SetState(25);
        }
    }
    // Counts an unbroken stretch of ticks with state word 2 at 15; any other value starts it again
    // from 0.
    int32_t &wait = playword(GAME_PW_THROWWAIT);
    if (GAME_state[2] == 15)
        wait += GAME_ticksPending;
    else
        wait = 0;
}
