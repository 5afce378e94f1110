// The day's other games of a season under the score bug: each finished game of the day in
// turn, visitors then home team with their runs, a few seconds each.
#include "hudother.h"

#include "display.h"
#include "fe.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudstyle.h"

#include <cstdio>

uint8_t HUD_otherGames[4 * HUD_OTHERGAMES + 1] = {HUD_OTHERGAMESEND};

int HUD_OtherGameCount() {
    int n = 0;
    while (n < HUD_OTHERGAMES && HUD_otherGames[4 * n] != HUD_OTHERGAMESEND) n++;
    return n;
}

void HUD_DrawOtherGames() {
    if (FE_settings.byte(FE_GAMEMODE) != 1 || GAME_state[GAME_DEMO]) return;
    if (!GAME_state[HUD_GS_INFOBOX]) return;
    const int count = HUD_OtherGameCount();
    if (count == 0) return;
    const int shown = int(uint32_t(GAME_tickClock.load()) / HUD_OTHERGAMETICKS % uint32_t(count));
    const uint8_t *g = &HUD_otherGames[4 * shown];
    // A strip as wide as the score bug above it: the visitors on its left half, the home
    // team on its right, each with its runs.
    const int line = HUD_LineBox();
    const int w = HUD_TextWidth(" Bottom 20th ");
    const int x0 = GAME_state[HUD_GS_SCOREBUGSIDE] ? screenwidth - w - 10 : 10;
    const int y0 = 10 + 3 * line;
    constexpr uint32_t grey = 0xFF303030u, black = 0xFF000000u;
    HUD_FillBox(x0, y0, w, line, grey);
    HUD_FillRect(x0, y0, 2, line, black);
    HUD_FillRect(x0 + w - 2, y0, 2, line, black);
    HUD_FillRect(x0, y0 + line - 2, w, 2, black);
    HUD_SetTextPalette(0);
    char text[24];
    for (int half = 0; half < 2; half++) {
        const int team = g[1 - half], runs = g[3 - half];
        std::snprintf(text, sizeof text, "%s %d", HUD_TeamAbbreviation(team), runs);
        HUD_TextCentred(text, x0 + w / 4 + half * (w / 2), y0 + HUD_textPad);
    }
}
