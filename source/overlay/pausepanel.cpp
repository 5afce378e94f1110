// The replay panel: its layout and drawing every frame of a replay's playback, and the
// pause menu's side of it: the pointer over its buttons, the clicked button turned into the
// player's buttons and commands, and the light that follows the player.
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "pausereplay.h"

#include "audio.h"
#include "camera.h"
#include "display.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "replay.h"

// Nothing clicked or lit until a playback's first tick.
PAUSE_ReplayPanel PAUSE_replayPanel{{}, 0, 0, 0, 0, -1, -1};

namespace {
enum : int {
    STOP,
    PLAY,
    PLAYBACK,
    FRAMEADVANCE,
    FRAMEBACK,
    TONEWEST,
    TOOLDEST,
    SAVE,
    HELP,
    KNOB,
    MENU,
    UNUSED,
};
constexpr int32_t LIT = 7; // ticks a lit button stays pressed

struct Pictures {
    int16_t unlit, lit;
};
constexpr Pictures pictures[11] = {{164, 225}, {160, 221}, {163, 224}, {159, 220},
                                   {161, 222}, {158, 219}, {162, 223}, {157, 218},
                                   {155, 216}, {156, 217}, {165, 174}};

const char *const cameraNames[8] = {"Ground Level", "Field Level", "Box Seat Cam", "Press Level",
                                    "Aerial Cam",   "Strike Cam",  "Locked Cam",   "Manual Cam"};

#define KEYS_START "\x84"
#define KEYS_SELECT "\x85"
#define KEYS_TAB "\x80"
#define KEYS_LEFTRIGHT "\x86 \x87"
#define KEYS_UPDOWN "\x89\x88"
const char *const normalRows[8][4] = {
    {KEYS_START, KEYS_START, "Start", "Return to Menu"},
    {KEYS_SELECT, KEYS_SELECT, "Select", "Change Cameras"},
    {"Tap A", "Tap A", "Tap Red", "Frame Back"},
    {"A", "A", "Red", "Rewind"},
    {"S", "S", "Yellow", "Play/Stop"},
    {"Tap D", "Tap D", "Tap Green", "Frame Advance"},
    {"D", "D", "Green", "Fast Forward"},
    {KEYS_TAB, KEYS_TAB, "Blue", "Toggle Help"},
};
const char *const manualRows[15][4] = {
    {KEYS_START, KEYS_START, "Start", "Return to Menu"},
    {KEYS_SELECT, KEYS_SELECT, "Select", "Change Cameras"},
    {"Tap A", "Tap A", "Tap Red", "Frame Back"},
    {"A", "A", "Red", "Rewind"},
    {"S", "S", "Yellow", "Play/Stop"},
    {"Tap D", "Tap D", "Tap Green", "Frame Advance"},
    {"D", "D", "Green", "Fast Forward"},
    {KEYS_UPDOWN, KEYS_UPDOWN, KEYS_UPDOWN, "Move Forward/Back"},
    {KEYS_LEFTRIGHT, KEYS_LEFTRIGHT, KEYS_LEFTRIGHT, "Move Left/Right"},
    {"Hold 2 " KEYS_LEFTRIGHT, "Hold 2 " KEYS_LEFTRIGHT, "Hold R1" KEYS_LEFTRIGHT, "Rotate Left/Right"},
    {"Hold 2 " KEYS_UPDOWN, "Hold 2 " KEYS_UPDOWN, "Hold R1" KEYS_UPDOWN, "Rotate Up/Down"},
    {"Hold 4 " KEYS_LEFTRIGHT, "Hold 4 " KEYS_LEFTRIGHT, "Hold R2" KEYS_LEFTRIGHT, "Zoom In/Out"},
    {"Hold 4 " KEYS_UPDOWN, "Hold 4 " KEYS_UPDOWN, "Hold R2" KEYS_UPDOWN, "Move In/Out"},
    {"Hold 1", "Hold 1", "Hold L1", "Move/Rotate Slowly"},
    {KEYS_TAB, KEYS_TAB, "Blue", "Toggle Help"},
};

int screenW() { return screenwidth > 0 ? screenwidth : 640; }
int screenH() { return screenheight > 0 ? screenheight : 480; }

bool inside(int x, int y, int bx, int by, int bw, int bh) {
    return x >= bx && x < bx + bw && y >= by && y < by + bh;
}

int playmode() { return REPLAY_current ? REPLAY_current->playState : 0; }

// The save button is offered for a replay of this game's plays, between plays.
bool saveoffered() { return PAUSE_BetweenPlays() && !PAUSE_ReplayFileShown(); }

void place(int b, int x, int y, int w, int h) {
    PAUSE_PanelButton &r = PAUSE_replayPanel.buttons[b];
    r.x = x;
    r.y = y;
    r.width = w;
    r.height = h;
}

// The rectangles of the panel and its buttons for this mode: the knob on its track above a
// row of the seven transport buttons (oldest, frame back, backward, stop, play, frame
// advance, newest), then save, menu and help.
void layout() {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    const int bw = HUD_PictureWidth(pictures[0].unlit), bh = HUD_PictureHeight(pictures[0].unlit);
    const int g2 = HUD_ScaledX(2), g4 = HUD_ScaledX(4), g5 = HUD_ScaledY(5), g7 = HUD_ScaledX(7),
              g12 = HUD_ScaledX(12);
    const int row = 7 * bw + 6 * g2 + g12 + 3 * bw + 2 * g4;
    P.width = row + 2 * g7;
    P.height = 2 * bh + 3 * g5;
    P.x = (screenW() - P.width) / 2;
    // Above the help strip at the foot of the screen.
    P.y = screenH() - 5 - PAUSE_RowHeight() - g7 - P.height;
    const int left = P.x + g7, top = P.y + g5, lower = top + bh + g5;
    static constexpr int order[7] = {TOOLDEST, FRAMEBACK, PLAYBACK, STOP, PLAY, FRAMEADVANCE, TONEWEST};
    int x = left;
    for (int b : order) {
        place(b, x, lower, bw, bh);
        x += bw + g2;
    }
    x += g12 - g2;
    for (int b : {SAVE, MENU, HELP}) {
        place(b, x, lower, bw, bh);
        x += bw + g4;
    }
    // The track runs the row's width; the knob's x is measured from its right end by the
    // images stepped back from the newest, so it moves left as playback goes back (with no
    // images held it stands at the right end).
    const int length = row - bw;
    const int count = REPLAY_FrameCount(), back = REPLAY_current ? REPLAY_current->frameIndex : 0;
    int knob = left + length;
    if (count > 0) knob -= int(int64_t(length) * back / count);
    place(KNOB, knob, top, bw, bh);
    place(UNUSED, P.x, P.y, 0, 0);
    P.buttons[UNUSED].state = PAUSE_PANELABSENT;
}

void drawbutton(int b) {
    const PAUSE_PanelButton &r = PAUSE_replayPanel.buttons[b];
    const int id = r.state == PAUSE_PANELPRESSED ? pictures[b].lit : pictures[b].unlit;
    HUD_DrawPicture(id, r.x, r.y);
}

// A lit button acts a few ticks after its light went out: the save button opens the menu
// on the replay save list, the menu button the menu. It acts once.
void act(int b) {
    PAUSE_PanelButton &r = PAUSE_replayPanel.buttons[b];
    if (r.state != PAUSE_PANELPRESSED || r.countdown >= 3) return;
    r.state = PAUSE_PANELHOVER;
    r.countdown = 0;
    PAUSE_OpenMenu(-1);
    if (b != SAVE || !PAUSE_menu.currentPage) return;
    PAUSE_ClearPages();
    PAUSE_PushPage(&PAUSE_replaySavePage);
    PAUSE_menu.firstFrame = 1;
}
} // namespace

const PAUSE_ButtonLegend PAUSE_replayLegend{8, normalRows};
const PAUSE_ButtonLegend PAUSE_replayManualLegend{15, manualRows};

void PAUSE_ResetReplayPanel() {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    for (PAUSE_PanelButton &b : P.buttons) {
        b.state = PAUSE_PANELIDLE;
        b.countdown = 0;
    }
    P.buttons[UNUSED].state = PAUSE_PANELABSENT;
    P.clicked = -1;
    P.highlight = -1;
}

void PAUSE_ReplayPanelPointer() {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    const PAUSE_MenuState &m = PAUSE_menu;
    P.clicked = -1;
    // A click acts on the button where it was pressed; the pointer lights the one it is over.
    const bool click = m.leftClick != 0;
    const bool in = inside(m.pointerX, m.pointerY, P.x, P.y, P.width, P.height) ||
                    (click && inside(m.clickX, m.clickY, P.x, P.y, P.width, P.height));
    for (int b = 0; b < PAUSE_PANELBUTTONS; b++) {
        PAUSE_PanelButton &r = P.buttons[b];
        if (r.state == PAUSE_PANELABSENT) continue;
        if (!in) {
            if (r.state == PAUSE_PANELHOVER) r.state = PAUSE_PANELIDLE;
            if (r.state == PAUSE_PANELPRESSED && --r.countdown <= 0) r.state = PAUSE_PANELIDLE;
            continue;
        }
        if (r.state == PAUSE_PANELPRESSED && --r.countdown <= 0) r.state = PAUSE_PANELHOVER;
        if (click && inside(m.clickX, m.clickY, r.x, r.y, r.width, r.height)) {
            P.clicked = b;
        } else if (inside(m.pointerX, m.pointerY, r.x, r.y, r.width, r.height)) {
            if (r.state == PAUSE_PANELIDLE) r.state = PAUSE_PANELHOVER;
        } else if (r.state != PAUSE_PANELPRESSED) {
            r.state = PAUSE_PANELIDLE;
        }
    }
    if (P.highlight >= 0 && P.highlight < PAUSE_PANELBUTTONS &&
        P.buttons[P.highlight].state != PAUSE_PANELABSENT) {
        P.buttons[P.highlight].state = PAUSE_PANELPRESSED;
        P.buttons[P.highlight].countdown = LIT;
    }
    if (!in) return;
    act(SAVE);
    act(MENU);
}

int PAUSE_ReplayPanelInput(int *command) {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    int bits = 0, cmd = -1;
    bool acts = true;
    const int mode = playmode();
    switch (P.clicked) {
        case STOP:
            acts = mode != 0;
            bits = 0x800;
            break;
        case PLAY:
            acts = mode != 1;
            bits = 0x800;
            cmd = 1;
            break;
        case PLAYBACK:
            acts = mode != 2;
            cmd = 2;
            break;
        case FRAMEADVANCE: bits = 0x40; break;
        case FRAMEBACK: bits = 0x10; break;
        case TONEWEST: cmd = 5; break;
        case TOOLDEST: cmd = 6; break;
        case SAVE:
            acts = saveoffered();
            cmd = 7;
            break;
        case HELP: bits = 0x20; break;
        case KNOB: bits = 0x100; break;
        case MENU: cmd = 10; break;
        default: acts = false; break;
    }
    if (!acts) {
        bits = 0;
        cmd = -1;
    } else {
        AUDIO_Command(102, 0);
    }
    P.clicked = -1;
    P.highlight = -1;
    if (command) *command = cmd;
    return bits;
}

void PAUSE_ReplayPanelHighlight(int button) {
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    if (button >= 0) {
        P.highlight = button;
        return;
    }
    if (P.highlight >= 0 || !REPLAY_current) return;
    switch (REPLAY_current->playState) {
        case 1: P.highlight = PLAY; break;
        case 2: P.highlight = PLAYBACK; break;
        default:
            switch (REPLAY_current->stepState) {
                case 0: P.highlight = PAUSE_IsHelpShown() ? HELP : STOP; break;
                case 1:
                case 2: P.highlight = FRAMEADVANCE; break;
                default: P.highlight = FRAMEBACK; break;
            }
    }
}

void HUD_DrawReplayPanel() {
    if (!HUD_CanDraw()) return;
    PAUSE_ReplayPanel &P = PAUSE_replayPanel;
    layout();
    HUD_SetTextPalette(0);
    const int t = HUD_ScaledX(2);
    HUD_MarkZone(P.x, P.y, P.width, P.height);
    HUD_FillRect(P.x, P.y, P.width, P.height, 0xFF000000u);
    HUD_FillRect(P.x + t, P.y + t, P.width - 2 * t, P.height - 2 * t, 0xFF0000AAu);
    const int camera = CAMERA_GetReplayCamera();
    const char *name = camera >= 0 && camera < 8 ? cameraNames[camera] : "";
    const int bannerH = HUD_PictureHeight(167) > 0 ? HUD_PictureHeight(167) : HUD_LineBox();
    HUD_DrawBanner(P.x + P.width / 2, P.y - HUD_ScaledY(4) - bannerH, name, 2, 2, HUD_ScaledX(160));
    // The track under the knob.
    const PAUSE_PanelButton &first = P.buttons[TOOLDEST], &knob = P.buttons[KNOB];
    const int trackW = P.buttons[HELP].x + P.buttons[HELP].width - first.x;
    HUD_DrawPictureStretchedAlpha(154, first.x, knob.y, trackW, knob.height);
    for (int b : {KNOB, TOOLDEST, FRAMEBACK, PLAYBACK, STOP, PLAY, FRAMEADVANCE, TONEWEST}) drawbutton(b);
    if (saveoffered()) {
        if (P.buttons[SAVE].state == PAUSE_PANELABSENT) P.buttons[SAVE].state = PAUSE_PANELIDLE;
        drawbutton(SAVE);
    } else {
        // Not drawn, so not clicked either.
        P.buttons[SAVE].state = PAUSE_PANELABSENT;
    }
    drawbutton(MENU);
    drawbutton(HELP);
    PAUSE_DrawHelp(camera == 7 ? &PAUSE_replayManualLegend : &PAUSE_replayLegend);
}
