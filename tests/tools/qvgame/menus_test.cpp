// The menus as a player walks them, on the null back ends under the manual clock: qvgame
// --menus runs the program's own start-up and mode loop, a script clicks through the screens,
// and each game the menus start is played headless (bounded: a stopped game is left as
// finished) before the menus come back.
#include "menurun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace menutest;

namespace {

// The program's whole start-up as a player sees it, the intro movies with it.
TEST_F(Menus, QuickStartPlaysAGameAndTheMenuComesBackThenBackQuits) {
    ASSERT_TRUE(withintro());
    const MenuRun r = menus("wait screen 2\n"
                            "click QUICKSTART\n"
                            "wait games 1 10\n"
                            "wait screen 64\n"
                            "click FORWARD\n"
                            "wait screen 2\n"
                            "click BACK\n"
                            "wait node SETUPOVERLAY\n"
                            "click NOBUTTON\n"
                            "idle 2\n"
                            "expect screen 2\n" +
                                quitFromTheMainMenu,
                            {"--ticks", "3000"});
    // Quitting from the question ends the program with status 0 before the script's end.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 1u) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 2u) << r.output;
    EXPECT_EQ(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot open"), std::string::npos) << r.output;
    // The start-up pictures, the loading picture and the mouse pointer are all there.
    EXPECT_EQ(r.output.find("is missing"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("has no"), std::string::npos) << r.output;
    // Both intro movies were found and played.
    EXPECT_EQ(r.output.find("[MOVIE]"), std::string::npos) << r.output;
}

// The start-up plays the two intro movies, the first and then the second, before the main
// menu: with an intro folder that holds neither, each is named as it is skipped.
TEST_F(Menus, TheStartUpPlaysBothIntroMoviesBeforeTheMainMenu) {
    const std::string dat = runfolder() + "/install.dat", empty = runfolder() + "/movies";
    ASSERT_TRUE(std::filesystem::create_directory(empty));
    std::ifstream in(dat);
    std::string text;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("INTROPATH:", 0) != 0) text += line + "\n";
    in.close();
    std::ofstream(dat) << text << "INTROPATH: " << empty << "\n";
    const MenuRun r = menus("wait screen 2\n", {});
    EXPECT_EQ(r.status, 0) << r.output;
    size_t at = 0;
    for (const char *line : {"ZZVXS.MAD: missing", "ZZIV.MAD: missing", "[FE] screen 2\n"}) {
        at = r.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " missing in order in\n" << r.output;
    }
}

// The exhibition road: the team pick walked by its bars in the POWER order, the Pro preset,
// the keyboard on no team, three innings in the pre-game options, the computer on both
// sides, and back to the main menu. EXHIBITION offers team 26 at team 5; in the built
// league's POWER order they stand 28th and 16th, and one place down and two up are teams
// 28 and 18, who then play.
TEST_F(Menus, AnExhibitionIsSetUpScreenByScreenAndPlayed) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "expect text SBTEXT3 ALPHABETICAL\n"
                            "click HORZSB3/SB_LEFT\n"
                            "click HORZSB3/SB_LEFT\n"
                            "click HORZSB4/SB_LEFT\n"
                            "click HORZSB4/SB_LEFT\n"
                            "expect text SBTEXT3 POWER\n"
                            "expect value HORZSB3 2\n"
                            "expect value HORZSB4 2\n"
                            "expect frame TEAMNAMELEFT 26\n"
                            "expect text SBTEXT1 RANK 28th\n"
                            "expect frame TEAMNAMERIGHT 5\n"
                            "expect text SBTEXT2 RANK 16th\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click HORZSB2/SB_LEFT\n"
                            "click HORZSB2/SB_LEFT\n"
                            "expect value HORZSB1 28\n"
                            "expect text SBTEXT1 RANK 29th\n"
                            "expect frame TEAMNAMELEFT 28\n"
                            "expect frame LOGOSETLEFT 28\n"
                            "expect value HORZSB2 13\n"
                            "expect text SBTEXT2 RANK 14th\n"
                            "expect frame TEAMNAMERIGHT 18\n"
                            "expect frame LOGOSETRIGHT 18\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click PROMODE\n"
                            "expect text TITLETEXT Pro Mode\n"
                            "expect text OPTIONTEXT5 NORMAL\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click JOY1CPOS\n"
                            "click PREOPTIONS\n"
                            "wait screen 53\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "expect text TEXTINNINGS 3 INNINGS\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click FORWARD\n"
                            "wait games 1 10\n"
                            "wait screen 64\n"
                            "click FORWARD\n"
                            "wait screen 2\n",
                            {"--ticks", "20000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(team 28 at team 18, 3 innings)"), std::string::npos) << r.output;
    // Each screen of the road ran in its order, the controller set-up twice (around the
    // pre-game options), then the game, its summary, then the menu again.
    const std::vector<std::string> order = {
        "[FE] screen 2\n",   "[FE] screen 3\n",  "[FE] screen 60\n",
        "[FE] screen 6\n",   "[FE] screen 53\n", "[FE] screen 6\n",
        "qvgame: the game ", "[FE] screen 64\n", "[FE] screen 2\n"};
    size_t at = 0;
    for (const std::string &line : order) {
        at = r.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " missing in order in\n" << r.output;
        at += line.size();
    }
}

// Manager mode from the controller screen: MANAGER turns it on (the devices' icons give way
// to the markers of who manages which team), SWAP hands the user the other team, STANDARD
// (the devices back on the sides they played for) and MANAGER again, and FORWARD plays the
// game managed to its end, the test manager making the calls before every pitch.
TEST_F(Menus, TheControllerScreensManagerButtonPlaysAManagedGame) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "expect value STANDARD -1\n"
                            "expect value SWAP -1\n"
                            "click PREOPTIONS\n"
                            "wait screen 53\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "expect x CONTROLLER1 390\n"
                            "click EMANAGER\n"
                            "wait node STANDARD\n"
                            "expect value EMANAGER -1\n"
                            "expect value CONTROLLER1 -1\n"
                            "expect value RMOUSE 0\n"
                            "expect value LCOMPUTER 0\n"
                            "expect value LMOUSE -1\n"
                            "click SWAP\n"
                            "idle 2\n"
                            "expect value LMOUSE 0\n"
                            "expect value RCOMPUTER 0\n"
                            "expect value RMOUSE -1\n"
                            "click STANDARD\n"
                            "wait node EMANAGER\n"
                            "expect value SWAP -1\n"
                            "expect value LMOUSE -1\n"
                            "wait node CONTROLLER1\n"
                            // The player's own sides come back, whichever team was managed.
                            "expect x CONTROLLER1 390\n"
                            "click EMANAGER\n"
                            "wait node SWAP\n"
                            "click FORWARD\n"
                            "wait games 1 10\n"
                            "wait screen 64\n"
                            "click FORWARD\n"
                            "wait screen 2\n",
                            {"--ticks", "200000", "--bot", "5"}, 300);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("qvgame: the game ended"), std::string::npos) << r.output;
    const size_t at = r.output.find("qvgame: manager mode, ");
    ASSERT_NE(at, std::string::npos) << r.output;
    int opened = 0, closed = 0, starts = 0;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                          "qvgame: manager mode, %d menus opened, %d closed; the test manager "
                          "pressed START %d times",
                          &opened, &closed, &starts),
              3)
        << r.output;
    EXPECT_GT(opened, 20) << "a menu before every pitch";
    EXPECT_EQ(closed, opened);
    EXPECT_EQ(starts, opened);
}

// Left alone, the main menu starts a demo game between two clubs; a key ends the demo and
// the menus come back.
TEST_F(Menus, AnIdleMenuStartsADemoGameAndAKeyBringsTheMenusBack) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click SETUP\n"
                            "wait screen 2\n"
                            "idle 3000\n"
                            "expect screen 2\n",
                            {"--ticks", "2000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the demo game "), 1u) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 3u) << r.output;
}

// The road to the stadium pick: the main menu's exhibition (home team 5) to the controller
// set-up, then SELECTSTADIUM.
const std::string toStadiumPick = "wait screen 2\n"
                                  "click EXHIBITION\n"
                                  "wait screen 3\n"
                                  "click FORWARD\n"
                                  "wait screen 60\n"
                                  "click FORWARD\n"
                                  "wait screen 6\n"
                                  "click SELECTSTADIUM\n"
                                  "wait screen 4\n";

// Paging to the end of the league's parks, a fact sheet, a pick the controller set-up keeps
// while its screens are visited, and the home team's park again on a fresh entry. Each frame
// with the pointer at an edge slides the list one column.
TEST_F(Menus, TheStadiumPickPagesShowsFactsAndTheControllerScreenKeepsThePick) {
    const MenuRun r =
        menus(toStadiumPick + "expect frame GROUP1/STADPHOTO 0\n"
                              "expect value GROUP6/HIGHLIGHT 0\n"
                              "click GROUP4\n"
                              "click GROUP5\n"
                              "expect cue 1007\n"
                              "expect value GROUP5/HIGHLIGHT 0\n"
                              "expect value GROUP1/HIGHLIGHT -1\n"
                              // The selected park again: no cue.
                              "click GROUP5\n"
                              "expect cue none\n"
                              // Paging stops with 21..29 in view while the extra parks
                              // are closed, and goes back from the left edge.
                              "point 639 200\n"
                              "idle 80\n"
                              "expect frame GROUP1/STADPHOTO 21\n"
                              "expect frame GROUP9/STADPHOTO 29\n"
                              "point 0 200\n"
                              "point 320 200\n"
                              "idle 2\n"
                              "expect frame GROUP1/STADPHOTO 18\n"
                              "click GROUP6\n"
                              "click STADINFO\n"
                              "wait node STADINFOGROUP\n"
                              "expect frame STADINFOPHOTO 23\n"
                              "expect text TEXTSTADIUM Tarpon Bay Stadium\n"
                              "expect text TEXTCITY Port Adelin\n"
                              "expect text TEXTCLUB Port Adelin Tarpons\n"
                              "expect text TEXTFIELD Artificial\n"
                              "expect text TEXTFIELD2 Turf\n"
                              "expect text TEXTLEFT 331\n"
                              "expect text TEXTCENTER 403\n"
                              "click INFOBUTT\n"
                              "wait node STADIUMGROUP\n"
                              "click FORWARD\n"
                              "wait screen 6\n"
                              "click PREOPTIONS\n"
                              "wait screen 53\n"
                              "click FORWARD\n"
                              "wait screen 6\n"
                              "click SELECTSTADIUM\n"
                              "wait screen 4\n"
                              "expect frame GROUP1/STADPHOTO 18\n"
                              "expect value GROUP6/HIGHLIGHT 0\n"
                              "click FORWARD\n"
                              "wait screen 6\n"
                              "click BACK\n"
                              "wait screen 60\n"
                              "click FORWARD\n"
                              "wait screen 6\n"
                              "click SELECTSTADIUM\n"
                              "wait screen 4\n"
                              "expect frame GROUP1/STADPHOTO 0\n"
                              "expect value GROUP6/HIGHLIGHT 0\n"
                              "expect value GROUP1/HIGHLIGHT -1\n",
              {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// Six picks in order open parks 30..32 with cue 1019; a click on the selected park between
// them is no step. A park of the three then opens the list on them the next time.
TEST_F(Menus, TheHiddenRunOfPicksOpensTheExtraParks) {
    const MenuRun r = menus(toStadiumPick + "click GROUP5\n"
                                            "click GROUP3\n"
                                            "click GROUP7\n"
                                            "click GROUP2\n"
                                            "click GROUP9\n"
                                            "click GROUP1\n"
                                            "click GROUP1\n"
                                            "expect cue 1007\n"
                                            "click GROUP8\n"
                                            "expect cue 1019\n"
                                            "point 639 200\n"
                                            "idle 80\n"
                                            "point 320 200\n"
                                            "expect frame GROUP1/STADPHOTO 24\n"
                                            "expect frame GROUP9/STADPHOTO 32\n"
                                            "click GROUP8\n"
                                            "click FORWARD\n"
                                            "wait screen 6\n"
                                            "click SELECTSTADIUM\n"
                                            "wait screen 4\n"
                                            "expect frame GROUP1/STADPHOTO 24\n"
                                            "expect value GROUP8/HIGHLIGHT 0\n"
                                            "point 639 200\n"
                                            "idle 20\n"
                                            "expect frame GROUP1/STADPHOTO 24\n",
                            {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// With user records on, the same six picks open nothing: no cue 1019, and paging stops at
// 21..29.
TEST_F(Menus, UserRecordsKeepTheExtraParksClosed) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click USEROPT\n"
                            "wait node OVUSER\n"
                            "click RUSER\n"
                            "expect text USERTEXT ON\n"
                            "click USEROK\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click SELECTSTADIUM\n"
                            "wait screen 4\n"
                            "click GROUP5\n"
                            "click GROUP3\n"
                            "click GROUP7\n"
                            "click GROUP2\n"
                            "click GROUP9\n"
                            "click GROUP1\n"
                            "expect cue 1007\n"
                            "click GROUP8\n"
                            "expect cue 1007\n"
                            "point 639 200\n"
                            "idle 80\n"
                            "expect frame GROUP9/STADPHOTO 29\n",
                            {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// ---- Link games: this machine's screens against the scripted peer over the in-process
// link. Icons stand at x 390 for the home team, 150 for the away team, 278 for none; the
// peer's first controller is slot 3's icon (CONTROLLER3).

const std::string toLinkControllers = "wait screen 2\n"
                                      "click VXNET\n"
                                      "wait screen 6\n";

std::vector<std::string> linkArgs(const std::string &spec) {
    return {"--menus-link", spec + ",peer=%PEER%"};
}

// The screens run, in order.
std::vector<int> screensRun(const std::string &output) {
    std::vector<int> out;
    for (size_t at = output.find("[FE] screen "); at != std::string::npos;
         at = output.find("[FE] screen ", at + 1))
        out.push_back(std::atoi(output.c_str() + at + 12));
    return out;
}

// Both users confirm, in both roles and with the link's packets jittered: the peer hears
// this machine's controller and ready word, and the game starts on this machine.
TEST_F(Menus, LinkControllerSetUpEndsReadyOnBothSidesInEitherRole) {
    const char *const specs[] = {"role=host,jitter=4", "role=guest,jitter=4"};
    for (const char *spec : specs) {
        const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                    "wait node CONTROLLER3\n"
                                                    "expect x CONTROLLER3 150\n"
                                                    "expect x CONTROLLER1 390\n"
                                                    "click FORWARD\n"
                                                    "wait node OVWAITING\n"
                                                    "wait games 1 1200\n"
                                                    "wait screen 2\n",
                                linkArgs(spec), 120, "side 0 1\nwait setup\nidle 30\nready 1\n");
        EXPECT_EQ(r.status, 0) << spec << "\n" << r.output;
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << spec << "\n"
                                                                                 << r.output;
        const bool host = std::string(spec).find("host") != std::string::npos;
        EXPECT_NE(r.output.find(host ? "the link game starts (this machine the host)"
                                     : "the link game starts (this machine the guest)"),
                  std::string::npos)
            << spec << "\n"
            << r.output;
        // The guest leaves with its answer; the host hears it before it does.
        EXPECT_NE(r.output.find(host ? "[peer] the other machine: ready 1, sides 0 2"
                                     : "[peer] the other machine: ready 0, sides 0 2"),
                  std::string::npos)
            << spec << "\n"
            << r.output;
    }
}

// Confirming with neither own controller on a team asks for one and sends no ready word.
TEST_F(Menus, LinkConfirmWithoutAnOwnControllerShowsNoControlAndSendsNothing) {
    const MenuRun r = menus(toLinkControllers + "wait node CONTROLLER3\n"
                                                "click FORWARD\n"
                                                "wait node OVNOCONTROL\n"
                                                "idle 30\n"
                                                "click NOCONTROLOK\n"
                                                "idle 30\n"
                                                "expect screen 6\n",
                            linkArgs("role=host"), 120, "side 0 1\nready 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] the other machine: ready 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[peer] the other machine: ready 1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the link game starts"), std::string::npos) << r.output;
}

// Chat both ways: a typed line reaches the peer; the peer's lines show without their control
// characters, the older one moving up; a 100-character line shows what the line holds; they
// hide again five seconds after the last one came.
TEST_F(Menus, LinkChatBothWays) {
    const MenuRun r =
        menus(toLinkControllers +
                  "click CHATBUTTON\n"
                  "wait node CHATGRPLOCAL\n"
                  "type Good luck\n"
                  "key ENTER\n"
                  "wait node CHATGRPREMOTE 600\n"
                  "expect text CHAT2REMOTE Hello there\n"
                  "idle 40\n"
                  "expect text CHAT1REMOTE Hello there\n"
                  "expect text CHAT2REMOTE " +
                  std::string(79, 'x') +
                  "\n"
                  // The peer's lines hide five seconds after the last.
                  "idle 200\n"
                  "expect value CHATGRPREMOTE 0\n"
                  "idle 400\n"
                  "expect value CHATGRPREMOTE -1\n",
              linkArgs("role=guest"), 120,
              "wait chat Good luck\nchat Hel\\x01lo th\\x7f\\x1bere\nidle 10\nchatfill 100 120\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] chat: Good luck\n"), std::string::npos) << r.output;
}

// The guest: the host's manager choice with a swap puts this machine's manager on the other
// side and the host's controller on the host's side.
TEST_F(Menus, LinkManagerSwapMovesBothManagersOnTheGuest) {
    const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                "wait node CONTROLLER3\n"
                                                "idle 20\n"
                                                "expect x CONTROLLER1 150\n"
                                                "expect x CONTROLLER3 390\n",
                            linkArgs("role=guest"), 120,
                            "side 0 1\nwait setup\nidle 5\nmanager 1 0 1\nside 0 0\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// An internet game's controller screen opens managed, the host managing the home team and
// the guest the away team, STANDARD not offered and the chat button in its place; the peer's
// controllers show no icon. Confirmed, the game starts managed under the PRO preset. F11 and
// F12 held as the host's screen opens unlock it: STANDARD is offered (and turns standard play
// on for both machines) and the chat button goes back. The chord does nothing on the guest,
// nor in a link game that is not an internet one, which opens in standard play. In link games
// the manager buttons stand 140 pixels right of the chat button's place.
TEST_F(Menus, AnInternetGameOpensManagedAndTheHostsChordUnlocksIt) {
    struct Case {
        const char *spec;
        bool chord;
        const char *expects;
        const char *peer;
        bool sendsStandard;  // the peer hears the manager choice "standard play"
        const char *managed; // the managed game's line as it starts, or nullptr: none starts
    };
    const std::string confirm = "click FORWARD\nwait node OVWAITING\nwait games 1 1200\n"
                                "wait screen 2\n";
    const Case cases[] = {
        {"role=host,internet=1", false,
         "expect value RMOUSE 0\nexpect value LNETMANAGER 0\nexpect value SWAP 0\n"
         "expect value STANDARD -1\nexpect value EMANAGER -1\nexpect x CHATBUTTON 126\n"
         "expect value CONTROLLER1 -1\nexpect value CONTROLLER3 -1\n",
         "side 0 1 3\nwait setup\nidle 30\nready 1\n", false,
         "this machine manages the home team, options preset 2"},
        {"role=guest,internet=1", true,
         "expect value LMOUSE 0\nexpect value RNETMANAGER 0\nexpect value SWAP -1\n"
         "expect value STANDARD -1\nexpect value EMANAGER -1\nexpect x CHATBUTTON 126\n"
         "expect value CONTROLLER3 -1\n",
         "side 0 0 3\nwait setup\nidle 30\nready 1\n", false,
         "this machine manages the away team, options preset 2"},
        {"role=host,internet=1", true,
         "expect value RMOUSE 0\nexpect value STANDARD 0\nexpect x STANDARD 160\n"
         "expect x CHATBUTTON 20\nclick STANDARD\nwait node CONTROLLER1\n"
         "expect value RMOUSE -1\nwait node EMANAGER 5\n",
         "side 0 1\n", true, nullptr},
        {"role=host", true,
         "wait node CONTROLLER1\nexpect value RMOUSE -1\nexpect value EMANAGER 0\n"
         "expect x EMANAGER 160\nexpect x CHATBUTTON 20\n",
         "side 0 1\n", false, nullptr},
    };
    for (const Case &c : cases) {
        const std::string hold = c.chord ? "hold F11\nhold F12\n" : "";
        const std::string release = c.chord ? "release F11\nrelease F12\n" : "";
        const MenuRun r =
            menus("wait screen 2\n" + hold + "click VXNET\nwait screen 6\n" + release +
                      "idle 10\n" + c.expects + (c.managed ? confirm : "idle 20\n"),
                  linkArgs(c.spec), 120, c.peer);
        const std::string what = std::string(c.spec) + (c.chord ? " with the chord" : "");
        EXPECT_EQ(r.status, 0) << what << "\n" << r.output;
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << what << "\n"
                                                                                 << r.output;
        EXPECT_EQ(r.output.find("[peer] manager choice: swap 0, side 0, manager 0") !=
                      std::string::npos,
                  c.sendsStandard)
            << what << "\n"
            << r.output;
        if (c.managed)
            EXPECT_NE(r.output.find(c.managed), std::string::npos) << what << "\n" << r.output;
        else
            EXPECT_EQ(r.output.find("the link game starts"), std::string::npos) << what << "\n"
                                                                                << r.output;
    }
}

// A peer that falls silent fails the link: OVLINKERROR, whose OK ends the link game and
// goes to the link screens (screen 15), or to the main menu when the exit was asked by
// SETUP. SETUP's question can also be cancelled, and answered by leaving; so can BACK's.
// Each case opens a new link from the main menu.
TEST_F(Menus, LinkLostOrLeftEndsTheLinkGame) {
    const MenuRun r = menus(
        // The peer falls silent.
        toLinkControllers + "wait node CONTROLLER3\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n"
                            // The peer falls silent while SETUP's question is open.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "wait node CONTROLLER3\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n"
                            // SETUP's question cancelled, then answered.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCANCEL\n"
                            "idle 10\n"
                            "expect screen 6\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCLOSE\n"
                            "wait screen 2\n"
                            // BACK's question answered.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "click BACK\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCLOSE\n"
                            "wait screen 2\n",
        linkArgs("role=host,timeout=200"), 120,
        "side 0 1\nwait setup\nidle 5\nsilent\nsession\n"
        "side 0 1\nwait setup\nidle 5\nsilent\nsession\n"
        "side 0 1\nsession\n"
        "side 0 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    const std::vector<int> want = {2, 15, 6, 15, 2, 15, 6, 2, 15, 6, 2, 15, 6, 15, 2};
    EXPECT_EQ(screensRun(r.output), want) << r.output;
    EXPECT_EQ(r.output.find("the link game starts"), std::string::npos) << r.output;
}

// Messages a hostile peer might send the guest: each is refused whole, the link is failed
// and nothing of it is applied (the peer's controller stays on the away side).
TEST_F(Menus, LinkHostileSetUpMessagesAreRefusedAndFailTheLink) {
    const char *const hostile[] = {
        "setup 3 2 0 0 1 0 0 0 0", // a side outside 0..2
        "setup 0 2 1 0 1 0 0 0 0", // a mode other than 0 or 3
        "setup 0 2 0 0 1 0 8 0 0", // a device outside 0..7
        "setup 0 2 0 0 1 0 0 0 2", // a ready word other than 0 or 1
        "manager 2 0 1",           // a swap other than 0 or 1
        "manager 1 2 1",           // a side other than 0 or 1
        "manager 1 0 5",           // a mode other than 0 or 1
    };
    // Each on a link of its own, opened from the main menu.
    std::string script = "wait screen 2\n", peer;
    for (const char *h : hostile) {
        script += "click VXNET\n"
                  "wait screen 6\n"
                  "wait node CONTROLLER3\n"
                  "expect x CONTROLLER3 150\n"
                  "wait node OVLINKERROR 600\n"
                  "expect x CONTROLLER3 150\n"
                  "click LINKERROROK\n"
                  "wait screen 2\n";
        peer += std::string("side 0 1\nwait setup\nidle 10\n") + h + "\nsession\n";
    }
    // A known kind of the wrong length is dropped, and the link goes on.
    script += "click VXNET\n"
              "wait screen 6\n"
              "wait node CONTROLLER3\n"
              "idle 60\n"
              "expect screen 6\n";
    peer += "side 0 1\nwait setup\nshort 3 30\nidle 5\nshort 2 40\n";
    const MenuRun r = menus(script, linkArgs("role=guest"), 120, peer);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "was refused; the link is failed"), std::size(hostile)) << r.output;
}

// The stadium pick in a link game: the chat in place of the fact sheet, SETUP asking first,
// and a lost link moving the flow on to the link screens.
TEST_F(Menus, LinkStadiumPickChatsAsksAndHandlesALostLink) {
    const MenuRun r = menus("wait screen 2\n"
                            "click VXNET\n"
                            "wait screen 4\n"
                            "expect value STADINFO -1\n"
                            "click CHATBUTTON\n"
                            "wait node CHATGRPLOCAL\n"
                            "type Park 31?\n"
                            "key ENTER\n"
                            "wait node CHATGRPREMOTE 600\n"
                            "expect text CHAT2REMOTE Fine by me\n"
                            "click CANCELLOCAL\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCANCEL\n"
                            "idle 5\n"
                            "expect screen 4\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n",
                            linkArgs("role=host,start=stadium,timeout=300"), 120,
                            "wait chat Park 31?\nchat Fine by me\nsilent\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] chat: Park 31?\n"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 15\n"), 2u) << r.output;
}

// A link game that lost its link leaves a notice the main menu shows.
TEST_F(Menus, ALinkErrorLeftByAGameIsShownOnTheMainMenu) {
    const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                "click FORWARD\n"
                                                "wait games 1 1200\n"
                                                "wait node OVLINKERROR 600\n"
                                                "click LINKERROROK\n"
                                                "idle 5\n"
                                                "expect screen 2\n",
                            linkArgs("role=host,gamefails=1"), 120, "side 0 1\nready 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

TEST_F(Menus, AScriptStuckOnAScreenNamesItsLine) {
    const MenuRun r = menus("wait screen 2\nwait screen 3 20\n", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screen 2 running"), std::string::npos) << r.output;
}

} // namespace
