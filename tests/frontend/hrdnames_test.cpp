// The Home Run Derby's batter choice over the built league and its own layout: every roster
// row's name and the chosen list's names (the longest of the league among them) drawn whole
// when they fit their boxes, and within their boxes when they do not. Needs the install tree
// of the test build.
#include "feinstalled.h"

#include "fedraw.h"
#include "fehrd.h"
#include "fileio.h"
#include "femenu.h"
#include "fescreen.h"
#include "hrdsim.h"
#include "install.h"
#include "league.h"
#include "leaguedb.h"
#include "playerdb.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class DerbyNames : public FeInstalled {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        if (!openinstall()) GTEST_SKIP() << "no install tree";
        ASSERT_TRUE(beginleaguescreen("zhrdpick", "hdrpick.fel"));
        FEDERBY_state = FEDERBY_State{};
    }
    void TearDown() override {
        endscreen();
        FeLayout::TearDown();
    }
    static std::string fullname(int team, int slot) {
        char name[LEAGUE_NAMESIZE] = "";
        LEAGUE_GetSlotPlayerName(team, slot, name);
        return name;
    }
    // The width of a text in the node's own font.
    static int width(FELAYOUTSTRUCT *n, const std::string &text) {
        FE_SelectFont(n->font);
        return FE_TextWidth(text.c_str(), 10000);
    }
};

TEST_F(DerbyNames, EveryNameIsWholeWhenItFitsItsBoxAndWithinItOtherwise) {
    constexpr int TEAMS = 30;
    // The league's names, widest first, in the roster rows' font.
    FELAYOUTSTRUCT *first = node("SLOTNAME1");
    ASSERT_NE(first, nullptr);
    struct Name {
        int width, team, slot;
        std::string text;
    };
    std::vector<Name> names;
    for (int team = 0; team < TEAMS; team++)
        for (int slot = 0; slot < LEAGUE_GetRosterCount(team); slot++)
            if (LEAGUE_GetSlotPlayerId(team, slot) >= 0)
                names.push_back(
                    {width(first, fullname(team, slot)), team, slot, fullname(team, slot)});
    std::sort(names.begin(), names.end(),
              [](const Name &a, const Name &b) { return a.width > b.width; });
    ASSERT_GE(names.size(), 8u);
    // The league's widest names are more than half the roster rows' box: a name cut to half
    // the box would show.
    ASSERT_GT(names.front().width, first->w / 2) << names.front().text;

    // Each team's roster rows.
    int shown = 0;
    for (int team = 0; team < TEAMS; team++) {
        FEDERBY_state.team = team;
        FEDERBY_ShowTeamRoster();
        std::set<std::string> whole, wide;
        for (const Name &n : names)
            if (n.team == team) (n.width <= first->w ? whole : wide).insert(n.text);
        for (int r = 1; r <= 11; r++) {
            FELAYOUTSTRUCT *row = node(("SLOTNAME" + std::to_string(r)).c_str());
            ASSERT_NE(row, nullptr);
            const std::string text = row->text ? row->text : row->textBuf;
            if (text.empty()) continue;
            shown++;
            EXPECT_LE(width(row, text), row->w) << "team " << team << " row " << r << ": " << text;
            if (!whole.count(text)) {
                EXPECT_FALSE(wide.empty()) << "team " << team << " row " << r << ": \"" << text
                                           << "\" is cut though every name of the team fits";
            }
        }
    }
    EXPECT_GE(shown, TEAMS * 11);

    // The chosen list with the league's eight widest names.
    FEDERBY_ClearSetup();
    FEDERBY_state.setup.format = 1;
    for (int e = 0; e < 8; e++)
        FEDERBY_AddChosenBatter(names[size_t(e)].team, names[size_t(e)].slot);
    FEDERBY_ShowChosen();
    FELAYOUTSTRUCT *group = node("CHOSENGROUP");
    ASSERT_NE(group, nullptr);
    for (int e = 0; e < 8; e++) {
        FELAYOUTSTRUCT *row =
            FE_FindNode(group->child, ("PICKEDNAME" + std::to_string(e + 1)).c_str());
        ASSERT_NE(row, nullptr);
        const std::string text = row->text ? row->text : row->textBuf;
        const Name &n = names[size_t(e)];
        EXPECT_FALSE(text.empty()) << n.text;
        EXPECT_LE(width(row, text), row->w) << n.text;
        if (width(row, n.text) <= row->w) {
            EXPECT_EQ(text, n.text);
        }
    }
}

} // namespace
