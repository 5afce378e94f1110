// Manager mode: the user makes a manager's calls in an overlay before every pitch while the
// computer plays his team. Its state record (carried whole by the game snapshot), the
// overlay's sub-states, the pacing callback and tick gate, and the mode's link messages.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// The state record. Every field is a 32-bit word except the spray zones at the end.

// A page of a data panel: its first row and the highest first row it may scroll to.
struct EMANAGER_Rows {
    int32_t first;
    int32_t lastFirst;
};

// One charted pitch.
struct EMANAGER_ChartPitch {
    int32_t x, y;             // where the ball crossed the plate
    int32_t zoneW, zoneH;     // the strike zone's width and height
    int32_t zoneX, zoneY;     // the zone's centre
    int32_t kind, speed;      // pitch kind 0..15, speed
    int32_t result;           // 0 none, 2 strike, 3 ball, 4 foul
};

struct EMANAGER_State {
    int32_t on;
    int32_t loaded;
    int32_t subState; // EMANAGER_SUB_*
    int32_t peerReady;
    int32_t timerBusy; // kept for the record's layout; the pacing guard is EMANAGER_pacing
    int32_t selection;
    int32_t managedBats; // 1 offence page, 0 defence page
    int32_t inningSeen[2]; // the half-inning refresh's last inning: bottom (side 0 bats), top
    int32_t chatOpen;
    int32_t pauseServed;
    int32_t autoUsed;
    int32_t pitcherChoice; // roster slot to pitch next half-inning, -1 none
    // The offence page's roster panel; rows by page index 0..5.
    int32_t rosterPage, statsMode, extended;
    EMANAGER_Rows rosterRows[6];
    // The offence page's panel on the fielding side; rows by page 6, 7, 8.
    int32_t opponentsPage;
    EMANAGER_Rows opponentsRows[3];
    // The offence choices in force.
    int32_t controlTab; // 0 swing, 1 bunt, 2 runners, 3 strategy
    int32_t swing, bunt;
    int32_t runner[3]; // first, second, third
    int32_t strategy;
    int32_t running[3];
    int32_t leadOff[3];
    int32_t lookFor, zone;
    // The pitch chart.
    int32_t lookForCount;
    int32_t chartCount;
    EMANAGER_ChartPitch chart[9];
    int32_t lastKind, lastSpeed;
    int32_t charted;
    // The defence page's roster panel; rows by page 9, 10, 11, then three spare words.
    int32_t defenceRosterPage;
    EMANAGER_Rows defenceRows[3];
    int32_t defenceSpare[3];
    int32_t hold[3]; // runner-hold choices on first, second, third
    // The defence page's panel on the batting side; rows by page 12, 13, 14.
    int32_t battingPage, hittingChart;
    EMANAGER_Rows battingRows[3];
    int32_t effort, location, pitch;
    int32_t ifDepth, ifPosition, ifAttitude;
    int32_t ofDepth, ofPosition, ofAttitude;
    int32_t fieldPage;
    int32_t pitchButtons;
    int32_t dragX, dragY;
    int32_t scaleA, scaleB;
    int32_t chatTimer;
    int32_t noticeTimer;
    uint8_t sprayZones[5];
    uint8_t pad[3];
};
static_assert(sizeof(EMANAGER_State) == 704);
static_assert(offsetof(EMANAGER_State, inningSeen) == 28);
static_assert(offsetof(EMANAGER_State, pitcherChoice) == 48);
static_assert(offsetof(EMANAGER_State, rosterPage) == 52);
static_assert(offsetof(EMANAGER_State, opponentsPage) == 112);
static_assert(offsetof(EMANAGER_State, controlTab) == 140);
static_assert(offsetof(EMANAGER_State, zone) == 196);
static_assert(offsetof(EMANAGER_State, lookForCount) == 200);
static_assert(offsetof(EMANAGER_State, defenceRosterPage) == 544);
static_assert(offsetof(EMANAGER_State, hold) == 584);
static_assert(offsetof(EMANAGER_State, battingPage) == 596);
static_assert(offsetof(EMANAGER_State, effort) == 628);
static_assert(offsetof(EMANAGER_State, ifDepth) == 640);
static_assert(offsetof(EMANAGER_State, fieldPage) == 664);
static_assert(offsetof(EMANAGER_State, chatTimer) == 688);
static_assert(offsetof(EMANAGER_State, sprayZones) == 696);

enum : int { EMANAGER_STATEBYTES = int(sizeof(EMANAGER_State)) };
extern EMANAGER_State EMANAGER_state;

// Overlay sub-states.
enum : int32_t {
    EMANAGER_SUB_SETUP = 0,    // next frame: record the panels' homes
    EMANAGER_SUB_IDLE = 1,     // between pitches
    EMANAGER_SUB_OPEN = 2,     // opening asked for this pitch
    EMANAGER_SUB_CAPTION = 3,  // waiting for the stat caption panel to close
    EMANAGER_SUB_MENU = 4,     // open and interactive
    EMANAGER_SUB_ASKING = 5,   // link: start pressed, waiting for the peer's answer
    EMANAGER_SUB_CLOSING = 6,
    EMANAGER_SUB_WAITPEER = 7, // link: waiting for the peer to be ready
    EMANAGER_SUB_CLOSED = 8,   // closed for this pitch
    EMANAGER_SUB_ENDED = 9,    // the play states ended the menu
};

// ---------------------------------------------------------------------------------------
// The mode's switch and questions.
void EMANAGER_Reset();      // the whole record and the layout handles
void EMANAGER_ClearState(); // the record only
void EMANAGER_TurnOn();
void EMANAGER_TurnOff();
int EMANAGER_IsOn();
int EMANAGER_IsLinkGame();
int EMANAGER_IsMenuOpen();
int EMANAGER_IsMenuBusy(); // open, closing or waiting for the peer
// While the menu's pages stand, the screen boxes of what the page shows (each shown part of
// the page with all it holds, a panel slid away as the strip left in view, the chat lines
// and notes beside the page), at most `most`; 0 while no page stands. A notice of the game's
// (a substitution, an injury) stands clear of them.
int EMANAGER_PageBoxes(int boxes[][4], int most);
void EMANAGER_OpenMenu();
void EMANAGER_EndMenu();
int EMANAGER_MenuDone();
int EMANAGER_ManagesOffense();
int EMANAGER_ManagesDefense();
int EMANAGER_TakePitcherChoice();
// The defaults the record takes at load.
void EMANAGER_SetDefaults();
// 1 when the managed side bats now (the offence page).
int EMANAGER_ManagedSideBats();

// Overlay life: loaded with the HUD, unloaded with it. 0 when the overlay could not be
// loaded: the mode is then off for this game and the computer plays on.
int EMANAGER_Load();
void EMANAGER_Unload();
void EMANAGER_RestoreState(const uint8_t *snapshot);
// The overlay's 256 colours: its pictures' colours, its text colours at 241..254 and the
// clear colour at 255; 1 when copied.
int EMANAGER_CopyPalette(uint32_t *buffer);
constexpr uint32_t EMANAGER_CLEARCOLOUR = 0x00FF00FFu; // no alpha: keyed out on the 3D card
extern uint8_t EMANAGER_textEntry; // set while the chat line is typed into

// Per frame, and the overlay's drawing (the HUD's overlay 18).
void EMANAGER_Update();
void EMANAGER_Draw();
extern int32_t EMANAGER_draws;        // draw calls
extern int32_t EMANAGER_pointerDraws; // pages drawn (each ends with the pointer)

// Pacing: the timer thread's callback and the game's tick gate.
struct EMANAGER_Pacing {
    std::atomic<int32_t> busy{0};
    std::atomic<int32_t> subState{0}; // the sub-state as the timer thread sees it
    std::atomic<int32_t> link{0};     // a manager-mode link game
};
extern EMANAGER_Pacing EMANAGER_pacing;
void EMANAGER_TimerTick();
int EMANAGER_TickGate();

// The actions a click and a peer's message both take.
// The page's start button; 1 when it was taken (only in the open menu).
int EMANAGER_StartPitch();
// Link games: this side asks whether the peer still chooses (its stop button).
int EMANAGER_StopWaiting();
int EMANAGER_SendCommand(int id);
// 1 when a command sent now takes effect at the same point of the game on both machines:
// always outside a link game; in a link game only from the opening of this machine's menu
// until it says it is ready, while the menus hold both games (the peer's menu closes only
// on that word, which follows the command on the link).
int EMANAGER_CommandsInStep();
// A command the mode applies on its own (the half-inning refresh, the runners reset when a
// menu opens): applied and journaled, not sent.
int EMANAGER_ApplyOwnCommand(int id);
// 1 while the menu asked for has not opened yet: the peer's messages, sent from its open
// menu, wait until ours has run its opening (which the peer's ran before them).
int EMANAGER_HoldsLinkMessages();
// 1 from the opening of a link game's menu until it closes: the moves made in it send the
// batter into his box once, as it closes (MANAGE_TakeHeldBoxEntry).
int EMANAGER_HoldsBoxEntry();
// 1 while a link game's menu is open and the other manager has not said he is ready: the
// menus close on both machines only once each has the other's ready, so the other machine
// cannot have played past this pitch.
int EMANAGER_AwaitsPeer();
int EMANAGER_SendLinkMessage(int kind, int a, int b, int c);
int EMANAGER_SendSignal(int kind);

// Link messages: 24 bytes, little-endian; the chat line 102.
enum : int { EMANAGER_MSGBYTES = 24, EMANAGER_CHATBYTES = 102, EMANAGER_CHATTEXT = 80 };
enum : int {
    EMANAGER_MSG_CHAT = 2,
    EMANAGER_MSG_READY = 101,
    EMANAGER_MSG_ASK = 102,
    EMANAGER_MSG_CHOOSING = 103,
    EMANAGER_MSG_NOTINMENU = 104,
    EMANAGER_MSG_COMMAND = 105,
    EMANAGER_MSG_SUBSTITUTE = 106,
    EMANAGER_MSG_WARMUP = 107,
    EMANAGER_MSG_DRAG = 108,
    EMANAGER_MSG_SWAP = 109,
    EMANAGER_MSG_PITCHCHANGE = 110,
    EMANAGER_MSG_NEXTPITCHER = 112,
};
// Link games: 1 (the default) when each 24-byte message says how many of the other
// machine's messages of this menu its sender had taken, and a look-for that crossed the
// other machine's pitching change is counted again when the menu closes; 0 plays as a copy
// that does neither (each look-for keeps the count taken when it was applied).
extern int32_t EMANAGER_crossingCheck;
// Builds a 24-byte message as this machine sends it now.
void EMANAGER_BuildMessage(uint8_t *out, int kind, int32_t tick, int32_t id, int a, int b, int c);
// Offered each waiting link message: 1 when taken (and consumed), 0 refused.
int EMANAGER_ReceiveLinkMessage(const uint8_t *message, int length);
// The peer's chat line as last shown in "REMOTECHAT" (at most 79 printable characters).
extern char EMANAGER_peerChat[EMANAGER_CHATTEXT];

// Pitch chart.
void EMANAGER_ResetPitchChart();
void EMANAGER_ResetHoldChoices();
void EMANAGER_RecordPitch(int across, int height, int left, int right, int bottom, int top);
// Marks the pitch charted last with its kind, speed and result from the event log.
void EMANAGER_NotePlayResult();
extern int32_t EMANAGER_recordedPitches;
// Reads the choices in force back from the strategy record (between half-innings).
void EMANAGER_RefreshStrategy();
void EMANAGER_RefreshOffenseChoices();
void EMANAGER_RefreshDefenseChoices();
void EMANAGER_HalfInningRefresh();

// What the mode did, for tests and the game tool's counts.
struct EMANAGER_Journal {
    int32_t menusOpened, menusClosed, starts, sent, received, refused, desyncs, loadFailures;
    int32_t lookForsRetaken; // look-fors counted again after crossing a pitching change
    int32_t autosRetaken;    // computer's calls made again after crossing a pitching change
    int32_t chatLines;       // chat lines this machine sent
};
extern EMANAGER_Journal EMANAGER_journal;
