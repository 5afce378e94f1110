// The render options' sub-pages of the pause menu: the resolution page and the display
// mode check's confirmation page.
#include "drv3d.h"
#include "pause.h"
#include "pausepage.h"
#include "r3dframe.h"
#include "r3dmodes.h"

char PAUSE_resolutionNames[PAUSE_RESOLUTIONMODES][24] = {};

namespace {

// The current mode's item becomes current on the page's first frame.
void resolutionframe(int first) {
    if (first) PAUSE_resolutionPage.currentItem = int8_t(R3D_modeTable.current + 1);
}

void checkframe(int first) {
    if (first) PAUSE_checkResolutionsPage.currentItem = 2;
}

void pop() { PAUSE_PopPage(); }

// clang-format off
PAUSE_MenuItem resolutionitems[1 + PAUSE_RESOLUTIONMODES] = {
    {"In Gameplay, F9 will return to 640x480", PAUSE_ITEMTEXT, nullptr, nullptr},
#define MODEITEM(n) {PAUSE_resolutionNames[n], PAUSE_ITEMACTION, nullptr, PAUSE_SetResolution}
    MODEITEM(0),  MODEITEM(1),  MODEITEM(2),  MODEITEM(3),  MODEITEM(4),
    MODEITEM(5),  MODEITEM(6),  MODEITEM(7),  MODEITEM(8),  MODEITEM(9),
    MODEITEM(10), MODEITEM(11), MODEITEM(12), MODEITEM(13), MODEITEM(14),
#undef MODEITEM
};
// clang-format on

PAUSE_MenuItem checkitems[4] = {
    {"This will take a few seconds and", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"may cause your monitor to flicker.", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"Continue", PAUSE_ITEMACTION, nullptr, R3D_ProbeDisplayModes},
    {"Cancel", PAUSE_ITEMACTION, nullptr, pop},
};

} // namespace

PAUSE_MenuPage PAUSE_resolutionPage = {
    1, 0, 1, nullptr, nullptr, resolutionframe, nullptr, nullptr, resolutionitems};
PAUSE_MenuPage PAUSE_checkResolutionsPage = {4,          0,       1,       nullptr,   nullptr,
                                             checkframe, nullptr, nullptr, checkitems};

void PAUSE_SetResolution() {
    if (PAUSE_IsOwnerLocal()) R3D_SetGraphicsMode(PAUSE_resolutionPage.currentItem - 1);
    PAUSE_PopPage();
}
