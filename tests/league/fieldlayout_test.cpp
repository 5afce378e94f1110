// The player file's record and the packed rating records checked bit by bit against a
// layout written out here by hand from the record formats, not taken from the tables the
// reader and packer use: two fields swapped in those tables fail here.
#include "playerdb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Where a field lies: a word at a byte offset (in the record, or in the line the split
// picks) and its bits first..last.
enum Place { REC, BAT, PITCH };
// One field of the file record. Bits count from the lowest, and first and last both belong to the
// field. For BAT and PITCH the byte counts from the start of the split's line, for REC from the
// start of the record.
struct Field {
    int id;
    Place place;
    int byte, first, last;
    int width() const { return last - first + 1; }
    // Shifting a 32-bit value by 32 is undefined in C++, so a full word needs its own case. Bits 0
    // to 9 give a width of 10 and the mask 0x3FF.
    uint32_t mask() const { return width() == 32 ? 0xFFFFFFFFu : (1u << width()) - 1; }
};

// clang-format off
const Field fileLayout[] = {
    // A0 (32)
    {0, REC, 32, 0, 5}, {12, REC, 32, 6, 7}, {1, REC, 32, 8, 14}, {6, REC, 32, 15, 15},
    {2, REC, 32, 16, 19}, {3, REC, 32, 20, 23}, {13, REC, 32, 24, 27}, {4, REC, 32, 28, 31},
    // A1 (36)
    {16, REC, 36, 0, 5}, {5, REC, 36, 6, 7}, {7, REC, 36, 8, 14}, {11, REC, 36, 15, 15},
    {8, REC, 36, 16, 23}, {15, REC, 36, 24, 30}, {18, REC, 36, 31, 31},
    // A2 (40)
    {20, REC, 40, 0, 9}, {21, REC, 40, 10, 19}, {14, REC, 40, 20, 24}, {9, REC, 40, 25, 27},
    {19, REC, 40, 28, 28}, {22, REC, 40, 29, 31},
    // A3 (44)
    {17, REC, 44, 0, 4}, {10, REC, 44, 5, 7}, {23, REC, 44, 8, 9},
    // B0..B11 (328..372)
    {24, REC, 328, 0, 9}, {25, REC, 328, 10, 19}, {26, REC, 328, 20, 29},
    {27, REC, 332, 0, 9}, {28, REC, 332, 10, 19}, {29, REC, 332, 20, 29}, {48, REC, 332, 30, 31},
    {30, REC, 336, 0, 9}, {31, REC, 336, 10, 19}, {32, REC, 336, 20, 29}, {56, REC, 336, 30, 31},
    {37, REC, 340, 0, 7}, {38, REC, 340, 8, 15}, {39, REC, 340, 16, 23}, {40, REC, 340, 24, 31},
    {59, REC, 344, 0, 6}, {60, REC, 344, 7, 13}, {61, REC, 344, 14, 20}, {62, REC, 344, 21, 27},
    {47, REC, 344, 28, 31},
    {33, REC, 348, 0, 9}, {34, REC, 348, 10, 16}, {35, REC, 348, 17, 23}, {41, REC, 348, 24, 31},
    {36, REC, 352, 0, 6}, {42, REC, 352, 7, 14}, {43, REC, 352, 15, 18}, {44, REC, 352, 19, 19},
    {45, REC, 352, 20, 20}, {46, REC, 352, 21, 21}, {49, REC, 352, 22, 24}, {50, REC, 352, 25, 25},
    {51, REC, 352, 26, 27}, {52, REC, 352, 28, 28}, {53, REC, 352, 29, 31},
    {54, REC, 356, 0, 2}, {55, REC, 356, 3, 3}, {57, REC, 356, 4, 5}, {58, REC, 356, 6, 7},
    {70, REC, 360, 0, 8}, {73, REC, 360, 9, 19}, {74, REC, 360, 20, 28},
    {71, REC, 364, 0, 5}, {72, REC, 364, 6, 11}, {75, REC, 364, 12, 17}, {65, REC, 364, 18, 24},
    {63, REC, 364, 25, 26},
    {66, REC, 368, 0, 6}, {67, REC, 368, 7, 13}, {68, REC, 368, 14, 20}, {69, REC, 368, 21, 27},
    {76, REC, 372, 0, 7}, {77, REC, 372, 8, 15}, {64, REC, 372, 16, 22},
    // C0..C9 (472..508): a 10-bit figure, three 7-bit ratings and a flag
    {87, REC, 472, 0, 9}, {88, REC, 472, 10, 16}, {89, REC, 472, 17, 23}, {90, REC, 472, 24, 30}, {125, REC, 472, 31, 31},
    {84, REC, 476, 0, 9}, {91, REC, 476, 10, 16}, {92, REC, 476, 17, 23}, {93, REC, 476, 24, 30}, {124, REC, 476, 31, 31},
    {85, REC, 480, 0, 9}, {94, REC, 480, 10, 16}, {95, REC, 480, 17, 23}, {96, REC, 480, 24, 30}, {123, REC, 480, 31, 31},
    {86, REC, 484, 0, 9}, {97, REC, 484, 10, 16}, {98, REC, 484, 17, 23}, {99, REC, 484, 24, 30}, {126, REC, 484, 31, 31},
    {78, REC, 488, 0, 9}, {100, REC, 488, 10, 16}, {101, REC, 488, 17, 23}, {102, REC, 488, 24, 30}, {121, REC, 488, 31, 31},
    {82, REC, 492, 0, 9}, {103, REC, 492, 10, 16}, {104, REC, 492, 17, 23}, {105, REC, 492, 24, 30}, {122, REC, 492, 31, 31},
    {83, REC, 496, 0, 9}, {106, REC, 496, 10, 16}, {107, REC, 496, 17, 23}, {110, REC, 496, 24, 30}, {127, REC, 496, 31, 31},
    {79, REC, 500, 0, 9}, {111, REC, 500, 10, 16}, {112, REC, 500, 17, 23}, {113, REC, 500, 24, 30}, {128, REC, 500, 31, 31},
    {80, REC, 504, 0, 9}, {114, REC, 504, 10, 16}, {115, REC, 504, 17, 23}, {116, REC, 504, 24, 30}, {129, REC, 504, 31, 31},
    {81, REC, 508, 0, 9}, {119, REC, 508, 10, 16}, {117, REC, 508, 17, 23}, {118, REC, 508, 24, 30}, {130, REC, 508, 31, 31},
    // C10 (512), C11 (516) byte 0
    {108, REC, 512, 0, 1}, {109, REC, 512, 2, 4}, {120, REC, 512, 5, 11}, {131, REC, 512, 12, 12},
    {132, REC, 512, 13, 13}, {133, REC, 512, 14, 14}, {134, REC, 512, 15, 20}, {135, REC, 512, 21, 26},
    {164, REC, 516, 0, 7},
    // batting line L0..L4
    {136, BAT, 0, 0, 7}, {148, BAT, 0, 8, 15}, {149, BAT, 0, 16, 23}, {140, BAT, 0, 24, 28},
    {147, BAT, 4, 0, 6}, {150, BAT, 4, 7, 13}, {151, BAT, 4, 14, 20}, {142, BAT, 4, 21, 30},
    {137, BAT, 8, 0, 9}, {138, BAT, 8, 10, 18}, {139, BAT, 8, 19, 25}, {145, BAT, 8, 26, 31},
    {141, BAT, 12, 0, 6}, {143, BAT, 12, 7, 15}, {144, BAT, 12, 16, 20}, {146, BAT, 12, 21, 26},
    {153, BAT, 16, 0, 5}, {152, BAT, 16, 6, 14},
    // pitching line P0..P3
    {154, PITCH, 0, 0, 5}, {155, PITCH, 0, 6, 11}, {156, PITCH, 0, 12, 18}, {157, PITCH, 0, 19, 25},
    {159, PITCH, 0, 26, 31},
    {158, PITCH, 4, 0, 6}, {160, PITCH, 4, 7, 11}, {161, PITCH, 4, 12, 22}, {162, PITCH, 4, 23, 31},
    {163, PITCH, 8, 0, 6}, {165, PITCH, 8, 7, 15}, {166, PITCH, 8, 16, 24}, {167, PITCH, 8, 25, 31},
    {168, PITCH, 12, 0, 12}, {169, PITCH, 12, 13, 25},
};
// clang-format on

// How packing fills a packed field.
enum Fill { COPY, WEIGHT, TEAM, ENERGY, CLEAR, KEEP };
// One field of a packed rating record: its word and bits there, and the file attribute that
// packing reads for it. A row that names no fill is a plain copy; CLEAR and KEEP rows have no
// source.
struct Packed {
    int id, word, first, last;
    int source; // file attribute id, -1 for none
    Fill fill = COPY;
    int width() const { return last - first + 1; }
    // Packed fields are at most nine bits wide, so this shift never reaches 32.
    uint32_t mask() const { return (1u << width()) - 1; }
};

// clang-format off
const Packed playerLayout[] = {
    {0, 0, 0, 3, 13}, {1, 0, 4, 8, 14}, {2, 0, 9, 15, 15}, {3, 0, 16, 24, 8, WEIGHT}, {4, 0, 25, 31, 7},
    {5, 1, 0, 2, 9}, {6, 1, 3, 9, 1}, {7, 1, 10, 11, 5}, {8, 1, 12, 12, 18}, {9, 1, 13, 16, 2},
    {10, 1, 17, 19, 12}, {11, 1, 20, 20, 6}, {12, 1, 21, 26, 16}, {27, 1, 27, 31, 17},
    {15, 2, 0, 6, 59}, {16, 2, 7, 13, 60}, {17, 2, 14, 20, 61}, {18, 2, 21, 27, 62}, {33, 2, 28, 31, 47},
    {19, 3, 0, 6, 68}, {20, 3, 7, 13, 64}, {21, 3, 14, 20, 65}, {22, 3, 21, 27, 66}, {28, 3, 28, 30, 10},
    {30, 3, 31, 31, 44},
    {23, 4, 0, 6, 69}, {24, 4, 7, 15, -1, CLEAR}, {25, 4, 16, 21, -1, CLEAR}, {26, 4, 22, 29, 0, TEAM},
    {31, 4, 30, 30, 45}, {32, 4, 31, 31, 46},
    {13, 5, 0, 2, 22}, {29, 5, 3, 6, 43}, {34, 5, 7, 8, 48}, {35, 5, 9, 11, 49}, {36, 5, 12, 12, 50},
    {37, 5, 13, 14, 51}, {38, 5, 15, 15, 52}, {39, 5, 16, 18, 53}, {40, 5, 19, 21, 54}, {41, 5, 22, 22, 55},
    {42, 5, 23, 24, -1, CLEAR}, {43, 5, 25, 26, 57}, {44, 5, 27, 28, 58}, {14, 5, 29, 30, 23},
    {45, 6, 0, 6, 67},
};

// Ids carry on from the player table, which ends at 45. File attribute 110 feeds two fields: 53
// holds it unchanged and 46 holds it scaled up as energy. Packing must leave the KEEP fields, 47
// to 50, as it finds them.
const Packed pitcherLayout[] = {
    {46, 0, 0, 7, 110, ENERGY},
    {53, 1, 0, 6, 110}, {54, 1, 7, 13, 111}, {55, 1, 14, 20, 113}, {64, 1, 21, 21, 121},
    {65, 1, 22, 22, 122}, {66, 1, 23, 23, 123}, {57, 1, 24, 30, 114},
    {58, 2, 0, 6, 116}, {59, 2, 7, 13, 117}, {60, 2, 14, 20, 119}, {51, 2, 21, 21, -1, CLEAR},
    {52, 2, 22, 24, 109}, {56, 2, 25, 31, 115},
    {61, 3, 0, 6, 120}, {62, 3, 7, 13, 112}, {79, 3, 14, 20, 88}, {47, 3, 21, 21, -1, KEEP},
    {48, 3, 22, 22, -1, KEEP}, {49, 3, 23, 23, -1, KEEP}, {67, 3, 24, 24, 124}, {80, 3, 25, 31, 89},
    {81, 4, 0, 6, 92}, {82, 4, 7, 13, 93}, {50, 4, 14, 18, -1, KEEP}, {77, 4, 19, 24, 134},
    {83, 4, 25, 31, 94},
    {84, 5, 0, 6, 95}, {85, 5, 7, 13, 96}, {86, 5, 14, 20, 97}, {63, 5, 21, 22, 108},
    {68, 5, 23, 23, 125}, {69, 5, 24, 24, 126}, {70, 5, 25, 25, 127}, {71, 5, 26, 26, 128},
    {72, 5, 27, 27, 129}, {73, 5, 28, 28, 130}, {74, 5, 29, 29, 131}, {75, 5, 30, 30, 132},
    {76, 5, 31, 31, 133},
    {87, 6, 0, 6, 98}, {88, 6, 7, 13, 99}, {89, 6, 14, 20, 100}, {90, 6, 21, 27, 101},
    {91, 7, 0, 6, 102}, {92, 7, 7, 13, 103}, {93, 7, 14, 20, 106}, {94, 7, 21, 27, 107},
    {95, 8, 0, 6, 90}, {96, 8, 7, 13, 91}, {78, 8, 14, 19, 135},
};
// clang-format on

uint32_t wordat(const uint8_t *bytes, int at) {
    // Builds the word from single bytes, lowest first, so neither alignment nor the machine's byte
    // order matters. Each byte is widened before its shift, because a promoted signed int could
    // not hold a high bit moved to position 31.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The inverse of wordat: the lowest eight bits go to the lowest address.
void putword(uint8_t *bytes, int at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(v >> 8 * i);
}

// The byte at which a field's word lies in a record for the split.
int fieldbyte(const Field &f, int split) {
    switch (f.place) {
        // Batting lines are 20 bytes long and lie in two runs. Splits 0 to 13 fill bytes 48 to
        // 327, ending where word 328 starts, and splits from 20 on begin at 520. Split 13
        // therefore starts at 48 + 260 = 308 and split 33 at 520 + 260 = 780.
        case BAT: return (split >= 20 ? 520 + 20 * (split - 20) : 48 + 20 * split) + f.byte;
        // Pitching lines are 16 bytes long, for splits 14 to 19. Split 19 starts at 376 + 80 = 456
        // and ends just before word 472.
        case PITCH: return 376 + 16 * (split - 14) + f.byte;
        default: return f.byte;
    }
}

// Clears the field's bits before setting them, so neighbours in the same word survive and a second
// write replaces the first. That lets a test fill a whole record and then override single fields.
void putfield(uint8_t *bytes, const Field &f, int split, uint32_t value) {
    const int at = fieldbyte(f, split);
    const uint32_t w = wordat(bytes, at) & ~(f.mask() << f.first);
    // The value is masked before it is shifted, so one that is too large cannot spill into the
    // field above.
    putword(bytes, at, w | (value & f.mask()) << f.first);
}

uint32_t getfield(const uint8_t *bytes, const Field &f, int split) {
    // The shift binds tighter than the mask, so the field is brought down to bit 0 before it is
    // cut to its width.
    return wordat(bytes, fieldbyte(f, split)) >> f.first & f.mask();
}

// A value of the field's width that differs from field to field: 0b10..01 patterns would
// hide a shifted field, so the id is mixed in.
uint32_t sample(int id, uint32_t mask) {
    // Unsigned multiplication wraps, which scatters neighbouring ids over the word before the mask
    // cuts the result to the field's width.
    const uint32_t v = (uint32_t(id) * 2654435761u >> 7) & mask;
    // A zero could not be told from a field that was never written, so all ones take its place. Id
    // 0 with its six bits becomes 63, and a one-bit field is always 1.
    return v ? v : mask;
}

// A file record with every field of the split's lines and of the record set to its sample.
PLAYERDB_FileRecord fullrecord(int batsplit, int pitchsplit) {
    // Starting from zeros leaves the lines of all other splits clear, so a read or write that goes
    // to another split's line shows up.
    PLAYERDB_FileRecord r{};
    auto *bytes = reinterpret_cast<uint8_t *>(&r);
    for (const Field &f : fileLayout)
        putfield(bytes, f, f.place == PITCH ? pitchsplit : batsplit, sample(f.id, f.mask()));
    return r;
}

// Batting and pitching lines have separate split numbers, so each field needs the one of its own
// kind. Fields of the record itself do not depend on a split and get 0.
int splitfor(const Field &f, int batsplit, int pitchsplit) {
    return f.place == PITCH ? pitchsplit : f.place == BAT ? batsplit : 0;
}

} // namespace

// Checks the tables above before the other tests rely on them. A count of exactly 1 catches both a
// forgotten id and one entered twice.
TEST(FieldLayout, TheTranscribedTablesCoverEveryIdOnceAndEveryFieldApart) {
    std::vector<int> seen(PLAYERDB_FILEATTRIBUTES, 0);
    // at() throws for an id outside the range, where plain indexing would write past the vector.
    for (const Field &f : fileLayout) seen.at(size_t(f.id))++;
    for (int id = 0; id < PLAYERDB_FILEATTRIBUTES; id++) EXPECT_EQ(seen[size_t(id)], 1) << id;
    // Player and pitcher fields share one run of ids, so both tables count into the same vector.
    std::vector<int> packed(PLAYERDB_PACKEDATTRIBUTES, 0);
    for (const Packed &p : playerLayout) packed.at(size_t(p.id))++;
    for (const Packed &p : pitcherLayout) packed.at(size_t(p.id))++;
    for (int id = 0; id < PLAYERDB_PACKEDATTRIBUTES; id++) EXPECT_EQ(packed[size_t(id)], 1) << id;
}

TEST(FieldLayout, FileAttributesReadAndWriteTheirOwnBits) {
    // Lines of the first and last splits of each kind.
    for (auto [bat, pitch] : {std::pair{0, 14}, {13, 19}, {20, 17}, {33, 15}}) {
        SCOPED_TRACE(::testing::Message() << "splits " << bat << ", " << pitch);
        // This record is filled through the hand-written layout alone, so the reads below do not
        // depend on the writer being tested.
        const PLAYERDB_FileRecord r = fullrecord(bat, pitch);
        for (const Field &f : fileLayout)
            EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, f.id, splitfor(f, bat, pitch)),
                      int(sample(f.id, f.mask())))
                << "id " << f.id;
        // Writing each field by id into a clear record sets exactly its own bits.
        PLAYERDB_FileRecord written{};
        // The writer reports success with 1. The test stops at the first refusal, since the
        // comparison after the loop needs every field written.
        for (const Field &f : fileLayout)
            ASSERT_EQ(PLAYERDB_SetFileAttribute(&written, f.id, splitfor(f, bat, pitch),
                                                sample(f.id, f.mask())),
                      1)
                << "id " << f.id;
        // Comparing whole records also finds bits written outside a field, even in the lines of
        // splits not used here.
        EXPECT_EQ(std::memcmp(&written, &r, sizeof r), 0);
        // Every field at its largest, alone: no other id sees any of its bits.
        for (const Field &f : fileLayout) {
            // Samples could agree by chance in bits that two fields wrongly share. All ones in one
            // field and zeros elsewhere leave no such chance, because another id that reads any of
            // those bits returns something other than 0.
            PLAYERDB_FileRecord one{};
            putfield(reinterpret_cast<uint8_t *>(&one), f, splitfor(f, bat, pitch), f.mask());
            for (const Field &g : fileLayout) {
                if (g.id == f.id) continue;
                ASSERT_EQ(PLAYERDB_GetFileAttribute(&one, g.id, splitfor(g, bat, pitch)), 0)
                    << "id " << g.id << " sees bits of id " << f.id;
            }
        }
    }
}

TEST(FieldLayout, PackedAttributesReadAndWriteTheirOwnBits) {
    PLAYERDB_PlayerRatings player{};
    PLAYERDB_PitcherRatings pitcher{};
    // The words are put together by hand with OR, which needs the zeroed records above. These are
    // what the getters read, and the setters fill a second pair, so an error made alike in both
    // cannot cancel out.
    for (const Packed &p : playerLayout) player.w[p.word] |= sample(p.id, p.mask()) << p.first;
    for (const Packed &p : pitcherLayout) pitcher.v[p.word] |= sample(p.id, p.mask()) << p.first;
    PLAYERDB_PlayerRatings setplayer{};
    PLAYERDB_PitcherRatings setpitcher{};
    for (const Packed &p : playerLayout) {
        EXPECT_EQ(PLAYERDB_GetAttribute(&player, p.id), int(sample(p.id, p.mask()))) << p.id;
        PLAYERDB_SetAttribute(&setplayer, p.id, int(sample(p.id, p.mask())));
    }
    for (const Packed &p : pitcherLayout) {
        EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&pitcher, p.id), int(sample(p.id, p.mask())))
            << p.id;
        PLAYERDB_SetPitcherAttribute(&setpitcher, p.id, int(sample(p.id, p.mask())));
    }
    // Comparing word by word names the word that differs, and also catches a setter that disturbs
    // a neighbouring field.
    for (int w = 0; w < 7; w++) EXPECT_EQ(setplayer.w[w], player.w[w]) << "W" << w;
    for (int v = 0; v < 9; v++) EXPECT_EQ(setpitcher.v[v], pitcher.v[v]) << "V" << v;
}

TEST(FieldLayout, PackingTakesEachFieldFromItsSource) {
    // The codes stand on both sides of the limit at 100, with the largest eight-bit code added.
    // Codes below 100 stand for weights from 256 up, so 99 means 355, while 100 and 255 mean
    // themselves.
    for (uint32_t weightcode : {99u, 100u, 255u}) {
        PLAYERDB_FileRecord r = fullrecord(0, 14);
        auto *bytes = reinterpret_cast<uint8_t *>(&r);
        for (const Field &f : fileLayout) {
            if (f.id == 8) putfield(bytes, f, 0, weightcode);
            // The sample is replaced by a known stamina: 50 * 255 / 99 is 128.8, and integer
            // division drops the rest.
            if (f.id == 110) putfield(bytes, f, 0, 50); // stamina 50: energy 128
        }
        // Looks a source up in the hand-written layout, not through PLAYERDB_GetFileAttribute, so
        // an error in the reader cannot hide the same error in the packer. It reads the record
        // when called and so sees the replaced weight and stamina.
        auto filevalue = [&](int id) {
            for (const Field &f : fileLayout)
                if (f.id == id) return getfield(bytes, f, f.place == PITCH ? 14 : 0);
            return 0u;
        };
        const uint32_t stamina = filevalue(110);
        // The fields packing keeps hold all ones beforehand; every other bit of a used field
        // is overwritten.
        PLAYERDB_PlayerRatings player;
        PLAYERDB_PitcherRatings pitcher;
        std::memset(&player, 0xFF, sizeof player);
        std::memset(&pitcher, 0xFF, sizeof pitcher);
        // Both packers read the same file record, and each fills only its own kind of packed
        // record.
        PLAYERDB_PackRatings(&player, &r);
        PLAYERDB_PackPitcherRatings(&pitcher, &r);
        auto expect = [&](const Packed &p) -> uint32_t {
            switch (p.fill) {
                // The sum can reach 355, which needs the nine bits of packed id 3; the file's
                // field has only eight.
                case WEIGHT: return weightcode < 100 ? weightcode + 256 : weightcode;
                case TEAM: return filevalue(0) & 63;
                case ENERGY: return stamina * 255 / 99;
                // The records began as all ones, so a zero here proves that packing cleared the
                // field.
                case CLEAR: return 0;
                case KEEP: return p.mask();
                // The source value is not cut to the packed width, so a packed field too narrow
                // for its source fails the comparison.
                default: return filevalue(p.source);
            }
        };
        for (const Packed &p : playerLayout)
            EXPECT_EQ(player.w[p.word] >> p.first & p.mask(), expect(p))
                << "packed id " << p.id << ", weight code " << weightcode;
        for (const Packed &p : pitcherLayout)
            EXPECT_EQ(pitcher.v[p.word] >> p.first & p.mask(), expect(p))
                << "packed id " << p.id << ", weight code " << weightcode;
        // Bits no field uses stay as they were.
        EXPECT_EQ(player.w[5] >> 31, 1u);
        // Word 6 holds a single field in bits 0 to 6, which leaves 25 ones above it.
        EXPECT_EQ(player.w[6] >> 7, 0x1FFFFFFu);
        EXPECT_EQ(pitcher.v[0] >> 8, 0xFFFFFFu);
        EXPECT_EQ(pitcher.v[1] >> 31, 1u);
        EXPECT_EQ(pitcher.v[6] >> 28, 15u);
        EXPECT_EQ(pitcher.v[7] >> 28, 15u);
        // The last field of this word ends at bit 19, which leaves twelve ones.
        EXPECT_EQ(pitcher.v[8] >> 20, 0xFFFu);
    }
}
