// A drawn Home Run Derby from the batter's view choice: the derby's camera cues turn the
// batter cameras, the derby's own camera watching the hitter while he is announced and his
// stance camera framing him before the pitch, with the derby box of his figures beside; in
// the pitch's flight the derby box stands alone, the pitch-type strip taken down.
#include "gamefixture.h"
#include "golden.h"
#include "testutil.h"

#include <string>

namespace {

TEST(QvGameDerby, TheCuesTurnTheBatterCamerasOfADrawnDerby) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    // State 41: the hitter settles while the booth announces him (the watch cue). State 43:
    // the pitcher is about to deliver (the stance cue). State 44: the pitch is in flight.
    const std::vector<std::string> args = {
        (qvtest::bindir() / "qvgame").string(), "--derby", "CPH:2", "--pitches", "--length", "1",
        "--swing", "--view", "5", "--shot", "41", "--shot", "43", "--shot", "44",
        "--out", dir.path().string()};
    const auto r = qvtest::runprogram(args, gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("drawn through the 3D driver"), std::string::npos) << r.output;
    const struct {
        const char *name, *state;
    } shots[] = {{"derby_cue_watch", "41"}, {"derby_cue_stance", "43"}, {"derby_pitch_flight", "44"}};
    for (const auto &[name, state] : shots) {
        qvtest::Picture shot;
        ASSERT_TRUE(qvtest::readpng(dir.path() / ("derby-state" + std::string(state) + ".png"), shot))
            << r.output;
        // Texels along the close camera's grazing ground and the players' edges round apart
        // in optimised and debug builds (about 1% of the frame); the two cameras differ in
        // some 80% of it, so 2% of strays still tells them apart.
        EXPECT_TRUE(qvtest::matchesgolden(name, shot.pixels.data(), shot.width, shot.height,
                                          shot.width * 4, 2, shot.width * shot.height / 50));
    }
    // Only the derby's own play states can be asked for.
    const auto bad = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--derby",
                                         "CPH:2", "--shot", "37"},
                                        gametest::installtree());
    EXPECT_EQ(bad.status, 2) << bad.output;
}

} // namespace
