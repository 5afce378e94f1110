// qvgame's drawn games: the display and the 3D driver opened and closed as the program's
// game mode does, and the frame shown at chosen game ticks written as PNG.
#pragma once

#include "wholegame.h"

#include <string>
#include <vector>

// Sets up the display and opens the driver; false with a message. A shown game (the displayed
// loop of --frame-ticks) opens its window where a display answers, as the program does, and
// shows its frames there; otherwise (pictures, sound) the frames are shown nowhere, on the
// null presenter, and no display is needed.
bool QVGAME_OpenDrawn(bool shown = false);
void QVGAME_CloseDrawn();
// Plays the game set up in the block, drawn, until it ends or limit ticks have run; the
// frame shown when the game clock first reaches each tick of shots is written to
// out/game<G>-tick<T>.png. Answers the ticks run, or -1 when a picture cannot be written or
// the hook run before each frame (WHOLEGAME_beforeFrame) fails.
// A frame is four timer beats, or with frameTicks (1..10) exactly that many game ticks; an
// instant replay is started and ended as wholegame.h says.
int QVGAME_PlayDrawn(int game, int limit, const std::vector<int> &shots, const std::string &out,
                     int frameTicks = 0, WHOLEGAME_Replay *replay = nullptr);
