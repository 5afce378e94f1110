// The day's other games under the score bug of a season game: one game at a time by the game
// clock, visitors first, nothing outside a season game or with an empty list.
#include "hudfixture.h"

#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "golden.h"
#include "hudother.h"
#include "hudpanels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class OtherGames : public hudtest::HudDrawFixture {
  protected:
    void SetUp() override {
        HudDrawFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        FE_settings.byte(FE_GAMEMODE) = 1;
        // The bottom of the 3rd between CPH (0, home) and VMB (1); two other games are over.
        GAME_state[GAME_HOMETEAM] = 0;
        GAME_state[GAME_HOMETEAM + 1] = 1;
        GAME_state[GAME_INNING] = 3;
        GAME_state[GAME_BATTINGSIDE] = 0;
        GAME_state[HUD_GS_INFOBOX] = 1;
        GAME_score[0] = 2;
        GAME_score[4] = 1;
        const uint8_t list[] = {4, 9, 5, 2, 20, 27, 0, 11, HUD_OTHERGAMESEND};
        std::memcpy(HUD_otherGames, list, sizeof list);
        GAME_tickClock.store(0);
    }
    void TearDown() override {
        FE_settings.byte(FE_GAMEMODE) = 0;
        HUD_otherGames[0] = HUD_OTHERGAMESEND;
        GAME_tickClock.store(0);
        HudDrawFixture::TearDown();
    }
    // The two texts of a result: the visitors with their runs, then the home team.
    std::vector<std::string> result(int home, int visitors, int homeRuns, int visitorRuns) {
        return {std::string(HUD_TeamAbbreviation(visitors)) + " " + std::to_string(visitorRuns),
                std::string(HUD_TeamAbbreviation(home)) + " " + std::to_string(homeRuns)};
    }
};

TEST_F(OtherGames, EachGameInTurnUnderTheScoreBug) {
    EXPECT_EQ(HUD_OtherGameCount(), 2);
    const std::vector<std::string> first = result(4, 9, 5, 2), second = result(20, 27, 0, 11);
    const struct {
        int32_t clock;
        const std::vector<std::string> &shown;
    } turns[] = {{0, first},
                 {HUD_OTHERGAMETICKS - 1, first},
                 {HUD_OTHERGAMETICKS, second},
                 {2 * HUD_OTHERGAMETICKS, first}};
    for (const auto &t : turns) {
        clear();
        log.clear();
        GAME_tickClock.store(t.clock);
        HUD_DrawScoreBug();
        HUD_DrawOtherGames();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()), t.shown) << t.clock;
    }
    // The strip sits right under the score bug, inside the left margin.
    const int strip = 10 + 3 * HUD_LineBox() + HUD_LineBox() / 2;
    EXPECT_NE(pixel(12, strip), 7u);
    GAME_tickClock.store(0);
    clear();
    HUD_DrawScoreBug();
    HUD_DrawOtherGames();
    EXPECT_TRUE(qvtest::matchesgolden("hud640_othergames", rgb().data(), 640, 480, 640 * 4));
}

TEST_F(OtherGames, NothingOutsideASeasonGameOrWithoutGames) {
    const auto drawn = [&] {
        clear();
        log.clear();
        HUD_DrawOtherGames();
        return !log.empty() || pixel(12, 10 + 3 * HUD_LineBox() + 4) != 7u;
    };
    EXPECT_TRUE(drawn());
    FE_settings.byte(FE_GAMEMODE) = 0; // an exhibition game after a season's
    EXPECT_FALSE(drawn());
    FE_settings.byte(FE_GAMEMODE) = 1;
    GAME_state[HUD_GS_INFOBOX] = 0; // the score bug is away too
    EXPECT_FALSE(drawn());
    GAME_state[HUD_GS_INFOBOX] = 1;
    HUD_otherGames[0] = HUD_OTHERGAMESEND;
    EXPECT_EQ(HUD_OtherGameCount(), 0);
    EXPECT_FALSE(drawn());
    // A full list of ten is read without its end byte's help.
    for (int i = 0; i < 4 * HUD_OTHERGAMES; i++) HUD_otherGames[i] = uint8_t(i % 4 < 2 ? i / 4 : 3);
    EXPECT_EQ(HUD_OtherGameCount(), HUD_OTHERGAMES);
}

} // namespace
