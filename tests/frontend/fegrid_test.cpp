// Data grids: default fills, column fitting and its spare pixels, scrolling by a linked
// bar, the hit test, and calls outside the grid.
#include "fefixture.h"
#include "fegrid.h"

namespace {

// name, value, box, header font, header rows, header columns, header fill, header colour,
// body font, rows, columns, even fill, even colour, odd fill, odd colour, outlined, outline
// colour, highlight, highlight 2, focusable, slide-in, translucency.
std::string gridLine(const std::string &name, int w, int h, int headerRows, int headerCols,
                     int rows, int cols, int headerFill, int evenFill, int oddFill) {
    // The rows and cols arguments count body cells only, so the grid built has headerRows + rows
    // by headerCols + cols cells. The corner is fixed at 10, 20, which the hit test relies on. The
    // three fill arguments are switches; the colours that go with them are constant: header
    // 200,0,0, even 0,255,0 and odd 255,0,0.
    return " DataGrid:" + name + ",0,10,20," + std::to_string(w) + "," + std::to_string(h) +
           ",-1," + std::to_string(headerRows) + "," + std::to_string(headerCols) + "," +
           std::to_string(headerFill) + ",200,0,0,-1," + std::to_string(rows) + "," +
           std::to_string(cols) + "," + std::to_string(evenFill) + ",0,255,0," +
           std::to_string(oddFill) + ",255,0,0,1,9,9,9,0,0,0,0,0,0,0,0,256";
}

class Grids : public FeLayout {
  protected:
    FE_DataGridBlock *block(const char *name) { return node(name)->grid; }
};

TEST_F(Grids, ShapeAndDefaultFills) {
    // One header row and one header column are added to the 10 by 3 body, giving 11 rows and 4
    // columns. Header and even fills are on, odd is off.
    parse({"Screen:S,0,0,0,640,480,0", gridLine("G", 300, 200, 1, 1, 10, 3, 1, 1, 0), "END"});
    FELAYOUTSTRUCT *g = node("G");
    ASSERT_NE(g->grid, nullptr);
    EXPECT_EQ(g->grid->rows, 11);
    EXPECT_EQ(g->grid->columns, 4);
    FE_SetUpDataGrids();
    // Fills are compared as opaque ARGB, so the header's 200,0,0 becomes C8 00 00 under an alpha
    // of FF.
    const uint32_t header = 0xFFC80000u, even = 0xFF00FF00u;
    // Row 0 and column 0 are header cells; even body rows are filled, odd ones not.
    const struct {
        int row, column;
        uint32_t fill;
        // Parity goes by the grid's own row number, header included: row 2 is the second body row,
        // yet counts as even. The header column wins over parity, as 3,0 shows. An unfilled cell
        // has both fill and translucency 0.
        int translucency;
    } cases[] = {{0, 0, header, 256}, {0, 2, header, 256}, {3, 0, header, 256},
                 {2, 1, even, 256},   {4, 3, even, 256},   {6, 2, even, 256},
                 {1, 1, 0, 0},        {3, 2, 0, 0},        {5, 3, 0, 0}};
    for (const auto &c : cases) {
        const FE_GridCell *cell = FE_GridCellAt(g, c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->fill, c.fill) << c.row << "," << c.column;
        EXPECT_EQ(cell->translucency, c.translucency) << c.row << "," << c.column;
        EXPECT_EQ(cell->outline, 1) << "outline flags take the grid's";
    }
    FE_GridSetCellText(g, 2, 1, "a text longer than the thirty-nine characters a cell holds");
    EXPECT_EQ(std::string(FE_GridCellAt(g, 2, 1)->text).size(), 39u);
    // Calls outside the grid change nothing and do not fault.
    FE_GridSetCellText(g, 11, 0, "x");
    // Valid columns are 0 to 3 and valid rows 0 to 10, so 4 and 11 are each the first index past
    // the end.
    FE_GridSetCellFill(g, 0, 4, 1, 256);
    FE_GridSetColumnWidth(g, 4, 50);
    FE_GridSetRowFill(g, -1, 1, 256);
    EXPECT_EQ(FE_GridCellAt(g, 11, 0), nullptr);
    FE_GridResetCellFill(g, 2, 1);
    EXPECT_EQ(FE_GridCellAt(g, 2, 1)->fill, even);
}

TEST_F(Grids, ColumnFitting) {
    parse({"Screen:S,0,0,0,640,480,0", gridLine("W", 220, 100, 0, 0, 5, 4, 0, 0, 0), "END"});
    FELAYOUTSTRUCT *g = node("W");
    // The first three columns take 200 of the 220 pixels and the fourth would need 250, so three
    // are shown and 20 pixels are spare. Dealt one at a time, they go 7, 7, 6; with column 1
    // fixed, 10 each to columns 0 and 2. The hidden column keeps its 50.
    const int widths[] = {100, 50, 50, 50};
    const struct {
        const char *what;
        std::vector<int> fixed;
        std::vector<int> fitted;
    } cases[] = {
        {"spare pixels dealt in turn", {}, {107, 57, 56, 50}},
        {"every shown column fixed: the last takes them", {0, 1, 2}, {100, 50, 70, 50}},
        {"fixed columns skipped while dealing", {1}, {110, 50, 60, 50}},
    };
    for (const auto &c : cases) {
        for (int i = 0; i < 4; i++) {
            // The cases share one grid, so widths and fixed flags are put back before each.
            g->grid->columnRefs[i]->width = int16_t(widths[i]);
            g->grid->columnRefs[i]->fixed = 0;
        }
        for (int i : c.fixed) g->grid->columnRefs[i]->fixed = 1;
        FE_GridFitColumns(g);
        EXPECT_EQ(g->grid->shownColumns, 3) << c.what;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(g->grid->columnRefs[i]->fittedWidth, c.fitted[i]) << c.what << " " << i;
    }
    // No body column fits: the first shown one takes the whole width.
    g->grid->columnRefs[0]->width = 300;
    g->grid->columnRefs[0]->fixed = 0;
    FE_GridFitColumns(g);
    EXPECT_EQ(g->grid->shownColumns, 0);
    EXPECT_EQ(g->grid->columnRefs[0]->fittedWidth, 220);
}

TEST_F(Grids, FixedWidthSurvivesAutoSizing) {
    parse({"Screen:S,0,0,0,640,480,0", gridLine("W", 220, 100, 0, 0, 5, 4, 0, 0, 0), "END"});
    FELAYOUTSTRUCT *g = node("W");
    FE_GridSetColumnWidth(g, 2, 33);
    FE_GridAutoSizeColumns(g);
    EXPECT_EQ(g->grid->columnRefs[2]->width, 33);
    EXPECT_EQ(g->grid->columnRefs[1]->width, 9) << "an empty column: the margin alone";
}

TEST_F(Grids, LinkedBarScrollsRowsAndHitTest) {
    parse({"Screen:S,0,0,0,640,480,0", gridLine("T", 200, 50, 1, 0, 20, 2, 0, 0, 0),
           " VertSB:TBAR,0,300,0,24,150,20,1,T", "END"});
    FELAYOUTSTRUCT *g = node("T");
    // Set before fitting, because the number of shown rows is worked out from it: 50 / 10 is 5,
    // less the header row.
    g->grid->rowHeight = 10;
    for (int i = 0; i < 2; i++) g->grid->columnRefs[i]->width = 100;
    FE_GridFitColumns(g);
    EXPECT_EQ(g->grid->shownRows, 4) << "50 high, rows of 10, one header row";
    // Bar positions count body rows from 0 while firstRow counts grid rows, so position p stands
    // for row p + 1. Position 3 is row 4, the last of rows 1 to 4; position 4 is row 5, which
    // moves the window to rows 2 to 5.
    FE_SetScrollBarPos(node("TBAR"), 0, 0);
    EXPECT_EQ(g->grid->firstRow, 1) << "the first body row first";
    FE_SetScrollBarPos(node("TBAR"), 3, 0);
    EXPECT_EQ(g->grid->firstRow, 1) << "row 4 is still shown";
    FE_SetScrollBarPos(node("TBAR"), 4, 0);
    EXPECT_EQ(g->grid->firstRow, 2) << "one step past the shown rows scrolls one row";
    EXPECT_EQ(g->grid->cursorRow, 5);
    FE_SetScrollBarPos(node("TBAR"), 0, 0);
    EXPECT_EQ(g->grid->firstRow, 1);

    // Hit test: the grid's corner is 10, 20.
    const struct {
        // The left and top edges belong to the grid, the right and bottom do not: x runs from 10
        // to 209 and y from 20 to 69. The rows expected here depend on the bar having been
        // returned to 0 above.
        int x, y, ok, row, column;
    } hits[] = {{10, 20, 1, 0, 0},  {109, 29, 1, 0, 0},  {110, 30, 1, 1, 1},   {150, 69, 1, 4, 1},
                {9, 25, 0, -1, -1}, {50, 19, 0, -1, -1}, {210, 25, 0, -1, -1}, {50, 70, 0, -1, -1}};
    for (const auto &h : hits) {
        // Starting from 7, which no case expects, shows that a miss writes -1 to both results
        // instead of leaving them alone.
        int row = 7, column = 7;
        EXPECT_EQ(FE_GridHitTestAt(g, h.x, h.y, &row, &column), h.ok) << h.x << "," << h.y;
        EXPECT_EQ(row, h.row) << h.x << "," << h.y;
        EXPECT_EQ(column, h.column) << h.x << "," << h.y;
    }
}

TEST_F(Grids, ZeroRowHeightCountsAsOne) {
    // With 100 rows in the grid, the 30 pixel height is what limits the count: 30 / 1 is 30.
    parse({"Screen:S,0,0,0,640,480,0", gridLine("Z", 100, 30, 0, 0, 100, 1, 0, 0, 0), "END"});
    FELAYOUTSTRUCT *g = node("Z");
    g->grid->rowHeight = 0; // no font bound
    FE_GridFitColumns(g);
    EXPECT_EQ(g->grid->shownRows, 30);
}

} // namespace
