// The integer kernel set: 16-bit accumulators with saturating adds, gains as multiply-high
// by gain x 256 (rounding toward minus infinity), the linear resampler over native samples
// with 15-bit weights, and converters that double the accumulator. Each routine exists
// twice: with SSE2 (4 or 8 frames per step) and as a plain scalar twin giving the same bits.
#include "mixresample.h"
#include "sndmix.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// Clamps a 32-bit sum to the 16-bit range, the scalar match of the saturating add and pack
// instructions: 40000 becomes 32767 and -40000 becomes -32768.
inline int16_t sat16(int32_t v) {
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}
// The high half of the signed product, as the multiply-high instruction gives it.
inline int32_t mulhi(int32_t s, int32_t g) { return (s * g) >> 16; }

// ---- gain kernels ----------------------------------------------------------------------

// Scalar: T is the sample type, C its channels; 8-bit samples enter as sample x 256.
template <typename T, int C> void smix(SNDGAIN *g, int32_t n, const void *source, void *dest) {
    const auto *s = static_cast<const T *>(source);
    auto *d = static_cast<int16_t *>(dest);
    constexpr int32_t scale = sizeof(T) == 1 ? 256 : 1;
    for (int32_t i = 0; i < n; i++) {
        // For mono C - 1 is 0, so both sides read the same sample; for stereo they read the two
        // interleaved ones.
        const int32_t sl = s[i * C] * scale, sr = s[i * C + C - 1] * scale;
        // Adds to what dest already holds, so the accumulator must be cleared before the first
        // voice. With sample 1000 and gain 127, il is 32512 and the term is 32512000 >> 16 = 496;
        // sample -1000 gives -497 because the shift rounds down. That is about half scale, which
        // the converters double back.
        d[2 * i] = sat16(d[2 * i] + mulhi(sl, g->il));
        d[2 * i + 1] = sat16(d[2 * i + 1] + mulhi(sr, g->ir));
    }
}

// Four frames of samples as 16-bit lanes in the low half (mono) or all of (8-bit stereo)
// a register.
template <typename T, int C> void vmix(SNDGAIN *g, int32_t n, const void *source, void *dest) {
    const auto *s = static_cast<const T *>(source);
    auto *d = static_cast<int16_t *>(dest);
    // The intrinsic lists lanes from the highest down, so il lands in the even lanes and ir in the
    // odd ones, matching the left-right order of dest.
    const __m128i gains = _mm_set_epi16(g->ir, g->il, g->ir, g->il, g->ir, g->il, g->ir, g->il);
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    if constexpr (sizeof(T) == 2 && C == 2) {
        // Eight stereo frames fill two registers. Testing i + 8 <= n keeps every load and store
        // inside both buffers and leaves up to seven frames for smix.
        for (; i + 8 <= n; i += 8) {
            __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * i));
            __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * i + 8));
            auto *p = reinterpret_cast<__m128i *>(d + 2 * i);
            _mm_storeu_si128(p, _mm_adds_epi16(_mm_loadu_si128(p), _mm_mulhi_epi16(a0, gains)));
            _mm_storeu_si128(p + 1,
                             _mm_adds_epi16(_mm_loadu_si128(p + 1), _mm_mulhi_epi16(a1, gains)));
        }
    } else {
        for (; i + 4 <= n; i += 4) {
            __m128i v;
            if constexpr (sizeof(T) == 2) { // 16-bit mono: each sample twice
                v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i));
                // Samples a b c d become a a b b c c d d, so the alternating gains give each one a
                // left and a right product.
                v = _mm_unpacklo_epi16(v, v);
            } else if constexpr (C == 1) { // 8-bit mono: x 256, each twice
                int32_t w;
                // Copies exactly four bytes, so the read ends at the fourth sample and needs no
                // alignment.
                std::memcpy(&w, s + i, 4);
                // Zero goes into the low byte of each lane and the sample into the high one: the
                // byte -1 (0xFF) becomes 0xFF00, which is -256.
                v = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(w));
                v = _mm_unpacklo_epi16(v, v);
            } else { // 8-bit stereo: x 256
                v = _mm_unpacklo_epi8(
                    zero, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + 2 * i)));
            }
            auto *p = reinterpret_cast<__m128i *>(d + 2 * i);
            _mm_storeu_si128(p, _mm_adds_epi16(_mm_loadu_si128(p), _mm_mulhi_epi16(v, gains)));
        }
    }
    // The scalar twin finishes the tail with the same rounding and saturation, so results do not
    // depend on how n divides into steps.
    if (i < n) smix<T, C>(g, n - i, s + i * C, d + 2 * i);
}

// l and r must lie in -128 to 127 for the product to fit 16 bits; 64 is stored as 16384. Takes
// effect from the next mix call, since the mixers read the gains on entry.
void igain(SNDGAIN *g, int32_t l, int32_t r) {
    g->il = static_cast<int16_t>(l * 256);
    g->ir = static_cast<int16_t>(r * 256);
}

// Installs the mixer M and igain in the caller's slots. Both gains start at 0, so the voice adds
// nothing until the gain slot has been called.
template <SNDMIXOP M> void igainsetup(SNDGAIN *g, SNDMIXOP *mixslot, SNDGAINOP *gainslot) {
    g->mixslot = mixslot;
    g->gainslot = gainslot;
    g->il = g->ir = 0;
    *gainslot = igain;
    *mixslot = M;
}

// ---- linear resampler ------------------------------------------------------------------

// 8-bit samples are interpolated as sample x 256 and shifted back.
template <typename T> constexpr int32_t up = sizeof(T) == 1 ? 256 : 1;
template <typename T> constexpr int down = sizeof(T) == 1 ? 8 : 0;

// The two weights add up to 32767 for every f, so each fits a signed 16-bit lane and the sum fits
// 32 bits. At f = 0 a sample of 1000 gives 1000 * 32767 >> 15 = 999, and VLERP must reproduce that
// small loss exactly.
template <typename T, int C> inline T lerp15(const T *a, int c, int32_t f) {
    const int32_t v = (a[c] * up<T> * ((65535 - f) >> 1) + a[C + c] * up<T> * (f >> 1)) >> 15;
    return static_cast<T>(v >> down<T>);
}
// Keeps all 16 bits of the fraction. A product can reach 32768 * 65535, which with its partner can
// pass 32 bits, hence the 64-bit sum.
template <typename T, int C> inline T lerp16(const T *a, int c, int32_t f) {
    const int64_t v = (static_cast<int64_t>(a[c] * up<T>) * (65535 - f) +
                       static_cast<int64_t>(a[C + c] * up<T>) * f) >>
                      16;
    return static_cast<T>(static_cast<int32_t>(v) >> down<T>);
}

template <typename TT, int C> struct SLERP {
    using T = TT;
    static constexpr int channels = C;
    // The high half of p is the source frame and the low half the fraction. With pos 0x8000 and
    // step 0x18000, the outputs read frame 0 at one half, frame 2 at zero and frame 3 at one half.
    // Each output also reads the following frame, which linneeded allows for. n must be at least
    // 1; linresample returns earlier otherwise.
    static void run(const T *s, int32_t pos, int32_t step, int32_t n, T *d) {
        for (int32_t k = 0; k + 1 < n; k++) {
            const int32_t p = pos + step * k;
            const T *a = s + (p >> 16) * C;
            for (int c = 0; c < C; c++) d[k * C + c] = lerp15<T, C>(a, c, p & 0xFFFF);
        }
        // The last frame of a block uses the full 16-bit weights, unlike those before it.
        const int32_t p = pos + step * (n - 1);
        const T *a = s + (p >> 16) * C;
        for (int c = 0; c < C; c++) d[(n - 1) * C + c] = lerp16<T, C>(a, c, p & 0xFFFF);
    }
};

// Four lanes at a time: pairs (s[i], s[i + 1]) against weights ((65535 - f) >> 1, f >> 1)
// through multiply-add, then an arithmetic shift and a pack.
template <typename TT, int C> struct VLERP {
    using T = TT;
    static constexpr int channels = C;
    static void run(const T *s, int32_t pos, int32_t step, int32_t n, T *d) {
        constexpr int per = 4 / C; // outputs per step
        int32_t k = 0;
        // The strict test leaves at least one frame over, because the block's last frame must go
        // through lerp16 in SLERP. For mono with n = 8 one step runs and four frames remain; with
        // n = 9 two steps run and one remains.
        for (; k + per < n; k += per) {
            alignas(16) int16_t pairs[8], weights[8];
            for (int j = 0; j < per; j++) {
                const int32_t p = pos + step * (k + j);
                const T *a = s + (p >> 16) * C;
                const int32_t f = p & 0xFFFF;
                for (int c = 0; c < C; c++) {
                    // Each output owns two neighbouring lanes, this frame's sample and the next
                    // frame's, as the multiply-add sums lanes in such pairs.
                    const int lane = 2 * (j * C + c);
                    pairs[lane] = static_cast<int16_t>(a[c] * up<T>);
                    pairs[lane + 1] = static_cast<int16_t>(a[C + c] * up<T>);
                    weights[lane] = static_cast<int16_t>((65535 - f) >> 1);
                    weights[lane + 1] = static_cast<int16_t>(f >> 1);
                }
            }
            __m128i v = _mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i *>(pairs)),
                                       _mm_load_si128(reinterpret_cast<const __m128i *>(weights)));
            // One shift by 23 for 8-bit samples equals lerp15's shift by 15 and then 8, as both
            // round down. The packs below never clamp, since a weighted mean stays within the
            // range of its inputs.
            v = _mm_srai_epi32(v, 15 + down<T>);
            v = _mm_packs_epi32(v, v);
            if constexpr (sizeof(T) == 2) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(d + k * C), v);
            } else {
                v = _mm_packs_epi16(v, v);
                const int32_t w = _mm_cvtsi128_si32(v);
                std::memcpy(d + k * C, &w, 4);
            }
        }
        // s stays put because the advanced position already carries the whole frames passed; only
        // the output pointer moves.
        SLERP<T, C>::run(s, pos + step * k, step, n - k, d + k * C);
    }
};

// ---- converters --------------------------------------------------------------------------

void sconv16s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<int16_t *>(out);
    // Doubling can pass 16 bits, so the product is clamped: 496 gives 992, 20000 gives 32767.
    for (int32_t i = 0; i < 2 * n; i++) o[i] = sat16(2 * m[i]);
}
void sconv16m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<int16_t *>(out);
    // The sum of both channels is twice their mean, so no further doubling is needed.
    for (int32_t i = 0; i < n; i++) o[i] = sat16(m[2 * i] + m[2 * i + 1]);
}
void sconv8s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    // Unsigned 8-bit output has its silence at 128: an accumulator of 1000 gives 2000 >> 8 = 7 and
    // so 135, while -1 gives 127.
    for (int32_t i = 0; i < 2 * n; i++) o[i] = static_cast<uint8_t>((sat16(2 * m[i]) >> 8) + 128);
}
void sconv8m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    for (int32_t i = 0; i < n; i++)
        o[i] = static_cast<uint8_t>((sat16(m[2 * i] + m[2 * i + 1]) >> 8) + 128);
}

// Sums of each frame's two channels, saturated to 16 bits, for four frames.
inline __m128i pairsum(__m128i v) {
    // The shift pair sign-extends the left channel from the low half of each lane. Sums stay in 32
    // bits here; the callers' pack clamps them.
    const __m128i l = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
    const __m128i r = _mm_srai_epi32(v, 16);
    return _mm_add_epi32(l, r);
}

void vconv16s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<int16_t *>(out);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 2 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 2 * i), _mm_adds_epi16(v, v));
    }
    if (i < n) sconv16s(n - i, m + 2 * i, o + 2 * i);
}
void vconv16m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<int16_t *>(out);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = pairsum(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 2 * i)));
        const __m128i b =
            pairsum(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 2 * i + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), _mm_packs_epi32(a, b));
    }
    if (i < n) sconv16m(n - i, m + 2 * i, o + i);
}
void vconv8s(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    // Flipping the top bit of a signed byte equals adding 128: -128 becomes 0 and 0 becomes 128.
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 2 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m + 2 * i + 8));
        // Saturation has to come before the shift, as in sconv8s. The shifted values lie in -128
        // to 127, so the later pack to bytes changes none of them.
        a = _mm_srai_epi16(_mm_adds_epi16(a, a), 8);
        b = _mm_srai_epi16(_mm_adds_epi16(b, b), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 2 * i),
                         _mm_xor_si128(_mm_packs_epi16(a, b), bias));
    }
    if (i < n) sconv8s(n - i, m + 2 * i, o + 2 * i);
}
void vconv8m(int32_t n, const void *mix, void *out) {
    const auto *m = static_cast<const int16_t *>(mix);
    auto *o = static_cast<uint8_t *>(out);
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v[2];
        for (int h = 0; h < 2; h++) {
            // Each half covers eight frames, 16 accumulator values, and yields eight mono results;
            // v[0] must precede v[1] in the pack to keep time order.
            const int16_t *p = m + 2 * (i + 8 * h);
            const __m128i a = pairsum(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
            const __m128i b = pairsum(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8)));
            v[h] = _mm_srai_epi16(_mm_packs_epi32(a, b), 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i),
                         _mm_xor_si128(_mm_packs_epi16(v[0], v[1]), bias));
    }
    if (i < n) sconv8m(n - i, m + 2 * i, o + i);
}

// A unit is four bytes, the size of one stereo accumulator frame. The cast comes first so that the
// multiplication is done in size_t.
void zerofill(void *p, int32_t units) { std::memset(p, 0, static_cast<size_t>(units) * 4); }
// The set uses no MMX registers, so the floating-point unit needs no hand-back.
void noend() {}

} // namespace

// Initialisers go by position: mixers and resamplers run 8-bit mono, 8-bit stereo, 16-bit mono,
// 16-bit stereo, and converters mono before stereo at each width. Both entries of a resampler pair
// are the same here.
const SNDMIXKERNELS SNDMIX_intset = {
    1,
    {igainsetup<vmix<int8_t, 1>>, igainsetup<vmix<int8_t, 2>>, igainsetup<vmix<int16_t, 1>>,
     igainsetup<vmix<int16_t, 2>>},
    {{linsetup<VLERP<int8_t, 1>>, linsetup<VLERP<int8_t, 1>>},
     {linsetup<VLERP<int8_t, 2>>, linsetup<VLERP<int8_t, 2>>},
     {linsetup<VLERP<int16_t, 1>>, linsetup<VLERP<int16_t, 1>>},
     {linsetup<VLERP<int16_t, 2>>, linsetup<VLERP<int16_t, 2>>}},
    {vconv8m, vconv8s, vconv16m, vconv16s},
    zerofill,
    noend,
};

// Must keep the order of SNDMIX_intset entry for entry, so that either set can stand in for the
// other.
const SNDMIXKERNELS SNDMIX_intscalar = {
    1,
    {igainsetup<smix<int8_t, 1>>, igainsetup<smix<int8_t, 2>>, igainsetup<smix<int16_t, 1>>,
     igainsetup<smix<int16_t, 2>>},
    {{linsetup<SLERP<int8_t, 1>>, linsetup<SLERP<int8_t, 1>>},
     {linsetup<SLERP<int8_t, 2>>, linsetup<SLERP<int8_t, 2>>},
     {linsetup<SLERP<int16_t, 1>>, linsetup<SLERP<int16_t, 1>>},
     {linsetup<SLERP<int16_t, 2>>, linsetup<SLERP<int16_t, 2>>}},
    {sconv8m, sconv8s, sconv16m, sconv16s},
    zerofill,
    noend,
};
