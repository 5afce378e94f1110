// One whole one-inning game over each kind of link, between two qvgame processes: direct
// TCP/IP, a null-modem cable that qvmodem makes of ptys, IPX found by name, and the lobby.
// Each ends on both machines with the same trace, event log and box score. The longer
// games and the faulty lines are the soaks' (linkgamekinds_soak_test). One more game over
// TCP/IP has each machine's player pause it in turn and chat while it is held.
//
// The four games play at the same time: a link game spends most of its wall time waiting on
// the real clock for its peer's frames (a pair uses about a third of a core), so one after
// the other they took four times as long. Each is a pair of its own (folder, user folder,
// instance tag, port, game name, advertising port, cable, lobby) and cannot meet another;
// each test then checks its own game.
#include "wholelinkgame.h"

#include <fstream>
#include <map>
#include <memory>
#include <regex>

namespace {

using namespace wholelink;

// A machine under heavy load plays slowly: every wait is generous and bounded.
constexpr int GAMESECONDS = 900;
// The host's seed: its one-inning game is decided in the first inning (over some 24,000
// ticks, under half a minute at the fastest timer), where others go to extra innings.
const std::vector<std::string> SEEDED = {"--seed", "7"};

// The players' scripts of the paused game: lines "FRAME WORD0 WORD1" (the pad's words held
// from that frame on) and "FRAME chat TEXT" (typed on the chat page once it is open). Each
// pauses the game in turn (Esc), goes down the menu's items to Chat (down twice from Instant
// Replay, the first item once a pitch has been played) and chooses it (Enter), says a line,
// and leaves the chat and then the menu (Esc twice); the other says a line back meanwhile.
// The frames are the lockstep's, the same on both machines.
std::string pausescript(int pauseat, int otherpause) {
    std::string s;
    const auto press = [&](int frame, const char *word) {
        s += std::to_string(frame) + " " + word + " 0\n" + std::to_string(frame + 3) + " 0 0\n";
    };
    const auto chat = [&](int frame, const std::string &text) {
        s += std::to_string(frame) + " chat " + text + "\n";
    };
    const int first = std::min(pauseat, otherpause), second = std::max(pauseat, otherpause);
    for (int at : {first, second}) {
        if (at == pauseat) {
            press(at, "0x80");
            press(at + 100, "0x02");
            press(at + 130, "0x02");
            press(at + 160, "0x10");
            chat(at + 200, "a line from the one who paused at " + std::to_string(at));
            press(at + 400, "0x80");
            press(at + 450, "0x80");
        } else {
            chat(at + 250, "a line back at " + std::to_string(at));
        }
    }
    return s;
}
constexpr int HOSTPAUSE = 3000, JOINERPAUSE = 7000;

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
        } else if (test == "PausedByEachPlayerInTurnWithChat") {
            const std::string port = std::to_string(freeport(false));
            std::ofstream(p.dir + "/host.script") << pausescript(HOSTPAUSE, JOINERPAUSE);
            std::ofstream(p.dir + "/guest.script") << pausescript(JOINERPAUSE, HOSTPAUSE);
            std::vector<std::string> host = SEEDED;
            host.insert(host.end(), {"--script", p.dir + "/host.script"});
            p.start({{"tcp-host", port}, host, {}},
                    {{"tcp-join", "127.0.0.1", port}, {"--script", p.dir + "/guest.script"}, {}}, 1);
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

// The pause menu's lines of a machine's output, in order: its openings and closings with
// their game ticks, and the chat lines.
std::vector<std::string> pauselines(const std::string &out) {
    static const std::regex line("qvgame: (the pause menu [^\n]*|chat [^\n]*)");
    std::vector<std::string> found;
    for (auto m = std::sregex_iterator(out.begin(), out.end(), line); m != std::sregex_iterator(); ++m)
        found.push_back((*m)[1]);
    return found;
}

// Each player pauses the game in turn, in a link game between two machines without a display:
// both machines hold it at the same tick and resume it at that tick, the chat lines said on
// either arrive, and it is the same game on both to its final.
TEST_F(OneInningLinkGames, PausedByEachPlayerInTurnWithChat) {
    LinkPair &p = game->pair;
    p.expectsamegame(GAMESECONDS);
    const std::vector<std::string> host = pauselines(slurp(p.dir + "/host.out"));
    const std::vector<std::string> joiner = pauselines(slurp(p.dir + "/guest.out"));
    // What each machine saw, with LOCAL and REMOTE told apart by who said the line.
    const auto seen = [](const std::vector<std::string> &lines, bool host) {
        std::vector<std::string> v;
        for (std::string l : lines) {
            if (l.rfind("chat ", 0) == 0) {
                const bool local = l.rfind("chat LOCAL: ", 0) == 0;
                l = (local == host ? "host says: " : "joiner says: ") + l.substr(l.find(": ") + 2);
            }
            v.push_back(l);
        }
        return v;
    };
    const std::vector<std::string> h = seen(host, true), j = seen(joiner, false);
    EXPECT_EQ(h, j);
    const auto says = [&](const std::string &text) {
        return std::find(h.begin(), h.end(), text) != h.end();
    };
    EXPECT_TRUE(says("host says: a line from the one who paused at " + std::to_string(HOSTPAUSE)));
    EXPECT_TRUE(says("joiner says: a line back at " + std::to_string(HOSTPAUSE)));
    EXPECT_TRUE(says("joiner says: a line from the one who paused at " + std::to_string(JOINERPAUSE)));
    EXPECT_TRUE(says("host says: a line back at " + std::to_string(JOINERPAUSE)));
    // Two pauses, the first owned by the host's controller (slot 0) and the second by the
    // joiner's (slot 2); each resumed at the tick it held.
    std::vector<std::string> opened, closed;
    for (const std::string &l : h) {
        if (l.rfind("the pause menu opened at game tick ", 0) == 0) opened.push_back(l);
        if (l.rfind("the pause menu closed;", 0) == 0) closed.push_back(l);
    }
    ASSERT_EQ(opened.size(), 2u) << ::testing::PrintToString(h);
    ASSERT_EQ(closed.size(), 2u) << ::testing::PrintToString(h);
    for (size_t k = 0; k < 2; k++) {
        int at = -1, controller = -1, resumed = -2;
        ASSERT_EQ(std::sscanf(opened[k].c_str(), "the pause menu opened at game tick %d (controller %d)",
                              &at, &controller), 2);
        ASSERT_EQ(std::sscanf(closed[k].c_str(), "the pause menu closed; the game resumed at game tick %d",
                              &resumed), 1);
        EXPECT_EQ(controller, k == 0 ? 0 : 2);
        EXPECT_EQ(resumed, at);
    }
}

TEST_F(OneInningLinkGames, ThroughTheLobby) {
    ASSERT_FALSE(game->lobbyenv.empty()) << slurp(game->pair.dir + "/qvlobby.out");
    game->pair.expectsamegame(GAMESECONDS);
    game->pair.endhelper();
}

} // namespace
