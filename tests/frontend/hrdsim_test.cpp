// The Home Run Derby's rules without a screen: the front end's 15-bit generator, the
// simulated turns, choosing batters and the random fill, the controllers' defaults, the
// bracket from first match to champion, the results order, a damaged stored record, the
// after-game entry in the top ten and the top ten's file.
#include "derby.h"
#include "feflow.h"
#include "ferand15.h"
#include "fixmath.h"
#include "gameblock.h"
#include "heldfile.h"
#include "hrdsim.h"
#include "league/leaguefixture.h"
#include "leaguedb.h"
#include "leaguerecord.h"
#include "loadfile.h"
#include "matchsetup.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int CONTACT = 15, EYE = 16, POWER = 17;

TEST(FeRand15, StaysInFifteenBitsAndRepeatsFromItsStart) {
    FE_SeedRand15(FE_RAND15START);
    int lo = 32767, hi = 0;
    int64_t sum = 0;
    std::vector<int> first;
    for (int i = 0; i < 100000; i++) {
        const int r = FE_Rand15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        sum += r;
        if (i < 16) first.push_back(r);
    }
    EXPECT_LT(lo, 10);
    EXPECT_GT(hi, 32757);
    EXPECT_NEAR(double(sum) / 100000, 16383.5, 200.0);
    FE_SeedRand15(FE_RAND15START);
    for (int r : first) EXPECT_EQ(FE_Rand15(), r);
}

TEST(FederbyLerp, ClampsAndRoundsToNearest) {
    struct Case {
        int32_t t, lo, hi, out;
    } cases[] = {
        {0, 327, 19660, 327},          {0x10000, 327, 19660, 19660}, {0x20000, 327, 19660, 19660},
        {-5, 327, 19660, 327},         {0x8000, 327, 19660, 9994},  // 9666.5 rounds up
        {0x8000, 0, 3, 2},             {0x4000, 0, 3, 1},           // 0.75 rounds up
        {0x10000 / 3, 100, 100, 100},  {0x8000, 10, 0, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FEDERBY_Lerp(c.t, c.lo, c.hi), c.out) << c.t << " " << c.lo << " " << c.hi;
}

class HrdSim : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        ROSTER_derbyRecord = DERBY_Record{};
        FEDERBY_state = FEDERBY_State{};
        FE_SeedRand15(FE_RAND15START);
        savefilefault.store(nullptr);
    }
    void TearDown() override {
        savefilefault.store(nullptr);
        League::TearDown();
    }
    static void ratings(int h, int v) {
        for (int id : {CONTACT, EYE, POWER})
            PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][size_t(h)], id, v);
    }
    static void rules(int kind, int length, int count) {
        ROSTER_derbyRecord.limitKind = uint8_t(kind);
        ROSTER_derbyRecord.turnLength = uint8_t(length);
        ROSTER_derbyRecord.count = uint8_t(count);
    }
    static DERBY_Record &setup() { return FEDERBY_state.setup; }
};

// The best and the worst batters over many swings: 60 % and about 2 % home runs, distances
// inside their spreads, and a turn that ends on its outs or on every pitch.
TEST_F(HrdSim, SimulatedRatesDistancesAndTurnEnds) {
    ratings(0, 99);
    ratings(1, 0);
    rules(1, 10, 2);
    int64_t swings = 0, homers[2] = {};
    for (int run = 0; run < 3000; run++) {
        FEDERBY_SimulateCpuBatters();
        for (int h = 0; h < 2; h++) {
            ASSERT_LE(DERBY_state.homeRuns[h], 10) << "by pitches, every pitch counts";
            homers[h] += DERBY_state.homeRuns[h];
            const int spread = h == 0 ? 255 / 2 + 20 : 5 / 2 + 20;
            if (DERBY_state.homeRuns[h]) {
                ASSERT_GE(DERBY_state.longest[h], 330);
                ASSERT_LT(DERBY_state.longest[h], 330 + spread);
                ASSERT_GE(DERBY_state.total[h], 330u * DERBY_state.homeRuns[h]);
                ASSERT_LE(DERBY_state.bestStreak[h], DERBY_state.homeRuns[h]);
                ASSERT_GE(DERBY_state.bestStreak[h], 1);
            } else {
                ASSERT_GE(DERBY_state.longest[h], 10) << "his longest ball in play";
                ASSERT_LT(DERBY_state.longest[h], 10 + spread);
                ASSERT_EQ(DERBY_state.total[h], 0u);
            }
        }
        swings += 10;
    }
    EXPECT_NEAR(double(homers[0]) / double(swings), 19660.0 / 32768, 0.015);
    EXPECT_NEAR(double(homers[1]) / double(swings), 706.0 / 32768, 0.005);

    // By outs a home run costs nothing: one out allows a run of home runs before it.
    rules(0, 1, 1);
    int most = 0;
    int64_t sum = 0;
    for (int run = 0; run < 3000; run++) {
        FEDERBY_SimulateCpuBatters();
        most = std::max<int>(most, DERBY_state.homeRuns[0]);
        sum += DERBY_state.homeRuns[0];
        ASSERT_EQ(DERBY_state.bestStreak[0], DERBY_state.homeRuns[0]) << "one out, one run";
    }
    EXPECT_GT(most, 3);
    EXPECT_NEAR(double(sum) / 3000, 0.6 / 0.4, 0.15);
    // Batters past the count keep their figures.
    DERBY_state.homeRuns[1] = 77;
    FEDERBY_SimulateCpuBatters();
    EXPECT_EQ(DERBY_state.homeRuns[1], 77);
}

TEST_F(HrdSim, SimulatedDerbyRepeatsFromAFreshStart) {
    ratings(0, 60);
    rules(0, 10, 1);
    FEDERBY_SimulateCpuBatters();
    const DERBY_State a = DERBY_state;
    FE_SeedRand15(FE_RAND15START);
    FEDERBY_SimulateCpuBatters();
    EXPECT_EQ(std::memcmp(&a.homeRuns, &DERBY_state.homeRuns, sizeof a.homeRuns), 0);
    EXPECT_EQ(a.total[0], DERBY_state.total[0]);
}

TEST_F(HrdSim, ChoosingAndRemovingBatters) {
    build();
    for (int format : {1, 0}) {
        FEDERBY_ClearSetup();
        setup().format = uint8_t(format);
        for (int k = 0; k < 3; k++) EXPECT_EQ(FEDERBY_AddChosenBatter(3, k), k);
        EXPECT_EQ(FEDERBY_RemoveChosenBatter(1), 1);
        EXPECT_EQ(setup().count, 2);
        if (format == 1) {
            // The third batter moves up; the last entry is empty.
            EXPECT_EQ(setup().slot[1], 2);
            EXPECT_EQ(setup().bracket[1], 1);
            EXPECT_EQ(setup().bracket[2], 0);
            EXPECT_EQ(setup().controller[2], -1);
            EXPECT_EQ(FEDERBY_state.used[2], 0);
            EXPECT_EQ(FEDERBY_AddChosenBatter(4, 9), 2);
        } else {
            // A gap the next pick fills.
            EXPECT_EQ(setup().bracket[1], 0);
            EXPECT_EQ(setup().slot[2], 2);
            EXPECT_EQ(FEDERBY_AddChosenBatter(4, 9), 1);
            EXPECT_EQ(setup().team[1], 4);
        }
        EXPECT_EQ(FEDERBY_RemoveChosenBatter(6), 0) << "an unused entry";
        for (int k = 0; k < 5; k++) FEDERBY_AddChosenBatter(5, k);
        EXPECT_EQ(setup().count, 8);
        EXPECT_EQ(FEDERBY_AddChosenBatter(5, 9), FEDERBY_NONE) << "eight at most";
        EXPECT_EQ(FEDERBY_AddChosenBatter(3, 0), FEDERBY_NONE);
    }
    // The same batter twice is not refused.
    FEDERBY_ClearSetup();
    EXPECT_EQ(FEDERBY_AddChosenBatter(3, 0), 0);
    EXPECT_EQ(FEDERBY_AddChosenBatter(3, 0), 1);
    // Used flags come back from the bracket bytes.
    std::fill(std::begin(FEDERBY_state.used), std::end(FEDERBY_state.used), 0);
    FEDERBY_UsedFromBracket();
    EXPECT_EQ(FEDERBY_state.used[1], 1);
    EXPECT_EQ(FEDERBY_state.used[2], 0);
}

TEST_F(HrdSim, CandidatesAndTheRandomFill) {
    // Home runs by id, so every division has a clear order.
    build([](int id, int, int, PLAYERDB_FileRecord &r) {
        PLAYERDB_SetFileAttribute(&r, 141, 0, uint32_t(id % 97));
    });
    FEDERBY_BuildCandidates();
    ASSERT_EQ(FEDERBY_state.candidateCount, 60);
    const int divisions[7] = {0, 4, 9, 14, 19, 25, 30};
    for (int div = 0; div < 6; div++) {
        int previous = 1 << 20;
        for (int i = 0; i < 10; i++) {
            const uint32_t c = FEDERBY_state.candidates[div * 10 + i];
            const int team = int(c >> 16), slot = int(c & 0xFFFF);
            EXPECT_GE(team, divisions[div]);
            EXPECT_LT(team, divisions[div + 1]);
            const int hr = LEAGUE_GetSlotPlayerId(team, slot) % 97;
            EXPECT_LE(hr, previous) << "division " << div << " row " << i;
            previous = hr;
        }
        // Nobody of the division left out has more home runs than the tenth.
        const uint32_t *first = FEDERBY_state.candidates + div * 10;
        for (int team = divisions[div]; team < divisions[div + 1]; team++)
            for (int slot = 0; slot < LEAGUE_GetRosterCount(team); slot++) {
                const uint32_t c = uint32_t(team) << 16 | uint32_t(slot);
                if (LEAGUE_GetSlotPlayerId(team, slot) % 97 > previous) {
                    EXPECT_NE(std::find(first, first + 10, c), first + 10) << team << " " << slot;
                }
            }
    }

    // Three chosen by hand, one of them a candidate: five random ones join, none repeating
    // another random pick; a random pick may be one chosen by hand.
    for (uint32_t seed = 1; seed <= 40; seed++) {
        randseed(seed);
        FEDERBY_ClearSetup();
        setup().format = 0;
        const uint32_t c0 = FEDERBY_state.candidates[0];
        FEDERBY_AddChosenBatter(int(c0 >> 16), int(c0 & 0xFFFF));
        FEDERBY_AddChosenBatter(30, 1);
        FEDERBY_AddChosenBatter(31, 2);
        FEDERBY_RemoveChosenBatter(1); // a gap in the middle
        FEDERBY_AddChosenBatter(30, 1);
        std::vector<int> shownTeams;
        static std::vector<int> *sink;
        sink = &shownTeams;
        FEDERBY_RandomFill([](int team, int) { sink->push_back(team); });
        ASSERT_EQ(setup().count, 8);
        ASSERT_EQ(shownTeams.size(), 25u) << "five frames for each of five batters";
        for (size_t f = 0; f < shownTeams.size(); f++)
            if (f % 5) {
                EXPECT_NE(shownTeams[f], shownTeams[f - 1]) << "frame " << f;
            }
        std::set<uint32_t> random;
        for (int e = 3; e < 8; e++) {
            EXPECT_EQ(setup().bracket[e], 1);
            EXPECT_EQ(setup().controller[e], -1);
            EXPECT_EQ(FEDERBY_state.used[e], 1);
            random.insert(uint32_t(setup().team[e]) << 16 | setup().slot[e]);
            EXPECT_EQ(setup().team[e], shownTeams[size_t(e - 3) * 5 + 4]) << "the fifth frame's";
        }
        EXPECT_EQ(random.size(), 5u) << "seed " << seed;
    }
}

TEST_F(HrdSim, ControllersDefaultsAndCodes) {
    DERBY_Record r{};
    for (int e = 0; e < 8; e++) r.controller[e] = -1;
    r.bracket[1] = r.bracket[4] = r.bracket[6] = 1;
    r.slot[1] = 11;
    r.slot[4] = 14;
    r.slot[6] = 16;
    r.controller[6] = 2;
    r.format = 1;
    FEDERBY_CompactEntries(&r);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.slot[0], 11);
    EXPECT_EQ(r.slot[1], 14);
    EXPECT_EQ(r.slot[2], 16);
    EXPECT_EQ(r.controller[2], 2);
    EXPECT_EQ(r.bracket[3], 0);
    EXPECT_EQ(FEDERBY_AllComputer(r), 0);

    DERBY_Record t = r;
    FEDERBY_DefaultControllers(&r, 1); // regular: every batter without one
    EXPECT_EQ(r.controller[0], 1);
    EXPECT_EQ(r.controller[1], 1);
    EXPECT_EQ(r.controller[2], 2);
    EXPECT_EQ(r.controller[3], -1);
    t.format = 0; // tournament: entry 0 alone
    FEDERBY_DefaultControllers(&t, 0);
    EXPECT_EQ(t.controller[0], 0);
    EXPECT_EQ(t.controller[1], -1);
    DERBY_Record none = t;
    none.controller[0] = -1;
    FEDERBY_DefaultControllers(&none, FEDERBY_NONE);
    none.controller[2] = -1;
    EXPECT_EQ(FEDERBY_AllComputer(none), 1);

    // A code from controller slots 4..7 cannot be held by the record.
    struct Case {
        int controller, taken;
    } cases[] = {{0, 1}, {3, 1}, {4, 0}, {7, 0}, {-1, 0}};
    for (const Case &c : cases) {
        DERBY_Record x = none;
        EXPECT_EQ(FEDERBY_TakeController(&x, 1, c.controller), c.taken) << c.controller;
        EXPECT_EQ(x.controller[1], c.taken ? c.controller : -1);
    }
    DERBY_Record y = none;
    y.controller[1] = 2;
    EXPECT_EQ(FEDERBY_TakeController(&y, 1, 0), 0) << "a batter keeps his controller";
}

// Each match's line: home runs, longest, streak, total by bracket position.
class Tournament : public HrdSim {
  protected:
    void SetUp() override {
        HrdSim::SetUp();
        build();
        DERBY_Record &d = setup();
        FEDERBY_ClearSetup();
        d.format = 0;
        d.turnLength = 5;
        for (int k = 0; k < 8; k++) FEDERBY_AddChosenBatter(2 + k, 0);
        FEDERBY_ResetBracket(&d);
    }
    // Plays the next match with these lines for the batters in entries 0 and 1; answers
    // the winner's team.
    int play(const FEDERBY_Line &left, const FEDERBY_Line &right) {
        DERBY_Record &d = setup();
        d.count = 2;
        ROSTER_derbyRecord = d;
        const FEDERBY_Line lines[2] = {left, right};
        for (int e = 0; e < 2; e++) {
            DERBY_state.homeRuns[e] = uint16_t(lines[e].homeRuns);
            DERBY_state.longest[e] = uint16_t(lines[e].longest);
            DERBY_state.bestStreak[e] = uint16_t(lines[e].streak);
            DERBY_state.total[e] = uint32_t(lines[e].total);
        }
        const int w = FEDERBY_RecordMatch();
        // Back to the match screen: the set-up takes the game record and the next match.
        FEDERBY_TakeFromGame(&d, ROSTER_derbyRecord, 0, 1);
        const int team = d.team[w];
        FEDERBY_PrepareNextMatch(&d);
        return team;
    }
};

TEST_F(Tournament, BracketFromTheFirstMatchToTheChampion) {
    // Quarter-finals: positions (0,1), (2,3), (4,5), (6,7); teams 2..9 by position.
    const FEDERBY_Line big{5, 420, 3, 2000}, small{2, 400, 1, 800};
    EXPECT_EQ(play(big, small), 2);
    EXPECT_EQ(play(small, big), 5);
    FEDERBY_Bracket b;
    FEDERBY_EvaluateBracket(FEDERBY_state.standings, &b);
    EXPECT_EQ(FEDERBY_state.standings.team[b.quarter[0]], 2);
    EXPECT_EQ(FEDERBY_state.standings.team[b.quarter[1]], 5);
    EXPECT_EQ(b.quarter[2], FEDERBY_NONE);
    EXPECT_EQ(b.semi[0], FEDERBY_NONE) << "no semi-final before every quarter-final";
    // The next match is the third quarter-final, brought into entries 0 and 1.
    EXPECT_EQ(setup().team[0], 6);
    EXPECT_EQ(setup().team[1], 7);
    EXPECT_EQ(play(big, small), 6);
    // Equal home runs, longest and streak: the name that sorts first ("F..." by id).
    char a[LEAGUE_NAMESIZE], c[LEAGUE_NAMESIZE];
    LEAGUE_GetSlotPlayerName(8, 0, a);
    LEAGUE_GetSlotPlayerName(9, 0, c);
    const FEDERBY_Line tie{3, 410, 2, 1200}, tie2{3, 410, 2, 1300};
    EXPECT_EQ(play(tie, tie2), std::strcmp(a, c) <= 0 ? 8 : 9);
    // Semi-finals: winners of the first two, then of the last two.
    EXPECT_EQ(setup().team[0], 2);
    EXPECT_EQ(setup().team[1], 5);
    EXPECT_EQ(play(small, big), 5);
    EXPECT_EQ(play(big, small), 6);
    FEDERBY_EvaluateBracket(FEDERBY_state.standings, &b);
    EXPECT_EQ(b.champion, FEDERBY_NONE);
    // The final.
    const FEDERBY_Line best{9, 470, 6, 3900};
    EXPECT_EQ(play(small, best), 6);
    FEDERBY_EvaluateBracket(FEDERBY_state.standings, &b);
    ASSERT_NE(b.champion, FEDERBY_NONE);
    EXPECT_EQ(FEDERBY_state.standings.team[b.champion], 6);
    int x, y;
    EXPECT_EQ(FEDERBY_NextMatch(FEDERBY_state.standings, &x, &y), 0);
    // Round values: the champion won three, each of the eight appears once.
    const DERBY_Record &s = FEDERBY_state.standings;
    std::set<int> positions;
    for (int e = 0; e < 8; e++) positions.insert(s.bracket[e] >> 4);
    EXPECT_EQ(positions.size(), 8u);
    EXPECT_EQ(s.bracket[b.champion] & 15, 4);
    // Best lines: the champion's best is his final's line, the first loser's his only one.
    EXPECT_FALSE(FEDERBY_LineBeats(best, FEDERBY_BestLine(s, b.champion)));
    EXPECT_FALSE(FEDERBY_LineBeats(FEDERBY_BestLine(s, b.champion), best));
    for (int e = 0; e < 8; e++)
        if (s.team[e] == 3) {
            EXPECT_EQ(FEDERBY_BestLine(s, e).homeRuns, small.homeRuns);
        }
}

TEST(FederbyResults, OrderAndAverage) {
    const FEDERBY_Line lines[6] = {{2, 400, 1, 800}, {5, 380, 2, 1900}, {5, 410, 1, 2000},
                                   {5, 410, 3, 2050}, {0, 120, 0, 0},   {2, 400, 1, 820}};
    int order[6];
    FEDERBY_ResultsOrder(lines, 6, order);
    const int want[6] = {3, 2, 1, 0, 5, 4}; // equal lines keep their order
    for (int i = 0; i < 6; i++) EXPECT_EQ(order[i], want[i]) << "place " << i;
    EXPECT_EQ(FEDERBY_Average(lines[1]), 380);
    EXPECT_EQ(FEDERBY_Average(lines[4]), 0) << "no home run: his total, 0";
    EXPECT_TRUE(FEDERBY_LineBeats({1, 0, 0, 0}, {0, 999, 9, 9999}));
    EXPECT_TRUE(FEDERBY_LineBeats({1, 5, 0, 1}, {1, 5, 0, 0}));
    EXPECT_FALSE(FEDERBY_LineBeats({1, 5, 0, 1}, {1, 5, 0, 1})) << "equal lines do not replace";
}

TEST_F(HrdSim, DamagedStoredRecordIsRepaired) {
    build();
    auto tournament = [] {
        DERBY_Record r{};
        r.turnLength = 5;
        r.format = 0;
        r.count = 2;
        for (int e = 0; e < 8; e++) {
            r.team[e] = uint8_t(e + 1);
            r.slot[e] = 3;
            r.controller[e] = -1;
            r.bracket[e] = uint8_t(e << 4 | 1);
            r.bestHomeRuns[e] = uint8_t(e);
        }
        return r;
    };
    const DERBY_Record good = tournament();
    DERBY_Record r = good;
    EXPECT_EQ(FEDERBY_RepairRecord(&r), 0);
    EXPECT_EQ(std::memcmp(&r, &good, sizeof r), 0) << "a sound record is used as it stands";

    struct Case {
        const char *what;
        void (*spoil)(DERBY_Record &);
        int kept;
    } cases[] = {
        {"a count above 8", [](DERBY_Record &x) { x.count = 12; }, 8},
        {"no such team", [](DERBY_Record &x) { x.team[3] = 200; }, 7},
        {"no such slot", [](DERBY_Record &x) { x.slot[5] = 60; }, 7},
        {"a position held twice", [](DERBY_Record &x) { x.bracket[6] = 0x21; }, 8},
        {"a controller of no slot", [](DERBY_Record &x) { x.controller[2] = 9; }, 8},
    };
    for (const Case &c : cases) {
        r = good;
        c.spoil(r);
        EXPECT_EQ(FEDERBY_RepairRecord(&r), 1) << c.what;
        EXPECT_LE(r.count, 8) << c.what;
        std::set<int> positions;
        int used = 0;
        for (int e = 0; e < 8; e++) {
            EXPECT_GE(r.controller[e], -1) << c.what;
            EXPECT_LE(r.controller[e], 3) << c.what;
            if (!(r.bracket[e] & 15)) continue;
            used++;
            positions.insert(r.bracket[e] >> 4);
            EXPECT_GE(LEAGUE_GetSlotPlayerId(r.team[e], r.slot[e]), 0) << c.what;
        }
        EXPECT_EQ(used, c.kept) << c.what;
        EXPECT_EQ(int(positions.size()), used) << c.what;
        // A bracket that can be played on: a first match exists, inside the used entries.
        int a, b;
        ASSERT_EQ(FEDERBY_NextMatch(r, &a, &b), 1) << c.what;
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        EXPECT_LT(std::max(a, b), used) << c.what;
    }
}

// After a load or a derby save the bracket is the league's, not the one in memory; any
// other visit stores the one in memory for a save to carry.
TEST_F(Tournament, TheBracketComesFromTheLeagueAfterALoadOrADerbySave) {
    play({3, 400, 1, 1000}, {1, 390, 1, 390});
    const DERBY_Record played = FEDERBY_state.standings;
    FEDERBY_StandingsEntry(42);
    for (int before : {8, 13}) {
        DERBY_Record stored = played;
        stored.team[5] = 29;
        LEAGUE_StoreDerbyState(&stored);
        FEDERBY_state.standings = played;
        FEDERBY_StandingsEntry(before);
        EXPECT_EQ(std::memcmp(&FEDERBY_state.standings, &stored, sizeof stored), 0) << before;
        EXPECT_EQ(std::memcmp(&ROSTER_derbyRecord, &stored, sizeof stored), 0) << before;
    }
    FEDERBY_state.standings = played;
    FEDERBY_StandingsEntry(43);
    DERBY_Record back{};
    LEAGUE_CopyDerbyState(&back);
    EXPECT_EQ(std::memcmp(&back, &played, sizeof back), 0);
    // A damaged stored record is repaired before it is shown.
    DERBY_Record bad = played;
    bad.count = 40;
    bad.team[0] = 99;
    LEAGUE_StoreDerbyState(&bad);
    FEDERBY_StandingsEntry(13);
    EXPECT_LE(FEDERBY_state.standings.count, 8);
    EXPECT_NE(FEDERBY_state.standings.team[0], 99);
}

TEST_F(Tournament, ByesOfARepairedBracketStillReachAChampion) {
    DERBY_Record &d = setup();
    d.team[2] = 250; // a batter who cannot be found
    ASSERT_EQ(FEDERBY_RepairRecord(&d), 1);
    int matches = 0;
    while (FEDERBY_PrepareNextMatch(&d) && matches < 10) {
        play({3, 400, 1, 1000}, {1, 390, 1, 390});
        matches++;
    }
    EXPECT_EQ(matches, 6) << "seven batters, one bye";
    FEDERBY_Bracket b;
    FEDERBY_EvaluateBracket(FEDERBY_state.standings, &b);
    EXPECT_NE(b.champion, FEDERBY_NONE);
}

TEST_F(HrdSim, AfterGameEntryAndTheTopTenFile) {
    build();
    // A derby of three: 0 and 3 home runs enter, in their order; none of 0 enters.
    DERBY_Record &g = ROSTER_derbyRecord;
    g.count = 3;
    for (int h = 0; h < 3; h++) {
        g.team[h] = uint8_t(4 + h);
        g.slot[h] = 1;
    }
    const uint16_t homers[3] = {4, 0, 170};
    const uint32_t totals[3] = {1500, 0, 70000}; // only the low 16 bits are kept
    for (int h = 0; h < 3; h++) {
        DERBY_state.homeRuns[h] = homers[h];
        DERBY_state.longest[h] = uint16_t(400 + h);
        DERBY_state.bestStreak[h] = 2;
        DERBY_state.total[h] = totals[h];
    }
    FE_settings.byte(FE_GAMEMODE) = 5; // the after-game step of a derby
    EXPECT_EQ(FE_AfterGameStep(), 0);
    LEAGUE_DerbyRank r;
    LEAGUE_GetDerbyTopTenEntry(0, &r);
    EXPECT_EQ(r.team, 6);
    EXPECT_EQ(r.first, 170);
    EXPECT_EQ(r.fourth, uint16_t(70000));
    LEAGUE_GetDerbyTopTenEntry(1, &r);
    EXPECT_EQ(r.team, 4);
    EXPECT_EQ(r.fourth, 1500);
    LEAGUE_GetDerbyTopTenEntry(2, &r);
    EXPECT_EQ(r.team, 255) << "no home run, no entry";

    // Written whole, entry 9 the best, and read back by a fresh league.
    ASSERT_EQ(FEDERBY_WriteTopTen(), 1);
    const auto bytes = qvtest::readfile(dir / LEAGUE_TOPTENFILE);
    ASSERT_EQ(bytes.size(), 100u);
    auto field = [&](int entry, int f) {
        return int16_t(uint16_t(uint8_t(bytes[size_t(entry * 10 + f * 2)]) |
                                uint8_t(bytes[size_t(entry * 10 + f * 2 + 1)]) << 8));
    };
    EXPECT_EQ(field(9, 0), LEAGUE_GetSlotPlayerId(6, 1));
    EXPECT_EQ(field(9, 2), 170);
    EXPECT_EQ(field(8, 1), 400);
    EXPECT_EQ(field(0, 0), -1);
    LEAGUE_Init();
    LEAGUE_GetDerbyTopTenEntry(0, &r);
    EXPECT_EQ(r.team, 6);
    EXPECT_EQ(r.first, 170);

    // A failed write says so and keeps the file and the table as they were.
    DERBY_state.homeRuns[1] = 200;
    DERBY_EnterTopTen();
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_WRITTEN ? 1 : 0; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(FEDERBY_WriteTopTen(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("topten.bin"), std::string::npos) << said;
    EXPECT_EQ(qvtest::readfile(dir / LEAGUE_TOPTENFILE), bytes);
    LEAGUE_GetDerbyTopTenEntry(0, &r);
    EXPECT_EQ(r.first, 200) << "the table in memory keeps the new entry";
}

// A top ten that is there but cannot be read when the league is built is not taken for a
// missing one: the league says so, and the derby's top ten is never written over it.
TEST_F(HrdSim, ATopTenThatCannotBeReadIsNeverWrittenOver) {
    build();
    DERBY_Record &g = ROSTER_derbyRecord;
    g.count = 1;
    g.team[0] = 5;
    g.slot[0] = 2;
    DERBY_state.homeRuns[0] = 3;
    DERBY_state.longest[0] = 410;
    DERBY_state.bestStreak[0] = 2;
    DERBY_state.total[0] = 1200;
    DERBY_EnterTopTen();
    ASSERT_EQ(FEDERBY_WriteTopTen(), 1);
    const std::string path = (dir / LEAGUE_TOPTENFILE).string();
    const std::string kept = qvtest::readfile(path);

    qvtest::HeldFile held(path);
    ASSERT_TRUE(held.held());
    PLAYERDB_Free();
    testing::internal::CaptureStderr();
    build();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path + ": it cannot be read"), std::string::npos) << said;
    EXPECT_EQ(LEAGUE_HasDerbyTopTen(), 0) << "the top ten starts empty";
    // A derby played to the end of its top ten.
    DERBY_state.homeRuns[0] = 5;
    DERBY_EnterTopTen();
    testing::internal::CaptureStderr();
    EXPECT_EQ(FEDERBY_WriteTopTen(), 0);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path + " could not be read and is left as it is"), std::string::npos)
        << said;
    held.release();
    EXPECT_EQ(qvtest::readfile(path), kept);
}

} // namespace
