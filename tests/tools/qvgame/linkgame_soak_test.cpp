// Whole link games over a direct TCP/IP link on loopback, each to its end on both
// machines with the same trace, event log and box score: 3 innings clean, 3 innings with
// each side played from its machine's seeded script through split writes and held bytes,
// and 9 innings. Minutes of play at the fastest timer: run through the soak label only.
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
        expectsamegame(1500);
    }
}

TEST_F(WholeLinkGame, NineInningsOverTcp) {
    const std::string port = std::to_string(freeport(false));
    start({{"tcp-host", port}, {}, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 9);
    expectsamegame(3000);
}

} // namespace
