// The create and edit player screen: a created player's attributes, ten rows at a time,
// stepped by the row buttons, and the packing of their values into the ratings the game
// plays with.
#include "fecreate.h"

#include "drawwindow.h"
#include "fe.h"
#include "fecrelist.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "femdl.h"
#include "fepointer.h"
#include "ferand15.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerfields.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Lets the user make or change a created player and turns the attribute rows into packed ratings
// records and back. On opening, the rows get either the new-player defaults or the values unpacked
// from the record, and the preview figure is dressed from them. Button handlers only note a press;
// the screen loop then steps the row, shows the new value on the figure, or packs everything on a
// save. The row table and the working values are shared by all these steps, so the defaults must
// be copied in before a record is read, because they also bring the ranges and texts.
const char *const throwsTexts[] = {"RIGHT", "LEFT"};
const char *const batsTexts[] = {"RIGHT", "LEFT", "SWITCH"};
const char *const experienceTexts[] = {"ROOKIE", "VETERAN"};
const char *const positionTexts[] = {"CATCHER",  "PITCHER",    "1st BASE",     "2nd BASE",   "SHORT STOP",
                                     "3rd BASE", "LEFT FIELD", "CENTER FIELD", "RIGHT FIELD"};
const char *const batGloveTexts[] = {"GREY", "BLACK", "WHITE"};
const char *const fieldGloveTexts[] = {"BLACK", "HAT COLOR", "LT BROWN", "DK BROWN"};
const char *const skinTexts[] = {"LIGHT", "MEDIUM", "DARK"};
const char *const hairTexts[] = {"BALD", "BLONDE", "DK BROWN", "LT BROWN", "RED", "BLACK"};
const char *const facialHairTexts[] = {"NONE", "MUSTACHE", "CHIN GOATEE", "FULL GOATEE", "BEARD"};

// Each row is label, starting value, lowest, highest and texts. A row with texts starts at 0 and
// its highest value is the index of its last text, so a new text needs a higher maximum too. The
// eight pitches stand last, so that a batter's list is simply the first 20 rows.
constexpr FECREATE_Attribute defaults[FECREATE_ATTRIBUTES] = {
    {"Jersey Number", 0, 0, 99, nullptr},
    {"Height", 12, 0, 24, nullptr},
    {"Weight", 200, 100, 300, nullptr},
    {"Throws", 0, 0, 1, throwsTexts},
    {"Bats", 0, 0, 2, batsTexts},
    {"Experience", 0, 0, 1, experienceTexts},
    {"Position", 0, 0, 8, positionTexts},
    {"Bat Glove Color", 0, 0, 2, batGloveTexts},
    {"Fld Glove Color", 0, 0, 3, fieldGloveTexts},
    {"Skin Tone", 0, 0, 2, skinTexts},
    {"Hair Color", 0, 0, 5, hairTexts},
    {"Facial Hair", 0, 0, 4, facialHairTexts},
    {"Hit Control", 50, 0, 99, nullptr},
    {"Contact Chance", 50, 0, 99, nullptr},
    {"Batting Power", 50, 0, 99, nullptr},
    {"Running Speed", 50, 0, 99, nullptr},
    {"Throwing Speed", 50, 0, 99, nullptr},
    {"Arm Accuracy", 50, 0, 99, nullptr},
    {"Fielding Accy", 50, 0, 99, nullptr},
    {"Reaction Time", 50, 0, 99, nullptr},
    {"Fastball", 50, 50, 99, nullptr},
    {"Slider", 0, 0, 99, nullptr},
    {"Curve", 0, 0, 99, nullptr},
    {"Knuckleball", 0, 0, 99, nullptr},
    {"Sinker", 0, 0, 99, nullptr},
    {"Change-Up", 0, 0, 99, nullptr},
    {"Splitfinger", 0, 0, 99, nullptr},
    {"Screwball", 0, 0, 99, nullptr},
};

// Height is kept as inches above 60: the default 12 is 72 inches, and the range 0 to 24 covers 5'0
// to 7'0.
constexpr int32_t NEWCONDITION = 218, NEWSTAMINA = 85, HEIGHTBASE = 60;
// The fielding glove's attribute value and its code in the ratings swap 1 and 3.
constexpr uint32_t fieldGloveCode[4] = {0, 3, 2, 1};

// Returns a reference, so it serves for writing as well as reading; the index is not checked.
int32_t &value(int a) { return FECREATE_attributes[a].value; }

// Bits lo..hi of a word, cleared and then set.
void put(uint32_t &word, int lo, int hi, int32_t v) {
    // Both ends count: bits 7 to 13 are seven bits, room for 0 to 127 and so for any skill up to
    // 99.
    word = PLAYERDB_SetBits(word, lo, hi - lo + 1, uint32_t(v));
}
int32_t get(uint32_t word, int lo, int hi) { return int32_t(PLAYERDB_GetBits(word, lo, hi - lo + 1)); }

// Where the attributes stand in the ratings record (the fielding glove by its code) and,
// for the pitches, in the pitcher record.
struct Field {
    // word is an index into the record's 32-bit words; lo and hi are bit numbers within it, both
    // inclusive.
    int attribute, word, lo, hi;
};
// Saving and loading both walk this table, so a place changed here changes for both. Height is
// absent because it is stored in full inches and handled apart. Weight takes nine bits, since its
// maximum of 300 would not fit in eight.
constexpr Field ratingFields[] = {
    {FECREATE_WEIGHT, 0, 16, 24},    {FECREATE_HAIR, 1, 0, 2},          {FECREATE_JERSEY, 1, 3, 9},
    {FECREATE_BATS, 1, 10, 11},      {FECREATE_EXPERIENCE, 1, 12, 12},  {FECREATE_POSITION, 1, 13, 16},
    {FECREATE_SKIN, 1, 17, 19},      {FECREATE_THROWS, 1, 20, 20},      {FECREATE_FACIALHAIR, 3, 28, 30},
    {FECREATE_BATGLOVE, 5, 23, 24},  {FECREATE_FIELDGLOVE, 5, 27, 28},  {FECREATE_CONTACT, 2, 0, 6},
    {FECREATE_HITCONTROL, 2, 7, 13}, {FECREATE_POWER, 2, 14, 20},       {FECREATE_THROWING, 3, 0, 6},
    {FECREATE_ARM, 3, 7, 13},        {FECREATE_FIELDING, 3, 14, 20},    {FECREATE_RUNNING, 3, 21, 27},
    {FECREATE_REACTION, 4, 0, 6},
};
// These words belong to the pitcher record, not the ratings record, and are used only when the
// position is pitcher.
constexpr Field pitchFields[] = {
    {FECREATE_FASTBALL, 1, 7, 13}, {FECREATE_CURVE, 1, 14, 20},     {FECREATE_SLIDER, 1, 24, 30},
    {FECREATE_KNUCKLE, 3, 0, 6},   {FECREATE_SINKER, 2, 0, 6},      {FECREATE_SPLITTER, 2, 7, 13},
    {FECREATE_SCREWBALL, 2, 14, 20}, {FECREATE_CHANGEUP, 2, 25, 31},
};
// The attribute's value as a record holds it.
int32_t stored(int a) {
    // The swap is its own inverse, so the same table serves for reading back: value 1 is stored as
    // 3, and a stored 3 reads as 1. The mask keeps the index inside the four entries.
    return a == FECREATE_FIELDGLOVE ? int32_t(fieldGloveCode[value(a) & 3]) : value(a);
}

// A value read from a record, held inside its attribute's range so that a text-valued
// attribute never looks past its texts.
void setClamped(int a, int32_t v) {
    // The range comes from the live table, so the defaults must already be copied in; on the
    // zeroed table every value would be clamped to 0.
    const FECREATE_Attribute &t = FECREATE_attributes[a];
    value(a) = std::clamp(v, t.minimum, t.maximum);
}

} // namespace

// All zero, with no labels or texts, until the defaults are copied in.
FECREATE_Attribute FECREATE_attributes[FECREATE_ATTRIBUTES] = {};
// What a player needs beyond the rows: birth date, height in inches, team and roster slot, and the
// pitcher's extra values.
FECREATE_Working FECREATE_working = {};
// top and cursor outlive a visit, so the list reopens where it was left; changed and done are
// cleared on each opening.
FECREATE_CreateState FECREATE_create = {};

// Restores ranges and texts along with the values, then resets the working values to match. The
// birth date stays zero here: for a new player it is drawn at the save, for an existing one it is
// read from the record.
void FECREATE_NewPlayerDefaults() {
    std::copy(std::begin(defaults), std::end(defaults), FECREATE_attributes);
    FECREATE_Working &w = FECREATE_working;
    w = {};
    w.heightInches = value(FECREATE_HEIGHT) + HEIGHTBASE;
    w.condition = NEWCONDITION;
    w.stamina = NEWSTAMINA;
    w.pitcherFlagA = 0;
    w.pitcherFlagB = FE_Rand15() % 4;
    w.team = LEAGUE_CREATEDTEAM;
    w.rosterSlot = FECREATE_editSlot;
}

// Depends on the current position, so it can change while the screen is open: 28 rows for a
// pitcher, 20 for the others.
int FECREATE_AttributeCount() {
    return value(FECREATE_POSITION) == FECREATE_PITCHERPOSITION ? FECREATE_ATTRIBUTES
                                                                 : FECREATE_BATTERATTRIBUTES;
}

// Writes the value as the row shows it; an index outside the table gives an empty text, provided
// out has room for one.
void FECREATE_AttributeText(int a, char *out, int size) {
    if (a < 0 || a >= FECREATE_ATTRIBUTES) {
        if (size > 0) out[0] = 0;
        return;
    }
    const FECREATE_Attribute &t = FECREATE_attributes[a];
    if (a == FECREATE_HEIGHT) {
        // Value 14 is 74 inches, shown as 6'2.
        const int inches = t.value + HEIGHTBASE;
        std::snprintf(out, size_t(size), "%d'%d", inches / 12, inches % 12);
    } else if (t.texts) {
        std::snprintf(out, size_t(size), "%s", t.texts[std::clamp(t.value, t.minimum, t.maximum) - t.minimum]);
    } else {
        std::snprintf(out, size_t(size), "%i", t.value);
    }
}

// Writes the rows and working values into the records of the edited slot. A new player first gets
// an id, roster places, a name and a birth date; an edited one keeps those it has, and the caller
// stores its name. Without records or with a slot out of range nothing is written.
void FECREATE_PackPlayer() {
    const int k = FECREATE_editSlot;
    PLAYERDB_PlayerRatings *r = LEAGUE_GetCreatedPlayerRatings(k);
    PLAYERDB_PitcherRatings *q = LEAGUE_GetCreatedPitcherRatings(k);
    if (!r || !q || k < 0 || k >= FECREATE_PLAYERS) return;
    FECREATE_Working &w = FECREATE_working;
    uint32_t *R = r->w, *Q = q->v;
    const bool veteran = value(FECREATE_EXPERIENCE) == 1;

    if (FECREATE_editMode == 0) {
        // The id follows from the slot alone. It goes into the id table, the created players' own
        // team and, where team and slot are in range, the roster of the player's team.
        const int32_t id = FECREATE_FIRSTID + k;
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), id);
        if (LEAGUE_TeamRoster *created = LEAGUE_GetCreatedPlayersTeam()) created->ids[k] = int16_t(id);
        if (w.team >= 0 && w.team < LEAGUE_TEAMS && w.rosterSlot >= 0 && w.rosterSlot < LEAGUE_SLOTS)
            LEAGUE_db->roster(w.team).ids[w.rosterSlot] = int16_t(id);
        std::snprintf(LEAGUE_GetCreatedPlayerNameSlot(k), FECREATE_NAMEBYTES, "%s", FECREATE_editName);
        put(R[4], 22, 29, w.team);
        w.birthMonth = 1 + FE_Rand15() % 12;
        w.birthDay = 1 + FE_Rand15() % 24;
        // Veterans are born in 60 to 69, rookies in 70 to 74. An edited player keeps the birth
        // date that was loaded.
        w.birthYear = veteran ? 60 + FE_Rand15() % 10 : 70 + FE_Rand15() % 5;
    }
    put(R[0], 0, 3, w.birthMonth);
    put(R[0], 4, 8, w.birthDay);
    put(R[0], 9, 15, w.birthYear);

    put(R[0], 25, 31, w.heightInches);
    // A birth year of 65 gives 33; the years drawn above give 24 to 38, which fits the six bits.
    put(R[1], 21, 26, 98 - w.birthYear);
    put(R[5], 25, 26, 0);
    for (const Field &f : ratingFields) put(R[f.word], f.lo, f.hi, stored(f.attribute));

    // The skills are also kept as single bytes, 0 to 7 here and 8 to 15 for the pitches. Both
    // loops count on each group of eight attributes having consecutive numbers.
    for (int i = 0; i < 8; i++) LEAGUE_SetCreatedPlayerByte(k, i, value(FECREATE_HITCONTROL + i));

    put(R[4], 7, 21, 0); // no injury

    // For any other position the pitcher record stays as it was.
    if (value(FECREATE_POSITION) != FECREATE_PITCHERPOSITION) return;
    // A save puts the condition at 218 for an edited pitcher too, whatever was loaded, and both
    // places that hold it get the same number.
    put(Q[0], 0, 7, NEWCONDITION);
    LEAGUE_SetCreatedPitcherCondition(k, NEWCONDITION);
    put(Q[2], 21, 21, w.pitcherFlagA);
    put(Q[2], 22, 24, w.pitcherFlagB);
    put(Q[8], 14, 19, 6);
    put(Q[1], 0, 6, w.stamina);
    put(Q[4], 19, 24, 2);

    const int32_t fastball = value(FECREATE_FASTBALL), slider = value(FECREATE_SLIDER),
                  sinker = value(FECREATE_SINKER), splitter = value(FECREATE_SPLITTER);
    for (const Field &f : pitchFields) put(Q[f.word], f.lo, f.hi, value(f.attribute));

    for (int i = 0; i < 8; i++) LEAGUE_SetCreatedPlayerByte(k, 8 + i, value(FECREATE_FASTBALL + i));

    put(R[5], 21, 22, 1);

    // Whole-number division: a fastball of 50 gives 93 and 85, one of 99 gives 97 and 89.
    const int32_t top = fastball / 10 + 88, low = fastball / 10 + 80;
    put(Q[3], 14, 20, top);
    put(Q[3], 25, 31, low);
    // Multiplied before dividing, as 6 / 10 alone would be 0: 93 becomes 55 and 85 becomes 51.
    put(Q[5], 7, 13, top * 6 / 10);
    put(Q[5], 14, 20, low * 6 / 10);
    put(Q[4], 0, 6, 78);
    put(Q[4], 7, 13, 70);
    // Bit 19 clear, bit 20 set and bits 21 to 24 clear together read as 2 over the whole of bits
    // 19 to 24.
    put(Q[4], 19, 19, 0);
    put(Q[4], 20, 20, 1);
    put(Q[4], 21, 24, 0);
    // A slider of 50 gives 85 and 75. The sinker below is divided by 12 instead, so 50 adds only
    // 4.
    put(Q[4], 25, 31, slider / 10 + 80);
    put(Q[5], 0, 6, slider / 10 + 70);
    put(Q[6], 0, 6, sinker / 12 + 78);
    put(Q[6], 7, 13, sinker / 12 + 70);
    put(Q[6], 14, 20, 78);
    put(Q[6], 21, 27, 70);
    put(Q[7], 0, 6, splitter / 10 + 85);
    put(Q[7], 7, 13, splitter / 10 + 75);
    put(Q[7], 14, 20, 68);
    put(Q[7], 21, 27, 60);
}

// The reverse of packing. The defaults go in first, to supply the ranges for clamping and the
// values that stay when there is no record or, for the pitches, when the player is no pitcher.
void FECREATE_LoadPlayer() {
    const int k = FECREATE_editSlot;
    FECREATE_NewPlayerDefaults();
    PLAYERDB_PlayerRatings *r = LEAGUE_GetCreatedPlayerRatings(k);
    PLAYERDB_PitcherRatings *q = LEAGUE_GetCreatedPitcherRatings(k);
    if (!r || !q || k < 0 || k >= FECREATE_PLAYERS) return;
    FECREATE_Working &w = FECREATE_working;
    uint32_t *R = r->w;
    const uint32_t *Q = q->v;

    int team = 0, slot = 0;
    LEAGUE_FindPlayerAllSlots(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k)), &team, &slot);
    w.team = team;
    w.rosterSlot = slot;
    // Packing writes the team bits only for a new player, so for an edited one they are brought up
    // to date here.
    put(R[4], 22, 29, team);

    w.birthMonth = get(R[0], 0, 3);
    w.birthDay = get(R[0], 4, 8);
    w.birthYear = get(R[0], 9, 15);
    setClamped(FECREATE_HEIGHT, get(R[0], 25, 31) - HEIGHTBASE);
    // Taken from the clamped value rather than the record, so that the row and the inches that
    // will be saved agree.
    w.heightInches = value(FECREATE_HEIGHT) + HEIGHTBASE;
    for (const Field &f : ratingFields) {
        const int32_t v = get(R[f.word], f.lo, f.hi);
        // The glove codes 1 and 3 read back as the values 3 and 1.
        setClamped(f.attribute, f.attribute == FECREATE_FIELDGLOVE ? int32_t(fieldGloveCode[v & 3]) : v);
    }
    // The position has just been read by the loop above, so this test must stay after it.
    if (value(FECREATE_POSITION) == FECREATE_PITCHERPOSITION) {
        for (const Field &f : pitchFields) setClamped(f.attribute, get(Q[f.word], f.lo, f.hi));
        w.stamina = get(Q[1], 0, 6);
        w.condition = get(Q[0], 0, 7);
        w.pitcherFlagA = get(Q[2], 21, 21);
        w.pitcherFlagB = get(Q[2], 22, 24);
    }
    put(R[1], 21, 26, value(FECREATE_EXPERIENCE) == 1 ? 25 : 20);
}

// Passes one attribute's value to the figure, then turns the figure to the view that shows it
// best. Attributes without a look of their own, such as the running speed, only change the view.
void FECREATE_SelectAttribute(int a) {
    if (a < 0 || a >= FECREATE_ATTRIBUTES) return;
    switch (a) {
        case FECREATE_JERSEY: FEMDL_SetJerseyNumber(value(a)); break;
        case FECREATE_HEIGHT:
        // Height and weight go through one call, so a change to either passes both.
        case FECREATE_WEIGHT: FEMDL_SetBody(value(FECREATE_WEIGHT), value(FECREATE_HEIGHT) + HEIGHTBASE); break;
        case FECREATE_THROWS: FEMDL_SetThrows(value(a)); break;
        case FECREATE_BATS: FEMDL_SetBats(value(a)); break;
        case FECREATE_POSITION: FEMDL_SetPosition(value(a)); break;
        case FECREATE_BATGLOVE: FEMDL_SetBatGlove(value(a)); break;
        case FECREATE_FIELDGLOVE: FEMDL_SetFieldGlove(value(a)); break;
        case FECREATE_SKIN: FEMDL_SetSkin(value(a)); break;
        case FECREATE_HAIR: FEMDL_SetHair(value(a)); break;
        case FECREATE_FACIALHAIR: FEMDL_SetFacialHair(value(a)); break;
        default: break;
    }
    switch (a) {
        case FECREATE_JERSEY: FEMDL_ViewBack(); break;
        case FECREATE_BATS:
        case FECREATE_BATGLOVE:
        case FECREATE_HITCONTROL:
        case FECREATE_CONTACT:
        case FECREATE_POWER: FEMDL_ViewBatting(); break;
        case FECREATE_SKIN:
        case FECREATE_HAIR:
        case FECREATE_FACIALHAIR: FEMDL_ViewFace(); break;
        default: FEMDL_ViewFullBody(); break;
    }
}

// Gives 0, with the records untouched, when there is no archive or it lacks the picture bank; the
// caller can then go on without pictures.
int FECREATE_LoadBodyTextures(const void *archive, FERES_ShapeRecord *records) {
    const void *bank = archive ? FERES_FindArchiveEntry(archive, "femdl.fsh") : nullptr;
    return bank ? FERES_FindShapes(bank, FEMDL_BODYNAMES, records) : 0;
}

// Dresses the whole figure from the current rows, so they must be loaded first.
void FECREATE_ShowLooks(const char *name) {
    FEMDL_SetPosition(value(FECREATE_POSITION));
    FEMDL_ViewBatting();
    FEMDL_SetJerseyName(name);
    FEMDL_SetJerseyNumber(value(FECREATE_JERSEY));
    FEMDL_SetBody(value(FECREATE_WEIGHT), value(FECREATE_HEIGHT) + HEIGHTBASE);
    FEMDL_SetPosition(value(FECREATE_POSITION));
    FEMDL_SetBatGlove(value(FECREATE_BATGLOVE));
    FEMDL_SetFieldGlove(value(FECREATE_FIELDGLOVE));
    FEMDL_SetSkin(value(FECREATE_SKIN));
    FEMDL_SetHair(value(FECREATE_HAIR));
    FEMDL_SetFacialHair(value(FECREATE_FACIALHAIR));
    FEMDL_SetThrows(value(FECREATE_THROWS));
    FEMDL_SetBats(value(FECREATE_BATS));
}

// ---- The screen ----

namespace {

constexpr int LISTSCREEN = 58;
constexpr int CUE_STEP = FE_SND_STEP;
// Leaving through this table stores nothing, as the loop ends without packing.
const FE_FlowEntry createFlow[] = {{"SETUP", 2}, {nullptr, 0}};

FECREATE_CreateState &S = FECREATE_create;

// The row button pressed this frame: its row and its step (-1 or +1), taken by the loop.
int pressedRow = -1, pressedStep = 0;
// Only noted by the handler; the loop does the saving, and opens the dialog for a missing name,
// once input has been dispatched.
bool savePressed = false;

// The layout numbers its rows from 2: row 0 is GROUP2 and row 9 is GROUP11. The row buttons follow
// the same numbering.
FELAYOUTSTRUCT *rowGroup(int r) {
    char name[FE_TOKENSIZE + 8];
    std::snprintf(name, sizeof name, "GROUP%d", r + 2);
    return FE_FindNode(FE_root, name);
}

void onRowButton(FELAYOUTSTRUCT *node) {
    for (int r = 0; r < FECREATE_SHOWNROWS; r++) {
        char left[FE_TOKENSIZE], right[FE_TOKENSIZE];
        std::snprintf(left, sizeof left, "LBUT%d", r + 2);
        std::snprintf(right, sizeof right, "RBUT%d", r + 2);
        if (std::strcmp(node->name, left) == 0 || std::strcmp(node->name, right) == 0) {
            pressedRow = r;
            // The two names differ in their first letter, which gives the direction.
            pressedStep = node->name[0] == 'L' ? -1 : 1;
        }
    }
}
void onSave(FELAYOUTSTRUCT *) { savePressed = true; }

void setText(FELAYOUTSTRUCT *node, const char *text) {
    if (!node) return;
    // Copied into the node's own buffer, cut to its size, so the caller may pass a local text.
    std::snprintf(node->textBuf, sizeof node->textBuf, "%s", text);
    node->text = node->textBuf;
    FE_InvalidateNode(node);
}

void fillRow(int r) {
    FELAYOUTSTRUCT *group = rowGroup(r);
    if (!group) return;
    const int a = S.top + r;
    // Rows past the end of the list are hidden, and shown again once an attribute falls on them.
    if (a >= FECREATE_AttributeCount()) {
        FE_HideNode(group);
        return;
    }
    FE_ShowNode(group);
    char text[FE_TEXTSIZE];
    // The names TYPE1 and OPTIONTEXT1 are looked up from the row's own group, since each row uses
    // the same two.
    setText(FE_FindNode(group->child, "TYPE1"), FECREATE_attributes[a].label);
    FECREATE_AttributeText(a, text, sizeof text);
    setText(FE_FindNode(group->child, "OPTIONTEXT1"), text);
}

void fillRows() {
    for (int r = 0; r < FECREATE_SHOWNROWS; r++) fillRow(r);
}

void setBar() {
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) {
        FE_SetScrollBarRangeByName("VERTSB1", FECREATE_AttributeCount());
        FE_SetScrollBarPos(bar, S.top + S.cursor, 0);
        // Remembered so that the bar handler measures the next move from here and does not take
        // this one for a scroll.
        S.lastBar = bar->value;
    }
}

// The list scroll handler: the arrows move the cursor a row, scrolling at the window's
// ends; a drag puts the window and the cursor where the bar stands.
void onBar(FELAYOUTSTRUCT *bar) {
    const int p = bar->value, count = FECREATE_AttributeCount();
    if (p == S.lastBar) return;
    if (p == S.lastBar + 1) {
        // With the cursor on the last row the window moves instead: top 3 and cursor 9 become top
        // 4 and cursor 9, so attribute 13 follows 12.
        if (S.cursor == FECREATE_SHOWNROWS - 1) {
            if (S.top + FECREATE_SHOWNROWS < count) S.top++;
        } else {
            S.cursor++;
        }
    } else if (p == S.lastBar - 1) {
        if (S.cursor == 0) {
            if (S.top > 0) S.top--;
        } else {
            S.cursor--;
        }
    } else {
        const int last = count - FECREATE_SHOWNROWS; // 18 for a pitcher, 10 for the others
        // In both cases top plus cursor is the bar's position. For a pitcher, 12 gives top 12 and
        // cursor 0, while 20 lies past 18 and gives top 18 and cursor 2.
        if (p <= last) {
            S.top = p;
            S.cursor = 0;
        } else {
            S.top = last;
            S.cursor = p - last;
        }
    }
    S.cursor = std::clamp(int(S.cursor), 0, FECREATE_SHOWNROWS - 1);
    fillRows();
    S.lastBar = p;
}

// EDITTEXT's text without the cursor that editing shows, cut to a stored name.
void typedName(FELAYOUTSTRUCT *edit, char *out) {
    out[0] = 0;
    if (!edit) return;
    const char *text = edit->text ? edit->text : edit->textBuf;
    size_t len = strnlen(text, FE_TEXTSIZE - 1);
    // The underscore is dropped only while this field is being edited; at other times it belongs
    // to the name. This comes before the cut, so the cursor never counts towards the length.
    if (FE_GetEditNode() == edit && len > 0 && text[len - 1] == '_') len--;
    len = std::min(len, size_t(FECREATE_NAMEBYTES - 1));
    std::memcpy(out, text, len);
    out[len] = 0;
}

// Steps the attribute shown in a row by one, stopping at the ends of its range, and moves the
// cursor to that row. The row text, the figure and, after a position change, the whole list
// follow.
void stepRow(int r, int step) {
    const int a = S.top + r;
    if (a >= FECREATE_AttributeCount()) return;
    if (r != S.cursor) {
        S.cursor = r;
        setBar();
        FE_InvalidateNode(FE_FindNode(FE_root, "RECT1"));
    }
    // Any row press on an edited player counts as a change, even one that cannot move the value,
    // so leaving will ask first.
    if (FECREATE_editMode == 1) S.changed = 1;
    FECREATE_Attribute &t = FECREATE_attributes[a];
    // An existing player keeps number and position. The fixed position also means that an edit
    // never turns a batter into a pitcher or back.
    const bool fixed = FECREATE_editMode == 1 && (a == FECREATE_JERSEY || a == FECREATE_POSITION);
    if (!fixed) {
        if (step < 0 && t.value > t.minimum) t.value--;
        if (step > 0 && t.value < t.maximum) t.value++;
    }
    // Packing takes the height from the working inches, not from the row, so the two must move
    // together.
    if (a == FECREATE_HEIGHT) FECREATE_working.heightInches = t.value + HEIGHTBASE;
    fillRow(r);
    FECREATE_SelectAttribute(a);
    // The list grows or shrinks by the eight pitches. Position is attribute 6, so top is at most 6
    // here and the ten rows still fit in a batter's 20.
    if (a == FECREATE_POSITION) {
        FE_SetScrollBarRangeByName("VERTSB1", FECREATE_AttributeCount());
        fillRows();
    }
    FE_PlaySound(CUE_STEP);
}

// After a dialog, input has to be given back to the main screen and everything redrawn where the
// dialog stood.
void closeOverlay() {
    FE_PlaySound(FE_SND_ACCEPT);
    FE_SetInputRootByName("SCREEN1");
    FE_MarkAllDirty();
}

} // namespace

namespace {

// RECT1 draws its panel, then the figure inside it, 2 pixels in from its edge.
void drawPreview(FELAYOUTSTRUCT *node) {
    FE_DrawNode(node);
    if (!FEMDL_def) return;
    WINDOW &w = currentwindow;
    const int32_t saved[4] = {w.minx, w.miny, w.maxx, w.maxy};
    // The window is only ever narrowed, never widened beyond what the caller allowed. If nothing
    // is left of it the figure is skipped, but the old edges are still put back.
    w.minx = std::max(w.minx, node->x + 2);
    w.miny = std::max(w.miny, node->y + 2);
    w.maxx = std::min(w.maxx, node->x + node->w - 2);
    w.maxy = std::min(w.maxy, node->y + node->h - 2);
    if (w.minx < w.maxx && w.miny < w.maxy) FEMDL_Render();
    w.minx = saved[0];
    w.miny = saved[1];
    w.maxx = saved[2];
    w.maxy = saved[3];
}

} // namespace

// Sets up the layout, the player and the figure, runs the loop until the user saves or leaves,
// then frees what was loaded. Rows must be filled before the figure is dressed, since it takes its
// looks from them.
int FECREATE_CreatePlayerScreen(int) {
    // A slot outside the 25 has no records to shape: back to the list.
    if (!LEAGUE_db || FECREATE_editSlot < 0 || FECREATE_editSlot >= FECREATE_PLAYERS ||
        !FE_OpenScreen("zcreate", "create.fel")) {
        FE_GotoScreen(LISTSCREEN);
        return 0;
    }
    FE_ShowModeTitle("TREEFLOW");
    S.changed = 0;
    S.done = 0;
    for (int r = 0; r < FECREATE_SHOWNROWS; r++) {
        char name[FE_TOKENSIZE];
        for (const char *side : {"LBUT%d", "RBUT%d"}) {
            std::snprintf(name, sizeof name, side, r + 2);
            if (FELAYOUTSTRUCT *b = FE_FindNode(FE_root, name)) {
                b->repeatClicks = 1;
                b->onPress = onRowButton;
            }
        }
    }
    FELAYOUTSTRUCT *edit = FE_FindNode(FE_root, "EDITTEXT");
    if (edit) edit->repeatClicks = 1;
    if (FELAYOUTSTRUCT *save = FE_FindNode(FE_root, "SAVE")) save->onPress = onSave;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) bar->onChange = onBar;

    if (FECREATE_editMode == 1) {
        setText(edit, FECREATE_editName);
        // The name of an existing player can be seen but not typed over.
        if (edit) edit->editable = 0;
        FECREATE_LoadPlayer();
    } else {
        setText(edit, "");
        FECREATE_NewPlayerDefaults();
    }
    // The window kept from the last visit, held inside this player's attributes.
    S.top = std::clamp(int(S.top), 0, FECREATE_AttributeCount() - FECREATE_SHOWNROWS);
    S.cursor = std::clamp(int(S.cursor), 0, FECREATE_SHOWNROWS - 1);
    fillRows();
    FE_SetScrollBar("VERTSB1", FECREATE_AttributeCount(), S.top + S.cursor);
    S.lastBar = FE_GetScrollBarValue("VERTSB1");
    if (FECREATE_editMode == 0 && edit) {
        FE_SetFocus(edit);
        FE_BeginTextEdit(edit);
    }
    // The preview: its pictures from zfemdl.big, every look shown and every attribute
    // applied in turn, then the back view.
    void *archive = FERES_LoadArchive(INSTALL_FrontEndPath(FEMDL_ARCHIVE));
    FERES_ShapeRecord bodies[FEMDL_BODYPICTURES] = {};
    const int found = FECREATE_LoadBodyTextures(archive, bodies);
    // A missing archive is no reason to stop: the figure is still set up, and only a message is
    // printed.
    if (FEMDL_Init()) {
        FEMDL_InitTextures(archive, bodies, found);
        if (!archive) std::fprintf(stderr, "[FECREATE] %s is missing: the figure has no pictures\n", FEMDL_ARCHIVE);
    }
    {
        char name[FECREATE_NAMEBYTES];
        typedName(edit, name);
        FECREATE_ShowLooks(name);
    }
    for (int a = 0; a < FECREATE_ATTRIBUTES; a++) FECREATE_SelectAttribute(a);
    // The loop above turns the view with each attribute, so the opening view has to be chosen
    // after it.
    FEMDL_ViewBack();
    if (FELAYOUTSTRUCT *rect = FE_FindNode(FE_root, "RECT1")) rect->drawHook = drawPreview;
    FE_HideNodeByName(FE_root, "HELP");
    // Presses left over from an earlier visit must not act on this player.
    pressedRow = -1;
    savePressed = false;
    int quietFrames = 0;
    uint32_t lastTicks = readticks();

    while (!S.done) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // An edited player left as he was needs no question; a new one always asks, since
            // leaving drops him.
            if (FECREATE_editMode == 1 && !S.changed) {
                FE_GotoScreen(LISTSCREEN);
                break;
            }
            FE_PlaySound(FE_SND_ACCEPT);
            FE_MarkAllDirty();
            if (FE_ModalDialog("EXITWARNING", "EXITYES", "EXITNO", nullptr) == 1) {
                FE_GotoScreen(LISTSCREEN);
                break;
            }
            closeOverlay();
        }
        if (FE_CheckFlowTable(createFlow)) break;
        if (pressedRow >= 0) {
            stepRow(pressedRow, pressedStep);
            pressedRow = -1;
        }
        if (savePressed) {
            savePressed = false;
            char name[FECREATE_NAMEBYTES];
            typedName(edit, name);
            // A name that is empty or all spaces is refused. For three spaces strspn gives 3,
            // where the terminating zero stands.
            if (name[std::strspn(name, " ")] == 0) {
                FE_PlaySound(FE_SND_ACCEPT);
                FE_ModalDialog("NONAME", "OKOKOK", nullptr, nullptr);
                closeOverlay();
                if (FECREATE_editMode == 0 && edit) FE_BeginTextEdit(edit);
            } else {
                if (FE_GetEditNode() == edit) FE_EndTextEdit(0);
                // Must come before packing, which takes a new player's name from here.
                std::snprintf(FECREATE_editName, sizeof FECREATE_editName, "%s", name);
                FECREATE_PackPlayer();
                // Packing writes the name only for a new player; this covers the edited one as
                // well.
                std::snprintf(LEAGUE_GetCreatedPlayerNameSlot(FECREATE_editSlot), FECREATE_NAMEBYTES, "%s",
                              name);
                if (FECREATE_editMode == 0)
                    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, FECREATE_editSlot), 0);
                FE_GotoScreen(LISTSCREEN);
                S.done = 1;
            }
        }
        if (S.done) break;
        // While the name is being typed the figure keeps its back turned, so the lettering can be
        // followed as it changes.
        if (edit && FE_GetEditNode() == edit) FECREATE_SelectAttribute(FECREATE_JERSEY);
        {
            char name[FECREATE_NAMEBYTES];
            typedName(edit, name);
            FEMDL_SetJerseyName(name);
        }
        // The figure moves on while the mouse rests.
        quietFrames = FE_frameClickX >= 0 ? 0 : quietFrames + 1;
        const uint32_t now = readticks();
        // At most 10 ticks count for one frame, so the figure does not leap ahead after a long
        // wait such as an open dialog. The unsigned difference stays right when the counter wraps.
        const int ticks = int(std::min<uint32_t>(now - lastTicks, 10));
        lastTicks = now;
        // The figure starts moving on the second frame in a row without a click; marking RECT1
        // gets it drawn again.
        if (quietFrames > 1 && FEMDL_def) {
            FEMDL_Advance(ticks);
            FE_InvalidateNode(FE_FindNode(FE_root, "RECT1"));
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    FEMDL_Free();
    // Released last, after the figure that was given its pictures from it; there is nothing to
    // release when loading failed.
    if (archive) releasememadr(archive);
    return 0;
}
