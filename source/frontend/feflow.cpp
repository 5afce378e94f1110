// The screen table, the screen loop, flows and navigation.
#include "feflow.h"

#include "debugprint.h"
#include "fatal.h"
#include "fe.h"
#include "febox.h"
#include "feawards.h"
#include "femainmenu.h"
#include "feplayoff.h"
#include "fecontrol.h"
#include "fecredits.h"
#include "fehrd.h"
#include "hrdsim.h"
#include "feloadsave.h"
#include "fecrelist.h"
#include "fecreate.h"
#include "fesound.h"
#include "festatteam.h"
#include "feleadscreen.h"
#include "festatplayer.h"
#include "userrec.h"
#include "fepreopt.h"
#include "feroster.h"
#include "fetrade.h"
#include "fedraft.h"
#include "feseason.h"
#include "feseries.h"
#include "festadium.h"
#include "fexteam.h"
#include "fenet.h"
#include "feusermode.h"
#include "fewidget.h"
#include "gamestate.h"
#include "leaguerecord.h"
#include "playoff.h"
#include "save.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Declared ahead of its definition because the initialiser of FE_screenTable below already names
// it.
int goBack(int);
}

// The screens built so far; an empty entry is never entered (FE_GotoScreen refuses it).
namespace {
struct ScreenEntry {
    int index;
    FE_ScreenHandler screen;
};
// Index 1 is left out here because the table's own initialiser gives it to goBack; 5 and 7 have no
// entry, so their slots stay null and FE_GotoScreen refuses them. Screens 23, 24 and 25 share one
// handler, which can tell them apart by the index it is called with.
constexpr ScreenEntry builtScreens[] = {
    {2, FEMENU_MainMenuScreen},
    {3, FEEXHIB_TeamPickScreen},
    {4, FESTADIUM_StadiumPickScreen},
    {6, FECONTROL_ControllerScreen},
    {8, FELOADSAVE_LoadScreen},
    {9, FELOADSAVE_SaveExhibitionScreen},
    {10, FELOADSAVE_SaveSeasonScreen},
    {11, FELOADSAVE_SaveKind2Screen},
    {12, FELOADSAVE_SaveKind3Screen},
    {13, FELOADSAVE_SaveDerbyScreen},
    {14, FELOADSAVE_LineupScreen},
    {15, FENET_PlayTypeScreen},
    {16, FEMODEM_JoinEntry},
    {17, FEMODEM_HostEntry},
    {18, FENET_TcpHostEntry},
    {19, FENET_TcpJoinEntry},
    {20, FENET_IpxHostEntry},
    {21, FENET_IpxJoinEntry},
    {22, FENET_OnlineLobbyScreen},
    {23, FENET_GameSetupScreen},
    {24, FENET_GameSetupScreen},
    {25, FENET_GameSetupScreen},
    {26, USERREC_UserRecordsScreen},
    {27, FEPLAYOFF_TeamPickScreen},
    {28, FEPLAYOFF_ScheduleScreen},
    {29, FEPLAYOFF_SeriesViewScreen},
    {30, FEROSTER_TeamRosterScreen},
    {31, FEDERBY_PickBattersScreen},
    {32, FESERIES_StandingsScreen},
    {33, FESERIES_TeamPickScreen},
    {34, FESEASON_SetupScreen},
    {35, FESEASON_TeamPickScreen},
    {36, FESEASON_CalendarScreen},
    {37, FESEASON_DayScreen},
    {38, FESEASON_ViewDayScreen},
    {39, FESEASON_StandingsScreen},
    {40, FEDERBY_SetupScreen},
    {41, FEDERBY_ControllerScreen},
    {42, FEDERBY_MatchScreen},
    {43, FEDERBY_FinalScreen},
    {44, FEDERBY_StandingsScreen},
    {45, FEDERBY_ResultsScreen},
    {46, FEDERBY_TopTenScreen},
    {47, FELEADERS_LeadersScreen},
    {48, FETRADE_TradeScreen},
    {49, FECREATE_CreatePlayerScreen},
    {50, FESTATTEAM_TeamStatsScreen},
    {51, FEDRAFT_DraftScreen},
    {52, FEAWARD_AwardsScreen},
    {53, FEMENU_PreGameOptionsScreen},
    {54, FEDRAFT_DraftOrderScreen},
    {55, FEPLAYOFF_SetupScreen},
    {56, FESTATPLAYER_PlayerStatsScreen},
    {57, FESERIES_SetupScreen},
    {58, FECREATE_PlayerListScreen},
    {59, FESERIES_WinnerScreen},
    {60, FEEXHIB_UserModeScreen},
    {61, FECREDITS_CreditsScreen},
    {62, FEBOX_BattingScreen},
    {63, FEBOX_PitchingScreen},
    {64, FEBOX_SummaryScreen},
    {65, FESOUND_SoundScreen},
};
} // namespace
// One slot larger than the screen count, so that a screen's index is used directly; slot 0 stays
// null.
FE_ScreenHandler FE_screenTable[FE_SCREENCOUNT + 1] = {nullptr, goBack};
namespace {
// The bool exists to run the lambda during static initialisation, which fills the table before
// main starts. An initialiser in another source file that reads the table could run earlier and
// find the slots still null.
const bool screensFilled = [] {
    for (const ScreenEntry &e : builtScreens) FE_screenTable[e.index] = e.screen;
    return true;
}();
} // namespace
// Holds the state that navigation and the loop share. FE_GotoScreen writes chosen and next as a
// pair, and FE_RunScreens takes them once the current handler has returned.
FE_ScreenLoop FE_screenLoop{};

namespace {

debugchannel flowchannel = {0};

// The -1 does more than end the list: stepping forward from screen 6 here reaches it, and
// FE_NextScreenInFlow then sets the leave flag. Positions count from 0, and FE_StartFlow uses
// fixed positions in several lists, so inserting a screen means correcting those numbers too.
constexpr int8_t L1[] = {2, 3, 60, 6, -1};
constexpr int8_t L2[] = {2, 64, -1};
constexpr int8_t L3[] = {2, 15, -1};
constexpr int8_t L4[] = {2, 6, -1};
// Lists 5 to 11 share the shape 2, 15, connection screen, setup screen, 6. The setup screen goes
// with the connection: 25 after 16 and 17, 23 after 18, 19 and 22, 24 after 20 and 21.
constexpr int8_t L5[] = {2, 15, 16, 25, 6, -1};
constexpr int8_t L6[] = {2, 15, 17, 25, 6, -1};
constexpr int8_t L7[] = {2, 15, 18, 23, 6, -1};
constexpr int8_t L8[] = {2, 15, 19, 23, 6, -1};
constexpr int8_t L9[] = {2, 15, 20, 24, 6, -1};
constexpr int8_t L10[] = {2, 15, 21, 24, 6, -1};
constexpr int8_t L11[] = {2, 15, 22, 23, 6, -1};
constexpr int8_t L12[] = {2, 15, 6, -1};
constexpr int8_t L13[] = {2, 55, 27, 37, 60, 6, -1};
constexpr int8_t L14[] = {2, 64, 28, 60, 6, -1};
constexpr int8_t L15[] = {2, 34, 35, 54, 51, 37, 60, 6, -1};
constexpr int8_t L16[] = {2, 64, 37, 60, 6, -1};
constexpr int8_t L17[] = {2, 39, 52, 28, -1};
constexpr int8_t L18[] = {2, 46, 40, 31, 4, 41, 42, -1};
constexpr int8_t L19[] = {2, 31, 4, 41, 45, 46, 43, 44, 42, -1};
constexpr int8_t L20[] = {2, 60, 6, -1};
constexpr int8_t L21[] = {2, 53, -1};
constexpr int8_t L22[] = {54, 51, 48, 52, 50, 47, -1};
constexpr int8_t L23[] = {2, 57, 33, 54, 51, 37, 60, 6, -1};
constexpr int8_t L24[] = {2, 64, 32, 37, 60, 6, -1};

// Screen 1: back to the screen run before the current one.
int goBack(int) {
    FE_GotoReturnScreen();
    return 0;
}

const int8_t *currentList() {
    const int l = FE_screenLoop.flowList;
    return l >= 1 && l <= FE_FLOWLISTS ? FE_flowLists[l] : nullptr;
}

// Walks from the start in place of indexing directly, so a position beyond the end stops at the -1
// and reads nothing past the array. In list 4 (2, 6, -1) position 1 gives 6, and positions 2 and 3
// both give -1.
int entryAt(int position) {
    const int8_t *list = currentList();
    if (!list || position < 0) return -1;
    for (int i = 0; i <= position; i++)
        if (list[i] < 0) return -1;
    return list[position];
}

} // namespace

const int8_t *const FE_flowLists[FE_FLOWLISTS + 1] = {
    nullptr, L1,  L2,  L3,  L4,  L5,  L6,  L7,  L8,  L9,  L10, L11, L12,
    L13,     L14, L15, L16, L17, L18, L19, L20, L21, L22, L23, L24};

// Through the fatal-error routine, as every failure the program cannot go on from: its
// message box, and the text on standard error.
[[noreturn]] void FE_EndProgram(const char *message) { FATALERROR("%s", message); }

// The range is tested before the table is read. Index 1 gets a yes without a look at the return
// screen, so FE_GotoScreen tests again after translating it.
int FE_ScreenAvailable(int index) {
    if (index == 1) return 1;
    return index >= 1 && index <= FE_SCREENCOUNT && FE_screenTable[index] != nullptr;
}

int FE_GotoScreen(int index) {
    if (index < 1 || index > FE_SCREENCOUNT) {
        char message[96];
        std::snprintf(message, sizeof message,
                      "screen %d asked for screen %d, which does not exist", FE_screenLoop.running,
                      index);
        FE_EndProgram(message);
    }
    // Index 1 becomes the return screen before the lookup. With no return screen yet this gives 0,
    // which the next test refuses; a return screen of 1 is refused as well, as it would lead back
    // to itself.
    if (index == 1) index = FE_screenLoop.returnScreen;
    if (!FE_ScreenAvailable(index) || index == 1) {
        debugprintf(&flowchannel, 0, "[FE] screen %d is not built; staying on screen %d\n", index,
                    FE_screenLoop.running);
        return 0;
    }
    // Nothing is run here: the handler that called this goes on until it returns. A later
    // successful call in the same handler replaces the choice, while a refused one leaves the
    // earlier choice standing.
    FE_screenLoop.chosen = index;
    FE_screenLoop.next = FE_screenTable[index];
    return 1;
}

// Answers 0 in two cases: at the end of the list, where the leave flag is set, and for an empty
// table entry, where nothing changes. With no valid flow list entryAt gives -1, which counts as
// the end.
int FE_NextScreenInFlow() {
    const int next = entryAt(FE_screenLoop.flowPos + 1);
    if (next < 0) {
        FE_screenLoop.leave = 1;
        return 0;
    }
    if (!FE_ScreenAvailable(next)) {
        debugprintf(&flowchannel, 0, "[FE] screen %d of the flow is not built; staying\n", next);
        return 0;
    }
    // The position moves once the screen is known to exist, so that flowPos keeps matching the
    // screen shown after a refusal.
    FE_screenLoop.flowPos++;
    FE_GotoScreen(next);
    return 1;
}

// At position 0 it answers 0 and chooses nothing, so the caller has to pick a screen itself.
int FE_PrevScreenInFlow() {
    if (FE_screenLoop.flowPos <= 0) return 0;
    const int prev = entryAt(FE_screenLoop.flowPos - 1);
    if (!FE_ScreenAvailable(prev)) {
        debugprintf(&flowchannel, 0, "[FE] screen %d of the flow is not built; staying\n", prev);
        return 0;
    }
    FE_screenLoop.flowPos--;
    FE_GotoScreen(prev);
    return 1;
}

// Sets the place in the flow without choosing a screen, and without checking either number;
// entryAt turns a bad pair into -1.
void FE_SetFlow(int list, int position) {
    FE_screenLoop.flowList = list;
    FE_screenLoop.flowPos = position;
}

// Holds until the running screen returns, since FE_RunScreens then stores that screen's own index
// over it.
void FE_SetReturnScreen(int index) { FE_screenLoop.returnScreen = index; }
int FE_GetReturnScreen() { return FE_screenLoop.returnScreen; }
// Needs a return screen to be set: FE_StartFlow clears it to 0, an index for which FE_GotoScreen
// ends the program.
void FE_GotoReturnScreen() { FE_GotoScreen(FE_screenLoop.returnScreen); }
// Answers the screen chosen to come next. FE_RunScreens zeroes it before calling a handler, so
// inside a screen it is 0 until a choice is made; FE_GetRunningScreen gives the screen being run.
int FE_GetCurrentScreen() { return FE_screenLoop.chosen; }
int FE_GetRunningScreen() { return FE_screenLoop.running; }

// Picks the title frame from the flow list. List 17 serves two modes, so the game mode decides
// there: 2 gives frame 6 and 1 gives frame 7. Lists without a frame, such as 3 to 12, leave the
// shape as it is.
void FE_ShowModeTitle(const char *shapeList) {
    const int list = FE_screenLoop.flowList;
    const int gameMode = FE_settings.byte(FE_GAMEMODE);
    int frame = -1;
    if (list == 1 || list == 2) frame = 0;
    if (list == 20) frame = 1;
    if (list == 23 || list == 24) frame = 12;
    if (list == 13 || list == 14 || (list == 17 && gameMode == 2)) frame = 6;
    if (list == 15 || list == 16 || (list == 17 && gameMode == 1)) frame = 7;
    if (list == 18 || list == 19) frame = 2;
    if (frame >= 0) FE_SelectFrameByName(shapeList, frame);
}

// Has to run before FE_RunScreens, which needs a first screen already chosen. It clears the loop's
// state, picks a list and position from the league and game modes, and chooses the screen found
// there.
void FE_StartFlow(int entering) {
    FE_screenLoop.lastRun = nullptr;
    FE_screenLoop.running = 0;
    FE_screenLoop.leave = 0;
    FE_screenLoop.demo = 0;
    FE_screenLoop.returnScreen = 0;
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    const int game = FE_settings.byte(FE_GAMEMODE);
    switch (league) {
        // The three league modes work alike: entering lands on screen 37 (list 15, position 5),
        // otherwise on screen 64 (list 16, position 1).
        case 1: entering ? FE_SetFlow(15, 5) : FE_SetFlow(16, 1); break;
        case 2:
            PLAYOFF_SelectSeriesFormat(PLAYOFF_GetRecord());
            entering ? FE_SetFlow(13, 3) : FE_SetFlow(14, 1);
            break;
        case 3: entering ? FE_SetFlow(23, 5) : FE_SetFlow(24, 1); break;
        default:
            // In list 19, position 4 is screen 45 and position 6 is screen 43.
            if (game == 5 && !entering)
                FE_SetFlow(19, GAME_state[GAME_DERBY] == 1 && !FEDERBY_TournamentMatch() ? 4 : 6);
            else if ((game == 0 || game == 4) && !entering)
                FE_SetFlow(2, 1);
            else
                FE_SetFlow(1, 0);
            break;
    }
    int next;
    // A loaded replay overrides the flow picked above. Screen 8 is not in list 1, so it runs first
    // while the position rests on the main menu.
    if (SAVE_GetLoadedReplay()) {
        SAVE_FreeLoadedReplay();
        FE_SetFlow(1, 0);
        next = 8;
    } else {
        next = entryAt(FE_screenLoop.flowPos);
    }
    FE_screenLoop.chosen = 0;
    FE_screenLoop.next = nullptr;
    // A refused first screen falls back to the main menu. If that is refused too, next stays null
    // and FE_RunScreens ends the program.
    if (next > 0 && !FE_GotoScreen(next) && next != 2 && FE_ScreenAvailable(2)) FE_GotoScreen(2);
}

int FE_RunScreens() {
    // The teams and innings are copied into their working places for the screens and written back
    // after the loop, so what the screens leave there is kept for the next entry.
    GAME_state[GAME_HOMETEAM] = FE_settings.byte(FE_SETUPTEAM0);
    GAME_state[GAME_HOMETEAM + 1] = FE_settings.byte(FE_SETUPTEAM1);
    FE_settings.byte(FE_INNINGS) = FE_settings.byte(FE_INNINGSKEPT);
    do {
        const int index = FE_screenLoop.chosen;
        FE_ScreenHandler screen = FE_screenLoop.next;
        if (!screen) {
            char message[96];
            std::snprintf(message, sizeof message, "screen %d chose no screen to follow it",
                          FE_screenLoop.running);
            FE_EndProgram(message);
        }
        FE_screenLoop.running = index;
        // Cleared before the call so that the test after it can tell whether this handler made a
        // choice; an old value would run the same screen again unnoticed.
        FE_screenLoop.chosen = 0;
        FE_screenLoop.next = nullptr;
        std::printf("[FE] screen %d\n", index);
        std::fflush(stdout);
        screen(index);
        FE_screenLoop.lastRun = screen;
        // Stored after the handler returns, so during screen 4 entered from 3 the return screen is
        // still 3. Going back from 4 to 3 then makes 4 the return screen, and repeated steps back
        // swap between the two.
        if (index != 1) FE_screenLoop.returnScreen = index;
        if (!FE_screenLoop.leave && !FE_screenLoop.next) {
            char message[96];
            std::snprintf(message, sizeof message, "screen %d chose no screen to follow it", index);
            FE_EndProgram(message);
        }
    } while (!FE_screenLoop.leave);
    FE_settings.byte(FE_SETUPTEAM0) = GAME_state[GAME_HOMETEAM];
    FE_settings.byte(FE_SETUPTEAM1) = GAME_state[GAME_HOMETEAM + 1];
    FE_settings.byte(FE_INNINGSKEPT) = FE_settings.byte(FE_INNINGS);
    // The leave flag ends the loop even when a next screen was chosen; demo then decides whether a
    // demo game is set up or 1 is answered.
    return FE_screenLoop.demo ? FE_StartDemoGame() : 1;
}

// Game mode 5 is handled before the league mode is looked at, so such a game is not recorded in a
// season, playoff or series.
int FE_AfterGameStep() {
    if (FE_settings.byte(FE_GAMEMODE) == 5) {
        DERBY_EnterTopTen();
        return 0;
    }
    switch (FE_settings.byte(FE_LEAGUEMODE)) {
        case 1: {
            const int r = SEASON_RecordGame();
            // Clearing the three bytes takes the front end out of the league, so the next
            // FE_StartFlow goes through its default case and not back to list 15 or 16.
            if (r == 1 || r == 2) {
                FE_settings.byte(FE_GAMEMODE) = 0;
                FE_settings.byte(FE_SEASONPHASE) = 0;
                FE_settings.byte(FE_LEAGUEMODE) = 0;
                return 5;
            }
            return r == 3 ? 3 : r == 4 ? 4 : 0;
        }
        case 2:
            PLAYOFF_SelectSeriesFormat(PLAYOFF_GetRecord());
            PLAYOFF_RecordGameResult(PLAYOFF_GetRecord());
            return 0;
        case 3: SERIES_RecordGame(); return 0;
        default: return 0;
    }
}
