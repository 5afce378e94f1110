/*
 * Answers questions about the host (display, environment numbers, free disk, memory, colour depth,
 * quit signals) through the C library, /proc and SDL. The functions mostly stand alone, but the
 * headless test relies on the driver-name test, and the depth query first checks that the
 * environment names a display. Answers are worked out afresh on each call, except the quit signal,
 * which a handler stores for later polling.
 */
#include "plathost.h"

#include "platwinback.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/statvfs.h>

int plat_hasdisplay() {
    const char *headless = std::getenv("QV_HEADLESS");
    // Any non-empty value but "0" means headless, and it wins even when DISPLAY is set.
    if (headless && *headless && std::strcmp(headless, "0") != 0) return 0;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland) ? 1 : 0;
}

int plat_headlessasked() {
    const char *headless = std::getenv("QV_HEADLESS");
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    return (headless && *headless && std::strcmp(headless, "0") != 0) || plat_unseendriver(driver)
               ? 1
               : 0;
}

int plat_unseendriver(const char *names) {
    if (!names || !*names) return 0;
    // SDL takes a list of drivers, separated by commas, and starts the first that can.
    for (std::string_view rest = names;;) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        // One other name anywhere in the list gives 0: "dummy,offscreen" answers 1, "dummy,x11"
        // answers 0.
        if (name != "dummy" && name != "offscreen") return 0;
        if (comma == std::string_view::npos) return 1;
        rest.remove_prefix(comma + 1);
    }
}

int plat_envnumber(const char *name, long lo, long hi, long *value) {
    const char *text = std::getenv(name);
    if (!text || !*text) return 0;
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Trailing text such as "12x" is refused like a number out of range; *value is then left as it
    // was.
    if (*end || n < lo || n > hi) return -1;
    *value = n;
    return 1;
}

int plat_freedisk(const char *path, uint64_t *bytes) {
    struct statvfs vfs;
    if (statvfs(path ? path : ".", &vfs) != 0) return 0;
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return 1;
}

int plat_memstatus(uint64_t *physical, uint64_t *pagefile) {
    FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    uint64_t total = 0, available = 0, swapfree = 0;
    int found = 0;
    char key[64];
    unsigned long long kb;
    // Lines without a unit still convert two items, so they don't end the loop.
    while (std::fscanf(f, "%63s %llu kB\n", key, &kb) == 2) {
        if (std::strcmp(key, "MemTotal:") == 0)
            total = kb * 1024, found |= 1;
        else if (std::strcmp(key, "MemAvailable:") == 0)
            available = kb * 1024, found |= 2;
        else if (std::strcmp(key, "SwapFree:") == 0)
            swapfree = kb * 1024, found |= 4;
    }
    std::fclose(f);
    // Bits 1 and 2 are required; a missing SwapFree just counts as 0.
    if ((found & 3) != 3) return 0;
    *physical = total;
    *pagefile = available + swapfree;
    return 1;
}

int plat_displaydepth() {
    if (!plat_hasdisplay()) return 0;
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && !plat_sdlinit(SDL_INIT_VIDEO)) return 0;
    SDL_DisplayMode mode;
    int bits = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) bits = SDL_BITSPERPIXEL(mode.format);
    // Video is shut down only if this call started it, so a running window keeps its subsystem.
    if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return bits;
}

namespace {
volatile std::sig_atomic_t quitsignal = 0;
std::atomic<bool> quitcaught{false};

// Only stores a sig_atomic_t, which is allowed inside a signal handler.
extern "C" void notequitsignal(int number) { quitsignal = number; }
} // namespace

void plat_catchquitsignals() {
    if (quitcaught.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = notequitsignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal finds the default action again and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    // The reset works per signal number: SIGTERM after SIGINT is still caught and replaces the
    // stored number.
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

int plat_quitsignal() { return static_cast<int>(quitsignal); }
