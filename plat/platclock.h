// The clock the library's time base and every wait stand on. A metronome calls one beat
// function at a fixed rate; the clock keeps the time and measures waits against it.
//
// Two versions behind one table:
// - real: a metronome thread sleeping on clock_nanosleep (monotonic, absolute deadlines);
//   time is the monotonic clock.
// - manual: no thread. Beats happen only when the clock is advanced, each one running the
//   beat function on the advancing thread, and time moves on by one period per beat. A
//   wait on the driving thread (the thread that switched the manual clock on) advances
//   the clock itself, beat by beat, until its deadline or its descriptors are ready;
//   a wait on any other thread waits for the driving thread to advance it.
#pragma once

#include <cstdint>
#include <poll.h>

using PLATBEAT = void (*)();

constexpr uint64_t PLAT_FOREVER = UINT64_MAX; // a deadline that never comes
constexpr uint64_t PLAT_MS = 1000000;         // nanoseconds in a millisecond

struct PLATCLOCK {
    int manual; // 1 for the manual clock
    // The time in nanoseconds from an arbitrary start.
    uint64_t (*now)();
    // Starts the metronome at rate beats a second (1..1000), calling beat once a beat.
    // 1 when it runs, 0 when it could not be started.
    int (*start)(int rate, PLATBEAT beat);
    // Stops the metronome; no beat runs once it has returned (unless called by the beat).
    void (*stop)();
    // Waits until one of the descriptors is ready for reading or the deadline (a now()
    // value) has passed; count 0 is a plain sleep. >0 ready, 0 deadline, -1 failure.
    int (*waitfds)(pollfd *fds, int count, uint64_t deadline);
};

// The clock in use (the real one at load).
const PLATCLOCK *plat_clock();
// Switches to the manual clock (on) or back to the real one; the old version's metronome
// is stopped first. Switching the manual clock on makes the caller its driving thread.
void plat_clockmanual(int on);
// Manual clock: runs beats one after another on the calling thread. Nothing on the real
// clock.
void plat_clockadvance(int beats);
// Manual clock test seam: the next beats come late, as from a metronome that a busy machine
// holds up: time moves on over them, but the beat function does not run. 0 clears it.
// Nothing on the real clock.
void plat_clocklate(int beats);

// The metronome's schedule, in whole milliseconds of the system clock. The period is kept
// in 16.16 fixed point so that rates that do not divide 1000 keep their average.
struct PLATSCHEDULE {
    uint32_t period;   // milliseconds per beat, 16.16
    uint32_t fraction; // the low 16 bits of the millisecond carry
    int64_t due;       // the millisecond at which the next beat is due
};

// A schedule starting at nowms; the first plat_schedulenext books the first beat.
void plat_schedulestart(PLATSCHEDULE *s, int rate, int64_t nowms);
// Books one beat and answers the millisecond to sleep until before it: the due time moves
// on by one period and the sleep ends 1 ms before it. A beat with less than 2 ms to go
// comes 1 ms from now, so missed beats are caught up 1 ms apart; more than a second
// behind, the missed beats are dropped and the schedule starts again from now.
int64_t plat_schedulenext(PLATSCHEDULE *s, int64_t nowms);
