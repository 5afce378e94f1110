// A series' rules on a league made to order: the round-robin table walked format by format,
// the schedule laid down and given its clubs, the set-up's options, the team pick's slots,
// the table's order and texts, and a game recorded once however the screens after it run.
#include "league/leaguefixture.h"

#include "feflow.h"
#include "feseason.h"
#include "feseries.h"
#include "ferand15.h"
#include "gameblock.h"
#include "gamestate.h"
#include "leaguerecord.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walks all 21 combinations of two to eight clubs and one, two or four games. An entry is read as
// day, visiting slot, host slot, with days and slots counted from 1; the walk gathers the entries
// into maps and checks the rules on those afterwards.
TEST(SeriesRoundRobin, EveryFormatKeepsTheRulesOfARoundRobin) {
    for (int teams = 2; teams <= 8; teams++)
        for (int games : {1, 2, 4}) {
            const int index = FESERIES_FormatIndex(teams, games);
            ASSERT_GE(index, 0);
            const FESERIES_Format &f = FESERIES_roundRobin[size_t(index)];
            const std::string what = std::to_string(teams) + " clubs x" + std::to_string(games);
            EXPECT_EQ(f.teams, teams) << what;
            EXPECT_EQ(f.games, games) << what;
            const int days = FESERIES_DaysOf(teams, games);
            // With an odd count one club rests each day, so a round takes as many days as clubs: 5
            // clubs twice need 2 * 5 = 10 days, while 4 clubs twice need 2 * 3 = 6.
            EXPECT_EQ(days, games * (teams % 2 ? teams : teams - 1)) << what;

            std::map<std::pair<int, int>, std::vector<int>> meetings; // hosts, in day order
            std::map<int, std::vector<int>> byDay;                     // slots seen each day
            std::map<int, int> gamesOn, offOn;
            int lastDay = 0, used = 0;
            bool seenUnused = false;
            for (const auto &e : f.entries) {
                // Day 0 marks an entry as unused, which works because played days start at 1.
                if (e[0] == 0) {
                    EXPECT_EQ(e[1] | e[2], 0) << what << ": an unused entry is all zero";
                    seenUnused = true;
                    continue;
                }
                // Used entries must all come before the first empty one, so a used entry after an
                // empty one fails here.
                EXPECT_FALSE(seenUnused) << what << ": the entries run without gaps";
                used++;
                EXPECT_GE(e[0], lastDay) << what << ": days in order";
                EXPECT_LE(e[0], days) << what;
                lastDay = e[0];
                EXPECT_GE(e[1], 1);
                EXPECT_LE(e[1], teams) << what;
                byDay[e[0]].push_back(e[1]);
                // A day off names the resting slot second and the marker 255 in place of a host.
                // The resting slot already went into byDay, so it counts as seen that day, but no
                // meeting is noted.
                if (e[2] == FESERIES_DAYOFF) {
                    offOn[e[0]]++;
                    continue;
                }
                // The map gives 0 for a day not yet met, so this fails only when the day off was
                // listed before a game of the same day.
                EXPECT_EQ(offOn[e[0]], 0) << what << " day " << int(e[0]) << ": games before the day off";
                EXPECT_GE(e[2], 1);
                EXPECT_LE(e[2], teams) << what;
                byDay[e[0]].push_back(e[2]);
                gamesOn[e[0]]++;
                // The key is the pair in ascending order, so 1 at 3 and 3 at 1 land in the same
                // list. The list keeps only the host of each meeting.
                meetings[{std::min(e[1], e[2]), std::max(e[1], e[2])}].push_back(e[2]);
            }
            EXPECT_EQ(lastDay, days) << what;
            // The largest formats reach 112 exactly: 8 clubs four times are 28 days of 4 games,
            // and 7 clubs four times are 28 days of 3 games and a day off.
            EXPECT_LE(used, 112) << what;
            for (int d = 1; d <= days; d++) {
                // Sorting a copy puts equal slots side by side, where adjacent_find sees them.
                // Together with the game and day-off counts below this means every club appears
                // once: for 7 clubs, 3 games and 1 day off name 7 different slots.
                std::vector<int> slots = byDay[d];
                std::sort(slots.begin(), slots.end());
                EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end())
                    << what << " day " << d << ": no club twice";
                EXPECT_EQ(gamesOn[d], FESERIES_GamesPerDay(teams)) << what << " day " << d;
                EXPECT_EQ(offOn[d], teams % 2) << what << " day " << d;
            }
            // Every pair must have met: 8 clubs make 8 * 7 / 2 = 28 pairs. A missing pair would
            // have no key in the map, so the loop below could not notice it.
            EXPECT_EQ(int(meetings.size()), teams * (teams - 1) / 2) << what;
            for (const auto &[pair, hosts] : meetings) {
                EXPECT_EQ(int(hosts.size()), games) << what << " " << pair.first << "-" << pair.second;
                // Starts at the second meeting, so formats with a single game per pair have
                // nothing to compare.
                for (size_t i = 1; i < hosts.size(); i++)
                    EXPECT_NE(hosts[i], hosts[i - 1]) << what << ": hosts alternate";
            }
        }
}

TEST(SeriesRoundRobin, SmallestAndLargestFormatsAndTheTwoListedOnes) {
    const struct {
        int teams, games, days, perDay, offDays, entries;
    } cases[] = {
        {2, 1, 1, 1, 0, 1},    {2, 4, 4, 1, 0, 4},      {3, 1, 3, 1, 3, 6},
        {7, 4, 28, 3, 28, 112}, {8, 4, 28, 4, 0, 112}, {8, 1, 7, 4, 0, 28},
    };
    for (const auto &c : cases) {
        // FormatIndex gives -1 for an unknown format, so only listed formats may be used to index
        // the table here.
        const FESERIES_Format &f = FESERIES_roundRobin[size_t(FESERIES_FormatIndex(c.teams, c.games))];
        int entries = 0, offs = 0;
        for (const auto &e : f.entries) {
            entries += e[0] != 0;
            // Days off are counted among the entries as well: 3 clubs once have 3 games and 3 days
            // off, hence 6 entries over 3 days.
            offs += e[0] != 0 && e[2] == FESERIES_DAYOFF;
        }
        EXPECT_EQ(FESERIES_DaysOf(c.teams, c.games), c.days) << c.teams << "x" << c.games;
        EXPECT_EQ(FESERIES_GamesPerDay(c.teams), c.perDay) << c.teams;
        EXPECT_EQ(offs, c.offDays) << c.teams << "x" << c.games;
        EXPECT_EQ(entries, c.entries) << c.teams << "x" << c.games;
    }
    // Both limits are refused: more than eight clubs, and a number of games that is not 1, 2 or 4.
    EXPECT_EQ(FESERIES_FormatIndex(9, 1), -1);
    EXPECT_EQ(FESERIES_FormatIndex(4, 3), -1);

    const uint8_t three[][3] = {{1, 1, 3}, {1, 2, 255}, {2, 2, 1}, {2, 3, 255}, {3, 3, 2}, {3, 1, 255}};
    const uint8_t four[][3] = {{1, 1, 2}, {1, 3, 4}, {2, 1, 3}, {2, 2, 4}, {3, 1, 4}, {3, 2, 3}};
    // Each club count has three formats, for 1, 2 and 4 games, so three clubs once stand at index
    // 3 and four clubs once at index 6. The bytes are compared whole, which fixes the order of the
    // entries too.
    EXPECT_EQ(std::memcmp(FESERIES_roundRobin[3].entries, three, sizeof three), 0);
    EXPECT_EQ(std::memcmp(FESERIES_roundRobin[6].entries, four, sizeof four), 0);
    // Both formats use six entries, so the seventh must be empty.
    EXPECT_EQ(FESERIES_roundRobin[3].entries[6][0], 0);
    EXPECT_EQ(FESERIES_roundRobin[6].entries[6][0], 0);
}

class Series : public leaguetest::League {
  protected:
    // The record and the bracket are globals that outlive a test, so each test starts by clearing
    // them, along with the mark of a game still to be recorded.
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 3;
        FE_settings.byte(FE_GAMEMODE) = 3;
        SEASON_ClearRecord();
        FESERIES_ClearSeries();
        b = FESERIES_Bracket();
        SERIES_gameUnrecorded = 0;
    }
    // A series of these clubs, laid down and assigned.
    void start(std::vector<int> clubs, int games, std::vector<int> users = {}) {
        // The settings word holds the clubs in bits 0 to 4, the games per pair in bits 5 to 9 and
        // the innings from bit 21. Laying down the schedule reads it, so it is written first: 4
        // clubs once give 4 + 32 in the low bits.
        b->settings = uint32_t(clubs.size()) | uint32_t(games) << 5 | 9u << 21;
        FESERIES_LayDownSchedule();
        for (size_t i = 0; i < clubs.size(); i++) b->teamList[i] = int8_t(clubs[i]);
        // Users are marked before the clubs are assigned, because assigning is what flags each
        // game as the computer's or a user's.
        for (int u : users) b->user[u] = 1;
        ASSERT_EQ(FESERIES_AssignTeams(), 1);
    }
    // Plays the current game with these runs and records it as the after-game step does.
    void play(int homeRuns, int visitorRuns) {
        // The runs are put straight into the score, home at 0 and visitors at 4, before the
        // recording reads them. Recording also moves the position on, so the next call plays the
        // following game.
        SEASON_PlayBracketGame(b);
        GAME_score[0] = uint8_t(homeRuns);
        GAME_score[4] = uint8_t(visitorRuns);
        SERIES_RecordGame();
    }
    SEASON_Bracket *b = nullptr;
};

TEST_F(Series, TheScheduleIsLaidDownBySlotAndGivenItsClubs) {
    b->settings = 3u | 1u << 5;
    EXPECT_EQ(FESERIES_LayDownSchedule(), 1);
    EXPECT_EQ(FESERIES_Days(b), 3);
    EXPECT_EQ((b->position >> 10) & 15, 1u);
    const int listed[3][2] = {{1, 3}, {2, 1}, {3, 2}};
    // The table counts days from 1 and the rounds from 0, so the entry for day 1, slot 1 at slot
    // 3, becomes round 0 with visitors 1 and home 3. Until clubs are assigned the rounds hold slot
    // numbers.
    for (int d = 0; d < 3; d++) {
        EXPECT_EQ(b->rounds[d][0].visitors, listed[d][0]) << d;
        EXPECT_EQ(b->rounds[d][0].home, listed[d][1]) << d;
        EXPECT_EQ(b->rounds[d][1].home, -1) << "the day off leaves its game empty";
    }
    EXPECT_EQ(b->rounds[3][0].home, -1);

    // Eight clubs four times: 28 days of four games, every club once a day.
    b->settings = 8u | 4u << 5;
    EXPECT_EQ(FESERIES_LayDownSchedule(), 4);
    EXPECT_EQ(FESERIES_Days(b), 28);
    // Club 0 is in the list on purpose: it is a real club, and only a negative number means none.
    const int clubs[8] = {3, 7, 11, 15, 19, 23, 27, 0};
    for (int s = 0; s < 8; s++) b->teamList[s] = int8_t(clubs[s]);
    b->user[11] = 1;
    // Moves the position off the start so that its return to zero below proves something; the
    // higher bits are kept.
    b->position |= 5u | 2u << 5;
    ASSERT_EQ(FESERIES_AssignTeams(), 1);
    EXPECT_EQ(b->position & 0x3FF, 0u) << "the series starts on its first day's first game";
    int userGames = 0;
    for (int d = 0; d < 28; d++) {
        std::set<int> seen;
        for (const SEASON_Series &g : b->rounds[d]) {
            ASSERT_TRUE(std::count(clubs, clubs + 8, g.home) && std::count(clubs, clubs + 8, g.visitors)) << d;
            seen.insert(g.home);
            seen.insert(g.visitors);
            const bool user = g.home == 11 || g.visitors == 11;
            userGames += user;
            // The computer's flag must be set exactly when neither club belongs to a user, so both
            // directions are checked.
            EXPECT_EQ((g.result & FESERIES_COMPUTER) != 0, !user) << d;
        }
        EXPECT_EQ(seen.size(), 8u) << d;
    }
    // Club 11 plays once on each of the 28 days.
    EXPECT_EQ(userGames, 28);
    EXPECT_EQ(b->rounds[28][0].home, -1);

    // A slot without a club gives no schedule; a count no format has lays down nothing.
    FESERIES_LayDownSchedule();
    // The schedule was just laid down again because the earlier assignment had replaced its slot
    // numbers with clubs. One free slot among the eight is enough for the assignment to fail.
    b->teamList[5] = -1;
    EXPECT_EQ(FESERIES_AssignTeams(), 0);
    b->settings = 9u | 1u << 5;
    EXPECT_EQ(FESERIES_LayDownSchedule(), 0);
    // The failed call still empties the rounds, so nothing of the eight-club schedule is left
    // behind.
    EXPECT_EQ(b->rounds[0][0].home, -1);
    EXPECT_EQ(FESERIES_AssignTeams(), 0) << "no series to give clubs to";
    b->settings = 0;
    EXPECT_EQ(FESERIES_AssignTeams(), 0);
}

TEST_F(Series, SetupHoldsItsOptionsAndWritesTheSettingsWord) {
    FE_SpinnerDef s[FESERIES_OPTIONS];
    // Works on a copy, so the shared spinner table keeps its starting values for other tests.
    std::memcpy(s, FESERIES_setupSpinners, sizeof s);
    // Whether the draft can stay on depends on both screens being available, so the expected value
    // is asked for instead of fixed.
    const bool draftScreens = FE_ScreenAvailable(51) && FE_ScreenAvailable(54);
    const struct {
        int user, innings, draft, innings2, draft2;
    } cases[] = {
        {0, 1, 1, 1, draftScreens ? 1 : 0},
        {1, 1, 1, 4, 0}, // PRO: nine innings, no draft
        {2, 0, 0, 4, 0},
    };
    // The values are spinner positions, not counts: innings position 4 stands for nine innings.
    // One array serves all cases, so each case sets every value it checks.
    for (const auto &c : cases) {
        s[FESERIES_OPTUSER].value = c.user;
        s[FESERIES_OPTINNINGS].value = c.innings;
        s[FESERIES_OPTDRAFT].value = c.draft;
        FESERIES_HoldSetupOptions(s);
        EXPECT_EQ(s[FESERIES_OPTINNINGS].value, c.innings2) << c.user;
        EXPECT_EQ(s[FESERIES_OPTDRAFT].value, c.draft2) << c.user;
    }
    s[FESERIES_OPTTEAMS].value = 2;    // four clubs
    s[FESERIES_OPTGAMES].value = 2;    // four games
    s[FESERIES_OPTINNINGS].value = 2;  // five innings
    s[FESERIES_OPTDH].value = 2;       // the league's own rule
    s[FESERIES_OPTINJURIES].value = 1;
    s[FESERIES_OPTDRAFT].value = 1;
    // The word stores real counts, so position 2 becomes four clubs, four games or five innings.
    // The user option still stands at 2 from the last case, yet five innings come out: this call
    // packs the options as they are and does not hold them.
    const uint32_t w = FESERIES_SettingsWord(s);
    EXPECT_EQ(w & 31, 4u);
    EXPECT_EQ((w >> 5) & 31, 4u);
    EXPECT_EQ((w >> 10) & 0xFF, 0u) << "the days are the schedule's";
    EXPECT_EQ((w >> 18) & 7, 1u);
    EXPECT_EQ((w >> 21) & 15, 5u);
    EXPECT_EQ((w >> 25) & 3, 1u);
    EXPECT_EQ((w >> 27) & 3, 2u);
}

TEST_F(Series, TheTeamPickFillsDistinctClubsAndRefusesRepeats) {
    FESERIES_Pick p;
    FESERIES_ResetPick(&p);
    // Adding returns the slot filled, or -1 when the club is refused or no slot is free.
    EXPECT_EQ(FESERIES_AddTeam(&p, 12, 4), 0);
    EXPECT_EQ(FESERIES_AddTeam(&p, 12, 4), -1) << "a club is not added twice";
    EXPECT_EQ(FESERIES_AddTeam(&p, 30, 4), -1) << "the all-star squads are no series clubs";
    EXPECT_EQ(FESERIES_AddTeam(&p, 5, 4), 1);
    // Removing returns 1 when it freed a slot and 0 when the slot was already empty. Slot 1 keeps
    // its club, as the others do not move up.
    EXPECT_EQ(FESERIES_RemoveSlot(&p, 0), 1);
    EXPECT_EQ(FESERIES_RemoveSlot(&p, 0), 0);
    EXPECT_EQ(FESERIES_AddTeam(&p, 8, 4), 0) << "the first free slot";

    // FORWARD with nothing chosen: every slot a different club, for many seeds.
    for (uint32_t seed = 1; seed < 200; seed++) {
        FE_SeedRand15(seed);
        FESERIES_ResetPick(&p);
        for (int i = 0; i < 8; i++) EXPECT_EQ(FESERIES_AddRandomTeam(&p, 8), i);
        EXPECT_EQ(FESERIES_AddRandomTeam(&p, 8), -1);
        // A set drops repeats, so eight members mean eight different clubs; the bounds below also
        // catch an empty slot and the all-star squads.
        std::set<int> clubs(p.slots, p.slots + 8);
        EXPECT_EQ(clubs.size(), 8u) << seed;
        EXPECT_GE(*clubs.begin(), 0);
        EXPECT_LT(*clubs.rbegin(), 30);
    }

    // Stored and restored; a saved byte outside 0..29 or a repeat frees its slot.
    FESERIES_ResetPick(&p);
    FESERIES_AddTeam(&p, 4, 4);
    FESERIES_AddTeam(&p, 9, 4);
    p.user[9] = 1;
    FESERIES_StorePick(&p, 4);
    EXPECT_EQ(b->teamList[0], 4);
    EXPECT_EQ(b->teamList[2], -1);
    EXPECT_EQ(b->user[9], 1);
    FESERIES_Pick back;
    FESERIES_ResetPick(&back);
    // Restoring returns how many clubs were taken over.
    EXPECT_EQ(FESERIES_RestorePick(&back, 4), 2);
    EXPECT_EQ(back.slots[1], 9);
    EXPECT_EQ(back.user[9], 1);
    // Of the five slots read, 31 and -7 are out of range and the second 4 is a repeat, so 4 and 29
    // remain and the result is 2. They keep slots 0 and 4, and the 9 left in the pick by the
    // earlier restore is overwritten.
    const int8_t saved[8] = {4, 31, 4, -7, 29, -1, -1, -1};
    std::memcpy(b->teamList, saved, 8);
    EXPECT_EQ(FESERIES_RestorePick(&back, 5), 2);
    const int8_t kept[5] = {4, -1, -1, -1, 29};
    EXPECT_EQ(std::memcmp(back.slots, kept, 5), 0);
    EXPECT_EQ(std::memcmp(b->teamList, kept, 5), 0) << "the bad bytes are freed in the record";
}

TEST_F(Series, TheTableOrdersByPercentageThenRunsAndCountsBothSides) {
    start({2, 6, 10, 14}, 1);
    FESERIES_Row rows[8];
    ASSERT_EQ(FESERIES_FillTable(rows), 4);
    char t[7][16];
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(rows[i].slot, i) << "slot order before any game";
        FESERIES_RowTexts(rows[i], i == 0, t);
        EXPECT_STREQ(t[3], ".000");
    }
    // With nothing decided the winner is simply the club of the top row.
    EXPECT_EQ(FESERIES_winner, 2);

    // Day 1: slot 1 visits slot 2, slot 3 visits slot 4.
    play(3, 5); // 2 beats 6 away, 5-3
    play(4, 1); // 14 beats 10 at home, 4-1
    ASSERT_EQ(FESERIES_FillTable(rows), 4);
    // Both winners 1.000: 2 scored more. Both losers .000: 6 scored more.
    const int order[4] = {2, 14, 6, 10};
    // Runs come from both sides of a game: club 2 visited and has 5 for and 3 against, while its
    // host, club 6, has 3 for and 5 against.
    const int rf[4] = {5, 4, 3, 1}, ra[4] = {3, 1, 5, 4};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(rows[i].team, order[i]) << i;
        EXPECT_EQ(rows[i].runsFor, rf[i]) << i;
        EXPECT_EQ(rows[i].runsAgainst, ra[i]) << i;
    }
    FESERIES_RowTexts(rows[0], true, t);
    EXPECT_STREQ(t[3], "1.000");
    // The leader's games behind are a dash. Club 10 at 0-1 is (1 - 0 + 1 - 0) / 2 = 1 behind a
    // leader at 1-0.
    EXPECT_STREQ(t[4], "-");
    FESERIES_RowTexts(rows[3], false, t);
    EXPECT_STREQ(t[4], "1");
    EXPECT_STREQ(t[5], "1");
    EXPECT_STREQ(t[6], "4");

    // Equal percentages and runs for: fewer runs against first.
    b->wins[6] = b->wins[10] = 1;
    b->losses[6] = b->losses[10] = 1;
    // Club 10 was the visitor of the second game, so it now has 3 for and 4 against, level with
    // club 6 on runs for. Wins and losses come from the counters but runs from the stored games,
    // so both had to be changed.
    b->rounds[0][1].visitorRuns = 3;
    ASSERT_EQ(FESERIES_FillTable(rows), 4);
    EXPECT_EQ(rows[2].team, 10) << "3 for and 4 against before 3 for and 5 against";
    EXPECT_EQ(rows[3].team, 6);

    // One club without a decision goes last, below a club with only losses.
    std::memset(b->wins, 0, sizeof b->wins);
    std::memset(b->losses, 0, sizeof b->losses);
    for (auto &day : b->rounds)
        for (SEASON_Series &g : day) g.result &= ~FESERIES_PLAYED;
    b->wins[6] = 2;
    b->losses[10] = 1;
    b->wins[14] = 1, b->losses[14] = 1;
    ASSERT_EQ(FESERIES_FillTable(rows), 4);
    const int order2[4] = {6, 14, 10, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(rows[i].team, order2[i]) << i;
    // Three halves become 1 here, whereas the season's standings keep half games and show 2.5.
    EXPECT_EQ(rows[2].behind, 1) << "(2 + 1 - 0 - 0) / 2, truncated";
}

TEST(SeriesTexts, PercentagesAndGamesBehind) {
    const struct {
        int wins, losses, behind;
        const char *pct;
    } cases[] = {{3, 0, 0, "1.000"}, {1, 19, 4, ".050"}, {1, 2, 7, ".333"}, {0, 0, 0, ".000"}};
    for (const auto &c : cases) {
        FESERIES_Row row{};
        row.team = 1;
        row.wins = c.wins;
        row.losses = c.losses;
        // The percentage is in whole thousandths, rounded down: 1-19 gives 1000 / 20 = 50, shown
        // as .050 with its zero kept. A club without decisions is tested first, as it would divide
        // by zero.
        row.percent = c.wins + c.losses ? c.wins * 1000 / (c.wins + c.losses) : 0;
        row.behind = c.behind;
        char t[7][16];
        // The row is not marked as the leader, so 0 games behind is written as 0 and not as a
        // dash.
        FESERIES_RowTexts(row, false, t);
        EXPECT_STREQ(t[3], c.pct) << c.wins << "-" << c.losses;
        EXPECT_EQ(std::to_string(c.behind), t[4]);
        EXPECT_EQ(std::to_string(c.wins), t[1]);
    }
}

TEST_F(Series, AGameIsRecordedOnceWhateverTheScreensAfterIt) {
    start({1, 2}, 2);
    EXPECT_EQ(FESERIES_Days(b), 2);
    play(6, 2);
    EXPECT_EQ(b->wins[2], 1) << "slot 2 hosts the first day";
    EXPECT_EQ(b->rounds[0][0].result & (FESERIES_COMPUTER | FESERIES_PLAYED),
              FESERIES_COMPUTER | FESERIES_PLAYED)
        << "recording keeps who played the game";
    // Two clubs play one game a day, so a single recorded game moves the position to the next day.
    EXPECT_EQ(b->position & 31, 1u);
    // The box score, the table, the statistics and the table again: nothing more recorded.
    for (int from : {64, 50, 11}) {
        // The screen number only labels a failure and is not passed on. With the game already
        // recorded, each further call must return 0 and leave the position alone.
        EXPECT_EQ(SERIES_RecordEndedGame(), 0) << from;
        EXPECT_EQ(b->position & 31, 1u) << from;
    }
    // One game gives one win and one loss, so a second recording would raise the sum above 2.
    EXPECT_EQ(b->wins[1] + b->wins[2] + b->losses[1] + b->losses[2], 2);
    EXPECT_FALSE(FESERIES_IsOver());
    play(1, 0);
    EXPECT_EQ(b->rounds[1][0].home, 1) << "the second meeting turns the hosts round";
    EXPECT_EQ(b->wins[1], 1);
    EXPECT_TRUE(FESERIES_IsOver());
}

TEST_F(Series, TheDayViewShowsTheCurrentDaysGamesWithSeriesRecords) {
    start({3, 8, 12, 20, 25}, 1, {12});
    play(2, 7); // day 1, game 1
    // The day has two games and only the first is recorded, so the current day is still the first.
    FESEASON_DayView view;
    FESERIES_BuildDayView(&view);
    EXPECT_EQ(view.month, 3) << "April";
    EXPECT_EQ(view.dayOfMonth, 0);
    ASSERT_EQ(view.gameCount, 2) << "five clubs: two games and a day off";
    for (int i = 0; i < 2; i++) {
        // The expected clubs are read from the rounds, so the test does not depend on which slots
        // the table pairs on day 1. The home club is the box's first.
        const SEASON_Series &g = b->rounds[0][i];
        const FESEASON_Box &box = view.boxes[i];
        EXPECT_EQ(box.first, g.home);
        EXPECT_EQ(box.second, g.visitors);
        EXPECT_EQ(box.played, i == 0);
        EXPECT_EQ(box.computer, g.home != 12 && g.visitors != 12) << i;
        // No club plays twice in a day, so only the two clubs of the recorded game have a
        // decision.
        EXPECT_EQ(box.firstWins + box.firstLosses, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(view.boxes[0].firstRuns, 2);
    EXPECT_EQ(view.boxes[0].secondRuns, 7);
    EXPECT_EQ(view.boxes[0].secondWins, 1);
}

// A series day of computer games is simulated game by game, each final score held on the
// screen before the next game.
TEST_F(Series, ASimulatedDayHoldsEachFinalScore) {
    GAME_InstallLinks();
    // No club is a user's, so no game stops the simulation.
    start({3, 8, 12, 20}, 1);
    FESEASON_simJournal = {};
    EXPECT_EQ(FESERIES_SimGamesScreen(), 0);
    // Four clubs once have six games, but the call ends with the current day's two.
    EXPECT_EQ(FESEASON_simJournal.simulated, 2);
    EXPECT_EQ(FESEASON_simJournal.finalFrames, 2 * FESEASON_FINALTICKS);
    for (int i = 0; i < 2; i++) EXPECT_TRUE(b->rounds[0][i].result & FESERIES_PLAYED) << i;
}

} // namespace
