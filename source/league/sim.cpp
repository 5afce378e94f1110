// The quick simulation: a game played out one plate appearance at a time on the game
// block's records, every event recorded through the statistics store.
#include "sim.h"

#include "fe.h"
#include "festats.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamereset.h"
#include "league.h"
#include "lineup.h"
#include "linescore.h"
#include "matchsetup.h"
#include "condition.h"
#include "stats.h"

#include <algorithm>

SIM_State SIM_state{};
void (*SIM_progress)(int code) = nullptr;

namespace {

// ---- Draws ----

int r15() { return int(randnext() & 0x7FFF); }
int r1000() { return r15() % 1000; }
// A fresh draw below pct per cent of 32768.
bool chance(int pct) { return r15() < 32768 * pct / 100; }
bool oneinfour() { return (randnext() & 3) == 0; }

// ---- The game's records ----

int batting() { return GAME_state[GAME_BATTINGSIDE] & 1; }
int fielding() { return batting() ^ 1; }
int runs(int side) { return GAME_score[4 * side]; }
uint8_t &outs() { return GAME_state[GAME_OUTS]; }

int32_t bits(int actor) { return GAME_ActorBits(GAME_ActorAt(actor)); }
void bat(int actor, int id) {
    const int32_t b = bits(actor);
    if (b >= 0) STATS_AddBatterStat(b, nullptr, id);
}
void pit(int actor, int id) {
    const int32_t b = bits(actor);
    if (b >= 0) STATS_AddPitcherStat(b, nullptr, id);
}
void pitslot(int side, int slot, int id) {
    if (slot >= 0 && slot < GAME_ROSTERSLOTS)
        STATS_AddPitcherStat(STATS_ActorBits(side, slot), nullptr, id);
}

// A rating of an actor's ratings record on the simulation's scale; 0 without a record.
int rating(int actor, int id) {
    const PLAYERDB_PlayerRatings *r = ROSTER_ActorRatings(actor);
    return r ? SIM_Rating(PLAYERDB_GetAttribute(r, id)) : 0;
}
enum : int {
    CONTACT = 15,
    CONTROL = 16,
    POWER = 17,
    ARMSTRENGTH = 19,
    ARMACCURACY = 20,
    FIELDING = 21,
    SPEED = 22,
    REACTION = 23,
    BATS = 7,
    POSITION = 9,
};

// The fielding side's actor at a fielding role.
int fielder(int role) { return fielding() * 10 + role; }
int fieldingpitcher() { return fielder(1); }

// An out while fewer than three, charged to the pitcher.
void out(int pitcher) {
    if (outs() >= 3) return;
    outs()++;
    pit(pitcher, STATS_OUTS);
}

// An official at-bat for the batter and against the pitcher.
void atbat(int batter, int pitcher) {
    bat(batter, STATS_ATBATS);
    pit(pitcher, STATS_ATBATS);
}

void setearned(int actor, bool on) {
    if (actor < 0 || actor >= GAME_ACTORS) return;
    if (on)
        SIM_state.earned |= 1u << actor;
    else
        SIM_state.earned &= ~(1u << actor);
}
bool earned(int actor) {
    return actor >= 0 && actor < GAME_ACTORS && (SIM_state.earned >> actor & 1u) != 0;
}

// A runner crosses the plate: his run, the batter's run batted in when there is one, the
// side's runs and the line score, and an earned run when he carries the mark.
void score(int runner, int batter, int pitcher, bool rbi) {
    bat(runner, STATS_RUNS);
    if (rbi) bat(batter, STATS_RBI);
    const int side = batting();
    uint8_t &total = GAME_score[4 * side];
    if (total < 255) total++;
    const int inning = GAME_state[GAME_INNING];
    if (inning >= 1 && inning <= GAME_LINESCORE_INNINGS) {
        uint8_t &cell =
            GAME_state[(side == 0 ? GAME_LINESCORE_HOME : GAME_LINESCORE_VISITORS) + inning];
        if (cell < 255) cell++;
    }
    if (earned(runner)) pit(pitcher, STATS_EARNEDRUNS);
}

// Every runner one base on; the batter enters at first when he is given. A runner reaching
// home scores.
void shift(int entering, int batter, int pitcher, bool rbi) {
    int32_t *b = SIM_state.bases;
    b[3] = b[2];
    b[2] = b[1];
    b[1] = b[0];
    b[0] = entering;
    if (b[3] >= 0) {
        score(b[3], batter, pitcher, rbi);
        b[3] = -1;
    }
}

void removerunner(int base) {
    if (base >= 0 && base < 4) SIM_state.bases[base] = -1;
}
int baseof(int actor) {
    for (int k = 0; k < 3; k++)
        if (SIM_state.bases[k] == actor) return k;
    return -1;
}
bool anyrunner() {
    return SIM_state.bases[0] >= 0 || SIM_state.bases[1] >= 0 || SIM_state.bases[2] >= 0;
}
int occupied() {
    return (SIM_state.bases[0] >= 0) + (SIM_state.bases[1] >= 0) + (SIM_state.bases[2] >= 0);
}

// The statistics read the runners who stand on first, second and third.
void mirrorbases() {
    for (int k = 0; k < 3; k++) GAME_block.runners[k + 1] = SIM_state.bases[k];
    GAME_block.runners[0] = SIM_state.batter;
}

// A fielder's error: his error (the kind by a draw), a chance, and the side's errors.
void fieldingerror(int actor, int bound) {
    bat(actor, r1000() > bound ? STATS_ERRORS2 : STATS_ERRORS1);
    bat(actor, STATS_CHANCES);
    uint8_t &errors = GAME_score[4 * fielding() + 2];
    if (errors < 255) errors++;
}
void putout(int actor) {
    bat(actor, STATS_PUTOUTS);
    bat(actor, STATS_CHANCES);
}
void assist(int actor) {
    bat(actor, STATS_ASSISTS);
    bat(actor, STATS_CHANCES);
}

// A batter who reaches by an error: he carries no earned mark and everyone moves one base
// (a run that scores on it is no run batted in).
void reachonerror(int batter, int pitcher) {
    setearned(batter, false);
    shift(batter, batter, pitcher, false);
}

// Fielders by a draw out of 1000: fly balls and ground balls.
int flyfielder(int t) {
    if (t <= 100) return 2;
    if (t <= 204) return 3;
    if (t <= 244) return 5;
    if (t <= 324) return 4;
    if (t <= 444) return 6;
    if (t <= 599) return 7;
    if (t <= 719) return 8;
    if (t <= 997) return 0;
    return 1;
}
int groundfielder(int t) {
    if (t <= 63) return 2;
    if (t <= 351) return 3;
    if (t <= 574) return 5;
    if (t <= 926) return 4;
    if (t <= 932) return 7;
    if (t <= 942) return 8;
    if (t <= 989) return 0;
    return 1;
}

// A ground ball: the fielder, an error or the out at first. True when it was an out.
bool groundball(int batter, int pitcher, int &who) {
    who = fielder(groundfielder(r1000()));
    if (r15() <= 4667 - 655 * rating(who, FIELDING)) {
        fieldingerror(who, 500);
        reachonerror(batter, pitcher);
        return false;
    }
    assist(who);
    putout(fielder(2));
    out(pitcher);
    return true;
}

// A hit of n bases: the runners move, the hit and its direction are counted.
void hit(int batter, int pitcher, int n) {
    static constexpr int ids[5] = {0, STATS_SINGLES, STATS_DOUBLES, STATS_TRIPLES, STATS_HOMERUNS};
    SIM_AdvanceRunners(batter, pitcher, n);
    atbat(batter, pitcher);
    bat(batter, ids[n]);
    pit(pitcher, ids[n]);
    const int d = r15() % 100;
    int side = d <= 19 ? 0 : d <= 75 ? 1 : 2;
    const PLAYERDB_PlayerRatings *r = ROSTER_ActorRatings(batter);
    if (!r || PLAYERDB_GetAttribute(r, BATS) == 0) side = 2 - side;
    const int kind = n == 4 ? 1 : chance(75) ? 2 : 0;
    bat(batter, SIM_DirectionStat(kind, side));
    uint8_t &hits = GAME_score[4 * batting() + 1];
    if (hits < 255) hits++;
}

// The batter, now a runner, steals one more base: every runner moves on.
void stealbase(int batter, int pitcher) {
    shift(-1, batter, pitcher, false);
    bat(batter, STATS_STOLENBASES);
}
// The batter is thrown out stealing from the base he reached.
void caughtstealing(int batter, int pitcher) {
    removerunner(baseof(batter));
    bat(batter, STATS_CAUGHTSTEALING);
    out(pitcher);
}

// The count decision of a plate appearance that goes deep into the count.
void countdecision(int batter, int pitcher) {
    const PLAYERDB_PlayerRatings *pr = ROSTER_ActorRatings(pitcher);
    const int c = pr ? SIM_Rating(PLAYERDB_GetAttribute(pr, ARMACCURACY)) : 0;
    const int x = rating(batter, REACTION), k = rating(batter, CONTACT);
    auto strikeoutorwalk = [&](int below) {
        if (x < below)
            SIM_Strikeout(batter, pitcher);
        else
            SIM_Walk(batter, pitcher);
    };
    if (c == 0) return SIM_HitByPitch(batter, pitcher);
    if (c <= 3) return strikeoutorwalk(2);
    if (c == 4 && chance(30)) return strikeoutorwalk(2);
    if (c == 5 && chance(20)) return strikeoutorwalk(1);
    if (c == 6 && chance(10)) return SIM_Walk(batter, pitcher);
    static constexpr int kshare[4] = {50, 25, 10, 5}, wshare[4] = {5, 30, 40, 65};
    if (x >= 0 && x <= 3 && chance(kshare[x])) return SIM_Strikeout(batter, pitcher);
    if (x >= 4 && x <= 7 && chance(wshare[x - 4])) return SIM_Walk(batter, pitcher);
    if ((k == 0 && chance(70)) || (k == 1 && chance(50))) return SIM_Strikeout(batter, pitcher);
    static constexpr int mid[3] = {40, 30, 20};
    if (k >= 2 && k <= 4 && chance(mid[k - 2])) {
        if (r15() > 16382) return SIM_Strikeout(batter, pitcher);
        return SIM_GroundBall(batter, pitcher);
    }
    if ((k == 5 && chance(10)) || (k == 6 && chance(5))) {
        if (r15() > 10812) return SIM_FlyBall(batter, pitcher);
        return SIM_GroundBall(batter, pitcher);
    }
    SIM_BallInPlay();
}

// The bench player who bats for the pitcher: not in the field, no pitcher, with the most of
// the formatter's statistic 3 (the first of equals); -1 when the bench is empty.
int designatedhitter(int side) {
    bool infield[GAME_ROSTERSLOTS] = {};
    for (int p = 0; p < 9; p++) {
        const int slot = ROSTER_ActorSlot(side * 10 + p);
        if (slot >= 0 && slot < GAME_ROSTERSLOTS) infield[slot] = true;
    }
    int best = -1;
    int32_t bestvalue = -1;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(side, slot);
        if (!r || infield[slot] || PLAYERDB_GetAttribute(r, POSITION) == 1 ||
            GAME_block.rosterIds[side][slot] < 0)
            continue;
        int32_t value = 0;
        char text[32];
        FESTATS_FormatStat(text, 3, &STATS_gameBatting[side][slot].period[STATS_SEASON], nullptr, r,
                           &value, 0);
        if (value > bestvalue) best = slot, bestvalue = value;
    }
    return best;
}

// The fielding lineup cards back to the stored defaults; batting orders and rotations stay.
void resetcards() {
    if (!LEAGUE_db) return;
    for (int side = 0; side < 2; side++) {
        const int team = GAME_state[GAME_HOMETEAM + side];
        if (team < 0 || team >= LEAGUE_CARDTEAMS) continue;
        LEAGUE_LineupCard &card = LEAGUE_db->card(team);
        const LEAGUE_LineupCard &stored = LEAGUE_db->defaultCard(team);
        std::copy(stored.fielders, stored.fielders + 10, card.fielders);
    }
}

void progress(int code) {
    if (SIM_progress) SIM_progress(code);
}

// The last inning of a tied game: game-state byte 7 when it names one, else the last inning
// the line score keeps.
int lasttiedinning() {
    const int limit = GAME_state[GAME_TIEDLIMIT];
    return limit >= 1 && limit < SIM_LASTTIEDINNING ? limit : SIM_LASTTIEDINNING;
}

} // namespace

// ---- Strengths ----

int SIM_BatterScore(const PLAYERDB_PlayerRatings *b) {
    if (!b) return 0;
    auto r = [b](int id) { return SIM_Rating(PLAYERDB_GetAttribute(b, id)); };
    return 4 * r(POWER) + 2 * r(CONTACT) + 2 * r(CONTROL) + r(REACTION);
}

int SIM_PitcherScore(const PLAYERDB_PlayerRatings *pr, const PLAYERDB_PitcherRatings *pp) {
    auto r = [pr](int id) { return pr ? SIM_Rating(PLAYERDB_GetAttribute(pr, id)) : 0; };
    auto p = [pp](int id) { return pp ? SIM_Rating(PLAYERDB_GetPitcherAttribute(pp, id)) : 0; };
    const int fa = pr ? PLAYERDB_GetAttribute(pr, FIELDING) * 255 / 6336 : 0;
    const int knuckle = pp ? PLAYERDB_GetPitcherAttribute(pp, 61) * 255 / 99 / 32 : 0;
    const int score = 4 * r(ARMSTRENGTH) + 8 * r(ARMACCURACY) + fa + 2 * p(54) + p(55) + p(56) +
                      p(57) + p(58) + p(59) + p(60) - 32 + knuckle;
    return std::max(score, 0);
}

int SIM_HomeRunChance(int h, int w) {
    static constexpr int chances[9] = {1, 5, 25, 80, 225, 350, 450, 600, 820};
    const int i = (h + 1) / 4 + w;
    return i < 0 ? chances[0] : i < 9 ? chances[i] : 950;
}

int SIM_DirectionStat(int kind, int side) {
    static constexpr int ids[9] = {32, 38, 35, 33, 39, 36, 34, 40, 37};
    const int i = kind + 3 * side;
    return i >= 0 && i < 9 ? ids[i] : STATS_GROUNDBALLS;
}

int SIM_ReliefState(int side) {
    side &= 1;
    // Only a lead can be saved or blown: a pitcher who enters tied or behind and finishes
    // the game, or loses it, gets neither, as in a played game.
    const int lead = runs(side) - runs(side ^ 1);
    if (lead <= 0) return -1;
    if (GAME_state[GAME_REGULATION] - GAME_state[GAME_INNING] > 2) return 2;
    return lead < 6 ? 0 : -1;
}

// ---- Bases ----

void SIM_AdvanceRunners(int batter, int pitcher, int n) {
    for (int k = 0; k < n; k++) shift(k == 0 ? batter : -1, batter, pitcher, true);
}

void SIM_ForceRunners(int batter, int pitcher) {
    int32_t *b = SIM_state.bases;
    if (b[0] >= 0) {
        if (b[1] >= 0) {
            if (b[2] >= 0) score(b[2], batter, pitcher, true);
            b[2] = b[1];
        }
        b[1] = b[0];
    }
    b[0] = batter;
}

// ---- Outcomes ----

void SIM_Strikeout(int batter, int pitcher) {
    atbat(batter, pitcher);
    bat(batter, STATS_STRIKEOUTS);
    pit(pitcher, STATS_STRIKEOUTS);
    out(pitcher);
}

void SIM_Walk(int batter, int pitcher) {
    bat(batter, STATS_WALKS);
    pit(pitcher, STATS_WALKS);
    if (occupied() >= 2 &&
        rating(batter, CONTACT) + rating(batter, CONTROL) + rating(batter, POWER) > 17 &&
        randnext() % 3 == 0) {
        bat(batter, STATS_INTWALKS);
        pit(pitcher, STATS_INTWALKS);
    }
    SIM_ForceRunners(batter, pitcher);
}

void SIM_HitByPitch(int batter, int pitcher) {
    bat(batter, STATS_HITBYPITCH);
    pit(pitcher, STATS_HITBYPITCH);
    SIM_ForceRunners(batter, pitcher);
}

void SIM_Single(int batter, int pitcher) { hit(batter, pitcher, 1); }
void SIM_Double(int batter, int pitcher) { hit(batter, pitcher, 2); }
void SIM_ThreeBaseHit(int batter, int pitcher) { hit(batter, pitcher, 3); }
void SIM_HomeRun(int batter, int pitcher) { hit(batter, pitcher, 4); }

void SIM_FlyBall(int batter, int pitcher) {
    const int who = fielder(flyfielder(r1000()));
    if (r15() <= 1230 - 164 * rating(who, FIELDING)) {
        atbat(batter, pitcher);
        fieldingerror(who, 100);
        reachonerror(batter, pitcher);
        return;
    }
    putout(who);
    out(pitcher);
    // A runner on third tags up and scores on the catch that is not the third out: a
    // sacrifice fly, no at-bat.
    const int third = SIM_state.bases[2];
    if (third >= 0 && oneinfour() && outs() < 3) {
        bat(batter, STATS_SACFLIES);
        removerunner(2);
        score(third, batter, pitcher, true);
        return;
    }
    atbat(batter, pitcher);
}

void SIM_GroundBall(int batter, int pitcher) {
    const bool runneronfirst = SIM_state.bases[0] >= 0;
    const bool beforetwo = outs() < 2;
    int who;
    if (!groundball(batter, pitcher, who)) {
        atbat(batter, pitcher);
        return;
    }
    // The out moves the runner on first and those he forces: a sacrifice, no at-bat.
    if (runneronfirst && beforetwo && oneinfour()) {
        bat(batter, STATS_SACBUNTS);
        int32_t *b = SIM_state.bases;
        if (b[1] >= 0) {
            if (b[2] >= 0) score(b[2], batter, pitcher, true);
            b[2] = b[1];
        }
        b[1] = b[0];
        b[0] = -1;
        return;
    }
    atbat(batter, pitcher);
}

void SIM_DoublePlay(int batter, int pitcher) {
    atbat(batter, pitcher);
    int who;
    if (!groundball(batter, pitcher, who) || outs() >= 3) return;
    for (int base = 2; base >= 0; base--)
        if (SIM_state.bases[base] >= 0) {
            removerunner(base);
            putout(who);
            out(pitcher);
            return;
        }
}

void SIM_SingleSteal(int batter, int pitcher) {
    SIM_Single(batter, pitcher);
    stealbase(batter, pitcher);
}

void SIM_SingleCaught(int batter, int pitcher) {
    SIM_Single(batter, pitcher);
    caughtstealing(batter, pitcher);
}

void SIM_DoubleSteal(int batter, int pitcher) {
    SIM_Double(batter, pitcher);
    stealbase(batter, pitcher);
}

void SIM_DoubleCaught(int batter, int pitcher) {
    SIM_Double(batter, pitcher);
    caughtstealing(batter, pitcher);
}

void SIM_StealHome(int batter, int pitcher) {
    int32_t *b = SIM_state.bases;
    if (b[2] < 0 || b[3] >= 0) return;
    const int runner = b[2];
    b[2] = -1;
    bat(runner, STATS_STOLENBASES);
    score(runner, batter, pitcher, false);
}

void SIM_BallInPlay() {
    const int batter = SIM_state.batter, pitcher = fieldingpitcher();
    const int b = r1000(), d = r1000();
    const int h = rating(batter, CONTROL), w = rating(batter, POWER), s = rating(batter, SPEED),
              x = rating(batter, REACTION), k = rating(batter, CONTACT);
    if (b <= 275) {
        if (8 * h + 10 < d) return SIM_FlyBall(batter, pitcher);
        return SIM_Single(batter, pitcher);
    }
    if (b <= 495) {
        if (3 * (s + w) + 10 < d) return SIM_GroundBall(batter, pitcher);
        return SIM_Single(batter, pitcher);
    }
    if (b <= 630) {
        if (anyrunner()) return SIM_DoublePlay(batter, pitcher);
        return SIM_GroundBall(batter, pitcher);
    }
    if (b <= 730) {
        // The hard grounder goes through up to 50 x contact + 550 (designed + 600). With the
        // designed values here and at the long drive below, seasons played .279 / .351 / .458
        // with 2.62 doubles and 4.74 runs a team a game; with both departures .276 / .348 /
        // .441, 2.14 doubles and 4.52 runs (12 seeds).
        if (50 * k + 550 < d) return SIM_GroundBall(batter, pitcher);
        return SIM_Single(batter, pitcher);
    }
    if (b <= 810) {
        bool steal = s >= 5;
        if (s == 2) steal = r15() > 31127;
        if (s == 3) steal = r15() > 21625;
        if (s == 4) steal = r15() > 10812;
        if (!steal) return SIM_Single(batter, pitcher);
        if (25 * (3 * s + x) + 250 < d) return SIM_SingleCaught(batter, pitcher);
        SIM_SingleSteal(batter, pitcher);
        if (r15() <= 27850 && r15() <= 1000 * x + 2000 * s) SIM_StealHome(batter, pitcher);
        return;
    }
    if (b <= 880) {
        if (50 * (s + w) + 300 >= d) return SIM_Double(batter, pitcher);
        return SIM_Single(batter, pitcher);
    }
    if (b <= 890) {
        if (20 * (s + x) + 500 < d) return SIM_DoubleCaught(batter, pitcher);
        return SIM_DoubleSteal(batter, pitcher);
    }
    if (b <= 899) {
        if (40 * (2 * w + s) + 300 >= d) return SIM_ThreeBaseHit(batter, pitcher);
        return SIM_Single(batter, pitcher);
    }
    if (d <= SIM_HomeRunChance(h, w)) return SIM_HomeRun(batter, pitcher);
    // The long drive that stays in the park is a double from power 6 (designed from power 4,
    // which made most regulars' drives doubles; the figures at the hard grounder above). From
    // power 5 it was until the generated league's batters gained the power that brings played
    // games to 2.7% home runs: then seasons slugged .452-.455 with 2.24 doubles a team a game
    // (4 seeds); from power 6 .442-.446 and 1.82-1.87.
    if (w > 5) return SIM_Double(batter, pitcher);
    SIM_Single(batter, pitcher);
}

// ---- Batters, half innings and the game ----

void SIM_PickBatter() {
    const int side = batting();
    GAME_block.battingTeam = side * 10;
    GAME_block.fieldingTeam = (side ^ 1) * 10;
    GAME_block.pitcher = fieldingpitcher();
    GAME_block.catcher = fielder(0);
    SIM_state.batter = GAME_BattingOrderActor(side, 0);
    SIM_state.onDeck = GAME_BattingOrderActor(side, 1);
    GAME_block.batter = SIM_state.batter;
    GAME_block.onDeckBatter = SIM_state.onDeck;
}

void SIM_NextBatter() { GAME_NextBatter(); }

void SIM_PlayHalfInning() {
    const int side = batting(), field = side ^ 1;
    for (int p = 0; p < 9; p++) STATS_MarkAppeared(bits(field * 10 + p));
    outs() = 0;
    std::fill(SIM_state.bases, SIM_state.bases + 4, -1);
    const int innings = GAME_state[GAME_REGULATION];
    while (outs() < 3) {
        if (side == 0 && GAME_state[GAME_INNING] >= innings && runs(0) > runs(1)) break;

        SIM_PickBatter();
        const int batter = SIM_state.batter, pitcher = fieldingpitcher();
        setearned(batter, true);
        mirrorbases();
        STATS_ComputeSituationFlags();

        if (PLAYERDB_PitcherRatings *p = ROSTER_ActorPitcher(pitcher)) {
            const int energy = PLAYERDB_GetPitcherAttribute(p, 46) - SIM_state.fatigue[field];
            PLAYERDB_SetPitcherAttribute(p, 46, std::max(energy, 0));
        }

        const int g =
            r1000() + 3 * SIM_BatterScore(ROSTER_ActorRatings(batter)) -
            3 * SIM_PitcherScore(ROSTER_ActorRatings(pitcher), ROSTER_ActorPitcher(pitcher)) - 20;
        if (g <= 175)
            SIM_Strikeout(batter, pitcher);
        else if (g <= 185)
            SIM_GroundBall(batter, pitcher);
        else if (g <= 202)
            SIM_FlyBall(batter, pitcher);
        else if (g <= 220)
            SIM_Walk(batter, pitcher);
        else if (g <= 230)
            SIM_HitByPitch(batter, pitcher);
        else if (g <= 350)
            countdecision(batter, pitcher);
        else
            SIM_BallInPlay();

        for (int p = 0; p < 9; p++) {
            const int roll = r15() % 3000;
            if (roll == 0) ROSTER_RollCollisionInjury(field * 10 + p, 2);
            if (roll == 1) ROSTER_RollCollisionInjury(field * 10 + p, 1);
        }

        // A save situation is blown by the pitcher on the mound when his side stops leading.
        int8_t &relief = SIM_state.relief[field];
        if ((relief == 0 || relief == 2) && runs(field) <= runs(side)) {
            pit(pitcher, STATS_BLOWNSAVES);
            relief = 3;
        }

        LINEUP_CheckAllFielders();
        const int before = ROSTER_ActorSlot(pitcher);
        LINEUP_ChooseReliever();
        const int now = ROSTER_ActorSlot(pitcher);
        if (now != before && now >= 0) {
            pit(pitcher, STATS_GAMES);
            SIM_state.relief[field] = int8_t(SIM_ReliefState(field));
            // A side that leads by at most one run: tied or one run up, never behind.
            const int lead = runs(field) - runs(side);
            if (lead >= 0 && lead <= 1 && (innings - GAME_state[GAME_INNING] > 1 || oneinfour()))
                SIM_state.pitcherOfRecord[field] = int8_t(now);
        }
        SIM_NextBatter();
    }
    // The runners left on base stay where they stood until the next half inning.
}

void SIM_ResetGame() {
    for (int side = 0; side < 2; side++)
        for (int k = 0; k < 3; k++) GAME_score[4 * side + k] = 0;
    for (int i = 1; i <= GAME_LINESCORE_INNINGS; i++)
        GAME_state[GAME_LINESCORE_HOME + i] = GAME_state[GAME_LINESCORE_VISITORS + i] = 0;
    GAME_state[GAME_INNING] = 1;
    GAME_state[GAME_REGULATION] = uint8_t(2 * FE_settings.byte(FE_INNINGS) + 1);
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[GAME_OUTS] = 0;
}

void SIM_PlayGame() {
    SIM_ResetGame();
    SIM_state = {};
    std::fill(SIM_state.bases, SIM_state.bases + 4, -1);
    SIM_state.batter = SIM_state.onDeck = -1;
    if (GAME_state[GAME_RUNSTATE] != 4) GAME_state[GAME_RUNSTATE] = 1;

    for (int side = 0; side < 2; side++) {
        SIM_state.fatigue[side] = int8_t((randnext() & 7) == 1 ? 4 : 6);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(side ^ 1);
        GAME_block.pitcher = side * 10 + 1;
        STATS_ComputeSituationFlags();
        pit(side * 10 + 1, STATS_GAMES);
        pit(side * 10 + 1, STATS_STARTS);
        SIM_state.relief[side] = int8_t(SIM_ReliefState(side));
        const int starter = ROSTER_ActorSlot(side * 10 + 1);
        SIM_state.pitcherOfRecord[side] = int8_t(starter);
        GAME_state[ROSTER_GS_STARTER + side] = uint8_t(starter);
        GAME_state[ROSTER_GS_CURRENT + side] = uint8_t(starter);
    }
    GAME_state[GAME_BATTINGSIDE] = 1;

    if (FE_settings.byte(FE_DHRULE) == 1)
        for (int side = 0; side < 2; side++) {
            const int slot = designatedhitter(side);
            if (slot >= 0) LINEUP_AssignSlotToActor(side, 9, slot);
            // The designated hitter plays though he never takes the field.
            STATS_MarkAppeared(bits(side * 10 + 9));
        }

    const int innings = GAME_state[GAME_REGULATION];
    for (;;) {
        const int inning = GAME_state[GAME_INNING];
        if (inning > innings && (runs(0) != runs(1) || inning > lasttiedinning())) break;
        if (inning > 1) progress(0);
        GAME_state[GAME_BATTINGSIDE] = 1;
        SIM_PlayHalfInning();
        progress(1);
        if (GAME_state[GAME_RUNSTATE] == 4) break;
        if (inning < innings || runs(1) >= runs(0)) {
            GAME_state[GAME_BATTINGSIDE] = 0;
            SIM_PlayHalfInning();
            progress(1);
        }
        if (GAME_state[GAME_RUNSTATE] == 4) break;
        GAME_state[GAME_INNING] = uint8_t(inning + 1);
    }

    // Decisions.
    for (int side = 0; side < 2; side++)
        if (ROSTER_ActorSlot(side * 10 + 1) == GAME_state[ROSTER_GS_STARTER + side]) {
            pit(side * 10 + 1, STATS_COMPLETEGAMES);
            if (runs(side ^ 1) == 0) pit(side * 10 + 1, STATS_SHUTOUTS);
        }
    for (int at = ROSTER_GS_RECORD; at < ROSTER_GS_RECORD + 4; at++) GAME_state[at] = ROSTER_NOSLOT;
    if (runs(0) != runs(1)) {
        const int w = runs(0) > runs(1) ? 0 : 1, l = w ^ 1;
        const int winner = SIM_state.pitcherOfRecord[w], loser = SIM_state.pitcherOfRecord[l];
        pitslot(w, winner, STATS_WINS);
        const int finisher = ROSTER_ActorSlot(w * 10 + 1);
        if (finisher != winner) {
            const int state = SIM_state.relief[w];
            const int outsmade =
                STATS_GetPlayerStat(w, finisher, STATS_THISGAME, STATS_OUTS, STATS_FIRSTPITCHING);
            // A lead held for fewer than three innings of a long relief is no save, and
            // no blown save either: blown saves are charged as leads are lost.
            if (state == 0 || (state == 2 && outsmade >= 9)) pitslot(w, finisher, STATS_SAVES);
        }
        pitslot(l, loser, STATS_LOSSES);
        GAME_state[ROSTER_GS_RECORD + w] = uint8_t(std::clamp(winner, 0, int(ROSTER_NOSLOT)));
        GAME_state[ROSTER_GS_RECORD + 2 + l] = uint8_t(std::clamp(loser, 0, int(ROSTER_NOSLOT)));
    }
    resetcards();
    GAME_state[GAME_INNING] = uint8_t(GAME_state[GAME_INNING] - 1);
    if (GAME_state[GAME_RUNSTATE] != 4) GAME_state[GAME_RUNSTATE] = 5;
    progress(2);
}
