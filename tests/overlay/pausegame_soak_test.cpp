// A computer-vs-computer game of one inning on the null presenter, paused from the keyboard
// with Esc at three points for 600 ticks each, plays exactly as the same seed unpaused: the
// same event log and box score, the held ticks only added to the ticks run. A few minutes
// of drawn frames in the sanitised build.
#include "../game/gamefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Played {
    qvtest::RunResult result;
    std::string log;
};

Played play(const std::string &keys) {
    qvtest::TempDir dir;
    std::vector<std::string> args = {(qvtest::bindir() / "qvgame").string(), "CPH", "VMB", "--seed", "7",
                                     "--innings", "1", "--frame-ticks", "4", "--log",
                                     (dir / "logs").string()};
    if (!keys.empty()) {
        qvtest::writefile(dir / "keys.txt", keys);
        args.insert(args.end(), {"--keys", (dir / "keys.txt").string()});
    }
    Played run{qvtest::runprogram(args, gametest::installtree()), {}};
    run.log = qvtest::readfile(dir / "logs" / "game1-log.txt");
    return run;
}

int finalTicks(const std::string &out) {
    const size_t at = out.find("Final after ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 12);
}

// The output after the line with the ticks run up to the stat captions shown (which are
// presentation, timed by drawn frames): the line score, the box score and the computer
// manager's calls.
std::string boxScore(const std::string &out) {
    const size_t at = out.find("Final after ");
    if (at == std::string::npos) return "";
    const size_t from = out.find('\n', at), to = out.find("Stat captions");
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(PauseGameSoak, PausesOfAComputerGameChangeNothingButTheTicksRun) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    std::string keys;
    for (int at : {3000, 9000, 15000})
        for (int t : {at, at + 600})
            keys += std::to_string(t) + " ESCAPE down\n" + std::to_string(t + 8) + " ESCAPE up\n";
    const Played plain = play(""), paused = play(keys);
    ASSERT_EQ(plain.result.status, 0) << plain.result.output;
    ASSERT_EQ(paused.result.status, 0) << paused.result.output;
    ASSERT_FALSE(plain.log.empty());
    EXPECT_EQ(paused.log, plain.log);
    EXPECT_EQ(boxScore(paused.result.output), boxScore(plain.result.output));
    // The menu held the game: each pause opens once the ball is still and closes on the
    // second Esc, give or take the frame (4 ticks) the keys land in.
    const int held = finalTicks(paused.result.output) - finalTicks(plain.result.output);
    EXPECT_GT(held, 3 * 300) << paused.result.output;
    EXPECT_LE(held, 3 * (600 + 4)) << paused.result.output;
}

} // namespace
