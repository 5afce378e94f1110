// The speech clip queue, its feeder and the speech clock, on a small offset table and bank
// in a temporary folder: the priority rule, the refusals, the silence counter, what the
// game reads of speech, and the transcript.
#include "audio.h"
#include "fe.h"
#include "gameloop.h"
#include "gamestate.h"
#include "install.h"
#include "mem.h"
#include "pbp.h"
#include "random.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t BANKCLIPS = 64; // clip c at offset 256 c; numbers above point at clip 0

class SpeechQueue : public testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        writebank(PBP_OFFSETBYTES, BANKCLIPS * 256);
        std::snprintf(INSTALL_paths.path[INSTALL_PBYP], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        GAME_state[GAME_HEADLESS] = 0;
        AUDIO_streamsEnabled = 1;
        AUDIO_announcerVolume = 0x10000;
        PBP_SetTranscript(nullptr);
        PBP_Init();
        ASSERT_EQ(PBP_ClipOffset(1), 256);
        for (int16_t &t : PBP_clipTicks) t = 5;
    }
    void TearDown() override {
        GAME_state[GAME_HEADLESS] = 0;
        PBP_SetTranscript(nullptr);
        PBP_Shutdown();
    }
    void writebank(int32_t tablebytes, int32_t bankbytes, int32_t pastclip = -1) {
        std::string off(static_cast<size_t>(tablebytes), '\0');
        for (int32_t c = 0; c < BANKCLIPS && 3 * c + 2 < tablebytes; c++) off[3 * c + 2] = char(c);
        if (pastclip >= 0) off[3 * pastclip + 1] = 1; // 65,536 blocks in: past the bank
        qvtest::writefile(dir.path() / "zpbypdat.off", off);
        qvtest::writefile(dir.path() / "zpbypdat.big", std::string(size_t(bankbytes), '\0'));
    }
    static void sentence(int situation, std::vector<int32_t> clips, const char *caption = "") {
        PBP_SetSituation(situation);
        PBP_SetCaption(caption);
        for (int32_t c : clips) PBP_QueueClip(c);
        PBP_QueueClip(PBP_SENTENCEEND);
    }
    static int32_t waiting() {
        return (PBP_queue.writeIndex - PBP_queue.readIndex + PBP_QUEUESLOTS) % PBP_QUEUESLOTS;
    }
    qvtest::TempDir dir;
};

TEST_F(SpeechQueue, SentenceEndsAndClipNumbers) {
    PBP_QueueClip(PBP_SENTENCEEND); // nothing queued: dropped
    EXPECT_EQ(waiting(), 0);
    PBP_SetSituation(15);
    PBP_SetCaption("AnnounceBatterWithAVeryLongName"); // 31 characters: the first 24 kept
    EXPECT_STREQ(PBP_GetCaption(), "AnnounceBatterWithAVeryL");
    PBP_QueueClip(PBP_LASTCLIP);     // the last clip with an offset
    PBP_QueueClip(PBP_LASTCLIP + 1); // none past it
    PBP_QueueClip(-2);
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(PBP_queue.value[0], 0); // clip 13,466 has no clip in this bank: clip 0's offset
    PBP_QueueClip(PBP_SENTENCEEND);
    PBP_QueueClip(PBP_SENTENCEEND); // a doubled end is dropped
    EXPECT_EQ(waiting(), 2);
    EXPECT_EQ(PBP_GetSituation(), PBP_TOPSITUATION);
    EXPECT_STREQ(PBP_GetCaption(), "");

    struct Case {
        int32_t clip, offset;
    };
    for (const Case c : {Case{-1, -1}, {0, 0}, {5, 1280}, {PBP_LASTCLIP, 0}, {13467, -1}})
        EXPECT_EQ(PBP_ClipOffset(c.clip), c.offset) << c.clip;
    AUDIO_streamsEnabled = 0;
    EXPECT_EQ(PBP_ClipOffset(5), -1);
    EXPECT_EQ(PBP_GetSituation(), 0);
    EXPECT_EQ(PBP_GetCaption(), nullptr);
    EXPECT_EQ(PBP_GetPlayingCaption(), nullptr);
    AUDIO_streamsEnabled = 1;
}

TEST_F(SpeechQueue, AWaitingSentenceIsOutrankedOnlyByAHigherSituation) {
    struct Case {
        int playing; // situation of a clip handed over earlier (0: none)
        int first, second;
        bool kept;
    };
    const Case cases[] = {
        {0, 10, 11, true},  {0, 10, 10, false}, {0, 12, 11, false},
        {28, 5, 28, false}, {28, 5, 29, true},  {12, 5, 12, false},
    };
    for (const Case &c : cases) {
        PBP_Reset();
        if (c.playing) {
            sentence(c.playing, {1});
            PBP_Update(1);
            PBP_Update(10); // long over: the playing situation stays
        }
        ASSERT_EQ(PBP_queue.playingSituation, c.playing);
        sentence(c.first, {2, 3}); // nothing waits before it: always kept
        ASSERT_EQ(waiting(), 3);
        sentence(c.second, {4});
        EXPECT_EQ(waiting(), c.kept ? 5 : 3) << c.playing << " " << c.first << " " << c.second;
    }
}

TEST_F(SpeechQueue, CrowdWeatherPlayingRefusesEveryClipUntilItHasPlayed) {
    sentence(23, {1});
    PBP_Update(1); // handed over: 5 ticks to play
    PBP_SetSituation(27);
    PBP_SetCaption("Refused");
    PBP_QueueClip(2);
    PBP_QueueClip(PBP_SENTENCEEND);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(PBP_GetSituation(), 27); // untouched
    PBP_Update(5);
    sentence(27, {2});
    EXPECT_EQ(waiting(), 2);
}

TEST_F(SpeechQueue, AFullRingRollsTheSentenceBack) {
    // Ten sentences of two clips and an end fill 30 slots; they outrank each other.
    for (int s = 0; s < 10; s++) sentence(1 + s, {1, 2});
    ASSERT_EQ(waiting(), 30);
    // The next needs three slots; one is left: the clip and its end are refused whole.
    sentence(20, {3, 4});
    EXPECT_EQ(waiting(), 30);
    EXPECT_EQ(PBP_GetSituation(), PBP_TOPSITUATION);
    // The waiting sentences are intact and play in order, one each time the clock drains.
    std::vector<int32_t> played;
    for (int t = 0; t < 200 && waiting() > 0; t++) {
        const int32_t before = PBP_queue.readIndex;
        PBP_Update(1);
        for (int32_t i = before; i != PBP_queue.readIndex; i = (i + 1) % PBP_QUEUESLOTS)
            played.push_back(PBP_queue.value[i]);
    }
    ASSERT_EQ(played.size(), 30u);
    for (size_t i = 0; i < played.size(); i += 3)
        EXPECT_EQ(played[i], 256) << i; // each sentence from its first clip
    sentence(20, {3});
    EXPECT_EQ(waiting(), 2);
}

TEST_F(SpeechQueue, TheClockPacesTheFeederAndTheSilence) {
    sentence(15, {1, 2, 3}, "AnnounceBatter");
    PBP_Update(1);
    EXPECT_EQ(PBP_queue.handedOver, 3);
    EXPECT_EQ(PBP_queue.clock, 14); // 15 ticks handed over, one played
    EXPECT_EQ(PBP_SpeechTime(), 4); // in 15ths of a second, rounded up
    EXPECT_EQ(PBP_SpeechIdle(), 0);
    EXPECT_EQ(PBP_queueBusy, 1);
    EXPECT_STREQ(PBP_GetPlayingCaption(), "AnnounceBatter");
    PBP_Update(14);
    EXPECT_EQ(PBP_SpeechIdle(), 1);
    EXPECT_EQ(PBP_queueBusy, 0);
    // Three idle ticks count the three clips off; silence counts from the fourth.
    PBP_Update(3);
    EXPECT_EQ(PBP_queue.silence, 0);
    PBP_Update(1);
    EXPECT_EQ(PBP_queue.silence, 1);
    // 1,800 ticks of silence queue clip 0 once, and the count starts again.
    PBP_Update(PBP_SILENCETICKS - 2);
    EXPECT_EQ(waiting(), 0);
    PBP_Update(1);
    ASSERT_EQ(waiting(), 1);
    EXPECT_EQ(PBP_queue.value[PBP_queue.readIndex], 0);
    EXPECT_EQ(PBP_queue.silence, 0);
    PBP_Update(1);
    EXPECT_EQ(waiting(), 0);
    EXPECT_EQ(PBP_queue.handedOver, 1);
}

TEST_F(SpeechQueue, OneSentenceATickWhateverTheFrameLength) {
    // The same events fed in frames of one tick and of four: the same transcript.
    auto run = [&](int perframe) {
        const std::filesystem::path file = dir.path() / ("t" + std::to_string(perframe));
        FILE *sink = std::fopen(file.c_str(), "w");
        PBP_SetTranscript(sink);
        PBP_Reset();
        PBP_queue.ticks = 0;
        sentence(10, {1});
        sentence(11, {2, 3});
        sentence(12, {4});
        for (int f = 0; f < 40 / perframe; f++) PBP_Update(perframe);
        PBP_SetTranscript(nullptr);
        std::fclose(sink);
        return qvtest::readfile(file);
    };
    const std::string one = run(1);
    EXPECT_EQ(one, run(4));
    // Each sentence waits for the one before it to play: 5 ticks a clip.
    EXPECT_NE(one.find("tick 1 situation 10"), std::string::npos) << one;
    EXPECT_NE(one.find("tick 6 situation 11"), std::string::npos) << one;
    EXPECT_NE(one.find("tick 16 situation 12"), std::string::npos) << one;
}

TEST_F(SpeechQueue, TheAnnouncerSliderAtZeroSilencesTheSource) {
    AUDIO_announcerVolume = 0;
    sentence(15, {1, 2});
    EXPECT_EQ(waiting(), 0);
    AUDIO_announcerVolume = 0x10000;
}

TEST_F(SpeechQueue, ABadOffsetTableTurnsTheCommentaryOff) {
    struct Case {
        int32_t tablebytes, bankbytes, past;
        const char *why;
    };
    const Case cases[] = {
        {PBP_OFFSETBYTES - 1, BANKCLIPS * 256, -1, "short"},
        {PBP_OFFSETBYTES, BANKCLIPS * 256, 7, "points past the bank"},
        {PBP_OFFSETBYTES, (BANKCLIPS - 1) * 256, -1, "a clip starts at the bank's end"},
    };
    for (const Case &c : cases) {
        PBP_Shutdown();
        writebank(c.tablebytes, c.bankbytes, c.past);
        PBP_Init();
        EXPECT_EQ(PBP_queue.offsets, nullptr) << c.why;
        EXPECT_EQ(PBP_ClipOffset(1), -1) << c.why;
        sentence(15, {1});
        EXPECT_EQ(waiting(), 0) << c.why;
    }
}

TEST_F(SpeechQueue, HeadlessTheGameHearsNothingAndATranscriptChangesNothing) {
    PBP_Shutdown();
    qvtest::writefile(dir.path() / "zpbypdat.txt",
                      "0 - 2 (pause)\n1 pbp 2 Corvin Halloway\n2 colour 2 Halloway\n");
    GAME_state[GAME_HEADLESS] = 1;
    PBP_Init(); // without a sink the engine does not run
    EXPECT_EQ(PBP_queue.offsets, nullptr);
    sentence(15, {1});
    EXPECT_EQ(waiting(), 0);

    const qvtest::TempDir out;
    FILE *sink = std::fopen((out.path() / "t.txt").c_str(), "w");
    ASSERT_NE(sink, nullptr);
    PBP_SetTranscript(sink);
    PBP_Init();
    for (int16_t &t : PBP_clipTicks) t = 5;
    sentence(15, {1, 2}, "AnnounceBatter");
    EXPECT_EQ(waiting(), 3);
    PBP_Update(2);
    EXPECT_EQ(PBP_queue.clock, 8);  // the queue ran on the speech clock
    EXPECT_EQ(PBP_SpeechIdle(), 1); // and the game still hears silence
    EXPECT_EQ(PBP_SpeechTime(), -10);
    EXPECT_EQ(PBP_queueBusy, 0);
    std::fclose(sink);
    PBP_SetTranscript(nullptr);
    EXPECT_EQ(qvtest::readfile(out.path() / "t.txt"),
              "tick 1 situation 15 caption \"AnnounceBatter\"\n"
              "      1 pbp Corvin Halloway\n"
              "      2 colour Halloway\n");
}

TEST_F(SpeechQueue, SpeakingNeverDrawsTheGamesNumbers) {
    randseed(99);
    const uint32_t before = randnext();
    randseed(99);
    uint32_t game[6];
    std::memcpy(game, GAME_randomState, sizeof game);
    for (int i = 0; i < 2000; i++) {
        sentence(1 + i % 28, {1 + i % 60, 2});
        PBP_Update(3);
    }
    static const PBP_ChoiceRecord set[] = {{0, 9, 1}};
    uint8_t history[4] = {0, 0xff, 0xff, 0xff};
    for (int i = 0; i < 5000; i++) PBP_PickVariant(set, i % 2 ? history : nullptr, 10, 3);
    EXPECT_EQ(randnext(), before);
    EXPECT_EQ(std::memcmp(game, GAME_randomState, sizeof game), 0);
    // A decision the game keeps takes exactly one draw.
    randseed(99);
    PBP_CpuDecisionTalk();
    const uint32_t after = randnext();
    randseed(99);
    randnext();
    EXPECT_EQ(randnext(), after);
}

TEST_F(SpeechQueue, EachGamesResetSeedsTheCommentarysGeneratorFromTheSeedWords) {
    auto firstdraws = [](uint32_t word, int enabled) {
        for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, word + i);
        AUDIO_streamsEnabled = uint8_t(enabled);
        randseed(5);
        PBP_Init();
        std::vector<uint32_t> d;
        for (int i = 0; i < 4; i++) d.push_back(PBP_Random());
        const uint32_t next = randnext();
        randseed(5);
        EXPECT_EQ(next, randnext()); // the seed words are read, never drawn
        AUDIO_streamsEnabled = 1;
        return d;
    };
    const auto a = firstdraws(100, 1);
    EXPECT_EQ(firstdraws(100, 0), a); // whatever the gates
    EXPECT_NE(firstdraws(101, 1), a);
}

} // namespace
