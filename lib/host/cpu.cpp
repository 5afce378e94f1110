// Stand-in for processor detection until it exists: every x86-64 processor has MMX.
#include "cpu.h"

int32_t cpuspeed = 0;
int cpummx = 0;

void detectcpu() {
#if defined(__x86_64__)
    cpummx = 1;
#endif
}

int32_t getcpuspeed() { return cpuspeed; }
