#include "mutex.h"

#include "fatal.h"
#include "thread.h"

#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// The pool: records cut from whole pages that are never returned. The free list has its
// own lock, so threads may allocate and free at the same time.
std::mutex poollock;
MUTEX *freelist = nullptr;
size_t growcount = 32;

// Asks the system for growcount records rounded up to whole pages and pushes them onto
// the free list in address order, so the highest address is handed out first.
bool growpool() {
    long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) page = 4096;
    const size_t pagesize = static_cast<size_t>(page);
    const size_t bytes = (growcount * sizeof(MUTEX) + pagesize - 1) / pagesize * pagesize;
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    const size_t made = bytes / sizeof(MUTEX);
    auto *records = static_cast<MUTEX *>(block);
    for (size_t i = 0; i < made; i++) {
        records[i].tag = MUTEX_FREETAG;
        records[i].next = freelist;
        freelist = &records[i];
    }
    growcount = made;
    return true;
}
} // namespace

// Takes a record without touching the thread registry; the registry's own library lock
// comes from here.
MUTEX *newmutex() {
    MUTEX *m;
    {
        std::lock_guard<std::mutex> hold(poollock);
        if (!freelist && !growpool()) return nullptr;
        m = freelist;
        freelist = m->next;
    }
    std::memset(m, 0, sizeof *m);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m->cs, &attr);
    pthread_mutexattr_destroy(&attr);
    return m;
}

MUTEX *allocmutex() {
    initthreads();
    return newmutex();
}

void freemutex(MUTEX *m) {
    if (!m) return;
    std::unique_lock<std::mutex> hold(poollock);
    if (m->tag == MUTEX_FREETAG) {
        hold.unlock();
        FATALERROR("freemutex - FREEING AN UNALLOCATED MUTEX (%08x).\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(m)));
    }
    pthread_mutex_destroy(&m->cs);
    m->tag = MUTEX_FREETAG;
    m->next = freelist;
    freelist = m;
}

void lockmutex(MUTEX *m) {
    if (m) pthread_mutex_lock(&m->cs);
}

void unlockmutex(MUTEX *m) {
    if (m) pthread_mutex_unlock(&m->cs);
}
