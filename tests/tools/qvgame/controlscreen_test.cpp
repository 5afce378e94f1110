// The controller set-up as the exhibition road reaches it: both teams' backgrounds from the
// backgrounds archive behind their sides' devices, following the teams the pick chose.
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
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "idle 40\n"
                            "shot fe_controllers\n",
                            {"--ticks", "20000", "--shot", shots});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("zbglogos.big"), std::string::npos) << r.output;
    qvtest::Picture p;
    ASSERT_TRUE(qvtest::readpng(shots + "/fe_controllers.png", p)) << r.output;
    EXPECT_TRUE(qvtest::matchesgolden("fe_controllers", p.pixels.data(), p.width, p.height, p.width * 4));
    std::remove((shots + "/fe_controllers.png").c_str());
    rmdir(folder);
}

} // namespace
