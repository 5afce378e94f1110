// The replay recorder and player: the delta code, recording into the ring, stepping both
// ways, a wrapped ring, starting and stopping, and a playback frame's commands and buttons.
#include "audio.h"
#include "camera.h"
#include "gameblock.h"
#include "gameloop.h"
#include "mem.h"
#include "pause.h"
#include "replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Image = std::vector<uint8_t>;

Image bytesof(const REPLAY_SceneImage &s) {
    const auto *p = reinterpret_cast<const uint8_t *>(&s);
    return Image(p, p + sizeof s);
}

// The ring bytes of the newest record, oldest first.
std::vector<uint8_t> newestrecord() {
    REPLAY_Buffer *b = REPLAY_current;
    const uint8_t *ring = reinterpret_cast<uint8_t *>(b) + b->ringOffset;
    auto at = [&](int k) { return ring[(b->writePosition - k + b->ringSize) % b->ringSize]; };
    const int length = at(2) << 8 | at(1);
    std::vector<uint8_t> r;
    for (int k = length; k >= 1; k--) r.push_back(at(k));
    return r;
}

class Replay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            a.teamBits =
                uint32_t(i % 10) | (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | GAME_TB_ONFIELD;
            a.fieldingSlot = uint8_t(i % 10);
            a.controller = GAME_NONE;
            a.anim.sequence = 10 + i;
            a.anim.facing = 3 * i;
            a.position[0] = -1000 + 97 * i;
            a.position[2] = 200 + 31 * i;
        }
        for (GAME_Umpire &u : GAME_umpires) u.moving = 1;
        for (CONTROLLER_Slot &c : CONTROLLER_slots) c.actor = GAME_NONE;
        GAME_state[GAME_REPLAYPLAYING] = 0;
        PAUSE_ResetReplayPanel();
        if (PAUSE_IsHelpShown()) PAUSE_ToggleHelp();
        REPLAY_Destroy();
        REPLAY_Create();
        ASSERT_NE(REPLAY_current, nullptr);
    }
    void TearDown() override {
        GAME_state[GAME_REPLAYPLAYING] = 0;
        REPLAY_Destroy();
    }

    // One tick of play: every player walks a little and the frames move on.
    static void movescene(int t) {
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            a.position[0] += (i % 3) - 1;
            a.position[2] += 1 + i % 4;
            a.anim.frame = t + i;
            a.anim.facing = (a.anim.facing + i) & 1023;
        }
        BALL_state.position[0] = 5 * t;
        BALL_state.position[1] = 48 + t % 7;
    }

    // Records `ticks` ticks of a moving scene; answers the image of every record, oldest
    // first (the first image taken included).
    std::vector<Image> record(int ticks, int from = 0) {
        std::vector<Image> images;
        for (int t = from; t < from + ticks; t++) {
            movescene(t);
            const int before = REPLAY_current->frameCount, wrote = REPLAY_current->writePosition;
            REPLAY_RecordTick(1);
            if (REPLAY_current->frameCount != before || REPLAY_current->writePosition != wrote)
                images.push_back(bytesof(REPLAY_current->current));
        }
        return images;
    }
};

// ---------------------------------------------------------------------------------------
// The code

TEST_F(Replay, TheCodeFollowsItsRunRules) {
    struct Case {
        const char *what;
        std::vector<uint8_t> delta; // the leading bytes; the rest of the 448 are 0
        std::vector<uint8_t> code;
    };
    const Case cases[] = {
        {"a still image", {}, {127, 127, 127, 59}},
        {"a byte before a 0 ends its run",
         {3, 0, 5, 6},
         {0xff, 3, 0xfe, 0, 5, 0xff, 6, 127, 127, 127, 55}},
        {"a 0 before a byte that a 0 follows stands alone",
         {7, 0, 8},
         {0xff, 7, 0xff, 0, 0xff, 8, 127, 127, 127, 56}},
    };
    for (const Case &c : cases) {
        Image oldimage(REPLAY_IMAGEBYTES, 0x55), newimage = oldimage;
        for (size_t i = 0; i < c.delta.size(); i++) newimage[i] = uint8_t(oldimage[i] + c.delta[i]);
        uint8_t code[REPLAY_MAXCODE];
        const int n = REPLAY_EncodeDelta(oldimage.data(), newimage.data(), code);
        EXPECT_EQ(std::vector<uint8_t>(code, code + n), c.code) << c.what;
    }
    // A literal run is at most 128 bytes, and the image's last byte counts as not followed.
    Image zero(REPLAY_IMAGEBYTES, 0), full(REPLAY_IMAGEBYTES, 1);
    uint8_t code[REPLAY_MAXCODE];
    const int n = REPLAY_EncodeDelta(zero.data(), full.data(), code);
    ASSERT_EQ(n, 4 + REPLAY_IMAGEBYTES);
    EXPECT_EQ(code[0], 0x80);
    EXPECT_EQ(code[129], 0x80);
    EXPECT_EQ(code[258], 0x80);
    EXPECT_EQ(code[387], uint8_t(-64));
}

TEST_F(Replay, RandomImagePairsCodeBothWays) {
    std::mt19937 rng(36);
    for (int round = 0; round < 400; round++) {
        Image a(REPLAY_IMAGEBYTES), b(REPLAY_IMAGEBYTES);
        for (auto &v : a) v = uint8_t(rng());
        b = a;
        // Changes in patches of varying density, so that every kind of run appears.
        const int patches = int(rng() % 12);
        for (int p = 0; p < patches; p++) {
            const int at = int(rng() % REPLAY_IMAGEBYTES), len = 1 + int(rng() % 200);
            const unsigned density = 1 + rng() % 4;
            for (int i = at; i < at + len && i < REPLAY_IMAGEBYTES; i++)
                if (rng() % density == 0) b[i] = uint8_t(rng());
        }
        uint8_t code[REPLAY_MAXCODE];
        const int n = REPLAY_EncodeDelta(a.data(), b.data(), code);
        ASSERT_LE(n, REPLAY_MAXCODE);
        Image forward = a, backward = b;
        REPLAY_ApplyDelta(forward.data(), code, n, 1);
        REPLAY_ApplyDelta(backward.data(), code, n, -1);
        ASSERT_EQ(forward, b) << round;
        ASSERT_EQ(backward, a) << round;
    }
}

TEST_F(Replay, DecodingStopsAtTheImagesEnd) {
    Image image(REPLAY_IMAGEBYTES, 0);
    // A zero run to byte 446, then a literal of 100 bytes that would run past the end.
    std::vector<uint8_t> code = {127, 127, 127, 57, uint8_t(-100)};
    code.resize(code.size() + 100, 9);
    REPLAY_ApplyDelta(image.data(), code.data(), int(code.size()), 1);
    EXPECT_EQ(image[445], 0);
    EXPECT_EQ(image[446], 9);
    EXPECT_EQ(image[447], 9);
}

// ---------------------------------------------------------------------------------------
// Recording and stepping

TEST_F(Replay, AStillSceneRecordsElevenBytes) {
    REPLAY_RecordTick(1);
    EXPECT_EQ(REPLAY_FrameCount(), 0) << "one tick: nothing yet";
    REPLAY_RecordTick(1); // the first image
    EXPECT_EQ(REPLAY_FrameCount(), 1);
    EXPECT_EQ(REPLAY_current->bytesInUse, 0);
    REPLAY_RecordTick(1); // the ticks were not reset: the first record
    EXPECT_EQ(newestrecord(), (std::vector<uint8_t>{0, 11, 127, 127, 127, 3, 0xff, 1, 53, 0, 11}));
    REPLAY_RecordTick(1);
    EXPECT_EQ(REPLAY_current->bytesInUse, 11) << "one tick since the record: nothing";
    REPLAY_RecordTick(1);
    EXPECT_EQ(newestrecord(), (std::vector<uint8_t>{0, 11, 127, 127, 127, 3, 0xff, 2, 53, 0, 11}));
    EXPECT_EQ(REPLAY_current->current.tick, 5);
    EXPECT_EQ(REPLAY_current->bytesInUse, 22);
    EXPECT_EQ(REPLAY_current->ticksSinceRecord, 0);
}

TEST_F(Replay, StepsWalkTheRingAndStopAtBothEnds) {
    const std::vector<Image> images = record(41);
    ASSERT_EQ(images.size(), 21u); // the first image, then a record every second tick
    REPLAY_Buffer *b = REPLAY_current;
    // At the newest image a step forward fails and changes nothing.
    const Image newest = bytesof(b->current);
    EXPECT_EQ(REPLAY_StepForward(), 0);
    EXPECT_EQ(bytesof(b->current), newest);
    int steps = 0;
    while (REPLAY_StepBack()) {
        steps++;
        ASSERT_EQ(bytesof(b->current), images[images.size() - 1 - size_t(steps)]) << steps;
    }
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(b->frameIndex, 20);
    const Image oldest = bytesof(b->current);
    const int32_t read = b->readPosition;
    EXPECT_EQ(REPLAY_StepBack(), 0);
    EXPECT_EQ(bytesof(b->current), oldest);
    EXPECT_EQ(b->readPosition, read);
    while (REPLAY_StepForward()) steps--;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(bytesof(b->current), newest);
    EXPECT_EQ(b->readPosition, 0);
}

TEST_F(Replay, BrokenRecordsEndTheWalk) {
    record(11);
    REPLAY_Buffer *b = REPLAY_current;
    uint8_t *ring = reinterpret_cast<uint8_t *>(b) + b->ringOffset;
    const Image newest = bytesof(b->current);
    struct Case {
        const char *what;
        uint8_t high, low;
    };
    const Case cases[] = {{"length below 4", 0, 3},
                          {"length past the bytes in use", 0x7f, 0},
                          {"the two lengths differ", 0, 12}};
    for (const Case &c : cases) {
        const uint8_t h = ring[b->writePosition - 2], l = ring[b->writePosition - 1];
        ring[b->writePosition - 2] = c.high;
        ring[b->writePosition - 1] = c.low;
        EXPECT_EQ(REPLAY_StepBack(), 0) << c.what;
        EXPECT_EQ(bytesof(b->current), newest) << c.what;
        ring[b->writePosition - 2] = h;
        ring[b->writePosition - 1] = l;
    }
    EXPECT_EQ(REPLAY_StepBack(), 1);
}

TEST_F(Replay, AWrappedRingRewindsOnlyToItsOldestCompleteRecord) {
    // Big changes in every record, so that the recording wraps the ring.
    std::vector<Image> images;
    for (int t = 0; t < 3000; t++) {
        movescene(t);
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_actors[i].position[0] = (t * 7919 + i * 104729) % 100000;
            GAME_actors[i].anim.sequence = (t * 31 + i) % 200;
        }
        const int wrote = REPLAY_current->writePosition, count = REPLAY_current->frameCount;
        REPLAY_RecordTick(1);
        if (REPLAY_current->writePosition != wrote || REPLAY_current->frameCount != count)
            images.push_back(bytesof(REPLAY_current->current));
    }
    REPLAY_Buffer *b = REPLAY_current;
    ASSERT_EQ(b->bytesInUse, b->ringSize) << "the ring has wrapped";
    REPLAY_StartPlayback();
    const int count = REPLAY_FrameCount();
    ASSERT_GT(count, 10);
    ASSERT_LT(size_t(count), images.size());
    // The rewind stands on the image after the oldest record that is still whole.
    EXPECT_EQ(bytesof(b->current), images[images.size() - size_t(count)]);
    EXPECT_LE(b->readPosition, b->ringSize);
    REPLAY_StopPlayback();
}

// ---------------------------------------------------------------------------------------
// Starting, stopping and the playback frame

TEST_F(Replay, StartingTwiceDoesNothingAndStoppingRestoresTheLiveScene) {
    record(21);
    GAME_block.savedScene = 0;
    CONTROLLER_slots[2].actor = 13;
    GAME_actors[13].controller = 2;
    movescene(500);
    REPLAY_SceneImage live{};
    REPLAY_CaptureScene(&live);
    const int32_t ball[3] = {BALL_state.position[0], BALL_state.position[1],
                             BALL_state.position[2]};
    CAMERA_state.mode = 13;
    CAMERA_state.sideView[1] = 3;
    CAMERA_state.replayCamera = 0;

    REPLAY_StartPlayback();
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 2);
    EXPECT_EQ(CAMERA_state.mode, 12) << "the replay camera takes over";
    EXPECT_EQ(CAMERA_GetReplayCamera(), 3) << "with side 1's view";
    CAMERA_state.replayCamera = 1;
    EXPECT_EQ(REPLAY_FrameCount(), 11);
    EXPECT_EQ(REPLAY_FramesFromEnd(), 11 - 10);
    const Image oldest = bytesof(REPLAY_current->current);
    REPLAY_StartPlayback();
    EXPECT_EQ(CAMERA_GetReplayCamera(), 1) << "the second start does nothing";
    EXPECT_EQ(bytesof(REPLAY_current->current), oldest);

    REPLAY_PlaybackFrame(); // shows the oldest image
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 1);
    EXPECT_NE(GAME_actors[0].position[2], int32_t(live.players[0].zword & 0x3ffff));
    EXPECT_EQ(BALL_state.previous[1], 0);
    REPLAY_StepForward();
    REPLAY_StepForward();

    REPLAY_StopPlayback();
    REPLAY_SceneImage after{};
    REPLAY_CaptureScene(&after);
    EXPECT_EQ(bytesof(after), bytesof(live));
    EXPECT_EQ(std::memcmp(BALL_state.position, ball, sizeof ball), 0);
    EXPECT_EQ(GAME_actors[13].controller, 2);
    EXPECT_EQ(REPLAY_current->frameIndex, 0);
    EXPECT_EQ(REPLAY_current->readPosition, 0);
    EXPECT_EQ(GAME_actors[0].anim.lastSequence, -1) << "posed afresh";
    EXPECT_EQ(GAME_block.savedScene, 0);

    // Recording carries on from the newest image, and a second playback keeps its own scene.
    record(4, 600);
    REPLAY_SceneImage second{};
    REPLAY_CaptureScene(&second);
    REPLAY_StartPlayback();
    REPLAY_PlaybackFrame();
    REPLAY_StopPlayback();
    REPLAY_CaptureScene(&after);
    EXPECT_EQ(bytesof(after), bytesof(second));
}

TEST_F(Replay, TheSlotOfAControllerByteNamingNoPlayerIsEmptied) {
    REPLAY_SceneImage image{};
    CONTROLLER_slots[0].actor = 4;
    CONTROLLER_slots[1].actor = 15;
    REPLAY_CaptureScene(&image);
    EXPECT_EQ(image.controllers[0], 4);
    EXPECT_EQ(image.controllers[1], 15);
    EXPECT_EQ(image.controllers[2], 255);
    image.controllers[0] = 19; // side 1's fielding slot 9: nobody holds it now
    GAME_actors[19].fieldingSlot = 8;
    image.controllers[3] = 200;
    CONTROLLER_slots[3].actor = 7;
    REPLAY_ApplyScene(&image);
    EXPECT_EQ(CONTROLLER_slots[0].actor, GAME_NONE);
    EXPECT_EQ(CONTROLLER_slots[1].actor, 15);
    EXPECT_EQ(GAME_actors[15].controller, 1);
    EXPECT_EQ(CONTROLLER_slots[3].actor, GAME_NONE);
    EXPECT_EQ(GAME_actors[7].controller, GAME_NONE);
}

TEST_F(Replay, ImagesKeepPositionsFacingAndTheOnFieldBit) {
    GAME_actors[3].position[0] = -131072; // the ends of 18 bits
    GAME_actors[3].position[2] = 131071;
    GAME_actors[3].anim.facing = 1023;
    GAME_actors[3].anim.sequence = -1;
    GAME_actors[4].anim.sequence = 0x8001; // a pitcher-bank sequence
    GAME_actors[5].teamBits &= ~GAME_TB_ONFIELD;
    GAME_umpires[2].moving = 0;
    REPLAY_SceneImage image{};
    REPLAY_CaptureScene(&image);
    static GAME_Block before;
    std::memcpy(&before, &GAME_block, sizeof before);
    for (GAME_Actor &a : GAME_actors) {
        a.position[0] = a.position[2] = 1;
        a.anim.facing = 0;
        a.anim.sequence = 5;
        a.teamBits ^= GAME_TB_ONFIELD;
    }
    GAME_umpires[2].moving = 1;
    REPLAY_ApplyScene(&image);
    for (int i = 0; i < GAME_ACTORS; i++) {
        EXPECT_EQ(GAME_actors[i].position[0], before.actors[i].position[0]) << i;
        EXPECT_EQ(GAME_actors[i].position[2], before.actors[i].position[2]) << i;
        EXPECT_EQ(GAME_actors[i].anim.facing, before.actors[i].anim.facing) << i;
        EXPECT_EQ(GAME_actors[i].anim.sequence, before.actors[i].anim.sequence) << i;
        EXPECT_EQ(GAME_actors[i].teamBits, before.actors[i].teamBits) << i;
    }
    EXPECT_EQ(GAME_umpires[2].moving, 0);
}

TEST_F(Replay, PlaybackFollowsTheButtonsAndThePanel) {
    record(41);
    REPLAY_StartPlayback();
    REPLAY_Buffer *b = REPLAY_current;
    CONTROLLER_Slot &owner = CONTROLLER_slots[0];
    // The panel's buttons 2, 5 and 6 give the player's commands of the same numbers.
    auto frame = [&](int pressed, int held, int clicked = -1) {
        owner.newButtons = uint16_t(pressed);
        owner.heldButtons = uint16_t(held);
        PAUSE_replayPanel.clicked = clicked;
        REPLAY_PlaybackFrame();
    };
    frame(0, 0);
    ASSERT_EQ(b->frameIndex, 20);
    // A step forward, then holding the button steps two at a time.
    frame(0x40, 0x40);
    EXPECT_EQ(b->frameIndex, 19);
    EXPECT_EQ(b->stepState, 1);
    frame(0x40, 0x40);
    EXPECT_EQ(b->frameIndex, 18);
    EXPECT_EQ(b->stepState, 2);
    frame(0, 0x40);
    EXPECT_EQ(b->frameIndex, 16);
    frame(0, 0);
    EXPECT_EQ(b->stepState, 0);
    EXPECT_EQ(b->frameIndex, 16);
    // A step back.
    frame(0x10, 0x10);
    EXPECT_EQ(b->frameIndex, 17);
    EXPECT_EQ(b->stepState, 3);
    // The panel's jumps report their command.
    frame(0, 0, 5);
    EXPECT_EQ(b->frameIndex, 0);
    EXPECT_EQ(PAUSE_replayPanel.highlight, 5);
    frame(0, 0, 6);
    EXPECT_EQ(b->frameIndex, 20);
    EXPECT_EQ(PAUSE_replayPanel.highlight, 6);
    frame(0, 0);
    EXPECT_EQ(PAUSE_replayPanel.highlight, 0) << "the light follows the stopped player";
    // The camera button pauses and reports 9.
    const int camera = CAMERA_GetReplayCamera();
    frame(0x100, 0);
    EXPECT_EQ(CAMERA_GetReplayCamera(), camera == 7 ? 0 : camera + 1) << "the next camera";
    EXPECT_EQ(PAUSE_replayPanel.highlight, 9);
    // Play forward: one image each time the clock reaches the image's tick, then a pause at
    // the newest.
    frame(0x800, 0);
    EXPECT_EQ(b->playState, 1);
    for (int t = 0; t < 200 && b->playState == 1; t++) {
        GAME_replayTickCount++;
        frame(0, 0);
    }
    EXPECT_EQ(b->playState, 0);
    EXPECT_EQ(b->frameIndex, 0);
    // Play backward to the oldest.
    frame(0, 0, 2);
    for (int t = 0; t < 200 && b->playState == 2; t++) frame(0, 0);
    EXPECT_EQ(b->frameIndex, 20);
    // While the help view is shown only the help button counts.
    frame(0x20, 0);
    EXPECT_EQ(PAUSE_IsHelpShown(), 1);
    frame(0x40, 0x40, 5);
    EXPECT_EQ(b->frameIndex, 20);
    frame(0x20, 0);
    EXPECT_EQ(PAUSE_IsHelpShown(), 0);
    frame(0x40, 0x40);
    EXPECT_EQ(b->frameIndex, 19);
    REPLAY_StopPlayback();
}

TEST_F(Replay, OnlyTheGamesSceneCuesAreRecordedAndPlayedBack) {
    REPLAY_RecordTick(2);
    REPLAY_NoteSound(121, 40, 1, 2);
    REPLAY_NoteSound(2, 0, 0, 0); // the sound system's stop: never a scene cue
    REPLAY_NoteSound(137, 7, 0, 0);
    REPLAY_NoteSound(122, 9, 0, 0); // both slots taken
    REPLAY_RecordTick(2);
    EXPECT_EQ(REPLAY_current->current.soundIds[0], 121);
    EXPECT_EQ(REPLAY_current->current.soundIds[1], 137);
    EXPECT_EQ(REPLAY_current->pendingIds[0], -1);
    REPLAY_RecordTick(2);
    EXPECT_EQ(REPLAY_current->current.soundIds[0], -1);
    REPLAY_StartPlayback();
    // A hand-made image that names a system command plays only its scene cue.
    REPLAY_SceneImage &shown = REPLAY_current->current;
    shown.soundIds[0] = 122;
    shown.soundFirst[0] = 50;
    shown.soundIds[1] = 1;
    AUDIO_journal = {};
    REPLAY_PlaybackFrame();
    ASSERT_EQ(AUDIO_journal.count, 1);
    EXPECT_EQ(AUDIO_journal.codes[0], 122);
    shown.soundIds[0] = shown.soundIds[1] = shown.soundFirst[0] = -1;
    // The recorded cues come back with the image they were recorded in.
    AUDIO_journal = {};
    CONTROLLER_slots[0].newButtons = 0x40;
    REPLAY_PlaybackFrame();
    CONTROLLER_slots[0].newButtons = 0;
    ASSERT_EQ(AUDIO_journal.count, 2);
    EXPECT_EQ(AUDIO_journal.codes[0], 121);
    EXPECT_EQ(AUDIO_journal.codes[1], 137);
    REPLAY_StopPlayback();
}

TEST_F(Replay, WithoutABufferNothingHappens) {
    REPLAY_Destroy();
    REPLAY_RecordTick(5);
    REPLAY_StartPlayback();
    REPLAY_PlaybackFrame();
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 0);
    EXPECT_EQ(REPLAY_FrameCount(), 0);
    EXPECT_EQ(REPLAY_FramesFromEnd(), 0);
    EXPECT_EQ(REPLAY_StepBack(), 0);
    // And with a buffer but no image yet there is nothing to play.
    REPLAY_Create();
    REPLAY_StartPlayback();
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 0);
}

} // namespace
