// The Home Run Derby's booth in qvgame's transcript: hitters at the controls swing, their
// balls fly, and a home run past 408 feet is called by its distance band (one time in four);
// the computer's worked-out turns have no pitch to call, so only the welcome is said.
#include "../game/gamefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

std::vector<std::string> derby(uint32_t seed, bool swing) {
    std::vector<std::string> args = {"--derby", "8:3,9:3,10:3,11:3,12:3,13:3,14:3,15:3",
                                     "--length", "10", "--seed", std::to_string(seed), "--transcript"};
    if (swing) args.push_back("--swing");
    return args;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at++) n++;
    return n;
}

// The lowest distance of each band the call names, clips 7224..7232.
constexpr int bandFloor[] = {409, 459, 484, 509, 523, 539, 549, 559, 608};

TEST(DerbyTranscript, RealHitsAreCalledByTheirDistance) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    bool called = false;
    for (uint32_t seed = 1; seed <= 60 && !called; seed++) {
        const qvtest::RunResult run = qvgame(derby(seed, true));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(qvgame(derby(seed, true)).output, run.output) << "seed " << seed;
        EXPECT_EQ(count(run.output, "caption \"DerbyIntroPlay\""), 1);
        EXPECT_EQ(count(run.output, "caption \"AnnounceDerbyBatter\""), 8) << "each hitter comes up";
        EXPECT_GT(count(run.output, "caption \"DerbyHitNothingSpecial\"") +
                      count(run.output, "caption \"Longball\""),
                  0)
            << "drives that stay in";
        // The hitters' longest drives, from the figures after the transcript.
        std::istringstream lines(run.output);
        std::vector<int> longest;
        int calledFloor = 0;
        bool table = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("home runs  longest") != std::string::npos) {
                table = true;
                continue;
            }
            if (table && line.rfind("  ", 0) == 0) {
                std::istringstream fields(line.substr(line.rfind(')') + 1));
                int homers = 0, far = 0;
                fields >> homers >> far;
                if (homers) longest.push_back(far);
                continue;
            }
            int clip = 0;
            if (std::istringstream(line) >> clip && clip >= 7224 && clip <= 7232)
                calledFloor = std::max(calledFloor, bandFloor[clip - 7224]);
        }
        if (!calledFloor) continue;
        called = true;
        ASSERT_FALSE(longest.empty()) << run.output;
        EXPECT_GE(*std::max_element(longest.begin(), longest.end()), calledFloor)
            << "a call no home run went as far as\n"
            << run.output;
    }
    EXPECT_TRUE(called) << "no home run was called by its distance in sixty derbies";
}

TEST(DerbyTranscript, TheComputersTurnsHaveOnlyTheWelcome) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const qvtest::RunResult run = qvgame(derby(3, false));
    ASSERT_EQ(run.status, 0) << run.output;
    // Beside the welcome only the pauses of a silent booth.
    EXPECT_EQ(count(run.output, "caption \"") - count(run.output, "caption \"\""), 1) << run.output;
    EXPECT_EQ(count(run.output, "caption \"DerbyIntroPlay\""), 1) << run.output;
    EXPECT_NE(run.output.find("Finished after"), std::string::npos) << run.output;
}

} // namespace
