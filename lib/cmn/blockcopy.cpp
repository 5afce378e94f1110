// Block copies: the destination is aligned first (a byte, a 16-bit and a 32-bit word as
// needed), then the bulk moves in blocks of the routine's width, then 4-, 2- and 1-byte
// tails. Every load and store goes through memcpy, so any alignment of the source is fine.
#include "blit.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using u8 = uint8_t;

// Aligns the destination to `to` bytes (at most the count), moving both pointers.
void alignhead(u8 *&d, const u8 *&s, size_t &n, size_t to) {
    for (size_t step = 1; step < to && n; step *= 2) {
        if ((reinterpret_cast<uintptr_t>(d) & step) && n >= step) {
            std::memcpy(d, s, step);
            d += step;
            s += step;
            n -= step;
        }
    }
}

void tails(u8 *d, const u8 *s, size_t n) {
    for (size_t step = 8; step >= 1; step /= 2) {
        while (n >= step) {
            std::memcpy(d, s, step);
            d += step;
            s += step;
            n -= step;
        }
    }
}

template <typename Word, size_t BLOCK> void copywords(u8 *&d, const u8 *&s, size_t &n) {
    while (n >= BLOCK) {
        for (size_t i = 0; i < BLOCK; i += sizeof(Word)) {
            Word w;
            std::memcpy(&w, s + i, sizeof w);
            std::memcpy(d + i, &w, sizeof w);
        }
        d += BLOCK;
        s += BLOCK;
        n -= BLOCK;
    }
}

// 64-bit moves: 128-byte blocks when the destination is 8-byte aligned, then 32 and 8.
template <typename Word> void copy64(void *dst, const void *src, size_t n) {
    auto *d = static_cast<u8 *>(dst);
    const auto *s = static_cast<const u8 *>(src);
    alignhead(d, s, n, 8);
    if ((reinterpret_cast<uintptr_t>(d) & 7) == 0) copywords<Word, 128>(d, s, n);
    copywords<Word, 32>(d, s, n);
    copywords<Word, 8>(d, s, n);
    tails(d, s, n);
}

} // namespace

void blockcopy(void *dst, const void *src, size_t n) {
    auto *d = static_cast<u8 *>(dst);
    const auto *s = static_cast<const u8 *>(src);
    alignhead(d, s, n, 4);
    copywords<uint32_t, 32>(d, s, n);
    tails(d, s, n);
}

void blockcopyfpu(void *dst, const void *src, size_t n) { copy64<uint64_t>(dst, src, n); }
// Doubles moved as values: a load and a store of a double keep every bit pattern.
void blockcopyfpu2(void *dst, const void *src, size_t n) { copy64<double>(dst, src, n); }

void blockcopymmx(void *dst, const void *src, size_t n) {
#if defined(__SSE2__)
    auto *d = static_cast<u8 *>(dst);
    const auto *s = static_cast<const u8 *>(src);
    alignhead(d, s, n, 8);
    while (n >= 32) {
        for (int i = 0; i < 32; i += 8)
            _mm_storel_epi64(reinterpret_cast<__m128i *>(d + i),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + i)));
        d += 32;
        s += 32;
        n -= 32;
    }
    tails(d, s, n);
#else
    copy64<uint64_t>(dst, src, n);
#endif
}

void blockcopyrow(const void *s, void *d, int n) { blockcopy(d, s, size_t(n)); }
void blockcopyfpurow(const void *s, void *d, int n) { blockcopyfpu(d, s, size_t(n)); }
void blockcopyfpu2row(const void *s, void *d, int n) { blockcopyfpu2(d, s, size_t(n)); }
void blockcopymmxrow(const void *s, void *d, int n) { blockcopymmx(d, s, size_t(n)); }
