// The replay panel's side in the pause menu: the clicked button turned into the player's
// buttons and commands, the light that follows the player, and the pointer's hover, clicks,
// countdowns and the save and menu buttons that act after their light went out.
#include "audio.h"
#include "controller.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudstyle.h"
#include "gameloop.h"
#include "keyboard.h"
#include "mem.h"
#include "mouse.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "pausereplay.h"
#include "replay.h"
#include "save.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct PanelTest : ::testing::Test {
    void SetUp() override {
        if (!ramheapexists()) initram();
        GAME_block = {};
        std::memset(&GAME_state, 0, sizeof GAME_state);
        GAME_state[GAME_RUNPHASE] = 4; // between plays
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_state[GAME_PITCHKIND] = 13;
        for (int s = 0; s < 8; s++) GAME_state[GAME_CONTROLLERSIDES + s] = CONTROLLER_SIDENONE;
        GAME_state[GAME_CONTROLLERSIDES] = 1;
        HUD_textHeight = 16;
        HUD_textPad = 5;
        initkey();
        initmouse();
        PAUSE_InitMenu();
        PAUSE_ResetReplayPanel();
        std::memset(&buffer, 0, sizeof buffer);
        REPLAY_current = &buffer;
        // A row of buttons 24 wide from x 100, every 30 pixels, in a panel at (90, 380).
        PAUSE_ReplayPanel &P = PAUSE_replayPanel;
        P.x = 90;
        P.y = 380;
        P.width = 380;
        P.height = 60;
        for (int b = 0; b < PAUSE_PANELBUTTONS; b++) P.buttons[b] = {100 + 30 * b, 400, 24, 24, 0, 0};
        P.buttons[11].state = PAUSE_PANELABSENT;
    }
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        REPLAY_current = nullptr;
        SAVE_FreeLoadedReplay();
        GAME_state[GAME_REPLAYVIEWER] = 0;
    }
    static void pointer(int x, int y, int click = 0) {
        PAUSE_menu.pointerX = PAUSE_menu.clickX = x;
        PAUSE_menu.pointerY = PAUSE_menu.clickY = y;
        PAUSE_menu.leftClick = uint8_t(click);
        PAUSE_ReplayPanelPointer();
    }
    static int centreX(int b) { return PAUSE_replayPanel.buttons[b].x + 12; }
    REPLAY_Buffer buffer{};
};

TEST_F(PanelTest, ClickedButtonsBecomePlayerButtonsAndCommands) {
    struct Case {
        int button, playState;
        bool between, file; // between plays; a replay file shown
        int bits, command;
    };
    const Case cases[] = {
        {0, 1, true, false, 0x800, -1}, // stop while playing
        {0, 0, true, false, 0, -1},     // stop while stopped: nothing
        {1, 0, true, false, 0x800, 1},  // play
        {1, 2, true, false, 0x800, 1},  // play while going backward
        {1, 1, true, false, 0, -1},     // already playing forward
        {2, 1, true, false, 0, 2},      // backward
        {2, 2, true, false, 0, -1},
        {3, 1, true, false, 0x40, -1},
        {4, 0, true, false, 0x10, -1},
        {5, 0, true, false, 0, 5},
        {6, 2, true, false, 0, 6},
        {7, 0, true, false, 0, 7},
        {7, 0, false, false, 0, -1}, // the ball moving
        {7, 0, true, true, 0, -1},   // a replay file's replay is not saved again
        {8, 0, true, false, 0x20, -1},
        {9, 0, true, false, 0x100, -1},
        {10, 1, true, false, 0, 10},
        {11, 0, true, false, 0, -1},
        {-1, 0, true, false, 0, -1},
    };
    for (const Case &c : cases) {
        buffer.playState = uint16_t(c.playState);
        GAME_state[GAME_RUNPHASE] = c.between ? 4 : 3;
        if (c.file)
            SAVE_SetLoadedReplay(static_cast<uint8_t *>(reservememadr("replay", 16, 0)));
        else
            SAVE_FreeLoadedReplay();
        PAUSE_replayPanel.clicked = c.button;
        PAUSE_replayPanel.highlight = 4;
        const int cues = AUDIO_journal.count;
        int command = 99;
        const int bits = PAUSE_ReplayPanelInput(&command);
        EXPECT_EQ(bits, c.bits) << "button " << c.button << " mode " << c.playState;
        EXPECT_EQ(command, c.command) << "button " << c.button << " mode " << c.playState;
        const bool acted = c.bits || c.command >= 0;
        EXPECT_EQ(AUDIO_journal.count - cues, acted ? 1 : 0) << "button " << c.button;
        if (acted) {
            EXPECT_EQ(AUDIO_journal.codes[(AUDIO_journal.count - 1) % 16], 102);
        }
        EXPECT_EQ(PAUSE_replayPanel.clicked, -1) << "a click is answered once";
        EXPECT_EQ(PAUSE_replayPanel.highlight, -1);
    }
}

TEST_F(PanelTest, HighlightIsSetOrFollowsThePlayer) {
    struct Case {
        int already, code, playState, stepState;
        bool help;
        int expected;
    };
    const Case cases[] = {
        {-1, 9, 0, 0, false, 9},  {4, 7, 0, 0, false, 7},  {4, -1, 1, 0, false, 4},
        {-1, -1, 1, 0, false, 1}, {-1, -1, 2, 0, false, 2}, {-1, -1, 0, 0, false, 0},
        {-1, -1, 0, 0, true, 8},  {-1, -1, 0, 1, false, 3}, {-1, -1, 0, 2, false, 3},
        {-1, -1, 0, 3, false, 4}, {-1, -1, 0, 4, false, 4},
    };
    for (const Case &c : cases) {
        buffer.playState = uint16_t(c.playState);
        buffer.stepState = uint16_t(c.stepState);
        if (PAUSE_IsHelpShown() != int(c.help)) PAUSE_ToggleHelp();
        PAUSE_replayPanel.highlight = c.already;
        PAUSE_ReplayPanelHighlight(c.code);
        EXPECT_EQ(PAUSE_replayPanel.highlight, c.expected)
            << "code " << c.code << " play " << c.playState << " step " << c.stepState;
    }
}

TEST_F(PanelTest, PointerHoversClicksAndLetsLitButtonsFade) {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    // Over button 3: hovered; a click makes it the clicked button.
    pointer(centreX(3), 412);
    EXPECT_EQ(P.buttons[3].state, PAUSE_PANELHOVER);
    EXPECT_EQ(P.clicked, -1);
    pointer(centreX(3), 412, 1);
    EXPECT_EQ(P.clicked, 3);
    // The next tick forgets the click; moving to button 4 leaves 3 idle.
    pointer(centreX(4), 412);
    EXPECT_EQ(P.clicked, -1);
    EXPECT_EQ(P.buttons[3].state, PAUSE_PANELIDLE);
    EXPECT_EQ(P.buttons[4].state, PAUSE_PANELHOVER);
    // Between buttons inside the panel: nothing is hovered, a click clicks nothing.
    pointer(centreX(4) + 15, 412, 1);
    EXPECT_EQ(P.buttons[4].state, PAUSE_PANELIDLE);
    EXPECT_EQ(P.clicked, -1);
    // The absent button never takes part.
    pointer(centreX(11), 412, 1);
    EXPECT_EQ(P.clicked, -1);
    EXPECT_EQ(P.buttons[11].state, PAUSE_PANELABSENT);

    // A lit button is pressed for 7 ticks once its light is gone: inside the panel it
    // then shows hovered (and idle once the pointer is elsewhere), outside it goes idle.
    for (const bool in : {true, false}) {
        const int y = in ? 430 : 200;
        P.highlight = 1;
        pointer(centreX(1), y);
        EXPECT_EQ(P.buttons[1].state, PAUSE_PANELPRESSED);
        EXPECT_EQ(P.buttons[1].countdown, 7);
        P.highlight = -1;
        int ticks = 0;
        while (P.buttons[1].state == PAUSE_PANELPRESSED && ticks < 20) {
            pointer(centreX(1), y);
            ticks++;
        }
        EXPECT_EQ(ticks, 7) << (in ? "inside" : "outside");
        EXPECT_EQ(P.buttons[1].state, PAUSE_PANELIDLE) << (in ? "inside" : "outside");
    }
    // Outside the panel a hovered button goes idle and nothing is clicked.
    pointer(centreX(2), 412);
    ASSERT_EQ(P.buttons[2].state, PAUSE_PANELHOVER);
    pointer(10, 10, 1);
    EXPECT_EQ(P.buttons[2].state, PAUSE_PANELIDLE);
    EXPECT_EQ(P.clicked, -1);
}

// A click on a button, held across a tick or pressed and released between two ticks, clicks
// the button it was pressed on once, though the pointer moved off it before the tick.
TEST_F(PanelTest, AClickClicksTheButtonItWasPressedOnOnce) {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    setmouselimits(0, 0, 639, 479);
    const auto read = [] {
        PAUSE_ReadPointer();
        PAUSE_ReplayPanelPointer();
    };
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "pressed and released between two ticks" : "held across a tick");
        updatemouse(centreX(3), 412, 0, 0);
        read();
        updatemouse(centreX(3), 412, 1, 1);
        if (!quick) {
            read();
            EXPECT_EQ(P.clicked, -1) << "a held press clicks nothing";
        }
        updatemouse(centreX(3), 412, 0, 1);
        updatemouse(centreX(5), 412, 0, 0);
        read();
        EXPECT_EQ(P.clicked, 3);
        read();
        EXPECT_EQ(P.clicked, -1) << "once";
    }
    updatemouse(0, 0, 0, 0); // where the other tests find the pointer
}

TEST_F(PanelTest, MenuAndSaveButtonsOpenTheMenuOnceAfterTheirLight) {
    struct Case {
        int button;
        const PAUSE_MenuPage *page;
    };
    const Case cases[] = {{10, &PAUSE_mainPage}, {7, &PAUSE_replaySavePage}};
    for (const Case &c : cases) {
        PAUSE_CloseMenu();
        PAUSE_ResetReplayPanel();
        // The player's result lights the button; it stays lit while the light is refreshed.
        PAUSE_ReplayPanelHighlight(c.button);
        for (int t = 0; t < 10; t++) pointer(centreX(c.button), 430);
        EXPECT_EQ(PAUSE_IsMenuOpen(), 0) << c.button;
        // The light goes out: five ticks later (the countdown below 3) the button acts.
        PAUSE_replayPanel.highlight = -1;
        int ticks = 0;
        while (!PAUSE_IsMenuOpen() && ticks < 20) {
            pointer(centreX(c.button), 430);
            ticks++;
        }
        EXPECT_EQ(ticks, 5) << c.button;
        EXPECT_EQ(PAUSE_GetCurrentPage(), c.page) << c.button;
        const int opens = PAUSE_journal.opens;
        for (int t = 0; t < 10; t++) pointer(centreX(c.button), 430);
        EXPECT_EQ(PAUSE_journal.opens, opens) << "acts once";
    }
    // With the pointer outside the panel a lit menu button fades without acting.
    PAUSE_CloseMenu();
    PAUSE_ResetReplayPanel();
    PAUSE_ReplayPanelHighlight(10);
    pointer(10, 10);
    PAUSE_replayPanel.highlight = -1;
    for (int t = 0; t < 10; t++) pointer(10, 10);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
}

// The menu's Instant Replay between plays: the panel's play button, clicked with the mouse,
// plays the recorded play to its newest image through the player; the pause button (Esc)
// then stops the replay, brings back the live scene and the menu, and Start resumes.
TEST_F(PanelTest, InstantReplayPlaysFromThePanelAndEscBringsBackTheMenu) {
    REPLAY_current = nullptr;
    REPLAY_Create();
    ASSERT_NE(REPLAY_current, nullptr);
    for (int i = 0; i < GAME_ACTORS; i++) GAME_actors[i].anim.sequence = uint16_t(10 + i);
    // 30 images of a runner walking 10 a tick.
    for (int t = 0; t < 60; t++) {
        GAME_actors[4].position[0] += 10;
        REPLAY_RecordTick(1);
    }
    const int32_t live = GAME_actors[4].position[0];
    // Between plays: Esc, then Instant Replay (the first item) chosen with Enter.
    auto tick = [](int held) {
        CONTROLLER_slots[0].heldButtons = uint16_t(held);
        PAUSE_MenuFrame();
        if (GAME_state[GAME_REPLAYPLAYING]) {
            GAME_replayTickCount++;
            REPLAY_PlaybackFrame();
        }
    };
    PAUSE_OpenMenu(0);
    ASSERT_EQ(PAUSE_GetCurrentPage(), &PAUSE_mainPage);
    ASSERT_EQ(PAUSE_mainPage.currentItem, PAUSE_MAININSTANTREPLAY);
    tick(0);
    tick(PAUSE_SELECT);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    ASSERT_NE(GAME_state[GAME_REPLAYPLAYING], 0);
    EXPECT_GE(REPLAY_FrameCount(), 30);
    tick(0);
    EXPECT_LT(GAME_actors[4].position[0], live - 200) << "the oldest image shows";
    EXPECT_EQ(REPLAY_current->playState, 0);
    // A left click on the play button.
    const PAUSE_PanelButton &play = PAUSE_replayPanel.buttons[1];
    updatemouse(play.x + 12, play.y + 12, 1, 1);
    tick(0);
    updatemouse(play.x + 12, play.y + 12, 0, 1);
    tick(0);
    EXPECT_EQ(REPLAY_current->playState, 1);
    int ticks = 0;
    while (REPLAY_current->playState == 1 && ticks < 400) {
        tick(0);
        ticks++;
    }
    EXPECT_EQ(REPLAY_current->frameIndex, 0) << "played to the newest image";
    EXPECT_EQ(GAME_actors[4].position[0], live - 10) << "the newest image, taken a tick before the last";
    // The pause button during the replay: the replay stops, the live scene and the menu
    // come back; Start resumes the game.
    PAUSE_OpenMenu(0);
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 0);
    EXPECT_EQ(GAME_actors[4].position[0], live);
    EXPECT_EQ(PAUSE_GetCurrentPage(), &PAUSE_mainPage);
    tick(0);
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 0);
    REPLAY_Destroy();
}

} // namespace
