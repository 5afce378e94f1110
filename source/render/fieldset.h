// The software renderer's field set ("field0%x.qfs"): its two ground pictures handed to the
// software ground, and the game palette built in ranges from the art's colour tables.
#pragma once

#include "r3dpalette.h"

#include <cstdint>

struct SHAPEHEADER;

// Loads the field set file and hands "infl" and "outf" to the software ground. 0 when the
// file cannot be read or a picture is missing or of the wrong size, with a message naming
// the file (R3D_artError); the ground is then backdrop.
int R3D_LoadFieldSet(const char *path);
void R3D_FreeFieldSet();
// The loaded set's tile ("outf"), whose colour table holds the field range; null when none.
const SHAPEHEADER *R3D_FieldTile();

// Copies a range's entries of the shape's colour table into the palette. 0 when the shape
// has no colour table covering the range.
int R3D_SetPaletteRange(int range, const SHAPEHEADER *shape);
// The last steps of the software palette: the flag tables, the shade table (each entry
// 0..253 to the nearest pickable colour at 0.9 of its brightness) installed in the
// library, then every entry pickable again.
void R3D_BuildShadeTable();
