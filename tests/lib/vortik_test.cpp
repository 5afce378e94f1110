// The 3D driver binding with the recording driver: which library is loaded, the version and
// entry-point checks, opening and closing around a game, the idle task, the host services
// and a fatal report while the driver is open.
#include "vortikfixture.h"

#include "ddlayer.h"
#include "display.h"
#include "displaytest.h"
#include "fatal.h"
#include "msgbox.h"
#include "platclock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using vortiktest::Mock;

namespace {

// Runs the driver binding against a recording driver that logs the calls it gets and can be told
// to fail or to give another version. The fixture's Mock loads that library first, so the binding
// shares the same copy and the test can set its controls and read its log. Loading fills the
// vortikdriver table, opening makes the window, initialises the driver and hands it the host
// record, and closing undoes this. Time stands still until a test advances the clock, so idle
// calls can be counted exactly.
class Binding : public ::testing::Test {
  protected:
    void SetUp() override {
        // A name left in the environment would win over the paths the tests pass.
        unsetenv("VORTIK_DRIVERNAME");
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_TRUE(mock.loaded()) << vortiktest::mockpath();
    }
    void TearDown() override {
        // Freed while the timer and display still exist, because freeing a driver that a test left
        // open closes it first.
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        killtimer();
        displaytest::finish();
    }
    // Built before SetUp and destroyed after TearDown. Its own hold on the library keeps the log
    // readable after the binding has freed the driver.
    Mock mock;
};

TEST_F(Binding, TheEnvironmentNameOverridesTheDefault) {
    setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
    // The argument names the other driver, so getting the mock's module shows that the environment
    // decided.
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::driverpath().c_str()), 1);
    EXPECT_EQ(vortiklibrary, mock.module());
    EXPECT_STREQ(vortikdriver.about()->name, "recording driver");

    unsetenv("VORTIK_DRIVERNAME");
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    EXPECT_EQ(vortiklibrary, mock.module());
    // Loading again frees the first driver: an empty name leaves nothing bound.
    EXPECT_EQ(VORTIK_loaddriver(""), 0);
    EXPECT_EQ(vortiklibrary, nullptr);
    EXPECT_EQ(vortikdriver.about, nullptr);
}

TEST_F(Binding, ANameThatDoesNotLoadIsTriedWithAnA) {
    qvtest::TempDir dir;
    // Only driver.soa exists in the folder, so asking for driver.so can succeed only through the
    // second try with the added letter.
    std::filesystem::copy_file(vortiktest::mockpath(), dir / "driver.soa");
    EXPECT_EQ(VORTIK_opendll((dir / "driver.so").c_str()), 1);
    EXPECT_NE(vortikdriver.drawtri, nullptr);
    VORTIK_freedll();
    EXPECT_EQ(VORTIK_opendll((dir / "nothing.so").c_str()), 0);
    EXPECT_EQ(vortiklibrary, nullptr);
}

TEST_F(Binding, AnotherVersionIsRefusedWithTheMessage) {
    for (const uint32_t version : {102u, 104u}) {
        mock.control().version = version;
        testing::internal::CaptureStdout();
        EXPECT_EQ(VORTIK_opendll(vortiktest::mockpath().c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "VORTIK_opendll - DRIVER VERSION MISMATCH.\n");
        // Nothing of the refused driver stays callable.
        EXPECT_EQ(vortikdriver.about, nullptr);
        EXPECT_EQ(vortikdriver.init, nullptr);
        // With nothing bound, opening fails and makes no call through the empty table.
        EXPECT_EQ(VORTIK_open(0), 0);
    }
    // The same file loads once its version is right, so the refusal came from the number alone and
    // leaves nothing behind that blocks a later load.
    mock.control().version = VORTIK_VERSION;
    EXPECT_EQ(VORTIK_opendll(vortiktest::mockpath().c_str()), 1);
}

TEST_F(Binding, AMissingEntryTheGameCallsRefusesTheDriver) {
    qvtest::TempDir dir;
    struct Case {
        const char *entry;
        bool accepted;
    };
    // Entries marked true are optional: the driver is accepted and their slots stay null. Lacking
    // one of the others refuses the whole driver.
    const Case cases[] = {
        {"VORTIK_drawtri", false},     {"VORTIK_setstate", false}, {"VORTIK_is", false},
        {"VORTIK_restore", false},     {"VORTIK_about", false},    {"VORTIK_idle", true},
        {"VORTIK_drawtristrip", true}, {"VORTIK_writerect", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // The copy has a file name of its own for each entry, so it loads as a separate library
        // and the fixture's controls do not reach it.
        const std::filesystem::path copy = vortiktest::mockwithout(dir.path(), c.entry);
        ASSERT_FALSE(copy.empty());
        testing::internal::CaptureStdout();
        EXPECT_EQ(VORTIK_opendll(copy.c_str()), c.accepted ? 1 : 0);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.accepted) {
            EXPECT_EQ(out, "");
            // Finds the entry's place in the name list; a name that is not listed gives the list's
            // length, which the assertion below stops.
            const int k = static_cast<int>(
                std::find_if(std::begin(VORTIK_entrynames), std::end(VORTIK_entrynames),
                             [&](const char *n) { return std::string(n) == c.entry; }) -
                std::begin(VORTIK_entrynames));
            ASSERT_LT(k, VORTIK_ENTRIES);
            // Reads the driver record as an array of pointers, which holds only while its members
            // are all pointers in the same order as VORTIK_entrynames.
            EXPECT_EQ(reinterpret_cast<void **>(&vortikdriver)[k], nullptr);
            EXPECT_NE(vortikdriver.drawtri, nullptr);
        } else {
            EXPECT_EQ(out, std::string("VORTIK_opendll - DRIVER LACKS ") + c.entry + ".\n");
            // drawtri is null even when another entry was the missing one: a refusal clears the
            // entries that were found too.
            EXPECT_EQ(vortikdriver.drawtri, nullptr);
        }
        VORTIK_freedll();
    }
}

TEST_F(Binding, OpenAndCloseAroundAGame) {
    void (*libraryhook)() = displayshutdownhook.load();
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    mock.clearlog();
    ASSERT_EQ(VORTIK_open(0), 1);
    const PLATWINDOW window = getmainhwnd();
    ASSERT_NE(window, 0u);
    // The order is part of the check: init comes before the states, and the host record is handed
    // over last.
    EXPECT_EQ(mock.log(), "init\nsetstate 18 0\nsetstate 25 " + std::to_string(window) +
                              "\nsetstate 19 host\n");
    EXPECT_EQ(mock.host(), &vortikhost);
    EXPECT_NE(displayshutdownhook.load(), libraryhook);

    // Open twice opens once.
    mock.clearlog();
    EXPECT_EQ(VORTIK_open(0), 1);
    EXPECT_EQ(mock.log(), "");

    // The idle entry runs as a system task every tick, from the next tick on.
    systemtasks(0);
    EXPECT_EQ(mock.log(), "");
    plat_clockadvance(1);
    systemtasks(0);
    plat_clockadvance(1);
    systemtasks(0);
    EXPECT_EQ(mock.log(), "idle\nidle\n");

    mock.clearlog();
    EXPECT_EQ(VORTIK_close(1), 0);
    EXPECT_EQ(mock.log(), "restore\n");
    EXPECT_EQ(getmainhwnd(), 0u);
    // The hook found before the open is back, so a display shutdown no longer goes through the
    // binding.
    EXPECT_EQ(displayshutdownhook.load(), libraryhook);
    plat_clockadvance(2);
    systemtasks(0);
    EXPECT_EQ(mock.log(), "restore\n"); // the idle task is gone

    // Close when closed does nothing.
    EXPECT_EQ(VORTIK_close(1), 0);
    EXPECT_EQ(mock.log(), "restore\n");
    EXPECT_EQ(displayshutdownhook.load(), libraryhook);
}

TEST_F(Binding, AFailedInitClosesTheWindowAgain) {
    mock.control().failinit = 1;
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    mock.clearlog();
    EXPECT_EQ(VORTIK_open(0), 0);
    // A driver whose init failed gets neither states nor a restore.
    EXPECT_EQ(mock.log(), "init\n");
    EXPECT_EQ(getmainhwnd(), 0u);
    EXPECT_EQ(VORTIK_isopen(), 0);
}

TEST_F(Binding, FreeingAnOpenDriverClosesItFirst) {
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    ASSERT_EQ(VORTIK_open(0), 1);
    mock.clearlog();
    // The restore has to run while the driver's code is still bound, so freeing closes first and
    // unloads afterwards.
    VORTIK_freedll();
    EXPECT_EQ(mock.log(), "restore\n");
    EXPECT_EQ(VORTIK_isopen(), 0);
    EXPECT_EQ(vortiklibrary, nullptr);
    EXPECT_EQ(getmainhwnd(), 0u);
    plat_clockadvance(2);
    // A task left in the list would jump through an entry that is gone, so two ticks pass to make
    // one due.
    systemtasks(0); // no task calls into the freed library
    EXPECT_EQ(mock.log(), "restore\n");
}

TEST_F(Binding, HostServices) {
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    ASSERT_EQ(VORTIK_open(0), 1);
    const VORTIKHOST *host = mock.host();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getmainhwnd(), getmainhwnd());

    // The display lock: the library sees its display as locked while the driver holds it,
    // and an unbalanced release does nothing.
    EXPECT_EQ(issurfacelocked(), 0);
    // Locks are counted: after two, the first release still leaves the display locked, and
    // issurfacelocked answers 1 and not the depth.
    host->hostdisplaylock(1);
    host->hostdisplaylock(1);
    EXPECT_EQ(issurfacelocked(), 1);
    host->hostdisplaylock(0);
    EXPECT_EQ(issurfacelocked(), 1);
    host->hostdisplaylock(0);
    EXPECT_EQ(issurfacelocked(), 0);
    // One release too many leaves the state at 0.
    host->hostdisplaylock(0);
    EXPECT_EQ(issurfacelocked(), 0);

    // The display object: the record takes it and lets it go; the count moves each time.
    DDXOBJECT *object = host->display->create(0);
    ASSERT_NE(object, nullptr);
    // Taken after the object is made, so the two steps counted below come from the record alone:
    // one for taking the object, one for letting it go.
    const uint32_t count = getddrawcount();
    EXPECT_EQ(host->hostdirectdraw(object), DDX_OK);
    EXPECT_EQ(getdirectdraw(), object);
    EXPECT_EQ(getddrawcount(), count + 1);
    EXPECT_EQ(host->hostdirectdraw(nullptr), DDX_OK);
    EXPECT_EQ(getdirectdraw(), nullptr);
    EXPECT_EQ(getddrawcount(), count + 2);
    // Closing the driver lets go of an object the driver left in the record.
    EXPECT_EQ(host->hostdirectdraw(object), DDX_OK);
    VORTIK_close(1);
    EXPECT_EQ(getdirectdraw(), nullptr);
    // The test made the object and releases it itself, after the record has let go of it.
    host->display->release(object);

    // Reports: standard output, and the display-change notification.
    testing::internal::CaptureStdout();
    // The host record belongs to the library and not to the driver, so it can still be used after
    // the close. Kind 2 is printed, and kind 7 is dropped without an error.
    host->hostreport(2, "to standard output\n");
    host->hostreport(7, "ignored\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to standard output\n");
    const int serial = displayserial.load();
    // Event 1 leaves the serial alone and event 2 changes it; by how much is not fixed here.
    host->hostreporthook(1, 0);
    EXPECT_EQ(displayserial.load(), serial);
    host->hostreporthook(2, 0);
    EXPECT_NE(displayserial.load(), serial);
}

TEST_F(Binding, TheWindowHandlerServicesReachTheWindowThread) {
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    ASSERT_EQ(VORTIK_open(0), 1);
    const VORTIKHOST *host = mock.host();
    // A lambda without captures turns into a plain function pointer, so the handlers can be
    // compared. Host and library must see the same table entry.
    const VORTIKWINHANDLER handler = [](WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t,
                                        intptr_t *) { return 1; };
    EXPECT_EQ(host->setwinhandler(0x7123, handler), 1);
    EXPECT_EQ(host->getwinhandler(0x7123), handler);
    EXPECT_EQ(getwinhandler(0x7123), handler);
    // A null handler takes the entry out again, so it does not stay in the table for later tests.
    EXPECT_EQ(host->setwinhandler(0x7123, nullptr), 1);
}

TEST_F(Binding, AFatalReportWhileOpenRestoresTheDriverFirst) {
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, which suits a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The echo lets the driver's calls show in the child's error output, where the pattern wants
    // restore before the message. A child that cannot open the driver leaves with code 0, which
    // does not count as a death, so the test fails instead of passing by accident.
    EXPECT_DEATH(
        {
            setfatalhook(MAIN_FatalErrorV);
            mock.control().echo = 1;
            if (VORTIK_loaddriver(vortiktest::mockpath().c_str()) != 1 || VORTIK_open(0) != 1)
                std::_Exit(0);
            fatalreports.store(1);
            FATALERROR("game - SOMETHING WENT WRONG\n");
        },
        "restore\n(.|\n)*game - SOMETHING WENT WRONG");
}

TEST_F(Binding, TheProgramsExitClosesAnOpenDriver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the exit handlers, which must close the driver. Code 3 marks a failed start,
    // and _Exit skips the handlers, so neither can be mistaken for the expected ending.
    EXPECT_EXIT(
        {
            mock.control().echo = 1;
            if (VORTIK_loaddriver(vortiktest::mockpath().c_str()) != 1 || VORTIK_open(0) != 1)
                std::_Exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "restore\n");
}

TEST_F(Binding, TheFatalReportOfTheDriver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child repeats these steps before it reaches the death statement, so it has an open
    // driver of its own; the one in this process is closed by TearDown.
    ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
    ASSERT_EQ(VORTIK_open(0), 1);
    const VORTIKHOST *host = mock.host();
    // Kind 0 is the fatal one: where kind 2 only prints, this restores the driver, reports the
    // text and ends the process.
    EXPECT_DEATH(
        {
            setfatalhook(MAIN_FatalErrorV);
            mock.control().echo = 1;
            host->hostreport(0, "VORTIK - CARD LOST");
        },
        "restore\n(.|\n)*VORTIK - CARD LOST");
}

} // namespace
