// The async loader on the manual clock: requests served in order, failures, collection,
// callbacks through the system-task pump, the stream top-up before reads, cancelling.
#include "async.h"
#include "fatal.h"
#include "iocoord.h"
#include "mem.h"
#include "systask.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using qvtest::TempDir;
using qvtest::writefile;

namespace {

// The low byte of i * 11 repeats every 256 bytes, so i >> 7 is added to make later stretches
// differ: with seed 1, byte 128 is 166 instead of 165. Data read from a wrong offset then rarely
// compares equal.
std::string bytes(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; i++)
        s[i] = static_cast<char>((seed * 37 + i * 11 + (i >> 7)) & 0xFF);
    return s;
}

// Takes the length from the heap, so comparing the result with a file's contents checks the
// block's size as well.
std::string blockbytes(const void *block) {
    return std::string(static_cast<const char *>(block), static_cast<size_t>(memblocksize(block)));
}

// What the callbacks saw: the request id, the block they collected, the thread.
struct Called {
    uint32_t id;
    std::string data;
    // Kept apart from data, which is an empty string both for a failed load and for an empty
    // block.
    bool collected;
    bool mainthread;
};
std::vector<Called> called;

// Collects inside the callback. The bytes are copied out before the block is released, and the
// release is needed for the heap comparison in TearDown.
void collect(uint32_t id) {
    void *block = getasyncreadblock(id);
    called.push_back(
        {id, block ? blockbytes(block) : "", block != nullptr, ismainthread(nullptr) == 1});
    if (block) releasememadr(block);
}

// A top-up function that holds the loader until the test lets it go: the read that asked
// for it is then in progress.
std::atomic<int> topups{0};
// This and topupmainthread are stored before topups is incremented, so a test that has seen topups
// reach 1 can read both.
std::atomic<int32_t> lastestimate{0};
std::atomic<int> topupmainthread{-1};
std::atomic<int> letgo{0};

// Runs on the thread that does the reading and keeps it there. The loader and its current request
// are loaded afresh each round, because the main thread may cancel or stop while this waits.
void holdingtopup(int32_t estimate) {
    lastestimate.store(estimate);
    topupmainthread.store(ismainthread(nullptr));
    topups.fetch_add(1);
    for (;;) {
        ASYNCREADER *r = asyncreader.load();
        ASYNCREQUEST *q = r ? r->current.load() : nullptr;
        // There is a way out for each test: letgo for a normal finish, stop for delasync, and
        // ASYNC_FAILED for cancelling the current request. The last two matter because those tests
        // cancel or stop while letgo is still 0.
        if (letgo.load() || !r || r->stop.load() || (q && q->kind.load() == ASYNC_FAILED)) break;
        threadsleep(1);
    }
    // Reached from every exit of the loop, since the read goes on only after this answer.
    signaltopup();
}

// Waits in real time (the loader thread does not need ticks) for the condition: five
// thousand rounds and thirty seconds at most, a bound that only ends a wait for what never
// comes (a loaded machine gives the loader its turns late).
template <typename Pred> bool eventually(Pred pred) {
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The wait gives up only when both bounds are spent: if 5000 rounds are done after ten
    // seconds, it still goes on until thirty.
    for (int i = 0; i < 5000 || std::chrono::steady_clock::now() < giveup; i++) {
        if (pred()) return true;
        threadsleep(1);
    }
    // One more look, as the condition may have come true during the last sleep.
    return pred();
}

// Pumps tick by tick, giving the loader real time too, until the condition holds.
template <typename Pred> bool pumpuntil(Pred pred) {
    for (int i = 0; i < 5000; i++) {
        if (pred()) return true;
        // The tick runs the callbacks on this thread; the sleep after it gives the loader real
        // time, which the manual clock does not.
        waitticks(1);
        threadsleep(1);
    }
    return pred();
}

// Gives each test two files of known contents and a running loader, and checks afterwards that the
// loader and the test returned all their heap memory.
class AsyncLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        // Death tests run while the loader thread exists. This style starts the test program anew
        // for the child instead of carrying on from a fork of a threaded process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        timermanual(1);
        inittimer(100);
        called.clear();
        topups.store(0);
        letgo.store(0);
        writefile(dir / "small.dat", small);
        writefile(dir / "large.dat", large);
        // Measured before initasync, so that TearDown's comparison also covers what the loader
        // itself allocates.
        freebefore = maxfreemem();
        initasync(4);
    }
    // Releases a waiting hook first, then stops the loader, and only then removes the hook, when
    // no read can be using it. One test has already called delasync by now, so a second call must
    // be harmless.
    void TearDown() override {
        letgo.store(1);
        delasync();
        settopuphook(nullptr);
        EXPECT_EQ(maxfreemem(), freebefore) << "every block went back to the heap";
        killtimer();
    }
    std::string p(const std::string &name) const { return (dir / name).string(); }
    TempDir dir;
    // The tests count on these sizes, and the seeds differ so that one file cannot pass for the
    // other.
    const std::string small = bytes(1000, 1), large = bytes(20000, 2);
    int32_t freebefore = 0;
};

} // namespace

TEST_F(AsyncLoader, RequestsAreServedInOrderAndCalledBackThroughThePump) {
    const uint32_t a = asyncloadfile(p("small.dat").c_str(), 0, collect);
    const uint32_t b = asyncloadfile(p("large.dat").c_str(), 0, collect);
    // A missing file is still accepted as a request; its failure shows only in the callback, in
    // its turn after the two good loads.
    const uint32_t c = asyncloadfile(p("missing.dat").c_str(), 0, collect);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    ASSERT_TRUE(pumpuntil([] { return called.size() == 3; }));
    EXPECT_EQ(called[0].id, a);
    EXPECT_EQ(called[1].id, b);
    EXPECT_EQ(called[2].id, c);
    EXPECT_EQ(called[0].data, small);
    EXPECT_EQ(called[1].data, large);
    EXPECT_FALSE(called[2].collected) << "a failed load has no block";
    for (const Called &k : called) EXPECT_TRUE(k.mainthread);
    EXPECT_EQ(getasyncreadstatus(c), 0) << "the failed request is free again";
}

TEST_F(AsyncLoader, CallbackComesWithinFourTicksOfTheEnd) {
    const uint32_t id = asyncloadfile(p("small.dat").c_str(), 0, collect);
    // Nothing is pumped meanwhile: the finished request waits on the callback queue.
    ASSERT_TRUE(eventually([] { return qlength(&asyncreader.load()->callbackq) == 1; }));
    // eventually sleeps without ticking, so the callback cannot have run yet although the request
    // is finished.
    EXPECT_TRUE(called.empty());
    int ticks = 0;
    // The bound of 10 lies above the allowed 4, so a late callback fails the check below and a
    // lost one does not hang the test.
    while (called.empty() && ticks < 10) {
        waitticks(1);
        ticks++;
    }
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].id, id);
    EXPECT_LE(ticks, 4);
}

TEST_F(AsyncLoader, PolledBlocksAreCollectedOnce) {
    const uint32_t id = asyncloadfilenocb(p("large.dat").c_str(), 0);
    void *block = nullptr;
    // The poll that succeeds also collects the request, so its result must be kept: asking again
    // gives null, as checked below.
    ASSERT_TRUE(eventually([&] { return (block = getasyncreadblock(id)) != nullptr; }));
    EXPECT_EQ(blockbytes(block), large);
    EXPECT_STREQ(memblockname(block), p("large.dat").c_str());
    releasememadr(block);
    EXPECT_EQ(getasyncreadblock(id), nullptr);
    EXPECT_EQ(getasyncreadstatus(id), 0);

    const uint32_t missing = asyncloadfilenocb(p("missing.dat").c_str(), 0);
    int status = 0;
    // 0 means no result yet, and also a request already collected. The first other value is
    // therefore stored as it is read.
    ASSERT_TRUE(eventually([&] { return (status = getasyncreadstatus(missing)) != 0; }));
    EXPECT_EQ(status, -1);
    EXPECT_EQ(getasyncreadblock(missing), nullptr);

    // A status collects the request and frees its block.
    const uint32_t plain = asyncloadfilenocb(p("small.dat").c_str(), 0);
    ASSERT_TRUE(eventually([&] { return (status = getasyncreadstatus(plain)) != 0; }));
    EXPECT_EQ(status, 1);
}

TEST_F(AsyncLoader, LoadsToAnAddressKeepToItsCapacity) {
    // The file fills 1000 bytes; the other 200 keep their 0xEE and show any write past its end.
    std::vector<char> buffer(1200, '\xEE');
    const struct {
        int32_t capacity;
        // The file has 1000 bytes: an exact fit and a larger buffer succeed, while 999 is refused
        // as a whole, not cut short.
        int status;
    } cases[] = {{1000, 1}, {1200, 1}, {999, -1}};
    for (const auto &k : cases) {
        // Filled again for each case, or the data of an earlier load could hide a load that wrote
        // nothing.
        std::fill(buffer.begin(), buffer.end(), '\xEE');
        const uint32_t id = asyncloadfileadrnocb(p("small.dat").c_str(), buffer.data(), k.capacity);
        int status = 0;
        ASSERT_TRUE(eventually([&] { return (status = getasyncreadstatus(id)) != 0; }));
        EXPECT_EQ(status, k.status) << k.capacity;
        const std::string got(buffer.data(), 1000);
        EXPECT_EQ(got == small, k.status == 1) << k.capacity;
        EXPECT_EQ(buffer[1000], '\xEE') << "nothing beyond the file";
        if (k.status < 0) {
            EXPECT_EQ(got, std::string(1000, '\xEE')) << "a refused load writes nothing";
        }
    }
    // The block of a load to an address is that address.
    const uint32_t id = asyncloadfileadrnocb(p("small.dat").c_str(), buffer.data(), 1200);
    void *block = nullptr;
    ASSERT_TRUE(eventually([&] { return (block = getasyncreadblock(id)) != nullptr; }));
    // The block is the vector's own memory, so it must not go to releasememadr.
    EXPECT_EQ(block, buffer.data());
}

TEST_F(AsyncLoader, SegmentsOfTheSetFile) {
    std::vector<char> buffer(300, '\0');
    // Uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which a lambda returning int
    // does not allow.
    const auto loaded = [&](uint32_t id) {
        int status = 0;
        EXPECT_TRUE(eventually([&] { return (status = getasyncreadstatus(id)) != 0; }));
        return status;
    };
    EXPECT_EQ(loaded(asyncloadsegmentnocb(0, buffer.data(), 10)), -1) << "no segment file yet";
    ASSERT_NE(setasyncfile(p("large.dat").c_str()), 0u);
    EXPECT_EQ(loaded(asyncloadsegmentnocb(100, buffer.data(), 300)), 1);
    EXPECT_EQ(std::string(buffer.data(), 300), large.substr(100, 300));
    EXPECT_EQ(loaded(asyncloadsegment0nocb(buffer.data(), 50)), 1);
    EXPECT_EQ(std::string(buffer.data(), 50), large.substr(0, 50));
    // 19900 + 101 = 20001, one byte more than the file holds.
    EXPECT_EQ(loaded(asyncloadsegmentnocb(19900, buffer.data(), 101)), -1)
        << "past the end of the file";
    EXPECT_EQ(loaded(asyncloadsegmentnocb(-1, buffer.data(), 10)), -1);
    setasyncfile(nullptr);
    EXPECT_EQ(loaded(asyncloadsegmentnocb(0, buffer.data(), 10)), -1)
        << "the segment file is closed";
}

TEST_F(AsyncLoader, EveryReadAsksForATopUpFirst) {
    settopuphook(holdingtopup);
    const uint32_t id = asyncloadfilenocb(p("large.dat").c_str(), 0);
    ASSERT_TRUE(eventually([] { return topups.load() == 1; }));
    // Integer division: 20000 / 270 is 74, so the estimate is 1074.
    EXPECT_EQ(lastestimate.load(), 20000 / 270 + 1000);
    // 0 shows that the hook is called on the loader's thread, not on the main one.
    EXPECT_EQ(topupmainthread.load(), 0);
    EXPECT_EQ(getasyncreadblock(id), nullptr) << "the read waits for the answer";
    letgo.store(1);
    void *block = nullptr;
    ASSERT_TRUE(eventually([&] { return (block = getasyncreadblock(id)) != nullptr; }));
    releasememadr(block);
}

TEST_F(AsyncLoader, CancellingPendingAndCurrentRequests) {
    settopuphook(holdingtopup);
    const uint32_t current = asyncloadfile(p("large.dat").c_str(), 0, collect);
    ASSERT_TRUE(eventually([] { return topups.load() == 1; })); // its read is under way
    const uint32_t pending = asyncloadfile(p("small.dat").c_str(), 0, collect);
    // Cancelled while the current read is still held. In the other order the thread could take
    // this request up and ask for a second top-up.
    cancelasyncload(pending);
    cancelasyncload(current); // returns once the thread has let go of it
    EXPECT_EQ(asyncreader.load()->current.load(), nullptr);
    // Twelve ticks are three times the four within which a callback is due.
    for (int i = 0; i < 12; i++) waitticks(1);
    EXPECT_TRUE(called.empty()) << "cancelled requests are not reported";
    EXPECT_EQ(getasyncreadstatus(current), 0);
    EXPECT_EQ(getasyncreadstatus(pending), 0);
    EXPECT_EQ(topups.load(), 1) << "the pending request was never read";

    // The loader goes on with the next request; a finished one can be cancelled too.
    letgo.store(1);
    const uint32_t next = asyncloadfilenocb(p("small.dat").c_str(), 0);
    // Watches the queue instead of polling the request, because a successful poll would collect it
    // and leave nothing to cancel.
    ASSERT_TRUE(eventually([] { return qlength(&asyncreader.load()->doneq) == 1; }));
    cancelasyncload(next);
    EXPECT_EQ(getasyncreadblock(next), nullptr);
}

TEST_F(AsyncLoader, RunsOutOfRequestsAndStopsMidRead) {
    // Replaces the fixture's loader by one small enough to run out of requests.
    delasync();
    initasync(1); // two requests
    settopuphook(holdingtopup);
    EXPECT_NE(asyncloadfilenocb(p("large.dat").c_str(), 0), 0u);
    ASSERT_TRUE(eventually([] { return topups.load() == 1; }));
    // The first request is held in the hook and this one waits behind it, so both are taken and
    // the third call gets 0.
    EXPECT_NE(asyncloadfilenocb(p("small.dat").c_str(), 0), 0u);
    EXPECT_EQ(asyncloadfilenocb(p("small.dat").c_str(), 0), 0u) << "no free request";
    // Stopping waits for the read in progress and frees its block and the pending one's.
    delasync();
    EXPECT_EQ(asyncreader.load(), nullptr);
    // The pending request was dropped unread. letgo is still 0 here, so it was the stop flag that
    // ended the hook's wait.
    EXPECT_EQ(topups.load(), 1);
    // These calls end the process even with fatalreports at 0, unlike the chunk loads in the next
    // test. The exit happens in a child process, so the test carries on.
    EXPECT_EXIT(getasyncreadblock(1), ::testing::ExitedWithCode(1),
                "getasyncreadblock - MUST CALL initasync FIRST");
    EXPECT_EXIT(asyncloadfilenocb("x", 0), ::testing::ExitedWithCode(1),
                "asyncloadfile - MUST CALL initasync FIRST");
    EXPECT_EXIT(cancelasyncload(1), ::testing::ExitedWithCode(1),
                "cancelasyncload - MUST CALL initasync FIRST");
}

TEST_F(AsyncLoader, ChunkLoadsAreNotOfferedAndQueueNothing) {
    char buffer[16] = {};
    EXPECT_EQ(asyncloadchunk(0, buffer, 16, nullptr), 0u);
    EXPECT_EQ(asyncloadchunknocb(0, buffer, 16), 0u);
    // Nothing was queued: every request is still free.
    ASYNCREADER *r = asyncreader.load();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(qlength(&r->freeq), uint32_t(r->count));
    // With 0 the calls above returned 0; with 1 the same calls print their message and exit.
    fatalreports.store(1);
    EXPECT_EXIT(asyncloadchunk(0, buffer, 16, nullptr), ::testing::ExitedWithCode(1),
                "asyncloadchunk - NOT YET IMPLEMENTED.");
    EXPECT_EXIT(asyncloadchunknocb(0, buffer, 16), ::testing::ExitedWithCode(1),
                "asyncloadchunk - NOT YET IMPLEMENTED.");
    fatalreports.store(0);
}
