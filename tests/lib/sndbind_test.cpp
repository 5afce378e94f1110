// Binding the sound driver library, through a mock library: which back end is chosen for
// each request, what the server and the window thread call on it, and the libraries that
// are refused (missing, wrong version, an entry point missing).
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndmix.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

namespace mock {
// The test sets the values and reads the counters; the entry points below sit in between. They are
// globals because the library's functions are plain C pointers that carry no context.
int32_t version = SNDDLL_VERSION;
bool loadfails = false;
std::string missing;
int32_t directcaps = 0x3F0F, waveoutcaps = 0x3F0F, directresult = 0;
// Atomic because the entry points run on the server's and the window thread's calls while the test
// thread reads the counts.
std::atomic<int> directasked{0}, directstarts{0}, directstops{0}, directserves{0};
std::atomic<int> wavestarts{0}, wavestops{0}, waveserves{0};
std::atomic<int32_t> startformat{0};
SNDMIXBUF mix = nullptr;

// Puts back every setting and count except startformat, which keeps the last format until the next
// start overwrites it. Clearing mix makes dserve count without mixing until setfunctions is called
// again.
void reset() {
    version = SNDDLL_VERSION;
    loadfails = false;
    missing.clear();
    directcaps = waveoutcaps = 0x3F0F;
    directresult = 0;
    for (auto *c : {&directasked, &directstarts, &directstops, &directserves, &wavestarts,
                    &wavestops, &waveserves})
        c->store(0);
    mix = nullptr;
}

int32_t dllversion() { return version; }
// Serves both back ends' setfunctions entries. Only the mix callback is kept; the fatal and print
// callbacks are dropped.
void setfunctions(SNDMIXBUF m, SNDFATAL, SNDPRINT) { mix = m; }
int32_t dcaps(uintptr_t) {
    directasked++;
    return directcaps;
}
int32_t dstart(int32_t format, uintptr_t) {
    directstarts++;
    startformat = format;
    return directresult;
}
void dstop() { directstops++; }
// Calls back into the mixer as a real device would: 64 stereo frames, so 128 samples on the stack,
// which are then thrown away. The count rises after the mix, so a counted serve is a finished one.
// wserve only counts.
void dserve() {
    int16_t block[2 * 64];
    if (mix) mix(block, 64);
    directserves++;
}
int32_t wcaps(uintptr_t) { return waveoutcaps; }
int32_t wstart(int32_t format, uintptr_t) {
    wavestarts++;
    startformat = format;
    return 0;
}
void wstop() { wavestops++; }
void wserve() { waveserves++; }

struct ENTRY {
    const char *name;
    void *function;
};
const ENTRY entries[] = {
    {"iSNDdllversion_", reinterpret_cast<void *>(dllversion)},
    {"iSNDwaveoutsetfunctions_", reinterpret_cast<void *>(setfunctions)},
    {"iSNDwaveoutcaps_", reinterpret_cast<void *>(wcaps)},
    {"iSNDwaveoutstart_", reinterpret_cast<void *>(wstart)},
    {"iSNDwaveoutstop_", reinterpret_cast<void *>(wstop)},
    {"iSNDwaveoutserve_", reinterpret_cast<void *>(wserve)},
    {"iSNDdirectsetfunctions_", reinterpret_cast<void *>(setfunctions)},
    {"iSNDdirectcaps_", reinterpret_cast<void *>(dcaps)},
    {"iSNDdirectstart_", reinterpret_cast<void *>(dstart)},
    {"iSNDdirectstop_", reinterpret_cast<void *>(dstop)},
    {"iSNDdirectserve_", reinterpret_cast<void *>(dserve)},
};
int handle;
// The handle's address is just a non-null token. The comparison is exact, so a request under
// another name or in another case fails just as loadfails does.
void *load(const char *name) {
    return loadfails || std::strcmp(name, "vodaro.dll") ? nullptr : &handle;
}
// The name in missing is tested before the table, so one entry point can vanish while the others
// still resolve.
void *symbol(void *, const char *name) {
    if (missing == name) return nullptr;
    for (const ENTRY &e : entries)
        if (std::strcmp(e.name, name) == 0) return e.function;
    return nullptr;
}
void release(void *) {}
const SNDLOADER loader{load, symbol, release};
} // namespace mock

class SoundBinding : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    // The mock must be installed before a test calls SNDinit, and the manual clock before
    // inittimer, so that ticks come only from plat_clockadvance. Waiting for the window to settle
    // keeps its opening events out of the counts.
    void SetUp() override {
        mock::reset();
        iSNDsetloader(&mock::loader);
        timermanual(1);
        inittimer(100);
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wintest::settled());
    }
    // Sound stops first, while the window, the timer and the mock are still there; the loader is
    // cleared last. A test that has already called SNDrestore just gets SND_ESTOPPED here.
    void TearDown() override {
        SNDrestore();
        closemainwindow();
        killtimer();
        iSNDsetloader(nullptr);
    }
    PLATWINDOW window = 0;
};

TEST_F(SoundBinding, TheRequestedDriverDecidesWhichCapsAreAskedAndWhatRuns) {
    struct Case {
        int32_t driver, directcaps, chosen;
        bool directasked;
    };
    // With -1 DirectSound is asked first, and waveOut is taken when its caps are 0. Naming waveOut
    // must leave the DirectSound caps unasked.
    const Case cases[] = {
        {-1, 0x3F0F, SND_DRIVER_DIRECTSOUND, true},
        {-1, 0, SND_DRIVER_WAVEOUT, true},
        {SND_DRIVER_WAVEOUT, 0x3F0F, SND_DRIVER_WAVEOUT, false},
        {SND_DRIVER_DIRECTSOUND, 0x3F0F, SND_DRIVER_DIRECTSOUND, true},
    };
    for (const Case &c : cases) {
        // The checks below compare with absolute counts such as 0 serves and 1 stop, so counts
        // left from the previous case would break them.
        mock::reset();
        mock::directcaps = c.directcaps;
        ASSERT_EQ(SNDinit(-1, c.driver), 0) << c.driver;
        EXPECT_EQ(iSNDchosendriver(), c.chosen) << c.driver;
        EXPECT_EQ(mock::directasked.load() > 0, c.directasked) << c.driver;
        // Everything offered: 16-bit stereo at 22050 Hz.
        EXPECT_EQ(iSNDformat(), SNDFMT_16STEREO | SNDRATE_22050);
        EXPECT_EQ(mock::startformat.load(), SNDFMT_16STEREO | SNDRATE_22050);
        // Only the difference counts, as the start itself may already have served. Advancing the
        // clock by 10 then gives one serve a tick, 10 in all.
        const int before = mock::directserves + mock::waveserves;
        plat_clockadvance(10);
        EXPECT_EQ(mock::directserves + mock::waveserves - before, 10);
        EXPECT_EQ(c.chosen == SND_DRIVER_DIRECTSOUND ? mock::waveserves.load()
                                                     : mock::directserves.load(),
                  0);
        EXPECT_EQ(SNDrestore(), 0);
        EXPECT_EQ(c.chosen == SND_DRIVER_DIRECTSOUND ? mock::directstops.load()
                                                     : mock::wavestops.load(),
                  1);
        EXPECT_EQ(SNDrestore(), SND_ESTOPPED);
    }
}

TEST_F(SoundBinding, RequestedFormatsAreMaskedByTheCaps) {
    struct Case {
        int32_t request, caps, chosen;
    };
    // The caps mask the request and the best of what is left wins: in the first row 16-bit beats
    // 8-bit and 16000 beats 8000. In the second everything is requested, but the one offered pair
    // decides.
    const Case cases[] = {
        {SNDFMT_16MONO | SNDFMT_8MONO | SNDRATE_16000 | SNDRATE_8000, 0x3F0F,
         SNDFMT_16MONO | SNDRATE_16000},
        {0x3F0F, SNDFMT_8STEREO | SNDRATE_44100, SNDFMT_8STEREO | SNDRATE_44100},
        {SNDFMT_OPTION | 0x808, 0x3F0F, 0x808},                   // not offered: left out
        {SNDFMT_OPTION | 0x808, 0x3F0F | SNDFMT_OPTION, 0x20808}, // offered and asked for
    };
    for (const Case &c : cases) {
        mock::reset();
        mock::waveoutcaps = c.caps;
        ASSERT_EQ(SNDinit(c.request, SND_DRIVER_WAVEOUT), 0);
        EXPECT_EQ(iSNDformat(), c.chosen) << std::hex << c.request;
        SNDrestore();
    }
}

TEST_F(SoundBinding, AFailedStartAnswersMinusOneAndLeavesTheSystemStopped) {
    // Unlike empty caps, a start that fails does not lead on to waveOut: no driver is chosen, and
    // the device's -5 is reported as SND_ENONE.
    mock::directresult = -5;
    EXPECT_EQ(SNDinit(-1, -1), SND_ENONE);
    EXPECT_EQ(iSNDstartup(), 0);
    EXPECT_EQ(iSNDchosendriver(), 0);
    SNDPLAY p;
    SNDplaysetdef(&p);
    EXPECT_EQ(SNDplay(&p), SND_ESTOPPED);
}

TEST_F(SoundBinding, DeactivationStopsTheDeviceAndActivationRestartsIt) {
    ASSERT_EQ(SNDinit(-1, -1), 0);
    ASSERT_EQ(iSNDchosendriver(), SND_DRIVER_DIRECTSOUND);
    // Taken after SNDinit, so the check below counts only the start that activation causes.
    const int starts = mock::directstarts;
    plat_eventfocus(window, 0);
    // The focus change is handled on the window thread, so the counts mean nothing until it has
    // settled.
    ASSERT_TRUE(wintest::settled());
    EXPECT_EQ(mock::directstops.load(), 1);
    plat_eventfocus(window, 1);
    ASSERT_TRUE(wintest::settled());
    EXPECT_EQ(mock::directstarts.load(), starts + 1);
    EXPECT_EQ(mock::startformat.load(), SNDFMT_16STEREO | SNDRATE_22050);
}

// Libraries that cannot be used end the program with a report naming the fault.
TEST(SoundBindingDeath, UnusableLibrariesAreReported) {
    // The threadsafe style runs the test program afresh for each death test instead of carrying on
    // from a bare fork, which matters as the other tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        void (*setup)();
        int32_t driver;
        const char *report;
    };
    // The version holds the major number in the high half and the minor in the low: 0x20001 is
    // reported as 2.1. In the last row DirectSound is named, so empty caps are fatal, where -1
    // would have fallen back to waveOut.
    const Case cases[] = {
        {[] { mock::loadfails = true; }, -1, "COULD NOT LOAD/FIND VODARO.DLL"},
        {[] { mock::version = 0x20001; }, -1, "VERSION MISMATCH. REQUIRED 3.0, FOUND 2.1"},
        {[] { mock::missing = "iSNDdirectserve_"; }, -1, "LACKS THE ENTRY POINT iSNDdirectserve_"},
        {[] { mock::missing = "iSNDwaveoutsetfunctions_"; }, 129,
         "LACKS THE ENTRY POINT iSNDwaveoutsetfunctions_"},
        {[] { mock::directcaps = 0; }, SND_DRIVER_DIRECTSOUND, "NO FORMAT FLAG"},
    };
    for (const Case &c : cases) {
        // The statement runs only in the child process, so neither the changed mock settings nor
        // the installed loader reach the parent or later tests.
        EXPECT_DEATH(
            {
                mock::reset();
                c.setup();
                iSNDsetloader(&mock::loader);
                SNDinit(-1, c.driver);
            },
            c.report);
    }
}

} // namespace
