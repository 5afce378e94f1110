// The user records as the game reports to them.
#pragma once

#include <cstdint>

void USERREC_CheckGame(int flag);
int USERREC_FindUserController();
void USERREC_VoidGame();

struct USERREC_Journal {
    int32_t checks, finds, voided;
    int32_t lastFlag;
};
extern USERREC_Journal USERREC_journal;

// 0 off, 1 user records under the Pro preset, 2 under the All-Star preset.
extern int32_t FE_userRecordMode;
