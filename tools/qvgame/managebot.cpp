// The test manager of qvgame's managed games.
#include "managebot.h"

#include "control.h"
#include "controller.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "fe.h"
#include "fepointer.h"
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

// ---------------------------------------------------------------------------------------
// Field moves: a custom alignment set by clicks on the alignment panel, and a fielder's
// marker dragged on the field view. The drop is the overlay's (its next input poll finds the
// button up), so START waits for the next frame.

bool startPending = false;

void reread(std::vector<const FELAYOUTSTRUCT *> &shown) {
    shown.clear();
    shownnodes(EMANAGER_root, shown);
}

// Clicks the shown button of a cycle group until its custom choice shows; false when a
// button to click is out of reach.
bool cycletocustom(int group, int custom, std::vector<const FELAYOUTSTRUCT *> &shown) {
    const EMANAGER_ButtonGroup &g = EMANAGER_groups[group];
    for (int guard = 0; guard <= g.def.count; guard++) {
        FELAYOUTSTRUCT *at = nullptr;
        for (int i = 0; i < g.def.count; i++)
            if (g.nodes[i] && g.nodes[i]->value >= 0) at = g.nodes[i];
        if (at && at == EMANAGER_Node(custom)) return true;
        if (!clickable(at, shown)) return false;
        press(at);
        counts.clicks++;
        reread(shown);
    }
    return false;
}

// On the defence page, now and then: the alignment panel slid into view, the outfield's or
// the infield's custom alignment clicked on, and one of its markers pressed and moved to a
// point of the field picture. True when a marker is being dragged.
bool fieldmoves(std::vector<const FELAYOUTSTRUCT *> &shown) {
    if (botrandom() % 3) return false;
    if (EMANAGER_PanelState(EMANAGER_WIDGET("DEFALIGNGRP")) == 0) {
        FELAYOUTSTRUCT *rest = EMANAGER_Node(EMANAGER_WIDGET("DEFALIGNREST"));
        if (!clickable(rest, shown)) return false;
        press(rest);
        counts.panels++;
        reread(shown);
    }
    const bool infield = botrandom() % 3 == 0;
    if (!cycletocustom(
            infield ? EMANAGER_G_IFPOSITION : EMANAGER_G_OFPOSITION,
            infield ? EMANAGER_WIDGET("DEFALIGNPOSIFC") : EMANAGER_WIDGET("DEFALIGNPOSOFC"), shown))
        return false;
    counts.customAlignments++;
    // The markers stand where the view draws them.
    FELAYOUTSTRUCT *picture =
        EMANAGER_Node(infield ? EMANAGER_WIDGET("DEFIFFIELD") : EMANAGER_WIDGET("DEFFIELD"));
    if (!picture || !EMANAGER_PlaceFieldMarkers(picture)) return false;
    reread(shown);
    static constexpr int outfielders[] = {EMANAGER_WIDGET("DEFFIELDLF"),
                                          EMANAGER_WIDGET("DEFFIELDCF"),
                                          EMANAGER_WIDGET("DEFFIELDRF")};
    static constexpr int infielders[] = {
        EMANAGER_WIDGET("DEFIFFIELD1B"), EMANAGER_WIDGET("DEFIFFIELD2B"),
        EMANAGER_WIDGET("DEFIFFIELDSS"), EMANAGER_WIDGET("DEFIFFIELD3B")};
    FELAYOUTSTRUCT *marker =
        EMANAGER_Node(infield ? infielders[botrandom() % 4] : outfielders[botrandom() % 3]);
    if (!clickable(marker, shown)) return false;
    press(marker);
    if (FE_GetDragNode() != marker) return false;
    // Held over a point of the picture, as the pointer confined to it could be.
    const int x = picture->x + int(botrandom() % uint32_t(picture->w));
    const int y = picture->y + int(botrandom() % uint32_t(picture->h));
    FE_MoveNode(marker, x - (marker->x + marker->w / 2), y - (marker->y + marker->h / 2));
    counts.drags++;
    return true;
}

bool pressstart(bool offence, std::string *error) {
    std::vector<const FELAYOUTSTRUCT *> shown;
    shownnodes(EMANAGER_root, shown);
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
    startPending = false;
}

bool QVGAME_BotFrame(int, std::string *error) {
    if (!EMANAGER_IsMenuOpen()) return true;
    if (!EMANAGER_root) {
        *error = "the manager's menu is open without its overlay";
        return false;
    }
    if (lastmenu == EMANAGER_journal.menusOpened) {
        if (!startPending) return true;
        startPending = false;
        return pressstart(false, error);
    }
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
    if (!offence && fieldmoves(shown)) {
        startPending = true;
        return true;
    }
    return pressstart(offence, error);
}

QVGAME_BotCounts QVGAME_BotStop() {
    const QVGAME_BotCounts c = counts;
    counts = {};
    return c;
}
