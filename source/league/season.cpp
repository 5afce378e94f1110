// The season engine's answers to the match set-up outside a running season calendar:
// single games are played on day 1 after one day of rest. In the season league mode the
// condition and energy of a player come from the league's tables; the calendar, the
// bracket and the playoff and series answers belong to the season engine.
#include "season.h"

#include "fe.h"
#include "league.h"

int SEASON_GetToday() { return 1; }

int SEASON_DaysOfRest(int) { return 1; }

void SEASON_GetSlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings) {
    if (ratings && FE_settings.byte(FE_LEAGUEMODE) == 1)
        LEAGUE_ApplySlotInjury(team, slot, ratings);
}

void SEASON_GetPitcherEnergy(int team, int slot, uint8_t *energy) {
    if (energy && FE_settings.byte(FE_LEAGUEMODE) == 1)
        LEAGUE_GetSlotPitcherEnergy(team, slot, energy);
}
