// The user records: the best single-game, single-season and Home Run Derby figures a lone
// human player reached under fair conditions. The mode operations keep, across the screens
// and the game, whether the current game and season still count; the game loop reports each
// game's start; after the game the records screen (screen 26) lists what the game beat, takes
// the holder's name and rewrites "userrec.bin".
#pragma once

#include "femanifest.h"

#include <cstddef>
#include <cstdint>

// The game loop's report: 1 as a game starts, 0 once in its first frames. Sets the derby,
// game and season void flags.
void USERREC_CheckGame(int first);
// The side of the first controller on a side, kept as the user's side; -1 (and the game and
// season void) when no controller plays.
int USERREC_FindUserController();
// Mode 1 (Pro) or 2 (All-Star) switches the records on; any other value clears them.
void USERREC_SetMode(int mode);
void USERREC_ClearMode();
// With a mode set, the game and season count again.
void USERREC_Restore();
void USERREC_VoidGame();
void USERREC_VoidSeason();
int USERREC_IsGameCounted();
// Notes the user's team of the season.
void USERREC_NoteSeasonSetting();

struct USERREC_Journal {
    int32_t checks, finds, voided;
    int32_t lastFlag;
};
extern USERREC_Journal USERREC_journal;

// 0 off, 1 user records under the Pro preset, 2 under the All-Star preset; kept in the
// settings block too (FE_USERRECMODE), which USERREC_SetMode and USERREC_ClearMode write.
extern int32_t FE_userRecordMode;
// The other user-record fields of the settings block (32-bit words).
int32_t USERREC_Field(int offset);
void USERREC_SetField(int offset, int32_t value);

// ---- The records and their file ----
constexpr int USERREC_NAMESIZE = 40;
constexpr int32_t USERREC_VERSION = 288;
constexpr int USERREC_DERBYSTATS = 3, USERREC_GAMESTATS = 6, USERREC_SEASONSTATS = 8;
constexpr int USERREC_SEASONLENGTHS = 4;

struct USERREC_DerbyRecord {
    char holder[USERREC_NAMESIZE];
    char batter[USERREC_NAMESIZE];
    char stadium[USERREC_NAMESIZE];
    int32_t turnLength; // the derby's outs or pitches a turn
    int32_t value;
    int32_t set; // 1 once a record exists
};
struct USERREC_SeasonRecord {
    char holder[USERREC_NAMESIZE];
    uint8_t unused[40];
    int32_t value;
    int32_t set;
};
struct USERREC_GameRecord {
    char holder[USERREC_NAMESIZE];
    char team[USERREC_NAMESIZE];
    int32_t gameMode;
    int32_t value;
    int32_t set;
};
struct USERREC_File {
    int32_t version;
    uint32_t made;   // file identity: calendar seconds when the file was made,
    uint32_t random; // a random number
    uint32_t ticks;  // and the tick count
    uint8_t unused[12];
    USERREC_DerbyRecord derby[USERREC_DERBYSTATS];
    // ((season length x 8) + statistic) x 2 + mode
    USERREC_SeasonRecord season[USERREC_SEASONLENGTHS * USERREC_SEASONSTATS * 2];
    // statistic x 2 + mode
    USERREC_GameRecord game[USERREC_GAMESTATS * 2];
};
static_assert(sizeof(USERREC_DerbyRecord) == 132 && sizeof(USERREC_SeasonRecord) == 88 &&
              sizeof(USERREC_GameRecord) == 92);
static_assert(sizeof(USERREC_File) == 7160 && offsetof(USERREC_File, derby) == 28 &&
              offsetof(USERREC_File, season) == 424 && offsetof(USERREC_File, game) == 6056);
extern USERREC_File USERREC_file;

// "userrec.bin": the CRC-16 of what follows as a 32-bit word, then the byte-pair packed stream
// of the scrambled record. The save packs into a buffer of twice the record, so no file it
// writes is larger than that; the load refuses larger ones.
constexpr int32_t USERREC_PACKBUFFER = 2 * int32_t(sizeof(USERREC_File));
constexpr int32_t USERREC_MAXFILE = USERREC_PACKBUFFER;
enum : int {
    USERREC_OK = 0,
    USERREC_NOMEMORY = -2,
    USERREC_BADSIZE = -3, // empty, too large, or not unpacking to the record (or another version)
    USERREC_READFAILED = -4,
    USERREC_BADCRC = -5,
    USERREC_WRITEFAILED = -6,
};
uint16_t USERREC_Crc16(const void *data, size_t size);
// Each byte XORed with 0x6D, then its nibbles swapped; unscrambling undoes both.
void USERREC_Scramble(void *data, size_t size);
void USERREC_Unscramble(void *data, size_t size);
// Reads the file into USERREC_file (a missing file is made at once with a new identity): 0,
// or the failure above with the record left as it was. A file that is there but cannot be
// read (a folder, a pipe, no access) is USERREC_READFAILED and is left alone: nothing is
// written over it. Names are cut at their 40 bytes.
int USERREC_Load();
// Writes USERREC_file through a temporary file: 0 or the failure above.
int USERREC_Save();
// The record from a file's bytes (the load's checks without the disk): 0 or the failure.
int USERREC_Decode(const uint8_t *bytes, int32_t size, USERREC_File *out);

// ---- The records a game beat ----
constexpr int USERREC_ROWS = 14;
struct USERREC_NewRow {
    int32_t set;
    char *holder; // the holder's name of the record that takes the typed name
    char texts[3][40];
    char value[16];
};
struct USERREC_NewRecords {
    int32_t count;
    int32_t firstRow;
    USERREC_NewRow rows[USERREC_ROWS];
};
extern USERREC_NewRecords USERREC_newRecords;
// Lists the records pass b beat (derby batter b, else the game's and season's), taking them
// over in USERREC_file.
int USERREC_CollectNewRecords(int pass);
// A game's value against a record: strictly better wins; for a lower-is-better record the
// value must be above 0 and an unset record counts as 2,000,000,000.
int USERREC_Beats(int32_t value, int32_t record, int lowerIsBetter);
// The season statistic i of the user's team (0 wins .. 7 consecutive wins); the ERA in
// hundredths of a run.
int32_t USERREC_SeasonValue(int statistic, int side, int team);
// The season length index 0..3 of a season of that many games a team; -1 for another.
int USERREC_SeasonLengthIndex(int gamesPerTeam);

int USERREC_UserRecordsScreen(int index);
// The screen's last save result (0 none failed), for the notice and tests.
extern int32_t USERREC_lastSaveResult;

inline constexpr FE_ManifestEntry FE_userRecEntries[] = {
    {"MODE", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 2, nullptr},
    {"USERNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "WWWWWWWWWWWWWWWWWWWWWWWWWWW"},
    {"RECORDLIST", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LISTSB", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {"RECORDLIST", nullptr, nullptr}, 0, nullptr},
    {"PLAYERNUMBER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PLAYER 8"},
    {"GID", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ffffffff-ffffffff-ffffffff"},
    {"SAVEFAILED", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"SAVEFAILEDOK", nullptr, nullptr}, 0, nullptr},
    {"SAVEFAILEDOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestUserRec = FE_MakeManifest("user", FE_userRecEntries);
