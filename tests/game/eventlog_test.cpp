// The game's event log: appending and the cut of a full log, the cursor moves, the inning
// seek, the form, strike-share, spray and previous-result queries, the check of a restored
// log, ordinal suffixes and the log as text.
#include "eventlog.h"

#include "gamestate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int VIS3 = 128 + 3; // visitors, roster slot 3
constexpr int VIS4 = 128 + 4;
constexpr int HOME2 = 2; // home, roster slot 2

GAME_EventLog testlog;

class EventLog : public ::testing::Test {
  protected:
    void SetUp() override {
        testlog = {};
        GAME_eventLog = &testlog;
        GAME_state = {};
        at(1, 1);
    }
    // The inning and the side at bat the queries and the cut read.
    static void at(int inning, int side) {
        GAME_state[5] = static_cast<uint8_t>(inning);
        GAME_state[224] = static_cast<uint8_t>(side);
    }
    // Appends one record; answers its position.
    static int put(std::initializer_list<int> bytes) {
        int pos = testlog.length;
        for (int b : bytes) GAMELOG_Append(b);
        return pos;
    }
    static int pitch(int kind, int cell) { return put({GAMELOG_PITCH + kind, 90, cell}); }
    // A half end with the half number of inning n (0 top, 1 bottom); answers its position.
    static int halfEnd(int inning, int bottom) {
        return put({161, 2 * (inning - 1) + bottom, 0, 0});
    }
    static int cursorAt() { return testlog.cursor - 1; }
    static int markAt(int i) { return testlog.inningMarks[i] - 1; }
    // Every record walked from the first byte ends exactly at the length.
    static bool recordsWhole() {
        int p = 0;
        while (p < testlog.length) p += 1 + GAMELOG_ExtraBytes(testlog.bytes[p]);
        return p == testlog.length;
    }
};

// A game of complete halves, each with a batter, a pitch, a ball and a fly out; answers the
// position of the half end that closes each half.
std::vector<int> playHalves(int halves) {
    std::vector<int> ends;
    GAMELOG_Append(GAMELOG_GAMESTART);
    for (int x = 0; x < halves; ++x) {
        for (int b : {0, (x & 1) ? HOME2 : VIS3, GAMELOG_PITCH + 1, 120, 0x55, 128, 11})
            GAMELOG_Append(b);
        ends.push_back(GAME_eventLog->length);
        for (int b : {161, x, 0, 0}) GAMELOG_Append(b);
    }
    return ends;
}

TEST_F(EventLog, CursorWalksWholeRecords) {
    EXPECT_EQ(GAMELOG_First(), 255);
    EXPECT_EQ(GAMELOG_Next(), 255);
    EXPECT_EQ(GAMELOG_Prev(), 255);
    EXPECT_EQ(GAMELOG_Last(), 255);

    put({160});
    int batter = put({0, VIS3});
    int p = pitch(2, 0xA1);
    put({129});
    int run = put({34, VIS4});
    put({13});
    // The appending cursor stands at the end.
    EXPECT_EQ(cursorAt(), testlog.length);

    std::vector<int> codes;
    int extras = -1;
    for (int c = GAMELOG_First(); c != 255; c = GAMELOG_Next(&extras)) codes.push_back(c);
    EXPECT_EQ(codes, (std::vector<int>{160, 0, 146, 129, 34, 13}));
    // Next at the last record answers 255 and leaves the cursor there.
    EXPECT_EQ(GAMELOG_Next(), 255);
    EXPECT_EQ(GAMELOG_Prev(&extras), 34);
    EXPECT_EQ(extras, run + 1);
    EXPECT_EQ(testlog.bytes[extras], VIS4);

    EXPECT_EQ(GAMELOG_Last(&extras), 13);
    EXPECT_EQ(extras, testlog.length);

    // Prev walks back over records of every size and stays on the first one.
    std::vector<int> back;
    int c = GAMELOG_Last();
    for (int i = 0; i < 8; ++i, c = GAMELOG_Prev()) back.push_back(c);
    EXPECT_EQ(back, (std::vector<int>{13, 34, 129, 146, 0, 160, 160, 160}));

    // Find, FindNext and FindPrev; a miss leaves the cursor alone.
    EXPECT_EQ(GAMELOG_Find(0, &extras), 1);
    EXPECT_EQ(cursorAt(), batter);
    EXPECT_EQ(testlog.bytes[extras], VIS3);
    EXPECT_EQ(GAMELOG_FindNext(146), 1);
    EXPECT_EQ(cursorAt(), p);
    EXPECT_EQ(GAMELOG_FindNext(0), 0);
    EXPECT_EQ(cursorAt(), p);
    EXPECT_EQ(GAMELOG_FindPrev(160), 1);
    EXPECT_EQ(cursorAt(), 0);
    EXPECT_EQ(GAMELOG_FindPrev(160), 0);
    EXPECT_EQ(GAMELOG_Find(161), 0);
    EXPECT_EQ(cursorAt(), 0);
    // The pitch's location 161 is an extra byte, never a half end.
    GAMELOG_Last();
    EXPECT_EQ(GAMELOG_FindPrev(161), 0);
}

TEST_F(EventLog, InningMarksFollowHalfEndRecordsOnly) {
    std::vector<int> ends = playHalves(12);
    EXPECT_EQ(markAt(0), ends[5]);
    EXPECT_EQ(markAt(1), ends[11]);

    // A location byte of 161 followed by a 5 is no half end, and sets no mark.
    testlog = {};
    put({160, 0, VIS3});
    pitch(0, 0xA1);
    put({5});
    put({0, 11});
    EXPECT_EQ(testlog.inningMarks[0], 0);
    EXPECT_EQ(testlog.inningMarks[1], 0);
}

TEST_F(EventLog, InningAtCursor) {
    std::vector<int> ends = playHalves(4);
    at(3, 1);
    struct Case {
        int cursor, inning;
    } cases[] = {
        {0, 1},           // before any half end: the next one, half 0
        {ends[0], 1},     // on the end of the top of the first
        {ends[0] + 4, 1}, // in the bottom of the first
        {ends[1] + 4, 2}, // in the top of the second
        {ends[3] + 4, 3}, // after the last half end
    };
    for (const Case &c : cases) {
        testlog.cursor = static_cast<uint16_t>(c.cursor + 1);
        EXPECT_EQ(GAMELOG_InningAtCursor(), c.inning) << "cursor " << c.cursor;
        EXPECT_EQ(cursorAt(), c.cursor);
    }
    testlog = {};
    put({160});
    EXPECT_EQ(GAMELOG_InningAtCursor(), 3) << "no half end: the current inning";
}

TEST_F(EventLog, SeekInningInAnUncutLog) {
    std::vector<int> ends = playHalves(16);
    struct Case {
        int n, side, cursor;
    } cases[] = {
        {1, 1, 0},       {1, 0, ends[0]},  {2, 1, ends[1]},  {2, 0, ends[2]},
        {3, 1, ends[3]}, {3, 0, ends[4]},  {4, 1, ends[5]},  {5, 1, ends[5]},
        {6, 0, ends[6]}, {7, 1, ends[11]}, {7, 0, ends[12]}, {8, 1, ends[11]},
    };
    for (const Case &c : cases) {
        at(8, c.side);
        EXPECT_EQ(GAMELOG_SeekInning(c.n), 1);
        EXPECT_EQ(cursorAt(), c.cursor) << "inning " << c.n << " side " << c.side;
    }
}

// Builds a full log: a game start and halves of 40 balls each, then balls to the last byte.
// Answers the half ends' positions.
std::vector<int> fillLog(int halves) {
    std::vector<int> ends;
    GAMELOG_Append(GAMELOG_GAMESTART);
    for (int x = 0; x < halves; ++x) {
        GAMELOG_Append(0);
        GAMELOG_Append(x & 1 ? HOME2 : VIS3);
        for (int i = 0; i < 40; ++i) GAMELOG_Append(128);
        ends.push_back(GAME_eventLog->length);
        for (int b : {161, x, 0, 0}) GAMELOG_Append(b);
    }
    while (GAME_eventLog->length < GAMELOG_SIZE) GAMELOG_Append(129);
    return ends;
}

TEST_F(EventLog, FullLogDropsItsOldestInning) {
    at(4, 1);
    std::vector<int> ends = fillLog(7); // through the top of the fourth
    ASSERT_EQ(testlog.length, GAMELOG_SIZE);
    int mark = markAt(0);
    ASSERT_EQ(mark, ends[5]);

    GAMELOG_Append(130);
    // The first inning, both halves, is gone: the log starts with the top of the second.
    int removed = ends[1] + 4;
    EXPECT_EQ(testlog.length, GAMELOG_SIZE - removed + 1);
    EXPECT_EQ(testlog.firstInning, 2);
    EXPECT_EQ(testlog.bytes[0], 0);
    EXPECT_EQ(testlog.bytes[1], VIS3);
    EXPECT_EQ(testlog.bytes[testlog.length - 1], 130);
    for (int p = testlog.length; p < GAMELOG_SIZE; ++p) ASSERT_EQ(testlog.bytes[p], 255);
    EXPECT_TRUE(recordsWhole());
    // The third-inning mark moved back with its record.
    EXPECT_EQ(markAt(0), mark - removed);
    EXPECT_EQ(testlog.bytes[markAt(0)], 161);
    EXPECT_EQ(testlog.bytes[markAt(0) + 1], 5);

    // Seeking in the cut log: innings before the first held one are gone.
    struct Case {
        int n, side, found, cursor;
    } cases[] = {
        {1, 1, 0, -1},
        {2, 1, 1, 0},
        {2, 0, 1, ends[2] - removed},
        {3, 1, 1, ends[3] - removed},
        {4, 1, 1, ends[5] - removed},
        {4, 0, 1, ends[6] - removed},
    };
    for (const Case &c : cases) {
        at(4, c.side);
        testlog.cursor = 1;
        EXPECT_EQ(GAMELOG_SeekInning(c.n), c.found) << "inning " << c.n;
        if (c.found) {
            EXPECT_EQ(cursorAt(), c.cursor) << "inning " << c.n << " side " << c.side;
        }
    }
}

TEST_F(EventLog, CutThatRemovesAMarkedRecordClearsTheMark) {
    at(5, 1);
    // Eight halves of 486 bytes: each cut drops one inning of about a thousand.
    GAMELOG_Append(160);
    std::vector<int> ends;
    for (int x = 0; x < 8; ++x) {
        put({0, VIS3});
        for (int i = 0; i < 480; ++i) GAMELOG_Append(128);
        ends.push_back(halfEnd(x / 2 + 1, x & 1));
    }
    while (testlog.length < GAMELOG_SIZE) GAMELOG_Append(129);
    ASSERT_EQ(markAt(0), ends[5]);
    GAMELOG_Append(130); // drops the first inning
    EXPECT_EQ(testlog.firstInning, 2);
    int mark = markAt(0);
    while (testlog.length < GAMELOG_SIZE) GAMELOG_Append(129);
    GAMELOG_Append(130); // drops the second
    EXPECT_EQ(testlog.firstInning, 3);
    EXPECT_LT(markAt(0), mark);
    while (testlog.length < GAMELOG_SIZE) GAMELOG_Append(129);
    GAMELOG_Append(130); // drops the third, and the record its mark stood on
    EXPECT_EQ(testlog.firstInning, 4);
    EXPECT_EQ(testlog.inningMarks[0], 0);
    EXPECT_TRUE(recordsWhole());
    // Seeking the fourth inning then starts at the first record held.
    at(5, 1);
    EXPECT_EQ(GAMELOG_SeekInning(4), 1);
    EXPECT_EQ(cursorAt(), 0);
}

TEST_F(EventLog, FullLogWithoutAHalfEndIsClearedWhole) {
    at(2, 0);
    while (testlog.length < GAMELOG_SIZE) GAMELOG_Append(128);
    GAMELOG_Append(5);
    EXPECT_EQ(testlog.length, 1);
    EXPECT_EQ(testlog.bytes[0], 5);
    EXPECT_EQ(testlog.bytes[1], 255);
    EXPECT_EQ(testlog.bytes[GAMELOG_SIZE - 1], 255);
    EXPECT_EQ(testlog.firstInning, 3);

    // A clear that falls inside a record drops the rest of it: the log never starts with a
    // stray extra byte.
    testlog = {};
    while (testlog.length < GAMELOG_SIZE - 1) GAMELOG_Append(128);
    GAMELOG_Append(GAMELOG_PITCH + 3); // the last byte: the pitch still owes two
    GAMELOG_Append(120);
    GAMELOG_Append(0x44);
    EXPECT_EQ(testlog.length, 0);
    put({0, VIS3});
    EXPECT_EQ(testlog.length, 2);
    EXPECT_EQ(GAMELOG_First(), 0);
    EXPECT_TRUE(recordsWhole());
}

// A long game with pitches located anywhere (161 among them) and many cuts: the log always
// holds whole records from its first byte, its marks stand on their half ends, and the
// first inning held is the one after the last inning cut away.
TEST_F(EventLog, LongGameStaysWholeThroughCuts) {
    std::mt19937 rng(19);
    GAMELOG_Append(160);
    int cuts = 0;
    for (int inning = 1; inning <= 30; ++inning)
        for (int half = 0; half < 2; ++half) {
            at(inning, 1 - half);
            for (int batter = 0; batter < 10; ++batter) {
                uint16_t before = testlog.length;
                put({0, half ? HOME2 : VIS3});
                for (int i = 0; i < 12; ++i) {
                    put({GAMELOG_PITCH + int(rng() % 16), 161, int(rng() % 256)});
                    put({128 + int(rng() % 3)});
                }
                put({int(rng() % 14) + 1});
                put({34, 161});
                if (testlog.length < before) ++cuts;
                ASSERT_TRUE(recordsWhole()) << "inning " << inning;
                ASSERT_NE(testlog.bytes[0], 255);
            }
            halfEnd(inning, half);
            for (int i = 0; i < 2; ++i)
                if (testlog.inningMarks[i]) {
                    ASSERT_EQ(testlog.bytes[markAt(i)], 161);
                    ASSERT_EQ(testlog.bytes[markAt(i) + 1], i ? 11 : 5);
                }
            if (testlog.firstInning) {
                // The log starts right after the half end that closed the inning before.
                ASSERT_EQ(testlog.bytes[0], 0);
                ASSERT_TRUE(GAMELOG_Find(161));
                ASSERT_GE(testlog.bytes[cursorAt() + 1] / 2 + 1, testlog.firstInning);
            }
        }
    EXPECT_GT(cuts, 10);
    EXPECT_EQ(testlog.inningMarks[0], 0);
    EXPECT_EQ(testlog.inningMarks[1], 0);
}

TEST_F(EventLog, PitcherForm) {
    struct Case {
        const char *what;
        int inning, side, w, kind;
        std::vector<std::vector<int>> records;
        int form;
    } cases[] = {
        {"a home run on the first pitch",
         1,
         1,
         0,
         2,
         {{160}, {0, VIS3}, {GAMELOG_PITCH + 2, 120, 0x88}, {4}},
         55},
        {"other kinds leave the score alone",
         1,
         1,
         0,
         2,
         {{160}, {0, VIS3}, {GAMELOG_PITCH + 1, 120, 0x88}, {4}},
         85},
        {"a foul disarms; the walk after it counts nothing",
         1,
         1,
         0,
         2,
         {{160}, {0, VIS3}, {GAMELOG_PITCH + 2, 120, 0x88}, {130}, {5}, {129}},
         85},
        {"no pitch kind", 1, 1, 0, 13, {{160}, {0, VIS3}}, 0},
        {"no inning to look back to", 2, 1, 2, 2, {{160}, {0, VIS3}}, 0},
        {"empty log", 3, 1, 0, 2, {}, 0},
        {"two innings back, the other half skipped",
         2,
         1,
         1,
         2,
         {{160},
          {0, VIS3},
          {GAMELOG_PITCH + 2, 120, 0x88},
          {129},
          {GAMELOG_PITCH + 2, 120, 0x88},
          {11},
          {161, 0, 0, 0},
          {0, HOME2},
          {GAMELOG_PITCH + 2, 120, 0x88},
          {4},
          {161, 1, 0, 0},
          {0, VIS3},
          {GAMELOG_PITCH + 2, 120, 0x88},
          {128}},
         80},
        {"the current inning's half already ended",
         1,
         1,
         0,
         2,
         {{160}, {0, VIS3}, {161, 0, 0, 0}, {0, HOME2}},
         0},
    };
    for (const Case &c : cases) {
        testlog = {};
        at(c.inning, c.side);
        for (const auto &r : c.records)
            for (int b : r) GAMELOG_Append(b);
        testlog.cursor = 1;
        EXPECT_EQ(GAMELOG_PitcherForm(c.w, c.kind), c.form) << c.what;
        EXPECT_EQ(testlog.cursor, 1) << c.what;
    }
}

TEST_F(EventLog, PitcherFormStaysWithinAHundred) {
    // Three innings of strikes: the weighted sum just passes the weight of three innings.
    at(3, 1);
    GAMELOG_Append(160);
    for (int x = 0; x < 5; ++x) {
        if (x % 2 == 0)
            for (int i = 0; i < 20; ++i) {
                pitch(0, 0x88);
                put({129});
            }
        if (x < 4) halfEnd(x / 2 + 1, x & 1);
    }
    EXPECT_EQ(GAMELOG_PitcherForm(2, 0), 100);
}

TEST_F(EventLog, StrikePercent) {
    struct Case {
        const char *what;
        std::vector<int> codes;
        int percent;
    } cases[] = {
        {"ball four counts as a ball and the walk as a strike", {128, 128, 128, 129, 128, 5}, 33},
        {"strike three adds nothing", {129, 130, 9}, 100},
        {"fouls and balls in play are strikes", {128, 130, 11}, 66},
        {"nothing pitched; a runner byte of 161 is no half end", {34, 161}, 1},
    };
    for (const Case &c : cases) {
        testlog = {};
        at(1, 1);
        put({160, 0, VIS3});
        for (int code : c.codes) GAMELOG_Append(code);
        EXPECT_EQ(GAMELOG_StrikePercent(0), c.percent) << c.what;
    }
    testlog = {};
    EXPECT_EQ(GAMELOG_StrikePercent(0), 0) << "empty log";
    put({160});
    at(2, 1);
    EXPECT_EQ(GAMELOG_StrikePercent(2), 0) << "no inning to look back to";
}

TEST_F(EventLog, PitchZonesAndSprayChart) {
    struct Zone {
        int cell, zone;
    } zones[] = {{0x66, 4}, {0xF9, 4}, {0x88, 4}, {0x5A, 0}, {0x8A, 1}, {0xFF, 1},
                 {0x85, 3}, {0xF0, 3}, {0x75, 2}, {0x00, 2}, {0x7A, 0}, {0x65, 2}};
    for (const Zone &z : zones) EXPECT_EQ(GAMELOG_PitchZone(z.cell), z.zone) << z.cell;

    put({160});
    auto atBat = [](int batter, std::vector<int> cells, int result) {
        put({0, batter});
        for (int cell : cells) {
            pitch(0, cell);
            put({128});
        }
        put({result});
    };
    atBat(VIS3, {0x22}, 1);        // zone 2 hit
    atBat(VIS3, {0x40, 0x23}, 13); // the last pitch counts: zone 2 out
    atBat(VIS3, {0xC2}, 9);        // zone 3 out
    atBat(VIS3, {0xC2}, 5);        // a walk counts nothing
    atBat(VIS3, {}, 4);            // no pitch: cell 0x88, zone 4 hit
    atBat(VIS3, {0xA9}, 11);       // zone 4 out
    atBat(VIS3, {0xA9}, 14);       // zone 4 out
    atBat(VIS3, {0xA9}, 13);       // zone 4 out
    atBat(VIS4, {0x2A, 0x2A}, 2);  // another batter: not his
    atBat(HOME2, {0x2A}, 3);       // the other side's slot: not his
    put({0, VIS3});                // his at bat cut short by the end of the half
    pitch(0, 0x2A);
    halfEnd(1, 0);
    put({0, VIS3});
    pitch(0, 0x2A); // and one still going at the end of the log
    uint8_t out[5];
    GAMELOG_BatterSprayZones(VIS3, out);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1, 1, 2, 0, 1}));
    GAMELOG_BatterSprayZones(VIS4, out);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{2, 1, 1, 1, 1}));
}

TEST_F(EventLog, PreviousResult) {
    put({160});
    put({0, VIS3});
    pitch(0, 0x88);
    put({129});
    put({1});
    put({0, VIS4});
    put({128});
    put({0, HOME2}); // his at bat ended with no result code
    halfEnd(1, 0);
    put({0, VIS3});
    put({38, VIS4});
    put({13});
    put({0, HOME2});
    put({161, 1, 0, 0}); // the half ended while he was up
    put({0, VIS4});      // up now: no result yet
    pitch(0, 0x88);
    testlog.cursor = 2;
    struct Case {
        int batter, result;
    } cases[] = {{VIS3, 13}, {HOME2, 161}, {VIS4, 255}, {128 + 9, 255}};
    for (const Case &c : cases) {
        EXPECT_EQ(GAMELOG_PreviousResult(c.batter), c.result) << c.batter;
        EXPECT_EQ(testlog.cursor, 2);
    }
    // A batter followed at once by the next one answers 0.
    testlog = {};
    put({160, 0, VIS3, 0, VIS4});
    EXPECT_EQ(GAMELOG_PreviousResult(VIS3), 0);
    testlog = {};
    EXPECT_EQ(GAMELOG_PreviousResult(VIS3), 255);
}

TEST_F(EventLog, RestoredLogIsCheckedAgainstItsLength) {
    std::vector<int> ends = playHalves(7);
    GAME_EventLog good = testlog;
    EXPECT_EQ(GAMELOG_CheckRestored(), 1);
    EXPECT_EQ(std::memcmp(&testlog, &good, sizeof good), 0);

    // A zero-filled block is an empty, whole log.
    testlog = {};
    EXPECT_EQ(GAMELOG_CheckRestored(), 1);
    EXPECT_EQ(testlog.length, 0);

    at(4, 0);
    struct Case {
        const char *what;
        void (*spoil)(GAME_EventLog &);
    } cases[] = {
        {"length inside a record", [](GAME_EventLog &l) { l.length -= 2; }},
        {"length past the log", [](GAME_EventLog &l) { l.length = GAMELOG_SIZE + 10; }},
        {"a result code turned into a half end",
         [](GAME_EventLog &l) { l.bytes[l.length - 5] = 161; }},
    };
    for (const Case &c : cases) {
        testlog = good;
        c.spoil(testlog);
        EXPECT_EQ(GAMELOG_CheckRestored(), 0) << c.what;
        EXPECT_EQ(testlog.length, 0) << c.what;
        EXPECT_EQ(testlog.inningMarks[0], 0) << c.what;
        EXPECT_EQ(testlog.firstInning, 4) << c.what;
        EXPECT_EQ(testlog.bytes[0], 255) << c.what;
        // The cleared log takes new records from its first byte.
        put({0, VIS3});
        EXPECT_EQ(GAMELOG_First(), 0) << c.what;
    }

    // Whole records with a mark that stands on no half end: only the mark goes.
    testlog = good;
    testlog.inningMarks[0] = static_cast<uint16_t>(ends[5] + 2);
    testlog.cursor = static_cast<uint16_t>(ends[2] + 3);
    EXPECT_EQ(GAMELOG_CheckRestored(), 0);
    EXPECT_EQ(testlog.inningMarks[0], 0);
    EXPECT_EQ(testlog.length, good.length);
    EXPECT_EQ(cursorAt(), testlog.length);
}

// Whatever a save holds, the queries stay inside the log and end; once checked, the log
// holds whole records and takes new ones from a record boundary.
TEST_F(EventLog, ArbitraryBytesAreReadSafely) {
    std::mt19937 rng(1908);
    for (int round = 0; round < 300; ++round) {
        auto *raw = reinterpret_cast<uint8_t *>(&testlog);
        for (size_t i = 0; i < sizeof testlog; ++i) raw[i] = static_cast<uint8_t>(rng());
        if (round % 2) testlog.length = static_cast<uint16_t>(testlog.length % 4200);
        at(int(rng() % 12), int(rng() % 2));
        for (int checked = 0; checked < 2; ++checked) {
            GAMELOG_First();
            for (int i = 0; i < 5000 && GAMELOG_Next() != 255; ++i) {
            }
            GAMELOG_Last();
            GAMELOG_Prev();
            GAMELOG_FindPrev(161);
            GAMELOG_InningAtCursor();
            GAMELOG_SeekInning(int(rng() % 12));
            GAMELOG_PitcherForm(int(rng() % 6), int(rng() % 16));
            GAMELOG_StrikePercent(int(rng() % 6));
            uint8_t zones[5];
            GAMELOG_BatterSprayZones(int(rng() % 256), zones);
            GAMELOG_PreviousResult(int(rng() % 256));
            GAMELOG_DecodeText(testlog);
            if (!checked) GAMELOG_CheckRestored();
        }
        ASSERT_LE(testlog.length, GAMELOG_SIZE);
        ASSERT_TRUE(recordsWhole()) << "round " << round;
        for (int i = 0; i < 600; ++i) GAMELOG_Append(int(rng() % 256));
        ASSERT_LE(testlog.length, GAMELOG_SIZE);
    }
}

TEST_F(EventLog, OrdinalSuffix) {
    struct Case {
        int n;
        const char *suffix;
    } cases[] = {{0, "th"},   {1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},   {10, "th"},
                 {11, "th"},  {12, "th"},  {13, "th"},  {14, "th"},  {21, "st"},  {22, "nd"},
                 {23, "rd"},  {100, "th"}, {101, "st"}, {102, "nd"}, {111, "th"}, {112, "th"},
                 {113, "th"}, {121, "st"}, {1013, "th"}};
    for (const Case &c : cases) EXPECT_STREQ(GAME_OrdinalSuffix(c.n), c.suffix) << c.n;
}

TEST_F(EventLog, DecodesToText) {
    put({160, 0, VIS3});
    pitch(4, 0x97);
    put({128, 129, 130, 1, 34, VIS3, 40, VIS4, 48, HOME2});
    halfEnd(1, 1);
    put({162});
    put({77, 0});
    put({161});
    std::string text = GAMELOG_DecodeText(testlog);
    EXPECT_EQ(text, "   0  game start\n"
                    "   1  batter up: visitors #3\n"
                    "   3  pitch kind 4, 90 mph, column 9 row 7\n"
                    "   6  ball\n"
                    "   7  strike\n"
                    "   8  foul\n"
                    "   9  single\n"
                    "  10  run scores: visitors #3\n"
                    "  12  stole second: visitors #4\n"
                    "  14  left on second: home #2\n"
                    "  16  end of the bottom of the 1st: visitors 0, home 0\n"
                    "  20  game over\n"
                    "  21  code 77 0\n"
                    "  23  unfinished record, code 161\n");
    auto name = [](int side, int slot) {
        return std::string(side ? "V" : "H") + std::to_string(slot);
    };
    std::string named = GAMELOG_DecodeText(testlog, name);
    EXPECT_NE(named.find("batter up: V3\n"), std::string::npos);
}

} // namespace
