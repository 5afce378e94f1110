// The awards screen walked by the harness over the built layouts and league: FORWARD on a
// season's awards keeps this season's ratings for the next one in a career only.
#include "feawards.h"
#include "feseason.h"
#include "league.h"
#include "screenfixture.h"

namespace {

int testrating(int team, int slot) { return 40 + (team + slot) % 30; }

class AwardScreen : public savescreens::SaveScreens {
  protected:
    void TearDown() override {
        LEAGUE_seasonRating = nullptr;
        FE_settings.byte(FE_CAREERMODE) = 0;
        SaveScreens::TearDown();
    }
};

TEST_F(AwardScreen, ForwardCarriesTheSeasonsRatingsInACareerOnly) {
    for (const int career : {0, 1}) {
        SCOPED_TRACE(career);
        LEAGUE_ResetRosters();
        LEAGUE_seasonRating = testrating;
        FE_settings.byte(FE_CAREERMODE) = uint8_t(career);
        FE_settings.byte(FE_CARRIEDRATINGS) = 0;
        for (int slot = 0; slot < 3; slot++) LEAGUE_SetCachedRating(4, slot, 7);
        FE_SetFlow(15, 0);
        EXPECT_EQ(run(52, "idle 2\nclick FORWARD\n"), 37) << "back to the hub";
        EXPECT_EQ(FE_settings.byte(FE_CARRIEDRATINGS), career);
        for (int slot = 0; slot < 3; slot++)
            EXPECT_EQ(LEAGUE_GetCachedRating(4, slot), career ? testrating(4, slot) : 7) << slot;
    }
}

} // namespace
