// The box scores after a game: summary (64), batting (62) and pitching (63).
#include "febox.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "festats.h"
#include "fewidget.h"
#include "fmt.h"
#include "gameblock.h"
#include "gamestate.h"
#include "linescore.h"
#include "matchsetup.h"
#include "stats.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;
// A pitcher's figures come from two splits of the same game: outs, earned runs, wins and saves are
// read with PITCHSPLIT, while hits, walks, strikeouts, home runs, games and plate appearances are
// read with OPPSPLIT. Reading one of them with the other split, or with the default 0 that the
// batting figures use, asks for a different number.
constexpr uint32_t PITCHSPLIT = 14, OPPSPLIT = 20;

int stat(int side, int slot, int id, uint32_t split = 0) {
    return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, split);
}

// A slot without ratings counts as a non-pitcher, so callers need no null check of their own.
bool isPitcher(int side, int slot) {
    const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(side, slot);
    return r && PLAYERDB_GetAttribute(r, 9) == 1;
}

// The result points into one static buffer that the next call overwrites, so two names cannot be
// held at once without copying the first. The stored name is copied at its full fixed width and
// terminated here. A side or slot out of range gives an empty string.
const char *nameOf(int side, int slot) {
    static char name[GAME_NAMEBYTES + 1];
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return "";
    std::memcpy(name, GAME_block.names[side][slot], GAME_NAMEBYTES);
    name[GAME_NAMEBYTES] = 0;
    return name;
}

// Takes what follows the last space, so "A B COLE" gives "COLE"; a name without a space is
// returned whole. The pointer is into the caller's string and lives no longer than it.
const char *surname(const char *name) {
    const char *space = std::strrchr(name, ' ');
    return space ? space + 1 : name;
}

// The clamp keeps slot loops inside arrays of STATS_ROSTERSLOTS entries, such as taken[] in
// FEBOX_RosterOrder, whatever count the roster reports.
int rosterCount(int side) { return std::clamp<int>(ROSTER_RosterCount(side), 0, STATS_ROSTERSLOTS); }

int teamOf(int side) { return GAME_state[GAME_HOMETEAM + side]; }

// The text is copied into the node's own buffer and cut to its size, so callers may pass a local
// array. A layout without the node is skipped.
void setText(const char *node, const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, node);
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

void setNumber(const char *node, int v) {
    char text[16];
    FMT_Int(text, v);
    setText(node, text);
}

void setCell(FELAYOUTSTRUCT *grid, int row, int column, int v) {
    char text[16];
    FMT_Int(text, v);
    FE_GridSetCellText(grid, row, column, text);
}

void setWidths(FELAYOUTSTRUCT *grid, const int *widths, int n) {
    if (!grid) return;
    for (int c = 0; c < n; c++) FE_GridSetColumnWidth(grid, c, widths[c]);
}

// One name column, nine inning columns, then three for runs, hits and errors. FEBOX_FillLineScore
// relies on this split: innings go in columns 1 to 9 and totals in 10 to 12.
constexpr int lineWidths[13] = {91, 22, 22, 22, 22, 22, 22, 22, 22, 22, 25, 25, 25};

} // namespace

// Puts the batting order first, as it stands, then the rest of the roster by surname. Returns the
// number of slots written, which is the roster count because every slot below it is taken exactly
// once.
int FEBOX_RosterOrder(uint8_t order[25], int side) {
    const int count = rosterCount(side);
    bool taken[STATS_ROSTERSLOTS] = {};
    int n = 0;
    for (int i = 0; i < 9; i++) {
        const int slot = GAME_block.orderBySlot[side & 1][i];
        // A lineup entry past the roster count is dropped, and a slot named twice is kept only at
        // its first place. Without the second test the list could outgrow the roster.
        if (slot >= count || taken[slot]) continue;
        taken[slot] = true;
        order[n++] = uint8_t(slot);
    }
    // Marks where the batting order ends, so the sort below cannot disturb it. With nine valid
    // lineup entries in a roster of 25, only places 9 to 24 are sorted.
    const int first = n;
    for (int slot = 0; slot < count; slot++)
        if (!taken[slot]) order[n++] = uint8_t(slot);
    // Both names are copied because nameOf reuses its buffer; comparing its results directly would
    // compare a name with itself. Equal surnames are decided by the full name, and players with
    // identical names stay in slot order because the sort is stable.
    std::stable_sort(order + first, order + n, [side](uint8_t a, uint8_t b) {
        char na[GAME_NAMEBYTES + 1], nb[GAME_NAMEBYTES + 1];
        std::snprintf(na, sizeof na, "%s", nameOf(side, a));
        std::snprintf(nb, sizeof nb, "%s", nameOf(side, b));
        const int bySurname = std::strcmp(surname(na), surname(nb));
        return bySurname != 0 ? bySurname < 0 : std::strcmp(na, nb) < 0;
    });
    return n;
}

namespace {
// Copies the slots that pass the test and keeps their relative order, so the batters' and
// pitchers' lists both follow FEBOX_RosterOrder.
template <class Keep>
int listWhere(const uint8_t order[25], int count, uint8_t listed[25], Keep keep) {
    int n = 0;
    for (int i = 0; i < std::min<int>(count, STATS_ROSTERSLOTS); i++)
        if (keep(int(order[i]))) listed[n++] = order[i];
    return n;
}
} // namespace

// Lists everyone who appeared, except that a pitcher needs at least one at-bat. A pitcher who only
// drew a walk is therefore left out, while a pinch runner with no at-bat is listed.
int FEBOX_ListedBatters(const uint8_t order[25], int count, int side, uint8_t listed[25]) {
    return listWhere(order, count, listed, [side](int slot) {
        return STATS_HasAppeared(side, slot) &&
               (!isPitcher(side, slot) || stat(side, slot, STATS_ATBATS) >= 1);
    });
}

int FEBOX_ListedPitchers(const uint8_t order[25], int count, int side, uint8_t listed[25]) {
    // His game counted, or batters faced or outs recorded: a reliever whose appearance was
    // not counted as a game is listed all the same.
    return listWhere(order, count, listed, [side](int slot) {
        return isPitcher(side, slot) && (stat(side, slot, STATS_GAMES, OPPSPLIT) > 0 ||
                                         stat(side, slot, STATS_PLATEAPPEARANCES, OPPSPLIT) > 0 ||
                                         stat(side, slot, STATS_OUTS, PITCHSPLIT) > 0);
    });
}

// Scores every player of both rosters and keeps the highest. A batter on the winning side with one
// single, one home run, three runs batted in and one run gets 3 + 11 + 6 + 1 + 5 = 26. With both
// rosters empty the result is side 1, slot 0.
void FEBOX_PlayerOfTheGame(int *outSide, int *outSlot, int *outPosition) {
    int best = -1, bestSide = 1, bestSlot = 0;
    // GAME_score gives each side four entries, with runs first: side 0 starts at 0 and side 1 at
    // 4.
    const int runs[2] = {GAME_score[0], GAME_score[4]};
    for (int side : {1, 0}) {
        for (int slot = 0; slot < rosterCount(side); slot++) {
            int score = 3 * stat(side, slot, STATS_SINGLES) + 4 * stat(side, slot, STATS_DOUBLES) +
                        5 * stat(side, slot, STATS_TRIPLES) + 11 * stat(side, slot, STATS_HOMERUNS) +
                        2 * stat(side, slot, STATS_RBI) + 2 * stat(side, slot, STATS_STOLENBASES) +
                        stat(side, slot, STATS_RUNS);
            // The bonus needs strictly more runs, so in a tied game neither side gets it.
            if (runs[side] > runs[1 - side]) score += 5;
            // Pitching points are added to whatever the pitcher scored at bat. A winning pitcher
            // with seven strikeouts and no batting points gets 5 for his side's win, 5 for his own
            // and 7 more, 17 in all.
            if (isPitcher(side, slot)) {
                if (stat(side, slot, STATS_WINS, PITCHSPLIT) > 0) score += 5;
                if (stat(side, slot, STATS_SAVES, PITCHSPLIT) > 0) score += 5;
                score += stat(side, slot, STATS_STRIKEOUTS, OPPSPLIT);
            }
            // Only a higher score replaces the best, so a tie goes to the player met first: side 1
            // before side 0, then the lower slot. Starting from -1 lets a player with 0 points be
            // chosen.
            if (score > best) best = score, bestSide = side, bestSlot = slot;
        }
    }
    *outSide = bestSide;
    *outSlot = bestSlot;
    const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(bestSide, bestSlot);
    *outPosition = r ? PLAYERDB_GetAttribute(r, 9) : 0;
}

// The digit after the point counts outs, not tenths: 7 outs give "2.1", 8 give "2.2" and 9 give
// "3". Negative outs are shown as 0.
void FEBOX_InningsText(int outs, char *text, int size) {
    outs = std::max(outs, 0);
    if (outs % 3 == 0)
        std::snprintf(text, size_t(size), "%d", outs / 3);
    else
        std::snprintf(text, size_t(size), "%d.%d", outs / 3, outs % 3);
}

// Prefers the team's line score name and falls back to its nickname, fitted to the column. The
// result may be a table entry rather than the caller's buffer, so use the returned pointer, not
// name. The fitting measures in the current font, which the caller must select first. A team
// outside both tables gives an empty string.
const char *FEBOX_LineScoreName(int team, char name[40]) {
    name[0] = 0;
    if (team >= 0 && team < FERES_LINENAMES && FERES_lineScoreNames[team][0])
        return FERES_lineScoreNames[team];
    if (team < 0 || team >= FERES_NICKNAMES) return name;
    return FMT_FitText(name, FERES_teamNicknames[team], FERES_LINENAMEWIDTH);
}

void FEBOX_FillLineScore(FELAYOUTSTRUCT *grid) {
    if (!grid) return;
    char name[40];
    // Nicknames are fitted in the grid's own font.
    const int font = FE_CurrentFont();
    FE_SelectFont(grid->bodyFont);
    FE_GridClearAllText(grid);
    const char *heads[3] = {"R", "H", "E"};
    for (int c = 0; c < 3; c++) FE_GridSetCellText(grid, 0, 10 + c, heads[c]);
    const int innings = std::clamp<int>(GAME_state[GAME_INNING], 0, GAME_LINESCORE_INNINGS);
    // Only the last nine innings fit. After 12 innings first is 3, so columns 1 to 9 show innings
    // 4 to 12; after 5 innings it is 0 and columns 6 to 9 stay empty.
    const int first = std::max(0, innings - 9);
    for (int i = first; i < innings; i++) setCell(grid, 0, 1 + i - first, i + 1);
    for (int row = 1; row <= 2; row++) {
        // Side 1 takes the upper row and side 0 the lower, matching the left and right halves of
        // the player pages.
        const int side = row == 1 ? 1 : 0;
        const int team = teamOf(side);
        FE_GridSetCellText(grid, row, 0, FEBOX_LineScoreName(team, name));
        for (int i = first; i < innings; i++)
            setCell(grid, row, 1 + i - first, GAME_GetLineScore(side, i + 1));
        for (int c = 0; c < 3; c++) setCell(grid, row, 10 + c, GAME_score[4 * side + c]);
    }
    // The font is global state, so the caller's choice is put back once the names have been
    // fitted.
    FE_SelectFont(font);
    FE_GridSetColumnJustify(grid, 0, 0);
    for (int c = 1; c < 13; c++) FE_GridSetColumnJustify(grid, c, 1);
    FE_GridSetAllTextColours(grid, WHITE, BLACK);
    grid->redrawMark = 1;
}

// Draws one window of both lists, starting at entry first, with side 1 in the left half and side 0
// in the right. The heading row 0 is left alone.
void FEBOX_FillPage(FELAYOUTSTRUCT *grid, bool pitching, const uint8_t listed[2][25],
                    const int counts[2], int first) {
    if (!grid) return;
    const int width = pitching ? 7 : 6;
    for (int side : {1, 0}) {
        const int base = side == 1 ? 0 : width;
        for (int r = 0; r < FEBOX_ROWS; r++) {
            const int entry = first + r;
            // Cells are blanked before the range test so that rows past the end of the shorter
            // list lose the players shown at the last scroll position. With lists of 12 and 8,
            // entry 8 fills one half and leaves the other blank.
            for (int c = 0; c < width; c++) FE_GridSetCellText(grid, 1 + r, base + c, "");
            if (entry < 0 || entry >= counts[side]) continue;
            const int slot = listed[side][entry];
            FE_GridSetCellText(grid, 1 + r, base, nameOf(side, slot));
            if (pitching) {
                char innings[16];
                FEBOX_InningsText(stat(side, slot, STATS_OUTS, PITCHSPLIT), innings, sizeof innings);
                FE_GridSetCellText(grid, 1 + r, base + 1, innings);
                // The -1 marks the column whose figure is earned runs, which comes from
                // PITCHSPLIT; the other four are read from OPPSPLIT.
                const int ids[5] = {STATS_HITS, -1, STATS_WALKS, STATS_STRIKEOUTS, STATS_HOMERUNS};
                for (int k = 0; k < 5; k++)
                    setCell(grid, 1 + r, base + 2 + k,
                            ids[k] < 0 ? stat(side, slot, STATS_EARNEDRUNS, PITCHSPLIT)
                                       : stat(side, slot, ids[k], OPPSPLIT));
            } else {
                const int ids[5] = {STATS_ATBATS, STATS_RUNS, STATS_HITS, STATS_RBI, STATS_HOMERUNS};
                for (int k = 0; k < 5; k++) setCell(grid, 1 + r, base + 1 + k, stat(side, slot, ids[k]));
            }
        }
    }
    grid->redrawMark = 1;
}

namespace {

// ---- the batting and pitching pages ----

struct Page {
    bool pitching = false;
    uint8_t listed[2][25] = {};
    int counts[2] = {};
    // The first entry now on screen, or -1 before anything is drawn.
    int shown = -1;
};
// Kept at file level because onScroll receives only the scroll bar and must find the lists here.
// Both pages share it, so runPage resets it on entry.
Page page;

void fillPage(int first) {
    FEBOX_FillPage(FE_FindNode(FE_root, "STATS"), page.pitching, page.listed, page.counts, first);
    page.shown = first;
}

// A change that leaves the bar at the shown position gets the cancel sound and no redraw.
void onScroll(FELAYOUTSTRUCT *bar) {
    if (bar->value == page.shown) {
        FE_PlaySound(FE_SND_CANCEL);
        return;
    }
    fillPage(bar->value);
    FE_PlaySound(1005);
}

void showTeams(const char *logo, const char *name, int side) {
    FE_SelectFrameByName(logo, teamOf(side));
    FE_SelectFrameByName(name, teamOf(side));
}

// Pairs a button's node name with the screen it leads to; the null name ends the table.
const FE_FlowEntry pageFlow[] = {{"SETUP", 2}, {nullptr, 0}};

// Runs either page from opening to unloading, with pitching choosing the layout, columns, headings
// and list. If the screen cannot be opened it returns before touching the page state.
int runPage(bool pitching) {
    if (!FE_OpenScreen(pitching ? "zboxptch" : "zboxbat", pitching ? "boxpitch.fel" : "boxbat.fel"))
        return 0;
    page = Page{};
    page.pitching = pitching;
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "STATS");
    // Each half is 289 wide in both tables, 139 + 5 * 30 for batters and 121 + 33 + 5 * 27 for
    // pitchers, so a changed column should be balanced within its half.
    static constexpr int batWidths[12] = {139, 30, 30, 30, 30, 30, 139, 30, 30, 30, 30, 30};
    static constexpr int pitchWidths[14] = {121, 33, 27, 27, 27, 27, 27, 121, 33, 27, 27, 27, 27, 27};
    const int width = pitching ? 7 : 6;
    if (pitching)
        setWidths(grid, pitchWidths, 14);
    else
        setWidths(grid, batWidths, 12);
    setWidths(FE_FindNode(FE_root, "LINESCORES"), lineWidths, 13);
    FE_SetUpDataGrids();
    if (grid) {
        FE_GridClearAllText(grid);
        static const char *const batHeads[5] = {"AB", "R", "H", "RBI", "HR"};
        static const char *const pitchHeads[6] = {"IP", "H", "R", "BB", "SO", "HR"};
        // Both halves get the same headings; their first column holds the names and has none.
        for (int base : {0, width})
            for (int c = 1; c < width; c++) {
                FE_GridSetCellText(grid, 0, base + c, pitching ? pitchHeads[c - 1] : batHeads[c - 1]);
                FE_GridSetColumnJustify(grid, base + c, 1);
            }
        FE_GridSetColumnJustify(grid, 0, 0);
        FE_GridSetColumnJustify(grid, width, 0);
        FE_GridSetAllTextColours(grid, WHITE, BLACK);
    }
    FEBOX_FillLineScore(FE_FindNode(FE_root, "LINESCORES"));
    // Both lists must be complete before the scroll bar is set up and fillPage draws from them.
    for (int side = 0; side < 2; side++) {
        uint8_t order[25];
        const int n = FEBOX_RosterOrder(order, side);
        page.counts[side] = pitching ? FEBOX_ListedPitchers(order, n, side, page.listed[side])
                                     : FEBOX_ListedBatters(order, n, side, page.listed[side]);
    }
    const int most = std::max(page.counts[0], page.counts[1]);
    if (most > FEBOX_ROWS) {
        FE_SetScrollBar("VERTSB3", most - 7, 0);
        if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB3")) bar->onChange = onScroll;
    } else {
        FE_HideNodeByName(FE_root, "VERTSB3");
    }
    fillPage(0);
    showTeams("LOGOLEFT", "TEAMNAMELEFT", 1);
    showTeams("LOGORIGHT", "TEAMNAMERIGHT", 0);
    setNumber("SCORETEXTLEFT", GAME_score[4]);
    setNumber("SCORETEXTRIGHT", GAME_score[0]);
    FE_ShowModeTitle("MODE");
    // The bar takes the focus only when there is something to scroll; otherwise it has been hidden
    // above.
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB3"); bar && most > FEBOX_ROWS)
        FE_focus = bar;
    FE_MarkAllDirty();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_CODE_LEFTMODE) break;
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            // These pages go back to the return screen, whereas the summary's FORWARD moves on
            // through the flow.
            FE_GotoReturnScreen();
            break;
        }
        if (FE_CheckFlowTable(pageFlow)) break;
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

const FE_FlowEntry summaryFlow[] = {
    {"SETUP", 2}, {"BATTINGBUT", 62}, {"PITCHINGBUT", 63}, {nullptr, 0}};

// Shows the chosen player's line, with headings in row 0 and values in row 1. Position 1 selects
// the six pitching columns, anything else the five batting ones; clearing first leaves the
// remaining columns empty.
void fillCard(int side, int slot, int position) {
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "PLAYSTAT");
    if (!grid) return;
    FE_GridClearAllText(grid);
    if (position == 1) {
        static const char *const heads[6] = {"IP", "H", "R", "BB", "SO", "HR"};
        for (int c = 0; c < 6; c++) FE_GridSetCellText(grid, 0, c, heads[c]);
        char innings[16];
        FEBOX_InningsText(stat(side, slot, STATS_OUTS, PITCHSPLIT), innings, sizeof innings);
        FE_GridSetCellText(grid, 1, 0, innings);
        setCell(grid, 1, 1, stat(side, slot, STATS_HITS, OPPSPLIT));
        setCell(grid, 1, 2, stat(side, slot, STATS_EARNEDRUNS, PITCHSPLIT));
        setCell(grid, 1, 3, stat(side, slot, STATS_WALKS, OPPSPLIT));
        setCell(grid, 1, 4, stat(side, slot, STATS_STRIKEOUTS, OPPSPLIT));
        setCell(grid, 1, 5, stat(side, slot, STATS_HOMERUNS, OPPSPLIT));
    } else {
        static const char *const heads[5] = {"AB", "R", "H", "RBI", "HR"};
        const int ids[5] = {STATS_ATBATS, STATS_RUNS, STATS_HITS, STATS_RBI, STATS_HOMERUNS};
        for (int c = 0; c < 5; c++) {
            FE_GridSetCellText(grid, 0, c, heads[c]);
            setCell(grid, 1, c, stat(side, slot, ids[c]));
        }
    }
    FE_GridSetAllJustify(grid, 1);
    FE_GridSetAllTextColours(grid, WHITE, BLACK);
    grid->redrawMark = 1;
}

void fillPlayer(int side, int slot, int position) {
    setText("RIGHTNAME", nameOf(side, slot));
    const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(side, slot);
    char height[16], weight[16], hand[16], line[64];
    int32_t value = 0;
    FESTATS_FormatStat(height, 63, nullptr, nullptr, r, &value, 0);
    FESTATS_FormatStat(weight, 62, nullptr, nullptr, r, &value, 0);
    FESTATS_FormatStat(hand, position == 1 ? 67 : 66, nullptr, nullptr, r, &value, 0);
    // An empty hand text is replaced by a space, because a zero character printed with %c would
    // end the line early.
    std::snprintf(line, sizeof line, position == 1 ? "H:%s W:%s Throws: %c" : "H:%s W:%s Bats: %c",
                  height, weight, hand[0] ? hand[0] : ' ');
    setText("TEXT4", line);
}

} // namespace

int FEBOX_BattingScreen(int) { return runPage(false); }
int FEBOX_PitchingScreen(int) { return runPage(true); }

int FEBOX_SummaryScreen(int) {
    if (!FE_OpenScreen("zboxplyr", "boxplayr.fel")) return 0;
    static constexpr int cardWidths[8] = {45, 46, 45, 46, 45, 46, 45, 46};
    setWidths(FE_FindNode(FE_root, "PLAYSTAT"), cardWidths, 8);
    setWidths(FE_FindNode(FE_root, "LINESCORES"), lineWidths, 13);
    FE_SetUpDataGrids();
    int side = 1, slot = 0, position = 0;
    // The card, logo, name and photograph below all depend on this choice, so it comes first.
    FEBOX_PlayerOfTheGame(&side, &slot, &position);
    fillCard(side, slot, position);
    FEBOX_FillLineScore(FE_FindNode(FE_root, "LINESCORES"));
    // The logo and the name beside it belong to the chosen player's club, which may be either
    // side, while TEAMNAME1 and TEAMNAME2 are fixed to sides 1 and 0.
    FE_SelectFrameByName("LOGOLEFT", teamOf(side));
    FE_SelectFrameByName("TEAMNAMELEFT", teamOf(side));
    FE_SelectFrameByName("TEAMNAME1", teamOf(1));
    FE_SelectFrameByName("TEAMNAME2", teamOf(0));
    setNumber("SCORETEXTLEFT", GAME_score[4]);
    setNumber("SCORETEXTRIGHT", GAME_score[0]);
    FE_ShowModeTitle("MODE");
    fillPlayer(side, slot, position);
    // The game's roster slots are the club's, so the photograph is found by club and slot.
    void *photo = nullptr;
    // Stays null unless a photograph is loaded. The slot is held through the whole input loop
    // because the screen shows the picture from it.
    const void *picture = nullptr;
    FE_LoadPictureSlot(&photo, &picture, teamOf(side), slot, 0, 1);
    FE_ShowPhotograph("RIGHTPHOTO", photo ? picture : nullptr);
    FE_MarkAllDirty();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_CODE_LEFTMODE) break;
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            // The flow's next screen; at the end of the flow (after an exhibition game) the
            // main menu with the modes cleared. A next screen not built yet also leads to
            // the main menu, the modes kept.
            if (!FE_NextScreenInFlow()) {
                // A set leave flag marks the end of the flow. It is cleared, flow list 1 is
                // selected and both modes are zeroed before going to the main menu; when it is not
                // set, only the jump to screen 2 happens.
                if (FE_screenLoop.leave) {
                    FE_screenLoop.leave = 0;
                    FE_SetFlow(1, 0);
                    FE_settings.byte(FE_LEAGUEMODE) = 0;
                    FE_settings.byte(FE_GAMEMODE) = 0;
                }
                FE_GotoScreen(2);
            }
            break;
        }
        if (FE_CheckFlowTable(summaryFlow)) break;
        FE_Frame();
    }
    FE_EndScreen();
    // Every way out of the loop is a break that reaches this point, so the photograph is released
    // once, after the screen has ended. A new exit must not return directly from the loop.
    FE_FreePictureSlots(&photo, 1);
    FE_UnloadLayout();
    return 0;
}
