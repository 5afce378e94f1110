// One whole one-inning game over each kind of link, between two qvgame processes: direct
// TCP/IP, a null-modem cable that qvmodem makes of ptys, IPX found by name, and the lobby.
// Each ends on both machines with the same trace, event log and box score. The longer
// games and the faulty lines are the soaks' (linkgamekinds_soak_test).
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

// A machine under heavy load plays slowly: every wait is generous and bounded.
constexpr int GAMESECONDS = 900;
// The host's seed: its one-inning game is decided in the first inning (over some 24,000
// ticks, under half a minute at the fastest timer), where others go to extra innings.
const std::vector<std::string> SEEDED = {"--seed", "7"};

TEST_F(WholeLinkGame, OneInningOverTcp) {
    const std::string port = std::to_string(freeport(false));
    start({{"tcp-host", port}, SEEDED, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 1);
    expectsamegame(GAMESECONDS);
}

TEST_F(WholeLinkGame, OneInningOverACable) {
    ASSERT_TRUE(starthelper("qvmodem", {"cable", dir + "/com1", dir + "/com2"}, "ready"));
    start({{"cable", "COM1", "--role", "1"}, SEEDED, {"QV_COM1=" + dir + "/com1"}},
          {{"cable", "COM1", "--role", "0"}, {}, {"QV_COM1=" + dir + "/com2"}}, 1);
    expectsamegame(GAMESECONDS);
    endhelper();
}

TEST_F(WholeLinkGame, OneInningOverIpx) {
    const std::string name = "Whole" + std::to_string(getpid());
    const std::vector<std::string> env = {"QV_IPXNET=127.0.0.1",
                                          "QV_IPXSAPPORT=" + std::to_string(freeport(true))};
    start({{"ipx-host", name}, SEEDED, env}, {{"ipx-join", name}, {}, env}, 1);
    expectsamegame(GAMESECONDS);
}

TEST_F(WholeLinkGame, OneInningThroughTheLobby) {
    const std::vector<std::string> env = startlobby();
    ASSERT_FALSE(env.empty()) << slurp(dir + "/qvlobby.out");
    const std::string name = "Whole" + std::to_string(getpid());
    start({{"ms-host", name}, {"--type", "4", "--seed", "7"}, env}, {{"ms-join", name}, {}, env}, 1);
    expectsamegame(GAMESECONDS);
    endhelper();
}

} // namespace
