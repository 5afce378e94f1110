// The box scores after a game: the summary with the line score and the player of the game
// (64), the batting box (62) and the pitching box (63). They read the finished game's
// tables still in memory and write nothing back.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FEBOX_SummaryScreen(int index);
int FEBOX_BattingScreen(int index);
int FEBOX_PitchingScreen(int index);

constexpr int FEBOX_ROWS = 8; // rows of players a page shows per side

// A side's display order of roster slots: the batting order first, then the other filled
// slots by surname (the text after the last space), full names breaking ties. Returns the
// number of entries.
int FEBOX_RosterOrder(uint8_t order[25], int side);
// The entries of a side's order listed on the batting page (appeared, and not a pitcher or
// a pitcher with an at-bat) or the pitching page (a pitcher who pitched); returns the count.
int FEBOX_ListedBatters(const uint8_t order[25], int count, int side, uint8_t listed[25]);
int FEBOX_ListedPitchers(const uint8_t order[25], int count, int side, uint8_t listed[25]);
// The player of the game by this game's figures; visitors first, the first of equal scores.
void FEBOX_PlayerOfTheGame(int *side, int *slot, int *position);
// Innings as the box shows them: "6" or "5.2".
void FEBOX_InningsText(int outs, char *text, int size);

// Fills rows 1..8 of a batting (six columns a side) or pitching (seven) page from entry
// `first` of each side's listed slots, the visitors on the left; rows past a side's list
// are blank.
void FEBOX_FillPage(FELAYOUTSTRUCT *grid, bool pitching, const uint8_t listed[2][25],
                    const int counts[2], int first);
// Fills a line-score grid: headers, the visitors in row 1 and the home side in row 2, the
// last nine innings played.
void FEBOX_FillLineScore(FELAYOUTSTRUCT *grid);
// A team's name in the line score: its own short name when it has one, else its nickname
// fitted to the 90-pixel column in the current font (name holds it).
const char *FEBOX_LineScoreName(int team, char name[40]);

inline constexpr FE_ManifestEntry FE_boxSummaryEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYSTAT", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LINESCORES", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGOLEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMELEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME1", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME2", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"MODE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCORETEXTLEFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"SCORETEXTRIGHT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"RIGHTNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RIGHTPHOTO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT4", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "H:6-11 W:299 Throws: R"},
    {"BATTINGBUT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PITCHINGBUT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestBoxSummary =
    FE_MakeManifest("boxplayr", FE_boxSummaryEntries);

inline constexpr FE_ManifestEntry FE_boxPageEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATS", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LINESCORES", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB3", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"LOGOLEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LOGORIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMELEFT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMERIGHT", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"MODE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCORETEXTLEFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"SCORETEXTRIGHT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestBoxBatting = FE_MakeManifest("boxbat", FE_boxPageEntries);
inline constexpr FE_Manifest FE_manifestBoxPitching =
    FE_MakeManifest("boxpitch", FE_boxPageEntries);
