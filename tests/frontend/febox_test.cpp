// The box scores on a finished game made to order: the display order of a roster, who is
// listed on each page, a page scrolled past eight entries, the player of the game, innings
// texts and the line score of an extra-inning game.
#include "fefixture.h"

#include "febox.h"
#include "fegrid.h"
#include "feres.h"
#include "gameblock.h"
#include "gamestate.h"
#include "matchsetup.h"
#include "statslive.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Box : public FeLayout {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        std::memset(static_cast<void *>(&GAME_block), 0, sizeof GAME_block);
        GAME_InstallLinks();
        for (int i = 0; i < 2 * STATS_ROSTERSLOTS; i++)
            GAME_state[STATS_GS_PITCHERINDEX + i] = ROSTER_NOPITCHER;
    }
    // A player of the side's game roster; a pitcher gets the next pitcher record.
    void player(int side, int slot, const char *name, bool pitcher = false) {
        std::snprintf(GAME_block.names[side][slot], GAME_NAMEBYTES, "%s", name);
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 9, pitcher ? 1 : 2);
        if (pitcher) GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot] = uint8_t(pitchers[side]++);
        GAME_state[ROSTER_GS_COUNT + side] = uint8_t(std::max<int>(GAME_state[ROSTER_GS_COUNT + side], slot + 1));
    }
    void bat(int side, int slot, int id, int v) {
        STATS_SetBatterField(STATS_gameBatting[side][slot].period[STATS_THISGAME], id, v, 0);
    }
    void appeared(int side, int slot) { STATS_gameBatting[side][slot].flags[0] |= 1; }
    void pitch(int side, int slot, int id, int v, uint32_t split) {
        const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot];
        STATS_SetPitcherField(STATS_gamePitching[side][index].period[STATS_THISGAME], id, v, split);
    }
    // A data grid of the given body rows and columns, named G.
    FELAYOUTSTRUCT *grid(int rows, int cols) {
        parse({"Screen:S,0,0,0,640,480,0",
               " DataGrid:G,0,10,20,600,200,-1,1,0,1,200,0,0,-1," + std::to_string(rows) + "," +
                   std::to_string(cols) + ",1,0,255,0,0,255,0,0,1,9,9,9,0,0,0,0,0,0,0,0,256",
               "END"});
        FE_SetUpDataGrids();
        return node("G");
    }
    std::string cell(FELAYOUTSTRUCT *g, int row, int column) {
        const FE_GridCell *c = FE_GridCellAt(g, row, column);
        return c ? c->text : "<none>";
    }
    int pitchers[2] = {0, 0};
};

TEST_F(Box, TheOrderIsTheBattingOrderThenTheRestBySurname) {
    const char *names[12] = {"A Nine", "B Eight", "C Seven", "D Six",    "E Five",  "F Four",
                             "Cy Young", "Plato",  "Al Adams", "Bo Young", "Ann Zed", "G Three"};
    for (int s = 0; s < 12; s++) player(0, s, names[s]);
    // The batting order: slots 11, 0..5, then 6 is skipped in favour of two repeats.
    const uint8_t order[9] = {11, 0, 1, 2, 3, 4, 5, 0, 1};
    std::memcpy(GAME_block.orderBySlot[0], order, 9);
    uint8_t out[25] = {};
    ASSERT_EQ(FEBOX_RosterOrder(out, 0), 12);
    // After the order: Adams, Plato (no space: the whole name), Young (Bo before Cy), Zed.
    EXPECT_EQ(std::vector<int>(out, out + 12),
              (std::vector<int>{11, 0, 1, 2, 3, 4, 5, 8, 7, 9, 6, 10}));
}

TEST_F(Box, WhoIsListedOnEachPage) {
    player(1, 0, "A Batter");
    player(1, 1, "B Bench");        // never appeared
    player(1, 2, "C Starter", true); // batted once, pitched
    player(1, 3, "D Reliever", true); // pitched, no at-bat
    player(1, 4, "E Unused", true);   // appeared only as a name on the card
    player(1, 5, "F Uncounted", true); // got outs, his game not counted
    for (int s : {0, 2, 3, 4, 5}) appeared(1, s);
    bat(1, 0, STATS_ATBATS, 4);
    bat(1, 2, STATS_ATBATS, 1);
    pitch(1, 2, STATS_GAMES, 1, 20);
    pitch(1, 3, STATS_GAMES, 1, 20);
    pitch(1, 5, STATS_OUTS, 2, 14);
    const uint8_t order[25] = {0, 1, 2, 3, 4, 5};
    uint8_t listed[25];
    const int batters = FEBOX_ListedBatters(order, 6, 1, listed);
    EXPECT_EQ(std::vector<int>(listed, listed + batters), (std::vector<int>{0, 2}));
    const int arms = FEBOX_ListedPitchers(order, 6, 1, listed);
    EXPECT_EQ(std::vector<int>(listed, listed + arms), (std::vector<int>{2, 3, 5}));
}

TEST_F(Box, APagePastEightEntriesShowsItsWindowAndBlankRows) {
    uint8_t listed[2][25] = {};
    const int counts[2] = {3, 10}; // home 3, visitors 10
    for (int s = 0; s < 10; s++) {
        char name[16];
        std::snprintf(name, sizeof name, "V%d", s);
        player(1, s, name);
        bat(1, s, STATS_ATBATS, s);
        listed[1][s] = uint8_t(s);
    }
    for (int s = 0; s < 3; s++) {
        player(0, s, "H");
        listed[0][s] = uint8_t(s);
    }
    FELAYOUTSTRUCT *g = grid(8, 12);
    FEBOX_FillPage(g, false, listed, counts, 2);
    // Position 2 of 3: visitors' entries 3..10 in rows 1..8; the home side's third and last
    // entry in row 1, its other rows blank.
    EXPECT_EQ(cell(g, 1, 0), "V2");
    EXPECT_EQ(cell(g, 1, 1), "2");
    EXPECT_EQ(cell(g, 8, 0), "V9");
    EXPECT_EQ(cell(g, 8, 1), "9");
    EXPECT_EQ(cell(g, 1, 6), "H");
    EXPECT_EQ(cell(g, 2, 6), "");
    EXPECT_EQ(cell(g, 2, 7), "");
    FEBOX_FillPage(g, false, listed, counts, 0);
    EXPECT_EQ(cell(g, 3, 6), "H");
    EXPECT_EQ(cell(g, 4, 6), "");
}

TEST_F(Box, PitchingRowsReadThisGamesFigures) {
    player(0, 0, "P One", true);
    pitch(0, 0, STATS_GAMES, 1, 20);
    pitch(0, 0, STATS_OUTS, 17, 14);
    pitch(0, 0, STATS_EARNEDRUNS, 2, 14);
    pitch(0, 0, STATS_SINGLES, 4, 20);
    pitch(0, 0, STATS_HOMERUNS, 1, 20);
    pitch(0, 0, STATS_WALKS, 3, 20);
    pitch(0, 0, STATS_STRIKEOUTS, 6, 20);
    uint8_t listed[2][25] = {};
    const int counts[2] = {1, 0};
    FELAYOUTSTRUCT *g = grid(8, 14);
    FEBOX_FillPage(g, true, listed, counts, 0);
    std::vector<std::string> row;
    for (int c = 7; c < 14; c++) row.push_back(cell(g, 1, c));
    EXPECT_EQ(row, (std::vector<std::string>{"P One", "5.2", "5", "2", "3", "6", "1"}));
}

TEST_F(Box, InningsTexts) {
    const struct {
        int outs;
        const char *text;
    } cases[] = {{0, "0"}, {1, "0.1"}, {17, "5.2"}, {18, "6"}, {27, "9"}, {-3, "0"}};
    for (const auto &c : cases) {
        char text[16];
        FEBOX_InningsText(c.outs, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.outs;
    }
}

TEST_F(Box, PlayerOfTheGame) {
    struct Case {
        const char *what;
        int homeRuns, visitorRuns;
        int side, slot, position;
    };
    // Visitor slot 1: a home run (11); home slot 0: two doubles and three RBI (8 + 6 = 14).
    auto lay = [&] {
        player(1, 0, "V Zero");
        player(1, 1, "V One");
        player(0, 0, "H Zero");
        player(0, 1, "H Arm", true);
        bat(1, 1, STATS_HOMERUNS, 1);
        bat(0, 0, STATS_DOUBLES, 2);
        bat(0, 0, STATS_RBI, 3);
    };
    const Case cases[] = {
        // The home side's 14 plus 5 for winning beats the visitor's 11.
        {"home hitter of a home win", 5, 2, 0, 0, 2},
        // A visitors' win: 11 + 5 = 16 against 14.
        {"visiting hitter of a road win", 2, 5, 1, 1, 2},
    };
    for (const Case &c : cases) {
        SetUp();
        lay();
        GAME_score[0] = uint8_t(c.homeRuns);
        GAME_score[4] = uint8_t(c.visitorRuns);
        int side = -1, slot = -1, position = -1;
        FEBOX_PlayerOfTheGame(&side, &slot, &position);
        EXPECT_EQ(side, c.side) << c.what;
        EXPECT_EQ(slot, c.slot) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
    }
    // Equal scores: the visitor is shown. The visitor's 11 + 5 for the win against the home
    // hitter's 14 + 2 for a stolen base.
    SetUp();
    lay();
    bat(0, 0, STATS_STOLENBASES, 1);
    GAME_score[0] = 1;
    GAME_score[4] = 2;
    int side = -1, slot = -1, position = -1;
    FEBOX_PlayerOfTheGame(&side, &slot, &position);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(slot, 1);
    // A home pitcher with a win and a save figure and nine strikeouts in a home win:
    // 5 + 5 + 5 + 9 = 24 beats the hitter's 14 + 5.
    SetUp();
    lay();
    pitch(0, 1, STATS_WINS, 1, 14);
    pitch(0, 1, STATS_SAVES, 1, 14);
    pitch(0, 1, STATS_STRIKEOUTS, 9, 20);
    GAME_score[0] = 3;
    GAME_score[4] = 1;
    FEBOX_PlayerOfTheGame(&side, &slot, &position);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(position, 1);
}

TEST_F(Box, ATwelveInningLineScoreShowsItsLastNine) {
    GAME_state[GAME_HOMETEAM] = 3;
    GAME_state[GAME_HOMETEAM + 1] = 20;
    GAME_state[GAME_INNING] = 12;
    for (int i = 1; i <= 12; i++) {
        GAME_state[16 + i] = uint8_t(i % 3);
        GAME_state[41 + i] = uint8_t(i % 2);
    }
    const uint8_t score[8] = {12, 9, 1, 0, 6, 7, 2, 0};
    std::memcpy(GAME_score, score, 8);
    FELAYOUTSTRUCT *g = grid(2, 13);
    FEBOX_FillLineScore(g);
    std::vector<std::string> head, visitors, home;
    for (int c = 1; c < 13; c++) {
        head.push_back(cell(g, 0, c));
        visitors.push_back(cell(g, 1, c));
        home.push_back(cell(g, 2, c));
    }
    EXPECT_EQ(head, (std::vector<std::string>{"4", "5", "6", "7", "8", "9", "10", "11", "12", "R",
                                              "H", "E"}));
    EXPECT_EQ(visitors,
              (std::vector<std::string>{"0", "1", "0", "1", "0", "1", "0", "1", "0", "6", "7", "2"}));
    EXPECT_EQ(home,
              (std::vector<std::string>{"1", "2", "0", "1", "2", "0", "1", "2", "0", "12", "9", "1"}));
    EXPECT_EQ(cell(g, 1, 0), FERES_teamNicknames[20]);
    EXPECT_EQ(cell(g, 2, 0), FERES_teamNicknames[3]);
    // Clubs whose nickname is too wide for the column, and the squads, show their line names.
    GAME_state[GAME_HOMETEAM] = 14;
    GAME_state[GAME_HOMETEAM + 1] = 30;
    FEBOX_FillLineScore(g);
    EXPECT_EQ(cell(g, 1, 0), "A.L. STARS");
    EXPECT_EQ(cell(g, 2, 0), "STONECTRS");
    GAME_state[GAME_HOMETEAM] = 12;
    FEBOX_FillLineScore(g);
    EXPECT_EQ(cell(g, 2, 0), "LAMPLTRS");
}

} // namespace
