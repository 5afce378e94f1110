// The player statistics screen (56) and its scouting report, hit chart and match-up pages.
#include "festatplayer.h"

#include "fe.h"
#include "fedraft.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "feres.h"
#include "fepointer.h"
#include "fescreen.h"
#include "festats.h"
#include "fetexttable.h"
#include "fewidget.h"
#include "fmt.h"
#include "league.h"
#include "debugprint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The top bit marks the opposite half of a situation: 1 is "VS LHP" and 1 | NOT is "VS RHP". The
// number below it stays intact, so one value carries both the situation and its sense down to
// FESTATS_FormatStat.
constexpr int32_t NOT = int32_t(0x80000000u);
}

// Two runs in one table: the first 18 rows are the batters' situations and the last 9 the
// pitchers', which have split numbers of their own (14 and up). The two lengths must agree with
// the 18 and 9 given to the scroll bar in resetSituation, and the row order is the bar's order,
// because the bar's value is used as the index.
const FESTATPLAYER_Situation FESTATPLAYER_situations[FESTATPLAYER_SITUATIONS] = {
    {0, "Overall"},
    {1, "VS LHP"},
    {1 | NOT, "VS RHP"},
    {3, "At Home"},
    {3 | NOT, "Away"},
    {5, "Bases Empty"},
    {5 | NOT, "Runners On"},
    {2, "Runners In Sc. Pos."},
    {7, "Bases Loaded"},
    {6, "Late Inning/Close Games"},
    {8, "On Grass"},
    {8 | NOT, "On Turf"},
    {9 | NOT, "Night Games"},
    {9, "Day Games"},
    {12, "First 2/3 of Games"},
    {12 | NOT, "Last 1/3 of Games"},
    {13, "Pre All-Star Break"},
    {13 | NOT, "Post All-Star Break"},
    {14, "Overall"},
    {16, "At Home"},
    {16 | NOT, "Away"},
    {17, "On Grass"},
    {17 | NOT, "On Turf"},
    {18, "Day Games"},
    {18 | NOT, "Night Games"},
    {19, "Pre All-Star Break"},
    {19 | NOT, "Post All-Star Break"},
};

// Stat numbers in display order, matched by index with FESTATPLAYER_batterLabels: entry 4 is stat
// 3, shown under "HR". Moving an entry here without its label puts a figure under the wrong
// heading.
const int FESTATPLAYER_batterIds[FESTATPLAYER_STATS] = {0,  9,  6,  7,  3,  4,  2,  14, 18, 15,
                                                        13, 16, 8,  10, 11, 26, 27, 58, 57, 22};
// The pitchers' counterpart, paired by index with FESTATPLAYER_pitcherLabels. Both kinds need
// exactly FESTATPLAYER_STATS entries, since one loop fills and one loop draws either of them.
const int FESTATPLAYER_pitcherIds[FESTATPLAYER_STATS] = {31, 32, 34, 47, 39, 41, 42, 45, 53, 44,
                                                         55, 54, 36, 48, 51, 49, 50, 37, 38, 57};
const char *const FESTATPLAYER_batterLabels[FESTATPLAYER_STATS] = {
    "BA", "H", "2B", "3B", "HR", "RBI", "AB", "SLG", "SO", "TB",
    "OBP", "BoB", "R", "SB", "CS", "Sac F", "Sac H", "A", "E", "PO"};
const char *const FESTATPLAYER_pitcherLabels[FESTATPLAYER_STATS] = {
    "W",  "L",   "ERA", "K/9", "K",  "WLKS", "WP",    "H/9", "HR VS", "OPPBA",
    "IW", "HBP", "IP",  "GPIT", "STRTS", "CG", "SHUT", "SV", "BSV", "E"};

// The state shared by the whole screen. The handlers set team, slot, split, chartMode and source;
// FESTATPLAYER_Fill derives the remaining fields from those, and drawPage reads the result. After
// changing one of the five, fill again before drawing.
FESTATPLAYER_Record FESTATPLAYER_record{};

namespace {

// PITCHER is the value of rating attribute 9 that makes a player a pitcher here. Player ids from
// CREATEDID up get no player file record.
constexpr int PITCHER = 1, CREATEDID = 825;

// Formats one stat into a field of the record. The text goes through a 32-byte scratch buffer
// first, so that the copy can be bounded by the field's own size. The numeric value the formatter
// also returns is dropped.
void format(char *to, size_t size, int id, const STATS_BatterBlock *b, const STATS_PitcherBlock *p,
            const PLAYERDB_PlayerRatings *r, uint32_t split) {
    char text[32] = {};
    int32_t value = 0;
    FESTATS_FormatStat(text, id, b, p, r, &value, split);
    FMT_CopyField(to, size, text);
}

// Season counts of the hit chart by mode (left, centre, right) from the batter block, and
// real-life ones from the player file's attributes.
void chartCounts(const FESTATPLAYER_Record &rec, const STATS_BatterBlock &b,
                 const PLAYERDB_FileRecord &file, int counts[3]) {
    for (int k = 0; k < 3; k++) {
        // The two sources number the same counts differently: grounders start at 32 in the season
        // block but at 40 in the player file, and home runs at 38 against 34. Each kind takes
        // three consecutive ids, so adding k moves from left to centre to right.
        auto season = [&](int id) { return STATS_GetBatterStat(b, id + k, 0); };
        auto real = [&](int id) { return PLAYERDB_GetFileAttribute(&file, id + k, 0); };
        int v = 0;
        switch (rec.chartMode) {
            case 1: v = rec.source ? real(37) : season(35); break;
            case 2: v = rec.source ? real(40) : season(32); break;
            case 3: v = rec.source ? real(34) : season(38); break;
            default:
                // Overall is the sum of the three kinds for the same direction. For the left field
                // of a season that is stats 32 + 35 + 38.
                v = rec.source ? real(34) + real(37) + real(40) : season(32) + season(35) + season(38);
                break;
        }
        // A negative count is taken as zero, so it cannot pull down the total that the percentages
        // are worked from.
        counts[k] = std::max(v, 0);
    }
}

// Turns five consecutive file attributes, starting at `first`, into upper-case player names. Names
// are packed from the top: if just the second and fourth attributes lead to a player, they land in
// rows 0 and 1 and the other rows stay empty.
void matchupList(const PLAYERDB_FileRecord &file, int first, char names[5][50]) {
    for (int k = 0; k < 5; k++) names[k][0] = 0;
    int n = 0;
    for (int a = first; a < first + 5; a++) {
        // The low ten bits hold the picture number, through which the opponent is found; zero
        // means no entry.
        const int picture = PLAYERDB_GetFileAttribute(&file, a, 0) & 0x3FF;
        if (picture == 0) continue;
        const int id = PLAYERDB_FindByPictureId(picture);
        if (id < 0) continue;
        char name[LEAGUE_NAMESIZE + 1] = {};
        LEAGUE_GetPlayerName(id, name);
        name[LEAGUE_NAMESIZE] = 0;
        FMT_UpperCase(name);
        FMT_CopyField(names[n++], 50, name);
    }
    // With no opponent found, the first row carries a message from the text table instead of
    // leaving the list blank.
    if (n == 0) FMT_CopyField(names[0], 50, FE_Text(378));
}

} // namespace

// Turns the three counts into percentages that add up to 100. What the divisions leave over goes
// to the largest share; on a tie left is preferred, then right. Counts of 1, 1, 1 give 33 each, a
// sum of 99, so left becomes 34. When the percentages sum to zero or less they are left as they
// are.
void FESTATPLAYER_HitChart(const int counts[3], int percents[3]) {
    const int total = counts[0] + counts[1] + counts[2];
    for (int k = 0; k < 3; k++) percents[k] = FMT_DivMod(100 * counts[k], total);
    const int sum = percents[0] + percents[1] + percents[2];
    if (sum <= 0) return;
    const int rest = 100 - sum;
    const int l = percents[0], c = percents[1], r = percents[2];
    if (l >= c && l >= r)
        percents[0] += rest;
    else if (r >= l && r >= c)
        percents[2] += rest;
    else
        percents[1] += rest;
}

// Maps a position on the situation bar to a row of FESTATPLAYER_situations. Out-of-range positions
// are held to the kind's own run, so a pitcher cannot reach a batter's split or the reverse.
// Pitcher position 2 is the third row of the pitchers' run, "Away".
int FESTATPLAYER_SituationEntry(int position, bool pitcher) {
    return pitcher ? FESTATPLAYER_PITCHERSITUATIONS + std::clamp(position, 0, 8)
                   : std::clamp(position, 0, FESTATPLAYER_PITCHERSITUATIONS - 1);
}

// The team bar has 34 positions for team numbers 0 to 34, because team 32 is left out: position 31
// is team 31, while 32 and 33 are teams 33 and 34.
int FESTATPLAYER_TeamOfPosition(int position) {
    position = std::clamp(position, 0, 33);
    return position < 32 ? position : position + 1;
}

// The inverse of FESTATPLAYER_TeamOfPosition: team 33 is position 32 and team 34 position 33. Team
// 32 has no position of its own and falls back to 31.
int FESTATPLAYER_PositionOfTeam(int team) {
    if (team >= 33) return std::min(team - 1, 33);
    return std::clamp(team, 0, 31);
}

// Finds the nearest listed team in the given direction, trying the starting position itself first.
// The search wraps at both ends and stops after 34 looks, one for each position, so a list with no
// selectable team ends with `current`. A null list also gives `current`.
int FESTATPLAYER_StepToListedTeam(int position, int direction, const int8_t list[8], int current) {
    if (!list) return current;
    int p = std::clamp(position, 0, 33);
    const int step = direction < 0 ? -1 : 1;
    for (int looks = 0; looks < 34; looks++) {
        const int team = FESTATPLAYER_TeamOfPosition(p);
        for (int k = 0; k < 8; k++)
            if (list[k] == team) return team;
        // Adding 34 keeps the remainder from going negative: stepping down from 0 gives 33.
        p = (p + step + 34) % 34;
    }
    return current;
}

// Rebuilds the derived fields of the record from its team, slot, split, chartMode and source. The
// inputs are clamped in place first, so callers see the corrected values afterwards. It touches no
// screen node; refill and showPage do the drawing.
void FESTATPLAYER_Fill(FESTATPLAYER_Record *rec) {
    if (!rec) return;
    rec->team = uint8_t(std::clamp<int>(rec->team, 0, 34));
    rec->slot = uint8_t(std::clamp<int>(rec->slot, 0, 24));
    rec->chartMode = std::clamp<int>(rec->chartMode, 0, 3);
    // These copies may be redirected to another club below, while rec->team and rec->slot keep the
    // selection. Statistics are read with the copies, ratings with the record's own pair.
    int team = rec->team, slot = rec->slot;
    char name[LEAGUE_NAMESIZE + 1] = {}, fitted[LEAGUE_NAMESIZE + 1];
    LEAGUE_GetSlotPlayerName(team, slot, name);
    name[LEAGUE_NAMESIZE] = 0;
    // The name is fitted to a width of 220 before it is copied into the record's field.
    FMT_CopyField(rec->name, sizeof rec->name, FMT_FitText(fitted, name, 220));
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    // An all-star's figures are those of his own club's slot.
    if ((team == 30 || team == 31) && id >= 0) LEAGUE_FindPlayer(id, &team, &slot);
    PLAYERDB_PlayerRatings ratings{};
    LEAGUE_GetPlayerRatings(rec->team, rec->slot, &ratings);
    // Batting figures are fetched for pitchers too, since the hit chart is worked from this block
    // for either kind.
    STATS_BatterBlock batter{};
    LEAGUE_GetBatterStats(team, slot, &batter, rec->source);
    rec->isPitcher = PLAYERDB_GetAttribute(&ratings, 9) == PITCHER;
    STATS_PitcherBlock pitcher{};
    PLAYERDB_PitcherRatings pitcherRatings{};
    if (rec->isPitcher) {
        LEAGUE_GetPitcherStats(team, slot, &pitcher, rec->source);
        LEAGUE_GetPitcherRatings(rec->team, rec->slot, &pitcherRatings);
    }
    // The record stays zeroed for an empty slot or an id of 825 and up; the hit chart and the
    // match-up lists then work from zeros.
    PLAYERDB_FileRecord file{};
    if (id >= 0 && id < CREATEDID) PLAYERDB_CopyFileRecord(id, &file);
    // Batters pass a null pitcher block to the formatter.
    const STATS_PitcherBlock *pb = rec->isPitcher ? &pitcher : nullptr;
    format(rec->height, sizeof rec->height, 63, nullptr, nullptr, &ratings, 0);
    format(rec->weight, sizeof rec->weight, 62, nullptr, nullptr, &ratings, 0);
    format(rec->born, sizeof rec->born, 64, nullptr, nullptr, &ratings, 0);
    format(rec->throws, sizeof rec->throws, 67, nullptr, nullptr, &ratings, 0);
    format(rec->bats, sizeof rec->bats, 66, nullptr, nullptr, &ratings, 0);
    format(rec->position, sizeof rec->position, 61, nullptr, nullptr, &ratings, 0);
    format(rec->jersey, sizeof rec->jersey, 68, nullptr, nullptr, &ratings, 0);
    const int *ids = rec->isPitcher ? FESTATPLAYER_pitcherIds : FESTATPLAYER_batterIds;
    // The split applies to these rows alone; the biographical fields above are formatted with 0.
    for (int k = 0; k < FESTATPLAYER_STATS; k++)
        format(rec->stats[k], sizeof rec->stats[k], ids[k], &batter, pb, &ratings, uint32_t(rec->split));
    // The scouting report's ratings.
    static constexpr int pitchIds[8] = {54, 55, 57, 56, 58, 59, 60, 61};
    // Throwing speed, arm accuracy, fielding accuracy and reaction time, as pitcherScouting labels
    // them in rows 8 to 11.
    static constexpr int fieldIds[4] = {19, 20, 21, 23};
    // The order follows batterScouting, not the attribute numbers: throwing speed (19) comes
    // ninth, after aggressiveness (45).
    static constexpr int batIds[10] = {15, 16, 17, 18, 20, 21, 22, 45, 19, 23};
    // Batters fill ten of the twelve entries, so clearing first keeps a previous pitcher's last
    // two ratings from lingering.
    std::memset(rec->scouting, 0, sizeof rec->scouting);
    if (rec->isPitcher) {
        for (int k = 0; k < 8; k++)
            rec->scouting[k] = uint8_t(PLAYERDB_GetPitcherAttribute(&pitcherRatings, pitchIds[k]));
        for (int k = 0; k < 4; k++) rec->scouting[8 + k] = uint8_t(PLAYERDB_GetAttribute(&ratings, fieldIds[k]));
    } else {
        for (int k = 0; k < 10; k++) rec->scouting[k] = uint8_t(PLAYERDB_GetAttribute(&ratings, batIds[k]));
    }
    int counts[3], percents[3];
    chartCounts(*rec, batter, file, counts);
    FESTATPLAYER_HitChart(counts, percents);
    for (int k = 0; k < 3; k++) std::snprintf(rec->percents[k], sizeof rec->percents[k], "%i%s", percents[k], "%");
    // The ten opponent attributes form two runs of five, one for each grid of the match-up page:
    // 78 to 82 and 83 to 87 for pitchers, 24 to 28 and 29 to 33 for batters.
    matchupList(file, rec->isPitcher ? 78 : 24, rec->matchups[0]);
    matchupList(file, rec->isPitcher ? 83 : 29, rec->matchups[1]);
}

namespace {

// ---- The screen ----

constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;
// Indexed by page number, 0 to 3, as are pageTitles and the branches of drawPage.
const char *const pageGroups[4] = {"STATSGROUP", "SCTREPORTGROUP", "HITCHARTGROUP", "MATCHUPGROUP"};
const char *const pageButtons[4] = {"STATSOPTION", "SCOUTINGREPORT", "HITCHART", "MATCHUP"};
const char *const pageTitles[4] = {"Player Stats", "Scouting Report", "Hit Chart", "Match Up"};
// Indexed by chartMode, so the order must match the cases in chartCounts.
const char *const chartTitles[4] = {"Overall", "Fly Balls", "Grounders", "Home Runs"};
const char *const pitcherScouting[12] = {"FASTBALL:", "CURVEBALL:", "SLIDER:", "CHANGEUP:",
                                         "SINKER:", "SPLITTER:", "SCREWBALL:", "KNUCKLER:",
                                         "THROWING SPEED:", "ARM ACCURACY:", "FIELDING ACCURACY:",
                                         "REACTION TIME:"};
// The two blank labels pad the list to twelve, because drawPage reads twelve labels for either
// kind.
const char *const batterScouting[12] = {"CONTACT CHANCE:", "HIT CONTROL:", "BATTING POWER:",
                                        "SLUGGING ABILITY:", "ARM ACCURACY:", "FIELDING ACCURACY:",
                                        "RUNNING SPEED:", "AGGRESSIVENESS:", "THROWING SPEED:",
                                        "REACTION TIME:", " ", " "};

// What the screen keeps for one visit beyond the record. rosterCount bounds the stepping through
// players, and batterShown remembers which kind's situations are on the bar, so that a change of
// kind can be noticed.
struct Screen {
    int page = 0;
    int rosterCount = 0;
    int returnScreen = 2;
    bool batterShown = true;
    // The picture cache: a photograph per roster slot of the club shown.
    void *photos[25] = {};
    // The picture inside each loaded photograph; it is used only while the entry of the same slot
    // in `photos` is set.
    const void *pictures[25] = {};
};
Screen scr;
debugchannel playstatchannel = {0};

// The slot's photograph, loaded into the cache when it is not there yet.
void showPhoto() {
    const int s = FESTATPLAYER_record.slot;
    if (s < 0 || s >= 25) return;
    if (!scr.photos[s]) {
        // A failed load is just logged. The entry then stays null, the photograph is shown as
        // empty, and the next visit to the slot tries again.
        const int result = FE_LoadPictureSlot(scr.photos, &scr.pictures[s],
                                              FESTATPLAYER_record.team, s, s, 25);
        if (result) debugprintf(&playstatchannel, 0, "Out of Ram! Error Condition is %i\n", result);
    }
    FE_ShowPhotograph("PLAYERPHOTO", scr.photos[s] ? scr.pictures[s] : nullptr);
}

FELAYOUTSTRUCT *node(const char *name) { return FE_FindNode(FE_root, name); }

// Copies the text into the node's own buffer and points the node at it, so the caller's string
// need not outlive the call. A name missing from the layout is ignored.
void setText(const char *name, const char *text) {
    FELAYOUTSTRUCT *n = node(name);
    if (!n) return;
    FMT_CopyField(n->textBuf, sizeof n->textBuf, text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

void gridText(FELAYOUTSTRUCT *g, int row, int column, const char *text) { FE_GridSetCellText(g, row, column, text); }

void drawPage() {
    const FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    if (scr.page == 0) {
        if (FELAYOUTSTRUCT *g = node("DATAGRID3")) {
            FE_GridClearAllText(g);
            const char *const *labels = rec.isPitcher ? FESTATPLAYER_pitcherLabels : FESTATPLAYER_batterLabels;
            for (int k = 0; k < FESTATPLAYER_STATS; k++) {
                // Labels and values alternate by row, four stats across. Stat 6 has its label in
                // row 2, column 2 and its value just below in row 3; twenty stats fill ten rows.
                gridText(g, 2 * (k / 4), k % 4, labels[k]);
                gridText(g, 2 * (k / 4) + 1, k % 4, rec.stats[k]);
            }
            for (int r = 0; r < 10; r += 2) FE_GridSetRowTextColour(g, r, WHITE, BLACK);
            FE_GridSetAllJustify(g, 1);
            g->redrawMark = 1;
        }
        if (FELAYOUTSTRUCT *g = node("DATAGRID2")) {
            FE_GridClearAllText(g);
            const char *left[3] = {"POSITION", "BATS", "THROWS"}, *right[3] = {"HEIGHT", "WEIGHT", "D.O.B."};
            const char *leftValues[3] = {rec.position, rec.bats, rec.throws};
            const char *rightValues[3] = {rec.height, rec.weight, rec.born};
            for (int r = 0; r < 3; r++) {
                gridText(g, r, 0, left[r]);
                gridText(g, r, 1, leftValues[r]);
                gridText(g, r, 2, right[r]);
                gridText(g, r, 3, rightValues[r]);
            }
            g->redrawMark = 1;
        }
    } else if (scr.page == 1) {
        if (FELAYOUTSTRUCT *g = node("DATAGRID6")) {
            FE_GridClearAllText(g);
            const char *const *labels = rec.isPitcher ? pitcherScouting : batterScouting;
            const int rows = rec.isPitcher ? 12 : 10;
            for (int r = 0; r < 12; r++) {
                gridText(g, r, 0, labels[r]);
                char v[8];
                std::snprintf(v, sizeof v, "%i", rec.scouting[r]);
                // A batter's last two rows get a blank instead of the zero left in the record.
                gridText(g, r, 1, r < rows ? v : " ");
            }
            g->redrawMark = 1;
        }
    } else if (scr.page == 2) {
        setText("LEFTPERCENT", rec.percents[0]);
        setText("CENTERPERCENT", rec.percents[1]);
        setText("RIGHTPERCENT", rec.percents[2]);
        setText("HCTEXT", chartTitles[std::clamp<int>(rec.chartMode, 0, 3)]);
    } else {
        const char *grids[2] = {"DATAGRID4", "DATAGRID5"};
        for (int list = 0; list < 2; list++)
            if (FELAYOUTSTRUCT *g = node(grids[list])) {
                FE_GridClearAllText(g);
                for (int r = 0; r < 5; r++) gridText(g, r, 0, rec.matchups[list][r]);
                g->redrawMark = 1;
            }
    }
}

// The common last step of the handlers that change the selection: recompute, then redraw the
// header and the visible page. Filling has to come first, since the name, jersey and logo are
// taken from the record.
void refill() {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    FESTATPLAYER_Fill(&rec);
    setText("PLAYERNAME", rec.name);
    setText("PLAYERPOS", rec.jersey);
    // The extra teams show the free agents' logo and name (frame 33).
    FE_SelectFrameByName("TEAMLOGO", rec.team < 32 ? rec.team : 33);
    FE_SelectFrameByName("TEAMNAME", rec.team < 32 ? rec.team : 33);
    drawPage();
    FE_MarkAllDirty();
}

// Back to the kind's "Overall" with the kind's situations on the bar.
void resetSituation() {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    const bool pitcher = rec.isPitcher;
    const int entry = FESTATPLAYER_SituationEntry(0, pitcher);
    rec.split = FESTATPLAYER_situations[entry].split;
    FE_SetScrollBar("SITUATIONSCROLL", pitcher ? 9 : 18, 0);
    setText("SITUATIONTEXT", FESTATPLAYER_situations[entry].name);
    scr.batterShown = !pitcher;
}

void showPlayer() {
    // The kind decides the split before the fill: fill once to learn it, and again when the
    // kind changed.
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    FESTATPLAYER_Fill(&rec);
    // The two flags are opposites while the bar suits the player, so equal values mean that the
    // kind changed. From one batter to another the chosen situation is kept; from a batter to a
    // pitcher it goes back to "Overall", as the old split belongs to the other run of the table.
    if (bool(rec.isPitcher) == scr.batterShown) resetSituation();
    refill();
}

void stepPlayer(int step) {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    if (scr.rosterCount <= 0) return; // no players: the page stays empty
    // The step wraps round the roster. Adding the count first keeps the sum from going negative:
    // slot 0 stepped by -1 in a roster of 25 gives 24.
    rec.slot = uint8_t((rec.slot + step + scr.rosterCount) % scr.rosterCount);
    showPhoto();
    showPlayer();
    FE_PlaySound(1005);
}
void onLeft(FELAYOUTSTRUCT *) { stepPlayer(+1); }
void onRight(FELAYOUTSTRUCT *) { stepPlayer(-1); }

void onSituation(FELAYOUTSTRUCT *bar) {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    const int entry = FESTATPLAYER_SituationEntry(bar->value, rec.isPitcher);
    rec.split = FESTATPLAYER_situations[entry].split;
    setText("SITUATIONTEXT", FESTATPLAYER_situations[entry].name);
    refill();
    FE_PlaySound(1005);
}

// Switches to the first player of another club. The first fill finds out whether he is a pitcher,
// resetSituation picks the split from that, and refill then computes the figures with it.
void newClub(int team) {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    rec.team = uint8_t(team);
    rec.slot = 0;
    // Held to 25, the number of slots in the photograph cache.
    scr.rosterCount = std::clamp(LEAGUE_GetRosterCount(team), 0, 25);
    // The cache is keyed by slot alone, so the old club's photographs must go before showPhoto
    // runs, or slot 0 would show the previous club's player.
    FE_FreePictureSlots(scr.photos, 25);
    if (scr.rosterCount > 0) showPhoto();
    else FE_ShowPhotograph("PLAYERPHOTO", nullptr);
    FESTATPLAYER_Fill(&rec);
    resetSituation();
    refill();
}

// Under flow list 23 the bar may stop only at teams of the series list, so a move is carried on in
// its own direction to the next listed one.
void onTeams(FELAYOUTSTRUCT *bar) {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    const int from = FESTATPLAYER_PositionOfTeam(rec.team);
    int team = FESTATPLAYER_TeamOfPosition(bar->value);
    if (FE_screenLoop.flowList == 23)
        team = FESTATPLAYER_StepToListedTeam(bar->value, bar->value < from ? -1 : 1,
                                             LEAGUE_GetSeriesTeamList(), rec.team);
    // The bar is put back on the team actually chosen, which can differ from where the pointer
    // left it.
    FE_SetScrollBarPos(bar, FESTATPLAYER_PositionOfTeam(team), 0);
    if (team != rec.team) newClub(team);
    FE_PlaySound(1005);
}

void showPage(int page) {
    scr.page = page;
    for (int k = 0; k < 4; k++) {
        if (FELAYOUTSTRUCT *g = node(pageGroups[k])) {
            if (k == page)
                FE_ShowNode(g);
            else
                FE_HideNode(g);
        }
    }
    setText("INFOTEXT", pageTitles[page]);
    // The chart's percentages are worked out again for the current chartMode before the page is
    // drawn.
    if (page == 2) FESTATPLAYER_Fill(&FESTATPLAYER_record);
    drawPage();
    FE_MarkAllDirty();
    FE_PlaySound(FE_SND_ACCEPT);
}
void onStats(FELAYOUTSTRUCT *) { showPage(0); }
void onScouting(FELAYOUTSTRUCT *) { showPage(1); }
void onChart(FELAYOUTSTRUCT *) { showPage(2); }
void onMatchup(FELAYOUTSTRUCT *) { showPage(3); }

void stepChart(int step) {
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    // The chart kinds stop at both ends instead of wrapping; at an end nothing is recomputed but
    // the sound still plays.
    const int mode = std::clamp(rec.chartMode + step, 0, 3);
    if (mode != rec.chartMode) {
        rec.chartMode = mode;
        refill();
    }
    FE_PlaySound(1005);
}
void onChartRight(FELAYOUTSTRUCT *) { stepChart(+1); }
void onChartLeft(FELAYOUTSTRUCT *) { stepChart(-1); }

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

// Runs one visit: takes the selected team and slot, sets up the nodes, then loops until an exit is
// asked for. It returns 0 on each path; where to go next is set through FE_GotoScreen or the flow
// table.
int FESTATPLAYER_PlayerStatsScreen(int) {
    scr = Screen{};
    scr.returnScreen = FE_GetReturnScreen();
    FESTATPLAYER_Record &rec = FESTATPLAYER_record;
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    // League modes 1 and 2 show the figures of the season being played; other modes show the
    // real-life ones.
    rec.source = league == 1 || league == 2 ? 0 : 1;
    if (!FE_OpenScreen("zstats", "playstat.fel")) return 0;
    rec.team = uint8_t(std::clamp<int>(FE_selTeam, 0, 34));
    rec.slot = uint8_t(std::clamp<int>(FE_selOther, 0, 24));
    rec.chartMode = 0;
    scr.rosterCount = std::clamp(LEAGUE_GetRosterCount(rec.team), 0, 25);
    const struct {
        const char *name;
        FE_NodeHook hook;
    } buttons[] = {{"STATSOPTION", onStats},   {"SCOUTINGREPORT", onScouting}, {"HITCHART", onChart},
                   {"MATCHUP", onMatchup},     {"PLAYERBUTLEFT", onLeft},      {"PLAYERBUTRIGHT", onRight},
                   {"HCRIGHT", onChartRight}, {"HCLEFT", onChartLeft}};
    for (const auto &b : buttons)
        if (FELAYOUTSTRUCT *n = node(b.name)) n->onPress = b.hook;
    static constexpr int bio[4] = {84, 84, 84, 84};
    for (const char *name : {"DATAGRID2", "DATAGRID3"})
        if (FELAYOUTSTRUCT *g = node(name))
            for (int c = 0; c < 4; c++) FE_GridSetColumnWidth(g, c, bio[c]);
    for (const char *name : {"DATAGRID4", "DATAGRID5"})
        if (FELAYOUTSTRUCT *g = node(name)) FE_GridSetColumnWidth(g, 0, 320);
    if (FELAYOUTSTRUCT *g = node("DATAGRID6")) {
        FE_GridSetColumnWidth(g, 0, 200);
        FE_GridSetColumnWidth(g, 1, 125);
    }
    FE_SetUpDataGrids();
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    FE_ShowModeTitle("MODE");
    // The kind has to be known before resetSituation can choose the bar's range and the split. The
    // refill before the loop then computes the figures with that split.
    FESTATPLAYER_Fill(&rec);
    scr.batterShown = !rec.isPitcher;
    resetSituation();
    if (FELAYOUTSTRUCT *n = node("SITUATIONSCROLL")) n->onChange = onSituation;
    // The bar has 34 positions, one for each team FESTATPLAYER_TeamOfPosition can give.
    FE_SetScrollBar("TEAMSCROLLBAR", 34, FESTATPLAYER_PositionOfTeam(rec.team));
    if (FELAYOUTSTRUCT *n = node("TEAMSCROLLBAR")) n->onChange = onTeams;
    scr.page = 0;
    for (int k = 1; k < 4; k++) FE_HideNodeByName(FE_root, pageGroups[k]);
    setText("INFOTEXT", pageTitles[0]);
    if (scr.rosterCount > 0) showPhoto();
    refill();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_CODE_LEFTMODE) break;
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            // Screen 2 is the fallback, both when the stored return screen is 0 or 1 and when
            // going to it fails.
            if (scr.returnScreen <= 1 || !FE_GotoScreen(scr.returnScreen)) FE_GotoScreen(2);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) {
            // Leaving for the main menu from the draft ends the draft's hold on its lists.
            if (FE_selFrom == 51) FEDRAFT_FreePool();
            break;
        }
        FE_Frame();
    }
    FE_EndScreen();
    // The loop's exits all come through here, so the cached photographs are released once per
    // visit, before the next one resets `scr` and loses the pointers.
    FE_FreePictureSlots(scr.photos, 25);
    FE_UnloadLayout();
    return 0;
}
