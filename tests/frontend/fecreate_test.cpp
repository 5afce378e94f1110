// A created player's attributes packed into his ratings records bit by bit and read back:
// a new player saved at once, a pitcher's speeds from his fastball, every field cleared
// before it is set, edit mode reading back what create mode wrote, and the team of a
// player who moved to a club.
#include "../league/leaguefixture.h"

#include "fecreate.h"
#include "fecrelist.h"
#include "playerfields.h"

#include <cstring>

namespace {

// Sets the create screen's attribute globals, packs them with FECREATE_PackPlayer into one created
// slot's records in the league database, and checks the words there by bit range; bits takes both
// ends inclusive. FECREATE_LoadPlayer runs the other way, from the records back to the attributes.
// The two meet in FECREATE_editMode, FECREATE_editSlot, the attribute table and FECREATE_working,
// so a test calls startNew first, changes attributes after it, and switches to edit mode before it
// loads.
uint32_t bits(uint32_t word, int lo, int hi) { return PLAYERDB_GetBits(word, lo, hi - lo + 1); }

class CreatePlayer : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        // An id of -1 marks a slot nobody holds, so an id found later can only come from a save or
        // from the test itself.
        for (int k = 0; k < LEAGUE_CREATED; k++) {
            LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), -1);
            LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), -1);
            LEAGUE_GetCreatedPlayersTeam()->ids[k] = -1;
        }
    }
    // A new player in slot k, his attributes the defaults with the changes given.
    void startNew(int k) {
        FECREATE_editMode = 0;
        FECREATE_editSlot = k;
        FECREATE_NewPlayerDefaults();
    }
    static int32_t &attr(int a) { return FECREATE_attributes[a].value; }
    // R and Q point into the live records, so a later pack or load changes what they show; a test
    // that needs the earlier words has to copy the struct.
    static uint32_t *R(int k) { return LEAGUE_GetCreatedPlayerRatings(k)->w; }
    static uint32_t *Q(int k) { return LEAGUE_GetCreatedPitcherRatings(k)->v; }
    static uint8_t look(int k, int i) { return LEAGUE_db->get8(LEAGUE_Offset(LEAGUE_CREATEDLOOKS, k) + i); }
};

TEST_F(CreatePlayer, ANewPlayerSavedAtOnceIsASixFootCatcherBornInTheSeventies) {
    // Every bit set beforehand: each field is cleared before it is written.
    std::memset(R(3), 0xFF, sizeof(PLAYERDB_PlayerRatings));
    startNew(3);
    std::snprintf(FECREATE_editName, sizeof FECREATE_editName, "Rookie Nobody");
    FECREATE_PackPlayer();
    const uint32_t *r = R(3);
    // Ids run with the slots from FECREATE_FIRSTID: slot 3 gets 829, slot 2 would get 828.
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 3)), 829);
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[3], 829);
    EXPECT_STREQ(LEAGUE_GetCreatedPlayerNameSlot(3), "Rookie Nobody");
    // The birth date is checked by range, since no single date is fixed for a new player; the age
    // below is then worked out from the year found.
    const uint32_t month = bits(r[0], 0, 3), day = bits(r[0], 4, 8), year = bits(r[0], 9, 15);
    EXPECT_TRUE(month >= 1 && month <= 12) << month;
    EXPECT_TRUE(day >= 1 && day <= 24) << day;
    EXPECT_TRUE(year >= 70 && year <= 74) << year;
    EXPECT_EQ(bits(r[0], 16, 24), 200u);
    EXPECT_EQ(bits(r[0], 25, 31), 72u);
    EXPECT_EQ(bits(r[1], 0, 20), 0u) << "bald, number 0, bats and throws right, rookie, catcher, light";
    // Born in 70 he is 98 - 70 = 28, born in 74 he is 24.
    EXPECT_EQ(bits(r[1], 21, 26), 98 - year);
    // Three seven-bit ratings fill bits 0 to 20; the mask drops the higher bits, which this check
    // leaves alone.
    EXPECT_EQ(r[2] & 0x1FFFFF, 50u | 50u << 7 | 50u << 14);
    EXPECT_EQ(r[3] & 0x7FFFFFFF, 50u | 50u << 7 | 50u << 14 | 50u << 21) << "no facial hair, top bit untouched";
    EXPECT_EQ(bits(r[4], 0, 6), 50u);
    EXPECT_EQ(bits(r[4], 7, 21), 0u) << "no injury";
    // 35 is the created players' own team, where he stays until a club has him.
    EXPECT_EQ(bits(r[4], 22, 29), 35u);
    EXPECT_EQ(bits(r[5], 23, 28), 0u) << "grey batting glove, black fielding glove";
    // Both bits are still ones from the 0xFF fill, which shows that packing a catcher skips them.
    EXPECT_EQ(bits(r[5], 21, 22), 3u) << "a catcher's pitcher bits stay as they were";
    for (int i = 0; i < 8; i++) EXPECT_EQ(look(3, i), 50) << i;
    EXPECT_EQ(Q(3)[0], 0u) << "no pitcher record for a catcher";
}

TEST_F(CreatePlayer, APitchersSpeedsFollowHisFastball) {
    const struct {
        // In both cases the low speed is the top less 8, and the last two are six tenths of the
        // first two with the fraction dropped: 93 gives 55.8, kept as 55.
        int fastball, top, low, top6, low6;
    } cases[] = {{99, 97, 89, 58, 53}, {50, 93, 85, 55, 51}};
    for (const auto &c : cases) {
        // Both cases use slot 0, so the second pack also has to replace the bits the first one
        // left.
        startNew(0);
        attr(FECREATE_POSITION) = FECREATE_PITCHERPOSITION;
        attr(FECREATE_FASTBALL) = c.fastball;
        attr(FECREATE_SLIDER) = 45;
        attr(FECREATE_CURVE) = 61;
        attr(FECREATE_KNUCKLE) = 7;
        attr(FECREATE_SINKER) = 36;
        attr(FECREATE_CHANGEUP) = 88;
        attr(FECREATE_SPLITTER) = 20;
        attr(FECREATE_SCREWBALL) = 3;
        FECREATE_working.pitcherFlagB = 2;
        FECREATE_PackPlayer();
        const uint32_t *q = Q(0);
        SCOPED_TRACE(c.fastball);
        EXPECT_EQ(bits(q[3], 14, 20), uint32_t(c.top));
        EXPECT_EQ(bits(q[3], 25, 31), uint32_t(c.low));
        EXPECT_EQ(bits(q[5], 7, 13), uint32_t(c.top6));
        EXPECT_EQ(bits(q[5], 14, 20), uint32_t(c.low6));
        EXPECT_EQ(bits(q[0], 0, 7), 218u);
        EXPECT_EQ(bits(q[1], 0, 6), 85u) << "stamina";
        EXPECT_EQ(bits(q[1], 7, 13), uint32_t(c.fastball));
        EXPECT_EQ(bits(q[1], 14, 20), 61u);
        EXPECT_EQ(bits(q[1], 24, 30), 45u);
        EXPECT_EQ(bits(q[2], 0, 6), 36u);
        EXPECT_EQ(bits(q[2], 7, 13), 20u);
        EXPECT_EQ(bits(q[2], 14, 20), 3u);
        // The field sits one bit above the flag bit, so 2 there reads as 2 << 1 = 4 over the four
        // bits.
        EXPECT_EQ(bits(q[2], 21, 24), 4u) << "flag bit 0, flag field 2";
        EXPECT_EQ(bits(q[2], 25, 31), 88u);
        EXPECT_EQ(bits(q[3], 0, 6), 7u);
        EXPECT_EQ(bits(q[4], 0, 13), 78u | 70u << 7);
        EXPECT_EQ(bits(q[4], 19, 24), 2u);
        EXPECT_EQ(bits(q[4], 25, 31), 84u);
        EXPECT_EQ(bits(q[5], 0, 6), 74u);
        EXPECT_EQ(q[6] & 0x0FFFFFFF, 81u | 73u << 7 | 78u << 14 | 70u << 21);
        EXPECT_EQ(q[7] & 0x0FFFFFFF, 87u | 77u << 7 | 68u << 14 | 60u << 21);
        EXPECT_EQ(bits(q[8], 14, 19), 6u);
        EXPECT_EQ(bits(R(0)[5], 21, 22), 1u);
        // The look bytes from 8 on hold the pitches in an order of their own, not that of the bit
        // fields above.
        const int pitches[] = {c.fastball, 45, 61, 7, 36, 88, 20, 3};
        for (int i = 0; i < 8; i++) EXPECT_EQ(look(0, 8 + i), pitches[i]) << i;
    }
}

TEST_F(CreatePlayer, EditModeReadsBackWhatWasWrittenAndRewritesTheSameBits) {
    startNew(5);
    const int32_t values[FECREATE_ATTRIBUTES] = {42, 19, 233, 1, 2, 1, 1, 2, 1, 2, 4, 3, 91, 12, 77,
                                                 64, 33, 25, 88, 71, 96, 45, 61, 7, 36, 88, 20, 3};
    for (int a = 0; a < FECREATE_ATTRIBUTES; a++) attr(a) = values[a];
    // The height attribute counts from 60 inches, so 12 stands for 72. The inches are set by hand
    // here because the attributes are written directly.
    FECREATE_working.heightInches = values[FECREATE_HEIGHT] + 60;
    FECREATE_working.pitcherFlagB = 3;
    std::snprintf(FECREATE_editName, sizeof FECREATE_editName, "Zed Quill");
    FECREATE_PackPlayer();
    EXPECT_EQ(bits(R(5)[5], 27, 28), 3u) << "HAT COLOR is code 3";
    EXPECT_EQ(bits(R(5)[1], 21, 26), 98 - bits(R(5)[0], 9, 15)) << "a veteran born in the sixties";
    // Copies by value, taken before the load, which itself writes to the record.
    PLAYERDB_PlayerRatings r = *LEAGUE_GetCreatedPlayerRatings(5);
    PLAYERDB_PitcherRatings q = *LEAGUE_GetCreatedPitcherRatings(5);

    // Zeroed so that a value the load fails to fetch can't pass as a leftover.
    for (int a = 0; a < FECREATE_ATTRIBUTES; a++) attr(a) = 0;
    FECREATE_editMode = 1;
    FECREATE_LoadPlayer();
    for (int a = 0; a < FECREATE_ATTRIBUTES; a++) EXPECT_EQ(attr(a), values[a]) << FECREATE_attributes[a].label;
    // A sixties birth year packs as 29 to 38, so the 25 comes from the load.
    EXPECT_EQ(bits(R(5)[1], 21, 26), 25u) << "a veteran's age is set at once";
    EXPECT_EQ(FECREATE_working.team, 35);
    EXPECT_EQ(FECREATE_working.pitcherFlagB, 3);
    FECREATE_PackPlayer();
    // The second pack has to turn the age back from 25 to 98 less the year, and keep the birth
    // date, for the bytes to match.
    EXPECT_EQ(std::memcmp(&r, LEAGUE_GetCreatedPlayerRatings(5), sizeof r), 0);
    EXPECT_EQ(std::memcmp(&q, LEAGUE_GetCreatedPitcherRatings(5), sizeof q), 0);
}

TEST_F(CreatePlayer, EditModeFindsTheClubAndHoldsValuesInRange) {
    startNew(2);
    FECREATE_PackPlayer();
    // Moves him by hand: his id leaves the created team and goes to the last of club 7's 25
    // places, so the load has to search the clubs.
    LEAGUE_GetCreatedPlayersTeam()->ids[2] = -1;
    LEAGUE_db->roster(7).ids[24] = int16_t(FECREATE_FIRSTID + 2);
    // A height of 4'2" and a facial hair code past the last look.
    uint32_t *r = R(2);
    // 50 inches is ten below the lowest choice, so the attribute is held at 0 and reads 5'0.
    r[0] = PLAYERDB_SetBits(r[0], 25, 7, 50);
    r[3] = PLAYERDB_SetBits(r[3], 28, 3, 7);
    FECREATE_editMode = 1;
    FECREATE_LoadPlayer();
    EXPECT_EQ(FECREATE_working.team, 7);
    EXPECT_EQ(FECREATE_working.rosterSlot, 24);
    // The load also writes the club it found into the record, over the 35 from the save.
    EXPECT_EQ(bits(R(2)[4], 22, 29), 7u);
    EXPECT_EQ(attr(FECREATE_HEIGHT), 0);
    EXPECT_EQ(attr(FECREATE_FACIALHAIR), 4);
    char text[32];
    FECREATE_AttributeText(FECREATE_FACIALHAIR, text, sizeof text);
    EXPECT_STREQ(text, "BEARD");
    FECREATE_AttributeText(FECREATE_HEIGHT, text, sizeof text);
    EXPECT_STREQ(text, "5'0");
}

} // namespace
