// The preview's motion file as the data builder makes it: taken whole, its four sequences
// on the player skeleton, the bat on the one-joint skeleton and the figure's faces on the
// preview's texture slots; and refused, with a reason, for each way a file can lie about
// its offsets, counts and indices.
#include "femdl.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Image = std::vector<uint8_t>;

int32_t word(const Image &b, int32_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int16_t half(const Image &b, int32_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
void setword(Image &b, int32_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void sethalf(Image &b, int32_t at, int16_t v) { std::memcpy(b.data() + at, &v, 2); }

class PreviewMotion : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *root = std::getenv("QV_INSTALL");
        const std::filesystem::path file = std::filesystem::path(root ? root : "") / "data" / FEMDL_MOTIONFILE;
        if (!root || !std::filesystem::exists(file)) GTEST_SKIP() << "no install tree";
        const std::string bytes = qvtest::readfile(file);
        built.assign(bytes.begin(), bytes.end());
    }
    static constexpr int32_t record(int m) { return FEMDL_BODYRECORDS + 40 * m; }
    Image built;
};

TEST_F(PreviewMotion, TheBuiltFileIsTakenWhole) {
    Image image = built;
    uint16_t totals[FEMDL_SEQUENCES] = {};
    ASSERT_EQ(FEMDL_CheckMotion(image.data(), int32_t(image.size()), totals), 1) << ANIM_bankError;
    for (int s = 0; s < FEMDL_SEQUENCES; s++) EXPECT_GT(totals[s], 0) << s;
    EXPECT_EQ(half(image, FEMDL_SEQUENCERECORDS + 16 * FEMDL_STANCE + 4) & ANIM_LOOP, ANIM_LOOP);
    EXPECT_EQ(half(image, FEMDL_SEQUENCERECORDS + 16 * FEMDL_IDLE + 4) & ANIM_LOOP, ANIM_LOOP);
    EXPECT_EQ(word(image, record(0)) & 0xFFFF, 0) << "the bat on the one-joint skeleton";
    std::set<int> slots;
    for (int m = 1; m < FEMDL_BODYMODELS; m++) {
        EXPECT_EQ(word(image, record(m)) & 0xFFFF, 1) << "the figure on the player skeleton";
        for (int32_t f = 0; f < word(image, record(m) + 24); f++)
            slots.insert(half(image, word(image, record(m) + 28) + ANIM_TRIANGLEBYTES * f + 6));
        for (int32_t f = 0; f < word(image, record(m) + 32); f++)
            slots.insert(half(image, word(image, record(m) + 36) + ANIM_QUADBYTES * f + 16));
    }
    EXPECT_EQ(slots, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST_F(PreviewMotion, ABadFileIsRefusedWithItsReason) {
    const struct {
        const char *what;
        std::function<void(Image &)> spoil;
    } cases[] = {
        {"cut short", [](Image &b) { b.resize(size_t(FEMDL_QUADS - 1)); }},
        {"a skeleton's parents in a loop",
         [](Image &b) {
             const int32_t parents = FEMDL_PARENTS + word(b, FEMDL_SKELETONS + 12 + 4);
             sethalf(b, parents, 1);
             sethalf(b, parents + 2, 0);
         }},
        {"a key list past its region", [](Image &b) { setword(b, FEMDL_SEQUENCERECORDS + 16 * 2 + 12, FEMDL_KEYS - FEMDL_KEYLISTS); }},
        {"a key past the keys",
         [](Image &b) { setword(b, FEMDL_KEYLISTS + word(b, FEMDL_SEQUENCERECORDS + 12), FEMDL_BODYRECORDS - FEMDL_KEYS); }},
        {"a key whose runs say too many values",
         [](Image &b) {
             const int32_t key = FEMDL_KEYS + word(b, FEMDL_KEYLISTS + word(b, FEMDL_SEQUENCERECORDS + 16 + 12));
             b[size_t(key)] = 0xC0 | 62; // 63 zeros, then 2 more of the 64
             b[size_t(key) + 1] = 0xC0 | 1;
         }},
        {"a sequence on the umpire's skeleton", [](Image &b) { sethalf(b, FEMDL_SEQUENCERECORDS + 16 * 3, ANIM_UMPIREJOINTS); }},
        {"triangles past their region", [](Image &b) { setword(b, FEMDL_BODYRECORDS + 40 + 24, 1 << 20); }},
        {"a corner past the vertices",
         [](Image &b) {
             const int32_t at = FEMDL_QUADS + word(b, FEMDL_BODYRECORDS + 40 + 36);
             sethalf(b, at + 2, int16_t(uint32_t(word(b, FEMDL_BODYRECORDS + 40)) >> 16));
         }},
        {"a texture slot past the last",
         [](Image &b) { sethalf(b, FEMDL_QUADS + word(b, FEMDL_BODYRECORDS + 40 + 36) + 16, FEMDL_TEXTURESLOTS); }},
        {"a bat triangle's texture slot below the first",
         [](Image &b) { sethalf(b, FEMDL_TRIANGLES + word(b, FEMDL_BODYRECORDS + 28) + 6, -1); }},
        {"a joint count past the points",
         [](Image &b) { sethalf(b, FEMDL_POINTCOUNTS + word(b, FEMDL_BODYRECORDS + 40 + 4), 30000); }},
    };
    for (const auto &c : cases) {
        Image image = built;
        c.spoil(image);
        uint16_t totals[FEMDL_SEQUENCES] = {1, 2, 3, 4};
        ANIM_bankError[0] = 0;
        EXPECT_EQ(FEMDL_CheckMotion(image.data(), int32_t(image.size()), totals), 0) << c.what;
        EXPECT_NE(ANIM_bankError[0], 0) << c.what;
        EXPECT_EQ(totals[3], 4) << c.what << ": the lengths are kept until the file is taken";
    }
}

} // namespace
