// The created players as a whole: the list mode, the edit context handed to the create
// screen, and "players.bin", the file the list screen saves the 25 created players to and
// loads them back from.
#pragma once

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
