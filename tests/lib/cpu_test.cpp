// Processor detection on made-up processors, and the clock measurement with a time-stamp
// counter that follows the manual clock.
#include "cpu.h"
#include "platclock.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The made-up processor.
struct Fake {
    int cpuid = 1;
    uint32_t maxleaf = 1;
    const char *vendor = "GenuineIntel";
    uint32_t family = 6;
    uint32_t edx = 1u << 23 | 1u << 4; // MMX, TSC
    int cyrix = 0;
    // Lets a test compare the count before and after a call to see whether detection ran again.
    int queries = 0;
};
Fake fake;

// The counter: hz cycles a second of the (manual) clock, or the values of a script.
uint64_t hz = 0;
std::vector<uint64_t> script;
size_t scripted = 0;

int fakehascpuid() { return fake.cpuid; }
// The words stand for EAX, EBX, EDX and ECX in that order, so the vendor name can be copied
// straight through words 1 to 3 and the feature bits go into word 2. The copies read twelve
// characters without looking for a terminator.
void fakecpuidquery(uint32_t out[4], uint32_t leaf) {
    fake.queries++;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (leaf == 0) {
        out[0] = fake.maxleaf;
        std::memcpy(&out[1], fake.vendor, 4);
        std::memcpy(&out[2], fake.vendor + 4, 4);
        std::memcpy(&out[3], fake.vendor + 8, 4);
    } else if (leaf == 1) {
        // The family sits in bits 8 to 11 above a stepping of 3: family 6 gives 0x603, family 15
        // gives 0xF03.
        out[0] = fake.family << 8 | 0x3;
        out[2] = fake.edx;
    }
}
int fakeiscyrix() { return fake.cyrix; }
uint64_t fakecounter() {
    // A script takes precedence over hz and starts again from its first value once it has been
    // read through.
    if (!script.empty()) return script[scripted++ % script.size()];
    // The product needs 128 bits: at 2 GHz, nanoseconds times hz would pass 64 bits after about
    // nine seconds on the clock.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(plat_clock()->now()) * hz /
                                 1000000000u);
}

const CPUQUERY fakequery = {fakehascpuid, fakecpuidquery, fakeiscyrix, fakecounter};

class Processor : public ::testing::Test {
  protected:
    void SetUp() override {
        fake = Fake{};
        script.clear();
        scripted = 0;
        // A value inherited from the caller's environment would override the detected extension.
        unsetenv("ISMMX");
        setcpuquery(&fakequery);
    }
    void TearDown() override {
        setcpuquery(nullptr);
        unsetenv("ISMMX");
        killtimer();
    }
};

std::vector<int32_t> flags() {
    return {cpufamily.load(), cpupentium.load(), cpup6.load(),
            cpummx.load(),    cputsc.load(),     cpucyrix.load()};
}

} // namespace

TEST_F(Processor, DescriptionFromTheIdentification) {
    const struct {
        const char *what;
        Fake cpu;
        std::string vendor;
        std::vector<int32_t> flags; // family, pentium, p6, mmx, tsc, cyrix
    } cases[] = {
        {"family 6",
         {1, 1, "GenuineIntel", 6, 1u << 23 | 1u << 4},
         "GenuineIntel",
         {6, 1, 1, 1, 1, 0}},
        {"family 15 keeps its field",
         {1, 2, "AuthenticAMD", 15, 1u << 4},
         "AuthenticAMD",
         {15, 1, 1, 0, 1, 0}},
        {"Cyrix family 5", {1, 1, "CyrixInstead", 5, 1u << 23}, "CyrixInstead", {5, 1, 0, 1, 0, 1}},
        {"family 4", {1, 1, "GenuineIntel", 4, 0}, "GenuineIntel", {4, 0, 0, 0, 0, 0}},
        {"highest leaf 0",
         {1, 0, "GenuineIntel", 6, 1u << 23 | 1u << 4},
         "GenuineIntel",
         {0, 0, 0, 0, 0, 0}},
        {"no identification, Cyrix division", {0, 0, "", 0, 0, 1}, "", {0, 0, 0, 0, 0, 1}},
        {"no identification", {0, 0, "", 0, 0, 0}, "", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // Each call starts from a cleared description.
        fake = Fake{};
        // The default processor first fills in family 6 with MMX and a counter. The all-zero cases
        // can then pass only if the next detection clears what this one left.
        detectcpu();
        fake = c.cpu;
        detectcpu();
        EXPECT_EQ(std::string(cpuvendor), c.vendor) << c.what;
        EXPECT_EQ(flags(), c.flags) << c.what;
    }
}

// The value is read as a leading number: " -3x" gives -3, "+7" gives 7 and an empty string 0. In
// the last case the highest leaf is 0, and the variable has no effect.
TEST_F(Processor, IsmmxOverridesTheExtension) {
    const struct {
        uint32_t edx;
        uint32_t maxleaf;
        const char *ismmx; // null: unset
        int32_t mmx;
    } cases[] = {
        {1u << 23, 1, nullptr, 1}, {0, 1, nullptr, 0}, {1u << 23, 1, "0", 0}, {0, 1, "1", 1},
        {1u << 23, 1, "", 0},      {0, 1, " -3x", -3}, {0, 1, "+7", 7},       {0, 0, "1", 0},
    };
    for (const auto &c : cases) {
        fake.edx = c.edx;
        fake.maxleaf = c.maxleaf;
        if (c.ismmx)
            setenv("ISMMX", c.ismmx, 1);
        else
            unsetenv("ISMMX");
        detectcpu();
        EXPECT_EQ(cpummx.load(), c.mmx) << (c.ismmx ? c.ismmx : "unset") << " edx " << c.edx;
    }
}

TEST_F(Processor, ClockSnapsToAMarketedSpeed) {
    timermanual(1);
    inittimer(100);
    const struct {
        uint64_t hz;
        int32_t speed;
    } cases[] = {
        {199500000, 200000000},
        {166500000, 167000000},
        {350500000, 360000000},
        {90500000, 90000000},
        {500000, 0},
        {2000500000, 2000000000},
        {3500500000, INT32_MAX}, // faster than a signed 32-bit word of Hz
    };
    // One detection serves all the cases: it finds the counter, and after that only its rate
    // changes.
    detectcpu();
    for (const auto &c : cases) {
        hz = c.hz;
        EXPECT_EQ(getcpuspeed(), c.speed) << c.hz;
        EXPECT_EQ(cpuspeed.load(), c.speed) << c.hz;
    }
}

TEST_F(Processor, ClockUsesTheSecondSmallestOfTheLaterSamples) {
    timermanual(1);
    inittimer(100);
    detectcpu();
    // Start and end readings of five samples: the first (smallest of all) is discarded,
    // 41 M of the other four is the second smallest: 205 MHz, snapped to 210.
    const uint64_t delta[5] = {1000, 50000000, 40000000, 41000000, 90000000};
    // 41 M cycles making 205 MHz means a sample of a fifth of a second. The order of the deltas
    // matters: if the first sample were kept, the second smallest would be 40 M, which is 200 MHz,
    // and the expected 210 would not come out.
    for (uint64_t d : delta) {
        script.push_back(1000000000);
        script.push_back(1000000000 + d);
    }
    EXPECT_EQ(getcpuspeed(), 210000000);
}

TEST_F(Processor, WithoutACounterTheLoopIsTimedAndDetectionRepeated) {
    fake.edx = 0; // no time-stamp counter
    detectcpu();
    ASSERT_EQ(cputsc.load(), 0);
    timermanual(0); // the loop spins on the tick counter: the real clock
    inittimer(100);
    const int before = fake.queries;
    const int32_t speed = getcpuspeed();
    EXPECT_GT(fake.queries, before) << "detected again";
    EXPECT_GT(speed, 0);
    // INT32_MAX needs its own test because it is not a whole number of megahertz.
    EXPECT_TRUE(speed == INT32_MAX || speed % 1000000 == 0) << speed; // a fast loop passes 2147 MHz
    EXPECT_EQ(cpuspeed.load(), speed);
}

TEST_F(Processor, TheProcessorItself) {
    setcpuquery(nullptr);
    detectcpu();
#if defined(__x86_64__)
    EXPECT_EQ(std::strlen(cpuvendor), 12u);
    EXPECT_EQ(cpupentium.load(), 1);
    EXPECT_EQ(cputsc.load(), 1);
    EXPECT_EQ(cpummx.load(), 1);
#endif
    // Without a timer getcpuspeed ends the process, so the call is made in the child process of an
    // exit test.
    killtimer();
    EXPECT_EXIT(getcpuspeed(), ::testing::ExitedWithCode(1),
                "getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE");
}
