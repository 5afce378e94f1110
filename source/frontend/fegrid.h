// Data grids: cell texts, fills, colours and outlines, column sizing and fitting, scrolling
// by a linked scroll bar, the hit test and drawing. Rows and columns are whole-grid
// indices, header rows and columns first; calls outside the grid change nothing.
#pragma once

#include "felayout.h"

#include <cstdint>

void FE_GridSetCellText(FELAYOUTSTRUCT *grid, int row, int column, const char *text);
void FE_GridClearAllText(FELAYOUTSTRUCT *grid);

void FE_GridSetCellJustify(FELAYOUTSTRUCT *grid, int row, int column, int justify);
void FE_GridSetColumnJustify(FELAYOUTSTRUCT *grid, int column, int justify);
void FE_GridSetRowJustify(FELAYOUTSTRUCT *grid, int row, int justify);
void FE_GridSetAllJustify(FELAYOUTSTRUCT *grid, int justify);

void FE_GridSetCellFill(FELAYOUTSTRUCT *grid, int row, int column, uint32_t colour,
                        int translucency);
void FE_GridSetRowFill(FELAYOUTSTRUCT *grid, int row, uint32_t colour, int translucency);
void FE_GridSetColumnFill(FELAYOUTSTRUCT *grid, int column, uint32_t colour, int translucency);
void FE_GridSetAllFills(FELAYOUTSTRUCT *grid, uint32_t colour, int translucency);
void FE_GridResetCellFill(FELAYOUTSTRUCT *grid, int row, int column);
void FE_GridResetRowFill(FELAYOUTSTRUCT *grid, int row);
void FE_GridResetColumnFill(FELAYOUTSTRUCT *grid, int column);
void FE_GridResetAllFills(FELAYOUTSTRUCT *grid);

void FE_GridSetCellTextColour(FELAYOUTSTRUCT *grid, int row, int column, uint32_t text,
                              uint32_t background);
void FE_GridSetRowTextColour(FELAYOUTSTRUCT *grid, int row, uint32_t text, uint32_t background);
void FE_GridSetColumnTextColour(FELAYOUTSTRUCT *grid, int column, uint32_t text,
                                uint32_t background);
void FE_GridSetAllTextColours(FELAYOUTSTRUCT *grid, uint32_t text, uint32_t background);
void FE_GridResetCellTextColour(FELAYOUTSTRUCT *grid, int row, int column);
void FE_GridResetColumnTextColour(FELAYOUTSTRUCT *grid, int column);
void FE_GridResetAllTextColours(FELAYOUTSTRUCT *grid);

void FE_GridSetCellOutline(FELAYOUTSTRUCT *grid, int row, int column, int on);
void FE_GridSetRowOutline(FELAYOUTSTRUCT *grid, int row, int on);
void FE_GridResetOutlines(FELAYOUTSTRUCT *grid);

void FE_GridSetColumnWidth(FELAYOUTSTRUCT *grid, int column, int width);
void FE_GridAutoSizeColumns(FELAYOUTSTRUCT *grid);
void FE_GridFitColumns(FELAYOUTSTRUCT *grid);
// 1 with the shown row and column under the pointer; 0 with -1, -1 outside.
int FE_GridHitTest(FELAYOUTSTRUCT *grid, int *row, int *column);
int FE_GridHitTestAt(FELAYOUTSTRUCT *grid, int x, int y, int *row, int *column);

void FE_SetGridRowHeights();
void FE_SetUpDataGrids();
void FE_GridFillRowData(FELAYOUTSTRUCT *grid, int32_t value);
void FE_GridSetRowData(FELAYOUTSTRUCT *grid, int row, int32_t value);
// A linked scroll bar at position v: horizontal 1 scrolls columns, 0 rows.
void FE_GridScrollTo(FELAYOUTSTRUCT *grid, int v, int horizontal);
void FE_DrawDataGrid(FELAYOUTSTRUCT *grid);
