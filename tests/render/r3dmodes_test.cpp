// Graphics modes and the quality menu on the display stand-in: the display mode check over
// a configured mode list and grmodes.bin read back, the software mode switch (F9, manager
// mode, the resolution page), the render options page's items, handlers and presets, and
// the screenshot key's pictures compared with the frames shown.
#include "../lib/displaytest.h"
#include "../lib/vortikfixture.h"

#include "camera.h"
#include "controller.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "keyboard.h"
#include "mouse.h"
#include "palette.h"
#include "pause.h"
#include "pausepage.h"
#include "plattga.h"
#include "r3dframe.h"
#include "r3dmodes.h"
#include "r3dquality.h"
#include "r3dtext.h"
#include "strategy.h"
#include "testutil.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

DDXMODESPEC mode(int w, int h, int bits = 8) { return {w, h, bits, 0, 0, 0, 0, 0}; }

R3D_ModeTable table(std::initializer_list<std::pair<int, int>> sizes, int current) {
    R3D_ModeTable t{};
    t.index640 = -1;
    for (auto [w, h] : sizes) {
        if (w == 640 && h == 480) t.index640 = t.count;
        R3D_ModeEntry &e = t.entries[t.count++];
        e = {w, h, 8, {}};
        std::snprintf(e.label, sizeof e.label, "%4ix%4i", w, h);
    }
    t.current = current;
    return t;
}

void settingsize(int w, int h) {
    FE_settings.setword(FE_DISPLAYMODE + 4, uint32_t(w));
    FE_settings.setword(FE_DISPLAYMODE + 8, uint32_t(h));
    FE_settings.setword(FE_DISPLAYMODE + 12, 8);
}

// One pause menu tick with the owner's (slot 0's) held buttons.
void menutick(int held) {
    CONTROLLER_slots[0].heldButtons = uint16_t(held);
    PAUSE_MenuFrame();
}

// The pause menu opened on the render options, and from them the resolution page as a person
// opens it with the keyboard: Enter on "Graphics Resolution", or with `check` Enter on "Check
// Resolutions" and then on its "Continue".
void openresolutions(bool check) {
    PAUSE_ClearPages();
    PAUSE_InitMenu();
    PAUSE_OpenMenu(0);
    PAUSE_PushPage(&R3D_renderOptionsPage);
    PAUSE_menu.firstFrame = 1;
    menutick(0);
    R3D_renderOptionsPage.currentItem = check ? R3D_ITEMCHECKMODES : R3D_ITEMRESOLUTION;
    menutick(PAUSE_SELECT);
    if (check) {
        menutick(0);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_checkResolutionsPage);
        menutick(PAUSE_SELECT); // "Continue"
    }
}

// A game's scene on the software renderer over a configured mode list, with the data
// folder in a temporary folder.
class Software : public ::testing::Test {
  protected:
    void SetUp() override { open({}); }
    void open(std::vector<DDXMODESPEC> list) {
        modes = std::move(list);
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        if (!modes.empty()) {
            DDXCONFIG config{modes.data(),
                             int(modes.size()),
                             DDXCAPS_BLT | DDXCAPS_FLIP,
                             DDXCAPS_BLT | DDXCAPS_FLIP,
                             64u << 20,
                             32,
                             0};
            ddx_configure(&config);
        }
        timermanual(1);
        inittimer(100);
        fs::create_directories(dir / "data");
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], sizeof INSTALL_paths.path[0], "%s",
                      (dir / "data").c_str());
        FE_settings.byte(FE_USE3DCARD) = 0;
        FE_settings.byte(FE_STEREOREQUEST) = 0;
        settingsize(640, 480);
        ASSERT_EQ(DRV3D_OpenDriver(), 0);
        DRV3D_InitDisplay();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        R3D_ResetLayerFlags();
        CAMERA_ResetView();
        CAMERA_live = {0, 0, 0, 0, 0, 5461, 4187};
        R3D_LoadGameScene();
        ASSERT_NE(R3D_sceneWindow, nullptr);
    }
    void TearDown() override {
        close();
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        FE_settings.byte(FE_USE3DCARD) = 1;
        EMANAGER_Reset();
        GAME_linkGame = 0;
        PAUSE_ClearPages();
        clearkeystate();
        R3D_shotLetter = 'A';
        R3D_shotNumber = 0;
        R3D_shotKeyDown = 0;
    }
    void close() {
        R3D_FreeGameScene();
        killtimer();
        displaytest::finish();
    }
    std::string grmodes() { return qvtest::readfile(dir / "data" / "grmodes.bin"); }

    std::vector<DDXMODESPEC> modes;
    qvtest::TempDir dir;
};

TEST_F(Software, TheModeCheckKeepsTheSmallestSizesThatComeUp) {
    close();
    // Seventeen 8-bit sizes out of order, a second 640x480, 16-bit sizes, and 400x300,
    // which the driver refuses. (The display takes the first listed mode at least as large
    // as asked with the least extra width, so of two modes of one width the lower comes
    // first here, or it would come up as the higher one and be left out.)
    open({mode(1600, 1024),   mode(1600, 1200), mode(320, 200),     mode(640, 400),
          mode(640, 480),     mode(1024, 768),  mode(800, 600, 16), mode(400, 300),
          mode(512, 384),     mode(320, 240),   mode(640, 480),     mode(1280, 960),
          mode(1280, 1024),   mode(1152, 864),  mode(800, 600),     mode(960, 720),
          mode(360, 480),     mode(720, 480),   mode(1920, 1080),   mode(2048, 1536),
          mode(1024, 768, 16)});
    ddx_refusemode(400, 300, 8, 1);
    // The page stack as the menu has it when "Continue" is chosen.
    PAUSE_PushPage(&R3D_renderOptionsPage);
    PAUSE_PushPage(&PAUSE_checkResolutionsPage);
    EXPECT_STREQ(PAUSE_checkResolutionsPage.items[2].text, "Continue");
    PAUSE_checkResolutionsPage.items[2].handler();

    const std::vector<std::pair<int, int>> want = {
        {320, 200},  {320, 240},  {360, 480},   {512, 384},   {640, 400},
        {640, 480},  {720, 480},  {800, 600},   {960, 720},   {1024, 768},
        {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1024}, {1600, 1200}};
    const R3D_ModeTable &t = R3D_modeTable;
    ASSERT_EQ(t.count, 15);
    for (int i = 0; i < 15; i++) {
        EXPECT_EQ(t.entries[i].width, want[size_t(i)].first) << i;
        EXPECT_EQ(t.entries[i].height, want[size_t(i)].second) << i;
        EXPECT_EQ(t.entries[i].bits, 8);
    }
    EXPECT_STREQ(t.entries[0].label, " 320x 200");
    EXPECT_EQ(t.current, 5);
    EXPECT_EQ(t.index640, 5);
    EXPECT_EQ(FE_settings.word(FE_DISPLAYMODE), 5u);
    // The display is back in the settings' mode.
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
    EXPECT_EQ(R3D_fullFlip, 1);
    // The check page closed and the resolution page opened over the render options.
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_resolutionPage);
    EXPECT_EQ(PAUSE_resolutionPage.previous, &R3D_renderOptionsPage);
    EXPECT_EQ(PAUSE_resolutionPage.itemCount, 16);
    EXPECT_STREQ(PAUSE_resolutionPage.items[6].text, " 640x 480");

    // grmodes.bin holds the table as it stands, and a later start reads it back.
    const std::string saved = grmodes();
    ASSERT_EQ(saved.size(), sizeof(R3D_ModeTable));
    EXPECT_EQ(std::memcmp(saved.data(), &R3D_modeTable, saved.size()), 0);
    const R3D_ModeTable before = R3D_modeTable;
    std::memset(&R3D_modeTable, 0, sizeof R3D_modeTable);
    DRV3D_InitDisplay();
    EXPECT_EQ(std::memcmp(&R3D_modeTable, &before, sizeof before), 0);
    // Each game's scene set-up gives the resolution page the table's modes.
    PAUSE_ClearPages();
    PAUSE_resolutionPage.itemCount = 1;
    PAUSE_resolutionPage.currentItem = 0;
    R3D_FreeGameScene();
    R3D_LoadGameScene();
    EXPECT_EQ(PAUSE_resolutionPage.itemCount, 16);
    EXPECT_EQ(PAUSE_resolutionPage.currentItem, 6);
}

TEST_F(Software, TheDefaultModeListLessARefusedMode) {
    // The display stand-in's own list: 320x200 to 1024x768 at 8 and 16 bits. 512x384 is
    // refused: the display falls back to a larger mode and the size is left out.
    ddx_refusemode(512, 384, 8, 1);
    settingsize(800, 600);
    R3D_ProbeDisplayModes();
    const std::vector<std::string> want = {" 320x 200", " 320x 240", " 400x 300", " 640x 400",
                                           " 640x 480", " 800x 600", "1024x 768"};
    ASSERT_EQ(R3D_modeTable.count, int(want.size()));
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(R3D_modeTable.entries[i].label, want[i]);
    EXPECT_EQ(R3D_modeTable.current, 5);
    EXPECT_EQ(R3D_modeTable.index640, 4);
    EXPECT_EQ(screenwidth, 800); // back in the settings' mode
}

TEST_F(Software, AModeCheckWithNothingUsableKeepsTheTable) {
    close();
    open({mode(640, 480, 16), mode(800, 600, 16)});
    const R3D_ModeTable before = R3D_modeTable;
    PAUSE_PushPage(&PAUSE_checkResolutionsPage);
    R3D_ProbeDisplayModes();
    EXPECT_EQ(std::memcmp(&R3D_modeTable, &before, sizeof before), 0);
    EXPECT_FALSE(fs::exists(dir / "data" / "grmodes.bin"));
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_resolutionPage);
}

TEST_F(Software, SwitchingModesRemakesTheWindowsAndKeepsThePalette) {
    R3D_modeTable = table({{320, 200}, {512, 384}, {640, 480}, {800, 600}}, 2);
    uint32_t colour = 0xFF123456u;
    setpalette(77, 1, &colour);
    R3D_stillFrames = 5;
    EXPECT_EQ(R3D_SetGraphicsMode(3), 1);
    EXPECT_EQ(screenwidth, 800);
    EXPECT_EQ(screenheight, 600);
    ASSERT_NE(R3D_sceneWindow, nullptr);
    ASSERT_NE(R3D_backgroundWindow, nullptr);
    EXPECT_EQ(R3D_sceneWindow->width, 800);
    EXPECT_EQ(R3D_backgroundWindow->height, 600);
    EXPECT_EQ(R3D_stillFrames, 0) << "the new windows are empty: the next frame draws every layer";
    EXPECT_EQ(R3D_modeTable.current, 3);
    EXPECT_EQ(FE_settings.word(FE_DISPLAYMODE), 3u);
    EXPECT_EQ(FE_settings.word(FE_DISPLAYMODE + 4), 800u);
    EXPECT_EQ(PAUSE_resolutionPage.currentItem, 4);
    uint32_t got = 0;
    getpalette(77, 1, &got);
    EXPECT_EQ(got, colour);
    R3D_ModeTable saved{};
    ASSERT_EQ(grmodes().size(), sizeof saved);
    std::memcpy(&saved, grmodes().data(), sizeof saved);
    EXPECT_EQ(saved.current, 3);

    // The mode in use, or an index past the table, does nothing.
    for (int index : {3, 4, -1, 15}) {
        EXPECT_EQ(R3D_SetGraphicsMode(index), 0) << index;
        EXPECT_EQ(screenwidth, 800);
    }
    // A frame draws into the new windows and shows them.
    R3D_RenderFrame();
    EXPECT_EQ(displaytest::lastframe().width, 800);

    // F9 during play goes back to 640x480.
    keystate[0x43].store(1);
    R3D_RenderFrame();
    keystate[0x43].store(0);
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(R3D_modeTable.current, 2);
    R3D_RenderFrame();
    EXPECT_EQ(displaytest::lastframe().width, 640);
}

TEST_F(Software, ManagerModeStaysAtLeast640x480) {
    R3D_modeTable = table({{320, 200}, {512, 384}, {640, 480}, {800, 600}}, 3);
    ASSERT_EQ(R3D_SetGraphicsMode(3), 0);
    EMANAGER_TurnOn();
    EXPECT_EQ(R3D_SetGraphicsMode(1), 1);
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(R3D_modeTable.current, 2);

    // The resolution page hides the smaller modes from the manager.
    R3D_OpenResolutionPage();
    PAUSE_MenuPage &page = PAUSE_resolutionPage;
    EXPECT_EQ(PAUSE_CurrentPage(), &page);
    EXPECT_EQ(page.itemCount, 5);
    EXPECT_STREQ(page.items[0].text, "In Gameplay, F9 will return to 640x480");
    const bool shown[5] = {true, false, false, true, true};
    for (int i = 0; i < 5; i++) EXPECT_EQ(PAUSE_IsItemShown(i), shown[i] ? 1 : 0) << i;
    EXPECT_EQ(PAUSE_IsItemSelectable(0), 0);
    page.frame(1);
    EXPECT_EQ(page.currentItem, 3);
    // Without manager mode every mode is offered; choosing one switches and pops.
    PAUSE_PopPage();
    EMANAGER_Reset();
    R3D_OpenResolutionPage();
    for (int i = 0; i < 5; i++) EXPECT_EQ(PAUSE_IsItemShown(i), 1) << i;
    page.currentItem = 4;
    page.items[4].handler();
    EXPECT_EQ(screenwidth, 800);
    EXPECT_EQ(PAUSE_CurrentPage(), nullptr);
}

// The resolution page opened from the render options, as a person opens it with the
// keyboard (Enter on "Graphics Resolution", or on "Continue" after "Check Resolutions"),
// has the row of the mode the game runs at current, whichever mode that is.
TEST_F(Software, TheResolutionPageOpensOnTheModeInUse) {
    struct Case {
        const char *what;
        int mode;   // the table's entry switched to first
        bool check; // opened through the display mode check
    };
    const Case cases[] = {
        {"640x480", 1, false},
        {"800x600", 2, false},
        {"1024x768", 3, false},
        {"800x600 after the mode check", 2, true},
    };
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    GAME_state[GAME_CONTROLLERSIDES] = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        R3D_modeTable = table({{320, 200}, {640, 480}, {800, 600}, {1024, 768}}, 1);
        R3D_SetGraphicsMode(c.mode);
        ASSERT_EQ(R3D_modeTable.current, c.mode);
        settingsize(screenwidth, screenheight);
        ASSERT_NO_FATAL_FAILURE(openresolutions(c.check));
        menutick(0);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_resolutionPage);
        char inuse[12];
        std::snprintf(inuse, sizeof inuse, "%4ix%4i", screenwidth, screenheight);
        const int row = PAUSE_resolutionPage.currentItem;
        ASSERT_GT(row, 0);
        ASSERT_LT(row, PAUSE_resolutionPage.itemCount);
        EXPECT_STREQ(PAUSE_resolutionPage.items[row].text, inuse);
        EXPECT_EQ(row, R3D_modeTable.current + 1);
    }
    CONTROLLER_slots[0].heldButtons = 0;
}

// The display's mode changes may leave the pointer over another row of the list they open
// (the mode check tries every mode; the game put the pointer at the screen's centre): the
// list still opens on the mode in use, so that Enter keeps it, and a row follows the
// pointer only once the pointer moves.
TEST_F(Software, TheResolutionListOpensOnTheModeInUseWhereverThePointerRests) {
    struct Case {
        const char *what;
        bool check; // opened through the display mode check
    };
    const Case cases[] = {{"Graphics Resolution", false}, {"Check Resolutions, Continue", true}};
    initkey();
    initmouse();
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    GAME_state[GAME_CONTROLLERSIDES] = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        R3D_modeTable = table({{320, 200}, {400, 300}, {640, 480}, {800, 600}}, 0);
        R3D_SetGraphicsMode(2);
        ASSERT_EQ(screenwidth, 640);
        settingsize(640, 480);
        setmouselimits(0, 0, 639, 479);
        updatemouse(320, 240, 0, 0);
        ASSERT_NO_FATAL_FAILURE(openresolutions(c.check));
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_resolutionPage);
        const int inuse = R3D_modeTable.current + 1;
        ASSERT_STREQ(PAUSE_resolutionPage.items[inuse].text, " 640x 480");
        // The pointer, as the modes left it, over a smaller mode's row.
        ASSERT_GT(inuse, 2);
        const PAUSE_Box box = PAUSE_GetMenuBox();
        const int r = PAUSE_RowHeight();
        ASSERT_GT(r, 0);
        auto over = [&](int item) {
            updatemouse(box.x + box.width / 2, box.y + item * r + r / 2, 0, 0);
        };
        over(2);
        for (int k = 0; k < 3; k++) menutick(0);
        EXPECT_EQ(PAUSE_resolutionPage.currentItem, inuse) << "the row under a resting pointer";
        // Enter keeps the mode in use.
        menutick(PAUSE_SELECT);
        menutick(0);
        EXPECT_EQ(R3D_modeTable.current, inuse - 1);
        EXPECT_EQ(screenwidth, 640);
        // Opened again with the pointer where it was: once it moves, the row follows it.
        R3D_OpenResolutionPage();
        menutick(0);
        EXPECT_EQ(PAUSE_resolutionPage.currentItem, inuse);
        over(1);
        menutick(0);
        EXPECT_EQ(PAUSE_resolutionPage.currentItem, 1) << "the row the pointer moved onto";
        PAUSE_ClearPages();
    }
    CONTROLLER_slots[0].heldButtons = 0;
}

TEST(RenderOptions, ItemsShownByRendererAndLinkPlay) {
    struct Case {
        int renderer, link;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {0, 0, {R3D_ITEMBALLTRAIL}},
        {0, 1, {R3D_ITEMCHECKMODES}},
        {1, 0, {R3D_ITEMRESOLUTION, R3D_ITEMCHECKMODES, R3D_ITEMFIELD}},
        {1, 1, {R3D_ITEMCHECKMODES}},
        {2, 0, {R3D_ITEMRESOLUTION, R3D_ITEMCHECKMODES, R3D_ITEMFIELD}},
    };
    const int saved = R3D_renderer;
    for (const Case &c : cases) {
        R3D_renderer = c.renderer;
        GAME_linkGame = uint8_t(c.link);
        PAUSE_DisableItem(&R3D_renderOptionsPage, -1); // whatever an earlier game left
        R3D_SetupGraphicsMenu();
        PAUSE_PushPage(&R3D_renderOptionsPage);
        for (int i = 0; i < R3D_GRAPHICSITEMS; i++) {
            bool hidden = false;
            for (int h : c.hidden) hidden |= h == i;
            EXPECT_EQ(PAUSE_IsItemShown(i), hidden ? 0 : 1)
                << "renderer " << c.renderer << " link " << c.link << " item " << i;
        }
        EXPECT_EQ(PAUSE_IsItemSelectable(R3D_ITEMBLANK), 0);
        PAUSE_PopPage();
    }
    R3D_renderer = saved;
    GAME_linkGame = 0;
    PAUSE_EnableItem(&R3D_renderOptionsPage, -1);
}

TEST(RenderOptions, PresetsSetTheSettingsAndThePageShowsThem) {
    struct Case {
        void (*preset)();
        int item;
        uint32_t player, shadows, field, trail;
    };
    const Case cases[] = {
        {R3D_PresetP90, R3D_ITEMP90, 2, 3, 1, 0},
        {R3D_PresetP133, R3D_ITEMP133, 1, 2, 1, 1},
        {R3D_PresetP200, R3D_ITEMP200, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        FE_settings.setword(FE_OBJECTDETAIL, 7);
        PAUSE_PushPage(&R3D_renderOptionsPage);
        GAME_actors[3].flagWord = 0;
        R3D_renderOptionsPage.items[c.item].handler();
        EXPECT_EQ(FE_settings.word(FE_PLAYERQUALITY), c.player) << c.item;
        EXPECT_EQ(FE_settings.word(FE_SHADOWQUALITY), c.shadows);
        EXPECT_EQ(FE_settings.word(FE_FIELDQUALITY), c.field);
        EXPECT_EQ(FE_settings.word(FE_BALLTRAIL), c.trail);
        EXPECT_EQ(FE_settings.word(FE_OBJECTDETAIL), 1u);
        EXPECT_TRUE(GAME_actors[3].flagWord & (1u << 24)); // jerseys redrawn
        // The choice lists show the new values at once.
        EXPECT_EQ(R3D_playerChoice.current, int(c.player));
        EXPECT_EQ(R3D_shadowChoice.current, int(c.shadows));
        EXPECT_EQ(R3D_fieldChoice.current, int(c.field));
        EXPECT_EQ(R3D_trailChoice.current, int(c.trail));
        EXPECT_STREQ(R3D_shadowChoice.names[R3D_shadowChoice.current], c.shadows == 3   ? "Off"
                                                                       : c.shadows == 2 ? "Low"
                                                                                        : "High");
        PAUSE_PopPage();
    }
}

TEST(RenderOptions, AChoiceTakesEffectOnTheNextTickAndFrame) {
    FE_settings.setword(FE_PLAYERQUALITY, 0);
    FE_settings.setword(FE_SHADOWQUALITY, 0);
    FE_settings.setword(FE_OBJECTDETAIL, 1);
    FE_settings.setword(FE_FIELDQUALITY, 0);
    FE_settings.setword(FE_BALLTRAIL, 1);
    PAUSE_MenuPage &page = R3D_renderOptionsPage;
    PAUSE_PushPage(&page);
    EXPECT_EQ(page.currentItem, R3D_ITEMRESOLUTION);
    page.frame(1); // the first frame takes the live settings
    EXPECT_EQ(page.input(0), 1);
    // The shadow choice moves on twice (High, Medium, Low) and back once past the end.
    auto *shadows = static_cast<PAUSE_Choice *>(page.items[R3D_ITEMSHADOWS].data);
    PAUSE_ChoiceNext(shadows);
    PAUSE_ChoiceNext(shadows);
    EXPECT_EQ(FE_settings.word(FE_SHADOWQUALITY), 0u); // only the copy so far
    page.frame(0);
    EXPECT_EQ(FE_settings.word(FE_SHADOWQUALITY), 2u);
    R3D_ApplyQualitySettings();
    EXPECT_EQ(R3D_shadowMode, 0);
    PAUSE_ChoicePrevious(shadows);
    PAUSE_ChoicePrevious(shadows);
    PAUSE_ChoicePrevious(shadows); // wraps to Off
    page.frame(0);
    R3D_ApplyQualitySettings();
    EXPECT_EQ(R3D_shadowMode, -1);

    auto *players = static_cast<PAUSE_Choice *>(page.items[R3D_ITEMPLAYERS].data);
    PAUSE_ChoicePrevious(players); // Low
    page.frame(0);
    R3D_ApplyQualitySettings();
    EXPECT_EQ(R3D_lodDistances[0], 1);
    EXPECT_EQ(R3D_lodDistances[2], 50);

    // A changed object detail asks for a full redraw.
    R3D_stillFrames = 4;
    page.frame(0);
    EXPECT_EQ(R3D_stillFrames, 4);
    R3D_qualityTemp[R3D_QOBJECT] = 0;
    page.frame(0);
    EXPECT_EQ(R3D_stillFrames, 0);
    EXPECT_EQ(FE_settings.word(FE_OBJECTDETAIL), 0u);
    FE_settings.setword(FE_OBJECTDETAIL, 1);
    PAUSE_PopPage();
    R3D_stillFrames = 0;
}

// The screenshot key on the software renderer: the pictures go to shots/ beside the data
// folder.
class Shots : public Software {
  protected:
    fs::path shot(const char *name) { return dir / "shots" / name; }
    // The scene window filled with a pattern of the frame number: the layers drawn in
    // these tests leave it as it is.
    void pattern(int k) {
        ASSERT_EQ(setwindow(R3D_sceneWindow), 1);
        for (int y = 0; y < screenheight; y += 1)
            for (int x = 0; x < screenwidth; x += 1)
                writepixel(x, y, uint32_t((x / 8 + y / 8 * 3 + k * 40) & 0xff));
    }
    void expectframe(const fs::path &file) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        std::string error;
        ASSERT_EQ(plat_readtga(file.c_str(), pixels, &w, &h, &error), 1) << file << error;
        const displaytest::Frame f = displaytest::lastframe();
        ASSERT_EQ(w, f.width);
        ASSERT_EQ(h, f.height);
        int differ = 0;
        for (size_t i = 0; i < pixels.size(); i++) differ += (pixels[i] & 0xffffff) != f.pixels[i];
        EXPECT_EQ(differ, 0) << file;
    }
};

TEST_F(Shots, HoldingPWritesEveryFrameAndReleasingMovesOn) {
    keystate[0x19].store(1);
    const char *names[3] = {"Ascr000.tga", "Ascr001.tga", "Ascr002.tga"};
    for (int k = 0; k < 3; k++) {
        pattern(k);
        R3D_stillFrames = 3;
        R3D_RenderFrame();
        EXPECT_EQ(R3D_stillFrames, 0); // the whole frame was drawn for the picture
        ASSERT_TRUE(fs::exists(shot(names[k]))) << names[k];
        EXPECT_EQ(fs::file_size(shot(names[k])), 18u + 768u + 640u * 480u);
        expectframe(shot(names[k]));
    }
    keystate[0x19].store(0);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_shotLetter, 'B');
    EXPECT_EQ(R3D_shotKeyDown, 0);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_shotLetter, 'B');
    size_t files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir / "shots")) files++;
    EXPECT_EQ(files, 3u);

    // A picture left by an earlier run is kept; the next free number is taken.
    qvtest::writefile(shot("Bscr003.tga"), "earlier");
    keystate[0x19].store(1);
    R3D_RenderFrame();
    keystate[0x19].store(0);
    EXPECT_EQ(qvtest::readfile(shot("Bscr003.tga")), "earlier");
    EXPECT_TRUE(fs::exists(shot("Bscr004.tga")));
    EXPECT_EQ(R3D_shotNumber, 5);

    // After Z the letters start again at A.
    R3D_shotLetter = 'Z';
    keystate[0x19].store(1);
    R3D_RenderFrame();
    EXPECT_TRUE(fs::exists(shot("Zscr005.tga")));
    keystate[0x19].store(0);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_shotLetter, 'A');
}

TEST_F(Shots, AFolderThatCannotBeMadeLosesOnlyThePicture) {
    // The shots folder's place is taken by a file.
    qvtest::writefile(dir / "shots", "not a folder");
    keystate[0x19].store(1);
    testing::internal::CaptureStderr();
    R3D_RenderFrame();
    const std::string log = testing::internal::GetCapturedStderr();
    keystate[0x19].store(0);
    EXPECT_NE(log.find("shots"), std::string::npos) << log;
    EXPECT_EQ(R3D_frameDrawn, 1);
    EXPECT_EQ(R3D_shotNumber, 1);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_shotLetter, 'B');
}

// On the 3D card the picture is read back from the driver into a 16-bit window.
class CardShots : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_TRUE(mock.loaded());
        setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
        fs::create_directories(dir / "data");
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], sizeof INSTALL_paths.path[0], "%s",
                      (dir / "data").c_str());
        FE_settings.byte(FE_USE3DCARD) = 1;
        ASSERT_EQ(DRV3D_OpenDriver(), 1);
        DRV3D_InitDisplay();
        R3D_ResetLayerFlags();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        CAMERA_live = {0, 0, 0, 0, 0, 5461, 4187};
    }
    void TearDown() override {
        DRV3D_stereo = 0;
        clearkeystate();
        DRV3D_CloseDriver();
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        killtimer();
        displaytest::finish();
        R3D_shotLetter = 'A';
        R3D_shotNumber = 0;
        R3D_shotKeyDown = 0;
    }
    vortiktest::Mock mock;
    qvtest::TempDir dir;
};

TEST_F(CardShots, ReadBackInSixteenBitsAndNoneInStereo) {
    keystate[0x19].store(1);
    mock.clearlog();
    R3D_RenderFrame();
    EXPECT_NE(mock.log().find("pageflip\nreadrect 0 0 640 480\n"), std::string::npos);
    const std::string bytes = qvtest::readfile(dir / "shots" / "Ascr000.tga");
    ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 2u);
    EXPECT_EQ(uint8_t(bytes[2]), 2);
    EXPECT_EQ(uint8_t(bytes[16]), 16);

    // In stereo the key still counts, but nothing is read or written.
    DRV3D_stereo = 1;
    DRV3D_eyeLineOffset = 263;
    mock.clearlog();
    R3D_RenderFrame();
    EXPECT_EQ(mock.log().find("readrect"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "shots" / "Ascr001.tga"));
    EXPECT_EQ(R3D_shotNumber, 2);
}

TEST_F(CardShots, ThePictureIsThePageTheDriverShowed) {
    // The install tree's driver draws three rectangles and shows them.
    DRV3D_CloseDriver();
    VORTIK_freedll();
    setenv("VORTIK_DRIVERNAME", vortiktest::driverpath().c_str(), 1);
    ASSERT_NE(DRV3D_OpenDriver(), 0);
    DRV3D_InitDisplay();
    R3D_BeginFrame();
    DRV3D_FillRect(100, 50, 200, 100, 0xFFFF8000u);
    DRV3D_FillRect(300, 300, 50, 60, 0xFF20C040u);
    DRV3D_FillRect(0, 470, 640, 10, 0xFFFFFFFFu);
    R3D_EndFrame();
    keystate[0x19].store(1);
    R3D_ScreenshotKey();
    ASSERT_EQ(R3D_WriteScreenshot(), 1);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_EQ(plat_readtga((dir / "shots" / "Ascr000.tga").c_str(), pixels, &w, &h), 1);
    const displaytest::Frame f = displaytest::lastframe();
    ASSERT_EQ(w, f.width);
    ASSERT_EQ(h, f.height);
    // Written at 5 bits a channel: within a step of 8 of the 5:6:5 page shown.
    int differ = 0;
    for (size_t i = 0; i < pixels.size(); i++)
        for (int shift : {0, 8, 16}) {
            const int a = int(pixels[i] >> shift & 0xff), b = int(f.pixels[i] >> shift & 0xff);
            differ += a - b > 8 || b - a > 8;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(pixels[size_t(60 * 640 + 150)] >> 16 & 0xff, 0xf0u); // the orange rectangle
    EXPECT_LT(pixels[size_t(60 * 640 + 150)] & 0xff, 0x10u);
    EXPECT_EQ(pixels[size_t(475 * 640 + 5)], 0xffffffu); // the bottom row is at the bottom
}

TEST_F(CardShots, TheCardStaysAt640x480) {
    R3D_modeTable = table({{640, 480}}, 0);
    EXPECT_EQ(R3D_SetGraphicsMode(0), 0);
    EXPECT_EQ(R3D_SetGraphicsMode(1), 0);
    EXPECT_EQ(screenwidth, 640);
}

} // namespace
