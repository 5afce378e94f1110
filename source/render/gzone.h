// The game's own dirty zones, for front-end widgets drawn over the software renderer's
// page during a game, and the renderer's partial-redraw value that allows them.
#pragma once

#include <cstdint>

extern int32_t R3D_partialRedraw; // non-zero while the renderer redraws only what changed

void GZONE_Create(int capacity);
void GZONE_Free();
void GZONE_Reset();
void GZONE_BeginRect();
void GZONE_AddPoint(int x, int y);
void GZONE_AddRect(int x, int y, int w, int h);
void GZONE_Flush();

// The calls received, for tests while the zones themselves are not built.
struct GZONE_Journal {
    int32_t creates, rects, points, flushes;
};
extern GZONE_Journal GZONE_journal;
