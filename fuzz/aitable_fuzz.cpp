// The computer manager's tables (ZPTCHOUT.AIT .. ZSTEAL.AIT): the first byte picks the table
// and the rest is its file, read from a folder of its own by the manager's loader. A file
// shorter than its table leaves the table as it was; a longer one gives its table exactly the
// table's first bytes; no byte is written outside the table.
#include "fuzzfolder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "stats.h"
#include "strategy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The game around the manager, which the loader never reaches.
GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
STRATEGY_Journal STRATEGY_journal{};
STRATEGY_State STRATEGY_state{};
const char *INSTALL_DataPath(const char *name) { return name; }
int STATS_GetActorStat(int32_t, int, int, uint32_t) { return 0; }
int PLAYERDB_GetAttribute(const PLAYERDB_PlayerRatings *, int) { return 50; }
int PLAYERDB_GetPitcherAttribute(const PLAYERDB_PitcherRatings *, int) { return 50; }
int MANAGE_SideIsHuman(int) { return 0; }
int GAME_Rand15() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 1 << 14) return 0;
    const int table = data[0] % CPUMGR_TABLES;
    const CPUMGR_TableInfo &t = CPUMGR_tableInfo[table];
    const size_t bytes = size_t(t.rows * t.width);
    fuzzwrite(t.file, data + 1, size - 1);
    std::memset(CPUMGR_tables[table], 0x5A, bytes);
    const int taken = CPUMGR_LoadTable(table, fuzzfolder().c_str());
    if (taken != (size - 1 >= bytes ? 1 : 0)) __builtin_trap();
    for (size_t i = 0; i < bytes; i++)
        if (CPUMGR_tables[table][i] != (taken ? int8_t(data[1 + i]) : int8_t(0x5A)))
            __builtin_trap();
    // Every team's row lies inside its table.
    for (int team = -1; team < 40; team++)
        if (CPUMGR_TeamRow(team) < 0 || CPUMGR_TeamRow(team) >= 30) __builtin_trap();
    return 0;
}
