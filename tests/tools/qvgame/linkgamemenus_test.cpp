// Two copies of the program linked through the menus over TCP/IP on loopback, bounded and
// ending by themselves: both confirm the network game set-up, chat both ways on the
// controller set-up, the host confirms and waits, and the joiner leaves by BACK; the host
// gives that caller up and waits for another, the joiner calls again, and this time the host
// leaves the controller set-up: the joiner is told the link is lost, its OK goes back to the
// link-play screen, and both end on the main menu. The same road over IPX (on loopback, through UDP) and over a null-modem cable
// (qvmodem's two ptys) and through our lobby (qvlobby) as far as the set-up screen and back
// out. And a managed inning played through the menus to the box score on both.
#include "linkmenusfixture.h"

#include <csignal>

namespace {

using namespace linkmenus;

// The host, told the link is lost, goes back through the link-play screen to the main menu.
const std::string toldTheLinkIsLost = "wait node OVLINKERROR 20000\n"
                                      "click LINKERROROK\n"
                                      "wait screen 15\n"
                                      "click BACK\n"
                                      "wait screen 2\n";
// The joiner, once its set-up screen is up, leaves it by BACK and goes to the main menu.
const std::string leftWhenUp = "wait node FORWARD\n"
                               "idle 200\n"
                               "click BACK\n"
                               "wait node OVEXITPROMPT\n"
                               "click EXITCLOSE\n"
                               "wait screen 15\n"
                               "click BACK\n"
                               "wait screen 2\n";

TEST_F(TwoCopies, TheControllerSetUpExchangeEndsWhenTheJoinerLeaves) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    const std::string host = hostToSetUp(port) + "click FORWARD\n"
                                                 "wait screen 6 20000\n"
                                                 // A TCP/IP game is an internet one: managed.
                                                 "wait node RMOUSE\n"
                                                 "click CHATBUTTON\n"
                                                 "wait node CHATGRPLOCAL\n"
                                                 "type Hello joiner\n"
                                                 "key ENTER\n"
                                                 "wait node CHATGRPREMOTE 20000\n"
                                                 "expect text CHAT2REMOTE Hello host\n"
                                                 "click CANCELLOCAL\n"
                                                 "click FORWARD\n"
                                                 // Its caller gone, it waits for another.
                                                 "wait screen 18 40000\n"
                                                 "wait screen 23 40000\n"
                                                 "wait node GAMELENDOWN\n"
                                                 "click FORWARD\n"
                                                 "wait screen 6 20000\n"
                                                 "wait node RMOUSE\n"
                                                 // Hosting ends (Back would turn the
                                                 // caller away and wait for the next).
                                                 "click SETUP\n"
                                                 "wait node OVEXITPROMPT\n"
                                                 "click EXITCLOSE\n"
                                                 "wait screen 2\n";
    const std::string guest = guestToSetUp(port) +
                              "click FORWARD\n"
                              "wait screen 6 20000\n"
                              "wait node CHATGRPREMOTE 20000\n"
                              "expect text CHAT2REMOTE Hello joiner\n"
                              "click CHATBUTTON\n"
                              "wait node CHATGRPLOCAL\n"
                              "type Hello host\n"
                              "key ENTER\n"
                              "click CANCELLOCAL\n"
                              "idle 500\n"
                              "click BACK\n"
                              "wait node OVEXITPROMPT\n"
                              "click EXITCLOSE\n"
                              "wait screen 15\n"
                              "click BACK\n"
                              "wait screen 2\n" +
                              guestToSetUp(port) +
                              "click FORWARD\n"
                              "wait screen 6 20000\n" +
                              toldTheLinkIsLost;
    play(
        host, guest, [&] { return listening(port); }, 120);
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_EQ(out->find("qvgame: the game"), std::string::npos) << *out;
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
}

// A TCP/IP game is an internet one: both controller screens open managed, the host managing
// the home team and the joiner the away team, with standard play not offered. Both confirm;
// one inning is played, each machine's test manager managing its own team, to the box score
// on both, and both event logs are the same bytes.
TEST_F(TwoCopies, AManagedInningIsPlayedToTheBoxScoreOnBoth) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    std::string host = hostToSetUp(port);
    for (int i = 0; i < 4; i++) host += "click GAMELENDOWN\nidle 1\n";
    host += "expect text GAMELENTEXT 1 INNING\n"
            "click CHATBUTTON\n"
            "type One inning\n"
            "click SENDBOTTOM\n"
            "click FORWARD\n"
            "wait screen 6 20000\n"
            "wait node RMOUSE\n"
            "expect value LNETMANAGER 0\n"
            "expect value STANDARD -1\n"
            "expect value EMANAGER -1\n"
            "click FORWARD\n";
    host += boxScoreToTheMenu;
    const std::string guest = guestToSetUp(port) +
                              "wait node CHATGRPBOTTOM 20000\n"
                              // The host's line may come ahead of its set-up message
                              // with the length, which waits for the answer to the one
                              // in flight.
                              "wait text 20000 GAMELENTEXT 1 INNING\n"
                              "click FORWARD\n"
                              "wait screen 6 20000\n"
                              "wait node LMOUSE\n"
                              "expect value RNETMANAGER 0\n"
                              "expect value STANDARD -1\n"
                              "click FORWARD\n" +
                              boxScoreToTheMenu;
    play(
        host, guest, [&] { return listening(port); }, 120);
    for (const std::string *out : {&hostOut, &guestOut}) {
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
        EXPECT_NE(out->find("qvgame: manager mode,"), std::string::npos) << *out;
    }
    const std::string hostLog = slurp(dir + "/host/game1-log.bin");
    EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
    EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
}

// The IPX host names its game and waits; the joiner lists the games until the host's shows,
// joins it, and both reach the set-up screen; the joiner leaves and the host is told.
TEST_F(TwoCopies, AnIpxGameIsHostedJoinedAndLeft) {
    extraEnv = {"QV_IPXNET=127.0.0.1",
                "QV_IPXSAPPORT=" + std::to_string(wholelink::freeport(true))};
    const std::string name = "Menus" + std::to_string(getpid());
    const std::string host = "wait screen 2\n"
                             "click VXNET\n"
                             "wait screen 15\n"
                             "click IPXHOST\n"
                             "wait screen 20\n"
                             "wait node GAMENAME\n"
                             "type " +
                             name +
                             "\n"
                             "click FORWARD\n"
                             "wait screen 24 20000\n" + toldTheLinkIsLost;
    const std::string guest = "wait screen 2\n"
                              "click VXNET\n"
                              "wait screen 15\n"
                              "click IPXJOIN\n"
                              "wait screen 21\n"
                              "wait node GAMELIST\n"
                              // Each refresh listens a third of a second: the host's
                              // game shows once its advertisement is heard, however
                              // loaded the machine.
                              "refresh POLLSERVER GAMELIST " +
                              name +
                              "\n"
                              "click FORWARD\n"
                              "wait screen 24 20000\n" +
                              leftWhenUp;
    // The host holds its IPX socket once it advertises its game.
    play(
        host, guest, [&] { return holdsUdpSocket(this->host.pid); }, 120);
}

// "Null modem" on each side's COM1, the two ends of one qvmodem cable: the waiting side
// hosts, the dialling side joins, both reach the set-up screen; the joiner leaves.
TEST_F(TwoCopies, ANullModemCableIsOpenedFromBothSidesAndLeft) {
    const pid_t cable =
        spawn("qvmodem", {"cable", dir + "/com1", dir + "/com2"}, dir + "/qvmodem.out");
    ASSERT_GT(cable, 0);
    bool ready = false;
    for (int i = 0; i < 3000 && !ready; i++) {
        ready = slurp(dir + "/qvmodem.out").find("ready\n") != std::string::npos;
        if (!ready) usleep(10000);
    }
    ASSERT_TRUE(ready) << slurp(dir + "/qvmodem.out");
    const auto side = [](const char *button, int screen) {
        return std::string("wait screen 2\n"
                           "click VXNET\n"
                           "wait screen 15\n"
                           "click ") +
               button +
               "\n"
               "wait screen " +
               std::to_string(screen) +
               "\n"
               "wait node COMTEXT\n"
               "expect text COMTEXT COM1\n"
               "click FORWARD\n"
               "wait screen 25 20000\n";
    };
    const std::string host = side("MODEMWAIT", 17) + toldTheLinkIsLost;
    const std::string guest = side("MODEMDIAL", 16) + leftWhenUp;
    // Each copy's COM1 is its own end of the cable.
    hostEnv = {"QV_COM1=" + dir + "/com1"};
    guestEnv = {"QV_COM1=" + dir + "/com2"};
    play(
        host, guest, [] { return true; }, 120);
    kill(cable, SIGTERM);
    pid_t helper = cable;
    reap(helper, 10);
}

// The lobby: the host offers a game from the lobby's list; the joiner refreshes its list
// until the game shows, picks its row and joins; both reach the set-up screen. The joiner
// leaves it: the host's game is listed again in the lobby and it waits on; the joiner
// chooses it again, and this time the host leaves, which reaches the joiner.
TEST_F(TwoCopies, ALobbyGameIsHostedJoinedAndLeft) {
    const pid_t lobby = spawn("qvlobby", {"--port", "0"}, dir + "/qvlobby.out");
    ASSERT_GT(lobby, 0);
    size_t at = std::string::npos;
    for (int i = 0; i < 3000 && at == std::string::npos; i++) {
        const std::string text = slurp(dir + "/qvlobby.out");
        at = text.find("port ");
        if (at != std::string::npos && text.find('\n', at) == std::string::npos)
            at = std::string::npos;
        if (at == std::string::npos) usleep(10000);
    }
    ASSERT_NE(at, std::string::npos) << slurp(dir + "/qvlobby.out");
    const int port = std::atoi(slurp(dir + "/qvlobby.out").c_str() + at + 5);
    extraEnv = {"QV_LOBBY=127.0.0.1:" + std::to_string(port), "XDG_CONFIG_HOME=" + dir};
    const std::string name = "Lobby" + std::to_string(getpid());
    const std::string host = "wait screen 2\n"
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
                             "wait screen 23 20000\n"
                             // Its chooser gone, its game is listed again.
                             "wait screen 22 40000\n"
                             "wait screen 23 60000\n"
                             "wait node GAMELENDOWN\n"
                             "idle 100\n"
                             "click BACK\n"
                             "wait node OVEXITPROMPT\n"
                             "click EXITCLOSE\n"
                             "wait screen 15\n"
                             "click BACK\n"
                             "wait screen 2\n";
    std::string guest = "wait screen 2\n"
                        "click VXNET\n"
                        "wait screen 15\n"
                        "click SPORTNET\n"
                        "wait screen 22\n"
                        "wait node GAMELIST 20000\n";
    // The host's game is listed before the joiner starts: a refresh shows it (how soon the
    // lobby answers is the machine's business); then its row, the first.
    const std::string listed = "refresh POLLBUTTON GAMELIST " + name + "\n";
    guest += listed;
    const std::string choose = "click GAMELIST 10 12\n"
                               "idle 2\n"
                               "click FORWARD\n"
                               "wait screen 23 20000\n";
    guest += choose + leftWhenUp +
             "click VXNET\n"
             "wait screen 15\n"
             "click SPORTNET\n"
             "wait screen 22\n"
             "wait node GAMELIST 20000\n"
             // The host's game is listed again once the lobby has heard it is free.
             "idle 300\n" +
             listed + choose + toldTheLinkIsLost;
    play(
        host, guest,
        [&] { return slurp(dir + "/qvlobby.out").find(" hosts \"") != std::string::npos; }, 120);
    kill(lobby, SIGTERM);
    pid_t helper = lobby;
    reap(helper, 10);
}

} // namespace
