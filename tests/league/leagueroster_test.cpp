// League roster access: finding players, ratings as the league builds them, trades and
// their checks, jersey numbers, created players, statistics, condition, the derby top ten
// and the ratings the statistics screens lend.
#include "leaguefixture.h"

#include <algorithm>
#include <vector>

using leaguetest::League;

namespace {

int id(int team, int slot) { return LEAGUE_GetSlotPlayerId(team, slot); }

std::pair<int, int> where(void (*find)(int, int *, int *), int player) {
    int team = -1, slot = -1;
    find(player, &team, &slot);
    return {team, slot};
}

PLAYERDB_PlayerRatings ratings(int team, int slot) {
    PLAYERDB_PlayerRatings r{};
    LEAGUE_GetPlayerRatings(team, slot, &r);
    return r;
}

int attribute(int team, int slot, int a) {
    const PLAYERDB_PlayerRatings r = ratings(team, slot);
    return PLAYERDB_GetAttribute(&r, a);
}

int firstpitcherslot(int team) { return PLAYERDB_SLOTS - playerdb_layout::pitchercount(team); }

} // namespace

class LeagueRoster : public League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
    }
};

TEST_F(LeagueRoster, FindingPlayers) {
    // An all-star is found on his own club, never on a squad.
    const int star = id(30, 0);
    const auto home = where(LEAGUE_FindPlayer, star);
    EXPECT_LT(home.first, 30);
    EXPECT_EQ(id(home.first, home.second), star);
    EXPECT_EQ(where(LEAGUE_FindAllStarPlayer, star), std::make_pair(30, 0));
    EXPECT_EQ(where(LEAGUE_FindPlayer, id(33, 7)), std::make_pair(33, 7));
    EXPECT_EQ(where(LEAGUE_FindPlayer, 5000), std::make_pair(0, 0));
    EXPECT_EQ(where(LEAGUE_FindAllStarPlayer, id(33, 7)), std::make_pair(0, 0));

    // The plain search stops at a team's first empty slot; the all-slots search does not.
    const int created = create(0, 4, 5, "Ida Ode");
    roster(35).ids[0] = -1;
    roster(35).ids[3] = int16_t(created);
    EXPECT_EQ(where(LEAGUE_FindPlayer, created), std::make_pair(0, 0));
    EXPECT_EQ(where(LEAGUE_FindPlayerAllSlots, created), std::make_pair(35, 3));
    EXPECT_EQ(where(LEAGUE_FindInCreatedTeam, created), std::make_pair(35, 3));
    EXPECT_EQ(LEAGUE_GetRosterCount(35), 1);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(35, 0), -1);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(36, 0), -1);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(3, 25), -1);
}

TEST_F(LeagueRoster, RatingsCarryTeamJerseyAndSquadPosition) {
    const PLAYERDB_PlayerRatings club = ratings(12, 3);
    EXPECT_EQ(PLAYERDB_GetAttribute(&club, 26), 12);
    EXPECT_EQ(PLAYERDB_GetAttribute(&club, 6), 4); // slot + 1
    EXPECT_EQ(PLAYERDB_GetAttribute(&club, 9), 4);

    // Squad 30 has no third baseman: slot 4 is a second shortstop by the squad's table, and
    // every all-star keeps his own club in the team field.
    for (int slot = 0; slot < 25; slot++) {
        SCOPED_TRACE(slot);
        const auto home = where(LEAGUE_FindPlayer, id(30, slot));
        EXPECT_EQ(attribute(30, slot, 26), home.first);
        EXPECT_EQ(attribute(30, slot, 9), playerdb_layout::allstarpositions[0][slot]);
    }

    // The league's override wins over the file's number.
    LEAGUE_db->set8(LEAGUE_Offset(LEAGUE_JERSEYS, id(12, 3)), 77);
    EXPECT_EQ(LEAGUE_GetSlotJerseyNumber(12, 3), 77);
    EXPECT_EQ(LEAGUE_GetOwnJerseyNumber(12, 3), 4);

    // An empty slot builds an empty record.
    roster(12).ids[3] = -1;
    EXPECT_EQ(attribute(12, 3, 9), 0);
    EXPECT_EQ(attribute(12, 3, 26), 0);
}

TEST_F(LeagueRoster, TradesThatLeaveARosterIllegalAreRefused) {
    // Club slots: regulars 0..7 (codes 0, 2..8), bench from 8, pitchers from the first
    // pitcher slot on.
    auto regulars = [](int team) {
        std::vector<int> ids;
        for (int s = 0; s < 8; s++) ids.push_back(id(team, s));
        return ids;
    };
    auto pitchers = [](int team, int n) {
        std::vector<int> ids;
        for (int k = 0; k < n; k++) ids.push_back(id(team, firstpitcherslot(team) + k));
        return ids;
    };
    auto join = [](std::vector<int> a, const std::vector<int> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char *what;
        std::vector<int> team5, team6;
        int teamA, slotA, teamB, slotB;
        int valid;
    };
    const std::vector<int> r5 = regulars(5), r6 = regulars(6);
    // Bench slot 8 is a second catcher, 9 a second shortstop, 12 a second centre fielder: a
    // team that keeps one still covers the position after a trade.
    const int catcher5 = id(5, 8), shortstop5 = id(5, 9), shortstop6 = id(6, 9),
              centre6 = id(6, 12);
    const std::vector<Case> cases = {
        {"pitcher for pitcher", join(r5, pitchers(5, 4)), join(r6, pitchers(6, 4)), 5, 8, 6, 8, 1},
        {"down to 3 pitchers", join(r5, pitchers(5, 4)),
         join(join(r6, {shortstop6}), pitchers(6, 11)), 5, 8, 6, 3, 0},
        {"the other side down to 3", join(join(r5, {shortstop5}), pitchers(5, 11)),
         join(r6, pitchers(6, 4)), 5, 3, 6, 8, 0},
        {"up to 17 pitchers", join(join(join(r5, {catcher5}), pitchers(5, 11)), pitchers(7, 5)),
         join(r6, pitchers(6, 11)), 5, 8, 6, 8, 0},
        {"up to 16 pitchers", join(join(join(r5, {catcher5}), pitchers(5, 11)), pitchers(7, 4)),
         join(r6, pitchers(6, 11)), 5, 8, 6, 8, 1},
        {"the only catcher for a centre fielder", join(r5, pitchers(5, 11)),
         join(join(r6, {centre6}), pitchers(6, 11)), 5, 0, 6, 6, 0},
        {"the only catcher for a catcher", join(r5, pitchers(5, 11)), join(r6, pitchers(6, 11)), 5,
         0, 6, 0, 1},
        {"an empty slot", join(r5, pitchers(5, 11)), join(r6, pitchers(6, 11)), 5, 20, 6, 0, 0},
        {"the pool counts only the club: catcher for a shortstop", join(r5, pitchers(5, 11)), r6, 5,
         0, 35, 0, 0},
        {"the pool counts only the club: pitcher for a shortstop", join(r5, pitchers(5, 11)), r6, 5,
         8, 35, 0, 1},
        {"within one roster", join(r5, pitchers(5, 4)), r6, 5, 0, 5, 8, 1},
        {"out of range", r5, r6, 5, 25, 6, 0, 0},
    };
    create(0, 4, 9, "Sam Stop"); // team 35's only player, a shortstop
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setroster(5, c.team5);
        setroster(6, c.team6);
        EXPECT_EQ(LEAGUE_IsTradeValid(c.teamA, c.slotA, c.teamB, c.slotB), c.valid);
    }
}

TEST_F(LeagueRoster, ATradeSwapsThePlayersAndRenumbersThem) {
    const int a = id(1, 20), b = id(2, 20);
    LEAGUE_TradePlayers(1, 20, 2, 20);
    EXPECT_EQ(id(1, 20), b);
    EXPECT_EQ(id(2, 20), a);
    EXPECT_EQ(FE_settings.byte(108), 1);
    // Both wore 21 at home and keep it: the number left with the player it belonged to.
    EXPECT_EQ(LEAGUE_GetSlotJerseyNumber(1, 20), 21);
    EXPECT_EQ(LEAGUE_db->get8(458361 + a), 0xFF);
    LEAGUE_ResetRosters();
    EXPECT_EQ(id(1, 20), a);
    EXPECT_EQ(FE_settings.byte(108), 0);
}

TEST_F(LeagueRoster, JerseyNumberWalk) {
    // Team 10 wears 1..25 by slot; a created player with his own number comes over from the
    // created team in place of slot 20 (who wore 21).
    struct Case {
        const char *what;
        int own;
        std::vector<std::pair<int, int>> worn; // (slot, number) on team 10
        int expected;
    };
    const std::vector<Case> cases = {
        {"own number free", 60, {}, 60},
        {"the leaver's number is free again", 21, {}, 21},
        {"12 taken, 13 free", 12, {{12, 50}}, 13},
        {"98 taken, 0 free", 98, {{3, 98}}, 0},
        {"98 and 0 taken", 98, {{3, 98}, {4, 0}}, 4},
        {"a number above 98 wraps to 0", 110, {{3, 110}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 0), -1);
        LEAGUE_ResetRosters();
        const int created = create(0, 1, c.own, "Rob Arm");
        for (auto [slot, number] : c.worn) LEAGUE_db->set8(458361 + id(10, slot), uint8_t(number));
        LEAGUE_TradePlayers(35, 0, 10, 20);
        EXPECT_EQ(LEAGUE_GetSlotJerseyNumber(10, 20), c.expected);
        EXPECT_EQ(LEAGUE_db->get8(458361 + 825), c.expected == c.own ? 0xFF : c.expected);
        for (int s = 0; s < 25; s++)
            if (s != 20) {
                EXPECT_NE(LEAGUE_GetSlotJerseyNumber(10, s), c.expected) << s;
            }
        EXPECT_EQ(id(10, 20), created);
    }
}

TEST_F(LeagueRoster, AllStarSquadTakesItsPlayersOwnPositions) {
    int32_t squad[25];
    for (int s = 0; s < 25; s++) squad[s] = id(30, s);
    squad[0] = id(3, 9); // a bench shortstop catches for the squad
    LEAGUE_SetAllStarSquad(squad, 30);
    EXPECT_EQ(id(30, 0), id(3, 9));
    EXPECT_EQ(FE_settings.byte(108), 1);
    FE_settings.byte(FE_LEAGUEMODE) = 1; // the working table, as while a season runs
    EXPECT_EQ(attribute(30, 0, 9), 4);
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    EXPECT_EQ(attribute(30, 0, 9), 0);
    // Numbers stay unique on the squad.
    std::vector<int> numbers;
    for (int s = 0; s < 25; s++) numbers.push_back(LEAGUE_GetSlotJerseyNumber(30, s));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(LeagueRoster, CreatedPlayers) {
    const int nova = create(0, 6, 7, "Nova Star");
    const int pike = create(1, 1, 31, "Pike Low");
    const int third = create(3, 5, 3, "Tia Three");
    EXPECT_EQ(LEAGUE_CountCreatedNames(), 3);
    EXPECT_EQ(LEAGUE_AnyCreatedOffList(), 0); // the free entry 2 matches an empty slot
    EXPECT_EQ(LEAGUE_FindCreatedIndex(third), 3);
    EXPECT_EQ(LEAGUE_PlayerIndex(third), 828);
    EXPECT_EQ(LEAGUE_PitcherIndex(pike), 345);
    EXPECT_EQ(LEAGUE_PitcherIndex(400), -1);

    // A created player in a club's slot: his stored record, the team where he plays.
    LEAGUE_TradePlayers(35, 0, 12, 10);
    const PLAYERDB_PlayerRatings r = ratings(12, 10);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 6);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 26), 12);
    char name[32];
    LEAGUE_GetSlotPlayerName(12, 10, name);
    EXPECT_STREQ(name, "Nova Star");
    LEAGUE_GetPlayerName(id(12, 0), name);
    EXPECT_EQ(std::string(name),
              "F" + std::to_string(id(12, 0)) + " L" + std::to_string(id(12, 0)));
    EXPECT_EQ(LEAGUE_GetSlotPictureId(12, 10), nova);
    EXPECT_EQ(LEAGUE_GetSlotPictureKind(12, 10), 0);
    EXPECT_EQ(LEAGUE_GetSlotPictureId(12, 0), id(12, 0) + 1);
    EXPECT_STREQ(LEAGUE_GetCreatedPlayerNameSlot(25), "");

    // The created team rebuilt: every created player in table order, no gaps.
    LEAGUE_ResetRosters();
    EXPECT_EQ(id(35, 0), nova);
    EXPECT_EQ(id(35, 1), pike);
    EXPECT_EQ(id(35, 2), third);
    EXPECT_EQ(id(35, 3), -1);
    EXPECT_NE(id(12, 10), nova);
    // Every entry is accounted for once the free entries match empty slots.
    EXPECT_EQ(LEAGUE_AnyCreatedOffList(), 0);
    LEAGUE_TradePlayers(35, 1, 4, 20);
    EXPECT_EQ(LEAGUE_AnyCreatedOffList(), 1);

    LEAGUE_SetCreatedPitcherCondition(1, 0x1C2);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(LEAGUE_GetCreatedPitcherRatings(1), 46), 0xC2);
    LEAGUE_SetCreatedPlayerByte(1, 16, 5); // out of range: ignored
    LEAGUE_SetCreatedPlayerByte(25, 0, 5);
}

TEST_F(LeagueRoster, StatisticsBlocks) {
    PLAYERDB_Free();
    build([](int player, int team, int slot, PLAYERDB_FileRecord &r) {
        if (team == 7 && slot == 2) {
            PLAYERDB_SetFileAttribute(&r, 141, 0, 30); // home runs, overall
            PLAYERDB_SetFileAttribute(&r, 141, 3, 12); // at home
            PLAYERDB_SetFileAttribute(&r, 148, 0, 90); // runs batted in
            PLAYERDB_SetFileAttribute(&r, 73, 0, 200); // putouts
        }
        if (player == PLAYERDB_GetDefaultSlotPlayer(7, firstpitcherslot(7))) {
            PLAYERDB_SetFileAttribute(&r, 154, 14, 11); // wins
            PLAYERDB_SetFileAttribute(&r, 154, 15, 4);
            PLAYERDB_SetFileAttribute(&r, 158, 14, 5); // save chances
            PLAYERDB_SetFileAttribute(&r, 156, 14, 3); // saves
            PLAYERDB_SetFileAttribute(&r, 141, 20, 9); // home runs allowed
        }
    });
    STATS_BatterBlock b{};
    LEAGUE_GetBatterStats(7, 2, &b, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 0), 30);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 3), 12);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_RBI, 0), 90);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_PUTOUTS, 0), 200);
    LEAGUE_GetSlotBatterStats(7, 2, &b, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 0), 30);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 3), 0);

    // The season block is the league's own.
    LEAGUE_GetSlotBatterStats(7, 2, &b, 0);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 0), 0);
    STATS_SetBatterField(b, STATS_HOMERUNS, 4, 0);
    LEAGUE_StoreBatterStats(7, 2, &b);
    STATS_BatterBlock back{};
    LEAGUE_GetBatterStats(7, 2, &back, 0);
    EXPECT_EQ(STATS_GetBatterStat(back, STATS_HOMERUNS, 0), 4);

    STATS_PitcherBlock p{};
    LEAGUE_GetPitcherStats(7, firstpitcherslot(7), &p, 1);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 14), 11);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 15), 4);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_BLOWNSAVES, 14), 2);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_HOMERUNS, 20), 9);
    LEAGUE_GetPitcherStatsNoSplits(7, firstpitcherslot(7), &p, 1);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 14), 11);
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 15), 0);
    LEAGUE_GetPitcherStats(7, 2, &p, 1); // no pitcher in the slot
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 14), 0);

    // A created player has no real-life figures.
    create(0, 3, 1, "New Guy");
    LEAGUE_StoreBatterStats(35, 0, &back);
    LEAGUE_GetBatterStats(35, 0, &b, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 0), 0);
    LEAGUE_GetBatterStats(35, 0, &b, 0);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HOMERUNS, 0), 4);
}

TEST_F(LeagueRoster, InjuriesAndEnergyBetweenGames) {
    PLAYERDB_PlayerRatings hurt{};
    PLAYERDB_SetAttribute(&hurt, 24, 301);
    PLAYERDB_SetAttribute(&hurt, 25, 17);
    LEAGUE_StoreSlotInjury(9, 4, &hurt);
    PLAYERDB_PlayerRatings r = ratings(9, 4);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 0);
    LEAGUE_ApplySlotInjury(9, 4, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 24), 301);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 17);

    const int slot = firstpitcherslot(9);
    PLAYERDB_PitcherRatings tired{};
    PLAYERDB_SetPitcherAttribute(&tired, 46, 90);
    LEAGUE_StorePitcherCondition(9, slot, &tired);
    uint8_t energy = 0;
    LEAGUE_GetSlotPitcherEnergy(9, slot, &energy);
    EXPECT_EQ(energy, 90);
    // A new season rests every rostered pitcher and heals everyone.
    LEAGUE_ResetSeasonData();
    LEAGUE_GetSlotPitcherEnergy(9, slot, &energy);
    const int stamina = 50 + id(9, slot) % 50;
    EXPECT_EQ(energy, stamina * 255 / 99);
    r = {};
    LEAGUE_ApplySlotInjury(9, 4, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 24), 0);
}

TEST_F(LeagueRoster, DerbyTopTen) {
    auto hitter = [](int slot, int first, int second, int took = 0) {
        return LEAGUE_DerbyHitter{3, slot, took, uint16_t(first), uint16_t(second), 2, 1000};
    };
    auto ids = [] {
        std::vector<int> out;
        for (int i = 9; i >= 0; i--) out.push_back(LEAGUE_db->topTen(i).id);
        return out;
    };
    // Nobody enters with no home run.
    const LEAGUE_DerbyHitter none = hitter(0, 0, 300);
    LEAGUE_UpdateDerbyTopTen(&none, 1);
    EXPECT_EQ(LEAGUE_HasDerbyTopTen(), 0);

    const std::vector<LEAGUE_DerbyHitter> hitters = {hitter(1, 5, 400), hitter(2, 3, 400),
                                                     hitter(3, 7, 380), hitter(4, 3, 500),
                                                     hitter(5, 3, 400), hitter(6, 9, 450, -1)};
    LEAGUE_UpdateDerbyTopTen(hitters.data(), int(hitters.size()));
    // Best first; a tie on home runs goes to the longer home run, an equal one stays below.
    EXPECT_EQ(ids(), (std::vector<int>{id(3, 3), id(3, 1), id(3, 4), id(3, 2), id(3, 5), -1, -1, -1,
                                       -1, -1}));

    LEAGUE_DerbyRank best{};
    LEAGUE_GetDerbyTopTenEntry(0, &best);
    EXPECT_EQ(best.team, 3);
    EXPECT_EQ(best.slot, 3);
    EXPECT_EQ(best.first, 7);
    EXPECT_EQ(best.second, 380);
    EXPECT_EQ(best.fourth, 1000);
    LEAGUE_GetDerbyTopTenEntry(9, &best);
    EXPECT_EQ(best.team, 255);
    EXPECT_EQ(best.slot, 255);
    LEAGUE_GetDerbyTopTenEntry(10, &best);
    EXPECT_EQ(best.team, 255);

    // Once the list is full the last entry sets the bar.
    std::vector<LEAGUE_DerbyHitter> more;
    for (int i = 0; i < 5; i++) more.push_back(hitter(10 + i, 4, 300));
    LEAGUE_UpdateDerbyTopTen(more.data(), int(more.size()));
    EXPECT_EQ(LEAGUE_db->topTen(0).first, 3);
    EXPECT_EQ(LEAGUE_db->topTen(0).second, 400);
    const std::vector<LEAGUE_DerbyHitter> bar = {hitter(20, 3, 400), hitter(21, 3, 401)};
    LEAGUE_UpdateDerbyTopTen(bar.data(), int(bar.size()));
    EXPECT_EQ(LEAGUE_db->topTen(0).id, id(3, 2));
    EXPECT_EQ(LEAGUE_db->topTen(1).id, id(3, 21));
    for (int i = 0; i < 10; i++) EXPECT_NE(LEAGUE_db->topTen(i).id, id(3, 20));
}

TEST_F(LeagueRoster, RatingsLentByTheStatisticsScreens) {
    LEAGUE_PlayerList list{};
    LEAGUE_BuildPlayerList(&list);
    EXPECT_EQ(list.count, 750);
    EXPECT_EQ(list.rating[0], 0); // no rating installed yet

    LEAGUE_seasonRating = [](int team, int slot) { return team + slot; };
    EXPECT_EQ(LEAGUE_GetTeamRating(5), 25 * 5 + 300);
    LEAGUE_TradePlayers(0, 0, 1, 0);
    LEAGUE_BuildPlayerList(&list);
    ASSERT_EQ(list.count, 750);
    EXPECT_EQ(list.team[0], 1); // team 0's first default player is now on team 1
    EXPECT_EQ(list.slot[0], 0);
    EXPECT_EQ(list.rating[0], 1);
    EXPECT_EQ(list.team[1], 0);
    EXPECT_EQ(list.slot[1], 1);

    LEAGUE_RemovePlayerListEntry(&list, 0, 1);
    EXPECT_EQ(list.count, 749);
    EXPECT_EQ(list.slot[1], 2);
    EXPECT_EQ(list.rating[1], 2);
    LEAGUE_RemovePlayerListEntry(&list, 31, 1); // no such entry
    EXPECT_EQ(list.count, 749);

    LEAGUE_CacheRatings();
    EXPECT_EQ(LEAGUE_GetCachedRating(2, 3), 5);
    EXPECT_EQ(LEAGUE_GetCachedRating(34, 5), 39);
    EXPECT_EQ(LEAGUE_GetCachedRating(31, 5), 0); // the squads are not cached
    EXPECT_EQ(LEAGUE_db->get8(465732 + 30 * 25 + 1), 34);

    LEAGUE_SetTradePoints(35, -40);
    EXPECT_EQ(LEAGUE_GetTradePoints(35), -40);
    EXPECT_EQ(LEAGUE_GetTradePoints(36), 0);
}
