// The day hub (screen 37) of the season and of a series, the day view of a calendar day
// (screen 38) and the simulated-games screens that play a day's computer games with a line
// score.
#include "feseason.h"
#include "feseries.h"

#include "controller.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "fmt.h"
#include "gameblock.h"
#include "gamereset.h"
#include "gamestate.h"
#include "leaguerecord.h"
#include "league.h"
#include "linescore.h"
#include "main.h"
#include "playerdb.h"
#include "playoff.h"
#include "save.h"
#include "sim.h"
#include "timer.h"
#include "userrec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- Dates ----
const char *const FESEASON_monthNames[11] = {"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November"};

namespace {
// A year of 365 days; February has no leap day.
constexpr int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The low nine bits of the record's date give the day of the year, counted from 0, on which season
// day 0 falls. Without a record the season counts from January 1.
int firstDay() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r ? int(r->date & 0x1FF) : 0;
}
} // namespace

// The numbers 11, 12 and 13 match none of the tests and so get "th" as they should.
const char *FESEASON_Ordinal(int d) {
    if (d == 1 || d == 21 || d == 31) return "st";
    if (d == 2 || d == 22) return "nd";
    if (d == 3 || d == 23) return "rd";
    return "th";
}

// Converts a season day to a month from 0 and a day of the month from 1. If the season starts on
// year day 90, April 1, season day 35 is year day 125; taking off 31, 28, 31 and 30 leaves 5, so
// the result is month 4, day 6: May 6.
void FESEASON_DateOf(int seasonDay, int *month, int *dayOfMonth) {
    // The second modulo brings a negative sum back into 0 to 364, since % keeps the sign in C++.
    int rest = ((firstDay() + seasonDay) % 365 + 365) % 365;
    int m = 0;
    while (m < 11 && rest >= monthLengths[m]) rest -= monthLengths[m++];
    *month = m;
    *dayOfMonth = rest + 1;
}

// The reverse of FESEASON_DateOf. A day the month does not have is cut to its last one, so June 31
// becomes June 30, and a date before the season gives day 0. The end of the season is not checked,
// so callers limit the result with lastDay.
int FESEASON_DayOfDate(int month, int dayOfMonth) {
    month = std::clamp(month, 0, 11);
    dayOfMonth = std::clamp(dayOfMonth, 1, monthLengths[month]);
    int yearDay = dayOfMonth - 1;
    for (int m = 0; m < month; m++) yearDay += monthLengths[m];
    return std::max(0, yearDay - firstDay());
}

// ---- The day view ----
namespace {

bool dayHasGames(const SEASON_Record *r, int day) {
    if (!r || !FESEASON_InSchedule(r, day)) return false;
    for (const SEASON_Game &g : r->schedule[day])
        if (!SEASON_GameEmpty(g)) return true;
    return false;
}

// The last day that can be shown: the season's length is capped at the size of the schedule, and
// an empty season gives 0.
int lastDay() { return std::max(0, std::min(SEASON_GetDayCount(), SEASON_MAXDAYS) - 1); }

// Teams 30 and 31 are the all-star sides, so a game with either of them counts even without the
// flag.
bool isAllStar(const SEASON_Game &g) {
    const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
    return (g.word0 & SEASON_G_ALLSTAR) || h == 30 || h == 31 || v == 30 || v == 31;
}

// A team's wins and losses up to and including a past day, counted from the schedule.
void countRecord(const SEASON_Record *r, int team, int day, int32_t *wins, int32_t *losses) {
    *wins = *losses = 0;
    for (int d = 0; d <= day && d < SEASON_MAXDAYS; d++)
        for (const SEASON_Game &g : r->schedule[d]) {
            // Unplayed games have no result and would otherwise be counted by their stored runs.
            if (SEASON_GameEmpty(g) || !(g.word0 & SEASON_G_PLAYED)) continue;
            const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
            if (h != team && v != team) continue;
            // The team won if it is the home side and home won, or if it is the visitor and home
            // did not. Both cases make the two sides of the comparison equal.
            const bool homeWon = SEASON_GameHomeRuns(g) > SEASON_GameVisitorRuns(g);
            ((h == team) == homeWon ? *wins : *losses) += 1;
        }
}

// The probable starter: the rotation entry as many turns on as the team has unplayed games
// from the current day to the day before; none for an empty rotation.
int probableStarter(const SEASON_Record *r, int team, int day) {
    if (team < 0 || team > 31) return -1;
    // The rotation is validated before it is read. This can change the league, which is why the
    // hub checks the player file before building a day.
    LEAGUE_ValidateRotation(team);
    int32_t ids[4] = {-1, -1, -1, -1}, size = 0;
    LEAGUE_GetRotation(team, ids, &size);
    // ids has room for four entries, so a larger size must not reach the modulo and index below.
    if (size <= 0 || size > 4) return -1;
    int turns = 0;
    for (int d = r->today; d < day && d < SEASON_MAXDAYS; d++)
        for (const SEASON_Game &g : r->schedule[d]) {
            if (SEASON_GameEmpty(g) || (g.word0 & SEASON_G_PLAYED)) continue;
            if (SEASON_GameHome(g) == team || SEASON_GameVisitors(g) == team) turns++;
        }
    // With a rotation of four and five unplayed games before the day, 5 % 4 picks entry 1. For
    // today and earlier days the first entry is taken.
    return ids[day > r->today ? turns % size : 0];
}

// The game mode byte decides this. FEPLAYOFF_SimGamesScreen sets it to 2 itself, and the hub sets
// it back to 0 when the playoffs end without an awards screen.
bool inPlayoffs() { return FE_settings.byte(FE_GAMEMODE) == 2; }

// A team's first rotation entry, or -1 for an empty rotation.
int firstStarter(int team) {
    LEAGUE_ValidateRotation(team);
    int32_t ids[4] = {-1, -1, -1, -1}, size = 0;
    LEAGUE_GetRotation(team, ids, &size);
    return size > 0 && size <= 4 ? ids[0] : -1;
}

// The playoff day: one box per series of the round with a game of the current game number,
// the host as the first team, each team's series wins against the other's.
void playoffDayView(FESEASON_DayView *view) {
    PLAYOFF_Record *p = PLAYOFF_GetRecord();
    if (!p) return;
    // The format is selected before PLAYOFF_format is used as an index into the tables below.
    PLAYOFF_SelectSeriesFormat(p);
    // The round reaches 3 when the playoffs are over, but the tables have three rounds, so it is
    // held at 2.
    const int round = std::min(PLAYOFF_Round(p), 2), g = PLAYOFF_CurrentGameNumber(p);
    const int games = PLAYOFF_gamesPerSeries[PLAYOFF_format][round];
    view->day = 200 + g;
    for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++) {
        // A round's slots lie series by series, with room for the full number of games in each.
        // With five games a series, game index 3 of series 2 is 2 * 5 + 3 = 13 slots after the
        // round's first.
        const int slot = PLAYOFF_firstSlot[PLAYOFF_format][round] + series * games + g;
        const PLAYOFF_Slot &s = p->slots[slot];
        const int a = PLAYOFF_TeamA(s), b = PLAYOFF_TeamB(s);
        // A negative first team marks a slot that has no game, which is normal and passed over
        // silently. Other numbers out of range are reported.
        if (a < 0) continue;
        if (a >= PLAYOFF_TEAMS || b < 0 || b >= PLAYOFF_TEAMS) {
            std::fprintf(stderr, "[FE] playoff slot %d holds teams %d and %d: not shown\n", slot,
                         a, b);
            continue;
        }
        int winsA, winsB;
        PLAYOFF_SeriesWins(p, round, series, &winsA, &winsB);
        // The home side can be either team of the slot, so teams, runs and wins are all swapped by
        // this one flag. That keeps first as the host throughout, which the boxes rely on.
        const bool homeB = PLAYOFF_IsHomeB(round, slot) != 0;
        // Boxes are filled without gaps, so a box number is not a slot number. box.slot keeps the
        // way back to the record.
        FESEASON_Box &box = view->boxes[view->gameCount++];
        box.first = homeB ? b : a;
        box.second = homeB ? a : b;
        box.firstRuns = homeB ? PLAYOFF_RunsB(s) : PLAYOFF_RunsA(s);
        box.secondRuns = homeB ? PLAYOFF_RunsA(s) : PLAYOFF_RunsB(s);
        box.computer = (s.word0 & PLAYOFF_S_SIMULATE) ? 1 : 0;
        box.played = PLAYOFF_Played(s) ? 1 : 0;
        box.firstWins = box.secondLosses = homeB ? winsB : winsA;
        box.secondWins = box.firstLosses = homeB ? winsA : winsB;
        box.slot = slot;
        if (box.played) {
            // The second word packs the two pitchers in ten bits each, the winner in the low ones
            // and the loser above. They are then sorted by side, so pitchers[0] belongs to the
            // host.
            const int winner = int(s.word1 & 0x3FF), loser = int((s.word1 >> 10) & 0x3FF);
            const bool homeWon = box.firstRuns > box.secondRuns;
            box.pitchers[0] = homeWon ? winner : loser;
            box.pitchers[1] = homeWon ? loser : winner;
        } else {
            box.pitchers[0] = firstStarter(box.first);
            box.pitchers[1] = firstStarter(box.second);
        }
    }
}

} // namespace

// Fills a view from nothing, with firstShown back at 0, so a caller that wants to keep its scroll
// position must save it. In the playoffs the day argument gives way to the current game of the
// round.
void FESEASON_BuildDayView(int day, FESEASON_DayView *view) {
    *view = {};
    view->day = day;
    if (inPlayoffs()) {
        playoffDayView(view);
        return;
    }
    int month, dom;
    FESEASON_DateOf(day, &month, &dom);
    view->month = month;
    // Stored from 0, unlike the value FESEASON_DateOf returns; the drawing code and the month
    // buttons add the 1 again.
    view->dayOfMonth = dom - 1;
    const SEASON_Record *r = SEASON_GetRecord();
    // A day outside the schedule leaves a view with its date and no games.
    if (!r || !FESEASON_InSchedule(r, day)) return;
    for (int s = 0; s < SEASON_SLOTS; s++) {
        const SEASON_Game &g = r->schedule[day][s];
        if (SEASON_GameEmpty(g)) continue;
        FESEASON_Box &b = view->boxes[view->gameCount++];
        b.first = SEASON_GameHome(g);
        b.second = SEASON_GameVisitors(g);
        b.firstRuns = SEASON_GameHomeRuns(g);
        b.secondRuns = SEASON_GameVisitorRuns(g);
        b.computer = (g.word0 & SEASON_G_COMPUTER) ? 1 : 0;
        b.played = (g.word0 & SEASON_G_PLAYED) ? 1 : 0;
        b.slot = s;
        b.allStar = isAllStar(g) ? 1 : 0;
        const int teams[2] = {b.first, b.second};
        // Pointers to the box's win and loss fields by side, so one loop can fill both teams.
        int32_t *records[2][2] = {{&b.firstWins, &b.firstLosses}, {&b.secondWins, &b.secondLosses}};
        for (int i = 0; i < 2; i++) {
            // From today on the current standings are right. For a past day they would include
            // later games, so the record is counted again up to that day.
            if (day >= r->today) {
                SEASON_Standing st{};
                SEASON_GetStanding(teams[i], &st);
                *records[i][0] = st.wins;
                *records[i][1] = st.losses;
            } else {
                countRecord(r, teams[i], day, records[i][0], records[i][1]);
            }
        }
        if (b.played) {
            const int winner = int(g.word1 & 0x3FF), loser = int((g.word1 >> 10) & 0x3FF);
            const bool homeWon = b.firstRuns > b.secondRuns;
            b.pitchers[0] = homeWon ? winner : loser;
            b.pitchers[1] = homeWon ? loser : winner;
            // All ten bits set means no pitcher. It is turned into -1, for which
            // FESEASON_PitcherName gives an empty text.
            for (int32_t &p : b.pitchers)
                if (p == 0x3FF) p = -1;
        } else {
            for (int i = 0; i < 2; i++) b.pitchers[i] = probableStarter(r, teams[i], day);
        }
        // The all-star game is the day's one game.
        if (s == 0 && b.allStar) break;
    }
}

// Moves from the given day in steps of +1 or -1 until a day has a game. If days 9 and 8 are empty,
// a search back from 9 ends on 7. At either end of the season it stops, so the day returned there
// may be empty.
int FESEASON_SkipEmptyDays(int day, int step) {
    const SEASON_Record *r = SEASON_GetRecord();
    const int last = lastDay();
    day = std::clamp(day, 0, last);
    while (!dayHasGames(r, day) && (step > 0 ? day < last : day > 0)) day += step;
    return day;
}

// ---- Drawing the hub ----
namespace {

// Same copying as in any node text here: the string goes into the node's own buffer, so local
// arrays can be passed. A name the layout does not have is ignored.
void setText(FELAYOUTSTRUCT *root, const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

// A name cut to the node's width in the node's font.
void setFitted(FELAYOUTSTRUCT *root, const char *name, const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(root, name);
    if (!n) return;
    char fitted[FE_TEXTSIZE];
    std::snprintf(fitted, sizeof fitted, "%s", text);
    // The selected font is shared by the whole front end, and the width depends on it. The node's
    // font is set for measuring and the former one put back.
    const int font = FE_CurrentFont();
    FE_SelectFont(n->font);
    // Characters are dropped from the end until the rest fits; if not even one fits, the text
    // becomes empty.
    for (size_t len = std::strlen(fitted); len > 0 && FE_TextWidth(fitted, int(len)) > n->w; len--)
        fitted[len - 1] = 0;
    FE_SelectFont(font);
    setText(root, name, fitted);
}

void showIf(FELAYOUTSTRUCT *root, const char *name, bool on) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(root, name)) on ? FE_ShowNode(n) : FE_HideNode(n);
}

void setShape(FELAYOUTSTRUCT *root, const char *node, const char *picture) {
    FELAYOUTSTRUCT *n = FE_FindNode(root, node);
    if (!n) return;
    if (const void *pic = FE_BankPictureNamed(n->bank, picture)) {
        n->shape = pic;
        // Five bytes are a four-character name and its terminator, so picture names must have
        // exactly four characters.
        std::memcpy(n->shapeName, picture, 5);
        n->redrawMark = 1;
    }
}

} // namespace

// Writes the name of a pitcher, or an empty text for a negative id. size must be at least 1, as
// the terminator is written before anything is checked.
void FESEASON_PitcherName(int team, int id, char *text, int size) {
    text[0] = 0;
    if (id < 0) return;
    int t = -1, slot = -1;
    // All-star sides have their own rosters, so ids of teams 30 and 31 are looked up there.
    if (team == 30 || team == 31)
        LEAGUE_FindAllStarPlayer(id, &t, &slot);
    else
        LEAGUE_FindPlayer(id, &t, &slot);
    char name[64] = {};
    // If the search left no roster place, the name is taken by the id alone.
    if (t >= 0 && slot >= 0)
        LEAGUE_GetSlotPlayerName(t, slot, name);
    else
        LEAGUE_GetPlayerName(id, name);
    std::snprintf(text, size_t(size), "%s", name);
}

namespace {

// State of the day screens, shared by the hub and the read-only day view. view is the day now
// drawn, and the button hooks work from it, so it has to be rebuilt whenever the record changes.
struct Hub {
    FESEASON_DayView view;
    int skipped = 0; // days stepped over on entry
    // Set by screen 38 and tested by the date, month and icon hooks, which then do nothing.
    // Scrolling still works.
    bool readOnly = false;
    bool series = false; // the current day of a series
};
Hub hub;

// A series day is counted from April 1.
void fillSeriesDate() {
    char text[16];
    setText(FE_root, "MONTH", FESEASON_monthNames[3]);
    const int d = hub.view.dayOfMonth + 1;
    std::snprintf(text, sizeof text, "%d%s", d, FESEASON_Ordinal(std::min(d, 31)));
    setText(FE_root, "DATE", text);
    setText(FE_root, "YEAR", "1998");
    showIf(FE_root, "SEASONDATEGROUP", false);
    showIf(FE_root, "PLAYDATE", false);
    showIf(FE_root, "DATEBAR", true);
}

const char *const roundNames[3] = {"Division Series", "Championship Series", "World Series"};

// One layout serves all three modes: a series shows DATEBAR, the playoffs PLAYDATE and the season
// SEASONDATEGROUP. The groups a mode does not use are hidden.
void fillDate() {
    if (hub.series) {
        fillSeriesDate();
        return;
    }
    char text[16];
    if (inPlayoffs()) {
        const PLAYOFF_Record *p = PLAYOFF_GetRecord();
        // The round is held at 2, as there are three names and a finished playoff tree is at round
        // 3.
        setText(FE_root, "PLYTEXT", roundNames[p ? std::min(PLAYOFF_Round(p), 2) : 0]);
        showIf(FE_root, "PLAYDATE", true);
        showIf(FE_root, "PLYTEXT", true);
        showIf(FE_root, "SEASONDATEGROUP", false);
        showIf(FE_root, "DATEBAR", false);
        return;
    }
    // The name table ends with November, so the index is held at 10.
    setText(FE_root, "SEAMONTH", FESEASON_monthNames[std::min(hub.view.month, 10)]);
    const int d = hub.view.dayOfMonth + 1;
    std::snprintf(text, sizeof text, "%d%s", d, FESEASON_Ordinal(d));
    setText(FE_root, "SEADATE", text);
    setText(FE_root, "SEAYEAR", "1998");
    showIf(FE_root, "SEASONDATEGROUP", true);
    showIf(FE_root, "PLAYDATE", false);
    showIf(FE_root, "PLYTEXT", false);
    showIf(FE_root, "DATEBAR", false);
}

// Draws one of the two boxes on screen: box 0 shows the game at firstShown and box 1 the one after
// it. A box past the last game is hidden.
void fillBox(int which) {
    char name[24];
    std::snprintf(name, sizeof name, "DAYGROUP%d", which + 1);
    FELAYOUTSTRUCT *group = FE_FindNode(FE_root, name);
    if (!group) return;
    const int index = hub.view.firstShown + which;
    if (index >= hub.view.gameCount) {
        FE_HideNode(group);
        FE_MarkAllDirty();
        return;
    }
    FE_ShowNode(group);
    // Both groups have children of the same names, so the searches below start inside this group.
    FELAYOUTSTRUCT *in = group->child;
    const FESEASON_Box &b = hub.view.boxes[index];
    // Team numbers serve directly as frame numbers in the logo and name lists.
    if (FELAYOUTSTRUCT *n = FE_FindNode(in, "HOMETEAMLOGO")) FE_SetShapeListFrame(n, b.first);
    if (FELAYOUTSTRUCT *n = FE_FindNode(in, "HOMETEAMNAME")) FE_SetShapeListFrame(n, b.first);
    if (FELAYOUTSTRUCT *n = FE_FindNode(in, "AWAYTEAMLOGO")) FE_SetShapeListFrame(n, b.second);
    if (FELAYOUTSTRUCT *n = FE_FindNode(in, "AWAYTEAMNAME")) FE_SetShapeListFrame(n, b.second);
    char text[64];
    // An all-star side has no season record, so the line is filled but not shown.
    const bool records = !b.allStar;
    showIf(in, "PLAYEDGROUP", b.played);
    for (const char *n : {"WINLOSETITLEAWY", "WINLOSEPITCHAWY", "WINLOSETITLEHOM", "WINLOSEPITCHHOM"})
        showIf(in, n, b.played);
    showIf(in, "UPCOMINGGROUP", !b.played);
    // The playoffs show the series score over the season's records.
    showIf(in, "PLAYOFFSGROUP", !b.played && inPlayoffs());
    showIf(in, "TOURNAMENTGROUP", false);
    const int32_t wins[2] = {b.firstWins, b.secondWins}, losses[2] = {b.firstLosses, b.secondLosses};
    const char *side[2] = {"HOM", "AWY"};
    const char *sideLong[2] = {"HOME", "AWAY"};
    const int teams[2] = {b.first, b.second};
    if (b.played) {
        const int runs[2] = {b.firstRuns, b.secondRuns};
        const bool homeWon = b.firstRuns > b.secondRuns;
        for (int i = 0; i < 2; i++) {
            std::snprintf(name, sizeof name, "SCORE%s", sideLong[i]);
            FMT_Int(text, runs[i]);
            setText(in, name, text);
            std::snprintf(name, sizeof name, "PLAYORTEXT%s", sideLong[i]);
            std::snprintf(text, sizeof text, "%d - %d", wins[i], losses[i]);
            setText(in, name, text);
            showIf(in, name, records);
            std::snprintf(name, sizeof name, "WINLOSETITLE%s", side[i]);
            // The host, i = 0, has the winning pitcher if home won, and the visitors if not; this
            // matches how pitchers was sorted when the view was built.
            setText(in, name, (i == 0) == homeWon ? "Winning Pitcher" : "Losing Pitcher");
            std::snprintf(name, sizeof name, "WINLOSEPITCH%s", side[i]);
            FESEASON_PitcherName(teams[i], b.pitchers[i], text, sizeof text);
            setFitted(in, name, text);
        }
    } else {
        for (int i = 0; i < 2; i++) {
            std::snprintf(name, sizeof name, "ORTEXT%s", sideLong[i]);
            std::snprintf(text, sizeof text, "%d - %d", wins[i], losses[i]);
            setText(in, name, text);
            // In the playoffs the wins and losses in the box are those of the series, so they are
            // shown by the SRTEXT nodes instead of the season's ORTEXT ones.
            showIf(in, name, records && !inPlayoffs());
            std::snprintf(name, sizeof name, "SRTEXT%s", sideLong[i]);
            setText(in, name, text);
            std::snprintf(name, sizeof name, "SPTEXT%s", sideLong[i]);
            FESEASON_PitcherName(teams[i], b.pitchers[i], text, sizeof text);
            setFitted(in, name, text);
        }
        setShape(in, "USERCPUICON", b.computer ? "cpu " : "user");
    }
    FE_MarkAllDirty();
}

void fillBoxes() {
    // Two boxes fit on the screen, so a scroll bar is needed from three games on.
    if (hub.view.gameCount < 3) {
        showIf(FE_root, "VERTSB1", false);
    } else {
        showIf(FE_root, "VERTSB1", true);
        FE_SetScrollBar("VERTSB1", hub.view.gameCount - 1, hub.view.firstShown);
    }
    fillBox(0);
    fillBox(1);
}

// The three headings stand for today, a later day and an earlier one. A series compares its day
// with itself, so it gets the first, as do the playoffs.
void headings() {
    if (inPlayoffs()) {
        showIf(FE_root, "HEAD1", true);
        showIf(FE_root, "HEAD2", false);
        showIf(FE_root, "HEAD3", false);
        return;
    }
    const int today = hub.series ? hub.view.day : SEASON_GetToday();
    showIf(FE_root, "HEAD1", hub.view.day == today);
    showIf(FE_root, "HEAD2", hub.view.day > today);
    showIf(FE_root, "HEAD3", hub.view.day < today);
}

// Builds the view and then draws date, boxes and headings from it. For a series the day argument
// is not used, since the bracket decides the day.
void showDay(int day) {
    if (hub.series)
        FESERIES_BuildDayView(&hub.view);
    else
        FESEASON_BuildDayView(day, &hub.view);
    // The day shown is passed on to other screens in FE_selTeam.
    FE_selTeam = hub.view.day;
    fillDate();
    fillBoxes();
    headings();
}

void onScroll(FELAYOUTSTRUCT *bar) {
    FE_PlaySound(1005);
    // The value becomes an index into the boxes, so it is limited to the games there are; with no
    // games it is 0.
    const int v = std::clamp<int>(bar->value, 0, std::max(0, hub.view.gameCount - 1));
    hub.view.firstShown = v;
    hub.view.lastScroll = v;
    fillBox(0);
    fillBox(1);
}

// A date button: cue 1006 and the new day.
void dateChange(int day) {
    FE_PlaySound(FE_SND_SPIN);
    showDay(day);
}

void onDateLeft(FELAYOUTSTRUCT *) {
    if (hub.readOnly || hub.view.day <= 0) return;
    // The search starts one day earlier and keeps going the same way, so the button passes over
    // days off. From day 10 with day 9 empty it lands on 8.
    dateChange(FESEASON_SkipEmptyDays(hub.view.day - 1, -1));
}
void onDateRight(FELAYOUTSTRUCT *) {
    if (hub.readOnly || hub.view.day >= lastDay()) return;
    dateChange(FESEASON_SkipEmptyDays(hub.view.day + 1, +1));
}
void onMonthLeft(FELAYOUTSTRUCT *) {
    if (hub.readOnly || hub.view.month <= 0 || hub.view.day <= 0) return;
    // The month before is reached with the same day of the month, cut by FESEASON_DayOfDate if
    // needed: from May 31 it goes to April 30. A date before the season becomes day 0.
    const int day = FESEASON_DayOfDate(hub.view.month - 1, hub.view.dayOfMonth + 1);
    dateChange(FESEASON_SkipEmptyDays(std::min(day, lastDay()), -1));
}
void onMonthRight(FELAYOUTSTRUCT *) {
    if (hub.readOnly || hub.view.month >= 11 || hub.view.day >= lastDay()) return;
    const int day = FESEASON_DayOfDate(hub.view.month + 1, hub.view.dayOfMonth + 1);
    // The target may lie past the season, so it is limited to the last day before empty days are
    // skipped.
    dateChange(FESEASON_SkipEmptyDays(std::min(day, lastDay()), +1));
}

// The icon box of a box: the game goes between the user and the computer.
void toggleBox(int which) {
    if (hub.readOnly) return;
    const int index = hub.view.firstShown + which;
    if (index >= hub.view.gameCount) return;
    const FESEASON_Box &b = hub.view.boxes[index];
    // A result that is already recorded cannot change hands.
    if (b.played) return;
    FE_PlaySound(FE_SND_ACCEPT);
    // While the user's record is being kept, the change has to be confirmed first, because it ends
    // that record below. Any answer but 1 leaves the game as it was.
    if (FE_userRecordMode != 0) {
        if (FE_ModalDialog("OVUSERCPU", "USERCPUYES", "USERCPUNO", nullptr) != 1) return;
    }
    // A suspended game with the same two clubs may be the very game about to be given to the
    // computer. The user must agree to drop it, or nothing is changed.
    const bool today = hub.series || inPlayoffs() || hub.view.day == SEASON_GetToday();
    if (today && !b.computer && SAVE_GetSuspendedGame() &&
        FERES_GetSetupTeam(0) == b.first && FERES_GetSetupTeam(1) == b.second &&
        !FE_AskClearSuspendedGame())
        return;
    if (!hub.series) USERREC_ClearMode();
    // b refers into the view, and the view is overwritten further down, so what is needed
    // afterwards is copied now.
    const int first = hub.view.firstShown, slot = b.slot;
    const bool computer = !b.computer; // the box is rebuilt below
    const int written = FESEASON_SetBoxComputer(&hub.view, index, computer ? 1 : 0, hub.series);
    if (hub.series)
        FESERIES_BuildDayView(&hub.view);
    else
        FESEASON_BuildDayView(hub.view.day, &hub.view);
    // The rebuilt view starts at the top again; without this the box redrawn below would show a
    // different game.
    hub.view.firstShown = first;
    fillBox(which);
    // FESEASON_SetBoxComputer returns 0 when the record refused the change, and then there is
    // nothing to report.
    if (!written) return;
    std::printf("[FE] the game of day %d slot %d is the %s's\n", hub.view.day + 1, slot,
                computer ? "computer" : "user");
    std::fflush(stdout);
}
void onIcon1(FELAYOUTSTRUCT *) { toggleBox(0); }
void onIcon2(FELAYOUTSTRUCT *) { toggleBox(1); }

// Ties the layout's buttons to the hooks above. It must run after a layout is loaded, and a button
// the layout lacks is passed over.
void bindHub() {
    const struct {
        const char *name;
        FE_NodeHook hook;
    } presses[] = {{"DATEBUTTONLEFT", onDateLeft},
                   {"DATEBUTTONRIGT", onDateRight},
                   {"MNTHBUTTONLEFT", onMonthLeft},
                   {"MNTHBUTTONRIGT", onMonthRight}};
    for (const auto &p : presses)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, p.name)) n->onPress = p.hook;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) bar->onChange = onScroll;
    const FE_NodeHook icons[2] = {onIcon1, onIcon2};
    for (int i = 0; i < 2; i++) {
        char name[24];
        std::snprintf(name, sizeof name, "DAYGROUP%d", i + 1);
        // The icon box has the same name in both groups, so each is looked up under its own group.
        if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, name))
            if (FELAYOUTSTRUCT *icon = FE_FindNode(g->child, "ICONBOXBLACK")) icon->onPress = icons[i];
    }
}

// Buttons of the season hub with the screens they open. The table ends with a null name, as the
// loops over it and FE_CheckFlowTable expect.
const FE_FlowEntry seasonRow[] = {{"SEASONSTANDING", 39},
                                  {"SEASONLOADSAVE", 10},
                                  {"SEASONCALENDAR", 36},
                                  {"SEASONROSTER", 30},
                                  {nullptr, 0}};
// Buttons of the other modes in the same layout. They are hidden first on entry, after which the
// row of the current mode is shown again.
const char *const otherRows[] = {"PLAYOFFSCHEDULE", "PLAYOFFLOADSAVE", "PLAYOFFROSTER",
                                 "TOURNEYSTANDING", "TOURNEYLOADSAVE", "TOURNEYROSTER"};
const FE_FlowEntry seriesRow[] = {{"TOURNEYSTANDING", 32}, {"TOURNEYLOADSAVE", 11}, {nullptr, 0}};

// A series' hub: on the series' first day, as the series opens, the first game is set up;
// the day's current game gives the match set-up its two clubs.
void openSeriesDay() {
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return;
    const int day = FESERIES_Today(b);
    if (FE_screenLoop.flowList == 23 && day == 0 && FESERIES_GameOfDay(b) == 0)
        SEASON_PlayBracketGame(b);
    // A finished series has a day past the last round, which must not be used as an index.
    if (day >= SEASON_ROUNDS) return;
    int game = FESERIES_GameOfDay(b);
    // Past the day's last game, or on an empty slot, the day's first game supplies the clubs
    // instead.
    if (game >= SEASON_SERIESPERROUND || b->rounds[day][game].home < 0) game = 0;
    const SEASON_Series &g = b->rounds[day][game];
    if (g.home < 0 || g.visitors < 0) return;
    // Setup team 0 is the host and 1 the visitors, the same order toggleBox uses when it compares
    // a suspended game.
    FERES_SetSetupTeam(0, g.home);
    FERES_SetSetupTeam(1, g.visitors);
    FE_selOther = g.visitors;
}
const FE_FlowEntry playoffRow[] = {
    {"PLAYOFFSCHEDULE", 28}, {"PLAYOFFLOADSAVE", 12}, {"PLAYOFFROSTER", 30}, {nullptr, 0}};

void closeHub() {
    FE_EndScreen();
    FE_UnloadLayout();
}

// The hub entered while the player file cannot be used: its frame alone, without a day or
// a button, under the notice that leads back to the main menu.
void refusePlayerFile() {
    if (!FE_OpenScreen("zseadays", "seadays.fel")) return;
    for (const char *name : {"DAYGROUP1", "DAYGROUP2", "VERTSB1", "SEASONDATEGROUP", "HELP",
                             "FORWARD", "BACK", "SETUP"})
        FE_HideNodeByName(FE_root, name);
    // This loop also visits the closing entry, whose name is null.
    for (const FE_FlowEntry &row : seasonRow)
        if (row.name) FE_HideNodeByName(FE_root, row.name);
    for (const char *name : otherRows) FE_HideNodeByName(FE_root, name);
    FESEASON_RefusePlayerFile();
    closeHub();
}

// BACK and SETUP: leave the mode for the main menu once the player agrees.
bool leaveMode() {
    FE_PlaySound(FE_SND_ACCEPT);
    return FE_LeaveModeToMainMenu() != 0;
}

} // namespace

// The hub proper. It decides whether to open at all, steps over empty days, shows the buttons of
// the mode and then waits. FORWARD plays the day through one of the three simulation screens, and
// their results choose the screen that follows.
int FESEASON_DayScreen(int) {
    // Before anything of the league is built (a day's rotations are validated, a series' day
    // set up): on blank players these would change it.
    if (PLAYERDB_LoadFailure()) {
        refusePlayerFile();
        return 0;
    }
    // Read first, because the choice to open on the standings depends on where the player comes
    // from.
    const int from = FE_GetReturnScreen();
    const int today = SEASON_GetToday();
    const SEASON_Record *r = SEASON_GetRecord();
    const bool series = FE_settings.byte(FE_LEAGUEMODE) == 3;
    const bool playoffs = !series && inPlayoffs();
    // A new day opens on the standings; so does the hub once the regular season is over.
    if (series) {
        openSeriesDay();
    } else if (!playoffs &&
               (SEASON_IsPlayoffTree() ||
                (r && today > 0 && from != 39 && from != 36 && from != 60 && from != 10 &&
                 FESEASON_InSchedule(r, today) &&
                 !(r->schedule[today][0].word0 & SEASON_G_PLAYED)))) {
        // This is reached once the playoff tree stands, or on a later day than the first whose
        // first slot is still unplayed. Coming back from the standings themselves, screen 39, is
        // excepted from the second case; otherwise the two screens would keep opening each other.
        FE_GotoScreen(39);
        return 0;
    }
    if (!FE_OpenScreen("zseadays", "seadays.fel")) return 0;
    FE_quitCheck = 0;
    hub = Hub{};
    hub.series = series;
    int shown = today;
    // A series has its view built by showDay, from the bracket.
    if (!series) FESEASON_BuildDayView(shown, &hub.view);
    // If today and the next day are empty, shown ends two days later and skipped is 2. FORWARD
    // compares this number with the day on screen to tell whether the player has moved the date.
    while (!series && !playoffs && hub.view.gameCount == 0 && shown < lastDay()) {
        FESEASON_BuildDayView(++shown, &hub.view);
        hub.skipped++;
    }
    bindHub();
    showDay(shown);
    // The day the hub opens on is today's, days without games stepped over.
    showIf(FE_root, "HEAD1", true);
    showIf(FE_root, "HEAD2", false);
    showIf(FE_root, "HEAD3", false);
    // The hiding has to come before the loop that shows the mode's own row, as some of these
    // buttons belong to that row.
    for (const char *name : otherRows) FE_HideNodeByName(FE_root, name);
    FE_HideNodeByName(FE_root, "HELP");
    const FE_FlowEntry *const flowRow = series ? seriesRow : playoffs ? playoffRow : seasonRow;
    if (series || playoffs)
        for (const FE_FlowEntry *row = seasonRow; row->name; row++)
            FE_HideNodeByName(FE_root, row->name);
    for (const FE_FlowEntry *row = flowRow; row->name; row++) {
        // A button is shown only if the screen behind it is available.
        if (FE_ScreenAvailable(row->next))
            FE_ShowNodeByName(FE_root, row->name);
        else
            FE_HideNodeByName(FE_root, row->name);
    }
    FE_SelectFrameByName("MODE", series ? 12 : playoffs ? 6 : 7);
    FE_SelectFrameByName("BACKGROUND", series ? 2 : playoffs ? 0 : 1);
    // A day's game that could not start comes back here: the notice names the file.
    FE_ShowLinkError();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_BACK || FE_FocusPressed("SETUP")) {
            // If the player declines, the hub stays open.
            if (leaveMode()) break;
        } else if (code == FE_CODE_LEFTMODE) {
            break;
        } else if (code == FE_NAV_FORWARD) {
            const int now = series ? hub.view.day : SEASON_GetToday();
            // The user's record is given up only once no later question stays on the hub.
            bool dropRecord = false;
            // Playing on to a later day simulates the days between, so it is confirmed. No
            // question is asked if the hub itself stepped over empty days to get there: with today
            // 10, skipped 2 and day 12 on screen, the difference is 2 and the test fails.
            if (!playoffs && hub.view.day > now && hub.view.day - now != hub.skipped) {
                FE_PlaySound(FE_SND_ACCEPT);
                if (FE_ModalDialog("OVERLAY2", "YESBUTTON", "NOBUTTON", nullptr) != 1) {
                    // continue passes over the frame at the end of the loop, so one is run here.
                    FE_Frame();
                    continue;
                }
                if (FE_userRecordMode != 0) {
                    if (FE_ModalDialog("OVUSERWARN", "USERWARNYES", "USERWARNNO", nullptr) != 1) {
                        FE_Frame();
                        continue;
                    }
                    dropRecord = true;
                }
            }
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            if (SAVE_HasSuspendedGame()) {
                FE_PlaySound(FE_SND_ACCEPT);
                const int answer = FE_ConfirmPlaySuspendedGame();
                // Answers 3 and 0 stay on the hub with nothing changed. Answer 1 goes on with the
                // suspended game, and any other falls through to playing the day.
                if (answer == 3 || answer == 0) {
                    FE_Frame();
                    continue;
                }
                if (answer == 1) {
                    if (dropRecord) USERREC_ClearMode();
                    // Moves the position in the flow on by two before the next screen is taken, so
                    // the steps between are left out.
                    FE_screenLoop.flowPos += 2;
                    FE_NextScreenInFlow();
                    break;
                }
            }
            if (dropRecord) USERREC_ClearMode();
            // The simulation loads its own layout, so the hub is closed before it. The branches
            // below therefore return, instead of leaving the loop and closing a second time.
            closeHub();
            if (series) {
                // Result 0 returns to the hub, 2 means the series is over and opens its standings,
                // and 1 means a user's game is set up and the flow goes on to it.
                const int result = FESERIES_SimGamesScreen();
                if (result == 0)
                    FE_GotoScreen(37);
                else if (result == 2)
                    FE_GotoScreen(32);
                else
                    FE_NextScreenInFlow();
                return 0;
            }
            if (playoffs) {
                const PLAYOFF_Record *p = PLAYOFF_GetRecord();
                // Round 3 is one past the last round, so all series are decided.
                if (p && PLAYOFF_Round(p) == 3) {
                    // The awards follow the final; without them the mode ends at the menu.
                    if (!FE_GotoScreen(52)) {
                        FE_settings.byte(FE_LEAGUEMODE) = 0;
                        FE_settings.byte(FE_GAMEMODE) = 0;
                        FE_SetFlow(1, 0);
                        FE_GotoScreen(2);
                    }
                } else if (FEPLAYOFF_SimGamesScreen() != 0) {
                    // A nonzero result means no user's game is waiting. The schedule is shown, or
                    // the hub again if that screen cannot be opened.
                    if (!FE_GotoScreen(28)) FE_GotoScreen(37);
                } else {
                    FE_NextScreenInFlow();
                }
                return 0;
            }
            // With an earlier day on screen the simulation still runs to today, as days already
            // behind cannot be played.
            const int target = std::max(hub.view.day, now);
            if (FESEASON_SimGamesScreen(target) != 0)
                FE_GotoScreen(37);
            else
                FE_NextScreenInFlow();
            return 0;
        } else if (FE_CheckFlowTable(flowRow)) {
            const int target = FE_screenLoop.chosen;
            // Before the standings or the schedule open, a suspended game has to be given up. If
            // the player refuses, the choice FE_CheckFlowTable stored is withdrawn, so the hub
            // does not leave for it later.
            if ((target == 39 || target == 28 || target == 32) && !FE_AskClearSuspendedGame()) {
                FE_screenLoop.chosen = 0;
                FE_screenLoop.next = nullptr;
            } else {
                break;
            }
        }
        FE_Frame();
    }
    closeHub();
    return 0;
}

// Shows the day the calendar left in FE_selTeam, with the hub's layout and drawing code but
// nothing to change. Its way out is back to the calendar.
int FESEASON_ViewDayScreen(int) {
    if (!FE_OpenScreen("zseadays", "seadays.fel")) return 0;
    hub = Hub{};
    // Set before the hooks are bound: the icon boxes stay visible and would otherwise still change
    // the game.
    hub.readOnly = true;
    bindHub();
    showDay(FE_selTeam);
    FE_SelectFrameByName("MODE", 7);
    FE_SelectFrameByName("BACKGROUND", 1);
    for (const char *name : {"SEASONCALENDAR", "SEASONSTANDING", "SEASONROSTER", "SEASONLOADSAVE",
                             "PLAYOFFROSTER", "PLAYOFFLOADSAVE", "TOURNEYSTANDING",
                             "TOURNEYROSTER", "TOURNEYLOADSAVE", "PLAYOFFSCHEDULE",
                             "DATEBUTTONLEFT", "DATEBUTTONRIGT", "MNTHBUTTONLEFT",
                             "MNTHBUTTONRIGT", "HELP"})
        FE_HideNodeByName(FE_root, name);
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) {
            FE_GotoScreen(36);
            break;
        }
        if (code == FE_CODE_LEFTMODE) break;
        FE_Frame();
    }
    // showDay left the viewed day in FE_selTeam, so it is set back to today.
    FE_selTeam = SEASON_GetToday();
    closeHub();
    return 0;
}

// ---- The simulated-games screen ----
FESEASON_SimJournal FESEASON_simJournal{};

// Returns how many innings have scrolled off the left of the nine columns, moving in steps of
// three. Innings 1 to 9 give 0; inning 10 gives 3 * (3 / 3) = 3, so 4 to 12 are shown; inning 13
// gives 6. Early innings come out as 0 or negative and are held at 0.
int FESEASON_InningWindow(int inning) {
    const int f = 3 * ((inning - 7) / 3);
    return f < 0 ? 0 : f;
}

namespace {

// True while the score layout is open. It stays open from one game to the next, and closeSim
// clears it.
bool simLoaded = false;
bool paused = false;

// The score box is a run of numbered nodes: 1 to 9 are the inning headings, 10 to 18 the visitors'
// innings, 19 to 21 their totals, 22 to 30 the home innings and 31 to 33 the home totals.
void cell(int n, const char *text) {
    char name[24];
    std::snprintf(name, sizeof name, "TEXT%d", n);
    setText(FE_root, name, text);
}

void cellNumber(int n, int v) {
    char text[12];
    FMT_Int(text, v);
    cell(n, text);
}

// Parts of the final score. They are hidden as a game starts and shown when FESEASON_SimProgress
// gets code 2.
const char *const decorations[] = {"SCOREAWAY", "AWAYCIRCLE", "RECT2",
                                   "SCOREAWAY1", "HOMECIRCLE", "RECT4"};

void setColour(const char *name, uint32_t colour) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        n->outlineColour = colour;
        n->colour = colour;
        n->redrawMark = 1;
    }
}

// Puts the score box back to its state before a game. start() must have run by then, because the
// two clubs are read from GAME_state. As the layout is kept between games, everything the last
// final score changed has to be undone here.
void setUpScoreBox() {
    char text[16];
    int month, dom;
    if (FE_settings.byte(FE_LEAGUEMODE) == 3) {
        const SEASON_Bracket *b = FESERIES_Bracket();
        month = 3; // a series is played from April 1
        dom = std::min((b ? FESERIES_Today(b) : 0) + 1, 31);
    } else if (const PLAYOFF_Record *p = inPlayoffs() ? PLAYOFF_GetRecord() : nullptr) {
        // A playoff game's date: the round's first day, then a rest day every two games.
        static constexpr int roundBase[3] = {0, 8, 19};
        const int n = PLAYOFF_CurrentGameNumber(p);
        // The sum is a day of the year from 0. In round 1 with game index 3 it is 271 + 8 + 3 + 1
        // = 283, which is October 11.
        const int yearDay = 271 + roundBase[std::min(PLAYOFF_Round(p), 2)] + n + n / 2;
        // FESEASON_DateOf adds the season's first day, so it is taken off beforehand.
        FESEASON_DateOf(yearDay - firstDay(), &month, &dom);
    } else {
        FESEASON_DateOf(SEASON_GetToday(), &month, &dom);
    }
    setText(FE_root, "MONTH", FESEASON_monthNames[std::min(month, 10)]);
    std::snprintf(text, sizeof text, "%d%s", dom, FESEASON_Ordinal(dom));
    setText(FE_root, "DATE", text);
    setText(FE_root, "YEAR", "1998");
    const int visitors = GAME_state[GAME_HOMETEAM + 1], home = GAME_state[GAME_HOMETEAM];
    for (const char *n : {"LOGOSETLEFT1", "SHAPELIST3"}) FE_SelectFrameByName(n, visitors);
    for (const char *n : {"LOGOSETLEFT2", "SHAPELIST2"}) FE_SelectFrameByName(n, home);
    setText(FE_root, "BOXNAME1", visitors < FERES_NICKNAMES ? FERES_teamNicknames[visitors] : "");
    setText(FE_root, "BOXNAME2", home < FERES_NICKNAMES ? FERES_teamNicknames[home] : "");
    for (int n = 10; n <= 33; n++) cell(n, "");
    setText(FE_root, "SCOREAWAY1", "");
    setText(FE_root, "SCOREAWAY", "");
    FE_HideNodeByName(FE_root, "FORWARD");
    for (const char *d : decorations) FE_HideNodeByName(FE_root, d);
    FE_HideNodeByName(FE_root, "HIGHLIGHTBOXL");
    FE_HideNodeByName(FE_root, "HIGHLIGHTBOXR");
    // The winner's rectangle was coloured at the end of the last game, so both go back to the
    // plain colour.
    setColour("RECT1", 0xF0F0F0);
    setColour("RECT10", 0xF0F0F0);
    FE_AddDirtyRect(0, 40, 640, 400);
}

const FE_FlowEntry simFlow[] = {{"PAUSE", FE_FLOW_LEAVE}, {"STOP", FE_FLOW_LEAVE}, {nullptr, 0}};

// One frame of the screen's input: STOP ends the simulation after the half-inning, PAUSE
// holds it until PAUSE again.
void simInput() {
    // At least one frame runs per call. While paused, the loop does not return, and that is what
    // holds the game, since the simulation waits inside its progress call.
    do {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (FE_CheckFlowTable(simFlow)) {
            // playHeadless looks for this value after SIM_PlayGame returns and then drops the
            // result.
            if (FE_FocusPressed("STOP")) GAME_state[GAME_RUNSTATE] = 4;
            if (FE_FocusPressed("PAUSE")) paused = !paused;
        }
        FE_Frame();
    } while (paused);
}

} // namespace

// Writes the computer flag of a box to whichever record the mode uses and returns 1, or 0 if
// nothing was written. The view itself is not changed, so the caller has to rebuild it.
int FESEASON_SetBoxComputer(const FESEASON_DayView *view, int index, int computer, bool series) {
    if (!view || index < 0 || index >= view->gameCount) return 0;
    const FESEASON_Box &b = view->boxes[index];
    // Guards the record as well as the button: a played game must keep its flag.
    if (b.played) return 0;
    const int slot = b.slot;
    if (series) {
        SEASON_Bracket *bracket = FESERIES_Bracket();
        if (!bracket || view->day < 0 || view->day >= SEASON_ROUNDS || slot < 0 ||
            slot >= SEASON_SERIESPERROUND)
            return 0;
        uint32_t &result = bracket->rounds[view->day][slot].result;
        // Only the one bit is set or cleared; the rest of the word holds other facts about the
        // game.
        result = computer ? result | FESERIES_COMPUTER : result & ~FESERIES_COMPUTER;
        return 1;
    }
    if (inPlayoffs()) {
        PLAYOFF_Record *p = PLAYOFF_GetRecord();
        // The record is asked again here, as the view may be older than it.
        if (!p || slot < 0 || slot >= PLAYOFF_SLOTS || PLAYOFF_Played(p->slots[slot])) return 0;
        uint32_t &word = p->slots[slot].word0;
        word = computer ? word | PLAYOFF_S_SIMULATE : word & ~PLAYOFF_S_SIMULATE;
        return 1;
    }
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r || !FESEASON_InSchedule(r, view->day) || slot < 0 || slot >= SEASON_SLOTS) return 0;
    SEASON_SetComputerGame(view->day, slot, computer);
    return 1;
}

// The hook SIM_PlayGame reports to while a game runs; playHeadless and holdFinal also call it
// directly. Code 0 is ignored, 2 adds the final score, and any other code just brings the line
// score up to date. Each call that draws also runs the screen's input once.
void FESEASON_SimProgress(int code) {
    if (code == 0) return;
    const int inning = GAME_state[GAME_INNING];
    const int f = FESEASON_InningWindow(inning);
    if (simLoaded) {
        // After the window has moved, the columns stand for other innings, so the old numbers are
        // cleared before the new ones are written.
        if (f >= 3)
            for (int n = 10; n <= 33; n++) cell(n, "");
        for (int i = 0; i < 9; i++) cellNumber(1 + i, f + 1 + i);
        if (code == 2) {
            for (const char *d : decorations) FE_ShowNodeByName(FE_root, d);
            char text[12];
            FMT_Int(text, GAME_score[4]);
            setText(FE_root, "SCOREAWAY", text);
            FMT_Int(text, GAME_score[0]);
            setText(FE_root, "SCOREAWAY1", text);
            // The visitors' runs are in GAME_score[4] and the home runs in GAME_score[0]; the
            // marks on the left belong to the visitors.
            const bool visitorsWon = GAME_score[4] > GAME_score[0];
            FE_ShowNodeByName(FE_root, visitorsWon ? "HIGHLIGHTBOXL" : "HIGHLIGHTBOXR");
            setColour(visitorsWon ? "RECT10" : "RECT1", 0xF0D200);
            FE_MarkAllDirty();
        }
        // In inning 10 the window starts at 3, so i runs from 3 to 9 and cells 10 to 16 receive
        // innings 4 to 10.
        for (int i = f; i < inning && i - f < 9; i++) {
            const int n = i + 1; // the line score counts innings from 1
            if (n > GAME_LINESCORE_INNINGS) break;
            cellNumber(10 + (i - f), GAME_state[GAME_LINESCORE_VISITORS + n]);
            // In the current inning the home cell stays empty until the home side bats, so that a
            // half not yet begun does not look like a 0. Earlier innings are complete.
            const bool homeBatted = n < inning || GAME_state[GAME_BATTINGSIDE] == 0;
            if (homeBatted) cellNumber(22 + (i - f), GAME_state[GAME_LINESCORE_HOME + n]);
        }
        cellNumber(19, GAME_score[4]);
        cellNumber(20, GAME_score[5]);
        cellNumber(21, GAME_score[6]);
        cellNumber(31, GAME_score[0]);
        cellNumber(32, GAME_score[1]);
        cellNumber(33, GAME_score[2]);
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "RECT3")) n->redrawMark = 1;
    }
    // Without the layout there are no buttons to read, and the game plays on unseen.
    if (simLoaded) simInput();
}

namespace {

// May be called with nothing open, so the simulation screens can call it on every way out once
// play has begun.
void closeSim() {
    if (!simLoaded) return;
    FE_EndScreen();
    FE_UnloadLayout();
    simLoaded = false;
}

// Plays the game that `start` sets up, headless, on the score box (loaded with the first
// game): true when it was played out, false when STOP ended it.
template <class Start> bool playHeadless(Start start) {
    // While the player file cannot be read, a game would be one of blank players, and its
    // result would go into the league: none is played, and the menus say which file is
    // wrong.
    if (!GAME_CheckPlayerFile()) return false;
    // The layout is opened for the first game and kept for the next ones. If it cannot be loaded,
    // the game is still played, just without the score box.
    if (!simLoaded) {
        if (FE_LoadLayout("zsimgame", "simgame.fel")) {
            FE_BeginScreen();
            FE_ShowModeTitle("SHAPELIST1");
            simLoaded = true;
        }
    }
    MAIN_StirRandom();
    start();
    GAME_state[GAME_HEADLESS] = 1;
    SIM_progress = FESEASON_SimProgress;
    // The clubs are known only after start(), so the score box is set up here and not when the
    // layout is loaded.
    if (simLoaded) setUpScoreBox();
    FESEASON_SimProgress(3);
    for (int c = 0; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
    CONTROLLER_ClearAssignments();
    SIM_PlayGame();
    // The hook is taken away as soon as the game ends, so a later game does not draw into a layout
    // that may be closed.
    SIM_progress = nullptr;
    // A stopped game returns false before anything is recorded, so its slot stays unplayed and can
    // be played later.
    if (GAME_state[GAME_RUNSTATE] == 4) {
        GAME_state[GAME_HEADLESS] = 0;
        FESEASON_simJournal.stopped++;
        LEAGUE_StoreSettings();
        return false;
    }
    // Cleared on this path as on the stopped one, so the headless state does not carry over into
    // the next game.
    GAME_state[GAME_HEADLESS] = 0;
    return true;
}

// The final line score of the game just recorded, held on the screen for up to `ticks`
// ticks and drawn again meanwhile (at least once).
void holdFinal(int ticks) {
    SIM_progress = FESEASON_SimProgress;
    // The elapsed time is an unsigned difference, so it stays right even if the tick counter wraps
    // around.
    const uint32_t from = tickcount.load();
    int shown = 0;
    do {
        // The call comes before the test, so one drawing is certain. The loop then ends at
        // whichever comes first, as many drawings as ticks or the time itself; with ticks = 1 it
        // draws exactly once.
        FESEASON_SimProgress(2);
        FESEASON_simJournal.finalFrames++;
    } while (++shown < ticks && tickcount.load() - from < uint32_t(ticks));
    SIM_progress = nullptr;
}

// A season game's final score, drawn once.
void showFinal() {
    FESEASON_simJournal.simulated++;
    holdFinal(1);
}

// One computer game of the day: 1 when it was played out, 0 when STOP ended it.
int simulateGame(int day, int slot) {
    // A result of 0 also covers a player file that cannot be read. In both cases the functions
    // that record the game are not reached.
    if (!playHeadless([day, slot] { SEASON_PlayScheduledGame(day, slot, 1); })) return 0;
    // On days before the target, the user's own games are simulated too. They are marked as the
    // computer's here, before the result is recorded.
    SEASON_SetComputerGame(day, slot, 1);
    SEASON_RecordGameResult();
    const SEASON_Record *r = SEASON_GetRecord();
    const SEASON_Game &g = r->schedule[day][slot];
    // A user team's game decided by the computer does not count for the user's record, so that
    // season is voided.
    if (SEASON_IsUserTeam(r, SEASON_GameHome(g)) || SEASON_IsUserTeam(r, SEASON_GameVisitors(g)))
        USERREC_VoidSeason();
    showFinal();
    return 1;
}

} // namespace

// Plays from today through targetDay. Before the target day every open game is simulated, the
// user's included; on the target day play stops at the first game the user has to play. Returns 0
// when such a game has been set up, and 1 when the days are done or play was stopped.
int FESEASON_SimGamesScreen(int targetDay) {
    SEASON_Record *r = SEASON_GetRecord();
    paused = false;
    // The regular season ends with its last day: nothing is played past it.
    while (r && !(r->flags & SEASON_F_PLAYOFFS) && r->today <= targetDay &&
           FESEASON_InSchedule(r, r->today)) {
        // Kept apart from r->today, which SEASON_AdvanceDay moves on while the day is still needed
        // for the message.
        const int day = r->today;
        int played = 0;
        for (int slot = 0; slot < SEASON_SLOTS; slot++) {
            const SEASON_Game g = r->schedule[day][slot];
            // Games already played are passed over, so a day broken off by STOP or by a user's
            // game is taken up again where it was left.
            if (SEASON_GameEmpty(g) || (g.word0 & SEASON_G_PLAYED)) continue;
            if (day == targetDay && !(g.word0 & SEASON_G_COMPUTER)) {
                // The game is only set up here; the caller goes on to it. Computer games in later
                // slots wait until the player comes back.
                SEASON_PlayScheduledGame(day, slot, 0);
                FESEASON_simJournal.userGames++;
                closeSim();
                return 0;
            }
            if (!simulateGame(day, slot)) {
                closeSim();
                return 1;
            }
            played++;
        }
        std::printf("[FE] season day %d: %d games simulated\n", day + 1, played);
        // The loop depends on this call to move r->today. After the target day it stands one past
        // it, and the loop ends.
        if (SEASON_AdvanceDay() == 3) std::printf("[FE] the regular season is over\n");
        std::fflush(stdout);
    }
    closeSim();
    return 1;
}

// Plays the current day of a series. Returns 0 to go back to the hub, 1 when a user's game has
// been set up and 2 when the series is over.
int FESERIES_SimGamesScreen() {
    SEASON_Bracket *b = FESERIES_Bracket();
    paused = false;
    if (!b) return 0;
    const int day = FESERIES_Today(b);
    int played = 0;
    // The bracket's position walks the day's games in order, a day off never among them.
    while (!FESERIES_IsOver() && FESERIES_Today(b) == day && day < SEASON_ROUNDS) {
        const int game = FESERIES_GameOfDay(b);
        if (game >= SEASON_SERIESPERROUND) break;
        SEASON_Series &g = b->rounds[day][game];
        // An empty slot or one already played ends the walk, since playing it would not move the
        // bracket on.
        if (g.home < 0 || g.visitors < 0 || (g.result & FESERIES_PLAYED)) break;
        if (!(g.result & FESERIES_COMPUTER)) {
            SEASON_PlayBracketGame(b);
            FESEASON_simJournal.userGames++;
            closeSim();
            return 1;
        }
        // A stopped game is not recorded, so the bracket stays on it and the next visit starts it
        // again.
        if (!playHeadless([&] { SEASON_PlayBracketGame(b); })) {
            closeSim();
            return 0;
        }
        // Recording moves the bracket to its next game, on which the loop's conditions and
        // FESERIES_GameOfDay depend.
        SEASON_RecordBracketGame(b);
        FESEASON_simJournal.simulated++;
        holdFinal(FESEASON_FINALTICKS);
        played++;
    }
    std::printf("[FE] series day %d: %d games simulated\n", day + 1, played);
    std::fflush(stdout);
    closeSim();
    return FESERIES_IsOver() ? 2 : 0;
}

// Plays the current game of each series in the round, up to the first one that belongs to the
// user. Returns 0 when that game has been set up, and 1 in all other cases.
int FEPLAYOFF_SimGamesScreen() {
    // Both bytes are set before anything else, because inPlayoffs reads the game mode and
    // setUpScoreBox picks its date by the two of them.
    FE_settings.byte(FE_LEAGUEMODE) = 2;
    FE_settings.byte(FE_GAMEMODE) = 2;
    paused = false;
    PLAYOFF_Record *p = PLAYOFF_GetRecord();
    if (!p) return 1;
    PLAYOFF_SelectSeriesFormat(p);
    // Round and game number are fixed for the whole loop, so results recorded on the way do not
    // change which slots are visited. The slot is worked out as in playoffDayView.
    const int round = std::min(PLAYOFF_Round(p), 2), g = PLAYOFF_CurrentGameNumber(p);
    const int games = PLAYOFF_gamesPerSeries[PLAYOFF_format][round];
    for (int series = 0; series < PLAYOFF_seriesPerRound[round]; series++) {
        const int slot = PLAYOFF_firstSlot[PLAYOFF_format][round] + series * games + g;
        const PLAYOFF_Slot &s = p->slots[slot];
        // Passing over played slots lets a stopped day be resumed; a negative first team means the
        // slot has no game.
        if (PLAYOFF_Played(s) || PLAYOFF_TeamA(s) < 0) continue;
        const int b = PLAYOFF_TeamB(s);
        if (PLAYOFF_TeamA(s) >= PLAYOFF_TEAMS || b < 0 || b >= PLAYOFF_TEAMS) {
            std::fprintf(stderr, "[FE] playoff slot %d holds teams %d and %d: not played\n", slot,
                         PLAYOFF_TeamA(s), b);
            continue;
        }
        if (!(s.word0 & PLAYOFF_S_SIMULATE)) {
            PLAYOFF_StartGame(p, slot);
            // The user's game has to be shown on the field, so the headless state is cleared for
            // it.
            GAME_state[GAME_HEADLESS] = 0;
            FESEASON_simJournal.userGames++;
            closeSim();
            return 0;
        }
        if (!playHeadless([p, slot] { PLAYOFF_StartGame(p, slot); })) {
            closeSim();
            return 1;
        }
        // The credited bit is taken down first, so PLAYOFF_RecordGameResult starts with it clear
        // for every simulated game.
        p->settings &= ~PLAYOFF_W_CREDITED;
        const int result = PLAYOFF_RecordGameResult(p);
        FESEASON_simJournal.simulated++;
        std::printf("[FE] playoff game %d of slot %d: %d-%d\n", g + 1, slot, GAME_score[4],
                    GAME_score[0]);
        std::fflush(stdout);
        // A nonzero result ends the day at once, without holding the final score and without
        // visiting the remaining series, whose slots were worked out for the round as it stood
        // before.
        if (result != 0) {
            closeSim();
            return 1;
        }
        holdFinal(FESEASON_FINALTICKS);
    }
    closeSim();
    return 1;
}
