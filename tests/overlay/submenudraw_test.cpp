// The roster page drawn in software with the built fonts over a made-up pair of rosters:
// what each of the four lists and the notice put on the screen, the title boxes, the
// header (its texts kept apart), and the rows the substitute list skips; and the pictures
// at 800 x 600 against their goldens.
#include "hudfixture.h"
#include "rosterfixture.h"

#include "controller.h"
#include "display.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "fe.h"
#include "golden.h"
#include "matchsetup.h"
#include "pause.h"
#include "pausepage.h"
#include "playerdb.h"
#include "stats.h"
#include "statslive.h"
#include "submenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rostertest::PITCHERS;
using rostertest::SLOTS;

// Each test opens the pause menu's roster page, overwrites fields of the global SUBMENU_state,
// draws with SUBMENU_Draw and then inspects the result: the fixture's log of texts, the recorded
// text spans, or the pixels of the current window. SetUp opens the page once. Tests that draw
// several cases reopen it before each one, because a case sets only the fields it needs and the
// state outlives the draw.
class RosterDraw : public hudtest::HudDrawFixture {
  protected:
    void prepareblock() override { rostertest::fillrosters(); }
    void SetUp() override {
        HudDrawFixture::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so without this check
        // the page would be opened on a half-prepared screen.
        if (HasFatalFailure()) return;
        // The by-position lineup case expects no "DH" text, so the rule is fixed here, before the
        // page is opened.
        FE_settings.byte(FE_DHRULE) = 0;
        PAUSE_InitMenu();
        SUBMENU_Open(1);
    }
    void TearDown() override {
        PAUSE_ClearPages();
        // The menu state is global; a fresh value keeps one test's open page from reaching the
        // next.
        PAUSE_menu = PAUSE_MenuState{};
        HudDrawFixture::TearDown();
    }
    std::vector<std::string> draw() {
        // Emptied first, so the result holds the texts of this one draw and not those of earlier
        // cases.
        log.clear();
        SUBMENU_Draw();
        return log;
    }
    // Compares whole strings. "Home Player1" is therefore not found in "Home Player15", which the
    // absent lists below rely on.
    bool has(const std::vector<std::string> &texts, const std::string &t) const {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
};

TEST_F(RosterDraw, EachListShowsItsTitlesHeaderAndRows) {
    // The setters are lambdas without captures, since they are stored as plain function pointers;
    // they work on the global page state alone.
    struct Case {
        const char *what;
        void (*set)();
        std::vector<std::string> shown, absent;
    };
    const Case cases[] = {
        {"lineup by position",
         [] {},
         {"Current Lineup", "Fielding", "By Position", "This Season", "Batting", "Pos", "No.", "AVG", "HR",
          "RBI", "AB", "C", "SS", "Home Player6", "Home Player0", "Home Player14"},
         {"Home Player15", "DH"}},
        {"swap",
         [] {
             SUBMENU_state.list = SUBMENU_SWAP;
             SUBMENU_state.selected = 0;
             SUBMENU_state.cursor = 2;
         },
         {"Swap with", "Home Player6"},
         {}},
        {"substitute for a fielder: the bench's position players only",
         [] {
             // Home Player1 is expected in the bullpen case that follows, so its absence here
             // shows that a pitcher is not offered for a fielder's place.
             SUBMENU_state.list = SUBMENU_SUBSTITUTE;
             SUBMENU_state.selected = 4;
             SUBMENU_state.cursor = 15;
         },
         {"Substitute with", "Home Player7", "Home Player15", "Home Player10"},
         {"Home Player1", "Home Player8"}},
        {"substitute for the pitcher: the bullpen",
         [] {
             SUBMENU_state.list = SUBMENU_SUBSTITUTE;
             SUBMENU_state.selected = 1;
             SUBMENU_state.cursor = 1;
             // Starts the column block at 43, where the pitching headings this case looks for
             // ("Pitcher Ratings", "Status", "Energy") stand.
             SUBMENU_state.firstColumn = 43;
         },
         {"Substitute with", "Home Player1", "Home Player5", "Pitcher Ratings", "Status", "Energy", "SP"},
         {"Home Player15"}},
        {"full roster of the other team",
         [] {
             SUBMENU_state.list = SUBMENU_ROSTER;
             SUBMENU_state.team = 1;
             SUBMENU_state.cursor = 3;
             // The full roster is expected under "Today" with period 1, where the untouched lineup
             // of the first case shows "This Season".
             SUBMENU_state.period = 1;
         },
         {"Full Opponent Roster", "Batting", "Today", "Away Player0", "Away Player9"},
         {"Home Player0", "Away Player10"}},
        {"notice",
         [] { SUBMENU_state.notice = SUBMENU_NOFIELDERS; },
         {"No fielders available"},
         {"Current Lineup", "Home Player7"}},
    };
    for (const Case &c : cases) {
        // The setter has to run after the page is opened and the notice cleared, so that its
        // fields are the last ones written before the draw.
        SUBMENU_Open(1);
        SUBMENU_state.notice = SUBMENU_NONOTICE;
        c.set();
        const std::vector<std::string> texts = draw();
        for (const std::string &t : c.shown) EXPECT_TRUE(has(texts, t)) << c.what << ": " << t;
        for (const std::string &t : c.absent) EXPECT_FALSE(has(texts, t)) << c.what << ": " << t;
    }
}

// The header's first line (the order, the period, the column block's title) keeps its
// texts apart, by batting order or by position, in every period, over short and long
// columns, at the narrowest screen and a wider one.
TEST_F(RosterDraw, TheHeadersTextsNeverRunIntoEachOther) {
    std::vector<HUD_TextSpan> spans;
    // While this pointer is set, drawing records each text with its position and width. That is
    // the only way to see overlaps, as the log holds strings alone.
    HUD_textSpans = &spans;
    for (const int width : {640, 800}) {
        // The fixture already starts at 640 wide, so only 800 needs a resize, to 800 x 600.
        if (width != 640) resize(width, width * 3 / 4);
        for (const int byOrder : {1, 0})
            for (const int period : {0, 1, 2, 3})
                for (const int column : {0, 20, 43}) {
                    SUBMENU_Open(1);
                    SUBMENU_state.byOrder = uint8_t(byOrder);
                    // Period 3 is this test's own code for a fourth heading: period 0 with the
                    // season statistics switched off. Periods 0 to 2 run with them on.
                    SUBMENU_state.period = period == 3 ? 0 : period;
                    SUBMENU_seasonStatistics = period == 3 ? 0 : 1;
                    SUBMENU_state.firstColumn = column;
                    spans.clear();
                    SUBMENU_Draw();
                    const std::string order = byOrder ? "By Batting Order" : "By Position";
                    // The order text is the anchor: its y tells which spans belong to the header's
                    // first line.
                    const auto first = std::find_if(spans.begin(), spans.end(),
                                                    [&](const HUD_TextSpan &t) { return t.text == order; });
                    ASSERT_NE(first, spans.end());
                    std::vector<HUD_TextSpan> line;
                    for (const HUD_TextSpan &t : spans)
                        if (t.y == first->y) line.push_back(t);
                    // Order, period and column title. A missing or an extra text on the line would
                    // make the comparison of neighbours meaningless.
                    ASSERT_EQ(line.size(), 3u);
                    // Spans come in drawing order, which need not run from left to right.
                    std::sort(line.begin(), line.end(),
                              [](const HUD_TextSpan &a, const HUD_TextSpan &b) { return a.x < b.x; });
                    // The comparison is strict. A text at x 100 that is 50 wide needs its right
                    // neighbour beyond 150, so texts that merely touch fail too.
                    for (size_t k = 1; k < line.size(); k++)
                        EXPECT_GT(line[k].x, line[k - 1].x + line[k - 1].width)
                            << width << " wide: \"" << line[k - 1].text << "\" runs into \"" << line[k].text
                            << "\"";
                }
    }
    SUBMENU_seasonStatistics = 1;
    // The vector is local, so the recorder is detached before it goes away; a later draw would
    // write through a dead pointer.
    HUD_textSpans = nullptr;
}

// Each list's key strip, with its gaps and its box's margins, fits across the narrowest
// screen, in software at 640 x 480.
TEST_F(RosterDraw, EachListsKeyStripFitsAcrossTheScreenAt640x480) {
    struct Case {
        const char *what;
        int list, team, batting, selected;
    };
    // In the substitute list, selected 1 stands for the pitcher and 0 for a fielder. Batting is
    // the side at bat, so team 0 is fielding when it is 1.
    const Case cases[] = {{"own lineup fielding", SUBMENU_LINEUP, 0, 1, 0},
                          {"own lineup batting", SUBMENU_LINEUP, 0, 0, 0},
                          {"other lineup", SUBMENU_LINEUP, 1, 1, 0},
                          {"swap", SUBMENU_SWAP, 0, 1, 0},
                          {"substitute the pitcher", SUBMENU_SUBSTITUTE, 0, 1, 1},
                          {"substitute a fielder", SUBMENU_SUBSTITUTE, 0, 1, 0},
                          {"own full roster", SUBMENU_ROSTER, 0, 1, 0},
                          {"other full roster", SUBMENU_ROSTER, 1, 1, 0}};
    ASSERT_EQ(screenwidth, 640);
    const int gap = 5 + 10;
    for (const Case &c : cases) {
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
        SUBMENU_state.list = uint8_t(c.list);
        SUBMENU_state.team = uint8_t(c.team);
        SUBMENU_state.selected = c.selected;
        const char *texts[PAUSE_STRIPTEXTS];
        // The strip is a flat list of texts taken two by two, and n counts texts, so the check
        // below asks for at least two pairs.
        const int n = PAUSE_HelpStrip(SUBMENU_Legend(), texts, PAUSE_STRIPTEXTS);
        ASSERT_GE(n, 4) << c.what;
        int width = 12;
        // Starts from 12 for the box's margins and puts a gap before each pair except the first.
        // Four texts thus take 12 + their four widths + 15.
        for (int k = 0; k < n; k += 2) width += HUD_TextWidth(texts[k]) + HUD_TextWidth(texts[k + 1]) + (k ? gap : 0);
        EXPECT_LE(width, 640) << c.what;
    }
}

// The strip at the panel's top (the player in hand and the header) hides what lies under
// the page in every list at every display mode: drawn over a red screen, it keeps no red.
TEST_F(RosterDraw, ThePanelsTopStripHidesTheSceneInEveryListAndMode) {
    constexpr uint8_t SCENE = 1; // red, a colour the page never draws
    const int lists[] = {SUBMENU_LINEUP, SUBMENU_SWAP, SUBMENU_SUBSTITUTE, SUBMENU_ROSTER};
    constexpr int sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (const auto &size : sizes) {
        resize(size[0], size[1]);
        for (int list : lists) {
            SUBMENU_Open(1);
            SUBMENU_state.list = uint8_t(list);
            SUBMENU_state.selected = 0;
            // Paints the whole bitmap behind its header, row padding included. It must come before
            // the draw, so that whatever the page leaves unpainted stays red.
            std::memset(currentwindow.bitmap + WINDOW_SHAPEHEADER, SCENE,
                        size_t(currentwindow.rowbytes) * size_t(currentwindow.height));
            SUBMENU_Draw();
            int x, y, w, h;
            SUBMENU_Panel(&x, &y, &w, &h);
            int shows = 0;
            // Checks only from the panel's top down to the first list row; the rows themselves are
            // not covered by this rule.
            for (int row = y; row < SUBMENU_RowsTop(); row++)
                for (int at = x; at < x + w; at++) shows += pixel(at, row) == SCENE;
            EXPECT_EQ(shows, 0) << size[0] << "x" << size[1] << ", list " << list
                                << ": the scene shows through " << shows << " pixels of the top strip";
        }
    }
}

TEST_F(RosterDraw, PicturesMatchTheirGoldensAt800x600) {
    resize(800, 600);
    struct Case {
        const char *name;
        void (*set)();
    };
    const Case cases[] = {
        {"roster_lineup", [] {}},
        {"roster_swap",
         [] {
             SUBMENU_state.list = SUBMENU_SWAP;
             SUBMENU_state.selected = 0;
             SUBMENU_state.cursor = 2;
         }},
        {"roster_substitute",
         [] {
             SUBMENU_state.list = SUBMENU_SUBSTITUTE;
             SUBMENU_state.selected = 1;
             SUBMENU_state.cursor = 2;
             SUBMENU_state.firstColumn = 43;
         }},
        {"roster_full",
         [] {
             SUBMENU_state.list = SUBMENU_ROSTER;
             SUBMENU_state.cursor = 7;
         }},
        {"roster_notice", [] { SUBMENU_state.notice = SUBMENU_NOPITCHERS; }},
    };
    for (const Case &c : cases) {
        SUBMENU_Open(1);
        SUBMENU_state.notice = SUBMENU_NONOTICE;
        c.set();
        // Without this, pixels of the previous case would remain wherever the new page paints
        // nothing, and the picture would depend on the order of the cases.
        clear();
        SUBMENU_Draw();
        // The last argument is the row length in bytes: 800 pixels of 4 bytes, 3200.
        EXPECT_TRUE(qvtest::matchesgolden(c.name, rgb().data(), 800, 600, 800 * 4)) << c.name;
    }
}

} // namespace
