// The data builder's lineup cards: fielders, batting orders and rotations made from the
// generated player file, the check that the file fits the default rosters, and the cards
// as the league loads them.
#include "fatal.h"
#include "install.h"
#include "league.h"
#include "lineupcards.h"
#include "mem.h"
#include "players.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Built {
    qvtest::TempDir dir;
    bool players = false, cards = false;
    Built() {
        initram();
        fatalreports.store(0);
        players = QVDATA_BuildPlayers(fs::path(QV_SOURCE_DIR) / "data", dir.path());
        cards = players && QVDATA_BuildLineupCards(dir.path());
    }
};

Built &built() {
    static Built b;
    return b;
}

std::vector<int> roster(int team) {
    std::vector<int> ids;
    for (int slot = 0; slot < 25; slot++) ids.push_back(PLAYERDB_GetDefaultSlotPlayer(team, slot));
    return ids;
}

// The position a slot's player plays for the team (the squad's table on the squads).
int position(int team, int id) {
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_PackRatingsById(id, &r);
    const std::vector<int> ids = roster(team);
    PLAYERDB_SetAllStarPosition(team, int(std::find(ids.begin(), ids.end(), id) - ids.begin()), &r);
    return PLAYERDB_GetAttribute(&r, 9);
}

int rating(int id, int attribute) {
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_PackRatingsById(id, &r);
    return PLAYERDB_GetAttribute(&r, attribute);
}

class LineupCards : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(built().cards);
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s",
                      built().dir.path().c_str());
        ASSERT_EQ(PLAYERDB_Load(), 1);
        ASSERT_EQ(LEAGUE_LoadLineupCardFile(cards.data()), 1);
    }
    void TearDown() override { PLAYERDB_Free(); }
    QVDATA_LineupCards cards{};
};

} // namespace

TEST_F(LineupCards, EveryTeamFieldsItsRosterOnce) {
    EXPECT_EQ(fs::file_size(built().dir / LEAGUE_CARDFILE), 1820u);
    for (int team = 0; team < 35; team++) {
        SCOPED_TRACE(team);
        const LEAGUE_LineupCard &card = cards[size_t(team)];
        const std::vector<int> ids = roster(team);
        const bool dh = team <= 13 || team == 30;
        EXPECT_EQ(card.fielders[1], -1);
        std::set<int> lineup;
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
            if (p == 9 && !dh) {
                EXPECT_EQ(card.fielders[9], -1);
                continue;
            }
            const int id = card.fielders[p];
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "position " << p;
            EXPECT_NE(position(team, id), 1) << "position " << p;
            EXPECT_TRUE(lineup.insert(id).second) << "position " << p;
        }
        // A club fields each position with a player of that position.
        if (team < 30) {
            for (int p : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(position(team, card.fielders[p]), p);
        }

        // Nine places, each batter once; without a designated hitter the pitcher bats ninth.
        std::vector<int> order(card.order, card.order + 9);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        if (!dh) {
            EXPECT_EQ(order[8], 1);
        }

        // The rotation: four of the roster's starting pitchers, the first not yet chosen.
        EXPECT_EQ(card.rotationSize, 4);
        EXPECT_EQ(card.nextStarter, -1);
        std::set<int> rotation(card.rotation, card.rotation + 4);
        EXPECT_EQ(rotation.size(), 4u);
        for (int id : rotation) {
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
            PLAYERDB_PitcherRatings p{};
            PLAYERDB_PackPitcherRatingsById(id, &p);
            if (team < 30) {
                EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 63), PLAYERDB_STARTER) << id;
            }
        }
    }
}

TEST_F(LineupCards, BattingOrderPutsOnBaseAndSpeedFirstTheBestHitterThirdAndPowerFourth) {
    for (int team = 0; team < 35; team++) {
        SCOPED_TRACE(team);
        const LEAGUE_LineupCard &card = cards[size_t(team)];
        // The player of each place: the fielder of its position index, the DH's for 1.
        std::vector<int> batters;
        for (int place = 0; place < 9; place++) {
            const int index = card.order[place];
            if (index != 1)
                batters.push_back(card.fielders[index]);
            else
                batters.push_back(card.fielders[9]); // -1 for the pitcher's place
        }
        auto hitter = [](int id) {
            return id < 0 ? -1 : rating(id, 15) + rating(id, 16) + rating(id, 17);
        };
        auto power = [](int id) { return id < 0 ? -1 : rating(id, 17); };
        auto tablesetter = [](int id) {
            return id < 0 ? -1 : 2 * rating(id, 15) + rating(id, 16) + 2 * rating(id, 22);
        };
        for (int place = 0; place < 9; place++) {
            const int id = batters[size_t(place)];
            if (place != 2) {
                EXPECT_LE(hitter(id), hitter(batters[2])) << "place " << place;
            }
            if (place != 2 && place != 3) {
                EXPECT_LE(power(id), power(batters[3])) << "place " << place;
            }
            if (place >= 4) {
                EXPECT_LE(tablesetter(id), tablesetter(batters[1])) << "place " << place;
            }
        }
        EXPECT_GE(tablesetter(batters[0]), tablesetter(batters[1]));
        // After the first four, the better hitters bat earlier.
        for (int place = 5; place < 9; place++) {
            if (batters[size_t(place)] < 0) continue;
            EXPECT_LE(hitter(batters[size_t(place)]), hitter(batters[size_t(place - 1)]))
                << "place " << place;
        }
    }
}

TEST_F(LineupCards, TheLeagueStartsFromThem) {
    LEAGUE_Init();
    for (int team = 0; team < 35; team++) {
        EXPECT_EQ(std::memcmp(&LEAGUE_db->card(team), &cards[size_t(team)], 52), 0) << team;
        EXPECT_EQ(std::memcmp(&LEAGUE_db->defaultCard(team), &cards[size_t(team)], 52), 0) << team;
    }
    // A league-0 club without the designated hitter lets its pitcher bat ninth, in place of
    // the hitter the card names; a league-1 club with it bats its hitter fourth.
    uint8_t order[10];
    FE_settings.byte(FE_DHRULE) = 0;
    LEAGUE_GetBattingOrder(3, order);
    EXPECT_EQ(order[8], 1);
    EXPECT_EQ(order[9], 9);
    FE_settings.byte(FE_DHRULE) = 1;
    LEAGUE_GetBattingOrder(20, order);
    EXPECT_EQ(order[3], 1);
    // The starters come round in rotation order.
    const int first = LEAGUE_GetNextStarter(7);
    EXPECT_EQ(first, cards[7].rotation[0]);
    LEAGUE_AdvanceRotation(7);
    EXPECT_EQ(LEAGUE_GetNextStarter(7), cards[7].rotation[1]);
}

TEST(LineupCardBuild, RefusesAPlayerFileThatDoesNotFitTheDefaultRosters) {
    initram();
    fatalreports.store(0);
    qvtest::TempDir dir;
    ASSERT_TRUE(QVDATA_BuildPlayers(fs::path(QV_SOURCE_DIR) / "data", dir.path()));
    const std::string good = qvtest::readfile(dir / PLAYERDB_FILENAME);
    auto at = [](int id) {
        return id < 344 ? 4 + size_t(id) * 800 : 4 + size_t(344) * 800 + size_t(id - 344) * 376;
    };
    struct Case {
        const char *what;
        int id, attribute, value;
    };
    const int shortstop = PLAYERDB_GetDefaultSlotPlayer(4, 3),
              starter = PLAYERDB_GetDefaultSlotPlayer(4, 14);
    for (const Case &c : {Case{"team", shortstop, 0, 5}, Case{"position", shortstop, 2, 6},
                          Case{"pitching role", starter, 108, 2}}) {
        SCOPED_TRACE(c.what);
        std::string bad = good;
        auto *record = reinterpret_cast<PLAYERDB_FileRecord *>(&bad[at(c.id)]);
        ASSERT_EQ(PLAYERDB_SetFileAttribute(record, c.attribute, 0, uint32_t(c.value)), 1);
        qvtest::writefile(dir / PLAYERDB_FILENAME, bad);
        std::filesystem::remove(dir / LEAGUE_CARDFILE);
        EXPECT_FALSE(QVDATA_BuildLineupCards(dir.path()));
        EXPECT_FALSE(fs::exists(dir / LEAGUE_CARDFILE));
    }
    qvtest::writefile(dir / PLAYERDB_FILENAME, good);
    EXPECT_TRUE(QVDATA_BuildLineupCards(dir.path()));
}
