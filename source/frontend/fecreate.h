// The create and edit player screen (screen 49): the 28 attributes a created player is
// shaped by, and the packing of their values into the created slot's ratings records.
#pragma once

#include "femanifest.h"

struct FERES_ShapeRecord;

#include <cstdint>

constexpr int FECREATE_ATTRIBUTES = 28;
constexpr int FECREATE_BATTERATTRIBUTES = 20; // a player of any position but pitcher
constexpr int FECREATE_SHOWNROWS = 10;

// The attributes by number.
enum : int {
    FECREATE_JERSEY = 0,
    FECREATE_HEIGHT,
    FECREATE_WEIGHT,
    FECREATE_THROWS,
    FECREATE_BATS,
    FECREATE_EXPERIENCE,
    FECREATE_POSITION,
    FECREATE_BATGLOVE,
    FECREATE_FIELDGLOVE,
    FECREATE_SKIN,
    FECREATE_HAIR,
    FECREATE_FACIALHAIR,
    FECREATE_HITCONTROL,
    FECREATE_CONTACT,
    FECREATE_POWER,
    FECREATE_RUNNING,
    FECREATE_THROWING,
    FECREATE_ARM,
    FECREATE_FIELDING,
    FECREATE_REACTION,
    FECREATE_FASTBALL,
    FECREATE_SLIDER,
    FECREATE_CURVE,
    FECREATE_KNUCKLE,
    FECREATE_SINKER,
    FECREATE_CHANGEUP,
    FECREATE_SPLITTER,
    FECREATE_SCREWBALL,
};
constexpr int FECREATE_PITCHERPOSITION = 1;

struct FECREATE_Attribute {
    const char *label;
    int32_t value;
    int32_t minimum, maximum;
    const char *const *texts; // one per value from the minimum; null: shown as a number
};
extern FECREATE_Attribute FECREATE_attributes[FECREATE_ATTRIBUTES];

// What the attributes do not hold: the birth date, the pitcher's extras, and where the
// player plays.
struct FECREATE_Working {
    int32_t heightInches;
    int32_t birthDay, birthMonth, birthYear;
    int32_t condition, stamina;
    int32_t pitcherFlagA; // one bit
    int32_t pitcherFlagB; // 0..3 for a new player
    int32_t team, rosterSlot;
};
extern FECREATE_Working FECREATE_working;

// The new-player defaults: the table's values, condition 218, stamina 85, the first pitcher
// flag 0 and the second drawn 0..3, the created team.
void FECREATE_NewPlayerDefaults();
// The attribute's value as the screen shows it ("%i" or the value's text).
void FECREATE_AttributeText(int attribute, char *out, int size);
// 28 for a pitcher, 20 for any other position.
int FECREATE_AttributeCount();

// The working values into the edit slot's ratings, pitcher record and appearance bytes;
// in create mode the slot's id, the created team's roster slot and the name as well.
void FECREATE_PackPlayer();
// The edit slot's player read back into the attributes and working values (edit mode).
void FECREATE_LoadPlayer();

// Shows an attribute on the preview: its look, and the view that shows it best (the back
// for the number, the stance for batting, the face for skin and hair, else the whole
// figure).
void FECREATE_SelectAttribute(int attribute);

// The preview's 30 body pictures in zfemdl.big's femdl.fsh (FEMDL_BODYNAMES): the count
// found before the first missing one.
int FECREATE_LoadBodyTextures(const void *archive, FERES_ShapeRecord *records);
// Every look of the attributes on the preview, in the order the figure takes them: the
// position, the batting view, the jersey's name and number, the body, the position again,
// the gloves, skin, hair, facial hair, and the hands he throws and bats with.
void FECREATE_ShowLooks(const char *jerseyName);

int FECREATE_CreatePlayerScreen(int index);

struct FECREATE_CreateState {
    int32_t top;    // the first attribute shown
    int32_t cursor; // the cursor's row, 0..9
    int32_t lastBar;
    int32_t changed; // edit mode: a row button was pressed
    int32_t done;
};
extern FECREATE_CreateState FECREATE_create;

inline constexpr FE_ManifestEntry FE_createEntries[] = {
    {"SCREEN1", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TREEFLOW", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"GROUP%d", FE_GROUP, 2, 11, -1, FE_PLAIN, {}, 0, nullptr},
    {"TYPE1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Contact Chance"},
    {"OPTIONTEXT1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "CENTER FIELD"},
    {"LBUT%d", FE_BUTTON, 2, 11, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RBUT%d", FE_BUTTON, 2, 11, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"EDITTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT1", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SAVE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EXITWARNING", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"EXITYES", "EXITNO", nullptr}, 0, nullptr},
    {"EXITYES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EXITNO", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NONAME", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKOKOK", nullptr, nullptr}, 0, nullptr},
    {"OKOKOK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestCreate = FE_MakeManifest("create", FE_createEntries);
