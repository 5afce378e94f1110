// The roles the animation keeps in each player's part as a game plays: the fielding side's
// players (the heads' cap or helmet and the bodies' choice read it), that side's catcher,
// and the ball's holder, following the half-innings.
#include "gamefixture.h"

#include "anim.h"
#include "hud.h"
#include "hudnotice.h"
#include "playerdb.h"
#include "strategy.h"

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
    // The game is left where it stands, not quit: nothing is kept for the next game to
    // resume (a game torn down while it runs is kept as the suspended game).
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    EXPECT_TRUE(batted[0] && batted[1]);
    EXPECT_TRUE(held);
    EXPECT_GT(checked, 1000) << "the game's own updates set the fielding bit";
}

// A player whose side has changed carries the role-change mark; one who comes in does not,
// whatever his hand, so the booth calls him a pinch hitter.
TEST_F(AnimRoles, ARoleChangeMarksThePlayerAndASubstituteStartsUnmarked) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    gametest::seedgame(5, 0);
    startgame(3, 7, 7, 3);
    GAME_SetUpGame(0);
    // Into the second inning, with its first batter up: as the first ends, the last batter of
    // the other side is still the game's batter for a few ticks.
    auto firstbatterup = [] {
        const bool visitors = (GAME_actors[GAME_block.batter].teamBits & GAME_TB_SIDE) != 0;
        return GAME_state[GAME_INNING] == 2 && GAME_state[GAME_OUTS] == 0 &&
               visitors == (GAME_state[GAME_BATTINGSIDE] != 0);
    };
    for (int ticks = 0; ticks < 40000 && GAME_state[GAME_INNING] < 3 && !firstbatterup();)
        ticks += step(4, 4);
    ASSERT_TRUE(firstbatterup());
    for (int i = 0; i < GAME_ACTORS; i++) {
        if ((GAME_actors[i].teamBits & GAME_TB_ONFIELD) && GAME_actors[i].anim.ownerPlayer) {
            EXPECT_TRUE(GAME_actors[i].flagWord & GAME_FW_ROLECHANGED) << "actor " << i;
        }
    }

    const int side = GAME_state[GAME_BATTINGSIDE] ? 1 : 0;
    GAME_Actor &batter = GAME_actors[GAME_block.batter];
    const int position = batter.fieldingSlot;
    auto bats = [&](int slot) { return PLAYERDB_GetAttribute(&GAME_block.gamePlayers[side][slot], 7); };
    const int starter = int(batter.teamBits & GAME_TB_SLOT);
    int bench = -1;
    for (int slot = 0; slot < GAME_ROSTERSLOTS && bench < 0; slot++) {
        bool playing = false;
        for (int i = 0; i < GAME_ACTORS; i++)
            playing = playing || (((GAME_actors[i].teamBits & GAME_TB_SIDE) != 0) == (side == 1) &&
                                  int(GAME_actors[i].teamBits & GAME_TB_SLOT) == slot);
        if (!playing && HUD_RosterPlayer(side, slot) && bats(slot) != bats(starter) &&
            bats(slot) != 2 && bats(starter) != 2)
            bench = slot;
    }
    ASSERT_GE(bench, 0) << "no bench hitter of the other hand";
    ASSERT_EQ(MANAGE_MovePlayer(side, position, bench), 1);
    EXPECT_FALSE(batter.flagWord & GAME_FW_ROLECHANGED);
    EXPECT_EQ((batter.anim.flags & ANIM_MIRRORED) != 0, bats(bench) == 1);
    step(8, 4);
    EXPECT_FALSE(batter.flagWord & GAME_FW_ROLECHANGED) << "his side has not changed";
    HUD_substitutionQueue.count[side] = 1;
    HUD_substitutionQueue.incoming[side][0] = uint8_t(bench);
    HUD_substitutionQueue.position[side][0] = uint8_t(position);
    EXPECT_EQ(HUD_SubstitutionRole(side, 0), position == 1 ? 13 : 11);
    GAME_TearDownGame();
}

} // namespace
