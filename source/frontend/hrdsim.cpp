// The Home Run Derby's rules behind its screens: choosing batters, the controllers'
// defaults, the bracket and its matches, the results order, the simulated derby and the
// top ten's file.
#include "hrdsim.h"

#include "debugprint.h"
#include "derby.h"
#include "ferand15.h"
#include "fixmath.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "leaguedb.h"
#include "leaguerecord.h"
#include "loadfile.h"
#include "playerdb.h"
#include "stats.h"
#include "view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

FEDERBY_State FEDERBY_state{};

namespace {

debugchannel channel{1};

constexpr int CONTACT = 15, HITCONTROL = 16, POWER = 17;

int round(const DERBY_Record &r, int e) { return r.bracket[e] & 0x0F; }
int position(const DERBY_Record &r, int e) { return r.bracket[e] >> 4; }

void clearentry(DERBY_Record *r, int e) {
    r->team[e] = r->slot[e] = r->bracket[e] = 0;
    r->controller[e] = -1;
    FEDERBY_SetBestLine(r, e, {});
}

int realhomeruns(int team, int slot) {
    STATS_BatterBlock block{};
    LEAGUE_GetBatterStats(team, slot, &block, 1);
    return STATS_GetBatterStat(block, STATS_HOMERUNS, 0);
}

// A rating of a batter's packed ratings scaled to 0..255, at least 5.
int scaled(const PLAYERDB_PlayerRatings *ratings, int attribute) {
    const int v = ratings ? PLAYERDB_GetAttribute(ratings, attribute) : 0;
    return std::max(5, v * 255 / 99);
}

void name(const DERBY_Record &r, int e, char *out) {
    out[0] = '\0';
    LEAGUE_GetSlotPlayerName(r.team[e], r.slot[e], out);
}

// One side of a bracket pair: the entry that reached it (FEDERBY_NONE for an empty one)
// and the byes it was given on the way, which count as the rounds it did not play.
struct Seat {
    int entry, byes;
};

// The winner of a pair; decided is 0 while the match is still to be played.
Seat winner(const DERBY_Record &r, Seat a, Seat b, bool *decided) {
    *decided = true;
    if (a.entry < 0 && b.entry < 0) return {FEDERBY_NONE, 0};
    if (a.entry < 0) return {b.entry, b.byes + 1};
    if (b.entry < 0) return {a.entry, a.byes + 1};
    const int ra = round(r, a.entry) + a.byes, rb = round(r, b.entry) + b.byes;
    if (ra == rb) {
        *decided = false;
        return {FEDERBY_NONE, 0};
    }
    return ra > rb ? a : b;
}

// The whole bracket: the seats at each stage and which pairs are still to be played.
struct Stages {
    Seat quarter[4], semi[2], final;
    bool quarterDone[4], semiDone[2], finalDone;
    bool quartersAll, semisAll;
    int8_t atPosition[8];
};

Stages evaluate(const DERBY_Record &r) {
    Stages s{};
    std::fill(std::begin(s.atPosition), std::end(s.atPosition), int8_t(FEDERBY_NONE));
    for (int e = 0; e < FEDERBY_ENTRIES; e++)
        if (round(r, e) && position(r, e) < 8 && s.atPosition[position(r, e)] < 0)
            s.atPosition[position(r, e)] = int8_t(e);
    s.quartersAll = true;
    for (int q = 0; q < 4; q++) {
        s.quarter[q] = winner(r, {s.atPosition[2 * q], 0}, {s.atPosition[2 * q + 1], 0},
                              &s.quarterDone[q]);
        s.quartersAll = s.quartersAll && s.quarterDone[q];
    }
    s.semisAll = s.quartersAll;
    for (int k = 0; k < 2; k++) {
        if (s.quartersAll)
            s.semi[k] = winner(r, s.quarter[2 * k], s.quarter[2 * k + 1], &s.semiDone[k]);
        else
            s.semi[k] = {FEDERBY_NONE, 0};
        s.semisAll = s.semisAll && s.semiDone[k];
    }
    if (s.semisAll)
        s.final = winner(r, s.semi[0], s.semi[1], &s.finalDone);
    else
        s.final = {FEDERBY_NONE, 0};
    return s;
}

} // namespace

// ---------------------------------------------------------------- choosing batters

void FEDERBY_ClearSetup() {
    DERBY_Record &d = FEDERBY_state.setup;
    d.count = 0;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        d.team[e] = d.slot[e] = d.bracket[e] = 0;
        d.controller[e] = -1;
        FEDERBY_state.used[e] = 0;
    }
}

void FEDERBY_UsedFromBracket() {
    for (int e = 0; e < FEDERBY_ENTRIES; e++)
        FEDERBY_state.used[e] = FEDERBY_state.setup.bracket[e] != 0;
}

int FEDERBY_AddChosenBatter(int team, int slot) {
    DERBY_Record &d = FEDERBY_state.setup;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        if (FEDERBY_state.used[e]) continue;
        FEDERBY_state.used[e] = 1;
        d.count = uint8_t(std::min(d.count + 1, FEDERBY_ENTRIES));
        d.bracket[e] = 1;
        d.team[e] = uint8_t(team);
        d.slot[e] = uint8_t(slot);
        return e;
    }
    return FEDERBY_NONE;
}

int FEDERBY_RemoveChosenBatter(int entry) {
    DERBY_Record &d = FEDERBY_state.setup;
    if (entry < 0 || entry >= FEDERBY_ENTRIES || !FEDERBY_state.used[entry]) return 0;
    if (d.count) d.count--;
    int last = entry;
    if (d.format == 1) {
        // A regular derby keeps its batters together: the later ones move up one place.
        for (int e = entry; e + 1 < FEDERBY_ENTRIES; e++) {
            FEDERBY_SwapEntries(&d, e, e + 1);
            std::swap(FEDERBY_state.used[e], FEDERBY_state.used[e + 1]);
        }
        last = FEDERBY_ENTRIES - 1;
    }
    clearentry(&d, last);
    FEDERBY_state.used[last] = 0;
    return 1;
}

void FEDERBY_BuildCandidates() {
    static constexpr int divisions[7] = {0, 4, 9, 14, 19, 25, 30};
    FEDERBY_state.candidateCount = 0;
    for (int div = 0; div < 6; div++) {
        int32_t keys[5 * LEAGUE_SLOTS + LEAGUE_SLOTS], values[5 * LEAGUE_SLOTS + LEAGUE_SLOTS];
        int n = 0;
        for (int team = divisions[div]; team < divisions[div + 1]; team++) {
            const int slots = std::clamp(LEAGUE_GetRosterCount(team), 0, LEAGUE_SLOTS);
            for (int slot = 0; slot < slots; slot++) {
                if (LEAGUE_GetSlotPlayerId(team, slot) < 0) continue;
                keys[n] = realhomeruns(team, slot);
                values[n++] = int32_t(uint32_t(team) << 16 | uint32_t(slot));
            }
        }
        shellsortpairs(n, keys, values);
        for (int i = 0; i < std::min(n, 10); i++)
            FEDERBY_state.candidates[FEDERBY_state.candidateCount++] = uint32_t(values[i]);
    }
}

void FEDERBY_RandomFill(void (*show)(int team, int slot)) {
    FEDERBY_State &s = FEDERBY_state;
    DERBY_Record &d = s.setup;
    const int n = s.candidateCount;
    if (n <= 0) return;
    int given[FEDERBY_ENTRIES], picks = 0;
    auto team = [&](int c) { return int(s.candidates[c] >> 16); };
    auto taken = [&](int c) { return std::find(given, given + picks, c) != given + picks; };
    for (;;) {
        const int free = int(std::find(d.bracket, d.bracket + FEDERBY_ENTRIES, 0) - d.bracket);
        if (free >= FEDERBY_ENTRIES) break;
        int shown = -1;
        for (int frame = 0; frame < 5; frame++) {
            int c = int(randnext() % uint32_t(n));
            // Redraw a pick of the team just shown, or one given already; a candidate list
            // too short to allow that settles for the first candidate not given yet.
            for (int tries = 0; frame > 0 && (team(c) == team(shown) || taken(c)); tries++) {
                if (tries >= 1000) {
                    c = 0;
                    while (c < n - 1 && taken(c)) c++;
                    break;
                }
                c = int(randnext() % uint32_t(n));
            }
            shown = c;
            if (show) show(team(c), int(s.candidates[c] & 0xFFFF));
        }
        given[picks++] = shown;
        d.bracket[free] = 1;
        d.team[free] = uint8_t(team(shown));
        d.slot[free] = uint8_t(s.candidates[shown] & 0xFFFF);
        d.controller[free] = -1;
        d.count = uint8_t(std::min(d.count + 1, FEDERBY_ENTRIES));
        s.used[free] = 1;
    }
}

// ---------------------------------------------------------------- controllers

void FEDERBY_CompactEntries(DERBY_Record *r) {
    int kept = 0;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        if (!r->bracket[e]) continue;
        if (e != kept) FEDERBY_SwapEntries(r, kept, e);
        kept++;
    }
    r->count = uint8_t(kept);
}

void FEDERBY_DefaultControllers(DERBY_Record *r, int firstPresent) {
    if (firstPresent < 0 || firstPresent > 3) return;
    const int n = std::min<int>(r->count, FEDERBY_ENTRIES);
    for (int e = 0; e < (r->format == 1 ? n : std::min(n, 1)); e++)
        if (r->controller[e] < 0) r->controller[e] = int8_t(firstPresent);
}

int FEDERBY_AllComputer(const DERBY_Record &r) {
    for (int e = 0; e < std::min<int>(r.count, FEDERBY_ENTRIES); e++)
        if (r.controller[e] >= 0) return 0;
    return 1;
}

int FEDERBY_TakeController(DERBY_Record *r, int entry, int controller) {
    if (entry < 0 || entry >= FEDERBY_ENTRIES || controller < 0 || controller > 3) return 0;
    if (r->controller[entry] >= 0) return 0;
    r->controller[entry] = int8_t(controller);
    return 1;
}

// ---------------------------------------------------------------- tournament

void FEDERBY_ResetBracket(DERBY_Record *r) {
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        FEDERBY_SetBestLine(r, e, {});
        r->bracket[e] = uint8_t(e << 4 | (r->bracket[e] & 0x0F));
    }
}

void FEDERBY_TakeFromGame(DERBY_Record *r, const DERBY_Record &g, int count, int lines) {
    r->limitKind = g.limitKind;
    r->turnLength = g.turnLength;
    r->format = g.format;
    if (count) r->count = g.count;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        r->team[e] = g.team[e];
        r->slot[e] = g.slot[e];
        r->controller[e] = g.controller[e];
        r->bracket[e] = g.bracket[e];
        if (lines) FEDERBY_SetBestLine(r, e, FEDERBY_BestLine(g, e));
    }
}

void FEDERBY_EvaluateBracket(const DERBY_Record &r, FEDERBY_Bracket *out) {
    const Stages s = evaluate(r);
    std::copy(std::begin(s.atPosition), std::end(s.atPosition), out->atPosition);
    for (int q = 0; q < 4; q++) out->quarter[q] = int8_t(s.quarter[q].entry);
    for (int k = 0; k < 2; k++) out->semi[k] = int8_t(s.semi[k].entry);
    out->champion = int8_t(s.final.entry);
}

int FEDERBY_NextMatch(const DERBY_Record &r, int *a, int *b) {
    const Stages s = evaluate(r);
    for (int q = 0; q < 4; q++)
        if (!s.quarterDone[q]) {
            *a = s.atPosition[2 * q];
            *b = s.atPosition[2 * q + 1];
            return 1;
        }
    for (int k = 0; k < 2; k++)
        if (!s.semiDone[k]) {
            *a = s.quarter[2 * k].entry;
            *b = s.quarter[2 * k + 1].entry;
            return 1;
        }
    if (!s.finalDone) {
        *a = s.semi[0].entry;
        *b = s.semi[1].entry;
        return 1;
    }
    return 0;
}

void FEDERBY_SwapEntries(DERBY_Record *r, int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= FEDERBY_ENTRIES || b >= FEDERBY_ENTRIES) return;
    std::swap(r->team[a], r->team[b]);
    std::swap(r->slot[a], r->slot[b]);
    std::swap(r->controller[a], r->controller[b]);
    std::swap(r->bracket[a], r->bracket[b]);
    std::swap(r->bestHomeRuns[a], r->bestHomeRuns[b]);
    std::swap(r->bestLongest[a], r->bestLongest[b]);
    std::swap(r->bestStreak[a], r->bestStreak[b]);
    std::swap(r->bestTotal[a], r->bestTotal[b]);
}

int FEDERBY_PrepareNextMatch(DERBY_Record *r) {
    int a, b;
    if (!FEDERBY_NextMatch(*r, &a, &b)) return 0;
    FEDERBY_SwapEntries(r, 0, a);
    if (b == 0) b = a; // the second batter stood where the first one came from
    FEDERBY_SwapEntries(r, 1, b);
    return 1;
}

int FEDERBY_LineBeats(const FEDERBY_Line &a, const FEDERBY_Line &b) {
    if (a.homeRuns != b.homeRuns) return a.homeRuns > b.homeRuns;
    if (a.longest != b.longest) return a.longest > b.longest;
    if (a.streak != b.streak) return a.streak > b.streak;
    return a.total > b.total;
}

FEDERBY_Line FEDERBY_BestLine(const DERBY_Record &r, int e) {
    return {r.bestHomeRuns[e], r.bestLongest[e], r.bestStreak[e], r.bestTotal[e]};
}

void FEDERBY_SetBestLine(DERBY_Record *r, int e, const FEDERBY_Line &line) {
    // The record's fields are narrow: a figure too large for one is kept at its largest.
    r->bestHomeRuns[e] = uint8_t(std::clamp(line.homeRuns, 0, 255));
    r->bestLongest[e] = uint16_t(std::clamp(line.longest, 0, 65535));
    r->bestStreak[e] = uint8_t(std::clamp(line.streak, 0, 255));
    r->bestTotal[e] = uint16_t(std::clamp(line.total, 0, 65535));
}

FEDERBY_Line FEDERBY_GameLine(int e) {
    if (e < 0 || e >= DERBY_HITTERS) return {};
    const DERBY_State &d = DERBY_state;
    return {d.homeRuns[e], d.longest[e], d.bestStreak[e],
            int32_t(std::min<uint32_t>(d.total[e], 0x7FFFFFFF))};
}

int FEDERBY_MatchWinner(const DERBY_Record &r, const FEDERBY_Line &left,
                        const FEDERBY_Line &right) {
    if (left.homeRuns != right.homeRuns) return left.homeRuns > right.homeRuns ? 0 : 1;
    if (left.longest != right.longest) return left.longest > right.longest ? 0 : 1;
    if (left.streak != right.streak) return left.streak > right.streak ? 0 : 1;
    char a[LEAGUE_NAMESIZE], b[LEAGUE_NAMESIZE];
    name(r, 0, a);
    name(r, 1, b);
    return std::strcmp(a, b) <= 0 ? 0 : 1;
}

int FEDERBY_RecordMatch() {
    DERBY_Record &g = ROSTER_derbyRecord, &c = FEDERBY_state.standings;
    FEDERBY_TakeFromGame(&c, g, 1, 0);
    bool anyWon = false;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) anyWon = anyWon || round(c, e) >= 2;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        if (anyWon) {
            FEDERBY_SetBestLine(&c, e, FEDERBY_BestLine(g, e));
        } else {
            FEDERBY_SetBestLine(&c, e, {});
            c.bracket[e] = uint8_t(e << 4 | (c.bracket[e] & 0x0F));
        }
    }
    const FEDERBY_Line lines[2] = {FEDERBY_GameLine(0), FEDERBY_GameLine(1)};
    for (int e = 0; e < 2; e++)
        if (FEDERBY_LineBeats(lines[e], FEDERBY_BestLine(c, e))) {
            FEDERBY_SetBestLine(&c, e, lines[e]);
            FEDERBY_SetBestLine(&g, e, lines[e]);
        }
    const int w = FEDERBY_MatchWinner(c, lines[0], lines[1]);
    for (DERBY_Record *r : {&g, &c})
        if (round(*r, w) < 15) r->bracket[w]++;
    return w;
}

void FEDERBY_StandingsEntry(int before) {
    DERBY_Record &s = FEDERBY_state.standings;
    if (before == 8 || before == 13) {
        LEAGUE_CopyDerbyState(&s);
        FEDERBY_RepairRecord(&s);
        ROSTER_derbyRecord = s;
    } else {
        LEAGUE_StoreDerbyState(&s);
    }
}

int FEDERBY_RepairRecord(DERBY_Record *r) {
    bool changed = false;
    if (r->count > FEDERBY_ENTRIES) {
        debugprintf(&channel, 1, "derby: a stored record holds %d batters; 8 kept\n",
                    int(r->count));
        r->count = FEDERBY_ENTRIES;
        changed = true;
    }
    if (r->limitKind > 1 || r->format > 1 || r->turnLength < 1 || r->turnLength > 10) {
        debugprintf(&channel, 1, "derby: a stored record's rules were out of range\n");
        r->limitKind = std::min<uint8_t>(r->limitKind, 1);
        r->format = std::min<uint8_t>(r->format, 1);
        r->turnLength = uint8_t(std::clamp<int>(r->turnLength, 1, 10));
        changed = true;
    }
    bool valid[FEDERBY_ENTRIES] = {}, held[8] = {};
    int count = 0;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        if (!round(*r, e) && e >= r->count) continue; // an empty entry
        const int team = r->team[e], slot = r->slot[e];
        const bool found =
            team < LEAGUE_TEAMS && slot < LEAGUE_SLOTS && LEAGUE_GetSlotPlayerId(team, slot) >= 0;
        if (!found) {
            debugprintf(&channel, 1, "derby: stored batter %d (team %d, slot %d) cleared\n", e,
                        team, slot);
            changed = true;
            continue;
        }
        if (r->controller[e] < -1 || r->controller[e] > 3) {
            debugprintf(&channel, 1, "derby: stored batter %d had controller %d\n", e,
                        int(r->controller[e]));
            r->controller[e] = -1;
            changed = true;
        }
        const int p = position(*r, e);
        if (r->format == 0 && (p > 7 || held[p] || !round(*r, e))) {
            debugprintf(&channel, 1, "derby: stored batter %d had bracket byte %d\n", e,
                        int(r->bracket[e]));
            changed = true;
        } else if (p < 8) {
            held[p] = true;
        }
        valid[e] = true;
        count++;
    }
    if (!changed) return 0;
    // The valid batters close up and start a bracket of their own.
    DERBY_Record out = *r;
    int k = 0;
    for (int e = 0; e < FEDERBY_ENTRIES; e++) {
        if (!valid[e]) continue;
        out.team[k] = r->team[e];
        out.slot[k] = r->slot[e];
        out.controller[k] = r->controller[e];
        out.bracket[k] = uint8_t(k << 4 | 1);
        FEDERBY_SetBestLine(&out, k, FEDERBY_BestLine(*r, e));
        k++;
    }
    for (; k < FEDERBY_ENTRIES; k++) clearentry(&out, k);
    out.count = uint8_t(std::min<int>(r->count, count));
    if (out.format == 1) out.count = uint8_t(count);
    std::fprintf(stderr, "Quorvane: the stored Home Run Derby was damaged; %d batter%s kept\n",
                 count, count == 1 ? "" : "s");
    *r = out;
    return 1;
}

int FEDERBY_TournamentMatch() {
    return ROSTER_derbyRecord.format == 0 && ROSTER_derbyRecord.count > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- results

void FEDERBY_ResultsOrder(const FEDERBY_Line *lines, int count, int *order) {
    count = std::clamp(count, 0, FEDERBY_ENTRIES);
    for (int i = 0; i < count; i++) order[i] = i;
    auto above = [&](int a, int b) {
        const FEDERBY_Line &x = lines[a], &y = lines[b];
        if (x.homeRuns != y.homeRuns) return x.homeRuns > y.homeRuns;
        if (x.longest != y.longest) return x.longest > y.longest;
        return x.streak > y.streak;
    };
    for (int i = 0; i < count; i++)
        for (int k = i + 1; k < count; k++)
            if (above(order[k], order[i])) std::swap(order[i], order[k]);
}

int FEDERBY_Average(const FEDERBY_Line &line) {
    return line.homeRuns > 0 ? line.total / line.homeRuns : line.total;
}

// ---------------------------------------------------------------- simulation

int32_t FEDERBY_Lerp(int32_t t, int32_t lo, int32_t hi) {
    t = std::clamp<int32_t>(t, 0, 0x10000);
    const int64_t step = int64_t(hi - lo) * t;
    return lo + int32_t((step + 0x8000) >> 16);
}

void FEDERBY_SimulateCpuBatters() {
    const DERBY_Record &g = ROSTER_derbyRecord;
    DERBY_State &d = DERBY_state;
    const int hitters = std::min<int>(g.count, DERBY_HITTERS);
    for (int h = 0; h < hitters; h++) {
        d.hitter = int16_t(h);
        GAME_block.batter = h;
        d.homeRuns[h] = d.longest[h] = d.bestStreak[h] = 0;
        d.total[h] = 0;
        const PLAYERDB_PlayerRatings *ratings = &ROSTER_gamePlayers[0][size_t(h)];
        const int s15 = scaled(ratings, CONTACT), s16 = scaled(ratings, HITCONTROL),
                  s17 = scaled(ratings, POWER);
        const int v = (s15 + 2 * s17 + s16) / 4;
        const int32_t chance = FEDERBY_Lerp(v * 65536 / 255, 327, 19660);
        const int spread = s17 / 2 + 20;
        int used = 0, run = 0;
        while (used < g.turnLength) {
            if (FE_Rand15() < chance) {
                const int feet = 330 + FE_Rand15() % spread;
                if (d.homeRuns[h] < 0xFFFF) d.homeRuns[h]++;
                d.total[h] += uint32_t(feet);
                d.longest[h] = uint16_t(std::max<int>(d.longest[h], feet));
                run++;
                d.bestStreak[h] = uint16_t(std::max(int(d.bestStreak[h]), std::min(run, 0xFFFF)));
                if (g.limitKind == 1) used++;
            } else {
                if (d.homeRuns[h] == 0)
                    d.longest[h] = uint16_t(std::max(int(d.longest[h]), 10 + FE_Rand15() % spread));
                used++;
                run = 0;
            }
        }
    }
}

// ---------------------------------------------------------------- the top ten's file

int FEDERBY_WriteTopTen() {
    if (!LEAGUE_db) return 0;
    if (LEAGUE_TopTenFileUnread()) {
        // The table holds none of the file's entries: written, it would wipe them.
        std::fprintf(stderr,
                     "Quorvane: the Home Run Derby top ten is not written: %s could not be read "
                     "and is left as it is\n",
                     INSTALL_DataPath(LEAGUE_TOPTENFILE));
        return 0;
    }
    uint8_t bytes[LEAGUE_TOPTENSIZE * 10];
    for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
        const LEAGUE_DerbyTopTenEntry &e = LEAGUE_db->topTen(i);
        const uint16_t fields[5] = {uint16_t(e.id), e.second, e.first, e.third, e.fourth};
        for (int f = 0; f < 5; f++) {
            bytes[i * 10 + f * 2] = uint8_t(fields[f] & 0xFF);
            bytes[i * 10 + f * 2 + 1] = uint8_t(fields[f] >> 8);
        }
    }
    const char *path = INSTALL_DataPath(LEAGUE_TOPTENFILE);
    errno = 0;
    if (savefileadrquiet(path, bytes, int32_t(sizeof bytes)) == int32_t(sizeof bytes)) return 1;
    const int reason = errno;
    std::fprintf(stderr, "Quorvane: the Home Run Derby top ten could not be written to %s: %s\n",
                 path, reason ? std::strerror(reason) : "the write failed");
    return 0;
}
