#include "exitlist.h"

#include "platwindow.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex exitlock;
std::array<EXITFUNC, EXITLIST_SIZE> exitfuncs{};
int exitcount = 0; // EXITLIST_SIZE + 1 once the list has run
bool exithooked = false;
} // namespace

int addexitfunc(EXITFUNC func) {
    std::lock_guard<std::mutex> hold(exitlock);
    if (exitcount >= EXITLIST_SIZE) return -1;
    if (!exithooked) {
        // The run-time runs the list at exit, whichever way the process leaves.
        std::atexit(runexitfuncs);
        exithooked = true;
    }
    exitfuncs[exitcount++] = func;
    return 0;
}

int registerexit(EXITFUNC func) { return addexitfunc(func); }

void runexitfuncs() {
    // Never run from the display's own thread while the program may still be drawing: the
    // process ends there at once.
    plat_exitfromwindowhost();
    std::array<EXITFUNC, EXITLIST_SIZE> run{};
    int n;
    {
        std::lock_guard<std::mutex> hold(exitlock);
        if (exitcount > EXITLIST_SIZE) return;
        n = exitcount;
        run = exitfuncs;
        exitcount = EXITLIST_SIZE + 1;
    }
    // Outside the lock: an exit function may itself try to register and must get -1.
    for (int i = n - 1; i >= 0; i--)
        if (run[i]) run[i]();
}

void exitprogram() { std::exit(0); }
