// The pitchers between pitches: the bullpen's warming and cooling, the pitcher on the
// mound between pitches, the return of the ball, the change of pitchers and the pitchers of
// record.
#include "bullpen.h"

#include "action.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "camera.h"
#include "controller.h"
#include "crowd.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "runner.h"
#include "strategy.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Keeps the pitchers of both sides between pitches, from the bullpen to the pitcher of record.
// Roster slots are mapped to pitcher records, and warmth, energy and warming flags live in those
// records while the entry flags, save states and bullpen lists sit beside them. A change of
// pitcher settles the outgoing man's hold or blown save before the newcomer's state is written,
// and lead changes rewrite the winner and loser that the end of the game turns into credits.
// ATBAT_ReturnBall is called again until it returns 1, bringing the ball back to the mound and
// running the idle motions once the pitcher holds it.
uint8_t (&ATBAT_bullpen)[2][2] = GAME_block.bullpen;

namespace {

// The part of a warming pitcher's energy below his whole energy byte, kept by record index rather
// than roster slot.
uint16_t (&warmfraction)[2][GAME_PITCHERSLOTS] = GAME_block.atbat.warmFraction;

enum : int {
    ENERGY = 46,
    WARMFLAGS1 = 47,
    WARMFLAGS2 = 48,
    WARMING = 49,
    WARMTH = 50,
    POSITION = 9
};
// The numeric ranges matter as well as the values: gamestat picks the split to read from where the
// id falls.
enum : int {
    ST_GAMES = 0,
    ST_STARTS = 51,
    ST_COMPLETE = 52,
    ST_SHUTOUT = 53,
    ST_OUTS = 54,
    ST_EARNED = 55,
    ST_HOLDS = 56,
    ST_SAVES = 49,
    ST_BLOWN = 50,
    ST_WINS = 47,
    ST_LOSSES = 48,
    ST_STRIKEOUTS = 17,
    ST_WALKS = 6,
    ST_PUTOUTS = 26,
    ST_ASSISTS = 27
};

// Game state holds, for each roster slot, the index of its pitcher record; a value of
// GAME_PITCHERSLOTS or more means the player has none. Bad sides and slots also give -1, so record
// and flagsof turn all these cases into null.
int recordindex(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return -1;
    const int p = GAME_state[89 + GAME_ROSTERSLOTS * side + slot];
    return p < GAME_PITCHERSLOTS ? p : -1;
}

PLAYERDB_PitcherRatings *record(int side, int slot) {
    const int p = recordindex(side, slot);
    return p < 0 ? nullptr : &ROSTER_gamePitchers[size_t(side)][size_t(p)];
}

uint32_t *flagsof(int side, int slot) {
    const int p = recordindex(side, slot);
    return p < 0 ? nullptr : &ATBAT_pitcherFlags[side][p];
}

// Stricter than having a record: the player's listed position must be 1 as well, so a player of
// another position who owns a pitcher record fails here but can still warm up.
bool ispitcher(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return false;
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], POSITION) == 1 &&
           record(side, slot) != nullptr;
}

// A null actor gives slot -1, which the lookups reject, but side 0, which is a real side; check
// the slot before relying on the side.
int slotof(const GAME_Actor *a) { return a ? int(a->teamBits & GAME_TB_SLOT) : -1; }
int sideof(const GAME_Actor *a) { return a && (a->teamBits & GAME_TB_SIDE) ? 1 : 0; }
// Each side owns ten consecutive actors and the pitcher is number 1 of them, so the two mound
// actors are 1 and 11.
GAME_Actor &mound(int side) { return GAME_actors[10 * side + 1]; }

// The side sits above five bits of slot: side 1, slot 4 packs to 36.
int bits(int side, int slot) { return side << 5 | slot; }

void credit(int side, int slot, int id) {
    if (slot < 0 || slot >= GAME_ROSTERSLOTS) return; // 63: nobody
    STATS_AddPitcherStat(bits(side, slot), nullptr, id);
}

int gamestat(int side, int slot, int id) {
    if (slot < 0 || slot >= GAME_ROSTERSLOTS) return 0;
    // A pitcher's own figures read the whole-game pitching split, his opponents' batting
    // figures (strikeouts, walks) the opponents' split, fielding figures the first.
    const uint32_t split = id <= 22  ? uint32_t(STATS_FIRSTOPPONENTS)
                           : id < 47 ? 0u
                                     : uint32_t(STATS_FIRSTPITCHING);
    return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, split);
}

int runs(int side) { return GAME_score[4 * side]; }
int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }

int runnerson() {
    int n = 0;
    for (int b = 1; b <= 3; b++)
        if (RUNNER_StandingOn(b)) n++;
    return n;
}

void setwarming(PLAYERDB_PitcherRatings *r, int on) {
    if (r) PLAYERDB_SetPitcherAttribute(r, WARMING, on ? 1 : 0);
}

} // namespace

int ATBAT_ArmWarmth(int side, int slot) {
    const PLAYERDB_PitcherRatings *r = record(side, slot);
    return r ? PLAYERDB_GetPitcherAttribute(r, WARMTH) : 0;
}

int ATBAT_IsWarming(int side, int slot) {
    const PLAYERDB_PitcherRatings *r = record(side, slot);
    return r ? PLAYERDB_GetPitcherAttribute(r, WARMING) : 0;
}

// ---------------------------------------------------------------------------------------
// The per-game reset

namespace {
// The current pitcher's ratings as the animation reads them (his delivery bank's numbers).
int pitcherrating(int id) {
    // Installed as the animation's rating callback by ATBAT_ResetPitchers; it looks the pitcher up
    // on each call, so it follows a change without being installed again.
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    return r ? PLAYERDB_GetPitcherAttribute(r, id) : 0;
}
} // namespace

void ATBAT_ResetPitchers() {
    ANIM_link.pitcherRating = pitcherrating;
    ATBAT_expectedSpeed[0] = ATBAT_expectedSpeed[1] = 85;
    ATBAT_energyFraction = 0;
    ATBAT_speedFraction = -1;
    ATBAT_heldTicks = ATBAT_totalTicks = 0;
    ATBAT_pitchZone = 8;
    ATBAT_pitchMph = 0;
    ATBAT_pitchSpeed = 1;
    ATBAT_aimOffset[0] = ATBAT_aimOffset[1] = 0;
    ATBAT_clockShort = ATBAT_clockLong = 0;
    // 255 marks a free bullpen entry, since 0 is a valid roster slot.
    std::memset(ATBAT_bullpen, 255, sizeof ATBAT_bullpen);
    std::memset(ATBAT_saveState, 0, sizeof ATBAT_saveState);
    std::memset(ATBAT_pitcherFlags, 0, sizeof ATBAT_pitcherFlags);
    std::memset(warmfraction, 0, sizeof warmfraction);
    // Everyone is made cold first; the loop after this one then gives the two men on the mound
    // full warmth, so the two loops must stay in this order.
    for (int side = 0; side < 2; side++)
        for (auto &r : ROSTER_gamePitchers[size_t(side)]) {
            PLAYERDB_SetPitcherAttribute(&r, WARMING, 0);
            PLAYERDB_SetPitcherAttribute(&r, WARMTH, 0);
        }
    for (int side = 0; side < 2; side++) {
        const int slot = slotof(&mound(side));
        if (!ispitcher(side, slot)) continue;
        // Starter and last pitcher begin equal. ATBAT_CompleteGame later compares them, and a
        // reliever's entry changes only the second.
        GAME_state[ATBAT_STARTER + side] = uint8_t(slot);
        GAME_state[ATBAT_LASTPITCHER + side] = uint8_t(slot);
        const bool atbat = side == battingside();
        if (atbat) STATS_UpdateStarterFlag(side);
        credit(side, slot, ST_GAMES);
        credit(side, slot, ST_STARTS);
        if (atbat) STATS_UpdateStarterFlag(battingside() ^ 1);
        PLAYERDB_PitcherRatings *r = record(side, slot);
        PLAYERDB_SetPitcherAttribute(r, WARMFLAGS1, 0);
        PLAYERDB_SetPitcherAttribute(r, WARMFLAGS2, 0);
        PLAYERDB_SetPitcherAttribute(r, WARMING, 0);
        PLAYERDB_SetPitcherAttribute(r, WARMTH, ATBAT_FULLWARM);
    }
    // The same five bytes that ATBAT_LeadChange clears on a tie: no pitcher is in line for a
    // decision yet.
    for (int at : {78, 79, 80, 81, 84}) GAME_state[at] = ATBAT_NORECORD;
}

void ATBAT_ResetPitcher(GAME_Actor *actor) {
    if (!actor) return;
    const int32_t *rubber = FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1];
    actor->position[0] = rubber[0];
    actor->position[1] = rubber[1];
    actor->position[2] = rubber[2];
    // The fine position is the same point in 16.16, so it must be set together with the whole
    // units or the two would disagree. Height has no fine value written here.
    actor->finePosition[0] = rubber[0] * 65536;
    actor->finePosition[2] = rubber[2] * 65536;
    actor->swingFlags = ATBAT_PHASE_IDLE;
}

void ATBAT_ResetPitcherEvent(ANIM_Part *part) {
    if (!part) return;
    // Cleared first so that the event runs once for each time it is armed.
    part->callback = 0;
    ATBAT_ResetPitcher(ACTION_ActorOf(part));
}

// ---------------------------------------------------------------------------------------
// The bullpen

int ATBAT_SetPitcherWarmup(int mode, int side, int slot) {
    // Mode 1 starts warming, 2 toggles, and other values stop it. Returns 1 when the request was
    // carried out, and 0 for a slot without a record, the man already on the mound, or a start
    // refused because two others are warming.
    PLAYERDB_PitcherRatings *r = record(side, slot);
    if (!r || slot == slotof(&mound(side))) return 0;
    if (mode == 2) mode = PLAYERDB_GetPitcherAttribute(r, WARMING) ? 0 : 1;
    uint8_t *list = ATBAT_bullpen[side];
    if (mode == 1) {
        // The man asked for is left out of the count, so repeating a start for one of two warming
        // pitchers still succeeds. Pitchers who have already appeared do not use up a place.
        int warming = 0;
        for (int s = 0; s < GAME_ROSTERSLOTS; s++)
            if (s != slot && record(side, s) && !STATS_HasAppeared(side, s) &&
                ATBAT_IsWarming(side, s))
                warming++;
        if (warming >= 2) return 0;
        if (list[0] != slot && list[1] != slot) {
            if (list[0] == 255)
                list[0] = uint8_t(slot);
            else if (list[1] == 255)
                list[1] = uint8_t(slot);
        }
    } else {
        // Stopping frees the list entry. ATBAT_BullpenTick and ATBAT_MarkPitcherReady end warming
        // through the flag alone and leave the list as it is.
        for (int i = 0; i < 2; i++)
            if (list[i] == slot) list[i] = 255;
    }
    setwarming(r, mode == 1);
    return 1;
}

void ATBAT_MarkPitcherReady(int side, int slot) {
    PLAYERDB_PitcherRatings *r = record(side, slot);
    if (!r) return;
    setwarming(r, 0);
    PLAYERDB_SetPitcherAttribute(r, WARMTH, ATBAT_FULLWARM);
}

// Moves each pitcher's warmth by at most one step for the side in the field: up on the mound or
// while warming, down otherwise. For the side at bat, the mound pitcher and those warming go
// straight to full warmth, while the rest still cool by one.
void ATBAT_BullpenTick() {
    if (GAME_state[GAME_DERBY]) return;
    const int batting = battingside();
    for (int side = 0; side < 2; side++) {
        const int onmound = slotof(&mound(side));
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
            PLAYERDB_PitcherRatings *r = record(side, slot);
            if (!r) continue;
            const int warmth = PLAYERDB_GetPitcherAttribute(r, WARMTH);
            if (slot == onmound) {
                if (side == batting) {
                    ATBAT_MarkPitcherReady(side, slot);
                } else {
                    setwarming(r, 0);
                    // The mound only brings an arm up to full warmth; a reliever who arrives above
                    // that keeps the excess.
                    if (warmth < ATBAT_FULLWARM)
                        PLAYERDB_SetPitcherAttribute(r, WARMTH, warmth + 1);
                }
            } else if (PLAYERDB_GetPitcherAttribute(r, WARMING)) {
                if (side == batting) {
                    PLAYERDB_SetPitcherAttribute(r, WARMTH, ATBAT_FULLWARM);
                } else if (warmth >= ATBAT_WARMTHMAX) {
                    setwarming(r, 0);
                } else {
                    // Warming past full warmth costs energy: 0xCCCC is about 0.8 in 16.16, taken
                    // on each further step until ATBAT_WARMTHMAX ends the warming.
                    if (warmth > ATBAT_FULLWARM) {
                        // The shared energy fraction belongs to the pitcher on the mound; a
                        // warming pitcher keeps his own below his energy byte.
                        const int32_t keep = ATBAT_energyFraction;
                        const int p = recordindex(side, slot);
                        // ATBAT_SubtractPitcherEnergy works on the shared fraction, so the warming
                        // man's is swapped in for the call and the mound pitcher's put back after
                        // it. Without the swap the two would drain each other.
                        ATBAT_energyFraction = warmfraction[side][p];
                        ATBAT_SubtractPitcherEnergy(r, 0xCCCC);
                        warmfraction[side][p] = uint16_t(ATBAT_energyFraction);
                        ATBAT_energyFraction = keep;
                    }
                    PLAYERDB_SetPitcherAttribute(r, WARMTH, warmth + 1);
                }
            } else if (warmth > 0) {
                PLAYERDB_SetPitcherAttribute(r, WARMTH, warmth - 1);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Changes of pitcher and the pitchers of record

void ATBAT_EntryFlags(int side, int slot) {
    // Records the lead a pitcher inherits. Bit 1 says he entered ahead; bits 4 and 8 mark a narrow
    // lead and later decide how many outs he needs to keep bit 1. Tied or behind, nothing is set.
    uint32_t *f = flagsof(side, slot);
    if (!f) return;
    const int d = runs(side) - runs(side ^ 1);
    if (d <= 0) return;
    *f |= 1;
    // In the field, runners on base count against the lead. Five ahead with the bases full gives 5
    // - 3 - 2 = 0, so bit 8 is set; three ahead with nobody on gives 1, and only bit 1 stands.
    const int left = side == battingside() ? d - 2 : d - runnerson() - 2;
    if (left <= 0) *f |= d <= 3 ? 4u : 8u;
}

void ATBAT_SettleHold(int side, int slot) {
    uint32_t *f = flagsof(side, slot);
    if (!f) return;
    const int outs = gamestat(side, slot, ST_OUTS);
    const int earned = gamestat(side, slot, ST_EARNED);
    // Earned runs per out in 16.16, with zero outs guarded; the limit 0x28000 below is 2.5.
    const int64_t ratio = outs > 0 ? int64_t(earned) * 65536 / outs : 0;
    // Bit 1 survives only with at least one out, three if bit 4 is set, or nine and a ratio within
    // the limit if bit 8 is set.
    if (outs < 1 || ((*f & 4) && outs < 3) || ((*f & 8) && (outs < 9 || ratio > 0x28000)))
        *f &= ~1u;
    if (*f & 1) {
        // A starter who passes is remembered here too, though only a reliever is credited with the
        // hold.
        GAME_state[ATBAT_SAVEKEEPER] = uint8_t(slot);
        if (slot != GAME_state[ATBAT_STARTER + side]) credit(side, slot, ST_HOLDS);
    }
}

// The slot is the winning pitcher's, or -1 when no save can be given, as for a pitcher leaving in
// mid-game or the losing side. State 1 is a save situation still intact, and 3 is one that
// ATBAT_LeadChange has marked as lost. The winner cannot also earn the save.
void ATBAT_SettleSave(int side, int slot) {
    const int last = GAME_state[ATBAT_LASTPITCHER + side];
    if (ATBAT_saveState[side] == 1 && slot >= 0 && slot < GAME_ROSTERSLOTS && slot != last)
        credit(side, last, ST_SAVES);
    else if (ATBAT_saveState[side] == 3)
        credit(side, last, ST_BLOWN);
}

void ATBAT_PitcherEnters(GAME_Actor *actor) {
    if (!actor) return;
    const int side = sideof(actor), slot = slotof(actor);
    // The pitcher who takes the mound has chosen no pitch yet: a person makes his own choice,
    // the computer draws its own. Under a manager the pitch in force stays one every pitcher
    // throws, his fastball, until the manager picks another. A pitcher who enters for the
    // side at bat (a pitcher batting for the pitcher) leaves the other side's choice alone.
    if (GAME_ActorIndex(actor) == GAME_block.pitcher)
        GAME_state[GAME_PITCHKIND] = EMANAGER_IsOn() ? ATBAT_FASTBALL : ATBAT_NOPITCH;
    GAME_state.setu16(GAME_PITCHCOUNT + 2 * side, 0);
    GAME_state[GAME_HITSALLOWED + side] = 0;
    if (GAME_ActorIndex(actor) == GAME_block.pitcher)
        GAME_state[GAME_HALFRUNS] = GAME_state[GAME_HALFRUNS + 1] = 0;
    // These two calls judge the man who is leaving, so they must run before the last pitcher and
    // the save state are overwritten below.
    ATBAT_SettleSave(side, -1);
    ATBAT_SettleHold(side, GAME_state[ATBAT_LASTPITCHER + side]);
    ATBAT_EntryFlags(side, slot);
    GAME_state[ATBAT_LASTPITCHER + side] = uint8_t(slot);
    GAME_state[GAME_CAMERASIDE] = 1;
    credit(side, slot, ST_GAMES);
    ATBAT_saveState[side] = 0;
    const int d = runs(side) - runs(side ^ 1);
    if (d > 0) {
        const int inning = GAME_state[GAME_INNING], innings = GAME_state[GAME_REGULATION];
        const bool last = inning >= innings;
        const bool none = GAME_state[GAME_OUTS] == 0;
        // Innings left counting the one under way: a reliever who enters the seventh of
        // nine with nobody out can still pitch the three innings of a save.
        const int left = innings - inning + 1;
        // Any one test makes a save situation. With two outs in the ninth of nine and a lead of
        // four, two runners are enough (4 <= 2 + 2), while one runner is not.
        if ((d <= 3 && (!last || none)) || d <= runnerson() + 2 || left > 3 || (left == 3 && none))
            ATBAT_saveState[side] = 1;
    }
    // His delivery bank, when he is the pitcher the animation knows (a pitcher chosen as a
    // new half inning starts, before the field pointers turn, gets his at the next batter).
    if (GAME_ActorIndex(actor) == GAME_block.pitcher) ANIM_LoadPitcherBank(0);
}

// The argument is the roster slot of the fielding side's pitcher charged with the run; a slot out
// of range is handled like a tie.
void ATBAT_LeadChange(int charged) {
    // A side in the field whose save situation stands and who no longer leads has lost the
    // lead: a blown save situation.
    const int fielding = battingside() ^ 1;
    // The state goes from 1 to 3 and keeps its first bit, so a lead won back does not restore the
    // save; only the next pitcher's entry resets it.
    if ((ATBAT_saveState[fielding] & 1) && runs(fielding) <= runs(fielding ^ 1))
        ATBAT_saveState[fielding] |= 2;
    if (runs(0) == runs(1) || charged < 0 || charged >= GAME_ROSTERSLOTS) {
        for (int at : {78, 79, 80, 81, 84}) GAME_state[at] = ATBAT_NORECORD;
        // Bit 2 is left standing; only the entry lead and its two narrow-lead marks are withdrawn.
        for (auto &side : ATBAT_pitcherFlags)
            for (uint32_t &f : side) f &= ~(1u | 4u | 8u);
        return;
    }
    const int batting = battingside();
    // Only a lead of exactly one names new pitchers, so adding to a lead leaves the decision with
    // those present when it was taken. This relies on a call after each run: a jump from level to
    // two ahead would name nobody.
    if (runs(batting) - runs(batting ^ 1) != 1) return;
    // The side at bat's pitcher is its last pitcher to enter: while his side bats, the
    // actor he plays from in the field stands for whoever bats in that place.
    GAME_state[batting == 0 ? ATBAT_LOSER + 1 : ATBAT_LOSER] = uint8_t(charged);
    GAME_state[ATBAT_WINNER + batting] = GAME_state[ATBAT_LASTPITCHER + batting];
}

void ATBAT_CompleteGame(int side) {
    // The man who started must also be the last who entered. The opponents' score alone then
    // decides the shutout.
    if (GAME_state[ATBAT_LASTPITCHER + side] != GAME_state[ATBAT_STARTER + side]) return;
    const int slot = GAME_state[ATBAT_STARTER + side];
    credit(side, slot, ST_COMPLETE);
    if (runs(side ^ 1) == 0) credit(side, slot, ST_SHUTOUT);
}

int ATBAT_BestReliever(int side) {
    // The starter is the fallback when no reliever qualifies.
    int best = GAME_state[ATBAT_STARTER + side];
    for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
        const uint32_t *f = flagsof(side, slot);
        // Bit 1 must still stand, so the hold of the last pitcher has to be settled before this is
        // called, as ATBAT_GameDecisions does.
        if (!f || !(*f & 1) || !ispitcher(side, slot)) continue;
        // Six outs, two strikeouts and one putout, less one earned run and one walk, make 6 + 2 +
        // 1 - 4 - 2 = 3.
        const int score = gamestat(side, slot, ST_OUTS) + gamestat(side, slot, ST_STRIKEOUTS) +
                          gamestat(side, slot, ST_PUTOUTS) + gamestat(side, slot, ST_ASSISTS) -
                          4 * gamestat(side, slot, ST_EARNED) - 2 * gamestat(side, slot, ST_WALKS);
        if (score >= 1) best = slot;
    }
    return best;
}

// The argument is the winning side. Credits are added to the statistics on each call, so it must
// run once per game.
void ATBAT_GameDecisions(int w) {
    w &= 1;
    ATBAT_CompleteGame(0);
    ATBAT_CompleteGame(1);
    ATBAT_SettleHold(w, GAME_state[ATBAT_LASTPITCHER + w]);
    int winner = GAME_state[ATBAT_WINNER + w];
    const int inning = GAME_state[GAME_INNING];
    // The starter must have recorded more than half the outs of the innings played, rounded down:
    // in the ninth 9 * 3 / 2 is 13, so 13 outs lose him the win and 14 keep it. Games ending by
    // the third inning are exempt.
    if (winner == GAME_state[ATBAT_STARTER + w] && gamestat(w, winner, ST_OUTS) <= inning * 3 / 2 &&
        inning > 3)
        winner = ATBAT_BestReliever(w);
    const int loser = GAME_state[w == 0 ? ATBAT_LOSER + 1 : ATBAT_LOSER];
    GAME_state[273] = uint8_t(winner);
    GAME_state[274] = uint8_t(w);
    GAME_state[278] = uint8_t(loser);
    GAME_state[275] = w == 0 ? 1 : 0;
    credit(w, winner, ST_WINS);
    credit(w ^ 1, loser, ST_LOSSES);
    // Comes after the winner is final, because a last pitcher who takes the win must not get the
    // save as well.
    ATBAT_SettleSave(w, winner);
    ATBAT_SettleSave(w ^ 1, -1);
    const int keeper = GAME_state[ATBAT_SAVEKEEPER];
    if (keeper != ATBAT_NORECORD && keeper != winner)
        for (int side = 0; side < 2; side++)
            if (uint32_t *f = flagsof(side, keeper)) *f |= 2;
}

// ---------------------------------------------------------------------------------------
// Between pitches

void ATBAT_StartSetup() {
    // Begins the stretch or the windup once the pitcher is idle, his animation is unlocked and the
    // batter has settled; until then a call starts no motion and can be repeated.
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p || (p->anim.flags & ANIM_LOCKED)) return;
    const bool settled = BATTER_IsSettled() != 0;
    if (RUNNER_AnyAway()) {
        // Set even while the motion still has to wait, since the idle fidgets choose their kind by
        // this byte.
        GAME_state[GAME_FROMTHESET] = 1;
        if (p->swingFlags == ATBAT_PHASE_IDLE && settled) ATBAT_StartStretchSetup();
    } else if (p->swingFlags == ATBAT_PHASE_IDLE && settled) {
        ATBAT_StartWindupSetup();
    }
}

void ATBAT_IdleTick() {
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return;
    const bool ended = (p->anim.flags & ANIM_ENDED) != 0;
    const bool chosen = GAME_state[GAME_PITCHKIND] != ATBAT_NOPITCH;
    // With a pitch chosen and his motion played out, a pitcher left in the delivery phase is
    // returned to set. The fidget then comes on average once in 32 calls, and only from the
    // windup.
    if (chosen && p->swingFlags != ATBAT_PHASE_LOADING && ended) {
        if (p->swingFlags == ATBAT_PHASE_DELIVERY) p->swingFlags = ATBAT_PHASE_SET;
        if (!GAME_state[GAME_FROMTHESET] && p->swingFlags == ATBAT_PHASE_SET &&
            (GAME_Rand15() & 31) == 0) {
            ANIM_StartSequence(&p->anim, 124, 1024, 0);
        }
    } else {
        // He fidgets only while the pitch is still to be chosen (phase 2): in his delivery a
        // fidget would take the motion's place, and he would come set only once it had
        // played out.
        if ((p->swingFlags & ATBAT_PHASE_CHOOSE) && (GAME_Rand15() & 31) == 0) {
            if (GAME_state[GAME_FROMTHESET] && !(p->swingFlags & ATBAT_PHASE_DELIVERY))
                ATBAT_StretchFidget();
            else
                ATBAT_WindupFidget();
        } else if (p->swingFlags == ATBAT_PHASE_LOADING && BATTER_IsSettled()) {
            ANIM_StartSequence(&p->anim, 209, 1024, 0);
            ATBAT_ResetPitcher(p);
        } else if (p->swingFlags == ATBAT_PHASE_IDLE && ended && !GAME_state[GAME_FROMTHESET] &&
                   (GAME_Rand15() & 63) == 0) {
            ANIM_StartSequence(&p->anim, 124, 1024, 0);
        }
    }
    const int32_t team = GAME_block.fieldingTeam;
    // The value is used as the base index of a side's ten actors, so anything but 0 or 10 would
    // pick the wrong players.
    if (team != 0 && team != 10) return;
    for (int i = 2; i <= 9; i++) {
        GAME_Actor &f = GAME_actors[team + i];
        // A fielder is disturbed only while he stands in his stance with no action under way, and
        // then once in 32 calls on average.
        if (f.actionWord || f.anim.sequence != RUNNER_SEQ_STANCE || (GAME_Rand15() & 31)) continue;
        int seq = 124;
        // Half the draws keep 124; 125 and 126 get a quarter each.
        if (GAME_Rand15() & 1) seq = (GAME_Rand15() & 1) ? 125 : 126;
        // The draw of -50 to 49 times 65 varies the speed by about five per cent, so that fielders
        // do not move in step.
        const int32_t rate = 65536 + (GAME_Rand15() % 100 - 50) * 65;
        ANIM_StartSequenceSpeed(&f.anim, seq, 1024, 0, rate);
        // Without the return to the stance he would fail the sequence test above and never fidget
        // again.
        ANIM_ChainSequence(&f.anim, RUNNER_SEQ_STANCE, 1024, ANIM_FACTORBASE);
    }
}

// Returns 1 once the pitcher has the ball, or when there is no pitcher, and 0 while the return is
// still under way. Each call picks its step from who holds the ball: the pitcher, the catcher,
// someone else, or nobody while it is in flight.
int ATBAT_ReturnBall() {
    GAME_Actor *p = ATBAT_Pitcher();
    GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
    if (!p) return 1;
    const int32_t *rubber = FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1];
    // When the walk back ends, the callback puts him exactly on the rubber, removing any error
    // left by the scaled steps.
    if (p->anim.sequence == RUNNER_SEQ_WALKOFF) ACTION_SetCallback(p, ATBAT_ResetPitcherEvent, 0);
    const int32_t holderIndex = GAME_block.ballHolder;
    if (holderIndex == GAME_block.pitcher) {
        if (!EMANAGER_IsOn()) GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
        if (GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) b->runningFlags &= uint16_t(~0x8u);
        p->runSequence = RUNNER_NOCLOCK;
        ATBAT_IdleTick();
        return 1;
    }
    if (c && holderIndex == GAME_block.catcher) {
        if (c->anim.sequence == 99) {
            // The ball leaves at frame 40 or later of the throwing motion. The receiver is set to
            // the pitcher at the release, and testing it keeps later frames from throwing again.
            if (c->anim.frame >= 40 && !(c->anim.flags & ANIM_ENDED) &&
                GAME_block.ballReceiver != GAME_block.pitcher) {
                int32_t from[3], to[3];
                ANIM_GetJointPosition(&c->anim, ANIM_J_RHAND, from);
                ANIM_GetJointPosition(&p->anim, ANIM_J_LHAND, to);
                to[1] += 24;
                BALL_ThrowTo(from, to, 0, 0);
                CROWDEVENT_Throw();
                GAME_block.ballReceiver = GAME_block.pitcher;
                GAME_thrower = GAME_block.catcher;
            }
            return 0;
        }
        const int32_t *standard = FIELDER_fieldPoints[FIELDER_PT_STANDARD];
        // The catcher waits for a pitcher on the rubber or in sequence 210. Positions are compared
        // exactly, so each man must have been placed on his point, not merely near it.
        const bool pitcherready =
            p->anim.sequence == 210 || (p->position[0] == rubber[0] && p->position[2] == rubber[2]);
        if (pitcherready && c->position[0] == standard[0] && c->position[2] == standard[2]) {
            ANIM_StartSequence(&c->anim, 99, 1024, 0);
            c->anim.flags |= 0x80;
            c->runSequence = RUNNER_NOCLOCK;
            if (!CAMERA_GetCurrentShot()) CAMERA_RequestShot(23, 60);
            if (c->anim.sequence != 99) { // no throw-back motion: hand the ball over
                BALL_Stop();
                BALL_GiveTo(GAME_block.pitcher);
                return 1;
            }
        }
        return 0;
    }
    // Any other holder does not throw: the ball is moved to the pitcher at once, and control goes
    // with it.
    if (holderIndex != GAME_NONE) {
        CAMERA_RequestShot(0, 120);
        BALL_Stop();
        BALL_GiveTo(GAME_block.pitcher);
        CONTROLLER_GiveFielderController(p);
        return 1;
    }
    CAMERA_RequestShot(0, 180);
    // The flight is counted down by the ticks still to go: a throw-back that falls short
    // (the catcher lobs it) is handed to the pitcher once it is down, not waited on for ever.
    if (GAME_thrower == GAME_NONE || BALL_state.ticksToGo <= 0) {
        if (GAME_thrower == GAME_NONE) {
            BALL_Stop();
        } else {
            BALL_StopWithCue(1);
            // A person who was controlling the thrower is carried over to the pitcher.
            if (GAME_Actor *t = GAME_ActorAt(GAME_thrower); t && t->controller != GAME_NONE)
                CONTROLLER_TryBind(p, CONTROLLER_Record(t->controller));
        }
        BALL_GiveTo(GAME_block.pitcher);
        CONTROLLER_GiveFielderController(p);
        return 1;
    }
    // The walk to the rubber starts in the last 42 ticks of the flight, and the sequence test
    // keeps it from being restarted on later calls.
    if (BALL_state.ticksToGo < 42 && p->anim.sequence != RUNNER_SEQ_WALKOFF) {
        int32_t tx = 0, tz = 0;
        ANIM_GetRootTravel(RUNNER_SEQ_WALKOFF, &tx, &tz);
        const int32_t travel = fixhypot(tx, tz) / 4;
        const int32_t distance = fixhypot(rubber[0] - p->position[0], rubber[2] - p->position[2]);
        // The motion is played faster or slower so that its travel covers the distance left:
        // travel 30 and distance 15 give 32768, half speed. A motion without travel plays at
        // normal speed.
        const int32_t rate = travel > 0 ? int32_t(int64_t(distance) * 65536 / travel) : 65536;
        int32_t turn = fixatan2coarse(tx, tz);
        if (PLAYERDB_GetAttribute(&ROSTER_gamePlayers[sideof(p)][slotof(p)], 11) == 0) turn = -turn;
        // The motion's own travel may not point straight ahead, so its angle is taken off the
        // heading to the rubber; the mask keeps the result within the 1024 steps of a full turn.
        const int facing = (FIELDER_AngleTo(p->position, rubber) - turn) & 1023;
        ANIM_StartSequenceSpeed(&p->anim, RUNNER_SEQ_WALKOFF, facing, 0, std::max(rate, 1));
    }
    return 0;
}
