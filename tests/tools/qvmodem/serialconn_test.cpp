// The cable and modem transports on virtual pairs, with our modem emulator where a modem
// is wanted, on the manual clock (100 ticks a second).
#include "../../net/serialfixture.h"

#include "capture.h"
#include "modem.h"
#include "modememu.h"
#include "serialconn.h"
#include "systask.h"
#include "testutil.h"

#include <algorithm>
#include <cstring>

namespace {

// Opens and closes connections through cabletransport and modemtransport and checks the result,
// the ticks spent, the commands the emulated modem journaled and the captured failure labels. Each
// test fills a PKTCONN from serialline, runs pktdefaults on it and passes it to a transport, or to
// openserialpacketconnection for the reliable layer. Time moves by the manual clock, so a second
// party that must act while an open is waiting does so from a system task. The emulated telephone
// line, the system tasks and the hang-up mask are shared state, which the fixture sets up and
// clears around each test.
void nonotify(PKTCONN *) {}

class SerialConnTest : public serialtest::SerialTest {
  protected:
    // The abort flag and the hang-up mask outlive a test, so both are cleared here lest one test's
    // state reach the next.
    void SetUp() override {
        SerialTest::SetUp();
        modemabort.store(0);
        modemhangupmask.store(0);
        line = emu_newline();
    }
    // The tasks go first, so neither can run on a port or line that is being torn down. The line
    // is freed only after the ports are closed.
    void TearDown() override {
        removesystemtask(modemhanguptask);
        removesystemtask(dialtask);
        closeallserial();
        emu_freeline(line);
        if (capturing) { // the dump frees the capture; what it holds is not wanted here
            const qvtest::TempDir dir;
            dumpcapture((dir / "capture.txt").string().c_str());
        }
        packetcapturelevel.store(0);
        SerialTest::TearDown();
    }
    // Maps the port but leaves it closed, since opening it is part of what the transports are
    // tested for.
    EMUMODEM *modemport(int port, const std::string &name, const EMUCONFIG &cfg = {}) {
        EMUMODEM *m = emu_newvirtualmodem(line, name.c_str(), cfg);
        EXPECT_NE(m, nullptr);
        mapport(port, "virtual:" + name);
        return m;
    }
    // Without a number the modem transport waits for a call instead of dialling; the answering
    // test relies on that.
    static PKTSERIAL serialline(int port, const char *init1 = nullptr, const char *init2 = nullptr,
                                const char *number = nullptr) {
        PKTCONN c{};
        c.serial.port = port;
        c.serial.speed = 9;
        c.serial.databits = 3;
        c.serial.init1 = init1;
        c.serial.init2 = init2;
        c.serial.number = number;
        c.serial.tone = 1;
        return c.serial;
    }
    static std::vector<std::string> journal(EMUMODEM *m) { return emu_journal(m); }
    static bool journaled(EMUMODEM *m, const std::string &entry) {
        const auto j = emu_journal(m);
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
    // The flag is set last: a failed ASSERT_EQ returns from this helper with capturing still
    // false, and TearDown then dumps nothing.
    void capturing1() {
        ASSERT_EQ(initcapture(64, 0), 1);
        packetcapturelevel.store(1);
        capturing = true;
    }
    // A record's label stands in text right behind its datalength data bytes. The whole label must
    // match, not a part of it.
    static bool recorded(const char *label) {
        for (int i = 0; i < capturecount(); i++) {
            CAPTURERECORD r;
            capturerecord(i, &r);
            if (std::strcmp(r.text + r.datalength, label) == 0) return true;
        }
        return false;
    }
    // A caller's DTE that dials once the answering side waits: a raw end of its pair.
    static int dialtask(int, int32_t) {
        // Clearing dialer makes this a single dial, however often the task runs.
        if (dialer) plat_serialwrite(dialer, dialtext, int(std::strlen(dialtext)));
        dialer = nullptr;
        return 0;
    }
    static inline PLATSERIAL *dialer = nullptr;
    static inline const char *dialtext = "";
    EMULINE *line = nullptr;
    bool capturing = false;
};

TEST_F(SerialConnTest, CableOnAPortWithoutADevice) {
    // The capture must run before the open, or the failure label would not be recorded.
    capturing1();
    PKTCONN c{};
        c.serial = serialline(3);
        pktdefaults(&c);
    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(cabletransport.open(&c, nonotify), 0);
    EXPECT_EQ(tickcount.load(), t0);
    EXPECT_TRUE(recorded("InvalidSerialPort"));
    EXPECT_EQ(c.serial.lineup, 0);
}

TEST_F(SerialConnTest, CableOnAPortWithAModemFailsAfterTheAttention) {
    EMUMODEM *m = modemport(0, "cablemodem");
    PKTCONN c{};
        c.serial = serialline(0);
        pktdefaults(&c);
    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(cabletransport.open(&c, nonotify), 0);
    const uint32_t took = tickcount.load() - t0;
    // At 100 ticks a second each silence is 150 ticks, so two make 300. The upper bound leaves 150
    // more for the rest of the exchange.
    EXPECT_GE(took, 300u); // two silences of 1.5 s
    EXPECT_LE(took, 450u);
    EXPECT_TRUE(journaled(m, "AT"));
    EXPECT_EQ(serialvalid(0), 0);
}

TEST_F(SerialConnTest, CableOnANullModemComesUp) {
    pairport(1, "nullmodem"); // nobody answers "OK" on the far end
    PKTCONN c{};
        c.serial = serialline(1);
        pktdefaults(&c);
    EXPECT_EQ(cabletransport.open(&c, nonotify), 1);
    EXPECT_EQ(c.serial.lineup, 1);
    EXPECT_EQ(cabletransport.alive(&c), 1);
    // Closing a cable ends the connection but not the port, unlike the failed open above, after
    // which the port is no longer valid.
    EXPECT_EQ(cabletransport.close(&c), 1);
    EXPECT_EQ(cabletransport.alive(&c), 0);
    EXPECT_EQ(serialvalid(1), 1); // the port stays open
}

TEST_F(SerialConnTest, AnInitStringRefusedEndsTheReset) {
    capturing1();
    EMUCONFIG cfg;
    cfg.refuse = {"AT&F"};
    EMUMODEM *m = modemport(0, "refuse", cfg);
    PKTCONN c{};
        c.serial = serialline(0, "AT&F", "ATX3", "5551002");
        pktdefaults(&c);
    EXPECT_EQ(modemtransport.open(&c, nonotify), 0);
    // The journal holds commands the modem heard, refused ones too. The second init string and the
    // dial must be missing, as the reset stops at the first refusal.
    EXPECT_TRUE(journaled(m, "AT&F"));
    EXPECT_FALSE(journaled(m, "ATX3"));
    EXPECT_FALSE(journaled(m, "ATDT5551002"));
    EXPECT_TRUE(recorded("resetmodem Failed"));
    EXPECT_EQ(serialvalid(0), 0);
}

TEST_F(SerialConnTest, DiallingThatFails) {
    struct Case {
        const char *name;
        EMUCONFIG callee;
    };
    EMUCONFIG busy, dead;
    busy.busy = 1;
    dead.noanswer = 1;
    const Case cases[] = {{"busy", busy}, {"dead", dead}};
    int port = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EMUCONFIG callee = k.callee;
        // Each case takes two ports and its own number: port 0 gives "400", port 2 gives "402".
        callee.number = "40" + std::to_string(port);
        EMUMODEM *caller = modemport(port, std::string(k.name) + "a");
        modemport(port + 1, std::string(k.name) + "b", callee);
        PLATSERIAL *dte = plat_serialopenpath(("virtual:" + std::string(k.name) + "b").c_str());
        far.push_back(dte); // the callee's DTE holds DTR
        PKTCONN c{};
        c.serial = serialline(port, nullptr, nullptr, callee.number.c_str());
        pktdefaults(&c);
        EXPECT_EQ(modemtransport.open(&c, nonotify), 0);
        EXPECT_EQ(c.serial.lineup, 0);
        EXPECT_TRUE(journaled(caller, "ATDT" + callee.number));
        // The failed open resets the modem.
        const auto j = journal(caller);
        // The search for the reset starts at the dial command, so a reset sent before dialling
        // does not count. If the dial is missing, both searches give the end and the check fails.
        const auto d = std::find(j.begin(), j.end(), "ATDT" + callee.number);
        EXPECT_NE(std::find(d, j.end(), "ATZS7=60S11=55"), j.end());
        port += 2;
    }
}

TEST_F(SerialConnTest, AnsweringIgnoresRingsAndCloseHangsUpLater) {
    EMUCONFIG callee, caller;
    callee.number = "5551001";
    EMUMODEM *answerer = modemport(0, "answer", callee);
    EMUMODEM *dialling = modemport(1, "dial", caller);
    PLATSERIAL *dte = plat_serialopenpath("virtual:dial");
    far.push_back(dte);
    // dialer and dialtext must be set before the task is added, because the task does nothing
    // while dialer is null.
    dialer = dte;
    dialtext = "ATDT5551001\r";
    addsystemtask(dialtask, 0, 700); // once the answering modem waits for the call
    PKTCONN c{};
    c.serial = serialline(0);
    // Static, because a lambda without captures cannot reach a local variable.
    static uint32_t giveup;
    giveup = tickcount.load() + 3000;
    // The signed difference stays right when the tick count wraps. At 2999 ticks after the start
    // it is -1 and the poll gives 0; at 3001 it is 1 and the poll gives 1.
    c.abortpoll = [](PKTCONN *) { return int32_t(tickcount.load() - giveup) > 0 ? 1 : 0; };
    pktdefaults(&c);
    ASSERT_EQ(modemtransport.open(&c, nonotify), 1);
    EXPECT_TRUE(journaled(answerer, "ATS0=1"));
    EXPECT_TRUE(journaled(answerer, "ring"));
    EXPECT_TRUE(emu_online(answerer));
    EXPECT_TRUE(emu_online(dialling));
    EXPECT_EQ(modemtransport.alive(&c), 1);

    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(modemtransport.close(&c), 1);
    EXPECT_EQ(tickcount.load(), t0); // at once
    // The close only leaves a mark for port 0 in the mask. The connection already counts as dead
    // while the modem has yet to be hung up.
    EXPECT_EQ(modemhangupmask.load(), 1u);
    EXPECT_EQ(modemtransport.alive(&c), 0);
    // The hang-up task runs in the system-task pump.
    for (int i = 0; i < 1000 && modemhangupmask.load(); i++) {
        ticks(1);
        systemtasks(0);
    }
    EXPECT_EQ(modemhangupmask.load(), 0u);
    const auto j = journal(answerer);
    // The reset must come after ATH0, so the second search starts where the first ended.
    const auto h = std::find(j.begin(), j.end(), "ATH0");
    ASSERT_NE(h, j.end());
    EXPECT_NE(std::find(h, j.end(), "ATZS7=60S11=55"), j.end());
    EXPECT_FALSE(emu_online(dialling));
    EXPECT_TRUE(journaled(dialling, "carrier-lost"));
    EXPECT_LE(tickcount.load() - t0, 600u);
}

// The reliable layer over the cable on a pair that loses, corrupts and delays bytes: every
// packet arrives once and in order.
TEST_F(SerialConnTest, ReliableLayerOverAFaultyCable) {
    PLATSERIALFAULTS f{};
    ASSERT_TRUE(plat_serialparsefaults("11,4,4,2,6,20,24", &f));
    plat_serialfaults("faulty", 0, &f);
    // Both ends get the same faults and differ only in the seed.
    f.seed = 12;
    plat_serialfaults("faulty", 1, &f);
    mapport(0, "virtual:faulty");
    mapport(1, "virtual:faulty");
    packetlayer_timeout.store(2000);
    // The task below has no captures, so it reaches the second peer through this static pointer,
    // set anew on each run.
    static nettest::Peer *b = nullptr;
    nettest::Peer pa, pb;
    nettest::arm(pa, 0, 0, 0);
    nettest::arm(pb, 0, 0, 0);
    pa.conn.serial = serialline(0);
    pb.conn.serial = serialline(1);
    b = &pb;
    static int opened = 0;
    // -1 means not yet tried. The task sets 0 before it opens, because that open waits too and may
    // run the task again; without it a second open would start inside the first.
    opened = -1;
    // The second machine opens inside the first one's wait for its peer.
    auto second = [](int, int32_t) {
        if (opened < 0) {
            opened = 0;
            opened = openserialpacketconnection(&b->conn, 128, 7);
        }
        return 0;
    };
    addsystemtask(second, 0, 500);
    ASSERT_EQ(openserialpacketconnection(&pa.conn, 128, 7), 1);
    removesystemtask(second);
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(pa.conn.kind, PKTKIND_CABLE);
    // Integer division: 100 / 16 gives 6 ticks.
    EXPECT_EQ(pa.conn.timeout1, 100 / 16);
    EXPECT_EQ(pa.conn.timeout2, 10);

    const int n = 80;
    int sent[2] = {0, 0};
    for (int t = 0; t < 30000 && (int(pb.got.size()) < n || int(pa.got.size()) < n); t++) {
        for (int side = 0; side < 2; side++) {
            nettest::Peer &p = side ? pb : pa;
            while (sent[side] < n) {
                std::string data = "packet " + std::to_string(sent[side]) + " from " + char('a' + side);
                data.resize(20 + sent[side] % 100, '.');
                // A refused send ends this side's turn. sent has not moved, so the same packet is
                // built again after the next tick.
                if (!connectionsend(&p.conn, data.data(), int(data.size()))) break;
                sent[side]++;
            }
        }
        ticks(1);
    }
    for (int side = 0; side < 2; side++) {
        // Here side is the sender: for side 0 the packets marked 'a' are looked for in what pb
        // got.
        nettest::Peer &p = side ? pa : pb; // what the other side sent
        ASSERT_EQ(int(p.got.size()), n);
        for (int i = 0; i < n; i++) {
            std::string want = "packet " + std::to_string(i) + " from " + char('a' + side);
            // Lengths run from 20 to 99 bytes for the 80 packets, within the 128 given at the
            // open. The text is at most 16 characters, so resizing pads it and never cuts it.
            want.resize(20 + i % 100, '.');
            EXPECT_EQ(p.got[size_t(i)], want);
        }
    }
    EXPECT_EQ(pa.disconnects + pb.disconnects, 0);
}

} // namespace
