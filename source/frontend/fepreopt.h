// The pre-game options (screen 53): eleven spinners over the options of the next game,
// read from the settings when the screen opens and written back when it closes.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FEMENU_PreGameOptionsScreen(int index);

// The spinners in their order, with the settings they show.
enum : int {
    FEPREOPT_INNINGS,
    FEPREOPT_FIELDAID,
    FEPREOPT_ERRORS,
    FEPREOPT_RADAR,
    FEPREOPT_WIND,
    FEPREOPT_WEATHER,
    FEPREOPT_TIME,
    FEPREOPT_DHRULE,
    FEPREOPT_BASERUN,
    FEPREOPT_FIELDVIEW,
    FEPREOPT_BATVIEW,
    FEPREOPT_COUNT
};
// The spinners' values from the settings, and the settings from the values.
void FEPREOPT_Load(int32_t values[FEPREOPT_COUNT]);
void FEPREOPT_Store(const int32_t values[FEPREOPT_COUNT]);
// The title frame for a flow list, -1 to leave it.
int FEPREOPT_TitleFrame(int flowList);

inline constexpr FE_ManifestEntry FE_preoptEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"INNINGS", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LINNINGS", "RINNINGS", "TEXTINNINGS"}, 0, "9 INNINGS"},
    {"FIELDAID", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LFIELDAID", "RFIELDAID", "TEXTFIELDAID"}, 0, "OFF"},
    {"ERRORS", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LERRORS", "RERRORS", "TEXTERRORS"}, 0, "OFF"},
    {"RADAR", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LRADAR", "RRADAR", "TEXTRADAR"}, 0, "OFF"},
    {"WIND", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LWIND", "RWIND", "TEXTWIND"}, 0, "OFF"},
    {"WEATHER", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LWEATHER", "RWEATHER", "TEXTWEATHER"}, 0, "OVERCAST"},
    {"TIME", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LTIME", "RTIME", "TEXTTIME"}, 0, "AFTERNOON"},
    {"DHRULE", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LDHRULE", "RDHRULE", "TEXTDHRULE"}, 0, "LEAGUE RULES"},
    {"BASERUN", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LBASERUN", "RBASERUN", "TEXTBASERUN"}, 0, "OFF"},
    {"FIELDVIEW", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LFIELDVIEW", "RFIELDVIEW", "TEXTFIELDVIEW"}, 0, "AERIAL"},
    {"BATVIEW", FE_GROUP, 0, 0, -1, FE_SPINNER, {"LBATVIEW", "RBATVIEW", "TEXTBATVIEW"}, 0, "AERIAL"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPreopt = FE_MakeManifest("preopt", FE_preoptEntries);
