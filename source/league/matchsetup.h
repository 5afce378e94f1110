// The match set-up: the two teams copied into the game's tables and fielded.
#pragma once

// Sets up a game between two league teams (home on side 0).
void ROSTER_SetupMatch(int home, int visitors);
// Actors 0..9 side 0 and 10..19 side 1, each with fielding slot 0..9.
void ROSTER_InitActorSides();
