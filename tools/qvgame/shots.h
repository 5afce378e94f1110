// qvgame's drawn games: the display and the 3D driver opened and closed as the program's
// game mode does, and the frame shown at chosen game ticks written as PNG.
#pragma once

#include <string>
#include <vector>

// Sets up the display on the null presenter and opens the driver; false with a message.
bool QVGAME_OpenDrawn();
void QVGAME_CloseDrawn();
// Plays the game set up in the block, drawn, until it ends or limit ticks have run; the
// frame shown when the game clock first reaches each tick of shots is written to
// out/game<G>-tick<T>.png. Answers the ticks run, or -1 when a picture cannot be written.
int QVGAME_PlayDrawn(int game, int limit, const std::vector<int> &shots, const std::string &out);
// Plays the game set up in the block, drawn and heard: the sound system on the driver's
// null back end writing wav, the game's effects bank, the crowd and the commentary, the
// manual clock advanced frameTicks beats a frame. Answers the ticks run, or -1 when the
// sound system cannot start.
int QVGAME_PlayHeard(int limit, int frameTicks, const std::string &wav);
