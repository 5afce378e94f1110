// The statistics store: packed fields, blocks by split, situation conditions, recording into
// the game tables, and the formatters.
#include "stats.h"

#include "fe.h"
#include "gamestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A small live game the situation conditions and the hit chart read.
struct FakeGame {
    // Both actors start as STATS_NOACTOR, so a test that needs a pitcher or a batter has to set
    // one after installfake().
    int32_t pitcher = STATS_NOACTOR, batter = STATS_NOACTOR;
    int throwsLeft = 0, leftBox = 0;
    // Indexed by base number, so first base is element 1 and the array needs four elements to
    // reach third.
    int runner[4] = {};
    int runs[2] = {};
    int ballInPlay = 0;
    int32_t ballX = 0, ballZ = 0;
    // A fixed width per character makes pixel limits easy to work out: a 15-character line
    // measures 15 * 6 = 90.
    int pixelsPerChar = 6;
};
FakeGame fake;

// Resets the fake game and points every live hook the tests use at it. The lambdas capture nothing
// and read the global, so a test can change a member of fake afterwards and the store sees it on
// its next query, with no need to install again.
void installfake() {
    fake = FakeGame{};
    STATS_live.pitcher = [] { return fake.pitcher; };
    STATS_live.batter = [] { return fake.batter; };
    STATS_live.pitcherThrowsLeft = [] { return fake.throwsLeft; };
    STATS_live.batterInLeftBox = [] { return fake.leftBox; };
    STATS_live.runnerOn = [](int base) { return fake.runner[base]; };
    STATS_live.runs = [](int side) { return fake.runs[side]; };
    STATS_live.battedBall = [](int32_t *x, int32_t *z) {
        *x = fake.ballX;
        *z = fake.ballZ;
        // The return value says whether a batted ball is in play. The coordinates are written
        // either way, so a caller has to test the result before it uses them.
        return fake.ballInPlay;
    };
    STATS_live.textWidth = [](const char *t) { return int(std::strlen(t)) * fake.pixelsPerChar; };
}

class Stats : public ::testing::Test {
  protected:
    // The store, the game state and the settings are globals, so each test has to start from
    // zeroed ones or it would see figures left by an earlier test. Clearing STATS_situationValid
    // makes the first recording recompute the flags, unless the test sets it to 1 itself.
    // STATS_live is left empty, so tests that depend on a live game call installfake() first.
    void SetUp() override {
        STATS_gameBatting = {};
        STATS_gamePitching = {};
        STATS_situationFlags = {};
        STATS_situationValid = 0;
        STATS_live = {};
        GAME_state = {};
        FE_settings = {};
    }
};

// Runs a formatter on a 16-byte buffer and returns the text up to its terminator. The buffer is
// filled with X beforehand, so a terminator put too late shows up as extra X characters in the
// comparison. The longest text expected through it, "2147483647.00", takes 13 characters and the
// terminator.
std::string text16(const std::function<void(std::span<char>)> &format) {
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    format(buf);
    return buf;
}

// The largest value a stored id holds, found by storing a too-large value.
int fieldmax(int id) {
    // Ids 23 to 46 belong to the totals record. Batting ids below them and pitching ids above them
    // both use STATS_Line, so one branch serves both.
    if (id >= 23 && id <= 46) {
        STATS_Totals t{};
        STATS_SetField(t, id, INT_MAX);
        return STATS_GetField(t, id);
    }
    STATS_Line l{};
    STATS_SetField(l, id, INT_MAX);
    return STATS_GetField(l, id);
}

// These ids are sums worked out on reading. They have no bits of their own, so the tests that
// store and read back a value have to skip them.
const std::vector<int> derivedids = {18, 19, 20, 21, 22, 45, 46, 63, 64};
bool isderived(int id) {
    return std::find(derivedids.begin(), derivedids.end(), id) != derivedids.end();
}

} // namespace

// Fields sit at their bytes as little-endian words, bit 0 first.
TEST_F(Stats, FieldsLandOnTheirBitsLittleEndian) {
    STATS_Line line{};
    STATS_SetField(line, STATS_ATBATS, 1023);  // S0 bits 8-17
    STATS_SetField(line, STATS_STRIKEOUTS, 1); // S0 bit 23
    STATS_SetField(line, STATS_WALKS, 511);    // S1 bits 23-31
    STATS_SetField(line, 16, 63);              // S4 bits 0-5
    // At-bats fill byte 1 and the two low bits of byte 2. The strikeout at bit 23 is the top bit
    // of byte 2, which gives 0x03 + 0x80 = 0x83. Walks start at bit 23 of the second word, so they
    // take the top bit of byte 6 and the whole of byte 7. The last word starts at byte 16.
    const std::vector<uint8_t> want = {0x00, 0xFF, 0x83, 0x00, 0x00, 0x00, 0x80, 0xFF, 0, 0,
                                       0,    0,    0,    0,    0,    0,    0x3F, 0,    0, 0};
    EXPECT_EQ(std::vector<uint8_t>(line.bytes.begin(), line.bytes.end()), want);

    STATS_Totals totals{};
    STATS_SetField(totals, STATS_PUTOUTS, 2047); // M0 bits 21-31
    STATS_SetField(totals, 44, 1023);            // M6 bits 0-9
    // Bits 21 to 31 of the first word are the three top bits of byte 2 and all of byte 3. The
    // seventh word starts at byte 6 * 4 = 24, and its ten low bits spill two bits into byte 25.
    EXPECT_EQ(totals.bytes[2], 0xE0);
    EXPECT_EQ(totals.bytes[3], 0xFF);
    EXPECT_EQ(totals.bytes[24], 0xFF);
    EXPECT_EQ(totals.bytes[25], 0x03);

    STATS_Line pitching{};
    STATS_SetField(pitching, STATS_STRIKESTHROWN, 8191); // P4 bits 0-12
    STATS_SetField(pitching, STATS_EARNEDRUNS, 1);       // P1 bit 23
    // The fifth word starts at byte 16, where 13 bits make 0xFF and 0x1F. Bit 23 of the second
    // word is the top bit of byte 4 + 2 = 6.
    EXPECT_EQ(pitching.bytes[16], 0xFF);
    EXPECT_EQ(pitching.bytes[17], 0x1F);
    EXPECT_EQ(pitching.bytes[6], 0x80);
}

// The width of every stored field, and the bits a record uses when every field is full.
TEST_F(Stats, FieldWidthsAndRecordCoverage) {
    // Widths by id 0..62; 0 for the derived ids.
    const int widths[63] = {8,  10, 9,  7, 5, 7,  9, 5, 6, 6,  5,  8, 8,  7, 7, 9, 6, 9, 0, 0,  0,
                            0,  0,  9,  6, 6, 11, 9, 8, 6, 10, 10, 8, 8,  8, 8, 8, 8, 7, 7, 7,  10,
                            10, 10, 10, 0, 0, 6,  6, 7, 7, 7,  6,  5, 11, 9, 7, 7, 9, 9, 7, 13, 13};
    for (int id = 0; id <= 62; id++) {
        if (widths[id]) {
            // A field of w bits tops out at 2^w - 1. At-bats, for example, have 10 bits and stop
            // at 1023.
            EXPECT_EQ(fieldmax(id), (1 << widths[id]) - 1) << "id " << id;
        }
    }

    // Batting and pitching figures need a record each although both are STATS_Line: the two sets
    // of ids use the same 20 bytes, so storing both in one record would overwrite one with the
    // other.
    STATS_Line batting{}, pitching{};
    STATS_Totals totals{};
    for (int id = 0; id <= 62; id++) {
        if (id <= 22)
            STATS_SetField(batting, id, INT_MAX);
        else if (id <= 46)
            STATS_SetField(totals, id, INT_MAX);
        else
            STATS_SetField(pitching, id, INT_MAX);
    }
    // The set bits show that no two fields share a bit. The batting widths add up to 131, and
    // these words hold 32 + 32 + 30 + 31 + 6 = 131 ones. The totals come to 184 and the pitching
    // fields to 129 in the same way. An overlap would leave fewer ones than the widths add up to.
    const uint32_t battingwords[5] = {0xFFFFFFFF, 0xFFFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF, 0x3F};
    const uint32_t totalswords[7] = {0xFFFFFFFF, 0x01FFFFFF, 0xFFFFFFFF, 0x7FFFFFFF,
                                     0x00FFFFFF, 0x3FFFFFFF, 0x3FF};
    const uint32_t pitchingwords[5] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x000FFFFF, 0x1FFF};
    for (int w = 0; w < 5; w++) EXPECT_EQ(batting.word(w), battingwords[w]) << "S" << w;
    for (int w = 0; w < 7; w++) EXPECT_EQ(totals.word(w), totalswords[w]) << "M" << w;
    for (int w = 0; w < 5; w++) EXPECT_EQ(pitching.word(w), pitchingwords[w]) << "P" << w;
}

// Every stored figure keeps its own value while all the others of its record are set too.
TEST_F(Stats, EveryStoredFieldIsIndependent) {
    STATS_Line batting{}, pitching{};
    STATS_Totals totals{};
    // Gives each id a value that fits its field, mostly different from its neighbours' so that
    // mixed-up fields are noticed. The remainder keeps it in range: id 4 has a maximum of 31, so
    // it gets (4 * 37 + 5) % 32 = 153 % 32 = 25.
    auto value = [](int id) { return (id * 37 + 5) % (fieldmax(id) + 1); };
    for (int id = 0; id <= 62; id++) {
        if (isderived(id)) continue;
        if (id <= 22)
            STATS_SetField(batting, id, value(id));
        else if (id <= 46)
            STATS_SetField(totals, id, value(id));
        else
            STATS_SetField(pitching, id, value(id));
    }
    // Reading starts after the last write, so a setter that disturbs a neighbouring field is
    // caught whichever of the two was written first.
    for (int id = 0; id <= 62; id++) {
        if (isderived(id)) continue;
        const int got = id <= 22   ? STATS_GetField(batting, id)
                        : id <= 46 ? STATS_GetField(totals, id)
                                   : STATS_GetField(pitching, id);
        EXPECT_EQ(got, value(id)) << "id " << id;
    }
}

TEST_F(Stats, ValuesThatDoNotFitStoreTheFieldsMaximum) {
    // A value that does not fit is replaced by the maximum instead of being cut to its low bits:
    // 1024 at-bats would otherwise read back as 0. Negative values count as not fitting too, so -1
    // runs become 255. The adding functions treat a negative result differently and stop at 0.
    struct Case {
        int id;
        int32_t value, want;
    } cases[] = {
        {STATS_ATBATS, 1024, 1023},  {STATS_ATBATS, 1023, 1023},
        {STATS_RUNS, -1, 255},       {STATS_GAMES, 256, 255},
        {STATS_TRIPLES, 32, 31},     {STATS_STRIKEOUTS, INT_MIN, 511},
        {STATS_WALKS, INT_MAX, 511}, {STATS_PUTOUTS, 2048, 2047},
        {STATS_PUTOUTS, 2046, 2046}, {STATS_STRIKESTHROWN, 8192, 8191},
        {STATS_WINS, 64, 63},        {STATS_OUTS, 0, 0},
    };
    for (const Case &c : cases) {
        STATS_Line line{};
        STATS_Totals totals{};
        // Both records are given the value without checking where the id belongs. The one that
        // lacks the field ignores it, and the check below reads the one that has it.
        STATS_SetField(line, c.id, c.value);
        STATS_SetField(totals, c.id, c.value);
        EXPECT_EQ(c.id >= 23 && c.id <= 46 ? STATS_GetField(totals, c.id)
                                           : STATS_GetField(line, c.id),
                  c.want)
            << "id " << c.id << " value " << c.value;
    }
}

TEST_F(Stats, DerivedIdsSumAndStoreNothing) {
    STATS_Line b{};
    // Pairs of stat id and value. They differ enough that a sum with a wrong or missing part gives
    // a different total.
    const int set[][2] = {{1, 10}, {2, 3}, {3, 2},  {4, 1},  {5, 4}, {6, 5},
                          {8, 1},  {9, 2}, {10, 1}, {13, 6}, {14, 2}};
    for (auto &s : set) STATS_SetField(b, s[0], s[1]);
    // Ids 13 and 14 add up: 6 + 2 = 8.
    EXPECT_EQ(STATS_GetField(b, STATS_STEALATTEMPTS), 8);
    EXPECT_EQ(STATS_GetField(b, STATS_SACRIFICES), 3);
    // At-bats plus ids 6, 8, 9 and 10, with the values 5, 1, 2 and 1, which makes 19.
    EXPECT_EQ(STATS_GetField(b, STATS_PLATEAPPEARANCES), 10 + 5 + 1 + 2 + 1);
    EXPECT_EQ(STATS_GetField(b, STATS_HITS), 10);
    // Each kind of hit is weighted by its bases: 3 singles, 2 doubles at 2, 1 triple at 3 and 4
    // home runs at 4 make 26.
    EXPECT_EQ(STATS_GetField(b, STATS_TOTALBASES), 3 + 4 + 3 + 16);

    STATS_Totals t{};
    STATS_SetField(t, STATS_ERRORS1, 2);
    STATS_SetField(t, STATS_ERRORS2, 3);
    STATS_SetField(t, STATS_CATCHERSTEALS, 7);
    STATS_SetField(t, STATS_CATCHERCAUGHT, 4);
    EXPECT_EQ(STATS_GetField(t, STATS_ERRORS), 5);
    EXPECT_EQ(STATS_GetField(t, STATS_CATCHERATTEMPTS), 11);

    STATS_Line p{};
    STATS_SetField(p, STATS_SAVES, 9);
    STATS_SetField(p, STATS_BLOWNSAVES, 2);
    STATS_SetField(p, STATS_BALLSTHROWN, 40);
    STATS_SetField(p, STATS_STRIKESTHROWN, 60);
    EXPECT_EQ(STATS_GetField(p, STATS_SAVECHANCES), 11);
    EXPECT_EQ(STATS_GetField(p, STATS_PITCHES), 100);

    // Derived, unknown and foreign ids change no byte and read 0 where the record lacks them.
    const STATS_Line before = b;
    const STATS_Totals tbefore = t;
    // Pitching ids 47 to 62 are missing from this list on purpose: a STATS_Line has fields for
    // them, so storing one would change the bytes of b.
    for (int id : {18, 19, 20, 21, 22, 63, 64, 65, -1, 1000, 23, 30, 46}) STATS_SetField(b, id, 5);
    for (int id : {45, 46, 0, 5, 47, 64, -1, 65}) STATS_SetField(t, id, 5);
    EXPECT_EQ(b.bytes, before.bytes);
    EXPECT_EQ(t.bytes, tbefore.bytes);
    for (int id : {-1, 23, 30, 45, 65, INT_MAX}) EXPECT_EQ(STATS_GetField(b, id), 0) << id;
    for (int id : {-1, 1, 21, 47, 64, 65}) EXPECT_EQ(STATS_GetField(t, id), 0) << id;
}

TEST_F(Stats, BatterBlockSplitSelection) {
    STATS_BatterBlock block{};
    STATS_SetBatterField(block, STATS_ATBATS, 1, 5);
    // The block opens with the 28-byte totals record, followed by one 20-byte line per split.
    // Split 5 therefore starts at 28 + 100 = 128, and at-bats begin at bit 8 of the line, one byte
    // further on.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(&block)[28 + 20 * 5 + 1],
              1);                                                // line of split 5 at byte 128
    STATS_SetBatterField(block, STATS_ATBATS, 7, 3 | STATS_NOT); // bit 31 ignored
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_ATBATS, 3), 7);
    // Split 13 is the last one a batter block accepts. It does not select anything for a fielding
    // id, but it still has to be in range.
    STATS_SetBatterField(block, STATS_PUTOUTS, 9, 13); // fielding goes to the totals record
    EXPECT_EQ(STATS_GetField(block.totals, STATS_PUTOUTS), 9);

    const STATS_BatterBlock before = block;
    // Split 14 is one past the end, split 99 is refused even for a fielding id that would ignore
    // it, and a pitching id has no place in this block.
    STATS_SetBatterField(block, STATS_ATBATS, 5, 14);
    STATS_SetBatterField(block, STATS_PUTOUTS, 5, 99);
    STATS_SetBatterField(block, STATS_WINS, 5, 0);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);

    // Split 0 is the overall line. A negated read has no storage of its own and is worked out as
    // overall minus the split, here 10 - 4 = 6, so it is right only if the overall line was
    // recorded as well.
    STATS_SetBatterField(block, STATS_SINGLES, 10, 0);
    STATS_SetBatterField(block, STATS_SINGLES, 4, 1);
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_SINGLES, 1), 4);
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_SINGLES, 1 | STATS_NOT),
              6);                                                 // overall minus against lefties
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_SINGLES, 40), 10); // beyond 13 reads split 0
    // Derived ids can be negated too. Singles are the one kind of hit stored here, so hits give
    // the same 10 - 4.
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_HITS, 1 | STATS_NOT), 6);
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_PUTOUTS, 7 | STATS_NOT), 9); // totals have no splits
    EXPECT_EQ(STATS_GetBatterStat(block, STATS_WINS, 0), 0);
}

TEST_F(Stats, PitcherBlockSplitSelection) {
    STATS_PitcherBlock block{};
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&block);
    STATS_SetPitcherField(block, STATS_WINS, 3, 16);
    // The block holds six pitching lines for splits 14 to 19, then the opponents' batting lines
    // from split 20. Split 16 is the third line, at 2 * 20 = 40.
    EXPECT_EQ(raw[20 * 2], 3); // pitching split 16 at byte 40
    STATS_SetPitcherField(block, STATS_ATBATS, 2, 22 | STATS_NOT);
    // The opponents' lines start after 6 * 20 = 120 bytes. Split 22 is their third line, and
    // at-bats sit one byte into it.
    EXPECT_EQ(raw[120 + 20 * 2 + 1], 2); // opponents' split 22 at byte 160

    // A pitching id with an opponents' split, a batting id with a pitching split, fielding
    // ids and splits outside 14..33 store nothing.
    const STATS_PitcherBlock before = block;
    STATS_SetPitcherField(block, STATS_WINS, 9, 25);
    STATS_SetPitcherField(block, STATS_ATBATS, 9, 15);
    STATS_SetPitcherField(block, STATS_PUTOUTS, 9, 20);
    STATS_SetPitcherField(block, STATS_WINS, 9, 13);
    STATS_SetPitcherField(block, STATS_ATBATS, 9, 34);
    EXPECT_EQ(std::memcmp(&block, &before, sizeof block), 0);

    // Splits 14 and 20 are the overall lines of the two halves. Negated reads subtract from the
    // one that matches the id: 10 - 3 = 7 wins for split 16, and 30 - 2 = 28 at-bats for split 22.
    STATS_SetPitcherField(block, STATS_WINS, 10, 14);
    STATS_SetPitcherField(block, STATS_ATBATS, 30, 20);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_WINS, 16), 3);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_WINS, 16 | STATS_NOT), 7);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_WINS, 3), 10); // outside 14..19 reads 14
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_WINS, 22), 10);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_ATBATS, 22), 2);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_ATBATS, 22 | STATS_NOT), 28);
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_ATBATS, 14), 30); // outside 20..33 reads 20
    EXPECT_EQ(STATS_GetPitcherStat(block, STATS_PUTOUTS, 20), 0);
    EXPECT_EQ(STATS_GetPitcherStat(block, 65, 20), 0);
}

TEST_F(Stats, SituationConditions) {
    // The base situation: visitors (side 1) bat in the first of nine innings, bases empty,
    // no count, a right-handed home pitcher (the starter, slot 3) against a visiting batter
    // in the right-handed box, at night in stadium 0, before the all-star break.
    auto base = [] {
        // The whole state is rebuilt for every case, because each setup changes globals that the
        // next case would otherwise inherit.
        installfake();
        GAME_state = {};
        FE_settings = {};
        GAME_state[STATS_GS_BATTINGSIDE] = 1;
        GAME_state[STATS_GS_INNING] = 1;
        GAME_state[STATS_GS_SCHEDULED] = 9;
        // Side 1 bats, so side 0 is in the field, and its starter and current pitcher are the ones
        // that count. Equal slots mean the starter is still pitching.
        GAME_state[STATS_GS_STARTER + 0] = 3;
        GAME_state[STATS_GS_CURRENTPITCHER + 0] = 3;
        fake.pitcher = STATS_ActorBits(0, 3);
        fake.batter = STATS_ActorBits(1, 5);
    };
    // Sets the inning, the scheduled length of the game and the outs together, since the late and
    // early conditions depend on all three. A setup that calls it also overwrites the outs.
    auto inning = [](int n, int of, int outs) {
        GAME_state[STATS_GS_INNING] = uint8_t(n);
        GAME_state[STATS_GS_SCHEDULED] = uint8_t(of);
        GAME_state[STATS_GS_OUTS] = uint8_t(outs);
    };
    struct Case {
        const char *what;
        std::function<void()> setup;
        // The split number, with STATS_NOT added where the opposite of the condition is asked for.
        uint32_t split;
        int want;
    };
    // Many conditions exist under several numbers, one for each kind of line. Bases empty is tried
    // as 5 and 25, the stadium condition as 8, 17 and 28, and the overall splits 0, 14 and 20
    // always hold. In a nine-inning game the sixth counts as late and as early, while the fifth is
    // not late and the seventh is not early. A lead of 3 runs is still close and one of 4 is not.
    // In a one-inning game the outs decide instead.
    const Case cases[] = {
        {"overall", [] {}, 0, 1},
        {"overall pitching", [] {}, 14, 1},
        {"overall opponents", [] {}, 20, 1},
        {"right-handed pitcher", [] {}, 1, 0},
        {"left-handed pitcher", [] { fake.throwsLeft = 1; }, 1, 1},
        {"left hand but no pitcher", [] { fake.throwsLeft = 1, fake.pitcher = STATS_NOACTOR; }, 1,
         0},
        {"negated: right-handed pitcher", [] {}, 1 | STATS_NOT, 1},
        {"runner on first only", [] { fake.runner[1] = 1; }, 2, 0},
        {"runner on second", [] { fake.runner[2] = 1; }, 2, 1},
        {"runner on third", [] { fake.runner[3] = 1; }, 22, 1},
        {"visiting batter", [] {}, 3, 0},
        {"home batter", [] { fake.batter = STATS_ActorBits(0, 5); }, 3, 1},
        {"no batter, visiting pitcher",
         [] { fake.batter = STATS_NOACTOR, fake.pitcher = STATS_ActorBits(1, 2); }, 3, 1},
        {"no batter, home pitcher", [] { fake.batter = STATS_NOACTOR; }, 3, 0},
        {"third with one out", [inning] { fake.runner[3] = 1, inning(1, 9, 1); }, 4, 0},
        {"third with two outs", [inning] { fake.runner[3] = 1, inning(1, 9, 2); }, 4, 1},
        {"second with no out", [] { fake.runner[2] = 1; }, 24, 1},
        {"bases empty", [] {}, 5, 1},
        {"runner on first, empty", [] { fake.runner[1] = 1; }, 25, 0},
        {"runner on first, negated empty", [] { fake.runner[1] = 1; }, 5 | STATS_NOT, 1},
        {"late and close", [inning] { inning(6, 9, 0), fake.runs[0] = 4, fake.runs[1] = 1; }, 6, 1},
        {"late, not close", [inning] { inning(6, 9, 0), fake.runs[0] = 1, fake.runs[1] = 5; }, 26,
         0},
        {"close, not late", [inning] { inning(5, 9, 0); }, 6, 0},
        {"three innings: second is late", [inning] { inning(2, 3, 0); }, 6, 1},
        {"one inning, one out", [inning] { inning(1, 1, 1); }, 6, 0},
        {"one inning, two outs", [inning] { inning(1, 1, 2); }, 26, 1},
        {"bases loaded", [] { fake.runner[1] = fake.runner[2] = fake.runner[3] = 1; }, 7, 1},
        {"two on", [] { fake.runner[1] = fake.runner[3] = 1; }, 27, 0},
        {"stadium 0", [] {}, 8, 1},
        {"stadium 2", [] { FE_settings.byte(STATS_FE_STADIUM) = 2; }, 17, 0},
        {"stadium 35", [] { FE_settings.byte(STATS_FE_STADIUM) = 35; }, 28, 1},
        {"stadium out of range", [] { FE_settings.byte(STATS_FE_STADIUM) = 37; }, 8, 0},
        {"night", [] { FE_settings.byte(STATS_FE_SKY) = 1; }, 9, 0},
        {"clear day", [] { FE_settings.byte(STATS_FE_SKY) = 2; }, 18, 1},
        {"overcast day", [] { FE_settings.byte(STATS_FE_SKY) = 3; }, 29, 1},
        {"no count", [] {}, 10, 1},
        {"one ball", [] { GAME_state[STATS_GS_BALLS] = 1; }, 30, 0},
        {"two strikes", [] { GAME_state[STATS_GS_STRIKES] = 2; }, 11, 1},
        {"one strike", [] { GAME_state[STATS_GS_STRIKES] = 1; }, 31, 0},
        {"sixth of nine is early", [inning] { inning(6, 9, 0); }, 12, 1},
        {"seventh of nine", [inning] { inning(7, 9, 0); }, 32, 0},
        {"seventh of nine, negated early", [inning] { inning(7, 9, 0); }, 12 | STATS_NOT, 1},
        {"one inning, no out", [inning] { inning(1, 1, 0); }, 12, 1},
        {"one inning, two outs early", [inning] { inning(1, 1, 2); }, 12, 0},
        {"before the break", [] {}, 13, 1},
        {"after the break", [] { FE_settings.byte(STATS_FE_ALLSTAR) = 1; }, 33, 0},
        {"starter on the mound", [] {}, 15, 1},
        {"reliever on the mound", [] { GAME_state[STATS_GS_CURRENTPITCHER + 0] = 9; }, 15, 0},
        {"home pitcher", [] {}, 16, 1},
        {"visiting pitcher", [] { fake.pitcher = STATS_ActorBits(1, 3); }, 23, 0},
        {"no pitcher, visiting batter", [] { fake.pitcher = STATS_NOACTOR; }, 16, 1},
        {"right-handed box", [] {}, 21, 0},
        {"left-handed box", [] { fake.leftBox = 1; }, 21, 1},
        {"no such split", [] {}, 34, 0},
        {"no such split, negated", [] {}, 34 | STATS_NOT, 0},
    };
    for (const Case &c : cases) {
        // The order matters: base() wipes everything, so it has to run before the case makes its
        // changes.
        base();
        c.setup();
        EXPECT_EQ(STATS_EvalSituationFlag(c.split), c.want) << c.what;
        // The cache has to agree with direct evaluation. It holds the plain conditions, so the NOT
        // bit is stripped before comparing.
        STATS_ComputeSituationFlags();
        const uint32_t s = c.split & ~uint32_t(STATS_NOT);
        // Split 34 has no entry in the flags array, so it must not be used as an index. Direct
        // evaluation answers 0 for it, negated or not.
        if (s < STATS_SPLITS) {
            EXPECT_EQ(STATS_situationFlags[s], STATS_EvalSituationFlag(s)) << c.what;
        }
        EXPECT_EQ(STATS_situationValid, 1);
    }
}

TEST_F(Stats, StarterFlagForAGivenSide) {
    installfake();
    // The stored batting side differs from the side passed in the first call, which shows that the
    // argument decides and that the stored value is unchanged afterwards.
    GAME_state[STATS_GS_BATTINGSIDE] = 1;
    GAME_state[STATS_GS_STARTER + 0] = 3, GAME_state[STATS_GS_CURRENTPITCHER + 0] = 3;
    GAME_state[STATS_GS_STARTER + 1] = 4, GAME_state[STATS_GS_CURRENTPITCHER + 1] = 8;
    STATS_UpdateStarterFlag(0); // as if side 0 batted: side 1 fields with a reliever
    EXPECT_EQ(STATS_situationFlags[15], 0);
    EXPECT_EQ(GAME_state[STATS_GS_BATTINGSIDE], 1);
    // With side 1 batting, side 0 fields, and its current pitcher 3 is also its starter 3.
    STATS_UpdateStarterFlag(1);
    EXPECT_EQ(STATS_situationFlags[15], 1);
    EXPECT_EQ(GAME_state[STATS_GS_BATTINGSIDE], 1);
}

TEST_F(Stats, AddingCountsEveryHoldingSplit) {
    // Marking the cache as filled keeps the flags set by hand below. Otherwise the first add would
    // compute them afresh and replace them.
    STATS_situationValid = 1;
    // The list mixes splits from all three ranges, 0 to 13, 14 to 19 and 20 to 33, so that an add
    // reaching into the wrong range would be noticed.
    for (int s : {0, 2, 5, 14, 17, 20, 33}) STATS_situationFlags[s] = 1;

    STATS_BatterBlock b{};
    STATS_AddBatterSplits(b, STATS_ATBATS, 1);
    for (int s = 0; s < 14; s++)
        EXPECT_EQ(STATS_GetBatterStat(b, STATS_ATBATS, s), s == 0 || s == 2 || s == 5) << s;
    // Three batter splits hold, but totals have no splits, so each call adds 3 a single time.
    // Adding per holding split would give 18 in place of 6.
    STATS_AddBatterSplits(b, STATS_PUTOUTS, 3); // the totals record once
    STATS_AddBatterSplits(b, STATS_PUTOUTS, 3);
    EXPECT_EQ(STATS_GetField(b.totals, STATS_PUTOUTS), 6);
    STATS_AddBatterSplits(b, STATS_HITS, 1); // derived: nothing
    STATS_AddBatterSplits(b, STATS_WINS, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_HITS, 0), 0);

    STATS_PitcherBlock p{};
    // The id picks the range. Outs are a pitching figure and go to splits 14 and 17, while walks
    // are an opponents' batting figure and go to 20 and 33.
    STATS_AddPitcherSplits(p, STATS_OUTS, 2);
    STATS_AddPitcherSplits(p, STATS_WALKS, 1);
    STATS_AddPitcherSplits(p, STATS_PUTOUTS, 1); // no fielding in a pitcher block
    for (int s = 14; s < 20; s++)
        EXPECT_EQ(STATS_GetPitcherStat(p, STATS_OUTS, s), s == 14 || s == 17 ? 2 : 0) << s;
    for (int s = 20; s < 34; s++)
        EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WALKS, s), s == 20 || s == 33) << s;
    EXPECT_EQ(STATS_GetPitcherStat(p, STATS_WINS, 14), 0);
}

// The sum is limited before it is stored. This matters below zero, because the setter turns a
// negative value into the field's maximum: 0 - 1 has to end as 0, not 1023. The extreme deltas
// check that the sum itself does not overflow: 5 + INT_MAX does not fit an int and still has to
// give 1023.
TEST_F(Stats, AddingClampsAtZeroAndAtTheFieldsMaximum) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = 1;
    struct Case {
        int id, start;
        int32_t delta;
        int want;
    } cases[] = {
        {STATS_ATBATS, 0, -1, 0},       {STATS_ATBATS, 5, -3, 2},
        {STATS_ATBATS, 1020, 10, 1023}, {STATS_TRIPLES, 31, 1, 31},
        {STATS_ATBATS, 5, INT_MIN, 0},  {STATS_ATBATS, 5, INT_MAX, 1023},
        {STATS_PUTOUTS, 0, -1, 0},      {STATS_PUTOUTS, 2040, 100, 2047},
    };
    for (const Case &c : cases) {
        STATS_BatterBlock b{};
        STATS_SetBatterField(b, c.id, c.start, 0);
        STATS_AddBatterSplits(b, c.id, c.delta);
        EXPECT_EQ(STATS_GetBatterStat(b, c.id, 0), c.want)
            << c.id << " " << c.start << " " << c.delta;
    }
}

TEST_F(Stats, AddingFillsTheCacheOnlyWhenNeverFilled) {
    // SetUp left STATS_situationValid at 0, so the first add below computes the flags from this
    // fake game.
    installfake(); // bases empty: split 5 holds
    STATS_BatterBlock b{};
    STATS_AddBatterSplits(b, STATS_RUNS, 1);
    EXPECT_EQ(STATS_situationValid, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_RUNS, 5), 1);

    fake.runner[1] = 1; // no longer empty, but the cache stands until it is refreshed
    STATS_AddBatterSplits(b, STATS_RUNS, 1);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_RUNS, 5), 2);
    STATS_ComputeSituationFlags();
    STATS_AddBatterSplits(b, STATS_RUNS, 1);
    // After the refresh split 5 no longer holds and stays at 2, while the overall line has counted
    // all three runs.
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_RUNS, 5), 2);
    EXPECT_EQ(STATS_GetBatterStat(b, STATS_RUNS, 0), 3);
}

// Every mode records into this game's period. Mode 1 also records into the season period, and mode
// 2 into the third one. The other modes tried add nothing more.
TEST_F(Stats, RecordingFollowsTheGameMode) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = STATS_situationFlags[14] = 1;
    // The table has 25 entries per side, one for each roster slot. Pitching figures are kept by
    // pitcher slot, so they need this step from roster slot 7 to 4.
    GAME_state[STATS_GS_PITCHERINDEX + 25 * 1 + 7] = 4; // side 1's roster slot 7 is pitcher slot 4
    // Declared outside the loop so that it is not cleared between modes and collects one single
    // from each.
    STATS_BatterBlock loose{};
    struct Case {
        int mode;
        int want[3];
    } cases[] = {{0, {0, 1, 0}}, {1, {1, 1, 0}}, {2, {0, 1, 1}},
                 {3, {0, 1, 0}}, {4, {0, 1, 0}}, {5, {0, 1, 0}}};
    for (const Case &c : cases) {
        STATS_gameBatting = {};
        STATS_gamePitching = {};
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
        STATS_AddBatterStat(STATS_ActorBits(1, 7), nullptr, STATS_WALKS);
        // No actor is given, only the block for this game. The block is recognised as part of the
        // game tables, so the same player's other periods are updated as the mode requires, just
        // as when an actor is given.
        STATS_AddBatterStat(STATS_NOACTOR, &STATS_gameBatting[0][2].period[STATS_THISGAME],
                            STATS_RBI);
        STATS_AddPitcherStat(STATS_ActorBits(1, 7), nullptr, STATS_STRIKESTHROWN);
        STATS_AddPitcherStat(STATS_NOACTOR, &STATS_gamePitching[0][17].period[STATS_THISGAME],
                             STATS_HOLDS);
        for (int period = 0; period < 3; period++) {
            EXPECT_EQ(STATS_GetBatterStat(STATS_gameBatting[1][7].period[period], STATS_WALKS, 0),
                      c.want[period])
                << c.mode;
            EXPECT_EQ(STATS_GetBatterStat(STATS_gameBatting[0][2].period[period], STATS_RBI, 0),
                      c.want[period])
                << c.mode;
            EXPECT_EQ(STATS_GetPitcherStat(STATS_gamePitching[1][4].period[period],
                                           STATS_STRIKESTHROWN, 14),
                      c.want[period])
                << c.mode;
            EXPECT_EQ(
                STATS_GetPitcherStat(STATS_gamePitching[0][17].period[period], STATS_HOLDS, 14),
                c.want[period])
                << c.mode;
        }
        // A block outside the game tables simply receives it.
        STATS_AddBatterStat(STATS_NOACTOR, &loose, STATS_SINGLES);
    }
    // Six modes with one single each. The mode has no influence on a block outside the tables.
    EXPECT_EQ(STATS_GetBatterStat(loose, STATS_SINGLES, 0), 6);
}

TEST_F(Stats, RecordingForAnActorOutsideTheTablesChangesNothing) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = STATS_situationFlags[14] = 1;
    // Pitcher slots run from 0 to 17, so 18 is the first value that must be rejected instead of
    // being used as an index.
    GAME_state[STATS_GS_PITCHERINDEX + 3] = 18; // not a pitcher slot
    STATS_AddPitcherStat(STATS_ActorBits(0, 3), nullptr, STATS_WINS);
    STATS_AddBatterStat(STATS_ActorBits(0, 25), nullptr, STATS_WINS); // slot bits 25..31
    STATS_AddBatterStat(STATS_NOACTOR, nullptr, STATS_WALKS);
    STATS_AddPitcherStat(STATS_NOACTOR, nullptr, STATS_WINS);
    // Every slot is read, not just the ones named above, because a write with a bad index could
    // land in some other player's record.
    for (auto &side : STATS_gamePitching)
        for (auto &slot : side) EXPECT_EQ(STATS_GetPitcherStat(slot.period[1], STATS_WINS, 14), 0);
    for (auto &side : STATS_gameBatting)
        for (auto &slot : side) EXPECT_EQ(STATS_GetBatterStat(slot.period[1], STATS_WALKS, 0), 0);
}

TEST_F(Stats, AppearanceCountsOncePerGame) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = 1;
    const int32_t actor = STATS_ActorBits(1, 4);
    EXPECT_EQ(STATS_HasAppeared(1, 4), 0);
    // The result tells whether the player was already marked. The first call returns 0 and counts
    // a game; the second returns 1 and counts nothing.
    EXPECT_EQ(STATS_MarkAppeared(actor), 0);
    EXPECT_EQ(STATS_MarkAppeared(actor), 1);
    EXPECT_EQ(STATS_HasAppeared(1, 4), 1);
    // The flags follow the three period blocks. Each is 28 + 14 * 20 = 308 bytes long, and 3 * 308
    // = 924.
    EXPECT_EQ(STATS_gameBatting[1][4].flags[0], 1); // bit 0 of the word at byte 924
    EXPECT_EQ(STATS_GetPlayerStat(1, 4, STATS_THISGAME, STATS_GAMES, 0), 1);
    // Clearing removes the mark but keeps the game already counted, so marking the player again
    // brings the figure to 2.
    STATS_ClearAppeared(1, 4);
    EXPECT_EQ(STATS_HasAppeared(1, 4), 0);
    EXPECT_EQ(STATS_MarkAppeared(actor), 0);
    EXPECT_EQ(STATS_GetPlayerStat(1, 4, STATS_THISGAME, STATS_GAMES, 0), 2);
    EXPECT_EQ(STATS_HasAppeared(0, 4), 0);
    // An actor outside the table is reported as already marked, so a caller that acts on a first
    // appearance does nothing for it. STATS_HasAppeared answers 0 for slots out of range.
    EXPECT_EQ(STATS_MarkAppeared(STATS_NOACTOR), 1);
    EXPECT_EQ(STATS_MarkAppeared(STATS_ActorBits(0, 30)), 1);
    EXPECT_EQ(STATS_HasAppeared(2, 0), 0);
    EXPECT_EQ(STATS_HasAppeared(0, 25), 0);
    STATS_ClearAppeared(-1, 0); // out of range: nothing
}

TEST_F(Stats, GameTableReadsByIdAndSplit) {
    // Roster slot 6 of side 0 is pitcher slot 2. The batting figures below are stored under 6 and
    // the pitching figures under 2, yet the reads use 6 for both.
    GAME_state[STATS_GS_PITCHERINDEX + 25 * 0 + 6] = 2;
    STATS_BatterBlock &bat = STATS_gameBatting[0][6].period[STATS_SEASON];
    STATS_PitcherBlock &pit = STATS_gamePitching[0][2].period[STATS_SEASON];
    STATS_SetBatterField(bat, STATS_ATBATS, 40, 0);
    STATS_SetBatterField(bat, STATS_ATBATS, 11, 3);
    STATS_SetBatterField(bat, STATS_ASSISTS, 7, 0);
    STATS_SetPitcherField(pit, STATS_OUTS, 60, 14);
    STATS_SetPitcherField(pit, STATS_OUTS, 20, 18);
    STATS_SetPitcherField(pit, STATS_ATBATS, 90, 20);
    STATS_SetPitcherField(pit, STATS_ATBATS, 30, 25);
    // The split picks the table: 0 to 13 read the batter block, 14 to 19 the pitching lines and 20
    // to 33 the opponents' lines. At-bats for 25 negated are 90 - 30 = 60. An id that does not
    // match the split's range gives 0, as with outs at split 0, although the block functions fall
    // back to the overall line. Fielding ids ignore the split, so assists at split 30 are still 7.
    // Sides, slots, periods and ids out of range give 0.
    struct Case {
        int side, slot, period, id;
        uint32_t split;
        int want;
    } cases[] = {
        {0, 6, 0, STATS_ATBATS, 0, 40},
        {0, 6, 0, STATS_ATBATS, 3, 11},
        {0, 6, 0, STATS_ATBATS, 3 | STATS_NOT, 29},
        {0, 6, 0, STATS_ATBATS, 20, 90},
        {0, 6, 0, STATS_ATBATS, 25, 30},
        {0, 6, 0, STATS_ATBATS, 25 | STATS_NOT, 60},
        {0, 6, 0, STATS_OUTS, 14, 60},
        {0, 6, 0, STATS_OUTS, 18, 20},
        {0, 6, 0, STATS_OUTS, 0, 0},
        {0, 6, 0, STATS_ATBATS, 15, 0},
        {0, 6, 0, STATS_ASSISTS, 0, 7},
        {0, 6, 0, STATS_ASSISTS, 30, 7},
        {0, 6, 1, STATS_ATBATS, 0, 0},
        {0, 6, 3, STATS_ATBATS, 0, 0},
        {0, 6, -1, STATS_ATBATS, 0, 0},
        {1, 6, 0, STATS_ATBATS, 0, 0},
        {2, 6, 0, STATS_ATBATS, 0, 0},
        {0, 25, 0, STATS_ATBATS, 0, 0},
        {0, 6, 0, 65, 0, 0},
        {0, 6, 0, -1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(STATS_GetPlayerStat(c.side, c.slot, c.period, c.id, c.split), c.want)
            << c.side << "/" << c.slot << "/" << c.period << " id " << c.id << " split "
            << (c.split & 63);
    EXPECT_EQ(STATS_GetActorStat(STATS_ActorBits(0, 6), 0, STATS_OUTS, 18), 20);
    EXPECT_EQ(STATS_GetActorStat(STATS_NOACTOR, 0, STATS_ATBATS, 0), 0);

    // A roster slot mapped to no pitcher slot reads no pitching figures.
    GAME_state[STATS_GS_PITCHERINDEX + 6] = 200;
    EXPECT_EQ(STATS_GetPlayerStat(0, 6, 0, STATS_OUTS, 14), 0);
}

TEST_F(Stats, TeamTotals) {
    // Slots 0 to 19 are on the roster, so the 50 runs stored in slot 20 must stay out of the sum:
    // 2 + 3 = 5.
    GAME_state[STATS_GS_ROSTERCOUNT + 1] = 20;
    STATS_SetBatterField(STATS_gameBatting[1][0].period[1], STATS_RUNS, 2, 0);
    STATS_SetBatterField(STATS_gameBatting[1][19].period[1], STATS_RUNS, 3, 0);
    STATS_SetBatterField(STATS_gameBatting[1][20].period[1], STATS_RUNS, 50,
                         0); // beyond the roster
    STATS_SetBatterField(STATS_gameBatting[1][19].period[1], STATS_ERRORS1, 1, 0);
    STATS_SetBatterField(STATS_gameBatting[1][3].period[1], STATS_ERRORS2, 2, 0);
    // Pitching figures are summed over the pitcher slots directly. The roster mapping is all zero
    // here, so going through it would reach slot 0 again and again and miss slot 17.
    STATS_SetPitcherField(STATS_gamePitching[1][0].period[1], STATS_STRIKESTHROWN, 30, 14);
    STATS_SetPitcherField(STATS_gamePitching[1][17].period[1], STATS_STRIKESTHROWN, 12, 14);
    STATS_SetPitcherField(STATS_gamePitching[1][17].period[1], STATS_HITBYPITCH, 2, 20);
    STATS_SetPitcherField(STATS_gamePitching[1][9].period[1], STATS_HITBYPITCH, 1, 20);
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, STATS_RUNS, 0), 5);
    // A derived id is summed over players as well: one error of the first kind in slot 19 and two
    // of the second in slot 3.
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, STATS_ERRORS, 0), 3);
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, STATS_STRIKESTHROWN, 14), 42);
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, STATS_HITBYPITCH, 20), 3);
    EXPECT_EQ(STATS_GetTeamTotal(0, 1, STATS_RUNS, 0), 0);
    EXPECT_EQ(STATS_GetTeamTotal(1, 0, STATS_RUNS, 0), 0);
    EXPECT_EQ(STATS_GetTeamTotal(2, 1, STATS_RUNS, 0), 0);
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, 65, 0), 0);
    // With the limit of 25 slots, slot 20 now counts too: 2 + 3 + 50 = 55.
    GAME_state[STATS_GS_ROSTERCOUNT + 1] = 255; // a count beyond the table reads 25 slots
    EXPECT_EQ(STATS_GetTeamTotal(1, 1, STATS_RUNS, 0), 55);
}

// The result is in thousandths and is cut, not rounded, so 2/3 gives 666. Below 1 the text has
// three decimals and no leading zero; from 1 up it has two decimals. A zero denominator gives "-"
// and 0. For INT_MAX the returned value stops at the limit while the text still shows the full
// number.
TEST_F(Stats, AverageFormatter) {
    struct Case {
        int32_t num, den;
        const char *text;
        int32_t want;
    } cases[] = {
        {1, 3, ".333", 333},
        {3, 3, "1.00", 1000},
        {0, 0, "-", 0},
        {5, 0, "-", 0},
        {0, 5, ".000", 0},
        {2, 3, ".666", 666},
        {7, 2, "3.50", 3500},
        {999, 1000, ".999", 999},
        {1234, 100, "12.34", 12340},
        {2000000000, 2000000000, "1.00", 1000}, // the product needs 64 bits
        {-1, 4, "-.250", -250},
        {INT_MAX, 1, "2147483647.00", INT_MAX}, // thousandths beyond an int answer its limit
    };
    for (const Case &c : cases) {
        int32_t got = 0;
        EXPECT_EQ(text16([&](std::span<char> t) { got = STATS_FormatAverage(c.num, c.den, t); }),
                  c.text)
            << c.num << "/" << c.den;
        EXPECT_EQ(got, c.want) << c.num << "/" << c.den;
        // An empty span asks for the number alone; nothing may be written, and the result has to
        // be the same.
        EXPECT_EQ(STATS_FormatAverage(c.num, c.den, {}), c.want);
    }
    // Three bytes leave room for two characters and the terminator, so ".333" is shortened to
    // ".3".
    char small[3];
    STATS_FormatAverage(1, 3, small);
    EXPECT_STREQ(small, ".3");
}

// The result is a fixed-point number with 16 fraction bits, cut downwards in size: 2 * 65536 / 3
// gives 43690. The text is rounded separately, so the same case reads "0.67". It keeps about three
// digits: two decimals below 10, one below 100 and none from there on.
TEST_F(Stats, RatioFormatter) {
    struct Case {
        int32_t num, den;
        const char *text;
        int32_t want;
    } cases[] = {
        {9 * 27, 27, "9.00", 9 * 65536},
        {27 * 27, 3, "243", 243 * 65536},
        {1 * 27, 9, "3.00", 3 * 65536},
        {0, 0, "-", 0},
        {1, 3, "0.33", 21845},
        {2, 3, "0.67", 43690},
        {37, 3, "12.3", 808277},
        {999, 100, "9.99", 654704},
        {10, 1, "10.0", 10 * 65536},
        {100, 1, "100", 100 * 65536},
        {0, 4, "0.00", 0},
        {100000, 200000, "0.50", 32768}, // the product needs 64 bits
        {-1, 4, "-0.25", -16384},
        {INT_MAX, 1, "2147483647", INT_MAX},
    };
    for (const Case &c : cases) {
        int32_t got = 0;
        EXPECT_EQ(text16([&](std::span<char> t) { got = STATS_FormatRatio(c.num, c.den, t); }),
                  c.text)
            << c.num << "/" << c.den;
        EXPECT_EQ(got, c.want) << c.num << "/" << c.den;
    }
}

TEST_F(Stats, PlayerFigures) {
    STATS_BatterBlock &b = STATS_gameBatting[1][2].period[STATS_THISGAME];
    // Two hits in four at-bats, one of them a home run, give an average of .500 and a slugging
    // figure of (1 + 4) / 4 = 1.25. On base adds the walk and the hit by pitch above and below: 4
    // / 6, cut to .666. Steals are 3 of 4.
    const int set[][2] = {{STATS_ATBATS, 4},        {STATS_SINGLES, 1},    {STATS_HOMERUNS, 1},
                          {STATS_WALKS, 1},         {STATS_HITBYPITCH, 1}, {STATS_STOLENBASES, 3},
                          {STATS_CAUGHTSTEALING, 1}};
    for (auto &s : set) STATS_SetBatterField(b, s[0], s[1], 0);
    // One at-bat without a hit in split 1 gives ".000". Split 2 has no at-bats at all and gives
    // "-", so the two cases stay distinct.
    STATS_SetBatterField(b, STATS_ATBATS, 1, 1);
    // Ten chances less the two kinds of error, one each, leave 8 / 10 = .800.
    STATS_SetBatterField(b, STATS_CHANCES, 10, 0);
    STATS_SetBatterField(b, STATS_ERRORS1, 1, 0);
    STATS_SetBatterField(b, STATS_ERRORS2, 1, 0);
    GAME_state[STATS_GS_PITCHERINDEX + 25 + 2] = 5;
    STATS_PitcherBlock &p = STATS_gamePitching[1][5].period[STATS_THISGAME];
    // One earned run in 9 outs is 1 * 27 / 9 = 3.00. With a batting split both figures read 0, so
    // the formatter gives "-".
    STATS_SetPitcherField(p, STATS_EARNEDRUNS, 1, 14);
    STATS_SetPitcherField(p, STATS_OUTS, 9, 14);

    struct Case {
        const char *what;
        // The shared signature takes side, roster slot, text, period and split, which lets one
        // loop run every formatter.
        int32_t (*format)(int, int, std::span<char>, int, uint32_t);
        uint32_t split;
        const char *text;
    } cases[] = {
        {"average", STATS_FormatBattingAverage, 0, ".500"},
        {"average against lefties", STATS_FormatBattingAverage, 1, ".000"},
        {"slugging", STATS_FormatSlugging, 0, "1.25"},
        {"on base", STATS_FormatOnBase, 0, ".666"},
        {"fielding", STATS_FormatFieldingPct, 0, ".800"},
        {"steals", STATS_FormatStealPct, 0, ".750"},
        {"earned run average", STATS_FormatEra, 14, "3.00"},
        {"earned run average, batting split", STATS_FormatEra, 0, "-"},
        {"no figures", STATS_FormatBattingAverage, 2, "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text16([&](std::span<char> t) { c.format(1, 2, t, STATS_THISGAME, c.split); }),
                  c.text)
            << c.what;
    // With an empty span the caller still gets the figure, here in the same fixed-point form as
    // the ratio formatter.
    EXPECT_EQ(STATS_FormatEra(1, 2, {}, STATS_THISGAME, 14), 3 * 65536);

    EXPECT_EQ(text16([](std::span<char> t) {
                  EXPECT_EQ(STATS_FormatHitsAtBats(STATS_ActorBits(1, 2), t), 2);
              }),
              "2-4");
    EXPECT_EQ(text16([](std::span<char> t) { STATS_FormatHitsAtBats(STATS_NOACTOR, t); }), "0-0");
}

// Items come in a fixed order, whatever order the figures were stored in. A count of 1 is left
// out, and the line starts with a capital. An item is added whole or not at all, and the first one
// that does not fit ends the line: with 6 characters "Homerun" is too long, and the shorter "walk"
// is not tried in its place.
TEST_F(Stats, GameLine) {
    installfake();
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> figures;
        // Both limits apply, and a line that reaches one exactly still fits. "2 singles, walk" has
        // 15 characters, so it passes at 15 characters or 90 pixels and loses the walk at 14 or
        // 89.
        int maxChars, maxWidth, abbreviated;
        const char *text;
    } cases[] = {
        {"singles and a walk",
         {{STATS_SINGLES, 2}, {STATS_WALKS, 1}},
         60,
         1000,
         0,
         "2 singles, walk"},
        {"homer and strikeouts",
         {{STATS_HOMERUNS, 1}, {STATS_STRIKEOUTS, 2}},
         60,
         1000,
         0,
         "Homerun, 2 strikeouts"},
        {"abbreviated", {{STATS_HOMERUNS, 1}, {STATS_STRIKEOUTS, 2}}, 60, 1000, 1, "HR, 2 K"},
        {"every item once",
         {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {8, 1}, {11, 1}, {12, 1}, {13, 1}, {17, 1}},
         200,
         10000,
         0,
         "Homerun, triple, double, single, RBI, SB, run, walk, hit by pitch, strikeout"},
        {"every item twice, abbreviated",
         {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {8, 2}, {11, 2}, {12, 2}, {13, 2}, {17, 2}},
         200,
         10000,
         1,
         "2 HR, 2 3B, 2 2B, 2 1B, 2 RBI, 2 SB, 2 R, 2 BoB, 2 HbP, 2 K"},
        {"no plural after RBI and SB",
         {{STATS_RBI, 3}, {STATS_STOLENBASES, 2}, {STATS_RUNS, 2}},
         60,
         1000,
         0,
         "3 RBI, 2 SB, 2 runs"},
        {"nothing to show", {{STATS_ATBATS, 4}}, 60, 1000, 0, ""},
        {"exactly the character limit",
         {{STATS_SINGLES, 2}, {STATS_WALKS, 1}},
         15,
         1000,
         0,
         "2 singles, walk"},
        {"one character short", {{STATS_SINGLES, 2}, {STATS_WALKS, 1}}, 14, 1000, 0, "2 singles"},
        {"first item too long ends the line",
         {{STATS_HOMERUNS, 1}, {STATS_WALKS, 1}},
         6,
         1000,
         0,
         ""},
        {"exactly the pixel limit",
         {{STATS_SINGLES, 2}, {STATS_WALKS, 1}},
         60,
         15 * 6,
         0,
         "2 singles, walk"},
        {"one pixel short", {{STATS_SINGLES, 2}, {STATS_WALKS, 1}}, 60, 15 * 6 - 1, 0, "2 singles"},
    };
    for (const Case &c : cases) {
        STATS_gameBatting = {};
        for (auto [id, n] : c.figures)
            STATS_SetBatterField(STATS_gameBatting[0][9].period[STATS_THISGAME], id, n, 0);
        // A season figure for the same player, which would show up as triples if the wrong period
        // were read.
        STATS_SetBatterField(STATS_gameBatting[0][9].period[STATS_SEASON], STATS_TRIPLES, 5,
                             0); // not this game
        char buf[128];
        std::memset(buf, 'X', sizeof buf);
        // The return value is the length of the text without its terminator, also when items were
        // dropped.
        EXPECT_EQ(STATS_FormatGameLine(0, 9, buf, c.maxChars, c.maxWidth, c.abbreviated),
                  int(std::strlen(c.text)))
            << c.what;
        EXPECT_STREQ(buf, c.text) << c.what;
    }
    // The buffer's own size bounds the line too.
    STATS_gameBatting = {};
    STATS_SetBatterField(STATS_gameBatting[0][9].period[STATS_THISGAME], STATS_SINGLES, 2, 0);
    STATS_SetBatterField(STATS_gameBatting[0][9].period[STATS_THISGAME], STATS_WALKS, 1, 0);
    // Twelve bytes hold 11 characters and the terminator. The full line needs 15, so the walk is
    // dropped whole and 9 characters remain.
    char small[12];
    EXPECT_EQ(STATS_FormatGameLine(0, 9, small, 60, 1000, 0), 9);
    EXPECT_STREQ(small, "2 singles");
}

// Fair ground is where x is at most 0 and z at least 0, with the first-base line along z. The 90
// degrees are split at 30 and 60, measured from that line. At z = 1000 the borders lie near x =
// -577.35 and -1732.05, which is why -577 and -578 fall in different sectors, as do -1731 and
// -1733.
TEST_F(Stats, HitDirectionSectors) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = 1;
    struct Case {
        const char *what;
        int32_t x, z;
        int homer, kind;
        // Ids 32 to 34 count ground balls, 35 to 37 fly balls and 38 to 40 home runs, each from
        // the third-base side through centre to the first-base side. Kinds 2 and 3 count as ground
        // balls, 1 and 4 as fly balls, and a home run overrides the kind. A ball at home plate has
        // no direction and counts as centre.
        int want; // stat id, or -1 for nothing counted
    } cases[] = {
        {"down the first-base line", 0, 1000, 0, 3, 34},
        {"down the third-base line", -1000, 0, 0, 3, 32},
        {"dead centre", -500, 500, 0, 3, 33},
        {"20 degrees", -364, 1000, 0, 3, 34},
        {"just inside 30 degrees", -577, 1000, 0, 3, 34},
        {"just past 30 degrees", -578, 1000, 0, 3, 33},
        {"just inside 60 degrees", -1731, 1000, 0, 3, 33},
        {"just past 60 degrees", -1733, 1000, 0, 3, 32},
        {"line drive is a ground ball", 0, 1000, 0, 2, 34},
        {"fly ball", 0, 1000, 0, 1, 37},
        {"pop-up", -1000, 0, 0, 4, 35},
        {"home run", -500, 500, 1, 1, 39},
        {"home run to right", 0, 5000, 1, 1, 40},
        {"home plate", 0, 0, 0, 3, 33},
        {"foul to the right", 10, 1000, 0, 3, -1},
        {"foul behind", -1000, -1, 0, 3, -1},
    };
    for (const Case &c : cases) {
        installfake();
        STATS_gameBatting = {};
        // Clearing the state also clears the mark left by the previous case; without this the next
        // ball would be taken as already noted.
        GAME_state = {};
        fake.batter = STATS_ActorBits(1, 8);
        fake.ballInPlay = 1;
        fake.ballX = c.x, fake.ballZ = c.z;
        GAME_state[STATS_GS_HOMERUN] = uint8_t(c.homer);
        GAME_state[STATS_GS_HITKIND] = uint8_t(c.kind);
        STATS_NoteHitDirection();
        STATS_NoteHitDirection(); // once per play
        for (int id = 32; id <= 40; id++)
            EXPECT_EQ(STATS_GetPlayerStat(1, 8, STATS_THISGAME, id, 0), id == c.want)
                << c.what << " id " << id;
        // A foul ball leaves the mark unset, so it does not use up the play's one count.
        EXPECT_EQ(GAME_state[STATS_GS_DIRECTIONNOTED], c.want >= 0) << c.what;
    }
}

TEST_F(Stats, HitDirectionNeedsABattedBallAndANewPlay) {
    STATS_situationValid = 1;
    STATS_situationFlags[0] = 1;
    installfake();
    fake.batter = STATS_ActorBits(0, 1);
    // With x at 0 this is a ball down the first-base line, which counts under id 34.
    fake.ballZ = 1000;
    STATS_NoteHitDirection(); // not a batted ball in play
    EXPECT_EQ(STATS_GetPlayerStat(0, 1, 1, 34, 0), 0);
    // A call without a batted ball must not set the mark, or the real hit later in the play would
    // be lost.
    EXPECT_EQ(GAME_state[STATS_GS_DIRECTIONNOTED], 0);

    fake.ballInPlay = 1;
    GAME_state[STATS_GS_DIRECTIONNOTED] = 1; // already noted on this play
    STATS_NoteHitDirection();
    EXPECT_EQ(STATS_GetPlayerStat(0, 1, 1, 34, 0), 0);

    GAME_state[STATS_GS_DIRECTIONNOTED] = 0; // the next play
    STATS_NoteHitDirection();
    EXPECT_EQ(STATS_GetPlayerStat(0, 1, 1, 34, 0), 1);

    // The mark is cleared as well, so the missing hooks are the one thing that stops the count,
    // and the figure stays at 1.
    STATS_live = {}; // nothing installed: nothing counted
    GAME_state[STATS_GS_DIRECTIONNOTED] = 0;
    STATS_NoteHitDirection();
    EXPECT_EQ(STATS_GetPlayerStat(0, 1, 1, 34, 0), 1);
}
