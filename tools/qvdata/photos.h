// The player photographs: photos/zpicts.big with a small portrait drawn by code for every
// player of the player file, named by his picture number, and the silhouette zsilowet.fsh
// ("slwt") that stands in for players without one.
#pragma once

#include "shapewrite.h"

#include <cstdint>

constexpr int QVDATA_PHOTOWIDTH = 56;
constexpr int QVDATA_PHOTOHEIGHT = 70;

// The portrait of a picture number for a player of team (0..29; other teams get grey
// backdrops): an 8-bit picture named by the number's four-character picture name.
QVDATA_Picture QVDATA_DrawPortrait(int number, int team);
// The silhouette "slwt".
QVDATA_Picture QVDATA_DrawSilhouette();
