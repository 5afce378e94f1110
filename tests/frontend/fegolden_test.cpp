// The widget kit's test screen drawn through the real passes on the null presenter and
// compared with golden images: the fade's last step, a slide midway, the four faces of a
// button and a grid with fills and outlines. Needs the install tree of the test build.
#include "feinstalled.h"
#include "golden.h"
#include "lib/displaytest.h"

#include "fedraw.h"
#include "fegrid.h"
#include "femenu.h"
#include "fescreen.h"
#include "install.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

class Golden : public FeInstalled {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        if (!openinstall()) GTEST_SKIP() << "no install tree";
        FE_InitMenuInput(&FE_menuInput);
        ASSERT_EQ(FE_LoadLayout("zkittest", "kittest.fel"), 1);
        FE_BeginScreen();
    }
    void TearDown() override {
        FE_EndScreen();
        FE_UnloadLayout();
        FeLayout::TearDown();
    }
    static ::testing::AssertionResult shown(const std::string &name) {
        const displaytest::Frame f = displaytest::lastframe();
        return qvtest::matchesgolden(name, f.pixels.data(), f.width, f.height, f.width * 4);
    }
};

// A screen's fonts are freed with it: the font it selected stops being the current one, so a
// text width asked before the next screen selects its own reads nothing freed.
TEST_F(Golden, UnloadingTheScreenForgetsItsFont) {
    FE_SelectFont(0);
    ASSERT_GT(FE_TextWidth("Kestrels", 8), 0);
    FE_EndScreen();
    FE_UnloadLayout();
    EXPECT_EQ(FE_CurrentFont(), -1);
    EXPECT_EQ(FE_TextWidth("Kestrels", 8), 0);
    ASSERT_EQ(FE_LoadLayout("zkittest", "kittest.fel"), 1);
    FE_BeginScreen();
}

TEST_F(Golden, FadeLastStepAndSlideMidway) {
    FE_BuildDrawList(FE_root);
    FE_OpeningFade();
    EXPECT_TRUE(shown("fe_kit_fade"));
    // Three of the six slide steps, each drawn as a frame.
    FE_firstFrame = 0;
    for (int i = 0; i < 3; i++) {
        FE_SlideStep();
        FE_FrameBody();
    }
    EXPECT_TRUE(shown("fe_kit_slide"));
}

TEST_F(Golden, ButtonFacesAndAGrid) {
    FE_Frame();
    for (int i = 0; i < 4; i++)
        FE_SetButtonState(node(("LEVEL" + std::to_string(i + 1)).c_str()), i);
    FELAYOUTSTRUCT *grid = node("TABLE");
    ASSERT_NE(grid, nullptr);
    for (int r = 0; r < 6; r++)
        for (int c = 0; c < 4; c++)
            FE_GridSetCellText(grid, r, c, (std::to_string(r) + "." + std::to_string(c)).c_str());
    FE_SetUpDataGrids();
    FE_GridAutoSizeColumns(grid);
    FE_GridSetAllTextColours(grid, 0xFFFFFFFFu, 0xFF000000u);
    FE_GridSetCellFill(grid, 2, 2, 0xFFC04000u, 256);
    FE_GridSetRowFill(grid, 4, 0xFF2060A0u, 128);
    FE_GridSetCellOutline(grid, 3, 1, 1);
    FE_Frame();
    FE_Frame();
    EXPECT_TRUE(shown("fe_kit_faces_grid"));
}

} // namespace
