// Reserve and release of mixed sizes in the main heap, against malloc and free (the
// baseline). Each run keeps a ring of live blocks: every step frees the oldest block and
// takes a new one, so the heap holds a steady, fragmented population.
#include "mem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr size_t RING = 512;

// Mostly small blocks, some medium, a few large, from a fixed seed.
const std::vector<int32_t> &sizes() {
    static const std::vector<int32_t> table = [] {
        std::mt19937 rng(0x5EED);
        std::vector<int32_t> t(4096);
        for (auto &s : t) {
            const uint32_t r = rng() % 100;
            s = static_cast<int32_t>(r < 70   ? 8 + rng() % 120
                                     : r < 95 ? 128 + rng() % 1900
                                              : 2048 + rng() % 14000);
        }
        return t;
    }();
    return table;
}

struct MallocRing {
    std::vector<void *> slots = std::vector<void *>(RING, nullptr);
    size_t next = 0;
    void step(int32_t size) {
        std::free(slots[next % RING]);
        slots[next % RING] = std::malloc(static_cast<size_t>(size));
        next++;
    }
    ~MallocRing() {
        for (void *p : slots) std::free(p);
    }
};

struct HeapRing {
    const char *name;
    std::vector<void *> slots = std::vector<void *>(RING, nullptr);
    size_t next = 0;
    explicit HeapRing(const char *n) : name(n) { initram(); }
    void step(int32_t size) {
        if (void *old = slots[next % RING]) releasememadr(old);
        slots[next % RING] = reservememadr(name, size, 0);
        next++;
    }
    ~HeapRing() {
        for (void *p : slots)
            if (p) releasememadr(p);
    }
};

template <typename Ring> void runring(benchmark::State &state, Ring &ring) {
    const auto &table = sizes();
    size_t i = 0;
    for (auto _ : state) {
        ring.step(table[i++ % table.size()]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_MallocFreeBaseline(benchmark::State &state) {
    MallocRing ring;
    runring(state, ring);
}
BENCHMARK(BM_MallocFreeBaseline);

void BM_ReserveRelease(benchmark::State &state) {
    HeapRing ring(nullptr);
    runring(state, ring);
}
BENCHMARK(BM_ReserveRelease);

void BM_ReserveReleaseNamed(benchmark::State &state) {
    HeapRing ring("TEXTURE");
    runring(state, ring);
}
BENCHMARK(BM_ReserveReleaseNamed);

// The same batch of steps through both allocators; the counter is heap time / malloc time.
void BM_HeapToMallocRatio(benchmark::State &state) {
    using clock = std::chrono::steady_clock;
    constexpr int BATCH = 4096;
    const auto &table = sizes();
    MallocRing mring;
    HeapRing hring(nullptr);
    double malloctime = 0, heaptime = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int k = 0; k < BATCH; k++) mring.step(table[static_cast<size_t>(k)]);
        benchmark::ClobberMemory();
        const auto t1 = clock::now();
        for (int k = 0; k < BATCH; k++) hring.step(table[static_cast<size_t>(k)]);
        benchmark::ClobberMemory();
        const auto t2 = clock::now();
        malloctime += std::chrono::duration<double>(t1 - t0).count();
        heaptime += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["heap_per_malloc"] = malloctime > 0 ? heaptime / malloctime : 0;
}
BENCHMARK(BM_HeapToMallocRatio);

} // namespace
