// qvgame --atbat: pitches between two teams through the pitch, the swing and the hit.
#pragma once

// Runs the pitches in a game already started through the front end (FE_StartGame) and
// prints what they came to. With personPress above 0 a person bats (controller 0), pressing
// the contact swing as the pitch comes within that many units of the plate. 0 done, 1 when
// the game could not be set up.
int ATBATRUN_Run(int pitches, int personPress = 0);
