// qvgame's whole games: playing one to its end with the checks on, its box score and its log.
#include "wholegame.h"

#include "eventlog.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "platclock.h"
#include "playcheck.h"
#include "stats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Beats of the manual clock allowed for one displayed frame's ticks: the pacing makes at
// least one game tick in two beats, so this is only reached when nothing paces the game.
constexpr int MAXBEATS = 200;

int figure(int side, int slot, int id, uint32_t split = 0) {
    return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id, split);
}

// Roster slots of the side's batters: the starting order, then anyone else who appeared.
std::vector<int> batters(int side) {
    std::vector<int> slots;
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int k = 0; k < 9; k++) {
        int p = GAME_block.battingOrder[side][k];
        if (dh && p == 1) p = 9;
        if (p < 0 || p > 9) continue;
        const int slot = GAME_block.positionSlot[side][p];
        if (slot < STATS_ROSTERSLOTS && std::find(slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back(slot);
    }
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        if (std::find(slots.begin(), slots.end(), slot) == slots.end() &&
            (STATS_HasAppeared(side, slot) || figure(side, slot, STATS_PLATEAPPEARANCES)))
            slots.push_back(slot);
    return slots;
}

// Roster slots of the side's pitchers who pitched: the starter first.
std::vector<int> pitchers(int side) {
    std::vector<int> slots;
    auto pitched = [&](int slot) {
        return figure(side, slot, STATS_OUTS, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_PLATEAPPEARANCES, STATS_FIRSTOPPONENTS) ||
               figure(side, slot, STATS_WINS, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_LOSSES, STATS_FIRSTPITCHING) ||
               figure(side, slot, STATS_SAVES, STATS_FIRSTPITCHING);
    };
    const int starter = GAME_block.positionSlot[side][1];
    if (starter < STATS_ROSTERSLOTS) slots.push_back(starter);
    for (int slot = 0; slot < STATS_ROSTERSLOTS; slot++)
        if (slot != starter && pitched(slot)) slots.push_back(slot);
    return slots;
}

} // namespace

bool (*WHOLEGAME_beforeFrame)(int ticks, std::string *error) = nullptr;

void WHOLEGAME_SeedGenerators() {
    uint32_t words[6];
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(words);
}

WHOLEGAME_Result WHOLEGAME_Play(int limit, int frameTicks, bool checks, const std::string &name) {
    WHOLEGAME_Result result;
    if (checks) PLAYCHECK_Begin(name);
    GAME_state[GAME_HEADLESS] = frameTicks > 0 ? 0 : 1;
    GAME_SetUpGame(0);
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && result.ticks < limit) {
        if (WHOLEGAME_beforeFrame && !WHOLEGAME_beforeFrame(result.ticks, &result.failure))
            break;
        if (frameTicks > 0) {
            int beats = 0;
            while (GAME_ticksProduced.load() - GAME_ticksConsumed.load() < frameTicks &&
                   beats++ < MAXBEATS)
                plat_clockadvance(1);
            if (beats > MAXBEATS) {
                result.failure = name + ": the displayed loop's pacing produced no game ticks";
                break;
            }
        }
        const int n = GAME_RunFrame();
        result.ticks += n;
        if (!checks) continue;
        PLAYCHECK_Frame(n);
        if (!PLAYCHECK_Failure().empty()) break;
    }
    result.finished = GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED;
    if (checks) {
        if (result.finished) PLAYCHECK_End();
        if (result.failure.empty()) result.failure = PLAYCHECK_Failure();
        PLAYCHECK_Stop();
    }
    return result;
}

void WHOLEGAME_PrintSeeds() {
    std::printf("Seed words:");
    for (int i = 0; i < 6; i++) std::printf(" %08x", FE_settings.word(FE_SEEDWORDS + 4 * i));
    std::printf("\n");
}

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

bool WHOLEGAME_WriteLog(const std::string &dir, int game, WHOLEGAME_Name name,
                        std::string *error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path base = std::filesystem::path(dir) / ("game" + std::to_string(game));
    const std::string text = base.string() + "-log.txt", raw = base.string() + "-log.bin";
    const GAME_EventLog &log = GAME_block.eventLog;
    {
        std::ofstream out(text, std::ios::binary | std::ios::trunc);
        out << GAMELOG_DecodeText(log, name);
        if (!out.flush()) return *error = text + " could not be written", false;
    }
    std::ofstream out(raw, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(log.bytes), GAMELOG_SIZE);
    if (!out.flush()) return *error = raw + " could not be written", false;
    return true;
}
