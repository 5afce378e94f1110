// Whole 3-inning link games of the other kinds, each to its end on both machines with the
// same trace, event log and box score: over IPX found by name (clean and through lost,
// repeated, reordered and late datagrams), through the lobby (killed once the link is up),
// over a null-modem cable from qvmodem (clean and faulty) and over two of its modems.
// Minutes of play at the fastest timer: run through the soak label only.
#include "wholelinkgame.h"

namespace {

using namespace wholelink;

TEST_F(WholeLinkGame, ThreeInningsOverIpx) {
    for (bool faults : {false, true}) {
        SCOPED_TRACE(faults ? "datagram faults" : "clean");
        const std::string name = "Soak" + std::to_string(getpid()) + (faults ? "f" : "c");
        std::vector<std::string> env = {"QV_IPXNET=127.0.0.1",
                                        "QV_IPXSAPPORT=" + std::to_string(freeport(true))};
        if (faults) env.push_back("QV_DGRAMFAULTS=5,5,5,5,3");
        start({{"ipx-host", name}, {}, env}, {{"ipx-join", name}, {}, env}, 3);
        expectsamegame(1500);
    }
}

TEST_F(WholeLinkGame, ThreeInningsThroughTheLobby) {
    const std::vector<std::string> env = startlobby();
    ASSERT_FALSE(env.empty()) << slurp(dir + "/qvlobby.out");
    const std::string name = "Soak" + std::to_string(getpid());
    start({{"ms-host", name}, {"--type", "4"}, env}, {{"ms-join", name}, {}, env}, 3);
    ASSERT_TRUE(playing());
    endhelper(); // the game goes on without the lobby
    expectsamegame(1500);
}

TEST_F(WholeLinkGame, ThreeInningsOverSerialLines) {
    for (const char *faults : {"", "7,3,3,1,4"}) {
        SCOPED_TRACE(*faults ? faults : "clean cable");
        std::vector<std::string> args = {"cable", dir + "/com1", dir + "/com2"};
        if (*faults) args.insert(args.end(), {"--faults", faults});
        ASSERT_TRUE(starthelper("qvmodem", args, "ready"));
        start({{"cable", "COM1", "--role", "1"}, {}, {"QV_COM1=" + dir + "/com1"}},
              {{"cable", "COM1", "--role", "0"}, {}, {"QV_COM1=" + dir + "/com2"}}, 3);
        expectsamegame(1500);
        endhelper();
    }
    SCOPED_TRACE("modems");
    ASSERT_TRUE(starthelper("qvmodem", {"modems", dir + "/com1", dir + "/com2"}, "ready"));
    start({{"modem-answer", "COM1"}, {}, {"QV_COM1=" + dir + "/com1"}},
          {{"modem-dial", "COM1", "5551001"}, {}, {"QV_COM1=" + dir + "/com2"}}, 3);
    expectsamegame(1500);
    endhelper();
}

} // namespace
