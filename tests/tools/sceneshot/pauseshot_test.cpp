// The pause menu through the real 3D driver at 640 x 480 over the HUD's fixture game state:
// goldens of its pages, the roster page's lists and notice, the replay save pages, the chat
// page and the replay panel with its legends; and the replay panel's buttons clicked at the
// centres of the rectangles the drawing wrote.
#include "scenefixture.h"
#include "../../overlay/rosterfixture.h"

#include "ddx.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "golden.h"
#include "hud.h"
#include "hudstyle.h"
#include "install.h"
#include "mem.h"
#include "camera.h"
#include "controller.h"
#include "pause.h"
#include "pausechat.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "pausereplay.h"
#include "r3dframe.h"
#include "replay.h"
#include "save.h"
#include "scene.h"
#include "submenu.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PauseShot : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
        HUD_SetupForResolution(640, 480);
        // The game's own text measures read its font from the data folder, the program's
        // folder while it plays.
        fs::current_path(INSTALL_paths.path[INSTALL_DATA]);
        SCENE_HudFixture();
        GAME_state[GAME_RUNPHASE] = 4; // between plays, no pitch chosen
        GAME_state[GAME_PITCHKIND] = 13;
        PAUSE_InitMenu();
        std::memset(&buffer, 0, sizeof buffer);
    }
    void TearDown() override {
        if (opened) {
            PAUSE_ClearPages();
            PAUSE_menu = PAUSE_MenuState{};
            GAME_state[GAME_REPLAYPLAYING] = 0;
            REPLAY_current = nullptr;
            HUD_FreeResources();
            GAME_block = {};
        }
        SceneFixture::TearDown();
    }
    // One frame on the plain backdrop with what `draw` puts over it, read back.
    std::vector<uint32_t> frame(const std::function<void()> &draw) {
        R3D_BeginFrame();
        DRV3D_FillRect(0, 0, 640, 480, 0xff4a6a4a);
        draw();
        R3D_EndFrame();
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(ddx_lastframe(pixels, &w, &h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        return pixels;
    }
    bool golden(const char *name, const std::function<void()> &draw) {
        const std::vector<uint32_t> p = frame(draw);
        return qvtest::matchesgolden(name, p.data(), w, h, w * 4);
    }
    // The menu open on the main page with `page` over it (none: the main page), its
    // highlight drawn.
    static void openon(PAUSE_MenuPage *page) {
        PAUSE_CloseMenu();
        PAUSE_OpenMenu(0);
        if (page) PAUSE_PushPage(page);
        PAUSE_menu.firstFrame = 0;
        PAUSE_menu.pointerX = 600;
        PAUSE_menu.pointerY = 40;
    }
    // A replay of 40 images being played back, 10 stepped back from the newest.
    void playback(int camera) {
        buffer.frameCount = 40;
        buffer.frameIndex = 10;
        REPLAY_current = &buffer;
        GAME_state[GAME_REPLAYPLAYING] = 1;
        PAUSE_menu.instantReplay = 1;
        PAUSE_ResetReplayPanel();
        for (int k = 0; k < 16 && CAMERA_GetReplayCamera() != camera; k++)
            CAMERA_CycleReplayCamera(1);
        ASSERT_EQ(CAMERA_GetReplayCamera(), camera);
        PAUSE_menu.pointerX = 500;
        PAUSE_menu.pointerY = 100;
    }
    REPLAY_Buffer buffer{};
    int w = 0, h = 0;
};

TEST_F(PauseShot, MenuPagesMatchTheirGoldens) {
    struct Case {
        const char *name;
        PAUSE_MenuPage *page;
        bool help;
    };
    const Case cases[] = {
        {"pause_main", nullptr, false},
        {"pause_help", nullptr, true},
        {"pause_options", &PAUSE_optionsPage, false},
        {"pause_difficulty", &PAUSE_difficultyPage, false},
        {"pause_quit", &PAUSE_quitPage, false},
    };
    for (const Case &c : cases) {
        openon(c.page);
        if (c.help) PAUSE_ToggleHelp();
        EXPECT_TRUE(golden(c.name, PAUSE_DrawMenu)) << c.name;
    }
}

TEST_F(PauseShot, ControllerPageWithTheKeyboardAndTwoPads) {
    // The keyboard bats for the home side, a pad of layout 3 fields for the visitors and
    // one of layout 2 is on no side.
    GAME_linkGame = 1; // the link game's record of active slots stands in for the devices
    CONTROLLER_linkActive[0] = CONTROLLER_linkActive[1] = CONTROLLER_linkActive[2] = 1;
    CONTROLLER_slots[1].deviceClass = 2;
    CONTROLLER_slots[1].indexLayout = 3 << 4;
    CONTROLLER_slots[2].deviceClass = 1;
    CONTROLLER_slots[2].indexLayout = 2 << 4;
    openon(&PAUSE_controllersPage);
    PAUSE_ControllersFrame(1);
    const bool same = golden("pause_controllers", PAUSE_DrawMenu);
    GAME_linkGame = 0;
    CONTROLLER_linkActive[0] = CONTROLLER_linkActive[1] = CONTROLLER_linkActive[2] = 0;
    EXPECT_TRUE(same);
}

TEST_F(PauseShot, RosterListsAndNoticeMatchTheirGoldens) {
    rostertest::fillrosters();
    FE_settings.byte(FE_DHRULE) = 0;
    struct Case {
        const char *name;
        void (*set)();
    };
    const Case cases[] = {
        {"roster640_lineup", [] {}},
        {"roster640_swap",
         [] {
             SUBMENU_state.list = SUBMENU_SWAP;
             SUBMENU_state.selected = 0;
             SUBMENU_state.cursor = 2;
         }},
        {"roster640_substitute",
         [] {
             SUBMENU_state.list = SUBMENU_SUBSTITUTE;
             SUBMENU_state.selected = 1;
             SUBMENU_state.cursor = 2;
             SUBMENU_state.firstColumn = 43;
         }},
        {"roster640_full",
         [] {
             SUBMENU_state.list = SUBMENU_ROSTER;
             SUBMENU_state.cursor = 7;
         }},
        {"roster640_notice", [] { SUBMENU_state.notice = SUBMENU_NOPITCHERS; }},
    };
    for (const Case &c : cases) {
        SUBMENU_Open(1);
        SUBMENU_state.notice = SUBMENU_NONOTICE;
        c.set();
        EXPECT_TRUE(golden(c.name, SUBMENU_Draw)) << c.name;
    }
}

TEST_F(PauseShot, ReplaySavePagesAndChatPageMatchTheirGoldens) {
    // Slot 2 holds "Old Clip"; the list's second row is current; then the editing page of
    // slot 3 with "New" typed and the cursor after it.
    std::memset(PAUSE_replayDirectory, 0, sizeof PAUSE_replayDirectory);
    std::strcpy(PAUSE_replayDirectory + SAVE_NAMEBYTES, "Old Clip");
    PAUSE_replayOffset = 0;
    PAUSE_RefreshReplayRows();
    openon(&PAUSE_replaySavePage);
    PAUSE_replaySavePage.currentItem = 2;
    std::strcpy(PAUSE_replayTitle, "REPLAY SAVE ( 2 )");
    EXPECT_TRUE(golden("replay640_list", PAUSE_DrawMenu));
    PAUSE_PushPage(&PAUSE_replayEditPage);
    PAUSE_replayEditPage.currentItem = 3;
    std::strcpy(PAUSE_replayRows[2], "New_");
    EXPECT_TRUE(golden("replay640_edit", PAUSE_DrawMenu));

    // The chat page: a line sent, one received, and one being typed.
    PAUSE_chat = PAUSE_ChatState{};
    std::strcpy(PAUSE_chat.history[0], "hello there");
    PAUSE_chat.tags[0] = PAUSE_CHATLOCAL;
    std::strcpy(PAUSE_chat.history[1], "hi, ready when you are");
    PAUSE_chat.tags[1] = PAUSE_CHATREMOTE;
    PAUSE_chat.write = 2;
    std::strcpy(PAUSE_chat.typed, "one more");
    openon(&PAUSE_chatPage);
    EXPECT_TRUE(golden("chat640_page", PAUSE_DrawMenu));
}

TEST_F(PauseShot, ReplayPanelWithItsLegendsMatchesItsGoldens) {
    struct Case {
        const char *name;
        int camera;
        bool help;
    };
    const Case cases[] = {{"replay640_panel", 2, false},
                          {"replay640_panel_legend", 2, true},
                          {"replay640_panel_manual", 7, true}};
    for (const Case &c : cases) {
        playback(c.camera);
        if (PAUSE_IsHelpShown() != int(c.help)) PAUSE_ToggleHelp();
        PAUSE_replayPanel.buttons[1].state = PAUSE_PANELPRESSED; // playing
        EXPECT_TRUE(golden(c.name, [] {
            HUD_DrawFrame();
            PAUSE_DrawMenu();
        })) << c.name;
    }
    if (PAUSE_IsHelpShown()) PAUSE_ToggleHelp();
}

TEST_F(PauseShot, ReplayPanelButtonsDrawnWhereThePointerFindsThem) {
    playback(2);
    std::vector<uint32_t> p = frame(HUD_DrawFrame);
    const PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    // Eleven buttons of the pictures' size, inside the panel and apart from each other.
    for (int b = 0; b < 11; b++) {
        const PAUSE_PanelButton &r = P.buttons[b];
        EXPECT_EQ(r.width, 24) << b;
        EXPECT_EQ(r.height, 24) << b;
        EXPECT_GE(r.x, P.x) << b;
        EXPECT_LE(r.x + r.width, P.x + P.width) << b;
        EXPECT_GE(r.y, P.y) << b;
        EXPECT_LE(r.y + r.height, P.y + P.height) << b;
        for (int o = 0; o < b; o++) {
            const PAUSE_PanelButton &q = P.buttons[o];
            EXPECT_FALSE(r.x < q.x + q.width && q.x < r.x + r.width && r.y < q.y + q.height &&
                         q.y < r.y + r.height)
                << b << " overlaps " << o;
        }
        // Not the backdrop at the centre: a picture is there.
        EXPECT_NE(p[size_t((r.y + 12) * w + r.x + 12)] & 0xffffff, 0x4a6a4au) << b;
    }
    EXPECT_EQ(P.buttons[11].state, PAUSE_PANELABSENT);
    EXPECT_LE(P.y + P.height, 480);
    // The panel body: black edge, dark blue inside.
    EXPECT_EQ(p[size_t(P.y * w + P.x + 40)] & 0xffffff, 0x000000u);
    EXPECT_EQ(p[size_t((P.y + 3) * w + P.x + 3)] & 0xffffff, 0x0000ADu); // 0xFF0000AA at 16 bits
    // The knob stands a quarter of the track from its right end, 10 of 40 images back.
    const int right = P.buttons[8].x, left = P.buttons[6].x; // the help button ends the row
    EXPECT_EQ(P.buttons[9].x, right - (right - left) / 4);

    // A click at each button's centre, the replay stopped: what the player is handed.
    struct Case {
        int button, bits, command;
    };
    const Case cases[] = {{0, 0, -1},    {1, 0x800, 1},  {2, 0, 2},  {3, 0x40, -1},
                          {4, 0x10, -1}, {5, 0, 5},      {6, 0, 6},  {7, 0, 7},
                          {8, 0x20, -1}, {9, 0x100, -1}, {10, 0, 10}};
    for (const Case &c : cases) {
        const PAUSE_PanelButton &r = P.buttons[c.button];
        // A click acts where it was pressed.
        PAUSE_menu.pointerX = PAUSE_menu.clickX = r.x + r.width / 2;
        PAUSE_menu.pointerY = PAUSE_menu.clickY = r.y + r.height / 2;
        PAUSE_menu.leftClick = 1;
        PAUSE_ReplayPanelPointer();
        EXPECT_EQ(P.clicked, c.button);
        int command = 99;
        EXPECT_EQ(PAUSE_ReplayPanelInput(&command), c.bits) << c.button;
        EXPECT_EQ(command, c.command) << c.button;
    }
    PAUSE_menu.leftClick = 0;
    // With the newest image shown the knob stands at the right end; with no image held too.
    buffer.frameIndex = 0;
    frame(HUD_DrawFrame);
    EXPECT_EQ(P.buttons[9].x, right);
    buffer.frameCount = 0;
    frame(HUD_DrawFrame);
    EXPECT_EQ(P.buttons[9].x, right);
    // A replay file's replay offers no save button: it is neither drawn nor clicked.
    buffer.frameCount = 40;
    SAVE_SetLoadedReplay(static_cast<uint8_t *>(reservememadr("replay", 16, 0)));
    frame(HUD_DrawFrame);
    EXPECT_EQ(P.buttons[7].state, PAUSE_PANELABSENT);
    PAUSE_menu.pointerX = PAUSE_menu.clickX = P.buttons[7].x + 12;
    PAUSE_menu.pointerY = PAUSE_menu.clickY = P.buttons[7].y + 12;
    PAUSE_menu.leftClick = 1;
    PAUSE_ReplayPanelPointer();
    EXPECT_EQ(P.clicked, -1);
    PAUSE_menu.leftClick = 0;
    SAVE_FreeLoadedReplay();
}

} // namespace
