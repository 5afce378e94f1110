// The main menu's league reset for a new mode: the default rosters, no created players, no
// user managers, no season statistics, and none of the last league's draft, carried ratings
// or career.
#include "league/leaguefixture.h"

#include "fe.h"
#include "femainmenu.h"

namespace {

class MainMenu : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
    }
};

TEST_F(MainMenu, TheLeagueResetClearsTheLastLeaguesPlayersManagersDraftRatingsAndCareer) {
    const int flags[] = {FE_DRAFTED, FE_DRAFTORDERSET, FE_CARRIEDRATINGS, FE_CAREERMODE};
    for (int at : flags) FE_settings.byte(at) = 1;
    FE_settings.byte(FE_INNINGS) = 3;
    std::strcpy(LEAGUE_db->createdName(0), "MADE UP");
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 0), 1000);
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 24), 0);
    for (int team : {0, 14, 15, 29, 30}) std::strcpy(LEAGUE_GetManagerName(team), "SKIPPER");
    LEAGUE_db->batting(7).totals.setword(0, 5);
    FEMENU_ResetLeagueSetup();
    for (int at : flags) EXPECT_EQ(FE_settings.byte(at), 0) << at;
    EXPECT_EQ(FE_settings.byte(FE_INNINGS), 3) << "the game's own options stay";
    EXPECT_EQ(LEAGUE_db->createdName(0)[0], 0);
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 0)), -1);
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 24)), -1)
        << "the created-player list shows the slot free";
    for (int team : {0, 14, 15, 29}) EXPECT_EQ(LEAGUE_GetManagerName(team)[0], 0) << team;
    EXPECT_STREQ(LEAGUE_GetManagerName(30), "SKIPPER") << "only the league teams' managers go";
    EXPECT_EQ(LEAGUE_db->batting(7).totals.word(0), 0u);
}

} // namespace
