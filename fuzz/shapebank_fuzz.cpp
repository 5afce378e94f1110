// Shape banks: the readers check the directory, every shape and every chain against the
// bank's bytes; each shape they hand out is drawn, converted and read for its colours.
#include "blit.h"
#include "convshp.h"
#include "draw.h"
#include "fuzzdraw.h"
#include "mem.h"
#include "shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzwindow(8);
    FATALREPORTS quiet(0); // refused inputs are the common case: no log lines
    if (size > 1 << 20) return 0;
    const auto banksize = int32_t(size);
    const int count = getshapecountin(data, banksize);
    getshapenamein(data, banksize, "name");
    for (int i = 0; i < count && i < 8; i++) {
        const SHAPEHEADER *s = getshapeindexin(data, banksize, uint32_t(i));
        if (!s) continue;
        uint32_t argb[256], argb16[256];
        uint16_t rgb16[256];
        if (getshapeclut(s)) {
            getclutptr(s, argb);
            getclut16ptr(s, rgb16);
            getclut16aptr(s, argb16);
        }
        // Large pictures are only measured: a whole conversion would take their size again.
        if (int64_t(s->width) * s->height > 1 << 16) continue;
        for (int bpp : {4, 8, 16, 32}) {
            fuzzwindow(bpp);
            putshape(s, -2, 3);
            copyshape(s, 5, -1);
            putshapeblend(s, 1, 1);
            putshapealpha(s, 0, 0, 100);
        }
        if (SHAPEHEADER *c = convertshape(s, SHAPE_16BIT)) releasememadr(c);
    }
    return 0;
}
