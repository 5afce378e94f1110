// The rules of the end of a game, the plate-crossing cell of a pitch and the zone of a ball
// dropping in front of the plate, on prepared game states.
#include "ball.h"
#include "batter.h"
#include "gameblock.h"
#include "playstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Situation {
    int inning, batting, outs, home, visitors, limit, over;
};

TEST(PlayState, GameOverFollowsTheRules) {
    const Situation cases[] = {
        {5, 1, 3, 4, 0, 255, 0},  // early innings never end the game
        {9, 1, 3, 3, 1, 255, 1},  // the home side leads after the top of the ninth
        {9, 1, 3, 1, 3, 255, 0},  // the visitors lead: the home half is played
        {9, 1, 2, 3, 1, 255, 0},  // the top half is not over yet
        {9, 0, 0, 4, 3, 255, 1},  // the walk-off run ends it at once
        {9, 0, 3, 2, 2, 255, 0},  // a tie goes on into extra innings
        {9, 0, 3, 2, 2, 9, 1},    // unless the tie limit is reached
        {10, 0, 3, 2, 5, 255, 1}, // the visitors win in extra innings
        {12, 0, 1, 2, 2, 255, 0}, // a tied home half with outs to go
    };
    for (const Situation &c : cases) {
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_REGULATION] = 9;
        GAME_state[GAME_TIEDLIMIT] = uint8_t(c.limit);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        GAME_score[0] = uint8_t(c.home);
        GAME_score[4] = uint8_t(c.visitors);
        EXPECT_EQ(GAME_IsGameOver(), c.over)
            << "inning " << c.inning << " side " << c.batting << " outs " << c.outs;
    }
    GAME_score[0] = GAME_score[4] = 3;
    EXPECT_EQ(GAME_WinningSide(), 1); // a tie answers 1
    GAME_score[0] = 4;
    EXPECT_EQ(GAME_WinningSide(), 0);
}

TEST(PlayState, PitchLocationCell) {
    GAME_state[GAME_ZONE + 1] = 69;            // top
    GAME_state[GAME_ZONE + 2] = 32;            // bottom
    GAME_state[GAME_ZONE + 3] = uint8_t(-16);  // left
    GAME_state[GAME_ZONE + 4] = 16;            // right
    const struct {
        int32_t x, y, z;
        int cell;
    } cases[] = {
        {-12, 32, -11, 0},      // on the bottom left corner
        {100, 200, 100, 255},   // far outside: the last column and row
        {0, 50, 0, 8 * 16 + 7}, // the middle
    };
    for (const auto &c : cases) {
        BALL_state.plateCrossing[0] = c.x;
        BALL_state.plateCrossing[1] = c.y;
        BALL_state.plateCrossing[2] = c.z;
        EXPECT_EQ(GAME_PitchLocationCell(), c.cell) << c.x << "," << c.y << "," << c.z;
    }
    GAME_state[GAME_ZONE + 4] = uint8_t(-16); // an empty range across: column 0
    BALL_state.plateCrossing[0] = BALL_state.plateCrossing[2] = 100;
    EXPECT_EQ(GAME_PitchLocationCell() >> 4, 0);
}

TEST(PlayState, BallDroppingInFrontOfThePlate) {
    GAME_state[GAME_HITKIND] = BATTER_FLY;
    EXPECT_EQ(GAME_BattedBallZone(-100, 200, 0), 9);
    EXPECT_EQ(GAME_BattedBallZone(-3000, 3000, 1), 9); // the cached zone
}

} // namespace
