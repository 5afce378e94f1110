// The chat page of link games over the game's link: the typed line, the ten-line history
// and the lines the other machine sends.
#include "pausechat.h"
#include "pause.h"
#include "pausepage.h"

#include "controller.h"
#include "display.h"
#include "font.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "keyboard.h"
#include "r3dtext.h"

#include <cstdio>
#include <cstring>

PAUSE_ChatState PAUSE_chat{};

namespace {

PAUSE_ChatState &C = PAUSE_chat;

using Row = const char *const[4];
Row chatRows[] = {{"\x84", "", "Start", "Exit Chat"}, {"\x80", "", "Blue", "Help"}};
const PAUSE_ButtonLegend chatLegend = {2, chatRows};

int T(int v, int32_t scale) { return int((int64_t(v) * scale) / 65536); }
int W() { return screenwidth > 0 ? screenwidth : 640; }
int H() { return screenheight > 0 ? screenheight : 480; }
bool printable(int c) { return c >= 0x20 && c <= 0x7E; }

// A line joins the history; a full history drops its oldest line for it.
void addline(const char *text, int32_t tag) {
    if (C.tags[C.write] != PAUSE_CHATEMPTY && C.write == C.oldest) C.oldest = (C.oldest + 1) % PAUSE_CHATLINES;
    std::snprintf(C.history[C.write], PAUSE_CHATBYTES, "%s", text);
    C.tags[C.write] = tag;
    C.write = (C.write + 1) % PAUSE_CHATLINES;
}

} // namespace

PAUSE_MenuPage PAUSE_chatPage = {0, 0, 1, nullptr, PAUSE_ChatInput, PAUSE_ChatFrame, PAUSE_ChatDraw,
                                 &chatLegend, nullptr};

void PAUSE_ChatFrame(int first) {
    if (!first) return;
    // The link's line waiting to be taken stays: it shows on the page's first tick.
    std::memset(&C, 0, sizeof C);
    PAUSE_menu.textEntry = 1;
    CONTROLLER_UseShortGameKeys();
    flushkeys();
}

int PAUSE_ChatInput(int pressed) {
    // Enter is the chat's own key, taken from the queue; Escape is its start button, left
    // queued for the buttons while they have yet to read it.
    const int key = PAUSE_TakeTypedKey(PAUSE_START);
    const size_t n = std::strlen(C.typed);
    if (key == 8) {
        if (n) C.typed[n - 1] = 0;
    } else if (key == 13) {
        if (n) {
            addline(C.typed, PAUSE_CHATLOCAL);
            GAME_SendChatLine(C.typed);
            C.typed[0] = 0;
        }
    } else if (printable(key)) {
        // Only printable characters: a control code never reaches the other machine. The
        // line stops where the page's box would; a machine without a display has no box (and
        // no font to measure with), and the characters alone bound its line.
        const int room = T(500, HUD_scaleX) - 20 * T(5, HUD_scaleX);
        if (n <= 62 && (GAME_state[GAME_HEADLESS] || textpixels(C.typed) < room)) {
            C.typed[n] = char(key);
            C.typed[n + 1] = 0;
        }
    }
    // Escape leaves the chat for the pause page it was opened from: typed keys no longer,
    // every game key back.
    if (pressed == PAUSE_START) {
        PAUSE_menu.textEntry = 0;
        CONTROLLER_UseFullGameKeys();
        return 0;
    }
    // The link's line holds up to 99 characters: the history keeps the first 63, and
    // nothing the other machine sends is drawn unless it is printable.
    char line[GAME_CHATBYTES] = {};
    if (GAME_TakeChatLine(line)) {
        line[GAME_CHATBYTES - 1] = 0;
        size_t k = 0;
        for (const char *p = line; *p && k < PAUSE_CHATBYTES - 1; p++)
            if (printable(uint8_t(*p))) C.received[k++] = *p;
        C.received[k] = 0;
        addline(C.received, PAUSE_CHATREMOTE);
    }
    return 1;
}

int PAUSE_ChatLine(int k, char *out, int size) {
    if (k < 0 || k >= PAUSE_CHATLINES) return 0;
    const int slot = (C.oldest + k) % PAUSE_CHATLINES;
    if (C.tags[slot] == PAUSE_CHATEMPTY) return 0;
    std::snprintf(out, size_t(size), "%s: %s", C.tags[slot] == PAUSE_CHATREMOTE ? "REMOTE" : "LOCAL",
                  C.history[slot]);
    return 1;
}

void PAUSE_ChatDraw() {
    if (!HUD_CanDraw()) return;
    const int A = T(25, HUD_scaleY), B = T(5, HUD_scaleX), E = T(30, HUD_scaleY), w = T(500, HUD_scaleX);
    const int x = (W() - w) / 2, y = (H() - (11 * A + 4 * B + E)) / 2;
    constexpr uint32_t DARK = 0xFF0C1E7Eu, BLUE = 0xFF2124D6u;
    HUD_MarkZone(x, y, w, 10 * A + 2 * B);
    HUD_FillRect(x, y, w, 10 * A + 2 * B, DARK);
    HUD_FillRect(x + B, y + B, w - 2 * B, 10 * A, BLUE);
    HUD_SetTextPalette(0);
    for (int k = 0; k < PAUSE_CHATLINES; k++) {
        char line[PAUSE_CHATBYTES + 16];
        if (!PAUSE_ChatLine(k, line, sizeof line)) break;
        HUD_LogText(line);
        R3D_DrawShadowText(line, x + T(4, HUD_scaleX), y + B + k * A + T(2, HUD_scaleY));
    }
    const int iy = y + 10 * A + 2 * B;
    HUD_MarkZone(x, iy, w, E + 2 * B);
    HUD_FillRect(x, iy, w, E + 2 * B, DARK);
    HUD_FillRect(x + B, iy + B, w - 2 * B, E, BLUE);
    if (C.typed[0]) {
        HUD_LogText(C.typed);
        R3D_DrawShadowText(C.typed, x + T(4, HUD_scaleX), iy + B + T(2, HUD_scaleY));
    }
}
