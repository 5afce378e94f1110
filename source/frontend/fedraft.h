// The draft order screen (54) and the draft screen (51) of a new season or series; the
// rules they drive are draft.h.
#pragma once

#include "draft.h"
#include "femanifest.h"

#include <cstdint>

int FEDRAFT_DraftOrderScreen(int index);
int FEDRAFT_DraftScreen(int index);

// The draft order as the order screen builds it.
struct FEDRAFT_OrderRecord {
    int32_t teamCount;         // teams in the draft
    int32_t order[30];         // team at each draft position; 99 empty
    int32_t placed[30];        // per team: 1 not available for placing
    int32_t finalOrder[30];    // the committed order the draft reads; -1 while none
    int32_t position;          // the selected draft position
    int32_t top;               // first position shown in the ten rows
    int32_t team;              // the team a placement puts down
    int32_t picked, partner;   // teams picked up for an exchange (-1 none)
    int32_t pickedAt[2];       // their positions
    int32_t action;            // -1 none, 0 exchange, 1 place, 2 remove
    int32_t random, finish, season1997; // the automatic fill running now
    int32_t filled;            // 1 once an automatic fill ends
};
extern FEDRAFT_OrderRecord FEDRAFT_order;

// The order's rules without the screen. Entry: the drafting teams (a series' list, or null
// for all 30 of a season); the count of the user teams taking part is returned.
void FEDRAFT_OrderBegin(const int32_t *seriesTeams, int count);
enum : int { FEDRAFT_MODE1997, FEDRAFT_MODECUSTOM, FEDRAFT_MODERANDOM, FEDRAFT_MODEFINISH };
void FEDRAFT_OrderMode(int mode);
// One step of the automatic fill; 0 once no fill runs.
int FEDRAFT_OrderAutoStep();
void FEDRAFT_OrderChooseTeam(int value);
void FEDRAFT_OrderChoosePosition(int position);
void FEDRAFT_OrderPlace();
void FEDRAFT_OrderRemove();
void FEDRAFT_OrderPick(int position);
void FEDRAFT_OrderExchange();
// Commits the order when every position is filled; 1 when it did.
int FEDRAFT_OrderCommit();

// The two list blocks, "pool" and "poolsubset" of the memory manager, held from the draft's
// first entry to its end; null while not held.
extern FEDRAFT_Pool *FEDRAFT_pool, *FEDRAFT_subset;
// Takes both blocks unless held; 0 (holding neither) when the heap has no room.
int FEDRAFT_TakePool();
void FEDRAFT_FreePool();

inline constexpr FE_ManifestEntry FE_dftOrderEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"SOB%d", FE_BUTTON, 1, 4, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SOBTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANDOM FINISH"},
    {"TEAMNAME%d", FE_SHAPELIST, 1, 10, -1, FE_PLAIN, {}, 64, nullptr},
    {"TEAMNAME%d", FE_SHAPELIST, 12, 13, -1, FE_PLAIN, {}, 64, nullptr},
    {"NUM%d", FE_SHAPELIST, 1, 12, -1, FE_PLAIN, {}, 62, nullptr},
    {"RECT%d", FE_RECT, 1, 10, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT13", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT16", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGO%d", FE_SHAPELIST, 1, 2, -1, FE_PLAIN, {}, 30, nullptr},
    {"LOGOBOX2", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CUSTOMDRAFT2", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"LISTSCROLLBAR", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"BUTTON%d", FE_BUTTON, 5, 7, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVERLAY2", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTT", nullptr, nullptr}, 0, nullptr},
    {"YESBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestDftOrder = FE_MakeManifest("dftorder", FE_dftOrderEntries);

inline constexpr FE_ManifestEntry FE_draftEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"SHAPELIST%d", FE_SHAPELIST, 2, 3, -1, FE_PLAIN, {}, 30, nullptr},
    {"SHAPELIST%d", FE_SHAPELIST, 4, 5, -1, FE_PLAIN, {}, 16, nullptr},
    {"DATAGRID%d", FE_DATAGRID, 1, 3, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB%d", FE_VERTSB, 1, 2, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"TEXT1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PTS  HITS  2B"},
    {"TEXT4", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "PTS  HITS  2B"},
    {"BUTTON%d", FE_BUTTON, 5, 8, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SOB%d", FE_BUTTON, 1, 3, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELPOVERLAY", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OKBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RECT4", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SALARYCAP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SALARYCAPNUM", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "-9999"},
    {"ROUND", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "25"},
    {"OVERLAYRECT", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LIVEDRAFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"POINTSTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "1752"},
    {"OVERLAY1", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTTON", "NOBUTTON", nullptr}, 0, nullptr},
    {"OVERLAY2", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTTON", "NOBUTTON", nullptr}, 0, nullptr},
    {"OVERLAY3", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVERLAY4", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKAYBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY5", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTTON", "NOBUTTON", nullptr}, 0, nullptr},
    {"OVERLAY6", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKAYBUTT", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY7", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OVERLAY8", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"DONEBUTT", nullptr, nullptr}, 0, nullptr},
    {"OVERLAY9", FE_OVERLAY, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"YESBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NOBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OKAYBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OKAYBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OKBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DONEBUTT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestDraft = FE_MakeManifest("draft", FE_draftEntries);
