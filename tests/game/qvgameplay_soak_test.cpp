// A person at the keyboard plays the whole first inning in qvgame: batting for the visitors
// (Normal swings with S) and then pitching to the home side (S picks the first pitch and
// throws it for a strike), the overlays in Help mode, fielding and baserunning Automatic,
// until both halves end with their third out. About twenty seconds of drawn frames. And a
// whole nine-inning game at Rookie with the same key every second, to its last out, with its
// length at 60 ticks a second (about seven minutes of drawn frames).
#include "gamefixture.h"
#include "testutil.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

TEST(QvGamePlaySoak, BothHalvesOfTheFirstInningFromTheKeyboard) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string keys = (dir.path() / "keys.txt").string();
    {
        std::ofstream out(keys);
        for (int t = 900; t < 22000; t += 60) out << t << " S down\n" << t + 12 << " S up\n";
    }
    const std::string logs = (dir.path() / "logs").string();
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "CPH", "VMB",
                                       "--seed", "1", "--play", "VMB", "--frame-ticks", "10",
                                       "--ticks", "22000", "--keys", keys, "--log", logs},
                                      gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string log = qvtest::readfile(std::filesystem::path(logs) / "game1-log.txt");
    const size_t top = log.find("end of the top of the 1st");
    const size_t bottom = log.find("end of the bottom of the 1st");
    ASSERT_NE(top, std::string::npos) << log;
    ASSERT_NE(bottom, std::string::npos) << log;
    // The person's pitches reached the home batters between the two.
    EXPECT_NE(log.find("pitch kind 0", top), std::string::npos);
}

// The person at Rookie (fielding and running theirs to steer: the computer takes a loose
// ball a person leaves alone) presses S once a second, as a swing and as the first pitch.
TEST(QvGamePlaySoak, NineInningsAtRookieFromTheKeyboard) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string keys = (dir.path() / "keys.txt").string();
    constexpr int limit = 400000; // nearly two hours at 60 ticks a second
    {
        std::ofstream out(keys);
        for (int t = 900; t < limit; t += 60) out << t << " S down\n" << t + 12 << " S up\n";
    }
    const std::string logs = (dir.path() / "logs").string();
    const auto r = qvtest::runprogram(
        {(qvtest::bindir() / "qvgame").string(), "CPH", "VMB", "--seed", "1", "--play", "VMB",
         "--preset", "1", "--frame-ticks", "10", "--ticks", std::to_string(limit), "--keys", keys,
         "--log", logs},
        gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string log = qvtest::readfile(std::filesystem::path(logs) / "game1-log.txt");
    EXPECT_NE(log.find("end of the top of the 9th"), std::string::npos) << log;
    EXPECT_NE(log.find("game over"), std::string::npos) << log;
    const size_t at = r.output.find("Final after ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const long ticks = std::stol(r.output.substr(at + 12));
    EXPECT_LT(ticks, limit);
    std::printf("nine innings at Rookie from the keyboard: %ld game ticks, %.1f minutes\n", ticks,
                double(ticks) / 3600.0);
}

} // namespace
