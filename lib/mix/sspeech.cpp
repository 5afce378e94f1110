// The speech codec's decoder: a 12th-order lattice synthesis driven by a long-term pitch
// predictor and a coded excitation, 432-sample frames of four 108-sample subframes, all in
// 32-bit floats. The pieces that compute samples are shared with the data builder's
// encoder, so that its local output is the decoder's to the bit.
#include "sndmix.h"

#include <cmath>
#include <cstring>

// Entry 64 - i is the negative of entry i, and 0 and 32 are both zero. Each magnitude is below 1,
// which a lattice filter needs to stay stable. Six-bit codes reach the whole table; the five-bit
// ones, offset by 16, reach entries 16 to 47.
const float SNDSPEECH_coefs[64] = {
    0.0f,       -0.996776f, -0.990327f, -0.983879f, -0.977431f, -0.970982f, -0.964534f, -0.958085f,
    -0.951637f, -0.930754f, -0.904960f, -0.879167f, -0.853373f, -0.827579f, -0.801786f, -0.775992f,
    -0.750198f, -0.724405f, -0.698611f, -0.670635f, -0.619048f, -0.567460f, -0.515873f, -0.464286f,
    -0.412698f, -0.361111f, -0.309524f, -0.257937f, -0.206349f, -0.154762f, -0.103175f, -0.051587f,
    0.0f,       0.051587f,  0.103175f,  0.154762f,  0.206349f,  0.257937f,  0.309524f,  0.361111f,
    0.412698f,  0.464286f,  0.515873f,  0.567460f,  0.619048f,  0.670635f,  0.698611f,  0.724405f,
    0.750198f,  0.775992f,  0.801786f,  0.827579f,  0.853373f,  0.879167f,  0.904960f,  0.930754f,
    0.951637f,  0.958085f,  0.964534f,  0.970982f,  0.977431f,  0.983879f,  0.990327f,  0.996776f,
};

// ---- bit reader ----------------------------------------------------------------------------

static inline uint32_t nextbyte(SNDBITS *b) {
    // at moves on even past the end, where bytes read as 0, so an overrun can still be told from
    // it afterwards.
    const int32_t at = b->at++;
    return at >= 0 && at < b->size ? b->data[at] : 0;
}

void iSNDbitsstart(SNDBITS *b, const uint8_t *data, int32_t size) {
    b->data = data;
    // Null data or a negative size makes an empty stream, which reads as zeros.
    b->size = data && size > 0 ? size : 0;
    b->at = 0;
    b->buffer = nextbyte(b);
    b->count = 8;
}

// Takes bits lowest first, with n at most 8. At least 8 bits are kept ready between calls: reading
// 6 of 8 leaves 2, the next byte goes in above them, and count becomes 10.
int32_t iSNDbitsread(SNDBITS *b, int n) {
    const auto v = static_cast<int32_t>(b->buffer & ((1u << n) - 1));
    b->buffer >>= n;
    b->count -= n;
    if (b->count < 8) {
        b->buffer |= nextbyte(b) << b->count;
        b->count += 8;
    }
    return v;
}

void iSNDbitsskip(SNDBITS *b, int n) { iSNDbitsread(b, n); }

// ---- the shared arithmetic -----------------------------------------------------------------

void iSNDspeechgains(float gains[64], int a, int b) {
    // With the header's fields the first gain is 8 to 128 and the growth 1.04 to 1.103. The
    // running product is part of the format: computing powers directly would round differently,
    // and encoder and decoder would drift apart.
    gains[0] = static_cast<float>(a + 1) * 8.0f;
    const float growth = 1.04f + 0.001f * static_cast<float>(b);
    for (int k = 1; k < 64; k++) gains[k] = gains[k - 1] * growth;
}

void iSNDspeechinterp(float *v, int g) {
    // Each missing sample from its neighbours 1, 3 and 5 away (all coded ones); positions
    // beyond the subframe count as 0.
    auto at = [&](int i) { return i >= 0 && i < SNDSPEECH_SUB ? v[i] : 0.0f; };
    // Coded samples have the parity of g, so the missing ones start at 1 - g. Working in place is
    // possible because each write lands on the parity that is never read.
    for (int m = 1 - g; m < SNDSPEECH_SUB; m += 2)
        v[m] = 0.59738597f * (at(m - 1) + at(m + 1)) - 0.11459156f * (at(m - 3) + at(m + 3)) +
               0.01803268f * (at(m - 5) + at(m + 5));
}

// Turns reflection coefficients into direct-form ones, raising the order by one each turn. prev is
// needed because each new value mixes two old ones from opposite ends. With k of 0.5 and 0.2, a is
// 0.5 first, then 0.6 and 0.2.
void iSNDspeechk2a(const float k[12], float a[12]) {
    float prev[12];
    std::memset(a, 0, sizeof(float) * 12);
    for (int m = 0; m < 12; m++) {
        std::memcpy(prev, a, sizeof prev);
        for (int i = 0; i < m; i++) a[i] = prev[i] + k[m] * prev[m - 1 - i];
        a[m] = k[m];
    }
}

// hist holds the last 12 outputs, oldest first, so a[0] weighs the newest. It is carried from call
// to call, which lets a frame be done in pieces with changing coefficients.
void iSNDspeechsynth(const float a[12], float hist[12], const float *e, float *y, int count) {
    for (int n = 0; n < count; n++) {
        float acc = e[n];
        for (int k = 0; k < 12; k++) acc -= a[k] * hist[11 - k];
        std::memmove(hist, hist + 1, sizeof(float) * 11);
        hist[11] = acc;
        y[n] = acc;
    }
}

void iSNDspeechsteps(float k[12], const int codes[12], float a[4][12]) {
    float d[12];
    // Each set is a quarter of the way further from the old coefficients to the new. From 0 to 0.4
    // the sets use 0.1, 0.2, 0.3 and 0.4, and k stays at the last as the next frame's start.
    for (int i = 0; i < 12; i++) d[i] = (SNDSPEECH_coefs[codes[i] & 63] - k[i]) * 0.25f;
    for (int g = 0; g < 4; g++) {
        for (int i = 0; i < 12; i++) k[i] += d[i];
        iSNDspeechk2a(k, a[g]);
    }
}

// Places the coded values of a subframe at their positions (grid streams: every other
// sample, the rest zero or interpolated), as floats.
static float placevalues(const SNDSPEECHSUB &sub, int gridstream, float *v) {
    std::memset(v, 0, sizeof(float) * SNDSPEECH_SUB);
    if (!gridstream) {
        for (int j = 0; j < SNDSPEECH_SUB; j++) v[j] = static_cast<float>(sub.values[j]);
        return 1.0f;
    }
    // Only 54 values are coded here. The factor returned scales the gain: it is halved for
    // interpolated subframes, where the gaps carry signal as well.
    const int g = sub.grid & 1;
    for (int j = 0; j < SNDSPEECH_SUB / 2; j++) v[g + 2 * j] = static_cast<float>(sub.values[j]);
    if (sub.fill) return 1.0f;
    iSNDspeechinterp(v, g);
    return 0.5f;
}

// Each sample is a scaled copy of the excitation delay samples back plus the new coded value.
// avail is how many floats lie before e; reaching further back counts as 0.
void iSNDspeechsubframe(float *e, int32_t avail, const SNDSPEECHSUB &sub, const float gains[64],
                        int gridstream) {
    float v[SNDSPEECH_SUB];
    const float half = placevalues(sub, gridstream, v);
    // Pitch runs from 0 to 1 in fifteenths, and the delay from 108 to 363.
    const float pitch = static_cast<float>(sub.pitch & 15) / 15.0f;
    const float gain = gains[sub.gain & 63] * half;
    const int32_t delay = SNDSPEECH_SUB + (sub.lag & 255);
    for (int j = 0; j < SNDSPEECH_SUB; j++) {
        const int32_t back = j - delay; // always before e: the delay is at least 108
        const float past = -back <= avail ? e[back] : 0.0f;
        e[j] = pitch * past + gain * v[j];
    }
}

// Expects a value already biased by 12582912, which puts its rounded integer in the low mantissa
// bits. The low 17 are read as two's complement and clamped: -3 leaves 0x1FFFD and gives -3, while
// 40000 leaves 0x9C40 and gives 32767. This holds for -65536 to 65535.
int16_t iSNDspeechround(float stored) {
    uint32_t bits;
    std::memcpy(&bits, &stored, 4);
    const uint32_t low = bits & 0x1FFFF;
    if (low <= 0x7FFF) return static_cast<int16_t>(low);
    if (low >= 0x18000) return static_cast<int16_t>(static_cast<int32_t>(low) - 0x20000);
    return low >= 0x10000 ? -32768 : 32767;
}

// ---- the decoder ---------------------------------------------------------------------------

void iSNDspeechheader(SNDSPEECHSTATE *s) {
    // The fields must be read in this order, 15 bits in all. The threshold comes out between 17
    // and 32.
    s->grid = iSNDbitsread(&s->bits, 1);
    s->threshold = 32 - iSNDbitsread(&s->bits, 4);
    const int a = iSNDbitsread(&s->bits, 4);
    const int b = iSNDbitsread(&s->bits, 6);
    iSNDspeechgains(s->gains, a, b);
    // Clearing the coefficients, the filter history and the past excitation makes what follows
    // independent of anything decoded before.
    std::memset(s->k, 0, sizeof s->k);
    std::memset(s->synth, 0, sizeof s->synth);
    std::memset(s->excite, 0, sizeof(float) * SNDSPEECH_HIST);
}

// Ternary values: 0 -> 0, 10 -> -2, 11 -> +2.
void iSNDspeechexcite(SNDBITS *b, int32_t *v, int count) {
    for (int i = 0; i < count; i++) v[i] = iSNDbitsread(b, 1) ? (iSNDbitsread(b, 1) ? 2 : -2) : 0;
}

// The two-state prefix code; the state starts at 0 each subframe.
static void readprefix(SNDBITS *b, int32_t *v, int count) {
    int state = 0;
    for (int i = 0; i < count;) {
        // The longest count of ones means a zero run and one less means an escape: 8 and 7 in
        // state 0, 7 and 6 in state 1.
        const int most = state == 0 ? 8 : 7;
        int ones = 0;
        while (ones < most && iSNDbitsread(b, 1)) ones++;
        int32_t value = 0;
        int run = 0;
        if (ones == most) { // zero run
            // Runs are 7 to 70 zeros long.
            run = iSNDbitsread(b, 6) + 7;
            state = 0;
        } else if (ones == most - 1) { // escape: 7 + further ones, then the sign
            int32_t m = 7;
            while (m < 4096 && iSNDbitsread(b, 1)) m++;
            value = iSNDbitsread(b, 1) ? m : -m;
            state = 1;
        } else if (state == 0) {
            // In state 0, bits 00 are 0, 01 is -1 and 10 is +1. Two to six ones give that
            // magnitude with a sign bit after the closing zero: 1110 then 0 is -3. A magnitude of
            // 2 or more moves to state 1.
            if (ones == 0)
                value = iSNDbitsread(b, 1) ? -1 : 0;
            else if (ones == 1)
                value = 1;
            else
                value = iSNDbitsread(b, 1) ? ones : -ones;
            state = (ones >= 2) ? 1 : 0;
        } else {
            // State 1 follows a large value and makes the next large one cheaper: one to five ones
            // stand for 2 to 6. A 0 or a 1 costs two or three bits and goes back to state 0.
            if (ones == 0) {
                value = iSNDbitsread(b, 1) ? (iSNDbitsread(b, 1) ? 1 : -1) : 0;
                state = 0;
            } else {
                value = iSNDbitsread(b, 1) ? ones + 1 : -(ones + 1);
                state = 1;
            }
        }
        if (run) {
            // A run is cut at the end of the subframe and does not carry into the next.
            for (int r = 0; r < run && i < count; r++) v[i++] = 0;
        } else {
            v[i++] = value;
        }
    }
}

// Reads one frame from the bits, builds all its excitation, then filters it into s->frame. The
// coefficients come first in the stream because the first code decides how the values are coded.
void iSNDspeechframe(SNDSPEECHSTATE *s) {
    SNDBITS *b = &s->bits;
    int codes[12];
    for (int i = 0; i < 4; i++) codes[i] = iSNDbitsread(b, 6);
    for (int i = 4; i < 12; i++) codes[i] = 16 + iSNDbitsread(b, 5);
    // The first coefficient code picks the value coding for all four subframes, so no bit is spent
    // on it.
    const int prefix = codes[0] < s->threshold;
    float *e = s->excite + SNDSPEECH_HIST;
    const int count = s->grid ? SNDSPEECH_SUB / 2 : SNDSPEECH_SUB;
    for (int sf = 0; sf < 4; sf++) {
        SNDSPEECHSUB sub;
        sub.lag = iSNDbitsread(b, 8);
        sub.pitch = iSNDbitsread(b, 4);
        sub.gain = iSNDbitsread(b, 6);
        sub.grid = sub.fill = 0;
        if (s->grid) {
            sub.grid = iSNDbitsread(b, 1);
            sub.fill = iSNDbitsread(b, 1);
        }
        if (prefix)
            readprefix(b, sub.values, count);
        else
            iSNDspeechexcite(b, sub.values, count);
        // Each subframe can also look back into the ones just built, so the reachable past grows
        // by 108 every time.
        iSNDspeechsubframe(e + SNDSPEECH_SUB * sf, SNDSPEECH_HIST + SNDSPEECH_SUB * sf, sub,
                           s->gains, s->grid);
    }
    float a[4][12];
    iSNDspeechsteps(s->k, codes, a);
    // The coefficients glide to their new values over the first 36 samples, 12 for each of three
    // sets; the final set does the other 396.
    iSNDspeechsynth(a[0], s->synth, e, s->frame, 12);
    iSNDspeechsynth(a[1], s->synth, e + 12, s->frame + 12, 12);
    iSNDspeechsynth(a[2], s->synth, e + 24, s->frame + 24, 12);
    iSNDspeechsynth(a[3], s->synth, e + 36, s->frame + 36, SNDSPEECH_FRAME - 36);
    // Keeps the newest excitation in front of the next frame for its pitch predictor. It must wait
    // until the synthesis has read e.
    std::memmove(s->excite, s->excite + SNDSPEECH_FRAME, sizeof(float) * SNDSPEECH_HIST);
    if (iSNDbitsover(b)) {
        // The frame ran past the data: what it would give is not there, so it is silence.
        std::memset(s->frame, 0, sizeof s->frame);
    }
    // The bias iSNDspeechround relies on. It is added after a spoiled frame is zeroed, so that
    // silence is biased too and rounds to 0.
    if (s->native)
        for (float &y : s->frame) y += 12582912.0f;
}

namespace {

template <bool NATIVE> inline void emit(const SNDSPEECHSTATE *s, int i, void *out, int32_t k) {
    const float y = s->frame[i];
    if constexpr (NATIVE) {
        static_cast<int16_t *>(out)[k] = iSNDspeechround(y);
    } else {
        // A wild frame (a damaged stream) must not carry infinities into the mix.
        static_cast<float *>(out)[k] = std::isfinite(y) ? (y > 65536.0f    ? 65536.0f
                                                           : y < -65536.0f ? -65536.0f
                                                                           : y)
                                                        : 0.0f;
    }
}

template <bool NATIVE> void zero(void *out, int32_t from, int32_t n) {
    if constexpr (NATIVE)
        std::memset(static_cast<int16_t *>(out) + from, 0, sizeof(int16_t) * (n - from));
    else
        std::memset(static_cast<float *>(out) + from, 0, sizeof(float) * (n - from));
}

// Answers -1 only when nothing is left at the start of a call. With total 1000 and calls of 256,
// the fourth gives 232 samples and 24 zeros and moves position to 1024; the fifth answers -1.
template <bool NATIVE> int32_t speechoneshot(void *state, int32_t n, void **samples) {
    auto *s = static_cast<SNDSPEECHSTATE *>(state);
    if (s->position >= s->total) return -1;
    for (int32_t k = 0; k < n; k++) {
        if (s->position >= s->total) {
            zero<NATIVE>(*samples, k, n);
            s->position += n - k;
            break;
        }
        if (s->left == 0) {
            iSNDspeechframe(s);
            s->left = SNDSPEECH_FRAME;
        }
        // left counts down from 432, so the difference is the index of the next unread sample of
        // the frame.
        emit<NATIVE>(s, SNDSPEECH_FRAME - s->left, *samples, k);
        s->left--;
        s->position++;
    }
    return 0;
}

template <bool NATIVE> int32_t speechstream(void *state, int32_t n, void **samples) {
    auto *s = static_cast<SNDSPEECHSTATE *>(state);
    if (s->ended) return -1;
    int empty = 0;
    for (int32_t k = 0; k < n; k++) {
        // A loop, since a fetched chunk may hold no frames.
        while (s->chunkpos >= s->chunkframes) {
            const void *data = nullptr;
            int32_t frames = 0, bytes = 0;
            const int r = iSNDmixfetch(&data, &frames, &bytes);
            // Null data ends the stream, but this call still returns its samples padded with
            // silence; the next one answers -1. A non-zero answer with data present gives silence
            // for this call only.
            if (!data) s->ended = 1;
            if (r != 0 || !data) {
                zero<NATIVE>(*samples, k, n);
                return 0;
            }
            // Limits the empty chunks taken in one call, so a queue full of them cannot hold up
            // the mixer.
            if (frames <= 0 && ++empty >= SNDMIX_EMPTYCHUNKS) {
                zero<NATIVE>(*samples, k, n);
                return 0;
            }
            const auto *p = static_cast<const uint8_t *>(data);
            const uint8_t first = bytes > 0 ? p[0] : 0;
            iSNDbitsstart(&s->bits, p + 1, bytes - 1);
            // A non-zero first byte announces a header, and any samples left from the old frame
            // are dropped. Otherwise the frame in progress and the predictor state carry on across
            // the chunk border.
            if (first) {
                iSNDspeechheader(s);
                s->left = 0;
            }
            s->chunkframes = frames > 0 ? frames : 0;
            s->chunkpos = 0;
        }
        if (s->left == 0) {
            iSNDspeechframe(s);
            s->left = SNDSPEECH_FRAME;
        }
        emit<NATIVE>(s, SNDSPEECH_FRAME - s->left, *samples, k);
        s->left--;
        s->chunkpos++;
    }
    return 0;
}

int32_t speechposition(void *state) { return static_cast<SNDSPEECHSTATE *>(state)->position; }

// Zeroed state makes the first call of a stream fetch a chunk at once, as chunkpos and chunkframes
// are both 0. A stream's header comes with its chunks, so none is read here, and its position
// stays null.
template <bool NATIVE, int STREAM>
int32_t speechsetup(void *state, const void *data, int32_t bytes, int32_t length, int32_t, int32_t,
                    SNDDECODE *decode, SNDPOSITION *position) {
    auto *s = static_cast<SNDSPEECHSTATE *>(state);
    std::memset(s, 0, sizeof *s);
    s->native = NATIVE;
    *position = nullptr;
    if (STREAM) {
        iSNDbitsstart(&s->bits, nullptr, 0);
        *decode = speechstream<NATIVE>;
    } else {
        iSNDbitsstart(&s->bits, static_cast<const uint8_t *>(data), bytes);
        iSNDspeechheader(s);
        s->total = length;
        *decode = speechoneshot<NATIVE>;
        *position = speechposition;
    }
    return static_cast<int32_t>(sizeof *s);
}

} // namespace

// iSNDmixstart reaches slot 27 for speech in memory and 29 for streamed speech. native must match
// the kernel set, as it decides between 16-bit and float output.
void iSNDspeechcodecs(SNDCODECSETUP table[SNDCODEC_SLOTS], int native) {
    table[24] = table[27] = native ? speechsetup<true, 0> : speechsetup<false, 0>;
    table[29] = native ? speechsetup<true, 1> : speechsetup<false, 1>;
}
