// A stranger taken first by a waiting TCP/IP host: a caller that sends this program's hello
// and a keep-alive and then nothing. The real joiner calls while the host is busy with it;
// the host gives the stranger up once it has not answered the set-up in time, says so, goes
// back to waiting and takes the joiner, who was kept meanwhile, and the two play: in qvgame,
// and through the game's own link screens. Each waits out the host's set-up allowance (ten
// seconds) before the game: run through the soak label only.
#include "linkmenusfixture.h"

#include "heldport.h"
#include "platsock.h"
#include "tcpnet.h"

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using namespace linkmenus;

const char *const wentBack = "the caller did not answer the set-up; waiting for another";

class StrangerFirst : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvstrangerXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (Process *p : {&host, &guest}) reap(p->pid, 0);
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    std::string dir;
    Process host, guest;
};

TEST_F(StrangerFirst, QvgameKeepsTheJoinerWhoCallsMeanwhileAndPlays) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    host = start({"--link", "tcp-host", p, "--team", "CPH", "--innings", "1", "--seed", "11",
                  "--rate", "1000", "--ticks", "600", "--give-up", "240", "--trace",
                  dir + "/host.trace"},
                 dir + "/host.out");
    const int s = stranger(port);
    ASSERT_GE(s, 0) << "the host never listened";
    usleep(500000); // the host takes it and sends it the set-up
    guest = start({"--link", "tcp-join", "127.0.0.1", p, "--team", "VMB", "--rate", "1000",
                   "--ticks", "600", "--give-up", "240", "--trace", dir + "/guest.trace"},
                  dir + "/guest.out");
    EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out") << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out") << slurp(dir + "/guest.out.err");
    plat_sockclose(s);
    const std::string h = slurp(dir + "/host.trace");
    EXPECT_GT(h.size(), 100u);
    EXPECT_EQ(h, slurp(dir + "/guest.trace"));
    EXPECT_NE(slurp(dir + "/host.out").find(wentBack), std::string::npos);
}

// The same through the menus: the host's address screen is taken to the set-up screen by
// the stranger, goes back to waiting on its own, and the joiner that called meanwhile sets
// up a one-inning managed game with it, played to the box score on both.
TEST_F(TwoCopies, AStrangerTakenFirstSendsTheHostBackToWaitingForTheJoiner) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    std::string host = hostToSetUp(port) + // the stranger's set-up screen
                       "wait screen 18 40000\n"
                       "wait screen 23 40000\n"
                       "wait node GAMELENDOWN\n";
    for (int i = 0; i < 4; i++) host += "click GAMELENDOWN\nidle 1\n";
    host += "expect text GAMELENTEXT 1 INNING\n"
            "click CHATBUTTON\n"
            "type One inning\n"
            "click SENDBOTTOM\n"
            "click FORWARD\n"
            "wait screen 6 20000\n"
            "wait node RMOUSE\n"
            "click FORWARD\n";
    host += boxScoreToTheMenu;
    const std::string guest = guestToSetUp(port) +
                              "wait node CHATGRPBOTTOM 40000\n"
                              "expect text GAMELENTEXT 1 INNING\n"
                              "click FORWARD\n"
                              "wait screen 6 20000\n"
                              "wait node LMOUSE\n"
                              "click FORWARD\n" +
                              boxScoreToTheMenu;
    int s = -1;
    play(
        host, guest,
        [&] {
            if (!listening(port)) return false;
            s = stranger(port);
            usleep(500000);
            return true;
        },
        240);
    plat_sockclose(s);
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

} // namespace
