// Stand-in for the debug console until its cell screen exists: lines go to standard error.
#include "mono.h"

#include <cstdarg>
#include <cstdio>

void monoprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}
