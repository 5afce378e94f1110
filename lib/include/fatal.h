// Failure reports of the library. A module that cannot go on stores its source position
// in fatalfile and calls the fatal-error hook the program installed; the hook reports and
// ends the process. Modules whose reports depend on fatalreports use REPORTERROR: while
// fatalreports is clear it only logs and returns, and the caller answers a failure value.
#pragma once

#include <atomic>
#include <cstdarg>

struct FATALFILE {
    const char *file; // source file of the module that reported
    int line;
};

extern thread_local FATALFILE fatalfile;
extern std::atomic<int> fatalreports; // 1 from load until the library start-up clears it

// Sets this thread's reporting switch for as long as it lives (the quiet variants of the
// reporting operations use it), without touching what other threads see.
class FATALREPORTS {
  public:
    explicit FATALREPORTS(int on);
    ~FATALREPORTS();
    FATALREPORTS(const FATALREPORTS &) = delete;
    FATALREPORTS &operator=(const FATALREPORTS &) = delete;

  private:
    int saved_;
};
// The switch in force on this thread: its own setting, else fatalreports.
int fatalreporting();

// The hook formats the report from fmt and ap; it must not return.
using FATALHOOK = void (*)(const char *fmt, va_list ap);
void setfatalhook(FATALHOOK hook);

// Unconditional report: never returns.
[[noreturn]] void fatalerror(const char *file, int line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Report while reports are on (never returns then); otherwise log the line and return. A
// call made under FATALREPORTS(0) logs nothing: quiet variants answer their failure alone.
void reporterror(const char *file, int line, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

#define FATALERROR(...) fatalerror(__FILE__, __LINE__, __VA_ARGS__)
#define REPORTERROR(...) reporterror(__FILE__, __LINE__, __VA_ARGS__)
