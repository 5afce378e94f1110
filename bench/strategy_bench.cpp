// The computer manager's per-pitch work (its offensive call, the batter's approach and the
// defensive decisions), in pitches per second, against the baseline of the same number of
// bare draws from the game's generator: the decisions should cost a few draws each.
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "strategy.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void setup() {
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    for (int t = 0; t < CPUMGR_TABLES; t++)
        for (int i = 0; i < CPUMGR_tableInfo[t].rows * CPUMGR_tableInfo[t].width; i++)
            CPUMGR_tables[t][i] = int8_t(i % 7 - 2);
    for (int32_t &r : GAME_block.runners) r = GAME_NONE;
    GAME_block.runners[1] = 15;
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[GAME_INNING] = 7;
    for (int c = 0; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
    GAME_block.catcher = 0, GAME_block.pitcher = 1, GAME_block.batter = 13,
    GAME_block.onDeckBatter = 14;
    for (int a = 0; a < GAME_ACTORS; a++) {
        GAME_actors[a].teamBits = uint32_t(a % 10) | (a >= 10 ? GAME_TB_SIDE : 0u);
        GAME_actors[a].ratings = (a / 10) * GAME_ROSTERSLOTS + a % 10;
        for (int id : {15, 16, 17, 19, 22})
            PLAYERDB_SetAttribute(&GAME_block.gamePlayers[size_t(a / 10)][size_t(a % 10)], id,
                                  20 + 7 * a % 80);
    }
}

constexpr int PITCHES = 256;

} // namespace

static void BM_DrawsBaseline(benchmark::State &state) {
    setup();
    for (auto _ : state)
        for (int i = 0; i < PITCHES * 8; i++) benchmark::DoNotOptimize(GAME_Rand15());
    state.SetItemsProcessed(state.iterations() * PITCHES);
}
BENCHMARK(BM_DrawsBaseline);

static void BM_PitchDecisions(benchmark::State &state) {
    setup();
    for (auto _ : state) {
        for (int i = 0; i < PITCHES; i++) {
            GAME_state[GAME_BALLS] = uint8_t(i % 4);
            GAME_state[GAME_STRIKES] = uint8_t(i / 4 % 3);
            CPUMGR_ChooseOffense();
            CPUMGR_ChooseBatterApproach();
            benchmark::DoNotOptimize(CPUMGR_DecidePitchOut());
            benchmark::DoNotOptimize(CPUMGR_DecideIntentionalWalk(14));
            benchmark::DoNotOptimize(CPUMGR_DecideSteal(15));
        }
    }
    state.SetItemsProcessed(state.iterations() * PITCHES);
}
BENCHMARK(BM_PitchDecisions);
