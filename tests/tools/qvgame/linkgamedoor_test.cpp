// The seeded door adversary at a few seeds (doorseed.h): strangers at a waiting host
// (qvgame's direct and lobby hosts, the program's own host screens), and the real joiner
// arriving among them; the two play a one-inning game to the same end. The soak runs
// hundreds. QV_DOOR_SEED runs one seed instead.
#include "doorseed.h"

namespace {

struct DoorSeeded {
    door::Mode mode;
    uint64_t seed;
    bool people = true; // the pair as people (else two qvgame machines that play at once)
    // The people drawn before the quiet ones came (those who touch nothing but their
    // confirmations, and a host's player who turns callers away): each seed as it ran then,
    // and with no machine stalled unless QV_DOOR_STALL asks for one.
    bool quiet = false;
};

class DoorSeeds : public ::testing::TestWithParam<DoorSeeded> {};

TEST_P(DoorSeeds, TheHostWaitsOnAndThePairPlaysTheSameGame) {
    if (spawntest::install().empty() ||
        access((spawntest::install() + "/install.dat").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no install tree (QV_INSTALL)";
    const DoorSeeded s = GetParam();
    for (const uint64_t seed : door::seeds({s.seed})) {
        const std::string report =
            door::run(door::plan(seed, s.mode, door::strangersOf(seed), s.people, s.quiet,
                                 std::getenv("QV_DOOR_STALL") != nullptr));
        EXPECT_TRUE(report.empty()) << report;
    }
}

// Seeds drawn before the pair were people, with their strangers alone: a seed whose
// strangers keep the joiner waiting a while (six strangers, one calling again and again), and
// seeds that each broke a host once: a caller that said hello and hung up
// inside the take ended qvgame's direct host (32) and the program's host screen (11); the
// lobby restarted while its host waited ended the host (2); strangers behind the host's own
// address took its allowance of listings while it listed its game again after a caller that
// went, and the refusal ended it (1). The soak runs these among its hundreds.
//
// And seeds whose pair are people, with strangers that keep no caller's place for long: the
// program's join screens wait 71 s before they confirm at qvgame's host, behind a stranger
// of another version (123); the program's host screens, whose player confirms 12 s after his
// friend's team shows, play a game that the qvgame joiner pauses for 19 s (121); the
// program's host screens play a game into its seventh extra inning, in one of whose menus
// the host's look-for and the joiner's pitching change crossed on the line, and the two
// games parted at the next pitch (36).
const DoorSeeded doorSeeded[] = {
    {door::DIRECT, 7, false}, {door::DIRECT, 32, false}, {door::MENUS, 11, false},
    {door::LOBBY, 2, false},  {door::LOBBY, 1, false},   {door::DIRECT, 123},
    {door::MENUS, 121},       {door::MENUS, 36},
};

INSTANTIATE_TEST_SUITE_P(Seeds, DoorSeeds, ::testing::ValuesIn(doorSeeded),
                         [](const testing::TestParamInfo<DoorSeeded> &i) {
                             return std::string(i.param.mode == door::DIRECT  ? "Direct"
                                                : i.param.mode == door::LOBBY ? "Lobby"
                                                                              : "Menus") +
                                    std::to_string(i.param.seed) + (i.param.people ? "People" : "");
                         });

} // namespace
