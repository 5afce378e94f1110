// The credits (screen 61): the lines of "zcredits.dat" rise through a window one pixel a
// frame, the title picture of the current group above them, back to the main menu when the
// text has run out or at once through SETUP.
#pragma once

#include "felayout.h"
#include "femanifest.h"

#include <cstdint>

int FECREDITS_CreditsScreen(int index);

// One line of the credits file: a group digit, a separator, a style digit, a separator and
// the text; an empty line or a "#" line is an empty line on screen; "END" (or the end of the
// bytes) ends the credits.
enum : int { FECREDITS_END = 0, FECREDITS_EMPTY = 1, FECREDITS_CREDIT = 2 };
struct FECREDITS_Line {
    int32_t group; // 0..9
    int32_t style; // 0 the first font and colour, 1 the second
    char text[FE_TEXTSIZE];
};
// Reads the line at *pos of size bytes and moves *pos past it; its kind. Never reads past
// size; a line shorter than its fields gives what it holds (no style digit: style 0).
int FECREDITS_ReadLine(const char *data, int32_t size, int32_t *pos, FECREDITS_Line *line);

constexpr int FECREDITS_LINES = 13;
// The two text colours of the credit styles, made opaque.
constexpr uint32_t FECREDITS_COLOUR0 = 0xFF000000u | 0x001773CEu;
constexpr uint32_t FECREDITS_COLOUR1 = 0xFF000000u | 0x00104F8Du;
// The group title shown when the screen opens.
constexpr int FECREDITS_FIRSTGROUP = 6;

inline constexpr FE_ManifestEntry FE_creditsEntries[] = {
    {"SCROLLWINDOW", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CREDITGROUPLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTRIGHT%d", FE_TEXT, 1, FECREDITS_LINES, -1, FE_PLAIN, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestCredits = FE_MakeManifest("credits", FE_creditsEntries);
