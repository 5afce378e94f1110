// The season schedule files. A calendar is a run of series: each series block pairs every
// club with one opponent (drawn by how often clubs of the same division, league or other
// league meet, pairings already played often drawn less), for two to four days with one
// home club; the all-star day and the days off fall between series. The home and away
// counts are then evened out game by game.
#include "schedule.h"

#include "fixmath.h"
#include "install.h"
#include "league.h"
#include "qvdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A small seeded generator of the builder's own.
struct Rng {
    // The whole state is this one number, so equal seeds give equal draws and the same calendar on
    // each run.
    uint64_t s;
    uint32_t next() {
        // A linear congruential step modulo 2^64. The low bits of such a generator repeat after
        // short periods, so only the top 31 are handed out.
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(s >> 33);
    }
    // Gives 0 to n - 1, for example 2 when 17 is drawn with n = 5. For n of zero or less it
    // returns 0 and leaves the state as it was.
    int below(int n) { return n > 0 ? int(next() % uint32_t(n)) : 0; }
};

// Teams 0 to 13 are league 0, fourteen clubs; 14 to 29 are league 1, sixteen clubs. Both counts
// are even, which the pairing in QVDATA_LayOutCalendar depends on.
int leagueof(int team) { return team <= 13 ? 0 : 1; }
// Each bound is the first team of a division, so team 18 is below 19 and falls in division 3. The
// league border at 14 is also a bound, so no division spans both leagues.
int divisionof(int team) {
    static constexpr int bounds[7] = {0, 4, 9, 14, 19, 25, 30};
    for (int d = 0; d < 6; d++)
        if (team < bounds[d + 1]) return d;
    return 5;
}

struct FileGame {
    // Words 0 and 1 are the home and visiting teams, word 4 the home club's league and word 5 the
    // all-star flag. The structure is written and read as raw bytes, so its size is asserted
    // below.
    int32_t v[9];
};
static_assert(sizeof(FileGame) == 36);
// Each day takes the same space whatever the number of games, so day d starts at byte d *
// DAYBYTES.
constexpr int DAYBYTES = SEASON_SLOTS * 36;

// Also makes the empty and end-of-day records, whose team numbers are markers. The range test
// keeps their league word at 0, and that of the all-star game too: leagueof(30) would give 1,
// which QVDATA_CheckScheduleFiles refuses.
FileGame record(int home, int visitors, bool allstar) {
    FileGame g{};
    g.v[0] = home;
    g.v[1] = visitors;
    g.v[4] = home >= 0 && home <= 29 ? leagueof(home) : 0;
    g.v[5] = allstar ? 1 : 0;
    return g;
}

// Evens out home and away: while a club has at least two more home games than away games,
// flip the home of the games along a path of home-to-visitor games from it to a club short
// of home games. Each flip path moves one game's surplus; the sums always balance.
void balancehomes(QVDATA_Calendar &cal, int first, int count) {
    // A position rather than a pointer. Flipping a game swaps its teams in place, so the positions
    // on a path stay valid while it is walked.
    struct Ref {
        size_t day, slot;
    };
    // Each flip path takes a club from +2 or more down by two and lifts one from -1 or less by
    // two, so the sum of the squared differences falls every round. The bound is only a backstop.
    for (int round = 0; round < 100000; round++) {
        // Counted afresh each round, since the last flips changed who hosts what. The difference
        // is home games less away games, and the all-star game is left out.
        std::vector<int> diff(30, 0);
        std::vector<std::vector<Ref>> homegames(30);
        for (size_t d = 0; d < cal.size(); d++)
            for (size_t s = 0; s < cal[d].size(); s++) {
                const QVDATA_SchedGame &g = cal[d][s];
                if (g.allstar) continue;
                diff[size_t(g.home)]++;
                diff[size_t(g.visitors)]--;
                homegames[size_t(g.home)].push_back({d, s});
            }
        int from = -1;
        for (int t = first; t < first + count; t++)
            if (diff[size_t(t)] >= 2) from = t;
        // Nobody is two or more ahead. Where clubs play an even number of games each difference is
        // even, and as they add up to zero, all of them are then zero.
        if (from < 0) return;
        // In parent, -2 means not reached and -1 marks the start; other values are the club one
        // step back. via holds the game that links the two.
        std::vector<int> parent(30, -2);
        std::vector<Ref> via(30);
        std::vector<int> queue = {from};
        parent[size_t(from)] = -1;
        int to = -1;
        // A breadth-first search, so the path found flips as few games as possible.
        for (size_t q = 0; q < queue.size() && to < 0; q++) {
            const int u = queue[q];
            for (const Ref &r : homegames[size_t(u)]) {
                const int v = cal[r.day][r.slot].visitors;
                if (parent[size_t(v)] != -2) continue;
                parent[size_t(v)] = u;
                via[size_t(v)] = r;
                // Flipping one game moves a club's difference by two, so a club at -1 ends at +1,
                // still within one game of even.
                if (diff[size_t(v)] <= -1) {
                    to = v;
                    break;
                }
                queue.push_back(v);
            }
        }
        // No club short of home games can be reached from here, so the calendar stays as it is.
        // QVDATA_CheckScheduleFiles tests the counts later.
        if (to < 0) return;
        // Walks back to the start, whose parent is -1. A club in the middle gains one home game
        // and gives up another, so only the two ends change. Single games are flipped, so one
        // series may end up with both clubs as hosts.
        for (int v = to; parent[size_t(v)] >= 0; v = parent[size_t(v)]) {
            QVDATA_SchedGame &g = cal[via[size_t(v)].day][via[size_t(v)].slot];
            std::swap(g.home, g.visitors);
        }
    }
}

} // namespace

// Reads one keyword with its values a line, in any order. A repeated setting replaces the earlier
// one, and nothing has a default: the flags record what was seen, and a gap is an error at the
// end.
bool QVDATA_ReadScheduleSettings(const fs::path &file, QVDATA_ScheduleSettings &s) {
    std::ifstream in(file);
    if (!in) return QVDATA_FailLine(file, 0, "cannot read the file");
    std::string line;
    bool lengths[4] = {}, seed = false, series = false, meet[3] = {};
    for (int number = 1; std::getline(in, line); number++) {
        // Cuts comments before parsing, so a line with nothing but a comment counts as blank.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        long long a = 0, b = 0, c = 0;
        std::string name;
        if (key == "seed") {
            if (!(words >> a) || a < 0 || a > 0xFFFFFFFFll)
                return QVDATA_FailLine(file, number, "seed takes a number 0..4294967295");
            s.seed = uint32_t(a);
            seed = true;
        } else if (key == "length") {
            if (!(words >> a >> b >> c))
                return QVDATA_FailLine(file, number, "length takes games, days and all-star day");
            // The index is the position used in SEASON_gamesByIndex and for the schedule file
            // names, so this order must match theirs.
            const int i = a == 15 ? 0 : a == 30 ? 1 : a == 60 ? 2 : a == 162 ? 3 : -1;
            if (i < 0) return QVDATA_FailLine(file, number, "a season is 15, 30, 60 or 162 games");
            // A club plays at most once a day and the all-star game takes a day of its own, so 162
            // games need at least 163 days.
            if (b < a + 1 || b > SEASON_MAXDAYS)
                return QVDATA_FailLine(file, number, "%lld days cannot hold %lld games a club", b,
                                       a);
            // Days count from 0. In a season of 20 days this allows 1 to 18, which leaves out the
            // first day and the last.
            if (c < 1 || c >= b - 1)
                return QVDATA_FailLine(file, number, "the all-star day lies inside the season");
            s.days[i] = int(b);
            s.allstar[i] = int(c);
            lengths[i] = true;
        } else if (key == "series") {
            if (!(words >> a >> b) || a < 1 || b < a || b > 7)
                return QVDATA_FailLine(file, number, "series takes the shortest and longest, 1..7");
            s.shortest = int(a);
            s.longest = int(b);
            series = true;
        } else if (key == "meet") {
            if (!(words >> name >> a) || a < 0 || a > 100)
                return QVDATA_FailLine(file, number, "meet takes a kind and a weight 0..100");
            const int i = name == "division" ? 0 : name == "league" ? 1 : name == "other" ? 2 : -1;
            if (i < 0) return QVDATA_FailLine(file, number, "meet division, league or other");
            s.meet[i] = int(a);
            meet[i] = true;
        } else {
            return QVDATA_FailLine(file, number, "unknown setting '%s'", key.c_str());
        }
    }
    for (int i = 0; i < 4; i++)
        if (!lengths[i])
            return QVDATA_FailLine(file, 0, "the length of %d games is missing",
                                   SEASON_gamesByIndex[i]);
    if (!seed || !series || !meet[0] || !meet[1] || !meet[2])
        return QVDATA_FailLine(file, 0, "seed, series and the three meet weights are needed");
    // Below the full length clubs meet only their own league, so a weight for the other league
    // alone is not enough.
    if (s.meet[0] + s.meet[1] == 0) return QVDATA_FailLine(file, 0, "clubs must meet somebody");
    return true;
}

// Lays out one length in steps: series lengths, pairings for each series, days off and the
// all-star day, then the home balance. The same settings and index give the same calendar. It
// relies on the limits QVDATA_ReadScheduleSettings has checked.
QVDATA_Calendar QVDATA_LayOutCalendar(const QVDATA_ScheduleSettings &s, int index) {
    const int games = SEASON_gamesByIndex[index], days = s.days[index];
    // Multiplying by four leaves room for the four lengths, so no two of them share a start: seed
    // 1 gives 5 to 8 and seed 2 gives 9 to 12.
    Rng rng{uint64_t(s.seed) * 4 + uint64_t(index) + 1};
    rng.next();
    // The groups of clubs that meet: both leagues apart, or all thirty together.
    std::vector<std::vector<int>> groups;
    if (index == 3) {
        groups.push_back({});
        for (int t = 0; t < 30; t++) groups[0].push_back(t);
    } else {
        groups.push_back({});
        groups.push_back({});
        for (int t = 0; t < 30; t++) groups[size_t(leagueof(t))].push_back(t);
    }
    // Series lengths that add up to the games of a club.
    std::vector<int> lengths;
    // Ends exactly on the number of games. With series of 2 to 4 and 5 games left, a free draw of
    // 4 would leave a single game; the middle case takes 3 instead and the last series gets 2.
    for (int rest = games; rest > 0;) {
        int n;
        if (rest <= s.longest)
            n = rest;
        else if (rest < s.longest + s.shortest)
            n = rest - s.shortest;
        else
            n = s.shortest + rng.below(s.longest - s.shortest + 1);
        lengths.push_back(n);
        rest -= n;
    }
    // Counts series between two clubs, not games, and is kept the same in both directions.
    int met[30][30] = {};
    // Home games less away games so far, which decides who hosts the next series.
    int balance[30] = {};
    std::vector<std::vector<QVDATA_SchedGame>> blocks; // one day's games of each series block
    for (size_t b = 0; b < lengths.size(); b++) {
        std::vector<QVDATA_SchedGame> day;
        for (const std::vector<int> &group : groups) {
            std::vector<int> open = group;
            // Takes two clubs out on each pass. The groups have 14, 16 or 30 clubs, so there is an
            // opponent left for every club drawn and everybody plays in every block.
            while (!open.empty()) {
                const int u = open[size_t(rng.below(int(open.size())))];
                open.erase(std::find(open.begin(), open.end(), u));
                std::vector<int> weight(open.size());
                int total = 0;
                for (size_t i = 0; i < open.size(); i++) {
                    const int v = open[i];
                    const int kind = divisionof(u) == divisionof(v) ? 0
                                     : leagueof(u) == leagueof(v)   ? 1
                                                                    : 2;
                    const int m = met[u][v] + 1;
                    // Falls with the square of the meetings so far: a setting of 10 gives 100001
                    // at first, 25001 after one series and 11112 after two. The added 1 keeps a
                    // setting of 0 drawable, so the total is above zero even if only such clubs
                    // remain. At the top setting of 100, 29 opponents add up to about 29 million,
                    // well within an int.
                    weight[i] = s.meet[kind] * 10000 / (m * m) + 1;
                    total += weight[i];
                }
                // A weighted draw: with weights 3 and 5 a pick of 4 passes the first, leaves 1 and
                // stops at the second. The pick is below the total, so the loop ends inside the
                // list.
                int pick = rng.below(total);
                size_t i = 0;
                while (pick >= weight[i]) pick -= weight[i++];
                const int v = open[i];
                open.erase(open.begin() + long(i));
                met[u][v]++;
                met[v][u]++;
                // The club with fewer home games so far is at home.
                const bool uhome =
                    balance[u] < balance[v] || (balance[u] == balance[v] && (rng.next() & 1));
                const int home = uhome ? u : v, visitors = uhome ? v : u;
                // One club hosts the whole series at this stage, so a series of three moves both
                // balances by three.
                balance[home] += lengths[b];
                balance[visitors] -= lengths[b];
                day.push_back({home, visitors, false});
            }
        }
        // League 0's games first, as the files lay them out.
        std::stable_sort(day.begin(), day.end(),
                         [](const QVDATA_SchedGame &a, const QVDATA_SchedGame &b) {
                             return leagueof(a.home) < leagueof(b.home);
                         });
        blocks.push_back(day);
    }
    // Days off between series, never before the first; the all-star day at the series break
    // nearest its day.
    const int offdays = days - games - 1;
    std::vector<int> offafter(lengths.size(), 0);
    // Each day off is drawn by itself, so one break may get several and the break after the last
    // series may get some too.
    for (int k = 0; k < offdays; k++) offafter[size_t(rng.below(int(lengths.size())))]++;
    QVDATA_Calendar cal;
    size_t allstarblock = 0;
    int best = 1 << 30;
    for (size_t b = 0, day = 0; b < lengths.size(); b++) {
        // After this line day is the index the all-star game would have if it followed series b
        // directly. With series of 3 and 4, a day off between them and day 5 wanted, the
        // candidates are 3 and 8, and the first is nearer.
        day += size_t(lengths[b]);
        const int distance = std::abs(int(day) - s.allstar[index]);
        // Only a smaller distance replaces the choice, so the earlier break wins a tie.
        if (distance < best) best = distance, allstarblock = b;
        day += size_t(offafter[b]);
    }
    // Repeats a block's games for each day of its series, then adds the all-star day if it belongs
    // here, then the days off. The days add up to games + 1 + offdays, exactly the length in the
    // settings.
    for (size_t b = 0; b < lengths.size(); b++) {
        for (int d = 0; d < lengths[b]; d++) cal.push_back(blocks[b]);
        if (b == allstarblock) cal.push_back({{30, 31, true}});
        for (int d = 0; d < offafter[b]; d++) cal.push_back({});
    }
    if (index == 3)
        balancehomes(cal, 0, 30);
    else {
        // The leagues do not meet in the shorter seasons, so no path leads from one to the other
        // and each is balanced by itself.
        balancehomes(cal, 0, 14);
        balancehomes(cal, 14, 16);
    }
    // Sorted again because flipping a game between the leagues changes the league of its home
    // club. The sort is stable, so games of one league keep their order.
    for (std::vector<QVDATA_SchedGame> &day : cal)
        std::stable_sort(day.begin(), day.end(),
                         [](const QVDATA_SchedGame &a, const QVDATA_SchedGame &b) {
                             return !a.allstar && !b.allstar && leagueof(a.home) < leagueof(b.home);
                         });
    return cal;
}

// Turns a calendar into file images. The full season goes into league0 alone and leaves league1
// empty; the shorter ones are split by the home club's league. Each day is padded to SEASON_SLOTS
// records, because readers find a day by its offset.
void QVDATA_ScheduleFiles(const QVDATA_Calendar &cal, int index, std::string &league0,
                          std::string &league1) {
    league0.clear();
    league1.clear();
    auto put = [](std::string &out, const FileGame &g) {
        out.append(reinterpret_cast<const char *>(&g), sizeof g);
    };
    for (const std::vector<QVDATA_SchedGame> &day : cal) {
        if (index == 3) {
            for (const QVDATA_SchedGame &g : day)
                put(league0, record(g.home, g.visitors, g.allstar));
            for (size_t s = day.size(); s < SEASON_SLOTS; s++)
                put(league0, record(SEASON_EMPTYTEAM, SEASON_EMPTYTEAM, false));
            continue;
        }
        int n0 = 0, n1 = 0;
        // The all-star game goes with league 0, though its home squad 30 is not in that league's
        // range.
        for (const QVDATA_SchedGame &g : day)
            if (g.allstar || leagueof(g.home) == 0) {
                put(league0, record(g.home, g.visitors, g.allstar));
                n0++;
            } else {
                put(league1, record(g.home, g.visitors, false));
                n1++;
            }
        // Closes the day's games in the first file, on days off as well. The second file has no
        // such record, so its padding starts at n1 and not one later.
        put(league0, record(-1, -1, false));
        for (int s = n0 + 1; s < SEASON_SLOTS; s++)
            put(league0, record(SEASON_EMPTYTEAM, SEASON_EMPTYTEAM, false));
        for (int s = n1; s < SEASON_SLOTS; s++)
            put(league1, record(SEASON_EMPTYTEAM, SEASON_EMPTYTEAM, false));
    }
}

// Tests the rules of a calendar whatever its source: one game a club a day, one all-star game, the
// right number of games and an even split of home games. Returns an empty string when all hold,
// else the first breach.
std::string QVDATA_CheckCalendar(const QVDATA_Calendar &cal, int gamesPerTeam) {
    char text[160];
    int played[30] = {}, home[30] = {}, allstars = 0;
    for (size_t d = 0; d < cal.size(); d++) {
        if (cal[d].size() > SEASON_SLOTS) {
            std::snprintf(text, sizeof text, "day %zu holds %zu games", d, cal[d].size());
            return text;
        }
        bool plays[30] = {};
        for (const QVDATA_SchedGame &g : cal[d]) {
            if (g.allstar) {
                // With both numbers at 30 or above, a sum of 61 leaves only 30 and 31, in either
                // order.
                if (g.home + g.visitors != 61 || g.home < 30 || g.visitors < 30 ||
                    cal[d].size() != 1) {
                    std::snprintf(text, sizeof text,
                                  "day %zu: the all-star game is squads 30 and 31, alone", d);
                    return text;
                }
                allstars++;
                // Leaves the all-star game out of the clubs' counts.
                continue;
            }
            if (g.home < 0 || g.home > 29 || g.visitors < 0 || g.visitors > 29 ||
                g.home == g.visitors) {
                std::snprintf(text, sizeof text, "day %zu: teams %d and %d", d, g.home, g.visitors);
                return text;
            }
            for (int t : {g.home, g.visitors}) {
                if (plays[t]) {
                    std::snprintf(text, sizeof text, "day %zu: team %d plays twice", d, t);
                    return text;
                }
                plays[t] = true;
                played[t]++;
            }
            home[g.home]++;
        }
    }
    if (allstars != 1) {
        std::snprintf(text, sizeof text, "%d all-star games, not one", allstars);
        return text;
    }
    for (int t = 0; t < 30; t++) {
        // A difference of one is allowed for odd lengths, where 15 games split 8 and 7. In an even
        // season the difference is even as well, so 162 games must split 81 and 81.
        const int away = played[t] - home[t];
        if (played[t] != gamesPerTeam || std::abs(home[t] - away) > 1) {
            std::snprintf(text, sizeof text, "team %d plays %d games (%d at home), not %d", t,
                          played[t], home[t], gamesPerTeam);
            return text;
        }
    }
    return {};
}

// Decodes the file images strictly, record by record, and then hands the result to
// QVDATA_CheckCalendar. The layout is tested here and the rules of the season there.
std::string QVDATA_CheckScheduleFiles(const std::string &league0, const std::string &league1,
                                      int index, int days) {
    char text[200];
    const bool full = index == 3;
    const char *names[2] = {SEASON_scheduleFiles[index], SEASON_scheduleFiles[index + 4]};
    const std::string *images[2] = {&league0, &league1};
    // The sizes come first because the reads below use day offsets without further bounds checks.
    for (int f = 0; f < (full ? 1 : 2); f++)
        if (images[f]->size() != size_t(days) * DAYBYTES) {
            std::snprintf(text, sizeof text, "%s: %zu bytes, not %d days of %d", names[f],
                          images[f]->size(), days, DAYBYTES);
            return text;
        }
    // Both leagues' files fill the same days, so a club that plays in both on one day is found as
    // well.
    QVDATA_Calendar cal(static_cast<size_t>(days));
    for (int f = 0; f < (full ? 1 : 2); f++)
        for (int d = 0; d < days; d++) {
            bool ended = false;
            int games = 0;
            for (int s = 0; s < SEASON_SLOTS; s++) {
                FileGame g;
                std::memcpy(&g, images[f]->data() + size_t(d) * DAYBYTES + size_t(s) * 36, 36);
                auto fail = [&](const char *what) {
                    std::snprintf(text, sizeof text, "%s day %d slot %d: %s", names[f], d, s, what);
                    return std::string(text);
                };
                // Records behind the end marker are not looked at.
                if (ended) continue;
                if (!full && f == 0 && g.v[0] == -1) {
                    ended = true;
                    continue;
                }
                if (g.v[0] == SEASON_EMPTYTEAM && g.v[1] == SEASON_EMPTYTEAM) {
                    if (std::any_of(g.v + 2, g.v + 9, [](int32_t x) { return x != 0; }))
                        return fail("an empty record with flags or scores");
                    // Goes on to the next slot instead of ending the day, so a game behind an
                    // empty record is still read and tested.
                    continue;
                }
                if (g.v[2] || g.v[3] || g.v[7] || g.v[8]) return fail("flags 14, 15 or scores set");
                if (g.v[5]) {
                    if (s != 0 || f != 0 || g.v[0] != 30 || g.v[1] != 31 || g.v[4] != 0)
                        return fail("the all-star game is squads 30 and 31 in slot 0");
                } else {
                    if (g.v[0] < 0 || g.v[0] > 29 || g.v[1] < 0 || g.v[1] > 29)
                        return fail("a team number outside 0..29");
                    if (g.v[4] != leagueof(g.v[0])) return fail("flag 16 is not the home league");
                    if (!full && leagueof(g.v[0]) != f) return fail("a game of the other league");
                }
                games++;
                cal[size_t(d)].push_back({g.v[0], g.v[1], g.v[5] != 0});
            }
            if (!full && f == 0 && !ended) {
                std::snprintf(text, sizeof text, "%s day %d: no -1 ends the day's games", names[f],
                              d);
                return text;
            }
            // Fourteen clubs make at most 7 games a day and sixteen make 8.
            if (!full && games > (f == 0 ? 7 : 8)) {
                std::snprintf(text, sizeof text, "%s day %d: %d games", names[f], d, games);
                return text;
            }
        }
    const std::string error = QVDATA_CheckCalendar(cal, SEASON_gamesByIndex[index]);
    return error.empty() ? error : std::string(names[0]) + ": " + error;
}

// Brings the season engine's schedule into the calendar form, so it can be tested by the same
// rules as the files. Days without games stay in as empty days, which keeps the day numbers in a
// message right.
QVDATA_Calendar QVDATA_RecordCalendar(const SEASON_Record &r) {
    QVDATA_Calendar cal;
    for (int d = 0; d < r.dayCount && d < SEASON_MAXDAYS; d++) {
        cal.push_back({});
        for (const SEASON_Game &g : r.schedule[d])
            if (!SEASON_GameEmpty(g))
                cal.back().push_back({SEASON_GameHome(g), SEASON_GameVisitors(g),
                                      (g.word0 & SEASON_G_ALLSTAR) != 0});
    }
    return cal;
}

// Each length is laid out, turned into file images and checked before it is written, so a calendar
// that breaks the rules does not reach the disk. The files are then tried with the season engine.
bool QVDATA_BuildSchedules(const QVDATA_Context &ctx) {
    const fs::path source = ctx.source / "schedule.txt";
    QVDATA_ScheduleSettings settings;
    if (!QVDATA_ReadScheduleSettings(source, settings)) return false;
    const fs::path dir = ctx.folder[INSTALL_DATA];
    for (int index = 0; index < 4; index++) {
        const QVDATA_Calendar cal = QVDATA_LayOutCalendar(settings, index);
        std::string files[2];
        QVDATA_ScheduleFiles(cal, index, files[0], files[1]);
        const std::string error =
            QVDATA_CheckScheduleFiles(files[0], files[1], index, settings.days[index]);
        if (!error.empty())
            return QVDATA_Fail(dir / SEASON_scheduleFiles[index], "%s", error.c_str());
        for (int f = 0; f < (index == 3 ? 1 : 2); f++) {
            // The second league's names stand four places after the first's in the name table.
            const fs::path file = dir / SEASON_scheduleFiles[index + 4 * f];
            if (!QVDATA_WriteFile(file, files[f])) return false;
            QVDATA_Made(ctx, file);
        }
        int games = 0, offdays = 0, allstarday = -1;
        for (size_t d = 0; d < cal.size(); d++) {
            if (cal[d].empty()) offdays++;
            for (const QVDATA_SchedGame &g : cal[d]) {
                if (g.allstar) allstarday = int(d);
                // Each game is counted once for its two clubs, so 30 clubs with 162 games each
                // give 2430.
                games += g.allstar ? 0 : 1;
            }
        }
        std::printf("qvdata: %d-game calendar: %d days, %d games, all-star game on day %d, %d "
                    "days off\n",
                    SEASON_gamesByIndex[index], settings.days[index], games, allstarday, offdays);
    }

    // Read back: the season engine builds every length from the files just written, with
    // several seeds, into a league of its own; each schedule must hold the same counts.
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.c_str());
    auto db = std::make_unique<LEAGUE_Database>();
    LEAGUE_InitDatabase(db.get());
    // The engine works on the league LEAGUE_db points to. The old pointer has to be restored
    // before db is freed at the end of the function, so the loops below stop through ok and do not
    // return.
    LEAGUE_Database *previous = LEAGUE_db;
    LEAGUE_db = db.get();
    bool ok = true;
    for (int index = 0; index < 4 && ok; index++)
        for (uint32_t seed = 1; seed <= 3 && ok; seed++) {
            // Starts each of the twelve builds from a clean record, so nothing of the previous
            // length or seed remains.
            SEASON_ClearRecord();
            SEASON_Record *r = SEASON_GetRecord();
            r->dayCount = uint8_t(settings.days[index]);
            r->gamesPerTeam = uint8_t(SEASON_gamesByIndex[index]);
            r->flags = uint32_t(index) << SEASON_F_INDEXSHIFT;
            // Zero would not do as a filler, since 0 is the number of a club.
            std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
            randseed(seed);
            std::string error;
            if (!SEASON_BuildSchedule())
                error = "the season engine refused it";
            else
                error = QVDATA_CheckCalendar(QVDATA_RecordCalendar(*r), SEASON_gamesByIndex[index]);
            if (!error.empty())
                ok = QVDATA_Fail(dir / SEASON_scheduleFiles[index], "built with seed %u: %s", seed,
                                 error.c_str());
        }
    LEAGUE_db = previous;
    return ok;
}
