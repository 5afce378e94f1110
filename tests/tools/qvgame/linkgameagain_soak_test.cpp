// Link games that start from a copy of the program that is not fresh: two copies play a
// game through their menus and then a second one from the same running copies, the host
// taking a stranger first; and a copy's menus host a joiner that is qvgame. Each copy sets
// its match up from seed words of its own (a copy stirs its words as it starts a game), so
// these are the games in which the two machines' set-ups could differ. Every game is
// played to its box score on both, with no link-error notice. The games play on the real
// clock and the stranger costs the host its set-up allowance: run through the soak label
// only.
#include "linkmenusfixture.h"

#include "heldport.h"

#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace linkmenus;

// The host's one-inning game from the set-up screen to the main menu: in standard play
// (the host holds F11 and F12 as its controller screen opens and picks it), or managed.
std::string hostGame(int games, bool standard) {
    std::string s;
    for (int i = 0; i < 4; i++) s += "click GAMELENDOWN\nidle 1\n";
    // The guest waits for the host's chat line, which comes once the host chose the length.
    s += "expect text GAMELENTEXT 1 INNING\n"
         "click CHATBUTTON\n"
         "type One inning\n"
         "click SENDBOTTOM\n";
    return s + hostControllers(standard) + boxScoreToTheMenuAfter(games);
}

std::string guestGame(int games, bool standard) {
    return "wait node CHATGRPBOTTOM 60000\n"
           "click FORWARD\n"
           "wait screen 6 20000\n"
           "wait node LMOUSE\n" +
           std::string(standard ? "wait node CONTROLLER1 20000\n" : "") + "click FORWARD\n" +
           boxScoreToTheMenuAfter(games);
}

// Two copies play a managed game, go back to their main menus and play a second one, in
// standard play, from the same running copies; in the second the host is called first by
// a stranger that says nothing, goes back to waiting and takes the joiner. Both games start
// (no "data sets differ") and are played to their box scores on both.
TEST_F(TwoCopies, ASecondGameFromTheSameCopiesAfterAStrangerStartsAndIsPlayed) {
    const int first = wholelink::freeport(false), second = qvtest::heldport();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    std::string hostScript = hostToSetUp(first);
    hostScript += hostGame(1, false) + hostToSetUp(second) +
                  // The stranger's set-up screen, then back to waiting for the joiner.
                  "wait screen 18 40000\n"
                  "wait screen 23 40000\n"
                  "wait node GAMELENDOWN\n";
    hostScript += hostGame(2, true);
    // The joiner calls for its second game once the host has had time to listen again (a
    // refused call fails at once); the host is busy with the stranger by then.
    const std::string guestScript = guestToSetUp(first) + guestGame(1, false) +
                                    "idle 8000\n" + guestToSetUp(second) +
                                    guestGame(2, true);
    int s = -1;
    std::thread strangerCall;
    play(
        hostScript, guestScript,
        [&] {
            if (!listening(first)) return false;
            // The stranger calls as soon as the host listens for its second game.
            strangerCall = std::thread([&] {
                for (int i = 0; i < 30000 && s < 0; i++) {
                    if (listening(second)) s = stranger(second);
                    else usleep(10000);
                }
            });
            return true;
        },
        600);
    if (strangerCall.joinable()) strangerCall.join();
    if (s >= 0) plat_sockclose(s);
    EXPECT_GE(s, 0) << "the stranger never called";
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut}) {
        EXPECT_EQ(out->find("data sets differ"), std::string::npos) << *out;
        EXPECT_EQ(out->find("disagree"), std::string::npos) << *out;
    }
    // Each copy numbers its own games: the joiner's main menu may have played its attract
    // games while it waited to call again, so its second link game is its last log.
    const auto last = [&](const std::string &machine) {
        int n = 1;
        while (access((dir + "/" + machine + "/game" + std::to_string(n + 1) + "-log.bin").c_str(),
                      R_OK) == 0)
            n++;
        return slurp(dir + "/" + machine + "/game" + std::to_string(n) + "-log.bin");
    };
    const std::string first1 = slurp(dir + "/host/game1-log.bin"), second2 = last("host");
    EXPECT_TRUE(wholeGameLog(first1)) << first1.size() << " bytes";
    EXPECT_EQ(first1, slurp(dir + "/guest/game1-log.bin"));
    EXPECT_TRUE(wholeGameLog(second2)) << second2.size() << " bytes";
    EXPECT_NE(second2, first1);
    EXPECT_EQ(second2, last("guest"));
}

// The program's menus host a game that qvgame joins: the set-up screen's options (its
// injuries, errors and the rest, and the DH rule) and the park it picked (not the home
// team's) are the joiner's too, and the two set the match up alike whatever their seed
// words. The game is played to its end on both.
TEST_F(TwoCopies, TheMenusHostAQvgameJoinerAndPlay) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    // The pick opens on the page of the home team's park: slid back to its first page, a
    // column each time the pointer reaches the left edge; the second park there.
    std::string hostScript = hostToSetUp(port) + "expect text STADIUM Brisco Junction\n"
                                                 "click STADIUMBUTTON\n"
                                                 "wait screen 4\n";
    for (int i = 0; i < 11; i++) hostScript += "point 0 240\npoint 320 240\nidle 2\n";
    hostScript += "expect frame GROUP1/STADPHOTO 0\n"
                  "click GROUP2\n"
                  "click FORWARD\n"
                  "wait screen 23\n"
                  "wait node GAMELENDOWN\n"
                  "expect text STADIUM Vellmar Bay\n" +
                  hostGame(1, false);
    host = run("host", hostScript);
    ASSERT_GT(host.pid, 0);
    bool heard = false;
    for (int i = 0; i < 3000 && !heard; i++) {
        heard = listening(port);
        if (!heard) usleep(10000);
    }
    ASSERT_TRUE(heard) << output("host");
    const std::string folder = dir + "/guest";
    guest = start({"--link", "tcp-join", "127.0.0.1", std::to_string(port), "--team", "VMB",
                   "--manage", "VMB", "--bot", "4", "--rate", "1000", "--ticks", "2000000",
                   "--give-up", "240", "--log", folder},
                  folder + "/out.txt");
    const int hostStatus = reap(host.pid, 600), guestStatus = reap(guest.pid, 60);
    hostOut = output("host");
    guestOut = output("guest");
    EXPECT_EQ(hostStatus, 0) << hostOut;
    EXPECT_EQ(guestStatus, 0) << guestOut;
    EXPECT_NE(hostOut.find("the script ran to its end"), std::string::npos) << hostOut;
    EXPECT_NE(guestOut.find("\nFinal after "), std::string::npos) << guestOut;
    EXPECT_NE(guestOut.find(", park vell\n"), std::string::npos) << guestOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_EQ(out->find("data sets differ"), std::string::npos) << *out;
    const std::string hostLog = slurp(dir + "/host/game1-log.bin");
    EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
    EXPECT_EQ(hostLog, slurp(folder + "/guest-events.txt"));
}

} // namespace

// qvgame hosts a game that the program's menus join: a home team whose park is not the
// first, so that a set-up message without the home park sets the joiner's match up in
// another park. The joiner's set-up screen names the home team's park; the game is played
// to its end on both, and the two event logs are the same bytes.
TEST_F(TwoCopies, AQvgameHostIsJoinedByTheMenusAndTheyPlay) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    const std::string folder = dir + "/host";
    host = start({"--link", "tcp-host", std::to_string(port), "--team", "BRJ", "--innings", "1",
                  "--seed", "5", "--manage", "BRJ", "--bot", "3", "--rate", "1000", "--ticks",
                  "2000000", "--give-up", "240", "--log", folder},
                 folder + "/out.txt");
    ASSERT_GT(host.pid, 0);
    bool heard = false;
    for (int i = 0; i < 3000 && !heard; i++) {
        heard = listening(port);
        if (!heard) usleep(10000);
    }
    ASSERT_TRUE(heard) << output("host");
    const std::string guestScript = guestToSetUp(port) +
                                    "wait text STADIUM Brisco Junction\n"
                                    "expect text GAMELENTEXT 1 INNING\n"
                                    "click FORWARD\n"
                                    "wait screen 6 20000\n"
                                    "wait node LMOUSE\n"
                                    "click FORWARD\n" +
                                    boxScoreToTheMenu;
    guest = run("guest", guestScript);
    const int hostStatus = reap(host.pid, 600), guestStatus = reap(guest.pid, 60);
    hostOut = output("host");
    guestOut = output("guest");
    EXPECT_EQ(hostStatus, 0) << hostOut;
    EXPECT_EQ(guestStatus, 0) << guestOut;
    EXPECT_NE(guestOut.find("the script ran to its end"), std::string::npos) << guestOut;
    EXPECT_NE(hostOut.find("\nFinal after "), std::string::npos) << hostOut;
    EXPECT_NE(hostOut.find(", park bris\n"), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut}) {
        EXPECT_EQ(out->find("data sets differ"), std::string::npos) << *out;
        EXPECT_EQ(out->find("disagree"), std::string::npos) << *out;
    }
    const std::string guestLog = slurp(dir + "/guest/game1-log.bin");
    EXPECT_TRUE(wholeGameLog(guestLog)) << guestLog.size() << " bytes";
    EXPECT_EQ(guestLog, slurp(folder + "/host-events.txt"));
}
