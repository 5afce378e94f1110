// The Home Run Derby's set-up (screen 40), batter pick (31) and controllers (41), and the
// helpers every derby screen uses.
#include "fehrd.h"

#include "controller.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "femenu.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fmt.h"
#include "font.h"
#include "gamestate.h"
#include "hrdsim.h"
#include "league.h"
#include "leaguedb.h"
#include "matchsetup.h"
#include "stats.h"
#include "userrec.h"
#include "view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- shared helpers

void FEDERBY_SetNodeText(FELAYOUTSTRUCT *n, const char *text) {
    if (!n) return;
    // The text is copied into the node's own buffer and cut to its size, so callers may pass a
    // local array and reuse it straight after the call.
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

void FEDERBY_SetText(const char *name, const char *text) {
    // A name missing from the layout gives a null node, which the call ignores, so screens needn't
    // check that each label exists.
    FEDERBY_SetNodeText(FE_FindNode(FE_root, name), text);
}

void FEDERBY_SetName(FELAYOUTSTRUCT *node, int team, int slot, int human) {
    if (!node) return;
    char full[LEAGUE_NAMESIZE] = "";
    LEAGUE_GetSlotPlayerName(team, slot, full);
    // Four characters more than a league name, which leaves room for the two-character mark that
    // goes in front of the full name.
    char name[LEAGUE_NAMESIZE + 4] = "";
    if (human) std::strcpy(name, "* ");
    // The name fitted to the node's own box in its own font, less the mark before it.
    if (FE_FontSlotOf(node->font)) {
        FE_SelectFont(node->font);
        // The name is trimmed only if the node's font really became the current one; otherwise the
        // widths would be measured in another font and the name goes in at full length.
        if (FE_CurrentFont() == node->font) {
            char fitted[LEAGUE_NAMESIZE];
            // At this point the buffer holds just the mark, so this is the mark's width. In a node
            // 120 wide with a mark of 12, the player's name is fitted to 108.
            const int mark = FE_TextWidth(name, 10000);
            FMT_FitText(fitted, full, node->w - mark);
            std::strcpy(full, fitted);
        }
    }
    std::strcat(name, full);
    FEDERBY_SetNodeText(node, name);
}

void FEDERBY_ShowPhoto(FEDERBY_Photos &photos, int e, int n, const char *node, int team, int slot) {
    if (e < 0 || e >= n || n > 8) return;
    // The picture is loaded on the first call for an entry and kept, so an entry must stand for
    // the same player until its banks are freed. If no bank could be loaded, the photograph node
    // gets a null picture.
    if (!photos.banks[e]) FE_LoadPictureSlot(photos.banks, &photos.pictures[e], team, slot, e, n);
    FE_ShowPhotograph(node, photos.banks[e] ? photos.pictures[e] : nullptr);
}

void FEDERBY_ShowTeam(const char *logo, const char *name, int team) {
    if (logo) FE_SelectFrameByName(logo, team);
    if (name) FE_SelectFrameByName(name, team);
}

// Finds one of a numbered run of nodes: "SLOTROW%d" with 3 looks for SLOTROW3. The search begins
// at the given node, which lets two groups use the same row names. A null start gives null, which
// the text, name and show helpers here accept.
FELAYOUTSTRUCT *FEDERBY_Numbered(FELAYOUTSTRUCT *start, const char *pattern, int n) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, n);
    return start ? FE_FindNode(start, name) : nullptr;
}

void FEDERBY_ShowIf(FELAYOUTSTRUCT *n, bool on) {
    if (!n) return;
    if (on)
        FE_ShowNode(n);
    else
        FE_HideNode(n);
}

// Walks the table up to its null name and hides each button whose target screen isn't available,
// so the player can't be led there. Rows with a target outside 1 to FE_SCREENCOUNT are left as
// they are.
void FEDERBY_HideUnbuilt(const FE_FlowEntry *table) {
    for (const FE_FlowEntry *row = table; row->name; row++)
        if (row->next > 0 && row->next <= FE_SCREENCOUNT && !FE_ScreenAvailable(row->next))
            FE_HideNodeByName(FE_root, row->name);
}

namespace {

constexpr int ROWS = 11, LISTSIZE = LEAGUE_SLOTS;
// Indexed by the number LEAGUE_GetSlotPosition returns, so the order matters: 0 shows C, 1 shows P
// and 9 shows DH.
constexpr const char *positionLabels[10] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
// Indexed by the same category number as the columns of the ranking table and the places of the
// category bar; all three must keep one order.
constexpr const char *categoryNames[FERES_CATEGORIES] = {
    "PITCHING", "BATTING", "POWER", "FIELDING", "RUNNING", "OVERALL", "ALPHABETICAL"};
// Indexed by derby entry, not by controller: entry 0 uses B1CONTROL and entry 7 uses CFCONTROL.
constexpr const char *iconNames[8] = {"B1CONTROL", "B2CONTROL", "B3CONTROL", "SSCONTROL",
                                      "PCONTROL",  "CCONTROL",  "LFCONTROL", "CFCONTROL"};
// The icon frame shown for an entry with no present controller, meaning the computer bats.
constexpr int COMPUTERICON = 24;

const FE_FlowEntry setupFlow[] = {{"SETUP", 2}, {nullptr, 0}};
const FE_FlowEntry pickFlow[] = {{"SETUP", 2}, {"PLAYERINFO", 56}, {nullptr, 0}};

int realHomeRuns(int team, int slot) {
    STATS_BatterBlock block{};
    LEAGUE_GetBatterStats(team, slot, &block, 1);
    return STATS_GetBatterStat(block, STATS_HOMERUNS, 0);
}

// ---------------------------------------------------------------- the pick screen's state

struct Pick {
    // Each team's place in each category, counted from 0. The same number is the team bar's
    // position, so the bar runs in rank order and a team is found from the bar by looking its
    // place up here.
    int32_t ranks[FERES_RANKTEAMS][FERES_CATEGORIES];
    int32_t slots[LISTSIZE]; // the shown team's slots by home runs, most first
    int32_t homeRuns[LISTSIZE];
    // How many places of the two lists above are filled; anything from here on is stale and must
    // not be read.
    int count;
    int top; // the list's first shown place
    FELAYOUTSTRUCT *pressed;
    bool scrolling; // the screen moves a bar itself: its hook stays quiet
};
Pick P;

// Just notes the node. The screen's loop acts on it once the input has been dispatched.
void onPressed(FELAYOUTSTRUCT *node) { P.pressed = node; }

void fillRow(FELAYOUTSTRUCT *group, const char *num, const char *pos, const char *name,
             const char *hr, int row, int team, int slot, int homeRuns) {
    char text[16];
    FMT_Int(text, LEAGUE_GetSlotJerseyNumber(team, slot));
    FEDERBY_SetNodeText(FEDERBY_Numbered(group, num, row), text);
    const int p = LEAGUE_GetSlotPosition(team, slot);
    // A position outside the ten labels leaves the field blank instead of reading past the table.
    FEDERBY_SetNodeText(FEDERBY_Numbered(group, pos, row), p >= 0 && p < 10 ? positionLabels[p] : "");
    FEDERBY_SetName(FEDERBY_Numbered(group, name, row), team, slot, 0);
    FMT_Int(text, homeRuns);
    FEDERBY_SetNodeText(FEDERBY_Numbered(group, hr, row), text);
}

void showHighlight() {
    for (int r = 0; r < ROWS; r++)
        FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, "SLOTHIGHLIGHT%d", r + 1), r == FEDERBY_state.row);
}

void showRosterRows() {
    const int team = FEDERBY_state.team;
    for (int r = 0; r < ROWS; r++) {
        const int at = P.top + r;
        FELAYOUTSTRUCT *row = FEDERBY_Numbered(FE_root, "SLOTROW%d", r + 1);
        // A team with fewer batters than rows leaves the rest hidden: with 9 batters, rows 10 and
        // 11 disappear.
        if (at >= P.count) {
            FEDERBY_ShowIf(row, false);
            continue;
        }
        FEDERBY_ShowIf(row, true);
        fillRow(FE_root, "SLOTNUM%d", "SLOTPOS%d", "SLOTNAME%d", "SLOTHR%d", r + 1, team,
                P.slots[at], P.homeRuns[at]);
    }
    showHighlight();
}

void showRankText() {
    const int team = FEDERBY_state.team, cat = FEDERBY_state.category;
    FEDERBY_SetText("CATEGORYTEXT", categoryNames[cat]);
    char text[24] = "N/A";
    // Only teams 0 to 29 are ranked; the sides after them keep the "N/A" set above.
    if (team >= 0 && team < 30) {
        const int rank = P.ranks[team][cat] + 1;
        const int tens = rank % 100;
        // 11, 12 and 13 take "th" despite their last digit, so they are tested first. A stored
        // place of 11 becomes rank 12 and reads "RANK 12th", while a stored 21 becomes "RANK
        // 22nd".
        const char *suffix = tens >= 11 && tens <= 13 ? "th"
                             : rank % 10 == 1         ? "st"
                             : rank % 10 == 2         ? "nd"
                             : rank % 10 == 3         ? "rd"
                                                      : "th";
        std::snprintf(text, sizeof text, "RANK %d%s", rank, suffix);
    }
    FEDERBY_SetText("RANKTEXT", text);
}

void moveBar(const char *name, int value) {
    // While this is set the bar hooks return at once. Without it, moving the team bar after a
    // change of category could run the team hook, which would send the roster list back to its
    // top.
    P.scrolling = true;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, name)) FE_SetScrollBarPos(bar, value, 0);
    P.scrolling = false;
}

} // namespace

// Rebuilds the list for the team in FEDERBY_state.team, so set that first. Scroll place and
// highlighted row are kept where they still fit; callers wanting the list's top must zero both
// beforehand.
void FEDERBY_ShowTeamRoster() {
    const int team = FEDERBY_state.team;
    P.count = 0;
    const int slots = std::clamp(LEAGUE_GetRosterCount(team), 0, LISTSIZE);
    for (int slot = 0; slot < slots; slot++) {
        // Empty slots are left out, so a place in the list isn't a slot number; go through P.slots
        // to get one.
        if (LEAGUE_GetSlotPlayerId(team, slot) < 0) continue;
        P.homeRuns[P.count] = realHomeRuns(team, slot);
        P.slots[P.count++] = slot;
    }
    // Both arrays are reordered together, so a place's home runs still belong to the slot at that
    // place.
    shellsortpairs(P.count, P.homeRuns, P.slots);
    FEDERBY_ShowTeam("LOGO", "TEAMNAME", team);
    // The last page stays full: 25 batters in 11 rows let the top go no further than 14, and a
    // list shorter than the rows always starts at 0.
    P.top = std::clamp(P.top, 0, std::max(0, P.count - ROWS));
    FEDERBY_state.row = std::clamp(FEDERBY_state.row, 0, ROWS - 1);
    showRosterRows();
}

int FEDERBY_ListPlayerSlot() {
    const int at = P.top + FEDERBY_state.row;
    // Slot 0 is also the answer when the highlight lies past the end of the list, so callers can't
    // tell that case from a real slot 0.
    return at >= 0 && at < P.count ? P.slots[at] : 0;
}

void FEDERBY_ShowChosen() {
    const DERBY_Record &d = FEDERBY_state.setup;
    const bool regular = d.format == 1;
    FEDERBY_ShowIf(FE_FindNode(FE_root, "CHOSENGROUP"), regular);
    FEDERBY_ShowIf(FE_FindNode(FE_root, "TOURNAMENTGROUP"), !regular);
    // Both groups use the same PICKED names, so rows are looked up from the chosen group's child
    // rather than from the root.
    FELAYOUTSTRUCT *group = FE_FindNode(FE_root, regular ? "CHOSENGROUP" : "TOURNAMENTGROUP");
    if (!group || !group->child) return;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        FELAYOUTSTRUCT *row = FEDERBY_Numbered(group->child, "PICKEDROW%d", e + 1);
        if (!FEDERBY_state.used[e]) {
            // An unused entry has its four texts blanked, which clears a batter who has just been
            // removed.
            for (const char *p : {"PICKEDNUM%d", "PICKEDNAME%d", "PICKEDPOS%d", "PICKEDHR%d"})
                FEDERBY_SetNodeText(FEDERBY_Numbered(group->child, p, e + 1), "");
            continue;
        }
        // The hook stays on the row after its batter is removed, which is why the pick loop checks
        // the used flag again before acting on a press.
        if (row) row->onPress = onPressed;
        fillRow(group->child, "PICKEDNUM%d", "PICKEDPOS%d", "PICKEDNAME%d", "PICKEDHR%d", e + 1,
                d.team[e], d.slot[e], realHomeRuns(d.team[e], d.slot[e]));
    }
}

void FEDERBY_TeamScrolled(FELAYOUTSTRUCT *bar) {
    if (P.scrolling || !bar) return;
    // The bar's value is a place, not a team number: at 4 in BATTING it picks the team whose
    // batting place is 4.
    for (int team = 0; team < FERES_RANKTEAMS; team++)
        if (P.ranks[team][FEDERBY_state.category] == bar->value) FEDERBY_state.team = team;
    P.top = 0;
    FEDERBY_state.row = 0;
    moveBar("VERTSB1", 0);
    FEDERBY_ShowTeamRoster();
    showRankText();
    FE_PlaySound(FE_SND_SPIN);
}

void FEDERBY_CategoryScrolled(FELAYOUTSTRUCT *bar) {
    if (P.scrolling || !bar) return;
    FEDERBY_state.category = std::clamp<int>(bar->value, 0, FERES_CATEGORIES - 1);
    // The team stays the same and its bar jumps to that team's place in the new category, so the
    // next step moves to its neighbour in that ranking.
    moveBar("HORZSB1", P.ranks[FEDERBY_state.team][FEDERBY_state.category]);
    showRankText();
    FE_PlaySound(FE_SND_SPIN);
}

void FEDERBY_RosterScrolled(FELAYOUTSTRUCT *bar) {
    if (P.scrolling || !bar) return;
    const int at = std::clamp<int>(bar->value, 0, std::max(0, P.count - 1));
    // The list scrolls only as far as needed to keep the chosen place in view. From top 0, value 5
    // just moves the highlight to row 5, while value 11 makes the top 1 and the row 10.
    if (at < P.top) P.top = at;
    if (at >= P.top + ROWS) P.top = at - ROWS + 1;
    FEDERBY_state.row = at - P.top;
    showRosterRows();
    FE_PlaySound(FE_SND_STEP);
}

void FEDERBY_PickHighlighted() {
    const int at = P.top + FEDERBY_state.row;
    if (at < 0 || at >= P.count) return;
    // If the batter wasn't added, nothing is redrawn and no sound is played.
    if (FEDERBY_AddChosenBatter(FEDERBY_state.team, P.slots[at]) == FEDERBY_NONE) return;
    FE_PlaySound(FE_SND_ACCEPT);
    FEDERBY_ShowChosen();
}

namespace {

// The random fill's spinning: each draw's team shown for a frame.
void showDraw(int team, int) {
    // This changes the screen's real team, so after a random fill the pick screen is left on the
    // last team drawn.
    FEDERBY_state.team = team;
    FEDERBY_ShowTeamRoster();
    FE_Frame();
}

} // namespace

// ---------------------------------------------------------------- set-up (screen 40)

FE_SpinnerDef FEDERBY_setupSpinners[FEDERBY_OPTIONS] = {
    {"LEFTBUTMODE", "RGHTBUTMODE", "TEXTMODE", 0, 0, 1, nullptr, {"REGULAR", "TOURNAMENT"}},
    {"LEFTBUTRULE", "RGHTBUTRULE", "TEXTRULE", 0, 0, 1, nullptr, {"OUTS", "PITCHES"}},
    {"LEFTBUTLENGTH",
     "RGHTBUTLENGTH",
     "TEXTLENGTH",
     9,
     0,
     9,
     nullptr,
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {"LEFTBUTUSER", "RGHTBUTUSER", "TEXTUSER", 0, 0, 1, nullptr, {"OFF", "ON"}},
};

void FEDERBY_StoreSetupOptions(const FE_SpinnerDef s[FEDERBY_OPTIONS]) {
    DERBY_Record &d = FEDERBY_state.setup;
    FE_settings.byte(FE_WINDBYTE) = 0;
    // The spinner's order is the reverse of the record's: REGULAR is choice 0 but format 1, and
    // TOURNAMENT is choice 1 but format 0.
    d.format = s[FEDERBY_OPTMODE].value == 0 ? 1 : 0;
    FEDERBY_state.regular = d.format;
    d.limitKind = uint8_t(s[FEDERBY_OPTRULE].value == 1 ? 1 : 0);
    // The choice counts from 0 and the stored length from 1, so the last choice, 9, stores 10.
    d.turnLength = uint8_t(std::clamp<int>(s[FEDERBY_OPTLENGTH].value, 0, 9) + 1);
    USERREC_SetMode(s[FEDERBY_OPTUSER].value ? 1 : 0);
}

int FEDERBY_SetupScreen(int) {
    if (!FE_OpenScreen("zhrdsup", "hrdsetup.fel")) return 0;
    FE_BindSpinners(FEDERBY_setupSpinners, FEDERBY_OPTIONS);
    FE_HideNodeByName(FE_root, "HELP");
    FE_SelectFrameByName("FLOWTITLE", 2);
    FEDERBY_HideUnbuilt(setupFlow);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // Options reach the derby record only on the way forward; leaving by any other route
            // doesn't store them.
            FEDERBY_StoreSetupOptions(FEDERBY_setupSpinners);
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            // Back to the top ten when there is one, else to the main menu.
            const bool topTen = LEAGUE_HasDerbyTopTen() != 0;
            FE_screenLoop.flowPos = topTen ? 1 : 0;
            FE_GotoScreen(topTen ? 46 : 2);
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

// ---------------------------------------------------------------- batter pick (screen 31)

int FEDERBY_PickBattersScreen(int) {
    if (!FE_OpenScreen("zhrdpick", "hdrpick.fel")) return 0;
    FE_HideNodeByName(FE_root, "HELP");
    FEDERBY_HideUnbuilt(pickFlow);
    DERBY_Record &d = FEDERBY_state.setup;
    P = {};
    // Arriving from set-up starts afresh with no batters. Arriving from elsewhere keeps the
    // batters already picked and rebuilds the used flags from the record.
    if (FE_GetReturnScreen() == 40) {
        FEDERBY_state.team = 30;
        FERES_SetSetupStadium(15);
        FEDERBY_ClearSetup();
    } else if (d.count) {
        FEDERBY_UsedFromBracket();
    }
    // The team indexes the ranking table just below, so it must be brought into range first.
    FEDERBY_state.team = std::clamp<int>(FEDERBY_state.team, 0, FERES_RANKTEAMS - 1);
    FE_SelectFrameByName("TREENAME", d.format == 1 ? 2 : 3);
    // Must come before the bars are set, since the team bar's position is read from these places.
    FERES_ComputeTeamRankings(P.ranks);
    FEDERBY_state.category = FEDERBY_state.team >= 30 ? FERES_ALPHABETICAL : FERES_BATTING;
    FEDERBY_state.row = 0;
    FE_SetScrollBar("HORZSB1", FERES_RANKTEAMS, P.ranks[FEDERBY_state.team][FEDERBY_state.category]);
    FE_SetScrollBar("HORZSB2", FERES_CATEGORIES, FEDERBY_state.category);
    FE_SetScrollBar("VERTSB1", LISTSIZE, 0);
    const struct {
        const char *name;
        FE_NodeHook hook;
    } bars[] = {{"HORZSB1", FEDERBY_TeamScrolled},
                {"HORZSB2", FEDERBY_CategoryScrolled},
                {"VERTSB1", FEDERBY_RosterScrolled}};
    // The hooks go on after the bars have their first values, so setting those can't set off a
    // scroll.
    for (const auto &b : bars)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, b.name)) n->onChange = b.hook;
    for (int r = 0; r < ROWS; r++)
        if (FELAYOUTSTRUCT *row = FEDERBY_Numbered(FE_root, "SLOTROW%d", r + 1)) row->onPress = onPressed;
    FEDERBY_ShowTeamRoster();
    showRankText();
    FEDERBY_ShowChosen();

    for (;;) {
        const int32_t code = FE_PollInput();
        // Cleared before each dispatch, so one press is acted on once.
        P.pressed = nullptr;
        FE_DispatchInput(code);
        // The pointer over a roster row highlights it.
        for (int r = 0; r < ROWS; r++)
            if (FE_hover && FE_hover == FEDERBY_Numbered(FE_root, "SLOTROW%d", r + 1) &&
                FEDERBY_state.row != r) {
                FEDERBY_state.row = r;
                // Keeps the roster bar in step with the pointer, so the next scroll starts from
                // the row being pointed at.
                moveBar("VERTSB1", P.top + r);
                showHighlight();
                FE_PlaySound(FE_SND_STEP);
            }
        if (code == FE_NAV_FORWARD) {
            // A regular derby needs at least one batter, so this shows a dialog and stays on the
            // screen. A tournament may go on with none, because its empty places are filled below.
            if (d.format == 1 && d.count == 0) {
                FE_PlaySound(FE_SND_CANCEL);
                FE_ModalDialog("OVERLAY2", "OKBUTTON", nullptr, nullptr);
            } else {
                if (d.format == 0 && d.count < FEDERBY_ENTRIES) {
                    FE_PlaySound(FE_SND_ACCEPT);
                    FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
                    // The candidates are built before the random fill runs.
                    FEDERBY_BuildCandidates();
                    FEDERBY_RandomFill(showDraw);
                    FEDERBY_ShowChosen();
                    FE_Frame();
                }
                FE_NextScreenInFlow();
                break;
            }
        } else if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        } else if (FE_CheckFlowTable(pickFlow)) {
            // The flow table has already switched screens by now, so the current screen tells
            // which button was used. The player screen is handed the highlighted batter, and this
            // screen's number as the one it came from.
            if (FE_GetCurrentScreen() == 56) {
                FE_selTeam = FEDERBY_state.team;
                FE_selOther = FEDERBY_ListPlayerSlot();
                FE_selFrom = 31;
            }
            break;
        }
        if (FELAYOUTSTRUCT *hit = P.pressed) {
            for (int r = 0; r < ROWS; r++)
                if (hit == FEDERBY_Numbered(FE_root, "SLOTROW%d", r + 1)) {
                    FEDERBY_state.row = r;
                    showHighlight();
                    FEDERBY_PickHighlighted();
                }
            FELAYOUTSTRUCT *group =
                FE_FindNode(FE_root, d.format == 1 ? "CHOSENGROUP" : "TOURNAMENTGROUP");
            for (int e = 0; group && group->child && e < FEDERBY_ENTRIES; e++)
                if (hit == FEDERBY_Numbered(group->child, "PICKEDROW%d", e + 1) && FEDERBY_state.used[e]) {
                    FE_PlaySound(FE_SND_CANCEL);
                    // Pressing a picked batter's row takes him out again.
                    FEDERBY_RemoveChosenBatter(e);
                    FEDERBY_ShowChosen();
                }
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

// ---------------------------------------------------------------- controllers (screen 41)

namespace {

struct Controls {
    int icon[4];  // the icon frame of each present controller, -1 absent
    // Filled in rising controller number, which the icon's cycling relies on.
    int order[4]; // present controllers in order
    int present;
    int highlight;
    FELAYOUTSTRUCT *pressed;
    // Loaded as each batter is first highlighted and freed when the screen closes.
    FEDERBY_Photos photos;
};
Controls C;

void onIcon(FELAYOUTSTRUCT *node) { C.pressed = node; }

int iconOf(int controller) {
    // An entry given to the computer, or to a controller that isn't present, gets the computer's
    // icon.
    return controller >= 0 && controller < 4 && C.icon[controller] >= 0 ? C.icon[controller]
                                                                         : COMPUTERICON;
}

void showEntry(int e) {
    const DERBY_Record &d = FEDERBY_state.setup;
    FE_SelectFrameByName(iconNames[e], iconOf(d.controller[e]));
    FEDERBY_SetName(FEDERBY_Numbered(FE_root, "PLAYERNAME%d", e + 1), d.team[e], d.slot[e], 0);
}

void showHighlighted() {
    const DERBY_Record &d = FEDERBY_state.setup;
    for (int e = 0; e < FEDERBY_ENTRIES; e++)
        FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, "HIGH%d", e + 1), e == C.highlight);
    const int e = C.highlight;
    FEDERBY_ShowTeam("TEAMLOGO", "TEAMNAME", d.team[e]);
    FEDERBY_SetName(FE_FindNode(FE_root, "PLAYERNAME"), d.team[e], d.slot[e], 0);
    FEDERBY_ShowPhoto(C.photos, e, FEDERBY_ENTRIES, "PLAYERPHOTO", d.team[e], d.slot[e]);
}

} // namespace

int FEDERBY_ControllerScreen(int) {
    if (!FE_OpenScreen("zhrdcntr", "hrdContr.fel")) return 0;
    FE_HideNodeByName(FE_root, "HELP");
    FEDERBY_HideUnbuilt(setupFlow);
    DERBY_Record &d = FEDERBY_state.setup;
    C = {};
    CONTROLLER_AssignDefaultDevices();
    for (int c = 0; c < 4; c++) {
        C.icon[c] = -1;
        if (!FE_devicePresent || !FE_devicePresent(c)) continue;
        // Frames come in fours, one set for each device kind, and the place within a set is the
        // controller's order among those present. Device 2 as the second one present gives 4 * 2 +
        // 1 = 9.
        C.icon[c] = 4 * CONTROLLER_GetDevice(c) + C.present % 4;
        C.order[C.present++] = c;
    }
    // Closes any gaps first, because the rest of the screen treats entries 0 to count - 1 as the
    // used ones.
    FEDERBY_CompactEntries(&d);
    FEDERBY_DefaultControllers(&d, C.present ? C.order[0] : FEDERBY_NONE);
    const bool regular = d.format == 1;
    FE_SelectFrameByName("TREETITLE", regular ? 2 : 3);
    // The versus signs and dividers belong to the tournament's pairs, so a regular derby hides
    // them.
    for (const char *p : {"VS%d", "DIVIDERECT%d"})
        for (int k = 1; k <= 4; k++) FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, p, k), !regular);
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        const bool used = e < d.count;
        for (FELAYOUTSTRUCT *n : {FEDERBY_Numbered(FE_root, "ROW%d", e + 1),
                                  FE_FindNode(FE_root, iconNames[e])})
            FEDERBY_ShowIf(n, used);
        if (FELAYOUTSTRUCT *icon = FE_FindNode(FE_root, iconNames[e])) icon->onPress = onIcon;
        if (used) showEntry(e);
    }
    showHighlighted();

    for (;;) {
        const int32_t code = FE_PollInput();
        C.pressed = nullptr;
        FE_DispatchInput(code);
        const int count = d.count, e = C.highlight;
        const int from = FE_GetInputController();
        if (code == FE_NAV_SBUP && e > 0) {
            C.highlight--;
            showHighlighted();
            FE_PlaySound(FE_SND_STEP);
        } else if (code == FE_NAV_SBDOWN && e < count - 1) {
            C.highlight++;
            showHighlighted();
            FE_PlaySound(FE_SND_STEP);
        } else if (code == FE_NAV_SBLEFT) {
            // Left takes the highlighted batter for the controller that sent the input; right
            // gives him back to the computer.
            if (FEDERBY_TakeController(&d, e, from)) {
                showEntry(e);
                FE_PlaySound(FE_SND_ACCEPT);
            }
        } else if (code == FE_NAV_SBRIGHT) {
            // Only the controller that holds the batter can release him. The test for 0 or more
            // matters: an unknown sender of -1 would otherwise match a batter already on the
            // computer.
            if (from >= 0 && d.controller[e] == from) {
                d.controller[e] = -1;
                showEntry(e);
                FE_PlaySound(FE_SND_CANCEL);
            }
        } else if (code == FE_NAV_FORWARD) {
            // A tournament just moves on to its next screen, while a regular derby sets up its
            // match here.
            if (!regular) {
                FE_NextScreenInFlow();
                break;
            }
            FEDERBY_state.allComputer = uint8_t(FEDERBY_AllComputer(d));
            ROSTER_SetupDerbyMatch(&d, 0);
            GAME_state[GAME_DEMO] = 0;
            // With nobody playing, the batters' turns are simulated at once and the flow is
            // switched; otherwise the flow position is set. Either must happen before the step to
            // the next screen, which works from it.
            if (FEDERBY_state.allComputer) {
                FEDERBY_SimulateCpuBatters();
                FE_SetFlow(19, 3);
            } else {
                FE_screenLoop.flowPos = 6;
            }
            FE_NextScreenInFlow();
            break;
        } else if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        } else if (FE_CheckFlowTable(setupFlow)) {
            break;
        }
        for (int k = 0; k < count; k++)
            if (FE_hover && FE_hover == FEDERBY_Numbered(FE_root, "ROW%d", k + 1) && C.highlight != k) {
                C.highlight = k;
                showHighlighted();
                FE_PlaySound(FE_SND_STEP);
            }
        // Only the highlighted batter's icon responds; presses on the others are ignored.
        if (C.pressed && C.pressed == FE_FindNode(FE_root, iconNames[C.highlight])) {
            // The next present controller after the batter's own, the computer after the last.
            int next = -1;
            const int own = d.controller[C.highlight];
            // With controllers 0 and 2 present, repeated presses go from the computer to 0, then
            // 2, then back to the computer, as no later controller leaves next at -1.
            for (int k = 0; k < C.present; k++)
                if (own < 0 ? true : C.order[k] > own) {
                    next = C.order[k];
                    break;
                }
            d.controller[C.highlight] = int8_t(next);
            showEntry(C.highlight);
            FE_PlaySound(FE_SND_ACCEPT);
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_FreePictureSlots(C.photos.banks, FEDERBY_ENTRIES);
    FE_UnloadLayout();
    return 0;
}
