// Instant replays: the recorder keeps the recent past of the scene as a ring of run-length
// coded differences between 448-byte scene images, and the player takes the scene over to
// walk that ring both ways. The ring's header is also the header of a saved replay image, so
// its layout is fixed; it holds no addresses (the ring is found by its offset from the
// header).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t REPLAY_BUFFERBYTES = 102400; // the block "replay": header and ring
constexpr int32_t REPLAY_HEADERBYTES = 972;
constexpr int32_t REPLAY_RINGBYTES = 101428;
constexpr int32_t REPLAY_IMAGEBYTES = 448;                // one scene image
constexpr int32_t REPLAY_MAXCODE = 2 * REPLAY_IMAGEBYTES; // the longest code of one image

// One player or umpire in a scene image. The words keep x (bits 0-17), and z (bits 0-17),
// the facing (bits 18-27, 1024 a turn) and the on-field bit (bit 28); the other bits are
// never written.
struct REPLAY_ActorImage {
    uint16_t sequence; // 0xffff none
    int16_t frame;
    uint16_t flags; // the low half of the part's flags
    uint8_t rootLock;
    uint8_t look; // the part's look bits 0-2, and its look kind in bits 3-7
    uint32_t xword;
    uint32_t zword;
};
static_assert(sizeof(REPLAY_ActorImage) == 16);

struct REPLAY_SceneImage {
    REPLAY_ActorImage players[20];
    REPLAY_ActorImage umpires[4];
    uint8_t controllers[8]; // per slot: side x 10 + fielding slot of its player, 255 none
    int32_t tick;           // the header's tick counter when the image was taken
    uint16_t ballShown;     // the ball's shown byte
    uint16_t pad398;
    int32_t ball[3]; // the ball's position
    uint32_t unused412;
    int32_t soundIds[2]; // -1 none
    int32_t soundFirst[2];
    int32_t soundSecond[2];
    int32_t soundThird[2];
};
static_assert(sizeof(REPLAY_SceneImage) == REPLAY_IMAGEBYTES);
static_assert(offsetof(REPLAY_SceneImage, umpires) == 320);
static_assert(offsetof(REPLAY_SceneImage, controllers) == 384);
static_assert(offsetof(REPLAY_SceneImage, tick) == 392);
static_assert(offsetof(REPLAY_SceneImage, ballShown) == 396);
static_assert(offsetof(REPLAY_SceneImage, ball) == 400);
static_assert(offsetof(REPLAY_SceneImage, soundIds) == 416);
static_assert(offsetof(REPLAY_SceneImage, soundThird) == 440);

// The 972-byte header. Positions in the ring: the write position is where the next byte
// goes; the read position counts bytes back from it to the record boundary the current
// image stands at.
struct REPLAY_Buffer {
    REPLAY_SceneImage saved; // the live scene while the player runs
    int32_t savedBall[3];
    REPLAY_SceneImage current; // the newest image, or the one shown during playback
    uint16_t frameIndex;       // records stepped back from the newest
    uint16_t frameCount;       // records walked + 1; 0 until the first image
    int32_t readPosition;
    int32_t ringOffset; // bytes from the header to the ring
    int32_t ringSize;
    int32_t bytesInUse;
    int32_t writePosition;
    uint16_t playState;    // 0 paused, 1 forward, 2 backward
    uint16_t stepState;    // 0 none, 1 stepped forward, 2 stepping forward, 3 and 4 back
    int32_t pendingIds[2]; // the sound events of the next image, -1 empty
    int32_t pendingFirst[2];
    int32_t pendingSecond[2];
    int32_t pendingThird[2];
    uint16_t ticksSinceRecord;
    uint16_t tickCounter;
};
static_assert(sizeof(REPLAY_Buffer) == REPLAY_HEADERBYTES);
static_assert(offsetof(REPLAY_Buffer, savedBall) == 448);
static_assert(offsetof(REPLAY_Buffer, current) == 460);
static_assert(offsetof(REPLAY_Buffer, frameIndex) == 908);
static_assert(offsetof(REPLAY_Buffer, readPosition) == 912);
static_assert(offsetof(REPLAY_Buffer, ringOffset) == 916);
static_assert(offsetof(REPLAY_Buffer, bytesInUse) == 924);
static_assert(offsetof(REPLAY_Buffer, playState) == 932);
static_assert(offsetof(REPLAY_Buffer, pendingIds) == 936);
static_assert(offsetof(REPLAY_Buffer, ticksSinceRecord) == 968);
static_assert(offsetof(REPLAY_Buffer, tickCounter) == 970);

extern REPLAY_Buffer *REPLAY_current; // null when there is none

// ---------------------------------------------------------------------------------------
// The buffer and the recorder.

void REPLAY_Create(); // when there is none: allocates, sets the ring and resets
void REPLAY_Destroy();
void REPLAY_SetCurrent(REPLAY_Buffer *buffer);
void REPLAY_Reset();
void REPLAY_RecordTick(int ticks);
// Notes a sound event for the next image (dropped when both slots are taken). Only the
// game's scene cues are kept: the audio front's commands 104..999.
void REPLAY_NoteSound(int id, int32_t first, int32_t second, int32_t third);
int REPLAY_IsSceneCue(int id);

// ---------------------------------------------------------------------------------------
// The player.

void REPLAY_StartPlayback();
void REPLAY_StopPlayback();
void REPLAY_PlaybackFrame();
int REPLAY_StepBack();    // 1 done, 0 at the oldest record (nothing changes)
int REPLAY_StepForward(); // 1 done, 0 at the newest image
int REPLAY_FramesFromEnd();
int REPLAY_FrameCount();

// Scene images of the live scene: capture takes it, apply puts it back.
void REPLAY_CaptureScene(REPLAY_SceneImage *image);
void REPLAY_ApplyScene(const REPLAY_SceneImage *image);

// ---------------------------------------------------------------------------------------
// The delta code: d = new - old byte by byte; a code byte c >= 0 stands for c + 2 zero
// bytes, c < 0 for the -c literal bytes that follow it.

// Codes old -> new into code (REPLAY_MAXCODE bytes); answers the code's length.
int REPLAY_EncodeDelta(const uint8_t *oldImage, const uint8_t *newImage, uint8_t *code);
// Adds (sign 1) or subtracts (sign -1) a code's delta to an image. Decoding stops at the end
// of the code or of the image.
void REPLAY_ApplyDelta(uint8_t *image, const uint8_t *code, int length, int sign);

// Checks the header of a buffer whose ring holds ringBytes bytes: positions and counts
// within the ring, the ring of the size this program writes (and no more than ringBytes
// hold). 1 sound, 0 not.
int REPLAY_CheckHeader(const REPLAY_Buffer *header, int32_t ringBytes);
