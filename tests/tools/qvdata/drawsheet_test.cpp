// Golden images of the 2D drawing at 8 and 16 bits: a text sample (the built-in font, a
// DejaVu font from the font writer in blend and ramp modes, strings continued and clipped)
// and a picture sheet (a bank from the shape writer drawn with every shape operation, and
// fills, lines and boxes).
#include "blit.h"
#include "convshp.h"
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "font.h"
#include "fontwrite.h"
#include "golden.h"
#include "loadfile.h"
#include "mem.h"
#include "palette.h"
#include "rowspace.h"
#include "shapewrite.h"
#include "testutil.h"
#include "text.h"
#include "unpack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

class DrawSheet : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        ASSERT_EQ(initrowadr(pool.data(), int(pool.size())), 1);
        initfontdraw();
        // A 6 x 6 x 6 colour cube and a grey ramp.
        uint32_t colours[256] = {};
        for (uint32_t i = 0; i < 216; i++)
            colours[i] = 0xFF000000u | (i / 36 * 51) << 16 | (i / 6 % 6 * 51) << 8 | (i % 6 * 51);
        for (uint32_t i = 216; i < 256; i++)
            colours[i] = 0xFF000000u | ((i - 216) * 255 / 39) * 0x010101u;
        setpalette(0, 256, colours);
        makeinversepalette();
    }
    void TearDown() override {
        setfont(systemfont());
        freefontdraw();
        nullwindow();
        if (w) deletewindow(w);
        freeinversepalette();
        closerow();
    }
    void open(int width, int height) {
        w = createwindow(width, height, GetParam(), 0);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(setwindow(w), 1);
    }
    uint32_t colour(uint32_t argb) { return argbtocolour(argb); }
    // The pixel at (x, y) as 0x00RRGGBB.
    uint32_t at(int x, int y) const {
        const uint8_t *p = w->bitmap + w->rowtable[y] + w->coltable[x];
        if (w->bpp == 8) return libpalette[*p] & 0xFFFFFF;
        uint16_t v;
        std::memcpy(&v, p, 2);
        return uint32_t(v >> 11) << 19 | uint32_t(v >> 5 & 63) << 10 | uint32_t(v & 31) << 3;
    }
    // The window as 0x00RRGGBB pixels.
    std::vector<uint32_t> rgb() const {
        std::vector<uint32_t> out;
        for (int y = 0; y < w->height; y++)
            for (int x = 0; x < w->width; x++) out.push_back(at(x, y));
        return out;
    }
    // Within tolerance of a colour on every channel: the window's depth quantises it.
    ::testing::AssertionResult near(int x, int y, uint32_t want, int tolerance) const {
        const uint32_t got = at(x, y);
        for (int shift : {16, 8, 0})
            if (std::abs(int(got >> shift & 255) - int(want >> shift & 255)) > tolerance)
                return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << std::hex
                                                     << got << ", not near " << want;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult golden(const std::string &name) const {
        const std::vector<uint32_t> p = rgb();
        return qvtest::matchesgolden(name + std::to_string(w->bpp), p.data(), w->width, w->height,
                                     w->width * 4, 2, 8);
    }

    std::array<int32_t, 4000> pool{};
    WINDOW *w = nullptr;
};

// Pictures drawn by code: a ball of palette indices, a 16-bit gradient and a 32-bit
// premultiplied disc whose alpha falls off to its rim.
std::vector<QVDATA_Picture> sheetpictures() {
    QVDATA_Picture ball{"ball", 0x7B, 32, 32, {}, {}, {}};
    for (int i = 0; i < 16; i++)
        ball.palette.push_back(0xFF000000u | uint32_t(255 - i * 12) << 16 | uint32_t(i * 8) << 8 |
                               40);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const double d = std::hypot(x - 15.5, y - 15.5);
            ball.index.push_back(d > 15 ? 255
                                        : uint8_t(std::min(15.0, std::hypot(x - 11.0, y - 10.0))));
        }
    QVDATA_Picture ramp{"ramp", 0x78, 48, 32, {}, {}, {}};
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 48; x++)
            ramp.argb.push_back(0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 8) << 8 | 0x60);
    QVDATA_Picture disc{"disc", 0x7D, 32, 32, {}, {}, {}};
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            const double d = std::hypot(x - 15.5, y - 15.5);
            const uint32_t a = d >= 16 ? 0 : uint32_t(255 * (1 - d / 16));
            disc.argb.push_back(a << 24 | (a * 255 / 255) << 16 | (a * 200 / 255) << 8 |
                                (a * 40 / 255));
        }
    return {ball, ramp, disc};
}

} // namespace

TEST_P(DrawSheet, TextSample) {
    qvtest::TempDir dir;
    const fs::path file = dir / "sans.ffn";
    ASSERT_TRUE(QVDATA_WriteFont(file, fs::path(QVDATA_DEJAVUFOLDER) / "DejaVuSans.ttf", 12));
    void *sans = loadfile(file.c_str(), 0);
    ASSERT_NE(sans, nullptr);

    open(320, 120);
    fillwindow(colour(0xFF102040));
    ASSERT_EQ(setfont(systemfont()), 1);
    textcolour(colour(0xFFFFFFFF), colour(0xFF000000));
    fortextat("Quorvane 0123456789 !?#%&@", 4, 4);
    textcolour(colour(0xFFFFCC00), colour(0xFF000000));
    fortextat("AB", 4, 16);
    fortext("CD");
    EXPECT_EQ(textstate.textx, 4 + 4 * 6) << "the built-in font advances 6 pixels a character";
    fortext(" continues\nnext line");

    ASSERT_EQ(setfont(sans), 1);
    textcolour(colour(0xFFFFFFFF), colour(0xFF102040));
    fortextat("The quick brown fox jumps over the lazy dog.", 4, 40);
    textcolour(colour(0xFF80FF80), colour(0xFF102040));
    setfontblend(0);
    fortextat("Ramp mode: 4-bit glyphs through 16 steps", 4, 58);
    setfontblend(1);
    textramp(0xFFFFFFFF, 0xFF800000);
    fillrect(4, 76, 150, 16, colour(0xFF800000));
    fortextat("setfontdrawramp", 8, 78);
    setcliprect(200, 94, 260, 104);
    textcolour(colour(0xFFFF8080), colour(0xFF102040));
    fortextat("Clipped at both ends", 180, 92);
    resetcliprect();
    EXPECT_TRUE(golden("textsample"));

    // Known pixels, independent of the golden image. The built-in font's '|' is column 2
    // of its cell: drawn twice at x 290 they are the only lit columns, 6 pixels apart, seven
    // rows tall.
    ASSERT_EQ(setfont(systemfont()), 1);
    textcolour(colour(0xFFFFFFFF), colour(0xFF000000));
    fortextat("||", 290, 100);
    const uint32_t ground = at(0, 0);
    const int tol = GetParam() == 8 ? 40 : 8; // 8-bit windows take the nearest palette entry
    EXPECT_TRUE(near(0, 0, 0x102040, tol));
    std::vector<int> lit;
    int rows = 0;
    for (int x = 288; x < 310; x++) {
        int n = 0;
        for (int y = 96; y < 114; y++) n += at(x, y) != ground;
        if (n) lit.push_back(x), rows = n;
    }
    EXPECT_EQ(lit, (std::vector<int>{292, 298}));
    EXPECT_EQ(rows, 7);
    EXPECT_TRUE(near(292, 104, 0xFFFFFF, tol));
    // The clipped string: nothing outside its clip rectangle, something inside it.
    int inside = 0;
    for (int y = 88; y < 112; y++)
        for (int x = 176; x < 288; x++) {
            const bool in = x >= 200 && x < 260 && y >= 94 && y < 104;
            if (!in)
                EXPECT_EQ(at(x, y), ground) << x << "," << y;
            else
                inside += at(x, y) != ground;
        }
    EXPECT_GT(inside, 20);
    // The ramp-mode line over its red box keeps the box's colour between the letters.
    EXPECT_TRUE(near(5, 77, 0x800000, tol));
    setfont(systemfont());
    releasememadr(sans);
}

// The front end's fonts are drawn through the two-part text ramp (a shadow in the background
// colour, then the background to the foreground): a thin stroke, the '1' of its smallest font
// over a dark panel, is drawn in the text's colour, not in the shadow's.
TEST_P(DrawSheet, FrontEndFontsDrawThinStrokesInTheTextColour) {
    qvtest::TempDir dir;
    const fs::path file = dir / "fe10.ffn";
    ASSERT_TRUE(QVDATA_WriteFont(file, fs::path(QVDATA_DEJAVUFOLDER) / "DejaVuSans.ttf", 10,
                                 QVDATA_SpanishCodes(), false, true));
    void *font = loadfile(file.c_str(), 0);
    ASSERT_NE(font, nullptr);
    open(16, 16);
    for (const uint32_t shadow : {0xFF000000u, 0u}) { // labels' black, grids' none
        fillwindow(colour(0xFF1C3060));
        ASSERT_EQ(setfont(font), 1);
        // (a colour of its own: the ramp of a remembered foreground is kept)
        textramp(0xFFF0F0F0, shadow);
        fortextat("1", 4, 2);
        int bright = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const uint32_t c = at(x, y);
                bright += (c >> 16 & 255) >= 0xA0 && (c >> 8 & 255) >= 0xA0 && (c & 255) >= 0xA0;
            }
        EXPECT_GE(bright, 7) << "the stem of '1' over shadow " << std::hex << shadow;
    }
    setfont(systemfont());
    releasememadr(font);
}

TEST_P(DrawSheet, PictureSheet) {
    qvtest::TempDir dir;
    const fs::path file = dir / "sheet.qfs";
    ASSERT_TRUE(QVDATA_WriteShapeBank(file, sheetpictures()));
    void *bank = loadpack(file.c_str(), 0);
    ASSERT_NE(bank, nullptr);
    const SHAPEHEADER *ball = getshapename(bank, "ball");
    const SHAPEHEADER *ramp = getshapename(bank, "ramp");
    const SHAPEHEADER *disc = getshapename(bank, "disc");
    ASSERT_TRUE(ball && ramp && disc);

    // The ball's colours go into the palette as a screen installs its pictures' tables.
    setclut(getshapeclut(ball));
    makeinversepalette();
    open(256, 160);
    fillwindow(colour(0xFF303030));
    for (int i = 0; i < 8; i++)
        fillrect(i * 32, 120, 32, 40, colour(0xFF000000u | uint32_t(i * 36) << 16 | 0x4080));
    putshape(ball, 4, 4);
    copyshape(ball, 40, 4);
    putshape(ramp, 76, 4);
    SHAPEHEADER *flipped = convertshape(ramp, SHAPE_16BIT);
    ASSERT_NE(flipped, nullptr);
    horizflip(flipped);
    putshape(flipped, 128, 4);
    releasememadr(flipped);
    putshapeblend(disc, 180, 4);
    putshapealpha(disc, 214, 4, 128);
    putshapeblend(disc, 4, 110); // over the stripes
    putshapealpha(ball, 40, 110, 160);
    putshape(ball, 240, 140); // clipped at the corner
    putshape(ramp, -20, 50);  // clipped at the left
    for (int i = 0; i < 16; i++) {
        const double a = i * 3.14159265 / 8;
        plotline(128, 70, 128 + int(40 * std::cos(a)), 70 + int(30 * std::sin(a)),
                 colour(0xFFFFFFFF));
    }
    drawbox(180, 44, 250, 100, colour(0xFF00FF00));
    drawbox(184, 48, 246, 96, colour(0xFFFF00FF));
    fillrectalpha(60, 90, 90, 40, 0x80002040);

    // Known colours, independent of the golden image; 8-bit windows land on a near entry of
    // the palette's 51-step colour cube, so their tolerance is one step.
    const int tol = GetParam() == 8 ? 52 : 8;
    EXPECT_TRUE(near(2, 2, 0x303030, tol)) << "background";
    EXPECT_TRUE(near(5, 5, 0x303030, tol)) << "the ball's transparent corner";
    // The ball's centre of shading (11, 10) is its first colour; (15, 19) its tenth.
    EXPECT_TRUE(near(4 + 11, 4 + 10, 0xFF0028, tol));
    EXPECT_TRUE(near(4 + 15, 4 + 19, 0x934828, tol));
    // The ramp: red grows with x, green with y; mirrored at 128.
    for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 31}, {20, 13}, {47, 31}}) {
        const uint32_t want = uint32_t(x * 5) << 16 | uint32_t(y * 8) << 8 | 0x60;
        EXPECT_TRUE(near(76 + x, 4 + y, want, tol));
        EXPECT_TRUE(near(128 + 47 - x, 4 + y, want, tol)) << "mirrored";
    }
    // Clip edges: the ramp drawn at x -20 shows its columns 20..47 from x 0; the ball at the
    // corner keeps its 16 x 20 upper-left part.
    EXPECT_TRUE(near(0, 50, 20 * 5 << 16 | 0x60, tol));
    EXPECT_TRUE(near(27, 50 + 31, 47 * 5 << 16 | 31 * 8 << 8 | 0x60, tol));
    EXPECT_TRUE(near(28, 50, 0x303030, tol));
    EXPECT_TRUE(near(255, 159, 0x934828, tol)) << "the ball's tenth colour at its (15, 19)";
    // The disc blended at its centre over the background: premultiplied (243, 190, 38)
    // plus the background weighed by 12 / 256.
    EXPECT_TRUE(near(180 + 15, 4 + 15, 0xF5C028, tol));
    EXPECT_TRUE(near(180 + 1, 4 + 1, 0x303030, tol)) << "outside the disc's rim";
    EXPECT_TRUE(golden("picturesheet"));
    releasememadr(bank);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawSheet, ::testing::Values(8, 16));
