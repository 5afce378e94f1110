// The spinning arrow over each player under a controller's command (3D card).
#pragma once

#include <cstdint>

struct VIEW_Transform;
struct VIEW_Point;

// The arrow: its tip at height 0 (the model's third coordinate), a square shaft 9.33 to
// each side up to 78 with a point at 81, two barbs out to 38 between heights 29 and 43.
constexpr int R3D_MARKERVERTICES = 23;
constexpr int R3D_MARKERTRIANGLES = 42;
extern const VIEW_Point R3D_markerPoints[R3D_MARKERVERTICES];
extern const uint8_t R3D_markerTriangles[R3D_MARKERTRIANGLES][3];
// Unit normals of the vertices (the mean of their faces' outward normals).
const VIEW_Point *R3D_MarkerNormals();
extern int32_t R3D_markerSpin[16];
extern uint8_t R3D_offscreenFlags[20];
// The colour of a controller colour index 0..5 (RGB).
uint32_t R3D_MarkerColour(int index);

void R3D_DrawPlayerMarkers();
void R3D_DrawMarker3D(const VIEW_Transform *view, int player);
