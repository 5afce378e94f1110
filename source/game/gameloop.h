// The in-game loop: pacing of game ticks, the frame loop with its live tick, the game's
// random numbers and the link exchanges the loop makes.
#pragma once

#include "linkmsg.h"

#include <atomic>
#include <cstdint>

// Pacing counters. The pacing callback runs on the timer thread and writes the first three;
// the loop reads them once a frame.
extern std::atomic<int32_t> GAME_paceAccumulator;
extern std::atomic<int32_t> GAME_ticksProduced; // game ticks produced since the reset
extern std::atomic<int32_t> GAME_ticksConsumed; // produced count when the last frame began
extern std::atomic<int32_t> GAME_tickClock;     // the game clock: ticks run since the reset
// The ticks the current frame runs: 1 while they run, the frame's count after them.
extern int32_t GAME_ticksPending;
extern int32_t GAME_replayTickCount; // frame counts added up while replay playback runs
extern int32_t GAME_demoTicks;       // ticks run in a demo game
// Ticks a headless frame runs: 4, which tests change to step a game in other sizes.
extern int32_t GAME_headlessFrameTicks;
// What the pacing callback reads of the game: the play state and the game-speed option,
// copied there by the loop.
extern std::atomic<int32_t> GAME_pacePlayState;
extern std::atomic<int32_t> GAME_paceSpeedOption;
// Game ticks produced for each tick the options ask for: 1, more in a window run that must
// not spend real minutes on each inning (the shell sets it from QV_GAME_PACE).
extern std::atomic<int32_t> GAME_paceFactor;

// 1 prints a "[PLAY]" line whenever a frame ends in another play state or with another
// pitch chosen than the last line showed (the window runs follow a game by them); the shell
// sets it from QV_TRACE_PLAY.
extern int GAME_tracePlay;

// The game's generator: six words, s5 the low word of the counter.
extern uint32_t GAME_randomState[6];

enum : int { GAME_CHATBYTES = 102, GAME_STARTMESSAGEBYTES = 84 };
extern uint8_t GAME_chatBuffer[GAME_CHATBYTES];

// The start message of a link game (the record of the link messages).
using GAME_StartMessage = LINKMSG_StartSync;
void GAME_PackStartMessage(const GAME_StartMessage &m, uint8_t *out);
// 1 when the bytes are a start message whose slots are -1..7 and whose flags are 0 or 1.
int GAME_UnpackStartMessage(const uint8_t *in, GAME_StartMessage *m);
enum : uint16_t { GAME_MSG_CHAT = 2, GAME_MSG_START = 33, GAME_MSG_STRATEGY = 111 };

// Plays one game (derby 1 for a Home Run Derby) until its run state leaves 1.
void GAME_RunGame(int derby);
// The pieces of GAME_RunGame, for tests and tools that step a game frame by frame.
// 1 when the game may be played; 0 when a file it cannot do without failed to load
// (GAME_startFailure names it): the run state is then 4 and nothing but the tear-down follows.
int GAME_SetUpGame(int derby);
int GAME_RunFrame(); // one turn of the frame loop; answers the ticks it ran
void GAME_TearDownGame();

// The pacing callback and the game ticks a second it adds for a play state and an option.
void GAME_PaceTimerTick();
int GAME_PaceIncrement(int playState, int speedOption);
void GAME_FrameTiming();
int GAME_TickGate();
void GAME_CheckLinkLost();
void GAME_BallTick();
void GAME_MoveActors();
void GAME_FieldingTick();

uint32_t GAME_Random();
int GAME_Rand15();
// Copies six seed words into the game's generator and the library's.
void GAME_SeedRandom(const uint32_t *words);

int GAME_LinkStartSync();
int GAME_SendChatLine(const char *text);
int GAME_TakeChatLine(char *dest);
int GAME_LinkFrameExchange();
// The exchange before each pitch of a managed link game: sends ours and waits for the
// peer's. 1 in step, -1 a desync (the peer's values differ; counted and reported), 0 the
// link broke or was given up, or the other machine gave the game up.
int GAME_LinkPitchSync();
// Seconds the pitch sync waits for the other machine before it gives the link up (on the
// timer's ticks, at whatever rate it runs).
enum : int { GAME_PITCHSYNCSECONDS = 60 };
// The digests two linked machines compare: what the game took from this machine's data
// set (both teams' ratings and rosters, the line-ups, the park, the computer manager's
// tables), sent once at the start; and the game itself (its tick, the generator, the ball,
// the players' places, the count, the score and the statistics), sent at every lockstep
// checkpoint. They draw nothing from the game's generator. A disagreement ends the game on
// both machines with a message naming the tick. A digest of the other machine's that cannot
// be what it sent (one that cannot be decoded, or one equal to this machine's that names
// another tick) was damaged on the line: the link is given up, saying so.
// The data set's digest goes in parts, so that a disagreement names the part: 0 the players
// (both teams' ratings, names and rosters), 1 the line-ups, bullpens and park, 2 the
// computer manager's tables. GAME_DataDigest is all three in one.
enum : int { GAME_DATAPARTS = 3 };
uint32_t GAME_DataDigestPart(int part);
uint32_t GAME_DataDigest();
uint32_t GAME_StateDigest();
void GAME_LinkDigestReset();       // a new link game: nothing sent or heard, no desync
void GAME_LinkSendDataDigest();    // once a game, at its first frame
void GAME_LinkCheckpoint(uint32_t frame); // the lockstep's checkpoint: this machine's digest
int GAME_LinkTakeDigest();         // the peer's digest waiting first: taken and compared
// Ends the game as a lost link ends it, once, with the message (kept and written to the
// error output).
void GAME_EndOnDesync(int32_t tick, const char *text);
enum : int { GAME_DESYNCTEXT = 320 };
extern int32_t GAME_desyncTick;        // -1, or the tick at which the machines disagreed
extern char GAME_desyncText[GAME_DESYNCTEXT];
// The sentence the player reads for why the last link game was ended (what differed, or a
// message the line damaged), null when it was not; its lines part at a backslash and an n.
const char *GAME_LinkEndNotice();
void GAME_LinkForgetEndNotice(); // once the player was told
// The end of a link game, as both machines keep it. A machine whose game reached its final
// keeps the link, and goes on sending its frames, until the other machine has reached the
// final too (CONTROLLER_LinkBarrier); a machine whose game stopped before its final (its
// player left it, its tick limit, a lost link or parted games) counts it given up: it sends
// its end mark, then no frame, and waits only moments. A machine sends every frame its ticks
// read before its mark, and the link keeps their order: whatever the other machine needs to
// reach the same final is there ahead of the mark. So a machine that holds the other's end
// mark, has taken every frame sent ahead of it and still lacks the one its next tick reads
// was left by a game given up, and ends its own at once (its own mark ends the other's
// wait). GAME_LinkPeerEnded: the other machine's end mark is the next message waiting.
// GAME_LinkPeerLeft: 1 once the other machine is known to have given the game up (and
// GAME_linkPeerLeft is set); it watches over two of the lockstep's exchanges on the timer. A
// managed game exchanges no frames: its machines meet at each pitch and each menu, and the
// other's end mark where its pitch sync should be (GAME_LinkPitchSync), or next while this
// machine's menu waits for the other's ready (EMANAGER_AwaitsPeer), tells the same.
// GAME_LinkEndWaits: this machine's game reached its final and the other's mark has not
// come: the end waits for it, and says so.
int GAME_LinkPeerEnded();
int GAME_LinkPeerLeft();
int GAME_LinkEndWaits();
extern int32_t GAME_linkPeerLeft;
// What the program's screen and qvgame say while the end waits.
inline constexpr const char *GAME_LINKENDWAITTEXT = "Waiting for the other computer";
int GAME_PitchSyncSum();          // the x and z words of the fielding side's ten players
extern int32_t GAME_pitchSyncs;   // syncs taken from the peer
extern int32_t GAME_pitchDesyncs; // of which the values differed

// The callback the set-up registered with the timer, null headless.
extern void (*GAME_timerCallback)();
