// The trade screen (48): two rosters side by side, a swap proposed by clicking side 1's
// selected player again; the rules are trade.h.
#pragma once

#include "femanifest.h"

// Declares the trade screen's entry point and describes, as compile-time constants, the layout
// nodes it works with. Each table entry gives a node's name and kind, and names holding %d cover a
// run of numbered nodes. FE_MakeManifest ties the table to the layout name "trade". The statistics
// pairs are declared here and defined in one source file.
int FETRADE_TradeScreen(int index);

// Header labels and formatter ids of the eleven statistics pairs.
struct FETRADE_StatPair {
    const char *labels[2];
    int ids[2];
};
// Without extern a const array at namespace scope would be private to each source file, so the
// definition must see this declaration to be the shared one.
extern const FETRADE_StatPair FETRADE_statPairs[11];

// The two numbers after the kind are the first and last number put into %d: BUTTON%d is listed
// twice because 1 to 4 have button faces while 5 to 8 are plain. Each button named in an overlay's
// braces has an entry of its own further down, so rename both together.
inline constexpr FE_ManifestEntry FE_tradeEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID2", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"VERTSB2", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"BUTTON%d", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTON%d", FE_BUTTON, 5, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PTS  HITS  2B"},
    {"TEXT4", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PTS  HITS  2B"},
    {"SHAPELIST%d", FE_SHAPELIST, 2, 5, -1, FE_PLAIN, {}, 32, nullptr},
    {"PLAYERINFO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BANKPOINTS%d", FE_TEXT, 0, 1, -1, FE_PLAIN, {}, 0, "9999"},
    {"BANKRECT%d", FE_RECT, 0, 1, -1, FE_PLAIN, {}, 0, nullptr},
    {"BANK%d", FE_TEXT, 0, 1, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVERLAY1", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKAYBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY3", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTT", "NOBUTT", nullptr}, 0, nullptr},
    {"OVERLAY4", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"CONCEDEBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY5", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"REEVALBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY2", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTTON", "NOBUTTON", nullptr}, 0, nullptr},
    {"POINTSTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "200"},
    {"TEAMTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "the Free Agents"},
    {"OKAYBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"YESBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"YESBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CONCEDEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"REEVALBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
// No entry count is passed along, so adding a node to the table needs no second change here.
inline constexpr FE_Manifest FE_manifestTrade = FE_MakeManifest("trade", FE_tradeEntries);
