// The audio front over the sound system on the driver's null back end and the manual
// clock: the command table, the menu-music rotation, the cue bank on the async loader, the
// preview voice, the bounded waits, and the stream table.
#include "audio.h"

#include "async.h"
#include "install.h"
#include "lib/sndfixture.h"
#include "mem.h"
#include "pbp.h"
#include "sndstream.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace sndtest;

namespace {

class AudioFront : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override {
        if (!ramheapexists()) initram();
        timermanual(1);
        inittimer(100);
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wintest::settled());
        setenv("QV_SOUND_WAV", (dir.path() / "out.wav").c_str(), 1);
        for (int k : {INSTALL_SFX, INSTALL_MUSIC, INSTALL_PBYP})
            std::snprintf(INSTALL_paths.path[k], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        for (const char *name : {"zodds.asf", "zmenu06.asf", "zmenu07.asf"})
            qvtest::writefile(dir.path() / name,
                              std::string("SCEl\x08\0\0\0", 8)); // an empty stream
        AUDIO_streamsEnabled = 1;
        AUDIO_musicVolume = AUDIO_crowdVolume = AUDIO_sfxVolume = AUDIO_announcerVolume = 0x10000;
        AUDIO_Command(AUDIO_START, 200000);
        ASSERT_EQ(iSNDchosendriver(), SND_DRIVER_WAVEOUT);
    }
    void TearDown() override {
        AUDIO_Command(AUDIO_STOPALL, 0);
        AUDIO_Command(AUDIO_STOP, 0);
        closemainwindow();
        killtimer();
        unsetenv("QV_SOUND_WAV");
    }
    // A bank of looped patches at the numbers given (the rest empty).
    std::string writebank(const char *name, std::vector<int> patches) {
        BANKSPEC spec;
        spec.samples.push_back(dc(1000));
        const int top = *std::max_element(patches.begin(), patches.end());
        for (int i = 0; i <= top; i++) {
            spec.patches.push_back(tagged({section({})}));
            spec.empty.push_back(std::find(patches.begin(), patches.end(), i) == patches.end());
        }
        std::string error;
        const std::vector<uint8_t> b = BANK_Write(spec, error);
        EXPECT_EQ(error, "");
        qvtest::writefile(dir.path() / name, std::string(b.begin(), b.end()));
        return (dir.path() / name).string();
    }
    static bool waitcue() {
        for (int i = 0; i < 2000 && AUDIO_state.cuePending; i++) {
            AUDIO_Service();
            threadsleep(1);
        }
        return !AUDIO_state.cuePending;
    }
    static std::vector<uint8_t> snapshot() {
        std::vector<uint8_t> s(sizeof AUDIO_state + 1);
        std::memcpy(s.data(), &AUDIO_state, sizeof AUDIO_state);
        s.back() = AUDIO_menuTrack;
        return s;
    }
    PLATWINDOW window = 0;
    qvtest::TempDir dir;
};

TEST_F(AudioFront, UnknownNumbersChangeNothing) {
    writebank("ZSNDFRNT.GEN", {2, 5, 64});
    AUDIO_Command(AUDIO_LOADSFX, 1);
    ASSERT_GE(AUDIO_state.mainSlot, 0);
    const std::vector<uint8_t> before = snapshot();
    for (int code : {0, 8, 99, 104, 109, 113, 121, 122, 137, 999, 1009, 1013, 1016, 1017, 1020,
                     1022, 5000, -3}) {
        AUDIO_Command(code, 7);
        EXPECT_EQ(snapshot(), before) << code;
        for (const SNDVOICE &v : SND_voices) EXPECT_NE(v.state, 1) << code; // no sound either
    }
}

TEST_F(AudioFront, MainBankLoadsPlaysAndIsRemoved) {
    // A missing bank is reported and play goes on without effects.
    AUDIO_Command(AUDIO_LOADSFX, 0);
    EXPECT_EQ(AUDIO_state.mainSlot, -1);
    EXPECT_LT(AUDIO_PlaySfx(5, 127), 0);
    // Bank numbers other than 1 load the game's bank.
    writebank("ZSNDBANK.GEN", {5, 11, 2});
    AUDIO_Command(AUDIO_LOADSFX, 9);
    ASSERT_GE(AUDIO_state.mainSlot, 0);
    ASSERT_NE(AUDIO_state.mainBank, nullptr);
    AUDIO_sfxVolume = 0x8000;
    const SNDHANDLE h = AUDIO_PlaySfx(5, 100);
    ASSERT_GE(h, 0);
    EXPECT_EQ(SND_voices[iSNDvoiceindex(h)].volume >> 16, 50); // level x effects slider
    AUDIO_Command(1001, 0);                                    // two effects: 11 then 2
    int playing = 0;
    for (const SNDVOICE &v : SND_voices) playing += v.state == 1;
    EXPECT_EQ(playing, 3);
    AUDIO_Command(AUDIO_STOPALL, 0);
    EXPECT_EQ(AUDIO_state.mainSlot, -1);
    EXPECT_EQ(AUDIO_state.mainBank, nullptr);
    for (const SNDVOICE &v : SND_voices) EXPECT_NE(v.state, 1);
}

TEST_F(AudioFront, MenuMusicPlaysItsTrackAndRotatesByTwo) {
    struct Case {
        int argument, track, stream;
    };
    for (const Case c : {Case{3, 1, 1}, {0, 1, 0}, {2, 1, 2}, {3, 2, 2}}) {
        AUDIO_menuTrack = static_cast<uint8_t>(c.track);
        AUDIO_Command(AUDIO_MENUMUSIC, c.argument);
        EXPECT_EQ(AUDIO_state.streamNumber, c.stream) << c.argument;
        EXPECT_EQ(AUDIO_state.streamActive, 1);
        EXPECT_EQ(AUDIO_state.menuMusic, 1);
    }
    // Each idle stream starts the next track 3.5 seconds later, two places on: 0, 2, 1, 0.
    // (The clock also moves while streams are torn down and made, so the pause is read
    // from the time set for the next track.)
    AUDIO_menuTrack = 0;
    AUDIO_Command(AUDIO_MENUMUSIC, 3);
    std::vector<int> tracks{AUDIO_state.streamNumber};
    std::vector<int32_t> pauses;
    for (int t = 0; t < 5000 && tracks.size() < 4; t++) {
        plat_clockadvance(1);
        const int32_t timed = AUDIO_state.nextTrackTime;
        AUDIO_Service();
        if (!timed && AUDIO_state.nextTrackTime)
            pauses.push_back(AUDIO_state.nextTrackTime - int32_t(tickcount.load()));
        if (AUDIO_state.streamNumber != tracks.back()) tracks.push_back(AUDIO_state.streamNumber);
    }
    EXPECT_EQ(tracks, (std::vector<int>{0, 2, 1, 0}));
    ASSERT_GE(pauses.size(), 3u);
    for (int32_t p : pauses) EXPECT_EQ(p, 350);
}

TEST_F(AudioFront, TheAnnouncerSliderPreviewsInTheMenusAndSetsSpeechInAGame) {
    writebank("ZSNDFRNT.GEN", {20});
    AUDIO_Command(AUDIO_LOADSFX, 1);
    AUDIO_Command(AUDIO_MENUMUSIC, 0);
    AUDIO_announcerVolume = 0x8000;
    AUDIO_Command(AUDIO_GAMEVOLUMES, 0);
    const SNDHANDLE first = AUDIO_state.previewVoice;
    ASSERT_GE(first, 0);
    EXPECT_EQ(SND_voices[iSNDvoiceindex(first)].volume >> 16, AUDIO_Level(0x8000, 111));
    AUDIO_Command(AUDIO_GAMEVOLUMES, 0);
    EXPECT_NE(AUDIO_state.previewVoice, first);
    plat_clockadvance(6);
    EXPECT_EQ(SNDfinished(first), 1); // faded out within 5 ticks
    EXPECT_EQ(SNDfinished(AUDIO_state.previewVoice), 0);
    // In a game (no menu music) the slider sets the stream's volume instead.
    AUDIO_Command(AUDIO_STOP, 0);
    AUDIO_Command(AUDIO_START, 200000);
    const SNDHANDLE before = AUDIO_state.previewVoice;
    AUDIO_announcerVolume = 0x4000;
    AUDIO_Command(AUDIO_GAMEVOLUMES, 0);
    EXPECT_EQ(AUDIO_state.previewVoice, before);
    EXPECT_EQ(SNDstreamgetvol(), AUDIO_Level(0x4000, 111));
}

TEST_F(AudioFront, TheCueBankLoadsOnceAndAFailedLoadIsGivenUp) {
    const std::string path = writebank("zcues.gen", {0, 3});
    EXPECT_EQ(AUDIO_LoadCueBankAsync(path.c_str(), 1), 0);
    EXPECT_EQ(AUDIO_LoadCueBankAsync(path.c_str(), 1), -1); // still loading
    EXPECT_EQ(AUDIO_PlayCueBankPatch(3, 100), 0);
    ASSERT_TRUE(waitcue());
    ASSERT_NE(AUDIO_GetCueBank(), nullptr);
    ASSERT_GE(AUDIO_state.cueSlot, 0);
    EXPECT_GT(AUDIO_PlayCueBankPatch(3, 100), 0);
    // The same file named in another case: nothing is loaded again.
    std::string upper = path;
    std::transform(upper.end() - 9, upper.end(), upper.end() - 9, ::toupper);
    const void *image = AUDIO_GetCueBank();
    EXPECT_EQ(AUDIO_LoadCueBankAsync(upper.c_str(), 1), 0);
    EXPECT_EQ(AUDIO_state.cuePending, 0);
    EXPECT_EQ(AUDIO_GetCueBank(), image);
    // A file that cannot be read: the pending state is cleared, and the next load is taken.
    EXPECT_EQ(AUDIO_LoadCueBankAsync((dir.path() / "missing.gen").c_str(), 1), 0);
    ASSERT_TRUE(waitcue());
    EXPECT_EQ(AUDIO_GetCueBank(), nullptr);
    EXPECT_EQ(AUDIO_LoadCueBankAsync(path.c_str(), 1), 0);
    ASSERT_TRUE(waitcue());
    EXPECT_NE(AUDIO_GetCueBank(), nullptr);
    // A path longer than the name field is refused.
    const std::string longpath(AUDIO_CUENAMESIZE, 'x');
    EXPECT_EQ(AUDIO_LoadCueBankAsync(longpath.c_str(), 1), -1);
    EXPECT_EQ(AUDIO_state.cuePending, 0);
}

TEST_F(AudioFront, ShutDownWaitsABoundedTime) {
    // Nothing pending: back at once.
    uint32_t t0 = tickcount.load();
    testing::internal::CaptureStdout();
    AUDIO_Command(AUDIO_STOP, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_LT(tickcount.load() - t0, 100u); // only the loader's own stop takes time
    // A load nobody will ever answer: 1,000 ticks, then the message and on.
    AUDIO_Command(AUDIO_START, 200000);
    AUDIO_state.cuePending = 1;
    AUDIO_state.cueRequest = 0xfffffff0u;
    t0 = tickcount.load();
    testing::internal::CaptureStdout();
    AUDIO_Command(AUDIO_STOP, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Couldn't shut down async loader!!\n");
    EXPECT_GE(tickcount.load() - t0, 1000u);
    EXPECT_LT(tickcount.load() - t0, 1100u);
    EXPECT_EQ(asyncreader.load(), nullptr);
    AUDIO_Command(AUDIO_START, 200000);
}

TEST_F(AudioFront, TheSpeechBankMissingTurnsStreamsOff) {
    AUDIO_Command(AUDIO_PLAYSTREAM, AUDIO_SPEECHSTREAM);
    EXPECT_EQ(AUDIO_streamsEnabled, 0);
    EXPECT_EQ(AUDIO_StreamIdle(), 0);
    EXPECT_EQ(AUDIO_QueueSpeechClip(256), 0);
    // Music still plays.
    AUDIO_Command(AUDIO_PLAYSTREAM, 4);
    EXPECT_EQ(AUDIO_state.streamActive, 1);
    EXPECT_EQ(AUDIO_streamBusy(), 1) << "the menus see the stream busy";
    EXPECT_EQ(AUDIO_state.streamNumber, 4);
    AUDIO_streamsEnabled = 1;
    AUDIO_StopStream();
    EXPECT_EQ(AUDIO_streamBusy(), 0);
}

TEST_F(AudioFront, LevelsRoundOnBit15) {
    struct Case {
        int32_t slider, k, level;
    };
    for (const Case c : {Case{0x10000, 127, 127},
                         {0x8000, 127, 64},
                         {0x8000, 111, 56},
                         {0, 127, 0},
                         {0x10000, 0x9999, 0x9999},
                         {0x7F7F, 127, 63}})
        EXPECT_EQ(AUDIO_Level(c.slider, c.k), c.level) << c.slider << " " << c.k;
}

TEST(AudioStreams, TheClubsFanfaresInTheOrderOfTheirCodes) {
    std::ifstream f(std::string(QV_SOURCE_DIR) + "/data/teams.txt");
    ASSERT_TRUE(f);
    std::vector<std::string> codes;
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("club", 0) != 0) continue;
        std::stringstream in(line);
        std::string field;
        for (int i = 0; i < 6 && std::getline(in, field, '|'); i++) {
        }
        field.erase(0, field.find_first_not_of(' '));
        field.erase(field.find_last_not_of(' ') + 1);
        codes.push_back(field);
    }
    ASSERT_EQ(codes.size(), 30u);
    std::sort(codes.begin(), codes.end());
    size_t next = 0;
    for (int n = 8; n < AUDIO_STREAMS; n++) {
        if (std::strcmp(AUDIO_streamNames[n], "zmenu01.asf") == 0) {
            EXPECT_NE(std::string("9 18 19 30 31 39 42 43 ").find(std::to_string(n) + " "),
                      std::string::npos)
                << n;
            continue;
        }
        ASSERT_LT(next, codes.size());
        EXPECT_EQ(AUDIO_streamNames[n], "ZSTF" + codes[next++] + ".ASF") << n;
    }
    EXPECT_EQ(next, 28u); // 28 places for clubs; the last two codes have none
    EXPECT_STREQ(AUDIO_streamNames[7], "zpbypdat.big");
}

} // namespace
