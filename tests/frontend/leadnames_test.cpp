// The league leaders screen's team mode over the built league and the shipped layout: every
// club's name in the grid ends before the first figure column, and a name that fits its
// column stands whole. Needs the install tree of the test build.
#include "feinstalled.h"

#include "fedraw.h"
#include "fegrid.h"
#include "feleadscreen.h"
#include "femenu.h"
#include "fescreen.h"
#include "festatteam.h"
#include "fileio.h"
#include "install.h"
#include "league.h"
#include "playerdb.h"

#include <set>
#include <string>

namespace {

class LeaderNames : public FeInstalled {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        if (!openinstall()) GTEST_SKIP() << "no install tree";
        ASSERT_TRUE(beginleaguescreen("zleaders", "statlele.fel"));
        FELEADERS_screen = FELEADERS_Screen{};
    }
    void TearDown() override {
        endscreen();
        FeLayout::TearDown();
    }
    // A text's width in the grid's body font.
    static int width(FELAYOUTSTRUCT *grid, const char *text) {
        FE_SelectFont(grid->bodyFont & ~0x4000);
        return FE_TextWidth(text, 10000);
    }
};

TEST_F(LeaderNames, EveryClubNameEndsBeforeTheFirstFigureColumnInTeamMode) {
    // The grid draws a left-aligned cell's text this many pixels into its cell.
    constexpr int TEXTINSET = 5;
    FELAYOUTSTRUCT *grid = node("DATAGRID1");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->grid, nullptr);
    FELEADERS_Screen &s = FELEADERS_screen;
    s.mode = 1;
    s.group = 2; // both leagues: all thirty clubs
    FELEADERS_FinishTeamValues();
    FELEADERS_SetColumnWidths();
    // The widest club name is wider than its column: some name is fitted.
    int widest = 0;
    for (int team = 0; team < 30; team++)
        widest = std::max(widest, width(grid, FESTATTEAM_ClubName(team)));
    std::set<std::string> shown;
    int cut = 0;
    for (int first : {0, FELEADERS_LISTSIZE - FELEADERS_SHOWNROWS}) {
        s.firstRow = first;
        FELEADERS_ShowRows(first == 0);
        FE_GridFitColumns(grid);
        const int nameColumn = grid->x + grid->grid->columnRefs[0]->fittedWidth;
        const int figures = nameColumn + grid->grid->columnRefs[1]->fittedWidth;
        ASSERT_GT(widest, figures - nameColumn) << "no club name needs fitting";
        for (int r = 1; r <= FELEADERS_SHOWNROWS; r++) {
            const FE_GridCell *cell = FE_GridCellAt(grid, r, 1);
            ASSERT_NE(cell, nullptr);
            const std::string text = cell->text;
            const int entry = first + r - 1;
            const int team = s.teams[entry];
            ASSERT_TRUE(team >= 0 && team < 30) << "entry " << entry;
            const std::string club = FESTATTEAM_ClubName(team);
            EXPECT_LT(nameColumn + TEXTINSET + width(grid, text.c_str()), figures)
                << "\"" << text << "\" runs into the first figure column";
            // Whole when it leaves the inset free at both ends of its cell.
            if (width(grid, club.c_str()) <= figures - nameColumn - 2 * TEXTINSET)
                EXPECT_EQ(text, club) << "a name that fits is shown whole";
            else
                cut++;
            EXPECT_FALSE(text.empty()) << club;
            shown.insert(club);
        }
    }
    EXPECT_EQ(shown.size(), 30u) << "every club is ranked";
    EXPECT_GT(cut, 0);
}

} // namespace
