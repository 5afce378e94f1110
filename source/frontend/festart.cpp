// Starting a game from the front end, and its link-error notice.
#include "fe.h"

#include "gameblock.h"
#include "matchsetup.h"

#include <cstring>

uint8_t FE_linkOption = 0;
uint8_t FE_linkErrorRaised = 0;

void FE_RaiseLinkError() { FE_linkErrorRaised = 1; }

void FE_StartGame(int home, int visitors, int, int dh, int innings, int byte2, int) {
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    GAME_block.stadium = uint8_t(home);
    if (dh >= 0) FE_settings.byte(FE_DHRULE) = uint8_t(dh);
    if (innings > 0) FE_settings.byte(FE_INNINGS) = uint8_t((innings - 1) / 2);
    if (byte2 >= 0) FE_settings.byte(FE_INJURIES) = uint8_t(byte2);
    ROSTER_SetupMatch(home, visitors);
}
