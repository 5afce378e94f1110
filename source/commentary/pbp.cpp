// Stand-in for the speech commentary until it is built: streams are off, so nothing is
// spoken and no stadium has facts. The three answers the game reads are drawn from the
// library's generator as the commentary would draw them, so that a game consumes the same
// numbers either way. Calls are counted for tests.
#include "pbp.h"

#include "random.h"

int32_t PBP_queueBusy = 0;
PBP_Journal PBP_journal{};

void PBP_Init() { PBP_journal.inits++; }
void PBP_Reset() {}
void PBP_Shutdown() { PBP_journal.shutdowns++; }
void PBP_Update(int) { PBP_journal.updates++; }
void PBP_SetSituation(int situation) { PBP_journal.lastSituation = situation; }
void PBP_SetCaption(const char *) {}
void PBP_ClearRecentAfterInning() {}
int PBP_StadiumFactCount(int) { return 0; }
int PBP_StadiumFactFirst(int) { return 0; }
void PBP_FadeSpeech(int, int) {}

static int weighted(int first, int second) {
    const int r = int(randnext() % 100);
    return r < first ? 1 : r < first + second ? 2 : 3;
}
static bool coin() { return (randnext() & 1) != 0; }

int PBP_CpuDecisionTalk() { return weighted(45, 35); }
int PBP_NoHomerunFielded() { return weighted(60, 30); }

int DerbyStats(int, int homers, int attempts, int lastHomers, int lastAttempts) {
    if (attempts == 0 || (homers == lastHomers && attempts == lastAttempts)) return 0;
    if (!coin()) return 0;
    if (homers >= 10 && attempts - homers < 2) return 1;
    if (homers > 25 && randnext() % 4 == 0) return 1;
    if (attempts < 3 && (homers == 1 || homers == 2)) {
        if (coin() && homers == 2) coin();
        return 1;
    }
    return homers > 14 || attempts > 14 ? 0 : 1;
}

#define PBP_DEFINE(name)                                                                           \
    void name(int, int, int, int) { PBP_journal.spoken++; }
PBP_ENTRYPOINTS(PBP_DEFINE)
#undef PBP_DEFINE
