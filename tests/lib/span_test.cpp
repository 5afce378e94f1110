// Span drawers: long textured spans against pixel-by-pixel ones, the 8-bit kinds, filtered
// alpha, texel reads held inside the texture, column maps and column-map spans.
#include "span.h"

#include "convshp.h"
#include "draw.h"
#include "drawfixture.h"
#include "linpoly.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qvtest;

// The drawers take their texture, steps and tables from globals, so a test fills those first and
// then calls a drawer with only a start, a destination and a length. The remap and shade tables
// are copied before each test and put back after it, so that entries changed by one test do not
// reach the next.
class Spans : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        savedremap = remaptable;
        savedshade = shadetable;
        setblendtable(nullptr);
    }
    void TearDown() override {
        remaptable = savedremap;
        shadetable = savedshade;
        // Tests point the blend table at arrays of their own, so it is cleared again here.
        setblendtable(nullptr);
        DrawFixture::TearDown();
    }
    // A texture of width x height texels of the given bytes each, from the pixel bytes.
    void texture(const std::vector<uint8_t> &pixels, int width, int height, int bytes) {
        // The drawers read through a raw pointer, so the texels are kept in a member that outlives
        // this call. Another call replaces them and sets the pointer again.
        tex = pixels;
        spanstate.texture = tex.data();
        spanstate.texturewidth = width;
        spanstate.textureheight = height;
        // Rows are measured in bytes, not texels: a 3 x 3 texture of 16-bit texels has rows of 6
        // bytes.
        spanstate.rowtablestart = texturerowtable(width * bytes, height);
        ASSERT_GE(spanstate.rowtablestart, 0);
    }
    std::vector<uint8_t> tex;
    std::array<uint8_t, 256> savedremap{}, savedshade{};
};

// A linear congruential generator whose top byte is taken. The same seed gives the same bytes,
// which lets a test build two equal buffers or repeat a failure.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (uint8_t &b : out) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return out;
}

} // namespace

TEST_F(Spans, LongSpansMatchPixelByPixelSpans) {
    // 8-bit texels with plenty of 254 and 255 among them.
    std::vector<uint8_t> pixels = noise(32 * 32, 5);
    for (size_t i = 0; i < pixels.size(); i += 5) pixels[i] = uint8_t(254 + i % 2);
    texture(pixels, 32, 32, 1);
    for (int i = 0; i < 256; i++) shadetable[size_t(i)] = uint8_t(i / 3);
    for (int i = 0; i < 256; i++) remaptable[size_t(i)] = uint8_t(255 - i);
    static uint8_t rows[256][256];
    static const uint8_t *blend[256];
    for (int s = 0; s < 256; s++) {
        blend[s] = rows[s];
        // The exclusive or depends on both texel and destination, so a pixel blended twice with a
        // nonzero texel shows up: the second pass brings the old destination back.
        for (int d = 0; d < 256; d++) rows[s][d] = uint8_t(s ^ d);
    }
    setblendtable(blend);
    const TEXSPAN spans[] = {spantex8,           spantex8trans,       spantex8shadow, spantex8remap,
                             spantex8remaptrans, spantex8remapshadow, spantex8blend};
    // Positions and steps are 16.16 fixed point, so -0x14000 is 1.25 texels to the left. Even at
    // 19 pixels the four paths stay inside the 32 x 32 texture: the second goes from column 31 to
    // 8.5. Holding reads at the edge therefore plays no part here.
    struct Step {
        uint32_t u, v;
        int32_t du, dv;
    } steps[] = {{0x8000, 0x4000, 0x10000, 0},
                 {0x1F0000, 0x1C000, -0x14000, 0x9000},
                 {0x3000, 0x1F8000, 0x2A00, -0x1A000},
                 {0x10000, 0x10000, 0x18000, 0x18000}};
    for (const Step &s : steps)
        for (int n : {11, 12, 13, 19})
            for (int align = 0; align < 4; align++)
                for (size_t k = 0; k < std::size(spans); k++) {
                    // Both buffers start with the same noise and are compared whole, so a write
                    // before or after the span fails as well as a wrong pixel.
                    std::vector<uint8_t> once = noise(32, 77), single = once;
                    spanstate.du = s.du;
                    spanstate.dv = s.dv;
                    spans[k](s.u, s.v, once.data() + align, n);
                    // Each pixel is drawn as a span of 1 from its own start. The sums are
                    // unsigned, so negative steps wrap to the right place: 0x1F0000 with two steps
                    // of -0x14000 gives 0x1C8000, column 28.5.
                    for (int i = 0; i < n; i++)
                        spans[k](s.u + uint32_t(s.du) * uint32_t(i),
                                 s.v + uint32_t(s.dv) * uint32_t(i), single.data() + align + i, 1);
                    ASSERT_EQ(once, single) << "kind " << k << " n " << n << " align " << align;
                }
    // Spans of 11 and 12 pixels with the same steps agree on their common pixels.
    std::vector<uint8_t> eleven(16, 9), twelve(16, 9);
    spanstate.du = 0x13000;
    spanstate.dv = 0x7000;
    spantex8(0x2000, 0x5000, eleven.data() + 1, 11);
    spantex8(0x2000, 0x5000, twelve.data() + 1, 12);
    // Twelve bytes are compared: the untouched one before the spans and the 11 common pixels.
    EXPECT_TRUE(std::equal(eleven.begin(), eleven.begin() + 12, twelve.begin()));
}

TEST_F(Spans, EightBitKinds) {
    // Texel 255 is the transparent one and 254 the shadow. Over a destination of 50, the shadow
    // kinds write shadetable[50], which is 99, in place of 254.
    texture({10, 255, 254, 7, 7, 7}, 6, 1, 1);
    spanstate.du = 0x10000;
    spanstate.dv = 0;
    remaptable[10] = 20;
    shadetable[50] = 99;
    static uint8_t row7[256], other[256];
    static const uint8_t *blend[256];
    for (int d = 0; d < 256; d++) {
        row7[d] = 7;
        other[d] = 1;
    }
    // The texel picks the row and the destination the column. Only row 7 holds 7s, so with the two
    // swapped the last three pixels would come out as 1, from row 50.
    for (int s = 0; s < 256; s++) blend[s] = s == 7 ? row7 : other;
    struct Case {
        const char *what;
        TEXSPAN span;
        bool blendtable;
        std::vector<uint8_t> want;
    } cases[] = {
        {"opaque", spantex8, false, {10, 255, 254, 7, 7, 7}},
        {"transparent", spantex8trans, false, {10, 50, 254, 7, 7, 7}},
        {"shadow", spantex8shadow, false, {10, 50, 99, 7, 7, 7}},
        {"remapped", spantex8remap, false, {20, 255, 254, 7, 7, 7}},
        {"remapped transparent", spantex8remaptrans, false, {20, 50, 254, 7, 7, 7}},
        {"remapped shadow", spantex8remapshadow, false, {20, 50, 99, 7, 7, 7}},
        {"translucent", spantex8blend, true, {1, 1, 1, 7, 7, 7}},
        {"translucent without a table", spantex8blend, false, {50, 50, 50, 50, 50, 50}},
    };
    for (const Case &c : cases) {
        setblendtable(c.blendtable ? blend : nullptr);
        std::vector<uint8_t> d(6, 50);
        c.span(0, 0, d.data(), 6);
        EXPECT_EQ(d, c.want) << c.what;
    }
    // A transparent span over nothing but 255 leaves every byte.
    texture(std::vector<uint8_t>(64, 255), 8, 8, 1);
    // The step is still one texel a pixel, so after 8 pixels the span reads the held last column,
    // also 255.
    std::vector<uint8_t> d = noise(40, 3), before = d;
    spantex8trans(0, 0, d.data() + 3, 30);
    EXPECT_EQ(d, before);
}

TEST_F(Spans, TexelReadsStayInsideTheTexture) {
    std::vector<uint8_t> pixels(16 * 4);
    // Each texel holds its own index, row * 16 + column, so an output byte names the texel read.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i);
    texture(pixels, 16, 4, 1);
    spanstate.du = 0x10000;
    spanstate.dv = 0x8000;
    std::vector<uint8_t> d(14);
    // From column 13 of row 1, rightwards and down past both edges.
    spantex8(13 << 16, 1 << 16, d.data(), 14);
    // Column 13 of row 1 is 29. The third pixel reaches row 2 and column 15, 47; the fourth would
    // be column 16 and is held at 15. From the fifth on, row 3 gives 63.
    const std::vector<uint8_t> want = {29, 30, 47, 47, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};
    EXPECT_EQ(d, want);
    spanstate.du = -0x30000;
    spanstate.dv = -0x10000;
    spantex8(2 << 16, 0, d.data(), 3);
    // The second pixel would be column -1 of row -1 and is held at texel 0.
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 3), (std::vector<uint8_t>{2, 0, 0}));
}

TEST_F(Spans, FilteredAlpha) {
    struct Case {
        const char *what;
        int32_t du, dv;
        uint16_t texel, destination, want;
    } cases[] = {
        {"zero texels leave the destination", 0x6000, 0x5000, 0x0000, 0x1234, 0x1234},
        {"opaque white writes white", 0x10000, 0, 0xFFFF, 0x1234, 0xFFFF},
    };
    // All nine texels are equal, so the filter's weights cannot change the result.
    for (const Case &c : cases) {
        spanstate.du = c.du;
        spanstate.dv = c.dv;
        texture(
            le16({c.texel, c.texel, c.texel, c.texel, c.texel, c.texel, c.texel, c.texel, c.texel}),
            3, 3, 2);
        std::vector<uint8_t> d = le16({c.destination, c.destination, c.destination, c.destination});
        spantex16alpha(0, 0x4000, d.data(), 4);
        EXPECT_EQ(d, le16({c.want, c.want, c.want, c.want})) << c.what;
    }
    // Half of a white texel over black: alpha 0x7F, its colour written over the rest.
    texture(le16({0xFFFF, 0, 0, 0}), 2, 2, 2);
    // With no steps both pixels sample the same point, so they differ only by their destinations.
    spanstate.du = 0;
    spanstate.dv = 0;
    std::vector<uint8_t> d = le16({0, 0x001F});
    spantex16alpha(0x8000, 0, d.data(), 2);
    EXPECT_EQ(d, le16({0x7BEF, 0x7BFF}));
}

TEST_F(Spans, BuildColumnMapWritesPairs) {
    struct Case {
        int32_t u, v, du, dv, stride;
        std::vector<int32_t> want;
    } cases[] = {
        {0x8000, 0, 0x18000, 0x10000, 10, {0, 12, 23, 35, 46, 58}},
        {0x8000, 0, 0x18000, 0x10000, 8, {0, 10, 19, 29, 38, 48}},
        {0, 0x50000, 0, -0x10000, 3, {15, 12, 9, 6, 3, 0}},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> map(8, -7);
        // A count of 5 writes 6 entries, so a map needs room for an even number. In the first case
        // entry 1 is column 2 of row 1: 1 * 10 + 2 = 12.
        buildcolumnmap(map.data(), c.u, c.v, c.du, c.dv, c.stride, 5);
        std::vector<int32_t> want = c.want;
        // The last two entries must still hold the -7 they started with.
        want.resize(8, -7);
        EXPECT_EQ(map, want) << c.stride;
    }
}

TEST_F(Spans, ColumnMapSpansByDepth) {
    const int32_t map[6] = {3, 0, 2, 2, 1, 9}; // 9 lies past the source: its last pixel
    struct Case {
        int bpp;
        std::vector<uint32_t> source; // pixels 0..3
        uint32_t transparent;
    } cases[] = {{8, {11, 255, 13, 14}, 255},
                 {16, {0x1111, 0, 0x3333, 0x4444}, 0},
                 {24, {0x111111, 0, 0x333333, 0x444444}, 0},
                 {32, {0x11111111, 0, 0x33333333, 0x44444444}, 0}};
    for (const Case &c : cases) {
        const int bytes = (c.bpp + 7) / 8;
        std::vector<uint8_t> source;
        for (uint32_t p : c.source)
            for (int k = 0; k < bytes; k++) source.push_back(uint8_t(p >> (8 * k)));
        // The size is given in bytes while map entries count pixels: four pixels are 4 bytes at 8
        // bits and 16 at 32.
        setspansource(source.data(), map, int64_t(source.size()));
        const uint32_t fill = c.bpp == 8 ? 0x77 : 0x7777;
        const std::vector<uint32_t> opaque = {c.source[3], c.source[0], c.source[2],
                                              c.source[2], c.source[1], c.source[3]};
        // Only the fifth pixel, taken from source pixel 1, is transparent and keeps the fill.
        std::vector<uint32_t> trans = opaque;
        for (uint32_t &p : trans)
            if (p == c.transparent) p = fill;
        for (MAPSPAN span : {spanopaque, spanwide, spanwidedword, spantrans})
            for (int x = 0; x < 9; x++) { // every alignment of the destination
                window(16, 1, c.bpp);
                fillrect(0, 0, 16, 1, fill);
                span(currentwindow.rowtable[0] + currentwindow.coltable[x], 0, 6);
                for (int i = 0; i < 6; i++)
                    ASSERT_EQ(pixel(x + i, 0), (span == spantrans ? trans : opaque)[size_t(i)])
                        << c.bpp << " at " << x;
                // The pixel just past the span must keep the fill.
                EXPECT_EQ(pixel(x + 6, 0), fill);
                nullwindow();
                deletewindow(windows.back());
                // The deleted window leaves the list too, so that no dead entry stays behind.
                windows.pop_back();
            }
    }
    // 8-bit sources on a 16-bit window through the prepared 16-bit palette.
    const uint8_t indices[3] = {1, 255, 2};
    const int32_t straight[3] = {0, 1, 2};
    convpalette16[1] = 0xF800;
    convpalette16[2] = 0x07E0;
    // Index 255 gets a colour other than 0 to tell the two drawers apart: the opaque one writes
    // 0x0001, the transparent one goes by the index and leaves 0.
    convpalette16[255] = 0x0001;
    setspansource(indices, straight, 3);
    window(3, 2, 16);
    span8to16(currentwindow.rowtable[0], 0, 3);
    span8to16trans(currentwindow.rowtable[1], 0, 3);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xF800, 0x0001, 0x07E0, 0xF800, 0, 0x07E0}));
}
