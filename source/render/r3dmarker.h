// The marker over each player under a controller's command: on the 3D card a spinning
// arrow, in software a pyramid filled and outlined in the controller's colours.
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

struct VIEW_ScreenPoint;

void R3D_DrawPlayerMarkers();
void R3D_DrawMarker3D(const VIEW_Transform *view, int player);
// The point over a marked player's head (world units), where the marker's tip stands on
// both renderers; it rises with his body when the animation lifts its root. The motion
// bank's players stand with the root (the pelvis) 51 units up (38.5 inches) and the top of
// the cap at 100 (75 inches): at the body scale, the point is 100 up while the root is no
// higher than 51, and rises with it above that.
constexpr int32_t R3D_MARKERROOT = 51, R3D_MARKERTOP = 100;
VIEW_Point R3D_MarkerApex(int player);
// 1 when the apex lies in front of the eye and at least 16 pixels inside every edge of the
// screen; otherwise the player gets an edge arrow in place of his marker.
int R3D_MarkerOnScreen(const VIEW_ScreenPoint &apex, float depth, int width, int height);
// On the 3D card, how a player's turning arrow would stand on a width x height screen seen
// through view (model units): wholly on it, or cut by an edge or behind the eye.
enum { R3D_MARKERFITS, R3D_MARKEROFF };
int R3D_MarkerFits(const VIEW_Transform *view, int player, int width, int height);
// Where the edge arrow of a player at view-space (x, y) stands on a width x height screen
// (its centre in *px, *py, 20 pixels in from the edge), and the direction it points in
// (1024 a turn, 0 right, 256 down).
int R3D_OffscreenArrowPlace(int x, int y, int width, int height, int *px, int *py);
void R3D_DrawOffscreenArrow(const VIEW_Transform *view, int player);

// Software: the fill and outline pixels of colour indices 0..4 (made with the park's
// palette by R3D_InitMarkerColours); any other index a white fill and a zero outline.
extern uint32_t R3D_markerPixels[5][2];
void R3D_MarkerPixels(int index, uint32_t *fill, uint32_t *outline);
void R3D_FillTriangleOutlined(const VIEW_ScreenPoint *points, uint32_t fill, uint32_t outline);
void R3D_FillQuadOutlined(const VIEW_ScreenPoint *points, uint32_t fill, uint32_t outline);
// The software marker's scale (16.16) for the apex's depth: 0.55 to 2.4.
int32_t R3D_MarkerSoftScale(float depth, const VIEW_Transform *view);
// A four-sided pyramid standing on its point over the player's head (the view, the apex's
// projection and depth in model units, its height in world units); 0, with the player's off-screen flag set, when the apex is not well inside the
// screen.
int R3D_DrawMarkerSoft(const VIEW_Transform *view, int player, const VIEW_ScreenPoint &apex,
                       float depth, int height);
