// The HUD's scaled picture copies: drawn by the library's scaler into a window of the new
// size and taken into a shape of their own, the current window left as it was.
#include "../lib/drawfixture.h"

#include "hudstyle.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class HudScale : public qvtest::DrawFixture {
  protected:
    // A 4 x 4 8-bit shape, pixel (x, y) = 10 + x + 4y.
    static std::vector<uint8_t> source() {
        std::vector<uint8_t> bytes(sizeof(SHAPEHEADER) + 16);
        SHAPEHEADER h{};
        h.type = SHAPE_8BIT;
        h.width = h.height = 4;
        std::memcpy(bytes.data(), &h, sizeof h);
        for (int i = 0; i < 16; i++) bytes[sizeof h + size_t(i)] = uint8_t(10 + i);
        return bytes;
    }
    // Pixel (x, y) of a scaled copy, rows as its type lays them out.
    static int at(const SHAPEHEADER *s, int x, int y) {
        return shapepixels(s)[size_t(y) * size_t(shapetyperowbytes(s->type & 0x7f, s->width)) +
                              size_t(x)];
    }
};

} // namespace

TEST_F(HudScale, CopiesAreScaledByTheLibraryScaler) {
    WINDOW *screen = window(20, 20, 8, 5);
    const std::vector<uint8_t> bytes = source();
    const auto *src = reinterpret_cast<const SHAPEHEADER *>(bytes.data());
    struct Case {
        int w, h;
        std::vector<int> want; // row by row
    } cases[] = {
        // Twice the width, half the height: columns doubled, rows 1 and 3 (each sample
        // starts half a step in).
        {8, 2, {14, 14, 15, 15, 16, 16, 17, 17, 22, 22, 23, 23, 24, 24, 25, 25}},
        // Half: columns and rows 1 and 3.
        {2, 2, {15, 17, 23, 25}},
        // An odd width keeps the rows of its type: columns 0, 1 and 3 of row 2.
        {3, 1, {18, 19, 21}},
    };
    for (const Case &c : cases) {
        SHAPEHEADER *out = HUD_ScaleShapeTo(src, c.w, c.h);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, c.w);
        EXPECT_EQ(out->height, c.h);
        EXPECT_EQ(out->type, src->type);
        std::vector<int> got;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) got.push_back(at(out, x, y));
        EXPECT_EQ(got, c.want) << c.w << "x" << c.h;
        releasememadr(out);
    }
    // The screen stays the current window, untouched.
    EXPECT_EQ(currentwindow.bitmap, screen->bitmap);
    for (uint32_t p : pixels()) EXPECT_EQ(p, 5u);
    EXPECT_EQ(HUD_ScaleShapeTo(src, 0, 4), nullptr);
    EXPECT_EQ(HUD_ScaleShapeTo(nullptr, 4, 4), nullptr);
}
