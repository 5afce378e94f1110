// Manifests: for each layout, the nodes its code looks up, so that the code finds them
// through one table and the data builder checks every shipped layout against the same
// table. A screen's header holds its manifest as a constexpr array of entries.
#pragma once

#include "felayout.h"

#include <cstdint>

// What a node is made of, beyond its kind.
enum FE_Composite : uint8_t {
    FE_PLAIN = 0,
    FE_BUTTONFACES, // four faces in order: BTN_NORMAL, BTN_PRESSED, BTN_HIGHLIGHT, BTN_DISABLE
    FE_SCROLLBAR,   // SB_BAR, SB_SLIDER and the two arrows; parts[0]: the node `link` names
    FE_SPINNER,     // parts: the left button, the right button, the text node
    FE_RADIOGROUP,  // buttons named by the pattern parts[0] with the numbers first..last
    FE_DIALOG,      // an Overlay; parts: buttons 1 to 3 inside it
};

struct FE_ManifestEntry {
    const char *name; // the name, or a pattern with one %d run over first..last
    int8_t kind;      // FE_NodeKind; -1 any
    int16_t first, last;
    int16_t count; // the node's count must be this; -1 any
    FE_Composite composite;
    const char *parts[3];
    int16_t frames;      // a ShapeList's bank holds at least this many pictures
    const char *longest; // the longest text the code writes into the node (or its labels)
};

struct FE_Manifest {
    const char *name;
    const FE_ManifestEntry *entries;
    int count;
};

template <int N>
constexpr FE_Manifest FE_MakeManifest(const char *name, const FE_ManifestEntry (&e)[N]) {
    return {name, e, N};
}

// The shared confirmation overlays that screens include.
inline constexpr FE_ManifestEntry FE_dialogManifestQuitMode[] = {
    {"QUITMODE",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"QUITMODENO", "QUITMODEYES", nullptr},
     0,
     nullptr},
    {"QUITMODENO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"QUITMODEYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_ManifestEntry FE_dialogManifestClearGame[] = {
    {"OVCLEARGAME",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"CLEARGAMEYES", "CLEARGAMENO", nullptr},
     0,
     nullptr},
    {"CLEARGAMEYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CLEARGAMENO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_ManifestEntry FE_dialogManifestLeaveGame[] = {
    {"OVLEAVEGAME",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"LEAVEGAMEYES", "LEAVEGAMENO", nullptr},
     0,
     nullptr},
    {"LEAVEGAMEYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LEAVEGAMENO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_ManifestEntry FE_dialogManifestPlayGame[] = {
    {"OVPLAYGAME",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"PLAYGAMEPLAY", "PLAYGAMECLEAR", "PLAYGAMECANCEL"},
     0,
     nullptr},
    {"PLAYGAMEPLAY", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYGAMECLEAR", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYGAMECANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
// The save question's loop watches the focus's second child, its pressed face.
inline constexpr FE_ManifestEntry FE_dialogManifestSaveGame[] = {
    {"OVSAVEGAME",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"SAVEGAMEYES", "SAVEGAMENO", nullptr},
     0,
     nullptr},
    {"SAVEGAMEYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SAVEGAMENO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_ManifestEntry FE_dialogManifestLinkError[] = {
    {"OVLINKERROR", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"LINKERROROK", nullptr, nullptr}, 0, nullptr},
    {"LINKERROROK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    // Why a joiner's host gave its set-up up, in the message's place.
    {"GIVENUP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GIVENUPSILENT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
};
// Entering a league while the player file cannot be used.
inline constexpr FE_ManifestEntry FE_dialogManifestPlayerFile[] = {
    {"OVPLAYERFILE",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"PLAYERFILEOK", nullptr, nullptr},
     0,
     nullptr},
    {"PLAYERFILEOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};

inline constexpr FE_Manifest FE_manifestQuitMode =
    FE_MakeManifest("QUITMODE", FE_dialogManifestQuitMode);
inline constexpr FE_Manifest FE_manifestClearGame =
    FE_MakeManifest("OVCLEARGAME", FE_dialogManifestClearGame);
inline constexpr FE_Manifest FE_manifestLeaveGame =
    FE_MakeManifest("OVLEAVEGAME", FE_dialogManifestLeaveGame);
inline constexpr FE_Manifest FE_manifestPlayGame =
    FE_MakeManifest("OVPLAYGAME", FE_dialogManifestPlayGame);
inline constexpr FE_Manifest FE_manifestSaveGame =
    FE_MakeManifest("OVSAVEGAME", FE_dialogManifestSaveGame);
inline constexpr FE_Manifest FE_manifestLinkError =
    FE_MakeManifest("OVLINKERROR", FE_dialogManifestLinkError);
inline constexpr FE_Manifest FE_manifestPlayerFile =
    FE_MakeManifest("OVPLAYERFILE", FE_dialogManifestPlayerFile);

// The name of entry e for number n (the name itself when it has no %d), into buf.
const char *FE_ManifestName(const FE_ManifestEntry &e, int n, char *buf, int size);
// The node of entry e (number n) under root; null when the layout lacks it.
FELAYOUTSTRUCT *FE_FindManifestNode(FELAYOUTSTRUCT *root, const FE_ManifestEntry &e, int n = 0);
