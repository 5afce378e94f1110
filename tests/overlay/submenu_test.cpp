// The in-game roster menu over a game set up from the test install tree: opening on the
// owner's team, substitutions and swaps through the menu, the notices, the stat columns,
// browsing the other team, batting order and positions, the forced pitching change and the
// half-inning state going on without it, the lineup's columns after a pitcher list; the
// cells' texts and each list's legend.
#include "../game/gamefixture.h"

#include "atbat.h"
#include "bullpen.h"
#include "condition.h"
#include "hud.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "keyboard.h"
#include "matchsetup.h"
#include "mouse.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "playstate.h"
#include "stats.h"
#include "statslive.h"
#include "strategy.h"
#include "submenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the in-game roster menu the way a player does and checks what it leaves behind. Button
// words go into controller slot 0, one menu frame consumes them, and the tests then read the
// cursor, list and team in SUBMENU_state, the current page, and the roster slots held by the
// actors on the field. The fixture sets up a game with the home team fielding, and the helpers
// open the page from the pause menu. Several tests run their cases in a single game, so a
// substitution or a used-up bench carries into the cases after it. The last test plays one seeded
// game twice, with and without browsing, and compares the recorded bytes.
constexpr int HOME = 0, VISITORS = 1, PITCHER = 1, SHORTSTOP = 4;

// The helpers are static and public so that lambdas without captures can call them, and so that
// RosterBrowse, which has a different base, can borrow tick and press.
struct RosterMenuTest : gametest::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        // The skip returns from SetUp here, so nothing below has run, yet the framework still
        // calls TearDown. TearDown must therefore work on menu state that was not initialised by
        // this fixture.
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        startgame(0, 1, 5, 9, 0);
        // The keyboard plays the home team, which fields in the top of the first.
        GAME_state[GAME_CONTROLLERSIDES] = HOME;
        GAME_state[GAME_BATTINGSIDE] = VISITORS;
        // Run phase 4 and pitch kind 13 are the state the menu is opened in. The key strip test
        // writes the same pair again before each reopening, and RosterBrowse waits for kind 13
        // before it opens the menu.
        GAME_state[GAME_RUNPHASE] = 4;
        GAME_state[GAME_PITCHKIND] = 13;
        // Index i splits into team i / 10 and position i % 10, so 14 is the visitors' shortstop,
        // while 9 and 19 are passed over. Whoever is marked here no longer counts as bench for the
        // helper below.
        for (int i = 0; i < 20; i++)
            if (i % 10 != 9) STATS_MarkAppeared(GAME_ActorBits(&GAME_actors[i]));
        ATBAT_ResetPitchers();
        for (int s = 0; s < 8; s++) CONTROLLER_slots[s].heldButtons = 0;
        initkey();
        initmouse();
        setmouselimits(0, 0, 639, 479);
        // Parks the pointer in the far corner with no button down, because moving it over a row
        // chooses that row and would compete with the cursor the keys move.
        updatemouse(639, 479, 0, 0);
        HUD_substitutionQueue = {};
        FE_gameInProgress = 1;
        PAUSE_InitMenu();
    }
    // The menu, its pages and these flags are globals that outlive the fixture object. They are
    // cleared before the game underneath is torn down, so that the next test does not start with
    // an open page.
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        GAME_state[GAME_REPLAYVIEWER] = 0;
        FE_gameInProgress = 0;
        GameFixture::TearDown();
    }
    // Writes the button word straight into slot 0 and runs a single menu frame, so the keyboard is
    // not read here. A test that wants the real key mapping has to obtain the word first, as the
    // key strip test does.
    static void tick(int held) {
        CONTROLLER_slots[0].heldButtons = uint16_t(held);
        PAUSE_MenuFrame();
    }
    // Two frames: the button down, then nothing held. The empty frame is what makes a following
    // press of the same button a new one. press(0) is simply two idle frames, used to let the page
    // take in a change made behind its back.
    static void press(int button) {
        tick(button);
        tick(0);
    }
    // Esc, the highlight on Roster, Enter.
    static void openroster() {
        PAUSE_OpenMenu(0);
        tick(0);
        PAUSE_mainPage.currentItem = PAUSE_MAINROSTER;
        press(PAUSE_SELECT);
        // A failed ASSERT returns from this helper and not from the test that called it, so the
        // test body carries on and may report further failures that follow from this one.
        ASSERT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
    }
    // The actors lie ten to a team, indexed by position, and the slot sits in the masked part of
    // teamBits. For example slotat(VISITORS, SHORTSTOP) reads actor 14. The result is a roster
    // slot, which is a different number from the position or the menu row.
    static int slotat(int team, int position) {
        return int(GAME_actors[team * 10 + position].teamBits & GAME_TB_SLOT);
    }
    // PITCHER does double duty in these tests: it is position 1 on the field, and also the value
    // attribute 9 holds for a player who is a pitcher by trade. A pinch hitter on the mound has
    // the first without the second.
    static bool ispitcher(int team, int slot) {
        return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[team][slot], 9) == PITCHER;
    }
    // The slots of a team's bench: not yet in the game, pitchers or not.
    static std::vector<int> bench(int team, bool pitchers) {
        std::vector<int> out;
        // Slots are collected in ascending order. Tests rely on that when they take the first
        // element as the list's opening cursor and the last one as the place where Down stops.
        for (int s = 0; s < ROSTER_RosterCount(team); s++)
            if (!STATS_HasAppeared(team, s) && ispitcher(team, s) == pitchers) out.push_back(s);
        return out;
    }
    // Appearance is recorded from an actor's bits, so a temporary actor is built for a player who
    // is not on the field. The bench list is computed once before the loop starts, so marking
    // players does not disturb the iteration. The local actor hides the helper of the same name
    // inside the body.
    static void useup(int team, bool pitchers) {
        for (int s : bench(team, pitchers)) {
            GAME_Actor bench{};
            bench.teamBits = uint32_t(s) | (team ? uint32_t(GAME_TB_SIDE) : 0u);
            bench.ratings = team * GAME_ROSTERSLOTS + s;
            STATS_MarkAppeared(GAME_ActorBits(&bench));
        }
    }
    // Collects the action column of the legend, text 3 of each row, in row order. A page with no
    // legend gives an empty list instead of a null access.
    static std::vector<std::string> actions() {
        std::vector<std::string> out;
        const PAUSE_ButtonLegend *l = SUBMENU_rosterPage.legend;
        for (int r = 0; l && r < l->rows; r++) out.push_back(l->text[r][3]);
        return out;
    }
};

TEST_F(RosterMenuTest, OpensOnTheOwnersTeamByPositionWhileItFieldsAndByOrderWhileItBats) {
    openroster();
    EXPECT_EQ(SUBMENU_state.team, HOME);
    EXPECT_EQ(SUBMENU_state.byOrder, 0);
    EXPECT_EQ(SUBMENU_state.cursor, 0);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    EXPECT_STREQ(SUBMENU_ListTitle(), "Current Lineup");
    press(PAUSE_BACK); // Select pops back to the main page
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    PAUSE_CloseMenu();

    GAME_state[GAME_BATTINGSIDE] = HOME;
    // Order index 4 differs from the first row, so a cursor of 4 after opening shows that the page
    // looked up the batter. The side at bat is changed while the menu is closed because the row
    // order is chosen on opening.
    GAME_state[GAME_ORDERINDEX + HOME] = 4;
    openroster();
    EXPECT_EQ(SUBMENU_state.byOrder, 1);
    EXPECT_EQ(SUBMENU_state.cursor, 4) << "the team's batter";
    EXPECT_EQ(SUBMENU_RowPosition(4), GAME_block.battingOrder[HOME][4]);
    press(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
}

TEST_F(RosterMenuTest, YellowBringsInTheBenchPlayerWithoutANoticeForAHumanSide) {
    const std::vector<int> fielders = bench(HOME, false);
    ASSERT_FALSE(fielders.empty());
    const int old = slotat(HOME, SHORTSTOP);
    openroster();
    // While the team fields, rows run by position, so four Down presses from row 0 land on row 4,
    // the shortstop.
    for (int k = 0; k < SHORTSTOP; k++) press(PAUSE_DOWN);
    press(PAUSE_ALTSELECT);
    ASSERT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    EXPECT_EQ(SUBMENU_state.cursor, fielders[0]) << "the first listable bench slot";
    EXPECT_STREQ(SUBMENU_ListTitle(), "Substitute with");
    // Thirty presses are more than the bench can need, so the cursor must come to rest on the last
    // listable slot. This list stops at its end, whereas the swap list wraps.
    for (int k = 0; k < 30; k++) press(PAUSE_DOWN); // stops at the end
    EXPECT_EQ(SUBMENU_state.cursor, fielders.back());
    // The same key that opened the list confirms the choice in it. The cursor in this list is a
    // roster slot, which is why it can be compared directly with slotat.
    press(PAUSE_ALTSELECT);
    EXPECT_EQ(slotat(HOME, SHORTSTOP), fielders.back());
    EXPECT_NE(old, fielders.back());
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    EXPECT_EQ(SUBMENU_state.cursor, SHORTSTOP) << "the row of the player just changed";
    EXPECT_EQ(HUD_substitutionQueue.count[HOME], 0) << "no notice for the player's own move";
    EXPECT_EQ(STATS_HasAppeared(HOME, fielders.back()), 1);
}

// Back in the lineup from a substitute or swap list, made or called off, the highlight stays
// on the row the player was working on (the batter the page opened on, the pitcher, the
// fielder), so that the next press acts on that player again, not on the first row.
TEST_F(RosterMenuTest, TheHighlightStaysOnTheRowWorkedOnAfterAChangeOrACancelledList) {
    // How the list is left: MADE presses the opening key a second time to confirm, while START and
    // SELECT call it off with those buttons.
    enum End { MADE, START, SELECT };
    struct Case {
        const char *what;
        bool bats;     // the owner's team at bat (rows by batting order, opened on its batter)
        int position;  // the player's position; -1: the batter the page opened on
        int key;       // Yellow (substitute) or Green (swap)
        End end;
    };
    const Case cases[] = {
        {"pinch hitter for the batter", true, -1, PAUSE_ALTSELECT, MADE},
        {"pinch hitter list called off by Start", true, -1, PAUSE_ALTSELECT, START},
        {"pinch hitter list called off by Select", true, -1, PAUSE_ALTSELECT, SELECT},
        {"pitching change", false, PITCHER, PAUSE_ALTSELECT, MADE},
        {"bullpen called off by Start", false, PITCHER, PAUSE_ALTSELECT, START},
        {"bullpen called off by Select", false, PITCHER, PAUSE_ALTSELECT, SELECT},
        {"defensive substitution", false, SHORTSTOP, PAUSE_ALTSELECT, MADE},
        {"defensive substitute list called off", false, SHORTSTOP, PAUSE_ALTSELECT, START},
        {"swap", false, SHORTSTOP, PAUSE_ALTERNATE, MADE},
        {"swap called off", false, SHORTSTOP, PAUSE_ALTERNATE, SELECT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PAUSE_CloseMenu();
        GAME_state[GAME_BATTINGSIDE] = c.bats ? HOME : VISITORS;
        // Makes the batting cases open on row 4. With index 0 the batter would be on the first
        // row, and a highlight that had been lost and reset could not be told from one that was
        // kept.
        GAME_state[GAME_ORDERINDEX + HOME] = 4;
        openroster();
        // The row, reached by the keys as a person reaches it.
        int row = SUBMENU_state.cursor;
        if (c.position >= 0) {
            // Walks down until the wanted position is under the cursor. The limit of ten presses
            // keeps a missing position from looping for ever, and the assertion after the loop
            // catches that case.
            for (int k = 0; k < 10 && SUBMENU_RowPosition(SUBMENU_state.cursor) != c.position; k++)
                press(PAUSE_DOWN);
            row = SUBMENU_state.cursor;
            ASSERT_EQ(SUBMENU_RowPosition(row), c.position);
        }
        // Row 0 is where a forgotten highlight would fall back to, so a case working on it would
        // prove nothing.
        ASSERT_NE(row, 0);
        const int position = SUBMENU_RowPosition(row), before = slotat(HOME, position);
        press(c.key);
        ASSERT_EQ(SUBMENU_state.list, c.key == PAUSE_ALTSELECT ? SUBMENU_SUBSTITUTE : SUBMENU_SWAP);
        // In the substitute list this is the bench slot about to come in. In the swap list it is a
        // lineup row, so the comparison with slotat below is made for substitutions and not for
        // swaps.
        const int other = SUBMENU_state.cursor;
        press(c.end == MADE ? c.key : c.end == START ? PAUSE_START : PAUSE_BACK);
        ASSERT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
        EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
        EXPECT_EQ(SUBMENU_state.cursor, row);
        if (c.end != MADE)
            EXPECT_EQ(slotat(HOME, position), before) << "nothing changed";
        else if (c.key == PAUSE_ALTSELECT)
            EXPECT_EQ(slotat(HOME, position), other) << "the bench player took the place";
        else
            EXPECT_NE(slotat(HOME, position), before) << "the two traded places";
        // The next press acts on the same row.
        press(c.key);
        // Pressing the key again records the row it acts on. This shows that the kept highlight is
        // also what the next action uses, and is not just drawn in the right place.
        EXPECT_EQ(SUBMENU_state.selected, row);
        press(PAUSE_START);
        EXPECT_EQ(SUBMENU_state.cursor, row);
    }
}

TEST_F(RosterMenuTest, NoBenchPlayerShowsANoticeThatSwallowsInputFor120Ticks) {
    struct Case {
        const char *what;
        bool pitchers;
        int row;
        const char *notice;
        bool bats = false, forced = false;
    };
    // The page the game opened for a reliever, its list called off: the lineup it leaves
    // answers Yellow as the one the player opened.
    const Case cases[] = {{"a forced change called off", false, SHORTSTOP, "No fielders available", false, true},
                          {"pitcher's row", true, PITCHER, "No pitchers available"},
                          {"shortstop's row", false, SHORTSTOP, "No fielders available"},
                          {"a batter's place while the team bats", false, 0, "No fielders available", true}};
    for (const Case &c : cases) {
        PAUSE_CloseMenu();
        // The forced case has to stay first. It takes a position player from the bench before
        // useup empties it, and that bench stays empty for the later cases, where indexing element
        // 0 would read past the end of an empty vector.
        if (c.forced) MANAGE_MovePlayer(HOME, PITCHER, bench(HOME, false)[0]);
        useup(HOME, c.pitchers);
        GAME_state[GAME_BATTINGSIDE] = c.bats ? HOME : VISITORS;
        if (c.forced) {
            ASSERT_EQ(PAUSE_OpenRosterMenu(HOME), 1);
            // Start leaves the substitute list the game opened and shows the lineup, but
            // openedByGame stays 1. The case checks that Yellow still answers with the notice in
            // that state.
            press(PAUSE_START);
            ASSERT_EQ(SUBMENU_state.list, SUBMENU_LINEUP) << c.what;
            ASSERT_EQ(SUBMENU_state.openedByGame, 1) << c.what;
        } else {
            openroster();
        }
        ASSERT_EQ(SUBMENU_state.byOrder, c.bats ? 1 : 0) << c.what;
        SUBMENU_state.cursor = c.row;
        // A single tick and not a press, because the release frame of a press would already use up
        // one of the 120 notice ticks counted below.
        tick(PAUSE_ALTSELECT);
        EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP) << c.what;
        EXPECT_STREQ(SUBMENU_NoticeText(), c.notice) << c.what;
        int ticks = 0;
        while (SUBMENU_state.notice && ticks < 500) {
            // Even ticks send nothing and odd ticks send Down, so each Down is a fresh press.
            // Ticks run from 0 to 119, which makes 60 presses with the last on the final notice
            // tick, and the cursor must not have moved for any of them. The cap of 500 turns a
            // notice that stays up into a failure instead of a hang.
            tick(ticks % 2 ? PAUSE_DOWN : 0); // presses that must do nothing
            ticks++;
        }
        EXPECT_EQ(ticks, 120) << c.what;
        EXPECT_EQ(SUBMENU_state.cursor, c.row) << c.what;
        EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage) << c.what;
    }
}

// A pitcher being chosen shows his ratings; once the list is left (a change made, a choice
// called off, a warm-up sent from the full roster) the lineup's batters get back the
// columns they showed, not a row of pitchers' dashes.
TEST_F(RosterMenuTest, ThePitchersRatingsGiveTheLineupBackItsColumns) {
    auto pitcherpage = [] { return SUBMENU_columns[SUBMENU_state.firstColumn].page == 5; };
    // Formats the shortstop's cell in the first visible column. A pitcher-only column gives a
    // position player a dash, so anything else shows that the lineup is back on columns that suit
    // him.
    auto battercell = [] {
        char cell[64];
        SUBMENU_FormatCell(cell, sizeof cell, SUBMENU_state.firstColumn, HOME, slotat(HOME, SHORTSTOP));
        return std::string(cell);
    };
    struct Case {
        const char *what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a pitching change", [] { press(PAUSE_ALTSELECT); }},
        {"a choice called off", [] { press(PAUSE_BACK); }},
        {"a warm-up from the full roster",
         [] {
             // Leaves the bullpen first, then enters the full roster, where the cursor is a roster
             // slot and Green starts a warm-up. That switches to the pitchers' page a second time,
             // and the last press has to undo it.
             press(PAUSE_BACK);
             press(PAUSE_SELECT); // the full roster, the cursor on the pitcher's slot
             SUBMENU_state.cursor = bench(HOME, true).back();
             press(PAUSE_ALTERNATE);
             ASSERT_EQ(SUBMENU_columns[SUBMENU_state.firstColumn].page, 5);
             press(PAUSE_SELECT); // back to the lineup
         }},
    };
    for (const Case &c : cases) {
        PAUSE_ClearPages();
        openroster();
        press(PAUSE_RIGHT); // the lineup shows the batting page from its second column
        // Stepping right first means the remembered column is not simply the default, so putting
        // the list back to column 0 would not pass for restoring it.
        const int column = SUBMENU_state.firstColumn;
        ASSERT_EQ(SUBMENU_columns[column].page, 0) << c.what;
        SUBMENU_state.cursor = PITCHER;
        press(PAUSE_ALTSELECT);
        ASSERT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE) << c.what;
        EXPECT_TRUE(pitcherpage()) << c.what << ": the bullpen shows the pitchers' ratings";
        c.leave();
        EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP) << c.what;
        EXPECT_EQ(SUBMENU_state.firstColumn, column) << c.what;
        EXPECT_NE(battercell(), "-") << c.what;
        // The page opened again later, the team at bat: still the batting columns.
        press(PAUSE_START);
        // Reopening with the other side at bat checks that the column survives both the closing of
        // the menu and the change from rows by position to rows by batting order.
        GAME_state[GAME_BATTINGSIDE] = HOME;
        openroster();
        EXPECT_EQ(SUBMENU_state.firstColumn, column) << c.what;
        press(PAUSE_START);
        // The next case sets the cursor to PITCHER as a row number, which matches that position
        // while the home team fields and the rows go by position.
        GAME_state[GAME_BATTINGSIDE] = VISITORS;
    }
}

TEST_F(RosterMenuTest, GreenSwapsFieldersButNotThePitcherOrTheDesignatedHitter) {
    openroster();
    for (int row : {PITCHER}) {
        SUBMENU_state.cursor = row;
        press(PAUSE_ALTERNATE);
        EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP) << "row " << row;
    }
    const int catcher = slotat(HOME, 0), shortstop = slotat(HOME, SHORTSTOP);
    SUBMENU_state.cursor = 0;
    press(PAUSE_ALTERNATE);
    ASSERT_EQ(SUBMENU_state.list, SUBMENU_SWAP);
    EXPECT_EQ(SUBMENU_state.cursor, 2) << "the next row that can be chosen skips the pitcher";
    // From row 2 the cursor passes 1, the pitcher, and 0, the row already selected, then wraps to
    // 8. Row 9 is not offered.
    press(PAUSE_UP);
    EXPECT_EQ(SUBMENU_state.cursor, 8) << "up wraps past the selected row";
    // The cursor is set directly to the partner's row, and the second Green makes the trade. Both
    // slots were read beforehand, so the checks below can confirm that the two players changed
    // places and nobody else came in.
    SUBMENU_state.cursor = SHORTSTOP;
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    EXPECT_EQ(slotat(HOME, 0), shortstop);
    EXPECT_EQ(slotat(HOME, SHORTSTOP), catcher);

    // With a designated hitter his row cannot be swapped either.
    FE_settings.byte(FE_DHRULE) = 1;
    SUBMENU_state.cursor = 9;
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    FE_settings.byte(FE_DHRULE) = 0;
}

TEST_F(RosterMenuTest, StatColumnsPageThroughEveryShowablePositionAndWrap) {
    openroster();
    std::vector<int> seen;
    // Records the column before each step, so the list begins with 0. There are 39 showable
    // positions, and the 39th press wraps to 0 and ends the loop; the cap of 60 stops a sequence
    // that does not come back.
    for (int k = 0; k < 60; k++) {
        seen.push_back(SUBMENU_state.firstColumn);
        press(PAUSE_RIGHT);
        if (SUBMENU_state.firstColumn == 0) break;
    }
    std::vector<int> expected;
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 20, 23, 24, 25, 26, 27, 31, 32, 33,
                  34, 35, 36, 37, 38, 39, 43, 45, 46, 47, 48, 52, 53, 54, 55, 56})
        expected.push_back(c);
    EXPECT_EQ(seen, expected);
    // Checks the gaps as well as the listed columns. For instance 13 to 15 must be reported as not
    // showable, in agreement with the paging that jumps from 12 to 16.
    for (int c = 0; c < SUBMENU_COLUMNS; c++) {
        const bool listed = std::find(expected.begin(), expected.end(), c) != expected.end();
        EXPECT_EQ(SUBMENU_ColumnShowable(c), listed ? 1 : 0) << c;
    }
    press(PAUSE_LEFT);
    EXPECT_EQ(SUBMENU_state.firstColumn, 56) << "left from 0 reaches the last showable page";
    // R2 steps the situation of the first column's page; the title names it.
    SUBMENU_state.firstColumn = 0;
    press(0x2000);
    char title[64];
    SUBMENU_BlockTitle(title, sizeof title);
    EXPECT_STREQ(title, "Batting (vs. Left)");
    EXPECT_EQ(SUBMENU_Split(0, 2), 1u | STATS_NOT);
    EXPECT_EQ(SUBMENU_Split(2, 1), uint32_t(STATS_FIRSTPITCHING) + 1);
    EXPECT_EQ(SUBMENU_Split(3, 20), (uint32_t(STATS_FIRSTOPPONENTS) + 13) | STATS_NOT);
    SUBMENU_state.firstColumn = 16;
    press(0x2000);
    SUBMENU_BlockTitle(title, sizeof title);
    EXPECT_STREQ(title, "Fielding") << "one situation only";
}

TEST_F(RosterMenuTest, TheOtherTeamIsBrowsedButNotChanged) {
    openroster();
    press(0x1000); // L2
    EXPECT_EQ(SUBMENU_state.team, VISITORS);
    EXPECT_STREQ(SUBMENU_ListTitle(), "Opponent Lineup");
    // A copy of the visitors' ten slots, taken before any key that could change them and compared
    // once both the lineup and the full roster have been tried.
    int slots[10];
    for (int p = 0; p < 10; p++) slots[p] = slotat(VISITORS, p);
    for (int button : {PAUSE_ALTSELECT, PAUSE_ALTERNATE}) {
        SUBMENU_state.cursor = 3;
        press(button);
        EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    }
    press(PAUSE_SELECT); // Red: the full roster
    EXPECT_STREQ(SUBMENU_ListTitle(), "Full Opponent Roster");
    const std::vector<int> arms = bench(VISITORS, true);
    ASSERT_FALSE(arms.empty());
    SUBMENU_state.cursor = arms[0];
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(ATBAT_IsWarming(VISITORS, arms[0]), 0) << "no warm-up on the other team";
    for (int p = 0; p < 10; p++) EXPECT_EQ(slotat(VISITORS, p), slots[p]);

    // On the owner's roster Green starts and stops a bench pitcher's warm-up.
    press(0x1000);
    const std::vector<int> own = bench(HOME, true);
    ASSERT_FALSE(own.empty());
    // Changing teams kept the full roster on show, so the cursor is still a roster slot and a
    // bench number can be assigned to it as it stands.
    SUBMENU_state.cursor = own[0];
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(ATBAT_IsWarming(HOME, own[0]), 1);
    EXPECT_EQ(SUBMENU_columns[SUBMENU_state.firstColumn].page, 5);
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(ATBAT_IsWarming(HOME, own[0]), 0);
}

TEST_F(RosterMenuTest, L1KeepsThePlayerUnderTheCursor) {
    GAME_state[GAME_BATTINGSIDE] = HOME;
    openroster();
    // For each of nine rows the order is switched twice. After the first switch the row may differ
    // but must hold the same slot, and after the second the cursor must be back on the row it
    // started from.
    for (int row = 0; row < 9; row++) {
        SUBMENU_state.cursor = row;
        const int slot = SUBMENU_RowSlot(row);
        const int order = SUBMENU_state.byOrder;
        press(0x200);
        EXPECT_NE(SUBMENU_state.byOrder, order);
        EXPECT_EQ(SUBMENU_RowSlot(SUBMENU_state.cursor), slot) << "row " << row;
        press(0x200);
        EXPECT_EQ(SUBMENU_state.cursor, row);
    }
    // In the full roster L1 and R1 switch the period.
    press(PAUSE_SELECT);
    ASSERT_EQ(SUBMENU_state.list, SUBMENU_ROSTER);
    press(0x200);
    EXPECT_STREQ(SUBMENU_PeriodName(), "Today");
    press(0x400);
    EXPECT_STREQ(SUBMENU_PeriodName(), "This Season");
    // Clearing this flag changes the name of the season period. It is a global, so it is set back
    // to 1 after the check.
    SUBMENU_seasonStatistics = 0;
    EXPECT_STREQ(SUBMENU_PeriodName(), "'97 Season");
    SUBMENU_seasonStatistics = 1;
}

TEST_F(RosterMenuTest, PinchHitterForThePitcherThenTheForcedChange) {
    // The home team bats: Yellow on the pitcher's row lists position players too.
    GAME_state[GAME_BATTINGSIDE] = HOME;
    openroster();
    // In batting order the pitcher has no fixed row, so it is searched for. The search has no
    // limit and relies on the pitcher's position being somewhere in the order.
    int row = 0;
    while (SUBMENU_RowPosition(row) != PITCHER) row++;
    SUBMENU_state.cursor = row;
    press(PAUSE_ALTSELECT);
    ASSERT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    const std::vector<int> hitters = bench(HOME, false);
    ASSERT_FALSE(hitters.empty());
    EXPECT_EQ(SUBMENU_Listable(hitters[0]), 1);
    SUBMENU_state.cursor = hitters[0];
    press(PAUSE_ALTSELECT);
    EXPECT_EQ(slotat(HOME, PITCHER), hitters[0]);
    // The hitter now stands at the pitcher's position without being a pitcher. This is the
    // condition that makes the next half-inning open the page by itself.
    EXPECT_EQ(MANAGE_PitcherIsPitcher(HOME), 0);
    press(PAUSE_START);
    ASSERT_EQ(PAUSE_IsMenuOpen(), 0);

    // Next half the home team fields: the page opens by itself for the pitcher's row.
    GAME_state[GAME_BATTINGSIDE] = VISITORS;
    GAME_StateHalfInning();
    ASSERT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    EXPECT_STREQ(SUBMENU_ListTitle(), "Replace Pinch Hitter with");
    EXPECT_EQ(actions()[1], "Start/Stop Warm Up");
    EXPECT_TRUE(ispitcher(HOME, SUBMENU_state.cursor));
    const int pick = SUBMENU_state.cursor;
    // In a list the player opened, this button would cancel and return to the lineup. Here the
    // change is due, so neither the page nor the list may alter.
    press(PAUSE_BACK);
    EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage) << "Select does nothing";
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    GAME_StateHalfInning(); // waits while the page is open
    EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
    press(PAUSE_ALTSELECT);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0) << "the pick closes the menu";
    EXPECT_EQ(slotat(HOME, PITCHER), pick);
    EXPECT_EQ(SUBMENU_state.openedByGame, 0);
    // With a real pitcher in place the same state function no longer opens the page, and it moves
    // the game on to play state 2.
    GAME_StateHalfInning();
    EXPECT_EQ(GAME_playState, 2) << "play goes on";
}

TEST_F(RosterMenuTest, ForcedChangeThatCannotOpenGoesOnAsTheComputerWould) {
    const std::vector<int> hitters = bench(HOME, false);
    ASSERT_FALSE(hitters.empty());
    MANAGE_MovePlayer(HOME, PITCHER, hitters[0]);
    struct Case {
        const char *what;
        int headless, demo;
        bool usedup, reliever;
    };
    // The order matters: the headless case needs a reliever still on the bench, and the second
    // case then uses up the remaining pitchers. In the first the computer brings in a reliever, in
    // the second the hitter has to stay on the mound.
    const Case cases[] = {
        {"headless", 1, 0, false, true},
        {"every pitcher used", 0, 0, true, false},
    };
    for (const Case &c : cases) {
        GAME_state[GAME_HEADLESS] = uint8_t(c.headless);
        GAME_state[GAME_DEMO] = uint8_t(c.demo);
        if (c.usedup) useup(HOME, true);
        EXPECT_EQ(PAUSE_OpenRosterMenu(HOME), 0) << c.what;
        // Each case ends in play state 2, so the state is set back to 1 before the half-inning
        // function is called again.
        GAME_SetState(1);
        GAME_StateHalfInning();
        EXPECT_EQ(PAUSE_IsMenuOpen(), 0) << c.what;
        EXPECT_EQ(GAME_playState, 2) << c.what << ": no soft lock";
        EXPECT_EQ(MANAGE_PitcherIsPitcher(HOME), c.reliever ? 1 : 0) << c.what;
        // Puts the hitter back on the mound, since the headless case replaced him, so that the
        // next attempt again starts with a pitching change due.
        MANAGE_MovePlayer(HOME, PITCHER, hitters[0]);
    }
    GAME_state[GAME_HEADLESS] = 0;
    GAME_state[GAME_DEMO] = 1;
    EXPECT_EQ(PAUSE_OpenRosterMenu(HOME), 0) << "demo";
}

TEST_F(RosterMenuTest, ThePointerChoosesRowsAndItsClicksActAsButtons) {
    const int height = HUD_textHeight, pad = HUD_textPad;
    const int32_t sx = HUD_scaleX, sy = HUD_scaleY;
    // Text size and scales are fixed before the page opens, so the row geometry read below does
    // not depend on an earlier resize. The old values were saved above and are put back at the
    // end.
    HUD_textHeight = 16;
    HUD_textPad = 5;
    HUD_scaleX = HUD_scaleY = 65536;
    openroster();
    const int top = SUBMENU_RowsTop(), line = SUBMENU_LineHeight();
    // Moves the pointer or changes its buttons, then runs a frame with no controller button held.
    // A click therefore takes two calls at the same place, one with the button down and one with
    // it up.
    const auto pointer = [](int x, int y, int buttons) {
        updatemouse(x, y, buttons, 0);
        tick(0);
    };
    // Half a line is added to aim at the middle of the row, away from the boundary with its
    // neighbours.
    pointer(300, top + SHORTSTOP * line + line / 2, 0);
    EXPECT_EQ(SUBMENU_state.cursor, SHORTSTOP) << "moving over a row chooses it";
    pointer(300, top + SHORTSTOP * line + line / 2, 1);
    pointer(300, top + SHORTSTOP * line + line / 2, 0); // a left click inside: Yellow
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    EXPECT_EQ(SUBMENU_state.selected, SHORTSTOP);
    pointer(2, 2, 0);
    pointer(2, 2, 1);
    pointer(2, 2, 0); // a left click outside: Select, back to the lineup
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
    // The pointer rests over a row while the keys move the cursor off it: a click without a
    // move acts on the row under the pointer.
    pointer(300, top + SHORTSTOP * line + line / 2, 0);
    press(PAUSE_DOWN);
    ASSERT_NE(SUBMENU_state.cursor, SHORTSTOP);
    // The coordinates are the same as in the last pointer call, so the page sees a button without
    // any movement. It must take the row from the pointer's place and not from the cursor, which
    // the key has just moved away.
    pointer(300, top + SHORTSTOP * line + line / 2, 1);
    pointer(300, top + SHORTSTOP * line + line / 2, 0);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    EXPECT_EQ(SUBMENU_state.selected, SHORTSTOP);
    pointer(2, 2, 1);
    pointer(2, 2, 0);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    pointer(2, 2, 2);
    pointer(2, 2, 0); // a right click outside: Start
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    // Clicks pressed and released between two ticks act the same, where they were pressed
    // though the pointer has moved on by the tick.
    openroster();
    // Three mouse updates arrive before a single menu frame: button down, button up, then a move
    // elsewhere. The click has to survive although no frame saw the button held.
    const auto quick = [](int x, int y, int button, int movedX, int movedY) {
        updatemouse(x, y, button, 1);
        updatemouse(x, y, 0, 1);
        updatemouse(movedX, movedY, 0, 0);
        tick(0);
    };
    quick(300, top + SHORTSTOP * line + line / 2, 1, 2, 2);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_SUBSTITUTE);
    EXPECT_EQ(SUBMENU_state.selected, SHORTSTOP);
    // The reverse of the call before: pressed outside and then moved over the shortstop's row.
    // Judged by where the pointer ended it would be Yellow on that row, but it must cancel.
    quick(2, 2, 1, 300, top + SHORTSTOP * line + line / 2);
    EXPECT_EQ(SUBMENU_state.list, SUBMENU_LINEUP);
    EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
    quick(2, 2, 2, 2, 2);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    HUD_textHeight = height;
    HUD_textPad = pad;
    HUD_scaleX = sx;
    HUD_scaleY = sy;
}

TEST_F(RosterMenuTest, EachListHasItsLegend) {
    const std::vector<std::string> browse = {"Resume Game", "Exit Menu", "Change Selection", "Change Stats",
                                             "Position/Batting Order", "Season/Game Stats", "Swap Teams",
                                             "Change Stat Situation"};
    // Takes both lists by value, so the shared parts stay intact for the later checks. The order
    // of the joined parts counts, because the legend rows are compared in sequence.
    auto join = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> choose = {"Cancel", "Change Selection", "Change Stats", "Season/Game Stats",
                                             "Change Stat Situation", "Help"};
    openroster(); // fielding
    EXPECT_EQ(actions(), join(browse, {"Swap Player", "Substitute Player", "Show Full Roster", "Help"}));
    SUBMENU_state.cursor = 0;
    press(PAUSE_ALTERNATE);
    EXPECT_EQ(actions(), join({"Swap Player"}, choose));
    press(PAUSE_START);
    SUBMENU_state.cursor = 0;
    press(PAUSE_ALTSELECT);
    EXPECT_EQ(actions(), join({"Substitute Player"}, choose));
    press(PAUSE_START);
    SUBMENU_state.cursor = PITCHER;
    press(PAUSE_ALTSELECT);
    EXPECT_EQ(actions(), join({"Substitute Player", "Start/Stop Warm Up"}, choose));
    press(PAUSE_START);
    press(PAUSE_SELECT);
    EXPECT_EQ(actions(), std::vector<std::string>({"Resume Game", "Exit Menu", "Change Selection", "Change Stats",
                                    "Season/Game Stats", "Change Stat Situation", "Swap Teams", "Show Lineup",
                                    "Start/Stop Pitcher Warm Up", "Help"}));
    press(0x1000);
    EXPECT_EQ(actions(), std::vector<std::string>({"Resume Game", "Exit Menu", "Change Selection", "Change Stats",
                                    "Season/Game Stats", "Change Stat Situation", "Swap Teams", "Show Lineup",
                                    "Help"}));
    press(PAUSE_SELECT);
    EXPECT_EQ(actions(), join(browse, {"Show Full Roster", "Help"}));
    press(0x1000);
    GAME_state[GAME_BATTINGSIDE] = HOME;
    // The batting side was changed while the page was open, so two idle frames let the page
    // rebuild its legend. Swapping is not offered once the team bats.
    press(0);
    EXPECT_EQ(actions(), join(browse, {"Substitute Player", "Show Full Roster", "Help"}));
}

// The strip at the foot of the page names the keys of the list shown and what each does
// there, as the keyboard reads them: each named key does what the strip says, and Enter, S
// and D, when the strip leaves them out, do nothing on that list.
TEST_F(RosterMenuTest, TheKeyStripNamesWhatEachKeyDoesOnEveryList) {
    static const struct {
        const char *name;
        int scan;
    } keys[] = {{"ESC", 0x01}, {"ENTER", 0x1C}, {"S", 0x1F}, {"D", 0x20}, {"TAB", 0x0F}};
    // Presses the scan code, reads the resulting button word and releases the key, so the test
    // goes through the real keyboard mapping and would notice a key that was moved to another
    // button.
    auto bits = [](int scan) {
        keypressed(scan);
        const int word = CONTROLLER_ReadKeyboard(1, 0);
        keyreleased(scan);
        return word;
    };
    const int pitchers = int(bench(HOME, true).size());
    // The situations share one game. A change made in the pitcher's list takes a man off the bench
    // for good, and the own full roster later needs another to put the cursor on.
    ASSERT_GE(pitchers, 2);
    struct Situation {
        const char *what;
        std::function<void()> set;
    };
    const std::vector<Situation> situations = {
        {"own lineup, fielding", [] { SUBMENU_state.cursor = SHORTSTOP; }},
        {"own lineup, batting",
         [] {
             GAME_state[GAME_BATTINGSIDE] = HOME;
             press(0);
             SUBMENU_state.cursor = SHORTSTOP;
         }},
        {"swap",
         [] {
             SUBMENU_state.cursor = SHORTSTOP;
             press(PAUSE_ALTERNATE);
         }},
        {"substitute a fielder",
         [] {
             SUBMENU_state.cursor = SHORTSTOP;
             press(PAUSE_ALTSELECT);
         }},
        {"substitute the pitcher",
         [] {
             SUBMENU_state.cursor = PITCHER;
             press(PAUSE_ALTSELECT);
         }},
        {"own full roster",
         [] {
             press(PAUSE_SELECT);
             SUBMENU_state.cursor = bench(HOME, true).front();
         }},
        {"other lineup", [] { press(0x1000); }},
        {"other full roster",
         [] {
             press(0x1000);
             press(PAUSE_SELECT);
         }},
    };
    // A snapshot of what a key could change: the list, cursor and team, whether the menu and its
    // help show, the warm-ups and the fielders. The defaulted comparison covers every member, so a
    // field added here is checked as well.
    struct Look {
        int list, cursor, team, open, help, warming;
        std::vector<int> slots;
        bool operator==(const Look &) const = default;
    };
    auto look = []() {
        Look l{SUBMENU_state.list, SUBMENU_state.cursor, SUBMENU_state.team, PAUSE_IsMenuOpen(),
               PAUSE_IsHelpShown(), 0, {}};
        // Packs the warm-ups into one number with a bit per slot. Slots 2 and 5 warming, for
        // example, give 4 + 32 = 36.
        for (int s = 0; s < ROSTER_RosterCount(HOME); s++) l.warming += ATBAT_IsWarming(HOME, s) << s;
        for (int p = 0; p < 10; p++) l.slots.push_back(slotat(HOME, p));
        return l;
    };
    for (const Situation &sit : situations) {
        // Rebuilds the menu from nothing for the situation. It runs once to read the strip and
        // again before each key, because the key tried before may have closed the menu or left the
        // list.
        auto setup = [&]() {
            PAUSE_ClearPages();
            PAUSE_menu = PAUSE_MenuState{};
            GAME_state[GAME_BATTINGSIDE] = VISITORS;
            GAME_state[GAME_RUNPHASE] = 4; // a pitching change leaves the game between pitches
            GAME_state[GAME_PITCHKIND] = 13;
            openroster();
            sit.set();
        };
        setup();
        const char *texts[PAUSE_STRIPTEXTS];
        const int n = PAUSE_HelpStrip(SUBMENU_rosterPage.legend, texts, PAUSE_STRIPTEXTS);
        std::vector<std::pair<std::string, std::string>> strip;
        // The strip alternates key name and action, such as ESC followed by its dash and text. A
        // last text without a partner is ignored, and both are copied into strings before the next
        // setup runs.
        for (int k = 0; k + 1 < n; k += 2) strip.emplace_back(texts[k], std::string(texts[k + 1]));
        ASSERT_FALSE(strip.empty()) << sit.what;
        for (const auto &key : keys) {
            auto named = std::find_if(strip.begin(), strip.end(), [&](auto &e) { return e.first == key.name; });
            setup();
            const int list = SUBMENU_state.list, cursor = SUBMENU_state.cursor;
            const Look before = look();
            press(bits(key.scan));
            const Look after = look();
            if (named == strip.end()) {
                // strcmp gives non-zero for different names, so the check applies to ENTER, S and
                // D. ESC and TAB may act without being named on the strip.
                if (std::strcmp(key.name, "ESC") && std::strcmp(key.name, "TAB")) {
                    EXPECT_EQ(after, before) << sit.what << ": " << key.name << " does something the strip leaves out";
                }
                continue;
            }
            const std::string action = named->second;
            const std::string where = std::string(sit.what) + ": " + key.name + action;
            if (action == " - Resume Game") {
                EXPECT_EQ(after.open, 0) << where;
            } else if (action == " - Cancel" || action == " - Lineup") {
                EXPECT_EQ(after.list, SUBMENU_LINEUP) << where;
                EXPECT_EQ(after.open, 1) << where;
            } else if (action == " - Full Roster") {
                EXPECT_EQ(after.list, SUBMENU_ROSTER) << where;
            } else if (action == " - Help") {
                EXPECT_EQ(after.help, 1) << where;
            } else if (action == " - Substitute" && list == SUBMENU_LINEUP) {
                // The same word means two things depending on the list noted before the press.
                // From the lineup it opens the list of substitutes; inside that list it makes the
                // change, so the slots must differ and the lineup must return.
                EXPECT_EQ(after.list, SUBMENU_SUBSTITUTE) << where;
            } else if (action == " - Substitute") {
                EXPECT_NE(after.slots, before.slots) << where;
                EXPECT_EQ(after.list, SUBMENU_LINEUP) << where;
            } else if (action == " - Swap" && list == SUBMENU_LINEUP) {
                EXPECT_EQ(after.list, SUBMENU_SWAP) << where;
            } else if (action == " - Swap") {
                EXPECT_NE(after.slots, before.slots) << where;
            } else if (action == " - Warm Up") {
                // Compares one bit before and after. With the cursor on slot 3 and nobody warming,
                // the old bit is 0 and the new value must be 8; had he been warming, 8 must become
                // 0.
                EXPECT_NE(ATBAT_IsWarming(HOME, cursor) << cursor, before.warming & (1 << cursor)) << where;
            } else {
                // An action text the chain does not know is a failure, so new wording on the strip
                // needs a branch here that says what the key must do.
                ADD_FAILURE() << where << ": the strip names an action the page does not have";
            }
        }
    }
}

TEST_F(RosterMenuTest, CellTexts) {
    struct Innings {
        int outs;
        const char *text;
    };
    // Three outs make an inning and the remainder follows the point: 37 is 12 innings and 1 out,
    // while 36 has no remainder and no point. From 1000 innings the remainder is dropped, so 3001
    // reads the same as 3000.
    for (const Innings &c : {Innings{37, "12.1"}, Innings{36, "12"}, Innings{2999, "999.2"},
                             Innings{3000, "1000"}, Innings{3001, "1000"}, Innings{0, "0"}}) {
        char out[16];
        SUBMENU_InningsText(out, sizeof out, c.outs);
        EXPECT_STREQ(out, c.text) << c.outs;
    }

    const std::vector<int> arms = bench(HOME, true);
    const std::vector<int> bats = bench(HOME, false);
    ASSERT_FALSE(arms.empty());
    ASSERT_FALSE(bats.empty());
    const int p = arms[0], b = bats[0];
    PLAYERDB_PlayerRatings &pr = ROSTER_gamePlayers[HOME][p];
    // Both names are references into the live tables, so setting an attribute changes what the
    // next formatted cell shows. The pitcher's record is reached through the index table; the home
    // team's entries come first, so the slot needs no offset.
    PLAYERDB_PitcherRatings &rec =
        GAME_block.gamePitchers[HOME][GAME_state[STATS_GS_PITCHERINDEX + p]];
    char out[96];

    // Injury days and streaks.
    struct Status {
        int code, endday;
        const char *text;
    };
    // The days shown are the end day minus today: 101 gives 1 day and 103 gives 3. The streaks
    // carry no day count, and codes 0 and 50 show a dash.
    ROSTER_today = 100;
    for (const Status &c : {Status{0, 0, "-"}, Status{3, 0, "Hot Streak"}, Status{8, 0, "Cold Streak"},
                            Status{24, 101, "Sore Elbow (1 day)"}, Status{39, 103, "Seperated Shoulder (3 days)"},
                            Status{50, 0, "-"}}) {
        PLAYERDB_SetAttribute(&pr, 25, c.code);
        PLAYERDB_SetAttribute(&pr, 24, c.endday);
        SUBMENU_FormatCell(out, sizeof out, 20, HOME, p);
        EXPECT_STREQ(out, c.text) << c.code;
    }

    // A pitcher's status: injured, warming, warm, tired out.
    PLAYERDB_SetAttribute(&pr, 25, 24);
    PLAYERDB_SetPitcherAttribute(&rec, 53, 99); // full energy 255
    struct Pitcher {
        int energy, warming, warmth;
        const char *status, *energyText;
    };
    // The percentage is the energy over 255, cut down and not rounded: 60 gives 23.5 and reads
    // 23%, 10 gives 3.9 and reads 3%. Warmth 7 reads as warm, while 0 and 3 read as cold.
    for (const Pitcher &c : {Pitcher{128, 1, 7, "Injured/Throwing/Warm/Fatigued (3 days)", "50%"},
                             Pitcher{255, 0, 0, "Injured/Bench/Cold", "100%"},
                             Pitcher{60, 0, 3, "Injured/Bench/Cold/Tired (4 days)", "23%"},
                             Pitcher{10, 1, 7, "Injured/Throwing/Warm/Exhausted (4 days)", "3%"}}) {
        PLAYERDB_SetPitcherAttribute(&rec, 46, c.energy);
        PLAYERDB_SetPitcherAttribute(&rec, 49, c.warming);
        PLAYERDB_SetPitcherAttribute(&rec, 50, c.warmth);
        SUBMENU_FormatCell(out, sizeof out, 43, HOME, p);
        EXPECT_STREQ(out, c.status) << c.energy;
        SUBMENU_FormatCell(out, sizeof out, 46, HOME, p);
        EXPECT_STREQ(out, c.energyText) << c.energy;
    }
    PLAYERDB_SetPitcherAttribute(&rec, 53, 0);
    SUBMENU_FormatCell(out, sizeof out, 46, HOME, p);
    EXPECT_STREQ(out, "0%") << "a pitcher without stamina has no energy left";
    SUBMENU_FormatCell(out, sizeof out, 43, HOME, slotat(HOME, PITCHER));
    EXPECT_NE(std::string(out).find("Playing"), std::string::npos) << "the pitcher on the mound: " << out;

    // Best pitches: two rated types, ranked; the third and fourth read "-".
    for (int t = 0; t < ATBAT_RATEDTYPES; t++) ATBAT_SetTypeFields(&rec, t, 0, 0, 0);
    // The weaker pitch is set first and has the higher type number, so the expected order can come
    // from the ratings 80 and 60 alone. The other rated types were zeroed just above, which leaves
    // ranks three and four empty.
    ATBAT_SetTypeFields(&rec, 5, 60, 0, 0);
    ATBAT_SetTypeFields(&rec, 0, 80, 0, 0);
    const char *best[4] = {"Fast", "Slider", "-", "-"};
    for (int k = 0; k < 4; k++) {
        SUBMENU_FormatCell(out, sizeof out, 48 + k, HOME, p);
        EXPECT_STREQ(out, best[k]) << k;
    }

    // Pitcher-only columns read "-" for a position player; his throwing hand too.
    for (int c : {31, 33, 34, 43, 45, 46, 47, 48, 52, 55, 59}) {
        SUBMENU_FormatCell(out, sizeof out, c, HOME, b);
        EXPECT_STREQ(out, "-") << c;
    }
    SUBMENU_FormatCell(out, sizeof out, 21, HOME, b);
    EXPECT_STREQ(out, "") << "a blank column";
}

// A computer-vs-computer game held between plays while both rosters are browsed plays on
// exactly as the same game left alone.
class RosterBrowse : public gametest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
    }
    // The event log and statistics after `ticks`; with browse set the menu is opened on the
    // first tick past `at` that is between pitches, and both rosters paged through.
    std::vector<uint8_t> play(int ticks, int at, bool browse) {
        // The same seed and the same set-up in both calls make the two games identical up to the
        // browsing, which is what allows a byte-for-byte comparison.
        gametest::seedgame(7, 1);
        FE_StartGame(0, 1, -1, 0, 9, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = 1;
        GAME_SetUpGame(0);
        int run = step(at, 1);
        // Steps on one tick at a time until the game is between plays with pitch kind 13, since
        // the menu cannot be opened at an arbitrary tick. The steps are added to run, so the total
        // stays the same, and reaching ticks ends the wait.
        while (browse && run < ticks && !(PAUSE_BetweenPlays() && GAME_state[GAME_PITCHKIND] == 13))
            run += step(1, 1);
        if (browse) {
            // Headless mode is switched off for the browsing and back on before the game
            // continues, so both runs play their remaining ticks in the same mode.
            GAME_state[GAME_HEADLESS] = 0;
            PAUSE_OpenMenu(0);
            RosterMenuTest::tick(0);
            EXPECT_EQ(PAUSE_IsItemShown(PAUSE_MAINROSTER), 1);
            PAUSE_mainPage.currentItem = PAUSE_MAINROSTER;
            RosterMenuTest::press(PAUSE_SELECT);
            EXPECT_EQ(PAUSE_CurrentPage(), &SUBMENU_rosterPage);
            browsed = SUBMENU_state.team;
            // Besides moving about, the sequence presses the substitute, swap and warm-up keys on
            // both teams. With computer sides none of them may take effect, and a single change
            // would show in the compared bytes.
            for (int button : std::initializer_list<int>{PAUSE_DOWN, PAUSE_ALTSELECT, PAUSE_ALTERNATE, PAUSE_RIGHT, 0x2000, 0x400,
                               0x200, PAUSE_SELECT, PAUSE_DOWN, PAUSE_ALTERNATE, 0x1000, PAUSE_ALTERNATE,
                               PAUSE_SELECT, PAUSE_ALTSELECT, PAUSE_LEFT})
                RosterMenuTest::press(button);
            EXPECT_NE(SUBMENU_state.team, browsed) << "the other team was shown";
            RosterMenuTest::press(PAUSE_START);
            EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
            GAME_state[GAME_HEADLESS] = 1;
        }
        // Menu frames are not counted in run, so both calls step the game by the same number of
        // ticks however long the browsing took.
        step(ticks - run, 4);
        // The event log and the batting statistics are copied as raw bytes while the game still
        // exists, one after the other, because the teardown follows before the result is returned.
        const auto *log = reinterpret_cast<const uint8_t *>(&GAME_block.eventLog);
        std::vector<uint8_t> out(log, log + sizeof GAME_block.eventLog);
        out.reserve(out.size() + sizeof GAME_block.statsBatting);
        const auto *b = reinterpret_cast<const uint8_t *>(&GAME_block.statsBatting);
        out.insert(out.end(), b, b + sizeof GAME_block.statsBatting);
        // A game that has not ended by the last tick is marked finished before it is torn down.
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        return out;
    }
    int browsed = -1;
};

TEST_F(RosterBrowse, BrowsingBothRostersBetweenPlaysChangesNothing) {
    // The menu opens at tick 2500 or soon after, which leaves up to 3500 ticks for any
    // disturbance, such as a changed player or a random number drawn, to spread into the log or
    // the statistics.
    const std::vector<uint8_t> alone = play(6000, 2500, false);
    const std::vector<uint8_t> browsed = play(6000, 2500, true);
    EXPECT_TRUE(alone == browsed) << "the event log and statistics";
}

} // namespace
