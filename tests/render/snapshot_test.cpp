// The game snapshot and the replay image: a restore gives back the game that was left, with
// the controller sides of absent devices revised, the link flags cleared and the animation
// parts rebuilt around the live buffers; bad snapshots and images are refused before
// anything live changes; a replay image plays in place as the ring it was made from.
#include "anim.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "mem.h"
#include "replay.h"
#include "save.h"
#include "snapshot.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <vector>

namespace {

// Copies the whole live block out as bytes, so that two states of the game can be compared with
// one == and a refused restore can be shown to have changed nothing.
std::vector<uint8_t> blockbytes() {
    const auto *p = reinterpret_cast<const uint8_t *>(&GAME_block);
    return std::vector<uint8_t>(p, p + sizeof GAME_block);
}

// Gives the actors' parts first, then the umpires', then the coaches'. The tests walk i from 0 to
// 25, and the saved copies of the live parts are packed in this same order, so expectedrestore
// relies on it to pair each part with its own buffers.
ANIM_Part *partof(int i) {
    if (i < GAME_ACTORS) return &GAME_actors[i].anim;
    if (i < GAME_ACTORS + GAME_UMPIRES) return &GAME_umpires[i - GAME_ACTORS].anim;
    return &GAME_coaches[i - GAME_ACTORS - GAME_UMPIRES].anim;
}

// Gives -4000 to 3999, for example a draw of 8001 becomes 1 - 4000 = -3999.
int32_t spot(std::mt19937 &rng) { return int32_t(rng() % 8000) - 4000; }

// Fills the block and settings with reproducible random bytes, then overwrites the few fields that
// a restore checks or revises. A field the restore fails to carry over therefore shows up as a
// difference, where a zeroed block would hide it.
class Snapshot : public ::testing::Test {
  protected:
    // Snapshots and images are heap blocks, so the heap must exist before the first test; one that
    // is already there is kept.
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        settings = FE_settings;
        // Done before the random fill, while the block still holds its real replay reference.
        REPLAY_Destroy();
        // A block of arbitrary bytes: the snapshot copies it whole, whatever it holds.
        std::mt19937 rng(109);
        auto *p = reinterpret_cast<uint8_t *>(&GAME_block);
        for (size_t i = 0; i < sizeof GAME_block; i++) p[i] = uint8_t(rng());
        for (auto &b : FE_settings.bytes) b = uint8_t(rng());
        // The warm-up places and alignment spots within their ranges: a restore refuses others.
        GAME_block.bullpen[0][0] = 16, GAME_block.bullpen[0][1] = 255;
        // 255 marks an empty warm-up place. 16 and 24 name roster slots, and 24 is the last one
        // accepted: 25 is emptied by a restore.
        GAME_block.bullpen[1][0] = 255, GAME_block.bullpen[1][1] = 24;
        // The spans flatten the tables: 2 sides of 4 infielders with x and z make 16 words, 2
        // sides of 3 outfielders make 12, and 7 fielders' spots make 14.
        for (int32_t &w : std::span(&GAME_block.customInfield[0][0][0], 16)) w = spot(rng);
        for (int32_t &w : std::span(&GAME_block.customOutfield[0][0][0], 12)) w = spot(rng);
        for (int32_t &w : std::span(&GAME_block.fielderSpots[0][0], 14)) w = spot(rng);
        // A manager record away from its defaults: the snapshot carries it whole.
        EMANAGER_Reset();
        EMANAGER_SetDefaults();
        EMANAGER_state.swing = 4;
        EMANAGER_state.pitcherChoice = 7;
        EMANAGER_state.chartCount = 3;
        EMANAGER_state.chart[2].x = int32_t(rng());
        EMANAGER_state.sprayZones[4] = 2;
        // Has to follow the random fill of the settings: a nonzero byte here would make a restore
        // keep the controller sides instead of revising them.
        FE_settings.byte(FE_MANAGERMODE) = 0;
        FE_linkOption = 0;
        GAME_block.replayCurrent = 0;
        // 2 means that the slot plays for no side, so a test names only the slots it cares about.
        for (int s = 0; s < GAME_CONTROLLERS; s++) GAME_state[GAME_CONTROLLERSIDES + s] = 2;
        // The random fill would otherwise leave an arbitrary callback value in each part.
        for (int i = 0; i < 26; i++) partof(i)->callback = 0;
    }
    // The ring goes first, while the block still refers to it; then the settings come back and the
    // random block is zeroed, so that nothing of it reaches a later test.
    void TearDown() override {
        REPLAY_Destroy();
        FE_settings = settings;
        FE_linkOption = 0;
        EMANAGER_Reset();
        std::memset(&GAME_block, 0, sizeof GAME_block);
    }

    // What a restore of the block as it is now must give: the revisions of a restore done
    // by hand on a copy.
    std::vector<uint8_t> expectedrestore(const uint8_t *liveparts) {
        // The revisions are made on the live block itself, because partof and the GAME_ names
        // reach only that; this copy puts it back at the end, so the caller sees the block
        // unchanged. The controller sides and the replay reference are not revised here, and the
        // caller adjusts them.
        const std::vector<uint8_t> saved = blockbytes();
        CONTROLLER_AssignDefaultDevices();
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_state[GAME_REPLAYPLAYING] = 0;
        GAME_linkGame = 0;
        GAME_block.word4 = 0;
        for (int i = 0; i < 26; i++) {
            ANIM_Part *p = partof(i);
            const auto *live = reinterpret_cast<const ANIM_Part *>(liveparts) + i;
            // Everything the part remembers about its last pose is marked as out of date, since
            // the buffers it described belong to the moment of the snapshot.
            p->bonesDirty = 1;
            p->lastSequence = p->lastFrame = -1;
            p->keyIndex = -1;
            p->decodedTicks = -1;
            p->stepState = 0;
            // The buffer pointers, with the bank id and joint count that go with them, come from
            // the parts live just before the restore. The saved pointers could name buffers that
            // no longer exist.
            p->jointAngles = live->jointAngles;
            p->jointPositions = live->jointPositions;
            p->boneMatrices = live->boneMatrices;
            p->pitcherBankId = live->pitcherBankId;
            p->poseJoints = live->poseJoints;
        }
        for (GAME_Actor &a : GAME_actors) {
            a.flagWord |= 1u << 24;
            // Rebuilds the index from the team bits: 0 to 24 for one side, 25 to 49 for the other.
            // The low five bits can reach 31 in a random block, so % 25 folds them back: 30 with
            // the side bit set gives 25 + 5 = 30.
            a.ratings = (a.teamBits & GAME_TB_SIDE ? 25 : 0) + int32_t(a.teamBits & 31) % 25;
        }
        std::vector<uint8_t> expected = blockbytes();
        std::memcpy(&GAME_block, saved.data(), saved.size());
        return expected;
    }

    // The settings as they stood before the test, put back by TearDown.
    FE_Settings settings;
};

using Held = std::unique_ptr<uint8_t, int (*)(void *)>;
// Ties a heap block to the scope, so that it is released even when an ASSERT leaves the test
// early. A null block is held without a release.
Held hold(uint8_t *p) { return Held(p, releasememadr); }

// Takes a snapshot, overwrites the game, restores, and compares the whole block with one revised
// by hand, so a byte wrongly kept or wrongly revised anywhere fails the test.
TEST_F(Snapshot, ARestoreInTheSameRunGivesBackTheGameLeft) {
    // Slot 0 plays side 0 on the keyboard, slot 1 side 1 on a joystick that is not present.
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    GAME_state[GAME_CONTROLLERSIDES + 1] = 1;
    // The link flag and the replay reference are set to 1 here so that their clearing can be seen.
    GAME_linkGame = 1;
    GAME_block.replayCurrent = 1;
    Held s = hold(REPLAY_SnapshotGame("etk"));
    ASSERT_TRUE(s);
    EXPECT_EQ(memblocksize(s.get()), REPLAY_SUSPENDEDBYTES);
    EXPECT_EQ(REPLAY_HasPoses(s.get(), REPLAY_SUSPENDEDBYTES), 1);
    EXPECT_EQ(std::memcmp(s.get() + 4, "etk\0\0\0\0\0", 8), 0);
    int32_t stored;
    // The block's copy starts 20 bytes into the snapshot, and the reference is the word 8 bytes
    // into the block. It was 1 when the snapshot was made, yet 0 is stored.
    std::memcpy(&stored, s.get() + 20 + 8, 4);
    EXPECT_EQ(stored, 0) << "the replay reference is never stored";

    const std::vector<uint8_t> left = blockbytes();
    const FE_Settings settingsleft = FE_settings;
    uint8_t managerleft[EMANAGER_STATEBYTES];
    std::memcpy(managerleft, &EMANAGER_state, sizeof managerleft);
    // The game moves on: other bytes everywhere, other pose buffers in the parts.
    std::mt19937 rng(7);
    // A different seed from SetUp's, so the bytes differ from those in the snapshot.
    auto *p = reinterpret_cast<uint8_t *>(&GAME_block);
    for (size_t i = 0; i < sizeof GAME_block; i++) p[i] = uint8_t(rng());
    const std::vector<uint8_t> moved = blockbytes();
    std::vector<uint8_t> liveparts(26 * sizeof(ANIM_Part));
    // Taken from the block after it moved on: these are the buffers a restore must keep, not the
    // ones in the snapshot.
    for (int i = 0; i < 26; i++)
        std::memcpy(&liveparts[i * sizeof(ANIM_Part)], partof(i), sizeof(ANIM_Part));
    FE_settings.bytes[0] ^= 0xff;
    FE_linkOption = 1;

    // The block is put back as it was left only to work out the expected bytes; the moved block
    // then returns, so the restore starts from a game that really differs.
    std::memcpy(&GAME_block, left.data(), left.size());
    std::vector<uint8_t> expected = expectedrestore(liveparts.data());
    std::memcpy(&GAME_block, moved.data(), moved.size());

    ASSERT_EQ(REPLAY_RestoreSnapshot(s.get()), 1);
    // The absent joystick's side went to slot 0, which had a side.
    EXPECT_EQ(GAME_state[GAME_CONTROLLERSIDES + 0], 1);
    EXPECT_EQ(GAME_state[GAME_CONTROLLERSIDES + 1], 2);
    // The hand revision leaves the sides as saved, so the move from slot 1 to slot 0 is applied
    // here. The reference becomes 0 because no ring is live, though the block that was left held
    // 1.
    auto *e = reinterpret_cast<GAME_Block *>(expected.data());
    e->state[GAME_CONTROLLERSIDES + 0] = 1;
    e->state[GAME_CONTROLLERSIDES + 1] = 2;
    e->replayCurrent = 0;
    EXPECT_EQ(blockbytes(), expected);
    EXPECT_EQ(GAME_linkGame, 0);
    EXPECT_EQ(FE_linkOption, 0);
    EXPECT_EQ(std::memcmp(FE_settings.bytes.data(), settingsleft.bytes.data(), sizeof FE_settings),
              0);
    // The alignment tables take the block's custom presets and fielders' spots.
    EXPECT_EQ(MANAGE_outfieldPresets[18][2].z, e->customOutfield[1][2][1]);
    // Side 0's custom infield is preset 20. The custom outfields are presets 17 and 18 for sides 0
    // and 1.
    EXPECT_EQ(MANAGE_infieldPresets[20][3].x, e->customInfield[0][3][0]);
    // Fielder n stands at entry n - 2 of the block's table, so fielder 7 reads entry 5 and fielder
    // 2 reads entry 0; index 0 is x and 1 is z.
    EXPECT_EQ(MANAGE_FielderSpot(7).x, e->fielderSpots[5][0]);
    EXPECT_EQ(MANAGE_FielderSpot(2).z, e->fielderSpots[0][1]);
    // Manager mode's state comes back through its own call, from the same snapshot.
    EMANAGER_Reset();
    // The record was reset just before, so a match can only come from the snapshot.
    EMANAGER_RestoreState(s.get());
    EXPECT_EQ(std::memcmp(&EMANAGER_state, managerleft, sizeof managerleft), 0);
}

TEST_F(Snapshot, ControllerSidesAreRevisedOnlyOutsideManagerMode) {
    struct Case {
        const char *what;
        int manager;
        uint8_t sides[8];
        uint8_t expected[8];
    };
    // In the third case slots 2 and 3 are both absent. Slot 2 hands side 1 to slot 0, then slot 3
    // hands over side 0, which stays. In the second case slot 0 holds 2, so the sides of slots 1
    // and 3 are dropped instead of moved.
    const Case cases[] = {
        {"an absent joystick's side goes to slot 0",
         0,
         {0, 1, 2, 2, 2, 2, 2, 2},
         {1, 2, 2, 2, 2, 2, 2, 2}},
        {"slot 0 without a side stays without",
         0,
         {2, 1, 2, 0, 2, 2, 2, 2},
         {2, 2, 2, 2, 2, 2, 2, 2}},
        {"the last absent slot's side wins", 0, {0, 2, 1, 0, 2, 2, 2, 2}, {0, 2, 2, 2, 2, 2, 2, 2}},
        {"manager mode keeps every side", 1, {0, 1, 2, 0, 2, 2, 2, 1}, {0, 1, 2, 0, 2, 2, 2, 1}},
    };
    for (const Case &c : cases) {
        for (int s = 0; s < 8; s++) GAME_state[GAME_CONTROLLERSIDES + s] = c.sides[s];
        EMANAGER_Reset(); // also clears the settings' manager-mode byte
        // Must come after the reset, which would clear it again, and before the snapshot, which
        // carries the settings.
        FE_settings.byte(FE_MANAGERMODE) = uint8_t(c.manager);
        Held snap = hold(REPLAY_SnapshotGame("t"));
        ASSERT_EQ(REPLAY_RestoreSnapshot(snap.get()), 1) << c.what;
        for (int s = 0; s < 8; s++)
            EXPECT_EQ(GAME_state[GAME_CONTROLLERSIDES + s], c.expected[s])
                << c.what << " slot " << s;
        // EMANAGER_RestoreState is not called here: the restore alone has to bring the flag into
        // line with the mode byte.
        EXPECT_EQ(EMANAGER_state.on, c.manager) << c.what;
    }
}

// A warm-up place naming no roster slot is emptied; a spot beyond the field's reach leaves
// the alignments as the game's reset built them, and the block takes those back.
TEST_F(Snapshot, OutOfRangeFieldBytesAreNotTaken) {
    // Gives the presets and spots known values, which must be read before the restore so that
    // there is something to compare with.
    MANAGE_BuildAlignmentSpots();
    const MANAGE_Spot built = MANAGE_outfieldPresets[17][1];
    const MANAGE_Spot standing = MANAGE_FielderSpot(4);
    GAME_block.bullpen[1][0] = 25;
    // Only the fielder's spot below is out of reach, by one unit. This preset is set 100 away from
    // the built one so that it would show if the restore took some of the alignments and refused
    // the rest.
    GAME_block.customOutfield[0][1][0] = built.x + 100;
    GAME_block.fielderSpots[2][1] = -MANAGE_SPOTREACH - 1;
    Held s = hold(REPLAY_SnapshotGame("f"));
    ASSERT_EQ(REPLAY_RestoreSnapshot(s.get()), 1);
    EXPECT_EQ(GAME_block.bullpen[1][0], 255);
    // Warm-up places are judged one by one: the valid 16 stays although another place was emptied.
    EXPECT_EQ(GAME_block.bullpen[0][0], 16);
    EXPECT_EQ(MANAGE_outfieldPresets[17][1].x, built.x);
    EXPECT_EQ(MANAGE_FielderSpot(4).z, standing.z);
    EXPECT_EQ(GAME_block.customOutfield[0][1][0], built.x);
    EXPECT_EQ(GAME_block.fielderSpots[2][1], standing.z);
}

// The reference after a restore says whether a ring is live now, not what the snapshot or the
// block held: the same snapshot gives 1 while the ring exists and 0 once it is destroyed.
TEST_F(Snapshot, TheLiveReplayBufferIsKeptAcrossARestore) {
    REPLAY_Create();
    ASSERT_NE(REPLAY_current, nullptr);
    REPLAY_Buffer *live = REPLAY_current;
    Held s = hold(REPLAY_SnapshotGame("r"));
    GAME_block.replayCurrent = 0;
    ASSERT_EQ(REPLAY_RestoreSnapshot(s.get()), 1);
    EXPECT_EQ(GAME_block.replayCurrent, 1);
    EXPECT_EQ(REPLAY_current, live);
    REPLAY_Destroy();
    ASSERT_EQ(REPLAY_RestoreSnapshot(s.get()), 1);
    EXPECT_EQ(GAME_block.replayCurrent, 0);
}

TEST_F(Snapshot, BadSnapshotsAreRefusedAndChangeNothing) {
    Held good = hold(REPLAY_SnapshotGame("x"));
    ASSERT_TRUE(good);
    struct Case {
        const char *what;
        int offset; // the word changed, -1 none
        int32_t size;
    };
    const Case cases[] = {
        {"another magic", 0, REPLAY_SNAPSHOTBYTES},
        {"another block layout", REPLAY_SNAPLAYOUT, REPLAY_SNAPSHOTBYTES},
        {"another format", REPLAY_SNAPFORMAT, REPLAY_SNAPSHOTBYTES},
        {"a short block", -1, REPLAY_SNAPSHOTBYTES - 4},
    };
    // Changed after the good snapshot was made, so a restore that wrongly went ahead would put the
    // old value back and fail the comparison.
    GAME_block.stateHandler = 77;
    const std::vector<uint8_t> before = blockbytes();
    for (const Case &c : cases) {
        // The restore is given no size, so the heap block itself has to be the short one. The
        // check takes the size as an argument.
        Held bad = hold(static_cast<uint8_t *>(reservememadr("bad", c.size, defaultheapflags)));
        std::memcpy(bad.get(), good.get(), size_t(c.size));
        // Flipping the lowest bit is enough to make the word differ from the one expected.
        if (c.offset >= 0) bad.get()[c.offset] ^= 1;
        EXPECT_EQ(REPLAY_CheckSnapshot(bad.get(), c.size), 0) << c.what;
        EXPECT_EQ(REPLAY_RestoreSnapshot(bad.get()), 0) << c.what;
        EXPECT_EQ(blockbytes(), before) << c.what;
    }
    EXPECT_EQ(REPLAY_RestoreSnapshot(nullptr), 0);
    // The good snapshot still passes, at the plain snapshot size and not the larger one it was
    // allocated with, so the refusals above come from the changes made to the copies.
    EXPECT_EQ(REPLAY_CheckSnapshot(good.get(), REPLAY_SNAPSHOTBYTES), 1);
}

// ---------------------------------------------------------------------------------------
// Replay images

class ReplayImage : public Snapshot {
  protected:
    // Replaces the random block with a plain scene, as recording reads the actors, and then
    // records 301 ticks in which the actors move by a simple rule, so that a position can be
    // worked out from its tick.
    void SetUp() override {
        Snapshot::SetUp();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        for (int i = 0; i < GAME_ACTORS; i++) {
            // Actors 0 to 9 are one side and 10 to 19 the other, numbered from 0 again: actor 13
            // gets number 3 with the side bit.
            GAME_actors[i].teamBits =
                uint32_t(i % 10) | (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | GAME_TB_ONFIELD;
            GAME_actors[i].fieldingSlot = uint8_t(i % 10);
            GAME_actors[i].controller = GAME_NONE;
        }
        for (CONTROLLER_Slot &c : CONTROLLER_slots) c.actor = GAME_NONE;
        REPLAY_Create();
        for (int t = 0; t < 301; t++) {
            for (int i = 0; i < GAME_ACTORS; i++) {
                // Actors whose index divides by 5 keep their x; the others move 1 to 4 units a
                // tick. All of them move back along z.
                GAME_actors[i].position[0] = 100 * i + t * (i % 5);
                GAME_actors[i].position[2] = 50 * i - t;
                GAME_actors[i].anim.frame = t;
            }
            REPLAY_RecordTick(1);
        }
    }
    // Every image from the oldest to the newest, as a playback shows them.
    static std::vector<std::vector<uint8_t>> frames() {
        // The step comes after the copy, so the newest image is taken too before
        // REPLAY_StepForward answers 0. Each image is copied out because playback reuses the one
        // current image.
        std::vector<std::vector<uint8_t>> out;
        REPLAY_StartPlayback();
        do {
            REPLAY_PlaybackFrame();
            const auto *p = reinterpret_cast<const uint8_t *>(&REPLAY_current->current);
            out.emplace_back(p, p + REPLAY_IMAGEBYTES);
        } while (REPLAY_StepForward());
        REPLAY_StopPlayback();
        return out;
    }
};

TEST_F(ReplayImage, AnImageLoadedBackPlaysTheSameFrames) {
    int32_t size = 0;
    Held image = hold(REPLAY_BuildReplayImage("clip", &size));
    ASSERT_TRUE(image);
    EXPECT_EQ(size, REPLAY_IMAGETOTAL);
    EXPECT_EQ(REPLAY_CheckReplayImage(image.get(), size), 1);
    const auto original = frames();
    // 301 ticks run from 0 to 300, and one image for every two ticks gives 300 / 2 + 1 = 151.
    ASSERT_EQ(original.size(), 151u);

    // Written to a file's bytes and read into a block of its own.
    std::vector<uint8_t> file(image.get(), image.get() + size);
    // With the ring destroyed and the block cleared, the frames and positions checked below can
    // only come from the loaded image.
    REPLAY_Destroy();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    // Not put in a Held: SAVE_SetLoadedReplay takes the block over and SAVE_FreeLoadedReplay
    // releases it at the end. A second owner would release it twice.
    auto *loaded = static_cast<uint8_t *>(reservememadr("savereplay", size, defaultheapflags));
    std::memcpy(loaded, file.data(), file.size());
    SAVE_SetLoadedReplay(loaded);
    ASSERT_EQ(REPLAY_LoadReplayImage(loaded), 1);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(REPLAY_current), loaded + 4) << "played in place";
    // The scene of the last tick, 300: actor 3 started at 300 and moved 3 units a tick, which
    // makes 1200.
    EXPECT_EQ(GAME_actors[3].position[0], 100 * 3 + 300 * 3);
    EXPECT_EQ(frames(), original);
    REPLAY_Destroy(); // leaves the loaded image to its owner
    EXPECT_EQ(REPLAY_current, nullptr);
    // The block still has its full size after REPLAY_Destroy, which shows that destroying an image
    // played in place does not release it.
    EXPECT_EQ(memblocksize(loaded), size);
    SAVE_FreeLoadedReplay();
}

TEST_F(ReplayImage, ALoadedImageWithItsSceneSavedEndsOnThatScene) {
    // The image is made while its playback runs, so its snapshot carries the saved scene.
    REPLAY_SceneImage left{};
    // The scene before playback starts, which the loaded image has to end on.
    REPLAY_CaptureScene(&left);
    GAME_block.savedScene = 0;
    REPLAY_StartPlayback();
    REPLAY_PlaybackFrame();
    int32_t size = 0;
    Held image = hold(REPLAY_BuildReplayImage("clip", &size));
    REPLAY_StopPlayback();
    REPLAY_Destroy();
    // Cleared so that the final scene cannot match merely because the actors never moved.
    for (GAME_Actor &a : GAME_actors) a.position[0] = a.position[2] = 0;

    ASSERT_EQ(REPLAY_LoadReplayImage(image.get()), 1);
    EXPECT_EQ(GAME_block.savedScene, 1);
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 0) << "a restored game is not in playback";
    // One frame of playback replaces the scene with an old image; stopping must then bring back
    // the scene saved inside the loaded image.
    REPLAY_StartPlayback();
    REPLAY_PlaybackFrame();
    REPLAY_StopPlayback();
    REPLAY_SceneImage after{};
    REPLAY_CaptureScene(&after);
    const auto *a = reinterpret_cast<const uint8_t *>(&after),
               *l = reinterpret_cast<const uint8_t *>(&left);
    for (int i = 0; i < REPLAY_IMAGEBYTES; i++) EXPECT_EQ(a[i], l[i]) << "byte " << i;
    // REPLAY_current points into the block that image owns, which is released when the test body
    // ends. TearDown calls REPLAY_Destroy after that, so the pointer has to be dropped first.
    REPLAY_SetCurrent(nullptr);
}

TEST_F(ReplayImage, BadImagesAreRefusedBeforeAnythingChanges) {
    int32_t size = 0;
    Held good = hold(REPLAY_BuildReplayImage("clip", &size));
    ASSERT_TRUE(good);
    struct Case {
        const char *what;
        int offset; // of a 32-bit word set to value, -1 none
        int32_t value;
        int32_t size;
    };
    const int h = REPLAY_IMAGEHEADER;
    // Each case breaks one word of a good image, or its length. Valid positions stop at
    // REPLAY_RINGBYTES - 1, so REPLAY_RINGBYTES itself is the first bad one. A write position of
    // 10 lies inside the ring and is refused only because it disagrees with the bytes written.
    const Case cases[] = {
        {"a short file", -1, 0, REPLAY_IMAGETOTAL - 1},
        {"no snapshot", REPLAY_IMAGESNAPSHOT, 0, REPLAY_IMAGETOTAL},
        {"another layout", REPLAY_IMAGESNAPSHOT + REPLAY_SNAPLAYOUT, 5, REPLAY_IMAGETOTAL},
        {"another ring size", h + 920, 4096, REPLAY_IMAGETOTAL},
        {"bytes in use past the ring", h + 924, REPLAY_RINGBYTES + 1, REPLAY_IMAGETOTAL},
        {"a write position past the ring", h + 928, REPLAY_RINGBYTES, REPLAY_IMAGETOTAL},
        {"a write position apart from the bytes written", h + 928, 10, REPLAY_IMAGETOTAL},
        {"a read position past the bytes in use", h + 912, REPLAY_RINGBYTES, REPLAY_IMAGETOTAL},
        {"a negative read position", h + 912, -4, REPLAY_IMAGETOTAL},
    };
    // The live ring and block are noted before the loop, and each refused load must leave both
    // untouched, as the image would otherwise replace them.
    REPLAY_Buffer *live = REPLAY_current;
    const std::vector<uint8_t> before = blockbytes();
    for (const Case &c : cases) {
        Held bad = hold(static_cast<uint8_t *>(reservememadr("bad", c.size, defaultheapflags)));
        std::memcpy(bad.get(), good.get(), size_t(c.size));
        if (c.offset >= 0) std::memcpy(bad.get() + c.offset, &c.value, 4);
        EXPECT_EQ(REPLAY_CheckReplayImage(bad.get(), c.size), 0) << c.what;
        EXPECT_EQ(REPLAY_LoadReplayImage(bad.get()), 0) << c.what;
        EXPECT_EQ(REPLAY_current, live) << c.what;
        EXPECT_EQ(blockbytes(), before) << c.what;
    }
}

} // namespace
