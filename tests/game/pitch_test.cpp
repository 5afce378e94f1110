// The pitcher's ratings, choice of pitch and zone, the clock, and the pitch's speed and spot.
#include "atbat.h"
#include "tuning.h"
#include "matchsetup.h"
#include "batter.h"
#include "control.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "playstate.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr int PITCHER = 10; // the actor on the mound: side 1, roster slot 3
constexpr int SIDE = 1, SLOT = 3;

// Packed attribute ids of the pitcher record used by the fixture.
constexpr int ENERGY = 46, STAMINA = 53, FASTBALL = 54, CURVE = 55, SLIDER = 57, SINKER = 58,
              CHANGEUP = 56, SPLITTER = 59, ARMWARMTH = 50, FASTA = 80, FASTB = 79;

class PitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
        for (int i = 0; i < GAME_ACTORS; i++)
            a(i).teamBits = uint32_t((i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | (i % 10));
        a(PITCHER).teamBits = GAME_TB_SIDE | SLOT | GAME_TB_ONFIELD;
        // Each roster slot's pitcher record is the record of the same number; slots 18..24
        // hold none.
        for (int side = 0; side < 2; side++)
            for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++)
                GAME_state[ROSTER_GS_PITCHERMAP + GAME_ROSTERSLOTS * side + slot] =
                    uint8_t(slot < GAME_PITCHERSLOTS ? slot : 255);
        GAME_block.pitcher = PITCHER;
        GAME_block.fieldingTeam = 10;
        GAME_block.battingTeam = 0;
        GAME_state[GAME_BATTINGSIDE] = 0;
        GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
        GAME_state[GAME_MENUSTEP1] = GAME_state[GAME_MENUSTEP1 + 1] = 8;
        std::memset(&STRATEGY_state, 0, sizeof STRATEGY_state);
        savedoptions = FE_settings.word(FE_OPTIONSWORD);
        FE_settings.setword(FE_OPTIONSWORD, 0x2890); // computer skill 2
        GAME_momentum = 0;
        ATBAT_ResetPitchers();
        seed(7);
        set(ENERGY, 255);
        set(STAMINA, 99);
        set(ARMWARMTH, 7);
        set(FASTBALL, 99);
        set(FASTA, 80);
        set(FASTB, 95);
    }
    void TearDown() override { FE_settings.setword(FE_OPTIONSWORD, savedoptions); }

    static GAME_Actor &a(int i) { return GAME_actors[i]; }
    static PLAYERDB_PitcherRatings &record() { return ROSTER_gamePitchers[SIDE][SLOT]; }
    static void set(int id, int v) { PLAYERDB_SetPitcherAttribute(&record(), id, v); }
    static void seed(uint32_t s) {
        uint32_t w[6];
        for (int i = 0; i < 6; i++) w[i] = s * 2654435761u + uint32_t(i) * 40503u + 1;
        GAME_SeedRandom(w);
    }
    // A controller slot for the pitcher holding the given buttons.
    static void humanpitcher(uint16_t held) {
        a(PITCHER).controller = 0;
        CONTROLLER_slots[0].heldButtons = held;
        CONTROLLER_slots[0].deviceClass = 0;
    }
    uint32_t savedoptions = 0;
};

TEST_F(PitchTest, RatingsScaleAndSpecialSlots) {
    set(CURVE, 50);
    EXPECT_EQ(ATBAT_PitchRating(SIDE, SLOT, 0), 255);
    EXPECT_EQ(ATBAT_PitchRating(SIDE, SLOT, 6), 50 * 255 / 99);
    EXPECT_EQ(ATBAT_PitchRatingRaw(SIDE, SLOT, 6), 50);
    EXPECT_EQ(ATBAT_PitchRating(SIDE, SLOT, 9), 255); // the pitch-out reads the fastball
    for (int type : {10, 11, 12}) {
        EXPECT_EQ(ATBAT_PitchRating(SIDE, SLOT, type), 255);
        EXPECT_EQ(ATBAT_PitchRatingRaw(SIDE, SLOT, type), 99);
    }
    GAME_block.rosterIds[SIDE][5] = ATBAT_EMPTYSLOT;
    EXPECT_EQ(ATBAT_PitchRating(SIDE, 5, 6), 255);
    EXPECT_EQ(ATBAT_PitchRatingRaw(SIDE, 5, 6), 99);
    // A roster slot beyond the pitcher records rates nothing and reads nothing outside.
    EXPECT_EQ(ATBAT_PitchRating(SIDE, 20, 0), 0);
    EXPECT_EQ(ATBAT_PitchRating(2, 0, 0), 0);
}

TEST_F(PitchTest, ListOffersTheFirstFourRatedTypes) {
    for (int id : {CURVE, SLIDER, SINKER, CHANGEUP, SPLITTER}) set(id, 40);
    int list[ATBAT_LISTLENGTH];
    ASSERT_EQ(ATBAT_ListPitchTypes(list), 4);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 2);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list[3], 5);
    EXPECT_TRUE(ATBAT_PitcherHasPitch(5));
    EXPECT_FALSE(ATBAT_PitcherHasPitch(6)); // rated, but fifth
    EXPECT_FALSE(ATBAT_PitcherHasPitch(8));
}

TEST_F(PitchTest, PitcherWithNoRatingsThrowsTheFastball) {
    set(FASTBALL, 0);
    int list[ATBAT_LISTLENGTH];
    ASSERT_EQ(ATBAT_ListPitchTypes(list), 1);
    EXPECT_EQ(list[0], 0);
    for (int i = 0; i < 50; i++) {
        GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
        ATBAT_ComputerPitchChoice();
        ASSERT_EQ(GAME_state[GAME_PITCHKIND], 0);
    }
    // A human can pitch him: the first pitch button picks the fastball.
    humanpitcher(0x800);
    EXPECT_EQ(CONTROL_PitchFromActor(&a(PITCHER)), 0);
}

TEST_F(PitchTest, ComputerTypesComeInProportionToTheirRatings) {
    set(FASTBALL, 66); // 170
    set(CURVE, 33);    // 85
    set(SLIDER, 0);
    std::map<int, int> seen;
    constexpr int N = 6000;
    for (int i = 0; i < N; i++) {
        GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
        ATBAT_ComputerPitchChoice();
        seen[GAME_state[GAME_PITCHKIND]]++;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(double(seen[0]) / N, 170.0 / 255, 0.03);
    EXPECT_NEAR(double(seen[6]) / N, 85.0 / 255, 0.03);
}

TEST_F(PitchTest, ZoneByCountSkillAndSide) {
    constexpr double WASTE = TUNE_WASTE_SHARE / 32768.0;
    constexpr double WASTE2 = TUNE_WASTE_TWOSTRIKES / 32768.0;
    struct Case {
        int balls, strikes, options, batterside;
        double ballshare; // share of ball zones expected
    } cases[] = {
        // Before three balls a share of pitches is thrown off the plate, a larger one with two
        // strikes; at three and two every pitch comes to the zone.
        {3, 0, 0x2890, 0, 8.0 / 17}, {3, 1, 0x3CD0, 1, 8.0 / 17}, {3, 2, 0x2890, 0, 0},
        {2, 0, 0x2890, 1, WASTE},    {0, 1, 0x2890, 0, WASTE},    {0, 2, 0x2890, 1, WASTE2},
        {2, 2, 0x1471, 0, WASTE2},   {3, 0, 0x1471, 0, 0},
    };
    for (const Case &c : cases) {
        GAME_state[GAME_BALLS] = uint8_t(c.balls);
        GAME_state[GAME_STRIKES] = uint8_t(c.strikes);
        GAME_state[254] = uint8_t(c.batterside);
        FE_settings.setword(FE_OPTIONSWORD, uint32_t(c.options));
        const std::set<int> allowed =
            c.batterside ? std::set<int>{9, 13, 14, 15, 16} : std::set<int>{9, 10, 11, 12, 13};
        int balls = 0;
        constexpr int N = 3400;
        for (int i = 0; i < N; i++) {
            ATBAT_ComputerPitchChoice();
            if (ATBAT_pitchZone >= 9) {
                balls++;
                ASSERT_TRUE(allowed.count(ATBAT_pitchZone)) << int(ATBAT_pitchZone);
            }
            ASSERT_GE(ATBAT_speedFraction, 0);
            ASSERT_LT(ATBAT_speedFraction, 0x10000);
        }
        EXPECT_NEAR(double(balls) / N, c.ballshare, 0.03) << c.balls << " " << c.options;
    }
}

TEST_F(PitchTest, DefensiveCalls) {
    STRATEGY_state.defense() = ATBAT_CALL_PITCHOUT;
    ATBAT_ComputerPitchChoice();
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_PITCHOUT);
    EXPECT_EQ(STRATEGY_state.defense(), 0); // one pitch only

    STRATEGY_state.defense() = ATBAT_CALL_WALK;
    ATBAT_ComputerPitchChoice();
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_PITCHOUT);
    EXPECT_EQ(STRATEGY_state.defense(), ATBAT_CALL_WALK); // stands while it is called

    GAME_state[GAME_PITCHKIND] = 6;
    STRATEGY_state.defense() = ATBAT_CALL_MANAGER;
    ATBAT_ComputerPitchChoice();
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], 6);
    EXPECT_EQ(STRATEGY_state.defense(), 0);

    for (int i = 0; i < 40; i++) {
        STRATEGY_state.defense() = ATBAT_CALL_AROUND;
        ATBAT_ComputerPitchChoice();
        ASSERT_GE(ATBAT_pitchZone, 9);
        ASSERT_LE(ATBAT_pitchZone, 16);
        ASSERT_EQ(STRATEGY_state.defense(), 0);
    }
}

TEST_F(PitchTest, EffectivenessByEnergy) {
    set(ENERGY, 0);
    EXPECT_NEAR(ATBAT_PitcherEffectiveness() / 65536.0, 1 - std::pow(0.97, 3), 0.001);
    set(ENERGY, 255);
    EXPECT_GE(ATBAT_PitcherEffectiveness(), 0xFFF0);
    EXPECT_LE(ATBAT_PitcherEffectiveness(), 0x10000);
    // Half his energy left.
    set(ENERGY, 127);
    const double e = 127.0 / 255 + 0.03;
    EXPECT_NEAR(ATBAT_PitcherEffectiveness() / 65536.0, 1 - std::pow(1 - e, 3), 0.002);
    // No stamina on record: no division by zero, and the result stays in range.
    set(STAMINA, 0);
    EXPECT_GE(ATBAT_PitcherEffectiveness(), 0xFFF0);
    set(ENERGY, 0);
    EXPECT_NEAR(ATBAT_PitcherEffectiveness() / 65536.0, 1 - std::pow(0.97, 3), 0.001);
}

// An injury of type 11 or worse takes 0.8 of his effectiveness, 0.15 less for each step of
// severity beyond it; whatever the type, the result stays within 0..1.
TEST_F(PitchTest, InjuryCutsEffectivenessWithinRange) {
    constexpr int INJURYTYPE = 25;
    PLAYERDB_PlayerRatings &player = ROSTER_gamePlayers[SIDE][SLOT];
    set(ENERGY, 127);
    const int32_t healthy = ATBAT_PitcherEffectiveness();
    struct Case {
        int type;
        double factor;
    } cases[] = {{10, 1.0}, {11, 0.8}, {14, 0.8}, {15, 0.65}, {30, 0.5}, {44, 0.5}};
    for (const Case &c : cases) {
        PLAYERDB_SetAttribute(&player, INJURYTYPE, c.type);
        EXPECT_NEAR(ATBAT_PitcherEffectiveness(), healthy * c.factor, 2) << c.type;
    }
    // A type past the table has no severity: its factor would be above 1, the result is not.
    set(ENERGY, 255);
    for (int type : {45, 63}) {
        PLAYERDB_SetAttribute(&player, INJURYTYPE, type);
        EXPECT_LE(ATBAT_PitcherEffectiveness(), 0x10000) << type;
        EXPECT_GE(ATBAT_PitcherEffectiveness(), 0xFFF0) << type;
    }
    PLAYERDB_SetAttribute(&player, INJURYTYPE, 0);
}

TEST_F(PitchTest, EnergyFractionCarriesFromOnePitcherToTheNext) {
    PLAYERDB_PitcherRatings &first = record();
    PLAYERDB_PitcherRatings &second = ROSTER_gamePitchers[SIDE][SLOT + 1];
    PLAYERDB_SetPitcherAttribute(&first, ENERGY, 100);
    PLAYERDB_SetPitcherAttribute(&second, ENERGY, 50);
    ATBAT_SubtractPitcherEnergy(&first, 0x1CCCC); // 1.8
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&first, ENERGY), 98);
    EXPECT_EQ(ATBAT_energyFraction, 0x10000 - 0xCCCC);
    ATBAT_SubtractPitcherEnergy(&second, 0x3334); // the carried 0.2 covers it
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&second, ENERGY), 50);
    EXPECT_EQ(ATBAT_energyFraction, 0);
    // More than he has: all gone, fraction too.
    ATBAT_SubtractPitcherEnergy(&second, 50 << 16);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&second, ENERGY), 0);
    EXPECT_EQ(ATBAT_energyFraction, 0);
    ATBAT_SubtractPitcherEnergy(nullptr, 0x10000); // no record: nothing happens
}

TEST_F(PitchTest, PitchClockDeadlines) {
    struct Case {
        bool human, runner;
        int shortticks, longticks;
    } cases[] = {{false, false, 80, 360},
                 {false, true, 180, 360},
                 {true, false, 20, 120},
                 {true, true, 30, 120}};
    for (const Case &c : cases) {
        a(PITCHER).controller = c.human ? 0 : GAME_NONE;
        a(1).teamBits |= GAME_TB_ONFIELD;
        a(1).base = c.runner ? 2 : 0;
        GAME_block.runners[2] = c.runner ? 1 : GAME_NONE; // he is the runner on second
        GAME_tickClock = 1000;
        ATBAT_SetPitchTiming(1);
        EXPECT_EQ(ATBAT_clockShort, 1000 + c.shortticks);
        EXPECT_EQ(ATBAT_clockLong, 1000 + c.longticks);
        GAME_tickClock = 1000 + c.shortticks;
        EXPECT_FALSE(ATBAT_PitchClockExpired());
        GAME_tickClock = 1001 + c.shortticks;
        EXPECT_TRUE(ATBAT_PitchClockExpired());
        // A lead step restarts only the short deadline.
        ATBAT_SetPitchTiming(0);
        EXPECT_EQ(ATBAT_clockLong, 1000 + c.longticks);
        EXPECT_EQ(ATBAT_clockShort, 1001 + 2 * c.shortticks);
    }
    GAME_tickClock = 0;
}

// The largest distance of the aim offsets from the zone's centre over many releases.
double scatter(int pitches, double *smallest = nullptr) {
    double most = 0, least = 1e9;
    for (int i = 0; i < pitches; i++) {
        ATBAT_SetPitchSpeedAndSpot();
        const double d = std::hypot(ATBAT_aimOffset[0], ATBAT_aimOffset[1]);
        most = std::max(most, d);
        least = std::min(least, d);
    }
    if (smallest) *smallest = least;
    return most;
}

TEST_F(PitchTest, HumanHoldingTheDeliveryThrowsOverTheTop) {
    ATBAT_pitchZone = 8;
    humanpitcher(0x800); // the strike-zone word
    ATBAT_ResetPitchChoice();
    EXPECT_EQ(ATBAT_speedFraction, -1);
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_NOPITCH);
    GAME_state[GAME_PITCHKIND] = 0;
    int lo, hi;
    ATBAT_PitchSpeedRange(&lo, &hi);
    ASSERT_LT(lo, hi);
    for (int i = 0; i < 30; i++) ATBAT_CountSteerTicks();
    ASSERT_EQ(ATBAT_heldTicks, 30);
    // A fresh pitcher throwing his best pitch has R = 3: the over-thrown radius is 62.
    const double most = scatter(400);
    EXPECT_EQ(ATBAT_pitchMph, hi);
    EXPECT_EQ(ATBAT_pitchSpeed, ((hi - 30) * 25) >> 6);
    EXPECT_LE(most, 62.0);
    EXPECT_GT(most, 50.0);

    // Let go before the release: the fraction is held / total, and the scatter is R.
    CONTROLLER_slots[0].heldButtons = 0;
    ATBAT_heldTicks = 15;
    EXPECT_LE(scatter(200), 3.0);
    EXPECT_EQ(ATBAT_pitchMph, lo + ATBAT_Mul(hi - lo, 0x8000));

    // Nothing counted: fraction 0, the slow end.
    ATBAT_ResetPitchChoice();
    GAME_state[GAME_PITCHKIND] = 0;
    ATBAT_SetPitchSpeedAndSpot();
    EXPECT_EQ(ATBAT_pitchMph, lo);
}

// A spent pitcher scatters wider than a fresh one, but still finds the zone: with a weak
// fastball (R0 = 22) his radius grows by a quarter of (1 - effectiveness) x (R0 + 24), to 32,
// not to the 64 that walked every batter.
TEST_F(PitchTest, ASpentPitchersScatterGrowsButStaysWithinReach) {
    set(FASTBALL, 30);
    GAME_state[GAME_PITCHKIND] = 0;
    ATBAT_pitchZone = 8;
    ATBAT_speedFraction = 0x8000;
    const double fresh = scatter(400);
    set(ENERGY, 0);
    const double spent = scatter(400);
    EXPECT_LE(fresh, 22.0);
    EXPECT_GT(spent, fresh + 5);
    EXPECT_LE(spent, 33.0);
}

// Before a managing fielder's menu the computer's pitch is proposed and put in force; what the
// menu then sets for the location and effort is what the pitcher throws.
TEST_F(PitchTest, TheManagersMenuOpensOnTheComputersPitchAndItsChoicesAreThrown) {
    set(CURVE, 60);
    GAME_state[GAME_PITCHKIND] = 5; // the manager's pitch of the last menu
    GAME_ProposePitch();
    const STRATEGY_State &s = STRATEGY_state;
    const int proposed = GAME_state[GAME_PITCHKIND];
    EXPECT_TRUE(proposed == 0 || proposed == 6) << proposed;
    EXPECT_EQ(s.suggestedPitch, proposed);
    EXPECT_EQ(s.suggestedLocation, ATBAT_pitchZone);
    EXPECT_LT(s.suggestedLocation, 9) << "no three-ball count: a strike";
    EXPECT_EQ(s.suggestedEffort, ATBAT_speedFraction);
    EXPECT_GE(s.suggestedEffort, 0);
    EXPECT_LT(s.suggestedEffort, 65536);
    // A standing walk call proposes the pitch-out.
    STRATEGY_state.defense() = ATBAT_CALL_WALK;
    GAME_ProposePitch();
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_PITCHOUT);
    EXPECT_EQ(s.suggestedPitch, ATBAT_PITCHOUT);
    STRATEGY_state.defense() = 0;

    // The menu's fastball, low (location 4) at full effort: the top of his range, aimed low.
    STRATEGY_ApplyCommand(60);
    STRATEGY_ApplyCommand(82);
    STRATEGY_ApplyCommand(74);
    EXPECT_EQ(ATBAT_pitchZone, 4);
    EXPECT_EQ(ATBAT_speedFraction, 65536);
    int lo, hi;
    ATBAT_PitchSpeedRange(&lo, &hi);
    ATBAT_SetPitchSpeedAndSpot();
    EXPECT_EQ(ATBAT_pitchMph, hi);
    EXPECT_LT(ATBAT_aimOffset[1], 0);
    // The take-the-suggestion command brings the proposal back.
    STRATEGY_ApplyCommand(115);
    EXPECT_EQ(ATBAT_pitchZone, s.suggestedLocation);
    EXPECT_EQ(ATBAT_speedFraction, s.suggestedEffort);
}

TEST_F(PitchTest, SpeedRangeAdjustments) {
    GAME_state[GAME_PITCHKIND] = 0;
    int lo, hi;
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_EQ(lo, ATBAT_Mul(80, 0x11999));
    EXPECT_EQ(hi, ATBAT_Mul(95, 0x11999));
    // Momentum for the fielding side (side 1 here) gives every pitch his top speed.
    GAME_momentum = -21;
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_EQ(lo, hi);
    GAME_momentum = 21;
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_LT(lo, hi);
    GAME_momentum = 0;
    // A cold arm is 10% slower at warmth 0.
    set(ARMWARMTH, 0);
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_EQ(hi, ATBAT_Mul(ATBAT_Mul(95, 0xE666), 0x11999));
    // No speed fields: 110 before the adjustments; no pitch chosen: 75.
    set(ARMWARMTH, 7);
    set(FASTA, 0);
    set(FASTB, 0);
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_EQ(lo, ATBAT_Mul(110, 0x11999));
    GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
    ATBAT_PitchSpeedRange(&lo, &hi);
    EXPECT_EQ(hi, ATBAT_Mul(75, 0x11999));
}

TEST_F(PitchTest, SlowestPitchStillMoves) {
    GAME_state[GAME_PITCHKIND] = 0;
    set(FASTA, 1);
    set(FASTB, 1);
    ATBAT_speedFraction = 0;
    ATBAT_SetPitchSpeedAndSpot();
    EXPECT_LT(ATBAT_pitchMph, 30);
    EXPECT_EQ(ATBAT_pitchSpeed, 1);
}

TEST_F(PitchTest, ExpectedSpeedFollowsTheFieldingSide) {
    GAME_state[GAME_PITCHKIND] = 0;
    ATBAT_speedFraction = 0x10000;
    ATBAT_SetPitchSpeedAndSpot();
    // Side 0 bats, so side 1 fields: 0.9 x 85 + 0.1 x mph, each product rounded.
    EXPECT_EQ(ATBAT_ExpectedSpeed(1), ATBAT_Mul(85, 0xE666) + ATBAT_Mul(ATBAT_pitchMph, 0x199A));
    EXPECT_GT(ATBAT_ExpectedSpeed(1), 85);
    EXPECT_EQ(ATBAT_ExpectedSpeed(0), 85);
    GAME_state[GAME_BATTINGSIDE] = 1;
    ATBAT_SetPitchSpeedAndSpot();
    EXPECT_GT(ATBAT_ExpectedSpeed(0), 85);
    ATBAT_ResetPitchers();
    EXPECT_EQ(ATBAT_ExpectedSpeed(1), 85);
}

TEST_F(PitchTest, HumanZoneAndCancelledPitch) {
    GAME_state[GAME_PITCHKIND] = 0;
    struct Case {
        uint16_t held;
        int zone; // -1 the pitch is called off
    } cases[] = {{0x800 | 0x4, 2}, {0x800, 8}, {0x4, 11}, {0x1 | 0x8, 16}, {0, -1}};
    for (const Case &c : cases) {
        GAME_state[GAME_PITCHKIND] = 0;
        humanpitcher(c.held);
        a(PITCHER).swingFlags = ATBAT_PHASE_SET;
        const int ok = ATBAT_HumanPitchZone();
        if (c.zone < 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_NOPITCH);
            EXPECT_EQ(a(PITCHER).swingFlags, ATBAT_PHASE_IDLE);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(ATBAT_pitchZone, c.zone) << c.held;
        }
    }
}

// A human's pitch-out goes to the ball zone away from the batter and costs 1.8 energy; a
// pickoff move to a base is left to the throw, one home is thrown as a pitch-out.
TEST_F(PitchTest, HumanPitchOutAndPickoff) {
    struct Case {
        int kind; // the pitch chosen before the tick
        uint16_t fresh, held;
        int batterside, started, zone, base;
        uint32_t phase;
        bool spent;
    } cases[] = {
        {ATBAT_PITCHOUT, 0, 0x800, 0, 1, 11, 0, ATBAT_PHASE_COMMITTED, true},
        {ATBAT_PITCHOUT, 0, 0x800, 1, 1, 15, 0, ATBAT_PHASE_COMMITTED, true},
        {ATBAT_NOPITCH, 0x10, 0x11, 0, 0, -1, 2, ATBAT_PHASE_PICKOFF, false},
        {ATBAT_NOPITCH, 0x10, 0x12, 0, 1, -1, 0, ATBAT_PHASE_PICKOFF, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << " side " << c.batterside);
        humanpitcher(c.held);
        CONTROLLER_slots[0].newButtons = c.fresh;
        GAME_tickClock = 0;
        ATBAT_SetPitchTiming(1);
        GAME_tickClock = 100; // past both deadlines
        GAME_state[GAME_PITCHKIND] = uint8_t(c.kind);
        GAME_state[254] = uint8_t(c.batterside);
        GAME_state[204] = 15;
        ATBAT_pitchZone = 8;
        a(PITCHER).swingFlags = c.kind == ATBAT_NOPITCH ? ATBAT_PHASE_CHOOSE : ATBAT_PHASE_SET;
        set(ENERGY, 200);
        ATBAT_energyFraction = 0;
        EXPECT_EQ(ATBAT_PitcherDecision(), c.started);
        EXPECT_EQ(a(PITCHER).swingFlags, c.phase);
        EXPECT_EQ(GAME_state[204], c.base);
        EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_PITCHOUT);
        if (c.zone >= 0) {
            EXPECT_EQ(ATBAT_pitchZone, c.zone);
        }
        const int64_t left =
            int64_t(PLAYERDB_GetPitcherAttribute(&record(), ENERGY)) * 65536 + ATBAT_energyFraction;
        EXPECT_EQ(left, 200 * 65536 - (c.spent ? 0x1CCCC : 0));
    }
    CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons = 0;
    GAME_tickClock = 0;
}

TEST_F(PitchTest, HumanPicksOnlyPitchesHeThrows) {
    set(CURVE, 50);
    humanpitcher(0);
    CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons = 0x40; // second entry
    EXPECT_FALSE(ATBAT_SelectPitch());
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], 6);
    EXPECT_TRUE(ATBAT_SelectPitch());
    GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
    CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons = 0x10; // third: none
    EXPECT_FALSE(ATBAT_SelectPitch());
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_NOPITCH);
}

TEST_F(PitchTest, ComputerDecisionRunsThroughThePhases) {
    GAME_tickClock = 0;
    ATBAT_SetPitchTiming(1);
    GAME_Actor &p = a(PITCHER);
    p.swingFlags = ATBAT_PHASE_CHOOSE;
    int started = 0, ticks = 0;
    for (; ticks < 200 && !started; ticks++) {
        GAME_tickClock = GAME_tickClock + 1;
        if (p.swingFlags == ATBAT_PHASE_DELIVERY) p.swingFlags = ATBAT_PHASE_SET; // came set
        started = ATBAT_PitcherDecision();
    }
    EXPECT_TRUE(started);
    // Past the short deadline (tick 81) the type is chosen, the next tick the delivery
    // starts, and the tick after it he has come set and throws.
    EXPECT_EQ(ticks, 83);
    EXPECT_EQ(p.swingFlags, ATBAT_PHASE_COMMITTED);
    EXPECT_NE(GAME_state[GAME_PITCHKIND], ATBAT_NOPITCH);
    GAME_tickClock = 0;
}

TEST_F(PitchTest, DeliveryMotionFromStyleFlags) {
    struct Case {
        int flag, windup, stretch, fromset;
    } cases[] = {{-1, 0, 0, 0}, {69, 0, 0, 0},  {72, 3, 0, 0}, {76, 7, 0, 1},
                 {64, 8, 0, 1}, {66, 10, 2, 1}, {68, 12, 4, 1}};
    for (const Case &c : cases) {
        for (int id = 64; id <= 76; id++) set(id, 0);
        if (c.flag >= 0) set(c.flag, 1);
        GAME_state[GAME_FROMTHESET] = 0;
        EXPECT_EQ(ATBAT_WindupMotion(), c.windup) << c.flag;
        EXPECT_EQ(ATBAT_StretchMotion(), c.stretch) << c.flag;
        EXPECT_EQ(GAME_state[GAME_FROMTHESET], c.fromset) << c.flag;
    }
}

} // namespace
