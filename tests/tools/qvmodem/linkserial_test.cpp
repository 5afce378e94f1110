// The link session's cable and modem kinds against a second machine on the far end of a
// virtual pair: a packet connection that a system task opens while the session waits, and
// our modem emulator where modems are wanted. Manual clock, 100 ticks a second.
#include "../../net/serialfixture.h"

#include "link.h"
#include "packet.h"
#include "modem.h"
#include "modememu.h"
#include "serialconn.h"
#include "systask.h"
#include "keyboard.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// The other machine: its connection, what it received, and the role it answers with.
struct Far {
    nettest::Peer peer;
    int port = 1;
    int role = 0;     // -1: sends no role
    int modem = 0;    // dials over the modem transport instead of a cable
    const char *number = nullptr;
    int opened = -1;  // -1 not tried, then the open's result
    bool answered = false;
    bool silencing = false; // its cable end is silencingline
};
Far *farmachine = nullptr;

// A game-data packet as the link sends it: the data with its check.
std::string datapacket(const std::string &data) {
    uint8_t packet[LINK_PACKETBYTES];
    LINK_BuildPacket(packet, LINK_PACKETDATA, data.data(), int(data.size()));
    return std::string(reinterpret_cast<const char *>(packet), packet[1]);
}

// The far machine's line once its own modem is online: the port's bytes and carrier.
PKTNOTIFYFUNC rawnotify = nullptr;
// The far machine's cable end when it is to fall silent, as a machine its system stops or
// starves does: while farsilent is set nothing it writes goes out, and it reads on.
std::atomic<int> farsilent{0};
const PKTTRANSPORT silencingline = {
    [](PKTCONN *, PKTNOTIFYFUNC notify) {
        rawnotify = notify;
        return 1;
    },
    [](PKTCONN *) { return 1; },
    [](PKTCONN *c) {
        if (rawnotify && serialincount(c->serial.port) > 0) rawnotify(c);
        return 1;
    },
    [](PKTCONN *c) { return serialroom(c->serial.port); },
    [](PKTCONN *c) { return serialincount(c->serial.port); },
    [](PKTCONN *c, void *b, int n) { return serialread(c->serial.port, n, b); },
    [](PKTCONN *c, const void *d, int n) {
        return farsilent.load() ? n : serialwrite(c->serial.port, n, d);
    },
    0, 0, 0};
const PKTTRANSPORT rawline = {
    [](PKTCONN *, PKTNOTIFYFUNC notify) {
        rawnotify = notify;
        return 1;
    },
    [](PKTCONN *) { return 1; },
    [](PKTCONN *c) {
        if (rawnotify && serialincount(c->serial.port) > 0) rawnotify(c);
        return serialcarrier(c->serial.port);
    },
    [](PKTCONN *c) { return serialroom(c->serial.port); },
    [](PKTCONN *c) { return serialincount(c->serial.port); },
    [](PKTCONN *c, void *b, int n) { return serialread(c->serial.port, n, b); },
    [](PKTCONN *c, const void *d, int n) { return serialwrite(c->serial.port, n, d); },
    0, 0, 0};

int farstep(int, int32_t) {
    if (!farmachine) return 0;
    Far &f = *farmachine;
    if (f.modem && f.opened < 0) {
        // Its user dials by hand and the packet layer starts once the modem is online.
        if (f.number) {
            serialopen(f.port);
            const std::string dial = "ATDT" + std::string(f.number) + "\r";
            serialput(f.port, int(dial.size()), dial.data());
            f.number = nullptr;
        }
        // Both ends are online once the session's modem has said CONNECT.
        if (!serialcarrier(f.port) || !LINK_session.modemConn.serial.lineup) return 0;
        f.opened = 0;
        nettest::arm(f.peer, 0, 0, 0);
        f.peer.conn.serial.port = f.port;
        serialpurgein(f.port);
        f.opened = openconnection(&f.peer.conn, &reliablelayer, &rawline, LINK_PACKETSIZE, LINK_WINDOW);
        return 0;
    }
    if (f.opened < 0 && f.silencing) {
        // The cable's own delays at the running rate.
        const int r = timerrate();
        f.opened = 0;
        nettest::arm(f.peer, r / 16, r / 10, r / 10);
        f.peer.conn.serial.port = f.port;
        serialopen(f.port);
        serialset(f.port, 9, 0, 0, 3);
        f.opened = openconnection(&f.peer.conn, &reliablelayer, &silencingline, LINK_PACKETSIZE,
                                  LINK_WINDOW);
        return 0;
    }
    if (f.opened < 0) {
        f.opened = 0;
        nettest::arm(f.peer, 0, 0, 0);
        f.peer.conn.serial.port = f.port;
        f.peer.conn.serial.speed = 9;
        f.peer.conn.serial.databits = 3;
        f.opened = openserialpacketconnection(&f.peer.conn, LINK_PACKETSIZE, LINK_WINDOW);
        return 0;
    }
    if (f.opened == 1 && !f.answered && f.role >= 0) {
        const std::string packet = datapacket(std::string{char(f.role), 0, 0, 0});
        f.answered = connectionsend(&f.peer.conn, packet.data(), int(packet.size())) != 0;
    }
    return 0;
}

int esctask(int, int32_t) {
    queuekey(27, 1, 0);
    return 0;
}

class LinkSerialTest : public serialtest::SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        modemabort.store(0);
        modemhangupmask.store(0);
        line = emu_newline();
        flushkeys();
    }
    void TearDown() override {
        LINK_Close();
        removesystemtask(farstep);
        removesystemtask(esctask);
        removesystemtask(modemhanguptask);
        if (farmachine) closeconnection(&farmachine->peer.conn);
        farmachine = nullptr;
        closeallserial();
        emu_freeline(line);
        SerialTest::TearDown();
    }
    void cable(const std::string &name) {
        mapport(0, "virtual:" + name);
        mapport(1, "virtual:" + name);
    }
    EMUMODEM *modemport(int port, const std::string &name, const EMUCONFIG &cfg = {}) {
        EMUMODEM *m = emu_newvirtualmodem(line, name.c_str(), cfg);
        EXPECT_NE(m, nullptr);
        mapport(port, "virtual:" + name);
        return m;
    }
    static bool journaled(EMUMODEM *m, const std::string &entry) {
        const auto j = emu_journal(m);
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
    void runfar(Far &f, int delay) {
        farmachine = &f;
        addsystemtask(farstep, 0, delay);
    }
    EMULINE *line = nullptr;
    // The far machine outlives the test's body: the tear-down closes its connection.
    Far far;
};

TEST_F(LinkSerialTest, CableMachinesOfDifferentRolesConnect) {
    cable("roles");
    Far &f = far;
    f.role = 0;
    runfar(f, 500);
    ASSERT_EQ(LINK_OpenCable(1, 0, 13), 1);
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(LINK_session.type, LINK_CABLE);
    EXPECT_EQ(LINK_session.cableConn.serial.speed, 9); // the cable ignores the chosen rate
    for (int i = 0; i < 100 && f.peer.got.empty(); i++) ticks(1);
    ASSERT_FALSE(f.peer.got.empty());
    EXPECT_EQ(f.peer.got[0], datapacket(std::string("\x01\x00\x00\x00", 4)));
    EXPECT_EQ(LINK_SendData("hi", 2), 2);
    for (int i = 0; i < 100 && f.peer.got.size() < 2; i++) ticks(1);
    ASSERT_EQ(f.peer.got.size(), 2u);
    EXPECT_EQ(f.peer.got[1], datapacket("hi"));
    LINK_Close();
    for (int i = 0; i < 500 && !f.peer.disconnects; i++) ticks(1);
    EXPECT_EQ(f.peer.disconnects, 1);
}

TEST_F(LinkSerialTest, EqualRolesFailAndBothClose) {
    cable("same");
    Far &f = far;
    f.role = 1;
    runfar(f, 500);
    EXPECT_EQ(LINK_OpenCable(1, 0, 9), 0);
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(LINK_session.state, 0);
    EXPECT_EQ(LINK_IsBroken(), 1);
    EXPECT_EQ(LINK_WasCancelled(), 0);
    for (int i = 0; i < 500 && !f.peer.disconnects; i++) ticks(1);
    EXPECT_EQ(f.peer.disconnects, 1);
}

TEST_F(LinkSerialTest, ACableWithNobodyThere) {
    // Role 0 gives up 20 s after it started.
    cable("alone");
    uint32_t t0 = tickcount.load();
    EXPECT_EQ(LINK_OpenCable(0, 0, 9), 0);
    EXPECT_NEAR(int(tickcount.load() - t0), 2000, 30);
    EXPECT_EQ(LINK_WasCancelled(), 0);
    // Role 1 waits until Esc.
    addsystemtask(esctask, 0, 3500);
    t0 = tickcount.load();
    EXPECT_EQ(LINK_OpenCable(1, 0, 9), 0);
    EXPECT_GE(int(tickcount.load() - t0), 3500);
    EXPECT_LE(int(tickcount.load() - t0), 3600);
    EXPECT_EQ(LINK_WasCancelled(), 1);
    // Any of the 16 ports may be asked for; outside them, or without a device, it fails
    // at once.
    t0 = tickcount.load();
    EXPECT_EQ(LINK_OpenCable(0, 16, 9), 0);
    EXPECT_EQ(LINK_OpenCable(0, -1, 9), 0);
    EXPECT_EQ(LINK_OpenCable(0, 7, 9), 0);
    EXPECT_LE(tickcount.load() - t0, 2u);
}

// A cable whose other machine falls silent (stopped by its system, or starved on a busy
// one) keeps the link for the cable's 20 seconds of silence whatever the timer's rate, and
// the game plays on when the machine speaks again: what each side sent arrives. Silent past
// the 20 seconds, the link is given up as one that heard nothing.
struct Silence {
    int rate;
    int seconds; // of silence
    bool kept;
};

class CableSilence : public LinkSerialTest, public ::testing::WithParamInterface<Silence> {};

TEST_P(CableSilence, KeepsTheLinkForTheCablesTwentySecondsAtAnyRate) {
    const Silence c = GetParam();
    inittimer(c.rate);
    cable("silence");
    Far &f = far;
    f.role = 0;
    f.silencing = true;
    runfar(f, 5 * c.rate); // once the session waits for its first frame
    ASSERT_EQ(LINK_OpenCable(1, 0, 9), 1);
    ASSERT_EQ(f.opened, 1);
    removesystemtask(farstep);
    EXPECT_EQ(packetlayer_timeout.load(), LINK_SERIALSILENCESECONDS * c.rate);

    farsilent.store(1);
    EXPECT_EQ(LINK_SendData("during", 6), 6);
    int silent = 0;
    for (; silent < c.seconds * c.rate && !LINK_IsBroken(); silent++) ticks(1);
    farsilent.store(0);
    if (!c.kept) {
        EXPECT_TRUE(LINK_IsBroken());
        EXPECT_EQ(LINK_session.failed.load(), 2); // nothing heard
        EXPECT_NEAR(silent, LINK_SERIALSILENCESECONDS * c.rate, c.rate / 5);
        return;
    }
    ASSERT_FALSE(LINK_IsBroken()) << "given up after " << silent << " ticks of silence";
    // The machine speaks again: its packet arrives, and so does the one sent to it meanwhile.
    const std::string after = datapacket("after");
    ASSERT_EQ(connectionsend(&f.peer.conn, after.data(), int(after.size())), 1);
    uint8_t got[LINK_MAXDATA] = {};
    int n = 0;
    for (int i = 0; i < 5 * c.rate && (n = LINK_ReceiveData(got, sizeof got)) == 0; i++) ticks(1);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(got), 5), "after");
    for (int i = 0; i < 5 * c.rate && f.peer.got.size() < 2; i++) ticks(1);
    ASSERT_EQ(f.peer.got.size(), 2u); // this machine's role, then this
    EXPECT_EQ(f.peer.got[1], datapacket("during"));
    EXPECT_FALSE(LINK_IsBroken());
}

INSTANTIATE_TEST_SUITE_P(AtTheGamesRateAndATestsRate, CableSilence,
                         ::testing::Values(Silence{100, 3, true}, Silence{1000, 3, true},
                                           Silence{100, 19, true}, Silence{1000, 19, true},
                                           Silence{100, 30, false}, Silence{1000, 30, false}),
                         [](const ::testing::TestParamInfo<Silence> &i) {
                             return "Rate" + std::to_string(i.param.rate) + "Silent" +
                                    std::to_string(i.param.seconds) + "s";
                         });

TEST_F(LinkSerialTest, AnUnansweredDialEndsAfterAMinute) {
    EMUCONFIG callee;
    callee.number = "5551002";
    callee.noanswer = 1;
    EMUMODEM *caller = modemport(0, "dialler");
    modemport(1, "nobody", callee);
    PLATSERIAL *dte = plat_serialopenpath("virtual:nobody");
    SerialTest::far.push_back(dte);
    const uint32_t t0 = tickcount.load();
    // The modem would wait 90 s for a carrier: the session's own minute ends the call.
    EXPECT_EQ(LINK_OpenModem(0, 0, 11, "ATS7=90", "9", "5551002", 1), 0);
    EXPECT_NEAR(int(tickcount.load() - t0) / 100, 61, 2);
    EXPECT_TRUE(journaled(caller, "ATS7=90"));
    EXPECT_TRUE(journaled(caller, "dial-aborted"));
    EXPECT_TRUE(journaled(caller, "ATDT9,5551002"));
    // The failed call leaves the modem reset.
    const auto j = emu_journal(caller);
    EXPECT_NE(std::find(std::find(j.begin(), j.end(), "ATDT9,5551002"), j.end(), "ATZS7=60S11=55"),
              j.end());
    EXPECT_EQ(LINK_IsBroken(), 1);
}

TEST_F(LinkSerialTest, PulseDiallingIgnoresThePrefix) {
    EMUCONFIG callee;
    callee.number = "5551002";
    callee.busy = 1;
    EMUMODEM *caller = modemport(0, "pulse");
    modemport(1, "busyline", callee);
    EXPECT_EQ(LINK_OpenModem(0, 0, 9, "", "9", "5551002", 0), 0);
    EXPECT_TRUE(journaled(caller, "ATDP5551002"));
    EXPECT_TRUE(journaled(caller, "busy"));
    // A number that does not fit the dial string is refused.
    EXPECT_EQ(LINK_OpenModem(0, 0, 9, "", "9", std::string(40, '5').c_str(), 1), 0);
}

// One machine answers through the session, the other dials through the modem transport;
// the session's close returns at once and the hang-up reaches the other machine.
TEST_F(LinkSerialTest, AModemCallAnsweredAndHungUp) {
    EMUCONFIG answerer;
    answerer.number = "5551001";
    EMUMODEM *a = modemport(0, "answerer", answerer);
    EMUMODEM *b = modemport(1, "caller");
    Far &f = far;
    f.modem = 1;
    f.role = -1;
    f.number = "5551001";
    runfar(f, 800); // once the answering modem waits for a call
    ASSERT_EQ(LINK_OpenModem(1, 0, 13, "ATZ", "", "", 1), 1);
    EXPECT_EQ(f.opened, 1);
    EXPECT_EQ(LINK_session.type, LINK_MODEM);
    EXPECT_TRUE(journaled(a, "ATS0=1"));
    EXPECT_TRUE(emu_online(a) && emu_online(b));
    EXPECT_EQ(LINK_SendData("data", 4), 4);
    for (int i = 0; i < 100 && f.peer.got.empty(); i++) ticks(1);
    ASSERT_EQ(f.peer.got.size(), 1u);
    EXPECT_EQ(f.peer.got[0], datapacket("data"));

    const uint32_t t0 = tickcount.load();
    LINK_Close();
    EXPECT_LT(tickcount.load() - t0, 20u);
    EXPECT_NE(modemhangupmask.load(), 0u);
    for (int i = 0; i < 1500 && (modemhangupmask.load() || !f.peer.disconnects); i++) {
        ticks(1);
        systemtasks(0);
    }
    EXPECT_EQ(modemhangupmask.load(), 0u);
    EXPECT_TRUE(journaled(a, "ATH0"));
    EXPECT_TRUE(journaled(b, "carrier-lost"));
    EXPECT_EQ(f.peer.disconnects, 1);
}

} // namespace
