// The build's install tree for benchmarks that read the data set: QV_INSTALL, else the
// install folder beside the bin folder. Opening it makes it the working folder and reads its
// install.dat; false without a tree.
#pragma once

#include "install.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

inline bool BENCH_OpenInstall() {
    std::filesystem::path root;
    if (const char *env = std::getenv("QV_INSTALL")) root = env;
    if (root.empty()) {
        char exe[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) root = std::filesystem::path(exe).parent_path().parent_path() / "install";
    }
    return !root.empty() && chdir(root.c_str()) == 0 && INSTALL_ReadPaths("install.dat");
}
