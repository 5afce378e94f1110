// The pitcher's ratings, the choice of pitch and zone, the pitch clock, the start of the
// delivery, and the pitch's speed and spot at the release.
#include "atbat.h"
#include "tuning.h"

#include "batter.h"
#include "condition.h"
#include "control.h"
#include "controller.h"
#include "fe.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "playstate.h"
#include "runner.h"
#include "strategy.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Fractions in this code are 16.16 fixed point and ONE is 1.0, so 0x8000 is a half. Ratings,
// energy and mph stay whole numbers until they are multiplied by such a fraction.
constexpr int32_t ONE = 0x10000;

// The pitcher record's fields by pitch type: the rating and the speed-range fields A
// (speed at fraction 0) and B (at fraction 1), as packed attribute ids. The one place
// where the pitch types meet the record's words.
struct TypeFields {
    int rating, a, b;
};
constexpr TypeFields typefields[ATBAT_RATEDTYPES] = {
    {54, 80, 79}, // 0 fastball
    {62, 96, 95}, // 1
    {56, 86, 85}, // 2 change-up
    {58, 88, 87}, // 3 sinker
    {61, 94, 93}, // 4 knuckleball
    {57, 84, 83}, // 5 slider
    {55, 82, 81}, // 6 curve
    {60, 90, 89}, // 7 screwball
    {59, 92, 91}, // 8 splitfinger
};
constexpr int ENERGY = 46, STAMINA = 53, ARMWARMTH = 50, INJURYTYPE = 25;

// The order of the computer's weighted draw.
constexpr int choiceorder[ATBAT_RATEDTYPES] = {0, 1, 2, 3, 5, 6, 7, 4, 8};

// Ball zones a strong computer picks from, by the batter's side.
constexpr int ballzones[2][5] = {{9, 10, 11, 12, 13}, {9, 13, 14, 15, 16}};

// Delivery sequences by motion number.
constexpr int windupsetup[13] = {196, 198, 201, 198, 190, 196, 193, 170, 173, 181, 170, 182, 176};
// The five stretch entries equal entries 8 to 12 of the windup table, as they also do for delivery
// and fidget. Stretch motion i is therefore windup motion 8 + i, and an edit to one table needs
// the same edit in the other.
constexpr int stretchsetup[5] = {173, 181, 170, 182, 176};
constexpr int windupdelivery[13] = {195, 199, 202, 199, 189, 195, 192,
                                    169, 172, 178, 169, 180, 175};
constexpr int stretchdelivery[5] = {172, 178, 169, 180, 175};
constexpr int windupfidget[13] = {194, 197, 200, 197, 188, 194, 191, 168, 171, 177, 168, 179, 174};
constexpr int stretchfidget[5] = {171, 177, 168, 179, 174};

constexpr int PITCHERFACING = 640;

// Reads with a type outside the rated range fall back to the fastball's fields, so the table is
// never indexed out of bounds.
int typeindex(int type) { return type >= 0 && type < ATBAT_RATEDTYPES ? type : 0; }

// A roster slot's pitcher record through the side's pitcher map; null for a slot without.
const PLAYERDB_PitcherRatings *recordof(int side, int slot) {
    return ROSTER_SlotPitcher(side, slot);
}

// An out-of-range side or slot counts as not empty, because the bounds are tested before the
// roster is read.
bool emptyslot(int side, int slot) {
    return side >= 0 && side <= 1 && slot >= 0 && slot < GAME_ROSTERSLOTS &&
           GAME_block.rosterIds[side][slot] == ATBAT_EMPTYSLOT;
}

int pitcherside(const GAME_Actor *p) { return p ? int((p->teamBits & GAME_TB_SIDE) >> 5) : 0; }
int pitcherslot(const GAME_Actor *p) { return p ? int(p->teamBits & GAME_TB_SLOT) : 0; }

// Tests a condition code on the pitcher's own controller record, so its result follows whoever is
// pitching now.
int test(int code) { return CONTROL_Test(CONTROL_ActorRecord(ATBAT_Pitcher()), 4, code); }

int computerskill() { return int((CONTROL_GradeWord() >> 12) & 3); }

void startsequence(const int *table, int count, int motion) {
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return;
    ANIM_StartSequence(&p->anim, table[std::clamp(motion, 0, count - 1)], PITCHERFACING, 0);
}

// ATBAT_WindupMotion can set GAME_FROMTHESET during the setup, so the choice made here may depend
// on a motion looked up earlier.
void startdelivery() {
    if (GAME_state[GAME_FROMTHESET])
        ATBAT_StartStretchDelivery();
    else
        ATBAT_StartWindupDelivery();
}

// The pitch leaves: fatigue and the per-pitch bullpen step.
int startpitch() {
    GAME_state[GAME_CAMERASIDE] = 0;
    // The fatigue depends on the pitch kind, so GAME_PITCHKIND must hold its final value before
    // this runs. The returned 1 is what ATBAT_PitcherDecision passes on to say that a pitch has
    // started.
    ROSTER_ApplyPitchFatigue(GAME_block.pitcher, GAME_state[GAME_PITCHKIND]);
    return 1;
}

// With a base on the pad this only sets the pickoff phase and returns 0. With none it becomes a
// pitchout: it costs 0x1CCCC, or 1.8 energy, and starts the pitch. The pitcher is used without a
// null test, so callers must have checked him.
int pickoff() {
    GAME_Actor *p = ATBAT_Pitcher();
    p->swingFlags = ATBAT_PHASE_PICKOFF;
    const int base = CONTROL_PadBase(CONTROL_ActorRecord(p));
    GAME_state[204] = uint8_t(base);
    GAME_state[GAME_PITCHKIND] = ATBAT_PITCHOUT;
    if (base != 0) return 0;
    ATBAT_SubtractPitcherEnergy(ATBAT_PitcherRecord(), 0x1CCCC);
    return startpitch();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Ratings.

int ATBAT_RatingField(const PLAYERDB_PitcherRatings *record, int type) {
    if (!record) return 0;
    return PLAYERDB_GetPitcherAttribute(record, typefields[typeindex(type)].rating);
}

// Without a record or a chosen pitch both ends are 75, so the fraction has no effect on the speed.
void ATBAT_SpeedFields(const PLAYERDB_PitcherRatings *record, int type, int *a, int *b) {
    if (type == ATBAT_NOPITCH || !record) {
        *a = *b = 75;
        return;
    }
    const TypeFields &f = typefields[typeindex(type)];
    *a = PLAYERDB_GetPitcherAttribute(record, f.a);
    *b = PLAYERDB_GetPitcherAttribute(record, f.b);
}

// Unlike the reads, a write with an unrated type is dropped. Falling back to index 0 here would
// overwrite the fastball's fields.
void ATBAT_SetTypeFields(PLAYERDB_PitcherRatings *record, int type, int rating, int a, int b) {
    if (!record || type < 0 || type >= ATBAT_RATEDTYPES) return;
    const TypeFields &f = typefields[type];
    PLAYERDB_SetPitcherAttribute(record, f.rating, rating);
    PLAYERDB_SetPitcherAttribute(record, f.a, a);
    PLAYERDB_SetPitcherAttribute(record, f.b, b);
}

int ATBAT_PitchRatingRaw(int side, int slot, int type) {
    if ((type >= 10 && type <= 12) || emptyslot(side, slot)) return 99;
    return ATBAT_RatingField(recordof(side, slot), type);
}

// Scales the 0 to 99 rating to 0 to 255: 50 becomes 50 * 255 / 99 = 128. A rating of 1 still gives
// 2, so a nonzero result means that the pitch is rated.
int ATBAT_PitchRating(int side, int slot, int type) {
    if ((type >= 10 && type <= 12) || emptyslot(side, slot)) return 255;
    return ATBAT_RatingField(recordof(side, slot), type) * 255 / 99;
}

GAME_Actor *ATBAT_Pitcher() { return GAME_ActorAt(GAME_block.pitcher); }

// The const is cast away because ATBAT_SubtractPitcherEnergy writes the energy back through this
// pointer.
PLAYERDB_PitcherRatings *ATBAT_PitcherRecord() {
    const GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return nullptr;
    return const_cast<PLAYERDB_PitcherRatings *>(recordof(pitcherside(p), pitcherslot(p)));
}

int ATBAT_PitcherIsHuman() {
    const GAME_Actor *p = ATBAT_Pitcher();
    return p && p->controller != GAME_NONE;
}

// Fills the list in ascending type order and returns its length. Once ATBAT_LISTLENGTH entries are
// in, higher-numbered types are left out, and ATBAT_PitcherHasPitch then refuses them too.
int ATBAT_ListPitchTypes(int list[ATBAT_LISTLENGTH]) {
    const GAME_Actor *p = ATBAT_Pitcher();
    const int side = pitcherside(p), slot = pitcherslot(p);
    int n = 0;
    for (int type = 0; type < ATBAT_RATEDTYPES && n < ATBAT_LISTLENGTH; type++)
        if (ATBAT_PitchRating(side, slot, type) != 0) list[n++] = type;
    // A player with no pitch at all (a fielder on the mound) still throws the fastball.
    if (n == 0) list[n++] = ATBAT_FASTBALL;
    return n;
}

int ATBAT_PitcherHasPitch(int type) {
    int list[ATBAT_LISTLENGTH];
    const int n = ATBAT_ListPitchTypes(list);
    return std::find(list, list + n, type) != list + n;
}

// The record holds only whole energy points, so the remainder is carried in ATBAT_energyFraction.
// Energy 50 with no fraction, less 0x1CCCC, leaves 48 in the record and 0x3334 (about 0.2) in the
// fraction. The fraction is one shared value and is not kept per pitcher.
void ATBAT_SubtractPitcherEnergy(PLAYERDB_PitcherRatings *record, int32_t amount) {
    if (!record) return;
    int64_t value =
        int64_t(PLAYERDB_GetPitcherAttribute(record, ENERGY)) * ONE + ATBAT_energyFraction;
    // An amount equal to what is left takes the other branch, which clears the whole part and the
    // fraction together, so energy never goes below zero.
    if (amount < value) {
        value -= amount;
        PLAYERDB_SetPitcherAttribute(record, ENERGY, int(value >> 16));
        ATBAT_energyFraction = int32_t(value & 0xFFFF);
    } else {
        PLAYERDB_SetPitcherAttribute(record, ENERGY, 0);
        ATBAT_energyFraction = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Delivery motions.

int ATBAT_WindupMotion() {
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    if (!r) return 0;
    constexpr int flags[13] = {69, 70, 71, 72, 73, 74, 75, 64, 65, 66, 67, 68, 76};
    constexpr int motions[13] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 7};
    int motion = 0;
    for (int i = 0; i < 13; i++)
        if (PLAYERDB_GetPitcherAttribute(r, flags[i])) {
            motion = motions[i];
            break;
        }
    // A side effect of the lookup: motions 7 and up switch the pitcher to the set position, which
    // startdelivery reads later.
    if (motion >= 7) GAME_state[GAME_FROMTHESET] = 1;
    return motion;
}

int ATBAT_StretchMotion() {
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    if (!r) return 0;
    for (int i = 0; i < 5; i++)
        if (PLAYERDB_GetPitcherAttribute(r, 64 + i)) return i;
    return 0;
}

void ATBAT_StartStretchSetup() {
    startsequence(stretchsetup, 5, ATBAT_StretchMotion());
    // ATBAT_SelectPitch waits for this phase together with the end of the sequence before it moves
    // on to the choosing phase.
    if (GAME_Actor *p = ATBAT_Pitcher()) p->swingFlags = ATBAT_PHASE_SETUP;
}
void ATBAT_StartWindupSetup() {
    startsequence(windupsetup, 13, ATBAT_WindupMotion());
    if (GAME_Actor *p = ATBAT_Pitcher()) p->swingFlags = ATBAT_PHASE_SETUP;
}
void ATBAT_StartStretchDelivery() { startsequence(stretchdelivery, 5, ATBAT_StretchMotion()); }
void ATBAT_StartWindupDelivery() { startsequence(windupdelivery, 13, ATBAT_WindupMotion()); }
void ATBAT_WindupFidget() { startsequence(windupfidget, 13, ATBAT_WindupMotion()); }
void ATBAT_StretchFidget() { startsequence(stretchfidget, 5, ATBAT_StretchMotion()); }

// ---------------------------------------------------------------------------------------
// The clock and the choice.

void ATBAT_SetPitchTiming(int mode) {
    const int32_t clock = GAME_tickClock.load();
    const bool human = ATBAT_PitcherIsHuman();
    if (mode == 1) ATBAT_clockLong = clock + (human ? 120 : 360);
    if (mode == 0 || mode == 1) {
        const bool runners = RUNNER_AnyOnBase();
        ATBAT_clockShort = clock + (human ? (runners ? 30 : 20) : (runners ? 180 : 80));
    }
}

// Either deadline is enough, and the clock must have gone past it: a clock equal to the deadline
// has not expired.
int ATBAT_PitchClockExpired() {
    const int32_t clock = GAME_tickClock.load();
    return clock > ATBAT_clockShort || clock > ATBAT_clockLong;
}

// A pitch already picked survives the reset when the manager mode is on and the side has a
// controller. The tick counts are cleared in every case. A speed fraction of -1 tells
// ATBAT_SetPitchSpeedAndSpot to work it out from those counts.
void ATBAT_ResetPitchChoice() {
    if (!(EMANAGER_IsOn() && CONTROLLER_ActorSideHasController(ATBAT_Pitcher()))) {
        ATBAT_speedFraction = -1;
        GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
    }
    ATBAT_heldTicks = 0;
    ATBAT_totalTicks = 0;
}

int32_t ATBAT_steerCountCalls = 0;

// Total ticks count on each call, held ticks only while a human holds one of the two buttons.
// Their ratio becomes the speed fraction, so both must be counted here together.
void ATBAT_CountSteerTicks() {
    ATBAT_steerCountCalls++;
    ATBAT_totalTicks++;
    if (ATBAT_PitcherIsHuman() && (test(ATBAT_COND_STRIKE) || test(ATBAT_COND_DELIVER)))
        ATBAT_heldTicks++;
}

void ATBAT_ComputerPitchChoice() {
    const GAME_Actor *p = ATBAT_Pitcher();
    const int side = pitcherside(p), slot = pitcherslot(p);

    // The type, weighted by the ratings. A pitcher who rates nothing throws the fastball.
    int weights[ATBAT_RATEDTYPES], sum = 0;
    for (int i = 0; i < ATBAT_RATEDTYPES; i++)
        sum += weights[i] = ATBAT_PitchRating(side, slot, choiceorder[i]);
    const int draw = GAME_Rand15();
    int type = ATBAT_FASTBALL;
    if (sum > 0) {
        // Walks the weights until the draw is used up. Ratings of 99 for type 0 and 50 for type 2,
        // all others 0, give weights 255 and 128 and a sum of 383. A remainder of 300 falls to 45
        // after type 0 and below zero at type 2, the change-up.
        int r = draw % sum;
        for (int i = 0; i < ATBAT_RATEDTYPES; i++) {
            r -= weights[i];
            if (r < 0) {
                type = weights[i] ? choiceorder[i] : ATBAT_FASTBALL;
                break;
            }
        }
    }

    // A reference, so clearing it ends the call. A pitchout call lasts one pitch while a walk call
    // stays for the next. The manager's call leaves GAME_PITCHKIND alone because ATBAT_SelectPitch
    // has already stored the type there.
    uint8_t &call = STRATEGY_state.defense();
    if (call == ATBAT_CALL_PITCHOUT || call == ATBAT_CALL_WALK) {
        GAME_state[GAME_PITCHKIND] = ATBAT_PITCHOUT;
        if (call == ATBAT_CALL_PITCHOUT) call = 0;
    } else if (call == ATBAT_CALL_MANAGER) {
        call = 0;
    } else {
        GAME_state[GAME_PITCHKIND] = uint8_t(type);
    }

    const bool derby = GAME_state[GAME_DERBY] != 0;
    // In the derby the pitcher goes straight to the set phase, so ATBAT_PitcherDecision can
    // release the ball without starting a delivery sequence.
    if (derby)
        if (GAME_Actor *pp = ATBAT_Pitcher()) pp->swingFlags = ATBAT_PHASE_SET;

    int zone;
    // Zones 0 to 8 are strikes and 9 to 16 are balls. Three balls with fewer than two strikes, or
    // the derby, go to the branches below, where only a computer of skill 2 or more may still pick
    // a ball.
    if ((GAME_state[GAME_BALLS] <= 2 || GAME_state[GAME_STRIKES] >= 2) && !derby) {
        zone = GAME_Rand15() % 9;
        // Some pitches before three balls are thrown off the plate, to be chased; more of them
        // with two strikes. At three and two every pitch comes to the zone.
        const int balls = GAME_state[GAME_BALLS], strikes = GAME_state[GAME_STRIKES];
        const int share = balls >= 3    ? 0
                          : strikes >= 2 ? TUNE_WASTE_TWOSTRIKES
                                         : TUNE_WASTE_SHARE;
        if (GAME_Rand15() < share)
            zone = ballzones[GAME_state[254] ? 1 : 0][GAME_Rand15() % 5];
    } else if (computerskill() >= 2) {
        zone = GAME_Rand15() % ATBAT_ZONES;
        if (zone >= 9) zone = ballzones[GAME_state[254] ? 1 : 0][GAME_Rand15() % 5];
    } else {
        zone = GAME_Rand15() % 9;
    }
    // This comes last because it overrides whatever zone was drawn above with one of the eight
    // ball zones. The type was still drawn by rating, as this call passes through the last branch
    // of the type choice.
    if (call == ATBAT_CALL_AROUND) {
        zone = 9 + GAME_Rand15() % 8;
        call = 0;
    }
    ATBAT_pitchZone = uint8_t(zone);
    ATBAT_speedFraction = GAME_Rand15() * 2;
}

// Returns 1 only when a pitch was already chosen on entry. The call that makes the choice still
// returns 0, so the delivery begins on a later call at the earliest.
int ATBAT_SelectPitch() {
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return 0;
    if ((p->anim.flags & ANIM_ENDED) && p->swingFlags == ATBAT_PHASE_SETUP)
        p->swingFlags = ATBAT_PHASE_CHOOSE;
    if (GAME_state[GAME_PITCHKIND] != ATBAT_NOPITCH) return 1;

    if (!ATBAT_PitcherIsHuman()) {
        uint8_t &call = STRATEGY_state.defense();
        if (call != ATBAT_CALL_MANAGER) {
            ATBAT_ComputerPitchChoice();
            return 0;
        }
        // The human manager picks the type on a computer-driven controller of the side.
        const int side = pitcherside(p);
        bool found = false;
        // The first matching controller that presses select decides, and the search ends there
        // even if the pitcher lacks that pitch. The call then stays open for another try.
        for (int s = 0; s < GAME_CONTROLLERS; s++) {
            if (GAME_state[GAME_CONTROLLERSIDES + s] != side ||
                CONTROLLER_GetMode(&CONTROLLER_slots[s]) != 3)
                continue;
            found = true;
            if (!CONTROL_Test(&CONTROLLER_slots[s], 4, ATBAT_COND_SELECT)) continue;
            const int type = CONTROL_PitchFromButtons(&CONTROLLER_slots[s]);
            if (ATBAT_PitcherHasPitch(type)) {
                // The type must be stored before ATBAT_ComputerPitchChoice runs, since under the
                // manager's call that function adds only the zone and the speed.
                GAME_state[GAME_PITCHKIND] = uint8_t(type);
                ATBAT_ComputerPitchChoice();
                call = 0;
            }
            break;
        }
        // With no such controller nobody could answer, so the call is dropped and the next pass
        // lets the computer choose.
        if (!found) call = 0;
        return 0;
    }

    if (test(ATBAT_COND_SELECT)) {
        const int type = CONTROL_PitchFromActor(p);
        // A pitch he does not have leaves GAME_PITCHKIND at ATBAT_NOPITCH, so the human is simply
        // asked again on the next call.
        if (ATBAT_PitcherHasPitch(type)) GAME_state[GAME_PITCHKIND] = uint8_t(type);
    }
    return 0;
}

// The compass gives 0 to 7 for a direction and 8 for the centre. Direction 2 means zone 2 with the
// strike button held and zone 11 without it.
int ATBAT_HumanPitchZone() {
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p || !ATBAT_PitcherIsHuman()) return 1;
    const bool held = test(ATBAT_COND_STRIKE);
    const int d = CONTROL_PadCompass(p);
    // Centre without the button would give 17, which is no ball zone, so the pitch is taken back
    // and the pitcher reset. The 0 tells the caller that nothing was thrown.
    if (!held && d == 8) {
        GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
        ATBAT_ResetPitcher(p);
        return 0;
    }
    ATBAT_pitchZone = uint8_t(held ? d : d + 9);
    return 1;
}

// Called repeatedly; each call moves the pitcher on as far as his phase allows, and it returns 1
// only when the pitch starts. The order is choose, delivery, set, committed, and the last step
// also waits for the fielders to settle.
int ATBAT_PitcherDecision() {
    HUD_ShowPlayerBoxes();
    GAME_Actor *p = ATBAT_Pitcher();
    if (!p) return 0;
    const bool menusclosed = GAME_state[GAME_MENUSTEP1] == 8 && GAME_state[GAME_MENUSTEP1 + 1] == 8;

    if (!ATBAT_PitcherIsHuman()) {
        int started = 0;
        if (menusclosed) {
            if (!HUD_IsShown(HUD_PITCHSELECT)) HUD_Show(HUD_PITCHSELECT);
            // The order of the tests matters: ATBAT_SelectPitch changes state, so it must not run
            // before the clock expires, and it is also what moves the phase to choosing.
            if (ATBAT_PitchClockExpired() && ATBAT_SelectPitch() &&
                (p->swingFlags & ATBAT_PHASE_CHOOSE)) {
                p->swingFlags = ATBAT_PHASE_DELIVERY;
                startdelivery();
            }
            if ((p->swingFlags & ATBAT_PHASE_SET) && FIELDER_AllSettled()) {
                p->swingFlags = ATBAT_PHASE_COMMITTED;
                started = startpitch();
            }
        }
        GAME_state[222] = 0;
        return started;
    }

    if (!ATBAT_PitchClockExpired()) return 0;
    if (!HUD_IsShown(HUD_PITCHSELECT)) HUD_Show(HUD_PITCHSELECT);
    if (!ATBAT_SelectPitch()) return test(ATBAT_COND_PICKOFF) ? pickoff() : 0;

    HUD_Hide(HUD_PITCHSELECT);
    HUD_HidePlayerBoxes();
    if (p->swingFlags & ATBAT_PHASE_CHOOSE) {
        p->swingFlags = ATBAT_PHASE_DELIVERY;
        startdelivery();
    }
    if (!(p->swingFlags & ATBAT_PHASE_SET) || !FIELDER_AllSettled()) return 0;
    if (test(ATBAT_COND_DELIVER) || test(ATBAT_COND_STRIKE)) {
        // Written before the zone is read, so if ATBAT_HumanPitchZone cancels the pitch, its reset
        // runs after this and not before.
        p->swingFlags = ATBAT_PHASE_COMMITTED;
        if (GAME_state[GAME_PITCHKIND] == ATBAT_PITCHOUT) {
            GAME_state[204] = 0;
            // Zones 15 and 11 are directions 6 and 2, straight sideways at ball distance: 24 units
            // to one side or the other with no height.
            ATBAT_pitchZone = GAME_state[254] ? 15 : 11;
            ATBAT_SubtractPitcherEnergy(ATBAT_PitcherRecord(), 0x1CCCC);
            return startpitch();
        }
        return ATBAT_HumanPitchZone() ? startpitch() : 0;
    }
    if (test(ATBAT_COND_PICKOFF)) return pickoff();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Speed and spot.

int32_t ATBAT_PitcherEffectiveness() {
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    if (!r) return ONE;
    const int energy = PLAYERDB_GetPitcherAttribute(r, ENERGY);
    const int full = PLAYERDB_GetPitcherAttribute(r, STAMINA) * 255 / 99;
    // With no stamina on record a pitcher with any energy counts as fresh.
    int32_t e = full > 0 ? int32_t(std::min<int64_t>(int64_t(energy) * ONE / full, ONE))
                         : (energy ? ONE : 0);
    // The 1966 is 0.03, so x turns slightly negative for a fresh pitcher. The absolute value taken
    // below keeps the result from rising above ONE.
    const int32_t x = ONE - (e + 1966);
    const int32_t y = ATBAT_Mul(ATBAT_Mul(x, x), x);
    int32_t result = ONE - std::abs(y);

    const GAME_Actor *p = ATBAT_Pitcher();
    const int side = pitcherside(p), slot = pitcherslot(p);
    const int injury =
        PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], INJURYTYPE);
    if (injury >= 11) {
        // Starts at 0.8 for injury 11 and loses about 0.15 for each step of severity above it, so
        // two steps give 0.5. The final clamp catches a factor that would go negative.
        const int32_t factor =
            0xCCCC - 0x2666 * (ROSTER_GetInjurySeverity(injury) - ROSTER_GetInjurySeverity(11));
        result = ATBAT_Mul(result, factor);
    }
    return std::clamp(result, 0, ONE);
}

void ATBAT_PitchSpeedRange(int *outa, int *outb) {
    int a, b;
    ATBAT_SpeedFields(ATBAT_PitcherRecord(), GAME_state[GAME_PITCHKIND], &a, &b);
    if (a == 0 && b == 0) a = b = 110;

    const GAME_Actor *p = ATBAT_Pitcher();
    if (computerskill() >= 2 || CONTROLLER_ActorTeamIsHuman(p)) {
        const int m = GAME_momentum;
        const int batting = GAME_state[GAME_BATTINGSIDE];
        // Raising the slow end to the fast one collapses the range, so the pitch gets field B's
        // speed whatever the fraction is.
        if ((batting == 0 && m < -20) || (batting != 0 && m > 20)) a = b;
    }

    const int32_t eff = ATBAT_PitcherEffectiveness();
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    const int warmth = r ? PLAYERDB_GetPitcherAttribute(r, ARMWARMTH) : ATBAT_FULLWARM;
    for (int *v : {&a, &b}) {
        // Tiredness can cost at most 12 percent: that share is taken off and given back in
        // proportion to effectiveness.
        const int32_t tired = ATBAT_Mul(*v, 7864);
        *v = *v - tired + ATBAT_Mul(tired, eff);
        // A cold arm throws at 0.9 of its speed, rising evenly by a tenth as warmth goes from 0 to
        // 7. Warmth 3 gives about 0.94.
        if (warmth < ATBAT_FULLWARM) *v = ATBAT_Mul(*v, warmth * 0x199A / 7 + 0xE666);
        *v = ATBAT_Mul(*v, 0x11999);
    }
    *outa = a;
    *outb = b;
}

// A running average that keeps nine tenths of the old value and adds a tenth of the new speed. An
// average of 80 and a pitch at 90 give 81 before rounding.
void ATBAT_UpdateExpectedSpeed(int mph, int side) {
    int32_t &e = ATBAT_expectedSpeed[side & 1];
    e = ATBAT_Mul(e, 0xE666) + ATBAT_Mul(mph, 0x199A);
}

int32_t ATBAT_ExpectedSpeed(int side) { return ATBAT_expectedSpeed[side & 1]; }

void ATBAT_SetPitchSpeedAndSpot() {
    // The spot: the zone's compass direction, 11 units out on the zone's edge, 24 for a ball.
    constexpr int32_t D = 46340;
    // Direction 0 points up and the numbers turn towards positive lateral. Zone 1 gives 11 * 0.707
    // = 7.8 sideways, and 11.7 upwards after the vertical stretch of 1.5. Zone 8 and numbers past
    // the last zone stay at the centre.
    constexpr int32_t ux[8] = {0, D, ONE, D, 0, -D, -ONE, -D};
    constexpr int32_t uy[8] = {ONE, D, 0, -D, -ONE, -D, 0, D};
    int32_t lateral = 0, vertical = 0;
    const int zone = ATBAT_pitchZone;
    if (zone != 8 && zone < ATBAT_ZONES) {
        const int dir = zone < 8 ? zone : zone - 9;
        const int reach = zone < 8 ? 11 : 24;
        lateral = ux[dir] * reach;
        vertical = ATBAT_Mul(uy[dir] * reach, 0x18000);
    }

    int32_t f = ATBAT_speedFraction;
    if (f == -1) {
        // A button held on every counted tick and still down is an overthrow, marked by a fraction
        // of 1.2. Otherwise 30 held ticks of 40 give 0.75, and no ticks at all give 0 instead of a
        // division by zero.
        if ((test(ATBAT_COND_STRIKE) || test(ATBAT_COND_DELIVER)) &&
            ATBAT_heldTicks == ATBAT_totalTicks)
            f = 0x13333;
        else
            f = ATBAT_totalTicks ? int32_t(int64_t(ATBAT_heldTicks) * ONE / ATBAT_totalTicks) : 0;
    }

    int a, b;
    ATBAT_PitchSpeedRange(&a, &b);
    // The fraction is capped at 1 here, so an overthrow gains no speed over a full one. Its cost
    // comes below, in the scatter.
    const int mph = a + ATBAT_Mul(b - a, std::min(f, ONE));
    ATBAT_pitchMph = mph;
    // Converts mph to the game's speed step: 94 gives 64 * 25 / 64 = 25. The lower limit keeps the
    // speed positive at 30 mph and below.
    ATBAT_pitchSpeed = std::max(1, ((mph - 30) * 25) >> 6);
    ATBAT_UpdateExpectedSpeed(mph, GAME_state[GAME_BATTINGSIDE] == 0 ? 1 : 0);

    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    const GAME_Actor *p = ATBAT_Pitcher();
    const int rating =
        ATBAT_PitchRating(pitcherside(p), pitcherslot(p), GAME_state[GAME_PITCHKIND]);
    const int32_t rf = rating * ONE / 255;
    // Squaring makes middling ratings count for much less: 128 of 255 gives about 0.25 of full
    // control. A cold arm reduces that further, down to nothing at warmth 0.
    int32_t q = ATBAT_Mul(rf, rf);
    const int warmth = r ? PLAYERDB_GetPitcherAttribute(r, ARMWARMTH) : ATBAT_FULLWARM;
    if (warmth < ATBAT_FULLWARM) q = q * warmth / 7;

    const int32_t r0 = BATTER_Lerp16(q, 24, 3);
    int32_t radius =
        r0 + ATBAT_Mul(ATBAT_Mul(ONE - ATBAT_PitcherEffectiveness(), r0 + 24), TUNE_TIRED_SCATTER);
    // An overthrow doubles the scatter and adds 56, so a radius of 3 becomes 62 and one of 24
    // becomes 104.
    if (f > ONE) radius = 2 * radius + 56;
    // The radius is the divisor of the next draw and must not be zero.
    radius = std::max(radius, 1);

    const int32_t d = GAME_Rand15() % radius;
    const int32_t angle = GAME_Rand15() & 1023;
    int32_t sine, cosine;
    fixsincos(angle, &sine, &cosine);
    // Both terms are 16.16, and adding 0x8000 before the shift rounds to the nearest unit. The sum
    // is formed in 64 bits so that distance times cosine cannot overflow.
    ATBAT_aimOffset[0] = int16_t((int64_t(lateral) + int64_t(d) * cosine + 0x8000) >> 16);
    ATBAT_aimOffset[1] = int16_t((int64_t(vertical) + int64_t(d) * sine + 0x8000) >> 16);
}
