// qvgame's drawn games.
#include "shots.h"

#include "wholegame.h"
#include "ddx.h"
#include "display.h"
#include "drv3d.h"
#include "fe.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "platclock.h"
#include "platpng.h"
#include "text.h"
#include "windisplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

// Sets up the display, then plays the set-up game frame by frame and saves chosen frames as
// pictures. Opening runs first, since the fonts and the 3D driver are set up on the display that
// initgraphics makes; closing undoes it after the last game. Only a display that cannot be set up
// makes opening fail: without a 3D driver the game is drawn in software, and the printed line says
// which.
bool QVGAME_OpenDrawn(bool shown) {
    ddx_reset();
    // A shown game's presenter follows the window layer: the window when it starts on a
    // display, nowhere when running without a screen.
    if (!shown) ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "qvgame: the display could not be set up\n");
        return false;
    }
    initfontdraw();
    setfont(systemfont());
    const int renderer = DRV3D_OpenDriver();
    DRV3D_InitDisplay();
    const char *how = renderer ? "3D driver"
                      : FE_settings.byte(FE_USE3DCARD) == 0
                          ? "software renderer, as asked"
                          : "software renderer (no 3D driver could be opened)";
    std::printf("qvgame: drawn through the %s\n", how);
    return true;
}

// Takes things down in the reverse of the opening order: the driver first, then the display under
// it.
void QVGAME_CloseDrawn() {
    DRV3D_CloseDriver();
    restoregraphics();
}

int QVGAME_PlayDrawn(int game, int limit, const std::vector<int> &shots, const std::string &out,
                     int frameTicks, WHOLEGAME_Replay *replay) {
    // Sorted in a copy, so the front is the next tick due and the caller's list stays as it was.
    std::vector<int> pending = shots;
    std::sort(pending.begin(), pending.end());
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    GAME_state[GAME_HEADLESS] = 0;
    QVGAME_SetUpGame(0);
    int ticks = 0;
    bool ok = true;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit && ok) {
        // What presses keys or clicks before each frame does so here as in an undrawn game.
        if (std::string error; WHOLEGAME_beforeFrame && !WHOLEGAME_beforeFrame(ticks, &error)) {
            std::fprintf(stderr, "qvgame: %s\n", error.c_str());
            return -1;
        }
        // Four timer beats a frame on the manual clock: 25 frames a second of game time.
        if (!frameTicks)
            plat_clockadvance(4);
        else if (!WHOLEGAME_BeatFrame(frameTicks))
            break;
        ticks += GAME_RunFrame();
        if (replay) WHOLEGAME_ReplayFrame(*replay, ticks);
        // One frame can pass several wanted ticks. With shots 100 and 101 and a frame that takes
        // the clock from 98 to 102, both files get the same picture, each named by its own tick
        // and reported at clock 102.
        while (!pending.empty() && ticks >= pending.front()) {
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            const std::string file =
                (std::filesystem::path(out) / ("game" + std::to_string(game) + "-tick" +
                                               std::to_string(pending.front()) + ".png"))
                    .string();
            if (!ddx_lastframe(pixels, &w, &h) ||
                !plat_writepng(file.c_str(), pixels.data(), w, h, w * 4)) {
                std::fprintf(stderr, "qvgame: %s could not be written\n", file.c_str());
                ok = false;
                break;
            }
            std::printf("qvgame: tick %d (clock %d) drawn to %s\n", pending.front(), ticks,
                        file.c_str());
            pending.erase(pending.begin());
        }
    }
    // Whatever is still pending was not reached, whether the game ended or limit stopped it.
    for (int t : pending)
        std::printf("qvgame: the game ended at tick %d, before tick %d\n", ticks, t);
    return ok ? ticks : -1;
}
