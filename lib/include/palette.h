// Palettes, the inverse palette and colour conversion.
//
// Colours in the library's interfaces are 0xAARRGGBB. The library keeps its own copy of
// the 256-entry palette (the truth the display's palette is made from), sends changes to
// an 8-bit display, builds the inverse table that maps a 15-bit colour to the nearest
// usable palette index, and converts colours into pixel values of currentwindow's depth.
#pragma once

#include <array>
#include <cstdint>

extern std::array<uint32_t, 256> libpalette;   // the palette copy
extern std::array<uint8_t, 256> paletteusable; // 1: the entry may be chosen when matching colours
extern uint8_t *inversetable;                  // the current inverse table ("inversetbl"), or null
extern const std::array<uint8_t, 768> defaultpalette; // red, green, blue

// Copy count colours into the palette copy from index first and update the display.
void setpalette(int first, int count, const uint32_t *colours);
void setpalettergb(int first, int count, const uint8_t *rgb); // 3 bytes: red, green, blue
void vgapalette(int first, int count, const uint8_t *rgb6);   // 6-bit components
void getpalette(int first, int count, uint32_t *colours);
void getpalettergb(int first, int count, uint8_t *rgb);
void getvgapalette(int first, int count, uint8_t *rgb6);

// Frees the current table and builds one from the palette copy; 1 when it was built.
int makeinversepalette();
// A new 32,768-byte table (index red5 << 10 | green5 << 5 | blue5) for 256 colours, or
// null without memory. Unusable entries are never chosen.
uint8_t *buildinversetable(const uint32_t *colours);
// The same from a colour table of count entries (red, green, blue bytes; or RGB 5:6:5
// words); entries past count are never chosen.
uint8_t *inversefromclut24(const uint8_t *rgb, int count);
uint8_t *inversefromclut16(const uint16_t *rgb565, int count);
void freeinversepalette();

// The usable entry nearest in RGB (the lower index on ties); 0 when none is usable.
int nearestcolour(uint32_t argb);
// The pixel value of the colour at currentwindow's depth.
uint32_t argbtocolour(uint32_t argb);
// All four channels scaled by alpha (0..255); 0 for an alpha out of range.
uint32_t fadeargb(uint32_t argb, int alpha);
