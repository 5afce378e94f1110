// The load and save screen (screens 8 to 14).
#include "feloadsave.h"

#include "controller.h"
#include "debugprint.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "femenu.h"
#include "fepointer.h"
#include "fescreen.h"
#include "festadium.h"
#include "fewidget.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "matchsetup.h"
#include "save.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// Lists the slots of one kind of file and renames, loads, saves or deletes the selected one. All
// functions share this state, which FELOADSAVE_Screen clears on entry. A button only records an
// action; the main loop carries it out on its next pass, then reads the directory again and
// refills the list. When a load succeeds or the user goes back, leaveScreen picks the next screen
// from the screen kind, the file kind and whether something was loaded.
FELOADSAVE_State FELOADSAVE_state;
// Copied into the state when the screen opens, so the opener must set it beforehand.
int32_t FE_lineupTeam = 0;
// The file kind last chosen on the load screen. It lives outside the state so that the next visit
// opens on the same kind.
int32_t FELOADSAVE_loadKind = 0;

namespace {

debugchannel loadsavechannel = {0};

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

// The title frame of HEADERLIST for each file kind.
constexpr int kindTitles[7] = {0, 7, 12, 6, 3, 8, 11};

// The type buttons, their file kinds in the group's order.
const char *const typeButtons[6] = {"HRDBUTTON",     "EXHBUTTON",    "SERIESBUTTON",
                                    "PLAYOFFBUTTON", "SEASONBUTTON", "REPLAYBUTTON"};
// Parallel to typeButtons. These values become fileKind directly when a button is chosen.
constexpr int32_t typeKinds[6] = {4, 0, 2, 3, 1, 6};
FE_RadioGroup typeGroup;

FELOADSAVE_State &st = FELOADSAVE_state;

// Line-ups have their own set of SAVE_ calls without a file kind, so each file operation asks this
// first.
bool lineups() { return st.fileKind == FELOADSAVE_LINEUPKIND; }

// At least 1 even without a grid, because onScroll computes the window from it.
int visibleRows() {
    if (!st.grid) return 1;
    return std::max(1, st.grid->gridRows - st.grid->gridHeaderRows);
}

// The name typed into NEWNAME, without the cursor while it is being edited, cut to a slot
// name's length.
void typedName(char *out) {
    out[0] = 0;
    if (!st.newName) return;
    const char *text = st.newName->text ? st.newName->text : st.newName->textBuf;
    size_t len = strnlen(text, FE_TEXTSIZE - 1);
    // The underscore is dropped only during an edit, when it is the cursor. In a finished name it
    // belongs to the name.
    if (FE_GetEditNode() == st.newName && len > 0 && text[len - 1] == '_') len--;
    // Leaves room for the ending zero, so the caller's buffer needs FELOADSAVE_NAMEBYTES bytes.
    len = std::min(len, size_t(FELOADSAVE_NAMEBYTES - 1));
    std::memcpy(out, text, len);
    out[len] = 0;
}

void setNewName(const char *name) {
    if (!st.newName) return;
    // Ends a running edit before the field it works on is given a new text.
    if (FE_GetEditNode() == st.newName) FE_EndTextEdit(0);
    std::snprintf(st.newName->textBuf, sizeof st.newName->textBuf, "%s", name);
    // The text pointer may lead elsewhere, so it is turned to the node's own buffer that was just
    // filled.
    st.newName->text = st.newName->textBuf;
    FE_InvalidateNode(st.newName);
}

// Draws the window of slots from st.first and copies the selected slot's name into the name field.
// Anything typed but not yet used is lost, so this runs after an action has read the field.
void fillList() {
    if (st.grid) {
        FE_GridClearAllText(st.grid);
        FE_GridResetAllFills(st.grid);
    }
    setNewName("");
    const int header = st.grid ? st.grid->gridHeaderRows : 0;
    // Stops at whichever ends first, the grid's rows or the slots.
    for (int r = 0; r < visibleRows() && st.first + r < FELOADSAVE_SLOTS; r++) {
        const int slot = st.first + r;
        if (st.grid) FE_GridSetCellText(st.grid, header + r, 0, st.names[slot]);
        if (slot == st.selected) {
            if (st.grid) FE_GridSetRowFill(st.grid, header + r, st.grid->highlightColour, 256);
            setNewName(st.names[slot]);
        }
    }
    FE_InvalidateNode(st.grid);
    FE_InvalidateNode(st.newName);
}

// A hidden text of OVFILEERR: words of the layout's language that a failure's box puts
// together; null when the layout has no such node.
const char *boxWords(const char *name) {
    // Looks only below OVFILEERR, where these hidden words are kept.
    const FELAYOUTSTRUCT *n = st.fileError ? FE_FindNode(st.fileError->child, name) : nullptr;
    return !n ? nullptr : n->text ? n->text : n->textBuf;
}

// The message of a result code in the layout's language, the built-in words where the layout
// has none.
void errorMessage(int result, char *out, size_t size) {
    static const struct {
        int result;
        const char *words;
    } messages[] = {{-11, "LSERRVERSION"}, {-9, "LSERRDELETE"}, {-8, "LSERRLOAD"},
                    {-7, "LSERRLOAD"},     {-1, "LSERRLOAD"},   {-6, "LSERRMEMORY"},
                    {-5, "LSERRDISK"},     {-3, "LSERRSAVE"},   {-2, "LSERRCREATE"}};
    // The built-in message goes in first, so a result without an entry in the table, or a layout
    // without the words, still gives a text.
    FELOADSAVE_ErrorMessage(result, out, size);
    for (const auto &m : messages)
        if (m.result == result)
            if (const char *words = boxWords(m.words)) std::snprintf(out, size, "%s", words);
}

// The lines under a failure's message: the name of the file concerned and what went wrong
// with it, in the layout's language, and the system's own reason after them; nothing when
// the services named no file.
void failureLines(char *out, size_t size) {
    static const char *const whyTexts[] = {nullptr,        "LSWHYWRITE",  "LSWHYREAD",
                                           "LSWHYMISSING", "LSWHYSIZE",   "LSWHYDAMAGED",
                                           "LSWHYVERSION", "LSWHYPLAYERS"};
    const SAVE_Failure &f = SAVE_LastFailure();
    out[0] = 0;
    // Also keeps a reason newer than the table from reading past its end.
    if (f.why <= SAVE_WHYNONE || f.why >= int(std::size(whyTexts))) return;
    const char *words = boxWords(whyTexts[f.why]);
    const char *text = words ? words : "";
    // Shows the name after the last slash, since the full path would be too long for the box.
    const char *slash = std::strrchr(f.file, '/');
    const char *name = slash ? slash + 1 : f.file;
    if (f.error)
        std::snprintf(out, size, "\\n%s:\\n%s (%s).", name, text, std::strerror(f.error));
    else
        std::snprintf(out, size, "\\n%s:\\n%s.", name, text);
}

// Joins the message and the detail lines, logs them and waits in the error box until it is closed.
void showError(int result) {
    // Longer than a node's own text: ERRTEXT draws it from here.
    static char shown[512];
    // Together these hold at most 79 + 399 characters, which fits the 512 bytes of shown.
    char message[80], lines[400];
    errorMessage(result, message, sizeof message);
    failureLines(lines, sizeof lines);
    debugprintf(&loadsavechannel, 0, "[FE] load/save of kind %d slot %d: %s%s (%s)\n", st.fileKind,
                st.selected, message, lines, SAVE_LastRefusal());
    if (st.errorText) {
        std::snprintf(shown, sizeof shown, "%s%s", message, lines);
        // The node keeps this pointer after the function returns, which is why the buffer is
        // static.
        st.errorText->text = shown;
    }
    st.errorOverlay = 1;
    FE_ModalDialog("OVFILEERR", "FILEERROK", nullptr, nullptr);
    st.errorOverlay = 0;
}

// The names are cleared first, so a directory that cannot be read does not leave another kind's
// names in the list.
void loadNames() {
    std::memset(st.names, 0, sizeof st.names);
    const int r = lineups() ? SAVE_LoadLineupDirectory(&st.names[0][0])
                            : SAVE_LoadDirectory(st.fileKind, &st.names[0][0]);
    // Closes each name at its last byte, since the later code treats them as C strings.
    for (auto &name : st.names) name[FELOADSAVE_NAMEBYTES - 1] = 0;
    if (r != SAVE_OK) showError(r);
}

// The line-up screen takes its own branch because its file kind has no entry in kindTitles.
void showTitles() {
    if (st.screenKind == FELOADSAVE_LINEUPSCREEN)
        FE_ShowModeTitle("HEADERLIST");
    else if (st.headerList)
        FE_SetShapeListFrame(st.headerList, kindTitles[st.fileKind]);
    if (st.subList) FE_SetShapeListFrame(st.subList, lineups() ? 1 : st.mode == 1 ? 0 : 2);
}

// Returns 1 for the first button only. With a null second button it serves as a plain notice.
int ask(const char *overlay, const char *yes, const char *no) {
    return FE_ModalDialog(overlay, yes, no, nullptr) == 1;
}

// A slot's file is asked about before it is written over or deleted when it is sound, and
// also when it is there but cannot be read (which the save or the delete would otherwise
// take for an empty slot).
bool slotHoldsFile(int slot) {
    // A sound file answers at once; the path is looked at only when the slot is not valid.
    if ((lineups() ? SAVE_IsLineupSlotValid(slot) : SAVE_IsSlotValid(st.fileKind, slot)) == 1)
        return true;
    char path[INSTALL_PATHSIZE + 32];
    const int named = lineups() ? SAVE_LineupSlotPath(slot, path, sizeof path)
                                : SAVE_SlotPath(st.fileKind, slot, path, sizeof path);
    return named && filestatus(path) == FILE_UNREADABLE;
}

// Works on a slot that holds a file. For an empty slot nothing is written, and the refill after
// the action removes the typed name again.
void runRename() {
    char name[FELOADSAVE_NAMEBYTES];
    typedName(name);
    if (st.selected < 0 || !name[0]) {
        ask("OVINVALID", "INVALIDOK", nullptr);
        return;
    }
    if (slotHoldsFile(st.selected)) {
        const int r = lineups() ? SAVE_NameLineupSlot(st.selected, name)
                                : SAVE_NameSlot(st.fileKind, st.selected, name);
        if (r != SAVE_OK) showError(r);
    }
}

void runLoad() {
    // Tests the stored name, not the typed one, so editing the field has no effect on which file
    // is loaded.
    if (st.selected < 0 || !st.names[st.selected][0]) {
        ask("OVINVALID", "INVALIDOK", nullptr);
        return;
    }
    int r;
    if (lineups()) {
        r = SAVE_ReadLineup(st.selected, st.lineupTeam);
        if (r == SAVE_OK) {
            // The line-up just read affects the match rosters, so both sides are set up again from
            // the chosen teams.
            ROSTER_SetupMatch(FE_settings.byte(FE_SETUPTEAM0), FE_settings.byte(FE_SETUPTEAM1));
            st.loaded = 1;
        }
    } else if (st.fileKind == SAVE_REPLAY) {
        r = SAVE_ReadReplay(st.selected);
        if (r == SAVE_OK) st.loaded = 1;
    } else {
        // The question comes before the suspended game is freed, so that declining changes
        // nothing.
        if (!FELOADSAVE_ConfirmLeave(1)) return;
        SAVE_FreeSuspendedGame();
        r = SAVE_ReadGame(st.fileKind, st.selected);
        if (r == SAVE_OK) {
            st.loaded = 1;
            // Marks the state as matching a file, so leaving right after the load does not ask
            // about unsaved play.
            SAVE_SetSilentClear();
        }
    }
    if (r != SAVE_OK) showError(r);
}

// Needs a selected slot and a typed name, and asks before writing over a file. Unlike a load it
// leaves st.loaded alone, so the screen stays open afterwards.
void runSave() {
    char name[FELOADSAVE_NAMEBYTES];
    typedName(name);
    if (st.selected < 0 || !name[0]) {
        ask("OVNONAME", "NONAMEOK", nullptr);
        return;
    }
    if (slotHoldsFile(st.selected) && !ask("OVOVERWRITEFILE", "OVERWRITEOK", "OVERWRITECANCEL"))
        return;
    int r;
    if (lineups()) {
        r = SAVE_WriteLineup(st.selected, st.lineupTeam, name);
    } else {
        r = SAVE_WriteGame(st.fileKind, st.selected, name);
        // The game is now on disk, and FELOADSAVE_ConfirmLeave stops asking. A saved line-up does
        // not count for this.
        if (r == SAVE_OK) SAVE_SetSilentClear();
    }
    if (r == SAVE_OK)
        debugprintf(&loadsavechannel, 0, "[FE] saved kind %d slot %d as \"%s\"\n", st.fileKind,
                    st.selected, name);
    if (r != SAVE_OK) showError(r);
}

// Wants a name in the field as well as a slot, then asks if the slot holds a file. An empty slot
// goes to the delete call without a question.
void runDelete() {
    char name[FELOADSAVE_NAMEBYTES];
    typedName(name);
    if (st.selected < 0 || !name[0]) {
        ask("OVINVALID", "INVALIDOK", nullptr);
        return;
    }
    if (slotHoldsFile(st.selected) && !ask("OVDELETEFILE", "DELETEOK", "DELETECANCEL")) return;
    const int r = lineups() ? SAVE_DeleteLineupSlot(st.selected)
                            : SAVE_DeleteSlot(st.fileKind, st.selected);
    if (r != SAVE_OK) showError(r);
}

void runAction() {
    const int32_t action = st.action;
    // Cleared before the work starts, so one press runs one action even if the action returns
    // early.
    st.action = FELOADSAVE_NONE;
    switch (action) {
        case FELOADSAVE_RENAME: runRename(); break;
        case FELOADSAVE_LOAD: runLoad(); break;
        case FELOADSAVE_SAVE: runSave(); break;
        case FELOADSAVE_DELETE: runDelete(); break;
        // Without an action the directory is not read again, as this function runs on every pass
        // of the loop.
        default: return;
    }
    // Done after failures and refusals too, so the list shows what is on disk.
    loadNames();
    fillList();
}

// Postpones the work to the main loop. The extra frame lets the pressed button be drawn before a
// dialog or file access holds the loop up.
void setAction(int32_t action) {
    st.action = action;
    FE_PlaySound(FE_SND_ACCEPT);
    st.extraFrame = 1;
}
void onRename(FELAYOUTSTRUCT *) { setAction(FELOADSAVE_RENAME); }
void onLoad(FELAYOUTSTRUCT *) { setAction(FELOADSAVE_LOAD); }
void onSave(FELAYOUTSTRUCT *) { setAction(FELOADSAVE_SAVE); }
void onDelete(FELAYOUTSTRUCT *) { setAction(FELOADSAVE_DELETE); }

void onListClick(FELAYOUTSTRUCT *grid) {
    int row, column;
    if (FE_GridHitTest(grid, &row, &column)) {
        // A click on the header gives a negative r and selects nothing.
        const int r = row - grid->gridHeaderRows;
        const int slot = st.first + r;
        // Rows below the last slot (a window scrolled to the end) choose nothing.
        if (r >= 0 && slot < FELOADSAVE_SLOTS && st.scrollBar && slot != st.scrollBar->value) {
            FE_PlaySound(FE_SND_ACCEPT);
            FE_SetScrollBarRangeByName("SAVELISTSB", FELOADSAVE_SLOTS);
            FE_SetScrollBarPos(st.scrollBar, slot, 0);
            st.selected = slot;
            fillList();
        }
    }
    // Runs after fillList, which would end the edit. It also runs when the selection did not
    // change, so clicking the selected row starts typing its name.
    FE_BeginTextEdit(st.newName);
}

// The bar's value is the selected slot, not the top row; the window moves just far enough to show
// it. With 10 rows and first 0, slot 12 makes first 12 + 1 - 10 = 3.
void onScroll(FELAYOUTSTRUCT *bar) {
    const int p = bar->value, shown = visibleRows();
    if (p < st.first) st.first = p;
    if (p >= st.first + shown) st.first = p + 1 - shown;
    if (p != st.selected) {
        FE_PlaySound(1005);
        st.selected = p;
    }
    fillList();
}

void closeError(FELAYOUTSTRUCT *) { st.errorOverlay = 0; }

// Where the front end goes when the screen ends.
void leaveScreen() {
    // The line-up screen is handled first because it goes back the same way whether or not a
    // line-up was loaded.
    if (st.screenKind == FELOADSAVE_LINEUPSCREEN) {
        // The roster screen that opened it, else the main menu (never no screen at all).
        FE_GotoScreen(FE_GetReturnScreen() == 30 && FE_ScreenAvailable(30) ? 30 : 2);
        return;
    }
    if (!st.loaded) {
        // Back to the screen that opened this one, the flow where it was. That screen is not
        // always the one at the flow's position (the playoffs' day after a game the user
        // played is reached from the bracket, off the flow): the flow's screen is the
        // fallback when no screen ran before this one.
        const int opener = FE_GetReturnScreen();
        if (opener > 1 && FE_ScreenAvailable(opener) && FE_GotoScreen(opener)) return;
        // The position is raised by one so that stepping back arrives at the flow's present
        // screen; it is lowered again if that step fails.
        FE_screenLoop.flowPos++;
        if (!FE_PrevScreenInFlow()) {
            FE_screenLoop.flowPos--;
            FE_GotoScreen(2);
        }
        return;
    }
    if (st.fileKind == SAVE_REPLAY) {
        // Places the flow so that the step below continues into the replay; this value and the
        // controller setup must come before that step.
        FE_screenLoop.flowPos = 3;
        CONTROLLER_AssignDefaultDevices();
        for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        CONTROLLER_SetAllModes(0);
    } else if (st.screenKind != FELOADSAVE_LOADSCREEN && st.fileKind != SAVE_EXHIBITION) {
        // A load made on a season, series or playoffs save screen returns to the hub that opened
        // it and does not restart the flow.
        FE_GotoReturnScreen();
        if (FE_screenLoop.next) return;
        FE_GotoScreen(2);
        return;
    } else {
        // A loaded game starts the flow of its own kind. Setting it here matters because
        // FE_NextScreenInFlow below moves on from that position.
        switch (st.fileKind) {
            case SAVE_EXHIBITION: FE_SetFlow(4, 1); break;
            case SAVE_SEASON: FE_SetFlow(16, 1); break;
            case SAVE_SERIES: FE_SetFlow(24, 2); break;
            case SAVE_PLAYOFFS: FE_SetFlow(13, 2); break;
            case SAVE_DERBY: FE_SetFlow(19, 6); break;
            default: break;
        }
    }
    // A screen of the flow that is not built yet leaves the loaded game kept and shows the
    // main menu, rather than ending the program with no screen chosen.
    if (!FE_NextScreenInFlow() && !FE_screenLoop.leave) {
        debugprintf(&loadsavechannel, 0, "[FE] the flow after a load of kind %d cannot go on\n",
                    st.fileKind);
        FE_GotoScreen(2);
    }
}

// Finds a node and gives it a pointer to the shared state. A layout without the node yields null,
// which callers check where they use it directly.
FELAYOUTSTRUCT *named(const char *name) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (n) n->userData = &st;
    return n;
}

void hook(const char *name, FE_NodeHook h) {
    if (FELAYOUTSTRUCT *n = named(name)) n->onPress = h;
}

} // namespace

// The built-in English wording. Codes -8, -7 and -1 share one message, and an unlisted code is
// printed as its number.
void FELOADSAVE_ErrorMessage(int result, char *out, size_t size) {
    const char *text = nullptr;
    switch (result) {
        case -11: text = "LOAD/SAVE: Invalid file version."; break;
        case -9: text = "LOAD/SAVE: Error deleting file."; break;
        case -8:
        case -7:
        case -1: text = "LOAD: Error loading file."; break;
        case -6: text = "LOAD: Out of memory error."; break;
        case -5: text = "SAVE FAILED: Low free disk space."; break;
        case -3: text = "SAVE: Error saving file."; break;
        case -2: text = "SAVE: Error creating file."; break;
        default: break;
    }
    if (text)
        std::snprintf(out, size, "%s", text);
    else
        std::snprintf(out, size, "Unknown file error (%d).", result);
}

// Returns 1 when the screen may be left. Season, series and playoffs ask only about a suspended
// game that is not yet saved, the exhibition whenever the silent mark is not set, and other
// screens not at all. The load argument just chooses which question is put.
int FELOADSAVE_ConfirmLeave(int load) {
    const int kind = st.screenKind;
    if (kind >= 1 && kind <= 3) {
        if (!SAVE_HasSuspendedGame() || SAVE_IsSilentClear()) return 1;
        FE_PlaySound(FE_SND_UNLOAD);
        return load ? FE_ConfirmClearSuspendedGame() : FE_ConfirmLeaveSuspendedGame();
    }
    if (kind == 0 && !SAVE_IsSilentClear()) {
        FE_PlaySound(FE_SND_UNLOAD);
        return load ? ask("OVNOSAVELD", "NOSAVELDOK", "NOSAVELDCANCEL")
                    : ask("OVNOSAVEFILE", "NOSAVEOK", "NOSAVECANCEL");
    }
    return 1;
}

// The screen kind decides which files are listed and what is asked on leaving; mode 1 shows the
// buttons for saving as well as loading. Setup must finish before the loop, since the handlers
// work through the node pointers stored here.
int FELOADSAVE_Screen(int screenKind, int mode) {
    st = {};
    SAVE_CreateFolders();
    if (!FE_OpenScreen("zloadsav", "loadsave.fel")) {
        FE_GotoScreen(2);
        return 0;
    }
    FE_SetUpDataGrids();
    // Kept to be restored at the end, because the setting belongs to the whole front end.
    const int32_t quitCheck = FE_quitCheck;
    FE_quitCheck = 0; // this screen asks its own questions on leaving

    st.screenKind = screenKind;
    st.mode = mode;
    st.lineupTeam = FE_lineupTeam;
    st.newNameGroup = named("NEWNAMEGRP");
    st.typeGroup = named("LSTYPEGRP");
    st.teamGroup = named("TEAMGRP");
    named("LSTITLE");
    st.loadSaveGroup = named("LOADSAVEGRP");
    st.loadGroup = named("LOADGRP");
    st.saveGroup = named("SAVEGRP");
    st.headerList = named("HEADERLIST");
    st.subList = named("SUBSUBLIST");
    // The layout has separate button sets for its load, save and combined groups; the copies share
    // one handler, so it does not matter which group is shown.
    for (const char *b : {"LSRENAMEBUTTON", "LDRENAMEBUTTON", "SVRENAMEBUTTON"}) hook(b, onRename);
    for (const char *b : {"LSLOADBUTTON", "LDLOADBUTTON"}) hook(b, onLoad);
    for (const char *b : {"LSSAVEBUTTON", "SVSAVEBUTTON"}) hook(b, onSave);
    for (const char *b : {"LSDELBUTTON", "LDDELBUTTON", "SVDELBUTTON"}) hook(b, onDelete);
    for (const char *b : typeButtons) named(b);
    FELAYOUTSTRUCT *teamName = named("TEAMNAME");
    FELAYOUTSTRUCT *teamLogo = named("TEAMLOGO");
    st.grid = named("LOADSAVEDG");
    if (st.grid) st.grid->onPress = onListClick;
    st.newName = named("NEWNAME");
    FELAYOUTSTRUCT *inputGroup = named("INPUTGRP");
    FELAYOUTSTRUCT *buttonGroup = named("BUTTONGRP");
    st.fileError = named("OVFILEERR");
    hook("FILEERROK", closeError);
    st.errorText = named("ERRTEXT");
    st.scrollBar = named("SAVELISTSB");
    if (st.scrollBar) st.scrollBar->onChange = onScroll;
    named("BACK");
    FE_SetTextEditMaxLen(FELOADSAVE_NAMEBYTES - 1);

    if (screenKind == FELOADSAVE_LINEUPSCREEN)
        st.fileKind = FELOADSAVE_LINEUPKIND;
    else if (screenKind == FELOADSAVE_LOADSCREEN)
        st.fileKind = FELOADSAVE_loadKind;
    else
        st.fileKind = screenKind;
    if (screenKind == FELOADSAVE_LOADSCREEN) {
        FE_HideNode(st.teamGroup);
        typeGroup = {};
        typeGroup.count = 6;
        // The radio's value is a file kind, so the loop can compare it with st.fileKind without a
        // lookup.
        typeGroup.value = st.fileKind;
        for (int i = 0; i < 6; i++) {
            typeGroup.ids[i] = typeKinds[i];
            typeGroup.names[i] = typeButtons[i];
        }
        FE_BindRadioGroup(&typeGroup);
    }
    if (screenKind == FELOADSAVE_LINEUPSCREEN) {
        const int team = std::clamp(int(st.lineupTeam), 0, FESTADIUM_COUNT - 1);
        if (teamLogo) FE_SetShapeListFrame(teamLogo, team);
        if (teamName) {
            // Club names are read for teams 0 to 29 only; a higher number leaves the text empty.
            std::snprintf(teamName->textBuf, sizeof teamName->textBuf, "%s",
                          team < 30 ? FESTADIUM_stadiumInfo[team].club : "");
            teamName->text = teamName->textBuf;
        }
    } else {
        // The team panel is hidden on these screens, so the name field and the buttons move left.
        FE_MoveNode(inputGroup, -72, 0);
        FE_MoveNode(buttonGroup, -40, 0);
    }
    // One position for each slot, as the bar selects a slot and does not just scroll.
    FE_SetScrollBar("SAVELISTSB", FELOADSAVE_SLOTS, 0);
    if (st.grid) FE_GridSetColumnWidth(st.grid, 0, st.grid->w);

    if (screenKind != FELOADSAVE_LOADSCREEN) FE_HideNode(st.typeGroup);
    if (screenKind != FELOADSAVE_LINEUPSCREEN) FE_HideNode(st.teamGroup);
    FE_ShowNode(st.newNameGroup);
    FE_HideNode(st.saveGroup);
    if (mode == 1) {
        FE_ShowNode(st.loadSaveGroup);
        FE_HideNode(st.loadGroup);
    } else {
        FE_ShowNode(st.loadGroup);
        FE_HideNode(st.loadSaveGroup);
    }
    // The names must be read before the list is filled, and the list also sets the name field.
    loadNames();
    fillList();
    showTitles();
    FE_MarkAllDirty();

    for (bool done = false; !done;) {
        // A new file type starts at its first slot with its own directory and title, and is
        // remembered for the next visit.
        if (screenKind == FELOADSAVE_LOADSCREEN && typeGroup.value != st.fileKind) {
            st.fileKind = typeGroup.value;
            FELOADSAVE_loadKind = st.fileKind;
            st.selected = 0;
            st.first = 0;
            if (st.scrollBar) FE_SetScrollBarPos(st.scrollBar, 0, 0);
            loadNames();
            fillList();
            showTitles();
        }
        // Runs the action recorded on the previous pass, after at least one frame has been drawn
        // since the press.
        runAction();
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Escape, outside the name being typed (where it puts the name back), is BACK.
        const bool escape =
            !FE_GetEditNode() && FE_GetMenuInputCode(&FE_menuInput) == FE_CODE_ESCAPE;
        if (escape) FE_SetButtonStateByName("BACK", FE_FACE_PRESSED);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK || escape) {
            // Going back to the hub that opened this one leaves the season, series or
            // playoffs as they were, a game suspended in them too, so nothing is asked; the
            // exhibition's save screen still asks before the unfinished game is dropped.
            const bool kept = screenKind >= SAVE_SEASON && screenKind <= SAVE_PLAYOFFS;
            if (kept || FELOADSAVE_ConfirmLeave(0)) {
                // Only the exhibition drops its unfinished game here; the question above has been
                // answered by then.
                if (screenKind == SAVE_EXHIBITION) SAVE_FreeSuspendedGame();
                // Makes leaveScreen take its way back to the opener.
                st.loaded = 0;
                leaveScreen();
                break;
            }
        }
        if (FE_CheckFlowTable(flowTable)) {
            // The load screen goes to the main menu unasked. The season, series, playoffs, derby
            // and line-up screens ask about quitting the mode first, and a refusal there skips the
            // second question.
            bool allowed;
            if (screenKind == FELOADSAVE_LOADSCREEN)
                allowed = true;
            else if (screenKind == SAVE_EXHIBITION)
                allowed = FELOADSAVE_ConfirmLeave(0);
            else
                allowed = FE_ConfirmQuitMode() && FELOADSAVE_ConfirmLeave(0);
            if (allowed) {
                SAVE_FreeSuspendedGame();
                break;
            }
            // Staying: the main menu the flow table chose is taken back.
            FE_screenLoop.next = nullptr;
            FE_screenLoop.chosen = 0;
        }
        // Set by a successful load in runAction, so the screen closes on the same pass without
        // another question.
        if (st.loaded) {
            leaveScreen();
            break;
        }
        if (st.extraFrame) {
            st.extraFrame = 0;
            FE_Frame();
        }
        FE_Frame();
    }
    // Reached by each way out of the loop, so the front end's own check works again on the next
    // screen.
    FE_quitCheck = quitCheck;
    // The edited node belongs to the layout, so the edit has to end before the layout is unloaded.
    if (FE_GetEditNode()) FE_EndTextEdit(0);
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

// The screen table's entry points: loading alone uses mode 0, the save and line-up screens mode 1.
// Their own argument is ignored.
int FELOADSAVE_LoadScreen(int) { return FELOADSAVE_Screen(FELOADSAVE_LOADSCREEN, 0); }
int FELOADSAVE_SaveExhibitionScreen(int) { return FELOADSAVE_Screen(SAVE_EXHIBITION, 1); }
int FELOADSAVE_SaveSeasonScreen(int) { return FELOADSAVE_Screen(SAVE_SEASON, 1); }
int FELOADSAVE_SaveKind2Screen(int) { return FELOADSAVE_Screen(SAVE_SERIES, 1); }
int FELOADSAVE_SaveKind3Screen(int) { return FELOADSAVE_Screen(SAVE_PLAYOFFS, 1); }
int FELOADSAVE_SaveDerbyScreen(int) { return FELOADSAVE_Screen(SAVE_DERBY, 1); }
int FELOADSAVE_LineupScreen(int) { return FELOADSAVE_Screen(FELOADSAVE_LINEUPSCREEN, 1); }
