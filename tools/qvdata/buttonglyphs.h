// The HUD fonts' button glyphs, drawn by code: key caps 0x80-0x85 (help, select, alternate,
// alternate-select, start, back: TAB, ENTER, D, S, ESC, DEL), arrows 0x86-0x89 (left,
// right, down, up), the pad buttons "A" 0x90, "B" 0x91, "X" 0x98, "Y" 0x99 and the numbered
// buttons 1-6 at 0x97, 0x92, 0x93, 0x95, 0x94, 0x96.
#pragma once

#include "fontwrite.h"

#include <cstdint>
#include <string>
#include <vector>

// The codes, ascending.
std::vector<uint16_t> QVDATA_ButtonCodes();
// Adds the button glyphs to a rasterised font (after its one-byte codes, kept in code
// order), each as high as the font's ascent and standing on its base line.
void QVDATA_AddButtonGlyphs(QVDATA_Font &font);
// The fault of a HUD font file against the line boxes the HUD draws it in ("" none): a
// button glyph or printable code missing, or a glyph reaching outside the box of a metrics
// row that uses the font.
std::string QVDATA_CheckHudFont(const std::string &name, const QVDATA_Font &font);
