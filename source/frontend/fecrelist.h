// The created players as a whole: the list mode, the edit context handed to the create
// screen, and "players.bin", the file the list screen saves the 25 created players to and
// loads them back from.
#pragma once

#include "femanifest.h"
#include "playerdb.h"

#include <cstddef>
#include <cstdint>

constexpr int FECREATE_PLAYERS = 25;
constexpr int FECREATE_NAMEBYTES = 32;
constexpr int32_t FECREATE_FIRSTID = 826; // created slot k plays as id 826 + k

// "players.bin": exactly 3,000 little-endian bytes, no header.
struct FECREATE_PlayersFile {
    PLAYERDB_PlayerRatings ratings[FECREATE_PLAYERS];
    PLAYERDB_PitcherRatings pitchers[FECREATE_PLAYERS];
    char names[FECREATE_PLAYERS][FECREATE_NAMEBYTES];
    int32_t states[FECREATE_PLAYERS]; // 0 in use, -1 free
    int32_t ids[FECREATE_PLAYERS];    // 826 + slot, or -1 when free
    uint8_t reserved[400];            // written as zeros, never read
};
static_assert(sizeof(FECREATE_PlayersFile) == 3000);
static_assert(offsetof(FECREATE_PlayersFile, pitchers) == 700);
static_assert(offsetof(FECREATE_PlayersFile, names) == 1600);
static_assert(offsetof(FECREATE_PlayersFile, states) == 2400);
static_assert(offsetof(FECREATE_PlayersFile, ids) == 2500);
static_assert(offsetof(FECREATE_PlayersFile, reserved) == 2600);
constexpr int32_t FECREATE_FILESIZE = int32_t(sizeof(FECREATE_PlayersFile));
constexpr const char *FECREATE_FILENAME = "players.bin";

// 0: the list offers no deleting; 1: it does.
extern int32_t FECREATE_listMode;
void FECREATE_SetListMode(int mode);
// The edit context: 0 create a player in the slot, 1 edit the slot's player.
extern int32_t FECREATE_editMode;
extern int32_t FECREATE_editSlot;
extern char FECREATE_editName[FECREATE_NAMEBYTES];

// 1 when no created slot is free.
int FECREATE_IsListFull();

// The players of a file's bytes: 1 when they are exactly 3,000 bytes whose slot states are
// 0 or -1, whose ids are 826 + slot for a used slot and -1 for a free one, whose positions
// are 0..8 and whose stamina and pitch ratings are 0..99; names are cut at their 32 bytes.
// Otherwise 0, with the slot and field in why, and out untouched.
int FECREATE_DecodePlayers(const uint8_t *bytes, int32_t size, FECREATE_PlayersFile *out,
                           char *why, size_t whysize);
// The league's created players as the file holds them.
void FECREATE_GatherPlayers(FECREATE_PlayersFile *out);
// Writes the league's created players to players.bin in the data folder, through a
// temporary file: 1, or 0 with the old file kept.
int FECREATE_SavePlayers();
// 1 when players.bin exists with exactly 3,000 bytes: the only file the list offers to load.
int FECREATE_PlayersFileReady();
// Reads players.bin, checks it whole, then puts the default rosters and lineup cards back
// and copies the players into the league, each on the created team's slot of his own:
// 1, or 0 with the league unchanged and the reason logged.
int FECREATE_LoadPlayers();

// ---- The created-player list (screen 58) ----

constexpr int FECREATE_ROWS = 14;
int FECREATE_PlayerListScreen(int index);
// Row r (0..13) shows the name of slot top + r; a row of an empty name is hidden.
void FECREATE_FillNameRows(int top);
// The slot CREATE takes: the cursor's when free, else the next free one after it, else the
// first free one from 0; -1 when every slot holds a name.
int FECREATE_SlotForNewPlayer(int cursorSlot);

struct FECREATE_ListState {
    int32_t top;    // the first slot shown, 0..11
    int32_t cursor; // the cursor's row, 0..13
    int32_t lastBar;
    uint32_t lastClick;
    int32_t done;
};
extern FECREATE_ListState FECREATE_list;
extern int32_t FECREATE_listReturnScreen;
extern int32_t FECREATE_firstVisit;

inline constexpr FE_ManifestEntry FE_creListEntries[] = {
    {"SCREEN1", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TREEFLOW", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"PLAYERSGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"RECT%d", FE_RECT, 1, 14, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERTEXT%d", FE_TEXT, 1, 14, -1, FE_PLAIN, {}, 0, "WWWWWWWWWWWWWWWWWWWWWWWWWWW"},
    {"PLAYERRECT%d", FE_RECT, 1, 14, -1, FE_PLAIN, {}, 0, nullptr},
    {"CREATEOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EDITOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DELETEOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SAVELIST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LOADLIST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOROOMWARNING", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOROOMBUT", nullptr, nullptr}, 0, nullptr},
    {"NOROOMBUT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VERIFYSAVE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"VSYES", "VSNO", nullptr}, 0, nullptr},
    {"VSYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VSNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VERIFYLOAD", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"VLYES", "VLNO", nullptr}, 0, nullptr},
    {"VLYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VLNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestCreList = FE_MakeManifest("crelist", FE_creListEntries);
