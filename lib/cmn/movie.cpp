// Stand-in for the movie player until movies exist: there is nothing to show, and a clip
// that plays nothing was not interrupted.
#include "movie.h"

void MOVIE_PlayIntro() {}

int MOVIE_PlayClip(int index) { return index >= 4 ? 1 : 0; }
