// Shape depth conversion: whole converted copies, single-step row converters with their
// prepared palettes, and the colour-table readers and setclut.
#include "convshp.h"

#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "pixelio.h"
#include "shapedepth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The colour bits of a 16- or 15-bit value as 0x00RRGGBB, 0 not special.
uint32_t rgb16colour(uint16_t p) {
    return uint32_t(p >> 11) << 19 | uint32_t(p >> 5 & 63) << 10 | uint32_t(p & 31) << 3;
}
uint32_t rgb15colour(uint16_t p) {
    return uint32_t(p >> 10 & 31) << 19 | uint32_t(p >> 5 & 31) << 11 | uint32_t(p & 31) << 3;
}

// One colour-table entry as ARGB.
uint32_t clutargb(const SHAPEHEADER *clut, int i) {
    const uint8_t *e = shapepixels(clut);
    switch (clut->type) {
        // VGA levels run from 0 to 63 and are scaled with rounding, so 32 becomes 130 and 63
        // becomes 255.
        case CLUT_VGA: {
            auto level = [](uint8_t c) { return uint32_t((255 * (c & 63) + 32) / 63); };
            // This format has no alpha, so entry 255 is made the transparent one; CLUT_RGB24 does
            // the same.
            const uint32_t alpha = i == 255 ? 0 : 0xFF000000u;
            return alpha | level(e[3 * i]) << 16 | level(e[3 * i + 1]) << 8 | level(e[3 * i + 2]);
        }
        case CLUT_RGB24: {
            const uint32_t alpha = i == 255 ? 0 : 0xFF000000u;
            return alpha | uint32_t(e[3 * i]) << 16 | uint32_t(e[3 * i + 1]) << 8 | e[3 * i + 2];
        }
        case CLUT_RGB16: return rgb16toargb(load16(e + 2 * i));
        case CLUT_RGB15: return rgb15toargb(load16(e + 2 * i));
        case CLUT_BGR15: return rgb15toargb(swap15(load16(e + 2 * i)));
        // Alpha is the top byte of the four-byte entry and the colour its first two bytes. With
        // alpha held apart, a colour of 0 is plain black, so rgb16colour is used in place of
        // rgb16toargb.
        case CLUT_RGB16A: return (load32(e + 4 * i) & 0xFF000000u) | rgb16colour(load16(e + 4 * i));
        case CLUT_RGB15A: return (load32(e + 4 * i) & 0xFF000000u) | rgb15colour(load16(e + 4 * i));
        default: return load32(e + 4 * i); // CLUT_ARGB
    }
}

// Entries a table gives: its width, at most 256.
int clutentries(const SHAPEHEADER *clut) { return std::min<int>(clut->width, 256); }

bool aligned(const void *p, size_t to) { return (reinterpret_cast<uintptr_t>(p) & (to - 1)) == 0; }

// The buffer of the 32-bit prepared palette.
uint32_t preparedargb[256];

// Prepares the palettes a 4- or 8-bit source needs for a step to more than 8 bits.
void preparepalettes(const SHAPEHEADER *shape, int sourcetype, int step, int keep) {
    // Only palette indices turning into colours need a palette. Steps to 24 and 32 bits read
    // convpalette32 alone; steps to 15, 16 and 4444 need convpalette16, built below with the same
    // keep choice that selects the converter table.
    if (shapetypedepth(sourcetype) > 8 || shapetypedepth(step) <= 8) return;
    convpalette32 = getclutptr(shape, preparedargb);
    uint16_t (*rule)(uint32_t) = nullptr;
    if (step == SHAPE_ARGB4444)
        rule = argbto4444;
    else if (step == SHAPE_15BIT)
        rule = keep ? argbto15keep : argbto15opaque;
    else if (step == SHAPE_16BIT)
        rule = keep ? argbto16keep : argbto16opaque;
    if (rule)
        for (int i = 0; i < 256; i++) convpalette16[i] = rule(convpalette32[i]);
}

void unabletoconvert(int source, int target) {
    REPORTERROR(
        "convertshapetype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($%02x). "
        "Target shape type ($%02x)\n",
        source, target);
}

// The step from a type towards the target, with its converter; 0 when there is none.
int routestep(int source, int target, int keep, ROWOP *conv) {
    // Looks up one step, not the whole way: 24-bit to 8-bit is answered with 32-bit first, and
    // later calls give 16-bit and then 8-bit. A cell without a converter yields 0, so the caller
    // stops instead of calling null.
    const int si = shapetypeindex(source), ti = shapetypeindex(target);
    if (si < 0 || ti < 0) return 0;
    const int step = convroute[si][ti];
    *conv = (keep ? convkeep : convopaque)[si][shapetypeindex(step)];
    return *conv ? step : 0;
}

} // namespace

// Gives 256 ARGB colours from one of three places: the library palette when the shape has no
// table, the table itself when it already has the right form, or the caller's buffer. Use the
// returned pointer, since the buffer may be untouched, and keep shape and buffer alive as long as
// it is read.
const uint32_t *getclutptr(const SHAPEHEADER *shape, uint32_t *buffer) {
    const SHAPEHEADER *clut = getshapeclut(shape);
    if (!clut) return libpalette.data();
    // Direct use needs all 256 entries and four-byte alignment, as readers index up to 255 through
    // a uint32_t pointer.
    if (clut->type == CLUT_ARGB && clut->width >= 256 && aligned(shapepixels(clut), 4))
        return reinterpret_cast<const uint32_t *>(shapepixels(clut));
    // A short table leaves its missing entries at 0, which is transparent.
    std::fill(buffer, buffer + 256, 0u);
    for (int i = 0, n = clutentries(clut); i < n; i++) buffer[i] = clutargb(clut, i);
    return buffer;
}

const uint16_t *getclut16ptr(const SHAPEHEADER *shape, uint16_t *buffer) {
    const SHAPEHEADER *clut = getshapeclut(shape);
    if (clut && clut->type == CLUT_RGB16 && clut->width >= 256 && aligned(shapepixels(clut), 2))
        return reinterpret_cast<const uint16_t *>(shapepixels(clut));
    std::fill(buffer, buffer + 256, uint16_t(0));
    if (!clut) {
        // The keep rule turns opaque black into 1, because 0 stands for transparent in these
        // entries.
        for (int i = 0; i < 256; i++) buffer[i] = argbto16keep(libpalette[i]);
        return buffer;
    }
    const uint8_t *e = shapepixels(clut);
    for (int i = 0, n = clutentries(clut); i < n; i++) {
        switch (clut->type) {
            case CLUT_RGB16: buffer[i] = load16(e + 2 * i); break;
            case CLUT_RGB16A: buffer[i] = uint16_t(load32(e + 4 * i)); break;
            case CLUT_RGB15A: buffer[i] = rgb15to16(uint16_t(load32(e + 4 * i))); break;
            case CLUT_RGB15: buffer[i] = rgb15to16(load16(e + 2 * i)); break;
            case CLUT_BGR15: buffer[i] = rgb15to16(swap15(load16(e + 2 * i))); break;
            default: buffer[i] = argbto16keep(clutargb(clut, i)); break;
        }
    }
    return buffer;
}

const uint32_t *getclut16aptr(const SHAPEHEADER *shape, uint32_t *buffer) {
    const SHAPEHEADER *clut = getshapeclut(shape);
    if (clut && clut->type == CLUT_RGB16A && clut->width >= 256 && aligned(shapepixels(clut), 4))
        return reinterpret_cast<const uint32_t *>(shapepixels(clut));
    std::fill(buffer, buffer + 256, 0u);
    // Alpha stays in the top byte over a 5:6:5 colour, so black can stay 0 and the opaque rule is
    // enough.
    auto form = [](uint32_t c) { return (c & 0xFF000000u) | argbto16opaque(c); };
    if (!clut) {
        for (int i = 0; i < 256; i++) buffer[i] = form(libpalette[i]);
        return buffer;
    }
    for (int i = 0, n = clutentries(clut); i < n; i++)
        buffer[i] =
            clut->type == CLUT_RGB16A ? load32(shapepixels(clut) + 4 * i) : form(clutargb(clut, i));
    return buffer;
}

void setclut(const SHAPEHEADER *clut) {
    if (!clut) {
        REPORTERROR("setclut - NULL SHAPE POINTER ILLEGAL\n");
        return;
    }
    // In a colour table these header fields hold a range instead of a centre. Table entry 0 goes
    // to palette entry first: with first 16 and count 32, entries 0 to 31 land on 16 to 47.
    const int first = clut->ycentre, count = clut->xcentre;
    // The entries installed must lie inside the palette and inside the table.
    if (first < 0 || count < 0 || first + count > 256 || count > clut->width) {
        REPORTERROR("setclut - TABLE RANGE %d..%d OUTSIDE THE PALETTE OR THE TABLE OF %d\n", first,
                    first + count - 1, clut->width);
        return;
    }
    switch (clut->type) {
        case CLUT_VGA: vgapalette(first, count, shapepixels(clut)); return;
        case CLUT_RGB24: setpalettergb(first, count, shapepixels(clut)); return;
        case CLUT_RGB16:
        case CLUT_ARGB:
        case CLUT_RGB16A:
        case CLUT_RGB15:
        case CLUT_RGB15A: {
            uint32_t buffer[256];
            const uint32_t *colours = getclutptr(clut, buffer);
            setpalette(first, count, colours);
            return;
        }
        default: REPORTERROR("setclut - INVALID CLUT TYPE ($%02x)\n", clut->type); return;
    }
}

// Serves only conversions of a single step: 8-bit to 32-bit gives conv8to32, while 4-bit to 32-bit
// goes by way of 8-bit and gives null. The call also fills the shared palettes, so finish the rows
// before asking for a converter for another paletted shape.
ROWOP getrowconverter(const SHAPEHEADER *shape, int target, int keep) {
    ROWOP conv = nullptr;
    const int step = routestep(shape->type, target, keep, &conv);
    if (!step || step != target) return nullptr;
    preparepalettes(shape, shape->type, step, keep);
    return conv;
}

// Walks the route table one whole copy at a time, feeding each copy to the next step. The source
// is left alone and a new shape comes back even when the type already matches; the caller owns it
// and releases it with releasememadr. Failure gives null.
SHAPEHEADER *convertshapedepth(const SHAPEHEADER *shape, int target, int reserved, int keep) {
    (void)reserved;
    if (!shape) return nullptr;
    const SHAPEHEADER *source = shape;
    SHAPEHEADER *made = nullptr;
    for (int round = 0; round < 10; round++) {
        if (shapetypeindex(source->type) < 0) {
            REPORTERROR("convertshapedepth - INVALID SOURCE SHAPE TYPE ($%02x)\n", source->type);
            break;
        }
        if (shapetypeindex(target) < 0) {
            REPORTERROR("convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($%02x)\n",
                        target);
            break;
        }
        ROWOP conv = nullptr;
        const int step = routestep(source->type, target, keep, &conv);
        if (!step) {
            unabletoconvert(shape->type, target);
            break;
        }
        // The palettes come from the colour table of the shape passed in.
        preparepalettes(shape, source->type, step, keep);

        const int width = source->width, height = source->height;
        const int64_t rowbytes = shapetyperowbytes(step, width);
        // Computed in 64 bits so that a large shape is caught by the check below before the size
        // is cut to int32_t. The extra 4 bytes hold the sentinel.
        const int64_t size = int64_t(sizeof(SHAPEHEADER)) + rowbytes * height + 4;
        const int sourcedepth = shapetypedepth(source->type), stepdepth = shapetypedepth(step);
        if (size > INT32_MAX) {
            REPORTERROR("convshp - %dx%d SHAPE TOO LARGE TO CONVERT\n", width, height);
            break;
        }
        char name[16];
        std::snprintf(name, sizeof name, "%dto%d", sourcedepth, stepdepth);
        auto *copy =
            static_cast<SHAPEHEADER *>(reservememadr(name, int32_t(size), defaultheapflags.load()));
        if (!copy) {
            REPORTERROR("convshp - OUT OF MEMORY. %dx%dx%d->%dx%dx%d\n", width, height, sourcedepth,
                        width, height, stepdepth);
            break;
        }
        // Clears row padding too, and conv8to4 depends on it: it keeps the unused nibble of an odd
        // row, which is 0 only because of this.
        std::memset(copy, 0, size_t(size));
        uint8_t *sentinel = shapepixels(copy) + rowbytes * height;
        std::memcpy(sentinel, "CSHP", 4);
        copy->type = uint8_t(step);
        copy->width = source->width;
        copy->height = source->height;
        copy->xcentre = source->xcentre;
        copy->ycentre = source->ycentre;
        copy->position = source->position & 0x0FFF0FFFu;
        // Source and copy have separate strides, since the row length depends on the type.
        const int64_t sourcerow = shaperowbytes(source);
        for (int y = 0; y < height; y++)
            conv(shapepixels(source) + y * sourcerow, shapepixels(copy) + y * rowbytes, width);
        if (std::memcmp(sentinel, "CSHP", 4) != 0)
            FATALERROR("convshp - SENTINAL CORRUPTED. %dx%dx%d->%dx%dx%d\n", width, height,
                       sourcedepth, width, height, stepdepth);
        // The earlier copy was the source of this step, so it can go only after its rows are read.
        if (made) releasememadr(made);
        made = copy;
        if (step == target) return made;
        source = made;
    }
    if (made) {
        // Ten steps did not reach the target (a padded target type is never a step's type).
        unabletoconvert(shape->type, target);
        releasememadr(made);
    }
    return nullptr;
}

// Passes keep as 1, so pixels with alpha below 0x40 turn into 0 when a 32-bit step goes to 15 or
// 16 bits.
SHAPEHEADER *convertshape(const SHAPEHEADER *shape, int target) {
    return convertshapedepth(shape, target, 0, 1);
}

SHAPEHEADER *convertshapetodepth(const SHAPEHEADER *shape, int depth) {
    return convertshape(shape, depthtotype(depth));
}

uint8_t rgb16toindex(uint16_t p) {
    const uint32_t r5 = p >> 11, g6 = p >> 5 & 63, b5 = p & 31;
    if (inversetable) return inversetable[r5 << 10 | (g6 >> 1) << 5 | b5];
    return uint8_t(nearestcolour(0xFF000000u | r5 << 19 | g6 << 10 | b5 << 3));
}
