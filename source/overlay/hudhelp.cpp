// The controls help, the pitch-type selection and the strategy menus.
#include "hudhelp.h"

#include "atbat.h"
#include "controller.h"
#include "display.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "r3dtext.h"
#include "strategy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- tables ----------------------------------------------------------------------------

const HUD_MenuGroup HUD_offenceMenu[3] = {
    {0x0600,
     {"\x87 Normal Swing", "\x89 Power Swing", "\x86 Grounder Swing", "\x88 Sac Fly Swing",
      "  Take Pitch", "  Swing Through", nullptr}},
    {0x0400,
     {"\x87 Double Steal", "\x89 Steal 2nd", "\x86 Steal 3rd", "\x88 Steal Home",
      "  Aggressive Baserunning", "  Cautious Baserunning", nullptr}},
    {0x0200,
     {"\x87 Drag Bunt", "\x89 Push Bunt", "\x86 Bunt for Hit", "\x88 Sac Bunt", "  Hit & Run",
      nullptr}},
};

// HUD_DefenceGroup returns an index into this table and HUD_DrawDefenceMenu picks labels by that
// index, so the order matters: 0 and 1 open for anyone, 2 and 3 only for a computer-driven
// controller. The infield group uses all eight options, leaving just the ninth element for the
// closing null.
const HUD_MenuGroup HUD_defenceMenu[4] = {
    {0x1000,
     {"\x87 Outfield Right", "\x89 Outfield Out", "\x86 Outfield Left", "\x88 Outfield In",
      "  Outfield Normal", nullptr}},
    {0x2000,
     {"\x87 Infield Right", "\x89 Infield Out", "\x86 Infield Left", "\x88 Infield In",
      "  Infield Normal", "  Double Play Depth", "  Guard Lines", "  Prep for Bunt", nullptr}},
    {0x0200, {"\x87 Pickoff 1st", "\x89 Pickoff 2nd", "\x86 Pickoff 3rd", nullptr}},
    {0x0400, {"\x87 Pitch Around", "\x89 Int Walk", "\x86 Pitchout", "\x88 Select Pitch", nullptr}},
};

const char *const HUD_pitchNames[9] = {"FAST", "MFST", "CHNG", "SINK", "KNCL",
                                       "SLDR", "CURV", "SCRW", "SPLT"};

// Only the first label of a pair is used for the bunt group, which has a fifth row but no sixth.
const char *const HUD_offenceLabels[HUD_DEVICECLASSES][2] = {
    {"S", "A"}, {"\x93", "\x97"}, {"\x98", "\x90"}, {"S", "A"}, {"\x91", "\x90"}};
const char *const HUD_outfieldLabels[HUD_DEVICECLASSES] = {"S", "\x93", "\x98", "S", "\x91"};
const char *const HUD_infieldLabels[HUD_DEVICECLASSES][4] = {
    {"S", "W", "A", "D"},
    {"\x93", "\x95", "\x97", "\x92"},
    {"\x98", "\x91", "\x90", "\x99"},
    {"S", "W", "A", "D"},
    {"\x91", "\x99", "\x90", "\x98"}};
// Chosen by place in the offered list, not by pitch type: the first pitch offered takes the first
// label whatever it is.
const char *const HUD_pitchLabels[HUD_DEVICECLASSES][4] = {
    {"S", "D", "A", "W"},
    {"\x93", "\x92", "\x97", "\x95"},
    {"\x98", "\x99", "\x90", "\x91"},
    {"\x89\x90", "\x86 \x90", "\x88\x90", "\x87\x90"},
    {"\x91", "\x98", "\x90", "\x99"}};
const char *const HUD_battingLegends[HUD_DEVICECLASSES] = {
    "  A  Power   D  Bunt   S  Normal",
    "  \x97  Power   \x92  Bunt   \x93  Normal",
    "  \x90  Power   \x99  Bunt   \x98  Normal",
    "  \x90  Power   \x90+\x91  Bunt   \x90  Normal",
    "  \x90  Power   \x98  Bunt   \x91  Normal"};
const char *const HUD_locationLabels[HUD_DEVICECLASSES][2] = {
    {"S+", "D+"}, {"\x93+", "\x92+"}, {"\x98+", "\x99+"}, {"\x90+", "\x91+"}, {"\x91+", "\x98+"}};

// Fills the list and returns how many entries it holds. HUD_DrawPitchSelect calls it without a
// null test, so a replacement must be a real function.
int (*HUD_pitchList)(int list[4]) = ATBAT_ListPitchTypes;

namespace {

constexpr uint32_t BLUE = 0xFF2124D6u, BLACK = 0xFF000000u, GREY = 0xFF4E4E4Eu;
constexpr const char *ARROWS = "\x89\x88\x86 \x87";

int L() { return HUD_LineBox(); }
int X(int v) { return HUD_ScaledX(v); }
int Y(int v) { return HUD_ScaledY(v); }
int width(const char *s) { return HUD_TextWidth(s); }

constexpr auto &logtext = HUD_LogText;
constexpr auto &textleft = HUD_TextLeft;
constexpr auto &textcentred = HUD_TextCentred;
// Here x is the centre of the text, not its left edge: a text 40 wide at x 100 starts at 80. The
// text is logged first because the drawing goes straight to R3D.
void shadowcentred(const char *t, int x, int y) {
    logtext(t);
    R3D_DrawShadowText(t, x - HUD_TextWidth(t) / 2, y);
}

// Null when there is no actor or its controller number lies outside the slot array. Callers take
// null to mean that no controller is bound.
const CONTROLLER_Slot *actorcontroller(const GAME_Actor *a) {
    if (!a || a->controller < 0 || a->controller >= GAME_CONTROLLERS) return nullptr;
    return &CONTROLLER_slots[a->controller];
}

int count(const HUD_MenuGroup &g) {
    // The bound is tested before the element is read, so a full group stops at eight even without
    // looking at its null.
    int n = 0;
    while (n < HUD_MENUOPTIONS && g.options[n]) n++;
    return n;
}

// The rows of a strategy menu: a black box, a blue strip a row, each row's label and text
// centred on the strip.
void drawmenu(const HUD_MenuGroup &g, int boxx, int w, const char *const labels[HUD_MENUOPTIONS]) {
    const int n = count(g), line = L();
    // Centres the rows on the screen's middle: with a height of 480, six rows and a line of 16,
    // top is 240 - 48 = 192.
    const int top = screenheight / 2 - n * line / 2;
    HUD_MarkZone(boxx, top - 1, w + 4, n * line + 2);
    HUD_FillBox(boxx, top - 1, w + 4, n * line + 2, BLACK);
    HUD_SetTextPalette(0);
    for (int i = 0; i < n; i++) {
        const int y = top + i * line;
        HUD_FillRect(boxx + 2, y, w, line, BLUE);
        char text[96];
        // A row without a label prints its option alone. With one, the label goes in front of the
        // option's two spaces, so "S" and "  Take Pitch" give "S  Take Pitch".
        std::snprintf(text, sizeof text, "%s%s", labels[i] ? labels[i] : "", g.options[i]);
        textcentred(text, boxx + 2 + w / 2, y + 1);
    }
}

} // namespace

int HUD_LabelClass(int deviceClass) {
    // Negative classes also become 0, so the result can index any of the label tables directly.
    return deviceClass >= 0 && deviceClass < HUD_DEVICECLASSES ? deviceClass : 0;
}

int HUD_ActorDeviceClass(int actor) {
    const CONTROLLER_Slot *c = actorcontroller(GAME_ActorAt(actor));
    return c ? HUD_LabelClass(c->deviceClass) : 0;
}

void HUD_LocationLine(char *out, int deviceClass, int ball) {
    std::snprintf(out, 64, "%s%s%s", HUD_locationLabels[HUD_LabelClass(deviceClass)][ball ? 1 : 0],
                  ARROWS, ball ? " - Ball" : " - Strike");
}

// The first match wins, so the order of the table counts: 0x0600 holds the bits of both other
// masks and must be tested first. Held 0x0600 gives 0, 0x0400 alone gives 1 and 0x0200 alone gives
// 2.
int HUD_OffenceGroup(int held) {
    for (int g = 0; g < 3; g++)
        if ((held & HUD_offenceMenu[g].mask) == HUD_offenceMenu[g].mask) return g;
    return -1;
}

// With bits of several groups held, the lowest index wins: 0x3000 opens the outfield group, not
// the infield one.
int HUD_DefenceGroup(int held, int computerDriven) {
    for (int g = 0; g < 4; g++) {
        // Relies on the restricted groups standing last in the table. Held 0x0400 gives -1 here
        // for a person and 3 for a computer-driven controller.
        if (g >= 2 && !computerDriven) break;
        if (held & HUD_defenceMenu[g].mask) return g;
    }
    return -1;
}

// ---- controls help ---------------------------------------------------------------------

void HUD_DrawFielderHint() {
    if (GAME_state[GAME_DERBY] || GAME_playState != 17 || GAME_block.ballHolder != GAME_NONE)
        return;
    const int side = GAME_state[GAME_BATTINGSIDE] ? 0 : 1; // the side in the field
    // Stays -1 until a controller on the fielding side with a record is found. HUD_LabelClass
    // never returns a negative, so the first one found ends the loop and -1 afterwards means
    // nobody is there to read the hint.
    int device = -1;
    for (int c = 0; c < GAME_CONTROLLERS && device < 0; c++)
        if (CONTROLLER_Side(c) == side && CONTROLLER_Record(c))
            device = HUD_LabelClass(CONTROLLER_Record(c)->deviceClass);
    if (device < 0) return;
    // The switch button: W on the keyboard, Blue on a pad.
    char line[64];
    std::snprintf(line, sizeof line, "%s - Nearest Fielder", device == 0 ? "W" : "\x80");
    const int w = width(line) + X(8), h = L() + 4;
    const int x = screenwidth / 2 - w / 2, y = screenheight - 8 - h;
    HUD_MarkZone(x, y, w, h);
    HUD_FillBox(x, y, w, h, BLUE);
    HUD_FrameBox(x, y, w, h, 1, BLACK);
    HUD_SetTextPalette(0);
    textcentred(line, screenwidth / 2, y + 2 + HUD_textPad);
}

void HUD_DrawControls() {
    // Drawn ahead of the Help mode test, so the hint appears even with the help turned off.
    HUD_DrawFielderHint();
    if (!HUD_overlayModeHelp) return;
    const int state = GAME_playState;
    if (GAME_state[GAME_DERBY]) {
        // The derby shows the batting controls outside states 40 and 44 to 48, and returns before
        // the pitch location can be considered.
        if (state != 40 && !(state >= 44 && state <= 48)) HUD_DrawBattingControls();
        return;
    }
    const bool atbat = GAME_state[HUD_GS_ATBATVIEW] == 1;
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    // The batting help covers every state up to 10, the pitch location only state 10 itself. When
    // people play both sides the two can share a frame, one at the bottom right and the other at
    // the top centre.
    if (batter && CONTROLLER_ActorTeamIsHuman(batter) && atbat && state <= 10)
        HUD_DrawBattingControls();
    const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    if (pitcher && CONTROLLER_ActorTeamIsHuman(pitcher) && atbat &&
        GAME_state[HUD_GS_INFOBOX] == 0 && state == 10 && ATBAT_PitchClockExpired())
        HUD_DrawPitchLocation();
}

void HUD_DrawBattingControls() {
    const int line = L();
    const char *legend = HUD_battingLegends[HUD_ActorDeviceClass(GAME_block.batter)];
    // The batting team's emblem: the home team's picture 32, the visitors' 73.
    const int picture = GAME_state[GAME_BATTINGSIDE] ? 73 : 32;
    const int emblem = HUD_PictureWidth(picture), cap = HUD_PictureWidth(213);
    // The box widens beyond its minimum when the emblem, legend and right-hand cap need more room,
    // as legends differ in length between device classes.
    const int w = std::max(X(260), emblem + width(legend) + cap + X(12));
    const int h = 2 * line + 4;
    const int x = screenwidth - 8 - w, y = screenheight - 8 - h;
    HUD_MarkZone(x, y, w, h);
    HUD_FillBox(x, y, w, h, BLACK);
    // The background picture stops short of the right edge by the width of picture 213, which
    // closes the box. If picture 172 has no width, the plain black fill remains.
    if (HUD_PictureWidth(172) > 0) {
        HUD_DrawPictureStretched(172, x, y, w - cap, h);
        HUD_DrawPicture(213, x + w - cap, y);
    }
    HUD_DrawPicture(picture, x, y);
    const int inner = x + emblem;
    HUD_DrawPlayerLine("Batting Controls", GAME_block.batter, inner, y + 2, w - emblem - 2, 0);
    HUD_SetTextPalette(0);
    textleft(legend, inner + X(4), y + line + 2 + HUD_textPad);
}

void HUD_DrawPitchLocation() {
    const int line = L();
    char sample[64];
    // A fixed sample sets the width, trailing spaces included, so the box keeps its size whichever
    // device class supplies the labels.
    std::snprintf(sample, sizeof sample, "S+%s - Strike        ", ARROWS);
    const int w = width(sample);
    const int x = screenwidth / 2 - w / 2, y0 = Y(8);
    HUD_MarkZone(x - 2, y0, w + 4, 3 * line + 8);
    HUD_FillBox(x, y0, w + 2, 3 * line + 4, GREY);
    HUD_FrameBox(x + 1, y0 + 1, w, 3 * line + 2, 1, BLACK);
    HUD_DrawTitleStrip(x, y0, w);
    HUD_SetTextPalette(0);
    textcentred("Pitch Location", screenwidth / 2, y0 + HUD_textPad);
    const int deviceClass = HUD_ActorDeviceClass(GAME_block.pitcher);
    char text[64];
    for (int ball = 0; ball < 2; ball++) {
        HUD_LocationLine(text, deviceClass, ball);
        // Row 0 belongs to the title, so the strike line goes on row 1 and the ball line on row 2.
        textleft(text, x + 6, y0 + (1 + ball) * line + 2 + HUD_textPad);
    }
}

// ---- pitch select and strategy menus ---------------------------------------------------

void HUD_DrawPitchSelect() {
    if (EMANAGER_IsOn()) return;
    const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    const bool managerPick = STRATEGY_state.defense() == ATBAT_CALL_MANAGER &&
                             GAME_state[GAME_PITCHKIND] == ATBAT_NOPITCH;
    // The second row carries the button labels. It appears when a controller is bound to the
    // pitcher, or while the manager's call is set and no pitch has been chosen.
    const int rows = actorcontroller(pitcher) || managerPick ? 2 : 1;
    const int line = L(), b = X(2);
    // Four names, each padded with a space on both sides, so that they never run together.
    const int w = 4 * width(" FAST ") + 2 * b, h = rows * line;
    const int x = screenwidth / 2 - w / 2, y = line + Y(8);
    HUD_MarkZone(x, y, w, h);
    HUD_FillBox(x, y, w, h, GREY);
    HUD_FrameBox(x + b, y + b, w - 2 * b, h - 2 * b, b, BLACK); // inside the edges
    int list[ATBAT_LISTLENGTH] = {};
    // The clamp keeps a count from the hook within the list and the four labels of a class.
    const int n = pitcher ? std::clamp(HUD_pitchList(list), 0, int(ATBAT_LISTLENGTH)) : 0;
    if (n == 0) return; // no pitch to offer: the box alone
    HUD_SetTextPalette(0);
    const int inner = w - 2 * b;
    const int deviceClass = HUD_ActorDeviceClass(GAME_block.pitcher);
    for (int i = 0; i < n; i++) {
        // Centres each name in an equal share of the inner width. With 200 inside and four pitches
        // the centres fall at 25, 75, 125 and 175; with two, at 50 and 150.
        const int cx = x + b + inner * (2 * i + 1) / (2 * n);
        const int type = list[i];
        // A type outside the name table leaves its column without a name, though the button label
        // below is still drawn.
        if (type >= 0 && type < 9) shadowcentred(HUD_pitchNames[type], cx, y + HUD_textPad);
        if (rows == 2) textcentred(HUD_pitchLabels[deviceClass][i], cx, y + line + HUD_textPad);
    }
}

void HUD_DrawOffenceMenu() {
    const int slot = GAME_state[MANAGE_GS_OFFENSEMENU];
    if (slot >= GAME_CONTROLLERS) return;
    // The group is worked out afresh from the held buttons on each draw, so letting go of the
    // modifier leaves nothing drawn even while the overlay is listed.
    const int g = HUD_OffenceGroup(CONTROLLER_slots[slot].heldButtons);
    if (g < 0) return;
    const int deviceClass = HUD_LabelClass(CONTROLLER_slots[slot].deviceClass);
    const char *labels[HUD_MENUOPTIONS] = {};
    labels[4] = HUD_offenceLabels[deviceClass][0];
    if (g != 2) labels[5] = HUD_offenceLabels[deviceClass][1];
    // Measured from one long option with room for a label, so the menu keeps the same width in all
    // three groups.
    const int w = width("    Aggressive Baserunning") + 10;
    drawmenu(HUD_offenceMenu[g], X(5) - 2, w, labels);
}

void HUD_DrawDefenceMenu() {
    const int slot = GAME_state[MANAGE_GS_DEFENSEMENU];
    if (slot >= GAME_CONTROLLERS) return;
    const CONTROLLER_Slot &c = CONTROLLER_slots[slot];
    const int g = HUD_DefenceGroup(c.heldButtons, CONTROLLER_GetMode(&c) == CONTROLLER_COMPUTER);
    if (g < 0) return;
    const int deviceClass = HUD_LabelClass(c.deviceClass);
    const char *labels[HUD_MENUOPTIONS] = {};
    // The pickoff and pitch groups get no labels, since their rows already start with a direction
    // glyph.
    if (g == 0) labels[4] = HUD_outfieldLabels[deviceClass];
    if (g == 1)
        for (int i = 0; i < 4; i++) labels[4 + i] = HUD_infieldLabels[deviceClass][i];
    const int w = width("      Double Play Depth") + 10;
    // Mirrors the offence menu on the right: the box is w + 4 wide with the strip 2 inside it, so
    // the strip ends exactly X(5) from the screen's edge.
    drawmenu(HUD_defenceMenu[g], screenwidth - X(5) - w - 2, w, labels);
}
