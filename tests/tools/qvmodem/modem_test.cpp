// The modem command engine against raw bytes on a virtual pair and against our modem
// emulator on the far end, on the manual clock (100 ticks a second).
#include "../../net/serialfixture.h"

#include "modem.h"
#include "modememu.h"
#include "systask.h"
#include "timer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

class ModemTest : public serialtest::SerialTest {
  protected:
    void SetUp() override {
        SerialTest::SetUp();
        modemabort.store(0);
        modemresetnumeric();
        line = emu_newline();
    }
    void TearDown() override {
        closeallserial();
        emu_freeline(line);
        removesystemtask(aborttask);
        modemabort.store(0);
        SerialTest::TearDown();
    }
    // A modem on the far end of COM(port + 1).
    EMUMODEM *modemport(int port, const std::string &name, const EMUCONFIG &cfg = {}) {
        EMUMODEM *m = emu_newvirtualmodem(line, name.c_str(), cfg);
        EXPECT_NE(m, nullptr);
        mapport(port, "virtual:" + name);
        EXPECT_EQ(serialopen(port), 1);
        return m;
    }
    static bool journaled(EMUMODEM *m, const std::string &entry) {
        const auto j = emu_journal(m);
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
    static int aborttask(int, int32_t) { return -1; }
    EMULINE *line = nullptr;
};

TEST_F(ModemTest, MatchesResponseBytes) {
    struct Case {
        const char *bytes;
        int numeric; // the numeric flag before the read
        int code;
        int numericafter;
    };
    const Case cases[] = {
        {"\r\nOK\r\n", 0, 0, 0},
        {"\r0\r", 0, 0, 1},          // the numeric form "_0_" turns numeric codes on
        {"12\r", 1, 1, 1},           // a bare digit run; 10 and more mean connected
        {"7\r", 1, 7, 1},
        {"12\r", 0, -1, 0},          // digits mean nothing before numeric codes were seen
        {"\r\nNO DIAL TONE\r\n", 0, 6, 0},
        {"\r\nNO DIALTONE\r\n", 0, 6, 0},
        {"\r\nBUSY\r\n", 0, 7, 0},
        {"\r\nCONNECT 14400/ARQ\r\n", 0, 1, 0}, // taken as CONNECT after seven letters
        {"garbage RING", 0, 2, 0},
        {"\r3\r", 1, 3, 1},
        {"", 0, -1, 0},
    };
    PLATSERIAL *end = pairport(0, "raw");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        serialpurgein(0);
        modemresetnumeric();
        if (c.numeric) {
            plat_serialwrite(end, "\r0\r", 3);
            ASSERT_EQ(modemmatchresponse(0, 50), 0);
        }
        plat_serialwrite(end, c.bytes, int(std::strlen(c.bytes)));
        EXPECT_EQ(modemmatchresponse(0, 50), c.code);
        EXPECT_EQ(modemnumeric(), c.numericafter);
    }
}

TEST_F(ModemTest, NoiseStopsTheReadAt41Characters) {
    PLATSERIAL *end = pairport(0, "noise");
    const std::string noise(60, '#');
    plat_serialwrite(end, noise.data(), 60);
    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(modemmatchresponse(0, 500), -1);
    EXPECT_LT(tickcount.load() - t0, 100u); // long before the deadline
    EXPECT_EQ(serialincount(0), 60 - MODEM_LINECHARS);
}

TEST_F(ModemTest, AnAbortingTaskFailsEveryCommandUntilCleared) {
    pairport(0, "abort");
    addsystemtask(aborttask, 0, 0);
    EXPECT_EQ(modemmatchresponse(0, 50), -3);
    EXPECT_EQ(modemabort.load(), 1);
    removesystemtask(aborttask);
    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(modemcommand(0, "AT", 0), 0);
    EXPECT_EQ(modemattention(0), 0);
    EXPECT_EQ(modemsetup(0, "AT"), -2);
    EXPECT_EQ(modemmatchresponse(0, 50), -3);
    EXPECT_EQ(tickcount.load(), t0); // at once
    modemabort.store(0);
    EXPECT_EQ(modemmatchresponse(0, 5), -1);
}

TEST_F(ModemTest, AttentionAndSetupWithTheEmulator) {
    EMUMODEM *m = modemport(0, "m1");
    EXPECT_EQ(modemattention(0), 1);
    EXPECT_TRUE(journaled(m, "ATE1"));
    EXPECT_TRUE(journaled(m, "AT"));
    EXPECT_EQ(modeminit(0), 0);
    EXPECT_EQ(emu_register(m, 7), 60);
    EXPECT_EQ(emu_register(m, 11), 55);
    EXPECT_TRUE(journaled(m, "ATE1Q0X4"));
    EXPECT_EQ(modemspeakeroff(0), 0);
    EXPECT_EQ(modemhangup(0), 0);
    EXPECT_EQ(modemcommand(0, std::string(50, 'A').c_str(), 0), 0); // too long to send
}

// Every init string the modem screen offers is taken by the emulator.
TEST_F(ModemTest, EveryInitStringIsAccepted) {
    const char *const inits[] = {
        "AT&F", "ATZ", "AT&F\\G0\\N0\\Q3", "AT&F\\N0%C0", "AT&F&K3&Q6\\N0%C0", "AT&F&K3&Q6\\N0",
        "AT&F&K3&Q6%C0", "AT&F\\N&K3&Q6%C", "AT&F&M0%C0\\N0", "AT&F&K3&Q6S46=136", "AT&F&K3&Q6",
        "AT&F&M0\\G0\\C0\\N0\\Q3%C0\"H03", "AT&F&K3&Q6&M0\\N0", "AT&F%C0\\C0-K3\\N0Q3",
        "AT&F\\Q3%C0\\N0", "AT&F&E0&E4&E10&E14", "AT&F%C0\\N&K3&Q6", "AT&F1&M0&I0&H1",
    };
    modemport(0, "inits");
    for (const char *init : inits) EXPECT_EQ(modemsetup(0, init), 0) << init;
}

TEST_F(ModemTest, NumericResultsFromTheEmulator) {
    modemport(0, "numeric");
    EXPECT_EQ(modemsetup(0, "ATV0"), 0);
    EXPECT_EQ(modemnumeric(), 1);
    EXPECT_EQ(modemsetup(0, "ATS99=1"), 4); // no such register: ERROR as "4"
}

TEST_F(ModemTest, ModemFaults) {
    struct Case {
        const char *name;
        EMUCONFIG cfg;
        const char *command;
        int result;
        int minticks, maxticks;
    };
    EMUCONFIG noecho, noise, refuse;
    noecho.noecho = 1;
    noise.noise = 1;
    refuse.refuse = {"&K3"};
    const Case cases[] = {
        // No echo: R/10 before the command, R/5 waiting for it.
        {"noecho", noecho, "AT", -2, 30, 31},
        {"noise", noise, "AT", -1, 10, 200},
        {"refuse", refuse, "AT&F&K3&Q6", 4, 10, 200},
    };
    int port = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        modemport(port, c.name, c.cfg);
        const uint32_t t0 = tickcount.load();
        EXPECT_EQ(modemsetup(port, c.command), c.result);
        const int took = int(tickcount.load() - t0);
        EXPECT_GE(took, c.minticks);
        EXPECT_LE(took, c.maxticks);
        port++;
    }
}

// This program held up while the modem answered (a loaded machine, a stopped process): the
// timer makes up the missed beats at once, a quarter of a second of them. The echo and the
// response that came meanwhile are read when the program runs again, not taken for silence.
std::atomic<int> stallarmed{0};
PLATSERIAL *stallfar = nullptr; // the modem's end, which answers during the hold-up
std::string stallheard;         // what the program has sent it
const char *stallafter = "";    // what it answers, once the program has sent this
const char *stallwords = "";
void stallbeat() {
    if (!stallarmed.load()) return;
    char buffer[64];
    for (int n; (n = plat_serialread(stallfar, buffer, sizeof buffer)) > 0;)
        stallheard.append(buffer, size_t(n));
    if (stallheard.find(stallafter) == std::string::npos) return;
    stallarmed.store(0);
    plat_serialwrite(stallfar, stallwords, int(std::strlen(stallwords)));
    tickcount.fetch_add(uint32_t(timerrate() / 4));
}

TEST_F(ModemTest, AHoldUpOfThisProgramIsNotTheModemsSilence) {
    stallfar = pairport(0, "stall");
    addtimer(stallbeat);
    {
        SCOPED_TRACE("echo");
        stallafter = stallwords = "AT&F\r";
        stallarmed.store(1);
        EXPECT_EQ(modemcommand(0, "AT&F", 0), 1);
        EXPECT_EQ(stallarmed.load(), 0);
    }
    for (int ticks : {timerrate() / 5, timerrate() / 4}) {
        SCOPED_TRACE(ticks);
        stallafter = "";
        stallwords = "\r\nOK\r\n";
        stallarmed.store(1);
        EXPECT_EQ(modemmatchresponse(0, ticks), 0);
        EXPECT_EQ(stallarmed.load(), 0);
    }
    removetimer(stallbeat);
    // Silence is still silence: R/5 ticks of it end the wait.
    serialpurgein(0);
    const uint32_t t0 = tickcount.load();
    EXPECT_EQ(modemmatchresponse(0, timerrate() / 5), -1);
    const int took = int(tickcount.load() - t0);
    EXPECT_GE(took, timerrate() / 5);
    EXPECT_LE(took, timerrate() / 5 + 1);
}

TEST_F(ModemTest, DialAndAnswerOnOneLine) {
    EMUCONFIG a, b;
    a.number = "5551001";
    b.number = "5551002";
    EMUMODEM *ma = modemport(0, "caller", a);
    EMUMODEM *mb = modemport(1, "callee", b);
    ASSERT_EQ(modemsetup(0, "AT"), 0);
    ASSERT_EQ(modemsetup(1, "AT"), 0);
    ASSERT_EQ(modemautoanswer(1), 1);
    ASSERT_EQ(modemdial(0, "9,5551002", "ATD", 1), 1);
    EXPECT_TRUE(journaled(ma, "ATDT9,5551002"));
    int ra = 0, rb = 0;
    for (int i = 0; i < 40 && (!ra || !rb); i++) {
        if (!ra) ra = modemwaitresult(0);
        if (!rb) rb = modemwaitresult(1);
    }
    EXPECT_EQ(ra, 1);
    EXPECT_EQ(rb, 1);
    EXPECT_TRUE(journaled(mb, "ring"));
    EXPECT_TRUE(emu_online(ma) && emu_online(mb));
    EXPECT_EQ(serialcarrier(0), 1);
    ticks(2);
    serialpurgein(0);
    serialpurgein(1);
    // Data passes; the callee hangs up through the escape and ATH0; the caller hears NO
    // CARRIER and loses its carrier.
    serialwrite(0, 5, "hello");
    ticks(2);
    char buf[8] = {};
    EXPECT_EQ(serialread(1, 8, buf), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(modemattention(1), 1);
    EXPECT_EQ(modemhangup(1), 0);
    EXPECT_EQ(modemmatchresponse(0, 50), 3);
    EXPECT_EQ(serialcarrier(0), 0);
}

TEST_F(ModemTest, CallsThatFail) {
    struct Case {
        const char *name;
        EMUCONFIG callee;
        EMUCONFIG caller;
        const char *number;
        int result; // of modemwaitresult
        int seconds; // about when
    };
    EMUCONFIG busy, unanswered, nodial, nodialtext, plain, noanswertext;
    busy.busy = 1;
    unanswered.noanswer = 1;
    nodial.nodialtone = 1;
    nodialtext.nodialtone = 2;
    noanswertext.noanswertext = 1;
    const Case cases[] = {
        {"busy", busy, plain, "2", 4, 0},
        {"unanswered", unanswered, plain, "2", 4, 60}, // S7 = 60 after the init
        {"nobody", plain, noanswertext, "999", 4, 60},
        {"nodialtone", plain, nodial, "2", 4, 0},
        {"nodialtext", plain, nodialtext, "2", 4, 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EMUCONFIG callee = c.callee, caller = c.caller;
        callee.number = std::to_string(10 + n);
        const std::string number = std::string(c.number) == "999" ? "999" : callee.number;
        const int a = 2 * n, b = 2 * n + 1;
        modemport(a, std::string(c.name) + "a", caller);
        modemport(b, std::string(c.name) + "b", callee);
        ASSERT_EQ(modeminit(a), 0);
        ASSERT_EQ(modemautoanswer(b), 1);
        ASSERT_EQ(modemdial(a, number.c_str(), "ATD", 1), 1);
        const uint32_t t0 = tickcount.load();
        int r = 0;
        for (int i = 0; i < 400 && !r; i++) r = modemwaitresult(a);
        EXPECT_EQ(r, c.result);
        EXPECT_NEAR(int(tickcount.load() - t0) / 100, c.seconds, 1);
        serialclose(a);
        serialclose(b);
        n++;
    }
}

// A DTE that closes its side drops DTR: its modem hangs up and the other side hears NO
// CARRIER.
TEST_F(ModemTest, ClosingTheDteHangsTheModemUp) {
    EMUCONFIG a, b;
    b.number = "77";
    EMUMODEM *ma = modemport(0, "closea", a);
    modemport(1, "closeb", b);
    ASSERT_EQ(modemautoanswer(1), 1);
    ASSERT_EQ(modemdialnumber(0, "77"), 1);
    int ra = 0, rb = 0;
    for (int i = 0; i < 40 && (!ra || !rb); i++) {
        if (!ra) ra = modemwaitresult(0);
        if (!rb) rb = modemwaitresult(1);
    }
    ASSERT_EQ(ra, 1);
    ASSERT_EQ(rb, 1);
    ticks(2);
    serialpurgein(1);
    serialclose(0);
    EXPECT_TRUE(journaled(ma, "dtr-drop"));
    EXPECT_TRUE(journaled(ma, "hangup"));
    EXPECT_EQ(modemmatchresponse(1, 50), 3);
    EXPECT_EQ(serialcarrier(1), 0);
}

} // namespace
