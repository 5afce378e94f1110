// The ring walk over arbitrary ring bytes: the first eight bytes give the bytes in use and
// the read position, the rest is the ring from its start. Every step must stay inside the
// ring and the 448-byte image, and a walk back and forth must end where it began.
#include "fuzzreplay.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!ramheapexists()) initram();
    if (size < 8) return 0;
    REPLAY_Create();
    REPLAY_Buffer *b = REPLAY_current;
    if (!b) return 0;
    uint32_t used, wrap;
    std::memcpy(&used, data, 4);
    std::memcpy(&wrap, data + 4, 4);
    const size_t ringbytes = size - 8 < size_t(b->ringSize) ? size - 8 : size_t(b->ringSize);
    uint8_t *ring = reinterpret_cast<uint8_t *>(b) + b->ringOffset;
    std::memset(ring, 0, size_t(b->ringSize));
    std::memcpy(ring, data + 8, ringbytes);
    b->bytesInUse = int32_t(used % uint32_t(b->ringSize + 1));
    b->writePosition = int32_t(wrap % uint32_t(b->ringSize));
    b->readPosition = 0;
    b->frameIndex = 0;
    b->frameCount = 1;
    if (!REPLAY_CheckHeader(b, b->ringSize)) b->bytesInUse = b->writePosition;
    GAME_block.savedScene = 0;
    GAME_state[GAME_REPLAYPLAYING] = 0;
    REPLAY_StartPlayback();
    const REPLAY_SceneImage oldest = b->current;
    int back = b->frameIndex;
    while (REPLAY_StepForward()) back--;
    if (back != 0) std::abort();
    while (REPLAY_StepBack()) {
    }
    if (std::memcmp(&oldest, &b->current, sizeof oldest) != 0) std::abort();
    REPLAY_StopPlayback();
    REPLAY_Destroy();
    return 0;
}
