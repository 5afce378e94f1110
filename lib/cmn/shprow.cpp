// The shape row table.
#include "shprow.h"

#include "fatal.h"
#include "shapedepth.h"

namespace {

int32_t tablerowbytes = -1; // the row bytes the table was made for
int tablebuilt = 0;         // entries made

} // namespace

int32_t shaperowtable[SHAPEROW_MAX];

int initshaperowtbl(const SHAPEHEADER *shape) {
    if (!shape) return 0;
    const int32_t rowbytes = shaperowbytes(shape);
    if (rowbytes <= 0) return 0;
    if (rowbytes != tablerowbytes) {
        tablerowbytes = rowbytes;
        tablebuilt = 0;
    }
    const int height = shape->height;
    if (height <= tablebuilt) return 1;
    if (height > SHAPEROW_MAX) {
        REPORTERROR("initshaperowtbl - SHAPE TOO TALL %d. MAX IS %d.\n", height, SHAPEROW_MAX);
        return 0;
    }
    // Four entries at a time; SHAPEROW_MAX is a multiple of four.
    for (; tablebuilt < height; tablebuilt += 4)
        for (int k = tablebuilt; k < tablebuilt + 4; k++) shaperowtable[k] = k * rowbytes;
    return 1;
}
