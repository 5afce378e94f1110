// The packet event log: recording, the ring, the print switch and the dump.
#include "capture.h"
#include "fatal.h"
#include "mem.h"
#include "platclock.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Each test starts from reset ticks on a hand-driven timer, so the times in its records depend
// only on its own plat_clockadvance calls. The log and the switches are global, which is why
// TearDown has to undo what a test set.
class Capture : public testing::Test {
  protected:
    void SetUp() override {
        initthreads();
        initram();
        fatalreports.store(0);
        timermanual(1);
        inittimer(100);
        resetticks();
    }
    void TearDown() override {
        // Catching stderr keeps the dump's text out of the test output. The dump's result is
        // ignored because it is 0 whenever the test left no log.
        testing::internal::CaptureStderr();
        dumpcapture("con:"); // frees a log a test left
        testing::internal::GetCapturedStderr();
        captureprint.store(0);
        capturemark.store(0);
        killtimer();
        fatalreports.store(1);
    }
    static CAPTURERECORD record(int i) {
        CAPTURERECORD r{};
        // EXPECT is needed here: the ASSERT macros return without a value, which a function
        // returning a record does not allow.
        EXPECT_EQ(capturerecord(i, &r), 1);
        return r;
    }
};

TEST_F(Capture, NoLogStoresNothing) {
    // High levels alone store nothing; a log has to be made first. Both go back to 0 before
    // initcapture is tried with a size of 0.
    packetcapturelevel.store(5);
    netcapturelevel.store(5);
    const uint32_t v = 1;
    EXPECT_EQ(capturepacket("label", &v, "data", 4, 1, 3), 0);
    EXPECT_EQ(capturecount(), 0);
    EXPECT_EQ(dumpcapture("con:"), 0);
    packetcapturelevel.store(0);
    netcapturelevel.store(0);
    EXPECT_EQ(initcapture(0, 0), 0);
}

TEST_F(Capture, LabelAndDataShareTheText) {
    ASSERT_EQ(initcapture(8, 0), 1);
    const std::string sixty(60, 'L');
    const uint8_t data[60] = {1, 2, 3};
    ASSERT_EQ(capturepacket(sixty.c_str(), nullptr, data, 60, 0, 0), 1);
    CAPTURERECORD r = record(0);
    // The label is served first. Sixty characters are cut to the 53 that fit, so no data byte
    // finds room and CAPTURE_DATA stays clear although data was passed.
    EXPECT_EQ(r.datalength, 0);
    EXPECT_EQ(r.flags, CAPTURE_LABEL);
    EXPECT_EQ(std::string(r.text, 53), sixty.substr(0, 53));

    ASSERT_EQ(capturepacket("sent", nullptr, data, 60, 1, 9), 1);
    r = record(1);
    // Of the 53 characters "sent" takes 4, which leaves 49 of the 60 data bytes. The data lies
    // first and the label follows it.
    EXPECT_EQ(r.datalength, 49);
    EXPECT_EQ(r.flags, CAPTURE_LABEL | CAPTURE_DATA | CAPTURE_ATTENTION);
    EXPECT_EQ(r.connection, 9);
    EXPECT_EQ(std::memcmp(r.text, data, 49), 0);
    EXPECT_EQ(std::string(r.text + 49, 4), "sent");

    ASSERT_EQ(capturepacket("rsnd", nullptr, data, 3, 0, 0), 1);
    r = record(2);
    EXPECT_EQ(r.datalength, 3);
    EXPECT_STREQ(r.text + 3, "rsnd");
}

TEST_F(Capture, FullRingKeepsTheNewest) {
    ASSERT_EQ(initcapture(4, 0), 1);
    for (uint32_t i = 0; i < 10; i++) ASSERT_EQ(capturepacket("n", &i, nullptr, 0, 0, 0), 1);
    ASSERT_EQ(capturecount(), 4);
    // Values 0 to 9 went into four places, so 6 to 9 remain, with the oldest at index 0.
    for (int i = 0; i < 4; i++) EXPECT_EQ(record(i).value, static_cast<uint32_t>(6 + i));
    EXPECT_EQ(initcapture(100, 0), 1); // the log exists: kept as it is
    EXPECT_EQ(capturecount(), 4);
}

TEST_F(Capture, DumpMatchesTheGoldenText) {
    ASSERT_EQ(initcapture(16, 0), 1);
    const uint32_t seq = 5, text = 0x41424344, odd = 0x00FF2041;
    const uint8_t frame[] = {0xFE, 0x03, 0x05, 0x00, 0x12, 0x34};
    capturepacket("OpenPktConn", nullptr, nullptr, 0, 0, 1);
    // The three advances put the six records at ticks 0, 0x1F, 0x20, 0x20, 0x120 and 0x120, and
    // the golden text depends on these steps.
    plat_clockadvance(0x1F);
    capturepacket("sent", &seq, frame, 6, 0, 1);
    plat_clockadvance(1);
    capturepacket("grbg", nullptr, nullptr, 0, 1, 0x2A);
    capturepacket("getnetservices", &text, nullptr, 0, 0, 0);
    plat_clockadvance(0x100);
    capturepacket(nullptr, &odd, frame, 2, 1, 0);
    capturepacket("nobuffers", nullptr, frame + 1, 2, 1, 2);

    qvtest::TempDir dir;
    const std::string file = (dir / "netlog.txt").string();
    ASSERT_EQ(dumpcapture(file.c_str()), 1);
    const std::string golden =
        qvtest::readfile(std::string(std::getenv("QV_TEST_DATA")) + "/net/capturedump.txt");
    // Without this check an empty golden text would match an empty dump.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(qvtest::readfile(file), golden);
    // The dump freed the log: nothing is kept until it is made again.
    EXPECT_EQ(capturepacket("late", nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(dumpcapture(file.c_str()), 0);
}

TEST_F(Capture, PrintSwitchShowsEachRecord) {
    ASSERT_EQ(initcapture(4, 0), 1);
    captureprint.store(1);
    capturemark.store('*');
    plat_clockadvance(0x12);
    const uint32_t v = 0xBEEF;
    testing::internal::CaptureStdout();
    capturepacket("rsnd", &v, "abc", 3, 1, 7);
    // The mark is taken per record: '*' follows the time in the first line, and after 0 is stored
    // the second line shows none.
    capturemark.store(0);
    capturepacket("recv", nullptr, nullptr, 0, 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "00000012*[07] ATTN 0000beef                 rsnd    3 bytes\n"
                   "00000012[00]      00000000                 recv    0 bytes\n");
}

} // namespace
