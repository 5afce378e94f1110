// The movie frame decoder.
#include "maddec.h"

#include "display.h"
#include "drawwindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

// The zig-zag scan of ISO/IEC 11172-2 as raster indices (row = vertical frequency), turned
// into storage indices below.
namespace {
constexpr uint8_t kZigzagRaster[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Swaps row and column, so storage row u holds horizontal frequency u, which is the layout madidct
// expects for its first pass. Scan position 1 is raster 1 (row 0, column 1) and becomes 8;
// position 3 is raster 16 (row 2, column 0) and becomes 2.
constexpr std::array<uint8_t, 64> makescan() {
    std::array<uint8_t, 64> s{};
    for (int k = 0; k < 64; ++k) {
        const int r = kZigzagRaster[k];
        s[k] = uint8_t((r % 8) * 8 + r / 8);
    }
    return s;
}
constexpr std::array<uint8_t, 64> kScan = makescan();
} // namespace

const uint8_t madscan[64] = {
#define S(i) kScan[i]
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12),
    S(13), S(14), S(15), S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25),
    S(26), S(27), S(28), S(29), S(30), S(31), S(32), S(33), S(34), S(35), S(36), S(37), S(38),
    S(39), S(40), S(41), S(42), S(43), S(44), S(45), S(46), S(47), S(48), S(49), S(50), S(51),
    S(52), S(53), S(54), S(55), S(56), S(57), S(58), S(59), S(60), S(61), S(62), S(63)
#undef S
};

// The default intra quantiser matrix in its printed row order.
const uint8_t madweight[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                               19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                               22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                               26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};

// The DCT coefficient codes of ISO/IEC 11172-2 for coefficients after the first, without
// the sign bit: code, length, run, level.
const MadAcCode madaccodes[] = {
    {0b11, 2, 0, 1},
    {0b011, 3, 1, 1},
    {0b0100, 4, 0, 2},
    {0b0101, 4, 2, 1},
    {0b00101, 5, 0, 3},
    {0b00111, 5, 3, 1},
    {0b00110, 5, 4, 1},
    {0b000110, 6, 1, 2},
    {0b000111, 6, 5, 1},
    {0b000101, 6, 6, 1},
    {0b000100, 6, 7, 1},
    {0b0000110, 7, 0, 4},
    {0b0000100, 7, 2, 2},
    {0b0000111, 7, 8, 1},
    {0b0000101, 7, 9, 1},
    {0b00100110, 8, 0, 5},
    {0b00100001, 8, 0, 6},
    {0b00100101, 8, 1, 3},
    {0b00100100, 8, 3, 2},
    {0b00100111, 8, 10, 1},
    {0b00100011, 8, 11, 1},
    {0b00100010, 8, 12, 1},
    {0b00100000, 8, 13, 1},
    {0b0000001010, 10, 0, 7},
    {0b0000001100, 10, 1, 4},
    {0b0000001011, 10, 2, 3},
    {0b0000001111, 10, 4, 2},
    {0b0000001001, 10, 5, 2},
    {0b0000001110, 10, 14, 1},
    {0b0000001101, 10, 15, 1},
    {0b0000001000, 10, 16, 1},
    {0b000000011101, 12, 0, 8},
    {0b000000011000, 12, 0, 9},
    {0b000000010011, 12, 0, 10},
    {0b000000010000, 12, 0, 11},
    {0b000000011011, 12, 1, 5},
    {0b000000010100, 12, 2, 4},
    {0b000000011100, 12, 3, 3},
    {0b000000010010, 12, 4, 3},
    {0b000000011110, 12, 6, 2},
    {0b000000010101, 12, 7, 2},
    {0b000000010001, 12, 8, 2},
    {0b000000011111, 12, 17, 1},
    {0b000000011010, 12, 18, 1},
    {0b000000011001, 12, 19, 1},
    {0b000000010111, 12, 20, 1},
    {0b000000010110, 12, 21, 1},
    {0b0000000011010, 13, 0, 12},
    {0b0000000011001, 13, 0, 13},
    {0b0000000011000, 13, 0, 14},
    {0b0000000010111, 13, 0, 15},
    {0b0000000010110, 13, 1, 6},
    {0b0000000010101, 13, 1, 7},
    {0b0000000010100, 13, 2, 5},
    {0b0000000010011, 13, 3, 4},
    {0b0000000010010, 13, 5, 3},
    {0b0000000010001, 13, 9, 2},
    {0b0000000010000, 13, 10, 2},
    {0b0000000011111, 13, 22, 1},
    {0b0000000011110, 13, 23, 1},
    {0b0000000011101, 13, 24, 1},
    {0b0000000011100, 13, 25, 1},
    {0b0000000011011, 13, 26, 1},
    {0b00000000011111, 14, 0, 16},
    {0b00000000011110, 14, 0, 17},
    {0b00000000011101, 14, 0, 18},
    {0b00000000011100, 14, 0, 19},
    {0b00000000011011, 14, 0, 20},
    {0b00000000011010, 14, 0, 21},
    {0b00000000011001, 14, 0, 22},
    {0b00000000011000, 14, 0, 23},
    {0b00000000010111, 14, 0, 24},
    {0b00000000010110, 14, 0, 25},
    {0b00000000010101, 14, 0, 26},
    {0b00000000010100, 14, 0, 27},
    {0b00000000010011, 14, 0, 28},
    {0b00000000010010, 14, 0, 29},
    {0b00000000010001, 14, 0, 30},
    {0b00000000010000, 14, 0, 31},
    {0b000000000011000, 15, 0, 32},
    {0b000000000010111, 15, 0, 33},
    {0b000000000010110, 15, 0, 34},
    {0b000000000010101, 15, 0, 35},
    {0b000000000010100, 15, 0, 36},
    {0b000000000010011, 15, 0, 37},
    {0b000000000010010, 15, 0, 38},
    {0b000000000010001, 15, 0, 39},
    {0b000000000010000, 15, 0, 40},
    {0b000000000011111, 15, 1, 8},
    {0b000000000011110, 15, 1, 9},
    {0b000000000011101, 15, 1, 10},
    {0b000000000011100, 15, 1, 11},
    {0b000000000011011, 15, 1, 12},
    {0b000000000011010, 15, 1, 13},
    {0b000000000011001, 15, 1, 14},
    {0b0000000000010011, 16, 1, 15},
    {0b0000000000010010, 16, 1, 16},
    {0b0000000000010001, 16, 1, 17},
    {0b0000000000010000, 16, 1, 18},
    {0b0000000000010100, 16, 6, 3},
    {0b0000000000011010, 16, 11, 2},
    {0b0000000000011001, 16, 12, 2},
    {0b0000000000011000, 16, 13, 2},
    {0b0000000000010111, 16, 14, 2},
    {0b0000000000010110, 16, 15, 2},
    {0b0000000000010101, 16, 16, 2},
    {0b0000000000011111, 16, 27, 1},
    {0b0000000000011110, 16, 28, 1},
    {0b0000000000011101, 16, 29, 1},
    {0b0000000000011100, 16, 30, 1},
    {0b0000000000011011, 16, 31, 1},
};
// Taken from the array itself, so the lookup built in tables() and the search in
// MadBitWriter::putac both follow when a row is added or removed.
const int madaccodecount = int(sizeof madaccodes / sizeof madaccodes[0]);

namespace {

// Peek-16 lookup: run, level, code length (without sign); length 0 is no code.
enum : uint8_t { kCodeNone = 0, kCodeRunLevel = 1, kCodeEob = 2, kCodeEscape = 3 };
// The entry for one 16-bit prefix of the stream. The length excludes the sign bit, which readblock
// fetches separately after skipping the code.
struct Lookup {
    uint8_t kind;
    uint8_t length;
    uint8_t run;
    uint8_t level;
};

// Large enough (four bytes for each of 65536 prefixes) that tables() keeps it on the heap, not on
// the stack.
struct Tables {
    Lookup lookup[65536];
    int32_t scale[64]; // round(8192 c(u) c(v))
};

// Builds the tables on the first call and returns the same ones afterwards; the function-local
// static makes that first build happen once even with several threads. The tables are never freed,
// and madstartframe calls this early so that the cost falls before the first block.
const Tables &tables() {
    static const Tables *t = [] {
        // The parentheses zero the whole object, so a prefix that no fill below covers stays
        // kCodeNone with length 0.
        auto *tb = new Tables();
        // Writes the entry at each 16-bit value that begins with the code. The code 011 of length
        // 3 leaves 13 free low bits and therefore owns 0x6000 to 0x7fff. No code is a prefix of
        // another, so fills never overwrite each other and their order does not matter.
        auto fill = [&](uint32_t bits, int length, Lookup e) {
            const int shift = 16 - length;
            for (uint32_t low = 0; low < (1u << shift); ++low)
                tb->lookup[(bits << shift) | low] = e;
        };
        for (int i = 0; i < madaccodecount; ++i) {
            const MadAcCode &c = madaccodes[i];
            fill(c.bits, c.length, {kCodeRunLevel, c.length, c.run, c.level});
        }
        // End of block and escape are not rows of madaccodes because they carry no run and level
        // of their own; readblock handles each by its kind.
        fill(0b10, 2, {kCodeEob, 2, 0, 0});
        fill(0b000001, 6, {kCodeEscape, 6, 0, 0});
        const double pi = std::acos(-1.0);
        // The per-frequency factor of the prescaled transform. c(0) and c(4) are both 1, so
        // scale[0] and scale[4] are 8192. The factor is folded into the quantiser table, which
        // saves a multiplication per coefficient during decoding.
        auto c = [&](int n) {
            return n == 0 ? 1.0 : 1.0 / (std::sqrt(2.0) * std::cos(n * pi / 16));
        };
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v)
                tb->scale[8 * u + v] = int32_t(std::lround(8192.0 * c(u) * c(v)));
        return tb;
    }();
    return *t;
}

// The decoder's one state.
struct Decoder {
    const uint8_t *ptr = nullptr; // next word to load
    const uint8_t *end = nullptr;
    // Unread bits sit at the top of the window, so the next bit of the stream is always bit 31.
    uint32_t window = 0;
    // Number of bits in the window not yet consumed. It stays between 16 and 32 from one read to
    // the next, which is what lets readblock peek 16 bits without a test.
    int valid = 0;
    int predicted = 0;
    // Multipliers for the current frame in storage order, rebuilt by madstartframe from the
    // frame's q.
    int32_t quant[64] = {};
    int32_t coef[64] = {};
    // The current macroblock is gathered here and in chroma, as 7-bit stored samples, before
    // maddecodemacroblock packs it into frame words.
    uint8_t luma[16 * 16] = {};
    uint8_t chroma[2][64] = {};
} g_dec;

// Loads the next 16 bits, low byte first: bytes 34 12 give 0x1234, whose top bit is read first.
// Past the end it supplies zeros, and an odd last byte is dropped. Zero bits match no coefficient
// code, so on a short stream each remaining coded block ends at once and decoding still finishes.
uint32_t nextword() {
    Decoder &d = g_dec;
    if (d.end - d.ptr < 2) {
        d.ptr = d.end;
        return 0;
    }
    const uint32_t w = uint32_t(d.ptr[0]) | uint32_t(d.ptr[1]) << 8;
    d.ptr += 2;
    return w;
}

// Takes n from 1 to 16: zero would shift a 32-bit value by 32, and more than 16 may exceed the
// valid bits.
uint32_t peek(int n) { return g_dec.window >> (32 - n); }

// Consumes n bits, at most 16, and tops the window up. With 32 valid bits, skipping 16 leaves 16
// and loads nothing; skipping one more leaves 15, so the next word is shifted left by 1 to sit
// directly behind them and valid becomes 31.
void skip(int n) {
    Decoder &d = g_dec;
    d.window <<= n;
    d.valid -= n;
    if (d.valid < 16) {
        d.window |= nextword() << (16 - d.valid);
        d.valid += 16;
    }
}

uint32_t bits(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
}

// Reads a small signed number: 0 is zero, 10 plus four bits is 1 to 16, and 11 plus four bits is
// -16 to -1. So 10 0010 is 3 and 11 1111 is -1. Motion vectors and prediction deltas use this
// form, and putsmall writes it.
int readsmall() {
    if (bits(1) == 0) return 0;
    const uint32_t s = bits(1);
    const int n = int(bits(4));
    return s == 0 ? n + 1 : n - 16;
}

// Turns a signed level into the stored 7-bit form, with 64 as the middle: -64 becomes 0, 0 becomes
// 64, and 63 or more becomes 127.
uint8_t store(int value) { return uint8_t(std::clamp(value, -64, 63) + 64); }

// Clamps before rounding, so an extreme transform result cannot leave the int32_t range in the
// conversion.
int32_t fixmul(double a) {
    return int32_t(std::lround(std::clamp(a, -2147483648.0, 2147483647.0)));
}

// One-dimensional inverse DCT of the Arai-Agui-Nakajima kind on prescaled inputs.
void idct1d(const double *in, int instep, double *out, int outstep) {
    // All eight inputs are read before the first output is written, so the output may overlay the
    // input.
    const double i0 = in[0], i1 = in[instep], i2 = in[2 * instep], i3 = in[3 * instep],
                 i4 = in[4 * instep], i5 = in[5 * instep], i6 = in[6 * instep], i7 = in[7 * instep];
    // With only the first input set, the full path would also give i0 in all eight places; leaving
    // early saves work on sparse rows.
    if (i1 == 0 && i2 == 0 && i3 == 0 && i4 == 0 && i5 == 0 && i6 == 0 && i7 == 0) {
        for (int k = 0; k < 8; ++k) out[k * outstep] = i0;
        return;
    }
    // Even part.
    double t10 = i0 + i4, t11 = i0 - i4;
    // The even half needs inputs 0, 2, 4 and 6 and yields t0 to t3; the odd half below yields t4
    // to t7. The last step adds and subtracts them in mirrored pairs.
    double t13 = i2 + i6;
    double t12 = (i2 - i6) * 1.4142135623730951 - t13;
    double t0 = t10 + t13, t3 = t10 - t13, t1 = t11 + t12, t2 = t11 - t12;
    // Odd part.
    double z13 = i5 + i3, z10 = i5 - i3, z11 = i1 + i7, z12 = i1 - i7;
    double t7 = z11 + z13;
    double t11o = (z11 - z13) * 1.4142135623730951;
    double z5 = (z10 + z12) * 1.8477590650225735;     // 2 cos(pi/8) = 0.5411961 + 1.3065630
    double t10o = 0.5411961001461970 * 2 * z12 - z5;  // 1.0823922 z12 - z5
    double t12o = -1.3065629648763766 * 2 * z10 + z5; // -2.6131259 z10 + z5
    // Each of these three values uses the one before it, so t6, t5 and t4 must be computed in this
    // order.
    double t6 = t12o - t7, t5 = t11o - t6, t4 = t10o + t5;
    out[0 * outstep] = t0 + t7;
    out[7 * outstep] = t0 - t7;
    out[1 * outstep] = t1 + t6;
    out[6 * outstep] = t1 - t6;
    out[2 * outstep] = t2 + t5;
    out[5 * outstep] = t2 - t5;
    // The signs here are the reverse of the other pairs: the sum goes to output 4 and the
    // difference to output 3.
    out[4 * outstep] = t3 + t4;
    out[3 * outstep] = t3 - t4;
}

// Reads one coded block's coefficients; answers whether any AC code came.
bool readblock() {
    Decoder &d = g_dec;
    std::memset(d.coef, 0, sizeof d.coef);
    // The first coefficient is a plain signed byte, not a difference from the previous block. With
    // the fixed multiplier 32768 one step is half a sample level: 10 becomes 327680, which is 5
    // after the shift by 16.
    d.coef[0] = int32_t(int8_t(bits(8))) * d.quant[0];
    const Tables &t = tables();
    bool ac = false;
    // The next scan position to fill; position 0 was the byte read above.
    int p = 1;
    for (;;) {
        // One lookup resolves a code of any length up to 16. Every pass either leaves the loop or
        // moves p up by at least one, so the loop ends whatever the data holds.
        const Lookup &e = t.lookup[peek(16)];
        int run = 0, level = 0;
        if (e.kind == kCodeEob) {
            skip(2);
            break;
        }
        if (e.kind == kCodeRunLevel) {
            skip(e.length);
            run = e.run;
            // The sign follows the code as a single bit, 1 meaning negative.
            level = bits(1) ? -int(e.level) : int(e.level);
        } else if (e.kind == kCodeEscape) {
            // After the escape come a 10-bit two's complement level and then a 6-bit run, in that
            // order. 0x1ff is 511, 0x200 is -512 and 0x3ff is -1.
            skip(6);
            const uint32_t l = bits(10);
            level = (l & 0x200) ? int(l) - 1024 : int(l);
            run = int(bits(6));
        } else {
            break; // no such code: the block ends here
        }
        // The run counts zero coefficients to step over. A first code with run 2 moves p from 1 to
        // 3, and madscan[3] puts the level at storage index 2. When p has reached 64, the stream
        // still needs its end-of-block code.
        p += run;
        if (p > 63) break; // malformed: nothing is stored past the block
        // The product needs 64 bits: at q 255 the last multiplier is about 142 million, and a
        // level of -512 takes that far beyond 32 bits.
        const int at = madscan[p];
        // Escaped levels at coarse scales saturate rather than wrap.
        d.coef[at] = int32_t(std::clamp<int64_t>(int64_t(level) * d.quant[at], -(int64_t(1) << 30),
                                                 int64_t(1) << 30));
        ac = true;
        ++p;
    }
    return ac;
}

// Decodes a coded block into 8 x 8 stored samples.
void codedblock(uint8_t *dst, int stride) {
    Decoder &d = g_dec;
    // Without AC codes the block is flat, so the transform is skipped and one value fills all 64
    // samples. The shift rounds down: a byte of -1 gives -32768, which becomes -1 and is stored as
    // 63.
    if (!readblock()) {
        const uint8_t v = store(d.coef[0] >> 16);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) dst[y * stride + x] = v;
        return;
    }
    int32_t out[64];
    madidct(d.coef, out);
    // The shift drops the 16 fraction bits. The result is cut to a signed byte before store clamps
    // it, so 100 is stored as 127 while 130 first becomes -126 and is stored as 0.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dst[y * stride + x] = store(int(int8_t(uint8_t(out[y * 8 + x] >> 16))));
}

// Fetches one stored luma sample from a reference picture. A frame word covers two pixels: left
// luma in the top byte, then right luma, u and v. Motion vectors may be odd, so the half of the
// word is chosen for each pixel.
int lumaat(const uint32_t *ref, int rowwords, int px, int py) {
    const uint32_t w = ref[py * rowwords + (px >> 1)];
    return int((px & 1) ? (w >> 16) & 0xff : w >> 24);
}

} // namespace

// Two passes of idct1d, first over horizontal and then over vertical frequencies, turn
// storage-order coefficients into samples in picture row order. The values stay in double
// throughout and are rounded once at the end, so the first pass adds no integer rounding error.
void madidct(const int32_t in[64], int32_t out[64]) {
    double a[64], b[64], c[64];
    for (int i = 0; i < 64; ++i) a[i] = in[i];
    // Along the storage rows (one horizontal frequency each), written transposed so that
    // b[y * 8 + u] holds picture row y.
    for (int u = 0; u < 8; ++u) idct1d(a + 8 * u, 1, b + u, 8);
    for (int y = 0; y < 8; ++y) idct1d(b + 8 * y, 1, c + 8 * y, 1);
    for (int i = 0; i < 64; ++i) out[i] = fixmul(c[i]);
}

// Builds the multipliers in 16.16 fixed point. The constants reduce to weight times q times
// c(u)c(v) times 512: for k 4 the weight is 26 and the factor 1, so q 2 gives 26624. Entry 0
// ignores q, which keeps flat areas at the same precision in every frame.
void madquanttable(int q, int32_t table[64]) {
    const Tables &t = tables();
    table[0] = 32768;
    for (int k = 1; k < 64; ++k)
        table[k] = int32_t(std::lround(double(madweight[k]) * q * 4096.0 * t.scale[k] / 65536.0));
}

// Checks the tag, the kind letter, the stated length against the bytes at hand, and that both
// dimensions are positive multiples of 16. The fields are filled before the last checks, so head
// is to be used only when the answer is true.
bool madreadhead(const uint8_t *chunk, size_t len, MadFrameHead &head) {
    if (!chunk || len < MAD_HEADSIZE || std::memcmp(chunk, "MAD", 3) != 0) return false;
    const char kind = char(chunk[3]);
    if (kind != 'k' && kind != 'm' && kind != 'e') return false;
    // Assembles the number from single bytes, so the chunk needs no alignment and the host's byte
    // order does not matter.
    auto le32 = [&](int at) {
        return uint32_t(chunk[at]) | uint32_t(chunk[at + 1]) << 8 | uint32_t(chunk[at + 2]) << 16 |
               uint32_t(chunk[at + 3]) << 24;
    };
    head.kind = kind;
    head.length = le32(4);
    head.duration = le32(12);
    head.width = chunk[16] | chunk[17] << 8;
    head.height = chunk[18] | chunk[19] << 8;
    head.q = chunk[21];
    return head.length >= MAD_HEADSIZE && head.length <= len && head.width > 0 && head.height > 0 &&
           head.width % 16 == 0 && head.height % 16 == 0;
}

// Must run before the first maddecodemacroblock of a frame. It sets the range before loading, then
// fills the window with two words, the first in the upper half. Zeros supplied for an empty or
// null stream count as valid bits too.
void madstartframe(const uint8_t *bitstream, size_t len, int predicted, int q) {
    tables();
    Decoder &d = g_dec;
    d.ptr = bitstream;
    d.end = bitstream + (bitstream ? len : 0);
    d.predicted = predicted;
    d.window = nextword() << 16;
    d.window |= nextword();
    d.valid = 32;
    madquanttable(q, d.quant);
}

// Decodes one 16 x 16 macroblock at pixel position x, y. The bits are consumed in a fixed order:
// mode, vector, four luma blocks, u, v. Each block is either copied from the moved reference with
// an added delta or decoded from coefficients, so calls must follow the order of the stream.
void maddecodemacroblock(const uint32_t *ref, uint32_t *out, int x, int y, int width, int height) {
    Decoder &d = g_dec;
    const int rowwords = width / 2;
    int predmask = 0;
    int dx = 0, dy = 0;
    // A key frame carries no mode bits, so nothing may be read here for it.
    if (d.predicted && ref) {
        bool moved = true;
        // Mode 1 predicts all six blocks, 01 is followed by a six-bit mask naming the predicted
        // ones, and 00 codes them all. Mask bits 0 to 3 are the luma blocks, bit 4 is u and bit 5
        // is v.
        if (bits(1)) {
            predmask = 63;
        } else if (bits(1)) {
            predmask = int(bits(6));
        } else {
            moved = false; // intra
        }
        if (moved) {
            dx = readsmall();
            dy = readsmall();
        }
    }
    // Keep the moved macroblock inside the reference picture.
    dx = std::clamp(x + dx, 0, width - 16) - x;
    // The vector is shortened, not rejected. In a picture 240 high, a macroblock at y 224 with dy
    // 5 is clamped from 229 to 224, so dy becomes 0.
    dy = std::clamp(y + dy, 0, height - 16) - y;
    for (int b = 0; b < 4; ++b) {
        // Blocks run left to right and then down: block 3 starts at 8 rows of 16 plus 8, offset
        // 136.
        uint8_t *dst = d.luma + (b >> 1) * 8 * 16 + (b & 1) * 8;
        if (predmask & (1 << b)) {
            const int delta = readsmall();
            const int px = x + dx + (b & 1) * 8, py = y + dy + (b >> 1) * 8;
            // Prediction works on signed levels: a reference sample of 120 is 56, a delta of 10
            // makes 66, and store clamps that to 127.
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    dst[r * 16 + c] = store(lumaat(ref, rowwords, px + c, py + r) - 64 + delta);
        } else {
            codedblock(dst, 16);
        }
    }
    for (int b = 0; b < 2; ++b) {
        uint8_t *dst = d.chroma[b];
        if (predmask & (16 << b)) {
            const int delta = readsmall();
            const int shift = b == 0 ? 8 : 0;
            // Chroma has half the resolution both ways, so it is read from every second reference
            // row and dx is halved to whole words. The shift rounds down: dx -3 moves two words to
            // the left.
            const uint32_t *base = ref + (y + dy) * rowwords + (x >> 1) + (dx >> 1);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    dst[r * 8 + c] =
                        store(int((base[2 * r * rowwords + c] >> shift) & 0xff) - 64 + delta);
        } else {
            codedblock(dst, 8);
        }
    }
    uint32_t *o = out + y * rowwords + (x >> 1);
    for (int r = 0; r < 16; ++r) {
        const uint8_t *l = d.luma + r * 16;
        // Each chroma row serves two picture rows, so every frame word carries its own u and v
        // even though they repeat vertically.
        const uint8_t *u = d.chroma[0] + (r >> 1) * 8;
        const uint8_t *v = d.chroma[1] + (r >> 1) * 8;
        for (int c = 0; c < 8; ++c)
            o[r * rowwords + c] = uint32_t(v[c]) | uint32_t(u[c]) << 8 |
                                  uint32_t(l[2 * c + 1]) << 16 | uint32_t(l[2 * c]) << 24;
    }
}

// Returns 0 on success, -1 for a bad head, -2 when the size differs from the caller's and -3 when
// a predicted frame has no reference. Damaged coefficient data is not reported. The frame must be
// decoded whole and in raster order, since nothing in the stream marks where a macroblock starts.
int maddecodeframe(const uint8_t *chunk, size_t len, const uint32_t *ref, uint32_t *out, int width,
                   int height) {
    MadFrameHead head;
    if (!madreadhead(chunk, len, head)) return -1;
    if (head.width != width || head.height != height) return -2;
    const int predicted = head.kind != 'k';
    if (predicted && !ref) return -3;
    madstartframe(chunk + MAD_HEADSIZE, head.length - MAD_HEADSIZE, predicted, head.q);
    for (int y = 0; y < height; y += 16)
        for (int x = 0; x < width; x += 16) maddecodemacroblock(ref, out, x, y, width, height);
    return 0;
}

// Writes left luma, u, right luma, v for each word, four bytes per pixel pair, so dst needs twice
// the width in bytes.
void yuvtoyuy2row(const uint32_t *row, uint8_t *dst, int width) {
    for (int i = 0; i < width / 2; ++i) {
        const uint32_t w = row[i];
        dst[4 * i + 0] = madtoyuy2(int(w >> 24));
        dst[4 * i + 1] = madtoyuy2(int((w >> 8) & 0xff));
        dst[4 * i + 2] = madtoyuy2(int((w >> 16) & 0xff));
        dst[4 * i + 3] = madtoyuy2(int(w & 0xff));
    }
}

// Appends the low n bits, highest first, and stores each full 16 bits low byte first, the order
// nextword reads. When the buffer is full, used keeps growing and overflow is set, so the caller
// learns the size that was needed.
void MadBitWriter::put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
        acc = acc << 1 | ((value >> i) & 1);
        if (++count == 16) {
            if (used + 2 <= cap) {
                buf[used] = uint8_t(acc);
                buf[used + 1] = uint8_t(acc >> 8);
            } else {
                overflow = true;
            }
            used += 2;
            acc = 0;
            count = 0;
        }
    }
}

// The counterpart of readsmall, for values from -16 to 16. Zero takes one bit and the others six:
// 3 is written as 10 0010.
void MadBitWriter::putsmall(int value) {
    if (value == 0) {
        put(0, 1);
    } else if (value > 0) {
        put(0b10, 2);
        put(uint32_t(value - 1), 4);
    } else {
        put(0b11, 2);
        put(uint32_t(value + 16), 4);
    }
}

// Writes one run and level the way readblock expects them. A pair in the table gets its code and a
// sign bit, so run 0 with level -3 becomes 00101 1; other pairs take the 22-bit escape, which
// holds levels from -512 to 511 and runs up to 63.
void MadBitWriter::putac(int run, int level) {
    const int mag = level < 0 ? -level : level;
    for (int i = 0; i < madaccodecount; ++i) {
        const MadAcCode &c = madaccodes[i];
        if (c.run == run && c.level == mag) {
            put(c.bits, c.length);
            put(level < 0 ? 1 : 0, 1);
            return;
        }
    }
    put(0b000001, 6);
    put(uint32_t(level) & 0x3ff, 10);
    put(uint32_t(run) & 0x3f, 6);
}

// Pads the last word with zeros, because the reader loads whole words. If overflow is set, the
// returned count is larger than what was stored.
size_t MadBitWriter::finish() {
    if (count) put(0, 16 - count);
    return used;
}

namespace {

// Per-depth colour tables: the chroma terms, and the 8-bit channel packed rounded (left
// pixel of a pair) or truncated (right pixel).
struct RgbTables {
    // Zero means not built yet; otherwise the depth for which the packed channels were made.
    int depth = 0;
    int rv[128], gu[128], gv[128], bu[128];
    uint16_t red[2][256], green[2][256], blue[2][256];
};

RgbTables g_rgb;

// Samples have 7 bits and channels 8, hence the doubling; 63.5 is the centre of 0 to 127. For
// 1.402 and s 127 the product 89.03 rounds to 89 and gives 178.
int chroma(double f, int s) { return 2 * int(std::lround(f * (s - 63.5))); }

void buildrgb(int depth) {
    RgbTables &t = g_rgb;
    if (t.depth == depth) return;
    for (int s = 0; s < 128; ++s) {
        t.rv[s] = chroma(1.402, s);
        t.gu[s] = chroma(-0.3441, s);
        t.gv[s] = chroma(-0.7141, s);
        t.bu[s] = chroma(1.772, s);
    }
    // Depth 16 packs as 5-6-5, and the other depth drawyuvframe accepts, 15, as 5-5-5.
    const int gbits = depth == 16 ? 6 : 5;
    const int gshift = 5, rshift = depth == 16 ? 11 : 10;
    for (int c = 0; c < 256; ++c) {
        // A channel of 100 gives 13 rounded and 12 truncated. The minimum is needed because 252
        // and above would round to 32, which does not fit five bits.
        const int r5 = std::min((c + 4) >> 3, 31), t5 = c >> 3;
        const int g = gbits == 6 ? std::min((c + 2) >> 2, 63) : r5;
        const int gt = gbits == 6 ? c >> 2 : t5;
        t.red[0][c] = uint16_t(r5 << rshift);
        t.red[1][c] = uint16_t(t5 << rshift);
        t.green[0][c] = uint16_t(g << gshift);
        t.green[1][c] = uint16_t(gt << gshift);
        t.blue[0][c] = uint16_t(r5);
        t.blue[1][c] = uint16_t(t5);
    }
    t.depth = depth;
}

// Requires buildrgb to have run. Luma 0 to 127 maps to 1 to 255 before the chroma terms are added,
// and the clamp keeps the sums inside the 256-entry tables.
uint16_t pack(int y, int u, int v, int truncated) {
    const RgbTables &t = g_rgb;
    const int base = 2 * y + 1;
    const int r = std::clamp(base + t.rv[v], 0, 255);
    const int g = std::clamp(base + t.gu[u] + t.gv[v], 0, 255);
    const int b = std::clamp(base + t.bu[u], 0, 255);
    return uint16_t(t.red[truncated][r] | t.green[truncated][g] | t.blue[truncated][b]);
}

// Halves each byte separately and adds back the low bit when both are odd: 5 and 3 give 2 + 1 + 1
// = 4. Thus two frame words, with both lumas, u and v, are averaged at once.
uint32_t average(uint32_t a, uint32_t b) {
    // Per byte, without carries between the 7-bit samples.
    return ((a & 0xfefefefeu) >> 1) + ((b & 0xfefefefeu) >> 1) + (a & b & 0x01010101u);
}

int sy(uint32_t w, int right) { return int(right ? (w >> 16) & 0xff : w >> 24); }
int su(uint32_t w) { return int((w >> 8) & 0xff); }
int sv(uint32_t w) { return int(w & 0xff); }

// One output row from one row of frame words. Output pixels go to columns x .. ; a column
// pair is written only when both lie inside [minx, maxx).
void drawrow(uint8_t *row, const int32_t *coltable, int x, int minx, int maxx, const uint32_t *src,
             int words, int scaling) {
    auto put = [&](int col, uint16_t value) { std::memcpy(row + coltable[col], &value, 2); };
    // A pair cut by a clip edge is dropped whole, so an odd clip edge can leave one column
    // undrawn.
    auto pairin = [&](int col) { return col >= minx && col + 1 < maxx; };
    for (int i = 0; i < words; ++i) {
        const uint32_t w = src[i];
        if (scaling == 0) {
            const int col = x + 2 * i;
            if (!pairin(col)) continue;
            put(col, pack(sy(w, 0), su(w), sv(w), 0));
            put(col + 1, pack(sy(w, 1), su(w), sv(w), 1));
            continue;
        }
        // Scaled output gives every source pixel a column pair, so one word covers four columns.
        for (int half = 0; half < 2; ++half) {
            const int col = x + 4 * i + 2 * half;
            if (!pairin(col)) continue;
            const int yy = sy(w, half);
            int ynext = yy;
            // Mode 3 blends the right pixel of the pair with the next source luma: 10 followed by
            // 13 gives 12. The last pixel of a row has no neighbour and repeats itself. Chroma is
            // not blended.
            if (scaling == 3) {
                // Between this pixel and the next source pixel.
                if (half == 0)
                    ynext = (yy + sy(w, 1) + 1) >> 1;
                else if (i + 1 < words)
                    ynext = (yy + sy(src[i + 1], 0) + 1) >> 1;
            }
            put(col, pack(yy, su(w), sv(w), 0));
            put(col + 1, pack(ynext, su(w), sv(w), 1));
        }
    }
}

} // namespace

void madrgb(int y, int u, int v, int rgb[3]) {
    // Any depth will do here, since the chroma terms used below do not depend on it; 16 is built
    // only when nothing has been drawn yet.
    if (g_rgb.depth == 0) buildrgb(16);
    const RgbTables &t = g_rgb;
    const int base = 2 * y + 1;
    rgb[0] = std::clamp(base + t.rv[v], 0, 255);
    rgb[1] = std::clamp(base + t.gu[u] + t.gv[v], 0, 255);
    rgb[2] = std::clamp(base + t.bu[u], 0, 255);
}

// Draws a decoded frame into the current window. Scaling 0 is actual size; 1 to 3 double both
// directions, where 1 leaves the rows between source rows untouched, 2 fills them with averages
// and 3 also blends horizontally. Returns -1 for a bad scaling, -2 for an unsupported depth and
// otherwise 0, even if nothing could be drawn.
int drawyuvframe(int x, int y, const uint32_t *frame, int width, int height, int scaling) {
    if (scaling < 0 || scaling > 3) return -1;
    const WINDOW &win = currentwindow;
    if (win.bpp != 15 && win.bpp != 16) return -2;
    if (!frame || width <= 0 || height <= 0 || !win.bitmap || !win.rowtable || !win.coltable)
        return 0;
    buildrgb(win.bpp);
    // Pairs land on whole words: x even, or odd when rows sit one pixel off a word.
    const bool offword =
        ((reinterpret_cast<uintptr_t>(win.bitmap) + uintptr_t(win.rowtable[0])) & 2) != 0;
    // The position can shift by one pixel: x 5 becomes 4 in an aligned window, and x 4 becomes 5
    // when rows start two bytes off a word.
    x = offword ? (x | 1) : (x & ~1);
    const int words = width / 2;
    const int rowstep = scaling == 0 ? 1 : 2;
    // Whole source rows only.
    int clipped = 0;
    for (int r = 0; r < height; ++r) {
        const int out = y + r * rowstep;
        if (out >= win.miny && out < win.maxy)
            clipped += std::max(0, std::min(win.maxx, x + width * rowstep) - std::max(win.minx, x));
    }
    for (int r = 0; r < height; ++r) {
        const int out = y + r * rowstep;
        if (out < win.miny || out >= win.maxy) continue;
        drawrow(win.bitmap + win.rowtable[out], win.coltable, x, win.minx, win.maxx,
                frame + size_t(r) * size_t(words), words, scaling);
    }
    if (scaling < 2) return 0;
    // The count is in pixels and is doubled to bytes, so this applies above 76800 visible pixels.
    // If revalidatesurface fails, the source rows stay drawn and the rows between them are left
    // out.
    if (clipped * 2 > 153600 && win.video && !revalidatesurface()) return 0;
    std::vector<uint32_t> mix(static_cast<size_t>(words));
    for (int r = 0; r < height; ++r) {
        const int out = y + r * 2 + 1;
        if (out < currentwindow.miny || out >= currentwindow.maxy) continue;
        const uint32_t *a = frame + size_t(r) * size_t(words);
        // The last source row has none below it and is averaged with itself, which leaves it
        // unchanged.
        const uint32_t *b = r + 1 < height ? a + words : a;
        for (int i = 0; i < words; ++i) mix[size_t(i)] = average(a[i], b[i]);
        drawrow(currentwindow.bitmap + currentwindow.rowtable[out], currentwindow.coltable, x,
                currentwindow.minx, currentwindow.maxx, mix.data(), words, scaling);
    }
    return 0;
}
