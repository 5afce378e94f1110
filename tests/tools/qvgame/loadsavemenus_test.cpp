// The load and save screens left by BACK and by Escape, from every screen that opens one, as
// a player would look at the slots and go back: each time to the screen that opened it, with
// the mode where it was and nothing saved or loaded, walked by a script through qvgame
// --menus on the null back ends.
#include "menurun.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace menutest;

namespace {

// The names of the regular files under the run's user folder (the save slots' among them).
std::vector<std::string> userFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    const std::filesystem::path user = std::filesystem::path(runfolder()) / "user";
    for (auto it = std::filesystem::recursive_directory_iterator(user, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().lexically_relative(user).string());
    return files;
}

struct Hub {
    const char *what;
    std::string road; // from the title to the hub
    std::string open; // the hub's steps to its load and save screen
    int screen;       // the load and save screen it opens
    std::string back; // from the load and save screen's return to the hub, as it was
    std::string end;  // after the last return: the mode as it was
};

} // namespace

TEST_F(Menus, TheLoadAndSaveScreensGoBackToTheScreenThatOpenedThem) {
    qvtest::instancetag("loadsave-back");
    const std::string toSeason = "wait screen 2\n"
                                 "click SEASON\n"
                                 "wait screen 34\n"
                                 "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                                 "click LEFTBUTNUMGAMES\n"
                                 "click FORWARD\n"
                                 "wait screen 35\n"
                                 "click FORWARD\n"
                                 "wait node NONAME\n"
                                 "click NONAMENO\n"
                                 "wait screen 37\n"
                                 "click FORWARD\n"
                                 "wait screen 39 5000\n"
                                 "click FORWARD\n"
                                 "wait screen 37\n";
    const std::string seasonDay = "wait screen 37\nexpect text SEAMONTH April\n"
                                  "expect text SEADATE 2nd\n";
    const Hub hubs[] = {
        {"the main menu's load screen", "wait screen 2\n", "click LOAD\n", 8,
         "wait screen 2\nexpect screen 2\n", ""},
        {"the season's day", toSeason, "click SEASONLOADSAVE\n", 10, seasonDay, ""},
        {"the season's team roster", toSeason + "click SEASONROSTER\nwait screen 30\n",
         "click LINEUPCARD\nclick LOADSAVEL\n", 14, "wait screen 30\nwait node HITTERGRIDR\n",
         // The roster goes back to the season, which opens on its standings.
         "click BACK\nwait screen 39\nclick FORWARD\n" + seasonDay},
        {"the series' day",
         "wait screen 2\n"
         "click SERIES\n"
         "wait screen 57\n"
         "click LEFTBUTNUMTEAMS\nclick LEFTBUTNUMTEAMS\n"
         "click LEFTBUTNUMTEAMS\nclick LEFTBUTNUMTEAMS\n"
         "click FORWARD\n"
         "wait screen 33\n"
         "click FORWARD\n"
         "wait screen 37\n"
         "click FORWARD\nidle 3\nwait node TOURNEYSTANDING 5000\n",
         "click TOURNEYLOADSAVE\n", 11, "wait screen 37\nexpect text DATE 2nd\n", ""},
        {"the playoffs' day",
         "wait screen 2\n"
         "click PLAYOFFS\n"
         "wait screen 55\n"
         "click FORWARD\n"
         "wait screen 27\n"
         "click FORWARD\n"
         "wait screen 37\n",
         "click PLAYOFFLOADSAVE\n", 12, "wait screen 37\nexpect text PLYTEXT Division Series\n",
         ""},
        {"the Home Run Derby's standings",
         "wait screen 2\n"
         "click HRDERBY\n"
         "wait screen 40\n"
         "click RGHTBUTMODE\n"
         "click FORWARD\n"
         "wait screen 31\n"
         "click SLOTROW2\n"
         "click FORWARD\n"
         "wait screen 4\n"
         "click FORWARD\n"
         "wait screen 41\n"
         "click FORWARD\n"
         "wait screen 42\n"
         "click FORWARD\n"
         "wait screen 43\n"
         "click FORWARD\n"
         "wait screen 44\n",
         "click LOADOPTION\n", 13,
         "wait screen 44\nexpect value QUARTGROUP1 0\nexpect value QUARTGROUP2 -1\n", ""},
    };
    for (const Hub &h : hubs) {
        SCOPED_TRACE(h.what);
        const std::string loadsave =
            "wait screen " + std::to_string(h.screen) + "\nwait node LOADSAVEDG\nidle 3\n";
        // BACK, then Escape; and Escape while a slot's name is being typed only puts the name
        // back, the second one goes back.
        const std::string script = h.road + h.open + loadsave + "click BACK\n" + h.back + h.open +
                                   loadsave + "key ESCAPE\n" + h.back + h.open + loadsave +
                                   "click LOADSAVEDG\ntype Look\nkey ESCAPE\n"
                                   "idle 3\nexpect screen " +
                                   std::to_string(h.screen) +
                                   "\nexpect text NEWNAME \nkey ESCAPE\n" + h.back + h.end;
        const MenuRun r = menus(script, {"--ticks", "3000"}, 300);
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
        EXPECT_EQ(count(r.output, "[FE] screen " + std::to_string(h.screen) + "\n"), 3u)
            << r.output;
        EXPECT_EQ(r.output.find("[FE] saved"), std::string::npos) << r.output;
        // No slot of any kind holds a saved file.
        for (const std::string &name : userFiles())
            EXPECT_EQ(name.find(".SAV"), std::string::npos) << name;
    }
}
