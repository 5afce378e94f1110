// The test manager of qvgame's managed games.
#include "managebot.h"

#include "control.h"
#include "controller.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "emanagerpanels.h"
#include "fegrid.h"
#include "femenu.h"
#include "fe.h"
#include "fepointer.h"
#include "fewidget.h"
#include "gameblock.h"
#include "gamestate.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

QVGAME_BotCounts counts;
uint32_t botstate = 1;
int lastmenu = -1; // the menus-opened count the bot last acted in
bool callsecond = false;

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

FELAYOUTSTRUCT *widget(const char *name) { return EMANAGER_Node(EMANAGER_W(name)); }

// A panel slid fully into view by its REST button; false when it cannot be.
bool showpanel(const char *name) {
    for (const EMANAGER_Panel &p : EMANAGER_panels) {
        if (p.def.widget != EMANAGER_W(name)) continue;
        if (p.state == p.def.highest) return true;
        std::vector<const FELAYOUTSTRUCT *> shown;
        shownnodes(EMANAGER_root, shown);
        FELAYOUTSTRUCT *rest = EMANAGER_Node(p.def.buttons[0]);
        if (!clickable(rest, shown)) return false;
        press(rest);
        counts.panels++;
        return p.state == p.def.highest;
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

// A page button of a roster panel pressed (a radio group's button).
bool showpage(const char *name) {
    std::vector<const FELAYOUTSTRUCT *> shown;
    shownnodes(EMANAGER_root, shown);
    FELAYOUTSTRUCT *b = widget(name);
    if (!b || b->value == FE_FACE_PRESSED) return b != nullptr;
    if (!clickable(b, shown)) return false;
    press(b);
    return true;
}

// What a person reads off a grid row.
int rowslot(FELAYOUTSTRUCT *g, int row) {
    return g && g->grid && row > 0 && row < g->grid->rows ? g->grid->rowData[row] : -1;
}
std::string rowtext(FELAYOUTSTRUCT *g, int row, int column) {
    const FE_GridCell *c = FE_GridCellAt(g, row, column);
    return c ? c->text : "";
}
uint32_t rowfill(FELAYOUTSTRUCT *g, int row) {
    const FE_GridCell *c = FE_GridCellAt(g, row, 1);
    return c ? c->fill : 0;
}
bool shaded(FELAYOUTSTRUCT *g, int row) {
    const uint32_t f = rowfill(g, row);
    return f == (g->highlightColour2 | 0xFF000000u) || f == 0xFFC00000u;
}
bool ready(FELAYOUTSTRUCT *g, int row) { return rowfill(g, row) == 0xFFFFFF00u; }

// A click on a grid row, scrolled into view first with the panel's scroll bar; false when
// the row cannot be brought onto the screen.
bool clickrow(FELAYOUTSTRUCT *g, FELAYOUTSTRUCT *bar, int row) {
    FE_DataGridBlock *b = g ? g->grid : nullptr;
    if (!b || row < 1 || row >= b->rows || !b->rowHeight) return false;
    if ((row < b->firstRow || row >= b->firstRow + b->shownRows) && bar && bar->onChange) {
        bar->value = int16_t(std::max(0, row - 1));
        bar->onChange(bar);
    }
    if (row < b->firstRow || row >= b->firstRow + b->shownRows) return false;
    const int y = g->y + (1 + row - b->firstRow) * b->rowHeight + b->rowHeight / 2;
    if (y < 0 || y >= EMANAGER_LAYOUTHEIGHT) return false;
    FE_menuInput.mouseX = g->x + 60;
    FE_menuInput.mouseY = y;
    g->onPress(g);
    return true;
}

// The rows of a grid whose data and fill a test picks: body rows from `first`.
template <typename F> std::vector<int> rows(FELAYOUTSTRUCT *g, int first, F keep) {
    std::vector<int> out;
    for (int r = first; g && g->grid && r < g->grid->rows; r++)
        if (rowslot(g, r) >= 0 && keep(r)) out.push_back(r);
    return out;
}

int pick(const std::vector<int> &v) { return v[botrandom() % v.size()]; }

FELAYOUTSTRUCT *rosterbar() {
    FELAYOUTSTRUCT *small = widget("OFFSBSMALL");
    return small && small->value >= 0 ? small : widget("OFFSB");
}

// A pinch hitter for the man at the plate: his row and then a bench player's not shaded.
// The pitcher's place without a reliever warming is refused (the notice shows); the bot
// sees that his row still shows him.
bool pinchhit() {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(EMANAGER_OFFDG);
    if (!showpanel("OFFROSTGRP") || !showpage("OFFBATTING")) return false;
    const int batter = rowslot(g, 2);
    if (batter < 0) return false;
    const bool pitcher = rowtext(g, 2, 2) == "P";
    const std::vector<int> bench = rows(g, 14, [&](int r) { return !shaded(g, r); });
    if (bench.empty()) return false;
    if (!clickrow(g, rosterbar(), 2)) return false;
    const int row = pick(bench);
    const int sub = rowslot(g, row);
    if (!clickrow(g, rosterbar(), row)) return false;
    const bool taken = rowslot(g, 2) == sub;
    if (!taken) {
        if (ready(g, 2)) clickrow(g, rosterbar(), 2); // his row still picked: let go of it
        counts.pinchRefused += pitcher;
        return pitcher;
    }
    counts.pinchHitters++;
    counts.pinchForPitcher += pitcher;
    return true;
}

// A reliever sent to warm up: a pitcher row not shaded, then an empty warm-up row.
bool warmup(int gridId, const char *panel, const char *page, FELAYOUTSTRUCT *bar) {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(gridId);
    if (!showpanel(panel) || !showpage(page)) return false;
    std::vector<int> empty;
    for (int r : {4, 5})
        if (rowslot(g, r) < 0) empty.push_back(r);
    const std::vector<int> fresh = rows(g, 7, [&](int r) { return !shaded(g, r); });
    if (empty.empty() || fresh.empty()) return false;
    const int row = pick(fresh), slot = rowslot(g, row);
    if (!clickrow(g, bar, row) || !clickrow(g, bar, empty.front())) return false;
    if (rowslot(g, 4) != slot && rowslot(g, 5) != slot) return false;
    counts.warmups++;
    return true;
}

// A ready reliever brought in: the mound's row, then his warm-up row.
bool bringin(int gridId, const char *panel, const char *page, FELAYOUTSTRUCT *bar) {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(gridId);
    if (!showpanel(panel) || !showpage(page)) return false;
    std::vector<int> warm;
    for (int r : {4, 5})
        if (rowslot(g, r) >= 0 && ready(g, r)) warm.push_back(r);
    if (warm.empty()) return false;
    const int row = pick(warm), slot = rowslot(g, row);
    if (!clickrow(g, bar, 2) || !clickrow(g, bar, row)) return false;
    if (rowslot(g, 2) != slot) return false;
    counts.relievers++;
    return true;
}

// The next half-inning's pitcher, while a pinch hitter holds the pitcher's place: the
// mound's row, then a fresh pitcher's.
bool nextpitcher() {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(EMANAGER_OFFDG);
    if (!showpanel("OFFROSTGRP") || !showpage("OFFBULLPEN")) return false;
    const std::vector<int> fresh = rows(g, 7, [&](int r) { return !shaded(g, r); });
    if (fresh.empty()) return false;
    const int row = pick(fresh), slot = rowslot(g, row);
    if (!clickrow(g, rosterbar(), 2) || !clickrow(g, rosterbar(), row)) return false;
    if (rowslot(g, 2) != slot) return false;
    counts.nextPitchers++;
    return true;
}

// Two fielders swapped on the defence page's fielding list (neither the pitcher, row 2).
bool swapfielders() {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(EMANAGER_DEFDG);
    FELAYOUTSTRUCT *bar = widget("DEFSB");
    if (!showpanel("DEFROSTGRP") || !showpage("DEFDEFENSE")) return false;
    std::vector<int> fielders;
    for (int r = 4; r <= 10; r++)
        if (rowslot(g, r) >= 0) fielders.push_back(r);
    if (fielders.size() < 2) return false;
    const int a = pick(fielders);
    int b = pick(fielders);
    if (b == a) b = fielders[(size_t(std::find(fielders.begin(), fielders.end(), a) - fielders.begin()) + 1) % fielders.size()];
    const int slotA = rowslot(g, a);
    if (!clickrow(g, bar, a) || !clickrow(g, bar, b)) return false;
    if (rowslot(g, b) != slotA) return false;
    counts.swaps++;
    return true;
}

// A batting-order row showing "PH" at the pitcher's place: a pitcher is chosen for the next
// half-inning.
bool pitcherpending() {
    FELAYOUTSTRUCT *g = EMANAGER_GridNode(EMANAGER_OFFDG);
    if (!showpanel("OFFROSTGRP") || !showpage("OFFBATTING")) return false;
    for (int r = 2; g && g->grid && r < 13; r++)
        if (rowslot(g, r) >= 0 && rowtext(g, r, 2) == "PH") return true;
    return false;
}

// At most one move a menu, now and then; more as the game grows late.
void makemove(bool offence) {
    if (botrandom() % 3 != 0) return;
    const uint32_t d = botrandom() % 8;
    if (offence) {
        FELAYOUTSTRUCT *g = EMANAGER_GridNode(EMANAGER_OFFDG);
        // The pitcher at the plate: a pinch hitter, with or without a reliever warming.
        if (showpanel("OFFROSTGRP") && showpage("OFFBATTING") && rowtext(g, 2, 2) == "P") {
            if (botrandom() % 2) warmup(EMANAGER_OFFDG, "OFFROSTGRP", "OFFBULLPEN", rosterbar());
            // Taken (a reliever was warming), he is the next half's pitcher unless the
            // manager picks another now.
            if (pinchhit() && pitcherpending() && botrandom() % 2) nextpitcher();
            return;
        }
        if (pitcherpending() && d < 4) {
            nextpitcher();
            return;
        }
        if (d == 0 && counts.pinchHitters < 4) pinchhit();
        else if (d == 1) warmup(EMANAGER_OFFDG, "OFFROSTGRP", "OFFBULLPEN", rosterbar());
        return;
    }
    FELAYOUTSTRUCT *bar = widget("DEFSB");
    if (d < 3) {
        if (!bringin(EMANAGER_DEFDG, "DEFROSTGRP", "DEFBULLPEN", bar))
            warmup(EMANAGER_DEFDG, "DEFROSTGRP", "DEFBULLPEN", bar);
    } else if (d == 3 && counts.swaps < 2) {
        swapfielders();
    }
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

void QVGAME_BotStart(uint32_t seed, bool second) {
    callsecond = second;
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
    // Second: nothing until the other machine's START is in.
    if (callsecond && GAME_linkGame && !EMANAGER_state.peerReady) return true;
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
    makemove(offence);
    shown.clear();
    shownnodes(EMANAGER_root, shown);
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
