// The zone manager: merging zones across frames, what reaches the display from a memory
// picture and from the back page, the redraw callback, full lists and the guards.
#include "displaytest.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using displaytest::peek;
using displaytest::plot;

namespace {

std::vector<ZONE> redrawn; // clip rectangles the recording callback saw
void recordredraw() {
    redrawn.push_back(
        {currentwindow.minx, currentwindow.miny, currentwindow.maxx - 1, currentwindow.maxy - 1});
}

class Zones : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(320, 240, 16));
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    void SetUp() override {
        fatalreports.store(0);
        redrawn.clear();
        fillvideowindow(&displaypage, 0, 0, 320, 240, 0);
        fillvideowindow(&backpage, 0, 0, 320, 240, 0);
    }
    void TearDown() override {
        nullwindow();
        freezones();
    }
    // A manager past its two whole-picture frames.
    static void settle(ZONECALLBACK callback, int n) {
        zoneinit(callback, n);
        zoneflip();
        zoneflip();
        redrawn.clear();
    }
    static std::vector<ZONE> list(int which) {
        const ZONE *z = nullptr;
        const int n = zonelist(which, &z);
        return std::vector<ZONE>(z, z + n);
    }
};

bool inside(const ZONE &z, int x, int y) {
    return x >= z.minx && x <= z.maxx && y >= z.miny && y <= z.maxy;
}

TEST_F(Zones, OverlappingZonesMergeIntoDisjointPieces) {
    settle(donothing, 16);
    zonerect(0, 0, 10, 10);
    zonerect(5, 5, 10, 10);
    EXPECT_EQ(list(0).size(), 2u);
    zoneflip();
    const std::vector<ZONE> out = list(2);
    ASSERT_GE(out.size(), 2u);
    // Every point of either rectangle lies in exactly one piece; nothing else is covered.
    for (int y = -2; y < 18; y++)
        for (int x = -2; x < 18; x++) {
            const bool want =
                (x >= 0 && x <= 9 && y >= 0 && y <= 9) || (x >= 5 && x <= 14 && y >= 5 && y <= 14);
            int covered = 0;
            for (const ZONE &z : out) covered += inside(z, x, y) ? 1 : 0;
            EXPECT_EQ(covered, want ? 1 : 0) << x << "," << y;
        }
    // The next frame shows the same again (its zones are the previous frame's now).
    zoneflip();
    EXPECT_EQ(list(2).size(), out.size());
    zoneflip();
    EXPECT_EQ(list(2).size(), 0u);
}

TEST_F(Zones, MarkingZones) {
    settle(donothing, 8);
    zonerect(10, 20, 1, 1);
    zonenew();            // never grown: empty, shows nothing
    zonerect(3, 3, 0, 5); // no area: nothing marked
    const std::vector<ZONE> now = list(0);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].minx, 10);
    EXPECT_EQ(now[0].miny, 20);
    EXPECT_EQ(now[0].maxx, 10);
    EXPECT_EQ(now[0].maxy, 20);
    EXPECT_GT(now[1].minx, now[1].maxx);
    EXPECT_GT(now[2].minx, now[2].maxx);
    zoneflip();
    EXPECT_EQ(list(2).size(), 1u);
    // After a flip a point starts a zone of its own.
    zoneadd(7, 8);
    ASSERT_EQ(list(0).size(), 1u);
    EXPECT_EQ(list(0)[0].minx, 7);
    EXPECT_EQ(list(0)[0].maxy, 8);
}

TEST_F(Zones, FullListsFallBackToOneBoundingZone) {
    settle(donothing, 3);
    zonerect(0, 0, 2, 2);
    zonerect(50, 10, 2, 2);
    zonerect(20, 30, 2, 2);
    zonerect(100, 5, 1, 1); // the fourth: the frame's zones become one
    zoneadd(0, 60);         // and that one grows
    std::vector<ZONE> now = list(0);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].minx, 0);
    EXPECT_EQ(now[0].miny, 0);
    EXPECT_EQ(now[0].maxx, 100);
    EXPECT_EQ(now[0].maxy, 60);
    zoneflip();

    // A merge that would need more than three pieces shows one zone around everything.
    settle(donothing, 3);
    zonerect(0, 10, 31, 3); // previous frame: a bar across
    zoneflip();
    zonerect(14, 0, 3, 31); // a bar down through it: above, below and the first bar
    zonerect(40, 40, 2, 2); // and a fourth piece
    zoneflip();
    const std::vector<ZONE> out = list(2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].minx, 0);
    EXPECT_EQ(out[0].miny, 0);
    EXPECT_EQ(out[0].maxx, 41);
    EXPECT_EQ(out[0].maxy, 41);
}

TEST_F(Zones, MemoryPictureReachesTheDisplayInTwoFrames) {
    WINDOW *picture = createwindow(320, 240, 16, 0);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(setwindow(picture), 1);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) writepixel(x, y, 0x1111);
    settle(recordredraw, 16);
    EXPECT_EQ(peek(&displaypage, 100, 100), 0x1111u); // the first flips show everything
    EXPECT_EQ(setwindow(picture), 1);

    // Frame k: an object at (50, 60) in a zone; a change elsewhere is not marked.
    writepixel(50, 60, 0xF800);
    writepixel(200, 200, 0x07E0);
    zonerect(50, 60, 1, 1);
    zoneflip();
    EXPECT_EQ(currentwindow.bitmap, picture->bitmap); // the picture is selected again
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].minx, 50);
    EXPECT_EQ(redrawn[0].maxy, 60);
    EXPECT_EQ(currentwindow.minx, 0); // the clip comes back
    EXPECT_EQ(currentwindow.maxx, 320);
    EXPECT_EQ(peek(&displaypage, 50, 60), 0xF800u);
    EXPECT_EQ(peek(&displaypage, 200, 200), 0x1111u);

    // Frame k + 1: the object has gone from the picture, no zone marked: the old place is
    // still copied, so the display loses it too.
    ASSERT_EQ(setwindow(picture), 1);
    writepixel(50, 60, 0x1111);
    zoneflip();
    EXPECT_EQ(peek(&displaypage, 50, 60), 0x1111u);
    ASSERT_EQ(setwindow(picture), 1);
    writepixel(50, 60, 0x001F);
    zoneflip(); // two frames on: no longer copied
    EXPECT_EQ(peek(&displaypage, 50, 60), 0x1111u);
    nullwindow();
    deletewindow(picture);
}

TEST_F(Zones, BackPageReachesTheDisplayThroughTheZones) {
    ASSERT_EQ(setwindow(&backpage), 1);
    settle(nullptr, 16);
    // The default redraw cleared the whole back page twice; now only the zones.
    ASSERT_EQ(setwindow(&backpage), 1);
    writepixel(10, 10, 0xF800);
    writepixel(30, 10, 0x07E0);
    zonerect(5, 5, 10, 10);
    zoneflip();
    EXPECT_EQ(peek(&displaypage, 10, 10), 0xF800u);
    EXPECT_EQ(peek(&displaypage, 30, 10), 0u);
    EXPECT_EQ(peek(&backpage, 10, 10), 0u);      // redrawn under the zone
    EXPECT_EQ(peek(&backpage, 30, 10), 0x07E0u); // untouched outside it
    const displaytest::Frame f = displaytest::lastframe();
    ASSERT_EQ(f.width, 320);
    EXPECT_EQ(f.at(10, 10), 0xFF0000u); // shown
}

TEST_F(Zones, GuardsBeforeInitialising) {
    freezones();
    zonenew();
    zoneadd(1, 1);
    zoneflip();
    EXPECT_EQ(zonelist(0, nullptr), 0);
    fatalreports.store(1);
    EXPECT_DEATH(zonenew(), "zonenew - ZONE MANAGER NOT INITIALIZED");
    EXPECT_DEATH(zoneadd(0, 0), "zoneadd - ZONE MANAGER NOT INITIALIZED");
    EXPECT_DEATH(zoneflip(), "zoneflip - ZONE MANAGER NOT INITIALIZED");
    fatalreports.store(0);
    zoneinit(nullptr, 4);
    const ZONE *table = nullptr;
    EXPECT_EQ(zonelist(0, &table), 1); // the zone over everything
    EXPECT_STREQ(memblockname(table), "VXZone 4");
}

} // namespace
