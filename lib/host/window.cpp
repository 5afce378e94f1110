// Stand-in for the window thread until it exists: the hook is only remembered.
#include "window.h"

static KEYHOOKFUNC keyhook = nullptr;
static int keyhookalt = 0;

void setkeyhook(int altchord, KEYHOOKFUNC callback) {
    keyhookalt = altchord;
    keyhook = callback;
}
