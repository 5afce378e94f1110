// The heads-up display through the real 3D driver at 640 x 480, from the fixture game state
// (the bottom of the 11th, 3-2 with two out, runners on first and third driven by layouts 0
// and 3, a 12 mph wind): goldens of the score bug, count box, field map, batter plate and
// the overlays, and pixel checks that do not lean on the goldens.
#include "scenefixture.h"

#include "ddx.h"
#include "drv3d.h"
#include "r3dframe.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "golden.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "install.h"
#include "scene.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HudShot : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
        HUD_SetupForResolution(640, 480);
    }
    void TearDown() override {
        if (opened) {
            HUD_FreeResources();
            GAME_block = {};
        }
        SceneFixture::TearDown();
    }
    std::vector<uint32_t> draw(int panel) {
        std::string error;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(SCENE_DrawHud(panel, pixels, w, h, error)) << error;
        return pixels;
    }
    uint32_t at(const std::vector<uint32_t> &p, int x, int y) const {
        return p[size_t(y * w + x)] & 0xffffff;
    }
    int w = 0, h = 0;
};

TEST_F(HudShot, PanelsAndOverlaysMatchTheirGoldens) {
    for (int n = 0; n < SCENE_HUDPANELS; n++) {
        const std::vector<uint32_t> pixels = draw(n);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        EXPECT_TRUE(qvtest::matchesgolden(std::string("hud_") + SCENE_hudPanels[n], pixels.data(),
                                          w, h, w * 4))
            << SCENE_hudPanels[n];
    }
}

TEST_F(HudShot, ScoreBugBoxAndCountBoxSide) {
    const int L = HUD_LineBox(); // 24 on the 3D card at 640 x 480
    EXPECT_EQ(L, 24);
    const int W = HUD_TextWidth(" Bottom 20th ");
    std::vector<uint32_t> p = draw(0);
    // The blue box with a black border two pixels wide inside (10, 10, W, 3L).
    EXPECT_EQ(at(p, 10, 40), 0x000000u);
    EXPECT_EQ(at(p, 11, 40), 0x000000u);
    EXPECT_EQ(at(p, 12, 10 + L + 2), 0x2124D6u);
    EXPECT_EQ(at(p, 10 + W - 1, 40), 0x000000u);
    EXPECT_EQ(at(p, 10 + W - 3, 10 + 3 * L - 3), 0x2124D6u);
    EXPECT_EQ(at(p, 40, 10 + 3 * L - 1), 0x000000u);
    const uint32_t backdrop = at(p, 320, 240);
    EXPECT_EQ(at(p, 9, 40), backdrop);
    EXPECT_EQ(at(p, 10 + W, 40), backdrop);
    // The count box sits at the right with side byte 0 and at the left with 1.
    p = draw(1);
    EXPECT_NE(at(p, 640 - 20 - 50, 20), backdrop);
    EXPECT_EQ(at(p, 70, 20), backdrop);
    GAME_state[HUD_GS_SCOREBUGSIDE] = 1;
    std::string error;
    std::vector<uint32_t> q;
    R3D_BeginFrame();
    DRV3D_FillRect(0, 0, 640, 480, 0xff4a6a4a);
    HUD_DrawCountBox();
    HUD_DrawScoreBug();
    R3D_EndFrame();
    ASSERT_TRUE(ddx_lastframe(q, &w, &h));
    EXPECT_NE(at(q, 70, 20), at(q, 320, 240));
    // With side byte 1 the score bug's right edge is 10 pixels from the screen's.
    EXPECT_EQ(at(q, 640 - 10 - 1, 40), 0x000000u);
    EXPECT_EQ(at(q, 640 - 10, 40), at(q, 320, 240));
}

} // namespace
