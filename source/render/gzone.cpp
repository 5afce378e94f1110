// Stand-in for the game's dirty zones until the software renderer's work fills them: every
// entry point only counts its calls.
#include "gzone.h"

int32_t R3D_partialRedraw = 0;
GZONE_Journal GZONE_journal{};

void GZONE_Create(int) { GZONE_journal.creates++; }
void GZONE_Free() {}
void GZONE_Reset() {}
void GZONE_BeginRect() { GZONE_journal.rects++; }
void GZONE_AddPoint(int, int) { GZONE_journal.points++; }
void GZONE_AddRect(int, int, int, int) { GZONE_journal.rects++; }
void GZONE_Flush() { GZONE_journal.flushes++; }
