// Whole link games over a direct TCP/IP link on loopback, each to its end on both
// machines with the same trace, event log and box score: 3 innings clean, 3 innings with
// each side played from its machine's seeded script through split writes and held bytes,
// 3 innings with each machine managing its team by its test manager (and two such pairs at
// once), both beside busy loops on every core, 9 managed innings against a copy that keeps
// each look-for's count as taken, and 9 innings; a
// joiner killed in the second inning, then one stopped there: the host ends with the link
// lost within its time-out. Minutes of play at the fastest timer: run through the soak
// label only.
#include "busyload.h"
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

// Managed games on a loaded machine: busy loops on every core beside the two machines.
TEST_F(WholeLinkGame, ThreeManagedInningsOverTcp) {
    qvtest::BusyLoad load(1800);
    playmanaged(3);
}

// Two managed pairs at once beside busy loops, each with managers of its own seeds: every
// menu of each game in step, the same game on both machines of each.
TEST_F(WholeLinkGame, TwoManagedPairsAtOnceOnALoadedMachine) {
    qvtest::BusyLoad load(1800);
    LinkPair second;
    ASSERT_TRUE(second.open()) << second.dir;
    startmanaged(3, {}, {}, "7", "8");
    second.startmanaged(3, {}, {}, "9", "10");
    expectmanaged(3);
    second.expectmanaged(3);
}

// A copy that keeps each look-for's count as it was taken when it was applied, whose
// messages say nothing of what they followed, plays whole managed games of nine innings with
// this one wherever its calls never cross ours: its test manager calls only once ours is
// ready, so both machines take our calls first. A look-for made before a pitching change
// keeps the old pitcher's count on both. Either machine is that copy, in several games.
TEST_F(WholeLinkGame, ACopyKeepingEachLookForsCountPlaysNineManagedInningsWithThisOne) {
    const std::vector<std::string> copy = {"--no-crossing-check", "--bot-second"};
    qvtest::BusyLoad load(3600);
    // Games whose look-fors go stale: a copy that counted them again when a menu closed
    // parted from the other copy in each (at ticks 35740, 142667 and 54026).
    struct Game {
        const char *seed, *hostbot, *guestbot;
    };
    for (const Game &g : {Game{"1", "3", "4"}, Game{"2", "5", "6"}, Game{"3", "7", "8"}})
        for (bool copyhosts : {false, true}) {
            SCOPED_TRACE(std::string("seed ") + g.seed + ", managers " + g.hostbot + " and " +
                         g.guestbot + (copyhosts ? ", the copy hosts" : ", the copy joins"));
            std::vector<std::string> hostextra = {"--seed", g.seed};
            if (copyhosts) hostextra.insert(hostextra.end(), copy.begin(), copy.end());
            // Seed 2's game runs 0-0 into long extra innings: the same on both up to the bound.
            playmanaged(9, hostextra, copyhosts ? std::vector<std::string>{} : copy, g.hostbot,
                        g.guestbot, false);
            close();
            ASSERT_TRUE(open()) << dir;
        }
}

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
