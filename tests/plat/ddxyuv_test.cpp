// The display stand-in's YUY2 surfaces: the BT.601 conversion, what the capabilities allow,
// an overlay keyed to the primary and stretched, stretched blits, lost and busy answers.
#include "ddx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr PLATWINDOW FAKEWINDOW = 77;

class DdxYuv : public ::testing::Test {
  protected:
    void SetUp() override {
        ddx_reset();
        ddx_setpresenter(&ddxnullpresenter);
    }
    void TearDown() override {
        // Null if the test never opened an object, or released it itself and cleared the pointer.
        if (o) ddx_release(o);
        ddx_reset();
    }
    // A full-screen object at 320 x 240 x 16 with its primary, cleared to black.
    void open(uint32_t caps) {
        // Static, so the list stays valid after this function returns.
        static const DDXMODESPEC modes[] = {{320, 240, 16, 0, 0, 0, 0, 0}};
        DDXCONFIG c{modes, 1, caps, DDXCAPS_BLT, 8u << 20, 32, 0};
        // Configured before the object is created, so that the object gets these capabilities.
        ddx_configure(&c);
        o = ddx_create(0);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(ddx_setcooperativelevel(o, FAKEWINDOW, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
                  DDX_OK);
        ASSERT_EQ(ddx_setdisplaymode(o, 320, 240, 16, 0), DDX_OK);
        DDXSURFACEDESC d{};
        d.caps = DDXSURF_PRIMARY;
        ASSERT_EQ(ddx_createsurface(o, &d, &primary), DDX_OK);
    }
    // The value is a raw pixel in the primary's 16-bit format, not an RGB colour.
    void fill(const DDXRECT &r, uint32_t value) {
        DDXBLTFX fx{value};
        ASSERT_EQ(ddx_blt(primary, &r, nullptr, nullptr, DDXBLT_COLORFILL, &fx), DDX_OK);
    }
    // A 4 x 2 YUY2 surface: the left pair white, the right pair pure red.
    DDXSURFACE *yuy2(uint32_t caps) {
        DDXSURFACE *s = nullptr;
        EXPECT_EQ(ddx_createfourccsurface(o, caps, 4, 2, DDXFOURCC_YUY2, &s), DDX_OK);
        void *a = nullptr;
        int pitch = 0;
        EXPECT_EQ(ddx_lock(s, nullptr, &a, &pitch), DDX_OK);
        for (int y = 0; y < 2; y++) {
            uint8_t *row = static_cast<uint8_t *>(a) + y * pitch;
            // YUY2 keeps two pixels in four bytes: Y, U, Y, V, with one U and V shared by the
            // pair. Y 235 with both colour values at 128 is white; Y 81, U 90, V 240 is red.
            const uint8_t pairs[8] = {235, 128, 235, 128, 81, 90, 81, 240};
            std::copy(pairs, pairs + 8, row);
        }
        EXPECT_EQ(ddx_unlock(s), DDX_OK);
        return s;
    }
    static uint32_t shown(int x, int y) {
        std::vector<uint32_t> p;
        int w = 0, h = 0;
        if (!ddx_lastframe(p, &w, &h)) return 0xDEAD;
        // The top byte is dropped, so the tests compare plain 0xRRGGBB.
        return p[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
    }
    DDXOBJECT *o = nullptr;
    DDXSURFACE *primary = nullptr;
};

// Tests take single bits out of this set to see what each one allows.
constexpr uint32_t ALL = DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH | DDXCAPS_FLIP |
                         DDXCAPS_OVERLAY | DDXCAPS_OVERLAYFOURCC | DDXCAPS_OVERLAYSTRETCH |
                         DDXCAPS_BLTFOURCC;

// Compares red, green and blue separately, so a difference in one cannot carry into another; the
// top byte is ignored.
bool near(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)) > tol) return false;
    return true;
}

TEST(DdxYuvColour, FollowsTheBt601StudioMatrix) {
    for (int y = 16; y <= 235; y += 13)
        for (int u = 16; u <= 240; u += 16)
            for (int v = 16; v <= 240; v += 16) {
                // Y is counted from 16 and U and V from 128, the zero points of the studio range.
                const double c = 1.164383 * (y - 16), d = u - 128, e = v - 128;
                const double want[3] = {c + 1.596027 * e, c - 0.391762 * d - 0.812968 * e,
                                        c + 2.017232 * d};
                const uint32_t got = ddx_yuvtorgb(y, u, v);
                // The clamp is needed because many combinations leave the range: Y 235 with V 240
                // gives a red of about 434, which must become 255. One step of difference per
                // channel is allowed for rounding.
                for (int k = 0; k < 3; k++)
                    ASSERT_NEAR(double((got >> (16 - 8 * k)) & 0xff),
                                std::clamp(std::round(want[k]), 0.0, 255.0), 1.0)
                        << y << " " << u << " " << v;
            }
    // Black and white must be exact. The steps of 13 from 16 end at 224, so the loop never reaches
    // Y 235.
    EXPECT_EQ(ddx_yuvtorgb(16, 128, 128), 0u);
    EXPECT_EQ(ddx_yuvtorgb(235, 128, 128), 0xFFFFFFu);
}

TEST_F(DdxYuv, SurfacesNeedTheirCapabilities) {
    open(DDXCAPS_BLT | DDXCAPS_BLTSTRETCH);
    DDXSURFACE *s = nullptr;
    EXPECT_EQ(ddx_createfourccsurface(o, DDXSURF_OVERLAY, 4, 2, DDXFOURCC_YUY2, &s),
              DDXERR_UNSUPPORTED);
    EXPECT_EQ(ddx_createfourccsurface(o, DDXSURF_OFFSCREEN, 4, 2, DDXFOURCC_YUY2, &s),
              DDXERR_UNSUPPORTED);
    // open overwrites the pointer, so the first object is released before the second is made.
    ddx_release(o);
    o = nullptr;
    open(ALL);
    // Pixels come in pairs sharing their colour, so an odd width cannot be stored.
    EXPECT_EQ(ddx_createfourccsurface(o, DDXSURF_OVERLAY, 5, 2, DDXFOURCC_YUY2, &s),
              DDXERR_INVALIDPARAMS); // odd width
    EXPECT_EQ(ddx_createfourccsurface(o, DDXSURF_OVERLAY, 4, 2, ddx_fourcc('U', 'Y', 'V', 'Y'), &s),
              DDXERR_UNSUPPORTED);
    DDXOBJECT *emulation = ddx_create(1);
    // The software-only object must refuse too; which error it gives is left open.
    EXPECT_NE(ddx_createfourccsurface(emulation, DDXSURF_OFFSCREEN, 4, 2, DDXFOURCC_YUY2, &s),
              DDX_OK);
    ddx_release(emulation);
    ASSERT_EQ(ddx_createfourccsurface(o, DDXSURF_OVERLAY, 4, 2, DDXFOURCC_YUY2, &s), DDX_OK);
    EXPECT_EQ(ddx_surfacefourcc(s), DDXFOURCC_YUY2);
    // Nothing blits into it.
    EXPECT_EQ(ddx_blt(s, nullptr, primary, nullptr, 0, nullptr), DDXERR_UNSUPPORTED);
}

TEST_F(DdxYuv, AnOverlayShowsStretchedWhereThePrimaryHoldsTheKey) {
    open(ALL);
    DDXSURFACE *ov = yuy2(DDXSURF_OVERLAY);
    fill({0, 0, 320, 240}, 0);
    // Covers columns 100 to 103, where the white pair lands after stretching. The red pair falls
    // on columns 104 to 107, which lack the key, so it never shows.
    fill({100, 100, 104, 108}, 1); // the key over the left half of the destination
    ASSERT_EQ(ddx_setdestkey(primary, 1), DDX_OK);
    const DDXRECT dest{100, 100, 108, 108}; // 4 x 2 stretched to 8 x 8
    ASSERT_EQ(ddx_updateoverlay(ov, nullptr, primary, &dest, DDXOVER_SHOW | DDXOVER_KEYDEST),
              DDX_OK);
    EXPECT_EQ(ddx_overlayshown(ov), 1);
    ddx_present(1);
    EXPECT_EQ(shown(100, 100), 0xFFFFFFu); // white, stretched over four columns
    EXPECT_EQ(shown(103, 107), 0xFFFFFFu);
    EXPECT_EQ(shown(105, 104), 0u); // no key there: the primary's black
    // Changing the overlay shows the primary again with it.
    const uint32_t frames = ddx_framecount();
    void *a = nullptr;
    int pitch = 0;
    ASSERT_EQ(ddx_lock(ov, nullptr, &a, &pitch), DDX_OK);
    // Byte 0 is the Y of the first pixel, and 16 is black. Stretched to double width, that pixel
    // covers columns 100 and 101, so column 102 still shows the white second one.
    static_cast<uint8_t *>(a)[0] = 16; // the left pixel black
    ASSERT_EQ(ddx_unlock(ov), DDX_OK);
    ddx_present(0);
    // The primary did not change; the write to the overlay alone has to bring a new frame.
    EXPECT_EQ(ddx_framecount(), frames + 1);
    EXPECT_EQ(shown(100, 100), 0u);
    EXPECT_EQ(shown(102, 100), 0xFFFFFFu);
    // Hidden, the key colour shows.
    ASSERT_EQ(ddx_updateoverlay(ov, nullptr, nullptr, nullptr, DDXOVER_HIDE), DDX_OK);
    ddx_present(0);
    EXPECT_NE(shown(102, 100), 0xFFFFFFu);
    // Without stretching only the surface's own size is shown.
    ddx_release(o);
    o = nullptr;
    open(ALL & ~DDXCAPS_OVERLAYSTRETCH);
    ov = yuy2(DDXSURF_OVERLAY);
    // The 4 x 2 picture into 8 x 8 needs stretching and is refused; the same size passes.
    EXPECT_EQ(ddx_updateoverlay(ov, nullptr, primary, &dest, DDXOVER_SHOW), DDXERR_UNSUPPORTED);
    const DDXRECT same{0, 0, 4, 2};
    EXPECT_EQ(ddx_updateoverlay(ov, nullptr, primary, &same, DDXOVER_SHOW), DDX_OK);
}

// A frame shown after a few rows of the primary changed, and after an overlay came, moved and
// went over rows that did not change, is the frame made from the primary and the overlay as
// they are: rows kept from the last frame are only those that are still right.
TEST_F(DdxYuv, EveryFrameIsThePrimaryAndOverlayAsTheyAreNow) {
    open(ALL);
    DDXSURFACE *ov = yuy2(DDXSURF_OVERLAY);
    // Each row gets its own colour (0x0801, 0x0924 and so on), so a row that is stale or shown at
    // the wrong height cannot pass unnoticed.
    for (int y = 0; y < 240; y++) fill({0, y, 320, y + 1}, uint32_t(y * 0x0123 + 0x0801) & 0xFFFF);
    auto expected = [&](const DDXRECT *over) {
        void *a = nullptr;
        int pitch = 0;
        EXPECT_EQ(ddx_lock(primary, nullptr, &a, &pitch), DDX_OK);
        std::vector<uint32_t> want(320 * 240);
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++) {
                const uint8_t *p = static_cast<uint8_t *>(a) + y * pitch + x * 2;
                const uint32_t v = p[0] | p[1] << 8, r = v >> 11, g = v >> 5 & 63, b = v & 31;
                // Widens 5 and 6 bits to 8 by repeating the top bits below: 31 becomes 248 + 7 =
                // 255, and 0xF81F becomes 0xFF00FF.
                want[size_t(y * 320 + x)] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 |
                                            (b << 3 | b >> 2);
            }
        EXPECT_EQ(ddx_unlock(primary), DDX_OK);
        if (over) // the 4 x 2 overlay doubled: white on the left, red on the right
            for (int y = over->top; y < over->bottom; y++)
                for (int x = over->left; x < over->right; x++)
                    want[size_t(y * 320 + x)] =
                        x - over->left < 4 ? ddx_yuvtorgb(235, 128, 128) : ddx_yuvtorgb(81, 90, 240);
        return want;
    };
    auto frame = [] {
        std::vector<uint32_t> p;
        int w = 0, h = 0;
        EXPECT_EQ(ddx_lastframe(p, &w, &h), 1);
        for (uint32_t &v : p) v &= 0xFFFFFF;
        return p;
    };
    ddx_present(1);
    EXPECT_EQ(frame(), expected(nullptr));
    fill({10, 50, 20, 53}, 0xF81F); // three rows change
    ddx_present(0);
    EXPECT_EQ(frame(), expected(nullptr));
    // The two places share no rows (100 to 103 and 30 to 33). After the move, the first rows must
    // be made again from the primary although nothing was drawn there.
    const DDXRECT first{40, 100, 48, 104}, second{200, 30, 208, 34};
    ASSERT_EQ(ddx_updateoverlay(ov, nullptr, primary, &first, DDXOVER_SHOW), DDX_OK);
    ddx_present(0);
    EXPECT_EQ(frame(), expected(&first));
    ASSERT_EQ(ddx_updateoverlay(ov, nullptr, primary, &second, DDXOVER_SHOW), DDX_OK);
    ddx_present(0);
    EXPECT_EQ(frame(), expected(&second)) << "the rows the overlay left show the primary again";
    ASSERT_EQ(ddx_updateoverlay(ov, nullptr, nullptr, nullptr, DDXOVER_HIDE), DDX_OK);
    // One pixel in the last row changes together with the hiding, so a single present has to renew
    // both that row and the rows the overlay covered.
    fill({0, 239, 1, 240}, 0x1234);
    ddx_present(0);
    EXPECT_EQ(frame(), expected(nullptr));
}

TEST_F(DdxYuv, AStretchedBlitConvertsToTheDestinationFormat) {
    open(ALL);
    DDXSURFACE *s = yuy2(DDXSURF_OFFSCREEN);
    const DDXRECT dest{10, 20, 18, 24};
    ASSERT_EQ(ddx_blt(primary, &dest, s, nullptr, DDXBLT_WAIT, nullptr), DDX_OK);
    ddx_present(1);
    EXPECT_EQ(shown(10, 20), 0xFFFFFFu);
    // Passing through the 16-bit primary drops the low bits of each channel, hence the tolerance
    // of 8.
    EXPECT_TRUE(near(shown(17, 23), ddx_yuvtorgb(81, 90, 240), 8)); // red through 5:6:5
    EXPECT_GT((shown(17, 23) >> 16) & 0xff, 200u);
    ddx_release(o);
    o = nullptr;
    // The overlay capabilities stay set: offscreen YUY2 surfaces depend on the blit capability
    // alone.
    open(ALL & ~DDXCAPS_BLTFOURCC);
    DDXSURFACE *none = nullptr;
    EXPECT_EQ(ddx_createfourccsurface(o, DDXSURF_OFFSCREEN, 4, 2, DDXFOURCC_YUY2, &none),
              DDXERR_UNSUPPORTED);
}

TEST_F(DdxYuv, LostAndBusyAnswers) {
    open(ALL);
    DDXSURFACE *ov = yuy2(DDXSURF_OVERLAY);
    ddx_loseall();
    void *a = nullptr;
    int pitch = 0;
    EXPECT_EQ(ddx_lock(ov, nullptr, &a, &pitch), DDXERR_SURFACELOST);
    EXPECT_EQ(ddx_updateoverlay(ov, nullptr, primary, nullptr, DDXOVER_SHOW), DDXERR_SURFACELOST);
    // The overlay and the primary are restored one by one, since showing the overlay needs both.
    EXPECT_EQ(ddx_restore(ov), DDX_OK);
    EXPECT_EQ(ddx_restore(primary), DDX_OK);
    // The next two YUY2 calls answer busy, and the lock and the overlay update use them up.
    ddx_failfourcc(DDXERR_SURFACEBUSY, 2);
    EXPECT_EQ(ddx_lock(ov, nullptr, &a, &pitch), DDXERR_SURFACEBUSY);
    EXPECT_EQ(ddx_updateoverlay(ov, nullptr, primary, nullptr, DDXOVER_SHOW), DDXERR_SURFACEBUSY);
    EXPECT_EQ(ddx_lock(ov, nullptr, &a, &pitch), DDX_OK);
    // This busy answer is no longer the forced one: the overlay is still locked by the line
    // before.
    EXPECT_EQ(ddx_updateoverlay(ov, nullptr, primary, nullptr, DDXOVER_SHOW), DDXERR_SURFACEBUSY);
    EXPECT_EQ(ddx_unlock(ov), DDX_OK);
}

} // namespace
