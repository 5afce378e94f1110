// Processor detection and clock speed.
//
// detectcpu describes the processor from its identification instruction so that copy,
// span and mixing routines can pick their variant; getcpuspeed measures the clock against
// the tick counter and snaps the figure to a marketed speed. The description is written
// by whoever calls detectcpu (the start-up, the mixer's set-up) and read by other threads
// afterwards, so its words are atomic.
#pragma once

#include <atomic>
#include <cstdint>

// The vendor text of identification leaf 0 (EBX, EDX, ECX), NUL-terminated; empty when
// the processor has no identification instruction.
extern char cpuvendor[13];
extern std::atomic<int32_t> cpufamily;  // bits 8..11 of leaf 1's EAX; 0 without leaf 1
extern std::atomic<int32_t> cpupentium; // family 5 or later
extern std::atomic<int32_t> cpup6;      // family 6 or later
extern std::atomic<int32_t> cpummx;     // the multimedia extension, or the ISMMX value
extern std::atomic<int32_t> cputsc;     // the time-stamp counter
extern std::atomic<int32_t> cpucyrix;   // "CyrixInstead", or the division test
// The snapped clock in Hz; 0 until getcpuspeed has run. Clocks above 2147 MHz store
// INT32_MAX: the figure is a signed 32-bit word.
extern std::atomic<int32_t> cpuspeed;

// Clears the description and fills it again. When the environment holds ISMMX, cpummx
// takes its value read as a decimal integer (on a processor with identification leaf 1).
void detectcpu();
// Measures the clock (about a second), stores the snapped speed in cpuspeed and returns
// it. The timer must run: without it this is a fatal report.
int32_t getcpuspeed();

// Where detection and measurement get their facts. Tests put a made-up processor here;
// null goes back to the processor's own instruction and counters.
struct CPUQUERY {
    int (*hascpuid)();
    void (*cpuidquery)(uint32_t out[4], uint32_t leaf); // eax, ebx, edx, ecx
    int (*iscyrix)();
    uint64_t (*timestamp)(); // the time-stamp counter
};
void setcpuquery(const CPUQUERY *query);
