// A one-inning link game at the fastest timer in which one machine is stopped by its system
// mid-game (SIGSTOP, then SIGCONT), as a loaded machine stalls a process: over a null-modem
// cable from qvmodem for 8 s (the cable's allowance for a silent machine is 20 s) and over
// direct TCP/IP for 20 s (of 60 s). The link waits for the silent machine as long as at the
// game's own rate, so both machines play the game on to its end, the same game on both.
// (The stops are longer than the 2 and 6 s those allowances had become at this rate by
// enough that the other machine's timer, which a loaded machine slows, still counts past
// them.) Each game is minutes on the real clock: run through the soak label only.
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

// The host's seed: its one-inning game is decided in the first inning.
const std::vector<std::string> SEEDED = {"--seed", "7"};

struct Stall {
    const char *kind; // "cable" or "tcp"
    bool host;        // the machine stopped
    int seconds;
};

class StalledMachine : public WholeLinkGame, public ::testing::WithParamInterface<Stall> {};

TEST_P(StalledMachine, IsWaitedForAndTheGamePlaysOn) {
    const Stall s = GetParam();
    if (std::string(s.kind) == "cable") {
        ASSERT_TRUE(starthelper("qvmodem", {"cable", dir + "/com1", dir + "/com2"}, "ready"));
        start({{"cable", "COM1", "--role", "1"}, SEEDED, {"QV_COM1=" + dir + "/com1"}},
              {{"cable", "COM1", "--role", "0"}, {}, {"QV_COM1=" + dir + "/com2"}}, 1);
    } else {
        const std::string port = std::to_string(freeport(false));
        start({{"tcp-host", port}, SEEDED, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 1);
    }
    ASSERT_TRUE(playing()) << slurp(dir + "/guest.out.err");
    const pid_t stopped = s.host ? host.pid : guest.pid;
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    sleep(unsigned(s.seconds));
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    expectsamegame(900);
    if (std::string(s.kind) == "cable") endhelper();
}

INSTANTIATE_TEST_SUITE_P(ForSeconds, StalledMachine,
                         ::testing::Values(Stall{"cable", true, 8}, Stall{"cable", false, 8},
                                           Stall{"tcp", true, 20}, Stall{"tcp", false, 20}),
                         [](const ::testing::TestParamInfo<Stall> &i) {
                             return std::string(i.param.kind) +
                                    (i.param.host ? "HostStopped" : "JoinerStopped") +
                                    std::to_string(i.param.seconds) + "s";
                         });

} // namespace
