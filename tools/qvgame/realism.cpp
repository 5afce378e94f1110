// The realism report of qvgame --stats (realism.h).
#include "realism.h"

#include "ball.h"
#include "eventlog.h"
#include "fe.h"
#include "gameblock.h"
#include "runner.h"
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Gathers figures from played games and prints them beside real-life bands. REALISM_Watch must
// come first: it points this state at the caller's counts and hooks logged to the event log and
// launched to the bat. launched opens a batted ball by its carry bin, and record, fed by logged,
// later closes that ball with the way it ended. REALISM_AddGame adds the score and the player
// statistics after each game, REALISM_Merge sums two sets of counts, and REALISM_Print turns the
// totals into rates. The state is one set for the whole program, so one count can be watched at a
// time.
REALISM_Counts *counts = nullptr;

// The event log's bytes as records: the code being read and the extra bytes it still owes.
int code = -1, owed = 0;
// Set by a pitch code and cleared by the first result after it, so that a pitch is filed under one
// result at most.
bool pitchPending = false; // a pitch was thrown and its result has not been logged yet
int outsAtPitch = 0;
int ballCarryBin = -1; // the carry bin of the last batted ball whose end is not logged yet

// END_SINGLE to END_HOMERUN keep the order of the log's hit codes, because record reaches them by
// offset. The whole order is also that of the columns in the carry table of REALISM_Print.
enum { END_FOUL, END_OUT, END_SINGLE, END_DOUBLE, END_TRIPLE, END_HOMERUN, END_ERROR, END_OTHER };

// Closes the open ball. With none open it counts nothing, so a second end for the same ball is
// harmless.
void endball(int end) {
    if (ballCarryBin >= 0) counts->carryEnds[ballCarryBin][end]++;
    ballCarryBin = -1;
}

// How the runners on base at the pitch ended a ball in play, read when its result is logged
// (the runner slots still hold the runners by the base they started on, each with the base he
// reached, or his run state once he has come home). Each entry: the result, the starting
// base, the outs at the pitch it counts (any, fewer than two, or two), the base he must
// reach, and the least carry bin of the ball (0 any). The real shares of the hits count
// every out, as the figures of the game's history do: with two outs the runner goes on
// contact, and most of the runs from second on a single come then.
enum { ANYOUTS, FEWERTHANTWO, TWOOUTS };
// In reach, 4 stands for home. A carryBin of 4 means 4 * 50 = 200 ft, and a real share of 0 means
// that no real figure is printed.
struct Advance {
    int result, from, outs, reach, carryBin;
    const char *name;
    double real;
};
constexpr int ADVANCEKINDS = 8;
// Rows may overlap: a single with two outs and a runner on second counts both in the plain row and
// in the two-out row. A row's place here is also its index in advanceChances, advanceOut and
// advanceTaken.
const Advance advanceKinds[ADVANCEKINDS] = {
    {GAMELOG_FLYOUT, 3, FEWERTHANTWO, 4, 0, "fly out, runner on third scores (< 2 outs)", 70},
    {GAMELOG_FLYOUT, 3, FEWERTHANTWO, 4, 4, "  the fly carried 200 ft or more", 0},
    {GAMELOG_SINGLE, 2, ANYOUTS, 4, 0, "single, runner from second scores", 60},
    {GAMELOG_SINGLE, 2, FEWERTHANTWO, 4, 0, "  with fewer than two outs", 0},
    {GAMELOG_SINGLE, 2, TWOOUTS, 4, 0, "  with two outs (he runs on contact)", 0},
    {GAMELOG_SINGLE, 1, ANYOUTS, 3, 0, "single, runner from first to third or home", 28},
    {GAMELOG_DOUBLE, 1, ANYOUTS, 4, 0, "double, runner from first scores", 40},
    {GAMELOG_FLYOUT, 2, FEWERTHANTWO, 3, 0, "fly out, runner on second to third (< 2 outs)", 0},
};
static_assert(ADVANCEKINDS * sizeof(int64_t) <= sizeof(REALISM_Counts::advanceChances));

// Judges by the outs saved at the pitch, since the play itself may have added outs by the time its
// result is logged.
bool outsfit(int outs) {
    return outs == ANYOUTS || (outs == FEWERTHANTWO ? outsAtPitch < 2 : outsAtPitch == 2);
}

// Must run before endball, which clears ballCarryBin. With no open ball the bin is -1, below even
// a least bin of 0, so no row of the table counts.
void advances(int c) {
    for (int i = 0; i < ADVANCEKINDS; i++) {
        const Advance &a = advanceKinds[i];
        // Read past RUNNER_Slot: a runner who has scored and walked off is off the field.
        const GAME_Actor *r = GAME_ActorAt(GAME_block.runners[a.from]);
        if (c != a.result || !r || !outsfit(a.outs)) continue;
        if (ballCarryBin < a.carryBin) continue;
        counts->advanceChances[i]++;
        const bool scored = (r->playFlags & RUNNER_PF_RUNSTATE) != 0;
        // The out is tested first, so a runner put out is never also counted as having advanced.
        // One who is neither out nor far enough adds only a chance: from second on a single,
        // stopping at third (base 3, reach 4) does that.
        if (r->playFlags & RUNNER_PF_OUT)
            counts->advanceOut[i]++;
        else if (scored || (r->base >= a.reach && r->base <= 4))
            counts->advanceTaken[i]++;
    }
    // Outs on the bases are counted for singles, doubles and triples only. Slot 0 is looked at
    // too, though no row of the table starts there.
    if (c < GAMELOG_SINGLE || c > GAMELOG_TRIPLE) return;
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = GAME_ActorAt(GAME_block.runners[k]);
            r && (r->playFlags & RUNNER_PF_OUT))
            counts->outsOnHits++;
}

// The caller names the tally by a member pointer. Without a pending pitch nothing is added, so a
// strike logged before its strikeout is not counted twice.
void pitchresult(int64_t REALISM_Counts::*field) {
    if (!pitchPending) return;
    pitchPending = false;
    counts->*field += 1;
}

// One whole record of the log (its extra bytes do not matter here but the pitch's).
void record(int c) {
    // Sixteen codes in a row all mean a pitch. The outs are saved now because advances and the
    // doubled-off count need them as they stood before the play.
    if (c >= GAMELOG_PITCH && c < GAMELOG_PITCH + 16) {
        pitchPending = true;
        outsAtPitch = GAME_state[GAME_OUTS];
        counts->pitches++;
        return;
    }
    switch (c) {
    case GAMELOG_BALL: pitchresult(&REALISM_Counts::balls); return;
    case GAMELOG_STRIKE: pitchresult(&REALISM_Counts::strikes); return;
    // A foul also ends the open batted ball, though the plate appearance goes on.
    case GAMELOG_FOUL:
        pitchresult(&REALISM_Counts::fouls);
        endball(END_FOUL);
        return;
    default: break;
    }
    if (!GAMELOG_IsResult(c)) return;
    counts->plateAppearances++;
    if (c == GAMELOG_STRIKEOUT || c == GAMELOG_STRIKEOUTBUNT) {
        pitchresult(&REALISM_Counts::strikes);
        return;
    }
    // A walk adds a plate appearance but touches no pitch tally.
    if (c == GAMELOG_WALK) return;
    if (c == GAMELOG_HITBYPITCH) {
        pitchresult(&REALISM_Counts::balls);
        return;
    }
    // Whatever result is left came from a ball in play. The runners are read first, while the
    // ball's carry bin is still set.
    pitchresult(&REALISM_Counts::inPlay);
    advances(c);
    // A double lies one past GAMELOG_SINGLE and so gives END_SINGLE + 1, which is END_DOUBLE.
    if (c >= GAMELOG_SINGLE && c <= GAMELOG_HOMERUN)
        endball(END_SINGLE + c - GAMELOG_SINGLE);
    else if (c == GAMELOG_ERROR)
        endball(END_ERROR);
    else if (c == GAMELOG_FLYOUT || c == GAMELOG_LINEOUT || c == GAMELOG_GROUNDOUT ||
             c == GAMELOG_FIELDERSCHOICE)
        endball(END_OUT);
    else
        endball(END_OTHER);
    // Caught flies and liners both go into caughtLiners. Two more outs than at the pitch, say from
    // 0 to 2, mean that a runner went with the batter.
    if (c == GAMELOG_FLYOUT || c == GAMELOG_LINEOUT) {
        counts->caughtLiners++;
        if (GAME_state[GAME_OUTS] - outsAtPitch >= 2) counts->doubledOff++;
    }
}

// Takes the log one byte at a time. Extra bytes are skipped by count, because one of them could
// have the same value as a code. The record is handled on its code byte, before its extra bytes
// arrive, so the game state is read at that moment.
void logged(int byte) {
    if (!counts) return;
    if (owed > 0) {
        owed--;
        return;
    }
    code = byte & 255;
    owed = GAMELOG_ExtraBytes(code);
    record(code);
}

// Measures a ball as it leaves the bat and opens it for endball to close.
void launched() {
    if (!counts) return;
    const BALL_State &b = BALL_state;
    // Taken as sixteenths of a foot a tick at 60 ticks a second: a launchSpeed of 40 is 150 ft a
    // second, about 102 mph.
    const double mph = b.launchSpeed * 60.0 / 16.0 * 3600.0 / 5280.0;
    const double vx = b.velocity[0] / 65536.0, vy = b.velocity[1] / 65536.0,
                 vz = b.velocity[2] / 65536.0;
    const double degrees = std::atan2(vy, std::hypot(vx, vz)) * 180.0 / M_PI;
    // The level distance from the origin to the target point, in sixteenths of a foot: 2400 and
    // 3200 give 4000 / 16 = 250 ft.
    const double feet = std::hypot(double(b.targetPoint[0]), double(b.targetPoint[2])) / 16.0;
    counts->batted++;
    // Each value is rounded to a whole number before it is added, since the counts hold integers
    // that REALISM_Merge can sum.
    counts->exitSpeedSum += std::lround(mph);
    counts->carrySum += std::lround(feet);
    // Bins are 10 mph wide from 50: 87 mph gives 3.7, bin 3, printed as 80-89. Slower and faster
    // balls go into the end bins.
    counts->speedBins[std::clamp(int(std::floor((mph - 50.0) / 10.0)), 0, REALISM_SPEEDBINS - 1)]++;
    // Bins are 10 degrees wide from -20: 28 degrees gives 4.8, bin 4, printed as 20..29. The floor
    // keeps negative values from rounding towards zero.
    counts->angleBins[std::clamp(int(std::floor((degrees + 20.0) / 10.0)), 0,
                                 REALISM_ANGLEBINS - 1)]++;
    counts->kinds[std::clamp<int>(GAME_state[GAME_HITKIND], 0, 5)]++;
    counts->longest = std::max<int64_t>(counts->longest, std::lround(feet));
    // This must come before the new bin is set, or the earlier ball would be missing from the
    // carry table.
    if (ballCarryBin >= 0) endball(END_OTHER); // the last ball's end was never logged
    ballCarryBin = std::clamp(int(feet / 50.0), 0, REALISM_CARRYBINS - 1);
}

// Reads this game's figures only, so they must be added up before another game replaces them.
int stat(int side, int slot, int id, uint32_t split = 0) {
    return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, split);
}

// A figure, its real band and whether it is in the band.
void line(const char *name, double value, const char *format, double lo, double hi) {
    char v[32], l[32], h[32];
    std::snprintf(v, sizeof v, format, value);
    std::snprintf(l, sizeof l, format, lo);
    std::snprintf(h, sizeof h, format, hi);
    std::printf("  %-44s %9s   %s - %s%s\n", name, v, l, h,
                value < lo || value > hi ? "   << out of band" : "");
}

// An empty whole gives 0 instead of a division by zero, so a report without games still prints.
double share(int64_t part, int64_t whole) { return whole ? double(part) / double(whole) : 0.0; }

} // namespace

// Clears the counts it is given and keeps the pointer, so they must outlive the watch. The next
// byte logged is taken as a code, so watching must begin between records. A null pointer unhooks
// both watchers.
void REALISM_Watch(REALISM_Counts *c) {
    counts = c;
    if (c) std::memset(c, 0, sizeof *c);
    code = -1;
    owed = 0;
    pitchPending = false;
    ballCarryBin = -1;
    GAMELOG_watcher = c ? logged : nullptr;
    BALL_hitWatcher = c ? launched : nullptr;
}

// Call it once after each game, while its score and statistics still stand. An unfinished game is
// marked as such, but its figures are added all the same.
void REALISM_AddGame(bool finished) {
    if (!counts) return;
    REALISM_Counts &t = *counts;
    t.games++;
    if (!finished) t.unfinished++;
    const int innings = GAME_state[GAME_INNING];
    t.innings += innings;
    if (innings > GAME_state[GAME_REGULATION]) t.extraInningGames++;
    if (innings > 20) t.pastTwentieth++;
    t.longestGame = std::max<int64_t>(t.longestGame, innings);
    for (int side = 0; side < 2; side++) {
        // Each side has four entries in GAME_score; the runs are the first and the errors the
        // third.
        t.runs += GAME_score[4 * side];
        t.errors += GAME_score[4 * side + 2];
        for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++) {
            t.hits += stat(side, slot, STATS_HITS);
            t.doubles += stat(side, slot, STATS_DOUBLES);
            t.triples += stat(side, slot, STATS_TRIPLES);
            t.homeRuns += stat(side, slot, STATS_HOMERUNS);
            t.walks += stat(side, slot, STATS_WALKS);
            t.hitByPitch += stat(side, slot, STATS_HITBYPITCH);
            t.strikeouts += stat(side, slot, STATS_STRIKEOUTS);
            t.atBats += stat(side, slot, STATS_ATBATS);
            t.sacFlies += stat(side, slot, STATS_SACFLIES);
            t.sacBunts += stat(side, slot, STATS_SACBUNTS);
            t.stolenBases += stat(side, slot, STATS_STOLENBASES);
            t.caughtStealing += stat(side, slot, STATS_CAUGHTSTEALING);
        }
        const int starter = GAME_state[82 + side];
        // A slot outside the roster is left out of both starters and starterOuts, so the average
        // start is not pulled down by it.
        if (starter < STATS_ROSTERSLOTS) {
            t.starters++;
            t.starterOuts += stat(side, starter, STATS_OUTS, STATS_FIRSTPITCHING);
        }
    }
    // A ball whose end the game never logged (the game ended on it) is not carried over.
    ballCarryBin = -1;
    // A pitch left without a result must not claim a result of the next game.
    pitchPending = false;
}

// Treats the struct as an array of int64_t, so every field must be of that type; the assert checks
// only the total size. The two arguments must be different objects.
void REALISM_Merge(REALISM_Counts &into, const REALISM_Counts &from) {
    int64_t *a = reinterpret_cast<int64_t *>(&into);
    const int64_t *b = reinterpret_cast<const int64_t *>(&from);
    constexpr size_t n = sizeof(REALISM_Counts) / sizeof(int64_t);
    static_assert(sizeof(REALISM_Counts) % sizeof(int64_t) == 0);
    for (size_t i = 0; i < n; i++) a[i] += b[i];
    // The loop has summed the two maxima as well, so the old value is recovered first: 14 and 18
    // became 32, 32 - 18 gives back 14, and the larger is 18.
    into.longestGame = std::max(into.longestGame - from.longestGame, from.longestGame);
    into.longest = std::max(into.longest - from.longest, from.longest);
}

void REALISM_Print(const REALISM_Counts &t, double carry100at28, int preset) {
    static const char *const presets[4] = {"BEGINNER", "ROOKIE", "PRO", "ALL-STAR"};
    // Two teams play each game, so 10 games divide by 20. At least one game is assumed, to avoid
    // dividing by zero.
    const double teamGames = 2.0 * double(std::max<int64_t>(t.games, 1));
    const int64_t pa = t.plateAppearances;
    const int64_t singles = t.hits - t.doubles - t.triples - t.homeRuns;
    const double avg = share(t.hits, t.atBats);
    const double obp = share(t.hits + t.walks + t.hitByPitch,
                             t.atBats + t.walks + t.hitByPitch + t.sacFlies);
    const double slg =
        share(singles + 2 * t.doubles + 3 * t.triples + 4 * t.homeRuns, t.atBats);
    // The mask keeps the preset within the four names.
    std::printf("Realism report: %lld games at the %s preset (%lld unfinished), %lld plate "
                "appearances, %lld pitches, %lld batted balls\n",
                (long long)t.games, presets[preset & 3], (long long)t.unfinished, (long long)pa,
                (long long)t.pitches, (long long)t.batted);
    std::printf("  %-44s %9.2f\n", "innings a game", share(t.innings, t.games));
    std::printf("  %-44s %9s   %s\n", "figure", "played", "late-1990s major leagues");
    line("runs a team a game", t.runs / teamGames, "%.2f", 4.3, 5.3);
    line("batting average", avg, "%.3f", 0.255, 0.280);
    line("on-base percentage", obp, "%.3f", 0.320, 0.350);
    line("slugging percentage", slg, "%.3f", 0.390, 0.450);
    line("strikeouts, % of PA", 100.0 * share(t.strikeouts, pa), "%.1f", 14, 20);
    line("walks, % of PA", 100.0 * share(t.walks, pa), "%.1f", 7, 10);
    line("home runs, % of PA", 100.0 * share(t.homeRuns, pa), "%.2f", 2.2, 3.3);
    line("doubles a team a game", t.doubles / teamGames, "%.2f", 1.4, 2.2);
    line("triples a team a game", t.triples / teamGames, "%.2f", 0.08, 0.3);
    line("singles, share of hits", share(singles, t.hits), "%.2f", 0.62, 0.70);
    line("stolen bases a team a game", t.stolenBases / teamGames, "%.2f", 0.4, 1.0);
    line("caught stealing a team a game", t.caughtStealing / teamGames, "%.2f", 0.15, 0.5);
    line("runners doubled off on caught flies a team a game", t.doubledOff / teamGames, "%.2f",
         0.0, 0.1);
    line("errors a team a game", t.errors / teamGames, "%.2f", 0.4, 0.9);
    line("pitches per PA", share(t.pitches, pa), "%.2f", 3.4, 3.9);
    line("balls, % of pitches", 100.0 * share(t.balls, t.pitches), "%.1f", 34, 40);
    line("strikes (called or swinging), % of pitches", 100.0 * share(t.strikes, t.pitches),
         "%.1f", 24, 32);
    line("fouls, % of pitches", 100.0 * share(t.fouls, t.pitches), "%.1f", 12, 20);
    line("in play, % of pitches", 100.0 * share(t.inPlay, t.pitches), "%.1f", 16, 22);
    // Outs a start divided by 3 are innings: 18 outs make 6.00.
    line("starters' innings", share(t.starterOuts, t.starters) / 3.0, "%.2f", 5.5, 6.8);
    line("games to extra innings, %", 100.0 * share(t.extraInningGames, t.games), "%.1f", 6, 12);
    // Both limits are 0, so a single such game is marked out of band.
    line("games past the 20th inning", double(t.pastTwentieth), "%.0f", 0, 0);
    std::printf("  %-44s %9lld\n", "the longest game, innings", (long long)t.longestGame);
    std::printf("  %-44s %9s   %s\n", "runners on balls in play, %", "played",
                "out, %; chances; real");
    // The taken and out shares have the same chances below them; what is missing from 100 is
    // runners who did neither.
    for (int i = 0; i < ADVANCEKINDS; i++) {
        const Advance &a = advanceKinds[i];
        std::printf("  %-44s %9.1f   %.1f; %lld", a.name,
                    100.0 * share(t.advanceTaken[i], t.advanceChances[i]),
                    100.0 * share(t.advanceOut[i], t.advanceChances[i]),
                    (long long)t.advanceChances[i]);
        if (a.real > 0)
            std::printf(", about %.0f", a.real);
        std::printf("\n");
    }
    std::printf("  %-44s %9.2f\n", "runners out on the bases on hits a team a game",
                t.outsOnHits / teamGames);
    line("carry of 100 mph at 28 degrees to centre, ft", carry100at28, "%.0f", 380, 410);
    line("the longest batted ball's carry, ft", double(t.longest), "%.0f", 440, 480);

    const double batted = double(std::max<int64_t>(t.batted, 1));
    // Kind 0 is counted but not printed, so these shares can add up to less than 100.
    std::printf("\nBatted balls: mean exit speed %.1f mph, mean carry %.0f ft; by kind: fly %.1f%%, "
                "line drive %.1f%%, ground ball %.1f%%, pop-up %.1f%%, bunt %.1f%%\n",
                t.exitSpeedSum / batted, t.carrySum / batted, 100 * t.kinds[1] / batted,
                100 * t.kinds[2] / batted, 100 * t.kinds[3] / batted, 100 * t.kinds[4] / batted,
                100 * t.kinds[5] / batted);
    std::printf("  exit speed, mph:");
    // The labels repeat the bin limits used in launched, and the two must change together.
    for (int i = 0; i < REALISM_SPEEDBINS; i++) {
        char label[16];
        if (i == 0)
            std::snprintf(label, sizeof label, "<60");
        else if (i == REALISM_SPEEDBINS - 1)
            std::snprintf(label, sizeof label, "%d+", 50 + 10 * i);
        else
            std::snprintf(label, sizeof label, "%d-%d", 50 + 10 * i, 59 + 10 * i);
        std::printf(" %s %.1f%%", label, 100 * t.speedBins[i] / batted);
    }
    std::printf("\n  launch angle, degrees:");
    for (int i = 0; i < REALISM_ANGLEBINS; i++) {
        char label[16];
        if (i == 0)
            std::snprintf(label, sizeof label, "<-10");
        else if (i == REALISM_ANGLEBINS - 1)
            std::snprintf(label, sizeof label, "%d+", 10 * i - 20);
        else
            std::snprintf(label, sizeof label, "%d..%d", 10 * i - 20, 10 * i - 11);
        std::printf(" %s %.1f%%", label, 100 * t.angleBins[i] / batted);
    }
    std::printf("\n  how batted balls end by carry (where they first come down):\n");
    std::printf("  %-10s %7s %6s %6s %6s %6s %6s %6s %6s %6s\n", "carry ft", "balls", "foul",
                "out", "1B", "2B", "3B", "HR", "E", "other");
    for (int i = 0; i < REALISM_CARRYBINS; i++) {
        int64_t n = 0;
        for (int e = 0; e < REALISM_ENDS; e++) n += t.carryEnds[i][e];
        // Skips an empty carry bin, which would otherwise divide by zero below.
        if (!n) continue;
        char label[16];
        if (i == REALISM_CARRYBINS - 1)
            std::snprintf(label, sizeof label, "%d+", 50 * i);
        else
            std::snprintf(label, sizeof label, "%d-%d", 50 * i, 50 * i + 49);
        std::printf("  %-10s %7lld", label, (long long)n);
        // The shares are of the balls in this row, so each row adds up to about 100.
        for (int e = 0; e < REALISM_ENDS; e++)
            std::printf(" %5.1f%%", 100.0 * double(t.carryEnds[i][e]) / double(n));
        std::printf("\n");
    }
}
