// The manager overlay's data panels: the sixteen grids (rosters, bullpen, pitches, runners),
// their column sets, how each page is filled, the two roster click rules that turn a picked
// player and a target row into a move, the pitch chart and the hitting chart. The moves are
// one function each, taken alike from a click and from the peer's message.
#pragma once

#include "emanager.h"

#include <array>
#include <cstdint>
#include <string_view>

struct FELAYOUTSTRUCT;

// ---------------------------------------------------------------------------------------
// Column sets

struct EMANAGER_Column {
    int16_t width;
    uint8_t justify; // 0 left, 1 centred
    uint8_t outline; // the header cell is outlined
    const char *header;
};
struct EMANAGER_Label {
    int16_t row;
    const char *text;
};
struct EMANAGER_ColumnSet {
    const EMANAGER_Column *columns;
    int16_t count;
};

namespace emanager_panels {
constexpr EMANAGER_Column C(int width, const char *header, int justify = 1) {
    return {int16_t(width), uint8_t(justify), 1, header};
}
inline constexpr EMANAGER_Column batting[] = {C(12, "B"),  C(14, "#"),  C(14, "PO"), C(73, "NAME", 0),
                                              C(27, "AVG"), C(24, "HR"), C(24, "RBI")};
inline constexpr EMANAGER_Column today[] = {C(12, "B"),  C(14, "#"),     C(14, "PO"),
                                            C(73, "NAME", 0), C(28, "HITS"), C(46, "TODAY")};
// The situation set's last two headers are written by the situation.
inline constexpr EMANAGER_Column situation[] = {C(12, "B"),  C(14, "#"), C(14, "PO"),
                                                C(73, "NAME", 0), C(35, ""), C(35, "")};
inline constexpr EMANAGER_Column extended[] = {C(27, "OB%"), C(27, "SLG"), C(22, "Hits"),
                                               C(23, "Dbl"), C(23, "Tpl"), C(23, "SB"),
                                               C(28, "Runs"), C(23, "k's"), C(25, "BB's")};
inline constexpr EMANAGER_Column bullpen[] = {C(12, "H"),  C(14, "#"), C(14, "PO"), C(73, "NAME", 0),
                                              C(24, "ERA"), C(14, "W"), C(14, "L"), C(14, "S")};
inline constexpr EMANAGER_Column runners[] = {C(36, "Base"), C(73, "NAME", 0), C(24, "Spd"),
                                              C(24, "SB'S"), C(35, "Att"),     C(20, "SB %")};
inline constexpr EMANAGER_Column oppDefence[] = {C(14, "#"),   C(14, "PO"),  C(73, "NAME", 0),
                                                 C(24, "Spd"), C(24, "Arm"), C(24, "Fld%"),
                                                 C(22, "Avg")};
inline constexpr EMANAGER_Column oppPitchers[] = {C(14, "#"),  C(14, "PO"), C(73, "NAME", 0),
                                                  C(12, "H"),  C(24, "ERA"), C(14, "W"),
                                                  C(14, "L"),  C(14, "S")};
inline constexpr EMANAGER_Column moundOffence[] = {C(14, "#"),  C(73, "ON THE MOUND", 0),
                                                   C(30, "ERA"), C(20, "S"), C(20, "B"),
                                                   C(19, "K's")};
inline constexpr EMANAGER_Column moundDefence[] = {C(14, "#"),   C(14, "PO"), C(73, "ON THE MOUND", 0),
                                                   C(24, "ERA"), C(14, "S"),  C(12, "B"),
                                                   C(12, "K's")};
inline constexpr EMANAGER_Column pitchList[] = {C(35, "Pitch"), C(25, "Spd"), C(15, "?")};
inline constexpr EMANAGER_Column lastPitch[] = {C(60, "LAST PITCH"), C(30, "SPEED")};
inline constexpr EMANAGER_Column outfieldArms[] = {C(23, "Arm"), C(23, "Spd"), C(23, "Arm"),
                                                   C(23, "Spd"), C(23, "Arm"), C(23, "Spd")};
inline constexpr EMANAGER_Column alignments[] = {C(55, "If Algmnt"), C(55, "Of Algmnt")};
inline constexpr EMANAGER_Column defenceLineup[] = {C(12, "B"),  C(14, "#"), C(14, "PO"),
                                                    C(73, "NAME", 0), C(22, "AVG"), C(16, "HR")};
inline constexpr EMANAGER_Column defenceBullpen[] = {C(14, "PO"), C(73, "NAME", 0), C(12, "H"),
                                                     C(24, "ERA"), C(14, "W"), C(13, "L"),
                                                     C(13, "S")};
inline constexpr EMANAGER_Column sideLineup[] = {C(22, "BS"), C(14, "#"),   C(14, "PO"),
                                                 C(73, "NAME", 0), C(24, "TDay"), C(22, "Avg"),
                                                 C(16, "HR"), C(16, "RBI")};
inline constexpr EMANAGER_Column sideBench[] = {C(14, "#"),   C(14, "PO"),  C(87, "NAME", 0),
                                                C(25, "Spd"), C(25, "Avg"), C(18, "HR"),
                                                C(17, "RBI")};
inline constexpr EMANAGER_Column sidePitchers[] = {C(14, "#"), C(14, "PO"), C(93, "NAME", 0),
                                                   C(13, "H"), C(24, "ERA"), C(16, "W"),
                                                   C(16, "L"), C(15, "S")};
inline constexpr EMANAGER_Column currentBatter[] = {C(14, "#"),   C(14, "PO"), C(73, "AT BAT", 0),
                                                    C(24, "TDay"), C(22, "AVG"), C(16, "HR"),
                                                    C(16, "RBI")};
inline constexpr EMANAGER_Column catcher[] = {C(14, "#"),   C(119, "CATCHER", 0), C(24, "Arm"),
                                              C(35, "Steals"), C(20, "CS%")};

template <size_t N> constexpr EMANAGER_ColumnSet set(const EMANAGER_Column (&c)[N]) {
    return {c, int16_t(N)};
}

inline constexpr EMANAGER_Label battingOrderLabels[] = {
    {1, "AT THE PLATE"}, {3, "ON DECK"}, {5, "IN THE HOLE"}, {13, "BENCH"}};
inline constexpr EMANAGER_Label defenceLabels[] = {{1, "DEFENSE"}, {11, "BENCH"}};
inline constexpr EMANAGER_Label extendedOrderLabels[] = {{1, "EXTENDED STATISTICS"}, {13, "BENCH"}};
inline constexpr EMANAGER_Label extendedDefenceLabels[] = {{1, "EXTENDED STATISTICS"}, {11, "BENCH"}};
inline constexpr EMANAGER_Label bullpenLabels[] = {
    {1, "ON THE MOUND"}, {3, "IN THE BULLPEN"}, {6, "ON THE BENCH"}};
inline constexpr EMANAGER_Label runnerLabels[] = {{1, "BASERUNNERS"}};
inline constexpr EMANAGER_Label lineupBenchLabels[] = {{10, "BENCH"}};
} // namespace emanager_panels

// ---------------------------------------------------------------------------------------
// The grids

enum EMANAGER_GridId : int {
    EMANAGER_OFFDG,
    EMANAGER_OFFEXTDG,
    EMANAGER_OFFDEFDG,
    EMANAGER_OFFDEFMDG,
    EMANAGER_OFFDEFPITCHDG,
    EMANAGER_OFFDEFLPITCHDG,
    EMANAGER_OFFDEFALIGNDG,
    EMANAGER_OFFDEFOFDG,
    EMANAGER_OFFBASERUNDG,
    EMANAGER_OFFCATCHERDG,
    EMANAGER_DEFDG,
    EMANAGER_DEFPITCHDG,
    EMANAGER_DEFMDG,
    EMANAGER_DEFALIGNDG,
    EMANAGER_DEFOFFDG,
    EMANAGER_DEFOFFCBDG,
    EMANAGER_GRIDS
};

// The most players a roster holds; the fullest page a grid shows follows from it.
constexpr int EMANAGER_ROSTERMAX = 25;

// What a grid must hold: every column set it may take, and the rows of its fullest page
// (header and labels included).
struct EMANAGER_GridDef {
    const char *name;
    std::array<EMANAGER_ColumnSet, 4> sets; // unused entries have no columns
    int16_t rows;
};

namespace emanager_panels {
using S = EMANAGER_ColumnSet;
constexpr S none{nullptr, 0};
// The batting order: the bench from row 14, every player not among the nine.
constexpr int orderRows = 14 + EMANAGER_ROSTERMAX - 9;
// The bullpen: from row 7 every pitcher but the one on the mound and two warming.
constexpr int bullpenRows = 7 + EMANAGER_ROSTERMAX - 3;
// The defence: the bench from row 12.
constexpr int defenceRows = 12 + EMANAGER_ROSTERMAX - 9;
constexpr int max3(int a, int b, int c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
} // namespace emanager_panels

inline constexpr EMANAGER_GridDef EMANAGER_gridDefs[EMANAGER_GRIDS] = {
    {"OFFDG",
     {emanager_panels::set(emanager_panels::batting), emanager_panels::set(emanager_panels::today),
      emanager_panels::set(emanager_panels::situation), emanager_panels::set(emanager_panels::bullpen)},
     int16_t(emanager_panels::max3(emanager_panels::orderRows, emanager_panels::bullpenRows,
                                   emanager_panels::defenceRows))},
    {"OFFEXTDG",
     {emanager_panels::set(emanager_panels::extended), emanager_panels::none, emanager_panels::none,
      emanager_panels::none},
     int16_t(emanager_panels::orderRows)},
    {"OFFDEFDG",
     {emanager_panels::set(emanager_panels::oppDefence), emanager_panels::set(emanager_panels::oppPitchers),
      emanager_panels::none, emanager_panels::none},
     int16_t(emanager_panels::bullpenRows)},
    {"OFFDEFMDG", {emanager_panels::set(emanager_panels::moundOffence)}, 2},
    {"OFFDEFPITCHDG", {emanager_panels::set(emanager_panels::pitchList)}, 10},
    {"OFFDEFLPITCHDG", {emanager_panels::set(emanager_panels::lastPitch)}, 2},
    {"OFFDEFALIGNDG", {emanager_panels::set(emanager_panels::alignments)}, 2},
    {"OFFDEFOFDG", {emanager_panels::set(emanager_panels::outfieldArms)}, 2},
    {"OFFBASERUNDG", {emanager_panels::set(emanager_panels::runners)}, 6},
    {"OFFCATCHERDG", {emanager_panels::set(emanager_panels::catcher)}, 2},
    {"DEFDG",
     {emanager_panels::set(emanager_panels::defenceLineup), emanager_panels::set(emanager_panels::batting),
      emanager_panels::set(emanager_panels::defenceBullpen), emanager_panels::none},
     int16_t(emanager_panels::max3(11 + EMANAGER_ROSTERMAX - 9, emanager_panels::defenceRows,
                                   emanager_panels::bullpenRows))},
    {"DEFPITCHDG", {emanager_panels::set(emanager_panels::pitchList)}, 10},
    {"DEFMDG", {emanager_panels::set(emanager_panels::moundDefence)}, 2},
    {"DEFALIGNDG", {emanager_panels::set(emanager_panels::alignments)}, 2},
    {"DEFOFFDG",
     {emanager_panels::set(emanager_panels::sideLineup), emanager_panels::set(emanager_panels::sideBench),
      emanager_panels::set(emanager_panels::sidePitchers), emanager_panels::none},
     int16_t(emanager_panels::bullpenRows)},
    {"DEFOFFCBDG", {emanager_panels::set(emanager_panels::currentBatter)}, 2},
};

// A column set's width in pixels.
constexpr int EMANAGER_SetWidth(const EMANAGER_ColumnSet &s) {
    int w = 0;
    for (int i = 0; i < s.count; i++) w += s.columns[i].width;
    return w;
}

// The hitting chart's picture lists: a field sector's frame is base + 2 (cold), + 1 or base
// (hot); so is a zone's. The lists hold frames up to the highest base + 2.
struct EMANAGER_ChartList {
    const char *name;
    int8_t base;
};
inline constexpr EMANAGER_ChartList EMANAGER_chartLists[] = {
    {"OFFHFIELDL", 8},     {"OFFHFIELDC", 5},     {"OFFHFIELDR", 2},     {"OFFHZONEUL", 23},
    {"OFFHZONEUR", 14},    {"OFFHZONELL", 20},    {"OFFHZONELR", 17},    {"OFFHZONEK", 11},
    {"DEFOFFHFIELDL", 8},  {"DEFOFFHFIELDC", 5},  {"DEFOFFHFIELDR", 2},  {"DEFOFFHZONEUL", 23},
    {"DEFOFFHZONEUR", 14}, {"DEFOFFHZONELL", 20}, {"DEFOFFHZONELR", 17}, {"DEFOFFHZONEK", 11},
};
constexpr int EMANAGER_CHARTFRAMES = 26; // frames 0..25

// ---------------------------------------------------------------------------------------
// The grids at run time

struct EMANAGER_Grid {
    const char *name;
    int32_t rowAdjust;
    FELAYOUTSTRUCT *node;
    void (*hook)(FELAYOUTSTRUCT *);
};
extern EMANAGER_Grid EMANAGER_grids[EMANAGER_GRIDS];

// Finds the grids, the hitting chart's lists and the scroll bars' arrows under root and
// installs the panels' hooks; answers the index of the first grid missing, -1 when all were
// found.
int EMANAGER_BindPanels(FELAYOUTSTRUCT *root);
void EMANAGER_UnbindPanels();
inline FELAYOUTSTRUCT *EMANAGER_GridNode(int grid) {
    return grid >= 0 && grid < EMANAGER_GRIDS ? EMANAGER_grids[grid].node : nullptr;
}

void EMANAGER_RefreshPanels();
void EMANAGER_SetPanelColumns();
void EMANAGER_SetGridColumns(FELAYOUTSTRUCT *grid, const EMANAGER_Column *columns, int count,
                             const EMANAGER_Label *labels, int labelCount, int shadeFirst);

// The situation columns: the split of the average, the headers and the last column's
// statistic (0 for the on-base average).
struct EMANAGER_Situation {
    uint32_t split;
    const char *first;
    const char *last;
    int stat;
};
EMANAGER_Situation EMANAGER_SituationColumns();

// 1 when the side's slot is one of its nine men (ten with the designated hitter).
int EMANAGER_InGame(int side, int slot);
// The position of the side's slot among its ten actors, -1 when he is not in the game.
int EMANAGER_PositionOf(int side, int slot);
// "DH", "PH" for the batting side's pitcher while a pitcher choice is pending, else the
// position's short name.
void EMANAGER_PositionLabel(char *out, int side, int position);

void EMANAGER_FillBattingOrder();
void EMANAGER_OffenseRosterClick(FELAYOUTSTRUCT *grid);
void EMANAGER_DefenseRosterClick(FELAYOUTSTRUCT *grid);

// The hitting chart's shares of balls in play to left, centre and right (percent, summing to
// 100 unless there were none) from stats 32 to 40.
struct EMANAGER_Shares {
    int left, centre, right;
};
EMANAGER_Shares EMANAGER_FieldShares(const int balls[9]);
// The batter's five zone ratings from the event log into the record, when a menu opens; the
// chart draws them from the record, so a resumed game shows the chart it was saved with.
void EMANAGER_RefreshSprayZones();
void EMANAGER_HittingChart();
// The defence page's hitting-chart button: shows or hides the chart.
void EMANAGER_HittingChartButton(FELAYOUTSTRUCT *node);

// The pitch chart: the last pitch marked with its kind, speed and result from the log; the
// draw hook of the chart pictures; the labels.
void EMANAGER_NotePlayResult();
void EMANAGER_DrawPitchChart(FELAYOUTSTRUCT *picture);
const char *EMANAGER_PitchLabel(int kind);
const char *EMANAGER_ResultLetter(int result);

// ---------------------------------------------------------------------------------------
// Moves: each is one message to the peer. EMANAGER_TakeMove applies one as the message
// carries it (1 taken, 0 refused) and is what both a click and the peer's message run;
// EMANAGER_MakeMove applies a move of this machine's and sends it on.
//   106 substitution     a side, b position, c slot
//   107 warm-up          a side, b slot, c on (1) or off (0)
//   109 swap             a side, b position, c position
//   110 pitching change  a side, b 1, c slot
//   112 next pitcher     a side, b 0, c slot
int EMANAGER_TakeMove(int kind, int a, int b, int c);
int EMANAGER_MakeMove(int kind, int a, int b, int c);

// What the panels did, for tests and the game tool's counts.
struct EMANAGER_PanelJournal {
    int32_t substitutions, pinchForPitcher, warmups, swaps, pitchingChanges, nextPitchers;
    int32_t refusedMoves, pinchNotices, refreshes;
};
extern EMANAGER_PanelJournal EMANAGER_panelJournal;
