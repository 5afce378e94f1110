// Whole link games over a direct TCP/IP link on loopback, each to its end on both
// machines with the same trace, event log and box score: 3 innings clean, 3 innings with
// each side played from its machine's seeded script through split writes and held bytes,
// 3 innings with each machine managing its team by its test manager, and 9 innings; a
// joiner killed in the second inning, then one stopped there: the host ends with the link
// lost within its time-out. Minutes of play at the fastest timer: run through the soak
// label only.
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

TEST_F(WholeLinkGame, ThreeInningsOverTcp) {
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "seeded scripts, split writes and held bytes" : "clean");
        const std::string port = std::to_string(freeport(false));
        Side h{{"tcp-host", port}, {}, {}}, g{{"tcp-join", "127.0.0.1", port}, {}, {}};
        if (scripted) {
            h.extra = {"--script", "21"};
            g.extra = {"--script", "22"};
            h.env = g.env = {"QV_SOCKFAULTS=5,3,4,2"};
        }
        start(h, g, 3);
        // The scripts make another game, which may run into long extra innings: it must be
        // the same game on both machines, finished or not.
        expectsamegame(1500, !scripted);
    }
}

TEST_F(WholeLinkGame, ThreeManagedInningsOverTcp) { playmanaged(3); }

TEST_F(WholeLinkGame, NineInningsOverTcp) {
    const std::string port = std::to_string(freeport(false));
    start({{"tcp-host", port}, {}, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 9);
    expectsamegame(3000);
}

TEST_F(WholeLinkGame, AJoinerLostInTheSecondInning) {
    for (int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        const std::string port = std::to_string(freeport(false));
        start({{"tcp-host", port}, {}, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 3);
        ASSERT_TRUE(ininning(2));
        kill(guest.pid, signal);
        // The host's allowance for a silent joiner is a minute at any rate; three cover a
        // loaded machine.
        EXPECT_EQ(reap(host, 180), 3) << slurp(dir + "/host.out.err");
        const std::string out = slurp(dir + "/host.out");
        EXPECT_NE(out.find("link to the other machine was lost"), std::string::npos) << out;
        EXPECT_NE(out.find("(run state 4)"), std::string::npos) << out;
        kill(guest.pid, SIGKILL);
        reap(guest, 10);
    }
}

} // namespace
