// A player's condition in the game: injuries and the pitcher's fatigue.
#pragma once

struct GAME_Actor;

// The severity of an injury type. Stand-in until the condition work fills it: every
// type reads 0.
int ROSTER_GetInjurySeverity(int type);
// The fatigue a pitch of the given type costs the pitcher. Stand-in: counts its calls.
void ROSTER_ApplyPitchFatigue(GAME_Actor *pitcher, int type);
extern int ROSTER_pitchFatigueCalls;
