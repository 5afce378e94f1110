// The load and save screen: one screen function behind seven entries of the screen table.
// Screen 8 loads a file of any kind (chosen with the type buttons), screens 9 to 13 save and
// load the game in progress of one kind, and screen 14 saves and loads the lineup cards of
// one team. Each kind has 40 named slots; the files and their checks are the saved-game
// services', this screen names slots, asks the questions, reports failures in words and
// moves the front end on after a load.
#pragma once

#include "femanifest.h"

#include <cstddef>
#include <cstdint>

constexpr int FELOADSAVE_SLOTS = 40;
constexpr int FELOADSAVE_NAMEBYTES = 31;
constexpr int FELOADSAVE_LINEUPKIND = 5; // the file kind of the lineup cards

// Screen kinds: 0..4 the save screen of that save type, 5 the load screen, 6 lineups.
enum : int { FELOADSAVE_LOADSCREEN = 5, FELOADSAVE_LINEUPSCREEN = 6 };
// Pending actions, run at the start of the frame after their button.
enum : int32_t {
    FELOADSAVE_NONE = 0,
    FELOADSAVE_RENAME = 1,
    FELOADSAVE_LOAD = 2,
    FELOADSAVE_SAVE = 3,
    FELOADSAVE_DELETE = 4
};

struct FELAYOUTSTRUCT;
struct FELOADSAVE_State {
    int32_t errorOverlay;
    int32_t extraFrame;
    int32_t fileKind;
    int32_t screenKind;
    int32_t mode; // 0 load, 1 save
    int32_t selected; // 0..39, -1 none
    int32_t first;    // the first slot shown
    int32_t lineupTeam;
    int32_t loaded;
    int32_t action;
    FELAYOUTSTRUCT *overlay;
    FELAYOUTSTRUCT *newName, *grid, *typeGroup, *teamGroup, *loadSaveGroup, *loadGroup, *saveGroup,
        *newNameGroup, *headerList, *subList, *fileError, *errorText, *scrollBar;
    char names[FELOADSAVE_SLOTS][FELOADSAVE_NAMEBYTES];
};
extern FELOADSAVE_State FELOADSAVE_state;

// The team whose lineup cards screen 14 saves and loads (set by the roster screen).
extern int32_t FE_lineupTeam;
// The kind the load screen shows; kept between visits.
extern int32_t FELOADSAVE_loadKind;

int FELOADSAVE_Screen(int screenKind, int mode);
int FELOADSAVE_LoadScreen(int index);
int FELOADSAVE_SaveExhibitionScreen(int index);
int FELOADSAVE_SaveSeasonScreen(int index);
int FELOADSAVE_SaveKind2Screen(int index);
int FELOADSAVE_SaveKind3Screen(int index);
int FELOADSAVE_SaveDerbyScreen(int index);
int FELOADSAVE_LineupScreen(int index);

// The words for a saved-game service's failure code.
void FELOADSAVE_ErrorMessage(int result, char *out, size_t size);
// Whether the screen may be left (or, with load set, a game loaded over the one in hand):
// the season, series and playoff save screens ask to clear an unsaved suspended game, the
// exhibition save screen asks before an unsaved game is dropped.
int FELOADSAVE_ConfirmLeave(int load);

inline constexpr FE_ManifestEntry FE_loadSaveEntries[] = {
    {"NEWNAMEGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSTYPEGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSTITLE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOADSAVEGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOADGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SAVEGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HEADERLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"SUBSUBLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 3, nullptr},
    {"LSRENAMEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LSSAVEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LSLOADBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LSDELBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LDRENAMEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LDLOADBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LDDELBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SVRENAMEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SVSAVEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SVDELBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HRDBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EXHBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SERIESBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYOFFBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"REPLAYBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEAMNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Grand Harbor"},
    {"TEAMLOGO", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 30, nullptr},
    {"LOADSAVEDG", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"NEWNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW_"},
    {"INPUTGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONGRP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVFILEERR", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"FILEERROK", nullptr, nullptr}, 0, nullptr},
    {"FILEERROK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ERRTEXT",
     FE_TEXT,
     0,
     0,
     -1,
     FE_PLAIN,
     {},
     0,
     "SAVE: Error saving file.\\nzplayers.att:\\nthe player file is damaged or missing:\\n"
     "no league is saved until it is mended."},
    // The failures' messages by result code, and what went wrong with the file a failure
    // names by SAVE_Why, read into ERRTEXT.
    {"LSERRVERSION", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRDELETE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRLOAD", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRMEMORY", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRDISK", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRSAVE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSERRCREATE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYWRITE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYREAD", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYMISSING", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYSIZE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYDAMAGED", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYVERSION", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LSWHYPLAYERS", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SAVELISTSB", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVINVALID", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"INVALIDOK", nullptr, nullptr}, 0, nullptr},
    {"INVALIDOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNONAME", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NONAMEOK", nullptr, nullptr}, 0, nullptr},
    {"NONAMEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVOVERWRITEFILE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OVERWRITEOK", "OVERWRITECANCEL", nullptr}, 0, nullptr},
    {"OVERWRITEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVERWRITECANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVDELETEFILE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"DELETEOK", "DELETECANCEL", nullptr}, 0, nullptr},
    {"DELETEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DELETECANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOSAVEFILE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOSAVEOK", "NOSAVECANCEL", nullptr}, 0, nullptr},
    {"NOSAVEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOSAVECANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOSAVELD", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOSAVELDOK", "NOSAVELDCANCEL", nullptr}, 0, nullptr},
    {"NOSAVELDOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOSAVELDCANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestLoadSave = FE_MakeManifest("loadsave", FE_loadSaveEntries);
