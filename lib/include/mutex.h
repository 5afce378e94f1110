// The library's lock record: a recursive lock owned by one thread at a time, taken from a
// pooled free list. Queues, heaps, stream sets, the secondary timer and the library lock
// each own one.
#pragma once

#include <cstdint>
#include <pthread.h>

constexpr uint32_t MUTEX_FREETAG = 0x46524545; // "FREE": the record sits in the free list

struct MUTEX {
    MUTEX *next;        // next free record while in the free list
    uint32_t tag;       // MUTEX_FREETAG while free, 0 while allocated
    pthread_mutex_t cs; // the lock itself (recursive)
};

// A new lock, or null when the pool cannot grow. Registers the main thread first when no
// thread has been registered yet.
MUTEX *allocmutex();
// allocmutex without the registration: for the thread registry, which makes the library
// lock while it registers the main thread.
MUTEX *newmutex();
// Returns the lock to the pool; null does nothing, a record already free is a fatal report.
void freemutex(MUTEX *m);
// Enter and leave; the owning thread may enter again. A null lock does nothing.
void lockmutex(MUTEX *m);
void unlockmutex(MUTEX *m);
