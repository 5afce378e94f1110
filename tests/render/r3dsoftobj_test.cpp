// Scenery objects on the software renderer: faces painted far to near whatever their order
// in the file, faces at the eye left out, the slot kinds (none, opaque, transparent) and
// byte texture coordinates.
#include "../lib/displaytest.h"
#include "draw.h"
#include "drv3d.h"
#include "objfile.h"
#include "r3dobject.h"
#include "r3dsoftobj.h"
#include "r3dview.h"
#include "shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

// The corners are x, y, z, and slot indexes the fixture's entries. A quad with ownuv needs at
// least four pairs in the table given to image, since each face refers to pairs 0 to 3.
struct Quad {
    std::array<std::array<int, 3>, 4> corners;
    int slot;
    bool ownuv; // texture coordinates from the byte pairs 0..3
};

// A software model image of quads, four vertices each.
std::string image(const std::vector<Quad> &quads, const std::vector<std::array<uint8_t, 2>> &uv) {
    const size_t v = 4 * quads.size();
    // Vertices take 8 bytes, texture pairs 2 and faces 24, with 16 bytes left after the vertices
    // and 16 more after the pairs. One quad without pairs has its face at 32 + 16 + 0 + 16 = 64
    // bytes past the header. The writes below repeat these sums and must change with them.
    const size_t faceAt = R3D_OBJHEADER + 8 * v + 16 + 2 * uv.size() + 16;
    std::string s(faceAt + 24 * quads.size(), '\0');
    // Stores the low byte first and keeps 16 bits, so a negative coordinate goes in as two's
    // complement: -100 becomes 9c ff.
    auto put16 = [&](size_t at, int value) {
        s[at] = char(value & 0xff);
        s[at + 1] = char((value >> 8) & 0xff);
    };
    put16(R3D_OBJ_VERTEXCOUNT, int(v));
    put16(R3D_OBJ_FACECOUNT, int(quads.size()));
    put16(R3D_OBJ_UVCOUNT, int(uv.size()));
    for (size_t q = 0; q < quads.size(); q++) {
        for (int k = 0; k < 4; k++)
            for (int c = 0; c < 3; c++)
                put16(R3D_OBJHEADER + 8 * (4 * q + size_t(k)) + 2 * size_t(c),
                      quads[q].corners[size_t(k)][size_t(c)]);
        const size_t f = faceAt + 24 * q;
        put16(f + R3D_FACE_COUNT, 4);
        s[f + R3D_FACE_FLAGS] = char(quads[q].ownuv ? 0x10 : 0);
        put16(f + R3D_FACE_SLOT, quads[q].slot);
        for (int k = 0; k < 4; k++) {
            put16(f + R3D_FACE_INDEX + 2 * size_t(k), int(4 * q) + k);
            put16(f + R3D_FACE_UVINDEX + 2 * size_t(k), k);
        }
    }
    for (size_t i = 0; i < uv.size(); i++) {
        s[R3D_OBJHEADER + 8 * v + 16 + 2 * i] = char(uv[i][0]);
        s[R3D_OBJHEADER + 8 * v + 16 + 2 * i + 1] = char(uv[i][1]);
    }
    return s;
}

// A bank of 16 x 16 8-bit shapes; shape k is filled by fill(k, x, y).
std::vector<uint8_t> bank(int count, uint8_t (*fill)(int, int, int)) {
    // A 16-byte file header, an 8-byte directory entry for each shape, then the shapes, each 16
    // header bytes and 256 texels. With four shapes the directory ends at 48, so shape 1 starts at
    // 48 + 272 = 320.
    const size_t header = 16 + 8 * size_t(count), one = 16 + 256;
    std::vector<uint8_t> b(header + one * size_t(count), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    std::memcpy(&b[0], "SHPI", 4);
    put32(4, uint32_t(b.size()));
    put32(8, uint32_t(count));
    std::memcpy(&b[12], "QVSB", 4);
    for (int k = 0; k < count; k++) {
        const size_t at = header + one * size_t(k);
        const char name[4] = {'t', 'x', char('0' + k), ' '};
        std::memcpy(&b[16 + 8 * size_t(k)], name, 4);
        put32(16 + 8 * size_t(k) + 4, uint32_t(at));
        SHAPEHEADER h{};
        h.type = SHAPE_8BIT;
        h.width = h.height = 16;
        std::memcpy(&b[at], &h, sizeof h);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) b[at + 16 + size_t(y) * 16 + size_t(x)] = fill(k, x, y);
    }
    return b;
}

class SoftObject : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        ASSERT_TRUE(initgraphics(640, 480, 8));
        R3D_renderer = 0;
        window = createwindow(W, H, 8, defaultheapflags);
        ASSERT_NE(window, nullptr);
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, W, H, 0, 0, 0.5f, 0.4f);
        // Slot k draws shape k; slot 2 is of kind none, slot 3 transparent.
        for (int k = 0; k < 4; k++)
            entries[k] = {k == 2   ? R3D_TEXNONE
                          : k == 3 ? R3D_TEXTRANSPARENT
                                   : R3D_TEXOPAQUE,
                          uint32_t(k)};
        list = {4, entries, handles, 0};
        // No fill value is 0, the colour draw clears to, so a 0 read back means nothing was
        // painted there. Shape 2 is solid 12 and would show if a slot of kind none were drawn.
        art = bank(4, [](int k, int x, int y) -> uint8_t {
            if (k == 3) return (x + y) & 1 ? 255 : 33; // every other texel clear
            if (k == 1) return uint8_t(x < 8 ? 21 : 22);
            return uint8_t(10 + k);
        });
    }
    void TearDown() override {
        for (R3D_Object *o : objects) R3D_FreeObject(o);
        nullwindow();
        deletewindow(window);
        displaytest::finish();
    }
    // Builds, loads and paints a fresh object on each call. It returns void because ASSERT_NE
    // needs that, and the object is kept for TearDown to free.
    void draw(const std::vector<Quad> &quads, float minimum = 3.0f,
              const std::vector<std::array<uint8_t, 2>> &uv = {}) {
        const std::string bytes = image(quads, uv);
        R3D_Object *o = R3D_LoadObject(bytes.data(), int32_t(bytes.size()), &list, "test.3ob");
        ASSERT_NE(o, nullptr) << R3D_objectError;
        objects.push_back(o);
        setwindow(window);
        fillwindow(0);
        R3D_DrawObjectSoftIn(o, &view, minimum, art.data(), int32_t(art.size()));
    }
    uint8_t pixel(int x, int y) const {
        // Pixels begin 16 bytes into the bitmap, and rows are rowbytes apart, which need not equal
        // W. Neither x nor y is range-checked.
        return window->bitmap[16 + size_t(y) * size_t(window->rowbytes) + size_t(x)];
    }
    static Quad square(int half, int z, int slot, bool ownuv = false) {
        return {{{{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}}},
                slot,
                ownuv};
    }

    WINDOW *window = nullptr;
    VIEW_Transform view{};
    R3D_TextureEntry entries[4];
    uint32_t handles[4] = {};
    R3D_TextureList list{};
    std::vector<uint8_t> art;
    std::vector<R3D_Object *> objects;
};

} // namespace

TEST_F(SoftObject, FarFacesFirstWhateverTheirOrder) {
    for (bool nearFirst : {true, false}) {
        // On screen a square's size goes with half / z: 100 / 1000 = 0.1 against 600 / 2000 = 0.3,
        // so the far square shows three times as wide and sticks out all round the near one.
        const Quad nearQuad = square(100, 1000, 0), farQuad = square(600, 2000, 1);
        draw(nearFirst ? std::vector<Quad>{nearQuad, farQuad}
                       : std::vector<Quad>{farQuad, nearQuad});
        EXPECT_EQ(pixel(W / 2, H / 2), 10) << nearFirst; // the near square
        const uint8_t edge = pixel(W / 2 + 60, H / 2);   // the far one beside it
        EXPECT_TRUE(edge == 21 || edge == 22) << nearFirst << " " << int(edge);
        EXPECT_EQ(pixel(2, 2), 0) << nearFirst; // outside both
    }
}

TEST_F(SoftObject, FacesAtTheEyeAndSlotKinds) {
    // The second case has a single corner at depth 3, equal to the minimum, and the whole face is
    // expected to go, not just to be clipped. In the third, the depth of 1000 lies below the
    // minimum of 1500.
    struct Case {
        const char *what;
        Quad quad;
        float minimum;
        uint8_t centre; // the centre pixel afterwards
    } cases[] = {
        {"in front", square(100, 1000, 0), 3.0f, 10},
        {"a corner at the minimum depth",
         {{{{-100, -100, 3}, {100, -100, 1000}, {100, 100, 1000}, {-100, 100, 1000}}}, 0, false},
         3.0f,
         0},
        {"wholly nearer than a larger minimum", square(100, 1000, 0), 1500.0f, 0},
        {"a slot of kind none", square(100, 1000, 2), 3.0f, 0},
    };
    for (const Case &c : cases) {
        draw({c.quad}, c.minimum);
        EXPECT_EQ(pixel(W / 2, H / 2), c.centre) << c.what;
    }
    // A transparent slot leaves its clear texels' pixels alone: both values show.
    draw({square(100, 1000, 3)});
    // An unpainted pixel reads 0 from the clearing, not the texel value 255. Of the 40 pixels
    // sampled, more than 5 must be of each sort, a loose bound that leaves room for where the
    // texel edges fall.
    int clear = 0, drawn = 0;
    for (int x = W / 2 - 20; x < W / 2 + 20; x++) {
        clear += pixel(x, H / 2) == 0;
        drawn += pixel(x, H / 2) == 33;
    }
    EXPECT_GT(clear, 5);
    EXPECT_GT(drawn, 5);
}

TEST_F(SoftObject, ByteTextureCoordinates) {
    // The left half of shape 1 only (u 0..127 of 256): the face shows 21 throughout.
    draw({square(100, 1000, 1, true)}, 3.0f, {{0, 0}, {127, 0}, {127, 255}, {0, 255}});
    // Pair value 127 lands in texel 127 * 16 / 256 = 7, the last column filled with 21. Were the
    // pairs ignored, the samples well right of the centre would read 22.
    for (int x = W / 2 - 24; x <= W / 2 + 24; x += 8) EXPECT_EQ(pixel(x, H / 2), 21) << x;
    // Without them the whole shape: both halves.
    draw({square(100, 1000, 1)});
    EXPECT_EQ(pixel(W / 2 - 20, H / 2), 21);
    EXPECT_EQ(pixel(W / 2 + 20, H / 2), 22);
}
