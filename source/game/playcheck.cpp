// Checks of a whole game's bookkeeping after every play, and the watchdog over its states.
#include "playcheck.h"

#include "eventlog.h"
#include "fe.h"
#include "gameblock.h"
#include "linescore.h"
#include "playstate.h"
#include "runner.h"
#include "stats.h"
#include "strategy.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

struct Watch {
    std::string name;
    std::string failure;
    uint32_t seeds[6] = {};
    int plays = 0;
    // The previous play as the check saw it.
    bool seen = false;
    int inning = 0, side = 0;
    bool halfEnded = false, decided = false;
    int order[2] = {0, 0}; // the batting-order index each side should stand on
    // The watchdog.
    int state = -1;
    long held = 0;
};
Watch watch;

int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }

std::string playername(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return "?";
    const char *name = GAME_block.names[side][slot];
    return std::string(name, strnlen(name, GAME_NAMEBYTES));
}

// The last records of the log, decoded, one a line.
std::string lastrecords() {
    std::istringstream text(GAMELOG_DecodeText(GAME_block.eventLog, playername));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    std::string out;
    const size_t from = lines.size() > PLAYCHECK_LOGRECORDS ? lines.size() - PLAYCHECK_LOGRECORDS : 0;
    for (size_t i = from; i < lines.size(); i++) out += "\n    " + lines[i];
    return out.empty() ? "\n    (the log is empty)" : out;
}

void fail(const std::string &what) {
    if (!watch.failure.empty()) return;
    char seeds[80];
    std::snprintf(seeds, sizeof seeds, "%08x %08x %08x %08x %08x %08x", watch.seeds[0],
                  watch.seeds[1], watch.seeds[2], watch.seeds[3], watch.seeds[4], watch.seeds[5]);
    std::ostringstream s;
    s << watch.name << " (seed words " << seeds << "): inning " << int(GAME_state[GAME_INNING])
      << (battingside() ? " top" : " bottom") << ", " << int(GAME_state[GAME_OUTS])
      << " out, state " << int(GAME_playState) << ": " << what
      << "\n  last log records:" << lastrecords();
    watch.failure = s.str();
}

// Runs of a side as the line score holds them, innings 1..25.
int linescoreruns(int side) {
    int runs = 0;
    for (int inning = 1; inning <= GAME_LINESCORE_INNINGS; inning++)
        runs += GAME_GetLineScore(side, inning);
    return runs;
}

// Code-34 records of a side in the log; -1 when the log was cut and no longer holds them all.
int loggedruns(int side) {
    const GAME_EventLog &log = GAME_block.eventLog;
    if (log.firstInning != 0) return -1;
    int runs = 0;
    for (int at = 0; at < log.length && at < GAMELOG_SIZE;) {
        const int code = log.bytes[at];
        if (code == GAMELOG_RUN && at + 1 < log.length && (log.bytes[at + 1] >> 7) == side) runs++;
        at += 1 + GAMELOG_ExtraBytes(code);
    }
    return runs;
}

// A figure summed over the side's batters, or over the lines of the batters its pitchers faced.
int battingtotal(int side, int id) {
    int sum = 0;
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        sum += STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, 0);
    return sum;
}
int facedtotal(int side, int id) {
    int sum = 0;
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        sum += STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, STATS_FIRSTOPPONENTS);
    return sum;
}
int pitchingtotal(int side, int id) {
    int sum = 0;
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        sum += STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, STATS_FIRSTPITCHING);
    return sum;
}

int decidednow() {
    return PLAYCHECK_GameDecided(GAME_state[GAME_INNING], battingside(), GAME_state[GAME_OUTS],
                                 GAME_score[0], GAME_score[4], GAME_state[GAME_REGULATION],
                                 GAME_state[GAME_TIEDLIMIT]);
}

void checkrunners() {
    const int32_t team = GAME_block.battingTeam;
    if (team != 0 && team != 10) {
        fail("the side at bat has no players (batting team " + std::to_string(team) + ")");
        return;
    }
    int on[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[team + i];
        if (!(a.teamBits & GAME_TB_ONFIELD) || (a.playFlags & RUNNER_PF_OUT)) continue;
        // A runner still on his way keeps the base he left: when the third out ends the play
        // he may be running home while the man behind him has reached that base.
        if (a.base < 1 || a.base > 3 || a.targetBase != a.base) continue;
        // So does one running back to it, who is not yet there.
        if (GAME_state[GAME_OUTS] >= 3 && !RUNNER_NearBase(a.position, a.base)) continue;
        if (on[a.base] >= 0) {
            fail("two runners on base " + std::to_string(a.base) + " (actors " +
                 std::to_string(on[a.base]) + " and " + std::to_string(team + i) + ")");
            return;
        }
        on[a.base] = team + i;
    }
}

void checkruns() {
    for (int side = 0; side < 2; side++) {
        const char *who = side ? "the visitors" : "the home side";
        const int runs = GAME_score[4 * side];
        if (runs == 255) continue; // the score no longer counts
        if (GAME_state[GAME_INNING] <= GAME_LINESCORE_INNINGS && linescoreruns(side) != runs) {
            fail(std::string(who) + " have " + std::to_string(runs) + " runs but " +
                 std::to_string(linescoreruns(side)) + " in the line score");
            return;
        }
        if (battingtotal(side, STATS_RUNS) != runs) {
            fail(std::string(who) + " have " + std::to_string(runs) + " runs but " +
                 std::to_string(battingtotal(side, STATS_RUNS)) + " credited to their runners");
            return;
        }
        const int logged = loggedruns(side);
        if (logged >= 0 && logged != runs) {
            fail(std::string(who) + " have " + std::to_string(runs) + " runs but " +
                 std::to_string(logged) + " run records in the log");
            return;
        }
    }
}

void checkfigures() {
    static const struct {
        int id;
        const char *name;
    } figures[] = {{STATS_ATBATS, "at bats"},
                   {STATS_HITS, "hits"},
                   {STATS_WALKS, "walks"},
                   {STATS_STRIKEOUTS, "strikeouts"}};
    for (int side = 0; side < 2; side++)
        for (const auto &f : figures) {
            const int batters = battingtotal(side, f.id), pitchers = facedtotal(side ^ 1, f.id);
            if (batters != pitchers) {
                fail(std::string(side ? "the visitors" : "the home side") + " have " +
                     std::to_string(batters) + " " + f.name + " but their opponents' pitchers " +
                     "were charged " + std::to_string(pitchers));
                return;
            }
        }
}

// After each pass through state 30: the play just recorded, and where the game goes next.
void afterplay() {
    if (!watch.failure.empty()) return;
    watch.plays++;
    const int inning = GAME_state[GAME_INNING], side = battingside();
    const int outs = GAME_state[GAME_OUTS];
    if (outs > 3) return fail("more than three outs");
    if (watch.seen && (inning != watch.inning || side != watch.side)) {
        // A new half: the last one ended at three outs or a deciding run, the game went on
        // only while nothing was decided, and the halves come in order.
        if (!watch.halfEnded) return fail("the half changed without three outs or a deciding run");
        if (watch.decided) return fail("the game went on after it was decided");
        const bool next = watch.side == 1 ? (side == 0 && inning == watch.inning)
                                          : (side == 1 && inning == watch.inning + 1);
        if (!next)
            return fail("the half after inning " + std::to_string(watch.inning) +
                        (watch.side ? " top" : " bottom") + " is not the next one");
    }
    const bool halfends = GAME_playState == 31;
    const bool decided = decidednow() != 0;
    if (halfends && outs < 3 && !decided)
        return fail("the half ends at " + std::to_string(outs) + " out with nothing decided");
    if (!halfends && outs == 3) return fail("the half goes on after three outs");
    if (!halfends && decided) return fail("the deciding run did not end the game");

    // The order moves by one for each finished at bat, and only for the side at bat.
    const int finished = GAME_state[252] ? 1 : 0;
    if (!watch.seen) {
        watch.order[side] = (GAME_state[GAME_ORDERINDEX + side] + 9 - finished) % 9;
        watch.order[side ^ 1] = GAME_state[GAME_ORDERINDEX + (side ^ 1)] % 9;
    }
    watch.order[side] = (watch.order[side] + finished) % 9;
    for (int s = 0; s < 2; s++)
        if (GAME_state[GAME_ORDERINDEX + s] != watch.order[s])
            return fail(std::string(s ? "the visitors'" : "the home side's") +
                        " batting order stands at " +
                        std::to_string(GAME_state[GAME_ORDERINDEX + s]) + ", not " +
                        std::to_string(watch.order[s]) +
                        (finished ? " (after a finished at bat)" : " (in the same at bat)"));

    watch.seen = true;
    watch.inning = inning;
    watch.side = side;
    watch.halfEnded = halfends;
    watch.decided = decided;

    checkrunners();
    if (watch.failure.empty()) checkruns();
    if (watch.failure.empty()) checkfigures();
}

} // namespace

int PLAYCHECK_GameDecided(int inning, int battingSide, int outs, int homeRuns, int visitorRuns,
                          int regulation, int tiedLimit) {
    if (inning < regulation) return 0;
    if (battingSide == 0) {
        if (homeRuns > visitorRuns) return 1; // the home side went ahead: nothing more to play
        if (outs < 3) return 0;
        return visitorRuns > homeRuns || inning >= tiedLimit ? 1 : 0;
    }
    // After the top half the home side bats only when it does not lead.
    return outs >= 3 && homeRuns > visitorRuns ? 1 : 0;
}

void PLAYCHECK_Begin(const std::string &name) {
    watch = Watch{};
    watch.name = name;
    for (int i = 0; i < 6; i++) watch.seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_playCheckHook = afterplay;
}

void PLAYCHECK_Stop() {
    if (GAME_playCheckHook == afterplay) GAME_playCheckHook = nullptr;
}

void PLAYCHECK_Frame(int ticks) {
    if (!watch.failure.empty()) return;
    if (GAME_playState != watch.state) {
        watch.state = GAME_playState;
        watch.held = 0;
    }
    // A manager at his menu before the pitch may take his time: state 83 is not stalled
    // while the menu is open.
    if (GAME_playState == GAME_STATE_MANAGERWAIT && EMANAGER_IsMenuBusy()) ticks = 0;
    watch.held += ticks;
    if (watch.held > PLAYCHECK_STATETICKS)
        return fail("state " + std::to_string(watch.state) + " held for over " +
                    std::to_string(PLAYCHECK_STATETICKS) + " ticks");
    if (GAME_state[GAME_INNING] > PLAYCHECK_MAXINNINGS)
        return fail("the game went past inning " + std::to_string(PLAYCHECK_MAXINNINGS));
}

void PLAYCHECK_End() {
    if (!watch.failure.empty()) return;
    if (!decidednow()) return fail("the game ended undecided");
    const int home = GAME_score[0], visitors = GAME_score[4];
    if (home == visitors) return; // a tie given by the tied-game limit has no decisions
    const int winner = home > visitors ? 0 : 1, loser = winner ^ 1;
    const int wins = pitchingtotal(winner, STATS_WINS), losses = pitchingtotal(loser, STATS_LOSSES);
    if (wins != 1 || losses != 1)
        return fail("the winners have " + std::to_string(wins) + " wins and the losers " +
                    std::to_string(losses) + " losses");
    if (pitchingtotal(loser, STATS_WINS) || pitchingtotal(winner, STATS_LOSSES))
        return fail("a win or a loss was given to the wrong side");
    if (pitchingtotal(loser, STATS_SAVES) || pitchingtotal(winner, STATS_SAVES) > 1)
        return fail("saves: " + std::to_string(pitchingtotal(winner, STATS_SAVES)) +
                    " for the winners, " + std::to_string(pitchingtotal(loser, STATS_SAVES)) +
                    " for the losers");
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        if (STATS_GetPlayerStat(winner, slot, STATS_THISGAME, STATS_WINS, STATS_FIRSTPITCHING) &&
            STATS_GetPlayerStat(winner, slot, STATS_THISGAME, STATS_SAVES, STATS_FIRSTPITCHING))
            return fail("the winning pitcher was also given the save");
}

const std::string &PLAYCHECK_Failure() { return watch.failure; }
int PLAYCHECK_Plays() { return watch.plays; }
