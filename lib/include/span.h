// Span drawers: the inner loops of texture mapping and shape scaling. A span is a run of
// pixels in one row of currentwindow. Textured spans step a 16.16 texel position (u, v)
// across the run; column-map spans read the source pixel of each destination column from
// a map built once per shape. Their parameters live in spanstate, written by the
// rasterisers before the calls. The module also owns the colour tables the 8-bit span
// kinds read: the remap, shade and blend tables.
//
// Every texel and source read is held inside the texture or source the caller declared,
// so a texel position that rounding or bad coordinates carry past an edge reads the edge.
#pragma once

#include "drawwindow.h"

#include <array>
#include <cstdint>

// Row-offset space: the polygon rasteriser's prebuilt tables for texture pitches of 1 to
// 128 bytes, then room for one table made on demand for other textures (at most
// ROWOFFSET_MAXROWS rows).
constexpr int ROWOFFSET_PREBUILT = 1046;
constexpr int ROWOFFSET_MAXROWS = 1024;
constexpr int ROWOFFSET_SPACE = ROWOFFSET_PREBUILT + 1 + ROWOFFSET_MAXROWS + 1;
// The column map holds one entry per column of the widest window, and the extra entry
// buildcolumnmap writes for an odd count.
constexpr int COLUMNMAP_SIZE = WINDOW_MAXWIDTH + 2;

struct SPANSTATE {
    const uint8_t *const *blend; // the blend table: 256 rows of 256 bytes, or null
    const int32_t *columnmap;    // the column map in use
    const uint8_t *sourcebase;   // column-map spans: source offsets count from here
    int64_t sourcebytes;         // bytes readable from sourcebase
    int32_t du, dv;              // textured spans: 16.16 texel steps per pixel
    const uint8_t *texture;      // the texture's first pixel
    int32_t texturewidth;        // texels a row
    int32_t textureheight;       // rows
    int32_t rowtablestart;       // 16.16 index of the texture's table in rowoffsetspace
};
extern SPANSTATE spanstate;
extern int32_t rowoffsetspace[ROWOFFSET_SPACE];
extern int32_t columnmap[COLUMNMAP_SIZE];

// 8-bit index tables: remaptable is the identity at start, shadetable a darkening made for
// the default palette.
extern std::array<uint8_t, 256> remaptable;
extern std::array<uint8_t, 256> shadetable;

// ---- Textured spans: (u, v, destination address, pixels) ----
using TEXSPAN = void (*)(uint32_t u, uint32_t v, uint8_t *destination, int count);
// 8-bit windows, 8-bit texels.
void spantex8(uint32_t u, uint32_t v, uint8_t *destination, int count);           // opaque
void spantex8trans(uint32_t u, uint32_t v, uint8_t *destination, int count);      // skips 255
void spantex8shadow(uint32_t u, uint32_t v, uint8_t *destination, int count);     // 254 shades
void spantex8remap(uint32_t u, uint32_t v, uint8_t *destination, int count);      // remap[t]
void spantex8remaptrans(uint32_t u, uint32_t v, uint8_t *destination, int count); // skips 255
void spantex8remapshadow(uint32_t u, uint32_t v, uint8_t *destination, int count);
// blend[t][destination]; draws nothing while no blend table is installed.
void spantex8blend(uint32_t u, uint32_t v, uint8_t *destination, int count);
// 15- and 16-bit windows with texels of the window's depth; transparent skips texel 0.
void spantex16(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex16trans(uint32_t u, uint32_t v, uint8_t *destination, int count);
// Bilinear filtered with per-pixel alpha: 5:6:5 texels and pixels, and the 5:5:5 twin.
void spantex16alpha(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex15alpha(uint32_t u, uint32_t v, uint8_t *destination, int count);
// The same spans widened to 24-bit (transparent texel 0) and 32-bit windows (transparent
// alpha 0).
void spantex24(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex24trans(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex24alpha(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex32(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex32trans(uint32_t u, uint32_t v, uint8_t *destination, int count);
void spantex32alpha(uint32_t u, uint32_t v, uint8_t *destination, int count);

// ---- Column-map spans: (destination offset from currentwindow.bitmap, source offset from
// the source base, pixels); source pixel i is base + offset + map[i] x bytes a pixel. The
// pixel size follows the window's depth: 8, 15/16, 24 and otherwise 32 bits. ----
using MAPSPAN = void (*)(int32_t destination, int32_t source, int count);
void spanopaque(int32_t destination, int32_t source, int count);
// Skips 255 (8-bit), 0 (16- and 24-bit) and the whole word 0 (32-bit).
void spantrans(int32_t destination, int32_t source, int count);
// As spanopaque, storing 64 bits at a time once the destination is aligned to 8 bytes.
void spanwide(int32_t destination, int32_t source, int count);
// As spanopaque, storing 32 bits at a time once the destination is aligned to 4 bytes.
void spanwidedword(int32_t destination, int32_t source, int count);
// 8-bit sources on 15- and 16-bit windows through convpalette16; the twin skips 255.
void span8to16(int32_t destination, int32_t source, int count);
void span8to16trans(int32_t destination, int32_t source, int count);

// Map entries (v >> 16) x stride + (u >> 16), stepping u by du and v by dv, two entries a
// step: an odd count writes one entry more.
void buildcolumnmap(int32_t *map, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t stride,
                    int count);
// The column-map spans' source: its base, the map, and the bytes readable from the base.
void setspansource(const uint8_t *base, const int32_t *map, int64_t bytes);
// 256 row pointers, one per source index, each to 256 result indices by destination index.
void setblendtable(const uint8_t *const *table);
void setremaptable(const uint8_t *table);
void getremaptable(uint8_t *buffer);
void setremapentries(int first, int count, const uint8_t *bytes);
void setshadetable(const uint8_t *table);
void getshadetable(uint8_t *buffer);
void setshadeentries(int first, int count, const uint8_t *bytes);
