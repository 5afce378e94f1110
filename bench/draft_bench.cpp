// A whole draft by the rules: 30 computer-managed boards of 25 slots, 750 picks from the
// full list of the league's players under the salary cap, against the list's own build as
// the baseline. Ratings are drawn from the player ids so that ties and cap refusals happen.
#include "benchleague.h"
#include "draft.h"
#include "fixmath.h"

#include <benchmark/benchmark.h>

namespace {

int rating(int team, int slot) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    return id < 0 ? 0 : 30 + id % 70;
}

bool prepare(benchmark::State &state) {
    if (!BENCH_LoadLeague()) {
        state.SkipWithError("no install tree");
        return false;
    }
    LEAGUE_seasonRating = rating;
    return true;
}

FEDRAFT_Pool pool, subset;

void BM_BuildPlayerList(benchmark::State &state) {
    if (!prepare(state)) return;
    for (auto _ : state) {
        LEAGUE_BuildPlayerList(&pool);
        benchmark::DoNotOptimize(pool.count);
    }
}
BENCHMARK(BM_BuildPlayerList)->Unit(benchmark::kMicrosecond);

void BM_WholeDraft(benchmark::State &state) {
    if (!prepare(state)) return;
    int32_t order[30];
    uint8_t none[30];
    for (int i = 0; i < 30; i++) order[i] = FEDRAFT_order1997[size_t(i)], none[i] = 0xFF;
    randseed(11);
    for (auto _ : state) {
        FEDRAFT_SetOrder(order, 30);
        FEDRAFT_state.career = 1;
        FEDRAFT_ResetDraft(&pool, &subset, none);
        int picks = 0;
        for (int round = 0; round < FEDRAFT_SLOTS; round++)
            for (int i = 0; i < 30; i++) {
                FEDRAFT_state.current = i;
                int picked = 0;
                picks += FEDRAFT_CpuPick(&FEDRAFT_state.boards[i], &pool, &subset, &picked,
                                         nullptr) == FEDRAFT_TAKEN;
            }
        if (picks != 750) state.SkipWithError("a board did not fill");
        benchmark::DoNotOptimize(picks);
    }
}
BENCHMARK(BM_WholeDraft)->Unit(benchmark::kMillisecond);

} // namespace
