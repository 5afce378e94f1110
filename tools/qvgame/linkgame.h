// qvgame --link: one game between two qvgame processes over a direct TCP/IP link.
#pragma once

#include <cstdint>
#include <string>

// What the link mode uses of the rest of qvgame.
struct QVGAME_LinkHooks {
    int (*loadinstall)();                      // 0 when the install tree is loaded
    int (*findteam)(const std::string &name);  // the team's id, -1 when unknown
    void (*seedwords)(uint32_t seed);          // the game's seed words from a seed
    void (*printgame)(uint32_t seed, int innings, int ticks, int limit);
};

// argv[1] is "--link". Exit 0 finished, 3 the link was lost (or never opened), 2 usage,
// 1 no install tree.
int QVGAME_LinkMain(int argc, char **argv, const QVGAME_LinkHooks &hooks);
