// A scene drawn without a game.
#include "scene.h"

#include "big.h"
#include "ddx.h"
#include "display.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "r3dgame.h"
#include "r3dstadart.h"
#include "drv3d.h"
#include "fatal.h"
#include "font.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dtext.h"
#include "stadinfo.h"
#include "stadium.h"
#include "text.h"
#include "vortik.h"
#include "windisplay.h"

#include <cstdio>
#include <cstring>

bool SCENE_Open(std::string &error) {
    if (!ramheapexists()) initram();
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    if (!initgraphics(640, 480, 16)) {
        error = "the display could not be set up";
        return false;
    }
    initfontdraw();
    setfont(systemfont());
    if (DRV3D_OpenDriver() == 0) {
        restoregraphics();
        error = "the 3D driver could not be opened";
        return false;
    }
    DRV3D_InitDisplay();
    DRV3D_BuildFont();
    R3D_ResetLayerFlags();
    return true;
}

void SCENE_Close() {
    SCENE_FreePark();
    DRV3D_FreeFont();
    DRV3D_CloseDriver();
    restoregraphics();
}

bool SCENE_LoadPark(int stadium, std::string &error, int sky) {
    SCENE_FreePark();
    // A game starts with the driver's textures cleared (the display is set up afresh for
    // each): so does each park here, or a run of parks would fill the driver's memory.
    if (vortikdriver.treset) vortikdriver.treset();
    DRV3D_FreeFont();
    DRV3D_BuildFont();
    const int number = R3D_StadiumNumber(stadium);
    GAME_block.stadium = uint8_t(number);
    R3D_stadiumRecord = &R3D_StadiumInfo[size_t(number)];
    FE_settings.byte(FE_SKY) = uint8_t(sky & 3);
    if (!R3D_LoadStadiumArt(number)) {
        error = R3D_artError;
        R3D_stadiumRecord = nullptr;
        return false;
    }
    R3D_LoadTeamArt();
    R3D_SetStadiumColours();
    if (R3D_stadiumRecord->infieldArc) R3D_BuildInfieldArc();
    return true;
}

void SCENE_FreePark() {
    R3D_FreeStadium();
    R3D_stadiumRecord = nullptr;
}

bool SCENE_Draw(const SCENE_Options &options, std::vector<uint32_t> &pixels, int &width,
                int &height, std::string &error) {
    CAMERA_live = options.camera;
    // The chalk wears with the game clock: 98,304 ticks wear it out.
    GAME_tickClock.store(int32_t(int64_t(options.clockBlend) * 3 / 2));
    R3D_hudHidden = options.hud ? 0 : 1;
    R3D_RenderFrame();
    if (!ddx_lastframe(pixels, &width, &height)) {
        error = "no frame was shown";
        return false;
    }
    return true;
}
