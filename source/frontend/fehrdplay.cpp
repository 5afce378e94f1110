// The Home Run Derby after its set-up: a tournament's match (screen 42), the match's result
// (43), the bracket (44), the results (45) and the all-time top ten (46).
#include "fehrd.h"

#include "fe.h"
#include "fedialog.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "gamestate.h"
#include "hrdsim.h"
#include "league.h"
#include "leaguedb.h"
#include "matchsetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Each entry pairs a button's name with the screen it leads to, and the null name ends the table.
// The same table drives both the hiding of buttons after opening and the check made on each pass
// of a loop, so the two can't disagree.
const FE_FlowEntry setupFlow[] = {{"SETUP", 2}, {nullptr, 0}};
// The 56 given to PLAYERINFO is tested again when the bracket screen ends, to hand over the
// champion; change both together.
const FE_FlowEntry standingsFlow[] = {
    {"SETUP", 2}, {"LOADOPTION", 13}, {"PLAYERINFO", 56}, {nullptr, 0}};

// Sixteen characters are enough for any 32-bit value: the longest, -2147483648, takes eleven and
// the terminator. The node may be null and is passed on as it is.
void setNumber(FELAYOUTSTRUCT *n, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    FEDERBY_SetNodeText(n, text);
}

// On failure nothing has been opened that needs undoing, so callers return at once without
// close(). The title is a frame of SHAPELIST1: the tournament screens use 3, and a regular derby's
// results and top ten use 2.
bool open(const char *archive, const char *layout, int title) {
    if (!FE_OpenScreen(archive, layout)) return false;
    FE_HideNodeByName(FE_root, "HELP");
    FE_HideNodeByName(FE_root, "HELPOVERLAY");
    FE_SelectFrameByName("SHAPELIST1", title);
    return true;
}

// The two batters' photographs of the match and result screens, freed when a screen ends.
FEDERBY_Photos photos;

// Shared by all five screens, including those that load no photographs, so the slots may be empty
// here. The count of 2 must match the one in showPhotos. The screen is ended first and the layout
// unloaded last.
void close() {
    FE_EndScreen();
    FE_FreePictureSlots(photos.banks, 2);
    FE_UnloadLayout();
}

// Entries 0 and 1 of the record are the left and right batters, and the same numbers choose the
// photograph slots.
void showPhotos(const DERBY_Record &d) {
    FEDERBY_ShowPhoto(photos, 0, 2, "LEFTPHOTO", d.team[0], d.slot[0]);
    FEDERBY_ShowPhoto(photos, 1, 2, "RIGHTPHOTO", d.team[1], d.slot[1]);
}

// One side of a match: its team, the name marked when a controller plays him.
void showSide(const DERBY_Record &d, int e, const char *logo, const char *team, const char *name) {
    FEDERBY_ShowTeam(logo, team, d.team[e]);
    FEDERBY_SetName(FE_FindNode(FE_root, name), d.team[e], d.slot[e], d.controller[e] >= 0);
}

} // namespace

// ---------------------------------------------------------------- match (screen 42)

int FEDERBY_MatchScreen(int) {
    if (!open("zhrdmtch", "hrdmatch.fel", 3)) return 0;
    FEDERBY_HideUnbuilt(setupFlow);
    DERBY_Record &d = FEDERBY_state.setup;
    // On flow list 18 the bracket starts afresh. On any other list the game's record is first read
    // into the set-up record, and only then is the next match prepared from it, so these two calls
    // can't change places. Both paths must finish before the sides are shown, as those read
    // entries 0 and 1.
    if (FE_screenLoop.flowList == 18) {
        FEDERBY_ResetBracket(&d);
    } else {
        FEDERBY_TakeFromGame(&d, ROSTER_derbyRecord, 0, 1);
        FEDERBY_PrepareNextMatch(&d);
    }
    showSide(d, 0, "LOGOLEFT", "LEFTTEAMNAME", "LEFTNAME");
    showSide(d, 1, "LOGORIGHT", "RIGHTTEAMNAME", "RIGHTNAME");
    showPhotos(d);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // Only the two batters of this match take part, so the count is cut to 2 before the
            // record is handed to the match set-up.
            d.count = 2;
            ROSTER_SetupDerbyMatch(&d, 0);
            GAME_state[GAME_DEMO] = 0;
            // Kept in the shared state because the result screen reads it later to know whether a
            // match was simulated.
            FEDERBY_state.allComputer = uint8_t(FEDERBY_AllComputer(d));
            if (!FEDERBY_state.allComputer) {
                FE_NextScreenInFlow();
            } else {
                // With no human batter the match is simulated on the spot. The flow is switched
                // before stepping on, since the step depends on the flow list and position in
                // force.
                FEDERBY_SimulateCpuBatters();
                FE_SetFlow(19, 5);
                FE_NextScreenInFlow();
            }
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    close();
    return 0;
}

// ---------------------------------------------------------------- match result (screen 43)

int FEDERBY_FinalScreen(int) {
    if (!open("zhrtrslt", "hrdfinal.fel", 3)) return 0;
    FEDERBY_HideUnbuilt(setupFlow);
    // A finished match can't be gone back to: the button is disabled, and the loop below has no
    // case for the back code either.
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    const int before = FE_GetReturnScreen();
    // The match is recorded only on first arrival: from screen 0, or from the match screen (42)
    // after a simulated match. Returning from screen 2, for example, makes this false, and the
    // winner is merely worked out again, so one match is not entered twice.
    const bool straight = before == 0 || (FEDERBY_state.allComputer && before == 42);
    const FEDERBY_Line lines[2] = {FEDERBY_GameLine(0), FEDERBY_GameLine(1)};
    const int winner = straight ? FEDERBY_RecordMatch()
                                : FEDERBY_MatchWinner(ROSTER_derbyRecord, lines[0], lines[1]);
    const DERBY_Record &g = ROSTER_derbyRecord;
    for (int e = 0; e < 2; e++) {
        FEDERBY_SetName(FE_FindNode(FE_root, e ? "RIGHTNAME" : "LEFTNAME"), g.team[e], g.slot[e],
                        g.controller[e] >= 0);
        FELAYOUTSTRUCT *group = FE_FindNode(FE_root, e ? "STATSGROUPR" : "STATSGROUPL");
        // Both groups contain nodes with the same names, so the search starts at the group's own
        // child and not at the root. Without the group, the null is passed on in place of each
        // node.
        FELAYOUTSTRUCT *in = group ? group->child : nullptr;
        setNumber(in ? FE_FindNode(in, "HRTYPE") : nullptr, lines[e].homeRuns);
        setNumber(in ? FE_FindNode(in, "LONGTYPE") : nullptr, lines[e].longest);
        setNumber(in ? FE_FindNode(in, "AVGTYPE") : nullptr, FEDERBY_Average(lines[e]));
        setNumber(in ? FE_FindNode(in, "CONSTYPE") : nullptr, lines[e].streak);
    }
    showPhotos(g);
    // Frame 0 marks the winning side. If winner is 1, WINNER gets frame 1 and WINNER1 gets frame
    // 0.
    FE_SelectFrameByName("WINNER", winner == 0 ? 0 : 1);
    FE_SelectFrameByName("WINNER1", winner == 1 ? 0 : 1);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FE_NextScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    close();
    return 0;
}

// ---------------------------------------------------------------- bracket (screen 44)

int FEDERBY_StandingsScreen(int) {
    if (!open("zhrtstnd", "hrdstand.fel", 3)) return 0;
    FEDERBY_HideUnbuilt(standingsFlow);
    DERBY_Record &s = FEDERBY_state.standings;
    // Runs before the bracket is evaluated, so whatever it changes in the standings for the screen
    // we came from already counts in b. The reference s sees the same record.
    FEDERBY_StandingsEntry(FE_GetReturnScreen());
    FEDERBY_Bracket b;
    FEDERBY_EvaluateBracket(s, &b);
    // A negative entry means the place is not decided yet. Returning early keeps -1 from being
    // used as an index into the record's arrays.
    auto name = [&](const char *node, int e) {
        if (e < 0) return;
        FEDERBY_SetName(FE_FindNode(FE_root, node), s.team[e], s.slot[e],
                        s.controller[e] >= 0);
    };
    char node[16];
    for (int p = 0; p < 8; p++) {
        std::snprintf(node, sizeof node, "TEXT%d", p + 1);
        name(node, b.atPosition[p]);
    }
    // Groups count up while texts count down: q = 0 pairs QUARTGROUP1 with TEXT12, and q = 3 pairs
    // QUARTGROUP4 with TEXT9.
    for (int q = 0; q < 4; q++) {
        FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, "QUARTGROUP%d", q + 1), b.quarter[q] >= 0);
        std::snprintf(node, sizeof node, "TEXT%d", 12 - q);
        name(node, b.quarter[q]);
    }
    for (int k = 0; k < 2; k++) {
        FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, "SEMIGROUP%d", k + 1), b.semi[k] >= 0);
        std::snprintf(node, sizeof node, "TEXT%d", 13 + k);
        name(node, b.semi[k]);
    }
    FEDERBY_ShowIf(FE_FindNode(FE_root, "WINNERGROUP"), b.champion >= 0);
    name("TEXT15", b.champion);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // Once there is a champion the flow continues from position 3 instead of the current
            // one; the position must be set before the step that uses it.
            if (b.champion >= 0) FE_screenLoop.flowPos = 3;
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(standingsFlow)) {
            // The flow check has already changed the current screen, so 56 here means the player
            // information was chosen. The champion becomes its selected player, and 44 records
            // where the request came from. Without a champion the selection stays as it was.
            if (FE_GetCurrentScreen() == 56 && b.champion >= 0) {
                FE_selTeam = s.team[b.champion];
                FE_selOther = s.slot[b.champion];
                FE_selFrom = 44;
            }
            break;
        }
        FE_Frame();
    }
    close();
    return 0;
}

// ---------------------------------------------------------------- results (screen 45)

namespace {

// The lines are indexed by entry, while order maps a displayed row to its entry. The highlight is
// a row, so reaching a batter takes order[highlight] first.
struct Results {
    FEDERBY_Line lines[FEDERBY_ENTRIES];
    int order[FEDERBY_ENTRIES];
    int count;
    int highlight;
};
Results R;

// Goes through every row, so the old highlight is hidden in the same pass that shows the new one.
// With no results all highlights are hidden and the function stops before reading order.
void showResultHighlight() {
    const DERBY_Record &s = FEDERBY_state.standings;
    for (int r = 0; r < FEDERBY_ENTRIES; r++)
        FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, "HIGHLIGHT%d", r + 1), r == R.highlight && r < R.count);
    if (R.count <= 0) return;
    const int e = R.order[R.highlight];
    FEDERBY_ShowTeam("LOGOLEFT", "LEFTTEAMNAME", s.team[e]);
    FEDERBY_SetName(FE_FindNode(FE_root, "LEFTNAME"), s.team[e], s.slot[e],
                    s.controller[e] >= 0);
}

void showResults() {
    const DERBY_Record &s = FEDERBY_state.standings;
    const bool regular = s.format == 1;
    // A regular derby shows as many rows as took part, capped at the arrays' size: with a count of
    // 3, rows 1 to 3 are filled and the rest hidden. A tournament fills every entry, using each
    // batter's best line instead of the game's.
    R.count = regular ? std::min<int>(s.count, FEDERBY_ENTRIES) : FEDERBY_ENTRIES;
    for (int e = 0; e < R.count; e++)
        R.lines[e] = regular ? FEDERBY_GameLine(e) : FEDERBY_BestLine(s, e);
    FEDERBY_ResultsOrder(R.lines, R.count, R.order);
    for (int r = 0; r < FEDERBY_ENTRIES; r++) {
        const bool shown = r < R.count;
        for (const char *p : {"ROW%d", "PLAYERTEXT%d", "HRTYPE%d", "LNG%d", "AVG%d", "CONS%d"})
            FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, p, r + 1), shown);
        if (!shown) continue;
        const int e = R.order[r];
        const FEDERBY_Line &l = R.lines[e];
        FEDERBY_SetName(FEDERBY_Numbered(FE_root, "PLAYERTEXT%d", r + 1), s.team[e], s.slot[e],
                        s.controller[e] >= 0);
        setNumber(FEDERBY_Numbered(FE_root, "HRTYPE%d", r + 1), l.homeRuns);
        setNumber(FEDERBY_Numbered(FE_root, "LNG%d", r + 1), l.longest);
        // A batter with no home runs shows 0 and the average is not computed.
        setNumber(FEDERBY_Numbered(FE_root, "AVG%d", r + 1), l.homeRuns ? FEDERBY_Average(l) : 0);
        setNumber(FEDERBY_Numbered(FE_root, "CONS%d", r + 1), l.streak);
    }
    R.highlight = 0;
    showResultHighlight();
}

} // namespace

int FEDERBY_ResultsScreen(int) {
    if (!open("zhrdrslt", "HRDreslt.fel", 2)) return 0;
    FEDERBY_HideUnbuilt(setupFlow);
    DERBY_Record &s = FEDERBY_state.standings;
    const int before = FE_GetReturnScreen();
    // Fresh results are taken only after a game or after a simulated derby started from screen 41;
    // otherwise the standings already held are shown. This must come before the format is read
    // below.
    if (before == 0 || (FEDERBY_state.allComputer && before == 41))
        FEDERBY_TakeFromGame(&s, ROSTER_derbyRecord, 1, 0);
    const bool regular = s.format == 1;
    // Replaces the title chosen on opening, since the format is known only after the record has
    // been taken.
    FE_SelectFrameByName("SHAPELIST1", regular ? 2 : 3);
    if (regular) FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    R = {};
    showResults();
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_SBUP || code == FE_NAV_SBDOWN) {
            const int to = R.highlight + (code == FE_NAV_SBUP ? -1 : 1);
            // The highlight stops at both ends and does not wrap: up from row 0 gives -1, which
            // only plays the cancel sound.
            if (to < 0 || to >= R.count) {
                FE_PlaySound(FE_SND_CANCEL);
            } else {
                R.highlight = to;
                showResultHighlight();
                FE_PlaySound(FE_SND_STEP);
            }
        } else if (code == FE_NAV_FORWARD && regular) {
            FE_PlaySound(FE_SND_CANCEL);
            const int answer = FE_ModalDialog("PLAYAGAIN", "PLAYYES", "PLAYNO", nullptr);
            // Answer 1 sets the same record up again and answer 2 moves on. With any other answer
            // the loop continues and the results stay on screen.
            if (answer == 1) {
                ROSTER_SetupDerbyMatch(&s, 0);
                GAME_state[GAME_DEMO] = 0;
                FEDERBY_state.allComputer = uint8_t(FEDERBY_AllComputer(s));
                // The two kinds of replay resume the flow at different positions, 3 after a
                // simulation and 8 when somebody plays; the step that follows starts from there.
                if (FEDERBY_state.allComputer) {
                    FEDERBY_SimulateCpuBatters();
                    FE_screenLoop.flowPos = 3;
                } else {
                    FE_screenLoop.flowPos = 8;
                }
                FE_NextScreenInFlow();
                break;
            }
            if (answer == 2) {
                FE_NextScreenInFlow();
                break;
            }
        } else if (code == FE_NAV_FORWARD) {
            FE_NextScreenInFlow();
            break;
        } else if (code == FE_NAV_BACK && !regular) {
            FE_screenLoop.flowPos = 8;
            FE_PrevScreenInFlow();
            break;
        } else if (FE_CheckFlowTable(setupFlow)) {
            break;
        }
        for (int r = 0; r < R.count; r++)
            if (FE_hover && FE_hover == FEDERBY_Numbered(FE_root, "ROW%d", r + 1) && R.highlight != r) {
                R.highlight = r;
                showResultHighlight();
                FE_PlaySound(FE_SND_STEP);
            }
        FE_Frame();
    }
    close();
    return 0;
}

// ---------------------------------------------------------------- top ten (screen 46)

int FEDERBY_TopTenScreen(int) {
    // The tournament's title only after a tournament: before any derby the game's record is
    // empty, and its format byte of 0 says nothing.
    const DERBY_Record &g = ROSTER_derbyRecord;
    const bool tournament = g.format == 0 && g.count > 0;
    if (!open("zhrdtp10", "HRDtop10.fel", tournament ? 3 : 2)) return 0;
    FEDERBY_HideUnbuilt(setupFlow);
    for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
        LEAGUE_DerbyRank r;
        LEAGUE_GetDerbyTopTenEntry(i, &r);
        // Team 255 marks an empty place, whose nodes are all hidden, its number included.
        const bool held = r.team != 255;
        for (const char *p : {"PLAYERTEXT%d", "TEAMTEXT%d", "HRTEXT%d", "LNGTEXT%d", "AVGTEXT%d",
                              "CONSTEXT%d", "NUM%d"})
            FEDERBY_ShowIf(FEDERBY_Numbered(FE_root, p, i + 1), held);
        if (!held) continue;
        FEDERBY_SetName(FEDERBY_Numbered(FE_root, "PLAYERTEXT%d", i + 1), r.team, r.slot, 0);
        FELAYOUTSTRUCT *team = FEDERBY_Numbered(FE_root, "TEAMTEXT%d", i + 1);
        // Teams beyond the nickname table get an empty text, so the table is never read past its
        // end.
        FEDERBY_SetNodeText(team, r.team < FERES_NICKNAMES ? FERES_teamNicknames[r.team] : "");
        // The stored figures are placed by position, so their order must follow the members of
        // FEDERBY_Line; the shared average function can then be used on them.
        const FEDERBY_Line line{r.first, r.second, r.third, r.fourth};
        setNumber(FEDERBY_Numbered(FE_root, "NUM%d", i + 1), i + 1);
        setNumber(FEDERBY_Numbered(FE_root, "HRTEXT%d", i + 1), line.homeRuns);
        setNumber(FEDERBY_Numbered(FE_root, "LNGTEXT%d", i + 1), line.longest);
        setNumber(FEDERBY_Numbered(FE_root, "AVGTEXT%d", i + 1), FEDERBY_Average(line));
        setNumber(FEDERBY_Numbered(FE_root, "CONSTEXT%d", i + 1), line.streak);
    }
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            // Flow list 19 ends here: both modes are cleared and flow 1 starts from its beginning
            // at screen 2. Other lists simply step on.
            if (FE_screenLoop.flowList == 19) {
                FE_settings.byte(FE_LEAGUEMODE) = 0;
                FE_settings.byte(FE_GAMEMODE) = 0;
                FE_SetFlow(1, 0);
                FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
                FE_GotoScreen(2);
            } else {
                FE_NextScreenInFlow();
            }
            break;
        }
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(setupFlow)) break;
        FE_Frame();
    }
    close();
    // Reached by every way out of the loop, back and SETUP included, and only after the screen has
    // been closed.
    FEDERBY_WriteTopTen();
    return 0;
}
