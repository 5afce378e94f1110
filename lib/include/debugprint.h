// Formatted debug lines. A channel's first word is its level; a line is printed when
// there is no channel or its level is at most the channel's level.
#pragma once

#include <atomic>

// The level is set from one thread while others print, so it is atomic.
struct debugchannel {
    std::atomic<int> level;
};

// Where debug lines go: 1 the debugger (standard error here), 2 standard output, 3 the
// monochrome console. 2 at start.
enum { DEBUGOUT_DEBUGGER = 1, DEBUGOUT_STDOUT = 2, DEBUGOUT_MONO = 3 };
extern std::atomic<int> debugoutput;

constexpr int DEBUGLINE_SIZE = 1024;

void debugprintf(const debugchannel *channel, int level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
