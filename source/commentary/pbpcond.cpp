// What the builders read of the game: the batter's and the pitcher's figures of this game,
// players' and teams' season form, people's roles, the event log of the half-inning, the
// after-inning remark table with its memory, and the stadiums' facts.
//
// Nothing here changes the game: the event log is read byte by byte without its shared
// cursor, and every draw is the commentary's own.
#include "pbp.h"
#include "phrases.h"

#include "eventlog.h"
#include "gameblock.h"
#include "gamestate.h"
#include "linescore.h"
#include "stats.h"
#include "strategy.h"

#include <algorithm>

namespace {

// The pitch result flags of the game state: strike, ball, foul, and the batter's swing.
constexpr int STRIKEFLAG = 209, BALLFLAG = 210, FOULFLAG = 212, SWINGFLAG = 188;

int16_t recentAfterInning[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
int16_t recentWrite = 0;

const GAME_Actor *batter() { return GAME_ActorAt(GAME_block.batter); }
const GAME_Actor *pitcher() { return GAME_ActorAt(GAME_block.pitcher); }
int sideof(const GAME_Actor *a) { return (a->teamBits & GAME_TB_SIDE) ? 1 : 0; }
int slotof(const GAME_Actor *a) { return int(a->teamBits & GAME_TB_SLOT); }

int batterstat(int id) {
    const GAME_Actor *b = batter();
    return b ? STATS_GetPlayerStat(sideof(b), slotof(b), STATS_THISGAME, id, 0) : 0;
}

int pitcherstat(int id) {
    const GAME_Actor *p = pitcher();
    return p ? STATS_GetPlayerStat(sideof(p), slotof(p), STATS_THISGAME, id, 20) : 0;
}

// The actor of a side playing a roster slot: one of the side's ten in the game, whether or
// not the mover is taking him somewhere (a bench player has none).
const GAME_Actor *actorof(int side, int slot) {
    for (const GAME_Actor &a : GAME_block.actors)
        if (sideof(&a) == side && slotof(&a) == slot) return &a;
    return nullptr;
}

// Games into the season: the most season games of any player of the side.
int gamesintoseason(int side) {
    int g = 0;
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++)
        g = std::max(g, STATS_GetPlayerStat(side, slot, STATS_SEASON, 0, 0));
    return g;
}

// The event log's records, walked without the shared cursor: calls f(position, code) for
// each whole record from `from` up to `to` (exclusive positions).
template <typename F> void walklog(int from, int to, F f) {
    const GAME_EventLog *log = GAME_eventLog;
    const int length = std::min<int>(log->length, GAMELOG_SIZE);
    to = std::min(to, length);
    for (int at = from; at < to;) {
        const int code = log->bytes[at];
        if (code == GAMELOG_NONE) break;
        f(at, code);
        at += 1 + GAMELOG_ExtraBytes(code);
    }
}

int logend() { return std::min<int>(GAME_eventLog->length, GAMELOG_SIZE); }

// The first record of the current half-inning: after the last half-end marker standing at
// or before the readers' cursor (the log's end when the cursor is unset).
int halfstart() {
    const int cursor = GAME_eventLog->cursor ? GAME_eventLog->cursor - 1 : logend();
    int start = 0;
    walklog(0, logend(), [&](int at, int code) {
        if (code == GAMELOG_HALFEND && at <= cursor) start = at + 1 + GAMELOG_ExtraBytes(code);
    });
    return start;
}

int countcurrent(int low, int high) {
    int n = 0;
    walklog(halfstart(), logend(), [&](int, int code) { n += code >= low && code <= high; });
    return n;
}

} // namespace

int PBP_BatterAtBats() { return batterstat(1); }
int PBP_BatterHits() { return batterstat(21); }
int PBP_BatterRuns() { return batterstat(12); }
int PBP_BatterSteals() { return batterstat(13); }
int PBP_BatterHomeRuns() { return batterstat(5); }
int PBP_BatterRbi() { return batterstat(11); }
int PBP_BatterWalks() { return batterstat(6); }
int PBP_PitcherWalks() { return pitcherstat(6); }
int PBP_PitcherStrikeouts() { return pitcherstat(17); }

int PBP_SideOfTeam(int team) { return team == GAME_state[GAME_HOMETEAM] ? 0 : 1; }

int PBP_TeamHomeRunsToday(int team) {
    const int side = PBP_SideOfTeam(team);
    int n = 0;
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++)
        n += STATS_GetPlayerStat(side, slot, STATS_THISGAME, 5, 0);
    return n;
}

int PBP_GameTilt() { return GAME_block.tilt; }

int PBP_SlotPlayer(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return 0;
    return GAME_block.rosterIds[size_t(side)][size_t(slot)];
}

int PBP_TeamHits(int team) { return GAME_score[4 * PBP_SideOfTeam(team) + 1]; }

int PBP_TeamOrderA(int team) {
    return team >= 0 && team < PBP_TEAMPLACES ? PBP_teamOrderA[team] : -1;
}
int PBP_TeamOrderB(int team) {
    return team >= 0 && team < PBP_TEAMPLACES ? PBP_teamOrderB[team] : -1;
}

int PBP_PersonRole(int id) {
    for (int side = 0; side < 2; side++)
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++)
            if (GAME_block.rosterIds[side][slot] == id) {
                if (const GAME_Actor *a = actorof(side, slot)) return a->fieldingSlot;
                side = 2; // on a roster but not on the field: the batter's
                break;
            }
    const GAME_Actor *b = batter();
    return b ? b->fieldingSlot : 0;
}

int32_t PBP_EarnedRunAverage100(int32_t outs54, int32_t runs55) {
    if (outs54 <= 0) return 0;
    return int32_t(int64_t(2700) * runs55 / outs54);
}

int PBP_PlayerTrend(int side, int slot) {
    const GAME_Actor *a = actorof(side, slot);
    if (!a) return 0;
    const int g = gamesintoseason(side);
    auto stat = [&](int id, uint32_t split) {
        return STATS_GetPlayerStat(side, slot, STATS_SEASON, id, split);
    };
    if (a->fieldingSlot == 1) {
        if (stat(0, 0) <= g / 8) return 1;
        if (stat(47, 14) > g * 12 / 162) return 3;
        const int32_t era = PBP_EarnedRunAverage100(stat(54, 14), stat(55, 14));
        if (era < 300) return 3;
        if (stat(47, 14) < g * 8 / 162) return 4;
        return era > 400 ? 4 : 1;
    }
    if (stat(1, 0) <= g) return 1;
    if (stat(5, 0) > g * 25 / 162) return 1;
    if (stat(11, 0) > g * 70 / 162) return 1;
    if (stat(5, 0) < g * 15 / 162) return 2;
    return stat(11, 0) < g * 40 / 162 ? 2 : 1;
}

int PBP_TeamTrend(int side) {
    const int g = gamesintoseason(side);
    const int homers = STATS_GetTeamTotal(side, STATS_SEASON, 5, 0);
    if (homers > g * 200 / 162) return 1;
    if (homers < g * 100 / 162) return 2;
    const int32_t era = PBP_EarnedRunAverage100(STATS_GetTeamTotal(side, STATS_SEASON, 54, 14),
                                                STATS_GetTeamTotal(side, STATS_SEASON, 55, 14));
    if (era < 350) return 3;
    return era > 450 ? 4 : 5;
}

int PBP_RandomMarkedPlayer(int side) {
    int slots[10], n = 0;
    for (const GAME_Actor &a : GAME_block.actors) {
        if (sideof(&a) != side || n == 10) continue;
        const int slot = slotof(&a);
        if (slot >= GAME_ROSTERSLOTS) continue;
        if ((GAME_block.gamePlayers[size_t(side)][size_t(slot)].w[5] >> 29) & 3) slots[n++] = slot;
    }
    return n ? slots[PBP_Random() % uint32_t(n)] : -1;
}

int PBP_PitchCallClass() {
    int cls;
    if (GAME_state[STRIKEFLAG])
        cls = GAME_state[SWINGFLAG] ? 2 : 1;
    else if (GAME_state[BALLFLAG])
        cls = 0;
    else
        return -1;
    return GAME_state[FOULFLAG] ? cls + 4 : cls;
}

int PBP_PitcherForm() {
    const int inning = GAME_state[GAME_INNING];
    return GAMELOG_PitcherForm(inning <= 5 ? std::max(inning - 1, 0) : 5,
                               GAME_state[GAME_PITCHKIND]);
}

int PBP_IntentionalWalkOrdered() { return STRATEGY_state.defense() == 7 ? 1 : 0; }

int PBP_InningHits() { return countcurrent(1, 4); }
int PBP_InningHomeRuns() { return countcurrent(4, 4); }
int PBP_InningCode56() { return countcurrent(5, 6); }

int PBP_ThreeCodeInning(int current) {
    if (current) return countcurrent(47, 49) == 3 ? 1 : 0;
    int halves = 0, left = 0;
    walklog(0, logend(), [&](int, int code) {
        if (code >= 47 && code <= 49) left++;
        if (code == GAMELOG_HALFEND) {
            halves += left == 3;
            left = 0;
        }
    });
    return halves;
}

void PBP_ClearRecentAfterInning() {
    std::fill(std::begin(recentAfterInning), std::end(recentAfterInning), int16_t(-1));
    recentWrite = 0;
}

int PBP_AfterInningRemark() {
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const int inputs[6] = {GAME_GetLineScore(side, GAME_state[GAME_INNING]),
                           PBP_InningHits(),
                           PBP_InningHomeRuns(),
                           PBP_InningCode56(),
                           PBP_ThreeCodeInning(1),
                           PBP_ThreeCodeInning(0)};
    const int lead = GAME_score[4 * side] - GAME_score[4 * (side ^ 1)];
    int base = 0;
    for (const auto &row : PBP_afterInningTable) {
        const int count = row[8];
        bool match = true;
        for (int f = 0; f < 6 && match; f++) match = row[f] == PBP_ANY || row[f] == inputs[f];
        if (match && row[6] != PBP_ANY) match = lead >= row[6];
        if (match && row[7] != PBP_ANY) match = lead <= row[7];
        if (match) {
            int r = int(PBP_Random() % uint32_t(count));
            for (int tries = 0; tries < 3; tries++, r = (r + 1) % count) {
                const int n = base + r;
                if (std::find(std::begin(recentAfterInning), std::end(recentAfterInning), n) !=
                    std::end(recentAfterInning))
                    continue;
                recentAfterInning[recentWrite] = int16_t(n);
                recentWrite = int16_t((recentWrite + 1) % 8);
                return n;
            }
        }
        base += count;
    }
    return -1;
}

int PBP_StadiumFactFirst(int stadium) {
    return stadium >= 0 && stadium < 30 ? PBP_stadiumFacts[stadium][0] : 0;
}
int PBP_StadiumFactPick(int stadium) {
    const int count = PBP_StadiumFactCount(stadium);
    if (count <= 0) return -1;
    return PBP_StadiumFactFirst(stadium) + int(PBP_Random() % uint32_t(count));
}

int PBP_StadiumFactCount(int stadium) {
    return stadium >= 0 && stadium < 30 ? PBP_stadiumFacts[stadium][1] : 0;
}
