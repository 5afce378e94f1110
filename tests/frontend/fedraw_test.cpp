// The drawing pass on the null display: fills, outlines and hidden subtrees, shapes
// centred with their offsets, text lines, dirty rectangles, the in-game switch and the
// slide-ins.
#include "fefixture.h"
#include "lib/displaytest.h"

#include "draw.h"
#include "font.h"
#include "gzone.h"
#include "palette.h"
#include "shape.h"
#include "text.h"
#include "zone.h"

#include <cstring>

namespace {

class Drawing : public FeLayout {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
        initfontdraw();
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    void SetUp() override {
        FeLayout::SetUp();
        fillvideowindow(&backpage, 0, 0, 640, 480, 0);
    }
    void TearDown() override {
        nullwindow();
        FE_ZoneFree();
        FeLayout::TearDown();
    }
    // Draws the whole layout into the back page.
    void drawAll() {
        FE_BuildDrawList(FE_root);
        for (int i = 0; i < FE_drawCount; i++) FE_drawList[i]->redrawMark = 0;
        ASSERT_EQ(backwindow(), 1);
        FE_DrawPass();
        nullwindow();
    }
    static uint32_t at(int x, int y) { return displaytest::peek(&backpage, x, y); }
    // The pixel value of a colour on the back page.
    static uint32_t pix(uint32_t argb) {
        backwindow();
        const uint32_t v = argbtocolour(argb);
        nullwindow();
        return v;
    }
};

TEST_F(Drawing, RectsFillsOutlinesAndHiddenGroups) {
    // Rect: name, value, box, filled, colour, outlined, rows, columns, outline colour,
    // focusable, slide-in, translucency.
    parse({"Screen:S,0,0,0,640,480,0", " Rect:SOLID,0,10,10,20,20,1,255,0,0,0,0,0,0,0,0,0,0,256",
           " Rect:NOFILL,0,50,10,20,20,1,255,0,0,0,0,0,0,0,0,0,0,0",
           " Rect:NESTED,0,100,10,20,20,0,0,0,0,1,2,2,0,255,0,0,0,256",
           " Group:HIDDEN,-1,0,100,100,100,0",
           "  Rect:UNDER,0,10,110,20,20,1,0,0,255,0,0,0,0,0,0,0,0,256", "END"});
    drawAll();
    EXPECT_EQ(at(15, 15), pix(0xFFFF0000u));
    EXPECT_EQ(at(55, 15), 0u) << "translucency 0 draws no fill";
    // Nested outlines: two boxes, (100,10)-(120,30) and (101,11)-(119,29).
    EXPECT_EQ(at(100, 20), pix(0xFF00FF00u));
    EXPECT_EQ(at(101, 20), pix(0xFF00FF00u));
    EXPECT_EQ(at(102, 20), 0u);
    EXPECT_EQ(at(120, 20), pix(0xFF00FF00u));
    EXPECT_EQ(at(119, 20), pix(0xFF00FF00u));
    EXPECT_EQ(at(15, 115), 0u) << "a hidden group hides its children";
}

TEST_F(Drawing, ShapeCentredWithItsOffsets) {
    parse({"Screen:S,0,0,0,640,480,0", " Shape:PIC,0,100,100,40,30,0,P,0,0,0,256", "END"});
    SHAPEHEADER s{};
    s.width = 20;
    s.height = 10;
    int left, top;
    FE_ShapeCorner(node("PIC"), &s, &left, &top);
    EXPECT_EQ(left, 110);
    EXPECT_EQ(top, 110);
    s.xcentre = -3;
    s.ycentre = 4;
    FE_ShapeCorner(node("PIC"), &s, &left, &top);
    EXPECT_EQ(left, 107);
    EXPECT_EQ(top, 114);
}

TEST_F(Drawing, TextLines) {
    ASSERT_EQ(setfont(systemfont()), 1);
    const int fh = getfontheight();
    ASSERT_GT(fh, 0);
    FE_TextLine lines[4];
    const int h = 4 * fh; // lines centred from the middle of a box four lines high
    ASSERT_EQ(FE_LayoutText("one\\ntwo\\nthree", 0, 100, 200, h, 0, lines, 4), 3);
    for (int k = 0; k < 3; k++) EXPECT_EQ(lines[k].top, 100 + h / 2 - fh / 2 + k * fh) << k;
    EXPECT_EQ(lines[2].length, 5);
    const int w = textpixels("two");
    FE_LayoutText("two", 10, 0, 100, 20, 1, lines, 4);
    EXPECT_EQ(lines[0].left, 10 + 50 - w / 2);
    FE_LayoutText("two", 10, 0, 100, 20, 2, lines, 4);
    EXPECT_EQ(lines[0].left, 110 - w);
    EXPECT_EQ(FE_LayoutText("two", 10, 0, 100, 20, 3, lines, 4), 0) << "justify 3 draws nothing";
    // During a game the centring is the game's.
    FE_settings.byte(FE_INGAME) = 1;
    FE_LayoutText("two", 10, 0, 100, 20, 1, lines, 4);
    EXPECT_EQ(lines[0].left, 10 + 101 / 2 + 1 - w / 2);
}

TEST_F(Drawing, DirtyRectanglesAndTheInGameSwitch) {
    parse({"Screen:S,0,0,0,640,480,0", " Group:G,0,10,10,20,20,0", "  Rect:R,-1,5,40,50,5,0",
           "  LoadShape:common", "END"});
    FE_ZoneStart(donothing, FE_ZONES);
    zoneflip();
    zoneflip();
    FE_InvalidateNode(node("G"));
    const ZONE *z = nullptr;
    ASSERT_EQ(zonelist(0, &z), 1);
    // The group widened to its hidden child, one pixel more for the outline edge.
    EXPECT_EQ(z[0].minx, 5);
    EXPECT_EQ(z[0].miny, 10);
    EXPECT_EQ(z[0].maxx, 55);
    EXPECT_EQ(z[0].maxy, 45);

    // In a game the rectangles go to the game's zones, only with partial redraw, and font
    // and colour calls change nothing.
    GZONE_journal = {};
    FE_settings.byte(FE_INGAME) = 1;
    R3D_partialRedraw = 0;
    FE_AddDirtyRect(1, 1, 5, 5);
    EXPECT_EQ(GZONE_journal.rects, 0);
    R3D_partialRedraw = 1;
    FE_AddDirtyRect(1, 1, 5, 5);
    EXPECT_EQ(GZONE_journal.rects, 1);
    EXPECT_EQ(zonelist(0, &z), 1) << "nothing reached the library's zones";
    const uint32_t before = textcolours.foreground;
    FE_SetTextColour(before + 1, 0);
    EXPECT_EQ(textcolours.foreground, before);
    R3D_partialRedraw = 0;
    FE_settings.byte(FE_INGAME) = 0;
}

TEST_F(Drawing, SlideIns) {
    std::vector<std::string> lines = {
        "Screen:S,0,0,0,640,480,0",          " Group:LEFTIN,0,50,10,100,20,0,1",
        " Group:RIGHTIN,0,101,40,10,10,0,2", " Group:TOPIN,0,0,200,10,30,0,3",
        " Group:BOTTOMIN,0,0,77,10,10,0,4",  " Group:ODD,0,0,300,10,10,0,9"};
    for (int i = 0; i < 15; i++)
        lines.push_back(" Group:MORE" + std::to_string(i) + ",0,0,400,10,10,0,1");
    lines.push_back("END");
    parse(lines);
    FE_SetUpSlideIns();
    // The first 15 in draw-list order take records: the 5 above and 10 more; MORE10 on
    // stay in place.
    EXPECT_EQ(node("LEFTIN")->x, -100);
    EXPECT_EQ(node("RIGHTIN")->x, 640);
    EXPECT_EQ(node("TOPIN")->y, -30);
    EXPECT_EQ(node("BOTTOMIN")->y, 480);
    EXPECT_EQ(node("ODD")->x, 0) << "a direction above 4 takes a record and stays";
    EXPECT_EQ(node("MORE9")->x, -10);
    EXPECT_EQ(node("MORE10")->x, 0);
    std::vector<int> leftSteps;
    int frames = 0;
    while (FE_SlideStep()) {
        leftSteps.push_back(node("LEFTIN")->x);
        frames++;
    }
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(leftSteps, (std::vector<int>{-75, -50, -25, 0, 25, 50}));
    EXPECT_EQ(node("RIGHTIN")->x, 101) << "an inexact step still lands on the place";
    EXPECT_EQ(node("TOPIN")->y, 200);
    EXPECT_EQ(node("BOTTOMIN")->y, 77);
    EXPECT_EQ(node("MORE9")->x, 0);
}

} // namespace
