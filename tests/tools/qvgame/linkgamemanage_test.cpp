// Two qvgame processes over a direct TCP/IP link on loopback, each managing its own team by
// its test manager: the host's manager choice turns the joiner's manager mode on, both
// managers click calls in the same menus, every menu starts with the pitch sync in step,
// and both machines finish the same one-inning game (trace, event log and box score).
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

TEST_F(WholeLinkGame, EachMachineManagesItsTeamForAnInning) { playmanaged(1); }

} // namespace
