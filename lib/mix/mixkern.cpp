// The float kernel set: gain kernels per gain case, the nearest and linear resamplers over
// float samples, and the float output converters. The linear resampler's carry and reset
// rules are shared with the integer set through mixresample.h.
#include "mixresample.h"
#include "sndmix.h"

#include <cstring>

namespace {

// Supplies a mixer's float kernels as one table, SNDMIX_floatset, that reaches them through
// function pointers. Setup functions store the addresses of the caller's slots in the gain or
// resampler state, and later gain or pitch changes write a better suited kernel into those slots.
// Resamplers carry position and a held frame from block to block, so needed and resample must be
// called with the same count. Gain kernels add into a stereo accumulator, which the converters
// round to 8 or 16 bits.
enum GCASE { G_SILENT, G_RIGHT, G_LEFT, G_UNITY, G_LUNITY, G_RUNITY, G_GENERAL, G_CASES };

// One member of a gain family: C channels of source, adding to the stereo accumulator.
template <int C, int K> void fmix(SNDGAIN *g, int32_t n, const void *source, void *dest) {
    const auto *s = static_cast<const float *>(source);
    auto *d = static_cast<float *>(dest);
    const float gl = g->fl, gr = g->fr;
    for (int32_t i = 0; i < n; i++) {
        // With C = 1 both indices are i, so a mono sample feeds both sides; with C = 2 sr is the
        // second sample of the frame.
        const float sl = s[i * C], sr = s[i * C + C - 1];
        float *a = d + 2 * i;
        if constexpr (K == G_RIGHT) a[1] += sr * gr;
        if constexpr (K == G_LEFT) a[0] += sl * gl;
        if constexpr (K == G_UNITY) a[0] += sl, a[1] += sr;
        if constexpr (K == G_LUNITY) a[0] += sl, a[1] += sr * gr;
        if constexpr (K == G_RUNITY) a[0] += sl * gl, a[1] += sr;
        if constexpr (K == G_GENERAL) a[0] += sl * gl, a[1] += sr * gr;
    }
}

// Indexed by gaincase, so the order must match GCASE.
template <int C>
constexpr SNDMIXOP ffamily[G_CASES] = {
    fmix<C, G_SILENT>, fmix<C, G_RIGHT>,  fmix<C, G_LEFT>,    fmix<C, G_UNITY>,
    fmix<C, G_LUNITY>, fmix<C, G_RUNITY>, fmix<C, G_GENERAL>,
};

// Levels 0 and 127 are singled out because they need no multiply: (127, 64) gives G_LUNITY, which
// scales only the right side.
int gaincase(int32_t l, int32_t r) {
    if (l == 0) return r == 0 ? G_SILENT : G_RIGHT;
    if (r == 0) return G_LEFT;
    if (l == 127) return r == 127 ? G_UNITY : G_LUNITY;
    if (r == 127) return G_RUNITY;
    return G_GENERAL;
}

// Works only after fgainsetup has stored mixslot, since it swaps the kernel there.
template <int C> void fgain(SNDGAIN *g, int32_t l, int32_t r) {
    g->fl = static_cast<float>(l) / 127.0f;
    g->fr = static_cast<float>(r) / 127.0f;
    *g->mixslot = ffamily<C>[gaincase(l, r)];
}

template <int C> void fgainsetup(SNDGAIN *g, SNDMIXOP *mixslot, SNDGAINOP *gainslot) {
    g->mixslot = mixslot;
    g->gainslot = gainslot;
    *gainslot = fgain<C>;
    *mixslot = ffamily<C>[G_SILENT];
}

// ---- nearest resampler ---------------------------------------------------------------

template <int C> int32_t nearneeded(SNDRESAMPLE *r, int32_t n) {
    const int64_t f = r->pos;
    int64_t need;
    // Below unit step, count up to the last frame read: step 0x8000, pos 0, n 4 ends at 0x18000,
    // frame 1, so 2 frames. From unit step up, count every frame passed over, so the next block
    // starts on fresh source. A held frame is already paid for.
    if (r->step < 0x10000)
        need = ((static_cast<int64_t>(r->step) * (n - 1) + f) >> 16) + 1 - r->hold;
    else
        need = ((static_cast<int64_t>(r->step) * n + f) >> 16) - r->hold;
    // Zero when the held frame alone covers the block.
    r->want = need > 0 ? static_cast<int32_t>(need) : 0;
    return r->want;
}

template <int C> void nearresample(SNDRESAMPLE *r, int32_t n, const void *source, void **dest) {
    if (n <= 0) return;
    const auto *s = static_cast<const float *>(source);
    auto *d = static_cast<float *>(*dest);
    auto *held = reinterpret_cast<float *>(r->carried);
    const int64_t f = r->pos, step = r->step;
    const int hold = r->hold;
    for (int32_t k = 0; k < n; k++) {
        const auto i = static_cast<int32_t>((f + step * k) >> 16);
        // With a frame held, index 0 is that frame and source frame 0 becomes index 1.
        const float *frame = (hold && i == 0) ? held : s + (i - hold) * C;
        for (int c = 0; c < C; c++) d[k * C + c] = frame[c];
    }
    const int64_t end = f + step * n;
    const auto last = static_cast<int32_t>((f + step * (n - 1)) >> 16);
    // The next output still falls in the last frame read, which the source will not supply again,
    // so it is kept. Step 0x8000, pos 0, n 3: last is 1 and end is 0x18000, so frame 1 is held and
    // pos becomes 0x8000.
    if (step < 0x10000 && (end >> 16) == last) {
        // If last is the held frame itself, it is already in place, and the source index would be
        // -1.
        if (!(hold && last == 0)) std::memcpy(held, s + (last - hold) * C, sizeof(float) * C);
        r->hold = 1;
    } else {
        r->hold = 0;
    }
    r->pos = static_cast<int32_t>(end & 0xFFFF);
    r->primed = 1;
}

template <int C> void nearsetpitch(SNDRESAMPLE *r, int32_t step) {
    step = mixclampstep(step);
    r->step = step;
    if (step == 0x10000) {
        *r->needed = mixpassneeded;
        *r->resample = mixpassresample;
    } else {
        *r->needed = nearneeded<C>;
        *r->resample = nearresample<C>;
    }
}

template <int C>
void nearsetup(SNDRESAMPLE *r, SNDSETPITCH *setpitch, SNDFRAMESNEEDED *needed,
               SNDRESAMPLEOP *resample) {
    // Must come before the slot pointers are stored, or it would wipe them.
    std::memset(r, 0, sizeof *r);
    r->setpitch = setpitch;
    r->needed = needed;
    r->resample = resample;
    r->step = 0x10000;
    *setpitch = nearsetpitch<C>;
    *needed = mixpassneeded;
    *resample = mixpassresample;
}

// ---- linear resampler ----------------------------------------------------------------

template <int C> struct FLERP {
    using T = float;
    static constexpr int channels = C;
    // Reads the frame after each position even at weight 0, so the source needs one frame beyond
    // the last. Positions are 32-bit 16.16, which limits a run to below frame 32768.
    static void run(const float *s, int32_t pos, int32_t step, int32_t n, float *d) {
        for (int32_t k = 0; k < n; k++) {
            const int32_t p = pos + step * k;
            const float *a = s + (p >> 16) * C;
            // The factor is about 1/65536, turning the fraction into a weight just under 1.
            const float w = static_cast<float>(p & 0xFFFF) * 1.5258e-05f;
            for (int c = 0; c < C; c++) d[k * C + c] = a[c] * (1.0f - w) + a[C + c] * w;
        }
    }
};

// ---- converters ------------------------------------------------------------------------

void fconv16s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const float *>(mix);
    auto *o = static_cast<int16_t *>(out);
    for (int32_t i = 0; i < 2 * n; i++) o[i] = iSNDfloatround16(m[i]);
}
void fconv16m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const float *>(mix);
    auto *o = static_cast<int16_t *>(out);
    for (int32_t i = 0; i < n; i++) o[i] = iSNDfloatround16((m[2 * i] + m[2 * i + 1]) * 0.5f);
}
void fconv8s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const float *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    for (int32_t i = 0; i < 2 * n; i++)
        o[i] = static_cast<uint8_t>((iSNDfloatround16(m[i]) >> 8) + 128);
}
void fconv8m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const float *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    for (int32_t i = 0; i < n; i++) {
        int32_t v = iSNDfloatround16((m[2 * i] + m[2 * i + 1]) / 512.0f);
        // Rounding can reach 128: two samples of 32767 give 127.996. Unclamped, adding 128 would
        // wrap the byte to 0.
        v = v < -128 ? -128 : v > 127 ? 127 : v;
        o[i] = static_cast<uint8_t>(v + 128);
    }
}

void zerofill(void *p, int32_t units) { std::memset(p, 0, static_cast<size_t>(units) * 4); }
void noend() {}

} // namespace

int16_t iSNDfloatround16(float v) {
    // Values far outside the 16-bit range are brought near it first, so that adding
    // 1.5 x 2^23 still leaves the rounded integer in the low 20 bits of the pattern.
    v = v > 65536.0f ? 65536.0f : v;
    v = v < -65536.0f ? -65536.0f : v;
    // At this size floats are 1 apart, so the addition itself rounds to an integer.
    const float t = v + 12582912.0f;
    uint32_t bits;
    std::memcpy(&bits, &t, 4);
    const uint32_t low = bits & 0xFFFFF;
    if (low <= 0x7FFF) return static_cast<int16_t>(low);
    // Negative results wrap in 20 bits: -5 reads as 0xFFFFB, and subtracting 0x100000 restores it.
    if (low >= 0xF8000) return static_cast<int16_t>(static_cast<int32_t>(low) - 0x100000);
    // What remains is out of range, with bit 19 as the sign: 40000 gives 0x9C40 and saturates to
    // 32767.
    return low >= 0x80000 ? -32768 : 32767;
}

int32_t mixclampstep(int32_t step) {
    if (step > SNDMIX_MAXSTEP) return SNDMIX_MAXSTEP;
    return step < 1 ? 1 : step;
}

int32_t mixpassneeded(SNDRESAMPLE *r, int32_t n) {
    r->want = n;
    return n;
}

// Copies nothing: the caller must read through the returned pointer, which is the source itself.
void mixpassresample(SNDRESAMPLE *, int32_t, const void *source, void **dest) {
    *dest = const_cast<void *>(source);
}

// Entries follow the order of iSNDformatindex. Gain and resampler rows repeat because samples are
// float whatever the width; only the converters differ.
const SNDMIXKERNELS SNDMIX_floatset = {
    0,
    {fgainsetup<1>, fgainsetup<2>, fgainsetup<1>, fgainsetup<2>},
    {{nearsetup<1>, linsetup<FLERP<1>>},
     {nearsetup<2>, linsetup<FLERP<2>>},
     {nearsetup<1>, linsetup<FLERP<1>>},
     {nearsetup<2>, linsetup<FLERP<2>>}},
    {fconv8m, fconv8s, fconv16m, fconv16s},
    zerofill,
    noend,
};

// Matches the whole flags value, so an extra bit gives -1, which must not be used as an index.
int iSNDformatindex(int32_t flags) {
    switch (flags) {
        case SNDFMT_8MONO: return 0;
        case SNDFMT_8STEREO: return 1;
        case SNDFMT_16MONO: return 2;
        case SNDFMT_16STEREO: return 3;
        default: return -1;
    }
}
