// Shared screen resources: the common archive with the mouse pointer, the three full-screen
// pictures, archive and picture lookups, the game set-up's teams, sides and stadium with a
// team's league and home park, the team rankings of the team pick screens, and the names of
// the players' photographs.
#pragma once

#include <cstdint>

struct SHAPEHEADER;

// The menus' common resources: the archive with the mouse pointer, kept until freed, and
// the leader marks, filled afresh at every call.
void FERES_LoadCommonResources();
void FERES_FreeCommonResources();
// The legal notice and title at start-up, the loading picture before a game: drawn whole at
// the display's corner. A missing archive or picture is reported and nothing is drawn.
void FERES_ShowLegalPicture();
void FERES_ShowTitlePicture();
void FERES_ShowLoadingPicture();

// A whole file loaded into memory, null when missing (the caller releases it).
void *FERES_LoadArchive(const char *path);
// An archive entry by name; ".psh" is looked up as ".fsh" and ".pfn" as ".ffn" (the
// extension taken from the first dot on).
const void *FERES_FindArchiveEntry(const void *archive, const char *name);

struct FERES_ShapeRecord {
    const SHAPEHEADER *shape;
    int32_t extra; // left alone
    int32_t x, y;  // the picture's own offsets
};
// The pictures of a bank named by consecutive four-character names: the count found before
// the first missing one.
int FERES_FindShapes(const void *bank, const char *names, FERES_ShapeRecord *records);

int FERES_GetSetupTeam(int index);
void FERES_SetSetupTeam(int index, int team);
int FERES_GetControllerSide(int controller);
int FERES_GetSetupStadium();
void FERES_SetSetupStadium(int stadium);
// The home park (15 for the all-star squads) and the league (0 for teams 0..13 and 30).
int FERES_StadiumOfTeam(int team);
int FERES_LeagueOfTeam(int team);

// Places 0..31 of teams 0..31 in the seven categories.
enum : int {
    FERES_PITCHING,
    FERES_BATTING,
    FERES_POWER,
    FERES_FIELDING,
    FERES_RUNNING,
    FERES_OVERALL,
    FERES_ALPHABETICAL,
    FERES_CATEGORIES
};
constexpr int FERES_RANKTEAMS = 32;
void FERES_ComputeTeamRankings(int32_t ranks[FERES_RANKTEAMS][FERES_CATEGORIES]);
// The category sums the places are ranked by (the overall column left 0).
void FERES_TeamCategorySums(int32_t sums[FERES_RANKTEAMS][FERES_CATEGORIES]);

// Upper-case nicknames by team number 0..34 (the clubs from the league's team list).
constexpr int FERES_NICKNAMES = 35;
extern const char *const FERES_teamNicknames[FERES_NICKNAMES];
// The line score's own names of teams 0..31 whose nickname is too wide for its column
// (and of the all-star squads); empty for the others.
constexpr int FERES_LINENAMES = 32;
constexpr int FERES_LINENAMEWIDTH = 90;
extern const char *const FERES_lineScoreNames[FERES_LINENAMES];

// The photograph file of a picture number: "009a.fsh" below 825, "0825.fsh" from 825 on;
// the picture inside is named by the first four characters. Negative: an empty name.
void FERES_PictureFileName(char *name, int number);

// A player's photograph from zpicts.big in the photograph folder, loaded into *bank (which
// must be empty): the slot player's own picture when he has one, else the silhouette
// "slwt" of zsilowet.fsh. *picture gets the picture (null when the bank lacks it), *kind
// the player's picture kind. 0 when a bank was placed in the slot; 1 when memory ran out
// or the silhouette could not be loaded either. The photograph archive stays current
// until the screen unloads.
int FERES_LoadPlayerPicture(void **bank, const void **picture, int *kind, int team, int slot);
// A screen's photograph slots: slot i is emptied (its caller has released it) and given the
// player's photograph; while that fails, the first held bank from (i + n / 2) mod n on is
// released and the load tried again, until no other slot holds one.
int FE_LoadPictureSlot(void **slots, const void **picture, int team, int slot, int i, int n);
// Releases every held bank of the slots and empties them.
void FE_FreePictureSlots(void **slots, int n);
// Shows a loaded photograph in a picture node of the current screen; null shows none.
void FE_ShowPhotograph(const char *name, const void *picture);
