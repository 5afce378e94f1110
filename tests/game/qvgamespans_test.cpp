// The 3D driver's span levels: the same game drawn at every level the processor has (a
// pixel at a time, four with AVX2, eight with AVX-512, chosen through VORTIK_SPANS) gives
// the same frames, byte for byte.
#include "../lib/vortikfixture.h"
#include "gamefixture.h"
#include "golden.h"
#include "testutil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(QvGameSpans, EverySpanLevelDrawsTheSameGameFrames) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::vector<std::string> ticks = {"200", "500", "700", "900"}; // the fly-in, the first pitches
    static constexpr const char *names[3] = {"scalar", "avx2", "avx512"};
    std::vector<std::vector<qvtest::Picture>> levels;
    for (int32_t asked = VORTIK_SPANSSCALAR; asked <= VORTIK_SPANSAVX512; asked++) {
        const std::string level = names[asked];
        SCOPED_TRACE(level);
        qvtest::TempDir dir;
        std::vector<std::string> args = {(qvtest::bindir() / "qvgame").string(), "CPH", "VMB",
                                         "--seed", "7", "--innings", "1", "--frame-ticks", "10",
                                         "--ticks", ticks.back(), "--out", dir.path().string()};
        for (const std::string &t : ticks) args.insert(args.end(), {"--shot", t});
        const auto r = qvtest::runprogram(args, gametest::installtree(),
                                          {"VORTIK_SPANS=" + level});
        ASSERT_EQ(r.status, 0) << r.output;
        // The level drawn with: the one asked for, as far as the processor has it.
        const std::string inuse = names[std::min(asked, vortiktest::topspanlevel())];
        EXPECT_NE(r.output.find("VORTIK_SPANS=" + level + ": " + inuse + " spans"),
                  std::string::npos)
            << r.output;
        levels.emplace_back();
        for (const std::string &t : ticks) {
            qvtest::Picture shot;
            ASSERT_TRUE(qvtest::readpng(dir.path() / ("game1-tick" + t + ".png"), shot)) << t;
            levels.back().push_back(shot);
        }
    }
    // A level the processor lacks runs as the highest below it: the same frames again.
    for (size_t l = 1; l < levels.size(); l++)
        for (size_t f = 0; f < ticks.size(); f++) {
            const qvtest::Picture &a = levels[0][f], &b = levels[l][f];
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            EXPECT_TRUE(a.pixels == b.pixels) << "level " << l << ", tick " << ticks[f];
        }
}

} // namespace
