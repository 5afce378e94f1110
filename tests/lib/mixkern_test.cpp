// The mixer's kernel sets: gain kernels, resamplers and output converters, the float set's
// values, the integer set's saturation and rounding, and the SSE2 routines held to their
// scalar twins bit for bit.
#include "sndmix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Runs the mixer's kernel tables through their function pointers and compares the output with
// worked values, or one table's output with another's. Gain and Resampler wrap the two kinds of
// kernel that carry state: a table entry fills in the state and its operations, then a gain pair
// or a step is set, and only then can blocks be processed. Gain kernels add voices into an
// interleaved left and right accumulator, and converters turn such an accumulator into 8-bit or
// 16-bit output. Resamplers read decoded frames from the one shared scratch buffer, so each run
// loads it afresh.
struct Gain {
    SNDGAIN g{};
    SNDMIXOP mix = nullptr;
    SNDGAINOP set = nullptr;
    Gain(const SNDMIXKERNELS &k, int fmt, int l, int r) {
        // This fills in set as well as mix, so it has to come before the gains are given.
        k.gain[fmt](&g, &mix, &set);
        set(&g, l, r);
    }
};

TEST(MixKernels, FloatGainCases) {
    const float mono[4] = {1000.0f, -2000.0f, 32767.0f, -32768.0f};
    const float stereo[8] = {100.0f, 200.0f, -300.0f, 400.0f, 500.0f, -600.0f, 700.0f, 800.0f};
    const struct {
        int l, r;
    } cases[] = {{0, 0}, {0, 90}, {64, 0}, {127, 127}, {127, 30}, {30, 127}, {50, 70}};
    for (int fmt : {0, 1, 2, 3}) {
        // Bit 0 of the format index means stereo. Formats 0 and 2 read four mono samples and send
        // each to both sides.
        const bool st = fmt & 1;
        const float *src = st ? stereo : mono;
        for (const auto &c : cases) {
            Gain k(SNDMIX_floatset, fmt, c.l, c.r);
            // The accumulator starts with distinct non-zero values, so overwriting instead of
            // adding shows, and a side with gain 0 must keep its start value.
            float acc[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            k.mix(&k.g, 4, src, acc);
            for (int i = 0; i < 4; i++) {
                const float sl = st ? src[2 * i] : src[i], sr = st ? src[2 * i + 1] : src[i];
                // The comparison is exact, so the gain is divided by 127 first and multiplied
                // afterwards; another order could round differently. A sample of 1000 at gain 64
                // adds about 503.94, and gain 127 adds the sample unchanged.
                const float wl = c.l == 127 ? sl : sl * (static_cast<float>(c.l) / 127.0f);
                const float wr = c.r == 127 ? sr : sr * (static_cast<float>(c.r) / 127.0f);
                EXPECT_EQ(acc[2 * i], c.l ? 1.0f + 2 * i + wl : 1.0f + 2 * i)
                    << "fmt " << fmt << " gains " << c.l << "," << c.r;
                EXPECT_EQ(acc[2 * i + 1], c.r ? 2.0f + 2 * i + wr : 2.0f + 2 * i);
            }
        }
    }
}

TEST(MixKernels, IntegerGainsAndSaturation) {
    // The field once is the result of one mix into silence. The 16-bit rows equal sample * gain *
    // 256 >> 16, so 32767 * 32512 >> 16 is 16255; the 8-bit rows equal sample * gain, so 127 * 127
    // is 16129.
    const struct {
        int fmt, sample, gain, once;
    } cases[] = {
        {2, 32767, 127, 16255}, {2, -32768, 127, -16256},
        {2, 1, 127, 0},         {2, -1, 127, -1}, // multiply-high rounds toward minus infinity
        {0, -128, 127, -16256}, {0, 127, 127, 16129},
        {0, 1, 64, 64},         {2, 1000, 0, 0},
    };
    for (const SNDMIXKERNELS *set : {&SNDMIX_intset, &SNDMIX_intscalar}) {
        for (const auto &c : cases) {
            Gain k(*set, c.fmt, c.gain, c.gain);
            // Both buffers are filled but only the one that fits the format is passed on, so a
            // 16-bit sample cut to 8 bits in s8 plays no part.
            std::vector<int16_t> s16(8, static_cast<int16_t>(c.sample));
            std::vector<int8_t> s8(8, static_cast<int8_t>(c.sample));
            const void *src = c.fmt == 0 ? static_cast<const void *>(s8.data()) : s16.data();
            int16_t acc[16] = {};
            k.mix(&k.g, 8, src, acc);
            EXPECT_EQ(acc[0], c.once) << c.sample << " at " << c.gain;
            // Index 15 is the right side of the eighth frame, which catches a kernel that stops
            // short.
            EXPECT_EQ(acc[15], c.once);
            k.mix(&k.g, 8, src, acc);
            const int twice = 2 * c.once;
            EXPECT_EQ(acc[7], twice > 32767 ? 32767 : twice < -32768 ? -32768 : twice);
        }
        // Three full voices saturate instead of wrapping; the doubled output holds at the top.
        Gain k(*set, 2, 127, 127);
        int16_t s[16], acc[32] = {}, out[32];
        for (int16_t &v : s) v = 32767;
        // Each voice adds 16255, so the third would reach 48765 and is held at 32767.
        for (int i = 0; i < 3; i++) k.mix(&k.g, 16, s, acc);
        EXPECT_EQ(acc[0], 32767);
        set->convert[3](16, acc, out);
        EXPECT_EQ(out[31], 32767);
    }
}

TEST(MixKernels, OutputConverters) {
    // Float set: round half to even, saturate at any magnitude.
    const struct {
        float v;
        int16_t want;
    } rounds[] = {{2.5f, 2},         {3.5f, 4},         {-2.5f, -2},         {0.49f, 0},
                  {32767.4f, 32767}, {40000.0f, 32767}, {-40000.0f, -32768}, {1e9f, 32767},
                  {-1e9f, -32768},   {600000.0f, 32767}};
    for (const auto &r : rounds) EXPECT_EQ(iSNDfloatround16(r.v), r.want) << r.v;
    float mix[32] = {3.0f, 2.0f, 40000.0f, -40000.0f, 256.0f, -257.0f};
    int16_t o16[32];
    uint8_t o8[32];
    // The converter index has bit 0 for stereo and bit 1 for 16-bit output. The mono converters
    // average the two sides of a frame.
    SNDMIX_floatset.convert[2](16, mix, o16);
    EXPECT_EQ(o16[0], 2); // (3 + 2) / 2 = 2.5 rounds to even
    SNDMIX_floatset.convert[3](16, mix, o16);
    EXPECT_EQ(o16[2], 32767);
    EXPECT_EQ(o16[3], -32768);
    SNDMIX_floatset.convert[1](16, mix, o8);
    // 40000 / 256 + 128 is far above 255 and is held there, while 256 / 256 + 128 gives the 129
    // below.
    EXPECT_EQ(o8[2], 255);
    EXPECT_EQ(o8[3], 0);
    EXPECT_EQ(o8[4], 129);
    EXPECT_EQ(o8[5], 126); // floor(-257 / 256) + 128
    SNDMIX_floatset.convert[0](16, mix, o8);
    EXPECT_EQ(o8[0], 128); // 5 / 512 rounds to 0
    // 40000 and -40000 cancel in the average, which leaves the 8-bit midpoint 128.
    EXPECT_EQ(o8[1], 128);

    // Integer set: doubled with saturation, high byte plus 128.
    int16_t acc[32] = {100, -100, 20000, -20000, 16384, 16383, -16385, 0};
    for (const SNDMIXKERNELS *set : {&SNDMIX_intset, &SNDMIX_intscalar}) {
        set->convert[3](16, acc, o16);
        EXPECT_EQ(o16[0], 200);
        EXPECT_EQ(o16[2], 32767);
        EXPECT_EQ(o16[3], -32768);
        set->convert[2](16, acc, o16);
        // Mono adds the two sides, which equals doubling their average: 100 + -100 is 0.
        EXPECT_EQ(o16[0], 0);
        EXPECT_EQ(o16[2], 32767); // 16384 + 16383
        set->convert[1](16, acc, o8);
        // 16384 doubled saturates to 32767, whose high byte 127 plus 128 is 255. For o8[6], -16385
        // doubled is held at -32768 and gives 0.
        EXPECT_EQ(o8[4], 255);
        EXPECT_EQ(o8[6], 0);
        EXPECT_EQ(o8[0], 128);
        set->convert[0](16, acc, o8);
        EXPECT_EQ(o8[2], 255);
    }
}

// Drives one resampler over a source in blocks: each block's frames needed are copied to
// the decode scratch, as a decoder would deliver them.
struct Resampler {
    SNDRESAMPLE r{};
    SNDSETPITCH setpitch = nullptr;
    SNDFRAMESNEEDED needed = nullptr;
    SNDRESAMPLEOP resample = nullptr;
    // Counts the source frames delivered so far. The next block starts here, so frames that the
    // resampler carries in its state are not delivered again.
    size_t taken = 0;
    Resampler(const SNDMIXKERNELS &k, int fmt, int quality, int32_t step) {
        // Qualities up to 25 take entry 0 and higher ones entry 1. The step is 16.16 fixed point,
        // so 0x8000 moves half a source frame per output frame.
        k.resample[fmt][quality > 25](&r, &setpitch, &needed, &resample);
        setpitch(&r, step);
    }
    // Answers the output bytes; frame bytes fb.
    std::vector<uint8_t> run(const std::vector<uint8_t> &src, size_t fb, int32_t n,
                             const void **passed = nullptr) {
        // Asked before resample runs, because the answer says how many frames must be in the
        // scratch by then.
        const int32_t need = needed(&r, n);
        std::vector<uint8_t> in(static_cast<size_t>(need) * fb, 0);
        // Past the end of the source the input stays zero, yet taken still advances by the full
        // need.
        for (size_t i = 0; i < in.size() && taken * fb + i < src.size(); i++)
            in[i] = src[taken * fb + i];
        taken += static_cast<size_t>(need);
        // An empty vector may hand back a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (!in.empty()) std::memcpy(iSNDmixscratch(), in.data(), in.size());
        // Eight bytes hold the widest frame, stereo float, so n must not exceed SNDMIX_BLOCK. The
        // buffer is shared by all instances, which is why the result is copied out before
        // returning.
        static uint8_t out[SNDMIX_BLOCK * 8];
        void *dest = out;
        const void *source = iSNDmixscratch();
        // The destination goes in by address because the resampler may point it at the source
        // instead of writing to out; the result must be read through dest.
        resample(&r, n, source, &dest);
        if (passed) *passed = dest;
        const auto *d = static_cast<const uint8_t *>(dest);
        return std::vector<uint8_t>(d, d + static_cast<size_t>(n) * fb);
    }
};

template <typename T> std::vector<uint8_t> bytesof(const std::vector<T> &v) {
    std::vector<uint8_t> b(v.size() * sizeof(T));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

TEST(MixKernels, StepOnePassesTheSourceThrough) {
    for (const SNDMIXKERNELS *set : {&SNDMIX_floatset, &SNDMIX_intset}) {
        Resampler rs(*set, 2, 50, 0x10000);
        EXPECT_EQ(rs.needed(&rs.r, 100), 100);
        const void *passed = nullptr;
        // Only the returned pointer matters here, so both sets run with 4-byte frames.
        rs.run(std::vector<uint8_t>(800), 4, 100, &passed);
        EXPECT_EQ(passed, iSNDmixscratch());
    }
}

TEST(MixKernels, NearestOutputsEachFrameTwiceAtHalfStep) {
    std::vector<float> src(300);
    for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<float>(i);
    Resampler rs(SNDMIX_floatset, 2, 0, 0x8000);
    std::vector<float> out;
    // Odd lengths end a block between the two copies of a frame. The first block gives 0, 0, 1 and
    // the next must begin with the second 1.
    for (int32_t n : {3, 16, 5, 64, 1, 7}) {
        const auto b = rs.run(bytesof(src), 4, n);
        const auto *f = reinterpret_cast<const float *>(b.data());
        out.insert(out.end(), f, f + n);
    }
    for (size_t k = 0; k < out.size(); k++) EXPECT_EQ(out[k], static_cast<float>(k / 2)) << k;
    EXPECT_EQ(rs.taken, 48u); // 96 outputs take 48 frames, none twice
}

// The linear resampler in blocks of any size gives what one long block gives: carried
// frames make the joins seamless and no frame is decoded twice.
TEST(MixKernels, LinearBlocksJoinSeamlessly) {
    std::mt19937 rng(7);
    for (const SNDMIXKERNELS *set : {&SNDMIX_floatset, &SNDMIX_intset, &SNDMIX_intscalar}) {
        for (int fmt = 0; fmt < 4; fmt++) {
            const int ch = (fmt & 1) ? 2 : 1;
            // The float set reads 4-byte samples in every format; only the integer set has 8-bit
            // and 16-bit sources.
            const size_t ss = set->integer ? (fmt < 2 ? 1 : 2) : 4;
            const size_t fb = ss * ch;
            std::vector<uint8_t> src(5000 * fb);
            if (set->integer) {
                for (auto &b : src) b = static_cast<uint8_t>(rng());
            } else {
                // Random bytes read as floats could be NaN or infinite, so the float source gets
                // whole numbers in the 16-bit range.
                auto *f = reinterpret_cast<float *>(src.data());
                for (size_t i = 0; i < src.size() / 4; i++)
                    f[i] = static_cast<float>(static_cast<int16_t>(rng()));
            }
            // The steps lie on both sides of one, from 3/16 of a frame to eight. Eight frames for
            // each of 256 outputs is about 2048, within the 5000 supplied.
            for (int32_t step : {0x3000, 0x8000, 0xC123, 0x18000, 0x2A000, 0x80000}) {
                Resampler whole(*set, fmt, 100, step), parts(*set, fmt, 100, step);
                const auto a = whole.run(src, fb, 256);
                std::vector<uint8_t> b;
                // The lengths add up to the 256 frames of the whole run, and the block of 1 is
                // first and last frame at once.
                for (int32_t n : {16, 100, 1, 139}) {
                    const auto p = parts.run(src, fb, n);
                    b.insert(b.end(), p.begin(), p.end());
                }
                // The integer set computes each block's last frame with 16-bit weights, so
                // only the float set is the same in any split; the integer set is held to
                // the frames that are not the last of a block.
                if (!set->integer) {
                    EXPECT_EQ(a, b) << "fmt " << fmt << " step " << step;
                } else {
                    // The parts end on frames 15, 115, 116 and 255, so none of these five is the
                    // last of a block in either run.
                    for (size_t k : {0u, 50u, 100u, 200u, 254u})
                        EXPECT_EQ(std::memcmp(&a[k * fb], &b[k * fb], fb), 0)
                            << "fmt " << fmt << " step " << step << " frame " << k;
                }
                EXPECT_EQ(whole.taken, parts.taken) << "fmt " << fmt << " step " << step;
            }
        }
    }
}

TEST(MixKernels, LinearKeepsOrResetsOnPitchChange) {
    std::vector<int16_t> src(2000);
    for (size_t i = 0; i < src.size(); i++) src[i] = static_cast<int16_t>(i * 10);
    // The state is kept when both steps are below 0x10000 or both above it. Crossing that value,
    // arriving at it or leaving it resets position and carry.
    const struct {
        int32_t from, to;
        bool keep;
    } cases[] = {{0x8000, 0xC000, true},    {0x8000, 0x20000, false}, {0x18000, 0x30000, true},
                 {0x18000, 0x10000, false}, {0x10000, 0x8000, false}, {0x8000, 0x8000, true}};
    for (const auto &c : cases) {
        Resampler rs(SNDMIX_intset, 2, 100, c.from);
        // 37 steps of a half or of one and a half end between two source frames, which gives the
        // state something to keep or lose.
        rs.run(bytesof(src), 2, 37);
        const SNDRESAMPLE before = rs.r;
        rs.setpitch(&rs.r, c.to);
        if (c.keep) {
            EXPECT_EQ(rs.r.pos, before.pos);
            EXPECT_EQ(rs.r.carry, before.carry);
        } else {
            EXPECT_EQ(rs.r.pos, 0);
            EXPECT_EQ(rs.r.carry, 0);
        }
        EXPECT_EQ(rs.r.step, c.to);
    }
}

TEST(MixKernels, IntegerLinearWeights) {
    // Quarter steps from 0 toward 1000 with 15-bit weights; the block's last frame is
    // weighted with the full 16 bits, so frame 1 at fraction 0 gives 999 there.
    std::vector<int16_t> src = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000};
    // Quality 0 still interpolates in this set, whereas entry 0 of the float set repeats the
    // nearest frame.
    Resampler rs(SNDMIX_intset, 2, 0, 0x4000);
    const auto b = rs.run(bytesof(src), 2, 5);
    const auto *o = reinterpret_cast<const int16_t *>(b.data());
    EXPECT_EQ(o[0], 0);
    // The two weights add up to 32767, not 32768.
    EXPECT_EQ(o[1], (24575 * 0 + 8192 * 1000) >> 15); // 250
    EXPECT_EQ(o[2], (16383 * 0 + 16384 * 1000) >> 15);
    EXPECT_EQ(o[3], (8191 * 0 + 24576 * 1000) >> 15);
    EXPECT_EQ(o[4], (1000 * 65535) >> 16);
    // 8-bit: interpolated at x 256 and shifted back; -128 to 127 halfway is -1 (floor).
    std::vector<int8_t> s8 = {-128, 127, 0, 0};
    Resampler r8(SNDMIX_intset, 0, 0, 0x8000);
    // Three outputs are asked for so that output 1 is not the block's last frame and gets the
    // 15-bit weights. The sum is -4161536, which shifts to -127 and then to -1.
    const auto c = r8.run(bytesof(s8), 1, 3);
    EXPECT_EQ(static_cast<int8_t>(c[1]), ((-128 * 256 * 16383 + 127 * 256 * 16384) >> 15) >> 8);
}

// Every SSE2 routine against its scalar twin on random input.
TEST(MixKernels, VectorSetMatchesScalarTwin) {
    std::mt19937 rng(1234);
    for (int fmt = 0; fmt < 4; fmt++) {
        const size_t fb = (fmt < 2 ? 1 : 2) * ((fmt & 1) ? 2 : 1);
        for (int trial = 0; trial < 40; trial++) {
            // Lengths run from 0 to 256, so empty blocks and leftovers that fill no whole vector
            // are covered.
            const int32_t n = static_cast<int32_t>(rng() % 257);
            std::vector<uint8_t> src(static_cast<size_t>(n) * fb + 16);
            for (auto &b : src) b = static_cast<uint8_t>(rng());
            const int l = static_cast<int>(rng() % 128), r = static_cast<int>(rng() % 128);
            Gain a(SNDMIX_intset, fmt, l, r), b(SNDMIX_intscalar, fmt, l, r);
            // Both kernels start from the same random accumulator, and all 512 values are
            // compared, so a write beyond n frames by one of them shows too.
            std::vector<int16_t> acca(512), accb;
            for (auto &v : acca) v = static_cast<int16_t>(rng());
            accb = acca;
            a.mix(&a.g, n, src.data(), acca.data());
            b.mix(&b.g, n, src.data(), accb.data());
            ASSERT_EQ(acca, accb) << "gain fmt " << fmt << " n " << n;

            std::vector<int16_t> mix(512);
            for (auto &v : mix) v = static_cast<int16_t>(rng());
            // The converters are given multiples of 16 frames throughout these tests, here from 0
            // to 256.
            const int32_t frames = 16 * static_cast<int32_t>(rng() % 17);
            // The 0xAA filling exposes output bytes that only one of the two sets wrote.
            std::vector<uint8_t> oa(1024, 0xAA), ob(1024, 0xAA);
            SNDMIX_intset.convert[fmt](frames, mix.data(), oa.data());
            SNDMIX_intscalar.convert[fmt](frames, mix.data(), ob.data());
            ASSERT_EQ(oa, ob) << "convert fmt " << fmt << " frames " << frames;
        }
        for (int32_t step : {0x1234, 0x9000, 0xFFFF, 0x10001, 0x23456, 0x80000}) {
            // The five blocks below make 596 outputs. At step 0x80000 they ask for about 4768
            // frames, so the later ones run into the zeros that run supplies past the end.
            std::vector<uint8_t> src(3000 * fb);
            for (auto &b : src) b = static_cast<uint8_t>(rng());
            Resampler a(SNDMIX_intset, fmt, 100, step), b(SNDMIX_intscalar, fmt, 100, step);
            for (int32_t n : {256, 3, 17, 256, 64})
                ASSERT_EQ(a.run(src, fb, n), b.run(src, fb, n)) << step;
        }
    }
}

} // namespace
