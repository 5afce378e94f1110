// Every park on both renderers: drawn from behind home plate through the 3D card and in
// software, the fence (its padding), the distances painted on it and the scoreboard show in
// the software frame where they show in the card's, and the ground reads the same (grass
// and turf green, the hard ground brown).
#include "../../../tools/qvdata/stadart.h"
#include "scenefixture.h"

#include "anim.h"
#include "camera.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "looks.h"
#include "palette.h"
#include "playerdb.h"
#include "r3dframe.h"
#include "r3dmarker.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dplayers.h"
#include "r3dstadart.h"
#include "scene.h"
#include "shape.h"
#include "shapedepth.h"
#include "stadinfo.h"
#include "r3dview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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
        // The range holds each such picture's ground within ten steps a channel of the
        // card's, its shading falling to the nearest of the range's colours. A ground left
        // to the range's nearest colour was tens away (a yellow 236,209,51 for the card's
        // tan 247,199,99), a picture in its own colours a hundred and more.
        for (int c = 0; c < 3; c++)
            EXPECT_LE(std::abs(got[size_t(c)] - want[size_t(c)]), 12)
                << "picture " << e << " channel " << c << ": the card shows " << want[0] << ","
                << want[1] << "," << want[2] << ", the software " << got[0] << "," << got[1] << ","
                << got[2];
    }
    SCENE_FreeParkSoftware();
}

// A frame at 640 x 480 from the camera through the card (software false) or in software.
std::vector<uint32_t> frame(bool software, const SCENE_Options &options) {
    std::vector<uint32_t> p;
    int w = 0, h = 0;
    std::string error;
    const bool ok = software ? SCENE_DrawSoftware(options, p, w, h, error)
                             : SCENE_Draw(options, p, w, h, error);
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(w * h, W * H);
    p.resize(size_t(W * H));
    return p;
}

// The pixels two frames differ in, less those at the edge of that set (a pixel counts when
// it and its eight neighbours all differ), so that a part's outline, where the renderers'
// edges fall a pixel apart, does not count.
std::vector<bool> changes(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    std::vector<bool> out(size_t(W * H), false);
    for (int y = 1; y < H - 1; y++)
        for (int x = 1; x < W - 1; x++) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; dy++)
                for (int dx = -1; dx <= 1 && all; dx++)
                    all = a[size_t((y + dy) * W + x + dx)] != b[size_t((y + dy) * W + x + dx)];
            out[size_t(y * W + x)] = all;
        }
    return out;
}

// The colour most of the pixels show in the frame (a part's ground, its shading and the
// odd pixel of its edge left aside); {-1} when there are too few to judge.
std::array<int, 3> colourover(const std::vector<uint32_t> &frame, const std::vector<bool> &pixels) {
    std::map<uint32_t, int> uses;
    int n = 0;
    for (size_t i = 0; i < frame.size(); i++)
        if (pixels[i]) uses[frame[i] & 0xffffff]++, n++;
    if (n < 12) return {-1, -1, -1};
    const auto most = std::max_element(uses.begin(), uses.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    const uint32_t c = most->first;
    return {int(c >> 16), int((c >> 8) & 255), int(c & 255)};
}

// The pixels whose centres lie inside a ground polygon of the scene (world x, z points,
// y = 0), at least `margin` pixels in from its edges, as the last frame's view projects it.
std::vector<bool> ground(const std::vector<std::array<float, 2>> &points, float margin) {
    VIEW_Transform view = R3D_view;
    std::vector<VIEW_Point> p;
    for (const auto &q : points) p.push_back({q[0], 0, q[1]});
    std::vector<VIEW_ScreenPoint> at(p.size());
    std::vector<float> depths(p.size());
    VIEW_ProjectPoints(int(p.size()), p.data(), &view, at.data(), depths.data());
    std::vector<bool> out(size_t(W * H), false);
    const size_t n = p.size();
    // The polygon's winding, so that "inside" is on the same side of every edge.
    double area = 0;
    for (size_t k = 0; k < n; k++) {
        const auto &a = at[k], &b = at[(k + 1) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            bool inside = true;
            for (size_t k = 0; k < n && inside; k++) {
                const auto &a = at[k], &b = at[(k + 1) % n];
                const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
                const double cross = (ex * (y + 0.5 - a.y) - ey * (x + 0.5 - a.x)) / len;
                inside = (area > 0 ? cross : -cross) >= margin;
            }
            out[size_t(y * W + x)] = inside;
        }
    return out;
}

std::string rgb(const std::array<int, 3> &c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// Within `limit` on every channel.
bool alike(const std::array<int, 3> &a, const std::array<int, 3> &b, int limit) {
    for (int c = 0; c < 3; c++)
        if (a[size_t(c)] < 0 || b[size_t(c)] < 0 || std::abs(a[size_t(c)] - b[size_t(c)]) > limit) return false;
    return true;
}

TEST_F(BothRenderers, TheBatTheCatchersHandsAndThePlateLookAlikeOnBothAtOneMoment) {
    // The posed players before a pitch, each renderer at the same moment, from the mound's
    // side looking in at the batter and the catcher; shadows off, so that only the parts
    // themselves change.
    FE_settings.setword(FE_SHADOWQUALITY, 3);
    SCENE_Options in;
    in.camera = CAMERA_View{40960, -900, -260, 70, 260, CAMERA_HANGLE, CAMERA_VANGLE};
    // Close over the plate with nobody on the field, from behind it as the batting view.
    SCENE_Options plate;
    plate.camera = CAMERA_View{8192, -3600, 150, 90, -150, CAMERA_HANGLE, CAMERA_VANGLE};
    // Home plate (its point behind, at the origin; its front edge toward the mound), and the
    // ground just behind it, where nothing lies.
    const std::vector<std::array<float, 2>> plateshape = {
        {0, 0}, {0, 16.0f}, {-8.0f, 24.0f}, {-24.0f, 8.0f}, {-16.0f, 0}};
    const std::vector<std::array<float, 2>> behind = {{0, 0}, {10.0f, 0}, {10.0f, -10.0f}, {0, -10.0f}};
    struct Seen {
        std::array<int, 3> bat, hands[3], plate, behind;
    } seen[2];
    std::string error;
    for (int software = 0; software < 2; software++) {
        if (software) {
            SCENE_Close();
            ASSERT_TRUE(SCENE_OpenSoftware(W, H, error)) << error;
            ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
        } else {
            ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
        }
        Seen &s = seen[software];
        ASSERT_TRUE(SCENE_PoseActors(error)) << error;
        ASSERT_GE(GAME_actors[10].ratings, 0);
        const int32_t catcherRatings = GAME_actors[GAME_block.catcher].ratings;
        ASSERT_GE(catcherRatings, 0);
        PLAYERDB_PlayerRatings &c = GAME_block.gamePlayers[size_t(catcherRatings / GAME_ROSTERSLOTS)]
                                                          [size_t(catcherRatings % GAME_ROSTERSLOTS)];
        const PLAYERDB_PlayerRatings keep = c;
        // The bat: what changes when the batter lets go of it.
        const std::vector<uint32_t> with = frame(software, in);
        GAME_actors[10].anim.flags &= ~ANIM_BAT;
        const std::vector<uint32_t> without = frame(software, in);
        GAME_actors[10].anim.flags |= ANIM_BAT;
        s.bat = colourover(with, changes(with, without));
        // The catcher's hands and arms: what changes with his skin tone, in each tone.
        std::vector<uint32_t> tones[3];
        for (int tone = 0; tone < 3; tone++) {
            PLAYERDB_SetAttribute(&c, LOOKS_ATTRSKIN, tone);
            tones[tone] = frame(software, in);
        }
        const std::vector<bool> skin = changes(tones[0], tones[2]);
        for (int tone = 0; tone < 3; tone++) s.hands[tone] = colourover(tones[tone], skin);
        c = keep;
        SCENE_ClearActors();
        const std::vector<uint32_t> bare = frame(software, plate);
        s.plate = colourover(bare, ground(plateshape, 2));
        s.behind = colourover(bare, ground(behind, 2));
    }
    SCENE_FreeParkSoftware();
    const Seen &card = seen[0], &soft = seen[1];
    // Each part's colour in software is the card's (the palette holds the colours the
    // card gives the bats and hands within ten steps, and the plate's white); a part drawn
    // in another colour (a yellow bat for a
    // tan one, a grey plate for a white one, the card's catcher in the lightest skin
    // whatever his own) is thirty and more away.
    constexpr int LIMIT = 12;
    EXPECT_TRUE(alike(card.bat, soft.bat, LIMIT))
        << "the bat: the card shows " << rgb(card.bat) << ", the software " << rgb(soft.bat);
    for (int tone = 0; tone < 3; tone++)
        EXPECT_TRUE(alike(card.hands[tone], soft.hands[tone], LIMIT))
            << "the catcher's hands in skin tone " << tone << ": the card shows "
            << rgb(card.hands[tone]) << ", the software " << rgb(soft.hands[tone]);
    EXPECT_TRUE(alike(card.plate, soft.plate, LIMIT))
        << "home plate: the card shows " << rgb(card.plate) << ", the software " << rgb(soft.plate);
    EXPECT_TRUE(alike(card.behind, soft.behind, LIMIT))
        << "the ground behind the plate: the card shows " << rgb(card.behind) << ", the software "
        << rgb(soft.behind);
}

TEST_F(BothRenderers, TheMarkersTipStandsOnTopOfThePlayersCap) {
    // The marker's tip, where both renderers stand it, over each posed player: never in his
    // head, and on top of the cap of those standing up (a hand's breadth at most above it);
    // 146 units up, three feet over the cap, it floated high over a batter near the eye.
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    frame(false, SCENE_Options{});
    float nearest = 1e9f;
    int measured = 0;
    for (int e = 0; e < GAME_ACTORS; e++) {
        const int32_t ref = GAME_renderRefs[e].list[0];
        if (!(GAME_actors[e].teamBits & GAME_TB_ONFIELD) || ref < 0 || ref >= R3D_MODELRENDS) continue;
        const R3D_ModelRend &rec = R3D_modelRends[ref];
        // The top of his posed body (its vertices in model units, world x 4).
        float top = -1e9f;
        for (const R3D_BodyFace &f : R3D_BodyFaces(rec.model))
            for (int k = 0; k < f.n; k++) top = std::max(top, rec.vertices[f.vertex[k]].y / 4);
        const float gap = R3D_MarkerApex(e).y - top;
        EXPECT_GE(gap, 0.0f) << "player " << e << ": the tip stands in his head";
        nearest = std::min(nearest, gap);
        measured++;
    }
    EXPECT_GE(measured, 8);
    EXPECT_LE(nearest, 8.0f) << "no standing player's cap is within half a foot of his marker's tip";
}

TEST_F(BothRenderers, ThePlayersBatterHasHisMarkerOnBothRenderers) {
    // The batter of a person's side, at the plate before a pitch, seen as the batting views
    // see him: from behind, near the eye, and from the side. Each renderer draws a marker
    // over his cap: pixels above his head change when he is given a controller.
    FE_settings.setword(FE_SHADOWQUALITY, 3);
    struct Camera {
        const char *name;
        CAMERA_View view;
    };
    const Camera cameras[] = {
        {"from behind him", CAMERA_View{8192, -700, 150, 85, -150, CAMERA_HANGLE, CAMERA_VANGLE}},
        {"from the side", CAMERA_View{24576, -300, 110, 75, 110, CAMERA_HANGLE, CAMERA_VANGLE}},
    };
    constexpr int BATTER = 10;
    const uint8_t layout = CONTROLLER_slots[0].indexLayout;
    std::string error;
    for (int software = 0; software < 2; software++) {
        if (software) {
            SCENE_Close();
            ASSERT_TRUE(SCENE_OpenSoftware(W, H, error)) << error;
            ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
        } else {
            ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
        }
        ASSERT_TRUE(SCENE_PoseActors(error)) << error;
        for (const Camera &camera : cameras) {
            SCENE_Options options;
            options.camera = camera.view;
            GAME_actors[BATTER].controller = GAME_NONE;
            const std::vector<uint32_t> without = frame(software, options);
            // Controller 0, in the first colour (yellow).
            CONTROLLER_slots[0].indexLayout = 0;
            GAME_actors[BATTER].controller = 0;
            const std::vector<uint32_t> with = frame(software, options);
            GAME_actors[BATTER].controller = GAME_NONE;
            // Where his marker's tip stands, as the frame's view projects it.
            VIEW_Transform view = R3D_view;
            const VIEW_Point apex = R3D_MarkerApex(BATTER);
            VIEW_ScreenPoint tip{};
            float depth = 0;
            VIEW_ProjectPoints(1, &apex, &view, &tip, &depth);
            ASSERT_GT(depth, 0.0f) << camera.name;
            ASSERT_TRUE(tip.x >= 16 && tip.x < W - 16 && tip.y >= 16 && tip.y < H - 16)
                << camera.name << ": his cap is off the screen at " << tip.x << "," << tip.y;
            // The pixels that change within a hand's breadth of the tip and above it, up to a
            // quarter of the screen's height.
            int changed = 0;
            for (int y = std::max(0, tip.y - H / 4); y <= std::min(H - 1, tip.y + 4); y++)
                for (int x = std::max(0, tip.x - 40); x <= std::min(W - 1, tip.x + 40); x++)
                    changed += with[size_t(y * W + x)] != without[size_t(y * W + x)];
            EXPECT_GE(changed, 20)
                << (software ? "software" : "the card") << ", " << camera.name
                << ": no marker over the batter (his cap at " << tip.x << "," << tip.y << ")";
        }
        SCENE_ClearActors();
    }
    SCENE_FreeParkSoftware();
    CONTROLLER_slots[0].indexLayout = layout;
}

TEST_F(BothRenderers, TheSoftwareMarkerStandsOverTheBatterAtEveryResolution) {
    // The person's batter at the plate from behind him, in either box, in software at each
    // display mode the game offers: the marker's pixels (what changes when he is given a
    // controller) are centred across on his marker's tip as the frame's view projects it,
    // as the card's are.
    FE_settings.setword(FE_SHADOWQUALITY, 3);
    const CAMERA_View behind{8192, -700, 150, 85, -150, CAMERA_HANGLE, CAMERA_VANGLE};
    constexpr int BATTER = 10;
    const uint8_t layout = CONTROLLER_slots[0].indexLayout;
    constexpr int sizes[][2] = {{512, 384}, {640, 480}, {800, 600}, {1024, 768}};
    std::string error;
    SCENE_Close();
    for (const auto &size : sizes) {
        const int w = size[0], h = size[1];
        ASSERT_TRUE(SCENE_OpenSoftware(w, h, error)) << error;
        ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
        ASSERT_TRUE(SCENE_PoseActors(error)) << error;
        SCENE_Options options;
        options.camera = behind;
        auto draw = [&] {
            std::vector<uint32_t> p;
            int pw = 0, ph = 0;
            EXPECT_TRUE(SCENE_DrawSoftware(options, p, pw, ph, error)) << error;
            EXPECT_EQ(pw * ph, w * h);
            p.resize(size_t(w * h));
            return p;
        };
        for (int box = 0; box < 2; box++) {
            const char *where = box ? "the left-handed box" : "the right-handed box";
            if (box) {
                // The other box: the diamond's mirror image across the line to second base.
                int32_t *p = GAME_actors[BATTER].position;
                const int32_t x = p[0];
                p[0] = -p[2];
                p[2] = -x;
            }
            GAME_actors[BATTER].controller = GAME_NONE;
            const std::vector<uint32_t> without = draw();
            CONTROLLER_slots[0].indexLayout = 0;
            GAME_actors[BATTER].controller = 0;
            const std::vector<uint32_t> with = draw();
            GAME_actors[BATTER].controller = GAME_NONE;
            const VIEW_Point apex = R3D_MarkerApex(BATTER);
            VIEW_ScreenPoint tip{};
            float depth = 0;
            VIEW_ProjectPoints(1, &apex, &R3D_view, &tip, &depth);
            ASSERT_GT(depth, 0.0f);
            ASSERT_TRUE(tip.x >= 16 && tip.x < w - 16 && tip.y >= 16 && tip.y < h - 16)
                << w << "x" << h << ", " << where << ": his cap is off the screen at " << tip.x
                << "," << tip.y;
            // The changed pixels above the tip, within a fifth of the screen's width of it.
            int64_t sum = 0, n = 0;
            for (int y = std::max(0, tip.y - h / 4); y <= std::min(h - 1, tip.y + 2); y++)
                for (int x = std::max(0, tip.x - w / 5); x <= std::min(w - 1, tip.x + w / 5); x++)
                    if (with[size_t(y * w + x)] != without[size_t(y * w + x)]) sum += x, n++;
            ASSERT_GE(n, 20) << w << "x" << h << ", " << where << ": no marker over the batter";
            const double centre = double(sum) / double(n);
            EXPECT_LE(std::abs(centre - tip.x), 3.0)
                << w << "x" << h << ", " << where << ": the marker's pixels are centred at x "
                << centre << ", his marker's tip at " << tip.x;
        }
        SCENE_ClearActors();
        SCENE_FreeParkSoftware();
    }
    CONTROLLER_slots[0].indexLayout = layout;
}

// Picture e's texels as its renderer draws them, row by row (0x00RRGGBB, or ~0 for a clear
// texel): the card's 16-bit texels widened, the software's through the palette.
std::vector<uint32_t> picturetexels(int e, int &width, int &height) {
    const R3D_Picture &p = R3D_pictureTable[e];
    const auto *shape = static_cast<const SHAPEHEADER *>(p.bitmap);
    width = height = 0;
    if (!shape) return {};
    const bool card = shapetypedepth(shape->type) == 16;
    const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
    const int x0 = card && (p.flags & R3D_PICTUREORIGIN) ? s.x : 0;
    const int y0 = card && (p.flags & R3D_PICTUREORIGIN) ? s.y : 0;
    width = card ? s.w : shape->width;
    height = card ? s.h : shape->height;
    uint32_t palette[256];
    getpalette(0, 256, palette);
    std::vector<uint32_t> out;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t *q = shapepixels(shape) + size_t(y0 + y) * size_t(shaperowbytes(shape)) +
                               size_t(x0 + x) * (card ? 2 : 1);
            const uint16_t t = card ? uint16_t(q[0] | q[1] << 8) : q[0];
            if (t == 0 || (!card && t == 255))
                out.push_back(~0u);
            else
                out.push_back((card ? LOOKS_Widen565(t) : palette[t]) & 0xffffff);
        }
    return out;
}

TEST_F(BothRenderers, TheHudsAndUmpiresPicturesKeepTheCardsColoursInSoftware) {
    // The in-game pictures drawn as they are: the key colours of the HUD and the umpires,
    // where the card shows them over a good part of a picture, come out in software within a
    // few steps of the card's, for all that the in-game range also holds the colours of the
    // bats, the hands and the controllers (taking those slots from the pictures' own, the
    // panels' edge came out 41 steps off, the lit buttons' light blue 55, the umpires'
    // shirts 12; chosen around those held, the field map's frame came out 47 off, the
    // buttons' navy 13 and the umpires' dark caps and shoes 11).
    struct Key {
        uint32_t colour; // as the card shows it
        const char *what;
    };
    constexpr Key keys[] = {{0x9CAAD6, "the text panels' edge"},
                            {0x3979CE, "the lit buttons' light blue"},
                            {0x18284A, "the umpires' shirts (and a shade of the panels)"},
                            {0x0828AD, "the field map's frame"},
                            {0x29304A, "the buttons' and the manager's navy"},
                            {0x101418, "the umpires' caps, shoes and hair"}};
    constexpr int LIMIT = 8;
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
    struct Texels {
        int w = 0, h = 0;
        std::vector<uint32_t> t;
    };
    std::map<int, Texels> card;
    for (int e = 86; e < R3D_PICTURECOUNT; e++) {
        bool tinted = false;
        for (int k = 0; k < 4; k++) tinted |= R3D_batPictures[k] == e;
        for (int m = 74; m <= 84; m++) tinted |= LOOKS_initialPictures[m] == e;
        if (tinted || R3D_pictureLayout[size_t(e)].bank != R3D_BANKINGAME) continue;
        Texels &c = card[e];
        c.t = picturetexels(e, c.w, c.h);
    }
    SCENE_Close();
    ASSERT_TRUE(SCENE_OpenSoftware(W, H, error)) << error;
    ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
    std::map<uint32_t, int> compared;
    for (const auto &[e, c] : card) {
        Texels s;
        s.t = picturetexels(e, s.w, s.h);
        if (c.t.empty() || s.w != c.w || s.h != c.h) continue;
        // Each card colour's texels, and the sums of what software shows of them.
        std::map<uint32_t, std::array<int64_t, 4>> groups;
        int opaque = 0;
        for (size_t i = 0; i < c.t.size(); i++) {
            if (c.t[i] == ~0u || s.t[i] == ~0u) continue;
            auto &g = groups[c.t[i]];
            for (int k = 0; k < 3; k++) g[size_t(k)] += (s.t[i] >> (16 - 8 * k)) & 255;
            g[3]++;
            opaque++;
        }
        for (const auto &[colour, g] : groups) {
            // A small part of the picture (the field map's frame, a few hundred texels, is
            // a small part of a large one).
            if ((g[3] * 20 < opaque && g[3] < 200) || g[3] < 16) continue;
            for (const Key &key : keys) {
                if (key.colour != colour) continue;
                const std::array<int, 3> want = {int(colour >> 16), int((colour >> 8) & 255),
                                                 int(colour & 255)};
                const std::array<int, 3> got = {int(g[0] / g[3]), int(g[1] / g[3]),
                                                int(g[2] / g[3])};
                compared[colour]++;
                EXPECT_TRUE(alike(want, got, LIMIT))
                    << key.what << " in picture " << e << " ("
                    << std::string(R3D_pictureLayout[size_t(e)].name, 4) << "): the card shows "
                    << rgb(want) << ", the software " << rgb(got);
            }
        }
    }
    for (const Key &key : keys)
        EXPECT_GT(compared[key.colour], 0) << key.what << " is in no picture";
    SCENE_FreeParkSoftware();
}

} // namespace
