// In-game text: one layer over both renderers (the driver's font texture on the 3D card, the
// library's current font in software), with the current colours, alignments, drop shadows,
// the text switch of the layer flags, and name fitting.
#pragma once

#include <cstdint>

// Per-game switches of the frame's layers, one word each (non-zero: drawn).
struct R3D_LayerFlags {
    int32_t models, sky, field, stadium, markings, shadows, playersAndBall, postGameEffect,
        fieldingAid;
    int32_t text; // 0 no in-game text, 1 text without shadows, 2 or more with shadows
};
extern R3D_LayerFlags R3D_layerFlags;
// The defaults every game starts with.
void R3D_ResetLayerFlags();

void R3D_SetTextColour(uint32_t text, uint32_t background);
void R3D_StoreTextShadowColours(uint32_t shadow, uint32_t background);
void R3D_SetTextColours(uint32_t text, uint32_t shadow, uint32_t background);
// Forgets the current colours, so that the next colour call applies.
void R3D_ForgetTextColours();

// Draws whatever the text switch says.
void R3D_PutText(const char *text, int x, int y);
// These draw nothing while the text switch is 0.
void R3D_DrawText(const char *text, int x, int y);
void R3D_DrawTextCentred(const char *text, int x, int y);
void R3D_DrawTextCentredHigh(const char *text, int x, int y);
void R3D_DrawTextRight(const char *text, int x, int y);
void R3D_DrawShadowText(const char *text, int x, int y);
void R3D_DrawShadowTextCentred(const char *text, int x, int y);
void R3D_DrawShadowTextRight(const char *text, int x, int y);
void R3D_DrawShadowTextCentredHigh(const char *text, int x, int y);

// Squeezes a player's name under maxWidth pixels of width(): "First Last" becomes
// "F. Last", then "Last", then loses a JR suffix and characters from the end. With noInitial
// set the initial is always left out. out holds at least the name's length + 2 bytes.
void R3D_FitName(char *out, const char *name, int (*width)(const char *), int maxWidth,
                 int noInitial);
