// Processor detection and clock speed.
#pragma once

#include <cstdint>

extern int32_t cpuspeed; // measured clock in Hz; 0 until getcpuspeed has run
extern int cpummx;

void detectcpu();
int32_t getcpuspeed();
