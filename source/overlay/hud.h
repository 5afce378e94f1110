// The heads-up display's overlay list: the overlays the game asks for by number, their
// per-tick timers, and the substitution and injury notice queues behind overlays 9 and 4.
//
// HUD_DrawFrame draws the permanent panels and each listed overlay through its drawer
// (hudpanels.h); nothing is ever listed or queued in a headless game. Every call that
// changes the list or the queues, and every piece of commentary a notice fires, is also
// written to HUD_journal so that tests can see what the game asked of the display.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// One entry of the list. The list is rebuilt for every game and never saved.
struct HUD_Overlay {
    int16_t type;     // overlay number 0..19
    int16_t state;    // step counter from 0; -2 closing, -1 done
    int32_t argument; // the pitch speed of type 12, the menu choice of 6 and 7, ...
    char text[64];    // the message banner's text (type 13), a copy of up to 63 characters
};

constexpr int HUD_MAXOVERLAYS = 10;
constexpr int HUD_OVERLAYTYPES = 20;
constexpr int16_t HUD_CLOSING = -2;
constexpr int16_t HUD_DONE = -1;

// Overlay numbers the game uses.
constexpr int HUD_HOMERUNDISTANCE = 0;
constexpr int HUD_SCOREBUGGATE = 1;
constexpr int HUD_HOMERUNSRBI = 2;
constexpr int HUD_INJURY = 4;
constexpr int HUD_PITCHSELECT = 5;
constexpr int HUD_DEFENCEMENU = 6;
constexpr int HUD_OFFENCEMENU = 7;
constexpr int HUD_PLAYERBOXES = 8;
constexpr int HUD_SUBSTITUTION = 9;
constexpr int HUD_DERBYBOX = 10;
constexpr int HUD_HITDISTANCE = 11;
constexpr int HUD_PITCHSPEED = 12;
constexpr int HUD_MESSAGE = 13;
constexpr int HUD_DUEUP = 14;
constexpr int HUD_GROUNDMARKER = 16;
constexpr int HUD_MANAGERPANEL = 18;
constexpr int HUD_DERBYRESULTS = 19;

extern HUD_Overlay HUD_overlays[HUD_MAXOVERLAYS];
extern int16_t HUD_overlayCount;

// Notice queues, per team up to 10 notices.
constexpr int HUD_QUEUESIZE = 10;
struct HUD_SubstitutionQueue {
    uint8_t incoming[2][HUD_QUEUESIZE]; // lineup slot of the player coming in
    uint8_t outgoing[2][HUD_QUEUESIZE]; // lineup slot of the player going out
    uint8_t position[2][HUD_QUEUESIZE]; // fielding slot of the change (9 the DH)
    uint8_t count[2];
};
struct HUD_InjuryQueue {
    uint8_t slot[2][HUD_QUEUESIZE]; // lineup slot of the injured player
    uint8_t count[2];
};
extern HUD_SubstitutionQueue HUD_substitutionQueue;
extern uint8_t HUD_substitutionTeam; // the team whose notices overlay 9 presents
extern HUD_InjuryQueue HUD_injuryQueue;
extern uint8_t HUD_injuryTeam; // the team overlay 4 presents
extern int16_t HUD_scoreBugLatch;
extern uint8_t &HUD_infoBoxFlag;      // the batter's and pitcher's boxes are wanted (byte 268)
extern uint8_t HUD_captionPanelShown; // the stat caption panel is up

// What the list reads of the game; tests put their own answers here. A hook left empty
// reads the game: the dismiss test of either side's controllers, the play-recorded byte,
// the actor's roster slot bits, the game's batter, the post-game flag (byte 266) and the
// frame's pending ticks.
struct HUD_Live {
    int (*dismissPressed)() = nullptr;     // a side's controller passed the dismiss test
    int (*playRecorded)() = nullptr;       // the play under way has been recorded
    int (*actorSlot)(int actor) = nullptr; // lineup slot of actor 0..19
    int (*batterActor)() = nullptr;        // actor index 0..19 of the batter, -1 none
    uint8_t *(*postGameFlag)() = nullptr;  // the post-game flag the game-over states wait on
    int (*frameTicks)() = nullptr;         // game ticks of the frame being drawn
};
extern HUD_Live HUD_live;

// Calls and commentary, oldest first (the oldest are dropped past 4,096 lines).
extern std::deque<std::string> HUD_journal;
// Ticks and frames the list has seen since HUD_Init.
extern int32_t HUD_updateCount;
extern int32_t HUD_drawCount;

// Empties the list and the queues for a new game; HUD_Shutdown ends the game's HUD.
void HUD_Init();
void HUD_Shutdown();

// Lists an overlay (nothing in a headless game, before the game is under way, during
// replay playback, when one of its type is active or when the list is full).
void HUD_Show(int type, int32_t argument = 0);
void HUD_Show(int type, const char *text);
// Starts closing the first entry of the type.
void HUD_Hide(int type);
// 1 while an entry of the type is active (not closing).
int HUD_IsShown(int type);
// Closes every entry but the message banner.
void HUD_HideAllButMessage();

// Queues a notice: 0 when queued (or, for an injury, already queued), 1 when the team's
// queue is full or the request is out of range.
int HUD_QueueSubstitution(int team, int incoming, int outgoing, int position);
int HUD_QueueInjury(int team, int actor);
// 1 when a controller of either side asks to dismiss a notice.
int HUD_DismissPressed();

// One game tick of every listed overlay; done entries leave the list.
void HUD_UpdateOverlays();
// One drawn frame: the replay panel, or the final score (whose timer clears the post-game
// flag once it has been shown long enough), or the controls help, field map, score bug,
// every listed overlay, the caption panel and the demo banner.
void HUD_DrawFrame();
// The listed overlays of a frame, in list order; the game's notices after the manager's pages.
void HUD_DrawOverlayList();
// The replay panel (its buttons' rectangles are written for the pointer as they are drawn).
void HUD_DrawReplayPanel();
// Calls to each overlay's drawer since HUD_Init, by type (for tests).
extern int32_t HUD_drawnOverlays[HUD_OVERLAYTYPES];
// Frames of the final score so far, in game ticks.
extern int32_t HUD_postGameTimer;

// The batter's and pitcher's information boxes, and the stat caption panel.
void HUD_ShowPlayerBoxes();
void HUD_HidePlayerBoxes();
void HUD_ShowCaptionPanel();
void HUD_HideCaptionPanel();
int HUD_IsCaptionPanelShown();
