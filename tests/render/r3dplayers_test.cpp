// The players' layer on the 3D card: body choice by role and distance with its fallbacks,
// render records running out, the ball's place in the draw list, the model materials, the
// ball trail, shadow discs and sizes, and the presentation's generator.
#include "anim.h"
#include "controller.h"
#include "drv3d.h"
#include "gameblock.h"
#include "looks.h"
#include "mem.h"
#include "presrand.h"
#include "r3dball.h"
#include "r3dfx.h"
#include "r3dmarker.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dplayers.h"
#include "r3dquality.h"
#include "r3dshadow.h"
#include "r3dview.h"
#include "shape.h"
#include "shapedepth.h"
#include "vortik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// A bank image holding only body-model records: every body has `vertices` vertices.
class Players : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        saved = ANIM_MotionBank;
        bank.assign(size_t(ANIM_BODYRECORDS + 40 * ANIM_BODYMODELS), 0);
        for (int m = 0; m < ANIM_BODYMODELS; m++) setvertices(m, 10);
        ANIM_MotionBank = bank.data();
        ASSERT_EQ(R3D_AllocModelRends(), 1);
        newframe();
        for (GAME_Actor &a : GAME_actors) a = GAME_Actor{};
    }
    void TearDown() override {
        R3D_FreeModelRends();
        ANIM_MotionBank = saved;
        for (GAME_Actor &a : GAME_actors) a = GAME_Actor{};
    }
    void setvertices(int model, int n) {
        const int32_t w = int32_t(uint32_t(n) << 16);
        std::memcpy(&bank[size_t(ANIM_BODYRECORDS + 40 * model)], &w, 4);
    }
    void newframe() { std::memset(R3D_modelRendInUse, 0, R3D_MODELRENDS); }
    int claimed(const R3D_ModelRend *r) {
        if (!r) return -1;
        for (int m = 0; m < ANIM_BODYMODELS; m++)
            if (r->model == ANIM_GetBodyModel(m)) return m;
        return -2;
    }
    std::vector<uint8_t> bank;
    uint8_t *saved = nullptr;
};

TEST_F(Players, BodiesByRoleAndDistance) {
    // L0, L1, L2 = 20, 40, 110 (High): a distance exactly at a threshold takes the next step.
    struct Case {
        uint32_t flags;
        int32_t lod;
        int body;
    };
    const uint32_t catcher = ANIM_FIELDING | ANIM_CATCHER, fielder = ANIM_FIELDING, batter = 0;
    const Case cases[] = {
        {catcher, 0, 17},        {catcher, 1279, 17},     {catcher, 1280, 10},
        {catcher, 2560, 9},      {catcher, 7040, 21},     {fielder, 100, 11},
        {fielder, 1280, 8},      {fielder, 2559, 8},      {fielder, 7039, 12},
        {fielder, 9000, 13},     {batter, 0, 14},         {batter, 1280, 16},
        {batter, 2560, 15},      {batter, 100000, 22},    {ANIM_CATCHER, 0, 14}, // bit 9 clear: at bat
    };
    for (const Case &c : cases) {
        newframe();
        GAME_actors[3].anim.flags = c.flags;
        EXPECT_EQ(claimed(R3D_ChoosePlayerBody(3, c.lod)), c.body)
            << "flags " << c.flags << " lod " << c.lod;
    }
    const struct {
        int plate;
        int32_t lod;
        int body;
    } umpires[] = {{1, 0, 19}, {1, 1280, 3}, {1, 2560, 4}, {1, 7040, 23},
                   {0, 0, 7},  {0, 1280, 5}, {0, 2560, 6}, {0, 7040, 18}};
    for (const auto &u : umpires) {
        newframe();
        EXPECT_EQ(claimed(R3D_ChooseUmpireBody(20 + !u.plate, u.lod, u.plate)), u.body);
    }
}

TEST_F(Players, ABodyTooBigOrRecordsRunningOutFallBackThenLeaveTheActorOut) {
    GAME_actors[0].anim.flags = ANIM_FIELDING;
    // No record holds 800 vertices: the near fielder takes step 1's body.
    setvertices(11, 800);
    EXPECT_EQ(claimed(R3D_ChoosePlayerBody(0, 0)), 8);
    // Every record taken: no body at all this frame, and one again in the next.
    setvertices(11, 10);
    newframe();
    int taken = 0;
    while (R3D_ClaimModelRend(13, 0, 0, 0)) taken++;
    EXPECT_EQ(taken, R3D_MODELRENDS);
    EXPECT_EQ(R3D_ChoosePlayerBody(0, 0), nullptr);
    newframe();
    EXPECT_EQ(claimed(R3D_ChoosePlayerBody(0, 0)), 11);
    // Records are taken smallest first: a 500-vertex body goes to the 702-vertex class.
    newframe();
    setvertices(13, 500);
    const R3D_ModelRend *r = R3D_ClaimModelRend(13, 0, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->capacity, 702);
}

TEST_F(Players, TheBallTakesItsPlaceByDepthAlongTheField) {
    BALL_State savedball = BALL_state;
    BALL_state.live = 1;
    BALL_state.position[2] = 100;
    // All 24 entries nearer home (smaller z) than the ball: each moves up a slot and the ball
    // goes first; all farther: the ball is last, in slot 24.
    for (int farther = 0; farther < 2; farther++) {
        std::memset(R3D_renderList, R3D_LISTEMPTY, sizeof R3D_renderList);
        for (int e = 0; e < 24; e++) {
            R3D_renderList[0][e] = int8_t(e);
            R3D_EntryPosition(e)[2] = farther ? 200 : 50;
        }
        R3D_InsertBallInList(0);
        if (farther) {
            EXPECT_EQ(R3D_renderList[0][24], R3D_LISTBALL);
            EXPECT_EQ(R3D_renderList[0][23], 23);
        } else {
            EXPECT_EQ(R3D_renderList[0][0], R3D_LISTBALL);
            for (int e = 0; e < 24; e++) EXPECT_EQ(R3D_renderList[0][e + 1], e);
        }
    }
    // Across an empty slot the moved actor stays in both; only list 0 takes the ball, and
    // a dead ball none.
    std::memset(R3D_renderList, R3D_LISTEMPTY, sizeof R3D_renderList);
    R3D_renderList[0][0] = 5;
    R3D_renderList[0][2] = 6;
    R3D_EntryPosition(5)[2] = 300;
    R3D_EntryPosition(6)[2] = 10;
    R3D_InsertBallInList(0);
    const int8_t want[4] = {5, R3D_LISTBALL, 6, 6};
    for (int s = 0; s < 4; s++) EXPECT_EQ(R3D_renderList[0][s], want[s]) << s;
    R3D_InsertBallInList(1);
    for (int8_t e : R3D_renderList[1]) EXPECT_EQ(e, R3D_LISTEMPTY);
    BALL_state.live = 0;
    R3D_InsertBallInList(0);
    EXPECT_EQ(R3D_renderList[0][4], R3D_LISTEMPTY);
    for (int e = 0; e < 24; e++) R3D_EntryPosition(e)[2] = 0;
    BALL_state = savedball;
}

TEST_F(Players, MaterialWordsOfPlayersAndUmpires) {
    int32_t m[R3D_MATERIALSLOTS];
    // A near right-handed fielder of side 1 in the uniform set, lineup slot 4, skin tone 1.
    GAME_Actor &a = GAME_actors[14];
    a.anim.flags = ANIM_FIELDING;
    a.teamBits = GAME_TB_SIDE | GAME_TB_ONFIELD;
    a.flagWord = LOOKS_UNIFORM;
    a.lineupSlot = 4;
    a.ratings = GAME_ROSTERSLOTS + 2;
    PLAYERDB_PlayerRatings &r = GAME_block.gamePlayers[1][2];
    const PLAYERDB_PlayerRatings keep = r;
    PLAYERDB_SetAttribute(&r, LOOKS_ATTRSKIN, 1);
    PLAYERDB_SetAttribute(&r, LOOKS_ATTRCAP, 1);
    LOOKS_AssignMaterials(m, 14, 100, 0);
    const int32_t fielder[R3D_MATERIALSLOTS] = {0,  0,  0,  68, 82, 46, 46, 44, 45,
                                                48, 41, 58, 78, 75, 78, 37, 37};
    for (int s = 0; s < R3D_MATERIALSLOTS; s++) EXPECT_EQ(m[s], fielder[s]) << "slot " << s;
    EXPECT_EQ(LOOKS_materials[78].colour, LOOKS_materialColours.skin[1]);
    EXPECT_EQ(LOOKS_materials[82].colour, 0xFFD65110u);
    // Far away and at bat, left-handed: the far legs, a helmet of kind 2 (white).
    a.anim.flags = ANIM_MIRRORED | ANIM_BAT;
    PLAYERDB_SetAttribute(&r, LOOKS_ATTRHELMET, 2);
    LOOKS_AssignMaterials(m, 14, 6400, 0);
    EXPECT_EQ(m[4], 84);
    EXPECT_EQ(m[13], 84);
    EXPECT_EQ(m[5], 47);
    EXPECT_EQ(m[10], 43);
    EXPECT_EQ(m[15], 38);
    // The catcher: his mask for a head, and on his hands and arms the tint of his own skin,
    // as on any player's, for each tone.
    a.anim.flags = ANIM_FIELDING | ANIM_CATCHER;
    for (int tone = 0; tone < 3; tone++) {
        PLAYERDB_SetAttribute(&r, LOOKS_ATTRSKIN, tone);
        LOOKS_AssignMaterials(m, 14, 100, 0);
        EXPECT_EQ(m[3], 49);
        EXPECT_EQ(m[10], 50);
        for (int s : {12, 13, 14}) {
            EXPECT_EQ(LOOKS_materials[m[s]].colour, LOOKS_materialColours.skin[tone]) << "slot " << s;
            EXPECT_EQ(LOOKS_materials[m[s]].colour, LOOKS_SharedMaterialColour(m[s])) << "slot " << s;
        }
    }
    // The plate umpire and a base umpire.
    LOOKS_AssignMaterials(m, 20, 0, 2);
    const int32_t plate[R3D_MATERIALSLOTS] = {88, 88, 88, 85, 75, 92, 92, 90, 91,
                                              93, 89, 87, 78, 75, 78, 88, 88};
    for (int s = 0; s < R3D_MATERIALSLOTS; s++) EXPECT_EQ(m[s], plate[s]) << "slot " << s;
    LOOKS_AssignMaterials(m, 21, 0, 1);
    EXPECT_EQ(m[3], 86);
    EXPECT_EQ(LOOKS_materials[75].colour, LOOKS_materialColours.umpire);
    r = keep;
}

TEST(PlayerLooks, TintsWidenEveryChannel) {
    // A 5:6:5 texel's channels fill 8 bits: full red is 0xFF, not 0x1F.
    EXPECT_EQ(LOOKS_Widen565(0xF800), 0xFFFF0000u);
    EXPECT_EQ(LOOKS_Widen565(0x07E0), 0xFF00FF00u);
    EXPECT_EQ(LOOKS_Widen565(0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(LOOKS_Widen565(0x8410), 0xFF848284u);
}

// The team tint is the brightest texel of the team's glove tint picture (34 or 75), 64 x 24:
// read whole, and nothing of the sheet beside or past it. Each picture is its own allocation,
// ending with the picture's last row, so a read past it is caught under AddressSanitizer.
TEST(PlayerLooks, TheTeamTintReadsTheTintPictureAndNothingPastIt) {
    struct Sheet {
        int width, height;
        bool origin; // the picture sits at its place on a shared sheet
    };
    const R3D_PictureSlot &slot = R3D_pictureLayout[34];
    ASSERT_EQ(slot.w, 64);
    ASSERT_EQ(slot.h, 24);
    const Sheet sheets[] = {{64, 24, false},                          // a picture of its own
                            {slot.sheetSize, slot.y + slot.h, true}}; // its sheet, cut below it
    const int savedrenderer = R3D_renderer;
    R3D_Picture *const savedtable = R3D_pictureTable;
    const LOOKS_Colours savedcolours = LOOKS_materialColours;
    std::vector<R3D_Picture> table(R3D_PICTURES);
    R3D_pictureTable = table.data();
    R3D_renderer = 1;
    for (const Sheet &sh : sheets) {
        std::vector<uint8_t> bytes(sizeof(SHAPEHEADER) + size_t(sh.width * sh.height) * 2);
        auto *shape = reinterpret_cast<SHAPEHEADER *>(bytes.data());
        shape->type = uint8_t(depthtotype(16));
        shape->width = uint16_t(sh.width);
        shape->height = uint16_t(sh.height);
        auto texel = [&](int x, int y, uint16_t v) {
            uint8_t *q = shapepixels(shape) + (size_t(y) * size_t(sh.width) + size_t(x)) * 2;
            q[0] = uint8_t(v);
            q[1] = uint8_t(v >> 8);
        };
        const int px = sh.origin ? slot.x : 0, py = sh.origin ? slot.y : 0;
        for (int y = 0; y < sh.height; y++)
            for (int x = 0; x < sh.width; x++) texel(x, y, 0xFFFF); // the rest of the sheet
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 64; x++) texel(px + x, py + y, 0x0841);
        texel(px + 63, py + 23, 0x1234); // the picture's last texel is its brightest
        for (const int team : {0, 1}) {
            const int picture = team ? 75 : 34;
            table[size_t(picture)] = R3D_Picture{};
            table[size_t(picture)].bitmap = shape;
            table[size_t(picture)].flags = sh.origin ? R3D_PICTUREORIGIN : 0;
            LOOKS_materialColours.teamCap[team] = LOOKS_materialColours.teamHelmet[team] = 0;
            LOOKS_TeamTint(team);
            EXPECT_EQ(LOOKS_materialColours.teamCap[team], LOOKS_Widen565(0x1234))
                << "team " << team << (sh.origin ? " on its sheet" : " on its own");
            EXPECT_EQ(LOOKS_materialColours.teamHelmet[team], LOOKS_Widen565(0x1234));
            table[size_t(picture)] = R3D_Picture{};
        }
    }
    R3D_pictureTable = savedtable;
    R3D_renderer = savedrenderer;
    LOOKS_materialColours = savedcolours;
}

TEST(BallTrail, TheFirstUpdateFillsTheTrailThenFourStepsAFrame) {
    const BALL_State saved = BALL_state;
    R3D_ResetBallTrail();
    BALL_state = BALL_State{};
    BALL_state.live = 1;
    BALL_state.position[0] = 10;
    BALL_state.position[1] = 20;
    R3D_UpdateBallTrail();
    EXPECT_EQ(R3D_ballTrail.head, 0);
    for (const R3D_TrailEntry &e : R3D_ballTrail.entries) {
        EXPECT_EQ(e.x, 40.0f);
        EXPECT_EQ(e.y, 80.0f);
    }
    BALL_state.position[0] = 30;
    R3D_UpdateBallTrail();
    EXPECT_EQ(R3D_ballTrail.head, 4);
    for (int i = 1; i <= 4; i++) EXPECT_FLOAT_EQ(R3D_ballTrail.entries[i].x, 40.0f + 20.0f * i);
    EXPECT_EQ(R3D_ballTrail.entries[5].x, 40.0f);
    BALL_state.live = 0;
    R3D_UpdateBallTrail();
    EXPECT_EQ(R3D_ballTrail.head, -1);
    BALL_state = saved;
}

TEST(Shadows, DiscRimPointsFollowTheSizeOnScreen) {
    VIEW_Transform view;
    VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816339f, 0.78539816339f);
    // Behind the camera: the finest disc; far away: the coarsest; in between by size.
    EXPECT_EQ(R3D_DrawShadowDisc(&view, 0, 0, -500, 100, 0xB4000000u, 0), 36);
    EXPECT_EQ(R3D_DrawShadowDisc(&view, 0, 0, 60000, 100, 0xB4000000u, 0), 6);
    // 600 x 500 / 240 = 1250 on screen: 100 x 240 / 1250 = 19.2 points.
    EXPECT_EQ(R3D_DrawShadowDisc(&view, 0, 0, 500, 100, 0xB4000000u, 0), 19);
}

TEST(Shadows, SizesOfTheShadowPictureAndTheFieldingAid) {
    const int32_t actor[3] = {0, 0, 0};
    const int32_t above[3] = {0, 500, 0}, far[3] = {20000, 500, 0}, near[3] = {1000, 300, 0};
    EXPECT_EQ(R3D_ShadowPictureSize(actor, actor, 2880, 128), 0); // no direction: skipped
    EXPECT_EQ(R3D_ShadowPictureSize(actor, far, 2880, 128), 10);  // never below 10
    EXPECT_EQ(R3D_ShadowPictureSize(actor, above, 2880, 128), 128);
    EXPECT_EQ(R3D_ShadowPictureSize(actor, near, 960, 128), 128 * 960 * 300 / (300 * 300 + 1000 * 1000));
    const struct {
        int32_t height;
        int size;
    } aid[] = {{-40, 96}, {0, 96}, {1000, 196}, {2880, 384}, {9000, 384}};
    for (const auto &c : aid) EXPECT_EQ(R3D_FieldingAidSize(c.height), c.size) << c.height;
}

TEST(Facing, FrontFacingAndItsMirror) {
    const VIEW_ScreenPoint a{0, 0}, b{10, 0}, c{0, 10};
    EXPECT_EQ(R3D_FrontFacing(&a, &b, &c, 0), 0);
    EXPECT_EQ(R3D_FrontFacing(&a, &c, &b, 0), 1);
    EXPECT_EQ(R3D_FrontFacing(&a, &b, &c, 1), 1);
    EXPECT_EQ(R3D_FrontFacing(&a, &a, &a, 1), 1); // no area: drawn for the mirrored only
    EXPECT_EQ(R3D_FrontFacing(&a, &a, &a, 0), 0);
}

TEST(PresentationRandom, SeededPerGameAndApartFromTheGame) {
    const uint32_t words[6] = {1, 2, 3, 4, 5, 6};
    uint32_t other[6] = {1, 2, 3, 4, 5, 7};
    PRES_Seed(words);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; i++) first.push_back(PRES_Random());
    PRES_Seed(words);
    for (int i = 0; i < 8; i++) EXPECT_EQ(PRES_Random(), first[size_t(i)]);
    PRES_Seed(other);
    int same = 0;
    for (int i = 0; i < 8; i++) same += PRES_Random() == first[size_t(i)];
    EXPECT_LT(same, 2);
    for (int i = 0; i < 1000; i++) {
        const float u = PRES_Uniform(-1.0f, 1.0f);
        EXPECT_GE(u, -1.0f);
        EXPECT_LT(u, 1.0f);
    }
}

TEST(Marker, AClosedArrowWithinItsExtentsAndUnitNormals) {
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const VIEW_Point &p : R3D_markerPoints) {
        const float c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    EXPECT_EQ(lo[2], 0.0f); // the tip
    EXPECT_EQ(hi[2], 81.0f);
    EXPECT_EQ(lo[0], -38.0f);
    EXPECT_EQ(hi[0], 38.0f);
    EXPECT_NEAR(hi[1], 9.33f, 1e-4);
    // Every edge between exactly two faces, in opposite directions: closed and consistently
    // wound; every vertex used.
    std::map<std::pair<int, int>, int> edges;
    std::vector<int> used(R3D_MARKERVERTICES, 0);
    for (const auto &t : R3D_markerTriangles)
        for (int k = 0; k < 3; k++) {
            edges[{t[k], t[(k + 1) % 3]}]++;
            used[t[k]]++;
        }
    for (const auto &[e, n] : edges) {
        EXPECT_EQ(n, 1) << e.first << "-" << e.second;
        EXPECT_EQ(edges.count({e.second, e.first}), 1u) << e.first << "-" << e.second;
    }
    for (int v = 0; v < R3D_MARKERVERTICES; v++) EXPECT_GT(used[size_t(v)], 0) << v;
    for (int v = 0; v < R3D_MARKERVERTICES; v++) {
        const VIEW_Point &n = R3D_MarkerNormals()[v];
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5) << v;
    }
    // The tip's normal points down, the point's up.
    EXPECT_LT(R3D_MarkerNormals()[0].z, -0.9f);
    EXPECT_GT(R3D_MarkerNormals()[21].z, 0.9f);
}

TEST(Marker, EdgeArrowsStandTwentyPixelsInAndPointAtThePlayer) {
    // At 640 x 480 the arrows stand on the rectangle 300 x 220 about the centre.
    constexpr int ANY = 9999; // direction not checked here
    const struct {
        int x, y, px, py, angle;
    } cases[] = {
        {0, 500, 320, 460, 256},      // straight below (and nothing divided by x = 0)
        {-8, -500, 320, 20, ANY},     // within 8 of the axis: straight above
        {700, 0, 620, 240, 0},        // straight right (nothing divided by y = 0)
        {-700, 8, 20, 240, ANY},      // straight left
        {100, 100, 540, 460, ANY},    // the bottom edge first
        {1000, 100, 620, 270, ANY},   // past the bottom's end: the right edge
        {-1000, -300, 20, 150, ANY},  // the left edge, above the centre
    };
    for (const auto &c : cases) {
        int px = 0, py = 0;
        const int angle = R3D_OffscreenArrowPlace(c.x, c.y, 640, 480, &px, &py);
        EXPECT_EQ(px, c.px) << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
        if (c.angle != ANY) {
            EXPECT_EQ(angle, c.angle) << c.x << "," << c.y;
        }
    }
    // The vertical part is scaled by W x 400 / H / 640 before the direction is taken: at
    // 640 x 480 a diagonal leans toward the horizontal.
    int px = 0, py = 0;
    const int diagonal = R3D_OffscreenArrowPlace(100, 100, 640, 480, &px, &py);
    EXPECT_LT(diagonal, 128);
    EXPECT_GT(diagonal, 100);
    EXPECT_EQ(R3D_OffscreenArrowPlace(100, 100, 800, 600, &px, &py), diagonal);
    EXPECT_LT(R3D_OffscreenArrowPlace(100, 100, 800, 640, &px, &py), diagonal);

    // The marker gives way to the arrow closer than 16 pixels to an edge or behind the eye.
    EXPECT_TRUE(R3D_MarkerOnScreen({16, 16}, 10, 640, 480));
    EXPECT_TRUE(R3D_MarkerOnScreen({624, 464}, 10, 640, 480));
    EXPECT_FALSE(R3D_MarkerOnScreen({15, 100}, 10, 640, 480));
    EXPECT_FALSE(R3D_MarkerOnScreen({625, 100}, 10, 640, 480));
    EXPECT_FALSE(R3D_MarkerOnScreen({100, 465}, 10, 640, 480));
    EXPECT_FALSE(R3D_MarkerOnScreen({320, 240}, 3, 640, 480));
}

// The 3D arrow takes its colour from the high four bits of the controller's link word; the
// low four hold the controller's number. A colour past the table's five is drawn white.
namespace markercolours {
std::vector<uint32_t> drawn;
void drawtri(const DRV3D_Vertex *a, const DRV3D_Vertex *b, const DRV3D_Vertex *c) {
    for (const DRV3D_Vertex *v : {a, b, c}) drawn.push_back(v->colour);
}
} // namespace markercolours

TEST(Marker, TheArrowsColourIsTheLinkWordsHighBits) {
    const struct {
        uint8_t link;
        uint32_t rgb;
    } cases[] = {{0x32, 0x2924E6}, {0x23, 0xFF6500}, {0x05, 0xE6E300}, {0xF1, 0xFFFFFF}};
    const VORTIKDRIVER savedriver = vortikdriver;
    const CONTROLLER_Slot savedslot = CONTROLLER_slots[2];
    vortikdriver = VORTIKDRIVER{};
    vortikdriver.drawtri = markercolours::drawtri;
    VIEW_Transform view{};
    VIEW_SetCamera(&view, 0, 0, 0, 0, 584, 0, 640, 480, 0, 0, 0.78539816339f, 0.78539816339f);
    GAME_Actor &a = GAME_actors[5];
    const GAME_Actor keep = a;
    a = GAME_Actor{};
    a.controller = 2;
    a.position[2] = 1000;
    for (const auto &c : cases) {
        CONTROLLER_slots[2].indexLayout = c.link;
        markercolours::drawn.clear();
        R3D_DrawMarker3D(&view, 5);
        ASSERT_FALSE(markercolours::drawn.empty());
        // Every vertex is the colour scaled by its light, 0.3 to 1: each channel in the
        // colour's proportions.
        const float top = float(std::max({c.rgb >> 16, (c.rgb >> 8) & 0xff, c.rgb & 0xff}));
        float brightest = 0;
        for (const uint32_t v : markercolours::drawn) {
            const float k = float(std::max({(v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff})) / top;
            EXPECT_GE(k, 0.29f) << std::hex << int(c.link);
            brightest = std::max(brightest, k);
            for (int shift : {16, 8, 0}) {
                const float want = float((c.rgb >> shift) & 0xff), got = float((v >> shift) & 0xff);
                EXPECT_NEAR(got, want * k, 1.5f) << std::hex << int(c.link) << " vertex " << v;
            }
        }
        EXPECT_GT(brightest, 0.6f) << std::hex << int(c.link);
    }
    a = keep;
    CONTROLLER_slots[2] = savedslot;
    vortikdriver = savedriver;
}

TEST(Marker, TheApexRisesWithALiftedRoot) {
    GAME_Actor &a = GAME_actors[3];
    const GAME_Actor keep = a;
    a.position[0] = 100;
    a.position[1] = 0;
    a.position[2] = -50;
    a.anim.bodyScale = 0x10000;
    a.anim.rootOffset[1] = 0;
    // Standing: on top of the cap, 100 up.
    EXPECT_EQ(R3D_MarkerApex(3).y, 100.0f);
    EXPECT_EQ(R3D_MarkerApex(3).x, 100.0f);
    // A root 1/32 x 4 x 61 up is 10 past the standing 51: ten higher.
    a.anim.rootOffset[1] = 61 * 128;
    EXPECT_EQ(R3D_MarkerApex(3).y, 110.0f);
    // A body scale of 1.5 lifts the standing apex to 150 (100 x 1.5).
    a.anim.rootOffset[1] = 0;
    a.anim.bodyScale = 0x18000;
    EXPECT_EQ(R3D_MarkerApex(3).y, 150.0f);
    a = keep;
}

TEST(Effects, ParticlesBounceByTheirKindsFactor) {
    if (!ramheapexists()) initram();
    PRES_Seed(std::array<uint32_t, 6>{7, 7, 7, 7, 7, 7}.data());
    for (int bounce : {2, 0}) {
        FX_CreateParticles();
        ASSERT_EQ(FX_particles.poolSize, 1000);
        FX_particles.kinds[0].bounce = bounce;
        FX_particles.kinds[0].lifeMin = FX_particles.kinds[0].lifeMax = 100;
        const int32_t at[3] = {0, 0, 0};
        FX_EmitAt(at);
        // 8 at the grid's centre, fewer toward its edges: 8+6x4+4x4+2x4... as the formula gives.
        int expected = 0;
        for (int i = 0; i < 6; i++)
            for (int j = 0; j < 6; j++)
                expected += std::max(0, 8 - 2 * std::abs(3 - j) - 2 * std::abs(3 - i));
        EXPECT_EQ(FX_LiveParticles(), expected);
        FX_Particle &p = FX_particles.pool[FX_particles.live];
        p.p[0] = 0;
        p.p[1] = 0.5f;
        p.v[0] = 3;
        p.v[1] = -10;
        p.a[1] = 0;
        FX_StepParticles(0.1f);
        EXPECT_EQ(p.p[1], 0.0f);
        EXPECT_FLOAT_EQ(p.v[1], 10.0f * float(bounce)); // 2: twice the speed; 0: stays down
        EXPECT_FLOAT_EQ(p.p[0], 0.3f); // still sliding along the ground
        FX_FreeParticleSystem();
        EXPECT_EQ(FX_particles.poolSize, -1);
    }
}

TEST(Effects, FireworksFlashSixTicksAfterTheirTimerAndMixedBurstsCycleColours) {
    PRES_Seed(std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}.data());
    FX_ResetFireworks();
    FX_FireworksFrame(nullptr, 1); // the first frame launches all five; slot 0 at once
    EXPECT_EQ(FX_burstTimers[0], -1);
    EXPECT_EQ(FX_flashes, 0);
    for (int t = 0; t < 4; t++) FX_FireworksFrame(nullptr, 1);
    EXPECT_EQ(FX_flashes, 0);
    FX_FireworksFrame(nullptr, 1); // timer -6: the flash
    EXPECT_EQ(FX_flashes, 1);
    EXPECT_EQ(FX_burstTimers[0], -100);
    // The colours: shade 0 red is (240, 20, 20); blue's shades 255, 229, 204, 178, 153.
    EXPECT_EQ(FX_burstColours[0][0], 0xFFF01414u);
    for (int s = 0; s < 5; s++)
        EXPECT_EQ(FX_burstColours[s][2] & 0xff, uint32_t((2550 - 255 * s) / 10)) << s;
    for (int i = 0; i < 8; i++) EXPECT_EQ(FX_SparkColour(4, i, 0), FX_burstColours[0][i % 4]);
    EXPECT_EQ(FX_SparkColour(1, 3, 2), FX_burstColours[2][1]);
    // The same seed gives the same show.
    const FX_Burst first = FX_bursts[2];
    PRES_Seed(std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}.data());
    FX_ResetFireworks();
    FX_FireworksFrame(nullptr, 1);
    EXPECT_EQ(FX_bursts[2].n, first.n);
    EXPECT_EQ(FX_bursts[2].vel[0][0], first.vel[0][0]);
    // A burst starts over the park: x -2223..-1200, 900..1155 up, z 1200..2223.
    for (int k = 0; k < 20; k++) {
        FX_Burst b;
        FX_LaunchBurst(&b, 0);
        EXPECT_GE(b.pos[0][0][0], -2223.0f);
        EXPECT_LE(b.pos[0][0][0], -1200.0f);
        EXPECT_GE(b.pos[0][0][1], 900.0f);
        EXPECT_LE(b.pos[0][0][1], 1155.0f);
        EXPECT_GE(b.pos[0][0][2], 1200.0f);
        EXPECT_LE(b.pos[0][0][2], 2223.0f);
    }
}

} // namespace
