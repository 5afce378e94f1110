// Key scripts: the keys' names and scan codes, and scripts refused with their line.
#include "keyscript.h"

#include <gtest/gtest.h>

namespace {

// Names match in either case. A scan code alone does not tell keys apart: CTRL and rctrl both give
// 0x1D and differ only in the extended flag. The function keys are not one run either: F10 is 0x44
// but F11 is 0x57.
TEST(KeyScript, KeysByNameGiveTheirSetOneScanCodes) {
    const struct {
        const char *name;
        int scan, extended;
    } keys[] = {{"a", 0x1E, 0},     {"S", 0x1F, 0},      {"d", 0x20, 0},     {"W", 0x11, 0},
                {"z", 0x2C, 0},     {"1", 0x02, 0},      {"9", 0x0A, 0},     {"0", 0x0B, 0},
                {"enter", 0x1C, 0}, {"ESCAPE", 0x01, 0}, {"Tab", 0x0F, 0},   {"space", 0x39, 0},
                {"UP", 0x48, 1},    {"down", 0x50, 1},   {"LEFT", 0x4B, 1},  {"right", 0x4D, 1},
                {"CTRL", 0x1D, 0},  {"rctrl", 0x1D, 1},  {"LSHIFT", 0x2A, 0}, {"RSHIFT", 0x36, 0},
                {"alt", 0x38, 0},   {"END", 0x4F, 1},    {"delete", 0x53, 1}, {"F1", 0x3B, 0},
                {"f10", 0x44, 0},   {"F11", 0x57, 0},    {"F12", 0x58, 0}};
    for (const auto &k : keys) {
        // Starting from -1, which no row expects, shows that the call wrote both values; a start
        // of 0 would pass for an unwritten extended flag.
        int scan = -1, extended = -1;
        ASSERT_TRUE(KEYSCRIPT_KeyByName(k.name, &scan, &extended)) << k.name;
        EXPECT_EQ(scan, k.scan) << k.name;
        EXPECT_EQ(extended, k.extended) << k.name;
    }
    int scan = 0, extended = 0;
    // F0 and F13 lie just outside F1 to F12, F1x has a tail after a good name, and shift names
    // neither side.
    for (const char *bad : {"", "F0", "F13", "F1x", "AB", "@", "shift"})
        EXPECT_FALSE(KEYSCRIPT_KeyByName(bad, &scan, &extended)) << bad;
}

TEST(KeyScript, AScriptIsReadInOrderWithCommentsAndBlankLines) {
    std::vector<KEYSCRIPT_Event> events;
    std::string error;
    ASSERT_TRUE(KEYSCRIPT_Parse("# pitch\n\n100 S down\n100 up DOWN # arrow\n 130 s up\n", events,
                                error))
        << error;
    // Stops the test here on a wrong count, since the lines below index the events.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].tick, 100);
    EXPECT_EQ(events[0].scan, 0x1F);
    EXPECT_EQ(events[0].down, 1);
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[1].scan, 0x48);
    EXPECT_EQ(events[1].extended, 1);
    EXPECT_EQ(events[2].tick, 130);
    EXPECT_EQ(events[2].down, 0);
    EXPECT_EQ(events[2].line, 5);
}

TEST(KeyScript, BadLinesAreRefusedWithTheirNumberAndNothingKept) {
    const struct {
        const char *text, *error;
    } bad[] = {
        {"10 A down\n5 A up\n", "line 2: the tick 5 is before the line above"},
        {"10 Q sideways\n", "line 1: a key goes down or up, not sideways"},
        {"10 KEY down\n", "line 1: no key is named KEY"},
        {"x A down\n", "line 1: the tick x is not a count of game ticks"},
        {"-1 A down\n", "line 1: the tick -1 is not a count of game ticks"},
        {"99999999999 A down\n", "line 1: the tick 99999999999 is not a count of game ticks"},
        {"10 A\n", "line 1: an event is TICK KEY down|up"},
        {"1 A down\n10 A down now\n", "line 2: an event is TICK KEY down|up"},
    };
    for (const auto &b : bad) {
        std::vector<KEYSCRIPT_Event> events;
        std::string error;
        EXPECT_FALSE(KEYSCRIPT_Parse(b.text, events, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
        EXPECT_TRUE(events.empty()) << b.text;
    }
    // An unreadable file has no line to blame, so its error gives the path instead.
    std::vector<KEYSCRIPT_Event> events;
    std::string error;
    EXPECT_FALSE(KEYSCRIPT_Read("/nonexistent/keys.txt", events, error));
    EXPECT_EQ(error, "the key script /nonexistent/keys.txt cannot be read");
}

} // namespace
