// Players' conditions: the table's effects on ratings, the rating write-back, giving and
// healing conditions under the injuries option, the rolls' thresholds and pitch fatigue.
#include "atbat.h"
#include "condition.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "lineupscore.h"
#include "matchsetup.h"
#include "tuning.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Gives each test of this fixture the same starting point: a cleared game block, injuries without
// a length cap, a game mode in which upkeep runs, day 100 and generator seed 1. Tests may change
// these freely, because SetUp builds them again before the next one.
class Condition : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = FE_settings;
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        FE_settings.byte(FE_INJURIES) = 9; // uncapped
        FE_settings.byte(FE_GAMEMODE) = 1;
        // End dates in these tests count from this day, so a condition of 12 days given now ends
        // on day 112.
        ROSTER_today = 100;
        seed(1);
    }
    void TearDown() override { FE_settings = saved; }

    // One number fixes all six words, so the same n replays the same draws; n = 1 gives 1, 8, 15,
    // 34, 65 and 102.
    static void seed(uint32_t n) {
        const uint32_t words[6] = {n, n * 7 + 1, n * 13 + 2, n * 31 + 3, n * 61 + 4, n * 97 + 5};
        GAME_SeedRandom(words);
    }
    // A seed whose first draw, taken modulo 15, is k.
    static uint32_t seedwithfirst(int k) {
        // Tries seeds from 1 upward and has no other exit, so k must lie from 0 to 14. The
        // successful try has already used its first draw, so a caller must seed again with the
        // returned number before relying on that draw.
        for (uint32_t n = 1;; n++) {
            seed(n);
            if (GAME_Rand15() % 15 == k) return n;
        }
    }
    // Ratings of 50 (scaled 4) in every rating a condition acts on.
    static PLAYERDB_PlayerRatings even() {
        // The other attributes start at zero, including 25, the condition's type, and 24, the day
        // it ends, so the player begins with no condition.
        PLAYERDB_PlayerRatings r{};
        for (int id : {15, 16, 17, 19, 20, 21, 22, 23}) PLAYERDB_SetAttribute(&r, id, 50);
        return r;
    }

    FE_Settings saved{};
};

// Reads a raw rating of 0 to 99 on the scale of 0 to 7 that conditions adjust; a raw 50 reads as
// 4.
int scaled(const PLAYERDB_PlayerRatings &r, int id) {
    return ROSTER_ScaledRating(PLAYERDB_GetAttribute(&r, id));
}

// Adjustments are made on the coarse scale but stored as raw ratings, so a raw value must be found
// that scales to the adjusted one. The loops try each raw rating with each adjustment from -7 to 7
// and hold the stored value to two rules: it scales to the clamped sum, and no raw value with that
// scale lies nearer the old one.
TEST(ConditionRating, WriteBackReadsAsTheAdjustedValueAndStaysNearest) {
    for (int kind : {1, 2, 3, 6, 7, 8, 9, 10}) {
        const int id = ROSTER_RatingOfKind(kind);
        ASSERT_GE(id, 0);
        for (int old = 0; old <= 99; old++)
            for (int adjust = -7; adjust <= 7; adjust++) {
                // A fresh record for each case keeps one adjustment from adding to the last.
                PLAYERDB_PlayerRatings r{};
                PLAYERDB_SetAttribute(&r, id, old);
                ROSTER_AdjustRating(&r, kind, adjust);
                const int got = PLAYERDB_GetAttribute(&r, id);
                // The sum stops at the ends of the scale: 6 adjusted by 3 gives 7, and 2 adjusted
                // by -4 gives 0.
                const int c = std::clamp(ROSTER_ScaledRating(old) + adjust, 0, 7);
                ASSERT_EQ(ROSTER_ScaledRating(got), c) << "kind " << kind << " old " << old;
                // Searching all raw ratings finds the nearest one without repeating the scaling
                // formula here. Two values equally near are both accepted.
                for (int other = 0; other <= 99; other++) {
                    if (ROSTER_ScaledRating(other) == c) {
                        ASSERT_LE(std::abs(got - old), std::abs(other - old));
                    }
                }
                if (adjust == 0) {
                    ASSERT_EQ(got, old);
                }
            }
    }
}

TEST(ConditionRating, KindsWithoutARatingChangeNothing) {
    PLAYERDB_PlayerRatings r{};
    // A mixed bit pattern in all words, unused bits included, makes a stray write show up in the
    // byte comparison.
    for (uint32_t &w : r.w) w = 0x5a5a5a5au;
    const PLAYERDB_PlayerRatings before = r;
    // Kinds 0, 4 and 5 do occur in the effects table, while 11 and -1 lie just outside its kinds.
    for (int kind : {0, 4, 5, 11, -1}) ROSTER_AdjustRating(&r, kind, -3);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

// Each type's adjustments, written out as "kind+adj" terms.
TEST_F(Condition, EveryTypeAdjustsItsRatings) {
    // The index is the condition type. Types 1 to 5 only raise ratings and types 6 onward only
    // lower them. Terms whose kind has no rating are listed too, and the loop below passes over
    // them.
    const char *effects[ROSTER_CONDITIONS] = {"",
                                              "8+3 10+1",
                                              "9+1 10+2",
                                              "6+2 7+1",
                                              "1+1 3+1 4+2",
                                              "5+3 2+1",
                                              "8-2",
                                              "9-1 10-1",
                                              "6-2 0-1",
                                              "1-1 3-1 4-1",
                                              "2-2 5-1",
                                              "6-1",
                                              "10-1",
                                              "6-1",
                                              "6-1 7-2",
                                              "6-2 7-3 2-2",
                                              "4-1 10-1",
                                              "6-1 7-1",
                                              "9-1 2-1",
                                              "9-1 7-1 4-1",
                                              "9-2 10-2 2-2",
                                              "6-2 9-2",
                                              "9-2 10-1 6-2",
                                              "9-1",
                                              "9-1",
                                              "9-1 6-1",
                                              "6-2 2-1 9-1",
                                              "9-1 7-1 4-1",
                                              "9-1 4-1",
                                              "9-1 7-2 2-2",
                                              "6-3 2-1 10-1",
                                              "9-3 10-2 2-1",
                                              "9-1 10-3 8-2",
                                              "6-3 2-1 9-1",
                                              "6-3 2-2 9-3",
                                              "6-3 2-1 9-1",
                                              "6-3 2-1 9-1",
                                              "10-3 2-2 9-2",
                                              "10-3 3-2 9-3",
                                              "10-7 2-7 9-7",
                                              "6-4 2-2 9-2",
                                              "8-1 2-1 9-2",
                                              "6-4 2-4 10-4",
                                              "6-4 2-4 10-4",
                                              "6-4 2-2 9-2"};
    for (int type = 0; type < ROSTER_CONDITIONS; type++) {
        std::map<int, int> expected; // attribute id -> scaled value
        for (int id : {15, 16, 17, 19, 20, 21, 22, 23}) expected[id] = 4;
        std::istringstream terms(effects[type]);
        std::string term;
        while (terms >> term) {
            // The sign both ends the kind and starts the adjustment, so "10-7" splits into kind 10
            // and -7.
            const size_t sign = term.find_first_of("+-");
            const int kind = std::stoi(term.substr(0, sign));
            const int id = ROSTER_RatingOfKind(kind);
            // Assigning instead of adding is enough because no type names a kind twice. Type 39
            // has -7 terms, which take 4 to -3 and so clamp to 0.
            if (id >= 0) expected[id] = std::clamp(4 + std::stoi(term.substr(sign)), 0, 7);
        }
        PLAYERDB_PlayerRatings r = even();
        // The effects are chosen by the type stored in the record, so it must be in place before
        // the call.
        PLAYERDB_SetAttribute(&r, 25, type);
        ROSTER_ApplyConditionEffects(&r);
        // All eight ratings are compared, so one the type does not name must still read 4.
        for (auto [id, value] : expected)
            EXPECT_EQ(scaled(r, id), value) << "type " << type << " attribute " << id;
    }
}

TEST_F(Condition, InjuriesOptionCapsTheLength) {
    // A hot streak whose drawn length is 12 days.
    const uint32_t twelve = seedwithfirst(11);
    struct Case {
        int option, end;
    } cases[] = {{1, 101}, {2, 103}, {3, 107}, {4, 112}, {255, 112}};
    // Options 1, 2 and 3 cut the 12 days to 1, 3 and 7; options 4 and 255 leave them whole.
    for (const Case &c : cases) {
        FE_settings.byte(FE_INJURIES) = uint8_t(c.option);
        // Finding the seed and running the earlier cases used up draws, so each case restarts the
        // sequence to get 12 days again.
        seed(twelve);
        PLAYERDB_PlayerRatings r = even();
        ROSTER_SetInjury(&r, 1);
        EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 1) << c.option;
        EXPECT_EQ(PLAYERDB_GetAttribute(&r, 24), c.end) << c.option;
        EXPECT_EQ(scaled(r, 21), 7) << "the streak's effects are applied";
    }
    // With option 0 the call must leave the record alone; type 30 would otherwise bring attribute
    // 22 from 4 down to 1.
    FE_settings.byte(FE_INJURIES) = 0;
    PLAYERDB_PlayerRatings r = even();
    ROSTER_SetInjury(&r, 30);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 0) << "injuries off";
    EXPECT_EQ(scaled(r, 22), 4);
}

TEST_F(Condition, AWorseOrLongerConditionIsKept) {
    struct Case {
        int had, hadend, type, kept;
    } cases[] = {
        {30, 200, 20, 30}, // severity 5 outlasts a severity-4 injury
        {20, 105, 30, 30}, // a worse one replaces it
        {1, 300, 2, 1},    // equal severity, ends later: kept
        {1, 101, 2, 2},    // equal severity, ends sooner: replaced
    };
    // Severity decides first and the end date only breaks a tie. With today at 100, an old end of
    // 300 outlasts the new streak, while an old end of 101 gives way to it.
    for (const Case &c : cases) {
        PLAYERDB_PlayerRatings r = even();
        PLAYERDB_SetAttribute(&r, 25, c.had);
        PLAYERDB_SetAttribute(&r, 24, c.hadend);
        ROSTER_SetInjury(&r, c.type);
        EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), c.kept) << c.had << " then " << c.type;
    }
}

TEST_F(Condition, HealingPassesToTheNextType) {
    PLAYERDB_PlayerRatings r = even();
    PLAYERDB_SetAttribute(&r, 25, 34);
    // An end date equal to today already counts as due.
    PLAYERDB_SetAttribute(&r, 24, 100);
    ROSTER_HealIfDue(&r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 26);
    const int end = PLAYERDB_GetAttribute(&r, 24);
    // The next type gets a length of its own, here 2 to 15 days counted from today, not from a
    // date in the old condition.
    EXPECT_GE(end, 102);
    EXPECT_LE(end, 115);

    PLAYERDB_SetAttribute(&r, 25, 12);
    PLAYERDB_SetAttribute(&r, 24, 101);
    ROSTER_HealIfDue(&r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 12) << "not due before its end date";
    // Moving the day on by one is all that makes the same record due.
    ROSTER_today = 101;
    ROSTER_HealIfDue(&r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 0) << "a knock with no next type is gone";
}

TEST_F(Condition, LengthsStayInRangeWithFourDrawsAndDatesSaturate) {
    for (uint32_t n = 1; n <= 300; n++) {
        seed(n);
        const int two = ROSTER_GetInjuryDuration(20);
        // This draw marks where the generator stands after one length. Skipping four draws by hand
        // from the same seed must lead to the same value, which fixes how many the length takes. A
        // different number would shift the rolls that follow.
        const int afterfour = GAME_Rand15();
        seed(n);
        for (int i = 0; i < 4; i++) GAME_Rand15();
        ASSERT_EQ(GAME_Rand15(), afterfour) << "exactly four draws";
        const int three = ROSTER_GetInjuryDuration(40);
        ASSERT_GE(two, 2);
        ASSERT_LE(two, 15);
        ASSERT_GE(three, 15);
        ASSERT_LE(three, 60);
        const int one = ROSTER_GetInjuryDuration(3);
        ASSERT_GE(one, 1);
        ASSERT_LE(one, 15);
    }
    // These two types have fixed lengths, so no seed is set for them.
    EXPECT_EQ(ROSTER_GetInjuryDuration(12), 1);
    EXPECT_EQ(ROSTER_GetInjuryDuration(0), 364);
    ROSTER_today = 500;
    PLAYERDB_PlayerRatings r = even();
    ROSTER_SetInjury(&r, 44);
    // The end date is stored in nine bits, so 511 is its largest value. Without the limit a sum
    // such as 515 would wrap to 3, a day long past.
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 24), 511);
}

TEST_F(Condition, UpkeepOnlyInLeagueGames) {
    for (int mode : {0, 1, 2, 3, 4, 6}) {
        FE_settings.byte(FE_GAMEMODE) = uint8_t(mode);
        GAME_state[ROSTER_GS_COUNT] = 2;
        // Upkeep changes the records, so both are filled again for each mode.
        ROSTER_gamePlayers[0][0] = even();
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][0], 25, 11); // due today
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][0], 24, 100);
        ROSTER_gamePlayers[0][1] = even();
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][1], 25, 30); // not due
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][1], 24, 140);
        // One call does both jobs: the first player's due condition is healed, and the second
        // player's lasting one has its effects applied, bringing attribute 22 from 4 to 1.
        ROSTER_ConditionUpkeep(0);
        const bool upkeep = mode != 0 && mode != 4 && mode != 6;
        EXPECT_EQ(PLAYERDB_GetAttribute(&ROSTER_gamePlayers[0][0], 25), upkeep ? 0 : 11) << mode;
        EXPECT_EQ(scaled(ROSTER_gamePlayers[0][1], 22), upkeep ? 1 : 4) << mode;
    }
}

// These maps depend on the roll alone, so no seeding is needed. Many cases stand as neighbours on
// both sides of a limit, such as 29490 and 29491, to catch a comparison that is off by one.
TEST(ConditionRolls, Thresholds) {
    struct Case {
        int (*map)(int);
        int r, type;
    } cases[] = {
        {ROSTER_SlideInjuryType, 29490, 13},     {ROSTER_SlideInjuryType, 29491, 11},
        {ROSTER_SlideInjuryType, 31457, 21},     {ROSTER_SlideInjuryType, 32111, 21},
        {ROSTER_SlideInjuryType, 32112, 17},     {ROSTER_RunInjuryType, 8191, 12},
        {ROSTER_RunInjuryType, 8192, 16},        {ROSTER_RunInjuryType, 24575, 37},
        {ROSTER_RunInjuryType, 24576, 24},       {ROSTER_RunInjuryType, 31457, 21},
        {ROSTER_RunInjuryType, 32111, 21},       {ROSTER_RunInjuryType, 32112, 20},
        {ROSTER_CollisionInjuryType, 3276, 12},  {ROSTER_CollisionInjuryType, 3277, 11},
        {ROSTER_CollisionInjuryType, 20643, 30}, {ROSTER_CollisionInjuryType, 33094, 15},
        {ROSTER_CollisionInjuryType, 34405, 43}, {ROSTER_CollisionInjuryType, 34406, 39},
    };
    for (const Case &c : cases) EXPECT_EQ(c.map(c.r), c.type) << c.r;
    const int hot[][2] = {{0, 1},     {6552, 1},  {6553, 3}, {13106, 2},
                          {19660, 5}, {26212, 5}, {26213, 4}};
    for (auto [r, type] : hot) {
        EXPECT_EQ(ROSTER_StreakType(r, 0), type) << r;
        // The second argument turns a hot streak into its cold counterpart, five types further on.
        EXPECT_EQ(ROSTER_StreakType(r, 1), type + 5) << r;
    }
}

TEST(ConditionRolls, ChancesOfRunningAndCatching) {
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_SetAttribute(&r, 22, 99);
    EXPECT_EQ(ROSTER_InjuryChance(&r, 1), 255 * 327 / 256 + 327);
    // The factor multiplies the rating's part but not the fixed 327, and does so before the
    // division: 166770 / 256 gives 651, where doubling the single result of 325 would give 650.
    EXPECT_EQ(ROSTER_InjuryChance(&r, 2), 2 * 255 * 327 / 256 + 327);
    EXPECT_EQ(ROSTER_CatchInjuryOdds(256317).chance, -1) << "just under 3.911 never injures";
    // One step above the last value that never injures, so the pair fixes the limit exactly.
    const ROSTER_CatchOdds slow = ROSTER_CatchInjuryOdds(256318);
    EXPECT_EQ(slow.chance, 32);
    EXPECT_EQ(slow.a, 29490);
    EXPECT_EQ(slow.b, 32734);
    const ROSTER_CatchOdds fast = ROSTER_CatchInjuryOdds(4000000);
    EXPECT_EQ(fast.chance, 6553);
    EXPECT_EQ(fast.a, 10813);
    EXPECT_EQ(fast.b, 21953);
}

// Each pitch costs its kind's share of energy, scaled by the played game's fatigue share.
TEST_F(Condition, PitchFatigueChargesThroughTheFraction) {
    GAME_state[ROSTER_GS_PITCHERMAP + 3] = 0; // side 0 slot 3 is pitcher 0
    for (int slot = 0; slot < 25; slot++)
        if (slot != 3) GAME_state[ROSTER_GS_PITCHERMAP + slot] = ROSTER_NOPITCHER;
    // Binding comes after the map is filled, so that actor 1 leads through slot 3 to the pitcher
    // record used below.
    ROSTER_BindActor(1, 0, 3);
    PLAYERDB_PitcherRatings &p = ROSTER_gamePitchers[0][0];
    // Costs are in 65536ths of an energy point: 117964 is about 1.8 points and 98304 is exactly
    // 1.5.
    struct Case {
        int pitch;
        int32_t cost;
    } cases[] = {{0, 117964}, {1, 117964}, {2, 98304},  {3, 117964}, {4, 91750},
                 {5, 137625}, {6, 147456}, {7, 170393}, {8, 117964}, {9, 0}};
    for (const Case &c : cases) {
        PLAYERDB_SetPitcherAttribute(&p, 46, 200);
        ATBAT_energyFraction = 0;
        ROSTER_ApplyPitchFatigue(1, c.pitch);
        // Energy is kept as whole points in attribute 46 and a remainder in ATBAT_energyFraction.
        // Joining them checks the borrow as well: taking 117964 from 200 points would leave 198
        // and a fraction of 13108.
        const int32_t left = PLAYERDB_GetPitcherAttribute(&p, 46) * 65536 + ATBAT_energyFraction;
        // The product is formed in 64 bits because a cost times a 16-bit fraction can pass the
        // 32-bit range.
        EXPECT_EQ(left, 200 * 65536 - int32_t(int64_t(c.cost) * TUNE_PITCH_FATIGUE >> 16))
            << c.pitch;
    }
    // The charge is larger than the single point left, so energy stops at 0 and the fraction is
    // cleared with it instead of keeping a remainder.
    PLAYERDB_SetPitcherAttribute(&p, 46, 1);
    ATBAT_energyFraction = 0;
    ROSTER_ApplyPitchFatigue(1, 7);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 46), 0);
    EXPECT_EQ(ATBAT_energyFraction, 0);
    // A fielder has no pitcher record: nothing is charged.
    ROSTER_BindActor(2, 0, 4);
    // No expectation follows; the call only has to return without a pitcher record to charge.
    ROSTER_ApplyPitchFatigue(2, 0);
}

TEST_F(Condition, ClearGameInjuriesClearsEveryRecord) {
    for (auto &side : ROSTER_gamePlayers)
        for (PLAYERDB_PlayerRatings &r : side) PLAYERDB_SetAttribute(&r, 25, 33);
    ROSTER_ClearGameInjuries();
    for (auto &side : ROSTER_gamePlayers)
        for (PLAYERDB_PlayerRatings &r : side) EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 0);
}

} // namespace
