// A game without a display for tests: the test install tree (when the build made one),
// the manual clock, a game set up through the front end's start with every controller
// slot on no side, and the headless byte set.
#pragma once

#include "controller.h"
#include "fe.h"
#include "feleaders.h"
#include "fileio.h"
#include "gameblock.h"
#include "gameloop.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "playstate.h"
#include "save.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace gametest {

// Six seed words from one number, as the tools make them (qvgame's game g of a run seeded
// with the number takes game g).
inline void seedwords(uint32_t seed, uint32_t game = 0) {
    uint32_t v = seed * 2654435761u + game * 40503u + 0x9e3779b9u;
    for (int i = 0; i < 6; i++) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        FE_settings.setword(FE_SEEDWORDS + 4 * i, v);
    }
}

// The seed words of qvgame's game `game` of a run seeded with `seed`, with the game's and
// the library's generators started from them: the set-up's draws of the library generator
// (the sky) then depend on the seed alone, not on what ran before in the process.
inline void seedgame(uint32_t seed, uint32_t game) {
    seedwords(seed, game);
    uint32_t words[6];
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(words);
}

// What a game has played by a tick: its event log, its statistics (batting, then pitching)
// and the game block beside them.
struct Played {
    std::vector<uint8_t> log, stats, block;
    int ticks = 0;
};

inline Played played(int ticks) {
    Played p;
    p.ticks = ticks;
    const auto *log = reinterpret_cast<const uint8_t *>(&GAME_block.eventLog);
    p.log.assign(log, log + sizeof GAME_block.eventLog);
    const auto *b = reinterpret_cast<const uint8_t *>(&GAME_block.statsBatting);
    const auto *q = reinterpret_cast<const uint8_t *>(&GAME_block.statsPitching);
    p.stats.assign(b, b + sizeof GAME_block.statsBatting);
    p.stats.insert(p.stats.end(), q, q + sizeof GAME_block.statsPitching);
    const auto *block = reinterpret_cast<const uint8_t *>(&GAME_block);
    p.block.assign(block, block + GAME_CLEARBYTES);
    return p;
}

// The first byte at which two captures differ, as "byte N" ("sizes differ" when one is
// longer), or "" when they agree.
inline std::string firstdifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i]) return "byte " + std::to_string(i);
    return "";
}

// The install tree of the test build; "" when there is none.
inline std::filesystem::path installtree() {
    const char *root = std::getenv("QV_INSTALL");
    if (!root || !std::filesystem::exists(std::filesystem::path(root) / "install.dat")) return {};
    return root;
}

class GameFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        timermanual(1); // every wait runs the ticks itself
        inittimer(100);
        if (!ramheapexists()) initram();
    }

    void SetUp() override {
        saved = FE_settings;
        for (GAME_StateHandler &h : handlers) h = nullptr;
        std::copy(std::begin(GAME_stateHandlers), std::end(GAME_stateHandlers), handlers);
    }
    // A game the test left unfinished is kept as the suspended game, which the next set-up
    // would resume: it goes with the test.
    void TearDown() override {
        SAVE_FreeSuspendedGame();
        std::copy(std::begin(handlers), std::end(handlers), GAME_stateHandlers);
        FE_settings = saved;
    }

    // Loads the player file and the league of the test install tree; false without one.
    bool useinstall() {
        const std::filesystem::path root = installtree();
        if (root.empty()) return false;
        if (!chdir(root.c_str()) && INSTALL_ReadPaths("install.dat")) {
            setdirectory(INSTALL_paths.path[INSTALL_DATA]);
            if (!PLAYERDB_file.block) PLAYERDB_Load();
            // The league loads once a process, and with it the front end's settings take
            // their defaults (over the display's, which stand from start-up); every test
            // starts from those same settings, whichever ran before it (TearDown puts back
            // what stood before the test).
            static FE_Settings leaguesettings{};
            if (!LEAGUE_db) {
                LEAGUE_Init();
                leaguesettings = FE_settings;
            }
            FE_settings = leaguesettings;
            return true;
        }
        return false;
    }

    // Sets up a game between two teams as the front end does, headless: the seed words and
    // the generators started from them as qvgame's first game of a run with the seed, so the
    // set-up's draws (the sky) do not depend on what ran before in the process.
    void startgame(int home, int visitors, uint32_t seed, int innings = 9, int headless = 1) {
        seedgame(seed, 0);
        FE_StartGame(home, visitors, -1, 0, innings, -1, -1);
        // The leader marks the captions read, as the front end's loader fills them.
        if (!FE_leaderMarks.filled) FELEADERS_FillLeaderMarks(1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = uint8_t(headless);
    }

    // Runs a headless game set up in the block `perFrame` ticks a frame until `ticks` have
    // run or it ends; answers the ticks run.
    int step(int ticks, int perFrame) {
        const int32_t before = GAME_headlessFrameTicks;
        GAME_headlessFrameTicks = perFrame;
        int run = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && run < ticks) run += GAME_RunFrame();
        GAME_headlessFrameTicks = before;
        return run;
    }

    GAME_StateHandler handlers[GAME_STATES] = {};
    FE_Settings saved{};
};

// The text after a label up to the end of its line, "" when the label is missing.
inline std::string lineafter(const std::string &out, const std::string &label) {
    const size_t at = out.find(label);
    if (at == std::string::npos) return "";
    const size_t end = out.find('\n', at);
    return out.substr(at + label.size(), end == std::string::npos ? end : end - at - label.size());
}

} // namespace gametest
