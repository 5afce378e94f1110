// Two qvgame processes playing one game over serial lines that qvmodem makes of ptys: a
// null-modem cable (clean, and with lost and corrupted bytes), and two modems on one line
// (one dials, one answers); a dialler killed mid-game: its modem hangs up and the other
// machine ends at once with the link lost. Every process is bounded by its own give-up
// time and by the test's kill.
#include <gtest/gtest.h>

#include "spawnfixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace spawntest;

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class SerialGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvserialXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (pid_t p : {host, guest, line})
            if (p > 0 && kill(p, 0) == 0) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // qvmodem with its two ends in the test folder; true once it is ready.
    bool lay(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {dir + "/com1", dir + "/com2"});
        line = spawn("qvmodem", args, dir + "/qvmodem.out");
        for (int i = 0; i < 3000; i++) {
            if (slurp(dir + "/qvmodem.out").find("ready") != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    void endline() {
        if (line > 0) kill(line, SIGTERM);
        reap(line, 10);
    }
    void play(const std::vector<std::string> &hostlink, const std::vector<std::string> &guestlink,
              int ticks) {
        for (const char *f :
             {"/host.trace", "/guest.trace", "/host-events.txt", "/guest-events.txt"})
            unlink((dir + f).c_str());
        const std::string t = std::to_string(ticks);
        std::vector<std::string> h = {"--link"};
        h.insert(h.end(), hostlink.begin(), hostlink.end());
        h.insert(h.end(),
                 {"--team", "CPH", "--innings", "3", "--seed", "11", "--rate", "1000", "--ticks", t,
                  "--give-up", "240", "--trace", dir + "/host.trace", "--log", dir});
        std::vector<std::string> g = {"--link"};
        g.insert(g.end(), guestlink.begin(), guestlink.end());
        g.insert(g.end(), {"--team", "VMB", "--rate", "1000", "--ticks", t, "--give-up", "240",
                           "--trace", dir + "/guest.trace", "--log", dir});
        host = spawn("qvgame", h, dir + "/host.out", {"QV_COM1=" + dir + "/com1"});
        usleep(500000); // the answering modem is waiting before the call comes
        guest = spawn("qvgame", g, dir + "/guest.out", {"QV_COM1=" + dir + "/com2"});
        // On a loaded machine the answering machine may not have raised its line yet when the
        // call is placed: its modem is busy, and the dialler says so and leaves. The modems are
        // a process of that machine too: one held up past the moment its echo was due makes
        // the machine give the opening up ("the link could not be opened"), as it would a
        // modem that does not answer. Either machine whose opening failed starts again, as a
        // person would, until the game is under way (4 minutes at most).
        if (guestlink.empty() || guestlink[0] != "modem-dial") return;
        for (int i = 0; i < 24000; i++) {
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return;
            if (slurp(dir + "/host.out.err").find("the link could not be opened") !=
                std::string::npos) {
                reap(host, 10);
                host = spawn("qvgame", h, dir + "/host.out", {"QV_COM1=" + dir + "/com1"});
                usleep(500000);
            }
            const std::string said = slurp(dir + "/guest.out") + slurp(dir + "/guest.out.err");
            if (said.find("the link could not be opened") != std::string::npos) {
                reap(guest, 10);
                usleep(500000);
                guest = spawn("qvgame", g, dir + "/guest.out", {"QV_COM1=" + dir + "/com2"});
                continue;
            }
            usleep(10000);
        }
    }
    void expectsamegame() {
        EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace"), g = slurp(dir + "/guest.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, g);
        EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
        const std::string box = slurp(dir + "/host.out");
        EXPECT_NE(box.find("CPH"), std::string::npos);
        EXPECT_EQ(boxscore(box), boxscore(slurp(dir + "/guest.out")));
    }
    std::string dir;
    pid_t host = -1, guest = -1, line = -1;
};

TEST_F(SerialGame, OverACable) {
    for (const char *faults : {"", "7,3,3,1,4"}) {
        SCOPED_TRACE(*faults ? faults : "clean");
        std::vector<std::string> args = {"cable"};
        if (*faults) args.insert(args.end(), {"--faults", faults});
        ASSERT_TRUE(lay(args));
        play({"cable", "COM1", "--role", "1"}, {"cable", "COM1", "--role", "0"}, 400);
        expectsamegame();
        endline();
    }
}

TEST_F(SerialGame, OverModemsAndAHangUp) {
    ASSERT_TRUE(lay({"modems", "--journal", dir + "/journal.txt"}));
    play({"modem-answer", "COM1", "--init", "AT&F"},
         {"modem-dial", "COM1", "5551001", "--prefix", "9"}, 400);
    expectsamegame();
    endline();
    const std::string journal = slurp(dir + "/journal.txt");
    EXPECT_NE(journal.find("B ATDT9,5551001"), std::string::npos) << journal;
    EXPECT_NE(journal.find("A connect"), std::string::npos) << journal;

    // The dialler killed mid-game: its modem sees the DTE go and hangs up; the other
    // machine loses its carrier and ends with the link lost.
    ASSERT_TRUE(lay({"modems", "--journal", dir + "/journal.txt"}));
    play({"modem-answer", "COM1"}, {"modem-dial", "COM1", "5551001"}, 1000000);
    bool playing = false;
    for (int i = 0; i < 24000 && !playing; i++) { // 240 s at most, for a loaded machine
        playing = slurp(dir + "/guest.trace").find('\n') != std::string::npos;
        usleep(10000);
    }
    ASSERT_TRUE(playing);
    kill(guest, SIGKILL);
    reap(guest, 5);
    const double killed = seconds();
    EXPECT_EQ(reap(host, 120), 3);
    // The loss is seen at once; leaving takes the modem's own hang-up (a few seconds, more
    // on a loaded machine), within the 15 s the program allows it.
    EXPECT_LT(seconds() - killed, 30.0);
    EXPECT_NE(slurp(dir + "/host.out").find("link to the other machine was lost"),
              std::string::npos);
    endline();
    const std::string after = slurp(dir + "/journal.txt");
    EXPECT_NE(after.find("B dtr-drop"), std::string::npos) << after;
    EXPECT_NE(after.find("A carrier-lost"), std::string::npos) << after;
}

// A number that is busy: the dialling machine's modem says BUSY, and the machine gives the
// call up at once saying so, rather than as a link that could not be opened for a minute.
TEST_F(SerialGame, ABusyNumberIsNamedBusy) {
    ASSERT_TRUE(lay({"modems", "--busy", "--journal", dir + "/journal.txt"}));
    const double dialled = seconds();
    guest = spawn("qvgame",
                  {"--link", "modem-dial", "COM1", "5551002", "--team", "VMB", "--rate", "1000",
                   "--give-up", "240"},
                  dir + "/guest.out", {"QV_COM1=" + dir + "/com1"});
    EXPECT_EQ(reap(guest, 300), 3);
    // The modem's own set-up takes a few seconds; a bound on a failure only.
    EXPECT_LT(seconds() - dialled, 40.0);
    const std::string said = slurp(dir + "/guest.out") + slurp(dir + "/guest.out.err");
    EXPECT_NE(said.find("the link could not be opened: The number dialled is busy."),
              std::string::npos)
        << said;
    endline();
    EXPECT_NE(slurp(dir + "/journal.txt").find("busy"), std::string::npos);
}

// A line end opened as a DTE opens it: raw, without a controlling terminal.
int opendte(const std::string &path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t;
    if (fd >= 0 && tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// What a DTE reads within ms milliseconds or until the words came; "<EOF>" marks the end.
std::string hear(int fd, int ms, const std::string &words = "") {
    std::string out;
    for (int waited = 0; waited < ms; waited += 20) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return out + "<EOF>";
        out.append(buffer, size_t(n));
        if (!words.empty() && out.find(words) != std::string::npos) return out;
    }
    return out;
}

// When the far side hangs up, the near modem says NO CARRIER before its line drops, and
// the numbers given after the paths are the second modem's.
TEST_F(SerialGame, AFarSideHangUpIsHeardAsNoCarrier) {
    ASSERT_TRUE(lay({"modems", "--number", "5550002"}));
    const int a = opendte(dir + "/com1"), b = opendte(dir + "/com2");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(write(a, "ATD5550002\r", 11), 11);
    EXPECT_NE(hear(b, 10000, "RING").find("RING"), std::string::npos);
    ASSERT_EQ(write(b, "ATA\r", 4), 4);
    EXPECT_NE(hear(b, 10000, "CONNECT").find("CONNECT"), std::string::npos);
    EXPECT_NE(hear(a, 10000, "CONNECT").find("CONNECT"), std::string::npos);
    close(b);
    const std::string heard = hear(a, 10000, "<EOF>");
    EXPECT_NE(heard.find("NO CARRIER"), std::string::npos) << heard;
    close(a);
    endline();
}

} // namespace
