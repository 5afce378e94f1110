// Two qvgame processes over a direct TCP/IP link on loopback, each managing its own team by
// its test manager: the host's manager choice turns the joiner's manager mode on, both
// managers click calls in the same menus, every menu starts with the pitch sync in step,
// and both machines finish the same one-inning game (trace, event log and box score), also
// when one of them holds a menu with its pause menu.
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

TEST_F(WholeLinkGame, EachMachineManagesItsTeamForAnInning) { playmanaged(1); }

// One machine holds a menu as its open pause menu holds it: its game clock stands, the
// other's manager presses START and waits, neither game moves on until the hold ends, and
// both finish the same game. On neither machine does the clock move while a menu is open.
TEST_F(WholeLinkGame, APauseOnOneMachineHoldsBoth) {
    playmanaged(1, {"--hold-menu", "3", "400"});
    for (const char *out : {"/host.out", "/guest.out"}) {
        const std::string text = slurp(dir + out);
        const size_t at = text.find("the game clock moved in ");
        ASSERT_NE(at, std::string::npos) << text;
        int moved = -1, menus = 0;
        ASSERT_EQ(std::sscanf(text.c_str() + at, "the game clock moved in %d of %d menus", &moved,
                              &menus),
                  2);
        EXPECT_EQ(moved, 0) << out;
        EXPECT_GT(menus, 6) << out;
    }
    const std::string host = slurp(dir + "/host.out");
    const size_t at = host.find("; menu 3 held by the pause for ");
    ASSERT_NE(at, std::string::npos) << host;
    int frames = 0, clock = 0;
    char stood[16] = {}, ready[16] = {};
    ASSERT_EQ(std::sscanf(host.c_str() + at,
                          "; menu 3 held by the pause for %d frames, the game clock %15s at %d, "
                          "the peer %15s ready",
                          &frames, stood, &clock, ready),
              4)
        << host;
    EXPECT_EQ(frames, 400);
    EXPECT_STREQ(stood, "stood");
    EXPECT_GT(clock, 0);
    EXPECT_STREQ(ready, "was") << "the other manager pressed START and waited out the hold";
}

} // namespace
