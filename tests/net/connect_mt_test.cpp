// The pump on the real secondary timer thread while the main thread opens and closes
// connections: no connection is processed once its close has freed its buffer.
#include "connect.h"
#include "fatal.h"
#include "mem.h"
#include "platclock.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> processed{0};

// A layer whose buffer comes from the C++ heap, so that a late visit shows as a use
// after free, and whose process step touches it.
int heapopen(PKTCONN *conn, const PKTTRANSPORT *, int, int) {
    if (!conn) return 64;
    conn->buffer = new int[16]();
    conn->activity.store(1000);
    pktlistactive(conn);
    return 1;
}
int heapsend(PKTCONN *, const void *, int) { return 1; }
int heapprocess(PKTCONN *conn) {
    int *words = static_cast<int *>(conn->buffer);
    for (int i = 0; i < 16; i++) words[i]++;
    processed.fetch_add(1);
    return 1;
}
int heapclose(PKTCONN *conn) {
    const bool listed = pktunlistactive(conn) | pktunlistclosed(conn);
    delete[] static_cast<int *>(conn->buffer);
    conn->buffer = nullptr;
    conn->activity.store(0);
    return listed ? 1 : 0;
}
const PKTLAYER heaplayer = {9, heapopen, heapsend, heapprocess, heapclose};

TEST(ConnectionThreads, CloseWhileThePumpWalks) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(1000);
    PKTCONN conns[6] = {};
    for (int round = 0; round < 200; round++) {
        for (PKTCONN &c : conns) ASSERT_EQ(openconnection(&c, &heaplayer, nullptr, 10, 7), 1);
        threadsleep(round % 3);
        // Close in an order the walk does not follow.
        for (int i : {3, 0, 5, 1, 4, 2}) EXPECT_EQ(closeconnection(&conns[i]), 1);
    }
    EXPECT_GT(processed.load(), 0);
    EXPECT_EQ(connectioncount.load(), 0);
    EXPECT_EQ(pumprunning(), 0);
    restorepacketlayer();
    killtimer();
    fatalreports.store(1);
}

} // namespace
