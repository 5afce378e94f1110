// A replay image read from a file: the checks, then, for an image they pass, the load and a
// playback that walks the whole ring both ways and plays it forward. The input is the
// image without the body of its snapshot (the saving word, the replay header, the first 20
// bytes of the snapshot, then the ring's bytes); the body is a snapshot of an empty game,
// so that the runs spend their time on the header and the ring.
#include "fuzzreplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!ramheapexists()) initram();
    constexpr size_t head = REPLAY_IMAGESNAPSHOT + 20;
    if (size < head || size > head + size_t(REPLAY_RINGBYTES)) return 0;
    static uint8_t *body = nullptr;
    if (!body) body = REPLAY_SnapshotGame("fuzz");
    if (!body) return 0;
    auto *image =
        static_cast<uint8_t *>(reservememadr("savereplay", REPLAY_IMAGETOTAL, defaultheapflags));
    if (!image) return 0;
    std::memset(image + REPLAY_IMAGERING, 0, size_t(REPLAY_RINGBYTES));
    std::memcpy(image + REPLAY_IMAGESNAPSHOT, body, size_t(REPLAY_SNAPSHOTBYTES));
    std::memcpy(image, data, head);
    std::memcpy(image + REPLAY_IMAGERING, data + head, size - head);
    if (REPLAY_CheckReplayImage(image, REPLAY_IMAGETOTAL) && REPLAY_LoadReplayImage(image)) {
        REPLAY_StartPlayback();
        REPLAY_PlaybackFrame();
        while (REPLAY_StepForward()) {
        }
        while (REPLAY_StepBack()) {
        }
        CONTROLLER_slots[0].newButtons = 0x800; // play forward
        for (int t = 0; t < 8; t++) {
            GAME_replayTickCount++;
            REPLAY_PlaybackFrame();
            CONTROLLER_slots[0].newButtons = 0;
        }
        REPLAY_StopPlayback();
    }
    REPLAY_SetCurrent(nullptr);
    releasememadr(image);
    return 0;
}
