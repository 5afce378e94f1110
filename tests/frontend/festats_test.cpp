// The statistic formatter: baseball print styles, splits, missing blocks and the biography
// items; and the ranking of league values.
#include "festats.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One set of zeroed statistics for a case to fill. Anything a case does not set stays 0, which is
// how rows with an empty fill stand for a player with no figures yet.
struct Blocks {
    STATS_BatterBlock b{};
    STATS_PitcherBlock p{};
    PLAYERDB_PlayerRatings r{};
    // Split 0 holds the batter's overall figures, so a plain call sets a total. A part is stored
    // beside the total and must be included in it: 10 at-bats overall with 4 in split 1 leave 6
    // for the complement.
    void bat(int id, int v, uint32_t split = 0) { STATS_SetBatterField(b, id, v, split); }
    // The pitcher's own overall line is split 14. What opponents did against him is kept from
    // split 20 on, so strikeouts, hits and at-bats must name 20, or 23 for a part of them.
    void pit(int id, int v, uint32_t split = 14) { STATS_SetPitcherField(p, id, v, split); }
};

// One row: the figures to store, the statistic and split to ask for, and both results, the printed
// text and the number used for sorting.
struct Case {
    const char *what;
    int id;
    uint32_t split;
    std::function<void(Blocks &)> fill;
    const char *text;
    int32_t value;
    // Last and defaulted, so that only rows testing an absent pitcher block have to mention it.
    bool nopitcher = false;
};

// The result is a string by value because the formatter's pointer may lead into the local buffer,
// which ends with this call.
std::string format(Blocks &k, const Case &c, int32_t &value) {
    char text[10];
    return FESTATS_FormatStat(text, c.id, &k.b, c.nopitcher ? nullptr : &k.p, &k.r, &value,
                              c.split);
}

TEST(FormatStat, PrintsEachStyleWithItsSortValue) {
    // Combined with a split number this asks for the overall figure minus that split: 10
    // strikeouts in split 20 less 4 in split 23 give 6.
    const uint32_t NOT = STATS_NOT;
    // Ratios are cut, not rounded: 1 hit in 6 gives .166. Earned run averages sort as 16.16 fixed
    // point, so 16 runs in 35 outs are 16 x 27 / 35 = 12.342 and, times 65536, 808901. A pitcher
    // with outs but no earned runs gets 1, which keeps him apart from the 0 of one without outs.
    const Case cases[] = {
        {"no at-bats", 0, 0, [](Blocks &) {}, ".000", 0},
        {"3 for 3", 0, 0, [](Blocks &k) { k.bat(2, 3), k.bat(1, 3); }, "1.00", 1000},
        {".333", 0, 0, [](Blocks &k) { k.bat(5, 1), k.bat(1, 3); }, ".333", 333},
        {"5 total bases in 4", 14, 0, [](Blocks &k) { k.bat(3, 1), k.bat(4, 1), k.bat(1, 4); },
         "1.250", 1250},
        {"slugging nothing", 14, 0, [](Blocks &) {}, ".000", 0},
        {"2 steals 1 caught", 12, 0, [](Blocks &k) { k.bat(13, 2), k.bat(14, 1); }, "66.6", 666},
        {"no attempts", 12, 0, [](Blocks &) {}, "0.0", 0},
        {"on base, no appearances", 13, 0, [](Blocks &) {}, ".000", 0},
        {"on base, one walk", 13, 0, [](Blocks &k) { k.bat(6, 1); }, "1.00", 1000},
        {"total bases", 15, 0, [](Blocks &k) { k.bat(5, 2), k.bat(2, 1); }, "9", 9},
        {"vs left, none", 19, 0, [](Blocks &) {}, ".000", 0},
        {"vs right: overall minus split 1", 20, 0,
         [](Blocks &k) { k.bat(1, 10), k.bat(2, 3), k.bat(1, 4, 1), k.bat(2, 2, 1); }, ".166", 166},
        {"putouts refuse a split", 22, 3, [](Blocks &k) { k.bat(26, 5); }, "-", -1},
        {"putouts overall", 22, 0, [](Blocks &k) { k.bat(26, 5); }, "5", 5},
        {"overall-only block, split asked", 0, 3, [](Blocks &k) { k.bat(2, 511), k.bat(1, 600); },
         "-", -1},
        {"overall-only block, overall", 0, 0, [](Blocks &k) { k.bat(2, 511), k.bat(1, 1022); },
         ".500", 500},
        {"overall-only block keeps games", 1, 3, [](Blocks &k) { k.bat(2, 511), k.bat(0, 9, 3); },
         "9", 9},
        {"no statistic 24", 24, 0, [](Blocks &) {}, "BAD", 0},
        {"id past the list", 69, 0, [](Blocks &) {}, "BAD", 0},
        {"14 outs", 36, 14, [](Blocks &k) { k.pit(54, 14); }, "4.2", 14},
        {"2 outs", 36, 14, [](Blocks &k) { k.pit(54, 2); }, "0.2", 2},
        {"9 outs", 36, 14, [](Blocks &k) { k.pit(54, 9); }, "3", 9},
        {"3 earned in 27 outs", 34, 14, [](Blocks &k) { k.pit(55, 3), k.pit(54, 27); }, "3.00",
         196608},
        {"0 earned in 27 outs", 34, 14, [](Blocks &k) { k.pit(54, 27); }, "0.00", 1},
        {"no outs", 34, 14, [](Blocks &k) { k.pit(55, 2); }, "-", 0},
        {"12.3", 34, 14, [](Blocks &k) { k.pit(55, 16), k.pit(54, 35); }, "12.3", 808901},
        {"135", 34, 14, [](Blocks &k) { k.pit(55, 5), k.pit(54, 1); }, "135", 135 << 16},
        {"nobody faced", 44, 14, [](Blocks &) {}, "-", -1},
        {"opponents hit .250", 44, 14, [](Blocks &k) { k.pit(1, 8, 20), k.pit(2, 2, 20); }, ".250",
         250},
        {"as starter has no opponents", 39, 15, [](Blocks &k) { k.pit(17, 4, 20); }, "-", -1},
        {"starts as starter read overall", 51, 15, [](Blocks &k) { k.pit(51, 6); }, "6", 6},
        {"no starts in relief", 51, 15 | NOT, [](Blocks &k) { k.pit(51, 6); }, "0", 0},
        {"strikeouts away", 39, 16 | NOT, [](Blocks &k) { k.pit(17, 10, 20), k.pit(17, 4, 23); },
         "6", 6},
        {"9 strikeouts in 9 innings", 47, 14, [](Blocks &k) { k.pit(17, 9, 20), k.pit(54, 27); },
         "9", 9},
        {"rate without outs", 47, 14, [](Blocks &k) { k.pit(17, 9, 20); }, "0", 0},
        {"wins without a pitcher block", 31, 14, [](Blocks &) {}, "-", -1, true},
        {"wild pitches without a pitcher block", 42, 14, [](Blocks &) {}, "0", 0, true},
        {"winning percentage", 33, 14, [](Blocks &k) { k.pit(47, 3), k.pit(48, 1); }, "75.0", 750},
        {"fielding, no chances", 59, 0, [](Blocks &) {}, "-", 0},
        {"fielding 1.00", 59, 0, [](Blocks &k) { k.bat(26, 4); }, "1.00", 1000},
        {"errors refuse a split", 57, 5, [](Blocks &k) { k.bat(24, 1); }, "-", -1},
        {"errors overall", 57, 14, [](Blocks &k) { k.bat(24, 1), k.bat(25, 2); }, "3", 3},
        {"birth date", 64, 0,
         [](Blocks &k) {
             // Attribute 1 is the month, 0 the day and 2 the two-digit year. The month prints
             // without padding, the day with two digits.
             PLAYERDB_SetAttribute(&k.r, 1, 5);
             PLAYERDB_SetAttribute(&k.r, 0, 3);
             PLAYERDB_SetAttribute(&k.r, 2, 68);
         },
         "5/03/68", 24918},
        {"height", 63, 0, [](Blocks &k) { PLAYERDB_SetAttribute(&k.r, 4, 74); }, "6'2\"", 74},
        {"position", 61, 0, [](Blocks &k) { PLAYERDB_SetAttribute(&k.r, 9, 4); }, "SS", 4},
        {"bats", 66, 0, [](Blocks &k) { PLAYERDB_SetAttribute(&k.r, 7, 2); }, "Switch", 2},
        {"throws", 67, 0, [](Blocks &k) { PLAYERDB_SetAttribute(&k.r, 11, 1); }, "Left", 1},
    };
    for (const Case &c : cases) {
        // Built anew for each row, so no figure carries over into the next.
        Blocks k;
        c.fill(k);
        // No row expects this number, so a formatter that leaves the value unwritten fails.
        int32_t value = 12345;
        EXPECT_EQ(format(k, c, value), c.text) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

// With no buffer given the formatter must still return readable text. An absent batter block
// counts as an empty one (.000 and 0), while a biography item without ratings gives a dash and -1.
TEST(FormatStat, MissingBlocksAndTheSharedBuffer) {
    int32_t value = 7;
    EXPECT_STREQ(FESTATS_FormatStat(nullptr, 0, nullptr, nullptr, nullptr, &value, 0), ".000");
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(FESTATS_FormatStat(nullptr, 64, nullptr, nullptr, nullptr, &value, 0), "-");
    EXPECT_EQ(value, -1);
    // Every text fits the caller's ten bytes, the largest counts included.
    Blocks k;
    k.pit(54, 2047); // the widest outs field
    char text[10];
    // The returned pointer is ignored on purpose: the next check reads the caller's own buffer.
    // 2047 outs are 682 innings and 1 out.
    FESTATS_FormatStat(text, 36, nullptr, &k.p, nullptr, &value, 14);
    EXPECT_STREQ(text, "682.1");
}

// Each rank is the zero-based place of the value at the same index, highest first: 5 comes third
// and gets 2, the two nines get 0 and 1. Sorting overwrites the values, so a caller that still
// needs them must keep a copy.
TEST(SortLeagueValues, EqualValuesTakeConsecutivePlacesInIndexOrder) {
    int32_t values[] = {5, 9, 9, 1}, ranks[4];
    FESTATS_SortLeagueValues(4, values, ranks, 30);
    EXPECT_EQ(std::vector<int32_t>(ranks, ranks + 4), (std::vector<int32_t>{2, 0, 1, 3}));
    for (int32_t v : values) EXPECT_EQ(v, -10000) << "every place is marked used";
}

} // namespace
