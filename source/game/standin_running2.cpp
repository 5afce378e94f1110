// Stand-in for the walk the batter takes out of the box, until the running work lands. It
// is weak, so the running work's own definition takes its place when linked together.
#include "gameblock.h"
#include "runner.h"

#include <cstring>

__attribute__((weak)) void RUNNER_WalkTo(GAME_Actor *actor, const int32_t *from, const int32_t *to,
                                         int base, int sequence, int32_t rate) {
    (void)from;
    if (!actor || !to) return;
    std::memcpy(actor->runTarget, to, sizeof actor->runTarget);
    actor->targetBase = uint8_t(base);
    ANIM_ChainSequence(&actor->anim, sequence, 1024, rate);
}
