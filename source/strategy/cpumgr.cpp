// The computer manager: its decision tables, the table-driven decisions, the rule-based
// calls of the batter and the momentum term.
#include "strategy.h"

#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "install.h"
#include "loadfile.h"
#include "playerdb.h"
#include "stats.h"
#include "statslive.h"
#include "systask.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Rows and width give each table's size in bytes, so 30 rows of 17 fill the 510 bytes of
// tpitchout. The order must match CPUMGR_tables, as one table number indexes both. A table of 30
// rows has one per team, the two momentum tables have one per kind of play, and the last has a
// single row.
const CPUMGR_TableInfo CPUMGR_tableInfo[CPUMGR_TABLES] = {
    {"ZPTCHOUT.AIT", 30, 17}, {"ZHITNRUN.AIT", 30, 35}, {"ZIBB.AIT", 30, 39},
    {"ZBUNT.AIT", 30, 37},    {"ZPINCHHT.AIT", 30, 37}, {"ZPHOOKST.AIT", 30, 38},
    {"ZPHOOKMR.AIT", 30, 37}, {"ZPHOOKCL.AIT", 30, 31}, {"ZSTEALTT.AIT", 30, 15},
    {"ZMOMOFF.AIT", 5, 18},   {"ZMOMDEF.AIT", 6, 18},   {"ZSTEAL.AIT", 1, 30},
};

namespace {
// Signed bytes, since an entry may count against a decision. All are zero until loaded, and a sum
// of zero makes CPUMGR_DecisionRule answer no.
int8_t tpitchout[510], thitnrun[1050], twalk[1170], tbunt[1110], tpinch[1110], tstarter[1140],
    tmiddle[1110], tcloser[930], tstealteam[450], tmomoff[90], tmomdef[108], tsteal[30];
} // namespace

int8_t *const CPUMGR_tables[CPUMGR_TABLES] = {tpitchout,  thitnrun, twalk,   tbunt,
                                              tpinch,     tstarter, tmiddle, tcloser,
                                              tstealteam, tmomoff,  tmomdef, tsteal};

// Team number to table row. The first 30 entries use each row 0..29 once; teams 30, 31 and 32
// share the rows of teams 15, 16 and 14.
const uint8_t CPUMGR_teamRows[33] = {3,  7,  11, 10, 14, 1,  6,  2,  4,  9,  8,
                                     13, 0,  12, 5,  17, 26, 18, 16, 27, 22, 25,
                                     20, 29, 23, 19, 24, 15, 28, 21, 17, 26, 5};

CPUMGR_PlayFacts CPUMGR_play{};
// Every chance in this file is drawn through this pointer, so a replacement can script the
// decisions. The order and number of draws are then part of the behaviour.
int (*CPUMGR_draw)() = GAME_Rand15;

namespace {

// Fractions of 65536 for CPUMGR_ScaleSum: 0.4 and 0.6.
constexpr int F04 = 26214, F06 = 39321;

int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }
int fieldingside() { return battingside() ^ 1; }
int balls() { return GAME_state[GAME_BALLS]; }
int strikes() { return GAME_state[GAME_STRIKES]; }
int outs() { return GAME_state[GAME_OUTS]; }
int inning() { return GAME_state[GAME_INNING]; }
int runsof(int side) { return GAME_score[4 * (side & 1)]; }
// The batting side's lead, negative when it trails. The fielding side's decisions read it from
// this view too.
int margin() { return runsof(battingside()) - runsof(fieldingside()); }

GAME_Actor *runneron(int base) { return GAME_ActorAt(GAME_block.runners[base]); }
// One bit per occupied base, 1, 2 and 4 for first, second and third: runners at the corners give
// 5, loaded bases 7. The tables' base groups are indexed by it.
int pattern() { return (runneron(1) ? 1 : 0) | (runneron(2) ? 2 : 0) | (runneron(3) ? 4 : 0); }
// The base a runner stands on, 0 when he is none of the three.
int baseof(int32_t runner) {
    // A negative number is no runner and must not match a base that holds the same value.
    if (runner < 0) return 0;
    for (int b = 1; b <= 3; b++)
        if (GAME_block.runners[b] == runner) return b;
    return 0;
}

const PLAYERDB_PlayerRatings *ratingsat(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    return &GAME_block.gamePlayers[size_t(side)][size_t(slot)];
}
// An actor's ratings number runs through both rosters, side 0 first, so division gives the side
// and the remainder the slot.
const PLAYERDB_PlayerRatings *ratingsof(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || a->ratings < 0 || a->ratings >= 2 * GAME_ROSTERSLOTS) return nullptr;
    return ratingsat(a->ratings / GAME_ROSTERSLOTS, a->ratings % GAME_ROSTERSLOTS);
}
// Pitcher ratings lie in a shorter array of their own. A byte per roster slot, 25 to a side, gives
// the place in it; a value past its end yields null.
const PLAYERDB_PitcherRatings *pitcherat(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot];
    if (index >= GAME_PITCHERSLOTS) return nullptr;
    return &GAME_block.gamePitchers[size_t(side)][size_t(index)];
}
// A missing actor rates 0, which puts him in the lowest eighth and the capped end of
// CPUMGR_InverseBand.
int attr(int32_t actor, int id) {
    const PLAYERDB_PlayerRatings *r = ratingsof(actor);
    return r ? PLAYERDB_GetAttribute(r, id) : 0;
}
int eighthof(int32_t actor, int id) { return CPUMGR_Eighth(attr(actor, id)); }
int sideof(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a && (a->teamBits & GAME_TB_SIDE) ? 1 : 0;
}
// The -1 for a missing actor is out of range for ratingsat and pitcherat, which then return null.
int slotof(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a ? int(a->teamBits & GAME_TB_SLOT) : -1;
}

int pitcherthrowsleft() { return attr(GAME_block.pitcher, 11) == 1 ? 1 : 0; }
// The batter's batting side: 1 from the left box (a switch hitter faces a right-hander
// from it), else 0.
int batterside() {
    const int bats = attr(GAME_block.batter, 7);
    return bats == 1 || (bats == 2 && !pitcherthrowsleft()) ? 1 : 0;
}
// 1 when batter and pitcher are of opposite hands. A switch hitter gets 1 against either, because
// batterside puts him opposite the pitcher.
int platoon() { return batterside() == pitcherthrowsleft() ? 0 : 1; }

int teamrow() { return CPUMGR_TeamRow(GAME_state[GAME_HOMETEAM + battingside()]); }
// The row is that of the team at bat, for the fielding side's tables as well. Tables without 30
// rows start at row 0; the momentum code picks its own rows and does not come through here.
const int8_t *row(int table) {
    const CPUMGR_TableInfo &t = CPUMGR_tableInfo[table];
    const int r = t.rows == 30 ? teamrow() : 0;
    return CPUMGR_tables[table] + r * t.width;
}

// The entry of a score group: the margin, held within the decision's bounds, spread over
// the group's entries from trailing to leading.
int scoreentry(int lo, int hi, int width) {
    const int m = std::clamp(margin(), lo, hi);
    // With bounds -3..3 and 5 entries a tie gives 3 * 4 / 6 = 2, the middle one. Division rounds
    // down, so the last entry is reached only at the upper bound.
    return (m - lo) * (width - 1) / (hi - lo);
}

// Scores run from 50 to 350 for a rated hitter; a missing actor scores 0 and falls in band 0.
int batterband(int32_t actor) {
    const int score = CPUMGR_HitterScoreOf(actor);
    return score < 151 ? 0 : score < 251 ? 1 : score < 301 ? 2 : 3;
}

int humanteam(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a && MANAGE_SideIsHuman((a->teamBits & GAME_TB_SIDE) ? 1 : 0);
}

// Numbers the counts 0 to 11, three strike values to each ball: 2-1 is 7 and a full count is 11.
int count() { return balls() * 3 + strikes(); }

} // namespace

int CPUMGR_TeamRow(int team) {
    if (team < 0) team = 0;
    if (team > 32) team = 32; // teams without a row of their own read the last one's
    return CPUMGR_teamRows[team];
}

// Fills one table from folder, or from the install's data folder when folder is null. Returns 1
// when the table was replaced; on any failure it returns 0 and the old contents stay whole.
int CPUMGR_LoadTable(int table, const char *folder) {
    if (table < 0 || table >= CPUMGR_TABLES) return 0;
    const CPUMGR_TableInfo &t = CPUMGR_tableInfo[table];
    const int32_t size = t.rows * t.width;
    std::string name = folder ? std::string(folder) + "/" + t.file : INSTALL_DataPath(t.file);
    systemtasks(0);
    const int32_t length = fileexists(name.c_str()) ? getfilesize(name.c_str()) : 0;
    // A missing file has length 0 and so fails here too. A longer file is accepted, and the bytes
    // past the table are ignored.
    if (length < size) {
        std::fprintf(stderr, "computer manager: %s: %s; the table stays as it was\n", name.c_str(),
                     length ? "shorter than its table" : "missing");
        return 0;
    }
    // The whole file goes to a buffer first, so a failed read cannot leave a table half
    // overwritten.
    std::vector<int8_t> bytes(static_cast<size_t>(length));
    if (!loadfileadrquiet(name.c_str(), bytes.data(), length)) {
        std::fprintf(stderr, "computer manager: %s: cannot be read; the table stays as it was\n",
                     name.c_str());
        return 0;
    }
    systemtasks(0);
    std::copy_n(bytes.begin(), size, CPUMGR_tables[table]);
    return 1;
}

// One table's failure does not stop the others from loading, and neither the result nor the
// journal's count tells of it.
int CPUMGR_LoadTables() {
    for (int t = 0; t < CPUMGR_TABLES; t++) CPUMGR_LoadTable(t);
    STRATEGY_journal.tablesLoaded++;
    return 1;
}

// Spreads a rating of 0..99 over 0..7: 49 becomes 126 and then 3, 50 becomes 128 and then 4.
int CPUMGR_Eighth(int rating) { return (rating * 255 / 99) >> 5; }

// Turns a rating round, so the best gets band 0. An eighth of 6 gives (100 - 85) / 10 = 1, and an
// eighth of 4 gives 4, which a cap of 3 brings down to 3. The cap must be the last index of the
// caller's entry group.
int CPUMGR_InverseBand(int rating, int cap) {
    return std::min(cap, (100 - 100 * CPUMGR_Eighth(rating) / 7) / 10);
}

// Multiplies by a 16-bit fraction and rounds to nearest; 50 at 0.4 gives 20. The product is made
// in 64 bits so it cannot overflow.
int CPUMGR_ScaleSum(int sum, int factor) { return int((int64_t(sum) * factor + 32768) >> 16); }

// Reads the sum as a percentage chance: 25 says yes to draws below 8191. The draw is taken before
// the sum is looked at, so a hopeless sum uses up one draw as well.
int CPUMGR_DecisionRule(int sum) {
    const int draw = CPUMGR_draw();
    return sum > 0 && draw < sum * 32767 / 100 ? 1 : 0;
}

// Contact weighs twice as much as control. Eighths of 5 and 4 give 14 * 300 / 21 + 50 = 250, which
// batterband puts in band 1. An empty rating scores the minimum, 50.
int CPUMGR_HitterScore(int side, int slot) {
    const PLAYERDB_PlayerRatings *r = ratingsat(side, slot);
    if (!r) return 50;
    const int contact = CPUMGR_Eighth(PLAYERDB_GetAttribute(r, 15));
    const int control = CPUMGR_Eighth(PLAYERDB_GetAttribute(r, 16));
    return (2 * contact + control) * 300 / 21 + 50;
}

int CPUMGR_HitterScoreOf(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || a->ratings < 0 || a->ratings >= 2 * GAME_ROSTERSLOTS) return 0;
    return CPUMGR_HitterScore(a->ratings / GAME_ROSTERSLOTS, a->ratings % GAME_ROSTERSLOTS);
}

// Condition as a percentage of a full level that grows with stamina, from 32 to 256. Below 40
// percent each band is 5 wide (0..7), from 40 to 69 it is 10 wide (8..10), and 70 up is band 11.
// Condition 128 of 256 is 50 percent, band 9. The hook tables begin with these twelve entries.
int CPUMGR_EnergyBand(int side, int slot) {
    const PLAYERDB_PitcherRatings *p = pitcherat(side, slot);
    if (!p) return 0;
    const int condition = PLAYERDB_GetPitcherAttribute(p, 46);
    const int stamina = PLAYERDB_GetPitcherAttribute(p, 53);
    const int percent = condition * 100 / (32 * (CPUMGR_Eighth(stamina) + 1));
    const int band = percent >= 70 ? 11 : percent >= 40 ? percent / 10 + 4 : percent / 5;
    return std::max(0, band);
}

int CPUMGR_DecidePitchOut() {
    // Asked only with a lone runner on first, and not when the balls exceed one or outnumber the
    // strikes.
    if (pattern() != 1 || balls() > 1 || balls() > strikes()) return 0;
    const int8_t *r = row(CPUMGR_PITCHOUT);
    const int32_t catcher = GAME_block.catcher;
    int s = r[std::min(balls() + strikes(), 3)];
    s += r[4 + CPUMGR_InverseBand(attr(GAME_block.runners[1], 22), 3)];
    s += r[8 + CPUMGR_InverseBand(attr(catcher, 19), 3)];
    s += r[12 + scoreentry(-3, 3, 5)];
    return CPUMGR_DecisionRule(s);
}

// A walk is weighed only when the batter scores at least as high as the man after him. The entry
// groups are hitter gap 0..3, platoon 4..5, margin 6..10, bases by outs 11..34 and inning 35..38.
int CPUMGR_DecideIntentionalWalk(int32_t nextBatter) {
    if (pattern() == 7 || (strikes() == 2 && balls() < 2)) return 0;
    const int d = CPUMGR_HitterScoreOf(GAME_block.batter) - CPUMGR_HitterScoreOf(nextBatter);
    if (d < 0) return 0;
    // A gap of 200 or more takes entry 0; 100 gives 100 / 67 + 1 = 2, and no gap gives 3.
    const int hitter = d >= 200 ? 0 : (200 - d) / 67 + 1;
    const int i = inning();
    const int band = i < 7 ? 0 : i < 9 ? 1 : i == 9 ? 2 : 3;
    const int8_t *r = row(CPUMGR_WALK);
    int s = r[std::min(hitter, 3)] + r[4 + platoon()] + r[6 + scoreentry(-3, 3, 5)];
    s += r[11 + pattern() + 8 * std::min(outs(), 2)] + r[35 + band];
    return CPUMGR_DecisionRule(CPUMGR_ScaleSum(s, F04));
}

// Asks whether the man in slot should bat for the current batter. The first test answers yes
// without a draw; the rest needs the fifth inning or later and a candidate who scores no lower
// than the batter.
int CPUMGR_DecidePinchHitter(int slot) {
    const int side = battingside();
    const int32_t batter = GAME_block.batter;
    const int total = runsof(0) + runsof(1);
    if (margin() <= 0 &&
        STATS_GetActorStat(GAME_ActorBits(GAME_ActorAt(batter)), STATS_THISGAME, 21, 20) > 0 &&
        inning() >= GAME_state[GAME_REGULATION] * 7 / 9 && total != 0)
        return 1;
    if (inning() < 5) return 0;
    const int d = CPUMGR_HitterScore(side, slot) - CPUMGR_HitterScoreOf(batter);
    if (d < 0) return 0;
    const PLAYERDB_PlayerRatings *c = ratingsat(side, slot);
    const int bats = c ? PLAYERDB_GetAttribute(c, 7) : 0;
    // 1 when the candidate is a switch hitter or his side differs from the pitcher's throwing
    // hand.
    const int sidebyte = bats == 2 || bats != attr(GAME_block.pitcher, 11) ? 1 : 0;
    const int8_t *r = row(CPUMGR_PINCHHIT);
    int s =
        r[scoreentry(-5, 3, 6)] + r[6 + std::min(inning() - 5, 4)] + r[11 + std::min(d, 150) / 50];
    s += r[15 + sidebyte] + r[17 + std::min(outs(), 2)] + r[20 + pattern()];
    s += r[28 + GAME_state[GAME_ORDERINDEX + side] % 9];
    return CPUMGR_DecisionRule(s);
}

// Each role has its own table and layout; a pitcher whose ratings are missing has role 0 and is
// judged as a closer. The margin is the batting side's, so a positive one means the pitcher's side
// trails.
int CPUMGR_DecidePitcherHook() {
    const int32_t pitcher = GAME_block.pitcher;
    const GAME_Actor *p = GAME_ActorAt(pitcher);
    if (!p || GAME_state[GAME_HITSALLOWED + battingside()] == 0) return 0;
    const int side = sideof(pitcher), slot = slotof(pitcher);
    const PLAYERDB_PitcherRatings *pr = pitcherat(side, slot);
    const int role = pr ? PLAYERDB_GetPitcherAttribute(pr, 63) : 0;
    const int bits = GAME_ActorBits(p);
    const int o = STATS_GetActorStat(bits, STATS_THISGAME, 54, 14);
    const int runs = STATS_GetActorStat(bits, STATS_THISGAME, 55, 14);
    const int energy = CPUMGR_EnergyBand(side, slot);
    const int m = margin();
    const int close = m >= -1 && m <= 1;
    // Seven entries by outs recorded: 1 to 5 have one each, 6 to 8 share the sixth and 9 up take
    // the last. With no outs nothing is added.
    auto outsband = [&](const int8_t *r, int at) {
        if (o == 0) return 0;
        return int(r[at + (o <= 5 ? o - 1 : o <= 8 ? 5 : 6)]);
    };
    // Two groups of three from the half inning's counts. The first steps at 1, 2 and 3 or more,
    // the second at 1-2, 3-4 and 5 or more; a zero count adds nothing.
    auto halfterms = [&](const int8_t *r, int at) {
        int s = 0;
        const int hr = GAME_state[GAME_HALFRUNS], hh = GAME_state[GAME_HALFRUNS + 1];
        if (hr) s += r[at + std::min(hr - 1, 2)];
        if (hh) s += r[at + 3 + std::min((hh - 1) / 2, 2)];
        return s;
    };
    int s = 0;
    if (role == 1) {
        const int8_t *r = row(CPUMGR_HOOKSTARTER);
        const int i = o / 3;
        // Three completed innings share an entry up to the seventh: 0-2, 3-5 and 6 give 0, 1 and
        // 2. After that 7, 8 and 9 or more give 3, 4 and 5.
        s = r[energy] + r[12 + std::min(i >= 7 ? i - 4 : i / 3, 5)];
        if (runs) s += r[18 + (runs <= 4 ? (runs - 1) / 2 : 2)];
        const int pitches = GAME_state.u16(GAME_PITCHCOUNT + 2 * side);
        s += r[21 + (pitches < 31    ? 0
                     : pitches < 61  ? 1
                     : pitches < 101 ? 2
                     : pitches < 121 ? 3
                                     : 4)];
        s += r[26 + scoreentry(-3, 5, 6)] + r[32 + batterband(GAME_block.batter)];
    } else if (role == 2) {
        const int8_t *r = row(CPUMGR_HOOKMIDDLE);
        s = r[energy] + outsband(r, 12) + halfterms(r, 19);
        s += r[25 + std::min(scoreentry(-3, 3, 6) + (m <= -2 ? 1 : 0), 5)];
        if (close) s += r[31 + batterband(GAME_block.batter)] + r[35 + platoon()];
    } else {
        const int8_t *r = row(CPUMGR_HOOKCLOSER);
        s = r[energy] + outsband(r, 12) + halfterms(r, 19);
        // Who is batting matters only while the score is within one run.
        if (close) s += r[25 + batterband(GAME_block.batter)] + r[29 + platoon()];
    }
    const int yes = CPUMGR_DecisionRule(s);
    STRATEGY_journal.hooks += yes;
    return yes;
}

namespace {

// A yes sends the runner: his go order becomes the steal.
int sendrunner(int32_t runner, int yes) {
    if (GAME_Actor *r = GAME_ActorAt(runner); r && yes)
        r->playFlags = (r->playFlags & ~STRATEGY_GOORDER) | STRATEGY_GOSTEAL;
    return yes;
}

} // namespace

// Decides for one runner and, on a yes, gives him the order through sendrunner. A runner on third,
// a 3-0 count or an occupied third ahead of him means no.
int CPUMGR_DecideSteal(int32_t runner) {
    const int base = baseof(runner);
    if (!base || (balls() == 3 && strikes() == 0) || base == 3) return 0;
    if (base == 2 && runneron(3)) return 0;
    // With second occupied the man on first just follows: he goes if the runner ahead has a go
    // order. That runner must therefore be decided first.
    if (base == 1 && runneron(2))
        return sendrunner(runner, runneron(2)->playFlags & STRATEGY_GOORDER ? 1 : 0);
    // The man on first behind another runner has already been dealt with, so 0 here means a runner
    // on second with first occupied; 1 and 2 are lone bases.
    const int kind = runneron(1) && runneron(2) ? 0 : base;
    const int o = std::min(outs(), 2);
    const int8_t *t = row(CPUMGR_STEALTEAM);
    int s = t[std::min(count(), 11)];
    if (o == 1 || o == 2) s += t[11 + o];
    if (kind == 2) s += t[14];
    // The second half of the sum comes from a table common to all teams.
    const int8_t *r = CPUMGR_tables[CPUMGR_STEAL];
    s += r[scoreentry(-3, 3, 5)] + r[5 + 3 * kind + o];
    if (CPUMGR_HitterScoreOf(GAME_block.batter) > 300) s += r[14];
    s += r[15 + CPUMGR_InverseBand(attr(GAME_block.catcher, 19), 5)];
    s += r[21 + CPUMGR_InverseBand(attr(runner, 22), 5)];
    const int yes = CPUMGR_DecisionRule(CPUMGR_ScaleSum(s, F06));
    STRATEGY_journal.steals += yes;
    return sendrunner(runner, yes);
}

int CPUMGR_DecideHitAndRun() {
    const int32_t batter = GAME_block.batter;
    // With two outs and a full count the runners lose nothing by going, so this is a yes without a
    // draw.
    if (GAME_ActorAt(batter) && outs() == 2 && balls() == 3 && strikes() == 2 && pattern())
        return 1;
    if (!GAME_ActorAt(batter) || !runneron(1) || runneron(2)) return 0;
    const int8_t *r = row(CPUMGR_HITANDRUN);
    const int8_t c = r[std::min(count(), 11)];
    // A negative count entry forbids the play outright, whatever the other terms would add.
    if (c < 0) return 0;
    int s = c + r[12 + CPUMGR_InverseBand(attr(batter, 15), 4)];
    s += r[17 + CPUMGR_InverseBand(attr(batter, 16), 4)];
    s += r[22 + CPUMGR_InverseBand(attr(GAME_block.runners[1], 22), 4)];
    s += r[27 + scoreentry(-3, 3, 5)] + r[32 + std::min(outs(), 2)];
    return CPUMGR_DecisionRule(s);
}

int CPUMGR_DecideBunt() {
    if (outs() >= 2) return 0;
    const int i = inning();
    // Innings pair up to the eighth (1-2 give 0, 7-8 give 3); the ninth is 4 and extra innings are
    // 5.
    const int band = i < 9 ? (i - 1) / 2 : i == 9 ? 4 : 5;
    const int8_t *r = row(CPUMGR_BUNT);
    int s =
        r[std::clamp(band, 0, 5)] + r[6 + pattern() + 8 * outs()] + r[22 + scoreentry(-3, 3, 5)];
    if (strikes() == 2) s += r[27];
    s += r[28 + GAME_state[GAME_ORDERINDEX + battingside()] % 9];
    return CPUMGR_DecisionRule(CPUMGR_ScaleSum(s, F06));
}

// ---------------------------------------------------------------------------------------
// The batter's calls.

int CPUMGR_DecideSacFly() {
    const int p = pattern();
    if (outs() > 1 || (p != 4 && p != 7)) return 0;
    // About 33 percent with third base alone occupied, 75 percent with the bases loaded.
    return CPUMGR_draw() < (p == 4 ? 10813 : 24575) ? 1 : 0;
}

namespace {

// The offensive chooser's steps; the call, -1 when none answered yes.
int computercall(int32_t batter) {
    STRATEGY_journal.swings++;
    // At 3-0, or at 3-1 with a strong hitter, the batter takes the pitch unless the draw is at the
    // very top of its range.
    if (balls() == 3 && (strikes() == 0 || (strikes() == 1 && CPUMGR_HitterScoreOf(batter) >= 300)))
        if (CPUMGR_draw() < 32767) return STRATEGY_journal.takes++, 10;
    const int p = pattern();
    if (CPUMGR_DecideBunt()) {
        STRATEGY_journal.bunts++;
        // The bunt call depends on the bases: 6 with first occupied, 7 with neither first nor
        // third. Otherwise a runner is on third, and about one time in ten the call is 13, which
        // makes CPUMGR_RunnerGoKind send him.
        if (p & 1) return 6;
        if (!(p & 4)) return 7;
        return CPUMGR_draw() < 3276 ? 13 : 12;
    }
    static constexpr int powerpercent[8] = {0, 0, 0, 0, 1, 5, 25, 40};
    const int power = eighthof(batter, 17);
    // A top power eighth gives 40 percent, or 13106. A lead over 6 passes both tests and is halved
    // twice, to 3276, about 10 percent.
    int t = powerpercent[power] * 32767 / 100;
    if (margin() > 6) t /= 2;
    if (margin() > 1) t /= 2;
    if (CPUMGR_draw() < t) return STRATEGY_journal.powerSwings++, 1;
    if (CPUMGR_DecideHitAndRun()) return STRATEGY_journal.hitAndRuns++, 8;
    if (CPUMGR_DecideSacFly()) return STRATEGY_journal.sacFlies++, 3;
    int contact = 0;
    switch (p) {
        case 0:
        case 4: contact = CPUMGR_draw() < 16383; break;
        case 1: contact = CPUMGR_draw() < (batterside() == 1 ? 16383 : 27851); break;
        case 2: contact = CPUMGR_draw() < 27851; break;
        case 5:
        case 6: contact = outs() == 2; break;
        default: break;
    }
    if (contact) return STRATEGY_journal.contactSwings++, 2;
    // Reached when no contact swing was chosen. A lone runner on first or second then makes the
    // power swing certain; with the bases empty or third alone occupied it is ruled out and the
    // call is 0.
    int late = 0;
    if (p == 1 || p == 2)
        late = 1;
    else if (p == 3 || p == 7)
        late = power > 3;
    else if (p == 5 || p == 6)
        late = CPUMGR_draw() < 8191;
    if (late) return STRATEGY_journal.powerSwings++, 1;
    return 0;
}

} // namespace

// Run this before CPUMGR_ChooseBatterApproach: it clears the swing flags that the other then sets
// from the call. For a human side the call already in the state is kept.
void CPUMGR_ChooseOffense() {
    const int32_t batter = GAME_block.batter;
    if (!GAME_ActorAt(batter)) return;
    STRATEGY_State &s = STRATEGY_state;
    s.swingKind = 2;
    s.contactSwing = s.powerSwing = 0;
    if (!humanteam(batter)) s.STRATEGY_offense = uint8_t(computercall(batter));
    switch (s.STRATEGY_offense) {
        case 0:
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
        case 10:
        case 12:
        case 13: {
            const int c = eighthof(batter, 15);
            // Weak contact hitters change their swing kind when behind: the lowest two eighths
            // from one strike on, the lowest four at two strikes.
            if ((c <= 1 && strikes() >= 1) || (c <= 3 && strikes() == 2)) s.swingKind = 1;
            break;
        }
        default: break;
    }
}

// Hit and run is tested first, so the man on first gets 1 even at a full count with two outs,
// where the other runners get 2.
int CPUMGR_RunnerGoKind(int32_t runner) {
    const int base = baseof(runner);
    const int call = STRATEGY_state.STRATEGY_offense;
    if (base == 1 && call == 8) return 1;
    if ((outs() == 2 && balls() == 3 && strikes() == 2) || (base == 3 && call == 13)) return 2;
    return 0;
}

void CPUMGR_ChooseBatterApproach() {
    const int32_t batter = GAME_block.batter;
    if (!GAME_ActorAt(batter)) return;
    STRATEGY_State &st = STRATEGY_state;
    const int k = eighthof(batter, 16);
    const int s = batterside();
    int d;
    // About two times in three the direction lies on one side, by batting side and control. The
    // rest is split about evenly between the middle, 4, and the opposite side; the second draw is
    // made only then.
    if (CPUMGR_draw() < 21626)
        d = s == 1 ? (k > 4 ? 1 : 2) : (k <= 4 ? 6 : 7);
    else if (CPUMGR_draw() < 16383)
        d = 4;
    else
        d = s == 1 ? (k > 5 ? 7 : 6) : (k <= 5 ? 2 : 1);
    const int call = st.STRATEGY_offense;
    // A call may replace the direction just drawn, but the draws have been spent either way.
    switch (call) {
        case 9: st.swingKind = 1; break;
        case 1: st.powerSwing = 1; break;
        case 2: st.contactSwing = 1; break;
        case 3: st.powerSwing = 1, st.swingKind = 1; break;
        case 8:
        case 11: d = 8, st.contactSwing = 1, st.swingKind = 1; break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 12:
        case 13:
            st.contactSwing = 1, d = 3;
            // Calls 4 and 5 mirror each other: each gives 1 or 7 according to the batter's side.
            if ((call == 4 && s == 1) || (call == 5 && s == 0)) d = 1;
            if ((call == 4 && s == 0) || (call == 5 && s == 1)) d = 7;
            if (call == 7) {
                st.contactSwing = st.powerSwing = 0, d = 7;
                if (CPUMGR_draw() & 8) st.powerSwing = 1;
            }
            if (call == 12 || call == 13) st.powerSwing = 1, st.contactSwing = 0, d = 2;
            st.swingKind = 3;
            break;
        default: break;
    }
    // Poor control pulls the direction towards the middle, after the call has had its say: eighth
    // 1 keeps it within 2..6 and eighth 0 within 3..5. The 8 of a hit and run becomes 6 or 5.
    if (k == 1) {
        if (d <= 1) d = 2;
        if (d >= 7) d = 6;
    } else if (k == 0) {
        if (d <= 2) d = 3;
        if (d >= 6) d = 5;
    }
    st.STRATEGY_hitDirection = uint32_t(d);
    // Better contact narrows the shift: eighth 0 gives -5..4, eighth 7 gives -1..1. It is stored
    // as a signed value in an unsigned byte, so a reader must cast it back.
    const int m = 10 - eighthof(batter, 15);
    GAME_state[STRATEGY_GS_TIMINGSHIFT] = uint8_t(int8_t(CPUMGR_draw() % m - m / 2));
}

// ---------------------------------------------------------------------------------------
// Momentum.

namespace {

// Seven bands from far ahead to far behind, with a tie in the middle at 3.
int leadband(int lead) {
    if (lead > 4) return 0;
    if (lead >= 3) return 1;
    if (lead >= 1) return 2;
    if (lead == 0) return 3;
    if (lead >= -2) return 4;
    if (lead >= -4) return 5;
    return 6;
}

// Adds one entry each for starting outs, inning, lead and runs on the play; three runs and more
// share the last. The floor of 0 keeps a table entry from turning the caller's sign round.
int momentumvalue(const int8_t *r, int lead) {
    const int runs = std::min<int>(GAME_state[CPUMGR_GS_PLAYRUNS], 4);
    const int t = r[std::min<int>(CPUMGR_play.startOuts, 2)] +
                  r[3 + std::min((inning() - 1) / 3, 3)] + r[7 + leadband(lead)] +
                  r[14 + (runs == 4 ? 3 : runs)];
    return std::max(t, 0);
}

int chainflagged() {
    // At most nine entries are read, and 0xffff ends the chain early. Both bits must be set in the
    // same entry.
    for (int i = 0; i < 9; i++) {
        const uint16_t e = GAME_state.u16(CPUMGR_GS_CHAIN + 2 * i);
        if (e == 0xffff) break;
        if ((e & 0x100) && (e & 0x4000)) return 1;
    }
    return 0;
}

} // namespace

// Positive favours side 0 and negative side 1. The tests run from the most telling outcome down,
// and the first that fits picks one row of the offence or defence table; a play that fits none is
// worth 0.
int CPUMGR_MomentumTerm() {
    const int lead = CPUMGR_play.startMargin;
    const int sign = battingside() == 0 ? 1 : -1;
    const int base = CPUMGR_play.baseReached;
    int offence = -1, defence = -1;
    if (GAME_state[CPUMGR_GS_HOMERUN]) {
        offence = 3;
    } else if (!GAME_state[CPUMGR_GS_ERROR] && base >= 1 && base <= 4) {
        // A home run was caught above, so these cases carry no momentum and bases 1 to 3 take rows
        // 0 to 2.
        if (CPUMGR_play.fieldersChoice || CPUMGR_play.ballFour || base == 4) return 0;
        offence = base - 1;
    } else if (CPUMGR_play.strikeout) {
        defence = CPUMGR_play.swung ? 0 : 1;
    } else if (outs() - CPUMGR_play.startOuts >= 2) {
        defence = 3;
    } else if (CPUMGR_play.spectacular) {
        // Cleared once used, so asking again about the same play does not count it twice.
        CPUMGR_play.spectacular = 0;
        defence = 2;
    } else if (chainflagged()) {
        defence = 5;
    } else {
        return 0;
    }
    if (offence >= 0)
        return sign * momentumvalue(CPUMGR_tables[CPUMGR_MOMOFFENSE] + 18 * offence, lead);
    // The defence's gain has the opposite sign, and the lead is turned round to be seen from its
    // side.
    return -sign * momentumvalue(CPUMGR_tables[CPUMGR_MOMDEFENSE] + 18 * defence, -lead);
}
