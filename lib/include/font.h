// Fonts: the FONT format, the current font (setfont) and character decoding.
//
// A font is one block: a FONTHEADER, glyph records sorted by code and a glyph sheet, which
// is a shape of 1 bit (the leftmost pixel in the top bit of a byte) or 4 bits (the left
// pixel in the high nibble; 0 transparent, 1..15 the levels of the text colour ramp).
// Fonts come from files, so setfont checks the records and the sheet, and every glyph's
// rectangle, against the bytes the block holds before it takes the font.
#pragma once

#include <cstddef>
#include <cstdint>

struct SHAPEHEADER;

struct __attribute__((packed)) FONTHEADER {
    char signature[3]; // "FNT"
    char version;      // any letter
    uint8_t unread4[6];
    uint16_t count; // glyph records
    uint8_t unread12[2];
    uint8_t flags; // bits 0-1: character encoding (2 = two-byte codes)
    uint8_t unread15;
    int8_t xorigin; // added to the pen before drawing, taken off after
    int8_t yorigin;
    int8_t linea; // the line height is linea + lineb
    int8_t lineb;
    uint32_t glyphs;   // offset of the glyph records
    uint32_t unread24; // written as 0
    uint32_t sheet;    // offset of the glyph sheet
    uint16_t highest;  // highest character code
};
static_assert(sizeof(FONTHEADER) == 34);
static_assert(offsetof(FONTHEADER, count) == 10 && offsetof(FONTHEADER, flags) == 14);
static_assert(offsetof(FONTHEADER, xorigin) == 16 && offsetof(FONTHEADER, lineb) == 19);
static_assert(offsetof(FONTHEADER, glyphs) == 20 && offsetof(FONTHEADER, sheet) == 28);
static_assert(offsetof(FONTHEADER, highest) == 32);

struct __attribute__((packed)) FONTGLYPH {
    uint16_t code;
    uint8_t width;
    uint8_t height;
    uint16_t sheetx; // top-left pixel of the glyph in the sheet
    uint16_t sheety;
    int8_t advance; // how far the pen moves after the glyph
    int8_t xoffset; // of the glyph from the pen
    int8_t yoffset;
};
static_assert(sizeof(FONTGLYPH) == 11);
static_assert(offsetof(FONTGLYPH, sheetx) == 4 && offsetof(FONTGLYPH, advance) == 8);

constexpr int FONT_ENCODINGMASK = 3;
constexpr int FONT_TWOBYTE = 2;
constexpr int FONT_VERSIONMARK = 100;

// Takes the next character code from the string and moves past it; 0 ends the string.
using FONTDECODER = uint32_t (*)(const uint8_t **text);

// The text state.
struct TEXTSTATE {
    const uint8_t *font;
    int32_t fontsize;
    const FONTGLYPH *glyphs;
    int count;
    const SHAPEHEADER *sheet;
    const uint8_t *sheetpixels;
    int glyphdepth;    // 1 or 4
    int sheetrowbytes; // (depth x width + 7) / 8
    int xorigin, yorigin;
    int linea, lineb, lineheight;
    int version;      // FONT_VERSIONMARK once a font is set
    int textx, texty; // where the next string starts
    FONTDECODER decode;
    int blend; // 1: anti-aliased with alpha blending; 0: through the colour ramp
};
extern TEXTSTATE textstate;

// Clears the text state once and registers closefontdraw to run at exit.
void initfontdraw();
void closefontdraw();
// The library's built-in font (a 1-bit font compiled in).
const void *systemfont();
int32_t systemfontsize();
// Makes the font current. The font may use the bytes from its address to the end of the
// heap block holding it (a font loaded with loadfile, or an entry of an archive held
// whole in memory) or, for the built-in font, its own; a font in no heap block is
// refused. setfontin takes the size from the caller. 1 when
// the font was taken; a font with another signature, or whose records or sheet do not fit
// the block, is reported and the current font stays.
int setfont(const void *font);
int setfontin(const void *font, int32_t size);

int getfontheight();
void settextpos(int x, int y);
void setfontblend(int mode);
int getfontblend();

// The glyph of a code, or null.
const FONTGLYPH *lookupglyph(uint32_t code);
// Width in pixels of up to max characters of the string.
int textnpixels(const char *text, int max);
int textpixels(const char *text);
const char *findlastchar(const char *text, int c);

// The decoders setfont chooses from.
uint32_t decodeonebyte(const uint8_t **text);
uint32_t decodetwobyte(const uint8_t **text);
