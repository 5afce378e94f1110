// One whole one-inning game over each kind of link, between two qvgame processes: direct
// TCP/IP, a null-modem cable that qvmodem makes of ptys, IPX found by name, and the lobby.
// Each ends on both machines with the same trace, event log and box score. The longer
// games and the faulty lines are the soaks' (linkgamekinds_soak_test).
//
// The four games play at the same time: a link game spends most of its wall time waiting on
// the real clock for its peer's frames (a pair uses about a third of a core), so one after
// the other they took four times as long. Each is a pair of its own (folder, user folder,
// instance tag, port, game name, advertising port, cable, lobby) and cannot meet another;
// each test then checks its own game.
#include "wholelinkgame.h"

#include <map>
#include <memory>

namespace {

using namespace wholelink;

// A machine under heavy load plays slowly: every wait is generous and bounded.
constexpr int GAMESECONDS = 900;
// The host's seed: its one-inning game is decided in the first inning (over some 24,000
// ticks, under half a minute at the fastest timer), where others go to extra innings.
const std::vector<std::string> SEEDED = {"--seed", "7"};

// A game started for one test: whether its helper came up, and the environment its lobby
// gave.
struct StartedGame {
    LinkPair pair;
    bool opened = false, helped = false;
    std::vector<std::string> lobbyenv;
};

class OneInningLinkGames : public ::testing::Test {
  protected:
    // Starts the game of every test of the suite that is to run, all before the first test.
    static void SetUpTestSuite() {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0) return;
        const ::testing::TestSuite *suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        for (int t = 0; suite && t < suite->total_test_count(); t++) {
            const ::testing::TestInfo &info = *suite->GetTestInfo(t);
            if (!info.should_run()) continue;
            auto game = std::make_unique<StartedGame>();
            game->opened = game->pair.open();
            if (game->opened) startgame(info.name(), *game);
            games()[info.name()] = std::move(game);
        }
    }
    static void TearDownTestSuite() { games().clear(); }
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(games().count(name), 1u) << name;
        game = games()[name].get();
        ASSERT_TRUE(game->opened) << game->pair.dir;
    }
    // The test's game is done with: its machines and folder go.
    void TearDown() override {
        if (game) game->pair.close();
    }
    static std::map<std::string, std::unique_ptr<StartedGame>> &games() {
        static std::map<std::string, std::unique_ptr<StartedGame>> all;
        return all;
    }
    static void startgame(const std::string &test, StartedGame &game) {
        LinkPair &p = game.pair;
        if (test == "OverTcp") {
            const std::string port = std::to_string(freeport(false));
            p.start({{"tcp-host", port}, SEEDED, {}}, {{"tcp-join", "127.0.0.1", port}, {}, {}}, 1);
        } else if (test == "OverACable") {
            game.helped =
                p.starthelper("qvmodem", {"cable", p.dir + "/com1", p.dir + "/com2"}, "ready");
            if (game.helped)
                p.start({{"cable", "COM1", "--role", "1"}, SEEDED, {"QV_COM1=" + p.dir + "/com1"}},
                        {{"cable", "COM1", "--role", "0"}, {}, {"QV_COM1=" + p.dir + "/com2"}}, 1);
        } else if (test == "OverIpx") {
            const std::string name = "Whole" + std::to_string(getpid()) + "i";
            const std::vector<std::string> env = {
                "QV_IPXNET=127.0.0.1", "QV_IPXSAPPORT=" + std::to_string(freeport(true))};
            p.start({{"ipx-host", name}, SEEDED, env}, {{"ipx-join", name}, {}, env}, 1);
        } else if (test == "ThroughTheLobby") {
            game.lobbyenv = p.startlobby();
            const std::string name = "Whole" + std::to_string(getpid()) + "l";
            if (!game.lobbyenv.empty())
                p.start({{"ms-host", name}, {"--type", "4", "--seed", "7"}, game.lobbyenv},
                        {{"ms-join", name}, {}, game.lobbyenv}, 1);
        }
    }
    StartedGame *game = nullptr;
};

TEST_F(OneInningLinkGames, OverTcp) { game->pair.expectsamegame(GAMESECONDS); }

TEST_F(OneInningLinkGames, OverACable) {
    ASSERT_TRUE(game->helped) << "qvmodem never said it was ready";
    game->pair.expectsamegame(GAMESECONDS);
    game->pair.endhelper();
}

TEST_F(OneInningLinkGames, OverIpx) { game->pair.expectsamegame(GAMESECONDS); }

TEST_F(OneInningLinkGames, ThroughTheLobby) {
    ASSERT_FALSE(game->lobbyenv.empty()) << slurp(game->pair.dir + "/qvlobby.out");
    game->pair.expectsamegame(GAMESECONDS);
    game->pair.endhelper();
}

} // namespace
