// The IMA ADPCM encoder: each sample gets the code whose decoding (the library's own step)
// lands nearest to it.
#include "sndcodec.h"
#include "sndmix.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The decoder's move for the magnitude bits m (0-7) of a code at step s: strictly growing
// with m for every step of the table (the smallest is 7).
inline int32_t magnitude(int32_t s, int m) {
    return (s >> 3) + ((m & 4) ? s : 0) + ((m & 2) ? s >> 1 : 0) + ((m & 1) ? s >> 2 : 0);
}

// The largest magnitude whose move falls short of gap, or -1 when the smallest reaches it.
inline int shortof(int32_t s, int32_t gap) {
    if (magnitude(s, 0) >= gap) return -1;
    int m = magnitude(s, 4) < gap ? 4 : 0;
    if (magnitude(s, m | 2) < gap) m |= 2;
    if (magnitude(s, m | 1) < gap) m |= 1;
    return m;
}

// The code whose decoding lands nearest to the target from the state, the lowest code of
// equally near ones; the state moves on with it. Codes 0-7 move up and 8-15 down, farther as
// the magnitude grows, so only the moves either side of the target on its own side can be
// nearest, against the smallest move the other way (which the clamp at full scale can make
// nearer still).
int encodeone(int32_t target, int32_t &predictor, int32_t &index) {
    const int32_t s = SNDIMA_steps[index], p = predictor;
    auto up = [&](int m) { return std::min<int32_t>(p + magnitude(s, m), 32767); };
    auto down = [&](int m) { return std::max<int32_t>(p - magnitude(s, m), -32768); };
    int code;
    int32_t value;
    if (target >= p) {
        const int m = shortof(s, target - p);
        if (m < 0 || m == 7) {
            code = m < 0 ? 0 : 7;
            value = up(code);
        } else {
            const int32_t below = up(m), above = up(m + 1);
            code = target - below <= above - target ? m : m + 1;
            value = code == m ? below : above;
        }
        const int32_t other = down(0);
        if (target - other < std::abs(value - target)) code = 8, value = other;
    } else {
        const int m = shortof(s, p - target);
        int pick;
        if (m < 0 || m == 7) {
            pick = m < 0 ? 0 : 7;
            value = down(pick);
        } else {
            const int32_t above = down(m), below = down(m + 1);
            pick = above - target <= target - below ? m : m + 1;
            value = pick == m ? above : below;
        }
        code = 8 + pick;
        const int32_t other = up(0);
        if (other - target <= std::abs(value - target)) code = 0, value = other;
    }
    predictor = value;
    index = std::clamp(index + SNDIMA_indexstep[code & 7], 0, 88);
    return code;
}

std::vector<int> codesfor(const int16_t *samples, int32_t frames, int channels, IMACODER &coder) {
    std::vector<int> codes(static_cast<size_t>(frames) * channels);
    for (int32_t f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++)
            codes[static_cast<size_t>(f) * channels + c] = encodeone(
                samples[static_cast<size_t>(f) * channels + c], coder.predictor[c], coder.index[c]);
    return codes;
}

std::vector<uint8_t> packcodes(const std::vector<int> &codes, int channels) {
    std::vector<uint8_t> out((codes.size() + 1) / 2, 0);
    for (size_t i = 0; i < codes.size(); i++) {
        // Mono: high nibble first. Stereo: left high, right low - the same order.
        (void)channels;
        out[i / 2] |= static_cast<uint8_t>((i & 1) ? codes[i] : codes[i] << 4);
    }
    return out;
}

// Decodes codes from a state (the decoder's arithmetic), answering the state at the end.
IMACODER decodefrom(IMACODER s, const std::vector<int> &codes, size_t from, size_t to,
                    int channels) {
    for (size_t i = from; i < to; i++) {
        const int c = static_cast<int>(i % channels);
        iSNDimastep(s.predictor[c], s.index[c], codes[i]);
    }
    return s;
}

bool same(const IMACODER &a, const IMACODER &b, int channels) {
    for (int c = 0; c < channels; c++)
        if (a.predictor[c] != b.predictor[c] || a.index[c] != b.index[c]) return false;
    return true;
}

} // namespace

std::vector<uint8_t> IMA_Encode(const int16_t *samples, int32_t frames, int channels,
                                IMACODER &coder) {
    return packcodes(codesfor(samples, frames, channels, coder), channels);
}

std::vector<uint8_t> IMA_EncodeLoop(const int16_t *samples, int32_t loopstart, int32_t loopend,
                                    int channels) {
    IMACODER coder;
    std::vector<int> codes = codesfor(samples, loopstart, channels, coder);
    const IMACODER atstart = coder; // the first pass reaches the loop start in this state
    std::vector<int> body = codesfor(samples + static_cast<size_t>(loopstart) * channels,
                                     loopend - loopstart, channels, coder);
    // The repeats start from the state the first pass has at the loop end; code the body for
    // that state until the body's own first pass ends in it again.
    IMACODER repeat = decodefrom(atstart, body, 0, body.size(), channels);
    for (int round = 0; round < 32; round++) {
        IMACODER from = repeat;
        std::vector<int> next = codesfor(samples + static_cast<size_t>(loopstart) * channels,
                                         loopend - loopstart, channels, from);
        const IMACODER end = decodefrom(atstart, next, 0, next.size(), channels);
        body = next;
        if (same(end, repeat, channels)) break;
        repeat = end;
    }
    codes.insert(codes.end(), body.begin(), body.end());
    return packcodes(codes, channels);
}

std::vector<uint8_t> IMA_EncodeChunk(const int16_t *samples, int32_t frames, int channels,
                                     IMACODER &coder) {
    std::vector<uint8_t> out(8, 0);
    for (int c = 0; c < channels; c++) {
        out[4 * c] = static_cast<uint8_t>(coder.predictor[c]);
        out[4 * c + 1] = static_cast<uint8_t>(coder.predictor[c] >> 8);
        out[4 * c + 2] = static_cast<uint8_t>(coder.index[c]);
    }
    const std::vector<uint8_t> codes = IMA_Encode(samples, frames, channels, coder);
    out.insert(out.end(), codes.begin(), codes.end());
    return out;
}
