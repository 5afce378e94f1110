// BEGINNER asks for the Help overlays: a person's batter sees the batting controls, with his
// own team's emblem, from the game's first pitch, without a visit to the pause menu's options.
#include "gamefixture.h"
#include "golden.h"
#include "testutil.h"

#include <string>

namespace {

TEST(QvGameHelp, BeginnersBatterSeesTheBattingLegendAtTheFirstPitch) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    // The visitors (the person's side) bat first; tick 1400 is the batting view before the
    // game's first pitch.
    const std::vector<std::string> args = {(qvtest::bindir() / "qvgame").string(),
                                           "CPH", "VMB", "--seed", "1", "--play", "VMB",
                                           "--preset", "0", "--frame-ticks", "10", "--ticks",
                                           "1400", "--shot", "1400", "--out",
                                           dir.path().string()};
    const auto r = qvtest::runprogram(args, gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    qvtest::Picture shot;
    ASSERT_TRUE(qvtest::readpng(dir.path() / "game1-tick1400.png", shot)) << r.output;
    EXPECT_TRUE(qvtest::matchesgolden("game_beginner_firstpitch", shot.pixels.data(), shot.width,
                                      shot.height, shot.width * 4));
}

} // namespace
