// The mode loop driven by a scripted front end, movie player and game.
#include "../lib/displaytest.h"

#include "fatal.h"
#include "fe.h"
#include "gamestate.h"
#include "main.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

struct Turn {
    int answer;                      // what the front end answers
    bool demo = false;               // the front end has set up a demo game
    int movie = 0;                   // the attract movie's answer: non-zero when interrupted
    uint8_t run = GAME_RUN_FINISHED; // how the game ends
};

std::deque<Turn> script;
std::vector<int> frontendstates, clips;
std::vector<uint32_t> frontendticks;
Turn current;

int scriptedfrontend(int state) {
    frontendstates.push_back(state);
    frontendticks.push_back(tickcount.load());
    current = script.front();
    script.pop_front();
    GAME_state[GAME_DEMO] = current.demo ? 1 : 0;
    return current.answer;
}

int scriptedclip(int index) {
    clips.push_back(index);
    return current.movie;
}

void scriptedgame(int) { GAME_state[GAME_RUNSTATE] = current.run; }

class ModeLoop : public testing::Test {
  protected:
    void SetUp() override {
        // The mode loop runs after the library start-up has cleared the fatal reports; a
        // player file missing when the loop reloads it is then only logged.
        fatalreports.store(0);
        // A game opens its display and gives the front end's back when it ends.
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1); // waits on this thread run the ticks themselves
        inittimer(100);
        MAIN_hooks = {scriptedfrontend, scriptedclip, scriptedgame};
        MAIN_modeState = 0;
        script.clear();
        frontendstates.clear();
        frontendticks.clear();
        clips.clear();
    }
    void TearDown() override { displaytest::finish(); }
    void run() {
        while (!script.empty()) MAIN_ModeStep();
    }
};

TEST_F(ModeLoop, ModeStatesAndAttractClips) {
    script = {
        {1},                               // a game that runs to its end
        {2, true},                         // attract from the menus: clip 0, demo to its end
        {2, true},                         // attract goes on: clip 1
        {2, true},                         // clip 2
        {2, true},                         // clip 3
        {2, true},                         // clip 0 again
        {2, true, 1},                      // clip 1, interrupted
        {0},                               // nothing chosen: called again, same state
        {1, false, 0, GAME_RUN_ABANDONED}, // a quit game
        {2, true},                         // attract from the menus restarts at clip 0
        {2, true, 0, GAME_RUN_ABANDONED},  // clip 1; the demo game was quit
    };
    run();
    EXPECT_EQ(frontendstates, (std::vector<int>{0, 1, 3, 3, 3, 3, 3, 2, 2, 2, 3}));
    EXPECT_EQ(clips, (std::vector<int>{0, 1, 2, 3, 0, 1, 0, 1}));
    EXPECT_EQ(MAIN_modeState, 2);
    // The front end is entered after its one-second wait every time.
    for (size_t i = 1; i < frontendticks.size(); i++)
        EXPECT_GE(frontendticks[i] - frontendticks[i - 1], 100u) << i;
}

TEST_F(ModeLoop, FinishedDemoGameGoesOnWithAttract) {
    script = {{1, true}, {0}};
    run();
    EXPECT_EQ(frontendstates, (std::vector<int>{0, 3}));
}

TEST_F(ModeLoop, GamesStirTheSeedsAndStepTheCounter) {
    FE_settings.byte(FE_GAMECOUNTER) = 3;
    const uint32_t before = FE_settings.word(FE_SEEDWORDS);
    script = {{1}, {1}};
    run();
    EXPECT_NE(FE_settings.word(FE_SEEDWORDS), before);
    EXPECT_EQ(FE_settings.byte(FE_GAMECOUNTER), 0); // 3 -> 4 -> 0
}

TEST_F(ModeLoop, DerbyMarksItsEndUnlessQuit) {
    FE_settings.byte(FE_GAMEMODE) = 5;
    script = {{1}};
    run();
    EXPECT_EQ(FE_settings.byte(FE_DERBYDONE), 1);
    script = {{1, false, 0, GAME_RUN_ABANDONED}};
    run();
    EXPECT_EQ(FE_settings.byte(FE_DERBYDONE), 0);
    FE_settings.byte(FE_GAMEMODE) = 0;
}

TEST(ModeLoopSetup, ResetGameTypeAndControllerSlots) {
    FE_settings.byte(FE_GAMEMODE) = 3;
    FE_settings.byte(FE_DHRULE) = 1;
    GAME_state[GAME_DEMO] = 1;
    FE_gameTypeWord = 7;
    MAIN_ResetGameType();
    EXPECT_EQ(FE_settings.byte(FE_GAMEMODE), 0);
    EXPECT_EQ(FE_settings.byte(FE_DHRULE), 0);
    EXPECT_EQ(GAME_state[GAME_DEMO], 0);
    EXPECT_EQ(FE_gameTypeWord, -1);
    MAIN_ResetControllerSlots();
    for (int slot = 0; slot < 8; slot++) EXPECT_EQ(GAME_state[GAME_CONTROLLERSIDES + slot], 2);
    EXPECT_EQ(MAIN_KeyHookAccept(0, 0x5B), 1);
}

} // namespace
