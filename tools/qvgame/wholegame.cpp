// qvgame's whole games: playing one to its end with the checks on, its box score and its log.
#include "wholegame.h"

#include "gamereset.h"

#include "bullpen.h"
#include "emanager.h"
#include "eventlog.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "platclock.h"
#include "pause.h"
#include "playcheck.h"
#include "replay.h"
#include "save.h"
#include "stats.h"
#include "strategy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beats of the manual clock allowed for one displayed frame's ticks: the pacing makes at
// least one game tick in two beats, so this is only reached when nothing paces the game.
constexpr int MAXBEATS = 200;

// Reads one statistic of the current game. Split 0 gives the batting figures; pitching figures
// need STATS_FIRSTPITCHING or STATS_FIRSTOPPONENTS, so the same id, such as STATS_HITS, can mean
// hits made or hits allowed.
int figure(int side, int slot, int id, uint32_t split = 0) {
    return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, split);
}

// Roster slots of the side's batters: the starting order, then anyone else who appeared.
std::vector<int> batters(int side) {
    std::vector<int> slots;
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int k = 0; k < 9; k++) {
        int p = GAME_block.battingOrder[side][k];
        // The order holds positions, not roster slots. Under the designated hitter rule the
        // pitcher's place, 1, is read as 9, so the lookup gives the hitter's slot instead of the
        // pitcher's.
        if (dh && p == 1) p = 9;
        if (p < 0 || p > 9) continue;
        const int slot = GAME_block.positionSlot[side][p];
        if (slot < STATS_ROSTERSLOTS && std::find(slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back(slot);
    }
    // Catches players who have left the game, whose position now belongs to someone else. A plate
    // appearance is enough even if the player is not marked as having appeared.
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        if (std::find(slots.begin(), slots.end(), slot) == slots.end() &&
            (STATS_HasAppeared(side, slot) || figure(side, slot, STATS_PLATEAPPEARANCES)))
            slots.push_back(slot);
    return slots;
}

// Roster slots of the side's pitchers who pitched: the starter first.
// The pitchers of each side in the order they took the mound, as the game was watched.
std::vector<int> appearances[2];

// Records the pitcher now on the mound, taking side and slot from his teamBits. Called after
// set-up and after each frame, it builds the order of appearance that the statistics alone do not
// give; a pitcher already seen keeps his first place.
void noteappearances() {
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher); // the pitcher on the mound
    if (!p) return;
    const int side = (p->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(p->teamBits & GAME_TB_SLOT);
    if (slot >= STATS_ROSTERSLOTS) return;
    std::vector<int> &seen = appearances[side];
    if (std::find(seen.begin(), seen.end(), slot) == seen.end()) seen.push_back(slot);
}

// The side's pitchers in the order they pitched: those seen taking the mound first, then any
// other with a pitching line (a resumed game saw only the pitchers from its resumption on).
// The starter is listed even before he has a line.
std::vector<int> pitchers(int side) {
    // Any one of these marks a pitching line. Batters faced are checked as well as outs, so a
    // pitcher who left without getting an out is still listed.
    auto pitched = [&](int slot) {
        return figure(side, slot, STATS_OUTS, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_PLATEAPPEARANCES, STATS_FIRSTOPPONENTS) ||
               figure(side, slot, STATS_WINS, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_LOSSES, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_SAVES, STATS_FIRSTPITCHING);
    };
    std::vector<int> slots;
    const int starter = GAME_block.positionSlot[side][1];
    const GAME_Actor *mound = GAME_ActorAt(GAME_block.pitcher);
    // The slot on the mound if that pitcher belongs to this side, otherwise -1, which matches no
    // slot. It keeps the present pitcher in the list before he has any figures.
    const int current = mound && ((mound->teamBits & GAME_TB_SIDE) ? 1 : 0) == side
                            ? int(mound->teamBits & GAME_TB_SLOT)
                            : -1;
    // A game played by another loop was not watched: its starter comes first.
    if (appearances[side].empty() && starter < STATS_ROSTERSLOTS) slots.push_back(starter);
    for (int slot : appearances[side])
        if (pitched(slot) || slot == current) slots.push_back(slot);
    // Adds pitchers with a line who were not seen on the mound, in roster order because their real
    // order is not known here.
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        if (pitched(slot) && std::find(slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back(slot);
    return slots;
}

} // namespace

bool (*WHOLEGAME_beforeFrame)(int ticks, std::string *error) = nullptr;

// Hands the six 32-bit seed words from the settings to the game's generators. They lie 4 bytes
// apart from FE_SEEDWORDS, and WHOLEGAME_PrintSeeds prints the same words, so a printed run can be
// matched to its seeds.
void WHOLEGAME_SeedGenerators() {
    uint32_t words[6];
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(words);
}

// Advances the manual clock one beat at a time until frameTicks ticks are waiting to be consumed.
// Ticks already waiting count, so a frame may need fewer beats or none.
bool WHOLEGAME_BeatFrame(int frameTicks) {
    int beats = 0;
    while (GAME_ticksProduced.load() - GAME_ticksConsumed.load() < frameTicks && beats++ < MAXBEATS)
        plat_clockadvance(1);
    // The post-increment separates the two ways out: ticks that are ready after the 200th beat
    // leave beats at 200 and succeed, while giving up takes it to 201 and fails.
    return beats <= MAXBEATS;
}

// Moves one replay through waiting, playing and ended, a step per call after each frame. A
// negative r.at means none is wanted, and once r.ended is set further calls do nothing, so a game
// shows at most one replay per record.
void WHOLEGAME_ReplayFrame(WHOLEGAME_Replay &r, int ticks) {
    if (r.at < 0 || r.ended >= 0) return;
    if (r.started < 0) {
        // The pause menu offers Instant Replay only while the ring holds images.
        if (ticks < r.at || REPLAY_FrameCount() == 0 || !REPLAY_current) return;
        PAUSE_SetRepeatMask(0x5f);
        REPLAY_StartPlayback();
        // If playback did not start, r.started stays negative and the next frame tries again.
        if (!GAME_state[GAME_REPLAYPLAYING]) return;
        // The play button: forward from the oldest image, each at its own tick.
        REPLAY_current->playState = 1;
        // The replay clock is set to the tick of the image shown, so playback begins at that
        // image's own time.
        GAME_replayTickCount = int16_t(REPLAY_current->current.tick);
        r.started = ticks;
        std::printf("qvgame: instant replay started at tick %d, %d images\n", ticks,
                    REPLAY_FrameCount());
        return;
    }
    // Played through, it pauses on its newest image.
    if (GAME_state[GAME_REPLAYPLAYING] && REPLAY_current && REPLAY_current->playState == 0) {
        REPLAY_StopPlayback();
        r.ended = ticks;
        std::printf("qvgame: instant replay ended at tick %d; play goes on\n", ticks);
    }
}

// Sets the game up or ends the process with status 1, so callers can go on without checking.
// Standard output is flushed first to keep earlier lines ahead of the error.
void QVGAME_SetUpGame(int derby) {
    if (GAME_SetUpGame(derby)) return;
    std::fflush(stdout);
    std::fprintf(stderr, "qvgame: the game cannot start: %s\n", GAME_startFailure.why);
    std::fflush(stderr);
    std::exit(1);
}

// Plays one game until it ends, limit is reached, a check or the hook fails, or quitInning
// arrives. With frameTicks above 0 the game runs as displayed, paced by the manual clock and
// timed; with 0 it runs headless and no clock is advanced here. The limit is tested before a
// frame, so the last one may carry the count past it.
WHOLEGAME_Result WHOLEGAME_Play(int limit, int frameTicks, bool checks, const std::string &name,
                                int quitInning, WHOLEGAME_Replay *replay) {
    WHOLEGAME_Result result;
    if (checks) PLAYCHECK_Begin(name);
    GAME_state[GAME_HEADLESS] = frameTicks > 0 ? 0 : 1;
    // Asked before the set-up, so it tells what the game was started from. The position is then
    // taken before the first frame, which lets it be compared with the one noted when the game was
    // left.
    const bool resuming = SAVE_HasSuspendedGame();
    QVGAME_SetUpGame(0);
    if (resuming) result.resumedAt = WHOLEGAME_Position();
    // The lists outlive a game, so they are emptied here; otherwise the last game's pitchers would
    // lead this one's. The first pitcher is noted at once, before any frame can replace him.
    for (std::vector<int> &seen : appearances) seen.clear();
    noteappearances();
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && result.ticks < limit) {
        if (WHOLEGAME_beforeFrame && !WHOLEGAME_beforeFrame(result.ticks, &result.failure))
            break;
        if (frameTicks > 0 && !WHOLEGAME_BeatFrame(frameTicks)) {
            result.failure = name + ": the displayed loop's pacing produced no game ticks";
            break;
        }
        // Times the game's frame alone: the clock beats before it and the replay and check work
        // after it are left out.
        const auto started = std::chrono::steady_clock::now();
        const int n = GAME_RunFrame();
        if (frameTicks > 0)
            result.frameMs.push_back(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - started)
                                         .count());
        result.ticks += n;
        noteappearances();
        if (replay) WHOLEGAME_ReplayFrame(*replay, result.ticks);
        if (checks) {
            PLAYCHECK_Frame(n);
            if (!PLAYCHECK_Failure().empty()) break;
        }
        // Tested after the frame and only while the game still runs, so a game that ended in this
        // very frame counts as finished, not quit. With quitInning 7, play stops at the first
        // frame that finds the inning at 7 or later.
        if (quitInning > 0 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING &&
            GAME_state[GAME_INNING] >= quitInning) {
            GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
            result.quit = true;
        }
    }
    result.finished = GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED;
    // The closing checks run only on a finished game, since a stopped one has no final state to
    // test. A failure from the hook or the pacing is kept over one from the checks, and the
    // checks' message is fetched before they are stopped.
    if (checks) {
        if (result.finished) PLAYCHECK_End();
        if (result.failure.empty()) result.failure = PLAYCHECK_Failure();
        PLAYCHECK_Stop();
    }
    return result;
}

std::string WHOLEGAME_FrameTimes(const std::vector<double> &frameMs, int frameTicks) {
    if (frameMs.empty()) return "Frame times: no frames drawn";
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (double ms : sorted) total += ms;
    // Taken by position in the sorted times: of 200 frames, index 190, the 191st fastest, is
    // reported. One frame gives index 0, so average, 95 of 100 and slowest are all that frame.
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    char line[200];
    std::snprintf(line, sizeof line,
                  "Frame times: %zu frames of %d ticks, %.2f ms on average, 95 of 100 within "
                  "%.2f ms, slowest %.2f ms (a frame's time at 60 ticks a second: %.1f ms)",
                  sorted.size(), frameTicks, total / double(sorted.size()), p95, sorted.back(),
                  1000.0 * frameTicks / 60.0);
    return line;
}

// Folds the x and z of n spots into a running FNV-1a digest, low byte first whatever the machine's
// byte order. The digest is passed by reference, so successive calls chain and the order of the
// calls matters.
static void mixspots(uint32_t &digest, const MANAGE_Spot *spots, int n) {
    for (int i = 0; i < n; i++)
        for (int32_t v : {spots[i].x, spots[i].z})
            for (int b = 0; b < 4; b++)
                digest = (digest ^ ((uint32_t(v) >> (8 * b)) & 0xff)) * 16777619u;
}

// Describes the game's state as one line of text, so that two positions can be compared as
// strings, such as before a save and after its loading. What is too long to print goes in as
// digests; a change to the fields or their order makes new lines differ from ones kept earlier.
std::string WHOLEGAME_Position() {
    const int inning = GAME_state[GAME_INNING];
    const bool top = GAME_state[GAME_BATTINGSIDE] == 1;
    std::string runners;
    for (int base = 1; base <= 3; base++) {
        const int32_t r = GAME_block.runners[base];
        // A negative entry is an empty base: a runner numbered 12 on second alone gives " - 12 -".
        runners += ' ';
        runners += r < 0 ? "-" : std::to_string(r);
    }
    // FNV-1a over the lineups, the order indices and the in-game statistics.
    uint32_t digest = 2166136261u;
    // Digests raw memory, so the result depends on the layout of these tables as well as on their
    // values.
    auto mix = [&](const void *p, size_t n) {
        for (size_t i = 0; i < n; i++)
            digest = (digest ^ static_cast<const uint8_t *>(p)[i]) * 16777619u;
    };
    mix(GAME_block.battingOrder, sizeof GAME_block.battingOrder);
    mix(GAME_block.orderBySlot, sizeof GAME_block.orderBySlot);
    mix(GAME_block.positionSlot, sizeof GAME_block.positionSlot);
    mix(&GAME_state[GAME_ORDERINDEX], 2);
    mix(&GAME_block.statsBatting, sizeof GAME_block.statsBatting);
    mix(&GAME_block.statsPitching, sizeof GAME_block.statsPitching);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s of inning %d, %d-%d count, %d out, score %d-%d (visitors-home), runners on "
                  "1st 2nd 3rd:%s, batter %d, play state %d, lineups and statistics %08x",
                  top ? "top" : "bottom", inning, GAME_state[GAME_BALLS],
                  GAME_state[GAME_STRIKES], GAME_state[GAME_OUTS], GAME_score[4],
                  GAME_score[0], runners.c_str(), GAME_block.batter, GAME_playState, digest);
    // Copied out now because the line buffer is used again for the next part.
    std::string out = line;
    // The bullpen's warm-up places and the alignment spots: the custom presets of both halves
    // and where the fielders stand between plays, read from the alignments' own tables.
    uint32_t spots = 2166136261u;
    for (int h = 0; h < 2; h++) {
        mixspots(spots, MANAGE_infieldPresets[20 + h], 4);
        mixspots(spots, MANAGE_outfieldPresets[17 + h], 3);
    }
    // Covers positions 2 to 8, so a change in where these fielders stand shows even when the
    // custom presets are equal.
    for (int position = 2; position <= 8; position++) {
        const MANAGE_Spot s = MANAGE_FielderSpot(position);
        mixspots(spots, &s, 1);
    }
    std::snprintf(line, sizeof line, ", warming %d %d / %d %d, alignment spots %08x",
                  ATBAT_bullpen[0][0], ATBAT_bullpen[0][1], ATBAT_bullpen[1][0],
                  ATBAT_bullpen[1][1], spots);
    out += line;
    // A managed game adds its manager's choices: the calls, the pitch chart, the panels'
    // pages and rows, the alignments and the field page (not this run's flags or timers).
    if (EMANAGER_IsOn()) {
        uint32_t choices = 2166136261u;
        const auto *m = reinterpret_cast<const uint8_t *>(&EMANAGER_state);
        // The range runs from pitcherChoice up to, but not including, chatTimer, in declaration
        // order. A member added between them enters the digest, and moving either end changes what
        // is compared.
        for (size_t i = offsetof(EMANAGER_State, pitcherChoice);
             i < offsetof(EMANAGER_State, chatTimer); i++)
            choices = (choices ^ m[i]) * 16777619u;
        std::snprintf(line, sizeof line, ", manager's choices %08x", choices);
        out += line;
    }
    return out;
}

// Builds the message for a save error from its code, adding the save code's own reason in brackets
// when it gave one.
static std::string savefailure(int rc) {
    return "the save code answered " + std::to_string(rc) +
           (SAVE_LastRefusal()[0] ? std::string(" (") + SAVE_LastRefusal() + ")" : "");
}

// Tears down the game just quit, which leaves it suspended in memory, and writes that to the slot.
// Any older suspended game is freed first, so the test after the teardown cannot mistake it for
// this one. The game is torn down even when the write fails.
int WHOLEGAME_SaveQuitGame(int kind, int slot, const std::string &name, std::string *error) {
    SAVE_FreeSuspendedGame();
    GAME_TearDownGame();
    if (!SAVE_HasSuspendedGame()) {
        *error = "the game left no suspended game to save";
        return SAVE_NOMEMORY;
    }
    const int rc = SAVE_WriteGame(kind, slot, name.c_str());
    if (rc != SAVE_OK) *error = savefailure(rc);
    return rc;
}

// Reads a save so that the next WHOLEGAME_Play resumes it. The earlier suspended game is dropped
// first, so one found afterwards must come from this file; a save that reads well but holds no
// game is answered as SAVE_BADFILE.
int WHOLEGAME_LoadGame(int kind, int slot, std::string *error) {
    SAVE_FreeSuspendedGame();
    const int rc = SAVE_ReadGame(kind, slot);
    if (rc != SAVE_OK) {
        *error = savefailure(rc);
        return rc;
    }
    if (!SAVE_HasSuspendedGame()) {
        *error = "the save holds no game in progress";
        return SAVE_BADFILE;
    }
    return SAVE_OK;
}

// Loads a saved replay, lets the game's set-up take it, and plays it from the oldest image until
// it pauses on its own or limit is reached. A loaded replay or suspended game from before is freed
// first, so the set-up has just this one to start from.
int WHOLEGAME_PlayReplay(int slot, int limit, int frameTicks, WHOLEGAME_ReplayShow *show,
                         std::string *error) {
    SAVE_FreeLoadedReplay();
    SAVE_FreeSuspendedGame();
    const int rc = SAVE_ReadReplay(slot);
    if (rc != SAVE_OK) {
        *error = savefailure(rc);
        return rc;
    }
    static char names[SAVE_DIRECTORYBYTES];
    // The name is a nicety: if the directory cannot be read, the replay is played without it.
    // Names sit in fixed fields, slot times SAVE_NAMEBYTES into the table, and strnlen stops at
    // the field's end when a name fills it.
    if (SAVE_LoadDirectory(SAVE_REPLAY, names) == SAVE_OK) {
        const char *name = names + slot * SAVE_NAMEBYTES;
        show->name.assign(name, strnlen(name, SAVE_NAMEBYTES));
    }
    GAME_state[GAME_HEADLESS] = 0;
    QVGAME_SetUpGame(0);
    REPLAY_Buffer *b = REPLAY_current;
    // The set-up can return without the replay playing, so both the ring and the flag are checked
    // before b is used. The game already set up is torn down on this way out too.
    if (!b || !GAME_state[GAME_REPLAYPLAYING]) {
        *error = "the replay image was refused by the game's set-up";
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        GAME_TearDownGame();
        SAVE_FreeLoadedReplay();
        return SAVE_BADFILE;
    }
    show->images = REPLAY_FrameCount();
    // The play button: forward from the oldest image, each at its own tick.
    b->playState = 1;
    GAME_replayTickCount = int16_t(b->current.tick);
    show->first = b->current.tick;
    // Kept as the starting index, because playback changes frameIndex as it moves.
    const int oldest = b->frameIndex;
    while (show->ticks < limit && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) {
        if (!WHOLEGAME_BeatFrame(frameTicks)) {
            *error = "the displayed loop's pacing produced no game ticks";
            break;
        }
        const int n = GAME_RunFrame();
        show->ticks += n;
        // The play state falling to 0 means playback paused on its newest image. Reaching limit
        // first leaves show->played untouched.
        if (b->playState == 0) {
            show->played = true;
            break;
        }
    }
    show->last = b->current.tick;
    // The index counts down towards the newest image, and both ends are shown: from 119 to 0 makes
    // 120 images. This is read before the teardown, while b is still in use.
    show->shown = oldest - b->frameIndex + 1;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    GAME_TearDownGame();
    SAVE_FreeLoadedReplay();
    return SAVE_OK;
}

void WHOLEGAME_PrintSeeds() {
    std::printf("Seed words:");
    for (int i = 0; i < 6; i++) std::printf(" %08x", FE_settings.word(FE_SEEDWORDS + 4 * i));
    std::printf("\n");
}

// Prints batting, then pitching, with the visitors (side 1) before the home side. Names are cut to
// 26 characters to keep the columns in line. The figures come from the current game, so it must be
// called before another is set up.
void WHOLEGAME_PrintBox(WHOLEGAME_Name name, const std::string team[2]) {
    for (int side : {1, 0}) {
        std::printf("%-28s %3s %3s %3s %3s %3s %3s\n", (team[side] + " batting").c_str(), "AB",
                    "R", "H", "RBI", "BB", "K");
        static const int ids[6] = {STATS_ATBATS, STATS_RUNS, STATS_HITS,
                                   STATS_RBI,    STATS_WALKS, STATS_STRIKEOUTS};
        int total[6] = {};
        for (int slot : batters(side)) {
            std::printf("  %-26s", name(side, slot).substr(0, 26).c_str());
            for (int i = 0; i < 6; i++) {
                const int v = figure(side, slot, ids[i]);
                total[i] += v;
                std::printf(" %3d", v);
            }
            std::printf("\n");
        }
        std::printf("  %-26s", "Totals");
        for (int v : total) std::printf(" %3d", v);
        std::printf("\n");
    }
    for (int side : {1, 0}) {
        std::printf("%-28s %5s %3s %3s %3s %3s %3s\n", (team[side] + " pitching").c_str(), "IP",
                    "H", "R", "ER", "BB", "K");
        for (int slot : pitchers(side)) {
            // Innings are printed from outs in the usual way, the digit after the point counting
            // thirds: 20 outs give 6.2.
            const int outs = figure(side, slot, STATS_OUTS, STATS_FIRSTPITCHING);
            // Every run is charged as earned: the runs column and the earned runs agree.
            const int earned = figure(side, slot, STATS_EARNEDRUNS, STATS_FIRSTPITCHING);
            std::string decision;
            if (figure(side, slot, STATS_WINS, STATS_FIRSTPITCHING)) decision += " W";
            if (figure(side, slot, STATS_LOSSES, STATS_FIRSTPITCHING)) decision += " L";
            if (figure(side, slot, STATS_SAVES, STATS_FIRSTPITCHING)) decision += " S";
            std::printf("  %-26s %3d.%d %3d %3d %3d %3d %3d%s\n",
                        name(side, slot).substr(0, 26).c_str(), outs / 3, outs % 3,
                        figure(side, slot, STATS_HITS, STATS_FIRSTOPPONENTS), earned, earned,
                        figure(side, slot, STATS_WALKS, STATS_FIRSTOPPONENTS),
                        figure(side, slot, STATS_STRIKEOUTS, STATS_FIRSTOPPONENTS),
                        decision.c_str());
        }
    }
}

// Writes bytes to dir/name, making the folder if needed, and answers false with a message in
// *error. The returns use the comma operator: the message is assigned first, then false is the
// value returned.
bool WHOLEGAME_WriteFile(const std::string &dir, const std::string &name, const std::string &bytes,
                         std::string *error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return *error = "the folder " + dir + " could not be made: " + ec.message(), false;
    const std::string path = (std::filesystem::path(dir) / name).string();
    // A link leads the write to its file; anything else in the file's place (a pipe, which
    // would hold the write until something reads it, a folder, a device) is left alone.
    std::string target = path;
    struct stat st {};
    // lstat looks at the name itself, so a link is seen as a link; the stat after realpath then
    // replaces st with what it leads to, and a link to a folder is refused like a folder. A link
    // that leads nowhere keeps its link mode, passes the test and is itself replaced by the
    // rename.
    if (lstat(path.c_str(), &st) == 0) {
        char real[PATH_MAX];
        if (S_ISLNK(st.st_mode) && realpath(path.c_str(), real) && stat(real, &st) == 0)
            target = real;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return *error = path + " is " +
                            (S_ISDIR(st.st_mode)    ? "a folder"
                             : S_ISFIFO(st.st_mode) ? "a pipe"
                                                    : "a device") +
                            ", not a file; nothing was written over it",
                   false;
    }
    // Written whole to a file of its own beside the target and renamed over it: a write that
    // fails (a full disk, the file-size limit) leaves the earlier file as it was.
    static std::atomic<unsigned> made{0};
    // The process id and the counter keep writers in different processes and threads apart. Being
    // in the target's folder keeps the rename within one file system, where it replaces the file
    // in one step.
    const std::string temp =
        target + "." + std::to_string(getpid()) + "." + std::to_string(made++) + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    int failure = fd < 0 ? errno : 0;
    // write may take only part of the data, so each turn goes on from done: after 4096 of 10000
    // bytes, the next starts at 4096. An interrupted call is repeated, and a write of nothing
    // counts as EIO so the loop cannot spin. Empty bytes skip the loop and make an empty file.
    for (size_t done = 0; !failure && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failure = n < 0 ? errno : EIO;
        else
            done += size_t(n);
    }
    // The data is forced to disk before the rename, so the name does not come to stand for
    // contents still unwritten. Close runs even after a failure, but the first error is the one
    // reported.
    if (!failure && fsync(fd) != 0) failure = errno;
    if (fd >= 0 && close(fd) != 0 && !failure) failure = errno;
    if (!failure && rename(temp.c_str(), target.c_str()) != 0) failure = errno;
    if (failure) {
        // Removed only if this call opened it: when O_EXCL refused the name, the file there
        // belongs to someone else.
        if (fd >= 0) unlink(temp.c_str());
        return *error = path + " could not be written: " + std::strerror(failure), false;
    }
    return true;
}

// Writes the log twice, as readable text and as its raw bytes. The binary string is built with an
// explicit length, so zero bytes are kept. If the text fails, the binary is not tried.
bool WHOLEGAME_WriteLog(const std::string &dir, int game, WHOLEGAME_Name name, std::string *error) {
    const std::string base = "game" + std::to_string(game);
    const GAME_EventLog &log = GAME_block.eventLog;
    return WHOLEGAME_WriteFile(dir, base + "-log.txt", GAMELOG_DecodeText(log, name), error) &&
           WHOLEGAME_WriteFile(dir, base + "-log.bin",
                               std::string(reinterpret_cast<const char *>(log.bytes), GAMELOG_SIZE),
                               error);
}

// Adds the current game to the running sums, so call it after the game and before the next set-up.
// Hits and walks are taken from the batters alone; reading them from the pitchers as well would
// count them twice.
void WHOLEGAME_AddToTally(WHOLEGAME_Tally &t, bool finished) {
    t.games++;
    if (!finished) t.unfinished++;
    for (int side = 0; side < 2; side++) {
        // Each side has four score entries, runs first and errors third: 0 and 2 for the home
        // side, 4 and 6 for the visitors.
        t.runs += GAME_score[4 * side];
        t.errors += GAME_score[4 * side + 2];
        for (int slot : batters(side)) {
            t.hits += figure(side, slot, STATS_HITS);
            t.doubles += figure(side, slot, STATS_DOUBLES);
            t.triples += figure(side, slot, STATS_TRIPLES);
            t.homeRuns += figure(side, slot, STATS_HOMERUNS);
            t.walks += figure(side, slot, STATS_WALKS);
            t.strikeouts += figure(side, slot, STATS_STRIKEOUTS);
            t.atBats += figure(side, slot, STATS_ATBATS);
            t.hitByPitch += figure(side, slot, STATS_HITBYPITCH);
        }
        for (int slot : pitchers(side)) {
            t.pitches += figure(side, slot, STATS_PITCHES, STATS_FIRSTPITCHING);
            // The innings member holds outs until it is printed, which keeps the sum in whole
            // numbers.
            t.innings += figure(side, slot, STATS_OUTS, STATS_FIRSTPITCHING);
        }
    }
}

// Prints averages per game with both sides together, so a game of 54 outs shows as 18.00 innings.
// No games means no line, and no at-bats gives an average of 0, which avoids both divisions by
// zero.
void WHOLEGAME_PrintTally(const WHOLEGAME_Tally &t) {
    if (t.games < 1) return;
    const double n = t.games;
    std::printf("Per game over %d games (both sides): runs %.2f, hits %.2f, doubles %.2f, "
                "triples %.2f, home runs %.2f, walks %.2f, hit batters %.2f, strikeouts %.2f, "
                "errors %.2f, pitches %.1f, innings %.2f; average %.3f; %d unfinished\n",
                t.games, t.runs / n, t.hits / n, t.doubles / n, t.triples / n, t.homeRuns / n,
                t.walks / n, t.hitByPitch / n, t.strikeouts / n, t.errors / n, t.pitches / n,
                t.innings / 3.0 / n, t.atBats ? double(t.hits) / double(t.atBats) : 0.0,
                t.unfinished);
}
