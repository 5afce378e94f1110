// A replay file: the packed stream's stated size is checked before anything is allocated,
// the stream unpacked, the image checked, and an image that passes is loaded and played
// both ways through its whole ring.
#include "btree.h"
#include "fuzzreplay.h"
#include "save.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!ramheapexists()) initram();
    if (size > (1u << 20)) return 0;
    char why[256];
    if (SAVE_CheckReplayStream(data, int32_t(size), why, sizeof why) != SAVE_OK) return 0;
    const int32_t unpacked = BTREE_GetUnpackedSize(data, int32_t(size));
    if (unpacked != REPLAY_IMAGETOTAL) std::abort(); // the check holds the size to the image's
    auto *image = static_cast<uint8_t *>(reservememadr("replayrestore", unpacked, defaultheapflags));
    if (!image) return 0;
    if (BTREE_Unpack(data, int32_t(size), image) == unpacked &&
        SAVE_CheckReplayImage(image, unpacked, why, sizeof why) == SAVE_OK) {
        if (!REPLAY_LoadReplayImage(image)) std::abort();
        REPLAY_StartPlayback();
        REPLAY_PlaybackFrame();
        while (REPLAY_StepForward()) {
        }
        while (REPLAY_StepBack()) {
        }
        REPLAY_StopPlayback();
        REPLAY_SetCurrent(nullptr);
    }
    releasememadr(image);
    return 0;
}
