// The commentary's journal (what tests count) and the fielded drive's answer: a decision whose
// result the game keeps, so it takes exactly one draw of the game's generator.
#include "pbp.h"

PBP_Journal PBP_journal{};

static int weighted(int first, int second) {
    const int r = int(PBP_DecisionDraw() % 100);
    return r < first ? 1 : r < first + second ? 2 : 3;
}

int PBP_NoHomerunFielded() { return weighted(60, 30); }
