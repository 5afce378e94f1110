// The displayed loop's own frame timing, kept only when asked (qvgame --frame-stats, the
// game's QV_FRAME_STATS): frames drawn, the frame rate, the median and slow frame times and
// where each frame's time went. It reads the machine's clock and writes nothing the game
// reads, so a game plays the same with it on or off.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Where a frame's time goes. Each moment of a frame belongs to the stage last entered.
enum GAME_FrameStage : int {
    GAME_STAGESIMULATE, // the frame's game ticks
    GAME_STAGEDRAW,     // drawing the frame
    GAME_STAGEPRESENT,  // showing it: the page flip and the window's copy
    GAME_STAGEWAIT,     // waiting for the next game tick, or for the display
    GAME_STAGEOTHER,    // the rest: speech, crowd, link exchanges, the caller between frames
    GAME_STAGES
};

// The frames of a stretch of play.
struct GAME_FrameTally {
    std::vector<uint32_t> frameUs; // each frame's time in microseconds
    uint64_t stageNs[GAME_STAGES] = {};
    uint64_t ticks = 0; // game ticks the frames ran
};

// One frame of frameNs nanoseconds, split over the stages as stageNs gives, that ran ticks.
void GAME_FrameTallyAdd(GAME_FrameTally &tally, uint64_t frameNs, const uint64_t *stageNs,
                        int ticks);
// "Frame stats (WHAT): N frames in S s, F fps, T game ticks; frame time median A ms, 95% B ms,
// 99% C ms; simulate P%, draw P%, present P%, wait P%, other P%". A percentile is the
// nearest-rank one: the time that many of a hundred frames take at most.
std::string GAME_FrameReport(const GAME_FrameTally &tally, const char *what);

// Starts keeping frame timing, a line written to out every reportSeconds (0: none) and one
// for each game at its end; null out stops it.
void GAME_FrameStatsStart(std::FILE *out, int reportSeconds);
bool GAME_FrameStatsOn();
// The loop's marks: a game starts, a frame starts (the previous one ends), a stage is
// entered (the stage it leaves is answered, for a caller that goes back to it), the frame's
// ticks are known, the game ends (its line is written).
void GAME_FrameStatsGameStart();
void GAME_FrameStatsFrame();
int GAME_FrameStatsStage(int stage);
void GAME_FrameStatsTicks(int ticks);
void GAME_FrameStatsGameEnd();
// The clock the timing reads, in nanoseconds: the machine's monotonic clock; tests set
// their own.
extern uint64_t (*GAME_frameStatsNow)();
