// The menu input state: the mouse, a click latched for the frame and one input code from
// the keyboard or a game controller, read once a frame.
#pragma once

#include <cstdint>

constexpr int FE_MENUSLOTS = 8;

struct FE_MenuSlot {
    int32_t held, fresh, repeatTimer, repeatBits, raw;
};

struct FE_MenuInput {
    int32_t mousePresent;
    int32_t singleShot;
    int32_t mouseX, mouseY;
    int32_t prevMouseX, prevMouseY;
    int32_t repeat; // 1: a held mouse button clicks again
    int32_t clickX, clickY;
    int32_t latched;
    int32_t buttonState;
    int32_t spare;
    int32_t click;
    int32_t controller;
    int32_t code;
    int32_t prevBits;
    int32_t elapsed, total, lastTick;
    int32_t repeatDue;
    FE_MenuSlot slots[FE_MENUSLOTS];
    // 1 while the left button pressed on an earlier screen is still held: that press neither
    // latches nor repeats a click on this one.
    int32_t heldOverScreen;
    // The mouse's count of left-button presses when last polled.
    int32_t presses;
};

extern FE_MenuInput FE_menuInput;

// Input codes: bits of the controller button word.
enum : int32_t {
    FE_CODE_UP = 0x1,
    FE_CODE_DOWN = 0x2,
    FE_CODE_RIGHT = 0x4,
    FE_CODE_LEFT = 0x8,
    FE_CODE_TAB = 0x10,
    FE_CODE_ALT = 0x20,
    FE_CODE_ENTER = 0x80,
    FE_CODE_ESCAPE = 0x100,
    FE_CODE_SHIFT = 0x800,
};
constexpr int32_t FE_CODEBITS = 0x3FFF; // the fourteen code bits
constexpr int FE_REPEATTICKS = 15;

// Reads a controller slot's button word; tests put a fake in its place.
extern int (*FE_menuDevice)(int slot);

void FE_InitMenuInput(FE_MenuInput *input);
void FE_PollMenuInput(FE_MenuInput *input);
int FE_GetMenuInputCode(const FE_MenuInput *input);
void FE_SetMenuInputCode(FE_MenuInput *input, int code);
int FE_GetInputController();
// 1 and the click's position (consumed), or 0 with -1, -1.
int FE_TakeClick(FE_MenuInput *input, int *x, int *y);
int FE_MouseInRect(const FE_MenuInput *input, int x, int y, int w, int h);
int FE_HeldInRect(const FE_MenuInput *input, int x, int y, int w, int h);
int FE_ClickInRect(const FE_MenuInput *input, int x, int y, int w, int h);
int FE_ClickLatched(const FE_MenuInput *input);
int FE_MenuIdle(const FE_MenuInput *input);
int FE_MouseMoved(const FE_MenuInput *input);
void FE_ClearMenuCode(FE_MenuInput *input);
void FE_ClearMenuCodeAndClick(FE_MenuInput *input);
void FE_ClearMenuClick(FE_MenuInput *input);
// At every screen start and end: the timing and the code start afresh, and a button still
// held gives this screen no click until it is released.
void FE_ResetMenuTiming(FE_MenuInput *input);
