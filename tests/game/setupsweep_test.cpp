// Every pairing of the shipped clubs, and the two all-star squads, set up through the
// front end's start from the built data set: ten different players a side, a pitcher on
// the mound, the designated hitter batting only under the rule, and the card's players
// fielded where they are fit.
#include "condition.h"
#include "gamefixture.h"
#include "matchsetup.h"

#include <set>

namespace {

// Starts games through FE_StartGame for 872 pairings, the 30 clubs each home and away plus two
// all-star games, and passes both sides to checkside. It compares the actors, roster slots and
// batting order left in GAME_block and GAME_state with the lineup card. A second test repeats one
// seeded start and compares the leading bytes of GAME_block.
class SetupSweep : public gametest::GameFixture {};

// Actors are numbered side * 10 + p: p 1 is the pitcher, p 9 the designated hitter, so actor 19 is
// side 1's hitter.
void checkside(int side, int dh, const std::string &what) {
    const int team = GAME_state[GAME_HOMETEAM + side];
    std::set<int> slots;
    for (int p = 0; p < 10; p++) {
        const int slot = ROSTER_ActorSlot(side * 10 + p);
        ASSERT_LT(slot, ROSTER_RosterCount(side)) << what;
        ASSERT_GE(GAME_block.rosterIds[side][slot], 0) << what;
        ASSERT_EQ(ROSTER_ActorSide(side * 10 + p), side) << what;
        slots.insert(slot);
        const bool pitcher = ROSTER_SlotPitcher(side, slot) != nullptr;
        ASSERT_EQ(pitcher, p == 1) << what << " position " << p;
    }
    // The set drops duplicates, so a slot shared by two actors leaves fewer than ten.
    ASSERT_EQ(slots.size(), 10u) << what;
    int32_t card[10];
    LEAGUE_GetLineupFielders(team, card);
    for (int p : {0, 2, 3, 4, 5, 6, 7, 8}) {
        int held = -1;
        for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
            if (GAME_block.rosterIds[side][slot] == card[p]) held = slot;
        // A card player missing from the roster leaves held at -1 and is skipped, as is one whose
        // attribute 25 is 11 or more: someone else may field there.
        if (held < 0 || PLAYERDB_GetAttribute(ROSTER_SlotRatings(side, held), 25) >= 11) continue;
        ASSERT_EQ(ROSTER_ActorSlot(side * 10 + p), held) << what << " card position " << p;
    }
    // The designated hitter's slot bats only under the rule.
    const int dhslot = ROSTER_ActorSlot(side * 10 + 9),
              pitcherslot = ROSTER_ActorSlot(side * 10 + 1);
    bool dhbats = false, pitcherbats = false;
    for (int k = 0; k < 9; k++) {
        dhbats |= GAME_block.orderBySlot[side][k] == dhslot;
        pitcherbats |= GAME_block.orderBySlot[side][k] == pitcherslot;
    }
    ASSERT_EQ(dhbats, dh == 1) << what;
    ASSERT_EQ(pitcherbats, dh == 0) << what;
}

TEST_F(SetupSweep, EveryPairingOfClubsAndTheAllStars) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    FE_settings.byte(FE_GAMEMODE) = 0;
    std::vector<std::pair<int, int>> pairs = {{30, 31}, {31, 30}};
    for (int home = 0; home < 30; home++)
        for (int visitors = 0; visitors < 30; visitors++)
            if (home != visitors) pairs.push_back({home, visitors});
    for (auto [home, visitors] : pairs) {
        // The parity is the same with home and visitors swapped; 30 and 31 add up to 61, so the
        // all-star games use the rule.
        const int dh = (home + visitors) % 2;
        gametest::seedwords(uint32_t(home * 31 + visitors));
        FE_StartGame(home, visitors, -1, dh, 9, 9, -1);
        const std::string what = std::to_string(home) + " v " + std::to_string(visitors);
        for (int side = 0; side < 2; side++) {
            checkside(side, dh, what + " side " + std::to_string(side));
            // An ASSERT in checkside returns only from checkside, so the sweep has to stop itself
            // here.
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(SetupSweep, TheSameSeedSetsUpTheSameGame) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    std::vector<uint8_t> first;
    for (int round = 0; round < 2; round++) {
        gametest::seedwords(77);
        FE_StartGame(3, 20, -1, 1, 9, 9, -1);
        const uint8_t *at = reinterpret_cast<const uint8_t *>(&GAME_block);
        std::vector<uint8_t> image(at, at + GAME_CLEARBYTES);
        if (round == 0)
            first = image;
        else
            EXPECT_TRUE(first == image);
    }
}

} // namespace
