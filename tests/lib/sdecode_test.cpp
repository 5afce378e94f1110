// The sample decoders in both output forms: uncompressed, XA-style and IMA ADPCM one-shot,
// looped and streamed, their bounds, and the speech codec's reader and tables.
#include "sndmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// A decoder from a fresh codec table; samples come back as ints of 16-bit units (8-bit
// native samples are scaled by 256 so both forms compare alike).
struct Dec {
    alignas(16) uint8_t state[8192];
    SNDDECODE decode = nullptr;
    SNDPOSITION position = nullptr;
    int native, slot;
    alignas(16) uint8_t scratch[SNDMIX_SCRATCH];
    const void *lastptr = nullptr;
    Dec(int slot_, int native_, const void *data, int32_t bytes, int32_t length, int32_t ls = 0,
        int32_t le = 0)
        : native(native_), slot(slot_) {
        SNDCODECSETUP t[SNDCODEC_SLOTS];
        iSNDcodecinit(t, native);
        t[slot](state, data, bytes, length, ls, le, &decode, &position);
    }
    int channels() const {
        return (slot >= 3 && slot < 6) || (slot >= 9 && slot < 12) || (slot >= 15 && slot < 18) ||
                       (slot >= 21 && slot < 24)
                   ? 2
                   : 1;
    }
    int32_t run(int32_t n, std::vector<int> &out) {
        void *p = scratch;
        const int32_t r = decode(state, n, &p);
        lastptr = p;
        if (r < 0) return r;
        const int c = channels();
        for (int32_t i = 0; i < n * c; i++) {
            if (!native)
                out.push_back(static_cast<int>(static_cast<const float *>(p)[i]));
            else if (slot < 6)
                out.push_back(static_cast<const int8_t *>(p)[i] * 256);
            else
                out.push_back(static_cast<const int16_t *>(p)[i]);
        }
        return r;
    }
};

TEST(Decoders, OneShotPcmRunsOutThenEnds) {
    std::vector<int16_t> pcm(300);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<int16_t>(i + 1);
    for (int native : {1, 0}) {
        Dec d(6, native, pcm.data(), 600, 300);
        std::vector<int> out;
        ASSERT_EQ(d.run(256, out), 0);
        if (native) {
            EXPECT_EQ(d.lastptr, pcm.data()); // handed out in place
        }
        EXPECT_EQ(d.position(d.state), 256);
        ASSERT_EQ(d.run(256, out), 0);
        EXPECT_EQ(out[299], 300);
        EXPECT_EQ(out[300], 0);
        EXPECT_EQ(out[511], 0);
        EXPECT_EQ(d.run(256, out), -1);
    }
}

TEST(Decoders, LoopedPcmWrapsAtTheLoopEnd) {
    std::vector<int8_t> pcm(40);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<int8_t>(i);
    for (int native : {1, 0}) {
        Dec d(1, native, pcm.data(), 40, 40, 10, 19);
        std::vector<int> skip, out;
        d.run(15, skip);
        d.run(25, out);
        std::vector<int> want;
        for (int i = 15; i <= 19; i++) want.push_back(i * 256);
        for (int k = 0; k < 2; k++)
            for (int i = 10; i <= 19; i++) want.push_back(i * 256);
        EXPECT_EQ(out, want) << "native " << native;
    }
}

TEST(Decoders, DataBeyondTheBytesHeldIsSilence) {
    std::vector<int16_t> pcm(100, 1000);
    std::vector<uint8_t> xa(15 * 4, 0x0C), ima(50, 0x77);
    xa[0] = xa[15] = xa[30] = xa[45] = 0x0C; // filter 0, shift 12
    const struct {
        int slot;
        const void *data;
        int32_t bytes, length, loopend, firstsilent;
    } cases[] = {
        {6, pcm.data(), 100, 100, 0, 50},  // 50 frames held of 100
        {7, pcm.data(), 100, 100, 79, 50}, // a loop reaching past them
        {12, xa.data(), 40, 112, 0, 56},   // two whole blocks of four
        {18, ima.data(), 10, 100, 0, 20},  // 20 codes held
    };
    for (const auto &c : cases) {
        for (int native : {1, 0}) {
            Dec d(c.slot, native, c.data, c.bytes, c.length, 0, c.loopend);
            std::vector<int> out;
            d.run(80, out);
            EXPECT_NE(out[c.firstsilent - 1], 0) << "slot " << c.slot;
            for (int i = c.firstsilent; i < 80; i++)
                ASSERT_EQ(out[i], 0) << "slot " << c.slot << " at " << i;
        }
    }
}

TEST(Decoders, XaBlockArithmetic) {
    // Filter 0, shift 12: each code decodes to itself.
    std::vector<uint8_t> block(15);
    block[0] = 0x0C;
    for (int i = 0; i < 14; i++)
        block[1 + i] = static_cast<uint8_t>(((2 * i) % 16) << 4 | ((2 * i + 1) % 16));
    for (int native : {1, 0}) {
        Dec d(12, native, block.data(), 15, 28);
        std::vector<int> out;
        d.run(28, out);
        for (int i = 0; i < 28; i++) {
            const int c = i % 16;
            EXPECT_EQ(out[i], c >= 8 ? c - 16 : c) << i;
        }
    }
    // Filter 1 with a last sample of 256 and code 0 gives 240.
    int16_t s1 = 256, s2 = 0;
    EXPECT_EQ(iSNDxastep(0, 12, 1, s1, s2), 240);
    EXPECT_EQ(s2, 256);
    float f1 = 256.0f, f2 = 0.0f;
    EXPECT_EQ(iSNDxastepf(0, 12, 1, f1, f2), 240.0f);
    // The native sum wraps to 16 bits instead of saturating; the float form is unlimited.
    s1 = 32000, s2 = -32000;
    EXPECT_EQ(iSNDxastep(7, 0, 2, s1, s2),
              static_cast<int16_t>((28672 * 256 + 460 * 32000 + 208 * 32000) >> 8));
}

TEST(Decoders, ImaTablesArePublishedOnes) {
    // The IMA ADPCM step table and index changes as the standard publishes them.
    const int16_t published[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    for (int i = 0; i < 89; i++) EXPECT_EQ(SNDIMA_steps[i], published[i]) << i;
    const int8_t changes[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    for (int i = 0; i < 8; i++) EXPECT_EQ(SNDIMA_indexstep[i], changes[i]);
}

TEST(Decoders, SpeechDelayBeyondTheKeptExcitationReadsZeros) {
    // Lag 255 in the first subframe reaches 363 samples back, 39 before the 324 kept ones.
    std::vector<float> buf(400 + SNDSPEECH_HIST + SNDSPEECH_SUB, 7777.0f);
    float *e = buf.data() + 400 + SNDSPEECH_HIST;
    for (int i = 1; i <= SNDSPEECH_HIST; i++) e[-i] = 1000.0f;
    SNDSPEECHSUB sub{};
    sub.lag = 255;
    sub.pitch = 15;
    float gains[64];
    iSNDspeechgains(gains, 0, 0);
    iSNDspeechsubframe(e, SNDSPEECH_HIST, sub, gains, 0);
    for (int j = 0; j < 39; j++) ASSERT_EQ(e[j], 0.0f) << j;
    for (int j = 39; j < SNDSPEECH_SUB; j++) ASSERT_EQ(e[j], 1000.0f) << j;
}

TEST(Decoders, ImaStepAndNibbleOrder) {
    int32_t predictor = 0, index = 0;
    EXPECT_EQ(iSNDimastep(predictor, index, 7), 11);
    EXPECT_EQ(index, 8);
    const uint8_t byte = 0x70;
    for (int native : {1, 0}) {
        Dec d(18, native, &byte, 1, 2);
        std::vector<int> out;
        d.run(2, out);
        EXPECT_EQ(out[0], 11); // the high nibble first
        // then code 0 at index 8 (step 16): 16 >> 3 = 2
        EXPECT_EQ(out[1], 13);
    }
    // Saturation at both ends.
    predictor = 32760, index = 88;
    EXPECT_EQ(iSNDimastep(predictor, index, 7), 32767);
    predictor = -32760;
    EXPECT_EQ(iSNDimastep(predictor, index, 15), -32768);
}

// Every repeat of a loop decodes the same samples, loop points off block boundaries.
TEST(Decoders, AdpcmLoopRepeatsAreIdentical) {
    std::vector<uint8_t> xa(15 * 10), xas(30 * 10), ima(200), imas(200);
    uint32_t seed = 5;
    auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
    for (auto *v : {&xa, &xas, &ima, &imas})
        for (auto &b : *v) b = next();
    for (size_t i = 0; i < xa.size(); i += 15)
        xa[i] = static_cast<uint8_t>((xa[i] & 0x30) | (xa[i] % 13));
    for (size_t i = 0; i < xas.size(); i += 30) {
        xas[i] &= 0x33;
        xas[i + 1] = static_cast<uint8_t>((xas[i + 1] % 13) << 4 | (xas[i + 1] % 11));
    }
    const struct {
        int slot;
        const std::vector<uint8_t> &data;
        int32_t ls, le, period; // le: inclusive for XA, exclusive for IMA
    } cases[] = {{13, xa, 40, 230, 191},
                 {16, xas, 30, 200, 171},
                 {19, ima, 33, 301, 268},
                 {22, imas, 17, 150, 133}};
    for (const auto &c : cases) {
        for (int native : {1, 0}) {
            Dec d(c.slot, native, c.data.data(), static_cast<int32_t>(c.data.size()), 0, c.ls,
                  c.le);
            std::vector<int> out;
            for (int k = 0; k < 6; k++) d.run(256, out);
            const int ch = d.channels();
            const size_t first = static_cast<size_t>(c.le + (c.slot < 18 ? 1 : 0)) * ch;
            const size_t period = static_cast<size_t>(c.period) * ch;
            for (size_t i = first; i + period < out.size(); i++)
                ASSERT_EQ(out[i], out[i + period]) << "slot " << c.slot << " at " << i / ch;
            // XA: the first pass through the loop is the same as the repeats.
            if (c.slot < 18) {
                for (size_t i = static_cast<size_t>(c.ls) * ch; i < first; i++)
                    ASSERT_EQ(out[i], out[i + period]) << "slot " << c.slot;
            }
        }
    }
}

// A scripted fetch hook standing in for the streamer.
struct Chunk {
    std::vector<uint8_t> data;
    int32_t frames;
    int answer = 0;
    bool end = false;
};
std::deque<Chunk> script;
Chunk current;
int fetched = 0;
int scriptfetch(const void **data, int32_t *frames, int32_t *bytes) {
    fetched++;
    if (script.empty()) {
        *data = nullptr;
        return 0;
    }
    current = script.front();
    script.pop_front();
    *data = current.end ? nullptr : current.data.data();
    *frames = current.frames;
    *bytes = static_cast<int32_t>(current.data.size());
    return current.answer;
}

TEST(Decoders, StreamsUnderrunAndEnd) {
    iSNDmixsetfetch(scriptfetch);
    for (int native : {1, 0}) {
        std::vector<uint8_t> pcm(200);
        for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<uint8_t>(i / 2 + 1);
        script = {{pcm, 100}, {std::vector<uint8_t>(200, 0), 100, 1}, {pcm, 100}};
        Dec d(8, native, nullptr, 0, 0);
        std::vector<int> out;
        ASSERT_EQ(d.run(150, out), 0);
        EXPECT_EQ(out[99], 0x6464);
        for (int i = 100; i < 150; i++) ASSERT_EQ(out[i], 0); // the underrun's block is silent
        ASSERT_EQ(d.run(10, out), 0);                         // and the voice goes on
        EXPECT_EQ(out[150], 0x0101);
        ASSERT_EQ(d.run(200, out), 0); // the end: the rest of this block silent
        EXPECT_EQ(out[249], 0x6464);
        EXPECT_EQ(out[250], 0);
        EXPECT_EQ(d.run(16, out), -1);
    }
    // ADPCM chunks carry their history: XA (s1 = 256, filter 1, code 0 -> 240) and IMA
    // (predictor 1000, index 0, code 7 -> 1011).
    std::vector<uint8_t> xa = {0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x1C};
    xa.resize(8 + 15, 0);
    std::vector<uint8_t> ima = {0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0x70};
    for (int native : {1, 0}) {
        script = {{xa, 1}, {ima, 1}};
        Dec x(14, native, nullptr, 0, 0);
        std::vector<int> out;
        x.run(1, out);
        EXPECT_EQ(out[0], 240);
        Dec m(20, native, nullptr, 0, 0);
        m.run(2, out);
        EXPECT_EQ(out[1], 1011);
        EXPECT_EQ(out[2], 0); // the stream ended
        EXPECT_EQ(m.run(2, out), -1);
    }
    iSNDmixsetfetch(nullptr);
}

// A streamer stuck handing out one empty chunk (an underrun of a damaged stream) gets
// silence back and never holds the decoder in a loop.
int emptyfetch(const void **data, int32_t *frames, int32_t *bytes) {
    static const uint8_t silent[16] = {};
    fetched++;
    *data = silent;
    *frames = 0;
    *bytes = 16;
    return 1;
}

TEST(Decoders, EmptyChunksDoNotHoldTheStream) {
    iSNDmixsetfetch(emptyfetch);
    for (int slot : {2, 11, 14, 23, 29}) {
        for (int native : {1, 0}) {
            fetched = 0;
            Dec d(slot, native, nullptr, 0, 0);
            std::vector<int> out;
            EXPECT_EQ(d.run(64, out), 0) << slot;
            EXPECT_EQ(d.run(64, out), 0) << slot; // still playing
            for (int v : out) ASSERT_EQ(v, 0);
            EXPECT_LE(fetched, 2 * SNDMIX_EMPTYCHUNKS) << slot;
        }
    }
    iSNDmixsetfetch(nullptr);
}

TEST(Decoders, SpeechBitsAndTables) {
    const uint8_t bytes[] = {0xB5, 0x3C, 0xFF};
    SNDBITS b;
    iSNDbitsstart(&b, bytes, 3);
    EXPECT_EQ(iSNDbitsread(&b, 1), 1);    // least significant first
    EXPECT_EQ(iSNDbitsread(&b, 3), 2);    // 0xB5 = 1011 0101: bits 1..3 = 010
    EXPECT_EQ(iSNDbitsread(&b, 8), 0xCB); // 1011 from the first byte, 1100 from the second
    EXPECT_FALSE(iSNDbitsover(&b));
    iSNDbitsread(&b, 8);
    iSNDbitsread(&b, 4);
    EXPECT_FALSE(iSNDbitsover(&b));
    EXPECT_EQ(iSNDbitsread(&b, 1), 0); // beyond the data: zeros
    EXPECT_TRUE(iSNDbitsover(&b));

    EXPECT_FLOAT_EQ(SNDSPEECH_coefs[16], -0.750198f); // the 5-bit code 0
    EXPECT_EQ(SNDSPEECH_coefs[32], 0.0f);
    for (int i = 1; i < 32; i++) EXPECT_EQ(SNDSPEECH_coefs[32 + i], -SNDSPEECH_coefs[32 - i]);
    float g[64];
    iSNDspeechgains(g, 3, 10);
    EXPECT_EQ(g[0], 32.0f);
    EXPECT_FLOAT_EQ(g[1], 32.0f * 1.05f);

    // A header whose first bit is 0 codes every sample: 108 ternary values per subframe.
    // Header: grid 0, x 0 (threshold 32), a 0, b 0; then a frame whose first code 40 picks
    // the ternary excitation, all other fields 0 and every value +2 (bits 1, 1).
    std::vector<uint8_t> stream;
    uint64_t acc = 0;
    int n = 0;
    auto put = [&](uint32_t v, int bits) {
        acc |= static_cast<uint64_t>(v) << n;
        n += bits;
        while (n >= 8) {
            stream.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            n -= 8;
        }
    };
    put(0, 1), put(0, 4), put(0, 4), put(0, 6);
    put(40, 6);
    for (int i = 0; i < 3; i++) put(0, 6);
    for (int i = 0; i < 8; i++) put(16, 5); // T[32] = 0
    for (int s = 0; s < 4; s++) {
        put(0, 8), put(0, 4), put(0, 6);
        for (int j = 0; j < 108; j++) put(3, 2);
    }
    put(0, 8);
    stream.push_back(static_cast<uint8_t>(acc));
    for (int native : {1, 0}) {
        Dec d(27, native, stream.data(), static_cast<int32_t>(stream.size()), 432);
        std::vector<int> out;
        d.run(432, out);
        // Excitation 8 x 2 = 16 everywhere; the filter's first coefficient moves a quarter of
        // the way to T[40] by sample 0.
        const float k0 = (SNDSPEECH_coefs[40] - 0.0f) * 0.25f;
        EXPECT_EQ(out[0], 16);
        EXPECT_EQ(out[1], static_cast<int>(std::lround(16.0f - k0 * 16.0f))) << native;
        EXPECT_EQ(d.run(16, out), -1);
    }
}

} // namespace
