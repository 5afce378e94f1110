// The seeded door adversary at a few seeds (doorseed.h): strangers at a waiting host (qvgame's
// direct and lobby hosts, the program's own host screens), and the real joiner arriving among them; the two play a
// one-inning game to the same end. The seeds here hold on the code as it stands; the soak
// runs hundreds. QV_DOOR_SEED runs one seed instead.
#include "doorseed.h"

namespace {

struct DoorSeeded {
    door::Mode mode;
    uint64_t seed;
};

class DoorSeeds : public ::testing::TestWithParam<DoorSeeded> {};

TEST_P(DoorSeeds, TheHostWaitsOnAndThePairPlaysTheSameGame) {
    if (spawntest::install().empty() ||
        access((spawntest::install() + "/install.dat").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no install tree (QV_INSTALL)";
    const DoorSeeded s = GetParam();
    for (const uint64_t seed : door::seeds({s.seed})) {
        const std::string report = door::run(door::plan(seed, s.mode, door::strangersOf(seed)));
        EXPECT_TRUE(report.empty()) << report;
    }
}

// Seeds whose strangers keep the joiner waiting a while (five or six strangers each) and
// which hold now.
const DoorSeeded doorSeeded[] = {
    {door::DIRECT, 7},
    {door::LOBBY, 4},
    {door::MENUS, 6},
};

INSTANTIATE_TEST_SUITE_P(Seeds, DoorSeeds, ::testing::ValuesIn(doorSeeded),
                         [](const testing::TestParamInfo<DoorSeeded> &i) {
                             return std::string(i.param.mode == door::DIRECT  ? "Direct"
                                                : i.param.mode == door::LOBBY ? "Lobby"
                                                                              : "Menus") +
                                    std::to_string(i.param.seed);
                         });

} // namespace
