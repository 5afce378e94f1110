// The font writer: rasterises a TrueType face (DejaVu, from Debian's fonts-dejavu-core)
// with FreeType into the library's FONT format, and the fonts step of the build.
#pragma once

#include "qvdata.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Where the DejaVu faces are installed.
extern const char *const QVDATA_DEJAVUFOLDER;

// One glyph as rasterised: its record fields and its levels 0..15, width x height.
struct QVDATA_Glyph {
    uint16_t code = 0;
    int width = 0, height = 0;
    int advance = 0, xoffset = 0, yoffset = 0;
    std::vector<uint8_t> levels;
};

// A font as made: the glyphs in code order (the space with no pixels),
// ascent and descent in pixels.
struct QVDATA_Font {
    std::vector<QVDATA_Glyph> glyphs;
    int ascent = 0, descent = 0;
};

// The printable ASCII codes 32..126.
std::vector<uint16_t> QVDATA_AsciiCodes();
// Printable ASCII and the Latin-1 letters and marks Spanish uses (¡ ª º ¿ Á É Í Ñ Ó Ú Ü á é í ñ
// ó ú ü), all below 256, so that texts stay one byte a character.
std::vector<uint16_t> QVDATA_SpanishCodes();

// Rasterises the codes (ascending; printable ASCII when none are given) of the face at the
// pixel size, anti-aliased to 16 levels.
bool QVDATA_RasteriseFont(const std::filesystem::path &face, int pixels, QVDATA_Font &font,
                          const std::vector<uint16_t> &codes = QVDATA_AsciiCodes());
// The FONT block: header (y origin and line part A the ascent, line part B the descent),
// glyph record c at index c - 32, and a 4-bit sheet with the left pixel in the high nibble,
// each glyph starting on an even column.
bool QVDATA_MakeFontBlock(const QVDATA_Font &font, std::string &block);
// Loads a written font file back through loadfile and setfont and checks every glyph's
// record and pixels, and a string's width, against the font as made.
bool QVDATA_CheckFontFile(const std::filesystem::path &file, const QVDATA_Font &font);
// Turns a font's coverage levels into the levels of the front end's two-part text ramp,
// whose entries 1..7 are the background colour's shadow and 8..15 run from the background
// colour to the foreground: a covered pixel takes 8 + its coverage in sevenths, so that a
// thin stroke is drawn in the text's colour and not in the shadow's.
void QVDATA_RampLevels(QVDATA_Font &font);
// Rasterises, writes (with the CRC trailer) and checks one font file; with hud, a file
// named font<number>.ffn also gets the HUD's button glyphs and is checked against the HUD's
// line boxes; with ramp, the levels are the text ramp's (QVDATA_RampLevels).
bool QVDATA_WriteFont(const std::filesystem::path &file, const std::filesystem::path &face,
                      int pixels, const std::vector<uint16_t> &codes = QVDATA_AsciiCodes(),
                      bool hud = false, bool ramp = false);

// The fonts of data/fonts.txt into the data folder.
bool QVDATA_BuildFonts(const QVDATA_Context &ctx);
