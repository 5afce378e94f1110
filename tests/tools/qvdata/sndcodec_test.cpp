// The data builder's sound encoders, read back through the library's decoders: quality
// floors on music, noise bursts and speech, loops that repeat identically and join without
// a click, stream chunks, the speech codec's local output equal to the decoder's, and sox as
// the independent IMA ADPCM reference both ways.
#include "sndcodec.h"
#include "sndmix.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {

using Samples = std::vector<int16_t>;

// ---- signals ----------------------------------------------------------------------------------

Samples music(int32_t frames, int channels) {
    // A three-note chord with four harmonics falling off as 1/h², under a slow 3 Hz swell. The
    // peak cannot overflow the cast: each note sums to at most 1 + 1/4 + 1/9 + 1/16 = 1.42, three
    // notes to 4.27, and 5000 times that is about 21,400. Channel 1 is tuned 0.2% higher, so
    // swapped or mixed-up stereo channels would show.
    Samples s(static_cast<size_t>(frames) * channels);
    const double notes[3] = {220.0, 277.18, 329.63};
    for (int32_t i = 0; i < frames; i++) {
        const double t = i / 22050.0;
        for (int c = 0; c < channels; c++) {
            double v = 0;
            for (int n = 0; n < 3; n++)
                for (int h = 1; h <= 4; h++)
                    v += std::sin(2 * M_PI * notes[n] * h * (1 + 0.002 * c) * t) / (h * h);
            const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
            s[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(5000 * env * v));
        }
    }
    return s;
}

Samples bursts(int32_t frames, int channels) {
    Samples s(static_cast<size_t>(frames) * channels, 0);
    // The fixed seed repeats the same noise from run to run, which the dB floors below depend on.
    // Bursts of 1100 frames alternate with 1100 frames of the zeros the vector started with, so
    // the coders must cope with sudden onsets and stops.
    std::mt19937 rng(99);
    std::normal_distribution<double> g(0, 4000);
    for (int32_t i = 0; i < frames; i++)
        if ((i / 1100) % 2 == 0)
            for (int c = 0; c < channels; c++) {
                const double v = g(rng);
                s[static_cast<size_t>(i) * channels + c] =
                    static_cast<int16_t>(v > 30000    ? 30000
                                         : v < -30000 ? -30000
                                                      : v);
            }
    return s;
}

// Speech rendered by espeak-ng at 22050 Hz; empty when the program is missing.
Samples speech(const qvtest::TempDir &dir) {
    const auto file = dir / "speech.wav";
    const auto r =
        qvtest::runprogram({"/usr/bin/espeak-ng", "-w", file.string(),
                            "The pitcher winds up, and the batter swings at a high fastball."},
                           dir.path());
    WAVSOUND w;
    std::string error;
    // A failed run, an unreadable file and a sound that is not mono all give the same empty
    // result, and callers must test for it before using the samples.
    if (r.status != 0 || !WAV_Load(file, w, error) || w.channels != 1) return {};
    return w.samples;
}

// Signal-to-noise ratio in dB over the length both share, so a longer decode can be held against a
// shorter source. The start is a sample index, not a frame, so callers multiply by the channel
// count. The 1e-9 keeps an exact match from dividing by zero.
double snr(const Samples &a, const Samples &b, size_t from = 0) {
    double sig = 0, err = 0;
    for (size_t i = from; i < a.size() && i < b.size(); i++) {
        sig += static_cast<double>(a[i]) * a[i];
        err += static_cast<double>(a[i] - b[i]) * (a[i] - b[i]);
    }
    return 10 * std::log10(sig / (err + 1e-9));
}

// Mean SNR of 432-sample segments that carry signal, each limited to -10..40 dB.
double segsnr(const Samples &a, const Samples &b) {
    double total = 0;
    int n = 0;
    for (size_t at = 0; at + 432 <= a.size() && at + 432 <= b.size(); at += 432) {
        double sig = 0, err = 0;
        for (size_t i = at; i < at + 432; i++) {
            sig += static_cast<double>(a[i]) * a[i];
            err += static_cast<double>(a[i] - b[i]) * (a[i] - b[i]);
        }
        // Segments with an RMS below 300 are skipped, since near silence would give ratios that
        // say nothing about the codec.
        if (sig < 432.0 * 300 * 300) continue;
        double s = 10 * std::log10(sig / (err + 1e-9));
        s = s < -10 ? -10 : s > 40 ? 40 : s;
        total += s;
        n++;
    }
    // With no segment loud enough the result is 0, which fails a caller's minimum instead of
    // passing unmeasured.
    return n ? total / n : 0;
}

// Mean distance in dB between the band energies (16 bands) of 432-sample segments.
double spectraldistance(const Samples &a, const Samples &b) {
    double total = 0;
    int n = 0;
    for (size_t at = 0; at + 432 <= a.size() && at + 432 <= b.size(); at += 432) {
        double sig = 0;
        for (size_t i = at; i < at + 432; i++) sig += static_cast<double>(a[i]) * a[i];
        if (sig < 432.0 * 300 * 300) continue;
        double d = 0;
        // A plain DFT at 13 bins a band: band 0 takes bins 1 to 13, band 15 takes 196 to 208. The
        // constant bin 0 is left out, and the top stays under bin 216, half the sample rate.
        for (int band = 0; band < 16; band++) {
            double ea = 0, eb = 0;
            for (int k = band * 13 + 1; k <= band * 13 + 13; k++) {
                double ar = 0, ai = 0, br = 0, bi = 0;
                for (int i = 0; i < 432; i++) {
                    const double w = 2 * M_PI * k * i / 432;
                    ar += a[at + i] * std::cos(w), ai += a[at + i] * std::sin(w);
                    br += b[at + i] * std::cos(w), bi += b[at + i] * std::sin(w);
                }
                ea += ar * ar + ai * ai, eb += br * br + bi * bi;
            }
            // The 1e3 on both sides keeps the logarithm finite and stops nearly empty bands from
            // counting as large differences.
            const double diff = 10 * std::log10((ea + 1e3) / (eb + 1e3));
            d += diff * diff;
        }
        total += std::sqrt(d / 16);
        n++;
    }
    // The value for "nothing measured" is large here, because callers set a maximum on this
    // distance; zero would pass.
    return n ? total / n : 99;
}

// ---- the library's decoders ------------------------------------------------------------------

Samples decode(int slot, const std::vector<uint8_t> &data, int32_t frames, int channels,
               int32_t loopstart = 0, int32_t loopend = 0, int32_t play = -1) {
    // The slot's setup function prepares the state and hands back the decode function through d,
    // which then yields the samples piece by piece. By their use in the tests, slots 12 and 15 are
    // XA mono and stereo, 18 and 21 are IMA, the next number after each is its looping form and
    // the one after that its stream form; 27 is speech and 29 its stream.
    SNDCODECSETUP t[SNDCODEC_SLOTS];
    iSNDcodecinit(t, 1);
    // Both buffers are static and shared by every call, so one decode has to finish before another
    // starts. The samples are copied out before the next piece is decoded.
    alignas(16) static uint8_t state[8192];
    alignas(16) static uint8_t scratch[SNDMIX_SCRATCH];
    SNDDECODE d;
    SNDPOSITION p;
    t[slot](state, data.data(), static_cast<int32_t>(data.size()), frames, loopstart, loopend, &d,
            &p);
    Samples out;
    // A negative play length means the clip's own frames. Loop and stream callers pass zero frames
    // and give the length to play instead.
    const int32_t total = play < 0 ? frames : play;
    for (int32_t at = 0; at < total; at += 256) {
        const int32_t n = total - at < 256 ? total - at : 256;
        // The pointer goes in by address and is read back after the call, so the samples are taken
        // from wherever it points then, not from scratch by assumption.
        void *s = scratch;
        // A decoder that reports an error ends the loop early and the output comes out short,
        // which the exact comparisons notice.
        if (d(state, n, &s) < 0) break;
        const auto *v = static_cast<const int16_t *>(s);
        out.insert(out.end(), v, v + n * channels);
    }
    return out;
}

// The two queues run in parallel: entry n of one is the frame count of entry n of the other, so
// they must be filled and popped together. The fetch callback empties them while the decoder runs.
std::deque<std::vector<uint8_t>> chunks;
std::deque<int32_t> chunkframes;
std::vector<uint8_t> held;
int fetchchunks(const void **data, int32_t *frames, int32_t *bytes) {
    if (chunks.empty()) {
        *data = nullptr;
        // An empty queue is answered with a null data pointer and success; the frame and byte
        // counts are left untouched.
        return 0;
    }
    // The bytes are copied before the pop because the caller gets a bare pointer to them. They
    // stay valid until the next fetch overwrites the copy.
    held = chunks.front();
    chunks.pop_front();
    *data = held.data();
    *frames = chunkframes.front();
    chunkframes.pop_front();
    *bytes = static_cast<int32_t>(held.size());
    return 0;
}

// The queues must be filled before this call. The decoder gets no data and no frame count up
// front, since both arrive through the fetch callback, which is removed again afterwards so that
// later decodes do not reach it.
Samples decodestream(int slot, int32_t frames, int channels) {
    iSNDmixsetfetch(fetchchunks);
    const Samples out = decode(slot, {}, 0, channels, 0, 0, frames);
    iSNDmixsetfetch(nullptr);
    return out;
}

// ---- tests -----------------------------------------------------------------------------------

TEST(SoundCodecs, WavRoundTripAndErrors) {
    WAVSOUND w;
    w.rate = 11025;
    w.channels = 2;
    w.samples = {1, -2, 32767, -32768, 5, 6};
    WAVSOUND r;
    std::string error;
    ASSERT_TRUE(WAV_Parse(WAV_Layout(w), r, error)) << error;
    EXPECT_EQ(r.rate, 11025);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.samples, w.samples);
    std::string bad = WAV_Layout(w);
    // In the 44-byte header the data length starts at offset 40. Six samples make 12 bytes, and
    // changing the low byte to 0xFF claims 255.
    bad[40] = static_cast<char>(0xFF); // the data chunk's length runs past the end
    EXPECT_FALSE(WAV_Parse(bad, r, error));
    EXPECT_NE(error.find("past the end"), std::string::npos);
    EXPECT_FALSE(WAV_Parse("RIFF....WAVE", r, error));
    std::string ima = WAV_Layout(w);
    // Offset 20 is the format tag, and 0x11 marks IMA ADPCM, so the header is well formed but
    // names a coding the parser must refuse.
    ima[20] = 0x11;
    EXPECT_FALSE(WAV_Parse(ima, r, error));
    EXPECT_NE(error.find("PCM"), std::string::npos);
}

TEST(SoundCodecs, AdpcmRoundTripsAboveTheirFloors) {
    const int32_t frames = 11025;
    qvtest::TempDir dir;
    Samples talk = speech(dir); // empty without espeak-ng: that case is left out
    // Cut to half a second so that every case has the same frame count.
    if (!talk.empty()) talk.resize(frames);
    const struct {
        const char *name;
        int channels;
        Samples source;
        double imafloor, xafloor;
    } cases[] = {
        {"music mono", 1, music(frames, 1), 26, 40},
        {"music stereo", 2, music(frames, 2), 26, 40},
        {"bursts mono", 1, bursts(frames, 1), 12, 17},
        {"bursts stereo", 2, bursts(frames, 2), 12, 17},
        {"speech", 1, talk, 20, 24},
    };
    for (const auto &c : cases) {
        if (c.source.empty()) continue;
        IMACODER ic;
        const auto ima = IMA_Encode(c.source.data(), frames, c.channels, ic);
        // Two 4-bit codes share a byte and an odd count rounds up: 11025 mono samples take 5513
        // bytes.
        EXPECT_EQ(ima.size(), static_cast<size_t>(frames * c.channels + 1) / 2);
        const double is = snr(c.source, decode(c.channels == 1 ? 18 : 21, ima, frames, c.channels));
        EXPECT_GT(is, c.imafloor) << "IMA " << c.name;
        XACODER xc;
        const auto xa = XA_Encode(c.source.data(), frames, c.channels, xc);
        // Each channel codes 28 samples into 15 bytes, with the last block rounded up: 11025
        // frames make 394 blocks, so 5910 bytes in mono and 11820 in stereo.
        EXPECT_EQ(xa.size(), static_cast<size_t>((frames + 27) / 28 * 15 * c.channels));
        const double xs = snr(c.source, decode(c.channels == 1 ? 12 : 15, xa, frames, c.channels));
        EXPECT_GT(xs, c.xafloor) << "XA " << c.name;
        std::printf("%s: IMA %.1f dB, XA %.1f dB\n", c.name, is, xs);
    }
}

TEST(SoundCodecs, AdpcmStreamsChunkByChunk) {
    const int32_t frames = 5000;
    for (int channels : {1, 2}) {
        const Samples src = music(frames, channels);
        // One coder of each kind lives through all the chunks, so each chunk is coded from the
        // state the one before it left.
        IMACODER ic;
        XACODER xc;
        std::deque<std::vector<uint8_t>> ima, xa;
        std::deque<int32_t> counts;
        for (int32_t at = 0; at < frames; at += 1000) {
            const int32_t n =
                frames - at < 1000 ? frames - at : 1000; // not a whole number of blocks
            ima.push_back(
                IMA_EncodeChunk(src.data() + static_cast<size_t>(at) * channels, n, channels, ic));
            xa.push_back(
                XA_EncodeChunk(src.data() + static_cast<size_t>(at) * channels, n, channels, xc));
            counts.push_back(n);
        }
        // The queues are loaded just before each decode because decoding drains them.
        chunks = ima, chunkframes = counts;
        EXPECT_GT(snr(src, decodestream(channels == 1 ? 20 : 23, frames, channels)), 24)
            << channels;
        chunks = xa, chunkframes = counts;
        EXPECT_GT(snr(src, decodestream(channels == 1 ? 14 : 17, frames, channels)), 30)
            << channels;
    }
}

// Every repeat decodes identically and joins the loop start without a click.
TEST(SoundCodecs, LoopsRepeatIdenticallyWithoutAClick) {
    // 100 periods of 441 Hz at 22050 Hz: the loop body is continuous across its join.
    const int32_t ls = 1000, le = ls + 5000;
    for (int channels : {1, 2}) {
        // The 28 frames past the loop end carry the sine on in phase. The SNR check below
        // therefore also covers the start of the first repeat. The second channel is shifted by
        // one radian so that the two differ.
        Samples src(static_cast<size_t>(le + 28) * channels);
        for (int32_t i = 0; i < le + 28; i++)
            for (int c = 0; c < channels; c++)
                src[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(
                    std::lround(9000 * std::sin(2 * M_PI * 441 * (i - ls) / 22050.0 + c)));
        // IMA: loop end exclusive.
        const auto ima = IMA_EncodeLoop(src.data(), ls, le, channels);
        // Plays 6000 + 3 * 5000 = 21000 frames: the lead-in, the body once and three repeats.
        const Samples a =
            decode(channels == 1 ? 19 : 22, ima, 0, channels, ls, le, le + 3 * (le - ls));
        // XA: loop end inclusive.
        XACODER xc;
        const auto xa = XA_Encode(src.data(), le, channels, xc);
        const Samples b =
            decode(channels == 1 ? 13 : 16, xa, 0, channels, ls, le - 1, le + 3 * (le - ls));
        for (const Samples *out : {&a, &b}) {
            const size_t period = static_cast<size_t>(le - ls) * channels;
            // Starts at the first repeat, so repeat one is held to repeat two and two to three.
            // The first pass is not required to match them exactly, because it is decoded from the
            // state the lead-in left.
            for (size_t i = static_cast<size_t>(le) * channels; i + period < out->size(); i++)
                ASSERT_EQ((*out)[i], (*out)[i + period]) << i;
            // The join: the step from the body's last frame to its first is no larger than
            // the source's own steps plus the codec's error.
            int maxstep = 0;
            // Steps are taken within one channel, hence the distance of one frame. For this sine
            // the largest is about 1130, so the join may jump by roughly 1730.
            for (size_t i = channels; i < static_cast<size_t>(le) * channels; i++)
                maxstep = std::max(maxstep, std::abs(src[i] - src[i - channels]));
            for (int c = 0; c < channels; c++) {
                const int join = std::abs((*out)[static_cast<size_t>(le) * channels + c] -
                                          (*out)[static_cast<size_t>(le - 1) * channels + c]);
                EXPECT_LT(join, maxstep + 600)
                    << (out == &a ? "IMA" : "XA") << " channels " << channels;
            }
            EXPECT_GT(snr(src, *out, static_cast<size_t>(ls) * channels), 20);
        }
    }
}

TEST(SoundCodecs, SpeechLocalOutputIsTheDecoders) {
    qvtest::TempDir dir;
    Samples src = speech(dir);
    if (src.empty()) GTEST_SKIP() << "espeak-ng is not installed";
    const auto frames = static_cast<int32_t>(src.size());
    for (int grid : {0, 1}) {
        SPEECHOPTIONS opt;
        opt.grid = grid;
        const SPEECHSTREAM s = SPEECH_Encode(src.data(), frames, opt);
        const Samples out = decode(27, s.bytes, frames, 1);
        // The encoder's own reconstruction must equal the decode sample for sample; if it drifted,
        // later predictions would be built on samples the decoder never has.
        ASSERT_EQ(out, s.local) << "grid " << grid;
        const double seg = segsnr(src, out), dist = spectraldistance(src, out);
        const double bps = static_cast<double>(s.bits) / frames;
        std::printf(
            "speech grid %d: segmental SNR %.1f dB, spectral distance %.2f dB, %.2f bits a sample\n",
            grid, seg, dist, bps);
        // Grid 1 is held to fewer bits a sample and is allowed more distortion in return, so the
        // limits come in pairs.
        EXPECT_GT(seg, grid ? 10.0 : 20.0);
        EXPECT_LT(dist, grid ? 6.0 : 3.0);
        EXPECT_LT(bps, grid ? 1.5 : 2.5);
    }
    // Music and noise bursts through the speech codec: waveform-matched, within the same rate.
    const Samples others[2] = {music(11025, 1), bursts(11025, 1)};
    for (int i = 0; i < 2; i++) {
        const SPEECHSTREAM s = SPEECH_Encode(others[i].data(), 11025, SPEECHOPTIONS{});
        const Samples out = decode(27, s.bytes, 11025, 1);
        ASSERT_EQ(out, s.local);
        std::printf("%s through the speech codec: SNR %.1f dB, %.2f bits a sample\n",
                    i ? "bursts" : "music", snr(others[i], out),
                    static_cast<double>(s.bits) / 11025);
        EXPECT_GT(snr(others[i], out), i ? 8.0 : 25.0) << i;
    }
    // The same speech in stream chunks of three frames decodes to the one-shot's samples.
    SPEECHOPTIONS opt;
    std::vector<int32_t> counts;
    Samples local;
    // Fills counts with the frames of each chunk and local with the encoder's reconstruction
    // across all of them.
    const auto list = SPEECH_EncodeChunks(src.data(), frames, opt, 3, counts, &local);
    chunks.assign(list.begin(), list.end());
    chunkframes.assign(counts.begin(), counts.end());
    const Samples streamed = decodestream(29, frames, 1);
    EXPECT_EQ(streamed, local);
    // Cutting the speech into chunks must not change the coding: the chunked reconstruction equals
    // the one-shot's as well as the streamed decode.
    EXPECT_EQ(local, SPEECH_Encode(src.data(), frames, opt).local);
}

// Each IMA code is the nearest of the sixteen the decoder could play from the coder's state
// (the lowest of equally near ones), at every step size, near full scale either way where
// the decoder clamps, and at the targets either side of every code's landing.
TEST(SoundCodecs, ImaCodesAreTheNearestTheDecoderCanPlay) {
    int checked = 0;
    for (int32_t index = 0; index <= 88; index++)
        for (int32_t predictor : {-32768, -32767, -32000, -3, 0, 7, 12345, 32700, 32767}) {
            std::vector<int32_t> targets;
            for (int code = 0; code < 16; code++) {
                // The step function updates the predictor and index it is given, so every trial
                // starts from fresh copies.
                int32_t p = predictor, i = index;
                const int32_t lands = iSNDimastep(p, i, code);
                for (int32_t d = -2; d <= 2; d++) targets.push_back(lands + d);
                // Halfway between this landing and each other one, where a tie can fall.
                for (int other = 0; other < 16; other++) {
                    int32_t q = predictor, j = index;
                    const int32_t sum = lands + iSNDimastep(q, j, other);
                    // Both roundings of the midpoint are tried. Landings 6 and 10 give 8 twice, a
                    // true tie; landings 7 and 10 give 8 and 9, one on each side of the boundary.
                    targets.push_back(sum >> 1);
                    targets.push_back((sum + 1) >> 1);
                }
            }
            for (int32_t target : targets) {
                // A target outside 16 bits cannot be an input sample, so landings near full scale
                // lose some of their neighbours here.
                if (target < -32768 || target > 32767) continue;
                int best = 0;
                int32_t bestp = 0, besti = 0, bestd = -1;
                for (int code = 0; code < 16; code++) {
                    int32_t p = predictor, i = index;
                    const int32_t d = std::abs(iSNDimastep(p, i, code) - target);
                    // The strict comparison keeps the lowest code on a tie. The -1 means no
                    // candidate has been taken yet.
                    if (bestd < 0 || d < bestd) best = code, bestp = p, besti = i, bestd = d;
                }
                IMACODER coder;
                coder.predictor[0] = predictor;
                coder.index[0] = index;
                const auto s = static_cast<int16_t>(target);
                const std::vector<uint8_t> codes = IMA_Encode(&s, 1, 1, coder);
                // A single sample leaves its code in the high half of the byte.
                ASSERT_EQ(codes.at(0) >> 4, best) << index << " " << predictor << " " << target;
                // The coder's state must also match the decoder's after the step, or the next
                // sample would be coded from the wrong place.
                ASSERT_EQ(coder.predictor[0], bestp);
                ASSERT_EQ(coder.index[0], besti);
                checked++;
            }
        }
    // Guards against the loops quietly testing little. There are 89 * 9 states with 16 * (5 + 32)
    // = 592 targets each, 474,192 before the out-of-range ones are dropped.
    EXPECT_GT(checked, 300000);
}

// ---- sox, the IMA ADPCM reference -----------------------------------------------------------

void put16(std::string &b, int v) {
    b.push_back(static_cast<char>(v)), b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string &b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<char>(v >> (8 * i)));
}
// WAV files keep the earlier IMA code in the low half of a byte, while this codec keeps it in the
// high half: 0x12 becomes 0x21. The same swap serves both directions.
uint8_t swapnibbles(uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); }

TEST(SoundCodecs, SoxDecodesOurImaCodes) {
    if (!std::filesystem::exists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    qvtest::TempDir dir;
    Samples src = music(2001, 1);
    const Samples noise = bursts(2001, 1);
    // Halved music under doubled noise gives violent jumps followed by quiet stretches, which push
    // the step size up and down.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = static_cast<int16_t>(src[i] / 2 + noise[i] * 2);
    IMACODER ic;
    const auto codes = IMA_Encode(src.data(), 2000, 1, ic);
    const Samples ours = decode(18, codes, 2000, 1);
    // One block: predictor and index 0 in its header, the header's sample first.
    const uint32_t align = 4 + static_cast<uint32_t>(codes.size());
    std::string wav = "RIFF";
    // The RIFF length is not known yet, so a zero holds its place until the whole file has been
    // laid out.
    put32(wav, 0);
    wav += "WAVEfmt ";
    // The format chunk is 20 bytes: the usual 16, a 2-byte extension size and the samples per
    // block. With 1000 code bytes the block is 1004 bytes and holds 2001 samples, one of them in
    // the header.
    put32(wav, 20);
    put16(wav, 0x11), put16(wav, 1), put32(wav, 22050), put32(wav, 22050 * align / 2001);
    put16(wav, static_cast<int>(align)), put16(wav, 4), put16(wav, 2), put16(wav, 2001);
    wav += "fact";
    put32(wav, 4), put32(wav, 2001);
    wav += "data";
    put32(wav, align);
    put16(wav, 0), put16(wav, 0);
    for (uint8_t b : codes) wav.push_back(static_cast<char>(swapnibbles(b)));
    // The length leaves out the 8 bytes of the RIFF tag and the length field itself. It is copied
    // in host byte order, which suits the format on a little-endian machine.
    const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
    std::memcpy(&wav[4], &riff, 4);
    qvtest::writefile(dir / "ours.wav", wav);
    const auto r = qvtest::runprogram({"/usr/bin/sox", (dir / "ours.wav").string(), "-e",
                                       "signed-integer", "-b", "16", (dir / "pcm.wav").string()},
                                      dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    WAVSOUND w;
    std::string error;
    ASSERT_TRUE(WAV_Load(dir / "pcm.wav", w, error)) << error;
    ASSERT_EQ(w.samples.size(), 2001u);
    EXPECT_EQ(w.samples[0], 0);
    // The first sample comes from the block header and has no code, so our decode starts one
    // sample later.
    EXPECT_EQ(Samples(w.samples.begin() + 1, w.samples.end()), ours);
}

TEST(SoundCodecs, OurDecoderReadsSoxsImaBlocks) {
    if (!std::filesystem::exists("/usr/bin/sox")) GTEST_SKIP() << "sox is not installed";
    qvtest::TempDir dir;
    WAVSOUND w;
    w.samples = music(6000, 1);
    const Samples noise = bursts(6000, 1);
    for (size_t i = 0; i < w.samples.size(); i++)
        w.samples[i] = static_cast<int16_t>(w.samples[i] / 2 + noise[i] * 2);
    std::string error;
    ASSERT_TRUE(WAV_Save(dir / "in.wav", w, error));
    auto r = qvtest::runprogram(
        {"/usr/bin/sox", (dir / "in.wav").string(), "-e", "ima-adpcm", (dir / "ima.wav").string()},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    // sox decodes its own IMA file too, and that output is the reference our decoder must match.
    r = qvtest::runprogram({"/usr/bin/sox", (dir / "ima.wav").string(), "-e", "signed-integer",
                            "-b", "16", (dir / "back.wav").string()},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    WAVSOUND back;
    ASSERT_TRUE(WAV_Load(dir / "back.wav", back, error)) << error;
    // Walk the IMA file's blocks: each becomes one stream chunk.
    const std::string ima = qvtest::readfile(dir / "ima.wav");
    size_t at = 12, data = 0, datasize = 0;
    int align = 0, perblock = 0;
    while (at + 8 <= ima.size()) {
        uint32_t size;
        std::memcpy(&size, &ima[at + 4], 4);
        if (ima.compare(at, 4, "fmt ") == 0) {
            // The block size lies 12 bytes into the chunk's body and the samples per block 18,
            // each after the 8-byte chunk header. Going through uint8_t keeps bytes above 127 from
            // turning negative.
            align = static_cast<uint8_t>(ima[at + 20]) | static_cast<uint8_t>(ima[at + 21]) << 8;
            perblock = static_cast<uint8_t>(ima[at + 26]) | static_cast<uint8_t>(ima[at + 27]) << 8;
        }
        if (ima.compare(at, 4, "data") == 0) data = at + 8, datasize = size;
        // RIFF chunks are padded to an even length, and the pad byte is not part of the stored
        // size.
        at += 8 + size + (size & 1);
    }
    ASSERT_GT(align, 4);
    // Four header bytes hold one sample and every other byte holds two, which the loop below
    // relies on.
    ASSERT_EQ(perblock, (align - 4) * 2 + 1);
    chunks.clear(), chunkframes.clear();
    Samples want;
    for (size_t b = 0; b * align < datasize && b * perblock < back.samples.size(); b++) {
        const char *blk = &ima[data + b * align];
        // A stream chunk opens with 8 bytes before its codes: the predictor in the first two, the
        // index in the third and zeros in the rest.
        std::vector<uint8_t> chunk(8, 0);
        chunk[0] = static_cast<uint8_t>(blk[0]), chunk[1] = static_cast<uint8_t>(blk[1]);
        chunk[2] = static_cast<uint8_t>(blk[2]);
        for (int i = 4; i < align; i++) chunk.push_back(swapnibbles(static_cast<uint8_t>(blk[i])));
        const size_t first = b * perblock;
        // The last block may hold fewer real samples than its size allows, so the count is limited
        // to what sox gave back.
        const size_t count = std::min<size_t>(perblock, back.samples.size() - first);
        chunks.push_back(chunk);
        // One less than the block's samples, because the header's sample is not played from the
        // stream; the expected samples skip it as well.
        chunkframes.push_back(static_cast<int32_t>(count - 1));
        want.insert(want.end(), back.samples.begin() + static_cast<long>(first) + 1,
                    back.samples.begin() + static_cast<long>(first + count));
    }
    // At least three chunks are needed for the comparison to cross block boundaries, where
    // predictor and index are set afresh.
    ASSERT_GT(chunks.size(), 2u);
    EXPECT_EQ(decodestream(20, static_cast<int32_t>(want.size()), 1), want);
}

} // namespace
