// The linear resampler's walk, shared by both kernel sets: which source frames a block
// needs, where carried frames go, and what is carried into the next block. The per-set
// arithmetic is the LERP type's run(source, position, step, frames, dest).
#pragma once

#include "sndmix.h"

#include <cstring>

int32_t mixclampstep(int32_t step);
int32_t mixpassneeded(SNDRESAMPLE *r, int32_t n);
void mixpassresample(SNDRESAMPLE *r, int32_t n, const void *source, void **dest);

template <typename L> int32_t linneeded(SNDRESAMPLE *r, int32_t n) {
    if (n <= 0) return r->want = 0;
    const int64_t last =
        (static_cast<int64_t>(r->pos) + static_cast<int64_t>(r->step) * (n - 1)) >> 16;
    const int64_t need = last + 2 - r->carry;
    r->want = need > 0 ? static_cast<int32_t>(need) : 0;
    return r->want;
}

template <typename L> void linresample(SNDRESAMPLE *r, int32_t n, const void *source, void **dest) {
    using T = typename L::T;
    constexpr int C = L::channels;
    constexpr size_t fs = sizeof(T) * C;
    if (n <= 0) return;
    const T *s = static_cast<const T *>(source);
    if (r->carry > 0) {
        // The carried frames go in front of the decoded ones, into the scratch's headroom.
        uint8_t *scratch = iSNDmixscratch();
        if (source != scratch) std::memmove(scratch, source, static_cast<size_t>(r->want) * fs);
        uint8_t *front = scratch - r->carry * fs;
        std::memcpy(front, r->carried, r->carry * fs);
        s = reinterpret_cast<const T *>(front);
    }
    L::run(s, r->pos, r->step, n, static_cast<T *>(*dest));
    const int64_t end = static_cast<int64_t>(r->pos) + static_cast<int64_t>(r->step) * n;
    const int64_t avail = r->carry + r->want;
    const int64_t i = end >> 16;
    if (i >= avail) {
        r->carry = 0;
        r->pos = static_cast<int32_t>(end - (avail << 16));
    } else {
        r->carry = static_cast<int32_t>(avail - i);
        std::memcpy(r->carried, s + i * C, r->carry * fs);
        r->pos = static_cast<int32_t>(end & 0xFFFF);
    }
    r->primed = 1;
}

template <typename L> void linsetpitch(SNDRESAMPLE *r, int32_t step) {
    step = mixclampstep(step);
    const int32_t old = r->step;
    const bool keep =
        old == step || (old < 0x10000 && step < 0x10000) || (old > 0x10000 && step > 0x10000);
    if (!keep) {
        r->pos = 0;
        r->carry = 0;
        r->primed = 0;
    }
    r->step = step;
    if (step == 0x10000) {
        *r->needed = mixpassneeded;
        *r->resample = mixpassresample;
    } else {
        *r->needed = linneeded<L>;
        *r->resample = linresample<L>;
    }
}

template <typename L>
void linsetup(SNDRESAMPLE *r, SNDSETPITCH *setpitch, SNDFRAMESNEEDED *needed,
              SNDRESAMPLEOP *resample) {
    std::memset(r, 0, sizeof *r);
    r->setpitch = setpitch;
    r->needed = needed;
    r->resample = resample;
    r->step = 0x10000;
    *setpitch = linsetpitch<L>;
    *needed = mixpassneeded;
    *resample = mixpassresample;
}
