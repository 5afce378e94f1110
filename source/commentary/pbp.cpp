// Stand-ins for the commentary's events still to be built (the ball in play, after the
// play, the game, inning, title, leader, derby and colour events): the entry points only
// count their calls (for tests). The two answers of those events that the game reads are
// decisions whose results the game keeps, so each takes exactly one draw of the game's
// generator, as the commentary will.
#include "pbp.h"

PBP_Journal PBP_journal{};

static int weighted(int first, int second) {
    const int r = int(PBP_DecisionDraw() % 100);
    return r < first ? 1 : r < first + second ? 2 : 3;
}

int PBP_NoHomerunFielded() { return weighted(60, 30); }

int DerbyStats(int, int homers, int attempts, int lastHomers, int lastAttempts) {
    if (attempts == 0 || (homers == lastHomers && attempts == lastAttempts)) return 0;
    // One draw: its low bit is the coin, the next two bits the one-in-four.
    const uint32_t r = PBP_DecisionDraw();
    if (!(r & 1)) return 0;
    if (homers >= 10 && attempts - homers < 2) return 1;
    if (homers > 25 && (r >> 1) % 4 == 0) return 1;
    if (attempts < 3 && (homers == 1 || homers == 2)) return 1;
    return homers > 14 || attempts > 14 ? 0 : 1;
}

#define PBP_DEFINE(name)                                                                           \
    void name(int, int, int, int) { PBP_journal.spoken++; }
PBP_ENTRYPOINTS(PBP_DEFINE)
#undef PBP_DEFINE
