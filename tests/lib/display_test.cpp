// The display set-up on the window thread's null back end: the mode-selection ladder, the
// page configurations and page flips, windowed displays, lost surfaces, lock failures and
// the mode queries.
#include "displaytest.h"
#include "grfrequest.h"
#include "palette.h"
#include "thread.h"
#include "window.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

using displaytest::Frame;
using displaytest::lastframe;
using displaytest::peek;
using displaytest::plot;

namespace {

// There is no common SetUp because the tests need different set-up flags and page counts: each
// calls displaytest::prepare itself. The clean-up stands here so that it also runs when an ASSERT
// leaves a test early.
class Display : public ::testing::Test {
  protected:
    void TearDown() override {
        // Tests raise these levels to get log lines; left raised, they would carry over into the
        // next test.
        displaychannel.level = 0;
        windowchannel.level = 0;
        displaytest::finish();
    }
};

// The mode indices the display requests asked for, and the ladder's steps, from the log.
struct Trace {
    std::vector<int> tried;
    std::vector<std::string> steps;
};
// Splits the log into lines and sorts them into two lists. Order is kept within each list, but not
// between requests and steps.
Trace tracelog(const std::string &log) {
    Trace t;
    const std::string request = "[INIT] send ddraw request 1125 ";
    const std::string steps[] = {"try smaller", "try 8bit", "attempting default resolution"};
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // A last line without a newline still counts.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        // rfind at position 0 is a prefix test. The number after the prefix may be negative: a
        // request for the default mode is recorded as -1.
        if (line.rfind(request, 0) == 0) t.tried.push_back(std::stoi(line.substr(request.size())));
        for (const std::string &step : steps)
            if (line == "[INIT] " + step) t.steps.push_back(step);
    }
    return t;
}

struct LadderCase {
    const char *name;
    std::vector<DDXMODESPEC> modes;
    std::vector<int> refused;          // indices of modes the driver refuses
    int width, height, depth;          // asked for
    int gotwidth, gotheight, gotdepth; // 0: initgraphics fails
    std::vector<int> tried;
    std::vector<std::string> steps;
};

DDXMODESPEC mode(int w, int h, int bits) { return {w, h, bits, 0, 0, 0, 0, 0}; }

// The ladder lowers the size before the depth. Asked for 640 x 480 at 16 bits with only 320 x 200
// at 8 bits listed, it logs two smaller sizes, the change to 8 bits and two smaller sizes again,
// and only then requests mode 0. When nothing fits at either depth it asks for the default mode,
// and the whole descent appears a second time before initgraphics gives up.
TEST_F(Display, ModeSelectionLadder) {
    const std::vector<std::string> smaller2 = {"try smaller", "try smaller"};
    // clang-format off
    const LadderCase cases[] = {
        {"wanted depth before smaller depth", {mode(800, 600, 16), mode(640, 480, 8)}, {}, 640, 480, 16, 800, 600, 16,
         {0}, {}},
        {"least width excess, first on ties",
         {mode(1024, 768, 16), mode(800, 600, 16), mode(800, 700, 16)}, {}, 640, 480, 16, 800, 600, 16, {1}, {}},
        {"a refused mode, then the next best", {mode(800, 600, 16), mode(1024, 768, 16)}, {0}, 640, 480, 16, 1024,
         768, 16, {0, 1}, {}},
        {"no 16-bit modes: smaller, then 8 bits", {mode(320, 200, 8)}, {}, 640, 480, 16, 320, 200, 8, {0},
         {"try smaller", "try smaller", "try 8bit", "try smaller", "try smaller"}},
        {"nothing fits: the default mode, twice", {mode(200, 100, 8)}, {}, 640, 480, 16, 0, 0, 0, {-1, -1},
         {"try smaller", "try smaller", "try 8bit", "try smaller", "try smaller", "attempting default resolution",
          "try smaller", "try smaller", "try 8bit", "try smaller", "try smaller", "attempting default resolution"}},
        {"the defaults of a zero request", {mode(640, 480, 8), mode(640, 480, 16)}, {}, 0, 0, 15, 640, 480, 16, {1},
         {}},
        {"5-5-5 is 16 bits with 15 significant", {{640, 480, 16, 0x7C00, 0x03E0, 0x001F, 0, 0}}, {}, 640, 480, 16,
         640, 480, 15, {0}, {}},
    };
    // clang-format on
    for (const LadderCase &c : cases) {
        SCOPED_TRACE(c.name);
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        DDXCONFIG config{c.modes.data(),
                         static_cast<int>(c.modes.size()),
                         DDXCAPS_BLT | DDXCAPS_FLIP,
                         DDXCAPS_BLT | DDXCAPS_FLIP,
                         8u << 20,
                         32,
                         0};
        ddx_configure(&config);
        // The refused entries are indices into this case's own list, but the driver is told by
        // size and depth.
        for (int i : c.refused)
            ddx_refusemode(c.modes[i].width, c.modes[i].height, c.modes[i].bits, 1);
        // Both channels are raised just around initgraphics, so that the captured text holds the
        // lines tracelog looks for and the checks below add nothing to it.
        windowchannel.level = 2;
        displaychannel.level = 2;
        ::testing::internal::CaptureStdout();
        const int ok = initgraphics(c.width, c.height, c.depth);
        const Trace t = tracelog(::testing::internal::GetCapturedStdout());
        windowchannel.level = displaychannel.level = 0;
        // The indices show the choice itself. For the tie, 800 - 640 leaves an excess of 160
        // against 384 for 1024, and of the two modes 800 wide the earlier one, index 1, is taken.
        EXPECT_EQ(t.tried, c.tried);
        EXPECT_EQ(t.steps, c.steps);
        if (c.gotwidth) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(screenwidth, c.gotwidth);
            EXPECT_EQ(screenheight, c.gotheight);
            EXPECT_EQ(screendepth, c.gotdepth);
            EXPECT_EQ(graphicsstate.load(), GRAPHICS_UP);
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(graphicsstate.load(), 0);
            // The case started with the full-screen flag alone, so the emulation flag was set on
            // the way.
            EXPECT_TRUE(displaysetup.load() & DISPLAYSETUP_EMULATION); // the second try
        }
        // The next case prepares a display of its own, so this one has to be taken down inside the
        // loop and not just in TearDown.
        displaytest::finish();
    }
}

TEST_F(Display, ARefusedModeIsNotTriedAgain) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
    const DDXMODESPEC modes[] = {mode(800, 600, 16), mode(1024, 768, 16)};
    DDXCONFIG config{modes, 2, DDXCAPS_BLT | DDXCAPS_FLIP, DDXCAPS_BLT, 8u << 20, 32, 0};
    ddx_configure(&config);
    ddx_refusemode(800, 600, 16, 1);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    // The refusal is kept as a flag on the entry in the display's own mode list, which is why a
    // change of mind in the driver goes unnoticed.
    EXPECT_TRUE(windisplay.modes[0].caps & DDCAPW_FAILED);
    ddx_refusemode(800, 600, 16, 0); // the driver would take it now; the list remembers
    windowchannel.level = 2;
    ::testing::internal::CaptureStdout();
    // The selection is run directly on the existing display, since the flag lives in its list.
    // Mode 0 would win on width, so a lone request for mode 1 proves that it was skipped.
    EXPECT_EQ(selectddrawmode(&windisplay), 1);
    EXPECT_EQ(tracelog(::testing::internal::GetCapturedStdout()).tried, std::vector<int>{1});
}

TEST_F(Display, ALargerModeCentresThePicture) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SOFTWARE);
    const DDXMODESPEC modes[] = {{640, 480, 16, 0, 0, 0, 800, 600}};
    DDXCONFIG config{modes, 1, DDXCAPS_BLT | DDXCAPS_FLIP, DDXCAPS_BLT, 8u << 20, 32, 0};
    ddx_configure(&config);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
    // Half of what is left over on each axis: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
    EXPECT_EQ(windisplay.originx.load(), 80);
    EXPECT_EQ(windisplay.originy.load(), 60);
}

// One set-up and what should come of it. A back page can be the second page of the primary's
// chain, a separate surface or library memory, and the three expectations in the middle tell these
// apart.
struct PageCase {
    const char *name;
    uint8_t setup;
    int pages;
    int chainpages;   // in the primary surface chain
    bool backsurface; // a back surface exists
    bool libwindow;   // the back page is a library memory window
    int gotpages;     // the page-count setting afterwards
};

TEST_F(Display, PageConfigurationsAndFlips) {
    // clang-format off
    const PageCase cases[] = {
        {"software drawing", DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE, 2, 1, true, false, 2},
        {"flipping chain", DISPLAYSETUP_FULLSCREEN, 2, 2, true, false, 2},
        {"no chain", DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_NOCHAIN, 2, 1, true, false, 2},
        {"library window", DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_LIBMEM, 2, 1, false, true, 2},
        {"one page", DISPLAYSETUP_FULLSCREEN, 1, 1, false, false, 1},
        {"windowed, two pages", DISPLAYSETUP_WINDOWSTYLE, 2, 1, true, false, 2},
    };
    // clang-format on
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        displaytest::prepare(c.setup, c.pages);
        ASSERT_TRUE(initgraphics(320, 240, 16));
        const WINDISPLAY &d = windisplay;
        EXPECT_EQ(d.chainpages, c.chainpages);
        EXPECT_EQ(d.backsurface != nullptr, c.backsurface);
        EXPECT_EQ(d.libwindow != nullptr, c.libwindow);
        EXPECT_EQ(displaypages, c.gotpages);
        EXPECT_EQ(displaypage.video, WINDOW_VIDEO);
        EXPECT_EQ(displaypage.width, 320);
        // With one page there is no back page to draw into, so the flip is tried for two pages
        // only.
        if (c.gotpages == 2) {
            EXPECT_EQ(backpage.video, c.libwindow ? 0 : WINDOW_VIDEO);
            // Drawn into the back page, shown by the flip.
            const uint32_t red = screendepth == 16 ? 0xF800 : 0xFF0000;
            // The colour had to be chosen by depth because the windowed case does not get the 16
            // bits it asks for. Frames come back as 0xRRGGBB whatever the depth, so 0xF800 is read
            // as 0xFF0000.
            plot(&backpage, 3, 2, red);
            pageflip();
            const Frame f = lastframe();
            ASSERT_EQ(f.width, 320);
            EXPECT_EQ(f.at(3, 2), 0xFF0000u);
            // The neighbour must stay black: a pixel written at the wrong width would spill into
            // it.
            EXPECT_EQ(f.at(4, 2), 0u);
        }
        displaytest::finish();
    }
}

TEST_F(Display, WindowedDisplayDrawsAtTheWindow) {
    displaytest::prepare(0);
    ASSERT_TRUE(initgraphics(200, 100, 16));
    EXPECT_EQ(screenwidth, 200);
    EXPECT_EQ(screenheight, 100);
    EXPECT_EQ(screendepth, 32); // the desktop's
    EXPECT_TRUE(windisplay.clipper != nullptr);
    DISPLAYMODE info{};
    // Index -1 asks for the current display and is answered here because it is a window; in full
    // screen the same call returns 0.
    ASSERT_EQ(getmodeinfo(-1, &info), 1);
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.bits, 32);
    EXPECT_EQ(info.type, 0x7D);
    // The first and last pixels of the 200 x 100 area, so that a shifted or cropped picture would
    // lose one of them.
    plot(&displaypage, 0, 0, 0x00ABCDEF);
    plot(&displaypage, 199, 99, 0x00123456);
    // The pixels went straight into the display page, so no flip takes place and the page has to
    // be shown explicitly.
    showdisplay(0);
    const Frame f = lastframe();
    ASSERT_EQ(f.width, 200);
    ASSERT_EQ(f.height, 100);
    EXPECT_EQ(f.at(0, 0), 0xABCDEFu);
    EXPECT_EQ(f.at(199, 99), 0x123456u);
    // The window's origin on the desktop is where the display page starts.
    int x = 0, y = 0;
    plat_getclientorigin(getmainhwnd(), &x, &y);
    EXPECT_EQ(windisplay.originx.load(), x);
    EXPECT_EQ(windisplay.originy.load(), y);
}

TEST_F(Display, LostSurfaceRestoreAndRedraw) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    plot(&displaypage, 10, 10, 0x07E0);
    showdisplay(0);
    EXPECT_EQ(lastframe().at(10, 10), 0x00FF00u);

    ddx_loseall();
    EXPECT_TRUE(issurfacelost(windisplay.primary));
    // Taken before the flip: an unchanged count shows that no frame went out while the surfaces
    // were lost.
    const uint32_t frames = ddx_framecount();
    pageflip(); // a lost display shows nothing
    EXPECT_EQ(ddx_framecount(), frames);
    // The serial has to be read before peek, because the lock inside peek is what restores the
    // surfaces and raises it.
    const int serial = displayserial.load();
    EXPECT_EQ(peek(&displaypage, 10, 10), 0u); // the lock restored it, empty
    EXPECT_GT(displayserial.load(), serial);   // the change was announced
    EXPECT_FALSE(issurfacelost(windisplay.primary));
    EXPECT_FALSE(issurfacelost(windisplay.backsurface));
    plot(&displaypage, 10, 10, 0x001F);
    showdisplay(0);
    EXPECT_EQ(lastframe().at(10, 10), 0x0000FFu);
}

TEST_F(Display, ASurfaceThatCannotBeRestoredRebuildsTheDisplay) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    // Something else switched the display to another mode: the primary no longer fits it.
    ASSERT_EQ(ddx_setdisplaymode(windisplay.ddraw.load(), 800, 600, 16, 0), DDX_OK);
    // Locking the page finds the mismatch, rebuilds the display at 640 x 480 and still succeeds,
    // so the caller can draw at once.
    EXPECT_EQ(setwindow(&displaypage), 1);
    EXPECT_EQ(currentwindow.width, 640);
    // The window must point at the primary that exists now, not at the one from before the
    // rebuild.
    EXPECT_EQ(currentwindow.surface, windisplay.primary);
    writepixel(1, 1, 0xF800);
    nullwindow();
    showdisplay(0);
    EXPECT_EQ(lastframe().at(1, 1), 0xFF0000u);
    DDXMODE now{};
    ddx_getdisplaymode(windisplay.ddraw.load(), &now);
    EXPECT_EQ(now.width, 640);
}

TEST_F(Display, AFailingLockIsLoggedOnceAndDrawsIntoTheDummy) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    windisplay.appactive.store(0); // full screen in the background: every lock fails at once
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(setwindow(&displaypage), 0);
    // A failed setwindow still leaves a window selected, so drawing that ignores the result lands
    // in the dummy.
    EXPECT_EQ(currentwindow.width, 8); // the dummy window
    EXPECT_EQ(locksurfacefailed.load(), 1);
    EXPECT_EQ(windisplay.locklength, -1);
    // A second failure in a row, which must not add a second line to the log.
    EXPECT_EQ(setwindow(&displaypage), 0);
    windisplay.appactive.store(1);
    EXPECT_EQ(setwindow(&displaypage), 1);
    nullwindow();
    // nullwindow released the surface, so this is a fresh lock. It succeeds as well, but the
    // recovery was already reported by the one before.
    EXPECT_EQ(setwindow(&displaypage), 1);
    nullwindow();
    const std::string log = ::testing::internal::GetCapturedStdout();
    const auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("locksurface - FAILED TO LOCK SURFACE (00c3cbad)"), 1u);
    EXPECT_EQ(count("locksurface - RESTORED"), 1u);
    EXPECT_EQ(locksurfacefailed.load(), 0);
}

// What this process prints while it lives, read as it comes through a pipe in place of the
// standard output (which is restored on leaving).
class PrintedLog {
  public:
    // The buffer is flushed first so that earlier output still goes to the old destination. If dup
    // or pipe fails, no reader is started and the standard output stays as it was.
    PrintedLog() {
        std::fflush(stdout);
        saved = dup(1);
        int ends[2] = {-1, -1};
        if (saved < 0 || pipe(ends) != 0) return;
        dup2(ends[1], 1);
        // Descriptor 1 is now the write end. This extra copy has to go, or the reader would never
        // see the end of the pipe.
        close(ends[1]);
        // The pipe is drained while the test runs, as a full pipe would block whoever prints.
        reader = std::thread([this, from = ends[0]] {
            char buffer[512];
            for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;) {
                // Held just for the append and not during the blocking read, so that waitfor can
                // search in the meantime.
                std::lock_guard<std::mutex> hold(lock);
                text.append(buffer, size_t(n));
            }
            close(from);
        });
    }
    // end() can safely follow an earlier end(). Without the join it does, destroying a running
    // thread would terminate the process.
    ~PrintedLog() { end(); }
    // Waits until the text has been printed (thirty seconds of the real clock at most).
    bool waitfor(const std::string &what) {
        const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveup) {
            {
                // The whole text is searched each time, so a message split over two reads is found
                // too. The block ends before the sleep to let the reader append.
                std::lock_guard<std::mutex> hold(lock);
                if (text.find(what) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Puts the standard output back and answers all that was printed.
    std::string end() {
        // saved doubles as the mark that the redirection is in force; a second call skips to
        // returning the text.
        if (saved >= 0) {
            // What is still buffered must go into the pipe before descriptor 1 is switched back.
            std::fflush(stdout);
            dup2(saved, 1); // the pipe's last writer goes: the reader reads to its end
            close(saved);
            saved = -1;
            // The join comes before the lock is taken: the reader needs that lock for its last
            // append, and holding it here would block both threads.
            if (reader.joinable()) reader.join();
        }
        std::lock_guard<std::mutex> hold(lock);
        return text;
    }

  private:
    int saved = -1;
    std::thread reader;
    std::mutex lock;
    std::string text;
};

// The user switches away before a request and comes back only once the request has said it
// waits for him: the request is made when he is back.
TEST_F(Display, ARequestWhileInactiveCompletesOnReturn) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    const PLATWINDOW window = getmainhwnd();
    plat_eventfocus(window, 0); // the user switched away
    // The loss of focus is not assumed to have taken effect when the call returns, so the test
    // waits for it, with a limit.
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (isappactive() && std::chrono::steady_clock::now() < giveup) std::this_thread::yield();
    ASSERT_EQ(isappactive(), 0);
    windowchannel.level = 2;
    PrintedLog printed;
    std::atomic<bool> sawwait{false};
    // A second thread plays the user because setgraphicsmode holds this one until the focus is
    // back. If the message never comes, waitfor gives up and the focus returns anyway, so the test
    // fails instead of hanging.
    std::thread user([&] {
        sawwait = printed.waitfor("[INIT] postponed, waiting");
        plat_eventfocus(window, 1); // and comes back
    });
    const int ok = setgraphicsmode(-1);
    // After the join sawwait is final and nobody is using printed any more, so the log can be
    // closed.
    user.join();
    const std::string log = printed.end();
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(sawwait.load()) << log;
    EXPECT_NE(log.find("[INIT] postponed, retrying"), std::string::npos) << log;
    EXPECT_EQ(screenwidth, 640);
}

TEST_F(Display, ThreePagesAreRefusedAndLeaveTheLockFree) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN, 3);
    EXPECT_EQ(initgraphics(640, 480, 16), 0);
    EXPECT_STREQ(grfop_result.load(), "ONLY 1 OR 2 VIDEO PAGES SUPPORTED.");
    MUTEX *lock = liblock.load();
    int taken = -1;
    // The attempt is made from another thread because a recursive mutex would let its own holder
    // in again and hide a lock left behind. The thread that took it also has to release it.
    std::thread other([&] {
        taken = pthread_mutex_trylock(&lock->cs);
        if (taken == 0) pthread_mutex_unlock(&lock->cs);
    });
    other.join();
    EXPECT_EQ(taken, 0);
}

TEST_F(Display, GuardsAgainstALockedSurface) {
    // A display thread is running, and a plain fork copies just the calling thread. In this style
    // the child starts the test program afresh and runs this test up to the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    ASSERT_EQ(setwindow(&displaypage), 1);
    EXPECT_EQ(issurfacelocked(), 1);
    EXPECT_EQ(checksurfaceunlocked("inkey"), 0);
    // With reports off the check above merely returned 0; with them on the same call ends the
    // process.
    fatalreports.store(1);
    EXPECT_DEATH(checksurfaceunlocked("inkey"), "inkey - DO NOT CALL WITH SURFACE LOCKED");
    THREAD record;
    EXPECT_DEATH(createthread([] {}, 0, 0, &record),
                 "createthread - UNLOCK DDRAW SURFACE BEFORE CALLING");
    // Off again before the surface is released and the remaining checks run in this process.
    fatalreports.store(0);
    nullwindow();
    EXPECT_EQ(issurfacelocked(), 0);
    EXPECT_EQ(checksurfaceunlocked("inkey"), 1);
}

TEST_F(Display, ModeQueries) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    ASSERT_EQ(getnumdisplaymodes(), 16);
    DISPLAYMODE info{};
    int found = -1;
    for (int i = 0; i < 16; i++)
        if (getmodeinfo(i, &info) && info.width == 640 && info.height == 480 && info.bits == 16)
            found = i;
    ASSERT_GE(found, 0);
    // The loop went on after the match and left the last entry in info, so the found one is read
    // again.
    getmodeinfo(found, &info);
    EXPECT_EQ(info.type, 0x78);
    const int32_t hardware = DISPLAYMODE_BLT | DISPLAYMODE_FILL | DISPLAYMODE_STRETCH |
                             DISPLAYMODE_COLOURKEY | DISPLAYMODE_FROMSYSTEM | DISPLAYMODE_VBLANK |
                             DISPLAYMODE_FLIP;
    EXPECT_EQ(info.flags, hardware);
    // Valid indices are 0 to 15. A query beyond them fails and also clears the width, so no values
    // of the previous mode remain.
    EXPECT_EQ(getmodeinfo(16, &info), 0);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(getmodeinfo(-1, &info), 0); // full screen
    int depths = 0, banked = -1;
    EXPECT_EQ(getdisplaycaps(&depths, &banked), 8u << 20);
    EXPECT_EQ(depths, 0x05);
    EXPECT_EQ(banked, 0);
    EXPECT_EQ(ishardwareflipdisplay(), 0); // the system-memory choice is in force
    EXPECT_EQ(isbankedmemory(), 0);
    // Filled with -1 so that an element left unwritten cannot pass for the expected 0.
    int size[3] = {-1, -1, -1};
    getdesktopsize(size);
    EXPECT_EQ(size[0], 640); // the screen is in the display's mode
    EXPECT_EQ(size[2], 0);
    // Switching to another entry of the list.
    int big = -1;
    for (int i = 0; i < 16; i++)
        if (getmodeinfo(i, &info) && info.width == 800 && info.bits == 16) big = i;
    ASSERT_EQ(setgraphicsmode(big), 1);
    // This also covers the search: had no entry matched, big would still be -1 and the width would
    // not have become 800.
    EXPECT_EQ(screenwidth, 800);
    EXPECT_EQ(displaypage.width, 800);
    // Takes down more than the mode: the window handle and the driver object are gone afterwards
    // as well.
    restoregraphics();
    EXPECT_EQ(graphicsstate.load(), 0);
    EXPECT_EQ(getmainhwnd(), 0u);
    EXPECT_EQ(windisplay.ddraw.load(), nullptr);
}

} // namespace
