// The displayed loop's own frame timing.
#include "framestats.h"

#include <algorithm>
#include <chrono>

namespace {

uint64_t monotonic() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

constexpr const char *STAGENAMES[GAME_STAGES] = {"simulate", "draw", "present", "wait", "other"};

// One shared state for the whole module, with no locking. A null out turns the timing off, and
// running and inFrame decide which calls have an effect.
struct Timing {
    std::FILE *out = nullptr;
    uint64_t reportNs = 0;    // between interim lines, 0 none
    GAME_FrameTally game;     // the game so far
    GAME_FrameTally interval; // since the last interim line
    bool running = false;     // a game has started and not ended
    bool inFrame = false;     // a frame has started
    int stage = GAME_STAGEOTHER;
    uint64_t frameStart = 0, stageStart = 0, reportStart = 0;
    uint64_t stageNs[GAME_STAGES] = {};
    int ticks = 0;
};
Timing timing;

// The time since the stage began goes to it.
void charge(uint64_t now) {
    // Moving stageStart up to now after each charge leaves no gap or overlap, so the stage times
    // of a frame add up to its whole length.
    timing.stageNs[timing.stage] += now - timing.stageStart;
    timing.stageStart = now;
}

void endframe(uint64_t now) {
    // The first frame call of a game has no earlier frame to close, so nothing is tallied then.
    if (!timing.inFrame) return;
    charge(now);
    for (GAME_FrameTally *t : {&timing.game, &timing.interval})
        GAME_FrameTallyAdd(*t, now - timing.frameStart, timing.stageNs, timing.ticks);
    timing.inFrame = false;
}

// The time of the frame at the nearest rank of percent in the sorted times.
double rankms(const std::vector<uint32_t> &sorted, int percent) {
    // Rounds the rank up: with 10 frames, 95 percent gives (950 + 99) / 100 = 10, the slowest
    // frame, and 50 percent gives 5. The list must not be empty, which GAME_FrameReport checks
    // first.
    const size_t rank = (sorted.size() * size_t(percent) + 99) / 100;
    return sorted[std::max<size_t>(rank, 1) - 1] / 1000.0;
}

} // namespace

// The clock is read through this pointer, so another can be put in its place. It must count
// nanoseconds and not run backwards, since the unsigned differences would wrap.
uint64_t (*GAME_frameStatsNow)() = monotonic;

void GAME_FrameTallyAdd(GAME_FrameTally &tally, uint64_t frameNs, const uint64_t *stageNs,
                        int ticks) {
    // Kept in whole microseconds to fit 32 bits; a frame longer than about 71 minutes is held at
    // the maximum.
    tally.frameUs.push_back(uint32_t(std::min<uint64_t>(frameNs / 1000, UINT32_MAX)));
    for (int s = 0; s < GAME_STAGES; s++) tally.stageNs[s] += stageNs[s];
    tally.ticks += uint64_t(std::max(ticks, 0));
}

std::string GAME_FrameReport(const GAME_FrameTally &tally, const char *what) {
    char line[400];
    if (tally.frameUs.empty()) {
        std::snprintf(line, sizeof line, "Frame stats (%s): no frames drawn", what);
        return line;
    }
    // Sorts a copy, so the tally keeps its frames in the order they came.
    std::vector<uint32_t> sorted = tally.frameUs;
    std::sort(sorted.begin(), sorted.end());
    uint64_t totalUs = 0;
    for (uint32_t us : sorted) totalUs += us;
    uint64_t stagesNs = 0;
    for (uint64_t ns : tally.stageNs) stagesNs += ns;
    const double seconds = double(totalUs) / 1e6;
    int n = std::snprintf(line, sizeof line,
                          "Frame stats (%s): %zu frames in %.1f s, %.1f fps, %llu game ticks; "
                          "frame time median %.1f ms, 95%% %.1f ms, 99%% %.1f ms;",
                          what, sorted.size(), seconds,
                          seconds > 0 ? double(sorted.size()) / seconds : 0.0,
                          static_cast<unsigned long long>(tally.ticks), rankms(sorted, 50),
                          rankms(sorted, 95), rankms(sorted, 99));
    // snprintf returns the length it wanted, not what fitted, so n can pass the end of the buffer;
    // the test then stops the loop before the remaining size wraps.
    for (int s = 0; s < GAME_STAGES && n > 0 && size_t(n) < sizeof line; s++)
        n += std::snprintf(line + n, sizeof line - size_t(n), "%s %s %.0f%%", s ? "," : "",
                           STAGENAMES[s],
                           stagesNs ? 100.0 * double(tally.stageNs[s]) / double(stagesNs) : 0.0);
    return line;
}

void GAME_FrameStatsStart(std::FILE *out, int reportSeconds) {
    timing = Timing{};
    timing.out = out;
    // Zero or negative seconds give 0, which turns interim lines off. Widening before the
    // multiplication keeps it from overflowing an int.
    timing.reportNs = uint64_t(std::max(reportSeconds, 0)) * 1000000000u;
}

bool GAME_FrameStatsOn() { return timing.out != nullptr; }

void GAME_FrameStatsGameStart() {
    if (!timing.out) return;
    timing.game = {};
    timing.interval = {};
    timing.running = true;
    // A frame still open from an earlier game is dropped, not counted in the new one.
    timing.inFrame = false;
    timing.reportStart = GAME_frameStatsNow();
}

void GAME_FrameStatsFrame() {
    if (!timing.out || !timing.running) return;
    const uint64_t now = GAME_frameStatsNow();
    // The same clock reading ends this frame and starts the next. Time spent writing an interim
    // line below therefore falls into the new frame.
    endframe(now);
    if (timing.reportNs && now - timing.reportStart >= timing.reportNs) {
        std::fprintf(timing.out, "%s\n",
                     GAME_FrameReport(timing.interval, "the last stretch").c_str());
        std::fflush(timing.out);
        // Only the interval is cleared; the game tally goes on to the final line.
        timing.interval = {};
        timing.reportStart = now;
    }
    timing.inFrame = true;
    timing.frameStart = timing.stageStart = now;
    timing.stage = GAME_STAGEOTHER;
    std::fill(std::begin(timing.stageNs), std::end(timing.stageNs), 0);
    timing.ticks = 0;
}

// Returns the stage that was current, even when nothing changes, so a caller can set it back after
// a nested stage.
int GAME_FrameStatsStage(int stage) {
    const int was = timing.stage;
    if (!timing.out || !timing.inFrame || stage < 0 || stage >= GAME_STAGES) return was;
    charge(GAME_frameStatsNow());
    timing.stage = stage;
    return was;
}

void GAME_FrameStatsTicks(int ticks) {
    if (timing.inFrame) timing.ticks += ticks;
}

void GAME_FrameStatsGameEnd() {
    // Clearing running below makes a second call print nothing.
    if (!timing.out || !timing.running) return;
    endframe(GAME_frameStatsNow());
    timing.running = false;
    std::fprintf(timing.out, "%s\n", GAME_FrameReport(timing.game, "the game").c_str());
    std::fflush(timing.out);
}
