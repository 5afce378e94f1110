// Integer maths, random numbers and 64-bit helpers, each against a reference written here
// on its own: long-double libm for the tables and angles, unsigned __int128 for the 64-bit
// family, plain integer loops for the square root, and a second generator for randnext.
#include "fixmath.h"
#include "joystick.h"
#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using u128 = unsigned __int128;
using s128 = __int128;

static constexpr long double PI = std::numbers::pi_v<long double>;

// Taken before main, while the generator is still in its unseeded state.
static const uint32_t firstunseeded[3] = {randnext(), randnext(), randnext()};

// ---------------------------------------------------------------------------------------
// Tables

// Table entries that sit one below the rounded-down sine, by their rounded-down value.
static bool patchedsine(int32_t v) { return v == 39362 || v == 50146 || v == 50660 || v == 64115; }

// The table value of sin(t) x 65536 (rounded down in magnitude, with the four patches), with
// the sign of sin(t). The 1e-6 keeps libm's last bit from pulling an exact 65536 down.
static int32_t expectedsine(long double t) {
    const long double s = std::sin(t);
    int32_t m = static_cast<int32_t>(std::floor(std::fabs(s) * 65536 + 1e-6L));
    if (patchedsine(m)) m -= 1;
    return s < 0 ? -m : m;
}

TEST(FixTables, SineQuarterWave) {
    for (int i = 0; i <= 256; i++) EXPECT_EQ(fixsintable[i], expectedsine(i * PI / 512)) << i;
    EXPECT_EQ(fixsintable[0], 0);
    EXPECT_EQ(fixsintable[256], 0x10000);
    const std::pair<int, int32_t> patched[] = {
        {105, 39361}, {142, 50145}, {144, 50659}, {222, 64114}};
    for (auto [i, v] : patched) {
        EXPECT_EQ(fixsintable[i], v) << i;
        EXPECT_EQ(std::floor(std::sin(i * PI / 512) * 65536), v + 1) << i;
    }
}

TEST(FixTables, ArcTangentsRoundToNearest) {
    for (int i = 0; i <= 256; i++) {
        const long double a = std::atan(i / 256.0L);
        EXPECT_EQ(fixatancoarsetable[i], std::llround(a * 512 / PI)) << i;
        EXPECT_EQ(fixatantable[i], std::llround(a * 32768 / PI)) << i;
    }
    EXPECT_EQ(fixatancoarsetable[256], 128);
    EXPECT_EQ(fixatantable[256], 0x2000u);
}

TEST(FixTables, SquareRootSeedsAndReciprocals) {
    for (uint32_t k = 0; k < 256; k++) {
        const uint32_t e = fixsqrttable[k]; // floor(16 sqrt k) = floor(sqrt(256 k))
        EXPECT_TRUE(e * e <= 256 * k && (e + 1) * (e + 1) > 256 * k) << k;
    }
    initreciprocals();
    initreciprocals();
    EXPECT_EQ(reciprocaltable[0], 0);
    EXPECT_EQ(reciprocaltable[1], 0x40000001);
    for (int64_t k = 1; k < 1024; k++)
        EXPECT_EQ(reciprocaltable[k], (int64_t{1} << 30) / k + 1) << k;
}

// ---------------------------------------------------------------------------------------
// Sine and cosine

TEST(FixSine, SinCosAtEveryStepAndWrap) {
    int32_t s = -1, c = -1;
    fixsincos(0, &s, &c);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 0x10000);
    fixsincos(256, &s, &c);
    EXPECT_EQ(s, 0x10000);
    EXPECT_EQ(c, 0);
    // Two turns either side of zero, so negative angles and angles past a turn wrap.
    for (int a = -2048; a < 2048; a++) {
        const long double t = 2 * PI * a / 1024;
        fixsincos(a, &s, &c);
        EXPECT_EQ(s, expectedsine(t)) << a;
        EXPECT_EQ(c, expectedsine(t + PI / 2)) << a;
    }
    fixsincos(INT32_MIN + 256, &s, &c); // a whole number of turns plus a quarter
    EXPECT_EQ(s, 0x10000);
    EXPECT_EQ(c, 0);
}

TEST(FixSine, InterpolatedWithinTwoUnitsAndExactOnSteps) {
    for (int32_t a = 0; a < 65536; a++) {
        const long double t = 2 * PI * a / 65536;
        ASSERT_LE(std::fabs(fixsin(a) - std::sin(t) * 65536), 2.1L) << a;
        ASSERT_LE(std::fabs(fixcos(a) - std::cos(t) * 65536), 2.1L) << a;
        if (a % 64 == 0) {
            int32_t s, c;
            fixsincos(a / 64, &s, &c);
            ASSERT_EQ(fixsin(a), s) << a;
            ASSERT_EQ(fixcos(a), c) << a;
        }
    }
    for (int32_t a : {-1, -63, -64, -65, -32768, -40000, 70000, INT32_MIN, INT32_MAX}) {
        const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(a) & 0xFFFF);
        EXPECT_EQ(fixsin(a), fixsin(wrapped)) << a;
        EXPECT_EQ(fixcos(a), fixcos(wrapped)) << a;
    }
}

// ---------------------------------------------------------------------------------------
// Arc tangents

TEST(FixAtan, AxesDiagonalsAndExtremes) {
    struct Case {
        int32_t y, x, fine, coarse;
    };
    const Case cases[] = {
        {0, 0, 0x2000, 128},
        {0, 1, 0, 0},
        {1, 0, 0x4000, 256},
        {0, -1, 0x8000, 512},
        {-1, 0, -0x4000, -256},
        {1, 1, 0x2000, 128},
        {1, -1, 0x6000, 384},
        {-1, 1, -0x2000, -128},
        {-1, -1, -0x6000, -384},
        {5, 0, 0x4000, 256},
        {INT32_MIN, 0, -0x4000, -256},
        {0, INT32_MIN, 0x8000, 512},
        {INT32_MIN, INT32_MIN, -0x6000, -384},
        {INT32_MAX, INT32_MAX, 0x2000, 128},
        {-123456, -123456, -0x6000, -384},
        // Magnitudes 2^31 - 1 and 2^31: the ratio just below 1 reads the fine table at
        // 0x1FFF (the interpolation rounds down), the coarse one rounds up to 128.
        {INT32_MAX, INT32_MIN, 0x8000 - 0x1FFF, 384},
        {INT32_MIN, INT32_MAX, 0x1FFF - 0x4000, -128},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(fixatan2(k.y, k.x), k.fine) << k.y << "," << k.x;
        EXPECT_EQ(fixatan2coarse(k.y, k.x), k.coarse) << k.y << "," << k.x;
    }
}

// Against long-double atan2 over every octant and every scale of input.
TEST(FixAtan, ErrorBoundAgainstAtan2) {
    std::mt19937 gen(1234);
    long double worstfine = 0, worstcoarse = 0;
    for (int n = 0; n < 300000; n++) {
        const int32_t x = static_cast<int32_t>(gen()) >> (gen() % 31);
        const int32_t y = static_cast<int32_t>(gen()) >> (gen() % 31);
        if (x == 0 && y == 0) continue;
        long double t = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
        if (y == 0 && x < 0) t = PI; // the library answers +half turn here
        const int32_t fine = fixatan2(y, x), coarse = fixatan2coarse(y, x);
        ASSERT_GE(fine, -0x8000);
        ASSERT_LE(fine, 0x8000);
        ASSERT_GE(coarse, -512);
        ASSERT_LE(coarse, 512);
        worstfine = std::max(worstfine, std::fabs(fine - t * 32768 / PI));
        worstcoarse = std::max(worstcoarse, std::fabs(coarse - t * 512 / PI));
    }
    EXPECT_LE(worstfine, 1.6L);
    EXPECT_LE(worstcoarse, 0.85L);
}

// ---------------------------------------------------------------------------------------
// Lengths and normalisation

TEST(FixLength, HypotExactCasesAndErrorBound) {
    EXPECT_EQ(fixhypot(3, 4), 5);
    EXPECT_EQ(fixhypot(-4, -3), 5);
    EXPECT_EQ(fixhypot(0, 0), 0);
    for (int32_t v : {1, 7, 1000, 65535, -65535, 0x10000 * 100, INT32_MAX}) {
        EXPECT_EQ(fixhypot(v, 0), v < 0 ? -v : v) << v;
        EXPECT_EQ(fixhypot(0, v), v < 0 ? -v : v) << v;
    }
    std::mt19937 gen(99);
    for (int n = 0; n < 200000; n++) {
        const int32_t x = static_cast<int32_t>(gen() % 131071) - 65535;
        const int32_t y = static_cast<int32_t>(gen() % 131071) - 65535;
        const long double h = std::hypot(static_cast<long double>(x), static_cast<long double>(y));
        if (h < 4096) continue;
        ASSERT_LE(std::fabs(fixhypot(x, y) - h), h * 0.005L) << x << "," << y;
    }
}

TEST(FixLength, LargeInputsKeepTheirScale) {
    // Beyond 16 bits (and for fixlength's inner length) the same formula, without overflow.
    const int32_t big = 3 << 20;
    EXPECT_NEAR(fixhypot(big, big * 4 / 3), 5 << 20, (5 << 20) / 200);
    EXPECT_EQ(fixhypot(INT32_MIN, INT32_MIN), INT32_MAX); // longer than 31 bits
    EXPECT_NEAR(fixlength({0x10000 * 200, 0x10000 * 300, 0x10000 * 600}), 0x10000 * 700,
                0x10000 * 700 / 100);
    EXPECT_EQ(fixlength({0, 0, 0}), 0);
    EXPECT_EQ(fixlength({0, 0, -9}), 9);
}

static long double veclen(long double x, long double y, long double z) {
    return std::sqrt(x * x + y * y + z * z);
}

TEST(FixLength, NormalizeGivesUnitVectors) {
    fixvector out{1, 2, 3};
    fixnormalize({0, 0, 0}, &out);
    EXPECT_EQ(out.x, 0x10000);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    const std::pair<fixvector, fixvector> axes[] = {
        {{5, 0, 0}, {0x10000, 0, 0}},
        {{0, -0x10000, 0}, {0, -0x10000, 0}},
        {{0, 0, INT32_MIN}, {0, 0, -0x10000}},
        {{INT32_MAX, 0, 0}, {0x10000, 0, 0}},
    };
    for (const auto &[in, want] : axes) {
        fixnormalize(in, &out);
        EXPECT_EQ(out.x, want.x);
        EXPECT_EQ(out.y, want.y);
        EXPECT_EQ(out.z, want.z);
    }
    // Largest components from 2^8 to 2^31, both signs, every direction.
    std::mt19937 gen(7);
    for (int n = 0; n < 100000; n++) {
        const int shift = static_cast<int>(gen() % 24);
        const fixvector v{static_cast<int32_t>(gen()) >> shift,
                          static_cast<int32_t>(gen()) >> shift,
                          static_cast<int32_t>(gen()) >> shift};
        if (std::max({std::abs(int64_t{v.x}), std::abs(int64_t{v.y}), std::abs(int64_t{v.z})}) <
            256)
            continue;
        const long double len = veclen(v.x, v.y, v.z);
        fixnormalize(v, &out);
        ASSERT_NEAR(veclen(out.x, out.y, out.z), 65536, 65536 * 0.008L)
            << v.x << "," << v.y << "," << v.z;
        ASSERT_NEAR(out.x, v.x / len * 65536, 65536 * 0.008L);
        ASSERT_NEAR(out.y, v.y / len * 65536, 65536 * 0.008L);
        ASSERT_NEAR(out.z, v.z / len * 65536, 65536 * 0.008L);
    }
}

// ---------------------------------------------------------------------------------------
// Square root

TEST(FixSqrt, ExhaustiveBelow2To24) {
    // The reference root steps up exactly at each perfect square.
    uint32_t root = 0;
    for (uint32_t v = 0; v < (1u << 24); v++) {
        if ((root + 1) * (root + 1) == v) root++;
        if (fixsqrt(v) != root)
            FAIL() << "fixsqrt(" << v << ") = " << fixsqrt(v) << ", want " << root;
    }
}

TEST(FixSqrt, EitherSideOfEverySquare) {
    for (uint32_t k = 1; k <= 65535; k++) {
        const uint32_t sq = k * k;
        ASSERT_EQ(fixsqrt(sq), k);
        ASSERT_EQ(fixsqrt(sq - 1), k - 1);
    }
    EXPECT_EQ(fixsqrt(0xFFFFFFFFu), 65535u);
    EXPECT_EQ(fixsqrt(15), 3u);
    EXPECT_EQ(fixsqrt(16), 4u);
    EXPECT_EQ(fixsqrt(0), 0u);
}

TEST(FixSqrt, Random32BitValues) {
    std::mt19937 gen(2024);
    for (int n = 0; n < 1000000; n++) {
        const uint32_t v = gen();
        const uint32_t r = fixsqrt(v);
        ASSERT_TRUE(uint64_t{r} * r <= v && (uint64_t{r} + 1) * (uint64_t{r} + 1) > v)
            << v << " -> " << r;
    }
}

// ---------------------------------------------------------------------------------------
// 64-bit helpers

static u128 joined(word64 w) { return u128{w.hi} << 32 | w.lo; }
static uint64_t joined64(word64 w) { return uint64_t{w.hi} << 32 | w.lo; }
static word64 pair(uint64_t v) {
    return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}
static s128 signed64(word64 w) { return static_cast<int64_t>(joined64(w)); }

// Edge words and a spread of random ones.
static std::vector<uint32_t> samplewords() {
    std::vector<uint32_t> w = {0,          1,          2,          3,          0x7FFF,
                               0x8000,     0xFFFF,     0x10000,    0x7FFFFFFE, 0x7FFFFFFF,
                               0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
    std::mt19937 gen(5);
    for (int n = 0; n < 50; n++) w.push_back(gen() >> (gen() % 32));
    return w;
}

TEST(Word64, MultiplyAddNegate) {
    const std::vector<uint32_t> w = samplewords();
    for (uint32_t a : w) {
        for (uint32_t b : w) {
            ASSERT_EQ(joined(mulu64(a, b)), u128{a} * b);
            const s128 sp = s128{static_cast<int32_t>(a)} * static_cast<int32_t>(b);
            ASSERT_EQ(signed64(muls64(static_cast<int32_t>(a), static_cast<int32_t>(b))), sp);
            const word64 x{a, b}, y{b, a};
            ASSERT_EQ(joined(add64(x, y)), (joined(x) + joined(y)) & 0xFFFFFFFFFFFFFFFFu);
            ASSERT_EQ(joined(neg64(x)), ((u128{1} << 64) - joined(x)) & 0xFFFFFFFFFFFFFFFFu);
        }
    }
}

TEST(Word64, ShiftsEveryCount) {
    const word64 values[] = {{0x89ABCDEF, 0x01234567},
                             {0x00000001, 0x80000000},
                             {0xFFFFFFFF, 0xFFFFFFFF},
                             {0x12345678, 0x7FFFFFFF}};
    for (const word64 v : values) {
        const u128 u = joined(v);
        for (int n = 0; n < 64; n++) {
            ASSERT_EQ(joined(shl64(v, n)), (u << n) & 0xFFFFFFFFFFFFFFFFu) << n;
            ASSERT_EQ(joined(shr64(v, n)), u >> n) << n;
            // Arithmetic shift: fill from the top with copies of bit 63.
            const u128 fill =
                (v.hi & 0x80000000u) ? ((u128{1} << 64) - 1) ^ (((u128{1} << 64) - 1) >> n) : 0;
            ASSERT_EQ(joined(sar64(v, n)), (u >> n) | fill) << n;
        }
    }
    for (int32_t v : {0, 1, -1, 0x7FFFFFFF, INT32_MIN, -12345}) {
        for (int n = 0; n < 64; n++) {
            const u128 ext = static_cast<u128>(s128{v}) & 0xFFFFFFFFFFFFFFFFu;
            ASSERT_EQ(joined(extshl64(v, n)), (ext << n) & 0xFFFFFFFFFFFFFFFFu) << v << " << " << n;
        }
    }
    // Counts outside 0..63 wrap rather than misbehave.
    EXPECT_EQ(joined64(shl64({1, 0}, 64)), 1u);
    EXPECT_EQ(joined64(shr64({0, 1}, 65)), 0x80000000u);
}

TEST(Word64, UnsignedDivision) {
    EXPECT_EQ(divu64({0, 1}, 4), 0x40000000u);
    const std::vector<uint32_t> w = samplewords();
    std::mt19937 gen(11);
    for (uint32_t d : w) {
        if (d == 0) continue;
        for (uint32_t lo : w) {
            // High words below the divisor: 0, the largest allowed, and a random one.
            for (uint32_t hi : {0u, d - 1, static_cast<uint32_t>(gen() % d)}) {
                const u128 n = u128{hi} << 32 | lo;
                ASSERT_EQ(divu64({lo, hi}, d), n / d) << hi << ":" << lo << " / " << d;
                ASSERT_EQ(modu64({lo, hi}, d), n % d) << hi << ":" << lo << " % " << d;
            }
        }
    }
    // A quotient too wide for 32 bits, or no divisor: all ones, remainder still n - q x d.
    EXPECT_EQ(divu64({0, 5}, 5), 0xFFFFFFFFu);
    EXPECT_EQ(divu64({123, 456}, 0), 0xFFFFFFFFu);
    EXPECT_EQ(modu64({123, 456}, 0), 123u);
    EXPECT_EQ(modu64({0, 5}, 5),
              static_cast<uint32_t>((uint64_t{5} << 32) - uint64_t{0xFFFFFFFF} * 5));
}

TEST(Word64, SignedDivisionTruncatesAndClamps) {
    std::mt19937 gen(13);
    int checked = 0;
    for (int n = 0; n < 400000; n++) {
        const int64_t num = static_cast<int64_t>(uint64_t{gen()} << 32 | gen()) >> (gen() % 64);
        const int32_t d = static_cast<int32_t>(gen()) >> (gen() % 32);
        if (d == 0) continue;
        const s128 q = s128{num} / d; // truncates towards zero, like the helper
        const word64 w = pair(static_cast<uint64_t>(num));
        if (q > INT32_MAX || q < INT32_MIN) {
            ASSERT_EQ(divs64(w, d), q > 0 ? INT32_MAX : INT32_MIN) << num << " / " << d;
            continue;
        }
        ASSERT_EQ(divs64(w, d), q) << num << " / " << d;
        ASSERT_EQ(mods64(w, d), s128{num} % d) << num << " % " << d;
        checked++;
    }
    EXPECT_GT(checked, 100000);
    // Exactly INT32_MIN still fits; one past it does not.
    EXPECT_EQ(divs64(pair(static_cast<uint64_t>(int64_t{INT32_MIN})), 1), INT32_MIN);
    EXPECT_EQ(divs64(pair(static_cast<uint64_t>(int64_t{INT32_MIN} - 1)), 1), INT32_MIN);
    EXPECT_EQ(divs64(pair(uint64_t{0x80000000}), -1), INT32_MIN);
    EXPECT_EQ(divs64(pair(uint64_t{0x80000000}), 1), INT32_MAX);
    EXPECT_EQ(divs64(pair(uint64_t{1} << 63), -1), INT32_MAX);
    EXPECT_EQ(divs64(pair(7), 0), INT32_MAX);
    EXPECT_EQ(divs64(pair(static_cast<uint64_t>(int64_t{-7})), 0), INT32_MIN);
}

TEST(Word64, FixedPointDivideWithRemainder) {
    struct Case {
        int32_t a, b, q;
    };
    const Case cases[] = {
        {0x18000, 0x8000, 0x30000}, // 1.5 / 0.5 = 3
        {-0x18000, 0x8000, -0x30000},
        {0x10000, 3, 0x55555555},
        {1, 3, 0x5555}, // 1/65536 / 3, truncated
        {-0x10000, -0x40000, 0x4000},
        {0x10000, -3, -0x55555555},
        {0x10000, 1, INT32_MAX}, // 65536.0 does not fit
        {-0x8000, 1, INT32_MIN}, // -32768.0 just fits
    };
    for (const Case &k : cases) {
        int32_t rem = 12345;
        EXPECT_EQ(fixdivrem(k.a, k.b, &rem), k.q) << k.a << " / " << k.b;
        if (k.q != INT32_MAX) {
            EXPECT_EQ(int64_t{k.a} * 65536, int64_t{k.q} * k.b + rem) << k.a << " / " << k.b;
        }
        EXPECT_EQ(fixdivrem(k.a, k.b, nullptr), k.q);
    }
}

// ---------------------------------------------------------------------------------------
// Random numbers

// A second generator from the same description: the state kept as a 160-bit counter
// (s1..s5, s5 lowest) beside s0, and the carry chain as 64-bit running sums.
struct RefRandom {
    uint32_t s0 = 0;
    u128 low = 0; // s2..s5
    uint32_t s1 = 0;

    void seed(uint32_t v) {
        uint32_t w[6];
        w[0] = v + 0xF22D0E56u;
        const uint32_t add[5] = {0x96041893u, 0x3DF3B646u, 0x40DDE76Du, 0x97327AE1u, 0xD1A9FBE7u};
        for (int i = 1; i < 6; i++) w[i] = w[i - 1] + add[i - 1];
        s0 = w[0];
        s1 = w[1];
        low = u128{w[2]} << 96 | u128{w[3]} << 64 | u128{w[4]} << 32 | w[5];
    }
    uint32_t word(int i) const { return static_cast<uint32_t>(low >> (32 * (5 - i))); }
    void setword(int i, uint32_t v) {
        const int at = 32 * (5 - i);
        low = (low & ~(u128{0xFFFFFFFFu} << at)) | u128{v} << at;
    }
    uint32_t next() {
        uint64_t sum = uint64_t{word(5)} + word(4);
        setword(4, static_cast<uint32_t>(sum));
        for (int i = 3; i >= 2; i--) {
            sum = (sum & 0xFFFFFFFFu) + word(i) + (sum >> 32);
            setword(i, static_cast<uint32_t>(sum));
        }
        sum = (sum & 0xFFFFFFFFu) + s1 + (sum >> 32);
        s1 = static_cast<uint32_t>(sum);
        uint32_t a = static_cast<uint32_t>((sum & 0xFFFFFFFFu) + s0 + (sum >> 32));
        if (++low == 0 && ++s1 == 0) a++;
        s0 = a;
        return a;
    }
};

TEST(Random, UnseededStateIsSeedZero) {
    RefRandom ref;
    ref.seed(0);
    for (uint32_t v : firstunseeded) EXPECT_EQ(v, ref.next());
    // The first draw after seeding 0, worked out by hand from the seeded words
    // (F22D0E56 883126E9 C624DD2F 0702C49C 9E353F7D 6FDF3B64).
    randseed(0);
    EXPECT_EQ(randnext(), 0x559A51EDu);
}

TEST(Random, MatchesSecondGeneratorFromSeveralSeeds) {
    for (uint32_t seed : {0u, 1u, 0x0DD2F1AAu, 0xFFFFFFFFu, 0x12345678u, 100u}) {
        RefRandom ref;
        ref.seed(seed);
        randseed(seed);
        for (int n = 0; n < 100000; n++)
            ASSERT_EQ(randnext(), ref.next()) << "seed " << seed << " draw " << n;
    }
}

// A long run from an ordinary seed never wraps s5; this seed makes s5 all ones, so the
// first counter step carries into s4.
TEST(Random, CounterCarriesAcrossWords) {
    // s5 is the seed plus the sum of the six seeding constants.
    const uint32_t offset =
        0xF22D0E56u + 0x96041893u + 0x3DF3B646u + 0x40DDE76Du + 0x97327AE1u + 0xD1A9FBE7u;
    const uint32_t seed = 0xFFFFFFFFu - offset;
    RefRandom ref;
    ref.seed(seed);
    ASSERT_EQ(ref.word(5), 0xFFFFFFFFu);
    randseed(seed);
    for (int n = 0; n < 1000; n++) ASSERT_EQ(randnext(), ref.next()) << n;
}

TEST(Random, JoystickZeroReadsPadZero) { EXPECT_EQ(readjoystickzero(), readjoypad(0)); }
