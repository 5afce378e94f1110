// The program's time base: the tick counter, the timer callbacks, the timer hook, the
// secondary timer and the waits that count in ticks.
//
// A metronome (the library's clock) beats at the timer rate. On each beat, unless the
// timers are held, the timer thread raises tickcount and taskclock and runs the timer
// list; the hook thread runs the timer hook and the secondary thread runs the secondary
// list, held or not. On the manual clock there are no threads: each beat runs the same
// steps in that order on the thread that advances the clock.
#pragma once

#include <atomic>
#include <cstdint>

using TIMERFUNC = void (*)();

constexpr int TIMERLIST_SIZE = 8; // slots of the timer list and of the secondary list

extern std::atomic<uint32_t> tickcount; // ticks since inittimer or resetticks
extern std::atomic<uint32_t> taskclock; // raised with tickcount; the system tasks' clock
// cleartimers while the timer runs; the abort report calls it before its message.
extern std::atomic<TIMERFUNC> timerclearhook;

// Starts the timer at rate ticks a second (0 means 100; 1..1000) and waits for its first
// tick, up to TIMER_FIRSTTICKMS of the clock (a loaded machine may give the timer's threads
// their first turn seconds late). A bad rate or a timer that cannot start is a fatal report.
void inittimer(int rate);
constexpr int TIMER_FIRSTTICKMS = 30000;
// Stops the timer and its thread and resets the timer state; the list is kept.
void killtimer();
// Ticks a second while the timer runs, else 0.
int timerrate();

// The timer list: up to 8 functions run in order on the timer thread after each tick.
// A second addtimer of a listed function does nothing; a ninth is a fatal report.
void addtimer(TIMERFUNC function);
// Removes the function and closes the gap. When the function is running on the timer
// thread, waits until it has returned (unless called from that thread).
void removetimer(TIMERFUNC function);
int counttimers();
void cleartimers();
// While held, ticks are lost: tickcount stands and the list does not run. The hook and
// the secondary timer run on.
void holdtimers();
void releasetimers(); // lowers the hold count unless it is 0

// The timer hook runs on its own time-critical thread once at start and once a beat.
// Null stops that thread (waiting for it to end); another function replaces the hook.
void settimerhook(TIMERFUNC function);

// The secondary timer: up to 8 functions run in order on the secondary thread once a
// beat. It starts with its first function and stops when its list becomes empty.
void wininittimer();
void addsectimer(TIMERFUNC function); // listed or full: nothing
void removesectimer(TIMERFUNC function);
void killsectimer();
void wakesectimer();

// Tick reads and waits, all on tickcount.
uint32_t readticks();
uint32_t ticksince(uint32_t t);
uint32_t tickdelta(); // ticks since the previous call (the first counts from 0)
void resetticks();
void settickmark(int n); // mark = tickcount + n
void waittickmark();     // until tickcount reaches the mark; pumps nothing
int tickmarkreached();   // 1 once tickcount has reached the mark
void waitticks(int n);   // pumps the system tasks at least once, until n ticks have passed
// One step of a tick wait: about a millisecond on the real clock, one beat on the manual
// clock's driving thread.
void tickpause();

// Test seam: 1 puts the library on the manual clock driven by the caller, 0 back on the
// real one. The running timer, hook and secondary list move over to the new clock.
void timermanual(int on);
