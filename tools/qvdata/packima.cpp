// The IMA ADPCM encoder: each sample gets the code whose decoding (the library's own step)
// lands nearest to it.
#include "sndcodec.h"
#include "sndmix.h"

#include <cstdlib>

namespace {

// The code nearest to the target from the state; the state moves on with it.
int encodeone(int32_t target, int32_t &predictor, int32_t &index) {
    int best = 0;
    int64_t besterr = -1;
    for (int code = 0; code < 16; code++) {
        int32_t p = predictor, i = index;
        const int64_t err = std::llabs(static_cast<int64_t>(iSNDimastep(p, i, code)) - target);
        if (besterr < 0 || err < besterr) {
            besterr = err;
            best = code;
        }
    }
    iSNDimastep(predictor, index, best);
    return best;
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
