// Every park on both renderers: drawn from behind home plate through the 3D card and in
// software, the fence (its padding), the distances painted on it and the scoreboard show in
// the software frame where they show in the card's, and the ground reads the same (grass
// and turf green, the hard ground brown).
#include "../../../tools/qvdata/stadart.h"
#include "scenefixture.h"

#include "looks.h"
#include "palette.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dplayers.h"
#include "r3dstadart.h"
#include "scene.h"
#include "shape.h"
#include "shapedepth.h"
#include "stadinfo.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480, BLOCK = 8, BW = W / BLOCK, BH = H / BLOCK;

// The texture slots of what is looked for; the distances take every slot from the first.
enum Group { PADDING, DISTANCES, SCOREBOARD, GRASS, GROUPS };
constexpr const char *groupnames[GROUPS] = {"the fence's padding", "the fence's distances",
                                            "the scoreboard", "the grass"};

bool ingroup(int group, int slot) {
    switch (group) {
        case PADDING: return slot == STADART_PADDING;
        case DISTANCES: return slot >= STADART_DISTANCES;
        case SCOREBOARD: return slot == STADART_BOARD;
        default: return slot == STADART_GRASS;
    }
}

// What one renderer shows of a park: for each group the 8x8 blocks where a quarter of the
// pixels change when the group's slots are left undrawn, and the whole frame.
struct View {
    std::array<std::vector<bool>, GROUPS> shows;
    std::vector<uint32_t> frame;
};

View look(const std::function<std::vector<uint32_t>()> &draw) {
    View v;
    v.frame = draw();
    for (int g = 0; g < GROUPS; g++) {
        R3D_TextureList &list = *R3D_stadiumTextures;
        std::vector<int32_t> kinds(size_t(list.count));
        for (int s = 0; s < list.count; s++) {
            kinds[size_t(s)] = list.entries[s].kind;
            if (ingroup(g, s)) list.entries[s].kind = R3D_TEXUNKNOWN;
        }
        const std::vector<uint32_t> without = draw();
        for (int s = 0; s < list.count; s++) list.entries[s].kind = kinds[size_t(s)];
        std::vector<bool> &shows = v.shows[size_t(g)];
        shows.assign(size_t(BW * BH), false);
        for (int by = 0; by < BH; by++)
            for (int bx = 0; bx < BW; bx++) {
                int changed = 0;
                for (int y = by * BLOCK; y < (by + 1) * BLOCK; y++)
                    for (int x = bx * BLOCK; x < (bx + 1) * BLOCK; x++)
                        changed += v.frame[size_t(y * W + x)] != without[size_t(y * W + x)];
                shows[size_t(by * BW + bx)] = changed >= BLOCK * BLOCK / 4;
            }
    }
    return v;
}

// The mean colour of the frame over the blocks.
std::array<int, 3> mean(const std::vector<uint32_t> &frame, const std::vector<bool> &blocks) {
    int64_t sum[3] = {0, 0, 0}, n = 0;
    for (int by = 0; by < BH; by++)
        for (int bx = 0; bx < BW; bx++) {
            if (!blocks[size_t(by * BW + bx)]) continue;
            for (int y = by * BLOCK; y < (by + 1) * BLOCK; y++)
                for (int x = bx * BLOCK; x < (bx + 1) * BLOCK; x++, n++)
                    for (int c = 0; c < 3; c++) sum[c] += (frame[size_t(y * W + x)] >> (16 - 8 * c)) & 255;
        }
    if (n == 0) return {0, 0, 0};
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// The card's scene opened from the install tree; the test opens the software one after it.
class BothRenderers : public SceneFixture {};

TEST_F(BothRenderers, EveryParkShowsItsFenceDistancesAndScoreboardInSoftware) {
    std::array<View, R3D_STADIUMCOUNT> card;
    std::string error;
    for (int park = 0; park < R3D_STADIUMCOUNT; park++) {
        ASSERT_TRUE(SCENE_LoadPark(park, error)) << park << ": " << error;
        card[size_t(park)] = look([&] {
            std::vector<uint32_t> p;
            int w = 0, h = 0;
            EXPECT_TRUE(SCENE_Draw(SCENE_Options{}, p, w, h, error)) << error;
            EXPECT_EQ(w * h, W * H);
            return p;
        });
    }
    SCENE_Close();

    ASSERT_TRUE(SCENE_OpenSoftware(W, H, error)) << error;
    std::array<int, GROUPS> seen{};
    for (int park = 0; park < R3D_STADIUMCOUNT; park++) {
        ASSERT_TRUE(SCENE_LoadParkSoftware(park, error)) << park << ": " << error;
        const View soft = look([&] {
            std::vector<uint32_t> p;
            int w = 0, h = 0;
            EXPECT_TRUE(SCENE_DrawSoftware(SCENE_Options{}, p, w, h, error)) << error;
            return p;
        });
        const View &c = card[size_t(park)];
        for (int g = 0; g < GRASS; g++) {
            int want = 0, found = 0;
            for (size_t b = 0; b < c.shows[size_t(g)].size(); b++)
                if (c.shows[size_t(g)][b]) want++, found += soft.shows[size_t(g)][b];
            if (want < 3) continue;
            seen[size_t(g)]++;
            EXPECT_GE(found * 4, want * 3) << "park " << park << ": " << groupnames[g] << " shows in "
                                           << found << " of the card's " << want << " blocks";
        }
        // The ground where the card shows grass: green, or brown on hard ground.
        const std::array<int, 3> a = mean(c.frame, c.shows[GRASS]), b = mean(soft.frame, c.shows[GRASS]);
        EXPECT_EQ(a[1] > a[0], b[1] > b[0]) << "park " << park << ": the card's ground is " << a[0]
                                           << "," << a[1] << "," << a[2] << ", the software's " << b[0]
                                           << "," << b[1] << "," << b[2];
    }
    SCENE_FreeParkSoftware();
    // Each is in view in nearly every park.
    for (int g = 0; g < GRASS; g++) EXPECT_GE(seen[size_t(g)], 30) << groupnames[g];
}

// The mean colour of picture e's texels that are not clear, as its renderer draws them: the
// card's 16-bit texels times the colour it gives them, the software's through the palette.
std::array<int, 3> picturemean(int e, uint32_t colour) {
    const R3D_Picture &p = R3D_pictureTable[e];
    const auto *shape = static_cast<const SHAPEHEADER *>(p.bitmap);
    if (!shape) return {-1, -1, -1};
    const bool card = shapetypedepth(shape->type) == 16;
    const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
    const int x0 = card && (p.flags & R3D_PICTUREORIGIN) ? s.x : 0;
    const int y0 = card && (p.flags & R3D_PICTUREORIGIN) ? s.y : 0;
    const int w = card ? s.w : shape->width, h = card ? s.h : shape->height;
    uint32_t palette[256];
    getpalette(0, 256, palette);
    int64_t sum[3] = {0, 0, 0}, n = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t *q = shapepixels(shape) + size_t(y0 + y) * size_t(shaperowbytes(shape)) +
                               size_t(x0 + x) * (card ? 2 : 1);
            uint32_t argb;
            if (card) {
                const uint16_t t = uint16_t(q[0] | q[1] << 8);
                if (t == 0) continue;
                argb = LOOKS_Widen565(t);
            } else {
                if (q[0] == 0) continue;
                argb = palette[q[0]];
            }
            for (int c = 0; c < 3; c++) {
                int v = int((argb >> (16 - 8 * c)) & 255);
                if (card) v = (v * int((colour >> (16 - 8 * c)) & 255) + 127) / 255;
                sum[c] += v;
            }
            n++;
        }
    if (n == 0) return {-1, -1, -1};
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

TEST_F(BothRenderers, BatsHelmetsCapsAndHandsShowOneColourOnBoth) {
    // The pictures the card draws in a colour of the game's (the bats by kind, the shared
    // hands, arms, caps and helmets, the team's cap and helmet tints): the software's twin
    // looks as the card draws it.
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
    LOOKS_TeamTint(0);
    std::map<int, uint32_t> colours;
    for (int k = 0; k < 4; k++) colours[R3D_batPictures[k]] = R3D_batColours[k];
    for (int m = 74; m <= 84; m++) colours[LOOKS_initialPictures[m]] = LOOKS_SharedMaterialColour(m);
    colours[34] = colours[35] = LOOKS_materialColours.teamHelmet[0];
    std::map<int, std::array<int, 3>> card;
    for (const auto &[e, colour] : colours) card[e] = picturemean(e, colour);
    SCENE_Close();

    ASSERT_TRUE(SCENE_OpenSoftware(W, H, error)) << error;
    ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
    for (const auto &[e, want] : card) {
        const std::array<int, 3> got = picturemean(e, 0);
        ASSERT_GE(want[0], 0) << e;
        // Within the reach of the software's in-game range (thirty colours for every in-game
        // picture); a picture drawn in its own colours is a hundred and more away.
        for (int c = 0; c < 3; c++)
            EXPECT_LE(std::abs(got[size_t(c)] - want[size_t(c)]), 48)
                << "picture " << e << " channel " << c << ": the card shows " << want[0] << ","
                << want[1] << "," << want[2] << ", the software " << got[0] << "," << got[1] << ","
                << got[2];
    }
    SCENE_FreeParkSoftware();
}

} // namespace
