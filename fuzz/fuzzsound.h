// The body shared by the sample decoders' fuzz targets. The input's first four bytes choose
// the decoder (slot within the family, native or float form), its length in frames and its
// loop points; the rest is the sample data, held in a block of exactly its size. Streamed
// variants get the data as chunks through the fetch hook, each chunk's size and frame count
// taken from the data itself. Every decode writes into a block of exactly the frames asked
// for, so AddressSanitizer catches a read past the data or a write past the output.
#pragma once

#include "sndmix.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace fuzzsound {

inline const uint8_t *rest = nullptr;
inline size_t restsize = 0;
inline std::unique_ptr<uint8_t[]> chunk;

// Chunks: a byte of size (0..255), a byte of frames (0..255 x 4), then the chunk's bytes.
inline int fetch(const void **data, int32_t *frames, int32_t *bytes) {
    if (restsize < 2) {
        *data = nullptr;
        return 0;
    }
    size_t n = rest[0];
    *frames = rest[1] * 4;
    rest += 2, restsize -= 2;
    n = n < restsize ? n : restsize;
    chunk.reset(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(chunk.get(), rest, n);
    rest += n, restsize -= n;
    *data = chunk.get();
    *bytes = static_cast<int32_t>(n);
    return n == 0 ? 1 : 0; // an empty chunk stands for an underrun
}

inline int run(const uint8_t *data, size_t size, int firstslot, int slots, int channels[]) {
    if (size < 4 || size > 65536) return 0;
    const int slot = firstslot + data[0] % slots;
    const int native = (data[0] >> 6) & 1;
    const int32_t length = data[1] * 61;
    const int32_t loopstart = data[2] * 7;
    const int32_t loopend = data[3] * 13;
    const size_t n = size - 4;
    std::unique_ptr<uint8_t[]> payload(new uint8_t[n ? n : 1]);
    if (n) std::memcpy(payload.get(), data + 4, n);
    rest = payload.get();
    restsize = n;
    iSNDmixsetfetch(fetch);

    SNDCODECSETUP table[SNDCODEC_SLOTS];
    iSNDcodecinit(table, native);
    const size_t statesize = slot >= 24 ? sizeof(SNDSPEECHSTATE) : 512;
    std::unique_ptr<uint8_t[]> state(new uint8_t[statesize]);
    SNDDECODE decode = nullptr;
    SNDPOSITION position = nullptr;
    if (!table[slot]) return 0;
    table[slot](state.get(), payload.get(), static_cast<int32_t>(n), length, loopstart, loopend,
                &decode, &position);
    const int ch = channels[slot - firstslot];
    const size_t width = native ? (slot < 6 ? 1 : 2) : 4;
    int32_t total = 0;
    for (int call = 0; call < 12 && total < 8000; call++) {
        const int32_t frames = 1 + (call * 397 + data[0]) % 2048;
        std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(frames) * ch * width]);
        void *p = out.get();
        if (decode(state.get(), frames, &p) < 0) break;
        // Whatever was handed out must be readable for the frames asked for.
        volatile uint8_t sink = 0;
        const auto *b = static_cast<const uint8_t *>(p);
        sink = sink ^ b[0] ^ b[static_cast<size_t>(frames) * ch * width - 1];
        if (!native && slot >= 24) { // speech floats stay finite and bounded
            for (int32_t i = 0; i < frames; i++) {
                float v;
                std::memcpy(&v, b + 4 * i, 4);
                if (!std::isfinite(v) || std::fabs(v) > 65536.0f) __builtin_trap();
            }
        }
        if (position && position(state.get()) < 0) __builtin_trap();
        total += frames;
    }
    iSNDmixsetfetch(nullptr);
    return 0;
}

} // namespace fuzzsound
