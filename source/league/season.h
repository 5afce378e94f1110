// What the season engine tells the match set-up: today's date number, the days each team
// has rested, and the condition and energy the league keeps for a player between games.
// Outside the season, playoff and series modes it is always day 1, one day of rest, and
// nothing stored is applied.
#pragma once

#include "playerdb.h"

#include <cstdint>

int SEASON_GetToday();
int SEASON_DaysOfRest(int team);
// Gives the slot player's ratings the condition type and end date the season keeps.
void SEASON_GetSlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings);
// Overwrites *energy with the energy the season keeps for the slot's pitcher.
void SEASON_GetPitcherEnergy(int team, int slot, uint8_t *energy);
