// A series' rules without its screens: the round-robin table, laying the schedule down and
// giving it its clubs, the set-up's options and settings word, the team pick's slots and the
// table of the results.
#include "feseries.h"

#include "ferand15.h"

#include "fe.h"
#include "feflow.h"
#include "feres.h"
#include "feseason.h"
#include "fewidget.h"
#include "fmt.h"
#include "league.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- The round-robin table ----
namespace {

// Builds at compile time the pairings for two to eight clubs meeting one, two or four times, and
// runs a series on them inside the bracket at the start of the season record. The data moves in
// stages: the options become the settings word, the schedule is laid down from it as slot numbers,
// and the picked clubs then replace those numbers. The pick is edited apart from the record and
// has to be stored before the clubs are assigned. The played games finally feed the table and the
// day view, and filling the table also sets the series' winner.
constexpr int gamesOf(int column) { return column == 0 ? 1 : column == 1 ? 2 : 4; }

struct Entry {
    uint8_t day, first, second;
};

// Appends one entry and moves the caller's count on. The largest formats, seven or eight clubs
// meeting four times, take 28 days of 4 entries, 112 in all, so one of the 113 entries always
// stays at day 0, which marks it unused.
constexpr void put(FESERIES_Format &f, int &n, int day, int first, int second) {
    f.entries[n][0] = uint8_t(day);
    f.entries[n][1] = uint8_t(first);
    f.entries[n][2] = uint8_t(second);
    n++;
}

// The circle method: slot 1 stays, the others turn one place a round; with an odd count a
// stand-in slot takes part and whoever meets it has the day off, written after the day's
// games. Every cycle of rounds repeats the pairings with the hosts turned round, so that a
// pair's meetings alternate hosts.
constexpr FESERIES_Format circle(int teams, int games) {
    FESERIES_Format f{};
    f.teams = uint8_t(teams);
    f.games = uint8_t(games);
    // An odd count is rounded up to even, so seven clubs use a ring of eight, which is also the
    // ring's full size.
    const int m = teams + (teams & 1);
    int ring[FESERIES_MAXTEAMS] = {};
    for (int i = 0; i < m; i++) ring[i] = i + 1;
    int n = 0;
    for (int cycle = 0; cycle < games; cycle++)
        for (int round = 0; round < m - 1; round++) {
            // Days run on through the cycles from 1: with eight clubs the first round of the
            // second cycle is 1 * 7 + 0 + 1 = day 8.
            const int day = cycle * (m - 1) + round + 1;
            int off = 0;
            for (int i = 0; i < m / 2; i++) {
                // The ring is paired from its two ends inwards: 1 2 3 4 gives 1-4 and 2-3, and
                // after one turn 1 4 2 3 gives 1-3 and 4-2.
                const int a = ring[i], b = ring[m - 1 - i];
                if (a > teams || b > teams) {
                    off = a > teams ? b : a;
                    continue;
                }
                // The fixed slot hosts every other round.
                const bool turned = ((i == 0 && (round & 1)) != 0) != ((cycle & 1) != 0);
                // The first slot written is the visitor and the second the host. Slot 1 therefore
                // visits slot 4 on day 1 of a four-club series, and hosts slot 3 on day 2.
                put(f, n, day, turned ? b : a, turned ? a : b);
            }
            if (off) put(f, n, day, off, FESERIES_DAYOFF);
            // Slot 1 stays at the front while the last slot moves to the second place. After m - 1
            // turns the ring is back in its starting order, so the next cycle meets the same
            // pairings on the same rounds.
            const int last = ring[m - 1];
            for (int i = m - 1; i > 1; i--) ring[i] = ring[i - 1];
            ring[1] = last;
        }
    return f;
}

// Packs a hand-written list into a format of the same shape as circle() makes. The entries not
// listed keep day 0 and are skipped when the schedule is laid down.
template <int N> constexpr FESERIES_Format listed(int teams, int games, const Entry (&e)[N]) {
    FESERIES_Format f{};
    f.teams = uint8_t(teams);
    f.games = uint8_t(games);
    int n = 0;
    for (const Entry &x : e) put(f, n, x.day, x.first, x.second);
    return f;
}

// Three clubs once each, and four clubs once each, as the game has always laid them.
constexpr Entry threeOnce[] = {{1, 1, 3}, {1, 2, 255}, {2, 2, 1}, {2, 3, 255},
                               {3, 3, 2}, {3, 1, 255}};
constexpr Entry fourOnce[] = {{1, 1, 2}, {1, 3, 4}, {2, 1, 3}, {2, 2, 4}, {3, 1, 4}, {3, 2, 3}};

// Three formats for each club count, in the order of 1, 2 and 4 games, which is the order
// FESERIES_FormatIndex counts in. Seven club counts fill the 21 places.
constexpr std::array<FESERIES_Format, FESERIES_FORMATS> buildTable() {
    std::array<FESERIES_Format, FESERIES_FORMATS> t{};
    for (int teams = 2; teams <= FESERIES_MAXTEAMS; teams++)
        for (int column = 0; column < 3; column++)
            t[size_t(3 * (teams - 2) + column)] = circle(teams, gamesOf(column));
    // Place 3 is three clubs once, 3 * (3 - 2) + 0, and place 6 is four clubs once. Both replace
    // what circle() made, so these assignments must follow the loop.
    t[3] = listed(3, 1, threeOnce);
    t[6] = listed(4, 1, fourOnce);
    return t;
}

} // namespace

constexpr std::array<FESERIES_Format, FESERIES_FORMATS> FESERIES_roundRobin = buildTable();

// For example five clubs meeting twice are format 3 * (5 - 2) + 1 = 10. Three games per pairing
// have no column and give -1.
int FESERIES_FormatIndex(int teams, int games) {
    if (teams < 2 || teams > FESERIES_MAXTEAMS) return -1;
    const int column = games == 1 ? 0 : games == 2 ? 1 : games == 4 ? 2 : -1;
    return column < 0 ? -1 : 3 * (teams - 2) + column;
}

// Five clubs meeting twice need 2 * 5 = 10 days and eight clubs meeting four times 4 * 7 = 28, the
// longest series, which still fits the five bits of the current day. Counts without a format give
// 0.
int FESERIES_DaysOf(int teams, int games) {
    if (FESERIES_FormatIndex(teams, games) < 0) return 0;
    return games * (teams & 1 ? teams : teams - 1);
}

int FESERIES_GamesPerDay(int teams) { return std::clamp(teams / 2, 1, 4); }

// The bracket is a view of the season record's own memory, not a copy, so a write through it
// changes the record at once.
SEASON_Bracket *FESERIES_Bracket() {
    return reinterpret_cast<SEASON_Bracket *>(SEASON_GetRecord());
}

namespace {

// Club 0 is a real club, so zeroing a game is not enough: its two clubs must be set to -1 to mean
// that there is no game.
void clearGames(SEASON_Bracket *b) {
    for (auto &day : b->rounds)
        for (SEASON_Series &g : day) {
            g = {};
            g.home = g.visitors = -1;
        }
}

} // namespace

// Reads the club count and the games per pairing from the settings word, so that word must be
// written first. Old games and their results are wiped. The current day and the slots' clubs are
// left alone, and FESERIES_AssignTeams must follow before the games name real clubs.
int FESERIES_LayDownSchedule() {
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return 0;
    clearGames(b);
    const int teams = FESERIES_Teams(b), games = FESERIES_GamesPerPairing(b);
    const int index = FESERIES_FormatIndex(teams, games);
    const int days = FESERIES_DaysOf(teams, games);
    // Only bits 10-17 are replaced. Without a format the days become 0, which FESERIES_IsOver does
    // not take for a finished series.
    b->settings = (b->settings & ~(0xFFu << 10)) | uint32_t(days) << 10;
    if (index < 0) {
        std::fprintf(stderr, "[FE] a series of %d clubs meeting %d times has no schedule\n",
                     teams, games);
        b->position &= ~(15u << 10);
        return 0;
    }
    const FESERIES_Format &f = FESERIES_roundRobin[size_t(index)];
    if (f.teams == teams && f.games == games) {
        int day = 0, game = 0;
        for (const auto &e : f.entries) {
            if (e[0] == 0) continue;
            // The entries are sorted by day, so a change of day starts the count of its games
            // again at 0.
            if (e[0] != day) day = e[0], game = 0;
            // The test on the home slot also keeps out the day-off entries, whose 255 is above the
            // highest slot.
            if (day <= SEASON_ROUNDS && game < SEASON_SERIESPERROUND && e[2] >= 1 &&
                e[2] <= FESERIES_MAXTEAMS) {
                // Days count from 1 in the table but from 0 in the record, so day 1 goes to
                // rounds[0].
                SEASON_Series &g = b->rounds[day - 1][game];
                g.visitors = e[1];
                g.home = e[2];
            }
            game++; // a day off takes its number too
        }
    }
    const int perDay = FESERIES_GamesPerDay(teams);
    b->position = (b->position & ~(15u << 10)) | uint32_t(perDay) << 10;
    return perDay;
}

// Runs once for each laid-down schedule: a second run would take club numbers between 1 and the
// club count for slots and translate them again. The user bytes must be stored beforehand, since
// they decide which games the computer plays.
int FESERIES_AssignTeams() {
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return 0;
    const int teams = FESERIES_Teams(b);
    if (FESERIES_FormatIndex(teams, FESERIES_GamesPerPairing(b)) < 0) return 0;
    // Every slot is checked before anything is changed, so a failure leaves the schedule in slot
    // numbers and the call can be repeated once the slots are filled.
    for (int slot = 0; slot < teams; slot++)
        if (b->teamList[slot] < 0 || b->teamList[slot] >= SEASON_TEAMS) return 0;
    // Clears bits 0-9, the current day and game, and keeps the games a day above them.
    b->position &= ~0x3FFu;
    for (auto &day : b->rounds)
        for (SEASON_Series &g : day) {
            if (g.home < 1 || g.home > teams || g.visitors < 1 || g.visitors > teams) continue;
            // Slots count from 1 and the list from 0: with club 17 in the third slot, a home value
            // of 3 becomes teamList[2], which is 17.
            g.home = b->teamList[g.home - 1];
            g.visitors = b->teamList[g.visitors - 1];
            // One user's club on either side is enough to take the game from the computer.
            if (b->user[g.home] || b->user[g.visitors])
                g.result &= ~FESERIES_COMPUTER;
            else
                g.result |= FESERIES_COMPUTER;
        }
    return 1;
}

// ---- Set-up ----
FE_SpinnerDef FESERIES_setupSpinners[FESERIES_OPTIONS] = {
    {"LEFTBUTNUMTEAMS", "RGHTBUTNUMTEAMS", "TEXTNUMBOFTEAMS", 6, 0, 6, nullptr,
     {"2 TEAMS", "3 TEAMS", "4 TEAMS", "5 TEAMS", "6 TEAMS", "7 TEAMS", "8 TEAMS"}},
    {"LEFTBUTNUMGAME", "RGHTBUTNUMGAME", "TEXTNUMBOFGAMES", 0, 0, 2, nullptr,
     {"1 GAME", "2 GAMES", "4 GAMES"}},
    {"LEFTBUTINNINGS", "RGHTBUTINNINGS", "TEXTNUMOFINNING", 4, 0, 4, nullptr,
     {"1 INNING", "3 INNINGS", "5 INNINGS", "7 INNINGS", "9 INNINGS"}},
    {"LEFTBUTDHRULE", "RGHTBUTDHRULE", "TEXTDHRULE", 2, 0, 2, nullptr,
     {"ALWAYS OFF", "ALWAYS ON", "AURORA LEAGUE ONLY"}},
    {"LEFTBUTINJURIES", "RGHTBUTINJURIES", "TEXTINJURIES", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"LEFTBUTDRAFT", "RGHTBUTDRAFT", "TEXTDRAFT", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LEFTBUTUSER", "RGHTBUTUSER", "TEXTUSER", 0, 0, 2, nullptr, {"OFF", "PRO", "ALL-STAR"}},
};

// The set-up screen calls this on every pass of its loop, so a spinner is set only when its value
// really has to change. Innings value 4 is the last choice, which the settings word turns into 2 *
// 4 + 1 = 9.
void FESERIES_HoldSetupOptions(FE_SpinnerDef s[FESERIES_OPTIONS]) {
    // The draft leads to the draft order and draft screens: held off until they are there.
    const bool draftScreens = FE_ScreenAvailable(51) && FE_ScreenAvailable(54);
    if (s[FESERIES_OPTUSER].value != 0 || !draftScreens) {
        if (s[FESERIES_OPTDRAFT].value != 0) FE_SetSpinnerValue(&s[FESERIES_OPTDRAFT], 0);
    }
    if (s[FESERIES_OPTUSER].value != 0 && s[FESERIES_OPTINNINGS].value != 4)
        FE_SetSpinnerValue(&s[FESERIES_OPTINNINGS], 4);
}

// The spinners hold positions, not amounts, and are converted here. The initial options, 8 clubs,
// 1 game, 9 innings, injuries on, no draft and DH value 2, give 8 | 1 << 5 | 1 << 18 | 9 << 21 | 2
// << 27 = 0x11240028. Bits 10-17 stay 0 until the schedule is laid down.
uint32_t FESERIES_SettingsWord(const FE_SpinnerDef s[FESERIES_OPTIONS]) {
    const int teams = std::clamp(s[FESERIES_OPTTEAMS].value + 2, 2, FESERIES_MAXTEAMS);
    const int games = gamesOf(std::clamp(s[FESERIES_OPTGAMES].value, 0, 2));
    const int innings = 2 * std::clamp(s[FESERIES_OPTINNINGS].value, 0, 4) + 1;
    return uint32_t(teams) | uint32_t(games) << 5 |
           uint32_t(s[FESERIES_OPTINJURIES].value ? 1 : 0) << 18 | uint32_t(innings) << 21 |
           uint32_t(s[FESERIES_OPTDRAFT].value & 3) << 25 | uint32_t(s[FESERIES_OPTDH].value & 3)
                                                              << 27;
}

void FESERIES_ClearSeries() {
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return;
    // The zeroing comes first, because the games' clubs and the slots must end up at -1 rather
    // than at club 0.
    std::memset(static_cast<void *>(b), 0, sizeof *b);
    clearGames(b);
    std::memset(b->teamList, 0xFF, sizeof b->teamList);
    FESERIES_ResetPick(&FESERIES_pick);
    // With no winner known, the winner screen fills the table itself instead of showing the club
    // of an earlier series.
    FESERIES_winner = -1;
}

// ---- Team pick ----
FESERIES_Pick FESERIES_pick = {{-1, -1, -1, -1, -1, -1, -1, -1}, {}, 0, 0};

void FESERIES_ResetPick(FESERIES_Pick *p) {
    std::memset(p->slots, 0xFF, sizeof p->slots);
    std::memset(p->user, 0, sizeof p->user);
    p->shown = 0;
    p->fresh = 0;
}

namespace {

// Looks only at the first `teams` slots. FESERIES_RestorePick passes the slot it is working on,
// and so compares a club with the earlier slots alone.
bool inSlots(const FESERIES_Pick *p, int team, int teams) {
    for (int s = 0; s < teams; s++)
        if (p->slots[s] == team) return true;
    return false;
}

int firstFree(const FESERIES_Pick *p, int teams) {
    for (int s = 0; s < teams; s++)
        if (p->slots[s] < 0) return s;
    return -1;
}

} // namespace

// Without a record the pick ends up with empty slots and no user marks. The club shown and the
// `fresh` mark are not touched in either case.
int FESERIES_RestorePick(FESERIES_Pick *p, int teams) {
    SEASON_Bracket *b = FESERIES_Bracket();
    teams = std::clamp(teams, 0, FESERIES_MAXTEAMS);
    std::memset(p->slots, 0xFF, sizeof p->slots);
    for (int t = 0; t < SEASON_BRACKETTEAMS; t++) p->user[t] = b && b->user[t] ? 1 : 0;
    if (!b) return 0;
    int restored = 0;
    for (int s = 0; s < teams; s++) {
        const int team = b->teamList[s];
        if (team == -1) continue;
        // With clubs 4, 9, 4 saved, the third slot is the one freed, as the first slot already
        // holds club 4.
        if (team < 0 || team >= SEASON_TEAMS || inSlots(p, team, s)) {
            std::fprintf(stderr, "[FE] series slot %d held club %d, which %s; the slot is free\n",
                         s + 1, team,
                         team < 0 || team >= SEASON_TEAMS ? "is no club" : "was chosen already");
            // The record is corrected along with the pick, so the same message does not come back
            // on the next visit.
            b->teamList[s] = -1;
            continue;
        }
        p->slots[s] = int8_t(team);
        restored++;
    }
    return restored;
}

// Changes the pick only; the record follows in FESERIES_StorePick.
int FESERIES_AddTeam(FESERIES_Pick *p, int team, int teams) {
    teams = std::clamp(teams, 0, FESERIES_MAXTEAMS);
    if (team < 0 || team >= SEASON_TEAMS || inSlots(p, team, teams)) return -1;
    const int s = firstFree(p, teams);
    if (s >= 0) p->slots[s] = int8_t(team);
    return s;
}

int FESERIES_RemoveSlot(FESERIES_Pick *p, int slot) {
    if (slot < 0 || slot >= FESERIES_MAXTEAMS || p->slots[slot] < 0) return 0;
    p->slots[slot] = -1;
    // Unlike adding, removing reaches the record at once. The club's user mark stays as it was.
    if (SEASON_Bracket *b = FESERIES_Bracket()) b->teamList[slot] = -1;
    return 1;
}

int FESERIES_AddRandomTeam(FESERIES_Pick *p, int teams) {
    teams = std::clamp(teams, 0, FESERIES_MAXTEAMS);
    if (firstFree(p, teams) < 0) return -1;
    for (;;) {
        // Clubs already in a slot are drawn again. At most eight of the thirty clubs can be taken,
        // so a free one is always left to find, and the free slot checked above makes the add
        // succeed.
        const int team = FE_Rand15() % SEASON_TEAMS;
        if (!inSlots(p, team, teams)) return FESERIES_AddTeam(p, team, teams);
    }
}

void FESERIES_StorePick(const FESERIES_Pick *p, int teams) {
    SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return;
    teams = std::clamp(teams, 0, FESERIES_MAXTEAMS);
    // Slots past the club count are written as -1, so clubs left from a larger series do not
    // linger in the record.
    for (int s = 0; s < FESERIES_MAXTEAMS; s++) b->teamList[s] = s < teams ? p->slots[s] : -1;
    // Only the picked clubs' user bytes are written; those of the other clubs keep their value.
    for (int s = 0; s < teams; s++)
        if (p->slots[s] >= 0) b->user[p->slots[s]] = p->user[p->slots[s]] ? 1 : 0;
}

// ---- The table ----
int32_t FESERIES_winner = -1;

// Rebuilds the rows from the record on each call. Wins and losses come from the bracket's
// counters, while the runs are added up from the games marked as played.
int FESERIES_FillTable(FESERIES_Row rows[FESERIES_MAXTEAMS]) {
    const SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return 0;
    const int teams = std::min(FESERIES_Teams(b), FESERIES_MAXTEAMS);
    int n = 0;
    for (int s = 0; s < teams; s++) {
        const int t = b->teamList[s];
        // A slot without a valid club gets no row, so the result can be smaller than the club
        // count.
        if (t < 0 || t >= SEASON_TEAMS) continue;
        FESERIES_Row &r = rows[n++];
        r = {};
        r.team = t;
        r.slot = s;
        r.wins = b->wins[t];
        r.losses = b->losses[t];
        const int decided = r.wins + r.losses;
        // Three wins and one loss are 3000 / 4 = 750 thousandths.
        r.percent = FMT_DivMod(r.wins * 1000, decided);
        r.user = b->user[t] ? 1 : 0;
    }
    for (const auto &day : b->rounds)
        for (const SEASON_Series &g : day) {
            if (!(g.result & FESERIES_PLAYED)) continue;
            const int homeRuns = FESERIES_HomeRuns(g), visitorRuns = g.visitorRuns;
            for (int i = 0; i < n; i++) {
                if (rows[i].team == g.home) {
                    rows[i].runsFor += homeRuns;
                    rows[i].runsAgainst += visitorRuns;
                } else if (rows[i].team == g.visitors) {
                    rows[i].runsFor += visitorRuns;
                    rows[i].runsAgainst += homeRuns;
                }
            }
        }
    std::sort(rows, rows + n, [](const FESERIES_Row &a, const FESERIES_Row &c) {
        if (a.percent != c.percent) return a.percent > c.percent;
        if (a.runsFor != c.runsFor) return a.runsFor > c.runsFor;
        if (a.runsAgainst != c.runsAgainst) return a.runsAgainst < c.runsAgainst;
        // Slots are unique, so two rows never compare equal and the order is the same on every
        // fill, although std::sort does not keep equal elements in place.
        return a.slot < c.slot;
    });
    int undecided = -1, undecidedCount = 0;
    for (int i = 0; i < n; i++)
        if (rows[i].wins + rows[i].losses == 0) undecided = i, undecidedCount++;
    // Moves the one club without a decision to the end and keeps the others in order: A, B, C, D
    // with B undecided becomes A, C, D, B. Two or more such clubs stay where the sort put them.
    if (undecidedCount == 1) std::rotate(rows + undecided, rows + undecided + 1, rows + n);
    // Must follow the rotation, since it measures against the final first row. A leader at 3-0
    // puts a club at 1-2 (3 + 2 - 1 - 0) / 2 = 2 games behind; a half game is dropped.
    for (int i = 0; i < n; i++)
        rows[i].behind = (rows[0].wins + rows[i].losses - rows[i].wins - rows[0].losses) / 2;
    FESERIES_winner = n ? rows[0].team : -1;
    return n;
}

// Each text has 16 bytes, so a nickname is cut after 15 characters. A club number outside the
// nickname table gives an empty name.
void FESERIES_RowTexts(const FESERIES_Row &row, bool leader, char t[7][16]) {
    std::snprintf(t[0], 16, "%s",
                  row.team >= 0 && row.team < FERES_NICKNAMES ? FERES_teamNicknames[row.team] : "");
    FMT_Int(t[1], row.wins);
    FMT_Int(t[2], row.losses);
    FESEASON_PercentText(row.percent, t[3], 16);
    if (leader)
        std::snprintf(t[4], 16, "-");
    else
        FMT_Int(t[4], row.behind);
    FMT_Int(t[5], row.runsFor);
    FMT_Int(t[6], row.runsAgainst);
}

int FESERIES_IsOver() {
    const SEASON_Bracket *b = FESERIES_Bracket();
    // A cleared record has day 0 of 0 days; the test for more than 0 days keeps it from counting
    // as over.
    return b && FESERIES_Days(b) > 0 && FESERIES_Today(b) >= FESERIES_Days(b);
}

// ---- The day view ----
void FESERIES_BuildDayView(FESEASON_DayView *view) {
    *view = {};
    // Expects the clubs to have been assigned: slot numbers 1 to 8 would pass the range test below
    // as club numbers.
    const SEASON_Bracket *b = FESERIES_Bracket();
    if (!b) return;
    const int day = FESERIES_Today(b);
    view->day = day;
    view->month = 3; // a series is played from April 1
    view->dayOfMonth = day;
    // The date is filled in before this test, so a day past the last round still has one, only
    // without games.
    if (day >= SEASON_ROUNDS) return;
    for (int slot = 0; slot < SEASON_SERIESPERROUND; slot++) {
        const SEASON_Series &g = b->rounds[day][slot];
        if (g.home < 0 || g.home >= SEASON_TEAMS || g.visitors < 0 || g.visitors >= SEASON_TEAMS)
            continue;
        // Places without a game are skipped and the boxes close up, which is why each box also
        // keeps the game's place in the day as its slot.
        FESEASON_Box &box = view->boxes[view->gameCount++];
        box.first = g.home;
        box.second = g.visitors;
        box.firstRuns = FESERIES_HomeRuns(g);
        box.secondRuns = g.visitorRuns;
        box.computer = (g.result & FESERIES_COMPUTER) ? 1 : 0;
        box.played = (g.result & FESERIES_PLAYED) ? 1 : 0;
        box.firstWins = b->wins[g.home];
        box.firstLosses = b->losses[g.home];
        box.secondWins = b->wins[g.visitors];
        box.secondLosses = b->losses[g.visitors];
        box.slot = slot;
        if (box.played) {
            // The pitchers' word names the winner in bits 8-17 and the loser in bits 18-27. They
            // are turned round below where needed, so that pitchers[0] belongs to the home club,
            // like the box's first side.
            const int winner = int((g.pitchers >> 8) & 0x3FF), loser = int((g.pitchers >> 18) & 0x3FF);
            const bool homeWon = box.secondRuns < box.firstRuns;
            box.pitchers[0] = homeWon ? winner : loser;
            box.pitchers[1] = homeWon ? loser : winner;
        } else {
            const int teams[2] = {g.home, g.visitors};
            for (int i = 0; i < 2; i++) {
                LEAGUE_ValidateRotation(teams[i]);
                int32_t ids[4] = {-1, -1, -1, -1}, size = 0;
                LEAGUE_GetRotation(teams[i], ids, &size);
                // An unplayed game shows the first man of each club's rotation, or -1 when the
                // rotation is empty.
                box.pitchers[i] = size > 0 ? ids[0] : -1;
            }
        }
    }
}
