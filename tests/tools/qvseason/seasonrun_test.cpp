// The season command on the test install tree: a short season played to its end with every
// game recorded, one seed one season, a season stopped at a day and continued from its
// league image ending as the straight run, the command's options, and a season saved by the
// command and continued from its slot by a fresh run ending as the straight run.
#include "game/gamefixture.h"
#include "seasonrun.h"

#include "save.h"
#include "season.h"
#include "sim.h"
#include "testutil.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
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

// The report of a command's output: from the standings to the league rates (the count of
// games simulated is of that run alone).
std::string reportpart(const std::string &output) {
    const size_t from = output.find("\nStandings\n"), to = output.find("Games simulated");
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return output.substr(from, to - from);
}

// An install tree of its own save and replay folders, reading the test tree's data.
void tempinstall(const std::filesystem::path &root, const qvtest::TempDir &dir) {
    std::ifstream in(root / "install.dat");
    std::string text, line;
    while (std::getline(in, line)) {
        for (const auto &[key, folder] : {std::pair{"USERPATH:", "user"},
                                          std::pair{"REPLAYPATH:", "replay"},
                                          std::pair{"SAVEPATH:", "save"}})
            if (line.rfind(key, 0) == 0) line = std::string(key) + " " + (dir / folder).string();
        text += line + "\n";
    }
    qvtest::writefile(dir / "install.dat", text);
}

TEST(SeasonCommand, ASavedSeasonLoadedInAFreshRunEndsAsTheStraightRun) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    const std::string program = (qvtest::bindir() / "qvseason").string();
    qvtest::TempDir dir;
    tempinstall(root, dir);
    const std::vector<std::string> season = {program, "--games", "15", "--seed", "7"};
    auto with = [&season](std::vector<std::string> more) {
        std::vector<std::string> argv = season;
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
    };
    const auto straight = qvtest::runprogram(season, dir.path());
    ASSERT_EQ(straight.status, 0) << straight.output;
    const std::string expected = reportpart(straight.output);
    ASSERT_FALSE(expected.empty()) << straight.output;

    // Saved after day 6 in slot 4, the saving run plays on to the same end.
    const auto saving = qvtest::runprogram(with({"--save-after", "6", "4"}), dir.path());
    ASSERT_EQ(saving.status, 0) << saving.output;
    EXPECT_NE(saving.output.find("Saved after day 6 in slot 4"), std::string::npos);
    EXPECT_EQ(reportpart(saving.output), expected);
    const std::filesystem::path file = dir / "save" / "SEAS04.SAV";
    ASSERT_TRUE(std::filesystem::exists(file));

    // A fresh run loads it and continues from day 7 with the season's own settings.
    const auto loaded =
        qvtest::runprogram({program, "--seed", "7", "--load", "4"}, dir.path());
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_NE(loaded.output.find("Season of 15 games"), std::string::npos) << loaded.output;
    EXPECT_NE(loaded.output.find("on from day 7"), std::string::npos) << loaded.output;
    EXPECT_EQ(reportpart(loaded.output), expected);
    // Continued with another seed, the days after the save go otherwise.
    const auto reseeded =
        qvtest::runprogram({program, "--seed", "8", "--load", "4"}, dir.path());
    ASSERT_EQ(reseeded.status, 0) << reseeded.output;
    EXPECT_NE(reportpart(reseeded.output), expected);

    // The settings are the saved season's: changing them with --load is refused.
    const auto settings = qvtest::runprogram(with({"--load", "4"}), dir.path());
    EXPECT_EQ(settings.status, 2) << settings.output;
    EXPECT_NE(settings.output.find("keeps its own settings"), std::string::npos);

    // A day already past saves nothing.
    const auto late = qvtest::runprogram(
        {program, "--seed", "7", "--load", "4", "--save-after", "3", "6"}, dir.path());
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("nothing saved"), std::string::npos) << late.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "save" / "SEAS06.SAV"));

    // A missing slot and a file with one byte changed are refused and nothing is played.
    const auto missing =
        qvtest::runprogram({program, "--seed", "7", "--load", "5"}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("no saved season in slot 5"), std::string::npos)
        << missing.output;
    std::string bytes = qvtest::readfile(file);
    ASSERT_EQ(bytes.size(), size_t(SAVE_GAMEFILEBYTES));
    bytes[100000] = char(bytes[100000] ^ 0x40);
    qvtest::writefile(file, bytes);
    const auto bad = qvtest::runprogram({program, "--seed", "7", "--load", "4"}, dir.path());
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("the saved season in slot 4 was refused: "), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("SEAS04.SAV"), std::string::npos) << bad.output;
    EXPECT_EQ(bad.output.find("Standings"), std::string::npos);

    // Bad slots are usage errors.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--load", "0"},
             {"--load", "41"},
             {"--save-after", "3", "41"},
             {"--save-after", "3"}}) {
        const auto usage = qvtest::runprogram(with(args), dir.path());
        EXPECT_EQ(usage.status, 2) << args[0] << ": " << usage.output;
    }
}

} // namespace
