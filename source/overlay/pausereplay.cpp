// The replay save pages of the pause menu: a scrolling list of the forty replay slots and
// the page on which a slot's name is typed before the replay recorded so far is written.
#include "pausereplay.h"
#include "pause.h"
#include "pausepage.h"

#include "audio.h"
#include "controller.h"
#include "debugprint.h"
#include "font.h"
#include "gameblock.h"
#include "keyboard.h"
#include "save.h"
#include "window.h"

#include <cstdio>
#include <cstring>

char PAUSE_replayDirectory[SAVE_DIRECTORYBYTES];
char PAUSE_replayRows[PAUSE_REPLAYROWS][SAVE_NAMEBYTES];
int32_t PAUSE_replayOffset = 0;
int32_t PAUSE_replaySlot = 0;
char PAUSE_replayTitle[40] = "REPLAY SAVE";
char PAUSE_replayEditTitle[40] = "SAVE REPLAY (EDITING)";

namespace {

debugchannel channel{1};
enum : int { CUECONFIRM = 102, CUEMOVE = 103 };
constexpr const char *EMPTY = "\tEmpty Slot\t";
constexpr int LASTOFFSET = SAVE_SLOTS - PAUSE_REPLAYROWS; // 30
constexpr int MAXNAME = 29, MAXNAMEPIXELS = 90;

void cue(int n) { AUDIO_Command(n, 0); }

using Row = const char *const[4];
constexpr const char *KSTART = "\x84", *KBLUE = "\x80", *KUPDOWN = "\x89\x88", *KGREEN = "D";
Row listRows[] = {{KSTART, "", "Start", "Continue"},
                  {KUPDOWN, "", "", "Change Selection"},
                  {KGREEN, "", "Green", "Edit Item"},
                  {KBLUE, "", "Blue", "Help"}};
Row editRows[] = {{KSTART, "", "Start", "Continue"}, {KGREEN, "", "Green", "Save Replay"}};
const PAUSE_ButtonLegend listLegend = {4, listRows};
const PAUSE_ButtonLegend editLegend = {2, editRows};

void nothing() {}

PAUSE_MenuItem listItems[1 + PAUSE_REPLAYROWS] = {
    {PAUSE_replayTitle, PAUSE_ITEMTEXT, nullptr, nullptr},
#define QV_ROW(n) {PAUSE_replayRows[n], PAUSE_ITEMLINK, &PAUSE_replayEditPage, nullptr}
    QV_ROW(0), QV_ROW(1), QV_ROW(2), QV_ROW(3), QV_ROW(4),
    QV_ROW(5), QV_ROW(6), QV_ROW(7), QV_ROW(8), QV_ROW(9),
#undef QV_ROW
};
PAUSE_MenuItem editItems[1 + PAUSE_REPLAYROWS] = {
    {PAUSE_replayEditTitle, PAUSE_ITEMTEXT, nullptr, nullptr},
#define QV_ROW(n) {PAUSE_replayRows[n], PAUSE_ITEMACTION, nullptr, nothing}
    QV_ROW(0), QV_ROW(1), QV_ROW(2), QV_ROW(3), QV_ROW(4),
    QV_ROW(5), QV_ROW(6), QV_ROW(7), QV_ROW(8), QV_ROW(9),
#undef QV_ROW
};

void readdirectory() {
    SAVE_LoadDirectory(SAVE_REPLAY, PAUSE_replayDirectory);
    PAUSE_RefreshReplayRows();
}

// Leaves the editing page for the list: typed keys no longer, every game key back. Keys still
// queued (typed after the Enter that saved, or before the Escape) are dropped, so that none of
// them acts as a game key afterwards.
int endediting() {
    flushkeys();
    PAUSE_menu.textEntry = 0;
    CONTROLLER_UseFullGameKeys();
    return 0;
}

char *editedrow() {
    const int row = PAUSE_replaySlot - PAUSE_replayOffset;
    return row >= 0 && row < PAUSE_REPLAYROWS ? PAUSE_replayRows[row] : nullptr;
}

void dropcursor(char *name) {
    const size_t n = std::strlen(name);
    if (n && name[n - 1] == '_') name[n - 1] = 0;
}

void addcursor(char *name) {
    const size_t n = std::strlen(name);
    if (n + 1 < size_t(SAVE_NAMEBYTES)) {
        name[n] = '_';
        name[n + 1] = 0;
    }
}

// One typed key on the name (without its cursor): Backspace removes the last character, a
// printable key is added while the name has room; other keys do nothing.
void typekey(char *name, int key) {
    const size_t n = std::strlen(name);
    if (key == 8) {
        if (n) name[n - 1] = 0;
    } else if (key >= 0x20 && key <= 0x7F && int(n) < MAXNAME && textpixels(name) < MAXNAMEPIXELS) {
        name[n] = char(key);
        name[n + 1] = 0;
    }
}

} // namespace

PAUSE_MenuPage PAUSE_replaySavePage = {1 + PAUSE_REPLAYROWS, 0, 1, nullptr, PAUSE_ReplayListInput,
                                       PAUSE_ReplayListFrame, nullptr, &listLegend, listItems};
PAUSE_MenuPage PAUSE_replayEditPage = {1 + PAUSE_REPLAYROWS, 0, 1, nullptr, PAUSE_ReplayEditInput,
                                       PAUSE_ReplayEditFrame, nullptr, &editLegend, editItems};

void PAUSE_RefreshReplayRows() {
    for (int row = 0; row < PAUSE_REPLAYROWS; row++) {
        const int slot = PAUSE_replayOffset + row;
        const char *name = slot >= 0 && slot < SAVE_SLOTS ? PAUSE_replayDirectory + slot * SAVE_NAMEBYTES : "";
        char stored[SAVE_NAMEBYTES];
        std::memcpy(stored, name, sizeof stored - 1);
        stored[SAVE_NAMEBYTES - 1] = 0; // a directory entry need not end within its bytes
        std::snprintf(PAUSE_replayRows[row], SAVE_NAMEBYTES, "%s", stored[0] ? stored : EMPTY);
    }
}

void PAUSE_ReplayListFrame(int first) {
    if (first) {
        readdirectory();
        flushkeys();
    }
    const int current = PAUSE_replaySavePage.currentItem;
    PAUSE_replaySlot = PAUSE_replayOffset + current - 1;
    std::snprintf(PAUSE_replayTitle, sizeof PAUSE_replayTitle, "REPLAY SAVE ( %d )", PAUSE_replayOffset + current);
}

int PAUSE_ReplayListInput(int pressed) {
    const int current = PAUSE_replaySavePage.currentItem;
    const int before = PAUSE_replayOffset;
    int result = 1;
    if (pressed == PAUSE_DOWN && current == PAUSE_REPLAYROWS) {
        if (PAUSE_replayOffset < LASTOFFSET) {
            PAUSE_replayOffset++;
            cue(CUEMOVE);
        }
        result = -1;
    } else if (pressed == PAUSE_UP && current == 1) {
        if (PAUSE_replayOffset > 0) {
            PAUSE_replayOffset--;
            cue(CUEMOVE);
        }
        result = -1;
    }
    if (PAUSE_replayOffset != before) PAUSE_RefreshReplayRows();
    return result;
}

void PAUSE_ReplayEditFrame(int first) {
    if (!first) return;
    PAUSE_menu.textEntry = 1;
    CONTROLLER_UseShortGameKeys();
    PAUSE_replayEditPage.currentItem = int8_t(PAUSE_replaySlot - PAUSE_replayOffset + 1);
    std::strcpy(PAUSE_replayEditTitle, "SAVE REPLAY (EDITING)");
    char *name = editedrow();
    if (name && PAUSE_IsOwnerLocal()) {
        if (std::strcmp(name, EMPTY) == 0) name[0] = 0;
        addcursor(name);
    }
    flushkeys();
}

int PAUSE_ReplayEditInput(int pressed) {
    if (pressed & PAUSE_START) {
        readdirectory();
        return endediting();
    }
    // Only the owner's machine writes; the other follows the owner's select, and what is
    // typed on it goes nowhere.
    if (!PAUSE_IsOwnerLocal()) {
        if (pressed & PAUSE_SELECT) return endediting();
        flushkeys();
        return -1;
    }
    char *name = editedrow();
    if (!name || !name[0]) return -1;
    dropcursor(name);
    // Select (Enter) saves, and so does Green, which the page's legend offers for it. A typist
    // puts several keys in one frame and the name takes one a frame, so the keys typed before
    // the Enter may still be queued when it is seen: they join the name first, up to the
    // Enter's own entry.
    if (pressed & (PAUSE_SELECT | PAUSE_ALTERNATE)) {
        for (int k = 0; k < KEYQUEUE_SIZE && peekkeycode(); k++) {
            const int key = getkey(); // 0 when a hot key took the entry
            if (key == 13) break;
            typekey(name, key);
        }
        cue(CUECONFIRM);
        const int rc = SAVE_WriteReplay(PAUSE_replaySlot, name);
        if (rc == SAVE_OK || GAME_linkGame) {
            readdirectory();
            return endediting();
        }
        std::strcpy(PAUSE_replayEditTitle, "SAVE FAILED");
        debugprintf(&channel, 1, "replay save: slot %d (\"%s\") could not be written (%d)\n",
                    PAUSE_replaySlot + 1, name, rc);
    } else if (const int key = PAUSE_TakeTypedKey(PAUSE_SELECT | PAUSE_START)) {
        // One key a frame; the keys typed after it stay queued for the next frames. An Enter
        // or Escape the buttons have yet to read stays queued for them.
        std::strcpy(PAUSE_replayEditTitle, "SAVE REPLAY (EDITING)");
        typekey(name, key);
    }
    addcursor(name);
    return -1;
}
