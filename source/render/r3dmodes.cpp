// Graphics modes and the quality settings' menu: the display mode check, the mode switch,
// the resolution page and the render options page with its presets.
#include "r3dmodes.h"

#include "ddlayer.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "hudstyle.h"
#include "install.h"
#include "keyboard.h"
#include "loadfile.h"
#include "main.h"
#include "mem.h"
#include "mouse.h"
#include "palette.h"
#include "pause.h"
#include "pausepage.h"
#include "r3dframe.h"
#include "strategy.h"
#include "timer.h"
#include "vortik.h"

#include <cstdio>
#include <cstring>

// Indexed by R3D_QPLAYER to R3D_QTRAIL, the same order as SETTINGS; the loops that copy between
// the two rely on it. The choice lists of the page point into this array.
int32_t R3D_qualityTemp[5] = {0, 0, 1, 1, 1};

namespace {

constexpr int SETTINGS[5] = {FE_PLAYERQUALITY, FE_SHADOWQUALITY, FE_OBJECTDETAIL, FE_FIELDQUALITY,
                             FE_BALLTRAIL};

// The position of a name is the value stored in the settings, so 0 is the highest quality here,
// while for the ball trail 0 is off.
const char *const PLAYERNAMES[3] = {"High", "Medium", "Low"};
const char *const SHADOWNAMES[4] = {"High", "Medium", "Low", "Off"};
const char *const FIELDNAMES[2] = {"High", "Low"};
const char *const TRAILNAMES[2] = {"Off", "On"};

bool card() { return R3D_renderer != 0; }

// The live settings into the menu's copies; the choice lists then show (and step from)
// what the copies hold, also when the settings were changed elsewhere since the page was
// opened.
void livetotemps() {
    // Object detail is copied with the rest but has no choice list, so five words are read and
    // only four lists are brought into step.
    for (int i = 0; i < 5; i++) R3D_qualityTemp[i] = int32_t(FE_settings.word(SETTINGS[i]));
    PAUSE_Choice *choices[4] = {&R3D_playerChoice, &R3D_shadowChoice, &R3D_fieldChoice,
                                &R3D_trailChoice};
    // A setting outside its list's range leaves the list's position alone, since that position
    // would otherwise point past the names.
    for (PAUSE_Choice *c : choices)
        if (c->variable && *c->variable >= 0 && *c->variable < c->count) c->current = *c->variable;
}

void preset(int player, int shadows, int field, int trail) {
    // Without local ownership of the menu a preset changes neither settings nor copies; the page's
    // frame handler applies the same test before it writes.
    if (!PAUSE_IsOwnerLocal()) return;
    const int values[5] = {player, shadows, 1, field, trail};
    for (int i = 0; i < 5; i++) FE_settings.setword(SETTINGS[i], uint32_t(values[i]));
    // The copies must follow at once: the page's frame handler writes them back over the settings,
    // and old copies would undo the preset.
    livetotemps();
    R3D_MarkJerseysDirty();
}

void setlabel(R3D_ModeEntry &e) {
    // The remainders keep each number to four digits so that the label has a fixed width: 640 by
    // 480 becomes " 640x 480".
    std::snprintf(e.label, sizeof e.label, "%4ix%4i", int(e.width % 10000), int(e.height % 10000));
}

void setdisplaysettings(const R3D_ModeEntry &e) {
    // The word at FE_DISPLAYMODE itself holds the index into the mode table and is written
    // separately; the three words after it hold the size and depth, which the mode check reads to
    // find the wanted mode again.
    FE_settings.setword(FE_DISPLAYMODE + 4, uint32_t(e.width));
    FE_settings.setword(FE_DISPLAYMODE + 8, uint32_t(e.height));
    FE_settings.setword(FE_DISPLAYMODE + 12, uint32_t(e.bits));
}

// Takes its size from screenwidth and screenheight, so it has to be called after these are set for
// the new mode. The result is null for an empty screen or when the window cannot be created.
WINDOW *scenewindow() {
    if (screenwidth <= 0 || screenheight <= 0) return nullptr;
    WINDOW *w = createwindow(screenwidth, screenheight, 8, defaultheapflags);
    if (!w) std::fprintf(stderr, "[R3D] no memory for a %dx%d window\n", screenwidth, screenheight);
    return w;
}

// The rows must stay in the order of the R3D_ITEM values, because R3D_SetupGraphicsMenu switches
// items on and off by those numbers.
PAUSE_MenuItem graphicsitems[R3D_GRAPHICSITEMS] = {
    {"Graphics Resolution", PAUSE_ITEMACTION, nullptr, R3D_OpenResolutionPage},
    {"Check Resolutions", PAUSE_ITEMLINK, &PAUSE_checkResolutionsPage, nullptr},
    {"Player Quality", PAUSE_ITEMCHOICE, &R3D_playerChoice, nullptr},
    {"Shadow Quality", PAUSE_ITEMCHOICE, &R3D_shadowChoice, nullptr},
    {"Field Quality", PAUSE_ITEMCHOICE, &R3D_fieldChoice, nullptr},
    {"Ball Trail", PAUSE_ITEMCHOICE, &R3D_trailChoice, nullptr},
    {"              ", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"P90 Default Settings", PAUSE_ITEMACTION, nullptr, R3D_PresetP90},
    {"P133 Default Settings", PAUSE_ITEMACTION, nullptr, R3D_PresetP133},
    {"P200 Default Settings", PAUSE_ITEMACTION, nullptr, R3D_PresetP200},
};

} // namespace

// The count in each of these lists has to match the length of its name table, as it is also the
// limit livetotemps checks a setting against.
PAUSE_Choice R3D_playerChoice = {3, 0, &R3D_qualityTemp[R3D_QPLAYER], nullptr, PLAYERNAMES};
PAUSE_Choice R3D_shadowChoice = {4, 0, &R3D_qualityTemp[R3D_QSHADOWS], nullptr, SHADOWNAMES};
PAUSE_Choice R3D_fieldChoice = {2, 0, &R3D_qualityTemp[R3D_QFIELD], nullptr, FIELDNAMES};
PAUSE_Choice R3D_trailChoice = {2, 0, &R3D_qualityTemp[R3D_QTRAIL], nullptr, TRAILNAMES};

PAUSE_MenuPage R3D_renderOptionsPage = {
    R3D_GRAPHICSITEMS,     0,       1,       nullptr,      R3D_GraphicsPageInput,
    R3D_GraphicsPageFrame, nullptr, nullptr, graphicsitems};

// ---- the render options page

int R3D_GraphicsPageInput(int) {
    // Reading the live settings first means that a step starts from the value in force; a stale
    // copy would be written back by the next call of the frame handler.
    livetotemps();
    R3D_MarkJerseysDirty();
    return 1;
}

void R3D_GraphicsPageFrame(int firstFrame) {
    // On the first frame the copies are only filled. Writing them out here would overwrite the
    // settings with whatever the copies held from an earlier visit.
    if (firstFrame) {
        livetotemps();
        return;
    }
    if (!PAUSE_IsOwnerLocal()) return;
    // Kept from before the loop, which overwrites this word, so that a change of object detail can
    // be noticed and the still-frame count restarted.
    const uint32_t detail = FE_settings.word(FE_OBJECTDETAIL);
    for (int i = 0; i < 5; i++) FE_settings.setword(SETTINGS[i], uint32_t(R3D_qualityTemp[i]));
    if (FE_settings.word(FE_OBJECTDETAIL) != detail) R3D_stillFrames = 0;
}

// The arguments are positions in the name tables, in the order player, shadows, field, trail. Here
// 2, 3, 1, 0 reads Low, Off, Low, Off, while the P200 preset's 0, 0, 0, 1 reads High, High, High,
// On.
void R3D_PresetP90() { preset(2, 3, 1, 0); }
void R3D_PresetP133() { preset(1, 2, 1, 1); }
void R3D_PresetP200() { preset(0, 0, 0, 1); }

void R3D_SetupGraphicsMenu() {
    PAUSE_MenuPage *p = &R3D_renderOptionsPage;
    // All items are enabled first, so that what an earlier call disabled for another renderer or a
    // link game does not stay disabled.
    PAUSE_EnableItem(p, -1);
    const bool link = GAME_linkGame != 0;
    if (!card()) {
        PAUSE_DisableItem(p, link ? R3D_ITEMCHECKMODES : R3D_ITEMBALLTRAIL);
    } else {
        PAUSE_DisableItem(p, R3D_ITEMCHECKMODES);
        if (!link) {
            PAUSE_DisableItem(p, R3D_ITEMRESOLUTION);
            PAUSE_DisableItem(p, R3D_ITEMFIELD);
        }
    }
}

// ---- the mode table

int R3D_SaveModeTable() {
    const char *path = INSTALL_DataPath("grmodes.bin");
    // The table is written as it lies in memory, so a change to the layout of R3D_ModeTable also
    // changes the format of grmodes.bin. An empty path counts as a failed save.
    if (!path[0] || !savefileadr(path, &R3D_modeTable, int32_t(sizeof R3D_modeTable))) {
        std::fprintf(stderr, "[R3D] the display modes could not be saved to grmodes.bin\n");
        return 0;
    }
    return 1;
}

void R3D_PrepareResolutionPage() {
    const R3D_ModeTable &t = R3D_modeTable;
    // Item 0 of the page is not a mode, so mode i stands in row i + 1. A count outside 0 to 15 is
    // brought into that range: with 3 modes the page has 4 items, and mode 2 is row 3.
    const int count = t.count < 0 ? 0 : t.count > 15 ? 15 : t.count;
    PAUSE_resolutionPage.itemCount = uint8_t(count + 1);
    PAUSE_resolutionPage.currentItem = int8_t(t.current + 1);
}

void R3D_OpenResolutionPage() {
    const R3D_ModeTable &t = R3D_modeTable;
    PAUSE_MenuPage &page = PAUSE_resolutionPage;
    R3D_PrepareResolutionPage();
    const int count = page.itemCount - 1;
    FE_settings.setword(FE_DISPLAYMODE, uint32_t(t.current));
    // Everything is disabled before the usable rows are enabled one by one, so rows left from a
    // longer list cannot be chosen. While EMANAGER_IsOn holds, modes under 640 by 480 stay
    // disabled too.
    PAUSE_DisableItem(&page, -1);
    PAUSE_EnableItem(&page, 0);
    for (int i = 0; i < count; i++) {
        const R3D_ModeEntry &e = t.entries[i];
        std::snprintf(PAUSE_resolutionNames[i], sizeof PAUSE_resolutionNames[i], "%.11s", e.label);
        if (!EMANAGER_IsOn() || (e.width >= 640 && e.height >= 480)) PAUSE_EnableItem(&page, i + 1);
    }
    PAUSE_PushPage(&page);
    // The page opens from an item's action, not from a link: its frame handler is told of
    // its first frame here, so that the row of the mode in use becomes current (the push
    // alone leaves the first row, the smallest mode, current).
    PAUSE_menu.firstFrame = 1;
}

void R3D_ProbeDisplayModes() {
    const int n = getnumdisplaymodes();
    auto *info = n > 0 ? static_cast<DISPLAYMODE *>(reservememadr(
                             "gmodeInfo", int32_t(n * sizeof(DISPLAYMODE)), defaultheapflags))
                       : nullptr;
    auto *tags = info ? static_cast<int32_t *>(reservememadr(
                            "gmode tags", int32_t(n * sizeof(int32_t)), defaultheapflags))
                      : nullptr;
    // One test covers all the failures: with no modes or no memory for info, tags is null as well.
    // Only info can need releasing here, and the page and the mode table are left as they were.
    if (!tags) {
        if (info) releasememadr(info);
        std::fprintf(stderr, "[R3D] the display modes could not be checked (%d modes)\n", n);
        return;
    }
    for (int i = 0; i < n; i++) {
        getmodeinfo(i, &info[i]);
        tags[i] = n - 1 - i;
    }
    // Only the index list is sorted, by width and then height. Equal sizes are not swapped, so
    // they stay in the reversed order in which tags was filled.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; i++) {
            const DISPLAYMODE &a = info[tags[i]], &b = info[tags[i + 1]];
            if (a.width > b.width || (a.width == b.width && a.height > b.height)) {
                std::swap(tags[i], tags[i + 1]);
                swapped = true;
            }
        }
    }

    // Saved before the first trial switch and set again after the last one, once the old mode is
    // back.
    uint32_t palette[256];
    getpalette(0, 256, palette);
    // The modes tried each take the pointer with them; it goes back where it was.
    const int pointerx = mousex.load(), pointery = mousey.load();
    const int wantw = int(FE_settings.word(FE_DISPLAYMODE + 4));
    const int wanth = int(FE_settings.word(FE_DISPLAYMODE + 8));
    R3D_ModeTable t{};
    t.index640 = -1;
    for (int k = 0; k < n && t.count < 15; k++) {
        const DISPLAYMODE &m = info[tags[k]];
        if (m.bits != 8) continue;
        bool listed = false;
        for (int i = 0; i < t.count; i++)
            listed |= t.entries[i].width == m.width && t.entries[i].height == m.height;
        // A size counts as listed only after it came up, so a second entry of the same size is
        // still tried when the first one failed.
        if (listed) continue;
        const int up = initgraphics(m.width, m.height, 8);
        MAIN_SetKeyHook();
        waitticks(20);
        // A success result is not enough: the screen must also have exactly the size asked for, or
        // the table would offer a mode that shows as another.
        if (!up || isdisplaymodex() || screenwidth != m.width || screenheight != m.height) continue;
        R3D_ModeEntry &e = t.entries[t.count];
        e = {m.width, m.height, 8, {}};
        setlabel(e);
        // When the wanted size is not among those that come up, current stays 0, the smallest
        // mode, and index640 likewise stays -1 when there is no 640 by 480.
        if (m.width == wantw && m.height == wanth) t.current = t.count;
        if (m.width == 640 && m.height == 480) t.index640 = t.count;
        t.count++;
    }
    releasememadr(tags);
    releasememadr(info);

    if (!initgraphics(wantw > 0 ? wantw : 640, wanth > 0 ? wanth : 480, 8))
        std::fprintf(stderr, "[R3D] the display could not be set back to %dx%d\n", wantw, wanth);
    MAIN_SetKeyHook();
    setpalette(0, 256, palette);
    movemouse(pointerx, pointery);
    // The table is replaced only by a check that found at least one mode, so a failed check cannot
    // empty the resolution page.
    if (t.count > 0) {
        t.renderer = R3D_renderer;
        R3D_modeTable = t;
        FE_settings.setword(FE_DISPLAYMODE, uint32_t(t.current));
        R3D_SaveModeTable();
    } else {
        std::fprintf(stderr, "[R3D] no 8-bit display mode came up; the mode table is kept\n");
    }
    R3D_fullFlip = 1;
    // The page the check ran from is taken off first, so the resolution page opens over the one
    // below it.
    PAUSE_PopPage();
    R3D_OpenResolutionPage();
}

int R3D_SetGraphicsMode(int index) {
    R3D_MarkJerseysDirty();
    // The 3D card's path never switches modes: at most it reloads the palette, and it returns 0.
    // Only a completed pass through the software path returns 1.
    if (card()) {
        if (EMANAGER_IsOn() && EMANAGER_CopyPalette(R3D_managerPalette)) {
            // Entries whose low 24 bits are zero all get the same value, 0xff000000, before the
            // palette and its inverse are made.
            for (uint32_t &c : R3D_managerPalette)
                if ((c & 0xffffff) == 0) c = 0xff000000u;
            setpalette(0, 256, R3D_managerPalette);
            makeinversepalette();
        }
        return 0;
    }
    R3D_ModeTable &t = R3D_modeTable;
    if (index == t.current || index < 0 || index >= t.count) return 0;
    const R3D_ModeEntry &e = t.entries[index];
    // A mode that is too small is replaced by the 640 by 480 one. The test against index640 keeps
    // this to a single repeat, and when there is none the index is -1, which the range check above
    // turns into a return of 0.
    if (EMANAGER_IsOn() && (e.width < 640 || e.height < 480) && index != t.index640)
        return R3D_SetGraphicsMode(t.index640);
    setdisplaysettings(e);
    screenwidth = e.width;
    screenheight = e.height;
    t.current = index;
    FE_settings.setword(FE_DISPLAYMODE, uint32_t(index));
    PAUSE_resolutionPage.currentItem = int8_t(index + 1);
    R3D_fullFlip = 1;
    R3D_SaveModeTable();

    uint32_t palette[256];
    // The colours are read while the old mode is still up and are set again at the end, after the
    // windows and the frame have been prepared.
    getpalette(0, 256, palette);
    if (R3D_sceneWindow) deletewindow(R3D_sceneWindow);
    if (R3D_backgroundWindow) deletewindow(R3D_backgroundWindow);
    // Both pointers are cleared at once because the new windows are made only after the mode
    // switch, and either may then still come back null.
    R3D_sceneWindow = R3D_backgroundWindow = nullptr;
    HUD_SetupForResolution(e.width, e.height);
    if (!initgraphics(e.width, e.height, e.bits))
        std::fprintf(stderr, "[R3D] the display could not be set to %dx%d\n", e.width, e.height);
    MAIN_SetKeyHook();
    // The new mode may have put the pointer elsewhere; where it is now is no move of the
    // person's hand on an open menu page.
    PAUSE_RestPointer();
    R3D_backgroundWindow = scenewindow();
    R3D_sceneWindow = scenewindow();
    // The new scene and background windows hold nothing yet: the next frame draws every
    // layer (a still count of 1 would be counted on to 2 by that frame, which then draws
    // only the moving layers over the empty windows).
    R3D_stillFrames = 0;
    R3D_BeginFrame();
    setcliprect(0, 0, screenwidth, screenheight);
    setpalette(0, 256, palette);
    return 1;
}
