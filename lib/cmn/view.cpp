// Rotation, viewport and projection, and the Shell sort of pairs.
#include "view.h"

#include "fixmath.h"

// Keeps one shared view and turns points into screen positions. setprojection and setviewport each
// recompute the centre from the other's values in viewstate, so they can run in either order;
// projectpoint then reads the centre and the scales. The rotation helpers work on the caller's
// 16.16 matrices, and shellsortpairs stands apart from the rest.
VIEWSTATE viewstate = {0, 0, 160, 100, 160, 100, 0, 0, 0, 0, 0x10000, 0};

void setrotation(ROTATION *m, int angle) {
    int32_t s, c;
    fixsincos(angle, &s, &c);
    m->m00 = m->m11 = c;
    m->m01 = s;
    m->m10 = -s;
}

void inverserotation(const ROTATION *source, ROTATION *destination) {
    // The inverse of a rotation is its transpose. The copy lets both arguments be the same matrix.
    const ROTATION r = *source;
    *destination = {r.m00, r.m10, r.m01, r.m11};
}

void rotatepoint(const int32_t *point, const ROTATION *m, int32_t *out) {
    const int64_t x = point[0], y = point[1];
    // 65536 stands for 1.0. Both results are ready before either is stored, so out may be the same
    // array as point.
    const int64_t nx = (m->m00 * x + m->m10 * y) / 65536;
    const int64_t ny = (m->m01 * x + m->m11 * y) / 65536;
    out[0] = int32_t(nx);
    out[1] = int32_t(ny);
}

void setviewport(int x, int y) {
    viewstate.originx = x;
    viewstate.originy = y;
    viewstate.centrex = x + viewstate.halfwidth;
    viewstate.centrey = y + viewstate.halfheight;
}

void setviewangles(int horizontal, int vertical, int width, int height) {
    // 90 becomes 256; fractions are dropped, so 60 becomes 170.
    setprojection(horizontal * 1024 / 360, vertical * 1024 / 360, width, height);
}

void setprojection(int horizontal, int vertical, int width, int height) {
    VIEWSTATE &v = viewstate;
    v.halfwidth = width >> 1;
    v.halfheight = height >> 1;
    v.centrex = v.originx + v.halfwidth;
    v.centrey = v.originy + v.halfheight;
    v.anglex = horizontal;
    int32_t s, c;
    fixsincos(horizontal, &s, &c);
    // A half-angle whose sine is 0 has no projection; the scale is left at 0.
    v.scalex = s ? int32_t(int64_t(v.halfwidth) * c / s) : 0;
    if (vertical) {
        fixsincos(vertical, &s, &c);
        v.angley = vertical;
        v.scaley = s ? int32_t(-(int64_t(v.halfheight) * c) / s) : 0;
    } else {
        // With no vertical angle the scale follows the horizontal one: scalex 160 and aspect
        // 0x10000 give -160, so a larger y lands on a smaller row.
        const int64_t product = int64_t(v.scalex) * v.aspect;
        v.scaley = -int32_t((product + 0x8000) >> 16);
        v.angley = fixatan2coarse(v.halfheight, -v.scaley);
    }
}

void projectpoint(int32_t x, int32_t y, int32_t z, int32_t *outx, int32_t *outy) {
    if (z <= 0) {
        *outx = *outy = VIEW_OFFSCREEN;
        // The flag is only ever set here, so one such point marks the whole batch until the caller
        // clears it.
        viewstate.flags |= VIEW_BEHIND;
        return;
    }
    *outx = int32_t(int64_t(viewstate.scalex) * x / z + viewstate.centrex);
    *outy = int32_t(int64_t(viewstate.scaley) * y / z + viewstate.centrey);
}

// Sorts by key, largest first, moving each value with its key; pairs with equal keys may change
// their order.
void shellsortpairs(int count, int32_t *keys, int32_t *values) {
    static constexpr int32_t gaps[] = {1,    4,    13,    40,    121,    364,    1093,
                                       3280, 9841, 29524, 88573, 265720, 797161, 2147483647};
    // Starts at the largest gap below count: 100 pairs start at 40. The last entry stops the
    // search for every count.
    int k = 0;
    while (gaps[k + 1] < count) k++;
    for (; k >= 0; k--) {
        const int gap = gaps[k];
        for (int i = gap; i < count; i++) {
            const int32_t key = keys[i], value = values[i];
            int j = i;
            for (; j >= gap && keys[j - gap] < key; j -= gap) {
                keys[j] = keys[j - gap];
                values[j] = values[j - gap];
            }
            keys[j] = key;
            values[j] = value;
        }
    }
}
