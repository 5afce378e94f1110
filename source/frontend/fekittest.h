// The widget kit's test screen (kittest.fel in zkittest.big): no screen of the game, but
// laid out and checked like one, with every widget of the kit and the shared overlays.
#pragma once

#include "femanifest.h"

inline constexpr FE_ManifestEntry FE_kitTestManifest[] = {
    {"KITTEST", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TITLE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT%d", FE_RECT, 1, 14, -1, FE_PLAIN, {}, 0, nullptr},
    {"INNINGS",
     FE_GROUP,
     0,
     0,
     -1,
     FE_SPINNER,
     {"INNINGSL", "INNINGSR", "INNINGSTEXT"},
     0,
     nullptr},
    {"INNINGSTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "9 innings"},
    {"LEVEL", FE_GROUP, 1, 4, -1, FE_RADIOGROUP, {"LEVEL%d"}, 0, nullptr},
    {"LEVEL%d", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PICTURE", FE_SHAPELIST, 0, 0, 30, FE_PLAIN, {}, 30, nullptr},
    {"PICTUREBAR", FE_HORZSB, 0, 0, 30, FE_SCROLLBAR, {"PICTURE"}, 0, nullptr},
    {"TABLE", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TABLEBAR", FE_VERTSB, 0, 0, 20, FE_SCROLLBAR, {"TABLE"}, 0, nullptr},
    {"PLAYERNAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Maximilian Quillsworth"},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"KITQUIT", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"KITQUITNO", "KITQUITYES", nullptr}, 0, nullptr},
};

inline constexpr FE_Manifest FE_manifestKitTest = FE_MakeManifest("kittest", FE_kitTestManifest);
