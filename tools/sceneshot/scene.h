// A scene drawn without a game: a park's scenery models, a camera, and the frame renderer
// with its layers, through the 3D driver of an install tree.
#pragma once

#include "camera.h"

#include <cstdint>
#include <string>
#include <vector>

struct SCENE_Options {
    int stadium = 0;
    // Behind home plate, ten feet up, looking out over the mound.
    CAMERA_View camera{8192, -1200, 480, 160, -480, 5461, 4187};
    int32_t clockBlend = 0; // how worn the chalk is (16.16, 0..65536)
    bool hud = false;       // the heads-up display is drawn over the scene
};
// Centre field, above the wall, looking in at home plate.
constexpr CAMERA_View SCENE_CENTREFIELD{40960, -900, -4200, 720, 4200, 5461, 4187};

// Sets up the display on the null presenter and opens the driver of the current install
// tree (its VORTIK folder); false with the reason.
bool SCENE_Open(std::string &error);
void SCENE_Close();
// Loads the park's art as a game does (its 3D-card archive, the sky of the sky condition,
// the team and in-game pictures, the infield arc); false with the reason.
bool SCENE_LoadPark(int stadium, std::string &error, int sky = 2);
void SCENE_FreePark();
// One frame from the camera through R3D_RenderFrame; the picture shown, 0x00RRGGBB.
bool SCENE_Draw(const SCENE_Options &options, std::vector<uint32_t> &pixels, int &width,
                int &height, std::string &error);

// The same through the software renderer: an 8-bit display of the size on the null
// presenter (no 3D driver), the park's and teams' software art with the game palette made
// from their ranges, the scene windows; each frame is read from the scene window through
// the palette.
bool SCENE_OpenSoftware(int width, int height, std::string &error);
bool SCENE_LoadParkSoftware(int stadium, std::string &error, int sky = 2);
void SCENE_FreeParkSoftware();
bool SCENE_DrawSoftware(const SCENE_Options &options, std::vector<uint32_t> &pixels, int &width,
                        int &height, std::string &error);
// The software scene window as it stands, read through the game palette (0x00RRGGBB).
void SCENE_ReadSceneWindow(std::vector<uint32_t> &pixels, int &width, int &height);

// The players as they stand before a pitch, without a game: the home side's nine at their
// fielding positions (the catcher crouched behind the plate), the visitors' batter in the
// right-handed box and the four umpires, the plate umpire crouched; each in a stance of the
// install tree's motion bank, drawn by the renderer's player models. The game's generator
// is not drawn (the umpires keep their plain build). False with the reason.
bool SCENE_PoseActors(std::string &error);
// The same with all 24: the visitors' other nine as well, three runners off the bases and
// six standing along the first-base line, facing the plate.
bool SCENE_PoseAllActors(std::string &error);
// Takes every player and umpire off the field again.
void SCENE_ClearActors();

// The heads-up display: its panels and overlays by number, drawn one a frame from a fixture
// game state (the bottom of the 11th, 3-2 with two out, runners on first and third driven
// by controllers of layouts 0 and 3, a 12 mph wind) on a plain backdrop.
constexpr int SCENE_HUDPANELS = 23;
extern const char *const SCENE_hudPanels[SCENE_HUDPANELS];
void SCENE_HudFixture();
bool SCENE_DrawHud(int panel, std::vector<uint32_t> &pixels, int &width, int &height,
                   std::string &error);
// The same in software, after SCENE_OpenSoftware and SCENE_LoadParkSoftware with the HUD set
// up for the display: the panel drawn into the scene window over the backdrop with the
// software art's pictures, read through the game palette.
bool SCENE_DrawHudSoftware(int panel, std::vector<uint32_t> &pixels, int &width, int &height,
                           std::string &error);

// The manager overlay: both pages with their panels slid away and fully shown, over the HUD's
// fixture game state. SCENE_ManagerOpen turns manager mode on and loads the park and the
// overlay as a managed game does; SCENE_DrawManager draws a shot through the 3D driver at
// 640 x 480, SCENE_DrawManagerSoftware in software at 800 x 600 or the size given, with the
// HUD set up as a software game at that size has it (pixels 0x00RRGGBB).
constexpr int SCENE_MANAGERSHOTS = 10;
extern const char *const SCENE_managerShots[SCENE_MANAGERSHOTS];
bool SCENE_ManagerOpen(std::string &error);
void SCENE_ManagerClose();
bool SCENE_DrawManager(int shot, std::vector<uint32_t> &pixels, int &width, int &height,
                       std::string &error);
bool SCENE_DrawManagerSoftware(int shot, std::vector<uint32_t> &pixels, int &width, int &height,
                               std::string &error, int screenW = 800, int screenH = 600);
// When set, runs after a manager shot's page has opened and its panels are placed, before
// it is drawn (the field shots set up their alignment and drag there).
extern void (*SCENE_managerPrepare)();
// When not empty, each manager shot shows this as the link peer's chat line just received.
extern std::string SCENE_managerChat;
// When above 0, each manager shot shows the game's "Substituted" notice of that many changes
// (three at most), listed before the page as a change made before the menu opened leaves it.
extern int SCENE_managerNotice;
// When above 0, each manager shot shows the game's "Injured On The Play:" notice of that many
// of the home side's players (three at most), listed before the page as the notice above.
extern int SCENE_managerInjured;
// When not empty, each manager shot shows the page after this line was typed in the chat
// entry (opened by the chat button) and sent with Enter.
extern std::string SCENE_managerSent;

// The defence page's field views with a marker being dragged: the outfield view under the
// custom outfield alignment with the left fielder dragged toward the line, and the infield
// view under the custom infield alignment with the shortstop dragged in. Drawn as the
// manager shots are, through the 3D driver (manager_field_SHOT.png) and in software
// (manager800_field_SHOT.png).
constexpr int SCENE_FIELDSHOTS = 2;
extern const char *const SCENE_fieldShots[SCENE_FIELDSHOTS];
bool SCENE_DrawManagerField(int shot, bool software, std::vector<uint32_t> &pixels, int &width,
                            int &height, std::string &error);
