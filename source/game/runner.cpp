// The runner bookkeeping: who stands on or runs for which base, the forced runners, the
// rules that move a runner on, arrivals, outs and the scoring of runs.
#include "runner.h"

#include "action.h"
#include "ball.h"
#include "bullpen.h"
#include "controller.h"
#include "crowd.h"
#include "eventlog.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "linescore.h"
#include "pbp.h"
#include "playstate.h"
#include "stats.h"
#include "umpire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Tracks up to four men in GAME_block.runners, slot 0 the batter and slots 1 to 3 the men by the
// base they started on, which RUNNER_RebuildSlots fills. Each man carries the base he last
// reached, the base he is sent to and three flag words that nearly all the functions here share.
// RUNNER_Advance and RUNNER_SendOn set a man moving, RUNNER_ReachBase books his arrival, and
// RUNNER_ScoreRuns later counts those who came home. RUNNER_Out takes a man out of that path and
// sends him to the dugout. A man whose animation is locked usually gets his next move through a
// callback.
int32_t RUNNER_outCalls = 0;
GAME_Actor *RUNNER_lastOut = nullptr;

namespace {

bool isout(const GAME_Actor *r) { return (r->playFlags & RUNNER_PF_OUT) != 0; }
bool forced(const GAME_Actor *r) { return (r->teamBits & GAME_TB_FORCED) != 0; }
bool returning(const GAME_Actor *r) { return (r->runningFlags & RUNNER_RF_RETURNING) != 0; }
bool busy(const GAME_Actor *r) { return (r->anim.flags & ANIM_LOCKED) != 0; }
// A ball is in play once the batter has hit it; the fielding of a steal or a pickoff is not.
bool ballinplay() { return GAME_state[GAME_HITKIND] != 0; }

// A code outside 0 to 4 gives false before RUNNER_NearBase is asked, so callers may pass a base
// field holding a special code.
bool nearpoint(const GAME_Actor *a, int base) {
    return base >= 0 && base <= 4 && RUNNER_NearBase(a->position, base);
}

// The point a runner is sent to for a base: the base point, or his side's dugout.
const int32_t *pointfor(const GAME_Actor *r, int base) {
    if (base == RUNNER_DUGOUT)
        return FIELDER_fieldPoints[FIELDER_PT_DUGOUT + ((r->teamBits & GAME_TB_SIDE) ? 1 : 0)];
    return RUNNER_BasePoint(std::min(base, 4));
}

// Both marks are dropped before keep is put in, so keep 0 leaves neither and RUNNER_RF_SLIDEA
// leaves just that one.
void clearslidemarks(GAME_Actor *r, uint16_t keep) {
    r->runningFlags = uint16_t((r->runningFlags & ~(RUNNER_RF_SLIDEA | RUNNER_RF_SLIDEB)) | keep);
}

// After a run comes home, once a game, a remark on the pitch that was hit: only off a pitcher
// who has given up more than four hits and thrown at least 15 pitches.
void pitchremark() {
    const int kind = GAME_state[GAME_PITCHKIND];
    const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    // The once-a-game mark is set further down, after the last test, so a run that fails a test
    // leaves the remark open for a later one.
    if (GAME_block.pitchRemarkMade || !pitcher || kind > 8) return;
    const int fielding = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
    const int hits = STATS_GetActorStat(GAME_ActorBits(pitcher), STATS_THISGAME, STATS_HITS,
                                        STATS_FIRSTOPPONENTS);
    if (hits <= 4 || GAME_state.u16(GAME_PITCHCOUNT + 2 * fielding) < 15) return;
    GAME_block.pitchRemarkMade = 1;
    PBP_SetSituation(18);
    PBP_SetCaption("HitSpecificPitchImmediate");
    HitSpecificPitchImmediate(0, kind, GAME_state[GAME_INNING], hits);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lookups

GAME_Actor *RUNNER_Slot(int k) {
    if (k < 0 || k > 3) return nullptr;
    GAME_Actor *a = GAME_ActorAt(GAME_block.runners[k]);
    if (!a) return nullptr;
    // Slots 1 to 3 give null once their man has left the field, while the batter in slot 0 is
    // returned either way. Code that must still see a man who walked off reads GAME_block.runners
    // directly, as RUNNER_ScoreRuns does.
    if (k != 0 && !(a->teamBits & GAME_TB_ONFIELD)) return nullptr;
    return a;
}

int RUNNER_SlotOf(const GAME_Actor *runner) {
    for (int k = 0; k < 4; k++)
        if (runner && RUNNER_Slot(k) == runner) return k;
    return -1;
}

// Goes by the base last reached, so the man found may be well off the bag or already out. With two
// men on the same base number the lower slot wins.
GAME_Actor *RUNNER_FindOnBase(int base) {
    for (int k = 0; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && r->base == base) return r;
    return nullptr;
}

GAME_Actor *RUNNER_StandingOn(int base) {
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (r && r->base == base && ((r->playFlags & RUNNER_PF_ONBAG) || nearpoint(r, base)))
            return r;
    }
    return nullptr;
}

// Gives 1 only when the man is near the base that counts for him and nobody with a better claim is
// there. It does not test whether he is out himself.
int RUNNER_SafeOnBase(const GAME_Actor *runner) {
    if (!runner) return 0;
    int base = runner->base;
    // A forced runner going on is safe only once he stands on the next base.
    if (forced(runner) && !returning(runner)) base = std::min(base + 1, 4);
    if (!nearpoint(runner, base)) return 0;
    const int mine = RUNNER_SlotOf(runner);
    // When two men share a bag, the one in the higher slot keeps it. With slots 1 and 2 both at
    // second and unforced, slot 1 gets 0 and slot 2 gets 1. A man not found in the slots has mine
    // at -1 and skips this test.
    for (int k = mine + 1; k < 4 && mine >= 0; k++) {
        const GAME_Actor *o = RUNNER_Slot(k);
        if (o && o != runner && !isout(o) && !forced(o) && o->base == base && nearpoint(o, base))
            return 0;
    }
    return 1;
}

GAME_Actor *RUNNER_FindHeadingTo(int base) {
    for (int k = 0; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && !isout(r) && r->targetBase == base) return r;
    // Once the ball is hit the batter counts as heading for first, even before his target has been
    // set.
    if (base == 1)
        if (GAME_Actor *b = RUNNER_Slot(0); b && !isout(b) && b->base == 0 && ballinplay())
            return b;
    return nullptr;
}

GAME_Actor *RUNNER_HeadingNotSafe(int base) {
    for (int k = 0; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && r->targetBase == base && !RUNNER_SafeOnBase(r))
            return r;
    return nullptr;
}

GAME_Actor *RUNNER_NearestLoose(const int32_t *point, int outDistance) {
    GAME_Actor *best = nullptr;
    // The starting value is also the reach of the search: a man 16000 or more away is not found.
    // Equal distances keep the lower slot.
    int32_t bestDistance = 16000;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || RUNNER_SafeOnBase(r) || (!outDistance && isout(r))) continue;
        const int32_t d =
            BALL_Planar(int64_t(r->position[0]) - point[0], int64_t(r->position[2]) - point[2]);
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
        }
    }
    return best;
}

GAME_Actor *RUNNER_ForcedTo(int base) {
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || !forced(r)) continue;
        // A man going on is forced to the base after his own. One going back matches each base
        // from his slot number up to his base: slot 1 with base 2 matches both 1 and 2.
        if (!returning(r) && r->base == base - 1) return r;
        if (returning(r) && k <= base && base <= r->base) return r;
    }
    return nullptr;
}

int RUNNER_AnyOnBase() {
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r)) continue;
        // A target of 4 counts but a base of 4 does not, so a man running home is still on the
        // bases and one who has arrived is not. The batter counts as soon as he is sent to first.
        if ((r->base >= 1 && r->base <= 3) || (r->targetBase >= 1 && r->targetBase <= 4) ||
            returning(r))
            return 1;
    }
    return 0;
}

int RUNNER_AnyAway() {
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = RUNNER_Slot(k); r && r->base != 0) return 1;
    return 0;
}

// Goes by filled slots, not by where the men stand, so a runner who has moved on still fills the
// slot of his starting base.
int RUNNER_BasesLoaded() { return RUNNER_Slot(1) && RUNNER_Slot(2) && RUNNER_Slot(3) ? 1 : 0; }

int RUNNER_BatterToFirst() {
    const GAME_Actor *b = RUNNER_Slot(0);
    return b && b->base == 0 && b->targetBase == 1 ? 1 : 0;
}

int RUNNER_AnyUnsettled() {
    if (RUNNER_BatterToFirst()) return 1;
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r)) continue;
        if (returning(r)) return 1;
        // A forced man standing on his old bag is unsettled too, because RUNNER_SafeOnBase
        // measures him against the next base: forced from first, he has to be near second.
        if (r->base >= 1 && r->base <= 3 && !RUNNER_SafeOnBase(r)) return 1;
        if (r->targetBase == r->base + 1) return 1;
    }
    return 0;
}

int RUNNER_CountForced() {
    int n = 0;
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = RUNNER_Slot(k); r && forced(r) && !isout(r)) n++;
    return n;
}

GAME_Actor *RUNNER_SameBaseAhead(const GAME_Actor *runner) {
    if (!runner) return nullptr;
    // Searching from slot 3 down finds the man furthest ahead first. With slots 1 and 2 both on
    // base 2, asking for slot 1 gives slot 2, and asking for slot 2 gives null.
    for (int k = 3; k >= 0; k--) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (r && r->base == runner->base) return r == runner ? nullptr : r;
    }
    return nullptr;
}

int RUNNER_HolderBase() {
    const GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
    return h ? FIELDER_BaseOfActor(h) : RUNNER_NOBASE;
}

int RUNNER_Evaluate() { return RUNNER_AnyUnsettled(); }

// ---------------------------------------------------------------------------------------
// Forces and flags

void RUNNER_SetForces() {
    // The force runs from the batter up and stops at the first empty slot: with slots 0, 1 and 3
    // filled, 0 and 1 are forced and 3 is not. Marks are only added here, so old ones must be
    // removed first, as RUNNER_ClearPlayFlags does.
    bool chain = true;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (r) {
            r->playFlags &= ~RUNNER_PF_ONBAG;
            r->teamBits &= ~GAME_TB_CAUGHT;
        }
        if (!r) chain = false;
        if (r && chain) r->teamBits |= GAME_TB_FORCED;
    }
}

void RUNNER_ClearPlayFlags() {
    const uint32_t team = GAME_TB_FORCED | RUNNER_TB_LEADSTEPS | RUNNER_TB_LEADMARK | (1u << 17) |
                          RUNNER_TB_TAGUP | RUNNER_TB_COLLISION | (1u << 30) | (1u << 31);
    // The out mark and the charged pitcher's number are not in this mask, so both outlive the
    // clearing.
    const uint32_t play = RUNNER_PF_ONBAG | RUNNER_PF_GO | RUNNER_PF_REACHED | RUNNER_PF_RUNSTATE |
                          RUNNER_PF_SAFECALLED;
    for (int k = 0; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k)) {
            r->teamBits &= ~team;
            r->playFlags &= ~play;
        }
}

void RUNNER_TagUpAll() {
    if (GAME_state[GAME_OUTS] >= 3) return;
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        // The batter is not in this loop, and a man already near his base has nothing to go back
        // for.
        if (!r || isout(r) || nearpoint(r, r->base)) continue;
        r->playFlags &= ~RUNNER_PF_ONBAG;
        // Forced together with returning makes RUNNER_ForcedTo match the base he left, and makes
        // RUNNER_SafeOnBase test that base and not the next one.
        r->teamBits |= GAME_TB_FORCED | RUNNER_TB_TAGUP;
        r->runningFlags |= RUNNER_RF_RETURNING;
    }
}

// ---------------------------------------------------------------------------------------
// Outs

void RUNNER_Out(GAME_Actor *player) {
    // The third out ends the half: nobody is put out after it (a force still standing at a
    // base where the catch of a fly made the third out gave a fourth).
    if (!player || isout(player) || GAME_state[GAME_OUTS] >= 3) return;
    // Counts only calls that get past the guard; a repeated call for the same man changes nothing,
    // because his out mark is already set.
    RUNNER_outCalls++;
    RUNNER_lastOut = player;
    // The sign at the holder's base comes first: when it starts, its frame event shows the
    // caption and the plain caption stays silent, so that "Out" is shown once.
    const int hb = RUNNER_HolderBase();
    if (hb >= 1 && hb <= 4) UMPIRE_Call(player, hb, 0);
    if (!(player->playFlags & RUNNER_PF_OUTSIGNALLED)) UMPIRE_ShowOut(player);
    player->playFlags |= RUNNER_PF_OUT | RUNNER_PF_OUTSIGNALLED;

    // A struck-out batter walks straight off. This branch leaves the other men's forces alone and
    // raises no crowd event, and its dugout-walk mark makes RUNNER_ClearOuts pass him over.
    const bool strikeout =
        GAME_state[GAME_STRIKETHREE] && GAME_ActorIndex(player) == GAME_block.batter;
    const int32_t *dugout = pointfor(player, RUNNER_DUGOUT);
    if (strikeout) {
        clearslidemarks(player, 0);
        player->teamBits |= RUNNER_TB_DUGOUTWALK;
        player->runDelay = 0;
        player->actionWord = 0;
        RUNNER_SendToPoint(player, player->position, dugout, RUNNER_DUGOUT);
    } else {
        // A man caught in mid-run or mid-motion has his lock, action and run clock dropped first,
        // because the walk-off motion has to replace whatever he was doing.
        if (busy(player) || (player->actionWord && player->targetBase != RUNNER_DUGOUT)) {
            player->actionWord = 0;
            player->runTimeLeft = 0;
            player->anim.flags &= ~ANIM_LOCKED;
            player->runSequence = RUNNER_NOCLOCK;
            ANIM_StartSequence(&player->anim, RUNNER_SEQ_WALKOFF, 1024, 0);
        }
        // While the walk-off motion plays, the trip to the dugout waits on its callback. Otherwise
        // he is sent at once, unless he is already on his way there.
        if (player->anim.sequence == RUNNER_SEQ_WALKOFF && !(player->anim.flags & ANIM_ENDED))
            ACTION_SetCallback(player, ACTION_GoToDugout, 0);
        else if (player->targetBase != RUNNER_DUGOUT) {
            player->actionWord = 0;
            RUNNER_SendToPoint(player, player->position, dugout, RUNNER_DUGOUT);
        }
        // An out removes the force from the man himself and from those ahead of him: with slot 1
        // out, slots 1 to 3 lose it and the batter keeps his. Returning men keep theirs, since
        // they still have to get back. A man not in the slots counts as slot 0, which clears them
        // all.
        const int mine = std::max(RUNNER_SlotOf(player), 0);
        for (int k = mine; k < 4; k++)
            if (GAME_Actor *r = RUNNER_Slot(k); r && !returning(r)) r->teamBits &= ~GAME_TB_FORCED;
        CROWDEVENT_RunnerOut();
    }
    CONTROLLER_ReleaseActor(player);
    // The count rises only after the calls and the walk are set up, so everything above still sees
    // the old number, while the third-out test below sees the new one.
    GAME_state[GAME_OUTS]++;
    GAME_state[263]++;
    if (GAME_state[GAME_OUTS] == 3 && !GAME_IsGameOver()) {
        ANIM_Part &plate = GAME_umpires[0].anim;
        if (plate.flags & ANIM_LOCKED)
            ANIM_SetCallback(&plate, ACTION_ClearFlags, 0);
        else
            plate.flags = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Moving runners on

void RUNNER_ChainBaseStance(GAME_Actor *runner, int base) {
    static const int facing[4] = {-1, 512, 768, 0};
    if (!runner || base < 1 || base > 3) return;
    ANIM_ChainSequence(&runner->anim, RUNNER_SEQ_STANCE, facing[base], ANIM_FACTORBASE);
}

// For a locked man only the target changes now and the run starts from the callback, so targetBase
// can name a base he has not begun to run for. Home and the dugout get no base stance.
static void sendto(GAME_Actor *r, int t) {
    if (busy(r)) {
        r->targetBase = uint8_t(t);
        ACTION_SetCallback(r, ACTION_RunToTarget, 0);
        return;
    }
    r->actionWord = 0;
    RUNNER_SendToPoint(r, r->position, pointfor(r, t), t);
    if (t >= 1 && t <= 3) RUNNER_ChainBaseStance(r, t);
}

// With from below to the man is sent on; otherwise he is sent back to a base or held there. Mode 2
// is a forced push that also moves whoever holds the next base.
void RUNNER_Advance(GAME_Actor *runner, int from, int to, int mode) {
    if (!runner) return;
    runner->anim.lookFlags = 0;
    if (from < to) {
        if (mode == 2) {
            runner->teamBits |= GAME_TB_FORCED;
            GAME_Actor *ahead = RUNNER_StandingOn(to);
            // The man who holds the base is forced on from it even while he leads off: left
            // where he is, the walk would put two runners on his base.
            for (int k = 1; k < 4 && !ahead; k++) {
                GAME_Actor *r = RUNNER_Slot(k);
                if (r && r != runner && !isout(r) && r->base == to && r->targetBase == to) ahead = r;
            }
            // The man ahead is moved before this one. With men on first and second and the batter
            // pushed to first, the calls nest until second goes to third, then first to second,
            // then the batter to first. The limit of 3 ends the chain at home.
            if (ahead && ahead != runner && to <= 3) RUNNER_Advance(ahead, to, to + 1, 2);
        }
        const bool standing = runner->actionWord == 0;
        const bool sliding = (runner->runningFlags & (RUNNER_RF_SLIDING | RUNNER_RF_DIVING)) != 0;
        // A man already running to this base is not started again, nor is one sliding into it;
        // mode 2 overrides both.
        if (runner->targetBase != to || (standing && !sliding) || mode == 2) {
            runner->base = uint8_t(from);
            runner->runningFlags = uint16_t(runner->runningFlags & ~RUNNER_RF_RETURNING);
            runner->teamBits &= ~RUNNER_TB_LEADSTEPS;
            if (mode == 2) clearslidemarks(runner, RUNNER_RF_SLIDEA);
            // The reached-base mark is for the base he stands on: running on for the next
            // one he can be tagged out again (kept, it made every steal and every runner
            // taking an extra base safe at any tag).
            runner->playFlags &= ~RUNNER_PF_REACHED;
            sendto(runner, to);
        }
        return;
    }
    runner->teamBits &= ~RUNNER_TB_LEADSTEPS;
    // The mark is set only when he is off the bag, and RUNNER_ReachBase takes it away when he is
    // back.
    if (to == runner->base && !nearpoint(runner, to)) runner->runningFlags |= RUNNER_RF_RETURNING;
    if (mode == 0) clearslidemarks(runner, RUNNER_RF_SLIDEA);
    sendto(runner, to);
}

// A standing man goes straight to RUNNER_Advance. A running one has to brake before he can turn,
// and his target changes only if RUNNER_Brake accepts; until then he keeps to his old run.
void RUNNER_SendOn(GAME_Actor *runner, int to, int mode) {
    if (!runner) return;
    if (runner->actionWord == 0) {
        RUNNER_Advance(runner, runner->base, to, mode);
        return;
    }
    // For a man on the move, a target outside 1 to 4 is ignored, so the dugout cannot be reached
    // this way.
    if (runner->targetBase == to || to < 1 || to > 4) return;
    if (RUNNER_Brake(runner)) {
        runner->targetBase = uint8_t(to);
        if (runner->anim.sequence == RUNNER_SEQ_BRAKE && !(runner->anim.flags & ANIM_ENDED))
            ACTION_SetCallback(runner, ACTION_RunToTarget, 0);
        else
            ACTION_RunToTarget(&runner->anim); // no brake motion to wait for
    }
}

// ---------------------------------------------------------------------------------------
// Arrivals

void RUNNER_SnapToBase(ANIM_Part *part) {
    static const int facing[5] = {0, 256, 512, 768, 896};
    GAME_Actor *r = ACTION_ActorOf(part);
    if (!r) return;
    part->callback = 0;
    const int b = std::min<int>(r->base, 4);
    const int32_t *p = RUNNER_BasePoint(b);
    if (!p) return;
    r->position[0] = p[0];
    r->position[2] = p[2];
    // The fine position is the same point in steps of 1/65536, so 100 becomes 6553600. Both copies
    // are set together so that they agree; the height is left alone.
    r->finePosition[0] = p[0] * 65536;
    r->finePosition[2] = p[2] * 65536;
    part->facing = facing[b];
}

void RUNNER_HomeArrival(GAME_Actor *runner) {
    if (!runner) return;
    // While his motion is locked the function hangs itself on the callback and runs again from
    // there, so the tests below see his state at that later time.
    if (busy(runner)) {
        ACTION_SetCallback(
            runner,
            [](ANIM_Part *p) {
                p->callback = 0;
                RUNNER_HomeArrival(ACTION_ActorOf(p));
            },
            0);
        return;
    }
    if (GAME_state[GAME_CELEBRATION] && !isout(runner) && runner->base < 5) {
        runner->actionWord = 0;
        ANIM_StartSequence(&runner->anim, RUNNER_SEQ_HOMECELEBRATE, 1024, 0);
        return;
    }
    // A man already bound for the dugout is left alone, so a second call does not restart his
    // walk.
    if (runner->targetBase != RUNNER_DUGOUT) {
        runner->actionWord = 0;
        RUNNER_SendToPoint(runner, runner->position, pointfor(runner, RUNNER_DUGOUT),
                           RUNNER_DUGOUT);
    }
}

// Books an arrival in a fixed order: tag and collision first, then the out test, then the slide's
// end, the run mark and the new base. The old base must stay in place until late, because leaving
// it and reaching a new one are told by comparing it with the target.
void RUNNER_ReachBase(GAME_Actor *runner) {
    if (!runner || runner->targetBase == RUNNER_CAUGHT) return;
    const int target = runner->targetBase;
    if (target == RUNNER_DUGOUT) {
        runner->base = RUNNER_DUGOUT;
        return;
    }
    const bool slid = (runner->runningFlags & (RUNNER_RF_SLIDING | RUNNER_RF_DIVING)) != 0;
    const bool dived = (runner->runningFlags & RUNNER_RF_DIVING) != 0;
    // This comes before the out tests below, so a man put out as he slides in is treated as out
    // and gets no run mark.
    if (slid) RUNNER_TagOnArrival(runner);
    if (target == 4 && !isout(runner)) {
        GAME_Actor *catcher = nullptr;
        const int slot = FIELDER_SlotOnBase(4);
        // A slot above 9 means no one was found. The two teams are blocks of ten starting at
        // actors 0 and 10, so any other team number must not be used as an index.
        if (slot <= 9 && (GAME_block.fieldingTeam == 0 || GAME_block.fieldingTeam == 10))
            catcher = &GAME_actors[GAME_block.fieldingTeam + slot];
        const bool throwcoming = catcher && GAME_ActorIndex(catcher) == GAME_block.ballReceiver;
        if ((runner->advanceWord && throwcoming) || (runner->teamBits & RUNNER_TB_COLLISION))
            RUNNER_Collision(runner, catcher ? catcher : GAME_ActorAt(GAME_block.ballHolder));
    }
    runner->playFlags &= ~(RUNNER_PF_ONBAG | (1u << 7));
    runner->runningFlags = uint16_t(runner->runningFlags &
                                    ~(RUNNER_RF_SPECIAL1 | RUNNER_RF_SPECIAL2 | RUNNER_RF_RESTART));
    if (GAME_state[GAME_RUNPHASE] != 0) runner->playFlags &= ~RUNNER_PF_GO;
    if (target == RUNNER_CELEBRATE) {
        runner->anim.facing = FIELDER_AngleTo(runner->position, FIELDER_celebrationPoint);
        ANIM_StartSequence(&runner->anim, RUNNER_SEQ_HOMECELEBRATE, 1024, 0);
    }
    runner->teamBits &= ~GAME_TB_CAUGHT;
    // Clears the entry of the base he leaves: a man gone from second clears entry 207.
    if (runner->base >= 1 && runner->base <= 3 && target != runner->base)
        GAME_state[205 + runner->base] = 0;

    // An out man gets his base number and nothing more. Returning before the run mark keeps
    // RUNNER_ScoreRuns from counting him.
    if (isout(runner)) {
        runner->base = uint8_t(target);
        if (target == 4) RUNNER_HomeArrival(runner);
        return;
    }
    if (slid) {
        runner->playFlags |= RUNNER_PF_ONBAG;
        ACTION_SetCallback(runner, RUNNER_SnapToBase, 0);
        runner->runningFlags =
            uint16_t(runner->runningFlags & ~(RUNNER_RF_SLIDING | RUNNER_RF_DIVING));
        if (target == 2 || target == 3) {
            const int r = GAME_Rand15() & 7;
            // The draw is 0 to 7, so a dive passes on 2 values of 8 and a plain slide on 6; the
            // rest take the base stance. First base and home skip the draw.
            if (r < (dived ? 2 : 6))
                ANIM_ChainSequence(&runner->anim,
                                   (GAME_Rand15() & 1) ? RUNNER_SEQ_BASEPOP2 : RUNNER_SEQ_BASEPOP1,
                                   1024, ANIM_FACTORBASE);
            else
                RUNNER_ChainBaseStance(runner, target);
        } else {
            RUNNER_ChainBaseStance(runner, target);
        }
    } else {
        RUNNER_ChainBaseStance(runner, target);
    }
    // Run state 1 means home but not yet counted. RUNNER_ScoreRuns looks for it and turns it into
    // 2.
    if (target == 4 && GAME_state[GAME_OUTS] < 3)
        runner->playFlags = (runner->playFlags & ~RUNNER_PF_RUNSTATE) | (1u << RUNNER_PF_RUNSHIFT);
    if (target != runner->base) {
        runner->previousTarget = uint8_t(target);
        runner->base = uint8_t(target);
        runner->playFlags |= RUNNER_PF_REACHED;
        if (target >= 1 && target <= 3)
            CROWDEVENT_RunnerReachesBase();
        else if (target == 4)
            CROWDEVENT_RunScores();
        if (GAME_ActorIndex(runner) != GAME_block.batter) GAME_state[276] = 1;
        if (target == 4 && !returning(runner)) RUNNER_HomeArrival(runner);
        if (!returning(runner)) runner->teamBits &= ~GAME_TB_FORCED;
        return;
    }
    const int mine = RUNNER_SlotOf(runner);
    // A man going back keeps the mark while his base is higher than his slot: slot 1 on second
    // still has first to go back to, while slot 2 on second is done.
    if (returning(runner) && !(mine >= 0 && mine < runner->base))
        runner->runningFlags = uint16_t(runner->runningFlags & ~RUNNER_RF_RETURNING);
    if (!returning(runner)) {
        runner->teamBits &= ~(GAME_TB_FORCED | RUNNER_TB_TAGUP);
        // Back at his starting base or before it, he is forced again if every slot from the batter
        // up to his own holds a man who is not out. One gap or one out among them leaves him free
        // to stay.
        if (ballinplay() && mine >= 0 && runner->base <= mine) {
            bool full = true;
            for (int k = 0; k <= mine; k++) {
                const GAME_Actor *o = RUNNER_Slot(k);
                full = full && o && !isout(o);
            }
            if (full && GAME_state[GAME_RUNPHASE] == 3 && !(runner->teamBits & RUNNER_TB_TAGUP))
                runner->teamBits |= GAME_TB_FORCED;
        }
    }
    runner->playFlags |= RUNNER_PF_REACHED;
}

// ---------------------------------------------------------------------------------------
// Runs

void RUNNER_ScoreRuns() {
    // Runs wait while the forces still standing could end the half. With two out and the batter
    // forced to first, 2 + 1 is 3 and nothing counts; once he is there the sum is 2 and the run
    // goes in. Waiting men keep run state 1, so a later call finds them.
    if (GAME_state[GAME_OUTS] + RUNNER_CountForced() >= 3) return;
    const bool homerun = GAME_state[199] != 0;
    const bool firstflight = BALL_state.inFlight && BALL_state.firstFlight;
    const bool callopen =
        BALL_state.inFlight && BALL_state.flightKind == BALL_BATTED && !BALL_state.foulDecided;
    // A foul ball scores nobody: a runner who crossed the plate while it was rolling, or
    // during the wait before it is called, goes back with the others (a foul fly that is
    // caught is never decided foul, so the runner who tags up on it still scores).
    const bool foul = BALL_state.foulDecided || GAME_state[212];
    if ((firstflight || callopen || foul) && !homerun) return;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = GAME_ActorAt(GAME_block.runners[k]);
        if (!r || forced(r) || r->base < 4 || isout(r)) continue;
        if (((r->playFlags & RUNNER_PF_RUNSTATE) >> RUNNER_PF_RUNSHIFT) != 1) continue;
        const int side = (r->teamBits & GAME_TB_SIDE) ? 1 : 0;
        STATS_AddBatterStat(GAME_ActorBits(r), nullptr, 12);
        GAME_state[264]++;
        GAME_state[GAME_HALFRUNS]++;
        // The number of the pitcher charged travels in the runner's own flags, so the run goes to
        // that pitcher even if another is throwing by now.
        const int charged = int((r->playFlags & RUNNER_PF_PITCHER) >> RUNNER_PF_PITCHERSHIFT);
        // The pitcher belongs to the other side, whose number goes in bit 5: a run for side 0
        // charged to pitcher 3 gives 32 + 3 = 35.
        STATS_AddPitcherStat((side ^ 1) << 5 | charged, nullptr, 55);
        const int inning = GAME_state[GAME_INNING];
        // An inning outside the line score has no cell to add to, but the run still counts in the
        // total below.
        if (inning >= 1 && inning <= GAME_LINESCORE_INNINGS)
            GAME_state[(side == 0 ? GAME_LINESCORE_HOME : GAME_LINESCORE_VISITORS) + inning]++;
        if (GAME_score[4 * side] < 255) GAME_score[4 * side]++;
        GAMELOG_Append(34);
        GAMELOG_Append(side << 7 | int(r->teamBits & GAME_TB_SLOT));
        // State 2 makes each run count once, however often this function is called while he is
        // still in his slot.
        r->playFlags = (r->playFlags & ~RUNNER_PF_RUNSTATE) | (2u << RUNNER_PF_RUNSHIFT);
        if (!homerun) {
            PBP_SetSituation(14);
            PBP_SetCaption("RunnerScores");
            RunnerScores(GAME_score[4 * side]);
            pitchremark();
        }
        std::memcpy(FIELDER_celebrationPoint, RUNNER_BasePoint(0), sizeof FIELDER_celebrationPoint);
        GAME_state[GAME_BATTERUPMARK] = 1;
        ATBAT_LeadChange(charged);
    }
}

// Meant to be called over and over: each call sends the men who are standing one base further, and
// the result is 1 only when all who are not out are bound for the dugout.
int RUNNER_TrotAll() {
    bool done = true;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r) r = GAME_ActorAt(GAME_block.runners[k]);
        if (!r) continue;
        r->runningFlags = uint16_t(r->runningFlags & ~(RUNNER_RF_SLIDING | RUNNER_RF_DIVING));
        if (r->actionWord == 0 && r->targetBase != RUNNER_DUGOUT && r->base < 4 && !isout(r))
            RUNNER_Advance(r, r->base, r->base + 1, 0);
    }
    RUNNER_ScoreRuns();
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = GAME_ActorAt(GAME_block.runners[k]);
        if (r && !isout(r) && r->targetBase != RUNNER_DUGOUT) done = false;
    }
    return done ? 1 : 0;
}

int RUNNER_SettleAfterPlay() {
    if (GAME_state[212] || GAME_state[GAME_OUTS] >= 3) return 1;
    int settled = 1;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r)) continue;
        // After strike three a batter still at base 0 keeps the play unsettled but is not sent
        // anywhere from here.
        if (k == 0 && GAME_state[GAME_STRIKETHREE] && r->base == 0) {
            settled = 0;
            continue;
        }
        if (r->targetBase != r->base && r->base <= 4) {
            settled = 0;
            // A man between bases is called back to the last base he reached. One already safe
            // there is left as he is, unless his target is RUNNER_CAUGHT.
            if (r->base >= 1 && r->base <= 3 &&
                !(RUNNER_SafeOnBase(r) && r->targetBase != RUNNER_CAUGHT))
                RUNNER_SendOn(r, r->base, 1);
        }
    }
    return settled;
}

int RUNNER_ClearOuts(int now) {
    static int32_t clock = 0;
    clock++;
    int walking = 0;
    // The clock counts calls, so without now the out men are sent off only on every twentieth
    // call. The result is 1 while one of them is on his way, whether or not this call sent him.
    const bool due = now || clock % 20 == 0;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = GAME_ActorAt(GAME_block.runners[k]);
        if (!r || !isout(r) || (r->teamBits & RUNNER_TB_DUGOUTWALK)) continue;
        if (r->targetBase == RUNNER_DUGOUT && r->actionWord) walking = 1;
        if (!due || busy(r) || r->targetBase == RUNNER_DUGOUT || !(r->teamBits & GAME_TB_ONFIELD))
            continue;
        r->actionWord = 0;
        RUNNER_SendToPoint(r, r->position, pointfor(r, RUNNER_DUGOUT), RUNNER_DUGOUT);
        walking = 1;
    }
    return walking;
}

void RUNNER_ForceOnWalk() {
    if (GAME_state[GAME_OUTS] >= 3) return;
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        // Men not forced who are still on their starting base are sent to that same base, which
        // ends a lead; forced men are left to their run.
        if (r && !isout(r) && r->base == k && !forced(r)) RUNNER_SendOn(r, k, 0);
    }
}

int RUNNER_AllSettledOnBases() {
    if (GAME_state[GAME_OUTS] >= 3) return 1;
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        // Men who are home or in the dugout are passed over, and a batter waiting at 0 with target
        // 0 counts as settled.
        if (r && !isout(r) && r->base <= 3 && r->targetBase != r->base) return 0;
    }
    return 1;
}

void RUNNER_RebuildSlots() {
    // All slots are emptied first, so a base with no man on it ends up as GAME_NONE and not with
    // its old runner.
    for (int32_t &s : GAME_block.runners) s = GAME_NONE;
    const int32_t team = GAME_block.battingTeam;
    if (team == 0 || team == 10)
        for (int i = 0; i < 10; i++) {
            GAME_Actor &a = GAME_actors[team + i];
            if (!(a.teamBits & GAME_TB_ONFIELD) || a.base < 1 || a.base > 3) continue;
            if (a.playFlags & RUNNER_PF_OUT) continue;
            // The slot number is the base itself, and startBase is set to match, so a man who took
            // second in the last play now counts as having started there.
            GAME_block.runners[a.base] = team + i;
            a.startBase = a.base;
        }
    GAME_block.runners[0] = GAME_block.batter;
    if (GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) b->startBase = 0;
    GAME_block.runnerOnDeck = GAME_block.onDeckBatter;
}
