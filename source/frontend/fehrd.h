// The Home Run Derby screens: the set-up (40), the batter pick (31), the controllers (41),
// a tournament's match (42), its result (43) and bracket (44), the results (45) and the
// all-time top ten (46), with the manifests of their layouts.
#pragma once

#include "femanifest.h"
#include "fewidget.h"

#include <cstdint>

// Runs the Home Run Derby as a set of screen functions that share the helpers below, the spinner
// table and the layout manifests. The five play screens, from the match to the top ten, each open
// a layout, fill its nodes by name, and loop on input until a button or flow step leads elsewhere.
// They then close down and return 0, which is also the result when the layout can't be opened.
// Node names in the manifests and in the screen code must agree, because the nodes are found by
// name at run time.
int FEDERBY_SetupScreen(int index);
int FEDERBY_PickBattersScreen(int index);
int FEDERBY_ControllerScreen(int index);
int FEDERBY_MatchScreen(int index);
int FEDERBY_FinalScreen(int index);
int FEDERBY_StandingsScreen(int index);
int FEDERBY_ResultsScreen(int index);
int FEDERBY_TopTenScreen(int index);

// The set-up's four spinners: MODE, RULE, LENGTH, USER; they keep their values between
// visits.
enum : int { FEDERBY_OPTMODE, FEDERBY_OPTRULE, FEDERBY_OPTLENGTH, FEDERBY_OPTUSER, FEDERBY_OPTIONS };
// Indexed by the enumerators above, so the order MODE, RULE, LENGTH, USER is fixed for the table
// and for each reader of it. FEDERBY_OPTIONS comes last in the enum and so equals 4, the array's
// size; a new option must go in before it.
extern FE_SpinnerDef FEDERBY_setupSpinners[FEDERBY_OPTIONS];
// The set-up's FORWARD: the derby's format, limit and length into the set-up record.
void FEDERBY_StoreSetupOptions(const FE_SpinnerDef s[FEDERBY_OPTIONS]);

// The pick screen's parts: the shown team's roster by real-life home runs, the chosen
// list, the three bars' hooks and the press on a roster row.
void FEDERBY_ShowTeamRoster();
void FEDERBY_ShowChosen();
// The three hooks share one signature, a scroll bar's node and no result, so each can be attached
// to a bar as its callback.
void FEDERBY_TeamScrolled(FELAYOUTSTRUCT *bar);
void FEDERBY_CategoryScrolled(FELAYOUTSTRUCT *bar);
void FEDERBY_RosterScrolled(FELAYOUTSTRUCT *bar);
void FEDERBY_PickHighlighted();
// The roster slot of the pick screen's highlighted row, for the player statistics.
int FEDERBY_ListPlayerSlot();

// Helpers the derby screens share: a text node's text; a batter's name fitted to the node's
// box in its font, marked when a controller plays him.
void FEDERBY_SetText(const char *name, const char *text);
// Takes a node already found, where FEDERBY_SetText takes a name. The play screens hand over the
// result of a look-up unchecked, so a null node arrives here whenever a layout lacks the name.
void FEDERBY_SetNodeText(FELAYOUTSTRUCT *node, const char *text);
// The last argument decides the mark: the match and result screens pass whether the entry's
// controller number is 0 or more, while the top ten passes 0 because its stored places carry no
// controller. Team and slot together identify the batter.
void FEDERBY_SetName(FELAYOUTSTRUCT *node, int team, int slot, int human);
// Shows a team's logo and name picture lists (either name may be null).
void FEDERBY_ShowTeam(const char *logo, const char *name, int team);
// The batters' photographs of a derby screen, one slot per entry; freed when it ends.
struct FEDERBY_Photos {
    // Loaded picture banks, one per entry, and the array that is handed over for freeing. All
    // start null, which is how an entry whose photograph has not been loaded yet can be told from
    // one that has. The match and result screens use only slots 0 and 1.
    void *banks[8] = {};
    // Kept in step with banks, entry for entry. Only the banks are handed over for freeing, so a
    // picture must not be used once its bank is gone.
    const void *pictures[8] = {};
};
// Shows entry e's photograph (loaded into its slot of the n when absent) in the node.
void FEDERBY_ShowPhoto(FEDERBY_Photos &photos, int e, int n, const char *node, int team, int slot);
// The node named by a pattern and a number, looked up from start (null when none).
FELAYOUTSTRUCT *FEDERBY_Numbered(FELAYOUTSTRUCT *start, const char *pattern, int n);
// Callers pass the result of FEDERBY_Numbered or FE_FindNode straight in, so the node can be null.
// Both outcomes matter: rows hidden for one set of results must be shown again when a later one
// fills them.
void FEDERBY_ShowIf(FELAYOUTSTRUCT *node, bool on);
// Hides the buttons of a flow table that lead to a screen not built yet.
struct FE_FlowEntry;
// The table must end with an entry whose name is null, since no length is passed. Only a pointer
// is needed here, so the forward declaration is enough and the flow header need not be included.
// Screens call this right after opening, before their loop starts.
void FEDERBY_HideUnbuilt(const FE_FlowEntry *table);

// Each option has a left button, a right button and a text, in the same order as the spinner
// enumerators. The names end in MODE, RULE, LENGTH and USER, so adding a spinner means adding
// three entries here as well as an enumerator. The bottom row of BACK, SETUP, HELP and FORWARD
// returns in every derby manifest.
inline constexpr FE_ManifestEntry FE_hrdSetupEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"FLOWTITLE", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"LEFTBUTMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTMODE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "TOURNAMENT"},
    {"LEFTBUTRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTRULE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PITCHES"},
    {"LEFTBUTLENGTH", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTLENGTH", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTLENGTH", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "10"},
    {"LEFTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTUSER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
// The string is the layout's name without its extension. The array is passed whole and no count is
// written, so entries can be added above without changing this line. Being inline constexpr, the
// manifest can sit in a header that several sources include.
inline constexpr FE_Manifest FE_manifestHrdSetup = FE_MakeManifest("hrdsetup", FE_hrdSetupEntries);

// A name with %d stands for a run of nodes: SLOTROW%d with 1 and 11 covers SLOTROW1 to SLOTROW11.
// The roster list shows 11 rows at a time and the chosen list 8, so every family belonging to one
// list must keep the same range, or a row would lack one of its columns.
inline constexpr FE_ManifestEntry FE_hrdPickEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TREENAME", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"LOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, 32, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB2", FE_HORZSB, 0, 0, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, 25, FE_SCROLLBAR, {}, 0, nullptr},
    {"TEAMGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOTROW%d", FE_RECT, 1, 11, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOTHIGHLIGHT%d", FE_RECT, 1, 11, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOTNUM%d", FE_TEXT, 1, 11, -1, FE_PLAIN, {}, 0, "99"},
    {"SLOTPOS%d", FE_TEXT, 1, 11, -1, FE_PLAIN, {}, 0, "DH"},
    {"SLOTNAME%d", FE_TEXT, 1, 11, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOTHR%d", FE_TEXT, 1, 11, -1, FE_PLAIN, {}, 0, "999"},
    {"CATEGORYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"RANKTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANK 30th"},
    {"CHOSENGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TOURNAMENTGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PICKEDROW%d", FE_RECT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"PICKEDNUM%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "99"},
    {"PICKEDNAME%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"PICKEDPOS%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "DH"},
    {"PICKEDHR%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "999"},
    {"PLAYERINFO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVERLAY2", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OKBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdPick = FE_MakeManifest("hdrpick", FE_hrdPickEntries);

// The numbered families cover eight batters, PLAYERNAME1 to PLAYERNAME8, while the plain
// PLAYERNAME further down is a separate node beside the photograph. There are eight control
// picture lists too, but they are named individually and can't be reached with a pattern. Four VS
// texts and three dividers suit eight batters taken in pairs.
inline constexpr FE_ManifestEntry FE_hrdControlEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TREETITLE", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"CONTROLGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"ROW%d", FE_RECT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERNAME%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"HIGH%d", FE_RECT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"B1CONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"B2CONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"B3CONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"SSCONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"PCONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"CCONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"LFCONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"CFCONTROL", FE_SHAPELIST, 0, 0, 25, FE_PLAIN, {}, 25, nullptr},
    {"VS%d", FE_TEXT, 1, 4, -1, FE_PLAIN, {}, 0, nullptr},
    {"DIVIDERECT%d", FE_RECT, 1, 3, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMLOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"PLAYERPHOTOGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdControl = FE_MakeManifest("hrdContr", FE_hrdControlEntries);

// The two sides have matching nodes but differently built names: LOGOLEFT puts the side last and
// LEFTTEAMNAME puts it first. The match screen therefore passes full names for each side instead
// of composing them.
inline constexpr FE_ManifestEntry FE_hrdMatchEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"LOGOLEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEFTTEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEFTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGORIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"RIGHTTEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"RIGHTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RIGHTPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdMatch = FE_MakeManifest("hrdmatch", FE_hrdMatchEntries);

// HRTYPE, LONGTYPE, AVGTYPE and CONSTYPE are listed once each although both STATSGROUPL and
// STATSGROUPR hold nodes of those names. A search from the root can't tell the two sides apart, so
// the result screen searches inside each group. WINNER and WINNER1 have two frames, one of which
// marks the winning side.
inline constexpr FE_ManifestEntry FE_hrdFinalEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"LEFTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RIGHTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RIGHTPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATSGROUPL", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATSGROUPR", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HRTYPE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "999"},
    {"LONGTYPE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "999"},
    {"AVGTYPE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "999"},
    {"CONSTYPE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "999"},
    {"WINNER", FE_SHAPELIST, 0, 0, 2, FE_PLAIN, {}, 2, nullptr},
    {"WINNER1", FE_SHAPELIST, 0, 0, 2, FE_PLAIN, {}, 2, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdFinal = FE_MakeManifest("hrdfinal", FE_hrdFinalEntries);

// One run of fifteen texts serves the whole bracket: 1 to 8 are the starting positions, 9 to 12
// the quarter-final winners, 13 and 14 the semi-final winners and 15 the champion. The groups are
// shown only once their round is decided. The quarter-final texts run backwards against their
// groups: QUARTGROUP1 goes with TEXT12 and QUARTGROUP4 with TEXT9.
inline constexpr FE_ManifestEntry FE_hrdStandEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"TEXT%d", FE_TEXT, 1, 15, -1, FE_PLAIN, {}, 0, nullptr},
    {"QUARTGROUP%d", FE_GROUP, 1, 4, -1, FE_PLAIN, {}, 0, nullptr},
    {"SEMIGROUP%d", FE_GROUP, 1, 2, -1, FE_PLAIN, {}, 0, nullptr},
    {"WINNERGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOADOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERINFO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdStand = FE_MakeManifest("hrdstand", FE_hrdStandEntries);

// Every column family runs from 1 to 8, so one row number addresses a batter's row, name, figures
// and highlight together. PLAYAGAIN is a dialog whose two buttons are listed in the order the
// results screen passes them, PLAYYES before PLAYNO; its answers 1 and 2 follow that order.
inline constexpr FE_ManifestEntry FE_hrdResultsEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"LOGOLEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEFTTEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEFTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATSGROUPRIGHT", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"ROW%d", FE_RECT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERTEXT%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"HRTYPE%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "999"},
    {"LNG%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "999"},
    {"AVG%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "999"},
    {"CONS%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "99"},
    {"HIGHLIGHT%d", FE_RECT, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYAGAIN", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"PLAYYES", "PLAYNO", nullptr}, 0, nullptr},
    {"PLAYYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdResults =
    FE_MakeManifest("HRDreslt", FE_hrdResultsEntries);

// The ten rows answer to places 0 to 9 of the stored table, with place i in the nodes numbered i +
// 1. Unlike the results, the place number is itself a text node, NUM%d, so that an empty place can
// hide its number as well.
inline constexpr FE_ManifestEntry FE_hrdTopTenEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 4, nullptr},
    {"NUM%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, "10"},
    {"PLAYERTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, nullptr},
    {"HRTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, "999"},
    {"LNGTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, "999"},
    {"AVGTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, "999"},
    {"CONSTEXT%d", FE_TEXT, 1, 10, -1, FE_PLAIN, {}, 0, "99"},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestHrdTopTen = FE_MakeManifest("HRDtop10", FE_hrdTopTenEntries);
