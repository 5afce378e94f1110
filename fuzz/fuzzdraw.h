// Small memory windows for the fuzz targets that draw what they parsed: row space over
// static memory, made once, with the palette's inverse table; reports off.
#pragma once

#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "rowspace.h"

#include <array>

inline WINDOW *fuzzwindow(int bpp) {
    static std::array<int32_t, 2000> pool{};
    static WINDOW *windows[33] = {};
    static bool ready = false;
    if (!ready) {
        initram();
        fatalreports.store(0);
        initrowadr(pool.data(), int(pool.size()));
        // Colours reach 8-bit windows through the inverse table, as on a running screen,
        // rather than a search of the palette per colour.
        makeinversepalette();
        ready = true;
    }
    if (!windows[bpp]) windows[bpp] = createwindow(24, 16, bpp, 0);
    setwindow(windows[bpp]);
    return windows[bpp];
}
