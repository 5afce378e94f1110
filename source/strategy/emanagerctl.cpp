// The manager overlay's controls: binding the widget table, the sliding panels, the button
// groups (clicks to strategy commands, choices in force shown), the choices that need
// runners, the control tabs, the suggestion buttons and the scoreboard.
#include "emanagerctl.h"

#include "strategy.h"

#include "atbat.h"
#include "display.h"
#include "fedraw.h"
#include "fegrid.h"
#include "fepointer.h"
#include "fewidget.h"
#include "link.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "runner.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Binds the manager overlay's layout nodes to indexed tables and turns clicks on them into choices
// in EMANAGER_state and strategy commands. Binding fills the node table first, since hooks, panels
// and groups are looked up through it; panel homes are then recorded before the first anchoring
// slides the panels away. A click on a group button changes its word in the state record, sends
// the command if the group sends, then runs the group's follow-up, which may reset or redraw other
// groups. Refreshing works the other way, from the record to the button faces. The rest draws the
// scoreboard and runs the link game's chat entry and its timed lines.
FELAYOUTSTRUCT *EMANAGER_root = nullptr;
FELAYOUTSTRUCT *EMANAGER_nodes[EMANAGER_WIDGETS] = {};
// Each entry holds its own copy of the group's definition, because the look-for and pitch groups
// rewrite their button count and values for the current pitcher.
EMANAGER_ButtonGroup EMANAGER_groups[EMANAGER_GROUPS] = {};
EMANAGER_Panel EMANAGER_panels[EMANAGER_PANELS] = {};
// The hooks start out null and are filled from outside, so each call through them tests the
// pointer first.
EMANAGER_PanelHooks EMANAGER_panelHooks = {};

// Gives a widget's table index from its name as a constant, which is why it can stand in the
// constexpr tables and case-like comparisons below.
#define W(name) EMANAGER_WIDGET(name)

namespace {

EMANAGER_State &S = EMANAGER_state;
int appliedHeight = -1; // the screen height the panels stand for; -1 none yet

constexpr int PRESSED = FE_FACE_PRESSED, RELEASED = FE_FACE_NORMAL, DISABLED = FE_FACE_DISABLED;

// Reads the state record as an array of 32-bit words, so a button group can name its variable by a
// plain index. This works only for the int32_t fields; an index must not reach the byte array at
// the record's end.
int32_t &word(int32_t index) { return reinterpret_cast<int32_t *>(&S)[index]; }

FELAYOUTSTRUCT *node(int widget) { return EMANAGER_Node(widget); }

void invalidate(FELAYOUTSTRUCT *n) {
    if (n) FE_InvalidateNode(n);
}

// A missing node counts as not disabled, so callers that go on to use the node need their own null
// test.
bool disabled(const FELAYOUTSTRUCT *n) { return n && n->value == DISABLED; }

// A runner already put out still fills his slot, so the out flag is tested too; the choices for
// his base then close at once.
bool runneron(int base) {
    const GAME_Actor *r = RUNNER_Slot(base);
    return r && !(r->playFlags & RUNNER_PF_OUT);
}

// Copies the text into the node's own buffer, so callers may pass a local array. Text longer than
// the buffer is cut, and a widget the layout lacks is skipped.
void settext(int widget, const char *text) {
    FELAYOUTSTRUCT *n = node(widget);
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    invalidate(n);
}

// Finds the group by the address EMANAGER_BindGroups left in userData. It compares against the
// known groups instead of casting, so a node with other user data, or none, gives null.
EMANAGER_ButtonGroup *groupof(const FELAYOUTSTRUCT *n) {
    for (EMANAGER_ButtonGroup &g : EMANAGER_groups)
        if (n && n->userData == &g) return &g;
    return nullptr;
}

// Searches only the first def.count entries, so a look-for or pitch button beyond the current
// pitcher's kinds gives -1 even though its node is bound.
int buttonof(const EMANAGER_ButtonGroup &g, const FELAYOUTSTRUCT *n) {
    for (int i = 0; i < g.def.count; i++)
        if (g.nodes[i] == n) return i;
    return -1;
}

void startpressed(FELAYOUTSTRUCT *) { EMANAGER_StartPitch(); }
void chatpressed(FELAYOUTSTRUCT *) { EMANAGER_ChatButton(); }
void stoppressed(FELAYOUTSTRUCT *) { EMANAGER_StopWaiting(); }
void autooffence(FELAYOUTSTRUCT *) { EMANAGER_AutoButton(1); }
void autodefence(FELAYOUTSTRUCT *) { EMANAGER_AutoButton(0); }
void drag(FELAYOUTSTRUCT *n) {
    if (EMANAGER_panelHooks.startDrag) EMANAGER_panelHooks.startDrag(n);
}
void hittingchart(FELAYOUTSTRUCT *n) {
    if (EMANAGER_panelHooks.hittingChart) EMANAGER_panelHooks.hittingChart(n);
}
void refreshpanels() {
    if (EMANAGER_panelHooks.refreshPanels) EMANAGER_panelHooks.refreshPanels();
}

// Moves a panel's node (and the extended roster with the roster panel) by dy.
void movepanel(int p, int dy) {
    FELAYOUTSTRUCT *n = node(EMANAGER_panels[p].def.widget);
    if (!n || !dy) return;
    // Marked before and after the move, so that both the place it leaves and the place it reaches
    // are drawn again.
    invalidate(n);
    FE_MoveNode(n, 0, dy);
    invalidate(n);
    // The extended roster is a separate node in the layout; without this it would stay behind when
    // the roster panel slides.
    if (EMANAGER_panels[p].def.widget == W("OFFROSTGRP"))
        if (FELAYOUTSTRUCT *ext = node(W("OFFROSTEXTGRP"))) {
            invalidate(ext);
            FE_MoveNode(ext, 0, dy);
            invalidate(ext);
        }
}

// Leaves disabled and hidden buttons alone: a negative value means hidden, and setting a face on
// such a button would overwrite that mark.
void press(FELAYOUTSTRUCT *n, bool on) {
    if (n && !disabled(n) && n->value >= 0) FE_SetButtonState(n, on ? PRESSED : RELEASED);
}

void refreshgroups(std::initializer_list<int> groups) {
    for (int g : groups) EMANAGER_RefreshGroup(g);
}

// Keeps the three runner buttons in step with the go flags after a click.
void runnerschosen(FELAYOUTSTRUCT *clicked) {
    int32_t *r = S.runner;
    // Sends a command only when the choice really changes, so a runner already set as wanted
    // causes no extra message.
    auto make = [&](int base, int id) {
        if (r[base] != id) {
            r[base] = id;
            EMANAGER_SendCommand(id);
        }
    };
    if (clicked == node(W("OFFSTEAL2ND"))) {
        // With the bases loaded, a click that makes the first word 15 also sends 18 and 21. With
        // second base empty nobody is in the way and nothing more is sent.
        if (r[0] == 15 && runneron(2)) {
            make(1, 18);
            if (runneron(3)) make(2, 21);
        }
    } else if (clicked == node(W("OFFSTEAL3RD"))) {
        if (r[1] == 18) {
            if (runneron(3)) make(2, 21);
        } else if (r[0] == 15) {
            make(0, 14);
        }
    } else if (clicked == node(W("OFFSTEALHOME"))) {
        // The runner on third now stays. If second is occupied, that runner and the one on first
        // are both held; if second is empty, the man on first may still go, as nobody blocks him.
        if (r[2] == 20 && runneron(2)) {
            if (r[1] == 18) make(1, 17);
            if (r[0] == 15) make(0, 14);
        }
    }
    EMANAGER_RefreshGroup(EMANAGER_G_RUNNERS);
}

// Runs after the clicked group's own command has been sent, so any command sent from here follows
// it.
void afterclick(EMANAGER_Callback cb, FELAYOUTSTRUCT *clicked) {
    switch (cb) {
        case EMANAGER_CB_PANELS: refreshpanels(); break;
        case EMANAGER_CB_TAB: EMANAGER_ShowControlTab(); break;
        // A new offensive call replaces the other two kinds; the command just sent already
        // did so in the strategy record, so these resets are not sent.
        case EMANAGER_CB_SWING:
            // 8 and 53 are the same values EMANAGER_EnableByBases falls back to for bunt and
            // strategy, and 2 plays that part for swing below. The two groups must be redrawn
            // because only the record was changed.
            S.bunt = 8, S.strategy = 53;
            refreshgroups({EMANAGER_G_BUNT, EMANAGER_G_STRATEGY});
            break;
        case EMANAGER_CB_BUNT:
            S.swing = 2, S.strategy = 53;
            refreshgroups({EMANAGER_G_SWING, EMANAGER_G_STRATEGY});
            break;
        case EMANAGER_CB_STRATEGY:
            S.bunt = 8, S.swing = 2;
            refreshgroups({EMANAGER_G_SWING, EMANAGER_G_BUNT});
            break;
        case EMANAGER_CB_RUNNERS: runnerschosen(clicked); break;
        case EMANAGER_CB_PITCHOUT:
            // This button takes the pitch choice back to 60, the value of kind 0. Only the record
            // and the faces change here; no separate pitch command is sent.
            if (clicked == node(W("DEFZONEPO"))) {
                S.pitch = 60;
                EMANAGER_RefreshGroup(EMANAGER_G_PITCH);
            }
            break;
        case EMANAGER_CB_ALIGNMENT:
            if (EMANAGER_panelHooks.alignmentChosen) EMANAGER_panelHooks.alignmentChosen(clicked);
            break;
        case EMANAGER_CB_FIELDPAGE:
            if (EMANAGER_panelHooks.fieldPageChosen) EMANAGER_panelHooks.fieldPageChosen(clicked);
            break;
        case EMANAGER_CB_HOLD:
            if (EMANAGER_panelHooks.holdChosen) EMANAGER_panelHooks.holdChosen(clicked);
            break;
        case EMANAGER_CB_NONE: break;
    }
}

// The pitch kinds a pitcher shows buttons for: those he has with a rating, at most four.
int pitchkinds(int kinds[4], int ratings[4]) {
    const GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return 0;
    // The actor's team bits carry both his side and his roster slot, the two keys the rating is
    // looked up by.
    const int side = (p->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(p->teamBits & GAME_TB_SLOT);
    int n = 0;
    // Stops at the fourth match because the overlay has four buttons; a pitcher with more rated
    // kinds shows the four lowest-numbered ones.
    for (int kind = 0; kind < 9 && n < 4; kind++) {
        const int rating = ATBAT_PitchRatingRaw(side, slot, kind);
        if (rating > 0 && ATBAT_PitcherHasPitch(kind)) {
            kinds[n] = kind;
            ratings[n++] = rating;
        }
    }
    return n;
}

// The pictures come in pairs by kind: kind 3 uses picture 6 for the normal and highlighted faces
// and picture 7 when pressed.
void setfaces(FELAYOUTSTRUCT *button, int kind) {
    FE_SetButtonFace(button, FE_FACE_NORMAL, 2 * kind);
    FE_SetButtonFace(button, FE_FACE_HIGHLIGHT, 2 * kind);
    FE_SetButtonFace(button, FE_FACE_PRESSED, 2 * kind + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Binding

int EMANAGER_BindControls(FELAYOUTSTRUCT *root) {
    EMANAGER_root = root;
    int missing = -1;
    for (int w = 0; w < EMANAGER_WIDGETS; w++) {
        EMANAGER_nodes[w] = root ? FE_FindNode(root, EMANAGER_widgetNames[w]) : nullptr;
        if (!EMANAGER_nodes[w] && missing < 0) missing = w;
    }
    struct Hook {
        int widget;
        FE_NodeHook hook;
    };
    static constexpr Hook hooks[] = {
        {W("OFFSTART"), startpressed},      {W("DEFSTART"), startpressed},
        {W("OFFSTOP"), stoppressed},        {W("DEFSTOP"), stoppressed},
        {W("OFFCHATBUTTON"), chatpressed},  {W("DEFCHATBUTTON"), chatpressed},
        {W("OFFAUTOBUTTON"), autooffence},  {W("DEFAUTOBUTTON"), autodefence},
        {W("DEFFIELDLF"), drag},            {W("DEFFIELDCF"), drag},
        {W("DEFFIELDRF"), drag},            {W("DEFIFFIELD1B"), drag},
        {W("DEFIFFIELD2B"), drag},          {W("DEFIFFIELD3B"), drag},
        {W("DEFIFFIELDSS"), drag},          {W("DEFOFFEXP"), hittingchart},
    };
    // Only widgets with an action of their own are listed here; panel and group buttons get their
    // handlers below.
    for (const Hook &h : hooks)
        if (FELAYOUTSTRUCT *n = node(h.widget)) n->onPress = h.hook;
    for (int p = 0; p < EMANAGER_PANELS; p++) {
        // Puts the panel's home and state back to zero, so EMANAGER_RecordPanelHomes has to run
        // before EMANAGER_SetPanelState can work out a true position.
        EMANAGER_panels[p] = {EMANAGER_panelDefs[p], 0, 0};
        for (int b : EMANAGER_panelDefs[p].buttons)
            if (FELAYOUTSTRUCT *n = node(b)) n->onPress = EMANAGER_PanelButton;
    }
    appliedHeight = -1;
    // Must follow the node table being filled, as the groups take their button nodes from it.
    EMANAGER_BindGroups();
    FE_managerChatNodes = EMANAGER_ChatHitNodes;
    return missing;
}

void EMANAGER_UnbindControls() {
    // The pointer is shared with the front end, so it is cleared only while it still names this
    // overlay's function.
    if (FE_managerChatNodes == EMANAGER_ChatHitNodes) FE_managerChatNodes = nullptr;
    EMANAGER_root = nullptr;
    for (FELAYOUTSTRUCT *&n : EMANAGER_nodes) n = nullptr;
    // Emptying the groups drops their node pointers and sets the button counts to zero, so loops
    // over a group find nothing until the next binding.
    for (EMANAGER_ButtonGroup &g : EMANAGER_groups) g = {};
}

void EMANAGER_BindGroups() {
    for (int g = 0; g < EMANAGER_GROUPS; g++) {
        EMANAGER_ButtonGroup &group = EMANAGER_groups[g];
        // Copying the definition afresh also undoes the counts and values written for an earlier
        // pitcher.
        group.def = EMANAGER_groupDefs[size_t(g)];
        for (int i = 0; i < group.def.count; i++) {
            FELAYOUTSTRUCT *n = node(group.def.buttons[i].widget);
            // Stored even when null, so that the position in nodes keeps matching the position in
            // the definition's buttons.
            group.nodes[i] = n;
            if (!n) continue;
            n->onPress = EMANAGER_GroupClick;
            // This address is what groupof looks for, so the group must stay where it is in
            // EMANAGER_groups while the layout is bound.
            n->userData = &group;
            // A toggle group gets its own radio kind, since a second click on its pressed button
            // has to release it.
            n->radio = group.def.mode == EMANAGER_TOGGLERADIO ? 2 : 1;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Panels

void EMANAGER_RecordPanelHomes() {
    for (EMANAGER_Panel &p : EMANAGER_panels) {
        const FELAYOUTSTRUCT *n = node(p.def.widget);
        p.homeY = n ? n->y : 0;
    }
    // Makes the next EMANAGER_AnchorPanels count as the first, which slides the panels away from
    // these homes.
    appliedHeight = -1;
}

void EMANAGER_AnchorPanels(int height) {
    // Cheap to call repeatedly: nothing moves until the screen height changes.
    if (appliedHeight == height) return;
    for (int p = 0; p < EMANAGER_PANELS; p++) {
        EMANAGER_Panel &panel = EMANAGER_panels[p];
        // A zero first offset marks a panel that does not slide; it is left where the layout has
        // it, whatever the height.
        if (!panel.def.offsets[0]) continue;
        if (appliedHeight < 0) {
            // The first time every panel starts slid away.
            panel.state = 0;
            movepanel(p, panel.def.offsets[0] +
                             (panel.def.anchored ? height - EMANAGER_LAYOUTHEIGHT : 0));
        } else if (panel.def.anchored) {
            // Only the difference from the last height is applied, so the panel keeps its state:
            // going from 480 to 600 moves it 120 down whether it is open or shut.
            movepanel(p, height - appliedHeight);
        }
    }
    appliedHeight = height;
    FE_MarkAllDirty();
}

// Brings a panel to one of its stops, from 0 (slid away) to def.highest. A state out of range is
// clamped, so callers may ask for one step more or less without checking; an unknown panel is
// ignored.
void EMANAGER_SetPanelState(int p, int state) {
    if (p < 0 || p >= EMANAGER_PANELS) return;
    EMANAGER_Panel &panel = EMANAGER_panels[p];
    state = state < 0 ? 0 : state > panel.def.highest ? panel.def.highest : state;
    // Before the first anchoring the panels still stand for the layout's own height, so the anchor
    // part below comes to zero.
    const int applied = appliedHeight < 0 ? EMANAGER_LAYOUTHEIGHT : appliedHeight;
    const int target = panel.homeY + panel.def.offsets[state] +
                       (panel.def.anchored ? applied - EMANAGER_LAYOUTHEIGHT : 0);
    // Moves by the distance still to go, so asking for the state already in force moves nothing.
    if (const FELAYOUTSTRUCT *n = node(panel.def.widget)) movepanel(p, target - n->y);
    panel.state = state;
}

namespace {
// A shown node's box grown to hold every shown node inside it.
void shownextent(const FELAYOUTSTRUCT *n, int &x0, int &y0, int &x1, int &y1) {
    x0 = std::min(x0, int(n->x));
    y0 = std::min(y0, int(n->y));
    x1 = std::max(x1, n->x + n->w);
    y1 = std::max(y1, n->y + n->h);
    for (const FELAYOUTSTRUCT *c = n->child; c; c = c->sibling)
        if (c->value >= 0) shownextent(c, x0, y0, x1, y1);
}
} // namespace

int EMANAGER_PageBoxes(int boxes[][4], int most) {
    if (!S.on || !S.loaded || !EMANAGER_IsMenuBusy() || !EMANAGER_root) return 0;
    const FELAYOUTSTRUCT *pointer = node(W("MOUSE"));
    const FELAYOUTSTRUCT *pages[2] = {node(W("OFFENSE")), node(W("DEFENSE"))};
    int count = 0;
    auto addbox = [&](int x0, int y0, int x1, int y1) {
        // Clips to the screen, so a panel partly slid away gives just the strip in view and one
        // wholly outside gives no box. Boxes are stored as left, top, width and height.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, int(screenwidth)), y1 = std::min(y1, int(screenheight));
        if (x1 <= x0 || y1 <= y0 || count >= most) return;
        boxes[count][0] = x0, boxes[count][1] = y0;
        boxes[count][2] = x1 - x0, boxes[count][3] = y1 - y0;
        count++;
    };
    auto add = [&](const FELAYOUTSTRUCT *n) {
        int x0 = n->x, y0 = n->y, x1 = n->x + n->w, y1 = n->y + n->h;
        shownextent(n, x0, y0, x1, y1);
        addbox(x0, y0, x1, y1);
    };
    // The page's own parts one by one (its root spans the screen), and what stands beside
    // the pages (the chat lines, the peer's and the pinch hitter's notes, the logo).
    const FELAYOUTSTRUCT *first = EMANAGER_root->child ? EMANAGER_root->child : EMANAGER_root;
    for (const FELAYOUTSTRUCT *top = first; top; top = top->sibling) {
        if (top->value < 0 || top == pointer) continue;
        if (top == pages[0] || top == pages[1]) {
            for (const FELAYOUTSTRUCT *c = top->child; c; c = c->sibling)
                if (c->value >= 0) add(c);
        } else {
            add(top);
        }
    }
    // The row of the start button and the roster's page buttons is one band across the
    // layout, the gaps between its buttons included.
    int rowTop = 1 << 30, rowFoot = -1;
    const int row[2][3] = {{W("OFFSTART"), W("OFFSTOP"), W("OFFBATTING")},
                           {W("DEFSTART"), W("DEFSTOP"), W("DEFAUTOBUTTON")}};
    for (int p = 0; p < 2; p++) {
        if (!pages[p] || pages[p]->value < 0) continue;
        for (int w : row[p])
            if (const FELAYOUTSTRUCT *n = node(w)) {
                // Hidden buttons count here as well, because start and stop take turns and the
                // band should not change with them.
                rowTop = std::min(rowTop, int(n->y));
                rowFoot = std::max(rowFoot, n->y + n->h);
            }
    }
    if (rowFoot > rowTop) addbox(0, rowTop, EMANAGER_root->x + EMANAGER_root->w, rowFoot);
    return count;
}

// Returns -1 for a widget that is not a panel, which differs from 0, a panel slid away.
int EMANAGER_PanelState(int widget) {
    for (const EMANAGER_Panel &p : EMANAGER_panels)
        if (p.def.widget == widget) return p.state;
    return -1;
}

// Finds the panel and the role of the pressed button by comparing nodes, then acts on the first
// match only.
void EMANAGER_PanelButton(FELAYOUTSTRUCT *pressed) {
    for (int p = 0; p < EMANAGER_PANELS; p++) {
        EMANAGER_Panel &panel = EMANAGER_panels[p];
        for (int k = 0; k < 4; k++) {
            if (panel.def.buttons[k] < 0 || node(panel.def.buttons[k]) != pressed) continue;
            // The four buttons in order: fully open, shut, one step more, one step less.
            // EMANAGER_SetPanelState clamps the steps, so less at 0 stays at 0.
            const int wanted[4] = {panel.def.highest, 0, panel.state + 1, panel.state - 1};
            EMANAGER_SetPanelState(p, wanted[k]);
            if (panel.def.widget == W("OFFROSTGRP")) {
                // State 1 shows the roster part-way, with the small variant of OFFSB and grids 91
                // high; state 2 uses the full one and 169. Shutting the panel leaves both as they
                // were, since they are out of view.
                const bool small = panel.state == 1;
                if (small) {
                    FE_HideNode(node(W("OFFSB")));
                    FE_ShowNode(node(W("OFFSBSMALL")));
                } else if (panel.state == 2) {
                    FE_ShowNode(node(W("OFFSB")));
                    FE_HideNode(node(W("OFFSBSMALL")));
                }
                if (panel.state) {
                    for (const char *grid : {"OFFDG", "OFFEXTDG"})
                        if (FELAYOUTSTRUCT *g = FE_FindNode(EMANAGER_root, grid)) {
                            g->h = int16_t(small ? 91 : 169);
                            // The grid's layout has to be worked out again once its height has
                            // changed.
                            FE_GridFitColumns(g);
                        }
                }
            }
            refreshpanels();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Pages and tabs

void EMANAGER_ShowPage() {
    // Hiding all panels first means a change from one page to the other leaves nothing of the old
    // page behind.
    for (const EMANAGER_Panel &p : EMANAGER_panels) FE_HideNode(node(p.def.widget));
    // Outside a link game the page follows the side at bat on each showing; in a link game the
    // value already in the record is kept.
    if (!GAME_linkGame) S.managedBats = EMANAGER_ManagedSideBats();
    const bool offence = S.managedBats != 0;
    // A page opens with start in view and stop hidden.
    FE_ShowNode(node(offence ? W("OFFSTART") : W("DEFSTART")));
    FE_HideNode(node(offence ? W("OFFSTOP") : W("DEFSTOP")));
    for (const EMANAGER_Panel &p : EMANAGER_panels)
        if (p.def.page == (offence ? 1 : 0)) FE_ShowNode(node(p.def.widget));
    if (offence && S.extended) FE_ShowNode(node(W("OFFROSTEXTGRP")));
    if (!offence && S.hittingChart) FE_ShowNode(node(W("DEFOFFHCHARTGRP")));
}

// Tabs share some parts, such as the look-for and zone groups under both swing and strategy, so
// all are hidden first and the chosen tab's are shown after.
void EMANAGER_ShowControlTab() {
    static constexpr int tabs[] = {W("OFFSWINGGRP"),   W("OFFBUNTGRP"),
                                   W("OFFRUNNERSGRP"), W("OFFSTRATEGYGRP"),
                                   W("OFFLOOKFORGRP"), W("OFFLEADOFFGRP"),
                                   W("OFFZONEGRP")};
    for (int w : tabs) FE_HideNode(node(w));
    struct Tab {
        int shown[3];
        int group;
        bool rect;
    };
    static constexpr Tab table[4] = {
        {{W("OFFSWINGGRP"), W("OFFLOOKFORGRP"), W("OFFZONEGRP")},
         EMANAGER_G_SWING,
         true},
        {{W("OFFBUNTGRP"), -1, -1}, EMANAGER_G_BUNT, false},
        {{W("OFFRUNNERSGRP"), W("OFFLEADOFFGRP"), -1}, EMANAGER_G_RUNNERS, true},
        {{W("OFFSTRATEGYGRP"), W("OFFLOOKFORGRP"), W("OFFZONEGRP")},
         EMANAGER_G_STRATEGY,
         true},
    };
    // A tab number out of range shows the swing tab instead of reading past the table.
    const Tab &t = table[S.controlTab >= 0 && S.controlTab < 4 ? S.controlTab : 0];
    for (int w : t.shown) FE_ShowNode(node(w));
    EMANAGER_RefreshGroup(t.group);
    FELAYOUTSTRUCT *control = node(W("OFFCONTROLGRP"));
    if (FELAYOUTSTRUCT *rect = control ? FE_FindNode(control->child, "RECT1") : nullptr) {
        // Only the bunt tab does without the rectangle.
        if (t.rect)
            FE_ShowNode(rect);
        else
            FE_HideNode(rect);
    }
    invalidate(control);
}

// ---------------------------------------------------------------------------------------
// Groups

void EMANAGER_GroupClick(FELAYOUTSTRUCT *clicked) {
    EMANAGER_ButtonGroup *gp = groupof(clicked);
    if (!gp || disabled(clicked)) return;
    EMANAGER_ButtonGroup &g = *gp;
    const int i = buttonof(g, clicked);
    if (i < 0) return;
    const EMANAGER_ButtonDef &b = g.def.buttons[i];
    const int32_t base = g.def.buttons[0].base;
    int32_t &var = word(g.def.variable);
    switch (g.def.mode) {
        case EMANAGER_BITMASK: {
            // The base bit is taken out for the work and put back after, so it stays set whatever
            // is clicked. With base 4096 and the word at 4098, a button worth 4 gives 4102, and a
            // second click returns to 4098.
            int32_t bits = var & ~base;
            if (bits & b.value) {
                bits &= ~b.value;
            } else {
                bits |= b.value;
                // Adding a choice drops those that cannot stand beside it. The mask is applied
                // after the button's own bit is set, so it must contain that bit for the choice to
                // survive.
                if (g.def.exclusion && b.mask) bits &= b.mask;
            }
            var = bits | base;
            EMANAGER_RefreshGroup(int(gp - EMANAGER_groups));
            break;
        }
        case EMANAGER_CYCLE: {
            // Buttons of a cycle share one place: the clicked one gives way to the next, and the
            // last leads back to the first.
            const int next = (i + 1) % g.def.count;
            FE_HideNode(clicked);
            FE_ShowNode(g.nodes[next]);
            var = g.def.buttons[next].value;
            break;
        }
        case EMANAGER_RADIO:
            var = b.value;
            for (int k = 0; k < g.def.count; k++) press(g.nodes[k], k == i);
            break;
        case EMANAGER_TOGGLERADIO:
            // A second click on the chosen button returns the word to the first button's base, and
            // then no button stays pressed.
            var = var == b.value ? base : b.value;
            for (int k = 0; k < g.def.count; k++) press(g.nodes[k], k == i && var == b.value);
            break;
        case EMANAGER_PERBUTTON: {
            // Here each button owns a word of its own, in a row starting at the group's variable,
            // as the three runner choices do.
            int32_t &own = word(g.def.variable + i);
            own = own == b.value ? b.base : b.value;
            press(clicked, own != b.base);
            // Each button has its own command: only the clicked one goes out.
            if (g.def.send) EMANAGER_SendCommand(own);
            afterclick(g.def.afterClick, clicked);
            return;
        }
    }
    // -1 in the record means nothing chosen and is no command, so the base goes out in its place.
    if (g.def.send) EMANAGER_SendCommand(var == -1 ? base : var);
    afterclick(g.def.afterClick, clicked);
}

// Redraws the faces from the record without changing it or sending anything, so it may be called
// at any time. Groups without the highlight flag are skipped, and disabled buttons keep their
// look.
void EMANAGER_RefreshGroup(int gi) {
    if (gi < 0 || gi >= EMANAGER_GROUPS) return;
    EMANAGER_ButtonGroup &g = EMANAGER_groups[gi];
    if (!g.def.highlight) return;
    const int32_t var = word(g.def.variable);
    for (int k = 0; k < g.def.count; k++) {
        FELAYOUTSTRUCT *n = g.nodes[k];
        const EMANAGER_ButtonDef &b = g.def.buttons[k];
        if (!n || disabled(n)) continue;
        invalidate(n);
        switch (g.def.mode) {
            // The base bit is masked out, so a group with nothing else chosen shows no button
            // pressed.
            case EMANAGER_BITMASK: press(n, (var & ~b.base & b.value) != 0); break;
            case EMANAGER_CYCLE:
                if (b.value == var)
                    FE_ShowNode(n);
                else
                    FE_HideNode(n);
                break;
            case EMANAGER_RADIO:
            case EMANAGER_TOGGLERADIO: press(n, var != -1 && b.value == var); break;
            case EMANAGER_PERBUTTON: press(n, word(g.def.variable + k) != b.base); break;
        }
    }
}

// Sets each button to released or disabled, then lets EMANAGER_RefreshGroup press the ones in
// force again, which setting them released has just wiped. The record is not changed.
void EMANAGER_EnableGroup(int gi, int enable) {
    if (gi < 0 || gi >= EMANAGER_GROUPS) return;
    EMANAGER_ButtonGroup &g = EMANAGER_groups[gi];
    const int32_t var = word(g.def.variable);
    for (int k = 0; k < g.def.count; k++) {
        FELAYOUTSTRUCT *n = g.nodes[k];
        if (!n) continue;
        invalidate(n);
        // A cycle group keeps one button in view, shown enabled or not.
        if (g.def.mode == EMANAGER_CYCLE && g.def.buttons[k].value != var) {
            FE_HideNode(n);
            continue;
        }
        FE_SetButtonState(n, enable ? RELEASED : DISABLED);
    }
    EMANAGER_RefreshGroup(gi);
}

// Greys out one button and, if its choice was in force, replaces it with the fallback and sends
// that. If the steal command 15 stands when first base empties, it becomes 14. A null variable
// greys the button only.
void EMANAGER_EnableChoice(int enable, int32_t *variable, int widget, int id, int fallback) {
    FELAYOUTSTRUCT *n = node(widget);
    if (n) FE_SetButtonState(n, enable ? RELEASED : DISABLED);
    // The fallback is a command, and in a link game one sent between menus reaches the peer
    // at no fixed point of its game (the machines run frames apart, each of many ticks): the
    // half-inning's refresh then leaves the choice in force, and the next menu, which
    // refreshes the choices again while it holds both games, takes the fallback.
    if (!enable && variable && *variable == id && EMANAGER_CommandsInStep()) {
        *variable = fallback;
        EMANAGER_SendCommand(fallback);
    }
}

// Opens only what the runners now on base allow, for the page in force. The other page's groups
// are untouched, so this must run again after the page changes.
void EMANAGER_EnableByBases() {
    const bool r1 = runneron(1), r2 = runneron(2), r3 = runneron(3);
    const bool on[3] = {r1, r2, r3};
    if (S.managedBats) {
        for (int b = 0; b < 3; b++) {
            EMANAGER_EnableGroup(EMANAGER_G_LEADOFF1 + b, on[b]);
            EMANAGER_EnableGroup(EMANAGER_G_RUNNING1 + b, on[b]);
        }
        struct Choice {
            int widget;
            int32_t *variable;
            int id;
            bool enabled;
            int fallback;
        };
        // Each row has the widget, the word it is stored in, its command, when it is allowed and
        // what replaces it. Rows may share a word, as the three strategies do, because only the
        // row whose command is in force can replace it. With runners on first and third, a bunt of
        // 9 falls back to 8.
        const Choice choices[] = {
            {W("OFFSTEAL2ND"), &S.runner[0], 15, r1, 14},
            {W("OFFSTEAL3RD"), &S.runner[1], 18, r2, 17},
            {W("OFFSTEALHOME"), &S.runner[2], 21, r3, 20},
            {W("OFFSTRATSACFLY"), &S.strategy, 54, r3, 53},
            {W("OFFSTRATHITRUN"), &S.strategy, 55, r1, 53},
            {W("OFFSTRATMOVERUN"), &S.strategy, 56, r1 || r2 || r3, 53},
            {W("OFFBUNTSAC"), &S.bunt, 9, (r1 || r2) && !r3, 8},
            {W("OFFBUNTSQ"), &S.bunt, 11, r3, 8},
            {W("OFFBUNTSS"), &S.bunt, 12, r3, 8},
        };
        for (const Choice &c : choices)
            EMANAGER_EnableChoice(c.enabled, c.variable, c.widget, c.id, c.fallback);
    } else {
        for (int b = 0; b < 3; b++) EMANAGER_EnableGroup(EMANAGER_G_HOLD1 + b, on[b]);
    }
}

// The order matters: the look-for buttons get their count and values first, the bases may then
// replace choices with fallbacks, and only after that are the faces drawn from the record.
void EMANAGER_RefreshAllGroups() {
    EMANAGER_BuildLookForButtons();
    EMANAGER_EnableByBases();
    for (int g = 0; g < EMANAGER_GROUPS; g++) EMANAGER_RefreshGroup(g);
    // Null stands for no button clicked: the field page is shown again as the record has it.
    if (EMANAGER_panelHooks.fieldPageChosen) EMANAGER_panelHooks.fieldPageChosen(nullptr);
}

// Fits the look-for group to the current pitcher. It rewrites the group's copied definition, so it
// must run again when the pitcher changes.
void EMANAGER_BuildLookForButtons() {
    EMANAGER_ButtonGroup &g = EMANAGER_groups[EMANAGER_G_LOOKFOR];
    int kinds[4], ratings[4];
    const int n = pitchkinds(kinds, ratings);
    int32_t keep = 0;
    for (int k = 0; k < 4; k++) {
        // Counts on OFFLOOKFOR1 and the three widgets after it standing side by side in the widget
        // table.
        FELAYOUTSTRUCT *b = node(W("OFFLOOKFOR1") + k);
        g.nodes[k] = b;
        if (k < n) {
            g.def.buttons[k].value = 1 << kinds[k];
            keep |= 1 << kinds[k];
            if (b) {
                setfaces(b, kinds[k]);
                FE_ShowNode(b);
            }
        } else {
            FE_HideNode(b);
        }
    }
    g.def.count = n;
    S.lookForCount = n;
    // Drops kinds this pitcher does not throw and keeps 4096 set. With kinds 0, 2 and 5 the mask
    // is 37, so a word of 4108 (4096 + 8 + 4) becomes 4100.
    S.lookFor = (S.lookFor & keep) | 4096;
}

// Does for the pitch group what EMANAGER_BuildLookForButtons does for the look-for group, and
// writes each kind's rating beside its button.
void EMANAGER_BuildPitchButtons() {
    EMANAGER_ButtonGroup &g = EMANAGER_groups[EMANAGER_G_PITCH];
    int kinds[4], ratings[4];
    const int n = pitchkinds(kinds, ratings);
    bool known = false;
    for (int k = 0; k < 4; k++) {
        FELAYOUTSTRUCT *b = node(W("DEFPITCH1") + k);
        const int speed = W("DEFSPDPITCH1") + k;
        g.nodes[k] = b;
        if (k < n) {
            // Pitch commands are 60 plus the kind, so kind 3 sends 63.
            g.def.buttons[k].value = 60 + kinds[k];
            known = known || S.pitch == 60 + kinds[k];
            char text[16];
            std::snprintf(text, sizeof text, "%d ", ratings[k]);
            settext(speed, text);
            FE_ShowNode(node(speed));
            if (b) {
                setfaces(b, kinds[k]);
                FE_ShowNode(b);
            }
        } else {
            FE_HideNode(b);
            FE_HideNode(node(speed));
        }
    }
    g.def.count = n;
    S.pitchButtons = n;
    // A pitch chosen for an earlier pitcher that this one lacks goes back to 60. Only the record
    // changes here; EMANAGER_ResetPitchButtons is the one that also sends it.
    if (!known) S.pitch = 60;
    invalidate(node(W("PITCHTYPEGRP")));
}

// Builds the buttons before refreshing, so the faces are set against the new pitcher's values, and
// sends 60 even if it was already in force.
void EMANAGER_ResetPitchButtons() {
    EMANAGER_BuildPitchButtons();
    S.pitch = 60;
    EMANAGER_RefreshGroup(EMANAGER_G_PITCH);
    EMANAGER_SendCommand(60);
}

// Hands the choices to the computer, once until autoUsed is cleared again. The command goes first
// because the choices are then read back from the strategy record it acts on, and the buttons are
// drawn from those.
void EMANAGER_AutoButton(int offence) {
    if (S.autoUsed) return;
    S.autoUsed = 1;
    EMANAGER_SendCommand(offence ? 116 : 115);
    if (offence)
        EMANAGER_RefreshOffenseChoices();
    else
        EMANAGER_RefreshDefenseChoices();
    EMANAGER_RefreshAllGroups();
    FE_SetButtonState(node(offence ? W("OFFAUTOBUTTON") : W("DEFAUTOBUTTON")),
                      DISABLED);
}

// ---------------------------------------------------------------------------------------
// Scoreboard and colours

const char *EMANAGER_InningSuffix(int inning) {
    static constexpr const char *suffix[20] = {"th", "st", "nd", "rd", "th", "th", "th",
                                               "th", "th", "th", "th", "th", "th", "th",
                                               "th", "th", "th", "th", "th", "th"};
    if (inning < 0) return "th";
    return suffix[inning < 20 ? inning : inning % 10];
}

void EMANAGER_Scoreboard() {
    const bool offence = S.managedBats != 0;
    // Both pages have the same scoreboard widgets in the same order, so one fixed distance turns
    // an offence index into its defence twin. Adding a widget to only one of the two runs would
    // break this.
    const int shift = offence ? 0 : W("DEFTEAMTOP") - W("OFFTEAMTOP");
    auto at = [&](int offenceWidget) { return offenceWidget + shift; };
    char text[32];
    // The team that bats in the top half is on the upper line and the home team on the lower; the
    // scores below follow the same order.
    settext(at(W("OFFTEAMTOP")), HUD_TeamAbbreviation(GAME_state[GAME_HOMETEAM + 1]));
    settext(at(W("OFFTEAMBOTTOM")), HUD_TeamAbbreviation(GAME_state[GAME_HOMETEAM]));
    std::snprintf(text, sizeof text, "%d", GAME_score[4]);
    settext(at(W("OFFSCORETOP")), text);
    std::snprintf(text, sizeof text, "%d", GAME_score[0]);
    settext(at(W("OFFSCOREBOTTOM")), text);
    const int inning = GAME_state[GAME_INNING];
    std::snprintf(text, sizeof text, "%d%s", inning, EMANAGER_InningSuffix(inning));
    const bool top = (GAME_state[GAME_BATTINGSIDE] & 1) != 0;
    // The inning stands on the line of the team at bat, and the other line is blanked so that last
    // half's text does not stay.
    settext(at(W("OFFINNINGTOP")), top ? text : "");
    settext(at(W("OFFINNINGBOTTOM")), top ? "" : text);
    std::snprintf(text, sizeof text, "%d - %d", GAME_state[GAME_BALLS], GAME_state[GAME_STRIKES]);
    settext(at(W("OFFCOUNTTOP")), text);
    std::snprintf(text, sizeof text, "%d  OUT", GAME_state[GAME_OUTS]);
    settext(at(W("OFFCOUNTBOTTOM")), text);
    invalidate(node(offence ? W("OFFSCOREGRP") : W("DEFSCOREGRP")));
}

void EMANAGER_SetTextColours(int text, int background) {
    // A colour number outside the 14 entries takes the first colour.
    auto colour = [](int i) { return EMANAGER_textColours[i >= 0 && i < 14 ? i : 0]; };
    FE_SetTextColourArgb(colour(text), colour(background));
}

// ---------------------------------------------------------------------------------------
// The link game's chat line

namespace {

// The line last said on either machine, shown for five seconds of the clock.
void showchatline(const char *text) {
    settext(W("REMOTECHAT"), text);
    FE_ShowNode(node(W("REMOTECHATGRP")));
    S.chatTimer = EMANAGER_ShownUntil(5);
}

// Ends the text edit only when the chat line is the node being edited, so an edit elsewhere goes
// on.
void closechat() {
    FE_HideNode(node(W("LOCALCHATGRP")));
    if (FE_GetEditNode() == node(W("LOCALCHAT"))) FE_EndTextEdit(0);
    S.chatOpen = 0;
    EMANAGER_textEntry = 0;
}

} // namespace

// Opens the entry line, or closes it if it is in view; an unsent line is not kept, as opening
// always starts empty.
void EMANAGER_ChatButton() {
    FELAYOUTSTRUCT *group = node(W("LOCALCHATGRP")), *line = node(W("LOCALCHAT"));
    if (!group || !line) return;
    if (group->value >= 0) {
        closechat();
        return;
    }
    FE_ShowNode(group);
    line->text = line->textBuf;
    line->textBuf[0] = 0;
    FE_BeginTextEdit(line);
    S.chatOpen = 1;
    // Marks that keys now go to the chat line; closechat clears it again.
    EMANAGER_textEntry = 1;
}

// Returns 1 only when the whole message was handed to the link. An empty line closes the entry and
// returns 0.
int EMANAGER_SendChat() {
    FELAYOUTSTRUCT *line = node(W("LOCALCHAT"));
    if (!line || !line->text) return 0;
    char text[FE_TEXTSIZE];
    std::snprintf(text, sizeof text, "%s", line->text);
    // The edit cursor is not part of the line.
    if (const size_t n = std::strlen(text); n && text[n - 1] == '_' && FE_GetEditNode() == line)
        text[n - 1] = 0;
    if (!text[0]) {
        closechat();
        return 0;
    }
    // Byte 0 is the message kind, byte 1 is zero and the text starts at byte 2; what the text does
    // not fill stays zero.
    uint8_t message[EMANAGER_CHATBYTES] = {EMANAGER_MSG_CHAT, 0};
    std::memcpy(message + 2, text, std::strlen(text) + 1);
    const int sent = GAME_linkGame && !LINK_IsBroken() &&
                             LINK_SendData(message, EMANAGER_CHATBYTES) == EMANAGER_CHATBYTES
                         ? 1
                         : 0;
    // The sender reads his line where the other machine shows it, for as long; the entry
    // is emptied and typing goes on (the entry key ended it) until the chat button or an
    // empty line closes it.
    if (sent) {
        showchatline(text);
        EMANAGER_journal.chatLines++;
    }
    line->textBuf[0] = 0;
    line->text = line->textBuf;
    if (FE_GetEditNode() != line) FE_BeginTextEdit(line);
    EMANAGER_textEntry = 1;
    invalidate(line);
    return sent;
}

// Gives the front end the list of nodes for the page in force while the chat line is open. When it
// returns null, count is left unset.
const char *const *EMANAGER_ChatHitNodes(int *count) {
    const FELAYOUTSTRUCT *group = node(W("LOCALCHATGRP"));
    if (!S.chatOpen || !group || group->value < 0) return nullptr;
    if (S.managedBats) {
        *count = int(std::size(EMANAGER_chatOffenceNodes));
        return EMANAGER_chatOffenceNodes;
    }
    *count = int(std::size(EMANAGER_chatDefenceNodes));
    return EMANAGER_chatDefenceNodes;
}

void EMANAGER_ShowPeerChat(const char *text) { showchatline(text); }

// Returns the clock tick at which something now shown should go: five seconds at 100 ticks a
// second is 500 ticks from now. If the timer reports no rate, 100 is taken.
int32_t EMANAGER_ShownUntil(int seconds) {
    const int rate = timerrate() > 0 ? timerrate() : 100;
    const int32_t until = int32_t(readticks() + uint32_t(seconds * rate));
    return until ? until : 1; // 0 stands for nothing shown
}

int EMANAGER_ShownTimeOver(int32_t until) {
    // The signed difference stays right when the tick counter wraps: with an end at 0x10 and the
    // clock at 0xFFFFFFF0 it is -32, so the time is not over yet. An end of 0 means nothing is
    // shown and is never over.
    return until && int32_t(readticks() - uint32_t(until)) >= 0 ? 1 : 0;
}

// Meant to be called again and again: it does nothing until the line's time is up, then clears the
// timer so the hiding happens once.
void EMANAGER_HidePeerChat() {
    if (!EMANAGER_ShownTimeOver(S.chatTimer)) return;
    S.chatTimer = 0;
    EMANAGER_peerChat[0] = 0;
    FE_HideNode(node(W("REMOTECHATGRP")));
}
