// The main menu (screen 2): the modes, a quick random game, the screens reached from it, the
// quit question and the attract sequence after a while without input.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FEMENU_MainMenuScreen(int index);
// Screen 1 of the table: back to the screen run before the current one.
int FEMENU_ReturnScreen(int index);
// Game mode 5 and the Home Run Derby flow, at its top ten when the league has one.
void FEMENU_StartHomeRunDerby();
// Resets the league for a new mode: default rosters and lineup cards, no created players, no
// statistics.
void FEMENU_ResetLeagueSetup();

// Ticks of the menu without input before the attract sequence starts.
constexpr int FEMENU_IDLETICKS = 3000;
extern int32_t FEMENU_idleTicks;

// The buttons of the menu and the screen each leads to (0: a screen of the current flow).
struct FEMENU_Button {
    const char *name;
    int32_t screen;
};
inline constexpr FEMENU_Button FEMENU_buttons[] = {
    {"EXHIBITION", 3}, {"SEASON", 34}, {"PLAYOFFS", 55}, {"SERIES", 57},
    {"HRDERBY", 40},   {"ALLSTAR", 60}, {"VXNET", 15},   {"LOAD", 8},
    {"STATS", 50},     {"CREDITS", 61}, {"SOUND", 65},   {"QUICKSTART", 0},
};

inline constexpr FE_ManifestEntry FE_mainMenuEntries[] = {
    {"SETUPSCREEN", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SETUPOVERLAY", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOBUTTON", "YESBUTTON", nullptr}, 0, nullptr},
    {"YESBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EXHIBITION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYOFFS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SERIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HRDERBY", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ALLSTAR", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VXNET", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LOAD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STATS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CREDITS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SOUND", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"QUICKSTART", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ENGLISHSPANISH", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestMainMenu = FE_MakeManifest("gamsetup", FE_mainMenuEntries);
