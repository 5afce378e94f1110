// The awards screen (52): the season's four awards after the regular season, the champion and
// the final's most valuable player after the playoffs.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FEAWARD_AwardsScreen(int index);

// The trophy texts of pages 0..5.
extern const char *const FEAWARD_trophyTexts[6];
// A series batting average: "1.000" for all hits, ".000" without at-bats, else ".ddd".
void FEAWARD_AverageText(int hits, int atBats, char *text, int size);
// A series earned run average "d.dd"; "-" without an out recorded.
void FEAWARD_EarnedRunAverageText(int earnedRuns, int outs, char *text, int size);
// The six values of the final MVP's grid (rows 1 and 3) from his series record, as a batter
// or as a pitcher (position code 1).
struct PLAYOFF_PlayerRecord;
void FEAWARD_SeriesValues(const PLAYOFF_PlayerRecord &p, int pitcher, char values[6][16]);
// The page the arrows lead to from a page of a kind (0 the season's pages 2..5, 3 the
// final's 0..1), or the page itself at the ends.
int FEAWARD_StepPage(int kind, int page, int step);

inline constexpr FE_ManifestEntry FE_awardEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TITLELIST", FE_SHAPELIST, 0, 0, 6, FE_PLAIN, {}, 6, nullptr},
    {"TROPHYLIST", FE_SHAPELIST, 0, 0, 5, FE_PLAIN, {}, 5, nullptr},
    {"TROPHYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGOGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGOSETRIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 30, nullptr},
    {"TEAMNAMERIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 30, nullptr},
    {"LEFTBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RIGHTBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"MODE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestAward = FE_MakeManifest("reward1", FE_awardEntries);
