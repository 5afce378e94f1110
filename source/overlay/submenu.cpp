// The in-game roster menu's state, its column table and formatters, its lists and its
// input; and the position and status names the HUD shares with it. The drawing is in
// submenudraw.cpp.
#include "submenu.h"
#include "pause.h"
#include "pausepage.h"

#include "atbat.h"
#include "audio.h"
#include "bullpen.h"
#include "condition.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "stats.h"
#include "strategy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The index is the position code used throughout, so PITCHER is 1, the designated hitter 9 and a
// pinch hitter 10. Reordering the names would break SUBMENU_RowPosition and the actor lookups,
// which use the same numbers.
constexpr const char *names[14] = {"C",  "P",  "1B", "2B", "SS", "3B", "LF",
                                   "CF", "RF", "DH", "PH", "R",  "L",  "S"};
// The first two are position codes into names; PRIMARYPOSITION is an attribute id for
// PLAYERDB_GetAttribute, so its 9 has nothing to do with the DH's 9.
constexpr int PITCHER = 1, PINCHHITTER = 10, PRIMARYPOSITION = 9;

// A slot outside the roster gives -1, which matches no position, so ispitcher is false for it and
// SUBMENU_PositionName prints "-". The team is not checked and must be 0 or 1.
int primaryposition(int team, int slot) {
    if (slot < 0 || slot >= GAME_ROSTERSLOTS) return -1;
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(team)][size_t(slot)], PRIMARYPOSITION);
}
} // namespace

// The buffer needs at least three bytes, for a two-letter name and its terminator.
void SUBMENU_PositionName(int code, char *out) {
    std::strcpy(out, code >= 0 && code < 14 ? names[code] : "-");
}

// Outside the derby the answer is where the player is now, not his listed position: the team's ten
// actors are searched for his slot, and a player who is in none of them gets "-". In the derby the
// actors are not consulted and the primary position is shown.
void SUBMENU_FormatPosition(char *out, int team, int slot) {
    if (team < 0 || team > 1) {
        std::strcpy(out, "-");
        return;
    }
    if (GAME_state[GAME_DERBY]) {
        SUBMENU_PositionName(primaryposition(team, slot), out);
        return;
    }
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[team * 10 + i];
        // The roster slot is packed into teamBits and must be masked out before comparing.
        // Negative ratings mark an actor entry that holds no player.
        if (int(a.teamBits & GAME_TB_SLOT) != slot || a.ratings < 0) continue;
        int code = a.fieldingSlot;
        // A player who is not a pitcher by trade but stands in the pitcher's place is batting for
        // him, so he reads "PH" instead of "P".
        if (code == PITCHER && primaryposition(team, slot) != PITCHER)
            code = PINCHHITTER;
        SUBMENU_PositionName(code, out);
        return;
    }
    std::strcpy(out, "-");
}

// Indexed by the player's condition code: 0 is nothing, 1 to 5 a hot streak, 6 to 10 a cold
// streak, and injuries start at 11. Both FIRSTINJURY constants depend on that boundary, so entries
// cannot be inserted before it without changing them.
const char *const SUBMENU_statusNames[SUBMENU_STATUSCODES] = {
    "-",
    "Hot Streak", "Hot Streak", "Hot Streak", "Hot Streak", "Hot Streak",
    "Cold Streak", "Cold Streak", "Cold Streak", "Cold Streak", "Cold Streak",
    "Charlie Horse", "Bruised Arm", "Cuts on Leg", "Head Injury", "Concussion",
    "Hand Laceration", "Leg Laceration", "Arm Laceration", "Minor Bicep Tendonitis",
    "Minor Shoulder Strain", "Minor Hamstring Pull", "Minor Groin Pull", "Sore Back",
    "Sore Elbow", "Sore Knee", "Sore Leg", "Sore Arm", "Sore Hand", "Infection",
    "Hamstring Pull", "Shoulder Sprain", "Finger Sprain", "Minor Ankle Sprain",
    "Moderate Groin Pull", "Toe Sprain", "Knee Sprain", "Minor Wrist Sprain",
    "Rotator Cuff Tendonitis", "Seperated Shoulder", "Ankle Sprain", "Minor Back Strain",
    "Serious Laceration", "Serious Laceration", "Achilles Tendonitis"};

const char *SUBMENU_StatusName(int code) {
    return code >= 0 && code < SUBMENU_STATUSCODES ? SUBMENU_statusNames[code] : "-";
}

// Only injuries get a day count; streaks and the healthy "-" are printed bare. Null ratings count
// as code 0, which returns before the ratings are read again. With an end day of 50 and today at
// 47 the text ends in "(3 days)", and an end day already past shows 0 days.
void SUBMENU_InjuryLine(char *out, int size, const PLAYERDB_PlayerRatings *ratings) {
    if (!out || size <= 0) return;
    constexpr int CONDITION = 25, ENDDAY = 24, FIRSTINJURY = 11;
    const int code = ratings ? PLAYERDB_GetAttribute(ratings, CONDITION) : 0;
    const char *name = SUBMENU_StatusName(code);
    if (code < FIRSTINJURY || code >= SUBMENU_STATUSCODES) {
        std::snprintf(out, size_t(size), "%s", name);
        return;
    }
    const int days = std::max(0, PLAYERDB_GetAttribute(ratings, ENDDAY) - ROSTER_today);
    std::snprintf(out, size_t(size), "%s (%d day%s)", name, days, days == 1 ? "" : "s");
}

// ---------------------------------------------------------------------------------------
// The roster page

SUBMENU_State SUBMENU_state{};
// SUBMENU_PeriodName says "This Season" only for the value 1; any other value gives the '97 label.
uint8_t SUBMENU_seasonStatistics = 1;

namespace {

// A short alias for the shared state. Nearly everything below reads it implicitly, so the order in
// which its fields are set matters to the helpers called next.
SUBMENU_State &S = SUBMENU_state;
enum : int { CUECONFIRM = 102, CUEMOVE = 103 };
enum : int { DH = 9 };
// Two unrelated numbers that happen to be equal: THROWS is an attribute id, FIRSTINJURY the first
// condition code in SUBMENU_statusNames that is an injury.
enum : int { THROWS = 11, FIRSTINJURY = 11 };
// Ids for the pitcher record, read through pitcherattribute; they do not belong to the general
// ratings that attribute reads.
enum : int { ENERGY = 46, STAMINA = 53, ROLE = 63 };
// Bits of the pressed mask given to SUBMENU_Input. pointerbuttons returns the same bits, so mouse
// clicks run through the same branches as the pad.
enum : int {
    RED = 0x10, GREEN = 0x40, START = 0x80, SELECT = 0x100, L1 = 0x200, R1 = 0x400,
    YELLOW = 0x800, L2 = 0x1000, R2 = 0x2000, UP = 0x01, DOWN = 0x02, RIGHT = 0x04, LEFT = 0x08,
};

void cue(int n) { AUDIO_Command(n, 0); }
bool dhgame() { return FE_settings.byte(FE_DHRULE) == 1; }
int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }
// True while the team on show, which need not be the menu owner's, is at bat.
bool teambats() { return S.team == battingside(); }
bool playoffgame() { return FE_settings.byte(FE_GAMEMODE) == 2; }
// The clamp keeps loops over the roster inside the player arrays whatever count is reported.
int rostercount(int team) { return std::clamp(ROSTER_RosterCount(team), 0, int(GAME_ROSTERSLOTS)); }
// An out-of-range slot is pulled to the nearest real one, so this never signals a bad slot.
// Callers that must tell the difference go through primaryposition or pitcherof.
const PLAYERDB_PlayerRatings *ratingsof(int team, int slot) {
    return &ROSTER_gamePlayers[size_t(team & 1)][size_t(std::clamp(slot, 0, GAME_ROSTERSLOTS - 1))];
}
int attribute(int team, int slot, int id) { return PLAYERDB_GetAttribute(ratingsof(team, slot), id); }
bool ispitcher(int team, int slot) { return primaryposition(team, slot) == PITCHER; }
// Pitcher records are stored apart from the roster and reached through a table of 25 entries per
// team: slot 4 of team 1 is entry 29. An index of GAME_PITCHERSLOTS or more means the player has
// no pitcher record, and the result is null.
const PLAYERDB_PitcherRatings *pitcherof(int team, int slot) {
    if (slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * (team & 1) + slot];
    return index < GAME_PITCHERSLOTS ? &GAME_block.gamePitchers[size_t(team & 1)][size_t(index)] : nullptr;
}
// A player without a pitcher record reads as 0 for every id, which is why users of STAMINA as a
// divisor test it first.
int pitcherattribute(int team, int slot, int id) {
    const PLAYERDB_PitcherRatings *p = pitcherof(team, slot);
    return p ? PLAYERDB_GetPitcherAttribute(p, id) : 0;
}
// The slot plays for the team now.
bool onfield(int team, int slot) {
    // An actor's slot bits count only while its ratings index is not negative; otherwise an empty
    // entry could match a slot by chance.
    for (int p = 0; p < 10; p++) {
        const GAME_Actor &a = GAME_actors[team * 10 + p];
        if (a.ratings >= 0 && int(a.teamBits & GAME_TB_SLOT) == slot) return true;
    }
    return false;
}
void text(char *out, int size, const char *t) { std::snprintf(out, size_t(size), "%s", t); }

// ---- formatters ------------------------------------------------------------------------

void stat(char *out, int size, int team, int slot, int period, uint32_t split, int id) {
    // This also serves the columns whose formatter is null, called from SUBMENU_FormatCell.
    std::snprintf(out, size_t(size), "%d", STATS_GetPlayerStat(team, slot, period, id, split));
}
using Average = int32_t (*)(int, int, std::span<char>, int, uint32_t);
// Adapts a STATS formatter, whose arguments come in another order and which writes to a span, to
// the signature the column table needs. The last byte is forced to zero afterwards so the text
// ends even if the buffer was filled, which requires a size of at least 1.
template <Average f>
void average(char *out, int size, int team, int slot, int period, uint32_t split, int) {
    f(team, slot, std::span<char>(out, size_t(size)), period, split);
    out[size - 1] = 0;
}
// Hits over at-bats are taken under the split given. On the opponents' page that split starts at
// STATS_FIRSTOPPONENTS, so the same two statistics that describe a batter elsewhere describe here
// what the pitcher allowed.
void oppaverage(char *out, int size, int team, int slot, int period, uint32_t split, int) {
    const int h = STATS_GetPlayerStat(team, slot, period, STATS_HITS, split);
    const int ab = STATS_GetPlayerStat(team, slot, period, STATS_ATBATS, split);
    STATS_FormatAverage(h, ab, std::span<char>(out, size_t(size)));
    out[size - 1] = 0;
}
// As oppaverage, with total bases in place of hits.
void oppslugging(char *out, int size, int team, int slot, int period, uint32_t split, int) {
    const int tb = STATS_GetPlayerStat(team, slot, period, STATS_TOTALBASES, split);
    const int ab = STATS_GetPlayerStat(team, slot, period, STATS_ATBATS, split);
    STATS_FormatAverage(tb, ab, std::span<char>(out, size_t(size)));
    out[size - 1] = 0;
}
// A batter gets a dash and not a zero, so that he is not mistaken for a pitcher with nothing
// recorded.
void pitcheronly(char *out, int size, int team, int slot, int period, uint32_t split, int id) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    stat(out, size, team, slot, period, split, id);
}
void era(char *out, int size, int team, int slot, int period, uint32_t split, int) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    average<STATS_FormatEra>(out, size, team, slot, period, split, 0);
}
// The count is stored as outs, and SUBMENU_InningsText turns it into innings.
void innings(char *out, int size, int team, int slot, int period, uint32_t split, int) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    SUBMENU_InningsText(out, size, STATS_GetPlayerStat(team, slot, period, STATS_OUTS, split));
}
// Puts the same pitcher test in front of a formatter that lacks one, so that oppaverage and
// oppslugging can stand in the table as they are.
template <void (*f)(char *, int, int, int, int, uint32_t, int)>
void pitcheronlyof(char *out, int size, int team, int slot, int period, uint32_t split, int id) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    f(out, size, team, slot, period, split, id);
}
void injuries(char *out, int size, int team, int slot, int, uint32_t, int) {
    SUBMENU_InjuryLine(out, size, ratingsof(team, slot));
}
// For rating columns the table's statistic field carries an attribute id, such as 12 for "Age",
// and not a STATS number.
void rating(char *out, int size, int team, int slot, int, uint32_t, int id) {
    std::snprintf(out, size_t(size), "%d", attribute(team, slot, id));
}
// Eight bytes are enough, as the names SUBMENU_RosterPosition writes have at most two letters.
void position(char *out, int size, int team, int slot, int, uint32_t, int) {
    char name[8];
    SUBMENU_RosterPosition(name, team, slot);
    text(out, size, name);
}
void status(char *out, int size, int team, int slot, int, uint32_t, int) {
    SUBMENU_PitcherStatus(out, size, team, slot);
}
void throws(char *out, int size, int team, int slot, int, uint32_t, int) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    text(out, size, attribute(team, slot, THROWS) == 1 ? "L" : "R");
}
void energy(char *out, int size, int team, int slot, int, uint32_t, int) {
    SUBMENU_EnergyText(out, size, team, slot);
}
void stamina(char *out, int size, int team, int slot, int, uint32_t, int) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    std::snprintf(out, size_t(size), "%d", pitcherattribute(team, slot, STAMINA));
}
// The table's statistic field carries the rank here, 1 for the best pitch to 4 for the fourth.
void bestpitch(char *out, int size, int team, int slot, int, uint32_t, int rank) {
    SUBMENU_BestPitchText(out, size, team, slot, rank);
}

} // namespace

// The column table: label, formatter (null: the statistic), page, statistic.
constexpr SUBMENU_Column SUBMENU_columns[SUBMENU_COLUMNS] = {
    {"AVG", average<STATS_FormatBattingAverage>, 0, 0},
    {"HR", nullptr, 0, STATS_HOMERUNS},
    {"RBI", nullptr, 0, STATS_RBI},
    {"AB", nullptr, 0, STATS_ATBATS},
    {"OB%", average<STATS_FormatOnBase>, 0, 0},
    {"SLG%", average<STATS_FormatSlugging>, 0, 0},
    {"H", nullptr, 0, STATS_HITS},
    {"1B", nullptr, 0, STATS_SINGLES},
    {"2B", nullptr, 0, STATS_DOUBLES},
    {"3B", nullptr, 0, STATS_TRIPLES},
    {"R", nullptr, 0, STATS_RUNS},
    {"SB", nullptr, 0, STATS_STOLENBASES},
    {"SB%", average<STATS_FormatStealPct>, 0, 0},
    {"BoB", nullptr, 0, STATS_WALKS},
    {"K", nullptr, 0, STATS_STRIKEOUTS},
    {"G", nullptr, 0, STATS_GAMES},
    {"E", nullptr, 1, STATS_ERRORS},
    {"PO", nullptr, 1, STATS_PUTOUTS},
    {"A", nullptr, 1, STATS_ASSISTS},
    {"DP", nullptr, 1, STATS_DOUBLEPLAYS},
    {"Injuries/Streaks", injuries, 4, 0},
    {nullptr, nullptr, 4, 0},
    {nullptr, nullptr, 4, 0},
    {"Age", rating, 4, 12},
    {"Pos", position, 4, 0},
    {"Power", rating, 4, 17},
    {"Control", rating, 4, 16},
    {"Contact", rating, 4, 15},
    {"Arm", rating, 4, 19},
    {"Speed", rating, 4, 22},
    {"Reaction", rating, 4, 23},
    {"W", pitcheronly, 2, STATS_WINS},
    {"L", pitcheronly, 2, STATS_LOSSES},
    {"ERA", era, 2, 0},
    {"IP", innings, 2, 0},
    {"Sv", pitcheronly, 2, STATS_SAVES},
    {"BSv", pitcheronly, 2, STATS_BLOWNSAVES},
    {"GS", pitcheronly, 2, STATS_STARTS},
    {"CG", pitcheronly, 2, STATS_COMPLETEGAMES},
    {"Hld", pitcheronly, 2, STATS_HOLDS},
    {"Pitches", pitcheronly, 2, STATS_PITCHES},
    {"Strikes", pitcheronly, 2, STATS_STRIKESTHROWN},
    {"Balls", pitcheronly, 2, STATS_BALLSTHROWN},
    {"Status", status, 5, 0},
    {nullptr, nullptr, 5, 0},
    {"Throws", throws, 5, 0},
    {"Energy", energy, 5, 0},
    {"Stamina", stamina, 5, 0},
    {"Best Pitch", bestpitch, 5, 1},
    {"2nd", bestpitch, 5, 2},
    {"3rd", bestpitch, 5, 3},
    {"4th", bestpitch, 5, 4},
    {"Opp. Avg", pitcheronlyof<oppaverage>, 3, 0},
    {"H", pitcheronly, 3, STATS_HITS},
    {"HR", pitcheronly, 3, STATS_HOMERUNS},
    {"Opp. SLG", pitcheronlyof<oppslugging>, 3, 0},
    {"BoB", pitcheronly, 3, STATS_WALKS},
    {"HBP", pitcheronly, 3, STATS_HITBYPITCH},
    {"K", pitcheronly, 3, STATS_STRIKEOUTS},
    {"Faced", pitcheronly, 3, STATS_PLATEAPPEARANCES},
};

// The order is that of the page numbers in the column table, which also index situationcounts,
// firstline and the state's situation array.
const char *const SUBMENU_pageNames[SUBMENU_COLUMNPAGES] = {
    "Batting", "Fielding", "Pitching", "Opp. Batting", "Ratings", "Pitcher Ratings"};
// Runs parallel to battingsplits: the same index names a situation here and selects its statistics
// there, so the two must be changed together.
const char *const SUBMENU_situationNames[SUBMENU_SITUATIONNAMES] = {
    "Overall",     "vs. Left",       "vs. Right",         "Scoring Pos",    "Home",
    "Away",        "Bases Empty",    "Runners On",        "Scoring Pos/2 Out", "Close and Late",
    "Bases Loaded", "on Grass",      "on Turf",           "Day Games",      "Night Games",
    "First Pitch", "Two Strikes",    "First 2/3rds",      "Last 3rd",       "Pre-All-Star",
    "Post-All-Star"};

namespace {
// One statistics line serves a pair of opposite situations. The line is counted from the page's
// first line, and secondHalf asks for the complement by adding STATS_NOT.
struct Situation {
    uint8_t line, secondHalf;
};
constexpr Situation battingsplits[21] = {{0, 0}, {1, 0}, {1, 1}, {2, 0},  {3, 0},  {3, 1},  {5, 0},
                                         {5, 1}, {4, 0}, {6, 0}, {7, 0},  {8, 0},  {8, 1},  {9, 0},
                                         {9, 1}, {10, 0}, {11, 0}, {12, 0}, {12, 1}, {13, 0}, {13, 1}};
// Fielding has the overall figures alone, and the two ratings pages have 0 because ratings are not
// split. Pitching offers the first nine names only.
constexpr int situationcounts[SUBMENU_COLUMNPAGES] = {21, 1, 9, 21, 0, 0};
// Where each page's block of lines begins; batting and fielding share the block at 0.
constexpr int firstline[SUBMENU_COLUMNPAGES] = {0, 0, STATS_FIRSTPITCHING, STATS_FIRSTOPPONENTS, 0, 0};

// The first column of the pitcher ratings page, found once.
int pitcherratingscolumn() {
    // The search gives column 43, "Status", with the table as it stands, and keeps following the
    // table if columns are added before it. The result is held in a static, so the search is made
    // on the first call only.
    static const int column = [] {
        for (int c = 0; c < SUBMENU_COLUMNS; c++)
            if (SUBMENU_columns[c].page == 5) return c;
        return 0;
    }();
    return column;
}
} // namespace

int SUBMENU_SituationCount(int page) {
    return page >= 0 && page < SUBMENU_COLUMNPAGES ? situationcounts[page] : 0;
}

uint32_t SUBMENU_Split(int page, int situation) {
    // Besides giving unsplit pages a plain 0, this turns away bad page numbers before they index
    // firstline, and keeps the clamp below from getting an upper bound of -1.
    if (SUBMENU_SituationCount(page) == 0) return 0;
    situation = std::clamp(situation, 0, SUBMENU_SituationCount(page) - 1);
    const Situation s = battingsplits[situation]; // the pitching list is its first nine
    // For the pitching page and situation 2, "vs. Right", the entry is {1, 1}, which gives
    // STATS_FIRSTPITCHING + 1 with STATS_NOT set.
    return uint32_t(firstline[page] + s.line) | (s.secondHalf ? STATS_NOT : 0u);
}

// ---- texts -----------------------------------------------------------------------------

void SUBMENU_InningsText(char *out, int size, int outs) {
    // The digit after the point counts thirds, not tenths: 20 outs are 6 whole innings and 2 outs,
    // written "6.2". Whole innings are written without a point, and from 1000 innings on the
    // thirds are dropped.
    const int whole = outs / 3, thirds = outs % 3;
    if (whole < 1000 && thirds)
        std::snprintf(out, size_t(size), "%0d.%d", whole, thirds);
    else
        std::snprintf(out, size_t(size), "%d", whole);
}

// Stamina runs on a scale of 99 and energy on one of 255, so stamina is scaled up to give the full
// energy before the percentage is taken. Stamina 60 gives 60 * 255 / 99 = 154, and energy 100 is
// then 100 * 100 / 154 = 64%.
void SUBMENU_EnergyText(char *out, int size, int team, int slot) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    // A pitcher without stamina (an edited players file can hold 0) has no energy to spend.
    const int full = pitcherattribute(team, slot, STAMINA) * 255 / 99;
    const int percent = full > 0 ? pitcherattribute(team, slot, ENERGY) * 100 / full : 0;
    std::snprintf(out, size_t(size), "%d%%", percent);
}

// The line is put together in a fixed order: injury, where the pitcher is, whether his arm is
// warm, and tiredness with the days of rest. A fit and fresh one might read "Bench/Cold".
void SUBMENU_PitcherStatus(char *out, int size, int team, int slot) {
    if (!ispitcher(team, slot)) return text(out, size, "-");
    char line[96] = "";
    const int code = attribute(team, slot, 25);
    if (code >= FIRSTINJURY && code < SUBMENU_STATUSCODES) std::strcat(line, "Injured/");
    // Being on the field is tested before having appeared, so a pitcher now in the game reads
    // "Playing" whatever STATS_HasAppeared says of him. Warming up is asked about only for those
    // who can still come in.
    if (onfield(team, slot))
        std::strcat(line, "Playing");
    else if (STATS_HasAppeared(team, slot))
        std::strcat(line, "Unavailable");
    else
        std::strcat(line, ATBAT_IsWarming(team, slot) ? "Throwing" : "Bench");
    std::strcat(line, ATBAT_ArmWarmth(team, slot) >= ATBAT_FULLWARM ? "/Warm" : "/Cold");
    const int full = pitcherattribute(team, slot, STAMINA) * 255 / 99;
    const int now = pitcherattribute(team, slot, ENERGY);
    const int percent = full > 0 ? now * 100 / full : 0;
    // From 61% up nothing is added. 41 to 60 is "Fatigued", 21 to 40 "Tired" and 20 or less
    // "Exhausted"; a pitcher with no stamina counts as 0% and so falls in the last group.
    if (percent < 61) {
        std::strcat(line, percent > 40 ? "/Fatigued" : percent > 20 ? "/Tired" : "/Exhausted");
        // The missing energy is divided by 63 a day, and one day is added so that the count is
        // never 0. With 154 full and 60 left, 94 / 63 + 1 gives 2 days.
        const int days = std::max(0, full - now) / 63 + 1;
        const size_t at = std::strlen(line);
        std::snprintf(line + at, sizeof line - at, " (%d day%s)", days, days == 1 ? "" : "s");
    }
    text(out, size, line);
}

void SUBMENU_BestPitchText(char *out, int size, int team, int slot, int rank) {
    static constexpr const char *names[ATBAT_RATEDTYPES] = {"Fast",    "",      "Change",
                                                             "Sinker",  "Knuckle", "Slider",
                                                             "Curve",   "Screw", "Splitter"};
    // Ranks start at 1, and the test keeps rank - 1 from going below the array.
    if (!ispitcher(team, slot) || rank < 1) return text(out, size, "-");
    // Pitches without a positive rating are left out before sorting, so a pitcher with three rated
    // pitches gets "-" for the fourth.
    int types[ATBAT_RATEDTYPES], n = 0;
    for (int t = 0; t < ATBAT_RATEDTYPES; t++)
        if (ATBAT_PitchRatingRaw(team, slot, t) > 0) types[n++] = t;
    // The stable sort leaves equal ratings in table order. With Fast and Curve at 80 and Change at
    // 60, rank 1 is Fast, rank 2 Curve and rank 3 Change, the same on every redraw.
    std::stable_sort(types, types + n, [&](int a, int b) {
        return ATBAT_PitchRatingRaw(team, slot, a) > ATBAT_PitchRatingRaw(team, slot, b);
    });
    text(out, size, rank <= n ? names[types[rank - 1]] : "-");
}

// Pitchers show their role instead of "P": 0 is a starter, 3 a closer and the rest relievers. A
// pitcher without a record has role 0 and so reads "SP". Other players show their primary
// position, not the one they play now.
void SUBMENU_RosterPosition(char *out, int team, int slot) {
    if (ispitcher(team, slot)) {
        const int role = pitcherattribute(team, slot, ROLE);
        std::strcpy(out, role == 0 ? "SP" : role == 3 ? "CP" : "RP");
        return;
    }
    SUBMENU_PositionName(primaryposition(team, slot), out);
}

void SUBMENU_FormatCell(char *out, int size, int c, int team, int slot) {
    if (!out || size <= 0) return;
    // The text is emptied first, so a column that is out of range or has no label leaves an empty
    // cell instead of the buffer's old contents.
    out[0] = 0;
    if (c < 0 || c >= SUBMENU_COLUMNS || !SUBMENU_columns[c].label) return;
    const SUBMENU_Column &col = SUBMENU_columns[c];
    // The situation is remembered for each page separately, so the split comes from the page this
    // column is on, which need not be the page of the first column shown.
    const uint32_t split = SUBMENU_Split(col.page, S.situation[col.page]);
    if (col.format)
        col.format(out, size, team, slot, S.period, split, col.stat);
    else
        stat(out, size, team, slot, S.period, split, col.stat);
}

const char *SUBMENU_PeriodName() {
    if (S.period == STATS_THISGAME) return "Today";
    if (S.period == STATS_PLAYOFFS) return "Playoffs";
    return SUBMENU_seasonStatistics != 1 ? "'97 Season" : "This Season";
}

// The title is that of the first column's page. Situation 0, "Overall", is left out, so the
// batting page reads "Batting" and with situation 1 "Batting (vs. Left)".
void SUBMENU_BlockTitle(char *out, int size) {
    const int page = SUBMENU_columns[std::clamp(S.firstColumn, 0, SUBMENU_COLUMNS - 1)].page;
    const int situation = S.situation[page];
    if (situation <= 0 || situation >= SUBMENU_SITUATIONNAMES)
        text(out, size, SUBMENU_pageNames[page]);
    else
        std::snprintf(out, size_t(size), "%s (%s)", SUBMENU_pageNames[page], SUBMENU_situationNames[situation]);
}

// ---- rows ------------------------------------------------------------------------------

int SUBMENU_OwnerTeam() {
    // Decides whether changes are allowed: yellow, green and the legends all ask this before
    // offering to alter the team on show.
    return CONTROLLER_Side(PAUSE_GetOwnerController()) == S.team ? 1 : 0;
}

int SUBMENU_LineupRows() { return dhgame() ? 10 : 9; }

// Turns a lineup row into a fielding position, which in turn is the actor's index within the team.
// By position the two are the same number; by order the row looks up the batting order first.
int SUBMENU_RowPosition(int row) {
    row = std::clamp(row, 0, 9);
    if (!S.byOrder) return row;
    int p = std::min<int>(GAME_block.battingOrder[S.team & 1][row], 9);
    // In a DH game the entries for the pitcher and the DH trade places: an order entry of 1 shows
    // position 9 and an entry of 9 shows position 1. Both are exchanged so that no position
    // appears twice.
    if (dhgame()) p = p == PITCHER ? DH : p == DH ? PITCHER : p;
    return p;
}

// The actors of team 1 follow the ten of team 0, so row position 4 of team 1 is actor 14.
int SUBMENU_RowSlot(int row) {
    return int(GAME_actors[(S.team & 1) * 10 + SUBMENU_RowPosition(row)].teamBits & GAME_TB_SLOT);
}

// Tells who may replace the player in the selected row, so team, selected, byOrder and pinch must
// be set before it is asked. Anyone who has already appeared is out. A pitcher's place takes
// pitchers, or also batters when pinch is set and the team is batting; other places never take
// pitchers.
int SUBMENU_Listable(int slot) {
    if (slot < 0 || slot >= rostercount(S.team) || STATS_HasAppeared(S.team, slot)) return 0;
    const bool pitcher = ispitcher(S.team, slot);
    if (SUBMENU_RowPosition(S.selected) == PITCHER) return pitcher || (S.pinch && teambats());
    return pitcher ? 0 : 1;
}

namespace {

// Returns -1 when nobody can come in, which both callers test before they use it as a cursor.
int firstlistable() {
    for (int slot = 0; slot < rostercount(S.team); slot++)
        if (SUBMENU_Listable(slot)) return slot;
    return -1;
}

// A lineup row the swap list may choose.
bool swappable(int row) {
    // The selected player cannot trade with himself, and the pitcher and the DH take no part in
    // position swaps.
    const int p = SUBMENU_RowPosition(row);
    return row != S.selected && p != PITCHER && p != DH;
}

// The row the lineup or swap cursor reaches from `from` in a direction, wrapping and, in
// the swap list, skipping rows that cannot be chosen.
int steprow(int from, int dir) {
    const int n = SUBMENU_LineupRows();
    int row = from;
    for (int k = 0; k < n; k++) {
        // Adding n before the remainder keeps an upward step from going negative: from row 0 of 9,
        // (0 - 1 + 9) % 9 is 8. The loop makes at most one full round, so it ends even if no row
        // can be chosen.
        row = (row + dir + n) % n;
        if (S.list != SUBMENU_SWAP || swappable(row)) return row;
    }
    return from;
}

// The next slot of the substitute or roster list in a direction; the cursor when none.
int stepslot(int from, int dir) {
    // Unlike steprow this does not wrap. At the end of the list, or with only unlisted slots
    // ahead, the cursor stays where it is.
    for (int slot = from + dir; slot >= 0 && slot < rostercount(S.team); slot += dir)
        if (S.list == SUBMENU_ROSTER || SUBMENU_Listable(slot)) return slot;
    return from;
}

// Keeps the cursor among the ten rows shown from the first row.
void scrolltocursor() {
    if (S.cursor < S.firstRow) S.firstRow = S.cursor;
    for (;;) {
        // Slots are not rows: in the substitute list the unlisted ones take no space, so only
        // listed slots between the first row and the cursor are counted. The first row then moves
        // on by one listed slot at a time until the cursor fits.
        int shown = 0;
        for (int slot = S.firstRow; slot < S.cursor; slot++)
            if (S.list == SUBMENU_ROSTER || SUBMENU_Listable(slot)) shown++;
        if (shown < SUBMENU_VISIBLEROWS) return;
        S.firstRow = stepslot(S.firstRow, 1);
    }
}

// A pitcher chosen from a list shows his ratings; the lineup gets back the columns it showed
// before, so that its batters are not left with a row of pitchers' dashes.
void showpitchercolumns() {
    // The column is kept only if none is kept yet. A second call, as when another pitcher is
    // warmed up, would otherwise store the pitcher ratings column and lose the lineup's.
    if (S.keptColumn < 0) S.keptColumn = S.firstColumn;
    S.firstColumn = pitcherratingscolumn();
}
// A kept column of -1 means there is nothing to restore, so calling this twice, or without
// showpitchercolumns before it, changes nothing.
void restorecolumns() {
    if (S.keptColumn >= 0) S.firstColumn = S.keptColumn;
    S.keptColumn = -1;
}

void showlineup() {
    S.list = SUBMENU_LINEUP;
    S.cursor = 0;
    S.firstRow = 0;
    restorecolumns();
}

// Back from the swap or substitute list, made or cancelled: the lineup's cursor stays on the
// row the player was working on, so that a second press acts on that player again.
void backtolineup() {
    // showlineup puts the cursor at 0, so the row has to be set after it.
    const int row = S.selected;
    showlineup();
    S.cursor = row;
}

void shownotice(int notice) {
    // While a notice is set, SUBMENU_Input does nothing but count the timer down, once per call.
    S.notice = uint8_t(notice);
    S.noticeTimer = SUBMENU_NOTICETICKS;
}

// The slot under a roster or lineup row on the screen, for the pointer.
// A click acts where it was pressed; without one the pointer hovers where it is.
int pointerrow(int *row) {
    // Gives -1 outside the panel, 0 inside it but not on a row, and 1 with *row set. The row
    // counts lines on the screen from the top, not roster slots. A line height of zero or less is
    // refused before it is used as a divisor.
    int x, y, w, h;
    SUBMENU_Panel(&x, &y, &w, &h);
    const PAUSE_MenuState &m = PAUSE_menu;
    const bool clicked = m.leftClick || m.rightClick;
    const int px = clicked ? m.clickX : m.pointerX, py = clicked ? m.clickY : m.pointerY;
    if (px < x || px >= x + w || py < y || py >= y + h) return -1;
    const int line = SUBMENU_LineHeight(), top = SUBMENU_RowsTop();
    if (py < top || line <= 0) return 0;
    *row = (py - top) / line;
    return *row < SUBMENU_VISIBLEROWS ? 1 : 0;
}

// The pointer's buttons for this tick: it chooses rows it moves over, and clicks.
int pointerbuttons() {
    PAUSE_MenuState &m = PAUSE_menu;
    // In a link game the pointer is ignored completely, both its clicks and its hovering.
    if (GAME_linkGame) return 0;
    int row = -1;
    const int where = pointerrow(&row);
    // Outside the panel a left click acts as Select and a right click as Start, so clicking beside
    // the list leaves it. On a row the same buttons mean Yellow and Green.
    if (where < 0) return (m.leftClick ? SELECT : 0) | (m.rightClick ? START : 0);
    if (where == 0) return 0;
    // The entry under the pointer, -1 for none.
    int target = -1;
    if (S.list == SUBMENU_LINEUP || S.list == SUBMENU_SWAP) {
        if (row < SUBMENU_LineupRows() && (S.list != SUBMENU_SWAP || swappable(row))) target = row;
    } else {
        // Finds the slot by counting listed slots down from the first row. With the first row at
        // slot 3 and slot 4 not listed, screen row 2 is reached through 3 and 5 and is slot 6. A
        // row below the last entry runs to the roster count and gives no target.
        int slot = S.firstRow;
        for (int k = 0; slot < rostercount(S.team); slot++) {
            if (S.list == SUBMENU_SUBSTITUTE && !SUBMENU_Listable(slot)) continue;
            if (k++ == row) break;
        }
        if (slot < rostercount(S.team)) target = slot;
    }
    // The cursor follows the pointer when it moves, and a click acts on the row under the
    // pointer even when the pointer has rested there while the keys moved the cursor.
    const bool clicked = m.leftClick || m.rightClick;
    if (m.pointerMoved || clicked) {
        if (target >= 0 && S.cursor != target) {
            S.cursor = target;
            cue(CUEMOVE);
        }
    }
    // A click on an empty row or one that cannot be chosen is dropped, so it never acts on the row
    // where the keys left the cursor.
    if (target < 0) return 0;
    return (m.leftClick ? YELLOW : 0) | (m.rightClick ? GREEN : 0);
}

// ---- legends ---------------------------------------------------------------------------

using Row = const char *const[4];
constexpr const char *KSTART = "\x84", *KSELECT = "\x85", *KBLUE = "\x80", *KUPDOWN = "\x89\x88",
                     *KLEFTRIGHT = "\x86 \x87", *KRED = "A", *KGREEN = "D", *KYELLOW = "S", *KL1 = "1",
                     *KR1 = "2", *KL2 = "3", *KR2 = "4";
// The rows common to the lineup legends. The texts only describe the buttons; what they do is
// decided in SUBMENU_Input, yellow and green, so a change there needs one here as well.
#define QV_BROWSE                                                                                  \
    {KSTART, "", "Start", "Resume Game"}, {KSELECT, "", "Select", "Exit Menu"},                   \
        {KUPDOWN, "", "", "Change Selection"}, {KLEFTRIGHT, "", "", "Change Stats"},                \
        {KL1, "", "L1", "Position/Batting Order"}, {KR1, "", "R1", "Season/Game Stats"},           \
        {KL2, "", "L2", "Swap Teams"}, {KR2, "", "R2", "Change Stat Situation"}
// For the lists in which a player is being chosen. Start and Select both cancel there, and
// swapping teams is not offered because the selected row belongs to the team on show.
#define QV_CHOOSE                                                                                  \
    {KSTART, KSELECT, "Start / Select", "Cancel"}, {KUPDOWN, "", "", "Change Selection"},          \
        {KLEFTRIGHT, "", "", "Change Stats"}, {KR1, "", "R1", "Season/Game Stats"},                \
        {KR2, "", "R2", "Change Stat Situation"}, {KBLUE, "", "Blue", "Help"}
// Has no Green row, because green refuses to swap positions while the team is batting.
Row battingRows[] = {QV_BROWSE,
                     {KYELLOW, "", "Yellow", "Substitute Player"},
                     {KRED, "", "Red", "Show Full Roster"},
                     {KBLUE, "", "Blue", "Help"}};
Row fieldingRows[] = {QV_BROWSE,
                      {KGREEN, "", "Green", "Swap Player"},
                      {KYELLOW, "", "Yellow", "Substitute Player"},
                      {KRED, "", "Red", "Show Full Roster"},
                      {KBLUE, "", "Blue", "Help"}};
Row otherRows[] = {QV_BROWSE, {KRED, "", "Red", "Show Full Roster"}, {KBLUE, "", "Blue", "Help"}};
// Green on the row under the cursor makes the swap, as it chose the first of the two.
Row swapRows[] = {{KGREEN, "", "Green", "Swap Player"}, QV_CHOOSE};
// Green is listed here and not in substituteRows because it warms up pitchers, and only a list
// opened from the pitcher's row holds them.
Row pitcherRows[] = {{KYELLOW, "", "Yellow", "Substitute Player"},
                     {KGREEN, "", "Green", "Start/Stop Warm Up"},
                     QV_CHOOSE};
Row substituteRows[] = {{KYELLOW, "", "Yellow", "Substitute Player"}, QV_CHOOSE};
Row rosterRows[] = {{KSTART, "", "Start", "Resume Game"},
                    {KSELECT, "", "Select", "Exit Menu"},
                    {KUPDOWN, "", "", "Change Selection"},
                    {KLEFTRIGHT, "", "", "Change Stats"},
                    {KR1, "", "R1", "Season/Game Stats"},
                    {KR2, "", "R2", "Change Stat Situation"},
                    {KL2, "", "L2", "Swap Teams"},
                    {KRED, "", "Red", "Show Lineup"},
                    {KGREEN, "", "Green", "Start/Stop Pitcher Warm Up"},
                    {KBLUE, "", "Blue", "Help"}};
// The opponent's roster lacks the warm-up row, as green acts on the owner's team only.
Row otherRosterRows[] = {{KSTART, "", "Start", "Resume Game"},
                         {KSELECT, "", "Select", "Exit Menu"},
                         {KUPDOWN, "", "", "Change Selection"},
                         {KLEFTRIGHT, "", "", "Change Stats"},
                         {KR1, "", "R1", "Season/Game Stats"},
                         {KR2, "", "R2", "Change Stat Situation"},
                         {KL2, "", "L2", "Swap Teams"},
                         {KRED, "", "Red", "Show Lineup"},
                         {KBLUE, "", "Blue", "Help"}};
#undef QV_BROWSE
#undef QV_CHOOSE
// The strip at the foot of the screen names the keys of each list and what they do there
// (Enter shows the other list, S substitutes, D swaps or warms a pitcher up), in few words.
namespace strip {
// Inside this namespace S is the key's text and hides the alias of the menu state.
constexpr const char *ESC = "ESC", *ENTER = "ENTER", *S = "S", *D = "D", *TAB = "TAB";
constexpr const char *RESUME = " - Resume Game", *CANCEL = " - Cancel", *HELP = " - Help",
                     *SUBSTITUTE = " - Substitute", *SWAP = " - Swap", *FULLROSTER = " - Full Roster",
                     *LINEUP = " - Lineup", *WARMUP = " - Warm Up";
// Key and action texts alternate, and a null ends the list because no length is stored with it.
const char *const batting[] = {ESC, RESUME, S, SUBSTITUTE, ENTER, FULLROSTER, TAB, HELP, nullptr};
const char *const fielding[] = {ESC, RESUME, D, SWAP, S, SUBSTITUTE, ENTER, FULLROSTER, TAB, HELP, nullptr};
const char *const other[] = {ESC, RESUME, ENTER, FULLROSTER, TAB, HELP, nullptr};
const char *const swap[] = {D, SWAP, ESC, CANCEL, TAB, HELP, nullptr};
const char *const pitcher[] = {S, SUBSTITUTE, D, WARMUP, ESC, CANCEL, TAB, HELP, nullptr};
const char *const substitute[] = {S, SUBSTITUTE, ESC, CANCEL, TAB, HELP, nullptr};
const char *const roster[] = {ESC, RESUME, ENTER, LINEUP, D, WARMUP, TAB, HELP, nullptr};
const char *const otherRoster[] = {ESC, RESUME, ENTER, LINEUP, TAB, HELP, nullptr};
} // namespace strip
// The row count is taken from the array's type, so a legend cannot disagree with its table. The
// legend keeps pointers to both tables, which must therefore have static storage.
template <size_t N>
constexpr PAUSE_ButtonLegend legendof(Row (&rows)[N], const char *const *strip) {
    return {int32_t(N), rows, strip};
}
const PAUSE_ButtonLegend battingLegend = legendof(battingRows, strip::batting),
                         fieldingLegend = legendof(fieldingRows, strip::fielding),
                         otherLegend = legendof(otherRows, strip::other), swapLegend = legendof(swapRows, strip::swap),
                         pitcherLegend = legendof(pitcherRows, strip::pitcher),
                         substituteLegend = legendof(substituteRows, strip::substitute),
                         rosterLegend = legendof(rosterRows, strip::roster),
                         otherRosterLegend = legendof(otherRosterRows, strip::otherRoster);

// The page holds one legend pointer, so this has to follow a change of list, team or selected row;
// SUBMENU_Input calls it at its end for that reason.
void selectlegend() { SUBMENU_rosterPage.legend = SUBMENU_Legend(); }

void openlist(int list) {
    S.list = uint8_t(list);
    selectlegend();
}

void yellow() {
    // The first press picks the player to be replaced and opens the substitute list; the second,
    // in that list, makes the change. Opponents cannot be picked, and the button does nothing in
    // the swap and roster lists.
    if (S.list == SUBMENU_LINEUP && SUBMENU_OwnerTeam()) {
        cue(CUECONFIRM);
        // The selected row has to be set before firstlistable is called, since SUBMENU_Listable
        // judges candidates by the position in that row.
        S.selected = S.cursor;
        const bool pitcherrow = SUBMENU_RowPosition(S.selected) == PITCHER;
        if (pitcherrow) showpitchercolumns();
        // With pinch off, the search finds only pitchers for the pitcher's place, so the change is
        // refused when none is left even if batters are available. Once one is found, pinch is
        // turned on and batters may be listed too while the team bats.
        S.pinch = 0;
        S.list = SUBMENU_SUBSTITUTE;
        const int first = firstlistable();
        if (first < 0) {
            // Undoes the list, cursor and columns set above before the notice is shown, so the
            // player is back in the lineup when it ends.
            backtolineup();
            shownotice(pitcherrow ? SUBMENU_NOPITCHERS : SUBMENU_NOFIELDERS);
            return;
        }
        S.pinch = 1;
        S.cursor = first;
        S.firstRow = first;
    } else if (S.list == SUBMENU_SUBSTITUTE) {
        if (!SUBMENU_Listable(S.cursor)) return;
        cue(CUECONFIRM);
        // The change is made before backtolineup, which overwrites the cursor that holds the
        // incoming player's slot.
        MANAGE_MovePlayerWithNotice(S.team, SUBMENU_RowPosition(S.selected), S.cursor);
        backtolineup();
        // A change the game asked for has only this one step, so the menu closes at once and the
        // next opening is an ordinary one, with the flag cleared.
        if (S.openedByGame) {
            S.byOrder = 1;
            S.openedByGame = 0;
            PAUSE_CloseMenu();
        }
    }
}

void green() {
    if (S.list == SUBMENU_LINEUP) {
        // Positions can be swapped only for the owner's team and only while it is in the field.
        if (!SUBMENU_OwnerTeam() || teambats()) return;
        const int p = SUBMENU_RowPosition(S.cursor);
        if (p == PITCHER || p == DH) return;
        cue(CUECONFIRM);
        S.selected = S.cursor;
        // The list must be set before steprow is called: only in the swap list does it skip the
        // pitcher, the DH and the player just selected.
        S.list = SUBMENU_SWAP;
        S.cursor = steprow(S.cursor, 1);
    } else if (S.list == SUBMENU_SWAP) {
        if (!swappable(S.cursor)) return;
        cue(CUECONFIRM);
        // Both rows are turned into positions here, before backtolineup moves the cursor off the
        // second one.
        MANAGE_SwapSlots(S.team, SUBMENU_RowPosition(S.selected), SUBMENU_RowPosition(S.cursor));
        backtolineup();
    } else if (SUBMENU_OwnerTeam() && ispitcher(S.team, S.cursor) && !STATS_HasAppeared(S.team, S.cursor)) {
        // Reached in the substitute and roster lists. Batters, pitchers who have already appeared
        // and opponents are passed over without a sound. The confirming cue comes only when
        // ATBAT_SetPitcherWarmup reports a nonzero result.
        showpitchercolumns();
        if (ATBAT_SetPitcherWarmup(2, S.team, S.cursor)) cue(CUECONFIRM);
    }
}

// L1 in the lineup and swap lists: batting order and positions trade, the cursor and the
// selected row staying on their players.
int samerow(int row, int byOrder) {
    // The position is read under the old order, then the order is switched and the row with that
    // position is looked for. If position 4 bats in row 2, row 4 by position becomes row 2 by
    // order. It leaves the new order set, and an unmatched row comes back unchanged.
    const int position = SUBMENU_RowPosition(row);
    S.byOrder = uint8_t(byOrder);
    for (int r = 0; r < SUBMENU_LineupRows(); r++)
        if (SUBMENU_RowPosition(r) == position) return r;
    return row;
}
void toggleorder() {
    const int old = S.byOrder, next = !old;
    S.byOrder = uint8_t(old);
    const int selected = samerow(S.selected, next);
    // samerow has left the new order in force, so the old one is put back before the cursor's row
    // is read; otherwise the cursor would be taken for a row of the wrong list.
    S.byOrder = uint8_t(old);
    const int cursor = samerow(S.cursor, next);
    S.selected = selected;
    S.cursor = cursor;
}

void toggleperiod() {
    // The choice is between today's game and one longer period, which is the playoffs in playoff
    // mode and the season otherwise.
    S.period = S.period == STATS_THISGAME ? (playoffgame() ? STATS_PLAYOFFS : STATS_SEASON) : STATS_THISGAME;
}

} // namespace

// The page has no menu items and works through its input, opening and drawing functions. The
// legend given here is just the starting one; selectlegend replaces it.
PAUSE_MenuPage SUBMENU_rosterPage = {0, 0, 1, nullptr, SUBMENU_Input, SUBMENU_Open, SUBMENU_Draw,
                                     &battingLegend, nullptr};

// Offers the keys that yellow and green will accept in the present state. A substitution for the
// pitcher has its own legend, and the lineup's depends on whether the team is batting or in the
// field.
const PAUSE_ButtonLegend *SUBMENU_Legend() {
    switch (S.list) {
        case SUBMENU_SWAP: return &swapLegend;
        case SUBMENU_SUBSTITUTE:
            return SUBMENU_RowPosition(S.selected) == PITCHER ? &pitcherLegend : &substituteLegend;
        case SUBMENU_ROSTER: return SUBMENU_OwnerTeam() ? &rosterLegend : &otherRosterLegend;
        default:
            if (!SUBMENU_OwnerTeam()) return &otherLegend;
            return teambats() ? &battingLegend : &fieldingLegend;
    }
}

const char *SUBMENU_ListTitle() {
    switch (S.list) {
        case SUBMENU_SWAP: return "Swap with";
        case SUBMENU_SUBSTITUTE: return S.openedByGame ? "Replace Pinch Hitter with" : "Substitute with";
        case SUBMENU_ROSTER: return SUBMENU_OwnerTeam() ? "Full Roster" : "Full Opponent Roster";
        default: return SUBMENU_OwnerTeam() ? "Current Lineup" : "Opponent Lineup";
    }
}

const char *SUBMENU_NoticeText() {
    switch (S.notice) {
        case SUBMENU_NOPITCHERS: return "No pitchers available";
        case SUBMENU_NOFIELDERS: return "No fielders available";
        case SUBMENU_NOSWAP: return "Can't swap pitcher";
        default: return "";
    }
}

// A block is four columns wide and may not run into another page, so batting blocks start at
// columns 0 to 12. Only the first column needs a label: the block at 20 is allowed although 21 and
// 22 have none, but none may start on those two.
int SUBMENU_ColumnShowable(int c) {
    if (c < 0 || c + 3 >= SUBMENU_COLUMNS || !SUBMENU_columns[c].label) return 0;
    for (int k = 1; k < 4; k++)
        if (SUBMENU_columns[c + k].page != SUBMENU_columns[c].page) return 0;
    return 1;
}

// ---- life cycle and input ----------------------------------------------------------------

void SUBMENU_ResetState() {
    for (int32_t &s : S.situation) s = 0;
    S.cursor = S.firstRow = S.firstColumn = S.period = 0;
    // 0 is a column that can be kept, so "nothing kept" has to be -1.
    S.keptColumn = -1;
    S.byOrder = 1;
    S.openedByGame = 0;
    S.notice = SUBMENU_NONOTICE;
    S.noticeTimer = 0;
    S.list = SUBMENU_LINEUP;
    selectlegend();
}

void SUBMENU_Open(int first) {
    // Acts on the page's first frame only. When the game has prepared a forced change, its team,
    // list and cursor are already set and must not be overwritten.
    if (!first || S.openedByGame) return;
    const int owner = CONTROLLER_Side(PAUSE_GetOwnerController());
    // If the owner's controller is on neither side, the team at bat is shown. The team must be set
    // first, as the order and the cursor below depend on teambats.
    S.team = uint8_t(owner == 0 || owner == 1 ? owner : battingside());
    S.byOrder = teambats() ? 1 : 0;
    // A batting team opens in batting order on the hitter whose turn it is; a fielding team opens
    // by position on row 0.
    S.cursor = teambats() ? GAME_state[GAME_ORDERINDEX + S.team] % 9 : 0;
    S.period = playoffgame() ? STATS_PLAYOFFS : STATS_SEASON;
    S.firstRow = 0;
    S.notice = SUBMENU_NONOTICE;
    restorecolumns();
    openlist(SUBMENU_LINEUP);
}

// Prepares the substitute list for bringing a pitcher into the pitcher's place, with the menu
// marked as opened by the game. It only sets the state, which SUBMENU_Open then leaves alone. The
// result is 0 when no pitcher is available.
int SUBMENU_StartForcedChange(int team) {
    // firstlistable works on the shared state, so that has to be changed before the answer is
    // known. The copy puts everything back if there is nobody to bring in.
    const SUBMENU_State before = S;
    S.pinch = 0;
    // By position a row is its own position number, which is what lets PITCHER be used as the
    // selected row below.
    S.byOrder = 0;
    S.selected = PITCHER;
    S.team = uint8_t(team & 1);
    S.list = SUBMENU_SUBSTITUTE;
    const int first = firstlistable();
    if (first < 0) {
        S = before;
        return 0;
    }
    S.openedByGame = 1;
    S.firstRow = 0;
    S.firstColumn = 0;
    S.cursor = first;
    S.notice = SUBMENU_NONOTICE;
    // The first pitcher can lie far down the roster, so the list is scrolled from slot 0 until he
    // is in view.
    scrolltocursor();
    selectlegend();
    return 1;
}

int SUBMENU_Input(int pressed) {
    // The phase flips every 32 calls, also while a notice is shown, because this comes before the
    // notice returns.
    if (++S.blink >= 32) {
        S.blink = 0;
        S.phase ^= 1;
    }
    if (S.notice) {
        if (--S.noticeTimer <= 0) S.notice = SUBMENU_NONOTICE;
        return -1;
    }
    // Done before the buttons are read, so a click has already moved the cursor to its row when
    // yellow or green acts on it.
    pressed |= pointerbuttons();
    const bool lineuplike = S.list == SUBMENU_LINEUP || S.list == SUBMENU_SWAP;
    if (pressed & (UP | DOWN)) {
        // Up wins if both directions are pressed together, as Left does below.
        const int dir = pressed & UP ? -1 : 1;
        S.cursor = lineuplike ? steprow(S.cursor, dir) : stepslot(S.cursor, dir);
        if (!lineuplike) scrolltocursor();
        cue(CUEMOVE);
    }
    if (pressed & (LEFT | RIGHT)) {
        const int dir = pressed & LEFT ? -1 : 1;
        int c = S.firstColumn;
        for (int k = 0; k < SUBMENU_COLUMNS; k++) {
            // Steps on until a full block of four fits. Right from column 12 passes 13 to 15 and
            // lands on 16, then on 20, then on 23. The count limits the search to one round of the
            // table.
            c = (c + dir + SUBMENU_COLUMNS) % SUBMENU_COLUMNS;
            if (SUBMENU_ColumnShowable(c)) break;
        }
        S.firstColumn = c;
        cue(CUEMOVE);
    }
    if (pressed & R2) {
        const int page = SUBMENU_columns[S.firstColumn].page;
        const int n = SUBMENU_SituationCount(page);
        // The situation wraps at the page's own count, so pitching goes from 8 back to 0. Pages
        // without situations stay at 0, which also avoids a remainder by zero.
        S.situation[page] = n ? (S.situation[page] + 1) % n : 0;
        cue(CUEMOVE);
    }
    // Teams cannot be swapped while a player is being chosen, because the selected row would then
    // mean a player of the other team; the same holds for a change the game asked for.
    if ((pressed & L2) && (S.list == SUBMENU_LINEUP || S.list == SUBMENU_ROSTER) && !S.openedByGame) {
        S.team ^= 1;
        if (S.list == SUBMENU_LINEUP) S.cursor = 0;
        else S.cursor = S.firstRow = 0;
        selectlegend();
        cue(CUEMOVE);
    }
    if (pressed & R1) {
        toggleperiod();
        cue(CUEMOVE);
    }
    // Outside the lineup and swap lists there is no order to change, so L1 does the same as R1.
    if (pressed & L1) {
        if (lineuplike)
            toggleorder();
        else
            toggleperiod();
        cue(CUEMOVE);
    }
    if (pressed & (START | SELECT)) {
        const bool start = pressed & START;
        // Select is ignored in a change the game asked for; Start goes on to the branches below.
        if (S.openedByGame && !start) return -1;
        cue(CUECONFIRM);
        // In these two lists both buttons only cancel the choice and return to the lineup; a
        // second press is needed to leave the menu.
        if (S.list == SUBMENU_SWAP || S.list == SUBMENU_SUBSTITUTE) {
            backtolineup();
            selectlegend();
            return -1;
        }
        if (start) {
            PAUSE_CloseMenu();
            return -1;
        }
        // Reached only by Select from the lineup or the roster; every other path returns -1.
        return 0;
    }
    if (pressed & RED) {
        if (S.list == SUBMENU_LINEUP) {
            cue(CUEMOVE);
            // The cursor turns from a lineup row into a roster slot, so the same player stays
            // under it. The list is switched before scrolltocursor, which counts rows differently
            // for the full roster.
            S.cursor = SUBMENU_RowSlot(S.cursor);
            S.firstRow = 0;
            S.list = SUBMENU_ROSTER;
            scrolltocursor();
        } else if (S.list == SUBMENU_ROSTER) {
            cue(CUEMOVE);
            showlineup();
        }
    }
    if (pressed & YELLOW) yellow();
    // yellow closes the menu after a change the game asked for, and then neither green nor the
    // legend may act on it any more.
    if (!PAUSE_IsMenuOpen()) return -1;
    if (pressed & GREEN) green();
    selectlegend();
    return -1;
}
