// The display stand-in: modes and the exclusive level, surfaces, locks and pitch, lost
// surfaces and restore, blits and fills, flip chains, palettes and what is presented.
#include "ddx.h"
#include "platpng.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr PLATWINDOW FAKEWINDOW = 77; // the stand-in does not look at the window

class Ddx : public ::testing::Test {
  protected:
    void SetUp() override {
        ddx_reset();
        ddx_setpresenter(&ddxnullpresenter);
    }
    void TearDown() override {
        for (DDXOBJECT *o : made) ddx_release(o);
        ddx_reset();
    }
    // Only objects that were really made are remembered, so a refused creation hands null to the
    // test and leaves nothing for TearDown to release.
    DDXOBJECT *object(int emulation = 0) {
        DDXOBJECT *o = ddx_create(emulation);
        if (o) made.push_back(o);
        return o;
    }
    // An exclusive object in width x height x bits.
    DDXOBJECT *fullscreen(int width, int height, int bits) {
        DDXOBJECT *o = object();
        // The level must come before the mode, which is refused to an object that is not
        // exclusive. The helpers that return a value use EXPECT, because ASSERT works only in
        // functions returning void.
        EXPECT_EQ(ddx_setcooperativelevel(o, FAKEWINDOW, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
                  DDX_OK);
        EXPECT_EQ(ddx_setdisplaymode(o, width, height, bits, 0), DDX_OK);
        return o;
    }
    // Width and height stay 0 for a primary, which takes its size from the display. The helper
    // records a failure but does not stop the test, so callers for whom it matters check the
    // pointer.
    static DDXSURFACE *surface(DDXOBJECT *o, uint32_t caps, int width = 0, int height = 0,
                               int backs = 0) {
        DDXSURFACEDESC desc{};
        // A count of back buffers needs both the flip and the complex flag, so they are added
        // together here.
        desc.caps = caps | (backs ? DDXSURF_FLIP | DDXSURF_COMPLEX : 0);
        desc.width = width;
        desc.height = height;
        desc.backbuffers = backs;
        DDXSURFACE *s = nullptr;
        EXPECT_EQ(ddx_createsurface(o, &desc, &s), DDX_OK);
        return s;
    }
    // Pixel (x, y) of a 16-bit surface.
    static uint16_t pixel16(DDXSURFACE *s, int x, int y) {
        void *a = nullptr;
        int pitch = 0;
        // A value the tests never expect, so a refused lock shows up as a failed comparison.
        if (ddx_lock(s, nullptr, &a, &pitch) != DDX_OK) return 0xDEAD;
        uint16_t v;
        // Rows are stepped by the pitch and not by width * 2, since they may be padded. For (5, 5)
        // the offset is 5 * pitch + 10.
        std::memcpy(&v, static_cast<uint8_t *>(a) + y * pitch + x * 2, 2);
        ddx_unlock(s);
        return v;
    }
    static void set16(DDXSURFACE *s, int x, int y, uint16_t v) {
        void *a = nullptr;
        int pitch = 0;
        ASSERT_EQ(ddx_lock(s, nullptr, &a, &pitch), DDX_OK);
        std::memcpy(static_cast<uint8_t *>(a) + y * pitch + x * 2, &v, 2);
        // Unlocked at once: a surface left locked would make the next lock, blit or flip answer
        // busy.
        ddx_unlock(s);
    }
    // The objects TearDown releases. A test that releases one itself must take it out of this
    // list, or it would be released twice.
    std::vector<DDXOBJECT *> made;
};

// Returning 1 asks for the next mode; the test below relies on it to see the whole list.
int collect(const DDXMODE *mode, void *context) {
    static_cast<std::vector<DDXMODE> *>(context)->push_back(*mode);
    return 1;
}

TEST_F(Ddx, DefaultModesAndCapabilities) {
    DDXOBJECT *o = object();
    std::vector<DDXMODE> modes;
    ASSERT_EQ(ddx_enummodes(o, collect, &modes), DDX_OK);
    // The list is ordered, so its ends can be checked: 320 x 200 in 8 bits first, 1024 x 768 in 16
    // bits last, the latter with 5:6:5 masks.
    ASSERT_EQ(modes.size(), 16u);
    EXPECT_EQ(modes.front().width, 320);
    EXPECT_EQ(modes.front().height, 200);
    EXPECT_EQ(modes.front().format.bits, 8);
    EXPECT_EQ(modes.back().width, 1024);
    EXPECT_EQ(modes.back().height, 768);
    EXPECT_EQ(modes.back().format.bits, 16);
    EXPECT_EQ(modes.back().format.rmask, 0xF800u);
    EXPECT_EQ(modes.back().format.gmask, 0x07E0u);
    EXPECT_EQ(modes.back().format.bmask, 0x001Fu);
    DDXCAPS hw{}, hel{};
    ASSERT_EQ(ddx_getcaps(o, &hw, &hel), DDX_OK);
    EXPECT_TRUE(hw.caps & DDXCAPS_FLIP);
    // 8 << 20 is 8388608 bytes, or 8 MB.
    EXPECT_EQ(hw.videomemory, 8u << 20);
    // The software-only object has no hardware and no video memory.
    DDXOBJECT *e = object(1);
    ASSERT_EQ(ddx_getcaps(e, &hw, &hel), DDX_OK);
    EXPECT_EQ(hw.caps, 0u);
    EXPECT_EQ(hw.videomemory, 0u);
    EXPECT_NE(hel.caps, 0u);
}

TEST_F(Ddx, FaultHooks) {
    const uint32_t before = ddx_createcount();
    ddx_failhardware(1);
    EXPECT_EQ(ddx_create(0), nullptr);
    EXPECT_NE(object(1), nullptr); // the software-only one still comes
    // The count goes up with each attempt, refused ones included: one refused hardware object and
    // one software-only object make two.
    EXPECT_EQ(ddx_createcount(), before + 2);
    ddx_failhardware(0);
    DDXOBJECT *o = object();
    ASSERT_EQ(ddx_setcooperativelevel(o, FAKEWINDOW, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
              DDX_OK);
    // Refuses exactly this size and depth; the same size in 8 bits still works on the line after
    // next.
    ddx_refusemode(640, 480, 16, 1);
    EXPECT_EQ(ddx_setdisplaymode(o, 640, 480, 16, 0), DDXERR_UNSUPPORTEDMODE);
    EXPECT_EQ(ddx_setdisplaymode(o, 640, 480, 8, 0), DDX_OK);
    EXPECT_EQ(ddx_setdisplaymode(o, 640, 481, 8, 0), DDXERR_UNSUPPORTEDMODE); // not listed
    // After this call with zeros the mode refused above is accepted again.
    ddx_refusemode(0, 0, 0, 0);
    EXPECT_EQ(ddx_setdisplaymode(o, 640, 480, 16, 0), DDX_OK);
}

TEST_F(Ddx, ExclusiveLevelRules) {
    DDXOBJECT *a = object(), *b = object();
    // Exclusive without full screen is refused, and so is an exclusive level without a window.
    EXPECT_EQ(ddx_setcooperativelevel(a, FAKEWINDOW, DDXCOOP_EXCLUSIVE), DDXERR_INVALIDPARAMS);
    EXPECT_EQ(ddx_setcooperativelevel(a, 0, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
              DDXERR_INVALIDPARAMS);
    // Modes change only for the exclusive object; a primary needs a level first.
    EXPECT_EQ(ddx_setdisplaymode(a, 640, 480, 16, 0), DDXERR_NOEXCLUSIVEMODE);
    // The values are, in order, the capabilities, width, height, number of back buffers, whether a
    // format is given, and the format itself. Zero sizes leave the size to the display.
    DDXSURFACEDESC primary{DDXSURF_PRIMARY, 0, 0, 0, 0, {}, 0};
    DDXSURFACE *s = nullptr;
    EXPECT_EQ(ddx_createsurface(a, &primary, &s), DDXERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(ddx_setcooperativelevel(a, FAKEWINDOW, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
              DDX_OK);
    // Only one object can be exclusive at a time; the second one still gets the normal level.
    EXPECT_EQ(ddx_setcooperativelevel(b, FAKEWINDOW, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN),
              DDXERR_EXCLUSIVEMODEALREADYSET);
    ASSERT_EQ(ddx_setcooperativelevel(b, FAKEWINDOW, DDXCOOP_NORMAL), DDX_OK);
    ASSERT_EQ(ddx_setdisplaymode(a, 800, 600, 16, 0), DDX_OK);
    int sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    EXPECT_EQ(sw, 800); // the screen follows the mode
    EXPECT_EQ(sh, 600);
    // A flipping chain only for the exclusive object, one primary each.
    EXPECT_NE(surface(a, DDXSURF_PRIMARY, 0, 0, 1), nullptr);
    // The flipping chain made just before counts as this object's primary, so a plain one is
    // refused as well.
    EXPECT_EQ(ddx_createsurface(a, &primary, &s), DDXERR_PRIMARYSURFACEALREADYEXISTS);
    DDXSURFACEDESC chain{DDXSURF_PRIMARY | DDXSURF_FLIP | DDXSURF_COMPLEX, 0, 0, 1, 0, {}, 0};
    EXPECT_EQ(ddx_createsurface(b, &chain, &s), DDXERR_NOEXCLUSIVEMODE);
    // The limit of one primary holds per object: b gets its own while a still has one.
    DDXSURFACE *bp = surface(b, DDXSURF_PRIMARY);
    ASSERT_NE(bp, nullptr);
    DDXSURFACEDESC desc{};
    ddx_getsurfacedesc(bp, &desc);
    EXPECT_EQ(desc.format.bits, 32); // the desktop's
    // Releasing the exclusive object gives the desktop back and loses the surfaces.
    ddx_release(a);
    // a was created first and so is the first entry; dropping it keeps TearDown from releasing it
    // again.
    made.erase(made.begin());
    plat_screensize(&sw, &sh);
    // The desktop's own size is not fixed by this test, so it only checks that the 800 wide mode
    // is gone.
    EXPECT_NE(sw, 800);
    // bp belongs to the other object, which shows that giving the desktop back loses surfaces
    // beyond those of the released object.
    EXPECT_EQ(ddx_islost(bp), DDXERR_SURFACELOST);
}

TEST_F(Ddx, SurfacesLockPitchAndVideoMemory) {
    DDXMODESPEC modes[] = {{640, 480, 16, 0, 0, 0, 0, 0}};
    // One page with its padding takes (640 * 2 + 24) * 480 = 625920 bytes, so 700000 bytes of
    // video memory hold one page but not two. The last value, 24, is the padding added to each
    // row.
    DDXCONFIG config{modes, 1, DDXCAPS_BLT | DDXCAPS_FLIP, DDXCAPS_BLT, 700000, 32, 24};
    ddx_configure(&config);
    DDXOBJECT *o = fullscreen(640, 480, 16);
    DDXSURFACE *p = surface(o, DDXSURF_PRIMARY | DDXSURF_VIDEOMEMORY);
    ASSERT_NE(p, nullptr);
    DDXSURFACEDESC desc{};
    ddx_getsurfacedesc(p, &desc);
    EXPECT_EQ(desc.pitch, 640 * 2 + 24); // rows padded
    EXPECT_TRUE(desc.caps & DDXSURF_VIDEOMEMORY);
    // The video memory is used up: a second page must go to system memory.
    DDXSURFACEDESC off{DDXSURF_OFFSCREEN | DDXSURF_VIDEOMEMORY, 640, 480, 0, 0, {}, 0};
    DDXSURFACE *s = nullptr;
    // Asking for video memory by name makes the shortage an error. The next surface leaves the
    // place open and falls back to system memory.
    EXPECT_EQ(ddx_createsurface(o, &off, &s), DDXERR_OUTOFVIDEOMEMORY);
    DDXSURFACE *sys = surface(o, DDXSURF_OFFSCREEN, 640, 480);
    ddx_getsurfacedesc(sys, &desc);
    EXPECT_TRUE(desc.caps & DDXSURF_SYSTEMMEMORY);

    // Lock rules: a rectangle gives its first pixel; a second lock and a blit are refused.
    void *whole = nullptr, *part = nullptr;
    int pitch = 0;
    ASSERT_EQ(ddx_lock(sys, nullptr, &whole, &pitch), DDX_OK);
    EXPECT_EQ(ddx_lock(sys, nullptr, &part, &pitch), DDXERR_SURFACEBUSY);
    // The wait flag does not help against a lock: the blit answers busy instead of waiting for an
    // unlock that this same thread would have to make.
    EXPECT_EQ(ddx_blt(sys, nullptr, p, nullptr, DDXBLT_WAIT, nullptr), DDXERR_SURFACEBUSY);
    ASSERT_EQ(ddx_unlock(sys), DDX_OK);
    EXPECT_EQ(ddx_unlock(sys), DDXERR_NOTLOCKED);
    const DDXRECT r{10, 3, 20, 4};
    ASSERT_EQ(ddx_lock(sys, &r, &part, &pitch), DDX_OK);
    // Row 3, pixel 10, 2 bytes a pixel. The comparison uses the address from the earlier lock, so
    // it also needs the surface's memory to stay in place between locks.
    EXPECT_EQ(static_cast<uint8_t *>(part) - static_cast<uint8_t *>(whole), 3 * pitch + 10 * 2);
    ddx_unlock(sys);
    // The right edge is exclusive, so 640 would still fit and 641 is one pixel too far.
    const DDXRECT outside{600, 0, 641, 10};
    EXPECT_EQ(ddx_lock(sys, &outside, &part, &pitch), DDXERR_INVALIDRECT);
    // Bad descriptions.
    DDXSURFACEDESC bad{DDXSURF_OFFSCREEN, 0, 10, 0, 0, {}, 0};
    EXPECT_EQ(ddx_createsurface(o, &bad, &s), DDXERR_INVALIDPARAMS);
    // A flipping chain has to start from a primary, not from an offscreen surface.
    bad = {DDXSURF_OFFSCREEN | DDXSURF_FLIP | DDXSURF_COMPLEX, 8, 8, 1, 0, {}, 0};
    EXPECT_EQ(ddx_createsurface(o, &bad, &s), DDXERR_INVALIDPARAMS);
    // A format of 12 bits is refused.
    bad = {DDXSURF_OFFSCREEN, 8, 8, 0, 1, {12, 0, 0, 0}, 0};
    EXPECT_EQ(ddx_createsurface(o, &bad, &s), DDXERR_INVALIDPARAMS);
}

TEST_F(Ddx, LostSurfacesAndRestore) {
    DDXOBJECT *o = fullscreen(640, 480, 16);
    DDXSURFACE *p = surface(o, DDXSURF_PRIMARY);
    DDXSURFACE *off = surface(o, DDXSURF_OFFSCREEN, 32, 32);
    // The same 5:6:5 format as the current mode, but stated in the description. That makes the
    // surface independent of the display's format, which matters when the mode changes to 8 bits
    // below.
    DDXSURFACEDESC fmt{DDXSURF_OFFSCREEN, 32, 32, 0, 1, {16, 0xF800, 0x07E0, 0x001F}, 0};
    DDXSURFACE *own = nullptr;
    ASSERT_EQ(ddx_createsurface(o, &fmt, &own), DDX_OK);
    // A mark to find out whether the contents survive the loss.
    set16(off, 1, 1, 0x1234);

    ddx_loseall();
    void *a = nullptr;
    int pitch = 0;
    for (DDXSURFACE *s : {p, off, own}) {
        EXPECT_EQ(ddx_islost(s), DDXERR_SURFACELOST);
        EXPECT_EQ(ddx_lock(s, nullptr, &a, &pitch), DDXERR_SURFACELOST);
    }
    EXPECT_EQ(ddx_blt(p, nullptr, off, nullptr, 0, nullptr), DDXERR_SURFACELOST);
    // Restoring gives the surface usable memory again but not its old pixels: the mark 0x1234
    // reads back as 0.
    EXPECT_EQ(ddx_restore(off), DDX_OK);
    EXPECT_EQ(pixel16(off, 1, 1), 0); // the contents are gone

    // A mode change loses everything; a primary restores only in a mode of its own size
    // and format, a display-format surface only in its format.
    ASSERT_EQ(ddx_setdisplaymode(o, 800, 600, 16, 0), DDX_OK);
    EXPECT_EQ(ddx_restore(p), DDXERR_WRONGMODE);
    EXPECT_EQ(ddx_restore(off), DDX_OK);
    // Now the size is right and the depth is wrong, so both are refused. The offscreen surface,
    // restored just above, has been lost again by this change.
    ASSERT_EQ(ddx_setdisplaymode(o, 640, 480, 8, 0), DDX_OK);
    EXPECT_EQ(ddx_restore(p), DDXERR_WRONGMODE);
    EXPECT_EQ(ddx_restore(off), DDXERR_WRONGMODE);
    // Lost since ddx_loseall and not restored until now; its own 16-bit format lets it return even
    // in an 8-bit mode.
    EXPECT_EQ(ddx_restore(own), DDX_OK); // a format of its own
    ASSERT_EQ(ddx_setdisplaymode(o, 640, 480, 16, 0), DDX_OK);
    EXPECT_EQ(ddx_restore(p), DDX_OK);
    EXPECT_EQ(ddx_lock(p, nullptr, &a, &pitch), DDX_OK);
    ddx_unlock(p);
}

TEST_F(Ddx, BlitsAndFills) {
    DDXOBJECT *o = fullscreen(640, 480, 16);
    DDXSURFACE *src = surface(o, DDXSURF_OFFSCREEN, 4, 2);
    DDXSURFACE *dst = surface(o, DDXSURF_OFFSCREEN, 8, 4);
    // Source pixels 1..8 row by row.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) set16(src, x, y, static_cast<uint16_t>(1 + x + 4 * y));
    // The key is set once for all cases but counts only with the key flag: the plain copy still
    // brings pixel 2 over.
    ddx_setcolourkey(src, 2);
    // Reads the first n pixels of a destination row as ints, so a failed comparison prints
    // numbers.
    const auto row = [&](int y, int n) {
        std::vector<int> v;
        for (int x = 0; x < n; x++) v.push_back(pixel16(dst, x, y));
        return v;
    };
    const auto clear = [&] {
        DDXBLTFX fx{0};
        ASSERT_EQ(ddx_blt(dst, nullptr, nullptr, nullptr, DDXBLT_COLORFILL, &fx), DDX_OK);
    };
    struct Case {
        const char *name;
        DDXRECT to;
        uint32_t flags;
        std::vector<int> row0;
    };
    // The expected rows follow from the source rows 1 2 3 4 and 5 6 7 8. The key case skips the 2
    // and leaves the cleared 0 at column 2. Stretching four columns to eight doubles each pixel.
    // The half turn takes the last row backwards, 8 7 6 5, and the up-down mirror takes it
    // forwards, 5 6 7 8.
    const Case cases[] = {
        {"copy", {1, 0, 5, 2}, 0, {0, 1, 2, 3, 4, 0, 0, 0}},
        {"key", {1, 0, 5, 2}, DDXBLT_KEYSRC, {0, 1, 0, 3, 4, 0, 0, 0}},
        {"mirror", {0, 0, 4, 2}, DDXBLT_MIRRORLR, {4, 3, 2, 1, 0, 0, 0, 0}},
        {"stretch", {0, 0, 8, 2}, 0, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"halfturn", {0, 0, 4, 2}, DDXBLT_ROTATE180, {8, 7, 6, 5, 0, 0, 0, 0}},
        {"updown", {0, 0, 4, 2}, DDXBLT_MIRRORUD, {5, 6, 7, 8, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zeros in the expected rows mean untouched pixels, so nothing of the previous case may be
        // left.
        clear();
        ASSERT_EQ(ddx_blt(dst, &c.to, src, nullptr, c.flags | DDXBLT_WAIT, nullptr), DDX_OK);
        EXPECT_EQ(row(0, 8), c.row0);
    }
    // A fill of a rectangle; rectangles are checked.
    clear();
    DDXBLTFX fx{0xABCD};
    // Right and bottom are exclusive: columns 2 and 3 of rows 1 and 2 are filled, and row 0 stays
    // clear.
    const DDXRECT part{2, 1, 4, 3};
    ASSERT_EQ(ddx_blt(dst, &part, nullptr, nullptr, DDXBLT_COLORFILL, &fx), DDX_OK);
    EXPECT_EQ(row(1, 5), (std::vector<int>{0, 0, 0xABCD, 0xABCD, 0}));
    EXPECT_EQ(row(0, 5), (std::vector<int>{0, 0, 0, 0, 0}));
    // In order: a negative left edge, a right edge beyond the surface, an empty width, and a top
    // below the bottom. Each is bad for the 8 x 4 destination and for the 4 x 2 source alike, so
    // the loop tries it as both.
    const DDXRECT badrects[] = {{-1, 0, 2, 2}, {0, 0, 9, 2}, {3, 0, 3, 2}, {0, 2, 4, 1}};
    for (const DDXRECT &r : badrects) {
        EXPECT_EQ(ddx_blt(dst, &r, src, nullptr, 0, nullptr), DDXERR_INVALIDRECT);
        EXPECT_EQ(ddx_blt(dst, nullptr, src, &r, 0, nullptr), DDXERR_INVALIDRECT);
    }
    // A quarter turn is unsupported, although the half turn above works.
    EXPECT_EQ(ddx_blt(dst, nullptr, src, nullptr, DDXBLT_ROTATE90, nullptr), DDXERR_UNSUPPORTED);
    // Within one surface the source is read before it is overwritten.
    clear();
    for (int x = 0; x < 4; x++) set16(dst, x, 0, static_cast<uint16_t>(x + 1));
    const DDXRECT from{0, 0, 4, 1}, to{1, 0, 5, 1};
    // The source and target overlap by three pixels. Copying in place from left to right would
    // smear the first pixel into 1 1 1 1 1; reading the whole source first gives 1 1 2 3 4.
    ASSERT_EQ(ddx_blt(dst, &to, dst, &from, 0, nullptr), DDX_OK);
    EXPECT_EQ(row(0, 5), (std::vector<int>{1, 1, 2, 3, 4}));
}

TEST_F(Ddx, FlipChainSwapsPagesAndPresents) {
    DDXOBJECT *o = fullscreen(320, 200, 16);
    DDXSURFACE *front = surface(o, DDXSURF_PRIMARY, 0, 0, 1);
    DDXSURFACE *back = nullptr;
    ASSERT_EQ(ddx_getattachedsurface(front, DDXSURF_BACKBUFFER, &back), DDX_OK);
    // Only the front surface of a chain can be flipped.
    EXPECT_EQ(ddx_flip(back, 1), DDXERR_NOTFLIPPABLE);
    set16(back, 5, 5, 0xF800);
    const uint32_t frames = ddx_framecount();
    void *a = nullptr;
    int pitch = 0;
    // A lock on the back buffer alone is enough to refuse the flip of the front.
    ASSERT_EQ(ddx_lock(back, nullptr, &a, &pitch), DDX_OK);
    EXPECT_EQ(ddx_flip(front, 1), DDXERR_SURFACEBUSY);
    ddx_unlock(back);
    ASSERT_EQ(ddx_flip(front, 1), DDX_OK);
    // The surface pointers keep their roles and the memory behind them changes places: the front
    // now holds the red pixel and the back holds the old black page.
    EXPECT_EQ(pixel16(front, 5, 5), 0xF800);
    EXPECT_EQ(pixel16(back, 5, 5), 0);
    // The refused flip counted no frame; only the successful one did.
    EXPECT_EQ(ddx_framecount(), frames + 1);
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_EQ(ddx_lastframe(frame, &w, &h), 1);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // Frames are stored row by row without padding, so (5, 5) is at 5 * 320 + 5 = 1605. Full red
    // in 5 bits, 31, widens to 255.
    EXPECT_EQ(frame[5 * 320 + 5], 0xFF0000u);
    EXPECT_EQ(frame[0], 0u);
    ddx_loseall();
    EXPECT_EQ(ddx_flip(front, 1), DDXERR_SURFACELOST);
}

TEST_F(Ddx, PalettesColourTheShownFrame) {
    DDXOBJECT *o = fullscreen(320, 200, 8);
    DDXSURFACE *p = surface(o, DDXSURF_PRIMARY);
    DDXCOLOUR entries[256] = {};
    DDXPALETTE *pal = nullptr;
    ASSERT_EQ(ddx_createpalette(o, entries, &pal), DDX_OK);
    ASSERT_EQ(ddx_setpalette(p, pal), DDX_OK);
    void *a = nullptr;
    int pitch = 0;
    ASSERT_EQ(ddx_lock(p, nullptr, &a, &pitch), DDX_OK);
    // In 8 bits a pixel is one byte holding a palette index, so column 3 needs no scaling.
    static_cast<uint8_t *>(a)[2 * pitch + 3] = 7;
    ddx_unlock(p);
    const DDXCOLOUR seven{0x12, 0x34, 0x56, 0};
    // No ddx_present call follows: changing an entry in the palette of the primary is enough to
    // renew the shown frame, though no pixel was written.
    ASSERT_EQ(ddx_setentries(pal, 7, 1, &seven), DDX_OK); // shown at once
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_EQ(ddx_lastframe(frame, &w, &h), 1);
    EXPECT_EQ(frame[2 * 320 + 3], 0x123456u);
    DDXCOLOUR back[2];
    // Entries 6 and 7 are read, so back[1] is the one set above.
    ASSERT_EQ(ddx_getentries(pal, 6, 2, back), DDX_OK);
    EXPECT_EQ(back[1].green, 0x34);
    // Two entries from 255 would reach 256, past the end of the 256-entry palette.
    EXPECT_EQ(ddx_setentries(pal, 255, 2, &seven), DDXERR_INVALIDPARAMS);
    DDXSURFACE *deep = nullptr;
    // A 16-bit surface holds colours and not indexes, so it takes no palette even while the
    // display runs in 8 bits.
    DDXSURFACEDESC fmt{DDXSURF_OFFSCREEN, 8, 8, 0, 1, {16, 0xF800, 0x07E0, 0x001F}, 0};
    ASSERT_EQ(ddx_createsurface(o, &fmt, &deep), DDX_OK);
    EXPECT_EQ(ddx_setpalette(deep, pal), DDXERR_NOTPALETTIZED);
}

TEST_F(Ddx, WindowedPrimaryShowsTheClientArea) {
    PLATWINDOWDESC wd{};
    wd.title = "ddx";
    wd.x = 100;
    wd.y = 50;
    wd.width = 64;
    wd.height = 48;
    wd.proc = [](PLATWINDOW w, uint32_t m, uintptr_t f, intptr_t s) {
        return plat_defwindowproc(w, m, f, s);
    };
    const PLATWINDOW window = plat_createwindow(&wd);
    ASSERT_NE(window, 0u);
    DDXOBJECT *o = object();
    // This test needs a real window instead of FAKEWINDOW, because the rectangle and the clipping
    // follow its client area.
    ASSERT_EQ(ddx_setcooperativelevel(o, window, DDXCOOP_NORMAL), DDX_OK);
    DDXSURFACE *p = surface(o, DDXSURF_PRIMARY);
    DDXCLIPPER *clipper = nullptr;
    ASSERT_EQ(ddx_createclipper(o, &clipper), DDX_OK);
    // The clipper learns its area from the window; attached to the primary, it then limits blits
    // to that area.
    ddx_clipperwindow(clipper, window);
    ddx_setclipper(p, clipper);
    DDXRECT r{};
    ASSERT_EQ(ddx_windowrect(p, window, &r), DDX_OK);
    int cx = 0, cy = 0;
    plat_getclientorigin(window, &cx, &cy);
    EXPECT_EQ(r.left, cx);
    EXPECT_EQ(r.top, cy);
    EXPECT_EQ(r.right - r.left, 64);
    EXPECT_EQ(r.bottom - r.top, 48);
    // A fill through the clipper stays inside the window's area.
    DDXBLTFX fx{0x00FF00};
    // The destination is null, which means the whole desktop-sized primary; only the clipper holds
    // the fill back.
    ASSERT_EQ(ddx_blt(p, nullptr, nullptr, nullptr, DDXBLT_COLORFILL, &fx), DDX_OK);
    ddx_present(0);
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_EQ(ddx_lastframe(frame, &w, &h), 1);
    // In a window, the shown frame is the client area alone and not the whole desktop.
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(frame[0], 0x00FF00u);
    void *a = nullptr;
    int pitch = 0;
    ASSERT_EQ(ddx_lock(p, nullptr, &a, &pitch), DDX_OK);
    uint32_t outside = 0;
    // Pixel (0, 0) of the primary itself; a lock gives the whole surface, without regard to the
    // clipper.
    std::memcpy(&outside, a, 4);
    ddx_unlock(p);
    // Compares two truths: the corner may be green only if the window happens to lie exactly
    // there.
    EXPECT_EQ(outside == 0x00FF00u, r.left == 0 && r.top == 0);
    // A window reaching past the desktop's edge shows the part that lies on it.
    plat_setwindowpos(window, -30, 10, 64, 48);
    ASSERT_EQ(ddx_windowrect(p, window, &r), DDX_OK);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 64);
    plat_destroywindow(window);
}

TEST_F(Ddx, CaptureWritesTheLastFrame) {
    DDXOBJECT *o = fullscreen(320, 240, 16);
    DDXSURFACE *p = surface(o, DDXSURF_PRIMARY);
    set16(p, 0, 0, 0x07E0);
    ddx_present(0);
    qvtest::TempDir dir;
    ASSERT_EQ(ddx_capturepng((dir / "shot.png").c_str()), 1);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // Reading the file back checks the written picture by its pixels rather than by its bytes.
    ASSERT_EQ(plat_readpng((dir / "shot.png").c_str(), pixels, &w, &h), 1);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(pixels[0], 0x00FF00u);
    // A locked primary is not read: it is shown once it is unlocked.
    void *a = nullptr;
    int pitch = 0;
    const uint32_t frames = ddx_framecount();
    ASSERT_EQ(ddx_lock(p, nullptr, &a, &pitch), DDX_OK);
    // Even with the argument 1 no frame is made while the primary is locked; the change waits for
    // the first present after the unlock.
    ddx_present(1);
    EXPECT_EQ(ddx_framecount(), frames);
    ddx_unlock(p);
    ddx_present(0);
    EXPECT_EQ(ddx_framecount(), frames + 1);
    ddx_present(0); // nothing changed
    EXPECT_EQ(ddx_framecount(), frames + 1);
}

} // namespace
