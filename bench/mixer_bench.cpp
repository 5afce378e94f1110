// One second of 22050 Hz 16-bit stereo mixed from 16 voices (8- and 16-bit PCM, IMA and
// XA-style ADPCM mono and stereo, a speech stream, looped and one-shot, pitches off 1.0 on
// both resamplers, four feeding the reverb) on each kernel set, against copying the same
// source and output bytes (the baseline). Goal: under 20 ms of one core per second of sound.
#include "sndcodec.h"
#include "sndmix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Times a scene that is encoded once and replayed from its start. SCENE makes one synthetic
// waveform and turns it into the source formats; start() hands those buffers to voices 0 to 15,
// and fetch() serves the speech voice its chunks through the shared scene and nextchunk.
// mixsecond() sets the order: scene, fetch callback, kernel set, mixer, reverb, voices, and only
// then the timed loop of 256-frame buffers. The voices are started with pointers into scene, so it
// has to outlive the mixing.
constexpr int32_t RATE = 22050;

struct SCENE {
    std::vector<int16_t> tone, stereo;
    std::vector<uint8_t> pcm8, pcm8s, ima, imas, xa, xas;
    std::vector<std::vector<uint8_t>> speech;
    std::vector<int32_t> speechframes;

    SCENE() {
        tone.resize(3 * RATE);
        stereo.resize(2 * tone.size());
        // The two sines peak at 9000 + 3000 = 12000 at most, so the sum cannot leave the 16-bit
        // range.
        for (size_t i = 0; i < tone.size(); i++) {
            tone[i] = static_cast<int16_t>(
                std::lround(9000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.31)));
            stereo[2 * i] = tone[i];
            stereo[2 * i + 1] = static_cast<int16_t>(tone[i] / 2);
        }
        // The 8-bit sources keep the high byte as a signed value: 12000 becomes 46, and -12000
        // becomes -47, stored as 0xD1.
        for (int16_t s : tone) pcm8.push_back(static_cast<uint8_t>(s >> 8));
        for (int16_t s : stereo) pcm8s.push_back(static_cast<uint8_t>(s >> 8));
        const auto frames = static_cast<int32_t>(tone.size());
        // Each encode gets a coder of its own, so no state runs from one source into the next.
        IMACODER a, b;
        XACODER c, d;
        ima = IMA_Encode(tone.data(), frames, 1, a);
        imas = IMA_Encode(stereo.data(), frames, 2, b);
        xa = XA_Encode(tone.data(), frames, 1, c);
        xas = XA_Encode(stereo.data(), frames, 2, d);
        speech = SPEECH_EncodeChunks(tone.data(), 2 * RATE, SPEECHOPTIONS{}, 4, speechframes);
    }
} *scene = nullptr;

size_t nextchunk = 0;
int fetch(const void **data, int32_t *frames, int32_t *bytes) {
    const auto &list = scene->speech;
    // Past the last chunk the index wraps to chunk 0, so the stream has no end of its own.
    const size_t i = nextchunk++ % list.size();
    *data = list[i].data();
    *frames = scene->speechframes[i];
    *bytes = static_cast<int32_t>(list[i].size());
    return 0;
}

// Starts the 16 voices (the speech stream starts again from its header chunk).
void start(const SCENE &s) {
    struct V {
        int32_t format, compression;
        const void *data;
        size_t bytes;
        // A step of 0x10000 is pitch 1.0, so 0x14000 is 1.25. A send above 0 feeds the reverb
        // (voices 0, 4, 9 and 14). A loop of -1 means a stream fed by fetch(), 0 a one-shot and 1
        // a looped voice.
        int32_t step, quality, send, loop;
    };
    // One count serves mono and stereo alike, because a stereo frame is two samples: 132300 stereo
    // samples are also 66150 frames.
    const int32_t frames = static_cast<int32_t>(s.tone.size());
    const V voices[16] = {
        {SNDFMT_16MONO, 0, s.tone.data(), s.tone.size() * 2, 0x10000, 100, 60, 0},
        {SNDFMT_16MONO, 0, s.tone.data(), s.tone.size() * 2, 0x0C000, 10, 0, 1},
        {SNDFMT_16STEREO, 0, s.stereo.data(), s.stereo.size() * 2, 0x14000, 100, 0, 0},
        {SNDFMT_16STEREO, 0, s.stereo.data(), s.stereo.size() * 2, 0x10000, 10, 0, 1},
        {SNDFMT_8MONO, 0, s.pcm8.data(), s.pcm8.size(), 0x0E000, 100, 40, 0},
        {SNDFMT_8MONO, 0, s.pcm8.data(), s.pcm8.size(), 0x10000, 10, 0, 1},
        {SNDFMT_8STEREO, 0, s.pcm8s.data(), s.pcm8s.size(), 0x11000, 10, 0, 0},
        {SNDFMT_8STEREO, 0, s.pcm8s.data(), s.pcm8s.size(), 0x10000, 100, 0, 1},
        {SNDFMT_16MONO, SNDCOMP_IMA, s.ima.data(), s.ima.size(), 0x0F000, 100, 0, 0},
        {SNDFMT_16MONO, SNDCOMP_IMA, s.ima.data(), s.ima.size(), 0x10000, 10, 80, 1},
        {SNDFMT_16STEREO, SNDCOMP_IMA, s.imas.data(), s.imas.size(), 0x12000, 10, 0, 0},
        {SNDFMT_16MONO, SNDCOMP_XA, s.xa.data(), s.xa.size(), 0x10000, 100, 0, 0},
        {SNDFMT_16MONO, SNDCOMP_XA, s.xa.data(), s.xa.size(), 0x09000, 10, 0, 1},
        {SNDFMT_16STEREO, SNDCOMP_XA, s.xas.data(), s.xas.size(), 0x10000, 100, 0, 1},
        {SNDFMT_16STEREO, SNDCOMP_XA, s.xas.data(), s.xas.size(), 0x0D000, 10, 100, 0},
        {SNDFMT_16MONO, SNDCOMP_SPEECH, nullptr, 0, 0x10000, 100, 0, -1},
    };
    // Reset before any voice starts, so that the first fetch gets the header chunk.
    nextchunk = 0;
    for (int v = 0; v < 16; v++) {
        const V &x = voices[v];
        iSNDmixstart(v, x.format, x.compression, x.loop < 0 ? SNDPLAY_STREAM : SNDPLAY_MEMORY,
                     x.data, static_cast<int32_t>(x.bytes), frames, 100,
                     x.loop > 0 ? frames - 100 : 0, 100, 90, x.step, x.quality, x.send);
    }
}

void mixsecond(benchmark::State &state, int set) {
    // The library may call a benchmark function several times to settle its iteration count, so
    // the costly encoding is done on the first call and kept for all kernel sets.
    if (!scene) scene = new SCENE;
    iSNDmixsetfetch(fetch);
    iSNDmixforceset(set);
    iSNDmixinit(SNDFMT_16STEREO | SNDRATE_22050, nullptr);
    iSNDfxinitreverb(RATE);
    std::vector<int16_t> out(2 * 256);
    int blocks = 0;
    start(*scene);
    for (auto _ : state) {
        // 22050 / 256 truncates to 86 buffers, so one iteration mixes 22016 frames, 34 short of a
        // full second.
        for (int b = 0; b < RATE / 256; b++) {
            iSNDmixbuf(out.data(), 256);
            benchmark::DoNotOptimize(out.data());
        }
        // Restart before the one-shot voices run out, outside the timing.
        if (++blocks % 2 == 0) {
            // Two iterations mix 44032 frames. By then the fastest one-shot, at step 1.25, has
            // used 55040 of its 66150 frames and the speech 44032 of its 44100; a third iteration
            // would run past both ends.
            state.PauseTiming();
            iSNDmixinit(SNDFMT_16STEREO | SNDRATE_22050, nullptr);
            start(*scene);
            state.ResumeTiming();
        }
    }
    // The forced set and the callback are mixer-wide settings, so both are put back before another
    // benchmark runs.
    iSNDmixforceset(-1);
    iSNDmixsetfetch(nullptr);
}

// The baseline: copying about what one second of the scene reads and writes.
void BM_CopyBaseline(benchmark::State &state) {
    // That is 705600 bytes of sources plus 88200 of 16-bit stereo output, 793800 in all.
    const size_t bytes = 16 * RATE * 2 + RATE * 4; // sixteen 16-bit sources and the output
    std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CopyBaseline);

void BM_MixSecondFloat(benchmark::State &state) { mixsecond(state, 0); }
BENCHMARK(BM_MixSecondFloat)->Unit(benchmark::kMillisecond);

void BM_MixSecondInteger(benchmark::State &state) { mixsecond(state, 1); }
BENCHMARK(BM_MixSecondInteger)->Unit(benchmark::kMillisecond);

void BM_MixSecondIntegerScalar(benchmark::State &state) { mixsecond(state, 2); }
BENCHMARK(BM_MixSecondIntegerScalar)->Unit(benchmark::kMillisecond);

} // namespace
