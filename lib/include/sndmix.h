// The software mixer: voices made of a decoder, a resampler and two gain kernels, mixed in
// blocks of at most 256 frames into a stereo accumulator, an effect send through the
// reverb, and an output converter into the device format.
//
// Two kernel sets do the same work: the float set (32-bit float accumulators in 16-bit
// sample units) and the integer set (16-bit accumulators with saturating adds, written
// with SSE2; each routine has a plain scalar twin that gives the same bits). The mixer has
// no lock and no thread: it runs on whoever calls iSNDmixbuf, and never allocates.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Formats --------------------------------------------------------------------------

// Sample and device format flags (8-bit samples are signed).
constexpr int32_t SNDFMT_8MONO = 1;
constexpr int32_t SNDFMT_8STEREO = 2;
constexpr int32_t SNDFMT_16MONO = 4;
constexpr int32_t SNDFMT_16STEREO = 8;
// Device rate flags, tested from the highest down.
constexpr int32_t SNDRATE_44100 = 0x2000;
constexpr int32_t SNDRATE_32000 = 0x1000;
constexpr int32_t SNDRATE_22050 = 0x800;
constexpr int32_t SNDRATE_16000 = 0x400;
constexpr int32_t SNDRATE_11025 = 0x200;
constexpr int32_t SNDRATE_8000 = 0x100;
// Compression kinds.
constexpr int32_t SNDCOMP_NONE = 0;
constexpr int32_t SNDCOMP_IMA = 2;
constexpr int32_t SNDCOMP_XA = 7;
constexpr int32_t SNDCOMP_SPEECH = 8;
constexpr int32_t SNDCOMP_SPEECH2 = 9;
// Play types.
constexpr int32_t SNDPLAY_MEMORY = 1; // a sample in memory, looped when its loop end is above 0
constexpr int32_t SNDPLAY_STREAM = 2; // chunks from the stream's fetch hook

constexpr int SNDMIX_VOICES = 16;
constexpr int SNDMIX_BLOCK = 256;           // frames per mixed block
constexpr int32_t SNDMIX_MAXSTEP = 0x80000; // 8.0 in 16.16
constexpr int SNDMIX_HEADROOM = 16;         // bytes before the decoded frames for carried frames
constexpr int SNDMIX_SCRATCH = 16744;       // bytes of the decode scratch buffer
constexpr int SNDMIX_SPEECHINSTANCES = 2;
// Chunks without frames in a row after which a stream decoder gives the rest of the block
// as silence instead of asking again (a damaged stream must not hold the mixer).
constexpr int SNDMIX_EMPTYCHUNKS = 8;

// ---- Decoders -------------------------------------------------------------------------

// Delivers exactly frames frames. On entry *samples names a scratch buffer; the decoder
// fills it or points *samples into the sample data. 0, or -1 when nothing more plays.
using SNDDECODE = int32_t (*)(void *state, int32_t frames, void **samples);
// Frames delivered so far (one-shot decoders only).
using SNDPOSITION = int32_t (*)(void *state);
// Fills the state and both slots (position stays null for looped and streamed data) and
// answers the state's size. bytes is how far the data may be read: the end of the block
// holding the sample; a decoder yields silence rather than read beyond it.
using SNDCODECSETUP = int32_t (*)(void *state, const void *data, int32_t bytes, int32_t length,
                                  int32_t loopstart, int32_t loopend, SNDDECODE *decode,
                                  SNDPOSITION *position);

// The stream's fetch hook: sets *data to the next chunk's data (null when the stream has
// ended), *frames to its frame count and *bytes to the bytes of data it holds; 0, or
// non-zero on an underrun (the chunk handed out is then silence).
using SNDFETCH = int (*)(const void **data, int32_t *frames, int32_t *bytes);
// Installs the hook the stream decoders call (null: every stream has ended).
void iSNDmixsetfetch(SNDFETCH fetch);
int iSNDmixfetch(const void **data, int32_t *frames, int32_t *bytes);

constexpr int SNDCODEC_SLOTS = 30;
// The codec table of the current output form (native samples for the integer set, floats
// for the float set), filled by iSNDmixinit. Index = format base + compression base + play
// variant (0 one-shot, 1 looped, 2 stream).
extern SNDCODECSETUP SNDMIX_codecs[SNDCODEC_SLOTS];
// Fills a codec table for one output form: native 1, float 0.
void iSNDcodecinit(SNDCODECSETUP table[SNDCODEC_SLOTS], int native);

// IMA ADPCM: the 89 steps and one decoding step (predictor saturates, index 0..88).
extern const int16_t SNDIMA_steps[89];
extern const int8_t SNDIMA_indexstep[8];
inline int32_t iSNDimastep(int32_t &predictor, int32_t &index, int code) {
    const int32_t step = SNDIMA_steps[index];
    int32_t diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predictor += (code & 8) ? -diff : diff;
    predictor = predictor < -32768 ? -32768 : predictor > 32767 ? 32767 : predictor;
    index += SNDIMA_indexstep[code & 7];
    index = index < 0 ? 0 : index > 88 ? 88 : index;
    return predictor;
}

// XA-style ADPCM: filter pairs in 1/256 units, and one sample of the native arithmetic
// (32-bit sum, arithmetic shift, low 16 bits kept). Filters 4..15 of malformed data act
// as filter 0.
extern const int16_t SNDXA_filters[16][2];
inline int16_t iSNDxastep(int code, int shift, int filter, int16_t &s1, int16_t &s2) {
    const int32_t c = (code & 8) ? (code | ~15) : (code & 15);
    const int32_t sum =
        ((c * 4096) >> shift) * 256 + SNDXA_filters[filter][0] * s1 + SNDXA_filters[filter][1] * s2;
    const auto x = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(sum >> 8)));
    s2 = s1;
    s1 = x;
    return x;
}
// The float form: nothing rounded or limited.
extern const float SNDXA_ffilters[16][2];
inline float iSNDxastepf(int code, int shift, int filter, float &s1, float &s2) {
    const int32_t c = (code & 8) ? (code | ~15) : (code & 15);
    const float x = static_cast<float>((c * 4096) >> shift) + SNDXA_ffilters[filter][0] * s1 +
                    SNDXA_ffilters[filter][1] * s2;
    s2 = s1;
    s1 = x;
    return x;
}

// ---- Speech codec ----------------------------------------------------------------------

constexpr int SNDSPEECH_FRAME = 432;
constexpr int SNDSPEECH_SUB = 108;
constexpr int SNDSPEECH_HIST = 324;
constexpr int SNDSPEECH_ORDER = 12;
extern const float SNDSPEECH_coefs[64]; // the reflection-coefficient table

struct SNDBITS {
    const uint8_t *data;
    int32_t at;   // the next byte to shift in (may pass size: such bytes read as 0)
    int32_t size; // bytes of data
    uint32_t buffer;
    int32_t count;
};
// 1 once bits beyond the data have been taken.
inline int iSNDbitsover(const SNDBITS *b) { return 8 * (b->at - b->size) > b->count; }
void iSNDbitsstart(SNDBITS *bits, const uint8_t *data, int32_t size);
int32_t iSNDbitsread(SNDBITS *bits, int n);
void iSNDbitsskip(SNDBITS *bits, int n);

struct SNDSPEECHSTATE {
    SNDBITS bits;
    int32_t grid;      // 1: the excitation is coded on every other sample
    int32_t threshold; // first codes below it select the prefix-coded excitation
    float gains[64];
    float k[SNDSPEECH_ORDER];
    float synth[SNDSPEECH_ORDER];                   // the last outputs, newest last
    float excite[SNDSPEECH_HIST + SNDSPEECH_FRAME]; // history, then the frame's own
    float frame[SNDSPEECH_FRAME];                   // outputs (native form: plus 1.5 x 2^23)
    int32_t native;
    // one-shot
    int32_t total, left, position;
    // stream
    int32_t chunkframes, chunkpos, ended;
};

// One decoded frame's parameters, as the encoder plans them and the decoder reads them.
struct SNDSPEECHSUB {
    int32_t lag;                   // 0..255: delay 108 + lag
    int32_t pitch;                 // 0..15: gain pitch / 15
    int32_t gain;                  // 0..63: index of the gain table
    int32_t grid;                  // grid offset 0 or 1 (grid streams)
    int32_t fill;                  // 1: the other positions are 0; 0: interpolated, gain halved
    int32_t values[SNDSPEECH_SUB]; // at the coded positions, in order
};

// Reads a header from the reader; clears coefficients and histories.
void iSNDspeechheader(SNDSPEECHSTATE *s);
void iSNDspeechgains(float gains[64], int a, int b);
// Decodes one frame into s->frame.
void iSNDspeechframe(SNDSPEECHSTATE *s);
// The pieces the encoder shares with the decoder, so that both compute the same bits.
// Fills the positions of the other parity than g of 108 values from the coded ones.
void iSNDspeechinterp(float *values, int g);
void iSNDspeechk2a(const float k[12], float a[12]); // reflection to direct form
// Filters count samples of e into y (may alias) with direct-form a; hist holds the last 12
// outputs, newest last.
void iSNDspeechsynth(const float a[12], float hist[12], const float *e, float *y, int count);
// The coefficient sets of a frame: steps from k toward the codes' values; a[0..3] are the
// sets for samples 0..11, 12..23, 24..35 and 36..431. k ends at the new coefficients.
void iSNDspeechsteps(float k[12], const int codes[12], float a[4][12]);
// Builds one subframe's 108 excitation samples at e from its values; the avail samples
// before e are the kept excitation, and a pitch delay reaching further reads zeros.
void iSNDspeechsubframe(float *e, int32_t avail, const SNDSPEECHSUB &sub, const float gains[64],
                        int gridstream);
// Reads count ternary excitation values (0 -> 0, 10 -> -2, 11 -> +2).
void iSNDspeechexcite(SNDBITS *bits, int32_t *values, int count);
// Fills the speech slots (24, 27, 29) of a codec table.
void iSNDspeechcodecs(SNDCODECSETUP table[SNDCODEC_SLOTS], int native);
// The native form's rounding of one output (stored plus 1.5 x 2^23) to a 16-bit sample.
int16_t iSNDspeechround(float stored);

// ---- Kernels, resamplers, converters ---------------------------------------------------

struct SNDGAIN;
using SNDGAINOP = void (*)(SNDGAIN *g, int32_t left, int32_t right);
using SNDMIXOP = void (*)(SNDGAIN *g, int32_t frames, const void *source, void *dest);
using SNDGAINSETUP = void (*)(SNDGAIN *g, SNDMIXOP *mixslot, SNDGAINOP *gainslot);
struct SNDGAIN {
    float fl, fr;      // float set: gain / 127
    int16_t il, ir;    // integer set: gain x 256
    SNDMIXOP *mixslot; // the voice's slots, so the gain can install the kernel for its case
    SNDGAINOP *gainslot;
};

struct SNDRESAMPLE;
using SNDSETPITCH = void (*)(SNDRESAMPLE *r, int32_t step);
using SNDFRAMESNEEDED = int32_t (*)(SNDRESAMPLE *r, int32_t frames);
using SNDRESAMPLEOP = void (*)(SNDRESAMPLE *r, int32_t frames, const void *source, void **dest);
using SNDRESAMPLESETUP = void (*)(SNDRESAMPLE *r, SNDSETPITCH *setpitch, SNDFRAMESNEEDED *needed,
                                  SNDRESAMPLEOP *resample);
struct SNDRESAMPLE {
    int32_t pos;                    // 16.16 read position from the first carried (or held) frame
    int32_t step;                   // 16.16
    int32_t carry;                  // frames carried in front of the next block's source (linear)
    int32_t hold;                   // nearest: the held frame is output before the new ones
    int32_t primed;                 // a block has been resampled since the last reset
    int32_t want;                   // source frames the last frames-needed call asked for
    alignas(8) uint8_t carried[16]; // up to two frames in the source's sample type
    SNDSETPITCH *setpitch;
    SNDFRAMESNEEDED *needed;
    SNDRESAMPLEOP *resample;
};

using SNDCONVERT = void (*)(int32_t frames, const void *mix, void *out);

// One complete set. Format index: 0 8-bit mono, 1 8-bit stereo, 2 16-bit mono, 3 16-bit
// stereo (the device formats use the same order).
struct SNDMIXKERNELS {
    int32_t integer; // 1: 16-bit accumulators and native samples
    SNDGAINSETUP gain[4];
    SNDRESAMPLESETUP resample[4][2]; // [format][quality above 25]
    SNDCONVERT convert[4];
    void (*clear)(void *p, int32_t units);
    void (*endstep)();
};
extern const SNDMIXKERNELS SNDMIX_floatset;
extern const SNDMIXKERNELS SNDMIX_intset;    // SSE2
extern const SNDMIXKERNELS SNDMIX_intscalar; // the plain twin of the SSE2 set
int iSNDformatindex(int32_t flags);          // 1, 2, 4, 8 -> 0..3; else -1

// The float set's rounding of an accumulator value to 16 bits (round half to even,
// saturating at any magnitude).
int16_t iSNDfloatround16(float v);

// Chooses the set iSNDmixinit installs: -1 from the processor (integer when it has MMX),
// 0 float, 1 integer (SSE2), 2 integer (scalar twin). A test seam.
void iSNDmixforceset(int set);
const SNDMIXKERNELS *iSNDmixkernels(); // the set in use
// Where decoders are handed the decode scratch (SNDMIX_HEADROOM bytes after its start).
uint8_t *iSNDmixscratch();

// ---- Mixer -----------------------------------------------------------------------------

using SNDVOICEEND = void (*)(int32_t voice);

int32_t iSNDmixinit(int32_t format, SNDVOICEEND callback);
int32_t iSNDmixsetformat(int32_t format);
int32_t iSNDmixstart(int32_t voice, int32_t format, int32_t compression, int32_t playtype,
                     const void *data, int32_t bytes, int32_t length, int32_t loopstart,
                     int32_t loopend, int32_t left, int32_t right, int32_t step, int32_t quality,
                     int32_t send);
int32_t iSNDmixstop(int32_t voice);
int32_t iSNDmixvol(int32_t voice, int32_t left, int32_t right);
int32_t iSNDmixfxlevel(int32_t voice, int32_t send);
int32_t iSNDmixpitch(int32_t voice, int32_t step);
int32_t iSNDmixposition(int32_t voice);
void iSNDmixbuf(void *buffer, int32_t frames);

void iSNDmixpan(int32_t pan, int32_t volume, int32_t *left, int32_t *right);
void iSNDmixangle(int32_t angle, int32_t volume, int32_t *left, int32_t *right);
void iSNDmixangleabs(int32_t angle, int32_t volume, int32_t *left, int32_t *right);
void iSNDmixsurround(int32_t angle, int32_t volume, int32_t *left, int32_t *right, int32_t prevleft,
                     int32_t prevright);
int32_t iSNDmixpitchstep(int32_t rate, int32_t outrate, int32_t cents);
double iSNDcentsratio(int32_t cents);

// What tests and tools read back.
struct SNDMIXINFO {
    int32_t bytesper256; // device bytes of 256 frames
    int32_t rate;        // Hz
    int32_t idlesend;    // blocks in a row without a voice feeding the send
    int32_t reverbruns;  // blocks in which the reverb ran, since initialisation
};
SNDMIXINFO iSNDmixinfo();
// The state byte (0 idle, 1 playing) and the current and target gains of a voice.
struct SNDMIXVOICEINFO {
    int32_t state, left, right, targetleft, targetright, send, sendgain, speech;
};
SNDMIXVOICEINFO iSNDmixvoiceinfo(int32_t voice);

// ---- Reverb ----------------------------------------------------------------------------

int32_t iSNDfxinitreverb(int32_t rate);
void iSNDfxreverb(int32_t count, float *samples);
int32_t iSNDnextprime(int32_t n, float factor);
// Line lengths after initialisation; 0 before it.
int32_t iSNDfxlinelength(int line);
// Forgets the lines, so the reverb is silent until it is initialised again (tests).
void iSNDfxresetreverb();
