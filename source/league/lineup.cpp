// In-game lineup changes and save situations.
#include "lineup.h"

#include "atbat.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "league.h"
#include "lineupscore.h"
#include "matchsetup.h"

#include <algorithm>

namespace {

// Substitutes' fielding weights by position index: throwing speed, arm accuracy, fielding
// accuracy, running speed, reaction time.
constexpr int8_t subweights[10][5] = {
    {6, 5, 3, 0, 3}, {2, 2, 2, 0, 1}, {2, 2, 5, 3, 5}, {5, 4, 3, 2, 3}, {3, 1, 5, 3, 5},
    {5, 3, 2, 1, 6}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {0, 0, 0, 0, 0},
};
// Entry i names the attribute that column i of subweights multiplies, so the two orders must stay
// in step.
constexpr int fieldingattributes[5] = {19, 20, 21, 22, 23};

// Scaling brings a 0..99 rating down to 0..7: 99 gives 255 / 32 = 7 and 50 gives 128 / 32 = 4. The
// weights below are sized for that range.
int s(const PLAYERDB_PlayerRatings *r, int id) {
    return ROSTER_ScaledRating(PLAYERDB_GetAttribute(r, id));
}
int sp(const PLAYERDB_PitcherRatings *p, int id) {
    return ROSTER_ScaledRating(PLAYERDB_GetPitcherAttribute(p, id));
}

// The save flags of a slot's pitcher record; null for a slot that is no pitcher.
uint32_t *flagword(int side, int slot) {
    // The range test comes first because side and slot index straight into the state bytes on the
    // next line.
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return nullptr;
    // The map turns a roster slot into an index of the pitcher tables; a value of
    // GAME_PITCHERSLOTS or more marks a slot without a pitcher record.
    const int p = GAME_state[ROSTER_GS_PITCHERMAP + GAME_ROSTERSLOTS * side + slot];
    return p < GAME_PITCHERSLOTS ? &ATBAT_pitcherFlags[side][p] : nullptr;
}

int runs(int side) { return GAME_score[4 * side]; }

bool humanside(int side) {
    for (int k = 0; k < GAME_CONTROLLERS; k++)
        if (GAME_state[GAME_CONTROLLERSIDES + k] == side) return true;
    return false;
}

// Callers treat 11 and above as unfit to play on; ROSTER_AutoLineup uses the same limit.
int condition(int side, int slot) {
    return PLAYERDB_GetAttribute(ROSTER_SlotRatings(side, slot), 25);
}
// The value matters here just in comparisons between slots: the smaller one is fit again sooner.
int enddate(int side, int slot) {
    return PLAYERDB_GetAttribute(ROSTER_SlotRatings(side, slot), 24);
}
bool ispitcher(int side, int slot) { return ROSTER_SlotPitcher(side, slot) != nullptr; }

bool gamerunning() { return GAME_state[GAME_RUNSTATE] != 0; }

} // namespace

// Position doubles as the actor's number within its side, so side 1, position 3 is actor 13.
// Binding comes first, then everything derived from the bound slot: speed class, save bookkeeping
// and the mark that the player has appeared.
int LINEUP_AssignSlotToActor(int side, int position, int slot) {
    if (side < 0 || side > 1 || position < 0 || position > 9 || slot < 0 ||
        slot >= GAME_ROSTERSLOTS)
        return 0;
    const int actor = side * 10 + position;
    // The slot bits alone do not tell which side's record the ratings index points at, so both
    // must match before the call counts as no change.
    if (ROSTER_ActorSlot(actor) == slot &&
        GAME_actors[actor].ratings == side * GAME_ROSTERSLOTS + slot)
        return 0;
    // This has to precede the calls below: they read the new slot and its ratings back from the
    // actor.
    ROSTER_BindActor(actor, side, slot);
    LINEUP_SetRunSpeedClass(actor);
    // The actor's own fieldingSlot decides here, not the position argument.
    if (GAME_actors[actor].fieldingSlot == 1) LINEUP_NewPitcher(actor);
    // Assignments made before play starts do not use a player up; once the game runs, whoever is
    // bound counts as having appeared and is passed over by the later substitute searches.
    if (gamerunning()) STATS_MarkAppeared(GAME_ActorBits(&GAME_actors[actor]));
    return 1;
}

// A scaled rating of 0..7 becomes class 7..4, so a faster player gets a lower class: rating 99
// scales to 7 and gives 7 - 3 = 4, rating 0 gives 7.
void LINEUP_SetRunSpeedClass(int actor) {
    GAME_Actor *a = GAME_ActorAt(actor);
    const PLAYERDB_PlayerRatings *r = ROSTER_ActorRatings(actor);
    if (!a || !r) return;
    const uint32_t speedclass = uint32_t(7 - s(r, 22) / 2);
    // The class sits in bits 19 to 21. They are cleared first, or the previous player's class
    // would be mixed into the new one by the OR.
    a->teamBits = (a->teamBits & ~(7u << 19)) | speedclass << 19;
}

// Expects the actor to be bound to the new pitcher already, while ROSTER_GS_CURRENT still names
// the outgoing one.
void LINEUP_NewPitcher(int actor) {
    const int side = ROSTER_ActorSide(actor), slot = ROSTER_ActorSlot(actor);
    if (side < 0) return;
    // The outgoing pitcher is settled before his slot number is overwritten below; afterwards
    // nothing here would tell who he was.
    LINEUP_CheckSaveOnExit(side, GAME_state[ROSTER_GS_CURRENT + side]);
    LINEUP_MarkSaveSituation(side, slot);
    GAME_state[ROSTER_GS_CURRENT + side] = uint8_t(slot);
    GAME_state[ROSTER_GS_PITCHINGCHANGE] = 1;
}

// Decides whether a pitcher who entered with a lead (bit 1) keeps his save. Bit 4 asks for three
// outs, bit 8 for nine outs and a low enough ratio of earned runs; with neither, a single out will
// do. Failing the test clears bit 1.
void LINEUP_CheckSaveOnExit(int side, int slot) {
    uint32_t *flags = flagword(side, slot);
    if (!flags || !(*flags & 1)) return;
    const int outs =
        STATS_GetPlayerStat(side, slot, STATS_THISGAME, STATS_OUTS, STATS_FIRSTPITCHING);
    const int earned =
        STATS_GetPlayerStat(side, slot, STATS_THISGAME, STATS_EARNEDRUNS, STATS_FIRSTPITCHING);
    if (outs < 1)
        *flags &= ~1u;
    else if (*flags & 4) {
        if (outs < 3) *flags &= ~1u;
    } else if (*flags & 8) {
        if (outs < 9 || STATS_FormatRatio(earned, outs, {}) > 0x28000) *flags &= ~1u;
    }
    // A later pitcher who also passes the test overwrites the slot stored here.
    if (*flags & 1) GAME_state[ROSTER_GS_SAVE] = uint8_t(slot);
}

// Judges the score and the bases at the moment the pitcher comes in; LINEUP_CheckSaveOnExit later
// reads the bits set here. A tie or a deficit sets nothing.
void LINEUP_MarkSaveSituation(int side, int slot) {
    uint32_t *flags = flagword(side, slot);
    if (!flags) return;
    const int lead = runs(side) - runs(side ^ 1);
    if (lead <= 0) return;
    *flags |= 1;
    int l = lead;
    // Runners reduce the lead only while this side is in the field, since they then belong to the
    // opponents.
    if (side != (GAME_state[GAME_BATTINGSIDE] & 1))
        for (int base = 1; base <= 3; base++)
            if (LINEUP_RunnerOnBase(base) != GAME_NONE) l--;
    // A lead of 2 with empty bases leaves l = 2 and sets bit 4. A lead of 4 with two runners on
    // also leaves l = 2, but as the true lead is above 3 it sets bit 8.
    if (l - 2 <= 0) *flags |= lead > 3 ? 8u : 4u;
}

// A runner counts when his target is this base and all three coordinates equal the base point
// exactly, so one who is leading off or still running is not reported.
int LINEUP_RunnerOnBase(int base) {
    if (base < 1 || base > 3) return GAME_NONE;
    for (int32_t ref : GAME_block.runners) {
        const GAME_Actor *a = GAME_ActorAt(ref);
        if (!a || !(a->teamBits & GAME_TB_ONFIELD) || a->targetBase != base) continue;
        const int32_t *point = GAME_block.basePoints[base];
        if (a->position[0] == point[0] && a->position[1] == point[1] && a->position[2] == point[2])
            return ref;
    }
    return GAME_NONE;
}

// Acts for the fielding side, and just when no controller is assigned to it. A change needs an
// unused pitcher on the roster and a current pitcher who is hurt or tired; the newcomer is then
// drawn by role and inning.
void LINEUP_ChooseReliever() {
    const int side = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
    if (humanside(side)) return;
    const int team = GAME_state[GAME_HOMETEAM + side];
    const int current = GAME_state[ROSTER_GS_CURRENT + side];
    bool fresh = false;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
        if (ispitcher(side, slot) && !STATS_HasAppeared(side, slot)) fresh = true;
    if (!fresh) return;
    const PLAYERDB_PitcherRatings *cur = ROSTER_SlotPitcher(side, current);
    // The limit is half of full energy: attribute 53 at 99 gives 99 * 255 / 198 = 127, against a
    // full 255. A current slot without a pitcher record counts as tired.
    const bool tired = !cur || PLAYERDB_GetPitcherAttribute(cur, 46) <
                                   PLAYERDB_GetPitcherAttribute(cur, 53) * 255 / 198;
    if (condition(side, current) < 11 && !tired) return;

    // Indexed directly by role 1..3; group 0 stays empty.
    int groups[4][GAME_ROSTERSLOTS], sizes[4] = {};
    int hurt = -1;
    for (int slot = ROSTER_RosterCount(side) - 1; slot >= 0; slot--) {
        const PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(side, slot);
        if (!p || STATS_HasAppeared(side, slot) || LEAGUE_IsSlotInRotation(team, slot)) continue;
        if (condition(side, slot) >= 11 && (hurt < 0 || enddate(side, slot) < enddate(side, hurt)))
            hurt = slot;
        const int role = PLAYERDB_GetPitcherAttribute(p, 63);
        if (role >= 1 && role <= 3) groups[role][sizes[role]++] = slot;
    }
    const int inning = GAME_state[GAME_INNING];
    // The first group in this order that has anyone supplies the pitcher, so the order is a
    // preference by role: 3, 2, 1 from the ninth inning on, 2, 1, 3 before it.
    static constexpr int late[3] = {3, 2, 1}, early[3] = {2, 1, 3};
    const int *order = inning >= 9 ? late : early;
    int drawn = -1;
    for (int i = 0; i < 3 && drawn < 0; i++) {
        const int g = order[i];
        if (sizes[g] > 0) drawn = groups[g][(uint32_t(inning) + randnext()) % uint32_t(sizes[g])];
    }
    // Every fresh pitcher is a starter in the rotation: nobody to bring in.
    if (drawn < 0) return;
    int incoming = -1;
    if (drawn != current)
        incoming = drawn;
    else if (hurt >= 0 && hurt != current && enddate(side, hurt) < enddate(side, current))
        incoming = hurt;
    if (incoming < 0) return;
    // Position 1 leads through LINEUP_NewPitcher, which settles the outgoing pitcher's save and
    // records the new current slot.
    LINEUP_AssignSlotToActor(side, 1, incoming);
    // The assignment marks an appearance only while the game is running; marking here as well
    // covers the other case, so the same pitcher is not drawn twice.
    STATS_MarkAppeared(STATS_ActorBits(side, incoming));
}

// Adds batting, flat bonuses, weighted fielding and, for a pitcher, his pitching ratings. A result
// of -1 means the slot cannot take the position and loses to any real score.
int LINEUP_ScoreSubstitute(int side, int slot, int position) {
    const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(side, slot);
    if (!r || slot >= ROSTER_RosterCount(side) || position < 0 || position > 9) return -1;
    const int own = PLAYERDB_GetAttribute(r, 9);
    // Pitchers fit position 1 alone, and nobody else fits it.
    if ((own == 1) != (position == 1)) return -1;
    int score = 0;
    // With the designated-hitter rule on, a pitcher's batting is left out; otherwise it counts for
    // a third, at most 70 / 3 = 23.
    if (position != 1 || FE_settings.byte(FE_DHRULE) != 1) {
        const int batting = 4 * s(r, 15) + 2 * s(r, 16) + 2 * s(r, 17) + 2 * s(r, 22);
        score += position == 1 ? batting / 3 : batting;
    }
    if (own == position) score += 50;
    if (PLAYERDB_GetAttribute(r, 10) == 2) score += 20;
    if (PLAYERDB_GetAttribute(r, 8) == 0) score += 20;
    // Row 9 is all zeros, so a designated hitter is judged on batting and bonuses alone. A perfect
    // fielder at position 0 earns 17 * 7 = 119.
    for (int i = 0; i < 5; i++) score += subweights[position][i] * s(r, fieldingattributes[i]);
    if (position == 1) {
        const PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(side, slot);
        if (!p) return -1;
        // Attributes 54 and 56 also count as a product, divided last: scaled 5 and 3 add 3 * 5 * 3
        // / 2 = 22.
        score += PLAYERDB_GetPitcherAttribute(p, 46) / 2 + 4 * sp(p, 54) + 4 * sp(p, 55) +
                 3 * sp(p, 54) * sp(p, 56) / 2 + 3 * sp(p, 57) + 3 * sp(p, 58) + 3 * sp(p, 59) +
                 3 * sp(p, 60) + 7 * sp(p, 61);
    }
    return score;
}

// Replaces a computer player who is hurt, or by chance one who has made errors from the sixth
// inning on. The best-scoring unused bench player takes over.
void LINEUP_ReplaceIfNeeded(int actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a) return;
    const int side = ROSTER_ActorSide(actor), own = ROSTER_ActorSlot(actor);
    if (humanside(side)) return;
    // Looking for a usable bench player first also means no random number is drawn when there is
    // nobody to bring in.
    bool bench = false;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
        if (!ispitcher(side, slot) && !STATS_HasAppeared(side, slot) &&
            ROSTER_SlotRatings(side, slot) && GAME_block.rosterIds[side][slot] >= 0)
            bench = true;
    if (!bench) return;
    bool replace = condition(side, own) >= 11;
    if (!replace && GAME_state[GAME_INNING] >= 6) {
        const int errors = STATS_GetPlayerStat(side, own, STATS_THISGAME, STATS_ERRORS, 0);
        // Out of 32768 values, 3276 make about a 10% chance after three or more errors, and 655
        // about 2% after one or two.
        if (errors > 2)
            replace = int(randnext() & 0x7fff) < 3276;
        else if (errors >= 1)
            replace = int(randnext() & 0x7fff) < 655;
    }
    if (!replace) return;
    const int position = a->fieldingSlot;
    // Starting at -1 keeps out slots that LINEUP_ScoreSubstitute rejects, as a score must be
    // strictly higher to win; on a tie the lower slot stays.
    int best = -1, bestscore = -1, soonest = -1;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        if (slot == own || ispitcher(side, slot) || STATS_HasAppeared(side, slot) ||
            GAME_block.rosterIds[side][slot] < 0)
            continue;
        const int score = LINEUP_ScoreSubstitute(side, slot, position);
        if (score > bestscore) best = slot, bestscore = score;
        if (condition(side, slot) != 0 &&
            (soonest < 0 || enddate(side, slot) < enddate(side, soonest)))
            soonest = slot;
    }
    if (best < 0 && soonest >= 0 && enddate(side, soonest) < enddate(side, own)) best = soonest;
    if (best >= 0) LINEUP_AssignSlotToActor(side, actor % 10, best);
}

// Pitchers are left to LINEUP_ChooseReliever, and actor 9 of a side is looked at only under the
// designated-hitter rule.
void LINEUP_CheckAllFielders() {
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int side = 0; side < 2; side++)
        for (int p = 0; p < 10; p++)
            if (p != 1 && (p != 9 || dh)) LINEUP_ReplaceIfNeeded(side * 10 + p);
}
