// Processor identification primitives.
#pragma once

#include <cstdint>

// Non-zero when the processor has the CPUID instruction.
int hascpuid();
// Runs CPUID for the leaf; out receives eax, ebx, edx, ecx in that order, so that the
// vendor string of leaf 0 reads in order from out[1]. Zeros where there is no CPUID.
void cpuidquery(uint32_t out[4], uint32_t leaf);
// 1 when a division leaves the arithmetic flags as they were (a Cyrix trait), else 0.
int iscyrix();
