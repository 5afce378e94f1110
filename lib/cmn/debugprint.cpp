/*
 * Formats a message into a fixed-size line, cutting longer text short, and sends it to the one
 * output that debugoutput selects; a null channel skips the level test, and an unknown output
 * value drops the line.
 */
#include "debugprint.h"

#include "mono.h"

#include <cstdarg>
#include <cstdio>

std::atomic<int> debugoutput{DEBUGOUT_STDOUT};

void debugprintf(const debugchannel *channel, int level, const char *fmt, ...) {
    if (channel && level > channel->level) return;
    char line[DEBUGLINE_SIZE];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    switch (debugoutput.load()) {
        case DEBUGOUT_DEBUGGER: std::fputs(line, stderr); break;
        case DEBUGOUT_STDOUT:
            std::fputs(line, stdout);
            std::fflush(stdout);
            break;
        case DEBUGOUT_MONO: monoprintf("%s", line); break;
        default: break;
    }
}
