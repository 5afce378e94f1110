// The stadium pick (screen 4): a paged list of park photos, three columns of three, slid
// one column at a time with the pointer at the screen's edge; a fact sheet of the selected
// park; three extra parks that open after a fixed run of picks; and, in a link game, a
// two-line chat with the other player and the handling of a lost link.
#pragma once

#include "fechat.h"
#include "femanifest.h"

#include <cstdint>

constexpr int FESTADIUM_COUNT = 33;  // 0..29 the clubs' parks, 30..32 the extra ones
constexpr int FESTADIUM_LEAGUE = 30; // parks offered before the extra ones open

// One fact-sheet row: fixed-width NUL-terminated texts, 169 bytes.
struct FESTADIUM_Info {
    char name[40];
    char city[40];
    char club[40];
    char capacity[7];
    char surface1[12];
    char surface2[10];
    char opened[8];
    char left[4];
    char centre[4];
    char right[4];
};
static_assert(sizeof(FESTADIUM_Info) == 169);

// Made from the parks' sources when the program is built.
extern const FESTADIUM_Info FESTADIUM_stadiumInfo[FESTADIUM_COUNT];
extern const char *const FESTADIUM_cityNames[FESTADIUM_COUNT];

// The picks that open the extra parks, in order.
extern const int8_t FESTADIUM_hiddenSequence[6];

// The chat and link state of a link game's visit.
struct FESTADIUM_ChatState {
    FE_LinkChat chat;
    int32_t linkState; // 0 normal, 1 exit prompt open, 2 link lost, 3 leaving
    int32_t exitFlag;  // the exit was asked by the SETUP button
    FELAYOUTSTRUCT *overlay;
    FELAYOUTSTRUCT *exitPrompt, *linkError;
};
extern FESTADIUM_ChatState FESTADIUM_chat;

int FESTADIUM_StadiumPickScreen(int index);
// The city of a park, and its full name, into buf (size bytes); empty for a number outside
// 0..32.
void FESTADIUM_GetStadiumName(int stadium, char *buf, int size);
void FESTADIUM_GetStadiumFullName(int stadium, char *buf, int size);
// One pick of the hidden run: the step after picking `stadium` at `step` (6: complete).
int FESTADIUM_SequenceStep(int step, int stadium);
// The first park of the window that shows the selected one (a multiple of 3).
int FESTADIUM_TopFor(int stadium);

inline constexpr FE_ManifestEntry FE_stadiumEntries[] = {
    {"TREETITLE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STADIUMGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GROUP%d", FE_GROUP, 1, 9, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLACEHOLDER%d", FE_GROUP, 1, 3, -1, FE_PLAIN, {}, 0, nullptr},
    {"STADPHOTO", FE_SHAPELIST, 0, 0, FESTADIUM_COUNT, FE_PLAIN, {}, FESTADIUM_COUNT, nullptr},
    {"BAR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Braeside Springs"},
    {"BLACKOUTLINE", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"WHITEOUTLINE", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HIGHLIGHT", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STADINFO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STADINFOGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STADINFOPHOTO", FE_SHAPELIST, 0, 0, FESTADIUM_COUNT, FE_PLAIN, {}, FESTADIUM_COUNT, nullptr},
    {"TEXTSTADIUM", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Sentinel Heights Dome"},
    {"TEXTCITY", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Braeside Springs"},
    {"TEXTCLUB", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Cardell Heights Sentinels"},
    {"TEXTCAP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "999,999"},
    {"TEXTFIELD", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Hard-packed"},
    {"TEXTFIELD2", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Clay"},
    {"TEXTBUILT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "2001"},
    {"TEXTLEFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "345"},
    {"TEXTCENTER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "420"},
    {"TEXTRIGHT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "345"},
    {"INFOBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD1", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestStadium = FE_MakeManifest("stadpick", FE_stadiumEntries);
