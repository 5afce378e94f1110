// The season awards on prepared season figures: the qualification by season length and
// innings, each piecewise bonus curve at its bends, no decisions, and ties going to the
// lower team and slot.
#include "leaguefixture.h"
#include "season.h"
#include "stats.h"

#include <cstring>

namespace {

// Checks the season award scoring by writing made-up season lines into a freshly built league and
// reading back the scores and picks. Each test first sets the season's length and innings in the
// shared season record, since the qualifying minimum depends on both, then stores batter or
// pitcher lines and asks for a score or a league's winner. A line below the minimum scores -1.
// Stored lines stay in the league until the same team and slot is written again, so later steps of
// a test build on earlier ones.
class Awards : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        // Cleared before season(), which sets only two fields and leaves the rest of the record as
        // it finds it.
        SEASON_ClearRecord();
        season(162, 9);
    }
    static void season(int games, int innings) {
        SEASON_Record *r = SEASON_GetRecord();
        r->gamesPerTeam = uint8_t(games);
        // The innings per game sit from bit 13 up, above the low bits that hold 90: for 9 innings
        // the word is 73728 + 90 = 73818.
        r->date = uint32_t(innings) << 13 | 90u;
    }
    // A batter's season line: everything else 0.
    struct Line {
        // The tests fill this by position, so a change of order here silently changes the meaning
        // of their lines.
        int atbats, singles, doubles, triples, homeruns, rbi, runs, steals;
    };
    static void batter(int team, int slot, const Line &l) {
        // The block starts zeroed and is stored whole, so a new line for a slot keeps nothing of
        // the one before.
        STATS_BatterBlock b{};
        const int ids[8] = {STATS_ATBATS,   STATS_SINGLES, STATS_DOUBLES, STATS_TRIPLES,
                            STATS_HOMERUNS, STATS_RBI,     STATS_RUNS,    STATS_STOLENBASES};
        // Paired with ids by index; both lists must keep the same order.
        const int values[8] = {l.atbats,   l.singles, l.doubles, l.triples,
                               l.homeruns, l.rbi,     l.runs,    l.steals};
        for (int i = 0; i < 8; i++) STATS_SetBatterField(b, ids[i], values[i], 0);
        LEAGUE_StoreBatterStats(team, slot, &b);
    }
    struct Pitching {
        int outs, wins, losses, saves, complete, shutouts, earned, strikeouts;
    };
    static void pitcher(int team, int slot, const Pitching &p) {
        STATS_PitcherBlock b{};
        const int ids[7] = {STATS_OUTS,          STATS_WINS,     STATS_LOSSES,    STATS_SAVES,
                            STATS_COMPLETEGAMES, STATS_SHUTOUTS, STATS_EARNEDRUNS};
        const int values[7] = {p.outs, p.wins, p.losses, p.saves, p.complete, p.shutouts, p.earned};
        for (int i = 0; i < 7; i++)
            STATS_SetPitcherField(b, ids[i], values[i], STATS_FIRSTPITCHING);
        // Strikeouts belong to the opponents' group of pitcher fields, not the pitching group, so
        // they can't go through the loop above.
        STATS_SetPitcherField(b, STATS_STRIKEOUTS, p.strikeouts, STATS_FIRSTOPPONENTS);
        LEAGUE_StorePitcherStats(team, slot, &b);
    }
    // The first pitcher's slot of a team.
    static int pitcherslot(int team) {
        for (int s = 0; s < LEAGUE_SLOTS; s++)
            if (LEAGUE_GetSlotPosition(team, s) == 1) return s;
        // No slot of the team holds position 1. This is not a usable slot number.
        return -1;
    }
};

TEST_F(Awards, BattersQualifyByLengthAndInnings) {
    struct Case {
        // The 9-inning minimums fit 3.1 at-bats a game, rounded down: 162 games give 502, 60 give
        // 186, 15 give 46. The shorter games fit 2 a game at 5 and 7 innings (324) and 1 a game at
        // 1 and 3 (162).
        int games, innings, atbats;
        bool qualifies;
    } cases[] = {{162, 9, 502, true}, {162, 9, 501, false}, {60, 9, 186, true},
                 {60, 9, 185, false}, {162, 3, 162, true},  {162, 1, 161, false},
                 {162, 7, 324, true}, {162, 5, 323, false}, {15, 9, 46, true}};
    for (const Case &c : cases) {
        season(c.games, c.innings);
        batter(0, 0, {c.atbats, 0, 0, 0, 0, 0, 0, 0});
        // A hitless line that qualifies still scores 0, so the sign alone tells whether the batter
        // qualified.
        EXPECT_EQ(SEASON_BatterScore(0, 0) >= 0, c.qualifies)
            << c.games << " games of " << c.innings << " innings, " << c.atbats << " at-bats";
    }
}

TEST_F(Awards, BatterCurvesAtTheirBends) {
    // Runs batted in, home runs and the average each alone (steals and runs add as they are).
    struct Case {
        // With 1000 at-bats the hits read directly as the average in thousandths: 280 hits are
        // .280 and score 30. Extra-base hits count there as plain hits, so 300 + 20 + 3 + 3 gives
        // 326 and a score of 90.
        Line line;
        int score;
    } cases[] = {
        {{600, 0, 0, 0, 0, 99, 0, 0}, 99},
        {{600, 0, 0, 0, 0, 100, 0, 0}, 100},
        {{600, 0, 0, 0, 0, 139, 0, 0}, 159},
        {{600, 0, 0, 0, 0, 140, 0, 0}, 161},
        {{600, 0, 0, 0, 30, 0, 0, 0}, 0},
        {{600, 0, 0, 0, 40, 0, 0, 0}, 10},
        {{600, 0, 0, 0, 41, 0, 0, 0}, 11},
        {{600, 0, 0, 0, 50, 0, 0, 0}, 25},
        {{600, 0, 0, 0, 60, 0, 0, 0}, 45},
        {{600, 0, 0, 0, 61, 0, 0, 0}, 50},
        {{1000, 250, 0, 0, 0, 0, 0, 0}, 0},
        {{1000, 280, 0, 0, 0, 0, 0, 0}, 30},
        {{1000, 300, 0, 0, 0, 0, 0, 0}, 50},
        {{1000, 320, 0, 0, 0, 0, 0, 0}, 80},
        {{1000, 300, 20, 3, 3, 0, 0, 0}, 2 * 326 - 562},
        {{1000, 350, 0, 0, 0, 0, 7, 12}, 2 * 350 - 562 + 7 + 12},
    };
    for (const Case &c : cases) {
        batter(3, 2, c.line);
        const Line &l = c.line;
        const int hits = l.singles + l.doubles + l.triples + l.homeruns;
        // The score functions take the slot before the team, the reverse of batter() and
        // pitcher().
        EXPECT_EQ(SEASON_BatterScore(2, 3), c.score)
            << l.atbats << " at-bats, " << hits << " hits, " << l.homeruns << " home runs, "
            << l.rbi << " runs batted in";
    }
}

TEST_F(Awards, PitcherCurvesDecisionsAndQualification) {
    const int team = 5, slot = pitcherslot(team);
    // Stops the test before a line is stored under slot -1.
    ASSERT_GE(slot, 0);
    // 486 outs are 162 innings: just enough for a 162-game season of 9 innings.
    pitcher(team, slot, {485, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SEASON_PitcherScore(slot, team), -1);
    EXPECT_EQ(SEASON_PitcherScore(0, team), -1) << "no pitcher";
    // No decisions, no earned runs: innings 162, ratio term 10 x 300 + 500.
    pitcher(team, slot, {486, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SEASON_PitcherScore(slot, team), 162 + 3500);
    struct Case {
        Pitching p;
        // Wins add their own count plus ten times the winning percentage: 15-5 is 75 percent, so
        // 15 + 750. Three losses without a win add 0, the same as no decisions.
        int extra; // the score above the no-decision line of 486 outs and no earned runs
    } cases[] = {
        {{486, 15, 5, 0, 0, 0, 0, 0}, 15 + 750},
        {{486, 16, 4, 0, 0, 0, 0, 0}, 16 + 800},
        {{486, 20, 0, 0, 0, 0, 0, 0}, 31 + 1000},
        {{486, 0, 3, 0, 0, 0, 0, 0}, 0},
        {{486, 0, 0, 0, 0, 0, 0, 150}, 150},
        {{486, 0, 0, 0, 0, 0, 0, 151}, 151},
        {{486, 0, 0, 0, 0, 0, 0, 201}, 227},
        {{486, 0, 0, 0, 0, 0, 0, 301}, 480},
        {{486, 0, 0, 20, 0, 0, 0, 0}, 20},
        {{486, 0, 0, 21, 0, 0, 0, 0}, 20},
        {{486, 0, 0, 31, 0, 0, 0, 0}, 35},
        {{486, 0, 0, 41, 0, 0, 0, 0}, 60},
        {{486, 0, 0, 51, 0, 0, 0, 0}, 110},
        {{486, 0, 0, 0, 4, 2, 0, 0}, 6},
        // 54 earned runs in 486 outs: 1/9 a out, 11 hundredths: 10 x 289 + 500.
        {{486, 0, 0, 0, 0, 0, 54, 0}, 2890 + 500 - 3500},
        {{486, 0, 0, 0, 0, 0, 511, 0}, 10 * (300 - 105) + 500 - 3500},
    };
    for (const Case &c : cases) {
        pitcher(team, slot, c.p);
        EXPECT_EQ(SEASON_PitcherScore(slot, team), 162 + 3500 + c.extra)
            << c.p.wins << "-" << c.p.losses << ", " << c.p.saves << " saves, " << c.p.strikeouts
            << " strikeouts, " << c.p.earned << " earned runs";
    }
    // The ratio term's other bends, in a 15-game season (45 outs qualify): 2.00, 4.00 and
    // 5.00 earned runs an out.
    season(15, 9);
    struct Ratio {
        // Earned runs per out are cut to hundredths: 89 / 45 is 1.97, so the term is 10 x 103 +
        // 500 = 1530, while 90 / 45 is 2.00 and drops to 500.
        int earned, term;
    } ratios[] = {{90, 500}, {89, 10 * (300 - 197) + 500}, {180, 100}, {225, 0}};
    for (const Ratio &r : ratios) {
        pitcher(team, slot, {45, 0, 0, 0, 0, 0, r.earned, 0});
        EXPECT_EQ(SEASON_PitcherScore(slot, team), 15 + r.term) << r.earned;
    }
    // Five-inning games of a 60-game season: 60 x 5 x 3 / 9 = 100 outs.
    season(60, 5);
    pitcher(team, slot, {99, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SEASON_PitcherScore(slot, team), -1);
    pitcher(team, slot, {100, 0, 0, 0, 0, 0, 0, 0});
    // Only the qualification is checked here; 100 outs are not a whole number of innings.
    EXPECT_GE(SEASON_PitcherScore(slot, team), 0);
}

TEST_F(Awards, PicksTheBestAndTheFirstOfEquals) {
    // No pick can return -2, so these values would show a result left unwritten.
    int team = -2, slot = -2;
    // Nobody qualifies: the first filled slot of the league stands.
    SEASON_PickBatterAward(1, &team, &slot);
    EXPECT_EQ(team, 14);
    EXPECT_EQ(slot, 0);
    batter(20, 4, {600, 150, 0, 0, 40, 120, 90, 10});
    batter(16, 7, {600, 150, 0, 0, 40, 120, 90, 10});
    batter(25, 1, {600, 100, 0, 0, 20, 60, 40, 5});
    batter(3, 3, {600, 200, 0, 0, 60, 150, 120, 40}); // the other league
    SEASON_PickBatterAward(1, &team, &slot);
    EXPECT_EQ(team, 16) << "equal scores: the lower team";
    EXPECT_EQ(slot, 7);
    batter(16, 9, {600, 150, 0, 0, 40, 120, 90, 10});
    // Without at-bats this slot no longer qualifies. Slots 2 and 9 now tie with each other and
    // with team 20.
    batter(16, 7, {0, 0, 0, 0, 0, 0, 0, 0});
    // Stored after slot 9, so winning shows that slot order decides and not the order of storing.
    batter(16, 2, {600, 150, 0, 0, 40, 120, 90, 10});
    SEASON_PickBatterAward(1, &team, &slot);
    EXPECT_EQ(team, 16);
    EXPECT_EQ(slot, 2) << "then the lower slot";
    SEASON_PickBatterAward(0, &team, &slot);
    EXPECT_EQ(team, 3);
    EXPECT_EQ(slot, 3);

    const int a = pitcherslot(2), b = pitcherslot(9);
    // The higher team is stored first, and the tie must still go to team 2.
    pitcher(9, b, {600, 18, 6, 0, 3, 1, 60, 210});
    pitcher(2, a, {600, 18, 6, 0, 3, 1, 60, 210});
    SEASON_PickPitcherAward(0, &team, &slot);
    EXPECT_EQ(team, 2);
    EXPECT_EQ(slot, a);
    // One more win lifts 18-6 (75 percent) to 19-6 (76 percent), so team 9 wins on score despite
    // its higher number.
    pitcher(9, b, {600, 19, 6, 0, 3, 1, 60, 210});
    SEASON_PickPitcherAward(0, &team, &slot);
    EXPECT_EQ(team, 9);
    EXPECT_EQ(slot, b);
}

} // namespace
