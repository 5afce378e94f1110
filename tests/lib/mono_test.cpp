// The debug console's cell screen, and the abort report.
#include "abortreport.h"
#include "debugprint.h"
#include "mono.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The characters of a row, zero cells as blanks, trailing blanks cut.
std::string row(int r) {
    std::string s;
    for (int c = 0; c < MONO_COLUMNS; c++) {
        // A cell is two bytes, the character first and its attribute after it.
        const uint8_t ch = monocells()[r * MONO_ROWBYTES + 2 * c];
        s += ch ? static_cast<char>(ch) : ' ';
    }
    // For a row of blanks the search answers npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

uint8_t attribute(int r, int c) { return monocells()[r * MONO_ROWBYTES + 2 * c + 1]; }

// The console's cursor is a byte offset into the cells, so column 3 of row 0 is 6.
int cursor(int column, int r) { return r * MONO_ROWBYTES + 2 * column; }

class Console : public ::testing::Test {
  protected:
    // The console's settings outlive a test, so each one starts by resetting them. The window top
    // is set before the form feed, which homes the cursor to that top row.
    void SetUp() override {
        setmonotop(0);
        setmonoattr(0x07);
        setmonotab(8);
        monoputs("\f"); // clear, cursor to the top row
    }
};

} // namespace

// This does not use the fixture, whose form feed would move the cursor before its start position
// is read. Row 12 at 160 bytes a row is 1920, or 0x780.
TEST(ConsoleStart, CursorStartsOnRowTwelve) {
    EXPECT_EQ(monocursor(), 0x780);
    monoputs("AB");
    EXPECT_EQ(row(12), "AB");
    EXPECT_EQ(attribute(12, 0), 0x07);
    EXPECT_EQ(monobase(), MONO_BASE);
    setmonopage(1);
    EXPECT_EQ(monobase(), 0xB8000u);
}

TEST_F(Console, ControlCharacters) {
    // Tabs go to the next multiple of 8: from column 5 to 8, where x leaves the cursor at 9. The
    // last string is split because a hex escape takes in every hex digit after it, and b is one.
    const struct {
        const char *what;
        const char *text;
        int cursor;
        std::string row0;
    } cases[] = {
        {"plain", "abc", cursor(3, 0), "abc"},
        {"backspace overwrites", "abc\bX", cursor(3, 0), "abX"},
        {"backspace at the start", "\b\bA", cursor(1, 0), "A"},
        {"tab at column 5", "12345\tx", cursor(9, 0), "12345   x"},
        {"tab at a stop", "12345678\tx", cursor(17, 0), "12345678        x"},
        {"no stop left in the row", "\x0b\t\t\t\t\t\t\t\t\t\t", cursor(72, 0), ""},
        {"newline", "ab\ncd", cursor(2, 1), "ab"},
        {"top of the window", "ab\ncd\x0bX", cursor(1, 0), "Xb"},
        {"form feed", "ab\ncd\fZ", cursor(1, 0), "Z"},
        {"other controls",
         "a\x01\x07\x1b"
         "b",
         cursor(2, 0), "ab"},
    };
    for (const auto &c : cases) {
        monoputs("\f");
        monoputs(c.text);
        EXPECT_EQ(monocursor(), c.cursor) << c.what;
        EXPECT_EQ(row(0), c.row0) << c.what;
    }
    monoputs("\f");
    setmonotab(1);
    monoputs("ab\tc");
    EXPECT_EQ(row(0), "abc") << "width 1: tabs do nothing";
}

TEST_F(Console, ShiftOutSetsTheAttribute) {
    // The byte after 0x0E is taken as the new attribute and is not printed; it holds until
    // setmonoattr changes it.
    monoputs("a\x0e\x70"
             "b");
    setmonoattr(0x0F);
    monoputs("c");
    EXPECT_EQ(row(0), "abc");
    EXPECT_EQ(attribute(0, 0), 0x07);
    EXPECT_EQ(attribute(0, 1), 0x70);
    EXPECT_EQ(attribute(0, 2), 0x0F);
}

TEST_F(Console, LongTextScrollsByWholeRows) {
    // 2000 characters from row 12: rows 12..24 fill, then twelve scrolls of one row.
    monoprintfat(0, 12, "%s", "");
    std::string text;
    // Each run of 80 equal letters fills one row, so the 25 rows end up as A to Y.
    for (int i = 0; i < 2000; i++) text += static_cast<char>('A' + i / 80 % 26);
    monoputs(text.c_str());
    for (int r = 0; r < MONO_ROWS; r++)
        EXPECT_EQ(row(r), std::string(80, static_cast<char>('A' + r % 26))) << r;
    // The cursor rests just past the last cell: filling the final row does not scroll until more
    // text comes.
    EXPECT_EQ(monocursor(), MONO_BYTES);

    // Rows above the window stay; the last row is cleared when it scrolls.
    setmonotop(2);
    // With the window top at 2, the scroll drops row 2, the C row, and moves D to Y up by one.
    monoputs("\nX");
    EXPECT_EQ(row(0), std::string(80, 'A'));
    EXPECT_EQ(row(1), std::string(80, 'B'));
    EXPECT_EQ(row(2), std::string(80, 'D'));
    EXPECT_EQ(row(23), std::string(80, 'Y'));
    EXPECT_EQ(row(24), "X");
}

TEST_F(Console, PrintingAtAPlaceAndTheTextLimit) {
    monoprintfat(3, 2, "%d-%s", 42, "x");
    EXPECT_EQ(row(2), "   42-x");
    const int at = monocursor();
    // Column 80, row 25 and column -1 are each just off the screen, so the three letters follow on
    // from the old cursor, two bytes apiece.
    monoprintfat(80, 0, "y");
    monoprintfat(0, 25, "z");
    monoprintfat(-1, 0, "w");
    EXPECT_EQ(row(2), "   42-xyzw") << "off-screen places leave the cursor";
    EXPECT_EQ(monocursor(), at + 6);
    monoputs("\f");
    monoprintf("%s", std::string(300, 'q').c_str());
    EXPECT_EQ(monocursor(), 2 * 255) << "a text is cut at 255 characters";
    monoclear();
    EXPECT_EQ(row(0), "");
}

TEST_F(Console, DebugLinesAndTheScreenDump) {
    debugoutput.store(DEBUGOUT_MONO);
    debugprintf(nullptr, 0, "line %d\n", 7);
    // Switched back at once, so that later debug lines stay out of the cells under test.
    debugoutput.store(DEBUGOUT_STDOUT);
    EXPECT_EQ(row(0), "line 7");
    monoprintfat(4, 3, "four");
    ::testing::internal::CaptureStderr();
    monoshow();
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // The dump has one line for each of the 25 rows, empty ones included: four up to the printed
    // text, then 21.
    EXPECT_EQ(shown, "line 7\n\n\n    four\n" + std::string(21, '\n'));
}

namespace {

void released() { std::fputs("lock released\n", stderr); }
void dumped() {
    fatalabort("inner %d", 2); // a second report while one runs returns at once
    std::fputs("dumped after a second report\n", stderr);
}

} // namespace

TEST(AbortReport, ReportsDumpsAndEndsWithStatusZero) {
    // The statement runs in a child process, so ending with status 0 does not end the test
    // program.
    EXPECT_EXIT(fatalabort("outer %d", 1), ::testing::ExitedWithCode(0),
                "Abort message:.* outer 1");
    // The pattern below also fixes the order: the lock is released before the message is written,
    // and the dump comes after it.
    setabortlockfunc(released);
    setabortdumpfunc(dumped);
    EXPECT_EXIT(fatalabort("outer %s", "again"), ::testing::ExitedWithCode(0),
                "lock released.*Abort message:.* outer again.*dumped after a second report");
    // Both hooks are global and would otherwise stay set for later reports.
    setabortlockfunc(nullptr);
    setabortdumpfunc(nullptr);
}
