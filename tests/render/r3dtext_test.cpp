// In-game text: name fitting, the text switch, shadows and alignment on the 3D card.
#include "../lib/displaytest.h"
#include "../lib/vortikfixture.h"

#include "drv3d.h"
#include "fe.h"
#include "font.h"
#include "r3dgame.h"
#include "r3dtext.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Stands in for a font's width function: every character is 10 wide, so "Abe Lomax" measures 90
// and the table can be worked by hand.
int tenperchar(const char *s) { return 10 * int(std::strlen(s)); }

TEST(FitName, Table) {
    // A width must be below max, not equal to it. "Abe Lomax" is 90, so at 90 it shrinks to "A.
    // Lomax" (80), at 80 to "Lomax" (50), and at 40 even that is cut to three letters (30). With
    // noInitial set the surname comes alone, although the full name would fit.
    struct Case {
        const char *name;
        int max; // fits below this
        int noInitial;
        const char *out;
    } cases[] = {
        {"Abe Lomax", 100, 0, "Abe Lomax"},
        {"Abe Lomax", 100, 1, "Lomax"},
        {"Abe Lomax", 90, 0, "A. Lomax"},
        {"Abe Lomax", 80, 0, "Lomax"},
        {"Abe Lomax", 40, 0, "Lom"},
        {"Abe Lomax  ", 60, 0, "Lomax"}, // trailing spaces are passed over, then cut
        // The suffix JR stays with the surname, in any case.
        {"Abe Lomax Jr", 120, 0, "A. Lomax Jr"},
        {"Abe Lomax jr", 90, 0, "Lomax jr"},
        {"Abe Lomax jr", 80, 0, "Lomax"}, // "Lomax jr" does not fit; the suffix goes
        {"Abe Lomax JR.", 90, 0, "Lomax"},
        {"Abe Van Lomax", 90, 0, "A. Lomax"},
        {"Lomaxington", 60, 0, "Lomax"},
        {"Lomax", 10, 0, ""},
        {"", 10, 0, ""},
    };
    for (const Case &c : cases) {
        char out[64];
        // Filled with a visible character, so a result without its terminating zero fails the
        // comparison.
        std::memset(out, '#', sizeof out);
        R3D_FitName(out, c.name, tenperchar, c.max, c.noInitial);
        EXPECT_STREQ(out, c.out) << c.name << " " << c.max;
    }
}

class CardText : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_TRUE(mock.loaded());
        // Set before DRV3D_OpenDriver, so that the mock is the driver it opens.
        setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
        FE_settings.byte(FE_USE3DCARD) = 1;
        ASSERT_EQ(DRV3D_OpenDriver(), 1);
        DRV3D_InitDisplay();
        initfontdraw();
        ASSERT_EQ(setfont(systemfont()), 1);
        ASSERT_EQ(DRV3D_BuildFont(), 1);
        R3D_ResetLayerFlags();
        // Without this a colour left by an earlier test could equal the first one set here, and an
        // unchanged colour is not applied again.
        R3D_ForgetTextColours();
        // Drops the calls made by the set-up, so the tests see only their own.
        mock.clearlog();
    }
    void TearDown() override {
        R3D_ResetLayerFlags();
        DRV3D_CloseDriver();
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        killtimer();
        displaytest::finish();
    }
    // The x of each quad's first corner in the log.
    std::vector<float> quadxs() {
        std::vector<float> xs;
        const std::string log = mock.log();
        // The search text is 10 characters long, so the number starts at at + 10, and stof stops
        // at the first character that cannot belong to it.
        for (size_t at = log.find("drawquad ("); at != std::string::npos;
             at = log.find("drawquad (", at + 1))
            xs.push_back(std::stof(log.substr(at + 10)));
        return xs;
    }
    vortiktest::Mock mock;
};

TEST_F(CardText, TheSwitchGatesEverythingButPutText) {
    R3D_layerFlags.text = 0;
    R3D_DrawText("A", 10, 10);
    R3D_DrawTextCentred("A", 10, 10);
    R3D_DrawShadowTextRight("A", 10, 10);
    R3D_DrawShadowTextCentredHigh("A", 10, 10);
    EXPECT_EQ(mock.log(), "");
    R3D_PutText("A", 10, 10);
    EXPECT_EQ(quadxs().size(), 1u);
}

TEST_F(CardText, ShadowsOnlyAboveOneAndDrawnFirst) {
    const float x0 = float(10 + textstate.xorigin);
    R3D_DrawShadowText("A", 10, 10);
    ASSERT_EQ(quadxs().size(), 1u);
    mock.clearlog();
    R3D_layerFlags.text = 2;
    R3D_DrawShadowText("A", 10, 10);
    const std::vector<float> xs = quadxs();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs[1] - xs[0], -2.0f); // the shadow 2 pixels right of the text, first
    EXPECT_GE(xs[1], x0);
}

TEST_F(CardText, AlignmentAndColours) {
    const int w = R3D_TextWidth("AB");
    R3D_DrawText("AB", 100, 50);
    // The left edge is measured, not computed, and the other alignments are checked against it.
    const float left = quadxs()[0];
    mock.clearlog();
    R3D_DrawTextRight("AB", 100, 50);
    EXPECT_FLOAT_EQ(quadxs()[0], left - float(w));
    mock.clearlog();
    R3D_DrawTextCentredHigh("AB", 100, 50);
    // The halving is done in integers: a width of 15 shifts the text by 7, not 7.5.
    EXPECT_FLOAT_EQ(quadxs()[0], left - float(w / 2));
    EXPECT_NE(mock.log().find(std::to_string(50 - 5 + textstate.yorigin)), std::string::npos);

    // The first colour applies; an unchanged pair does not, and keeps the stored shadow.
    R3D_SetTextColours(0xff112233, 0xff445566, 0xff000000);
    mock.clearlog();
    R3D_DrawText("A", 0, 0);
    EXPECT_NE(mock.log().find("#ff112233"), std::string::npos);
    R3D_SetTextColour(0xff778899, 0xff000000);
    mock.clearlog();
    R3D_DrawText("A", 0, 0);
    EXPECT_NE(mock.log().find("#ff778899"), std::string::npos);
}

} // namespace

// The quality settings' per-frame effect.
#include "r3dquality.h"

namespace {

TEST(Quality, SettingsToLayers) {
    struct Case {
        // Shadow qualities 0 and 1 share mode 1 and differ in scale, 2 gives mode 0, and 3 and 9
        // give -1. Player values 7 and 0xffffffff get the distances of 2, so the setting must not
        // be taken for a negative number.
        uint32_t player, shadows, field;
        int32_t lod[3], mode, scale;
    } cases[] = {
        {0, 0, 0, {20, 40, 110}, 1, 2880},
        {1, 1, 1, {10, 25, 80}, 1, 960},
        {2, 2, 0, {1, 20, 50}, 0, -7},
        {7, 3, 1, {1, 20, 50}, -1, -7},
        {0xffffffffu, 9, 0, {1, 20, 50}, -1, -7},
    };
    const int rendererBefore = R3D_renderer;
    for (int renderer : {0, 1}) {
        R3D_renderer = renderer;
        for (const Case &c : cases) {
            FE_settings.setword(FE_PLAYERQUALITY, c.player);
            FE_settings.setword(FE_SHADOWQUALITY, c.shadows);
            FE_settings.setword(FE_FIELDQUALITY, c.field);
            // The layer flag starts at 0 to show that the call sets it, even where the mode is -1.
            R3D_layerFlags.shadows = 0;
            R3D_shadowScale = -7;
            R3D_reuseStill = 0;
            R3D_ApplyQualitySettings();
            for (int i = 0; i < 3; i++) EXPECT_EQ(R3D_lodDistances[i], c.lod[i]) << c.player;
            EXPECT_EQ(R3D_shadowMode, c.mode) << c.shadows;
            EXPECT_EQ(R3D_shadowScale, c.scale) << c.shadows; // -7: not touched
            EXPECT_EQ(R3D_fieldDetail, int32_t(c.field));
            EXPECT_EQ(R3D_layerFlags.shadows, 1);
            EXPECT_EQ(R3D_reuseStill, renderer == 0 ? 1 : 0);
        }
    }
    // The renderer is global and would otherwise carry over into later tests.
    R3D_renderer = rendererBefore;
}

} // namespace
