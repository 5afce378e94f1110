// A damaged main motion bank or player file, as a player's copy of the game may hold one: the
// game that cannot be played is refused at its start, with the file named. Through the menus
// (the program's own start-up, mode loop and front end, headless) the menus come back and say
// so, a league's day as it was; qvgame's own games end the tool at once.
#include "leaguedb.h"
#include "menurun.h"
#include "season.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// How a damage spoils the files it names: 64 bytes flipped at a fraction of each file's
// length in tenths, or each file cut to half.
struct Damage {
    const char *what;
    std::vector<std::string> files;
    int tenths;        // 0: cut to half
    const char *named; // the file the notice names
    const char *why;   // what the log says was wrong
};

// The main banks (the software renderer's and the 3D card's) with 64 bytes flipped in a
// keyframe (about three tenths into the file, where the loader's checks of the keyframes' runs
// refuse it); the player file flipped in its middle (a player's codes) or cut to half.
const Damage bank = {"the main banks flipped",
                     {"bb99mot.mot", "bb99motx.mot"},
                     3,
                     "bb99motx.mot",
                     "bb99motx.mot: sequence "};
const Damage damages[] = {
    bank,
    {"the player file flipped",
     {"zplayers.att"},
     5,
     "zplayers.att",
     "zplayers.att: refused: player "},
    {"the player file cut",
     {"zplayers.att"},
     0,
     "zplayers.att",
     "zplayers.att: refused: the file is "},
};

// The run folder's install.dat names a data folder of its own: links to the tree's data
// files but for the damaged ones, spoiled copies.
void damage(const std::string &run, const Damage &d = bank) {
    std::ifstream in(run + "/install.dat");
    std::string text, data;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DATAPATH: ", 0) == 0) {
            data = line.substr(10);
            while (!data.empty() && (data.back() == '\r' || data.back() == ' ')) data.pop_back();
            if (fs::path(data).is_relative()) data = (fs::path(run) / data).string();
            line = "DATAPATH: " + run + "/damaged";
        }
        text += line + "\n";
    }
    in.close();
    ASSERT_FALSE(data.empty());
    std::ofstream(run + "/install.dat") << text;
    const fs::path damaged = fs::path(run) / "damaged";
    fs::create_directories(damaged);
    for (const fs::directory_entry &e : fs::directory_iterator(data))
        if (std::find(d.files.begin(), d.files.end(), e.path().filename()) == d.files.end())
            fs::create_symlink(fs::absolute(e.path()), damaged / e.path().filename());
    for (const std::string &file : d.files) {
        std::string bytes = qvtest::readfile(fs::path(data) / file);
        ASSERT_GT(bytes.size(), 1000u);
        if (d.tenths == 0) {
            bytes.resize(bytes.size() / 2);
        } else {
            const size_t at = bytes.size() * size_t(d.tenths) / 10;
            for (size_t i = at; i < at + 64; i++) bytes[i] = char(bytes[i] ^ 0xff);
        }
        qvtest::writefile(damaged / file, bytes);
    }
}

// The run folder's install made afresh (its saves kept), then damaged as d says.
void damageafresh(const Damage &d) {
    std::error_code ec;
    fs::remove_all(fs::path(runfolder()) / "damaged", ec);
    ASSERT_TRUE(qvtest::userinstall(install(), runfolder(), false));
    damage(runfolder(), d);
}

std::string noticeline(const Damage &d) {
    return std::string("expect text OVLINKERROR/DLGTEXT The game cannot start: the data file\\n") +
           d.named + " is damaged or missing.\n";
}

TEST_F(Menus, ADamagedDataFileIsNamedAtTheGamesStartAndTheMainMenuComesBack) {
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        ASSERT_NO_FATAL_FAILURE(damageafresh(d));
        const MenuRun r = menus("wait screen 2\n"
                                "click QUICKSTART\n"
                                "wait node OVLINKERROR\n" +
                                    noticeline(d) +
                                    "click LINKERROROK\n"
                                    "idle 2\n"
                                    "expect screen 2\n" +
                                    quitFromTheMainMenu,
                                {"--ticks", "3000"});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("qvgame: the game cannot start: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(d.why), std::string::npos) << r.output;
        // No tick of the game ran, and the menus came straight back to the main menu.
        EXPECT_EQ(r.output.find("qvgame: the game ended"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("qvgame: the game was stopped"), std::string::npos) << r.output;
        EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 2u) << r.output;
    }
}

// A season's game that cannot start (the motion bank damaged) comes back to the day hub with
// the notice, and the season stands as it was: the user's game not played, the day not over,
// the day's computer games before the user's simulated as the hub plays a day. (With the
// player file damaged no season is entered at all: below.)
TEST_F(Menus, ASeasonGameThatCannotStartLeavesTheSeasonAsItWas) {
    ASSERT_NO_FATAL_FAILURE(damageafresh(bank));
    const std::string path = leaguefile();
    ASSERT_FALSE(path.empty());
    const MenuRun r =
        menus(toAUsersHub + toTheUsersGame + "wait node OVLINKERROR\n" + noticeline(bank) +
                  "expect screen 37\n"
                  "click LINKERROROK\n"
                  "idle 2\n"
                  "expect screen 37\n",
              {"--ticks", "200000", "--league-out", path}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the game cannot start: "), std::string::npos) << r.output;
    SEASON_Record season;
    ASSERT_NO_FATAL_FAILURE(readseason(path, season));
    // The user's game waits, unplayed, and the day with it.
    EXPECT_EQ(season.today, 0) << "the day went on";
    const int user = season.userTeams[0];
    ASSERT_LT(user, 30);
    int userGames = 0, played = 0;
    for (const SEASON_Game &g : season.schedule[0]) {
        if (SEASON_GameEmpty(g)) continue;
        played += (g.word0 & SEASON_G_PLAYED) != 0;
        if (SEASON_GameHome(g) == user || SEASON_GameVisitors(g) == user) {
            userGames++;
            EXPECT_FALSE(g.word0 & SEASON_G_PLAYED) << "the game that never began was recorded";
        }
    }
    EXPECT_EQ(userGames, 1);
    EXPECT_EQ(season.standings[user].played, 0);
    EXPECT_GT(played, 0) << "the day's computer games before the user's were not played";
}

// A season saved while the player file was sound, the file damaged since: entering the season
// (the loaded season's day hub, or a new season's set-up) says that the player file cannot be
// used and goes back to the main menu. No screen of the league runs on blank players, nothing
// writes a league, and the slot keeps its bytes.
TEST_F(Menus, ADamagedPlayerFileIsNamedOnEnteringASeasonAndNoLeagueIsWritten) {
    const MenuRun saved = menus(toTheHub + "click SEASONLOADSAVE\n"
                                           "wait screen 10\n"
                                           "wait node LOADSAVEDG\n"
                                           "click LOADSAVEDG\n"
                                           "type Kept\n"
                                           "click LSSAVEBUTTON\n"
                                           "idle 5\n",
                                {"--ticks", "3000"}, 300);
    ASSERT_NE(saved.output.find("[FE] saved kind 1 slot 8"), std::string::npos) << saved.output;
    const fs::path slot = fs::path(runfolder()) / "user" / "save" / "SEAS09.SAV";
    const std::string kept = qvtest::readfile(slot);
    ASSERT_FALSE(kept.empty());
    const std::string notice = "expect text OVPLAYERFILE/DLGTEXT The player file zplayers.att "
                               "cannot be\\nused: no league is played or saved.\n";
    for (const Damage &d : {damages[1], damages[2]}) {
        SCOPED_TRACE(d.what);
        ASSERT_NO_FATAL_FAILURE(damageafresh(d));
        const MenuRun r = menus("wait screen 2\n"
                                "click LOAD\n"
                                "wait screen 8\n"
                                "wait node LOADSAVEDG\n"
                                "click SEASONBUTTON\n"
                                "idle 3\n"
                                "click LOADSAVEDG\n"
                                "click LDLOADBUTTON\n"
                                "wait node OVPLAYERFILE\n"
                                "expect screen 37\n" +
                                    notice +
                                    "click PLAYERFILEOK\n"
                                    "wait screen 2\n"
                                    "click SEASON\n"
                                    "wait node OVPLAYERFILE\n"
                                    "expect screen 34\n" +
                                    notice +
                                    "click PLAYERFILEOK\n"
                                    "wait screen 2\n"
                                    "idle 3\n"
                                    "expect screen 2\n",
                                {"--ticks", "3000"}, 300);
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
        // Neither the standings, the roster, the trades, the team pick nor the draft ran.
        for (int screen : {39, 30, 48, 35, 54, 51})
            EXPECT_EQ(r.output.find("[FE] screen " + std::to_string(screen) + "\n"),
                      std::string::npos)
                << screen;
        EXPECT_EQ(qvtest::readfile(slot), kept);
        EXPECT_EQ(
            std::distance(fs::directory_iterator(slot.parent_path()), fs::directory_iterator()), 2)
            << "a slot and its directory, nothing more";
    }
}

TEST_F(Menus, QvgameRefusesAGameWhoseMotionBankIsDamagedAtOnceNamingIt) {
    damage(runfolder());
    const qvtest::RunResult r = qvtest::runprogram(
        {bin() + "/qvgame", "CPH", "VMB", "--games", "1", "--seed", "3"}, runfolder());
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("qvgame: the game cannot start: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("bb99mot.mot: sequence "), std::string::npos) << r.output;
    // Refused before its first tick, not stopped by the play check after thousands.
    EXPECT_EQ(r.output.find("check failed"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Unfinished"), std::string::npos) << r.output;
}

} // namespace
