// The league of the build's install tree for benchmarks that play games: QV_INSTALL, else
// the install folder beside the bin folder. Loaded once; false without a tree.
#pragma once

#include "fileio.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "timer.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

inline bool BENCH_LoadLeague() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    loaded = 0;
    std::filesystem::path root;
    if (const char *env = std::getenv("QV_INSTALL")) root = env;
    if (root.empty()) {
        char exe[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) root = std::filesystem::path(exe).parent_path().parent_path() / "install";
    }
    if (root.empty() || chdir(root.c_str()) || !INSTALL_ReadPaths("install.dat")) return false;
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    timermanual(1);
    if (!timerrate()) inittimer(100);
    if (!ramheapexists()) initram();
    if (!PLAYERDB_Load()) return false;
    LEAGUE_Init();
    loaded = 1;
    return true;
}
