// The playoff record on a league made to order: series formats played through to the
// champion, cleared games of decided series, the calendar days and series state of a game,
// the series MVP's points, seeds from a finished season, and record contents out of range.
#include "../league/leaguefixture.h"
#include "fe.h"
#include "feawards.h"
#include "feflow.h"
#include "feplayoff.h"
#include "feseason.h"
#include "gameblock.h"
#include "matchsetup.h"
#include "playoff.h"
#include "season.h"
#include "stats.h"

#include <string>
#include <vector>

namespace {

constexpr int teams[8] = {0, 4, 9, 14, 19, 25, 3, 22};

class Playoff : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        SEASON_report = [](const char *m) { reports.push_back(m); };
        reports.clear();
        FE_settings.byte(FE_LEAGUEMODE) = 2;
        FE_settings.byte(FE_GAMEMODE) = 2;
        r = PLAYOFF_GetRecord();
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override {
        SEASON_report = nullptr;
        League::TearDown();
    }
    // A fresh bracket of the given format with the eight teams seeded in order.
    void bracket(int format) {
        PLAYOFF_ResetRecord(r);
        PLAYOFF_SetField(r, PLAYOFF_W_FORMATSHIFT, 3, format);
        PLAYOFF_SelectSeriesFormat(r);
        for (int s = 0; s < 8; s++) r->seeds[s] = int8_t(teams[s]);
        for (int t = 0; t < 30; t++) r->user[t] = 0;
        for (int m = 0; m < 4; m++)
            for (int g = 0; g < PLAYOFF_gamesPerSeries[format][0]; g++)
                PLAYOFF_SetTeams(r->slots[m * PLAYOFF_gamesPerSeries[format][0] + g], teams[2 * m],
                                 teams[2 * m + 1]);
    }
    // Plays a slot with team A's and team B's runs; the recorder's answer.
    int play(int slot, int runsA, int runsB) {
        EXPECT_EQ(PLAYOFF_StartGame(r, slot), 1) << "slot " << slot;
        const bool homeB = PLAYOFF_IsHomeB(PLAYOFF_Round(r), slot) != 0;
        GAME_score[0] = uint8_t(homeB ? runsB : runsA);
        GAME_score[4] = uint8_t(homeB ? runsA : runsB);
        return PLAYOFF_RecordGameResult(r);
    }
    // The slot of game g of series s in the current round.
    int slot(int s, int g) const {
        const int round = PLAYOFF_Round(r);
        return PLAYOFF_firstSlot[PLAYOFF_format][round] +
               s * PLAYOFF_gamesPerSeries[PLAYOFF_format][round] + g;
    }
    static inline std::vector<std::string> reports;
    PLAYOFF_Record *r = nullptr;
};

TEST(PlayoffFields, SignedTeamsAndPlayerFieldsKeepTheirNeighbours) {
    PLAYOFF_Slot s{0xFFFFFFFFu, 0};
    PLAYOFF_SetTeams(s, -1, 29);
    EXPECT_EQ(PLAYOFF_TeamA(s), -1);
    EXPECT_EQ(PLAYOFF_TeamB(s), 29);
    EXPECT_EQ(s.word0 & ~0xFFFu, 0xFFFFF000u) << "the other bits stay";

    PLAYOFF_PlayerRecord p{};
    std::memset(p.bytes, 0, sizeof p.bytes);
    p.bytes[5] = 0xE0;  // the batting word's reserved bits 29-31
    p.bytes[10] = 0x80; // the earned-run byte's reserved bit
    PLAYOFF_AddPlayerField(p, PLAYOFF_P_HITS, 5);
    PLAYOFF_AddPlayerField(p, PLAYOFF_P_RBI, 300); // 8 bits: held at 255
    PLAYOFF_AddPlayerField(p, PLAYOFF_P_EARNEDRUNS, 3);
    PLAYOFF_AddPlayerField(p, PLAYOFF_P_POINTS, 70000);
    EXPECT_EQ(PLAYOFF_GetPlayerField(p, PLAYOFF_P_HITS), 5);
    EXPECT_EQ(PLAYOFF_GetPlayerField(p, PLAYOFF_P_RBI), 255);
    EXPECT_EQ(PLAYOFF_GetPlayerField(p, PLAYOFF_P_ATBATS), 0);
    EXPECT_EQ(PLAYOFF_GetPlayerField(p, PLAYOFF_P_EARNEDRUNS), 3);
    EXPECT_EQ(PLAYOFF_GetPlayerField(p, PLAYOFF_P_POINTS), 65535);
    EXPECT_EQ(p.bytes[5] & 0xE0, 0xE0);
    EXPECT_EQ(p.bytes[10] & 0x80, 0x80);
}

TEST(PlayoffFields, HomePatternsByFormatAndRound) {
    const struct {
        int format, round;
        std::vector<int> homeB; // by game number from the round's first slot
    } cases[] = {
        {0, 0, {0, 0, 0, 0}},
        {1, 2, {0, 1, 0}},
        {2, 1, {0, 1, 0, 0, 1, 0}},
        {2, 2, {0, 0, 1, 1, 0}},
        {3, 0, {0, 0, 1, 1, 0, 0, 0, 1, 1, 0}},
        {3, 1, {0, 0, 1, 1, 1, 0, 0}},
    };
    PLAYOFF_Record rec{};
    for (const auto &c : cases) {
        PLAYOFF_SetField(&rec, PLAYOFF_W_FORMATSHIFT, 3, c.format);
        PLAYOFF_SelectSeriesFormat(&rec);
        for (size_t g = 0; g < c.homeB.size(); g++)
            EXPECT_EQ(PLAYOFF_IsHomeB(c.round, PLAYOFF_firstSlot[c.format][c.round] + int(g)),
                      c.homeB[g])
                << "format " << c.format << " round " << c.round << " game " << g;
    }
}

TEST_F(Playoff, ResetLeavesAnEmptyNineInningBracket) {
    std::memset(r, 0x5A, sizeof *r);
    PLAYOFF_ResetRecord(r);
    EXPECT_EQ(PLAYOFF_FormatField(r), 3);
    EXPECT_EQ(PLAYOFF_format, 3);
    EXPECT_EQ((r->settings >> PLAYOFF_W_INNINGSSHIFT) & 15, 4u);
    EXPECT_EQ(PLAYOFF_Round(r), 0);
    EXPECT_TRUE(r->settings & PLAYOFF_W_CREDITED);
    for (const PLAYOFF_Slot &s : r->slots) {
        EXPECT_EQ(PLAYOFF_TeamA(s), -1);
        EXPECT_EQ(PLAYOFF_TeamB(s), -1);
        EXPECT_FALSE(PLAYOFF_Played(s));
    }
    for (int8_t s : r->seeds) EXPECT_EQ(s, -1);
    for (int8_t u : r->user) EXPECT_EQ(u, -1);
    EXPECT_EQ(PLAYOFF_GetPlayerField(r->players[199], PLAYOFF_P_POINTS), 0);
}

// Format 0: every series is one game; the fourth first-round game fills round 1 at once, and
// seven games make a champion.
TEST_F(Playoff, OneGameSeriesDecideAtOnce) {
    bracket(0);
    // Team A wins series 0 and 2, team B series 1 and 3.
    EXPECT_EQ(play(0, 5, 2), 0);
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[4]), teams[0]) << "the winner goes on at once";
    EXPECT_EQ(play(1, 1, 4), 0);
    EXPECT_EQ(play(2, 3, 0), 0);
    EXPECT_EQ(PLAYOFF_CurrentGameNumber(r), 0);
    EXPECT_EQ(play(3, 2, 2), 1) << "equal runs go to team B";
    EXPECT_EQ(PLAYOFF_Round(r), 1);
    const int next[2][2] = {{teams[0], teams[3]}, {teams[4], teams[7]}};
    for (int t = 0; t < 2; t++) {
        const PLAYOFF_Slot &s = r->slots[4 + t];
        EXPECT_EQ(PLAYOFF_TeamA(s), next[t][0]);
        EXPECT_EQ(PLAYOFF_TeamB(s), next[t][1]);
        EXPECT_TRUE(s.word0 & PLAYOFF_S_SIMULATE);
        EXPECT_EQ((s.word0 & PLAYOFF_S_LEAGUE) != 0, t == 1);
        EXPECT_FALSE(PLAYOFF_Played(s));
    }
    EXPECT_EQ(play(4, 0, 1), 0);
    EXPECT_EQ(play(5, 6, 5), 1);
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[6]), teams[3]);
    EXPECT_EQ(PLAYOFF_TeamB(r->slots[6]), teams[4]);
    EXPECT_EQ(play(6, 2, 7), 2);
    EXPECT_EQ(PLAYOFF_Round(r), 3);
    EXPECT_EQ(r->champion, teams[4]);
    // Seed 3 (team A of series 1 lost; it is team B there): one win over one loss.
    const PLAYOFF_TeamRecord &t3 = r->teams[3];
    EXPECT_EQ(std::vector<int>({t3.wins, t3.losses, t3.games, t3.runsScored, t3.runsAllowed}),
              std::vector<int>({2, 1, 3, 4 + 1 + 2, 1 + 0 + 7}));
    EXPECT_TRUE(reports.empty());
}

// 5-7-7: a first-round series won 3-0 clears its games 4 and 5, which then never come up.
TEST_F(Playoff, ASweepClearsTheSeriesRemainingGames) {
    bracket(3);
    // Series 0 goes 3-0 to team A; the others go 1-2 for team B.
    for (int g = 0; g < 3; g++)
        for (int s = 0; s < 4; s++) {
            const bool aWins = s == 0 || g == 0;
            EXPECT_EQ(play(slot(s, g), aWins ? 4 : 1, aWins ? 2 : 3), 0);
        }
    for (int g = 3; g < 5; g++) {
        const PLAYOFF_Slot &s = r->slots[slot(0, g)];
        EXPECT_EQ(PLAYOFF_TeamA(s), -1) << g;
        EXPECT_EQ(PLAYOFF_TeamB(s), -1) << g;
        EXPECT_EQ(s.word0 & ~0xFFFu, 0u) << g;
    }
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[20]), teams[0]);
    EXPECT_EQ(PLAYOFF_TeamB(r->slots[20]), -1);
    EXPECT_EQ(PLAYOFF_CurrentGameNumber(r), 3) << "the others still play game 4";
    // Series 1..3 finish 3-1 for team B; the round ends with the last of them.
    EXPECT_EQ(play(slot(1, 3), 0, 1), 0);
    EXPECT_EQ(play(slot(2, 3), 0, 1), 0);
    EXPECT_EQ(play(slot(3, 3), 0, 1), 1);
    EXPECT_EQ(PLAYOFF_Round(r), 1);
    for (int g = 0; g < 7; g++) {
        EXPECT_EQ(PLAYOFF_TeamA(r->slots[20 + g]), teams[0]);
        EXPECT_EQ(PLAYOFF_TeamB(r->slots[20 + g]), teams[3]);
    }
    EXPECT_TRUE(reports.empty());
}

// 1-1-3: the final takes two wins of three.
TEST_F(Playoff, TheThreeGameFinalNeedsTwoWins) {
    bracket(1);
    for (int s = 0; s < 4; s++) play(s, 1, 0);
    play(4, 1, 0);
    EXPECT_EQ(play(5, 1, 0), 1);
    EXPECT_EQ(PLAYOFF_Round(r), 2);
    EXPECT_EQ(play(6, 3, 2), 0);
    EXPECT_EQ(PLAYOFF_CurrentGameNumber(r), 1);
    EXPECT_EQ(play(7, 0, 2), 0);
    EXPECT_EQ(play(8, 9, 8), 2);
    EXPECT_EQ(r->champion, teams[0]);
    EXPECT_EQ(PLAYOFF_Round(r), 3);
}

// The calendar day of each game, and which side takes the series with a win.
TEST_F(Playoff, PlayoffDaysAndSeriesState) {
    const struct {
        int format, round;
        std::vector<int> days; // by game number
    } cases[] = {
        {2, 0, {73, 74, 75}},
        {2, 2, {73 + 4 + 4, 73 + 4 + 4 + 1, 73 + 8 + 3, 73 + 8 + 4, 73 + 8 + 5}},
        {3, 0, {73, 74, 76, 77, 78}},
        {3, 1, {80, 81, 83, 84, 85, 87, 88}},
        {3, 2, {90, 91, 93, 94, 95, 97, 98}},
    };
    for (const auto &c : cases) {
        bracket(c.format);
        PLAYOFF_SetField(r, PLAYOFF_W_ROUNDSHIFT, 2, c.round);
        const int first = PLAYOFF_firstSlot[c.format][c.round];
        for (size_t g = 0; g < c.days.size(); g++) {
            PLAYOFF_SetTeams(r->slots[first + int(g)], teams[0], teams[1]);
            ASSERT_EQ(PLAYOFF_StartGame(r, first + int(g)), 1);
            EXPECT_EQ(PLAYOFF_Day(r), c.days[g])
                << "format " << c.format << " round " << c.round << " game " << g;
            EXPECT_EQ(PLAYOFF_GameField(r), int(g));
            EXPECT_EQ(r->currentSlot, first + int(g));
        }
    }
    // 3-3-5, round 0: team A up 1-0 plays game 2 away (team B hosts) and clinches with a win.
    bracket(2);
    play(0, 3, 1);
    ASSERT_EQ(PLAYOFF_StartGame(r, 1), 1);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], teams[1]);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], teams[0]);
    EXPECT_EQ(r->settings & (PLAYOFF_W_HOMECLINCH | PLAYOFF_W_AWAYCLINCH), PLAYOFF_W_AWAYCLINCH);
    EXPECT_EQ(SEASON_GetToday(), 200 + 74);
}

TEST_F(Playoff, TheSlotKeepsRunsByTeamAndBothPitchers) {
    bracket(2);
    play(0, 3, 1);
    ASSERT_EQ(PLAYOFF_StartGame(r, 1), 1); // team B hosts game 2
    GAME_score[0] = 6;                      // team B at home
    GAME_score[4] = 2;
    GAME_state[ROSTER_GS_RECORD + 0] = 20; // the home side's winning pitcher
    GAME_state[ROSTER_GS_RECORD + 3] = 21; // the visitors' losing pitcher
    EXPECT_EQ(PLAYOFF_RecordGameResult(r), 0);
    const PLAYOFF_Slot &s = r->slots[1];
    EXPECT_EQ(PLAYOFF_RunsA(s), 2);
    EXPECT_EQ(PLAYOFF_RunsB(s), 6);
    EXPECT_EQ(int(s.word1 & 0x3FF), LEAGUE_GetSlotPlayerId(teams[1], 20));
    EXPECT_EQ(int((s.word1 >> 10) & 0x3FF), LEAGUE_GetSlotPlayerId(teams[0], 21));
    int a, b;
    PLAYOFF_SeriesWins(r, 0, 0, &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(r->teams[1].runsScored, 1 + 6);
}

// Game statistics for the MVP: a batter's home runs and a pitcher's strikeouts on a side.
void homeruns(int side, int slot, int n) {
    STATS_SetBatterField(STATS_gameBatting[side][slot].period[STATS_THISGAME], STATS_HOMERUNS, n,
                         0);
}

TEST_F(Playoff, FinalPointsAreCreditedOnceWhicheverComesFirst) {
    bracket(0);
    for (int s = 0; s < 6; s++) play(s, 1, 0);
    ASSERT_EQ(PLAYOFF_Round(r), 2);
    ASSERT_EQ(PLAYOFF_StartGame(r, 6), 1);
    homeruns(1, 4, 2); // the visitors' slot 4: 16 points
    homeruns(0, 2, 1); // the home side's slot 2: 8 points
    GAME_score[0] = 1;
    GAME_score[4] = 2;
    EXPECT_EQ(PLAYOFF_RecordGameResult(r), 2);
    const int visitorSeed = PLAYOFF_SeedOf(r, GAME_state[GAME_HOMETEAM + 1]);
    EXPECT_EQ(PLAYOFF_GetPlayerField(r->players[visitorSeed * 25 + 4], PLAYOFF_P_POINTS), 16);
    int seed = -1, position = -1, side = -1, rslot = -1;
    for (int twice = 0; twice < 2; twice++) {
        EXPECT_EQ(PLAYOFF_SeriesMVP(&seed, &position, &side, &rslot), 2);
        EXPECT_EQ(PLAYOFF_GetPlayerField(r->players[visitorSeed * 25 + 4], PLAYOFF_P_POINTS), 16);
    }
    EXPECT_EQ(seed, visitorSeed);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(rslot, 4);
    EXPECT_EQ(position, LEAGUE_GetSlotPosition(r->seeds[visitorSeed], 4));
    EXPECT_EQ(PLAYOFF_GetPlayerField(r->players[visitorSeed * 25 + 4], PLAYOFF_P_HOMERUNS), 2);
    // Outside the playoff game mode there is no MVP.
    FE_settings.byte(FE_GAMEMODE) = 1;
    EXPECT_EQ(PLAYOFF_SeriesMVP(nullptr, nullptr, nullptr, nullptr), 0);
}

// The second round's series that ends the round: the round's new records are empty, and the
// deciding game's points are credited to them once, by the awards' call.
TEST_F(Playoff, TheSecondRoundsLastSeriesStillHasAnMVP) {
    bracket(0);
    for (int s = 0; s < 4; s++) play(s, 1, 0);
    EXPECT_EQ(PLAYOFF_SeriesMVP(nullptr, nullptr, nullptr, nullptr), 0) << "round 0 has none";
    play(4, 1, 0);
    ASSERT_EQ(PLAYOFF_StartGame(r, 5), 1);
    homeruns(0, 7, 1);
    GAME_score[0] = 3;
    GAME_score[4] = 0;
    EXPECT_EQ(PLAYOFF_RecordGameResult(r), 1);
    int seed = -1, side = -1, rslot = -1;
    EXPECT_EQ(PLAYOFF_SeriesMVP(&seed, nullptr, &side, &rslot), 1);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(rslot, 7);
    EXPECT_EQ(PLAYOFF_SeriesMVP(&seed, nullptr, &side, &rslot), 1);
    EXPECT_EQ(PLAYOFF_GetPlayerField(r->players[seed * 25 + 7], PLAYOFF_P_POINTS), 8);
}

TEST_F(Playoff, ContentsOutOfRangeRecordNothing) {
    const struct {
        const char *what;
        void (*spoil)(PLAYOFF_Record *);
    } cases[] = {
        {"current slot past the slots", [](PLAYOFF_Record *p) { p->currentSlot = 60; }},
        {"current slot negative", [](PLAYOFF_Record *p) { p->currentSlot = -3; }},
        {"slot of another round", [](PLAYOFF_Record *p) { p->currentSlot = 25; }},
        {"playoffs over", [](PLAYOFF_Record *p) { PLAYOFF_SetField(p, 11, 2, 3); }},
        {"team without a seed", [](PLAYOFF_Record *p) { p->seeds[0] = 29; }},
        {"seed outside the league", [](PLAYOFF_Record *p) { p->seeds[1] = 40; }},
        {"slot without teams", [](PLAYOFF_Record *p) { PLAYOFF_SetTeams(p->slots[0], -1, -1); }},
    };
    bracket(3);
    ASSERT_EQ(PLAYOFF_StartGame(r, 0), 1);
    GAME_score[0] = 4;
    const std::vector<uint8_t> start(reinterpret_cast<uint8_t *>(r),
                                     reinterpret_cast<uint8_t *>(r) + sizeof *r);
    for (const auto &c : cases) {
        std::memcpy(r, start.data(), start.size());
        c.spoil(r);
        const std::vector<uint8_t> before(reinterpret_cast<uint8_t *>(r),
                                          reinterpret_cast<uint8_t *>(r) + sizeof *r);
        reports.clear();
        EXPECT_EQ(PLAYOFF_RecordGameResult(r), 0) << c.what;
        EXPECT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(std::memcmp(r, before.data(), before.size()), 0) << c.what;
    }
    std::memcpy(r, start.data(), start.size());
    reports.clear();
    EXPECT_EQ(PLAYOFF_StartGame(r, 41), 0);
    EXPECT_EQ(PLAYOFF_StartGame(r, 20), 0) << "a second-round slot in round 0";
    EXPECT_EQ(reports.size(), 2u);
}

// Standings of a finished season: 15 games, five innings, team 6 the user's.
TEST_F(Playoff, SeedsFromAFinishedSeason) {
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    SEASON_ClearRecord();
    SEASON_Record *season = SEASON_GetRecord();
    season->gamesPerTeam = 15;
    season->date = 5u << 13;
    std::memset(season->userTeams, 0xFF, sizeof season->userTeams);
    season->userTeams[0] = 6;
    auto set = [&](int t, int w, int l, int runs = 0, int streak = 0) {
        season->standings[t] = {uint8_t(w), uint8_t(l), uint16_t(runs), 0, uint8_t(w + l),
                                uint8_t(streak)};
    };
    for (int t = 0; t < 30; t++) set(t, 5, 10);
    // Division 0 (0-3): 1 wins, 2 second on 9-6. Division 1 (4-8): user team 6 tied with 5 at
    // 10-5 takes the lead; 5 (more runs) is the runner-up. Division 2 (9-13): 12 wins 11-4.
    set(1, 12, 3);
    set(2, 9, 6);
    set(5, 10, 5, 90);
    set(6, 10, 5, 40);
    set(12, 11, 4);
    // League 1: division 3 (14-18) 15 leads, 16 second on runs, 17 third on streak.
    set(15, 13, 2);
    set(16, 8, 7, 60, 0);
    set(17, 8, 7, 60, 3);
    set(20, 9, 6);
    set(26, 9, 6);
    set(27, 9, 6, 10);
    PLAYOFF_StartFromSeason();
    ASSERT_EQ(r, PLAYOFF_GetRecord());
    // League 0: wild card the best runner-up (5 at 10-5 over 2 at 9-6); seed 1 the best
    // winner outside division 1 (1 at 12-3); then 6 and 12 in division order.
    // League 1: the runner-ups are 17 (8-7, the longer streak), 19 and 26 (9-6): 26 is the
    // wild card, 15 the best winner elsewhere, then 20 and 27.
    EXPECT_EQ(r->seeds[0], 5);
    EXPECT_EQ(r->seeds[1], 1);
    EXPECT_EQ(r->seeds[2], 6);
    EXPECT_EQ(r->seeds[3], 12);
    EXPECT_EQ(r->seeds[5], 15);
    EXPECT_EQ(r->seeds[6], 20);
    EXPECT_EQ(r->seeds[7], 27) << "27 has more runs than 26";
    EXPECT_EQ(r->seeds[4], 26) << "the runner-up of division 5 leads the runner-ups";
    EXPECT_EQ(PLAYOFF_FormatField(r), 0);
    EXPECT_EQ(PLAYOFF_format, 0);
    EXPECT_EQ((r->settings >> PLAYOFF_W_INNINGSSHIFT) & 15, 2u);
    EXPECT_EQ(r->user[6], 1);
    EXPECT_EQ(r->user[0], 0);
    for (int m = 0; m < 4; m++) {
        const PLAYOFF_Slot &s = r->slots[m];
        EXPECT_EQ(PLAYOFF_TeamA(s), r->seeds[2 * m]);
        EXPECT_EQ(PLAYOFF_TeamB(s), r->seeds[2 * m + 1]);
        EXPECT_EQ((s.word0 & PLAYOFF_S_SIMULATE) != 0, m != 1) << "series 1 holds the user's team";
        EXPECT_EQ((s.word0 & PLAYOFF_S_LEAGUE) != 0, m < 2);
    }
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[4]), -1);
}

TEST_F(Playoff, TheSeasonStatisticsStartOverForThePlayoffs) {
    SEASON_ClearRecord();
    STATS_SetBatterField(LEAGUE_db->batting(849), STATS_HOMERUNS, 7, 0);
    STATS_SetPitcherField(LEAGUE_db->pitching(368), STATS_OUTS, 9, STATS_FIRSTPITCHING);
    PLAYOFF_StartFromSeason();
    EXPECT_EQ(STATS_GetBatterStat(LEAGUE_db->batting(849), STATS_HOMERUNS, 0), 0);
    EXPECT_EQ(STATS_GetPitcherStat(LEAGUE_db->pitching(368), STATS_OUTS, STATS_FIRSTPITCHING), 0);
}

// The mode loop's after-game step records the user's playoff game.
TEST_F(Playoff, TheAfterGameStepRecordsThePlayoffGame) {
    bracket(0);
    ASSERT_EQ(PLAYOFF_StartGame(r, 2), 1);
    PLAYOFF_format = 2; // the step selects the record's own format first
    GAME_score[0] = 2;
    GAME_score[4] = 5;
    EXPECT_EQ(FE_AfterGameStep(), 0);
    EXPECT_TRUE(PLAYOFF_Played(r->slots[2]));
    EXPECT_EQ(PLAYOFF_RunsB(r->slots[2]), 5);
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[5]), teams[5]);
}

// The playoff day as the hub shows it: one box per series of the current game number, the
// host first, each team's series wins against the other's.
TEST_F(Playoff, TheHubsPlayoffDay) {
    bracket(2);
    play(0, 3, 1);
    play(3, 1, 0);
    play(7, 0, 2); // series 2's game 2 before its game 1: the day stays on game 1
    PLAYOFF_SetTeams(r->slots[9], teams[6], 40); // a spoiled slot is not shown
    FESEASON_DayView view{};
    FESEASON_BuildDayView(0, &view);
    EXPECT_EQ(view.day, 200);
    ASSERT_EQ(view.gameCount, 3);
    const FESEASON_Box &b = view.boxes[0];
    EXPECT_EQ(std::vector<int>({b.first, b.second, b.played, b.firstRuns, b.secondRuns}),
              std::vector<int>({teams[0], teams[1], 1, 3, 1}));
    EXPECT_EQ(b.slot, 0);
    EXPECT_EQ(view.boxes[2].slot, 6);
    // Game 2: team B hosts, so it is the first team; wins are each team's own first.
    PLAYOFF_SetTeams(r->slots[9], teams[6], teams[7]);
    play(6, 0, 2);
    play(9, 1, 0);
    r->slots[1].word0 |= PLAYOFF_S_SIMULATE;
    FESEASON_BuildDayView(0, &view);
    EXPECT_EQ(view.day, 201);
    ASSERT_EQ(view.gameCount, 4);
    const FESEASON_Box &g2 = view.boxes[0];
    EXPECT_EQ(std::vector<int>({g2.first, g2.second, g2.played, g2.firstWins, g2.firstLosses,
                                g2.secondWins, g2.secondLosses, g2.slot}),
              std::vector<int>({teams[1], teams[0], 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(g2.computer, 1);
    EXPECT_EQ(view.boxes[1].computer, 0);
    EXPECT_EQ(view.boxes[2].played, 1) << "series 2's second game was played first";
}

// The hub's icon hands a playoff game between the user and the computer through its slot's
// simulate bit: a user's game handed to the computer is simulated with the rest of the day,
// each final score held on the screen; handed back, it is set up for the user. A played
// game stays as it is.
TEST_F(Playoff, AHubIconHandsThePlayoffGameToTheComputer) {
    GAME_InstallLinks();
    bracket(2); // three games a series: the day's four games leave the round open
    r->user[teams[0]] = r->user[teams[1]] = 1;
    for (int m = 1; m < 4; m++) r->slots[slot(m, 0)].word0 |= PLAYOFF_S_SIMULATE;
    FESEASON_DayView view{};
    FESEASON_BuildDayView(0, &view);
    ASSERT_EQ(view.gameCount, 4);
    ASSERT_EQ(view.boxes[0].computer, 0);
    EXPECT_EQ(FESEASON_SetBoxComputer(&view, 0, 1, false), 1);
    FESEASON_BuildDayView(0, &view);
    EXPECT_EQ(view.boxes[0].computer, 1);
    EXPECT_EQ(FESEASON_SetBoxComputer(&view, 0, 0, false), 1);
    FESEASON_BuildDayView(0, &view);
    EXPECT_EQ(view.boxes[0].computer, 0) << "and back to the user";
    EXPECT_EQ(FESEASON_SetBoxComputer(&view, 4, 1, false), 0) << "no such box";

    EXPECT_EQ(FESEASON_SetBoxComputer(&view, 0, 1, false), 1);
    FESEASON_simJournal = {};
    EXPECT_EQ(FEPLAYOFF_SimGamesScreen(), 1) << "nothing left for the user";
    EXPECT_EQ(FESEASON_simJournal.userGames, 0);
    EXPECT_EQ(FESEASON_simJournal.simulated, 4);
    EXPECT_EQ(FESEASON_simJournal.finalFrames, 4 * FESEASON_FINALTICKS);
    for (int m = 0; m < 4; m++) EXPECT_TRUE(PLAYOFF_Played(r->slots[slot(m, 0)])) << m;
    FESEASON_BuildDayView(0, &view);
    const uint32_t played = r->slots[slot(0, 0)].word0;
    view.boxes[0] = {};
    view.boxes[0].played = 1;
    view.boxes[0].slot = slot(0, 0);
    view.gameCount = 1;
    EXPECT_EQ(FESEASON_SetBoxComputer(&view, 0, 0, false), 0);
    EXPECT_EQ(r->slots[slot(0, 0)].word0, played);
}

// Seven games of 1-1-1 with a user's team: the computer's games before it are simulated, the
// user's is set up, the rest follow to the champion; each series went to its format.
TEST_F(Playoff, TheSimulatedGamesScreenPlaysTheBracketToItsChampion) {
    GAME_InstallLinks();
    for (const int format : {0, 2}) {
        bracket(format);
        for (int m = 0; m < 4; m++)
            for (int g = 0; g < PLAYOFF_gamesPerSeries[format][0]; g++)
                r->slots[m * PLAYOFF_gamesPerSeries[format][0] + g].word0 |= PLAYOFF_S_SIMULATE;
        if (format == 0) {
            r->user[teams[4]] = 1;
            r->slots[2].word0 &= ~PLAYOFF_S_SIMULATE;
            FESEASON_simJournal = {};
            EXPECT_EQ(FEPLAYOFF_SimGamesScreen(), 0);
            EXPECT_EQ(FESEASON_simJournal.simulated, 2);
            EXPECT_TRUE(PLAYOFF_Played(r->slots[0]) && PLAYOFF_Played(r->slots[1]));
            EXPECT_FALSE(PLAYOFF_Played(r->slots[2]));
            EXPECT_EQ(GAME_state[GAME_HOMETEAM], teams[4]);
            // The user's game as it ends, recorded by the after-game step.
            GAME_score[0] = 4;
            GAME_score[4] = 1;
            EXPECT_EQ(FE_AfterGameStep(), 0);
            EXPECT_TRUE(PLAYOFF_Played(r->slots[2]));
            EXPECT_EQ(PLAYOFF_TeamA(r->slots[5]), teams[4]);
        }
        int calls = 0;
        while (PLAYOFF_Round(r) != 3 && calls < 40) {
            const int round = PLAYOFF_Round(r);
            for (int t = 0; t < PLAYOFF_seriesPerRound[round]; t++)
                for (int g = 0; g < PLAYOFF_gamesPerSeries[format][round]; g++) {
                    PLAYOFF_Slot &s = r->slots[PLAYOFF_firstSlot[format][round] +
                                                t * PLAYOFF_gamesPerSeries[format][round] + g];
                    if (PLAYOFF_TeamA(s) >= 0) s.word0 |= PLAYOFF_S_SIMULATE;
                }
            EXPECT_EQ(FEPLAYOFF_SimGamesScreen(), 1);
            calls++;
        }
        ASSERT_EQ(PLAYOFF_Round(r), 3) << "format " << format;
        int games = 0;
        for (int round = 0; round < 3; round++)
            for (int t = 0; t < PLAYOFF_seriesPerRound[round]; t++) {
                int a, b;
                PLAYOFF_SeriesWins(r, round, t, &a, &b);
                EXPECT_EQ(std::max(a, b), PLAYOFF_winsNeeded[format][round]);
                EXPECT_LT(std::min(a, b), PLAYOFF_winsNeeded[format][round]);
                games += a + b;
            }
        if (format == 0) {
            EXPECT_EQ(games, 7);
        }
        int a, b;
        PLAYOFF_SeriesWins(r, 2, 0, &a, &b);
        const PLAYOFF_Slot &final = r->slots[PLAYOFF_firstSlot[format][2]];
        EXPECT_EQ(r->champion, a > b ? PLAYOFF_TeamA(final) : PLAYOFF_TeamB(final));
        EXPECT_EQ(FE_settings.byte(FE_GAMEMODE), 2);
    }
    EXPECT_TRUE(reports.empty());
}

TEST(PlayoffTeamPick, PreviousAndNextStayInTheLeagueAndSkipHeldTeams) {
    const int32_t teams[8] = {5, 11, 2, 9, 25, 21, 26, 18};
    const struct {
        int slot, team, step, want;
    } cases[] = {
        {0, 5, +1, 6},   {0, 5, -1, 4},   {0, 10, +1, 12}, // 11 is slot 1's
        {3, 13, +1, 0},  {0, 0, -1, 13},  {1, 12, +1, 13}, // wraps inside 0..13
        {4, 25, +1, 27}, {4, 29, +1, 14}, {7, 14, -1, 29}, // 26 is slot 6's; 14..29
        {5, 19, +1, 20}, {2, 6, -1, 4}, // 5 is slot 0's
    };
    for (const auto &c : cases) {
        int32_t t[8];
        std::copy(teams, teams + 8, t);
        t[c.slot] = c.team;
        EXPECT_EQ(FEPLAYOFF_StepTeam(t, c.slot, c.step), c.want)
            << "slot " << c.slot << " from " << c.team << " by " << c.step;
    }
}

TEST_F(Playoff, TheTeamPickWritesTheFirstRound) {
    PLAYOFF_ResetRecord(r);
    PLAYOFF_SetField(r, PLAYOFF_W_FORMATSHIFT, 3, 2);
    const int32_t teams[8] = {5, 11, 2, 9, 25, 21, 26, 18};
    const int32_t user[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    FEPLAYOFF_WriteBracket(teams, user);
    for (int s = 0; s < 8; s++) EXPECT_EQ(r->seeds[s], teams[s]);
    EXPECT_EQ(r->user[9], 1);
    EXPECT_EQ(r->user[2], 0);
    EXPECT_EQ(r->user[0], -1) << "a team outside the bracket stays out";
    for (int k = 0; k < 4; k++)
        for (int g = 0; g < 3; g++) {
            const PLAYOFF_Slot &s = r->slots[3 * k + g];
            EXPECT_EQ(PLAYOFF_TeamA(s), teams[2 * k + 1]);
            EXPECT_EQ(PLAYOFF_TeamB(s), teams[2 * k]);
            EXPECT_EQ((s.word0 & PLAYOFF_S_SIMULATE) != 0, k != 1);
            EXPECT_EQ((s.word0 & PLAYOFF_S_LEAGUE) != 0, k < 2);
        }
    EXPECT_EQ(PLAYOFF_TeamA(r->slots[12]), -1);
}

TEST_F(Playoff, ScheduleSelectsOnlyTheRoundsReached) {
    bracket(0);
    auto selectable = [] {
        std::vector<int> out;
        for (int p = 0; p < 14; p++)
            if (FEPLAYOFF_PositionSelectable(p)) out.push_back(p);
        return out;
    };
    EXPECT_EQ(selectable(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    play(0, 2, 1);
    EXPECT_EQ(FEPLAYOFF_PositionTeam(8), teams[0]);
    EXPECT_EQ(selectable().size(), 8u) << "the second round waits for its round";
    play(1, 2, 1);
    play(2, 2, 1);
    play(3, 2, 1);
    EXPECT_EQ(selectable(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(FEPLAYOFF_PositionTeam(12), -1);
}

TEST_F(Playoff, TheSeriesViewListsItsGamesWithDatesAndStarters) {
    bracket(3);
    int32_t rotation[4] = {-1, -1, -1, -1}, size = 0;
    LEAGUE_ValidateRotation(teams[0]);
    LEAGUE_GetRotation(teams[0], rotation, &size);
    ASSERT_GT(size, 1);
    FEPLAYOFF_SeriesView view{};
    FEPLAYOFF_BuildSeriesView(1, &view);
    ASSERT_EQ(view.count, 5);
    EXPECT_EQ(view.allPlayed, 0);
    // Day 271 of the year is September 29th; two games a day, the first two on one date.
    const int days[5][2] = {{8, 29}, {8, 29}, {8, 30}, {8, 30}, {9, 1}};
    for (int g = 0; g < 5; g++) {
        EXPECT_EQ(view.games[g].month, days[g][0]) << g;
        EXPECT_EQ(view.games[g].dayOfMonth, days[g][1]) << g;
        EXPECT_EQ(view.games[g].pitchers[0], rotation[g % size]) << "game " << g;
    }
    play(0, 4, 3);
    LEAGUE_GetRotation(teams[0], rotation, &size); // the game moved the rotation on
    FEPLAYOFF_BuildSeriesView(0, &view);
    EXPECT_EQ(view.games[0].played, 1);
    EXPECT_EQ(view.games[0].pitchers[0], int(r->slots[0].word1 & 0x3FF)) << "the winner's";
    EXPECT_EQ(view.games[1].pitchers[0], rotation[0]) << "the first game to come";
    EXPECT_EQ(view.games[1].winsA, 1);
    EXPECT_EQ(view.games[1].lossesB, 1);
    // A one-game final shows one box; a position outside the bracket none.
    bracket(0);
    FEPLAYOFF_BuildSeriesView(13, &view);
    EXPECT_EQ(view.count, 1);
    EXPECT_EQ(view.games[0].teamA, -1);
    EXPECT_EQ(view.games[0].month, 9) << "the final's date is in October";
    FEPLAYOFF_BuildSeriesView(14, &view);
    EXPECT_EQ(view.count, 0);
}

TEST(Awards, TheFinalMVPsFigures) {
    const struct {
        bool pitcher;
        int fields[PLAYOFF_P_FIELDS];
        std::vector<std::string> want;
    } cases[] = {
        // points, at-bats, hits, HR, RBI, SB, outs, W, L, SV, K, ER
        {false, {0, 3, 3, 1, 2, 1}, {"1.000", "1", "2", "3", "1", "3"}},
        {false, {0, 7, 2, 0, 0, 0}, {".285", "0", "0", "2", "0", "7"}},
        {false, {0, 0, 0, 0, 0, 0}, {".000", "0", "0", "0", "0", "0"}},
        {true, {0, 0, 0, 0, 0, 0, 21, 1, 0, 0, 9, 2}, {"1", "0", "2.57", "7", "9", "2"}},
        {true, {0, 0, 0, 0, 0, 0, 20, 0, 1, 0, 3, 4}, {"0", "1", "5.40", "6.2", "3", "4"}},
        {true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {"0", "0", "-", "0", "0", "3"}},
    };
    for (const auto &c : cases) {
        PLAYOFF_PlayerRecord p{};
        for (int f = 0; f < PLAYOFF_P_FIELDS; f++) PLAYOFF_AddPlayerField(p, f, c.fields[f]);
        char values[6][16];
        FEAWARD_SeriesValues(p, c.pitcher, values);
        for (size_t i = 0; i < 6; i++) EXPECT_EQ(values[i], c.want[i]) << c.want[0] << " " << i;
    }
}

TEST(Awards, TheArrowsStopAtEachKindsEnds) {
    const struct {
        int kind, page, step, want;
    } cases[] = {{0, 2, -1, 2}, {0, 2, 1, 3}, {0, 5, 1, 5}, {0, 5, -1, 4},
                 {3, 0, -1, 0}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 1, -1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FEAWARD_StepPage(c.kind, c.page, c.step), c.want) << c.kind << "/" << c.page;
}

TEST(PlayoffSchedule, TheStripStopsAtEveryHalfScreen) {
    const int w = 640;
    int offset = 0, stops = 0, alMoved = 0, nlMoved = 0;
    for (int start = 0; start < 4; start++) {
        int step = 32, frames = 0;
        while (step != 0 && frames++ < 100) {
            int amount = 0;
            const int nodes = FEPLAYOFF_AdvanceStrip(&offset, &step, w, &amount);
            if (nodes & 1) alMoved += amount;
            if (nodes & 4) nlMoved += amount;
        }
        EXPECT_EQ(offset, (start + 1) * w / 2);
        stops++;
    }
    EXPECT_EQ(stops, 4);
    EXPECT_EQ(offset, 2 * w);
    EXPECT_EQ(alMoved, 10 * 16 + 10 * 24);
    EXPECT_EQ(nlMoved, 10 * 24 + 10 * 16);
    int step = -32;
    while (step != 0) {
        int amount = 0;
        FEPLAYOFF_AdvanceStrip(&offset, &step, w, &amount);
    }
    EXPECT_EQ(offset, 3 * w / 2) << "back by half a screen";
}

} // namespace
