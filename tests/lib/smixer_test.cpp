// The mixer on both kernel sets: blocks, ramps, voice ends and refusals, the send and its
// 500-block rule, pan and pitch laws, and the whole mix of the SSE2 set held to its scalar
// twin.
#include "sndmix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<int> ended;
void onend(int32_t voice) { ended.push_back(voice); }

constexpr int32_t STEREO22 = SNDFMT_16STEREO | SNDRATE_22050;

std::vector<int16_t> constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

std::vector<int16_t> mix(int32_t frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2 + 8, 0x5A5A);
    iSNDmixbuf(out.data(), frames);
    return out;
}

// A 16-bit mono one-shot sample on a voice, centre gains.
int32_t play(int voice, const std::vector<int16_t> &s, int32_t gain = 127, int32_t step = 0x10000,
             int32_t quality = 100, int32_t send = 0, int32_t loopend = 0) {
    return iSNDmixstart(voice, SNDFMT_16MONO, SNDCOMP_NONE, SNDPLAY_MEMORY, s.data(),
                        static_cast<int32_t>(s.size() * 2), static_cast<int32_t>(s.size()), 0,
                        loopend, gain, gain, step, quality, send);
}

class Mixer : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        iSNDmixforceset(GetParam());
        ASSERT_EQ(iSNDmixinit(STEREO22, onend), 0);
        iSNDfxresetreverb();
        ended.clear();
    }
    void TearDown() override {
        iSNDmixinit(STEREO22, nullptr); // every voice idle; their samples are gone
        iSNDmixforceset(-1);
    }
    // What a full-gain 16-bit sample becomes at the output.
    int16_t full(int16_t s) const {
        return GetParam() == 0 ? s : static_cast<int16_t>(2 * ((s * 127 * 256) >> 16));
    }
};

TEST_P(Mixer, BuffersAreMixedInBlocks) {
    auto s = constant(1000, 1000);
    ASSERT_EQ(play(0, s), 0);
    auto zero = mix(0);
    EXPECT_EQ(zero[0], 0x5A5A); // nothing written
    auto out = mix(272);
    for (int i = 0; i < 272 * 2; i++) ASSERT_EQ(out[i], full(1000)) << i;
    EXPECT_EQ(out[544], 0x5A5A);
    EXPECT_EQ(iSNDmixposition(0), 272);
    EXPECT_EQ(iSNDmixinfo().bytesper256, 1024);
}

// Three loud tones together would pass full scale several times over: the limiter turns
// the sum down so no output sample reaches full scale, without silencing it, and once the
// pile-up ends the gain comes back to unity, a lone tone passing untouched again.
TEST_P(Mixer, VoicesPilingUpAreLimitedBelowFullScaleAndTheGainComesBack) {
    std::vector<int16_t> tone(22050);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = static_cast<int16_t>(30000 * std::sin(0.07 * static_cast<double>(i)));
    for (int v = 0; v < 3; v++) ASSERT_EQ(play(v, tone), 0);
    int peak = 0;
    for (int b = 0; b < 40; b++) {
        const auto out = mix(256);
        for (int i = 0; i < 512; i++) peak = std::max(peak, std::abs(int(out[size_t(i)])));
    }
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 30000);
    for (int v = 0; v < 3; v++) iSNDmixstop(v);
    for (int b = 0; b < 4; b++) mix(256);
    const auto quiet = constant(90 * 256, 1000);
    ASSERT_EQ(play(4, quiet), 0);
    for (int b = 0; b < 80; b++) mix(256); // back to unity within a second
    const auto out = mix(256);
    EXPECT_EQ(out[0], full(1000));
    EXPECT_EQ(out[511], full(1000));
}

TEST_P(Mixer, RampFillingAShortBlock) {
    auto a = constant(1000, 10000), b = constant(1000, 1000);
    ASSERT_EQ(play(0, a, 0), 0);
    ASSERT_EQ(play(1, b), 0);
    ASSERT_EQ(iSNDmixvol(0, 127, 127), 0);
    auto out = mix(16); // the ramp takes 127 frames: all 16 are ramp frames
    for (int k = 0; k < 16; k++) {
        const int g = k + 1;
        const double want = GetParam() == 0
                                ? 10000.0 * g / 127 + 1000
                                : 2 * (((10000 * g * 256) >> 16) + ((1000 * 127 * 256) >> 16));
        EXPECT_NEAR(out[2 * k], want, 0.5) << k;
    }
    EXPECT_EQ(iSNDmixvoiceinfo(0).left, 16);
}

TEST_P(Mixer, OneShotEndsInTheNextBlockWithOneCallback) {
    auto s = constant(300, 2000);
    ASSERT_EQ(play(3, s), 0);
    mix(256);
    auto out = mix(256);
    EXPECT_EQ(out[2 * 43], full(2000));
    EXPECT_EQ(out[2 * 44], 0);
    EXPECT_TRUE(ended.empty());
    mix(256);
    EXPECT_EQ(ended, std::vector<int>{3});
    EXPECT_EQ(iSNDmixvoiceinfo(3).state, 0);
    mix(256);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(iSNDmixstop(3), -1); // idle: nothing called
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(iSNDmixvol(3, 1, 1), -1);
    EXPECT_EQ(iSNDmixpitch(3, 0x8000), -1);
    EXPECT_EQ(iSNDmixfxlevel(3, 10), -1);
}

TEST_P(Mixer, StopFadesOutIntoTheNextBlock) {
    auto s = constant(5000, 8000);
    ASSERT_EQ(play(0, s), 0);
    mix(256);
    ASSERT_EQ(iSNDmixstop(0), 0);
    EXPECT_EQ(ended, std::vector<int>{0});
    auto out = mix(256);
    EXPECT_GT(out[0], 0);
    EXPECT_GT(out[0], out[2 * 100]);
    EXPECT_EQ(out[2 * 127], 0); // a full swing takes 127 frames
}

TEST_P(Mixer, SpeechInstancesAreLimitedToTwo) {
    std::vector<uint8_t> speech(64, 0);
    auto start = [&](int v) {
        return iSNDmixstart(v, SNDFMT_16MONO, SNDCOMP_SPEECH, SNDPLAY_MEMORY, speech.data(), 64,
                            4000, 0, 0, 127, 127, 0x10000, 100, 0);
    };
    ASSERT_EQ(start(0), 0);
    ASSERT_EQ(start(1), 0);
    EXPECT_EQ(iSNDmixvoiceinfo(0).speech, 1); // the highest free instance first
    EXPECT_EQ(iSNDmixvoiceinfo(1).speech, 0);
    EXPECT_EXIT(start(2), testing::ExitedWithCode(1),
                "MORE THAN 2 INSTANCES OF SPELDRA CODEC NOT SUPPORTED");
    iSNDmixstop(1);
    ASSERT_EQ(start(2), 0);
    EXPECT_EQ(iSNDmixvoiceinfo(2).speech, 0);
}

TEST_P(Mixer, RefusedStarts) {
    int16_t s[16] = {};
    const struct {
        int32_t format, compression, playtype, loopend;
        const char *message;
    } cases[] = {
        {SNDFMT_16STEREO, SNDCOMP_SPEECH, 1, 0, "MALFORMED SAMPLE"},
        {SNDFMT_8MONO, SNDCOMP_XA, 1, 0, "MALFORMED SAMPLE"},
        {SNDFMT_8STEREO, SNDCOMP_IMA, 1, 0, "MALFORMED SAMPLE"},
        {3, SNDCOMP_NONE, 1, 0, "UNSUPPORTED SAMPLE FORMAT"},
        {SNDFMT_16MONO, 5, 1, 0, "UNSUPPORTED COMPRESSION TYPE"},
        {SNDFMT_16MONO, SNDCOMP_NONE, 3, 0, "UNSUPPORTED PLAY TYPE"},
        {SNDFMT_16MONO, SNDCOMP_SPEECH, 1, 10, "CODEC NOT INITED"}, // a looped speech sample
    };
    for (const auto &c : cases)
        EXPECT_EXIT(iSNDmixstart(0, c.format, c.compression, c.playtype, s, 32, 16, 0, c.loopend,
                                 127, 127, 0x10000, 50, 0),
                    testing::ExitedWithCode(1), c.message);
    EXPECT_EXIT(iSNDmixbuf(nullptr, 20), testing::ExitedWithCode(1), "FRAMES NOT A MULTIPLE OF 16");
}

TEST_P(Mixer, PitchAboveEightIsEight) {
    std::vector<int16_t> s(30000);
    for (size_t i = 0; i < s.size(); i++) s[i] = static_cast<int16_t>((i * 37) % 20000);
    ASSERT_EQ(play(0, s, 127, 0xA0000), 0);
    auto a = mix(512);
    iSNDmixstop(0);
    mix(256);
    ASSERT_EQ(play(0, s, 127, 0x80000), 0);
    auto b = mix(512);
    EXPECT_EQ(a, b);
}

TEST_P(Mixer, FormatsAndRates) {
    EXPECT_EQ(iSNDmixinit(SNDRATE_22050, onend), -8);
    EXPECT_EQ(iSNDmixsetformat(SNDFMT_8MONO), -8); // the format is installed, the rate is not there
    EXPECT_EQ(iSNDmixinfo().bytesper256, 256);
    const struct {
        int32_t format, bytes, rate;
    } cases[] = {{SNDFMT_16STEREO | SNDFMT_8MONO | SNDRATE_8000, 1024, 8000},
                 {SNDFMT_8STEREO | SNDRATE_44100 | SNDRATE_11025, 512, 44100},
                 {SNDFMT_16MONO | SNDRATE_16000, 512, 16000},
                 {SNDFMT_8MONO | SNDRATE_32000, 256, 32000}};
    for (const auto &c : cases) {
        EXPECT_EQ(iSNDmixsetformat(c.format), 0);
        EXPECT_EQ(iSNDmixinfo().bytesper256, c.bytes);
        EXPECT_EQ(iSNDmixinfo().rate, c.rate);
    }
    // 8-bit mono output of a full-scale voice: high byte plus 128.
    auto s = constant(300, 16384);
    ASSERT_EQ(play(0, s), 0);
    std::vector<uint8_t> out(32);
    iSNDmixbuf(out.data(), 16);
    EXPECT_EQ(out[0], GetParam() == 0 ? 128 + 64 : 128 + ((2 * ((16384 * 127 * 256) >> 16)) >> 8));
}

TEST_P(Mixer, ReverbRunsFor499QuietBlocks) {
    ASSERT_EQ(iSNDfxinitreverb(22050), 0);
    auto s = constant(256 * 3, 3000);
    EXPECT_EQ(iSNDmixinfo().idlesend, 500);
    mix(256);
    EXPECT_EQ(iSNDmixinfo().reverbruns, 0); // not run right after initialisation
    ASSERT_EQ(play(0, s, 127, 0x10000, 100, 127), 0);
    EXPECT_EQ(iSNDmixvoiceinfo(0).sendgain, 126);
    auto wet = mix(256);
    EXPECT_EQ(iSNDmixinfo().reverbruns, 1);
    iSNDmixfxlevel(0, 0);
    mix(256);
    mix(256); // the sample ends here
    const int32_t before = iSNDmixinfo().reverbruns;
    for (int i = 0; i < 499; i++) mix(16);
    EXPECT_EQ(iSNDmixinfo().reverbruns, before + 497); // 2 of the 499 came before
    mix(16);
    EXPECT_EQ(iSNDmixinfo().reverbruns, before + 497);
    ASSERT_EQ(play(1, s, 127, 0x10000, 100, 40), 0);
    mix(16);
    EXPECT_EQ(iSNDmixinfo().reverbruns, before + 498);
    // The wet signal reached the output: the first block differs from the dry level.
    EXPECT_NE(wet[2], full(3000));
}

// A streamed voice: chunks from the fetch hook, an underrun heard as silence with the voice
// kept, and the end of the stream ending the voice after one silent block.
std::vector<std::vector<int16_t>> streamchunks;
size_t streamnext = 0;
int streamfetch(const void **data, int32_t *frames, int32_t *bytes) {
    if (streamnext >= streamchunks.size()) {
        *data = nullptr;
        return 0;
    }
    const auto &c = streamchunks[streamnext++];
    *data = c.data();
    *frames = static_cast<int32_t>(c.size());
    *bytes = static_cast<int32_t>(c.size() * 2);
    return c[0] == 0 ? 1 : 0; // a chunk of silence stands for an underrun
}

TEST_P(Mixer, StreamVoiceUnderrunsAndEnds) {
    streamchunks = {std::vector<int16_t>(300, 4000), std::vector<int16_t>(50, 0),
                    std::vector<int16_t>(100, -4000)};
    streamnext = 0;
    iSNDmixsetfetch(streamfetch);
    ASSERT_EQ(iSNDmixstart(5, SNDFMT_16MONO, SNDCOMP_NONE, SNDPLAY_STREAM, nullptr, 0, 0, 0, 0, 127,
                           127, 0x10000, 100, 0),
              0);
    EXPECT_EQ(iSNDmixposition(5), -1); // streams have no position
    auto a = mix(256);
    EXPECT_EQ(a[0], full(4000));
    auto b = mix(256); // 44 frames, then the underrun: silence, the voice stays
    EXPECT_EQ(b[2 * 43], full(4000));
    EXPECT_EQ(b[2 * 44], 0);
    EXPECT_EQ(iSNDmixvoiceinfo(5).state, 1);
    auto c = mix(256); // the last chunk, then the end: silence in this block
    EXPECT_EQ(c[0], full(-4000));
    EXPECT_EQ(c[2 * 100], 0);
    EXPECT_TRUE(ended.empty());
    mix(256);
    EXPECT_EQ(ended, std::vector<int>{5});
    iSNDmixsetfetch(nullptr);
}

TEST_P(Mixer, SineDoublesAtPlus1200Cents) {
    std::vector<int16_t> sine(22050);
    for (size_t i = 0; i < sine.size(); i++)
        sine[i] =
            static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 22050.0)));
    const int32_t step = iSNDmixpitchstep(22050, 22050, 1200);
    EXPECT_EQ(step, 0x20000 - 1 + (iSNDcentsratio(1200) * 65536 >= 131072 ? 1 : 0));
    for (int quality : {0, 100}) {
        ASSERT_EQ(play(0, sine, 127, step, quality), 0);
        auto out = mix(4096);
        iSNDmixstop(0);
        mix(256);
        // Count upward zero crossings of the left channel over 4000 frames.
        int crossings = 0;
        for (int i = 100; i < 4100 - 1; i++)
            if (out[2 * i] < 0 && out[2 * i + 2] >= 0) crossings++;
        const double hz = crossings * 22050.0 / 4000;
        EXPECT_NEAR(hz, 2000, 12) << "quality " << quality;
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, Mixer, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int> &i) {
                             return std::string(i.param ? "Integer" : "Float");
                         });

TEST(MixerLaws, PanAngleAndSurround) {
    const struct {
        int32_t pan, l, r;
    } pans[] = {{64, 127, 127}, {0, 127, 0}, {127, 0, 127}, {32, 127, 63}, {96, 61, 127}};
    for (const auto &p : pans) {
        int32_t l, r;
        iSNDmixpan(p.pan, 127, &l, &r);
        EXPECT_EQ(l, p.l) << p.pan;
        EXPECT_EQ(r, p.r) << p.pan;
    }
    const struct {
        int32_t angle, volume, l, r;
    } angles[] = {{0, 100, 100, 100},   {0x4000, 100, 0, 127}, {-0x4000, 100, 127, 0},
                  {0x8000, 50, 50, 50}, {0x4000, 60, 0, 120},  {0x10000 + 0x4000, 60, 0, 120},
                  {0x2000, 64, 18, 109}};
    for (const auto &a : angles) {
        int32_t l, r;
        iSNDmixangle(a.angle, a.volume, &l, &r);
        EXPECT_EQ(l, a.l) << a.angle;
        EXPECT_EQ(r, a.r) << a.angle;
    }
    // Surround: moving from front right to behind right inverts the left gain; coming back
    // to the front inverts it again.
    int32_t l, r;
    iSNDmixsurround(0x6000, 64, &l, &r, 20, 100);
    EXPECT_LT(l, 0);
    EXPECT_GT(r, 0);
    int32_t l2, r2;
    iSNDmixsurround(0x2000, 64, &l2, &r2, l, r);
    EXPECT_GE(l2, 0);
    EXPECT_GE(r2, 0);
    // Staying behind keeps the signs.
    iSNDmixsurround(0x7000, 64, &l2, &r2, l, r);
    EXPECT_LT(l2, 0);
    EXPECT_GT(r2, 0);
}

TEST(MixerLaws, CentsRatioAgreesWithExp2) {
    for (int32_t c = -8191; c <= 8191; c += 7)
        ASSERT_NEAR(iSNDcentsratio(c) / std::exp2(c / 1200.0), 1.0, 1e-5) << c;
    // Beyond the table's 13 bits the shift is held at its limit instead of wrapping.
    EXPECT_EQ(iSNDcentsratio(9000), iSNDcentsratio(8191));
    EXPECT_EQ(iSNDcentsratio(-20000), iSNDcentsratio(-8191));
    EXPECT_EQ(iSNDmixpitchstep(11025, 22050, 0), 0x8000);
    EXPECT_EQ(iSNDmixpitchstep(22050, 0, 0), 0x10000);
}

TEST(MixerSets, ProcessorPicksTheSet) {
    iSNDmixforceset(-1);
    setenv("ISMMX", "0", 1);
    ASSERT_EQ(iSNDmixinit(STEREO22, nullptr), 0);
    EXPECT_EQ(iSNDmixkernels(), &SNDMIX_floatset);
    unsetenv("ISMMX");
    ASSERT_EQ(iSNDmixinit(STEREO22, nullptr), 0);
    EXPECT_EQ(iSNDmixkernels(), &SNDMIX_intset); // every x86-64 processor has MMX
}

// A busy scene through the SSE2 set and through its scalar twin: the same bytes.
TEST(MixerSets, VectorMixEqualsScalarMix) {
    std::vector<int16_t> s16(40000);
    std::vector<int8_t> s8(40000);
    for (size_t i = 0; i < s16.size(); i++) {
        s16[i] = static_cast<int16_t>(((i * 7919) % 65536) - 32768);
        s8[i] = static_cast<int8_t>((i * 31) % 256);
    }
    std::vector<int16_t> outs[2];
    for (int k = 0; k < 2; k++) {
        iSNDmixforceset(k == 0 ? 1 : 2);
        ASSERT_EQ(iSNDmixinit(STEREO22, nullptr), 0);
        iSNDfxresetreverb(); // initialisation keeps the low-pass states: start both alike
        ASSERT_EQ(iSNDfxinitreverb(22050), 0);
        const int32_t fmts[4] = {SNDFMT_8MONO, SNDFMT_8STEREO, SNDFMT_16MONO, SNDFMT_16STEREO};
        for (int v = 0; v < 12; v++) {
            const int32_t f = fmts[v % 4];
            const void *d = f < 4 ? static_cast<const void *>(s8.data()) : s16.data();
            ASSERT_EQ(iSNDmixstart(v, f, 0, 1, d, 40000, 9000, 100, v % 3 ? 0 : 5000, 30 + v * 7,
                                   127 - v * 5, 0x6000 + v * 0x3456, 100, v % 2 ? 90 : 0),
                      0);
        }
        std::vector<int16_t> out(2 * 256 * 30);
        for (int b = 0; b < 30; b++) {
            if (b == 7) iSNDmixvol(2, 0, 127);
            if (b == 11) iSNDmixpitch(5, 0x20000);
            if (b == 13) iSNDmixstop(4);
            iSNDmixbuf(out.data() + 2 * 256 * b, 256);
        }
        for (int v = 0; v < SNDMIX_VOICES; v++) iSNDmixstop(v);
        outs[k] = out;
    }
    iSNDmixforceset(-1);
    EXPECT_EQ(outs[0], outs[1]);
}

} // namespace
