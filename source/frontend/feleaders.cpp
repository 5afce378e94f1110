// League leader rankings and the leader marks.
#include "feleaders.h"

#include "fe.h"
#include "festats.h"
#include "gamestate.h"
#include "league.h"
#include "season.h"

#include <algorithm>
#include <climits>

// Ranks players and teams by one statistic and keeps the values that in-game captions compare
// against. Each player passes through readplayer, which gathers his blocks, and formatted, which
// turns them into one number. Player ranking tests qualification first and inserts into arrays the
// caller owns; team ranking and the team figure both start from teamsums.
// FELEADERS_FillLeaderMarks runs the player ranking once for each league and category and stores
// three places of every list in FE_leaderMarks.
const int FELEADERS_markIds[FELEADERS_CATEGORIES] = {3,  4,  0,  10, 14, 6,  7,  9,
                                                     8,  13, 21, 34, 31, 33, 37, 39};
FE_LeaderMarks FE_leaderMarks{};

namespace {

constexpr int PITCHER = 1, ERA = 34;

// In this mode nobody needs a minimum, and earned run averages of 0 or 1 keep their raw value as
// key.
bool playoffs() { return FE_settings.byte(FE_GAMEMODE) == 2; }

// Callers create a new one for each player, because readplayer leaves the pitcher block alone for
// a batter and a reused one would keep the last pitcher's numbers.
struct PlayerLines {
    STATS_BatterBlock batter{};
    STATS_PitcherBlock pitcher{};
    PLAYERDB_PlayerRatings ratings{};
    bool pitches = false;
};

void readplayer(int team, int slot, int source, PlayerLines &p) {
    LEAGUE_GetPlayerRatings(team, slot, &p.ratings);
    LEAGUE_GetBatterStatsNoSplits(team, slot, &p.batter, source);
    p.pitches = LEAGUE_GetSlotPosition(team, slot) == PITCHER;
    if (p.pitches) LEAGUE_GetPitcherStatsNoSplits(team, slot, &p.pitcher, source);
}

// Passing no text buffer asks for the number alone. A pitcher goes in with his pitching block and
// 14, a batter with null and 0.
int32_t formatted(const PlayerLines &p, int id) {
    int32_t v = 0;
    if (p.pitches)
        FESTATS_FormatStat(nullptr, id, &p.batter, &p.pitcher, &p.ratings, &v, 14);
    else
        FESTATS_FormatStat(nullptr, id, &p.batter, nullptr, &p.ratings, &v, 0);
    return v;
}

// Group 2 matches neither test, so it runs from 0 to 29 and covers both leagues.
int firstteam(int group) { return group == 1 ? 14 : 0; }
int lastteam(int group) { return group == 0 ? 13 : 29; }

constexpr int64_t KEYTOP = 2147483647; // 2^31 - 1: an earned run average's key is this - v

// A team's players split into batters and pitchers: the sums and counts of their values.
struct TeamSums {
    // For an earned run average, pitchers sums the ranking keys and eraHundredths the figures to
    // show. The sums have 64 bits because 25 keys near 2^31 come to about 5.4 * 10^10.
    int64_t batters = 0, pitchers = 0, eraHundredths = 0;
    int batterCount = 0, pitcherCount = 0, eraCount = 0;
    bool anyLine = false; // a player with a line of the source
};

// Pitchers add nothing to the batters' sum, so a team's batting figure comes from its non-pitchers
// alone.
TeamSums teamsums(int team, int id, int source) {
    TeamSums t;
    const int count = std::clamp(LEAGUE_GetRosterCount(team), 0, 25);
    for (int slot = 0; slot < count; slot++) {
        PlayerLines p;
        readplayer(team, slot, source, p);
        if (STATS_GetBatterStat(p.batter, STATS_GAMES, 0) > 0 ||
            (p.pitches && STATS_GetPitcherStat(p.pitcher, STATS_GAMES, 20) > 0))
            t.anyLine = true;
        const int32_t v = formatted(p, id);
        if (!p.pitches) {
            t.batters += v;
            t.batterCount++;
            continue;
        }
        if (id == ERA) {
            // A pitcher without an out has no average to count.
            if (STATS_GetPitcherStat(p.pitcher, STATS_OUTS, 14) <= 0) continue;
            t.pitchers += KEYTOP - v;
            // The average has 16 fraction bits: 3.50 is 229376, and 229376 * 100 / 65536 gives
            // 350. Averages above about 327 would overflow a 32-bit product.
            t.eraHundredths += int64_t(v) * 100 / 65536;
            t.eraCount++;
            continue;
        }
        t.pitchers += v;
        t.pitcherCount++;
    }
    return t;
}

int32_t mean(int64_t sum, int count) { return count > 0 ? int32_t(sum / count) : 0; }

// Saturates a sum instead of letting it wrap, which would turn a huge total negative and rank it
// last.
int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

int FELEADERS_IsQualified(int team, const PLAYERDB_PlayerRatings *, const STATS_BatterBlock *batter,
                          const STATS_PitcherBlock *pitcher, int source, int id) {
    // Ids outside these five need no minimum.
    if (id != 0 && id != 12 && id != 13 && id != 33 && id != 34) return 1;
    if (playoffs()) return 1;
    int G = 162, I = 9;
    if (source == 0) {
        SEASON_Standing s{};
        SEASON_GetStanding(team, &s);
        G = s.wins + s.losses;
        SEASON_Progress progress{};
        SEASON_GetProgress(&progress);
        // Four bits of the date word hold the innings of a game. A value of 0 skips the pitcher
        // test below, which divides by it.
        I = int((progress.date >> 13) & 15);
    }
    if (pitcher && I != 0) {
        const int outs = STATS_GetPitcherStat(*pitcher, 54, 14);
        // With 162 games of 9 innings, 440 outs give 4400 / 27 = 162 and fail, while 441 give 163
        // and pass. A pitcher must clear this for the batting ids too.
        if (G >= (10 * outs) / (3 * I)) return 0;
    }
    if (id == 0 || id == 12 || id == 13) {
        // k is at-bats per game in tenths. For 9 innings and 162 games the limit is 24 * 162 / 10
        // = 388, so 389 at-bats are needed.
        const int k = I == 9 ? 24 : (I == 1 || I == 3) ? 9 : 19;
        const int atbats = batter ? STATS_GetBatterStat(*batter, 1, 0) : 0;
        if (atbats <= (k * G) / 10) return 0;
    }
    return 1;
}

// Keeps the list sorted while it reads the rosters, so no separate sort is needed. With n of 0 or
// less the arrays are left untouched.
void FELEADERS_RankPlayers(int32_t *teams, int32_t *slots, int32_t *values, int id, int group,
                           int source, int n) {
    if (n <= 0) return;
    std::fill(teams, teams + n, -1);
    std::fill(slots, slots + n, -1);
    // The -1 doubles as the lowest key: a player needs a value above it to enter an unfilled
    // place.
    std::fill(values, values + n, -1);
    for (int team = firstteam(group); team <= lastteam(group); team++) {
        const int count = std::clamp(LEAGUE_GetRosterCount(team), 0, 25);
        for (int slot = 0; slot < count; slot++) {
            PlayerLines p;
            readplayer(team, slot, source, p);
            if (!FELEADERS_IsQualified(team, &p.ratings, &p.batter, p.pitches ? &p.pitcher : nullptr,
                                       source, id))
                continue;
            // A pitcher without an out has no average to rank (in the playoffs his 0 stays
            // below every real average).
            if (id == ERA && p.pitches && !playoffs() &&
                STATS_GetPitcherStat(p.pitcher, STATS_OUTS, 14) <= 0)
                continue;
            int32_t v = formatted(p, id);
            // The lower average ranks higher: its key is 2^31 - 1 - v, positive for any average.
            if (id == ERA && p.pitches && !(playoffs() && (v == 0 || v == 1))) v = int32_t(KEYTOP - v);
            if (playoffs() && v == -1) continue;
            // Stops at the first entry strictly below v, which puts a tie behind the earlier
            // player. With values 50, 40, 30, a new 40 lands at index 2 and pushes the 30 out.
            int at = 0;
            while (at < n && !(values[at] < v)) at++;
            if (at == n) continue;
            // Moves entries from the bottom up, so that none is overwritten before it has been
            // copied.
            for (int k = n - 1; k > at; k--) {
                teams[k] = teams[k - 1];
                slots[k] = slots[k - 1];
                values[k] = values[k - 1];
            }
            teams[at] = team;
            slots[at] = slot;
            values[at] = v;
        }
    }
}

int32_t FELEADERS_TeamValue(int team, int id, int source) {
    if (team < 0 || team > 29) return 0;
    const TeamSums t = teamsums(team, id, source);
    if (id == 0 || id == 12 || id == 13) return mean(t.batters, t.batterCount);
    if (id == 33) return mean(t.pitchers, t.pitcherCount);
    if (id == ERA) return mean(t.eraHundredths, t.eraCount);
    return clamp32(id >= 31 ? t.pitchers : t.batters);
}

// Sorts 30 local entries first and copies n of them afterwards, so a short list still gets the
// best of the whole group.
void FELEADERS_RankTeams(int32_t *teamsOut, int id, int group, int source, int n) {
    if (n <= 0) return;
    std::fill(teamsOut, teamsOut + n, -1);
    int32_t teams[30], values[30];
    std::fill(teams, teams + 30, -1);
    std::fill(values, values + 30, -1);
    for (int team = firstteam(group); team <= lastteam(group); team++) {
        const TeamSums t = teamsums(team, id, source);
        // The skipped club keeps -1 in both arrays and sorts with the unfilled entries.
        if (source == 1 && !t.anyLine) continue;
        int32_t v;
        if (id == 0 || id == 12 || id == 13)
            v = mean(t.batters, t.batterCount);
        else if (id == 33)
            v = mean(t.pitchers, t.pitcherCount);
        else if (id == ERA)
            v = mean(t.pitchers, t.eraCount);
        else
            v = clamp32(id >= 31 ? t.pitchers : t.batters);
        teams[team] = team;
        values[team] = v;
    }
    // Shell sort by descending value; an unfilled entry (-1) sinks to the bottom.
    for (int gap : {15, 7, 3, 1})
        for (int i = gap; i < 30; i++)
            for (int j = i; j >= gap && (values[j - gap] < values[j] || (teams[j - gap] < 0 && teams[j] >= 0));
                 j -= gap) {
                // Both arrays swap together to keep each value with its team. The wide gaps can
                // reorder equal teams, so ties have no promised order.
                std::swap(values[j], values[j - gap]);
                std::swap(teams[j], teams[j - gap]);
            }
    std::copy(teams, teams + std::min(n, 30), teamsOut);
}

void FELEADERS_FillLeaderMarks(int source) {
    FE_LeaderMarks &m = FE_leaderMarks;
    m.homeGames = m.visitorGames = m.seasonGames = 162;
    if (FE_settings.byte(FE_SCHEDULEBUILT)) {
        SEASON_Progress progress{};
        SEASON_GetProgress(&progress);
        m.seasonGames = progress.gamesPerTeam ? progress.gamesPerTeam : 162;
        SEASON_Standing s{};
        SEASON_GetStanding(GAME_state[GAME_HOMETEAM], &s);
        m.homeGames = s.played;
        SEASON_GetStanding(GAME_state[GAME_HOMETEAM + 1], &s);
        m.visitorGames = s.played;
    }
    for (int league = 0; league < 2; league++)
        for (int c = 0; c < FELEADERS_CATEGORIES; c++) {
            // Twenty entries are needed because the lowest mark is index 19.
            int32_t teams[20], slots[20], values[20];
            FELEADERS_RankPlayers(teams, slots, values, FELEADERS_markIds[c], league, source, 20);
            static constexpr int places[3] = {0, 9, 19};
            for (int k = 0; k < 3; k++) {
                const int at = places[k];
                int16_t mark = -1;
                if (teams[at] >= 0) {
                    PlayerLines p;
                    // The value is formatted again because values[] holds the inverted key for a
                    // pitcher's earned run average.
                    readplayer(teams[at], slots[at], source, p);
                    mark = int16_t(formatted(p, FELEADERS_markIds[c]) & 0xFFFF);
                }
                m.marks[league][c][k] = mark;
            }
        }
    m.filled = 1;
}
