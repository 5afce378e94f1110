// The game block, and what the animation and the statistics read of it.
#include "gameblock.h"
#include "action.h"
#include "atbat.h"
#include "crowd.h"

#include "fielddraw.h"
#include "gameloop.h"
#include "r3dgame.h"

GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
GAME_RenderRefs GAME_renderRefs[GAME_RENDERED] = {};

namespace {

ANIM_Part *actorpart(int actor) {
    if (actor >= 0 && actor < GAME_ACTORS) return &GAME_block.actors[actor].anim;
    if (actor >= 20 && actor < 24) return &GAME_block.umpires[actor - 20].anim;
    if (actor >= 24 && actor < 26) return &GAME_block.coaches[actor - 24].anim;
    return nullptr;
}
int replayplaying() { return GAME_state[GAME_REPLAYPLAYING] != 0; }
int segmenthitswall(const int32_t *from, const int32_t *to) {
    return FIELDDRAW_SegmentHitsWall(from, to);
}
int tickspending() { return GAME_ticksPending; }
int homerunderby() { return GAME_state[GAME_DERBY] != 0; }
int pitcheractor() { return GAME_ActorAt(GAME_block.pitcher) ? GAME_block.pitcher : -1; }
int ballholder() { return GAME_ActorAt(GAME_block.ballHolder) ? GAME_block.ballHolder : -1; }
// While his delivery bank loads, the pitcher's delivery phase reads 65536 and he is not
// set.
void pitcherbankloading(int player) {
    if (GAME_Actor *a = GAME_ActorAt(player)) a->swingFlags = 0x10000;
    GAME_state[GAME_FROMTHESET] = 0;
}
uint16_t *eventfield(int player) {
    GAME_Actor *a = GAME_ActorAt(player);
    return a ? &a->eventField : nullptr;
}

int32_t statspitcher() { return GAME_ActorBits(GAME_ActorAt(GAME_block.pitcher)); }
int32_t statsbatter() { return GAME_ActorBits(GAME_ActorAt(GAME_block.batter)); }
int runneron(int base) {
    return base >= 1 && base <= 3 && GAME_ActorAt(GAME_block.runners[base]) ? 1 : 0;
}
int runs(int side) { return GAME_score[4 * (side & 1)]; }

const PLAYERDB_PlayerRatings *ratingsof(int32_t actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || a->ratings < 0 || a->ratings >= 2 * GAME_ROSTERSLOTS) return nullptr;
    // The side's row and the slot in it, without a division (two sides).
    const int side = a->ratings >= GAME_ROSTERSLOTS ? 1 : 0;
    return &GAME_block.gamePlayers[size_t(side)][size_t(a->ratings - side * GAME_ROSTERSLOTS)];
}
enum : int { ATTR_BATS = 7, ATTR_THROWS = 11 };
// A player's rating as PLAYERDB_GetAttribute reads it (the animation asks for the hands of
// every player on the field twice a tick).
template <int Id> int rating(const PLAYERDB_PlayerRatings *r) {
    static_assert(Id >= 0 && Id < PLAYERDB_RATINGATTRIBUTES);
    constexpr PLAYERDB_PackedDesc d = PLAYERDB_packedFields[Id];
    return static_cast<int>(PLAYERDB_GetBits(r->w[d.word], d.bit, d.width));
}
// A left-handed batter stands in the left box; a switch hitter faces a right-hander from
// it.
bool batsleft(const PLAYERDB_PlayerRatings *r) {
    if (!r) return false;
    const int bats = rating<ATTR_BATS>(r);
    return bats == 1 || (bats == 2 && !GAME_PitcherThrowsLeft());
}
int batterinleftbox() { return batsleft(ratingsof(GAME_block.batter)) ? 1 : 0; }
// The roles the animation keeps in a player's part: his hand (the mirror bit: for the batting
// side the hand he bats with, a switch hitter batting left against a right-hander, for the
// fielding side the hand he throws with), on the fielding side that side's catcher, holding
// the ball.
uint32_t rolebits(int player) {
    const GAME_Actor *a = GAME_ActorAt(player);
    if (!a) return 0;
    const PLAYERDB_PlayerRatings *r = ratingsof(player);
    uint32_t bits = 0;
    const int side = (a->teamBits & GAME_TB_SIDE) ? 1 : 0;
    if (side != (GAME_state[GAME_BATTINGSIDE] ? 1 : 0)) {
        bits |= ANIM_FIELDING;
        if (player == GAME_block.catcher) bits |= ANIM_CATCHER;
        if (r && rating<ATTR_THROWS>(r) == 1) bits |= ANIM_MIRRORED;
    } else if (batsleft(r)) {
        bits |= ANIM_MIRRORED;
    }
    if (player == GAME_block.ballHolder) bits |= ANIM_HOLDSBALL;
    return bits;
}

// The animation saw the player's hand or side change.
void rolechanged(int player) {
    if (GAME_Actor *a = GAME_ActorAt(player)) a->flagWord |= GAME_FW_ROLECHANGED;
}

int battedball(int32_t *x, int32_t *z) {
    if (!BALL_state.live || BALL_state.flightKind != 1) return 0;
    if (x) *x = BALL_state.position[0];
    if (z) *z = BALL_state.position[2];
    return 1;
}

} // namespace

int GAME_PitcherThrowsLeft() {
    const PLAYERDB_PlayerRatings *r = ratingsof(GAME_block.pitcher);
    return r && rating<ATTR_THROWS>(r) == 1 ? 1 : 0;
}

void GAME_InstallLinks() {
    ANIM_link.actorPart = actorpart;
    ANIM_link.replayPlaying = replayplaying;
    ANIM_link.segmentHitsWall = segmenthitswall;
    ANIM_link.ticksPending = tickspending;
    ANIM_link.random15 = GAME_Rand15;
    ANIM_link.homeRunDerby = homerunderby;
    ANIM_link.currentPitcher = pitcheractor;
    ANIM_link.ballHolder = ballholder;
    ANIM_link.pitcher = pitcheractor;
    ANIM_link.eventField = eventfield;
    ANIM_link.roleBits = rolebits;
    ANIM_link.rolesChanged = rolechanged;
    ANIM_link.pitcherBankLoading = pitcherbankloading;
    ANIM_link.pitchRelease = ACTION_PitchReleaseEvent;
    ANIM_link.crowdCue = CROWD_AnimCue;
    ATBAT_InstallHeadHook();
    ACTION_RegisterCallbacks();
    STATS_live.pitcher = statspitcher;
    STATS_live.batter = statsbatter;
    STATS_live.runnerOn = runneron;
    STATS_live.runs = runs;
    STATS_live.pitcherThrowsLeft = GAME_PitcherThrowsLeft;
    STATS_live.batterInLeftBox = batterinleftbox;
    STATS_live.battedBall = battedball;
    STATS_live.textWidth = R3D_TextWidth;
    GAME_eventLog = &GAME_block.eventLog;
}
