// Text drawing: fortext draws a string in the current font into currentwindow at the text
// position; textcolour sets the colours; the glyph drawers copy one glyph of the font's
// glyph sheet into the window (1-bit sheets in a solid colour, 4-bit sheets through a
// 16-step colour ramp or, in blend mode, blended over what is drawn).
#pragma once

#include <cstdint>

// Draws the string at the text position and leaves the position after its last character.
void fortext(const char *text);
void fortextat(const char *text, int x, int y);
// Foreground and background as pixel values of the current window's depth.
void textcolour(uint32_t foreground, uint32_t background);
// Installs 16 ARGB colours as the blending drawer's colours.
void setfontdrawramp(const uint32_t *colours);
// Brings the drawing block up to date; freefontdraw frees it and forgets the drawer.
void refreshfontdraw();
void freefontdraw();
// setfont has made another font current: forgets the last text colours, clears the ramp and
// chooses the drawing routine again.
void fontchanged();
// Chooses the drawing routine from the glyph depth and the blend mode.
void choosefontdraw();

// Glyph drawers: (x, y, sheet pixels, sheet x, sheet y, width, height, sheet row bytes).
using GLYPHDRAWER = void (*)(int x, int y, const uint8_t *sheet, int sx, int sy, int width,
                             int height, int rowbytes);
void fortext1(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
              int rowbytes);
void fortextramp(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
                 int rowbytes);
void fortextblend(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
                  int rowbytes);

// Draws one ARGB colour with its alpha over the current window's pixel, clipped.
void blendpixel(int x, int y, uint32_t colour);

// The text colours and ramps.
struct TEXTCOLOURS {
    uint32_t foreground, background; // pixel values of the window depth
    int valid;                       // the ramp was built for these two
    uint32_t ramp[16];               // pixel values, background to foreground
    int direct;                      // the ramp was set with setfontdrawramp
    uint32_t directramp[16];         // the ARGB colours it was set with
    GLYPHDRAWER drawer;              // the drawing routine
};
extern TEXTCOLOURS textcolours;

// The drawing block "fontdraw": 16 premultiplied ARGB colours for the blending drawer,
// then a 16 x 256 table of palette indices (colour k drawn over index i) for 8-bit windows.
constexpr int32_t FONTDRAW_SIZE = 16 * 4 + 16 * 256;
extern uint8_t *fontdrawblock;
extern int32_t fontdrawsize;
