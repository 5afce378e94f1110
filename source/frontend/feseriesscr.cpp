// The series' own screens: the set-up (57), the team pick (33), the table (32) and the
// winner (59).
#include "feseries.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "feseason.h"
#include "fewidget.h"
#include "fexteam.h"
#include "league.h"
#include "leaguerecord.h"
#include "userrec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs the four screens of a series, each as a loop that polls and dispatches input and draws
// frames until a button chooses the next screen. The set-up writes the settings word that the team
// pick then reads to lay down the schedule. During the pick, hooks on the layout's nodes change
// the shared pick and the state kept here, and going forward stores the pick before the clubs are
// assigned. The table screen ranks the clubs and thereby sets the winner, which the last screen
// shows.
void setText(const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

// Hides the buttons whose target screen is not available, so that they cannot be chosen. The loop
// stops at the row with a null name, which every flow table here must end with.
void hideUnbuilt(const FE_FlowEntry *table) {
    for (const FE_FlowEntry *row = table; row->name; row++)
        if (row->next > 0 && row->next <= FE_SCREENCOUNT && !FE_ScreenAvailable(row->next))
            FE_HideNodeByName(FE_root, row->name);
}

// The common way out of the four screens once their loops have ended. A screen whose layout did
// not open returns before it.
void closeScreen() {
    FE_EndScreen();
    FE_UnloadLayout();
}

// Back to the main menu, out of the series mode.
void toMainMenu() {
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_SetFlow(1, 0);
    FE_GotoScreen(2);
}

// Each row pairs a button's node name with the number of the screen it leads to.
const FE_FlowEntry setupFlow[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

// ---- Set-up ----
int FESERIES_SetupScreen(int) {
    if (!FE_OpenScreen("zsetsetp", "setsetup.fel")) return 0;
    // Entering the set-up wipes the series kept in the record, its pick and its winner. It comes
    // after the layout has opened, so a failed opening leaves the series as it was.
    FESERIES_ClearSeries();
    FE_SelectFrameByName("TREETITLE", 12);
    FE_BindSpinners(FESERIES_setupSpinners, FESERIES_OPTIONS);
    FE_HideNodeByName(FE_root, "HELP");
    FE_userRecordMode = 0;
    hideUnbuilt(setupFlow);
    if (!FE_ScreenAvailable(51) || !FE_ScreenAvailable(54)) FE_HideNodeByName(FE_root, "DRAFTGROUP");
    // Held once before the first frame, so that spinner values kept from an earlier visit obey the
    // rules from the start.
    FESERIES_HoldSetupOptions(FESERIES_setupSpinners);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // The dispatch may just have changed a spinner, so the rules are applied again before
        // FORWARD reads the values.
        FESERIES_HoldSetupOptions(FESERIES_setupSpinners);
        if (code == FE_NAV_FORWARD) {
            // The days and the games a day are still 0 at this point; the team pick adds them when
            // it lays the schedule down.
            if (SEASON_Bracket *b = FESERIES_Bracket())
                b->settings = FESERIES_SettingsWord(FESERIES_setupSpinners);
            USERREC_SetMode(FESERIES_setupSpinners[FESERIES_OPTUSER].value);
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            toMainMenu();
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    const FE_SpinnerDef *s = FESERIES_setupSpinners;
    // These bytes are written whichever way the screen is left, BACK included. The innings byte
    // takes the spinner's position, 4 for nine innings, while the settings word holds the 9
    // itself.
    FE_settings.byte(FE_INNINGS) = uint8_t(s[FESERIES_OPTINNINGS].value);
    FE_settings.byte(FE_DHRULE) = uint8_t(s[FESERIES_OPTDH].value);
    FE_settings.byte(FE_INJURIES) = s[FESERIES_OPTINJURIES].value ? 4 : 0;
    closeScreen();
    return 0;
}

// ---- Team pick ----
namespace {

constexpr int CLUBS = 30;

// The team pick's own state beside FESERIES_pick. It outlives a visit, so the screen sets it again
// each time it opens.
struct PickScreen {
    // A club's place in each category. The same number is the club's position on the first scroll
    // bar, and so leads back from the bar to the club.
    int32_t ranks[CLUBS][FERES_CATEGORIES];
    int32_t category = FERES_ALPHABETICAL;
    int32_t teams = 0;
    // Stays set until the typed name has been stored, even when the text edit has already closed
    // by itself.
    bool editing = false;
};
PickScreen screen;

// Slots count from 0 here and from 1 in the layout, so slot 0 is TEAMNAME1.
FELAYOUTSTRUCT *slotList(int s) {
    char name[24];
    std::snprintf(name, sizeof name, "TEAMNAME%d", s + 1);
    return FE_FindNode(FE_root, name);
}

// Brings one slot's nodes in line with the pick, and must be called after every change to that
// slot. An empty slot only has its group hidden; the plate keeps its old frame until a club
// arrives.
void showSlot(int s) {
    char name[24];
    std::snprintf(name, sizeof name, "GROUP%d", s + 1);
    FELAYOUTSTRUCT *group = FE_FindNode(FE_root, name);
    const int team = FESERIES_pick.slots[s];
    if (group) team >= 0 ? FE_ShowNode(group) : FE_HideNode(group);
    if (team >= 0) FE_SetShapeListFrame(slotList(s), team);
    FE_MarkAllDirty();
}

void showUserMarks() {
    const int t = FESERIES_pick.shown;
    const bool user = FESERIES_pick.user[t] != 0;
    for (const char *name : {"USERSTAMP", "USERRECT", "NAMETEXT"})
        user ? FE_ShowNodeByName(FE_root, name) : FE_HideNodeByName(FE_root, name);
    if (user) {
        char text[32] = {};
        // At most 31 bytes go into a zeroed buffer of 32, so the last byte stays 0 and ends the
        // text.
        if (const char *manager = LEAGUE_GetManagerName(t)) std::memcpy(text, manager, 31);
        setText("NAMETEXT", text);
    }
    FE_MarkAllDirty();
}

void showTeam() {
    const int t = FESERIES_pick.shown;
    FE_SelectFrameByName("LOGO", t);
    FE_SelectFrameByName("TEAMNAME", t);
    // Clubs 0 to 13 take the first league frame and clubs from 14 on the second.
    FE_SelectFrameByName("LEAGUESHAPE", t < 14 ? 0 : 1);
    setText("RANKTEXT", FEEXHIB_PlaceText(screen.ranks[t][screen.category]));
    showUserMarks();
}

// Puts the first bar at the shown club's place in the current category: a club ranked 3 sets it to
// 3. A new category therefore moves the bar and leaves the club alone.
void setBars() {
    const int t = FESERIES_pick.shown;
    FE_SetScrollBar("HORZSB1", CLUBS, screen.ranks[t][screen.category]);
    FE_SetScrollBar("HORZSB2", FERES_CATEGORIES, screen.category);
    setText("CATEGORYTEXT", FEEXHIB_categoryNames[screen.category]);
    setText("RANKTEXT", FEEXHIB_PlaceText(screen.ranks[t][screen.category]));
}

// Stores the typed name for the club now shown, so it has to run before another club is shown or
// the screen is left. Without an edit in progress it does nothing.
void endEdit() {
    if (!screen.editing) return;
    // The edit may already have ended by itself, and then only the name is left to store.
    if (FE_GetEditNode()) FE_EndTextEdit(0);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "NAMETEXT"))
        FESEASON_SetManagerName(FESERIES_pick.shown, n->text ? n->text : n->textBuf);
    screen.editing = false;
}

void onTeamBar(FELAYOUTSTRUCT *bar) {
    // Comes before the shown club changes, or the typed name would go to the club scrolled to.
    endEdit();
    // Looks for the club whose place in the current category equals the bar's value. Among clubs
    // with the same place the first is taken, and without a match the shown club stays.
    for (int t = 0; t < CLUBS; t++)
        if (screen.ranks[t][screen.category] == bar->value) {
            FESERIES_pick.shown = t;
            break;
        }
    showTeam();
}

void onCategoryBar(FELAYOUTSTRUCT *bar) {
    // The value becomes an index into the ranks and the category names, so anything outside their
    // range is ignored.
    if (bar->value < 0 || bar->value >= FERES_CATEGORIES) return;
    screen.category = bar->value;
    setBars();
}

// Sets or clears the user mark of the shown club, in the pick and in the record at once. Marking
// also opens the manager's name for editing.
void setUser(int on) {
    endEdit();
    FE_PlaySound(FE_SND_ACCEPT);
    const int t = FESERIES_pick.shown;
    FESERIES_pick.user[t] = on;
    if (SEASON_Bracket *b = FESERIES_Bracket()) b->user[t] = uint8_t(on);
    // Shows the name field and loads the club's present name into it, so it must come before the
    // edit begins.
    showUserMarks();
    if (on)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "NAMETEXT")) {
            // The same 31 characters that showUserMarks copies, which leaves room for the ending
            // zero.
            FE_SetTextEditMaxLen(31);
            FE_BeginTextEdit(n);
            screen.editing = true;
        }
}
void onName(FELAYOUTSTRUCT *) { setUser(1); }
void onRelease(FELAYOUTSTRUCT *) { setUser(0); }

void onAdd(FELAYOUTSTRUCT *) {
    const int s = FESERIES_AddTeam(&FESERIES_pick, FESERIES_pick.shown, screen.teams);
    // With the club already in a slot or no slot free, the press passes without a sound or a
    // change.
    if (s < 0) return;
    FE_PlaySound(FE_SND_ACCEPT);
    showSlot(s);
}

void removeSlot(int s) {
    if (!FESERIES_RemoveSlot(&FESERIES_pick, s)) return;
    FE_PlaySound(FE_SND_ACCEPT);
    showSlot(s);
}
// A node hook receives only the node and not a slot number, so each slot has a function of its
// own.
void onSlot1(FELAYOUTSTRUCT *) { removeSlot(0); }
void onSlot2(FELAYOUTSTRUCT *) { removeSlot(1); }
void onSlot3(FELAYOUTSTRUCT *) { removeSlot(2); }
void onSlot4(FELAYOUTSTRUCT *) { removeSlot(3); }
void onSlot5(FELAYOUTSTRUCT *) { removeSlot(4); }
void onSlot6(FELAYOUTSTRUCT *) { removeSlot(5); }
void onSlot7(FELAYOUTSTRUCT *) { removeSlot(6); }
void onSlot8(FELAYOUTSTRUCT *) { removeSlot(7); }
// Indexed by slot from 0; the order must match the numbers the functions pass on.
constexpr FE_NodeHook slotHooks[FESERIES_MAXTEAMS] = {onSlot1, onSlot2, onSlot3, onSlot4,
                                                      onSlot5, onSlot6, onSlot7, onSlot8};

// Searches the node and everything below it, so the pointer over a part inside a slot's button
// still counts as over the slot.
bool under(const FELAYOUTSTRUCT *node, const FELAYOUTSTRUCT *hover) {
    if (!node || !hover) return false;
    if (node == hover) return true;
    for (const FELAYOUTSTRUCT *c = node->child; c; c = c->sibling)
        if (under(c, hover)) return true;
    return false;
}

// A filled slot under the pointer shows its club's highlighted plate.
void highlightSlots() {
    for (int s = 0; s < screen.teams; s++) {
        const int team = FESERIES_pick.slots[s];
        if (team < 0) continue;
        char name[24];
        std::snprintf(name, sizeof name, "SLOT%d", s + 1);
        const bool over = under(FE_FindNode(FE_root, name), FE_hover);
        FELAYOUTSTRUCT *list = slotList(s);
        // The highlighted plate lies 34 frames after the plain one, if the list is long enough: in
        // a list of 40 frames club 5 uses frame 39, while club 6 would need frame 40 and stays
        // plain.
        const int frame = over && list && team + 34 < list->count ? team + 34 : team;
        // This runs on every pass of the loop, so the frame is set only when it differs.
        if (list && list->value != frame) FE_SetShapeListFrame(list, frame);
    }
}

const FE_FlowEntry pickFlow[] = {
    {"STATSOPTION", 50}, {"MANAGEROPTION", 58}, {"SETUP", 2}, {nullptr, 0}};

} // namespace

int FESERIES_TeamPickScreen(int) {
    const int from = FE_GetReturnScreen();
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return 0;
    screen.teams = std::min(FESERIES_Teams(b), FESERIES_MAXTEAMS);
    // Each visit lays the schedule down afresh in slot numbers. After an earlier FORWARD the games
    // hold club numbers, which FESERIES_AssignTeams could not translate again.
    FESERIES_LayDownSchedule();
    if (!FE_OpenScreen("zserpick", "serteam8.fel")) return 0;
    FE_SelectFrameByName("FLOWTITLE", 12);
    screen.category = FERES_ALPHABETICAL;
    screen.editing = false;
    // Coming from the set-up or after BACK the pick starts empty, and the user marks and managers'
    // names are wiped with it. On other returns, as from the statistics, the pick is read back
    // from the record.
    if (from == 57 || FESERIES_pick.fresh) {
        FESERIES_ResetPick(&FESERIES_pick);
        std::memset(b->teamList, 0xFF, sizeof b->teamList);
        std::memset(b->user, 0, sizeof b->user);
        for (int team = 0; team < SEASON_BRACKETTEAMS; team++)
            if (char *name = LEAGUE_GetManagerName(team)) name[0] = 0;
    } else {
        FESERIES_RestorePick(&FESERIES_pick, screen.teams);
    }
    for (int s = 0; s < FESERIES_MAXTEAMS; s++) {
        char name[24];
        std::snprintf(name, sizeof name, "GROUP%d", s + 1);
        // The group is hidden for all eight slots first; showSlot brings it back for a slot that
        // holds a club. Slots beyond the club count also lose their plate and get no hook.
        FE_HideNodeByName(FE_root, name);
        if (s >= screen.teams) {
            if (FELAYOUTSTRUCT *list = slotList(s)) FE_HideNode(list);
            continue;
        }
        std::snprintf(name, sizeof name, "SLOT%d", s + 1);
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = slotHooks[s];
        showSlot(s);
    }
    const struct {
        const char *name;
        FE_NodeHook hook;
        bool press;
    } hooks[] = {{"HORZSB1", onTeamBar, false},
                 {"HORZSB2", onCategoryBar, false},
                 {"NAMEBUTTON", onName, true},
                 {"RELEASEBUTTON", onRelease, true},
                 {"INPUTGROUP", onAdd, true}};
    // Buttons get the hook for a press and the two scroll bars the one for a changed value.
    for (const auto &h : hooks)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, h.name)) (h.press ? n->onPress : n->onChange) = h.hook;
    // The ranks must be there before the bars and the club are drawn, as both read them.
    FESEASON_ClubRanks(screen.ranks);
    setBars();
    showTeam();
    FE_HideNodeByName(FE_root, "HELP");
    if (FE_userRecordMode != 0) {
        FE_HideNodeByName(FE_root, "MANAGEROPTION");
        if (FELAYOUTSTRUCT *stats = FE_FindNode(FE_root, "STATSOPTION")) FE_MoveNode(stats, 90, 0);
    }
    hideUnbuilt(pickFlow);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Catches an edit that closed by itself, so that its name is stored without waiting for
        // another action.
        if (screen.editing && !FE_GetEditNode()) endEdit();
        highlightSlots();
        if (code == FE_NAV_FORWARD) {
            endEdit();
            // Fills the free slots with random clubs and draws a frame after each, so that they
            // appear one by one. The loop ends when no slot is free.
            for (int s; (s = FESERIES_AddRandomTeam(&FESERIES_pick, screen.teams)) >= 0;) {
                FE_PlaySound(FE_SND_ACCEPT);
                showSlot(s);
                FE_Frame();
            }
            // The assignment reads the clubs and the user marks from the record, so the pick has
            // to be stored first. Should the assignment fail, the screen stays open.
            FESERIES_StorePick(&FESERIES_pick, screen.teams);
            if (FESERIES_AssignTeams()) {
                LEAGUE_StoreSettings();
                std::printf("[FE] series of %d clubs over %d days\n", screen.teams, FESERIES_Days(b));
                // Without a draft the flow position moves on two more places before the next
                // screen is taken.
                if (!FESERIES_Draft(b)) FE_screenLoop.flowPos += 2;
                FE_NextScreenInFlow();
                break;
            }
        } else if (code == FE_NAV_BACK) {
            endEdit();
            // The pick is not stored here; the mark makes the next visit start with empty slots.
            FESERIES_pick.fresh = 1;
            FE_PrevScreenInFlow();
            break;
        } else if (FE_CheckFlowTable(pickFlow)) {
            endEdit();
            // Stored so that FESERIES_RestorePick finds the unfinished pick again when the user
            // comes back from one of these screens.
            FESERIES_StorePick(&FESERIES_pick, screen.teams);
            break;
        }
        FE_Frame();
    }
    closeScreen();
    return 0;
}

// ---- The table and the winner ----
namespace {

// The rows are worked out before the grid is looked for, so FESERIES_winner is up to date even
// when the layout has no grid.
void fillTable() {
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "DATAGRID1");
    FESERIES_Row rows[FESERIES_MAXTEAMS];
    const int n = FESERIES_FillTable(rows);
    if (!grid) return;
    static const char *const headers[7] = {"TEAMS", "W", "L", "PCT", "GB", "RnFr", "RnAg"};
    FE_GridClearAllText(grid);
    FE_GridResetAllFills(grid);
    for (int c = 0; c < 7; c++) {
        FE_GridSetCellText(grid, 0, c, headers[c]);
        FE_GridSetColumnWidth(grid, c, c == 0 ? 150 : 73);
        FE_GridSetColumnJustify(grid, c, c == 0 ? 0 : 1);
    }
    // Row 0 of the grid holds the headers, so the first club goes into row 1. The users' clubs get
    // a coloured row.
    for (int i = 0; i < n; i++) {
        char texts[7][16];
        FESERIES_RowTexts(rows[i], i == 0, texts);
        for (int c = 0; c < 7; c++) FE_GridSetCellText(grid, 1 + i, c, texts[c]);
        if (rows[i].user) FE_GridSetRowFill(grid, 1 + i, 0xFFFF8000u, 256);
    }
    grid->redrawMark = 1;
    FE_MarkAllDirty();
}

const FE_FlowEntry tableFlow[] = {{"STATS", 50}, {"SETUP", 2}, {nullptr, 0}};
const FE_FlowEntry winnerFlow[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

int FESERIES_StandingsScreen(int) {
    const int from = FE_GetReturnScreen();
    if (!FE_OpenScreen("zserstnd", "serstand.fel")) return 0;
    FE_ShowModeTitle("MODE");
    // A series game that ended and was not recorded yet is recorded here; one recorded
    // already is never recorded again, however this screen is reached.
    if (from != 37 && from != 59 && from != 64) SERIES_RecordEndedGame();
    FE_SetUpDataGrids();
    // Filled only after an ended game has been recorded above, so that its result already counts.
    fillTable();
    FE_SetButtonStateByName("FORWARD", FE_FACE_NORMAL);
    // The loop below does not handle BACK, so the button is shown as disabled.
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    FE_HideNodeByName(FE_root, "HELP");
    hideUnbuilt(tableFlow);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // A finished series goes to the winner, whatever screen came before. Otherwise the day
            // hub (37) follows when the user came from it or from the statistics (50); in other
            // cases the flow decides, with the hub again when it has no next screen.
            if (FESERIES_IsOver()) {
                FE_GotoScreen(59);
            } else if (from == 37 || from == 50 || !FE_NextScreenInFlow()) {
                FE_GotoScreen(37);
            }
            break;
        }
        if (FE_CheckFlowTable(tableFlow)) break;
        FE_Frame();
    }
    closeScreen();
    return 0;
}

int FESERIES_WinnerScreen(int) {
    if (!FE_OpenScreen("zserwinr", "serwiner.fel")) return 0;
    // No table has been filled since the program started or the series was cleared. Filling one
    // here is done for the winner it sets; the rows themselves are dropped.
    if (FESERIES_winner < 0) {
        FESERIES_Row rows[FESERIES_MAXTEAMS];
        FESERIES_FillTable(rows);
    }
    FE_SelectFrameByName("TEAMNAME1", FESERIES_winner);
    FE_SelectFrameByName("LOGO", FESERIES_winner);
    FE_ShowModeTitle("FLOWTITLE");
    FE_HideNodeByName(FE_root, "HELP");
    std::printf("[FE] the series is won by club %d\n", int(FESERIES_winner));
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            toMainMenu();
            break;
        }
        if (code == FE_NAV_BACK) {
            // The table screen sees that it was reached from 59 and does not try to record a game
            // again.
            FE_GotoScreen(32);
            break;
        }
        if (FE_CheckFlowTable(winnerFlow)) break;
        FE_Frame();
    }
    closeScreen();
    return 0;
}
