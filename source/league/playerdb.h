// The player database: the read-only player file zplayers.att loaded whole, attribute
// access by player id, and the compact packed ratings the game plays with.
#pragma once

#include "defroster.h"
#include "playerfields.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "packed records are little-endian words");

constexpr const char *PLAYERDB_FILENAME = "zplayers.att";
constexpr int PLAYERDB_LONGRECORD = 800;   // ids below the file's pitcher count
constexpr int PLAYERDB_SHORTRECORD = 376;  // every other id
constexpr int PLAYERDB_NAMESIZE = 16;      // first and last name, each NUL-terminated
constexpr int PLAYERDB_FULLNAMESIZE = 32;  // "first last" with its NUL always fits
constexpr int PLAYERDB_FIRSTCREATED = 826; // created player k has id 826 + k
constexpr int PLAYERDB_MAXFILESIZE =
    4 + PLAYERDB_FILEPITCHERS * PLAYERDB_LONGRECORD +
    (PLAYERDB_FILEPLAYERS - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;

// One player's record. A short record holds only the first 376 bytes: the attribute words
// C0..C11 and the pitching and opponents' lines exist in long records alone.
struct PLAYERDB_FileRecord {
    char firstName[PLAYERDB_NAMESIZE];
    char lastName[PLAYERDB_NAMESIZE];
    uint8_t attributes[16];    // A0..A3
    uint8_t batting[14][20];   // real-life batting, splits 0..13
    uint8_t words[48];         // B0..B11
    uint8_t pitching[6][16];   // real-life pitching, splits 14..19
    uint8_t pitcherWords[48];  // C0..C11
    uint8_t opponents[14][20]; // opponents' batting, splits 20..33
};
static_assert(sizeof(PLAYERDB_FileRecord) == PLAYERDB_LONGRECORD);
static_assert(offsetof(PLAYERDB_FileRecord, attributes) == 32);
static_assert(offsetof(PLAYERDB_FileRecord, batting) == 48);
static_assert(offsetof(PLAYERDB_FileRecord, words) == 328);
static_assert(offsetof(PLAYERDB_FileRecord, pitching) == PLAYERDB_SHORTRECORD);
static_assert(offsetof(PLAYERDB_FileRecord, pitcherWords) == 472);
static_assert(offsetof(PLAYERDB_FileRecord, opponents) == 520);

// The loaded file: one block owned by the module.
struct PLAYERDB_File {
    uint8_t *block;       // the whole file, null when none is loaded
    uint8_t *first800;    // record of id 0
    uint8_t *first376;    // record of id pitcherCount
    int32_t pitcherCount; // N, the file's first word
    int32_t size;         // bytes of the block
};
extern PLAYERDB_File PLAYERDB_file;

// The compact records the game plays from: seven and nine little-endian words.
struct PLAYERDB_PlayerRatings {
    uint32_t w[7];
};
struct PLAYERDB_PitcherRatings {
    uint32_t v[9];
};
static_assert(sizeof(PLAYERDB_PlayerRatings) == 28);
static_assert(sizeof(PLAYERDB_PitcherRatings) == 36);

// Loads DATAPATH's zplayers.att whole and checks it; 1 on success. A missing or bad file
// is reported (fatal during start-up) and leaves the database as it was; 0 then.
int PLAYERDB_Load();
// What was wrong with the player file at the last load that failed (the whole message, which
// names the path); null once a load succeeded, and before any was tried. The block of an
// earlier load may still be held: the file on disk is what the message speaks of.
const char *PLAYERDB_LoadFailure();
// Frees the loaded file; harmless when none is loaded.
void PLAYERDB_Free();
// Checks a whole player file image: its size against its pitcher count (at most 344),
// every name ending within its 16 bytes, every position code 0..8 and every code of the
// player's looks and batting side within its list (skin tone 0..2, bats 0..2, hair colour
// 0..5, facial hair 0..4). 1 when it is sound;
// otherwise 0 with the reason written to why.
int PLAYERDB_CheckFile(const uint8_t *data, int32_t size, char *why, size_t whysize);

// The record of a player id 0..824; a blank record for any other id or while no file is
// loaded, so that lookups never leave the loaded block.
const PLAYERDB_FileRecord *PLAYERDB_GetRecord(int id);

// File attribute id 0..169 of a record. Ids 136..153 read the batting line of the split
// (bit 31 ignored): splits 20..33 the opponents' lines, 0..13 the player's own; ids
// 154..169 the pitching line of splits 14..19. An unknown id, a split without a line, or
// a long-record field asked of a short record of the loaded file yields 0.
int PLAYERDB_GetFileAttribute(const PLAYERDB_FileRecord *record, int id, int split);
// Writes a file attribute into an 800-byte record (the data builder and tests); 1 when
// stored, 0 for an unknown id, a split without a line or a value that does not fit.
int PLAYERDB_SetFileAttribute(PLAYERDB_FileRecord *record, int id, int split, uint32_t value);

// Copies a player's 800- or 376-byte record; returns the bytes copied (0 for an id outside
// the file or while no file is loaded).
int PLAYERDB_CopyFileRecord(int id, void *destination);
// The picture number (file attribute 21); an id of 825 or more is its own picture number.
int PLAYERDB_GetPictureNumber(int id);
// The player id whose record carries the picture number, -1 for none.
int PLAYERDB_FindByPictureId(int picture);
// "first last" into text, which holds PLAYERDB_FULLNAMESIZE bytes; empty for an id
// outside the file.
void PLAYERDB_GetFullName(int id, char *text);

// One packed attribute: ids 0..45 of the player record, 46..96 of the pitcher record;
// any other id reads 0 and writes nothing. Setters keep the other bits of the word and
// store the value's low bits that fit the field.
int PLAYERDB_GetAttribute(const PLAYERDB_PlayerRatings *ratings, int id);
int PLAYERDB_GetPitcherAttribute(const PLAYERDB_PitcherRatings *ratings, int id);
void PLAYERDB_SetAttribute(PLAYERDB_PlayerRatings *ratings, int id, int value);
void PLAYERDB_SetPitcherAttribute(PLAYERDB_PitcherRatings *ratings, int id, int value);

// Packs a file record into the player record: every field from its source; injury date
// and type, bat glove colour and team bits 28-29 become 0; unused bits stay as they were.
PLAYERDB_PlayerRatings *PLAYERDB_PackRatings(PLAYERDB_PlayerRatings *destination,
                                             const PLAYERDB_FileRecord *record);
// The same for a player id; an id outside the file leaves the destination untouched.
void PLAYERDB_PackRatingsById(int id, PLAYERDB_PlayerRatings *destination);
// Packs the pitcher record: energy = stamina x 255 / 99; the game-state fields and the
// unused bits stay as they were. By id only ids below the file's pitcher count are packed.
PLAYERDB_PitcherRatings *PLAYERDB_PackPitcherRatings(PLAYERDB_PitcherRatings *destination,
                                                     const PLAYERDB_FileRecord *record);
void PLAYERDB_PackPitcherRatingsById(int id, PLAYERDB_PitcherRatings *destination);

// The delivery motion 0..12 from the thirteen delivery style flags (none set: 0), and
// the set-position motion 0..4 (flags 64..68; none set: 0).
int PLAYERDB_MotionNumber(const PLAYERDB_PitcherRatings *ratings);
int PLAYERDB_StretchMotionNumber(const PLAYERDB_PitcherRatings *ratings);

// Sets the position code (id 9) of an all-star slot's ratings from the squad's position
// table; other teams leave the record as it is.
void PLAYERDB_SetAllStarPosition(int team, int slot, PLAYERDB_PlayerRatings *ratings);

// 16.16 height and width scales of a player's figure; a 71-inch, 175-pound player is
// (1.0, 1.0). A height of 0 or less gives (0, 0).
void PLAYERDB_BodyScale(int32_t *heightScale, int32_t *widthScale, int height, int weight);
