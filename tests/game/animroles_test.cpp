// The roles the animation keeps in each player's part as a game plays: the fielding side's
// players (the heads' cap or helmet and the bodies' choice read it), that side's catcher,
// and the ball's holder, following the half-innings.
#include "gamefixture.h"

#include "anim.h"

#include <gtest/gtest.h>

namespace {

class AnimRoles : public gametest::GameFixture {};

TEST_F(AnimRoles, FieldingSideCatcherAndBallHolderFollowThePlay) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    gametest::seedgame(5, 0);
    startgame(3, 7, 5, 3);
    GAME_SetUpGame(0);
    bool batted[2] = {false, false}, held = false;
    int checked = 0;
    for (int ticks = 0; ticks < 20000 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING;) {
        ticks += step(4, 4);
        const int batting = GAME_state[GAME_BATTINGSIDE] ? 1 : 0;
        batted[batting] = true;
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            if (!(a.teamBits & GAME_TB_ONFIELD) || a.anim.ownerPlayer == 0) continue;
            const bool fielding = ((a.teamBits & GAME_TB_SIDE) ? 1 : 0) != batting;
            // The sides hold through a half-inning: the part already says so, or the
            // change came in the frame's last tick.
            const uint32_t before = a.anim.flags;
            ANIM_UpdateHandedness(&a.anim);
            const uint32_t after = a.anim.flags;
            ASSERT_EQ((after & ANIM_FIELDING) != 0, fielding) << "actor " << i;
            ASSERT_EQ((after & ANIM_CATCHER) != 0, fielding && i == GAME_block.catcher) << i;
            ASSERT_EQ((after & ANIM_HOLDSBALL) != 0, i == GAME_block.ballHolder) << i;
            ASSERT_EQ(after & ANIM_MIRRORED, before & ANIM_MIRRORED) << i;
            checked += (before & ANIM_FIELDING) == (after & ANIM_FIELDING);
            held = held || (after & ANIM_HOLDSBALL);
        }
    }
    GAME_TearDownGame();
    EXPECT_TRUE(batted[0] && batted[1]);
    EXPECT_TRUE(held);
    EXPECT_GT(checked, 1000) << "the game's own updates set the fielding bit";
}

} // namespace
