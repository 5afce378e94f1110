// A scene drawn through the software renderer: an 8-bit display, the park's and the
// teams' "z" art, and the frame renderer's software layers.
#include "scene.h"

#include "display.h"
#include "drawwindow.h"
#include "fe.h"
#include "fielddraw.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gzone.h"
#include "mem.h"
#include "palette.h"
#include "r3dframe.h"
#include "r3dgame.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dquality.h"
#include "r3dstadart.h"
#include "r3dtext.h"
#include "drv3d.h"
#include "stadinfo.h"
#include "stadium.h"
#include "text.h"
#include "ddx.h"

namespace {

WINDOW *makewindow(int width, int height) { return createwindow(width, height, 8, defaultheapflags); }

// Clears the caller's pointer as well as deleting the window, so freeing twice does nothing and a
// null R3D_sceneWindow tells SCENE_DrawSoftware that no park is loaded.
void freewindow(WINDOW *&w) {
    if (w) deletewindow(w);
    w = nullptr;
}

} // namespace

bool SCENE_OpenSoftware(int width, int height, std::string &error) {
    if (!ramheapexists()) initram();
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    R3D_renderer = 0;
    if (!initgraphics(width, height, 8)) {
        error = "the 8-bit display could not be set up";
        return false;
    }
    initfontdraw();
    setfont(systemfont());
    R3D_ResetLayerFlags();
    return true;
}

bool SCENE_LoadParkSoftware(int stadium, std::string &error, int sky) {
    // Releases the windows and art of an earlier load, finished or failed halfway, before the
    // globals that hold them are set again.
    SCENE_FreeParkSoftware();
    const int number = R3D_StadiumNumber(stadium);
    GAME_block.stadium = uint8_t(number);
    R3D_stadiumRecord = &R3D_StadiumInfo[size_t(number)];
    // The mask keeps the sky within 0..3, so 6 is taken as 2; the same mask picks the backdrop
    // below.
    FE_settings.byte(FE_SKY) = uint8_t(sky & 3);
    if (!R3D_LoadStadiumWalls(number)) {
        error = R3D_stadiumError;
        return false;
    }
    R3D_LoadStadium();
    if (!R3D_stadiumArt || !R3D_pictureTable) {
        error = R3D_artError;
        return false;
    }
    // The scene and background windows take the display's size, so SCENE_OpenSoftware must have
    // run first.
    R3D_sceneWindow = makewindow(screenwidth, screenheight);
    R3D_backgroundWindow = makewindow(screenwidth, screenheight);
    R3D_workWindow = makewindow(160, 160);
    if (!R3D_sceneWindow || !R3D_backgroundWindow || !R3D_workWindow) {
        error = "no room for the scene's windows";
        return false;
    }
    GZONE_Create(500);
    // Every frame drawn whole: a shot is one frame.
    R3D_reuseStill = 0;
    R3D_stillFrames = 0;
    R3D_fullFlip = 1;
    static constexpr uint32_t backdrops[4] = {0xff141418u, 0xff23231eu, 0xff5a5a80u, 0xff828282u};
    FIELDDRAW_SetBackdropColour(argbtocolour(backdrops[sky & 3]));
    R3D_InitMarkerColours();
    return true;
}

void SCENE_FreeParkSoftware() {
    freewindow(R3D_sceneWindow);
    freewindow(R3D_backgroundWindow);
    freewindow(R3D_workWindow);
    GZONE_Free();
    nullwindow();
    SCENE_FreePark();
}

bool SCENE_DrawSoftware(const SCENE_Options &options, std::vector<uint32_t> &pixels, int &width,
                        int &height, std::string &error) {
    if (!R3D_sceneWindow) {
        error = "no park is loaded";
        return false;
    }
    // Set again for each shot, so that nothing an earlier frame left in them carries over.
    R3D_stillFrames = 0;
    R3D_fullFlip = 1;
    // The camera stands where the options put it: the director does not move it first, and
    // the frame is a moving camera's, whole, never a still camera's repeat.
    R3D_frameDrawn = 0;
    CAMERA_live = options.camera;
    // The complement differs from the live yaw in every bit, so the copy cannot match it: 8192 is
    // stored as -8193.
    R3D_cameraCopy[0] = ~CAMERA_live.yaw;
    // Full wear, 65536, gives 65536 * 3 / 2 = 98304 ticks, and half wear, 32768, gives 49152. The
    // product is taken in 64 bits so that it cannot overflow before the division.
    GAME_tickClock.store(int32_t(int64_t(options.clockBlend) * 3 / 2));
    R3D_hudHidden = options.hud ? 0 : 1;
    R3D_RenderFrame();
    SCENE_ReadSceneWindow(pixels, width, height);
    return true;
}

// A park must be loaded, since the scene window is read directly. The palette is fetched on each
// call, so the colours are those in force now.
void SCENE_ReadSceneWindow(std::vector<uint32_t> &pixels, int &width, int &height) {
    // The scene window's bytes through the game palette.
    uint32_t palette[256];
    getpalette(0, 256, palette);
    const WINDOW &w = *R3D_sceneWindow;
    width = w.width;
    height = w.height;
    pixels.assign(size_t(width) * size_t(height), 0);
    // The pixels follow a header of WINDOW_SHAPEHEADER bytes at the start of the bitmap.
    const uint8_t *bytes = w.bitmap + WINDOW_SHAPEHEADER;
    // Source rows lie rowbytes apart, while the output is packed by width: at width 640, x 3 of
    // row 2 goes to pixel 1283 but is read from 2 * rowbytes + 3. The mask clears the top byte,
    // leaving 0x00RRGGBB.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            pixels[size_t(y * width + x)] =
                palette[bytes[size_t(y) * size_t(w.rowbytes) + size_t(x)]] & 0xFFFFFFu;
}
