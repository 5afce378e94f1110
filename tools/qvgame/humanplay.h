// qvgame's games with a person playing: the keyboard and the pads on one side, the user
// playing them, either in the game's window on the real clock or, for tests and for
// playing a recorded person again, on the null presenter fed by a key script through the
// window layer's injected events.
#pragma once

#include "keyscript.h"

#include <string>
#include <vector>

// Puts controller 0 (the keyboard) and every pad present on `side` (0 home, 1 visitors),
// the user playing them, as the controller screen does; every other controller plays for
// no side. The options are those of `preset` (0..3), or with -1 the first preset's:
// fielding and baserunning Automatic.
void QVGAME_UserSide(int side, int preset = -1);

// Opens the game's window as the program does (display, real clock at 100 beats a second,
// keyboard, mouse, pads, 3D driver and sound); false with a message when there is no
// display to open it on.
bool QVGAME_OpenWindow();
void QVGAME_CloseWindow();
// Plays the game set up in the block in the window on the real clock until it ends, the
// person quits it or `limit` game ticks have run; the game ticks run.
int QVGAME_PlayWindow(int limit);

// Makes the window layer's null back end the one the display opens on, so that only the
// script's keys reach the game (call before the display is opened).
void QVGAME_ScriptedKeyboard();
// Feeds the script's events to the window layer as the game clock reaches their ticks:
// QVGAME_KeysFrame runs before each frame with the game ticks run so far, injects every
// event due and waits until the window thread has taken them. False (with the message in
// error) when the window thread does not take them.
void QVGAME_KeysStart(const std::vector<KEYSCRIPT_Event> &events);
bool QVGAME_KeysFrame(int ticks, std::string *error);
// Lets every key the script left down go, and forgets the script; the events not reached.
int QVGAME_KeysStop();
