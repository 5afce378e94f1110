/*
 * Writes each message to stderr and, where boxes are switched on and a display exists, also shows
 * it in an SDL box that holds the caller until it is dismissed.
 */
#include "platmsgbox.h"

#include "plathost.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>

static std::atomic<int> boxeson{1};

void plat_setmessageboxes(int on) { boxeson.store(on ? 1 : 0); }

static bool boxesallowed() {
    if (!boxeson.load()) return false;
    // Any value that is not empty switches boxes off, even "0".
    const char *off = std::getenv("QV_NO_MSGBOX");
    if (off && *off) return false;
    const char *ci = std::getenv("CI");
    if (ci && *ci) return false;
    return plat_hasdisplay() != 0;
}

void plat_messagebox(const char *caption, const char *text) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    if (boxesallowed())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "",
                                 text ? text : "", nullptr);
}
