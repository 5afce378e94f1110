// qvgame's whole games: a game set up through the front end played to its end, headless
// four ticks a turn or through the displayed loop a fixed number of game ticks a frame,
// with the play checks on; then its box score from the in-game statistics and its event
// log written out.
#pragma once

#include <string>
#include <vector>

// Every game qvgame plays is set up here, as GAME_SetUpGame sets it up; a game that cannot
// start (a data file it needs is missing or damaged) ends qvgame at once, with status 1 and
// the file and its fault on the error output.
void QVGAME_SetUpGame(int derby);

// A player's name by side (0 home) and roster slot.
using WHOLEGAME_Name = std::string (*)(int side, int slot);

struct WHOLEGAME_Result {
    int ticks = 0;         // game ticks run
    bool finished = false; // the game reached its end
    bool quit = false;     // the game was quit on reaching the inning asked for
    std::string resumedAt; // a resumed suspended game: WHOLEGAME_Position() after set-up
    std::string failure;   // the first play check or watchdog failure, "" none
    std::vector<double> frameMs; // the displayed loop: each frame's time in milliseconds
};

// The displayed loop's frame times as a line: the frames, their mean, the time 95 of 100
// frames stay within, the slowest, and the time a frame of frameTicks game ticks has at 60
// ticks a second.
std::string WHOLEGAME_FrameTimes(const std::vector<double> &frameMs, int frameTicks);

// An instant replay asked for at a game tick (qvgame --replay-at): at the first frame that
// ends at or after the tick with images in the replay ring, it is started as the pause
// menu's Instant Replay starts it and played forward as the play button plays it; once it
// has shown its newest image it is stopped, as leaving the replay does, and the game goes
// on from where it was. Progress lines go to standard output.
struct WHOLEGAME_Replay {
    int at = -1;      // the game tick asked for, -1 none
    int started = -1; // the tick it started at, -1 not yet
    int ended = -1;   // the tick it ended at, -1 not yet
};
// After each frame of a game loop, with the game ticks run so far.
void WHOLEGAME_ReplayFrame(WHOLEGAME_Replay &replay, int ticks);

// The displayed loop's pacing: beats the manual clock until the game owes frameTicks
// ticks; false when nothing paces the game.
bool WHOLEGAME_BeatFrame(int frameTicks);

// Starts the game's and the library's generators from the seed words in the settings, so
// that what the set-up draws before the game seeds them (the sky) follows from the words
// alone, whatever was played before in the run.
void WHOLEGAME_SeedGenerators();

// Plays the game set up in the block until it finishes, a check fails or `limit` ticks have
// run. frameTicks 0 plays headless, four ticks a turn; 1..10 plays the displayed loop (the
// display already open) with exactly that many game ticks a frame, the manual clock beaten
// until the pacing has produced them. With checks the play checks and the watchdog run,
// their messages opening with `name`. With quitInning (1..) the game is quit, as the pause
// menu quits it, at the end of the first frame that finds it in that inning or later: its
// run state says abandoned, so that its tear-down keeps it as the suspended game. A
// suspended game kept by the save code (a loaded save) is resumed by the set-up.
WHOLEGAME_Result WHOLEGAME_Play(int limit, int frameTicks, bool checks, const std::string &name,
                                int quitInning = 0, WHOLEGAME_Replay *replay = nullptr);

// Where the game in the block stands, one line: the half inning, the count and outs, the
// score, the runners and the batter, and a digest of both lineups and the in-game
// statistics (of a managed game also a digest of the manager's choices). A game quit and
// resumed prints the same line at both ends.
std::string WHOLEGAME_Position();

// Tears the quit game down (which hands its snapshot to the save code) and writes it with
// the league to the slot of the kind under `name`. SAVE_OK (1), or the save code's result
// with the reason in error.
int WHOLEGAME_SaveQuitGame(int kind, int slot, const std::string &name, std::string *error);
// Reads the slot of the kind: the league, the settings and the suspended game that the next
// set-up resumes. SAVE_OK (1), or the save code's result with the reason in error (a save
// that holds no game in progress is refused here).
int WHOLEGAME_LoadGame(int kind, int slot, std::string *error);
// A replay saved in a slot (0..39) played back through the displayed loop (the display
// already open), frameTicks game ticks a frame, as the program plays a replay file: the game
// set up over its image, the play button pressed, and the images walked at their own ticks
// until the newest is shown or `limit` ticks have run; then the game is left as the pause
// menu's Quit leaves a replay file. SAVE_OK with `show` filled (a pacing failure in error),
// or the save code's result with the reason in error.
struct WHOLEGAME_ReplayShow {
    std::string name;       // the slot's name in the replay directory
    int images = 0;         // images the replay holds
    int shown = 0;          // images shown, the oldest first
    int first = 0, last = 0; // the game ticks of the first and the last image shown
    int ticks = 0;          // game ticks the playback ran
    bool played = false;    // it reached its newest image
};
int WHOLEGAME_PlayReplay(int slot, int limit, int frameTicks, WHOLEGAME_ReplayShow *show,
                         std::string *error);
// When set, runs before each frame of WHOLEGAME_Play with the game ticks run so far (the
// keys of a key script); false stops the game with its message as the failure.
extern bool (*WHOLEGAME_beforeFrame)(int ticks, std::string *error);

// The game's six seed words, as one line.
void WHOLEGAME_PrintSeeds();
// The batting lines (AB, R, H, RBI, BB, K) and pitching lines (IP, H, R, ER, BB, K, and
// W, L or S) of both sides by name, visitors first; `team` names a side (0 home).
void WHOLEGAME_PrintBox(WHOLEGAME_Name name, const std::string team[2]);
// Writes bytes to the file name in the folder dir (made when missing), as a save is written:
// whole to a file beside it, then renamed over it. False, with the file and the reason in
// error, when the folder cannot be made, something other than a file (a pipe, a folder, a
// device) stands in the file's place, or a write, the close or the rename fails (a full disk,
// the file-size limit); an earlier file of that name is then left as it was.
bool WHOLEGAME_WriteFile(const std::string &dir, const std::string &name, const std::string &bytes,
                         std::string *error);
// Writes game<G>-log.txt (the log decoded, one record a line) and game<G>-log.bin (its
// 4,096 bytes) into dir with WHOLEGAME_WriteFile; false with the reason in error.
bool WHOLEGAME_WriteLog(const std::string &dir, int game, WHOLEGAME_Name name,
                        std::string *error);

// Figures of a run of games added up over both sides, for reading a run of many games the
// way a fan reads a season's averages: WHOLEGAME_AddToTally after each game's box score,
// WHOLEGAME_PrintTally at the end (per game, both sides together).
struct WHOLEGAME_Tally {
    int games = 0, unfinished = 0;
    long runs = 0, hits = 0, doubles = 0, triples = 0, homeRuns = 0, walks = 0, strikeouts = 0;
    long errors = 0, pitches = 0, innings = 0, atBats = 0, hitByPitch = 0;
};
void WHOLEGAME_AddToTally(WHOLEGAME_Tally &tally, bool finished);
void WHOLEGAME_PrintTally(const WHOLEGAME_Tally &tally);
