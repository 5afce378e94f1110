// The 2 x 2 rotation, the viewport and perspective projection the start-up configures, and
// the Shell sort of key/value pairs.
#pragma once

#include <cstdint>

// A rotation in 16.16: x' = (m00 x + m10 y) / 65536, y' = (m01 x + m11 y) / 65536.
struct ROTATION {
    int32_t m00, m01, m10, m11;
};
// angle in 1024ths of a turn: m00 = m11 = cos, m01 = sin, m10 = -sin.
void setrotation(ROTATION *matrix, int angle);
void inverserotation(const ROTATION *source, ROTATION *destination);
// point and out: two 16.16 values x, y.
void rotatepoint(const int32_t *point, const ROTATION *matrix, int32_t *out);

struct VIEWSTATE {
    int32_t originx, originy;
    int32_t halfwidth, halfheight; // 160 and 100 until set
    int32_t centrex, centrey;
    int32_t scalex, scaley;
    int32_t anglex, angley; // half-angles in 1024ths of a turn
    int32_t aspect;         // 16.16, 1.0 until set
    uint32_t flags;         // bit 0: a point behind the eye was projected
};
extern VIEWSTATE viewstate;
constexpr uint32_t VIEW_BEHIND = 1;
constexpr int32_t VIEW_OFFSCREEN = INT32_MIN; // both coordinates of a point behind the eye

void setviewport(int x, int y);
void setviewangles(int horizontal, int vertical, int width, int height);
void setprojection(int horizontal, int vertical, int width, int height);
void projectpoint(int32_t x, int32_t y, int32_t z, int32_t *outx, int32_t *outy);

// Sorts count keys into descending order, moving the values with them.
void shellsortpairs(int count, int32_t *keys, int32_t *values);
