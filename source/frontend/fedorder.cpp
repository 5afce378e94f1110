// The draft order screen (54); see fedraft.h.
#include "fedraft.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "feseries.h"
#include "fewidget.h"
#include "fixmath.h"
#include "season.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Builds the order in which the teams draft, by hand or by an automatic fill, and commits it for
// the draft screen. The FEDRAFT_Order functions work only on the shared record, while the screen
// code turns buttons, rows and scroll bars into calls on them and redraws from the record.
// FEDRAFT_OrderBegin must come first, since it decides which teams may be placed. The order and
// the placed marks describe the same facts from two sides and have to change together. A finished
// order reaches the draft only through FEDRAFT_OrderCommit.
FEDRAFT_OrderRecord FEDRAFT_order;

namespace {

// Lies outside the team range 0 to 29, so the range tests on a team number reject an empty
// position as well.
constexpr int32_t EMPTY = 99;
constexpr int ROWS = 10;
constexpr int CUE_CLICK = 1005, CUE_MODE = 1006, CUE_NOTICE = 1007, CUE_LEAVE = 1001;
constexpr int SERIESFLOW = 23;

FEDRAFT_OrderRecord &o = FEDRAFT_order;

// A placed mark of 1 means either already in the order or not taking part in this draft; both keep
// the team from being offered.
bool available(int team) { return team >= 0 && team < 30 && o.placed[team] == 0; }

// The first available team from `from` on, upward or downward with wrap-around; -1 none.
int findTeam(int from, int step) {
    for (int i = 0; i < 30; i++) {
        // The second modulo brings negative values back into range: from 0 with step -1, the next
        // try is -1, which becomes 29.
        const int team = ((from + step * i) % 30 + 30) % 30;
        if (available(team)) return team;
    }
    return -1;
}

// The first empty position from `from` on, wrapping; -1 none.
int findEmpty(int from) {
    // With a team count of 0 the loop body never runs, so the modulo cannot divide by zero and the
    // result is -1.
    for (int i = 0; i < o.teamCount; i++) {
        const int p = ((from + i) % o.teamCount + o.teamCount) % o.teamCount;
        if (o.order[p] == EMPTY) return p;
    }
    return -1;
}

// Scrolls the ten-row window by the least amount that shows the position. With top 0 and position
// 12, top becomes 3 and the rows show positions 3 to 12.
void keepVisible() {
    if (o.position < 0) return;
    if (o.position < o.top) o.top = o.position;
    if (o.position >= o.top + ROWS) o.top = o.position - (ROWS - 1);
}

void dropPartner() {
    o.partner = -1;
    o.pickedAt[1] = -1;
}

void dropPicks() {
    o.picked = -1;
    o.pickedAt[0] = -1;
    dropPartner();
}

// Every position empty and the draft's teams available again.
void emptyAll() {
    // Only teams found in the order are released. Clearing all the placed marks instead would let
    // teams outside a series into its draft.
    bool drafting[30] = {};
    for (int p = 0; p < 30; p++) {
        if (o.order[p] >= 0 && o.order[p] < 30) drafting[o.order[p]] = true;
        o.order[p] = EMPTY;
    }
    for (int t = 0; t < 30; t++)
        if (drafting[t]) o.placed[t] = 0;
}

const int32_t *draftTeams = nullptr; // a series' teams; null in a season

} // namespace

void FEDRAFT_OrderBegin(const int32_t *seriesTeams, int count) {
    o = {};
    // Later code only tests this pointer for null, to tell a series from a season; which teams
    // take part is held in the placed marks.
    draftTeams = seriesTeams;
    std::fill(std::begin(o.order), std::end(o.order), EMPTY);
    // All teams start as unavailable, and only the drafting ones are opened below. A season opens
    // all thirty.
    std::fill(std::begin(o.placed), std::end(o.placed), 1);
    std::fill(std::begin(o.finalOrder), std::end(o.finalOrder), -1);
    if (seriesTeams) {
        o.teamCount = std::clamp(count, 0, 8);
        for (int i = 0; i < o.teamCount; i++)
            if (seriesTeams[i] >= 0 && seriesTeams[i] < 30) o.placed[seriesTeams[i]] = 0;
        o.team = o.teamCount > 0 ? seriesTeams[0] : 0;
    } else {
        o.teamCount = 30;
        std::fill(std::begin(o.placed), std::end(o.placed), 0);
    }
    dropPicks();
    o.action = 1;
}

void FEDRAFT_OrderMode(int mode) {
    o.random = o.finish = o.season1997 = 0;
    if (mode == FEDRAFT_MODEFINISH) {
        // Random finish keeps what is already placed and fills the holes. With no hole left it
        // returns at once, leaving the picks and the position as they were.
        if (findEmpty(0) < 0) return;
        o.finish = 1;
    } else {
        emptyAll();
        if (mode == FEDRAFT_MODE1997) o.season1997 = 1;
        if (mode == FEDRAFT_MODERANDOM) o.random = 1;
    }
    dropPicks();
    o.filled = 0;
    // One before the first position, because the automatic step looks from position + 1 on.
    o.position = -1;
    o.team = 0;
    o.action = 1;
    o.top = 0;
    if (mode == FEDRAFT_MODECUSTOM) {
        // By hand: the first position, and the first team from team 1 on.
        o.position = 0;
        const int team = findTeam(1, 1);
        o.team = team >= 0 ? team : 0;
    }
}

// Fills one position for each call and returns 1, or returns 0 when no automatic mode is on or the
// fill has just ended. The screen calls it once a frame, so the order is seen growing.
int FEDRAFT_OrderAutoStep() {
    if (!o.random && !o.finish && !o.season1997) return 0;
    int next = -1;
    if (o.finish) {
        // Skips the positions already filled. With holes at 3 and 7 and position -1, successive
        // steps take 3, then 7, then find none and end the fill.
        for (int p = o.position + 1; p < o.teamCount && next < 0; p++)
            if (o.order[p] == EMPTY) next = p;
    } else if (o.position + 1 < o.teamCount) {
        next = o.position + 1;
    }
    if (next < 0) {
        // Clearing the mode flags hands control back to the player's input. The last position
        // becomes the picked one, with the remove button offered, and filled stops the team bar
        // from choosing until a team is removed.
        o.random = o.finish = o.season1997 = 0;
        o.filled = 1;
        o.position = o.teamCount - 1;
        o.picked = o.position >= 0 ? o.order[o.position] : -1;
        o.pickedAt[0] = o.position;
        o.action = 2;
        return 0;
    }
    int team = -1;
    if (o.season1997) {
        if (!draftTeams) {
            // In a season all thirty teams draft, so the 1997 list is copied position by position.
            // A series takes the first team of that list still available, which passes over teams
            // that are not in the series.
            team = FEDRAFT_order1997[size_t(next)];
        } else {
            for (int32_t t : FEDRAFT_order1997)
                if (available(t)) {
                    team = t;
                    break;
                }
        }
    } else if (findTeam(0, 1) >= 0) {
        // The search before this loop proves that some team is available; without it the random
        // draw could repeat forever.
        do team = int(randnext() % 30u);
        while (!available(team));
    }
    o.position = next;
    if (team >= 0) {
        o.order[next] = team;
        o.placed[team] = 1;
        o.team = team;
    }
    keepVisible();
    return 1;
}

void FEDRAFT_OrderChooseTeam(int value) {
    if (o.filled) return;
    // The search runs on in the direction the bar moved. From team 5, a move to a taken 8 tries 9
    // next, while a move to a taken 3 tries 2. An unchanged value starts one team further on.
    const int step = value >= o.team ? 1 : -1;
    const int from = value == o.team ? value + step : value;
    const int team = findTeam(from, step);
    if (team < 0) {
        // No team is left to place, so the order counts as filled and action -1 hides all three
        // action buttons.
        o.filled = 1;
        o.action = -1;
        return;
    }
    o.team = team;
    o.action = 1;
    dropPicks();
    const int p = findEmpty(std::max(o.position, 0));
    if (p >= 0) o.position = p;
    keepVisible();
}

void FEDRAFT_OrderChoosePosition(int position) {
    if (position < 0 || position >= o.teamCount) return;
    o.position = position;
    keepVisible();
    o.action = 1;
    const int team = findTeam(position == o.team ? position + 1 : position, 1);
    // With no team left to place there is nothing to put down.
    if (team >= 0)
        o.team = team;
    else
        o.action = -1;
}

void FEDRAFT_OrderPlace() {
    if (o.position < 0 || o.position >= o.teamCount || !available(o.team)) return;
    // The team being replaced becomes available first, so the search for the next team below can
    // offer it again.
    if (o.order[o.position] != EMPTY && o.order[o.position] < 30) o.placed[o.order[o.position]] = 0;
    o.order[o.position] = o.team;
    o.placed[o.team] = 1;
    // The placed team is marked before this search, which wraps around and could otherwise come
    // back to it. If no team is found, the old one stays shown but can't be placed twice.
    const int team = findTeam(o.team + 1, 1);
    if (team >= 0) o.team = team;
    const int p = findEmpty(o.position + 1);
    if (p < 0) {
        o.action = -1;
        o.position = o.teamCount - 1;
    } else {
        o.position = p;
    }
    keepVisible();
}

void FEDRAFT_OrderRemove() {
    if (o.picked < 0 || o.pickedAt[0] < 0) return;
    o.order[o.pickedAt[0]] = EMPTY;
    o.placed[o.picked] = 0;
    // The team and position are taken from the pick before dropPicks clears it. The hole is then
    // ready to be filled again, starting with the same team.
    o.team = o.picked;
    o.position = o.pickedAt[0];
    dropPicks();
    o.filled = 0;
    o.action = 1;
}

// Works as a small selection machine. The first click picks a team, a click on another team makes
// it the partner for an exchange, and a click on either of the two drops the partner but keeps the
// first pick. Clicking a lone pick again releases it and returns to placing, if both a team and a
// hole remain. Empty positions are ignored.
void FEDRAFT_OrderPick(int p) {
    if (p < 0 || p >= o.teamCount || o.order[p] == EMPTY) return;
    const int team = o.order[p];
    if (o.picked < 0) {
        o.picked = team;
        o.pickedAt[0] = p;
        o.team = team;
        o.position = p;
        o.action = 2;
    } else if (p == o.pickedAt[0] && o.partner < 0) {
        dropPicks();
        const int next = findTeam(o.team + 1, 1);
        if (next >= 0) o.team = next;
        const int empty = findEmpty(o.position);
        if (empty >= 0 && next >= 0) {
            o.action = 1;
            o.position = empty;
        } else {
            o.action = -1;
        }
    } else if (p == o.pickedAt[0] || p == o.pickedAt[1]) {
        dropPartner();
        o.action = 2;
    } else {
        o.partner = team;
        o.pickedAt[1] = p;
        o.action = 0;
    }
    keepVisible();
}

void FEDRAFT_OrderExchange() {
    if (o.picked < 0 || o.partner < 0) return;
    std::swap(o.order[o.pickedAt[0]], o.order[o.pickedAt[1]]);
    // The pick stays at its position, which now holds the partner's team. If position 2 held team
    // 7 and position 5 held team 11, position 2 is still picked and the picked team is 11. The
    // placed marks don't change.
    o.picked = o.team = o.partner;
    dropPartner();
    o.action = 2;
}

int FEDRAFT_OrderCommit() {
    // One empty position refuses the commit and leaves the final order and its setting untouched.
    for (int p = 0; p < o.teamCount; p++)
        if (o.order[p] == EMPTY) return 0;
    // The unused tail stays at -1, which is where the draft screen stops reading a series' shorter
    // order.
    std::fill(std::begin(o.finalOrder), std::end(o.finalOrder), -1);
    std::copy(o.order, o.order + o.teamCount, o.finalOrder);
    FE_settings.byte(FE_DRAFTORDERSET) = 1;
    return 1;
}

// ---------------------------------------------------------------- the screen

namespace {

// The index is the mode number given to FEDRAFT_OrderMode, so the button SOB1 stands for index 0.
const char *const modeNames[4] = {"1997 SEASON", "CUSTOM DRAFT", "RANDOM ORDER", "RANDOM FINISH"};
const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

// Filled by the widget callbacks during input dispatch and emptied at the start of each pass; -1
// and null mean nothing happened.
struct Input {
    const char *pressed = nullptr;
    int team = -1, position = -1; // scroll bars moved
};
Input in;

void frame(const char *name, int n) {
    if (FELAYOUTSTRUCT *node = FE_FindNode(FE_root, name)) {
        FE_ShowNode(node);
        FE_SetShapeListFrame(node, n);
    }
}

void shown(const char *name, bool on) {
    if (FELAYOUTSTRUCT *node = FE_FindNode(FE_root, name)) on ? FE_ShowNode(node) : FE_HideNode(node);
}

void show() {
    for (int r = 0; r < ROWS; r++) {
        const int p = o.top + r;
        char rect[24], num[24], name[24];
        std::snprintf(rect, sizeof rect, "RECT%d", r + 1);
        std::snprintf(num, sizeof num, "NUM%d", r + 1);
        std::snprintf(name, sizeof name, "TEAMNAME%d", r + 1);
        const bool used = p < o.teamCount;
        shown(rect, used);
        shown(num, used);
        // Frames p + 1 are the plain numbers and those 31 further on mark the current position:
        // position 4 shows frame 5, or 36 when current.
        if (used) frame(num, p + 1 + (p == o.position ? 31 : 0));
        const int team = used ? o.order[p] : EMPTY;
        if (team >= 0 && team < 30)
            frame(name, team + (team == o.picked || team == o.partner ? 34 : 0));
        else
            shown(name, false);
    }
    if (o.team >= 0 && o.team < 30) {
        frame("TEAMNAME12", o.team);
        frame("LOGO1", o.team);
        FE_SetScrollBarPos(FE_FindNode(FE_root, "HORZSB1"), o.team, 0);
    }
    if (o.position >= 0) {
        frame("NUM11", o.position + 1);
        FE_SetScrollBarPos(FE_FindNode(FE_root, "LISTSCROLLBAR"), o.position, 0);
    }
    // The action value selects which button is shown: 0 exchange, 1 place, 2 remove. The value -1
    // matches none of them.
    shown("BUTTON5", o.action == 0);
    shown("BUTTON6", o.action == 1);
    shown("BUTTON7", o.action == 2);
    const bool partner = o.partner >= 0;
    for (const char *name : {"RECT16", "RECT13", "CUSTOMDRAFT2", "LOGOBOX2", "NUM12", "LOGO2", "TEAMNAME13"})
        shown(name, partner);
    if (partner) {
        frame("NUM12", o.pickedAt[1] + 1);
        frame("LOGO2", o.partner);
        frame("TEAMNAME13", o.partner);
    }
    FE_MarkAllDirty();
}

void onButton(FELAYOUTSTRUCT *n) {
    if (!in.pressed) in.pressed = n->name;
}
void onTeamBar(FELAYOUTSTRUCT *bar) { in.team = bar->value; }
void onListBar(FELAYOUTSTRUCT *bar) { in.position = bar->value; }

// The row number of NUMn or TEAMNAMEn (0-based), -1 for another name.
int rowOf(const char *name, const char *prefix) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) return -1;
    // Only 1 to 10 are list rows. NUM11 gives 10, which is refused, so the number boxes outside
    // the list aren't taken for rows.
    const int row = std::atoi(name + n) - 1;
    return row >= 0 && row < ROWS ? row : -1;
}

void handle(const char *name) {
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    for (int m = 0; m < 4; m++) {
        char sob[24];
        std::snprintf(sob, sizeof sob, "SOB%d", m + 1);
        if (!is(sob)) continue;
        FE_PlaySound(CUE_MODE);
        FELAYOUTSTRUCT *text = FE_FindNode(FE_root, "SOBTEXT");
        if (text) {
            std::snprintf(text->textBuf, sizeof text->textBuf, "%s", modeNames[m]);
            text->text = text->textBuf;
        }
        FEDRAFT_OrderMode(m);
        return;
    }
    if (is("YESBUTT")) {
        FE_HideNodeByName(FE_root, "OVERLAY2");
        FE_ResetInputRoot();
        FE_PlaySound(CUE_CLICK);
    } else if (is("BUTTON5") || is("BUTTON6") || is("BUTTON7")) {
        FE_PlaySound(CUE_CLICK);
        if (is("BUTTON5")) FEDRAFT_OrderExchange();
        if (is("BUTTON6")) FEDRAFT_OrderPlace();
        if (is("BUTTON7")) FEDRAFT_OrderRemove();
    } else if (const int r = rowOf(name, "NUM"); r >= 0) {
        FE_PlaySound(CUE_CLICK);
        FEDRAFT_OrderChoosePosition(o.top + r);
    } else if (const int t = rowOf(name, "TEAMNAME"); t >= 0) {
        FEDRAFT_OrderPick(o.top + t);
    }
}

int32_t seriesTeams[8];

} // namespace

int FEDRAFT_DraftOrderScreen(int) {
    if (!FE_OpenScreen("zdorder", "dftorder.fel")) return 0;
    // Cleared on entry, so leaving with an unfinished order leaves no committed order behind.
    FE_settings.byte(FE_DRAFTORDERSET) = 0;
    FE_settings.byte(FE_DRAFTED) = 0;
    int users = 0;
    if (FE_screenLoop.flowList == SERIESFLOW) {
        const SEASON_Bracket *b = FESERIES_Bracket();
        const int count = b ? FEDRAFT_SeriesDraftTeams(b->teamList, seriesTeams) : 0;
        FEDRAFT_OrderBegin(seriesTeams, count);
        for (int i = 0; i < count; i++) users += b->user[seriesTeams[i]] == 1;
    } else {
        FEDRAFT_OrderBegin(nullptr, 30);
        if (const SEASON_Record *r = SEASON_GetRecord())
            for (uint8_t u : r->userTeams) users += u != 0xFF;
    }
    FE_ShowModeTitle("SHAPELIST1");
    for (const char *name : {"SOB1", "SOB2", "SOB3", "SOB4", "BUTTON5", "BUTTON6", "BUTTON7", "YESBUTT"})
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = onButton;
    for (int r = 1; r <= ROWS; r++)
        for (const char *prefix : {"NUM", "TEAMNAME"}) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%d", prefix, r);
            if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = onButton;
        }
    FE_SetScrollBar("LISTSCROLLBAR", std::max(1, int(o.teamCount)), 0);
    FE_SetScrollBar("HORZSB1", 30, o.team);
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "LISTSCROLLBAR")) bar->onChange = onListBar;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "HORZSB1")) bar->onChange = onTeamBar;
    // With no user team in the draft the notice overlay takes the input until YESBUTT is pressed.
    if (users == 0) {
        FE_PlaySound(CUE_NOTICE);
        if (FELAYOUTSTRUCT *overlay = FE_FindNode(FE_root, "OVERLAY2")) {
            FE_ShowNode(overlay);
            FE_SetInputRoot(overlay);
            FE_SetButtonStateByName("YESBUTT", FE_FACE_HIGHLIGHT);
        }
    }
    show();

    for (;;) {
        in = {};
        if (o.random || o.finish || o.season1997) {
            // One automatic step a frame; the input waits until the fill ends.
            FEDRAFT_OrderAutoStep();
            show();
            FE_Frame();
            continue;
        }
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) {
            // Tried on the way out in both directions; the result is not needed because an
            // incomplete order simply isn't committed.
            FEDRAFT_OrderCommit();
            FE_PlaySound(CUE_LEAVE);
            if (code == FE_NAV_FORWARD)
                FE_NextScreenInFlow();
            else
                FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        if (in.team >= 0) {
            if (!o.filled) FE_PlaySound(CUE_CLICK);
            FEDRAFT_OrderChooseTeam(in.team);
        }
        // A bar reporting the current position is ignored, which avoids a needless sound and a
        // change of the chosen team.
        if (in.position >= 0 && in.position != o.position) {
            FE_PlaySound(CUE_CLICK);
            FEDRAFT_OrderChoosePosition(in.position);
        }
        if (in.pressed) handle(in.pressed);
        if (in.team >= 0 || in.position >= 0 || in.pressed) show();
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
