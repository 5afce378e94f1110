// Parks and team art as a game loads them from the install tree, drawn through the real 3D
// driver: goldens of three parks from home plate and from centre field under the four
// skies and of the chalk fresh and worn; the picture table; the uniform sets a game wears
// (the Derby's, the alternates, a missing alternate); a park that cannot be loaded; and the
// players posed in their places without a game (a golden at half size).
#include "scenefixture.h"

#include "anim.h"
#include "camera.h"
#include "drv3d.h"
#include "drawwindow.h"
#include "fe.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "golden.h"
#include "install.h"
#include "r3dball.h"
#include "r3dchalk.h"
#include "r3dframe.h"
#include "r3dgame.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dstadart.h"
#include "r3dview.h"
#include "scene.h"
#include "spoilparks.h"
#include "shape.h"
#include "stadinfo.h"
#include "testutil.h"
#include "umpire.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Parks : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::memcpy(savedState, &GAME_state, sizeof savedState);
    }
    void TearDown() override {
        if (opened) {
            std::memcpy(&GAME_state, savedState, sizeof savedState);
            R3D_alternateUniforms = 0;
        }
        SceneFixture::TearDown();
    }

    // The frame at a quarter of its size each way (the mean of each 4x4 block).
    static std::vector<uint32_t> quarter(const std::vector<uint32_t> &p, int w, int h, int k = 4) {
        std::vector<uint32_t> out(size_t(w / k) * size_t(h / k));
        for (int y = 0; y < h / k; y++)
            for (int x = 0; x < w / k; x++) {
                uint32_t r = 0, g = 0, b = 0;
                for (int dy = 0; dy < k; dy++)
                    for (int dx = 0; dx < k; dx++) {
                        const uint32_t c = p[size_t((k * y + dy) * w + k * x + dx)];
                        r += (c >> 16) & 255;
                        g += (c >> 8) & 255;
                        b += c & 255;
                    }
                const uint32_t n = uint32_t(k * k);
                out[size_t(y * (w / k) + x)] = (r / n) << 16 | (g / n) << 8 | (b / n);
            }
        return out;
    }

    uint8_t savedState[sizeof(GAME_state)];
};

// A park's fly-in through the renderer: the cameras cut to its first view and blend through
// the others at the record's speed, and then give way to the director.
TEST_F(Parks, AParksFlyInRunsThroughTheRenderer) {
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(12, error)) << error;
    GAME_state[GAME_DERBY] = 0;
    CAMERA_FreeDefinitions();
    CAMERA_StartForGame();
    ASSERT_EQ(CAMERA_state.mode, 10);
    const CAMERA_FlyIn flyin = CAMERA_flyIn;
    ASSERT_GE(flyin.count, 2);
    EXPECT_EQ(CAMERA_live.x, flyin.view[0].x);
    EXPECT_EQ(CAMERA_live.y, flyin.view[0].y);
    SCENE_Options options;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0, frames = 0;
    int32_t lowest = INT32_MAX;
    for (; frames < 200 && CAMERA_state.mode == 10; frames++) {
        GAME_ticksPending = 16;
        options.camera = CAMERA_live;
        ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
        lowest = std::min(lowest, CAMERA_live.y);
    }
    // The clock runs 0..65536 by ticks x speed x 256 (16.16): a leg at speed 2.0 lasts 128.
    const int ticks = (flyin.count - 1) * (0x1000000 / flyin.speed);
    EXPECT_NEAR(frames * 16, ticks + 16, 32) << frames;
    EXPECT_EQ(CAMERA_live.x, flyin.view[flyin.count - 1].x);
    EXPECT_EQ(CAMERA_live.z, flyin.view[flyin.count - 1].z);
    EXPECT_GT(lowest, 0);
    EXPECT_EQ(CAMERA_state.mode, 13);
    CAMERA_FreeDefinitions();
}

TEST_F(Parks, ThreeParksFromHomePlateAndCentreFieldUnderTheFourSkies) {
    // An open grass park, a dome on turf, and the hard-ground desert park.
    for (int park : {0, 8, 31})
        for (int sky = 0; sky < 4; sky++) {
            std::string error;
            ASSERT_TRUE(SCENE_LoadPark(park, error, sky)) << error;
            for (int view = 0; view < 2; view++) {
                SCENE_Options options;
                options.stadium = park;
                if (view) options.camera = SCENE_CENTREFIELD;
                std::vector<uint32_t> pixels;
                int w = 0, h = 0;
                ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
                const std::vector<uint32_t> small = quarter(pixels, w, h);
                const std::string name = "park" + std::to_string(park) +
                                         (view ? "_centre" : "_home") + "_sky" +
                                         std::to_string(sky);
                EXPECT_TRUE(qvtest::matchesgolden(name, small.data(), w / 4, h / 4, w));
            }
        }
}

TEST_F(Parks, ChalkFreshAndWornOut) {
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    for (int32_t wear : {0, 65536}) {
        SCENE_Options options;
        // Above and behind home plate, looking down at the plate and the boxes.
        options.camera = CAMERA_View{8192, -7000, 260, 200, -260, 5461, 4187};
        options.clockBlend = wear;
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
        EXPECT_EQ(R3D_clockBlend, wear);
        const std::vector<uint32_t> small = quarter(pixels, w, h, 2);
        EXPECT_TRUE(qvtest::matchesgolden(wear ? "chalk_worn" : "chalk_fresh", small.data(), w / 2,
                                          h / 2, w * 2));
    }
}

TEST_F(Parks, BothBattersBoxesWholeFromBehindThePlate) {
    // From the low camera behind the plate the boxes' front and back lines are under a pixel
    // high on the screen: each of the eight sides is looked for along its middle.
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    SCENE_Options options; // behind home plate, ten feet up
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
    VIEW_Transform view = R3D_view;
    VIEW_ScaleWorld(&view, 4.0f);
    auto chalk = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        const uint32_t c = pixels[size_t(y) * size_t(w) + size_t(x)];
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        return r > 0xb0 && g > 0xb0 && b > 0xb0;
    };
    // Quads 2..15 go round the two boxes; each side's middle at eight places along it.
    for (int q = 2; q <= 15; q++) {
        const float *c = R3D_fieldMarkingQuads[q];
        for (int k = 1; k < 8; k++) {
            const float t = float(k) / 8.0f;
            auto mid = [&](int i, int j) { return (c[3 * i + 0] + c[3 * j + 0]) * 0.5f; };
            auto midz = [&](int i, int j) { return (c[3 * i + 2] + c[3 * j + 2]) * 0.5f; };
            // Along the strip: from the middle of edge 3-0 to the middle of edge 1-2.
            const VIEW_Point at{mid(3, 0) + (mid(1, 2) - mid(3, 0)) * t, 0,
                                midz(3, 0) + (midz(1, 2) - midz(3, 0)) * t};
            VIEW_ScreenPoint s{};
            float depth = 0;
            VIEW_ProjectPoints(1, &at, &view, &s, &depth);
            bool found = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) found = found || chalk(s.x + dx, s.y + dy);
            EXPECT_TRUE(found) << "quad " << q << " at " << k << "/8 (" << s.x << ", " << s.y << ")";
        }
    }
    // The plate area, both boxes whole, at full size.
    constexpr int x0 = 240, y0 = 285, cw = 160, ch = 36;
    EXPECT_TRUE(qvtest::matchesgolden("chalk_plate_low", &pixels[size_t(y0) * size_t(w) + x0], cw,
                                      ch, w * 4));
}

TEST_F(Parks, ParkFivesScoreboardBeforeItsLightTowers) {
    // From behind the plate the centre-field tower stands behind the board, its name whole.
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(5, error, 2)) << error;
    SCENE_Options options;
    options.stadium = 5;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
    constexpr int x0 = 220, y0 = 80, cw = 200, ch = 100;
    EXPECT_TRUE(qvtest::matchesgolden("park5_board", &pixels[size_t(y0) * size_t(w) + x0], cw, ch,
                                      w * 4));
}

TEST_F(Parks, ThePictureTableAndTheUniformsAGameWears) {
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    R3D_FreeTeamArt();
    GAME_state[GAME_DERBY] = 0;
    GAME_state[GAME_HOMETEAM] = 0;
    GAME_state[GAME_HOMETEAM + 1] = 1;
    R3D_alternateUniforms = 3;
    R3D_LoadTeamArt();
    ASSERT_EQ(R3D_pictureTable, R3D_cardPictureTable);
    EXPECT_EQ(R3D_uniformTeams[0], 0);
    EXPECT_EQ(R3D_uniformTeams[1], 1);
    EXPECT_EQ(R3D_uniformAlternate[0], 1); // 0 and 1 have alternates at home and away
    EXPECT_EQ(R3D_uniformAlternate[1], 1);
    for (int e = 0; e < R3D_PICTURES; e++) {
        const R3D_Picture &p = R3D_pictureTable[e];
        EXPECT_NE(p.bitmap, nullptr) << e;
        EXPECT_EQ(p.bank, R3D_pictureLayout[size_t(e)].bank) << e;
        const bool sheet = std::strncmp(p.name, "TIL", 3) == 0;
        EXPECT_EQ(p.texture != 0, sheet) << e;
    }
    // Consecutive entries of one sheet share its window and texture; the next sheet owns its own.
    const R3D_Picture &a = R3D_pictureTable[4], &b = R3D_pictureTable[5], &c = R3D_pictureTable[18];
    EXPECT_EQ(a.window, b.window);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_TRUE(a.flags & R3D_PICTUREOWNS);
    EXPECT_FALSE(b.flags & R3D_PICTUREOWNS);
    EXPECT_NE(c.texture, a.texture);
    EXPECT_TRUE(c.flags & R3D_PICTUREOWNS);
    // A picture's coordinates are its rectangle on the sheet.
    const R3D_PictureSlot &s = R3D_pictureLayout[93];
    EXPECT_FLOAT_EQ(R3D_pictureTable[93].uv[0], float(s.x) / float(s.sheetSize));
    EXPECT_FLOAT_EQ(R3D_pictureTable[93].uv[5], float(s.y + s.h) / float(s.sheetSize));
    // Jersey digits and letters, each with a mirrored copy.
    for (int side = 0; side < 2; side++) {
        WINDOW *n = R3D_jerseyDigits[side][7][0], *m = R3D_jerseyDigits[side][7][1];
        ASSERT_NE(n, nullptr);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(R3D_jerseyLetters[side][25][1], nullptr);
        const int w = n->width;
        const auto *np = reinterpret_cast<const uint16_t *>(n->bitmap + WINDOW_SHAPEHEADER);
        const auto *mp = reinterpret_cast<const uint16_t *>(m->bitmap + WINDOW_SHAPEHEADER);
        int differ = 0;
        for (int y = 0; y < n->height; y++)
            for (int x = 0; x < w; x++)
                differ += np[y * n->rowbytes / 2 + x] != mp[y * m->rowbytes / 2 + (w - 1 - x)];
        EXPECT_EQ(differ, 0) << side;
    }

    // The Derby wears teams 30 and 31, never an alternate.
    R3D_FreeTeamArt();
    GAME_state[GAME_DERBY] = 1;
    R3D_LoadTeamArt();
    EXPECT_EQ(R3D_uniformTeams[0], 30);
    EXPECT_EQ(R3D_uniformTeams[1], 31);
    EXPECT_EQ(R3D_uniformAlternate[0], 0);
    EXPECT_EQ(R3D_uniformAlternate[1], 0);

    // Team 3 has no alternate set: the regular one is worn.
    R3D_FreeTeamArt();
    GAME_state[GAME_DERBY] = 0;
    GAME_state[GAME_HOMETEAM] = 3;
    R3D_LoadTeamArt();
    EXPECT_EQ(R3D_uniformAlternate[0], 0);
    EXPECT_NE(R3D_pictureBanks[2], nullptr);
    R3D_FreeTeamArt();
    EXPECT_EQ(R3D_pictureTable, nullptr);
}

TEST_F(Parks, AParkThatCannotBeLoadedGivesWayToParkZero) {
    // The 3D card's stadium folder without park 5's archive.
    qvtest::TempDir temp;
    const fs::path folder = temp.path();
    for (const auto &f : fs::directory_iterator(INSTALL_paths.path[INSTALL_VORTIKSTAD]))
        if (f.path().filename() != "xbris.viv")
            fs::copy_file(f.path(), folder / f.path().filename());
    char saved[INSTALL_PATHSIZE];
    std::memcpy(saved, INSTALL_paths.path[INSTALL_VORTIKSTAD], sizeof saved);
    std::snprintf(INSTALL_paths.path[INSTALL_VORTIKSTAD], INSTALL_PATHSIZE, "%s",
                  folder.string().c_str());
    GAME_block.stadium = 5;
    R3D_stadiumRecord = &R3D_StadiumInfo[5];
    R3D_LoadStadium();
    EXPECT_EQ(R3D_artStadium, 0);
    EXPECT_NE(R3D_stadiumPieces[0], nullptr);
    EXPECT_NE(std::string(R3D_artError).find("park 0 is drawn instead"), std::string::npos)
        << R3D_artError;
    R3D_FreeStadium();
    std::memcpy(INSTALL_paths.path[INSTALL_VORTIKSTAD], saved, sizeof saved);
    R3D_stadiumRecord = nullptr;
}

// Every park the card could draw damaged (a bad copy of the folder): the game's own and park
// 0, which stands in for a park that cannot be drawn. The load says so, naming the game's
// park, loads no park, and the program goes on (the game's set-up then does not start the
// game: SoftScene's test of a software game).
TEST_F(Parks, WithNoParkToDrawTheLoadNamesTheGamesParkAndTheProgramGoesOn) {
    if (!ready()) return;
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut to half" : "64 bytes flipped");
        qvtest::TempDir temp;
        scenetest::spoilparks(INSTALL_paths.path[INSTALL_VORTIKSTAD], temp.path(), 'x', {0, 29},
                              cut);
        char saved[INSTALL_PATHSIZE];
        std::memcpy(saved, INSTALL_paths.path[INSTALL_VORTIKSTAD], sizeof saved);
        std::snprintf(INSTALL_paths.path[INSTALL_VORTIKSTAD], INSTALL_PATHSIZE, "%s",
                      temp.path().string().c_str());
        GAME_block.stadium = 29;
        R3D_stadiumRecord = &R3D_StadiumInfo[29];
        R3D_LoadStadium();
        EXPECT_EQ(R3D_artStadium, -1) << "a park's art is loaded";
        EXPECT_NE(std::string(R3D_artError).find("xcard.viv"), std::string::npos) << R3D_artError;
        R3D_FreeStadium();
        std::memcpy(INSTALL_paths.path[INSTALL_VORTIKSTAD], saved, sizeof saved);
    }
    // The folder whole again: the park is drawn.
    R3D_LoadStadium();
    EXPECT_EQ(R3D_artStadium, 29);
    R3D_FreeStadium();
    R3D_stadiumRecord = nullptr;
}

// The players and umpires stand in their stances at their places before a pitch, each drawn
// by the renderer's player models, and posing them draws nothing from the game's generator.
TEST_F(Parks, PlayersPosedInTheirPlacesWithoutAGame) {
    if (!ready()) return;
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    SCENE_Options options;
    std::vector<uint32_t> empty, posed;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_Draw(options, empty, w, h, error)) << error;
    uint32_t generator[6];
    std::memcpy(generator, GAME_randomState, sizeof generator);
    ASSERT_TRUE(SCENE_PoseActors(error)) << error;
    ASSERT_TRUE(SCENE_Draw(options, posed, w, h, error)) << error;
    EXPECT_EQ(std::memcmp(generator, GAME_randomState, sizeof generator), 0);
    EXPECT_NE(posed, empty);
    // The nine fielders, the batter and the plate umpire, all in front of the camera, each
    // got a posed model; the catcher and the plate umpire crouch, the batter holds his bat.
    for (int actor : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, int(GAME_ACTORS)})
        EXPECT_GE(GAME_renderRefs[actor].list[0], 0) << "actor " << actor;
    EXPECT_EQ(GAME_actors[0].anim.sequence, FIELDER_SEQ_CATCHERSTANCE);
    EXPECT_EQ(GAME_umpires[0].anim.sequence, UMPIRE_SEQ_CROUCH);
    EXPECT_NE(GAME_actors[10].anim.flags & ANIM_BAT, 0u);
    const std::vector<uint32_t> small = quarter(posed, w, h, 2);
    EXPECT_TRUE(qvtest::matchesgolden("posed_players", small.data(), w / 2, h / 2, w * 2));
    // Off the field again, the park is drawn as it was.
    SCENE_ClearActors();
    ASSERT_TRUE(SCENE_Draw(options, posed, w, h, error)) << error;
    EXPECT_EQ(posed, empty);
}

} // namespace

namespace {

// All twenty players and the four umpires in their stances, from high behind home plate:
// every one of them gets a posed model, against a golden at full size.
TEST_F(Parks, TwentyFourActorsInTheirStances) {
    if (!ready()) return;
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    ASSERT_TRUE(SCENE_PoseAllActors(error)) << error;
    SCENE_Options high;
    high.camera = CAMERA_View{8192, -3000, 1500, 1300, -1500, CAMERA_HANGLE, CAMERA_VANGLE};
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_Draw(high, frame, w, h, error)) << error;
    for (int e = 0; e < GAME_ACTORS + GAME_UMPIRES; e++)
        EXPECT_GE(GAME_renderRefs[e].list[0], 0) << "entry " << e;
    EXPECT_TRUE(qvtest::matchesgolden("all_actors", frame.data(), w, h, w * 4));
    SCENE_ClearActors();
}

// The ball crossing in front of the camera with its trail: the newest ball alone with
// the trail off; with it on, the row of balls runs back along the path from the newest, each
// fainter than the one after it (against a golden at full size).
TEST_F(Parks, TheBallsTrailFadesBackAlongItsPath) {
    if (!ready()) return;
    std::string error;
    ASSERT_TRUE(SCENE_LoadPark(0, error, 2)) << error;
    ASSERT_TRUE(SCENE_PoseActors(error)) << error; // the motion bank with the ball's model
    SCENE_ClearActors();
    const BALL_State saved = BALL_state;
    // About fourteen feet ahead of a level camera behind the plate, across its view (a ball
    // much nearer the eye is drawn without its trail).
    SCENE_Options close;
    close.camera = CAMERA_View{8192, 0, 300, 60, -300, CAMERA_HANGLE, CAMERA_VANGLE};
    int w = 0, h = 0;
    std::vector<uint32_t> empty, alone, trail;
    BALL_state = {};
    ASSERT_TRUE(SCENE_Draw(close, empty, w, h, error)) << error;
    BALL_state.live = 1;
    R3D_ResetBallTrail();
    for (int k = 0; k <= 6; k++) {
        BALL_state.position[0] = 123 + 40 * k / 6;
        BALL_state.position[1] = 60;
        BALL_state.position[2] = -163 + 40 * k / 6;
        R3D_UpdateBallTrail();
    }
    FE_settings.setword(FE_BALLTRAIL, 0);
    ASSERT_TRUE(SCENE_Draw(close, alone, w, h, error)) << error;
    FE_settings.setword(FE_BALLTRAIL, 1);
    ASSERT_TRUE(SCENE_Draw(close, trail, w, h, error)) << error;
    BALL_state = saved;
    R3D_ResetBallTrail();

    auto difference = [&](const std::vector<uint32_t> &a, int x, int y) {
        const uint32_t p = a[size_t(y * w + x)], q = empty[size_t(y * w + x)];
        int d = 0;
        for (int s : {0, 8, 16}) d += std::abs(int((p >> s) & 255) - int((q >> s) & 255));
        return d;
    };
    // The ball alone: a small round blob.
    int n = 0, left = w, right = -1, top = h, bottom = -1;
    int64_t sx = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (difference(alone, x, y) > 0) {
                n++;
                sx += x;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(n, 40);
    ASSERT_LT(right - left, 80);
    const int newest = int(sx / n), radius = (right - left) / 2 + 1;
    // The trail: the same rows, reaching far to one side of the newest ball.
    int tl = w, tr = -1, outside = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (difference(trail, x, y) > 0) {
                tl = std::min(tl, x), tr = std::max(tr, x);
                outside += y < top - radius || y > bottom + radius;
            }
    EXPECT_EQ(outside, 0) << "the path is level";
    const bool towardLeft = newest - tl > tr - newest;
    const int oldest = towardLeft ? tl + radius : tr - radius;
    EXPECT_LE(towardLeft ? tr - newest : newest - tl, radius + 2) << "the newest ball ends it";
    EXPECT_GT(std::abs(newest - oldest), 6 * radius) << "the trail reaches back along the path";
    // Fading: the oldest end changes the picture less than the newest.
    auto strength = [&](int cx) {
        int64_t sum = 0;
        for (int y = top; y <= bottom; y++)
            for (int x = cx - radius; x <= cx + radius; x++)
                if (x >= 0 && x < w) sum += difference(trail, x, y);
        return sum;
    };
    EXPECT_LT(2 * strength(oldest), strength(newest));
    EXPECT_TRUE(qvtest::matchesgolden("ball_trail_close", trail.data(), w, h, w * 4));
}

} // namespace
