// The Home Run Derby from the main menu, headless: a regular derby of computer batters
// simulated to its results and played again, a tournament of eight computer batters
// simulated match by match to its champion, and a derby of one batter at the keyboard
// played by the game, whose top ten is written to topten.bin and read by the next start.
#include "golden.h"
#include "menurun.h"

#include "install.h"
#include "mem.h"
#include "userrec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace menutest;

namespace {

std::string topTenFile() { return install() + "/data/topten.bin"; }

std::string readAll(const std::string &file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Each run starts and ends without a top ten of an earlier run.
class DerbyMenus : public Menus {
  protected:
    void SetUp() override {
        Menus::SetUp();
        std::remove(topTenFile().c_str());
    }
    void TearDown() override {
        std::remove(topTenFile().c_str());
        Menus::TearDown();
    }
    static void matchGoldens(const std::string &shots, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            qvtest::Picture p;
            ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
            EXPECT_TRUE(
                qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
                << name;
            std::remove((shots + "/" + name + ".png").c_str());
        }
    }
};

// Without a top ten BACK on the set-up leaves for the main menu; the pick screen keeps a
// regular derby without batters; four batters without a controller are simulated at once,
// the results show four rows, PLAYYES simulates again, PLAYNO leads to the top ten and its
// FORWARD to the main menu.
TEST_F(DerbyMenus, ARegularDerbyOfComputerBattersIsSimulatedPlayedAgainAndEnds) {
    qvtest::instancetag("derby-regular");
    char folder[] = "/tmp/qvderbyshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus("wait screen 2\n"
                            "click HRDERBY\n"
                            "wait screen 40\n"
                            "click BACK\n"
                            "wait screen 2\n"
                            "click HRDERBY\n"
                            "wait screen 40\n"
                            "expect text TEXTMODE REGULAR\n"
                            "expect text TEXTLENGTH 10\n"
                            "idle 40\n"
                            "shot fe_derby_setup\n"
                            "click FORWARD\n"
                            "wait screen 31\n"
                            "click FORWARD\n"
                            "wait node OVERLAY2\n"
                            "click OKBUTTON\n"
                            "idle 5\n"
                            "expect screen 31\n"
                            "click SLOTROW1\n"
                            "click SLOTROW2\n"
                            "click SLOTROW3\n"
                            "click SLOTROW4\n"
                            "idle 40\n"
                            "shot fe_derby_pick\n"
                            "click FORWARD\n"
                            "wait screen 4\n"
                            "click FORWARD\n"
                            "wait screen 41\n"
                            "expect value ROW4 0\n"
                            "expect value ROW5 -1\n"
                            "expect frame B1CONTROL 0\n"
                            "click B1CONTROL\n"
                            "expect frame B1CONTROL 24\n"
                            "click ROW2\n"
                            "click B2CONTROL\n"
                            "click ROW3\n"
                            "click B3CONTROL\n"
                            "click ROW4\n"
                            "click SSCONTROL\n"
                            "expect frame SSCONTROL 24\n"
                            "idle 40\n"
                            "shot fe_derby_controllers\n"
                            "click FORWARD\n"
                            "wait screen 45\n"
                            "expect value ROW4 0\n"
                            "expect value ROW5 -1\n"
                            "expect value HIGHLIGHT1 0\n"
                            "idle 40\n"
                            "shot fe_derby_results\n"
                            "click FORWARD\n"
                            "wait node PLAYAGAIN\n"
                            "click PLAYYES\n"
                            "wait screen 45\n"
                            "click FORWARD\n"
                            "wait node PLAYAGAIN\n"
                            "click PLAYNO\n"
                            "wait screen 46\n"
                            "idle 40\n"
                            "shot fe_derby_topten\n"
                            "click FORWARD\n"
                            "wait screen 2\n",
                            {"--ticks", "3000", "--shot", shots});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 45\n"), 2u) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 0u) << "simulated, never played";
    EXPECT_EQ(r.output.find("is missing"), std::string::npos) << r.output;
    // Leaving the top ten writes it, whole, even when no entry is held.
    EXPECT_EQ(readAll(topTenFile()).size(), 100u);
    matchGoldens(shots, {"fe_derby_setup", "fe_derby_pick", "fe_derby_controllers",
                         "fe_derby_results", "fe_derby_topten"});
    rmdir(folder);
}

// Eight random batters, all given to the computer, play the seven matches of the bracket
// by simulation; the champion's bracket leads to the results and the top ten.
TEST_F(DerbyMenus, ATournamentOfComputerBattersIsSimulatedToItsChampion) {
    qvtest::instancetag("derby-tournament");
    char folder[] = "/tmp/qvderbyshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    std::string script = "wait screen 2\n"
                         "click HRDERBY\n"
                         "wait screen 40\n"
                         "click RGHTBUTMODE\n"
                         "expect text TEXTMODE TOURNAMENT\n"
                         "click FORWARD\n"
                         "wait screen 31\n"
                         "click SLOTROW2\n"
                         "click FORWARD\n"
                         "wait screen 4\n"
                         "click FORWARD\n"
                         "wait screen 41\n"
                         "expect value VS1 0\n"
                         "expect value ROW8 0\n"
                         "expect frame B2CONTROL 24\n"
                         "click B1CONTROL\n"
                         "expect frame B1CONTROL 24\n"
                         "click FORWARD\n";
    for (int match = 0; match < 7; match++) {
        script += "wait screen 42\n";
        if (match == 0) script += "idle 40\nshot fe_derby_match\n";
        script += "click FORWARD\nwait screen 43\n";
        if (match == 0) script += "idle 40\nshot fe_derby_final\n";
        script += "click FORWARD\nwait screen 44\n";
        // The standings' button to the derby's save screen, which saves and loads, is named
        // for both.
        if (match == 0)
            script += "expect value QUARTGROUP1 0\nexpect value QUARTGROUP2 -1\n"
                      "expect text LOADOPTION/LABEL Load/Save\n";
        if (match == 6) script += "expect value WINNERGROUP 0\nidle 40\nshot fe_derby_bracket\n";
        else script += "expect value WINNERGROUP -1\n";
        script += "click FORWARD\n";
    }
    script += "wait screen 45\n"
              "expect value ROW8 0\n"
              "click FORWARD\n"
              "wait screen 46\n"
              "click FORWARD\n"
              "wait screen 2\n";
    const MenuRun r = menus(script, {"--ticks", "3000", "--shot", shots});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 42\n"), 7u) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 43\n"), 7u) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 0u) << r.output;
    matchGoldens(shots, {"fe_derby_match", "fe_derby_final", "fe_derby_bracket"});
    rmdir(folder);
}

// One batter on the keyboard, two pitches a turn: the game plays him taking both, the
// results show his line without a home run, the stored top ten keeps its entry and is
// written again when the top ten ends; the next start reads it, so HRDERBY opens on it and
// BACK on the set-up goes back to it.
TEST_F(DerbyMenus, AKeyboardBatterPlaysTheGameAndTheTopTenIsKept) {
    qvtest::instancetag("derby-keyboard");
    // Player 0 with 12 home runs, longest 455, streak 4, total 5000: entry 9, the best.
    std::string table(100, '\0');
    const int16_t entry[5] = {0, 455, 12, 4, 5000};
    for (int i = 0; i < 10; i++) {
        const int16_t empty[5] = {-1, 0, 0, 0, 0};
        for (int f = 0; f < 5; f++) {
            const int16_t v = i == 9 ? entry[f] : empty[f];
            table[size_t(i * 10 + f * 2)] = char(v & 0xFF);
            table[size_t(i * 10 + f * 2 + 1)] = char((v >> 8) & 0xFF);
        }
    }
    std::ofstream(topTenFile(), std::ios::binary) << table;
    const MenuRun r = menus("wait screen 2\n"
                            "click HRDERBY\n"
                            "wait screen 46\n"
                            "expect text HRTEXT1 12\n"
                            "expect text AVGTEXT1 416\n"
                            "expect value HRTEXT2 -1\n"
                            "click FORWARD\n"
                            "wait screen 40\n"
                            "click RGHTBUTRULE\n"
                            "click LEFTBUTLENGTH\nclick LEFTBUTLENGTH\nclick LEFTBUTLENGTH\n"
                            "click LEFTBUTLENGTH\nclick LEFTBUTLENGTH\nclick LEFTBUTLENGTH\n"
                            "click LEFTBUTLENGTH\nclick LEFTBUTLENGTH\n"
                            "expect text TEXTRULE PITCHES\n"
                            "expect text TEXTLENGTH 2\n"
                            "click FORWARD\n"
                            "wait screen 31\n"
                            "click SLOTROW1\n"
                            "click FORWARD\n"
                            "wait screen 4\n"
                            "click FORWARD\n"
                            "wait screen 41\n"
                            "expect frame B1CONTROL 0\n"
                            "click FORWARD\n"
                            "wait games 1 20000\n"
                            "wait screen 45\n"
                            "expect text HRTYPE1 0\n"
                            "expect text AVG1 0\n"
                            "expect value ROW2 -1\n"
                            "click FORWARD\n"
                            "wait node PLAYAGAIN\n"
                            "click PLAYNO\n"
                            "wait screen 46\n"
                            "expect text HRTEXT1 12\n"
                            "click BACK\n"
                            "wait screen 45\n",
                            {"--ticks", "200000"});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game ended"), 1u) << r.output;
    EXPECT_EQ(readAll(topTenFile()), table) << "the same ten entries, entry 9 the best";

    // A fresh start reads it: the derby opens on the top ten, and the set-up's BACK goes
    // back to it.
    char folder[] = "/tmp/qvderbyshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun again = menus("wait screen 2\n"
                                "click HRDERBY\n"
                                "wait screen 46\n"
                                "expect text HRTEXT1 12\n"
                                "idle 40\n"
                                "shot fe_derby_topten_held\n"
                                "click FORWARD\n"
                                "wait screen 40\n"
                                "click BACK\n"
                                "wait screen 46\n",
                                {"--ticks", "3000", "--shot", shots});
    EXPECT_NE(again.output.find("the script ran to its end"), std::string::npos) << again.output;
    matchGoldens(shots, {"fe_derby_topten_held"});
    rmdir(folder);
}

// A tournament whose first batter is on the keyboard: his match is played by the game, and
// the menus go on to that match's result and the bracket, then to the next match, which
// the computer's batters play by simulation.
TEST_F(DerbyMenus, ATournamentMatchAtTheKeyboardGoesOnToItsResultAndTheBracket) {
    qvtest::instancetag("derby-tournament-keys");
    std::string script = "wait screen 2\n"
                         "click HRDERBY\n"
                         "wait screen 40\n"
                         "click RGHTBUTMODE\n"
                         "click RGHTBUTRULE\n";
    for (int k = 0; k < 9; k++) script += "click LEFTBUTLENGTH\n";
    script += "expect text TEXTLENGTH 1\n"
              "click FORWARD\n"
              "wait screen 31\n"
              "click FORWARD\n"
              "wait screen 4\n"
              "click FORWARD\n"
              "wait screen 41\n"
              "expect frame B1CONTROL 0\n"
              "expect frame B2CONTROL 24\n"
              "click FORWARD\n"
              "wait screen 42\n"
              "click FORWARD\n"
              "wait games 1 20000\n"
              "wait screen 43\n"
              "expect text HRTYPE 0\n"
              "click FORWARD\n"
              "wait screen 44\n"
              "expect value QUARTGROUP1 0\n"
              "expect value QUARTGROUP2 -1\n"
              "click FORWARD\n"
              "wait screen 42\n"
              "click FORWARD\n"
              "wait screen 43\n"
              "click FORWARD\n"
              "wait screen 44\n"
              "expect value QUARTGROUP2 0\n";
    const MenuRun r = menus(script, {"--ticks", "200000"});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game ended"), 1u) << r.output;
}

// With the user records switched on in the derby's set-up, a derby of
// a keyboard batter who takes his pitches and a computer batter whose turn the game works
// out: after the game the records screen opens once, for the second batter, whose records
// take the name typed there; then the derby's results follow.
TEST_F(DerbyMenus, TheRecordsScreenFollowsADerbyGame) {
    qvtest::instancetag("derby-records");
    // A records file of a known identity, so that the screen's GID is the same every run.
    std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s/user",
                  runfolder().c_str());
    if (!ramheapexists()) initram();
    USERREC_file = {};
    USERREC_file.made = 0x6d3a1200;
    USERREC_file.random = 0x00c0ffee;
    USERREC_file.ticks = 0x00001234;
    ASSERT_EQ(USERREC_Save(), USERREC_OK);
    char folder[] = "/tmp/qvderbyshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    std::string script = "wait screen 2\n"
                         "click HRDERBY\n"
                         "wait screen 40\n"
                         "click RGHTBUTUSER\n"
                         "expect text TEXTUSER ON\n"
                         "click RGHTBUTRULE\n";
    for (int k = 0; k < 5; k++) script += "click LEFTBUTLENGTH\n";
    script += "expect text TEXTRULE PITCHES\n"
              "expect text TEXTLENGTH 5\n"
              "click FORWARD\n"
              "wait screen 31\n"
              "click SLOTROW1\n"
              "click SLOTROW2\n"
              "click FORWARD\n"
              "wait screen 4\n"
              "click FORWARD\n"
              "wait screen 41\n"
              "click ROW2\n"
              "click B2CONTROL\n"
              "expect frame B1CONTROL 0\n"
              "expect frame B2CONTROL 24\n"
              "click FORWARD\n"
              "wait games 1 40000\n"
              "wait node USERNAME\n"
              "expect text PLAYERNUMBER PLAYER 2\n"
              "expect text GID 6d3a1200-00c0ffee-00001234\n"
              "type Ann\n"
              "idle 40\n"
              "shot fe_userrec_derby\n"
              "click FORWARD\n"
              "wait screen 45\n";
    const MenuRun r = menus(script, {"--ticks", "200000", "--shot", shots});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game ended"), 1u) << r.output;
    matchGoldens(shots, {"fe_userrec_derby"});
    rmdir(folder);
    USERREC_file = {};
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    EXPECT_STREQ(USERREC_file.derby[2].holder, "Ann");
    EXPECT_GT(USERREC_file.derby[2].value, 0);
    INSTALL_paths.path[INSTALL_USER][0] = 0;
}

// The pick screen's statistics button opens the player statistics on the listed club and
// FORWARD there comes back to the pick, whose chosen batter is still there: the regular
// derby may go on to the stadium.
TEST_F(DerbyMenus, ThePlayerButtonOpensHisStatisticsAndComesBack) {
    qvtest::instancetag("derby-playerinfo");
    const MenuRun r = menus("wait screen 2\n"
                            "click HRDERBY\n"
                            "wait screen 40\n"
                            "click FORWARD\n"
                            "wait screen 31\n"
                            "click SLOTROW1\n"
                            "click PLAYERINFO\n"
                            "wait screen 56\n"
                            "expect frame TEAMLOGO 30\n"
                            "click PLAYERBUTLEFT\n"
                            "click FORWARD\n"
                            "wait screen 31\n"
                            "click FORWARD\n"
                            "wait screen 4\n",
                            {"--ticks", "3000"});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 56\n"), 1u) << r.output;
    EXPECT_EQ(r.output.find("is missing"), std::string::npos) << r.output;
}

} // namespace
