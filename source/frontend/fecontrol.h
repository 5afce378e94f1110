// The controller set-up (screen 6), outside link games: which device plays for which team,
// whether its user plays the fielders himself or leaves them to the computer, and the ways
// to the stadium pick, the roster and the pre-game options.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FECONTROL_ControllerScreen(int index);
// The control mode of each slot: 0 the user plays, 3 the computer plays for the controller.
extern int32_t FECONTROL_controllerModes[8];
// 1: the next visit starts fresh (the stadium becomes the home team's).
extern int32_t FECONTROL_resetStadium;
void FECONTROL_ApplyModes();
// Before a season game: today's finished games of the season into the scoreboard's list of
// the day's other games (at most ten, in schedule order); in other modes nothing.
void FECONTROL_CopyDayResults();
// With user records on, the game counts only with exactly one controller on a team, played
// by its user (and on the user's recorded side in the league modes); otherwise the warning
// asks whether to drop the records. 1 to go on.
int FECONTROL_CheckUserRecord();
// Icon, position and mode buttons of one slot by its side (the other machine's slots of a
// link game show no buttons).
void FECONTROL_DrawSlot(int slot);
// A link game's set-up message: this machine's link controllers, as the other machine shows
// them; and the other machine's, applied to slots 2 and 3.
struct LINKMSG_ControllerSetup;
void FECONTROL_SendSetup(LINKMSG_ControllerSetup &m);
void FECONTROL_ApplySetup(const LINKMSG_ControllerSetup &m);

constexpr int FECONTROL_SLOTS = 4;

inline constexpr FE_ManifestEntry FE_controlEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CONTROLLER%d", FE_SHAPELIST, 1, 4, 20, FE_PLAIN, {}, 20, nullptr},
    {"JOY%dRPOS", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOY%dLPOS", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOY%dCPOS", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"JOY%dLMODE", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, "COMPUTER"},
    {"JOY%dRMODE", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, "COMPUTER"},
    {"TEAMNAME%d", FE_SHAPELIST, 1, 2, 32, FE_PLAIN, {}, 32, nullptr},
    {"BACKGROUND%d", FE_SHAPE, 1, 2, -1, FE_PLAIN, {}, 0, nullptr},
    {"TREETITLE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"EMANAGER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STANDARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SELECTSTADIUM", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ROSTER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PREOPTIONS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestControl = FE_MakeManifest("exhcontr", FE_controlEntries);
// The link game's questions of the set-up.
inline constexpr FE_ManifestEntry FE_controlLinkEntries[] = {
    {"OVWAITING", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"WAITINGCANCEL", nullptr, nullptr}, 0, nullptr},
    {"WAITINGCANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVNOCONTROL", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NOCONTROLOK", nullptr, nullptr}, 0, nullptr},
    {"NOCONTROLOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestControlLink =
    FE_MakeManifest("OVWAITING", FE_controlLinkEntries);
