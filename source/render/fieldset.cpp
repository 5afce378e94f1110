// The software field set and the game palette's ranges, flags and shade table.
#include "fieldset.h"

#include "fieldsoft.h"
#include "mem.h"
#include "palette.h"
#include "r3dstadart.h"
#include "remap.h"
#include "shape.h"
#include "span.h"
#include "unpack.h"
#include "fatal.h"

#include <cstring>

// Keeps one packed picture bank loaded and lends two of its pictures to the ground code, which
// reads their texels in place, so the bank must outlive that use. The palette work is separate:
// ranges are copied in first, and the shade table is built last because it is computed from the
// palette read back from the library.
uint8_t R3D_shadeTable[256] = {};
uint8_t R3D_remapFlags[256] = {};
uint8_t R3D_pickFlags[256] = {};

namespace {
void *fieldBank = nullptr;
const SHAPEHEADER *fieldTile = nullptr;
} // namespace

// The ground drops its texel pointers before the bank they point into is released. The call also
// zeroes the backdrop colour, even when nothing was loaded.
void R3D_FreeFieldSet() {
    FIELDDRAW_SetTextures(nullptr, nullptr);
    if (fieldBank) releasememadr(fieldBank);
    fieldBank = nullptr;
    fieldTile = nullptr;
}

const SHAPEHEADER *R3D_FieldTile() { return fieldTile; }

int R3D_LoadFieldSet(const char *path) {
    R3D_FreeFieldSet();
    {
        FATALREPORTS quiet(0);
        fieldBank = loadpackfile(path, defaultheapflags);
    }
    if (!fieldBank) {
        R3D_ArtError("the field set %s cannot be read", path);
        return 0;
    }
    const int32_t size = memblocksize(fieldBank);
    const SHAPEHEADER *field = nullptr, *tile = nullptr;
    {
        FATALREPORTS quiet(0);
        field = getshapenamein(fieldBank, size, "infl");
        tile = getshapenamein(fieldBank, size, "outf");
    }
    if (!field || !tile) {
        R3D_ArtError("the field set %s has no %s picture", path, field ? "outf" : "infl");
        R3D_FreeFieldSet();
        return 0;
    }
    // On refusal the message is formatted before the free, since it reads the sizes from shapes
    // inside the bank.
    if (!FIELDDRAW_SetTextures(field, tile)) {
        R3D_ArtError("the field set %s holds pictures of %d x %d and %d x %d; the ground needs "
                     "8-bit pictures of %d x %d (infl) and %d x %d (outf)",
                     path, field->width, field->height, tile->width, tile->height,
                     FIELDDRAW_FIELDSIZE, FIELDDRAW_FIELDSIZE, FIELDDRAW_TILESIZE,
                     FIELDDRAW_TILESIZE);
        R3D_FreeFieldSet();
        return 0;
    }
    fieldTile = tile;
    return 1;
}

int R3D_SetPaletteRange(int range, const SHAPEHEADER *shape) {
    if (range < 0 || range >= R3D_RANGES || !shape) return 0;
    const R3D_PaletteRange &r = R3D_paletteRanges[range];
    uint32_t colours[256];
    const uint32_t *table = nullptr;
    {
        FATALREPORTS quiet(0);
        table = getclutptr(shape, colours);
    }
    if (!table) return 0;
    // Table and palette share one numbering: a range of 32 from entry 64 would copy entries 64..95
    // to 64..95.
    setpalette(r.first, r.count, table + r.first);
    return 1;
}

void R3D_BuildShadeTable() {
    for (int i = 0; i < 256; i++) {
        R3D_remapFlags[i] = i <= 253 ? 1 : 0;
        R3D_pickFlags[i] = 0;
    }
    for (int range : {R3D_RANGE_FIELD, R3D_RANGE_HEADS}) {
        const R3D_PaletteRange &r = R3D_paletteRanges[range];
        for (int e = r.first; e < r.first + r.count; e++) R3D_pickFlags[e] = 1;
    }
    for (uint8_t e : R3D_pickableInGame) R3D_pickFlags[e] = 1;
    setcolourmasks(R3D_remapFlags, R3D_pickFlags);
    uint8_t rgb[768];
    getpalettergb(0, 256, rgb);
    uint8_t six[768];
    // Eight bits a channel become six, so 255 turns into 63.
    for (int i = 0; i < 768; i++) six[i] = uint8_t(rgb[i] >> 2);
    for (int i = 0; i < 256; i++) R3D_shadeTable[i] = uint8_t(i);
    makeremaptable(R3D_SHADEFACTOR, six, R3D_shadeTable);
    setshadetable(R3D_shadeTable);
    // Lifts the narrow pick set from the library; entries 254 and 255 stay out of both masks.
    uint8_t all[256];
    for (int i = 0; i < 256; i++) all[i] = i <= 253 ? 1 : 0;
    setcolourmasks(all, all);
}
