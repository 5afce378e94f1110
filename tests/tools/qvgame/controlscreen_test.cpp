// The exhibition road's user mode, controller set-up and stadium pick: the mode's title in
// their corner, and on the controller set-up both teams' backgrounds from the backgrounds
// archive behind their sides' devices, following the teams the pick chose. Manager mode
// chosen on the controller set-up outlives a visit to the pre-game options.
#include "menurun.h"

#include <cstdio>
#include <unistd.h>

using namespace menutest;

namespace {

TEST_F(Menus, TheControllerScreenShowsEachTeamsBackground) {
    char folder[] = "/tmp/qvcontrol.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click HORZSB2/SB_LEFT\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "expect value TREEFLOW 0\n"
                            "idle 40\n"
                            "shot fe_usermode\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "expect value TREETITLE 0\n"
                            "idle 40\n"
                            "shot fe_controllers\n"
                            "click SELECTSTADIUM\n"
                            "wait screen 4\n"
                            "expect value TREETITLE 0\n"
                            "idle 40\n"
                            "shot fe_stadium\n",
                            {"--ticks", "20000", "--shot", shots});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("zbglogos.big"), std::string::npos) << r.output;
    // The road's screens with the mode's title in their corner.
    checkShots(shots, {"fe_usermode", "fe_controllers", "fe_stadium"});
}

// The managed road's menus as the window run clicks them (tests/xvfb/managed.sh sets its
// window's frames against these goldens): the main menu, the team pick as it opens, the PRO
// preset, the keyboard on no team and MANAGER MODE (the manager takes the home team), a
// one-inning game's options, and the controller set-up again, still in manager mode.
TEST_F(Menus, ManagerModeOutlivesThePreGameOptions) {
    char folder[] = "/tmp/qvmanagedroad.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const MenuRun r = menus("wait screen 2\n"
                            "idle 40\n"
                            "shot fe_road_mainmenu\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "idle 40\n"
                            "shot fe_road_teampick\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click PROMODE\n"
                            "idle 40\n"
                            "shot fe_road_usermode\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click JOY1CPOS\n"
                            "expect value EMANAGER 0\n"
                            "click EMANAGER\n"
                            "idle 40\n"
                            "expect value EMANAGER -1\n"
                            "expect value RMOUSE 0\n"
                            "expect value LCOMPUTER 0\n"
                            "shot fe_road_controllers_manager\n"
                            "click PREOPTIONS\n"
                            "wait screen 53\n"
                            "click LINNINGS\nclick LINNINGS\nclick LINNINGS\nclick LINNINGS\n"
                            "idle 40\n"
                            "shot fe_road_pregame\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "idle 40\n"
                            "expect value EMANAGER -1\n"
                            "expect value STANDARD 0\n"
                            "expect value RMOUSE 0\n"
                            "expect value LCOMPUTER 0\n"
                            "shot fe_road_controllers_again\n",
                            {"--ticks", "20000", "--shot", folder});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    checkShots(folder,
               {"fe_road_mainmenu", "fe_road_teampick", "fe_road_usermode",
                "fe_road_controllers_manager", "fe_road_pregame", "fe_road_controllers_again"});
}

} // namespace
