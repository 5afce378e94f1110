// The serial port module on virtual null-modem pairs and ptys, on the manual clock: every
// tick runs one round of the serial thread.
#include "serialfixture.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// Declared by hand for the pty test, which needs a descriptor's rate as a plain number: the
// termios B codes it checks elsewhere have none for 14400.
int plat_serialfdspeed(int fd);

using serialtest::SerialTest;

namespace {

// Steps by 7, which is odd, so the bytes repeat only after 256 and a lost or shifted byte shows up
// in a comparison. With salt 3 the block starts 3, 10, 17; other salts give blocks that can't be
// taken for each other.
std::string pattern(int n, int salt) {
    std::string s;
    for (int i = 0; i < n; i++) s.push_back(char((i * 7 + salt) & 0xFF));
    return s;
}

TEST_F(SerialTest, BytesCrossAPairBothWays) {
    PLATSERIAL *end = pairport(0, "both");
    ASSERT_TRUE(serialvalid(0));
    EXPECT_EQ(serialwrite(0, 5, "hello"), 5);
    ticks(1);
    EXPECT_EQ(readall(end), "hello");
    EXPECT_EQ(serialoutcount(0), 0);
    EXPECT_EQ(plat_serialwrite(end, "world!", 6), 6);
    ticks(1);
    EXPECT_EQ(serialincount(0), 6);
    char peek[8] = {};
    // A peek leaves the bytes in the ring, so the exact read of 6 below still finds them all. The
    // zeroed buffers end the strings.
    EXPECT_EQ(serialpeek(0, 3, peek), 3);
    EXPECT_STREQ(peek, "wor");
    char exact[8] = {};
    EXPECT_EQ(serialreadexact(0, 7, exact), 0); // only 6 waiting: nothing taken
    EXPECT_EQ(serialreadexact(0, 6, exact), 6);
    EXPECT_STREQ(exact, "world!");
}

TEST_F(SerialTest, WriteIsAllOrNothingPutTakesWhatFits) {
    mapport(0, "virtual:held");
    PLATSERIALFAULTS hold{};
    hold.hold = 1; // the line takes nothing, so the ring keeps what is queued
    plat_serialfaults("held", 0, &hold);
    ASSERT_EQ(serialopen(0), 1);
    // One byte more than the ring holds (500 queued leave room for 12, so 512), hence refused even
    // while the ring is empty.
    const std::string big = pattern(513, 1);
    EXPECT_EQ(serialwrite(0, 513, big.data()), 0);
    EXPECT_EQ(serialoutcount(0), 0);
    EXPECT_EQ(serialwrite(0, 500, big.data()), 500);
    EXPECT_EQ(serialroom(0), 12);
    EXPECT_EQ(serialwrite(0, 13, big.data()), 0);
    EXPECT_EQ(serialoutcount(0), 500);
    // With 12 free, the same 13 bytes that serialwrite just refused are cut to 12 here, and the
    // return value tells the caller how many were queued.
    EXPECT_EQ(serialput(0, 13, big.data()), 12);
    EXPECT_EQ(serialroom(0), 0);
    EXPECT_EQ(serialput(0, 1, big.data()), 0);
    // A bounded wait for room gives up with nothing queued.
    const uint32_t t0 = taskclock.load();
    EXPECT_EQ(serialwritewait(0, 10, big.data(), 5), 0);
    EXPECT_GE(taskclock.load() - t0, 5u);
    // The held line never drains the ring, so only the purge can empty it.
    serialpurgeout(0);
    EXPECT_EQ(serialoutcount(0), 0);
    EXPECT_EQ(serialroom(0), SERIAL_RING);
}

TEST_F(SerialTest, ReadsOldestFirstAcrossTheRingsWrap) {
    PLATSERIAL *end = pairport(0, "wrap");
    // The first 400 bytes, once read, leave the ring's start at 400. Of the next 600, 512 fit: 112
    // at indices 400 to 511, then 400 from index 0. The other 88 can come in only after a read
    // makes room.
    const std::string first = pattern(400, 3), second = pattern(600, 11);
    ASSERT_EQ(plat_serialwrite(end, first.data(), 400), 400);
    ticks(1);
    EXPECT_EQ(take(0), first);
    ASSERT_EQ(plat_serialwrite(end, second.data(), 600), 600);
    ticks(1);
    int32_t start = -1, count = -1;
    serialstate(0, &start, &count, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(start, 400);
    EXPECT_EQ(count, SERIAL_RING); // full: the rest waits on the line
    std::string got = take(0);
    ticks(1);
    got += take(0);
    EXPECT_EQ(got, second);
}

TEST_F(SerialTest, TestFillPattern) {
    pairport(0, "fill");
    serialtestfill(0, 10);
    uint8_t got[10];
    ASSERT_EQ(serialpeek(0, 10, got), 10);
    // Each byte is the number of bytes still to follow, XORed with its index in the ring: the
    // first is 9 ^ 0 = 9, the last 0 ^ 9 = 9.
    for (int k = 0; k < 10; k++) EXPECT_EQ(got[k], uint8_t((9 - k) ^ k)) << k;
    serialread(0, 4, got);
    serialtestfill(0, 2000); // capped at the ring
    int32_t start = 0, count = 0;
    serialstate(0, &start, &count, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(count, SERIAL_RING);
    uint8_t first;
    serialpeek(0, 1, &first);
    // The same rule with the ring full and its start moved by the read: from start 4 the first
    // byte is 511 ^ 4 = 507, kept as 251 in eight bits.
    EXPECT_EQ(first, uint8_t(511 ^ start));
}

TEST_F(SerialTest, PurgeInDropsWhatArrivedBefore) {
    PLATSERIAL *end = pairport(0, "purge");
    plat_serialwrite(end, "stale", 5);
    // The tick brings the stale bytes into the ring first, so the purge has something to drop.
    ticks(1);
    EXPECT_EQ(serialincount(0), 5);
    serialpurgein(0);
    EXPECT_EQ(serialincount(0), 0);
    plat_serialwrite(end, "new", 3);
    ticks(1);
    EXPECT_EQ(take(0), "new");
}

// No ticks run between the steps: a change of DTR at one end shows as carrier at the other without
// waiting for a round of the serial thread.
TEST_F(SerialTest, CarrierFollowsTheOtherEndsDtr) {
    PLATSERIAL *end = pairport(0, "dtr");
    EXPECT_EQ(serialcarrier(0), 1);
    EXPECT_EQ(plat_serialcarrier(end), 1);
    serialdropdtr(0);
    EXPECT_EQ(plat_serialcarrier(end), 0);
    serialraisedtr(0);
    EXPECT_EQ(plat_serialcarrier(end), 1);
    plat_serialdtr(end, 0);
    EXPECT_EQ(serialcarrier(0), 0);
    plat_serialdtr(end, 1);
    EXPECT_EQ(serialcarrier(0), 1);
    serialclose(0);
    EXPECT_EQ(plat_serialcarrier(end), 0);
    EXPECT_EQ(serialcarrier(0), 0); // a closed port
}

// Each fault of a direction, on 400 bytes sent at once.
TEST_F(SerialTest, LineFaults) {
    struct Case {
        const char *faults; // seed,loss,biterror,burst,burstlength,delayms,bytesperslot,cut
        int minbytes, maxbytes; // what arrives within 20 ticks
        bool same;              // the bytes that arrive are the bytes sent
    };
    // Loss 1000 drops everything, so 100 should cost about 40 of the 400 bytes, and the bounds
    // leave slack around 360. Bit errors change bytes but not their number, while bursts may do
    // both.
    const Case cases[] = {
        {"1", 400, 400, true},
        {"2,100", 300, 380, false},
        {"3,0,100", 400, 400, false},
        {"4,0,0,10,20", 100, 380, false},
        {"5,0,0,0,0,0,0,1", 0, 0, true},
        {"6,1000", 0, 0, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faults);
        // A fresh name for each case keeps the faults of one line off the next. The increment also
        // makes the salt below run from 1.
        const std::string name = "faults" + std::to_string(n++);
        PLATSERIALFAULTS f{};
        ASSERT_TRUE(plat_serialparsefaults(c.faults, &f));
        // The second argument picks the sending side: 1 is the far end writing to the port, 0 the
        // port writing out, as in the delay test.
        plat_serialfaults(name.c_str(), 1, &f);
        PLATSERIAL *end = pairport(0, name);
        const std::string sent = pattern(400, n);
        plat_serialwrite(end, sent.data(), 400);
        ticks(20);
        const std::string got = take(0);
        EXPECT_GE(int(got.size()), c.minbytes);
        EXPECT_LE(int(got.size()), c.maxbytes);
        // Where nothing arrives this compares two empty strings, so the byte limits above carry
        // those cases.
        if (c.same) EXPECT_EQ(got, sent.substr(0, got.size()));
        else EXPECT_NE(got, sent);
        EXPECT_EQ(serialcarrier(0), f.cut ? 0 : 1);
        serialclose(0);
    }
    PLATSERIALFAULTS f{};
    EXPECT_FALSE(plat_serialparsefaults("", &f));
    // One bad field, not a number or negative, fails the whole string even though the seed before
    // it parses.
    EXPECT_FALSE(plat_serialparsefaults("1,x", &f));
    EXPECT_FALSE(plat_serialparsefaults("1,-5", &f));
}

TEST_F(SerialTest, DelayAndRateFollowTheClock) {
    PLATSERIALFAULTS f{};
    ASSERT_TRUE(plat_serialparsefaults("9,0,0,0,0,50,3", &f)); // 50 ms late, 3 bytes a slot
    plat_serialfaults("slow", 0, &f);
    PLATSERIAL *end = pairport(0, "slow");
    ASSERT_EQ(serialwrite(0, 12, "abcdefghijkl"), 12);
    ticks(1);
    // At 3 bytes a slot the 12 bytes need several slots, so some must still be queued after one
    // tick.
    EXPECT_GE(serialoutcount(0), 3); // the wire takes about a slot's worth at a time
    std::string got;
    // Each pass reads before it ticks, so the last look comes 4 ticks after the write. The next
    // loop looks after ticks 6, 7 and 8, when some but not all of the bytes are through.
    for (int t = 0; t < 4; t++) {
        got += readall(end);
        ticks(1);
    }
    EXPECT_EQ(got, "");
    for (int t = 0; t < 3; t++) {
        ticks(1);
        got += readall(end);
    }
    EXPECT_GE(got.size(), 3u);
    EXPECT_LT(got.size(), 12u);
    ticks(6);
    got += readall(end);
    EXPECT_EQ(got, "abcdefghijkl");
    EXPECT_EQ(serialoutcount(0), 0);
}

TEST_F(SerialTest, PortsWithoutADevice) {
    EXPECT_EQ(serialopen(4), 0); // nothing mapped (no UART known in a test machine either)
    EXPECT_EQ(serialvalid(4), 0);
    mapport(5, "/nonexistent/tty");
    EXPECT_EQ(serialopen(5), 0);
    EXPECT_EQ(serialvalid(5), 0);
    mapport(6, "/dev/null"); // not a terminal
    EXPECT_EQ(serialopen(6), 0);
    EXPECT_EQ(serialvalid(16), 0);
    EXPECT_EQ(serialvalid(-1), 0);
    char buf[4];
    EXPECT_EQ(serialread(5, 4, buf), 0);
    EXPECT_EQ(serialwrite(5, 4, "abcd"), 0);
    EXPECT_EQ(serialroom(5), 0);
    EXPECT_EQ(serialopen(16), 0); // reported (reports are off in tests), not opened
    // One virtual end may be open once.
    mapport(0, "virtual:once");
    mapport(1, "virtual:once");
    mapport(2, "virtual:once");
    // The two ports mapped to one name take the two ends of its line, which leaves none for the
    // third.
    EXPECT_EQ(serialopen(0), 1);
    EXPECT_EQ(serialopen(1), 1);
    EXPECT_EQ(serialopen(2), 0);
}

TEST_F(SerialTest, TheThreadRunsWhileAPortIsOpen) {
    // The count of starts runs on across tests, so only its growth is checked. Opening a second
    // port adds no start; reopening after the last close does.
    const int before = serialthreadstarts();
    EXPECT_EQ(serialthreadrunning(), 0);
    pairport(0, "life");
    mapport(1, "virtual:life2");
    ASSERT_EQ(serialopen(1), 1);
    EXPECT_EQ(serialthreadrunning(), 1);
    EXPECT_EQ(serialthreadstarts(), before + 1);
    serialclose(0);
    EXPECT_EQ(serialthreadrunning(), 1);
    serialclose(1);
    EXPECT_EQ(serialthreadrunning(), 0);
    ASSERT_EQ(serialopen(1), 1);
    EXPECT_EQ(serialthreadrunning(), 1);
    EXPECT_EQ(serialthreadstarts(), before + 2);
    // With -1 the module picks the port itself: 15, the highest, although port 0 is free again
    // too.
    EXPECT_EQ(serialstart(-1, plat_serialopenpath("virtual:top")), 15);
}

TEST_F(SerialTest, WaitsAreBounded) {
    PLATSERIAL *end = pairport(0, "waits");
    char buf[SERIAL_RING + 1];
    const uint32_t t0 = taskclock.load();
    EXPECT_EQ(waitserialin(0, 4, buf, 10), 0);
    EXPECT_GE(taskclock.load() - t0, 10u);
    plat_serialwrite(end, "ab", 2);
    EXPECT_EQ(waitserialin(0, 4, buf, 10), 2); // what came, once the time is up
    plat_serialwrite(end, "cdef", 4);
    const uint32_t t1 = taskclock.load();
    EXPECT_EQ(waitserialin(0, 4, buf, 100), 4);
    EXPECT_LE(taskclock.load() - t1, 2u);
    // More than the ring holds could never be waiting at once, so both calls refuse it;
    // serialreadwait has no time limit and would otherwise not return.
    EXPECT_EQ(waitserialin(0, SERIAL_RING + 1, buf, 1), 0);
    EXPECT_EQ(serialreadwait(0, SERIAL_RING + 1, buf), 0);
    plat_serialwrite(end, "xyz", 3);
    EXPECT_EQ(serialreadwait(0, 3, buf), 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
}

TEST_F(SerialTest, PtySpeedAndHangUp) {
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. grantpt and unlockpt
    // must come before the other side is opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string path = ptsname(master);
    const int watch = open(path.c_str(), O_RDWR | O_NOCTTY); // reads the settings back
    ASSERT_GE(watch, 0);
    mapport(2, path);
    ASSERT_EQ(serialopen(2), 1);
    termios t;
    // The speed may be a short code or a plain rate: 9 sets 9600 baud here, and 38400 below is
    // taken as it stands.
    EXPECT_EQ(serialset(2, 9, 0, 0, 3), 1);
    ASSERT_EQ(tcgetattr(watch, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
    EXPECT_EQ(serialset(2, 38400, 3, 1, 2), 1);
    ASSERT_EQ(tcgetattr(watch, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
    EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB)); // a pty keeps 8 bits and no parity
    EXPECT_EQ(serialset(2, 14400, 0, 0, 3), 1);      // a rate with no classic code
    EXPECT_EQ(plat_serialfdspeed(watch), 14400);
    close(watch);

    EXPECT_EQ(serialcarrier(2), 1);
    ASSERT_EQ(serialwrite(2, 3, "out"), 3);
    char buf[8] = {};
    // The pty runs in real time, not on the manual clock, so a read that brings nothing is tried
    // again after 1 ms, up to 200 times.
    for (int i = 0; i < 200 && read(master, buf, 3) <= 0; i++) usleep(1000);
    EXPECT_STREQ(buf, "out");
    ASSERT_EQ(write(master, "in!", 3), 3);
    EXPECT_EQ(waitserialin(2, 3, buf, 100), 3);
    EXPECT_EQ(std::string(buf, 3), "in!");
    // The far end hangs up: no carrier, no more I/O, until the port is closed.
    close(master);
    // Starts at 1 so that the loop runs at least one tick; the state turns 0 once the serial
    // thread has noticed the hang-up.
    int32_t readpending = 1;
    for (int i = 0; i < 100 && readpending; i++) {
        ticks(1);
        serialstate(2, nullptr, nullptr, &readpending, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(readpending, 0);
    EXPECT_EQ(serialcarrier(2), 0);
    // A dead line leaves the port open: its owner still has to close it.
    EXPECT_EQ(serialvalid(2), 1);
    EXPECT_EQ(serialreadwait(2, 3, buf), 0); // a wait for what will never come ends
    serialclose(2);
    EXPECT_EQ(serialvalid(2), 0);
}

} // namespace
