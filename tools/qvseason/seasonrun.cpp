// The season command's work: the season set up as the team pick sets it up, every day
// played as the simulated-games screen plays it, and the report.
#include "seasonrun.h"

#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "league.h"
#include "season.h"
#include "sim.h"
#include "stats.h"

#include <algorithm>
#include <cstring>

namespace {

// Each division holds the teams from its own bound up to, not including, the next: teams 4 to 8
// are the first Central, and 14 opens the second league. The leagues' split at 14 is written out
// again in leaders and QVSEASON_LeagueRates, so a change here must be made there too.
constexpr int divisionbounds[7] = {0, 4, 9, 14, 19, 25, 30};
const char *const divisionnames[6] = {"West", "Central", "East", "West", "Central", "East"};
const char *const leaguenames[2] = {"League 0", "League 1"};
// First day of each month counted from 0 in a year of 365 days, without a leap day.
constexpr int monthstarts[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const char *const monthnames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};

// The double remainder brings negative days into 0..364 as well, and day 365 wraps to January. Day
// 90 passes the starts 31, 59 and 90 but not 120, so m stops at 3, April.
int monthof(int calendarday) {
    const int d = ((calendarday % 365) + 365) % 365;
    int m = 0;
    while (m < 11 && d >= monthstarts[m + 1]) m++;
    return m;
}

// The low nine bits of the record's date hold the calendar day on which the season begins, as
// QVSEASON_Setup packs it; day counts from 0.
int calendarday(const SEASON_Record *r, int day) { return int(r->date & 0x1FF) + day; }

// The seed words of each game: fresh values of the library's generator, as the mode loop
// stirs them before a game.
void stirseeds() {
    // Fixed words mixed into the draws. Changing one changes every simulated game of a given seed.
    static constexpr uint32_t stir[6] = {0xdeadf00du, 0x883126e9u, 0xc624dd2fu,
                                         0x0702c49cu, 0x9e353f7du, 0x6fdf3b64u};
    // Six draws are taken from the generator for each game, so a game's seeds depend on the day's
    // seeding and on all that was drawn earlier that day. Playing the games in another order would
    // change their results.
    for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, randnext() ^ stir[i]);
}

// A number outside the list, or a gap left in it by a club that was not listed, gives a name such
// as "Team 7" instead of an empty column.
std::string name(const std::vector<std::string> &names, int team) {
    if (team >= 0 && size_t(team) < names.size() && !names[size_t(team)].empty())
        return names[size_t(team)];
    return "Team " + std::to_string(team);
}

std::string playername(int team, int slot) {
    char text[64] = {};
    LEAGUE_GetSlotPlayerName(team, slot, text);
    return text;
}

int gamesperteam() {
    const SEASON_Record *r = SEASON_GetRecord();
    return r ? r->gamesPerTeam : 0;
}
// Innings of a regulation game, from bits 13 to 16 of the date. A zero field, or no record at all,
// counts as nine, so the result can be used as a divisor.
int innings() {
    const SEASON_Record *r = SEASON_GetRecord();
    const int i = r ? int((r->date >> 13) & 15) : 9;
    return i == 0 ? 9 : i;
}
// The minimum is kept in tenths of an at-bat per team game: 3.1 for nine innings, 1 for one or
// three, 2 for five or seven. Over 162 games of nine innings that is 31 * 162 / 10 = 502 at-bats,
// rounded down.
bool battingqualified(int atbats) {
    const int i = innings();
    const int q = i == 9 ? 31 : i == 1 || i == 3 ? 10 : 20;
    return atbats >= q * gamesperteam() / 10;
}
// Outs are scaled to a nine-inning game and must reach one inning per team game. With nine
// innings, 162 games need 486 outs; with three innings the scale is 9 / 9, so one out a game is
// enough.
bool pitchingqualified(int outs) { return outs * 9 / (innings() * 3) >= gamesperteam(); }

// One candidate of a leader list: value is only for sorting, text is what gets printed.
struct Entry {
    int team, slot;
    double value;
    std::string text;
};

// The best five of a league by a value (higher first, or lower first for ascending), the
// first of equals in team and slot order.
void printleaders(FILE *out, const std::vector<std::string> &names, const char *title,
                  std::vector<Entry> entries, bool ascending) {
    // The stable sort is what keeps equals in the order leaders pushed them. The list came by
    // value, so the caller's copy stays unsorted.
    std::stable_sort(entries.begin(), entries.end(), [ascending](const Entry &a, const Entry &b) {
        return ascending ? a.value < b.value : a.value > b.value;
    });
    std::fprintf(out, "  %s\n", title);
    for (size_t i = 0; i < entries.size() && i < 5; i++) {
        const Entry &e = entries[i];
        std::fprintf(out, "    %-26s %-24s %s\n", playername(e.team, e.slot).c_str(),
                     name(names, e.team).c_str(), e.text.c_str());
    }
}

// Gathers all eight lists in one pass over the league's roster slots, then prints them. Counting
// stats take every filled slot, even with a zero; the averages take only those who qualify.
void leaders(FILE *out, const std::vector<std::string> &names, int league) {
    std::vector<Entry> avg, hr, rbi, sb, wins, era, so, saves;
    // Reused for every entry; each push_back copies it into the entry's own string before the next
    // snprintf overwrites it.
    char text[64];
    for (int t = league == 0 ? 0 : 14; t < (league == 0 ? 14 : 30); t++)
        for (int s = 0; s < LEAGUE_SLOTS; s++) {
            if (LEAGUE_GetSlotPlayerId(t, s) < 0) continue;
            STATS_BatterBlock b{};
            LEAGUE_GetBatterStats(t, s, &b, 0);
            auto bs = [&b](int id) { return STATS_GetBatterStat(b, id, 0); };
            const int ab = bs(STATS_ATBATS);
            // The second test is needed because the minimum is 0 when the season has no games per
            // team, and a player without at-bats would then reach the division.
            if (battingqualified(ab) && ab > 0) {
                const int a = STATS_FormatAverage(bs(STATS_HITS), ab, {});
                std::snprintf(text, sizeof text, ".%03d (%d for %d)", a, bs(STATS_HITS), ab);
                avg.push_back({t, s, double(a), text});
            }
            std::snprintf(text, sizeof text, "%d", bs(STATS_HOMERUNS));
            hr.push_back({t, s, double(bs(STATS_HOMERUNS)), text});
            std::snprintf(text, sizeof text, "%d", bs(STATS_RBI));
            rbi.push_back({t, s, double(bs(STATS_RBI)), text});
            std::snprintf(text, sizeof text, "%d (caught %d)", bs(STATS_STOLENBASES),
                          bs(STATS_CAUGHTSTEALING));
            sb.push_back({t, s, double(bs(STATS_STOLENBASES)), text});
            // Only slots at position 1, the pitchers, go on to the pitching lists. Their batting
            // has already been entered above.
            if (LEAGUE_GetSlotPosition(t, s) != 1) continue;
            STATS_PitcherBlock p{};
            LEAGUE_GetPitcherStats(t, s, &p, 0);
            auto ps = [&p](int id) { return STATS_GetPitcherStat(p, id, STATS_FIRSTPITCHING); };
            const int outs = ps(STATS_OUTS), er = ps(STATS_EARNEDRUNS);
            std::snprintf(text, sizeof text, "%d-%d", ps(STATS_WINS), ps(STATS_LOSSES));
            wins.push_back({t, s, double(ps(STATS_WINS)), text});
            if (pitchingqualified(outs) && outs > 0) {
                // Earned runs per 27 outs, nine innings, even in a season of shorter games: 40
                // runs in 540 outs give 2.00. The digit after the point in the innings is
                // left-over outs, so 200 outs print as 66.2.
                const double e = 27.0 * er / outs;
                std::snprintf(text, sizeof text, "%.2f (%d.%d innings)", e, outs / 3, outs % 3);
                era.push_back({t, s, e, text});
            }
            // Strikeouts are read with STATS_FIRSTOPPONENTS, not through ps, which passes
            // STATS_FIRSTPITCHING. The awards do the same.
            const int k = STATS_GetPitcherStat(p, STATS_STRIKEOUTS, STATS_FIRSTOPPONENTS);
            std::snprintf(text, sizeof text, "%d", k);
            so.push_back({t, s, double(k), text});
            std::snprintf(text, sizeof text, "%d (blown %d)", ps(STATS_SAVES),
                          ps(STATS_BLOWNSAVES));
            saves.push_back({t, s, double(ps(STATS_SAVES)), text});
        }
    std::fprintf(out, "%s leaders\n", leaguenames[league]);
    printleaders(out, names, "Batting average", avg, false);
    printleaders(out, names, "Home runs", hr, false);
    printleaders(out, names, "Runs batted in", rbi, false);
    printleaders(out, names, "Stolen bases", sb, false);
    printleaders(out, names, "Wins", wins, false);
    printleaders(out, names, "Earned run average", era, true);
    printleaders(out, names, "Strikeouts", so, false);
    printleaders(out, names, "Saves", saves, false);
}

void awards(FILE *out, const std::vector<std::string> &names, int league) {
    int team, slot;
    SEASON_PickBatterAward(league, &team, &slot);
    std::fprintf(out, "%s most valuable batter: ", leaguenames[league]);
    // The score functions take the slot first and then the team, the reverse of the LEAGUE calls
    // below. A negative team or a negative score means that there is no winner.
    if (team >= 0 && SEASON_BatterScore(slot, team) >= 0) {
        STATS_BatterBlock b{};
        LEAGUE_GetBatterStats(team, slot, &b, 0);
        auto bs = [&b](int id) { return STATS_GetBatterStat(b, id, 0); };
        std::fprintf(out,
                     "%s, %s: score %d (.%03d, %d home runs, %d runs batted in, %d runs, %d "
                     "stolen bases)\n",
                     playername(team, slot).c_str(), name(names, team).c_str(),
                     SEASON_BatterScore(slot, team),
                     STATS_FormatAverage(bs(STATS_HITS), bs(STATS_ATBATS), {}), bs(STATS_HOMERUNS),
                     bs(STATS_RBI), bs(STATS_RUNS), bs(STATS_STOLENBASES));
    } else {
        std::fprintf(out, "nobody qualified\n");
    }
    SEASON_PickPitcherAward(league, &team, &slot);
    std::fprintf(out, "%s best pitcher: ", leaguenames[league]);
    if (team >= 0 && SEASON_PitcherScore(slot, team) >= 0) {
        STATS_PitcherBlock p{};
        LEAGUE_GetPitcherStats(team, slot, &p, 0);
        auto ps = [&p](int id) { return STATS_GetPitcherStat(p, id, STATS_FIRSTPITCHING); };
        const int outs = ps(STATS_OUTS);
        std::fprintf(
            out, "%s, %s: score %d (%d-%d, %.2f, %d saves, %d strikeouts, %d.%d innings)\n",
            playername(team, slot).c_str(), name(names, team).c_str(),
            SEASON_PitcherScore(slot, team), ps(STATS_WINS), ps(STATS_LOSSES),
            outs ? 27.0 * ps(STATS_EARNEDRUNS) / outs : 0.0, ps(STATS_SAVES),
            STATS_GetPitcherStat(p, STATS_STRIKEOUTS, STATS_FIRSTOPPONENTS), outs / 3, outs % 3);
    } else {
        std::fprintf(out, "nobody qualified\n");
    }
}

void rates(FILE *out, const char *title, const QVSEASON_Rates &r) {
    // At least 1 in both divisors, so a league that has not played prints zeros.
    const double pa = double(std::max<int64_t>(r.plateAppearances(), 1));
    const double games = double(std::max<int64_t>(r.teamGames, 1));
    std::fprintf(out,
                 "%-9s runs a game %.2f  AVG %.3f  OBP %.3f  SLG %.3f  K %.1f%%  BB %.1f%%  HR "
                 "%.1f%%  HR a game %.2f  2B a game %.2f  3B a game %.2f  SB a game %.2f (%.0f%% "
                 "safe)\n",
                 title, double(r.runs) / games, r.average(), r.onBase(), r.slugging(),
                 100.0 * double(r.strikeouts) / pa, 100.0 * double(r.walks) / pa,
                 100.0 * double(r.homeRuns) / pa, double(r.homeRuns) / games,
                 double(r.doubles) / games, double(r.triples) / games,
                 double(r.stolenBases) / games,
                 r.stolenBases + r.caughtStealing
                     ? 100.0 * double(r.stolenBases) / double(r.stolenBases + r.caughtStealing)
                     : 0.0);
}

} // namespace

double QVSEASON_Rates::average() const { return atBats ? double(hits) / double(atBats) : 0; }
double QVSEASON_Rates::onBase() const {
    // Sacrifice bunts are left out here, though plateAppearances counts them.
    const int64_t d = atBats + walks + hitByPitch + sacFlies;
    return d ? double(hits + walks + hitByPitch) / double(d) : 0;
}
double QVSEASON_Rates::slugging() const {
    // Hits already count one base each, so a double adds one more, a triple two and a home run
    // three: 10 hits with 2 doubles, 1 triple and 1 home run are 10 + 2 + 2 + 3 = 17 bases.
    const int64_t tb = hits + doubles + 2 * triples + 3 * homeRuns;
    return atBats ? double(tb) / double(atBats) : 0;
}
int64_t QVSEASON_Rates::plateAppearances() const {
    return atBats + walks + hitByPitch + sacFlies + sacBunts;
}

// Depends on nothing but seed and day, which is why a loaded season can go on exactly as the
// straight run. The arithmetic wraps at 32 bits, so the day of -1 that QVSEASON_Setup passes is
// valid too.
void QVSEASON_DayWords(uint32_t seed, int day, uint32_t words[6]) {
    uint32_t v = seed * 2654435761u + uint32_t(day) * 40503u + 0x9e3779b9u;
    for (int i = 0; i < 6; i++) {
        // One xorshift step, which maps different values to different values. The day's multiplier
        // is odd, so two days under one seed never start from the same v.
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        words[i] = v;
    }
}

// An empty string means that the options are good. QVSEASON_Setup and QVSEASON_ReadOptions rely on
// it too, so a new allowed value must also fit the tables and the bit fields they use.
std::string QVSEASON_CheckOptions(const QVSEASON_Options &o) {
    if (o.games != 15 && o.games != 30 && o.games != 60 && o.games != 162)
        return "--games takes 15, 30, 60 or 162";
    if (o.innings < 1 || o.innings > 9 || o.innings % 2 == 0)
        return "--innings takes 1, 3, 5, 7 or 9";
    if (o.dh < 0 || o.dh > 2) return "--dh takes 0 (off), 1 (on) or 2 (league 0 alone)";
    if (o.injuries < 0 || o.injuries > 1) return "--injuries takes 0 or 1";
    return "";
}

int QVSEASON_Setup(const QVSEASON_Options &o) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r || !QVSEASON_CheckOptions(o).empty()) return 0;
    // The search stops at 3 without comparing that entry; the check above has already limited
    // games to four values.
    int index = 0;
    while (index < 3 && SEASON_gamesByIndex[index] != o.games) index++;
    // The record is cleared before any field is filled in, since clearing later would wipe the
    // settings.
    SEASON_ClearRecord();
    std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
    r->bestRecord[0] = r->bestRecord[1] = 0xFF;
    r->leagueFlags[0] = r->leagueFlags[1] = 0;
    r->dayCount = uint8_t(SEASON_daysByIndex[index]);
    r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
    r->today = 0;
    // Packs the settings into one word: first calendar day in bits 0 to 8, injuries as bit 11,
    // innings from bit 13, designated hitter in bits 17 and 18. Injuries on, nine innings and a
    // hitter of 1 give 0x32800 plus the first day. QVSEASON_ReadOptions, innings and calendarday
    // unpack the same layout.
    r->date = uint32_t(SEASON_firstDayByIndex[index]) | uint32_t(o.injuries ? 4 : 0) << 9 |
              uint32_t(o.innings) << 13 | uint32_t(o.dh & 3) << 17;
    r->flags = uint32_t(index) << SEASON_F_INDEXSHIFT;
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    uint32_t words[6];
    // Seeded before the schedule is built, so anything random in it follows from the seed. Day -1
    // keeps these words apart from those of the first playing day, 0.
    QVSEASON_DayWords(o.seed, -1, words);
    GAME_SeedRandom(words);
    return SEASON_BuildSchedule();
}

int QVSEASON_ReadOptions(QVSEASON_Options &o) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    // Works on a copy, so the caller's options stay untouched when the record is refused. The seed
    // is carried over from the caller, as it is not read from the record.
    QVSEASON_Options read = o;
    read.games = r->gamesPerTeam;
    read.innings = int((r->date >> 13) & 15);
    read.dh = int((r->date >> 17) & 3);
    read.injuries = (r->date >> 9) & 4 ? 1 : 0;
    read.stopAfter = -1;
    if (!QVSEASON_CheckOptions(read).empty()) return 0;
    o = read;
    return 1;
}

// Plays what is left of today's games and moves the season on. Returns the result of
// SEASON_AdvanceDay, or 3 without a record, which QVSEASON_Run takes as the end. With simulate
// false no game is played and each gets a fixed score.
int QVSEASON_PlayDay(uint32_t seed, QVSEASON_Tally &tally, bool simulate) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 3;
    const int day = r->today;
    uint32_t words[6];
    QVSEASON_DayWords(seed, day, words);
    GAME_SeedRandom(words);
    // The day limit is tested here because day indexes the schedule.
    for (int slot = 0; slot < SEASON_SLOTS && day < SEASON_MAXDAYS; slot++) {
        // A copy taken before the game is played, so the all-star test further down sees the entry
        // as it was scheduled.
        const SEASON_Game g = r->schedule[day][slot];
        if (SEASON_GameEmpty(g) || (g.word0 & SEASON_G_PLAYED)) continue;
        // Comes after the day's seeding, from which it draws, and before the game is set up, so
        // that the setup finds the new seed words.
        stirseeds();
        SEASON_PlayScheduledGame(day, slot, 1);
        GAME_state[GAME_HEADLESS] = 1;
        for (int k = 0; k < GAME_CONTROLLERS; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
        if (simulate) {
            SIM_PlayGame();
        } else {
            // Home wins 4 to 3, so no game is left tied.
            GAME_score[0] = 4;
            GAME_score[4] = 3;
        }
        const int home = GAME_score[0], visitors = GAME_score[4];
        if (g.word0 & SEASON_G_ALLSTAR) {
            // All-star games are counted apart and stay out of the game, run, extra-inning and tie
            // totals.
            tally.allStarGames++;
        } else {
            tally.games++;
            tally.runs += home + visitors;
            tally.extra += GAME_state[GAME_INNING] > GAME_state[GAME_REGULATION];
            tally.ties += home == visitors;
        }
        // The result is recorded while the final score is still in the game state, before the next
        // game of the day replaces it.
        SEASON_SetComputerGame(day, slot, 1);
        SEASON_RecordGameResult();
        GAME_state[GAME_HEADLESS] = 0;
    }
    const int result = SEASON_AdvanceDay();
    if (result == 1) tally.tiebreakDays++;
    return result;
}

// Returns 1 when the regular season is over, and 0 when it stopped at stopAfter, ran into the day
// limit or had no record. The caller must know which of these it asked for.
int QVSEASON_Run(const QVSEASON_Options &o, QVSEASON_Tally &tally, FILE *progress) {
    SEASON_Record *r = SEASON_GetRecord();
    if (!r) return 0;
    // Starts from the tally's present counts, since a run that saves midway calls this twice with
    // one tally; the first line of the second call then covers only its own games.
    int64_t monthgames = tally.games, monthruns = tally.runs;
    for (;;) {
        const int day = r->today;
        const int result = QVSEASON_PlayDay(o.seed, tally);
        const bool over = result == 3 || (r->flags & SEASON_F_PLAYOFFS);
        const bool newmonth = monthof(calendarday(r, r->today)) != monthof(calendarday(r, day));
        // stopAfter counts days from 0 and that day is still played: a save after day 10 passes 9.
        // A negative value never stops.
        const bool stopping = o.stopAfter >= 0 && day >= o.stopAfter;
        if (progress && (newmonth || over || stopping)) {
            // The tally adds both teams' runs, hence the division by twice the games: 900 runs in
            // 100 games print as 4.50.
            const int64_t g = tally.games - monthgames, runs = tally.runs - monthruns;
            std::fprintf(progress,
                         "%-9s through day %3d: %4lld games, %5.2f runs a game, %lld "
                         "games in all\n",
                         monthnames[monthof(calendarday(r, day))], day + 1, (long long)g,
                         g ? double(runs) / double(2 * g) : 0.0, (long long)tally.games);
            std::fflush(progress);
            monthgames = tally.games;
            monthruns = tally.runs;
        }
        // Tested before stopping, so a season that ends on the very day of the stop returns 1, and
        // the command then declines to save it.
        if (over) return 1;
        if (stopping) return 0;
        if (r->today >= SEASON_MAXDAYS) return 0;
    }
}

// League 0 takes teams 0 to 13, league 1 teams 14 to 29, and any other value, such as the 2 of the
// report, takes both.
QVSEASON_Rates QVSEASON_LeagueRates(int league) {
    QVSEASON_Rates out;
    const int first = league == 1 ? 14 : 0, end = league == 0 ? 14 : 30;
    for (int t = first; t < end; t++) {
        for (int s = 0; s < LEAGUE_SLOTS; s++) {
            if (LEAGUE_GetSlotPlayerId(t, s) < 0) continue;
            STATS_BatterBlock b{};
            LEAGUE_GetBatterStats(t, s, &b, 0);
            auto bs = [&b](int id) { return int64_t(STATS_GetBatterStat(b, id, 0)); };
            out.atBats += bs(STATS_ATBATS);
            out.hits += bs(STATS_HITS);
            out.doubles += bs(STATS_DOUBLES);
            out.triples += bs(STATS_TRIPLES);
            out.homeRuns += bs(STATS_HOMERUNS);
            out.walks += bs(STATS_WALKS);
            out.hitByPitch += bs(STATS_HITBYPITCH);
            out.sacFlies += bs(STATS_SACFLIES);
            out.sacBunts += bs(STATS_SACBUNTS);
            out.strikeouts += bs(STATS_STRIKEOUTS);
            out.stolenBases += bs(STATS_STOLENBASES);
            out.caughtStealing += bs(STATS_CAUGHTSTEALING);
            out.runs += bs(STATS_RUNS);
        }
        SEASON_Standing st{};
        SEASON_GetStanding(t, &st);
        // Every team adds its own games, so a game counts once for each side and the rates per
        // game are per team.
        out.teamGames += st.wins + st.losses;
    }
    return out;
}

// Standings, leaders, awards and rates are read from the season and league data as they stand now,
// so call it after the last day has been played. Only the closing line uses the tally.
void QVSEASON_Report(FILE *out, const std::vector<std::string> &names, const QVSEASON_Tally &t) {
    std::fprintf(out, "\nStandings\n");
    for (int div = 0; div < 6; div++) {
        std::fprintf(out, "%s %s%*s   W   L   PCT    GB   RS   RA  STRK\n", leaguenames[div / 3],
                     divisionnames[div], int(20 - std::strlen(divisionnames[div])), "");
        const int first = divisionbounds[div], end = divisionbounds[div + 1];
        std::vector<int> teams;
        for (int team = first; team < end; team++) teams.push_back(team);
        auto standing = [](int team) {
            SEASON_Standing s{};
            SEASON_GetStanding(team, &s);
            return s;
        };
        // Ordered by wins minus losses; teams level on that keep their number order.
        std::stable_sort(teams.begin(), teams.end(), [&](int a, int b) {
            const SEASON_Standing x = standing(a), y = standing(b);
            return int(x.wins) - int(x.losses) > int(y.wins) - int(y.losses);
        });
        const SEASON_Standing top = standing(teams[0]);
        for (int team : teams) {
            const SEASON_Standing s = standing(team);
            const int decided = s.wins + s.losses;
            // Twice the games behind, to stay in whole numbers. With the leader at 90-72, a team
            // at 84-77 gives 6 + 5 = 11, printed as 5.5. The sort above keeps it from going
            // negative.
            const int gb2 = (int(top.wins) - s.wins) + (int(s.losses) - top.losses);
            char gb[16];
            if (gb2 == 0)
                std::snprintf(gb, sizeof gb, "-");
            else
                std::snprintf(gb, sizeof gb, "%d%s", gb2 / 2, gb2 % 2 ? ".5" : "");
            // Only winning streaks have a length; zero prints a bare L.
            char streak[16];
            if (s.streak)
                std::snprintf(streak, sizeof streak, "W%d", s.streak);
            else
                std::snprintf(streak, sizeof streak, "L");
            std::fprintf(out, "  %-26s %3d %3d  .%03d %5s %4d %4d  %s\n", name(names, team).c_str(),
                         s.wins, s.losses, decided ? s.wins * 1000 / decided : 0, gb, s.runsScored,
                         s.runsAllowed, streak);
        }
    }
    std::fprintf(out, "\n");
    leaders(out, names, 0);
    std::fprintf(out, "\n");
    leaders(out, names, 1);
    std::fprintf(out, "\nAwards\n");
    awards(out, names, 0);
    awards(out, names, 1);
    std::fprintf(out, "\nLeague rates\n");
    rates(out, leaguenames[0], QVSEASON_LeagueRates(0));
    rates(out, leaguenames[1], QVSEASON_LeagueRates(1));
    rates(out, "Both", QVSEASON_LeagueRates(2));
    // After a load the tally holds only the games played since, while the tables above cover the
    // whole season. Its runs come from final scores, those of the rates from the batters' own
    // totals.
    std::fprintf(out,
                 "Games simulated: %lld (%lld in extra innings, %lld tied and played again), "
                 "%d all-star game, %d tie-break days; runs a game by the line scores %.2f\n",
                 (long long)t.games, (long long)t.extra, (long long)t.ties, t.allStarGames,
                 t.tiebreakDays, t.games ? double(t.runs) / double(2 * t.games) : 0.0);
}
