// The stand-in for the commentary's event still to be built (the league's historical
// facts): its entry point only counts its calls (for tests). The fielded drive's answer
// is a decision whose result the game keeps, so it takes exactly one draw of the game's
// generator.
#include "pbp.h"

PBP_Journal PBP_journal{};

static int weighted(int first, int second) {
    const int r = int(PBP_DecisionDraw() % 100);
    return r < first ? 1 : r < first + second ? 2 : 3;
}

int PBP_NoHomerunFielded() { return weighted(60, 30); }

#define PBP_DEFINE(name)                                                                           \
    void name(int, int, int, int) { PBP_journal.spoken++; }
PBP_ENTRYPOINTS(PBP_DEFINE)
#undef PBP_DEFINE
