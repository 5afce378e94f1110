#include "msgbox.h"

#include "display.h"
#include "fatal.h"
#include "lang.h"
#include "plathost.h"
#include "platmsgbox.h"
#include "thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

static void showbox(const char *text) { plat_messagebox(MAIN_TITLE, text); }

static void showstrings(const char *fmt, int first, int second) {
    char text[1024];
    std::snprintf(text, sizeof text, fmt, LANG_GetStartupString(first),
                  LANG_GetStartupString(second));
    showbox(text);
}

void MSGBOX_NotInstalled() {
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s has not been properly installed.\nPlease read the installation instructions "
                  "that came with the game.",
                  MAIN_TITLE);
    showbox(text);
}

int MSGBOX_DiskSpaceEnough(uint64_t freebytes, uint64_t wanted) {
    return freebytes >= wanted ? 1 : 0;
}

int MSGBOX_CheckDiskSpace(uint64_t bytes, const char *path) {
    uint64_t freebytes = 0;
    if (plat_freedisk(path, &freebytes) && MSGBOX_DiskSpaceEnough(freebytes, bytes)) return 1;
    showstrings("\n%s\n%s", 1, 2);
    return 0;
}

// No display to ask (bits 0) passes, as a machine without a device context does.
int MSGBOX_ColourDepthEnough(int bitsperpixel) {
    return bitsperpixel == 0 || bitsperpixel >= 8 ? 1 : 0;
}

int MSGBOX_CheckColourDepth() {
    if (MSGBOX_ColourDepthEnough(plat_displaydepth())) return 1;
    showstrings("\n%s\n%s", 7, 8);
    return 0;
}

void MSGBOX_LowPhysicalMemory() { showstrings("\n%s\n%s\n", 4, 5); }

void MSGBOX_LowPageFile() { showstrings("\n%s\n%s\n", 3, 5); }

void MAIN_FatalErrorV(const char *fmt, va_list ap) {
    static std::atomic<bool> reporting{false};
    char report[512] = "";
    if (fmt) std::vsnprintf(report, sizeof report, fmt, ap);
    if (reporting.exchange(true)) {
        // A second failure while the first is being reported: leave at once.
        std::fprintf(stderr, "%s\n", report);
        std::_Exit(EXIT_FAILURE);
    }
    // The display gets out of the way so the report can be seen.
    if (auto shutdown = displayshutdownhook.load()) shutdown();
    char text[1024];
    std::snprintf(text, sizeof text, "%s\n(%s, line %d)", report,
                  fatalfile.file ? fatalfile.file : "?", fatalfile.line);
    showbox(text);
    // The exit list restores the display and stops the timers on the way out. It runs on
    // the main thread only: the main thread may hold the locks the list waits for (the
    // display's), so a report from another thread (a reader, a loader) leaves at once.
    if (!ismainthread()) std::_Exit(EXIT_FAILURE);
    std::exit(EXIT_FAILURE);
}

void MAIN_FatalError(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    MAIN_FatalErrorV(fmt, ap);
}
