// The headless part of loading a park: its archive, its mound and the wall pieces that
// give the outline the ball meets.
#pragma once

#include <cstdint>

// The message of the last stadium load that failed or met a damaged piece ("" none).
extern char R3D_stadiumError[256];

// Loads the archive "%c%s.viv" of the park (the renderer's letter, its code; stadium is
// taken modulo 33 as the game set-up takes it) from the renderer's stadium folder, finds
// "mound.3ob", and builds the wall outline from the pieces "%s%02d.3ob" up to the first
// missing one. A piece that cannot be read builds nothing and is named. Answers 1 when an
// outline was built; 0, with a message naming the archive, when the archive cannot be read
// or holds no mound or no wall; the outline is then left empty.
int R3D_LoadStadiumWalls(int stadium);
// The name of that archive for the current renderer ("zcald.viv"), without its folder.
void R3D_StadiumArchiveName(int stadium, char *out, int size);

// The stadium number reduced as the game set-up reduces it (modulo 33, never negative).
int R3D_StadiumNumber(int stadium);
