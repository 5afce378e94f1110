// The serial thread on the real clock with callers on other threads: two ports joined by a
// virtual pair carry a stream both ways while a third thread watches their state, and a
// read waiting on a port ends when the port closes.
#include "platserial.h"
#include "serial.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

class SerialThreadTest : public testing::Test {
  protected:
    void SetUp() override {
        initthreads();
        inittimer(100);
        setenv("QV_COM1", "virtual:mt", 1);
        setenv("QV_COM2", "virtual:mt", 1);
    }
    void TearDown() override {
        closeallserial();
        plat_serialvirtualreset();
        killtimer();
    }
};

// Sends n bytes of a counting pattern from one port and checks them arriving at the other.
void stream(int from, int to, int n, std::atomic<int> &errors) {
    std::thread sender([&] {
        uint8_t block[97];
        for (int sent = 0; sent < n;) {
            const int len = std::min(n - sent, int(sizeof block));
            for (int i = 0; i < len; i++) block[i] = uint8_t(sent + i);
            if (serialwrite(from, len, block) == len) sent += len;
            else threadsleep(1);
        }
    });
    uint8_t got[SERIAL_RING];
    for (int received = 0; received < n;) {
        const int k = waitserialin(to, 1 + received % 200, got, 5);
        for (int i = 0; i < k; i++)
            if (got[i] != uint8_t(received + i)) errors++;
        received += k;
    }
    sender.join();
}

TEST_F(SerialThreadTest, StreamsBothWaysWhileWatched) {
    ASSERT_EQ(serialopen(0), 1);
    ASSERT_EQ(serialopen(1), 1);
    std::atomic<int> errors{0};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load()) {
            int32_t v[6];
            serialstate(0, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            EXPECT_LE(v[1], SERIAL_RING);
            EXPECT_LE(v[4], SERIAL_RING);
            EXPECT_EQ(serialcarrier(1), 1);
            threadsleep(1);
        }
    });
    std::thread back([&] { stream(1, 0, 20000, errors); });
    stream(0, 1, 20000, errors);
    back.join();
    done.store(true);
    watcher.join();
    EXPECT_EQ(errors.load(), 0);
}

TEST_F(SerialThreadTest, CloseEndsAWaitingRead) {
    ASSERT_EQ(serialopen(0), 1);
    std::atomic<int> result{-1};
    std::thread reader([&] {
        char buf[16];
        result.store(serialreadwait(0, 16, buf));
    });
    threadsleep(30);
    EXPECT_EQ(result.load(), -1);
    serialclose(0);
    reader.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(serialthreadrunning(), 0);
}

} // namespace
