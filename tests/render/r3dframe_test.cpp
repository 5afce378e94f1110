// The frame renderer through the recording driver and the layer stand-ins' journal: the
// 3D card's states around the layers, the stadium pieces' depth biases, the field markings
// after the third piece, the pause menu's gate, the HUD key, stereo passes, the light
// switch, and the software renderer's still-camera reuse.
#include "../lib/displaytest.h"
#include "../lib/vortikfixture.h"

#include "camera.h"
#include "drv3d.h"
#include "fe.h"
#include "fielddraw.h"
#include "fieldsoft.h"
#include "gzone.h"
#include "shape.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hud.h"
#include "keyboard.h"
#include "objfile.h"
#include "pause.h"
#include "playerdb.h"
#include "r3dframe.h"
#include "playstate.h"
#include "r3dgame.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dquality.h"
#include "r3dtext.h"
#include "strategy.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A model image of one triangle 1000 units in front of an eye at the origin looking
// down +z, texture slot 0.
std::string triangle() {
    std::string s(size_t(R3D_OBJHEADER + 3 * R3D_OBJVERTEX + 2 * R3D_OBJGAP + R3D_OBJFACE), '\0');
    auto put16 = [&](size_t at, int v) {
        s[at] = char(v & 0xff);
        s[at + 1] = char((v >> 8) & 0xff);
    };
    put16(R3D_OBJ_VERTEXCOUNT, 3);
    put16(R3D_OBJ_FACECOUNT, 1);
    const int points[3][3] = {{-100, -100, 1000}, {100, -100, 1000}, {0, 100, 1000}};
    for (int v = 0; v < 3; v++)
        for (int k = 0; k < 3; k++) put16(size_t(R3D_OBJHEADER + 8 * v + 2 * k), points[v][k]);
    const size_t face = size_t(R3D_OBJHEADER + 3 * R3D_OBJVERTEX + 2 * R3D_OBJGAP);
    put16(face + R3D_FACE_COUNT, 3);
    for (int k = 0; k < 3; k++) put16(face + R3D_FACE_INDEX + 2 * k, k);
    return s;
}

std::vector<std::string> lines(const std::string &log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

bool has(const std::string &journal, const std::string &name) {
    return (";" + journal).find(";" + name + ";") != std::string::npos;
}

class CardFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_TRUE(mock.loaded());
        setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
        FE_settings.byte(FE_USE3DCARD) = 1;
        ASSERT_EQ(DRV3D_OpenDriver(), 1);
        DRV3D_InitDisplay();
        R3D_ResetLayerFlags();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        list.count = 1;
        list.entries = &entry;
        list.handles = &handle;
        image = triangle();
        object = R3D_LoadObject(image.data(), int32_t(image.size()), &list, "triangle.3ob");
        ASSERT_NE(object, nullptr) << R3D_objectError;
        CAMERA_live = {0, 0, 0, 0, 0, 5461, 4187};
        R3D_frameDrawn = 0;
        R3D_hudHidden = 0;
        GAME_tickClock.store(0);
        R3D_layerJournal.clear();
        mock.clearlog();
    }
    void TearDown() override {
        pieces(0);
        R3D_fieldObject = R3D_dirtObject = R3D_moundObject = nullptr;
        R3D_FreeObject(object);
        R3D_ResetLayerFlags();
        PAUSE_journal.menuOpen = 0;
        EMANAGER_Reset();
        EMANAGER_textEntry = 0;
        GAME_state[GAME_REPLAYVIEWER] = 0;
        DRV3D_stereo = 0;
        clearkeystate();
        DRV3D_CloseDriver();
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        killtimer();
        displaytest::finish();
    }
    void pieces(int n) {
        for (int k = 0; k < 33; k++) R3D_stadiumPieces[k] = k < n ? object : nullptr;
    }

    vortiktest::Mock mock;
    R3D_TextureEntry entry{R3D_TEXOPAQUE, 0};
    uint32_t handle = 5;
    R3D_TextureList list{};
    std::string image;
    R3D_Object *object = nullptr;
};

TEST_F(CardFrame, StatesAroundTheLayersInTheirOrder) {
    R3D_fieldObject = R3D_dirtObject = R3D_moundObject = object;
    pieces(4);
    const int hud = HUD_drawCount, menus = PAUSE_journal.draws;
    R3D_RenderFrame();
    std::vector<std::string> got;
    for (const std::string &l : lines(mock.log()))
        if ((l.rfind("setstate", 0) == 0 && l.rfind("setstate 2 ", 0) != 0 &&
             l.rfind("setstate 10 ", 0) != 0) ||
            l == "clearwindow" || l == "pageflip" || l.rfind("window", 0) == 0)
            got.push_back(l);
    const std::vector<std::string> want = {
        "window 2", "setstate 3 #ff0000aa", "clearwindow",
        // the frame's states
        "setstate 4 1", "setstate 5 0", "setstate 6 1", "setstate 7 1", "setstate 9 0",
        "setstate 11 0", "setstate 21 0", "clearwindow",
        // the pass: depth on; field, dirt and mound with their biases
        "setstate 4 1", "setstate 24 1700", "setstate 24 1600", "setstate 24 0",
        // four stadium pieces: 50 x (n - k)
        "setstate 24 200", "setstate 24 0", "setstate 24 150", "setstate 24 0", "setstate 24 100",
        "setstate 24 0",
        // the chalk after the third piece: no depth written, then the bases
        "setstate 24 1500", "setstate 9 1", "setstate 24 1400", "setstate 9 0", "setstate 24 0",
        "setstate 24 50", "setstate 24 0",
        // shadows without depth, the players (their bias back to 0), then the overlays
        // without depth
        "setstate 4 0", "setstate 4 1", "setstate 24 0", "setstate 4 0", "pageflip"};
    EXPECT_EQ(got, want);
    // Each of the seven models drew its triangle (the chalk's quads, cut by the screen's
    // edges, may leave triangles of their own).
    size_t tris = 0;
    for (const std::string &l : lines(mock.log())) tris += l.rfind("drawtri", 0) == 0;
    EXPECT_GE(tris, 7u);
    EXPECT_EQ(R3D_layerJournal, "looks;models;sky;markings;shadows;players;markers;fxupdate;"
                                "fxdraw;arrows;");
    EXPECT_EQ(HUD_drawCount, hud + 1);
    EXPECT_EQ(PAUSE_journal.draws, menus + 1);
    EXPECT_EQ(R3D_frameDrawn, 1);
    EXPECT_EQ(R3D_stillFrames, 0);
    EXPECT_EQ(R3D_fullFlip, 1);

    // From the second frame on the camera director runs first, with the frame's ticks: a
    // running blend advances by them.
    CAMERA_SetView(&CAMERA_live);
    CAMERA_View target = CAMERA_live;
    target.x += 1000;
    CAMERA_BlendTo(&target);
    CAMERA_state.blendSpeed = 0x10000;
    CAMERA_state.mode = 13;
    GAME_ticksPending = 3;
    R3D_RenderFrame();
    EXPECT_EQ(CAMERA_GetBlendClock(), 3 * 256);
    CAMERA_ResetView();
}

TEST_F(CardFrame, MarkingsFollowTheThirdPiece) {
    for (int n = 0; n <= 4; n++) {
        pieces(n);
        R3D_layerJournal.clear();
        R3D_RenderFrame();
        EXPECT_EQ(has(R3D_layerJournal, "markings"), n >= 3) << n;
    }
    // Switched off, nothing of the stadium is drawn.
    pieces(4);
    R3D_layerFlags.stadium = 0;
    R3D_layerJournal.clear();
    R3D_RenderFrame();
    EXPECT_FALSE(has(R3D_layerJournal, "markings"));
}

TEST_F(CardFrame, ThePauseMenuHidesTheOverlaysButIsDrawn) {
    struct Case {
        int menuOpen, hudHidden, effect;
        bool hud, fireworks, arrows;
    };
    const Case cases[] = {
        {0, 0, 0, true, false, true},
        {0, 0, 1, true, true, true},
        {0, 1, 1, false, true, true},
        {1, 0, 1, false, false, false},
    };
    for (const Case &c : cases) {
        PAUSE_journal.menuOpen = c.menuOpen;
        R3D_hudHidden = c.hudHidden;
        R3D_SetCelebrationEffect(c.effect);
        const int hud = HUD_drawCount, menus = PAUSE_journal.draws;
        R3D_layerJournal.clear();
        R3D_RenderFrame();
        EXPECT_EQ(HUD_drawCount == hud + 1, c.hud) << c.menuOpen << c.hudHidden << c.effect;
        EXPECT_EQ(has(R3D_layerJournal, "fireworks"), c.fireworks);
        EXPECT_EQ(has(R3D_layerJournal, "arrows"), c.arrows);
        EXPECT_EQ(PAUSE_journal.draws, menus + 1);
    }
}

TEST_F(CardFrame, TheHudKeyFlipsEveryFrameItIsHeldUnlessBarred) {
    keystate[0x18].store(1);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 1);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    GAME_state[GAME_REPLAYVIEWER] = 1;
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    GAME_state[GAME_REPLAYVIEWER] = 0;
    // Over: the home side leads after the visitors' ninth.
    const auto keep = GAME_state;
    const int32_t score[2] = {GAME_score[0], GAME_score[4]};
    GAME_state[GAME_INNING] = GAME_state[GAME_REGULATION] = 9;
    GAME_state[GAME_TIEDLIMIT] = 255;
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[GAME_OUTS] = 3;
    GAME_score[0] = 3;
    GAME_score[4] = 1;
    ASSERT_EQ(GAME_IsGameOver(), 1);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    GAME_state = keep;
    GAME_score[0] = score[0];
    GAME_score[4] = score[1];
    EMANAGER_TurnOn();
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    EMANAGER_Reset();
    // A manager text field takes the keys.
    EMANAGER_textEntry = 1;
    EXPECT_EQ(R3D_KeyHeld(0x18), 0);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    EMANAGER_textEntry = 0;
    keystate[0x18].store(0);
    R3D_RenderFrame();
    EXPECT_EQ(R3D_hudHidden, 0);
    R3D_hudHidden = 1;
    R3D_ShowHud();
    EXPECT_EQ(R3D_hudHidden, 0);
}

TEST_F(CardFrame, StereoDrawsTwoEyesAndPutsTheCameraBack) {
    DRV3D_stereo = 1;
    DRV3D_eyeLineOffset = 263;
    CAMERA_live = {0, 0, 100, 50, 200, 5461, 4187};
    R3D_RenderFrame();
    std::vector<std::string> clips;
    for (const std::string &l : lines(mock.log()))
        if (l.rfind("clip", 0) == 0 || l.rfind("setstate 3 ", 0) == 0) clips.push_back(l);
    const std::vector<std::string> want = {"setstate 3 #ff000000", "clip 0 263 640 503",
                                           "clip 0 0 640 240", "clip 0 0 640 502"};
    EXPECT_EQ(clips, want);
    // Eye 0 stands four units to the right (+x at yaw 0), eye 1 back where it began.
    EXPECT_EQ(DRV3D_eye, 1);
    EXPECT_EQ(DRV3D_eyeShiftX, -10.0f);
    EXPECT_EQ(DRV3D_eyeOriginY, 0.0f);
    EXPECT_EQ(CAMERA_live.x, 100);
    EXPECT_EQ(CAMERA_live.z, 200);
}

TEST_F(CardFrame, TheLightTurnsAt98304Ticks) {
    R3D_lightNow.startAngle = 0.25f;
    R3D_lightNow.endAngle = 1.0f;
    R3D_lightNow.startSlope = 0.5f;
    R3D_lightNow.endSlope = 0.75f;
    struct Case {
        int32_t ticks;
        float angle, slope;
        int32_t blend;
    };
    const Case cases[] = {{0, 0.25f, 0.5f, 0},
                          {1536, 0.25f, 0.5f, 1024},
                          {98303, 0.25f, 0.5f, 64512},
                          {98304, 1.0f, 0.75f, 65536},
                          {500000, 1.0f, 0.75f, 65536}};
    for (const Case &c : cases) {
        GAME_tickClock.store(c.ticks);
        R3D_RenderFrame();
        EXPECT_EQ(R3D_lightNow.angle, c.angle) << c.ticks;
        EXPECT_EQ(R3D_lightNow.slope, c.slope) << c.ticks;
        EXPECT_EQ(R3D_clockBlend, c.blend) << c.ticks;
    }
}

TEST_F(CardFrame, DrawingLeavesTheGameAsItWas) {
    // On-field players stand on the mound while drawn, and keep their heights.
    GAME_actors[0].teamBits = GAME_TB_ONFIELD;
    GAME_actors[0].position[0] = -685;
    GAME_actors[0].position[1] = 37;
    GAME_actors[0].position[2] = 685;
    GAME_actors[1].position[1] = 12;
    R3D_RenderFrame();
    EXPECT_EQ(GAME_actors[0].position[1], 37);
    EXPECT_EQ(GAME_actors[1].position[1], 12);
}

TEST(FrameTables, DirectionSectorsKeepTheOldCodeOnBorders) {
    const int codes[32] = {7, 7, -1, 0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3,
                           3, 3, -1, 4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7};
    for (int s = 0; s < 32; s++)
        for (int old : {0, 5}) {
            const int yaw = s * 2048 + 1000;
            EXPECT_EQ(R3D_DirectionSector(yaw, old), codes[s] < 0 ? old : codes[s]) << s;
            EXPECT_EQ(R3D_DirectionSector(yaw - 65536, old), R3D_DirectionSector(yaw, old));
        }
}

TEST(FrameTables, BodyScaleAndJerseyMarks) {
    std::memset(&GAME_block, 0, sizeof GAME_block);
    // Actor 13 (team 1, slot 3) with the ratings of side 1, slot 4: 6'2" (74), 210 lb
    // stored as weight - 100.
    GAME_actors[13].ratings = 25 + 4;
    const int height = 74, weight = 110;
    GAME_block.gamePlayers[1][4].w[0] = uint32_t(height) << 16 | uint32_t(weight) << 25;
    int32_t h = 0, w = 0;
    PLAYERDB_BodyScale(&h, &w, height, weight);
    ASSERT_NE(h, w);
    R3D_SetPlayerBodyScale(1, 3);
    EXPECT_EQ(GAME_actors[13].anim.widthScale, w);
    EXPECT_EQ(GAME_actors[13].anim.bodyScale, h);
    EXPECT_EQ(GAME_actors[13].anim.strideScale, h);
    // An actor without ratings keeps its scales.
    GAME_actors[2].ratings = GAME_NONE;
    GAME_actors[2].anim.bodyScale = 0x12345;
    R3D_SetPlayerBodyScale(0, 2);
    EXPECT_EQ(GAME_actors[2].anim.bodyScale, 0x12345);

    GAME_actors[5].flagWord = 1;
    R3D_MarkJerseysDirty();
    for (int i = 0; i < GAME_ACTORS; i++) EXPECT_TRUE(GAME_actors[i].flagWord & (1u << 24)) << i;
    EXPECT_EQ(GAME_actors[5].flagWord, 1u | 1u << 24);
}

// The software renderer keeps the static layers while the camera stands still.
class SoftwareFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        FE_settings.byte(FE_USE3DCARD) = 0;
        ASSERT_EQ(DRV3D_OpenDriver(), 0);
        DRV3D_InitDisplay();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        R3D_ResetLayerFlags();
        CAMERA_ResetView();
        CAMERA_live = {0, 0, 0, 0, 0, 5461, 4187};
        R3D_LoadGameScene();
        ASSERT_NE(R3D_sceneWindow, nullptr);
        ASSERT_NE(R3D_backgroundWindow, nullptr);
    }
    void TearDown() override {
        R3D_FreeGameScene();
        FE_settings.byte(FE_USE3DCARD) = 1;
        killtimer();
        displaytest::finish();
    }
};

TEST_F(SoftwareFrame, StillFramesSkipTheStaticLayersFromTheThird) {
    struct Step {
        bool moveCamera, forceRedraw;
        int still;
        bool sky;
        const char *field; // nullptr: not drawn
    };
    const Step steps[] = {
        {false, false, 1, true, "field0"}, // the first frame with an unchanged camera
        {false, false, 2, false, nullptr}, {false, false, 3, false, nullptr},
        {false, true, 1, true, "field0"}, // another part asked for a full redraw
        {true, false, 0, true, "field"},  // a moved camera: the setting's detail
        {false, false, 1, true, "field0"},
    };
    for (const Step &s : steps) {
        if (s.moveCamera) CAMERA_live.x += 16;
        if (s.forceRedraw) R3D_stillFrames = 0;
        R3D_layerJournal.clear();
        R3D_RenderFrame();
        EXPECT_EQ(R3D_stillFrames, s.still) << R3D_layerJournal;
        EXPECT_EQ(has(R3D_layerJournal, "sky"), s.sky) << R3D_layerJournal;
        EXPECT_EQ(has(R3D_layerJournal, "field0"), s.field && std::string(s.field) == "field0");
        EXPECT_EQ(has(R3D_layerJournal, "field"), s.field && std::string(s.field) == "field");
        // The moving layers are drawn every frame.
        EXPECT_TRUE(has(R3D_layerJournal, "players"));
    }
}

TEST_F(SoftwareFrame, AStillCamerasThirdFrameShowsTheFullPicture) {
    // A ground of two texels in bands, under a square wall, seen from behind home plate.
    std::vector<uint8_t> field(16 + 1024 * 1024), tile(16 + 128 * 128);
    for (auto *s : {&field, &tile}) {
        const int side = s == &field ? 1024 : 128;
        SHAPEHEADER h{};
        h.type = SHAPE_8BIT;
        h.width = h.height = uint16_t(side);
        std::memcpy(s->data(), &h, sizeof h);
        for (size_t i = 16; i < s->size(); i++)
            (*s)[i] = uint8_t(((i - 16) / size_t(side) / 8) & 1 ? 40 : 41);
    }
    ASSERT_EQ(FIELDDRAW_SetTextures(reinterpret_cast<const SHAPEHEADER *>(field.data()),
                                    reinterpret_cast<const SHAPEHEADER *>(tile.data())),
              1);
    FIELDDRAW_SetBackdropColour(7);
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    const int16_t corner[5][2] = {
        {4000, 4000}, {-4000, 4000}, {-4000, -4000}, {4000, -4000}, {4000, 4000}};
    for (int i = 0; i < 4; i++) {
        FIELDDRAW_wallOutline.point[2 * i] = {corner[i][0], corner[i][1], 200, 0};
        FIELDDRAW_wallOutline.point[2 * i + 1] = {corner[i + 1][0], corner[i + 1][1], 200, 0};
    }
    FIELDDRAW_wallOutline.count = 4;
    FE_settings.setword(FE_FIELDQUALITY, 0);
    CAMERA_live = {8192, -2300, 900, 400, -900, 5461, 4187};

    for (int frame = 1; frame <= 3; frame++) {
        R3D_layerJournal.clear();
        R3D_RenderFrame();
    }
    EXPECT_EQ(R3D_stillFrames, 2);
    EXPECT_FALSE(has(R3D_layerJournal, "field0") || has(R3D_layerJournal, "field"));
    EXPECT_EQ(R3D_partialRedraw, 1); // what is drawn over the still layers records its zones
    const displaytest::Frame still = displaytest::lastframe();
    // Both bands of the ground and the backdrop show.
    std::set<uint32_t> colours(still.pixels.begin(), still.pixels.end());
    EXPECT_GE(colours.size(), 3u);

    R3D_stillFrames = 0; // a full redraw
    R3D_layerJournal.clear();
    R3D_RenderFrame();
    EXPECT_TRUE(has(R3D_layerJournal, "field0"));
    // The frame that keeps the background records its zones too, to be cleaned at its flip.
    EXPECT_EQ(R3D_stillFrames, 1);
    EXPECT_EQ(R3D_partialRedraw, 1);
    const displaytest::Frame full = displaytest::lastframe();
    ASSERT_EQ(still.width, full.width);
    EXPECT_TRUE(still.pixels == full.pixels);

    FIELDDRAW_SetTextures(nullptr, nullptr);
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    FE_settings.setword(FE_FIELDQUALITY, 1);
}

} // namespace
