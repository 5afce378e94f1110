// The player statistics screen opened on a club and slot: situations kept from batter to
// batter and reset for a pitcher, the player buttons' wrap, the four pages with both
// hit-chart arrows, and each page against its golden image.
#include "screenfixture.h"

#include "fedraw.h"
#include "fegrid.h"
#include "festatplayer.h"
#include "festatteam.h"
#include "golden.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using savescreens::SaveScreens;

// Fixture for screen 56, with screen 50 as the place to go back to. A test picks the club and slot
// through the globals FE_selTeam and FE_selOther before it starts the screen, then reads
// FESTATPLAYER_record once the screen has closed.
class PlayerStatScreen : public SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked for
        // here before any front-end state is touched.
        if (IsSkipped()) return;
        FE_settings.byte(FE_LEAGUEMODE) = 0;
        FE_screenLoop.returnScreen = 50;
    }
    // The buffer is zeroed and one byte longer than LEAGUE_NAMESIZE, so a name that fills the
    // whole field still ends in a null.
    static std::string nameOf(int team, int slot) {
        char name[LEAGUE_NAMESIZE + 1] = {};
        LEAGUE_GetSlotPlayerName(team, slot, name);
        return name;
    }
    // The slot after `slot` in the left button's direction.
    static int next(int team, int slot) { return (slot + 1) % LEAGUE_GetRosterCount(team); }
    static bool pitcher(int team, int slot) { return LEAGUE_GetSlotPosition(team, slot) == 1; }
};

TEST_F(PlayerStatScreen, SituationsFollowTheKindAndTheButtonsWrap) {
    const int team = 6, count = LEAGUE_GetRosterCount(team);
    ASSERT_GT(count, 2);
    // A batter followed by a batter.
    int slot = -1;
    // Takes the first slot whose follower is a batter too. next() wraps, so the pair may be the
    // last slot and slot 0.
    for (int s = 0; s < count && slot < 0; s++)
        if (!pitcher(team, s) && !pitcher(team, next(team, s))) slot = s;
    ASSERT_GE(slot, 0);
    // Both slot and its follower are batters, so the search starts two on. With slot 4 and the
    // next pitcher at 9, it ends with toPitcher 9 and steps 5, the number of left clicks between
    // them. The bound on steps ends the loop on a roster without a pitcher.
    int toPitcher = next(team, next(team, slot)), steps = 2;
    while (!pitcher(team, toPitcher) && steps < count) toPitcher = next(team, toPitcher), steps++;
    FE_selTeam = team;
    FE_selOther = slot;
    std::string script = "wait node SITUATIONSCROLL\n"
                         "expect text SITUATIONTEXT Overall\n";
    for (int i = 0; i < 7; i++) script += "click SITUATIONSCROLL/SB_RIGHT\n";
    script += "expect text SITUATIONTEXT Runners In Sc. Pos.\n"
              "click PLAYERBUTLEFT\n"
              "expect text PLAYERNAME " + nameOf(team, next(team, slot)) + "\n"
              "expect text SITUATIONTEXT Runners In Sc. Pos.\n";
    // Counts from 1 because the click that showed the second batter was already the first of the
    // steps.
    for (int i = 1; i < steps; i++) script += "click PLAYERBUTLEFT\n";
    script += "expect text PLAYERNAME " + nameOf(team, toPitcher) + "\n"
              "expect text SITUATIONTEXT Overall\n";
    // Round the whole roster back to the pitcher: the last slot wraps to 0.
    for (int i = 0; i < count; i++) script += "click PLAYERBUTLEFT\n";
    // Adding count before taking 1 away keeps the remainder from going negative: from slot 0 of 25
    // the right button leads to 24.
    script += "expect text PLAYERNAME " + nameOf(team, toPitcher) + "\n"
              "click PLAYERBUTRIGHT\n"
              "expect text PLAYERNAME " + nameOf(team, (toPitcher + count - 1) % count) + "\n"
              "click FORWARD\n";
    EXPECT_EQ(run(56, script), 50) << "FORWARD goes back where the screen was opened from";
}

TEST_F(PlayerStatScreen, AFreeAgentShowsTheFreeAgentsLogoAndName) {
    // The free agents go by club number 33, and the logo and name lists are expected to show the
    // frame of the same number.
    FE_selTeam = 33;
    FE_selOther = 0;
    run(56, "wait node SITUATIONSCROLL\n"
            "expect frame TEAMLOGO 33\n"
            "expect frame TEAMNAME 33\n"
            "click FORWARD\n");
    EXPECT_EQ(FESTATPLAYER_record.team, 33);
}

TEST_F(PlayerStatScreen, TheFourPagesAndTheirGoldens) {
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
    char folder[] = "/tmp/qvpstatshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    FE_selTeam = 2;
    FE_selOther = 3;
    std::vector<FEHARNESS_Step> steps;
    std::string error;
    ASSERT_TRUE(FEHARNESS_Parse("wait node SITUATIONSCROLL\n"
                                "idle 5\n"
                                "shot fe_playerstats_stats\n"
                                "click SCOUTINGREPORT\n"
                                "expect text INFOTEXT Scouting Report\n"
                                "idle 5\n"
                                "shot fe_playerstats_scouting\n"
                                "click HITCHART\n"
                                "expect text HCTEXT Overall\n"
                                "click HCLEFT\n"
                                "expect text HCTEXT Overall\n"
                                "click HCRIGHT\n"
                                "expect text HCTEXT Fly Balls\n"
                                "click HCRIGHT\nclick HCRIGHT\nclick HCRIGHT\n"
                                "expect text HCTEXT Home Runs\n"
                                "idle 5\n"
                                "shot fe_playerstats_hitchart\n"
                                "click MATCHUP\n"
                                "expect text INFOTEXT Match Up\n"
                                "idle 5\n"
                                "shot fe_playerstats_matchup\n"
                                "click TEAMSCROLLBAR/SB_RIGHT\n"
                                "expect frame TEAMLOGO 3\n"
                                "click STATSOPTION\n"
                                "expect text INFOTEXT Player Stats\n"
                                "click FORWARD\n",
                                steps, error))
        << error;
    // The steps are started directly with the shots folder. The hook has to be in place before the
    // screen's function is called, since that call comes back only when the screen is left.
    FEHARNESS_Start(steps, &savescreens::testSink, shots);
    FE_frameHook = savescreens::frame;
    FE_screenLoop.running = 56;
    FE_screenTable[56](56);
    FE_frameHook = nullptr;
    // The last step, FORWARD, closes the screen, so it may still be the current one; any earlier
    // position means the script stalled. This is read before FEHARNESS_Stop.
    EXPECT_GE(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size());
    FEHARNESS_Stop();
    EXPECT_EQ(FESTATPLAYER_record.team, 3);
    EXPECT_EQ(FESTATPLAYER_record.slot, 0) << "a new club starts at its first slot";
    for (const char *name : {"fe_playerstats_stats", "fe_playerstats_scouting", "fe_playerstats_hitchart",
                             "fe_playerstats_matchup"}) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4)) << name;
        // Each shot is deleted once compared, because rmdir removes only an empty folder.
        std::remove((shots + "/" + name + ".png").c_str());
    }
    rmdir(folder);
}

// The team statistics screen over the built league, stepped through all thirty clubs: the
// club's name over the name column, and each player's name in it, ends before the first
// statistic's column ("Pos"); a name that fits stands whole.
TEST_F(PlayerStatScreen, TeamStatisticsNamesEndBeforeThePositionColumn) {
    // The grid draws a left-aligned cell's text this many pixels into its cell.
    constexpr int TEXTINSET = 5;
    struct Seen {
        std::set<std::string> clubs;
        std::vector<std::string> faults;
        int cut = 0;
    };
    // Static because the frame hook is a lambda without captures; the reset below it gives a
    // repeated run a fresh start.
    static Seen seen;
    seen = {};
    savescreens::afterFrame = [] {
        FELAYOUTSTRUCT *g = FE_root ? FE_FindNode(FE_root, "DATAGRID1") : nullptr;
        if (!g || !g->grid) return;
        FE_GridFitColumns(g);
        // Left edges of the name column and of the one after it: a grid at 20 with widths 30 and
        // 120 gives names 50 and pos 170.
        const int names = g->x + g->grid->columnRefs[0]->fittedWidth;
        const int pos = names + g->grid->columnRefs[1]->fittedWidth;
        auto check = [&](int row, int font, const std::string &whole) {
            const FE_GridCell *cell = FE_GridCellAt(g, row, 1);
            if (!cell || !cell->text[0]) return;
            FE_SelectFont(font & ~0x4000);
            const int w = FE_TextWidth(cell->text, 10000);
            // With those edges a text 114 wide ends at 169 and passes, while 115 touches 170 and
            // is a fault.
            if (names + TEXTINSET + w >= pos)
                seen.faults.push_back("\"" + std::string(cell->text) + "\" runs into Pos");
            // A whole name counts as fitting with an inset free on both sides, so up to 110 wide
            // in the same example, and must then be shown uncut.
            if (FE_TextWidth(whole.c_str(), 10000) <= pos - names - 2 * TEXTINSET) {
                if (whole != cell->text)
                    seen.faults.push_back("\"" + whole + "\" fits but shows \"" + cell->text + "\"");
            } else if (row == 0) {
                seen.cut++;
            }
        };
        // The page holds the club's whole name; the header shows it as it fits.
        const std::string club = FESTATTEAM_page.clubName;
        // insert reports true only the first time, so each club's header is checked once however
        // many frames it stays up.
        if (!club.empty() && seen.clubs.insert(club).second) check(0, g->headerFont, club);
        for (int r = 1; r <= FESTATTEAM_SHOWNROWS; r++) {
            const FE_GridCell *cell = FE_GridCellAt(g, r, 1);
            // The cell's own text is passed as the whole name, so for players only the overrun
            // into the next column can fail.
            if (cell && cell->text[0]) check(r, g->bodyFont, cell->text);
        }
    };
    std::string script = "wait node DATAGRID1\nidle 2\n";
    // The idle after each click leaves a frame in which the hook sees the new club.
    for (int i = 0; i < 30; i++) script += "click BUTTONDOWN\nidle 1\n";
    script += "click FORWARD\n";
    // Replaces the 50 from SetUp, since here screen 50 is itself the one being left.
    FE_screenLoop.returnScreen = 2;
    run(50, script);
    savescreens::afterFrame = nullptr;
    EXPECT_EQ(seen.clubs.size(), 30u) << "every club's header seen";
    // Without a name too wide for its column, the shortening would go untested and the test would
    // still pass.
    EXPECT_GT(seen.cut, 0) << "no club name needs fitting";
    for (const std::string &f : seen.faults) ADD_FAILURE() << f;
}

} // namespace
