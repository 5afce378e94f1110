// The season engine's neighbours, answering with fixed values and recording nothing: the
// league, the match set-up and the front end, for the targets that run the season engine
// alone. The data folder is fuzzseason_datafolder ("/nonexistent" unless a target sets it).
// Included by one source file of each program that uses it.
#pragma once

#include "fe.h"
#include "festats.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "linescore.h"
#include "matchsetup.h"
#include "playoff.h"
#include "season.h"
#include "stats.h"

#include <cstring>
#include <memory>
#include <string>

FE_Settings FE_settings{};
int (*FE_devicePresent)(int) = nullptr;
GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
std::array<std::array<STATS_BattingSlot, STATS_ROSTERSLOTS>, 2> &STATS_gameBatting =
    GAME_block.statsBatting;
std::array<std::array<STATS_PitchingSlot, STATS_PITCHERSLOTS>, 2> &STATS_gamePitching =
    GAME_block.statsPitching;
LEAGUE_Database *LEAGUE_db = nullptr;

static SEASON_Record *therecord = nullptr;
SEASON_Record *LEAGUE_GetSeasonRecord() { return therecord; }
// The playoff record opens the season record; its day is read from the same bytes.
PLAYOFF_Record *PLAYOFF_GetRecord() { return reinterpret_cast<PLAYOFF_Record *>(therecord); }
int PLAYOFF_RecordGameResult(PLAYOFF_Record *) { return 2; }
std::string fuzzseason_datafolder = "/nonexistent";
const char *INSTALL_DataPath(const char *name) {
    static std::string path;
    path = fuzzseason_datafolder + "/" + name;
    return path.c_str();
}
void LEAGUE_ResetSeasonData() {}
int FE_TextWidth(const char *, int) { return 0; }
void LEAGUE_StoreSettings() {}
void FE_StartGame(int home, int visitors, int, int, int, int, int) {
    GAME_state[GAME_HOMETEAM] = uint8_t(home);
    GAME_state[GAME_HOMETEAM + 1] = uint8_t(visitors);
}
void FERES_SetControllerSide(int, int) {}
void FESTATS_SelectAllStars(int32_t ids[25], int) {
    for (int i = 0; i < 25; i++) ids[i] = i;
}
void LEAGUE_SetAllStarSquad(const int32_t *, int) {}
void LEAGUE_RefreshLineupCard(int) {}
void LEAGUE_AdvanceRotation(int) {}
int LEAGUE_GetSlotPlayerId(int team, int slot) { return team * 25 + slot; }
int LEAGUE_GetSlotPosition(int, int slot) { return slot >= 15 ? 1 : 2; }
void LEAGUE_GetPitcherRatings(int, int, PLAYERDB_PitcherRatings *) {}
void LEAGUE_StoreBatterStats(int, int, const STATS_BatterBlock *) {}
void LEAGUE_StorePitcherStats(int, int, const STATS_PitcherBlock *) {}
void LEAGUE_StoreSlotInjury(int, int, const PLAYERDB_PlayerRatings *) {}
void LEAGUE_StorePitcherCondition(int, int, const PLAYERDB_PitcherRatings *) {}
void LEAGUE_ApplySlotInjury(int, int, PLAYERDB_PlayerRatings *) {}
void LEAGUE_GetSlotPitcherEnergy(int, int, uint8_t *energy) { *energy = 99; }
int PLAYERDB_GetAttribute(const PLAYERDB_PlayerRatings *, int) { return 1; }
int PLAYERDB_GetPitcherAttribute(const PLAYERDB_PitcherRatings *, int) { return 200; }
void PLAYERDB_SetAttribute(PLAYERDB_PlayerRatings *, int, int) {}
PLAYERDB_PlayerRatings *ROSTER_SlotRatings(int side, int slot) {
    static PLAYERDB_PlayerRatings r[2][25];
    return side >= 0 && side < 2 && slot >= 0 && slot < 25 ? &r[side][slot] : nullptr;
}
PLAYERDB_PitcherRatings *ROSTER_SlotPitcher(int side, int slot) {
    static PLAYERDB_PitcherRatings p[2][25];
    return side >= 0 && side < 2 && slot >= 15 && slot < 25 ? &p[side][slot] : nullptr;
}
int GAME_GetLineScore(int, int) { return 1; }
