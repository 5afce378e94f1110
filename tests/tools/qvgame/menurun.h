// Running qvgame --menus with a script for the menu tests: the install tree and the
// programs' folder from the environment, a run killed after its time, the fixture that skips
// without an install tree, the league file a run leaves, and the roads through the menus that
// the scripts share.
#pragma once

#include "golden.h"
#include "leaguedb.h"
#include "testutil.h"
#include "userinstall.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace menutest {

inline std::string install() { return std::getenv("QV_INSTALL") ? std::getenv("QV_INSTALL") : ""; }
inline std::string bin() { return std::getenv("QV_BIN") ? std::getenv("QV_BIN") : "."; }

// The folder the runs of the current test start in: an install.dat of the test install
// tree's but for the user, save and replay folders, which are the test's own, so that tests
// running side by side never share a save slot. "" outside a Menus test: the install tree.
inline std::string &runfolder() {
    static std::string folder;
    return folder;
}

// Makes a run folder under the system's temporary folder; "" when it could not. Its runs
// start without the intro movies unless `intro`: the movies are nearly half of a short
// run's work, and only the runs that check the start-up need them.
inline std::string makerunfolder(bool intro = false) {
    char folder[] = "/tmp/qvmenuuser.XXXXXX";
    if (!mkdtemp(folder)) return "";
    const std::string dir = folder;
    return qvtest::userinstall(install(), dir, intro) ? dir : "";
}

// The current test's runs from here on play the intro movies at start-up, as the program
// does for a player.
inline bool withintro() { return qvtest::userinstall(install(), runfolder(), true); }

struct MenuRun {
    int status = -1; // -1 when it had to be killed
    std::string output;
};

// qvgame --menus with the script, in the install tree, killed after its wall-time budget
// for `seconds` (qvtest::wallbudget). A peer
// script, when given, is written beside it and named by %PEER% in the extra arguments.
inline MenuRun menus(const std::string &script, const std::vector<std::string> &extra,
                     int seconds = 120, const std::string &peer = "") {
    char folder[] = "/tmp/qvmenus.XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string dir = folder, scriptFile = dir + "/script.txt", out = dir + "/out.txt";
    const std::string peerFile = dir + "/peer.txt";
    std::ofstream(scriptFile) << script;
    if (!peer.empty()) std::ofstream(peerFile) << peer;
    std::vector<std::string> args = {bin() + "/qvgame", "--menus", "--script", scriptFile};
    for (std::string a : extra) {
        if (const size_t at = a.find("%PEER%"); at != std::string::npos) a.replace(at, 6, peerFile);
        args.push_back(a);
    }
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions,
                                         (runfolder().empty() ? install() : runfolder()).c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    MenuRun r;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        bool ended = false;
        for (int i = 0; i < qvtest::wallbudget(seconds) * 100 && !ended; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                ended = true;
            else
                usleep(10000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        } else if (WIFEXITED(status)) {
            r.status = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    r.output = s.str();
    std::remove(scriptFile.c_str());
    std::remove(peerFile.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return r;
}

// Compares the shots in a folder with their goldens, then removes them and the folder.
inline void checkShots(const std::string &folder, const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(folder + "/" + name + ".png", p)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
            << name;
        std::remove((folder + "/" + name + ".png").c_str());
    }
    rmdir(folder.c_str());
}

inline size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// An empty file under the system's temporary folder for a run's --league-out; "" when it could
// not be made.
inline std::string leaguefile() {
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    return path;
}

// The season block of the league file a run left (--league-out): a season's record or the
// playoffs'. The file is removed.
template <class Record> void readseason(const std::string &path, Record &record) {
    const std::string db = qvtest::readfile(path);
    std::remove(path.c_str());
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    ASSERT_GE(db.size(), at + sizeof(Record));
    std::memcpy(&record, db.data() + at, sizeof record);
}

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        runfolder() = makerunfolder();
        ASSERT_FALSE(runfolder().empty());
    }
    void TearDown() override {
        if (!runfolder().empty()) {
            std::error_code ec;
            std::filesystem::remove_all(runfolder(), ec);
        }
        runfolder().clear();
    }
};

// From the title to a season's set-up, the season made 15 games long.
inline const std::string seasonOf15 =
    "wait screen 2\n"
    "click SEASON\n"
    "wait screen 34\n"
    "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n";

// From the title to the day hub of a 15-game season whose teams the computer plays.
inline const std::string toTheHub = seasonOf15 + "click FORWARD\n"
                                                 "wait screen 35\n"
                                                 "click FORWARD\n"
                                                 "wait node NONAME\n"
                                                 "click NONAMENO\n"
                                                 "wait screen 37\n";

// At a team pick: the team it shows first made the user's, Ada's.
inline const std::string adasTeam = "click NAMEBUTTON\n"
                                    "wait node USERSTAMP\n"
                                    "type Ada\n"
                                    "key ENTER\n";

// From the title to the day hub of a 15-game season in which the team the pick shows first is
// the user's (Ada's).
inline const std::string toAUsersHub =
    seasonOf15 + "click FORWARD\nwait screen 35\n" + adasTeam + "click FORWARD\nwait screen 37\n";

// The hub's FORWARD to the user's game and on through the pre-game screens, the keyboard on
// no side: the computer plays both.
inline const std::string toTheUsersGame = "click FORWARD\n"
                                          "wait screen 60 5000\n"
                                          "click FORWARD\n"
                                          "wait screen 6\n"
                                          "click JOY1CPOS\n"
                                          "click FORWARD\n";

// The main menu's BACK, answered YES: the program ends.
inline const std::string quitFromTheMainMenu = "click BACK\n"
                                               "wait node SETUPOVERLAY\n"
                                               "click YESBUTTON\n"
                                               "idle 5\n";

// A 15-game season from the title: SEASON, no user team, a look at the calendar and a day on
// it, then the days played one after another through the daily standings (the all-star game
// handed to the computer with its icon box) until the last standings lead on to the season's
// awards (screen 52).
inline std::string seasonToAwards(int daysAfterTheBreak = 8) {
    const std::string day = "click FORWARD\nwait screen 39 5000\nclick FORWARD\nwait screen 37\n";
    std::string script = "wait screen 2\n"
                         "click SEASON\n"
                         "wait screen 34\n"
                         "expect text TEXTNUMGAMES 162\n"
                         "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                         "expect text TEXTNUMGAMES 15\n"
                         "expect text TEXTINNINGS 9 INNINGS\n"
                         "expect text TEXTDRAFT OFF\n"
                         "click FORWARD\n"
                         "wait screen 35\n"
                         "click FORWARD\n"
                         "wait node NONAME\n"
                         "click NONAMENO\n"
                         "wait screen 37\n"
                         "expect text SEAMONTH April\n"
                         "expect text SEADATE 1st\n"
                         "click SEASONCALENDAR\n"
                         "wait screen 36\n"
                         "expect text TEXT1 APRIL 1998\n"
                         "click VIEWDAY\n"
                         "wait screen 38\n"
                         "click BACK\n"
                         "wait screen 36\n"
                         "click BACK\n"
                         "wait screen 37\n";
    for (int i = 0; i < 10; i++) script += day;
    script += "click DAYGROUP1/ICONBOXBLACK\nidle 2\n";
    // The generated league's 15-game season ends on the 20th of April, a career season's on
    // the 19th.
    for (int i = 0; i < daysAfterTheBreak; i++)
        script += "click FORWARD\nwait screen 39 5000\nidle 3\nclick FORWARD\nidle 30\n";
    script += "click FORWARD\nwait screen 39 5000\nidle 3\nclick FORWARD\nwait screen 52\n";
    return script;
}

} // namespace menutest
