// The season command on the test install tree: a short season played to its end with every
// game recorded, one seed one season, a season stopped at a day and continued from its
// league image ending as the straight run, and the command's options.
#include "game/gamefixture.h"
#include "seasonrun.h"

#include "season.h"
#include "sim.h"
#include "testutil.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class SeasonRun : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        saved = FE_settings;
        const std::filesystem::path root = gametest::installtree();
        if (root.empty() || chdir(root.c_str()) || !INSTALL_ReadPaths("install.dat"))
            GTEST_SKIP() << "no test install tree";
        setdirectory(INSTALL_paths.path[INSTALL_DATA]);
        if (!PLAYERDB_file.block) {
            ASSERT_EQ(PLAYERDB_Load(), 1);
        }
        LEAGUE_Init();
        GAME_InstallLinks();
    }
    void TearDown() override { FE_settings = saved; }

    // The report of the season played so far, as text.
    static std::string report(const QVSEASON_Tally &tally) {
        char *text = nullptr;
        size_t size = 0;
        FILE *out = open_memstream(&text, &size);
        QVSEASON_Report(out, {}, tally);
        std::fclose(out);
        std::string s(text, size);
        std::free(text);
        return s;
    }

    FE_Settings saved;
    // The report of the straight season of the first test, for the continued season.
    static inline std::string straight;
};

TEST_F(SeasonRun, ShortSeasonRecordsEveryGame) {
    QVSEASON_Options o;
    o.games = 15;
    o.seed = 11;
    o.dh = 1;
    ASSERT_EQ(QVSEASON_Setup(o), 1);
    QVSEASON_Tally tally;
    ASSERT_EQ(QVSEASON_Run(o, tally, nullptr), 1);
    const SEASON_Record *r = SEASON_GetRecord();
    EXPECT_TRUE(r->flags & SEASON_F_PLAYOFFS);
    EXPECT_EQ(tally.allStarGames, 1);
    for (int d = 0; d < r->dayCount; d++)
        for (const SEASON_Game &g : r->schedule[d])
            if (!SEASON_GameEmpty(g)) {
                EXPECT_TRUE(g.word0 & SEASON_G_PLAYED) << "day " << d;
            }
    int wins = 0, losses = 0, scored = 0, allowed = 0;
    for (int t = 0; t < SEASON_TEAMS; t++) {
        SEASON_Standing s{};
        SEASON_GetStanding(t, &s);
        EXPECT_GE(s.wins + s.losses, 15) << "team " << t;
        wins += s.wins, losses += s.losses, scored += s.runsScored, allowed += s.runsAllowed;
    }
    EXPECT_EQ(wins, losses);
    EXPECT_EQ(scored, allowed);
    EXPECT_EQ(scored, tally.runs);
    EXPECT_EQ(wins + tally.ties, tally.games);
    // The league's batting lines hold every run of the season.
    EXPECT_EQ(QVSEASON_LeagueRates(2).runs, tally.runs);
    EXPECT_EQ(QVSEASON_LeagueRates(0).runs + QVSEASON_LeagueRates(1).runs, tally.runs);
    // Each league's awards go to a qualified player of that league.
    for (int league = 0; league < 2; league++) {
        int team, slot;
        SEASON_PickBatterAward(league, &team, &slot);
        EXPECT_EQ(team / 14 > 0 ? 1 : 0, league);
        EXPECT_GT(SEASON_BatterScore(slot, team), 0);
        SEASON_PickPitcherAward(league, &team, &slot);
        EXPECT_GT(SEASON_PitcherScore(slot, team), 0);
    }
    const std::string text = report(tally);
    straight = text;
    for (const char *part :
         {"Standings", "League 0 leaders", "League 1 leaders", "Home runs", "Earned run average",
          "Saves", "most valuable batter: ", "best pitcher: ", "League rates", "runs a game"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

// A season stopped after a day and continued from its league image (all a save keeps),
// with another season played in between, ends as the straight run of the same seed.
TEST_F(SeasonRun, AContinuedSeasonEndsAsTheStraightRun) {
    if (straight.empty()) GTEST_SKIP() << "runs after the straight season";
    QVSEASON_Options o;
    o.games = 15;
    o.seed = 11;
    o.dh = 1;
    ASSERT_EQ(QVSEASON_Setup(o), 1);
    QVSEASON_Options part = o;
    part.stopAfter = 7;
    QVSEASON_Tally tally;
    ASSERT_EQ(QVSEASON_Run(part, tally, nullptr), 0);
    EXPECT_EQ(SEASON_GetRecord()->today, 8);
    auto image = std::make_unique<LEAGUE_Database>();
    std::memcpy(image.get(), LEAGUE_db, sizeof *image);
    const FE_Settings settings = FE_settings;
    LEAGUE_Init();
    QVSEASON_Options other = o;
    other.seed = 99;
    ASSERT_EQ(QVSEASON_Setup(other), 1);
    QVSEASON_Tally scratch;
    QVSEASON_PlayDay(other.seed, scratch);
    std::memcpy(LEAGUE_db, image.get(), sizeof *image);
    FE_settings = settings;
    ASSERT_EQ(QVSEASON_Run(o, tally, nullptr), 1);
    EXPECT_EQ(report(tally), straight);
}

TEST(SeasonOptions, Checked) {
    QVSEASON_Options o;
    EXPECT_EQ(QVSEASON_CheckOptions(o), "");
    for (int games : {0, 16, 161, 163}) {
        QVSEASON_Options b = o;
        b.games = games;
        EXPECT_NE(QVSEASON_CheckOptions(b), "") << games;
    }
    for (int innings : {0, 2, 11}) {
        QVSEASON_Options b = o;
        b.innings = innings;
        EXPECT_NE(QVSEASON_CheckOptions(b), "") << innings;
    }
    QVSEASON_Options b = o;
    b.dh = 3;
    EXPECT_NE(QVSEASON_CheckOptions(b), "");
}

TEST(SeasonCommand, PrintsASeasonAndRefusesBadOptions) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    const std::string program = (qvtest::bindir() / "qvseason").string();
    const auto run = qvtest::runprogram({program, "--games", "15", "--seed", "2"}, root);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char *part :
         {"Season of 15 games", "through day", "Standings", "leaders", "Awards", "League rates"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--games", "20"}, {"--innings", "4"}, {"--seed", "x"}, {"--bogus", "1"}, {"--dh"}}) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto bad = qvtest::runprogram(argv, root);
        EXPECT_EQ(bad.status, 2) << args[0] << ": " << bad.output;
        EXPECT_NE(bad.output.find("usage"), std::string::npos);
    }
    // Outside an install tree it says so.
    qvtest::TempDir empty;
    const auto none = qvtest::runprogram({program, "--games", "15"}, empty.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("install"), std::string::npos) << none.output;
}

} // namespace
