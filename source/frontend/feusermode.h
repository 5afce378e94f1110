// The user mode screen (screen 60): the four play-option presets, the eight options each
// sets, and the switch of the user records.
#pragma once

#include "femanifest.h"

#include <cstdint>

// Declares the user mode screen, helpers that compare and spell out the packed options word, and
// the tables of layout nodes the screen uses. The screen and the records button's handler share
// FEEXHIB_userModeRefresh: the handler changes the record mode and raises the flag, and the
// screen's loop then applies the matching preset. The helpers need no open screen.
int FEEXHIB_UserModeScreen(int index);
// Waits on a dialog before it returns, and ignores its argument; the preset itself changes later,
// in the screen's loop.
void FEEXHIB_OnUserRecordsButton(FELAYOUTSTRUCT *button);
// 1 when the eight options in force equal the preset's (2 Pro, 3 All-Star).
int FEEXHIB_OptionsMatchPreset(int preset);
// Compares the options one by one, so it also answers 1 when they were set by hand to the same
// values.
int FEEXHIB_OptionsArePro();
int FEEXHIB_OptionsAreAllStar();
// Selects a preset 0..3, or 4 the user's own options word.
void FECONTROL_ApplyControlPreset(int preset);
// The text of option 0..7 of an options word, as the screen shows it.
const char *FEEXHIB_OptionText(uint32_t word, int option);
// Indexed by preset number 0 to 3.
extern const char *const FEEXHIB_presetTitles[4];
extern int32_t FEEXHIB_userModeRefresh;

// The screen looks nodes up by these names, so both must change together; OPTIONTEXT runs from 1
// to 8 for options 0 to 7.
inline constexpr FE_ManifestEntry FE_userModeEntries[] = {
    {"TREEFLOW", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"EASYMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ROOKIEMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PROMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ALLSTARMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OPTIONTEXT%d", FE_TEXT, 1, 8, -1, FE_PLAIN, {}, 0, "AFTERTOUCH OFF"},
    {"TITLETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "All-Star Mode"},
    {"USEROPT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVUSER", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"USEROK", "USERCANCEL", nullptr}, 0, nullptr},
    {"USEROK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"USERCANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"USERTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"LDIFF", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RDIFF", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DIFFTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALL-STAR"},
    {"OVNOCREATE", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOCREATEOK", nullptr, nullptr}, 0, nullptr},
    {"NOCREATEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVUSERQUIT", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"USERQUITYES", "USERQUITNO", nullptr}, 0, nullptr},
    {"USERQUITYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"USERQUITNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
// The dialog asked before a preset change ends the user records; it has a manifest of its own,
// apart from the screen's.
inline constexpr FE_ManifestEntry FE_userWarnEntries[] = {
    {"OVUSERWARN", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"USERWARNYES", "USERWARNNO", nullptr}, 0, nullptr},
    {"USERWARNYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"USERWARNNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
// Names the same layout as the losrmode.fel that the screen opens.
inline constexpr FE_Manifest FE_manifestUserMode = FE_MakeManifest("losrmode", FE_userModeEntries);
inline constexpr FE_Manifest FE_manifestUserWarn = FE_MakeManifest("OVUSERWARN", FE_userWarnEntries);
