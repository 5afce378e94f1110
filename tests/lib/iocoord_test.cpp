// The stream top-up around file reads on the main thread, and block I/O.
#include "blockio.h"
#include "fatal.h"
#include "fileio.h"
#include "iocoord.h"
#include "loadfile.h"
#include "mem.h"
#include "systask.h"
#include "testutil.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvtest::TempDir;
using qvtest::writefile;

namespace {

// Follows the top-up handshake from request to answer, then reads files by blocks. requesttopup
// passes its estimate to the hooked function, and the request stays open until signaltopup is
// called; toppedup reports that state and waittopupstream waits for it. The hook here logs into
// estimates and answers at once only while answering is set, so a test can leave a request open
// for a system task to finish. The block I/O tests use neither the hook nor the timer.
std::vector<int32_t> estimates;
bool answering = true;

void topup(int32_t estimate) {
    estimates.push_back(estimate);
    if (answering) signaltopup();
}

int answerlater(int, int32_t) {
    signaltopup();
    return 0;
}

class TopUp : public ::testing::Test {
  protected:
    // The timer has to run even for the load tests, because the loaders ask for no top-up without
    // it.
    void SetUp() override {
        initram();
        fatalreports.store(0);
        timermanual(1);
        inittimer(100);
        estimates.clear();
        answering = true;
    }
    // Hook and task point at functions of this file and would otherwise stay installed for later
    // tests, also when an assertion ends a test early.
    void TearDown() override {
        settopuphook(nullptr);
        removesystemtask(answerlater);
        killtimer();
    }
    std::string p(const std::string &name) const { return (dir / name).string(); }
    TempDir dir;
};

} // namespace

TEST_F(TopUp, WithoutAFunctionEveryRequestIsAnsweredAtOnce) {
    requesttopup(100);
    EXPECT_EQ(toppedup(), 1);
    waittopupstream(); // returns at once
}

TEST_F(TopUp, MainThreadWaitPumpsUntilTheAnswer) {
    answering = false;
    settopuphook(topup);
    requesttopup(123);
    EXPECT_EQ(estimates, std::vector<int32_t>{123});
    EXPECT_EQ(toppedup(), 0);
    // Nothing else will answer, so waittopupstream has to run system tasks itself or it would
    // never return. The task is first due after 3 ticks, hence the lower bound on the clock below.
    addsystemtask(answerlater, 0, 3);
    const uint32_t before = taskclock.load();
    waittopupstream();
    EXPECT_EQ(toppedup(), 1);
    EXPECT_GE(taskclock.load() - before, 3u);

    // Removing the function answers a request it can no longer answer.
    removesystemtask(answerlater);
    requesttopup(5);
    EXPECT_EQ(toppedup(), 0);
    settopuphook(nullptr);
    EXPECT_EQ(toppedup(), 1);
    waittopupstream();
}

TEST_F(TopUp, WholeFileLoadsLetTheStreamTopUp) {
    writefile(dir / "f.dat", std::string(27000, 'x'));
    settopuphook(topup);
    void *block = loadfile(p("f.dat").c_str(), 0);
    ASSERT_NE(block, nullptr);
    releasememadr(block);
    // The first request is a fixed 500, the second depends on the size: 27000 / 270 + 1000 = 1100.
    EXPECT_EQ(estimates, (std::vector<int32_t>{500, 27000 / 270 + 1000}));
    estimates.clear();
    std::string buffer(30000, '\0');
    EXPECT_NE(loadfileadr(p("f.dat").c_str(), buffer.data(), 30000), nullptr);
    // Loading to a given address uses other figures: 400 first, then 27000 / 450 + 400 = 460.
    EXPECT_EQ(estimates, (std::vector<int32_t>{400, 27000 / 450 + 400}));
    estimates.clear();
    EXPECT_EQ(loadfile(p("missing.dat").c_str(), 0), nullptr);
    // The first request goes out before the file is known to exist; the one based on size never
    // follows.
    EXPECT_EQ(estimates, std::vector<int32_t>{500});
    // Without the timer nothing is asked.
    estimates.clear();
    killtimer();
    block = loadfile(p("f.dat").c_str(), 0);
    releasememadr(block);
    EXPECT_TRUE(estimates.empty());
}

TEST(BlockIo, WholeBlocksAtThePosition) {
    fatalreports.store(0);
    TempDir dir;
    std::string data(40000, '\0');
    // i * 7 repeats every 256 bytes, so i >> 9 is added to make each 512-byte stretch differ. A
    // read from the wrong block then fails the comparison.
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 + (i >> 9));
    writefile(dir / "b.dat", data);
    // The odd starting values differ from the expected results, so the checks prove that the open
    // call wrote them.
    int32_t handle = -5, offset = -1, size = 0, block = 0;
    ASSERT_EQ(openblockhandle((dir / "b.dat").c_str(), &handle, &offset, &size, &block), 1);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(size, 40000);
    EXPECT_EQ(block, FILE_DEFAULTCHUNK);
    std::string buffer(3 * FILE_DEFAULTCHUNK, '\0');
    EXPECT_EQ(readblockhandlea(handle, buffer.data(), 1), FILE_DEFAULTCHUNK);
    EXPECT_EQ(buffer.substr(0, FILE_DEFAULTCHUNK), data.substr(0, FILE_DEFAULTCHUNK));
    EXPECT_EQ(seekblockhandlea(handle, 30000), 30000);
    // Counts go in as blocks but come back as bytes: 40000 - 30000 = 10000.
    EXPECT_EQ(readblockhandlea(handle, buffer.data(), 2), 10000) << "short at the end of the file";
    EXPECT_EQ(buffer.substr(0, 10000), data.substr(30000));
    // A seek past the end stops at the end and returns the position reached.
    EXPECT_EQ(seekblockhandlea(handle, 50000), 40000);
    EXPECT_EQ(readblockhandlea(handle, buffer.data(), 1), 0);
    EXPECT_EQ(readblockhandlea(handle, buffer.data(), 0x7FFFFFFF), 0) << "a count past 32 bits";
    closeblockhandle(handle);
    EXPECT_EQ(readblockhandlea(handle, buffer.data(), 1), 0) << "closed";

    EXPECT_EQ(openblockhandle((dir / "missing.dat").c_str(), &handle, &offset, &size, &block), 0);
    EXPECT_EQ(handle, 0);
    fatalreports.store(1);
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
    EXPECT_EXIT(openblockhandle((dir / "missing.dat").c_str(), &handle, nullptr, nullptr, nullptr),
                ::testing::ExitedWithCode(1), "openblockhandle - OPEN FAILED ON '");
    fatalreports.store(0);
}

TEST(BlockIo, TheFileBehindABlockHandleIsNotOffered) {
    fatalreports.store(0);
    TempDir dir;
    writefile(dir / "b.dat", "data");
    int32_t handle = 0;
    ASSERT_EQ(openblockhandle((dir / "b.dat").c_str(), &handle, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(blockhandlefile(handle), 0);
    fatalreports.store(1);
    EXPECT_EXIT(blockhandlefile(handle), ::testing::ExitedWithCode(1),
                "blockhandlefile - NOT CURRENTLY SUPPORTED");
    fatalreports.store(0);
    closeblockhandle(handle);
}
