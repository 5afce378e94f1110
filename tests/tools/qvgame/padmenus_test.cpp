// A fake pad (QV_FAKE_PADS) found by the program's own joystick path: it shows on the
// controller set-up, is put on the away team and confirmed there, and the game reads what the
// script holds on it.
#include "menurun.h"

#include <cstdlib>

using namespace menutest;

namespace {

const char *toAway = "wait screen 2\n"
                     "click EXHIBITION\n"
                     "wait screen 3\n"
                     "click FORWARD\n"
                     "wait screen 60\n"
                     "click FORWARD\n"
                     "wait screen 6\n"
                     // The keyboard on no team, the pad on the home team, by default.
                     "wait node CONTROLLER2 20\n"
                     "expect x CONTROLLER1 278\n"
                     "expect x CONTROLLER2 390\n"
                     "click JOY2LPOS\n"
                     "idle 2\n"
                     "expect x CONTROLLER2 150\n";

TEST_F(Menus, AFakePadIsSetUpForTheAwayTeamAndReadByTheGame) {
    setenv("QV_FAKE_PADS", "1", 1);
    const MenuRun r = menus(std::string(toAway) +
                                // The stick up and button 3 held into the game.
                                "joyhold 1 UP\n"
                                "joyhold 1 3\n"
                                "click FORWARD\n"
                                "wait games 1 100000\n"
                                "joyrelease 1 UP\n"
                                "joyrelease 1 3\n",
                            {"--ticks", "3000"});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    // Up and the ten-button pad's button 3 in the game's button word; the home team is the
    // computer's.
    EXPECT_NE(r.output.find("controller 1 (device 4) played side 1, buttons 0x0041 held"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(count(r.output, "played side"), 1u) << r.output;
}

TEST_F(Menus, AScriptPressingAPadThatIsNotThereStopsOnItsLine) {
    setenv("QV_FAKE_PADS", "1", 1);
    const MenuRun r = menus("wait screen 2\njoy 2 1\n", {});
    EXPECT_NE(r.output.find("script line 2 (joy): no fake pad 2 (QV_FAKE_PADS=1)"),
              std::string::npos)
        << r.output;
}

TEST_F(Menus, WithoutFakePadsTheControllerScreenShowsNone) {
    unsetenv("QV_FAKE_PADS");
    const MenuRun r = menus(toAway, {});
    EXPECT_NE(r.output.find("waited 20 frames for node CONTROLLER2"), std::string::npos)
        << r.output;
}

} // namespace
