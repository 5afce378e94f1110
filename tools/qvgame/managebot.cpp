// The test manager of qvgame's managed games.
#include "managebot.h"

#include "control.h"
#include "controller.h"
#include "emanagerctl.h"
#include "fe.h"
#include "fewidget.h"
#include "gameblock.h"
#include "gamestate.h"

#include <vector>

namespace {

QVGAME_BotCounts counts;
uint32_t botstate = 1;
int lastmenu = -1; // the menus-opened count the bot last acted in

// The bot's own generator (xorshift32): the game's never sees it.
uint32_t botrandom() {
    botstate ^= botstate << 13;
    botstate ^= botstate >> 17;
    botstate ^= botstate << 5;
    return botstate;
}

// The nodes a person can see: shown, under shown parents.
void shownnodes(FELAYOUTSTRUCT *n, std::vector<const FELAYOUTSTRUCT *> &out) {
    for (; n; n = n->sibling) {
        if (n->value < 0) continue;
        out.push_back(n);
        shownnodes(n->child, out);
    }
}

bool clickable(const FELAYOUTSTRUCT *n, const std::vector<const FELAYOUTSTRUCT *> &shown) {
    if (!n || n->value < 0 || n->value == FE_FACE_DISABLED || !n->onPress) return false;
    if (n->y < 0 || n->y + n->h > EMANAGER_LAYOUTHEIGHT) return false; // off the screen
    for (const FELAYOUTSTRUCT *s : shown)
        if (s == n) return true;
    return false;
}

void press(FELAYOUTSTRUCT *n) { n->onPress(n); }

} // namespace

void QVGAME_ManageSide(int side) {
    CONTROL_SelectConfig(2);
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        GAME_state[GAME_CONTROLLERSIDES + n] = uint8_t(n == 0 ? side : CONTROLLER_SIDENONE);
        CONTROLLER_SetMode(CONTROLLER_Record(n), 3);
    }
    FE_settings.byte(FE_MANAGERSIDE) = uint8_t(side == 1 ? 2 : 1);
    EMANAGER_TurnOn();
}

void QVGAME_BotStart(uint32_t seed) {
    counts = {};
    botstate = seed ? seed : 1;
    lastmenu = -1;
}

bool QVGAME_BotFrame(int, std::string *error) {
    if (!EMANAGER_IsMenuOpen()) return true;
    if (!EMANAGER_root) {
        *error = "the manager's menu is open without its overlay";
        return false;
    }
    if (lastmenu == EMANAGER_journal.menusOpened) return true;
    lastmenu = EMANAGER_journal.menusOpened;
    counts.menus++;
    std::vector<const FELAYOUTSTRUCT *> shown;
    shownnodes(EMANAGER_root, shown);
    const bool offence = EMANAGER_Node(EMANAGER_WIDGET("OFFENSE"))->value >= 0;
    // Now and then a panel of the page slides into view.
    if (botrandom() % 4 == 0) {
        std::vector<FELAYOUTSTRUCT *> rests;
        for (const EMANAGER_Panel &p : EMANAGER_panels)
            if (p.def.page == (offence ? 1 : 0) && p.state == 0 && p.def.buttons[0] >= 0)
                if (FELAYOUTSTRUCT *b = EMANAGER_Node(p.def.buttons[0]); clickable(b, shown))
                    rests.push_back(b);
        if (!rests.empty()) {
            press(rests[botrandom() % rests.size()]);
            counts.panels++;
            shown.clear();
            shownnodes(EMANAGER_root, shown);
        }
    }
    // A few calls among the group buttons a person could click now.
    const int calls = int(botrandom() % 4);
    for (int c = 0; c < calls; c++) {
        std::vector<FELAYOUTSTRUCT *> choices;
        for (const EMANAGER_ButtonGroup &g : EMANAGER_groups)
            for (int i = 0; i < g.def.count; i++)
                if (clickable(g.nodes[i], shown)) choices.push_back(g.nodes[i]);
        if (choices.empty()) break;
        press(choices[botrandom() % choices.size()]);
        counts.clicks++;
    }
    FELAYOUTSTRUCT *start =
        EMANAGER_Node(offence ? EMANAGER_WIDGET("OFFSTART") : EMANAGER_WIDGET("DEFSTART"));
    if (!clickable(start, shown)) {
        *error = "the manager's menu shows no START to press";
        return false;
    }
    press(start);
    counts.starts++;
    return true;
}

QVGAME_BotCounts QVGAME_BotStop() {
    const QVGAME_BotCounts c = counts;
    counts = {};
    return c;
}
