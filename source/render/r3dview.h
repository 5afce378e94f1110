// The view record of one eye pass and the float routines that carry point arrays through
// it: perspective projection to integer screen points, projection into driver vertices,
// clip outcodes, and plain 3x4 transforms. World units are 1/16 foot, y up.
#pragma once

#include <cstdint>

struct VORTIKVERTEX;
using DRV3D_Vertex = VORTIKVERTEX;

struct VIEW_Transform {
    float rot[9];           // rows: screen right, screen down, depth
    float tx, ty, tz;       // minus each row times the camera position
    float scaleX, scaleY;   // width / (2 tan(horizontal angle)), height likewise
    float centreX, centreY; // the projection centre on the screen
    float k;                // depth factor: 0.98998... / far
    float clip[6];          // x min, y min, near limit, x max, y max, far limit
};
static_assert(sizeof(VIEW_Transform) == 23 * 4);

// A rotation of three rows, then a translation.
struct VIEW_Matrix {
    float rot[9];
    float t[3];
};
static_assert(sizeof(VIEW_Matrix) == 48);

struct VIEW_Point {
    float x, y, z;
};
struct VIEW_ShortPoint {
    int16_t x, y, z;
};
struct VIEW_ScreenPoint {
    int32_t x, y;
};

enum : uint32_t {
    VIEW_LEFT = 0x01,
    VIEW_RIGHT = 0x02,
    VIEW_ABOVE = 0x04,
    VIEW_BELOW = 0x08,
    VIEW_NEAR = 0x10,
    VIEW_FAR = 0x20,
};

constexpr float VIEW_NEARDISTANCE = 16.0f;
constexpr float VIEW_FARDISTANCE = 80000.0f;
constexpr float VIEW_DEPTHRANGE = 0.9899848935683224f;

// Builds the whole record from the camera's angles (radians) and position, the screen
// rectangle and the two half-angles of the view; ends with VIEW_SetClip.
void VIEW_SetCamera(VIEW_Transform *view, float pitch, float yaw, float roll, float x, float y,
                    float z, int width, int height, float originX, float originY,
                    float horizontalAngle, float verticalAngle);
void VIEW_SetClip(VIEW_Transform *view, float xmin, float xmax, float ymin, float ymax,
                  float nearDistance, float farDistance);
// Points given in units s times smaller project as before.
void VIEW_ScaleWorld(VIEW_Transform *view, float s);

// Each routine answers the number of points handled and does nothing for a count below 1.
// Screen positions are truncated toward zero. A point at zero or negative depth has no
// meaningful screen position: it is clamped to the range of a 32-bit integer (the centre
// when undefined), and its outcodes carry VIEW_NEAR, so callers clip it away.
int VIEW_ProjectPoints(int count, const VIEW_Point *points, const VIEW_Transform *view,
                       VIEW_ScreenPoint *screen, float *depths);
int VIEW_ProjectOutcodes(int count, const VIEW_Point *points, const VIEW_Transform *view,
                         VIEW_ScreenPoint *screen, float *depths, uint32_t *outcodes);
// Into driver vertices: x, y, z and q; the other fields are left as they are.
int VIEW_ProjectVertexOutcodes(int count, const VIEW_Point *points, DRV3D_Vertex *vertices,
                               uint32_t *outcodes, const VIEW_Transform *view);
int VIEW_ProjectOrtho(int count, VIEW_ScreenPoint *screen, const VIEW_Point *points,
                      const VIEW_Matrix *matrix);
int VIEW_TransformPoints(int count, VIEW_Point *out, const VIEW_Point *points,
                         const VIEW_Matrix *matrix);
int VIEW_RotateShortPoints(int count, VIEW_Point *out, const VIEW_ShortPoint *points,
                           const VIEW_Matrix *matrix);
