// The in-game loop: the game's random numbers, pacing, frame timing, the tick gate, the
// demo's end, the suspended game of a quit, and whole headless games under the manual
// clock with a scripted play state.
#include "gamefixture.h"

#include "audio.h"
#include "camera.h"
#include "crowd.h"
#include "link.h"
#include "pbp.h"
#include "gamereset.h"
#include "pause.h"
#include "platclock.h"
#include "random.h"
#include "replay.h"
#include "save.h"
#include "snapshot.h"
#include "strategy.h"
#include "userrec.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

using gametest::GameFixture;

namespace {

void setstate(std::array<uint32_t, 6> s) { std::memcpy(GAME_randomState, s.data(), 24); }
std::array<uint32_t, 6> getstate() {
    std::array<uint32_t, 6> s;
    std::memcpy(s.data(), GAME_randomState, 24);
    return s;
}

TEST(GameRandom, StartsFromWordsThatAreNotAllZero) {
    const std::array<uint32_t, 6> start = getstate();
    EXPECT_NE(start, (std::array<uint32_t, 6>{}));
    EXPECT_NE(GAME_Random(), 0u);
}

TEST(GameRandom, ValuesAndCarries) {
    struct Case {
        std::array<uint32_t, 6> before;
        uint32_t value;
        std::array<uint32_t, 6> after;
    };
    const Case cases[] = {
        // From all zeros the counter starts the chain.
        {{0, 0, 0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 1}},
        {{0, 0, 0, 0, 0, 1}, 1, {1, 1, 1, 1, 1, 2}},
        {{1, 1, 1, 1, 1, 2}, 7, {7, 6, 5, 4, 3, 3}},
        // s4 + s5 carries into the next word.
        {{0, 0, 0, 0, 0xffffffffu, 2}, 2, {2, 2, 2, 2, 1, 3}},
        // The counter wraps s5 only.
        {{0, 0, 0, 0, 0xffffffffu, 0xffffffffu},
         0xffffffffu,
         {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0}},
        // The counter wraps all of s5..s1: s0 and the value rise by one.
        {{5, 0, 0, 0, 0, 0xffffffffu}, 5, {5, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        setstate(c.before);
        EXPECT_EQ(GAME_Random(), c.value);
        EXPECT_EQ(getstate(), c.after);
    }
}

TEST(GameRandom, SameWordsSameNumbersAsTheLibrary) {
    const uint32_t words[6] = {0x12345678u, 0x9abcdef0u, 0xfffffff0u, 7, 0xfffffffeu, 0xffffff00u};
    GAME_SeedRandom(words);
    for (int i = 0; i < 5000; i++) {
        const uint32_t library = randnext();
        ASSERT_EQ(GAME_Random(), library) << "draw " << i;
    }
    GAME_SeedRandom(words);
    const int r = GAME_Rand15();
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 32767);
}

// ---------------------------------------------------------------------------------------

int producedafter(int calls, int state, int option) {
    GAME_paceAccumulator.store(0);
    GAME_ticksProduced.store(0);
    GAME_tickClock.store(0);
    GAME_pacePlayState.store(state);
    GAME_paceSpeedOption.store(option);
    for (int i = 0; i < calls; i++) GAME_PaceTimerTick();
    EXPECT_EQ(GAME_tickClock.load(), 0) << "the clock counts ticks run, not produced";
    return GAME_ticksProduced.load();
}

TEST(GamePacing, TicksPerThousandTimerTicksBySpeedOptionAndState) {
    struct Case {
        int option, state, perSecond;
    };
    const Case cases[] = {
        {2, 0, 60},  {2, 17, 60}, {0, 9, 60},  {0, 10, 53}, {0, 24, 53},
        {0, 25, 60}, {1, 10, 57}, {1, 30, 60}, {3, 5, 73},  {3, 12, 73},
        {4, 0, 80},  {4, 17, 80}, {5, 12, 60}, {6, 12, 60}, {7, 12, 60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GAME_PaceIncrement(c.state, c.option), c.perSecond)
            << "option " << c.option << " state " << c.state;
        // After 1001 timer ticks the accumulator has passed the rate exactly 10 x rate times.
        EXPECT_EQ(producedafter(1001, c.state, c.option), 10 * c.perSecond)
            << "option " << c.option << " state " << c.state;
    }
}

// A raised pace multiplies what each timer tick adds, in every state and option: a thousand
// timer ticks at 100 a second make ten seconds' worth, less the one the strict comparison
// keeps back.
TEST(GamePacing, PaceFactorMultipliesTheTicksProduced) {
    for (int factor : {1, 2, 4, 10}) {
        GAME_paceFactor.store(factor);
        EXPECT_EQ(producedafter(1000, 0, 2), 10 * 60 * factor - 1) << factor;
        EXPECT_EQ(producedafter(1000, 12, 0), 10 * 53 * factor - 1) << factor;
        EXPECT_EQ(producedafter(1000, 5, 4), 10 * 80 * factor - 1) << factor;
    }
    GAME_paceFactor.store(1);
}

TEST(GamePacing, FirstTickOnTheSecondTimerTick) {
    EXPECT_EQ(producedafter(1, 0, 2), 0);
    EXPECT_EQ(producedafter(2, 0, 2), 1);
    // 60 every 100 timer ticks: the sixtieth on timer tick 101.
    EXPECT_EQ(producedafter(100, 0, 2), 59);
    EXPECT_EQ(producedafter(101, 0, 2), 60);
}

// ---------------------------------------------------------------------------------------

TEST(GameFrameTiming, Table) {
    struct Case {
        int headless, link, replay;
        int32_t produced, consumed;
        int32_t pending, consumedAfter, producedAfter, replayTicks;
    };
    const Case cases[] = {
        {0, 0, 0, 3, 0, 3, 3, 3, 0},       // the ticks owed
        {0, 0, 0, 25, 0, 10, 25, 25, 0},   // 25 late: 10 run, the rest skipped
        {0, 1, 0, 25, 0, 25, 25, 25, 0},   // a link game runs them all
        {0, 1, 0, 200, 0, 60, 60, 200, 0}, // at most 60 a frame, the rest stays owed
        {0, 0, 0, 5, 9, 0, 5, 5, 0},       // produced set below consumed: none, re-based
        {0, 0, 1, 7, 0, 7, 7, 7, 7},       // replay playback counts the frame's ticks
        {1, 0, 0, 100, 0, 4, 0, 104, 0},   // headless: always 4, added to produced
    };
    for (const Case &c : cases) {
        GAME_state[GAME_HEADLESS] = uint8_t(c.headless);
        GAME_linkGame = uint8_t(c.link);
        GAME_state[GAME_REPLAYPLAYING] = uint8_t(c.replay);
        GAME_ticksProduced.store(c.produced);
        GAME_ticksConsumed.store(c.consumed);
        GAME_replayTickCount = 0;
        GAME_FrameTiming();
        EXPECT_EQ(GAME_ticksPending, c.pending) << c.produced << "/" << c.consumed;
        EXPECT_EQ(GAME_ticksConsumed.load(), c.consumedAfter) << c.produced << "/" << c.consumed;
        EXPECT_EQ(GAME_ticksProduced.load(), c.producedAfter) << c.produced << "/" << c.consumed;
        EXPECT_EQ(GAME_replayTickCount, c.replayTicks);
    }
    GAME_state[GAME_HEADLESS] = 0;
    GAME_linkGame = 0;
    GAME_state[GAME_REPLAYPLAYING] = 0;
}

// ---------------------------------------------------------------------------------------
// Whole games under the manual clock, with scripted play states.

int ticksrun = 0;
int endafter = 0;
int openmenuat = -1; // the tick at which the scripted state asks for the manager's menu
std::vector<uint32_t> draws;
std::vector<uint8_t> blockatend;

// A play state that draws one game number a tick and ends the game after endafter ticks,
// keeping an image of the block as it stands then. Later ticks of the frame do nothing.
void scriptedstate() {
    if (ticksrun >= endafter) return;
    ticksrun++;
    if (ticksrun == openmenuat) EMANAGER_OpenMenu();
    draws.push_back(uint32_t(GAME_Rand15()));
    GAME_score[4] = uint8_t(draws.back() & 7);
    if (ticksrun < endafter) return;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    blockatend.resize(GAME_CLEARBYTES);
    std::memcpy(blockatend.data(), &GAME_block, GAME_CLEARBYTES);
}

class GameLoop : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A game's start loads the park and the motion bank, without which it is not played.
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        ticksrun = 0;
        draws.clear();
        GAME_stateHandlers[0] = scriptedstate;
    }
};

TEST_F(GameLoop, HeadlessGameRunsFourTicksAFrameAndEndsInItsFrame) {
    endafter = 10;
    startgame(3, 7, 11);
    GAME_SetUpGame(0);
    EXPECT_EQ(GAME_playState, 0);
    EXPECT_EQ(GAME_timerCallback, nullptr);
    const int framesBefore = PAUSE_journal.frames;
    int frames = 0, ticks = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) {
        ticks += GAME_RunFrame();
        frames++;
        EXPECT_EQ(GAME_ticksPending, 4);
    }
    GAME_TearDownGame();
    // The handler ended the game in its tenth tick; the loop finishes that frame.
    EXPECT_EQ(ticksrun, 10);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ticks, 12);
    EXPECT_EQ(PAUSE_journal.frames, framesBefore); // no pause menu headless
    EXPECT_EQ(FE_gameInProgress, 0);
}

TEST_F(GameLoop, SameSeedsGiveTheSameBlockTickByTickWhateverTheFrameSize) {
    endafter = 40;
    // Headless: four ticks a frame.
    startgame(3, 7, 99);
    GAME_RunGame(0);
    const std::vector<uint32_t> headless = draws;
    const std::vector<uint8_t> headlessblock = blockatend;

    // Drawn: the pacing callback on the manual clock, with frames of 1 to 7 timer ticks.
    ticksrun = 0;
    draws.clear();
    startgame(3, 7, 99, 9, 0);
    GAME_SetUpGame(0);
    ASSERT_EQ(GAME_timerCallback, GAME_PaceTimerTick);
    int beats = 1, frames = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) {
        plat_clockadvance(beats);
        beats = beats % 7 + 1;
        GAME_RunFrame();
        frames++;
    }
    GAME_TearDownGame();
    EXPECT_GT(frames, 10);
    ASSERT_EQ(draws.size(), 40u);
    EXPECT_EQ(draws, headless);
    ASSERT_EQ(blockatend.size(), headlessblock.size());
    blockatend[offsetof(GAME_Block, state) + GAME_HEADLESS] = 1; // the one intended difference
    EXPECT_TRUE(blockatend == headlessblock);

    // The whole drawn game through GAME_RunGame: each frame takes a timer step.
    ticksrun = 0;
    draws.clear();
    startgame(3, 7, 99, 9, 0);
    GAME_RunGame(0);
    EXPECT_EQ(draws, headless);

    // Another seed gives another game.
    ticksrun = 0;
    draws.clear();
    startgame(3, 7, 100);
    GAME_RunGame(0);
    EXPECT_NE(draws, headless);
}

TEST_F(GameLoop, AHoldingGateDropsTheRestOfTheFrame) {
    endafter = 1000;
    startgame(1, 2, 5, 9, 0);
    GAME_SetUpGame(0);
    // Manager mode: the menu asked for at the third tick holds the rest of the frame.
    EMANAGER_TurnOn();
    openmenuat = 3;
    GAME_ticksProduced.store(20);
    GAME_ticksConsumed.store(12);
    GAME_tickClock.store(31);
    EXPECT_EQ(GAME_RunFrame(), 3); // 8 owed, the gate held after 3
    EXPECT_EQ(ticksrun, 3);
    EXPECT_EQ(GAME_ticksPending, 3);
    // The next frame starts from the tick clock (which counted the three ticks run), not
    // from the backlog.
    EXPECT_EQ(GAME_ticksProduced.load(), 34);
    EXPECT_EQ(GAME_ticksConsumed.load(), 34);
    EXPECT_EQ(GAME_RunFrame(), 0);
    openmenuat = -1;
    EMANAGER_Reset();
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

void demostate() {
    ticksrun++;
    GAME_SetState(ticksrun >= 10800 ? 25 : 10);
}

TEST_F(GameLoop, ADemoEndsInTheFirstTickOfStateTwentyFiveAfter10800Ticks) {
    startgame(4, 9, 21);
    GAME_state[GAME_DEMO] = 1;
    for (int s : {0, 10}) GAME_stateHandlers[s] = demostate;
    static int endedat;
    endedat = 0;
    GAME_stateHandlers[25] = [] {
        ticksrun++;
        if (!endedat && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED) endedat = ticksrun - 1;
    };
    const int excitement = CROWD_journal.excitement;
    GAME_RunGame(0);
    // Ticks 1..10800 run states 0 and 10 (the last moves to 25); tick 10801 is the first in
    // state 25 with more than 10800 demo ticks, and the loop finishes its frame.
    EXPECT_EQ(endedat, 10801);
    EXPECT_EQ(GAME_demoTicks, 10804);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
    // State 10 lasted 10799 ticks: the crowd's excitement was recomputed every 2401.
    EXPECT_EQ(CROWD_journal.excitement - excitement, 4);
}

TEST_F(GameLoop, AQuitAsksForASnapshotOnlyForAnOrdinaryUnfinishedGame) {
    struct Case {
        const char *what;
        int runState, derby, demo, link;
        bool snapshot;
    };
    const Case cases[] = {
        {"quit", GAME_RUN_ABANDONED, 0, 0, 0, true},
        {"finished", GAME_RUN_FINISHED, 0, 0, 0, false},
        {"derby", GAME_RUN_ABANDONED, 1, 0, 0, false},
        {"demo", GAME_RUN_ABANDONED, 0, 1, 0, false},
        {"link", GAME_RUN_ABANDONED, 0, 0, 1, false},
    };
    for (const Case &c : cases) {
        startgame(2, 5, 8);
        GAME_state[GAME_DEMO] = uint8_t(c.demo);
        GAME_SetUpGame(c.derby);
        GAME_linkGame = uint8_t(c.link);
        GAME_state[GAME_RUNSTATE] = uint8_t(c.runState);
        SAVE_FreeSuspendedGame();
        GAME_TearDownGame();
        EXPECT_EQ(SAVE_GetSuspendedGame() != nullptr, c.snapshot) << c.what;
        SAVE_FreeSuspendedGame();
    }
}

TEST_F(GameLoop, AQuitGameResumesFromItsSnapshotAndARefusedOneStartsFresh) {
    endafter = 1000;
    startgame(2, 5, 8);
    GAME_SetUpGame(0);
    for (int f = 0; f < 3; f++) GAME_RunFrame();
    GAME_state[GAME_INNING] = 5;
    GAME_state[GAME_OUTS] = 2;
    GAME_block.score[1] = 3;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    SAVE_FreeSuspendedGame();
    GAME_TearDownGame();
    ASSERT_NE(SAVE_GetSuspendedGame(), nullptr);

    startgame(2, 5, 9);
    GAME_SetUpGame(0);
    EXPECT_EQ(GAME_state[GAME_INNING], 5);
    EXPECT_EQ(GAME_state[GAME_OUTS], 2);
    EXPECT_EQ(GAME_block.score[1], 3);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
    EXPECT_EQ(SAVE_GetSuspendedGame(), nullptr) << "the snapshot is used up";
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();

    // A snapshot written with another layout of the block is dropped.
    uint8_t *other = REPLAY_SnapshotGame("etk");
    ASSERT_NE(other, nullptr);
    other[REPLAY_SNAPLAYOUT] ^= 1;
    SAVE_SetSuspendedGame(other);
    startgame(2, 5, 9);
    GAME_SetUpGame(0);
    EXPECT_EQ(GAME_state[GAME_INNING], 1);
    EXPECT_EQ(SAVE_GetSuspendedGame(), nullptr);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

TEST_F(GameLoop, ALoadedReplayImagePlaysAtOnceAndStaysWithItsOwner) {
    endafter = 1000;
    startgame(2, 5, 8);
    GAME_SetUpGame(0);
    ASSERT_NE(REPLAY_current, nullptr);
    for (int t = 0; t < 40; t++) {
        GAME_actors[1].position[2] += 3;
        REPLAY_RecordTick(1);
    }
    int32_t size = 0;
    uint8_t *image = REPLAY_BuildReplayImage("clip", &size);
    ASSERT_NE(image, nullptr);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();

    SAVE_SetLoadedReplay(image);
    startgame(2, 5, 9);
    GAME_SetUpGame(0);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(REPLAY_current), image + REPLAY_IMAGEHEADER);
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 2);
    EXPECT_EQ(REPLAY_FrameCount(), 20);
    GAME_RunFrame();
    EXPECT_EQ(GAME_state[GAME_REPLAYPLAYING], 1);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    EXPECT_EQ(REPLAY_current, nullptr);
    EXPECT_EQ(SAVE_GetSuspendedGame(), nullptr) << "a replay leaves no suspended game";
    EXPECT_EQ(memblocksize(image), size) << "the image stays with the saves";
    SAVE_FreeLoadedReplay();
}

TEST_F(GameLoop, TheReplayViewerFreezesTheGameAndIsReportedOnceClosed) {
    endafter = 1000;
    startgame(1, 2, 3);
    GAME_SetUpGame(0);
    GAME_state[GAME_REPLAYVIEWER] = 1;
    const int checks = USERREC_journal.checks;
    GAME_RunFrame();
    EXPECT_EQ(ticksrun, 0);
    EXPECT_EQ(USERREC_journal.checks, checks);
    GAME_state[GAME_REPLAYVIEWER] = 0;
    GAME_RunFrame();
    EXPECT_EQ(ticksrun, 4);
    EXPECT_EQ(USERREC_journal.checks, checks + 1);
    EXPECT_EQ(USERREC_journal.lastFlag, 0);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

TEST_F(GameLoop, ReplayRecordsThePlayAndNinetyTicksAfterIt) {
    // States 11..25 for 8 ticks (the last four in 25), then state 26.
    endafter = 1000;
    startgame(1, 2, 3);
    GAME_stateHandlers[0] = [] { GAME_SetState(11); };
    GAME_stateHandlers[11] = [] {
        if (++ticksrun == 4) GAME_SetState(25);
    };
    GAME_stateHandlers[25] = [] {
        if (++ticksrun == 8) GAME_SetState(26);
    };
    GAME_stateHandlers[26] = [] { ++ticksrun; };
    GAME_SetUpGame(0);
    ASSERT_NE(REPLAY_current, nullptr);
    const int before = REPLAY_current->tickCounter;
    for (int f = 0; f < 40; f++) GAME_RunFrame();
    // Ticks 1..8 end in states 11..25 and are recorded; from tick 9 the 90-tick tail.
    EXPECT_EQ(REPLAY_current->tickCounter - before, 8 + 90);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

} // namespace

namespace {

TEST_F(GameLoop, AHeadlessGameStartsAndEndsItsNeighboursInOrder) {
    endafter = 8;
    startgame(5, 6, 2);
    const PBP_Journal pbp = PBP_journal;
    const CROWD_Journal crowd = CROWD_journal;
    const STRATEGY_Journal strategy = STRATEGY_journal;
    AUDIO_journal = {};
    GAME_RunGame(0);
    EXPECT_EQ(PBP_journal.inits - pbp.inits, 1);
    EXPECT_EQ(PBP_journal.shutdowns - pbp.shutdowns, 1);
    EXPECT_EQ(PBP_journal.updates, pbp.updates); // nothing spoken headless
    EXPECT_EQ(CROWD_journal.starts - crowd.starts, 1);
    EXPECT_EQ(CROWD_journal.shutdowns - crowd.shutdowns, 1);
    EXPECT_EQ(CROWD_journal.frames, crowd.frames);
    EXPECT_EQ(STRATEGY_journal.tablesLoaded - strategy.tablesLoaded, 1);
    EXPECT_EQ(STRATEGY_journal.spotsBuilt - strategy.spotsBuilt, 1);
    EXPECT_EQ(STRATEGY_journal.turnedOff - strategy.turnedOff, 1);
    EXPECT_EQ(CAMERA_defCount, 0); // headless: no camera definitions were loaded
    // The reset's announcer volume, then the end's stop-all and stop.
    ASSERT_EQ(AUDIO_journal.count, 3);
    EXPECT_EQ(AUDIO_journal.codes[0], AUDIO_GAMEVOLUMES);
    EXPECT_EQ(AUDIO_journal.codes[1], AUDIO_STOPALL);
    EXPECT_EQ(AUDIO_journal.codes[2], AUDIO_STOP);
    // The log starts with the game's start.
    EXPECT_EQ(GAME_block.eventLog.length, 1);
    EXPECT_EQ(GAME_block.eventLog.bytes[0], GAMELOG_GAMESTART);
    // Every actor but the two designated hitters appeared (a designated hitter only when
    // his slot is also another actor's, as in a game set up without a league).
    for (int i = 0; i < GAME_ACTORS; i++) {
        const int slot = int(GAME_actors[i].teamBits & GAME_TB_SLOT);
        bool fielded = false;
        for (int j = 10 * (i / 10); j < 10 * (i / 10) + 9; j++)
            fielded |= int(GAME_actors[j].teamBits & GAME_TB_SLOT) == slot;
        EXPECT_EQ(STATS_HasAppeared(i / 10, slot), fielded ? 1 : 0) << i;
    }
}

// A peer that answers the start message and the barrier before the first tick, and then
// goes quiet.
void quietsent(const uint8_t *data, int length) {
    if (length == 2 && data[0] == 0x22 && data[1] == 0) LINK_Deliver(data, 2);
    if (length == GAME_STARTMESSAGEBYTES && data[0] == GAME_MSG_START) {
        GAME_StartMessage m{};
        m.sideSlots[0] = m.sideSlots[1] = -1;
        uint8_t bytes[GAME_STARTMESSAGEBYTES];
        GAME_PackStartMessage(m, bytes);
        LINK_Deliver(bytes, GAME_STARTMESSAGEBYTES);
    }
}
void quietpoll() {}
const LINK_Peer quietpeer = {quietsent, quietpoll};

TEST_F(GameLoop, ALostLinkAbandonsTheGameWithoutKeepingIt) {
    endafter = 1000;
    startgame(5, 6, 2);
    GAME_stateHandlers[0] = [] {
        if (++ticksrun == 6) LINK_MarkFailed();
    };
    LINK_Connect(&quietpeer);
    FE_linkOption = 1;
    FE_linkErrorRaised = 0;
    CONTROLLER_linkRole = 1;
    SAVE_FreeSuspendedGame();
    GAME_RunGame(0);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED);
    EXPECT_EQ(ticksrun, 8); // the frame in which the link broke ran to its end
    EXPECT_EQ(FE_linkErrorRaised, 1);
    EXPECT_EQ(GAME_linkGame, 0);
    EXPECT_EQ(FE_linkOption, 0);
    EXPECT_EQ(SAVE_GetSuspendedGame(), nullptr);
    EXPECT_EQ(LINK_SendData("x", 1), -1); // the session is closed
    CONTROLLER_linkRole = -1;
}

} // namespace
