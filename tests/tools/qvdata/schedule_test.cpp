// The season schedule files: the calendars laid out from data/schedule.txt keep their
// contracts, the checker names the faults it is shown, and a whole season of each length
// runs through the season engine on scripted results to its end, tie-break days included,
// with standings that agree with the schedule.
#include "league/leaguefixture.h"

#include "fixmath.h"
#include "gameblock.h"
#include "matchsetup.h"
#include "schedule.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// EXPECT is used because gtest's ASSERT macros need a void function; after a failed read the
// caller carries on with s as it was left.
QVDATA_ScheduleSettings settings() {
    QVDATA_ScheduleSettings s;
    EXPECT_TRUE(QVDATA_ReadScheduleSettings(fs::path(QV_SOURCE_DIR) / "data" / "schedule.txt", s));
    return s;
}

// The nine values of record slot of a day in a file image.
int32_t *record(std::string &image, int day, int slot) {
    // A day takes 540 bytes, 15 slots of 36, and a slot is nine 32-bit values: day 2, slot 3
    // starts at byte 2 * 540 + 3 * 36 = 1188. The pointer goes into the string's own buffer, so a
    // resize makes it stale, and day and slot must lie within the image.
    return reinterpret_cast<int32_t *>(&image[size_t(day) * 540 + size_t(slot) * 36]);
}

TEST(ScheduleFiles, EveryLengthKeepsItsContracts) {
    const QVDATA_ScheduleSettings s = settings();
    for (int index = 0; index < 4; index++) {
        const QVDATA_Calendar cal = QVDATA_LayOutCalendar(s, index);
        EXPECT_EQ(cal, QVDATA_LayOutCalendar(s, index)) << "one seed, one calendar";
        std::string l0, l1;
        QVDATA_ScheduleFiles(cal, index, l0, l1);
        EXPECT_EQ(QVDATA_CheckScheduleFiles(l0, l1, index, s.days[index]), "") << index;
        // Series of two to four games: club 0 changes opponents at most every other game.
        int changes = 0, last = -1;
        for (const auto &day : cal)
            for (const QVDATA_SchedGame &g : day)
                if (!g.allstar && (g.home == 0 || g.visitors == 0)) {
                    // Club 0 adds nothing to the sum, so this is the other club whichever side
                    // club 0 plays on. last starts at -1 so that the first game is no change; with
                    // at least two games to a series, the changes can't pass half the games.
                    const int opponent = g.home + g.visitors;
                    changes += last >= 0 && opponent != last;
                    last = opponent;
                }
        EXPECT_LE(changes, SEASON_gamesByIndex[index] / 2) << index;
    }
}

TEST(ScheduleFiles, TheCheckerNamesEachFault) {
    const QVDATA_ScheduleSettings s = settings();
    const QVDATA_Calendar cal = QVDATA_LayOutCalendar(s, 0);
    std::string l0, l1;
    QVDATA_ScheduleFiles(cal, 0, l0, l1);
    // The faults below need a day with league games, so empty days and a day that opens with the
    // all-star game are passed over.
    int gameday = 0;
    while (cal[size_t(gameday)].empty() || cal[size_t(gameday)][0].allstar) gameday++;
    // spoil puts one fault into copies of the two files, and names is text the checker's answer
    // must contain. The short file loses one 36-byte record: 18 days of 540 bytes make 9720, which
    // leaves 9684.
    struct Case {
        const char *what;
        std::function<void(std::string &, std::string &)> spoil;
        const char *names;
    } cases[] = {
        {"a short file", [](std::string &a, std::string &) { a.resize(a.size() - 36); },
         "zsn15al.bin: 9684 bytes"},
        {"a team past 29", [&](std::string &a, std::string &) { record(a, gameday, 2)[1] = 40; },
         "zsn15al.bin day"},
        {"a score set", [&](std::string &, std::string &b) { record(b, gameday, 0)[8] = 3; },
         "zsn15nl.bin day"},
        {"flag 16 not the home league",
         [&](std::string &a, std::string &) { record(a, gameday, 0)[4] = 1; }, "home league"},
        {"league 0 without its end mark",
         [&](std::string &a, std::string &) {
             // The slot of the end mark depends on how many games the day has, so all 15 are
             // searched for it.
             for (int slot = 0; slot < 15; slot++)
                 if (record(a, gameday, slot)[0] == -1)
                     record(a, gameday, slot)[0] = record(a, gameday, slot)[1] = 127;
         },
         "no -1"},
        {"a team twice a day",
         [&](std::string &a, std::string &) {
             record(a, gameday, 1)[0] = record(a, gameday, 0)[0];
         },
         "plays twice"},
        {"a game too many",
         [&](std::string &a, std::string &) {
             // Slot 7 gets slot 0's game with its two teams swapped, and slot 8 gets a -1 so that
             // the day's list still has an end mark.
             int *end = record(a, gameday, 7);
             const int *first = record(a, gameday, 0);
             std::memcpy(end, first, 36);
             std::swap(end[0], end[1]);
             int *next = record(a, gameday, 8);
             next[0] = -1;
         },
         "games"},
    };
    for (const Case &c : cases) {
        std::string a = l0, b = l1;
        c.spoil(a, b);
        const std::string error = QVDATA_CheckScheduleFiles(a, b, 0, s.days[0]);
        EXPECT_NE(error.find(c.names), std::string::npos) << c.what << ": " << error;
    }
}

// A whole season on scripted results. Every home team wins, which leaves whole divisions
// level at the end and sends the season through its tie-break days; every 37th game is
// tied and played again later.
class WholeSeason : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
    }
};

TEST_F(WholeSeason, EachLengthRunsToItsEndWithStandingsFromTheSchedule) {
    const QVDATA_ScheduleSettings s = settings();
    for (int index = 0; index < 4; index++) {
        std::string files[2];
        QVDATA_ScheduleFiles(QVDATA_LayOutCalendar(s, index), index, files[0], files[1]);
        qvtest::writefile(dir / SEASON_scheduleFiles[index], files[0]);
        // Index 3 writes its first file alone; for 0 to 2 the second file's name stands four
        // places on in the table, at 4 to 6.
        if (index != 3) qvtest::writefile(dir / SEASON_scheduleFiles[index + 4], files[1]);
        SEASON_ClearRecord();
        SEASON_Record *r = SEASON_GetRecord();
        r->dayCount = uint8_t(s.days[index]);
        r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
        r->flags = uint32_t(index) << 4;
        r->date = 90u | 9u << 13;
        std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
        r->userTeams[0] = 4;
        // 0xFF is no team number, so the later check that bestRecord[0] is below 14 passes only if
        // the season has filled it in.
        r->bestRecord[0] = r->bestRecord[1] = 0xFF;
        randseed(uint32_t(11 + index));
        ASSERT_EQ(SEASON_BuildSchedule(), 1);
        ASSERT_EQ(QVDATA_CheckCalendar(QVDATA_RecordCalendar(*r), SEASON_gamesByIndex[index]), "");

        int result = 0, tiebreakdays = 0, n = 0;
        // Each pass plays what is left of one day and then advances; a result of 3 ends the loop
        // and 1 counts as a tie-break day. The bound on day fails the test if the season runs on
        // without an end.
        while (result != 3) {
            const int day = r->today;
            ASSERT_LT(day, SEASON_MAXDAYS);
            for (int slot = 0; slot < SEASON_SLOTS; slot++) {
                const SEASON_Game g = r->schedule[day][slot];
                if (SEASON_GameEmpty(g) || (g.word0 & SEASON_G_PLAYED)) continue;
                SEASON_PlayScheduledGame(day, slot, (g.word0 & SEASON_G_COMPUTER) ? 1 : 0);
                // ++n comes first so that an all-star game is counted too, though it is not made a
                // tie. In the other games n = 4, 5, 6, 7 give 2-1, 3-2, 4-1 and 5-2, and the
                // pattern repeats, so the first score is the higher whenever there is no tie.
                const bool tie = ++n % 37 == 0 && !(g.word0 & SEASON_G_ALLSTAR);
                GAME_score[0] = uint8_t(tie ? 3 : 2 + n % 4);
                GAME_score[4] = uint8_t(tie ? 3 : 1 + n % 2);
                SEASON_RecordGameResult();
            }
            result = SEASON_AdvanceDay();
            tiebreakdays += result == 1;
        }
        EXPECT_GT(tiebreakdays, 0) << index;
        EXPECT_LT(r->dayCount, SEASON_MAXDAYS) << "every tie found a make-up day";
        EXPECT_TRUE(r->flags & SEASON_F_PLAYOFFS);
        EXPECT_EQ(r->leagueFlags[0] & 0x40, 0x40);
        EXPECT_EQ(r->leagueFlags[1] & 0x40, 0x40);
        EXPECT_LT(r->bestRecord[0], 14);
        EXPECT_GE(r->bestRecord[1], 14);

        // The standings, counted again from the played slots of the schedule.
        SEASON_Standing expect[30] = {};
        int scheduled[30] = {};
        for (int d = 0; d < r->dayCount; d++)
            for (const SEASON_Game &g : r->schedule[d]) {
                if (SEASON_GameEmpty(g) || (g.word0 & SEASON_G_ALLSTAR)) continue;
                ASSERT_TRUE(g.word0 & SEASON_G_PLAYED) << "day " << d;
                const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
                const int hr = SEASON_GameHomeRuns(g), vr = SEASON_GameVisitorRuns(g);
                scheduled[h]++;
                scheduled[v]++;
                expect[h].runsScored += uint16_t(hr), expect[h].runsAllowed += uint16_t(vr);
                expect[v].runsScored += uint16_t(vr), expect[v].runsAllowed += uint16_t(hr);
                // A tie adds its runs to both clubs but no game played, win or loss: 3-3 puts 3 on
                // all four run totals and stops here.
                if (hr == vr) continue;
                expect[h].played++, expect[v].played++;
                (hr > vr ? expect[h].wins : expect[v].wins)++;
                (hr > vr ? expect[v].losses : expect[h].losses)++;
            }
        for (int t = 0; t < 30; t++) {
            const SEASON_Standing &got = r->standings[t];
            EXPECT_EQ(got.wins, expect[t].wins) << index << " team " << t;
            EXPECT_EQ(got.losses, expect[t].losses) << index << " team " << t;
            EXPECT_EQ(got.played, expect[t].played) << index << " team " << t;
            EXPECT_EQ(got.runsScored, expect[t].runsScored) << index << " team " << t;
            EXPECT_EQ(got.runsAllowed, expect[t].runsAllowed) << index << " team " << t;
            // Tied games are not in played, so the full number is reached only when they have been
            // made up. Tie-break games can take a club past it, hence at least and not equal.
            EXPECT_GE(got.played, SEASON_gamesByIndex[index]) << index << " team " << t;
        }
    }
}

} // namespace
