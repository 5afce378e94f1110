// The season awards: each league's most valuable batter and best pitcher, picked by a
// points score of the season's figures after a qualification scaled by the season's length
// and innings.
#include "season.h"

#include "league.h"
#include "stats.h"

#include <cstdint>

namespace {

const SEASON_Record *record() { return SEASON_GetRecord(); }
int gamesperteam() {
    const SEASON_Record *r = record();
    return r ? r->gamesPerTeam : 0;
}
// Innings per game sit in bits 13 to 16 of the date word. With no record the answer is 0, which
// SEASON_PitcherScore replaces with 9.
int inningspergame() {
    const SEASON_Record *r = record();
    return r ? int((r->date >> 13) & 15) : 0;
}

bool filled(int team, int slot) { return LEAGUE_GetSlotPlayerId(team, slot) >= 0; }

// Each further run batted in weighs more above 99: one point each up to 99, about one and a half
// up to 139, then two. Integer division drops the half, so 120 gives 63 / 2 + 99 = 130.
int rbiterm(int x) {
    if (x <= 99) return x;
    if (x <= 139) return (3 * x - 297) / 2 + 99;
    return 2 * x - 119;
}
// Home runs earn nothing up to 30, and the steps above rise in value: 40 gives 10, 50 gives 25, 60
// gives 45 and 61 gives 50.
int homerunterm(int x) {
    if (x <= 30) return 0;
    if (x <= 40) return x - 30;
    if (x <= 50) return 3 * (x - 40) / 2 + 10;
    if (x <= 60) return 2 * x - 75;
    return 5 * (x - 60) + 45;
}
int averageterm(int a) {
    if (a <= 250) return 0;
    if (a <= 300) return a - 250;
    if (a <= 325) return 3 * (a - 300) / 2 + 50;
    return 2 * a - 562;
}
// The twentieth win is a deliberate-sized step in the table: 19 gives 12 / 2 + 15 = 21, while 20
// gives 31, and each win after that adds 10.
int winsterm(int x) {
    if (x <= 15) return x;
    if (x <= 19) return (3 * x - 45) / 2 + 15;
    return 10 * x - 169;
}
int strikeoutterm(int x) {
    if (x <= 150) return x;
    if (x <= 200) return (3 * x - 450) / 2 + 150;
    if (x <= 250) return 2 * x - 175;
    if (x <= 300) return 3 * x - 425;
    return 5 * x - 1025;
}
int savesterm(int x) {
    if (x <= 20) return x;
    if (x <= 30) return 3 * (x - 21) / 2 + 20;
    if (x <= 40) return 2 * x - 27;
    if (x <= 50) return 5 * (x - 40) + 55;
    return 5 * (x - 50) + 105;
}
// Lower is better here, unlike the other terms. A ratio of 300 gives 200 and 200 gives 500, but
// 199 jumps to 1510, so falling below 200 can outweigh the rest of the score.
int ratioterm(int h) {
    if (h < 200) return 10 * (300 - h) + 500;
    if (h <= 300) return 3 * (300 - h) + 200;
    if (h <= 499) return 500 - h;
    return 0;
}

using Score = int (*)(int slot, int team);

void pick(int league, int *team, int *slot, Score score) {
    // An unqualified player scores -1, which still beats this start value, so a league with no
    // qualified player yields its first filled slot. Both results stay -1 when no slot is filled.
    int bestteam = -1, bestslot = -1, best = -10000;
    const int first = league == 0 ? 0 : 14, end = league == 0 ? 14 : 30;
    for (int t = first; t < end; t++)
        for (int s = 0; s < LEAGUE_SLOTS; s++) {
            if (!filled(t, s)) continue;
            const int v = score(s, t);
            // The strict comparison leaves equal scores with the earlier team, then the earlier
            // slot.
            if (v > best) best = v, bestteam = t, bestslot = s;
        }
    if (team) *team = bestteam;
    if (slot) *slot = bestslot;
}

} // namespace

int SEASON_BatterScore(int slot, int team) {
    STATS_BatterBlock b{};
    LEAGUE_GetBatterStats(team, slot, &b, 0);
    auto stat = [&b](int id) { return STATS_GetBatterStat(b, id, 0); };
    const int innings = inningspergame();
    // Required at-bats per team game, in tenths: 3.1 for nine innings, 1 for one or three, 2
    // otherwise. Nine innings over 162 games need 31 * 162 / 10 = 502.
    const int q = innings == 9 ? 31 : innings == 1 || innings == 3 ? 10 : 20;
    const int atbats = stat(STATS_ATBATS);
    if (atbats < q * gamesperteam() / 10) return -1;
    const int hits =
        stat(STATS_SINGLES) + stat(STATS_DOUBLES) + stat(STATS_TRIPLES) + stat(STATS_HOMERUNS);
    const int average = STATS_FormatAverage(hits, atbats, {});
    return rbiterm(stat(STATS_RBI)) + homerunterm(stat(STATS_HOMERUNS)) + stat(STATS_STOLENBASES) +
           stat(STATS_RUNS) + averageterm(average);
}

int SEASON_PitcherScore(int slot, int team) {
    if (LEAGUE_GetSlotPosition(team, slot) != 1) return -1;
    STATS_PitcherBlock p{};
    LEAGUE_GetPitcherStats(team, slot, &p, 0);
    auto stat = [&p](int id) { return STATS_GetPitcherStat(p, id, STATS_FIRSTPITCHING); };
    int i = inningspergame();
    if (i == 0) i = 9;
    const int outs = stat(STATS_OUTS);
    // Outs are scaled to nine-inning games. Over 162 games a pitcher needs 486 outs at nine
    // innings but 162 outs at three.
    if (outs * 9 / (i * 3) < gamesperteam()) return -1;
    const int wins = stat(STATS_WINS), losses = stat(STATS_LOSSES);
    const int strikeouts = STATS_GetPitcherStat(p, STATS_STRIKEOUTS, STATS_FIRSTOPPONENTS);
    // Winning share in thousandths, so 20 wins and 5 losses add 800. The guard avoids dividing by
    // zero for a pitcher without a decision.
    const int winning = wins + losses > 0 ? wins * 1000 / (wins + losses) : 0;
    const int64_t ratio = STATS_FormatRatio(stat(STATS_EARNEDRUNS), outs, {});
    // The ratio is taken as 16.16 fixed point and turned into hundredths, so 2.50 becomes 250. The
    // product is 64 bits wide, which leaves room for the factor before the shift.
    const int h = int(ratio * 100 >> 16);
    return winsterm(wins) + strikeoutterm(strikeouts) + outs / 3 + winning +
           savesterm(stat(STATS_SAVES)) + stat(STATS_COMPLETEGAMES) + stat(STATS_SHUTOUTS) +
           ratioterm(h);
}

void SEASON_PickBatterAward(int league, int *team, int *slot) {
    pick(league, team, slot, SEASON_BatterScore);
}

void SEASON_PickPitcherAward(int league, int *team, int *slot) {
    pick(league, team, slot, SEASON_PitcherScore);
}
