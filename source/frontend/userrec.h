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
