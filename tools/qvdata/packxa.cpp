// The XA-style ADPCM encoder: per block of 28 samples and channel, every filter 0..3 and
// shift 0..12 is tried in the decoder's own arithmetic, each sample taking the code whose
// decoding lands nearest; the pair with the least squared error is kept.
#include "sndcodec.h"
#include "sndmix.h"

#include <cstdlib>

namespace {

struct BLOCKCHOICE {
    int filter = 0, shift = 0;
    int codes[28] = {};
    int16_t s1 = 0, s2 = 0;
};

// Codes one channel's 28 samples (stride apart) with one filter and shift.
int64_t tryblock(const int16_t *x, int stride, int filter, int shift, int16_t s1, int16_t s2,
                 BLOCKCHOICE &out, int64_t limit) {
    int64_t total = 0;
    const int32_t unit = 4096 >> shift;
    for (int i = 0; i < 28; i++) {
        const int32_t target = x[i * stride];
        const int32_t pred = (SNDXA_filters[filter][0] * s1 + SNDXA_filters[filter][1] * s2) >> 8;
        int32_t guess = (target - pred) / unit;
        int best = 0;
        int64_t besterr = -1;
        int16_t b1 = 0, b2 = 0;
        for (int32_t c = guess - 1; c <= guess + 1; c++) {
            if (c < -8 || c > 7) continue;
            int16_t t1 = s1, t2 = s2;
            const int64_t e =
                static_cast<int64_t>(iSNDxastep(c & 15, shift, filter, t1, t2)) - target;
            if (besterr < 0 || e * e < besterr) {
                besterr = e * e;
                best = c & 15;
                b1 = t1, b2 = t2;
            }
        }
        if (besterr < 0) { // the guess is far outside the code range: take its end
            best = guess < 0 ? 8 : 7;
            int16_t t1 = s1, t2 = s2;
            const int64_t e =
                static_cast<int64_t>(iSNDxastep(best, shift, filter, t1, t2)) - target;
            besterr = e * e;
            b1 = t1, b2 = t2;
        }
        out.codes[i] = best;
        s1 = b1, s2 = b2;
        total += besterr;
        if (total >= limit) return total;
    }
    out.filter = filter;
    out.shift = shift;
    out.s1 = s1, out.s2 = s2;
    return total;
}

BLOCKCHOICE bestblock(const int16_t *x, int stride, int16_t s1, int16_t s2) {
    BLOCKCHOICE best, trial;
    int64_t besterr = INT64_MAX;
    for (int filter = 0; filter < 4; filter++)
        for (int shift = 0; shift <= 12; shift++) {
            const int64_t e = tryblock(x, stride, filter, shift, s1, s2, trial, besterr);
            if (e < besterr) {
                besterr = e;
                best = trial;
            }
        }
    return best;
}

} // namespace

std::vector<uint8_t> XA_Encode(const int16_t *samples, int32_t frames, int channels,
                               XACODER &coder) {
    std::vector<uint8_t> out;
    const int32_t blocks = (frames + 27) / 28;
    int16_t x[56];
    for (int32_t b = 0; b < blocks; b++) {
        for (int i = 0; i < 28; i++) {
            int32_t f = b * 28 + i;
            f = f < frames ? f : frames - 1;
            for (int c = 0; c < channels; c++)
                x[i * channels + c] = samples[static_cast<size_t>(f) * channels + c];
        }
        BLOCKCHOICE ch[2];
        for (int c = 0; c < channels; c++) {
            ch[c] = bestblock(x + c, channels, coder.s1[c], coder.s2[c]);
            coder.s1[c] = ch[c].s1;
            coder.s2[c] = ch[c].s2;
        }
        if (channels == 1) {
            out.push_back(static_cast<uint8_t>(ch[0].filter << 4 | ch[0].shift));
            for (int i = 0; i < 28; i += 2)
                out.push_back(static_cast<uint8_t>(ch[0].codes[i] << 4 | ch[0].codes[i + 1]));
        } else {
            out.push_back(static_cast<uint8_t>(ch[0].filter << 4 | ch[1].filter));
            out.push_back(static_cast<uint8_t>(ch[0].shift << 4 | ch[1].shift));
            for (int i = 0; i < 28; i++)
                out.push_back(static_cast<uint8_t>(ch[0].codes[i] << 4 | ch[1].codes[i]));
        }
    }
    return out;
}

std::vector<uint8_t> XA_EncodeChunk(const int16_t *samples, int32_t frames, int channels,
                                    XACODER &coder) {
    std::vector<uint8_t> out(8, 0);
    for (int c = 0; c < channels; c++) {
        out[4 * c] = static_cast<uint8_t>(coder.s1[c]);
        out[4 * c + 1] = static_cast<uint8_t>(coder.s1[c] >> 8);
        out[4 * c + 2] = static_cast<uint8_t>(coder.s2[c]);
        out[4 * c + 3] = static_cast<uint8_t>(coder.s2[c] >> 8);
    }
    // The chunk's last block may be partial: the next chunk starts from the history the
    // decoder has after this chunk's last frame, not after the padding.
    XACODER run = coder;
    const std::vector<uint8_t> blocks = XA_Encode(samples, frames, channels, run);
    out.insert(out.end(), blocks.begin(), blocks.end());
    if (frames % 28 == 0) {
        coder = run;
        return out;
    }
    // Decode the chunk to find the history at its last frame.
    XACODER dec = coder;
    for (int32_t f = 0; f < frames; f++) {
        const int32_t b = f / 28, i = f % 28;
        const uint8_t *blk = blocks.data() + static_cast<size_t>(b) * 15 * channels;
        for (int c = 0; c < channels; c++) {
            int filter, shift, code;
            if (channels == 1) {
                filter = blk[0] >> 4, shift = blk[0] & 15;
                code = (i & 1) ? blk[1 + i / 2] & 15 : blk[1 + i / 2] >> 4;
            } else {
                filter = c ? blk[0] & 15 : blk[0] >> 4;
                shift = c ? blk[1] & 15 : blk[1] >> 4;
                code = c ? blk[2 + i] & 15 : blk[2 + i] >> 4;
            }
            iSNDxastep(code, shift, filter, dec.s1[c], dec.s2[c]);
        }
    }
    coder = dec;
    return out;
}
