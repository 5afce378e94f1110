// The player statistics screen (56): one player at a time with four pages: twenty
// statistics for a chosen situation with his biography, his scouting report, his hit chart
// and his match-ups. Other screens open it on a club and roster slot (FE_selTeam,
// FE_selOther).
#pragma once

#include "femanifest.h"
#include "playerdb.h"
#include "stats.h"

#include <cstdint>

struct FESTATPLAYER_Situation {
    int32_t split;
    char name[32];
};
static_assert(sizeof(FESTATPLAYER_Situation) == 36);
constexpr int FESTATPLAYER_SITUATIONS = 27; // 0..17 a batter's, 18..26 a pitcher's
constexpr int FESTATPLAYER_PITCHERSITUATIONS = 18;
extern const FESTATPLAYER_Situation FESTATPLAYER_situations[FESTATPLAYER_SITUATIONS];

constexpr int FESTATPLAYER_STATS = 20;
extern const int FESTATPLAYER_batterIds[FESTATPLAYER_STATS];
extern const int FESTATPLAYER_pitcherIds[FESTATPLAYER_STATS];
extern const char *const FESTATPLAYER_batterLabels[FESTATPLAYER_STATS];
extern const char *const FESTATPLAYER_pitcherLabels[FESTATPLAYER_STATS];

struct FESTATPLAYER_Record {
    uint8_t team, slot;   // the club (0..34) and slot shown
    int32_t source;       // 0 this season, 1 last year's real statistics
    int32_t chartMode;    // 0 overall, 1 fly balls, 2 grounders, 3 home runs
    int32_t split;
    int32_t isPitcher;
    char height[15], weight[15], born[15], throws[15], bats[15];
    char name[50];
    char position[10];
    char stats[FESTATPLAYER_STATS][10];
    char jersey[10];
    uint8_t scouting[12];
    char percents[3][5];
    char matchups[2][5][50]; // best and worst lists, five names each
};

// Fills the record for its team, slot, source, split and chart mode. An all-star's figures
// come from his own club's slot; a created player's file record is all zero. A club or
// slot out of range is clamped.
void FESTATPLAYER_Fill(FESTATPLAYER_Record *record);
// Percentages of three counts: 100 x count / total each, the rest of 100 added to left
// when it is at least both others, else to right when it is at least both others, else
// to centre; no counts: all 0.
void FESTATPLAYER_HitChart(const int counts[3], int percents[3]);
// The situation entry a scroll position stands for (clamped to the kind's entries).
int FESTATPLAYER_SituationEntry(int position, bool pitcher);
// The club scroll bar: position 0..33 to team (32 and 33 are teams 33 and 34) and back.
int FESTATPLAYER_TeamOfPosition(int position);
int FESTATPLAYER_PositionOfTeam(int team);
// The next accepted club from a scroll position in the direction of a move (+1 or -1),
// the position itself counted first; when no club of the list is found in one turn the
// club stays `current`.
int FESTATPLAYER_StepToListedTeam(int position, int direction, const int8_t list[8], int current);

int FESTATPLAYER_PlayerStatsScreen(int index);

extern FESTATPLAYER_Record FESTATPLAYER_record;

inline constexpr FE_ManifestEntry FE_playStatEntries[] = {
    {"MODE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATSGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SCTREPORTGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HITCHARTGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MATCHUPGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATSOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SCOUTINGREPORT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HITCHART", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MATCHUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SITUATIONSCROLL", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"SITUATIONTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Late Inning/Close Games"},
    {"PLAYERBUTLEFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERBUTRIGHT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEAMSCROLLBAR", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"INFOTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Scouting Report"},
    {"DATAGRID%d", FE_DATAGRID, 2, 6, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTPERCENT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "100%"},
    {"CENTERPERCENT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "100%"},
    {"RIGHTPERCENT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "100%"},
    {"HCTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Grounders"},
    {"HCLEFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HCRIGHT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYERPOS", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"PLAYERPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMLOGO", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 34, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 34, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPlayStat = FE_MakeManifest("playstat", FE_playStatEntries);
