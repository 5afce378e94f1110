// The heads-up display drawn without a game: each panel and overlay from one fixture game
// state, on a plain backdrop, through the frame's HUD drawing.
#include "scene.h"

#include "controller.h"
#include "ddx.h"
#include "derby.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "strategy.h"
#include "hudhelp.h"
#include "hudnotice.h"
#include "condition.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "linescore.h"
#include "matchsetup.h"
#include "palette.h"
#include "playerdb.h"
#include "r3dframe.h"
#include "r3dgame.h"

#include <cstring>

namespace {

void name(int side, int slot, const char *text) {
    std::strncpy(GAME_block.names[side][slot], text, GAME_NAMEBYTES - 1);
}

// A runner of side 0 at a world point, driven by a controller of the layout (-1 none).
void runner(int slot, int actor, const int32_t *at, int controller, int layout) {
    GAME_Actor &a = GAME_actors[actor];
    a.teamBits = uint32_t(actor % 10) | GAME_TB_ONFIELD;
    std::memcpy(a.position, at, sizeof a.position);
    a.controller = controller;
    if (controller >= 0) CONTROLLER_slots[controller].indexLayout = uint8_t(layout << 4);
    GAME_block.runners[slot] = actor;
}

} // namespace

const char *const SCENE_hudPanels[SCENE_HUDPANELS] = {
    "scorebug", "countbox", "fieldmap", "batterplate", "overlay00", "overlay02", "overlay10",
    "overlay11", "overlay12", "overlay13", "overlay16", "overlay19", "matchup", "wind",
    "battingcontrols", "pitchlocation", "overlay05", "overlay07", "overlay06", "overlay09",
    "overlay04", "overlay14", "caption"};

void SCENE_HudFixture() {
    GAME_block = {};
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    HUD_Init();
    for (GAME_Actor &a : GAME_actors) {
        a.controller = GAME_NONE;
        a.ratings = GAME_NONE;
    }
    GAME_block.runners[0] = GAME_block.runners[1] = GAME_block.runners[2] = GAME_block.runners[3] =
        GAME_NONE;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    GAME_state[GAME_HOMETEAM] = 0;     // CPH at home
    GAME_state[GAME_HOMETEAM + 1] = 1; // VMB visiting
    GAME_state[GAME_INNING] = 11;      // the bottom of the 11th
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_state[GAME_BALLS] = 3;
    GAME_state[GAME_STRIKES] = 2;
    GAME_state[GAME_OUTS] = 2;
    GAME_state[HUD_GS_ATBATVIEW] = 1;
    GAME_state[HUD_GS_INFOBOX] = 1;
    GAME_state[HUD_GS_MARKER] = 1;
    GAME_state[GAME_LINESCORE_VISITORS + 3] = 2;
    GAME_state[GAME_LINESCORE_HOME + 7] = 2;
    GAME_score[0] = 2;
    GAME_score[1] = 7;
    GAME_score[4] = 2;
    GAME_score[5] = 9;
    GAME_score[6] = 1;
    const int32_t bases[4][3] = {{0, 0, 0}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};
    std::memcpy(GAME_block.basePoints, bases, sizeof bases);
    // The batter (side 0, slot 3), the visitors' pitcher (side 1, slot 1).
    GAME_block.batter = 3;
    GAME_actors[3].teamBits = 3 | GAME_TB_ONFIELD;
    GAME_actors[3].ratings = 3;
    GAME_actors[3].fieldingSlot = 6;
    GAME_block.pitcher = 11;
    GAME_actors[11].teamBits = GAME_TB_SIDE | 1 | GAME_TB_ONFIELD;
    GAME_actors[11].ratings = GAME_ROSTERSLOTS + 1;
    GAME_actors[11].fieldingSlot = 1;
    name(0, 3, "Ivo Gaskdale");
    name(1, 1, "Teodor Brannwick");
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][3], 6, 27);
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[1][1], 6, 41);
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[1][1], 9, 1);
    // Runners on first and third, driven by controllers of layouts 0 and 3.
    runner(1, 5, bases[1], 0, 0);
    runner(3, 7, bases[3], 1, 3);
    // Wind of 12 miles an hour over the game's wind option.
    WIND_speed = int32_t((int64_t(12) << 32) / 25631);
    WIND_angle = 0x3000;
    FE_settings.byte(FE_WINDBYTE) = 1;
    // The derby's figures for its overlays: hitter 2 of 4, two home runs.
    ROSTER_derbyRecord.count = 4;
    ROSTER_derbyRecord.limitKind = 1;
    DERBY_state.hitter = 1;
    DERBY_state.homeRuns[1] = 2;
    DERBY_state.total[1] = 810;
    DERBY_state.longest[1] = 431;
    DERBY_state.bestStreak[1] = 2;
    DERBY_state.count = 6;
    BALL_state.position[2] = 380 * 16;
    BALL_state.live = 1;
    BALL_state.targetPoint[0] = 0;
    BALL_state.targetPoint[2] = 60 * 16 + 6;
    // A person at the keyboard bats; a class-2 pad pitches and holds the infield group.
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    GAME_state[GAME_CONTROLLERSIDES + 1] = 1;
    for (int c = 2; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
    CONTROLLER_slots[1].deviceClass = 2;
    CONTROLLER_slots[1].heldButtons = 0x2000;
    CONTROLLER_slots[0].heldButtons = 0x0600;
    GAME_actors[3].controller = 0;
    GAME_actors[11].controller = 1;
    GAME_state[MANAGE_GS_OFFENSEMENU] = 0;
    GAME_state[MANAGE_GS_DEFENSEMENU] = 1;
    HUD_pitchList = [](int list[4]) {
        list[0] = 0, list[1] = 5, list[2] = 6;
        return 3;
    };
}

// The announcements' rosters: ten named players a side, the home side's two changes, its
// batter hurt, everyone batting in position order.
static void announcements() {
    for (int side = 0; side < 2; side++) {
        GAME_state[ROSTER_GS_COUNT + side] = 10;
        for (int slot = 0; slot < 10; slot++) {
            if (!GAME_block.names[side][slot][0]) name(side, slot, side ? "Sten Harwick" : "Odo Quillfar");
            PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 6, 10 + slot);
        }
        for (int k = 0; k < 9; k++) {
            GAME_block.battingOrder[side][k] = uint8_t(k);
            GAME_block.positionSlot[side][k] = uint8_t(k);
        }
    }
    HUD_substitutionTeam = 0;
    HUD_substitutionQueue.count[0] = 2;
    HUD_substitutionQueue.incoming[0][0] = 8, HUD_substitutionQueue.outgoing[0][0] = 3;
    HUD_substitutionQueue.position[0][0] = 6;
    HUD_substitutionQueue.incoming[0][1] = 9, HUD_substitutionQueue.outgoing[0][1] = 5;
    HUD_substitutionQueue.position[0][1] = 1;
    HUD_injuryTeam = 0;
    HUD_injuryQueue.count[0] = 1;
    HUD_injuryQueue.slot[0][0] = 3;
    ROSTER_today = 40;
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][3], 25, 24);
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][3], 24, 43);
}

namespace {

// The fixture's game state for a panel, then the panel drawn into the current frame.
void drawpanel(int panel) {
    switch (panel) {
        case 0: HUD_DrawScoreBug(); break;
        case 1: HUD_DrawCountBox(); break;
        case 2: HUD_DrawFieldMap(); break;
        case 3: HUD_DrawPlayerBoxes(0, 1, 0); break;
        case 4: HUD_DrawHrDistance(0); break;
        case 5: HUD_DrawHrRbi(0); break;
        case 6: HUD_DrawDerbyBox(); break;
        case 7:
            HUD_hitDistance = -412;
            HUD_DrawHitDistance();
            break;
        case 8: HUD_DrawPitchSpeed(94, 0); break;
        case 9: HUD_DrawMessage("Out - Infield Fly Rule"); break;
        case 10: HUD_DrawGroundMarker(); break;
        case 11: HUD_DrawDerbyResults(); break;
        case 12:
            HUD_PrepareLineScore();
            HUD_DrawMatchupPanel();
            break;
        case 13: HUD_DrawWindPanel(); break;
        // The help panels and menus for a person: the batter on the keyboard (controller
        // 0), the pitcher on a class-2 pad (controller 1), three pitches, the swing and the
        // infield groups held.
        case 14: HUD_DrawBattingControls(); break;
        case 15: HUD_DrawPitchLocation(); break;
        case 16: HUD_DrawPitchSelect(); break;
        case 17: HUD_DrawOffenceMenu(); break;
        case 18: HUD_DrawDefenceMenu(); break;
        // The announcements: two changes of the home side, the batter hurt, the visitors
        // due up, and a caption with tab columns.
        case 19: HUD_DrawSubstitution(4); break;
        case 20: HUD_DrawInjury(4); break;
        case 21: HUD_DrawDueUp(40); break;
        case 22:
            HUD_SetCaptionText("LF", "27", "Ivo Gaskdale", ".312",
                               "\tAVG\tSLG\tHR\tRBI\n\t.312\t.540\t21\t64");
            HUD_StartCaption(3);
            HUD_DrawCaptionPanel();
            break;
    }
}

bool preparepanel(int panel, std::string &error) {
    if (panel < 0 || panel >= SCENE_HUDPANELS) {
        error = "no such HUD panel";
        return false;
    }
    SCENE_HudFixture();
    CAMERA_live = SCENE_Options{}.camera;
    GAME_state[GAME_DERBY] = panel == 6 || panel == 11 ? 1 : 0;
    if (panel >= 19) announcements();
    return true;
}

constexpr uint32_t BACKDROP = 0xff4a6a4a; // a plain backdrop behind the panels

} // namespace

bool SCENE_DrawHud(int panel, std::vector<uint32_t> &pixels, int &width, int &height,
                   std::string &error) {
    if (!preparepanel(panel, error)) return false;
    R3D_BeginFrame();
    DRV3D_FillRect(0, 0, screenwidth, screenheight, BACKDROP);
    drawpanel(panel);
    R3D_EndFrame();
    if (!ddx_lastframe(pixels, &width, &height)) {
        error = "no frame was shown";
        return false;
    }
    return true;
}

bool SCENE_DrawHudSoftware(int panel, std::vector<uint32_t> &pixels, int &width, int &height,
                           std::string &error) {
    if (!R3D_sceneWindow) {
        error = "no park is loaded";
        return false;
    }
    if (!preparepanel(panel, error)) return false;
    setwindow(R3D_sceneWindow);
    fillwindow(argbtocolour(BACKDROP));
    drawpanel(panel);
    nullwindow();
    SCENE_ReadSceneWindow(pixels, width, height);
    return true;
}
