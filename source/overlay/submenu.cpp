// Position names of the in-game roster menus and the HUD.
#include "submenu.h"

#include "gameblock.h"
#include "gamestate.h"
#include "playerdb.h"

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
