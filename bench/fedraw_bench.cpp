// The front end's frame on the null display: one dirty button, and a full redraw of a busy
// screen (120 buttons with labels, filled boxes and a 12 x 8 data grid), against the
// baseline of filling the whole back page and showing it.
#include "ddx.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "fedraw.h"
#include "fegrid.h"
#include "felayout.h"
#include "fewidget.h"
#include "mem.h"
#include "windisplay.h"
#include "zone.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds a layout text in memory, parses it once into a node tree, and times frames drawn from
// that tree. The benchmarks share one Screen, made by the first call of screen(), so each calls it
// before its loop. A dirty frame has two steps: a benchmark changes or marks nodes, then frame()
// selects the back page, invalidates the marked nodes and flips.
std::string busyScreen() {
    std::string t = "Screen:MAIN,0,0,0,640,480,0\r\n";
    for (int i = 0; i < 120; i++) {
        const std::string n = std::to_string(i);
        // Ten buttons to a row, 62 apart across and 30 down: button 57 is in column 7, row 5, so
        // its box is "444,160,60,26". The last row ends at 366, above the grid at 380.
        const std::string box = std::to_string(10 + (i % 10) * 62) + "," +
                                std::to_string(10 + (i / 10) * 30) + ",60,26";
        t += " Button:B" + n + ",0," + box + ",1,0\r\n";
        for (const char *face : {"BTN_NORMAL", "BTN_PRESSED", "BTN_HIGHLIGHT", "BTN_DISABLE"}) {
            const bool shown = std::string(face) == "BTN_NORMAL";
            t += std::string("  Rect:") + face + (shown ? ",0," : ",-1,") + box +
                 ",1,40,60,120,1,0,0,200,200,200,0,0,256\r\n";
        }
    }
    t += " DataGrid:GRID,0,20,380,600,96,-1,1,1,1,30,60,110,-1,12,8,1,24,40,64,1,32,52,80,1,140,"
         "160,190,230,190,60,240,150,30,1,0,256\r\nEND\r\n";
    return t;
}

struct Screen {
    Screen() {
        initram();
        fatalreports.store(0);
        ddx_reset();
        ddx_setpresenter(&ddxnullpresenter);
        displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
        displaypages = 2;
        initgraphics(640, 480, 16);
        text = busyScreen();
        FELAYOUTSTRUCT *root = nullptr;
        FE_ParseLayout(text.data(), int32_t(text.size()), &root, "busy.fel");
        FE_root = root;
        FELAYOUTSTRUCT *grid = FE_FindNode(root, "GRID");
        grid->grid->rowHeight = 8;
        FE_SetUpDataGrids();
        for (int c = 0; c < grid->grid->columns; c++) FE_GridSetColumnWidth(grid, c, 70);
        FE_BuildDrawList(root);
        FE_ZoneStart(FE_DrawPass, FE_ZONES);
        button = FE_FindNode(root, "B57");
    }
    // Kept as a member so that the text lives as long as the tree parsed from it.
    std::string text;
    FELAYOUTSTRUCT *button = nullptr;
};

Screen &screen() {
    static Screen s;
    return s;
}

void frame() {
    backwindow();
    FE_InvalidateMarkedNodes();
    FE_ZoneFlip();
}

void BM_Baseline_FillAndShow(benchmark::State &state) {
    screen();
    for (auto _ : state) {
        backwindow();
        fillwindow(0);
        pageflip();
    }
}
BENCHMARK(BM_Baseline_FillAndShow);

void BM_FrameOneDirtyButton(benchmark::State &state) {
    Screen &s = screen();
    int face = 0;
    for (auto _ : state) {
        // Alternates between 2 and 0, so every iteration asks for a state other than the last one
        // and the button has a change to draw.
        face ^= 2;
        FE_SetButtonState(s.button, face);
        frame();
    }
}
BENCHMARK(BM_FrameOneDirtyButton);

void BM_FrameFullRedraw(benchmark::State &state) {
    screen();
    for (auto _ : state) {
        FE_MarkAllDirty();
        frame();
    }
}
BENCHMARK(BM_FrameFullRedraw);

} // namespace
