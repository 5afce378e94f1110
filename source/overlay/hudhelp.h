// What a player at the controls reads while the at-bat is set up: the controls help
// (batting controls and pitch location, in Help mode), the pitch-type selection box
// (overlay 5) and the offence and defence menus of the pad shortcuts (overlays 7 and 6).
// Button labels follow the device class of the controller bound to the player.
#pragma once

#include <cstdint>

// The button-label glyphs of the HUD font.
enum : uint8_t {
    HUD_GLYPH_LEFT = 0x86,
    HUD_GLYPH_RIGHT = 0x87,
    HUD_GLYPH_DOWN = 0x88,
    HUD_GLYPH_UP = 0x89,
    HUD_GLYPH_PAD0 = 0x90, // pad buttons 0x90..0x99
};

constexpr int HUD_DEVICECLASSES = 5; // 0 keyboard, 1..4 the joystick classes
constexpr int HUD_MENUOPTIONS = 8;   // options of a strategy menu group at most

// A strategy menu group: the modifier buttons that open it and its option texts (the first
// character the pad direction's glyph, or two spaces), a null after the last.
struct HUD_MenuGroup {
    uint16_t mask;
    const char *options[HUD_MENUOPTIONS + 1];
};
// Offence groups open while every bit of the mask is held, defence groups while any is.
extern const HUD_MenuGroup HUD_offenceMenu[3]; // swing, steal, bunt
extern const HUD_MenuGroup HUD_defenceMenu[4]; // outfield, infield, pickoff, pitch
extern const char *const HUD_pitchNames[9];    // by pitch type 0..8

// Button labels by device class.
extern const char *const HUD_offenceLabels[HUD_DEVICECLASSES][2];  // rows five and six
extern const char *const HUD_outfieldLabels[HUD_DEVICECLASSES];    // row five
extern const char *const HUD_infieldLabels[HUD_DEVICECLASSES][4];  // rows five to eight
extern const char *const HUD_pitchLabels[HUD_DEVICECLASSES][4];    // under pitches one to four
extern const char *const HUD_battingLegends[HUD_DEVICECLASSES];
extern const char *const HUD_locationLabels[HUD_DEVICECLASSES][2]; // strike line, ball line

// The device class of the controller bound to an actor: 0 without one, and 0 for a class
// above 4.
int HUD_ActorDeviceClass(int actor);
// A device class word as the labels take it (classes above 4 read as 0).
int HUD_LabelClass(int deviceClass);
// The pitch location legend line of a class, strike (0) or ball (1), into out (64 bytes).
void HUD_LocationLine(char *out, int deviceClass, int ball);

// The menu group a held-button word opens: offence (every bit of a mask held) or defence
// (any bit held; the pickoff and pitch groups only for a computer-driven controller).
// -1 none.
int HUD_OffenceGroup(int held);
int HUD_DefenceGroup(int held, int computerDriven);

// The pitch types the pitcher offers (ATBAT_ListPitchTypes); tests put their own here.
extern int (*HUD_pitchList)(int list[4]);

// The controls help: batting controls or pitch location (Help mode only).
void HUD_DrawControls();
// While a ball is loose (play state 17, nobody holding it) and a person plays the side in
// the field: the key that takes the fielder nearest the ball, at the bottom of the screen.
void HUD_DrawFielderHint();
void HUD_DrawBattingControls();
void HUD_DrawPitchLocation();
// Overlays 5, 7 and 6.
void HUD_DrawPitchSelect();
void HUD_DrawOffenceMenu();
void HUD_DrawDefenceMenu();
