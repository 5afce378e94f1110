// The software mixer: sixteen voices, each a decoder, a resampler and a dry and a send gain
// kernel bound when the voice starts; blocks of at most 256 frames mixed into the dry
// accumulator and the effect send, the send folded to mono through the reverb and added
// back, then converted into the device format. No lock, no thread, no allocation.
#include "cpu.h"
#include "fatal.h"
#include "fixmath.h"
#include "sndmix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// A macro and not a function, so that __LINE__ is the line of the check that failed.
#define MIXFATAL(...) fatalerror("mix\\smixer", __LINE__, __VA_ARGS__)

// Slots go in threes: one-shot, looped, stream. iSNDmixstart adds 0, 1 or 2 to a base picked from
// sample format and compression, and refuses a null slot. A looped 16-bit mono sample without
// compression is 6 + 1 = 7.
SNDCODECSETUP SNDMIX_codecs[SNDCODEC_SLOTS];

namespace {

// state is 1 while the voice is mixed. The function pointers are bound by iSNDmixstart and belong
// to the kernel set in use at that time, so they must not outlive a change of set.
struct SNDMIXVOICE {
    uint8_t state;
    int8_t left, right;
    uint8_t send;
    int8_t targetleft, targetright;
    int8_t leftstep, rightstep;
    uint8_t sendgain;
    // Index into speech and speechused of the instance this voice holds, or -1.
    int8_t speech;
    // Decoder state lives here and decoder points at it, except for speech, whose state is in the
    // speech array. A voice copied elsewhere would still point into the old one.
    alignas(16) uint8_t area[512];
    void *decoder;
    SNDRESAMPLE resampler;
    SNDGAIN dry;
    SNDDECODE decode;
    SNDPOSITION position;
    SNDSETPITCH setpitch;
    SNDFRAMESNEEDED needed;
    SNDRESAMPLEOP resample;
    SNDGAINOP drygain;
    SNDMIXOP drymix;
    SNDGAIN wet;
    SNDGAINOP sendgainset;
    SNDMIXOP sendmix;
};

SNDMIXVOICE voices[SNDMIX_VOICES];
// Sized for two floats a frame; the integer kernels use half of it. Voices only add to it, so
// iSNDmixblock has to clear it after each conversion.
alignas(16) uint8_t drybuf[SNDMIX_BLOCK * 2 * 4];
alignas(16) uint8_t sendbuf[SNDMIX_BLOCK * 2 * 4];
alignas(16) float reverbbuf[SNDMIX_BLOCK];
alignas(16) uint8_t decodebuf[SNDMIX_SCRATCH];
alignas(16) uint8_t resamplebuf[SNDMIX_BLOCK * 2 * 4];
SNDSPEECHSTATE speech[SNDMIX_SPEECHINSTANCES];
// Set only when a start has succeeded and cleared by iSNDmixstop, so a start that fails later on
// does not use up an instance.
int speechused[SNDMIX_SPEECHINSTANCES];

const SNDMIXKERNELS *kernels = &SNDMIX_floatset;
int forced = -1;
SNDCONVERT convert = nullptr;
// bytesper256 is the size of a full 256-frame block in the device format, the stride of iSNDmixbuf
// through its output.
int32_t bytesper256 = 0, outrate = 0;
// idlesend counts blocks since a voice last fed the send and stops at 500, where the reverb rests.
// It starts there, so the reverb does not run until something is sent.
int32_t idlesend = 500, reverbruns = 0;
SNDVOICEEND voiceend = nullptr;

// The output limiter. Voices, the reverb and the streams add up in the accumulator; where
// their sum would pass the ceiling (a little under full scale at the output) the block is
// turned down, falling over the block toward the gain that keeps its loudest sample under
// the ceiling (at once when a fall over the block would come too late), and the gain
// comes back up by a tenth of what it lacks each block, to unity once within 1/1024 of it
// (from the deepest cut, under a second at 22050 Hz).
// A block within the ceiling at unity gain is left as it is.
float limitgain = 1.0f;
// From a gain of 0.5 with quiet input the next blocks end at 0.55, then 0.595.
constexpr float LIMITRELEASE = 0.1f;

// The ceiling in accumulator units: the integer converters double the accumulator.
float limitceiling() { return kernels->integer ? 16056.0f : 32112.0f; }

// Works in two passes, because the gain for the first sample depends on the loudest one in the
// block. n must not exceed SNDMIX_BLOCK, the size of level.
void limit(int32_t n) {
    const float ceiling = limitceiling();
    float peak = 0.0f;
    static float level[SNDMIX_BLOCK];
    for (int32_t i = 0; i < n; i++) {
        float a, b;
        if (kernels->integer) {
            const auto *d = reinterpret_cast<const int16_t *>(drybuf);
            a = static_cast<float>(d[2 * i]);
            b = static_cast<float>(d[2 * i + 1]);
        } else {
            const auto *d = reinterpret_cast<const float *>(drybuf);
            a = d[2 * i];
            b = d[2 * i + 1];
        }
        level[i] = std::max(std::fabs(a), std::fabs(b));
        peak = std::max(peak, level[i]);
    }
    const float from = limitgain;
    // A float peak of 64224 against the ceiling of 32112 allows 0.5.
    const float allowed = peak > ceiling ? ceiling / peak : 1.0f;
    float back = from + (1.0f - from) * LIMITRELEASE;
    if (back > 1.0f - 1.0f / 1024) back = 1.0f;
    // A rising gain is held to allowed too, so it needs no check sample by sample; only a falling
    // one can arrive late.
    float to = std::min(allowed, back);
    bool step = false;
    if (to < from) {
        // The fall must reach every sample in time: sample i takes from + (to - from)(i+1)/n.
        for (int32_t i = 0; i < n; i++) {
            const float l = level[i];
            if (l * from <= ceiling) continue;
            // Solves from + (need - from)(i+1)/n = ceiling/l for need. With from 1, ceiling/l
            // 0.75, n 256 and i 127, the fall is half done at that sample, so need is 1 - 0.25 * 2
            // = 0.5.
            const float need = from - (from - ceiling / l) * static_cast<float>(n) /
                                          static_cast<float>(i + 1);
            to = std::min(to, need);
        }
        // An early loud sample asks for an extreme slope: in the example above, i = 0 would give 1
        // - 0.25 * 256 = -63. Past half of allowed, the whole block takes allowed at once instead.
        if (to < allowed * 0.5f) {
            to = allowed;
            step = true;
        }
    }
    limitgain = to;
    if (from == 1.0f && to == 1.0f) return;
    for (int32_t i = 0; i < n; i++) {
        // The last sample gets exactly to, which is where the next block's ramp starts, so the
        // gain is continuous between blocks unless it steps.
        const float g = step ? to
                             : from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
        if (kernels->integer) {
            auto *d = reinterpret_cast<int16_t *>(drybuf);
            for (int c = 0; c < 2; c++)
                d[2 * i + c] = static_cast<int16_t>(std::lround(static_cast<float>(d[2 * i + c]) * g));
        } else {
            auto *d = reinterpret_cast<float *>(drybuf);
            d[2 * i] *= g;
            d[2 * i + 1] *= g;
        }
    }
}

int32_t accbytes() { return kernels->integer ? 4 : 8; } // one stereo accumulator frame

int32_t clampgain(int32_t g) { return g < 0 ? 0 : g > 127 ? 127 : g; }

// Derives the send from the target gains and not the current ones, so it changes at once while the
// dry gains ramp. Send 127 with targets 100 and 60 gives 127 * 80 >> 7 = 79. With a zero send the
// wet kernel is left untouched, since a zero sendgain keeps sendmix from being called.
void iSNDmixfxgain(SNDMIXVOICE &v) {
    if (v.send == 0) {
        v.sendgain = 0;
        return;
    }
    v.sendgain = static_cast<uint8_t>((v.send * ((v.targetleft + v.targetright) >> 1)) >> 7);
    v.sendgainset(&v.wet, v.sendgain, v.sendgain);
}

// Mixes single frames while the gains ramp toward their targets; answers the frames mixed.
int32_t iSNDmixramp(SNDMIXVOICE &v, int32_t frames, bool &fed) {
    int32_t r = 0;
    const int32_t fb = accbytes();
    while ((v.left != v.targetleft || v.right != v.targetright) && r < frames) {
        // A side that has arrived is no longer stepped. Steps are one unit a frame, so the longest
        // ramp, 127 to 0, takes 127 frames.
        if (v.left != v.targetleft) v.left = static_cast<int8_t>(v.left + v.leftstep);
        if (v.right != v.targetright) v.right = static_cast<int8_t>(v.right + v.rightstep);
        v.drygain(&v.dry, v.left, v.right);
        // The order is fixed: needed gives the count to decode, and decode and resample may each
        // redirect the pointer that the next call reads.
        const int32_t need = v.needed(&v.resampler, 1);
        void *source = decodebuf + SNDMIX_HEADROOM;
        // An ended decoder cuts the ramp short. iSNDmixblock then finds frames left, asks the
        // decoder again and stops the voice if the answer is still -1.
        if (v.decode(v.decoder, need, &source) == -1) break;
        void *out = resamplebuf;
        v.resample(&v.resampler, 1, source, &out);
        v.drymix(&v.dry, 1, out, drybuf + r * fb);
        if (v.sendgain) {
            v.sendmix(&v.wet, 1, out, sendbuf + r * fb);
            fed = true;
        }
        r++;
    }
    return r;
}

// Puts 0 or -8 in result. Sample layouts are tested widest first and rates highest first, so the
// first match wins when several flags are set.
void setformat(int32_t format, int32_t &result) {
    result = 0;
    const int index = (format & SNDFMT_16STEREO)  ? 3
                      : (format & SNDFMT_8STEREO) ? 1
                      : (format & SNDFMT_16MONO)  ? 2
                      : (format & SNDFMT_8MONO)   ? 0
                                                  : -1;
    if (index < 0) {
        result = -8;
        return;
    }
    // 256 frames at 1, 2, 2 and 4 bytes, in the order 8-bit mono, 8-bit stereo, 16-bit mono,
    // 16-bit stereo.
    static const int32_t bytes[4] = {256, 512, 512, 1024};
    convert = kernels->convert[index];
    bytesper256 = bytes[index];
    static const struct {
        int32_t flag, hz;
    } rates[] = {{SNDRATE_44100, 44100}, {SNDRATE_32000, 32000}, {SNDRATE_22050, 22050},
                 {SNDRATE_16000, 16000}, {SNDRATE_11025, 11025}, {SNDRATE_8000, 8000}};
    for (const auto &r : rates) {
        if (format & r.flag) {
            outrate = r.hz;
            return;
        }
    }
    result = -8;
}

// Mixes n frames, at most SNDMIX_BLOCK, and writes them to out. Each playing voice is ramped frame
// by frame first, and the rest of its block is then done in one call at settled gains.
void iSNDmixblock(int32_t n, uint8_t *out) {
    const int32_t fb = accbytes();
    bool fed = false;
    for (SNDMIXVOICE &v : voices) {
        if (v.state != 1) continue;
        const int32_t r = iSNDmixramp(v, n, fed);
        if (r == n) continue;
        const int32_t m = n - r;
        const int32_t need = v.needed(&v.resampler, m);
        void *source = decodebuf + SNDMIX_HEADROOM;
        if (v.decode(v.decoder, need, &source) == -1) {
            // The end callback runs from inside this loop. A voice it starts in a later slot is
            // still mixed into this block, one in an earlier or the same slot from the next block
            // on.
            iSNDmixstop(static_cast<int32_t>(&v - voices));
            continue;
        }
        void *res = resamplebuf;
        v.resample(&v.resampler, m, source, &res);
        v.drymix(&v.dry, m, res, drybuf + r * fb);
        if (v.sendgain) {
            v.sendmix(&v.wet, m, res, sendbuf + r * fb);
            fed = true;
        }
    }
    bool run = true;
    if (fed) {
        idlesend = 0;
    } else {
        // The reverb runs on for 499 unfed blocks so that its tail can die away: at 22050 Hz and
        // 256 frames, about 5.8 seconds.
        if (idlesend < 500) idlesend++;
        run = idlesend < 500;
    }
    if (run) {
        reverbruns++;
        if (kernels->integer) {
            const auto *s = reinterpret_cast<const int16_t *>(sendbuf);
            for (int32_t i = 0; i < n; i++)
                reverbbuf[i] = static_cast<float>(s[2 * i] + s[2 * i + 1]);
        } else {
            const auto *s = reinterpret_cast<const float *>(sendbuf);
            for (int32_t i = 0; i < n; i++) reverbbuf[i] = s[2 * i] + s[2 * i + 1];
        }
        // The count is in 4-byte words: 256 frames make 256 for the integer accumulator and 512
        // for the float one. Without this the same send would be fed to the reverb again.
        kernels->clear(sendbuf, n * fb / 4);
        iSNDfxreverb(n, reverbbuf);
        if (kernels->integer) {
            auto *d = reinterpret_cast<int16_t *>(drybuf);
            for (int32_t i = 0; i < 2 * n; i++)
                d[i] = iSNDfloatround16(static_cast<float>(d[i]) + reverbbuf[i / 2]);
        } else {
            auto *d = reinterpret_cast<float *>(drybuf);
            for (int32_t i = 0; i < n; i++) d[2 * i] += reverbbuf[i], d[2 * i + 1] += reverbbuf[i];
        }
    }
    // The limiter must come after the reverb is added, since it has to see the whole sum, and
    // before the conversion. The clearing comes last, as the conversion still reads the
    // accumulator.
    limit(n);
    convert(n, drybuf, out);
    kernels->clear(drybuf, n * fb / 4);
}

} // namespace

// The same place decoders are first handed as their source, so its contents last only until a
// voice is next decoded.
uint8_t *iSNDmixscratch() { return decodebuf + SNDMIX_HEADROOM; }

// Takes effect at the next iSNDmixinit: 0 picks the float set, 2 the scalar integer set, other
// positive values the integer set, and a negative one leaves the choice to the processor test.
void iSNDmixforceset(int set) { forced = set; }

const SNDMIXKERNELS *iSNDmixkernels() { return kernels; }

int32_t iSNDmixinit(int32_t format, SNDVOICEEND callback) {
    int set = forced;
    if (set < 0) {
        detectcpu();
        set = cpummx.load() ? 1 : 0;
    }
    kernels = set == 0 ? &SNDMIX_floatset : set == 2 ? &SNDMIX_intscalar : &SNDMIX_intset;
    // Must follow the choice of kernels, because the decoders have to produce the kind of sample
    // those kernels read.
    iSNDcodecinit(SNDMIX_codecs, kernels->integer);
    speechused[0] = speechused[1] = 0;
    int32_t result;
    setformat(format, result);
    if (result) return result;
    for (SNDMIXVOICE &v : voices) v.state = 0;
    std::memset(drybuf, 0, sizeof drybuf);
    std::memset(sendbuf, 0, sizeof sendbuf);
    idlesend = 500;
    reverbruns = 0;
    limitgain = 1.0f;
    voiceend = callback;
    return 0;
}

// Changes only the output side. Playing voices keep their resampling steps, so after a change of
// rate they sound at another pitch until iSNDmixpitch is called for them.
int32_t iSNDmixsetformat(int32_t format) {
    int32_t result;
    setformat(format, result);
    return result;
}

// Binds a voice in stages: formats and codec slot first, then decoder, gains and resampler, then
// pitch and volume. voice must be from 0 to SNDMIX_VOICES - 1. A negative answer leaves the voice
// idle.
int32_t iSNDmixstart(int32_t voice, int32_t format, int32_t compression, int32_t playtype,
                     const void *data, int32_t bytes, int32_t length, int32_t loopstart,
                     int32_t loopend, int32_t left, int32_t right, int32_t step, int32_t quality,
                     int32_t send) {
    SNDMIXVOICE &v = voices[voice];
    v.state = 0;
    v.decoder = v.area;
    v.speech = -1;
    int base, fmt;
    if (format == SNDFMT_16MONO)
        base = 6, fmt = 2;
    else if (format == SNDFMT_16STEREO)
        base = 9, fmt = 3;
    else if (format == SNDFMT_8MONO)
        base = 0, fmt = 0;
    else if (format == SNDFMT_8STEREO)
        base = 3, fmt = 1;
    else {
        MIXFATAL("iSNDmixstart - UNSUPPORTED SAMPLE FORMAT.\n");
        return -15;
    }
    const SNDGAINSETUP gainsetup = kernels->gain[fmt];
    const SNDRESAMPLESETUP resamplesetup = kernels->resample[fmt][quality > 25 ? 1 : 0];
    int index = base;
    switch (compression) {
        case SNDCOMP_NONE: break;
        case SNDCOMP_XA:
        case SNDCOMP_IMA:
            if (format != SNDFMT_16MONO && format != SNDFMT_16STEREO) {
                MIXFATAL("iSNDmixstart - MALFORMED SAMPLE.\n");
                return -7;
            }
            // XA takes base 12 for mono and 15 for stereo, IMA 18 and 21.
            index = (compression == SNDCOMP_XA ? 12 : 18) + (format == SNDFMT_16STEREO ? 3 : 0);
            break;
        case SNDCOMP_SPEECH:
        case SNDCOMP_SPEECH2: {
            if (format != SNDFMT_16MONO) {
                MIXFATAL("iSNDmixstart - MALFORMED SAMPLE.\n");
                return -7;
            }
            index = 27;
            int instance = -1;
            // Searches from the last instance down; the one found is marked used only at the end
            // of the start.
            for (int i = SNDMIX_SPEECHINSTANCES - 1; i >= 0 && instance < 0; i--)
                if (!speechused[i]) instance = i;
            if (instance < 0) {
                MIXFATAL(
                    "iSNDmixstart - MORE THAN %i INSTANCES OF SPELDRA CODEC NOT SUPPORTED AT THIS "
                    "TIME.\n",
                    SNDMIX_SPEECHINSTANCES);
                return -9;
            }
            v.speech = static_cast<int8_t>(instance);
            v.decoder = &speech[instance];
            break;
        }
        default: MIXFATAL("iSNDmixstart - UNSUPPORTED COMPRESSION TYPE.\n"); return -15;
    }
    if (playtype == SNDPLAY_MEMORY)
        index += loopend > 0 ? 1 : 0;
    else if (playtype == SNDPLAY_STREAM)
        index += 2;
    else {
        MIXFATAL("iSNDmixstart - UNSUPPORTED PLAY TYPE.\n");
        return -14;
    }
    const SNDCODECSETUP codec = index < SNDCODEC_SLOTS ? SNDMIX_codecs[index] : nullptr;
    if (!codec) {
        MIXFATAL("iSNDmixstart - CODEC NOT INITED.\n");
        return -14;
    }
    // A codec that has no position leaves this null, and iSNDmixposition then answers -1.
    v.position = nullptr;
    codec(v.decoder, data, bytes, length, loopstart, loopend, &v.decode, &v.position);
    if (!gainsetup) {
        MIXFATAL("iSNDmixstart - MIXING FUNCTION NOT INITED.\n");
        return -14;
    }
    // Two instances of the same gain kernel, so that one resampled block can be mixed at separate
    // dry and send gains.
    gainsetup(&v.dry, &v.drymix, &v.drygain);
    gainsetup(&v.wet, &v.sendmix, &v.sendgainset);
    if (!resamplesetup) {
        MIXFATAL("iSNDmixstart - RESAMPLING FUNCTION NOT INITED.\n");
        return -14;
    }
    resamplesetup(&v.resampler, &v.setpitch, &v.needed, &v.resample);
    // setpitch is bound by the setup call just before, so the pitch cannot be set any earlier.
    v.setpitch(&v.resampler, step > SNDMIX_MAXSTEP ? SNDMIX_MAXSTEP : step);
    left = clampgain(left);
    right = clampgain(right);
    // Current and target gains start equal, so a new voice enters at its level without a ramp.
    v.left = v.targetleft = static_cast<int8_t>(left);
    v.right = v.targetright = static_cast<int8_t>(right);
    v.leftstep = v.rightstep = 1;
    v.send = static_cast<uint8_t>(clampgain(send));
    // iSNDmixfxgain skips the kernel when the send is zero, so its gain is given a defined value
    // first.
    v.sendgainset(&v.wet, 0, 0);
    iSNDmixfxgain(v);
    v.drygain(&v.dry, left, right);
    if (v.speech >= 0) speechused[v.speech] = 1;
    // Set last, so that the voice is mixed only when everything it calls is bound.
    v.state = 1;
    return 0;
}

// Fades out instead of cutting: with both targets at 0, the remaining ramp is mixed at once into
// the start of the accumulator. It takes as many frames as the louder side's gain, at most 127, so
// it fits a block.
int32_t iSNDmixstop(int32_t voice) {
    SNDMIXVOICE &v = voices[voice];
    if (v.state != 1) return -1;
    iSNDmixvol(voice, 0, 0);
    bool fed = false;
    iSNDmixramp(v, SNDMIX_BLOCK, fed);
    kernels->endstep();
    v.state = 0;
    if (v.speech >= 0) speechused[v.speech] = 0;
    v.speech = -1;
    // Called after the voice is idle and its speech instance free, so the callback can start a new
    // sound in the same slot.
    if (voiceend) voiceend(voice);
    return 0;
}

int32_t iSNDmixvol(int32_t voice, int32_t left, int32_t right) {
    SNDMIXVOICE &v = voices[voice];
    if (v.state != 1) return -1;
    v.targetleft = static_cast<int8_t>(clampgain(left));
    v.targetright = static_cast<int8_t>(clampgain(right));
    // The ramp goes on from the current gain, so a change in mid-ramp makes no jump. A side
    // already at its target gets -1 here, but iSNDmixramp does not step it.
    v.leftstep = static_cast<int8_t>(v.left < v.targetleft ? 1 : -1);
    v.rightstep = static_cast<int8_t>(v.right < v.targetright ? 1 : -1);
    iSNDmixfxgain(v);
    return 0;
}

int32_t iSNDmixfxlevel(int32_t voice, int32_t send) {
    SNDMIXVOICE &v = voices[voice];
    if (v.state != 1) return -1;
    v.send = static_cast<uint8_t>(clampgain(send));
    iSNDmixfxgain(v);
    return 0;
}

int32_t iSNDmixpitch(int32_t voice, int32_t step) {
    SNDMIXVOICE &v = voices[voice];
    if (v.state != 1) return -1;
    v.setpitch(&v.resampler, step > SNDMIX_MAXSTEP ? SNDMIX_MAXSTEP : step);
    return 0;
}

int32_t iSNDmixposition(int32_t voice) {
    SNDMIXVOICE &v = voices[voice];
    return v.position ? v.position(v.decoder) : -1;
}

// Cuts the request into blocks of SNDMIX_BLOCK and a shorter last one: 640 frames go as 256, 256
// and 128.
void iSNDmixbuf(void *buffer, int32_t frames) {
    if (frames % 16 != 0) MIXFATAL("iSNDmixbuf - FRAMES NOT A MULTIPLE OF 16.\n");
    auto *out = static_cast<uint8_t *>(buffer);
    while (frames > 0) {
        iSNDmixblock(frames < SNDMIX_BLOCK ? frames : SNDMIX_BLOCK, out);
        // Right only after a full block; a short block is the last, and out is not used after it.
        out += bytesper256;
        frames -= SNDMIX_BLOCK;
    }
}

// ---- gains and pitch ---------------------------------------------------------------------

void iSNDmixpan(int32_t pan, int32_t volume, int32_t *left, int32_t *right) {
    *left = *right = volume;
    // 64 is the centre, with both sides at full volume; away from it only the far side falls.
    // Volume 100 at pan 32 gives left 100 and right 50.
    if (pan < 64) *right = (pan * volume) >> 6;
    if (pan > 64) *left = ((127 - pan) * volume) >> 6;
}

namespace {
// Cuts the turn of 65536 into 1024 steps and folds them onto one quarter, so the table needs
// entries 0 to 256 inclusive. Angle 0x4000 is step 256, the second quarter with i = 0, and reads
// entry 256.
int32_t tablesine(int32_t angle) {
    const int32_t index = ((angle & 0xFFFF) >> 6) & 1023;
    const int32_t i = index & 255;
    switch (index >> 8) {
        case 0: return fixsintable[i];
        case 1: return fixsintable[256 - i];
        case 2: return -fixsintable[i];
        default: return -fixsintable[256 - i];
    }
}
int32_t limit127(int64_t v) { return static_cast<int32_t>(v > 127 ? 127 : v); }
} // namespace

// One side gains what the other loses, up to the cap of 127. With s at 32768 and volume 100, left
// is 50 and right would be 150 but is held at 127.
void iSNDmixangle(int32_t angle, int32_t volume, int32_t *left, int32_t *right) {
    const int64_t s = tablesine(angle);
    *left = limit127(((65536 - s) * volume) >> 16);
    *right = limit127(((65536 + s) * volume) >> 16);
}

void iSNDmixangleabs(int32_t angle, int32_t volume, int32_t *left, int32_t *right) {
    iSNDmixangle(angle, volume, left, right);
    *left = *left < 0 ? -*left : *left;
    *right = *right < 0 ? -*right : *right;
}

// A place behind the listener is coded as gains of opposite sign. The new gains take the previous
// signs, and one side is flipped only when front and back change over. From 40 and 80 in front to
// 30 and 90 behind, both leaning right, the left flips: -30 and 90.
void iSNDmixsurround(int32_t angle, int32_t volume, int32_t *left, int32_t *right, int32_t prevleft,
                     int32_t prevright) {
    int32_t l, r;
    iSNDmixangle(angle, volume, &l, &r);
    const bool newright = l < r;
    const int32_t a = angle & 0xFFFF;
    const bool newbehind = a >= 0x4000 && a < 0xC000;
    const int32_t pl = prevleft < 0 ? -prevleft : prevleft;
    const int32_t pr = prevright < 0 ? -prevright : prevright;
    const bool prevbehind = (prevleft < 0) != (prevright < 0);
    bool prevrightlean;
    // Equal gains count as leaning left when neither is negative, and as leaning right when both
    // are or when their signs differ.
    if (!prevbehind)
        prevrightlean = prevleft >= 0 ? !(pl >= pr) : !(pl > pr);
    else
        prevrightlean = pl <= pr;
    if (prevleft < 0) l = -l;
    if (prevright < 0) r = -r;
    if (prevbehind != newbehind) {
        if (prevrightlean && newright)
            l = -l;
        else
            r = -r;
    }
    *left = l;
    *right = r;
}

// Multiplies the ratios for the bits set in the magnitude, or divides by them for negative cents.
// 1200 is 1024 + 128 + 32 + 16, and those four entries multiply to 2.
double iSNDcentsratio(int32_t cents) {
    static const double table[13] = {
        std::exp2(1.0 / 1200),   std::exp2(2.0 / 1200),    std::exp2(4.0 / 1200),
        std::exp2(8.0 / 1200),   std::exp2(16.0 / 1200),   std::exp2(32.0 / 1200),
        std::exp2(64.0 / 1200),  std::exp2(128.0 / 1200),  std::exp2(256.0 / 1200),
        std::exp2(512.0 / 1200), std::exp2(1024.0 / 1200), std::exp2(2048.0 / 1200),
        std::exp2(4096.0 / 1200)};
    // The table covers 13 bits: larger shifts are held at the largest it can express.
    cents = cents > 8191 ? 8191 : cents < -8191 ? -8191 : cents;
    const int32_t mag = cents < 0 ? -cents : cents;
    double ratio = 1.0;
    for (int k = 0; k < 13; k++) {
        if (!(mag & (1 << k))) continue;
        ratio = cents > 0 ? ratio * table[k] : ratio / table[k];
    }
    return ratio;
}

// A 16.16 step of source frames per output frame. 11025 played at 22050 with no cents gives 32768,
// half a frame. Without a usable rate the answer is 0x10000, unity, and a huge step is held at the
// largest int32_t.
int32_t iSNDmixpitchstep(int32_t rate, int32_t out, int32_t cents) {
    if (rate <= 0 || out <= 0) return 0x10000;
    const double step = iSNDcentsratio(cents) * rate / out * 65536.0;
    return step >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(step);
}

SNDMIXINFO iSNDmixinfo() { return {bytesper256, outrate, idlesend, reverbruns}; }

SNDMIXVOICEINFO iSNDmixvoiceinfo(int32_t voice) {
    const SNDMIXVOICE &v = voices[voice];
    return {v.state, v.left, v.right, v.targetleft, v.targetright, v.send, v.sendgain, v.speech};
}
