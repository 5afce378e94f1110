// qvgame's whole games: a game set up through the front end played to its end, headless
// four ticks a turn or through the displayed loop a fixed number of game ticks a frame,
// with the play checks on; then its box score from the in-game statistics and its event
// log written out.
#pragma once

#include <string>

// A player's name by side (0 home) and roster slot.
using WHOLEGAME_Name = std::string (*)(int side, int slot);

struct WHOLEGAME_Result {
    int ticks = 0;         // game ticks run
    bool finished = false; // the game reached its end
    std::string failure;   // the first play check or watchdog failure, "" none
};

// Starts the game's and the library's generators from the seed words in the settings, so
// that what the set-up draws before the game seeds them (the sky) follows from the words
// alone, whatever was played before in the run.
void WHOLEGAME_SeedGenerators();

// Plays the game set up in the block until it finishes, a check fails or `limit` ticks have
// run. frameTicks 0 plays headless, four ticks a turn; 1..10 plays the displayed loop (the
// display already open) with exactly that many game ticks a frame, the manual clock beaten
// until the pacing has produced them. With checks the play checks and the watchdog run,
// their messages opening with `name`.
WHOLEGAME_Result WHOLEGAME_Play(int limit, int frameTicks, bool checks, const std::string &name);
// When set, runs before each frame of WHOLEGAME_Play with the game ticks run so far (the
// keys of a key script); false stops the game with its message as the failure.
extern bool (*WHOLEGAME_beforeFrame)(int ticks, std::string *error);

// The game's six seed words, as one line.
void WHOLEGAME_PrintSeeds();
// The batting lines (AB, R, H, RBI, BB, K) and pitching lines (IP, H, R, ER, BB, K, and
// W, L or S) of both sides by name, visitors first; `team` names a side (0 home).
void WHOLEGAME_PrintBox(WHOLEGAME_Name name, const std::string team[2]);
// Writes game<G>-log.txt (the log decoded, one record a line) and game<G>-log.bin (its
// 4,096 bytes) into dir, making dir when missing; false with the reason in error.
bool WHOLEGAME_WriteLog(const std::string &dir, int game, WHOLEGAME_Name name,
                        std::string *error);
