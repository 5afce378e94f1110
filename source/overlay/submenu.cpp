// Position names of the in-game roster menus and the HUD.
#include "submenu.h"

#include "gameblock.h"
#include "gamestate.h"
#include "condition.h"
#include "playerdb.h"

#include <algorithm>
#include <cstdio>

#include <cstring>

namespace {
constexpr const char *names[14] = {"C",  "P",  "1B", "2B", "SS", "3B", "LF",
                                   "CF", "RF", "DH", "PH", "R",  "L",  "S"};
constexpr int PITCHER = 1, PINCHHITTER = 10, PRIMARYPOSITION = 9;

int primaryposition(int team, int slot) {
    if (slot < 0 || slot >= GAME_ROSTERSLOTS) return -1;
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(team)][size_t(slot)], PRIMARYPOSITION);
}
} // namespace

void SUBMENU_PositionName(int code, char *out) {
    std::strcpy(out, code >= 0 && code < 14 ? names[code] : "-");
}

void SUBMENU_FormatPosition(char *out, int team, int slot) {
    if (team < 0 || team > 1) {
        std::strcpy(out, "-");
        return;
    }
    if (GAME_state[GAME_DERBY]) {
        SUBMENU_PositionName(primaryposition(team, slot), out);
        return;
    }
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[team * 10 + i];
        if (int(a.teamBits & GAME_TB_SLOT) != slot || a.ratings < 0) continue;
        int code = a.fieldingSlot;
        if (code == PITCHER && primaryposition(team, slot) != PITCHER)
            code = PINCHHITTER;
        SUBMENU_PositionName(code, out);
        return;
    }
    std::strcpy(out, "-");
}

const char *const SUBMENU_statusNames[SUBMENU_STATUSCODES] = {
    "-",
    "Hot Streak", "Hot Streak", "Hot Streak", "Hot Streak", "Hot Streak",
    "Cold Streak", "Cold Streak", "Cold Streak", "Cold Streak", "Cold Streak",
    "Charlie Horse", "Bruised Arm", "Cuts on Leg", "Head Injury", "Concussion",
    "Hand Laceration", "Leg Laceration", "Arm Laceration", "Minor Bicep Tendonitis",
    "Minor Shoulder Strain", "Minor Hamstring Pull", "Minor Groin Pull", "Sore Back",
    "Sore Elbow", "Sore Knee", "Sore Leg", "Sore Arm", "Sore Hand", "Infection",
    "Hamstring Pull", "Shoulder Sprain", "Finger Sprain", "Minor Ankle Sprain",
    "Moderate Groin Pull", "Toe Sprain", "Knee Sprain", "Minor Wrist Sprain",
    "Rotator Cuff Tendonitis", "Seperated Shoulder", "Ankle Sprain", "Minor Back Strain",
    "Serious Laceration", "Serious Laceration", "Achilles Tendonitis"};

const char *SUBMENU_StatusName(int code) {
    return code >= 0 && code < SUBMENU_STATUSCODES ? SUBMENU_statusNames[code] : "-";
}

void SUBMENU_InjuryLine(char *out, int size, const PLAYERDB_PlayerRatings *ratings) {
    if (!out || size <= 0) return;
    constexpr int CONDITION = 25, ENDDAY = 24, FIRSTINJURY = 11;
    const int code = ratings ? PLAYERDB_GetAttribute(ratings, CONDITION) : 0;
    const char *name = SUBMENU_StatusName(code);
    if (code < FIRSTINJURY || code >= SUBMENU_STATUSCODES) {
        std::snprintf(out, size_t(size), "%s", name);
        return;
    }
    const int days = std::max(0, PLAYERDB_GetAttribute(ratings, ENDDAY) - ROSTER_today);
    std::snprintf(out, size_t(size), "%s (%d day%s)", name, days, days == 1 ? "" : "s");
}
