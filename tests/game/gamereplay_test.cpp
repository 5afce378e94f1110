// Instant replays of a real game: the player walks the recorded play back through the
// scenes the live game showed, with the bat's sound, and gives the live scene back when it
// stops; the play saved to a replay file and loaded back by a later game plays the same.
// The real play states run the game headless on the test install tree.
#include "gamefixture.h"

#include "audio.h"
#include "replay.h"
#include "save.h"
#include "testutil.h"

#include <cstring>
#include <map>

using gametest::GameFixture;

namespace {

class GameReplay : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        SAVE_CreateFolders();
        SAVE_FreeSuspendedGame();
        SAVE_FreeLoadedReplay();
    }
    void TearDown() override {
        SAVE_FreeSuspendedGame();
        SAVE_FreeLoadedReplay();
        GameFixture::TearDown();
    }
    qvtest::TempDir dir;
};

// What a scene image shows: the players, umpires, controllers and ball (not its tick or
// sounds, which the player keeps for itself).
std::vector<uint8_t> shown(const REPLAY_SceneImage &image) {
    constexpr size_t scene = offsetof(REPLAY_SceneImage, tick),
                     ball = offsetof(REPLAY_SceneImage, unused412) -
                            offsetof(REPLAY_SceneImage, ballShown);
    std::vector<uint8_t> bytes(scene + ball);
    std::memcpy(bytes.data(), &image, scene);
    std::memcpy(bytes.data() + scene, &image.ballShown, ball);
    return bytes;
}

bool running() { return GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; }

struct Playback {
    int images = 0, compared = 0, bats = 0;
};

// Plays the replay started in the game forward through the game loop (the play button),
// one game tick a frame and one image each time the replay clock reaches its tick, to its
// newest image; each image shown is compared with the live scene of its tick.
Playback playforward(const std::map<int32_t, std::vector<uint8_t>> &live) {
    Playback p;
    const int32_t frameTicks = GAME_headlessFrameTicks;
    GAME_headlessFrameTicks = 1;
    const REPLAY_Buffer &ring = *REPLAY_current;
    p.images = REPLAY_FrameCount();
    REPLAY_current->playState = 1; // the play button
    GAME_replayTickCount = int16_t(ring.current.tick);
    AUDIO_journal = {};
    int lastIndex = ring.frameIndex;
    for (int f = 0; f < 4 * p.images && ring.playState == 1; f++) {
        GAME_RunFrame();
        EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 1);
        if (ring.frameIndex == lastIndex) continue;
        lastIndex = ring.frameIndex;
        for (int k = 0; k < AUDIO_journal.count && k < 16; k++)
            p.bats += AUDIO_journal.codes[k] == 122;
        AUDIO_journal = {};
        const auto seen = live.find(ring.current.tick);
        if (seen == live.end()) continue;
        REPLAY_SceneImage scene{};
        REPLAY_CaptureScene(&scene);
        EXPECT_TRUE(shown(scene) == seen->second) << "image of tick " << ring.current.tick;
        if (shown(scene) != seen->second) break;
        p.compared++;
    }
    EXPECT_EQ(ring.frameIndex, 0) << "played through to the newest image";
    EXPECT_EQ(ring.playState, 0);
    GAME_headlessFrameTicks = frameTicks;
    return p;
}

TEST_F(GameReplay, AReplayShowsTheScenesTheLivePlaysShowed) {
    startgame(0, 1, 7);
    GAME_SetUpGame(0);
    ASSERT_NE(REPLAY_current, nullptr);
    const REPLAY_Buffer &ring = *REPLAY_current;

    // Live, one game tick a frame: the scene after every tick that took an image, by the
    // image's tick, until the ring holds a pitch hit into play and the play's tail, and the
    // game is between plays again.
    std::map<int32_t, std::vector<uint8_t>> live;
    int contacts = 0, ticks = 0;
    const int32_t frameTicks = GAME_headlessFrameTicks;
    GAME_headlessFrameTicks = 1;
    while (running() && ticks < 60000) {
        const int32_t before = ring.current.tick, used = ring.bytesInUse;
        ticks += GAME_RunFrame();
        if (ring.bytesInUse < used) { // each pitch starts the ring afresh
            live.clear();
            contacts = 0;
        }
        if (ring.frameCount > 0 && ring.current.tick != before) {
            REPLAY_SceneImage now{};
            REPLAY_CaptureScene(&now);
            live[ring.current.tick] = shown(now);
            for (int k = 0; k < 2; k++) contacts += ring.current.soundIds[k] == 122;
        }
        if (contacts >= 1 && live.size() > 150 && GAME_block.recordTail == 0 &&
            !GAME_block.recordMark)
            break;
    }
    ASSERT_TRUE(running());
    ASSERT_GE(contacts, 1) << "a play with the bat's sound recorded";
    REPLAY_SceneImage scene{};
    REPLAY_CaptureScene(&scene);
    const std::vector<uint8_t> liveScene = shown(scene);
    const std::vector<uint8_t> liveBall(reinterpret_cast<const uint8_t *>(BALL_state.position),
                                        reinterpret_cast<const uint8_t *>(BALL_state.position) + 12);
    ASSERT_EQ(SAVE_WriteReplay(2, "the play"), SAVE_OK) << SAVE_LastRefusal();

    // The pause menu's Instant Replay starts it at the oldest image; play runs it forward
    // through the game loop, one image each time the replay clock reaches its tick.
    REPLAY_StartPlayback();
    ASSERT_EQ(GAME_state[GAME_REPLAYPLAYING], 2);
    const Playback instant = playforward(live);
    EXPECT_GT(instant.images, 150);
    EXPECT_EQ(instant.compared, instant.images - 1) << "every image after the oldest was seen live";
    EXPECT_GE(instant.bats, 1) << "the bat's sound played back";

    // Stopping gives the live scene back exactly, and the game goes on from it.
    REPLAY_StopPlayback();
    scene = {};
    REPLAY_CaptureScene(&scene);
    EXPECT_TRUE(shown(scene) == liveScene);
    EXPECT_EQ(std::memcmp(BALL_state.position, liveBall.data(), 12), 0);
    GAME_headlessFrameTicks = frameTicks;
    for (int f = 0; f < 100 && running(); f++) GAME_RunFrame();
    EXPECT_TRUE(running());
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();

    // The replay file read back is played at once by the next game, the same way.
    ASSERT_EQ(SAVE_ReadReplay(2), SAVE_OK) << SAVE_LastRefusal();
    startgame(4, 6, 9);
    GAME_SetUpGame(0);
    ASSERT_EQ(GAME_state[GAME_REPLAYPLAYING], 2);
    ASSERT_EQ(reinterpret_cast<uint8_t *>(REPLAY_current), SAVE_GetLoadedReplay() + 4);
    const Playback loaded = playforward(live);
    EXPECT_EQ(loaded.images, instant.images);
    EXPECT_EQ(loaded.compared, instant.compared);
    EXPECT_EQ(loaded.bats, instant.bats);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

} // namespace
