// The manager overlay drawn without a game: both pages, with their panels slid away and
// fully shown, over the HUD's fixture game state, through the 3D driver at 640 x 480 (the
// page drawn into the scene window and shown as the panel's tiles) and in software at
// 800 x 600 into an 8-bit window of the library's default palette (the pictures remapped).
#include "scene.h"

#include "controller.h"
#include "ddx.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "emanager.h"
#include "emanagerctl.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudnotice.h"
#include "mem.h"
#include "palette.h"
#include "r3dframe.h"
#include "rowspace.h"
#include "strategy.h"

#include <cstring>

void (*SCENE_managerPrepare)() = nullptr;

const char *const SCENE_managerShots[SCENE_MANAGERSHOTS] = {"offence_closed", "offence_open",
                                                            "defence_closed", "defence_open"};

namespace {

// The menu opened for the shot's page (the home side is managed; it bats on the offence
// page) with every panel of the page in the shot's state.
bool openpage(int shot, std::string &error) {
    GAME_state[GAME_BATTINGSIDE] = shot < 2 ? 0 : 1;
    EMANAGER_state.subState = EMANAGER_SUB_CLOSED;
    EMANAGER_OpenMenu();
    for (int i = 0; i < 3 && EMANAGER_state.subState != EMANAGER_SUB_MENU; i++) EMANAGER_Update();
    if (EMANAGER_state.subState != EMANAGER_SUB_MENU) {
        error = "the manager's menu did not open";
        return false;
    }
    // The sliding panels (those with a slid-away offset) at this screen height.
    EMANAGER_AnchorPanels(screenheight);
    const bool open = shot % 2 == 1;
    for (int p = 0; p < EMANAGER_PANELS; p++)
        if (EMANAGER_panels[p].def.offsets[0])
            EMANAGER_SetPanelState(p, open ? EMANAGER_panels[p].def.highest : 0);
    if (SCENE_managerPrepare) SCENE_managerPrepare();
    return true;
}

} // namespace

bool SCENE_ManagerOpen(std::string &error) {
    SCENE_HudFixture();
    FE_settings.byte(FE_INGAME) = 1; // the front end's widgets draw as in a game
    EMANAGER_Reset();
    EMANAGER_TurnOn();
    CONTROLLER_SetMode(&CONTROLLER_slots[0], 3);
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    // The park's art as a managed game loads it: the panel's texture and window with it.
    if (!SCENE_LoadPark(0, error, 2)) return false;
    HUD_Init(); // loads the overlay
    if (!EMANAGER_IsOn()) {
        error = "the manager overlay could not be loaded";
        return false;
    }
    EMANAGER_Update(); // the panels' homes
    // The fielders' spots, as the game's reset builds them and a half-inning applies them.
    MANAGE_BuildAlignmentSpots();
    MANAGE_SetInfieldAlignment(0);
    MANAGE_SetOutfieldAlignment(0, 1, 1);
    if (!R3D_sceneWindow) R3D_sceneWindow = createwindow(640, 480, 8, defaultheapflags);
    if (!R3D_sceneWindow) {
        error = "no scene window";
        return false;
    }
    R3D_SetGraphicsMode(0); // the overlay's palette
    setwindow(R3D_sceneWindow);
    fillwindow(255);
    return true;
}

void SCENE_ManagerClose() {
    HUD_Shutdown();
    FE_settings.byte(FE_INGAME) = 0;
    EMANAGER_Reset();
    nullwindow(); // the scene window is the current one after a frame: not while it is freed
    if (R3D_sceneWindow) deletewindow(R3D_sceneWindow);
    R3D_sceneWindow = nullptr;
    if (R3D_managerPanelWindow) deletewindow(R3D_managerPanelWindow);
    R3D_managerPanelWindow = nullptr;
    nullwindow();
}

bool SCENE_DrawManager(int shot, std::vector<uint32_t> &pixels, int &width, int &height,
                       std::string &error) {
    if (shot < 0 || shot >= SCENE_MANAGERSHOTS) {
        error = "no such manager shot";
        return false;
    }
    if (!openpage(shot, error)) return false;
    R3D_BeginFrame();
    DRV3D_FillRect(0, 0, screenwidth, screenheight, 0xff4a6a4a); // a plain backdrop
    HUD_DrawManagerPanel();
    R3D_EndFrame();
    if (!ddx_lastframe(pixels, &width, &height)) {
        error = "no frame was shown";
        return false;
    }
    return true;
}

bool SCENE_DrawManagerSoftware(int shot, std::vector<uint32_t> &pixels, int &width, int &height,
                               std::string &error) {
    if (shot < 0 || shot >= SCENE_MANAGERSHOTS) {
        error = "no such manager shot";
        return false;
    }
    const int savedRenderer = R3D_renderer, savedWidth = screenwidth, savedHeight = screenheight;
    uint32_t savedPalette[256], game[256];
    getpalette(0, 256, savedPalette);
    for (int i = 0; i < 256; i++)
        game[i] = 0xFF000000u | uint32_t(defaultpalette[size_t(3 * i)]) << 16 |
                  uint32_t(defaultpalette[size_t(3 * i + 1)]) << 8 | defaultpalette[size_t(3 * i + 2)];
    setpalette(0, 256, game);
    makeinversepalette();
    R3D_renderer = 0;
    screenwidth = 800;
    screenheight = 600;
    WINDOW *page = createwindow(800, 600, 8, defaultheapflags);
    bool ok = page != nullptr;
    if (!ok) error = "no 800 x 600 window";
    if (ok) ok = openpage(shot, error);
    if (ok) {
        setwindow(page);
        fillwindow(uint32_t(nearestcolour(0xff4a6a4a))); // a plain backdrop
        HUD_DrawManagerPanel();
        width = 800;
        height = 600;
        pixels.assign(size_t(width) * size_t(height), 0);
        const uint8_t *bytes = page->bitmap + WINDOW_SHAPEHEADER;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                pixels[size_t(y * width + x)] =
                    game[bytes[size_t(y) * size_t(page->rowbytes) + size_t(x)]] & 0xFFFFFFu;
        nullwindow();
    }
    if (page) deletewindow(page);
    R3D_renderer = savedRenderer;
    screenwidth = savedWidth;
    screenheight = savedHeight;
    setpalette(0, 256, savedPalette);
    makeinversepalette();
    return ok;
}
