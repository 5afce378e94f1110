// The scripted-input harness: a text script of steps fed into the front end one frame at a
// time, through the frame hook, while the screens run as they do for a player.
//
// Steps, one a line ('#' starts a comment):
//   wait screen N [FRAMES]      until screen N runs
//   wait node NAME [FRAMES]     until the node is shown
//   wait text [FRAMES] NODE TEXT until the node is shown reading TEXT (the rest of the line)
//   wait games N [FRAMES]       until N games have been played since the script began
//   click NODE [X Y]            pointer to the node's centre (or X, Y from its corner),
//                               press, release a frame later
//                               (NODE may be PARENT/CHILD: a part of that widget)
//   drag NODE X Y               press on the node, move to X, Y, release
//   key NAME [HOLD]             a key (ENTER ESCAPE TAB UP DOWN LEFT RIGHT SPACE BACKSPACE F1..F12
//                               or one letter or digit) held HOLD frames (default 1)
//   hold NAME | release NAME    a key held down until its release step (keys held at once)
//   type TEXT                   the characters of the rest of the line
//   pad SLOT BUTTON [HOLD]      a pad's button word (decimal or 0x hex) held HOLD frames
//                               in place of what the menus read from slot SLOT
//   joy PAD NAME [HOLD]         a fake pad (QV_FAKE_PADS, counted from 1) pressed as a player
//                               presses a real one, read by the program through its
//                               joysticks: NAME a button 1..10 or UP DOWN LEFT RIGHT (the
//                               stick pushed to its end), held HOLD frames (default 1)
//   joyhold PAD NAME | joyrelease PAD NAME
//                               a fake pad's button or stick direction held until its
//                               release step (through games the menus start, too)
//   point X Y                   the pointer to X, Y with no button held
//   idle FRAMES                 nothing for that many frames
//   sleep MS                    nothing for that many milliseconds of the clock, however
//                               many frames a loaded machine runs meanwhile
//   look MS N NODE TEXT         a player looking at the node: when it shows reading TEXT
//                               (the rest of the line), the next N steps are skipped; when
//                               it has shown something else for MS milliseconds of the
//                               clock, the next step follows at once (in that frame). The
//                               time counts again from each frame in which it is not shown.
//   refresh [MS] BUTTON LIST TEXT
//                               click BUTTON, and again every half second of the clock,
//                               until LIST reads TEXT (the rest of the line): a cell of a
//                               data grid, else the node's own text; a list filled from the
//                               network shows what others did, however slowly they did it.
//                               Stops the script after MS milliseconds of the clock
//                               (default 60000)
//   expect value NODE N | expect text NODE TEXT | expect frame NODE N | expect screen N |
//   expect x NODE N
//                               (NODE may be PARENT/CHILD, shown or not)
//   expect cue N | expect cue none
//                               the sound cue N was heard (no cue at all was heard) since
//                               the last cue expectation or the script's start
//   shot NAME                   the last shown frame to NAME.png in the shot folder
// A wait past its bound (default 600 frames) or a failed expectation stops the script with
// a message naming the line and the screen running; so does a screen that goes on reading
// its input after the script's last step (beyond the few frames that take that step's keys
// and click), naming what it waits for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FEHARNESS_Step {
    int line = 0;
    std::string verb, what, arg;
    int a = 0, b = 0;
};

// Where the harness's input goes: the window layer's injected events by default.
struct FEHARNESS_Sink {
    void (*mouse)(int x, int y, int buttons);
    void (*key)(int scan, int down);
    void (*character)(int c);
};

struct FEHARNESS_State {
    std::vector<FEHARNESS_Step> steps;
    size_t at = 0; // the step running
    int phase = 0; // frames into the step
    int mouseX = 0, mouseY = 0, buttons = 0;
    int startX = 0, startY = 0; // where a drag began
    int padSlot = -1, padBits = 0;
    int stickX[4] = {}, stickY[4] = {}; // the fake pads' sticks as the script left them
    bool failed = false, done = false;
    std::string error;
    std::string shotFolder;
    int shots = 0;
    int games = 0; // games played since the script began (the game hook counts them)
    int pollsAfterEnd = 0; // readings of the menu input since the script ran out
    uint64_t sleptFrom = 0; // the clock when the sleep or refresh step under way began
    uint64_t clickedAt = 0; // the clock when the refresh step's last click was let go
    int refreshClick = -1;  // frames into the refresh step's click under way; -1 none
};
extern FEHARNESS_State FEHARNESS_state;

// Parses a script; false with the line and reason in error.
bool FEHARNESS_Parse(const std::string &text, std::vector<FEHARNESS_Step> &steps,
                     std::string &error);
// Installs the script: from now on every front-end frame runs it. A null sink keeps the
// window layer's events.
void FEHARNESS_Start(const std::vector<FEHARNESS_Step> &steps, const FEHARNESS_Sink *sink,
                     const std::string &shotFolder);
void FEHARNESS_Stop();
// One frame of the script (the frame hook).
void FEHARNESS_Frame();
