// Checks of a whole game's bookkeeping: after every play (each pass through state 30) the
// outs, the runners, the runs in every place they are kept, the batting order, the end of
// the half and of the game, and the batters' figures against those charged to the pitchers;
// once the game is over, one win and one loss. A watchdog fails a state held too long or a
// game that never ends. The game tools and the tests turn them on; the first failure is
// kept, naming the seed words, the inning, the state and the log's last records.
#pragma once

#include <string>

enum : int {
    PLAYCHECK_STATETICKS = 20000, // a state held longer than this has stalled
    PLAYCHECK_MAXINNINGS = 99,    // no game goes past this inning
    PLAYCHECK_LOGRECORDS = 8,     // the log records a failure quotes
};

// Starts checking the game just set up through the front end: installs the check after
// each play and forgets the previous game. `name` opens every failure ("CPH v VMB, game 3").
void PLAYCHECK_Begin(const std::string &name);
// The watchdog, after each frame of the loop with the game ticks it ran.
void PLAYCHECK_Frame(int ticks);
// The checks of a game whose run state says it is finished: ended by the rules, with one
// win, one loss and at most one save, all on the right sides.
void PLAYCHECK_End();
// Removes the check after each play.
void PLAYCHECK_Stop();

// The first failure since PLAYCHECK_Begin, "" while there is none.
const std::string &PLAYCHECK_Failure();
// Plays checked since PLAYCHECK_Begin.
int PLAYCHECK_Plays();

// The rules of the end of a half: 1 when, with this inning, side at bat (1 the visitors),
// outs and runs, the game is over. `regulation` innings make a game; a tie ends it from
// inning `tiedLimit` on (255 never).
int PLAYCHECK_GameDecided(int inning, int battingSide, int outs, int homeRuns, int visitorRuns,
                          int regulation, int tiedLimit);
