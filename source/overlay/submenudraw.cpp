// The in-game roster menu drawn: the panel, its banner and header band, the rows of the
// list with their status pictures and four cells, the notice and the two title boxes.
#include "submenu.h"

#include "condition.h"
#include "display.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "r3dtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t BLUE = 0xFF2124D6u, BLACK = 0xFF000000u;
enum : int { PITCHER = 1, BATS = 7, UNIFORM = 6, CONDITION = 25, COLDFIRST = 6, COLDLAST = 10 };
SUBMENU_State &S = SUBMENU_state;

int W() { return screenwidth > 0 ? screenwidth : 640; }
int H() { return screenheight > 0 ? screenheight : 480; }
int LB() { return HUD_LineBox(); }
int T(int v, int32_t scale) { return int((int64_t(v) * scale) / 65536); }
int pad() { return (LB() - HUD_textHeight) / 2; }
int rostercount() { return std::clamp(ROSTER_RosterCount(S.team), 0, int(GAME_ROSTERSLOTS)); }

// A picture strip: left cap, a stretched middle, right cap, w wide and h high.
void strip(int left, int middle, int right, int x, int y, int w, int h) {
    const int lw = HUD_PictureWidth(left), rw = HUD_PictureWidth(right);
    HUD_DrawPicture(left, x, y);
    if (w > lw + rw) HUD_DrawPictureStretched(middle, x + lw, y, w - lw - rw, h);
    HUD_DrawPicture(right, x + w - rw, y);
}

// The columns of a row: status picture, position, bats, number, name, then four cells.
struct Columns {
    int status, position, bats, number, name, cells;
    int cell[4]; // where each of the four cells starts
};
// A column of long words (a pitcher's status, an injury with its days) takes the width
// of a long sample; the others share what is left. The name column gives up room to it,
// down to a short name's width, so that no cell runs into the next.
bool longcolumn(int col) {
    if (col < 0 || col >= SUBMENU_COLUMNS || !SUBMENU_columns[col].label) return false;
    const char *label = SUBMENU_columns[col].label;
    return std::strcmp(label, "Status") == 0 || std::strcmp(label, "Injuries/Streaks") == 0;
}
Columns columns(int x, int w) {
    Columns c{};
    c.status = x + 4;
    c.position = c.status + HUD_PictureWidth(124) + 4;
    c.bats = c.position + HUD_TextWidth("Pos") + 10;
    c.number = c.bats + HUD_TextWidth("B") + 10;
    c.name = c.number + HUD_TextWidth("No.") + 10;
    c.cells = c.name + HUD_TextWidth("Wwwwwwwwww Wwwwwwwwwwww") + 10;
    const int right = x + w - 4;
    const int wide = HUD_TextWidth("Bench/Cold/Exhausted (1 day)") + 10;
    const int narrow = HUD_TextWidth("Energy") + 10;
    int longs = 0;
    for (int k = 0; k < 4; k++) longs += longcolumn(S.firstColumn + k) ? 1 : 0;
    if (longs) {
        const int need = longs * wide + (4 - longs) * narrow;
        const int shortest = c.name + HUD_TextWidth("W. Wwwwwwwwww") + 10;
        c.cells = std::max(shortest, std::min(c.cells, right - need));
    }
    const int room = right - c.cells;
    const int each = longs ? std::max(1, (room - longs * std::min(wide, room / 2)) / std::max(1, 4 - longs))
                           : std::max(1, room / 4);
    int at = c.cells;
    for (int k = 0; k < 4; k++) {
        c.cell[k] = at;
        at += longcolumn(S.firstColumn + k) ? std::min(wide, room / 2) : each;
    }
    return c;
}

int statuspicture(int slot) {
    const int code = PLAYERDB_GetAttribute(&ROSTER_gamePlayers[S.team & 1][size_t(slot)], CONDITION);
    const int severity = code < ROSTER_CONDITIONS ? ROSTER_GetInjurySeverity(code) : 0;
    if (severity >= 5) return 119;
    if (severity >= 3) return 123;
    if (severity == 1) return S.phase ? 124 : 123;
    if (code >= COLDFIRST && code <= COLDLAST) return 115;
    return 124;
}

// One player's row at y: `lineupRow` names his place for the position column (-1: a
// roster row, his own position).
void drawrow(int x, int y, int w, int slot, int lineupRow) {
    if (slot < 0 || slot >= rostercount()) return;
    const Columns c = columns(x, w);
    const int ty = y + pad();
    HUD_DrawPicture(statuspicture(slot), c.status, y + (LB() - HUD_PictureHeight(124)) / 2);
    char text[64];
    if (lineupRow >= 0)
        SUBMENU_PositionName(SUBMENU_RowPosition(lineupRow), text);
    else
        SUBMENU_RosterPosition(text, S.team, slot);
    // A pinch hitter in the pitcher's place reads "PH".
    if (lineupRow >= 0 && SUBMENU_RowPosition(lineupRow) == PITCHER)
        SUBMENU_FormatPosition(text, S.team, slot);
    HUD_TextLeft(text, c.position, ty);
    const PLAYERDB_PlayerRatings *r = &ROSTER_gamePlayers[S.team & 1][size_t(slot)];
    SUBMENU_PositionName(11 + std::clamp(PLAYERDB_GetAttribute(r, BATS), 0, 2), text);
    HUD_TextLeft(text, c.bats, ty);
    std::snprintf(text, sizeof text, "%d", PLAYERDB_GetAttribute(r, UNIFORM) & 0x7f);
    HUD_TextLeft(text, c.number, ty);
    char name[GAME_NAMEBYTES + 1], fitted[GAME_NAMEBYTES + 3];
    std::memcpy(name, GAME_block.names[S.team & 1][size_t(slot)], GAME_NAMEBYTES);
    name[GAME_NAMEBYTES] = 0;
    R3D_FitName(fitted, name, HUD_TextWidth, c.cells - c.name - 10, 0);
    HUD_TextLeft(fitted, c.name, ty);
    for (int k = 0; k < 4; k++) {
        SUBMENU_FormatCell(text, sizeof text, S.firstColumn + k, S.team, slot);
        HUD_TextLeft(text, c.cell[k], ty);
    }
}

void header(int x, int y, int w) {
    const Columns c = columns(x, w);
    const int ty = y + pad(), ty2 = y + LB() + pad();
    // The period stands over the names, and the block's title over the cells, each moved
    // right of the text before it when that one runs longer ("By Batting Order").
    const char *order = S.byOrder ? "By Batting Order" : "By Position";
    HUD_TextLeft(order, c.status, ty);
    const char *period = SUBMENU_PeriodName();
    const int periodx = std::max(c.name, c.status + HUD_TextWidth(order) + 10);
    HUD_TextLeft(period, periodx, ty);
    char title[64];
    SUBMENU_BlockTitle(title, sizeof title);
    HUD_TextLeft(title, std::max(c.cells, periodx + HUD_TextWidth(period) + 10), ty);
    HUD_TextLeft("Pos", c.position, ty2);
    HUD_TextLeft("B", c.bats, ty2);
    HUD_TextLeft("No.", c.number, ty2);
    HUD_TextLeft("Name", c.name, ty2);
    for (int k = 0; k < 4; k++) {
        const int col = S.firstColumn + k;
        if (col < SUBMENU_COLUMNS && SUBMENU_columns[col].label)
            HUD_TextLeft(SUBMENU_columns[col].label, c.cell[k], ty2);
    }
}

void titlebox(const char *text, int x, int y, int w) {
    const int h = LB();
    HUD_MarkZone(x, y, w, h);
    HUD_FillRect(x, y, w, h, BLUE);
    HUD_FrameBox(x, y, w, h, 1, BLACK);
    HUD_TextCentred(text, x + w / 2, y + pad());
}

} // namespace

void SUBMENU_Panel(int *x, int *y, int *w, int *h) {
    const int margin = T(5, HUD_scaleX);
    *x = margin;
    *w = W() - 2 * margin;
    *h = 13 * LB() + 4;
    *y = (H() - *h) / 2;
}

int SUBMENU_LineHeight() { return LB(); }

int SUBMENU_RowsTop() {
    int x, y, w, h;
    SUBMENU_Panel(&x, &y, &w, &h);
    return y + 3 * LB() + 4;
}

void SUBMENU_Draw() {
    if (!HUD_CanDraw()) return;
    int x, y, w, h;
    SUBMENU_Panel(&x, &y, &w, &h);
    const int lb = LB();
    HUD_MarkZone(x, y, w, h);
    const int fill = 2 * lb + 2;
    // The strip over the list (the player in hand and the header) has a ground of its own:
    // the full roster draws its echoed row on no banner, and the banner's and the header's
    // pictures, drawn at their own height in software, leave rows between them at a display
    // mode other than 640 x 480; the scene never shows through the page there.
    HUD_FillRect(x, y, w, fill, BLACK);
    HUD_FillRect(x, y + fill, w, h - fill, BLUE);
    HUD_FrameBox(x, y, w, h, 1, BLACK);
    HUD_SetTextPalette(0);

    // The banner repeats the player in hand: the selected row while a swap or a substitute
    // is chosen, else the cursor's.
    if (S.list != SUBMENU_ROSTER) strip(167, 168, 209, x, y, w, lb);
    if (S.list == SUBMENU_LINEUP && SUBMENU_OwnerTeam()) S.firstRow = 0;
    if (S.list == SUBMENU_SWAP || S.list == SUBMENU_SUBSTITUTE)
        drawrow(x, y, w, SUBMENU_RowSlot(S.selected), S.selected);
    else if (S.list == SUBMENU_LINEUP)
        drawrow(x, y, w, SUBMENU_RowSlot(S.cursor), S.cursor);
    else
        drawrow(x, y, w, S.cursor, -1);

    strip(208, 172, 213, x, y + lb + 2, w, 2 * lb);
    header(x, y + lb + 2, w);

    if (S.notice) {
        HUD_TextCentred(SUBMENU_NoticeText(), x + w / 2, y + h / 2 + lb / 2 - HUD_textHeight / 2);
        return;
    }

    const int top = SUBMENU_RowsTop();
    if (S.list == SUBMENU_LINEUP || S.list == SUBMENU_SWAP) {
        for (int row = 0; row < SUBMENU_LineupRows() && row < SUBMENU_VISIBLEROWS; row++) {
            const int ry = top + row * lb;
            if (row == S.cursor) strip(167, 168, 209, x, ry, w, lb);
            drawrow(x, ry, w, SUBMENU_RowSlot(row), row);
        }
    } else {
        int shown = 0;
        for (int slot = std::max(0, S.firstRow); slot < rostercount() && shown < SUBMENU_VISIBLEROWS; slot++) {
            if (S.list == SUBMENU_SUBSTITUTE && !SUBMENU_Listable(slot)) continue;
            const int ry = top + shown++ * lb;
            if (slot == S.cursor) strip(167, 168, 209, x, ry, w, lb);
            drawrow(x, ry, w, slot, -1);
        }
    }

    const int tw = HUD_TextWidth("Replace Pinch Hitter with") + 10;
    titlebox(SUBMENU_ListTitle(), (W() - tw) / 2, T(5, HUD_scaleY), tw);
    const int sw = HUD_TextWidth("Fielding") + 10;
    titlebox(S.team == (GAME_state[GAME_BATTINGSIDE] & 1) ? "Batting" : "Fielding", x, y - lb - 2, sw);
}
