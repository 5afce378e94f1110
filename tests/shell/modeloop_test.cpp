// The mode loop driven by a scripted front end, movie player and game.
#include "../lib/displaytest.h"

#include "eventlog.h"
#include "fatal.h"
#include "fe.h"
#include "fesound.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamestate.h"
#include "main.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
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

// Each game leaves an event log of its own: n bytes of the value n.
int gamesPlayed = 0;
std::vector<int> cardsettings; // the 3D card setting each game started with
void scriptedgame(int) {
    cardsettings.push_back(FE_settings.byte(FE_USE3DCARD));
    GAME_state[GAME_RUNSTATE] = current.run;
    const int n = ++gamesPlayed;
    GAME_block.eventLog.length = uint16_t(n);
    for (int i = 0; i < n; i++) GAME_block.eventLog.bytes[i] = uint8_t(n);
}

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

// The sound screen's acceleration option chooses each game's renderer, whatever a loaded
// league's settings carried.
TEST_F(ModeLoop, TheAccelerationOptionChoosesTheRenderer) {
    cardsettings.clear();
    for (int accel : {0, 1, 0}) {
        FE_accelOption = accel;
        FE_settings.byte(FE_USE3DCARD) = uint8_t(1 - accel);
        script = {{1}};
        run();
    }
    EXPECT_EQ(cardsettings, (std::vector<int>{0, 1, 0}));
    FE_accelOption = 1;
    FE_settings.byte(FE_USE3DCARD) = 1;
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

// With QV_EVENTLOG_DIR each game's log (its bytes in use) is written there, numbered from
// the run's first game; a folder that cannot be written to is reported and play goes on.
TEST_F(ModeLoop, EachGamesEventLogIsWrittenToTheFolderAskedFor) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qvmodeloop" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("QV_EVENTLOG_DIR", dir.c_str(), 1);
    gamesPlayed = 0;
    script = {{1}, {1, false, 0, GAME_RUN_ABANDONED}};
    run();
    const auto read = [&](const char *name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = read("game1-log.bin"), second = read("game2-log.bin");
    EXPECT_EQ(first, std::string(1, '\x01'));
    EXPECT_EQ(second, std::string(2, '\x02'));
    // A length past the record is cut to the record.
    GAME_block.eventLog.length = GAMELOG_SIZE + 10;
    EXPECT_TRUE(MAIN_WriteEventLog());
    EXPECT_EQ(read("game3-log.bin").size(), size_t(GAMELOG_SIZE));
    setenv("QV_EVENTLOG_DIR", (dir / "missing").c_str(), 1);
    EXPECT_FALSE(MAIN_WriteEventLog());
    unsetenv("QV_EVENTLOG_DIR");
    EXPECT_TRUE(MAIN_WriteEventLog());
    std::filesystem::remove_all(dir);
}

TEST(ModeLoopSetup, TimerRateFromTheEnvironment) {
    const struct {
        const char *text;
        int rate;
    } cases[] = {{nullptr, 100}, {"", 100},     {"1000", 1000}, {"1", 1},    {"250", 250},
                 {"0", 100},     {"1001", 100}, {"60hz", 100},  {"-5", 100}, {"99999999999", 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        if (c.text)
            setenv("QV_TIMER_RATE", c.text, 1);
        else
            unsetenv("QV_TIMER_RATE");
        EXPECT_EQ(MAIN_TimerRate(), c.rate);
    }
    unsetenv("QV_TIMER_RATE");
}

TEST(ModeLoopSetup, GamePaceFromTheEnvironment) {
    const struct {
        const char *text;
        int pace;
    } cases[] = {{nullptr, 1}, {"", 1},   {"1", 1},    {"4", 4},   {"10", 10},
                 {"0", 1},     {"11", 1}, {"-2", 1},   {"3x", 1},  {"99999999999", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        if (c.text)
            setenv("QV_GAME_PACE", c.text, 1);
        else
            unsetenv("QV_GAME_PACE");
        EXPECT_EQ(MAIN_GamePace(), c.pace);
    }
    unsetenv("QV_GAME_PACE");
}

// QV_GAME_SEED makes each game's seed words as qvgame's --seed makes its game G's (G the
// games this run has seeded); unset, or anything but a seed, leaves them to the generator.
TEST(ModeLoopSetup, GameSeedFromTheEnvironment) {
    // qvgame's words of game g of a run seeded with n.
    auto qvgamewords = [](uint32_t n, uint32_t g) {
        std::vector<uint32_t> words;
        uint32_t v = n * 2654435761u + g * 40503u + 0x9e3779b9u;
        for (int i = 0; i < 6; i++) {
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            words.push_back(v);
        }
        return words;
    };
    auto stirred = [] {
        MAIN_StirRandom();
        std::vector<uint32_t> words;
        for (int i = 0; i < 6; i++) words.push_back(FE_settings.word(FE_SEEDWORDS + 4 * i));
        return words;
    };
    const struct {
        const char *text;
        int seed;
    } cases[] = {{nullptr, -1}, {"", -1}, {"0", 0}, {"5", 5}, {"2147483647", 2147483647},
                 {"-1", -1}, {"2147483648", -1}, {"7a", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        if (c.text)
            setenv("QV_GAME_SEED", c.text, 1);
        else
            unsetenv("QV_GAME_SEED");
        EXPECT_EQ(MAIN_GameSeed(), c.seed);
    }

    // Seeded: the run's first game and its second, whatever the generator holds.
    setenv("QV_GAME_SEED", "5", 1);
    randseed(1);
    EXPECT_EQ(stirred(), qvgamewords(5, 1));
    randseed(2);
    EXPECT_EQ(stirred(), qvgamewords(5, 2));
    // Unseeded: drawn from the generator, the same from the same state.
    for (const char *text : {static_cast<const char *>(nullptr), "seven"}) {
        SCOPED_TRACE(text ? text : "unset");
        if (text)
            setenv("QV_GAME_SEED", text, 1);
        else
            unsetenv("QV_GAME_SEED");
        randseed(9);
        const std::vector<uint32_t> drawn = stirred();
        randseed(9);
        EXPECT_EQ(stirred(), drawn);
        randseed(10);
        EXPECT_NE(stirred(), drawn);
        EXPECT_NE(drawn, qvgamewords(5, 3));
    }
    unsetenv("QV_GAME_SEED");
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
