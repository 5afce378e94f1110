// The exhibition team pick.
#include "fexteam.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "save.h"

#include <cstdio>

int32_t FEEXHIB_teamRanks[FEEXHIB_RANKROWS][FERES_CATEGORIES];
int32_t FEEXHIB_lastCategory = -1;
int32_t FEEXHIB_logosChanged = 0;
int32_t FEEXHIB_awayTeam = 0, FEEXHIB_homeTeam = 0, FEEXHIB_category = FERES_ALPHABETICAL;

const char *const FEEXHIB_categoryNames[FERES_CATEGORIES] = {
    "PITCHING", "BATTING", "POWER", "FIELDING", "RUNNING", "OVERALL", "ALPHABETICAL"};

namespace {

constexpr int TEAMCOUNT = 32;

int placeOf(int team, int category) {
    return team >= 0 && team < FEEXHIB_RANKROWS ? FEEXHIB_teamRanks[team][category] : -1;
}

void setText(const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

void showLeague(const char *name, int team) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (!n) return;
    if (team == 30 || team == 31) {
        if (n->value >= 0) {
            FE_HideNode(n);
            FE_AddDirtyRect(n->x, n->y, n->w, n->h);
        }
        return;
    }
    FE_SetShapeListFrame(n, team >= 14 ? 1 : 0);
}

// A team bar moved: the first team whose place is the bar's new position.
void teamChanged(FELAYOUTSTRUCT *bar, int32_t &team, const char *text, const char *logo,
                 const char *name) {
    const int p = bar->value;
    if (p == placeOf(team, FEEXHIB_category)) return;
    setText(text, FEEXHIB_PlaceText(p));
    for (int t = 0; t < TEAMCOUNT; t++)
        if (placeOf(t, FEEXHIB_category) == p) {
            team = t;
            break;
        }
    FE_SelectFrameByName(logo, team);
    FE_SelectFrameByName(name, team);
    FEEXHIB_logosChanged = 1;
}

void showPlaces() {
    FE_SetScrollBar("HORZSB1", TEAMCOUNT, placeOf(FEEXHIB_awayTeam, FEEXHIB_category));
    FE_SetScrollBar("HORZSB2", TEAMCOUNT, placeOf(FEEXHIB_homeTeam, FEEXHIB_category));
    FE_SetScrollBar("HORZSB3", FERES_CATEGORIES, FEEXHIB_category);
    FE_SetScrollBar("HORZSB4", FERES_CATEGORIES, FEEXHIB_category);
    setText("SBTEXT1", FEEXHIB_PlaceText(placeOf(FEEXHIB_awayTeam, FEEXHIB_category)));
    setText("SBTEXT2", FEEXHIB_PlaceText(placeOf(FEEXHIB_homeTeam, FEEXHIB_category)));
    setText("SBTEXT3", FEEXHIB_categoryNames[FEEXHIB_category]);
    setText("SBTEXT4", FEEXHIB_categoryNames[FEEXHIB_category]);
}

const FE_FlowEntry flowTable[] = {{"STATS", 50}, {"MANAGER", 58}, {"SETUP", 2}, {nullptr, 0}};

} // namespace

const char *FEEXHIB_PlaceText(int place) {
    static char text[32];
    if (place < 0 || place >= 40) return "N/A";
    const int n = place + 1;
    const char *suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    std::snprintf(text, sizeof text, "RANK %d%s", n, suffix);
    return text;
}

void FEEXHIB_OnAwayTeamChanged(FELAYOUTSTRUCT *bar) {
    teamChanged(bar, FEEXHIB_awayTeam, "SBTEXT1", "LOGOSETLEFT", "TEAMNAMELEFT");
}

void FEEXHIB_OnHomeTeamChanged(FELAYOUTSTRUCT *bar) {
    teamChanged(bar, FEEXHIB_homeTeam, "SBTEXT2", "LOGOSETRIGHT", "TEAMNAMERIGHT");
}

void FEEXHIB_OnCategoryChanged(FELAYOUTSTRUCT *bar) {
    const int c = bar->value;
    if (c == FEEXHIB_category || c < 0 || c >= FERES_CATEGORIES) return;
    FEEXHIB_category = c;
    showPlaces();
}

int FEEXHIB_TeamPickScreen(int) {
    if (!FE_OpenScreen("zexhib", "exhteam.fel")) return 0;
    SAVE_FreeSuspendedGame();
    for (auto &row : FEEXHIB_teamRanks)
        for (int32_t &p : row) p = -1;
    FERES_ComputeTeamRankings(FEEXHIB_teamRanks);
    FEEXHIB_awayTeam = FERES_GetSetupTeam(1);
    FEEXHIB_homeTeam = FERES_GetSetupTeam(0);
    if (FEEXHIB_awayTeam >= TEAMCOUNT) FEEXHIB_awayTeam = 0;
    if (FEEXHIB_homeTeam >= TEAMCOUNT) FEEXHIB_homeTeam = 0;
    FEEXHIB_category = FEEXHIB_lastCategory < 0 ? FERES_ALPHABETICAL : FEEXHIB_lastCategory;

    const struct {
        const char *name;
        FE_NodeHook hook;
    } hooks[] = {{"HORZSB1", FEEXHIB_OnAwayTeamChanged},
                 {"HORZSB2", FEEXHIB_OnHomeTeamChanged},
                 {"HORZSB3", FEEXHIB_OnCategoryChanged},
                 {"HORZSB4", FEEXHIB_OnCategoryChanged}};
    for (const auto &h : hooks)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, h.name)) n->onChange = h.hook;
    FE_SelectFrameByName("LOGOSETLEFT", FEEXHIB_awayTeam);
    FE_SelectFrameByName("TEAMNAMELEFT", FEEXHIB_awayTeam);
    FE_SelectFrameByName("LOGOSETRIGHT", FEEXHIB_homeTeam);
    FE_SelectFrameByName("TEAMNAMERIGHT", FEEXHIB_homeTeam);
    showPlaces();
    FE_MarkAllDirty();
    showLeague("LEAGUELEFT", FEEXHIB_awayTeam);
    showLeague("LEAGUERIGHT", FEEXHIB_homeTeam);
    FE_HideNodeByName(FE_root, "HELP");
    // Screens not built yet are not offered.
    for (const FE_FlowEntry *row = flowTable; row->name; row++)
        if (!FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FEEXHIB_lastCategory = FEEXHIB_category;
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            FEEXHIB_lastCategory = -1;
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(flowTable)) {
            FEEXHIB_lastCategory = FEEXHIB_category;
            break;
        }
        if (FEEXHIB_logosChanged) {
            showLeague("LEAGUELEFT", FEEXHIB_awayTeam);
            showLeague("LEAGUERIGHT", FEEXHIB_homeTeam);
            FEEXHIB_logosChanged = 0;
        }
        FE_Frame();
    }

    FE_selTeam = FEEXHIB_awayTeam;
    FE_selOther = FEEXHIB_homeTeam;
    FE_selFrom = 0;
    FERES_SetSetupTeam(1, FEEXHIB_awayTeam);
    FERES_SetSetupTeam(0, FEEXHIB_homeTeam);
    if (FE_settings.byte(FE_GAMEMODE) != 4)
        FE_StartGame(FEEXHIB_homeTeam, FEEXHIB_awayTeam, -1, -1, 9, 4, 15);
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
