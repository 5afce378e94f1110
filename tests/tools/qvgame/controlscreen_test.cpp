// The exhibition road's user mode, controller set-up and stadium pick: the mode's title in
// their corner, and on the controller set-up both teams' backgrounds from the backgrounds
// archive behind their sides' devices, following the teams the pick chose.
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
    for (const char *name : {"fe_usermode", "fe_controllers", "fe_stadium"}) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name << r.output;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
            << name;
        std::remove((shots + "/" + name + ".png").c_str());
    }
    rmdir(folder);
}

} // namespace
