// Threads, events, priorities, the library lock and the single-instance check.
//
// Every library thread is started through createthread. A thread keeps its priority on
// the library's seven-step scale (-3 idle .. 0 normal .. 3 time-critical) in its record;
// the system gets the nearest nice value, or a real-time class for 3, where it allows.
#pragma once

#include "mutex.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

using THREADFUNC = void (*)();

// A library thread. The caller owns the record and keeps it while the thread runs;
// createthread fills it.
struct THREAD {
    pthread_t handle{};               // the platform thread
    int32_t stacksize = 0;            // as requested; 0 = default
    std::atomic<int32_t> priority{0}; // library scale, -3..3
    int32_t reserved = 0;
    std::atomic<int32_t> id{0};       // platform thread id
    std::atomic<int32_t> attached{0}; // 1 until jointhread or removethread releases it
};

// Target of the priority and main-thread calls meaning the calling thread; a null target
// means the main thread, anything else names a THREAD record.
#define THISTHREAD (reinterpret_cast<THREAD *>(intptr_t{-1}))

// The library lock: a recursive lock around display surface work, socket calls and other
// shared platform state. Made by initthreads, never freed. Take windowlock first when
// both are needed.
extern std::atomic<MUTEX *> liblock;

// Registers the calling thread as the main thread and makes liblock; once per process.
// createthread, ismainthread, the priority calls and allocmutex run it when it has not
// run yet.
void initthreads();
// Starts function on a new thread with the stack size (0 = default) and priority; 1 on
// success, 0 on failure. The record is filled before the function starts.
int createthread(THREADFUNC function, int stacksize, int priority, THREAD *record);
// Not available here: a fatal report.
int createstackthread(THREADFUNC function, void *stack, int stacksize, int priority,
                      THREAD *record);
// Ends the thread at its next wait or sleep, unwinding its stack, and waits until it has
// ended; THISTHREAD ends the caller. Null (the main thread) is a fatal report.
void removethread(THREAD *record);
// Waits for the thread to end and releases it. Called on the thread itself it only marks
// the thread to be released when it ends. Does nothing for a released record.
void jointhread(THREAD *record);
// Ends the calling thread.
[[noreturn]] void exitthread();
// Sleeps the milliseconds on the system clock; 0 yields.
void threadsleep(int milliseconds);
// Sleeps ticks x 1000 / timer rate milliseconds (rate 100 while no timer runs), on the
// library's clock.
void sleepticks(int ticks);
// 1 when the caller is the target's thread; THISTHREAD always answers 1.
int ismainthread(THREAD *target = nullptr);
int getthreadpriority(THREAD *target);
// Outside -3..3 means normal (0).
void setthreadpriority(THREAD *target, int priority);
// One process-wide recursive section whose holder runs at priority 3; the priority it had
// is restored by endcriticalsection.
void startcriticalsection();
void endcriticalsection();

// Events: auto-reset (a wait or test takes the signal; one waiter wakes) or manual-reset
// (signalled until reset). Waits with a time-out count on the library's clock.
struct EVENTREC;
using EVENT = EVENTREC *;

EVENT createevent();                         // null on failure
EVENT createmanualevent();                   // null on failure
void setevent(THREAD *waiting, EVENT event); // the record is not needed here
void setevent(EVENT event);
void resetevent(EVENT event);
// Releases a thread that waits now on an auto-reset event; sets and at once resets a
// manual-reset one (a waiter may miss it).
void pulseevent(EVENT event);
// 1 when signalled now (taking the signal of an auto-reset event), else 0.
int testevent(EVENT event);
void waitevent(EVENT event);
// Waits up to ticks x 1000 / timer rate milliseconds (rate 100 while no timer runs);
// 1 when signalled, 0 on time-out.
int waiteventticks(EVENT event, int ticks);
// Waits for any of the events; answers the one that was signalled (null on failure).
EVENT waitevents(int count, const EVENT *events);
// As waitevents with a time-out in milliseconds (negative: none); null on time-out.
EVENT waitobjects(int count, const EVENT *events, int milliseconds);
void closeevent(EVENT event);
void setcloseevent(EVENT event);

// The system's last error value of the calling thread.
void setlasterror(int code);
int getlasterror();
// The library's error code (never set here: 0); with a buffer, writes
// "[%5d] sorry, not implemented" into it (at least 32 bytes).
int geterrorstring(char *buffer);

// 0 for the first copy of the program. A second copy asks the first to come forward, says so
// on standard error ("TITLE is already running: it was brought forward.") and ends through
// exitprogram.
int singleinstance(const char *title);
// The title the single-instance check was given (the window uses it too); null before.
const char *instancename();
