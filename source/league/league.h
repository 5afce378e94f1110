// The league: the database of one league (rosters, season statistics, created players,
// the season record, condition, jersey numbers, the Home Run Derby records, lineup cards,
// trade points and a rating cache), built fresh at start-up, and the small operations that
// every screen, the match set-up and the season engine use to reach it.
//
// Teams are 0..35 (0..13 and 14..29 the two leagues, 30 and 31 the all-star squads, 32..34
// the extra teams, 35 the created players), slots 0..24. Every operation works on the
// database LEAGUE_db points at; team, slot and index arguments out of range are ignored
// (getters answer -1, 0 or an empty record, setters store nothing).
#pragma once

#include "leaguedb.h"

#include <cstdint>

constexpr const char *LEAGUE_CARDFILE = "zlc_vrhp.dat";
constexpr const char *LEAGUE_TOPTENFILE = "topten.bin";

extern LEAGUE_Database *LEAGUE_db;

// ---- The league's files ----

constexpr int32_t LEAGUE_TOPTENFILESIZE =
    LEAGUE_TOPTENSIZE * int32_t(sizeof(LEAGUE_DerbyTopTenEntry));
// Check a file's bytes before the league takes them: 1 when sound, else 0 with the reason in
// why. The top ten: 100 bytes, every entry empty (-1) or naming a file or created player
// with figures a derby can give (at least one home run, a best streak among them, a longest
// the game can measure and a total that fits them).
// The lineup cards: 1,820 bytes, every card naming players of the player file, its batting
// order, rotation size and next starter in range.
int LEAGUE_CheckTopTen(const uint8_t *bytes, int32_t size, char *why, size_t whysize);
int LEAGUE_CheckLineupCards(const uint8_t *bytes, int32_t size, char *why, size_t whysize);

// ---- The database ----

// Sets the front end's default settings, points LEAGUE_db at the one static database and
// builds a fresh league in it. The player file should be loaded first.
void LEAGUE_Init();
// Builds a fresh league in db: default rosters, empty created team, jersey overrides and
// condition cleared, the derby top ten from topten.bin, the settings copied in and the
// lineup cards from zlc_vrhp.dat (as the working and the default cards).
void LEAGUE_InitDatabase(LEAGUE_Database *db);
// 1 when topten.bin was there when the league was last built but could not be read: the
// top ten in the league does not hold its entries, and the file is never written over.
int LEAGUE_TopTenFileUnread();
// Clears all season statistics and injuries and stores every rostered pitcher's present
// energy in the energy table.
void LEAGUE_ResetSeasonData();
// Copies the front end's settings block into the database.
void LEAGUE_StoreSettings();
// The season record inside the database (LEAGUE_SEASONRECORDSIZE bytes).
struct SEASON_Record;
SEASON_Record *LEAGUE_GetSeasonRecord();

// The regions whose place the league lays down for the screens that fill them:
// a team's 32-byte manager name (teams 0..34, null otherwise; a first byte 0 means none),
// the series team list and the playoff team list (8 team bytes each, -1 for none).
char *LEAGUE_GetManagerName(int team);
int8_t *LEAGUE_GetSeriesTeamList();
int8_t *LEAGUE_GetPlayoffTeamList();

// Player and pitcher index of a player id: file players by id (pitchers below 344), created
// player k at 825 + k and 344 + k; -1 when the id has none.
int LEAGUE_PlayerIndex(int id);
int LEAGUE_PitcherIndex(int id);

// ---- Lineup cards ----

// Loads zlc_vrhp.dat (exactly 35 cards of 52 bytes) into destination. 1 on success; a
// missing file or one that fails LEAGUE_CheckLineupCards is reported and leaves destination
// as it was.
int LEAGUE_LoadLineupCardFile(LEAGUE_LineupCard *destination);
// Loads the file into the working cards and copies them over the default cards; 1 on success.
int LEAGUE_LoadDefaultLineupCards();
void LEAGUE_SaveLineupCardsAsDefault();
// The ten fielder ids of the working card; entry 1 (the pitcher) is always -1.
void LEAGUE_GetLineupFielders(int team, int32_t fielders[10]);
// Stores ten fielder ids (entry 1 as -1) and the nine batting-order places.
void LEAGUE_SetLineupCard(int team, const int32_t fielders[10], const uint8_t order[9]);
// Stores ten fielder ids as given.
void LEAGUE_SetFielders(const int16_t fielders[10], int team);
// The batting order of a game, places 0..9, adjusted to the front end's designated-hitter
// flag: without it league 0's pitcher bats ninth, with it league 1's designated hitter
// bats fourth.
void LEAGUE_GetBattingOrder(int team, uint8_t order[10]);
// The rotation size and its first size ids; returns the size.
int LEAGUE_GetRotation(int team, int32_t ids[4], int32_t *count);
// Stores count ids (at most 4) from the start of the rotation; the size stays.
void LEAGUE_SetRotation(int team, const int32_t *ids, int count);
void LEAGUE_SetRotationIds(const int16_t ids[4], int team);
// Replaces every rotation entry whose pitcher is no longer on the roster by the first
// roster pitcher outside the rotation, or by player id 0 when there is none.
void LEAGUE_ValidateRotation(int team);
// Validates the rotation and returns the next starter's id.
int LEAGUE_GetNextStarter(int team);
// After a game: the starter goes to the back of the rotation.
void LEAGUE_AdvanceRotation(int team);

// ---- Roster lookup ----

int LEAGUE_GetSlotPlayerId(int team, int slot);
int LEAGUE_GetRosterCount(int team);
void LEAGUE_GetTeamRoster(int team, LEAGUE_TeamRoster *out);
int LEAGUE_FindCreatedIndex(int id);
// Where a player is: teams 0..29 then 32..35, each up to its first empty slot; the all-star
// squads are never searched. Not found: team 0, slot 0.
void LEAGUE_FindPlayer(int id, int *team, int *slot);
void LEAGUE_FindPlayerAllSlots(int id, int *team, int *slot);
void LEAGUE_FindAllStarPlayer(int id, int *team, int *slot);
void LEAGUE_FindInCreatedTeam(int id, int *team, int *slot);
int LEAGUE_GetSlotPictureId(int team, int slot);
int LEAGUE_GetSlotPictureKind(int team, int slot);
// Full names into text of LEAGUE_NAMESIZE bytes; empty for an unknown player.
void LEAGUE_GetPlayerName(int id, char *text);
void LEAGUE_GetSlotPlayerName(int team, int slot, char *text);

// ---- Ratings ----

// The slot player's ratings with his team, the league's jersey number and, on the all-star
// squads, the squad's position. An empty slot gives a zeroed record.
void LEAGUE_GetPlayerRatings(int team, int slot, PLAYERDB_PlayerRatings *out);
// The slot player's pitcher record; a file player who is no pitcher leaves out untouched.
void LEAGUE_GetPitcherRatings(int team, int slot, PLAYERDB_PitcherRatings *out);
// Position code of the slot's built ratings (1 a pitcher); -1 for an empty slot.
int LEAGUE_GetSlotPosition(int team, int slot);
int LEAGUE_GetSlotJerseyNumber(int team, int slot);
int LEAGUE_GetOwnJerseyNumber(int team, int slot);
PLAYERDB_PlayerRatings *LEAGUE_GetCreatedPlayerRatings(int k);
PLAYERDB_PitcherRatings *LEAGUE_GetCreatedPitcherRatings(int k);
// Created player k's 32-byte name; an empty text for k outside 0..24.
char *LEAGUE_GetCreatedPlayerNameSlot(int k);
LEAGUE_TeamRoster *LEAGUE_GetCreatedPlayersTeam();
int LEAGUE_CountCreatedNames();
int LEAGUE_AnyCreatedOffList();
void LEAGUE_SetCreatedPlayerByte(int k, int index, int value);

// ---- Statistics (whole blocks) ----

// reallife 0: the season block; otherwise the player file's block with all splits (a zeroed
// block for a created player). The NoSplits forms give the file's overall line only.
void LEAGUE_GetBatterStats(int team, int slot, STATS_BatterBlock *out, int reallife);
void LEAGUE_GetBatterStatsNoSplits(int team, int slot, STATS_BatterBlock *out, int reallife);
void LEAGUE_StoreBatterStats(int team, int slot, const STATS_BatterBlock *block);
void LEAGUE_GetPitcherStats(int team, int slot, STATS_PitcherBlock *out, int reallife);
void LEAGUE_GetPitcherStatsNoSplits(int team, int slot, STATS_PitcherBlock *out, int reallife);
void LEAGUE_StorePitcherStats(int team, int slot, const STATS_PitcherBlock *block);
void LEAGUE_GetSlotBatterStats(int team, int slot, STATS_BatterBlock *out, int reallife);

// ---- Condition and injuries ----

void LEAGUE_ApplySlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings);
void LEAGUE_StoreSlotInjury(int team, int slot, const PLAYERDB_PlayerRatings *ratings);
void LEAGUE_GetSlotPitcherEnergy(int team, int slot, uint8_t *energy);
void LEAGUE_StorePitcherCondition(int team, int slot, const PLAYERDB_PitcherRatings *pitcher);
// The energy byte of created player k's pitcher record.
void LEAGUE_SetCreatedPitcherCondition(int k, int value);

// ---- Moves ----

// 1 when swapping the two slots' players leaves both teams 4..16 pitchers and every
// position 0..8 covered (teams 33..35 always count as covered); 0 otherwise, and for an
// empty slot or an argument out of range.
int LEAGUE_IsTradeValid(int teamA, int slotA, int teamB, int slotB);
void LEAGUE_TradePlayers(int teamA, int slotA, int teamB, int slotB);
void LEAGUE_SetAllStarSquad(const int32_t ids[LEAGUE_SLOTS], int squad);
void LEAGUE_ResetRosters();
// Gives every player of the team a number no team-mate wears (his own where he can), as a
// trade does for the two slots it changes; run on a club whose roster was rebuilt.
void LEAGUE_ResetPositionOverrides(int team);

// The player list of the trade and draft screens.
constexpr int LEAGUE_PLAYERLISTSIZE = 800;
struct LEAGUE_PlayerList {
    int32_t team[LEAGUE_PLAYERLISTSIZE];
    int32_t slot[LEAGUE_PLAYERLISTSIZE];
    int32_t rating[LEAGUE_PLAYERLISTSIZE];
    int32_t count;
};
static_assert(sizeof(LEAGUE_PlayerList) == 9604);
void LEAGUE_BuildPlayerList(LEAGUE_PlayerList *list);
void LEAGUE_RemovePlayerListEntry(LEAGUE_PlayerList *list, int team, int slot);

// ---- Home Run Derby ----

// One hitter of a finished derby: where he plays, whether he took part (negative: no) and
// his figures: home runs (the ranking key), longest home run (the tie-break), best streak
// and total distance.
struct LEAGUE_DerbyHitter {
    int team, slot, took;
    uint16_t first, second, third;
    uint32_t fourth;
};
void LEAGUE_UpdateDerbyTopTen(const LEAGUE_DerbyHitter *hitters, int count);
void LEAGUE_StoreDerbyState(const void *record); // LEAGUE_DERBYSTATESIZE bytes
void LEAGUE_CopyDerbyState(void *out);
// Rank 0 (the best) .. 9 of the top ten: the player's team and slot (255, 255 when the
// entry is empty or the rank out of range) and the entry's four values.
struct LEAGUE_DerbyRank {
    uint8_t team, slot;
    uint16_t second, first, third, fourth;
};
static_assert(sizeof(LEAGUE_DerbyRank) == 10);
void LEAGUE_GetDerbyTopTenEntry(int rank, LEAGUE_DerbyRank *out);
int LEAGUE_HasDerbyTopTen();

// ---- Trade points and ratings ----

int LEAGUE_GetTradePoints(int team);
void LEAGUE_SetTradePoints(int team, int value);
// The season-adjusted rating of a slot comes from the statistics screens, which install
// their function here; while none is installed every rating is 0.
extern int (*LEAGUE_seasonRating)(int team, int slot);
int LEAGUE_GetTeamRating(int team);
void LEAGUE_CacheRatings();
int LEAGUE_GetCachedRating(int team, int slot);
void LEAGUE_SetCachedRating(int team, int slot, int value);
