// A full HUD frame in software into an 8-bit 640 x 480 window: the field map, count box,
// score bug, player boxes, pitch speed, message banner and HR and RBI box of a game between
// pitches (the goal is under a millisecond), against the baseline of filling the window.
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "font.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "mem.h"
#include "palette.h"
#include "rowspace.h"
#include "display.h"
#include "text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Screen {
    std::vector<int32_t> rows = std::vector<int32_t>(200000);
    WINDOW *window = nullptr;
    Screen() {
        initram();
        fatalreports.store(0);
        initrowadr(rows.data(), int(rows.size()));
        uint32_t colours[256];
        for (uint32_t i = 0; i < 256; i++) colours[i] = 0xFF000000u | ((i * 37) & 255) << 16 | i << 8 | (255 - i);
        setpalette(0, 256, colours);
        window = createwindow(640, 480, 8, 0);
        setwindow(window);
        screenwidth = 640;
        screenheight = 480;
        initfontdraw();
        setfont(systemfont());
        HUD_InitTextStyles();
        // Between pitches: runners on first and third, the boxes up, a pitch speed and a
        // call on the screen.
        GAME_block = {};
        GAME_state[GAME_RUNSTATE] = 1;
        GAME_state[GAME_INNING] = 11;
        GAME_state[HUD_GS_ATBATVIEW] = 1;
        GAME_state[HUD_GS_INFOBOX] = 1;
        for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
        GAME_block.runners[0] = GAME_block.runners[2] = GAME_NONE;
        GAME_block.runners[1] = 5;
        GAME_block.runners[3] = 7;
        GAME_actors[5].position[2] = 1440;
        GAME_actors[7].position[0] = -1440;
        GAME_block.batter = 3;
        GAME_actors[3].teamBits = 3;
        GAME_block.pitcher = 11;
        GAME_actors[11].teamBits = GAME_TB_SIDE | 1;
        std::strcpy(GAME_block.names[0][3], "Ivo Gaskdale");
        std::strcpy(GAME_block.names[1][1], "Teodor Brannwick");
        HUD_Init();
        HUD_Show(HUD_SCOREBUGGATE);
        HUD_Show(HUD_PLAYERBOXES);
        HUD_Show(HUD_PITCHSPEED, 94);
        HUD_Show(HUD_MESSAGE, "Strike");
        HUD_Show(HUD_HOMERUNSRBI);
    }
};

Screen &screen() {
    static Screen s;
    return s;
}

void BM_HudFrameSoftware(benchmark::State &state) {
    screen();
    for (auto _ : state) {
        HUD_DrawFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HudFrameSoftware)->Unit(benchmark::kMicrosecond);

void BM_FillWindowBaseline(benchmark::State &state) {
    screen();
    for (auto _ : state) {
        fillwindow(7);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillWindowBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
