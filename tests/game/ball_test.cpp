// The ball's flight against first principles (projectile, drag series, restitution, wall
// mirror), throws and pitches landing on their aim, the predicted path against the real
// flight, and the carry of batted balls in a neutral park.
#include "ball.h"
#include "tuning.h"
#include "batter.h"
#include "strategy.h"
#include "fielddraw.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Steps the real ball code tick by tick on a cleared game block and compares the outcome with
// formulas worked in double precision or with fixed bounds. The fixture resets the block, wall
// outline, surface row and random seed; tests that loop over cases call SetUp again where a case
// must not inherit the last one's ball. Surface and wind are set before a launch, because the
// launch already predicts the landing. Whole flights go through the batted or pitched tick, while
// drag, bounce, roll and wall tests call the physics and air steps on their own vectors. Positions
// are whole units, 16 to the foot, velocities are 16.16 fixed point, and angles count 65536 to the
// turn.
constexpr double UNIT = 65536.0;
// At 60 ticks a second and 16 units a foot this is 0.1422 x 3600 / 16 = 32.0 feet per second
// squared.
constexpr double G = 9320.0 / UNIT; // units per tick per tick

// The planar length is the integer root of dx^2 + dz^2, also where a double's root would
// round up to the next whole number, and it clamps to the 32-bit range.
TEST(BallPlanar, IsTheIntegerRootToTheLastUnit) {
    struct Case {
        int64_t dx, dz;
        int32_t length;
    };
    // The last pair has squares that add up to about 1.8447e19, past the signed 64-bit range but
    // still below 2^64, and its root of about 4294967294 must clamp to 2147483647. The negative
    // entries show that only the size of each leg counts.
    const Case cases[] = {
        {0, 0, 0},
        {3, 4, 5},
        {-5, 12, 13},
        {4194303, 4194303, 5931640},
        {67108863, 67108865, 94906265},
        {94906265, 94906266, 134217727},
        {-94906267, 1, 94906267},
        {1518500249, 1518500249, 2147483646},
        {2147483646, 1, 2147483646},
        {3037000499, 3037000499, 2147483647},
    };
    for (const Case &c : cases) EXPECT_EQ(BALL_Planar(c.dx, c.dz), c.length) << c.dx << ", " << c.dz;
}

// Googletest builds a new fixture for each test, but the game's state is global, so nothing is
// isolated unless SetUp clears it. Anything a test changes outside what SetUp resets carries over
// into the next test.
class Ball : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(static_cast<void *>(&GAME_block), 0, sizeof GAME_block);
        // Zero is a valid actor index, so after the memset these fields would all name actor 0;
        // GAME_NONE is what says nobody holds, bats, pitches, receives or runs.
        GAME_block.ballHolder = GAME_block.batter = GAME_block.pitcher = GAME_NONE;
        GAME_block.fieldingTeam = GAME_block.ballReceiver = GAME_NONE;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        FIELDDRAW_wallOutline.count = 0;
        surface(4, false); // a neutral grass park, day
        GAME_ticksPending = 1;
        // Fixed seeds make the random draws repeat from run to run, so the statistical bounds in
        // the tests below give the same verdict each time.
        const uint32_t seeds[6] = {11, 22, 33, 44, 55, 66};
        GAME_SeedRandom(seeds);
    }
    // A wall set up by one test must not stay standing for tests that expect an open field.
    void TearDown() override { FIELDDRAW_wallOutline.count = 0; }

    // Copies a whole table row into the working surface, then for night puts the row's night drag
    // in the place of its day drag. The copy has to come first, because the override reads the
    // night entry from the row just copied.
    static void surface(int row, bool night) {
        std::memcpy(BALL_surface, BALL_surfaceTable[row], sizeof BALL_surface);
        if (night) BALL_surface[BALL_DRAG] = BALL_surface[BALL_NIGHTDRAG];
    }
    static void nospin() {
        BALL_state.spin = 0;
        std::memset(BALL_state.spinAxis, 0, sizeof BALL_state.spinAxis);
    }
    // Runs batted-ball ticks until the first ground contact; answers the ticks.
    static int untillanding(int cap = 2000) {
        // Ticks count from 1, so the answer is the number of ticks actually flown. A ball that
        // never touches down gives -1, which then fails the caller's comparison with the expected
        // time.
        for (int t = 1; t <= cap; t++) {
            BALL_BattedTick();
            if (BALL_state.bounces) return t;
        }
        return -1;
    }
    static double feet(int32_t units) { return units / 16.0; }
    static double planarfeet(const int32_t *p) { return std::hypot(p[0], p[2]) / 16.0; }
};

// (spray, elevation) in the launch's own order.
void launch(int32_t speed, double sprayDegrees, double elevationDegrees, int32_t y = 48) {
    const int32_t contact[3] = {0, y, 0};
    BALL_LaunchHit(contact, speed, int32_t(std::lround(sprayDegrees * 65536.0 / 360.0)),
                   int32_t(std::lround(elevationDegrees * 65536.0 / 360.0)));
}
// Miles an hour to whole units a tick: 100 mph is 39.11 and becomes 39, 95 mph is 37.16 and
// becomes 37. One unit is about 2.6 mph, so nearby speeds can round to the same launch.
int32_t mphspeed(double mph) { return int32_t(std::lround(mph * 5280.0 * 16.0 / 3600.0 / 60.0)); }

// ---- First principles -----------------------------------------------------------------------

TEST_F(Ball, WithoutDragWindOrSpinFlightMatchesTheProjectileFormulas) {
    struct Case {
        int32_t speed;
        double elevation;
    } cases[] = {{40, 30.0}, {25, 60.0}, {55, 12.0}};
    for (const Case &c : cases) {
        SetUp();
        // Cleared before the launch so that the predicted landing, checked at the end, is also
        // worked out without drag.
        BALL_surface[BALL_DRAG] = 0;
        launch(c.speed, 45.0, c.elevation);
        nospin();
        const double vy = BALL_state.velocity[1] / UNIT;
        const double vh = std::hypot(BALL_state.velocity[0], BALL_state.velocity[2]) / UNIT;
        // Each tick moves the ball by its velocity, then gravity acts: after n ticks the
        // height is h + n vy - G n (n - 1) / 2.
        const double h = 48.0, b = vy + G / 2;
        // The positive root of h + n vy - G n (n - 1) / 2 = 0, where b gathers the terms linear in
        // n. For speed 40 at 30 degrees, vy is about 20 and b about 20.07, so t is (20.07 + 20.41)
        // / 0.1422, or about 285 ticks. The ball lands on a whole tick, hence the tolerance of
        // one.
        const double t = (b + std::sqrt(b * b + 2 * G * h)) / G;
        const int ticks = untillanding();
        EXPECT_NEAR(ticks, t, 1.0) << c.speed << " at " << c.elevation;
        // Uses the ticks really flown, so only fixed-point rounding is left and 2 units are
        // enough. The check after it uses the exact root t instead and must allow a full tick of
        // travel.
        EXPECT_NEAR(std::hypot(BALL_state.position[0], BALL_state.position[2]), vh * ticks, 2.0)
            << c.speed << " at " << c.elevation;
        EXPECT_NEAR(std::hypot(BALL_state.position[0], BALL_state.position[2]), vh * t, vh + 1);
        // No drag: the horizontal speed is kept to the landing.
        EXPECT_EQ(BALL_state.targetPoint[0], BALL_state.position[0]);
        EXPECT_EQ(BALL_state.flightTicks, ticks);
    }
}

TEST_F(Ball, DragRelaxesTheHorizontalSpeedTowardTheWindGeometrically) {
    WIND_angle = 12000;
    WIND_speed = 15 << 16;
    const double d = BALL_surface[BALL_DRAG] / UNIT;
    const double w = fixmul(WIND_speed, BALL_WINDSCALE) / UNIT;
    // A wind angle a blows along (-sin a, cos a) in x and z, the same convention the launch
    // directions follow.
    const double wx = -std::sin(WIND_angle * 2 * M_PI / 65536) * w;
    const double wz = std::cos(WIND_angle * 2 * M_PI / 65536) * w;
    int32_t v[3] = {30 << 16, 5 << 16, -20 << 16};
    const int32_t axis[3] = {0, 0, 0};
    for (int n = 1; n <= 300; n++) {
        BALL_AirStep(v, nullptr, axis, nullptr, 1);
        // Each tick closes the share d of the gap between the ball's speed and the wind's, so
        // after n ticks the gap has shrunk by (1 - d)^n. The ball's speed therefore tends to the
        // wind's and not to zero. Testing at every fiftieth tick up to 300 also shows that
        // rounding errors do not build up.
        const double k = std::pow(1 - d, n);
        if (n % 50 == 0) {
            EXPECT_NEAR(v[0] / UNIT, wx + (30 - wx) * k, 0.01) << n;
            EXPECT_NEAR(v[2] / UNIT, wz + (-20 - wz) * k, 0.01) << n;
        }
    }
    // Without air only gravity acts.
    int32_t still[3] = {7 << 16, 0, 3 << 16};
    BALL_AirStep(still, nullptr, axis, nullptr, 0);
    EXPECT_EQ(still[0], 7 << 16);
    EXPECT_EQ(still[1], BALL_GRAVITY);
}

TEST_F(Ball, ATenFootDropReboundsToRestitutionSquaredOfItsHeight) {
    struct Case {
        int row;
        double restitution;
    } cases[] = {{4, 0.30}, {2, 0.35}, {31, 0.45}};
    for (const Case &c : cases) {
        surface(c.row, false);
        // A drop from rest at 160 units, 10 feet, with the wall outline empty and the air switched
        // off, so that restitution alone sets the rebound.
        int32_t p[3] = {-3000 << 16, 160 << 16, 3000 << 16};
        int32_t v[3] = {0, 0, 0};
        const int32_t axis[3] = {0, 0, 0};
        bool bounced = false;
        int32_t top = 0;
        for (int t = 0; t < 400; t++) {
            // The step moves the ball and reports contact, then the air step applies gravity; this
            // is the same order as in a real tick, and swapping them would shift the fall by a
            // tick of gravity.
            const int flags = BALL_PhysicsStep(p, v, nullptr, 0);
            BALL_AirStep(v, nullptr, axis, nullptr, 0);
            if (flags & BALL_GROUND) {
                // The second contact ends the first rebound, so top holds the peak of that one
                // bounce only.
                if (bounced) break;
                bounced = true;
            }
            if (bounced) top = std::max(top, p[1]);
        }
        // Rebound speed is e times the impact speed and height goes with speed squared: e = 0.30
        // gives 160 x 0.09 = 14.4 units, 0.35 gives 19.6 and 0.45 gives 32.4. The 15 percent
        // margin covers contact falling between ticks.
        const double expected = 160.0 * c.restitution * c.restitution;
        EXPECT_NEAR(top / UNIT, expected, expected * 0.15) << "row " << c.row;
    }
}

// A landed ball rolls on: each rolling tick it loses only a share of the surface's rolling
// friction, so from 4 units a tick it rolls well past where the full friction stops it.
TEST_F(Ball, ARollingBallSlowsByItsShareOfTheRollingFrictionAndStops) {
    int32_t p[3] = {-3000 << 16, 0, 3000 << 16};
    int32_t v[3] = {-(4 << 16), 0, 2 << 16};
    const int32_t axis[3] = {0, 0, 0};
    BALL_PhysicsStep(p, v, nullptr, 0);
    BALL_AirStep(v, nullptr, axis, nullptr, 0);
    // The friction entry is the fraction of speed kept per tick, so the loss is one minus it, and
    // only TUNE_ROLL_SHARE of that loss is taken. If the entry were 0.90 and the share 0.5, the
    // ball would keep 0.95 a tick.
    const int32_t kept = 0x10000 - fixmul(0x10000 - BALL_surface[BALL_ROLLFRICTION], TUNE_ROLL_SHARE);
    EXPECT_EQ(v[0], fixmul(-(4 << 16), kept));
    EXPECT_GT(kept, BALL_surface[BALL_ROLLFRICTION]);
    int t = 0;
    // A pure geometric decay would only approach zero; the loop ends when both components are
    // exactly 0, and the cap turns an endless creep into a failure.
    while ((v[0] || v[2]) && t < 5000) {
        BALL_PhysicsStep(p, v, nullptr, 0);
        BALL_AirStep(v, nullptr, axis, nullptr, 0);
        t++;
    }
    EXPECT_LT(t, 5000);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[2], 0);
    // The full friction would stop it within 4 / (1 - f) units along x.
    const double full = 4.0 / (1.0 - BALL_surface[BALL_ROLLFRICTION] / 65536.0);
    EXPECT_GT(-3000 - (p[0] >> 16), 1.3 * full);
}

// One straight wall from a to b, 10 feet high.
void onewall(int16_t ax, int16_t az, int16_t bx, int16_t bz) {
    FIELDDRAW_wallOutline.count = 1;
    FIELDDRAW_wallOutline.point[0] = {ax, az, 160, 0};
    FIELDDRAW_wallOutline.point[1] = {bx, bz, 160, 0};
}

TEST_F(Ball, AWallHitMirrorsTheHorizontalVelocityAboutTheNormalAtFourTenths) {
    struct Case {
        int16_t ax, az, bx, bz;
        int32_t from[2];
        double v[3];
    } cases[] = {
        {-3000, 0, -3000, 6000, {-2990, 3000}, {-20, 3, 5}},     // a wall across x
        {-4000, 1000, -1000, 4000, {-2000, 2990}, {-10, 1, 12}}, // a slanted wall
    };
    for (const Case &c : cases) {
        onewall(c.ax, c.az, c.bx, c.bz);
        // The ball starts 10 units or less in front of the wall and moves farther than that in one
        // tick, so the very first step must cross it.
        int32_t p[3] = {c.from[0] << 16, 48 << 16, c.from[1] << 16};
        const int32_t before[3] = {p[0], p[1], p[2]};
        int32_t v[3];
        for (int i = 0; i < 3; i++) v[i] = int32_t(c.v[i] * UNIT);
        const int flags = BALL_PhysicsStep(p, v, nullptr, 1);
        ASSERT_EQ(flags, BALL_HITWALL);
        EXPECT_EQ(std::memcmp(p, before, sizeof p), 0) << "the ball goes back to where it was";
        // The unit normal is the wall's direction turned a quarter turn. Its sign does not matter,
        // because it enters the mirror formula twice.
        const double ex = c.bx - c.ax, ez = c.bz - c.az, len = std::hypot(ex, ez);
        const double nx = -ez / len, nz = ex / len;
        const double dot = c.v[0] * nx + c.v[2] * nz;
        // Mirrored velocity is v - 2 (v . n) n, then scaled by 0.4. Against the wall across x,
        // (-20, 5) becomes (20, 5) and then (8, 2); against the slanted one, (-10, 12) becomes
        // (12, -10) and then (4.8, -4). The vertical speed is not mirrored, only scaled.
        EXPECT_NEAR(v[0] / UNIT, 0.4 * (c.v[0] - 2 * dot * nx), 0.05);
        EXPECT_NEAR(v[2] / UNIT, 0.4 * (c.v[2] - 2 * dot * nz), 0.05);
        EXPECT_NEAR(v[1] / UNIT, 0.4 * c.v[1], 0.01);
        // Above the top the ball passes over.
        int32_t high[3] = {c.from[0] << 16, 400 << 16, c.from[1] << 16};
        // The hit above overwrote v, so the same approach is loaded again; only the height of 400
        // against a top of 160 differs.
        for (int i = 0; i < 3; i++) v[i] = int32_t(c.v[i] * UNIT);
        EXPECT_EQ(BALL_PhysicsStep(high, v, nullptr, 1), BALL_OVERWALL);
    }
}

// ---- Throws ----------------------------------------------------------------------------------

TEST_F(Ball, AThrowLandsOnItsTargetOrFliesAtTwelveDegreesAndSaysWhy) {
    struct Case {
        int32_t from[3], to[3];
        int32_t speed;
        int reach; // byte 229 after the launch: 0 on a line, 2 low or on the bounce, 3 short
    } cases[] = {
        {{-1440, 72, 1440}, {0, 72, 0}, 40, 0},   // second to home
        {{-2000, 72, 200}, {0, 20, 1440}, 35, 0}, // to a lower target
        {{0, 72, 0}, {-1000, 72, 0}, 15, 2},      // past the range: it bounces on the way
        {{0, 72, 0}, {-4000, 72, 0}, 15, 3},      // far past: it falls short
    };
    for (const Case &c : cases) {
        SetUp();
        BALL_ThrowTo(c.from, c.to, c.speed, 0);
        EXPECT_EQ(GAME_state[229], c.reach);
        if (c.reach == 0) {
            // Read once before flying, so the loop length stays what the launch predicted even as
            // the ticks update the ball's state.
            const int ticks = BALL_state.flightTicks;
            for (int t = 0; t < ticks; t++) BALL_BattedTick();
            // Flight time is a whole number of ticks, so the ball can be up to one tick's travel
            // from the target along its path; the height gets no such allowance.
            EXPECT_NEAR(BALL_state.position[0], c.to[0], 6 + c.speed);
            EXPECT_NEAR(BALL_state.position[1], c.to[1], 6);
            EXPECT_NEAR(BALL_state.position[2], c.to[2], 6 + c.speed);
        } else {
            const double angle = std::atan2(
                BALL_state.velocity[1], std::hypot(BALL_state.velocity[0], BALL_state.velocity[2]));
            // With no arc that reaches the target at this speed, the throw goes up at a fixed 12
            // degrees. The range checks confirm that both targets, 1000 and 4000 units away,
            // really lie beyond what speed 15 covers.
            EXPECT_NEAR(angle * 180 / M_PI, 12.0, 0.05);
            EXPECT_GT(BALL_ThrowRange(c.speed), 500);
            EXPECT_LT(BALL_ThrowRange(c.speed), std::abs(c.to[0]));
        }
    }
    // A throw to its own start point flies one tick at speed 1.
    SetUp();
    // Zero distance leaves no direction and no flight time to divide by, so both the tick count
    // and the speed must come out as 1 instead of 0, and the requested speed of 30 is dropped.
    const int32_t at[3] = {-500, 48, 500};
    BALL_ThrowTo(at, at, 30, 0);
    EXPECT_EQ(BALL_state.flightTicks, 1);
    EXPECT_EQ(BALL_state.launchSpeed, 1);
}

TEST_F(Ball, AThrowRemembersItsThrowerAndAQueuedThrowWaitsItsDelay) {
    GAME_block.ballHolder = 7;
    const int32_t from[3] = {-1000, 72, 1000}, to[3] = {0, 72, 1440};
    BALL_QueueThrow(from, to, 3, 30, 4);
    // Three ticks pass with the ball not live and the fourth launches it. On that tick the holder
    // becomes the last thrower and the holder field is cleared, while the ball's x still equals
    // the start.
    for (int t = 0; t < 3; t++) {
        BALL_BattedTick();
        EXPECT_FALSE(BALL_state.live) << t;
    }
    BALL_BattedTick();
    EXPECT_TRUE(BALL_state.live);
    EXPECT_EQ(BALL_state.flightKind, 3);
    EXPECT_EQ(GAME_lastThrower, 7);
    EXPECT_EQ(GAME_block.ballHolder, GAME_NONE);
    EXPECT_EQ(BALL_state.position[0], from[0]);
}

// ---- Pitches ---------------------------------------------------------------------------------

TEST_F(Ball, EveryPitchArrivesAtItsAimAndALeftysBreakGoesTheOtherWay) {
    const int32_t release[3] = {-620, 96, 620};
    const int32_t aim[3] = {4, 40, -4};
    const double h = std::hypot(aim[0] - release[0], aim[2] - release[2]);
    for (int type = 0; type <= 9; type++) {
        double breakAcross[2] = {};
        for (int lefty = 0; lefty < 2; lefty++) {
            SetUp();
            BALL_PlaceAt(release, 0);
            // The spin must be set before the aim, because the aim's correction depends on how
            // this pitch will break.
            BALL_SetPitchSpinFrom(type, 200, 52428, lefty);
            int32_t target[3] = {aim[0], aim[1], aim[2]};
            // Rewrites target in place: it moves the aim point so that the breaking, falling pitch
            // ends at the point first asked for. The distance between the two is the error an
            // uncorrected pitch would make, which is why the test demands more than 20 units of
            // it.
            BALL_AimPitch(release, target, 34);
            const double miss =
                std::sqrt(std::pow(target[0] - aim[0], 2) + std::pow(target[1] - aim[1], 2) +
                          std::pow(target[2] - aim[2], 2));
            EXPECT_GT(miss, 20.0) << "type " << type << " uncorrected";
            // Where the uncorrected flight went, across the plate.
            breakAcross[lefty] = BALL_PlateAcross(aim[0] - target[0], aim[2] - target[2]);
            int t = 0;
            // Runs until the pitch has covered the planar distance from release to aim. The cap of
            // 200 ticks stops a pitch that never gets there, and the checks below then fail.
            while (std::hypot(BALL_state.position[0] - release[0],
                              BALL_state.position[2] - release[2]) < h &&
                   t++ < 200)
                BALL_PitchedTick();
            // Arrival is judged at the tick that covers the distance: within a tick's
            // travel along the line and a few units across it.
            const int32_t *p = BALL_state.position;
            EXPECT_LE(std::abs(BALL_PlateAcross(p[0] - aim[0], p[2] - aim[2])), 3)
                << "type " << type << " lefty " << lefty;
            EXPECT_NEAR(p[1], aim[1], 6) << "type " << type << " lefty " << lefty;
        }
        // For these types the sideways break must be real, over 3 units, and a negative product
        // means that the two hands broke to opposite sides.
        if (type >= 5 && type <= 7) {
            EXPECT_GT(std::abs(breakAcross[0]), 3.0) << type;
            EXPECT_LT(breakAcross[0] * breakAcross[1], 0.0) << "type " << type;
        }
    }
}

TEST_F(Ball, PitchTypesPastTheTableSpinAsTypeZero) {
    for (int type : {9, 10, 11, 12}) {
        BALL_SetPitchSpinFrom(0, 180, 0x10000, 0);
        const int32_t spin0 = BALL_state.spin;
        int32_t axis0[3];
        std::memcpy(axis0, BALL_state.spinAxis, sizeof axis0);
        BALL_SetPitchSpinFrom(type, 180, 0x10000, 0);
        EXPECT_EQ(BALL_state.spin, spin0);
        EXPECT_EQ(std::memcmp(BALL_state.spinAxis, axis0, sizeof axis0), 0);
    }
    // The knuckleball has no axis and wobbles; an effective pitcher spins harder.
    BALL_SetPitchSpinFrom(4, 255, 0x10000, 0);
    EXPECT_EQ(BALL_state.spinAxis[0] | BALL_state.spinAxis[1] | BALL_state.spinAxis[2], 0);
    EXPECT_EQ(BALL_state.knuckle.amplitude, 0x10000);
    BALL_SetPitchSpinFrom(5, 200, 0x10000, 0);
    const int32_t full = BALL_state.spin;
    BALL_SetPitchSpinFrom(5, 200, 0, 0);
    EXPECT_LT(BALL_state.spin, full);
}

// ---- The pitch per tick --------------------------------------------------------------------

void zone(int left, int right, int back, int front, int bottom, int top) {
    GAME_state[142] = uint8_t(left);
    GAME_state[143] = uint8_t(right);
    GAME_state[145] = uint8_t(back);
    GAME_state[144] = uint8_t(front);
    GAME_state[141] = uint8_t(bottom);
    GAME_state[140] = uint8_t(top);
}

TEST_F(Ball, APitchIsChartedOnceWhetherThroughTheZoneOrBesideIt) {
    struct Case {
        int32_t across; // where the pitch crosses, across the plate
        // The expected location byte at 16, just 4 units past the right edge, is that at 40 with
        // 0x20 added: 0x2B against 0x0B.
        int through, location;
    } cases[] = {{0, 1, 10}, {40, 0, 0x0B}, {-100, 0, 0x08}, {16, 0, 0x2B}};
    zone(-12, 12, -10, 10, 20, 60);
    for (const Case &c : cases) {
        GAME_state[146] = 0;
        GAME_state[214] = 0;
        // From 100 units out along the pitch's line, 10 units a tick toward the catcher.
        const int32_t start[3] = {fixmul(46341, c.across - 100), 40, fixmul(46341, c.across + 100)};
        BALL_PlaceAt(start, 1);
        BALL_state.velocity[0] = 7 << 16;
        BALL_state.velocity[2] = -(7 << 16);
        BALL_work.pitchReacted = 0;
        // The counters keep running from case to case, so each case looks at the difference. In 25
        // ticks the ball travels about 250 units, well beyond the plate, which would expose a
        // pitch charted twice.
        const int32_t passed = BATTER_pitchPassedCalls, charted = EMANAGER_recordedPitches;
        for (int t = 0; t < 25; t++) BALL_PitchedTick();
        EXPECT_EQ(GAME_state[146], c.through) << c.across;
        EXPECT_EQ(GAME_state[214], c.location) << c.across;
        EXPECT_EQ(BATTER_pitchPassedCalls - passed, 1) << c.across;
        EXPECT_EQ(EMANAGER_recordedPitches - charted, 1) << c.across;
    }
}

TEST_F(Ball, ArrivalIsTheSignedDepthInTheHittingBox) {
    // The box spans -30 to 30 across and -20 to 20 in depth, and the ball's height of 40 lies
    // between 10 and 60. Depth maps linearly, so 10 of 20 gives 0x8000. Past either depth end the
    // answer is 4.0 with the sign of the side, and outside the box sideways it is a flat 2.0.
    GAME_state[147] = 60;
    GAME_state[148] = 10;
    GAME_state[149] = uint8_t(-30);
    GAME_state[150] = 30;
    GAME_state[151] = 20;
    GAME_state[152] = uint8_t(-20);
    struct Case {
        int16_t across, depth;
        int32_t arrival;
    } cases[] = {{0, 0, 0},        {0, 20, 0x10000},   {0, -20, -0x10000}, {0, 10, 0x8000},
                 {0, 30, 0x40000}, {0, -30, -0x40000}, {50, 0, 0x20000}};
    const int32_t plate[3] = {0, 40, 0};
    for (const Case &c : cases) {
        BALL_PlaceAt(plate, 1);
        BATTER_lateralShift = c.across;
        BATTER_depthShift = c.depth;
        BALL_PitchedTick();
        EXPECT_EQ(GAME_state.i32(153), c.arrival) << c.across << ", " << c.depth;
    }
    BATTER_lateralShift = BATTER_depthShift = 0;
    // With both shifts back at 0 the ball would read as arriving at 0, so the 2.0 here comes only
    // from its no longer being in flight.
    BALL_state.inFlight = 0;
    BALL_PitchedTick();
    EXPECT_EQ(GAME_state.i32(153), 0x20000);
}

TEST_F(Ball, HitByPitchHoldsOverItsDistances) {
    int hits[4] = {};
    const int32_t distances[4] = {11, 12, 23, 24};
    // At 12 the call compares a draw r from 0 to 23 with the distance, and r > 12 holds for 13 to
    // 23, 11 values of 24, or about 1100 of 2400. The margin of 120 is nearly five standard
    // deviations. At 23 no draw is high enough and the answer is 2 instead of 1.
    for (int i = 0; i < 4; i++)
        for (int n = 0; n < 2400; n++) hits[i] += BALL_HitByPitchCall(distances[i]) == 1;
    EXPECT_EQ(hits[0], 2400);
    EXPECT_NEAR(hits[1], 2400 * 11 / 24, 120);
    EXPECT_EQ(hits[2], 0) << "r > d never holds at 23";
    EXPECT_EQ(hits[3], 0);
    for (int n = 0; n < 100; n++) EXPECT_EQ(BALL_HitByPitchCall(23), 2);
    EXPECT_EQ(BALL_HitByPitchCall(30), 0);
}

TEST_F(Ball, DeflectionsAndAstrayThrows) {
    launch(mphspeed(90), 45.0, 20.0);
    // Flying first gives a nonzero tick count, so the reset to 0 after the deflection can be seen.
    for (int t = 0; t < 10; t++) BALL_BattedTick();
    const int32_t v[3] = {BALL_state.velocity[0], BALL_state.velocity[1], BALL_state.velocity[2]};
    BALL_Deflect();
    EXPECT_EQ(BALL_state.velocity[0], -v[0] / 8);
    EXPECT_EQ(BALL_state.velocity[1], v[1] / 2);
    EXPECT_EQ(BALL_state.velocity[2], -v[2] / 8);
    EXPECT_EQ(BALL_state.flightKind, BALL_LOOSE);
    EXPECT_EQ(BALL_state.ticksFlown, 0);
    // A random pop keeps 0.1 to 0.74 of the planar speed, in whole units, and halves the rise.
    for (int n = 0; n < 20; n++) {
        // Set again each round because the deflection overwrites it. The planar part is a 30-40-50
        // triangle, so the speed kept lies between 5 and 37 units, with 1 more allowed for cutting
        // to whole units.
        BALL_state.velocity[0] = -(30 << 16);
        BALL_state.velocity[1] = 8 << 16;
        BALL_state.velocity[2] = 40 << 16;
        BALL_DeflectRandom();
        const double h = std::hypot(BALL_state.velocity[0], BALL_state.velocity[2]) / UNIT;
        EXPECT_GE(h, 50 * 0.1 - 1);
        EXPECT_LE(h, 50 * 0.74 + 1);
        EXPECT_EQ(BALL_state.velocity[0] & 0xffff, 0);
        EXPECT_EQ(BALL_state.velocity[1], 4 << 16);
    }
    // An astray throw goes 80 to 239 units in its direction to no receiver.
    for (int32_t direction : {0, 16384, 40000}) {
        GAME_state[229] = 0;
        GAME_block.ballReceiver = 3;
        const int32_t from[3] = {-1000, 72, 1000};
        BALL_ThrowAstray(from, 30, direction);
        const int32_t *to = BALL_state.targetPoint;
        const double range = std::hypot(to[0] - from[0], to[2] - from[2]);
        EXPECT_GE(range, 79);
        EXPECT_LE(range, 240);
        const double a = direction * 2 * M_PI / 65536;
        // The dot product with the unit direction (-sin a, cos a) must exceed 0.9 of the range,
        // which keeps the target within about 26 degrees of the direction asked for.
        EXPECT_GT((to[0] - from[0]) * -std::sin(a) + (to[2] - from[2]) * std::cos(a), 0.9 * range);
        EXPECT_EQ(GAME_state[229], 1);
        EXPECT_EQ(GAME_block.ballReceiver, GAME_NONE);
    }
}

TEST_F(Ball, ABallInFlightRestoresFromTheBlockAlone) {
    WIND_angle = 5000;
    WIND_speed = 9 << 16;
    launch(mphspeed(100), 40.0, 30.0);
    for (int t = 0; t < 40; t++) BALL_BattedTick();
    static GAME_Block saved;
    // Taken in mid-flight, after 40 ticks, so the copy has to carry the velocity, spin and tick
    // counts as well as the position.
    saved = GAME_block;
    for (int t = 0; t < 200; t++) BALL_BattedTick();
    const BALL_State first = BALL_state;
    // Everything the flight needs is in the block: restored, it flies the same again.
    GAME_block = saved;
    for (int t = 0; t < 200; t++) BALL_BattedTick();
    EXPECT_EQ(std::memcmp(&first, &BALL_state, sizeof first), 0);
}

// ---- The path --------------------------------------------------------------------------------

TEST_F(Ball, ThePredictedLandingAndPathAreTheRealFlightBitForBit) {
    WIND_angle = 20000;
    WIND_speed = 12 << 16;
    for (int lefty = 0; lefty < 2; lefty++) {
        SetUp();
        // Set again after SetUp so that both hands fly in the same wind whatever the reset clears.
        WIND_angle = 20000;
        WIND_speed = 12 << 16;
        BALL_SetPitchSpinFrom(5, 220, 0x10000, lefty); // the pitch's spin carries on
        launch(mphspeed(95), 30.0, 25.0);
        const int32_t landing[3] = {BALL_state.targetPoint[0], BALL_state.targetPoint[1],
                                    BALL_state.targetPoint[2]};
        const int flight = BALL_state.flightTicks;
        for (int t = 1; t <= flight + 250; t++) {
            BALL_BattedTick();
            if (t == flight) {
                EXPECT_EQ(BALL_state.bounces, 2) << "it lands on the predicted tick";
                EXPECT_EQ(std::memcmp(BALL_state.position, landing, sizeof landing), 0);
            }
            if (t >= flight) {
                // The path is indexed by ticks flown since its base, and from the landing on each
                // entry must equal the ball's fine position. The two bounds checks stop the test
                // before a bad index could read outside the array.
                const int at = BALL_state.ticksFlown - BALL_work.pathBase;
                ASSERT_GE(at, 0);
                ASSERT_LT(at, BALL_PATHLENGTH);
                ASSERT_EQ(std::memcmp(BALL_state.path[at], BALL_state.fine, 12), 0) << "tick " << t;
            }
        }
    }
}

TEST_F(Ball, PredictAfterIsTheFlightAheadAndTheSpeedWordIsWholeUnits) {
    launch(mphspeed(80), 60.0, 10.0);
    int32_t ahead[3];
    // Asked before any tick runs, so the answer has to come from simulating ahead.
    BALL_PredictAfter(ahead, 20);
    for (int t = 0; t < 20; t++) BALL_BattedTick();
    EXPECT_EQ(std::memcmp(ahead, BALL_state.fine, sizeof ahead), 0);
    // Compared with the velocity after the 20 ticks, so the word must follow the flight and not
    // keep its launch value. Rounding to the nearest whole unit explains 0.51.
    EXPECT_NEAR(BALL_state.launchSpeed,
                std::sqrt(std::pow(BALL_state.velocity[0] / UNIT, 2) +
                          std::pow(BALL_state.velocity[1] / UNIT, 2) +
                          std::pow(BALL_state.velocity[2] / UNIT, 2)),
                0.51);
}

// ---- Plausibility in a neutral park ---------------------------------------------------------

struct Carry {
    double feet, seconds;
};
// Does not reset anything, so callers run SetUp and choose surface and wind first. A ball that
// never lands gives a negative time, which fails the lower bounds on the seconds.
Carry carry(double mph, double elevation) {
    launch(mphspeed(mph), 45.0, elevation);
    const int ticks = [] {
        for (int t = 1; t <= 2000; t++) {
            BALL_BattedTick();
            if (BALL_state.bounces) return t;
        }
        return -1;
    }();
    return {std::hypot(BALL_state.position[0], BALL_state.position[2]) / 16.0, ticks / 60.0};
}

TEST_F(Ball, ADriveCarriesLikeADriveAndAPopUpHangs) {
    const Carry drive = carry(100, 28);
    EXPECT_GE(drive.feet, 330);
    EXPECT_LE(drive.feet, 400);
    EXPECT_GE(drive.seconds, 3.5);
    EXPECT_LE(drive.seconds, 5.0);
    // Thin air and a tailwind carry it farther; night air no farther.
    SetUp();
    surface(15, false);
    EXPECT_GT(carry(100, 28).feet, drive.feet);
    SetUp();
    WIND_angle = 8192; // blowing out to centre
    WIND_speed = 12 << 16;
    EXPECT_GT(carry(100, 28).feet, drive.feet);
    for (int row = 0; row < BALL_SURFACEROWS; row++) {
        SetUp();
        surface(row, false);
        const double day = carry(100, 28).feet;
        SetUp();
        surface(row, true);
        // Less or equal, because a park's night drag may be the same as its day drag.
        EXPECT_LE(carry(100, 28).feet, day) << "park " << row;
    }
    SetUp();
    const Carry pop = carry(65, 78);
    EXPECT_GE(pop.seconds, 4.5);
    EXPECT_LE(pop.seconds, 6.0);
}

TEST_F(Ball, AHardGrounderRollsFartherOnTurf) {
    double rolled[2] = {};
    for (int turf = 0; turf < 2; turf++) {
        SetUp();
        surface(turf ? 2 : 4, false);
        launch(mphspeed(95), 10.0, -4.0, 30);
        // Ten seconds of ticks cover the hop and the roll; the comparison is of where the two
        // balls are then, whether or not they have stopped.
        for (int t = 0; t < 600; t++) BALL_BattedTick();
        rolled[turf] = std::hypot(BALL_state.position[0], BALL_state.position[2]);
    }
    EXPECT_GT(rolled[1], rolled[0] * 1.1);
}

// Infielders play 125-150 ft from home: a hard grounder on grass gets through them, a slow
// roller dies in front of them, and each comes to rest.
TEST_F(Ball, AHardGrounderRollsThroughTheInfieldAndASlowOneStopsShortOfIt) {
    struct Case {
        double mph, leastFeet, mostFeet;
    } cases[] = {{95, 200, 540}, {60, 150, 400}, {25, 20, 160}}; // rolling on (tuning.h)
    for (const Case &c : cases) {
        SetUp();
        launch(mphspeed(c.mph), 10.0, -4.0, 30);
        int t = 0;
        // Only the horizontal speed decides that the ball is at rest. The cap is 40 seconds, and
        // reaching it fails the test.
        while ((BALL_state.velocity[0] || BALL_state.velocity[2]) && t < 2400) {
            BALL_BattedTick();
            t++;
        }
        EXPECT_LT(t, 2400) << c.mph << " mph still rolling";
        const double ft = planarfeet(BALL_state.position);
        EXPECT_GE(ft, c.leastFeet) << c.mph << " mph";
        EXPECT_LE(ft, c.mostFeet) << c.mph << " mph";
    }
}

} // namespace
