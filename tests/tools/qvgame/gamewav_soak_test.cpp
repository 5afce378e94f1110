// A whole drawn game heard through the sound driver's null output: speech over the crowd
// over the music never clips, and the sound lasts as long as the game's ticks do.
#include "game/gamefixture.h"
#include "sndcodec.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GameWav, AWholeGameNeverClipsAndKeepsTheGamesTime) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no install tree";
    qvtest::TempDir dir;
    const std::string wav = (dir / "game.wav").string();
    const qvtest::RunResult r = qvtest::runprogram(
        {(qvtest::bindir() / "qvgame").string(), "3", "7", "--innings", "3", "--seed", "7",
         "--wav", wav},
        root);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string ticks = gametest::lineafter(r.output, "Final after ");
    ASSERT_FALSE(ticks.empty()) << r.output;
    const double seconds = std::atof(ticks.c_str()) / 60.0;
    WAVSOUND w;
    std::string error;
    ASSERT_TRUE(WAV_Load(wav, w, error)) << error;
    ASSERT_EQ(w.rate, 22050);
    const double heard = double(w.samples.size()) / w.channels / w.rate;
    EXPECT_NEAR(heard / seconds, 1.0, 0.001) << heard << " s of sound for " << seconds << " s";
    size_t clipped = 0;
    int peak = 0;
    for (int16_t s : w.samples) {
        if (s >= 32767 || s <= -32767) clipped++;
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_EQ(clipped, 0u);
    EXPECT_GT(peak, 8000) << "the game is heard";
}

} // namespace
