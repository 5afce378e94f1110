// The body shared by the decoder fuzz targets: the input, its first byte turned into one
// of the method's pack codes, is decoded into a block of exactly the size its header
// states, so that AddressSanitizer catches any read past the input or write past the output.
// The stated size is kept below 64 KB (its high byte cleared), which keeps each run short;
// the decoders' bounds do not depend on how large the size is.
#pragma once

#include "unpack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Clears the high byte of the size field of a packed header, when the input reaches it.
inline void fuzzsmallsize(uint8_t *packed, size_t size) {
    const size_t high = (packed[0] & PACK_EXTRA) ? 5 : 2;
    if (size > high) packed[high] = 0;
}

using FUZZDECODER = int32_t (*)(const void *packed, int32_t packedlen, void *out);

inline int fuzzdecode(const uint8_t *data, size_t size, FUZZDECODER decoder, const uint8_t *codes,
                      int ncodes) {
    if (size == 0 || size > PACK_MAXSIZE) return 0;
    const auto len = static_cast<int32_t>(size);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[size]);
    std::memcpy(packed.get(), data, size);
    packed[0] = codes[data[0] % ncodes];
    fuzzsmallsize(packed.get(), size);
    const int32_t stated = unpacksize(packed.get(), len);
    std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(stated)]);
    const int32_t result = decoder(packed.get(), len, out.get());
    // A decoder answers the stated size or 0, and the dispatcher agrees with it.
    if (result != 0 && result != stated) __builtin_trap();
    if (unpackquiet(packed.get(), len, out.get()) != result) __builtin_trap();
    return 0;
}
