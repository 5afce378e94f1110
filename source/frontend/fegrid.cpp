// Data grids.
#include "fegrid.h"

#include "fedraw.h"
#include "femenu.h"
#include "fescreen.h"
#include "fewidget.h"
#include "palette.h"

#include <algorithm>
#include <cstring>

namespace {

// The guard the grid functions rely on: a null node or a node of another kind gives null, and they
// then do nothing.
FE_DataGridBlock *block(FELAYOUTSTRUCT *grid) {
    return grid && grid->kind == FE_DATAGRID ? grid->grid : nullptr;
}
// Clamped to the columns present, so a layout that asks for more header columns than the grid has
// cannot lead past columnRefs.
int headerCols(const FELAYOUTSTRUCT *n, const FE_DataGridBlock *g) {
    return std::clamp(int(n->gridHeaderCols), 0, int(g->columns));
}
int headerRows(const FELAYOUTSTRUCT *n, const FE_DataGridBlock *g) {
    return std::clamp(int(n->gridHeaderRows), 0, int(g->rows));
}
// Takes indices into the grid, not places on screen. A cell in either the header rows or the
// header columns counts, the shared corner included.
bool isHeader(const FELAYOUTSTRUCT *n, const FE_DataGridBlock *g, int r, int c) {
    return r < headerRows(n, g) || c < headerCols(n, g);
}

// A negative row or column matches everything in that direction: row 2 with column -1 visits the
// whole of row 2. That is why the functions for a single row, column or cell check their index
// first; a stray -1 would otherwise change the whole grid. The redraw mark is set even when no
// cell matched.
template <typename F> void eachCell(FELAYOUTSTRUCT *grid, int row, int column, F &&f) {
    FE_DataGridBlock *g = block(grid);
    if (!g) return;
    for (int r = 0; r < g->rows; r++)
        for (int c = 0; c < g->columns; c++)
            if ((row < 0 || r == row) && (column < 0 || c == column))
                f(*g->columnRefs[c]->cells[r], r, c);
    grid->redrawMark = 1;
}

// Whole-grid forms take -1 for "every"; a single index outside the grid changes nothing.
bool validRow(FELAYOUTSTRUCT *grid, int row) {
    const FE_DataGridBlock *g = block(grid);
    return g && row >= 0 && row < g->rows;
}
bool validColumn(FELAYOUTSTRUCT *grid, int column) {
    const FE_DataGridBlock *g = block(grid);
    return g && column >= 0 && column < g->columns;
}

// The header colour comes first, but a header cell without header fill falls through to the row
// stripes. Stripes go by the row's index in the grid, header rows counted, so with one header row
// the first body row is row 1 and takes the odd colour; scrolling does not change a row's colour.
void defaultFill(const FELAYOUTSTRUCT *n, const FE_DataGridBlock *g, FE_GridCell &cell, int r,
                 int c) {
    uint32_t colour = 0;
    bool fill = false;
    if (isHeader(n, g, r, c) && n->headerFill)
        colour = n->headerColour, fill = true;
    else if (r % 2 == 0 && n->evenRowFill)
        colour = n->evenRowColour, fill = true;
    else if (r % 2 == 1 && n->oddRowFill)
        colour = n->oddRowColour, fill = true;
    cell.fill = fill ? colour : 0;
    // Translucency 0 makes FE_DrawDataGrid skip the fill, so a cell without a default colour shows
    // what lies behind the grid.
    cell.translucency = fill ? n->translucency : 0;
}

void defaultTextColour(const FELAYOUTSTRUCT *n, const FE_DataGridBlock *g, FE_GridCell &cell, int r,
                       int c) {
    // Layouts give grids no text colours: a colour left at 0 (fully see-through black) would
    // draw nothing on the dark grids, so it reads as white.
    const uint32_t given = isHeader(n, g, r, c) ? n->headerTextColour : n->bodyTextColour;
    cell.textColour = given ? given : 0xFFFFFFFFu;
    cell.textBackground = n->textColour2;
}

// At least 1, because FE_GridFitColumns divides the grid's height by it.
int rowHeight(const FE_DataGridBlock *g) { return g->rowHeight ? g->rowHeight : 1; }

// Drops bit 0x4000 from the layout's font number to get the slot, so 0x4003 gives 3; a negative
// number becomes -1.
int slotOf(int32_t font) { return font < 0 ? -1 : int(font & ~0x4000); }

} // namespace

void FE_GridSetCellText(FELAYOUTSTRUCT *grid, int row, int column, const char *text) {
    FE_GridCell *cell = FE_GridCellAt(grid, row, column);
    if (!cell || !text) return;
    // A longer text is cut to FE_CELLTEXTSIZE - 1 characters. strncpy writes no terminator in that
    // case, hence the explicit zero. Column widths are not measured again here; that takes
    // FE_GridAutoSizeColumns.
    std::strncpy(cell->text, text, FE_CELLTEXTSIZE - 1);
    cell->text[FE_CELLTEXTSIZE - 1] = 0;
    grid->redrawMark = 1;
}

void FE_GridClearAllText(FELAYOUTSTRUCT *grid) {
    eachCell(grid, -1, -1, [](FE_GridCell &cell, int, int) { cell.text[0] = 0; });
}

void FE_GridSetCellJustify(FELAYOUTSTRUCT *grid, int row, int column, int justify) {
    if (FE_GridCellAt(grid, row, column))
        eachCell(grid, row, column,
                 [&](FE_GridCell &c, int, int) { c.justify = uint8_t(justify); });
}
void FE_GridSetColumnJustify(FELAYOUTSTRUCT *grid, int column, int justify) {
    if (validColumn(grid, column))
        eachCell(grid, -1, column, [&](FE_GridCell &c, int, int) { c.justify = uint8_t(justify); });
}
void FE_GridSetRowJustify(FELAYOUTSTRUCT *grid, int row, int justify) {
    if (validRow(grid, row))
        eachCell(grid, row, -1, [&](FE_GridCell &c, int, int) { c.justify = uint8_t(justify); });
}
void FE_GridSetAllJustify(FELAYOUTSTRUCT *grid, int justify) {
    eachCell(grid, -1, -1, [&](FE_GridCell &c, int, int) { c.justify = uint8_t(justify); });
}

namespace {
// Stores the values as given; FE_DrawDataGrid reads translucency 256 as a solid fill, 0 as no fill
// and other values as a blend level. A colour set with translucency 0 therefore stays invisible.
void setFill(FELAYOUTSTRUCT *grid, int row, int column, uint32_t colour, int translucency) {
    eachCell(grid, row, column, [&](FE_GridCell &c, int, int) {
        c.fill = colour;
        c.translucency = int16_t(translucency);
    });
}
void resetFill(FELAYOUTSTRUCT *grid, int row, int column) {
    // May be null here, which does no harm: eachCell makes the same check and returns before the
    // lambda can use it.
    FE_DataGridBlock *g = block(grid);
    eachCell(grid, row, column,
             [&](FE_GridCell &c, int r, int k) { defaultFill(grid, g, c, r, k); });
}
} // namespace

void FE_GridSetCellFill(FELAYOUTSTRUCT *grid, int row, int column, uint32_t colour, int t) {
    if (FE_GridCellAt(grid, row, column)) setFill(grid, row, column, colour, t);
}
void FE_GridSetRowFill(FELAYOUTSTRUCT *grid, int row, uint32_t colour, int t) {
    if (validRow(grid, row)) setFill(grid, row, -1, colour, t);
}
void FE_GridSetColumnFill(FELAYOUTSTRUCT *grid, int column, uint32_t colour, int t) {
    if (validColumn(grid, column)) setFill(grid, -1, column, colour, t);
}
// Needs no index check, since -1 for both is the whole-grid form and eachCell tests the node
// itself.
void FE_GridSetAllFills(FELAYOUTSTRUCT *grid, uint32_t colour, int t) {
    setFill(grid, -1, -1, colour, t);
}
void FE_GridResetCellFill(FELAYOUTSTRUCT *grid, int row, int column) {
    if (FE_GridCellAt(grid, row, column)) resetFill(grid, row, column);
}
void FE_GridResetRowFill(FELAYOUTSTRUCT *grid, int row) {
    if (validRow(grid, row)) resetFill(grid, row, -1);
}
void FE_GridResetColumnFill(FELAYOUTSTRUCT *grid, int column) {
    if (validColumn(grid, column)) resetFill(grid, -1, column);
}
void FE_GridResetAllFills(FELAYOUTSTRUCT *grid) { resetFill(grid, -1, -1); }

namespace {
// Replaces both colours as given. The change of 0 to white belongs to the defaults alone, so a
// text colour of 0 passed in here stays 0.
void setText(FELAYOUTSTRUCT *grid, int row, int column, uint32_t text, uint32_t background) {
    eachCell(grid, row, column, [&](FE_GridCell &c, int, int) {
        c.textColour = text;
        c.textBackground = background;
    });
}
void resetText(FELAYOUTSTRUCT *grid, int row, int column) {
    FE_DataGridBlock *g = block(grid);
    eachCell(grid, row, column,
             [&](FE_GridCell &c, int r, int k) { defaultTextColour(grid, g, c, r, k); });
}
} // namespace

void FE_GridSetCellTextColour(FELAYOUTSTRUCT *grid, int row, int column, uint32_t t, uint32_t b) {
    if (FE_GridCellAt(grid, row, column)) setText(grid, row, column, t, b);
}
void FE_GridSetRowTextColour(FELAYOUTSTRUCT *grid, int row, uint32_t t, uint32_t b) {
    if (validRow(grid, row)) setText(grid, row, -1, t, b);
}
void FE_GridSetColumnTextColour(FELAYOUTSTRUCT *grid, int column, uint32_t t, uint32_t b) {
    if (validColumn(grid, column)) setText(grid, -1, column, t, b);
}
void FE_GridSetAllTextColours(FELAYOUTSTRUCT *grid, uint32_t t, uint32_t b) {
    setText(grid, -1, -1, t, b);
}
void FE_GridResetCellTextColour(FELAYOUTSTRUCT *grid, int row, int column) {
    if (FE_GridCellAt(grid, row, column)) resetText(grid, row, column);
}
void FE_GridResetColumnTextColour(FELAYOUTSTRUCT *grid, int column) {
    if (validColumn(grid, column)) resetText(grid, -1, column);
}
void FE_GridResetAllTextColours(FELAYOUTSTRUCT *grid) { resetText(grid, -1, -1); }

void FE_GridSetCellOutline(FELAYOUTSTRUCT *grid, int row, int column, int on) {
    if (FE_GridCellAt(grid, row, column))
        eachCell(grid, row, column,
                 [&](FE_GridCell &c, int, int) { c.outline = uint8_t(on != 0); });
}
void FE_GridSetRowOutline(FELAYOUTSTRUCT *grid, int row, int on) {
    if (validRow(grid, row))
        eachCell(grid, row, -1, [&](FE_GridCell &c, int, int) { c.outline = uint8_t(on != 0); });
}
// The grid's own outlined setting is the default for its cells, and FE_DrawDataGrid also reads it
// for the frame round the whole grid. The block test comes first because the node may be null.
void FE_GridResetOutlines(FELAYOUTSTRUCT *grid) {
    if (!block(grid)) return;
    const uint8_t on = grid->outlined;
    eachCell(grid, -1, -1, [&](FE_GridCell &c, int, int) { c.outline = on; });
}

void FE_GridSetColumnWidth(FELAYOUTSTRUCT *grid, int column, int width) {
    if (!validColumn(grid, column)) return;
    FE_GridColumn *col = grid->grid->columnRefs[column];
    col->width = int16_t(width);
    // Marks the width as chosen by the caller: FE_GridAutoSizeColumns then skips the column, and
    // FE_GridFitColumns gives it no share of the spare pixels while another shown column is free
    // to grow.
    col->fixed = 1;
    grid->redrawMark = 1;
}

// Sets each column not fixed to its widest text plus 9 pixels, so a widest text of 40 gives 49.
// The rows scrolled out of view are measured too, which keeps the width steady while scrolling.
// The fonts must be loaded, because widths come from the selected font.
void FE_GridAutoSizeColumns(FELAYOUTSTRUCT *grid) {
    FE_DataGridBlock *g = block(grid);
    if (!g) return;
    const int font0 = FE_CurrentFont();
    for (int c = 0; c < g->columns; c++) {
        FE_GridColumn *col = g->columnRefs[c];
        if (col->fixed) continue;
        int widest = 0;
        for (int r = 0; r < g->rows; r++) {
            // Header and body cells may use different fonts, so the font is selected again before
            // each measurement.
            FE_SelectFont(slotOf(isHeader(grid, g, r, c) ? grid->headerFont : grid->bodyFont));
            widest = std::max(widest, FE_TextWidth(col->cells[r]->text, FE_CELLTEXTSIZE));
        }
        col->width = int16_t(widest + 9);
    }
    // Puts back the font the caller had selected; a negative number means there was none to
    // restore.
    if (font0 >= 0) FE_SelectFont(font0);
    grid->redrawMark = 1;
}

// Works out which columns and rows fit the box and how wide the columns are drawn. Header columns
// take their width first, then body columns from firstColumn on while they fit whole. With a box
// of 100, a header of 20 and body columns of 30 each, two body columns fit and the 20 pixels left
// widen both to 40.
void FE_GridFitColumns(FELAYOUTSTRUCT *grid) {
    FE_DataGridBlock *g = block(grid);
    if (!g) return;
    const int hc = headerCols(grid, g);
    // Starts again from the set widths, so that repeated calls do not pile up the spare pixels of
    // earlier ones.
    for (int c = 0; c < g->columns; c++) g->columnRefs[c]->fittedWidth = g->columnRefs[c]->width;
    int left = grid->w;
    for (int c = 0; c < hc && g->columnRefs[c]->width <= left; c++) left -= g->columnRefs[c]->width;
    int shown = 0;
    for (int c = g->firstColumn; c < g->columns && g->columnRefs[c]->width <= left; c++, shown++)
        left -= g->columnRefs[c]->width;
    g->shownColumns = uint8_t(shown);
    if (shown == 0) {
        if (g->firstColumn < g->columns) g->columnRefs[g->firstColumn]->fittedWidth = int16_t(left);
    } else {
        // Counts the shown body columns that may grow. The sharing loop below ends because one of
        // them takes a pixel on each round; with none it would run forever, so that case has its
        // own branch.
        int loose = 0;
        for (int c = g->firstColumn; c < g->firstColumn + shown; c++)
            loose += g->columnRefs[c]->fixed ? 0 : 1;
        if (loose) {
            // Hands out the spare pixels one at a time in turn, so the widths differ by at most
            // one pixel from an even share: 5 pixels over two free columns add 3 and 2.
            for (int c = g->firstColumn; left > 0;
                 c = c + 1 < g->firstColumn + shown ? c + 1 : g->firstColumn)
                if (!g->columnRefs[c]->fixed) {
                    g->columnRefs[c]->fittedWidth++;
                    left--;
                }
        } else {
            // With only fixed columns on show the last one takes the whole remainder, so the grid
            // still reaches its right edge.
            g->columnRefs[g->firstColumn + shown - 1]->fittedWidth =
                int16_t(g->columnRefs[g->firstColumn + shown - 1]->fittedWidth + left);
        }
    }
    const int hr = headerRows(grid, g);
    // Header rows are taken off the rows that fit, leaving at least one body row: height 100 with
    // rows of 18 holds 5, so one header row leaves 4. Near the end the count drops to the rows
    // that remain, so 10 rows with firstRow 8 show 2.
    int rows = std::max(1, grid->h / rowHeight(g) - hr);
    if (g->rows - g->firstRow < rows) rows = g->rows - g->firstRow;
    g->shownRows = uint8_t(std::max(rows, 0));
}

// Turns a point into indices in the grid, not places on screen. It reads the widths and counts
// left by the last FE_GridFitColumns, so the grid must have been fitted since it last changed.
// Both outputs may be null, and both are -1 unless a row and a column were hit.
int FE_GridHitTestAt(FELAYOUTSTRUCT *grid, int x, int y, int *row, int *column) {
    if (row) *row = -1;
    if (column) *column = -1;
    FE_DataGridBlock *g = block(grid);
    if (!g || x < grid->x || y < grid->y) return 0;
    const int hc = headerCols(grid, g), hr = headerRows(grid, g);
    int foundColumn = -1, edge = grid->x;
    for (int i = 0; i < hc + g->shownColumns; i++) {
        // The header columns come first on screen, then the body from firstColumn: with one header
        // column and firstColumn 4, the third place on screen is column 5.
        const int c = i < hc ? i : g->firstColumn + (i - hc);
        if (c >= g->columns) break;
        edge += g->columnRefs[c]->fittedWidth;
        // The right edge is not part of a column, so a point exactly on it belongs to the next
        // one.
        if (x < edge) {
            foundColumn = c;
            break;
        }
    }
    int foundRow = -1;
    const int rh = rowHeight(g);
    for (int i = 0; i < hr + g->shownRows; i++) {
        if (y < grid->y + (i + 1) * rh) {
            foundRow = i < hr ? i : g->firstRow + (i - hr);
            break;
        }
    }
    if (foundRow < 0 || foundColumn < 0) return 0;
    if (row) *row = foundRow;
    if (column) *column = foundColumn;
    return 1;
}

int FE_GridHitTest(FELAYOUTSTRUCT *grid, int *row, int *column) {
    return FE_GridHitTestAt(grid, FE_menuInput.mouseX, FE_menuInput.mouseY, row, column);
}

// Goes through the screen's data grids in turn until FE_FindNodeOfKind finds no more. It needs the
// fonts' heights, and has to run before a grid is fitted, because the number of shown rows depends
// on the row height.
void FE_SetGridRowHeights() {
    for (int i = 0;; i++) {
        FELAYOUTSTRUCT *n = FE_FindNodeOfKind(FE_root, FE_DATAGRID, i);
        if (!n) break;
        FE_DataGridBlock *g = block(n);
        if (!g) continue;
        // Rows are nine tenths of the font's height, rounded down: a height of 20 gives 18.
        // Multiplying before dividing keeps the integer result from falling to 0.
        g->bodyRowHeight = uint8_t(FE_FontSlotHeight(slotOf(n->bodyFont)) * 9 / 10);
        g->headerRowHeight = uint8_t(FE_FontSlotHeight(slotOf(n->headerFont)) * 9 / 10);
        // Header and body rows share the larger height, which lets drawing and hit testing place
        // row i at i times one number.
        g->rowHeight = std::max(g->bodyRowHeight, g->headerRowHeight);
    }
}

// Brings the grids to their layout defaults, which overwrites fills, text colours and outlines set
// on cells earlier; a screen's own cell colours have to be set after this call.
void FE_SetUpDataGrids() {
    FE_SetGridRowHeights();
    for (int i = 0;; i++) {
        FELAYOUTSTRUCT *n = FE_FindNodeOfKind(FE_root, FE_DATAGRID, i);
        if (!n) break;
        FE_DataGridBlock *g = block(n);
        if (!g) continue;
        FE_GridResetAllFills(n);
        if (n->headerFill)
            for (int c = 0; c < headerCols(n, g); c++)
                FE_GridSetColumnFill(n, c, n->headerColour, n->translucency);
        FE_GridResetAllTextColours(n);
        FE_GridResetOutlines(n);
        FE_GridFitColumns(n);
    }
}

void FE_GridFillRowData(FELAYOUTSTRUCT *grid, int32_t value) {
    // Covers the whole rowData array, also beyond the grid's current rows.
    if (FE_DataGridBlock *g = block(grid))
        std::fill(std::begin(g->rowData), std::end(g->rowData), value);
}

void FE_GridSetRowData(FELAYOUTSTRUCT *grid, int row, int32_t value) {
    FE_DataGridBlock *g = block(grid);
    // Checked against the array's size and not the row count, so a value may be stored for a row
    // the grid does not show yet. No redraw mark is set, as the drawing does not read these
    // values.
    if (g && row >= 0 && row < FE_GRIDMAX) g->rowData[row] = value;
}

// Moves the cursor to body row or column v, counted from 0 after the headers, and scrolls just far
// enough to show it. With one header row v 4 means row 5; a v out of range is clamped to the grid.
void FE_GridScrollTo(FELAYOUTSTRUCT *grid, int v, int horizontal) {
    FE_DataGridBlock *g = block(grid);
    if (!g) return;
    // The scrolling tests below compare against the shown counts, so these must be up to date
    // first.
    FE_GridFitColumns(grid);
    if (horizontal) {
        const int cursor = std::clamp(headerCols(grid, g) + v, 0, std::max(0, g->columns - 1));
        g->cursorColumn = uint8_t(cursor);
        if (cursor < g->firstColumn) g->firstColumn = uint8_t(cursor);
        // Moves on by one column and fits again, because the columns have different widths and the
        // number shown can change with each step. The second condition stops the loop when the
        // cursor's column is the first one, even if it is too wide to fit.
        while (cursor >= g->firstColumn + std::max(1, int(g->shownColumns)) &&
               g->firstColumn < cursor) {
            g->firstColumn++;
            FE_GridFitColumns(grid);
        }
    } else {
        const int cursor = std::clamp(headerRows(grid, g) + v, 0, std::max(0, g->rows - 1));
        g->cursorRow = uint8_t(cursor);
        if (cursor < g->firstRow) g->firstRow = uint8_t(cursor);
        // With firstRow 1 and 4 rows shown, row 5 is just out of view: one step makes firstRow 2,
        // and 5 is then below 2 + 4.
        while (cursor >= g->firstRow + std::max(1, int(g->shownRows)) && g->firstRow < cursor) {
            g->firstRow++;
            FE_GridFitColumns(grid);
        }
    }
    // Needed after scrolling back as well, where firstRow or firstColumn changed without a new
    // fit.
    FE_GridFitColumns(grid);
    grid->redrawMark = 1;
}

// Fits the grid, lists the visible columns and rows with their places, then draws in separate
// passes: fills, outlines, texts. Finishing the fills first keeps a neighbouring cell's fill from
// covering an outline or a text that reaches over its edge. The font and text colours of the last
// cell drawn stay selected.
void FE_DrawDataGrid(FELAYOUTSTRUCT *grid) {
    FE_DataGridBlock *g = block(grid);
    if (!g) return;
    FE_GridFitColumns(grid);
    const int hc = headerCols(grid, g), hr = headerRows(grid, g), rh = rowHeight(g);
    struct Slot {
        int index, at, size;
    };
    Slot cols[FE_GRIDMAX], rows[FE_GRIDMAX];
    int nc = 0, nr = 0;
    // Follows the same order and widths as FE_GridHitTestAt; a change in one has to be made in the
    // other, or clicks land on the wrong cell.
    for (int i = 0, at = grid->x; i < hc + g->shownColumns && nc < FE_GRIDMAX; i++) {
        const int c = i < hc ? i : g->firstColumn + (i - hc);
        if (c >= g->columns) break;
        cols[nc++] = {c, at, g->columnRefs[c]->fittedWidth};
        at += g->columnRefs[c]->fittedWidth;
    }
    for (int i = 0; i < hr + g->shownRows && nr < FE_GRIDMAX; i++) {
        const int r = i < hr ? i : g->firstRow + (i - hr);
        if (r >= g->rows) break;
        rows[nr++] = {r, grid->y + i * rh, rh};
    }
    for (int i = 0; i < nr; i++)
        for (int k = 0; k < nc; k++) {
            const FE_GridCell &cell = *g->columnRefs[cols[k].index]->cells[rows[i].index];
            if (cell.translucency == 256)
                FE_FillBox(cols[k].at, rows[i].at, cols[k].size, rh, cell.fill);
            else if (cell.translucency != 0)
                FE_BlendBox(cols[k].at, rows[i].at, cols[k].size, rh, cell.fill, cell.translucency);
        }
    if (grid->outlined) FE_OutlineBox(grid->x, grid->y, grid->w, grid->h, grid->outlineColour);
    for (int i = 0; i < nr; i++)
        for (int k = 0; k < nc; k++)
            if (g->columnRefs[cols[k].index]->cells[rows[i].index]->outline)
                FE_OutlineBox(cols[k].at, rows[i].at, cols[k].size, rh, grid->outlineColour);
    for (int i = 0; i < nr; i++)
        for (int k = 0; k < nc; k++) {
            const int r = rows[i].index, c = cols[k].index;
            const FE_GridCell &cell = *g->columnRefs[c]->cells[r];
            if (!cell.text[0]) continue;
            const int slot = slotOf(isHeader(grid, g, r, c) ? grid->headerFont : grid->bodyFont);
            FE_SelectFont(slot);
            const FE_FontSlot *f = FE_FontSlotOf(slot);
            // The font's argb flag decides the form of the colours: such a font takes them as they
            // are, others need them converted by argbtocolour first.
            if (f && f->argb)
                FE_SetTextColourArgb(cell.textColour, cell.textBackground);
            else
                FE_SetTextColour(argbtocolour(cell.textColour), argbtocolour(cell.textBackground));
            // The whole text box is shifted, not narrowed, to keep the text off the cell's edge:
            // with justify 0 a column at 100 and 60 wide gives a box from 105 to 165, with 2 one
            // from 95 to 155. Other values get no shift.
            const int dx = cell.justify == 0 ? 5 : cell.justify == 2 ? -5 : 0;
            FE_DrawTextInBox(cell.text, cols[k].at + dx, rows[i].at + 2, cols[k].size, rh,
                             cell.justify);
        }
}
