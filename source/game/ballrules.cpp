// The ball's rules each tick: the pitch in flight (the strike zone, the pitch chart, the
// arrival value the swing is timed against), pitch steering and the hit-by-pitch test, and
// every other flight (the path, bounces, the wall, the infield-fly rule and the fair, foul
// and no-home-run calls of the commentary).
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "pbp.h"
#include "playstate.h"
#include "r3dgame.h"
#include "runner.h"
#include "strategy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// GAME_state bytes of the ball's rules.
enum : int {
    // The strike zone and the hitting box each take six bytes in the order top, bottom, left,
    // right, front, back. batter.cpp reads several of these offsets by number, so the two files
    // have to change together.
    ZONETOP = 140,
    ZONEBOTTOM = 141,
    ZONELEFT = 142,
    ZONERIGHT = 143,
    ZONEFRONT = 144,
    ZONEBACK = 145,
    THROUGHZONE = 146,
    BOXTOP = 147,
    BOXBOTTOM = 148,
    BOXLEFT = 149,
    BOXRIGHT = 150,
    BOXFRONT = 151,
    BOXBACK = 152,
    ARRIVAL = 153,
    BUNTSHOWN = 188,
    LOCATION = 214,
    LANDED216 = 216,
    THROWREACH = 229,
    HITBYPITCH = 242,
    DEADTHROW = 244,
    HOMERUNEXPECTED = 256,
    DROPPED = 277,
    DROPSLOT = 280,
};

constexpr int32_t ONE = 0x10000;

// The limits are stored as signed values in unsigned bytes. Read without this cast, a back limit
// of -48 would come out as 208 and the range tests would fail.
int sbyte(int at) { return int8_t(GAME_state[at]); }
// The foul lines are the field's axes, so fair ground is one quadrant with its apex at the origin.
// A ball exactly on a line counts as fair.
bool fair(int32_t x, int32_t z) { return x <= 0 && z >= 0; }
int32_t cachedzone(const BALL_State &b) {
    return GAME_BattedBallZone(b.position[0], b.position[2], 1);
}
bool derby() { return GAME_state[GAME_DERBY] != 0; }

void say(const char *caption) {
    PBP_SetSituation(7);
    PBP_SetCaption(caption);
}

// The arrival value of the ball at (u, w, y) against the hitting box.
int32_t arrival(int32_t u, int32_t w, int32_t y) {
    // Shifting the ball instead of the box has the same effect as moving the box with the batter.
    // BATTER_AimLateral does the reverse and subtracts the shift from the limits.
    u += BATTER_lateralShift;
    w += BATTER_depthShift;
    y -= BATTER_heightShift;
    const int front = sbyte(BOXFRONT), back = sbyte(BOXBACK);
    if (sbyte(BOXLEFT) <= u && u <= sbyte(BOXRIGHT) && back <= w && w <= front &&
        sbyte(BOXBOTTOM) <= y && y <= sbyte(BOXTOP)) {
        // Inside the box the value is 16.16, running from +1 at the front through 0 at mid depth
        // to -1 at the back. With front 88 and back -48 the middle is 20, so w = 54 gives 34/68 =
        // 0.5 and w = -14 gives -0.5.
        const int c = (front + back) / 2;
        if (w > c && front != c) return int32_t((int64_t(w - c) << 16) / (front - c));
        if (w < c && back != c) return int32_t(-(int64_t(w - c) << 16) / (back - c));
        return 0;
    }
    // Outside the box the value lies beyond the -1..1 that contact needs. BATTER_Update compares
    // with 4 and -4 exactly to tell a swing that was far too early or too late; 2 marks a ball
    // level with the box but wide, high or low.
    if (w > front) return 4 * ONE;
    if (w < back) return -4 * ONE;
    return 2 * ONE;
}

// The batter's reaction and the chart entry, once a pitch.
void reacttopitch(int32_t u, int32_t y) {
    BALL_work.pitchReacted = 1;
    BATTER_PitchPassed();
    EMANAGER_RecordPitch(u, y, sbyte(ZONELEFT), sbyte(ZONERIGHT), sbyte(ZONEBOTTOM),
                         sbyte(ZONETOP));
}

// The pitch's rating 0..255 for the pitcher in the block.
int pitchrating(int type) {
    // The ratings index runs through both sides' rosters in one sequence, so the quotient is the
    // side and the remainder the slot. Without a pitcher, or with an index outside both rosters,
    // the rating is 0.
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    if (!p || p->ratings < 0 || p->ratings >= 2 * GAME_ROSTERSLOTS) return 0;
    return ATBAT_PitchRating(p->ratings / GAME_ROSTERSLOTS, p->ratings % GAME_ROSTERSLOTS, type);
}

// Redrawn by BALL_HitsBatter on each call that finds no pitch in flight, so a pitch uses the last
// draw made before its release. Steering begins once ticksToGo falls below steerStart, which makes
// a larger value an earlier start.
void preparecomputersteering() {
    BALL_Work &w = BALL_work;
    w.steerLateral = w.steerVertical = 0;
    std::memset(w.steerCarry, 0, sizeof w.steerCarry);
    const uint32_t options = CONTROL_GradeWord();
    int32_t r = (GAME_Rand15() % 25) << 16;
    // Three balls scale the draw by 0.6 and two strikes by 1.1. Balls are tested first, so a full
    // count takes 0.6: a draw of 20 becomes just under 12.
    if (GAME_state[GAME_BALLS] == 3)
        r = fixmul(r, 39321);
    else if (GAME_state[GAME_STRIKES] == 2)
        r = fixmul(r, 72089);
    const bool manager = EMANAGER_IsOn() != 0;
    r = fixmul(r, manager ? 0x8000 : BALL_skillScale[(options >> 10) & 3]);
    const int skill = (options >> 12) & 3;
    w.steerStart = skill <= 1 || manager ? fixmul(r, 0x8000) >> 16 : (r >> 16) + 25;
    // Values 0 to 7 are compass directions and 8 means no steering, so about one pitch in nine
    // gets no push.
    w.steerDirection = uint8_t(GAME_Rand15() % 9);
}

void steer(int n) {
    BALL_State &b = BALL_state;
    BALL_Work &w = BALL_work;
    const uint32_t options = CONTROL_GradeWord();
    const int type = GAME_state[GAME_PITCHKIND];
    if (!(options & 0x10) || type == 4 || type == 9) return;
    if (((options >> 12) & 3) == 0 &&
        !CONTROLLER_ActorTeamIsHuman(GAME_ActorAt(GAME_block.pitcher)))
        return;
    const int R = std::clamp(pitchrating(type), 0, 255);
    // A rating of 255 loses nothing and a rating of 0 loses 45875, or 0.7 in 16.16. At 155 the
    // loss is 100 * 45875 / 255 = 17990. The result stops at zero, so a tired or poor pitcher
    // cannot steer backwards.
    int32_t e = std::max(0, ATBAT_PitcherEffectiveness() - (255 - R) * 45875 / 255);
    e = int32_t(int64_t(e) * ATBAT_pitchMph / 75);
    int32_t lateral = fixmul(e, 58982), vertical = lateral;
    if (type == 1) lateral = vertical = fixmul(lateral, 117964);
    int direction = 8;
    const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    if (pitcher && pitcher->controller != GAME_NONE) {
        direction = CONTROL_PadCompass(pitcher);
    } else {
        direction = b.ticksToGo < w.steerStart ? w.steerDirection : 8;
        if (CONTROLLER_ActorTeamIsHuman(GAME_ActorAt(GAME_block.batter))) {
            const int32_t k = BALL_skillScale[(options >> 10) & 3];
            // The vertical share must be worked out before lateral is scaled, since it starts from
            // the unscaled lateral and takes the factor twice. Swapping the two lines would apply
            // the factor three times.
            vertical = fixmul(fixmul(lateral, k), k);
            lateral = fixmul(lateral, k);
        }
    }
    // The pushes add up in steerLateral and steerVertical, which are added to the velocity again
    // on each call. With n = 1, three ticks of the same push a add a, 2a and 3a. Letting go stops
    // the growth but not the curve already built up. Diagonal directions match one test of each
    // pair.
    if (direction >= 5 && direction <= 7) w.steerLateral -= lateral * n;
    if (direction >= 1 && direction <= 3) w.steerLateral += lateral * n;
    if (direction == 7 || direction == 0 || direction == 1) w.steerVertical += vertical * n;
    if (direction >= 3 && direction <= 5) w.steerVertical -= vertical * n;
    // Across the plate is the diagonal of the field's x and z axes, so the lateral push is scaled
    // by 0.7071 and added equally to both.
    const int64_t across = int64_t(fixmul(w.steerLateral, 46341)) * n;
    const int64_t add[3] = {across, int64_t(w.steerVertical) * n, across};
    for (int i = 0; i < 3; i++) {
        // The carry holds eight more fraction bits below the velocity, so pushes smaller than one
        // unit are not lost. Velocity 5, carry 200 and push 100 make 1480 + 100 = 1580, which
        // stores 6 and carries 44.
        const int64_t sum = ((int64_t(b.velocity[i]) * 256) | w.steerCarry[i]) + add[i];
        b.velocity[i] = int32_t(sum >> 8);
        w.steerCarry[i] = uint8_t(sum & 255);
    }
}

} // namespace

// Turns field axes by 45 degrees into plate axes. Depth grows from the plate out along the middle
// of fair ground: the point (-10, 10) has depth 7 + 7 = 14.
int32_t BALL_PlateAcross(int32_t x, int32_t z) { return fixmul(46340, x) + fixmul(46340, z); }
int32_t BALL_PlateDepth(int32_t x, int32_t z) { return fixmul(46340, z) + fixmul(-46340, x); }

int BALL_HitByPitchCall(int32_t d) {
    if (d < 12) return 1;
    // Between 12 and 23 the call is drawn: at 12 the values 13 to 23 give a 1, about 11 chances in
    // 24, while at 23 no remainder is larger and the result is 2.
    if (d < 24) return GAME_Rand15() % 24 > d ? 1 : 2;
    return 0;
}

void BALL_PitchedTick() {
    BALL_State &b = BALL_state;
    std::memcpy(b.previous, b.position, sizeof b.previous);
    if (!b.inFlight) {
        // A value of 2 lies outside the contact range, so a swing cannot meet a ball that is not
        // in flight.
        GAME_state.seti32(ARRIVAL, 2 * ONE);
        return;
    }
    // The motion is stepped once for each pending tick, but the zone and arrival tests below see
    // just the final position.
    for (int t = 0; t < GAME_ticksPending; t++) {
        b.ticksToGo = int16_t(std::max(b.ticksToGo - 1, -32767));
        b.ticksFlown = int16_t(std::min(b.ticksFlown + 1, 32767));
        BALL_PhysicsStep(b.fine, b.velocity, &b.spin, 1);
        BALL_AirStep(b.velocity, &b.spin, b.spinAxis, &b.knuckle, 1);
        for (int i = 0; i < 3; i++) b.position[i] = b.fine[i] >> 16;
    }
    const int32_t u = BALL_PlateAcross(b.position[0], b.position[2]);
    const int32_t w = BALL_PlateDepth(b.position[0], b.position[2]);
    const int32_t y = b.position[1];
    BALL_PlateCrossing(b.plateCrossing);
    if (sbyte(ZONELEFT) <= u && u <= sbyte(ZONERIGHT) && sbyte(ZONEBACK) <= w &&
        w <= sbyte(ZONEFRONT) && sbyte(ZONEBOTTOM) <= y && y <= sbyte(ZONETOP)) {
        if (!GAME_state[THROUGHZONE]) {
            // A pitch may be charted as outside first and then clip the zone. The location is then
            // overwritten with 10, but pitchReacted keeps the reaction and the chart entry from
            // happening twice.
            GAME_state[THROUGHZONE] = 1;
            GAME_state[LOCATION] = 10;
            if (!BALL_work.pitchReacted) reacttopitch(u, y);
        }
    } else if (w > -16 && w < 16 && !GAME_state[THROUGHZONE] && !BALL_work.pitchReacted) {
        // The low bits give the column, 0x08 or 0x10 the height band, and 0x20 marks a pitch 14 to
        // 18 units from the middle. For u = 16 at zone height the code is 3 + 0x20 + 0x08 = 0x2B.
        int code = u < -64 ? 0 : u < 0 ? 1 : u <= 64 ? 3 : 4;
        if (std::abs(u) > 13 && std::abs(u) < 19) code += 0x20;
        if (y > sbyte(ZONETOP))
            code += 0x10;
        else if (y > sbyte(ZONEBOTTOM))
            code += 0x08;
        GAME_state[LOCATION] = uint8_t(code);
        reacttopitch(u, y);
    }
    GAME_state.seti32(ARRIVAL, arrival(u, w, y));
}

void BALL_HitsBatter() {
    BALL_State &b = BALL_state;
    const int n = GAME_ticksPending;
    ATBAT_CountSteerTicks();
    if (!GAME_state[GAME_BALLISPITCH] || !b.inFlight) {
        preparecomputersteering();
        return;
    }
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    if (batter) {
        const bool swinging = (batter->swingFlags & 2) || (batter->swingFlags & 8);
        // Once the swing has reached its first contact tick the test is skipped and the last call
        // stays as it was.
        const bool pastcontact = swinging && GAME_state[187] >= batter->contactStart;
        if (!pastcontact) {
            // The tested point lies 12 units nearer the origin on each axis than the batter's own
            // position: 30 becomes 18 and -30 becomes -18.
            const int32_t bx = batter->position[0] + (batter->position[0] > 0 ? -12 : 12);
            const int32_t bz = batter->position[2] + (batter->position[2] > 0 ? -12 : 12);
            const int32_t d = BALL_Planar(int64_t(bx) - b.position[0], int64_t(bz) - b.position[2]);
            if (d < 24) GAME_state[HITBYPITCH] = uint8_t(BALL_HitByPitchCall(d));
            // This must follow the call above, because a pitch through the zone or a shown bunt
            // cancels a hit that was just set.
            if (GAME_state[THROUGHZONE] || GAME_state[BUNTSHOWN] == 1) GAME_state[HITBYPITCH] = 0;
        }
    }
    steer(n);
}

void BALL_BattedTick() {
    BALL_State &b = BALL_state;
    for (int t = 0; t < GAME_ticksPending; t++) {
        b.ticksFlown = int16_t(std::min(b.ticksFlown + 1, 32767));
        // A queued throw holds the ball still while its delay counts down. The throw is made on
        // the tick the delay reaches zero, and the ball first moves on the tick after.
        if (b.queuedDelay) {
            if (--b.queuedDelay == 0)
                BALL_ThrowTo(b.queuedFrom, b.queuedTo, b.queuedSpeed, b.queuedKind);
            continue;
        }
        if (!b.live) continue;
        BALL_ExtendPath();
        if (b.ticksToGo > 0) b.ticksToGo--;
        const int flags = BALL_PhysicsStep(b.fine, b.velocity, &b.spin, b.overWall ? 0 : 1);
        BALL_AirStep(b.velocity, &b.spin, b.spinAxis, nullptr,
                     b.flightKind == BALL_BATTED && b.bounces == 0);
        for (int i = 0; i < 3; i++) b.position[i] = b.fine[i] >> 16;
        BALL_UpdateLandingPoint();
        BALL_UpdateSpeed();
        const bool batted = b.flightKind == BALL_BATTED;
        const int32_t x = b.position[0], z = b.position[2];

        // The infield fly is called when the ball has come half way to its landing point.
        if (GAME_state[GAME_HITKIND] && !GAME_infieldFly &&
            int64_t(BALL_Planar(x, z)) * 2 >= BALL_Planar(b.landingPoint[0], b.landingPoint[2])) {
            GAME_infieldFly = 1;
            RUNNER_Out(GAME_ActorAt(GAME_block.batter));
            HUD_Hide(13);
            HUD_Show(13, "Out - Infield Fly Rule");
        }
        // Either a falling ball with reach code 3, or a ball that lands with its time used up in
        // play state 24, leaves the throw with no thrower and no receiver.
        if ((GAME_state[THROWREACH] == 3 && b.velocity[1] < 0) ||
            (b.ticksToGo == 0 && GAME_playState == 24 && (flags & BALL_GROUND))) {
            GAME_state[DEADTHROW] = 4;
            GAME_thrower = GAME_NONE;
            GAME_block.ballReceiver = GAME_NONE;
        }

        if (flags & BALL_GROUND) {
            if (b.overWall) b.live = 0;
            if (b.firstFlight) {
                GAME_state[LANDED216] = 0;
                b.bounces++;
                b.firstFlight = 0;
                if (GAME_state[DROPPED]) {
                    say("DropPlayByPlay");
                    const GAME_Actor *f = GAME_ActorAt(GAME_block.fieldingTeam);
                    const int side = f ? int((f->teamBits & GAME_TB_SIDE) != 0) : 0;
                    const int slot = GAME_state[DROPSLOT] % GAME_ROSTERSLOTS;
                    DropPlayByPlay(1, GAME_block.rosterIds[side][slot]);
                }
                // The landing's call is made once, at the first landing.
                if (fair(b.landingPoint[0], b.landingPoint[2]) || b.longBall) {
                    // The flag is cleared with the call, so the denial is spoken once. In the
                    // derby a ball that went over the wall gets no denial.
                    if (GAME_state[HOMERUNEXPECTED] && (!b.overWall || !derby())) {
                        say("NoHomeRun");
                        NoHomeRun(1);
                        GAME_state[HOMERUNEXPECTED] = 0;
                    }
                } else {
                    b.foulDecided = 1;
                    if (cachedzone(b) >= 0 && !b.overWall) {
                        say("FoulBall");
                        FoulBall(b.bounces <= 1 ? 0 : 1);
                    }
                }
            }
            // A first landing adds two to the count, one above and one here. The landing call
            // therefore sees 1 and picks variant 0, while a foul decided by the roll sees at least
            // 2 and picks variant 1.
            if (b.bounces < 3) {
                CROWDEVENT_FoulBall();
                b.bounces++;
            }
        }

        // After the first landing a ball can still roll foul until it has been seen in fair ground
        // more than 1440 units out. From then on longBall keeps it from being called foul.
        if (batted && !b.longBall && !b.firstFlight && !b.foulDecided) {
            if (!fair(x, z)) {
                b.foulDecided = 1;
                if (cachedzone(b) >= 0) {
                    say("FoulBall");
                    FoulBall(b.bounces <= 1 ? 0 : 1);
                }
            } else if (BALL_Planar(x, z) > 1440) {
                b.longBall = 1;
                if (cachedzone(b) >= 0 && (std::abs(x) < 80 || std::abs(z) < 80) && !derby()) {
                    say("FoulBall");
                    FoulBall(2);
                }
            }
        }

        const int wall = flags & (BALL_HITWALL | BALL_OVERWALL);
        if (wall == BALL_HITWALL) {
            CROWDEVENT_FoulDrop();
            if (b.firstFlight && !b.offWall && GAME_state[HOMERUNEXPECTED] && fair(x, z)) {
                say("NoHomerun");
                NoHomeRun(2);
                GAME_state[HOMERUNEXPECTED] = 0;
            }
            // Ending the first flight here makes the next ground contact skip the landing call.
            // Fair or foul is then left to the rolling test above.
            b.firstFlight = 0;
            b.offWall = 1;
        } else if (wall == BALL_OVERWALL) {
            b.overWall = 1;
            b.crossingHeight = int16_t(std::clamp(b.position[1], -32768, 32767));
            // A ball still in its first flight has no longBall yet, so fair or foul is judged
            // where it crosses the wall, not where it would land.
            if (batted && !fair(x, z) && !b.longBall) {
                b.foulDecided = 1;
                if (GAME_state[HOMERUNEXPECTED]) {
                    say("NoHomerun");
                    NoHomeRun(3);
                    GAME_state[HOMERUNEXPECTED] = 0;
                } else if (cachedzone(b) >= 0) {
                    say("FoulBall");
                    FoulBall(b.bounces <= 1 ? 0 : 1);
                }
            }
        }
    }
    const int kind = GAME_state[GAME_HITKIND];
    // Kinds 1 and 4 are the fly ball and the pop-up, in the order of the kinds table in
    // batter.cpp.
    R3D_SetFieldingAidMarker((kind == 1 || kind == 4) && b.firstFlight && !derby() &&
                             FE_settings.byte(FE_FIELDAIDBYTE));
}
