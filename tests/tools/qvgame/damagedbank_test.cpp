// A damaged main motion bank, as a player's copy of the game may hold one: the game that
// cannot be played is refused at its start, with the file named. Through the menus (the
// program's own start-up, mode loop and front end, headless) the menus come back and say
// so, a league's day as it was; qvgame's own games end the tool at once.
#include "leaguedb.h"
#include "menurun.h"
#include "season.h"

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace menutest;
namespace fs = std::filesystem;

namespace {

// The run folder's install.dat names a data folder of its own: links to the tree's data
// files but for the main banks (the software renderer's and the 3D card's), copies with 64
// bytes flipped in a keyframe (about three tenths into the file, where the loader's checks of
// the keyframes' runs refuse it).
void damagebank(const std::string &run) {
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
    const std::vector<std::string> banks = {"bb99mot.mot", "bb99motx.mot"};
    for (const fs::directory_entry &e : fs::directory_iterator(data))
        if (std::find(banks.begin(), banks.end(), e.path().filename()) == banks.end())
            fs::create_symlink(fs::absolute(e.path()), damaged / e.path().filename());
    for (const std::string &bank : banks) {
        std::string bytes = qvtest::readfile(fs::path(data) / bank);
        ASSERT_GT(bytes.size(), 1000u);
        const size_t at = bytes.size() * 3 / 10;
        for (size_t i = at; i < at + 64; i++) bytes[i] = char(bytes[i] ^ 0xff);
        qvtest::writefile(damaged / bank, bytes);
    }
}

TEST_F(Menus, ADamagedMotionBankIsNamedAtTheGamesStartAndTheMainMenuComesBack) {
    damagebank(runfolder());
    const MenuRun r =
        menus("wait screen 2\n"
              "click QUICKSTART\n"
              "wait node OVLINKERROR\n"
              "expect text OVLINKERROR/DLGTEXT The game cannot start: the data file\\n"
              "bb99motx.mot is damaged or missing.\n"
              "click LINKERROROK\n"
              "idle 2\n"
              "expect screen 2\n"
              "click BACK\n"
              "wait node SETUPOVERLAY\n"
              "click YESBUTTON\n"
              "idle 5\n",
              {"--ticks", "3000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("qvgame: the game cannot start: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("bb99motx.mot: sequence "), std::string::npos) << r.output;
    // No tick of the game ran, and the menus came straight back to the main menu.
    EXPECT_EQ(r.output.find("qvgame: the game ended"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("qvgame: the game was stopped"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 2u) << r.output;
}

// A season's game that cannot start comes back to the day hub with the notice, and the
// season stands as it was: the user's game not played, the day not over.
TEST_F(Menus, ASeasonGameThatCannotStartLeavesTheSeasonAsItWas) {
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    damagebank(runfolder());
    const MenuRun r =
        menus("wait screen 2\n"
              "click SEASON\n"
              "wait screen 34\n"
              "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
              "click FORWARD\n"
              "wait screen 35\n"
              "click NAMEBUTTON\n"
              "wait node USERSTAMP\n"
              "type Ada\n"
              "key ENTER\n"
              "click FORWARD\n"
              "wait screen 37\n"
              "click FORWARD\n"
              "wait screen 60 5000\n"
              "click FORWARD\n"
              "wait screen 6\n"
              "click JOY1CPOS\n"
              "click FORWARD\n"
              "wait node OVLINKERROR\n"
              "expect text OVLINKERROR/DLGTEXT The game cannot start: the data file\\n"
              "bb99motx.mot is damaged or missing.\n"
              "expect screen 37\n"
              "click LINKERROROK\n"
              "idle 2\n"
              "expect screen 37\n",
              {"--ticks", "200000", "--league-out", path}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("qvgame: the game cannot start: "), std::string::npos) << r.output;
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    std::remove(path);
    const std::string db = bytes.str();
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    ASSERT_GE(db.size(), at + sizeof(SEASON_Record));
    SEASON_Record season;
    std::memcpy(&season, db.data() + at, sizeof season);
    // The day's games before the user's were simulated as the hub plays a day; the user's
    // game waits, unplayed, and the day with it.
    EXPECT_EQ(season.today, 0) << "the day went on";
    const int user = season.userTeams[0];
    ASSERT_LT(user, 30);
    int userGames = 0;
    for (const SEASON_Game &g : season.schedule[0])
        if (!SEASON_GameEmpty(g) &&
            (SEASON_GameHome(g) == user || SEASON_GameVisitors(g) == user)) {
            userGames++;
            EXPECT_FALSE(g.word0 & SEASON_G_PLAYED) << "the game that never began was recorded";
        }
    EXPECT_EQ(userGames, 1);
    EXPECT_EQ(season.standings[user].played, 0);
}

TEST_F(Menus, QvgameRefusesAGameWhoseMotionBankIsDamagedAtOnceNamingIt) {
    damagebank(runfolder());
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
