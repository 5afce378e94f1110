// The game's side of the 3D driver: opening and closing it around a game, the game's
// display mode, two-eye stereo, and the 2D primitives that the HUD, the menus and the
// markers draw through the driver (quads, fills, lines, the font texture and text, the
// field map of the HUD).
#pragma once

#include <cstdint>

struct VORTIKVERTEX;
using DRV3D_Vertex = VORTIKVERTEX;

extern int R3D_renderer; // 0 the software path, 1 the 3D card, 2 a card that shows stereo

extern int DRV3D_stereo;             // 0 or 1
extern int DRV3D_eye;                // the eye being drawn, 0 or 1
extern float DRV3D_eyeOffset;        // 4.0
extern float DRV3D_eyeShiftFactor;   // 2.5
extern int DRV3D_eyeLineOffset;      // 263, or 240 on a card that shows stereo
extern uint32_t DRV3D_textureMemory; // texels allocated since the driver was opened

// Every 2D primitive's depth and q.
constexpr float DRV3D_SCREENDEPTH = 0.9999847412109375f;
constexpr float DRV3D_SCREENQ = 1.0f / 65535.0f;

// The table of usable display modes, also the exact image of grmodes.bin.
struct R3D_ModeEntry {
    int32_t width, height, bits;
    char label[12]; // "%4ix%4i", zero-terminated
};
struct R3D_ModeTable {
    int32_t count;    // 1..15
    int32_t current;  // the entry in use
    int32_t index640; // the 640x480 entry
    R3D_ModeEntry entries[15];
    int32_t renderer; // R3D_renderer when the table was last loaded
};
static_assert(sizeof(R3D_ModeTable) == 376);
extern R3D_ModeTable R3D_modeTable;
// 1 when a grmodes.bin image of size bytes can be taken as it stands: 376 bytes, 1..15
// entries, indices inside the table and every used label terminated.
int R3D_CheckModeTable(const void *image, int32_t size);

// The renderer: 1 or 2 when the 3D card's driver was opened, 0 for software.
int DRV3D_OpenDriver();
void DRV3D_InitDisplay();
void DRV3D_CloseDriver();
void DRV3D_SetStereoMode(int on);
// A driver texture; the texture counter grows by width x height. 0 when the driver refuses
// (reported once per driver opening).
uint32_t DRV3D_TexAlloc(int width, int height, int format, int a, int b);

// Gives the first count vertices the screen depth, q and colour, draws vertices 0..3 as a
// quad and selects no texture.
void DRV3D_DrawScreenQuad(DRV3D_Vertex *vertices, int count, uint32_t colour);
// Four caller-made corners, drawn white, untextured, with blend state 1 around the quad.
void DRV3D_DrawMarkerQuad(DRV3D_Vertex *vertices);
// Pictures of the picture table (by index) as white textured quads, skipped while the
// picture has no texture. The plain form leaves the blend state as it finds it; the alpha
// forms draw with blend state 1 (texels of alpha 0 left out) and leave 0; the stretched
// form draws with 0 (the picture opaque).
void DRV3D_DrawPicture(int index, int x, int y);
void DRV3D_DrawPictureAlpha(int index, int x, int y);
void DRV3D_DrawPictureStretched(int index, int x, int y, int w, int h);
void DRV3D_DrawPictureStretchedAlpha(int index, int x, int y, int w, int h);
// Over four corners x0, y0 .. x3, y3 (top-left, top-right, bottom-right, bottom-left of the
// picture), blended as the alpha forms.
void DRV3D_DrawPictureQuad(int index, const int32_t *corners);
// A picture's drawn size: its source's texels across its texture coordinates (0 without a
// texture).
int DRV3D_PictureWidth(int index);
int DRV3D_PictureHeight(int index);
void DRV3D_FillRect(int x, int y, int width, int height, uint32_t colour);
void DRV3D_DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);
// count lines over count + 1 vertices, each given the colour.
void DRV3D_DrawLineStrip(int count, DRV3D_Vertex *vertices, uint32_t colour);

// The font texture, built from the current font (setfont): 1 when built.
int DRV3D_BuildFont();
void DRV3D_FreeFont();
void DRV3D_SetTextColour(uint32_t argb);
void DRV3D_DrawText(int x, int y, const char *text);
uint32_t DRV3D_FontTexture(); // its handle, 0 when none
int DRV3D_FontTextureSide();  // its side in texels

// The HUD's field map, placed with its right edge and top.
void DRV3D_InitFieldMapIcons(int right, int top, float scaleX, float scaleY);
void DRV3D_BeginFieldMap();
void DRV3D_DrawFieldMapIcons();
void DRV3D_EndFieldMap();
int DRV3D_FieldMapWidth();
int DRV3D_FieldMapHeight();
