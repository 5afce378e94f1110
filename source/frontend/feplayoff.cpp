// The playoffs' set-up (screen 55), team pick (27) and bracket schedule (28).
#include "feplayoff.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "fepointer.h"
#include "fescreen.h"
#include "feseason.h"
#include "fmt.h"
#include "league.h"
#include "playoff.h"
#include "userrec.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The two colours of a LOGOBOX: PICKED for the selected slot or series, PLAIN for the others.
constexpr uint32_t PLAIN = 0xF0F0F0, PICKED = 0xF8D200;
constexpr int SCREENW = 640, SCREENH = 480;

// Fill and outline change together, and the node is marked for redraw because the colours are
// written straight into it. A null node is ignored, so callers can pass a lookup's result
// unchecked.
void setColour(FELAYOUTSTRUCT *n, uint32_t colour) {
    if (!n) return;
    n->colour = colour;
    n->outlineColour = colour;
    n->redrawMark = 1;
}

void showIf(FELAYOUTSTRUCT *n, bool on) {
    if (n) on ? FE_ShowNode(n) : FE_HideNode(n);
}

// Builds a numbered node name and looks it up from the root. The layouts count from 1 while the
// code counts from 0, so callers pass index + 1: slot 0 is TEAMGROUP1.
FELAYOUTSTRUCT *groupNode(const char *pattern, int n) {
    char name[24];
    std::snprintf(name, sizeof name, pattern, n);
    return FE_FindNode(FE_root, name);
}

// The search starts at the group's children because names such as TEAMLOGO repeat in each group,
// and a search from the root could not tell them apart. A missing group gives null, which showIf
// and setColour accept.
FELAYOUTSTRUCT *inGroup(FELAYOUTSTRUCT *group, const char *name) {
    return group ? FE_FindNode(group->child, name) : nullptr;
}

void closeScreen() {
    FE_EndScreen();
    FE_UnloadLayout();
}

} // namespace

// ---- Set-up ----

FE_SpinnerDef FEPLAYOFF_setupSpinners[FEPLAYOFF_OPTIONS] = {
    {"LEFTBUTNUMGAME", "RGHTBUTNUMGAME", "TEXTNUMBOFGAMES", 3, 0, 3, nullptr,
     {"1-1-1", "1-1-3", "3-3-5", "5-7-7"}},
    {"LEFTBUTINNINGS", "RGHTBUTINNINGS", "TEXTNUMOFINNING", 4, 0, 4, nullptr,
     {"1 INNING", "3 INNINGS", "5 INNINGS", "7 INNINGS", "9 INNINGS"}},
    {"LEFTBUTDHRULE", "RGHTBUTDHRULE", "TEXTDHRULE", 2, 0, 2, nullptr,
     {"ALWAYS OFF", "ALWAYS ON", "AURORA LEAGUE ONLY"}},
    {"LEFTBUTINJURIES", "RGHTBUTINJURIES", "TEXTINJURIES", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"LEFTBUTUSER", "RGHTBUTUSER", "TEXTUSER", 0, 0, 2, nullptr, {"OFF", "PRO", "ALL-STAR"}},
};

// Value 4 is the index of "9 INNINGS" in the spinner's list, not an innings count. With the user
// spinner at PRO and innings at index 2, innings goes to 4; with it at OFF, innings stays as
// chosen.
void FEPLAYOFF_HoldSetupOptions(FE_SpinnerDef s[FEPLAYOFF_OPTIONS]) {
    if (s[FEPLAYOFF_OPTUSER].value != 0 && s[FEPLAYOFF_OPTINNINGS].value != 4)
        FE_SetSpinnerValue(&s[FEPLAYOFF_OPTINNINGS], 4);
}

// The choices travel to the team pick in the shared FE_sel variables, which mean something else on
// other screens: FE_selTeam carries the series format here, but a bracket position between the
// schedule and the series view.
int FEPLAYOFF_SetupScreen(int) {
    static const FE_FlowEntry flow[] = {{"SETUP", 2}, {nullptr, 0}};
    if (!FE_OpenScreen("zplysetp", "plysetup.fel")) return 0;
    FE_SpinnerDef *s = FEPLAYOFF_setupSpinners;
    FE_BindSpinners(s, FEPLAYOFF_OPTIONS);
    FE_HideNodeByName(FE_root, "HELP");
    FE_SelectFrameByName("FLOWTITLE", 6);
    FE_userRecordMode = 0;
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Runs on each pass, after the input is dispatched and before the values are read or the
        // frame is drawn, so a disallowed innings choice is put back before FORWARD can pass it
        // on.
        FEPLAYOFF_HoldSetupOptions(s);
        if (code == FE_NAV_FORWARD) {
            FE_selTeam = s[FEPLAYOFF_OPTFORMAT].value;
            FE_selOther = s[FEPLAYOFF_OPTINNINGS].value;
            FE_selFrom = s[FEPLAYOFF_OPTDH].value;
            FE_selExtra = s[FEPLAYOFF_OPTINJURIES].value;
            USERREC_SetMode(s[FEPLAYOFF_OPTUSER].value);
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(flow)) break;
        FE_Frame();
    }
    // Placed after the loop, so both settings are stored whichever way the screen is left, BACK
    // included. The innings byte holds the spinner's index 0..4.
    FE_settings.byte(FE_INNINGS) = uint8_t(s[FEPLAYOFF_OPTINNINGS].value);
    FE_settings.byte(FE_INJURIES) = s[FEPLAYOFF_OPTINJURIES].value ? 4 : 0;
    closeScreen();
    return 0;
}

// ---- Team pick ----

const int8_t FEPLAYOFF_defaultTeams[8] = {5, 11, 2, 9, 25, 21, 26, 18};
int32_t FEPLAYOFF_slotTeams[8] = {5, 11, 2, 9, 25, 21, 26, 18};
int32_t FEPLAYOFF_slotUser[8] = {};

int FEPLAYOFF_StepTeam(const int32_t teams[8], int slot, int step) {
    if (slot < 0 || slot > 7) return -1;
    // The first league is teams 0..13 and the second 14..29, so the two halves differ in both
    // start and size.
    const int low = slot < 4 ? 0 : 14, count = slot < 4 ? 14 : 16;
    // A team outside the slot's league is first pulled to the nearest end of its range, so the
    // wrapping below starts from a valid offset.
    int team = std::clamp<int>(teams[slot], low, low + count - 1);
    for (int tries = 0; tries < count; tries++) {
        // Steps within the league's range; adding count before the second remainder keeps a step
        // below the first team from going negative. Team 14 stepping by -1 gives offset -1, then
        // 15, so team 29; team 13 stepping by +1 gives 0.
        team = low + ((team - low + (step < 0 ? -1 : 1)) % count + count) % count;
        bool held = false;
        for (int other = 0; other < 8; other++)
            if (other != slot && teams[other] == team) held = true;
        // A held team is passed over in the same direction. With the default teams, slot 6 holds
        // 26; stepping by -1 meets 25, held by slot 4, and so answers 24.
        if (!held) return team;
    }
    return teams[slot];
}

// Rewrites the record's seeds and slots from the eight picks. Calling it again replaces the first
// round's games, results included.
void FEPLAYOFF_WriteBracket(const int32_t teams[8], const int32_t user[8]) {
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r) return;
    // Must come before the slots are filled: the number of games per series below is looked up by
    // PLAYOFF_format.
    PLAYOFF_SelectSeriesFormat(r);
    for (int s = 0; s < 8; s++) {
        r->seeds[s] = int8_t(teams[s]);
        // The user bytes are indexed by team, not by slot, so a team number outside the table is
        // skipped. Bytes of teams not in the bracket are left as they were.
        if (teams[s] >= 0 && teams[s] < PLAYOFF_TEAMS) r->user[teams[s]] = user[s] ? 1 : 0;
    }
    // Takes the teams out of all rounds first, so later rounds do not show teams from an earlier
    // bracket.
    for (PLAYOFF_Slot &s : r->slots) PLAYOFF_SetTeams(s, -1, -1);
    const int games = PLAYOFF_gamesPerSeries[PLAYOFF_format][0];
    for (int k = 0; k < 4; k++)
        for (int g = 0; g < games; g++) {
            // A series' games lie side by side: at 5 games a series, series 2 fills slots 10 to
            // 14.
            PLAYOFF_Slot &s = r->slots[k * games + g];
            // Both words are cleared before the teams and flags go in; clearing them afterwards
            // would wipe the simulate and league bits set below.
            s.word0 = 0;
            s.word1 = 0;
            PLAYOFF_SetTeams(s, teams[2 * k + 1], teams[2 * k]);
            // A game is simulated only when neither of its teams is marked as a user's; one marked
            // team is enough to leave the bit clear.
            if (!user[2 * k] && !user[2 * k + 1]) s.word0 |= PLAYOFF_S_SIMULATE;
            if (k < 2) s.word0 |= PLAYOFF_S_LEAGUE;
        }
}

namespace {

const char *const pairNames[4] = {"ALTOP", "ALBTM", "NLTOP", "NLBTM"};

// The screen's working copy of the picks. Changes reach FEPLAYOFF_slotTeams and FEPLAYOFF_slotUser
// only through keepTeams, so leaving by BACK drops them. A selected of -1 means no slot yet.
struct TeamPick {
    int selected = -1;
    int32_t teams[8];
    int32_t user[8];
};
TeamPick pick;

// Two neighbouring slots share one pair group: slots 4 and 5 both give index 2, so "VSGROUP"
// becomes VSGROUPNLTOP.
FELAYOUTSTRUCT *pairGroup(const char *kind, int slot) {
    char name[24];
    std::snprintf(name, sizeof name, "%s%s", kind, pairNames[slot / 2]);
    return FE_FindNode(FE_root, name);
}

// Redraws one slot from the pick state, so the teams, the user marks and the selection must be
// updated before it is called.
void showSlot(int slot) {
    FELAYOUTSTRUCT *g = groupNode("TEAMGROUP%d", slot + 1);
    if (!g) return;
    FE_SetShapeListFrame(inGroup(g, "TEAMLOGO"), pick.teams[slot]);
    FE_SetShapeListFrame(inGroup(g, "TEAMNAMEBOX"), pick.teams[slot]);
    setColour(inGroup(g, "LOGOBOX"), slot == pick.selected ? PICKED : PLAIN);
    showIf(inGroup(g, "HIGHLIGHTBOX"), slot == pick.selected);
    showIf(inGroup(g, "USER"), pick.user[slot] != 0);
    FE_MarkAllDirty();
}

void selectSlot(int slot) {
    if (slot < 0 || slot > 7) return;
    // Pressing the slot that is already selected switches its user mark instead of selecting it
    // again.
    if (slot == pick.selected) {
        pick.user[slot] = !pick.user[slot];
        FE_PlaySound(pick.user[slot] ? FE_SND_ACCEPT : 1003);
        showSlot(slot);
        return;
    }
    const int old = pick.selected;
    // Changed before the old slot is redrawn, since showSlot compares against it; otherwise the
    // old slot would keep its highlight.
    pick.selected = slot;
    // The old pair is restored before the new one is opened. Slots 0 and 1 share a pair, so in the
    // other order moving from 0 to 1 would end with the step buttons hidden.
    if (old >= 0) {
        showSlot(old);
        showIf(pairGroup("VSGROUP", old), true);
        showIf(pairGroup("BUTTONGRP", old), false);
    }
    showSlot(slot);
    showIf(pairGroup("VSGROUP", slot), false);
    showIf(pairGroup("BUTTONGRP", slot), true);
    // The selection made while the screen opens has no old slot and so makes no sound.
    if (old >= 0) FE_PlaySound(FE_SND_ACCEPT);
}

void stepTeam(int step) {
    if (pick.selected < 0) return;
    pick.teams[pick.selected] = FEPLAYOFF_StepTeam(pick.teams, pick.selected, step);
    FE_PlaySound(FE_SND_ACCEPT);
    showSlot(pick.selected);
}

// A press hook receives only the node, so the slot number is built into a separate function for
// each of the eight slots.
template <int N> void onSlot(FELAYOUTSTRUCT *) { selectSlot(N); }
constexpr FE_NodeHook slotHooks[8] = {onSlot<0>, onSlot<1>, onSlot<2>, onSlot<3>,
                                      onSlot<4>, onSlot<5>, onSlot<6>, onSlot<7>};
void onPrev(FELAYOUTSTRUCT *) { stepTeam(-1); }
void onNext(FELAYOUTSTRUCT *) { stepTeam(+1); }

void keepTeams() {
    std::copy(pick.teams, pick.teams + 8, FEPLAYOFF_slotTeams);
    std::copy(pick.user, pick.user + 8, FEPLAYOFF_slotUser);
}

} // namespace

int FEPLAYOFF_TeamPickScreen(int) {
    static const FE_FlowEntry flow[] = {
        {"STATSOPTION", 50}, {"MANAGEROPTION", 58}, {"SETUP", 2}, {nullptr, 0}};
    if (!FE_OpenScreen("zplyteam", "playteam.fel")) return 0;
    FE_SelectFrameByName("MODE", 6);
    FE_HideNodeByName(FE_root, "HELP");
    // With user records on the manager option is hidden, and the statistics button moves 90 to the
    // right.
    if (FE_userRecordMode != 0) {
        FE_HideNodeByName(FE_root, "MANAGEROPTION");
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "STATSOPTION")) FE_MoveNode(n, 90, 0);
    }
    // Hides the buttons whose target screen is not available. Screen 2, the set-up button's
    // target, is exempt from the check.
    for (const FE_FlowEntry *row = flow; row->name; row++)
        if (row->next != 2 && !FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);

    // Resets selected to -1 before the slots are drawn, so none is highlighted until selectSlot(0)
    // further down.
    pick = TeamPick{};
    // Coming from the playoff set-up starts afresh: default teams, no user marks and a reset
    // record that takes the options from the FE_sel variables. Coming from anywhere else brings
    // back the kept picks and leaves the record's options alone.
    if (FE_GetReturnScreen() == 55) {
        for (int s = 0; s < 8; s++) pick.teams[s] = FEPLAYOFF_defaultTeams[s], pick.user[s] = 0;
        PLAYOFF_Record *r = PLAYOFF_GetRecord();
        PLAYOFF_ResetRecord(r);
        if (r) {
            // The options are clamped to their spinners' ranges, since the FE_sel variables are
            // shared between screens.
            PLAYOFF_SetField(r, PLAYOFF_W_FORMATSHIFT, 3, std::clamp<int>(FE_selTeam, 0, 3));
            PLAYOFF_SetField(r, PLAYOFF_W_INNINGSSHIFT, 4, std::clamp<int>(FE_selOther, 0, 4));
            PLAYOFF_SetField(r, PLAYOFF_W_DHSHIFT, 3, std::clamp<int>(FE_selFrom, 0, 2));
            PLAYOFF_SetField(r, PLAYOFF_W_INJURYSHIFT, 3, FE_selExtra ? 1 : 0);
            PLAYOFF_SelectSeriesFormat(r);
        }
    } else {
        std::copy(FEPLAYOFF_slotTeams, FEPLAYOFF_slotTeams + 8, pick.teams);
        std::copy(FEPLAYOFF_slotUser, FEPLAYOFF_slotUser + 8, pick.user);
    }
    for (int s = 0; s < 8; s++) {
        FELAYOUTSTRUCT *g = groupNode("TEAMGROUP%d", s + 1);
        for (const char *name : {"SLOT", "TEAMLOGO"})
            if (FELAYOUTSTRUCT *n = inGroup(g, name)) n->onPress = slotHooks[s];
        showSlot(s);
        // Each pair starts with its versus sign shown and its step buttons hidden; selectSlot then
        // swaps the two for the pair in use.
        showIf(pairGroup("VSGROUP", s), true);
        showIf(pairGroup("BUTTONGRP", s), false);
    }
    for (int p = 0; p < 4; p++) {
        // Slot 2p stands for pair p. The two step buttons have the same names in each pair, so
        // they are looked up inside the pair's own group.
        FELAYOUTSTRUCT *g = pairGroup("BUTTONGRP", 2 * p);
        if (FELAYOUTSTRUCT *n = inGroup(g, "BUTTONTOAMRL")) n->onPress = onPrev;
        if (FELAYOUTSTRUCT *n = inGroup(g, "BUTTONTONATL")) n->onPress = onNext;
    }
    // Opens with the first slot selected, so the step buttons have a slot to act on from the
    // start.
    selectSlot(0);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FE_NextScreenInFlow();
            // The picks are both kept for the next visit and written to the record, so that the
            // screens that follow find the bracket filled.
            keepTeams();
            FEPLAYOFF_WriteBracket(pick.teams, pick.user);
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (code == FE_CODE_LEFTMODE) break;
        if (FE_CheckFlowTable(flow)) {
            const int target = FE_screenLoop.chosen;
            // Screens 50 and 58 also get the current picks, so the bracket is written before they
            // open.
            if (target == 50 || target == 58) {
                keepTeams();
                FEPLAYOFF_WriteBracket(pick.teams, pick.user);
            }
            break;
        }
        FE_Frame();
    }
    closeScreen();
    return 0;
}

// ---- Schedule ----

int FEPLAYOFF_SeriesRound(int j) { return j < 4 ? 0 : j < 6 ? 1 : 2; }

// Turns a bracket series into a slot index for the current format. Series 5 is the second of round
// 1, so it starts one series' worth of games after that round's first slot. PLAYOFF_format must
// already be selected.
int FEPLAYOFF_SeriesFirstSlot(int j) {
    const int round = FEPLAYOFF_SeriesRound(j), series = j < 4 ? j : j < 6 ? j - 4 : 0;
    return PLAYOFF_firstSlot[PLAYOFF_format][round] +
           series * PLAYOFF_gamesPerSeries[PLAYOFF_format][round];
}

int FEPLAYOFF_PositionTeam(int position) {
    const PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r || position < 0 || position > 13) return -1;
    // The first game of the series stands for all of it: position 9 is team B of series 4, read
    // from that series' first slot.
    const PLAYOFF_Slot &s = r->slots[FEPLAYOFF_SeriesFirstSlot(position / 2)];
    const int team = position % 2 ? PLAYOFF_TeamB(s) : PLAYOFF_TeamA(s);
    return team >= 0 && team < PLAYOFF_TEAMS ? team : -1;
}

int FEPLAYOFF_PositionSelectable(int position) {
    const PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r || position < 0 || position > 13) return 0;
    // How many positions are open by round: 0..7 in round 0, 0..11 in round 1 and all 14 in round
    // 2. The round can read 3 once the playoffs are over, so it is capped at 2.
    static constexpr int reached[3] = {8, 12, 14};
    if (position >= reached[std::min(PLAYOFF_Round(r), 2)]) return 0;
    // Flipping the lowest bit gives the other team of the same series: 8 and 9, or 12 and 13.
    return FEPLAYOFF_PositionTeam(position) >= 0 && FEPLAYOFF_PositionTeam(position ^ 1) >= 0;
}

// The strip is cut into half screens. At w 640 and step 32, offsets below 320 move ALLOGO and
// ALTITLE by 16, those below 640 move ALLOGO alone by 24, those below 960 move NLLOGO alone by 24,
// and the rest move NLLOGO and NLTITLE by 16.
int FEPLAYOFF_StripMove(int offset, int step, int w, int *amount) {
    if (offset < w / 2) {
        *amount = step / 2;
        return 1 | 2;
    }
    if (offset < w) {
        *amount = 3 * step / 4;
        return 1;
    }
    if (offset < 3 * w / 2) {
        *amount = 3 * step / 4;
        return 4;
    }
    *amount = step / 2;
    return 4 | 8;
}

// Both directions look up the lower end of the stretch being crossed: 288 to 320 and 320 to 288
// both use 288. The league nodes therefore go back by exactly what they went forward and do not
// drift.
int FEPLAYOFF_AdvanceStrip(int *offset, int *step, int w, int *amount) {
    if (*step < 0) *offset += *step;
    const int nodes = FEPLAYOFF_StripMove(*offset, *step, w, amount);
    if (*step > 0) *offset += *step;
    // At w 640 a stop comes every 320, ten frames of 32. The step has to divide the half screen
    // evenly, or the offset would run past the stop.
    if (*offset % (w / 2) == 0) *step = 0;
    return nodes;
}

namespace {

// The offset runs from 0 to two screen widths. A nonzero step means the strip is between stops.
struct Schedule {
    int selected = -1;
    int offset = 0, step = 0;
};
Schedule sched;

void fillPosition(int position) {
    FELAYOUTSTRUCT *g = groupNode("TEAMGROUP%d", position + 1);
    if (!g) return;
    const int team = FEPLAYOFF_PositionTeam(position);
    // Setting the lowest bit makes both positions of a series compare equal: 4 and 5 both give 5.
    // Both teams of the chosen series are therefore marked.
    const bool picked = sched.selected >= 0 && (position | 1) == (sched.selected | 1);
    // The selected finalists' names show their highlighted frames, 34 on.
    const bool finalist = picked && position >= 12 && team < 32;
    for (const char *name : {"TEAMLOGO", "TEAMNAME"}) {
        FELAYOUTSTRUCT *n = inGroup(g, name);
        showIf(n, team >= 0);
        const bool lit = finalist && std::strcmp(name, "TEAMNAME") == 0;
        // Team 5's name uses frame 5 normally and frame 39 when lit. The logo keeps the plain team
        // frame.
        if (n && team >= 0) FE_SetShapeListFrame(n, lit ? team + FEPLAYOFF_LITNAMES : team);
    }
    setColour(inGroup(g, "LOGOBOX"), picked ? PICKED : PLAIN);
}

void fillScores() {
    const PLAYOFF_Record *r = PLAYOFF_GetRecord();
    for (int j = 0; j < 7; j++) {
        FELAYOUTSTRUCT *g = groupNode("SCORE%d", j + 1);
        if (!g) continue;
        const int round = FEPLAYOFF_SeriesRound(j), series = j < 4 ? j : j < 6 ? j - 4 : 0;
        int a = 0, b = 0;
        if (r) PLAYOFF_SeriesWins(r, round, series, &a, &b);
        // A series without a win yet shows no score instead of 0 and 0.
        showIf(g, a != 0 || b != 0);
        char text[12];
        FMT_Int(text, a);
        if (FELAYOUTSTRUCT *n = inGroup(g, "TEXT1")) {
            // The text is copied into the node's own buffer because text is a local array;
            // pointing the node at it would leave a dangling pointer after the return.
            std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
            n->text = n->textBuf;
            n->redrawMark = 1;
        }
        FMT_Int(text, b);
        if (FELAYOUTSTRUCT *n = inGroup(g, "TEXT2")) {
            std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
            n->text = n->textBuf;
            n->redrawMark = 1;
        }
    }
}

void selectPosition(int position) {
    if (!FEPLAYOFF_PositionSelectable(position)) return;
    const int old = sched.selected;
    sched.selected = position;
    std::printf("[FE] playoff position %d picked\n", position);
    std::fflush(stdout);
    FE_PlaySound(FE_SND_ACCEPT);
    // Redraws both teams of the old series, to clear their mark, and both of the new one. On the
    // first pick old is -1 and old ^ 1 is -2, and both are skipped.
    for (int p : {old, old ^ 1, position, position ^ 1})
        if (p >= 0) fillPosition(p);
    FE_MarkAllDirty();
}

template <int N> void onPosition(FELAYOUTSTRUCT *) { selectPosition(N); }
// Expands to one hook for each of the 14 positions, in order, so entry p of the table selects
// position p.
template <size_t... I> constexpr std::array<FE_NodeHook, 14> positionHooks(std::index_sequence<I...>) {
    return {onPosition<int(I)>...};
}
constexpr auto positionHook = positionHooks(std::make_index_sequence<14>{});

// One frame of the strip's movement; the step is cleared at every half screen.
void moveStrip() {
    const int w = SCREENW;
    // At rest, the strip starts moving when the pointer is within 10 pixels of a side edge and
    // there is strip left that way. If the pointer stays there at a stop, the next call starts the
    // next half screen.
    if (sched.step == 0) {
        if (FE_menuInput.mouseX < 10 && sched.offset > 0) sched.step = -32;
        if (FE_menuInput.mouseX > w - 11 && sched.offset < 2 * w) sched.step = 32;
        if (sched.step == 0) return;
    }
    // Saved before the advance, which clears sched.step on arriving at a stop; the strip itself
    // still has to move by this last step.
    const int step = sched.step;
    int amount = 0;
    const int nodes = FEPLAYOFF_AdvanceStrip(&sched.offset, &sched.step, w, &amount);
    const char *const names[4] = {"ALLOGO", "ALTITLE", "NLLOGO", "NLTITLE"};
    for (int i = 0; i < 4; i++)
        if (nodes & (1 << i))
            if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, names[i])) FE_MoveNode(n, -amount, 0);
    // The strip moves against the offset: a growing offset shifts the content to the left. The
    // whole screen is then marked, since nearly everything on it may have moved.
    if (FELAYOUTSTRUCT *strip = FE_FindNode(FE_root, "SCROLLGROUP")) FE_MoveNode(strip, -step, 0);
    FE_AddDirtyRect(0, 0, w, SCREENH);
    FE_MarkAllDirty();
    if (sched.step == 0) {
        // Where the strip came to rest, for the window runs that steer it with the pointer.
        std::printf("[FE] playoff strip at %d\n", sched.offset);
        std::fflush(stdout);
    }
}

} // namespace

int FEPLAYOFF_ScheduleScreen(int) {
    static const FE_FlowEntry flow[] = {
        {"PLYSTATSOPTION", 50}, {"MATCHUPOPTION", 29}, {"SETUP", 2}, {nullptr, 0}};
    if (!FE_OpenScreen("zplysch", "plysched.fel")) return 0;
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    // The format must be current before any position or score is filled, because slot indices are
    // looked up by PLAYOFF_format.
    if (r) PLAYOFF_SelectSeriesFormat(r);
    // The layout has just been opened with its nodes at their starting places, so the offset has
    // to start at 0 as well.
    sched = Schedule{};
    std::printf("[FE] playoff strip at 0\n");
    std::fflush(stdout);
    // The strip's pages are laid out on one screen: the final goes one screen to the right,
    // the second league's rounds two.
    FE_MoveNode(FE_FindNode(FE_root, "FINALPAGE"), SCREENW, 0);
    FE_MoveNode(FE_FindNode(FE_root, "NLPAGE"), 2 * SCREENW, 0);
    for (int p = 0; p < 14; p++) {
        fillPosition(p);
        FELAYOUTSTRUCT *g = groupNode("TEAMGROUP%d", p + 1);
        for (const char *name : {"TEAMLOGO", "TEAMBOX"})
            if (FELAYOUTSTRUCT *n = inGroup(g, name)) n->onPress = positionHook[size_t(p)];
    }
    fillScores();
    FE_HideNodeByName(FE_root, "HELP");
    FE_SelectFrameByName("MODE", 6);
    for (const FE_FlowEntry *row = flow; row->name; row++)
        if (row->next != 2 && !FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);
    // Reached through flow list 17, the screen has no way back: the button is hidden here and the
    // loop below ignores the back code. FORWARD then sets up flow 13 instead of going to screen 52
    // or 37.
    const bool seasonEnd = FE_screenLoop.flowList == 17;
    if (seasonEnd) FE_HideNodeByName(FE_root, "BACK");
    const bool over = r && PLAYOFF_Round(r) == 3;

    for (;;) {
        // While the strip is between stops the loop only moves and draws it, without polling
        // input, so presses are handled only with the strip at rest.
        if (sched.step != 0) {
            moveStrip();
            FE_Frame();
            continue;
        }
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        moveStrip();
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            if (seasonEnd) {
                FE_settings.byte(FE_GAMEMODE) = 2;
                FE_settings.byte(FE_LEAGUEMODE) = 2;
                FE_SetFlow(13, 2);
                FE_NextScreenInFlow();
            } else if (!(over && FE_GotoScreen(52))) {
                FE_GotoScreen(37);
            }
            break;
        }
        if (code == FE_NAV_BACK && !seasonEnd) {
            FE_SetButtonStateByName("BACK", FE_FACE_PRESSED);
            if (!(over && FE_GotoScreen(52))) FE_GotoScreen(37);
            break;
        }
        if (code == FE_CODE_LEFTMODE) break;
        if (FE_CheckFlowTable(flow)) {
            if (FE_screenLoop.chosen == 29) {
                // The match-up needs a selected series. Without one the request is cleared from
                // the screen loop's state and this screen carries on.
                if (sched.selected < 0) {
                    FE_screenLoop.chosen = 0;
                    FE_screenLoop.next = nullptr;
                    FE_Frame();
                    continue;
                }
                // Hands the position over to the series view, which builds its list of games from
                // FE_selTeam.
                FE_selTeam = sched.selected;
            }
            break;
        }
        FE_Frame();
    }
    closeScreen();
    return 0;
}

// ---- Series view ----

const char *const FEPLAYOFF_monthNames[8] = {"April",  "May",       "June",    "July",
                                             "August", "September", "October", "November"};

// Reads the record's slots into a display copy. The view is cleared each time, firstShown
// included, so a caller that wants to keep the scroll place must save it.
void FEPLAYOFF_BuildSeriesView(int position, FEPLAYOFF_SeriesView *view) {
    *view = {};
    // Starts at 1 and is cleared by the first unplayed game that has a team A, so an empty view
    // also counts as all played.
    view->allPlayed = 1;
    const PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r || position < 0 || position > 13) return;
    static constexpr int roundBase[3] = {0, 8, 19};
    const int j = position / 2, round = FEPLAYOFF_SeriesRound(j);
    view->round = round;
    view->series = j < 4 ? j : j < 6 ? j - 4 : 0;
    int winsA, winsB;
    PLAYOFF_SeriesWins(r, round, view->series, &winsA, &winsB);
    int turns = 0; // unplayed games listed so far: the rotation's turns
    const int first = FEPLAYOFF_SeriesFirstSlot(j);
    for (int g = 0; g < PLAYOFF_gamesPerSeries[PLAYOFF_format][round]; g++) {
        const PLAYOFF_Slot &s = r->slots[first + g];
        // The view has room for 7 games, so the format table must not give a longer series.
        FEPLAYOFF_SeriesGame &game = view->games[view->count++];
        game.slot = first + g;
        // Days of the year count from 0, and two games share each day. The first round starts on
        // day 271: taking off January to August, 243 days, leaves 28, which is 29 September. The
        // second starts on day 279, 7 October, and the final on day 290, 18 October.
        game.yearDay = 271 + roundBase[round] + g / 2;
        int rest = game.yearDay;
        static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        while (game.month < 11 && rest >= lengths[game.month]) rest -= lengths[game.month++];
        game.dayOfMonth = rest + 1;
        game.teamA = PLAYOFF_TeamA(s);
        game.teamB = PLAYOFF_TeamB(s);
        game.runsA = PLAYOFF_RunsA(s);
        game.runsB = PLAYOFF_RunsB(s);
        game.simulate = (s.word0 & PLAYOFF_S_SIMULATE) ? 1 : 0;
        game.played = PLAYOFF_Played(s) ? 1 : 0;
        // Each game carries the same series score, the current total, not the score as it stood on
        // that day.
        game.winsA = game.lossesB = winsA;
        game.winsB = game.lossesA = winsB;
        game.pitchers[0] = game.pitchers[1] = -1;
        if (game.played) {
            // Word 1 holds the winning pitcher in bits 0..9 and the losing one in bits 10..19.
            // They are put in team order here: at 3 to 5 team B won, so pitchers[0] gets the
            // loser.
            const int winner = int(s.word1 & 0x3FF), loser = int((s.word1 >> 10) & 0x3FF);
            const bool aWon = game.runsA > game.runsB;
            game.pitchers[0] = aWon ? winner : loser;
            game.pitchers[1] = aWon ? loser : winner;
        } else if (game.teamA >= 0) {
            view->allPlayed = 0;
            const int teams[2] = {game.teamA, game.teamB};
            for (int i = 0; i < 2; i++) {
                if (teams[i] < 0 || teams[i] >= PLAYOFF_TEAMS) continue;
                // The rotation is validated before it is read, so the starters come from its state
                // after that call.
                LEAGUE_ValidateRotation(teams[i]);
                int32_t ids[4] = {-1, -1, -1, -1}, size = 0;
                LEAGUE_GetRotation(teams[i], ids, &size);
                // An empty rotation names no starter.
                if (size > 0 && size <= 4) game.pitchers[i] = ids[turns % size];
            }
            // Only unplayed games take a turn, and both teams share the count. With four starters
            // and two games played, the third game gets the first starter and the seventh, at turn
            // 4, gets the first again.
            turns++;
        }
    }
}

namespace {

FEPLAYOFF_SeriesView seriesView;

void setText(FELAYOUTSTRUCT *root, const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

// Fills one of the two visible boxes, with game firstShown + which, or hides the box when the
// series has no such game.
void fillSeriesBox(int which) {
    FELAYOUTSTRUCT *group = groupNode("DAYGROUP%d", which + 1);
    if (!group) return;
    const int index = seriesView.firstShown + which;
    if (index >= seriesView.count) {
        FE_HideNode(group);
        FE_MarkAllDirty();
        return;
    }
    FE_ShowNode(group);
    FELAYOUTSTRUCT *in = group->child;
    const FEPLAYOFF_SeriesGame &g = seriesView.games[index];
    char text[64];
    // Month 0 is January and the name table starts at April, so September, month 8, becomes entry
    // 5. The clamp keeps other months inside the table.
    setText(in, "MONTH", FEPLAYOFF_monthNames[std::clamp(g.month - 3, 0, 7)]);
    std::snprintf(text, sizeof text, "%d%s", g.dayOfMonth, FESEASON_Ordinal(g.dayOfMonth));
    setText(in, "DATE", text);
    setText(in, "YEAR", "1998");
    // The host of the game is shown at home.
    const bool homeB = PLAYOFF_IsHomeB(seriesView.round, g.slot) != 0;
    // From here on index 0 is the home side and 1 the visitors, in runs, wins, pitchers and teams
    // alike. The arrays must be swapped together, or a score would appear beside the wrong team.
    const int home = homeB ? g.teamB : g.teamA, away = homeB ? g.teamA : g.teamB;
    const int runs[2] = {homeB ? g.runsB : g.runsA, homeB ? g.runsA : g.runsB};
    const int wins[2] = {homeB ? g.winsB : g.winsA, homeB ? g.winsA : g.winsB};
    const int pitchers[2] = {g.pitchers[homeB ? 1 : 0], g.pitchers[homeB ? 0 : 1]};
    const int teams[2] = {home, away};
    // A team of -1 falls back to frame 0, so no negative frame is asked for.
    for (const char *n : {"HOMETEAMLOGO", "HOMETEAMNAME"}) FE_SetShapeListFrame(FE_FindNode(in, n), std::max(home, 0));
    for (const char *n : {"AWAYTEAMLOGO", "AWAYTEAMNAME"}) FE_SetShapeListFrame(FE_FindNode(in, n), std::max(away, 0));
    showIf(FE_FindNode(in, "PLAYEDGROUP"), g.played);
    showIf(FE_FindNode(in, "PLAYOFFSGROUP"), !g.played);
    for (const char *n : {"WINLOSETITLEAWY", "WINLOSEPITCHAWY", "WINLOSETITLEHOM", "WINLOSEPITCHHOM"})
        showIf(FE_FindNode(in, n), g.played);
    const char *side[2] = {"HOM", "AWY"}, *sideLong[2] = {"HOME", "AWAY"};
    char name[24];
    for (int i = 0; i < 2; i++) {
        std::snprintf(text, sizeof text, "%d - %d", wins[i], wins[1 - i]);
        // Played and upcoming games have their own text nodes for the series score, so the node's
        // name depends on the state of the game.
        std::snprintf(name, sizeof name, g.played ? "PLAYORTEXT%s" : "SRTEXT%s", sideLong[i]);
        setText(in, name, text);
        char pitcher[64];
        FESEASON_PitcherName(teams[i], pitchers[i], pitcher, sizeof pitcher);
        if (g.played) {
            std::snprintf(name, sizeof name, "SCORE%s", sideLong[i]);
            FMT_Int(text, runs[i]);
            setText(in, name, text);
            // Equal runs count as the visitors' win.
            const bool won = i == 0 ? runs[0] > runs[1] : runs[1] >= runs[0];
            std::snprintf(name, sizeof name, "WINLOSETITLE%s", side[i]);
            setText(in, name, won ? "Winning Pitcher" : "Losing Pitcher");
            std::snprintf(name, sizeof name, "WINLOSEPITCH%s", side[i]);
        } else {
            std::snprintf(name, sizeof name, "SPTEXT%s", sideLong[i]);
        }
        setText(in, name, pitcher);
    }
    if (FELAYOUTSTRUCT *icon = FE_FindNode(in, "USERCPUICON"))
        if (const void *pic = FE_BankPictureNamed(icon->bank, g.simulate ? "cpu " : "user")) {
            icon->shape = pic;
            std::memcpy(icon->shapeName, g.simulate ? "cpu " : "user", 5);
            icon->redrawMark = 1;
        }
    FE_MarkAllDirty();
}

void fillSeriesBoxes() {
    fillSeriesBox(0);
    fillSeriesBox(1);
}

void onSeriesScroll(FELAYOUTSTRUCT *bar) {
    FE_PlaySound(1005);
    // The last start is count - 2, so both boxes stay filled: a series of 7 stops at 5, showing
    // games 5 and 6 counting from 0.
    seriesView.firstShown = std::clamp<int>(bar->value, 0, std::max(0, seriesView.count - 2));
    seriesView.lastScroll = seriesView.firstShown;
    fillSeriesBoxes();
}

void toggleSeriesGame(int which) {
    const int index = seriesView.firstShown + which;
    if (index >= seriesView.count) return;
    const FEPLAYOFF_SeriesGame &g = seriesView.games[index];
    PLAYOFF_Record *r = PLAYOFF_GetRecord();
    // Only an unplayed game with a team can be switched between user and simulated play.
    if (!r || g.played || g.teamA < 0) return;
    FE_PlaySound(1013);
    r->slots[g.slot].word0 ^= PLAYOFF_S_SIMULATE;
    // The flag is changed in the record, so the view is rebuilt to match. The rebuild resets
    // firstShown, which is saved around it, and overwrites the entry that g refers to, so g must
    // not be read afterwards.
    const int first = seriesView.firstShown;
    FEPLAYOFF_BuildSeriesView(FE_selTeam, &seriesView);
    seriesView.firstShown = first;
    fillSeriesBox(which);
}
void onSeriesIcon1(FELAYOUTSTRUCT *) { toggleSeriesGame(0); }
void onSeriesIcon2(FELAYOUTSTRUCT *) { toggleSeriesGame(1); }

} // namespace

int FEPLAYOFF_SeriesViewScreen(int) {
    static const FE_FlowEntry flow[] = {{"SETUP", 2}, {nullptr, 0}};
    if (!FE_OpenScreen("zplyser", "seaview.fel")) return 0;
    // Comes before the build, which finds the slots and the number of games through
    // PLAYOFF_format.
    if (PLAYOFF_Record *r = PLAYOFF_GetRecord()) PLAYOFF_SelectSeriesFormat(r);
    FEPLAYOFF_BuildSeriesView(FE_selTeam, &seriesView);
    FE_SelectFrameByName("MODE", 6);
    FE_HideNodeByName(FE_root, "HELP");
    // Two games fit the two boxes, so the scroll bar appears only from three on.
    if (seriesView.count >= 3) {
        FE_ShowNodeByName(FE_root, "SCROLLBAR");
        FE_SetScrollBar("SCROLLBAR", seriesView.count - 1, 0);
    } else {
        FE_HideNodeByName(FE_root, "SCROLLBAR");
    }
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "SCROLLBAR")) bar->onChange = onSeriesScroll;
    showIf(FE_FindNode(FE_root, "PLAYEDGAMES"), seriesView.allPlayed != 0);
    showIf(FE_FindNode(FE_root, "UPCOMINGGAMES"), seriesView.allPlayed == 0);
    const FE_NodeHook icons[2] = {onSeriesIcon1, onSeriesIcon2};
    for (int i = 0; i < 2; i++)
        if (FELAYOUTSTRUCT *icon = inGroup(groupNode("DAYGROUP%d", i + 1), "ICONBOXBLACK"))
            icon->onPress = icons[i];
    fillSeriesBoxes();
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_HIGHLIGHT);
            // FORWARD returns to the bracket schedule. BACK is drawn disabled and the loop has no
            // branch for its code.
            FE_GotoScreen(28);
            break;
        }
        if (code == FE_CODE_LEFTMODE) break;
        if (FE_CheckFlowTable(flow)) break;
        FE_Frame();
    }
    closeScreen();
    return 0;
}
