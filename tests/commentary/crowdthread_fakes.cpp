// The thread build has no game libraries: the crowd's thread test links the crowd and the
// audio front with these few records and services of the game in their place.
#include "fe.h"
#include "gameblock.h"
#include "install.h"
#include "pbp.h"
#include "playerdb.h"
#include "stats.h"

#include <cstdio>

GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
FE_Settings FE_settings{};
INSTALL_Paths INSTALL_paths{};

namespace {
char joined[INSTALL_RESULTSIZE];
const char *join(int key, const char *name) {
    std::snprintf(joined, sizeof joined, "%s/%s", INSTALL_paths.path[key], name);
    return joined;
}
} // namespace

const char *INSTALL_SfxPath(const char *name) { return join(INSTALL_SFX, name); }
const char *INSTALL_PbypPath(const char *name) { return join(INSTALL_PBYP, name); }
int PBP_SpeechIdle() { return 1; }
int STATS_GetPlayerStat(int, int, int, int, uint32_t) { return 0; }
int PLAYERDB_GetAttribute(const PLAYERDB_PlayerRatings *, int) { return 0; }
