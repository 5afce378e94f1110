// The library's integer maths: table sine and cosine, arc tangents, exact square root,
// vector length and normalisation, the random-number generator, the reciprocal table and
// the 64-bit helpers. Values are 16.16 fixed point (0x10000 = 1.0) unless a comment says
// otherwise. Angles are integers growing from +x towards +y: 1024 units a turn for
// fixsincos and fixatan2coarse, 65536 units a turn for fixsin, fixcos and fixatan2.
// Nothing here uses floating point, so every result is the same on every machine.
#pragma once

#include <array>
#include <cstdint>

// Quarter-wave sine: entry i is sin(i x 90 degrees / 256) x 65536 rounded down (entry 0 is
// 0, entry 256 is 0x10000), with entries 105, 142, 144 and 222 one lower still.
extern const std::array<int32_t, 257> fixsintable;
// atan(i / 256) in 1024ths of a turn, rounded to nearest (entry 256 is 128).
extern const std::array<uint8_t, 257> fixatancoarsetable;
// atan(i / 256) in 65536ths of a turn, rounded to nearest (entry 256 is 0x2000).
extern const std::array<uint32_t, 257> fixatantable;
// Square-root seeds: entry k is floor(16 x sqrt(k)).
extern const std::array<uint8_t, 256> fixsqrttable;

// Entry 0 is 0, entry k is floor(2^30 / k) + 1; zero until initreciprocals runs.
extern int32_t reciprocaltable[1024];
// Fills reciprocaltable the first time it is called; later calls do nothing.
void initreciprocals();

// The 16.16 product a x b rounded to nearest (the bit below the cut is added), one rule for
// the whole program.
constexpr int32_t fixmul(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

struct fixvector {
    int32_t x, y, z;
};

// Sine and cosine of an angle in 1024ths of a turn, read straight from the table.
void fixsincos(int32_t angle, int32_t *sine, int32_t *cosine);
// Sine and cosine of an angle in 65536ths of a turn, interpolated between the 1024 steps
// (exact on them).
int32_t fixsin(int32_t angle);
int32_t fixcos(int32_t angle);
// Direction of (x, y) in 1024ths of a turn, -512..512; (0, 0) gives 128.
int32_t fixatan2coarse(int32_t y, int32_t x);
// Direction of (x, y) in 65536ths of a turn, -0x8000..0x8000; (0, 0) gives 0x2000.
int32_t fixatan2(int32_t y, int32_t x);
// Length of (x, y) through the coarse direction: within about half a percent, 0 for the
// zero vector. Lengths above 0x7FFFFFFF come back as 0x7FFFFFFF.
int32_t fixhypot(int32_t x, int32_t y);
// fixhypot(fixhypot(x, y), z).
int32_t fixlength(const fixvector &v);
// The vector scaled to length 0x10000; the zero vector gives (0x10000, 0, 0).
void fixnormalize(const fixvector &v, fixvector *out);
// floor(sqrt(v)), exact for every input.
uint32_t fixsqrt(uint32_t v);

// The library's generator: an add-with-carry chain over six words and a 160-bit counter.
// Not locked: main thread only. Before any seeding the state is that of randseed(0).
uint32_t randnext();
void randseed(uint32_t seed);
// Sets the six state words as they are (the game's seed words).
void randsetwords(const uint32_t *words);
// The six state words as they stand, for a game put away to go on later.
void randgetwords(uint32_t *words);

// Joystick 0 as a digital pad.
int readjoystickzero();

// A 64-bit value as two 32-bit words, low then high.
struct word64 {
    uint32_t lo, hi;
};

word64 mulu64(uint32_t a, uint32_t b);
word64 muls64(int32_t a, int32_t b);
// Quotient of n by d. When the quotient does not fit in 32 bits (n.hi >= d, which includes
// d == 0) the answer is 0xFFFFFFFF.
uint32_t divu64(word64 n, uint32_t d);
// n - divu64(n, d) x d, low 32 bits (the exact remainder whenever n.hi < d).
uint32_t modu64(word64 n, uint32_t d);
// Signed quotient, truncated towards zero: magnitudes divided, negated when exactly one
// operand is negative. A quotient outside the 32-bit range (d == 0 included) is clamped to
// INT32_MAX or INT32_MIN by its sign.
int32_t divs64(word64 n, int32_t d);
// n - divs64(n, d) x d, low 32 bits (the remainder, with the sign of n, in range).
int32_t mods64(word64 n, int32_t d);
word64 add64(word64 a, word64 b);
word64 neg64(word64 a);
// Shifts by 0..63; the count is taken modulo 64.
word64 shl64(word64 a, int n);
word64 shr64(word64 a, int n);
word64 sar64(word64 a, int n);
// v sign-extended to 64 bits, then shifted left by n (0..63, taken modulo 64).
word64 extshl64(int32_t v, int n);
// 16.16 quotient a / b (as divs64 of a << 16 by b); the remainder goes through rem when it is
// not null.
int32_t fixdivrem(int32_t a, int32_t b, int32_t *rem);
