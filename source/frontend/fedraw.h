// The drawing pass: the draw list, redraw marks and dirty rectangles, the drawing of each
// node kind and of texts, the opening fade and the slide-ins.
#pragma once

#include "felayout.h"

#include <cstdint>

constexpr int FE_DRAWLISTMAX = 1500;
constexpr int FE_ZONES = 1000;
constexpr int FE_SLIDEMAX = 15;
constexpr int FE_SLIDESTEPS = 6;

extern FELAYOUTSTRUCT *FE_drawList[FE_DRAWLISTMAX];
extern int FE_drawCount;

void FE_BuildDrawList(FELAYOUTSTRUCT *root);
// In a game the rectangle goes to the game's zones on a frame the software renderer redraws
// only in part (counted in FE_gameZoneRects); otherwise to the front end's own zones.
void FE_AddDirtyRect(int x, int y, int w, int h);
extern int32_t FE_gameZoneRects;
// The node's box widened to its whole child subtree (resource lines left out).
void FE_NodeBounds(const FELAYOUTSTRUCT *node, int *x, int *y, int *w, int *h);
void FE_InvalidateNode(FELAYOUTSTRUCT *node);
void FE_MarkAllDirty();
void FE_InvalidateMarkedNodes();
void FE_DrawPass();
void FE_DrawNode(FELAYOUTSTRUCT *node);

// Zone calls: the library's zones, or the game's while the in-game flag is set.
void FE_ZoneStart(void (*redraw)(), int count);
void FE_ZoneBegin();
void FE_ZoneAddPoint(int x, int y);
void FE_ZoneFlip();
void FE_ZoneFree();
int FE_ZonesStarted();

// Fonts and text colours (nothing during a game).
void FE_SelectFont(int slot);
int FE_CurrentFont();
// The screen's fonts are about to be freed: the front end's font stops being the current one,
// so no width or drawing reads its bytes before the next screen selects a font.
void FE_ForgetFont();
void FE_SetTextColour(uint32_t foreground, uint32_t background);
void FE_SetTextColourArgb(uint32_t foreground, uint32_t background);
int FE_FontHeight();
int FE_TextWidth(const char *text, int max);

// Drawing helpers over a box; colours are ARGB.
void FE_FillBox(int x, int y, int w, int h, uint32_t argb);
void FE_BlendBox(int x, int y, int w, int h, uint32_t argb, int level);
// While set, FE_BlendBox hands its boxes to it in place of drawing them (the 3D card's
// manager page, which blends them over the scene).
extern void (*FE_blendBoxHook)(int x, int y, int w, int h, uint32_t argb, int level);
void FE_OutlineBox(int x, int y, int w, int h, uint32_t argb);

// Where a Shape's picture goes: centred in the box and shifted by its own offsets.
void FE_ShapeCorner(const FELAYOUTSTRUCT *node, const void *picture, int *left, int *top);

// A text cut into lines at each backslash-n, in a box; answers the lines drawn.
constexpr int FE_LINEMAX = 199;
struct FE_TextLine {
    int left, top, length;
    const char *start;
};
// Lays the text out (up to max lines) with the current font's height and widths.
int FE_LayoutText(const char *text, int x, int y, int w, int h, int justify, FE_TextLine *lines,
                  int max);
void FE_DrawTextInBox(const char *text, int x, int y, int w, int h, int justify);
// Breaks a text at blanks into lines no wider than width in the current font, the lines
// joined by the two-character break "\\n" the text drawing knows; a word wider than the
// width stands on a line of its own. Writes at most size bytes (always terminated).
void FE_WrapText(char *out, size_t size, const char *text, int width);

// The opening fade from white and the slide-ins of a screen's first frame.
void FE_OpeningFade();
struct FE_SlideRecord {
    int16_t active;
    int16_t steps;
    int32_t position; // 16.16
    int32_t step;     // 16.16
    FELAYOUTSTRUCT *node;
};
extern FE_SlideRecord FE_slides[FE_SLIDEMAX];
void FE_SetUpSlideIns();
// One step of every active slide; 0 when none was active.
int FE_SlideStep();
// Steps the slides, running a whole frame after each, until none is active.
void FE_RunSlideIns();
// 1 while the slide-ins run their frames: no input is read in them.
extern int32_t FE_slidingIn;
