// Two copies of the program play each other through the menus over TCP/IP on loopback:
// main menu, link play, the host's and the joiner's address screens, the network game
// set-up (each machine its team by its rank bar; the host one inning and a park; a chat line
// each way; both confirm), the
// controller set-up, a one-inning game played headless in lockstep, the box score and the
// main menu again, with no link-error notice left. Both write the game's event log: the two
// logs are the same bytes. The game plays on the real clock: a soak, a minute or two. A
// TCP/IP game is an internet one: it is played managed (each machine's test manager managing
// its own team), or in standard play when the host holds F11 and F12 as its controller
// screen opens and picks it. A joiner's player may take minutes on the set-up screen.
#include "linkmenusfixture.h"

#include "link.h"

#include <algorithm>
#include <chrono>

namespace {

using namespace linkmenus;

// This machine's team by its rank bar (SBRANKTOP or SBRANKBOTTOM): to the top of the
// ranking, then `place` places down; the bar is read a few times a second, so the last place
// is held a while, until the team at that place is shown ("RANK 4th" for place 3).
std::string rankTo(const std::string &side, int place, const char *shown) {
    const std::string bar = "SBRANK" + side;
    std::string s;
    for (int i = 0; i < 32; i++) s += "click " + bar + "/SB_LEFT\n";
    for (int i = 0; i < place; i++) s += "click " + bar + "/SB_RIGHT\n";
    return s + "idle 300\nexpect value " + bar + " " + std::to_string(place) +
           "\nexpect text TEXTRANK" + side + " " + shown + "\n";
}

// The stadium pick slid back to its first page, a column each time the pointer reaches the
// left edge.
std::string slideToFirst() {
    std::string s;
    for (int i = 0; i < 11; i++) s += "point 0 240\npoint 320 240\nidle 2\n";
    return s;
}

std::string hostScript(int port, const std::string &park, bool standard) {
    std::string s = hostToSetUp(port) + rankTo("BOTTOM", 3, "RANK 4th");
    for (int i = 0; i < 4; i++) s += "click GAMELENDOWN\nidle 1\n";
    s += "expect text GAMELENTEXT 1 INNING\n"
         "click STADIUMBUTTON\n"
         "wait screen 4\n"
         // The pick opens on the page of the home team's park.
         + slideToFirst() +
         "expect frame GROUP1/STADPHOTO 0\n"
         "click GROUP2\n"
         "click FORWARD\n"
         "wait screen 23\n"
         "wait node GAMELENDOWN\n"
         "expect text STADIUM " +
         park +
         "\n"
         "click CHATBUTTON\n"
         "type Ready when you are\n"
         "click SENDBOTTOM\n"
         "wait node CHATGRPTOP 20000\n"
         "expect text CHAT2TOP Play ball\n"
         "expect value SBRANKTOP 5\n"
         "expect text TEXTRANKTOP RANK 6th\n";
    return s + hostControllers(standard) + boxScoreToTheMenu;
}

std::string guestScript(int port, const std::string &park, bool standard) {
    return guestToSetUp(port) + rankTo("TOP", 5, "RANK 6th") +
           // The host's line comes once it has chosen its team, the length and the park.
           "wait node CHATGRPBOTTOM 20000\n"
           "expect text CHAT2BOTTOM Ready when you are\n"
           "expect text GAMELENTEXT 1 INNING\n"
           "expect text STADIUM " +
           park +
           "\n"
           "expect value GAMELENDOWN -1\n"
           "expect value SBRANKBOTTOM 3\n"
           "expect text TEXTRANKBOTTOM RANK 4th\n"
           "click CHATBUTTON\n"
           "type Play ball\n"
           "click SENDTOP\n"
           "click FORWARD\n"
           "wait screen 6 20000\n"
           "wait node LMOUSE\n" +
           std::string(standard ? "wait node CONTROLLER1 20000\n" : "") +
           "click FORWARD\n" +
           boxScoreToTheMenu;
}

TEST_F(TwoCopies, WalkTheMenusToTheSameGameAndBack) {
    const std::string park = "Vellmar Bay"; // park 1, the second on the pick's first page
    for (const bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "standard play" : "managed");
        if (!standard) {
            // A fresh pair of machines.
            std::system(("rm -rf " + dir + "/host " + dir + "/guest").c_str());
            for (const char *machine : {"host", "guest"}) machineFolder(machine);
        }
        const int port = wholelink::freeport(false);
        ASSERT_GT(port, 0);
        play(
            hostScript(port, park, standard), guestScript(port, park, standard),
            [&] { return listening(port); }, 300);
        // Both played the teams the rank bars chose, the same game.
        const auto teams = [](const std::string &out) {
            const size_t at = out.find("(team ");
            return at == std::string::npos ? std::string() : out.substr(at, out.find(',', at) - at);
        };
        EXPECT_FALSE(teams(hostOut).empty()) << hostOut;
        EXPECT_EQ(teams(hostOut), teams(guestOut));
        for (const std::string *out : {&hostOut, &guestOut}) {
            EXPECT_NE(out->find("the game ended after"), std::string::npos) << *out;
            EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
            EXPECT_EQ(out->find("qvgame: manager mode,") != std::string::npos, !standard)
                << *out;
        }
        const std::string hostLog = slurp(dir + "/host/game1-log.bin");
        EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
        EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
    }
}

// A joiner's player who takes his time on the set-up screen, reading, changing his team and
// back again, and confirming 45 s or 150 s after reaching it (the menus run at most 60 frames a
// second, so an idle of 60 frames is a second at least), while the host's player confirmed
// at once: the host waits on him, and the two play the same whole game.
TEST_F(TwoCopies, AJoinerWhoTakesHisTimeOnTheSetUpScreenPlays) {
    struct Case {
        const char *what;
        std::vector<int> idles; // seconds idle before each team change, then before confirming
    };
    const Case cases[] = {
        {"confirming after 45 s", {20, 15, 10}},
        {"confirming after 150 s", {20, 70, 60}},
    };
    bool fresh = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!fresh) {
            std::system(("rm -rf " + dir + "/host " + dir + "/guest").c_str());
            for (const char *machine : {"host", "guest"}) machineFolder(machine);
        }
        fresh = false;
        const int port = wholelink::freeport(false);
        ASSERT_GT(port, 0);
        std::string host = hostToSetUp(port);
        for (int i = 0; i < 4; i++) host += "click GAMELENDOWN\nidle 1\n";
        host += "expect text GAMELENTEXT 1 INNING\n"
                "click FORWARD\n"
                "wait screen 6 60000\n"
                "wait node RMOUSE\n"
                "click FORWARD\n";
        std::string guest = guestToSetUp(port);
        int waited = 0;
        for (size_t i = 0; i < c.idles.size(); i++) {
            guest += "idle " + std::to_string(60 * c.idles[i]) + "\n";
            waited += c.idles[i];
            // A team one place down, then back to the one he had.
            if (i + 1 < c.idles.size())
                guest += i % 2 ? "click SBRANKTOP/SB_LEFT\n" : "click SBRANKTOP/SB_RIGHT\n";
        }
        guest += "expect text GAMELENTEXT 1 INNING\n"
                 "click FORWARD\n"
                 "wait screen 6 20000\n"
                 "wait node LMOUSE\n"
                 "click FORWARD\n";
        const auto started = std::chrono::steady_clock::now();
        play(host + boxScoreToTheMenu, guest + boxScoreToTheMenu,
             [&] { return listening(port); }, waited + 300);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(waited));
        EXPECT_EQ(hostOut.find(wentBack), std::string::npos) << hostOut;
        for (const std::string *out : {&hostOut, &guestOut})
            EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
        const std::string hostLog = slurp(dir + "/host/game1-log.bin");
        EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
        EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
    }
}

// People who touch nothing but their confirmations, on the program's own screens at both
// machines (the host sets a one-inning game first): the joiner's player reading the set-up
// screen 150 s, or 3 minutes less a few seconds, and the controllers screen 40 s, while the
// host's player confirmed each at once; the host's player doing the same while his friend
// confirmed at once; a host's player who does not confirm for over 5 minutes while his friend
// waits ready. Each screen starts the caller's clock afresh, and it runs only while the host's
// player has confirmed and waits on his friend: the host keeps him, and the two play the same
// whole game.
class ConfirmationsOnly : public TwoCopies {
  protected:
    // Seconds each player reads the set-up screen, then the controllers screen, before he
    // confirms it.
    void people(int hostSetUp, int hostControls, int joinerSetUp, int joinerControls) {
        const int port = wholelink::freeport(false);
        ASSERT_GT(port, 0);
        const auto sleep = [](int seconds) {
            return seconds ? "sleep " + std::to_string(1000 * seconds) + "\n" : std::string();
        };
        std::string host = hostToSetUp(port);
        for (int i = 0; i < 4; i++) host += "click GAMELENDOWN\nidle 1\n";
        host += "expect text GAMELENTEXT 1 INNING\n" + sleep(hostSetUp) +
                "click FORWARD\n"
                "wait screen 6 400000\n"
                "wait node RMOUSE\n" +
                sleep(hostControls) + "click FORWARD\n";
        const std::string guest = guestToSetUp(port) + sleep(joinerSetUp) +
                                  "click FORWARD\n"
                                  "wait screen 6 400000\n"
                                  "wait node LMOUSE\n" +
                                  sleep(joinerControls) + "click FORWARD\n";
        const int waited = std::max(hostSetUp, joinerSetUp) + std::max(hostControls, joinerControls);
        const auto started = std::chrono::steady_clock::now();
        play(host + boxScoreToTheMenu, guest + boxScoreToTheMenu,
             [&] { return listening(port); }, waited + 300);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(waited));
        EXPECT_EQ(hostOut.find(wentBack), std::string::npos) << hostOut;
        EXPECT_EQ(guestOut.find("stopped waiting"), std::string::npos) << guestOut;
        for (const std::string *out : {&hostOut, &guestOut})
            EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
        const std::string hostLog = slurp(dir + "/host/game1-log.bin");
        EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
        EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
    }
};

TEST_F(ConfirmationsOnly, TheJoinersPlayerReads150SecondsAndThen40) { people(0, 0, 150, 40); }

TEST_F(ConfirmationsOnly, TheJoinersPlayerReadsThreeMinutesLessAFewSecondsAndThen40) {
    people(0, 0, int(LINK_CALLERSETUPSECONDS) - 4, 40);
}

TEST_F(ConfirmationsOnly, TheHostsPlayerReads150SecondsAndThen40WhileHisFriendIsReady) {
    people(150, 40, 0, 0);
}

TEST_F(ConfirmationsOnly, AHostsPlayerWhoDoesNotConfirmKeepsAReadyFriendPastFiveMinutes) {
    people(310, 0, 0, 0);
}

} // namespace
