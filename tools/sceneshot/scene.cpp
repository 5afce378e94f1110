// A scene drawn without a game.
#include "scene.h"

#include "anim.h"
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
#include "fielder.h"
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
#include "umpire.h"
#include "vortik.h"
#include "windisplay.h"

#include <cstdio>
#include <cstring>
#include <string>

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
    SCENE_ClearActors();
    if (ANIM_MotionBank) ANIM_FreeMotionBank();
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

namespace {
// The batter's stance: the bank's first stance, a right-hander's.
constexpr int BATTERSTANCE = 79;
constexpr int SETTLETICKS = 64;
} // namespace

bool SCENE_PoseActors(std::string &error) {
    SCENE_ClearActors();
    GAME_InstallLinks();
    // Resetting the parts draws each umpire's build from the game's generator: here no
    // generator is drawn and the umpires stand at their plain build.
    const auto random15 = ANIM_link.random15;
    ANIM_link.random15 = nullptr;
    int loaded = 1;
    if (ANIM_MotionBank)
        ANIM_InitActors();
    else
        loaded = ANIM_LoadMotionBank();
    ANIM_link.random15 = random15;
    if (!loaded || !R3D_modelRends) {
        error = std::string("the motion bank could not be loaded: ") + ANIM_bankError;
        return false;
    }
    FIELDER_InitFieldPoints();
    GAME_block.fieldingTeam = 0;
    GAME_block.catcher = 0;
    GAME_block.pitcher = 1;
    GAME_block.batter = 10;
    auto place = [](int actor, int slot, int side, const int32_t *at, uint32_t flags) {
        GAME_Actor &a = GAME_actors[actor];
        a.teamBits = GAME_TB_ONFIELD | (side ? GAME_TB_SIDE : 0u) | uint32_t(slot);
        a.lineupSlot = uint8_t(slot);
        a.fieldingSlot = uint8_t(slot);
        a.ratings = side * GAME_ROSTERSLOTS + slot;
        a.controller = GAME_NONE; // the computer's: no marker over him
        a.anim.flags = flags;
        std::memcpy(a.position, at, sizeof a.position);
        return &a;
    };
    GAME_Actor *batter = place(10, 0, 1, FIELDER_fieldPoints[FIELDER_PT_BOX + 2], 0);
    ANIM_StartSequence(&batter->anim, BATTERSTANCE, 0, 0);
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = place(slot, slot, 0, FIELDER_fieldPoints[FIELDER_PT_STANDARD + slot],
                              ANIM_FIELDING | (slot == 0 ? ANIM_CATCHER : 0u));
        if (slot == 0)
            ANIM_StartSequence(&f->anim, FIELDER_SEQ_CATCHERSTANCE, 128, 0);
        else
            FIELDER_Stand(f, FIELDER_AngleTo(f->position, batter->position));
    }
    UMPIRE_Reset();
    UMPIRE_Crouch();
    // A part blends into a sequence from the pose it held: the stances are played a while
    // so that each shows its own pose, not the blend out of the reset one.
    const int32_t pending = GAME_ticksPending;
    GAME_ticksPending = 1;
    auto play = [](ANIM_Part *part, int32_t *position) {
        ANIM_AdvanceFrame(part, position);
        ANIM_UpdateActor(part, position);
    };
    for (int tick = 0; tick < SETTLETICKS; tick++) {
        for (GAME_Actor &a : GAME_actors)
            if (a.teamBits & GAME_TB_ONFIELD) play(&a.anim, a.position);
        for (GAME_Umpire &u : GAME_umpires) play(&u.anim, u.position);
    }
    GAME_ticksPending = pending;
    return true;
}

bool SCENE_PoseAllActors(std::string &error) {
    if (!SCENE_PoseActors(error)) return false;
    // Three runners a step off the bases toward home and six of the visitors along the
    // first-base line, all facing the plate, standing as fielders stand (no glove work).
    static constexpr int32_t spots[9][2] = {{-60, 1380},   {-1390, 1390}, {-1380, 60},
                                            {200, 300},    {200, 500},    {200, 700},
                                            {200, 900},    {200, 1100},   {200, 1300}};
    const int32_t plate[3] = {0, 0, 0};
    for (int k = 0; k < 9; k++) {
        GAME_Actor &a = GAME_actors[11 + k];
        a.teamBits = GAME_TB_ONFIELD | GAME_TB_SIDE | uint32_t(k + 1);
        a.lineupSlot = uint8_t(k + 1);
        a.fieldingSlot = uint8_t(k + 1);
        a.ratings = GAME_ROSTERSLOTS + k + 1;
        a.controller = GAME_NONE;
        a.anim.flags = 0;
        a.position[0] = spots[k][0];
        a.position[1] = 0;
        a.position[2] = spots[k][1];
        FIELDER_Stand(&a, FIELDER_AngleTo(a.position, plate));
    }
    // The home side's tenth beside the third-base line.
    GAME_Actor &tenth = GAME_actors[9];
    tenth.teamBits = GAME_TB_ONFIELD | 9u;
    tenth.lineupSlot = tenth.fieldingSlot = 9;
    tenth.ratings = 9;
    tenth.controller = GAME_NONE;
    tenth.anim.flags = ANIM_FIELDING;
    tenth.position[0] = -900;
    tenth.position[1] = 0;
    tenth.position[2] = -160;
    FIELDER_Stand(&tenth, FIELDER_AngleTo(tenth.position, plate));
    const int32_t pending = GAME_ticksPending;
    GAME_ticksPending = 1;
    for (int tick = 0; tick < SETTLETICKS; tick++)
        for (int k = 9; k < GAME_ACTORS; k++) {
            ANIM_AdvanceFrame(&GAME_actors[k].anim, GAME_actors[k].position);
            ANIM_UpdateActor(&GAME_actors[k].anim, GAME_actors[k].position);
        }
    GAME_ticksPending = pending;
    return true;
}

void SCENE_ClearActors() {
    for (GAME_Actor &a : GAME_actors) a.teamBits &= ~GAME_TB_ONFIELD;
    for (GAME_Umpire &u : GAME_umpires) u.moving = 0;
}
