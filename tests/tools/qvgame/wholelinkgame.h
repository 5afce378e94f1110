// Whole link games between two qvgame processes: both machines started on a link of any
// kind, and the check that each finished the same game (trace, event log and box score).
// Games run at the fastest timer, and every process is bounded. Each game is a pair of its
// own (its folder, user folder and instance tag), so that games may run side by side.
#pragma once

#include <gtest/gtest.h>

#include "heldport.h"
#include "spawnfixture.h"
#include "userinstall.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platsock.h"

namespace wholelink {

using namespace spawntest;

// A port for a host: a stream port held for the test process (heldport.h); a datagram port
// let go at once, since two sockets on one would share its datagrams.
inline int freeport(bool datagram) {
    if (!datagram) return qvtest::heldport();
    const int s = plat_sockdatagram();
    const uint8_t lo[4] = {127, 0, 0, 1};
    uint16_t port = 0;
    plat_sockbind(s, lo, 0);
    plat_sockname(s, nullptr, &port);
    plat_sockclose(s);
    return port;
}

// One side of a game: its --link words and what its machine adds.
struct Side {
    std::vector<std::string> link;
    std::vector<std::string> extra;
    std::vector<std::string> env;
};

// One game: its two machines and a helper (qvmodem, qvlobby), with everything they write in
// the game's folder.
class LinkPair {
  public:
    LinkPair() = default;
    LinkPair(const LinkPair &) = delete;
    LinkPair &operator=(const LinkPair &) = delete;
    ~LinkPair() { close(); }
    // Makes the game's folder: the outputs, traces and event logs, the ends of a cable, and
    // the install.dat both machines start from, whose user, save and replay folders are the
    // game's own. The machines answer to the instance tag of the test process with the
    // folder's name after it. False when the folder could not be made.
    bool open() {
        char pattern[] = "/tmp/qvlinksoakXXXXXX";
        if (!mkdtemp(pattern)) return false;
        dir = pattern;
        const char *tag = std::getenv("QV_INSTANCE_TAG");
        instance = "QV_INSTANCE_TAG=" + std::string(tag ? tag : "linkgame") + "-" +
                   dir.substr(dir.rfind('/') + 1);
        return qvtest::userinstall(install(), dir, false);
    }
    // Nothing outlives the game, whatever failed; its folder goes.
    void close() {
        for (pid_t p : {host.pid, guest.pid, helper})
            if (p > 0 && kill(p, 0) == 0) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        host.pid = guest.pid = helper = -1;
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
        dir.clear();
    }
    // The seed of the games (the host's): with it the computer's 3-inning game ends in the
    // regulation innings.
    static constexpr const char *SEED = "1";
    // A game that has not ended after this many ticks (long extra innings) stops, unfinished,
    // within about 5 minutes of play (3 innings) or 10 (9 innings); the usual game takes
    // 30,000 to 90,000 ticks for 3 innings.
    static std::string ticks(int innings) { return innings <= 3 ? "200000" : "400000"; }
    // Giving up is an Esc at any time, so it waits longer than the longest game.
    static std::string giveup(int innings) { return std::to_string(innings <= 3 ? 1200 : 2700); }
    // Starts both machines (the host first; the joiner of a direct link a moment later).
    void start(const Side &h, const Side &g, int innings) {
        for (const char *f :
             {"/host.trace", "/guest.trace", "/host-events.txt", "/guest-events.txt"})
            unlink((dir + f).c_str());
        std::vector<std::string> a = {"--link"};
        a.insert(a.end(), h.link.begin(), h.link.end());
        a.insert(a.end(), {"--team", "CPH", "--innings", std::to_string(innings), "--seed", SEED,
                           "--rate", "1000", "--ticks", ticks(innings), "--give-up",
                           giveup(innings), "--trace", dir + "/host.trace", "--log", dir});
        a.insert(a.end(), h.extra.begin(), h.extra.end());
        std::vector<std::string> b = {"--link"};
        b.insert(b.end(), g.link.begin(), g.link.end());
        b.insert(b.end(),
                 {"--team", "VMB", "--rate", "1000", "--ticks", ticks(innings), "--give-up",
                  giveup(innings), "--trace", dir + "/guest.trace", "--log", dir});
        b.insert(b.end(), g.extra.begin(), g.extra.end());
        std::vector<std::string> henv = {instance}, genv = {instance};
        henv.insert(henv.end(), h.env.begin(), h.env.end());
        genv.insert(genv.end(), g.env.begin(), g.env.end());
        host = spawntest::start(a, dir + "/host.out", henv, dir);
        usleep(500000);
        guest = spawntest::start(b, dir + "/guest.out", genv, dir);
    }
    // Both machines finished the game (or, when it need not finish, stopped it at the same
    // tick), and it was the same game.
    void expectsamegame(int seconds, bool finish = true) {
        EXPECT_EQ(reap(host, seconds), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, seconds), 0) << slurp(dir + "/guest.out.err");
        const std::string box = slurp(dir + "/host.out");
        if (finish) {
            EXPECT_NE(box.find("\nFinal after "), std::string::npos) << box;
        }
        EXPECT_EQ(boxscore(box), boxscore(slurp(dir + "/guest.out")));
        std::string a, b;
        const int line =
            firstdifference(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"), &a, &b);
        EXPECT_EQ(line, 0) << "first differing trace line " << line << ":\n  host:   " << a
                           << "\n  joiner: " << b;
        const std::string events = slurp(dir + "/host-events.txt");
        EXPECT_GT(events.size(), 100u);
        EXPECT_EQ(events, slurp(dir + "/guest-events.txt"));
    }
    // The test manager's line of a machine's output: menus opened, calls clicked, pitch
    // syncs and desyncs; false when the line is missing.
    struct ManagedCounts {
        int menus = 0, clicks = 0, syncs = 0, desyncs = -1;
    };
    static bool managedcounts(const std::string &out, ManagedCounts *c) {
        const size_t at = out.find("manager mode, ");
        if (at == std::string::npos) return false;
        int closed = 0, starts = 0;
        return std::sscanf(out.c_str() + at,
                           "manager mode, %d menus opened, %d closed; the test manager clicked "
                           "%d calls and pressed START %d times; %d pitch syncs, %d desyncs",
                           &c->menus, &closed, &c->clicks, &starts, &c->syncs,
                           &c->desyncs) == 6;
    }
    // A game in which each machine manages its own team by a test manager of its own seed:
    // the same game on both, both managers clicking calls, every menu opened by a pitch sync
    // in step. Test managers whose calls give a game of a few dozen menus (a walk-off after
    // one out would leave too short a game to compare) unless others are given.
    // A game that need not finish may stop at the tick bound (long extra innings), the same
    // on both machines.
    void playmanaged(int innings, const std::vector<std::string> &hostextra = {},
                     const std::vector<std::string> &guestextra = {},
                     const std::string &hostbot = "5", const std::string &guestbot = "6",
                     bool finish = true) {
        startmanaged(innings, hostextra, guestextra, hostbot, guestbot);
        expectmanaged(innings, finish);
    }
    void startmanaged(int innings, const std::vector<std::string> &hostextra = {},
                      const std::vector<std::string> &guestextra = {},
                      const std::string &hostbot = "5", const std::string &guestbot = "6") {
        const std::string port = std::to_string(freeport(false));
        std::vector<std::string> hostargs = {"--manage", "CPH", "--bot", hostbot};
        hostargs.insert(hostargs.end(), hostextra.begin(), hostextra.end());
        std::vector<std::string> guestargs = {"--manage", "VMB", "--bot", guestbot};
        guestargs.insert(guestargs.end(), guestextra.begin(), guestextra.end());
        start({{"tcp-host", port}, hostargs, {}}, {{"tcp-join", "127.0.0.1", port}, guestargs, {}},
              innings);
    }
    void expectmanaged(int innings, bool finish = true) {
        expectsamegame(innings <= 3 ? 1500 : 3000, finish);
        ManagedCounts host, guest;
        const std::string hostout = slurp(dir + "/host.out"), guestout = slurp(dir + "/guest.out");
        ASSERT_TRUE(managedcounts(hostout, &host)) << hostout;
        ASSERT_TRUE(managedcounts(guestout, &guest)) << guestout;
        EXPECT_GT(host.menus, 6 * innings); // at least a pitch for each out
        EXPECT_EQ(host.menus, guest.menus);
        EXPECT_EQ(host.syncs, host.menus);
        EXPECT_EQ(guest.syncs, guest.menus);
        EXPECT_EQ(host.desyncs, 0);
        EXPECT_EQ(guest.desyncs, 0);
        EXPECT_GT(host.clicks, 0);
        EXPECT_GT(guest.clicks, 0);
    }
    // A helper program (qvmodem, qvlobby) with its output in the test folder; true once
    // it printed the word (and the end of its line).
    bool starthelper(const std::string &name, const std::vector<std::string> &args,
                     const std::string &word) {
        helper = spawn(name, args, dir + "/" + name + ".out");
        for (int i = 0; i < 3000; i++) {
            const std::string text = slurp(dir + "/" + name + ".out");
            const size_t at = text.find(word);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    void endhelper() {
        if (helper > 0) kill(helper, SIGTERM);
        reap(helper, 10);
    }
    // Starts a lobby on a free port; the environment that sends both machines to it, or
    // nothing when the lobby did not start.
    std::vector<std::string> startlobby() {
        if (!starthelper("qvlobby", {"--port", "0"}, "port ")) return {};
        const std::string text = slurp(dir + "/qvlobby.out");
        const size_t at = text.find("port ");
        if (at == std::string::npos) return {};
        return {"QV_LOBBY=127.0.0.1:" + std::to_string(std::atoi(text.c_str() + at + 5)),
                "XDG_CONFIG_HOME=" + dir};
    }
    // Waits (bounded) until the joiner's trace reaches the inning.
    bool ininning(int inning) {
        const std::string mark = " inning " + std::to_string(inning) + " ";
        for (int i = 0; i < 60000; i++) {
            if (slurp(dir + "/guest.trace").find(mark) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    bool playing() {
        for (int i = 0; i < 30000; i++) {
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::string dir, instance;
    Process host, guest;
    pid_t helper = -1;
};

// A test of one game.
class WholeLinkGame : public ::testing::Test, public LinkPair {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        ASSERT_TRUE(open()) << dir;
    }
    void TearDown() override { close(); }
};

} // namespace wholelink
