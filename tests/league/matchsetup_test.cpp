// The match set-up on a league made to order: loading the sides, pitchers' rest, the
// starter and the card players fielded or passed over, short rosters, the Home Run Derby
// set-up and the lineup cards' refresh.
#include "condition.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "leaguefixture.h"
#include "matchsetup.h"

#include <set>

namespace {

class MatchSetup : public leaguetest::League {
  protected:
    // The fixed seed makes random choices repeat from run to run. Unlike the lineup card fixture,
    // this one leaves build() to the tests.
    void SetUp() override {
        League::SetUp();
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        const uint32_t words[6] = {1, 2, 3, 4, 5, 6};
        GAME_SeedRandom(words);
        FE_settings.byte(FE_INJURIES) = 0;
    }
    static int actorslot(int side, int p) { return ROSTER_ActorSlot(side * 10 + p); }
    // Searches the roster loaded into the game, so it needs ROSTER_SetupMatch first. Returns -1
    // for a player who is not on that side.
    static int slotofid(int side, int id) {
        for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
            if (GAME_block.rosterIds[side][slot] == id) return slot;
        return -1;
    }
    // A set drops duplicates, so fewer than ten entries means that two actors of the side share a
    // roster slot.
    static void expectdistinct(int side) {
        std::set<int> slots;
        for (int p = 0; p < 10; p++) slots.insert(actorslot(side, p));
        EXPECT_EQ(slots.size(), 10u) << "side " << side;
    }
};

TEST(RosterRest, EnergyRecoversTowardTheMaximum) {
    // A day's rest adds 64, so 100 becomes 164 and after two days 228. The gain stops at 254: 200
    // ends there instead of at 264. From 254 one more day gives 255, which is why an empty pitcher
    // has 254 after four days and 255 after five.
    struct Case {
        int energy, days, after;
    } cases[] = {{200, 1, 254}, {190, 1, 254}, {100, 1, 164}, {100, 2, 228},
                 {254, 1, 255}, {255, 0, 255}, {0, 4, 254},   {0, 5, 255}};
    for (const Case &c : cases) {
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        // A cleared map would tie all the slots to pitcher record 0. With the markers in place
        // slot 4 alone leads to it, so the record is rested once.
        for (int slot = 0; slot < 25; slot++)
            GAME_state[ROSTER_GS_PITCHERMAP + slot] = ROSTER_NOPITCHER;
        GAME_state[ROSTER_GS_PITCHERMAP + 4] = 0;
        PLAYERDB_PitcherRatings &p = ROSTER_gamePitchers[0][0];
        PLAYERDB_SetPitcherAttribute(&p, 53, 99);
        PLAYERDB_SetPitcherAttribute(&p, 46, c.energy);
        PLAYERDB_SetPitcherAttribute(&p, 51, 1);
        GAME_block.restDays[0] = uint8_t(c.days);
        ROSTER_RestPitchers(0);
        EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 46), c.after) << c.energy << " " << c.days;
        // Attribute 51 is cleared by the first day of rest and left alone when there was none.
        EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 51), c.days ? 0 : 1);
    }
}

TEST_F(MatchSetup, LoadsBothSidesAndFieldsTheCards) {
    build();
    ROSTER_SetupMatch(3, 20);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 3);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 20);
    for (int side = 0; side < 2; side++) {
        const int team = side ? 20 : 3;
        ASSERT_EQ(ROSTER_RosterCount(side), 25);
        // Pitcher records are numbered in roster order, so this count is the index expected for
        // the next pitcher met.
        int pitchers = 0;
        for (int slot = 0; slot < 25; slot++) {
            EXPECT_EQ(GAME_block.rosterIds[side][slot], LEAGUE_GetSlotPlayerId(team, slot));
            char name[LEAGUE_NAMESIZE];
            LEAGUE_GetSlotPlayerName(team, slot, name);
            EXPECT_STREQ(GAME_block.names[side][slot], name);
            const bool pitcher = LEAGUE_GetSlotPosition(team, slot) == 1;
            const int index = GAME_state[ROSTER_GS_PITCHERMAP + 25 * side + slot];
            EXPECT_EQ(index, pitcher ? pitchers++ : 255) << "pitcher slots in roster order";
            EXPECT_EQ(ROSTER_SlotPitcher(side, slot) != nullptr, pitcher);
        }
        expectdistinct(side);
        int32_t card[10];
        LEAGUE_GetLineupFielders(team, card);
        // Positions 1 and 9 are left out because the card does not settle them here: its pitcher
        // entry reads as -1, and the designated hitter's entry of team 3 is cleared in this game
        // mode.
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8})
            EXPECT_EQ(GAME_block.rosterIds[side][actorslot(side, p)], card[p]) << "position " << p;
        EXPECT_NE(ROSTER_SlotPitcher(side, actorslot(side, 1)), nullptr);
        for (int p = 0; p < 10; p++) {
            // The same binding is kept in the actor, in positionSlot and in the ratings index,
            // which counts 25 to a side, so slot 4 of side 1 is 29. All three have to agree.
            EXPECT_EQ(GAME_block.positionSlot[side][p], actorslot(side, p));
            EXPECT_EQ(GAME_actors[side * 10 + p].ratings, side * 25 + actorslot(side, p));
        }
    }
    // These bytes need the no-slot marker because 0 is a valid roster slot.
    for (int at = 78; at <= 81; at++) EXPECT_EQ(GAME_state[at], ROSTER_NOSLOT);
    EXPECT_EQ(GAME_state[ROSTER_GS_SAVE], ROSTER_NOSLOT);
}

TEST_F(MatchSetup, AStarterShortOfEightTenthsIsPassedOver) {
    build();
    ROSTER_SetupMatch(3, 20);
    // The card names the starter by player id, while the actors are bound to slots, hence the
    // lookup.
    const int starter = slotofid(0, LEAGUE_GetNextStarter(3));
    ASSERT_GE(starter, 0);
    PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(0, starter);
    ASSERT_NE(p, nullptr);
    PLAYERDB_SetPitcherAttribute(p, 53, 99); // maximum 255, the 0.8 mark 203
    // A reliever with the best pitches: he takes the mound whenever the starter is passed over.
    int ace = -1;
    for (int slot = 0; slot < 25 && ace < 0; slot++)
        if (slot != starter && ROSTER_SlotPitcher(0, slot)) ace = slot;
    ASSERT_GE(ace, 0);
    // Attribute 53 is among these, so his maximum is 255 as well, and the full energy set below
    // keeps him above the mark.
    for (int id : {53, 54, 55, 56, 57, 58, 59, 60, 61})
        PLAYERDB_SetPitcherAttribute(ROSTER_SlotPitcher(0, ace), id, 99);
    PLAYERDB_SetPitcherAttribute(ROSTER_SlotPitcher(0, ace), 46, 255);
    // The edge lies between 203 and 202, one below the exact eight tenths of 255, which is 204.
    struct Case {
        int energy;
        bool starts;
    } cases[] = {{255, true}, {203, true}, {202, false}, {201, false}};
    for (const Case &c : cases) {
        PLAYERDB_SetPitcherAttribute(p, 46, c.energy);
        // The automatic lineup works on the ratings already loaded, so the energy set here counts
        // without loading the match again.
        ROSTER_AutoLineup(0);
        EXPECT_EQ(actorslot(0, 1), c.starts ? starter : ace) << c.energy;
        EXPECT_NE(ROSTER_SlotPitcher(0, actorslot(0, 1)), nullptr);
        expectdistinct(0);
    }
}

TEST_F(MatchSetup, AHurtCardPlayerIsReplacedAndQuarteredElsewhere) {
    build();
    ROSTER_SetupMatch(3, 20);
    const int shortstop = actorslot(0, 4);
    PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(0, shortstop);
    // An injury value of 11 is enough to lose the card position. The checks below ask for somebody
    // else at position 4 and still allow the hurt man elsewhere in the lineup.
    PLAYERDB_SetAttribute(r, 25, 11);
    ROSTER_AutoLineup(0);
    EXPECT_NE(actorslot(0, 4), shortstop);
    expectdistinct(0);

    // Against one other free player for his own position who scores below him but above a
    // quarter of his score, he wins healthy and loses hurt.
    PLAYERDB_SetAttribute(r, 25, 0);
    // The healthy score has to be taken before he is hurt again, since the rival is measured
    // against it.
    const int own = ROSTER_ScoreForPosition(0, shortstop, 4);
    int rival = -1;
    for (int slot = 0; slot < 25 && rival < 0; slot++)
        if (slot != shortstop && ROSTER_SlotPitcher(0, slot) == nullptr) rival = slot;
    ASSERT_GE(rival, 0);
    // Raises the rival's attribute 15 step by step until his score falls between a quarter of the
    // shortstop's and the whole. The assertions after the loop catch a roster on which no value
    // does.
    for (int contact = 0; contact <= 99; contact++) {
        PLAYERDB_SetAttribute(ROSTER_SlotRatings(0, rival), 15, contact);
        const int score = ROSTER_ScoreForPosition(0, rival, 4);
        if (score > own / 4 && score < own) break;
    }
    const int rivalscore = ROSTER_ScoreForPosition(0, rival, 4);
    ASSERT_GT(rivalscore, own / 4);
    ASSERT_LT(rivalscore, own);
    // A 1 marks a slot as taken, so the choice is between these two players alone.
    uint8_t used[25];
    std::fill(used, used + 25, 1);
    used[shortstop] = used[rival] = 0;
    EXPECT_EQ(ROSTER_BestSlotForPosition(0, used, 4), shortstop);
    // With scores of, say, 200 and 80, the shortstop wins healthy, but a quarter of 200 is 50 and
    // the rival goes ahead.
    PLAYERDB_SetAttribute(r, 25, 15);
    EXPECT_EQ(ROSTER_BestSlotForPosition(0, used, 4), rival);
}

// A score of -1 is a refusal, while 0 is a valid low score. Pitchers are refused in the field and
// fielders on the mound. Position 9 takes a catcher, with a score from 0 to 300. Slot 25 and side
// 2 are just out of range.
TEST_F(MatchSetup, ScoresRefuseTheWrongPlayers) {
    build();
    ROSTER_SetupMatch(3, 20);
    const int pitcher = actorslot(0, 1), catcher = actorslot(0, 0);
    EXPECT_EQ(ROSTER_ScoreForPosition(0, pitcher, 4), -1);
    EXPECT_EQ(ROSTER_ScoreForPosition(0, catcher, 1), -1);
    EXPECT_GT(ROSTER_ScoreForPosition(0, pitcher, 1), 0);
    EXPECT_GE(ROSTER_ScoreForPosition(0, catcher, 9), 0);
    EXPECT_LE(ROSTER_ScoreForPosition(0, catcher, 9), 300);
    EXPECT_EQ(ROSTER_ScoreForPosition(0, 25, 0), -1);
    EXPECT_EQ(ROSTER_ScoreForPosition(2, 0, 0), -1);
}

TEST_F(MatchSetup, ARosterOfTwentyLeavesTheLastSlotsUnused) {
    build();
    std::vector<int> ids;
    for (int slot = 0; slot < 20; slot++) ids.push_back(LEAGUE_GetSlotPlayerId(5, slot));
    setroster(5, ids);
    ROSTER_SetupMatch(5, 6);
    EXPECT_EQ(ROSTER_RosterCount(0), 20);
    for (int p = 0; p < 10; p++) EXPECT_LT(actorslot(0, p), 20);
    // Slots 20 to 24 stay unmarked here. They hold no player and score -1, so they must not be
    // chosen even though they look free.
    uint8_t used[25] = {};
    for (int slot = 20; slot < 25; slot++) EXPECT_EQ(ROSTER_ScoreForPosition(0, slot, 6), -1);
    for (int slot = 0; slot < 20; slot++) used[slot] = 1;
    // The 0 returned for want of a candidate is also a real slot, here one already marked as
    // taken.
    EXPECT_EQ(ROSTER_BestSlotForPosition(0, used, 6), 0) << "nobody left: slot 0";
}

TEST_F(MatchSetup, NobodyFitForAPositionTakesAFreePlayerNotAFieldedOne) {
    build();
    ROSTER_SetupMatch(3, 20);
    uint8_t used[25] = {};
    for (int slot = 0; slot < 25; slot++) used[slot] = ROSTER_SlotPitcher(0, slot) == nullptr;
    const int free = 7; // a fielder left free
    used[free] = 0;
    ASSERT_EQ(ROSTER_SlotPitcher(0, free), nullptr);
    // The line above marked the fielders and this loop marks the pitchers, which leaves slot 7 as
    // the single free one.
    for (int slot = 0; slot < 25; slot++)
        if (ROSTER_SlotPitcher(0, slot)) used[slot] = 1;
    // He scores -1 as a pitcher and is still returned, because putting a fielded player on the
    // mound would bind one slot to two actors.
    EXPECT_EQ(ROSTER_BestSlotForPosition(0, used, 1), free);
}

TEST_F(MatchSetup, DesignatedHitterCardEntriesClearedOutsideSeasonGames) {
    build();
    struct Case {
        int mode;
        bool cleared;
    } cases[] = {{0, true}, {1, false}, {3, true}, {4, false}};
    for (const Case &c : cases) {
        // Setting up a match changes the stored card itself, so without fresh cards an entry
        // cleared under mode 0 would still be empty under mode 1.
        LEAGUE_LoadDefaultLineupCards();
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
        ROSTER_SetupMatch(3, 20);
        // Team 3 is in league 0, whose entry 9 is emptied in modes 0 and 3 and kept in 1 and 4.
        // Team 20 keeps its entry in all four.
        EXPECT_EQ(LEAGUE_db->card(3).fielders[9] == -1, c.cleared) << c.mode;
        EXPECT_NE(LEAGUE_db->card(20).fielders[9], -1) << "league 1 keeps its entry";
    }
}

TEST_F(MatchSetup, BattingOrderByPositionAndBySlot) {
    build();
    for (int dh : {0, 1}) {
        // The rule has to be set before the match, because the set-up builds both orders from it.
        FE_settings.byte(FE_DHRULE) = uint8_t(dh);
        ROSTER_SetupMatch(3, 20);
        for (int side = 0; side < 2; side++)
            for (int k = 0; k < 9; k++) {
                // battingOrder holds positions and orderBySlot the roster slots of the men who bat
                // there. Under the designated-hitter rule the place of position 1 goes to the slot
                // of position 9, which is then repeated in the tenth entry.
                const int p = GAME_block.battingOrder[side][k];
                const int expected = dh && p == 1 ? actorslot(side, 9) : actorslot(side, p);
                EXPECT_EQ(GAME_block.orderBySlot[side][k], expected) << dh << " " << k;
                if (dh && p == 1) {
                    EXPECT_EQ(GAME_block.orderBySlot[side][9], expected);
                }
            }
    }
}

TEST_F(MatchSetup, DerbySetUpTakesItsHitters) {
    build();
    DERBY_Record d{};
    d.count = 8;
    d.format = 1;
    // Hitter 3 is slot 3 of team 7, for example. Different teams and slots show whether the names
    // and ids come from the right roster.
    for (int j = 0; j < 8; j++) {
        d.team[j] = uint8_t(2 * j + 1);
        d.slot[j] = uint8_t(j);
        d.controller[j] = int8_t(j % 2 ? -1 : 0);
    }
    ROSTER_SetupDerbyMatch(&d, 0);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 0);
    // Teams 30 and 31 are the all-star teams, so the opponent has to be an ordinary one.
    EXPECT_LT(GAME_state[GAME_HOMETEAM + 1], 30);
    EXPECT_EQ(std::memcmp(&ROSTER_derbyRecord, &d, sizeof d), 0);
    for (int j = 0; j < 8; j++) {
        // The hitters fill side 0 from slot 0 in the order of the record, whatever their slots on
        // their own teams.
        EXPECT_EQ(GAME_block.rosterIds[0][j], LEAGUE_GetSlotPlayerId(2 * j + 1, j));
        char name[LEAGUE_NAMESIZE];
        LEAGUE_GetSlotPlayerName(2 * j + 1, j, name);
        EXPECT_STREQ(GAME_block.names[0][j], name);
    }
    for (int i = 0; i < 20; i++) {
        // Actor 11 is the pitcher of side 1. He is bound to a slot that has a pitcher record,
        // which need not be slot 1.
        if (i == 11) continue;
        EXPECT_EQ(ROSTER_ActorSide(i), i / 10);
        EXPECT_EQ(ROSTER_ActorSlot(i), i % 10);
    }
    EXPECT_NE(ROSTER_ActorPitcher(11), nullptr) << "a pitcher serves the hitters";
}

TEST_F(MatchSetup, DerbyRecordFromASaveIsCheckedHitterByHitter) {
    build();
    DERBY_Record d{};
    d.count = 12; // more than fit
    for (int j = 0; j < 8; j++) {
        d.team[j] = uint8_t(j);
        d.slot[j] = uint8_t(j);
        // The streaks differ so that the test can tell whether a hitter's figures move along with
        // him.
        d.bestStreak[j] = uint8_t(10 + j);
    }
    d.team[2] = 40;                   // no such team
    // The gap has to be made after build(), which sets up the rosters. It hits entry 4, who is
    // slot 4 of team 4.
    LEAGUE_db->roster(4).ids[4] = -1; // an empty slot
    ROSTER_SetupDerbyMatch(&d, 0);
    const DERBY_Record &g = ROSTER_derbyRecord;
    // The count of 12 is first limited to the eight entries there are, and then entries 2 and 4
    // drop out. Later hitters close up, so entry 3 moves to place 2 with his streak of 13.
    EXPECT_EQ(g.count, 6);
    const int kept[6] = {0, 1, 3, 5, 6, 7};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(g.team[k], kept[k]);
        EXPECT_EQ(g.bestStreak[k], 10 + kept[k]);
        EXPECT_EQ(GAME_block.rosterIds[0][k], LEAGUE_GetSlotPlayerId(kept[k], kept[k]));
    }
}

TEST_F(MatchSetup, DerbyMatchKeepsTheRestOfTheBracket) {
    // A tournament match plays entries 0 and 1; the other six stay in the game's record.
    build();
    DERBY_Record d{};
    d.count = 2;
    d.format = 0;
    for (int j = 0; j < 8; j++) {
        d.team[j] = uint8_t(j + 1);
        d.slot[j] = 2;
        d.controller[j] = -1;
        // The entry number goes into the upper four bits, so entry 3 holds 0x31 and a swapped or
        // lost entry shows up in the comparison.
        d.bracket[j] = uint8_t(j << 4 | 1);
        d.bestLongest[j] = uint16_t(400 + j);
    }
    ROSTER_SetupDerbyMatch(&d, 0);
    // Compares the whole record, so a copy that stopped after the two hitters of this match would
    // fail.
    EXPECT_EQ(std::memcmp(&ROSTER_derbyRecord, &d, sizeof d), 0);
}

TEST_F(MatchSetup, RefreshKeepsTheRotationAndFieldsRosterPlayers) {
    build();
    int16_t rotation[4] = {};
    // The refresh may draw random numbers, so it is repeated over forty seeds.
    for (uint32_t n = 1; n <= 40; n++) {
        randseed(n);
        LEAGUE_LineupCard &card = LEAGUE_db->card(7);
        // A rotation with one pitcher listed twice is one that a rebuild from the roster would be
        // unlikely to produce, so finding it intact shows that the refresh left it alone.
        card.rotation[0] = card.rotation[3];
        std::copy(card.rotation, card.rotation + 4, rotation);
        LEAGUE_RefreshLineupCard(7);
        EXPECT_TRUE(std::equal(rotation, rotation + 4, card.rotation));
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8}) {
            // Both start at -1 so that a player who is not found fails the check.
            int team = -1, slot = -1;
            LEAGUE_FindPlayer(card.fielders[p], &team, &slot);
            EXPECT_EQ(team, 7) << "position " << p;
        }
    }
    // The array still holds the rotation of the last round. The man in roster slot 0 is a catcher
    // and cannot be in it.
    EXPECT_EQ(LEAGUE_IsInRotation(7, rotation[0]), 1);
    EXPECT_EQ(LEAGUE_IsInRotation(7, LEAGUE_GetSlotPlayerId(7, 0)), 0);
}

} // namespace
