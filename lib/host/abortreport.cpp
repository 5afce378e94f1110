// The abort report.
#include "abortreport.h"

#include "exitlist.h"
#include "platmsgbox.h"
#include "thread.h"
#include "timer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Shows a formatted message and ends the program, after calling the registered lock function and
// the timer's clear hook. The dump function, if set, runs after the box.
constexpr int ABORT_TEXTSIZE = 513; // 512 characters and the zero

std::atomic<ABORTFUNC> lockfunc{nullptr};
std::atomic<ABORTFUNC> dumpfunc{nullptr};
std::atomic<int> aborting{0};

} // namespace

void setabortlockfunc(ABORTFUNC function) { lockfunc.store(function); }
void setabortdumpfunc(ABORTFUNC function) { dumpfunc.store(function); }

void fatalabort(const char *fmt, ...) {
    // The flag is never cleared, so an abort raised during another, by a hook or a second thread,
    // simply returns to its caller.
    if (aborting.exchange(1)) return;
    char text[ABORT_TEXTSIZE] = "";
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
    }
    if (ABORTFUNC release = lockfunc.load()) release();
    if (TIMERFUNC clear = timerclearhook.load()) clear();
    // The box has no other answer than OK here.
    plat_messagebox("Abort message:", text);
    if (ABORTFUNC dump = dumpfunc.load()) {
        std::printf("%s", text);
        std::fflush(stdout);
        dump();
    }
    // Other threads leave at once, without the exit functions.
    if (ismainthread(nullptr)) exitprogram();
    std::_Exit(0);
}
