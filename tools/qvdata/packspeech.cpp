// The speech codec's encoder. Per 432-sample frame: a 12th-order analysis (windowed
// autocorrelation, Levinson-Durbin) to reflection coefficients quantised to the codec's
// table; per 108-sample subframe a closed-loop search of the pitch lag and gain over the
// decoder's own excitation history, a gain index chosen for error against bits, and the
// excitation values chosen sample by sample against the decoder's actual output. The frame
// is then run through the decoder's own excitation and synthesis, so the encoder's state
// and local output are the decoder's to the bit.
#include "sndcodec.h"
#include "sndmix.h"

#include <cmath>
#include <cstring>

namespace {

// Turns 16-bit samples into the speech codec's bits, either as one stream or as a row of
// byte-aligned chunks. Both entry points run startcoder first, which resets the CODER and writes
// the stream's settings, then pass zero-padded frames to encodeframe. That picks the parameters,
// writes them to a BITWRITER and hands back the decoded frame for localframe to round. The CODER
// carries filter memory, coefficients and excitation from frame to frame, so frames must be coded
// in order with none skipped. Within a subframe the lag and pitch are settled first, then the gain
// index, then the values, as each step works on what the last one left.
constexpr int FRAME = SNDSPEECH_FRAME, SUB = SNDSPEECH_SUB, HIST = SNDSPEECH_HIST;
constexpr int MAXVALUE = 40; // larger prefix-code values cost more bits than they save

// Bits go in lowest first, within a value and within a byte: put(1, 1), put(0, 1) and a flush give
// the byte 0x01. Between calls n stays in 0..7, the number of bits waiting in acc.
struct BITWRITER {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int n = 0;
    // Coded bits only: the zero bits that flush pads with are not counted.
    int64_t total = 0;
    void put(uint32_t v, int bits) {
        for (int i = 0; i < bits; i++) {
            acc |= ((v >> i) & 1u) << n;
            if (++n == 8) {
                bytes.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                n = 0;
            }
        }
        total += bits;
    }
    void flush() {
        if (n) bytes.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
    }
};

// The decoder's state as the encoder keeps it.
struct CODER {
    // These two and gains have no initialisers, so a CODER is usable only after startcoder has
    // filled it.
    int grid, threshold;
    float gains[64];
    float k[12] = {};
    // The last 12 output samples, newest at index 11, which is the order wanted reads them in.
    float synth[12] = {};
    // HIST past values followed by the frame being built. encodeframe points e at the boundary, so
    // negative indices from e reach back into the past.
    float excite[HIST + FRAME] = {};
};

// ---- excitation codes -----------------------------------------------------------------------

int prefixbits(int state, int v) {
    // Counts the bits putprefix spends on a single value, so the two must change together. For
    // example 3 costs 5 bits in state 0 (three ones, a zero, the sign) and 4 in state 1.
    const int m = v < 0 ? -v : v;
    if (state == 0) {
        if (m <= 1) return 2;
        return m <= 6 ? m + 2 : m + 3;
    }
    if (m == 0) return 2;
    if (m == 1) return 3;
    return m <= 6 ? m + 1 : m + 2;
}

void ones(BITWRITER &w, int count) {
    for (int i = 0; i < count; i++) w.put(1, 1);
}

// State 1 follows a value of magnitude 2 or more and has shorter codes for large values, but a
// longer one for 1 and -1. Each subframe starts again in state 0.
void putprefix(BITWRITER &w, const int32_t *v, int count) {
    int state = 0;
    for (int i = 0; i < count;) {
        if (v[i] == 0) {
            int run = 0;
            while (i + run < count && v[i + run] == 0) run++;
            const bool toend = i + run == count;
            const int cover = run > 70 ? 70 : run;
            // A run code is an escape of 8 ones in state 0 or 7 in state 1, plus a 6-bit length.
            // No value's code opens with that many ones, so the two can't be confused. Against 2
            // bits per zero it pays from 8 zeros in state 0 and from 7 in state 1.
            const int runbits = state == 0 ? 14 : 13;
            const int single = 2 * cover;
            if ((cover >= 7 || toend) && runbits < single) {
                ones(w, state == 0 ? 8 : 7);
                // The field holds the length less 7, so 0..63 stands for 7..70 zeros. A run of 100
                // goes out as 70 and then 30.
                w.put(static_cast<uint32_t>(cover >= 7 ? cover - 7 : 0), 6);
                i += cover >= 7 ? cover : run;
                state = 0;
                continue;
            }
        }
        const int value = v[i++];
        const int m = value < 0 ? -value : value;
        // From magnitude 7 on, the ones come in two groups: 9 is seven ones, a zero, two ones, a
        // zero and the sign, 12 bits in all.
        if (state == 0) {
            if (m == 0)
                w.put(0, 2); // 00
            else if (value == -1)
                w.put(0, 1), w.put(1, 1); // 01
            else if (value == 1)
                w.put(1, 1), w.put(0, 1); // 10
            else if (m <= 6)
                ones(w, m), w.put(0, 1), w.put(value > 0, 1);
            else
                ones(w, 7), w.put(0, 1), ones(w, m - 7), w.put(0, 1), w.put(value > 0, 1);
        } else {
            if (m == 0)
                w.put(0, 2);
            else if (m == 1)
                w.put(0, 1), w.put(1, 1), w.put(value > 0, 1);
            else if (m <= 6)
                ones(w, m - 1), w.put(0, 1), w.put(value > 0, 1);
            else
                ones(w, 6), w.put(0, 1), ones(w, m - 7), w.put(0, 1), w.put(value > 0, 1);
        }
        state = m >= 2 ? 1 : 0;
    }
}

// Writes one bit for zero and two for anything else. Only the sign of a nonzero value is stored,
// so the values must be those quantise gives without prefix: -2, 0 or 2.
void putternary(BITWRITER &w, const int32_t *v, int count) {
    for (int i = 0; i < count; i++) {
        if (v[i] == 0)
            w.put(0, 1);
        else
            w.put(1, 1), w.put(v[i] > 0, 1);
    }
}

int quantise(float u, bool prefix) {
    // Without prefix codes the steps are -2, 0 and 2, so the switch at 1 and -1 lies halfway
    // between neighbours.
    if (!prefix) return u >= 1.0f ? 2 : u <= -1.0f ? -2 : 0;
    const long q = std::lround(u);
    return static_cast<int>(q > MAXVALUE ? MAXVALUE : q < -MAXVALUE ? -MAXVALUE : q);
}

// ---- analysis ---------------------------------------------------------------------------------

// Reflection coefficients (the synthesis filter's sign) of a windowed stretch.
void analyse(const float *x, int n, double k[12]) {
    double r[13] = {};
    std::vector<double> w(static_cast<size_t>(n));
    // A Hamming window fades the ends of the stretch, so its cut edges don't smear the spectrum.
    // It divides by n - 1, so n must be at least 2.
    for (int i = 0; i < n; i++) w[i] = x[i] * (0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1)));
    for (int lag = 0; lag <= 12; lag++)
        for (int i = lag; i < n; i++) r[lag] += w[i] * w[i - lag];
    // Fading the later lags widens sharp spectral peaks by about 60 Hz at 22050 samples a second.
    // Lag 12 is scaled by about 0.979.
    for (int lag = 1; lag <= 12; lag++)
        r[lag] *= std::exp(-0.5 * std::pow(2 * M_PI * 60.0 * lag / 22050.0, 2));
    // Lifting r[0] a little keeps the recursion well conditioned, and the added constant keeps e
    // above zero for a silent frame, whose coefficients then come out 0.
    r[0] = r[0] * 1.0001 + 1e-3;
    double a[13] = {1.0}, e = r[0];
    for (int m = 1; m <= 12; m++) {
        double acc = r[m];
        for (int i = 1; i < m; i++) acc += a[i] * r[m - i];
        double km = e > 0 ? -acc / e : 0.0;
        // Holding the magnitude below 1 keeps the synthesis filter stable and the factor 1 - km *
        // km positive for the next order.
        km = km > 0.999 ? 0.999 : km < -0.999 ? -0.999 : km;
        double prev[13];
        // The update pairs a[i] with a[m - i], so it must read both from before this order changed
        // either.
        std::memcpy(prev, a, sizeof prev);
        for (int i = 1; i < m; i++) a[i] = prev[i] + km * prev[m - i];
        a[m] = km;
        e *= 1.0 - km * km;
        k[m - 1] = km;
    }
}

// Searches the codes from..to, both included. On a tie the lower code stays.
int nearestcode(double k, int from, int to) {
    int best = from;
    for (int i = from; i <= to; i++)
        if (std::fabs(SNDSPEECH_coefs[i] - k) < std::fabs(SNDSPEECH_coefs[best] - k)) best = i;
    return best;
}

// The coefficient set the decoder uses at sample n of a frame.
inline int setof(int n) { return n < 12 ? 0 : n < 24 ? 1 : n < 36 ? 2 : 3; }

// The excitation that would make the output equal x at sample n, given the outputs before it.
inline float wanted(const float a[12], const float hist[12], float x) {
    float acc = x;
    for (int k = 0; k < 12; k++) acc += a[k] * hist[11 - k];
    return acc;
}

// Grid values with the other positions 0, chosen sample by sample against the decoder's
// outputs: each coded value is the one of its neighbours that makes its own output and the
// uncoded one after it come closest.
void closedgrid(SNDSPEECHSUB &sub, const float a[4][12], int n0, int32_t avail, const float *e,
                const float hist[12], const float *x, float pitch, int delay, float gain,
                bool prefix) {
    float h[12];
    std::memcpy(h, hist, sizeof h);
    // The delay is at least SUB, so this reaches only excitation from before the subframe and no
    // value chosen here can alter it. Positions older than the kept history count as 0, and that
    // test also keeps the index inside excite.
    auto pastof = [&](int j) { return delay - j <= avail ? e[n0 + j - delay] : 0.0f; };
    for (int j = 0; j < SUB; j++) {
        const int n = n0 + j;
        const float past = pastof(j);
        int v = 0;
        if ((j & 1) == sub.grid) {
            const float t = wanted(a[setof(n)], h, x[n]);
            const int q0 = quantise((t - pitch * past) / gain, prefix);
            double best = -1;
            // Tries the rounded value and its two neighbours in steps the code can hold. Without
            // prefix a q0 of 2 leaves 0 and 2, since 4 is skipped.
            for (int d = -1; d <= 1; d++) {
                int q = prefix ? q0 + d : q0 + 2 * d;
                if (prefix ? (q < -MAXVALUE || q > MAXVALUE) : (q < -2 || q > 2)) continue;
                float h2[12];
                // Each trial filters on a copy, because iSNDspeechsynth moves the history on by
                // one sample.
                std::memcpy(h2, h, sizeof h2);
                const float ej = pitch * past + gain * static_cast<float>(q);
                float y;
                iSNDspeechsynth(a[setof(n)], h2, &ej, &y, 1);
                double err = static_cast<double>(y - x[n]) * (y - x[n]);
                // The next position is uncoded and gets pitch excitation alone, so its error also
                // depends on the value chosen here. The last sample of the subframe has no such
                // follower.
                if (j + 1 < SUB) {
                    const float en = pitch * pastof(j + 1) + gain * 0.0f;
                    iSNDspeechsynth(a[setof(n + 1)], h2, &en, &y, 1);
                    err += static_cast<double>(y - x[n + 1]) * (y - x[n + 1]);
                }
                if (best < 0 || err < best) {
                    best = err;
                    v = q;
                }
            }
            sub.values[j / 2] = v;
        }
        // Uncoded positions come through here with v still 0. The real history moves on just once
        // per sample, after the trials are done.
        const float ej = pitch * past + gain * static_cast<float>(v);
        float y;
        iSNDspeechsynth(a[setof(n)], h, &ej, &y, 1);
    }
}

// ---- one frame ----------------------------------------------------------------------------------

void encodeframe(CODER &c, const float *x, BITWRITER &w, const SPEECHOPTIONS &opt, float *out) {
    double kk[12];
    analyse(x, FRAME, kk);
    int codes[12];
    for (int i = 0; i < 4; i++) codes[i] = nearestcode(kk[i], 0, 63);
    // These eight are held to codes 16..47 so that the code less 16 fits the 5 bits written below.
    for (int i = 4; i < 12; i++) codes[i] = nearestcode(kk[i], 16, 47);
    // The stream carries no flag for this choice: it follows from the first coefficient code and
    // the threshold set by the header's x. With x = 4 the threshold is 28, so code 27 gives prefix
    // codes and 28 ternary ones.
    const bool prefix = codes[0] < c.threshold;
    for (int i = 0; i < 4; i++) w.put(static_cast<uint32_t>(codes[i]), 6);
    for (int i = 4; i < 12; i++) w.put(static_cast<uint32_t>(codes[i] - 16), 5);

    const CODER start = c;
    float a[4][12];
    float ktmp[12];
    // Works on a copy so that c.k still holds the previous frame's coefficients for the final
    // pass.
    std::memcpy(ktmp, c.k, sizeof ktmp);
    iSNDspeechsteps(ktmp, codes, a);

    float *e = c.excite + HIST;
    float hist[12];
    std::memcpy(hist, c.synth, sizeof hist);
    const int count = c.grid ? SUB / 2 : SUB;
    for (int s = 0; s < 4; s++) {
        const int n0 = SUB * s;
        const int32_t avail = HIST + n0;
        // Open-loop target: outputs before the subframe are the decoder's, inside it the
        // source stands in for them.
        float t0[SUB];
        {
            float h[12];
            std::memcpy(h, hist, sizeof h);
            for (int j = 0; j < SUB; j++) {
                t0[j] = wanted(a[setof(n0 + j)], h, x[n0 + j]);
                std::memmove(h, h + 1, sizeof(float) * 11);
                h[11] = x[n0 + j];
            }
        }
        // Pitch: lag and gain against the kept excitation.
        SNDSPEECHSUB sub{};
        // Lag 216 means a delay of 324 samples. Later subframes also have this frame's excitation
        // behind them and may use the whole 8-bit range, a delay of up to 363.
        const int maxlag = s == 0 ? 216 : 255;
        double bestcost = 0;
        double tt = 0;
        for (float v : t0) tt += static_cast<double>(v) * v;
        // Using no pitch at all costs tt, so a lag must beat that, or lag and pitch stay 0.
        bestcost = tt;
        for (int lag = 0; lag <= maxlag; lag++) {
            const int delay = SUB + lag;
            double cr = 0, en = 0;
            for (int j = 0; j < SUB; j++) {
                const float past = delay - j <= avail ? e[n0 + j - delay] : 0.0f;
                cr += static_cast<double>(t0[j]) * past;
                en += static_cast<double>(past) * past;
            }
            // An empty past has nothing to scale, and a negative match would need a negative gain,
            // which the 4-bit pitch can't express.
            if (en <= 0 || cr <= 0) continue;
            // The best gain is cr / en, rounded to fifteenths and capped at 1: 0.5 gives 7.5,
            // which rounds to 8, so g is about 0.533. The cost below uses the rounded gain because
            // that is what the decoder will apply.
            long p = std::lround(cr / en * 15);
            p = p > 15 ? 15 : p;
            const double g = static_cast<double>(static_cast<float>(p) / 15.0f);
            const double cost = tt - 2 * g * cr + g * g * en;
            if (cost < bestcost) {
                bestcost = cost;
                sub.lag = lag;
                sub.pitch = static_cast<int>(p);
            }
        }
        const float pitch = static_cast<float>(sub.pitch) / 15.0f;
        const int delay = SUB + sub.lag;
        float r[SUB];
        for (int j = 0; j < SUB; j++) {
            const float past = delay - j <= avail ? e[n0 + j - delay] : 0.0f;
            r[j] = t0[j] - pitch * past;
        }
        // Gain index: error plus bits, over the positions the stream codes.
        double renergy = 0;
        for (float v : r) renergy += static_cast<double>(v) * v;
        // Bits are priced relative to the residual's mean energy, so loud and quiet subframes
        // trade error for size alike. The added 1 keeps a price on bits in silence.
        const double lambda = opt.rate * (renergy / SUB + 1.0);
        const int stride = c.grid ? 2 : 1;
        double bestj = -1;
        for (int gi = 0; gi < 64; gi++) {
            // Grid streams are judged at half gain, the scale their interpolated trials use below.
            const float gain = c.gains[gi] * (c.grid ? 0.5f : 1.0f);
            double d = 0, bits = 0;
            for (int j = 0; j < SUB; j += stride) {
                const int q = quantise(r[j] / gain, prefix);
                const double err = r[j] - static_cast<double>(gain) * q;
                d += err * err;
                // An estimate of the size: every value is priced in state 0 and zero runs are not
                // credited.
                bits += prefix ? prefixbits(0, q) : (q ? 2 : 1);
            }
            // Grid streams sum the error over every second sample, so stride scales it up to the
            // whole subframe.
            const double jcost = d * stride + lambda * bits;
            if (bestj < 0 || jcost < bestj) {
                bestj = jcost;
                sub.gain = gi;
            }
        }
        // Values: sample by sample against the decoder's own outputs (full streams), or
        // every candidate grid tried through the decoder (grid streams).
        if (!c.grid) {
            const float gain = c.gains[sub.gain];
            for (int j = 0; j < SUB; j++) {
                const int n = n0 + j;
                // hist holds the outputs the decoder really produces, so the error left by one
                // sample is taken into account when the next is chosen.
                const float t = wanted(a[setof(n)], hist, x[n]);
                const float past = delay - j <= avail ? e[n - delay] : 0.0f;
                const float ep = pitch * past;
                sub.values[j] = quantise((t - ep) / gain, prefix);
                e[n] = pitch * past + gain * static_cast<float>(sub.values[j]);
                float y;
                iSNDspeechsynth(a[setof(n)], hist, e + n, &y, 1);
            }
        } else {
            const float gain = c.gains[sub.gain];
            double best = -1;
            SNDSPEECHSUB pick = sub;
            // The subframe's output error with a candidate, through the decoder's own steps.
            auto errof = [&](const SNDSPEECHSUB &trial) {
                float etry[HIST + FRAME];
                // The trial builds its excitation in a copy, so a rejected candidate leaves no
                // trace in the encoder's state.
                std::memcpy(etry, c.excite, sizeof etry);
                iSNDspeechsubframe(etry + HIST + n0, avail, trial, c.gains, 1);
                float h[12];
                std::memcpy(h, hist, sizeof h);
                double err = 0;
                for (int j = 0; j < SUB; j++) {
                    float y;
                    iSNDspeechsynth(a[setof(n0 + j)], h, etry + HIST + n0 + j, &y, 1);
                    err += static_cast<double>(y - x[n0 + j]) * (y - x[n0 + j]);
                }
                return err;
            };
            // Four candidates compete: even or odd coded positions, each with the gaps left at 0
            // (fill 1) or interpolated (fill 0). The one with the least output error wins.
            for (int g = 0; g < 2; g++) {
                for (int fill = 0; fill < 2; fill++) {
                    SNDSPEECHSUB trial = sub;
                    trial.grid = g;
                    trial.fill = fill;
                    const float eg = fill ? gain : gain * 0.5f;
                    double err;
                    if (fill) {
                        closedgrid(trial, a, n0, avail, e, hist, x, pitch, delay, eg, prefix);
                        err = errof(trial);
                    } else {
                        // Interpolated values depend on later ones: start from the ideal
                        // values and move each by one step while the output comes closer.
                        for (int j = 0; j < SUB / 2; j++)
                            trial.values[j] = quantise(r[g + 2 * j] / eg, prefix);
                        err = errof(trial);
                        // One pass over the values, each trying a step down and then a step up.
                        // The first that lowers the error is kept and anything else is put back,
                        // so err always belongs to the current trial.
                        for (int j = 0; j < SUB / 2; j++) {
                            for (int d : {-1, 1}) {
                                const int was = trial.values[j];
                                const int q = was + (prefix ? d : 2 * d);
                                if (prefix ? (q < -MAXVALUE || q > MAXVALUE) : (q < -2 || q > 2))
                                    continue;
                                trial.values[j] = q;
                                const double e2 = errof(trial);
                                if (e2 < err) {
                                    err = e2;
                                    break;
                                }
                                trial.values[j] = was;
                            }
                        }
                    }
                    if (best < 0 || err < best) {
                        best = err;
                        pick = trial;
                    }
                }
            }
            sub = pick;
            // Builds the winner in the real excitation and moves hist past it, so the next
            // subframe starts from the decoder's outputs.
            iSNDspeechsubframe(e + n0, avail, sub, c.gains, 1);
            for (int j = 0; j < SUB; j++) {
                float y;
                iSNDspeechsynth(a[setof(n0 + j)], hist, e + n0 + j, &y, 1);
            }
        }
        // The order and widths here are the stream format: 18 bits, or 20 with the two grid flags,
        // before the values.
        w.put(static_cast<uint32_t>(sub.lag), 8);
        w.put(static_cast<uint32_t>(sub.pitch), 4);
        w.put(static_cast<uint32_t>(sub.gain), 6);
        if (c.grid) {
            w.put(static_cast<uint32_t>(sub.grid), 1);
            w.put(static_cast<uint32_t>(sub.fill), 1);
        }
        if (prefix)
            putprefix(w, sub.values, count);
        else
            putternary(w, sub.values, count);
        // The subframe's excitation exactly as the decoder builds it.
        iSNDspeechsubframe(e + n0, avail, sub, c.gains, c.grid);
    }
    // The frame through the decoder's own synthesis, from the state it started with.
    std::memcpy(c.synth, start.synth, sizeof c.synth);
    std::memcpy(c.k, start.k, sizeof c.k);
    iSNDspeechsteps(c.k, codes, a);
    // The sample ranges must match setof, or the choices above were made against different filters
    // from those used here.
    iSNDspeechsynth(a[0], c.synth, e, out, 12);
    iSNDspeechsynth(a[1], c.synth, e + 12, out + 12, 12);
    iSNDspeechsynth(a[2], c.synth, e + 24, out + 24, 12);
    iSNDspeechsynth(a[3], c.synth, e + 36, out + 36, FRAME - 36);
    // Slides the newest HIST values to the front, where the next frame looks for its past.
    std::memmove(c.excite, c.excite + FRAME, sizeof(float) * HIST);
}

void startcoder(CODER &c, BITWRITER &w, const SPEECHOPTIONS &opt) {
    c = CODER{};
    c.grid = opt.grid ? 1 : 0;
    // Masked to their field widths before use, so the threshold and gains come from exactly the
    // values in the 15-bit header.
    const int x = opt.x & 15, a = opt.a & 15, b = opt.b & 63;
    c.threshold = 32 - x;
    iSNDspeechgains(c.gains, a, b);
    w.put(static_cast<uint32_t>(c.grid), 1);
    w.put(static_cast<uint32_t>(x), 4);
    w.put(static_cast<uint32_t>(a), 4);
    w.put(static_cast<uint32_t>(b), 6);
}

void localframe(const float *y, int32_t n, std::vector<int16_t> &local) {
    // 12582912 is 1.5 times 2 to the 23rd, where neighbouring floats are 1 apart, so the addition
    // itself rounds y to a whole number.
    for (int32_t i = 0; i < n; i++) local.push_back(iSNDspeechround(y[i] + 12582912.0f));
}

} // namespace

SPEECHSTREAM SPEECH_Encode(const int16_t *samples, int32_t frames, const SPEECHOPTIONS &options) {
    SPEECHSTREAM out;
    BITWRITER w;
    CODER c;
    startcoder(c, w, options);
    float x[FRAME], y[FRAME];
    for (int32_t at = 0; at < frames; at += FRAME) {
        // The last frame is filled up with zeros, while localframe below keeps only the real
        // samples. With 1000 samples the third frame holds 136 of them.
        for (int i = 0; i < FRAME; i++) x[i] = at + i < frames ? samples[at + i] : 0.0f;
        encodeframe(c, x, w, options, y);
        localframe(y, frames - at < FRAME ? frames - at : FRAME, out.local);
    }
    // Taken before the flush. With no samples the result is just the header: 15 bits in 2 bytes.
    out.bits = w.total;
    w.flush();
    out.bytes = std::move(w.bytes);
    return out;
}

std::vector<std::vector<uint8_t>> SPEECH_EncodeChunks(const int16_t *samples, int32_t frames,
                                                      const SPEECHOPTIONS &options,
                                                      int framesperchunk,
                                                      std::vector<int32_t> &chunkframes,
                                                      std::vector<int16_t> *local) {
    std::vector<std::vector<uint8_t>> chunks;
    chunkframes.clear();
    CODER c;
    float x[FRAME], y[FRAME];
    // A count below 1 is treated as one frame per chunk.
    const int32_t per = FRAME * (framesperchunk > 0 ? framesperchunk : 1);
    for (int32_t at = 0; at < frames; at += per) {
        BITWRITER w;
        // The leading byte is 1 where a stream header follows and 0 where frames follow directly.
        // The CODER is not reset between chunks, so a later chunk decodes only after those before
        // it.
        if (at == 0) {
            w.put(1, 8);
            startcoder(c, w, options);
        } else {
            w.put(0, 8);
        }
        const int32_t end = at + per < frames ? at + per : frames;
        for (int32_t f = at; f < end; f += FRAME) {
            for (int i = 0; i < FRAME; i++) x[i] = f + i < frames ? samples[f + i] : 0.0f;
            encodeframe(c, x, w, options, y);
            if (local) localframe(y, end - f < FRAME ? end - f : FRAME, *local);
        }
        w.flush();
        chunks.push_back(std::move(w.bytes));
        // Counts real samples, without the zeros that fill up the last frame.
        chunkframes.push_back(end - at);
    }
    return chunks;
}
