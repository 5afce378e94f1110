// The screen table, the screen loop, flow lists and navigation, and the front end's entry
// from the mode loop.
#pragma once

#include <cstdint>

constexpr int FE_SCREENCOUNT = 65; // indices 1..65
constexpr int FE_FLOWLISTS = 24;   // lists 1..24

// A screen function, called with its own index; before it returns it chooses the next
// screen (or sets the leave flag). The user-records screen's answer is read after a game.
using FE_ScreenHandler = int (*)(int index);
extern FE_ScreenHandler FE_screenTable[FE_SCREENCOUNT + 1];

// Flow lists: screen indices ended by -1.
extern const int8_t *const FE_flowLists[FE_FLOWLISTS + 1];

struct FE_ScreenLoop {
    FE_ScreenHandler lastRun;
    int32_t returnScreen;
    int32_t running;
    FE_ScreenHandler next;
    int32_t chosen;
    int32_t flowList; // 1..24, 0 none
    int32_t flowPos;
    int32_t leave; // leave the front end and play
    int32_t demo;  // leave the front end and run the attract sequence
};
extern FE_ScreenLoop FE_screenLoop;

// 1 when the table has a function for the index: screens hide buttons that lead to an
// empty entry and skip questions whose answer would.
int FE_ScreenAvailable(int index);
// 1..65 chooses the screen (1: the screen run before the current one); an empty entry is
// refused with a debug line (0, nothing changes); any other index ends the program.
int FE_GotoScreen(int index);
int FE_NextScreenInFlow();
int FE_PrevScreenInFlow();
void FE_SetFlow(int list, int position);
void FE_SetReturnScreen(int index);
int FE_GetReturnScreen();
void FE_GotoReturnScreen();
int FE_GetCurrentScreen();
int FE_GetRunningScreen();
void FE_ShowModeTitle(const char *shapeList);

void FE_StartFlow(int entering);
int FE_RunScreens();
int FE_AfterGameStep();
// Sets up a demo game between two different random teams; 2 (play it).
int FE_StartDemoGame();
// The settings a demo game overwrites, as they were before it.
struct FE_DemoSave {
    uint8_t dhInForce, dhUniversal, innings, injuries;
    uint8_t setupTeams[2];
    uint8_t pending; // a demo game has run since they were kept
};
extern FE_DemoSave FE_demoSave;
// Puts back the settings a demo game overwrote (the menus entered after the attract
// sequence), so that a demo never changes the user's choices.
void FE_RestoreDemoSettings();

// Ends the program with a message and a non-zero status, through the fatal-error routine
// (the program's message box).
[[noreturn]] void FE_EndProgram(const char *message);
