// Memory windows for the drawing tests: row space over test memory, reports off, and
// windows made, cleared, selected and freed by the fixture.
#pragma once

#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "pixelio.h"
#include "rowspace.h"
#include "shapefixture.h"
#include "vidwin.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace qvtest {

class DrawFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        ASSERT_EQ(initrowadr(pool.data(), int(pool.size())), 1);
        std::memset(&currentwindow, 0, sizeof currentwindow);
        // Entry i grey i, except 1 red, 2 green, 3 blue.
        uint32_t colours[256];
        for (uint32_t i = 0; i < 256; i++) colours[i] = 0xFF000000u | i * 0x010101u;
        colours[1] = 0xFFFF0000u;
        colours[2] = 0xFF00FF00u;
        colours[3] = 0xFF0000FFu;
        setpalette(0, 256, colours);
    }
    void TearDown() override {
        nullwindow();
        for (WINDOW *w : windows) deletewindow(w);
        deletedummywindow();
        closerow();
    }
    // A window of the depth, every byte of its pixels set to fill, made current.
    WINDOW *window(int width, int height, int bpp, uint8_t fill = 0) {
        WINDOW *w = createwindow(width, height, bpp, 0);
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        std::memset(w->bitmap + WINDOW_SHAPEHEADER, fill, size_t(w->rowbytes) * size_t(height));
        windows.push_back(w);
        EXPECT_EQ(setwindow(w), 1);
        return w;
    }
    // A pixel value of the current window whatever its clip rectangle.
    static uint32_t pixel(int x, int y) {
        const WINDOW &w = currentwindow;
        const uint8_t *p = w.bitmap + w.rowtable[y] + w.coltable[x];
        switch (w.bpp) {
            case 4: return x & 1 ? *p >> 4 : *p & 15;
            case 8: return *p;
            case 15:
            case 16: return load16(p);
            case 24: return load24(p);
            default: return load32(p);
        }
    }
    // The current window's pixels, row by row.
    static std::vector<uint32_t> pixels() {
        std::vector<uint32_t> out;
        for (int y = 0; y < currentwindow.height; y++)
            for (int x = 0; x < currentwindow.width; x++) out.push_back(pixel(x, y));
        return out;
    }
    static const SHAPEHEADER *sh(const Bytes &b) {
        return reinterpret_cast<const SHAPEHEADER *>(b.data());
    }

    std::array<int32_t, 4000> pool{};
    std::vector<WINDOW *> windows;
};

} // namespace qvtest
