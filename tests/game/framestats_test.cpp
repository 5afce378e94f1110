// The displayed loop's frame timing: the figures of a report, and the stages, frames and
// interim lines counted from the loop's marks on a clock the test moves.
#include "framestats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint64_t MS = 1000000;

TEST(FrameStats, ReportFigures) {
    struct Case {
        std::vector<uint32_t> framesMs;
        const char *figures; // what the report says of them
    };
    const Case cases[] = {
        // Frames alike.
        {std::vector<uint32_t>(99, 16), "99 frames in 1.6 s, 62.5 fps, 99 game ticks; frame time "
                                        "median 16.0 ms, 95% 16.0 ms, 99% 16.0 ms;"},
        {[] {
             std::vector<uint32_t> v(98, 16);
             v.push_back(40);
             v.push_back(50);
             return v;
         }(),
         // Two slow frames of a hundred: the slower is past the 99th percentile.
         "100 frames in 1.7 s, 60.3 fps, 100 game ticks; frame time median 16.0 ms, 95% 16.0 ms, "
         "99% 40.0 ms;"},
        // Nearest rank: of four frames the median is the second, the 95th the fourth.
        {{10, 40, 20, 30},
         "4 frames in 0.1 s, 40.0 fps, 4 game ticks; frame time median 20.0 ms, "
         "95% 40.0 ms, 99% 40.0 ms;"},
        {{25},
         "1 frames in 0.0 s, 40.0 fps, 1 game ticks; frame time median 25.0 ms, 95% 25.0 "
         "ms, 99% 25.0 ms;"},
    };
    for (const Case &c : cases) {
        GAME_FrameTally tally;
        for (uint32_t ms : c.framesMs) {
            // A frame's time split: a quarter simulating, half drawing, a quarter waiting.
            const uint64_t stages[GAME_STAGES] = {ms * MS / 4, ms * MS / 2, 0, ms * MS / 4, 0};
            GAME_FrameTallyAdd(tally, ms * MS, stages, 1);
        }
        const std::string line = GAME_FrameReport(tally, "t");
        EXPECT_NE(line.find(c.figures), std::string::npos) << line;
        EXPECT_NE(line.find("simulate 25%, draw 50%, present 0%, wait 25%, other 0%"),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(GAME_FrameReport(GAME_FrameTally{}, "t"), "Frame stats (t): no frames drawn");
}

uint64_t fakeNow = 0;
uint64_t fakeclock() { return fakeNow; }

std::string readall(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int ch; (ch = std::fgetc(f)) != EOF;) text += char(ch);
    return text;
}

class FrameStatsLoop : public testing::Test {
  protected:
    void SetUp() override {
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        fakeNow = 1000 * MS;
        GAME_frameStatsNow = fakeclock;
    }
    void TearDown() override {
        GAME_FrameStatsStart(nullptr, 0);
        GAME_frameStatsNow = saved;
        std::fclose(out);
    }
    // One frame as the loop marks it: waits, runs ticks, draws, presents, then other work.
    void frame(uint64_t wait, uint64_t simulate, uint64_t draw, uint64_t present, uint64_t other,
               int ticks) {
        GAME_FrameStatsFrame();
        GAME_FrameStatsStage(GAME_STAGEWAIT);
        fakeNow += wait;
        GAME_FrameStatsStage(GAME_STAGESIMULATE);
        fakeNow += simulate;
        GAME_FrameStatsTicks(ticks);
        GAME_FrameStatsStage(GAME_STAGEDRAW);
        fakeNow += draw;
        GAME_FrameStatsStage(GAME_STAGEPRESENT);
        fakeNow += present;
        GAME_FrameStatsStage(GAME_STAGEOTHER);
        fakeNow += other;
    }
    std::FILE *out = nullptr;
    uint64_t (*saved)() = GAME_frameStatsNow;
};

TEST_F(FrameStatsLoop, OffItKeepsAndPrintsNothing) {
    GAME_FrameStatsStart(nullptr, 1);
    GAME_FrameStatsGameStart();
    for (int k = 0; k < 200; k++) frame(2 * MS, 2 * MS, 6 * MS, 4 * MS, 2 * MS, 1);
    GAME_FrameStatsGameEnd();
    EXPECT_FALSE(GAME_FrameStatsOn());
    EXPECT_EQ(readall(out), "");
}

TEST_F(FrameStatsLoop, StagesFramesAndInterimLines) {
    GAME_FrameStatsStart(out, 1);
    GAME_FrameStatsGameStart();
    // 120 frames of 10 ms at two ticks each, then 30 of 40 ms at three: the second
    // second ends within the slow frames.
    for (int k = 0; k < 120; k++) frame(1 * MS, 2 * MS, 4 * MS, 2 * MS, 1 * MS, 2);
    for (int k = 0; k < 30; k++) frame(0, 8 * MS, 20 * MS, 8 * MS, 4 * MS, 3);
    GAME_FrameStatsGameEnd();
    // A mark outside a game counts nothing.
    frame(MS, MS, MS, MS, MS, 1);
    const std::string text = readall(out);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << text;
    // The first line starts with the frame that begins a second after the game: 100 frames.
    EXPECT_EQ(lines[0].rfind("Frame stats (the last stretch): 100 frames in 1.0 s, 100.0 fps, "
                             "200 game ticks; frame time median 10.0 ms, 95% 10.0 ms, 99% 10.0 ms; "
                             "simulate 20%, draw 40%, present 20%, wait 10%, other 10%",
                             0),
              0u)
        << lines[0];
    // Then 20 fast frames and 20 slow ones; the last 10 are only in the game's line.
    EXPECT_EQ(lines[1].rfind("Frame stats (the last stretch): 40 frames in 1.0 s, 40.0 fps, "
                             "100 game ticks;",
                             0),
              0u)
        << lines[1];
    EXPECT_EQ(lines[2],
              "Frame stats (the game): 150 frames in 2.4 s, 62.5 fps, 330 game ticks; frame time "
              "median 10.0 ms, 95% 40.0 ms, 99% 40.0 ms; simulate 20%, draw 45%, present 20%, "
              "wait 5%, other 10%");
}

} // namespace
