// A person's side in the field at the harder presets, where the person steers the fielders:
// a ball hit into the outfield is played to its end even when the person's keys only pitch.
#include "gamefixture.h"
#include "testutil.h"

#include <fstream>
#include <string>

namespace {

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(QvGameFielding, APersonsSideThatOnlyPitchesStillPlaysEachBallToItsEnd) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string keys = (dir.path() / "keys.txt").string();
    {
        std::ofstream script(keys);
        script << "# the first pitch, thrown for a strike, again and again\n";
        for (int t = 900; t < 13000; t += 60) script << t << " S down\n" << t + 12 << " S up\n";
    }
    // ROOKIE and PRO leave the fielders to the person. The home side (the person's) fields
    // first; seed 1's visitors put the first pitches in play into the outfield. The frames
    // go through the software renderer, a fraction of the 3D driver's cost for the same game.
    for (const char *preset : {"1", "2"}) {
        const std::string out = (dir.path() / preset).string();
        std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string(),
                                         "CPH", "VMB", "--seed", "1", "--play", "CPH",
                                         "--preset", preset, "--frame-ticks", "10", "--software",
                                         "--ticks", "13000", "--keys", keys, "--log", out};
        const auto r = qvtest::runprogram(argv, gametest::installtree());
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string log = qvtest::readfile(std::filesystem::path(out) / "game1-log.txt");
        // The computer took the loose ball for the idle person: play after play ended and
        // the next batter came up, where the ball used to lie still in the outfield.
        EXPECT_GE(count(log, "batter up"), 4) << "preset " << preset << "\n" << log;
    }
}

} // namespace
