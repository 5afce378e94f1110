// Graphics modes and quality settings: the display mode check ("Check Resolutions") that
// fills the mode table and saves it to grmodes.bin, the switch to another mode, the
// resolution page, the render options page with its quality choices and presets; and the
// screenshot key's pictures.
#pragma once

#include <cstdint>

struct PAUSE_MenuPage;
struct PAUSE_Choice;

// The render options page and its items, in order.
enum : int {
    R3D_ITEMRESOLUTION,
    R3D_ITEMCHECKMODES,
    R3D_ITEMPLAYERS,
    R3D_ITEMSHADOWS,
    R3D_ITEMFIELD,
    R3D_ITEMBALLTRAIL,
    R3D_ITEMBLANK,
    R3D_ITEMP90,
    R3D_ITEMP133,
    R3D_ITEMP200,
    R3D_GRAPHICSITEMS
};
extern PAUSE_MenuPage R3D_renderOptionsPage;
// The four choice lists of the page (player, shadows, field, ball trail).
extern PAUSE_Choice R3D_playerChoice, R3D_shadowChoice, R3D_fieldChoice, R3D_trailChoice;
// The menu's copies of the five quality words: player, shadows, object detail, field,
// ball trail.
enum : int { R3D_QPLAYER, R3D_QSHADOWS, R3D_QOBJECT, R3D_QFIELD, R3D_QTRAIL };
extern int32_t R3D_qualityTemp[5];

// Tries every 8-bit display mode, smallest first, and keeps up to 15 sizes that come up
// as asked; saves the table to grmodes.bin and opens the resolution page again.
void R3D_ProbeDisplayModes();
// The resolution page with one item per usable mode, pushed over the current page.
void R3D_OpenResolutionPage();
// The resolution page's item count and current item from the mode table (each game).
void R3D_PrepareResolutionPage();
// Shows or hides the render options page's items for the renderer and link play.
void R3D_SetupGraphicsMenu();
int R3D_GraphicsPageInput(int pressed);
void R3D_GraphicsPageFrame(int firstFrame);
void R3D_PresetP90();
void R3D_PresetP133();
void R3D_PresetP200();
// The mode table to grmodes.bin in the data folder; 1 when written.
int R3D_SaveModeTable();

// The screenshot key (P), before the frame is drawn: while held, names the next picture
// ("..\shots\Ascr000.tga" onward, beside the data folder) and asks for a full redraw; on
// release the letter moves on. A file that exists already is never overwritten.
void R3D_ScreenshotKey();
// After the frame is shown: writes the named picture (not in stereo). 1 when written.
int R3D_WriteScreenshot();
// The host path of the picture being written ("" none).
extern char R3D_shotPath[256];
