// The golden-image helper: PNG round trip, the tolerance, and what a mismatch leaves behind.
#include "golden.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(Golden, RoundTripToleranceAndMismatchFiles) {
    qvtest::TempDir dir;
    setenv("QV_TEST_DATA", dir.path().c_str(), 1);
    setenv("QV_GOLDEN_OUT", (dir / "out").c_str(), 1);
    unsetenv("QV_UPDATE_GOLDEN");
    std::filesystem::create_directories(dir / "golden");

    // 3 x 2 pixels in rows of 4 words: the fourth word of each row is not part of the picture.
    std::vector<uint32_t> picture = {0x112233, 0xFF0000, 0x00FF00, 0xDEAD,
                                     0x0000FF, 0xFFFFFF, 0x000000, 0xBEEF};
    ASSERT_TRUE(qvtest::writepng(dir / "golden" / "tiny.png", picture.data(), 3, 2, 16));
    qvtest::Picture back;
    ASSERT_TRUE(qvtest::readpng(dir / "golden" / "tiny.png", back));
    EXPECT_EQ(back.pixels,
              (std::vector<uint32_t>{0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}));

    EXPECT_TRUE(qvtest::matchesgolden("tiny", picture.data(), 3, 2, 16));
    picture[1] = 0xFD0202; // within 2
    EXPECT_TRUE(qvtest::matchesgolden("tiny", picture.data(), 3, 2, 16));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    picture[1] = 0xF00000; // 15 off in red
    EXPECT_FALSE(qvtest::matchesgolden("tiny", picture.data(), 3, 2, 16));
    EXPECT_TRUE(qvtest::matchesgolden("tiny", picture.data(), 3, 2, 16, 2, 1)); // one stray allowed
    qvtest::Picture diff;
    ASSERT_TRUE(qvtest::readpng(dir / "out" / "tiny.diff.png", diff));
    EXPECT_EQ(diff.pixels[1], 0xFF0000u);
    EXPECT_NE(diff.pixels[0], 0xFF0000u);
    ASSERT_TRUE(qvtest::readpng(dir / "out" / "tiny.actual.png", back));
    EXPECT_EQ(back.pixels[1], 0xF00000u);

    EXPECT_FALSE(qvtest::matchesgolden("tiny", picture.data(), 2, 2, 16)); // size differs
    EXPECT_FALSE(qvtest::matchesgolden("missing", picture.data(), 3, 2, 16));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "missing.actual.png"));
    setenv("QV_UPDATE_GOLDEN", "1", 1);
    EXPECT_TRUE(qvtest::matchesgolden("missing", picture.data(), 3, 2, 16));
    unsetenv("QV_UPDATE_GOLDEN");
    EXPECT_TRUE(qvtest::matchesgolden("missing", picture.data(), 3, 2, 16));
}

} // namespace
