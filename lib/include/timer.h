// The tick counter and the waits that count in ticks.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> tickcount; // raised once per tick

// Starts the timer at rate ticks a second (0 means 100).
void inittimer(int rate);
int timerrate();
void settickmark(int n);   // mark = tickcount + n
void waittickmark();       // until tickcount reaches the mark
void waitticks(int n);     // pumps the system tasks at least once, until n ticks have passed

// Test clock: while on, no thread raises tickcount; every wait advances it itself, tick
// by tick, so that long waits take no time.
void timermanual(int on);
