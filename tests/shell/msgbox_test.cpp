// Start-up checks and the fatal-error routine.
#include "fatal.h"
#include "msgbox.h"
#include "plathost.h"

#include <gtest/gtest.h>

// The limit is inclusive: exactly the needed bytes pass and one fewer fails. In the last case 4
// GiB + 5 cut to 32 bits would leave 5, which is below 20000000 and would fail.
TEST(StartupChecks, DiskSpaceVerdict) {
    EXPECT_EQ(MSGBOX_DiskSpaceEnough(20000000, 20000000), 1);
    EXPECT_EQ(MSGBOX_DiskSpaceEnough(19999999, 20000000), 0);
    // Beyond 4 GiB the figure is not cut to 32 bits.
    EXPECT_EQ(MSGBOX_DiskSpaceEnough(0x100000000ull + 5, 20000000), 1);
}

TEST(StartupChecks, DiskSpaceOfThisDrive) {
    uint64_t freebytes = 0;
    ASSERT_EQ(plat_freedisk(nullptr, &freebytes), 1);
    EXPECT_EQ(MSGBOX_CheckDiskSpace(0, nullptr), 1);
    testing::internal::CaptureStderr();
    // The 2^50 bytes on top keep the demand out of reach even if the drive's free space changes
    // after it was read.
    EXPECT_EQ(MSGBOX_CheckDiskSpace(freebytes + (1ull << 50), nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("disk space"), std::string::npos);
}

TEST(StartupChecks, ColourDepth) {
    EXPECT_EQ(MSGBOX_ColourDepthEnough(0), 1); // nothing to ask passes
    EXPECT_EQ(MSGBOX_ColourDepthEnough(8), 1);
    EXPECT_EQ(MSGBOX_ColourDepthEnough(4), 0);
    EXPECT_EQ(MSGBOX_ColourDepthEnough(32), 1);
    EXPECT_EQ(MSGBOX_CheckColourDepth(), 1); // tests run without a display
}

TEST(FatalErrorDeathTest, ReportsAndExitsNonZero) {
    setfatalhook(MAIN_FatalErrorV);
    // The call ends its process, so EXPECT_EXIT runs it in a child, which has the hook set above.
    EXPECT_EXIT(FATALERROR("initthing - BAD VALUE %d\n", 42), testing::ExitedWithCode(1),
                "initthing - BAD VALUE 42");
    // The empty pattern matches whatever is printed, so only the exit status counts here.
    EXPECT_EXIT(MAIN_FatalError(nullptr), testing::ExitedWithCode(1), "");
}

TEST(FatalErrorDeathTest, ConditionalReportsFollowTheSwitch) {
    setfatalhook(MAIN_FatalErrorV);
    fatalreports = 1;
    EXPECT_EXIT(REPORTERROR("loadfile - CANNOT OPEN %s\n", "x.dat"), testing::ExitedWithCode(1),
                "CANNOT OPEN x.dat");
    fatalreports = 0;
    testing::internal::CaptureStderr();
    // With the switch at 0 the call has to return, so it runs in the test's own process.
    REPORTERROR("loadfile - CANNOT OPEN %s\n", "y.dat");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CANNOT OPEN y.dat"), std::string::npos);
    fatalreports = 1;
}
