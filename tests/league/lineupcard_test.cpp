// Lineup cards: the batting order under the designated-hitter rule, the rotation's upkeep,
// and the fielders' entries.
#include "leaguefixture.h"

#include <vector>

using leaguetest::League;

class LineupCard : public League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
    }
    // The library call stores fielders and order together, so the present fielders are read first
    // and passed back.
    void setorder(int team, std::vector<int> order) {
        int32_t fielders[10];
        LEAGUE_GetLineupFielders(team, fielders);
        uint8_t bytes[9];
        for (int i = 0; i < 9; i++) bytes[i] = uint8_t(order[size_t(i)]);
        LEAGUE_SetLineupCard(team, fielders, bytes);
    }
    // The result has ten entries: the nine batting places and a tenth that reads 9 in all the
    // cases here.
    std::vector<int> battingorder(int team) {
        uint8_t order[10];
        LEAGUE_GetBattingOrder(team, order);
        return std::vector<int>(order, order + 10);
    }
    // Needs four ids whatever the size. Size and index go straight into the card, so a test can
    // store values that are out of range.
    void setrotation(int team, std::vector<int> ids, int size, int next) {
        int16_t r[4];
        for (int i = 0; i < 4; i++) r[i] = int16_t(ids[size_t(i)]);
        LEAGUE_SetRotationIds(r, team);
        LEAGUE_db->card(team).rotationSize = int16_t(size);
        LEAGUE_db->card(team).nextStarter = int16_t(next);
    }
    std::vector<int> rotation(int team) {
        const LEAGUE_LineupCard &c = LEAGUE_db->card(team);
        return {c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
    }
    // Pitchers fill the end of a built roster, and k counts from 0 at the first of them. Fetch the
    // ids before setroster() rearranges the slots.
    int pitcher(int team, int k) {
        return LEAGUE_GetSlotPlayerId(team,
                                      PLAYERDB_SLOTS - playerdb_layout::pitchercount(team) + k);
    }
};

// Orders list positions, and position 1 is the entry that moves. In league 0 without the rule it
// is taken out and put ninth, the later ones moving up. In league 1 with the rule it goes to the
// fourth place, so 0 2 3 4 5 6 7 8 1 becomes 0 2 3 1 4 5 6 7 8. An entry already before the fourth
// place stays, and so does an order without position 1.
TEST_F(LineupCard, BattingOrderUnderTheDesignatedHitterRule) {
    struct Case {
        const char *what;
        int team, dh;
        std::vector<int> stored, expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"league 0 without DH: the pitcher bats ninth", 3, 0, {2, 3, 4, 1, 5, 6, 7, 8, 0}, {2, 3, 4, 5, 6, 7, 8, 0, 1, 9}},
        {"league 0 with DH: as stored",                 3, 1, {2, 3, 4, 1, 5, 6, 7, 8, 0}, {2, 3, 4, 1, 5, 6, 7, 8, 0, 9}},
        {"league 0, pitcher already ninth",             0, 0, {0, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9}},
        {"league 0 all-stars without DH",              30, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0}, {2, 3, 4, 5, 6, 7, 8, 0, 1, 9}},
        {"league 1 with DH: the DH bats fourth",       20, 1, {0, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 2, 3, 1, 4, 5, 6, 7, 8, 9}},
        {"league 1 without DH: as stored",             20, 0, {0, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9}},
        {"league 1, pitcher's place before fourth",    14, 1, {0, 1, 3, 4, 5, 6, 7, 8, 2}, {0, 1, 3, 4, 5, 6, 7, 8, 2, 9}},
        {"league 1 all-stars with DH",                 31, 1, {0, 2, 3, 4, 5, 1, 6, 7, 8}, {0, 2, 3, 1, 4, 5, 6, 7, 8, 9}},
        {"extra team with DH: as stored",              32, 1, {0, 2, 3, 4, 5, 6, 7, 8, 1}, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9}},
        {"no place for the pitcher",                    5, 0, {0, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rule is applied when the order is read, so it must be set before battingorder() is
        // called.
        FE_settings.byte(FE_DHRULE) = uint8_t(c.dh);
        setorder(c.team, c.stored);
        EXPECT_EQ(battingorder(c.team), c.expected);
        // The card itself keeps its stored order.
        for (int i = 0; i < 9; i++)
            EXPECT_EQ(LEAGUE_db->card(c.team).order[i], c.stored[size_t(i)]);
    }
}

TEST_F(LineupCard, FieldersKeepThePitchersEntryEmpty) {
    const int32_t fielders[10] = {400, 401, 402, 403, 404, 405, 406, 407, 408, 409};
    const uint8_t order[9] = {0, 2, 3, 4, 5, 6, 7, 8, 1};
    // This call blanks entry 1 as it stores, so the 401 passed in is lost. LEAGUE_SetFielders
    // below stores it, and the blank appears on reading.
    LEAGUE_SetLineupCard(6, fielders, order);
    EXPECT_EQ(LEAGUE_db->card(6).fielders[1], -1);
    int32_t back[10];
    LEAGUE_GetLineupFielders(6, back);
    EXPECT_EQ(std::vector<int32_t>(back, back + 10),
              (std::vector<int32_t>{400, -1, 402, 403, 404, 405, 406, 407, 408, 409}));

    // Stored as given, but read back without the pitcher.
    const int16_t ids[10] = {500, 501, 502, 503, 504, 505, 506, 507, 508, -1};
    LEAGUE_SetFielders(ids, 6);
    EXPECT_EQ(LEAGUE_db->card(6).fielders[1], 501);
    LEAGUE_GetLineupFielders(6, back);
    EXPECT_EQ(back[1], -1);
    EXPECT_EQ(back[9], -1);
}

// The starter moves to the last place within the rotation's size and the index stays, so it now
// points at the man behind him. With size 3 and index 1, p2 goes from place 1 to place 2, p3 moves
// up, and p4 lies outside and is not touched.
TEST_F(LineupCard, RotationAdvance) {
    const int p1 = pitcher(4, 0), p2 = pitcher(4, 1), p3 = pitcher(4, 2), p4 = pitcher(4, 3);
    struct Case {
        const char *what;
        std::vector<int> ids;
        int size, next;
        std::vector<int> expected;
        int nextafter;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"the starter goes to the back",                 {p1, p2, p3, p4}, 4,  0, {p2, p3, p4, p1}, 0},
        {"no starter chosen yet: only the index moves",  {p1, p2, p3, p4}, 4, -1, {p1, p2, p3, p4}, 0},
        {"a later starter within a rotation of three",   {p1, p2, p3, p4}, 3,  1, {p1, p3, p2, p4}, 1},
        {"an index beyond the rotation changes nothing", {p1, p2, p3, p4}, 2,  3, {p1, p2, p3, p4}, 3},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setrotation(4, c.ids, c.size, c.next);
        LEAGUE_AdvanceRotation(4);
        EXPECT_EQ(rotation(4), c.expected);
        EXPECT_EQ(LEAGUE_db->card(4).nextStarter, c.nextafter);
    }
}

TEST_F(LineupCard, RotationReplacesPitchersNoLongerOnTheRoster) {
    const int p1 = pitcher(4, 0), p2 = pitcher(4, 1), p3 = pitcher(4, 2), p4 = pitcher(4, 3),
              p5 = pitcher(4, 4);
    const int other = pitcher(9, 0);
    // The first pitcher of the roster outside the rotation takes the place of one traded away.
    setrotation(4, {p1, other, p3, p4}, 4, 0);
    // The spare for entry 1 is p2, the first pitcher in roster order whom the rotation lacks.
    LEAGUE_ValidateRotation(4);
    EXPECT_EQ(rotation(4), (std::vector<int>{p1, p2, p3, p4}));

    // Every entry is checked, also those beyond the rotation's size, each taking the next spare.
    setrotation(4, {other, p2, other, -1}, 2, 0);
    // Replacements count for the entries after them: entry 0 takes p1, so entry 2 finds p1 and p2
    // in use and takes p3, and the empty entry 3 takes p4.
    LEAGUE_ValidateRotation(4);
    EXPECT_EQ(rotation(4), (std::vector<int>{p1, p2, p3, p4}));

    // A roster whose pitchers are all in the rotation has no spare: player id 0 stands in.
    const int catcher = LEAGUE_GetSlotPlayerId(4, 0);
    // There are two spares now, p3 and p5, and the earlier slot wins.
    setroster(4, {catcher, p1, p2, p3, p4, p5});
    setrotation(4, {p1, p2, other, p4}, 4, 0);
    LEAGUE_ValidateRotation(4);
    EXPECT_EQ(rotation(4), (std::vector<int>{p1, p2, p3, p4}));
    setrotation(4, {p1, p2, other, p4}, 4, 0);
    setroster(4, {catcher, p1, p2, p4});
    LEAGUE_ValidateRotation(4);
    EXPECT_EQ(rotation(4), (std::vector<int>{p1, p2, 0, p4}));

    // Membership stops at the first empty slot, while the spare is looked for in every slot.
    setroster(4, {catcher, -1, p1, p2, p3, p4});
    setrotation(4, {p1, p2, p3, p4}, 4, 0);
    // The gap in slot 1 makes all four pitchers count as missing. Entry 0 finds no spare, since p1
    // to p4 are still listed, and becomes 0. That frees p1 for entry 1, which frees p2 for entry
    // 2, and then p3 for entry 3.
    LEAGUE_ValidateRotation(4);
    EXPECT_EQ(rotation(4), (std::vector<int>{0, p1, p2, p3}));
}

TEST_F(LineupCard, NextStarter) {
    const int p1 = pitcher(8, 0), p2 = pitcher(8, 1), p3 = pitcher(8, 2), p4 = pitcher(8, 3);
    setrotation(8, {p1, p2, p3, p4}, 4, -1);
    // An index of -1 means no starter has been chosen yet. Asking for one settles it at 0 and
    // stores that in the card.
    EXPECT_EQ(LEAGUE_GetNextStarter(8), p1);
    EXPECT_EQ(LEAGUE_db->card(8).nextStarter, 0);
    // The index stays 0 while p1 goes to the back, so the next request yields p2.
    LEAGUE_AdvanceRotation(8);
    EXPECT_EQ(LEAGUE_GetNextStarter(8), p2);
    // An index that a damaged card carries past the four entries starts over.
    LEAGUE_db->card(8).nextStarter = 40;
    EXPECT_EQ(LEAGUE_GetNextStarter(8), p2);
    EXPECT_EQ(LEAGUE_db->card(8).nextStarter, 0);
}

TEST_F(LineupCard, GetAndSetRotation) {
    const int p1 = pitcher(2, 0), p2 = pitcher(2, 1), p3 = pitcher(2, 2), p4 = pitcher(2, 3);
    setrotation(2, {p1, p2, p3, p4}, 3, 0);
    // The -7 marks show which entries are written: with a size of 3 the fourth keeps its mark.
    int32_t ids[4] = {-7, -7, -7, -7};
    int32_t count = 0;
    EXPECT_EQ(LEAGUE_GetRotation(2, ids, &count), 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{p1, p2, p3, -7}));

    // Setting stores from the start and leaves the size alone.
    const int32_t two[2] = {p4, p3};
    // Entries past the count keep their old ids, and duplicates are not removed, so p3 and p4 each
    // appear twice.
    LEAGUE_SetRotation(2, two, 2);
    EXPECT_EQ(rotation(2), (std::vector<int>{p4, p3, p3, p4}));
    EXPECT_EQ(LEAGUE_db->card(2).rotationSize, 3);

    // A size a damaged card carries past four reads as four.
    LEAGUE_db->card(2).rotationSize = 9;
    // The cap matters to callers, whose array holds four ids.
    EXPECT_EQ(LEAGUE_GetRotation(2, ids, &count), 4);
}
