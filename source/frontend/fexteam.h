// The exhibition team pick (screen 3): the visitors on the left and the home team on the
// right, each walked in the order of a ranking category, with their logos, name pictures
// and league emblems.
#pragma once

#include "femanifest.h"
#include "feres.h"

#include <cstdint>

int FEEXHIB_TeamPickScreen(int index);
void FEEXHIB_OnAwayTeamChanged(FELAYOUTSTRUCT *bar);
void FEEXHIB_OnHomeTeamChanged(FELAYOUTSTRUCT *bar);
void FEEXHIB_OnCategoryChanged(FELAYOUTSTRUCT *bar);

// The place text of a 0-based place: "RANK 1st" .. "RANK 40th", "N/A" below 0.
const char *FEEXHIB_PlaceText(int place);
extern const char *const FEEXHIB_categoryNames[FERES_CATEGORIES];

constexpr int FEEXHIB_RANKROWS = 37;
extern int32_t FEEXHIB_teamRanks[FEEXHIB_RANKROWS][FERES_CATEGORIES];
extern int32_t FEEXHIB_lastCategory; // -1: the next visit opens alphabetical
extern int32_t FEEXHIB_logosChanged;
// The screen's teams and category while it runs.
extern int32_t FEEXHIB_awayTeam, FEEXHIB_homeTeam, FEEXHIB_category;

inline constexpr FE_ManifestEntry FE_exhTeamEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HORZSB%d", FE_HORZSB, 1, 2, 32, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB%d", FE_HORZSB, 3, 4, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"SBTEXT%d", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "RANK 32nd"},
    {"SBTEXT%d", FE_TEXT, 3, 4, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"LOGOSETLEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LOGOSETRIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMELEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMERIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEAGUELEFT", FE_SHAPELIST, 0, 0, 2, FE_PLAIN, {}, 2, nullptr},
    {"LEAGUERIGHT", FE_SHAPELIST, 0, 0, 2, FE_PLAIN, {}, 2, nullptr},
    {"HELP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MANAGER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestExhTeam = FE_MakeManifest("exhteam", FE_exhTeamEntries);
