// The manager overlay drawn without a game: both pages, with their panels slid away and
// fully shown, each roster page and statistics mode, over the HUD's fixture game state with
// two full rosters, nine charted pitches and a hitting chart, through the 3D driver at 640 x 480 (the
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
#include "emanagerpanels.h"
#include "bullpen.h"
#include "condition.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "stats.h"
#include "statslive.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "fewidget.h"
#include "hud.h"
#include "hudnotice.h"
#include "hudstyle.h"
#include "mem.h"
#include "palette.h"
#include "r3dframe.h"
#include "rowspace.h"
#include "strategy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void (*SCENE_managerPrepare)() = nullptr;
std::string SCENE_managerChat;
int SCENE_managerNotice = 0;
int SCENE_managerInjured = 0;
std::string SCENE_managerSent;

namespace {

// Each shot: its page, whether the panels are shown, and the panels' pages and modes.
struct ManagerShot {
    const char *name;
    bool offence, open;
    int32_t rosterPage, statsMode, extended, opponentsPage;
    int32_t defenceRosterPage, battingPage, hittingChart, selection;
};
constexpr ManagerShot shots[SCENE_MANAGERSHOTS] = {
    {"offence_closed", true, false, 0, 1, 0, 6, 9, 12, 0, -1},
    {"offence_open", true, true, 0, 1, 0, 6, 9, 12, 0, 3},
    {"defence_closed", false, false, 0, 1, 0, 6, 9, 12, 0, -1},
    {"defence_open", false, true, 0, 1, 0, 6, 9, 12, 0, 4},
    {"offence_today", true, true, 0, 2, 0, 7, 9, 12, 0, -1},
    {"offence_situation", true, true, 0, 3, 1, 8, 9, 12, 0, -1},
    {"offence_fielders", true, true, 4, 1, 0, 6, 9, 12, 0, 5},
    {"offence_bullpen", true, true, 5, 1, 0, 8, 9, 12, 0, -1},
    {"defence_fielders", false, true, 0, 1, 0, 6, 10, 13, 1, -1},
    {"defence_bullpen", false, true, 0, 1, 0, 6, 11, 14, 1, -1},
};

} // namespace

const char *const SCENE_managerShots[SCENE_MANAGERSHOTS] = {
    shots[0].name, shots[1].name, shots[2].name, shots[3].name, shots[4].name,
    shots[5].name, shots[6].name, shots[7].name, shots[8].name, shots[9].name};

namespace {

constexpr const char *firstNames[] = {"Arvo",    "Bram",  "Cosmo",  "Dario", "Emil",
                                      "Fennick", "Gale",  "Hollis", "Ilmar", "Jory",
                                      "Kasimir", "Lorne", "Milo"};
constexpr const char *lastNames[] = {
    "Quillfeather", "Dunmarrow",  "Sallowby", "Teskett", "Orrinwade", "Pelbrook", "Vantreece",
    "Harlowe",      "Mirrendale", "Caskwell", "Brindle", "Fenwarden", "Ostrander"};

// Two full rosters: slots 0..8 start at their own positions (slot 1 the pitcher), 9..15 the
// bench, 16..24 pitchers; season and game figures for the panels; two relievers warming
// (one ready), a reliever and a bench player already used; nine pitches charted to the
// batter, who hits 3, 3 and 4 balls to left, centre and right.
void rosterfixture() {
    for (int side = 0; side < 2; side++) {
        GAME_state[ROSTER_GS_COUNT + side] = 25;
        GAME_state[STATS_GS_ROSTERCOUNT + side] = 25;
        int pitchers = 0;
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
            char text[GAME_NAMEBYTES];
            std::snprintf(text, sizeof text, "%s %s", firstNames[(slot + 5 * side) % 13],
                          lastNames[(3 * slot + side) % 13]);
            std::memset(GAME_block.names[side][slot], 0, GAME_NAMEBYTES);
            std::memcpy(GAME_block.names[side][slot], text, std::strlen(text));
            PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[size_t(side)][size_t(slot)];
            const bool pitcher = slot == 1 || slot >= 16;
            const int position = slot < 9 ? slot : pitcher ? 1 : (slot == 9 ? 0 : slot - 8);
            PLAYERDB_SetAttribute(&r, 6, (7 * slot + 11 * side + 3) % 60 + 1);
            PLAYERDB_SetAttribute(&r, 9, position);
            PLAYERDB_SetAttribute(&r, 11, slot % 3 == 0);
            PLAYERDB_SetAttribute(&r, 19, 40 + (slot * 7) % 50);
            PLAYERDB_SetAttribute(&r, 22, 35 + (slot * 11) % 60);
            GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot] =
                uint8_t(pitcher ? pitchers++ : 255);
            STATS_BattingSlot &b = STATS_gameBatting[size_t(side)][size_t(slot)];
            const int atbats = pitcher ? 20 + slot : 210 + 13 * slot;
            STATS_SetBatterField(b.period[STATS_SEASON], STATS_ATBATS, atbats, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], 2, atbats / 5, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], 3, atbats / 25, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], 5, pitcher ? 0 : slot % 9 + 2, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], STATS_RBI, atbats / 6, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], 13, slot % 5, 0);
            STATS_SetBatterField(b.period[STATS_SEASON], 18, slot % 3, 0);
            STATS_SetBatterField(b.period[STATS_THISGAME], STATS_ATBATS, slot < 9 ? 3 : 0, 0);
            STATS_SetBatterField(b.period[STATS_THISGAME], 2, slot % 4 == 0 && slot < 9, 0);
        }
        for (int position = 0; position < 10; position++) {
            GAME_Actor &a = GAME_actors[10 * side + position];
            if (position == 9) {
                a.ratings = GAME_NONE;
                continue;
            }
            a.teamBits = (a.teamBits & ~uint32_t(GAME_TB_SLOT | GAME_TB_SIDE)) |
                         uint32_t(position) | (side ? uint32_t(GAME_TB_SIDE) : 0u) |
                         GAME_TB_ONFIELD;
            a.ratings = side * GAME_ROSTERSLOTS + position;
            a.fieldingSlot = uint8_t(position);
        }
        static constexpr uint8_t order[9] = {6, 3, 7, 2, 5, 8, 0, 4, 1};
        std::memcpy(GAME_block.battingOrder[side], order, 9);
        ATBAT_bullpen[side][0] = 16;
        ATBAT_bullpen[side][1] = 17;
        ATBAT_MarkPitcherReady(side, 16);
        for (int used : {18, 11}) {
            GAME_Actor probe = GAME_actors[10 * side];
            probe.teamBits = (probe.teamBits & ~uint32_t(GAME_TB_SLOT)) | uint32_t(used);
            STATS_MarkAppeared(GAME_ActorBits(&probe));
        }
    }
    // The batter (side 0, slot 3) leads off the order from its second place.
    GAME_state[GAME_ORDERINDEX] = 1;
    GAME_state[GAME_ORDERINDEX + 1] = 4;
    GAME_block.batter = 3;
    GAME_block.pitcher = 11;
    STATS_BattingSlot &batter = STATS_gameBatting[0][3];
    static constexpr int balls[9] = {1, 1, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 9; i++)
        STATS_SetBatterField(batter.period[STATS_SEASON], 32 + i, balls[i], 0);
    EMANAGER_State &m = EMANAGER_state;
    m.chartCount = 9;
    static constexpr int at[9][2] = {{-30, 40}, {20, -60},  {90, 10},  {-110, -20}, {0, 0},
                                     {45, 95},  {-60, -90}, {130, 70}, {10, 130}};
    static constexpr int kinds[9] = {0, 6, 2, 0, 5, 1, 3, 0, 8};
    static constexpr int results[9] = {3, 2, 3, 4, 2, 3, 4, 2, 0};
    for (int i = 0; i < 9; i++)
        m.chart[i] = {at[i][0], at[i][1], 200, 240, 0, 0, kinds[i], 84 + 3 * i, results[i]};
    m.lastKind = 8;
    m.lastSpeed = 84 + 24;
}

// The menu opened for the shot's page (the home side is managed; it bats on the offence
// page) with every panel of the page in the shot's state and its pages and modes.
bool openpage(int shot, std::string &error) {
    const ManagerShot &s = shots[shot];
    GAME_state[GAME_BATTINGSIDE] = s.offence ? 0 : 1;
    GAME_block.batter = s.offence ? 3 : 13;
    GAME_block.pitcher = s.offence ? 11 : 1;
    EMANAGER_State &m = EMANAGER_state;
    m.rosterPage = s.rosterPage, m.statsMode = s.statsMode, m.extended = s.extended;
    m.opponentsPage = s.opponentsPage, m.defenceRosterPage = s.defenceRosterPage;
    m.battingPage = s.battingPage, m.hittingChart = s.hittingChart;
    m.selection = s.offence ? s.selection : -1;
    m.defenceSpare[2] = s.offence ? 0 : s.selection + 1;
    m.subState = EMANAGER_SUB_CLOSED;
    EMANAGER_OpenMenu();
    for (int i = 0; i < 3 && m.subState != EMANAGER_SUB_MENU; i++) EMANAGER_Update();
    if (m.subState != EMANAGER_SUB_MENU) {
        error = "the manager's menu did not open";
        return false;
    }
    // The sliding panels (those with a slid-away offset) at this screen height.
    EMANAGER_AnchorPanels(screenheight);
    for (int p = 0; p < EMANAGER_PANELS; p++)
        if (EMANAGER_panels[p].def.offsets[0])
            EMANAGER_SetPanelState(p, s.open ? EMANAGER_panels[p].def.highest : 0);
    EMANAGER_RefreshPanels();
    // The open pages show a button under the pointer and one held down: their labels stay.
    if (s.open && s.selection >= 0) {
        const char *hovered = s.offence ? "OFFSTART" : "DEFSTART";
        const char *held = s.offence ? "OFFAUTOBUTTON" : "DEFAUTOBUTTON";
        FE_SetButtonState(EMANAGER_Node(EMANAGER_W(hovered)), FE_FACE_HIGHLIGHT);
        FE_SetButtonState(EMANAGER_Node(EMANAGER_W(held)), FE_FACE_PRESSED);
    }
    if (!SCENE_managerChat.empty()) EMANAGER_ShowPeerChat(SCENE_managerChat.c_str());
    if (!SCENE_managerSent.empty()) {
        FELAYOUTSTRUCT *line = EMANAGER_Node(EMANAGER_W("LOCALCHAT"));
        FE_HideNode(EMANAGER_Node(EMANAGER_W("LOCALCHATGRP")));
        EMANAGER_ChatButton();
        if (line) std::snprintf(line->textBuf, sizeof line->textBuf, "%s_", SCENE_managerSent.c_str());
        EMANAGER_SendChat();
    }
    // The players hurt (the longest injury's name among them), and no others.
    static constexpr uint8_t hurt[3][2] = {{4, 38}, {6, 18}, {0, 13}}; // slot, condition
    for (int k = 0; k < 3; k++) {
        PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[0][hurt[k][0]];
        PLAYERDB_SetAttribute(&r, 25, k < SCENE_managerInjured ? hurt[k][1] : 0);
        PLAYERDB_SetAttribute(&r, 24, k < SCENE_managerInjured ? ROSTER_today + 15 * k + 12 : 0);
    }
    if (SCENE_managerNotice > 0 || SCENE_managerInjured > 0) {
        // The notices asked for, listed before the page: the home side's changes (one to
        // three) and its players hurt (one to three, the longest injuries' names among them).
        static constexpr uint8_t changes[3][3] = {{9, 3, 3}, {17, 1, 1}, {12, 7, 7}};
        HUD_substitutionTeam = 0;
        HUD_substitutionQueue.count[0] = uint8_t(std::clamp(SCENE_managerNotice, 0, 3));
        HUD_substitutionQueue.count[1] = 0;
        for (int k = 0; k < 3; k++) {
            HUD_substitutionQueue.incoming[0][k] = changes[k][0];
            HUD_substitutionQueue.outgoing[0][k] = changes[k][1];
            HUD_substitutionQueue.position[0][k] = changes[k][2];
        }
        HUD_injuryTeam = 0;
        HUD_injuryQueue.count[0] = uint8_t(std::clamp(SCENE_managerInjured, 0, 3));
        HUD_injuryQueue.count[1] = 0;
        for (int k = 0; k < 3; k++) HUD_injuryQueue.slot[0][k] = hurt[k][0];
        // With both, the changes wait behind the injuries (step 1) as a game holds them.
        HUD_overlayCount = 0;
        for (const int type : {HUD_SUBSTITUTION, HUD_INJURY}) {
            if ((type == HUD_SUBSTITUTION ? SCENE_managerNotice : SCENE_managerInjured) <= 0)
                continue;
            HUD_overlays[HUD_overlayCount] = {};
            HUD_overlays[HUD_overlayCount].type = type;
            if (type == HUD_SUBSTITUTION && SCENE_managerInjured > 0)
                HUD_overlays[HUD_overlayCount].state = 1;
            HUD_overlayCount++;
        }
        HUD_overlays[HUD_overlayCount] = {};
        HUD_overlays[HUD_overlayCount++].type = HUD_MANAGERPANEL;
    }
    if (SCENE_managerPrepare) SCENE_managerPrepare();
    return true;
}

// The page, with what the HUD lists over it when a notice is asked for.
void drawpage() {
    if (SCENE_managerNotice > 0 || SCENE_managerInjured > 0)
        HUD_DrawOverlayList();
    else
        HUD_DrawManagerPanel();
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
    STRATEGY_AlignmentIds(); // as the play states give the record the presets' ids
    rosterfixture();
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
    // The HUD's font, text styles and pictures as a game on the card has them.
    HUD_SetupForResolution(screenwidth, screenheight);
    if (!openpage(shot, error)) return false;
    R3D_BeginFrame();
    DRV3D_FillRect(0, 0, screenwidth, screenheight, 0xff4a6a4a); // a plain backdrop
    drawpage();
    R3D_EndFrame();
    if (!ddx_lastframe(pixels, &width, &height)) {
        error = "no frame was shown";
        return false;
    }
    return true;
}

bool SCENE_DrawManagerSoftware(int shot, std::vector<uint32_t> &pixels, int &width, int &height,
                               std::string &error, int screenW, int screenH) {
    if (shot < 0 || shot >= SCENE_MANAGERSHOTS) {
        error = "no such manager shot";
        return false;
    }
    const int savedRenderer = R3D_renderer, savedWidth = screenwidth, savedHeight = screenheight;
    uint32_t savedPalette[256], game[256];
    getpalette(0, 256, savedPalette);
    for (int i = 0; i < 256; i++)
        game[i] = 0xFF000000u | uint32_t(defaultpalette[size_t(3 * i)]) << 16 |
                  uint32_t(defaultpalette[size_t(3 * i + 1)]) << 8 |
                  defaultpalette[size_t(3 * i + 2)];
    setpalette(0, 256, game);
    makeinversepalette();
    R3D_renderer = 0;
    screenwidth = screenW;
    screenheight = screenH;
    WINDOW *page = createwindow(screenW, screenH, 8, defaultheapflags);
    bool ok = page != nullptr;
    if (!ok) error = "no " + std::to_string(screenW) + " x " + std::to_string(screenH) + " window";
    if (ok) {
        // The HUD's font, text styles and pictures as a software game at this size has them,
        // made for the 8-bit page.
        setwindow(page);
        HUD_SetupForResolution(screenW, screenH);
        // The park's art is the card's (the page needs it): its pictures are no software
        // shapes, so the HUD has none here (the injury notice shows no emblem).
        for (HUD_PictureHandle &picture : HUD_pictures) {
            if (picture.mark == HUD_PICOWNED && picture.shape)
                releasememadr(const_cast<SHAPEHEADER *>(picture.shape));
            picture = {};
        }
        ok = openpage(shot, error);
    }
    if (ok) {
        setwindow(page);
        fillwindow(uint32_t(nearestcolour(0xff4a6a4a))); // a plain backdrop
        drawpage();
        width = screenW;
        height = screenH;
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
    HUD_SetupForResolution(savedWidth, savedHeight);
    return ok;
}
