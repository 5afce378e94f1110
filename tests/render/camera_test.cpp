// The game cameras: the camera files, following and bounds, running a definition, the
// director's modes, shots, zones and replay cameras, the blends and the view direction.
#include "camera.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "keyboard.h"
#include "mem.h"
#include "pause.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

CAMERA_Def blank(const char *name) {
    CAMERA_Def d{};
    for (int a = 0; a < 3; a++) {
        d.minAccel[a] = -CAMERA_FREEACCEL, d.maxAccel[a] = CAMERA_FREEACCEL;
        d.minSpeed[a] = -CAMERA_JUMPSPEED, d.maxSpeed[a] = CAMERA_JUMPSPEED;
    }
    for (int a = 0; a < 2; a++) {
        d.minAngleAccel[a] = -CAMERA_FREEACCEL, d.maxAngleAccel[a] = CAMERA_FREEACCEL;
        d.minAngleSpeed[a] = -CAMERA_JUMPSPEED, d.maxAngleSpeed[a] = CAMERA_JUMPSPEED;
    }
    d.minX = -100000, d.maxZ = 100000, d.cornerX = 100000, d.cornerZ = -100000;
    d.minY = 16, d.maxY = 32000;
    d.blendSpeed = 0x10000;
    d.zoom = 0x10000;
    std::strncpy(d.name, name, 31);
    return d;
}

// A fixed camera at (x, y, z) looking at a point.
CAMERA_Def fixedat(const char *name, int32_t x, int32_t y, int32_t z) {
    CAMERA_Def d = blank(name);
    d.param[0] = x, d.param[1] = y, d.param[2] = z;
    d.yawMode = d.pitchMode = 1;
    d.lookPoint[0] = -320, d.lookPoint[2] = 320;
    return d;
}

std::string file(const std::vector<CAMERA_Def> &defs) {
    std::string bytes(CAMERA_DEFSIZE * (defs.size() + 1), '\0');
    if (!defs.empty()) std::memcpy(&bytes[CAMERA_DEFSIZE], defs.data(), defs.size() * CAMERA_DEFSIZE);
    return bytes;
}

void load(const std::vector<CAMERA_Def> &defs) {
    const std::string bytes = file(defs);
    ASSERT_TRUE(CAMERA_SetDefinitions(bytes.data(), int32_t(bytes.size())));
}

class Cameras : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        for (int i = 0; i < GAME_ACTORS; i++) GAME_actors[i].teamBits = GAME_TB_ONFIELD;
        GAME_block.ballHolder = GAME_block.batter = GAME_block.ballReceiver = GAME_NONE;
        CAMERA_state = {};
        CAMERA_state.lastDef = CAMERA_state.lastCut = -1;
        CAMERA_state.zone = CAMERA_state.row = -1;
        CAMERA_state.blendSpeed = 0x10000;
        CAMERA_freeCamera = 0;
        CAMERA_namedShots = 1;
        CAMERA_managerCamera = 0;
        CAMERA_ResetView();
        CAMERA_SetBlendMasks(nullptr, nullptr);
        CAMERA_phaseTable = {};
        GAME_ticksPending = 1;
    }
    void TearDown() override {
        CAMERA_FreeDefinitions();
        std::memset(&GAME_block, 0, sizeof GAME_block);
    }
};

// ---- Camera files ----

TEST_F(Cameras, TheDefinitionFileSkipsItsFirstRecordAndKeepsAtMostAHundred) {
    struct Case {
        int records;
        int extraBytes;
        int defs;
        bool message;
    } cases[] = {{1, 0, 0, false}, {2, 0, 1, false}, {101, 0, 100, false},
                 {102, 0, 100, false}, {3, 100, 2, true}};
    for (const Case &c : cases) {
        std::vector<CAMERA_Def> defs;
        for (int i = 0; i + 1 < c.records; i++)
            defs.push_back(blank(("Cam" + std::to_string(i)).c_str()));
        std::string bytes = file(defs);
        bytes.append(size_t(c.extraBytes), '\x7f');
        EXPECT_TRUE(CAMERA_SetDefinitions(bytes.data(), int32_t(bytes.size()))) << c.records;
        EXPECT_EQ(CAMERA_defCount, c.defs) << c.records;
        EXPECT_EQ(CAMERA_defTable[c.defs], nullptr) << "the table ends with a null entry";
        EXPECT_EQ(CAMERA_loadError[0] != 0, c.message) << CAMERA_loadError;
        if (c.defs) {
            EXPECT_EQ(CAMERA_FindDefinition("Cam0"), 0);
            EXPECT_EQ(CAMERA_FindDefinition(("Cam" + std::to_string(c.defs - 1)).c_str()),
                      c.defs - 1);
        }
    }
}

TEST_F(Cameras, NamesAreFoundExactlyAndAnUnknownNumberRunsDefinitionZero) {
    load({fixedat("Zero", 0, 400, -400), fixedat("Strikeout", 100, 200, -100)});
    EXPECT_EQ(CAMERA_FindDefinition("Strikeout"), 1);
    EXPECT_EQ(CAMERA_FindDefinition("strikeout"), -1) << "names are case-sensitive";
    EXPECT_EQ(CAMERA_FindDefinition("Strike"), -1);
    // A definition whose name fills its field is cut at 31 characters.
    CAMERA_Def longname = blank("");
    std::memset(longname.name, 'A', 32);
    load({longname});
    EXPECT_EQ(CAMERA_FindDefinition(std::string(31, 'A').c_str()), 0);

    load({fixedat("Zero", 0, 400, -400), fixedat("One", 100, 200, -100)});
    for (int number : {-1, 2, 57}) {
        CAMERA_state.lastDef = -1;
        CAMERA_RunDefinition(number, 1);
        EXPECT_EQ(CAMERA_live.y, 400) << number;
        EXPECT_EQ(CAMERA_state.lastDef, 0);
    }
}

TEST_F(Cameras, ThePhaseTableAndTheFlyInAreCheckedAgainstTheirBytes) {
    std::vector<int32_t> words(108, 0);
    words[0] = 3;
    words[107] = 9;
    EXPECT_TRUE(CAMERA_SetPhaseTable(words.data(), 432));
    EXPECT_EQ(CAMERA_phaseTable.word[0], 3);
    EXPECT_EQ(CAMERA_phaseTable.word[107], 9);
    EXPECT_FALSE(CAMERA_SetPhaseTable(words.data(), 400)) << "a short table is reported";
    EXPECT_EQ(CAMERA_phaseTable.word[0], 3) << "what it holds is kept";
    EXPECT_EQ(CAMERA_phaseTable.word[107], 0);

    std::vector<CAMERA_FlyIn> flyins(2);
    flyins[0].count = 12; // more than ten views
    flyins[0].zoom = 0x20000;
    flyins[1].count = 2;
    flyins[1].zoom = 0x10000;
    EXPECT_TRUE(CAMERA_SetFlyIn(flyins.data(), 2 * CAMERA_FLYINSIZE, 0));
    EXPECT_EQ(CAMERA_flyIn.count, 10);
    EXPECT_NE(CAMERA_loadError[0], 0);
    EXPECT_EQ(CAMERA_flyIn.view[9].horizontalAngle, 2 * CAMERA_HANGLE);
    EXPECT_EQ(CAMERA_flyIn.view[9].verticalAngle, 2 * CAMERA_VANGLE);
    EXPECT_TRUE(CAMERA_SetFlyIn(flyins.data(), 2 * CAMERA_FLYINSIZE, 1));
    EXPECT_EQ(CAMERA_flyIn.count, 2);
    EXPECT_FALSE(CAMERA_SetFlyIn(flyins.data(), 2 * CAMERA_FLYINSIZE - 1, 1))
        << "a record cut short is no fly-in";
    EXPECT_EQ(CAMERA_flyIn.count, 0);
    EXPECT_FALSE(CAMERA_SetFlyIn(flyins.data(), 2 * CAMERA_FLYINSIZE, 2));
    EXPECT_FALSE(CAMERA_SetFlyIn(flyins.data(), 2 * CAMERA_FLYINSIZE, -1));
}

// ---- Following and bounds ----

TEST_F(Cameras, LimitedFollowWithoutLimitsArrivesInOneTick) {
    int32_t c = 100, v = 0;
    CAMERA_FollowChannel(&c, &v, -3000, CAMERA_FOLLOW_LIMITED, 0, 1, -CAMERA_JUMPSPEED,
                         CAMERA_JUMPSPEED, -CAMERA_FREEACCEL, CAMERA_FREEACCEL, 0);
    EXPECT_EQ(c, -3000);
    // With a speed limit of 10 units a tick it moves 10 a tick, 30 over three ticks, and
    // an acceleration limit of 2 a tick holds the change of speed.
    c = 0, v = 0;
    CAMERA_FollowChannel(&c, &v, 1000, CAMERA_FOLLOW_LIMITED, 0, 3, -10 << 16, 10 << 16,
                         -CAMERA_FREEACCEL, CAMERA_FREEACCEL, 0);
    EXPECT_EQ(c, 30);
    c = 0, v = 0;
    CAMERA_FollowChannel(&c, &v, 1000, CAMERA_FOLLOW_LIMITED, 0, 1, -10 << 16, 10 << 16,
                         -2 << 16, 2 << 16, 0);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(v, 2 << 16);
    // A cut jumps for the codes that say so, and an unknown code jumps.
    for (int code : {int(CAMERA_FOLLOW_SPRINGCUT), int(CAMERA_FOLLOW_LIMITEDCUT), 9, -1}) {
        c = 0, v = 5;
        CAMERA_FollowChannel(&c, &v, 700, code, code >= 3 && code <= 4, 1, -65536, 65536, 0,
                             0, 0);
        EXPECT_EQ(c, 700) << code;
        EXPECT_EQ(v, 0) << code;
    }
}

TEST_F(Cameras, ASpringRunsTenSubStepsATickForAtMostFifteenTicks) {
    int32_t c = 0, v = 0;
    CAMERA_FollowChannel(&c, &v, 1000, CAMERA_FOLLOW_SPRING, 0, 20, -CAMERA_JUMPSPEED,
                         CAMERA_JUMPSPEED, 0, 0, 0);
    EXPECT_EQ(CAMERA_springSteps, 150);
    EXPECT_GT(c, 0);
    EXPECT_LT(c, 1000) << "a spring does not overshoot in one step";
    for (int i = 0; i < 100; i++)
        CAMERA_FollowChannel(&c, &v, 1000, CAMERA_FOLLOW_SPRING, 0, 1, -CAMERA_JUMPSPEED,
                             CAMERA_JUMPSPEED, 0, 0, 0);
    EXPECT_EQ(CAMERA_springSteps, 10);
    EXPECT_NEAR(c, 1000, 2) << "and settles on its target";
}

TEST_F(Cameras, AnAngleFollowsTheShortWayRound) {
    int32_t c = 0x1000, v = 0;
    CAMERA_FollowChannel(&c, &v, 0xF000, CAMERA_FOLLOW_JUMP, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(c, -0x1000);
    c = 0x1000, v = 0;
    CAMERA_FollowChannel(&c, &v, 0xF000, CAMERA_FOLLOW_LIMITED, 0, 1, -(100 << 16), 100 << 16,
                         -CAMERA_FREEACCEL, CAMERA_FREEACCEL, 1);
    EXPECT_EQ(c, 0x1000 - 100);
}

TEST_F(Cameras, BoundsKeepTheCameraOutsideTheRoundedCorner) {
    CAMERA_Def d = blank("b");
    d.cornerX = 0, d.cornerZ = 0, d.cornerRadius = 100, d.cornerDepth = 1000;
    d.minX = -100000, d.maxZ = 100000;
    // X = -100, Z = 50, r = 100: r^2/(2X) = -50 keeps Z at 50, then X = min(-100, 100).
    int32_t x = -100, y = 0, z = 50;
    CAMERA_ApplyBounds(d, &x, &y, &z);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(z, 50);
    EXPECT_EQ(y, 16) << "y is held to its range";
    // A point deep on the far side of the corner's diagonal is pulled back within the depth
    // limit and the radius.
    d.cornerDepth = 50;
    x = 300, y = 40000, z = -300;
    CAMERA_ApplyBounds(d, &x, &y, &z);
    EXPECT_EQ(y, 32000);
    const int32_t U = ((int64_t(z) - x) * 46340) >> 16, V = ((int64_t(x) + z) * 46340) >> 16;
    EXPECT_GE(U, -51);
    EXPECT_LE(std::abs(V), 101);
    // The plain limits.
    d = blank("c");
    d.minX = -500, d.maxZ = 700;
    x = -900, y = 100, z = 900;
    CAMERA_ApplyBounds(d, &x, &y, &z);
    EXPECT_EQ(x, -500);
    EXPECT_EQ(z, 700);
}

// ---- Running a definition ----

TEST_F(Cameras, PositionModesPlaceTheCameraFromTheBallAndTheSubject) {
    BALL_state.position[0] = -800, BALL_state.position[1] = 160, BALL_state.position[2] = 800;
    GAME_block.pitcher = 1;
    GAME_actors[1].position[0] = -400, GAME_actors[1].position[2] = 400;
    struct Case {
        int mode;
        int32_t p, k;
        int32_t x, z;
    } cases[] = {
        {0, 320, 0, 320, 320},   // fixed
        {1, 320, 0, -480, 1120}, // the ball plus p
        {6, 320, 0, -80, 720},   // the subject plus p
        {3, 0, 0x8000, -400, 400}, // half the ball's place
        // Between the subject and the ball, 100 units short of the ball: the subject is at
        // D = 566 from the ball, so the camera is 466 along the line from the subject.
        {4, 100, 0, -400 - 329, 400 + 329},
    };
    for (const Case &c : cases) {
        CAMERA_Def d = blank("p");
        d.subject = 5;
        d.positionMode[0] = d.positionMode[2] = c.mode;
        d.param[0] = d.param[2] = c.p;
        d.factor[0] = d.factor[2] = c.k;
        d.param[1] = 200;
        load({d});
        CAMERA_state.lastDef = -1;
        CAMERA_RunDefinition(0, 1);
        EXPECT_NEAR(CAMERA_live.x, c.x, 2) << c.mode;
        EXPECT_NEAR(CAMERA_live.z, c.z, 2) << c.mode;
        EXPECT_EQ(CAMERA_live.y, 200) << c.mode;
    }
    // A subject out of range, or an actor entry without its actor, counts as none.
    for (int subject : {27, -3, 6}) {
        CAMERA_Def d = blank("s");
        d.subject = subject;
        d.positionMode[0] = d.positionMode[1] = d.positionMode[2] = 6;
        d.param[1] = 100;
        load({d});
        CAMERA_state.lastDef = -1;
        CAMERA_RunDefinition(0, 1);
        EXPECT_EQ(CAMERA_live.x, 0) << subject;
        EXPECT_EQ(CAMERA_live.y, 100) << subject;
    }
}

TEST_F(Cameras, LookModesAimAtTheirSubject) {
    GAME_block.batter = 3;
    GAME_actors[3].position[0] = 0, GAME_actors[3].position[2] = 800;
    CAMERA_Def d = fixedat("look", 0, 16, 0);
    d.yawMode = d.pitchMode = 2;
    d.lookSubject = 6; // the batter
    load({d});
    CAMERA_RunDefinition(0, 1);
    EXPECT_EQ(CAMERA_live.yaw & 0xffff, 0) << "straight up the first-base line";
    EXPECT_LT(CAMERA_live.pitch, 0);
    // Toward the subject plus the parameter; a range clamp holds the result.
    d.yawMode = 4;
    d.yawParam = 0x1000;
    load({d});
    CAMERA_state.lastDef = -1;
    CAMERA_RunDefinition(0, 1);
    EXPECT_EQ(CAMERA_live.yaw & 0xffff, 0x1000);
    d.rangeStart[0] = 0x100, d.rangeEnd[0] = 0x800;
    load({d});
    CAMERA_state.lastDef = -1;
    CAMERA_RunDefinition(0, 1);
    EXPECT_EQ(CAMERA_live.yaw & 0xffff, 0x800);
    // An unknown look mode keeps the angles.
    d = fixedat("odd", 0, 16, 0);
    d.yawMode = d.pitchMode = 40;
    load({d});
    CAMERA_live.yaw = 0x1234, CAMERA_live.pitch = -0x200;
    CAMERA_state.lastDef = -1;
    CAMERA_RunDefinition(0, 1);
    EXPECT_EQ(CAMERA_live.yaw, 0x1234);
    EXPECT_EQ(CAMERA_live.pitch, -0x200);
}

TEST_F(Cameras, ACutWithHeldChannelsBlendsAndWithoutCutsAtOnce) {
    CAMERA_Def held = fixedat("held", 1600, 800, -1600);
    held.holdPosition = 1;
    held.blendSpeed = 0x20000;
    load({fixedat("now", 160, 160, -160), held});
    CAMERA_RunDefinition(0, 1);
    EXPECT_EQ(CAMERA_live.x, 160);
    EXPECT_FALSE(CAMERA_IsBlending());
    CAMERA_RunDefinition(1, 1);
    EXPECT_TRUE(CAMERA_IsBlending()) << "the held position is blended in";
    EXPECT_EQ(CAMERA_live.x, 160);
    EXPECT_EQ(CAMERA_blendTarget.x, 1600);
    EXPECT_EQ(CAMERA_state.blendSpeed, 0x20000);
    CAMERA_state.mode = 13; // no camera of the director's own
    CAMERA_Update(64); // speed 2.0: 128 ticks to the end
    EXPECT_GT(CAMERA_live.x, 160);
    EXPECT_LT(CAMERA_live.x, 1600);
    // A forced cut applies the view at once.
    CAMERA_state.lastDef = -1;
    CAMERA_state.mode = 13;
    CAMERA_state.forcedCut = 1;
    CAMERA_RunDefinition(1, 1);
    EXPECT_FALSE(CAMERA_IsBlending());
    EXPECT_EQ(CAMERA_live.x, 1600);
}

// Definitions come from a file: any bytes in any field run without undefined behaviour
// (the sanitizer build stops on any), with the subjects placed anywhere.
TEST_F(Cameras, ArbitraryDefinitionsRunSafely) {
    std::mt19937 rng(7);
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 65536, INT32_MAX};
    auto word = [&] {
        return rng() % 4 == 0 ? extremes[rng() % 8] : int32_t(rng() % 2 ? rng() : rng() % 4096);
    };
    for (int n = 0; n < 3000; n++) {
        CAMERA_Def d{};
        auto *words = reinterpret_cast<int32_t *>(&d);
        for (int i = 0; i < 64; i++) words[i] = word();
        std::memcpy(d.name, "Fuzz", 5);
        load({d});
        for (int a = 0; a < 3; a++) BALL_state.position[a] = word();
        GAME_block.batter = 2;
        for (int a = 0; a < 3; a++) GAME_actors[2].position[a] = word();
        GAME_actors[2].anim.facing = word();
        CAMERA_state.lastDef = -1;
        CAMERA_state.forcedCut = n & 1;
        CAMERA_live.yaw = word(), CAMERA_live.pitch = word(), CAMERA_live.x = word();
        for (int t = 0; t < 3; t++) {
            CAMERA_RunDefinition(0, int(rng() % 40));
            CAMERA_AdvanceBlend(int32_t(rng() % 300));
        }
    }
}

// ---- The director ----

// A set with a definition per view of the director table, the cuts and the names the
// director asks for.
class Director : public Cameras {
  protected:
    void SetUp() override {
        Cameras::SetUp();
        std::vector<CAMERA_Def> defs;
        for (int i = 0; i < 12; i++)
            defs.push_back(fixedat(("View" + std::to_string(i)).c_str(), 100 * i, 320, -320));
        for (const char *name : {"NewCam0", "NewCam1", "Home Run01", "Home Run02", "Home Run03",
                                 "Cut0", "Cut1", "Strikeout", "InfieldLocked", "WSTeamCam",
                                 "StatsCam"})
            defs.push_back(fixedat(name, 50, 480, -500));
        load(defs);
        for (int m = 0; m < 4; m++)
            for (int v = 0; v < 11 && 11 * m + v < 43; v++)
                CAMERA_phaseTable.word[11 * m + v] = v + (m ? 1 : 0);
        CAMERA_phaseTable.word[CAMERA_PHASE_CUTCOUNT] = 2;
        CAMERA_phaseTable.word[CAMERA_PHASE_CUTS] = CAMERA_FindDefinition("Cut0");
        CAMERA_phaseTable.word[CAMERA_PHASE_CUTS + 1] = CAMERA_FindDefinition("Cut1");
        CAMERA_state.mode = 13;
        CAMERA_state.prevAtBat = -1;
        CAMERA_state.cutRequest = 1; // as a game starts
        BALL_state.position[0] = -700, BALL_state.position[2] = 700;
    }
    std::string current() { return CAMERA_Definition(CAMERA_state.lastDef)->name; }
};

TEST_F(Director, ModesAboveThirteenBecomeZero) {
    CAMERA_SetDirectorMode(20);
    EXPECT_EQ(CAMERA_state.mode, 0);
    EXPECT_EQ(current(), "View0") << "the new mode ran at once";
    CAMERA_SetDirectorMode(-4);
    EXPECT_EQ(CAMERA_state.mode, 0);
    EXPECT_EQ(CAMERA_GetDirectorPhase(), 0);
    CAMERA_SetDirectorMode(2);
    EXPECT_EQ(CAMERA_GetDirectorPhase(), 1);
    CAMERA_SetDirectorMode(13);
    EXPECT_EQ(CAMERA_GetDirectorPhase(), 2);
}

TEST_F(Director, ShotRequestsAreDelayedIgnoredOrPostponed) {
    CAMERA_state.mode = 1;
    CAMERA_RequestShot(19, 0);
    EXPECT_EQ(CAMERA_GetCurrentShot(), 19);
    EXPECT_TRUE(CAMERA_IsShotActive());
    CAMERA_Director(1);
    EXPECT_EQ(current(), "Strikeout");
    // Shot 31 is no shot: it plays shot 0, and the director takes over again.
    CAMERA_RequestShot(31, 0);
    EXPECT_EQ(CAMERA_GetCurrentShot(), 0);
    EXPECT_FALSE(CAMERA_IsShotActive());

    CAMERA_RequestShot(19, 0);
    CAMERA_RequestShot(0, 60);
    CAMERA_RequestShot(0, 30); // shorter: ignored
    EXPECT_EQ(CAMERA_state.shotDelay, 60);
    CAMERA_RequestShot(0, 90); // longer: postpones the cut
    EXPECT_EQ(CAMERA_state.shotDelay, 90);
    for (int t = 0; t < 89; t++) CAMERA_Director(1);
    EXPECT_EQ(CAMERA_GetCurrentShot(), 19);
    CAMERA_Director(1);
    EXPECT_EQ(CAMERA_GetCurrentShot(), 0);
    // Asking again for the pending shot with a shorter delay takes the shorter one.
    CAMERA_RequestShot(19, 0);
    CAMERA_RequestShot(0, 60);
    CAMERA_RequestShotAgain(0, 10);
    EXPECT_EQ(CAMERA_state.shotDelay, 10);
    CAMERA_RequestShotAgain(0, 40);
    EXPECT_EQ(CAMERA_state.shotDelay, 10) << "a longer one is ignored";
    // A shot whose camera the set lacks ends at once.
    CAMERA_RequestShot(5, 0);
    CAMERA_Director(1);
    EXPECT_EQ(CAMERA_GetCurrentShot(), 0);
}

TEST_F(Director, TheReplayCameraCycles) {
    struct Case {
        int from, kind, derby, side1, to;
    } cases[] = {{7, 1, 0, 0, 0}, {5, 1, 1, 0, 7}, {5, 1, 0, 0, 6}, {2, 1, 0, 0, 3},
                 {3, 2, 0, 0, 7}, {0, 0, 0, 7, 6}, {0, 0, 0, 3, 3}};
    for (const Case &c : cases) {
        CAMERA_state.mode = 13;
        CAMERA_state.replayCamera = c.from;
        CAMERA_state.sideView[1] = c.side1;
        GAME_state[GAME_DERBY] = uint8_t(c.derby);
        GAME_state[GAME_REPLAYPLAYING] = 1;
        CAMERA_CycleReplayCamera(c.kind);
        EXPECT_EQ(CAMERA_state.mode, 12);
        EXPECT_EQ(CAMERA_GetReplayCamera(), c.to) << c.from << " kind " << c.kind;
    }
    GAME_state[GAME_DERBY] = 0;
    CAMERA_LeaveReplayCamera();
    GAME_state[GAME_REPLAYPLAYING] = 0;
    EXPECT_EQ(CAMERA_state.mode, 13);
}

TEST_F(Director, ZonesWidenTowardTheCurrentZone) {
    for (int z0 = -1; z0 < 7; z0++) EXPECT_EQ(CAMERA_ZoneOf(-100, 700, z0), 0) << z0;
    struct Case {
        int32_t x, z;
        int zone;
    } cases[] = {{200, -200, 5}, {-800, -300, 4}, {400, 800, 6},   {-4200, 900, 1},
                 {-3000, 3000, 2}, {-900, 4200, 3}, {-1440, 1440, 0}};
    for (const Case &c : cases) EXPECT_EQ(CAMERA_ZoneOf(c.x, c.z, -1), c.zone) << c.x << "," << c.z;
    // Just outside the infield's radius: outfield from the infield's own zone only once
    // past the widened edge.
    EXPECT_EQ(CAMERA_ZoneOf(-848 - 1190, 848 + 0, 0), 0);
    EXPECT_NE(CAMERA_ZoneOf(-848 - 1190, 848 + 0, 2), 0);
}

TEST_F(Director, TheViewDirectionFollowsTheSectorsAndHoldsOnTheirBorders) {
    for (int sector = 0; sector < 32; sector++) {
        const int code = CAMERA_sectorCodes[sector];
        if (code < 0) continue;
        CAMERA_live.yaw = sector * 2048 + 1024;
        EXPECT_EQ(CAMERA_ViewDirection(), code) << sector;
    }
    // Border sector 2 lies between codes 7 and 0: coming from 0 it keeps 0, coming from 7
    // it keeps 7, and from elsewhere it takes the sector before's code.
    CAMERA_live.yaw = 3 * 2048;
    EXPECT_EQ(CAMERA_ViewDirection(), 0);
    CAMERA_live.yaw = 2 * 2048 + 7;
    EXPECT_EQ(CAMERA_ViewDirection(), 0);
    CAMERA_live.yaw = 1 * 2048;
    EXPECT_EQ(CAMERA_ViewDirection(), 7);
    CAMERA_live.yaw = 2 * 2048;
    EXPECT_EQ(CAMERA_ViewDirection(), 7);
    CAMERA_live.yaw = 12 * 2048;
    EXPECT_EQ(CAMERA_ViewDirection(), 2);
    CAMERA_live.yaw = 2 * 2048 + 1;
    EXPECT_EQ(CAMERA_ViewDirection(), 7) << "the sector before";
}

TEST_F(Director, ThePitchThePlayAndTheCutsAfterIt) {
    CAMERA_state.sideView[0] = 2;
    CAMERA_state.sideView[1] = 3;
    // Batter up: the pre-pitch flag shows the batting view.
    GAME_state[259] = 1;
    CAMERA_AutoDirect();
    CAMERA_Update(1);
    EXPECT_EQ(CAMERA_state.mode, 0);
    EXPECT_EQ(current(), "View2");
    // The pitch: the batting view stays for 30 ticks, then the fielding view.
    GAME_state[259] = 0;
    int ticks = 0;
    while (CAMERA_state.mode == 0 && ticks < 100) {
        CAMERA_AutoDirect();
        CAMERA_Update(1);
        ticks++;
    }
    EXPECT_EQ(ticks, 31);
    EXPECT_EQ(CAMERA_state.mode, 1);
    EXPECT_EQ(current(), "View4") << "mode 1's word for view 3";
    // Fielding (play state 24): mode 2, then 3 once the ball has come down.
    GAME_playState = 24;
    CAMERA_AutoDirect();
    EXPECT_EQ(CAMERA_state.mode, 2);
    BALL_state.bounces = 1;
    CAMERA_AutoDirect();
    EXPECT_EQ(CAMERA_state.mode, 3);
    // The play is over: cut cameras, the first one a new-cut camera.
    GAME_state[260] = 1;
    CAMERA_AutoDirect();
    EXPECT_EQ(CAMERA_state.mode, 4);
    CAMERA_Update(1);
    const std::string first = current();
    EXPECT_TRUE(first == "NewCam0" || first == "NewCam1") << first;
    CAMERA_Update(1);
    EXPECT_EQ(current(), first) << "the cut holds";
    CAMERA_RequestHomeRunCut();
    CAMERA_Update(1);
    EXPECT_EQ(current().substr(0, 8), "Home Run");
    CAMERA_state.dirty = 1;
    CAMERA_Update(1);
    EXPECT_EQ(current().substr(0, 3), "Cut") << "then the phase table's cut list";
    // The next batter's pre-pitch flag ends the cuts.
    GAME_state[259] = 1;
    GAME_state[260] = 0;
    CAMERA_AutoDirect();
    EXPECT_EQ(CAMERA_state.mode, 0);
}

TEST_F(Director, TheManagersRowCamerasChangeAfterTheirWait) {
    CAMERA_managerCamera = 1;
    for (int r = 0; r < 5; r++) CAMERA_phaseTable.word[CAMERA_PHASE_ROWS + r] = 6 + r;
    CAMERA_phaseTable.word[CAMERA_PHASE_ROWCOUNT] = 5;
    CAMERA_SetDirectorMode(0);
    EXPECT_EQ(current(), "View6") << "row 0 at once for the first phase";
    // The ball's landing point up the first-base line: row 2, after 30 ticks.
    BALL_state.landingPoint[0] = -100, BALL_state.landingPoint[2] = 3000;
    CAMERA_SetDirectorMode(1);
    for (int t = 0; t < 29; t++) CAMERA_Director(1);
    EXPECT_EQ(current(), "View6") << "the previous row keeps running while it waits";
    CAMERA_Director(1);
    EXPECT_EQ(current(), "View8");
    // Rows beyond the table's row count become row 0.
    CAMERA_phaseTable.word[CAMERA_PHASE_ROWCOUNT] = 2;
    CAMERA_SetDirectorMode(0);
    for (int t = 0; t < 30; t++) CAMERA_Director(1);
    CAMERA_SetDirectorMode(1);
    for (int t = 0; t < 30; t++) CAMERA_Director(1);
    EXPECT_EQ(current(), "View6");
    CAMERA_managerCamera = 0;
}

TEST_F(Director, ABallBehindHomeTakesViewFour) {
    BALL_state.position[0] = 400, BALL_state.position[2] = -400;
    EXPECT_EQ(CAMERA_GetDirectorDefinition(1, 2, 0), CAMERA_phaseTable.word[11 + 4]);
    EXPECT_EQ(CAMERA_GetDirectorDefinition(1, 2, 1), CAMERA_phaseTable.word[11 + 6 + 2]);
    BALL_state.position[0] = -400, BALL_state.position[2] = 400;
    EXPECT_EQ(CAMERA_GetDirectorDefinition(1, 2, 0), CAMERA_phaseTable.word[11 + 2]);
}

// ---- Blends ----

TEST_F(Cameras, ABlendToItsTargetDoesNothingAndRetargetsKeepTheirRates) {
    CAMERA_View a{0, 0, 0, 160, 0, CAMERA_HANGLE, CAMERA_VANGLE};
    CAMERA_SetView(&a);
    CAMERA_View b = a;
    b.x = 3200;
    const int32_t d = CAMERA_BlendTo(&b);
    EXPECT_NEAR(d, 3200, 32);
    CAMERA_AdvanceBlend(64);
    const int32_t clock = CAMERA_GetBlendClock();
    EXPECT_EQ(CAMERA_BlendTo(&b), d) << "the same target starts nothing";
    EXPECT_EQ(CAMERA_GetBlendClock(), clock);
    CAMERA_View rates = b;
    rates.xRate = 999;
    EXPECT_EQ(CAMERA_BlendTo(&rates), d) << "rate words alone start nothing";
    EXPECT_EQ(CAMERA_GetBlendClock(), clock);
    // Retargeting: the speed just after equals the speed just before.
    const int32_t x0 = CAMERA_live.x;
    CAMERA_AdvanceBlend(1);
    const int32_t before = CAMERA_live.x - x0;
    CAMERA_View c = b;
    c.z = 3200;
    CAMERA_BlendTo(&c);
    const int32_t x1 = CAMERA_live.x;
    CAMERA_AdvanceBlend(1);
    EXPECT_NEAR(CAMERA_live.x - x1, before, 2);
    // At speed 1.0, 256 ticks end a blend.
    CAMERA_SetView(&a);
    CAMERA_BlendTo(&b);
    EXPECT_EQ(CAMERA_AdvanceBlend(256), 0x10000);
    EXPECT_FALSE(CAMERA_IsBlending());
    EXPECT_EQ(CAMERA_GetBlendClock(), -1);
    EXPECT_EQ(CAMERA_live.x, 3200);
    EXPECT_EQ(CAMERA_AdvanceBlend(10), 0x10000) << "no blend runs";
}

TEST_F(Cameras, AYawBlendTurnsTheShortWay) {
    CAMERA_View a{0xF000, 0, 0, 160, 0, CAMERA_HANGLE, CAMERA_VANGLE};
    CAMERA_SetView(&a);
    CAMERA_View b = a;
    b.yaw = 0x1000;
    CAMERA_BlendTo(&b);
    for (int t = 0; t < 255; t++) {
        CAMERA_AdvanceBlend(1);
        const int32_t yaw = CAMERA_live.yaw;
        EXPECT_TRUE(yaw >= -0x1000 && yaw <= 0x1000) << t << ": " << yaw;
    }
    CAMERA_AdvanceBlend(1);
    EXPECT_EQ(CAMERA_live.yaw, 0x1000);
}

TEST_F(Cameras, MaskedChannelsStayPut) {
    const uint8_t none[3] = {0, 0, 0};
    CAMERA_View a{0, 0, 0, 160, 0, CAMERA_HANGLE, CAMERA_VANGLE};
    CAMERA_SetView(&a);
    CAMERA_View b = a;
    b.x = 1600, b.yaw = 0x2000, b.horizontalAngle = 2 * CAMERA_HANGLE;
    CAMERA_SetBlendMasks(none, CAMERA_MASK_KEEP);
    CAMERA_BlendTo(&b);
    CAMERA_AdvanceBlend(128);
    EXPECT_EQ(CAMERA_live.x, 0);
    EXPECT_GT(CAMERA_live.yaw, 0);
    EXPECT_GT(CAMERA_live.horizontalAngle, CAMERA_HANGLE) << "view angles always blend";
    CAMERA_SetBlendMasks(nullptr, nullptr);
}

// ---- The manual replay camera: the pause menu owner's pad (controller slot 0) ----

// The pad held, as the pause menu reads it each tick.
static void hold(int buttons) {
    CONTROLLER_slots[0].heldButtons = uint16_t(buttons);
    PAUSE_ReadButtons();
}

TEST_F(Cameras, TheManualCameraMovesZoomsAndStaysInItsLimits) {
    GAME_state[GAME_REPLAYPLAYING] = 1;
    CAMERA_state.mode = 12;
    CAMERA_state.replayCamera = 7;
    CAMERA_state.manualReset = 1;
    hold(0);
    CAMERA_RunManualCamera();
    EXPECT_EQ(CAMERA_state.manualX, -1440);
    EXPECT_EQ(CAMERA_state.manualDistance, 800);
    const int32_t z = CAMERA_state.manualZ;
    hold(1); // up: along the yaw
    CAMERA_RunManualCamera();
    EXPECT_NE(CAMERA_state.manualZ, z);
    hold(0x2000 | 1); // zoom in and out: the distance
    for (int i = 0; i < 50; i++) CAMERA_RunManualCamera();
    EXPECT_EQ(CAMERA_state.manualDistance, 320);
    hold(0x2000 | 8);
    for (int i = 0; i < 50; i++) CAMERA_RunManualCamera();
    EXPECT_EQ(CAMERA_state.manualZoom, 98304);
    EXPECT_EQ(CAMERA_live.horizontalAngle, fixmul(98304, CAMERA_HANGLE));
    EXPECT_GE(CAMERA_live.y, 80);
    // Without a replay it gives way to mode 13.
    GAME_state[GAME_REPLAYPLAYING] = 0;
    CAMERA_RunManualCamera();
    EXPECT_EQ(CAMERA_state.mode, 13);
    hold(0);
}

// ---- The keyboard camera ----

TEST_F(Cameras, TheKeyboardCameraMovesTurnsAndZoomsByScanCode) {
    load({fixedat("A", 0, 400, 0)});
    CAMERA_View start{0, 0, 100, 200, 300, CAMERA_HANGLE, CAMERA_VANGLE};
    CAMERA_SetView(&start);
    CAMERA_state.mode = 13;
    CAMERA_freeCamera = 1;
    clearkeystate();
    CAMERA_Update(1); // the flag takes the director to mode 11, which copies the live view
    EXPECT_EQ(CAMERA_state.mode, 11);
    EXPECT_EQ(CAMERA_live.x, 100);
    struct Case {
        std::vector<int> keys;
        int32_t dx, dy, dz, dyaw, dh;
    } cases[] = {
        {{0x4d}, 64, 0, 0, 0, 0},         // right: along (cos yaw, sin yaw)
        {{0x4d, 2}, 16, 0, 0, 0, 0},      // slow
        {{0x48}, 0, 0, 64, 0, 0},         // up: forward
        {{3, 0x4d}, 0, 0, 0, 512, 0},     // with the 2 key the arrows turn
        {{4}, 0, 64, 0, 0, 0},            // the 3 key rises
        {{6}, 0, 0, 0, 0, 20},            // the 5 key widens
    };
    for (const Case &c : cases) {
        const CAMERA_View before = CAMERA_live;
        for (int k : c.keys) keystate[size_t(k)].store(1);
        CAMERA_Update(1);
        clearkeystate();
        EXPECT_EQ(CAMERA_live.x - before.x, c.dx) << c.keys[0];
        EXPECT_EQ(CAMERA_live.y - before.y, c.dy) << c.keys[0];
        EXPECT_EQ(CAMERA_live.z - before.z, c.dz) << c.keys[0];
        EXPECT_EQ(CAMERA_live.yaw - before.yaw, c.dyaw) << c.keys[0];
        EXPECT_EQ(CAMERA_live.horizontalAngle - before.horizontalAngle, c.dh) << c.keys[0];
        EXPECT_EQ(CAMERA_live.verticalAngle, CAMERA_live.horizontalAngle * 4187 / 5461);
    }
    CAMERA_freeCamera = 0;
    CAMERA_Update(1);
    EXPECT_EQ(CAMERA_state.mode, 13) << "clearing the flag gives the camera back";
}

} // namespace
