// The batter: interpolation, the swing and its timing, contact, the hit and his actions.
#include "anim.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "tuning.h"
#include "buttoncodes.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "playstate.h"
#include "runner.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int BATTER = 0, PITCHER = 10, CATCHER = 11;
constexpr int32_t ONE = 0x10000;
constexpr int POWERID = 17, CONTACTID = 15, EYEID = 16, STANCEID = 29, BATSID = 7;
constexpr uint16_t CONTACTBUTTON = 0x800, POWERBUTTON = 0x10, BUNTBUTTON = 0x40;

class BatterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
        for (int i = 0; i < GAME_ACTORS; i++)
            GAME_actors[i].teamBits =
                uint32_t((i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | uint32_t(i % 10));
        GAME_block.batter = BATTER;
        GAME_block.pitcher = PITCHER;
        GAME_block.catcher = CATCHER;
        GAME_block.ballReceiver = CATCHER;
        GAME_block.battingTeam = 0;
        GAME_block.fieldingTeam = 10;
        std::memset(&STRATEGY_state, 0, sizeof STRATEGY_state);
        std::memset(&BATTER_contact, 0, sizeof BATTER_contact);
        BATTER_ClearShifts();
        saved = FE_settings.word(FE_OPTIONSWORD);
        FE_settings.setword(FE_OPTIONSWORD, 0x2890);
        GAME_momentum = 0;
        ATBAT_ResetPitchers();
        ATBAT_pitchMph = 90;
        GAME_state[GAME_PITCHKIND] = 0;
        seed(11);
        rate(POWERID, 60);
        rate(CONTACTID, 60);
        rate(EYEID, 60);
        batter().swingFlags = BATTER_STANCE;
        BATTER_SetHittingBox();
    }
    void TearDown() override { FE_settings.setword(FE_OPTIONSWORD, saved); }

    static GAME_Actor &batter() { return GAME_actors[BATTER]; }
    static void rate(int id, int v) { PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][0], id, v); }
    static void seed(uint32_t s) {
        uint32_t w[6];
        for (int i = 0; i < 6; i++) w[i] = s * 2246822519u + uint32_t(i) * 7919u + 3;
        GAME_SeedRandom(w);
    }
    static void humanbatter(uint16_t held) {
        batter().controller = 1;
        CONTROLLER_slots[1].heldButtons = held;
        CONTROLLER_slots[1].deviceClass = 0;
    }
    static void pitch(int32_t arrival, int ticks = 20) {
        BATTER_NewPitch();
        BALL_state.inFlight = 1;
        BALL_state.flightKind = 2;
        BALL_state.ticksToGo = int16_t(ticks);
        GAME_state.seti32(BATTER_ARRIVAL, arrival);
    }
    static void finish() { // the current sequence ends: its callback runs
        GAME_Actor &b = batter();
        b.anim.flags |= ANIM_ENDED;
        if (ANIM_Callback cb = ANIM_CallbackOf(b.anim.callback)) cb(&b.anim);
    }
    uint32_t saved = 0;
};

TEST(BatterMath, InterpolationAndItsInverse) {
    EXPECT_EQ(BATTER_Lerp16(-5, 24, 3), 24);
    EXPECT_EQ(BATTER_Lerp16(ONE * 2, 24, 3), 3);
    EXPECT_EQ(BATTER_Lerp16(ONE / 2, 0, 100), 50);
    EXPECT_EQ(BATTER_InvLerp16(5, 5, 5), 0); // a = b: the clamp decides
    EXPECT_EQ(BATTER_InvLerp16(6, 5, 5), ONE);
    EXPECT_EQ(BATTER_InvLerp16(0, -24, 24), ONE / 2);
    EXPECT_EQ(BATTER_InvLerp16(40, -24, 24), ONE);
    EXPECT_EQ(BATTER_InvLerp16(-40, -24, 24), 0);

    struct Case {
        int32_t a, b, c;
    } cases[] = {
        {1820, 21117, 11832}, {-9102, 0, -4551}, {-40, 8, 0}, {0, 100, 100}, {-48, 88, 20}};
    for (const Case &k : cases)
        for (int32_t t : {-ONE, -ONE / 2, -1000, 0, 777, ONE / 3, ONE}) {
            const int32_t x = BATTER_MapSigned(t, k.a, k.b, k.c);
            if ((t > 0 && k.b == k.c) || (t < 0 && k.a == k.c)) {
                EXPECT_EQ(BATTER_SignedFraction(x, k.a, k.b, k.c), 0); // a zero divisor gives 0
                continue;
            }
            const int32_t back = BATTER_SignedFraction(x * ONE, k.a * ONE, k.b * ONE, k.c * ONE);
            EXPECT_NEAR(back, t, ONE / std::max(1, std::abs(k.b - k.a)) * 2 + 2) << k.a << " " << t;
        }
    // Swapped ends mirror t.
    EXPECT_EQ(BATTER_MapSigned(ONE / 2, 100, 0, 50), BATTER_MapSigned(-ONE / 2, 0, 100, 50));
}

TEST_F(BatterTest, PerceivedSpeedGuardsItsDivisors) {
    const int32_t vw = -30 * ONE;
    STRATEGY_state.guessLevels() = 0x13; // high level 1: nothing to divide by
    STRATEGY_state.guessMask() = 1;
    EXPECT_NE(BATTER_PerceivedSpeed(3, vw), 0);
    ATBAT_pitchMph = 0;
    EXPECT_EQ(BATTER_PerceivedSpeed(3, vw), vw);
    // A pitch at the speed he expects looks as fast as it is.
    STRATEGY_state.guessLevels() = 0;
    ATBAT_pitchMph = 85;
    EXPECT_EQ(BATTER_PerceivedSpeed(5, vw), vw);
    // Faster than expected: a weak batter sees it slower than it is.
    ATBAT_pitchMph = 100;
    EXPECT_GT(BATTER_PerceivedSpeed(0, vw), vw);
}

// Runs the batter tick by tick against a scripted arrival, pressing the buttons from tick
// press on and releasing them at release. Answers the tick of contact, -1 for none.
int swingagainst(const std::vector<int32_t> &arrivals, int press, uint16_t buttons,
                 int release = 99) {
    for (int tick = 0; tick < int(arrivals.size()); tick++) {
        CONTROLLER_slots[1].heldButtons = tick >= press && tick < release ? buttons : 0;
        BALL_state.inFlight = 1;
        BALL_state.flightKind = 2;
        BALL_state.ticksToGo = int16_t(arrivals.size() - size_t(tick));
        GAME_state.seti32(BATTER_ARRIVAL, arrivals[size_t(tick)]);
        if (BATTER_Update() == 1) return tick;
    }
    return -1;
}

TEST_F(BatterTest, ContactSwingTiming) {
    humanbatter(0);
    FE_settings.setword(FE_OPTIONSWORD, 0x1471); // user difficulty 1: timing scale 1.0
    const std::vector<int32_t> ball = {4 * ONE, 4 * ONE,  4 * ONE,      ONE * 9 / 10, ONE / 2,
                                       ONE / 8, -ONE / 4, -ONE * 3 / 4, -4 * ONE};
    // Pressed three ticks before the ball reaches the box: met at the front, early.
    EXPECT_EQ(swingagainst(ball, 0, CONTACTBUTTON), 5);
    EXPECT_GT(BATTER_contact.timing, 0);
    EXPECT_EQ(BATTER_contact.timing, ONE / 8);
    EXPECT_EQ(batter().swingFlags, BATTER_SWINGING);

    // The same swing once the ball has gone: too late, no contact.
    SetUp();
    humanbatter(0);
    const std::vector<int32_t> gone = {4 * ONE,  ONE / 2,  -ONE / 2, -4 * ONE,
                                       -4 * ONE, -4 * ONE, -4 * ONE};
    EXPECT_EQ(swingagainst(gone, 3, CONTACTBUTTON), -1);
    EXPECT_EQ(BATTER_contact.timing, -ONE);
}

TEST_F(BatterTest, WidePitchIsNeverHit) {
    for (uint16_t button : {CONTACTBUTTON, POWERBUTTON}) {
        for (int press = 0; press < 6; press++) {
            SetUp();
            humanbatter(0);
            EXPECT_EQ(swingagainst(std::vector<int32_t>(14, 2 * ONE), press, button), -1);
        }
    }
}

TEST_F(BatterTest, ReleasingEarlyChecksOnlyAContactSwing) {
    humanbatter(0);
    const std::vector<int32_t> far(10, 4 * ONE);
    swingagainst(far, 0, CONTACTBUTTON, 2);
    EXPECT_EQ(batter().swingFlags, BATTER_TAKE);
    EXPECT_EQ(GAME_state[BATTER_KINDBYTE], 0);
    EXPECT_EQ(GAME_state[BATTER_BEGUN], 0);

    SetUp();
    humanbatter(0);
    swingagainst(far, 0, POWERBUTTON, 2);
    EXPECT_EQ(batter().swingFlags, BATTER_SWINGING);
    EXPECT_EQ(GAME_state[BATTER_KINDBYTE], BATTER_POWER);
}

TEST_F(BatterTest, ComputerBatterCalls) {
    STRATEGY_state.swingKind = BATTER_CONTACT;
    BALL_state.position[0] = -300; // on its way, 20 ticks out
    BALL_state.position[2] = 300;
    BALL_state.velocity[0] = 15 * ONE;
    BALL_state.velocity[2] = -15 * ONE;
    struct Case {
        int offense, pitchkind;
        bool swings;
    } cases[] = {{10, 0, false}, {0, ATBAT_PITCHOUT, false}, {9, 0, true}};
    for (const Case &c : cases) {
        int swings = 0;
        for (int i = 0; i < 200; i++) {
            batter().swingFlags = BATTER_STANCE;
            STRATEGY_state.STRATEGY_offense = uint8_t(c.offense);
            GAME_state[GAME_PITCHKIND] = uint8_t(c.pitchkind);
            GAME_state[BATTER_LEAD] = 0;
            pitch(ONE * 4);
            BALL_state.position[0] = -30; // 2 ticks out: inside the lead limit
            BALL_state.position[2] = 30;
            swings += BATTER_SwingDecision();
        }
        if (c.swings)
            EXPECT_GE(swings, 199) << c.offense;
        else
            EXPECT_EQ(swings, 0) << c.offense;
    }
    // Call 9 never meets the ball, even right in the box.
    STRATEGY_state.STRATEGY_offense = 9;
    GAME_state[BATTER_COUNTER] = 5;
    batter().swingStart = 2;
    batter().swingEnd = 6;
    batter().contactStart = 2;
    batter().contactEnd = 5;
    pitch(0);
    EXPECT_EQ(BATTER_EvaluateContact(), 0);
    STRATEGY_state.STRATEGY_offense = 0;
    EXPECT_EQ(BATTER_EvaluateContact(), 1);
}

// The computer batter decides once a pitch, when the ball comes within four ticks of the
// plate; his timing shift (a signed byte) moves that moment earlier or later.
TEST_F(BatterTest, ComputerBatterDecidesOncePerPitch) {
    STRATEGY_state.swingKind = BATTER_CONTACT;
    STRATEGY_state.STRATEGY_offense = 0;
    STRATEGY_state.aimTop = 69, STRATEGY_state.aimBottom = 32; // the whole strike zone
    STRATEGY_state.aimLeft = -16, STRATEGY_state.aimRight = 16;
    STRATEGY_state.aimScaleX = STRATEGY_state.aimScaleY = ONE;
    const int32_t middle = (STRATEGY_state.aimTop + STRATEGY_state.aimBottom) / 2;
    auto at = [&](int32_t depth, int32_t height) { // depth along the diagonal, 15 a tick
        BALL_state.position[0] = -depth;
        BALL_state.position[1] = height;
        BALL_state.position[2] = depth;
        BALL_state.velocity[0] = 15 * ONE;
        BALL_state.velocity[1] = 0;
        BALL_state.velocity[2] = -15 * ONE;
    };
    int taken = 0, swunglater = 0, fresh = 0;
    for (int i = 0; i < 20; i++) {
        batter().swingFlags = BATTER_STANCE;
        GAME_state[BATTER_LEAD] = 0;
        pitch(ONE * 4);
        at(45, middle + 600); // far above the zone: taken whatever the draw
        taken += BATTER_SwingDecision() == 0;
        at(30, middle); // the next tick it is right in the box: the decision stands
        swunglater += BATTER_SwingDecision();
        pitch(ONE * 4); // a new pitch, right in the box
        fresh += BATTER_SwingDecision();
    }
    EXPECT_EQ(taken, 20);
    EXPECT_EQ(swunglater, 0);
    EXPECT_GE(fresh, 15);

    // Eight ticks from the plate is beyond the four-tick lead of a batter without a shift;
    // a shift of -5 brings it within his, +2 puts it further out.
    struct Case {
        int8_t shift;
        bool decides;
    } cases[] = {{0, false}, {-5, true}, {2, false}};
    for (const Case &c : cases) {
        int swings = 0;
        for (int i = 0; i < 20; i++) {
            batter().swingFlags = BATTER_STANCE;
            GAME_state[BATTER_LEAD] = uint8_t(c.shift);
            pitch(ONE * 4);
            at(120, middle);
            swings += BATTER_SwingDecision();
        }
        if (c.decides)
            EXPECT_GE(swings, 15) << int(c.shift);
        else
            EXPECT_EQ(swings, 0) << int(c.shift);
    }
}

// The momentum boost of the batting level, and a level-8 batter reading the pitch at 8.
TEST_F(BatterTest, MomentumLiftsTheBattingLevel) {
    struct Case {
        uint32_t options; // bits 12-13: 2 the strong computer, 1 a weak one
        bool humanteam;   // a person plays the batting side, else the fielding side
        int battingside, momentum, rating, level;
    } cases[] = {
        {0x2890, false, 0, 21, 60, 5},  {0x2890, false, 0, 20, 60, 4},
        {0x2890, false, 1, -21, 60, 5}, {0x2890, false, 1, 21, 60, 4},
        {0x2890, false, 0, 50, 99, 7},  {0x2890, false, 0, 51, 99, 8},
        {0x2890, false, 1, -51, 99, 8}, {0x1471, false, 0, 51, 60, 4},
        {0x1471, false, 0, 51, 99, 7},  {0x1471, true, 0, 51, 99, 8},
        {0x1471, true, 0, 21, 60, 5},
    };
    for (const Case &c : cases) {
        for (int n = 0; n < GAME_CONTROLLERS; n++) GAME_state[GAME_CONTROLLERSIDES + n] = 2;
        GAME_state[GAME_CONTROLLERSIDES] = uint8_t(c.humanteam ? c.battingside : c.battingside ^ 1);
        CONTROLLER_slots[0].mode = 0;
        FE_settings.setword(FE_OPTIONSWORD, c.options);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.battingside);
        GAME_momentum = c.momentum;
        rate(CONTACTID, c.rating);
        EXPECT_EQ(BATTER_RatingLevel(CONTACTID), c.level)
            << c.options << " human " << c.humanteam << " side " << c.battingside << " m "
            << c.momentum;
    }
    GAME_state[GAME_BATTINGSIDE] = 0;

    // A slow pitch (60 mph against the 85 he expects), 158 units out at 21 a tick: a level-7
    // batter reads it 4 ticks away and swings at it on the call to swing; the same batter
    // lifted to 8 reads it truer, 5 ticks away, and is not yet within his lead.
    FE_settings.setword(FE_OPTIONSWORD, 0x2890);
    rate(CONTACTID, 99);
    STRATEGY_state.swingKind = BATTER_CONTACT;
    STRATEGY_state.STRATEGY_offense = 9;
    ATBAT_pitchMph = 60;
    for (const auto &[momentum, swings] : {std::pair{0, 1}, std::pair{51, 0}}) {
        GAME_momentum = momentum;
        batter().swingFlags = BATTER_STANCE;
        pitch(ONE * 4);
        BALL_state.position[0] = -112;
        BALL_state.position[2] = 112;
        BALL_state.velocity[0] = 15 * ONE;
        BALL_state.velocity[2] = -15 * ONE;
        EXPECT_EQ(BATTER_SwingDecision(), swings) << "momentum " << momentum;
    }
}

// Sets up a contact for the hit.
void contact(int32_t timing, int kind = BATTER_CONTACT) {
    BATTER_contact.timing = timing;
    BATTER_contact.lateralAim = 0;
    BATTER_contact.batFraction = ONE / 2;
    GAME_state[BATTER_KINDBYTE] = uint8_t(kind);
}

TEST_F(BatterTest, PerfectTimingWithoutAimIsALineDrive) {
    rate(EYEID, 99); // R' = 8
    int liners = 0;
    for (int i = 0; i < 400; i++) {
        contact(0);
        BATTER_SetHitSpin();
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        liners += GAME_state[GAME_HITKIND] == BATTER_LINER;
        EXPECT_GE(int16_t(elevation), TUNE_LINER_LOW);
        EXPECT_LE(int16_t(elevation), TUNE_LINER_HIGH);
        EXPECT_GE(speed, 20);
        EXPECT_LE(speed, 50);
    }
    EXPECT_GE(liners, 399); // every draw but 32767
}

// However hard the league's strongest batter meets a fast pitch, a fly ball or line drive
// leaves the bat no faster than the cap (110 mph), and the cap is reached.
TEST_F(BatterTest, TheHardestDriveIsCapped) {
    rate(POWERID, 99);
    ATBAT_pitchMph = 99;
    int32_t fastest = 0;
    for (int i = 0; i < 400; i++) {
        contact(0, BATTER_POWER);
        BATTER_SetHitSpin();
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        const int kind = GAME_state[GAME_HITKIND];
        if (kind == BATTER_FLY || kind == BATTER_LINER) fastest = std::max(fastest, speed);
    }
    EXPECT_EQ(fastest, TUNE_AIR_MAXSPEED);
}

// The launch speed from the batter's power level, the pitch's speed, the spread rows, the
// timing, the placement across the box and the elevation, worked out by hand in whole
// units a tick; every drawn speed must lie between the spread's two ends.
TEST_F(BatterTest, LaunchSpeedFollowsPowerPitchTimingPlacementAndElevation) {
    const double rowmin = (57016 + 655 + 131 + 0) / 65536.0,
                 rowmax = (60620 + 2293 + 1507 + 1114) / 65536.0;
    struct Case {
        int p, q, mph, swing, kind;
        double timing, lateral, elevationdeg;
    } cases[] = {
        {6, 4, 90, BATTER_CONTACT, BATTER_LINER, 0.0, 0.0, 0.0},    // 9 + 18 + 14 = 41
        {8, 7, 95, BATTER_POWER, BATTER_FLY, 0.0, 0.0, 0.0},        // 12 + 19 + 14 = 45, x 1.15
        {1, 1, 75, BATTER_CONTACT, BATTER_GROUNDER, 0.0, 0.0, 0.0}, // 2 + 15 + 14 = 31, f squared
        {5, 4, 85, BATTER_CONTACT, BATTER_LINER, -0.5, 0.0, 0.0},   // late: 1 - 0.25 of 0.4
        {5, 4, 85, BATTER_POWER, BATTER_LINER, -0.5, 0.0, 0.0},     // a power swing pays |t|
        {5, 4, 85, BATTER_CONTACT, BATTER_LINER, 0.0, 0.75, 0.0},   // off the sweet spot
        {5, 4, 85, BATTER_POWER, BATTER_FLY, 0.0, 0.0, 35.0},       // cos(0.6 x 35 degrees)
        {5, 4, 85, BATTER_CONTACT, BATTER_GROUNDER, 0.0, 0.0, -25.0},
    };
    for (const Case &c : cases) {
        ATBAT_pitchMph = c.mph;
        GAME_state[GAME_HITKIND] = uint8_t(c.kind);
        GAME_state[BATTER_KINDBYTE] = uint8_t(c.swing);
        BATTER_contact.timing = int32_t(c.timing * ONE);
        BATTER_contact.lateralAim = int32_t(c.lateral * ONE);
        const bool power = c.swing == BATTER_POWER, squared = c.kind != BATTER_LINER;
        double s = std::round(c.p * 1.5) + std::round(c.mph * 0.2) + 14;
        if (power) s *= 1.15;
        const double e = power ? std::abs(c.timing) : c.timing * c.timing;
        s *= (0.6 + 0.4 * (1 - e)) * (0.6 + 0.4 * (1 - c.lateral * c.lateral));
        s *= std::cos(0.6 * c.elevationdeg * M_PI / 180);
        const double lo = s * (squared ? rowmin * rowmin : rowmin),
                     hi = s * (squared ? rowmax * rowmax : rowmax);
        const int32_t elevation = int32_t(std::lround(c.elevationdeg * 65536 / 360)) & 0xFFFF;
        int least = 1000, most = 0;
        for (int i = 0; i < 300; i++) {
            BALL_state.spin = 0;
            const int32_t v = c.elevationdeg == 0.0
                                  ? BATTER_LaunchSpeed(c.p, c.q)
                                  : BATTER_SpeedForElevation(c.p, c.q, 1, elevation);
            least = std::min(least, int(v));
            most = std::max(most, int(v));
        }
        SCOPED_TRACE(testing::Message() << "P' " << c.p << " mph " << c.mph << " swing " << c.swing
                                        << " kind " << c.kind << " timing " << c.timing);
        EXPECT_GE(least, int(std::floor(lo)) - 1);
        EXPECT_LE(most, int(std::ceil(hi)) + 1);
        EXPECT_LT(least, most); // the spread rows do spread it
    }
}

TEST_F(BatterTest, KindsKeepTheirShapes) {
    int popups = 0, grounders = 0;
    for (int i = 0; i < 3000; i++) {
        contact((GAME_Rand15() - 16384) * 4, (i & 1) ? BATTER_POWER : BATTER_CONTACT);
        STRATEGY_state.aimUp() = i % 3 == 1;
        STRATEGY_state.aimDown() = i % 3 == 2;
        BATTER_SetHitSpin();
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        const int kind = GAME_state[GAME_HITKIND];
        ASSERT_GE(kind, BATTER_FLY);
        ASSERT_LE(kind, BATTER_POPUP);
        if (kind == BATTER_GROUNDER) {
            grounders++;
            EXPECT_LE(int16_t(elevation), 0); // driven into the ground
        }
        if (kind == BATTER_POPUP) {
            popups++;
            EXPECT_GT(std::abs(BATTER_contact.timing), 0); // only a mishit pops up
        }
    }
    EXPECT_GT(popups, 0);
    EXPECT_GT(grounders, 0);
    // With perfect timing and aim up every hit is chosen by the aim: no pop-ups.
    rate(EYEID, 99);
    for (int i = 0; i < 500; i++) {
        contact(0);
        STRATEGY_state.aimUp() = 1;
        STRATEGY_state.aimDown() = 0;
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        ASSERT_NE(GAME_state[GAME_HITKIND], BATTER_POPUP);
    }
}

// A mishit (contact the aimed rules give no kind) is topped into the ground more often than
// it is lofted: badly timed contact of a weak batter aiming up is nearly all mishits.
TEST_F(BatterTest, AMishitIsMostOftenAGroundBall) {
    rate(EYEID, 1); // R' = 1: the good range is 0.05 at the worst timing
    int kinds[6] = {};
    for (int i = 0; i < 3000; i++) {
        contact(ONE - 1);
        STRATEGY_state.aimUp() = 1;
        STRATEGY_state.aimDown() = 0;
        BATTER_SetHitSpin();
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        kinds[GAME_state[GAME_HITKIND]]++;
    }
    EXPECT_GT(kinds[BATTER_GROUNDER], 3000 * 30 / 100);
    EXPECT_GT(kinds[BATTER_GROUNDER], kinds[BATTER_FLY]);
    EXPECT_GT(kinds[BATTER_GROUNDER], kinds[BATTER_POPUP]);
    EXPECT_GT(kinds[BATTER_POPUP], kinds[BATTER_LINER]);
}

TEST_F(BatterTest, BuntsStayLowAndMove) {
    for (int i = 0; i < 500; i++) {
        contact(0, BATTER_BUNT);
        STRATEGY_state.aimDown() = i & 1;
        STRATEGY_state.aimZone() = uint8_t(i % 8);
        STRATEGY_state.guessLevels() = 0xF1; // guess bonus: R' beyond 8
        STRATEGY_state.guessMask() = 1;
        ATBAT_pitchMph = i % 3 ? 90 : 0;
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        ASSERT_EQ(GAME_state[GAME_HITKIND], BATTER_BUNTED);
        EXPECT_GE(speed, 3);
        EXPECT_LE(std::abs(int16_t(elevation)), 2730);
        EXPECT_EQ(BALL_state.spin, 0);
    }
}

// The computer manager's call reaches the hit through its swing flags: with perfect timing
// and the best eye a hit-and-run is always a ground ball, a power swing a fly ball and a
// normal swing a line drive; a sacrifice bunt is deadened, a squeeze bunted firmly.
TEST_F(BatterTest, TheManagersCallAimsTheHit) {
    rate(EYEID, 99); // R' = 8: good contact on every draw but 32767
    struct Case {
        int call, swing, kind, least, most;
    } cases[] = {
        {8, BATTER_CONTACT, BATTER_GROUNDER, 15, 45}, {1, BATTER_POWER, BATTER_FLY, 25, 55},
        {0, BATTER_POWER, BATTER_LINER, 20, 50},      {6, BATTER_BUNT, BATTER_BUNTED, 3, 3},
        {12, BATTER_BUNT, BATTER_BUNTED, 5, 10},
    };
    ATBAT_pitchMph = 90; // a bunt's speed: (7 + 0..5) x 0.2, 0.5 or 0.8 rounded, at least 3
    for (const Case &c : cases) {
        int matched = 0, least = 1000, most = 0;
        for (int i = 0; i < 200; i++) {
            STRATEGY_state.STRATEGY_offense = uint8_t(c.call);
            STRATEGY_state.contactSwing = STRATEGY_state.powerSwing = 0;
            CPUMGR_ChooseBatterApproach();
            contact(0, c.swing);
            BATTER_SetHitSpin();
            int32_t speed, spray, elevation;
            BATTER_HitOutcome(&speed, &spray, &elevation);
            matched += GAME_state[GAME_HITKIND] == c.kind;
            least = std::min(least, int(speed));
            most = std::max(most, int(speed));
        }
        EXPECT_GE(matched, 199) << c.call;
        EXPECT_GE(least, c.least) << c.call;
        EXPECT_LE(most, c.most) << c.call;
    }
}

TEST_F(BatterTest, OtherSideMirrorsSprayAndSpin) {
    rate(EYEID, 0);
    FE_settings.setword(FE_OPTIONSWORD, 0x0226 & ~0xC00u); // best user skill: weight 0.4
    humanbatter(0);
    STRATEGY_state.aimZone() = 4;
    int32_t spray[2], spin[2];
    for (int side : {0, 1}) {
        seed(5);
        GAME_state[BATTER_OTHERSIDE] = uint8_t(side);
        contact(ONE * 4 / 5);
        BATTER_SetHitSpin();
        spin[side] = BALL_state.spin;
        spray[side] = BATTER_SprayAngle();
    }
    EXPECT_EQ(spin[0], -spin[1]);
    EXPECT_NE(spin[0], 0);
    // The two add up to a quarter turn, give or take the aim offset and one random spread.
    EXPECT_NEAR(spray[0] + spray[1], 16384, 910 + 2002 * 4);
    EXPECT_GT(std::abs(spray[0] - spray[1]), 8000);
}

// A liner's flight under its sidespin, by the ball's own air step: the direction it has
// curved to after two seconds, against its spray (65536 units a turn, 0 and 16384 the lines).
TEST_F(BatterTest, SidespinCarriesTheBallTowardTheNearerLine) {
    constexpr int32_t MIDDLE = 8192;
    for (int side : {0, 1})
        for (int32_t spray : {1500, 6000, 10384, 14884}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " spray " << spray);
            GAME_state[BATTER_OTHERSIDE] = uint8_t(side);
            BALL_state.spinAxis[0] = BALL_state.spinAxis[2] = 0;
            BALL_state.spinAxis[1] = ONE;
            BALL_state.spin = side ? -2500 : 2500; // as the hit's spin leaves it
            BATTER_HookTowardLine(spray);
            const int32_t speed = 40 * ONE, e = 1365; // 7.5 degrees up
            int32_t v[3] = {fixmul(-fixcos(e), fixmul(fixsin(spray), speed)),
                            fixmul(fixsin(e), speed),
                            fixmul(fixcos(e), fixmul(fixcos(spray), speed))};
            int32_t spin = BALL_state.spin;
            double x = 0, z = 0;
            for (int tick = 0; tick < 120; tick++) {
                BALL_AirStep(v, &spin, BALL_state.spinAxis, nullptr, 1);
                x += v[0] / 65536.0;
                z += v[2] / 65536.0;
            }
            const double flown = std::atan2(-x, z) * 32768 / M_PI;
            // Away from the middle, toward the line on its side, by more than two degrees.
            EXPECT_GT(std::abs(flown - MIDDLE), std::abs(spray - MIDDLE) + 364.0) << flown;
        }
}

TEST_F(BatterTest, TheSluggersPowerSwingAlwaysCarries) {
    std::snprintf(GAME_block.names[0][0], GAME_NAMEBYTES, "%s", BATTER_slugger);
    for (int i = 0; i < 300; i++) {
        contact((GAME_Rand15() - 16384) * 4, (i & 1) ? BATTER_POWER : BATTER_CONTACT);
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        if (i & 1) {
            EXPECT_GE(speed, TUNE_SLUGGER_BASE);
            EXPECT_LE(speed, TUNE_SLUGGER_BASE + TUNE_SLUGGER_SPREAD - 1);
        }
    }
    // Anybody else with a near name is an ordinary batter.
    std::snprintf(GAME_block.names[0][0], GAME_NAMEBYTES, "%s", "Dusty Quarringtons");
    int slow = 0;
    for (int i = 0; i < 100; i++) {
        contact(ONE * 9 / 10, BATTER_POWER);
        int32_t speed, spray, elevation;
        BATTER_HitOutcome(&speed, &spray, &elevation);
        slow += speed < TUNE_SLUGGER_BASE;
    }
    EXPECT_GT(slow, 0);
}

TEST_F(BatterTest, MovingInTheBoxStopsAtTheStancesLimits) {
    struct Case {
        int stance, side;
        uint16_t pad;
        int lateral, depth; // where he ends up
    } cases[] = {
        {0, 0, 0x4, -8, 0},  {0, 1, 0x4, -20, 0}, {0, 0, 0x8, 20, 0}, {4, 1, 0x8, 2, 0},
        {0, 0, 0x1, 0, -25}, {3, 0, 0x2, 0, 1},   {3, 0, 0x6, -9, 1},
    };
    for (const Case &c : cases) {
        SetUp();
        GAME_state[GAME_BATTERSTANCE] = uint8_t(c.stance);
        GAME_state[BATTER_OTHERSIDE] = uint8_t(c.side);
        humanbatter(uint16_t(0x2000 | c.pad));
        for (int i = 0; i < 60; i++) BATTER_MoveInBox();
        EXPECT_EQ(BATTER_lateralShift, c.lateral) << c.stance << " " << c.pad;
        EXPECT_EQ(BATTER_depthShift, c.depth) << c.stance << " " << c.pad;
        EXPECT_EQ(batter().position[0], -c.lateral + c.depth);
        EXPECT_EQ(batter().position[2], -c.lateral - c.depth);
    }
    // Without the move word, or swinging, he stays.
    SetUp();
    humanbatter(0x4);
    BATTER_MoveInBox();
    batter().swingFlags = BATTER_SWINGING;
    CONTROLLER_slots[1].heldButtons = 0x2004;
    BATTER_MoveInBox();
    EXPECT_EQ(BATTER_lateralShift, 0);
}

TEST_F(BatterTest, SwitchHitterChangesBoxWithThePitchersHand) {
    rate(BATSID, 2);
    GAME_Actor &p = GAME_actors[PITCHER];
    p.anim.flags = ANIM_MIRRORED;
    BATTER_EnterBox();
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 0);
    p.anim.flags = 0;
    BATTER_EnterBox();
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 1);
    EXPECT_EQ(batter().position[0], 48);
    batter().position[0] = 7; // moved in the box: the same hand leaves him there
    BATTER_EnterBox();
    EXPECT_EQ(batter().position[0], 7);
    // A one-sided batter stays on his side whatever the hand.
    rate(BATSID, 1);
    p.anim.flags = ANIM_MIRRORED;
    BATTER_EnterBox();
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 1);
}

TEST_F(BatterTest, StanceIndexOutsideTheTableReadsTheFirst) {
    EXPECT_EQ(BATTER_StanceIndex(0), 5);
    EXPECT_EQ(BATTER_StanceIndex(11), 9);
    EXPECT_EQ(BATTER_StanceIndex(12), 5);
    EXPECT_EQ(BATTER_StanceIndex(-1), 5);
    GAME_state[GAME_BATTERSTANCE] = 40;
    BATTER_SetAction(0, 0); // reads entry 0, nothing outside the table
    EXPECT_EQ(batter().swingFlags, BATTER_STANCE);
    BATTER_SetAction(4, 77);
    EXPECT_EQ(batter().swingFlags, BATTER_TAKE);
}

TEST_F(BatterTest, StrikeoutReactionComesBeforeTheOut) {
    GAME_state[GAME_STRIKETHREE] = 1;
    for (bool runner : {true, false}) {
        RUNNER_outCalls = 0;
        batter().playFlags = 0; // a fresh at-bat: he is not out yet
        GAME_actors[3].teamBits |= GAME_TB_ONFIELD;
        GAME_actors[3].base = runner ? 3 : 0;
        BATTER_SetAction(3, BATTER_CONTACT);
        finish(); // the swing ends
        EXPECT_EQ(batter().swingFlags, runner ? BATTER_STRUCKOUT : BATTER_TAKE);
        EXPECT_EQ(RUNNER_outCalls, 0);
        finish(); // the reaction or the take ends
        EXPECT_EQ(RUNNER_outCalls, 1);
    }
}

TEST_F(BatterTest, ReleasingTheBuntPullsBackThenTheVariant) {
    humanbatter(BUNTBUTTON);
    BATTER_SetAction(1, 0);
    EXPECT_EQ(batter().swingFlags, BATTER_SQUARED);
    finish(); // he holds the bunt: still squared
    EXPECT_EQ(batter().swingFlags, BATTER_SQUARED);
    CONTROLLER_slots[1].heldButtons = 0;
    finish();
    EXPECT_EQ(batter().swingFlags, BATTER_PULLBACK);
    finish();
    EXPECT_EQ(batter().swingFlags, BATTER_VARIANT);
}

} // namespace

// A swing that reaches the ball can still miss it. A person's well-timed swing never does,
// at any difficulty (the timing scale of each makes a small arrival a small timing); his
// badly mistimed swing sometimes does. A computer batter misses more the later he is and the
// farther outside the zone the ball is, and less the better his contact.
TEST_F(BatterTest, AMistimedSwingCanMissAndAWellTimedOneNeverDoes) {
    humanbatter(0);
    for (int difficulty = 0; difficulty < 4; difficulty++) {
        FE_settings.setword(FE_OPTIONSWORD, uint32_t(0x2890 & ~0xC00) | uint32_t(difficulty << 10));
        EXPECT_EQ(BATTER_MissChance(ONE / 4), 0) << difficulty;
        EXPECT_EQ(BATTER_MissChance(-ONE / 4), 0) << difficulty;
    }
    EXPECT_GT(BATTER_MissChance(-ONE * 9 / 10), 0);
    // Swung three ticks early against the same pitch again and again: the well-timed swing
    // meets it every time; a swing pressed a tick late misses some of the time.
    const std::vector<int32_t> ball = {4 * ONE, 4 * ONE,  4 * ONE,      ONE * 9 / 10, ONE / 2,
                                       ONE / 8, -ONE / 4, -ONE * 3 / 4, -4 * ONE};
    const std::vector<int32_t> late = {4 * ONE, 4 * ONE, ONE / 2, -ONE / 2, -ONE * 15 / 16,
                                       -4 * ONE, -4 * ONE, -4 * ONE};
    int met = 0, missed = 0;
    for (int i = 0; i < 60; i++) {
        SetUp();
        seed(uint32_t(100 + i));
        humanbatter(0);
        FE_settings.setword(FE_OPTIONSWORD, 0x1471);
        pitch(4 * ONE);
        met += swingagainst(ball, 0, CONTACTBUTTON) >= 0;
        SetUp();
        seed(uint32_t(100 + i));
        humanbatter(0);
        FE_settings.setword(FE_OPTIONSWORD, 0x1471);
        pitch(4 * ONE);
        missed += swingagainst(late, 1, CONTACTBUTTON) < 0;
    }
    EXPECT_EQ(met, 60);
    EXPECT_GT(missed, 0);
    EXPECT_LT(missed, 60);

    // The computer batter (no controller), a ball in the middle of the zone.
    SetUp();
    GAME_state[140] = 60, GAME_state[141] = 30, GAME_state[142] = uint8_t(-12), GAME_state[143] = 12;
    BALL_state.position[0] = BALL_state.position[2] = 0;
    BALL_state.position[1] = 45;
    const int ontime = BATTER_MissChance(0), mistimed = BATTER_MissChance(-ONE / 2);
    EXPECT_GT(ontime, 0);
    EXPECT_GT(mistimed, ontime);
    BALL_state.position[1] = 90; // 30 units above the zone
    EXPECT_GT(BATTER_MissChance(0), ontime);
    BALL_state.position[1] = 45;
    rate(CONTACTID, 99);
    EXPECT_LT(BATTER_MissChance(0), ontime);
}

// Mistimed contact is fouled off more often than square contact, and a foul goes past the
// line the timing turns the ball toward: late past the line at spray 0 for a batter of
// side 0, past the other for the other side.
TEST_F(BatterTest, ALateSwingCanFoulOffPastTheLateLine) {
    // A person's well-timed swing is never fouled off; his late one can be.
    humanbatter(0);
    EXPECT_EQ(BATTER_FoulChance(ONE / 4, ONE / 2), 0);
    EXPECT_GT(BATTER_FoulChance(-ONE * 3 / 4, 0), 0);
    batter().controller = GAME_NONE;
    EXPECT_GT(BATTER_FoulChance(-ONE * 3 / 4, 0), BATTER_FoulChance(0, 0));
    EXPECT_GT(BATTER_FoulChance(0, ONE * 3 / 4), BATTER_FoulChance(0, 0));
    for (int other : {0, 1}) {
        GAME_state[BATTER_OTHERSIDE] = uint8_t(other);
        int fouls = 0;
        for (int i = 0; i < 300; i++) {
            contact(-ONE * 3 / 4);
            BATTER_SetHitSpin();
            int32_t speed, spray, elevation;
            BATTER_HitOutcome(&speed, &spray, &elevation);
            const int32_t a = int16_t(spray); // -32768..32767: fair is 0..16384
            if (a >= 0 && a <= 16384) continue;
            fouls++;
            if (other)
                EXPECT_GT(a, 16384) << i;
            else
                EXPECT_LT(a, 0) << i;
        }
        EXPECT_GT(fouls, 60) << other;
        EXPECT_LT(fouls, 300) << other;
    }
}
