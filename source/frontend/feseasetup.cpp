// The season set-up (screen 34) and the season team pick (screen 35), with the team pick's
// history and ballpark rows.
#include "feseason.h"

#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "fexteam.h"
#include "league.h"
#include "playerdb.h"
#include "save.h"
#include "userrec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

// ---- The history and ballpark rows ----
namespace {

// Both text tables are filled by position from their include files, so the order of these members
// has to follow the column order there. Swapping two members still compiles, as they are all
// strings, but puts texts in the wrong fields.
struct HistoryTexts {
    const char *name, *founded, *best, *last, *titles, *divisions, *lastTitle;
};
constexpr HistoryTexts historyTexts[] = {
#include "teamhistory.inc"
};
static_assert(std::size(historyTexts) == 30, "the history source describes the 30 clubs");

struct ParkTexts {
    const char *name, *city, *club, *capacity, *surface1, *surface2, *opened, *left, *centre,
        *right;
};
constexpr ParkTexts parkTexts[] = {
#include "stadiumfacts.inc"
};

constexpr FESEASON_History historyRow(const HistoryTexts &t) {
    FESEASON_History r{};
    FE_PutField(r.name, t.name);
    FE_PutField(r.founded, t.founded);
    FE_PutField(r.best, t.best);
    FE_PutField(r.last, t.last);
    FE_PutField(r.titles, t.titles);
    FE_PutField(r.divisions, t.divisions);
    FE_PutField(r.lastTitle, t.lastTitle);
    return r;
}
// City and club are read from the source row but not carried over. The two surface columns become
// separate fields, colour and surface, because the team page shows them in two text nodes.
constexpr FESEASON_Ballpark parkRow(const ParkTexts &t) {
    FESEASON_Ballpark r{};
    FE_PutField(r.name, t.name);
    FE_PutField(r.capacity, t.capacity);
    FE_PutField(r.colour, t.surface1);
    FE_PutField(r.surface, t.surface2);
    FE_PutField(r.opened, t.opened);
    FE_PutField(r.left, t.left);
    FE_PutField(r.centre, t.centre);
    FE_PutField(r.right, t.right);
    return r;
}
// The index pack expands to one call per club, 0 to 29, so the array is filled in source order.
template <size_t... I> constexpr std::array<FESEASON_History, 30> histories(std::index_sequence<I...>) {
    return {historyRow(historyTexts[I])...};
}
// Indexes 0 to 29 are read in a constant expression, so a park table with fewer than 30 rows fails
// to compile.
template <size_t... I> constexpr std::array<FESEASON_Ballpark, 30> parks(std::index_sequence<I...>) {
    return {parkRow(parkTexts[I])...};
}
constexpr auto historyRows = histories(std::make_index_sequence<30>{});
constexpr auto parkRows = parks(std::make_index_sequence<30>{});

} // namespace

// The index is the team number: the team pick uses the same number for these rows, the ballpark
// rows and the logo, name and photo frames, so all of them must keep one order.
const FESEASON_History FESEASON_teamHistory[30] = {
    historyRows[0],  historyRows[1],  historyRows[2],  historyRows[3],  historyRows[4],
    historyRows[5],  historyRows[6],  historyRows[7],  historyRows[8],  historyRows[9],
    historyRows[10], historyRows[11], historyRows[12], historyRows[13], historyRows[14],
    historyRows[15], historyRows[16], historyRows[17], historyRows[18], historyRows[19],
    historyRows[20], historyRows[21], historyRows[22], historyRows[23], historyRows[24],
    historyRows[25], historyRows[26], historyRows[27], historyRows[28], historyRows[29]};
const FESEASON_Ballpark FESEASON_ballparkInfo[30] = {
    parkRows[0],  parkRows[1],  parkRows[2],  parkRows[3],  parkRows[4],  parkRows[5],
    parkRows[6],  parkRows[7],  parkRows[8],  parkRows[9],  parkRows[10], parkRows[11],
    parkRows[12], parkRows[13], parkRows[14], parkRows[15], parkRows[16], parkRows[17],
    parkRows[18], parkRows[19], parkRows[20], parkRows[21], parkRows[22], parkRows[23],
    parkRows[24], parkRows[25], parkRows[26], parkRows[27], parkRows[28], parkRows[29]};

// ---- Set-up ----
FE_SpinnerDef FESEASON_setupSpinners[FESEASON_OPTIONS] = {
    {"LEFTBUTMODE", "RGHTBUTMODE", "TEXTMODE", 0, 0, 1, nullptr, {"SINGLE", "CAREER"}},
    {"LEFTBUTNUMGAMES", "RGHTBUTNUMGAMES", "TEXTNUMGAMES", 3, 0, 3, nullptr,
     {"15", "30", "60", "162"}},
    {"LEFTBUTINNINGS", "RGHTBUTINNINGS", "TEXTINNINGS", 4, 0, 4, nullptr,
     {"1 INNING", "3 INNINGS", "5 INNINGS", "7 INNINGS", "9 INNINGS"}},
    {"LEFTBUTDHRULE", "RGHTBUTDHRULE", "TEXTDHRULE", 2, 0, 2, nullptr,
     {"ALWAYS OFF", "ALWAYS ON", "AURORA LEAGUE ONLY"}},
    {"LEFTBUTINJURIES", "RGHTBUTINJURIES", "TEXTINJURIES", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"LEFTBUTDRAFT", "RGHTBUTDRAFT", "TEXTDRAFT", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LEFTBUTUSER", "RGHTBUTUSER", "TEXTUSER", 0, 0, 2, nullptr, {"OFF", "PRO", "ALL-STAR"}},
};
// Same order as the first six spinners: mode, games, innings, DH rule, injuries, draft. Forward on
// the set-up screen fills it and the team pick turns it into season settings. The starting values
// mean 162 games, 9 innings, the one-league DH rule, injuries on and no draft.
int32_t FESEASON_setupChoices[6] = {-1, 3, 4, 2, 1, 0};

// Called after each input as well as on entry, so a choice that breaks a rule is put back before
// Forward can copy it.
void FESEASON_HoldSetupOptions(FE_SpinnerDef s[FESEASON_OPTIONS]) {
    // A career season and the draft lead to the roster and draft screens: held off until
    // those screens are there.
    if (!FE_ScreenAvailable(51) || !FE_ScreenAvailable(54)) {
        FE_SetSpinnerValue(&s[FESEASON_OPTMODE], 0);
        FE_SetSpinnerValue(&s[FESEASON_OPTDRAFT], 0);
    }
    // With user records on, games are held at nine innings (value 4), and the draft is possible
    // only in a career. The mode was settled above, so a career just held off counts as a single
    // season here.
    if (s[FESEASON_OPTUSER].value != 0) {
        if (s[FESEASON_OPTINNINGS].value != 4) FE_SetSpinnerValue(&s[FESEASON_OPTINNINGS], 4);
        if (s[FESEASON_OPTMODE].value == 0 && s[FESEASON_OPTDRAFT].value != 0)
            FE_SetSpinnerValue(&s[FESEASON_OPTDRAFT], 0);
    }
}

// Innings are stored as the spinner index here, so nine innings is 4; the season record gets the
// real count instead. Injuries are stored as 4 or 0, the same value the season date word carries.
void FESEASON_StoreSetupOptions(const FE_SpinnerDef s[FESEASON_OPTIONS]) {
    FE_settings.byte(FE_INNINGS) = uint8_t(s[FESEASON_OPTINNINGS].value);
    FE_settings.byte(FE_DHRULE) = uint8_t(s[FESEASON_OPTDH].value);
    FE_settings.byte(FE_INJURIES) = s[FESEASON_OPTINJURIES].value ? 4 : 0;
    if (s[FESEASON_OPTMODE].value == 1) {
        FE_settings.byte(FE_CAREERMODE) = 1;
        // Choosing a career gives 200 trade points to each of the 36 team slots; a single season
        // leaves the points as they are.
        for (int team = 0; team < 36; team++) LEAGUE_SetTradePoints(team, 200);
    } else {
        FE_settings.byte(FE_CAREERMODE) = 0;
    }
}

namespace {

const FE_FlowEntry setupFlow[] = {{"SETUP", 2}, {nullptr, 0}};

// Entries with a next screen outside 1 to FE_SCREENCOUNT are left visible, since there is no
// screen to ask about.
void hideUnbuiltRows(const FE_FlowEntry *table) {
    for (const FE_FlowEntry *row = table; row->name; row++)
        if (row->next > 0 && row->next <= FE_SCREENCOUNT && !FE_ScreenAvailable(row->next))
            FE_HideNodeByName(FE_root, row->name);
}

} // namespace

// Returns 1 once the player has been told and sent back to screen 2; the caller must then skip its
// input loop but still close its own screen. Returns 0, with nothing changed, when the player file
// loaded.
int FESEASON_RefusePlayerFile() {
    if (!PLAYERDB_LoadFailure()) return 0;
    FE_PlaySound(FE_SND_ACCEPT);
    FE_ModalDialog("OVPLAYERFILE", "PLAYERFILEOK", nullptr, nullptr);
    // A game suspended in a loaded league goes with the mode: it stays in its saved file.
    SAVE_FreeSuspendedGame();
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_SetFlow(1, 0);
    FE_GotoScreen(2);
    return 1;
}

int FESEASON_SetupScreen(int) {
    if (!FE_OpenScreen("zseasetu", "seasetup.fel")) return 0;
    FE_BindSpinners(FESEASON_setupSpinners, FESEASON_OPTIONS);
    FE_HideNodeByName(FE_root, "HELP");
    FE_userRecordMode = 0;
    FE_SelectFrameByName("MODE", 7);
    hideUnbuiltRows(setupFlow);
    // The career mode and the draft are offered once the screens they lead to are there.
    if (!FE_ScreenAvailable(51) || !FE_ScreenAvailable(54))
        for (const char *name : {"MODEGROUP", "DRAFTGROUP"}) FE_HideNodeByName(FE_root, name);
    FESEASON_HoldSetupOptions(FESEASON_setupSpinners);

    // A refused player file skips the loop altogether, yet the code below it still runs, so the
    // options are stored and the layout unloaded on that way out too.
    for (bool refused = FESEASON_RefusePlayerFile(); !refused;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        FESEASON_HoldSetupOptions(FESEASON_setupSpinners);
        if (code == FE_NAV_FORWARD) {
            // Only the first six values are copied. The seventh, user records, goes to
            // USERREC_SetMode instead.
            for (int i = 0; i < 6; i++) FESEASON_setupChoices[i] = FESEASON_setupSpinners[i].value;
            USERREC_SetMode(FESEASON_setupSpinners[FESEASON_OPTUSER].value);
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_settings.byte(FE_LEAGUEMODE) = 0;
            FE_settings.byte(FE_GAMEMODE) = 0;
            FE_SetFlow(1, 0);
            FE_GotoScreen(2);
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    // Reached by Forward, Back and the flow table alike, so the options are kept even when the
    // player backs out.
    FESEASON_StoreSetupOptions(FESEASON_setupSpinners);
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

// ---- Team pick ----

int FESEASON_WriteSeasonSettings(const int32_t choices[6], const int32_t userFlags[35]) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    int users = 0;
    // The flags are packed into a list of team numbers: flags on teams 2 and 7 give 2, 7 and then
    // 0xFF to the end.
    for (int team = 0; team < SEASON_TEAMS; team++)
        if (userFlags[team]) r->userTeams[users++] = uint8_t(team);
    // The rest of the list and the two best-record bytes; the league flags and the tie
    // records behind them stay as the cleared record has them.
    std::memset(r->userTeams + users, 0xFF, sizeof r->userTeams - size_t(users));
    r->bestRecord[0] = r->bestRecord[1] = 0xFF;

    const int index = choices[1] >= 0 && choices[1] <= 3 ? choices[1] : 3;
    // The spinner index maps to odd counts: 0 gives 1 inning, 2 gives 5 and 4 gives 9.
    const int innings = choices[2] >= 0 && choices[2] <= 4 ? 2 * choices[2] + 1 : 9;
    const int dh = choices[3] >= 0 && choices[3] <= 2 ? choices[3] : 2;
    r->dayCount = uint8_t(SEASON_daysByIndex[index]);
    r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
    r->today = 0;
    r->makeupFrom = uint8_t(SEASON_daysByIndex[index]);
    // The first day fills the low bits, with injuries from bit 9, innings from bit 13, the DH rule
    // from bit 17 and a fixed 7 from bit 19. With injuries on, 9 innings and DH value 2, the part
    // above the day is 0x800 + 0x12000 + 0x40000 + 0x380000 = 0x3D2800.
    r->date = uint32_t(SEASON_firstDayByIndex[index]) | uint32_t(choices[4] ? 4 : 0) << 9 |
              uint32_t(innings) << 13 | uint32_t(dh & 3) << 17 | 7u << 19;
    // A plain assignment, so any other flag set earlier in the record is cleared.
    r->flags = uint32_t(index) << SEASON_F_INDEXSHIFT;
    USERREC_NoteSeasonSetting();
    return users;
}

// Copies up to 31 characters and stops at the first underscore, so "ANN_B" is stored as "ANN". The
// rest of the 32 bytes is zeroed, which ends the string and wipes a longer old name.
void FESEASON_SetManagerName(int team, const char *text) {
    char *name = LEAGUE_GetManagerName(team);
    if (!name || !text) return;
    size_t n = 0;
    while (n < 31 && text[n] && text[n] != '_') n++;
    std::memcpy(name, text, n);
    std::memset(name + n, 0, 32 - n);
}

// Turns ranks among all ranked teams into ranks among the 30 clubs alone, with -1 for a club that
// has no rank.
void FESEASON_ClubRanks(int32_t ranks[30][FERES_CATEGORIES]) {
    int32_t all[FERES_RANKTEAMS][FERES_CATEGORIES];
    // Filled with -1 first, so an entry the ranking does not write counts as unranked.
    for (auto &row : all)
        for (int32_t &p : row) p = -1;
    FERES_ComputeTeamRankings(all);
    for (int c = 0; c < FERES_CATEGORIES; c++)
        for (int t = 0; t < 30; t++) {
            const int p = all[t][c];
            int place = p;
            // Teams 30 and 31 are taken out: a club moves up one place for each of them ranked
            // ahead of it. A club at 5 with those two at 2 and 7 ends at 4.
            for (int s = 30; s < 32; s++)
                if (p >= 0 && all[s][c] >= 0 && all[s][c] < p) place--;
            ranks[t][c] = p < 0 ? -1 : place;
        }
}

namespace {

constexpr int TEAMS = 30;

// State shared by the screen loop and the node hooks, reset on each entry to the team pick. The
// ranks are zero-based, and the flags cover 35 team slots although only the 30 clubs can be picked
// here.
struct TeamPick {
    int32_t category = FERES_ALPHABETICAL;
    int32_t team = 0;
    int32_t ranks[TEAMS][FERES_CATEGORIES];
    int32_t userFlags[35];
    bool editing = false;
};
TeamPick pick;

// Copies the text into the node's own buffer, cutting it to fit, so the caller's string need not
// outlive the call. A node missing from the layout is skipped.
void setText(const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

void renumberRanks() { FESEASON_ClubRanks(pick.ranks); }

void showUserMarks() {
    const bool user = pick.userFlags[pick.team] != 0;
    for (const char *name : {"USERSTAMP", "USERRECT", "NAMETEXT"})
        user ? FE_ShowNodeByName(FE_root, name) : FE_HideNodeByName(FE_root, name);
    if (user) {
        const char *manager = LEAGUE_GetManagerName(pick.team);
        // At most 31 bytes go into a zeroed buffer of 32, so the text ends properly even if the
        // stored name fills its space.
        char text[32] = {};
        if (manager) std::memcpy(text, manager, 31);
        setText("NAMETEXT", text);
    }
    FE_MarkAllDirty();
}

void showTeam() {
    const int t = pick.team;
    FE_SelectFrameByName("LOGO", t);
    FE_SelectFrameByName("TEAMNAME", t);
    if (FELAYOUTSTRUCT *emblem = FE_FindNode(FE_root, "SHAPE1")) {
        const char *name = t < 14 ? "Sal2" : "Snl2";
        // The node keeps its old picture and name if the bank lacks this one. The five bytes
        // copied are four letters and the terminator.
        if (const void *pic = FE_BankPictureNamed(emblem->bank, name)) {
            emblem->shape = pic;
            std::memcpy(emblem->shapeName, name, 5);
            emblem->redrawMark = 1;
        }
    }
    setText("RANKTEXT", FEEXHIB_PlaceText(pick.ranks[t][pick.category]));
    const FESEASON_History &h = FESEASON_teamHistory[t];
    const char *info[6] = {h.founded, h.best, h.last, h.titles, h.divisions, h.lastTitle};
    char name[24];
    for (int i = 0; i < 6; i++) {
        std::snprintf(name, sizeof name, "INFO%d", i + 1);
        setText(name, info[i]);
    }
    const FESEASON_Ballpark &b = FESEASON_ballparkInfo[t];
    setText("INFO7", b.name);
    setText("TEXTCAP", b.capacity);
    setText("TEXTFIELD", b.colour);
    setText("TEXTFIELD2", b.surface);
    // The surface follows its colour word on the line of their label ("Natural Grass"); the
    // page is drawn whole once the team is shown.
    FELAYOUTSTRUCT *colour = FE_FindNode(FE_root, "TEXTFIELD");
    if (FELAYOUTSTRUCT *surface = FE_FindNode(FE_root, "TEXTFIELD2"); colour && surface) {
        const int font = FE_CurrentFont();
        FE_SelectFont(colour->font);
        // Widths depend on the selected font, so the colour node's font is set for measuring and
        // the former one restored after. The surface starts one space past the colour word, but no
        // further right than that node's edge: at x 100, width 80, a 4-wide space and a 50-wide
        // word put it at 154, an overlong word at 180.
        const int gap = FE_TextWidth(" ", 100), room = colour->w - gap;
        surface->x = int16_t(colour->x + gap + std::min(FE_TextWidth(b.colour, room), room));
        FE_SelectFont(font);
    }
    setText("TEXTBUILT", b.opened);
    setText("TEXTLEFT", b.left);
    setText("TEXTCENTER", b.centre);
    setText("TEXTRIGHT", b.right);
    FE_SelectFrameByName("STADPHOTO", t);
    showUserMarks();
}

// The team bar's position is the current team's rank in the current category, so changing the
// category moves the bar while the team stays the same.
void setBars() {
    FE_SetScrollBar("HORZSB1", TEAMS, pick.ranks[pick.team][pick.category]);
    FE_SetScrollBar("HORZSB2", FERES_CATEGORIES, pick.category);
    setText("CATEGORYTEXT", FEEXHIB_categoryNames[pick.category]);
    setText("RANKTEXT", FEEXHIB_PlaceText(pick.ranks[pick.team][pick.category]));
}

// Saves the typed name under pick.team, so it must run before the team changes or the screen
// closes. It does nothing when no edit is open, which lets callers use it freely.
void endEdit() {
    if (!pick.editing) return;
    if (FE_GetEditNode()) FE_EndTextEdit(0);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "NAMETEXT"))
        FESEASON_SetManagerName(pick.team, n->text ? n->text : n->textBuf);
    pick.editing = false;
}

void onTeamBar(FELAYOUTSTRUCT *bar) {
    // Must come before the search: once pick.team changes, the name being typed would be stored
    // for the new team.
    endEdit();
    // The bar value is a rank, so the team holding it is looked up. If none does, the current team
    // stays.
    for (int t = 0; t < TEAMS; t++)
        if (pick.ranks[t][pick.category] == bar->value) {
            pick.team = t;
            break;
        }
    showTeam();
}

void onCategoryBar(FELAYOUTSTRUCT *bar) {
    // The category indexes the rank table and the category names, so a value outside them is
    // dropped.
    if (bar->value < 0 || bar->value >= FERES_CATEGORIES) return;
    pick.category = bar->value;
    setBars();
}

// Takes or releases the current team. The flag is also written to the season record, from which
// the screen reloads it when entered from anywhere but the set-up.
void setUser(int on) {
    SEASON_Record *r = SEASON_GetRecord();
    endEdit();
    FE_PlaySound(FE_SND_ACCEPT);
    pick.userFlags[pick.team] = on;
    if (r) r->bracket.user[pick.team] = uint8_t(on);
    // Has to precede the edit below: it shows NAMETEXT and fills it with the stored name, which is
    // what the player then edits.
    showUserMarks();
    if (on) {
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "NAMETEXT")) {
            FE_SetTextEditMaxLen(31);
            FE_BeginTextEdit(n);
            pick.editing = true;
        }
    }
    std::printf("[FE] team %d %s\n", pick.team, on ? "taken by the user" : "let go");
    std::fflush(stdout);
}

void onName(FELAYOUTSTRUCT *) { setUser(1); }
void onRelease(FELAYOUTSTRUCT *) { setUser(0); }

const FE_FlowEntry teamFlow[] = {{"STATS", 50}, {"MANAGER", 58}, {"SETUP", 2}, {nullptr, 0}};

} // namespace

int FESEASON_TeamPickScreen(int) {
    const int from = FE_GetReturnScreen();
    if (!FE_OpenScreen("zseateam", "seateam.fel")) return 0;
    // Clears all user flags, ranks and the editing state left from an earlier visit.
    pick = TeamPick{};
    renumberRanks();
    SEASON_Record *r = SEASON_GetRecord();
    // Coming from the set-up starts a new season, so the record and the manager names are emptied.
    // From any other screen the picks already made are read back.
    if (from == 34) {
        SEASON_ClearRecord();
        for (int team = 0; team < 35; team++)
            if (char *name = LEAGUE_GetManagerName(team)) name[0] = 0;
    } else if (r) {
        for (int team = 0; team < 35; team++) pick.userFlags[team] = r->bracket.user[team] ? 1 : 0;
    }
    // Starts on the club ranked first in the default alphabetical category, or on team 0 if no
    // club has rank 0.
    for (int t = 0; t < TEAMS; t++)
        if (pick.ranks[t][pick.category] == 0) pick.team = t;

    const struct {
        const char *name;
        FE_NodeHook hook;
        bool press;
    } hooks[] = {{"HORZSB1", onTeamBar, false},
                 {"HORZSB2", onCategoryBar, false},
                 {"NAMEBUTTON", onName, true},
                 {"RELEASEBUTTON", onRelease, true}};
    // Buttons report through onPress and scroll bars through onChange; the flag in the table picks
    // the member that receives the hook.
    for (const auto &h : hooks)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, h.name)) (h.press ? n->onPress : n->onChange) = h.hook;
    setBars();
    showTeam();
    FE_HideNodeByName(FE_root, "HELP");
    FE_SelectFrameByName("MODE", 6);
    // User record mode takes the MANAGER button away and shifts STATS by 80.
    if (FE_userRecordMode != 0) {
        FE_HideNodeByName(FE_root, "MANAGER");
        if (FELAYOUTSTRUCT *stats = FE_FindNode(FE_root, "STATS")) FE_MoveNode(stats, 80, 0);
    }
    hideUnbuiltRows(teamFlow);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // The edit can also end during input handling, leaving no edit node; the name is then
        // stored here.
        if (pick.editing && !FE_GetEditNode()) endEdit();
        if (code == FE_NAV_FORWARD) {
            endEdit();
            int users = 0;
            for (int t = 0; t < TEAMS; t++) users += pick.userFlags[t] != 0;
            // With no user team the player has to confirm; any answer but 1 draws a frame and
            // stays on this screen.
            if (users == 0) {
                FE_PlaySound(FE_SND_ACCEPT);
                if (FE_ModalDialog("NONAME", "NONAMENO", "NONAMEYES", nullptr) != 1) {
                    FE_Frame();
                    continue;
                }
            }
            // User records need exactly one user team. With none or several, going on means
            // answering 1, which switches the mode off; otherwise the player can change the picks.
            if (users != 1 && FE_userRecordMode != 0) {
                if (FE_ModalDialog("OVUSERWARN", "USERWARNYES", "USERWARNNO", nullptr) != 1) {
                    FE_Frame();
                    continue;
                }
                USERREC_ClearMode();
            }
            // The settings go into the record before the schedule is built, and the league is
            // stored last so that it follows both.
            FESEASON_WriteSeasonSettings(FESEASON_setupChoices, pick.userFlags);
            const int draft = FESEASON_setupChoices[5];
            FESEASON_setupChoices[0] = -1;
            SEASON_BuildSchedule();
            LEAGUE_StoreSettings();
            // Without a draft, two flow steps are skipped before moving on.
            if (!draft) FE_screenLoop.flowPos += 2;
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            endEdit();
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(teamFlow)) {
            endEdit();
            break;
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
