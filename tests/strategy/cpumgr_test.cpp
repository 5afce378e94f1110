// The computer manager: the decision rule, the table-driven decisions, the batter's calls
// and the momentum term, on small hand-made tables.
#include "strategyfixture.h"

#include <set>

using strategytest::draws;
using strategytest::drawsTaken;
using strategytest::StrategyFixture;

namespace {

// The expected eighths agree with rating * 8 / 100 cut down: 13 gives 1, 70 gives 5 and 99 gives
// 7. The inverse band runs the other way, from its second argument at rating 0 down to 0 at rating
// 99, and not in even steps: with 3 it is still 3 at rating 50.
TEST(CpuManager, BandsAndScaling) {
    struct Band {
        int rating, eighth, inverse3, inverse5;
    };
    for (const Band b : {Band{0, 0, 3, 5}, Band{13, 1, 3, 5}, Band{50, 4, 3, 4}, Band{70, 5, 2, 2},
                         Band{85, 6, 1, 1}, Band{99, 7, 0, 0}}) {
        EXPECT_EQ(CPUMGR_Eighth(b.rating), b.eighth) << b.rating;
        EXPECT_EQ(CPUMGR_InverseBand(b.rating, 3), b.inverse3) << b.rating;
        EXPECT_EQ(CPUMGR_InverseBand(b.rating, 5), b.inverse5) << b.rating;
    }
    struct Scale {
        int sum, factor, scaled;
    };
    // The factors act as fractions of 65536, just under 0.4 and 0.6. 10 * 26214 / 65536 is 3.9999,
    // so the expected 4 needs rounding to nearest; cutting would give 3. For -3 the product is
    // -1.2, which has to become -1 and not -2.
    for (const Scale s : {Scale{10, 26214, 4}, Scale{3, 26214, 1}, Scale{-3, 26214, -1},
                          Scale{10, 39321, 6}, Scale{0, 39321, 0}})
        EXPECT_EQ(CPUMGR_ScaleSum(s.sum, s.factor), s.scaled) << s.sum;
}

class CpuDecisions : public StrategyFixture {};

TEST_F(CpuDecisions, TheRuleDrawsOnceWhateverTheSum) {
    struct Case {
        int sum, draw, yes;
    };
    // The sum works as a percentage of 32767, and the answer is yes when the draw lies below that
    // share. A sum of 1 gives 327, so 326 passes and 327 fails. A sum of 100 still fails on the
    // top draw, 32767; from 101 on no draw can fail. Zero and negative sums fail even on draw 0.
    const Case cases[] = {{0, 0, 0},       {-20, 0, 0},     {1, 326, 1},     {1, 327, 0},
                          {100, 32766, 1}, {100, 32767, 0}, {101, 32767, 1}, {250, 32767, 1}};
    for (const Case &c : cases) {
        draws = {c.draw};
        drawsTaken = 0;
        EXPECT_EQ(CPUMGR_DecisionRule(c.sum), c.yes) << c.sum << " " << c.draw;
        // Sums whose answer is already settled, such as -20 or 250, still use up a draw, so the
        // position in the random sequence does not depend on the sum.
        EXPECT_EQ(drawsTaken, 1);
    }
}

TEST_F(CpuDecisions, ZeroTablesAnswerNoEverywhere) {
    bases(1);
    count(0, 1, 0);
    // The hook is refused while this counter is zero, so without some hits its answer below would
    // say nothing about the zero table.
    GAME_state[GAME_HITSALLOWED + 1] = 3;
    GAME_state[GAME_INNING] = 8;
    score(1, 1);
    for (int pattern : {1, 2, 3, 5}) {
        bases(pattern);
        EXPECT_EQ(CPUMGR_DecidePitchOut(), 0);
        EXPECT_EQ(CPUMGR_DecideIntentionalWalk(GAME_block.onDeckBatter), 0);
        EXPECT_EQ(CPUMGR_DecideBunt(), 0);
        EXPECT_EQ(CPUMGR_DecideHitAndRun(), 0);
        // Patterns 1, 3 and 5 have a runner on first, who is asked about. Pattern 2 has nobody
        // there, so the question goes to actor 16, the runner on second.
        EXPECT_EQ(CPUMGR_DecideSteal(GAME_block.runners[1] >= 0 ? GAME_block.runners[1] : 16), 0);
        EXPECT_EQ(CPUMGR_DecidePitcherHook(), 0);
        EXPECT_EQ(CPUMGR_DecidePinchHitter(20), 0);
    }
}

TEST_F(CpuDecisions, WalkSumsAreScaledBeforeTheRule) {
    bases(2); // first base open
    count(0, 0, 1);
    batter(15, 99), batter(16, 99);                 // a great hitter
    setrating(1, 4, 15, 0), setrating(1, 4, 16, 0); // a poor one on deck
    struct Case {
        int sum, lastyes;
    };
    // Sum 10 scales to 4 (yes below 1310), 3 to 1 (below 327), -3 to -1 (never).
    for (const Case c : {Case{10, 1309}, Case{3, 326}, Case{-3, -1}}) {
        // lastyes is the highest draw that still gives a walk. Sum 10 scales to 4, and 4 percent
        // of 32767 is 1310, so 1309 walks and 1310 does not. A lastyes of -1 marks a sum that
        // fails on the lowest draw too.
        int8_t *r = row(CPUMGR_WALK);
        r[0] = int8_t(c.sum); // hitter gap of 200 or more
        if (c.lastyes >= 0) {
            draws = {c.lastyes};
            EXPECT_EQ(CPUMGR_DecideIntentionalWalk(14), 1) << c.sum;
            draws = {c.lastyes + 1};
        } else {
            draws = {0};
        }
        EXPECT_EQ(CPUMGR_DecideIntentionalWalk(14), 0) << c.sum;
    }
    // Bases loaded, or two strikes with fewer than two balls: never, and nothing is drawn.
    row(CPUMGR_WALK)[0] = 120;
    // The table byte is now 120, which would scale to 48 and give a real chance of a walk. The
    // zero draw count shows that these situations are turned away before the rule is reached.
    for (auto [pattern, balls, strikes] : {std::tuple{7, 0, 0}, std::tuple{2, 1, 2}}) {
        bases(pattern);
        count(balls, strikes, 0);
        drawsTaken = 0;
        EXPECT_EQ(CPUMGR_DecideIntentionalWalk(14), 0);
        EXPECT_EQ(drawsTaken, 0);
    }
}

TEST_F(CpuDecisions, HitAndRun) {
    bases(1);
    int8_t *r = row(CPUMGR_HITANDRUN);
    // The yes expected further down comes on draw 32767, which needs a sum above 100. A single
    // byte of 30 cannot reach that, so several groups of the row have to add up.
    for (int i = 12; i < 35; i++) r[i] = 30;
    // A negative count byte refuses it whatever the rest adds up to.
    r[4] = -1; // 1-1
    // The count bytes are indexed by 3 * balls + strikes: 1-1 reads r[4], and the 1-0 count at the
    // end of this test reads r[3].
    count(1, 1, 0);
    EXPECT_EQ(CPUMGR_DecideHitAndRun(), 0);
    EXPECT_EQ(drawsTaken, 0);
    r[4] = 0;
    draws = {32767};
    EXPECT_EQ(CPUMGR_DecideHitAndRun(), 1);
    // Full count, two outs, any runner: yes at once.
    std::memset(r, 0, 35);
    // The row has just been cleared, so the yes cannot come from the table, and the untouched draw
    // counter shows that the rule was skipped. None of these patterns has a runner on first.
    for (int pattern : {2, 4, 6}) {
        bases(pattern);
        count(3, 2, 2);
        drawsTaken = 0;
        EXPECT_EQ(CPUMGR_DecideHitAndRun(), 1);
        EXPECT_EQ(drawsTaken, 0);
    }
    bases(3); // a runner on second otherwise forbids it
    count(1, 0, 0);
    // A high byte for the 1-0 count makes sure the refusal comes from the runner on second and not
    // from an empty row.
    r[3] = 120;
    EXPECT_EQ(CPUMGR_DecideHitAndRun(), 0);
}

TEST_F(CpuDecisions, StealRules) {
    int8_t *team = row(CPUMGR_STEALTEAM);
    // Twelve bytes cover the counts, four ball values by three strike values. With 100 in each,
    // the count contributes the same in the whole test, and the other conditions decide the
    // result.
    for (int i = 0; i < 12; i++) team[i] = 100;
    team[14] = -100; // stealing third
    // The trailing runner copies the lead runner's go order, a steal as well as a go with
    // the pitch, and a yes sends him: his own order becomes the steal.
    bases(3);
    // Actor 16 on second is the lead runner and 15 on first trails him. With no order on 16, the
    // trailing runner stays, also without a draw, so the table's 100 is not consulted in any of
    // the three rounds.
    for (uint32_t flag : {0u, uint32_t(STRATEGY_GOFLAG), uint32_t(STRATEGY_GOSTEAL)}) {
        GAME_actors[16].playFlags = flag;
        GAME_actors[15].playFlags = 0;
        drawsTaken = 0;
        EXPECT_EQ(CPUMGR_DecideSteal(15), flag ? 1 : 0) << flag;
        EXPECT_EQ(drawsTaken, 0);
        EXPECT_EQ(GAME_actors[15].playFlags & STRATEGY_GOORDER, flag ? STRATEGY_GOSTEAL : 0u)
            << flag;
    }
    bases(1);
    GAME_actors[15].playFlags = 1u << 3; // other play flags are kept
    // 60 percent of 32767 is 19660.2, cut to 19660. This draw is therefore the first that fails,
    // and it must leave the runner's flags as they were.
    draws = {19660};
    EXPECT_EQ(CPUMGR_DecideSteal(15), 0);
    EXPECT_EQ(GAME_actors[15].playFlags, 1u << 3);
    draws = {19659}; // 100 scaled by 0.6 is 60: yes below 19660
    EXPECT_EQ(CPUMGR_DecideSteal(15), 1);
    EXPECT_EQ(GAME_actors[15].playFlags, (1u << 3) | STRATEGY_GOSTEAL);
    GAME_actors[15].playFlags = 0;
    count(3, 0, 0);
    EXPECT_EQ(CPUMGR_DecideSteal(15), 0); // 3-0: nobody runs
    count(0, 0, 0);
    bases(4);
    EXPECT_EQ(CPUMGR_DecideSteal(17), 0); // the runner on third never steals
    bases(2);
    // Draw 0 passes for any sum of 1 or more, so a no here means the sum is zero or less: 100 for
    // the count and -100 for the base.
    draws = {0};
    EXPECT_EQ(CPUMGR_DecideSteal(16), 0); // stealing third: the kind byte cancels the count
    EXPECT_EQ(CPUMGR_DecideSteal(GAME_NONE), 0);
}

TEST_F(CpuDecisions, TeamRowsIncludeTheSquadsAndTheExtraTeams) {
    struct Case {
        int team, row;
    };
    for (const Case c : {Case{0, 3}, Case{29, 21}, Case{30, 17}, Case{31, 26}, Case{32, 5},
                         Case{33, 5}, Case{34, 5}})
        EXPECT_EQ(CPUMGR_TeamRow(c.team), c.row) << c.team;
    // A pitch-out read for a batting club without a row of its own reads team 32's.
    bases(1);
    count(0, 1, 0);
    // This writes byte 1 of row 5 directly, with 17 bytes to a row. Row 5 is the one teams 32 to
    // 34 share, and byte 1 belongs to the 0-1 count set above.
    CPUMGR_tables[CPUMGR_PITCHOUT][5 * 17 + 1] = 120;
    for (int team : {32, 33, 34}) {
        GAME_state[GAME_HOMETEAM + 1] = uint8_t(team);
        draws = {32767};
        EXPECT_EQ(CPUMGR_DecidePitchOut(), 1) << team;
    }
    // Team 0 reads row 3, which is still zero. The refusal shows that the 120 above is seen
    // through row 5 alone and does not leak to other clubs.
    GAME_state[GAME_HOMETEAM + 1] = 0;
    EXPECT_EQ(CPUMGR_DecidePitchOut(), 0);
}

TEST_F(CpuDecisions, HooksNeedAHitAndFollowTheRole) {
    setpitcher(0, 1, 46, 10); // nearly empty: energy band 0 or so
    setpitcher(0, 1, 53, 99);
    // The band is asked from the code under test because it is the index of the table byte to
    // fill. A fixed number would miss that byte if the energy steps changed.
    const int band = CPUMGR_EnergyBand(0, 1);
    EXPECT_LT(band, 3);
    // The three role tables start with the same high byte. Clearing one of them later and getting
    // a no then proves that the pitcher's role picks exactly that table.
    for (int table : {CPUMGR_HOOKSTARTER, CPUMGR_HOOKMIDDLE, CPUMGR_HOOKCLOSER})
        row(table)[band] = 120;
    struct Case {
        int role, table;
    };
    for (const Case c :
         {Case{1, CPUMGR_HOOKSTARTER}, Case{2, CPUMGR_HOOKMIDDLE}, Case{3, CPUMGR_HOOKCLOSER}}) {
        setpitcher(0, 1, 63, c.role);
        GAME_state[GAME_HITSALLOWED + 1] = 0; // the batting side's counter
        // The other side's counter is set to 5 on purpose: reading the wrong index would find hits
        // and let the hook through.
        GAME_state[GAME_HITSALLOWED + 0] = 5;
        EXPECT_EQ(CPUMGR_DecidePitcherHook(), 0);
        GAME_state[GAME_HITSALLOWED + 1] = 1;
        draws = {32767};
        EXPECT_EQ(CPUMGR_DecidePitcherHook(), 1);
        row(c.table)[band] = 0;
        EXPECT_EQ(CPUMGR_DecidePitcherHook(), 0) << c.role;
        // The byte is put back so that the next role again starts with three filled tables.
        row(c.table)[band] = 120;
    }
}

TEST_F(CpuDecisions, BuntNeverWithTwoOuts) {
    bases(1);
    int8_t *r = row(CPUMGR_BUNT);
    std::memset(r, 100, 37);
    count(0, 0, 2);
    EXPECT_EQ(CPUMGR_DecideBunt(), 0);
    count(0, 0, 1);
    draws = {32767};
    EXPECT_EQ(CPUMGR_DecideBunt(), 1);
    // After the two clearing calls below, this is the one nonzero byte of the 37: bytes 0 to 26
    // and 28 to 36 are wiped. The sum is then negative and the bunt is refused.
    r[27] = -128; // two strikes
    count(0, 2, 0);
    std::memset(r, 0, 27);
    std::memset(r + 28, 0, 9);
    EXPECT_EQ(CPUMGR_DecideBunt(), 0);
}

// ---------------------------------------------------------------------------------------

class CpuCalls : public StrategyFixture {};

TEST_F(CpuCalls, TakesAtThreeAndOhOnEveryDrawButTheLast) {
    count(3, 0, 0);
    draws = {32766};
    CPUMGR_ChooseOffense();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 10);
    // The top draw defeats a chance of 100 percent, so even the near-certain take at 3-0 fails.
    // The further values feed the checks that follow once the take is turned down.
    draws = {32767, 32767, 32767, 32767, 32767};
    CPUMGR_ChooseOffense();
    EXPECT_NE(STRATEGY_state.STRATEGY_offense, 10);
    // 3-1: only a hitter of score 300 or more takes.
    count(3, 1, 0);
    batter(15, 0), batter(16, 0);
    // The lowest draw would grant a take at any chance above zero, so the weak hitter's refusal is
    // a matter of his score and not of luck.
    draws = {0};
    CPUMGR_ChooseOffense();
    EXPECT_NE(STRATEGY_state.STRATEGY_offense, 10);
    batter(15, 99), batter(16, 99);
    draws = {0};
    CPUMGR_ChooseOffense();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 10);
}

TEST_F(CpuCalls, PowerSwingIsQuarteredWellAhead) {
    batter(17, 99); // power eighth 7: 40%
    score(7, 0);
    // Draws: take (none at 0-0), bunt (zero table), power.
    draws = {0, 3275};
    CPUMGR_ChooseOffense();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 1);
    EXPECT_EQ(STRATEGY_state.swingKind, 2); // no swing-kind check after a power call
    draws = {0, 3276, 32767, 32767};
    CPUMGR_ChooseOffense();
    EXPECT_NE(STRATEGY_state.STRATEGY_offense, 1);
}

TEST_F(CpuCalls, FirstAndSecondNobodyOutNeverContactLatePowerOnlyForStrongBats) {
    bases(3);
    count(1, 1, 0);
    for (int rating : {0, 30, 50, 99}) {
        batter(17, rating);
        const int power = CPUMGR_Eighth(rating);
        std::set<int> calls;
        // Spreading the later draws over the range collects the calls this batter can reach.
        // Ratings 0 and 30 fall in eighths 0 and 2 and leave the normal swing alone; 50 and 99
        // fall in eighths 4 and 7 and must reach call 1 at least once.
        for (int d : {0, 8000, 16000, 32767}) {
            draws = {0, 32767, d, d, d, d};
            CPUMGR_ChooseOffense();
            calls.insert(STRATEGY_state.STRATEGY_offense);
        }
        EXPECT_EQ(calls.count(2), 0u) << rating;
        if (power <= 3)
            EXPECT_EQ(calls, std::set<int>{0}) << rating;
        else
            EXPECT_TRUE(calls.count(1)) << rating;
    }
}

TEST_F(CpuCalls, BuntCallsBySituation) {
    std::memset(row(CPUMGR_BUNT), 100, 37);
    struct Case {
        int pattern, draw, call;
    };
    // The first draw, 0, lets the bunt through, and the second chooses between the two squeezes
    // with runners on second and third: below 3276, 10 percent, the call is 13, otherwise 12.
    for (const Case c : {Case{1, 0, 6}, Case{3, 0, 6}, Case{2, 0, 7}, Case{6, 3275, 13},
                         Case{6, 3276, 12}, Case{4, 5000, 12}}) {
        bases(c.pattern);
        draws = {0, c.draw};
        CPUMGR_ChooseOffense();
        EXPECT_EQ(STRATEGY_state.STRATEGY_offense, c.call) << c.pattern << " " << c.draw;
    }
}

TEST_F(CpuCalls, SwingKindDropsForPoorContactWithStrikes) {
    struct Case {
        int contact, strikes, kind;
    };
    for (const Case c :
         {Case{13, 0, 2}, Case{13, 1, 1}, Case{50, 1, 2}, Case{40, 2, 1}, Case{50, 2, 2}}) {
        batter(15, c.contact);
        count(0, c.strikes, 0);
        // The top draw turns down any chance up to 100 percent, so no special call gets in the way
        // and the swing kind rests on contact and strikes. With two strikes the limit lies between
        // 40 and 50.
        draws = {32767, 32767, 32767, 32767, 32767};
        CPUMGR_ChooseOffense();
        EXPECT_EQ(STRATEGY_state.swingKind, c.kind) << c.contact << " " << c.strikes;
    }
}

TEST_F(CpuCalls, AHumanBattingSideKeepsItsCall) {
    GAME_state[GAME_CONTROLLERSIDES + 0] = 1;
    CONTROLLER_slots[0].mode = 0;
    // At 3-0 the computer would almost surely replace the call with a take, 10. The preset 6 can
    // survive only if the function leaves before it decides anything.
    count(3, 0, 0);
    STRATEGY_state.STRATEGY_offense = 6;
    drawsTaken = 0;
    CPUMGR_ChooseOffense();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 6);
    EXPECT_EQ(drawsTaken, 0);
}

TEST_F(CpuCalls, LittleControlNarrowsTheAim) {
    struct Case {
        int control;
        std::set<int> never;
    };
    // The sets list zones that must not come up. Control 0 leaves 3, 4 and 5 of the nine, and 13
    // also allows 2 and 6. Zone 8, the usual aim of a hit-and-run, is barred in both, so the limit
    // has to override the call's own aim.
    for (const Case &c : {Case{0, {1, 2, 6, 7, 8, 9}}, Case{13, {1, 7, 8, 9}}}) {
        batter(16, c.control);
        for (int call : {0, 1, 2, 4, 5, 7, 8, 12}) {
            // 66 percent of 32767 is 21626, so 21625 and 21626 fall on either side of such a
            // chance; 0 and 32767 are the ends of the range.
            for (int d : {0, 8, 21625, 21626, 32767}) {
                STRATEGY_state.STRATEGY_offense = uint8_t(call);
                draws = {d, d, d};
                CPUMGR_ChooseBatterApproach();
                EXPECT_EQ(c.never.count(int(STRATEGY_state.aimZone())), 0u)
                    << c.control << " " << call << " " << d;
            }
        }
    }
    // A hit-and-run aims at 8 unless control is that poor.
    batter(16, 99);
    STRATEGY_state.STRATEGY_offense = 8;
    CPUMGR_ChooseBatterApproach();
    EXPECT_EQ(STRATEGY_state.aimZone(), 8);
    EXPECT_EQ(STRATEGY_state.swingKind, 1);
}

// The call's swing flags are the height the hit aims at: a power swing, a sacrifice fly and
// the squeezes lift it, a contact swing, a hit-and-run, moving the runner and the other
// bunts drive it down; a normal swing, a take and a swing without contact aim at neither.
TEST_F(CpuCalls, TheCallsSwingFlagsAreTheAimsHeight) {
    struct Case {
        int call, up, down;
    };
    for (const Case c : {Case{1, 1, 0}, Case{3, 1, 0}, Case{12, 1, 0}, Case{13, 1, 0},
                         Case{2, 0, 1}, Case{8, 0, 1}, Case{11, 0, 1}, Case{6, 0, 1},
                         Case{0, 0, 0}, Case{10, 0, 0}, Case{9, 0, 0}}) {
        batter(17, 99);
        STRATEGY_state.STRATEGY_offense = uint8_t(c.call);
        STRATEGY_state.contactSwing = STRATEGY_state.powerSwing = 0; // as the offence leaves them
        // The upper three bytes start as all ones, so a field that the function forgets to write
        // is not hidden by a convenient zero.
        STRATEGY_state.STRATEGY_hitDirection = 0xFFFFFF00u;
        draws = {0, 0, 0};
        CPUMGR_ChooseBatterApproach();
        EXPECT_EQ(STRATEGY_state.aimUp(), c.up) << c.call;
        EXPECT_EQ(STRATEGY_state.aimDown(), c.down) << c.call;
        EXPECT_GE(STRATEGY_state.aimZone(), 1) << c.call;
        EXPECT_LE(STRATEGY_state.aimZone(), 9) << c.call;
    }
}

TEST_F(CpuCalls, TimingShiftWandersLessForBetterContact) {
    for (auto [contact, low, high] : {std::tuple{0, -5, 4}, std::tuple{99, -1, 1}}) {
        batter(15, contact);
        for (int d = 0; d < 40; d++) {
            draws = {0, 0, d};
            CPUMGR_ChooseBatterApproach();
            // The state holds the shift as an unsigned byte, where -5 reads as 251. The cast
            // brings the sign back before the range checks.
            const int shift = int8_t(GAME_state[STRATEGY_GS_TIMINGSHIFT]);
            EXPECT_GE(shift, low);
            EXPECT_LE(shift, high);
        }
    }
}

TEST_F(CpuCalls, SacrificeFlyAndRunnerGoKinds) {
    struct Fly {
        int pattern, outs, draw, yes;
    };
    // The chances come to 33 percent with a runner on third and one out, since 10813 is the first
    // no, and to 75 percent with the bases loaded and nobody out, where it is 24575. The two
    // refused cases use draw 0, which any positive chance would accept.
    for (const Fly f : {Fly{4, 1, 10812, 1}, Fly{4, 1, 10813, 0}, Fly{7, 0, 24574, 1},
                        Fly{7, 0, 24575, 0}, Fly{4, 2, 0, 0}, Fly{6, 0, 0, 0}}) {
        bases(f.pattern);
        count(0, 0, f.outs);
        draws = {f.draw};
        EXPECT_EQ(CPUMGR_DecideSacFly(), f.yes) << f.pattern << " " << f.draw;
    }
    bases(7);
    count(1, 1, 1);
    STRATEGY_state.STRATEGY_offense = 8;
    EXPECT_EQ(CPUMGR_RunnerGoKind(15), 1);
    EXPECT_EQ(CPUMGR_RunnerGoKind(16), 0);
    STRATEGY_state.STRATEGY_offense = 13;
    EXPECT_EQ(CPUMGR_RunnerGoKind(17), 2);
    // With a full count and two outs the runner on second goes even on a normal swing, call 0,
    // although the hit-and-run above left him where he was.
    count(3, 2, 2);
    STRATEGY_state.STRATEGY_offense = 0;
    EXPECT_EQ(CPUMGR_RunnerGoKind(16), 2);
}

// ---------------------------------------------------------------------------------------

class Momentum : public StrategyFixture {
  protected:
    void SetUp() override {
        StrategyFixture::SetUp();
        // Each row n of each table: its outs group worth 10 + n, everything else 0, the
        // runs group 1, 2, 3, 4.
        for (int t : {CPUMGR_MOMOFFENSE, CPUMGR_MOMDEFENSE})
            for (int r = 0; r < CPUMGR_tableInfo[t].rows; r++) {
                int8_t *row = CPUMGR_tables[t] + 18 * r;
                // Row 0 is worth 10, row 3 is worth 40, and so on, whatever the outs. The tens of
                // an expected term therefore name the row that was picked, and the units name the
                // runs byte added to it.
                row[0] = row[1] = row[2] = int8_t(10 * (r + 1));
                // These are the last four of a row's 18 bytes and hold 0 to 3. One run adds 1 and
                // two add 2, while a grand slam's four runs share the last byte and add 3.
                for (int i = 0; i < 4; i++) row[14 + i] = int8_t(i);
            }
        // 0xffff marks an empty entry in the fielding chain. Without it, leftover entries could be
        // taken for a flagged play and pick a defensive row.
        for (int i = 0; i < 9; i++) GAME_state.setu16(CPUMGR_GS_CHAIN + 2 * i, 0xffff);
    }
};

TEST_F(Momentum, PlaysPickTheirRow) {
    struct Case {
        const char *what;
        int homerun, error, base, fc, four, strikeout, swung, outsnow, spectacular, runs, term;
    };
    // Side 1 bats: offence is negative, defence positive.
    const Case cases[] = {
        {"home run", 1, 0, 4, 0, 0, 0, 0, 0, 0, 1, -(40 + 1)},
        {"grand slam", 1, 0, 4, 0, 0, 0, 0, 0, 0, 4, -(40 + 3)},
        {"single", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, -10},
        {"triple", 0, 0, 3, 0, 0, 0, 0, 0, 0, 2, -(30 + 2)},
        {"walk", 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0},
        {"fielder's choice", 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0},
        {"strikeout swinging", 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 10},
        {"strikeout looking", 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 20},
        {"double play", 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 40},
        {"spectacular catch", 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 30},
        {"reached on an error", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
        {"base 4 without a home run", 0, 0, 4, 0, 0, 0, 0, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        GAME_state[CPUMGR_GS_HOMERUN] = uint8_t(c.homerun);
        GAME_state[CPUMGR_GS_ERROR] = uint8_t(c.error);
        GAME_state[CPUMGR_GS_PLAYRUNS] = uint8_t(c.runs);
        GAME_state[GAME_OUTS] = uint8_t(c.outsnow);
        // The record is cleared for each play so that flags from the case before cannot choose the
        // row. The order of preference shows in the double play: it also carries the spectacular
        // flag, yet scores row 3's 40 and not row 2's 30.
        CPUMGR_play = {};
        CPUMGR_play.baseReached = uint8_t(c.base);
        CPUMGR_play.fieldersChoice = uint8_t(c.fc);
        CPUMGR_play.ballFour = uint8_t(c.four);
        CPUMGR_play.strikeout = uint8_t(c.strikeout);
        CPUMGR_play.swung = uint8_t(c.swung);
        CPUMGR_play.spectacular = uint8_t(c.spectacular);
        EXPECT_EQ(CPUMGR_MomentumTerm(), c.term) << c.what;
    }
    // The double play left the spectacular-catch flag for a later play; the catch took it.
    EXPECT_EQ(CPUMGR_play.spectacular, 0);
}

TEST_F(Momentum, SideZeroBattingFlipsTheSignAndNegativeTermsBecomeZero) {
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_state[CPUMGR_GS_HOMERUN] = 1;
    EXPECT_EQ(CPUMGR_MomentumTerm(), 40);
    // This is the first byte of row 3, the home run's row. The -100 must be raised to zero before
    // the sign is applied; otherwise a good play could count against the side that made it.
    CPUMGR_tables[CPUMGR_MOMOFFENSE][3 * 18] = -100;
    EXPECT_EQ(CPUMGR_MomentumTerm(), 0);
    // A flagged fielding-chain entry picks defensive row 5.
    GAME_state[CPUMGR_GS_HOMERUN] = 0;
    GAME_state.setu16(CPUMGR_GS_CHAIN, 0x0102);
    // Bit 0x4000 is the flag that sets this entry apart from the one before, so the search has to
    // go past the first entry. Row 5 is worth 60, and as side 0 bats, the defence's term is
    // negative.
    GAME_state.setu16(CPUMGR_GS_CHAIN + 2, 0x4103);
    EXPECT_EQ(CPUMGR_MomentumTerm(), -60);
}

} // namespace
