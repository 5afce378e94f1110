// The booth started on a blank play-by-play bank in a test's own folder: every offset and
// every byte of the bank zero, the game not headless and the announcer at full volume, so
// that what the booth chooses can be read from its queue.
#pragma once
#include "audio.h"
#include "gamestate.h"
#include "install.h"
#include "pbp.h"
#include "testutil.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace pbptest {

inline void startblankbooth(const std::filesystem::path &dir) {
    qvtest::writefile(dir / "zpbypdat.off", std::string(size_t(PBP_OFFSETBYTES), '\0'));
    qvtest::writefile(dir / "zpbypdat.big", std::string(256, '\0'));
    std::snprintf(INSTALL_paths.path[INSTALL_PBYP], INSTALL_PATHSIZE, "%s", dir.c_str());
    GAME_state[GAME_HEADLESS] = 0;
    AUDIO_streamsEnabled = 1;
    AUDIO_announcerVolume = 0x10000;
    PBP_Init();
}

} // namespace pbptest
