// The HUD's set-up for a display mode and its drawing primitives: scale factors, the font
// chosen by screen width with its line metrics, three precomputed text colour styles, the
// HUD's pictures (borrowed from the picture table, or scaled once per mode in software),
// boxes, frames, banners, ordinals, position labels and the projection of world points.
//
// Layout values are given for a 640 x 480 screen and scaled with HUD_ScaledX / HUD_ScaledY.
#pragma once

#include "hudscale.h"

#include <cstdint>

struct SHAPEHEADER;
struct VIEW_Point;
struct VIEW_ScreenPoint;

// The font block of the mode, its line height and the padding above and below a line.
extern uint8_t *HUD_font;
extern int32_t HUD_fontNumber; // the font%d.ffn number in use, 0 none
extern int32_t HUD_textHeight;
extern int32_t HUD_textPad;
// The last font problem reported ("" none): a missing or damaged file is named, and the
// next font of the list that loads is used.
extern char HUD_fontError[128];
// The mode's font file ("font640.ffn") when the last set-up could read none of the fonts,
// else "": the HUD would draw no text, and the game is not played.
extern char HUD_fontMissing[32];
// One text line box: 2 x pad + height (26 at 640 x 480 on the software path).
int HUD_LineBox();

// Font number and metrics for a screen size on a renderer (card: 3D card).
struct HUD_FontChoice {
    int number, height, pad;
};
HUD_FontChoice HUD_ChooseFont(int width, int height, int card);

// The set-up for a display mode (each mode taken during a game), and its release.
void HUD_SetupForResolution(int width, int height);
void HUD_FreeResources();
// Set-ups since the program started, and how many of them registered the exit routine.
extern int32_t HUD_setupCount;
extern int32_t HUD_exitRegistrations;

// Text styles: 0 white on black, 1 dark text on black, 2 the third style.
void HUD_InitTextStyles();
void HUD_SetTextPalette(int style);
void HUD_DefaultTextPalette();
void HUD_RestoreFont();
// The colours of a style (for tests and the 3D card).
uint32_t HUD_StyleColour(int style);

// The HUD's pictures: ids 32, 73, 113-136, 142-174, 176-200, 207-225.
constexpr int HUD_PICTURES = 103;
enum : uint8_t { HUD_PICNONE = 0, HUD_PICBORROWED = 1, HUD_PICOWNED = 2 };
struct HUD_PictureHandle {
    const SHAPEHEADER *shape; // the software path's shape (the table's, or the owned copy)
    uint32_t texture;         // the 3D card's texture of the picture's sheet, 0 none
    float uv[8];              // its corners on the sheet (3D card)
    int16_t width, height;    // drawn size in pixels at this mode
    int16_t id;
    uint8_t mark; // HUD_PICNONE, HUD_PICBORROWED or HUD_PICOWNED
};
extern HUD_PictureHandle HUD_pictures[HUD_PICTURES];
// The slot of a picture id among the HUD's pictures, -1 for an id the HUD does not hold.
int HUD_PictureSlot(int id);
// The handle of a picture id; an id the HUD does not hold answers id 136's handle.
const HUD_PictureHandle &HUD_Picture(int id);
int HUD_PictureWidth(int id);
int HUD_PictureHeight(int id);
// A copy of an 8-bit shape scaled to width x height (a heap block "scaled_shape" of even
// row length, the header type kept), drawn by the library's scaler; null for a zero size,
// no shape or another depth.
SHAPEHEADER *HUD_ScaleShapeTo(const SHAPEHEADER *source, int width, int height);
// A picture at (x, y) at its size, its transparent pixels left out (on the 3D card blended
// by its alpha). A picture of zero size is never drawn.
void HUD_DrawPicture(int id, int x, int y);
// A picture stretched over (x, y, w, h): opaque, for the bodies of strips; the alpha form
// leaves the transparent pixels out.
void HUD_DrawPictureStretched(int id, int x, int y, int w, int h);
void HUD_DrawPictureStretchedAlpha(int id, int x, int y, int w, int h);
// A picture over four corners x0, y0 .. x3, y3 (its top-left, top-right, bottom-right and
// bottom-left), its transparent pixels left out.
void HUD_DrawPictureQuad(int id, const int32_t *corners);

// Primitives; colours are ARGB (converted to the display's format on the software path).
void HUD_MarkZone(int x, int y, int w, int h);
void HUD_FillRect(int x, int y, int w, int h, uint32_t argb);
void HUD_FillBox(int x, int y, int w, int h, uint32_t argb);
void HUD_FrameBox(int x, int y, int w, int h, int thickness, uint32_t argb);
// Anchor 0: the banner starts at x, 1: ends at x, 2: is centred on x. Align 0 left,
// 1 right, 2 centre. Without a minimum width the text is left-aligned.
void HUD_DrawBanner(int x, int y, const char *text, int anchor, int align, int minWidth);
void HUD_DrawMessage(const char *text);
// "1ST", "2ND", "3RD", "4th", "11th", "21ST"... (buffer of at least 16 bytes).
void HUD_Ordinal(char *buffer, int n);
// The position abbreviation of lineup slot `slot` of `team` ("-" when no actor holds it).
void HUD_PositionLabel(char *buffer, int team, int slot);
// World points through the live camera to screen points.
void HUD_ProjectPoints(int count, const int32_t (*in)[3], int32_t (*out)[2]);

// 1 when there is somewhere to draw: the 3D card, or a window with a font set.
int HUD_CanDraw();

// Text measure of the HUD's font (the game's text width when no HUD font is loaded).
int HUD_TextWidth(const char *text);

// A 640 x 480 length scaled to the mode and rounded.
int HUD_ScaledX(int v);
int HUD_ScaledY(int v);
