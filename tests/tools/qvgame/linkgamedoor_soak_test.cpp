// The seeded door adversary at hundreds of seeds, at qvgame's direct host, its lobby host and
// the program's own host screens (see doorseed.h): QV_DOOR_SEEDS seeds from QV_DOOR_FIRST (100
// from 1 unless given, at each host), or the seeds QV_DOOR_SEED lists; QV_DOOR_STRANGERS fixes
// the number of strangers (else 2 to 9, drawn). Every broken seed is reported with its
// strangers' scripts, what they did and what the two programs said. Here the joiner's time to
// the game is held to the bound as it stands, however loaded the machine, and every run has
// busy loops on every core beside it (QV_SOAK_LOAD sets how many).
#include "busyload.h"
#include "doorseed.h"

namespace {

std::vector<uint64_t> doorDefaults() {
    std::vector<uint64_t> s;
    for (uint64_t i = 1; i <= 100; i++) s.push_back(i);
    return s;
}

void runDoorSeeds(door::Mode mode) {
    if (spawntest::install().empty() ||
        access((spawntest::install() + "/install.dat").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no install tree (QV_INSTALL)";
    int broken = 0, runs = 0;
    for (const uint64_t seed : door::seeds(doorDefaults())) {
        // Each seed's run beside busy loops on every core, which end with it (or within the
        // longest run's time). The joiner's time to the game is held to the bound as it stands.
        qvtest::BusyLoad load(7200);
        const std::string report = door::run(door::plan(seed, mode, door::strangersOf(seed)), true);
        runs++;
        if (!report.empty()) {
            broken++;
            ADD_FAILURE() << report;
        }
    }
    std::printf("[door] %d of %d seeds broke\n", broken, runs);
}

// The program's join screens (headless) at qvgame's direct host in standard play, with no
// stranger at its door: the two play one whole game, the same event log to the same end.
TEST(DoorAdversary, TheProgramsJoinScreensPlayAWholeGameAtQvgamesHostInStandardPlay) {
    if (spawntest::install().empty() ||
        access((spawntest::install() + "/install.dat").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no install tree (QV_INSTALL)";
    door::Plan p;
    p.seed = 134;
    p.mode = door::DIRECT;
    p.person = true;
    p.unmanagedDraw = true;
    ASSERT_TRUE(p.standardHost());
    const std::string report = door::run(p, true);
    EXPECT_TRUE(report.empty()) << report;
}

TEST(DoorAdversary, DirectHostAtEverySeed) { runDoorSeeds(door::DIRECT); }
TEST(DoorAdversary, LobbyHostAtEverySeed) { runDoorSeeds(door::LOBBY); }
TEST(DoorAdversary, TheProgramsHostScreensAtEverySeed) { runDoorSeeds(door::MENUS); }

} // namespace
