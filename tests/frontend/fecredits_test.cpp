// The credits file's lines.
#include "fecredits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds credits text from memory to FECREDITS_ReadLine and compares the kind, group, style and
// text of each line it returns. readall starts the offset at 0 and hands it back on every call, so
// the reader itself moves through the text. Reading stops at the first FECREDITS_END, which comes
// from an END line or from the text running out.
struct Read {
    int kind, group, style;
    std::string text;
};

std::vector<Read> readall(const std::string &file) {
    std::vector<Read> out;
    int32_t at = 0;
    // The limit keeps a reader that never reports the end from looping forever; the last entry is
    // then not FECREDITS_END, and the tests fail.
    for (int guard = 0; guard < 64; guard++) {
        FECREDITS_Line line;
        const int kind = FECREDITS_ReadLine(file.data(), int32_t(file.size()), &at, &line);
        out.push_back({kind, line.group, line.style, line.text});
        if (kind == FECREDITS_END) break;
    }
    return out;
}

TEST(CreditsFile, LinesAndTheirKinds) {
    const std::vector<Read> got = readall("6 0 Quorvane\r\n\r\n# a gap\r\n2 1 Pictures\r\n7 5 x\r\nEND\r\n9 0 never\r\n");
    // Blank and # lines still give an entry each, a style of 5 comes back as 1, and nothing after
    // END is read.
    const std::vector<Read> want = {
        {FECREDITS_CREDIT, 6, 0, "Quorvane"}, {FECREDITS_EMPTY, 0, 0, ""},
        {FECREDITS_EMPTY, 0, 0, ""},          {FECREDITS_CREDIT, 2, 1, "Pictures"},
        {FECREDITS_CREDIT, 7, 1, "x"},        {FECREDITS_END, 0, 0, ""},
    };
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].group, want[i].group) << i;
        EXPECT_EQ(got[i].style, want[i].style) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
}

TEST(CreditsFile, ShortLinesLongLinesAndAMissingEnd) {
    struct Case {
        const char *what;
        std::string file;
        Read first;
    } cases[] = {
        {"END first", "END\r\n3 0 x\r\n", {FECREDITS_END, 0, 0, ""}},
        {"empty file", "", {FECREDITS_END, 0, 0, ""}},
        {"a digit alone", "4", {FECREDITS_CREDIT, 4, 0, ""}},
        {"digit and style", "4 1", {FECREDITS_CREDIT, 4, 1, ""}},
        {"no line end", "5 0 last", {FECREDITS_CREDIT, 5, 0, "last"}},
        {"a line longer than a text node", "1 0 " + std::string(200, 'y'), {FECREDITS_CREDIT, 1, 0, std::string(FE_TEXTSIZE - 1, 'y')}},
        {"a line of another kind", "credits\r\n", {FECREDITS_EMPTY, 0, 0, ""}},
    };
    // Only the first line is compared in full. The 200 letters are cut to FE_TEXTSIZE - 1, which
    // leaves room for the terminator.
    for (const Case &c : cases) {
        const std::vector<Read> got = readall(c.file);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].kind, c.first.kind) << c.what;
        EXPECT_EQ(got[0].group, c.first.group) << c.what;
        EXPECT_EQ(got[0].style, c.first.style) << c.what;
        EXPECT_EQ(got[0].text, c.first.text) << c.what;
        EXPECT_EQ(got.back().kind, FECREDITS_END) << c.what << ": the credits always end";
    }
}

} // namespace
