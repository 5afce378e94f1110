// The renderer's game set-up without a display: the game numbers each light rule, the
// uniforms and the wind draw, the wind itself, the stadium record, the text measure and
// the animation step.
#include "../game/gamefixture.h"

#include "ball.h"
#include "fepreopt.h"
#include "font.h"
#include "gamereset.h"
#include "r3dgame.h"
#include "stadinfo.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

using gametest::GameFixture;

namespace {

// How many game numbers a call draws: the state after it, found from the state before.
template <typename F> int drawsof(F &&call) {
    uint32_t before[6];
    std::memcpy(before, GAME_randomState, sizeof(before));
    call();
    uint32_t after[6];
    std::memcpy(after, GAME_randomState, sizeof(after));
    std::memcpy(GAME_randomState, before, sizeof(before));
    for (int n = 0; n <= 32; n++) {
        if (std::memcmp(GAME_randomState, after, sizeof(after)) == 0) return n;
        GAME_Random();
    }
    return -1;
}

R3D_StadiumRecord record(int fixed, int varying) {
    R3D_StadiumRecord r = R3D_StadiumInfo[0];
    r.fixedLight = fixed;
    r.varyingLight = varying;
    return r;
}

TEST(R3DGame, TheGameNumbersOfEachLightRule) {
    struct Case {
        int fixed, varying, sky;
        char rule;
        int draws;
    };
    const Case cases[] = {
        {1, 0, 2, 'B', 2},                    // fixed light, day sky
        {0, 2, 0, 'B', 2},                    // night sky
        {0, 1, 1, 'B', 2}, {0, 0, 2, 'D', 4}, // day, light that does not vary
        {0, 0, 3, 'D', 4},
    };
    for (uint32_t seed = 1; seed < 30; seed++) {
        const uint32_t words[6] = {seed, seed * 3, 7, 9, seed * seed, 11};
        GAME_SeedRandom(words);
        for (const Case &c : cases) {
            const R3D_StadiumRecord r = record(c.fixed, c.varying);
            EXPECT_EQ(drawsof([&] { R3D_DrawLight(r, c.sky); }), c.draws);
            EXPECT_EQ(R3D_light.rule, c.rule);
            if (c.rule == 'B') {
                EXPECT_EQ(R3D_light.b, R3D_light.a);
                EXPECT_EQ(R3D_light.c, R3D_light.d);
            } else {
                EXPECT_GE(R3D_light.d, R3D_light.c + 13107);
            }
        }
        // Rule E: one more draw picks D's slopes (a third of the time) or B's.
        const R3D_StadiumRecord e = record(0, 2);
        const int n = drawsof([&] { R3D_DrawLight(e, 2); });
        EXPECT_EQ(R3D_light.rule, 'E');
        EXPECT_EQ(n, R3D_light.c == R3D_light.d ? 4 : 5);
        EXPECT_LT(R3D_light.startAngle, 1.5708f);
    }
}

TEST(R3DGame, AlternateUniformDraws) {
    struct Case {
        int home, away, byte, derby;
        int draws;
        int worn; // -1: by chance
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 3}, {0, 1, 4, 0, 0, 3},  {3, 1, 0, 0, 0, 2}, {0, 2, 4, 0, 0, 1},
        {0, 1, 9, 0, 0, 1}, {0, 1, 7, 0, 2, -1}, {0, 1, 7, 1, 0, 0}, {30, 31, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        uint8_t worn = 0;
        EXPECT_EQ(
            drawsof([&] { worn = R3D_DrawAlternateUniforms(c.home, c.away, c.byte, c.derby); }),
            c.draws);
        if (c.worn >= 0) {
            EXPECT_EQ(worn, c.worn) << c.home << " " << c.away << " " << c.byte;
        }
    }
}

TEST(R3DGame, WindSpeedOfARange) {
    struct Case {
        int32_t a, b, s, speed;
    };
    const Case cases[] = {
        {0, 0, 65532, 0},        // a park without wind
        {10, 6, 0, 0},           // a zero draw
        {10, 6, 32768, 2932353}, // half the range
        {8, 4, 65532, 4691478},
    };
    for (const Case &c : cases) EXPECT_EQ(R3D_WindSpeed(c.a, c.b, c.s), c.speed);
}

class R3DGameSetup : public GameFixture {};

TEST_F(R3DGameSetup, TheWindIsDrawnFromTheRecordOfTheGamesStadium) {
    struct Case {
        int stadium, option, sky;
        int draws;
    };
    for (const Case c : {Case{1, 1, 2, 5}, Case{0, 1, 2, 8}, Case{0, 0, 2, 0}, Case{8, 1, 0, 5}}) {
        startgame(c.stadium, 2, 17);
        FE_settings.byte(FE_WINDBYTE) = uint8_t(c.option);
        FE_settings.byte(FE_SKY) = uint8_t(c.sky);
        R3D_InitGame();
        EXPECT_EQ(R3D_stadiumRecord, &R3D_StadiumInfo[size_t(c.stadium)]);
        EXPECT_EQ(drawsof(R3D_ChooseWind), c.draws) << c.stadium;
        const R3D_StadiumRecord &r = R3D_StadiumInfo[size_t(c.stadium)];
        if (!c.option || (r.nightWindA == 0 && r.nightWindB == 0 && c.sky == 0)) {
            EXPECT_EQ(WIND_speed, 0);
        }
        if (r.windRule == R3D_WINDANYDIRECTION) {
            EXPECT_LT(WIND_angle, 32768);
        }
        R3D_ShutdownGame();
    }
}

// The pre-game options screen stores its choices; the game's set-up draws the wind from
// them, and a long fly carries differently only when the wind choice is on: the errors
// choice, a byte away in the settings, leaves the flight alone.
TEST_F(R3DGameSetup, ThePreGameWindChoiceReachesBallFlightAndTheErrorsChoiceDoesNot) {
    struct Case {
        int wind, errors;
    };
    double carried[4] = {};
    int32_t speeds[4] = {};
    const Case cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        startgame(0, 2, 17); // a park whose wind blows out to centre
        FE_settings.byte(FE_SKY) = 2;
        int32_t v[FEPREOPT_COUNT];
        FEPREOPT_Load(v);
        v[FEPREOPT_WIND] = cases[i].wind;
        v[FEPREOPT_ERRORS] = cases[i].errors;
        FEPREOPT_Store(v);
        R3D_InitGame();
        R3D_ChooseWind();
        BALL_LoadSurface();
        speeds[i] = WIND_speed;
        GAME_ticksPending = 1;
        const int32_t contact[3] = {0, 48, 0};
        BALL_LaunchHit(contact, 39, 8192, 5097); // 100 mph toward centre, 28 degrees up
        for (int t = 0; t < 2000 && !BALL_state.bounces; t++) BALL_BattedTick();
        carried[i] = std::hypot(BALL_state.position[0], BALL_state.position[2]);
        R3D_ShutdownGame();
    }
    EXPECT_EQ(speeds[0], 0);
    EXPECT_EQ(speeds[1], 0) << "the errors choice blew wind";
    EXPECT_GT(speeds[2], 0) << "the wind choice did not reach the game";
    EXPECT_EQ(speeds[3], speeds[2]);
    EXPECT_EQ(carried[1], carried[0]);
    EXPECT_NE(carried[2], carried[0]);
    EXPECT_EQ(carried[3], carried[2]);
}

TEST_F(R3DGameSetup, TheSetUpDrawsTheLightThenTheUniforms) {
    struct Case {
        int uniformByte, derby, draws;
    };
    for (const Case c : {Case{0, 0, 2}, Case{7, 0, 4}, Case{7, 1, 2}, Case{9, 0, 2}}) {
        startgame(0, 1, 23);
        FE_settings.byte(FE_SKY) = 1; // a night: the light takes two numbers
        GAME_block.uniformByte = uint8_t(c.uniformByte);
        GAME_state[GAME_DERBY] = uint8_t(c.derby);
        EXPECT_EQ(drawsof([] { R3D_InitGame(); }), c.draws) << c.uniformByte << " " << c.derby;
        R3D_ShutdownGame();
    }
}

TEST_F(R3DGameSetup, StadiumNumbersWrapAndStadium31IsAClearNight) {
    startgame(31, 2, 17);
    GAME_block.stadium = 31 + 33;
    FE_settings.byte(FE_SKY) = 3;
    R3D_InitGame();
    EXPECT_EQ(GAME_block.stadium, 31);
    EXPECT_EQ(FE_settings.byte(FE_SKY), 0);
    EXPECT_EQ(R3D_light.rule, 'B');
    R3D_ShutdownGame();
}

TEST_F(R3DGameSetup, TextWidthsFromTheGameFont) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    EXPECT_EQ(R3D_TextWidth(""), 0);
    EXPECT_EQ(R3D_TextWidth(nullptr), 0);
    const int i = R3D_TextWidth("i"), w = R3D_TextWidth("W");
    EXPECT_GT(i, 0);
    EXPECT_GT(w, i);
    EXPECT_EQ(R3D_TextWidth("iW"), i + w);
    // With a font current, the measure is that font's, 256 characters at most.
    const TEXTSTATE kept = textstate;
    initfontdraw();
    ASSERT_EQ(setfont(systemfont()), 1);
    const std::string wide(300, 'W');
    EXPECT_EQ(R3D_TextWidth("iW"), textpixels("iW"));
    EXPECT_EQ(R3D_TextWidth(wide.c_str()), 256 * textpixels("W"));
    textstate = kept;
    R3D_ShutdownGame();
}

TEST_F(R3DGameSetup, TheAnimationStepPosesOnlyThosePresent) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    startgame(1, 2, 3);
    GAME_ResetForGame();
    ASSERT_NE(ANIM_MotionBank, nullptr);
    GAME_Actor &on = GAME_actors[1], &off = GAME_actors[2];
    on.teamBits |= GAME_TB_ONFIELD;
    off.teamBits &= ~GAME_TB_ONFIELD;
    for (GAME_Actor *a : {&on, &off}) ANIM_StartSequence(&a->anim, 0, 0, 0);
    GAME_umpires[0].moving = 1;
    ANIM_StartSequence(&GAME_umpires[0].anim, 0, 0, 0);
    R3D_AnimateActors();
    EXPECT_EQ(on.anim.lastSequence, 0);
    EXPECT_EQ(GAME_umpires[0].anim.lastSequence, 0);
    EXPECT_NE(off.anim.lastSequence, 0);
    // The pose gives the joints places near the actor.
    int32_t hand[3];
    ANIM_GetJointPosition(&on.anim, ANIM_J_RHAND, hand);
    EXPECT_LT(std::abs(hand[0] - on.position[0]), 200);
    EXPECT_LT(std::abs(hand[2] - on.position[2]), 200);
    GAME_Shutdown();
}

} // namespace
