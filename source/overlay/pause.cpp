// The pause menu's engine: opening and closing, the owner, each slot's buttons with the
// repeat, the pointer, the generic navigation of a page, the box and the drawing.
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"

#include "audio.h"
#include "camera.h"
#include "controller.h"
#include "crowd.h"
#include "display.h"
#include "drv3d.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "keyboard.h"
#include "mouse.h"
#include "palette.h"
#include "pbp.h"
#include "platclock.h"
#include "r3dmodes.h"
#include "r3dpalette.h"
#include "r3dtext.h"
#include "replay.h"
#include "save.h"
#include "strategy.h"
#include "window.h"
#include "pausereplay.h"
#include "submenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

char PAUSE_helpText[64] = "";
PAUSE_Journal PAUSE_journal{};

namespace {
constexpr int SLOTS = 8;
enum : int { CUEOPEN = 100, CUERESUME = 101, CUECONFIRM = 102, CUEMOVE = 103 };

bool linkgame() { return GAME_linkGame != 0; }
bool replayplaying() { return GAME_state[GAME_REPLAYPLAYING] != 0; }
void cue(int n) { AUDIO_Command(n, 0); }

// T(v x s) for a 640 x 480 length v and a 16.16 scale.
int scaled(int v, int32_t scale) { return int((int64_t(v) * scale) / 65536); }
int screenW() { return screenwidth > 0 ? screenwidth : 640; }
int screenH() { return screenheight > 0 ? screenheight : 480; }

int shownCount(const PAUSE_MenuPage *page) {
    int n = 0;
    for (int i = 0; page && page->items && i < page->itemCount; i++)
        if (!(page->items[i].kind & PAUSE_ITEMHIDDEN)) n++;
    return n;
}

bool selectable(const PAUSE_MenuPage *page, int i) {
    return i >= 0 && i < page->itemCount &&
           !(page->items[i].kind & (PAUSE_ITEMTEXT | PAUSE_ITEMHIDDEN));
}
} // namespace

// ---------------------------------------------------------------------------------------
// Where the game stands

int PAUSE_BallInMotion() {
    // The running phase: 1 the delivery, 2 a pickoff throw, 3 the ball in play.
    const int phase = GAME_state[GAME_RUNPHASE];
    return phase >= 1 && phase <= 3 ? 1 : 0;
}
int PAUSE_BetweenPlays() { return PAUSE_BallInMotion() ? 0 : 1; }
int PAUSE_ReplayFileShown() { return SAVE_GetLoadedReplay() != nullptr ? 1 : 0; }

// ---------------------------------------------------------------------------------------
// State

int PAUSE_IsMenuOpen() { return PAUSE_journal.menuOpen || PAUSE_menu.currentPage ? 1 : 0; }
int PAUSE_IsTextEntryActive() { return PAUSE_menu.textEntry; }
const void *PAUSE_GetCurrentPage() { return PAUSE_menu.currentPage; }
int PAUSE_GetOwnerController() { return PAUSE_menu.ownerController; }
int PAUSE_IsOwnerLocal() { return CONTROLLER_IsOnThisMachine(PAUSE_menu.ownerController); }
int PAUSE_PageInputMode() { return PAUSE_menu.currentPage ? PAUSE_menu.currentPage->ownerOnly : 0; }
int PAUSE_IsHelpShown() { return PAUSE_menu.helpShown; }
void PAUSE_ToggleHelp() { PAUSE_menu.helpShown = !PAUSE_menu.helpShown; }
void PAUSE_SetRepeatMask(int mask) {
    PAUSE_menu.repeatMask = mask;
    PAUSE_journal.repeatMask = mask;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void PAUSE_InitMenu() {
    std::strcpy(PAUSE_helpText, "Press Escape to Resume Game");
    PAUSE_ClearPages();
    PAUSE_menu = PAUSE_MenuState{};
    // Presses made before this game click nothing in it.
    PAUSE_menu.leftPresses = readmousepresses(nullptr, nullptr, 1);
    PAUSE_menu.rightPresses = readmousepresses(nullptr, nullptr, 2);
    PAUSE_ResetReplayPanel();
    PAUSE_PagesInit();
    SUBMENU_ResetState();
    PAUSE_journal.inits++;
}

void PAUSE_OpenMenu(int controller) {
    PAUSE_journal.opens++;
    // Headless no menu tick would ever close it, but in a link game, where the menu's tick
    // runs on both machines alike; a slot outside the eight is no request.
    if ((GAME_state[GAME_HEADLESS] && !linkgame()) || controller < -1 || controller >= SLOTS) return;
    PAUSE_MenuState &m = PAUSE_menu;
    if (controller >= 0) {
        if (linkgame() && replayplaying() && controller != m.ownerController) return;
        if (m.currentPage) return;
        m.ownerController = uint8_t(controller);
    }
    if (GAME_state[GAME_DEMO]) return;
    // A person may stop the game at any moment (the play waits where it is while the menu is
    // open); a link game waits for the play's end, so that both machines stop between plays.
    if (linkgame() && PAUSE_BallInMotion()) {
        m.reopenPending = 1;
        return;
    }
    if (!m.instantReplay) {
        cue(CUEOPEN);
        HUD_PrepareLineScore();
    }
    CROWDEVENT_PauseMenu();
    if (PBP_GetPlayingSituation() == 21 && PBP_SpeechTime() > 100) PBP_Reset();
    PBP_Hold();
    m.reopenPending = 0;
    GAME_state[GAME_REPLAYVIEWER] = 1;
    if (m.instantReplay) {
        m.instantReplay = 0;
        cue(CUECONFIRM);
        m.helpShown = 0;
        CAMERA_SetDirectorMode(m.savedDirectorMode);
        REPLAY_StopPlayback();
    }
    PAUSE_SetRepeatMask(0x0F);
    if (m.currentPage) {
        m.firstFrame = 1;
        PAUSE_RestPointer();
        return;
    }
    PAUSE_ShowPageItems();
    R3D_SetupGraphicsMenu();
    PAUSE_replayOffset = 0;
    m.textEntry = 0;
    CONTROLLER_UseFullGameKeys();
    PAUSE_HideItemsForGame();
    PAUSE_PushPage(&PAUSE_mainPage);
    for (int s = 0; s < SLOTS; s++) m.last[s] = CONTROLLER_GetHeldButtons(s);
    m.firstFrame = 1;
}

void PAUSE_CloseMenu() {
    PAUSE_MenuState &m = PAUSE_menu;
    PAUSE_ClearPages();
    m.helpShown = 0;
    if (GAME_state[GAME_RUNSTATE] != GAME_RUN_ABANDONED && !m.instantReplay) {
        CROWD_Resume();
        cue(CUERESUME);
        PBP_Hold();
    }
    for (int s = 0; s < SLOTS; s++) m.held[s] = m.pressed[s] = m.last[s] = m.armed[s] = m.counter[s] = 0;
    m.textEntry = 0;
    m.firstFrame = 0;
    // A forced pitching change left unanswered is asked for again by the game.
    SUBMENU_state.openedByGame = 0;
    GAME_state[GAME_REPLAYVIEWER] = 0;
    if (!replayplaying()) GAME_block.savedScene = 0;
}

int PAUSE_OpenRosterMenu(int team) {
    PAUSE_journal.opens++;
    // Nobody could answer the page headless or in a demo game; but in a link game the words
    // that drive it reach both machines, and one without a display keeps the page's state as
    // the other does, so both take the pitcher its owner picks on the same tick.
    if ((GAME_state[GAME_HEADLESS] && !linkgame()) || GAME_state[GAME_DEMO] || team < 0 ||
        team > 1)
        return 0;
    PAUSE_MenuState &m = PAUSE_menu;
    const uint8_t owner = m.ownerController;
    m.ownerController = 0;
    for (int s = SLOTS - 1; s >= 0; s--)
        if (CONTROLLER_Side(s) == team) m.ownerController = uint8_t(s);
    if (!SUBMENU_StartForcedChange(team)) {
        m.ownerController = owner;
        return 0;
    }
    PAUSE_PushPage(&SUBMENU_rosterPage);
    for (int s = 0; s < SLOTS; s++) m.last[s] = CONTROLLER_GetHeldButtons(s);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Buttons

namespace {
PAUSE_Clock repeatclock = nullptr;

// Sixtieths of a second since the last reading (one without a clock, or at the first), at
// most half the repeat's delay: a tap that two readings a slow frame apart both see held is
// one press, not a press and its repeat; a key held through three such readings repeats.
int32_t repeatsteps() {
    PAUSE_MenuState &m = PAUSE_menu;
    // A link game's two machines count the repeat in the ticks they share: each machine's
    // own clock would repeat a held button at other ticks on each. A managed link game's
    // menu is each machine's own, read once a frame while the manager's menu holds the game:
    // its repeat goes by the clock.
    if (!repeatclock || (linkgame() && !EMANAGER_IsOn())) return 1;
    const uint32_t now = repeatclock();
    const uint32_t since = m.repeatReadSet ? now - m.repeatRead : 1;
    m.repeatRead = now;
    m.repeatReadSet = 1;
    return int32_t(std::min<uint32_t>(since, 8));
}
} // namespace

int PAUSE_traceRows = 0;

void PAUSE_SetRepeatClock(PAUSE_Clock clock) {
    repeatclock = clock;
    PAUSE_menu.repeatReadSet = 0;
}

uint32_t PAUSE_RealSixtieths() { return uint32_t(plat_clock()->now() * 60 / 1000000000u); }

void PAUSE_ReadButtons() {
    PAUSE_MenuState &m = PAUSE_menu;
    const int32_t steps = repeatsteps();
    for (int s = 0; s < SLOTS; s++) {
        const int held = CONTROLLER_GetHeldButtons(s);
        int pressed = (held ^ m.last[s]) & held;
        if ((m.last[s] & m.repeatMask) != (held & m.repeatMask)) {
            m.counter[s] = 0;
            m.armed[s] = 0;
        } else {
            m.counter[s] += steps;
        }
        if ((m.counter[s] > 15 && !m.armed[s]) || (m.counter[s] > 8 && m.armed[s])) {
            m.counter[s] = 0;
            m.armed[s] = 1;
            pressed |= held & m.repeatMask;
        }
        m.held[s] = held;
        m.pressed[s] = pressed;
        m.last[s] = held;
    }
}

int PAUSE_TakeTypedKey(int buttons) {
    // Ticks the key at the queue's head has been left for the buttons: a key no reading takes
    // up (its keys read for no slot) is taken after a second, so the typing goes on.
    static int left = 0;
    const uint32_t next = peekkeyqueue();
    const int code = int(next & 0xFFFF), scan = int(next >> 16);
    const bool button =
        (code == 13 && (buttons & PAUSE_SELECT)) || (code == 27 && (buttons & PAUSE_START));
    if (button && keyunread(scan) && left < 60) {
        left++;
        return 0;
    }
    left = 0;
    return getkey();
}

static bool localreplay() { return replayplaying() && !linkgame(); }

int PAUSE_GetHeldButtons() {
    if (localreplay()) {
        int w = 0;
        for (int s = 0; s < SLOTS; s++) w |= PAUSE_menu.held[s];
        return w;
    }
    return PAUSE_menu.held[PAUSE_menu.ownerController % SLOTS];
}

int PAUSE_GetPressedButtons() {
    if (localreplay()) {
        int w = 0;
        for (int s = 0; s < SLOTS; s++) w |= PAUSE_menu.pressed[s];
        return w;
    }
    return PAUSE_menu.pressed[PAUSE_menu.ownerController % SLOTS];
}

void PAUSE_ReadAnyController(int *held, int *pressed) {
    PAUSE_MenuState &m = PAUSE_menu;
    int h = 0, p = 0;
    if (linkgame()) {
        h = m.held[m.ownerController % SLOTS];
        p = m.pressed[m.ownerController % SLOTS];
    } else {
        int winner = -1;
        for (int s = 0; s < SLOTS; s++)
            if (CONTROLLER_IsActive(s) && m.held[s] && CONTROLLER_Side(s) == CONTROLLER_SIDENONE)
                winner = s;
        for (int s = 0; s < 4; s++)
            if (CONTROLLER_IsActive(s) && m.held[s] && CONTROLLER_Side(s) != CONTROLLER_SIDENONE)
                winner = s;
        if (winner >= 0) {
            h = m.held[winner];
            p = m.pressed[winner];
            m.ownerController = uint8_t(winner);
        }
    }
    if (held) *held = h;
    if (pressed) *pressed = p;
}

// ---------------------------------------------------------------------------------------
// The pointer

namespace {

// One button's click for this tick: a press released since the last reading, the press seen
// then or made and released between two readings (a quick click), where it was pressed.
// A press still held waits for its release.
uint8_t pointerclick(int button, bool down, uint8_t wasDown, int32_t *seen, int *x, int *y) {
    const int count = readmousepresses(x, y, button);
    const bool pressed = count != *seen;
    *seen = count;
    return (pressed && !down) || (!pressed && wasDown && !down) ? 1 : 0;
}

} // namespace

void PAUSE_ReadPointer() {
    PAUSE_MenuState &m = PAUSE_menu;
    m.leftClick = m.rightClick = 0;
    if (linkgame() && !EMANAGER_IsOn()) {
        // Presses made while the pointer is not read click nothing later.
        m.leftPresses = readmousepresses(nullptr, nullptr, 1);
        m.rightPresses = readmousepresses(nullptr, nullptr, 2);
        m.leftDown = m.rightDown = m.middleDown = m.anyDown = 0;
        m.pointerMoved = 0;
        return;
    }
    callmousefunc();
    m.lastX = m.pointerX;
    m.lastY = m.pointerY;
    m.pointerX = mousex.load();
    m.pointerY = mousey.load();
    m.pointerMoved = (m.pointerX != m.lastX || m.pointerY != m.lastY) && !m.pointerRests ? 1 : 0;
    m.pointerRests = 0;
    const int b = mousebuttons.load();
    const uint8_t left = b & 1 ? 1 : 0, right = b & 2 ? 1 : 0, middle = b & 4 ? 1 : 0;
    int lx = m.pointerX, ly = m.pointerY, rx = m.pointerX, ry = m.pointerY;
    m.leftClick = pointerclick(1, left, m.leftDown, &m.leftPresses, &lx, &ly);
    m.rightClick = pointerclick(2, right, m.rightDown, &m.rightPresses, &rx, &ry);
    m.clickX = m.leftClick ? lx : m.rightClick ? rx : m.pointerX;
    m.clickY = m.leftClick ? ly : m.rightClick ? ry : m.pointerY;
    m.leftDown = left;
    m.rightDown = right;
    m.middleDown = middle;
    m.anyDown = left | right | middle;
}

int PAUSE_PointerButtons() {
    PAUSE_MenuState &m = PAUSE_menu;
    PAUSE_MenuPage *page = m.currentPage;
    if (!page || page == PAUSE_RosterPage() || m.textEntry) return 0;
    if (linkgame() && !EMANAGER_IsOn()) return 0;
    // A click acts where it was pressed; without one the pointer hovers where it is.
    const bool clicked = m.leftClick || m.rightClick;
    const int x = clicked ? m.clickX : m.pointerX, y = clicked ? m.clickY : m.pointerY;
    const PAUSE_Box box = PAUSE_GetMenuBox();
    const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
    if (!inside) return (m.leftClick ? PAUSE_BACK : 0) | (m.rightClick ? PAUSE_START : 0);
    // The shown item under the pointer, -1 for none.
    const int r = PAUSE_RowHeight();
    int under = -1;
    if (r > 0)
        for (int i = 0, row = (y - box.y) / r; i < page->itemCount; i++) {
            if (page->items[i].kind & PAUSE_ITEMHIDDEN) continue;
            if (row-- == 0) {
                under = i;
                break;
            }
        }
    // The highlight follows the pointer when it moves, and a click acts on the item under
    // the pointer: a pointer resting over an item since before the page opened, or since the
    // keys moved the highlight away, clicks what it points at, not what is highlighted. A
    // page opens on its own highlight wherever the pointer rests.
    if (m.pointerMoved || clicked) {
        if (under >= 0 && selectable(page, under) && page->currentItem != under) {
            page->currentItem = int8_t(under);
            cue(CUEMOVE);
        }
    }
    if (clicked && (under < 0 || !selectable(page, under))) return 0;
    if (!selectable(page, page->currentItem)) return 0;
    const uint32_t kind = page->items[page->currentItem].kind;
    if (kind == PAUSE_ITEMLINK || kind == PAUSE_ITEMACTION)
        return m.leftClick || m.rightClick ? PAUSE_SELECT : 0;
    if (kind == PAUSE_ITEMSLIDER || kind == PAUSE_ITEMCHOICE)
        return (m.leftClick ? PAUSE_LEFT : 0) | (m.rightClick ? PAUSE_RIGHT : 0);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The tick

void PAUSE_MenuFrame() {
    PAUSE_journal.frames++;
    PAUSE_MenuState &m = PAUSE_menu;
    if (m.reopenPending && !m.currentPage) PAUSE_OpenMenu(-1);
    PAUSE_ReadButtons();
    PAUSE_ReadPointer();
    if (replayplaying()) PAUSE_ReplayPanelPointer();
    PAUSE_MenuPage *page = m.currentPage;
    if (!page) {
        m.textEntry = 0;
        CONTROLLER_UseFullGameKeys();
        CONTROLLER_SetKeyboardArrows(1);
        PAUSE_CameraHotKeys();
        return;
    }
    int held = 0, pressed = 0;
    if (page->ownerOnly) {
        held = m.held[m.ownerController % SLOTS];
        pressed = m.pressed[m.ownerController % SLOTS];
    } else {
        PAUSE_ReadAnyController(&held, &pressed);
    }
    if (page != PAUSE_RosterPage()) pressed |= PAUSE_PointerButtons();

    if (m.helpShown) {
        if (pressed & (PAUSE_HELP | PAUSE_BACK | PAUSE_START)) {
            cue(CUECONFIRM);
            m.helpShown = 0;
        }
        return;
    }
    int result = 1;
    if (page->legend && (pressed & PAUSE_HELP) && !m.textEntry) {
        cue(CUECONFIRM);
        m.helpShown = 1;
        result = -1;
    } else if (page->input) {
        result = page->input(pressed);
        if (!m.currentPage) return;
        if (result == 0) {
            PAUSE_PopPage();
            if (!m.currentPage) return;
        }
    }
    page = m.currentPage;
    if (page->itemCount && result == 1) {
        PAUSE_Navigate(pressed, held);
        if (!m.currentPage) return;
    }
    page = m.currentPage;
    if (page->frame) page->frame(m.firstFrame);
    m.firstFrame = 0;
}

// ---------------------------------------------------------------------------------------
// Generic navigation

namespace {
// The next selectable item in a direction, wrapping; -1 when a whole turn finds none.
int step(const PAUSE_MenuPage *page, int from, int dir) {
    const int n = page->itemCount;
    int i = from < 0 || from >= n ? (dir > 0 ? -1 : n) : from;
    for (int k = 0; k < n; k++) {
        i = (i + dir + n) % n;
        if (selectable(page, i)) return i;
    }
    return -1;
}
} // namespace

void PAUSE_Navigate(int pressed, int held) {
    PAUSE_MenuState &m = PAUSE_menu;
    PAUSE_MenuPage *page = m.currentPage;
    if (!page || !page->itemCount || !page->items) return;
    switch (pressed) {
        case PAUSE_UP:
        case PAUSE_DOWN: {
            const int next = step(page, page->currentItem, pressed == PAUSE_UP ? -1 : 1);
            if (next < 0) return;
            page->currentItem = int8_t(next);
            cue(CUEMOVE);
            if (PAUSE_traceRows) {
                std::printf("[PAUSE] row %d\n", next);
                std::fflush(stdout);
            }
            return;
        }
        case PAUSE_START:
            // Escape (start) leaves the page: a page opened from another goes back to it, the
            // pause page resumes the game.
            cue(CUECONFIRM);
            if (page->previous)
                PAUSE_PopPage();
            else
                PAUSE_CloseMenu();
            return;
        case PAUSE_RIGHT:
        case PAUSE_LEFT:
        case PAUSE_SELECT:
        case PAUSE_HELP:
        case PAUSE_ALTERNATE:
        case PAUSE_BACK:
        case PAUSE_ALTSELECT: break;
        default: return;
    }
    if (m.textEntry) return;
    if (pressed == PAUSE_BACK) {
        cue(CUECONFIRM);
        PAUSE_PopPage();
        return;
    }
    const int index = page->currentItem;
    if (!selectable(page, index)) return;
    PAUSE_MenuItem &item = page->items[index];
    const uint32_t kind = item.kind;
    // Volumes are each machine's own: the other machine's owner leaves them alone.
    if (kind == PAUSE_ITEMSLIDER && PAUSE_IsVolumeSlider(static_cast<PAUSE_Slider *>(item.data)) &&
        linkgame() && !PAUSE_IsOwnerLocal() &&
        (pressed == PAUSE_LEFT || pressed == PAUSE_RIGHT || pressed == PAUSE_SELECT ||
         pressed == PAUSE_ALTERNATE))
        return;
    const bool opens = pressed == PAUSE_SELECT || pressed == PAUSE_HELP ||
                       pressed == PAUSE_ALTERNATE || pressed == PAUSE_ALTSELECT;
    if (kind == PAUSE_ITEMLINK) {
        if (!opens || !item.data) return;
        cue(CUECONFIRM);
        PAUSE_PushPage(static_cast<PAUSE_MenuPage *>(item.data));
        m.firstFrame = 1;
    } else if (kind == PAUSE_ITEMACTION) {
        if (!opens) return;
        cue(CUECONFIRM);
        if (item.handler) item.handler();
    } else if (kind == PAUSE_ITEMSLIDER) {
        auto *s = static_cast<PAUSE_Slider *>(item.data);
        const int normal = held & (PAUSE_FAST1 | PAUSE_FAST2) ? 0 : 1;
        switch (pressed) {
            case PAUSE_RIGHT: PAUSE_SliderUp(s, normal); break;
            case PAUSE_LEFT: PAUSE_SliderDown(s, normal); break;
            case PAUSE_SELECT: PAUSE_SliderToMin(s); break;
            case PAUSE_HELP: PAUSE_SliderToMiddle(s); break;
            case PAUSE_ALTERNATE: PAUSE_SliderToMax(s); break;
            default: return;
        }
        cue(CUEMOVE);
        if ((pressed == PAUSE_LEFT || pressed == PAUSE_RIGHT) && PAUSE_IsVolumeSlider(s))
            AUDIO_PlaySfxAtVolume(26, (PAUSE_SliderValue(s) * 127 + 0x8000) >> 16);
    } else if (kind == PAUSE_ITEMCHOICE) {
        auto *c = static_cast<PAUSE_Choice *>(item.data);
        switch (pressed) {
            case PAUSE_LEFT: PAUSE_ChoicePrevious(c); break;
            case PAUSE_RIGHT:
            case PAUSE_SELECT:
            case PAUSE_HELP:
            case PAUSE_ALTERNATE: PAUSE_ChoiceNext(c); break;
            default: return;
        }
        cue(CUEMOVE);
    }
}

// ---------------------------------------------------------------------------------------
// Geometry and drawing

int PAUSE_RowHeight() { return HUD_LineBox(); }

namespace {
// The lowest top of a page of n rows whose rows and frame stay clear of the help strip at
// the foot of the screen; never above the frame's own top edge.
int abovestrip(int n) {
    const int r = PAUSE_RowHeight(), t2 = scaled(2, HUD_scaleX);
    return std::max(screenH() - 5 - r - t2 - n * r, t2);
}

// The main page stands below the matchup panel drawn with it, so that neither hides the
// other's lines: when the rows would then run into the help strip at the foot of the
// screen, the panel and the page are raised together, the panel's frame to the top edge at
// most, and when that is not enough the panel's lines close up (to the text's height at
// most: then PAUSE_GetMenuBox takes the page on up over the panel's foot, its rows come
// first). Answers the page's top and sets the panel's top and line pitch.
int mainpagetop(int n, int *panelTop, int *panelLine) {
    const int H = screenH(), r = PAUSE_RowHeight(), t2 = scaled(2, HUD_scaleX), frame = HUD_PANELFRAME;
    int panel = HUD_MatchupPanelTop(), line = HUD_LineBox();
    const int floor = scaled(31, HUD_scaleY) + scaled(54, HUD_scaleX) + 3 * r;
    const int below = abovestrip(n);
    // The page's frame lies over the panel's foot frame, not over its lines.
    auto under = [&] { return panel + HUD_MatchupPanelHeight(line) + t2; };
    int y = std::max({(H - n * r) / 2 - t2, floor, under()});
    const int up = std::clamp(y - below, 0, std::max(panel - frame, 0));
    panel -= up;
    y -= up;
    if (y > below) {
        const int lines = HUD_MatchupPanelLines();
        line = std::max(int(HUD_textHeight), (below - t2 - panel - HUD_MatchupPanelHeight(0)) / lines);
        y = std::max(under(), below);
    }
    if (panelTop) *panelTop = panel;
    if (panelLine) *panelLine = line;
    return y;
}
} // namespace

PAUSE_Box PAUSE_GetMenuBox() {
    const int W = screenW(), H = screenH(), r = PAUSE_RowHeight();
    const int n = shownCount(PAUSE_menu.currentPage);
    const int w320 = scaled(320, HUD_scaleX), t2 = scaled(2, HUD_scaleX);
    PAUSE_Box box{};
    box.x = (W - w320) / 2 - t2;
    const PAUSE_MenuPage *page = PAUSE_menu.currentPage;
    box.y = page == &PAUSE_mainPage ? mainpagetop(n, nullptr, nullptr) : (H - n * r) / 2 - t2;
    // A page with a legend has the help strip at the foot of the screen: its rows stay clear.
    if (page && page->legend) box.y = std::min(box.y, abovestrip(n));
    box.width = w320 + 2 * t2;
    box.height = n * r;
    return box;
}

PAUSE_Box PAUSE_GetMatchupPanelBox(int *line) {
    int top = 0, pitch = 0;
    mainpagetop(shownCount(&PAUSE_mainPage), &top, &pitch);
    if (line) *line = pitch;
    const int w = HUD_MatchupPanelWidth(), frame = HUD_PANELFRAME;
    return {screenW() / 2 - w / 2 - frame, top - frame, w + 2 * frame, HUD_MatchupPanelHeight(pitch) + 2 * frame};
}

void PAUSE_DrawPage() {
    PAUSE_MenuPage *page = PAUSE_menu.currentPage;
    if (!page || shownCount(page) == 0) return;
    if (page == &PAUSE_mainPage) {
        int line = 0;
        const int top = PAUSE_GetMatchupPanelBox(&line).y + HUD_PANELFRAME;
        HUD_DrawMatchupPanelAt(top, line);
        HUD_DrawWindPanel();
    }
    const PAUSE_Box box = PAUSE_GetMenuBox();
    const int r = PAUSE_RowHeight(), t2 = scaled(2, HUD_scaleX), w320 = scaled(320, HUD_scaleX);
    HUD_MarkZone(box.x, box.y - t2, box.width, box.height + 2 * t2);
    HUD_FillRect(box.x, box.y - t2, box.width, t2, 0xFF000000u);
    HUD_FillRect(box.x, box.y + box.height, box.width, t2, 0xFF000000u);
    HUD_FillRect(box.x, box.y, t2, box.height, 0xFF000000u);
    HUD_FillRect(box.x + box.width - t2, box.y, t2, box.height, 0xFF000000u);
    HUD_SetTextPalette(0);
    const int pad = (r - HUD_textHeight) / 2;
    int row = 0;
    for (int i = 0; i < page->itemCount; i++) {
        PAUSE_MenuItem &item = page->items[i];
        if (item.kind & PAUSE_ITEMHIDDEN) continue;
        const int top = box.y + row++ * r;
        const int inner = box.x + t2;
        HUD_FillRect(inner, top, w320, r, R3D_MENUROWCOLOUR);
        if (i == page->currentItem && !PAUSE_menu.firstFrame) {
            const int lw = HUD_PictureWidth(167), rw = HUD_PictureWidth(209);
            HUD_DrawPicture(167, inner, top);
            if (w320 > lw + rw) HUD_DrawPictureStretchedAlpha(168, inner + lw, top, w320 - lw - rw, r);
            HUD_DrawPicture(209, inner + w320 - rw, top);
        }
        const int ty = top + pad;
        const char *text = item.text ? item.text : "";
        if (item.kind == PAUSE_ITEMCHOICE) {
            auto *c = static_cast<PAUSE_Choice *>(item.data);
            R3D_DrawShadowText(text, inner + 12, ty);
            if (c && !c->values && c->variable) c->current = *c->variable;
            if (c && c->names && c->current >= 0 && c->current < c->count)
                R3D_DrawShadowText(c->names[c->current], inner + w320 * 6 / 10, ty);
        } else if (item.kind == PAUSE_ITEMSLIDER) {
            auto *s = static_cast<PAUSE_Slider *>(item.data);
            R3D_DrawShadowText(text, inner + 12, ty);
            if (s && (s->flags & PAUSE_SLIDERBAR)) {
                const int bx = inner + w320 * 6 / 10, bw = scaled(100, HUD_scaleX), by = top + (r - 6) / 2;
                const int64_t range = int64_t(s->maximum) - s->minimum;
                const int fill = range > 0 ? int((int64_t(PAUSE_SliderValue(s)) - s->minimum) * (bw - 2) / range) : 0;
                static const uint32_t warm[4] = {0xFFB52001u, 0xFFDA4F18u, 0xFFBD9018u, 0xFFE5BC4Eu};
                HUD_FrameBox(bx, by, bw, 6, 1, i == page->currentItem ? 0xFFFFFFFFu : 0xFF000000u);
                for (int k = 0; k < 4 && fill > 0; k++)
                    HUD_FillRect(bx + 1, by + 1 + k, fill, 1, warm[k]);
            } else if (s) {
                char value[32];
                PAUSE_FormatSlider(s, value, sizeof value);
                R3D_DrawShadowText(value, inner + w320 * 3 / 4, ty);
            }
        } else {
            R3D_DrawShadowTextCentred(text, box.x + box.width / 2, ty);
        }
    }
}

int PAUSE_HelpStrip(const PAUSE_ButtonLegend *legend, const char **out, int max) {
    static const char *const menu[] = {"ESC", " - Resume Game", "ENTER", " - Choose Selection", "TAB", " - Help",
                                       nullptr};
    static const char *const submenu[] = {"ESC", " - Back", "ENTER", " - Choose Selection", "TAB", " - Help",
                                          nullptr};
    static const char *const help[] = {"TAB", " - Help", nullptr};
    const PAUSE_MenuPage *page = PAUSE_menu.currentPage;
    const char *const *strip = replayplaying()                ? help
                               : legend && legend->strip      ? legend->strip
                               : page && page->previous       ? submenu
                                                              : menu;
    int n = 0;
    for (; strip[n] && strip[n + 1] && n + 2 <= max; n += 2) {
        out[n] = strip[n];
        out[n + 1] = strip[n + 1];
    }
    return n;
}

void PAUSE_DrawHelp(const PAUSE_ButtonLegend *legend) {
    if (!legend) return;
    const int W = screenW(), H = screenH(), r = PAUSE_RowHeight();
    const int pad = (r - HUD_textHeight) / 2;
    HUD_SetTextPalette(0);
    if (!PAUSE_menu.helpShown) {
        const char *strip[PAUSE_STRIPTEXTS];
        const int count = PAUSE_HelpStrip(legend, strip, PAUSE_STRIPTEXTS);
        const int gap = scaled(5, HUD_scaleX) + 10;
        int width = 0;
        for (int k = 0; k < count; k += 2)
            width += HUD_TextWidth(strip[k]) + HUD_TextWidth(strip[k + 1]) + (k + 2 < count ? gap : 0);
        const int top = H - 5 - r, x0 = (W - width) / 2;
        HUD_MarkZone(x0 - 6, top, width + 12, r);
        HUD_FillRect(x0 - 6, top, width + 12, r, R3D_MENUROWCOLOUR);
        HUD_FrameBox(x0 - 6, top, width + 12, r, 1, 0xFF000000u);
        int x = x0;
        for (int k = 0; k < count; k += 2) {
            R3D_DrawShadowText(strip[k], x, top + pad);
            x += HUD_TextWidth(strip[k]);
            R3D_DrawShadowText(strip[k + 1], x, top + pad);
            x += HUD_TextWidth(strip[k + 1]) + gap;
        }
        return;
    }
    const int w = scaled(280, HUD_scaleX) + 12, h = legend->rows * r + 12;
    const int x = (W - w) / 2, y = (H - h) / 2;
    HUD_MarkZone(x, y, w, h);
    HUD_FillRect(x, y, w, h, R3D_HELPPANELCOLOUR);
    // Grey text: colour words on the card, the palette's entries in software.
    if (R3D_renderer)
        R3D_SetTextColours(R3D_HELPTEXTCOLOUR, R3D_HELPTEXTCOLOUR, 0);
    else
        R3D_SetTextColours(argbtocolour(R3D_HELPTEXTCOLOUR), argbtocolour(R3D_HELPTEXTCOLOUR),
                           argbtocolour(0xFF000000u));
    for (int k = 0; k < legend->rows; k++) {
        const int ty = y + 6 + k * r + pad;
        HUD_TextLeft(legend->text[k][0], x + 12, ty);
        HUD_TextRight(legend->text[k][3], x + w - 12, ty);
    }
    HUD_SetTextPalette(0);
}

void PAUSE_DrawMenu() {
    PAUSE_journal.draws++;
    if (!HUD_CanDraw()) return;
    PAUSE_MenuPage *page = PAUSE_menu.currentPage;
    const bool pointer = !linkgame() || EMANAGER_IsOn();
    // The pointer is a zone of its own: in software only the marked zones reach the screen.
    auto drawpointer = [] {
        HUD_DrawPicture(135, PAUSE_menu.pointerX, PAUSE_menu.pointerY);
        HUD_MarkZone(PAUSE_menu.pointerX, PAUSE_menu.pointerY, HUD_PictureWidth(135), HUD_PictureHeight(135));
    };
    if (!page) {
        if (pointer && (PAUSE_menu.instantReplay || PAUSE_ReplayFileShown())) drawpointer();
        return;
    }
    PAUSE_DrawPage();
    if (page->draw) page->draw();
    if (page->legend) PAUSE_DrawHelp(page->legend);
    if (pointer) drawpointer();
}
