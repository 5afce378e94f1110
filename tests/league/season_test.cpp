// The season engine on a league made to order: schedules built from small schedule files,
// results, make-up games, the all-star game, the end of the season with its tie-breaks,
// the bracket, dates and the answers to the match set-up; and record contents out of range.
#include "fixmath.h"
#include "gameblock.h"
#include "leaguefixture.h"
#include "matchsetup.h"
#include "playoff.h"
#include "season.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Rec = std::array<int32_t, 9>;
using Day = std::vector<Rec>;
// In league 0's file this record closes the day early: league 1's first record then goes into the
// slot where the mark stood, so both leagues share the 15 slots.
constexpr Rec END = {-1, -1, 0, 0, 0, 0, 0, 0, 0};
// 127 is the highest value a 7-bit team field can hold, and it stands for no team in both places.
constexpr Rec EMPTY = {127, 127, 0, 0, 0, 0, 0, 0, 0};
// The fields by index are home, visitors, computer flag, played flag, league flag, all-star flag,
// then at 7 and 8 the runs. Without a league argument the home team decides: 0 to 13 give league
// 0, 14 and up league 1.
Rec game(int home, int visitors, int league = -1) {
    return {home, visitors, 0, 0, league < 0 ? (home > 13 ? 1 : 0) : league, 0, 0, 0, 0};
}
// Teams 30 and 31 are the all-star squads. The league flag stays 0 even when the record is put
// into league 1's file.
Rec allstar() { return {30, 31, 0, 0, 0, 1, 0, 0, 0}; }

// A file image of days of 15 records (a short day is padded with empty records).
std::string image(const std::vector<Day> &days) {
    std::string out;
    // The day is taken by value because the padding below changes it. A day longer than 15 records
    // is not cut, so it would push the following days out of place.
    for (Day d : days) {
        while (d.size() < 15) d.push_back(EMPTY);
        // Nine 32-bit fields make 36 bytes a record, so a day takes 15 * 36 = 540 bytes, written
        // in the byte order of the machine that runs the test.
        for (const Rec &r : d) out.append(reinterpret_cast<const char *>(r.data()), 36);
    }
    return out;
}

// Finds the first upper bound above the team: 3 gives division 0, 4 gives 1, 13 gives 2 and 14
// gives 3, where league 1 begins. Teams from 30 up give -1, so the all-star squads belong to no
// division.
int division(int t) {
    static constexpr int bounds[7] = {0, 4, 9, 14, 19, 25, 30};
    for (int d = 0; d < 6; d++)
        if (t < bounds[d + 1]) return d;
    return -1;
}

// Fixture for a season on the league that League builds. A test writes schedule files with files()
// or fills the record directly with lay(), plays games through play(), and then checks the record
// and the collected reports.
class Season : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        // The lambda can do without a capture because reports is static; every message then lands
        // there instead of stopping the test.
        SEASON_report = [](const char *m) { reports.push_back(m); };
        reports.clear();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        SEASON_ClearRecord();
        // Tests keep using this pointer after further calls of SEASON_ClearRecord, so they rely on
        // the record being cleared in place.
        r = SEASON_GetRecord();
        newseason(0, 2);
    }
    // The hook is taken out before the league is torn down, so nothing is reported into this
    // fixture after the test.
    void TearDown() override {
        SEASON_report = nullptr;
        League::TearDown();
    }
    // Sets the season's settings but leaves schedule, standings and bracket alone, which is why
    // loops that start over call SEASON_ClearRecord first. The index selects both the games per
    // team and the schedule files.
    void newseason(int index, int days, std::vector<int> users = {}) {
        r->dayCount = uint8_t(days);
        r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
        r->today = 0;
        r->makeupFrom = 0;
        // The schedule index sits above the low four bits, which hold the slot of the game being
        // played; index 3 gives 0x30 with slot 0.
        r->flags = uint32_t(index) << 4;
        // The low nine bits are the day of the year, the field at bit 13 the innings a game. The
        // day of the game played, from bit 23 up, starts at 0.
        r->date = 90u | 9u << 13;
        // 0xFF marks an unused user-team place, and below a best record not yet clinched; 0 cannot
        // serve because it is a real team.
        std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
        for (size_t i = 0; i < users.size(); i++) r->userTeams[i] = uint8_t(users[i]);
        r->bestRecord[0] = r->bestRecord[1] = 0xFF;
    }
    void files(int index, const std::vector<Day> &l0, const std::vector<Day> &l1) {
        qvtest::writefile(dir / SEASON_scheduleFiles[index], image(l0));
        // Indexes 0 to 2 have one file a league, with league 1's name four entries further on:
        // index 0 writes entries 0 and 4. Index 3 is one calendar for both leagues, so l1 is
        // ignored there.
        if (index != 3) qvtest::writefile(dir / SEASON_scheduleFiles[index + 4], image(l1));
    }
    // Plays a slot as a computer game with a scripted score.
    int play(int day, int slot, int homeruns, int visitorruns) {
        // This call leaves the day and slot in the record, where SEASON_RecordGameResult finds
        // them. The score and pitchers must be filled in between the two calls.
        SEASON_PlayScheduledGame(day, slot, 1);
        GAME_score[0] = uint8_t(homeruns);
        GAME_score[4] = uint8_t(visitorruns);
        GAME_state[ROSTER_GS_RECORD + 0] = 20; // the home side's winning pitcher
        GAME_state[ROSTER_GS_RECORD + 3] = 21; // the visitors' losing pitcher
        GAME_state[ROSTER_GS_RECORD + 1] = 22;
        GAME_state[ROSTER_GS_RECORD + 2] = 23;
        // The return value tells whether this result clinched a best record: the tests expect 0
        // for a plain result and 3 for a clinch.
        return SEASON_RecordGameResult();
    }
    // A schedule of days made directly in the record.
    void lay(const std::vector<std::vector<std::pair<int, int>>> &days) {
        // Overrides the day count given to newseason, so tests that use lay() may pass 0 days
        // there.
        r->dayCount = uint8_t(days.size());
        for (size_t d = 0; d < days.size(); d++) {
            // The whole day is emptied first, so games from an earlier layout cannot survive
            // behind a shorter list.
            for (SEASON_Game &g : r->schedule[d]) g = {SEASON_G_EMPTY, 0};
            for (size_t s = 0; s < days[d].size(); s++) {
                const auto [home, visitors] = days[d][s];
                // The home team takes bits 0 to 6 and the visitors bits 7 to 13: {2, 5} gives 2 +
                // 5 * 128 = 642 before the flags. The second word, which holds the pitchers of a
                // played game, starts at 0.
                r->schedule[d][s] = {uint32_t(home) | uint32_t(visitors) << 7 |
                                         (home > 13 ? uint32_t(SEASON_G_LEAGUE1) : 0u) | SEASON_G_COMPUTER,
                                     0};
            }
        }
    }
    // Static, so it outlives a single test; SetUp and the case loops clear it before counting
    // messages.
    static inline std::vector<std::string> reports;
    SEASON_Record *r = nullptr;
};

TEST_F(Season, ScheduleTakesLeagueOneAfterLeagueZerosEndMark) {
    Day l0 = {game(0, 1), game(2, 3),   game(4, 5),   game(6, 7),
              game(8, 9), game(10, 11), game(12, 13), END};
    Day l1 = {game(14, 15), game(16, 17), game(18, 19), game(20, 21),
              game(22, 23), game(24, 25), game(26, 27), game(28, 29)};
    files(0, {l0, {allstar(), END}}, {l1, {allstar(), game(14, 15)}});
    randseed(5);
    ASSERT_EQ(SEASON_BuildSchedule(), 1);
    std::set<int> seen;
    for (int s = 0; s < 15; s++) {
        const SEASON_Game &g = r->schedule[0][s];
        ASSERT_FALSE(SEASON_GameEmpty(g)) << s;
        // League 0 fills slots 0 to 6 and its end mark stands at 7, so slot 7 holds league 1's
        // record 0. Divisions are compared instead of teams because the shuffle exchanges teams
        // within their division.
        const Rec &f = s < 7 ? l0[size_t(s)] : l1[size_t(s - 7)];
        EXPECT_EQ(division(SEASON_GameHome(g)), division(f[0])) << "slot " << s;
        EXPECT_EQ(division(SEASON_GameVisitors(g)), division(f[1])) << "slot " << s;
        EXPECT_EQ((g.word0 & SEASON_G_LEAGUE1) != 0, s >= 7);
        seen.insert(SEASON_GameHome(g));
        seen.insert(SEASON_GameVisitors(g));
    }
    // Fifteen games name 30 teams; a set of 30 means no team was mapped to twice.
    EXPECT_EQ(seen.size(), 30u) << "the shuffle maps teams one to one";
    // Day 1: the all-star entry stays in slot 0; in league 1's file it lands in slot 1 and
    // becomes empty, and the league-1 game after it keeps its place.
    const SEASON_Game &a = r->schedule[1][0];
    EXPECT_EQ(SEASON_GameHome(a), 30);
    EXPECT_EQ(SEASON_GameVisitors(a), 31);
    EXPECT_TRUE(a.word0 & SEASON_G_ALLSTAR);
    EXPECT_FALSE(a.word0 & SEASON_G_COMPUTER) << "the all-star game is never simulated";
    EXPECT_TRUE(SEASON_GameEmpty(r->schedule[1][1]));
    EXPECT_FALSE(SEASON_GameEmpty(r->schedule[1][2]));
    EXPECT_EQ(FE_settings.byte(FE_SCHEDULEBUILT), 1);
}

TEST_F(Season, SameRandomStateSameScheduleAndComputerGames) {
    std::vector<Day> l0(3), l1(3);
    for (int d = 0; d < 3; d++) {
        // The home teams are even and the visitors odd, so the 14 teams of league 0 play once a
        // day. The pairings turn by two a day: team 12 meets 13 on day 0 and (12 + 2 + 1) % 14 = 1
        // on day 1.
        for (int i = 0; i < 7; i++) l0[size_t(d)].push_back(game(2 * i, (2 * i + 2 * d + 1) % 14));
        l0[size_t(d)].push_back(END);
        for (int i = 0; i < 8; i++) l1[size_t(d)].push_back(game(14 + 2 * i, 15 + 2 * i));
    }
    files(0, l0, l1);
    newseason(0, 3, {0, 1});
    std::vector<std::vector<uint32_t>> builds;
    // The repeated seed must give the same words. The build with seed 8 stays in the record and is
    // the one the computer flags are checked on.
    for (uint32_t seed : {7u, 7u, 8u}) {
        randseed(seed);
        ASSERT_EQ(SEASON_BuildSchedule(), 1);
        builds.push_back({});
        for (int d = 0; d < 3; d++)
            for (const SEASON_Game &g : r->schedule[d]) builds.back().push_back(g.word0);
    }
    EXPECT_EQ(builds[0], builds[1]);
    for (int d = 0; d < 3; d++)
        for (const SEASON_Game &g : r->schedule[d]) {
            // One user team on either side is enough to keep a game from being simulated.
            const bool users = SEASON_IsUserTeam(r, SEASON_GameHome(g)) ||
                               SEASON_IsUserTeam(r, SEASON_GameVisitors(g));
            EXPECT_EQ((g.word0 & SEASON_G_COMPUTER) == 0, users);
        }
}

TEST_F(Season, TheFullCalendarIsTakenAsItStands) {
    // The game of 3 against 17 crosses the leagues, and the teams come back unchanged: this
    // calendar is neither split by league nor shuffled. The padding after the third game becomes
    // empty slots.
    files(3, {{game(3, 17), game(14, 0, 1), game(9, 8)}}, {});
    newseason(3, 1);
    ASSERT_EQ(SEASON_BuildSchedule(), 1);
    EXPECT_EQ(SEASON_GameHome(r->schedule[0][0]), 3);
    EXPECT_EQ(SEASON_GameVisitors(r->schedule[0][0]), 17);
    EXPECT_TRUE(r->schedule[0][1].word0 & SEASON_G_LEAGUE1);
    EXPECT_EQ(SEASON_GameHome(r->schedule[0][2]), 9);
    EXPECT_TRUE(SEASON_GameEmpty(r->schedule[0][3]));
}

TEST_F(Season, RefusedScheduleChangesNothing) {
    struct Case {
        const char *what;
        int index, games, days;
        std::vector<Day> l0, l1;
        const char *names; // text the message must hold
    } cases[] = {
        {"a bad team", 0, 15, 1, {{game(0, 1), END}}, {{game(45, 14)}}, "zsn15nl.bin day 0 slot 0"},
        {"a short file", 1, 30, 3, {{END}, {END}}, {{}, {}}, "zsn30al.bin"},
        {"a missing file", 2, 60, 1, {}, {}, "zsn60al.bin"},
        {"index past the names", 5, 15, 1, {{END}}, {{}}, "index 5"},
        {"games not the file's", 0, 30, 1, {{END}}, {{}}, "zsn15al.bin"},
        {"team 200 in league 0",
         0,
         15,
         2,
         {{END}, {game(3, 2), game(200, 1), END}},
         {{}, {}},
         "zsn15al.bin day 1 slot 1"},
        // Values no slot can hold, as flipped bytes leave them in the 162-game file.
        {"a club against itself",
         3,
         162,
         1,
         {{game(3, 2), game(7, 7)}},
         {},
         "zssn162.bin day 0 slot 1: team 7 plays itself"},
        {"a club against no team",
         3,
         162,
         1,
         {{game(3, 2), game(5, 127)}},
         {},
         "zssn162.bin day 0 slot 1: team 5 plays no team"},
        {"a played flag of 256",
         3,
         162,
         2,
         {{game(3, 2)}, {game(4, 5), {6, 8, 0, 256, 0, 0, 0, 0, 0}}},
         {},
         "zssn162.bin day 1 slot 1: the played flag is 256"},
        {"a computer flag of 2",
         3,
         162,
         1,
         {{{3, 2, 2, 0, 0, 0, 0, 0, 0}}},
         {},
         "the computer flag is 2"},
        {"a league flag of -1",
         3,
         162,
         1,
         {{{3, 2, 0, 0, -1, 0, 0, 0, 0}}},
         {},
         "the league flag is -1"},
        {"an all-star flag of 3",
         3,
         162,
         1,
         {{{30, 31, 0, 0, 0, 3, 0, 0, 0}}},
         {},
         "the all-star flag is 3"},
        {"runs of 128", 3, 162, 1, {{{3, 2, 0, 1, 0, 0, 0, 128, 1}}}, {}, "runs 128 and 1"},
        {"runs of -1",
         0,
         15,
         1,
         {{game(0, 1), END}},
         {{{14, 15, 0, 1, 1, 0, 0, 3, -1}}},
         "zsn15nl.bin day 0 slot 0: runs 3 and -1"},
    };
    for (const Case &c : cases) {
        // Removes what an earlier pass may have written, so the missing-file case, whose empty day
        // list writes nothing, really finds no file.
        std::filesystem::remove(dir / SEASON_scheduleFiles[2]);
        // The mask keeps the index within the file table: case index 5 writes the files of index 1
        // while the record asks for 5.
        if (!c.l0.empty()) files(c.index & 3, c.l0, c.l1);
        SEASON_ClearRecord();
        // Called with index 0 whatever the case says; the games and index under test are then
        // written directly, so an index past the tables is never used for a lookup here.
        newseason(0, c.days);
        r->gamesPerTeam = uint8_t(c.games);
        r->flags = uint32_t(c.index) << 4;
        // Nine wins here and four home runs below are markers: a build that cleared standings or
        // statistics before finding the bad record would lose them.
        r->standings[3].wins = 9;
        STATS_BatterBlock kept{};
        STATS_SetBatterField(kept, STATS_HOMERUNS, 4, 0);
        LEAGUE_StoreBatterStats(0, 0, &kept);
        // The byte copy covers the whole record, so even a half-written schedule from the days
        // before the bad one would show.
        const std::vector<uint8_t> before(reinterpret_cast<uint8_t *>(r),
                                          reinterpret_cast<uint8_t *>(r) + sizeof *r);
        reports.clear();
        EXPECT_EQ(SEASON_BuildSchedule(), 0) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_NE(reports[0].find(c.names), std::string::npos) << c.what << ": " << reports[0];
        EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<uint8_t *>(r)))
            << c.what;
        STATS_BatterBlock after{};
        LEAGUE_GetBatterStats(0, 0, &after, 0);
        EXPECT_EQ(STATS_GetBatterStat(after, STATS_HOMERUNS, 0), 4) << c.what;
    }
}

TEST_F(Season, AFiveFourHomeWin) {
    lay({{{2, 5}}, {{5, 2}}});
    // The visitors come in on a streak of 3, which the loss must set to 0, while the home side's
    // goes from 0 to 1.
    r->standings[5].streak = 3;
    EXPECT_EQ(play(0, 0, 5, 4), 0);
    const SEASON_Standing &h = r->standings[2], &v = r->standings[5];
    EXPECT_EQ(std::vector<int>({h.wins, h.losses, h.runsScored, h.runsAllowed, h.played, h.streak}),
              std::vector<int>({1, 0, 5, 4, 1, 1}));
    EXPECT_EQ(std::vector<int>({v.wins, v.losses, v.runsScored, v.runsAllowed, v.played, v.streak}),
              std::vector<int>({0, 1, 4, 5, 1, 0}));
    const SEASON_Game &g = r->schedule[0][0];
    EXPECT_TRUE(g.word0 & SEASON_G_PLAYED);
    EXPECT_EQ(SEASON_GameHomeRuns(g), 5);
    EXPECT_EQ(SEASON_GameVisitorRuns(g), 4);
    // Bits 0 to 9 hold the winning pitcher's player id and bits 10 to 19 the loser's, looked up
    // from the roster slots 20 and 21 that play() sets.
    EXPECT_EQ(int(g.word1 & 0x3FF), LEAGUE_GetSlotPlayerId(2, 20));
    EXPECT_EQ(int((g.word1 >> 10) & 0x3FF), LEAGUE_GetSlotPlayerId(5, 21));
}

TEST_F(Season, TiesAreMadeUpInBothLeaguesAndCountNoGame) {
    struct Case {
        int home, visitors;
    } cases[] = {{2, 5}, {20, 27}};
    for (const Case &c : cases) {
        SEASON_ClearRecord();
        newseason(0, 0);
        // Day 1 has the home team busy, day 2 the visitors; day 3 is free for both.
        const int k = c.home > 13 ? 14 : 0;
        // Day 3 already has a game in slot 0, so the make-up belongs in slot 1. For 2 against 5
        // the days read 2-5, 2-1, 5-3, 8-7; the league 1 case adds 14 to the filler teams.
        lay({{{c.home, c.visitors}}, {{c.home, 1 + k}}, {{c.visitors, 3 + k}}, {{8 + k, 7 + k}}});
        play(0, 0, 3, 3);
        EXPECT_EQ(r->standings[c.home].played, 0) << c.home;
        EXPECT_EQ(r->standings[c.visitors].played, 0) << c.home;
        EXPECT_EQ(r->dayCount, 4) << "no day appended";
        const SEASON_Game &m = r->schedule[3][1];
        EXPECT_EQ(SEASON_GameHome(m), c.home);
        EXPECT_EQ(SEASON_GameVisitors(m), c.visitors);
        EXPECT_EQ((m.word0 & SEASON_G_LEAGUE1) != 0, c.home > 13);
    }
    // A full calendar of 210 days takes no make-up: the tie then counts as played.
    SEASON_ClearRecord();
    newseason(0, 0);
    std::vector<std::vector<std::pair<int, int>>> days(210, {{2, 5}});
    lay(days);
    // Day 209 is the last of 210, so there is neither a later day to search nor room to append
    // one.
    play(209, 0, 1, 1);
    EXPECT_EQ(r->dayCount, 210);
    EXPECT_EQ(r->standings[2].played, 1);
}

TEST_F(Season, TheAllStarGameIsPlayedBySquadsAndLeavesStandings) {
    lay({{{30, 31}}});
    r->schedule[0][0].word0 |= SEASON_G_ALLSTAR;
    STATS_BatterBlock b{};
    STATS_SetBatterField(b, STATS_HOMERUNS, 40, 0);
    // Forty home runs must be stored before the game is set up, because the set-up picks the
    // squads from the statistics.
    LEAGUE_StoreBatterStats(3, leaguetest::regularslot(2), &b);
    SEASON_PlayScheduledGame(0, 0, 0);
    // The schedule entry names 30 as home, yet the game is set up with 31 on the home side. The 7
    // runs in GAME_score[0] are therefore 31's, and so is the win.
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 31);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 30);
    EXPECT_EQ(FE_settings.byte(FE_GAMEMODE), 4);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(30, 11), LEAGUE_GetSlotPlayerId(3, leaguetest::regularslot(2)))
        << "league 0's home-run leader at first base";
    GAME_score[0] = 7;
    GAME_score[4] = 2;
    SEASON_RecordGameResult();
    for (int t = 0; t < 30; t++) EXPECT_EQ(r->standings[t].played + r->standings[t].wins, 0) << t;
    EXPECT_EQ(r->standings[31].wins, 1);
}

// Ends a season of one day in which the given teams' values were set beforehand.
class SeasonEnd : public Season {
  protected:
    // Derives games played from wins and losses so the three always agree. Runs are left alone, so
    // teams set this way stay level in run margin too.
    void standing(int team, int wins, int losses) {
        r->standings[team].wins = uint8_t(wins);
        r->standings[team].losses = uint8_t(losses);
        r->standings[team].played = uint8_t(wins + losses);
    }
    // Gives the other teams five wins, far behind the 12-3 winners and the 11-4 wild cards. Teams
    // 10 and 20 are in the divisions of 9 and 19, so they are clear seconds there. A test then
    // raises a team or two to make its tie.
    void level() {
        for (int t = 0; t < 30; t++) standing(t, 5, 10 + t % 3);
        r->gamesPerTeam = 15;
        // One clear division winner each, and a clear wild card in both leagues.
        for (int t : {0, 4, 9, 14, 19, 25}) standing(t, 12, 3);
        standing(10, 11, 4);
        standing(20, 11, 4);
    }
};

TEST_F(SeasonEnd, TwoLevelLeadersPlayATieBreakBeforeTheSeasonEnds) {
    // A single day without games lets the next SEASON_AdvanceDay reach the end of the season at
    // once.
    lay({{}});
    level();
    standing(1, 12, 3); // level with team 0 for division 0-3
    EXPECT_EQ(SEASON_AdvanceDay(), 1);
    EXPECT_EQ(r->dayCount, 2);
    const SEASON_Game &g = r->schedule[1][0];
    // Which of the two is at home is left open, so the pair is compared as a set.
    EXPECT_EQ(std::set<int>({SEASON_GameHome(g), SEASON_GameVisitors(g)}), std::set<int>({0, 1}));
    // The 1 stands while a tie-break is waiting; 0x40 is set once the league's division winners
    // are settled.
    EXPECT_EQ(r->leagueFlags[0], 1);
    EXPECT_EQ(r->leagueFlags[1], 0x40) << "league 1's winners are final at once";
    EXPECT_FALSE(r->flags & SEASON_F_PLAYOFFS);
    // The winner goes to 13-3 and the loser to 12-4. At .750 the loser is still ahead of team 10's
    // .733, so no wild-card tie follows and the next advance ends the season.
    play(1, 0, 4, 2);
    EXPECT_EQ(SEASON_AdvanceDay(), 3);
    EXPECT_EQ(r->leagueFlags[0], 0x40);
    EXPECT_TRUE(r->flags & SEASON_F_PLAYOFFS);
}

TEST_F(SeasonEnd, AClinchedBestRecordStillSettlesItsDivisions) {
    lay({{}});
    level();
    standing(1, 12, 3);
    // Teams 0 and 1 are level in division 0, so a best record already on file must not let the end
    // of the season skip the division check.
    r->bestRecord[0] = 0; // league 0's best record already clinched
    r->bestRecord[1] = 14;
    EXPECT_EQ(SEASON_AdvanceDay(), 1) << "the tie-break is scheduled all the same";
}

TEST_F(SeasonEnd, ASingleUserTeamAlwaysPlaysAThreeWayTieBreak) {
    // The pair is drawn at random. Two of the three possible pairs contain team 7, so a single
    // seed could pass by luck; twelve seeds make that unlikely.
    for (uint32_t seed = 1; seed <= 12; seed++) {
        SEASON_ClearRecord();
        newseason(0, 1, {7});
        lay({{}});
        level();
        standing(5, 12, 3);
        standing(7, 12, 3);
        standing(4, 12, 3);
        randseed(seed);
        ASSERT_EQ(SEASON_AdvanceDay(), 1);
        const SEASON_Game &g = r->schedule[1][0];
        const std::set<int> pair = {SEASON_GameHome(g), SEASON_GameVisitors(g)};
        EXPECT_TRUE(pair.count(7)) << "seed " << seed;
        EXPECT_TRUE(std::includes(std::set<int>{4, 5, 7}.begin(), std::set<int>{4, 5, 7}.end(),
                                  pair.begin(), pair.end()));
        EXPECT_FALSE(g.word0 & SEASON_G_COMPUTER) << "the user plays it";
    }
}

TEST_F(SeasonEnd, WildCardTieAndBestRecords) {
    lay({{}});
    level();
    standing(11, 11, 4); // level with team 10 for league 0's wild card
    EXPECT_EQ(SEASON_AdvanceDay(), 1);
    // 0x41 is 0x40, the divisions being settled, plus the 1 of a waiting tie-break, here for the
    // wild card.
    EXPECT_EQ(r->leagueFlags[0], 0x41);
    const SEASON_Game &g = r->schedule[1][0];
    EXPECT_EQ(std::set<int>({SEASON_GameHome(g), SEASON_GameVisitors(g)}), std::set<int>({10, 11}));
    play(1, 0, 1, 6);
    EXPECT_EQ(SEASON_AdvanceDay(), 3);
    // Equal best values: the larger run margin, then the first in team order.
    r->standings[9].runsScored = 50;
    EXPECT_EQ(SEASON_PickBestRecord(r, 0), 9);
    EXPECT_EQ(SEASON_PickBestRecord(r, 1), 14);
}

TEST_F(Season, TheBestRecordIsClinchedWhenNobodyCanCatchIt) {
    lay({{{0, 1}}, {{0, 1}}});
    r->gamesPerTeam = 4;
    for (int t = 0; t < 14; t++) r->standings[t] = {0, 2, 0, 0, 2, 0};
    r->standings[0] = {2, 0, 0, 0, 2, 2};
    // Team 0 has 2 wins; team 1 has none with 4 - 2 = 2 games left, so it can still reach 2. A
    // possible tie is enough to hold the clinch back.
    EXPECT_EQ(SEASON_BestRecordClinched(0, r), -1) << "team 1 could still tie it";
    // Team 0 now has 3 wins, team 1 can reach 1 and the other teams 2.
    EXPECT_EQ(play(0, 0, 3, 1), 3) << "now it cannot";
    EXPECT_EQ(r->bestRecord[0], 0);
    // Games played past the games per team (tie-breaks) leave no games to play, not negative.
    r->standings[2] = {3, 0, 0, 0, 6, 0};
    r->gamesPerTeam = 4;
    EXPECT_EQ(SEASON_BestRecordClinched(0, r), -1);
}

TEST_F(Season, DatesAndAnswersToTheMatchSetUp) {
    lay({{{2, 5}}, {{6, 7}}, {{5, 2}}});
    r->date = 300; // 27 October
    char text[32];
    // The day printed is one past the sum in a 365-day year: 300 + 0 + 1 = 301 is 28 October, and
    // 300 + 70 + 1 = 371, less 365, is 6 January.
    SEASON_FormatDayOfMonth(text, 0);
    EXPECT_STREQ(text, "28");
    SEASON_FormatDayOfMonth(text, 70); // day 370: the next year's 6 January
    EXPECT_STREQ(text, "6");
    SEASON_FormatBracketDate(text, 0);
    EXPECT_STREQ(text, "OCTOBER 21");
    r->today = 2;
    // Rest counts back from today to the team's last earlier game: team 2 played on day 0, team 6
    // on day 1. Team 2's game of today does not count, and team 9, without a game, gets today + 1
    // = 3.
    EXPECT_EQ(SEASON_DaysOfRest(2), 2);
    EXPECT_EQ(SEASON_DaysOfRest(6), 1);
    EXPECT_EQ(SEASON_DaysOfRest(9), 3);
    EXPECT_EQ(SEASON_GetToday(), 2);
    r->flags |= SEASON_F_PLAYOFFS;
    EXPECT_EQ(SEASON_GetToday(), 300 + 2 + 7);
    r->flags |= SEASON_F_BRACKET;
    // The series number is in bits 5 to 9, so this is round 0, series 2.
    r->bracket.position = 2u << 5;
    EXPECT_EQ(SEASON_GetToday(), 204);
    EXPECT_EQ(SEASON_DaysOfRest(2), 2);
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    EXPECT_EQ(SEASON_GetToday(), 1);
    EXPECT_EQ(SEASON_DaysOfRest(2), 1);
    // The progress record carries the game setting, the innings a game (the leaders'
    // qualification reads them) and the day of the game played, not the calendar day or
    // the designated-hitter setting.
    r->date = 300u | 5u << 9 | 7u << 13 | 1u << 17 | 42u << 23;
    SEASON_Progress progress{};
    SEASON_GetProgress(&progress);
    EXPECT_EQ(progress.date, 5u << 9 | 7u << 13 | 42u << 23);
}

TEST_F(Season, RecordContentsOutOfRangeRecordNothing) {
    lay({{{2, 5}}});
    const std::vector<uint8_t> before(reinterpret_cast<uint8_t *>(r),
                                      reinterpret_cast<uint8_t *>(r) + sizeof *r);
    struct Case {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"result of day 255",
         [&] {
             r->date |= 255u << 23;
             SEASON_RecordGameResult();
         }},
        {"result of slot 15",
         [&] {
             r->flags |= 15;
             SEASON_RecordGameResult();
         }},
        {"a game recorded already",
         [&] {
             r->schedule[0][0].word0 |= SEASON_G_PLAYED;
             SEASON_RecordGameResult();
         }},
        {"a play past the days", [&] { SEASON_PlayScheduledGame(1, 0, 1); }},
        {"a slot with team 100",
         [&] {
             // 100 fits the 7-bit field but is no team, so it has to be caught before it indexes
             // the standings.
             r->schedule[0][0].word0 = 100 | 5 << 7;
             SEASON_RecordGameResult();
         }},
        {"250 days",
         [&] {
             r->dayCount = 250;
             SEASON_AdvanceDay();
         }},
        {"bracket round 31",
         [&] {
             r->flags |= SEASON_F_BRACKET;
             // The round is in bits 0 to 4 and the number of series a round in bits 10 and up:
             // round 31 with four series.
             r->bracket.position = 31 | 4 << 10;
             SEASON_RecordGameResult();
         }},
        {"no series a round",
         [&] {
             r->flags |= SEASON_F_BRACKET;
             r->bracket.position = 0;
             SEASON_RecordGameResult();
         }},
        {"bracket team 90",
         [&] {
             r->flags |= SEASON_F_BRACKET;
             r->bracket.position = 1 << 10;
             r->bracket.rounds[0][0] = {90, 3, {}, {}, {}, 0, 0, 0, 0, 0, 0};
             SEASON_RecordGameResult();
         }},
    };
    for (const Case &c : cases) {
        // Restores the whole record, so the damage done by one case does not reach the next.
        std::memcpy(r, before.data(), before.size());
        reports.clear();
        c.run();
        EXPECT_EQ(reports.size(), 1u) << c.what;
        // Only the field the case itself corrupted differs.
        std::vector<uint8_t> now(reinterpret_cast<uint8_t *>(r),
                                 reinterpret_cast<uint8_t *>(r) + sizeof *r);
        int differing = 0;
        for (size_t i = 0; i < now.size(); i++) differing += now[i] != before[i];
        // The limit leaves room for what a case writes itself, such as the series with team 90,
        // but not for a recorded result spread over the record.
        EXPECT_LE(differing, 16) << c.what;
        EXPECT_EQ(r->standings[2].played + r->standings[5].played, 0) << c.what;
    }
}

TEST_F(Season, AfterTheRegularSeasonGamesGoToThePlayoffRecord) {
    r->flags |= SEASON_F_PLAYOFFS;
    PLAYOFF_Record *p = PLAYOFF_GetRecord();
    PLAYOFF_ResetRecord(p);
    p->seeds[0] = 2;
    p->seeds[1] = 5;
    // The flag for the playoffs without the one for the bracket sends the result to this record;
    // five games between 2 and 5 make the first series.
    for (int g = 0; g < 5; g++) PLAYOFF_SetTeams(p->slots[g], 2, 5);
    ASSERT_EQ(PLAYOFF_StartGame(p, 0), 1);
    GAME_score[0] = 6;
    EXPECT_EQ(SEASON_RecordGameResult(), 0);
    EXPECT_TRUE(PLAYOFF_Played(p->slots[0]));
    EXPECT_EQ(PLAYOFF_RunsA(p->slots[0]), 6);
    EXPECT_EQ(r->standings[2].played, 0);
}

// An eight-team series as the series set-up lays it: a round robin of seven days of four
// games, the second team of each pairing at home; played to its last round.
TEST_F(Season, AnEightTeamSeriesIsPlayedToItsLastRound) {
    FE_settings.byte(FE_LEAGUEMODE) = 3;
    // In this mode the bracket lies at the start of the season record's memory, not in the
    // record's own bracket member.
    SEASON_Bracket *b = reinterpret_cast<SEASON_Bracket *>(r);
    std::memset(b, 0, sizeof *b);
    const int teams[8] = {0, 4, 9, 14, 19, 25, 3, 22};
    for (auto &round : b->rounds)
        for (SEASON_Series &s : round) s.home = s.visitors = -1;
    // The circle: team 0 stays, the others turn.
    for (int day = 0; day < 7; day++)
        for (int k = 0; k < 4; k++) {
            // These are places in teams, not team numbers. Day 0 pairs 0-1, 2-7, 3-6 and 4-5; day
            // 1 pairs 0-2, 3-1, 4-7 and 5-6. Over seven days everyone meets everyone once.
            const int a = k == 0 ? 0 : 1 + (day + k) % 7, c = 1 + (day + 7 - k) % 7;
            b->rounds[day][k].visitors = teams[a];
            b->rounds[day][k].home = teams[c];
        }
    // Seven rounds here and four series a round in the position below give 7 * 4 = 28 games, since
    // a series is a single game.
    b->settings = 7u << 10 | 9u << 21;
    b->position = 4u << 10;
    b->user[19] = 1;
    std::map<int, int> wins;
    for (int game = 0; game < 28; game++) {
        // Recording a result moves the position on: after game 3 the series returns to 0 and the
        // round becomes 1.
        const int round = b->position & 31, series = (b->position >> 5) & 31;
        ASSERT_EQ(round, game / 4);
        ASSERT_EQ(series, game % 4);
        // A reference, so the checks after recording see the result in this series although the
        // position has already moved on.
        const SEASON_Series &s = b->rounds[round][series];
        SEASON_PlayBracketGame(b);
        ASSERT_EQ(GAME_state[GAME_HOMETEAM], s.home);
        ASSERT_EQ(GAME_state[GAME_HOMETEAM + 1], s.visitors);
        EXPECT_EQ(FE_settings.byte(FE_BRACKETGAME), 1);
        // The visitors win games 0, 3, 6 and so on, which mixes both outcomes.
        const bool homewin = (game * 7) % 3 != 0;
        GAME_score[0] = uint8_t(homewin ? 6 : 2);
        GAME_score[4] = uint8_t(homewin ? 1 : 5);
        GAME_score[1] = 9;
        GAME_score[5] = 7;
        wins[homewin ? s.home : s.visitors]++;
        SEASON_RecordBracketGame(b);
        // Bit 9 marks the series game as played and bits 18 to 25 hold the home runs scored; the
        // visitors' hits are in the low byte of the pitchers word.
        EXPECT_EQ(s.result & (1u << 9), 1u << 9);
        EXPECT_EQ(int((s.result >> 18) & 0xFF), homewin ? 6 : 2);
        EXPECT_EQ(s.visitorRuns, homewin ? 1 : 5);
        EXPECT_EQ(s.homeHits, 9);
        EXPECT_EQ(int(s.pitchers & 0xFF), 7);
    }
    for (int t : teams) {
        // The bracket counts wins by team number, not by place among the eight, so team 25 has its
        // own entry 25.
        EXPECT_EQ(b->wins[t], wins[t]) << t;
        EXPECT_EQ(b->wins[t] + b->losses[t], 7) << t;
    }
    // The rounds are numbered 0 to 6, so 7 means that the series is over.
    EXPECT_EQ(b->position & 31, 7u) << "the last round";
    EXPECT_EQ((b->position >> 5) & 31, 0u);
    for (int t = 0; t < 30; t++) EXPECT_EQ(r->standings[t].played, 0) << "standings untouched";
    // Past the last round there is no series to record: the round stays where it is.
    reports.clear();
    SEASON_RecordBracketGame(b);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(b->position & 31, 7u);
}

TEST_F(Season, TheSeasonsBracketCarriesConditionBetweenGames) {
    r->flags |= SEASON_F_BRACKET;
    SEASON_Bracket &b = r->bracket;
    b.rounds[0][0].home = 2;
    b.rounds[0][0].visitors = 5;
    b.position = 1u << 10;
    b.settings = 2u << 10 | 9u << 21;
    const int pitcher = 24; // the last roster slot holds a pitcher
    ASSERT_EQ(LEAGUE_GetSlotPosition(2, pitcher), 1);
    // One word holds a roster slot's condition: 150 in the low half, the energy 77 in bits 16 to
    // 23 and 12 in the top byte.
    b.homeSlots[pitcher] = 77u << 16 | 12u << 24 | 150u;
    uint8_t energy = 0;
    SEASON_GetPitcherEnergy(2, pitcher, &energy);
    EXPECT_EQ(energy, 77) << "from the slot-state word, not the league";
    PLAYERDB_PlayerRatings ratings{};
    SEASON_GetSlotInjury(2, pitcher, &ratings);
    EXPECT_EQ(PLAYERDB_GetAttribute(&ratings, 24), 150);
    EXPECT_EQ(PLAYERDB_GetAttribute(&ratings, 25), 12);
    // 5 is a marker: for a team outside the series the call must leave the caller's value as it
    // was.
    energy = 5;
    SEASON_GetPitcherEnergy(7, pitcher, &energy);
    EXPECT_EQ(energy, 5) << "a team outside the series keeps its own";
    // Moving slot 24 to 20 shifts the words between by one.
    b.homeSlots[20] = 1;
    SEASON_MoveSlotState(&b, 2, pitcher, 20);
    // The word of slot 24 arrives at 20 and the 1 placed there moves to 21. The mask leaves the
    // energy byte out of the comparison.
    EXPECT_EQ(b.homeSlots[20] & 0xFF00FFFFu, 12u << 24 | 150u);
    EXPECT_EQ(b.homeSlots[21], 1u);
}

} // namespace
