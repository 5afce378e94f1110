// The speech bank played by the sound library: clips queued at their offsets on the real
// streamer play one after another, on the sound driver's null back end and the manual
// clock (the bank's stream header is one the sound library accepts); a bank made from a
// fixture script and spoken through the audio front and the clip queue is heard as the
// encoder reconstructs it, also when the streamer's file queue is full.
#include "speech.h"

#include "../../lib/sndstreamfixture.h"
#include "audio.h"
#include "gamestate.h"
#include "install.h"
#include "pbp.h"
#include "phrases.h"

#include <algorithm>
#include <fstream>

using namespace sndtest;

namespace {

int32_t clipoffset(const SPEECH_Bank &b, int32_t clip) {
    const auto *p = reinterpret_cast<const uint8_t *>(b.off.data()) + 3 * clip;
    return (p[0] << 16 | p[1] << 8 | p[2]) << 8;
}

TEST_F(StreamTest, SpeechClipsPlayAtTheirOffsets) {
    // Two clips of a tone, a quarter of a second each, and the pause.
    const std::vector<SPEECH_Line> lines = {
        {0, "", "", "", 0}, {1, "pbp", "one", "a.txt", 1}, {2, "pbp", "two", "a.txt", 2}};
    std::vector<std::vector<int16_t>> pcm(3);
    pcm[0].assign(4800, 0);
    pcm[1] = tone(4000, 1, 3);
    pcm[2] = tone(4000, 1, 5);
    const SPEECH_Bank bank = SPEECH_BuildBank(lines, pcm, 1);
    const std::string path = (dir / "zpbypdat.big").string();
    std::ofstream(path, std::ios::binary) << bank.big;
    setup();
    ASSERT_GT(clipoffset(bank, 2), clipoffset(bank, 1));
    ASSERT_EQ(play(path, clipoffset(bank, 1)), 0);
    ASSERT_EQ(play(path, clipoffset(bank, 2)), 0);
    tick(30);
    EXPECT_EQ(iSNDstreamstate(), SNDSTREAM_PLAYING) << "the clip's header was refused";
    playout();
    // The two clips were heard: the output carries about half a second of sound.
    const auto out = fromsound(heard());
    int loud = 0;
    for (int16_t s : out) loud += s > 500 || s < -500;
    EXPECT_GT(loud / heard().channels, 6000);
}

// A fixture script made into a small bank, spoken through the audio front, the clip queue
// and its feeder on the real streamer, at the bank's own rate and full level: what the
// sound output writes is the encoder's reconstruction of each clip, one after another.
class SpokenBank : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override {
        if (!ramheapexists()) initram();
        const std::vector<SPEECH_Name> players = {{"Corvin", "Halloway"}, {"Ada", "Brisk"}};
        qvtest::writefile(dir.path() / "booth.txt", "voice pbp rms\nvoice colour slt\n"
                                                    "voice pa awb\nrate 16000\npause 0.3\n");
        qvtest::writefile(dir.path() / "a.txt", "phrase name\n  template pbp \"{first} {last}\"\n"
                                                "phrase name.surname\n  template pbp \"{last}\"\n");
        SPEECH_Booth booth;
        std::vector<SPEECH_Line> lines;
        ASSERT_TRUE(SPEECH_ReadBooth(dir.path() / "booth.txt", booth));
        ASSERT_TRUE(SPEECH_ReadScripts(dir.path(), booth, players, lines));
        std::vector<std::vector<int16_t>> pcm;
        SPEECH_Options o;
        o.workers = 1;
        o.cache = cache.path();
        SPEECH_Stats stats;
        ASSERT_TRUE(SPEECH_Synthesise(booth, lines, o, pcm, stats));
        bank = SPEECH_BuildBank(lines, pcm);
        qvtest::writefile(dir.path() / "zpbypdat.big", bank.big);
        qvtest::writefile(dir.path() / "zpbypdat.off", bank.off);
        std::snprintf(INSTALL_paths.path[INSTALL_PBYP], INSTALL_PATHSIZE, "%s", dir.path().c_str());

        timermanual(1);
        inittimer(100);
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wintest::settled());
        setenv("QV_SOUND_WAV", (dir.path() / "out.wav").c_str(), 1);
        iSNDmixforceset(0);
        // The bank's own rate, mono: the mixer neither resamples nor spreads the voice.
        ASSERT_EQ(SNDinit(SNDFMT_16MONO | SNDRATE_16000, -1), 0);
        AUDIO_soundDriver = SND_DRIVER_WAVEOUT;
        AUDIO_streamsEnabled = 1;
        AUDIO_announcerVolume = 0x10000;
        AUDIO_Command(AUDIO_START, 200000);
        GAME_state[GAME_HEADLESS] = 0;
        PBP_Init();
        ASSERT_NE(PBP_queue.offsets, nullptr);
        ASSERT_EQ(SNDstreamvol(127), 0); // full level, where a game plays speech lower
    }
    void TearDown() override {
        PBP_Shutdown();
        AUDIO_Command(AUDIO_STOP, 0);
        closemainwindow();
        killtimer();
        unsetenv("QV_SOUND_WAV");
        AUDIO_soundDriver = SND_DRIVER_ANY;
    }
    // Speaks one sentence as the game's loop does, 60 game ticks to 100 timer beats, until
    // it has played out; the beats it took, and the ticks that ended with a clip refused.
    static int32_t speak(const std::vector<int32_t> &clips, int32_t *refused = nullptr) {
        PBP_SetSituation(1);
        for (int32_t c : clips) PBP_QueueClip(c);
        PBP_QueueClip(PBP_SENTENCEEND);
        for (int32_t beat = 1, fed = 0; beat <= 6000; beat++) {
            plat_clockadvance(1);
            const int32_t due = beat * 60 / 100;
            if (due > fed && refused) *refused += PBP_queue.partial;
            PBP_Update(due - fed);
            fed = due;
            if (PBP_queue.readIndex == PBP_queue.writeIndex && PBP_SpeechIdleClock() &&
                SNDstreamtime() <= 0 && streamidle())
                return beat;
        }
        return -1;
    }
    // What the decoder makes of the clips one after another, from its first sound on.
    std::vector<int16_t> reconstruction(const std::vector<int32_t> &clips) const {
        std::vector<int16_t> all;
        for (int32_t c : clips) {
            std::vector<int16_t> one;
            std::string error;
            EXPECT_TRUE(SPEECH_DecodeClip(bank.big, clipoffset(bank, c), one, error)) << error;
            all.insert(all.end(), one.begin(), one.end());
        }
        size_t at = 0;
        while (at < all.size() && all[at] == 0) at++;
        return std::vector<int16_t>(all.begin() + static_cast<long>(at), all.end());
    }
    WAVSOUND heard() {
        PBP_Shutdown();
        AUDIO_Command(AUDIO_STOP, 0);
        WAVSOUND w;
        std::string error;
        EXPECT_TRUE(WAV_Load((dir.path() / "out.wav").string(), w, error)) << error;
        return w;
    }
    qvtest::TempDir dir, cache;
    SPEECH_Bank bank;
    PLATWINDOW window = 0;
};

TEST_F(SpokenBank, ASentencePlaysAsTheEncodersReconstruction) {
    const std::vector<int32_t> sentence = {PBP_NAME + 1, 0, PBP_PLAYNAME1 + 2, 0, PBP_NAME + 2};
    ASSERT_GT(speak(sentence), 0);
    const WAVSOUND w = heard();
    ASSERT_EQ(w.channels, 1);
    ASSERT_EQ(w.rate, 16000);
    const auto want = reconstruction(sentence);
    const auto out = fromsound(w);
    ASSERT_GE(out.size(), want.size());
    EXPECT_EQ(head(out, want.size()), want);
    // Then silence: no clip was played twice or cut.
    EXPECT_EQ(std::count(out.begin() + static_cast<long>(want.size()), out.end(), 0),
              static_cast<long>(out.size() - want.size()));
}

TEST_F(SpokenBank, ClipsTheStreamerRefusesFollowOnTheNextTicksWithoutAGap) {
    // Twenty clips in one sentence: more files than the streamer queues at once, so it
    // answers some with its queue full and the feeder offers them again tick by tick.
    std::vector<int32_t> sentence;
    for (int i = 0; i < 10; i++) {
        sentence.push_back(i % 2 ? PBP_PLAYNAME1 + 1 + i % 4 / 2 : PBP_NAME + 1 + i % 4 / 2);
        sentence.push_back(0);
    }
    ASSERT_GT(static_cast<int32_t>(sentence.size()), SNDSTREAM_MAXFILES);
    int32_t refusals = 0;
    ASSERT_GT(speak(sentence, &refusals), 0);
    EXPECT_GT(refusals, 0);
    const auto want = reconstruction(sentence);
    const auto out = fromsound(heard());
    ASSERT_GE(out.size(), want.size());
    EXPECT_EQ(head(out, want.size()), want);
}

} // namespace
