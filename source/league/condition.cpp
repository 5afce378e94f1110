// Conditions of players: the table of the 45 types, giving and healing them, their effect
// on ratings, the streak and injury rolls, and the energy each pitch costs.
#include "condition.h"

#include "atbat.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "lineupscore.h"
#include "matchsetup.h"
#include "tuning.h"

#include <algorithm>

// Gives players timed conditions that shift their ratings, and ends them when their date comes.
// Readable rows are packed at compile time into the 12-byte entries that the lookups use. The roll
// functions turn random draws into a type and hand it to ROSTER_SetInjury, which stores the type
// in field 25 and the end date in field 24 and changes the ratings at once. ROSTER_ConditionUpkeep
// later heals what is due and applies what remains. End dates are set from and compared with
// ROSTER_today, so it must be current before either step.
int ROSTER_today = 1;

namespace {

// The readable form of one entry. kind[k] goes with adjust[k]; kind 0 fills an unused pair, as it
// maps to no attribute.
struct Row {
    int severity, duration, next;
    int kind[3], adjust[3];
};

// Group numbers and spare values by type.
constexpr int groupOf(int type) {
    return type <= 14   ? 0
           : type == 15 ? 1
           : type <= 18 ? 2
           : type <= 22 ? 3
           : type <= 28 ? 4
           : type == 29 ? 5
                        : 6;
}
constexpr int8_t spare[ROSTER_CONDITIONS] = {
    0,  1,  1,  1,  1,  1,  -1, -1, -1, -1, -1, -1, -1, -1, -2, -4, -1, -1, -1, -1, -4, -2, -3,
    -1, -1, -1, -2, -2, -1, -3, -7, -7, -3, -3, -7, -2, -7, -7, -7, -7, -4, -2, -4, -4, -4};

// severity, duration kind, next type, then up to three (kind, adjustment) pairs.
constexpr Row rows[ROSTER_CONDITIONS] = {
    {0, 4, 0, {0, 0, 0}, {0, 0, 0}},      {1, 1, 0, {8, 10, 0}, {3, 1, 0}},
    {1, 1, 0, {9, 10, 0}, {1, 2, 0}},     {1, 1, 0, {6, 7, 0}, {2, 1, 0}},
    {1, 1, 0, {1, 3, 4}, {1, 1, 2}},      {1, 1, 0, {5, 2, 0}, {3, 1, 0}},
    {2, 1, 0, {8, 0, 0}, {-2, 0, 0}},     {2, 1, 0, {9, 10, 0}, {-1, -1, 0}},
    {2, 1, 0, {6, 0, 0}, {-2, -1, 0}},    {2, 1, 0, {1, 3, 4}, {-1, -1, -1}},
    {2, 1, 0, {2, 5, 0}, {-2, -1, 0}},    {3, 0, 0, {6, 0, 0}, {-1, 0, 0}},
    {3, 0, 0, {10, 0, 0}, {-1, 0, 0}},    {3, 0, 0, {6, 0, 0}, {-1, 0, 0}},
    {3, 0, 0, {6, 7, 0}, {-1, -2, 0}},    {4, 2, 0, {6, 7, 2}, {-2, -3, -2}},
    {4, 2, 0, {4, 10, 0}, {-1, -1, 0}},   {4, 2, 0, {6, 7, 0}, {-1, -1, 0}},
    {4, 2, 0, {9, 2, 0}, {-1, -1, 0}},    {4, 2, 0, {9, 7, 4}, {-1, -1, -1}},
    {4, 2, 0, {9, 10, 2}, {-2, -2, -2}},  {4, 2, 0, {6, 9, 0}, {-2, -2, 0}},
    {4, 2, 0, {9, 10, 6}, {-2, -1, -2}},  {4, 2, 0, {9, 0, 0}, {-1, 0, 0}},
    {4, 2, 0, {9, 0, 0}, {-1, 0, 0}},     {4, 2, 0, {9, 6, 0}, {-1, -1, 0}},
    {4, 2, 0, {6, 2, 9}, {-2, -1, -1}},   {4, 2, 0, {9, 7, 4}, {-1, -1, -1}},
    {4, 2, 0, {9, 4, 0}, {-1, -1, 0}},    {4, 2, 0, {9, 7, 2}, {-1, -2, -2}},
    {5, 3, 0, {6, 2, 10}, {-3, -1, -1}},  {5, 3, 0, {9, 10, 2}, {-3, -2, -1}},
    {5, 3, 0, {9, 10, 8}, {-1, -3, -2}},  {5, 3, 0, {6, 2, 9}, {-3, -1, -1}},
    {5, 3, 26, {6, 2, 9}, {-3, -2, -3}},  {5, 3, 26, {6, 2, 9}, {-3, -1, -1}},
    {5, 3, 25, {6, 2, 9}, {-3, -1, -1}},  {5, 3, 28, {10, 2, 9}, {-3, -2, -2}},
    {5, 3, 27, {10, 3, 9}, {-3, -2, -3}}, {5, 3, 27, {10, 2, 9}, {-7, -7, -7}},
    {5, 3, 26, {6, 2, 9}, {-4, -2, -2}},  {5, 3, 23, {8, 2, 9}, {-1, -1, -2}},
    {5, 3, 0, {6, 2, 10}, {-4, -4, -4}},  {5, 3, 29, {6, 2, 10}, {-4, -4, -4}},
    {5, 3, 26, {6, 2, 9}, {-4, -2, -2}},
};

constexpr std::array<ROSTER_Condition, ROSTER_CONDITIONS> buildtable() {
    std::array<ROSTER_Condition, ROSTER_CONDITIONS> t{};
    for (int i = 0; i < ROSTER_CONDITIONS; i++) {
        const Row &r = rows[i];
        ROSTER_Condition &c = t[size_t(i)];
        c.bytes[0] = uint8_t(i);
        c.bytes[1] = uint8_t(groupOf(i));
        // The int8_t step keeps the sign: -1 is stored as 255 and adjustment() reads it back as
        // -1.
        for (int k = 0; k < 3; k++) c.bytes[size_t(2 + k)] = uint8_t(int8_t(r.adjust[k]));
        c.bytes[5] = uint8_t(spare[i]);
        // The shifts must match the accessors of ROSTER_Condition. For type 34, severity 5,
        // duration kind 3 and next type 26 give 5 + 24 + 1664 = 0x69D in the low twelve bits; bits
        // 12 and 13 stay zero.
        const uint32_t w = uint32_t(r.severity) | uint32_t(r.duration) << 3 |
                           uint32_t(r.next) << 6 | uint32_t(r.kind[0]) << 14 |
                           uint32_t(r.kind[1]) << 18 | uint32_t(r.kind[2]) << 22;
        // Low byte first, the order word() reassembles, whatever the byte order of the machine.
        for (int b = 0; b < 4; b++) c.bytes[size_t(8 + b)] = uint8_t(w >> (8 * b));
    }
    return t;
}

constexpr std::array<ROSTER_Condition, ROSTER_CONDITIONS> table = buildtable();

// Every entry names itself, its fields read back as written, and a type's successor is a
// milder condition with no successor of its own.
constexpr bool tablesound() {
    // Runs in the compiler, so a value too wide for its bit field or a bad successor stops the
    // build. Since a successor has none of its own, a chain of healing is at most two conditions
    // long.
    for (int i = 0; i < ROSTER_CONDITIONS; i++) {
        const ROSTER_Condition &c = table[size_t(i)];
        const Row &r = rows[i];
        if (c.bytes[0] != i || c.bytes[6] != 0 || c.bytes[7] != 0) return false;
        if (c.severity() != r.severity || c.durationKind() != r.duration ||
            c.nextType() != r.next || (c.word() >> 12 & 3) != 0 || c.word() >> 26 != 0)
            return false;
        for (int k = 0; k < 3; k++)
            if (c.kind(k) != r.kind[k] || c.adjustment(k) != r.adjust[k] || c.kind(k) > 10)
                return false;
        if (c.nextType() != 0) {
            const ROSTER_Condition &n = table[size_t(c.nextType())];
            if (n.severity() >= c.severity() || n.nextType() != 0) return false;
        }
        // Types 1 to 10, the streaks and slumps, are exactly the ones with duration kind 1.
        if ((i >= 1 && i <= 10) != (c.durationKind() == 1)) return false;
    }
    return true;
}
static_assert(tablesound(), "the condition table is malformed");
static_assert(table[34].nextType() == 26 && table[15].severity() == 4 &&
              table[0].durationKind() == 4);

// The packed attribute each rating kind acts on.
constexpr int kindattribute[11] = {-1, 15, 17, 16, -1, -1, 22, 23, 21, 19, 20};

// Stretches a 0..99 rating to 0..255, rounding down: 50 gives 128, 99 gives 255.
int s255(int r) { return r * 255 / 99; }

PLAYERDB_PlayerRatings *actorratings(int actor) { return ROSTER_ActorRatings(actor); }

// With times 1, a rating of 0 gives 327 and one of 99 gives 255 * 327 / 256 + 327 = 652, or about
// 1% and 2% of 32768. Only the rating part is multiplied, so 99 with times 2 gives 978.
int basechance(const PLAYERDB_PlayerRatings *r, int times) {
    return times * s255(PLAYERDB_GetAttribute(r, 22)) * 327 / 256 + 327;
}

// The condition a draw m picks: the first bound it does not exceed.
struct Bound {
    int bound, type;
};
// Bounds are inclusive and must be listed in ascending order, because the first match wins; above
// is the type for draws past the last bound.
template <size_t N> int pick(const Bound (&bounds)[N], int m, int above) {
    for (const Bound &b : bounds)
        if (m <= b.bound) return b.type;
    return above;
}

} // namespace

const std::array<ROSTER_Condition, ROSTER_CONDITIONS> ROSTER_conditionTable = table;

int ROSTER_RatingOfKind(int kind) { return kind >= 0 && kind <= 10 ? kindattribute[kind] : -1; }

int ROSTER_GetInjurySeverity(int type) {
    return type >= 0 && type < ROSTER_CONDITIONS ? table[size_t(type)].severity() : 0;
}

int ROSTER_GetInjuryDuration(int type) {
    if (type < 0 || type >= ROSTER_CONDITIONS) return 0;
    // The number of draws depends on the duration kind: none for 0 and 4, one for 1, four for 2
    // and 3. The results are 1 day, 1..15, 2..15, 15..60 and 364.
    switch (table[size_t(type)].durationKind()) {
        case 0: return 1;
        case 1: return GAME_Rand15() % 15 + 1;
        case 2:
        case 3: {
            // Four draws whatever the length, so that linked machines stay in step.
            int sum = 0;
            for (int i = 0; i < 4; i++) sum += GAME_Rand15();
            return table[size_t(type)].durationKind() == 2 ? 2 + sum % 14 : 15 + sum % 46;
        }
        case 4: return 364;
        default: return 0;
    }
}

int ROSTER_RatingForScaled(int old, int c) {
    // Several ratings share one scaled step, so a rating already on step c keeps its exact value.
    if (ROSTER_ScaledRating(old) == c) return old;
    int best = old, distance = 1000;
    for (int r = 0; r <= 99; r++) {
        if (ROSTER_ScaledRating(r) != c) continue;
        const int d = r > old ? r - old : old - r;
        // The strict comparison lets the lower rating win a tie, as r climbs. If no rating scales
        // to c, old is returned.
        if (d < distance) best = r, distance = d;
    }
    return best;
}

void ROSTER_AdjustRating(PLAYERDB_PlayerRatings *ratings, int kind, int adjustment) {
    const int id = ROSTER_RatingOfKind(kind);
    if (!ratings || id < 0) return;
    const int old = PLAYERDB_GetAttribute(ratings, id);
    // Adjustments count in scaled steps, not rating points, and stop at the ends: step 6 raised by
    // 3 becomes 7.
    const int c = std::clamp(ROSTER_ScaledRating(old) + adjustment, 0, 7);
    PLAYERDB_SetAttribute(ratings, id, ROSTER_RatingForScaled(old, c));
}

// Changes the ratings in place and keeps no record of the old values, so each further call shifts
// them again.
void ROSTER_ApplyConditionEffects(PLAYERDB_PlayerRatings *ratings) {
    if (!ratings) return;
    const int type = PLAYERDB_GetAttribute(ratings, 25);
    if (type <= 0 || type >= ROSTER_CONDITIONS) return;
    const ROSTER_Condition &c = table[size_t(type)];
    for (int k = 0; k < 3; k++) ROSTER_AdjustRating(ratings, c.kind(k), c.adjustment(k));
}

void ROSTER_SetInjury(PLAYERDB_PlayerRatings *ratings, int type) {
    const int option = FE_settings.byte(FE_INJURIES);
    if (!ratings || option == 0 || type <= 0 || type >= ROSTER_CONDITIONS) return;
    // Drawn before the current condition is looked at, so the generator advances even when the new
    // condition is then turned down.
    int length = ROSTER_GetInjuryDuration(type);
    if (option == 1) length = std::min(length, 1);
    if (option == 2) length = std::min(length, 3);
    if (option == 3) length = std::min(length, 7);
    // The end date is a 9-bit field: a date past its range stays at its last day.
    const int end = std::min(ROSTER_today + length, int(ROSTER_LASTDATE));
    const int current = PLAYERDB_GetAttribute(ratings, 25);
    if (current != 0) {
        // A worse condition replaces a milder one, and an equally severe one only if it ends
        // later. A slump (severity 2) thus displaces a hot streak (1), but not the other way
        // round.
        const int had = ROSTER_GetInjurySeverity(current), got = ROSTER_GetInjurySeverity(type);
        if (had > got || (had == got && PLAYERDB_GetAttribute(ratings, 24) >= end)) return;
    }
    PLAYERDB_SetAttribute(ratings, 24, end);
    PLAYERDB_SetAttribute(ratings, 25, type);
    ROSTER_ApplyConditionEffects(ratings);
    // A player hurt during a game is announced on the field.
    if (GAME_state[GAME_RUNSTATE] == 0) return;
    // Actors are numbered ten to a side, so actor 13 is side 1, number 3. The match is by address:
    // ratings that are not an actor's own record are not announced.
    for (int i = 0; i < GAME_ACTORS; i++)
        if (ROSTER_ActorRatings(i) == ratings) HUD_QueueInjury(i / 10, i % 10);
}

void ROSTER_HealIfDue(PLAYERDB_PlayerRatings *ratings) {
    if (!ratings) return;
    const int type = PLAYERDB_GetAttribute(ratings, 25);
    // The end date itself already counts as healed.
    if (type == 0 || ROSTER_today < PLAYERDB_GetAttribute(ratings, 24)) return;
    // The type must be cleared before the successor is set: successors are milder, and
    // ROSTER_SetInjury would refuse one while the old type still stood.
    PLAYERDB_SetAttribute(ratings, 25, 0);
    const int next = type < ROSTER_CONDITIONS ? table[size_t(type)].nextType() : 0;
    if (next != 0) ROSTER_SetInjury(ratings, next);
}

void ROSTER_ConditionUpkeep(int side) {
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (mode == 0 || mode == 4 || mode == 6 || side < 0 || side > 1) return;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        PLAYERDB_PlayerRatings *r = &ROSTER_gamePlayers[size_t(side)][size_t(slot)];
        // Healing comes first, so a condition that ends today without a successor no longer
        // touches the ratings.
        ROSTER_HealIfDue(r);
        ROSTER_ApplyConditionEffects(r);
    }
}

int ROSTER_StreakType(int r, int slump) {
    // Splits the 15-bit draw into five nearly equal parts: 13106 falls in the third, giving type 2
    // when hot or 7 in a slump.
    const int k = r < 6553 ? 0 : r < 13106 ? 1 : r < 19660 ? 2 : r < 26213 ? 3 : 4;
    static constexpr int hot[5] = {1, 3, 2, 5, 4}, cold[5] = {6, 8, 7, 10, 9};
    return slump ? cold[k] : hot[k];
}

void ROSTER_RollHotStreak(PLAYERDB_PlayerRatings *ratings) {
    ROSTER_SetInjury(ratings, ROSTER_StreakType(GAME_Rand15(), 0));
}

void ROSTER_RollSlump(PLAYERDB_PlayerRatings *ratings) {
    ROSTER_SetInjury(ratings, ROSTER_StreakType(GAME_Rand15(), 1));
}

void ROSTER_RollStreaks(int side) {
    if (side < 0 || side > 1) return;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        // About 4% of players (1310 of 32768) go on to the second draw, which splits them about
        // evenly between slump and hot streak.
        if (GAME_Rand15() >= 1310) continue;
        PLAYERDB_PlayerRatings *r = &ROSTER_gamePlayers[size_t(side)][size_t(slot)];
        if (GAME_Rand15() < 16383)
            ROSTER_RollSlump(r);
        else
            ROSTER_RollHotStreak(r);
    }
}

int ROSTER_InjuryChance(const PLAYERDB_PlayerRatings *ratings, int times) {
    return ratings ? basechance(ratings, times) : 0;
}

// The last range is tested out of order: 31457..32111 gives 21, anything above gives 17.
int ROSTER_SlideInjuryType(int m) { return m < 29491 ? 13 : m < 31457 ? 11 : m > 32111 ? 17 : 21; }

int ROSTER_RunInjuryType(int m) {
    static constexpr Bound bounds[] = {{8191, 12},  {13106, 16}, {19660, 18},
                                       {22936, 23}, {24575, 37}, {27851, 24},
                                       {31128, 28}, {31456, 13}, {32111, 21}};
    return pick(bounds, m, 20);
}

int ROSTER_CollisionInjuryType(int m) {
    // Bounds above 32767 are reached only through the extra that ROSTER_RollCollisionInjury adds
    // to the draw. With 327 the highest sum is 33094, still type 15; with 1638 it is 34405, type
    // 43; only 1966 can pass the last bound and give 39.
    static constexpr Bound bounds[] = {
        {3276, 12},  {6553, 11},  {7864, 18},  {9174, 16},  {10485, 17}, {12123, 13},
        {14089, 14}, {15400, 21}, {16055, 22}, {17038, 23}, {18021, 25}, {18677, 26},
        {20643, 30}, {21953, 31}, {24575, 32}, {27196, 33}, {28179, 35}, {29817, 36},
        {31456, 37}, {32439, 40}, {33094, 15}, {33750, 42}, {34405, 43}};
    return pick(bounds, m, 39);
}

void ROSTER_RollSlideInjury(int actor) {
    PLAYERDB_PlayerRatings *r = actorratings(actor);
    if (!r || GAME_Rand15() > basechance(r, 1)) return;
    ROSTER_SetInjury(r, ROSTER_SlideInjuryType(GAME_Rand15()));
}

void ROSTER_RollRunInjury(int actor) {
    PLAYERDB_PlayerRatings *r = actorratings(actor);
    if (!r || GAME_Rand15() > basechance(r, 1)) return;
    ROSTER_SetInjury(r, ROSTER_RunInjuryType(GAME_Rand15()));
}

void ROSTER_RollCollisionInjury(int actor, int playKind) {
    PLAYERDB_PlayerRatings *r = actorratings(actor);
    if (!r) return;
    static constexpr int extra[4] = {1966, 983, 327, 1638};
    const int h = playKind >= 0 && playKind <= 3 ? extra[playKind] : 0;
    const int t = basechance(r, GAME_actors[actor].actionWord != 0 ? 2 : 1);
    if (GAME_Rand15() > t + h) return;
    // The extra h counts twice: it raised the chance above, and here it moves the draw towards the
    // end of the table.
    ROSTER_SetInjury(r, ROSTER_CollisionInjuryType(GAME_Rand15() + h));
}

ROSTER_CatchOdds ROSTER_CatchInjuryOdds(int32_t ballSpeed) {
    constexpr int64_t slow = 256318, fast = 2435026;
    if (ballSpeed < slow) return {-1, 0, 0};
    // The fraction of the way from slow to fast in 16.16, capped at 1. The product needs 64 bits.
    const int64_t f = std::min<int64_t>((int64_t(ballSpeed) - slow) * 65536 / (fast - slow), 65536);
    // Squaring keeps the odds low until the ball is fast. Halfway between the limits d is 16384, a
    // quarter, so the chance is 32 + 1630 = 1662, with bounds 24821 and 30039.
    const int64_t d = f * f >> 16;
    return {int(32 + (6553 - 32) * d / 65536), int(29490 + (10813 - 29490) * d / 65536),
            int(32734 + (21953 - 32734) * d / 65536)};
}

void ROSTER_RollCatchInjury(int actor, int32_t ballSpeed, int height) {
    PLAYERDB_PlayerRatings *r = actorratings(actor);
    const ROSTER_CatchOdds odds = ROSTER_CatchInjuryOdds(ballSpeed);
    // A slow ball returns before any draw is taken.
    if (!r || odds.chance < 0 || GAME_Rand15() > odds.chance) return;
    const int kind = height >= 97 ? 0 : height >= 48 ? 1 : 2; // high, middle, low
    const int m = GAME_Rand15();
    int type;
    // Both bounds fall as speed rises, from 29490 and 32734 to 10813 and 21953, so faster balls
    // reach the later branches more often.
    if (m < odds.a) {
        type = kind == 0 ? 14 : kind == 1 ? 12 : 11;
    } else if (m <= odds.b) {
        const int n = GAME_Rand15();
        if (kind == 0)
            type = n < 16384 ? 14 : 15;
        else if (kind == 1)
            type = n < 8191 ? 23 : n < 16383 ? 24 : n < 24575 ? 27 : 28;
        else
            type = n < 16384 ? 25 : 26;
    } else if (kind == 1) {
        const int n = GAME_Rand15();
        type = n < 10813 ? 37 : n >= 21953 ? 41 : 32;
    } else {
        type = kind == 0 ? 15 : 11;
    }
    ROSTER_SetInjury(r, type);
}

void ROSTER_ApplyPitchFatigue(int actor, int pitchType) {
    static constexpr int32_t cost[9] = {117964, 117964, 98304,  117964, 91750,
                                        137625, 147456, 170393, 117964};
    if (pitchType < 0 || pitchType > 8) return;
    PLAYERDB_PitcherRatings *p = ROSTER_ActorPitcher(actor);
    // TUNE_PITCH_FATIGUE acts as a 16.16 factor: 65536 leaves the cost as listed. The product is
    // formed in 64 bits because it would overflow 32.
    if (p)
        ATBAT_SubtractPitcherEnergy(
            p, int32_t(int64_t(cost[pitchType]) * TUNE_PITCH_FATIGUE >> 16));
}

void ROSTER_ClearGameInjuries() {
    for (auto &side : ROSTER_gamePlayers)
        for (PLAYERDB_PlayerRatings &r : side) PLAYERDB_SetAttribute(&r, 25, 0);
}
