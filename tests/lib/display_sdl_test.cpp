// The display on SDL2's dummy video driver: 640 x 480 at 16 bits opened the way the game
// opens it, filled, flipped, presented through SDL and written as a PNG, which matches the
// golden picture.
#include "ddlayer.h"
#include "ddx.h"
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "golden.h"
#include "mem.h"
#include "platpng.h"
#include "testutil.h"
#include "vidwin.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Before anything starts: the window back end takes SDL when SDL_VIDEODRIVER names a driver.
[[maybe_unused]] const int dummydriver = setenv("SDL_VIDEODRIVER", "dummy", 1);

uint32_t rgb565(int r, int g, int b) {
    return static_cast<uint32_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

TEST(DisplaySdl, OpenFillFlipAndCapture) {
    ASSERT_EQ(plat_windowstart(), PLATBACK_SDL);
    initram();
    fatalreports.store(0);
    ddx_reset();
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    EXPECT_EQ(ddx_presenter(), &ddxsdlpresenter);
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
    EXPECT_EQ(screendepth, 16);

    // Fills: a dark field, three bars, a frame; and a ramp of single pixels.
    fillvideowindow(&backpage, 0, 0, 640, 480, rgb565(16, 24, 64));
    fillvideowindow(&backpage, 40, 40, 180, 200, rgb565(255, 0, 0));
    fillvideowindow(&backpage, 230, 40, 180, 200, rgb565(0, 255, 0));
    fillvideowindow(&backpage, 420, 40, 180, 200, rgb565(0, 0, 255));
    fillvideowindow(&backpage, 0, 0, 640, 4, rgb565(255, 255, 255));
    fillvideowindow(&backpage, 0, 476, 640, 4, rgb565(255, 255, 255));
    ASSERT_EQ(setwindow(&backpage), 1);
    for (int x = 0; x < 256; x++)
        for (int y = 300; y < 340; y++) writepixel(40 + 2 * x, y, rgb565(x, x, x));
    nullwindow();

    const uint32_t shown = plat_presentcount();
    pageflip();
    EXPECT_GT(plat_presentcount(), shown); // through the SDL window

    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_EQ(ddx_lastframe(frame, &w, &h), 1);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[100 * 640 + 100], 0xFF0000u);
    EXPECT_EQ(frame[100 * 640 + 300], 0x00FF00u);
    EXPECT_EQ(frame[100 * 640 + 500], 0x0000FFu);
    EXPECT_EQ(frame[0], 0xFFFFFFu);

    qvtest::TempDir dir;
    ASSERT_EQ(ddx_capturepng((dir / "display.png").c_str()), 1);
    std::vector<uint32_t> png;
    int pw = 0, ph = 0;
    ASSERT_EQ(plat_readpng((dir / "display.png").c_str(), png, &pw, &ph), 1);
    EXPECT_EQ(png, frame);
    EXPECT_TRUE(qvtest::matchesgolden("display_smoke", png.data(), pw, ph, pw * 4));

    restoregraphics();
    EXPECT_EQ(graphicsstate.load(), 0);
}

} // namespace
