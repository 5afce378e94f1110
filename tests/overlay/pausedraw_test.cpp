// The pause menu drawn in software at 800 x 600 with the built fonts: the main page with
// its line score, matchup and wind panels, the help view, the options, difficulty,
// controller and quit pages, and the replay panel with both legends, against their goldens.
#include "hudfixture.h"

#include "camera.h"
#include "controller.h"
#include "fe.h"
#include "gameloop.h"
#include "golden.h"
#include "hudpanels.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "replay.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PauseDraw : public hudtest::HudDrawFixture {
  protected:
    void prepareblock() override {
        std::strcpy(GAME_block.names[0][3], "Ivo Gaskdale");
        std::strcpy(GAME_block.names[1][1], "Teodor Brannwick");
        GAME_block.batter = 3;
        GAME_actors[3].teamBits = 3 | GAME_TB_ONFIELD;
        GAME_block.pitcher = 11;
        GAME_actors[11].teamBits = GAME_TB_SIDE | 1 | GAME_TB_ONFIELD;
        GAME_state[GAME_INNING] = 4;
        GAME_state[GAME_RUNPHASE] = 4;
        GAME_state[GAME_PITCHKIND] = 13;
        for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = CONTROLLER_SIDENONE;
        GAME_state[GAME_CONTROLLERSIDES] = 0;
        GAME_state[GAME_CONTROLLERSIDES + 1] = 1;
    }
    void SetUp() override {
        HudDrawFixture::SetUp();
        if (HasFatalFailure()) return;
        resize(800, 600);
        PAUSE_InitMenu();
    }
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        GAME_state[GAME_REPLAYPLAYING] = 0;
        REPLAY_current = nullptr;
        GAME_linkGame = 0;
        for (uint32_t &a : CONTROLLER_linkActive) a = 0;
        HudDrawFixture::TearDown();
    }
    static void openon(PAUSE_MenuPage *page) {
        PAUSE_CloseMenu();
        PAUSE_OpenMenu(0);
        if (page) PAUSE_PushPage(page);
        PAUSE_menu.firstFrame = 0;
        PAUSE_menu.pointerX = 700;
        PAUSE_menu.pointerY = 60;
    }
    bool golden(const char *name, void (*draw)()) {
        clear();
        draw();
        return qvtest::matchesgolden(name, rgb().data(), 800, 600, 800 * 4);
    }
    REPLAY_Buffer buffer{};
};

// Before a half inning has set its first batter (at the game's start no batter is recorded
// yet; at a change of sides the last batter of the half before still is), the main page's
// matchup panel shows the batting side's batter due up, as it does once he is set.
TEST_F(PauseDraw, TheMatchupShowsTheBatterDueUpBeforeTheHalfInningSetsHim) {
    openon(nullptr);
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_block.battingTeam = 0;
    GAME_block.fieldingTeam = 10;
    GAME_block.battingOrder[0][GAME_state[GAME_ORDERINDEX] % 9] = 3; // the batter's lineup slot
    auto draw = [&](int32_t batter) {
        GAME_block.batter = batter;
        HUD_matchupPhase = 0;
        clear();
        PAUSE_DrawPage();
        return rgb();
    };
    const auto due = draw(3);
    std::strcpy(GAME_block.names[0][3], "");
    const auto unnamed = draw(3);
    ASSERT_TRUE(due != unnamed) << "the batter's name is drawn";
    std::strcpy(GAME_block.names[0][3], "Ivo Gaskdale");
    EXPECT_TRUE(draw(GAME_NONE) == due) << "no batter recorded yet";
    EXPECT_TRUE(draw(11) == due) << "the half before's last batter, of the fielding side, recorded";
}

TEST_F(PauseDraw, PagesMatchTheirGoldensAt800x600) {
    struct Case {
        const char *name;
        PAUSE_MenuPage *page;
        bool help;
    };
    const Case cases[] = {
        {"pause800_main", nullptr, false},
        {"pause800_help", nullptr, true},
        {"pause800_options", &PAUSE_optionsPage, false},
        {"pause800_difficulty", &PAUSE_difficultyPage, false},
        {"pause800_quit", &PAUSE_quitPage, false},
    };
    for (const Case &c : cases) {
        openon(c.page);
        if (c.help) PAUSE_ToggleHelp();
        EXPECT_TRUE(golden(c.name, PAUSE_DrawMenu)) << c.name;
    }
    // The keyboard on the home side, a pad of layout 3 on the visitors', one of layout 2 on
    // neither (the link game's record of active slots stands in for the devices).
    GAME_linkGame = 1;
    CONTROLLER_linkActive[0] = CONTROLLER_linkActive[1] = CONTROLLER_linkActive[2] = 1;
    CONTROLLER_slots[1].deviceClass = 2;
    CONTROLLER_slots[1].indexLayout = 3 << 4;
    CONTROLLER_slots[2].deviceClass = 1;
    CONTROLLER_slots[2].indexLayout = 2 << 4;
    openon(&PAUSE_controllersPage);
    PAUSE_ControllersFrame(1);
    EXPECT_TRUE(golden("pause800_controllers", PAUSE_DrawMenu));
}

TEST_F(PauseDraw, ReplayPanelWithBothLegendsMatchesItsGoldensAt800x600) {
    buffer.frameCount = 40;
    buffer.frameIndex = 10;
    REPLAY_current = &buffer;
    GAME_state[GAME_REPLAYPLAYING] = 1;
    PAUSE_menu.instantReplay = 1;
    PAUSE_ToggleHelp();
    for (const int camera : {2, 7}) {
        for (int k = 0; k < 16 && CAMERA_GetReplayCamera() != camera; k++) CAMERA_CycleReplayCamera(1);
        ASSERT_EQ(CAMERA_GetReplayCamera(), camera);
        log.clear();
        EXPECT_TRUE(golden(camera == 7 ? "replay800_manual" : "replay800_legend", HUD_DrawFrame)) << camera;
        // The manual camera's legend has its fifteen rows, the other eight.
        EXPECT_EQ(logged("Move/Rotate Slowly"), camera == 7) << camera;
        EXPECT_TRUE(logged("Toggle Help"));
        EXPECT_TRUE(logged(camera == 7 ? "Manual Cam" : "Box Seat Cam"));
    }
}

} // namespace
