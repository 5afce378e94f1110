// The game's movie player.
#pragma once

void MOVIE_PlayIntro();
// Non-zero when the user interrupted the clip; an index of 4 or more plays nothing and
// answers 1.
int MOVIE_PlayClip(int index);
