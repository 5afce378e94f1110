// The game's dirty zones: the merge covers both frames' areas once, a full work list
// becomes one rectangle, the flush shows the changed areas and cleans the scene window, and
// on the 3D card nothing happens.
#include "../lib/displaytest.h"
#include "draw.h"
#include "drv3d.h"
#include "gzone.h"
#include "r3dframe.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct Box {
    int x, y, w, h;
};

// How many merged rectangles cover each point.
std::map<std::pair<int, int>, int> coverage() {
    std::map<std::pair<int, int>, int> out;
    for (int i = 0; i < GZONE_lists.mergedCount; i++) {
        const GZONE_Rect &r = GZONE_lists.merged[i];
        for (int y = r.top; y <= r.bottom; y++)
            for (int x = r.left; x <= r.right; x++) out[{x, y}]++;
    }
    return out;
}

// Each point of the boxes (from 0 on) once.
std::map<std::pair<int, int>, int> union1(const std::vector<Box> &boxes) {
    std::map<std::pair<int, int>, int> out;
    for (const Box &b : boxes)
        for (int y = std::max(b.y, 0); y < b.y + b.h; y++)
            for (int x = std::max(b.x, 0); x < b.x + b.w; x++) out[{x, y}] = 1;
    return out;
}

class GameZones : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        R3D_renderer = 0;
    }
    void TearDown() override {
        GZONE_Free();
        R3D_renderer = 0;
    }
    // The boxes as the previous frame (added, then flushed with nothing to show) and the
    // current one.
    static void frames(const std::vector<Box> &previous, const std::vector<Box> &current) {
        GZONE_Reset();
        for (const Box &b : previous) GZONE_AddRect(b.x, b.y, b.w, b.h);
        GZONE_Flush();
        for (const Box &b : current) GZONE_AddRect(b.x, b.y, b.w, b.h);
    }
};

} // namespace

TEST_F(GameZones, MergeCoversBothFramesOnce) {
    struct Case {
        const char *what;
        std::vector<Box> previous, current;
        int rects; // merged rectangles, -1 not checked
    } cases[] = {
        {"the same rectangle in both frames", {{3, 4, 5, 6}}, {{3, 4, 5, 6}}, 1},
        {"two overlapping corners", {}, {{0, 0, 10, 10}, {5, 5, 10, 10}}, 3},
        {"apart", {{0, 0, 2, 2}}, {{10, 10, 2, 2}}, 2},
        {"inside an earlier one", {{0, 0, 20, 20}}, {{5, 5, 3, 3}}, 1},
        {"around an earlier one", {{5, 5, 3, 3}}, {{0, 0, 20, 20}}, 5},
        {"off the top left", {}, {{-4, -3, 8, 6}}, 1},
        {"a crossing", {{0, 4, 12, 3}}, {{4, 0, 3, 12}, {2, 2, 8, 8}}, -1},
    };
    GZONE_Create(100);
    for (const Case &c : cases) {
        frames(c.previous, c.current);
        const int n = GZONE_Merge();
        std::vector<Box> all = c.previous;
        all.insert(all.end(), c.current.begin(), c.current.end());
        EXPECT_EQ(coverage(), union1(all)) << c.what;
        if (c.rects >= 0) {
            EXPECT_EQ(n, c.rects) << c.what;
        }
    }
}

TEST_F(GameZones, ListsFillingUp) {
    // A work list out of room becomes one rectangle around everything.
    GZONE_Create(3);
    frames({{0, 0, 1, 1}, {4, 4, 1, 1}}, {{8, 2, 1, 1}, {2, 9, 2, 2}});
    ASSERT_EQ(GZONE_Merge(), 1);
    const GZONE_Rect &r = GZONE_lists.merged[0];
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int>{0, 0, 8, 10}));
    // A full current list widens its last rectangle.
    GZONE_Reset();
    for (int i = 0; i < 5; i++) GZONE_AddRect(i * 10, 0, 2, 2);
    EXPECT_EQ(GZONE_lists.currentCount, 3);
    EXPECT_EQ(GZONE_lists.current[2].left, 20);
    EXPECT_EQ(GZONE_lists.current[2].right, 41);
    // Points widen the rectangle begun last; a point before any begin goes nowhere.
    GZONE_Reset();
    GZONE_AddPoint(5, 5);
    EXPECT_EQ(GZONE_lists.currentCount, 0);
    GZONE_BeginRect();
    for (auto [x, y] : {std::pair{7, 3}, {2, 8}, {4, 4}}) GZONE_AddPoint(x, y);
    EXPECT_EQ(GZONE_lists.current[0].left, 2);
    EXPECT_EQ(GZONE_lists.current[0].top, 3);
    EXPECT_EQ(GZONE_lists.current[0].right, 7);
    EXPECT_EQ(GZONE_lists.current[0].bottom, 8);
    EXPECT_EQ(GZONE_lists.empty, 0);
    // A rectangle given no point covers nothing.
    GZONE_Reset();
    GZONE_BeginRect();
    EXPECT_EQ(GZONE_Merge(), 0);
}

TEST_F(GameZones, TheCardChangesNothing) {
    GZONE_Create(10);
    GZONE_AddRect(1, 1, 4, 4);
    R3D_renderer = 1;
    GZONE_AddRect(2, 2, 4, 4);
    GZONE_BeginRect();
    GZONE_AddPoint(50, 50);
    GZONE_Flush();
    GZONE_Reset();
    GZONE_Free();
    GZONE_Create(20);
    EXPECT_EQ(GZONE_lists.capacity, 10);
    EXPECT_EQ(GZONE_lists.currentCount, 1);
    EXPECT_EQ(GZONE_lists.current[0].right, 4);
}

TEST_F(GameZones, FlushShowsTheZonesAndCleansTheScene) {
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
    ASSERT_TRUE(initgraphics(640, 480, 8));
    WINDOW *scene = createwindow(640, 480, 8, 0), *background = createwindow(640, 480, 8, 0);
    ASSERT_TRUE(scene && background);
    ASSERT_EQ(setwindow(background), 1);
    fillwindow(3);
    ASSERT_EQ(setwindow(scene), 1);
    fillwindow(3);
    WINDOW *saved = R3D_backgroundWindow;
    R3D_backgroundWindow = background;
    GZONE_Create(50);

    // A widget drawn over the scene at (10, 20), 4 x 2.
    fillrect(10, 20, 4, 2, 9);
    GZONE_AddRect(10, 20, 4, 2);
    GZONE_Flush();
    EXPECT_EQ(currentwindow.bitmap, scene->bitmap); // the scene window is current again
    EXPECT_EQ(readpixel(11, 21), 3u);               // and clean
    WINDOW *display = getdisplaypage();
    nullwindow();
    EXPECT_EQ(displaytest::peek(display, 10, 20), 9u);
    EXPECT_EQ(displaytest::peek(display, 13, 21), 9u);
    EXPECT_EQ(displaytest::peek(display, 14, 21), 0u); // outside the zone: not copied
    EXPECT_EQ(GZONE_lists.previousCount, 1);
    EXPECT_EQ(GZONE_lists.currentCount, 0);

    // The next frame draws elsewhere; last frame's zone is shown clean again.
    ASSERT_EQ(setwindow(scene), 1);
    fillrect(100, 100, 2, 2, 9);
    GZONE_AddRect(100, 100, 2, 2);
    GZONE_Flush();
    nullwindow();
    EXPECT_EQ(displaytest::peek(display, 10, 20), 3u);
    EXPECT_EQ(displaytest::peek(display, 101, 101), 9u);

    R3D_backgroundWindow = saved;
    GZONE_Free();
    deletewindow(scene);
    deletewindow(background);
    displaytest::finish();
}
