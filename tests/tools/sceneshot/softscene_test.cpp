// A park and its players drawn through the software renderer from the install tree's
// software art: the whole frame at 800 x 600 against a golden, the shadow settings
// darkening only what lies under the players, the software picture table (a shape of its
// own for every entry, the heads and jersey backs of each lineup slot composed apart, the
// game palette's ranges taken from the banks), and parks and teams whose art cannot be read.
#include "fe.h"
#include "ddx.h"
#include "vidwin.h"
#include "drawwindow.h"
#include "display.h"
#include "r3dframe.h"
#include "camera.h"
#include "fieldset.h"
#include "gameblock.h"
#include "golden.h"
#include "hud.h"
#include "hudstyle.h"
#include "install.h"
#include "r3dmarker.h"
#include "r3dplayers.h"
#include "anim.h"
#include "looks.h"
#include "playerdb.h"
#include "mem.h"
#include "palette.h"
#include "r3dobject.h"
#include "r3dpalette.h"
#include "r3dstadart.h"
#include "scene.h"
#include "spoilparks.h"
#include "shape.h"
#include "shapedepth.h"
#include "timer.h"
#include "drv3d.h"
#include "gamestate.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "r3dmodes.h"
#include "r3dgame.h"
#include "replay.h"
#include "stadium.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

class SoftScene : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *install = std::getenv("QV_INSTALL");
        if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
            GTEST_SKIP() << "no install tree (run qvdata)";
        here = std::filesystem::current_path();
        std::filesystem::current_path(install);
        ASSERT_TRUE(INSTALL_ReadPaths("install.dat"));
        timermanual(1);
        inittimer(100);
        savedSettings = FE_settings;
        std::string error;
        ASSERT_TRUE(SCENE_OpenSoftware(800, 600, error)) << error;
        opened = true;
        ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
    }
    void TearDown() override {
        if (!opened) return;
        SCENE_FreeParkSoftware();
        SCENE_Close();
        killtimer();
        FE_settings = savedSettings;
        std::filesystem::current_path(here);
    }
    bool draw(std::vector<uint32_t> &pixels, const SCENE_Options &options = {}) {
        std::string error;
        int w = 0, h = 0;
        const bool ok = SCENE_DrawSoftware(options, pixels, w, h, error);
        EXPECT_TRUE(ok) << error;
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
        return ok;
    }
    static int brightness(uint32_t c) {
        return int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255);
    }
    // A frame as a game draws it from the default camera, moving or held; the shown page
    // read back after the flip and the zones' copies.
    void shownframe(bool moving, std::vector<uint32_t> &shown) {
        const CAMERA_View camera = SCENE_Options{}.camera;
        R3D_frameDrawn = 0;
        CAMERA_live = camera;
        if (moving) R3D_cameraCopy[0] = ~camera.yaw;
        R3D_RenderFrame();
        uint32_t palette[256];
        getpalette(0, 256, palette);
        alignas(WINDOW) unsigned char state[WINDOWSTATE_BYTES];
        savewindowstate(state);
        ASSERT_EQ(setwindow(getdisplaypage()), 1);
        const int w = screenwidth, h = screenheight;
        shown.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                shown[size_t(y * w + x)] = palette[readpixel(x, y) & 255] & 0xffffff;
        restorewindowstate(state);
    }
    // The pixels where two shown frames differ, and the first of them in `first`.
    static int differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                         std::string &first) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i++)
            if (a[i] != b[i] && n++ == 0)
                first = "(" + std::to_string(int(i) % screenwidth) + ", " +
                        std::to_string(int(i) / screenwidth) + ")";
        return n;
    }

    std::filesystem::path here;
    bool opened = false;
    FE_Settings savedSettings{};
};

TEST_F(SoftScene, PosedPlayersAtTheirPlacesInAWholeFrame) {
    // The motion bank loaded (its bases are drawn) and nobody on the field.
    std::string error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    SCENE_ClearActors();
    std::vector<uint32_t> empty, posed;
    ASSERT_TRUE(draw(empty));
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    ASSERT_TRUE(draw(posed));
    for (int actor : {0, 1, 2, 10, 20})
        EXPECT_GE(GAME_renderRefs[actor].list[0], 0) << "entry " << actor;
    // The players change the frame around the batter and the plate umpire, and nowhere in
    // the sky's top rows.
    int changed = 0;
    for (size_t i = 0; i < posed.size(); i++) changed += posed[i] != empty[i];
    EXPECT_GT(changed, 5000);
    for (size_t i = 0; i < 800 * 40; i++) ASSERT_EQ(posed[i], empty[i]) << i;
    EXPECT_TRUE(qvtest::matchesgolden("soft_posed_players", posed.data(), 800, 600, 800 * 4));
    SCENE_ClearActors();
    ASSERT_TRUE(draw(posed));
    EXPECT_EQ(posed, empty);
}

TEST_F(SoftScene, TwentyFourActorsInTheirStances) {
    std::string error;
    ASSERT_TRUE(SCENE_PoseAllActors(error)) << error;
    std::vector<uint32_t> frame;
    // High behind home plate, the whole infield and both lines in view.
    SCENE_Options high;
    high.camera = CAMERA_View{8192, -3000, 1500, 1300, -1500, 5461, 4187};
    ASSERT_TRUE(draw(frame, high));
    int drawn = 0;
    for (int e = 0; e < GAME_ACTORS + GAME_UMPIRES; e++) drawn += GAME_renderRefs[e].list[0] >= 0;
    EXPECT_EQ(drawn, GAME_ACTORS + GAME_UMPIRES);
    EXPECT_TRUE(qvtest::matchesgolden("soft_all_actors", frame.data(), 800, 600, 800 * 4));
}

// The heads-up display drawn in software at 800 x 600 with the software art's pictures in the
// game palette, from the HUD's fixture game state: each panel and overlay against a golden,
// and the score bug's box, its border and its white text checked on their own.
// Each HUD panel drawn in software at the display's size against its golden (hudWIDTH_NAME).
void hudgoldens(int width, int height) {
    std::string error;
    std::vector<uint32_t> p;
    int w = 0, h = 0;
    for (int n = 0; n < SCENE_HUDPANELS; n++) {
        ASSERT_TRUE(SCENE_DrawHudSoftware(n, p, w, h, error)) << error;
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        EXPECT_TRUE(qvtest::matchesgolden("hud" + std::to_string(width) + "_" + SCENE_hudPanels[n],
                                          p.data(), w, h, w * 4))
            << SCENE_hudPanels[n];
    }
}

TEST_F(SoftScene, HudPanelsWithTheirPicturesAt800x600) {
    HUD_SetupForResolution(800, 600);
    ASSERT_EQ(HUD_PictureWidth(168), 20); // scaled copies of the software art
    hudgoldens(800, 600);
    std::string error;
    std::vector<uint32_t> p;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_DrawHudSoftware(0, p, w, h, error)) << error;
    uint32_t palette[256];
    getpalette(0, 256, palette);
    auto rgb = [&](uint32_t argb) { return palette[argbtocolour(argb) & 255] & 0xffffff; };
    auto at = [&](int x, int y) { return p[size_t(y * w + x)]; };
    const int L = HUD_LineBox(), W = HUD_TextWidth(" Bottom 20th ");
    EXPECT_EQ(at(10, 40), rgb(0xFF000000u));
    EXPECT_EQ(at(11, 40), rgb(0xFF000000u));
    EXPECT_EQ(at(12, 10 + L + 2), rgb(0xFF2124D6u));
    EXPECT_EQ(at(10 + W - 1, 40), rgb(0xFF000000u));
    EXPECT_EQ(at(40, 10 + 3 * L - 1), rgb(0xFF000000u));
    EXPECT_EQ(at(9, 40), at(400, 300));
    EXPECT_EQ(at(10 + W, 40), at(400, 300));
    int white = 0;
    for (int y = 12; y < 10 + L; y++)
        for (int x = 12; x < 10 + W - 2; x++) white += at(x, y) == rgb(0xFFFFFFFFu);
    EXPECT_GT(white, 20) << "the inning in white";
    HUD_FreeResources();
    GAME_block = {};
}

// At 640 x 480 the HUD borrows the software art's pictures as they stand.
TEST_F(SoftScene, HudPanelsWithTheirPicturesAt640x480) {
    SCENE_FreeParkSoftware();
    SCENE_Close();
    std::string error;
    ASSERT_TRUE(SCENE_OpenSoftware(640, 480, error)) << error;
    ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
    HUD_SetupForResolution(640, 480);
    ASSERT_EQ(HUD_Picture(168).mark, HUD_PICBORROWED);
    ASSERT_EQ(HUD_PictureWidth(168), 16);
    hudgoldens(640, 480);
    HUD_FreeResources();
    GAME_block = {};
}

TEST_F(SoftScene, AStillCameraShowsWhatMovedWithoutAGhost) {
    std::string error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    // The ground at its full detail in every frame (a still camera's second frame draws it so).
    FE_settings.setword(FE_FIELDQUALITY, 0);
    std::vector<uint32_t> first, second, third, full;
    shownframe(true, first);
    shownframe(false, second);
    EXPECT_EQ(R3D_stillFrames, 1);
    // The pitcher steps toward first base between the second and third frames.
    GAME_actors[1].position[2] += 300;
    shownframe(false, third);
    EXPECT_EQ(R3D_stillFrames, 2);
    shownframe(true, full);
    EXPECT_EQ(R3D_stillFrames, 0);
    EXPECT_NE(third, second);
    int differ = 0;
    for (size_t i = 0; i < full.size(); i++) differ += third[i] != full[i];
    EXPECT_EQ(differ, 0) << "the third frame differs from a full redraw";
}

// A panel framed outside its box (the batter's and pitcher's boxes, two pixels of black
// round them) shown while the camera is held and then taken away leaves nothing of itself:
// the frame after it is the one a full redraw without the panel draws.
TEST_F(SoftScene, AStillCameraLeavesNothingOfAPanelThatWent) {
    HUD_SetupForResolution(800, 600);
    SCENE_HudFixture();
    FE_settings.setword(FE_FIELDQUALITY, 0);
    R3D_hudHidden = 0;
    HUD_Show(HUD_PLAYERBOXES, 0);
    std::vector<uint32_t> first, second, third, full;
    shownframe(true, first);
    shownframe(false, second);
    EXPECT_EQ(R3D_stillFrames, 1);
    HUD_overlayCount = 0;
    shownframe(false, third);
    EXPECT_EQ(R3D_stillFrames, 2);
    shownframe(true, full);
    EXPECT_NE(second, third) << "the boxes were not drawn";
    int differ = 0, left = -1, top = -1;
    for (size_t i = 0; i < full.size(); i++)
        if (third[i] != full[i] && differ++ == 0) left = int(i % 800), top = int(i / 800);
    EXPECT_EQ(differ, 0) << "the frame after the boxes differs from a full redraw, first at ("
                         << left << ", " << top << ")";
    R3D_hudHidden = 1;
    HUD_FreeResources();
    GAME_block = {};
}

// The pause menu over a held camera, where only the marked zones reach the screen and are
// cleaned after the frame: the controllers page opened from the pause page shows whole,
// its AWAY/HOME header across the top included, at each display size; the page opened
// after it (the resolution list) shows nothing of it; and the pointer over an instant
// replay shows where it moved to. Each is the frame a full redraw (as the 3D card draws
// every frame) shows.
TEST_F(SoftScene, PausePagesOverAHeldCameraShowWholeAndLeaveNothingBehind) {
    const R3D_ModeTable modes = R3D_modeTable;
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{640, 480}, Size{800, 600}, Size{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SCENE_FreeParkSoftware();
        SCENE_Close();
        std::string error;
        ASSERT_TRUE(SCENE_OpenSoftware(size.w, size.h, error)) << error;
        ASSERT_TRUE(SCENE_LoadParkSoftware(0, error)) << error;
        HUD_SetupForResolution(size.w, size.h);
        SCENE_HudFixture();
        FE_settings.setword(FE_FIELDQUALITY, 0);
        GAME_state[GAME_RUNPHASE] = 4; // between plays
        GAME_state[GAME_PITCHKIND] = 13;
        R3D_modeTable = {};
        R3D_modeTable.count = 1;
        R3D_modeTable.entries[0] = {size.w, size.h, 8, {}};
        std::snprintf(R3D_modeTable.entries[0].label, sizeof R3D_modeTable.entries[0].label,
                      "%4ix%4i", size.w, size.h);
        PAUSE_InitMenu();
        PAUSE_OpenMenu(0);
        PAUSE_menu.firstFrame = 0;
        PAUSE_menu.pointerX = size.w * 3 / 4;
        PAUSE_menu.pointerY = size.h / 2;
        std::vector<uint32_t> shown, whole;
        std::string first;
        // The pause page, the camera held from its second frame on.
        for (const bool moving : {true, false, false}) shownframe(moving, shown);
        PAUSE_PushPage(&PAUSE_controllersPage);
        PAUSE_ControllersFrame(1);
        shownframe(false, shown);
        shownframe(false, shown);
        ASSERT_EQ(R3D_stillFrames, 4);
        shownframe(true, whole);
        EXPECT_EQ(differing(shown, whole, first), 0)
            << "the controllers page shown differs from a full redraw, "
            << "first at " << first;
        // The header is one band across the screen's width.
        const int r = HUD_LineBox(), band = int((int64_t(60) * HUD_scaleY) / 65536) - r - 2;
        int blue = 0;
        const uint32_t bandrgb = whole[size_t((band + 1) * size.w)];
        for (int x = 0; x < size.w; x++) blue += whole[size_t((band + 1) * size.w + x)] == bandrgb;
        EXPECT_GT(blue, size.w * 3 / 4);
        EXPECT_GT(bandrgb & 0xff, 0x40u) << "the header's band is blue";

        // Left for the resolution list, the camera held all the while.
        shownframe(false, shown);
        shownframe(false, shown);
        PAUSE_PopPage();
        R3D_OpenResolutionPage();
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_resolutionPage);
        PAUSE_menu.firstFrame = 0;
        shownframe(false, shown);
        shownframe(false, shown);
        ASSERT_EQ(R3D_stillFrames, 4);
        shownframe(true, whole);
        EXPECT_EQ(differing(shown, whole, first), 0)
            << "the resolution list shown differs from a full redraw, "
            << "first at " << first;

        // An instant replay watched with the menu closed: the pointer, moved while the camera
        // is held, shows where it went and nothing where it was.
        PAUSE_ClearPages();
        REPLAY_Buffer buffer{};
        buffer.frameCount = 40;
        buffer.frameIndex = 10;
        REPLAY_current = &buffer;
        GAME_state[GAME_REPLAYPLAYING] = 1;
        PAUSE_menu.instantReplay = 1;
        for (const bool moving : {true, false, false}) shownframe(moving, shown);
        PAUSE_menu.pointerX = size.w / 4;
        PAUSE_menu.pointerY = size.h / 3;
        shownframe(false, shown);
        shownframe(false, shown);
        shownframe(true, whole);
        EXPECT_EQ(differing(shown, whole, first), 0)
            << "the replay's pointer shown differs from a full redraw, "
            << "first at " << first;
        REPLAY_current = nullptr;
        GAME_state[GAME_REPLAYPLAYING] = 0;
        PAUSE_menu = PAUSE_MenuState{};
        HUD_FreeResources();
        GAME_block = {};
    }
    R3D_modeTable = modes;
}

TEST_F(SoftScene, ThreeParksWholeAt8Bits) {
    // Parks 0, 8 and 31 from behind home plate, each at a quarter of its size each way,
    // side by side: sky, ground, scenery, chalk (the infield arc where the park has one)
    // and bases, each park's palette from its own art.
    constexpr int tw = 200, th = 150;
    std::vector<uint32_t> sheet(size_t(3 * tw) * th, 0);
    int column = 0;
    for (int park : {0, 8, 31}) {
        std::string error;
        ASSERT_TRUE(SCENE_LoadParkSoftware(park, error)) << park << ": " << error;
        ASSERT_TRUE(SCENE_PoseActors(error)) << error; // the motion bank, for the bases
        SCENE_ClearActors();
        std::vector<uint32_t> frame;
        ASSERT_TRUE(draw(frame));
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                uint32_t r = 0, g = 0, b = 0;
                for (int k = 0; k < 16; k++) {
                    const uint32_t c = frame[size_t((4 * y + k / 4) * 800 + 4 * x + k % 4)];
                    r += (c >> 16) & 255;
                    g += (c >> 8) & 255;
                    b += c & 255;
                }
                sheet[size_t(y * 3 * tw + column * tw + x)] =
                    (r / 16) << 16 | (g / 16) << 8 | (b / 16);
            }
        column++;
    }
    EXPECT_TRUE(qvtest::matchesgolden("soft_parks", sheet.data(), 3 * tw, th, 3 * tw * 4));
}

TEST_F(SoftScene, ShadowsOnlyDarkenTheGroundUnderThePlayers) {
    std::string error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    std::vector<uint32_t> off, high, low;
    FE_settings.setword(FE_SHADOWQUALITY, 3);
    ASSERT_TRUE(draw(off));
    FE_settings.setword(FE_SHADOWQUALITY, 0);
    ASSERT_TRUE(draw(high));
    FE_settings.setword(FE_SHADOWQUALITY, 2);
    ASSERT_TRUE(draw(low));
    for (const auto *shadowed : {&high, &low}) {
        int darker = 0;
        for (size_t i = 0; i < off.size(); i++) {
            if ((*shadowed)[i] == off[i]) continue;
            // Every changed pixel is a darker one, below the horizon.
            ASSERT_LT(brightness((*shadowed)[i]), brightness(off[i])) << i;
            ASSERT_GE(i / 800, 200u) << i;
            darker++;
        }
        EXPECT_GT(darker, 200) << (shadowed == &high ? "high" : "low");
    }
    EXPECT_NE(high, low);
}

TEST_F(SoftScene, AMarkedPlayerGetsAPyramidOrAnEdgeArrow) {
    std::string error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    std::vector<uint32_t> plain, marked, away;
    ASSERT_TRUE(draw(plain));
    const auto savedSlot = CONTROLLER_slots[0];
    // Controller 0 (the low four bits) in red, colour 1 (the high four).
    CONTROLLER_slots[0].indexLayout = 1 << 4;
    GAME_actors[1].controller = 0; // the pitcher
    ASSERT_TRUE(draw(marked));
    EXPECT_EQ(R3D_offscreenFlags[1], 0);
    uint32_t palette[256];
    getpalette(0, 256, palette);
    const uint32_t fill = palette[R3D_markerPixels[1][0]] & 0xffffff;
    // The pyramid stands over the pitcher, on top of his cap, in the fill colour.
    int changed = 0, filled = 0, top = 600, bottom = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        if (marked[i] == plain[i]) continue;
        changed++;
        filled += marked[i] == fill;
        top = std::min(top, int(i / 800));
        bottom = std::max(bottom, int(i / 800));
    }
    const uint32_t line = palette[R3D_markerPixels[1][1]] & 0xffffff;
    int outlined = 0;
    for (size_t i = 0; i < plain.size(); i++)
        outlined += marked[i] != plain[i] && marked[i] == line;
    EXPECT_GE(filled, 4);
    EXPECT_GE(outlined, 10);
    EXPECT_LT(bottom, 242) << top;
    EXPECT_GT(top, 200) << bottom;
    // Behind the camera: no pyramid, the flag, and the edge arrow near the screen's border.
    const int32_t z = GAME_actors[1].position[2];
    GAME_actors[1].position[2] = -3000;
    GAME_actors[1].position[0] = 3000;
    ASSERT_TRUE(draw(away));
    EXPECT_EQ(R3D_offscreenFlags[1], 1);
    int inner = 0, edge = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        if (away[i] == plain[i]) continue;
        const int x = int(i % 800), y = int(i / 800);
        const bool border = x < 40 || x >= 760 || y < 40 || y >= 560;
        (border ? edge : inner)++;
    }
    EXPECT_GT(edge, 20);
    GAME_actors[1].position[2] = z;
    GAME_actors[1].controller = GAME_NONE;
    CONTROLLER_slots[0] = savedSlot;
}

TEST_F(SoftScene, EveryPictureIsAShapeOfItsOwn) {
    ASSERT_NE(R3D_pictureTable, nullptr);
    std::set<const void *> bitmaps;
    for (int e = 0; e < R3D_PICTURES; e++) {
        const R3D_Picture &p = R3D_pictureTable[e];
        ASSERT_NE(p.bitmap, nullptr) << e;
        EXPECT_TRUE(bitmaps.insert(p.bitmap).second) << "picture " << e << " shares a shape";
        EXPECT_EQ(p.flags & R3D_PICTUREORIGIN, 0) << e;
        EXPECT_EQ(p.uv[4], 1.0f) << e;
        const auto *shape = static_cast<const SHAPEHEADER *>(p.bitmap);
        EXPECT_EQ(shapetypedepth(shape->type), 8) << e;
    }
    // The jersey front's patch is pasted onto a copy of the front, which takes its place.
    for (int team = 0; team < 2; team++) {
        const auto *front =
            static_cast<const SHAPEHEADER *>(R3D_pictureTable[team ? 51 : 10].bitmap);
        const auto *patched =
            static_cast<const SHAPEHEADER *>(R3D_pictureTable[team ? 64 : 23].bitmap);
        const SHAPEHEADER *patch = getshapenamein(R3D_pictureBanks[2 + team],
                                                  memblocksize(R3D_pictureBanks[2 + team]), "jerf");
        ASSERT_NE(patch, nullptr);
        ASSERT_EQ(patched->width, front->width);
        ASSERT_EQ(patched->height, front->height);
        int inPatch = 0, outside = 0;
        for (int y = 0; y < front->height; y++)
            for (int x = 0; x < front->width; x++) {
                const uint8_t got = shapepixels(patched)[y * front->width + x];
                const bool in =
                    x >= 28 && y >= 15 && x - 28 < patch->width && y - 15 < patch->height;
                const uint8_t want = in ? shapepixels(patch)[(y - 15) * patch->width + x - 28]
                                        : shapepixels(front)[y * front->width + x];
                (in ? inPatch : outside) += got == want;
                ASSERT_EQ(got, want) << "team " << team << " at " << x << ", " << y;
            }
        EXPECT_GT(inPatch, 0);
        EXPECT_GT(outside, 0);
    }
    // The sky's tiles at 124 x 63.
    const auto *sky = static_cast<const SHAPEHEADER *>(R3D_pictureTable[2].bitmap);
    EXPECT_EQ(sky->width, 124);
    EXPECT_EQ(sky->height, 63);
}

TEST_F(SoftScene, JerseyBacksAndHeadsOfEachSlotInTheirOwnPictures) {
    const std::vector<char> names(&GAME_block.names[0][0][0],
                                  &GAME_block.names[0][0][0] + sizeof GAME_block.names);
    const auto players = GAME_block.gamePlayers;
    GAME_Actor actors[GAME_ACTORS];
    std::memcpy(actors, GAME_actors, sizeof actors);
    // Short names, a long one fitted, and two left-handers whose backs are mirrored.
    const struct {
        const char *name;
        int number, skin, hair;
        bool mirrored;
    } looks[4] = {{"Bo Lee", 7, 0, 1, false},
                  {"Maximilian Wolfenbarger Jr", 12, 1, 4, false},
                  {"Ty Oak", 12, 2, 0, true},
                  {"Cornelius Vanderschoonhoven", 7, 0, 5, true}};
    for (int slot = 0; slot < 4; slot++) {
        GAME_Actor &a = GAME_actors[slot];
        a.teamBits = GAME_TB_ONFIELD | uint32_t(slot);
        a.lineupSlot = uint8_t(slot);
        a.ratings = slot;
        a.anim.flags = looks[slot].mirrored ? ANIM_MIRRORED : 0;
        std::memset(GAME_block.names[0][slot], 0, GAME_NAMEBYTES);
        std::strncpy(GAME_block.names[0][slot], looks[slot].name, GAME_NAMEBYTES);
        PLAYERDB_PlayerRatings &r = GAME_block.gamePlayers[0][size_t(slot)];
        PLAYERDB_SetAttribute(&r, LOOKS_ATTRNUMBER, looks[slot].number);
        PLAYERDB_SetAttribute(&r, LOOKS_ATTRSKIN, looks[slot].skin);
        PLAYERDB_SetAttribute(&r, LOOKS_ATTRHAIR, looks[slot].hair);
    }
    LOOKS_UpdatePlayerTextures();
    // Each slot's back (material 17 + slot) over its head (27 + slot) at twice their size,
    // through the game palette.
    uint32_t palette[256];
    getpalette(0, 256, palette);
    const auto *first =
        static_cast<const SHAPEHEADER *>(R3D_pictureTable[LOOKS_materials[17].picture].bitmap);
    const int w = first->width, h = first->height;
    std::vector<uint32_t> sheet(size_t(8 * w) * size_t(4 * h), 0);
    std::set<std::vector<uint8_t>> backs;
    for (int slot = 0; slot < 4; slot++)
        for (int row = 0; row < 2; row++) {
            const int material = (row ? 27 : 17) + slot;
            const auto *shape = static_cast<const SHAPEHEADER *>(
                R3D_pictureTable[LOOKS_materials[material].picture].bitmap);
            ASSERT_EQ(shape->width, w);
            ASSERT_EQ(shape->height, h);
            const int32_t pitch = shaperowbytes(shape);
            std::vector<uint8_t> bytes;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint8_t c = shapepixels(shape)[size_t(y) * size_t(pitch) + size_t(x)];
                    bytes.push_back(c);
                    for (int k = 0; k < 4; k++)
                        sheet[size_t((row * 2 * h + 2 * y + k / 2) * 8 * w + slot * 2 * w + 2 * x +
                                     k % 2)] = palette[c] & 0xffffff;
                }
            if (row == 0) backs.insert(bytes);
        }
    EXPECT_EQ(backs.size(), 4u) << "every slot's back is its own";
    EXPECT_TRUE(qvtest::matchesgolden("soft_jersey_backs", sheet.data(), 8 * w, 4 * h, 32 * w));
    std::memcpy(GAME_actors, actors, sizeof actors);
    std::memcpy(GAME_block.names, names.data(), names.size());
    GAME_block.gamePlayers = players;
}

TEST_F(SoftScene, ThePaletteRangesComeFromTheBanks) {
    uint32_t palette[256];
    getpalette(0, 256, palette);
    const struct {
        int bank, range;
    } banks[] = {
        {0, R3D_RANGE_SKY}, {2, R3D_RANGE_HOME}, {3, R3D_RANGE_AWAY}, {4, R3D_RANGE_INGAME}};
    for (const auto &b : banks) {
        ASSERT_NE(R3D_pictureBanks[b.bank], nullptr) << b.bank;
        const SHAPEHEADER *first =
            getshapeindexin(R3D_pictureBanks[b.bank], memblocksize(R3D_pictureBanks[b.bank]), 0);
        ASSERT_NE(first, nullptr);
        uint32_t table[256];
        const uint32_t *clut = getclutptr(first, table);
        ASSERT_NE(clut, nullptr);
        const R3D_PaletteRange &r = R3D_paletteRanges[b.range];
        for (int e = r.first; e < r.first + r.count; e++)
            EXPECT_EQ(palette[e] & 0xffffff, clut[e] & 0xffffff) << r.what << " entry " << e;
    }
}

} // namespace

namespace {

// A software game's park whose art cannot be used gives way to park 0's, as on the card; with
// park 0's damaged too, the game's set-up answers that it cannot start, naming the game's
// park (it played a game drawn without a park before).
TEST_F(SoftScene, AParkThatCannotBeDrawnGivesWayToParkZeroAndWithoutOneTheGameDoesNotStart) {
    SCENE_FreeParkSoftware();
    const struct {
        const char *what;
        std::vector<int> spoiled;
        bool cut;
        int answer, drawn; // R3D_InitGame's answer, the park whose art is loaded
    } cases[] = {
        {"the game's park flipped", {5}, false, 1, 0},
        {"the game's park cut (its walls with it)", {5}, true, 0, 0},
        {"the game's park and park 0 flipped", {0, 5}, false, 0, -1},
        {"the game's park and park 0 cut", {0, 5}, true, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempDir temp;
        scenetest::spoilparks(INSTALL_paths.path[INSTALL_SOFTWARESTAD], temp.path(), 'z', c.spoiled,
                              c.cut);
        char saved[INSTALL_PATHSIZE];
        std::memcpy(saved, INSTALL_paths.path[INSTALL_SOFTWARESTAD], sizeof saved);
        std::snprintf(INSTALL_paths.path[INSTALL_SOFTWARESTAD], INSTALL_PATHSIZE, "%s",
                      temp.path().string().c_str());
        GAME_block.stadium = 5;
        GAME_state[GAME_HEADLESS] = 0;
        GAME_state[GAME_DERBY] = 0;
        EXPECT_EQ(R3D_InitGame(), c.answer) << R3D_stadiumError;
        EXPECT_EQ(R3D_artStadium, c.drawn);
        if (c.answer == 0) {
            EXPECT_NE(std::string(R3D_stadiumError).find("zbris.viv"), std::string::npos)
                << R3D_stadiumError;
        }
        R3D_ShutdownGame();
        std::memcpy(INSTALL_paths.path[INSTALL_SOFTWARESTAD], saved, sizeof saved);
    }
}

// A park whose field set cannot be read stands on the ground of the first of the twelve sets
// that can (the park's set named); with none, the ground is backdrop.
TEST_F(SoftScene, AFieldSetThatCannotBeReadGivesWayToAnother) {
    char own[16];
    std::snprintf(own, sizeof own, "field0%x.qfs",
                  unsigned(R3D_StadiumInfo[size_t(R3D_StadiumNumber(0))].fieldSet));
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "every set cut" : "the park's set cut");
        qvtest::TempDir temp;
        char saved[INSTALL_PATHSIZE];
        std::memcpy(saved, INSTALL_paths.path[INSTALL_SOFTWARESTAD], sizeof saved);
        scenetest::spoilfolder(
            saved, temp.path(),
            [&](const std::string &name) {
                return all ? name.rfind("field", 0) == 0 : name == own;
            },
            true);
        std::snprintf(INSTALL_paths.path[INSTALL_SOFTWARESTAD], INSTALL_PATHSIZE, "%s",
                      temp.path().string().c_str());
        std::string error;
        const bool loaded = SCENE_LoadParkSoftware(0, error);
        std::memcpy(INSTALL_paths.path[INSTALL_SOFTWARESTAD], saved, sizeof saved);
        ASSERT_TRUE(loaded) << error;
        EXPECT_NE(std::string(R3D_artError).find(own), std::string::npos) << R3D_artError;
        EXPECT_EQ(R3D_FieldTile() != nullptr, !all);
    }
}

// Teams whose art cannot be read (every file of the software team folder with 64 bytes
// flipped: the uniform sets are refused, the heads file holds garbage): the players are
// still drawn whole, plain, in their materials' colours (the uniforms white) as the 3D card
// draws a face without its texture; they cover about what the players in their art cover.
TEST_F(SoftScene, PlayersOfTeamsWhoseArtCannotBeReadAreDrawnPlain) {
    std::string error;
    std::vector<uint32_t> empty, dressed, plain;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    SCENE_ClearActors();
    ASSERT_TRUE(draw(empty));
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    ASSERT_TRUE(draw(dressed));

    qvtest::TempDir temp;
    char saved[INSTALL_PATHSIZE];
    std::memcpy(saved, INSTALL_paths.path[INSTALL_SOFTWARETEAM], sizeof saved);
    scenetest::spoilfolder(
        saved, temp.path(), [](const std::string &) { return true; }, false);
    std::snprintf(INSTALL_paths.path[INSTALL_SOFTWARETEAM], INSTALL_PATHSIZE, "%s",
                  temp.path().string().c_str());
    const bool loaded = SCENE_LoadParkSoftware(0, error);
    std::memcpy(INSTALL_paths.path[INSTALL_SOFTWARETEAM], saved, sizeof saved);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(R3D_pictureBanks[2], nullptr) << "the home uniform set was taken";
    EXPECT_EQ(R3D_pictureBanks[3], nullptr) << "the away uniform set was taken";
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    ASSERT_TRUE(draw(plain));

    int dressedPixels = 0, plainPixels = 0, white = 0;
    for (size_t i = 0; i < empty.size(); i++) {
        dressedPixels += dressed[i] != empty[i];
        plainPixels += plain[i] != empty[i];
        white += plain[i] != empty[i] && brightness(plain[i]) >= 3 * 230;
    }
    EXPECT_GT(dressedPixels, 5000);
    EXPECT_GT(plainPixels, dressedPixels * 9 / 10)
        << "players drawn in their art: " << dressedPixels;
    // The umpires keep their own art: a fifth of what the players and umpires change is
    // the uniforms' white.
    EXPECT_GT(white, plainPixels / 5) << "of " << plainPixels;
}

} // namespace
