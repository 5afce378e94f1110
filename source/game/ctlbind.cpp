// Human control of players: the two-way binding between a controller slot and the actor
// it drives, and the hand-over of runners, batters and fielders to free controllers.
#include "controller.h"

#include "atbat.h"
#include "control.h"
#include "gameblock.h"

#include <cstdint>

namespace {

// This is the reach of a fielder switch on the ground plane, in position units. switchfielder
// squares it as its starting best, so a fielder exactly this far away or farther is not picked by
// distance.
enum : int32_t { NEARLIMIT = 15984 };

int sideof(const GAME_Actor *a) { return a->teamBits & GAME_TB_SIDE ? 1 : 0; }
int battingside() { return GAME_state[GAME_BATTINGSIDE] ? 1 : 0; }
int fieldingside() { return 1 - battingside(); }
bool onfield(const GAME_Actor *a) { return (a->teamBits & GAME_TB_ONFIELD) != 0; }
bool ispitcher(const GAME_Actor *a) { return a && GAME_ActorIndex(a) == GAME_block.pitcher; }

// A null actor fails here, so the candidate lookups may return null for an empty place and need no
// check in between.
bool eligible(const GAME_Actor *a) {
    return a && onfield(a) && a->controller == GAME_NONE && a->targetBase != 5;
}

// The runners' slots and the on-deck batter.
GAME_Actor *runnercandidate(int i) {
    return GAME_ActorAt(i < 4 ? GAME_block.runners[i] : GAME_block.runnerOnDeck);
}

// The ball holder, then the fielders by role: pitcher, the infield, catcher, outfield.
GAME_Actor *fieldercandidate(int i) {
    // The ball holder comes up again under his own role. That does no harm, since the search stops
    // at the first candidate it accepts.
    if (i == 0) return GAME_ActorAt(GAME_block.ballHolder);
    // The entries are fieldingSlot numbers, taken at i - 1: i = 1 looks for slot 1, the pitcher,
    // and i = 6 for slot 0, the catcher.
    static constexpr uint8_t order[9] = {1, 2, 3, 4, 5, 0, 6, 7, 8};
    const int32_t team = GAME_block.fieldingTeam;
    // fieldingTeam is the index of the side's first actor and is added to the loop counter below,
    // so a value other than 0 or 10 would reach the wrong actors.
    if (team != 0 && team != 10) return nullptr;
    for (int a = 0; a < 10; a++)
        if (GAME_actors[team + a].fieldingSlot == order[i - 1]) return &GAME_actors[team + a];
    return nullptr;
}

// The round robin from a side's cursor over that side's controllers.
void roundrobin(GAME_Actor *actor, int side) {
    const uint8_t cursor = CONTROLLER_sideCursor[side];
    // This test has to come before the modulo below, which would turn 255 into controller 7.
    if (cursor == CONTROLLER_NOCURSOR) return;
    for (int i = 0; i < GAME_CONTROLLERS; i++) {
        // A cursor of 6 tries 6, 7, 0, 1 and so on to 5, passing over controllers of the other
        // side or of none.
        const int c = (cursor + i) % GAME_CONTROLLERS;
        if (CONTROLLER_Side(c) != side) continue;
        if (CONTROLLER_TryBind(actor, CONTROLLER_Record(c))) {
            // The cursor moves just past the controller that accepted. When none accepts it stays,
            // and the next player starts from the same place.
            CONTROLLER_sideCursor[side] = uint8_t((c + 1) % GAME_CONTROLLERS);
            return;
        }
    }
}

// A free controller takes a player: a runner on the batting side, a fielder otherwise.
void takeplayer(int c) {
    CONTROLLER_Slot *record = CONTROLLER_Record(c);
    if (CONTROLLER_Side(c) == battingside()) {
        for (int i = 0; i < 5; i++)
            if (GAME_Actor *a = runnercandidate(i); eligible(a)) {
                CONTROLLER_BindActor(a, record);
                return;
            }
    } else if (GAME_Actor *f = CONTROLLER_FindFielderFor(c)) {
        // TryBind repeats the tests the search has already passed, so here it binds.
        CONTROLLER_TryBind(f, record);
    }
}

// The squared ground distance, without the height in element 1. The terms are widened before the
// subtraction because the squares would overflow 32 bits. Callers compare it with other squares,
// so no root is needed.
int64_t planar(const int32_t *a, const int32_t *b) {
    const int64_t dx = int64_t(a[0]) - b[0], dz = int64_t(a[2]) - b[2];
    return dx * dx + dz * dz;
}

// Moves the controller from its current fielder to the free one nearest the play, and does nothing
// unless that one is strictly nearer.
void switchfielder(CONTROLLER_Slot *record, GAME_Actor *current) {
    const int32_t *point;
    if (BALL_state.inFlight) {
        // A ball higher than 96 is judged by its target point, a lower one by where it is now.
        point = BALL_state.position[1] > 96 ? BALL_state.targetPoint : BALL_state.position;
    } else {
        const GAME_Actor *holder = GAME_ActorAt(GAME_block.ballHolder);
        if (!holder) return;
        point = holder->position;
    }
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return;
    GAME_Actor *candidate = nullptr;
    int64_t best = int64_t(NEARLIMIT) * NEARLIMIT;
    for (int i = 0; i < 9; i++) {
        GAME_Actor &a = GAME_actors[team + i];
        // This also leaves out the current fielder, who is bound to this controller.
        if (a.controller != GAME_NONE) continue;
        const int64_t d = planar(a.position, point);
        if (d < best) {
            best = d;
            candidate = &a;
        }
    }
    // With no free fielder in reach the catcher is proposed. If another controller has him,
    // TryBind refuses and the current binding stays.
    if (!candidate) candidate = GAME_ActorAt(GAME_block.catcher);
    if (!candidate || candidate == current) return;
    if (planar(current->position, point) <= planar(candidate->position, point)) return;
    const bool pitcher = ispitcher(candidate) || ispitcher(current);
    // BindActor, reached through TryBind, lets the current fielder go, so he needs no release
    // first. The pitch timing is set only when the switch succeeded and the pitcher was on either
    // end of it.
    if (CONTROLLER_TryBind(candidate, record) && pitcher) ATBAT_SetPitchTiming(1);
}

} // namespace

// Binds without asking whether the controller may have this player; TryBind is the entry that
// checks.
void CONTROLLER_BindActor(GAME_Actor *actor, CONTROLLER_Slot *record) {
    if (!actor || !record) return;
    const int n = CONTROLLER_Index(record);
    const int32_t index = GAME_ActorIndex(actor);
    if (actor->controller == n && record->actor == index) return;
    if (GAME_Actor *previous = GAME_ActorAt(record->actor)) previous->controller = GAME_NONE;
    // The actor's former controller (if another) lets him go, so that both sides of every
    // binding always agree.
    if (CONTROLLER_Slot *former = CONTROLLER_Record(actor->controller); former && former != record)
        former->actor = GAME_NONE;
    actor->controller = n;
    record->actor = index;
}

// Unbinds from the actor's end. His slot is cleared only if it still names him, so a slot that
// already drives someone else keeps its player. The actor's own field goes last, because it is
// what finds the slot.
void CONTROLLER_ReleaseActor(GAME_Actor *actor) {
    if (!actor) return;
    if (ispitcher(actor)) ATBAT_SetPitchTiming(1);
    if (CONTROLLER_Slot *record = CONTROLLER_Record(actor->controller);
        record && record->actor == GAME_ActorIndex(actor))
        record->actor = GAME_NONE;
    actor->controller = GAME_NONE;
}

void CONTROLLER_Release(int n) {
    if (CONTROLLER_Slot *record = CONTROLLER_Record(n))
        CONTROLLER_ReleaseActor(GAME_ActorAt(record->actor));
}

// Refuses a player who already has a controller, so a binding is not taken over this way. The
// controller may be busy, however: BindActor then moves it off its former player.
int CONTROLLER_TryBind(GAME_Actor *actor, CONTROLLER_Slot *record) {
    if (!actor || !record || actor->controller != GAME_NONE) return 0;
    if (!CONTROLLER_MayControl(sideof(actor), CONTROLLER_Index(record), actor->fieldingSlot))
        return 0;
    CONTROLLER_BindActor(actor, record);
    return 1;
}

// A negative answer from PrimaryAt means that no controller is primary at his position, and he is
// left as he is.
void CONTROLLER_BindPrimary(GAME_Actor *actor) {
    if (!actor) return;
    const int c = CONTROLLER_PrimaryAt(sideof(actor), actor->fieldingSlot);
    if (c >= 0) CONTROLLER_TryBind(actor, CONTROLLER_Record(c));
}

GAME_Actor *CONTROLLER_FindRunnerFor(int c) {
    for (int i = 0; i < 5; i++)
        if (GAME_Actor *a = runnercandidate(i);
            eligible(a) && CONTROLLER_MayControl(battingside(), c, a->fieldingSlot))
            return a;
    return nullptr;
}

// Ten candidates: the ball holder and the nine roles. Each must be free and at a position that
// controller c may take.
GAME_Actor *CONTROLLER_FindFielderFor(int c) {
    for (int i = 0; i < 10; i++)
        if (GAME_Actor *a = fieldercandidate(i);
            eligible(a) && CONTROLLER_MayControl(fieldingside(), c, a->fieldingSlot))
            return a;
    return nullptr;
}

// The primary controller of his position comes first; the side's round robin serves only if that
// left him without one.
void CONTROLLER_GiveFielderController(GAME_Actor *actor) {
    if (!actor) return;
    CONTROLLER_BindPrimary(actor);
    if (actor->controller == GAME_NONE) roundrobin(actor, fieldingside());
}

void CONTROLLER_GiveBatterController(GAME_Actor *actor) {
    if (actor && actor->controller == GAME_NONE) roundrobin(actor, battingside());
}

// Slots are served in ascending order, so a lower numbered controller has the first choice of
// players.
void CONTROLLER_AssignFreeControllers() {
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (CONTROLLER_Side(c) != CONTROLLER_SIDENONE && CONTROLLER_slots[c].actor == GAME_NONE)
            takeplayer(c);
}

void CONTROLLER_PickUpPlayers() {
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        CONTROLLER_Slot *record = &CONTROLLER_slots[c];
        if (CONTROLLER_Side(c) == CONTROLLER_SIDENONE || record->actor != GAME_NONE ||
            record->mode == CONTROLLER_COMPUTER || !CONTROL_Test(record, 1, 1))
            continue;
        // The press is consumed before the search, and so is used up even when takeplayer finds
        // nobody.
        CONTROL_ConsumeButton(record, 1);
        takeplayer(c);
    }
}

void CONTROLLER_SwitchFielders() {
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        CONTROLLER_Slot *record = &CONTROLLER_slots[c];
        GAME_Actor *actor = GAME_ActorAt(record->actor);
        if (CONTROLLER_Side(c) == CONTROLLER_SIDENONE || !actor || !onfield(actor) ||
            sideof(actor) != fieldingside())
            continue;
        // The release is tested before the switch and ends this controller's turn, since
        // switchfielder expects an actor who is still bound.
        if (CONTROL_Test(record, 1, 2)) {
            CONTROLLER_ReleaseActor(actor);
            continue;
        }
        if (CONTROL_Test(record, 1, 1)) switchfielder(record, actor);
    }
}
