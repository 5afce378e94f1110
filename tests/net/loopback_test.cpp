// The in-process link: its rings, refusals, blocks, broken flag and close, and the faults
// it puts on packets, all on the manual clock.
#include "loopback.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class Loopback : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        timermanual(1);
        inittimer(100);
    }
    void SetUp() override {
        pair = LINK_LoopbackCreate(0);
        a = LINK_LoopbackEnd(pair, 0);
        b = LINK_LoopbackEnd(pair, 1);
    }
    void TearDown() override { LINK_LoopbackDestroy(pair); }
    static void beats(int n) {
        for (int i = 0; i < n; i++) tickpause();
    }
    LINK_Loopback *pair = nullptr;
    LINK_Endpoint *a = nullptr, *b = nullptr;
};

TEST_F(Loopback, PacketsArriveOnTheNextBeatInOrderAndWhole) {
    EXPECT_EQ(LINK_EndSendData(a, "one", 3), 3);
    EXPECT_EQ(LINK_EndSendData(a, "three", 5), 5);
    EXPECT_EQ(LINK_EndSendInputFrames(a, "12345678", 8), 8);
    char buf[8] = {};
    EXPECT_EQ(LINK_EndReceiveData(b, buf, 8), 0); // still on the way
    beats(1);
    EXPECT_EQ(LINK_EndPeekData(b, buf, 2), 2); // a peek takes at most the buffer, leaves it
    EXPECT_EQ(LINK_EndReceiveData(b, buf, 8), 3);
    EXPECT_EQ(std::memcmp(buf, "one", 3), 0);
    EXPECT_EQ(LINK_EndDiscardData(b), 1);
    EXPECT_EQ(LINK_EndDiscardData(b), 0);
    EXPECT_EQ(LINK_EndReceiveInputFrames(b, buf, 8), 8);
    EXPECT_EQ(LINK_EndReceiveInputFrames(b, buf, 8), 0);
    // Lengths the packet cannot carry.
    std::vector<uint8_t> big(127);
    EXPECT_EQ(LINK_EndSendData(a, big.data(), 127), 0);
    EXPECT_EQ(LINK_EndSendInputFrames(a, big.data(), 127), 0);
    EXPECT_EQ(LINK_EndSendData(a, big.data(), 126), 126);
}

TEST_F(Loopback, FullRingsRefuseAndDataSendsRetry) {
    // The input ring takes 16 packets; the 17th is refused and not retried.
    for (int i = 0; i < 16; i++) EXPECT_EQ(LINK_EndSendInputFrames(a, "12345678", 8), 8) << i;
    EXPECT_EQ(LINK_EndSendInputFrames(a, "12345678", 8), 0);
    // The data ring takes 64; a further send waits 5 beats a refusal, 400 refusals at most.
    for (int i = 0; i < 64; i++) ASSERT_EQ(LINK_EndSendData(a, "x", 1), 1) << i;
    const uint32_t start = readticks();
    EXPECT_EQ(LINK_EndSendData(a, "x", 1), 0);
    EXPECT_EQ(ticksince(start), 5u * 399u);
    EXPECT_EQ(LINK_LoopbackCountsTo(pair, 1).refused, 401);
    // Refusals set as a fault: the send goes through once they are used up.
    char buf[4];
    while (LINK_EndReceiveData(b, buf, 4) > 0) {
    }
    LINK_Faults f;
    f.refuseSends = 3;
    LINK_LoopbackSetFaults(pair, 1, f);
    const uint32_t again = readticks();
    EXPECT_EQ(LINK_EndSendData(a, "y", 1), 1);
    EXPECT_EQ(ticksince(again), 15u);
}

TEST_F(Loopback, BlocksTravelInPiecesAndTimeOut) {
    std::vector<uint8_t> block(1000), got(1000);
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 7);
    LINK_EndSendBlock(a, block.data(), int(block.size()));
    LINK_EndReceiveBlock(b, got.data(), int(got.size()));
    EXPECT_EQ(LINK_EndIsBroken(b), 0);
    EXPECT_EQ(got, block);
    // Nothing comes: the receiver gives up after 60 seconds and marks its link failed.
    const uint32_t start = readticks();
    LINK_EndReceiveBlock(b, got.data(), 10);
    EXPECT_EQ(LINK_EndIsBroken(b), 1);
    EXPECT_GE(ticksince(start), 6000u);
    EXPECT_EQ(LINK_EndReceiveData(b, got.data(), 10), -1);
    EXPECT_EQ(LINK_EndPeekData(b, got.data(), 10), 0);
    EXPECT_EQ(LINK_EndIsBroken(a), 0);
}

TEST_F(Loopback, CloseAndSilenceBreakThePeer) {
    LINK_EndClose(a);
    EXPECT_EQ(LINK_EndIsBroken(b), 1);
    EXPECT_EQ(LINK_EndIsBroken(a), 0);
    EXPECT_EQ(LINK_EndSendData(a, "x", 1), -1);
    EXPECT_EQ(LINK_EndSendInputFrames(b, "x", 1), -1);
    EXPECT_EQ(LINK_EndDiscardData(a), -1);

    LINK_Loopback *quiet = LINK_LoopbackCreate(50);
    LINK_Endpoint *q0 = LINK_LoopbackEnd(quiet, 0), *q1 = LINK_LoopbackEnd(quiet, 1);
    // Both keep talking and reading.
    auto talk = [&] {
        LINK_EndSendData(q0, "k", 1);
        LINK_EndSendData(q1, "k", 1);
        beats(1);
        LINK_EndDiscardData(q0);
        LINK_EndDiscardData(q1);
    };
    for (int i = 0; i < 40; i++) talk();
    EXPECT_EQ(LINK_EndIsBroken(q0) + LINK_EndIsBroken(q1), 0);
    LINK_Faults silent;
    silent.silentFrom = readticks();
    silent.silentUntil = 0xFFFFFFFFu;
    LINK_LoopbackSetFaults(quiet, 1, silent);
    for (int i = 0; i < 60; i++) talk();
    EXPECT_EQ(LINK_EndIsBroken(q1), 1); // it heard nothing for 50 beats
    EXPECT_EQ(LINK_EndIsBroken(q0), 0);
    LINK_LoopbackDestroy(quiet);
}

TEST_F(Loopback, FaultsFollowTheirSeed) {
    LINK_Faults f;
    f.seed = 99;
    f.duplicatePercent = 20;
    f.lossPercent = 20;
    f.redeliverBeats = 0;
    f.shortPercent = 10;
    f.reorderWindow = 4;
    auto run = [&] {
        LINK_Loopback *p = LINK_LoopbackCreate(0);
        LINK_LoopbackSetFaults(p, 1, f);
        std::vector<std::vector<uint8_t>> got;
        for (int i = 0; i < 200; i++) {
            const uint8_t packet[4] = {uint8_t(i), 1, 2, 3};
            LINK_EndSendData(LINK_LoopbackEnd(p, 0), packet, 4);
            beats(1);
            uint8_t buf[8];
            for (int n; (n = LINK_EndReceiveData(LINK_LoopbackEnd(p, 1), buf, 8)) > 0;)
                got.emplace_back(buf, buf + n);
        }
        beats(10); // the last copies and reordered packets
        uint8_t buf[8];
        for (int n; (n = LINK_EndReceiveData(LINK_LoopbackEnd(p, 1), buf, 8)) > 0;)
            got.emplace_back(buf, buf + n);
        const LINK_LoopbackCounts c = LINK_LoopbackCountsTo(p, 1);
        LINK_LoopbackDestroy(p);
        EXPECT_GT(c.lost, 0);
        EXPECT_GT(c.duplicated, 0);
        EXPECT_GT(c.shortened, 0);
        EXPECT_EQ(got.size(), size_t(200 - c.lost + c.duplicated));
        return got;
    };
    const auto first = run();
    EXPECT_EQ(run(), first);
    bool reordered = false;
    for (size_t i = 1; i < first.size(); i++) reordered |= first[i][0] < first[i - 1][0];
    EXPECT_TRUE(reordered);
}

} // namespace
