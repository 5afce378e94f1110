// The manager overlay's data panels: grids bound at load, filled from the game on every
// refresh, the roster click rules, the moves they make (shared with the peer's messages),
// the pitch chart and the hitting chart.
#include "emanagerpanels.h"

#include "emanagerfield.h"
#include "emanagerctl.h"

#include "strategy.h"

#include "atbat.h"
#include "bullpen.h"
#include "eventlog.h"
#include "fe.h"
#include "fedraw.h"
#include "fegrid.h"
#include "fescreen.h"
#include "fewidget.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "gamestate.h"
#include "palette.h"
#include "playerdb.h"
#include "r3dtext.h"
#include "runner.h"
#include "stats.h"
#include "statslive.h"
#include "submenu.h"
#include "text.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

// Fills and draws the manager overlay's grids and charts, and carries out the moves that clicks on
// them ask for. Binding finds the grids by name and hooks their callbacks. A refresh sets the
// columns of the current pages, which wipes the grids' texts, and only then fills them from the
// game. The fill leaves a roster slot on each player's row; a click reads it back, may become a
// move, and ends in another refresh. Pages, selections and scroll positions sit in the shared
// overlay state, so columns, fills and clicks agree on what is showing.
EMANAGER_Grid EMANAGER_grids[EMANAGER_GRIDS] = {};
EMANAGER_PanelJournal EMANAGER_panelJournal = {};

namespace P = emanager_panels;

namespace {

EMANAGER_State &S = EMANAGER_state;

// The bullpen pages keep their picked candidate and the mound's selection in the defence
// panel's spare words, the defence page its selected man in the third: a slot is kept as
// slot + 1, so the zero fill of a new record means none.
int32_t &candidateWord() { return S.defenceSpare[0]; }
int32_t &moundWord() { return S.defenceSpare[1]; }
int32_t &defenceSelectionWord() { return S.defenceSpare[2]; }

constexpr uint32_t YELLOW = 0xFFFFFF00u, RED = 0xFFC00000u, LIGHTGREY = 0xFFDCDCDCu;
// Also a marker: drawgrid finds the cells it must draw itself by comparing their text colour with
// this value, so it has to differ from every ordinary cell colour.
constexpr uint32_t DARKTEXT = 0xFF102050u;
// Positions run from 0 to 8 for the fielders, and 9 is the designated hitter. The pitcher's 1 is
// also what attribute 9 holds for a man who is a pitcher by trade.
constexpr int PITCHER = 1, DH = 9;

int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }
bool dhgame() { return FE_settings.byte(FE_DHRULE) == 1; }
bool validslot(int slot) { return slot >= 0 && slot < GAME_ROSTERSLOTS; }
int rostercount(int side) {
    // The stored count is capped at the size of the roster arrays, so a loop over a side's slots
    // stays inside them whatever the game state holds.
    return std::min<int>(GAME_state[STATS_GS_ROSTERCOUNT + (side & 1)], GAME_ROSTERSLOTS);
}
// Null for a slot outside the roster, which attr turns into 0, so a lookup for nobody gives a
// plain zero instead of reading past the array.
const PLAYERDB_PlayerRatings *ratings(int side, int slot) {
    return validslot(slot) ? &GAME_block.gamePlayers[size_t(side & 1)][size_t(slot)] : nullptr;
}
int attr(int side, int slot, int id) {
    const PLAYERDB_PlayerRatings *r = ratings(side, slot);
    return r ? PLAYERDB_GetAttribute(r, id) : 0;
}
// Goes by the man's rated position, not by where he stands now: a pitcher sitting in the bullpen
// counts, a fielder put on the mound does not.
bool ispitcher(int side, int slot) { return validslot(slot) && attr(side, slot, 9) == PITCHER; }
bool appeared(int side, int slot) { return STATS_HasAppeared(side, slot) != 0; }
// The actors lie ten to a side, so side 1's position 3 is actor 13.
GAME_Actor &actorat(int side, int position) { return GAME_block.actors[10 * (side & 1) + position]; }
int slotat(int side, int position) { return int(actorat(side, position).teamBits & GAME_TB_SLOT); }
int seasonperiod() { return FE_settings.byte(FE_GAMEMODE) == 2 ? STATS_PLAYOFFS : STATS_SEASON; }
int stat(int side, int slot, int period, int id, uint32_t split = 0) {
    return STATS_GetPlayerStat(side, slot, period, id, split);
}

FELAYOUTSTRUCT *grid(int id) { return EMANAGER_GridNode(id); }
FE_DataGridBlock *block(FELAYOUTSTRUCT *g) { return g && g->kind == FE_DATAGRID ? g->grid : nullptr; }

// A grid's font slot (header or body font of the layout).
int fontslot(int32_t font) { return font < 0 ? -1 : int(font & ~0x4000); }

// The font the names are fitted in: the body font of the grid being filled.
const FE_FontSlot *measuredfont = nullptr;

// Width of a text in `measuredfont`, summed from the font's glyph advances (0 without a
// font: nothing is shortened). Read from the font's bytes, so the text drawer's state stays
// as the page's drawing left it.
int textwidth(const char *text) {
    const FE_FontSlot *f = measuredfont;
    if (!f || !f->data || f->size < int32_t(sizeof(FONTHEADER))) return 0;
    const auto *bytes = static_cast<const uint8_t *>(f->data);
    FONTHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    // The glyph table must end inside the font's data before any of it is read. The sum is made in
    // 64 bits so that a huge offset or count cannot wrap round and pass. A font that fails
    // measures 0, and the name is left at full length.
    if (h.glyphs > uint32_t(f->size) ||
        uint64_t(h.glyphs) + uint64_t(h.count) * sizeof(FONTGLYPH) > uint64_t(f->size))
        return 0;
    int w = 0;
    // Each character is looked up by its code in the glyph table, and one the font lacks adds no
    // width.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
        for (int i = 0; i < h.count; i++) {
            FONTGLYPH g;
            // Copied out rather than read through a cast pointer, because the table's offset in
            // the raw bytes need not be aligned for the struct.
            std::memcpy(&g, bytes + h.glyphs + size_t(i) * sizeof g, sizeof g);
            if (g.code != *c) continue;
            w += g.advance;
            break;
        }
    return w;
}

// The text drawer's colours as the page's drawing left them, held while a hook draws in
// colours of its own and then put back as they were.
struct HeldColours {
    TEXTCOLOURS kept = textcolours;
    ~HeldColours() {
        // The colours go back before the drawer is refreshed, so that the refresh works from the
        // page's values and not the hook's.
        textcolours = kept;
        refreshfontdraw();
    }
};

void put(FELAYOUTSTRUCT *g, int row, int column, const char *text) {
    FE_GridSetCellText(g, row, column, text);
}
void putf(FELAYOUTSTRUCT *g, int row, int column, const char *format, int a, int b = 0) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    put(g, row, column, text);
}

void name(FELAYOUTSTRUCT *g, int row, int column, int side, int slot, int room) {
    char full[GAME_NAMEBYTES + 1];
    // A name may fill its whole field with no terminator, so the copy has one byte more and ends
    // there.
    std::memcpy(full, GAME_block.names[side & 1][slot], GAME_NAMEBYTES);
    full[GAME_NAMEBYTES] = 0;
    char fitted[GAME_NAMEBYTES + 3];
    // The fitter measures through a plain function that is given only the text, so the font
    // reaches it by way of this variable, which must be set before the call. The eight taken off
    // the room keep the name clear of the column's edge.
    measuredfont = FE_FontSlotOf(fontslot(g->bodyFont));
    R3D_FitName(fitted, full, textwidth, room - 8, 0);
    put(g, row, column, fitted);
}

int uniform(int side, int slot) { return attr(side, slot, 6) & 0x7F; }

void fillrow(FELAYOUTSTRUCT *g, int row, uint32_t colour) {
    FE_GridSetRowFill(g, row, colour, 256);
    // Dark text on the light fills; the red keeps the grid's own.
    if (colour != RED) FE_GridSetRowTextColour(g, row, DARKTEXT, colour);
}

void average(FELAYOUTSTRUCT *g, int row, int column, int side, int slot, int period,
             uint32_t split = 0) {
    char text[16];
    STATS_FormatBattingAverage(side, slot, std::span<char>(text), period, split);
    // Ends the text even if the formatter has filled the buffer to its last byte.
    text[sizeof text - 1] = 0;
    put(g, row, column, text);
}
void onbase(FELAYOUTSTRUCT *g, int row, int column, int side, int slot, int period) {
    char text[16];
    STATS_FormatOnBase(side, slot, std::span<char>(text), period, 0);
    text[sizeof text - 1] = 0;
    put(g, row, column, text);
}
void era(FELAYOUTSTRUCT *g, int row, int column, int side, int slot) {
    char text[16];
    STATS_FormatEra(side, slot, std::span<char>(text), seasonperiod(), 0);
    text[sizeof text - 1] = 0;
    put(g, row, column, text);
}

// The rows of a page: its first row and the highest first row it may scroll to.
EMANAGER_Rows *pagerows(int page) {
    // Each panel numbers its pages in a run of its own, and the index is the page less the first
    // of its run: page 10 is defenceRows[1]. Another number gives null, which both users of this
    // take as nothing to scroll.
    if (page >= 0 && page <= 5) return &S.rosterRows[page];
    if (page >= 6 && page <= 8) return &S.opponentsRows[page - 6];
    if (page >= 9 && page <= 11) return &S.defenceRows[page - 9];
    if (page >= 12 && page <= 14) return &S.battingRows[page - 12];
    return nullptr;
}

// After a page is filled to lastrow: the scroll limit, the first row pulled back so the last
// row stays in view, the grid's first row and the scroll bar's range.
void scrollpage(FELAYOUTSTRUCT *g, int page, int lastrow, FELAYOUTSTRUCT *bar) {
    FE_DataGridBlock *b = block(g);
    EMANAGER_Rows *rows = pagerows(page);
    if (!b || !rows) return;
    // The grid is fitted from its top row first, so that the count of shown rows below is not
    // taken from an old scroll position. It is fitted again once the real first row is set.
    b->firstRow = 1;
    FE_GridFitColumns(g);
    const int shown = std::max(1, int(b->shownRows));
    // With the last row 20 and 12 rows shown, the limit is 8. Row 0 is the header, so a first of 8
    // becomes grid row 9 and rows 9 to 20 are in view. A page shorter than the view has a limit of
    // 0.
    rows->lastFirst = std::max(0, lastrow - shown);
    rows->first = std::clamp(rows->first, 0, rows->lastFirst);
    b->firstRow = uint8_t(std::min(1 + rows->first, std::max(1, int(b->rows) - 1)));
    FE_GridFitColumns(g);
    if (bar) {
        // The bar counts positions, not steps: a limit of 8 gives nine of them, 0 to 8.
        bar->count = int16_t(rows->lastFirst + 1);
        FE_SetScrollBarPos(bar, rows->first, 0);
    }
}

// ---------------------------------------------------------------------------------------
// Column sets of the pages

void setcolumns(int id, const EMANAGER_ColumnSet &set, std::span<const EMANAGER_Label> labels,
                int shade) {
    EMANAGER_SetGridColumns(grid(id), set.columns, set.count, labels.data(), int(labels.size()),
                            shade);
}
template <size_t N>
void setcolumns(int id, const EMANAGER_Column (&c)[N], std::span<const EMANAGER_Label> labels = {},
                int shade = 0) {
    setcolumns(id, P::set(c), labels, shade);
}

} // namespace

void EMANAGER_SetGridColumns(FELAYOUTSTRUCT *g, const EMANAGER_Column *columns, int count,
                             const EMANAGER_Label *labels, int labelCount, int shadeFirst) {
    FE_DataGridBlock *b = block(g);
    if (!b) return;
    // Everything the last page left is cleared first, since pages with different rows and columns
    // share one grid. It also means that cell texts have to be written after this call, not
    // before.
    FE_GridClearAllText(g);
    FE_GridResetAllFills(g);
    FE_GridResetAllTextColours(g);
    FE_GridResetOutlines(g);
    // The loop covers every column the grid has, not just those of the set. A column the set does
    // not use gets width 0, so a narrower page hides what a wider one showed.
    for (int c = 0; c < b->columns; c++) {
        const bool used = c < count;
        FE_GridSetColumnWidth(g, c, used ? columns[c].width : 0);
        FE_GridSetColumnJustify(g, c, used ? columns[c].justify : 1);
        if (!used) continue;
        FE_GridSetCellOutline(g, 0, c, columns[c].outline);
        put(g, 0, c, columns[c].header);
    }
    // A label stands in column 0 of a row of its own, and the row's fill sets it off as a heading
    // among the player rows.
    for (int i = 0; i < labelCount; i++) {
        put(g, labels[i].row, 0, labels[i].text);
        FE_GridSetCellJustify(g, labels[i].row, 0, 0);
        FE_GridSetRowFill(g, labels[i].row, g->oddRowColour, 256);
    }
    if (shadeFirst) FE_GridSetColumnFill(g, 0, g->oddRowColour, 256);
    FE_GridSetRowFill(g, 0, g->headerColour, 256);
    FE_GridFitColumns(g);
}

// ---------------------------------------------------------------------------------------
// Situation columns

EMANAGER_Situation EMANAGER_SituationColumns() {
    const int fielding = battingside() ^ 1;
    // Attribute 11 is 1 for a left-hander; any other value counts as right-handed. It is read from
    // the man now on the mound for the fielding side, so a pitching change alters the columns at
    // the next refresh.
    const bool left = attr(fielding, slotat(fielding, PITCHER), 11) == 1;
    const uint32_t handsplit = left ? 1u : 0x80000001u;
    const char *hand = left ? "AVGLHP" : "AVGRHP";
    // A runner already put out may still have his actor in the base's slot, so his out flag is
    // tested as well.
    auto on = [](int base) {
        const GAME_Actor *r = RUNNER_Slot(base);
        return r && !(r->playFlags & RUNNER_PF_OUT);
    };
    const bool r1 = on(1), r2 = on(2), r3 = on(3);
    const int outs = GAME_state[GAME_OUTS];
    const int balls = GAME_state[GAME_BALLS], strikes = GAME_state[GAME_STRIKES];
    // The first row that fits wins, so the order matters: bases loaded would also pass the tests
    // for first and third. Runners on first and third with one out give "AVG SP" and "SacFlys";
    // with two out they give "AVG S2" and "RBI". A stat of 0 tells battingrow to show the on-base
    // figure in the last column.
    if (r1 && r2 && r3) return {7, hand, "RBI", STATS_RBI};
    if (r1 && r3 && outs < 2) return {2, "AVG SP", "SacFlys", 10};
    if (r1 && r3) return {4, "AVG S2", "RBI", STATS_RBI};
    if (r1 && r2) return {0x80000005u, "AVG RO", "RBI", STATS_RBI};
    // A runner on third (with or without one on second) takes the next two rows, so the
    // table's row for second and third together never applies.
    if (r3 && outs < 2) return {handsplit, hand, "SacFs", 10};
    if (r3) return {2, "AVG SP", "RBI", STATS_RBI};
    if (r1) return {handsplit, hand, "SacBs", 9};
    if (r2) return {2, "AVG SP", "RBI", STATS_RBI};
    // Nobody is on base from here down, so the count decides: 0-0 is the first pitch, any count
    // with two strikes the strikeout row, and the rest, such as 1-1, go by the pitcher's hand.
    if (balls == 0 && strikes == 0) return {10, "AVG 1P", "OB%", 0};
    if (strikes == 2) return {11, "AVG 2K", "SO", 17};
    return {handsplit, hand, "OB%", 0};
}

// ---------------------------------------------------------------------------------------
// Who is where

int EMANAGER_PositionOf(int side, int slot) {
    if (!validslot(slot)) return -1;
    // The tenth place is looked at only in a game with the designated hitter; without one, a slot
    // left in that actor would make a bench player seem to be in the game.
    const int positions = dhgame() ? 10 : 9;
    for (int p = 0; p < positions; p++) {
        const GAME_Actor &a = actorat(side, p);
        // An actor with negative ratings stands for nobody, so his slot bits are not trusted to
        // name a man.
        if (a.ratings >= 0 && int(a.teamBits & GAME_TB_SLOT) == slot) return p;
    }
    return -1;
}

int EMANAGER_InGame(int side, int slot) { return EMANAGER_PositionOf(side, slot) >= 0 ? 1 : 0; }

// A pitcher chosen for the next half-inning while his side bats means that a pinch hitter now
// holds the pitcher's place, which is why that place is then labelled "PH".
void EMANAGER_PositionLabel(char *out, int side, int position) {
    if (position == DH) {
        std::strcpy(out, "DH");
    } else if (position == PITCHER && side == battingside() && S.pitcherChoice >= 0) {
        std::strcpy(out, "PH");
    } else {
        SUBMENU_PositionName(position, out);
    }
}

namespace {

// The columns every player row starts with: "#", "PO" by position (or by roster for a man
// out of the game) and the fitted name.
void playercells(FELAYOUTSTRUCT *g, int row, int first, int side, int slot, int nameWidth,
                 bool position = true) {
    putf(g, row, first, "%d", uniform(side, slot));
    char po[8];
    const int at = EMANAGER_PositionOf(side, slot);
    if (at >= 0)
        EMANAGER_PositionLabel(po, side, at);
    else
        SUBMENU_FormatPosition(po, side, slot);
    // A man out of the game whose roster position reads "-" is shown by his rated position,
    // attribute 9, so that the column still says what he plays.
    if (at < 0 && std::strcmp(po, "-") == 0) SUBMENU_PositionName(attr(side, slot, 9), po);
    if (position) put(g, row, first + 1, po);
    name(g, row, first + (position ? 2 : 1), side, slot, nameWidth);
}

// The batting-order number of the man at a position (1..9), 0 when he does not bat.
int orderplace(int side, int position) {
    // The order stores positions. With the designated hitter, a 1 is read as 9 both in the
    // question and in the order, so either number finds the same place: an order whose fourth
    // entry is 1 answers 4 for position 9. Without him the numbers are compared as they stand.
    const int want = position == PITCHER && dhgame() ? DH : position;
    for (int k = 0; k < 9; k++) {
        int p = GAME_block.battingOrder[side][k];
        if (dhgame() && p == PITCHER) p = DH;
        if (p == want) return k + 1;
    }
    return 0;
}

// A batting row of the roster grid and its extended twin, by the statistics mode.
void battingrow(int row, int side, int slot, int order) {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDG);
    // Only statistics mode 2 shows this game's figures; the other modes take the season's, or the
    // playoffs' in a playoff game.
    const int period = S.statsMode == 2 ? STATS_THISGAME : seasonperiod();
    if (order > 0) putf(g, row, 0, "%d", order);
    playercells(g, row, 1, side, slot, 73);
    if (S.statsMode == 2) {
        // The hits are the sum of the counters 2 to 5. Counts of 1, 0, 0 and 1 in four at-bats are
        // shown as "2-4".
        const int hits = stat(side, slot, STATS_THISGAME, 2) + stat(side, slot, STATS_THISGAME, 3) +
                         stat(side, slot, STATS_THISGAME, 4) + stat(side, slot, STATS_THISGAME, 5);
        putf(g, row, 4, "%d-%d", hits, stat(side, slot, STATS_THISGAME, STATS_ATBATS));
        char line[64] = {};
        STATS_FormatGameLine(side, slot, std::span<char>(line), int(sizeof line), 46 - 6, 1);
        line[sizeof line - 1] = 0;
        put(g, row, 5, line[0] ? line : "-");
    } else if (S.statsMode == 3) {
        const EMANAGER_Situation s = EMANAGER_SituationColumns();
        average(g, row, 4, side, slot, seasonperiod(), s.split);
        if (s.stat)
            putf(g, row, 5, "%d", stat(side, slot, seasonperiod(), s.stat));
        else
            onbase(g, row, 5, side, slot, seasonperiod());
    } else {
        average(g, row, 4, side, slot, period);
        putf(g, row, 5, "%d", stat(side, slot, period, 5));
        putf(g, row, 6, "%d", stat(side, slot, period, STATS_RBI));
    }
    if (S.extended) {
        // The twin is written at the same row number as the roster. Once mirrorextended has given
        // both grids the same first row, a man's two halves stand side by side.
        FELAYOUTSTRUCT *x = grid(EMANAGER_OFFEXTDG);
        onbase(x, row, 0, side, slot, period);
        char text[16];
        STATS_FormatSlugging(side, slot, std::span<char>(text), period, 0);
        text[sizeof text - 1] = 0;
        put(x, row, 1, text);
        static constexpr int ids[] = {21, 3, 4, 13, 12, 17, 6};
        for (int i = 0; i < 7; i++) putf(x, row, 2 + i, "%d", stat(side, slot, period, ids[i]));
    }
}

// Shades a row: yellow for the selected man, the grid's second highlight for a bench player
// who already appeared.
void markrow(FELAYOUTSTRUCT *g, int row, int side, int slot, int selected) {
    // The selection is tested first, so it stays yellow whatever else holds. Men in the game are
    // passed over by the second test, which leaves the shade to those on the bench who cannot come
    // in again, as EMANAGER_TakeMove refuses them.
    if (slot == selected)
        fillrow(g, row, YELLOW);
    else if (!EMANAGER_InGame(side, slot) && appeared(side, slot))
        FE_GridSetRowFill(g, row, g->highlightColour2 | 0xFF000000u, 256);
}

// The bench from a row: every slot not in the game and not a pitcher by position.
int benchrows(FELAYOUTSTRUCT *g, int row, int side, int selected,
              void (*fill)(int row, int side, int slot)) {
    for (int slot = 0; slot < rostercount(side); slot++) {
        if (EMANAGER_InGame(side, slot) || ispitcher(side, slot)) continue;
        // The slot kept on the row is what a click reads back later. The row number alone does not
        // name a man, because the list skips everyone in the game and the pitchers.
        FE_GridSetRowData(g, row, slot);
        fill(row, side, slot);
        markrow(g, row, side, slot, selected);
        row++;
    }
    // Answers the last row written, or the row before the start when the bench is empty: 11 for a
    // list starting at row 12.
    return row - 1;
}

// The offence page keeps the slot itself, with -1 for none, unlike the defence page's word, which
// keeps slot + 1. The bias given to lineupclick bridges the two.
int offenceselection() { return validslot(S.selection) ? S.selection : -1; }
int defenceselection() {
    const int s = defenceSelectionWord() - 1;
    return validslot(s) ? s : -1;
}
int candidate() {
    const int s = candidateWord() - 1;
    return validslot(s) ? s : -1;
}

// The positions in the order the defence pages list them: pitcher, catcher, first, second,
// third, short, left, centre, right.
constexpr int defenceorder[9] = {1, 0, 2, 3, 5, 4, 6, 7, 8};

// Page 4 and the defence page's page 10: the nine under "DEFENSE" from row 2, the bench from
// row 12. Answers the last row used.
int filldefence(FELAYOUTSTRUCT *g, int side, int selected, void (*fill)(int, int, int)) {
    // Label rows and the rows past the last man keep this -1, so a click on them finds nobody.
    // Without it they would still answer with a slot from the page shown before.
    FE_GridFillRowData(g, -1);
    for (int k = 0; k < 9; k++) {
        const int position = defenceorder[k];
        const int slot = slotat(side, position);
        const int row = 2 + k;
        FE_GridSetRowData(g, row, slot);
        fill(row, side, slot);
        markrow(g, row, side, slot, selected);
    }
    return std::max(10, benchrows(g, 12, side, selected, fill));
}

// A man on the bench has no place in the order; the 0 passed for him makes battingrow leave the
// first column blank.
void offencebatting(int row, int side, int slot) {
    const int at = EMANAGER_PositionOf(side, slot);
    battingrow(row, side, slot, at >= 0 ? orderplace(side, at) : 0);
}

// The pitchers of a side as the bullpen pages list them: row 2 the mound (or the pitcher
// chosen for the next half-inning), rows 4 and 5 the warm-up places, from row 7 the others.
struct PitcherRows {
    int mound;
    int warming[2];
};
PitcherRows pitcherrows(int side) {
    PitcherRows r{slotat(side, PITCHER), {ATBAT_bullpen[side][0], ATBAT_bullpen[side][1]}};
    if (side == battingside() && validslot(S.pitcherChoice)) r.mound = S.pitcherChoice;
    // An empty warm-up place holds 255, which is no roster slot. It becomes -1 here, so that the
    // code after this need only look at the sign.
    for (int &w : r.warming)
        if (!validslot(w)) w = -1;
    return r;
}

// Fills a pitcher grid: `cells` writes one pitcher's columns. Answers the last row used.
int fillpitchers(FELAYOUTSTRUCT *g, int side, bool own, void (*cells)(FELAYOUTSTRUCT *, int, int, int)) {
    FE_GridFillRowData(g, -1);
    const PitcherRows r = pitcherrows(side);
    FE_GridSetRowData(g, 2, r.mound);
    cells(g, 2, side, r.mound);
    // The mound's selection and the candidate belong to the managed side's own bullpen page, so
    // the pages that show the other team are filled without them.
    if (own && moundWord()) fillrow(g, 2, YELLOW);
    for (int i = 0; i < 2; i++) {
        const int row = 4 + i;
        // The row of an empty warm-up place is left with -1, which bullpenclick takes as a free
        // place for the candidate.
        if (r.warming[i] < 0) continue;
        FE_GridSetRowData(g, row, r.warming[i]);
        cells(g, row, side, r.warming[i]);
        if (ATBAT_ArmWarmth(side, r.warming[i]) >= 7) fillrow(g, row, YELLOW);
    }
    int row = 7;
    for (int slot = 0; slot < rostercount(side); slot++) {
        // Whoever has a row above is not listed again. The man really on the mound is tested apart
        // from row 2, because row 2 shows the chosen pitcher when there is one.
        if (!ispitcher(side, slot) || slot == r.mound || slot == r.warming[0] ||
            slot == r.warming[1] || slot == slotat(side, PITCHER))
            continue;
        FE_GridSetRowData(g, row, slot);
        cells(g, row, side, slot);
        // Red comes before the candidate's yellow, since a pitcher who has already appeared can no
        // longer be brought in.
        if (appeared(side, slot))
            fillrow(g, row, RED);
        else if (own && slot == candidate())
            fillrow(g, row, YELLOW);
        row++;
    }
    return std::max(5, row - 1);
}

const char *hand(int side, int slot) { return attr(side, slot, 11) == 1 ? "L" : "R"; }

// "H", "#", "PO", "NAME", "ERA", "W", "L", "S" from column `first` (the bullpen sets).
void pitchercells(FELAYOUTSTRUCT *g, int row, int side, int slot, int handColumn, int first,
                  int nameWidth, bool number) {
    if (!validslot(slot)) return;
    if (handColumn >= 0) put(g, row, handColumn, hand(side, slot));
    int c = first;
    if (number) putf(g, row, c++, "%d", uniform(side, slot));
    char po[8];
    SUBMENU_FormatPosition(po, side, slot);
    if (std::strcmp(po, "-") == 0) SUBMENU_PositionName(PITCHER, po);
    put(g, row, c++, po);
    name(g, row, c++, side, slot, nameWidth);
    // Steps over the hand's column where it follows the name. From column 0 with a number, the
    // cells are number 0, position 1, name 2, hand 3 and ERA 4. In the bullpen set the hand is in
    // column 0, so nothing is skipped there.
    if (c == handColumn) c++;
    era(g, row, c++, side, slot);
    for (int id : {47, 48, 49}) putf(g, row, c++, "%d", stat(side, slot, seasonperiod(), id));
}

void bullpencells(FELAYOUTSTRUCT *g, int row, int side, int slot) {
    pitchercells(g, row, side, slot, 0, 1, 73, true);
}
void opppitchercells(FELAYOUTSTRUCT *g, int row, int side, int slot) {
    pitchercells(g, row, side, slot, 3, 0, 73, true);
}
void defbullpencells(FELAYOUTSTRUCT *g, int row, int side, int slot) {
    pitchercells(g, row, side, slot, 2, 0, 73, false);
}
void sidepitchercells(FELAYOUTSTRUCT *g, int row, int side, int slot) {
    pitchercells(g, row, side, slot, 3, 0, 93, true);
}

// ---------------------------------------------------------------------------------------
// The offence page

// The extended grid beside the roster shows the roster's rows: its first row and the
// slots its rows stand for (its clicks are the roster's).
void mirrorextended() {
    FE_DataGridBlock *r = block(grid(EMANAGER_OFFDG)), *x = block(grid(EMANAGER_OFFEXTDG));
    if (!r || !x) return;
    // The twin may have fewer rows than the roster, so the first row is held inside its own range.
    x->firstRow = std::min<uint8_t>(r->firstRow, uint8_t(std::max(1, x->rows - 1)));
    // The twin has the roster's click handler, which reads the row data of the grid that was
    // clicked. It therefore needs the same slots on the same rows.
    std::copy(std::begin(r->rowData), std::end(r->rowData), std::begin(x->rowData));
    FE_GridFitColumns(grid(EMANAGER_OFFEXTDG));
}

FELAYOUTSTRUCT *rosterbar() {
    FELAYOUTSTRUCT *big = EMANAGER_Node(EMANAGER_WIDGET("OFFSB"));
    FELAYOUTSTRUCT *small = EMANAGER_Node(EMANAGER_WIDGET("OFFSBSMALL"));
    // The small bar is taken when it is there and its value is not negative; otherwise the big one
    // is used. Scrolling copes with no bar at all.
    return small && small->value >= 0 ? small : big;
}

void fillroster() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDG);
    const int side = battingside();
    int last = 0;
    switch (S.rosterPage) {
        // Returns at once because the batting order does its own scrolling and mirroring; going on
        // would scroll the page again with a last row of 0.
        case 0: EMANAGER_FillBattingOrder(); return;
        case 4: last = filldefence(g, side, offenceselection(), offencebatting); break;
        case 5: last = fillpitchers(g, side, true, bullpencells); break;
        default: return;
    }
    scrollpage(g, S.rosterPage, last, rosterbar());
    mirrorextended();
}

void oppdefencecells(int row, int side, int slot) {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDEFDG);
    playercells(g, row, 0, side, slot, 73);
    putf(g, row, 3, "%d", attr(side, slot, 22));
    putf(g, row, 4, "%d", attr(side, slot, 19));
    char text[16];
    STATS_FormatFieldingPct(side, slot, std::span<char>(text), seasonperiod(), 0);
    text[sizeof text - 1] = 0;
    put(g, row, 5, text);
    average(g, row, 6, side, slot, seasonperiod());
}

// The three who lead off a side's next turn at bat.
bool dueup(int side, int slot) {
    for (int k = 0; k < 3; k++) {
        const GAME_Actor *a = GAME_ActorAt(GAME_BattingOrderActor(side, k));
        if (a && int(a->teamBits & GAME_TB_SLOT) == slot) return true;
    }
    return false;
}

// A page of the other side's grid, scrolled to its last row: its lineup (the pitcher's place
// the DH's in a DH game, the men due up shaded), its bench or its pitchers, the pages
// numbered from `lineupPage`. False when the page is none of the three.
bool fillsidepage(FELAYOUTSTRUCT *g, int side, int page, int lineupPage, FELAYOUTSTRUCT *bar,
                  void (*lineup)(int row, int side, int slot),
                  void (*bench)(int row, int side, int slot),
                  void (*pitchers)(FELAYOUTSTRUCT *, int, int, int)) {
    int last;
    if (page == lineupPage) {
        for (int p = 0; p < 9; p++) {
            // With the designated hitter, row 2, where the pitcher would stand, shows the hitter
            // instead. The page lists the men who bat, and the pitcher has the pitchers' page.
            const int position = p == PITCHER && dhgame() ? DH : p;
            const int slot = slotat(side, position);
            FE_GridSetRowData(g, 1 + p, slot);
            lineup(1 + p, side, slot);
            if (dueup(side, slot)) fillrow(g, 1 + p, LIGHTGREY);
        }
        last = 9;
    } else if (page == lineupPage + 1) {
        // This page has no labels, so the list starts right under the header. An empty bench
        // answers 0, which is raised to 1. The -1 passed as the selection matches no slot, so
        // nobody is shaded yellow.
        last = std::max(1, benchrows(g, 1, side, -1, bench));
    } else if (page == lineupPage + 2) {
        last = fillpitchers(g, side, false, pitchers);
    } else {
        return false;
    }
    scrollpage(g, page, last, bar);
    return true;
}

void fillopponents() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDEFDG);
    FE_GridFillRowData(g, -1);
    fillsidepage(g, battingside() ^ 1, S.opponentsPage, 6,
                 EMANAGER_Node(EMANAGER_WIDGET("OFFDEFSB")), oppdefencecells, oppdefencecells,
                 opppitchercells);
}

// The mound grids: "#", ["PO",] name, ERA, strikes and balls thrown and strikeouts this game.
void fillmound(int id, int side, bool position) {
    FELAYOUTSTRUCT *g = grid(id);
    const int slot = slotat(side, PITCHER);
    // The slot indexes the name table directly further on, so a mound with no valid man leaves the
    // row blank.
    if (!validslot(slot)) return;
    int c = 0;
    putf(g, 1, c++, "%d", uniform(side, slot));
    if (position) put(g, 1, c++, "P");
    name(g, 1, c++, side, slot, 73);
    era(g, 1, c++, side, slot);
    for (int id2 : {62, 61, 17}) putf(g, 1, c++, "%d", stat(side, slot, STATS_THISGAME, id2));
}

void fillrunners() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFBASERUNDG);
    static constexpr const char *bases[4] = {"HOME", "1ST", "2ND", "3RD"};
    for (int b = 0; b < 4; b++) {
        const GAME_Actor *a = b == 0 ? GAME_ActorAt(GAME_block.batter) : RUNNER_Slot(b);
        // The batter goes in the first of the four rows and the runners below him by base. A base
        // with no runner, or with one already out, keeps an empty row and does not pull the others
        // up.
        if (!a || (b > 0 && (a->playFlags & RUNNER_PF_OUT))) continue;
        const int side = (a->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(a->teamBits & GAME_TB_SLOT);
        if (!validslot(slot)) continue;
        const int row = 2 + b;
        put(g, row, 0, bases[b]);
        name(g, row, 1, side, slot, 73);
        putf(g, row, 2, "%d", attr(side, slot, 22));
        const int stolen = stat(side, slot, seasonperiod(), 13);
        const int tries = stolen + stat(side, slot, seasonperiod(), 18);
        putf(g, row, 3, "%d", stolen);
        putf(g, row, 4, "%d", tries);
        // The percentage is cut, not rounded: 7 steals in 9 tries show "77%". With no tries there
        // is nothing to divide by, so a dash is shown.
        if (tries)
            putf(g, row, 5, "%d%%", 100 * stolen / tries);
        else
            put(g, row, 5, "-");
    }
    FELAYOUTSTRUCT *c = grid(EMANAGER_OFFCATCHERDG);
    // The catcher is position 0 of the side in the field, the man these runners would be stealing
    // against.
    const int side = battingside() ^ 1, slot = slotat(side, 0);
    if (!validslot(slot)) return;
    putf(c, 1, 0, "%d", uniform(side, slot));
    name(c, 1, 1, side, slot, 119);
    putf(c, 1, 2, "%d", attr(side, slot, 19));
    putf(c, 1, 3, "%d-%d", stat(side, slot, seasonperiod(), 30), stat(side, slot, seasonperiod(), 31));
    putf(c, 1, 4, "%d%%", stat(side, slot, seasonperiod(), 46));
}

void filloutfieldarms() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDEFOFDG);
    const int side = battingside() ^ 1;
    // Left, centre and right are positions 6 to 8, and each fills two neighbouring columns of the
    // one row: right field goes in columns 4 and 5.
    for (int k = 0; k < 3; k++) {
        const int slot = slotat(side, 6 + k);
        putf(g, 1, 2 * k, "%d", attr(side, slot, 19));
        putf(g, 1, 2 * k + 1, "%d", attr(side, slot, 22));
    }
}

void fillpitchlist(int listId, int lastId) {
    FELAYOUTSTRUCT *g = grid(listId);
    // The count comes from the shared state, so it is held to the nine pitches the chart can show
    // before it is used as an index.
    const int count = std::clamp(S.chartCount, 0, 9);
    for (int i = 0; i < count; i++) {
        const EMANAGER_ChartPitch &p = S.chart[i];
        put(g, 1 + i, 0, EMANAGER_PitchLabel(p.kind));
        putf(g, 1 + i, 1, "%d", p.speed);
        put(g, 1 + i, 2, EMANAGER_ResultLetter(p.result));
    }
    // The defence page has no grid for the last pitch and passes -1.
    if (lastId < 0) return;
    FELAYOUTSTRUCT *l = grid(lastId);
    // A negative kind means that no pitch has been noted yet, and both cells show a dash instead
    // of a label and a speed of 0.
    if (S.lastKind < 0) {
        put(l, 1, 0, "-");
        put(l, 1, 1, "-");
    } else {
        put(l, 1, 0, EMANAGER_PitchLabel(S.lastKind));
        putf(l, 1, 1, "%d", S.lastSpeed);
    }
}

// ---------------------------------------------------------------------------------------
// The defence page

void defencelineupcells(int row, int side, int slot) {
    FELAYOUTSTRUCT *g = grid(EMANAGER_DEFDG);
    const int at = EMANAGER_PositionOf(side, slot);
    if (at >= 0)
        if (const int order = orderplace(side, at)) putf(g, row, 0, "%d", order);
    playercells(g, row, 1, side, slot, 73);
    average(g, row, 4, side, slot, seasonperiod());
    putf(g, row, 5, "%d", stat(side, slot, seasonperiod(), 5));
}

// The lineup's columns and the runs batted in.
void defencebattingcells(int row, int side, int slot) {
    defencelineupcells(row, side, slot);
    putf(grid(EMANAGER_DEFDG), row, 6, "%d", stat(side, slot, seasonperiod(), STATS_RBI));
}

void filldefenceroster() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_DEFDG);
    const int side = battingside() ^ 1;
    int last = 0;
    if (S.defenceRosterPage == 9) {
        // This page clears the old slots itself; on pages 10 and 11 filldefence and fillpitchers
        // do it.
        FE_GridFillRowData(g, -1);
        for (int p = 0; p < 9; p++) {
            const int position = p == PITCHER && dhgame() ? DH : p;
            const int slot = slotat(side, position);
            FE_GridSetRowData(g, 1 + p, slot);
            defencelineupcells(1 + p, side, slot);
            markrow(g, 1 + p, side, slot, defenceselection());
        }
        last = std::max(9, benchrows(g, 11, side, defenceselection(), defencelineupcells));
    } else if (S.defenceRosterPage == 10) {
        last = filldefence(g, side, defenceselection(), defencebattingcells);
    } else if (S.defenceRosterPage == 11) {
        last = fillpitchers(g, side, true, defbullpencells);
    } else {
        return;
    }
    scrollpage(g, S.defenceRosterPage, last, EMANAGER_Node(EMANAGER_WIDGET("DEFSB")));
}

// The batting side's lineup columns from "BS" (or from "#" for the current batter).
void sidelineupcells(FELAYOUTSTRUCT *g, int row, int first, int side, int slot) {
    // With first at 1, column 0 is left for the place in the order and the hits land in column 4.
    // The current batter's grid passes 0: it has no order column, and everything moves one to the
    // left.
    if (first > 0) {
        const int at = EMANAGER_PositionOf(side, slot);
        if (at >= 0)
            if (const int order = orderplace(side, at)) putf(g, row, 0, "%d", order);
    }
    playercells(g, row, first, side, slot, 73);
    const int hits = stat(side, slot, STATS_THISGAME, 2) + stat(side, slot, STATS_THISGAME, 3) +
                     stat(side, slot, STATS_THISGAME, 4) + stat(side, slot, STATS_THISGAME, 5);
    putf(g, row, first + 3, "%d-%d", hits, stat(side, slot, STATS_THISGAME, STATS_ATBATS));
    average(g, row, first + 4, side, slot, seasonperiod());
    putf(g, row, first + 5, "%d", stat(side, slot, seasonperiod(), 5));
    putf(g, row, first + 6, "%d", stat(side, slot, seasonperiod(), STATS_RBI));
}

void sidebenchcells(int row, int side, int slot) {
    FELAYOUTSTRUCT *g = grid(EMANAGER_DEFOFFDG);
    playercells(g, row, 0, side, slot, 87);
    putf(g, row, 3, "%d", attr(side, slot, 22));
    average(g, row, 4, side, slot, seasonperiod());
    putf(g, row, 5, "%d", stat(side, slot, seasonperiod(), 5));
    putf(g, row, 6, "%d", stat(side, slot, seasonperiod(), STATS_RBI));
}

void fillbattingside() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_DEFOFFDG);
    const int side = battingside();
    FE_GridFillRowData(g, -1);
    // The shared page filler calls its lineup callback with no grid, while these cells are written
    // for two grids, so the lambda supplies the grid and the starting column.
    const auto lineup = [](int row, int side, int slot) {
        sidelineupcells(grid(EMANAGER_DEFOFFDG), row, 1, side, slot);
    };
    if (!fillsidepage(g, side, S.battingPage, 12, EMANAGER_Node(EMANAGER_WIDGET("DEFOFFSB")),
                      lineup, sidebenchcells, sidepitchercells))
        return;
    if (const GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) {
        const int slot = int(b->teamBits & GAME_TB_SLOT);
        if (validslot(slot)) sidelineupcells(grid(EMANAGER_DEFOFFCBDG), 1, 0, side, slot);
    }
}

} // namespace

void EMANAGER_FillBattingOrder() {
    FELAYOUTSTRUCT *g = grid(EMANAGER_OFFDG);
    if (!g) return;
    const int side = battingside();
    FE_GridFillRowData(g, -1);
    // The list starts with the man due up, not the leadoff man, and the stored index is turned
    // back into his place in the order. An index of 7 numbers the rows 8, 9, 1, 2 and so on.
    const int place = GAME_state[GAME_ORDERINDEX + side] % 9;
    for (int k = 0; k < 9; k++) {
        // The first three go to rows 2, 4 and 6, with a row free between them, and the other six
        // to rows 7 to 12. The bench then starts at row 14.
        const int row = k < 3 ? 2 + 2 * k : 4 + k;
        const GAME_Actor *a = GAME_ActorAt(GAME_BattingOrderActor(side, k));
        if (!a) continue;
        const int slot = int(a->teamBits & GAME_TB_SLOT);
        if (!validslot(slot)) continue;
        FE_GridSetRowData(g, row, slot);
        battingrow(row, side, slot, (place + k) % 9 + 1);
        markrow(g, row, side, slot, offenceselection());
    }
    const int last = std::max(12, benchrows(g, 14, side, offenceselection(), [](int row, int s, int slot) {
                                  battingrow(row, s, slot, 0);
                              }));
    scrollpage(g, 0, last, rosterbar());
    mirrorextended();
}

// ---------------------------------------------------------------------------------------
// Columns and refresh

void EMANAGER_SetPanelColumns() {
    // Only the grids of the half now showing are set up, the offence page's while the managed side
    // bats and otherwise the defence page's. Each call wipes its grid, so a fill has to follow.
    if (S.managedBats) {
        const bool order = S.rosterPage == 0, defence = S.rosterPage == 4;
        const auto labels = order ? std::span<const EMANAGER_Label>(P::battingOrderLabels)
                                  : std::span<const EMANAGER_Label>(P::defenceLabels);
        if (order || defence) {
            const int shade = S.statsMode == 2 || S.statsMode == 3;
            if (S.statsMode == 2) {
                setcolumns(EMANAGER_OFFDG, P::today, labels, shade);
            } else if (S.statsMode == 3) {
                setcolumns(EMANAGER_OFFDG, P::situation, labels, shade);
                const EMANAGER_Situation s = EMANAGER_SituationColumns();
                // The situation set's last two headers depend on the bases, the outs and the
                // count, so they are written over the fixed ones. This has to come after the
                // column set, which clears every text.
                put(grid(EMANAGER_OFFDG), 0, 4, s.first);
                put(grid(EMANAGER_OFFDG), 0, 5, s.last);
            } else {
                setcolumns(EMANAGER_OFFDG, P::batting, labels);
            }
            if (S.extended)
                setcolumns(EMANAGER_OFFEXTDG, P::extended,
                           order ? std::span<const EMANAGER_Label>(P::extendedOrderLabels)
                                 : std::span<const EMANAGER_Label>(P::extendedDefenceLabels));
        } else if (S.rosterPage == 5) {
            setcolumns(EMANAGER_OFFDG, P::bullpen, P::bullpenLabels);
        }
        if (S.opponentsPage == 8)
            setcolumns(EMANAGER_OFFDEFDG, P::oppPitchers, P::bullpenLabels);
        else
            setcolumns(EMANAGER_OFFDEFDG, P::oppDefence);
        setcolumns(EMANAGER_OFFDEFMDG, P::moundOffence);
        setcolumns(EMANAGER_OFFBASERUNDG, P::runners, P::runnerLabels);
        setcolumns(EMANAGER_OFFCATCHERDG, P::catcher);
        setcolumns(EMANAGER_OFFDEFPITCHDG, P::pitchList);
        setcolumns(EMANAGER_OFFDEFLPITCHDG, P::lastPitch);
        setcolumns(EMANAGER_OFFDEFOFDG, P::outfieldArms);
        setcolumns(EMANAGER_OFFDEFALIGNDG, P::alignments);
    } else {
        if (S.defenceRosterPage == 9)
            setcolumns(EMANAGER_DEFDG, P::defenceLineup, P::lineupBenchLabels);
        else if (S.defenceRosterPage == 10)
            setcolumns(EMANAGER_DEFDG, P::batting, P::defenceLabels);
        else
            setcolumns(EMANAGER_DEFDG, P::defenceBullpen, P::bullpenLabels);
        if (S.battingPage == 12)
            setcolumns(EMANAGER_DEFOFFDG, P::sideLineup);
        else if (S.battingPage == 13)
            setcolumns(EMANAGER_DEFOFFDG, P::sideBench);
        else
            setcolumns(EMANAGER_DEFOFFDG, P::sidePitchers, P::bullpenLabels);
        setcolumns(EMANAGER_DEFOFFCBDG, P::currentBatter);
        setcolumns(EMANAGER_DEFMDG, P::moundDefence);
        setcolumns(EMANAGER_DEFPITCHDG, P::pitchList);
        setcolumns(EMANAGER_DEFALIGNDG, P::alignments);
    }
}

void EMANAGER_RefreshPanels() {
    if (!EMANAGER_root || !grid(EMANAGER_OFFDG)) return;
    EMANAGER_panelJournal.refreshes++;
    // In a link game the side at bat is not worked out again here; the flag stays as it was set
    // elsewhere.
    if (!GAME_linkGame) S.managedBats = EMANAGER_ManagedSideBats();
    // Has to come before the fills, since setting the columns clears the cells they write.
    EMANAGER_SetPanelColumns();
    if (S.managedBats) {
        fillroster();
        fillopponents();
        fillmound(EMANAGER_OFFDEFMDG, battingside() ^ 1, false);
        fillrunners();
        filloutfieldarms();
        fillpitchlist(EMANAGER_OFFDEFPITCHDG, EMANAGER_OFFDEFLPITCHDG);
    } else {
        filldefenceroster();
        fillbattingside();
        fillmound(EMANAGER_DEFMDG, battingside() ^ 1, true);
        fillpitchlist(EMANAGER_DEFPITCHDG, -1);
    }
    EMANAGER_HittingChart();
    EMANAGER_AlignmentLabels(); // the column set just cleared the alignment grids' texts
    // Both halves' grids are marked for drawing, including those not filled this time; a grid that
    // was not bound has no node to mark.
    for (const EMANAGER_Grid &g : EMANAGER_grids)
        if (g.node) FE_InvalidateNode(g.node);
}

// ---------------------------------------------------------------------------------------
// Moves

namespace {

bool side01(int v) { return v == 0 || v == 1; }

// The first occupied warm-up place of a side, -1 when nobody warms up.
int warmplace(int side) {
    // 255 marks an empty place. With both places taken the first one is answered, so that man is
    // the one who goes in after a pinch hitter.
    for (int i = 0; i < 2; i++)
        if (ATBAT_bullpen[side][i] != 255) return i;
    return -1;
}

void aftermove() {
    ATBAT_ResetPitchChoice();
    // A move can be carried out with no overlay loaded, and then there are no buttons to rebuild.
    if (EMANAGER_root) EMANAGER_BuildLookForButtons();
}

int refuse() {
    EMANAGER_panelJournal.refusedMoves++;
    return 0;
}

} // namespace

// Checks one move and carries it out, without telling the other machine; EMANAGER_MakeMove does
// that for the user's own clicks. Each case makes its own tests before it changes anything, so a
// move that fails them alters only the count of refusals.
int EMANAGER_TakeMove(int kind, int a, int b, int c) {
    switch (kind) {
        case EMANAGER_MSG_SUBSTITUTE: {
            if (!side01(a) || b < 0 || b > 9 || !validslot(c) || c >= rostercount(a)) return refuse();
            // Nobody comes back in: a man now in the game, or one who has been in it and left,
            // cannot be a substitute.
            if (EMANAGER_InGame(a, c) || appeared(a, c)) return refuse();
            int position = b;
            // A pinch hitter for the batting side's pitcher: with the designated hitter he
            // bats as the designated hitter; without, a reliever already warming takes the
            // mound at the next half-inning, and without one there is no pinch hitter.
            if (a == battingside() && position == PITCHER) {
                if (dhgame()) {
                    S.pitcherChoice = -1;
                    position = DH;
                } else {
                    const int place = warmplace(a);
                    if (place < 0) return refuse();
                    // The reliever gives up his warm-up place as he becomes the choice. If he kept
                    // it, the bullpen page would list him twice, on the mound's row and on the
                    // warm-up row.
                    S.pitcherChoice = ATBAT_bullpen[a][place];
                    ATBAT_bullpen[a][place] = 255;
                    EMANAGER_panelJournal.pinchForPitcher++;
                }
            }
            MANAGE_MovePlayerWithNotice(a, position, c);
            aftermove();
            EMANAGER_panelJournal.substitutions++;
            return 1;
        }
        case EMANAGER_MSG_WARMUP:
            if (!side01(a) || !validslot(b) || (c != 0 && c != 1) || !ispitcher(a, b)) return refuse();
            // A c of 1 starts a man warming up and 0 stops him. The call can still say no after
            // the tests above, and that counts as a refusal too.
            if (!ATBAT_SetPitcherWarmup(c, a, b)) return refuse();
            EMANAGER_panelJournal.warmups++;
            return 1;
        case EMANAGER_MSG_SWAP:
            // With positions limited to 0 to 8 and the pitcher shut out, a swap only trades two
            // other fielders. The link decoder lets 1 and 9 through, so this narrower test is the
            // one that counts.
            if (!side01(a) || b < 0 || b > 8 || c < 0 || c > 8 || b == c || b == PITCHER ||
                c == PITCHER)
                return refuse();
            MANAGE_SwapSlots(a, b, c);
            EMANAGER_panelJournal.swaps++;
            return 1;
        case EMANAGER_MSG_PITCHCHANGE:
            if (!side01(a) || b != PITCHER || !validslot(c) || !ispitcher(a, c) || appeared(a, c))
                return refuse();
            MANAGE_MovePlayerWithNotice(a, PITCHER, c);
            aftermove();
            EMANAGER_panelJournal.pitchingChanges++;
            return 1;
        case EMANAGER_MSG_NEXTPITCHER:
            if (!side01(a) || b != 0 || !validslot(c) || !ispitcher(a, c) || appeared(a, c))
                return refuse();
            // Nobody moves yet: the slot is only remembered, in place of any earlier choice, and
            // the bullpen page shows him on the mound's row while his side bats.
            S.pitcherChoice = c;
            EMANAGER_panelJournal.nextPitchers++;
            return 1;
        default: return refuse();
    }
}

int EMANAGER_MakeMove(int kind, int a, int b, int c) {
    // The move is made here first and sent only if it went through, so a refused click never
    // reaches the other machine.
    if (!EMANAGER_TakeMove(kind, a, b, c)) return 0;
    EMANAGER_SendLinkMessage(kind, a, b, c);
    // A game in a window says what the user's clicks did, for whoever follows its output.
    if (!GAME_state[GAME_HEADLESS]) {
        std::printf("[EMANAGER] move %d: side %d, %d, %d\n", kind, a, b, c);
        std::fflush(stdout);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Clicks

namespace {

// The slot of the row clicked, -2 outside the body; also the row.
int clickedslot(FELAYOUTSTRUCT *g, int *rowOut) {
    int row = -1, column = -1;
    FE_DataGridBlock *b = block(g);
    // Row 0 is the header, so it counts as a miss. The -2 is kept apart from the -1 of a body row
    // that stands for nobody, because a click on an empty warm-up row has a meaning of its own.
    if (!b || !FE_GridHitTest(g, &row, &column) || row < 1 || row >= FE_GRIDMAX) return -2;
    *rowOut = row;
    return b->rowData[row];
}

void pinchnotice() {
    FE_ShowNode(EMANAGER_Node(EMANAGER_WIDGET("PINCHGRP")));
    S.noticeTimer = EMANAGER_ShownUntil(5);
    EMANAGER_panelJournal.pinchNotices++;
}

// What a lineup page lets a click do beyond selecting: swap two men in the game, select
// another man instead, substitute a bench player, and (the batting side's) the pinch
// hitter's rule for the pitcher's place.
struct LineupRules {
    bool swap, reselect, substitute, pinch;
};

// The selection rules of the lineup pages: clicking the selected man deselects him; a man
// in the game is selected (or, by the page's rules, swapped with the selected one or
// selected instead); a bench player who has not appeared substitutes for the selected one.
void lineupclick(int side, int slot, int32_t &selection, int bias, LineupRules rules) {
    // The bias lets one routine serve both pages: 0 where the slot itself is kept, 1 where slot +
    // 1 is, so that slot 6 on the defence page is held as 7. In both, bias - 1 means nobody: -1 on
    // the one page, 0 on the other.
    const int selected = validslot(selection - bias) ? selection - bias : -1;
    if (!validslot(slot)) return;
    if (slot == selected) {
        selection = bias - 1;
        return;
    }
    const int at = EMANAGER_PositionOf(side, slot);
    // With nobody selected, only a man in the game can be picked. A click on the bench does
    // nothing yet, as there is nobody for that man to replace.
    if (selected < 0) {
        if (at >= 0) selection = slot + bias;
        return;
    }
    if (at >= 0) {
        // A swap with the pitcher or the designated hitter is refused by the move itself.
        if (rules.swap) {
            const int from = EMANAGER_PositionOf(side, selected);
            // The selection is dropped only if the swap went through; after a refusal the man
            // stays selected and another partner can be tried.
            if (from >= 0 && EMANAGER_MakeMove(EMANAGER_MSG_SWAP, side, from, at))
                selection = bias - 1;
        } else if (rules.reselect) {
            selection = slot + bias;
        }
        return;
    }
    if (!rules.substitute || appeared(side, slot)) return;
    const int position = EMANAGER_PositionOf(side, selected);
    if (position < 0) return;
    // Asks beforehand what EMANAGER_TakeMove would refuse, a pinch hitter for the pitcher with no
    // reliever warming, so that the user sees a notice and not a click that does nothing.
    if (rules.pinch && position == PITCHER && !dhgame() && warmplace(side) < 0) {
        pinchnotice();
        return;
    }
    if (EMANAGER_MakeMove(EMANAGER_MSG_SUBSTITUTE, side, position, slot)) selection = bias - 1;
}

// The bullpen rules of both pages; `defence` makes the new pitcher a substitution and lets
// no pitcher choice play a part.
void bullpenclick(int side, int row, int slot, bool defence) {
    const int cand = candidate();
    const bool mound = moundWord() != 0;
    auto clear = [] { candidateWord() = 0, moundWord() = 0; };
    // On the batting side's page a pitcher may already be chosen for the next half-inning.
    // Bringing another man in then replaces that choice and leaves the man on the mound alone.
    const bool pending = !defence && validslot(S.pitcherChoice);
    // A click on an empty warm-up place sends the candidate there, if one is picked. The picks are
    // cleared either way.
    if ((row == 4 || row == 5) && !validslot(slot)) {
        if (cand >= 0) EMANAGER_MakeMove(EMANAGER_MSG_WARMUP, side, cand, 1);
        clear();
        return;
    }
    if (row == 2) {
        // A second click on the mound takes its selection back. The candidate is dropped both
        // times, so the mound and a candidate are never picked together.
        moundWord() = mound ? 0 : 1;
        candidateWord() = 0;
        return;
    }
    if (!validslot(slot)) return;
    auto bringin = [&](int who) {
        // This side is in the field, so the substitution at position 1 does not meet the pinch
        // hitter's rule, which is for the side at bat.
        if (defence)
            EMANAGER_MakeMove(EMANAGER_MSG_SUBSTITUTE, side, PITCHER, who);
        else if (pending)
            EMANAGER_MakeMove(EMANAGER_MSG_NEXTPITCHER, side, 0, who);
        else
            EMANAGER_MakeMove(EMANAGER_MSG_PITCHCHANGE, side, PITCHER, who);
    };
    if (row == 4 || row == 5) {
        // The man in the place is stood down first. After that he goes to the mound if it was
        // selected, or the candidate is sent to warm up in his stead.
        EMANAGER_MakeMove(EMANAGER_MSG_WARMUP, side, slot, 0);
        if (mound) bringin(slot);
        if (cand >= 0) EMANAGER_MakeMove(EMANAGER_MSG_WARMUP, side, cand, 1);
        clear();
        return;
    }
    // From row 7 down are the remaining pitchers; one who has already appeared cannot be picked.
    if (row < 7 || appeared(side, slot)) return;
    // With the mound selected, a click on a listed pitcher brings him straight in, and any warm-up
    // is stopped first. Otherwise he becomes the candidate, or stops being it if he already was.
    if (mound) {
        if (ATBAT_IsWarming(side, slot)) EMANAGER_MakeMove(EMANAGER_MSG_WARMUP, side, slot, 0);
        bringin(slot);
        clear();
    } else if (!ATBAT_IsWarming(side, slot)) {
        candidateWord() = cand == slot ? 0 : slot + 1;
    }
}

void afterclick() { EMANAGER_RefreshPanels(); }

} // namespace

void EMANAGER_OffenseRosterClick(FELAYOUTSTRUCT *g) {
    int row = -1;
    const int slot = clickedslot(g, &row);
    const int side = battingside();
    if (slot != -2) {
        // The bullpen page also passes on rows with no man, because an empty warm-up place is a
        // target there. The lineup pages need a real slot.
        if (S.rosterPage == 5)
            bullpenclick(side, row, slot, false);
        else if ((S.rosterPage == 0 || S.rosterPage == 4) && slot >= 0)
            lineupclick(side, slot, S.selection, 0, {false, false, true, true});
    }
    afterclick();
}

void EMANAGER_DefenseRosterClick(FELAYOUTSTRUCT *g) {
    int row = -1;
    const int slot = clickedslot(g, &row);
    const int side = battingside() ^ 1;
    if (slot != -2) {
        // Page 10 can swap two fielders and take substitutes from the bench. Page 9 makes no
        // moves: a click there only changes who is selected.
        if (S.defenceRosterPage == 11)
            bullpenclick(side, row, slot, true);
        else if ((S.defenceRosterPage == 9 || S.defenceRosterPage == 10) && slot >= 0)
            lineupclick(side, slot, defenceSelectionWord(), 1,
                        S.defenceRosterPage == 10 ? LineupRules{true, false, true, false}
                                                  : LineupRules{false, true, false, false});
    }
    afterclick();
}

// ---------------------------------------------------------------------------------------
// The pitch chart

const char *EMANAGER_PitchLabel(int kind) {
    static constexpr const char *labels[15] = {"FAST", "MFST", "CHNG", "SINK", "KNCL",
                                               "SLDR", "CURV", "SCRB", "SPLT", "POUT",
                                               "BRBK", "BEAN", "INTW", "????", "-"};
    return kind >= 0 && kind < 15 ? labels[kind] : "????";
}

const char *EMANAGER_ResultLetter(int result) {
    // The index is the result a chart record holds: EMANAGER_NotePlayResult writes 2 for a strike,
    // 3 for a ball and 4 for a foul, or 0 when it finds none of them.
    static constexpr const char *letters[6] = {"-", "PO", "S", "B", "F", "K"};
    return result >= 0 && result < 6 ? letters[result] : "?";
}

void EMANAGER_NotePlayResult() {
    if (!S.on || GAME_state[GAME_REPLAYPLAYING] || GAME_state[GAME_REPLAYVIEWER]) return;
    // Only a pitch this batter's chart holds is marked: a ball hit before the plate, or a
    // chart reset since, has no record of its own.
    if (!S.charted || S.chartCount < 1 || S.chartCount > 9) return;
    const GAME_EventLog &log = *GAME_eventLog;
    // Walking the log moves its cursor, so the position is kept here and put back after both walks
    // for the log's other readers.
    const uint16_t cursor = log.cursor;
    int result = 0;
    // Goes back from the newest entry and stops at the last pitch's code, so only a call made
    // after that pitch can mark it. If the pitch is reached first, the result stays 0.
    for (int code = GAMELOG_Last(); code != GAMELOG_NONE; code = GAMELOG_Prev()) {
        if (code >= 0x90 && code <= 0x9F) break;
        if (code == GAMELOG_BALL || code == GAMELOG_STRIKE || code == GAMELOG_FOUL) {
            result = code == GAMELOG_BALL ? 3 : code == GAMELOG_STRIKE ? 2 : 4;
            break;
        }
    }
    int kind = -1, speed = 0;
    int extras = -1;
    // A second walk finds the pitch itself. The low four bits of its code are the kind, so 0x93 is
    // kind 3, "SINK".
    for (int code = GAMELOG_Last(&extras); code != GAMELOG_NONE; code = GAMELOG_Prev(&extras)) {
        if (code >= 0x90 && code <= 0x9F) {
            kind = code & 15;
            // The speed is the byte after the pitch's code, when the log holds it.
            speed = extras >= 0 && extras < GAME_eventLog->length ? GAME_eventLog->bytes[extras] : 0;
            break;
        }
    }
    GAME_eventLog->cursor = cursor;
    EMANAGER_ChartPitch &p = S.chart[S.chartCount - 1];
    p.result = result;
    // When the log no longer holds the pitch, the record keeps the kind and speed it had and only
    // its result is new.
    if (kind >= 0) {
        p.kind = kind;
        p.speed = speed;
        S.lastKind = kind;
        S.lastSpeed = speed;
    }
}

void EMANAGER_DrawPitchChart(FELAYOUTSTRUCT *picture) {
    FE_DrawNode(picture);
    // One hook serves the pictures of both pages, and each has a zone widget of its own to scale
    // by.
    const bool offence = picture == EMANAGER_Node(EMANAGER_WIDGET("OFFDEFPITCH"));
    const FELAYOUTSTRUCT *zone = EMANAGER_Node(offence ? EMANAGER_WIDGET("OFFDEFPITCHZONE")
                                                       : EMANAGER_WIDGET("DEFPITCHZONE"));
    if (!zone) return;
    const int x = picture->x, y = picture->y, w = picture->w, h = picture->h;
    const int count = std::clamp(S.chartCount, 0, 9);
    const HeldColours colours;
    for (int i = 0; i < count; i++) {
        const EMANAGER_ChartPitch &p = S.chart[i];
        // A record without a zone (from a damaged snapshot) has no place on the chart.
        if (p.zoneW == 0 || p.zoneH == 0) continue;
        // The pitch's distance from its zone is scaled to the zone widget and measured from the
        // picture's middle: 10 off in a zone 30 wide, drawn on a widget 60 wide, is 20 to the
        // right. A pitch far outside is held at the edge, where its number can still be read.
        const int px = std::clamp(int(int64_t{zone->w} * (p.x - p.zoneX) / p.zoneW) + w / 2 + x, x,
                                  x + w - 6);
        // Subtracted where the other axis adds, since a higher pitch belongs nearer the top and
        // the picture's rows count downwards.
        const int py = std::clamp(h / 2 + y - int(int64_t{zone->h} * (p.y - p.zoneY) / p.zoneH), y,
                                  y + h - 12);
        char text[12];
        std::snprintf(text, sizeof text, "%d", i + 1);
        // Results 1 and 3, lettered "PO" and "B", share one colour; all the others, an unmarked
        // pitch among them, take the second.
        const uint32_t colour = EMANAGER_textColours[p.result == 1 || p.result == 3 ? 3 : 4] | 0xFF000000u;
        const uint32_t back = EMANAGER_textColours[0] | 0xFF000000u;
        textcolour(argbtocolour(colour), argbtocolour(back));
        FE_DrawTextInBox(text, px, py, 8, 12, 0);
    }
}

// ---------------------------------------------------------------------------------------
// The hitting chart

EMANAGER_Shares EMANAGER_FieldShares(const int balls[9]) {
    int total = 0;
    for (int i = 0; i < 9; i++) total += balls[i];
    // The nine counts are read as a grid of three columns, so each side of the field sums every
    // third entry: 0, 3 and 6 make the left.
    const int l = balls[0] + balls[3] + balls[6], c = balls[1] + balls[4] + balls[7],
              r = balls[2] + balls[5] + balls[8];
    if (total <= 0) return {0, 0, 0};
    EMANAGER_Shares s{100 * l / total, 100 * c / total, 100 * r / total};
    // Whole-number shares can fall short of 100, and the largest field takes the rest; in a tie
    // the left comes before the right. Counts of 3, 1 and 3 give 42, 14 and 42, and the missing 2
    // make the left 44.
    const int rest = 100 - (s.left + s.centre + s.right);
    if (l >= r && l >= c)
        s.left += rest;
    else if (r >= l && r >= c)
        s.right += rest;
    else
        s.centre += rest;
    return s;
}

namespace {

void setframe(const char *nameOf, int frame) {
    if (FELAYOUTSTRUCT *n = EMANAGER_root ? FE_FindNode(EMANAGER_root, nameOf) : nullptr)
        FE_SetShapeListFrame(n, frame);
}

// Shares up to 20 take the third frame from the base, 21 to 45 the second, and 46 or more the base
// itself.
int shareframe(int base, int share) { return share < 21 ? base + 2 : share < 46 ? base + 1 : base; }

} // namespace

// The hitting chart reads these ratings from the shared state at each refresh but does not work
// them out, so this has to run again when the batter changes.
void EMANAGER_RefreshSprayZones() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b) return;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(b->teamBits & GAME_TB_SLOT);
    if (validslot(slot)) GAMELOG_BatterSprayZones(GAMELOG_PlayerByte(side, slot), S.sprayZones);
}

void EMANAGER_HittingChart() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b || !EMANAGER_root) return;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(b->teamBits & GAME_TB_SLOT);
    if (!validslot(slot)) return;
    int balls[9];
    // The nine counters 32 to 40 hold where his balls went, in the order that EMANAGER_FieldShares
    // adds up.
    for (int i = 0; i < 9; i++) balls[i] = stat(side, slot, seasonperiod(), 32 + i);
    const EMANAGER_Shares s = EMANAGER_FieldShares(balls);
    const int shares[3] = {s.left, s.centre, s.right};
    // Both pages carry a chart of the same batter, so both are written whichever one is showing.
    for (const char *prefix : {"OFF", "DEFOFF"}) {
        static constexpr const char *fields[3] = {"L", "C", "R"};
        for (int k = 0; k < 3; k++) {
            char text[16], widget[24];
            std::snprintf(text, sizeof text, "%d%%", shares[k]);
            std::snprintf(widget, sizeof widget, "%sHCHART%s", prefix, fields[k]);
            if (FELAYOUTSTRUCT *n = FE_FindNode(EMANAGER_root, widget)) {
                // The text goes into the node's own buffer because the node keeps a pointer to it,
                // and the local array is gone after this pass.
                std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
                n->text = n->textBuf;
                FE_InvalidateNode(n);
            }
        }
    }
    for (const EMANAGER_ChartList &l : EMANAGER_chartLists) {
        const std::string_view n(l.name);
        const char last = n.back();
        int frame;
        // The list's name says what it shows: a field list ends in its field's letter, and any
        // other carries its zone's letters after "ZONE".
        if (n.find("FIELD") != std::string_view::npos) {
            frame = shareframe(l.base, shares[last == 'L' ? 0 : last == 'C' ? 1 : 2]);
        } else {
            // The zones in the rating order: upper left, upper right, lower left, lower
            // right, the middle.
            const std::string_view z = n.substr(n.find("ZONE") + 4);
            const int index = z == "UL" ? 0 : z == "UR" ? 1 : z == "LL" ? 2 : z == "LR" ? 3 : 4;
            // A rating above 2 counts as 2, since each zone has three frames: 0 picks the last of
            // them, 2 the base.
            const int rating = std::min<int>(S.sprayZones[index], 2);
            frame = l.base + 2 - rating;
        }
        setframe(l.name, frame);
    }
    if (FELAYOUTSTRUCT *z = EMANAGER_Node(EMANAGER_WIDGET("ZONEGRP"))) FE_InvalidateNode(z);
}

void EMANAGER_HittingChartButton(FELAYOUTSTRUCT *) {
    S.hittingChart = S.hittingChart ? 0 : 1;
    FELAYOUTSTRUCT *g = EMANAGER_Node(EMANAGER_WIDGET("DEFOFFHCHARTGRP"));
    if (S.hittingChart)
        FE_ShowNode(g);
    else
        FE_HideNode(g);
    EMANAGER_RefreshPanels();
}

// ---------------------------------------------------------------------------------------
// Binding

namespace {

// A scroll bar moved: the first row of the page its panel shows.
void scrolled(FELAYOUTSTRUCT *bar) {
    int page = -1;
    if (bar == EMANAGER_Node(EMANAGER_WIDGET("OFFSB")) ||
        bar == EMANAGER_Node(EMANAGER_WIDGET("OFFSBSMALL")))
        page = S.rosterPage;
    else if (bar == EMANAGER_Node(EMANAGER_WIDGET("OFFDEFSB")))
        page = S.opponentsPage;
    else if (bar == EMANAGER_Node(EMANAGER_WIDGET("DEFSB")))
        page = S.defenceRosterPage;
    else if (bar == EMANAGER_Node(EMANAGER_WIDGET("DEFOFFSB")))
        page = S.battingPage;
    // The bar only stores the new first row, held to the page's limit; the refresh below moves the
    // grid. A bar that matched none of the names leaves the page at -1, which has no rows.
    if (EMANAGER_Rows *rows = pagerows(page))
        rows->first = std::clamp(int(bar->value), 0, std::max(0, rows->lastFirst));
    EMANAGER_RefreshPanels();
}

// During a game the front end switches no font: its grid drawing writes every text in the
// font the page's drawing made current. The grid's own font is made current here for the
// grid, and the page's put back after it, each with the page's text colours (a font change
// rebuilds the drawing ramp).
struct GridFont {
    const FE_FontSlot *page = nullptr;
    uint32_t foreground = textcolours.foreground, background = textcolours.background;
    explicit GridFont(const FELAYOUTSTRUCT *g) {
        const FE_FontSlot *own = FE_FontSlotOf(fontslot(g->bodyFont));
        // Nothing is switched outside a game, for a font that is not there, or when the grid's
        // font is already the current one. The page pointer stays null then, and the destructor
        // does nothing.
        if (!FE_InGame() || !own || own->data == textstate.font) return;
        // The page's font is known only by its data, so its slot is searched for. If no slot holds
        // it there would be no way back, and the grid is drawn in the page's font instead.
        for (int slot = 0; slot < FE_FONTSLOTS && !page; slot++)
            if (FE_fonts[slot].data && FE_fonts[slot].data == textstate.font) page = &FE_fonts[slot];
        if (page && select(own)) return;
        // A switch that failed must not be undone, so the pointer is cleared to keep the
        // destructor from selecting anything.
        page = nullptr;
    }
    ~GridFont() {
        if (page) select(page);
    }
    bool select(const FE_FontSlot *f) const {
        if (!setfontin(f->data, f->size)) return false;
        textcolour(foreground, background);
        return true;
    }
};

// A grid as the front end draws it, in its own font, but for the rows filled light (the
// selected man, the ready relievers, the men due up), whose texts are then drawn dark over
// their fill: a game's drawing keeps the page's one text colour for every cell.
void drawgrid(FELAYOUTSTRUCT *g) {
    FE_DataGridBlock *b = block(g);
    if (!b) return;
    const GridFont font(g);
    // The dark cells' texts are copied and blanked so that the front end draws their fill with no
    // letters on it. They go back right after its drawing, as the next one needs them again.
    std::vector<std::pair<FE_GridCell *, std::string>> held;
    for (int r = 0; r < b->rows; r++)
        for (int c = 0; c < b->columns; c++) {
            FE_GridCell *cell = b->columnRefs[c]->cells[r];
            if (cell->textColour != DARKTEXT || !cell->text[0]) continue;
            held.emplace_back(cell, cell->text);
            cell->text[0] = 0;
        }
    FE_DrawDataGrid(g);
    for (auto &[cell, text] : held) std::snprintf(cell->text, FE_CELLTEXTSIZE, "%s", text.c_str());
    if (held.empty()) return;
    const HeldColours colours;
    // The second pass has to find each cell where the front end drew it, so it follows the same
    // layout: the fixed header rows and columns, then the body from the first row and column in
    // view.
    const int hc = std::clamp(int(g->gridHeaderCols), 0, int(b->columns));
    const int hr = std::clamp(int(g->gridHeaderRows), 0, int(b->rows));
    const int rh = b->rowHeight ? b->rowHeight : 1;
    for (int i = 0; i < hr + b->shownRows; i++) {
        const int r = i < hr ? i : b->firstRow + (i - hr);
        if (r >= b->rows) break;
        for (int k = 0, at = g->x; k < hc + b->shownColumns; k++) {
            const int c = k < hc ? k : b->firstColumn + (k - hc);
            if (c >= b->columns) break;
            const int width = b->columnRefs[c]->fittedWidth;
            const FE_GridCell &cell = *b->columnRefs[c]->cells[r];
            if (cell.textColour == DARKTEXT && cell.text[0]) {
                textcolour(argbtocolour(DARKTEXT), argbtocolour(cell.textBackground | 0xFF000000u));
                // Left-aligned text starts five in from the cell's edge and right-aligned text
                // ends five short of it; centred text needs no inset.
                const int dx = cell.justify == 0 ? 5 : cell.justify == 2 ? -5 : 0;
                FE_DrawTextInBox(cell.text, at + dx, g->y + i * rh + 2, width, rh, cell.justify);
            }
            // Moves on by the fitted width for every column, including cells that were not drawn
            // here, or the later ones would land too far left.
            at += width;
        }
    }
}

void rowheights(FELAYOUTSTRUCT *g) {
    FE_DataGridBlock *b = block(g);
    if (!b) return;
    // Rows are set at nine tenths of the font's height, cut to a whole number: heights of 14 and
    // 10 give 12 and 9. The taller of the two becomes the common row height, which is never below
    // 10.
    b->bodyRowHeight = uint8_t(FE_FontSlotHeight(fontslot(g->bodyFont)) * 9 / 10);
    b->headerRowHeight = uint8_t(FE_FontSlotHeight(fontslot(g->headerFont)) * 9 / 10);
    b->rowHeight = std::max<uint8_t>(std::max(b->bodyRowHeight, b->headerRowHeight), 10);
}

} // namespace

int EMANAGER_BindPanels(FELAYOUTSTRUCT *root) {
    // Answers the index of the first grid not found, or -1 when all are there. The others are
    // bound all the same, so one missing grid does not stop the rest.
    int missing = -1;
    for (int i = 0; i < EMANAGER_GRIDS; i++) {
        EMANAGER_Grid &g = EMANAGER_grids[i];
        g = {EMANAGER_gridDefs[i].name, 0, root ? FE_FindNode(root, EMANAGER_gridDefs[i].name) : nullptr,
             nullptr};
        // A node with the right name but of another kind has no grid data, so it counts as
        // missing.
        if (g.node && g.node->kind != FE_DATAGRID) g.node = nullptr;
        if (!g.node) {
            if (missing < 0) missing = i;
            continue;
        }
        if (i == EMANAGER_OFFDG || i == EMANAGER_OFFEXTDG) g.hook = EMANAGER_OffenseRosterClick;
        if (i == EMANAGER_DEFDG) g.hook = EMANAGER_DefenseRosterClick;
        // Set for every grid found; those with no click handler get null here, which also takes
        // away a handler left on the node.
        g.node->onPress = g.hook;
        g.node->drawHook = drawgrid;
        rowheights(g.node);
        FE_GridFitColumns(g.node);
    }
    for (int w : {EMANAGER_WIDGET("OFFDEFPITCH"), EMANAGER_WIDGET("DEFPITCH")})
        if (FELAYOUTSTRUCT *n = EMANAGER_Node(w)) n->drawHook = EMANAGER_DrawPitchChart;
    for (int w : {EMANAGER_WIDGET("OFFSB"), EMANAGER_WIDGET("OFFSBSMALL"), EMANAGER_WIDGET("OFFDEFSB"),
                  EMANAGER_WIDGET("DEFSB"), EMANAGER_WIDGET("DEFOFFSB")})
        if (FELAYOUTSTRUCT *n = EMANAGER_Node(w)) n->onChange = scrolled;
    // The rest of the overlay reaches the panels through these two pointers, so they are filled in
    // only at the end, once the widgets have their hooks.
    EMANAGER_panelHooks.refreshPanels = EMANAGER_RefreshPanels;
    EMANAGER_panelHooks.hittingChart = EMANAGER_HittingChartButton;
    return missing;
}

// Clears only the table and the two pointers, not the nodes, which keep the callbacks that binding
// put on them. The panels have to be bound again before they can be filled.
void EMANAGER_UnbindPanels() {
    for (EMANAGER_Grid &g : EMANAGER_grids) g = {};
    EMANAGER_panelHooks.refreshPanels = nullptr;
    EMANAGER_panelHooks.hittingChart = nullptr;
}
