// Saved games, replays, lineup files and their slot directories, and the suspended game.
//
// A saved game is one fixed-size image: signature, version, kind, the whole league
// database (with the front end's settings in it) and either a suspended game's snapshot or
// the live game region, closed by a byte sum. A replay is the replay image packed with the
// byte-pair codec. A lineup file holds the 35 lineup cards. Each kind keeps a directory
// file of 40 names. Every file is written to a temporary file beside it and renamed, and
// every file read is checked whole, in a scratch block, before anything live changes.
#pragma once

#include "install.h"
#include "leaguedb.h"
#include "snapshot.h"

#include <cstddef>
#include <cstdint>

// ---- Kinds, slots and results ----

enum SAVE_Type : int {
    SAVE_EXHIBITION = 0,
    SAVE_SEASON = 1,
    SAVE_SERIES = 2,
    SAVE_PLAYOFFS = 3,
    SAVE_DERBY = 4,
    SAVE_REPLAY = 6,
};
constexpr int SAVE_SLOTS = 40;

enum : int {
    SAVE_OK = 1,
    SAVE_READFAILED = -1,  // unreadable (or an empty replay file, or no memory for a replay)
    SAVE_WRITEFAILED = -3, // the file could not be written
    SAVE_BADSLOT = -4,     // slot outside 0..39
    SAVE_DISKFULL = -5,    // less than SAVE_MINFREEBYTES free where the file goes
    SAVE_NOMEMORY = -6,
    SAVE_MISSING = -7,      // the file does not exist
    SAVE_BADFILE = -8,      // wrong size, kind, byte sum, or a value out of range
    SAVE_DELETEFAILED = -9, // a deleted slot's file could not be overwritten
    SAVE_BADKIND = -10,
    SAVE_BADVERSION = -11, // unknown version, or unknown replay image version
};
constexpr uint64_t SAVE_MINFREEBYTES = 20000000;

// ---- File layouts ----

constexpr int SAVE_NAMEBYTES = 31; // a directory entry: a NUL-terminated name
constexpr int SAVE_NAMECHARS = 30; // names are cut to this many characters
constexpr int32_t SAVE_DIRECTORYBYTES = SAVE_SLOTS * SAVE_NAMEBYTES; // 1,240

struct SAVE_Directory {
    char names[SAVE_SLOTS][SAVE_NAMEBYTES];
};
static_assert(sizeof(SAVE_Directory) == 1240);

constexpr uint32_t SAVE_GAMEVERSION = 260;
constexpr uint32_t SAVE_SNAPSHOTMARKER = 0x12345678;
constexpr int32_t SAVE_GAMEAREABYTES = 128704; // a snapshot, or 20 zeros and the live region
constexpr int32_t SAVE_LIVEREGIONBYTES = 120428;

struct SAVE_GameFile {
    char signature[16]; // "QVRNPC GAME", NUL-padded
    uint32_t version;
    int32_t kind;
    LEAGUE_Database database;
    uint32_t marker; // SAVE_SNAPSHOTMARKER when a suspended game follows, else 0
    uint8_t area[SAVE_GAMEAREABYTES];
    uint32_t sum; // unsigned 32-bit sum of every byte before it
};
static_assert(sizeof(SAVE_GameFile) == 595448);
static_assert(offsetof(SAVE_GameFile, version) == 16 && offsetof(SAVE_GameFile, kind) == 20);
static_assert(offsetof(SAVE_GameFile, database) == 24);
static_assert(offsetof(SAVE_GameFile, marker) == 466736);
static_assert(offsetof(SAVE_GameFile, area) == 466740);
static_assert(offsetof(SAVE_GameFile, area) + 20 == 466760); // the live region without a marker
static_assert(offsetof(SAVE_GameFile, sum) == 595444);
constexpr int32_t SAVE_GAMEFILEBYTES = int32_t(sizeof(SAVE_GameFile));
// A game saved with its players' poses has them after the image, closed by their byte sum.
constexpr int32_t SAVE_POSEEXTRABYTES = REPLAY_POSEBYTES + 4;

constexpr uint32_t SAVE_LINEUPVERSION = 770;
struct SAVE_LineupFile {
    char signature[16]; // "QVRNPC LINEUP", NUL-padded
    uint32_t version;
    LEAGUE_LineupCard cards[LEAGUE_CARDTEAMS];
    uint32_t sum;
};
static_assert(sizeof(SAVE_LineupFile) == 1844);
static_assert(offsetof(SAVE_LineupFile, cards) == 20 && offsetof(SAVE_LineupFile, sum) == 1840);
constexpr int32_t SAVE_LINEUPFILEBYTES = int32_t(sizeof(SAVE_LineupFile));

constexpr uint32_t SAVE_REPLAYVERSION = 516; // 514 and 515 are read too

// ---- Saved games and replays ----

int SAVE_WriteGame(int kind, int slot, const char *name);
int SAVE_ReadGame(int kind, int slot);
int SAVE_WriteReplay(int slot, const char *name);
int SAVE_ReadReplay(int slot);
// 1 when the slot's file exists with a saved game's size (a replay: at least 2 bytes).
int SAVE_IsSlotValid(int kind, int slot);
// Makes sure the folders exist, then fills out (SAVE_DIRECTORYBYTES) with the kind's names:
// 1, also when there is no directory file yet; -1 when the file is of another size or
// cannot be read (out is then empty).
int SAVE_LoadDirectory(int kind, char *out);
int SAVE_NameSlot(int kind, int slot, const char *name);
// Clears the name, rewrites the directory, then overwrites the slot's file with one zero.
int SAVE_DeleteSlot(int kind, int slot);
// Clears both directory buffers and makes the save and replay folders when missing.
int SAVE_CreateFolders();
// Removes what writers killed mid-save left behind (their NAME.n.tmp files; the file each
// was replacing is whole, old or new) from every folder the program writes to: the saves,
// the replays, the user's folder and the data folder. Answers the files removed; the
// program does it at start-up.
int SAVE_ClearTemporaries();

// ---- Lineup files ----

int SAVE_WriteLineup(int slot, int team, const char *name);
int SAVE_ReadLineup(int slot, int team);
int SAVE_IsLineupSlotValid(int slot);
int SAVE_LoadLineupDirectory(char *out);
int SAVE_NameLineupSlot(int slot, const char *name);
int SAVE_DeleteLineupSlot(int slot);

// ---- The suspended game, the loaded replay and the silent-clear flag ----

// Takes a "savegame" snapshot block of a game left early; an older one is freed.
void SAVE_SetSuspendedGame(uint8_t *snapshot);
const uint8_t *SAVE_GetSuspendedGame();
int SAVE_HasSuspendedGame();
void SAVE_FreeSuspendedGame();
// A replay image read from a file, played in place by the next game; null when none.
uint8_t *SAVE_GetLoadedReplay();
void SAVE_SetLoadedReplay(uint8_t *image); // takes the block; an older one is freed
void SAVE_FreeLoadedReplay();
// Marks the suspended game to be freed without asking the user.
void SAVE_SetSilentClear();
void SAVE_ResetSilentClear();
int SAVE_IsSilentClear();

// ---- Paths and checks (the loaders' first gates, usable on bytes alone) ----

// "folder\NAME" of a kind's directory and "folder\PREFIXnn.SAV" (.SRP) of a slot, in a
// buffer of the caller; 0 for an unknown kind or slot, or a path that does not fit.
int SAVE_DirectoryPath(int kind, char *out, size_t size);
int SAVE_SlotPath(int kind, int slot, char *out, size_t size);
int SAVE_LineupDirectoryPath(char *out, size_t size);
int SAVE_LineupSlotPath(int slot, char *out, size_t size);

uint32_t SAVE_ByteSum(const void *bytes, size_t size);
// Checks a saved game's image as read from a file for the kind asked for: 1, or
// SAVE_BADFILE / SAVE_BADVERSION with the failing field in why. Nothing live is read but
// the program's own layout fingerprints.
int SAVE_CheckGameImage(const uint8_t *image, int32_t size, int kind, char *why, size_t whysize);
// Checks the index values of a league database: player ids of rosters and cards, batting
// orders, rotations, created players, name terminators, the season record and the
// settings' mode bytes.
int SAVE_CheckDatabase(const LEAGUE_Database *db, char *why, size_t whysize);
// Checks the values of a game block image that index the game's tables.
int SAVE_CheckGameBlock(const uint8_t *block, char *why, size_t whysize);
// Checks a lineup file's image; createdIds are the league's 25 created-player ids that its
// cards may name.
int SAVE_CheckLineupImage(const uint8_t *image, int32_t size, const int32_t *createdIds, char *why,
                          size_t whysize);
// Checks one card's ids and order; createdIds as above.
int SAVE_CheckCard(const LEAGUE_LineupCard &card, const int32_t *createdIds, char *why,
                   size_t whysize);
// Checks a packed replay file and the unpacked size it states, before anything is
// unpacked: 1, or SAVE_READFAILED for an empty file, SAVE_BADFILE.
int SAVE_CheckReplayStream(const uint8_t *packed, int32_t size, char *why, size_t whysize);
// Checks an unpacked replay image: its version word and the image's own checks.
int SAVE_CheckReplayImage(const uint8_t *image, int32_t size, char *why, size_t whysize);
// Puts the rotation of card back in the order of the previous one: each of the previous
// four starters found at place j of the new rotation swaps places i and j.
void SAVE_RestoreRotationOrder(LEAGUE_LineupCard *card, const LEAGUE_LineupCard &previous);
// Cuts every name of a directory image to SAVE_NAMECHARS characters.
void SAVE_CutNames(SAVE_Directory *dir);

// ---- Test seams ----
// ---- Why the last operation failed ----

// What a player is told of a failure, beside its result code: which file, and which of
// these went wrong.
enum SAVE_Why : int {
    SAVE_WHYNONE = 0,
    SAVE_WHYWRITE = 1,      // the file could not be written (error: the system's reason)
    SAVE_WHYREAD = 2,       // the file could not be read (error: the system's reason, or 0)
    SAVE_WHYMISSING = 3,    // there is no such file
    SAVE_WHYSIZE = 4,       // not the size such a file has
    SAVE_WHYDAMAGED = 5,    // its byte sum, signature, kind or a value fails its check
    SAVE_WHYVERSION = 6,    // a version this program does not read
    SAVE_WHYPLAYERFILE = 7, // the player file's last load failed: no league is written
};
struct SAVE_Failure {
    char file[INSTALL_PATHSIZE + 32]; // the path of the file concerned
    int why;                          // SAVE_Why
    int error;                        // the system's error number, 0 when none
};
// The failure of the last load, save, name or delete of a saved game, a lineup file or a
// directory; its why is SAVE_WHYNONE when that succeeded (or failed before a file was
// named: a bad slot or kind).
const SAVE_Failure &SAVE_LastFailure();


// The free bytes where a file goes (the folder's own file system); diskfreespace by default.
extern uint64_t (*SAVE_freeSpace)(const char *folder);
// The debug line of the last refusal: the file and the field.
const char *SAVE_LastRefusal();
