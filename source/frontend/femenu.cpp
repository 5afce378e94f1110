// The menu input state.
#include "femenu.h"

#include "controller.h"
#include "fe.h"
#include "keyboard.h"
#include "mouse.h"
#include "timer.h"

#include <cstring>

FE_MenuInput FE_menuInput{};

namespace {
int readDevice(int slot) { return CONTROLLER_ReadDevice(slot, 0); }
} // namespace
int (*FE_menuDevice)(int slot) = readDevice;

namespace {

bool oneCodeBit(int32_t bits) {
    return bits != 0 && (bits & (bits - 1)) == 0 && (bits & ~FE_CODEBITS) == 0;
}

// The buttons that give their code on the frame they appear.
constexpr int32_t FE_EDGEBUTTONS = 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x800;

int32_t now() { return int32_t(readticks()); }

bool inRect(int px, int py, int x, int y, int w, int h) {
    return px > x && px < x + w && py > y && py < y + h;
}

} // namespace

void FE_InitMenuInput(FE_MenuInput *input) {
    if (!input) return;
    std::memset(input, 0, sizeof *input);
    input->mousePresent = nomouse ? 0 : 1;
    input->singleShot = 1;
    input->mouseX = input->prevMouseX = 160;
    input->mouseY = input->prevMouseY = 120;
    input->clickX = input->clickY = -1;
    input->spare = -1;
    input->controller = -1;
    input->lastTick = now();
    input->presses = readmousepresses(nullptr, nullptr);
    flushkeys();
}

void FE_PollMenuInput(FE_MenuInput *input) {
    if (!input) return;
    const int32_t before = input->prevBits;
    input->code = 0;
    input->controller = -1;
    int32_t bits = 0;
    for (int slot = 0; slot < FE_MENUSLOTS; slot++) {
        const int32_t word = FE_menuDevice(slot);
        input->slots[slot].raw = word;
        if (word && !bits) {
            bits = word;
            input->controller = slot;
        }
    }

    if (input->mousePresent) {
        int buttons = 0, x = input->mouseX, y = input->mouseY;
        mousemoved();
        readmouse(&buttons, &x, &y);
        input->prevMouseX = input->mouseX;
        input->prevMouseY = input->mouseY;
        input->mouseX = x;
        input->mouseY = y;
        const bool left = (buttons & 1) != 0;
        // A press since the last poll counts even when its release came before this poll (a
        // busy frame), and ends a press held before it, whose release went unseen.
        int pressX = x, pressY = y;
        const int32_t presses = readmousepresses(&pressX, &pressY);
        const bool pressed = presses != input->presses;
        input->presses = presses;
        if (pressed && !left) {
            input->buttonState = 1;
            input->latched = 1;
            input->heldOverScreen = 0;
            input->clickX = pressX;
            input->clickY = pressY;
            input->click = 1;
            input->repeatDue = now() + FE_REPEATTICKS;
        } else if (pressed || (left && input->buttonState == 0)) {
            input->buttonState = 1;
            input->latched = 0;
            input->heldOverScreen = 0;
            input->click = 0;
        } else if (input->buttonState == 1 && !input->latched) {
            input->latched = 1;
            input->clickX = input->mouseX;
            input->clickY = input->mouseY;
            input->click = 1;
            input->repeatDue = now() + FE_REPEATTICKS;
        } else if (!left) {
            input->buttonState = 0;
            input->click = 0;
            input->heldOverScreen = 0;
        } else if (int32_t(now() - input->repeatDue) > 0 && input->repeat &&
                   !input->heldOverScreen) {
            input->buttonState = 0;
            input->click = 0;
        } else {
            input->click = 0;
        }
    }

    if (oneCodeBit(bits)) {
        bool give;
        if (bits & FE_EDGEBUTTONS)
            give = (before & FE_EDGEBUTTONS) == 0;
        else
            give = before == 0;
        if (give && input->singleShot && bits == before) give = false;
        if (give) input->code = bits;
    }
    input->prevBits = bits;

    const int32_t t = now();
    input->elapsed = t - input->lastTick;
    input->lastTick = t;
    input->total += input->elapsed;
}

int FE_GetMenuInputCode(const FE_MenuInput *input) { return input ? input->code : 0; }

void FE_SetMenuInputCode(FE_MenuInput *input, int code) {
    if (input) input->code = oneCodeBit(code) ? code : 0;
}

int FE_GetInputController() { return FE_menuInput.code ? FE_menuInput.controller : -1; }

int FE_TakeClick(FE_MenuInput *input, int *x, int *y) {
    if (x) *x = -1;
    if (y) *y = -1;
    if (!input || !input->mousePresent) return 0;
    if (!input->click || input->clickX < 0) return 0;
    if (x) *x = input->clickX;
    if (y) *y = input->clickY;
    input->clickX = input->clickY = -1;
    input->click = 0;
    return 1;
}

int FE_MouseInRect(const FE_MenuInput *input, int x, int y, int w, int h) {
    return input && input->mousePresent && inRect(input->mouseX, input->mouseY, x, y, w, h);
}

int FE_HeldInRect(const FE_MenuInput *input, int x, int y, int w, int h) {
    return input && input->mousePresent && input->buttonState &&
           inRect(input->mouseX, input->mouseY, x, y, w, h);
}

int FE_ClickInRect(const FE_MenuInput *input, int x, int y, int w, int h) {
    return input && input->mousePresent && input->click &&
           inRect(input->clickX, input->clickY, x, y, w, h);
}

int FE_ClickLatched(const FE_MenuInput *input) {
    return input && input->click && input->clickX >= 0;
}

int FE_MenuIdle(const FE_MenuInput *input) {
    return input && !FE_ClickLatched(input) && !input->code;
}

int FE_MouseMoved(const FE_MenuInput *input) {
    return input && (input->mouseX != input->prevMouseX || input->mouseY != input->prevMouseY);
}

void FE_ClearMenuCode(FE_MenuInput *input) {
    if (input) input->code = 0;
    flushkeys();
}

void FE_ClearMenuClick(FE_MenuInput *input) {
    if (!input) return;
    input->click = 0;
    input->clickX = input->clickY = -1;
}

void FE_ClearMenuCodeAndClick(FE_MenuInput *input) {
    FE_ClearMenuCode(input);
    FE_ClearMenuClick(input);
}

void FE_ResetMenuTiming(FE_MenuInput *input) {
    if (!input) return;
    input->elapsed = input->total = 0;
    input->lastTick = now();
    input->code = 0;
    // A press carried over from the screen before belongs to it: it must be released before
    // the button clicks here, or a press that confirmed one screen would click (or, over a
    // scroll bar, keep clicking) whatever lies under the pointer on the next. That holds too
    // for a press the screen before never polled (made while it closed or this one loaded):
    // the mouse itself says whether the button is down now.
    int buttons = 0;
    if (input->mousePresent) readmouse(&buttons, nullptr, nullptr);
    if (input->buttonState || (buttons & 1)) {
        input->buttonState = 1;
        input->latched = 1;
        input->heldOverScreen = 1;
    }
    // Presses made while no screen polled (a game played, a screen loading) and already
    // released click nothing here.
    input->presses = readmousepresses(nullptr, nullptr);
    flushkeys();
}
