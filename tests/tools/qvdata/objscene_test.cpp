// Small scenes made with the model and texture list writers and drawn through the recording
// driver: texture lists over an art bank, objects loaded from both variants, the order of
// texture slots, culling, clipping and texture coordinates; refused files; the model render
// records.
#include "../../lib/vortikfixture.h"

#include "drv3d.h"
#include "mem.h"
#include "objfile.h"
#include "objwrite.h"
#include "r3dobject.h"
#include "r3dview.h"
#include "shape.h"
#include "shapewrite.h"
#include "texwrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the mock driver's log. The vertex list stays empty for lines that carry none, so a
// test must check the name before it indexes v.
struct Call {
    std::string name; // the log line's first word
    std::string line;
    std::vector<VORTIKVERTEX> v;
};

// Tries a vertex at every opening bracket of a line and keeps it only if all seven fields convert,
// so brackets holding something else are skipped. Vertices keep the order in which they were sent,
// which the coordinate checks rely on.
std::vector<Call> calls(const std::string &log) {
    std::vector<Call> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        Call c{line.substr(0, line.find(' ')), line, {}};
        for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
            VORTIKVERTEX x{};
            unsigned colour = 0;
            if (std::sscanf(line.c_str() + at, "(%f,%f,%f,%f,#%x,%f,%f)", &x.x, &x.y, &x.z, &x.q,
                            &colour, &x.u, &x.v) == 7) {
                x.colour = colour;
                c.v.push_back(x);
            }
        }
        out.push_back(c);
    }
    return out;
}

// One-colour picture of 8 by 4 pixels; the 32 in the fill is that product and must change with the
// size. The talloc line expected in the list test names the same 8 and 4.
QVDATA_Picture flat(const std::string &name, uint32_t argb) {
    QVDATA_Picture p;
    p.name = name;
    p.type = 0x78;
    p.width = 8;
    p.height = 4;
    p.argb.assign(32, argb);
    return p;
}

class Scene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override {
        std::string why;
        // The order here gives the texture numbers the tests compare with: wall is 0, fnce 1 and
        // scbd 2.
        ASSERT_TRUE(QVDATA_MakeShapeBank(
            {flat("wall", 0xff804020), flat("fnce", 0xff208040), flat("scbd", 0xff000000)}, bank,
            why))
            << why;
        ASSERT_TRUE(mock.loaded());
        ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
        // The eye sits at the origin with no rotation, so the scene's points at z 100 and 200 lie
        // ahead of it and the one at z -50 behind.
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816339f, 0.78539816339f);
        saved = R3D_renderer;
    }
    void TearDown() override {
        // The list goes first, while the driver that made its texture handles is still loaded. It
        // is still null when a test stops before loading one.
        R3D_FreeTextureList(list);
        VORTIK_freedll();
        R3D_renderer = saved;
    }

    // Set R3D_renderer before calling, since the card's textures are made during the load. The
    // caller stores the result in list, so that TearDown frees it, and checks it for null.
    R3D_TextureList *loadlist(const std::vector<TEXWRITE_Entry> &entries) {
        std::string image, error;
        EXPECT_TRUE(TEXWRITE_Layout(entries, image, error)) << error;
        return R3D_LoadTextureList(image.data(), int32_t(image.size()), bank.data(),
                                   int32_t(bank.size()), "test.3tx");
    }

    std::string bank;
    vortiktest::Mock mock;
    VIEW_Transform view;
    R3D_TextureList *list = nullptr;
    int saved = 0;
};

// Faces in file order: A (slot 1, its own coordinates), B (slot 0), C (slot 0, wholly left
// of the screen), D (slot 2, a texture of kind 0), E (slot 0, one corner behind the eye).
OBJWRITE_Model scene() {
    OBJWRITE_Model m;
    // Four corners each for A, B and C, then vertex 12, the corner of E behind the eye. C spans x
    // -5000 to -4000 at depth 100, at least 40 times as far left as it is deep, hence wholly off
    // the screen.
    m.vertices = {{-10, -10, 100},   {10, -10, 100},    {10, 10, 100},    {-10, 10, 100},
                  {-20, -20, 200},   {20, -20, 200},    {20, 20, 200},    {-20, 20, 200},
                  {-5000, -10, 100}, {-4000, -10, 100}, {-4000, 10, 100}, {-5000, 10, 100},
                  {-10, -10, -50}};
    m.uvs = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1.0f}, {0.25f, 1.0f}};
    // The coordinate indices are set only along with the R3D_FACEOWNUV flag; in this scene that is
    // A alone, whose corner k uses pair k.
    auto face = [&](int16_t slot, std::array<int16_t, 4> v, int16_t count = 4, uint8_t flags = 0) {
        OBJWRITE_Face f;
        f.count = count;
        f.slot = slot;
        f.flags = flags;
        f.vertex = v;
        if (flags & R3D_FACEOWNUV) f.uv = {0, 1, 2, 3};
        m.faces.push_back(f);
    };
    face(1, {0, 1, 2, 3}, 4, R3D_FACEOWNUV);
    face(0, {4, 5, 6, 7});
    face(0, {8, 9, 10, 11});
    // Only three corners count here; the last 0 just fills the array.
    face(2, {0, 1, 2, 0}, 3);
    face(0, {12, 1, 2, 3});
    return m;
}

TEST_F(Scene, TextureListsReadBackOverTheArtBank) {
    const std::vector<TEXWRITE_Entry> entries = {{1, "wall"}, {2, "fnce"}, {0, "scbd"}};
    std::string image, error;
    ASSERT_TRUE(TEXWRITE_Layout(entries, image, error)) << error;
    EXPECT_TRUE(TEXWRITE_Check(image, bank, entries, error)) << error;
    // Same names, but the second kind is 1 where the image holds 2: the check must compare kinds
    // as well as names.
    EXPECT_FALSE(TEXWRITE_Check(image, bank, {{1, "wall"}, {1, "fnce"}, {0, "scbd"}}, error));

    // On the card each slot gets a 5:6:5 texture of its shape's size, loaded with its pixels.
    R3D_renderer = 1;
    // Cleared just before the load, so the log searched below holds that load's calls and none
    // from the setup.
    mock.clearlog();
    list = loadlist(entries);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    for (int i = 0; i < 3; i++) EXPECT_NE(list->handles[i], 0u);
    const std::string log = mock.log();
    EXPECT_NE(log.find("talloc 8 4 4 0 0"), std::string::npos) << log;
    EXPECT_NE(log.find("tupdate " + std::to_string(list->handles[2]) + " pixels null"),
              std::string::npos)
        << log;
}

TEST_F(Scene, TextureListKindsAndMissingNames) {
    // Kind 3 reads as opaque, unknown kinds are never drawn, a missing name takes the first
    // shape and is counted; none of it waits for a key.
    const int16_t kinds[] = {3, 7, -1, 1};
    // Two bytes of count, then two of kind and four of name per entry, with all kinds ahead of all
    // names. For four entries the names start at 2 + 4 * 2 = 10 and the image is 26 bytes long. It
    // is built by hand because the writer refuses such kinds.
    std::string image(2 + 6 * 4, '\0');
    image[0] = 4;
    for (int i = 0; i < 4; i++) {
        // Low byte first; -1 becomes ff ff and must read back as a negative kind.
        image[2 + 2 * i] = char(kinds[i] & 0xff);
        image[3 + 2 * i] = char((kinds[i] >> 8) & 0xff);
    }
    std::memcpy(&image[10], "fncewallxxxxscbd", 16);
    list = R3D_LoadTextureList(image.data(), int32_t(image.size()), bank.data(),
                               int32_t(bank.size()), "odd.3tx");
    ASSERT_NE(list, nullptr);
    const int32_t want[4] = {R3D_TEXOPAQUE, R3D_TEXUNKNOWN, R3D_TEXUNKNOWN, R3D_TEXOPAQUE};
    for (int i = 0; i < 4; i++) EXPECT_EQ(list->entries[i].kind, want[i]) << i;
    EXPECT_EQ(list->entries[2].texture, 0u); // "xxxx": the first shape
    EXPECT_EQ(list->missing, 1);
    EXPECT_EQ(list->entries[0].texture, 1u);
    EXPECT_EQ(list->entries[3].texture, 2u);
    // A missing name still leaves a message naming the file, although the load succeeds.
    EXPECT_NE(std::string(R3D_objectError).find("odd.3tx"), std::string::npos);

    // Cut short, or an empty bank: refused with the file named.
    EXPECT_EQ(R3D_LoadTextureList(image.data(), int32_t(image.size()) - 1, bank.data(),
                                  int32_t(bank.size()), "short.3tx"),
              nullptr);
    EXPECT_NE(std::string(R3D_objectError).find("short.3tx"), std::string::npos);
    EXPECT_EQ(R3D_LoadTextureList(image.data(), int32_t(image.size()), nullptr, 0, "nobank.3tx"),
              nullptr);
    std::string error;
    // The writer is stricter than the loader: it refuses kind 4, and a name of five letters where
    // the file has room for four.
    EXPECT_FALSE(TEXWRITE_Layout({{4, "wall"}}, image, error));
    EXPECT_FALSE(TEXWRITE_Layout({{1, "walls"}}, image, error));
}

TEST_F(Scene, AModelIsDrawnSlotBySlotCulledAndClipped) {
    R3D_renderer = 1;
    list = loadlist({{1, "wall"}, {2, "fnce"}, {0, "scbd"}});
    ASSERT_NE(list, nullptr);
    std::string image, error;
    const OBJWRITE_Model model = scene();
    // The flag picks the variant with float coordinates and has to agree with R3D_renderer, here
    // 1; the software test pairs false with 0.
    ASSERT_TRUE(OBJWRITE_Layout(model, true, image, error)) << error;
    R3D_Object *o = R3D_LoadObject(image.data(), int32_t(image.size()), list, "scene.3ob");
    ASSERT_NE(o, nullptr) << R3D_objectError;
    mock.clearlog();
    R3D_DrawModel(o, &view);
    std::vector<Call> sent;
    // Keeps state changes, texture changes and any call whose name starts with "draw", so the
    // positions below count only these. Expected order: two states, slot 0's texture, B, the
    // pieces of E, slot 1's texture, A, one state.
    for (const Call &c : calls(mock.log()))
        if (c.name == "setstate" || c.name == "settexture" || c.name.rfind("draw", 0) == 0)
            sent.push_back(c);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0].line, "setstate 2 0");
    EXPECT_EQ(sent[1].line, "setstate 10 1");
    EXPECT_EQ(sent[2].line, "settexture " + std::to_string(list->handles[0]));
    // B with the corners' own coordinates (0, 0), (1, 0), (1, 1), (0, 1), white.
    ASSERT_EQ(sent[3].name, "drawquad");
    const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(sent[3].v[k].u, corner[k][0]);
        EXPECT_EQ(sent[3].v[k].v, corner[k][1]);
        EXPECT_EQ(sent[3].v[k].colour, 0xffffffffu);
    }
    // C is not sent; E is clipped at the near plane: everything sent lies in front of it.
    size_t at = 4;
    int clipped = 0;
    // Stops at the next texture change, leaving at on slot 1's settexture. Cutting one corner off
    // a quad leaves five corners, which may go out in one call or two, so either count passes. The
    // small tolerance allows for float rounding at the clip.
    for (; at < sent.size() && sent[at].name != "settexture"; at++, clipped++)
        for (const VORTIKVERTEX &p : sent[at].v) EXPECT_GE(p.z, view.clip[2] - 1e-3f);
    EXPECT_GE(clipped, 1);
    EXPECT_LE(clipped, 2);
    // Then slot 1: A with the file's float coordinates. Slot 2 (kind 0) sends nothing.
    ASSERT_LT(at + 1, sent.size());
    EXPECT_EQ(sent[at].line, "settexture " + std::to_string(list->handles[1]));
    ASSERT_EQ(sent[at + 1].name, "drawquad");
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(sent[at + 1].v[k].u, model.uvs[size_t(k)][0]);
        EXPECT_EQ(sent[at + 1].v[k].v, model.uvs[size_t(k)][1]);
    }
    // The model puts the blending back to the plain one for the draws after it.
    ASSERT_EQ(sent.size(), at + 3);
    EXPECT_EQ(sent[at + 2].line, "setstate 10 0");
    R3D_FreeObject(o);
}

TEST_F(Scene, TheSoftwareVariantKeepsByteCoordinates) {
    R3D_renderer = 0;
    list = loadlist({{1, "wall"}, {2, "fnce"}, {0, "scbd"}});
    ASSERT_NE(list, nullptr);
    std::string image, error;
    const OBJWRITE_Model model = scene();
    ASSERT_TRUE(OBJWRITE_Layout(model, false, image, error)) << error;
    R3D_Object *o = R3D_LoadObject(image.data(), int32_t(image.size()), list, "scene.3ob");
    ASSERT_NE(o, nullptr) << R3D_objectError;
    EXPECT_EQ(o->vertexCount, 13);
    EXPECT_EQ(o->faceCount, 5);
    EXPECT_EQ(o->uvFloats, nullptr);
    ASSERT_NE(o->uvBytes, nullptr);
    EXPECT_EQ(o->uvBytes[0], OBJWRITE_UvByte(0.25f));
    // The bytes run u, v, u, v, so index 5 is the v of pair 2, which is 1.0 in the scene.
    EXPECT_EQ(o->uvBytes[5], OBJWRITE_UvByte(1.0f));
    EXPECT_EQ(o->vertices[8].x, -5000.0f);
    // The object points at the list's own handles instead of copying them, so the list must
    // outlive it.
    EXPECT_EQ(o->handles, list->handles);
    R3D_FreeObject(o);
}

TEST_F(Scene, ModelFilesThatDoNotFitAreRefusedByName) {
    R3D_renderer = 1;
    list = loadlist({{1, "wall"}, {2, "fnce"}, {0, "scbd"}});
    ASSERT_NE(list, nullptr);
    std::string good, error;
    ASSERT_TRUE(OBJWRITE_Layout(scene(), true, good, error));
    R3D_ObjectFileView m;
    ASSERT_TRUE(R3D_ReadObjectFile(good.data(), int32_t(good.size()), true, &m));
    // E is the fifth face, hence index 4. It has four corners and no coordinates of its own, so
    // each case below breaks one thing in a face that is otherwise valid.
    const size_t face4 = size_t(m.faceAt) + 4 * R3D_OBJFACE; // E
    auto put16 = [](std::string &s, size_t at, int v) {
        s[at] = char(v & 0xff);
        s[at + 1] = char((v >> 8) & 0xff);
    };
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
    };
    // The index cases use the first value out of range: 13 for 13 vertices, 3 for three slots, 4
    // for four coordinate pairs. The last one must also set the flag, as E has no coordinates of
    // its own.
    const Case cases[] = {
        {"cut short", [](std::string &s) { s.resize(s.size() - 1); }},
        {"negative count", [&](std::string &s) { put16(s, R3D_OBJ_FACECOUNT, -1); }},
        {"five corners", [&](std::string &s) { put16(s, face4 + R3D_FACE_COUNT, 5); }},
        {"vertex beyond", [&](std::string &s) { put16(s, face4 + R3D_FACE_INDEX + 2, 13); }},
        {"slot beyond", [&](std::string &s) { put16(s, face4 + R3D_FACE_SLOT, 3); }},
        {"negative slot", [&](std::string &s) { put16(s, face4 + R3D_FACE_SLOT, -1); }},
        {"uv beyond",
         [&](std::string &s) {
             s[face4 + R3D_FACE_FLAGS] = char(R3D_FACEOWNUV);
             put16(s, face4 + R3D_FACE_UVINDEX, 4);
         }},
    };
    for (const Case &c : cases) {
        // Every case starts from the good image, and the message is emptied, so neither damage nor
        // text carries over from the case before.
        std::string bad = good;
        c.damage(bad);
        R3D_objectError[0] = 0;
        EXPECT_EQ(R3D_LoadObject(bad.data(), int32_t(bad.size()), list, "bad.3ob"), nullptr)
            << c.what;
        EXPECT_NE(std::string(R3D_objectError).find("bad.3ob"), std::string::npos) << c.what;
    }
    // More vertices than the card's projection array holds.
    OBJWRITE_Model big;
    // A model with vertices and no faces, so the vertex count alone decides: one over the limit is
    // refused though the writer accepts it, and exactly the limit loads.
    big.vertices.assign(R3D_MAXOBJECTVERTICES + 1, {0, 0, 100});
    std::string image;
    ASSERT_TRUE(OBJWRITE_Layout(big, true, image, error));
    EXPECT_EQ(R3D_LoadObject(image.data(), int32_t(image.size()), list, "big.3ob"), nullptr);
    big.vertices.resize(R3D_MAXOBJECTVERTICES);
    ASSERT_TRUE(OBJWRITE_Layout(big, true, image, error));
    R3D_Object *o = R3D_LoadObject(image.data(), int32_t(image.size()), list, "big.3ob");
    EXPECT_NE(o, nullptr);
    R3D_FreeObject(o);
}

TEST(ModelRends, FourCapacityClassesOverOneBuffer) {
    initram();
    ASSERT_EQ(R3D_AllocModelRends(), 1);
    ASSERT_NE(R3D_modelRends, nullptr);
    // Pairs of record count and vertices per record. The counts add up to 26 + 18 + 16 + 14 = 74
    // records.
    const int sizes[4][2] = {{26, 116}, {18, 306}, {16, 430}, {14, 702}};
    int r = 0;
    // Walks the shared buffer: each record must start where the one before it ends, so record 1
    // starts at 116 and record 26, the first of the second class, at 26 * 116 = 3016.
    const VIEW_Point *next = R3D_modelRends[0].vertices;
    for (const auto &c : sizes)
        for (int k = 0; k < c[0]; k++, r++) {
            EXPECT_EQ(R3D_modelRends[r].capacity, c[1]) << r;
            EXPECT_EQ(R3D_modelRends[r].vertices, next) << r;
            EXPECT_EQ(R3D_modelRends[r].model, nullptr);
            EXPECT_EQ(R3D_modelRendInUse[r], 0);
            next += c[1];
        }
    EXPECT_EQ(r, R3D_MODELRENDS);
    // The classes must use up the buffer exactly: 3016 + 5508 + 6880 + 9828 = 25232 vertices.
    // Changing a class means changing both constants with it.
    EXPECT_EQ(next - R3D_modelRends[0].vertices, R3D_MODELRENDVERTICES);
    R3D_FreeModelRends();
    EXPECT_EQ(R3D_modelRends, nullptr);
    EXPECT_EQ(R3D_modelRendInUse, nullptr);
}

} // namespace
