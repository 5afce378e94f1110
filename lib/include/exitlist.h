// Functions run once as the program ends, the last registered first.
#pragma once

using EXITFUNC = void (*)();

constexpr int EXITLIST_SIZE = 32;

// 0, or -1 when the list is full or has already run.
int addexitfunc(EXITFUNC func);
int registerexit(EXITFUNC func);
// Runs the registered functions once; later calls do nothing.
void runexitfuncs();
// Ends the process with status 0 through the standard exit (which runs the list).
[[noreturn]] void exitprogram();
