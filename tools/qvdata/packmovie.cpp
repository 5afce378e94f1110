/*
 * Converts pictures to packed 4:2:0 words, codes them as intra or motion-predicted macroblocks,
 * joins the frames with sound and checks a finished file by decoding it. Encode picks the frame
 * kind and calls encodeframe with a rising quantiser until the result fits the budget, then
 * decodes its own chunk so that the next prediction starts from the decoded picture. The
 * reference, the running quantisers and the frame count carry over from call to call, so one
 * encoder takes the frames of one movie, in order.
 */
#include "packmovie.h"

#include "maddec.h"
#include "packstream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The coarsest quantiser Encode goes to; a frame coded at it is accepted whatever its size.
constexpr int MAXQ = 31;

// Rounds before clamping, so -0.5 becomes -1 and then 0, and 127.25 becomes 127.
int clamp7(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 127); }

// Nothing is masked here, so each sample must already fit its byte; 1, 2, 3, 4 packs to
// 0x01020304.
uint32_t packword(int yl, int yr, int u, int v) {
    return uint32_t(v) | uint32_t(u) << 8 | uint32_t(yr) << 16 | uint32_t(yl) << 24;
}

// A row is width / 2 words of two pixels, the even pixel in the top byte: x = 5 reads word 2, bits
// 16 to 23.
int lumaof(const std::vector<uint32_t> &f, int width, int x, int y) {
    const uint32_t w = f[static_cast<size_t>(y) * (width / 2) + x / 2];
    return int((x & 1) ? (w >> 16) & 0xff : w >> 24);
}

// The U (which 0) or V (1) sample of word cx of picture row y.
int chromaof(const std::vector<uint32_t> &f, int width, int cx, int y, int which) {
    // Every picture row carries chroma although a pair of rows shares it, so callers that want a
    // block of 8 chroma rows step y by 2.
    const uint32_t w = f[static_cast<size_t>(y) * (width / 2) + cx];
    return int(which == 0 ? (w >> 8) & 0xff : w & 0xff);
}

// The decoder's basis: the picture each coefficient makes on its own, in samples.
struct Basis {
    // Indexed by coefficient in storage order, then by sample row by row. A coefficient's storage
    // index is 8 * u + v, with u the horizontal and v the vertical frequency.
    std::array<std::array<double, 64>, 64> image{};
    std::array<double, 64> norm{};
    Basis() {
        for (int k = 0; k < 64; ++k) {
            int32_t in[64] = {}, out[64];
            // One unit in the transform's 16.16 fixed point, which the division below takes out
            // again.
            in[k] = 65536;
            madidct(in, out);
            double n = 0;
            for (int i = 0; i < 64; ++i) {
                image[k][i] = out[i] / 65536.0;
                n += image[k][i] * image[k][i];
            }
            // The squared length of the picture. Dividing a projection by it gives the
            // coefficient, which holds as long as the pictures are orthogonal to each other.
            norm[k] = n;
        }
        // The transform is separable: each picture is a horizontal wave times a vertical one.
        const double k0 = image[0][0];
        // The horizontal waves come from the top row of the v = 0 pictures and the vertical ones
        // from the left column of the u = 0 pictures. Both contain the gain k0, so it is divided
        // out of one of them, or the product would count it twice.
        for (int u = 0; u < 8; ++u)
            for (int x = 0; x < 8; ++x) across[u][x] = image[8 * u][x] / k0;
        for (int v = 0; v < 8; ++v)
            for (int y = 0; y < 8; ++y) down[v][y] = image[v][y * 8];
        // Tests the factors against all the measured pictures; one sample off by more than 1e-6
        // turns the fast path in analyse off.
        for (int k = 0; k < 64 && separable; ++k)
            for (int i = 0; i < 64; ++i)
                if (std::fabs(across[k / 8][i % 8] * down[k % 8][i / 8] - image[k][i]) > 1e-6) {
                    separable = false;
                    break;
                }
    }
    std::array<std::array<double, 8>, 8> across{}, down{};
    bool separable = true;
};
const Basis &basis() {
    // Built on the first call and shared by all blocks afterwards, since it depends on nothing but
    // the decoder's transform.
    static const Basis b;
    return b;
}

// One 8 x 8 block's target samples (0..127, row by row) and its coefficients.
struct Block {
    // Must be filled before analyse is called; dc and coef mean nothing until then.
    int sample[64];
    int dc = 0;
    double coef[64] = {}; // projections in samples, storage order
    void analyse() {
        const Basis &b = basis();
        // The decoder keeps the integer part, so the target sits half a unit up.
        double t[64];
        for (int i = 0; i < 64; ++i) t[i] = sample[i] - 64 + 0.5;
        // Two passes of 512 products each, rows first and then columns, in place of the 4096 that
        // the direct projection below takes. Both give the same coefficients when the basis is
        // separable.
        if (b.separable) {
            double rows[8][8]; // rows[y][u]
            for (int y = 0; y < 8; ++y)
                for (int u = 0; u < 8; ++u) {
                    double s = 0;
                    for (int x = 0; x < 8; ++x) s += t[y * 8 + x] * b.across[u][x];
                    rows[y][u] = s;
                }
            for (int u = 0; u < 8; ++u)
                for (int v = 0; v < 8; ++v) {
                    double s = 0;
                    for (int y = 0; y < 8; ++y) s += rows[y][u] * b.down[v][y];
                    coef[8 * u + v] = s / b.norm[8 * u + v];
                }
        } else {
            for (int k = 0; k < 64; ++k) {
                double s = 0;
                for (int i = 0; i < 64; ++i) s += t[i] * b.image[k][i];
                coef[k] = s / b.norm[k];
            }
        }
        // The DC is sent in steps of one half whatever the quantiser, so 10.3 becomes 21. The
        // clamp keeps it within the signed 8 bits that writeblock gives it.
        dc = std::clamp(static_cast<int>(std::lround(coef[0] / 0.5)), -128, 127);
    }
};

// Writes the DC, then a (zero run, level) pair for each nonzero coefficient in scan order, then
// the end mark. The block must have been analysed first.
void writeblock(MadBitWriter &w, const Block &blk, const int32_t table[64]) {
    w.put(uint32_t(blk.dc) & 0xff, 8);
    int run = 0;
    for (int p = 1; p < 64; ++p) {
        const int at = madscan[p];
        // The table is in 16.16 too: an entry of 131072 is a step of 2, so a coefficient of 5.0
        // gives 2.5 and, after the rounding below, level 2.
        const double x = blk.coef[at] * 65536.0 / table[at];
        // A slight dead zone: small coefficients cost more bits than they are worth.
        const double mag = std::fabs(x);
        // Adding 0.35 instead of 0.5 rounds larger levels towards zero as well: 1.64 stays 1 and
        // 1.7 becomes 2.
        int level = mag < 0.7 ? 0 : static_cast<int>(mag + 0.35);
        level = std::min(level, 511);
        if (level == 0) {
            // Zeros are only counted. A run that reaches the end of the block is never written,
            // because the end mark covers it.
            run++;
            continue;
        }
        w.putac(run, x < 0 ? -level : level);
        run = 0;
    }
    w.puteob();
}

// A vector in luma pixels. dx is kept even, so that a move is a whole number of words and of
// chroma samples.
struct MotionChoice {
    int dx = 0, dy = 0;
};

} // namespace

// Width and height must be even, because each step reads a full 2 x 2 square of pixels. Luma is
// kept for each pixel, chroma is taken from the square's mean colour.
std::vector<uint32_t> MOVIEENC_ToYuv(const MOVIEENC_Picture &p, int width, int height) {
    std::vector<uint32_t> f(static_cast<size_t>(width) * height / 2);
    auto at = [&](int x, int y) { return p[static_cast<size_t>(y) * width + x]; };
    auto luma8 = [](uint32_t c) {
        return 0.299 * ((c >> 16) & 0xff) + 0.587 * ((c >> 8) & 0xff) + 0.114 * (c & 0xff);
    };
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            double r = 0, g = 0, b = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const uint32_t c = at(x + i, y + j);
                    r += (c >> 16) & 0xff;
                    g += (c >> 8) & 0xff;
                    b += c & 0xff;
                }
            r /= 4;
            g /= 4;
            b /= 4;
            const double y8 = 0.299 * r + 0.587 * g + 0.114 * b;
            // Halves the colour difference to 7 bits around 63.5. Pure blue has y8 = 29.07, so U
            // is 225.93 / 1.772 / 2 + 63.5 = 127.25, stored as 127.
            const int u = clamp7((b - y8) / 1.772 / 2 + 63.5);
            const int v = clamp7((r - y8) / 1.402 / 2 + 63.5);
            for (int j = 0; j < 2; ++j) {
                // Maps 255 to 127 and 0 to -0.5, which clamp7 brings to 0.
                const int yl = clamp7((luma8(at(x, y + j)) - 1) / 2);
                const int yr = clamp7((luma8(at(x + 1, y + j)) - 1) / 2);
                // Both rows of the square get the same U and V, which is what lets chromaof read
                // either one.
                f[static_cast<size_t>(y + j) * (width / 2) + x / 2] = packword(yl, yr, u, v);
            }
        }
    return f;
}

double MOVIEENC_Psnr(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width,
                     int height) {
    double se = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Doubling brings 7-bit differences to the 8-bit scale of the 255 peak. A picture one
            // step off everywhere has an error of 4, about 42.1 dB.
            const double d = (lumaof(a, width, x, y) - lumaof(b, width, x, y)) * 2.0;
            se += d * d;
        }
    const double mse = se / (double(width) * height);
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

MOVIEENC_Encoder::MOVIEENC_Encoder(const MOVIEENC_Options &options) : opt(options) {}

// Returns the chunk without its 8 bytes of tag and length, or an empty string when the bits
// overflow the buffer. Kinds other than 'k' read the reference, which must already hold a picture
// of this size.
std::string MOVIEENC_Encoder::encodeframe(const std::vector<uint32_t> &yuv, char kind, int q) {
    const int W = opt.width, H = opt.height;
    int32_t table[64];
    madquanttable(q, table);
    std::vector<uint8_t> buf(static_cast<size_t>(W) * H * 4 + 64);
    MadBitWriter w;
    w.buf = buf.data();
    w.cap = buf.size();
    const bool predicted = kind != 'k';
    // The luma difference of the macroblock at (mx, my) moved by (dx, dy); -1 outside the
    // picture; stops early once past limit (when limit >= 0).
    auto sadof = [&](const std::vector<uint32_t> &src, int mx, int my, int dx, int dy,
                     long limit) -> long {
        if (mx + dx < 0 || mx + dx + 16 > W || my + dy < 0 || my + dy + 16 > H) return -1;
        long sad = 0;
        if (((mx | dx) & 1) == 0) {
            // Both rows start on a word: the eight words of each, two samples a word.
            const size_t words = static_cast<size_t>(W / 2);
            // The sum is checked once a row. A search that stops early returns at least limit, so
            // the caller's test for a smaller sum rejects it and a partial sum can't win.
            for (int r = 0; r < 16 && (limit < 0 || sad < limit); ++r) {
                const uint32_t *a = src.data() + static_cast<size_t>(my + r) * words + mx / 2;
                const uint32_t *b =
                    reference.data() + static_cast<size_t>(my + dy + r) * words + (mx + dx) / 2;
                for (int c = 0; c < 8; ++c)
                    sad += std::abs(int(a[c] >> 24) - int(b[c] >> 24)) +
                           std::abs(int(a[c] >> 16 & 0xff) - int(b[c] >> 16 & 0xff));
            }
            return sad;
        }
        for (int r = 0; r < 16 && (limit < 0 || sad < limit); ++r)
            for (int c = 0; c < 16; ++c)
                sad += std::abs(lumaof(src, W, mx + c, my + r) -
                                lumaof(reference, W, mx + dx + c, my + dy + r));
        return sad;
    };
    // The frame's main motion, from every third macroblock; searched on the frame's first
    // try only.
    const size_t mbcount = static_cast<size_t>(W / 16) * static_cast<size_t>(H / 16);
    // A first try that overflowed midway leaves too few vectors. That list is dropped and the
    // search is done again, because a short list would not line up with the macroblocks.
    const bool searched = motion.size() == mbcount;
    if (!searched) motion.clear();
    MotionChoice global;
    if (predicted && !searched) {
        long best = -1;
        for (int dy = -16; dy <= 16; ++dy)
            for (int dx = -8; dx <= 8; dx += 2) {
                long total = 0;
                // Starting at 16 and ending 32 short of the edge leaves a margin that no vector
                // tried here can cross. A 320 x 240 picture is judged by 6 x 5 macroblocks.
                for (int my = 16; my + 32 <= H; my += 48)
                    for (int mx = 16; mx + 32 <= W; mx += 48) {
                        const long sad = sadof(yuv, mx, my, dx, dy, -1);
                        total += sad < 0 ? 0 : sad;
                    }
                if (best < 0 || total < best) {
                    best = total;
                    global = {dx, dy};
                }
            }
    }
    // Predicted blocks within this error a sample (squared) are kept.
    const double keep = 2.0 + 0.35 * q * q;
    for (int my = 0; my < H; my += 16)
        for (int mx = 0; mx < W; mx += 16) {
            Block blocks[6];
            // Blocks 0 to 3 are the luma quarters: bit 0 of b picks the right half and bit 1 the
            // lower half. Blocks 4 and 5 are U and V.
            for (int b = 0; b < 4; ++b)
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 8; ++c)
                        blocks[b].sample[r * 8 + c] =
                            lumaof(yuv, W, mx + (b & 1) * 8 + c, my + (b >> 1) * 8 + r);
            for (int b = 0; b < 2; ++b)
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 8; ++c)
                        blocks[4 + b].sample[r * 8 + c] =
                            chromaof(yuv, W, mx / 2 + c, my + 2 * r, b);
            // A set bit means the block is predicted. In a key frame the mask stays 0, so all six
            // blocks are coded as intra.
            int mask = 0, delta[6] = {};
            MotionChoice mv;
            const size_t mbindex = static_cast<size_t>(my / 16) * (W / 16) + mx / 16;
            // Retries differ only in the quantiser, while source and reference stay the same, so
            // the vectors found on the first try still hold.
            if (predicted && searched) {
                mv = {motion[mbindex].first, motion[mbindex].second};
            } else if (predicted) {
                // The motion search on luma: whole pixel pairs across, rows down, inside
                // the picture, about no motion and about the frame's main motion.
                long best = -1;
                // With a search of 3, dy runs over 7 rows and dx over -2, 0 and 2 about each
                // centre. The zero vector is always inside the picture, so some vector is found
                // even at the edges.
                for (const MotionChoice centre : {MotionChoice{}, global})
                    for (int dy = centre.dy - opt.search; dy <= centre.dy + opt.search; ++dy)
                        for (int dx = centre.dx - (opt.search & ~1); dx <= centre.dx + opt.search;
                             dx += 2) {
                            // Needed because a main motion of 16 rows plus the search range would
                            // reach 19.
                            if (std::abs(dx) > 16 || std::abs(dy) > 16) continue; // small values
                            const long sad = sadof(yuv, mx, my, dx, dy, best);
                            // A negative sum marks a vector that leaves the picture; equal sums
                            // keep the vector found first.
                            if (sad >= 0 && (best < 0 || sad < best)) {
                                best = sad;
                                mv = {dx, dy};
                            }
                        }
                // Pushed in the order of the macroblock loop, which is the order mbindex counts
                // in.
                motion.push_back({mv.dx, mv.dy});
            }
            if (predicted) {
                for (int b = 0; b < 6; ++b) {
                    int pred[64];
                    for (int r = 0; r < 8; ++r)
                        for (int c = 0; c < 8; ++c)
                            pred[r * 8 + c] =
                                b < 4 ? lumaof(reference, W, mx + mv.dx + (b & 1) * 8 + c,
                                               my + mv.dy + (b >> 1) * 8 + r)
                                      : chromaof(reference, W, (mx + mv.dx) / 2 + c,
                                                 my + mv.dy + 2 * r, b - 4);
                    double mean = 0;
                    for (int i = 0; i < 64; ++i) mean += blocks[b].sample[i] - pred[i];
                    // One brightness offset for the whole block: samples of 43 over a prediction
                    // of 40 give d = 3 and no remaining error, so a fade can still be predicted.
                    const int d = std::clamp(static_cast<int>(std::lround(mean / 64)), -16, 16);
                    double se = 0;
                    for (int i = 0; i < 64; ++i) {
                        const double e =
                            blocks[b].sample[i] - std::clamp(pred[i] + d, 0, 127);
                        se += e * e;
                    }
                    // The limit grows with the square of the quantiser, from 7.6 at q = 4 to 37 at
                    // q = 10, so retries at a coarser scale also turn more blocks from intra to
                    // predicted.
                    if (se / 64 <= keep) {
                        mask |= 1 << b;
                        delta[b] = d;
                    }
                }
                // The mode codes are 1 for all six predicted, 01 for some, followed by the mask,
                // and 00 for none. No code begins another, so the decoder can tell them apart bit
                // by bit.
                if (mask == 63) {
                    w.put(1, 1);
                } else if (mask) {
                    w.put(1, 2);
                    w.put(uint32_t(mask), 6);
                } else {
                    w.put(0, 2);
                }
                // An intra macroblock has no use for a vector, so none is written.
                if (mask) {
                    w.putsmall(mv.dx);
                    w.putsmall(mv.dy);
                }
            }
            for (int b = 0; b < 6; ++b) {
                if (mask & (1 << b)) {
                    w.putsmall(delta[b]);
                } else {
                    // Done only for blocks that end up intra, since the projection is the costly
                    // part and predicted blocks don't need it.
                    blocks[b].analyse();
                    writeblock(w, blocks[b], table);
                }
            }
            // Encode takes the empty result as too big and tries a coarser quantiser.
            if (w.overflow) return {};
        }
    const size_t n = w.finish();
    if (w.overflow) return {};
    // Offsets in this string are 8 less than in the chunk, as Encode's caller gets the tag and
    // length separately. Bytes not set below stay zero.
    std::string data(MAD_HEADSIZE - 8, '\0');
    // The frame time in 1/65536 of a millisecond, lowest byte first: at 15 frames a second it is
    // 4369067.
    const uint32_t duration =
        static_cast<uint32_t>(std::lround(1000.0 * 65536.0 / std::max(opt.fps, 1)));
    for (int i = 0; i < 4; ++i) data[4 + i] = char(duration >> (8 * i));
    data[8] = char(W);
    data[9] = char(W >> 8);
    data[10] = char(H);
    data[11] = char(H >> 8);
    data[13] = char(q);
    data.append(reinterpret_cast<const char *>(buf.data()), n);
    return data;
}

STREAMWRITE_Chunk MOVIEENC_Encoder::Encode(const std::vector<uint32_t> &yuv) {
    // Vectors of the previous frame would have the right count and be taken for this frame's own.
    motion.clear();
    const int place = frame % std::max(opt.keyevery, 1);
    // Odd places are 'e' and even ones 'm', so 'e' frames never follow each other: with keyevery 5
    // the kinds run k e m e m, then k again.
    const char kind = place == 0 ? 'k' : (place & 1) ? 'e' : 'm';
    frame++;
    // Key and predicted frames keep separate running quantisers, as their sizes and budgets
    // differ.
    int &q = kind == 'k' ? qkey : qpred;
    const size_t budget = static_cast<size_t>(kind == 'k' ? opt.keybudget : opt.predictedbudget);
    std::string data;
    int use = q;
    for (;;) {
        data = encodeframe(yuv, kind, use);
        if ((!data.empty() && data.size() + 8 <= budget) || use >= MAXQ) break;
        // Steps grow with the scale, 4, 5, 6, 7, 8, 10, 12, 15 and so on, which bounds the number
        // of retries.
        use = std::min(MAXQ, use + std::max(1, use / 4));
    }
    // The next frame of the kind starts from here, a step finer when this one had room.
    q = (data.size() + 8) * 10 < budget * 6 && use > 1 ? use - 1 : use;
    lastquant = use;
    STREAMWRITE_Chunk chunk{std::string("MAD") + kind, data};
    // Decode it as the player will, and predict from that.
    std::vector<uint8_t> bytes(8 + data.size());
    std::memcpy(bytes.data(), chunk.tag.data(), 4);
    // The length counts the 8 bytes of tag and length too.
    const uint32_t len = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(len >> (8 * i));
    std::memcpy(bytes.data() + 8, data.data(), data.size());
    shown.assign(yuv.size(), 0);
    maddecodeframe(bytes.data(), bytes.size(), reference.empty() ? nullptr : reference.data(),
                   shown.data(), opt.width, opt.height);
    // An 'e' frame never becomes the reference, so a player can drop it without harming later
    // frames. This is a copy because decoded() still hands out shown.
    if (kind != 'e') reference = shown;
    return chunk;
}

bool MOVIEENC_Interleave(const std::vector<STREAMWRITE_Chunk> &frames,
                         const std::vector<int16_t> &samples, int rate, int fps, int lead,
                         std::vector<STREAMWRITE_Chunk> &chunks, std::string &error) {
    // 22050 at 15 frames a second gives 1470 samples a picture; a remainder would make sound and
    // pictures drift apart.
    if (fps < 1 || rate % fps != 0) {
        error = "the sound rate is not a whole number of frames a picture";
        return false;
    }
    const size_t perframe = static_cast<size_t>(rate / fps);
    if (samples.size() < perframe * frames.size()) {
        error = "the sound is shorter than the pictures";
        return false;
    }
    ASTREAMFORMAT f;
    f.rate = rate;
    f.channels = 1;
    f.compression = 0;
    f.cps = fps;
    std::vector<STREAMWRITE_Chunk> sound;
    const std::vector<int16_t> cut(samples.begin(),
                                   samples.begin() + static_cast<long>(perframe * frames.size()));
    if (!ASTREAM_Chunks(f, cut, false, sound, error)) return false;
    // sound: header, count, data chunks, end.
    if (sound.size() != frames.size() + 3 || sound[0].tag != "SCHl" || sound[1].tag != "SCCl" ||
        sound.back().tag != "SCEl") {
        error = "the sound does not make one data chunk a frame";
        return false;
    }
    // The output is cleared only once the sound has passed its checks, so a failure leaves the
    // caller's list as it was.
    chunks.clear();
    chunks.push_back(sound[0]);
    chunks.push_back(sound[1]);
    size_t next = 2;
    const size_t last = sound.size() - 1;
    // With 4 frames and a lead of 2, the order is s0 s1 f0 s2 f1 s3 f2 f3: the last frames have no
    // sound after them.
    for (int i = 0; i < lead && next < last; ++i) chunks.push_back(sound[next++]);
    for (const STREAMWRITE_Chunk &frame : frames) {
        chunks.push_back(frame);
        if (next < last) chunks.push_back(sound[next++]);
    }
    while (next < last) chunks.push_back(sound[next++]);
    chunks.push_back(sound.back());
    return true;
}

bool MOVIEENC_CheckFile(const std::string &file, const std::vector<std::vector<uint32_t>> *sources,
                        double minpsnr, MOVIEENC_Check &found, std::string &error) {
    // Reset first, so after a failure the counts tell how far the check got.
    found = MOVIEENC_Check{};
    const auto *p = reinterpret_cast<const uint8_t *>(file.data());
    size_t at = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> ref, out;
    bool haveref = false;
    while (at + 8 <= file.size()) {
        const uint32_t len = uint32_t(p[at + 4]) | uint32_t(p[at + 5]) << 8 |
                             uint32_t(p[at + 6]) << 16 | uint32_t(p[at + 7]) << 24;
        // A length under 8 could stop the walk from moving on. Comparing with the bytes left
        // avoids adding to at, which could wrap.
        if (len < 8 || len > file.size() - at) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        const std::string tag(reinterpret_cast<const char *>(p + at), 4);
        if (tag == "SCDl") found.sound++;
        if (tag.compare(0, 3, "MAD") == 0) {
            MadFrameHead head;
            if (!madreadhead(p + at, len, head)) {
                error = "frame " + std::to_string(found.frames) + " has a bad head";
                return false;
            }
            // The first frame fixes the size, and all later frames are decoded into buffers of
            // that size.
            if (found.frames == 0) {
                if (head.kind != 'k') {
                    error = "the first frame is not a key frame";
                    return false;
                }
                width = head.width;
                height = head.height;
                ref.assign(static_cast<size_t>(width) * height / 2, 0);
                out = ref;
            }
            if (head.kind == 'k') found.keys++;
            // The reference stays null until a frame that can serve as one has been decoded.
            if (maddecodeframe(p + at, len, haveref ? ref.data() : nullptr, out.data(), width,
                               height) != 0) {
                error = "frame " + std::to_string(found.frames) + " does not decode at " +
                        std::to_string(width) + "x" + std::to_string(height);
                return false;
            }
            if (sources) {
                if (static_cast<size_t>(found.frames) >= sources->size()) {
                    error = "more frames than sources";
                    return false;
                }
                const double psnr = MOVIEENC_Psnr(out, (*sources)[found.frames], width, height);
                // Updated before the limit is tested, so the failing value is reported too;
                // without sources it stays at 99.
                found.minpsnr = std::min(found.minpsnr, psnr);
                if (psnr < minpsnr) {
                    error = "frame " + std::to_string(found.frames) + " is at " +
                            std::to_string(psnr) + " dB, below " + std::to_string(minpsnr);
                    return false;
                }
            }
            if (head.kind != 'e') {
                ref = out;
                haveref = true;
            }
            found.frames++;
        }
        at += len;
    }
    // One to seven bytes left over are too few for another chunk head.
    if (at != file.size()) {
        error = "the file ends inside a chunk head";
        return false;
    }
    if (found.frames == 0) {
        error = "no frames";
        return false;
    }
    // A movie without any sound passes; one with sound needs exactly as many data chunks as
    // frames.
    if (found.sound != 0 && found.sound != found.frames) {
        error = std::to_string(found.sound) + " sound chunks for " +
                std::to_string(found.frames) + " frames";
        return false;
    }
    return true;
}
