// Host services: free disk space, memory status, the desktop's colour depth and whole numbers
// from the environment.
#pragma once

#include <cstdint>

// 1 when a display can be used: not switched off by QV_HEADLESS, and X11 or Wayland is set.
int plat_hasdisplay();
// 1 when running without a screen was asked for: QV_HEADLESS set (and not "0"), or
// SDL_VIDEODRIVER naming only drivers that draw nowhere ("dummy", "offscreen"). A real
// driver named there ("x11") still needs a display that answers.
int plat_headlessasked();
// 1 when the SDL video driver name, or every name of a comma-separated list, is one that
// draws into memory alone: "dummy" or "offscreen".
int plat_unseendriver(const char *names);
// Free bytes for an unprivileged user on the file system holding path (null: the current
// directory). 1 on success.
int plat_freedisk(const char *path, uint64_t *bytes);
// Total physical memory, and the page file the program may still use: MemAvailable +
// SwapFree, so that a machine without swap counts its free memory. 1 on success.
int plat_memstatus(uint64_t *physical, uint64_t *pagefile);
// Bits per pixel of the desktop; 0 when there is no display to ask.
int plat_displaydepth();
// A whole number lo..hi from the environment variable name into *value: 1 when it is one,
// 0 when the variable is unset or empty, -1 when it holds anything else (the caller says
// what it wanted and what it does instead).
int plat_envnumber(const char *name, long lo, long hi, long *value);
// Catches the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP): the first one is
// only noted, for the program to leave its own way; a second of the same kind ends the
// process at once. Idempotent.
void plat_catchquitsignals();
// The number of the quit signal caught so far, 0 when none.
int plat_quitsignal();
