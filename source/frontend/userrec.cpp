// Stand-in for the user records until they are built: no game counts for a user; the
// calls are noted for tests.
#include "userrec.h"

USERREC_Journal USERREC_journal{};

void USERREC_CheckGame(int flag) {
    USERREC_journal.checks++;
    USERREC_journal.lastFlag = flag;
}
int USERREC_FindUserController() {
    USERREC_journal.finds++;
    return -1;
}
void USERREC_VoidGame() { USERREC_journal.voided++; }

int32_t FE_userRecordMode = 0;
