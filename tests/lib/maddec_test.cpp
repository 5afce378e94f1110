// The movie frame decoder: coefficient codes, the inverse DCT against a direct one, coded
// and predicted macroblocks, and malformed streams.
#include "maddec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A frame holds two pixels per 32-bit word, so a row is width / 2 words. The left pixel's Y is the
// top byte and the right one's is the byte below it. In a frame 16 wide, pixel (5, 1) is in word 1
// * 8 + 2 = 10, and as 5 is odd its Y is bits 16 to 23.
int lumaof(const std::vector<uint32_t> &f, int width, int x, int y) {
    const uint32_t w = f[size_t(y * (width / 2) + x / 2)];
    return int((x & 1) ? (w >> 16) & 0xff : w >> 24);
}
// U is byte 1 of the word and V byte 0. Both pixels of a word share them, so an even x and the x
// after it give the same result.
int uof(const std::vector<uint32_t> &f, int width, int x, int y) {
    return int((f[size_t(y * (width / 2) + x / 2)] >> 8) & 0xff);
}
int vof(const std::vector<uint32_t> &f, int width, int x, int y) {
    return int(f[size_t(y * (width / 2) + x / 2)] & 0xff);
}

// A frame chunk around a written bitstream.
std::vector<uint8_t> chunk(const char *tag, int width, int height, int q,
                           const std::vector<uint8_t> &bits) {
    // The vector starts zeroed, so head bytes not set below stay 0. The length at offset 4 counts
    // the head as well as the bitstream, and madreadhead refuses a chunk whose length runs past
    // its data. All the numbers are little-endian.
    std::vector<uint8_t> c(MAD_HEADSIZE + bits.size());
    std::memcpy(c.data(), tag, 4);
    const uint32_t len = uint32_t(c.size());
    for (int i = 0; i < 4; ++i) c[size_t(4 + i)] = uint8_t(len >> (8 * i));
    // The duration is 66 in the upper 16 bits; FrameHeadsAreChecked expects it back unchanged.
    const uint32_t duration = 66u << 16;
    for (int i = 0; i < 4; ++i) c[size_t(12 + i)] = uint8_t(duration >> (8 * i));
    c[16] = uint8_t(width);
    c[17] = uint8_t(width >> 8);
    c[18] = uint8_t(height);
    c[19] = uint8_t(height >> 8);
    c[21] = uint8_t(q);
    std::copy(bits.begin(), bits.end(), c.begin() + MAD_HEADSIZE);
    return c;
}

// Collects bits in a fixed 64 KB buffer. The buffer must be declared before the bit writer, since
// members are initialised in order and the bit writer takes the buffer's address. For the same
// reason a copied Writer would still write into the buffer of the first one.
struct Writer {
    std::vector<uint8_t> buf = std::vector<uint8_t>(65536);
    MadBitWriter w{buf.data(), buf.size()};
    std::vector<uint8_t> done() {
        // The bit writer must be finished before the bytes are copied out, as finish gives the
        // number of bytes to keep. The overflow check makes a test fail when its stream did not
        // fit, rather than decode a cut one.
        const size_t n = w.finish();
        EXPECT_FALSE(w.overflow);
        return {buf.begin(), buf.begin() + long(n)};
    }
};

// Stored sample for a 16.16 value, as the decoder stores it.
int stored(int32_t v) { return std::clamp(int(int8_t(uint8_t(v >> 16))), -64, 63) + 64; }

TEST(MadTables, ScanIsAPermutationStartingHorizontally) {
    std::vector<bool> seen(64);
    // 64 entries without a repeat, each an index below 64, cover every position once. A repeated
    // entry would let two coefficients land in one place and leave another unreachable.
    for (int k = 0; k < 64; ++k) {
        ASSERT_FALSE(seen[madscan[k]]) << k;
        seen[madscan[k]] = true;
    }
    // Storage index 8u + v: position 1 is horizontal frequency 1, position 2 vertical 1,
    // position 3 is (u, v) = (0, 2), the last is (7, 7).
    EXPECT_EQ(madscan[0], 0);
    EXPECT_EQ(madscan[1], 8);
    EXPECT_EQ(madscan[2], 1);
    EXPECT_EQ(madscan[3], 2);
    EXPECT_EQ(madscan[4], 9);
    EXPECT_EQ(madscan[5], 16);
    EXPECT_EQ(madscan[63], 63);
}

TEST(MadTables, CodesMatchThePrintedTableAndArePrefixFree) {
    // A dozen codes as printed (without the sign bit).
    const struct {
        const char *code;
        int run, level;
    } printed[] = {{"11", 0, 1},
                   {"011", 1, 1},
                   {"0100", 0, 2},
                   {"00101", 0, 3},
                   {"000110", 1, 2},
                   {"0000100", 2, 2},
                   {"00100001", 0, 6},
                   {"0000001111", 4, 2},
                   {"000000010011", 0, 10},
                   {"0000000010001", 9, 2},
                   {"00000000010000", 0, 31},
                   {"000000000011001", 1, 14},
                   {"0000000000011011", 31, 1},
                   {"0000000000010100", 6, 3}};
    for (const auto &p : printed) {
        const int len = int(std::strlen(p.code));
        const uint32_t bits = uint32_t(std::stoul(p.code, nullptr, 2));
        // The flag matters: without it a run and level pair absent from the table would skip both
        // comparisons and pass.
        bool found = false;
        for (int i = 0; i < madaccodecount; ++i) {
            const MadAcCode &c = madaccodes[i];
            if (c.run == p.run && c.level == p.level) {
                EXPECT_EQ(c.bits, bits) << p.code;
                EXPECT_EQ(c.length, len) << p.code;
                found = true;
            }
        }
        EXPECT_TRUE(found) << p.code;
    }
    // With end of block and the escape, no code is a prefix of another.
    std::vector<std::pair<uint32_t, int>> all = {{0b10, 2}, {0b000001, 6}};
    for (int i = 0; i < madaccodecount; ++i)
        all.push_back({madaccodes[i].bits, madaccodes[i].length});
    EXPECT_EQ(madaccodecount, 111);
    for (size_t a = 0; a < all.size(); ++a)
        for (size_t b = 0; b < all.size(); ++b) {
            // Only a code at least as long as the other can have it as a prefix. Dropping the
            // extra low bits leaves its leading ones: 0100 against 10 gives 4 >> 2 = 1, which is
            // not 2. Codes of equal length are shifted by nothing, so duplicates are caught too.
            if (a == b || all[a].second > all[b].second) continue;
            EXPECT_NE(all[b].first >> (all[b].second - all[a].second), all[a].first)
                << "code " << a << " is a prefix of " << b;
        }
}

TEST(MadTables, QuantTableHalvesTheDcAndScalesTheWeights) {
    int32_t t[64];
    madquanttable(4, t);
    // 32768 is 0.5 in 16.16, the halving of the DC. The decode tests see the same half at Q 2 and
    // at Q 4, so the DC does not depend on Q.
    EXPECT_EQ(t[0], 32768);
    // Entry 8u + v: weight row u, column v, scaled by 8192 c(u) c(v) / 16 per unit of Q.
    const double pi = std::acos(-1.0);
    auto c = [&](int n) { return n == 0 ? 1.0 : 1.0 / (std::sqrt(2.0) * std::cos(n * pi / 16)); };
    // The entries cover a pure column frequency, a pure row frequency, two on the diagonal and the
    // last one. For k = 8, c(1) is about 0.72096, so s is 5906, and weight 16 at Q 4 gives 16 * 4
    // * 5906 / 16 = 23624.
    for (int k : {1, 8, 9, 27, 63}) {
        const double s = std::round(8192 * c(k / 8) * c(k % 8));
        EXPECT_EQ(t[k], std::lround(madweight[k] * 4 * 4096 * s / 65536)) << k;
    }
    EXPECT_EQ(madweight[1], 16);
    EXPECT_EQ(madweight[8], 16);
    EXPECT_EQ(madweight[63], 83);
}

TEST(MadIdct, AgreesWithADirectTransform) {
    const double pi = std::acos(-1.0);
    // The cosine basis is divided by its own value at n = 0, so g(f, 0) is 1 for every frequency.
    // The scale factors missing here are the ones the quantiser table already carries, which is
    // why madidct takes dequantised coefficients directly.
    auto g = [&](int f, int n) {
        return f == 0 ? 1.0 : std::cos((2 * n + 1) * f * pi / 16) / std::cos(f * pi / 16);
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> val(-40 << 16, 40 << 16);
    for (int round = 0; round < 50; ++round) {
        int32_t in[64] = {};
        // Every fifth round makes 64 draws, the others one to nine, so both dense and sparse
        // blocks are tried. Positions may repeat, in which case the later value replaces the
        // earlier one. Dividing by 1 + i makes the later values smaller.
        const int count = round % 5 == 0 ? 64 : 1 + round % 9;
        for (int i = 0; i < count; ++i)
            in[std::uniform_int_distribution<int>(0, 63)(rng)] = val(rng) / (1 + i);
        int32_t out[64];
        madidct(in, out);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                double want = 0;
                for (int u = 0; u < 8; ++u)
                    for (int v = 0; v < 8; ++v) want += in[8 * u + v] * g(u, x) * g(v, y);
                // In 16.16 a tolerance of 65536 is one whole sample step, while the 2.0 of the
                // next check is two units of the lowest bit. The second is the real bound on
                // rounding error.
                ASSERT_NEAR(out[y * 8 + x], want, 65536.0)
                    << "round " << round << " at " << x << "," << y;
                ASSERT_NEAR(out[y * 8 + x], want, 2.0) << "round " << round;
            }
    }
}

// A 16 x 16 key frame of six DC-only blocks.
std::vector<uint32_t> decodekey(const std::vector<uint8_t> &bits, int q = 4) {
    const auto c = chunk("MADk", 16, 16, q, bits);
    // The fill value makes any word the decoder leaves unwritten stand out, as its bytes are above
    // the 127 a sample can reach. A key frame needs no reference, so null is passed. The check on
    // the result is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<uint32_t> out(16 * 8, 0xdeadbeef);
    EXPECT_EQ(maddecodeframe(c.data(), c.size(), nullptr, out.data(), 16, 16), 0);
    return out;
}

TEST(MadDecode, DcOnlyBlocksAreFlatAtHalfTheDc) {
    const struct {
        // Halves round down, not towards zero: DC 1 gives 0.5, stored as 64, while DC -1 gives
        // -0.5, which becomes -1 and is stored as 63. The extremes 127 and -128 reach the ends of
        // the sample range, 127 and 0.
        int dc, sample;
    } cases[] = {{0, 64},  {10, 69},   {-10, 59}, {1, 64},
                 {-1, 63}, {127, 127}, {-128, 0}, {100, 114}};
    for (const auto &c : cases) {
        Writer w;
        for (int b = 0; b < 6; ++b) {
            // The DC is written as eight bits of two's complement, hence the mask. The six blocks
            // are four of luma, then U, then V.
            w.w.put(uint32_t(c.dc) & 0xff, 8);
            w.w.puteob();
        }
        const auto f = decodekey(w.done());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(lumaof(f, 16, x, y), c.sample) << c.dc;
                ASSERT_EQ(uof(f, 16, x, y), c.sample) << c.dc;
                ASSERT_EQ(vof(f, 16, x, y), c.sample) << c.dc;
            }
    }
}

// Every run/level code, and the escape, through the writer and the decoder: one code in
// Y0, then five DC-only blocks whose values show that the reader stayed in step.
TEST(MadDecode, EveryCodeRoundTripsThroughWriterAndReader) {
    struct Pair {
        int run, level;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < madaccodecount; ++i) {
        pairs.push_back({madaccodes[i].run, madaccodes[i].level});
        // The table holds magnitudes only, so each entry is tried with both signs.
        pairs.push_back({madaccodes[i].run, -int(madaccodes[i].level)});
    }
    pairs.push_back({0, 200}); // escapes
    pairs.push_back({5, -300});
    pairs.push_back({40, 1});
    // A run of 62 zeros after the DC puts the coefficient at scan position 63, the last one.
    pairs.push_back({62, -512});
    const int q = 2;
    int32_t table[64];
    madquanttable(q, table);
    for (const Pair &p : pairs) {
        Writer w;
        w.w.put(uint32_t(-6) & 0xff, 8);
        w.w.putac(p.run, p.level);
        w.w.puteob();
        for (int b = 1; b < 6; ++b) {
            // The DCs 20, 40, 60, 80 and 100 come out as 64 plus 10, 20, 30, 40 and 50. A code
            // read with the wrong length would shift all that follows and spoil these values.
            w.w.put(uint32_t(b * 20) & 0xff, 8);
            w.w.puteob();
        }
        const auto f = decodekey(w.done(), q);
        int32_t coef[64] = {};
        coef[0] = -6 * table[0];
        // Position 0 is the DC, so a run of r zeros leads to scan position 1 + r. Run 0 gives
        // madscan[1] = 8, the first horizontal frequency. The expected block is then built with
        // the library's own table and transform, so this test checks the codes and not the
        // arithmetic.
        const int at = madscan[1 + p.run];
        coef[at] = p.level * table[at];
        int32_t want[64];
        madidct(coef, want);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(lumaof(f, 16, x, y), stored(want[y * 8 + x])) << p.run << "/" << p.level;
        EXPECT_EQ(lumaof(f, 16, 8, 0), 64 + 10) << p.run << "/" << p.level;
        EXPECT_EQ(lumaof(f, 16, 0, 8), 64 + 20);
        EXPECT_EQ(lumaof(f, 16, 8, 8), 64 + 30);
        EXPECT_EQ(uof(f, 16, 0, 0), 64 + 40);
        EXPECT_EQ(vof(f, 16, 0, 0), 64 + 50);
    }
}

TEST(MadDecode, MalformedStreamsStayInsideTheirBuffers) {
    // Nothing at all: every read is zero, every block ends at once at 0 + 64.
    {
        const auto f = decodekey({});
        for (uint32_t w : f) ASSERT_EQ(w, 0x40404040u);
    }
    // Runs past the last coefficient end the block; the stream goes on with the next one.
    {
        Writer w;
        w.w.put(0, 8);
        w.w.putac(40, 3);
        w.w.putac(30, 5); // position 71: ends the block unread beyond
        std::vector<uint8_t> bits = w.done();
        // The chunk is cut right after: the remaining blocks read zeros.
        const auto f = decodekey(bits);
        // This pixel is in Y3, a block whose bits were never written; it decodes as DC 0 and so as
        // 64.
        EXPECT_EQ(lumaof(f, 16, 15, 15), 64);
    }
    // The largest escaped levels at the coarsest scale saturate instead of overflowing.
    {
        Writer w;
        for (int b = 0; b < 6; ++b) {
            w.w.put(0x7f, 8);
            // 63 levels with run 0 fill every position after the DC, and the alternating sign
            // makes them swing between both extremes.
            for (int k = 0; k < 63; ++k) w.w.putac(0, k & 1 ? -512 : 511);
            w.w.puteob();
        }
        const auto f = decodekey(w.done(), 255);
        // Stored samples have seven bits, so no byte of any word may exceed 127.
        for (uint32_t word : f)
            for (int i = 0; i < 4; ++i) ASSERT_LE((word >> (8 * i)) & 0xff, 127u);
    }
    // A predicted frame with motion far outside the picture reads the nearest edge.
    {
        // Chroma is computed from y / 2 and so is equal in both rows of a pair, as prediction
        // takes it from every second row. Only then can the output equal the reference word for
        // word. No sample goes above 67, so saturation plays no part.
        std::vector<uint32_t> ref(16 * 8);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                ref[size_t(y * 8 + x)] = uint32_t(y * 4 + x) << 24 | uint32_t(y * 4 + x + 1) << 16 |
                                         uint32_t(y / 2 * 4 + x) << 8 | uint32_t(y / 2 + x);
        Writer w;
        // A single 1 bit opens a predicted macroblock, followed by dx, dy and one delta per block.
        // From (0, 0) the motion -16, 16 points outside on both axes and is pulled back to (0, 0),
        // so the picture is copied unchanged.
        w.w.put(1, 1);
        w.w.putsmall(-16);
        w.w.putsmall(16);
        for (int b = 0; b < 6; ++b) w.w.putsmall(0);
        const auto bits = w.done();
        const auto c = chunk("MADe", 16, 16, 4, bits);
        std::vector<uint32_t> out(16 * 8);
        ASSERT_EQ(maddecodeframe(c.data(), c.size(), ref.data(), out.data(), 16, 16), 0);
        EXPECT_EQ(out, ref);
    }
}

TEST(MadDecode, FrameHeadsAreChecked) {
    Writer w;
    const auto good = chunk("MADk", 32, 16, 4, w.done());
    MadFrameHead h;
    ASSERT_TRUE(madreadhead(good.data(), good.size(), h));
    EXPECT_EQ(h.kind, 'k');
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 16);
    EXPECT_EQ(h.q, 4);
    EXPECT_EQ(h.duration, 66u << 16);
    // This has room for 32 x 16 only. The call below that asks for 32 x 32 must therefore be
    // refused before anything is written.
    std::vector<uint32_t> out(32 * 8);
    EXPECT_EQ(maddecodeframe(good.data(), good.size(), nullptr, out.data(), 32, 32), -2);
    EXPECT_FALSE(madreadhead(good.data(), good.size() - 1, h)); // length past the data
    EXPECT_FALSE(madreadhead(good.data(), 10, h));
    // The heads refused from here on have an unknown letter after MAD, a tag of another kind, and
    // a width that is not a multiple of 16.
    auto bad = chunk("MADx", 32, 16, 4, {});
    EXPECT_FALSE(madreadhead(bad.data(), bad.size(), h));
    bad = chunk("SCDl", 32, 16, 4, {});
    EXPECT_FALSE(madreadhead(bad.data(), bad.size(), h));
    bad = chunk("MADk", 24, 16, 4, {});
    EXPECT_FALSE(madreadhead(bad.data(), bad.size(), h));
    const auto pred = chunk("MADm", 32, 16, 4, {});
    // A predicted frame without a reference has its own error, -3, distinct from the -2 for a size
    // that does not match.
    EXPECT_EQ(maddecodeframe(pred.data(), pred.size(), nullptr, out.data(), 32, 16), -3);
}

// A 32 x 32 reference with a distinct value in every sample.
std::vector<uint32_t> patterned() {
    std::vector<uint32_t> ref(32 * 16);
    for (int y = 0; y < 32; ++y)
        for (int wx = 0; wx < 16; ++wx) {
            // Together yl and yr make luma (3y + x) mod 128: one sample to the side changes it by
            // 1 and one row by 3, so a small error in motion shows. The modulo keeps samples in
            // seven bits. Chroma uses y / 2 and is the same in both rows of a pair.
            const uint32_t yl = uint32_t((y * 3 + wx * 2) % 128),
                           yr = uint32_t((y * 3 + wx * 2 + 1) % 128);
            const uint32_t u = uint32_t((y / 2 * 5 + wx) % 128),
                           v = uint32_t((y / 2 * 7 + wx * 3) % 128);
            ref[size_t(y * 16 + wx)] = v | u << 8 | yr << 16 | yl << 24;
        }
    return ref;
}

TEST(MadDecode, PredictedMacroblocksFollowTheirMotion) {
    const auto ref = patterned();
    const struct {
        // The moves include ones that stay inside the picture, ones that leave it at the right or
        // the top, and deltas of -16 and 16 that push some samples into saturation.
        int dx, dy, delta;
    } moves[] = {{0, 0, 0}, {-3, 2, 0}, {3, -5, 2}, {-16, 16, -1}, {5, 0, -16}, {-2, 1, 16}};
    for (const auto &m : moves) {
        // Macroblock (16, 0) moves; the others are intra, flat.
        Writer w;
        for (int mb = 0; mb < 4; ++mb) {
            if (mb == 1) {
                w.w.put(1, 1);
                w.w.putsmall(m.dx);
                w.w.putsmall(m.dy);
                for (int b = 0; b < 6; ++b) w.w.putsmall(m.delta);
            } else {
                // Two 0 bits mark an intra macroblock, whose six blocks follow as in a key frame.
                w.w.put(0, 2);
                for (int b = 0; b < 6; ++b) {
                    w.w.put(0, 8);
                    w.w.puteob();
                }
            }
        }
        const auto c = chunk("MADe", 32, 32, 4, w.done());
        std::vector<uint32_t> out(32 * 16);
        ASSERT_EQ(maddecodeframe(c.data(), c.size(), ref.data(), out.data(), 32, 32), 0);
        // The source square must lie wholly inside the 32 x 32 picture, so its corner is limited
        // to 0 to 16 on each axis. With dx 3 and dy -5 the corner (19, -5) becomes (16, 0). Chroma
        // follows the limited motion, which is why ddx is taken from px and not from m.dx.
        const int px = std::clamp(16 + m.dx, 0, 16), py = std::clamp(m.dy, 0, 16);
        const int ddx = px - 16;
        // The delta is added to the sample centred on zero and the sum saturates: 120 with delta
        // 16 gives 127, not 136.
        auto st = [&](int s) { return std::clamp(s - 64 + m.delta, -64, 63) + 64; };
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(lumaof(out, 32, 16 + x, y), st(lumaof(ref, 32, px + x, py + y)))
                    << m.dx << "," << m.dy << " at " << x << "," << y;
                // Chroma moves by whole words (dx >> 1), from every second row.
                const int cx = 16 + 2 * (ddx >> 1) + (x & ~1), cy = py + 2 * (y / 2);
                ASSERT_EQ(uof(out, 32, 16 + x, y), st(uof(ref, 32, cx, cy))) << m.dx << "," << m.dy;
                ASSERT_EQ(vof(out, 32, 16 + x, y), st(vof(ref, 32, cx, cy))) << m.dx << "," << m.dy;
            }
        EXPECT_EQ(out[0], 0x40404040u);
        // The last word belongs to the last macroblock, so it also shows that the reader stayed in
        // step after the moved one.
        EXPECT_EQ(out[31 * 16 + 15], 0x40404040u);
    }
}

TEST(MadDecode, MaskedMacroblocksMixPredictedAndCodedBlocks) {
    const auto ref = patterned();
    Writer w;
    // Macroblock (0, 0): Y1 and V predicted with dx 1; the other three intra and flat.
    w.w.put(0b01, 2);
    // Bit b of the mask stands for block b: 0b100010 has bits 1 and 5 set, for Y1 and V. One
    // motion vector follows for the whole macroblock, then the blocks in order, each with a delta
    // if predicted or with coefficients if coded.
    w.w.put(0b100010, 6);
    w.w.putsmall(1);
    w.w.putsmall(0);
    for (int b = 0; b < 6; ++b) {
        if (b == 1 || b == 5) {
            // The block number serves as the delta, 1 for Y1 and 5 for V, so a delta given to the
            // wrong block would show.
            w.w.putsmall(b);
        } else {
            w.w.put(uint32_t(2 * b + 2), 8);
            w.w.puteob();
        }
    }
    for (int mb = 1; mb < 4; ++mb) {
        w.w.put(0, 2);
        for (int b = 0; b < 6; ++b) {
            w.w.put(0, 8);
            w.w.puteob();
        }
    }
    const auto c = chunk("MADm", 32, 32, 4, w.done());
    std::vector<uint32_t> out(32 * 16);
    ASSERT_EQ(maddecodeframe(c.data(), c.size(), ref.data(), out.data(), 32, 32), 0);
    EXPECT_EQ(lumaof(out, 32, 0, 0), 65); // Y0 coded, DC 2
    EXPECT_EQ(lumaof(out, 32, 0, 8), 67); // Y2 coded, DC 6
    EXPECT_EQ(lumaof(out, 32, 8, 8), 68); // Y3 coded, DC 8
    EXPECT_EQ(uof(out, 32, 0, 0), 69);    // U coded, DC 10
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(lumaof(out, 32, x, y), std::min(lumaof(ref, 32, x + 1, y) + 1, 127))
                << x << "," << y;
    // An odd dx of 1 moves chroma by no whole word.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; x += 2)
            ASSERT_EQ(vof(out, 32, x, y), std::min(vof(ref, 32, x, y & ~1) + 5, 127))
                << x << "," << y;
    // Word 8 of row 1 is at x = 16, in the next macroblock, which is flat if the mixed one was
    // read to its exact end.
    EXPECT_EQ(out[16 + 8], 0x40404040u);
}

TEST(MadYuy2, RowsBecomeYuy2WithTheSampleMapping) {
    EXPECT_EQ(madtoyuy2(0), 16);
    // The samples checked fit 16 + ceil(7s / 4): 127 gives 222.25, rounded up to 223, and so 239.
    EXPECT_EQ(madtoyuy2(127), 239);
    EXPECT_EQ(madtoyuy2(1), 18); // 16 + ceil(7 / 4)
    EXPECT_EQ(madtoyuy2(64), 128);
    // The first word has four different bytes, so any swap in the order shows. The second takes
    // the ends and the middle of the range: 127, 0, 0 and 64.
    const uint32_t row[2] = {0x01020304u, 0x7f000040u};
    uint8_t out[8];
    yuvtoyuy2row(row, out, 4);
    // Y(left) = byte 3, U = byte 1, Y(right) = byte 2, V = byte 0.
    EXPECT_EQ(out[0], madtoyuy2(1));
    EXPECT_EQ(out[1], madtoyuy2(3));
    EXPECT_EQ(out[2], madtoyuy2(2));
    EXPECT_EQ(out[3], madtoyuy2(4));
    EXPECT_EQ(out[4], 239);
    EXPECT_EQ(out[5], 16);
    EXPECT_EQ(out[6], 16);
    EXPECT_EQ(out[7], 128);
}

} // namespace
