// Windows and row space: the window record and its tables, sharing and merging of row
// space blocks, validation, and the current-window selection rules for memory windows.
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "rowspace.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Row space over test memory, fatal reports off (failures log and return).
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        ASSERT_EQ(initrowadr(pool.data(), static_cast<int>(pool.size())), 1);
        std::memset(&currentwindow, 0, sizeof currentwindow);
        std::memset(&displaypage, 0, sizeof displaypage);
    }
    void TearDown() override {
        deletedummywindow();
        closerow();
    }
    // Blocks as (capacity, users) pairs in order.
    static std::vector<std::pair<int, int>> blocks() {
        std::vector<std::pair<int, int>> out;
        const int32_t *p = rowspacebase();
        for (int at = 0; at < rowspaceentries(); at += p[at] + 2)
            out.emplace_back(p[at], p[at + 1]);
        return out;
    }
    static int users(const int32_t *table) { return table[-1]; }

    std::array<int32_t, 1000> pool{};
};

TEST_F(Windows, DepthDecidesTypeRowBytesAndTables) {
    struct Case {
        int bpp, type, rowbytes;
    };
    // A 3 x 2 window of each depth.
    const Case cases[] = {{1, 0x79, 1},  {4, 0x7A, 2},  {8, 0x7B, 3},  {15, 0x7E, 6},
                          {16, 0x78, 6}, {24, 0x7F, 9}, {32, 0x7D, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bpp);
        WINDOW *w = createwindow(3, 2, c.bpp, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->id, WINDOW_TAG);
        EXPECT_EQ(w->bpp, c.bpp);
        EXPECT_EQ(w->type, c.type);
        EXPECT_EQ(w->rowbytes, c.rowbytes);
        EXPECT_EQ(w->maxx, 3);
        EXPECT_EQ(w->maxy, 2);
        EXPECT_EQ(w->minx, 0);
        EXPECT_EQ(w->video, 0);
        EXPECT_EQ(w->surface, nullptr);
        EXPECT_EQ(w->bitmap, reinterpret_cast<uint8_t *>(w) + sizeof(WINDOW));
        EXPECT_EQ(memblocksize(w), static_cast<int32_t>(sizeof(WINDOW)) + 16 + c.rowbytes * 2);
        EXPECT_STREQ(memblockname(w), (std::to_string(3) + "x2x" + std::to_string(c.bpp)).c_str());
        // The bitmap is a shape: type, no chained block, width and height.
        EXPECT_EQ(w->bitmap[0], c.type);
        EXPECT_EQ(w->bitmap[1] | w->bitmap[2] | w->bitmap[3], 0);
        EXPECT_EQ(w->bitmap[4] | (w->bitmap[5] << 8), 3);
        EXPECT_EQ(w->bitmap[6] | (w->bitmap[7] << 8), 2);
        // Pixels start 16 bytes into the bitmap; columns step by the storage bits.
        EXPECT_EQ(w->rowtable[0], 16);
        EXPECT_EQ(w->rowtable[1], 16 + c.rowbytes);
        const int bits = c.bpp == 15 ? 16 : c.bpp;
        for (int x = 0; x < 3; x++) EXPECT_EQ(w->coltable[x], x * bits / 8);
        deletewindow(w);
        EXPECT_EQ(blocks().size(), 1u); // everything went back
    }
}

TEST_F(Windows, CreateRefusesBadRequests) {
    EXPECT_EQ(createwindow(16385, 10, 8, 0), nullptr);
    EXPECT_EQ(createwindow(10, 8193, 8, 0), nullptr);
    EXPECT_EQ(createwindow(-1, 10, 8, 0), nullptr);
    EXPECT_EQ(createwindow(10, 10, 12, 0), nullptr);
    // Depth 0 is the display's depth, 8 when there is none.
    const int saved = screendepth;
    screendepth = 0;
    WINDOW *w = createwindow(4, 4, 0, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bpp, 8);
    deletewindow(w);
    screendepth = 16;
    w = createwindow(4, 4, 0, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->bpp, 16);
    deletewindow(w);
    screendepth = saved;
    // Tables that do not fit give the block back.
    const int32_t before = maxfreemem();
    EXPECT_EQ(createwindow(2000, 10, 8, 0), nullptr);
    EXPECT_EQ(maxfreemem(), before);
    EXPECT_EQ(blocks().size(), 1u);
    closerow();
    EXPECT_EQ(createwindow(4, 4, 8, 0), nullptr);
    EXPECT_EQ(maxfreemem(), before);
}

TEST_F(Windows, SameGeometrySharesTables) {
    WINDOW *a = createwindow(20, 10, 8, 0);
    WINDOW *b = createwindow(20, 6, 8, 0); // same rowbytes, lower: shares both tables
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rowtable, b->rowtable);
    EXPECT_EQ(a->coltable, b->coltable);
    EXPECT_EQ(users(a->rowtable), 2);
    WINDOW *c = createwindow(20, 12, 8, 0); // taller: a table of its own
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->rowtable, a->rowtable);
    EXPECT_EQ(c->coltable, a->coltable);
    deletewindow(a);
    EXPECT_EQ(users(b->rowtable), 1);
    for (int y = 0; y < 6; y++) EXPECT_EQ(b->rowtable[y], 16 + 20 * y);
    deletewindow(b);
    deletewindow(c);
    EXPECT_EQ(blocks().size(), 1u);
}

TEST_F(Windows, TablesAreSharedOnlyWhenEveryEntryAgrees) {
    // 1-bit and 4-bit columns begin 0, 0 alike; the 4-bit table must not be the 1-bit one.
    WINDOW *one = createwindow(16, 2, 1, 0);
    WINDOW *four = createwindow(16, 2, 4, 0);
    ASSERT_TRUE(one && four);
    EXPECT_NE(one->coltable, four->coltable);
    for (int x = 0; x < 16; x++) {
        EXPECT_EQ(one->coltable[x], x / 8);
        EXPECT_EQ(four->coltable[x], x / 2);
    }
    // A block that kept a surplus holds valid entries there, so a longer request that fits
    // it may share it.
    int32_t *t = getrowtable(0, 3, 0, 10);
    ASSERT_NE(t, nullptr);
    int32_t *u = getrowtable(0, 3, 0, 10);
    EXPECT_EQ(u, t);
    int32_t *other = getrowtable(1, 3, 0, 10);
    EXPECT_NE(other, t);
    removewindow(t);
    removewindow(u);
    removewindow(other);
    deletewindow(one);
    deletewindow(four);
}

TEST_F(Windows, RowSpaceSplitsAndMerges) {
    const int whole = static_cast<int>(pool.size()) - 2;
    ASSERT_EQ(blocks(), (std::vector<std::pair<int, int>>{{whole, 0}}));
    // A surplus of 7 entries stays inside the block; 8 splits it.
    int32_t *all = getrowtable(0, 1, 0, whole - 7);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(blocks(), (std::vector<std::pair<int, int>>{{whole, 1}}));
    EXPECT_EQ(getrowtable(5, 1, 0, 1), nullptr); // full
    removewindow(all);
    int32_t *most = getrowtable(0, 1, 0, whole - 8);
    EXPECT_EQ(blocks(), (std::vector<std::pair<int, int>>{{whole - 8, 1}, {6, 0}}));
    removewindow(most);
    EXPECT_EQ(blocks(), (std::vector<std::pair<int, int>>{{whole, 0}}));

    // Three neighbours freed middle, first, last come back as one free block.
    int32_t *a = getrowtable(0, 1, 0, 100);
    int32_t *b = getrowtable(1000, 1, 0, 100);
    int32_t *c = getrowtable(2000, 1, 0, 100);
    ASSERT_TRUE(a && b && c);
    removewindow(b);
    removewindow(a);
    EXPECT_EQ(blocks().front(), std::make_pair(202, 0));
    removewindow(c);
    EXPECT_EQ(blocks(), (std::vector<std::pair<int, int>>{{whole, 0}}));
}

TEST_F(Windows, RowSpaceInHeapNeedsTheMinimum) {
    closerow();
    const int saved = rowspacesize;
    rowspacesize = 203;
    EXPECT_EQ(initrow(), 0);
    EXPECT_EQ(rowspaceready(), 0);
    rowspacesize = 204;
    ASSERT_EQ(initrow(), 1);
    EXPECT_STREQ(memblockname(rowspacebase()), "rowtbl");
    EXPECT_EQ(rowspaceentries(), 204);
    closerow();
    rowspacesize = saved;
    EXPECT_EQ(initrowadr(pool.data(), 100), 0);
}

TEST_F(Windows, GivingBackWhatIsNotATableIsFatal) {
    int32_t *t = getrowtable(0, 1, 0, 10);
    EXPECT_DEATH(removewindow(t + 1), "ROW SPACE CORRUPTED");
    removewindow(t);
    EXPECT_DEATH(removewindow(t), "ROW SPACE CORRUPTED"); // its last user left already
}

TEST_F(Windows, CheckWindowTestsEveryField) {
    WINDOW *w = createwindow(10, 10, 8, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(checkwindow(w), 1);
    struct Case {
        const char *field;
        void (*spoil)(WINDOW *);
    };
    const Case cases[] = {
        {"id", [](WINDOW *x) { x->id = WINDOW_DEADTAG; }},
        {"width", [](WINDOW *x) { x->width = 0; }},
        {"height", [](WINDOW *x) { x->height = 16385; }},
        {"bpp", [](WINDOW *x) { x->bpp = 33; }},
        {"type", [](WINDOW *x) { x->type = 0x80; }},
        {"minx", [](WINDOW *x) { x->minx = -1; }},
        {"maxx", [](WINDOW *x) { x->maxx = 16385; }},
        {"miny", [](WINDOW *x) { x->miny = -5; }},
        {"maxy", [](WINDOW *x) { x->maxy = 20000; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        WINDOW copy = *w;
        c.spoil(&copy);
        EXPECT_EQ(checkwindow(&copy), 0);
        // While reports are on the bad field is named.
        fatalreports.store(1);
        EXPECT_DEATH(checkwindow(&copy), std::string("BAD WINDOW FIELD '") + c.field + "'");
        fatalreports.store(0);
    }
    EXPECT_EQ(checkwindow(nullptr), 0);
    deletewindow(w);
}

TEST_F(Windows, SelectingWindows) {
    WINDOW *w = createwindow(10, 8, 16, 0);
    ASSERT_NE(w, nullptr);
    w->minx = 2;
    EXPECT_EQ(setwindow(w), 1);
    EXPECT_EQ(std::memcmp(&currentwindow, w, sizeof(WINDOW)), 0);

    // A bad record changes nothing.
    WINDOW bad = *w;
    bad.id = 0x12345678;
    bad.width = 99;
    EXPECT_EQ(setwindow(&bad), 0);
    EXPECT_EQ(currentwindow.width, 10);

    // No window keeps the display page's depth, type and columns.
    displaypage.bpp = 16;
    displaypage.type = 0x78;
    displaypage.video = WINDOW_VIDEO;
    displaypage.coltable = w->coltable;
    EXPECT_EQ(nullwindow(), 1);
    EXPECT_EQ(currentwindow.width, 0);
    EXPECT_EQ(currentwindow.maxx, 0);
    EXPECT_EQ(currentwindow.maxy, 0);
    EXPECT_EQ(currentwindow.bitmap, nullptr);
    EXPECT_EQ(currentwindow.bpp, 16);
    EXPECT_EQ(currentwindow.type, 0x78);
    EXPECT_EQ(currentwindow.video, WINDOW_VIDEO);
    EXPECT_EQ(currentwindow.coltable, w->coltable);
    EXPECT_EQ(getdisplaypage(), &displaypage);
    EXPECT_EQ(getbackpage(), &backpage);

    deletewindow(w);
}

TEST_F(Windows, WindowStateRoundTrip) {
    WINDOW *w = createwindow(12, 4, 8, 0);
    ASSERT_NE(w, nullptr);
    setwindow(w);
    displaypage.width = 640;
    std::array<unsigned char, WINDOWSTATE_BYTES> state{};
    savewindowstate(state.data());
    nullwindow();
    displaypage.width = 1;
    restorewindowstate(state.data());
    EXPECT_EQ(std::memcmp(&currentwindow, w, sizeof(WINDOW)), 0);
    EXPECT_EQ(displaypage.width, 640);
    // A state saved with no window selected restores to no window.
    nullwindow();
    savewindowstate(state.data());
    setwindow(w);
    restorewindowstate(state.data());
    EXPECT_EQ(currentwindow.width, 0);
    deletewindow(w);
}

} // namespace
