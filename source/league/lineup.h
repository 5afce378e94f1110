// Changing players during a game: binding a roster slot to an actor with everything that
// depends on it, the save bookkeeping of pitching changes, and the computer's own pitching
// changes and fielding substitutions in simulated games.
#pragma once

// Returns 1, or 0 when the actor already holds the slot (or the arguments are out of range).
int LINEUP_AssignSlotToActor(int side, int position, int slot);
void LINEUP_SetRunSpeedClass(int actor);
void LINEUP_NewPitcher(int actor);
void LINEUP_CheckSaveOnExit(int side, int slot);
void LINEUP_MarkSaveSituation(int side, int slot);
// The actor standing on base 1..3, GAME_NONE when nobody is.
int LINEUP_RunnerOnBase(int base);
void LINEUP_ChooseReliever();
int LINEUP_ScoreSubstitute(int side, int slot, int position);
void LINEUP_ReplaceIfNeeded(int actor);
void LINEUP_CheckAllFielders();
