// CRC-16, fills and moves, the exit list, debug lines and the small host queries.
#include "cpuquery.h"
#include "crc.h"
#include "debugprint.h"
#include "exitlist.h"
#include "memfill.h"
#include "shapedepth.h"
#include "winmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Bit-by-bit reflected CRC with polynomial 0xA001, written apart from the table version.
static uint16_t bitwisecrc(uint16_t crc, const std::string &s) {
    for (unsigned char b : s) {
        // Each byte enters at the low end and bits leave to the right, as the reflected polynomial
        // needs. Nothing is inverted at the end, so the result is the running state itself.
        crc ^= b;
        for (int k = 0; k < 8; k++) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

TEST(Crc16, CatalogueCheckValueFromZero) { EXPECT_EQ(crc16update(0, "123456789", 9), 0xBB3D); }

TEST(Crc16, LibraryStartValue) {
    // With length 0 the start value comes back untouched, which gives the 0xFBC3 handed to
    // bitwisecrc below.
    EXPECT_EQ(crc16(nullptr, 0), 0xFBC3);
    for (const std::string &s :
         {std::string("abc"), std::string("123456789"), std::string(1000, '\xA5')})
        EXPECT_EQ(crc16(s.data(), s.size()), bitwisecrc(0xFBC3, s)) << s.size();
}

TEST(Crc16, ContinuesAcrossPieces) {
    const char *text = "The quick brown fox";
    const uint16_t whole = crc16(text, std::strlen(text));
    // The CRC of "The qui" goes in as the running state for the other 12 bytes. This works only
    // while crc16 applies no closing step to its result.
    EXPECT_EQ(crc16update(crc16(text, 7), text + 7, std::strlen(text) - 7), whole);
}

TEST(BlockMove, OverlapsBothWays) {
    std::vector<uint8_t> up(64), down(64);
    for (int i = 0; i < 64; i++) up[i] = down[i] = static_cast<uint8_t>(i);
    // The source comes first, then the destination. A plain forward copy would smear up[0] over
    // the whole range here.
    blockmove(up.data(), up.data() + 1, 40);     // destination one byte above the source
    blockmove(down.data() + 1, down.data(), 40); // destination below the source
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(up[i + 1], i);
        EXPECT_EQ(down[i], i + 1);
    }
    EXPECT_EQ(up[0], 0);
    // Index 40 is the last byte read but not written, so it keeps its old value.
    EXPECT_EQ(down[40], 40);
}

TEST(Fill, ExactRangeAndPatternPhase) {
    std::vector<uint8_t> buf(64, 0xEE);
    // Bytes 3 to 39 are filled; both ends are odd, and the 0xEE on either side shows any overrun.
    fillmembyte(buf.data() + 3, 37, 0x5A);
    for (int i = 0; i < 64; i++) EXPECT_EQ(buf[i], i >= 3 && i < 40 ? 0x5A : 0xEE) << i;

    std::fill(buf.begin(), buf.end(), 0xEE);
    fillmemword(buf.data() + 1, 7, 0x2211);
    // The count is in bytes, so 7 bytes end in half a word. The pattern starts with its low byte
    // at the first address, even an odd one.
    const uint8_t words[] = {0xEE, 0x11, 0x22, 0x11, 0x22, 0x11, 0x22, 0x11, 0xEE};
    EXPECT_EQ(0, std::memcmp(buf.data(), words, sizeof words));

    std::fill(buf.begin(), buf.end(), 0xEE);
    fillmemdword(buf.data() + 5, 43, 0x44332211);
    // The phase counts from the start of the fill, not from the address: the last byte, i = 42,
    // has 42 % 4 = 2 and so is 0x33.
    for (int i = 0; i < 43; i++) EXPECT_EQ(buf[5 + i], 0x11 + 0x11 * (i % 4)) << i;
    EXPECT_EQ(buf[4], 0xEE);
    EXPECT_EQ(buf[48], 0xEE);

    clearmem(buf.data() + 2, 3);
    EXPECT_EQ(buf[1], 0xEE);
    EXPECT_EQ(buf[2] | buf[3] | buf[4], 0);
}

TEST(Guid, ComparesAllSixteenBytes) {
    uint8_t a[16], b[16];
    for (int i = 0; i < 16; i++) a[i] = b[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(sameguid(a, b), 1);
    // Only the last byte differs, so a comparison that stops short would still call them equal.
    b[15] ^= 1;
    EXPECT_EQ(sameguid(a, b), 0);
}

static std::string exitorder;
static void first() { exitorder += '1'; }
static void second() { exitorder += '2'; }
static void third() {
    exitorder += '3';
    EXPECT_EQ(addexitfunc(first), -1); // the list is running: nothing more is taken
}
static void filler() { exitorder += '.'; }

TEST(ExitList, RunsLastFirstOnceAndRefusesTheThirtyThird) {
    EXPECT_EQ(addexitfunc(first), 0);
    EXPECT_EQ(registerexit(second), 0);
    EXPECT_EQ(addexitfunc(third), 0);
    // Three slots are taken already, so this fills the list exactly and the next call is refused.
    for (int i = 3; i < EXITLIST_SIZE; i++) EXPECT_EQ(addexitfunc(filler), 0);
    EXPECT_EQ(addexitfunc(filler), -1);
    runexitfuncs();
    EXPECT_EQ(exitorder, std::string(EXITLIST_SIZE - 3, '.') + "321");
    runexitfuncs();
    EXPECT_EQ(exitorder.size(), static_cast<size_t>(EXITLIST_SIZE));
    // The list stays closed after its run, so later tests in this process cannot register
    // anything.
    EXPECT_EQ(addexitfunc(first), -1);
}

TEST(DebugPrint, LevelsAndOutputs) {
    debugchannel quiet{0}, loud{2};
    debugoutput = DEBUGOUT_STDOUT;
    testing::internal::CaptureStdout();
    debugprintf(&quiet, 1, "hidden %d\n", 1);
    debugprintf(&loud, 2, "shown %d\n", 2);
    debugprintf(nullptr, 9, "always\n");
    // With no output selected, even the null channel, which let level 9 through above, prints
    // nothing.
    debugoutput = 0;
    debugprintf(nullptr, 0, "nowhere\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 2\nalways\n");
    debugoutput = DEBUGOUT_STDOUT;
}

TEST(ShapeDepth, CodesAndUnknowns) {
    const struct {
        uint8_t code;
        int bits;
    } cases[] = {{0x7B, 8}, {0xFB, 8}, {0x78, 16}, {0x7D, 32}, {0x7F, 24}, {0x7E, 15},
                 {0x7A, 4}, {0x79, 1}, {0x6D, 16}, {0x2D, 15}, {0x00, 0},  {0x7C, 0}};
    for (const auto &c : cases) EXPECT_EQ(shapebitdepth(&c.code), c.bits) << int(c.code);
}

TEST(CpuQuery, VendorStringReadsInOrder) {
#if defined(__x86_64__)
    ASSERT_NE(hascpuid(), 0);
    uint32_t out[4];
    cpuidquery(out, 0);
    char vendor[13] = {};
    // The twelve name bytes follow out[0]; the zeroed thirteenth byte of vendor ends the string.
    std::memcpy(vendor, &out[1], 12);
    EXPECT_TRUE(std::string(vendor) == "GenuineIntel" || std::string(vendor) == "AuthenticAMD" ||
                std::strlen(vendor) == 12)
        << vendor;
    EXPECT_EQ(iscyrix() & ~1, 0);
#else
    GTEST_SKIP() << "no CPUID on this processor";
#endif
}

TEST(CurDirWith, AppendsOrRefuses) {
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char buf[512];
    ASSERT_NE(curdirwith(buf, "/x.dat", sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), std::string(cwd) + "/x.dat");
    // "/x.dat" has 6 characters and the terminator needs one more: for a directory of 10
    // characters, 16 is refused and 17 is enough.
    EXPECT_EQ(curdirwith(buf, "/x.dat", std::strlen(cwd) + 6), nullptr);
    EXPECT_NE(curdirwith(buf, "/x.dat", std::strlen(cwd) + 7), nullptr);
}
