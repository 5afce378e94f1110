// Two copies of the program set a TCP/IP game up through their screens while one of them is
// stopped by its system (SIGSTOP, then SIGCONT), as a loaded machine stalls a process: the
// host 12 s or 20 s, or the joiner 20 s, some 25 s after the take on the game set-up (its
// player not yet confirmed) or a few seconds into the controllers screen (the joiner
// confirmed, the host's player not). The host keeps its caller and the two play their
// inning; neither is told the link went silent nor that the host stopped waiting. A joiner
// stopped longer than the host waits for a silent link is given up, and reads on waking
// that its link went silent. Each run is minutes on the real clock: run through the soak
// label only.
#include "linkmenusfixture.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace {

using namespace linkmenus;

struct Stop {
    const char *name;
    bool host;        // the machine stopped (else the joiner)
    int seconds;      // how long
    bool controllers; // on the controllers screen (else the game set-up)
};

class SetUpStall : public TwoCopies, public ::testing::WithParamInterface<Stop> {
  protected:
    // Once the host has read the joiner's chat line (the set-up is live on both), waits
    // `after` seconds and stops the machine for its seconds; bounded.
    void stopLater(const Stop &s, int after) {
        stopper = std::thread([this, s, after] {
            for (int i = 0;
                 i < 3000 && output("host").find("chat heard \"here\"") == std::string::npos; i++)
                usleep(100000);
            sleep(unsigned(after));
            const pid_t pid = s.host ? hostPid.load() : guest.pid;
            if (pid <= 0 || kill(pid, SIGSTOP) != 0) return;
            sleep(unsigned(s.seconds));
            kill(pid, SIGCONT);
            stopped.store(1);
        });
    }
    void TearDown() override {
        if (stopper.joinable()) stopper.join();
        TwoCopies::TearDown();
    }
    // Whether the host listens; and its process, kept for the stop (play's wait for it
    // forgets it as it begins).
    bool hostListens(int port) {
        hostPid.store(host.pid);
        return listening(port);
    }
    std::thread stopper;
    std::atomic<int> stopped{0};
    std::atomic<pid_t> hostPid{-1};
};

// The host sets one inning and waits for the joiner's line; the joiner, once the inning is
// set, says "here" and confirms. On the set-up screen the host's player reads on past the
// stop before he confirms; on the controllers screen he confirms the set-up at once and
// reads the controllers past the stop.
std::string hostToOneInning(int port) {
    std::string s = hostToSetUp(port);
    for (int i = 0; i < 4; i++) s += "click GAMELENDOWN\nidle 1\n";
    return s + "expect text GAMELENTEXT 1 INNING\n"
               "wait text 200000 CHAT2TOP here\n";
}
std::string hostScript(int port, bool controllers) {
    std::string s = hostToOneInning(port);
    if (controllers) s += "click FORWARD\nwait screen 6 60000\nwait node RMOUSE\n";
    s += "sleep 60000\n";
    if (!controllers) s += "click FORWARD\nwait screen 6 60000\nwait node RMOUSE\n";
    return s + "click FORWARD\n" + boxScoreToTheMenu;
}
std::string guestToHere(int port) {
    return guestToSetUp(port) + "wait text 200000 GAMELENTEXT 1 INNING\n"
                                "click CHATBUTTON\n"
                                "type here\n"
                                "click SENDTOP\n";
}
std::string guestScript(int port) {
    return guestToHere(port) +
           "click FORWARD\n"
           "wait screen 6 400000\n"
           "wait node LMOUSE\n"
           "click FORWARD\n" +
           boxScoreToTheMenu;
}

TEST_P(SetUpStall, KeepsThePairAndTheyPlay) {
    const Stop s = GetParam();
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    stopLater(s, s.controllers ? 8 : 25);
    play(
        hostScript(port, s.controllers), guestScript(port), [&] { return hostListens(port); }, 600);
    stopper.join();
    EXPECT_EQ(stopped.load(), 1) << "the machine was never stopped";
    EXPECT_EQ(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const char *words : {"went silent", "stopped waiting"})
        EXPECT_EQ(guestOut.find(words), std::string::npos) << guestOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SetUpStall,
    ::testing::Values(Stop{"HostStopped12sOnTheSetUp", true, 12, false},
                      Stop{"HostStopped20sOnTheSetUp", true, 20, false},
                      Stop{"JoinerStopped20sOnTheSetUp", false, 20, false},
                      Stop{"HostStopped12sOnTheControllers", true, 12, true},
                      Stop{"HostStopped20sOnTheControllers", true, 20, true},
                      Stop{"JoinerStopped20sOnTheControllers", false, 20, true}),
    [](const ::testing::TestParamInfo<Stop> &i) { return std::string(i.param.name); });

// A joiner stopped 40 s, longer than its host waits for a silent link: the host gives it up
// and waits for the next caller; the joiner, on waking, reads that its link went silent.
TEST_F(SetUpStall, AJoinerSilentLongerThanTheHostWaitsIsToldItsLinkWentSilent) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    stopLater(Stop{"", false, 40, false}, 5);
    const std::string host = hostToOneInning(port) + "wait screen 18 200000\n"
                                                     "wait node CALLERWENT\n"
                                                     "key ESCAPE\n"
                                                     "idle 30\n"
                                                     "click BACK\n"
                                                     "wait screen 15 60000\n"
                                                     "click BACK\n"
                                                     "wait screen 2\n";
    const std::string guest = guestToHere(port) +
                              "wait node OVLINKERROR 400000\n"
                              "expect text OVLINKERROR/DLGTEXT The link to the host went "
                              "silent,\\nand the host gave it up.\n"
                              "click LINKERROROK\n"
                              "wait screen 15 60000\n"
                              "click BACK\n"
                              "wait screen 2\n";
    play(
        host, guest, [&] { return hostListens(port); }, 300);
    stopper.join();
    EXPECT_EQ(stopped.load(), 1);
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
}

} // namespace
