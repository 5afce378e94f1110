// The replay recorder and player.
#include "replay.h"

#include "anim.h"
#include "audio.h"
#include "camera.h"
#include "controller.h"
#include "gameblock.h"
#include "gameloop.h"
#include "mem.h"
#include "pause.h"
#include "r3dgame.h"
#include "save.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Keeps the newest scene as a whole image and the past as a ring of byte differences, so an older
// scene is reached by undoing records one by one. In play, REPLAY_RecordTick captures the scene,
// encodes its difference from the last image and appends it. REPLAY_StartPlayback puts the live
// scene aside and walks back to the oldest image; REPLAY_PlaybackFrame then steps through the
// images and writes them over the live players, umpires, controllers and ball. REPLAY_StopPlayback
// must run before recording can resume. REPLAY_current may be null, and most routines then do
// nothing.
REPLAY_Buffer *REPLAY_current = nullptr;

// PAUSE_ReplayPanelInput answers with these same bits, as its result is merged into the
// controller's.
enum : uint16_t {
    BUTTON_STEPBACK = 0x10,
    BUTTON_HELP = 0x20,
    BUTTON_STEPFORWARD = 0x40,
    BUTTON_CAMERA = 0x100,
    BUTTON_PLAY = 0x800,
};
// MODE_STARTING lasts until the first REPLAY_PlaybackFrame, which must show its image although no
// step has been taken yet.
enum : uint8_t { MODE_OFF = 0, MODE_PLAYING = 1, MODE_STARTING = 2 };
enum : int { PLAY_PAUSED = 0, PLAY_FORWARD = 1, PLAY_BACKWARD = 2 };

// The header holds an offset and not a pointer, so it stays right wherever the block lies in
// memory.
static uint8_t *ringof(REPLAY_Buffer *b) { return reinterpret_cast<uint8_t *>(b) + b->ringOffset; }

// The ring byte k bytes back from the write position (k >= 1 is the newest byte).
static uint8_t &back(REPLAY_Buffer *b, int32_t k) {
    // The remainder can be negative: in a ring of 100 bytes with the write position at 3, k = 5
    // gives -2 and then 98.
    int32_t at = (b->writePosition - k) % b->ringSize;
    if (at < 0) at += b->ringSize;
    return ringof(b)[at];
}

static uint8_t *bytesof(REPLAY_SceneImage *image) { return reinterpret_cast<uint8_t *>(image); }

// ---------------------------------------------------------------------------------------
// The delta code

int REPLAY_EncodeDelta(const uint8_t *oldImage, const uint8_t *newImage, uint8_t *code) {
    // Differences are taken modulo 256, so one record serves both directions: from 250 to 4 the
    // difference is 10, 250 + 10 wraps to 4, and 4 - 10 wraps back to 250. An image byte costs at
    // most two bytes of code, so code needs room for twice REPLAY_IMAGEBYTES.
    uint8_t d[REPLAY_IMAGEBYTES];
    for (int i = 0; i < REPLAY_IMAGEBYTES; i++) d[i] = uint8_t(newImage[i] - oldImage[i]);
    int n = 0;
    int i = 0;
    while (i < REPLAY_IMAGEBYTES) {
        // It takes two zeros to make a zero run; a lone zero starts a literal run instead.
        if (i + 1 < REPLAY_IMAGEBYTES && d[i] == 0 && d[i + 1] == 0) {
            // The zero run goes on to the first difference, at most 129 bytes: eight bytes
            // are looked at a time (the lowest byte of a little-endian word comes first).
            const int end = std::min(REPLAY_IMAGEBYTES, i + 129);
            int j = i + 2;
            if constexpr (std::endian::native == std::endian::little)
                for (uint64_t w; j + 8 <= end; j += 8) {
                    std::memcpy(&w, d + j, sizeof w);
                    // The word holds a difference somewhere; the byte loop below finds the exact
                    // place.
                    if (w) break;
                }
            while (j < end && d[j] == 0) j++;
            const int run = j - i;
            // Runs of 2 to 129 become 0 to 127, which leaves the top bit free to mark literals.
            code[n++] = uint8_t(run - 2);
            i += run;
            continue;
        }
        // A literal run: a byte followed by a 0 never extends a run.
        int run = 1;
        // The differences 5 6 0 0 are coded as 255 5, 255 6, 0: the 6 is followed by a zero, so it
        // does not join the 5 but gets a run of its own, and the final 0 stands for two zeros.
        while (i + run < REPLAY_IMAGEBYTES && run < 128 && d[i + run] != 0 &&
               !(i + run + 1 < REPLAY_IMAGEBYTES && d[i + run + 1] == 0))
            run++;
        // The count is stored negated: 3 becomes 253, and 128 stays 128, which reads back as -128.
        code[n++] = uint8_t(-run);
        std::memcpy(code + n, d + i, size_t(run));
        n += run;
        i += run;
    }
    return n;
}

// A positive sign turns the older image into the newer one; any other sign undoes that. Both the
// code's length and the image's size are tested at each byte, so code that is cut short or runs
// too long ends early and writes nothing outside the image.
void REPLAY_ApplyDelta(uint8_t *image, const uint8_t *code, int length, int sign) {
    int at = 0;
    int i = 0;
    while (i < length && at < REPLAY_IMAGEBYTES) {
        const int8_t c = int8_t(code[i++]);
        if (c >= 0) {
            at += c + 2;
            continue;
        }
        for (int k = 0; k < -c && i < length && at < REPLAY_IMAGEBYTES; k++, i++, at++)
            image[at] = uint8_t(sign > 0 ? image[at] + code[i] : image[at] - code[i]);
    }
}

// ---------------------------------------------------------------------------------------
// Scene images

static uint32_t putbits(uint32_t word, uint32_t mask, uint32_t value) {
    return (word & ~mask) | (value & mask);
}
// Moves bit 17 up to the sign bit and back, copying it on the way: 0x3ffff gives -1 and 0x20000
// gives -131072.
static int32_t signed18(uint32_t word) { return int32_t(word << 14) >> 14; }

// zword packs z in bits 0 to 17, the facing in bits 18 to 27 and the on-field bit in bit 28.
// Coordinates outside -131072 to 131071 wrap. position[1] is not stored, so applying an image
// leaves it as it is.
static void captureactor(REPLAY_ActorImage &out, const ANIM_Part &part, const int32_t *position,
                         int onfield) {
    out.sequence = uint16_t(part.sequence);
    out.frame = int16_t(part.frame);
    out.flags = uint16_t(part.flags);
    out.rootLock = part.rootLock;
    // The look kind goes with the bits: the head turn recomputes its target from it on
    // every frame, so a replayed frame turns the head where the live one did.
    out.look = uint8_t((part.lookFlags & 7) | (uint32_t(part.lookKind) & 31) << 3);
    out.xword = putbits(out.xword, 0x3ffff, uint32_t(position[0]));
    uint32_t z = putbits(out.zword, 0x3ffff, uint32_t(position[2]));
    z = putbits(z, 0x3ffu << 18, uint32_t(part.facing) << 18);
    out.zword = putbits(z, 1u << 28, onfield ? 1u << 28 : 0);
}

static int applyactor(const REPLAY_ActorImage &in, ANIM_Part &part, int32_t *position) {
    // A sequence of -1 was stored as 0xffff and has to come back as -1, not 65535.
    part.sequence = in.sequence == 0xffff ? -1 : int32_t(in.sequence);
    part.frame = in.frame;
    // The image has the low 16 flags only; the upper half keeps its live value.
    part.flags = (part.flags & 0xffff0000u) | in.flags;
    part.rootLock = in.rootLock;
    part.lookFlags = uint8_t((part.lookFlags & ~7u) | (in.look & 7));
    // Five bits can hold up to 31, so a kind above 17 is replaced before it reaches the animation.
    part.lookKind = in.look >> 3 <= 17 ? in.look >> 3 : 11; // 11 looks nowhere
    part.facing = int32_t((in.zword >> 18) & 0x3ff);
    position[0] = signed18(in.xword);
    position[2] = signed18(in.zword);
    return (in.zword >> 28) & 1;
}

// A slot's byte from the player it drives.
static uint8_t controllerbyte(int32_t actor) {
    // Slots 0 to 9 are written as they are, or with 10 added when the side bit is set: slot 3
    // gives 3 or 13. 255 means that there is no such player.
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a || a->fieldingSlot > 9) return 255;
    return uint8_t((a->teamBits & GAME_TB_SIDE ? 10u : 0u) + a->fieldingSlot);
}

// The player a slot's byte names, GAME_NONE when none does.
static int32_t controlleractor(uint8_t code) {
    if (code >= 20) return GAME_NONE;
    const uint32_t side = code >= 10 ? uint32_t(GAME_TB_SIDE) : 0u;
    for (int i = 0; i < GAME_ACTORS; i++)
        if ((GAME_actors[i].teamBits & GAME_TB_SIDE) == side &&
            GAME_actors[i].fieldingSlot == code % 10)
            return i;
    return GAME_NONE;
}

void REPLAY_CaptureScene(REPLAY_SceneImage *image) {
    for (int i = 0; i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        captureactor(image->players[i], a.anim, a.position, a.teamBits & GAME_TB_ONFIELD);
    }
    for (int i = 0; i < GAME_UMPIRES; i++) {
        const GAME_Umpire &u = GAME_umpires[i];
        captureactor(image->umpires[i], u.anim, u.position, u.moving & 1);
    }
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        image->controllers[c] = controllerbyte(CONTROLLER_slots[c].actor);
    image->tick = REPLAY_current ? int16_t(REPLAY_current->tickCounter) : 0;
    image->ballShown = BALL_state.live;
    std::memcpy(image->ball, BALL_state.position, sizeof image->ball);
    for (int k = 0; k < 2; k++) {
        // Left empty here because REPLAY_RecordTick fills in the noted sounds after the capture;
        // the first image and the saved live scene carry none.
        image->soundIds[k] = -1;
        image->soundFirst[k] = image->soundSecond[k] = image->soundThird[k] = -1;
    }
}

void REPLAY_ApplyScene(const REPLAY_SceneImage *image) {
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        const int onfield = applyactor(image->players[i], a.anim, a.position);
        a.teamBits = onfield ? a.teamBits | GAME_TB_ONFIELD : a.teamBits & ~GAME_TB_ONFIELD;
        // Cleared for every player before the slots are handed out below; otherwise a player
        // steered in the previous image would keep a controller that this image gives to someone
        // else.
        a.controller = GAME_NONE;
    }
    for (int i = 0; i < GAME_UMPIRES; i++) {
        GAME_Umpire &u = GAME_umpires[i];
        const int present = applyactor(image->umpires[i], u.anim, u.position);
        u.moving = uint16_t((u.moving & ~1u) | uint16_t(present));
    }
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        const int32_t actor = controlleractor(image->controllers[c]);
        CONTROLLER_slots[c].actor = actor;
        if (GAME_Actor *a = GAME_ActorAt(actor)) a->controller = c;
    }
    BALL_state.live = uint8_t(image->ballShown);
    std::memcpy(BALL_state.position, image->ball, sizeof image->ball);
}

// ---------------------------------------------------------------------------------------
// The buffer

void REPLAY_Reset() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b) return;
    for (int k = 0; k < 2; k++) {
        b->pendingIds[k] = -1;
        b->pendingFirst[k] = b->pendingSecond[k] = b->pendingThird[k] = -1;
    }
    b->writePosition = 0;
    b->ticksSinceRecord = 0;
    b->tickCounter = 0;
    // A count of 0 is what makes the next recording start from a whole image, so the old contents
    // of current need no clearing.
    b->frameCount = 0;
    b->bytesInUse = 0;
    b->readPosition = 0;
    b->frameIndex = 0;
}

static void resethook() { REPLAY_Reset(); }

void REPLAY_Create() {
    // Set before the early return, so the hook is in place even when a buffer already exists.
    ANIM_link.replayReset = resethook; // a new pitcher bank empties the ring
    if (REPLAY_current) return;
    void *block = reservememadr("replay", REPLAY_BUFFERBYTES, defaultheapflags);
    if (!block) return;
    std::memset(block, 0, REPLAY_BUFFERBYTES);
    REPLAY_Buffer *b = static_cast<REPLAY_Buffer *>(block);
    b->ringOffset = REPLAY_HEADERBYTES;
    b->ringSize = REPLAY_RINGBYTES;
    // Has to come before REPLAY_Reset, which works on REPLAY_current.
    REPLAY_current = b;
    GAME_block.replayCurrent = 1;
    REPLAY_Reset();
}

void REPLAY_Destroy() {
    const uint8_t *loaded = SAVE_GetLoadedReplay();
    const auto *at = reinterpret_cast<const uint8_t *>(REPLAY_current);
    // A buffer four bytes into the loaded replay is part of that replay's memory and not a block
    // of its own, so it is only let go of here.
    if (at && !(loaded && at == loaded + 4)) releasememadr(REPLAY_current);
    REPLAY_current = nullptr;
    GAME_block.replayCurrent = 0;
}

// The previous buffer is not released; that is left to the caller.
void REPLAY_SetCurrent(REPLAY_Buffer *buffer) {
    REPLAY_current = buffer;
    GAME_block.replayCurrent = buffer ? 1 : 0;
}

int REPLAY_IsSceneCue(int id) { return id >= 104 && id <= 999; }

// Holds up to two cues between records; a third is dropped. Nothing is noted while a replay is
// playing.
void REPLAY_NoteSound(int id, int32_t first, int32_t second, int32_t third) {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b || !REPLAY_IsSceneCue(id) || GAME_state[GAME_REPLAYPLAYING]) return;
    for (int k = 0; k < 2; k++) {
        if (b->pendingIds[k] != -1) continue;
        b->pendingIds[k] = id;
        b->pendingFirst[k] = first;
        b->pendingSecond[k] = second;
        b->pendingThird[k] = third;
        return;
    }
}

// ---------------------------------------------------------------------------------------
// The recorder

static void writebyte(REPLAY_Buffer *b, uint8_t value) {
    ringof(b)[b->writePosition] = value;
    if (++b->writePosition >= b->ringSize) b->writePosition = 0;
    // Once the ring is full the count stays at its size and new bytes overwrite the oldest. The
    // oldest record may then be cut in two, which REPLAY_StepBack notices because its length
    // reaches past the bytes in use.
    if (b->bytesInUse < b->ringSize) b->bytesInUse++;
}

void REPLAY_RecordTick(int ticks) {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b || GAME_state[GAME_REPLAYPLAYING]) return;
    b->ticksSinceRecord = uint16_t(b->ticksSinceRecord + ticks);
    b->tickCounter = uint16_t(b->tickCounter + ticks);
    if (b->ticksSinceRecord < 2) return;
    // The first image has nothing to differ from, so it is kept whole and no record is written.
    // The count of 1 only says that an image exists: later records do not raise it, and
    // REPLAY_StartPlayback counts the real number.
    if (b->frameCount == 0) {
        REPLAY_CaptureScene(&b->current);
        b->frameCount = 1;
        return;
    }
    // Copied first because the capture overwrites current in place.
    REPLAY_SceneImage old = b->current;
    REPLAY_CaptureScene(&b->current);
    for (int k = 0; k < 2; k++) {
        // The sounds become part of the image before it is encoded, so they travel in the
        // difference like everything else, and the slots are freed for the next record.
        b->current.soundIds[k] = b->pendingIds[k];
        b->current.soundFirst[k] = b->pendingFirst[k];
        b->current.soundSecond[k] = b->pendingSecond[k];
        b->current.soundThird[k] = b->pendingThird[k];
        b->pendingIds[k] = -1;
        b->pendingFirst[k] = b->pendingSecond[k] = b->pendingThird[k] = -1;
    }
    uint8_t code[REPLAY_MAXCODE];
    const int n = REPLAY_EncodeDelta(bytesof(&old), bytesof(&b->current), code);
    // The length covers the code and the two bytes at each end, which let the ring be walked both
    // ways. It is written high byte first: 300 bytes of code give 304, stored as 1 and 48.
    const int length = n + 4;
    writebyte(b, uint8_t(length >> 8));
    writebyte(b, uint8_t(length));
    for (int i = 0; i < n; i++) writebyte(b, code[i]);
    writebyte(b, uint8_t(length >> 8));
    writebyte(b, uint8_t(length));
    b->ticksSinceRecord = 0;
}

// ---------------------------------------------------------------------------------------
// Stepping

// The code of the record whose first length byte lies `start` bytes back, applied.
static void decoderecord(REPLAY_Buffer *b, int32_t start, int length, int sign) {
    uint8_t code[REPLAY_MAXCODE];
    // Keeps a wrong length in the ring from overrunning the local array.
    const int n = length - 4 < REPLAY_MAXCODE ? length - 4 : REPLAY_MAXCODE;
    // Skips the two leading length bytes. For a newest record of 304 bytes, start is 304 and the
    // code lies 302 down to 3 bytes back.
    for (int i = 0; i < n; i++) code[i] = back(b, start - 2 - i);
    REPLAY_ApplyDelta(bytesof(&b->current), code, n, sign);
}

int REPLAY_StepBack() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b) return 0;
    // The read position is a distance back from the write position: 0 at the newest image, growing
    // by a whole record with each step back.
    const int32_t r = b->readPosition;
    if (r < 0 || r + 2 > b->bytesInUse) return 0;
    // The record to undo ends at distance r + 1, so its trailing length is read first and tells
    // where it begins. From r = 0, a length of 304 puts its first byte 304 back, and r becomes
    // 304.
    const int length = back(b, r + 2) << 8 | back(b, r + 1);
    if (length < 4 || r + length > b->bytesInUse) return 0;
    // Both ends of a record carry its length; a ring that says otherwise ends here.
    if ((back(b, r + length) << 8 | back(b, r + length - 1)) != length) return 0;
    decoderecord(b, r + length, length, -1);
    b->readPosition = r + length;
    b->frameIndex++;
    return 1;
}

int REPLAY_StepForward() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b) return 0;
    const int32_t r = b->readPosition;
    if (r <= 2 || r > b->bytesInUse || b->frameIndex == 0) return 0;
    // Going forward, the record starts at distance r itself, so its leading length is read here
    // and the trailing copy is checked below. From r = 304 with length 304, the copy lies at 2 and
    // 1 and r returns to 0.
    const int length = back(b, r) << 8 | back(b, r - 1);
    if (length < 4 || length > r) return 0;
    if ((back(b, r - length + 2) << 8 | back(b, r - length + 1)) != length) return 0;
    decoderecord(b, r, length, 1);
    b->readPosition = r - length;
    b->frameIndex--;
    return 1;
}

// During playback this is the place of the shown image counted from the oldest: of 100 images, the
// oldest has index 99 and gives 1, the newest has index 0 and gives 100.
int REPLAY_FramesFromEnd() {
    return REPLAY_current ? REPLAY_current->frameCount - REPLAY_current->frameIndex : 0;
}
int REPLAY_FrameCount() { return REPLAY_current ? REPLAY_current->frameCount : 0; }

// ---------------------------------------------------------------------------------------
// The player

static void poseafresh(ANIM_Part &part) {
    // The jump from a replayed scene back to the live one leaves the remembered sequence, frame
    // and key out of date, so they are all dropped.
    part.bonesDirty = 1;
    part.lastSequence = -1;
    part.lastFrame = -1;
    part.keyIndex = -1;
    part.decodedTicks = -1;
    part.stepState = 0;
}

// Ticks are counted in 16 bits: the clock keeps only those of an image's tick (a word
// read from a file may hold anything), and compares across their wrap.
static void setclock() { GAME_replayTickCount = int16_t(REPLAY_current->current.tick); }
static bool clockreached() {
    const uint32_t clock = uint32_t(GAME_replayTickCount),
                   tick = uint32_t(REPLAY_current->current.tick);
    // The 16-bit difference is read as signed. For an image tick of -32768, a clock of 32767 gives
    // 65535, taken as -1, so the step is not due; at 32768 the difference is 0 and it is.
    return int16_t(uint16_t(clock - tick)) >= 0;
}

void REPLAY_StartPlayback() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b || GAME_state[GAME_REPLAYPLAYING]) return;
    // Without an image there is nothing to show.
    if (b->frameCount == 0) return;
    // An image saved while it was being watched goes back to its newest image first.
    while (b->readPosition > 0 && REPLAY_StepForward()) {
    }
    CAMERA_CycleReplayCamera(0);
    GAME_state[GAME_REPLAYPLAYING] = MODE_STARTING;
    b->playState = PLAY_PAUSED;
    b->stepState = 0;
    // The live scene is captured only when none is being held, so that a replayed scene cannot
    // take its place.
    if (!GAME_block.savedScene) {
        REPLAY_CaptureScene(&b->saved);
        std::memcpy(b->savedBall, BALL_state.position, sizeof b->savedBall);
        GAME_block.savedScene = 1;
    }
    b->frameIndex = 0;
    b->readPosition = 0;
    // Counts the images by undoing every record that can still be read, so playback opens on the
    // oldest one, with frameIndex at frameCount - 1.
    b->frameCount = 1;
    while (REPLAY_StepBack()) b->frameCount++;
    setclock();
}

void REPLAY_StopPlayback() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b || !GAME_state[GAME_REPLAYPLAYING]) return;
    CAMERA_LeaveReplayCamera();
    GAME_state[GAME_REPLAYPLAYING] = MODE_OFF;
    REPLAY_ApplyScene(&b->saved);
    std::memcpy(BALL_state.position, b->savedBall, sizeof b->savedBall);
    // Each playback keeps the live scene of its own start.
    GAME_block.savedScene = 0;
    // Recording takes its next difference from current and appends it after the newest record, so
    // current must be the newest image again or the chain of records would break here.
    while (b->frameIndex > 0 && REPLAY_StepForward()) {
    }
    b->playState = PLAY_PAUSED;
    b->stepState = 0;
    for (GAME_Actor &a : GAME_actors) poseafresh(a.anim);
    for (GAME_Umpire &u : GAME_umpires) poseafresh(u.anim);
}

static void steps(int forward, int count) {
    for (int i = 0; i < count; i++)
        if (!(forward ? REPLAY_StepForward() : REPLAY_StepBack())) return;
}

static void buttons(REPLAY_Buffer *b, int pressed, int held, int &result) {
    // One of these buttons acts per frame, in this order; help is handled separately below. In
    // stepState, 1 and 2 belong to stepping forward and 3 and 4 to stepping back; 2 and 4 are the
    // fast stages, which move two images at a time.
    if (pressed & BUTTON_CAMERA) {
        CAMERA_CycleReplayCamera(1);
        b->playState = PLAY_PAUSED;
        b->stepState = 0;
        result = 9;
    } else if (pressed & BUTTON_PLAY) {
        if (b->playState == PLAY_FORWARD || b->playState == PLAY_BACKWARD) {
            b->playState = PLAY_PAUSED;
        } else {
            b->playState = PLAY_FORWARD;
            // The clock restarts at the shown image's tick, so whatever it read during the pause
            // has no effect on the next step.
            setclock();
        }
        b->stepState = 0;
    } else if (pressed & BUTTON_STEPFORWARD) {
        steps(1, b->stepState == 2 ? 2 : 1);
        b->playState = PLAY_PAUSED;
        // Comes after the steps, which depend on the old stage. A further press before the button
        // is seen released raises 1 to 2.
        b->stepState = b->stepState == 1 || b->stepState == 2 ? 2 : 1;
    } else if (pressed & BUTTON_STEPBACK) {
        steps(0, b->stepState == 4 ? 2 : 1);
        b->playState = PLAY_PAUSED;
        b->stepState = b->stepState == 3 || b->stepState == 4 ? 4 : 3;
    } else {
        if ((b->stepState == 1 || b->stepState == 2) && !(held & BUTTON_STEPFORWARD))
            b->stepState = 0;
        if ((b->stepState == 3 || b->stepState == 4) && !(held & BUTTON_STEPBACK)) b->stepState = 0;
        // In the fast stage a held button goes on stepping without new presses, until the test
        // above sees it released.
        if (b->stepState == 2) steps(1, 2);
        if (b->stepState == 4) steps(0, 2);
    }
    if (pressed & BUTTON_HELP) {
        b->playState = PLAY_PAUSED;
        PAUSE_ToggleHelp();
    }
}

void REPLAY_PlaybackFrame() {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b || !GAME_state[GAME_REPLAYPLAYING]) return;
    // Remembered before any input, so that the end of the routine can tell whether some step
    // changed the image.
    const int index = b->frameIndex;
    const CONTROLLER_Slot *owner = CONTROLLER_Record(PAUSE_GetOwnerController());
    int pressed = owner ? owner->newButtons : 0;
    int held = owner ? owner->heldButtons : 0;
    int command = -1;
    pressed |= PAUSE_ReplayPanelInput(&command);
    if (PAUSE_IsHelpShown()) {
        command = -1;
        // While help is shown only its own button gets through, so that it can be closed again.
        pressed &= BUTTON_HELP;
        held &= BUTTON_HELP;
    }

    int result = -1;
    switch (command) {
        case 1: b->playState = PLAY_PAUSED; break;
        case 2:
            b->playState = PLAY_BACKWARD;
            setclock();
            break;
        case 5:
            while (REPLAY_StepForward()) {
            }
            setclock();
            break;
        case 6:
            while (REPLAY_StepBack()) {
            }
            setclock();
            break;
        default: break;
    }
    // Commands 7 and 10 do nothing in this routine but are passed on to the panel's highlight.
    // This precedes the buttons, so a camera press can replace the result with 9.
    if (command == 5 || command == 6 || command == 7 || command == 10) result = command;
    buttons(b, pressed, held, result);

    // Playing moves at most one image per call, and running out of records at either end pauses.
    if (b->playState == PLAY_FORWARD && clockreached()) {
        if (!REPLAY_StepForward()) b->playState = PLAY_PAUSED;
    } else if (b->playState == PLAY_BACKWARD && clockreached()) {
        if (!REPLAY_StepBack()) b->playState = PLAY_PAUSED;
    }

    // An unchanged image is not applied again, so its sounds are not repeated on every frame of a
    // pause. After a jump over many images, only the sounds of the one landed on are played.
    if (b->frameIndex != index || GAME_state[GAME_REPLAYPLAYING] == MODE_STARTING) {
        GAME_state[GAME_REPLAYPLAYING] = MODE_PLAYING;
        REPLAY_ApplyScene(&b->current);
        std::memcpy(BALL_state.previous, BALL_state.position, sizeof BALL_state.previous);
        BALL_state.previous[1] = 0;
        for (int k = 0; k < 2; k++)
            if (REPLAY_IsSceneCue(b->current.soundIds[k]))
                AUDIO_Command(b->current.soundIds[k], b->current.soundFirst[k]);
    }
    R3D_UpdateBallTrail();
    PAUSE_ReplayPanelHighlight(result);
}

// ---------------------------------------------------------------------------------------
// Checks

int REPLAY_CheckHeader(const REPLAY_Buffer *h, int32_t ringBytes) {
    if (!h || h->ringSize != REPLAY_RINGBYTES || ringBytes < h->ringSize) return 0;
    if (h->bytesInUse < 0 || h->bytesInUse > h->ringSize) return 0;
    if (h->writePosition < 0 || h->writePosition >= h->ringSize) return 0;
    // Until the ring wraps, the bytes in use are the bytes written.
    if (h->bytesInUse < h->ringSize && h->writePosition != h->bytesInUse) return 0;
    // Need not be 0: the buffer may have been saved in the middle of a playback.
    if (h->readPosition < 0 || h->readPosition > h->bytesInUse) return 0;
    if (h->frameIndex > h->frameCount) return 0;
    // Records are only differences, so without an image there would be nothing to apply them to.
    if (h->bytesInUse > 0 && h->frameCount == 0) return 0;
    // The limits are PLAY_BACKWARD and the last of the four stepping stages.
    if (h->playState > 2 || h->stepState > 4) return 0;
    return 1;
}
