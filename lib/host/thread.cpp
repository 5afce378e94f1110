// Stand-in for the thread module until threads, events and the library lock exist.
#include "thread.h"

#include <atomic>
#include <thread>

static std::atomic<bool> threadsready{false};
static std::thread::id mainthread;

void initthreads() {
    if (threadsready.exchange(true)) return;
    mainthread = std::this_thread::get_id();
}

int ismainthread() { return threadsready.load() && std::this_thread::get_id() == mainthread ? 1 : 0; }
