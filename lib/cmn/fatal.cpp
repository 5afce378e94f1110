#include "fatal.h"

#include <cstdio>
#include <cstdlib>

thread_local FATALFILE fatalfile = {nullptr, 0};
std::atomic<int> fatalreports{1};

static std::atomic<FATALHOOK> fatalhook{nullptr};
static thread_local int threadreports = -1; // -1: follow fatalreports

FATALREPORTS::FATALREPORTS(int on) : saved_(threadreports) { threadreports = on ? 1 : 0; }
FATALREPORTS::~FATALREPORTS() { threadreports = saved_; }

int fatalreporting() { return threadreports >= 0 ? threadreports : fatalreports.load(); }

void setfatalhook(FATALHOOK hook) { fatalhook.store(hook); }

[[noreturn]] static void fatalv(const char *file, int line, const char *fmt, va_list ap) {
    fatalfile = {file, line};
    if (FATALHOOK hook = fatalhook.load()) hook(fmt, ap);
    // No hook, or a hook that came back: the report still goes out and the program ends.
    std::fprintf(stderr, "fatal error (%s:%d): ", file, line);
    if (fmt) std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

void fatalerror(const char *file, int line, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fatalv(file, line, fmt, ap);
}

void reporterror(const char *file, int line, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (fatalreporting()) fatalv(file, line, fmt, ap);
    if (threadreports == 0) {
        // A quiet call: the caller asked for no report and answers the failure itself.
        va_end(ap);
        return;
    }
    std::fprintf(stderr, "[ERROR] %s:%d: ", file, line);
    if (fmt) std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fflush(stderr);
}
