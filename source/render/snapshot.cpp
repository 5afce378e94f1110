// The game snapshot and the replay image.
#include "snapshot.h"

#include "anim.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "mem.h"
#include "replay.h"
#include "strategy.h"

#include <algorithm>
#include <cstring>

// Freezes the live game into one flat block of bytes and puts it back, alone or together with the
// replay ring. A block starts with a magic word, a tag and two layout hashes, followed by raw
// copies of the global structs at fixed offsets, which the assertions below tie to the struct
// sizes. Restoring tests size, magic and hashes before it writes to the globals, then copies the
// game block and settings back and repairs the fields that belong to the running program, such as
// pose buffers and controller sides. A replay image wraps such a snapshot between a replay header
// and its ring, and the loaded image itself becomes the current replay buffer.
static_assert(REPLAY_SNAPBLOCK + sizeof(GAME_Block) == REPLAY_SNAPSETTINGS);
static_assert(REPLAY_SNAPSETTINGS + sizeof(FE_Settings) == REPLAY_SNAPMANAGER);
static_assert(REPLAY_SNAPMANAGER + EMANAGER_STATEBYTES == REPLAY_SNAPSHOTBYTES);
// The header takes the 972 bytes from 4 to 976, and 976 + 128704 = 129680 puts the ring straight
// after the snapshot.
static_assert(REPLAY_IMAGEHEADER + REPLAY_HEADERBYTES == REPLAY_IMAGESNAPSHOT);
static_assert(REPLAY_IMAGESNAPSHOT + REPLAY_SNAPSHOTBYTES == REPLAY_IMAGERING);
static_assert(REPLAY_IMAGERING + REPLAY_RINGBYTES == REPLAY_IMAGETOTAL);

// ---------------------------------------------------------------------------------------
// Fingerprints: a hash of the sizes and offsets the bytes depend on, so that a program whose
// records are laid out otherwise does not read a snapshot as its own.

static constexpr uint32_t mix(uint32_t h, size_t v) {
    // An FNV-1a step over the low four bytes of v, lowest first. Shifting instead of reading
    // memory makes the result independent of byte order.
    for (int i = 0; i < 4; i++) h = (h ^ uint32_t((v >> (8 * i)) & 0xff)) * 16777619u;
    return h;
}

static constexpr uint32_t layoutprint() {
    // The order of the entries counts as much as their values, so adding, removing or moving one
    // changes the hash and makes existing snapshots fail their check.
    constexpr size_t fields[] = {
        sizeof(GAME_Block),
        sizeof(GAME_Actor),
        sizeof(GAME_Umpire),
        sizeof(GAME_Coach),
        sizeof(CONTROLLER_Slot),
        sizeof(ANIM_Part),
        sizeof(BALL_State),
        sizeof(BALL_Work),
        sizeof(GAME_State),
        sizeof(GAME_EventLog),
        sizeof(PLAYERDB_PlayerRatings),
        sizeof(PLAYERDB_PitcherRatings),
        sizeof(STATS_BattingSlot),
        sizeof(STATS_PitchingSlot),
        offsetof(GAME_Block, playState),
        offsetof(GAME_Block, runners),
        offsetof(GAME_Block, recordMark),
        offsetof(GAME_Block, basePoints),
        offsetof(GAME_Block, battingOrder),
        offsetof(GAME_Block, actors),
        offsetof(GAME_Block, umpires),
        offsetof(GAME_Block, coaches),
        offsetof(GAME_Block, controllers),
        offsetof(GAME_Block, gamePlayers),
        offsetof(GAME_Block, gamePitchers),
        offsetof(GAME_Block, names),
        offsetof(GAME_Block, rosterIds),
        offsetof(GAME_Block, statsBatting),
        offsetof(GAME_Block, statsPitching),
        offsetof(GAME_Block, ball),
        offsetof(GAME_Block, ballWork),
        offsetof(GAME_Block, linkGame),
        offsetof(GAME_Block, state),
        offsetof(GAME_Block, score),
        offsetof(GAME_Block, eventLog),
        offsetof(GAME_Block, savedScene),
        offsetof(GAME_Actor, position),
        offsetof(GAME_Actor, controller),
        offsetof(GAME_Actor, teamBits),
        offsetof(GAME_Actor, swingFlags),
        offsetof(GAME_Actor, flagWord),
        offsetof(GAME_Actor, pickoff),
        offsetof(ANIM_Part, callback),
        offsetof(ANIM_Part, jointAngles),
        offsetof(ANIM_Part, boneMatrices),
        offsetof(ANIM_Part, angleStep),
        offsetof(ANIM_Part, pitcherBankId),
        offsetof(ANIM_Part, lookKind),
        offsetof(ANIM_Part, poseJoints),
        offsetof(BALL_State, knuckle),
        offsetof(BALL_State, path),
        offsetof(BALL_Work, simFine),
    };
    uint32_t h = 2166136261u;
    for (size_t v : fields) h = mix(h, v);
    return h;
}

static constexpr uint32_t formatprint() {
    // The first entry is raised by hand for changes in meaning that leave sizes and offsets as
    // they were, which the other entries could not reveal.
    constexpr size_t fields[] = {
        3, // the snapshot's own format (2: the scene image keeps the look kind; 3: the block
           // carries the bullpen's warm-up places and the alignment spots)
        REPLAY_SNAPSHOTBYTES,
        sizeof(FE_Settings),
        EMANAGER_STATEBYTES,
        sizeof(REPLAY_Buffer),
        sizeof(REPLAY_SceneImage),
        REPLAY_RINGBYTES,
        offsetof(REPLAY_Buffer, current),
        offsetof(REPLAY_Buffer, pendingIds),
    };
    uint32_t h = 2166136261u;
    for (size_t v : fields) h = mix(h, v);
    return h;
}

uint32_t REPLAY_LayoutFingerprint() { return layoutprint(); }
uint32_t REPLAY_FormatFingerprint() { return formatprint(); }

static uint32_t word(const uint8_t *at) {
    uint32_t v;
    // Copying the bytes avoids a cast to a wider type, so the position need not be aligned.
    std::memcpy(&v, at, 4);
    return v;
}
static void setword(uint8_t *at, uint32_t v) { std::memcpy(at, &v, 4); }

// ---------------------------------------------------------------------------------------
// Taking

static void fillsnapshot(uint8_t *s, const char *tag) {
    // Clearing first leaves zeros after a short tag and in any byte not written below.
    std::memset(s, 0, REPLAY_SNAPSHOTBYTES);
    setword(s, uint32_t(REPLAY_SNAPSHOTMAGIC));
    // At most eight bytes are taken and no terminator is added: a tag of three characters is
    // followed by five zeros, one of eight fills the field.
    if (tag) std::memcpy(s + REPLAY_SNAPTAG, tag, strnlen(tag, 8));
    setword(s + REPLAY_SNAPLAYOUT, layoutprint());
    setword(s + REPLAY_SNAPFORMAT, formatprint());
    std::memcpy(s + REPLAY_SNAPBLOCK, &GAME_block, sizeof GAME_block);
    // Whether a replay buffer exists is a matter for the running program, so the copy says no and
    // the restore sets the word again if there is one.
    setword(s + REPLAY_SNAPBLOCK + offsetof(GAME_Block, replayCurrent), 0);
    std::memcpy(s + REPLAY_SNAPSETTINGS, &FE_settings, sizeof FE_settings);
    std::memcpy(s + REPLAY_SNAPMANAGER, &EMANAGER_state, sizeof EMANAGER_state);
}

static ANIM_Part *partof(int i);

int REPLAY_HasPoses(const uint8_t *s, int32_t size) {
    // The size is tested before the tag is read, since the tag lies just past the end of a plain
    // snapshot.
    return s && size >= REPLAY_SUSPENDEDBYTES && word(s + REPLAY_SNAPSHOTBYTES) == REPLAY_POSEMAGIC;
}

uint8_t *REPLAY_SnapshotGame(const char *tag) {
    auto *s =
        static_cast<uint8_t *>(reservememadr("savegame", REPLAY_SUSPENDEDBYTES, defaultheapflags));
    if (!s) return nullptr;
    fillsnapshot(s, tag);
    uint8_t *poses = s + REPLAY_SNAPSHOTBYTES;
    // The zeros stay in place for parts without an angle buffer and for the carried area after the
    // poses.
    std::memset(poses, 0, REPLAY_POSEBYTES);
    setword(poses, uint32_t(REPLAY_POSEMAGIC));
    for (int i = 0; i < REPLAY_POSEPARTS; i++) {
        const ANIM_Part *p = partof(i);
        // Each part has a slot of fixed size, eight bytes a joint, however many joints it uses.
        // With 20 joints a slot is 160 bytes, so part 2 starts at 4 + 320 = 324.
        const int16_t *angles = ANIM_JointAngles(p);
        if (angles)
            std::memcpy(poses + 4 + i * ANIM_MAXJOINTS * 8, angles,
                        size_t(std::min<int>(p->poseJoints, ANIM_MAXJOINTS)) * 8);
    }
    return s;
}

uint8_t *REPLAY_BuildReplayImage(const char *tag, int32_t *size) {
    REPLAY_Buffer *b = REPLAY_current;
    if (!b) return nullptr;
    // The total follows the buffer's own ring size, so the caller needs *size to know how much to
    // save.
    const int32_t total = REPLAY_IMAGERING + b->ringSize;
    auto *image = static_cast<uint8_t *>(reservememadr("savereplay", total, defaultheapflags));
    if (!image) return nullptr;
    setword(image, 0);
    fillsnapshot(image + REPLAY_IMAGESNAPSHOT, tag);
    std::memcpy(image + REPLAY_IMAGEHEADER, b, REPLAY_HEADERBYTES);
    std::memcpy(image + REPLAY_IMAGERING, reinterpret_cast<uint8_t *>(b) + b->ringOffset,
                size_t(b->ringSize));
    // The image keeps the ring the way it is recorded: at its newest image, not playing.
    auto *h = reinterpret_cast<REPLAY_Buffer *>(image + REPLAY_IMAGEHEADER);
    // The offset counts from the header, not from the image: 129680 - 4 = 129676, which skips the
    // snapshot lying between header and ring.
    h->ringOffset = REPLAY_IMAGERING - REPLAY_IMAGEHEADER;
    // Stepping works on the current buffer, so the copy takes that place for the loop and the live
    // replay keeps its position. The live buffer must be made current again before returning.
    REPLAY_SetCurrent(h);
    while (h->readPosition > 0 && REPLAY_StepForward()) {
    }
    REPLAY_SetCurrent(b);
    // These are cleared even if stepping stopped early, so that the saved header describes a ring
    // that is not being played.
    h->readPosition = 0;
    h->frameIndex = 0;
    h->playState = 0;
    h->stepState = 0;
    if (size) *size = total;
    return image;
}

// ---------------------------------------------------------------------------------------
// Checks

int REPLAY_CheckSnapshot(const uint8_t *s, int32_t size) {
    if (!s || size < REPLAY_SNAPSHOTBYTES) return 0;
    return word(s) == uint32_t(REPLAY_SNAPSHOTMAGIC) &&
           word(s + REPLAY_SNAPLAYOUT) == layoutprint() &&
           word(s + REPLAY_SNAPFORMAT) == formatprint();
}

int REPLAY_CheckReplayImage(const uint8_t *image, int32_t size) {
    if (!image || size < REPLAY_IMAGERING) return 0;
    // The size test above already covers the whole snapshot, so its fixed size can be passed here.
    if (!REPLAY_CheckSnapshot(image + REPLAY_IMAGESNAPSHOT, REPLAY_SNAPSHOTBYTES)) return 0;
    REPLAY_Buffer h;
    std::memcpy(&h, image + REPLAY_IMAGEHEADER, sizeof h);
    // The header is checked against the bytes left for the ring: a full image of 231108 bytes
    // leaves 101428.
    return REPLAY_CheckHeader(&h, size - REPLAY_IMAGERING);
}

// The size of a heap block at p, or the size given when p is no block of the heap.
static int32_t heldbytes(const void *p, int32_t assumed) {
    const int32_t n = checkedblocksize(p);
    return n >= 0 ? n : assumed;
}

const uint8_t *REPLAY_PlayCarried(const uint8_t *s) {
    // A pointer that is no heap block counts as a plain snapshot of 128704 bytes, too short for
    // poses, and so gives null.
    return s && REPLAY_HasPoses(s, heldbytes(s, REPLAY_SNAPSHOTBYTES))
               ? s + REPLAY_SNAPSHOTBYTES + REPLAY_PLAYCARRIEDAT
               : nullptr;
}

// ---------------------------------------------------------------------------------------
// Restoring

// The fields of an animation part that belong to the live program: its pose buffers and
// the pitcher bank in memory.
struct LiveFields {
    // The values in a snapshot describe the buffers of the run that saved it, so these are set
    // aside before the block is overwritten and put back after.
    uint32_t jointAngles, jointPositions, boneMatrices;
    int16_t pitcherBankId;
    uint8_t poseJoints;
};

static ANIM_Part *partof(int i) {
    // Indexes run through players, umpires, then coaches: with 20, 4 and 2 of them, 23 is the last
    // umpire and 24 the first coach. Saved poses are stored by this index, so the order is part of
    // the format. The index is not range checked.
    if (i < GAME_ACTORS) return &GAME_actors[i].anim;
    if (i < GAME_ACTORS + GAME_UMPIRES) return &GAME_umpires[i - GAME_ACTORS].anim;
    return &GAME_coaches[i - GAME_ACTORS - GAME_UMPIRES].anim;
}

static void revisesides() {
    // The controllers connected now may differ from those at the time of saving, so devices are
    // assigned before their presence is tested below.
    CONTROLLER_AssignDefaultDevices();
    if (FE_settings.byte(FE_MANAGERMODE)) {
        EMANAGER_TurnOn();
        return;
    }
    uint8_t *sides = &GAME_state[GAME_CONTROLLERSIDES];
    for (int s = 1; s < GAME_CONTROLLERS; s++) {
        if (sides[s] == CONTROLLER_SIDENONE || CONTROLLER_DeviceIsPresent(s)) continue;
        // Controller 0 takes over the side of a controller whose device is gone, but only if it
        // had a side itself. With several gone, the last one's side stands.
        if (sides[0] != CONTROLLER_SIDENONE) sides[0] = sides[s];
        sides[s] = CONTROLLER_SIDENONE;
    }
}

int REPLAY_RestoreSnapshot(const uint8_t *s) {
    const int32_t held = heldbytes(s, REPLAY_SNAPSHOTBYTES);
    if (!REPLAY_CheckSnapshot(s, held)) return 0;
    const bool poses = REPLAY_HasPoses(s, held);

    constexpr int parts = GAME_ACTORS + GAME_UMPIRES + GAME_COACHES;
    LiveFields live[parts];
    // This has to come before the copy into GAME_block, which overwrites the parts.
    for (int i = 0; i < parts; i++) {
        const ANIM_Part *p = partof(i);
        live[i] = {p->jointAngles, p->jointPositions, p->boneMatrices, p->pitcherBankId,
                   p->poseJoints};
    }
    std::memcpy(&GAME_block, s + REPLAY_SNAPBLOCK, sizeof GAME_block);
    std::memcpy(&FE_settings, s + REPLAY_SNAPSETTINGS, sizeof FE_settings);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    // The playback a snapshot may have been taken in is not restored with it.
    GAME_state[GAME_REPLAYPLAYING] = 0;

    // The alignment in force and the custom spots come back from the block's copies.
    MANAGE_RestoreField();
    // Must follow both copies, because it reads the restored settings and edits the restored
    // sides.
    revisesides();
    GAME_linkGame = 0;
    FE_linkOption = 0;
    GAME_block.word4 = 0;
    // The snapshot carries zero here, so the word is set only when this run has a buffer.
    if (REPLAY_current) GAME_block.replayCurrent = 1;

    for (int i = 0; i < parts; i++) {
        ANIM_Part *p = partof(i);
        // The matrices are not in the snapshot, so the live buffer still holds those from before
        // the restore.
        p->bonesDirty = 1;
        // A callback value that resolves to nothing in this program is dropped.
        if (p->callback && !ANIM_CallbackOf(p->callback)) p->callback = 0;
        p->jointAngles = live[i].jointAngles;
        p->jointPositions = live[i].jointPositions;
        p->boneMatrices = live[i].boneMatrices;
        // The live joint count goes back before the angles are copied, as it limits that copy to
        // what the live part holds.
        p->poseJoints = live[i].poseJoints;
        int16_t *angles = ANIM_JointAngles(p);
        if (poses && angles) {
            // The pose comes back as it stood: the motion steps on from it.
            std::memcpy(angles, s + REPLAY_SNAPSHOTBYTES + 4 + i * ANIM_MAXJOINTS * 8,
                        size_t(std::min<int>(p->poseJoints, ANIM_MAXJOINTS)) * 8);
            continue;
        }
        // Without it the motion is worked out afresh from its sequence and frame.
        p->pitcherBankId = live[i].pitcherBankId;
        // With -1 the saved progress cannot pass for motion already worked out in the live buffer.
        p->lastSequence = -1;
        p->lastFrame = -1;
        p->keyIndex = -1;
        p->decodedTicks = -1;
        p->stepState = 0;
    }
    for (GAME_Actor &a : GAME_actors) {
        a.flagWord |= 1u << 24; // the jersey is drawn afresh
        // The index is derived again from the team bits: slot 3 gives 3 for one side and
        // GAME_ROSTERSLOTS + 3 for the other. The remainder keeps the slot within its own side's
        // range.
        a.ratings = (a.teamBits & GAME_TB_SIDE ? int32_t(GAME_ROSTERSLOTS) : 0) +
                    int32_t(a.teamBits & GAME_TB_SLOT) % GAME_ROSTERSLOTS;
    }
    return 1;
}

int REPLAY_LoadReplayImage(uint8_t *image) {
    if (!REPLAY_CheckReplayImage(image, heldbytes(image, REPLAY_IMAGETOTAL))) return 0;
    // This address lies inside the image and is no heap block of its own, so the snapshot is taken
    // as one without poses and the motions start afresh.
    REPLAY_RestoreSnapshot(image + REPLAY_IMAGESNAPSHOT);
    auto *h = reinterpret_cast<REPLAY_Buffer *>(image + REPLAY_IMAGEHEADER);
    // The old buffer is released unless it is this very image, which is about to be played.
    if (REPLAY_current && REPLAY_current != h) REPLAY_Destroy();
    h->ringOffset = REPLAY_IMAGERING - REPLAY_IMAGEHEADER;
    // The ring is played from the image's own memory, so the image must stay allocated while it is
    // current.
    REPLAY_SetCurrent(h);
    return 1;
}
