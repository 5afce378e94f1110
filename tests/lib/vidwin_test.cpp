// Video windows over display surfaces: making and updating them, the moves between them
// with their clipping and scaling, and one-pixel access of every window depth.
#include "displaytest.h"
#include "rowspace.h"

#include <gtest/gtest.h>

using displaytest::peek;
using displaytest::plot;

namespace {

// Draws known pixel patterns into system-memory windows, moves, stretches or fills them onto the
// display page, and reads single pixels back to see where each one landed. One 640 x 480 display
// of 16 bits serves the whole suite, so the page's clip and pixels are shared state that SetUp
// resets for each test. Refused calls answer 0 while fatalreports is 0 and end the process while
// it is 1, which the death checks use. A test that narrows the clip, frees the page or selects a
// window has to undo that before it goes on.
class VideoWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    void SetUp() override {
        fatalreports.store(0);
        // The clip goes back to the full page before the fill, because the fill is cut at the clip
        // and would otherwise leave old pixels around it.
        displaypage.minx = displaypage.miny = 0;
        displaypage.maxx = 640;
        displaypage.maxy = 480;
        fillvideowindow(&displaypage, 0, 0, 640, 480, 0);
    }
    // An off-screen video window whose pixel (x, y) holds x + 256 y.
    static WINDOW *pattern(int width, int height) {
        WINDOW *w =
            videowindowdefadr(width, height, 0, 0, DDXSURF_OFFSCREEN | DDXSURF_SYSTEMMEMORY);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is only
        // recorded here and the caller asserts the pointer.
        EXPECT_NE(w, nullptr);
        if (!w || !setwindow(w)) return w;
        // With x below 256 each value names its own source position, and the largest one used, 99
        // + 256 * 49 = 12643, fits in 16 bits.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) writepixel(x, y, static_cast<uint32_t>(x + 256 * y));
        nullwindow();
        return w;
    }
};

TEST_F(VideoWindows, MoveClipsAtTheTargetsEdges) {
    WINDOW *src = pattern(100, 50);
    ASSERT_NE(src, nullptr);
    EXPECT_STREQ(memblockname(src), "VIDWIND");
    EXPECT_EQ(src->video, WINDOW_VIDEO);
    EXPECT_EQ(movevideowindow(src, &displaypage, -10, -5, 0), 1);
    EXPECT_EQ(peek(&displaypage, 0, 0), 10u + 256 * 5); // from (10, 5)
    // The far corner of what is left: 89 + 10 = 99 and 44 + 5 = 49, the source's last pixel.
    EXPECT_EQ(peek(&displaypage, 89, 44), 99u + 256 * 49);
    EXPECT_EQ(peek(&displaypage, 90, 0), 0u); // 90 x 45 pixels only
    EXPECT_EQ(peek(&displaypage, 0, 45), 0u);
    // The right and bottom edges are cut at the clip; nothing is left of a move outside it.
    displaypage.maxx = 620;
    // Columns 600 to 699 are cut at 620 and rows 470 to 519 at 480, which leaves 20 x 10 pixels;
    // the last comes from (19, 9).
    EXPECT_EQ(movevideowindow(src, &displaypage, 600, 470, 0), 1);
    EXPECT_EQ(peek(&displaypage, 619, 479), 19u + 256 * 9);
    // Widened before column 620 is looked at: a read through the narrow clip would give 0 whatever
    // the move had written.
    displaypage.maxx = 640;
    EXPECT_EQ(peek(&displaypage, 620, 470), 0u);
    // The maximum is exclusive, so x = 640 is already outside, and a move to -100 ends at column
    // -1. Both answer 0.
    EXPECT_EQ(movevideowindow(src, &displaypage, 640, 0, 0), 0);
    EXPECT_EQ(movevideowindow(src, &displaypage, -100, 0, 0), 0);
    // With the colour key the source's 0 pixels are skipped.
    fillvideowindow(&displaypage, 0, 0, 8, 8, 0x7777);
    // Only the source's (0, 0) holds 0, so the fill shows through there while its neighbour is
    // overwritten.
    EXPECT_EQ(movevideowindow(src, &displaypage, 0, 0, 1), 1);
    EXPECT_EQ(peek(&displaypage, 0, 0), 0x7777u);
    EXPECT_EQ(peek(&displaypage, 1, 0), 1u);
    deletewindow(src);
}

TEST_F(VideoWindows, CopyStretchesReadTakesAndFillClips) {
    WINDOW *src = pattern(100, 50);
    ASSERT_NE(src, nullptr);
    // The scale is a fraction of 0x10000: 0x8000 turns 100 x 50 into 50 x 25, and target (49, 24)
    // takes source (98, 48).
    EXPECT_EQ(copyvideowindow(src, 0, 0, 100, 50, &displaypage, 0, 0, 0x8000, 0), 1); // half size
    EXPECT_EQ(peek(&displaypage, 49, 24), 98u + 256 * 48);
    EXPECT_EQ(peek(&displaypage, 50, 0), 0u);
    EXPECT_EQ(peek(&displaypage, 0, 25), 0u);
    // 3 * 1.5 = 4.5 is rounded up to 5 columns; column 4 goes back to 4 / 1.5 = 2.67, source
    // column 2.
    EXPECT_EQ(copyvideowindow(src, 0, 0, 3, 1, &displaypage, 0, 100, 0x18000, 0), 1); // 3 -> 5 wide
    EXPECT_EQ(peek(&displaypage, 4, 100), 2u);
    EXPECT_EQ(peek(&displaypage, 5, 100), 0u);
    // 0x100 is 1/256, so 3 columns come to far less than half a pixel and the copy answers 0.
    EXPECT_EQ(copyvideowindow(src, 0, 0, 3, 1, &displaypage, 0, 0, 0x100, 0),
              0); // rounds to nothing

    WINDOW *small = videowindowdefadr(20, 10, 0, 0, DDXSURF_OFFSCREEN | DDXSURF_SYSTEMMEMORY);
    ASSERT_NE(small, nullptr);
    // The position is one in the source, so a negative one shifts the picture right and down:
    // source (0, 0) lands at (5, 3), and (19, 9) takes (14, 6).
    EXPECT_EQ(readvideowindow(src, small, -5, -3), 1);
    EXPECT_EQ(peek(small, 5, 3), 0u + 256 * 0);
    EXPECT_EQ(peek(small, 6, 4), 1u + 256 * 1);
    EXPECT_EQ(peek(small, 19, 9), 14u + 256 * 6);

    fillvideowindow(&displaypage, 0, 0, 640, 480, 0);
    displaypage.minx = displaypage.miny = 10;
    displaypage.maxx = displaypage.maxy = 20;
    EXPECT_EQ(fillvideowindow(&displaypage, 0, 0, 100, 100, 0x1234), 1);
    // The full clip returns first, so that the zeros at columns 9 and 20 tell of unwritten pixels
    // and not of clipped reads.
    displaypage.minx = displaypage.miny = 0;
    displaypage.maxx = 640;
    displaypage.maxy = 480;
    EXPECT_EQ(peek(&displaypage, 10, 10), 0x1234u);
    EXPECT_EQ(peek(&displaypage, 19, 19), 0x1234u);
    EXPECT_EQ(peek(&displaypage, 9, 10), 0u);
    EXPECT_EQ(peek(&displaypage, 20, 10), 0u);
    deletewindow(small);
    deletewindow(src);
}

TEST_F(VideoWindows, MovesNeedVideoWindows) {
    WINDOW *memory = createwindow(10, 10, 16, 0);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(movevideowindow(memory, &displaypage, 0, 0, 0), 0);
    EXPECT_EQ(readvideowindow(&displaypage, memory, 0, 0), 0);
    EXPECT_EQ(fillvideowindow(memory, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(copyvideowindow(memory, 0, 0, 1, 1, &displaypage, 0, 0, 0x10000, 0), 0);
    // The same refused call now ends the process; the death test runs it in a child, so this
    // process goes on and must switch reports off again.
    fatalreports.store(1);
    EXPECT_DEATH(movevideowindow(memory, &displaypage, 0, 0, 0),
                 "movevideowindow - MUST BE CALLED WITH TWO VIDEO");
    fatalreports.store(0);
    deletewindow(memory);
}

TEST_F(VideoWindows, MakingAndUpdating) {
    // The row lengths suit 16 bits (2401 * 2 = 4802, 10 * 2 = 20), so they are not what gets
    // refused.
    EXPECT_EQ(makevideowindow(2401, 10, 4802, 16, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(makevideowindow(10, 1601, 20, 16, 0, nullptr, nullptr), nullptr);
    uint8_t memory[64 * 8] = {};
    // A depth of 0 asks for the display's. Rows of 40 bytes are longer than the 32 that 16 pixels
    // need, so the row table must follow rowbytes: 3 * 40 = 120.
    WINDOW *w = makevideowindow(16, 8, 40, 0, 0, memory, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bpp, 16); // the display's depth
    EXPECT_EQ(w->rowtable[3], 120);
    EXPECT_EQ(w->coltable[3], 6);
    w->minx = 20; // beyond the width
    w->maxy = 4;
    w->miny = 6;
    // The update rebuilds the row table and repairs the clip: minx 20 is cut to the width, and
    // maxy 4 is raised to miny 6, leaving an empty clip and not an inverted one.
    ASSERT_EQ(updatevideowindow(w, 64, memory + 8), 1);
    EXPECT_EQ(w->bitmap, memory + 8);
    EXPECT_EQ(w->rowbytes, 64);
    EXPECT_EQ(w->rowtable[3], 192);
    EXPECT_EQ(w->minx, 16);
    EXPECT_EQ(w->maxx, 16);
    EXPECT_EQ(w->maxy, 6);
    freevideowindow(w);

    // The display page's record is only cleared, and its tables go back.
    const int32_t *rows = displaypage.rowtable;
    // The entry before the first row counts the table's users. It is read again after the free,
    // which relies on the table staying in memory when a user leaves.
    const int users = rows[-1];
    WINDOW saved = displaypage;
    freevideowindow(&displaypage);
    EXPECT_EQ(rows[-1], users - 1);
    EXPECT_EQ(displaypage.id, 0u);
    // Later tests draw on the page, so it is made again from the saved copy; the count returning
    // to its old value shows that the same table was taken up.
    ASSERT_NE(makevideowindow(saved.width, saved.height, saved.rowbytes, saved.bpp,
                              VIDWIN_DISPLAYPAGE, saved.bitmap, saved.surface),
              nullptr);
    EXPECT_EQ(rows[-1], users);
}

// One depth with the value written and read back, and the memory it must leave; the length of
// bytes also sets how much of the row is compared.
struct PixelCase {
    int bpp;
    uint32_t value;
    std::vector<uint8_t> bytes; // the row's first bytes after writing at x = 1
};

TEST_F(VideoWindows, PixelsOfEveryDepth) {
    // Values lie low byte first: at 24 bits, pixel 1 takes bytes 3 to 5 as 56 34 12. At 15 bits
    // the top bit is stored as given.
    const PixelCase cases[] = {
        {4, 0xA, {0xA0, 0x55}},
        {8, 0xAB, {0x55, 0xAB}},
        {15, 0x8123, {0x55, 0x55, 0x23, 0x81}},
        {16, 0xF00D, {0x55, 0x55, 0x0D, 0xF0}},
        {24, 0x123456, {0x55, 0x55, 0x55, 0x56, 0x34, 0x12}},
        {32, 0x89ABCDEF, {0x55, 0x55, 0x55, 0x55, 0xEF, 0xCD, 0xAB, 0x89}},
    };
    for (const PixelCase &c : cases) {
        SCOPED_TRACE(c.bpp);
        WINDOW *w = createwindow(4, 2, c.bpp, 0);
        ASSERT_NE(w, nullptr);
        uint8_t *row = w->bitmap + w->rowtable[0];
        // The filler shows up a write that strays into the bytes before the pixel.
        std::memset(row, 0x55, static_cast<size_t>(w->rowbytes));
        // At 4 bits both pixels share this byte, with x = 1 in the high half, so it starts at 0 to
        // give 0xA0.
        if (c.bpp == 4) row[0] = 0x00;
        ASSERT_EQ(setwindow(w), 1);
        writepixel(1, 0, c.value);
        EXPECT_EQ(readpixel(1, 0), c.value);
        EXPECT_EQ(std::vector<uint8_t>(row, row + c.bytes.size()), c.bytes);
        // Outside the clip: nothing written, 0 read.
        writepixel(4, 0, c.value);
        writepixel(-1, 0, c.value);
        EXPECT_EQ(readpixel(4, 0), 0u);
        EXPECT_EQ(readpixel(0, 2), 0u);
        // Pixel 1 still lies in the window, but a maximum of 1 excludes it, so the selected
        // window's clip decides and not its width.
        currentwindow.maxx = 1;
        EXPECT_EQ(readpixel(1, 0), 0u);
        nullwindow();
        deletewindow(w);
    }
    // A 4-bit write at an odd x keeps the low nibble.
    WINDOW *w = createwindow(2, 1, 4, 0);
    ASSERT_NE(w, nullptr);
    w->bitmap[w->rowtable[0]] = 0x07;
    plot(w, 1, 0, 0xA);
    EXPECT_EQ(w->bitmap[w->rowtable[0]], 0xA7);
    deletewindow(w);
    // One-bit windows have no pixel access.
    w = createwindow(8, 1, 1, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(setwindow(w), 1);
    EXPECT_EQ(readpixel(0, 0), 0u);
    // Reading at this depth quietly gives 0, while writing is reported, so reports are on for the
    // write alone.
    fatalreports.store(1);
    EXPECT_DEATH(writepixel(0, 0, 1), "writepixel - INVALID CURRENTWINDOW. BPP 1");
    fatalreports.store(0);
    nullwindow();
    deletewindow(w);
}

} // namespace
