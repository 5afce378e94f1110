// The quality settings over a real computer-against-computer game drawn through the 3D
// driver: the same moment of the game drawn again under each shadow setting and each
// player detail, every setting changing the very next frame, and with a marker over one
// player and an edge arrow for another (goldens at half size).
#include "../../game/gamefixture.h"
#include "../../lib/vortikfixture.h"

#include "camera.h"
#include "ddx.h"
#include "drv3d.h"
#include "gameloop.h"
#include "golden.h"
#include "platclock.h"
#include "r3dframe.h"
#include "r3dmarker.h"
#include "r3dfx.h"
#include "r3dball.h"
#include "r3dview.h"
#include "anim.h"
#include "display.h"
#include "r3dquality.h"
#include "r3dtext.h"
#include "vortik.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Quality : public gametest::GameFixture {
  protected:
    void TearDown() override {
        if (opened) {
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
            GAME_TearDownGame();
            CAMERA_FreeDefinitions();
            SCENE_Close();
            unsetenv("VORTIK_DRIVERNAME");
        }
        GameFixture::TearDown();
    }

    // The frame drawn again at the moment the game stands at, at half size; with a camera,
    // from that camera (the director does not move it).
    std::vector<uint32_t> redraw(const CAMERA_View *camera = nullptr, int ticks = 0) {
        GAME_ticksPending = ticks;
        if (camera) {
            CAMERA_live = *camera;
            R3D_frameDrawn = 0;
        }
        R3D_RenderFrame();
        std::vector<uint32_t> pixels, half;
        int w = 0, h = 0;
        EXPECT_TRUE(ddx_lastframe(pixels, &w, &h));
        half.resize(size_t(w / 2) * size_t(h / 2));
        for (int y = 0; y < h / 2; y++)
            for (int x = 0; x < w / 2; x++) {
                uint32_t r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; k++) {
                    const uint32_t c = pixels[size_t((2 * y + k / 2) * w + 2 * x + k % 2)];
                    r += (c >> 16) & 255;
                    g += (c >> 8) & 255;
                    b += c & 255;
                }
                half[size_t(y * (w / 2) + x)] = (r / 4) << 16 | (g / 4) << 8 | (b / 4);
            }
        width = w / 2;
        height = h / 2;
        return half;
    }

    // Game frames played on to a moment that is then drawn again and looked at: the game,
    // the camera, the players, the ball (whose drawing starts its trail) and the HUD are
    // drawn as ever, but not the park and its sky, which no check looks at in those frames
    // and which cost nearly all of a frame under the sanitizers. The layers are put back
    // afterwards.
    struct Undrawn {
        Undrawn() : kept(R3D_layerFlags) {
            R3D_layerFlags.sky = R3D_layerFlags.field = R3D_layerFlags.stadium = 0;
            R3D_layerFlags.markings = 0;
        }
        ~Undrawn() { R3D_layerFlags = kept; }
        const R3D_LayerFlags kept;
    };

    // Opens the driver, sets up a computer-against-computer game and plays it past the
    // park's fly-in to its first pitch: the batting view, every fielder in place.
    void firstpitch(int sky = -1) {
        setenv("VORTIK_DRIVERNAME", vortiktest::driverpath().c_str(), 1);
        std::string error;
        ASSERT_TRUE(SCENE_Open(error)) << error;
        opened = true;
        ASSERT_NE(R3D_renderer, 0);
        // The generators started from the seed alone, whichever test ran before.
        gametest::seedgame(5, 0);
        startgame(3, 7, 5, 9, 0);
        if (sky >= 0) FE_settings.byte(FE_SKY) = uint8_t(sky);
        // The views the first game of a process gets, whichever game ran before.
        FE_settings.byte(FE_VIEWSIDE0) = 1;
        FE_settings.byte(FE_VIEWSIDE1) = 6;
        GAME_SetUpGame(0);
        const Undrawn undrawn;
        // The camera of a game played before in this process may still be on its last
        // shot: the fly-in is waited for first, then its end.
        int frames = 0;
        bool flyin = false;
        for (; frames < 3000 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; frames++) {
            plat_clockadvance(4);
            GAME_RunFrame();
            flyin = flyin || CAMERA_state.mode == 10;
            if (flyin && CAMERA_state.mode != 10 && GAME_state[259] != 0) break;
        }
        ASSERT_LT(frames, 3000);
        for (int k = 0; k < 8; k++) {
            plat_clockadvance(4);
            GAME_RunFrame();
        }
    }

    // Plays on, park and sky undrawn, until the pitch has been in flight for `frames` frames
    // (at most 1,000 frames): the frames it was in flight when it stopped.
    int pitchinflight(int frames) {
        const Undrawn undrawn;
        int flight = 0;
        for (int k = 0;
             k < 1000 && flight < frames && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; k++) {
            plat_clockadvance(4);
            GAME_RunFrame();
            flight = BALL_state.inFlight ? flight + 1 : 0;
        }
        return flight;
    }

    bool opened = false;
    int width = 0, height = 0;
};

TEST_F(Quality, EachSettingChangesTheNextFrameAndMarkersShowOrGiveWayToArrows) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    ASSERT_NO_FATAL_FAILURE(firstpitch());
    FE_settings.setword(FE_PLAYERQUALITY, 0);
    FE_settings.setword(FE_SHADOWQUALITY, 0);
    const std::vector<uint32_t> high = redraw();
    EXPECT_EQ(redraw(), high) << "the same moment draws the same frame";
    EXPECT_TRUE(qvtest::matchesgolden("quality_shadows_high", high.data(), width, height, width * 4));
    FE_settings.setword(FE_SHADOWQUALITY, 2);
    const std::vector<uint32_t> low = redraw();
    EXPECT_NE(low, high);
    EXPECT_TRUE(qvtest::matchesgolden("quality_shadows_low", low.data(), width, height, width * 4));
    FE_settings.setword(FE_SHADOWQUALITY, 3);
    const std::vector<uint32_t> off = redraw();
    EXPECT_NE(off, low);
    EXPECT_NE(off, high);
    EXPECT_TRUE(qvtest::matchesgolden("quality_shadows_off", off.data(), width, height, width * 4));

    // Player detail, shadows off: high is the frame above.
    std::vector<uint32_t> previous = off;
    for (uint32_t detail : {1u, 2u}) {
        FE_settings.setword(FE_PLAYERQUALITY, detail);
        const std::vector<uint32_t> frame = redraw();
        EXPECT_NE(frame, previous) << "detail " << detail;
        EXPECT_TRUE(qvtest::matchesgolden("quality_players_" + std::to_string(detail), frame.data(),
                                          width, height, width * 4));
        previous = frame;
    }

    // A marker over a player out in front of the plate and an edge arrow for one whose
    // marker would not show, at full detail.
    FE_settings.setword(FE_PLAYERQUALITY, 0);
    FE_settings.setword(FE_SHADOWQUALITY, 0);
    // Of the players on the field, the first out in front of the plate whose marker shows
    // and the first whose marker does not.
    int on = -1, away = -1;
    for (int i = 0; i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        const VIEW_Point apex = R3D_MarkerApex(i);
        VIEW_ScreenPoint p{};
        float depth = 0;
        VIEW_ProjectPoints(1, &apex, &R3D_view, &p, &depth);
        if (!R3D_MarkerOnScreen(p, depth, screenwidth, screenheight)) {
            if (away < 0) away = i;
        } else if (on < 0 && depth > 1000) { // out in front of the plate: the pitcher
            on = i;
        }
    }
    ASSERT_GE(on, 0);
    ASSERT_GE(away, 0);
    const int32_t keep[2] = {GAME_actors[on].controller, GAME_actors[away].controller};
    const CONTROLLER_Slot slots[2] = {CONTROLLER_slots[0], CONTROLLER_slots[1]};
    GAME_actors[on].controller = 0;
    GAME_actors[away].controller = 1;
    CONTROLLER_slots[0].indexLayout = 0 | 1 << 4; // controller 0 in red
    CONTROLLER_slots[1].indexLayout = 1 | 3 << 4; // controller 1 in blue
    const std::vector<uint32_t> frame = redraw();
    EXPECT_EQ(R3D_offscreenFlags[on], 0);
    EXPECT_EQ(R3D_offscreenFlags[away], 1);
    EXPECT_TRUE(qvtest::matchesgolden("markers_and_arrow", frame.data(), width, height, width * 4));
    GAME_actors[on].controller = keep[0];
    GAME_actors[away].controller = keep[1];
    CONTROLLER_slots[0] = slots[0];
    CONTROLLER_slots[1] = slots[1];

    // The celebration's fireworks, drawn from the presentation's generator as seeded for
    // the game: nothing of them at first, bursts over the park some frames on, and the
    // game's generator never drawn.
    // From behind home plate, looking up over the infield.
    const CAMERA_View up{8192, 2500, 480, 160, -480, 5461, 4187};
    const std::vector<uint32_t> before = redraw(&up);
    uint32_t game[6];
    std::memcpy(game, GAME_randomState, sizeof game);
    R3D_SetCelebrationEffect(1);
    for (int k = 0; k < 40; k++) redraw(&up, 4);
    const std::vector<uint32_t> fireworks = redraw(&up);
    R3D_SetCelebrationEffect(0);
    EXPECT_GT(FX_flashes, 0);
    EXPECT_NE(fireworks, before);
    EXPECT_EQ(std::memcmp(game, GAME_randomState, sizeof game), 0);
    EXPECT_TRUE(qvtest::matchesgolden("fireworks", fireworks.data(), width, height, width * 4));

    // The first pitch on its way with its fading trail, from the batting view.
    FE_settings.setword(FE_BALLTRAIL, 1);
    ASSERT_EQ(pitchinflight(3), 3) << "no pitch";
    ASSERT_GE(R3D_ballTrail.head, 0);
    R3D_hudHidden = 1;
    const CAMERA_View batting = CAMERA_live;
    const std::vector<uint32_t> trail = redraw(&batting);
    EXPECT_TRUE(qvtest::matchesgolden("ball_trail", trail.data(), width, height, width * 4));
    FE_settings.setword(FE_BALLTRAIL, 0);
    EXPECT_NE(redraw(&batting), trail) << "the trail off draws the newest ball only";
}

// The park's sky, by day and by night, whatever blending the last draw of the frame before
// left in the driver: driver text and the markers leave 2, which would paint the sky's white
// vertices over its pictures.
TEST_F(Quality, TheSkyIsTheParksWhateverTheLastDrawLeft) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    struct Case {
        int sky;
        const char *golden;
    };
    for (const Case c : {Case{2, "sky_day"}, Case{0, "sky_night"}}) {
        SCOPED_TRACE(c.golden);
        ASSERT_NO_FATAL_FAILURE(firstpitch(c.sky));
        const CAMERA_View up{8192, 2500, 480, 160, -480, 5461, 4187};
        // The park, its sky and the HUD, without the players and their shadows, whose
        // poses are not the subject here.
        R3D_layerFlags.playersAndBall = 0;
        R3D_layerFlags.shadows = 0;
        std::vector<uint32_t> first;
        for (int left : {2, 1, 0}) {
            if (vortikdriver.setstate) vortikdriver.setstate(VORTIK_STATE_BLEND, left);
            const std::vector<uint32_t> frame = redraw(&up);
            if (first.empty()) first = frame;
            EXPECT_EQ(frame, first) << "blending " << left << " left behind";
        }
        // The top quarter of the frame is sky: blue by day, dark by night, never white.
        long red = 0, blue = 0, light = 0, white = 0, n = 0;
        for (int y = 0; y < height / 4; y++)
            for (int x = 0; x < width; x++, n++) {
                const uint32_t p = first[size_t(y * width + x)];
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                red += r;
                blue += b;
                light += (r + g + b) / 3;
                white += r > 245 && g > 245 && b > 245;
            }
        EXPECT_LT(white, n / 10);
        if (c.sky == 2)
            EXPECT_GT(blue - red, 40 * n);
        else
            EXPECT_LT(light, 60 * n);
        // The upper half: sky, lights and stands (the field below holds what moved).
        EXPECT_TRUE(qvtest::matchesgolden(c.golden, first.data(), width, height / 2, width * 4));
        // From high over the park, as in a fly-in, the top of the stands lies well below the
        // horizon: the sky's colour shows between it and the clouds, never the page's clear
        // colour (0xff0000aa).
        const CAMERA_View high{8192, -1800, 1500, 4000, -1500, 5461, 4187};
        long clear = 0;
        for (const uint32_t p : redraw(&high))
            clear += ((p >> 16) & 255) < 16 && ((p >> 8) & 255) < 16 && (p & 255) > 150;
        EXPECT_EQ(clear, 0) << "pixels of the clear colour";
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        CAMERA_FreeDefinitions();
        SCENE_Close();
        opened = false;
        R3D_ResetLayerFlags();
    }
}

// The Ball Cursor option brackets the ball in flight, and nothing else: the frames with it
// off and on differ only in a box around the ball's place on the screen.
TEST_F(Quality, TheBallCursorBracketsTheBallInFlight) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    ASSERT_NO_FATAL_FAILURE(firstpitch());
    FE_settings.byte(FE_BALLCURSOR) = 1;
    EXPECT_EQ(redraw(), redraw()) << "no ball in flight, no cursor";
    ASSERT_EQ(pitchinflight(6), 6) << "no pitch";
    R3D_hudHidden = 1;
    const CAMERA_View batting = CAMERA_live;
    // Each measured frame follows one drawn without the cursor, so that both start from the
    // driver's states as that frame left them.
    auto frame = [&](int cursor) {
        FE_settings.byte(FE_BALLCURSOR) = 0;
        redraw(&batting);
        FE_settings.byte(FE_BALLCURSOR) = uint8_t(cursor);
        return redraw(&batting);
    };
    const std::vector<uint32_t> on = frame(1), off = frame(0);
    ASSERT_EQ(on.size(), off.size());
    const VIEW_Point ball{float(BALL_state.position[0]), float(BALL_state.position[1]),
                          float(BALL_state.position[2])};
    VIEW_ScreenPoint at{};
    float depth = 0;
    VIEW_ProjectPoints(1, &ball, &R3D_view, &at, &depth);
    int changed = 0, astray = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            if (on[size_t(y * width + x)] == off[size_t(y * width + x)]) continue;
            changed++;
            // The frames are at half size.
            if (std::abs(2 * x - at.x) > 24 || std::abs(2 * y - at.y) > 24) astray++;
        }
    EXPECT_GT(changed, 4) << "the cursor is drawn";
    EXPECT_EQ(astray, 0) << "only around the ball at " << at.x << "," << at.y;
}

} // namespace
