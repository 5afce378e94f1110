// The packed player and pitcher ratings: every file attribute through the packer, the
// fields packing keeps or clears, the edge values, delivery motions and the body scale.
#include "fe.h"
#include "playerdb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Lets EXPECT_EQ compare whole ratings, including bits that no field owns. It stands outside the
// unnamed namespace because the lookup from inside the gtest templates would not find it there.
bool operator==(const PLAYERDB_PlayerRatings &a, const PLAYERDB_PlayerRatings &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool operator==(const PLAYERDB_PitcherRatings &a, const PLAYERDB_PitcherRatings &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

namespace {

// The largest value the field can hold, all its bits set, so a field packed too narrow or in the
// wrong place shows up.
uint32_t fullvalue(int fileid) { return PLAYERDB_FieldMask(PLAYERDB_fileFields[fileid].width); }

// What packing makes of a record that holds only file attribute fileid, at its largest.
int expected(int packedid, int fileid) {
    const PLAYERDB_PackedDesc &d = PLAYERDB_packedFields[packedid];
    // Weight is the one field that is not 0 for a blank record, so every other file attribute
    // still has to give 256 here.
    if (d.kind == PLAYERDB_PACKWEIGHT)
        return d.source == fileid ? 255 : 256; // a code of 0 is 256 pounds
    // Kept fields are 0 as well, because the test starts from zeroed ratings and packing leaves
    // them alone.
    if (d.kind == PLAYERDB_PACKZERO || d.kind == PLAYERDB_PACKKEEP || d.source != fileid) return 0;
    const int v = static_cast<int>(fullvalue(fileid));
    if (d.kind == PLAYERDB_PACKENERGY) return 255; // a stamina above 99 still gives a full byte
    return v; // a club of 63 stays in the low six bits of the team field
}

int packed(const PLAYERDB_PlayerRatings &r, const PLAYERDB_PitcherRatings &p, int id) {
    // Packed ids run on across two structs: those below the first pitcher id live in the player
    // ratings, the rest in the pitcher ratings.
    return id < PLAYERDB_FIRSTPITCHERATTRIBUTE ? PLAYERDB_GetAttribute(&r, id)
                                               : PLAYERDB_GetPitcherAttribute(&p, id);
}

// Sets one file attribute at a time to all ones in a blank record, then checks every file
// attribute and every packed one. A field that overlaps another or is copied to a wrong place
// fails under both ids.
TEST(PackedRatings, EveryFileAttributeReachesExactlyItsPackedFields) {
    for (int fileid = 0; fileid < PLAYERDB_FILEATTRIBUTES; fileid++) {
        SCOPED_TRACE(fileid);
        // Attributes in the pitch lines exist only for splits 14 to 19, so split 0 would be
        // refused for them.
        const int split = PLAYERDB_fileFields[fileid].place == PLAYERDB_INPITCHLINE ? 14 : 0;
        PLAYERDB_FileRecord record{};
        ASSERT_EQ(PLAYERDB_SetFileAttribute(&record, fileid, split, fullvalue(fileid)), 1);
        // Read back: the field itself, and no other attribute sees any of its bits.
        for (int other = 0; other < PLAYERDB_FILEATTRIBUTES; other++) {
            const int s = PLAYERDB_fileFields[other].place == PLAYERDB_INPITCHLINE ? 14 : 0;
            EXPECT_EQ(PLAYERDB_GetFileAttribute(&record, other, s),
                      other == fileid ? int(fullvalue(fileid)) : 0)
                << "attribute " << other;
        }
        PLAYERDB_PlayerRatings r{};
        PLAYERDB_PitcherRatings p{};
        PLAYERDB_PackRatings(&r, &record);
        PLAYERDB_PackPitcherRatings(&p, &record);
        for (int id = 0; id < PLAYERDB_PACKEDATTRIBUTES; id++)
            EXPECT_EQ(packed(r, p, id), expected(id, fileid)) << "packed attribute " << id;
    }
}

TEST(PackedRatings, PackingKeepsUnusedBitsAndGameStateAndClearsTheRest) {
    PLAYERDB_FileRecord record{};
    PLAYERDB_PlayerRatings r;
    PLAYERDB_PitcherRatings p;
    // Starting from all ones turns each bit that packing clears into a visible 0, and each bit it
    // leaves alone into a 1.
    std::memset(&r, 0xFF, sizeof r);
    std::memset(&p, 0xFF, sizeof p);
    PLAYERDB_PackRatings(&r, &record);
    PLAYERDB_PackPitcherRatings(&p, &record);
    // Every field comes from the blank record (0, and a weight code of 0 is 256 pounds)
    // except the game state that packing keeps.
    for (int id = 0; id < PLAYERDB_PACKEDATTRIBUTES; id++) {
        const PLAYERDB_PackedDesc &d = PLAYERDB_packedFields[id];
        // A kept field must still be all ones over its full width; the others come from the blank
        // record.
        const int keep = d.kind == PLAYERDB_PACKKEEP ? int(PLAYERDB_FieldMask(d.width)) : 0;
        EXPECT_EQ(packed(r, p, id), d.kind == PLAYERDB_PACKWEIGHT ? 256 : keep)
            << "packed attribute " << id;
    }
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 24), 0); // injury end date
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 25), 0); // injury type
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 26), 0); // team, bits 28-29 included
    // Bits no field owns keep their old value.
    EXPECT_EQ(r.w[5] >> 31, 1u);
    // Bits 7 to 31 of this word, 25 of them, belong to no field; the lines around it check the
    // other spare bits the same way.
    EXPECT_EQ(r.w[6] >> 7, 0x1FFFFFFu);
    EXPECT_EQ(p.v[0] >> 8, 0xFFFFFFu);
    EXPECT_EQ(p.v[1] >> 31, 1u);
    EXPECT_EQ(p.v[6] >> 28, 0xFu);
    EXPECT_EQ(p.v[7] >> 28, 0xFu);
    EXPECT_EQ(p.v[8] >> 20, 0xFFFu);
}

TEST(PackedRatings, WeightCodesAndEnergy) {
    struct Case {
        int code, pounds;
    };
    // Codes below 100 mean 256 pounds more, so 99 is 355 and 0 is 256, while 100 and above stand
    // for themselves. 99 and 100 are the two sides of that limit.
    for (const Case c : {Case{99, 355}, Case{100, 100}, Case{0, 256}, Case{255, 255}}) {
        PLAYERDB_FileRecord record{};
        PLAYERDB_SetFileAttribute(&record, 8, 0, uint32_t(c.code));
        PLAYERDB_PlayerRatings r{};
        EXPECT_EQ(PLAYERDB_GetAttribute(PLAYERDB_PackRatings(&r, &record), 3), c.pounds) << c.code;
    }
    struct Energy {
        int stamina, energy;
    };
    // Stamina 0 to 99 is stretched over a byte and rounded down: 50 * 255 / 99 is 128.8, giving
    // 128, and 1 gives 2. 127 would go past the byte, so it stops at 255.
    for (const Energy e :
         {Energy{99, 255}, Energy{50, 128}, Energy{0, 0}, Energy{1, 2}, Energy{127, 255}}) {
        PLAYERDB_FileRecord record{};
        PLAYERDB_SetFileAttribute(&record, 110, 0, uint32_t(e.stamina));
        PLAYERDB_PitcherRatings p{};
        PLAYERDB_PackPitcherRatings(&p, &record);
        EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 46), e.energy) << e.stamina;
        // Only the energy is capped; the stamina itself is packed unchanged, even at 127.
        EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 53), e.stamina);
    }
}

// Player ids are 0 to 45 and pitcher ids 46 to 96. Each accessor is tried with the nearest id that
// belongs to the other struct or to none.
TEST(PackedRatings, AttributeAccessOutsideTheRecordsIdsDoesNothing) {
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_PitcherRatings p{};
    PLAYERDB_SetAttribute(&r, -1, 5);
    PLAYERDB_SetAttribute(&r, 46, 5);
    PLAYERDB_SetPitcherAttribute(&p, 45, 5);
    PLAYERDB_SetPitcherAttribute(&p, 97, 5);
    EXPECT_EQ(r, PLAYERDB_PlayerRatings{});
    EXPECT_EQ(p, PLAYERDB_PitcherRatings{});
    // With every bit set, a getter that wrongly read some field for a foreign id would not return
    // 0.
    std::memset(&r, 0xFF, sizeof r);
    std::memset(&p, 0xFF, sizeof p);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 46), 0);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 45), 0);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 46), 255); // the whole energy byte

    // A setter stores the low bits that fit and leaves the neighbours alone.
    r = {};
    PLAYERDB_SetAttribute(&r, 6, 200);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 6), 200 & 127);
    // 200 cut to seven bits is 72, stored from bit 3 up, so the word is 576. Comparing the whole
    // word shows that the dropped eighth bit did not spill into the next field.
    EXPECT_EQ(r.w[1], uint32_t(200 & 127) << 3);
}

TEST(PackedRatings, MotionNumbersFromTheDeliveryFlags) {
    PLAYERDB_PitcherRatings none{};
    EXPECT_EQ(PLAYERDB_MotionNumber(&none), 0);
    EXPECT_EQ(PLAYERDB_StretchMotionNumber(&none), 0);
    // The place in this list is the motion number: flags 69 to 76 give 0 to 7 and flags 64 to 68
    // give 8 to 12. Only the last five have a stretch number of their own; flag 66 is motion 10
    // and stretch motion 2.
    const int flags[13] = {69, 70, 71, 72, 73, 74, 75, 76, 64, 65, 66, 67, 68};
    for (int m = 0; m < 13; m++) {
        PLAYERDB_PitcherRatings p{};
        PLAYERDB_SetPitcherAttribute(&p, flags[m], 1);
        EXPECT_EQ(PLAYERDB_MotionNumber(&p), m) << flags[m];
        EXPECT_EQ(PLAYERDB_StretchMotionNumber(&p), m >= 8 ? m - 8 : 0) << flags[m];
    }
}

TEST(PackedRatings, AllStarPositionFollowsTheLeagueMode) {
    PLAYERDB_CopyAllStarPositions();
    // Changes one cell of the working table, so the two sources differ: 8 here against the default
    // 4. League mode 1 must read the working table and mode 0 the default.
    PLAYERDB_allStarWorking[0][3] = 8;
    PLAYERDB_PlayerRatings r{};
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    PLAYERDB_SetAllStarPosition(30, 3, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 8);
    PLAYERDB_SetAllStarPosition(31, 4, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 5);
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    PLAYERDB_SetAllStarPosition(30, 3, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 4);
    PLAYERDB_SetAllStarPosition(30, 20, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 1);
    // Neither a club number nor slot 25 may change the position, so the 1 from slot 20 is still
    // there afterwards.
    PLAYERDB_SetAllStarPosition(5, 3, &r); // not a squad
    PLAYERDB_SetAllStarPosition(30, 25, &r);
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), 1);
}

// The figure's scales worked out in floating point, for comparison.
void reference(int height, int weight, double &h, double &w) {
    h = height / 71.0;
    // Weight per inch of height against 175 pounds at 71 inches, with about 0.8 of the difference
    // counted. That build gives exactly 1.
    const double w1 = (weight * 71.0 / (175.0 * height) - 1) * (0xCCCC / 65536.0) + 1;
    const double d = w1 / h - 1;
    // Both curves give 1 at d = 0, so they join without a step. The first levels off towards 0.625
    // and the second towards 2.25, which are the limits checked against the height scale below.
    w = (d <= 0 ? 0.625 - 0.140625 / (d - 0.375) : 2.25 - 1.5625 / (1.15 * d + 1.25)) * h;
}

TEST(PackedRatings, BodyScale) {
    int32_t h = -1, w = -1;
    PLAYERDB_BodyScale(&h, &w, 71, 175);
    // The scales are fixed point with 16 fraction bits, so 0x10000 is 1.0.
    EXPECT_EQ(h, 0x10000);
    EXPECT_EQ(w, 0x10000);
    struct Case {
        int height, weight;
    };
    int32_t lastwidth = 0;
    for (const Case c :
         {Case{71, 100}, Case{71, 150}, Case{71, 200}, Case{71, 260}, Case{71, 355}}) {
        PLAYERDB_BodyScale(&h, &w, c.height, c.weight);
        EXPECT_GT(w, lastwidth) << "heavier players are wider";
        lastwidth = w;
    }
    for (const Case c : {Case{66, 160}, Case{76, 230}, Case{80, 180}, Case{64, 290}, Case{60, 100},
                         Case{80, 355}, Case{72, 0}}) {
        double rh, rw;
        reference(c.height, c.weight, rh, rw);
        PLAYERDB_BodyScale(&h, &w, c.height, c.weight);
        // The fixed-point result loses some precision: 1e-4 allows about 6 units of 1/65536 for
        // the height, and 1e-3 about 65 for the width, which goes through more steps.
        EXPECT_NEAR(h / 65536.0, rh, 1e-4) << c.height << " " << c.weight;
        EXPECT_NEAR(w / 65536.0, rw, 1e-3) << c.height << " " << c.weight;
        EXPECT_GT(w, 0.625 * h - 2);
        EXPECT_LT(w, 2.25 * h);
    }
    // Height is a divisor in the width formula, so a height of 0 has to be handled apart and gives
    // 0 for both scales.
    PLAYERDB_BodyScale(&h, &w, 0, 200);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w, 0);
}

} // namespace
