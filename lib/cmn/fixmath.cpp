#include "fixmath.h"

#include "joystick.h"

#include <bit>
#include <climits>
#include <cmath>
#include <initializer_list>

// ---------------------------------------------------------------------------------------
// Tables, computed by the compiler in integer arithmetic: sums of series in 2.62 fixed
// point, far more precise than the 16-bit entries they round to.

namespace {

using u128 = unsigned __int128;

constexpr int QBITS = 62;
constexpr uint64_t QONE = uint64_t{1} << QBITS;
constexpr uint64_t QPI = 0xC90FDAA22168C235; // pi x 2^62, rounded

constexpr uint64_t qmul(uint64_t a, uint64_t b) {
    return static_cast<uint64_t>((u128{a} * b) >> QBITS);
}

// sin x and cos x for 0 <= x <= pi / 4 (2.62): Taylor series; the terms fall fast enough
// that the partial sums never go negative.
constexpr uint64_t qsin(uint64_t x) {
    const uint64_t x2 = qmul(x, x);
    uint64_t term = x, sum = x;
    for (uint64_t n = 1; term != 0; n++) {
        term = qmul(term, x2) / ((2 * n) * (2 * n + 1));
        sum = (n & 1) ? sum - term : sum + term;
    }
    return sum;
}

constexpr uint64_t qcos(uint64_t x) {
    const uint64_t x2 = qmul(x, x);
    uint64_t term = QONE, sum = QONE;
    for (uint64_t n = 1; term != 0; n++) {
        term = qmul(term, x2) / ((2 * n - 1) * (2 * n));
        sum = (n & 1) ? sum - term : sum + term;
    }
    return sum;
}

// atan(i / 256) for 0 <= i <= 256 (2.62), by Euler's series
// atan t = sum over n of (2^2n (n!)^2 / (2n + 1)!) t^(2n+1) / (1 + t^2)^(n+1), whose terms
// shrink at least by half each step; with t = i / 256 every step is an exact integer ratio.
constexpr uint64_t qatan(uint64_t i) {
    const u128 den = 65536 + i * i;
    u128 term = (u128{256 * i} << QBITS) / den;
    u128 sum = term;
    for (uint64_t n = 1; term != 0; n++) {
        term = term * (2 * n * i * i) / ((2 * n + 1) * den);
        sum += term;
    }
    return static_cast<uint64_t>(sum);
}

// x (2.62 radians) in units of which a half turn holds `half`, rounded to nearest.
constexpr uint64_t qangle(uint64_t x, uint64_t half) {
    const u128 num = u128{x} * half;
    return static_cast<uint64_t>((2 * num + QPI) / (2 * u128{QPI}));
}

constexpr std::array<int32_t, 257> makesintable() {
    std::array<int32_t, 257> t{};
    for (uint64_t i = 0; i <= 256; i++) {
        // The upper half of the quarter comes from the cosine of the smaller complement.
        const uint64_t s = i <= 128 ? qsin(static_cast<uint64_t>(u128{i} * QPI / 512))
                                    : qcos(static_cast<uint64_t>(u128{256 - i} * QPI / 512));
        t[i] = static_cast<int32_t>(s >> (QBITS - 16));
    }
    // Four entries sit one below the rounded-down sine.
    for (int i : {105, 142, 144, 222}) t[i] -= 1;
    return t;
}

constexpr std::array<uint8_t, 257> makeatancoarsetable() {
    std::array<uint8_t, 257> t{};
    for (uint64_t i = 0; i <= 256; i++) t[i] = static_cast<uint8_t>(qangle(qatan(i), 512));
    return t;
}

constexpr std::array<uint32_t, 257> makeatantable() {
    std::array<uint32_t, 257> t{};
    for (uint64_t i = 0; i <= 256; i++) t[i] = static_cast<uint32_t>(qangle(qatan(i), 0x8000));
    return t;
}

constexpr std::array<uint8_t, 256> makesqrttable() {
    std::array<uint8_t, 256> t{};
    uint32_t r = 0;
    for (uint32_t k = 0; k < 256; k++) {
        while ((r + 1) * (r + 1) <= 256 * k) r++;
        t[k] = static_cast<uint8_t>(r);
    }
    return t;
}

} // namespace

constexpr std::array<int32_t, 257> fixsintable = makesintable();
constexpr std::array<uint8_t, 257> fixatancoarsetable = makeatancoarsetable();
constexpr std::array<uint32_t, 257> fixatantable = makeatantable();
constexpr std::array<uint8_t, 256> fixsqrttable = makesqrttable();

static_assert(fixsintable[0] == 0 && fixsintable[256] == 0x10000 && fixsintable[128] == 46340);
static_assert(fixsintable[105] == 39361 && fixsintable[142] == 50145 && fixsintable[144] == 50659 &&
              fixsintable[222] == 64114);
static_assert(fixatancoarsetable[0] == 0 && fixatancoarsetable[256] == 128);
static_assert(fixatantable[0] == 0 && fixatantable[256] == 0x2000);
static_assert(fixsqrttable[1] == 16 && fixsqrttable[2] == 22 && fixsqrttable[255] == 255);

int32_t reciprocaltable[1024];

void initreciprocals() {
    static bool filled = false;
    if (filled) return;
    reciprocaltable[0] = 0;
    for (int32_t k = 1; k < 1024; k++) reciprocaltable[k] = (int32_t{1} << 30) / k + 1;
    filled = true;
}

// ---------------------------------------------------------------------------------------
// Trigonometry

static uint32_t magnitude(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// Sine of an angle in 1024ths of a turn: bit 9 gives the sign, bit 8 mirrors the quarter.
static int32_t tablesine(int32_t a) {
    const uint32_t u = static_cast<uint32_t>(a);
    const int32_t v = fixsintable[(u & 0x100) ? 256 - (u & 255) : (u & 255)];
    return (u & 0x200) ? -v : v;
}

static int32_t tablecosine(int32_t a) {
    return tablesine(static_cast<int32_t>(static_cast<uint32_t>(a) + 256));
}

void fixsincos(int32_t angle, int32_t *sine, int32_t *cosine) {
    const uint32_t u = static_cast<uint32_t>(angle);
    const uint32_t i = u & 255;
    const int32_t low = fixsintable[i], high = fixsintable[256 - i];
    switch ((u >> 8) & 3) {
        case 0: *sine = low, *cosine = high; break;
        case 1: *sine = high, *cosine = -low; break;
        case 2: *sine = -low, *cosine = -high; break;
        default: *sine = -high, *cosine = low; break;
    }
}

// The first-order step from the 1024-step below the angle: the other curve x (f x 2 pi in
// 16.16 / 65536), in 32-bit parts: (c >> 2) x ((f x 0x6487E) >> 9) >> 21.
static int32_t fixstep(int32_t slope, uint32_t f) {
    return ((slope >> 2) * static_cast<int32_t>((f * 0x6487Eu) >> 9)) >> 21;
}

int32_t fixsin(int32_t angle) {
    const int32_t step = angle >> 6;
    return tablesine(step) + fixstep(tablecosine(step), static_cast<uint32_t>(angle) & 63);
}

int32_t fixcos(int32_t angle) {
    const int32_t step = angle >> 6;
    return tablecosine(step) - fixstep(tablesine(step), static_cast<uint32_t>(angle) & 63);
}

// Where (x, y) lies: the ratio of the smaller magnitude to the larger as a 32-bit
// fraction ((small << 32) / large), whether |y| is the larger, and the two signs.
struct octant {
    bool equal, swapped, xneg, yneg;
    uint32_t ratio;
};

static octant findoctant(int32_t y, int32_t x) {
    const uint32_t ax = magnitude(x), ay = magnitude(y);
    octant o{ax == ay, ay > ax, x < 0, y < 0, 0};
    if (!o.equal) o.ratio = o.swapped ? divu64(word64{0, ax}, ay) : divu64(word64{0, ay}, ax);
    return o;
}

// Places v, the angle from +x (or from +y when swapped), in the quadrant of (x, y). half is
// a half turn in the caller's units.
static int32_t octantangle(int32_t v, const octant &o, int32_t half) {
    const int32_t quarter = half / 2;
    if (!o.swapped) {
        if (!o.yneg) return o.xneg ? half - v : v;
        return o.xneg ? v - half : -v;
    }
    if (!o.yneg) return o.xneg ? quarter + v : quarter - v;
    return o.xneg ? -v - quarter : v - quarter;
}

int32_t fixatan2coarse(int32_t y, int32_t x) {
    const octant o = findoctant(y, x);
    // The ratio rounded to 8 bits, 0..256.
    const int32_t t = o.equal ? 128 : fixatancoarsetable[(uint64_t{o.ratio} + 0x800000) >> 24];
    return octantangle(t, o, 512);
}

int32_t fixatan2(int32_t y, int32_t x) {
    const octant o = findoctant(y, x);
    int32_t v = 0x2000;
    if (!o.equal) {
        // The entry at the top 8 bits, moved towards the next by the following 16.
        const uint32_t i = o.ratio >> 24, f = (o.ratio >> 8) & 0xFFFF;
        const uint32_t lo = fixatantable[i], hi = fixatantable[i + 1];
        v = static_cast<int32_t>(lo + (((hi - lo) * f) >> 16));
    }
    return octantangle(v, o, 0x8000);
}

// Divides by the sine or cosine of the coarse direction. The sums are 64-bit, so inputs
// beyond 16 bits (and fixlength's inner length) give the same formula without overflow.
int32_t fixhypot(int32_t x, int32_t y) {
    int32_t d = fixatan2coarse(y, x);
    if (d < 0) d = -d;
    if (d > 256) d = 512 - d;
    const uint64_t len =
        d > 128 ? (uint64_t{magnitude(y)} << 15) / static_cast<uint32_t>(fixsintable[d] >> 1)
                : (uint64_t{magnitude(x)} << 15) / static_cast<uint32_t>(fixsintable[256 - d] >> 1);
    return len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
}

int32_t fixlength(const fixvector &v) { return fixhypot(fixhypot(v.x, v.y), v.z); }

void fixnormalize(const fixvector &v, fixvector *out) {
    uint32_t m = magnitude(v.x);
    if (magnitude(v.y) > m) m = magnitude(v.y);
    if (magnitude(v.z) > m) m = magnitude(v.z);
    if (m == 0) {
        *out = fixvector{0x10000, 0, 0};
        return;
    }
    int s = 0;
    if (m > 0x800000) s += 8, m >>= 8;
    if (m > 0x200000) s += 4, m >>= 4;
    if (m > 0x100000) s += 2, m >>= 2;
    if (m > 0x8000) s += 2;
    // Components may stay above 16 bits after these shifts (up to 0x20000); fixhypot and the
    // 64-bit divisions below carry them without overflow.
    const fixvector w{v.x >> s, v.y >> s, v.z >> s};
    const int64_t len = fixlength(w); // at least 1: the largest component is still nonzero
    out->x = static_cast<int32_t>(int64_t{w.x} * 65536 / len);
    out->y = static_cast<int32_t>(int64_t{w.y} * 65536 / len);
    out->z = static_cast<int32_t>(int64_t{w.z} * 65536 / len);
}

// Small values read the seed table; the rest take the processor's square root, which for a
// 32-bit value lands on the floor or one above it near a perfect square, and is corrected
// to the exact floor. The same answer on every machine: the root is correctly rounded.
uint32_t fixsqrt(uint32_t v) {
    if (v < 256) return fixsqrttable[v] >> 4u;
    uint32_t r = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
    if (uint64_t{r} * r > v)
        r--;
    else if ((uint64_t{r} + 1) * (uint64_t{r} + 1) <= v)
        r++;
    return r;
}

// ---------------------------------------------------------------------------------------
// Random numbers

namespace {

using randwords = std::array<uint32_t, 6>;

constexpr randwords seededwords(uint32_t v) {
    randwords s{};
    s[0] = v + 0xF22D0E56u;
    s[1] = s[0] + 0x96041893u;
    s[2] = s[1] + 0x3DF3B646u;
    s[3] = s[2] + 0x40DDE76Du;
    s[4] = s[3] + 0x97327AE1u;
    s[5] = s[4] + 0xD1A9FBE7u;
    return s;
}

} // namespace

constinit static randwords randstate = seededwords(0);

void randseed(uint32_t seed) { randstate = seededwords(seed); }

void randgetwords(uint32_t *words) {
    for (int i = 0; i < 6; i++) words[i] = randstate[i];
}

void randsetwords(const uint32_t *words) {
    for (int i = 0; i < 6; i++) randstate[i] = words[i];
}

uint32_t randnext() {
    uint32_t *s = randstate.data();
    // a + b + carry in, with the carry out left in carry.
    auto addcarry = [](uint32_t a, uint32_t b, uint32_t &carry) {
        const uint64_t t = uint64_t{a} + b + carry;
        carry = static_cast<uint32_t>(t >> 32);
        return static_cast<uint32_t>(t);
    };
    uint32_t c = 0;
    uint32_t a = addcarry(s[5], s[4], c);
    s[4] = a;
    a = addcarry(a, s[3], c);
    s[3] = a;
    a = addcarry(a, s[2], c);
    s[2] = a;
    a = addcarry(a, s[1], c);
    s[1] = a;
    a = addcarry(a, s[0], c); // the last carry is dropped
    // The 160-bit counter s1..s5 (s5 lowest) steps by one; its carry out reaches a.
    if (++s[5] == 0 && ++s[4] == 0 && ++s[3] == 0 && ++s[2] == 0 && ++s[1] == 0) a++;
    s[0] = a;
    return a;
}

int readjoystickzero() { return readjoypad(0); }

// ---------------------------------------------------------------------------------------
// 64-bit helpers

static uint64_t join(word64 a) { return uint64_t{a.hi} << 32 | a.lo; }
static word64 split(uint64_t v) {
    return word64{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
}

word64 mulu64(uint32_t a, uint32_t b) { return split(uint64_t{a} * b); }
word64 muls64(int32_t a, int32_t b) { return split(static_cast<uint64_t>(int64_t{a} * b)); }

// Thirty-two shift-and-subtract steps with a remainder wider than the divisor: while
// n.hi < d they build the exact quotient; otherwise the remainder never drops below d, every
// step subtracts, and the quotient comes out as 0xFFFFFFFF. Both outcomes are computed
// directly here.
uint32_t divu64(word64 n, uint32_t d) {
    if (n.hi >= d) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(join(n) / d);
}

uint32_t modu64(word64 n, uint32_t d) {
    return static_cast<uint32_t>(join(n) - uint64_t{divu64(n, d)} * d);
}

int32_t divs64(word64 n, int32_t d) {
    const bool nneg = static_cast<int32_t>(n.hi) < 0;
    const uint32_t q = divu64(nneg ? neg64(n) : n, magnitude(d));
    if (nneg != (d < 0)) return q >= 0x80000000u ? INT32_MIN : -static_cast<int32_t>(q);
    return q > 0x7FFFFFFFu ? INT32_MAX : static_cast<int32_t>(q);
}

int32_t mods64(word64 n, int32_t d) {
    const uint64_t product = static_cast<uint64_t>(int64_t{divs64(n, d)} * d);
    return static_cast<int32_t>(static_cast<uint32_t>(join(n) - product));
}

word64 add64(word64 a, word64 b) { return split(join(a) + join(b)); }
word64 neg64(word64 a) { return split(0 - join(a)); }
word64 shl64(word64 a, int n) { return split(join(a) << (n & 63)); }
word64 shr64(word64 a, int n) { return split(join(a) >> (n & 63)); }
word64 sar64(word64 a, int n) {
    return split(static_cast<uint64_t>(static_cast<int64_t>(join(a)) >> (n & 63)));
}

word64 extshl64(int32_t v, int n) { return shl64(split(static_cast<uint64_t>(int64_t{v})), n); }

int32_t fixdivrem(int32_t a, int32_t b, int32_t *rem) {
    const word64 n = extshl64(a, 16);
    if (rem) *rem = mods64(n, b);
    return divs64(n, b);
}
