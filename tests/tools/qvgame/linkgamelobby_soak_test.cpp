// Lobby hosts whose lobby goes away while they wait, on loopback with our lobby (qvlobby)
// on a port the test holds: a qvgame host whose lobby is started again 5 s later lists its
// game there, says so, and the pair plays it to the end; one whose lobby never comes back
// ends once its while of tries has passed, saying why; and the program's own lobby screen
// hosts through a restart, says on its screen that the lobby cannot be reached, and plays
// the qvgame joiner who finds its game on the new lobby. Each waits out seconds of the real
// clock and plays whole games: a soak.
#include "heldport.h"
#include "linkmenusfixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/wait.h>

namespace {

using namespace linkmenus;

class LobbyAway : public TwoCopies {
  protected:
    void TearDown() override {
        for (pid_t *p : {&lobby, &joiner.pid, &lone.pid}) reap(*p, 0);
        TwoCopies::TearDown();
    }
    // The lobby on the held port (its log in lobby.out, a new log each start); true once it
    // listens.
    bool startlobby() {
        lobby = spawn("qvlobby", {"--port", std::to_string(port)}, dir + "/lobby.out");
        return lobby > 0 && logged("listening on port", 60);
    }
    void killlobby() {
        kill(lobby, SIGKILL);
        reap(lobby, 10);
    }
    // True once the lobby's log has the text (bounded, for a loaded machine).
    bool logged(const std::string &text, int seconds) {
        for (int i = 0; i < seconds * 100; i++) {
            if (slurp(dir + "/lobby.out").find(text) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::vector<std::string> lobbyenv() {
        return {"QV_LOBBY=127.0.0.1:" + std::to_string(port), "XDG_CONFIG_HOME=" + dir};
    }
    // A qvgame machine of a one-inning lobby game, its trace and event log in the folder.
    Process qvgame(const std::string &role, const std::string &link, const std::string &name,
                   const std::vector<std::string> &more = {}) {
        std::vector<std::string> a = {"--link", link, name, "--rate", "1000", "--ticks", "200000",
                                      "--give-up", "900", "--trace", dir + "/" + role + ".trace",
                                      "--log", dir};
        a.insert(a.end(), more.begin(), more.end());
        std::vector<std::string> env = lobbyenv();
        env.push_back("QV_INSTANCE_TAG=lobbyaway-" + role + "-" + std::to_string(getpid()));
        return start(a, dir + "/" + role + ".out", env);
    }
    int port = qvtest::heldport();
    pid_t lobby = -1;
    Process joiner, lone;
};

// A host whose lobby is killed and started again on its port 5 s later: told that the lobby
// cannot be reached and is tried again, then that its game is listed again; a joiner finds
// it on the new lobby, and the pair plays the game to its end, the same game on both.
TEST_F(LobbyAway, AHostListsItsGameOnALobbyBackAfterFiveSecondsAndThePairPlays) {
    ASSERT_GT(port, 0);
    ASSERT_TRUE(startlobby()) << slurp(dir + "/lobby.out");
    const std::string name = "Five" + std::to_string(getpid());
    const std::string listed = " hosts \"" + name + "\"";
    lone = qvgame("host", "ms-host", name,
                  {"--type", "4", "--team", "CPH", "--innings", "1", "--seed", "11"});
    ASSERT_TRUE(logged(listed, 60)) << slurp(dir + "/host.out.err");
    killlobby();
    usleep(5000000);
    ASSERT_TRUE(startlobby()) << slurp(dir + "/lobby.out");
    ASSERT_TRUE(logged(listed, 60)) << slurp(dir + "/host.out.err") << slurp(dir + "/host.out");
    joiner = qvgame("guest", "ms-join", name, {"--team", "VMB"});
    EXPECT_EQ(reap(lone, 900), 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(joiner, 900), 0) << slurp(dir + "/guest.out.err");
    const std::string box = slurp(dir + "/host.out");
    EXPECT_NE(box.find("\nFinal after "), std::string::npos) << box;
    // The host's output opens with what it was told of its lobby.
    EXPECT_EQ(boxscore(box.substr(std::min(box.find("Game 1:"), box.size()))),
              boxscore(slurp(dir + "/guest.out")));
    EXPECT_GT(slurp(dir + "/host.trace").size(), 100u);
    EXPECT_EQ(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"));
    EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
    const std::string err = slurp(dir + "/host.out.err");
    const size_t lost = err.find("qvgame: the lobby cannot be reached");
    EXPECT_NE(lost, std::string::npos) << err;
    EXPECT_NE(err.find("qvgame: the lobby answers again: this game is listed again", lost),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("hosting ends"), std::string::npos) << err;
}

// A host whose lobby never comes back goes on trying it, and ends only once its while of
// tries (LINK_LOBBYRETRYSECONDS, 120 s of the library's clock) has passed: exit 3, saying
// that the lobby went away and could not be reached again within it.
TEST_F(LobbyAway, AHostWhoseLobbyNeverComesBackEndsAfterItsWhileSayingWhy) {
    ASSERT_GT(port, 0);
    ASSERT_TRUE(startlobby()) << slurp(dir + "/lobby.out");
    const std::string name = "Never" + std::to_string(getpid());
    lone = qvgame("host", "ms-host", name, {"--type", "4", "--team", "CPH"});
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60)) << slurp(dir + "/host.out.err");
    killlobby();
    const auto gone = std::chrono::steady_clock::now();
    EXPECT_EQ(reap(lone, 600), 3) << slurp(dir + "/host.out.err");
    // The while is the library's clock's: never shorter on the wall.
    EXPECT_GE(std::chrono::steady_clock::now() - gone, std::chrono::seconds(115));
    const std::string err = slurp(dir + "/host.out.err");
    const size_t lost = err.find("qvgame: the lobby cannot be reached");
    EXPECT_NE(lost, std::string::npos) << err;
    EXPECT_NE(err.find("qvgame: the lobby went away and could not be reached again within 120 s: "
                       "nobody can find this game; hosting ends",
                       lost),
              std::string::npos)
        << err;
}

// The program's lobby screen hosting a one-inning game: its lobby is killed while it waits
// and started again 5 s later. The connecting overlay says that the lobby cannot be
// reached while the host tries it again; a qvgame joiner finds the game on the new lobby,
// both reach the set-up, and the program hosts the game (managed, as an internet game
// opens) to its box score; the two machines played the same game.
TEST_F(LobbyAway, TheProgramsLobbyHostListsItsGameOnTheRestartedLobbyAndPlays) {
    ASSERT_GT(port, 0);
    ASSERT_TRUE(startlobby()) << slurp(dir + "/lobby.out");
    extraEnv = lobbyenv();
    const std::string name = "Screen" + std::to_string(getpid());
    const std::string listed = " hosts \"" + name + "\"";
    std::string script = "wait screen 2\n"
                         "click VXNET\n"
                         "wait screen 15\n"
                         "click SPORTNET\n"
                         "wait screen 22\n"
                         "wait node HOSTBUTTON 20000\n"
                         "click HOSTBUTTON\n"
                         "wait node GAMENAME\n"
                         "click GAMENAME\n"
                         "type " +
                         name +
                         "\n"
                         "click FORWARD\n"
                         // Drawn while the session waits: the lobby is away.
                         "wait node LOBBYLOST 20000\n"
                         "wait screen 23 20000\n"
                         "wait node GAMELENDOWN\n";
    for (int i = 0; i < 4; i++) script += "click GAMELENDOWN\nidle 1\n";
    script += "expect text GAMELENTEXT 1 INNING\n" + hostControllers(false) + boxScoreToTheMenu;
    host = run("host", script);
    ASSERT_GT(host.pid, 0);
    ASSERT_TRUE(logged(listed, 120)) << output("host");
    killlobby();
    usleep(5000000);
    ASSERT_TRUE(startlobby()) << slurp(dir + "/lobby.out");
    ASSERT_TRUE(logged(listed, 120)) << output("host");
    // An internet game opens managed: the joiner manages its own team too.
    joiner = qvgame("guest", "ms-join", name, {"--team", "VMB", "--manage", "VMB", "--bot", "6"});
    const int hostStatus = reap(host.pid, 900), joinerStatus = reap(joiner, 900);
    const std::string out = output("host");
    EXPECT_EQ(hostStatus, 0) << out;
    EXPECT_EQ(joinerStatus, 0) << slurp(dir + "/guest.out.err");
    EXPECT_NE(out.find("the script ran to its end"), std::string::npos) << out;
    EXPECT_NE(out.find("link: the lobby cannot be reached or does not list \"" + name + "\""),
              std::string::npos)
        << out;
    // The same game: the program's event log and the joiner's are the same bytes, and both
    // ended at the same tick.
    const std::string events = slurp(dir + "/host/game1-log.bin");
    EXPECT_TRUE(wholeGameLog(events)) << events.size() << " bytes";
    EXPECT_EQ(events, slurp(dir + "/guest-events.txt"));
    const std::string box = slurp(dir + "/guest.out");
    const size_t final = box.find("\nFinal after ");
    ASSERT_NE(final, std::string::npos) << box;
    const int ticks = std::atoi(box.c_str() + final + 13);
    EXPECT_NE(out.find("qvgame: the game ended after " + std::to_string(ticks) + " game ticks"),
              std::string::npos)
        << out;
}

} // namespace
