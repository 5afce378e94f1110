// Shapes, shape banks and colour tables.
//
// A shape is a 16-byte SHAPEHEADER followed by rows of pixels, optionally followed by
// further blocks chained through the header's `next` offset, one of which may be a colour
// table (a CLUT block). Pictures reach the program in shape banks (.fsh, .psh and, packed
// whole, .qfs). Banks come from files, so the bank readers check the directory, every
// shape's header and pixels and every `next` chain against the bytes the bank holds, and
// stop a chain walk after SHAPE_MAXCHAIN links: a shape handed out by a bank reader can be
// drawn and walked without reading outside its bank.
#pragma once

#include <cstddef>
#include <cstdint>

// Shape type codes (the low 7 bits of the type byte; bit 7 marks packed pixel data).
enum : uint8_t {
    SHAPE_PACKED = 0x80,
    SHAPE_TYPEMASK = 0x7F,
    SHAPE_4BIT = 0x7A,     // palette index, two pixels a byte, the first in the low nibble
    SHAPE_8BIT = 0x7B,     // palette index; 255 is transparent
    SHAPE_15BIT = 0x7E,    // RGB 5:5:5 (bit 15 marks pixels made opaque from 32 bits)
    SHAPE_16BIT = 0x78,    // RGB 5:6:5
    SHAPE_24BIT = 0x7F,    // bytes blue, green, red
    SHAPE_32BIT = 0x7D,    // 0xAARRGGBB
    SHAPE_ARGB4444 = 0x6D, // alpha 12-15, red 8-11, green 4-7, blue 0-3
    SHAPE_15BGR = 0x42,    // RGB 5:5:5 with red and blue exchanged
    SHAPE_4BITPAD = 0x40,  // as 0x7A, 0x7B, 0x7F with rows padded to 16 bits
    SHAPE_8BITPAD = 0x41,
    SHAPE_24BITPAD = 0x43,
    SHAPE_1BIT = 0x79,    // one bit a pixel; not convertible
    SHAPE_1BITPAD = 0x44, // the same, rows padded to 16 bits
};

// Colour-table (CLUT) type codes.
enum : uint8_t {
    CLUT_VGA = 0x22,    // 3 bytes red, green, blue, 0..63 each
    CLUT_BGR15 = 0x23,  // 2 bytes: 15-bit colour, blue in bits 10-14, red in 0-4
    CLUT_RGB24 = 0x24,  // 3 bytes red, green, blue
    CLUT_RGB16 = 0x29,  // 2 bytes RGB 5:6:5
    CLUT_ARGB = 0x2A,   // 4 bytes 0xAARRGGBB
    CLUT_RGB16A = 0x2C, // 4 bytes: RGB 5:6:5 in the low 16 bits, alpha in the top byte
    CLUT_RGB15 = 0x2D,  // 2 bytes RGB 5:5:5
    CLUT_RGB15A = 0x2E, // 4 bytes: RGB 5:5:5 in the low 16 bits, alpha in the top byte
};

// The header of every shape and every chained block. Shapes sit at any byte offset of a
// bank, so the record has no alignment of its own.
struct __attribute__((packed)) SHAPEHEADER {
    uint8_t type;
    uint8_t next[3];   // signed 24-bit offset from this header to the next block; 0 = none
    uint16_t width;    // pixels a row (colour table: entries)
    uint16_t height;   // rows (colour table: 1)
    int16_t xcentre;   // colour table: entries setclut installs
    int16_t ycentre;   // colour table: first palette index setclut installs at
    uint32_t position; // bits 0-11 signed default x, bits 16-27 signed default y
};
static_assert(sizeof(SHAPEHEADER) == 16);
static_assert(offsetof(SHAPEHEADER, next) == 1 && offsetof(SHAPEHEADER, width) == 4);
static_assert(offsetof(SHAPEHEADER, height) == 6 && offsetof(SHAPEHEADER, xcentre) == 8);
static_assert(offsetof(SHAPEHEADER, ycentre) == 10 && offsetof(SHAPEHEADER, position) == 12);

// The bank header and one directory entry. Bytes 0-7 and 12-15 are not read; the writer
// puts "SHPI", the bank's length and "QVSB" there.
struct SHAPEBANKHEADER {
    uint8_t tag[4];
    uint32_t length;
    uint32_t count;
    uint8_t group[4];
};
struct SHAPEBANKENTRY {
    uint32_t name;   // four characters, compared as one little-endian word
    uint32_t offset; // from the start of the bank
};
static_assert(sizeof(SHAPEBANKHEADER) == 16 && offsetof(SHAPEBANKHEADER, count) == 8);
static_assert(sizeof(SHAPEBANKENTRY) == 8);

constexpr int SHAPE_MAXCHAIN = 64; // links a chain walk follows before it gives up

inline int32_t shapenext(const SHAPEHEADER *s) {
    const int32_t v = s->next[0] | (s->next[1] << 8) | (s->next[2] << 16);
    return v & 0x800000 ? v - 0x1000000 : v;
}
inline void setshapenext(SHAPEHEADER *s, int32_t offset) {
    s->next[0] = uint8_t(offset);
    s->next[1] = uint8_t(offset >> 8);
    s->next[2] = uint8_t(offset >> 16);
}
// The two signed 12-bit default positions of the position word.
inline int shapeposx(const SHAPEHEADER *s) {
    const int v = int(s->position & 0xFFF);
    return v & 0x800 ? v - 0x1000 : v;
}
inline int shapeposy(const SHAPEHEADER *s) {
    const int v = int((s->position >> 16) & 0xFFF);
    return v & 0x800 ? v - 0x1000 : v;
}
inline uint32_t makeshapeposition(int x, int y) {
    return (uint32_t(x) & 0xFFF) | ((uint32_t(y) & 0xFFF) << 16);
}
inline uint8_t *shapepixels(SHAPEHEADER *s) { return reinterpret_cast<uint8_t *>(s + 1); }
inline const uint8_t *shapepixels(const SHAPEHEADER *s) {
    return reinterpret_cast<const uint8_t *>(s + 1);
}
// A name of up to four characters as the directory's 32-bit word (missing ones are 0).
uint32_t shapenameword(const char *name);

// One row operation: count pixels of the source row to the destination address.
using ROWOP = void (*)(const void *source, void *destination, int count);

// How the blit engine writes the rows of one kind of drawing (movdfl, blit.h).
struct ROWOPS {
    ROWOP ops[6];   // for window depths 4, 8, 15, 16, 24 and 32
    ROWOP directop; // when set: takes the source in its own type, whatever the window
    int mode;       // 2: opaque conversion, the converter is the row operation
    int sourcetype; // the type the source must have; 0 = the current window's type
};

// ---- Drawing into currentwindow, clipped to its clip rectangle ----
// With transparency, the top-left pixel at (x, y).
void putshape(const SHAPEHEADER *shape, int x, int y);
// At the header's default position.
void putshapepos(const SHAPEHEADER *shape);
// At (x - xcentre, y - ycentre).
void putshapecentre(const SHAPEHEADER *shape, int x, int y);
// The transparent record of putshape.
extern ROWOPS puttransparentops;

// ---- Banks ----
// The readers let the bank use the bytes from its address to the end of the heap block
// holding it (a bank loaded whole with loadfile or loadpack, or an archive entry of a
// block held in memory; none for a bank in no heap block); the ...in variants take the
// size from the caller, for an exact entry length. A shape, a directory entry or a chain that does not fit the bank is reported
// (while reports are on) and the reader answers null or 0.
const SHAPEHEADER *getshapeindex(const void *bank, uint32_t index);
const SHAPEHEADER *getshapename(const void *bank, const char *name);
int getshapecount(const void *bank);
void getshapeentryname(const void *bank, uint32_t index, uint32_t *name);
const SHAPEHEADER *getshapeindexin(const void *bank, int32_t banksize, uint32_t index);
const SHAPEHEADER *getshapenamein(const void *bank, int32_t banksize, const char *name);
// The count; 0 for a bank whose header or directory does not fit its size.
int getshapecountin(const void *bank, int32_t banksize);
void getshapeentrynamein(const void *bank, int32_t banksize, uint32_t index, uint32_t *name);

// ---- Colour tables ----
// The first block of the shape's chain that is a colour table, the shape itself first;
// null for a null shape or when the chain ends (or passes SHAPE_MAXCHAIN links) first.
const SHAPEHEADER *getshapeclut(const SHAPEHEADER *shape);
// 1 when the code is one of the colour-table codes getshapeclut looks for.
int isclutcode(int type);
// 256 ARGB entries of the shape's colour table (the table itself for an 0x2A table, else
// converted into buffer; the palette copy when the shape has no table).
const uint32_t *getclutptr(const SHAPEHEADER *shape, uint32_t *buffer);
// 256 RGB 5:6:5 colours.
const uint16_t *getclut16ptr(const SHAPEHEADER *shape, uint16_t *buffer);
// 256 entries of RGB 5:6:5 in the low 16 bits and alpha in the top byte.
const uint32_t *getclut16aptr(const SHAPEHEADER *shape, uint32_t *buffer);
// Installs xcentre entries of the table as palette entries from index ycentre.
void setclut(const SHAPEHEADER *clut);
// Palette entry converters (count, source, destination).
void vgatorgb(int count, const uint8_t *vga, uint8_t *rgb);
void rgbtovga(int count, const uint8_t *rgb, uint8_t *vga);
void argbtovga(int count, const uint32_t *argb, uint8_t *vga);
void palettetorgb(int count, const uint32_t *argb, uint8_t *rgb);

// Mirrors the shape left to right in place; xcentre becomes width - xcentre.
void horizflip(SHAPEHEADER *shape);

// The record whose first 16-bit field equals key, by binary search over count records of
// recordsize bytes sorted by that field; null when absent.
const void *findkeyrecord(uint32_t key, const void *table, int count, int recordsize);
