// The main menu.
#include "femainmenu.h"

#include "audio.h"
#include "defroster.h"
#include "emanager.h"
#include "exitlist.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "feres.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "gameblock.h"
#include "gamestate.h"
#include "lang.h"
#include "league.h"
#include "fesound.h"
#include "random.h"
#include "userrec.h"

#include <cstring>

// Runs the main menu as a loop that polls and dispatches input, acts on the focused button and
// draws a frame. The mode buttons write the league and game mode bytes and choose a flow list; the
// loop then ends with either the next screen picked or a game started. A question overlay guards
// quitting and takes over input while it is up. Time without input adds up until a demo game
// between two random clubs starts. Leaving the loop closes the layout and clears what the last
// league left behind.
int32_t FEMENU_idleTicks = 0;

namespace {

// Two different clubs drawn at random.
void drawTeams(int *first, int *second) {
    *first = int(randnext() % 30);
    *second = *first;
    while (*second == *first) *second = int(randnext() % 30);
}

void singleGameModes() {
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    FE_settings.byte(FE_GAMEMODE) = 0;
}

// A game between two random clubs, nine innings, no injuries.
void startRandomGame() {
    // The reset comes before the start, so the drawn clubs, numbers 0 to 29, play with the default
    // lineup cards and not the last league's.
    int first, second;
    drawTeams(&first, &second);
    FEMENU_ResetLeagueSetup();
    FE_StartGame(first, second, -1, -1, 9, 0, 0);
}

// Buttons that lead to a screen not built are hidden, so that none is ever offered.
void hideUnbuilt() {
    // Rows whose screen is 0 name no destination here, so their buttons stay visible.
    for (const FEMENU_Button &b : FEMENU_buttons)
        if (b.screen && !FE_ScreenAvailable(b.screen)) FE_HideNodeByName(FE_root, b.name);
}

// The input root moves together with the overlay, so the menu's buttons get no input while the
// question is up.
void showQuestion(int on) {
    if (on) {
        FE_ShowNodeByName(FE_root, "SETUPOVERLAY");
        FE_SetInputRootByName("SETUPOVERLAY");
    } else {
        FE_HideNodeByName(FE_root, "SETUPOVERLAY");
        FE_SetInputRootByName("SETUPSCREEN");
    }
    FE_MarkAllDirty();
}

// The overlay node itself holds the state: its value is negative while hidden, so no separate flag
// has to be kept in step with showQuestion.
int questionShown() { return FE_GetNodeValue("SETUPOVERLAY") >= 0; }

// Does not return, so the screen and layout are closed here and not at the end of the menu
// function.
[[noreturn]] void quitProgram() {
    FE_EndScreen();
    FE_UnloadLayout();
    exitprogram();
}

// A row with FE_FLOW_NEXT relies on the FE_SetFlow call its button's branch made earlier in the
// same pass; the other rows name a screen directly, such as 8 for loading. The null name ends the
// table.
const FE_FlowEntry flowTable[] = {
    {"EXHIBITION", FE_FLOW_NEXT}, {"SEASON", 34}, {"PLAYOFFS", FE_FLOW_NEXT},
    {"SERIES", FE_FLOW_NEXT},     {"HRDERBY", 40}, {"ALLSTAR", FE_FLOW_NEXT},
    {"VXNET", 15},                {"LOAD", 8},     {"STATS", 50},
    {"CREDITS", 61},              {"SOUND", 65},   {nullptr, 0},
};

} // namespace

int FEMENU_ReturnScreen(int) {
    FE_GotoReturnScreen();
    return 0;
}

void FEMENU_StartHomeRunDerby() {
    FE_settings.byte(FE_GAMEMODE) = 5;
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    // The second argument is 0 only when a league is loaded and has a derby top ten; without a
    // league the test stops before asking for one.
    FE_SetFlow(18, LEAGUE_db && LEAGUE_HasDerbyTopTen() ? 0 : 1);
    FE_NextScreenInFlow();
}

void FEMENU_ResetLeagueSetup() {
    // Without a league nothing at all is reset, and that includes the settings bytes cleared at
    // the end.
    if (!LEAGUE_db) return;
    LEAGUE_ResetRosters();
    LEAGUE_LoadDefaultLineupCards();
    if (LEAGUE_TeamRoster *created = LEAGUE_GetCreatedPlayersTeam())
        for (int16_t &id : created->ids) id = -1;
    // An empty name with -1 as both state and id marks a created-player slot as free.
    for (int k = 0; k < LEAGUE_CREATED; k++) {
        if (char *name = LEAGUE_db->createdName(k)) name[0] = 0;
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), -1);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), -1);
    }
    // The league teams' user managers go with the last league.
    for (int team = 0; team < PLAYERDB_CLUBS; team++) LEAGUE_GetManagerName(team)[0] = 0;
    for (int i = 0; i < LEAGUE_PLAYERINDICES; i++) LEAGUE_db->batting(i) = {};
    for (int i = 0; i < LEAGUE_PITCHERINDICES; i++) LEAGUE_db->pitching(i) = {};
    // A new mode starts without the last league's draft, carried ratings or career.
    for (int at : {FE_DRAFTED, FE_DRAFTORDERSET, FE_CARRIEDRATINGS, FE_CAREERMODE})
        FE_settings.byte(at) = 0;
}

int FEMENU_MainMenuScreen(int) {
    FE_screenLoop.leave = 0;
    FE_screenLoop.demo = 0;
    singleGameModes();
    FE_SetFlow(1, 0);
    // A demo game leaves the user's own settings as they were.
    if (FE_demoSave.pending) FE_RestoreDemoSettings();
    FESOUND_LoadOptions();

    if (!FE_OpenScreen("zgsetup", "gamsetup.fel")) return 0;
    FE_HideNodeByName(FE_root, "HELP");
    FE_HideNodeByName(FE_root, "FORWARD");
    FE_HideNodeByName(FE_root, "SETUPOVERLAY");
    FE_SetButtonStateByName("SETUP", FE_FACE_DISABLED);
    hideUnbuilt();
    FE_SetInputRootByName("SETUPSCREEN");

    FE_ShowLinkError();
    // A nonzero answer leaves before the loop, so this path closes the screen itself. It also
    // skips the league reset at the end of the function, which leaves the league data as it was.
    if (FE_AskSaveSuspendedGame()) {
        FE_EndScreen();
        FE_UnloadLayout();
        return 0;
    }
    USERREC_ClearMode();
    EMANAGER_Reset();
    FEMENU_idleTicks = 0;

    for (bool done = false; !done;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD && !questionShown()) {
            singleGameModes();
            FERES_SetSetupTeam(1, 5);
            FERES_SetSetupTeam(0, 26);
            FE_SetFlow(1, 0);
            FE_screenLoop.demo = 0;
            FE_NextScreenInFlow();
            break;
        }
        // Back pressed once opens the question; pressed again while it is shown, it quits just as
        // YESBUTTON does.
        if (code == FE_NAV_BACK) {
            if (questionShown()) quitProgram();
            FE_PlaySound(FE_SND_UNLOAD);
            showQuestion(1);
        } else if (questionShown()) {
            if (FE_FocusPressed("YESBUTTON")) quitProgram();
            if (FE_FocusPressed("NOBUTTON")) {
                FE_PlaySound(FE_SND_CANCEL);
                showQuestion(0);
            }
        } else {
            if (FE_FocusPressed("ENGLISHSPANISH")) {
                // The menu comes back in the other language; a setting that cannot be
                // written only lasts for this run.
                LANG_Free();
                // The language to switch to is worked out after LANG_Free, so this depends on
                // LANG_GetLanguage still giving the old language then.
                LANG_Load(LANG_GetLanguage() == LANG_ENGLISH ? LANG_SPANISH : LANG_ENGLISH);
                LANG_SaveSetting(LANG_GetLanguage());
                // Screen 2 is this menu: leaving and entering again reopens the layout after the
                // new language is loaded.
                FE_GotoScreen(2);
                break;
            }
            // The branches of this chain without a break, such as this one, go on to
            // FE_CheckFlowTable below, which takes them out of the loop through their FE_FLOW_NEXT
            // row.
            if (FE_FocusPressed("ALLSTAR")) {
                FE_settings.byte(FE_LEAGUEMODE) = 0;
                FE_settings.byte(FE_GAMEMODE) = 4;
                FERES_SetSetupTeam(0, 31);
                FERES_SetSetupTeam(1, 30);
                FE_SetFlow(20, 0);
                FEMENU_ResetLeagueSetup();
                FE_StartGame(31, 30, -1, 0, 9, 4, 0);
            } else if (FE_FocusPressed("EXHIBITION")) {
                singleGameModes();
                FERES_SetSetupTeam(1, 26);
                FERES_SetSetupTeam(0, 5);
                FE_SetFlow(1, 0);
                FE_screenLoop.demo = 0;
            } else if (FE_FocusPressed("SEASON")) {
                FE_settings.byte(FE_LEAGUEMODE) = 1;
                FE_settings.byte(FE_GAMEMODE) = 1;
                FE_SetFlow(15, 0);
                FE_screenLoop.demo = 0;
                FE_NextScreenInFlow();
                break;
            } else if (FE_FocusPressed("HRDERBY")) {
                FEMENU_StartHomeRunDerby();
                break;
            } else if (FE_FocusPressed("PLAYOFFS")) {
                FE_settings.byte(FE_LEAGUEMODE) = 2;
                FE_settings.byte(FE_GAMEMODE) = 2;
                FE_SetFlow(13, 0);
                FE_screenLoop.demo = 0;
            } else if (FE_FocusPressed("SERIES")) {
                FE_settings.byte(FE_LEAGUEMODE) = 3;
                FE_settings.byte(FE_GAMEMODE) = 3;
                FE_SetFlow(23, 0);
                FE_screenLoop.demo = 0;
            }
            if (FE_CheckFlowTable(flowTable)) {
                if (FE_screenLoop.flowList == 18 && LEAGUE_db && LEAGUE_HasDerbyTopTen())
                    FE_GotoScreen(46);
                break;
            }
            if (FE_FocusPressed("QUICKSTART")) {
                FE_PlaySound(FE_SND_ACCEPT);
                FE_screenLoop.leave = 1;
                singleGameModes();
                FE_screenLoop.demo = 0;
                startRandomGame();
                GAME_state[GAME_CONTROLLERSIDES + 0] = 1;
                GAME_state[GAME_DEMO] = 0;
                break;
            }
        }
        // The attract sequence after a while without input.
        if (code || questionShown() || FE_MouseMoved(&FE_menuInput))
            FEMENU_idleTicks = 0;
        else
            FEMENU_idleTicks += FE_menuInput.elapsed;
        // The count adds elapsed time, not frames, and an open question holds it at zero, so a
        // demo cannot start over the quit question. Setting done and continuing ends the loop
        // without drawing another frame.
        if (FEMENU_idleTicks >= FEMENU_IDLETICKS && !FE_screenLoop.demo) {
            FE_screenLoop.leave = 1;
            FE_screenLoop.demo = 1;
            singleGameModes();
            startRandomGame();
            done = true;
            continue;
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    // Every way out of the loop that returns passes here, so a newly chosen mode starts from reset
    // rosters. The mode bytes and the flow list are not touched by the reset and carry the choice
    // onward.
    FEMENU_ResetLeagueSetup();
    return 0;
}
