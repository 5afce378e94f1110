// Button-sequence codes typed on the controllers during a game.
#pragma once

void GAME_ButtonCodes();
