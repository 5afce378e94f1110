// For tests that open the display on the window thread's null back end.
#pragma once

#include "ddlayer.h"
#include "ddx.h"
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "vidwin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace displaytest {

// Fresh display stand-in and set-up word; the null presenter keeps the frames.
inline void prepare(uint8_t setup, int pages = 2) {
    initram();
    fatalreports.store(0);
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(setup);
    displaypages = pages;
}

inline void finish() {
    restoregraphics();
    ddx_reset();
    ddx_refusemode(0, 0, 0, 0);
}

// The last frame shown.
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }
};
inline Frame lastframe() {
    Frame f;
    ddx_lastframe(f.pixels, &f.width, &f.height);
    return f;
}

// One pixel into a window through the current-window selection.
inline void plot(WINDOW *window, int x, int y, uint32_t value) {
    ASSERT_EQ(setwindow(window), 1);
    writepixel(x, y, value);
    nullwindow();
}

inline uint32_t peek(WINDOW *window, int x, int y) {
    if (!setwindow(window)) return 0xDEADBEEF;
    const uint32_t v = readpixel(x, y);
    nullwindow();
    return v;
}

} // namespace displaytest
